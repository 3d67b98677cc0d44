/*
 * Checks the vector helpers NRMCNT, NORMLZ, SUMPOS and SUMVEC and the volume routine CMPDER
 * against worked tables, sums redone in the test and directly evaluated formulas. The caller sizes
 * the output vectors beforehand, while NORMLZ works in place. Where rounding is part of what is
 * checked the comparison is exact; elsewhere it allows a small tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "services/services.hpp"

namespace {

TEST(NRMCNT, NormalisesWithoutTheExcludedComponentAndCounts) {
  // `iexcl` counts from 1, with 0 for none. `sum` still includes the excluded component and `frac`
  // is the share left without it: {0.2, 0.3, 0.5} without the third gives sum 1.0, frac 0.5 and b
  // {0.2 / 0.5, 0.3 / 0.5, 0}.
  struct Case {
    std::vector<double> a;
    std::int32_t iexcl;
    std::int32_t iopt;
    std::vector<std::int32_t> icntIn;
    std::vector<double> b;
    std::vector<std::int32_t> icnt;
    double frac;
    double sum;
  };
  // With iopt 1 the counts start afresh, and with 11 they go on from the given ones, so 5 becomes
  // 6; 0 clears them and 10 leaves them alone.
  const std::vector<Case> cases = {
      {{0.2, 0.3, 0.5}, 3, 1, {9, 9, 9}, {0.4, 0.6, 0.0}, {1, 1, 0}, 0.5, 1.0},
      {{0.0, 0.0}, 0, 1, {5, 5}, {0.0, 0.0}, {0, 0}, 0.0, 0.0},
      {{1.0, 3.0}, 0, 11, {5, 5}, {0.25, 0.75}, {6, 6}, 1.0, 4.0},
      {{1.0, 3.0}, 0, 10, {5, 5}, {0.25, 0.75}, {5, 5}, 1.0, 4.0},
      {{1.0, 3.0}, 0, 0, {5, 5}, {0.25, 0.75}, {0, 0}, 1.0, 4.0},
      {{0.0, 0.0, 2.0}, 3, 1, {0, 0, 0}, {0.0, 0.0, 0.0}, {0, 0, 0}, 0.0, 2.0},
      // An odd count with the excluded component inside: every other one divided, the last
      // one too.
      {{1.0, 2.0, 4.0, 3.0, 5.0},
       3,
       1,
       {7, 7, 7, 7, 7},
       {1.0 / 11.0, 2.0 / 11.0, 0.0, 3.0 / 11.0, 5.0 / 11.0},
       {0, 1, 0, 1, 1},
       11.0 / 15.0,
       15.0},
  };
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(k);
    std::vector<double> b(c.a.size(), -1.0);
    std::vector<std::int32_t> icnt = c.icntIn;
    double frac = -1.0;
    double sum = -1.0;
    // The threshold 0.1 applies to the normalised value: in the last case 1/11, about 0.09, is not
    // counted and 2/11, about 0.18, is.
    services::NRMCNT(static_cast<std::int32_t>(c.a.size()), c.a, b, icnt, c.iopt, c.iexcl, 0.1,
                     frac, sum);
    for (std::size_t i = 0; i < b.size(); ++i) EXPECT_DOUBLE_EQ(b[i], c.b[i]) << i;
    EXPECT_EQ(icnt, c.icnt);
    EXPECT_DOUBLE_EQ(frac, c.frac);
    EXPECT_DOUBLE_EQ(sum, c.sum);
  }
}

// The normalised vector is each component divided by the sum, rounded once, whatever the
// count; a vector already summing to exactly 1 comes back bit for bit.
TEST(NRMCNT, DividesEachComponentOnceAndLeavesANormalisedVectorAlone) {
  for (const std::vector<double>& a :
       {std::vector<double>{0.3, 0.7 / 3.0, 1e-17, 0.123456789, 2.0 / 7.0, 0.1, 0.011},
        std::vector<double>{0.01, 0.02, 0.85, 0.06, 0.03, 0.015, 0.008, 0.004, 0.002, 0.001},
        std::vector<double>{0.5, 0.25, 0.125, 0.125}}) {
    double s = 0.0;
    // Added in element order, because a floating-point sum depends on the order and `sum` must
    // equal this one exactly.
    for (double v : a) s += v;
    std::vector<double> b(a.size(), -1.0);
    std::vector<std::int32_t> icnt(a.size(), 0);
    double frac = -1.0, sum = -1.0;
    services::NRMCNT(static_cast<std::int32_t>(a.size()), a, b, icnt, 1, 0, 1e-16, frac, sum);
    SCOPED_TRACE(a.size());
    EXPECT_EQ(sum, s);
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(b[i], s == 1.0 ? a[i] : a[i] / s) << i;
  }
}

TEST(NORMLZ, DividesByANonZeroSumThatIsNotOne) {
  std::vector<double> x = {1.0, 3.0};
  services::NORMLZ(2, x);
  EXPECT_EQ(x, (std::vector<double>{0.25, 0.75}));
  std::vector<double> zero = {1.0, -1.0};
  services::NORMLZ(2, zero);
  EXPECT_EQ(zero, (std::vector<double>{1.0, -1.0}));
  // Added from left to right these round to exactly 1.0, so nothing may be divided.
  std::vector<double> one = {0.1, 0.2, 0.7};
  const auto before = one;
  services::NORMLZ(3, one);
  EXPECT_EQ(one, before);
  services::NORMLZ(0, x);
  EXPECT_EQ(x, (std::vector<double>{0.25, 0.75}));
}

TEST(Sums, PlainAndMissingAware) {
  const std::vector<double> a = {1.0, -2.0e35, 3.0};
  EXPECT_EQ(services::SUMPOS(3, a), services::DMISS);
  EXPECT_EQ(services::SUMPOS(1, a), 1.0);
  EXPECT_EQ(services::SUMPOS(0, a), 0.0);
  const std::vector<double> b = {1.0, 2.5, 3.0};
  EXPECT_EQ(services::SUMVEC(3, b), 6.5);
  EXPECT_EQ(services::SUMVEC(-1, b), 0.0);
}

// Rackett volumes against direct evaluation, and the slope against a central difference on
// both sides of the break at Tr = 0.75.
TEST(CMPDER, RackettVolumesAndSlopes) {
  const std::vector<double> pc = {4599.0, 4248.0};  // kPa, methane and propane
  const std::vector<double> tc = {190.56, 369.83};  // K
  const std::vector<double> zra = {0.2892, 0.2766};
  // 142.92 and 277.3725 are 0.75 times the two critical temperatures, so each puts one component
  // right on the break.
  for (const double t : {120.0, 142.92, 277.3725, 300.0}) {
    SCOPED_TRACE(t);
    std::vector<double> v(2), dvdt(2), vp(2), vm(2), scratch(2);
    services::CMPDER(2, pc, tc, t, zra, dvdt, v);
    for (std::size_t i = 0; i < 2; ++i) {
      const double tr = t / tc[i];
      const double e =
          tr <= 0.75 ? 1.0 + std::pow(1.0 - tr, 2.0 / 7.0) : 1.6 + 0.00693026 / (tr - 0.655);
      EXPECT_NEAR(v[i], 8.314471 * tc[i] / pc[i] * std::pow(zra[i], e), 1e-12);
      // On the break, t + h and t - h fall under different formulas, so their difference is no
      // check of the slope.
      if (std::fabs(tr - 0.75) > 1e-3) {
        const double h = 1e-4;
        services::CMPDER(2, pc, tc, t + h, zra, scratch, vp);
        services::CMPDER(2, pc, tc, t - h, zra, scratch, vm);
        EXPECT_NEAR(dvdt[i], (vp[i] - vm[i]) / (2 * h), 1e-8) << i;
      }
    }
  }
}

}  // namespace
