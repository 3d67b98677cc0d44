// Support of the activity-model tests: bubble point and azeotrope by bisection.
#include "activity_support.hpp"

#include <cmath>

namespace activity_test {

double bubbleTemperature(const BinaryVle& vle, double x1, double& gap) {
  double lo = vle.tLow, hi = vle.tHigh, t = 0.0;
  for (int k = 0; k < 80; ++k) {
    t = 0.5 * (lo + hi);
    const std::array<double, 2> g = vle.lnGamma(x1, t);
    const double f1 = std::exp(g[0]) * vle.psat1(t);
    const double f2 = std::exp(g[1]) * vle.psat2(t);
    (x1 * f1 + (1.0 - x1) * f2 > vle.p ? hi : lo) = t;
    gap = f1 - f2;
  }
  return t;
}

double azeotrope(const BinaryVle& vle, double x1Low, double x1High, double& t) {
  double lo = x1Low, hi = x1High, gap = 0.0;
  for (int k = 0; k < 50; ++k) {
    const double mid = 0.5 * (lo + hi);
    t = bubbleTemperature(vle, mid, gap);
    (gap > 0.0 ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

}  // namespace activity_test
