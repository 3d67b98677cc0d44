// Support of the activity-model tests: bubble point and azeotrope by bisection.
#include <gtest/gtest.h>

#include <cmath>

#include "equilibrium_test_support.hpp"
#include "thermo/equilibrium/equilibrium.hpp"

namespace activity_test {

// Calls one activity routine by model code and locates azeotropes by two nested bisections. Each
// composition tried by the outer search needs a full bubble-temperature solve, whose gap picks the
// half to keep. The routine and a closed form go through the same search, so their results can be
// compared tightly.
Result evaluate(Model& m, const std::vector<double>& x, double t, std::int32_t request,
                double seed) {
  Result r;
  r.lngam.assign(m.n, -99.0);
  r.dlngdt.assign(m.n, -99.0);
  r.dlngdx.assign(m.n * m.n, -99.0);
  equilibrium::ActivityModelCall c;
  c.x = x;
  c.t = t;
  c.p = 101.325;
  c.ncl = static_cast<std::int32_t>(m.n);
  c.request = request;
  c.param = m.param;
  c.ictl = m.ictl;
  c.cache = m.cache;
  c.work = m.work;
  c.lngam = r.lngam;
  c.dlngdt = r.dlngdt;
  c.dlngdx = r.dlngdx;
  c.gert = seed;
  c.hert2 = seed;
  // A nonzero start shows whether the routine sets the status itself.
  c.status = 77;
  c.code = m.code;
  switch (m.code) {
    case 403:
      equilibrium::VTUNIQ(c);
      break;
    case 404:
      equilibrium::VTWILS(c);
      break;
    case 410:
      equilibrium::GAM410(c);
      break;
    default:
      equilibrium::GAM411(c);
      break;
  }
  // Scalars are copied back; the arrays were written straight into r.
  r.gert = c.gert;
  r.hert2 = c.hert2;
  r.status = c.status;
  return r;
}

double bubbleTemperature(const BinaryVle& vle, const LnGamma& lnGamma, double x1, double& gap) {
  double lo = vle.tLow, hi = vle.tHigh, t = 0.0;
  // Assumes pressure rises with t: from 60 to 110 the first try is 85, and too high a pressure
  // leaves 60 to 85. Without a root inside, t drifts to one end.
  for (int k = 0; k < 80; ++k) {
    t = 0.5 * (lo + hi);
    const std::array<double, 2> g = lnGamma(x1, t);
    const double f1 = std::exp(g[0]) * vle.psat1(t);
    const double f2 = std::exp(g[1]) * vle.psat2(t);
    (x1 * f1 + (1.0 - x1) * f2 > vle.p ? hi : lo) = t;
    gap = f1 - f2;
  }
  return t;
}

double azeotrope(const BinaryVle& vle, const LnGamma& lnGamma, double x1Low, double x1High,
                 double& t) {
  double lo = x1Low, hi = x1High, gap = 0.0;
  // t belongs to the last mid, within rounding of the returned midpoint.
  for (int k = 0; k < 50; ++k) {
    const double mid = 0.5 * (lo + hi);
    t = bubbleTemperature(vle, lnGamma, mid, gap);
    (gap > 0.0 ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

double sameAzeotrope(const BinaryVle& vle, const LnGamma& routine, const LnGamma& classic,
                     double x1Low, double x1High, double& t) {
  double tClassic = 0.0;
  const double x = azeotrope(vle, routine, x1Low, x1High, t);
  const double xClassic = azeotrope(vle, classic, x1Low, x1High, tClassic);
  // A mismatch is recorded but does not stop the test.
  EXPECT_NEAR(x, xClassic, 1e-9);
  EXPECT_NEAR(t, tClassic, 1e-9);
  return x;
}

}  // namespace activity_test
