/*
 * Small vector arithmetic for the density tests, working on copies so the caller's composition
 * stays unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "pure_test_support.hpp"

namespace density_test {

void expectClose(double actual, double expected, double scale, double tol,
                 const std::string& what) {
  // A positive scale keeps the tolerance above zero when the expected value is 0.
  EXPECT_NEAR(actual, expected, tol * (std::fabs(expected) + scale)) << what;
}

double weighted(const std::vector<double>& x, const std::vector<double>& v) {
  double s = 0.0;
  // Needs v at least as long as x.
  for (std::size_t i = 0; i < x.size(); ++i) s += x[i] * v[i];
  return s;
}

std::vector<double> shifted(const std::vector<double>& x, std::size_t j, double h) {
  std::vector<double> n = x;
  n[j] += h;
  return n;
}

std::vector<double> normalised(const std::vector<double>& n) {
  double s = 0.0;
  for (double v : n) s += v;
  std::vector<double> x = n;
  // Amounts {1, 3} become {0.25, 0.75}; a zero sum gives no finite fractions.
  for (double& v : x) v /= s;
  return x;
}

}  // namespace density_test
