// The distances the answer check compares compositions by: the early-deciding reach test
// against the full distance it stands for.
#include "flash/multiphase/check_fractions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace {

using multiphase::fractionDistance;
using multiphase::withinDistance;

// Two compositions and the reach they are tested against.
struct ReachCase {
  std::string name;
  std::vector<double> a, b;
  double radius;
  bool within;  // fractionDistance(a, b) < radius, worked out by hand
};

// Evenly spread fractions of N components, the first moved by SHIFT and the last by -SHIFT.
std::vector<double> spread(std::size_t n, double shift) {
  std::vector<double> v(n, 1.0 / static_cast<double>(n));
  v.front() += shift;
  v.back() -= shift;
  return v;
}

// Fractions of N components each moved by +-STEP in turn (a sum of N STEP, no large one).
std::vector<double> alternating(std::size_t n, double step) {
  std::vector<double> v(n, 1.0 / static_cast<double>(n));
  for (std::size_t i = 0; i < n; ++i) v[i] += i % 2 == 0 ? step : -step;
  return v;
}

TEST(WithinDistance, DecidesAsTheWholeDistanceDoes) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<ReachCase> cases = {
      // Largest difference 0.001 < 0.002; sum 0.002 / 10.
      {"near", spread(5, 0.0), spread(5, 0.001), 0.002, true},
      // The first component alone differs by the reach: out at once.
      {"far in the first component", {0.5, 0.5}, {0.502, 0.498}, 0.002, false},
      {"far in the last component", spread(8, 0.0), spread(8, 0.3), 0.002, false},
      // 60 components each 0.0005 apart: no one difference reaches 0.002, their sum over
      // ten (0.003) does.
      {"far in sum alone", alternating(60, 0.0), alternating(60, 0.0005), 0.002, false},
      {"near in sum", alternating(60, 0.0), alternating(60, 0.0002), 0.002, true},
      // A difference that is no number leaves the largest one to decide, as the full
      // distance does.
      {"not a number, near", {nan, 0.5}, {0.5, 0.5005}, 0.002, true},
      {"not a number, far", {nan, 0.5}, {0.5, 0.6}, 0.002, false},
  };
  for (const ReachCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t n = c.a.size();
    EXPECT_EQ(withinDistance(n, c.a, c.b, c.radius), c.within);
    EXPECT_EQ(withinDistance(n, c.a, c.b, c.radius), fractionDistance(n, c.a, c.b) < c.radius);
  }
}

}  // namespace
