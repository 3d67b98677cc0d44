// The amounts of a vapour and two liquids at fixed K-values, against phases built first and
// their K-values taken from them: the amounts those phases were given come back, a liquid whose
// fractions at the K-values add up to less than one is absent, and K-values that give no
// balance are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "flash/three_phase_amounts.hpp"

namespace {

using flash::ThreePhaseAmounts;

std::vector<double> normalised(std::vector<double> v) {
  double sum = 0.0;
  for (const double e : v) sum += e;
  for (double& e : v) e /= sum;
  return v;
}

// Phases of known compositions and amounts: the feed they make and their K-values y/x1, y/x2,
// liquid 1's scaled by SHORT (below one: liquid 1's fractions at the K-values add up to SHORT,
// a liquid the vapour does not meet, absent whatever the amount it was given).
struct Built {
  std::vector<double> z, kv1, kv2;
};
Built build(const std::vector<double>& y, const std::vector<double>& x1,
            const std::vector<double>& x2, const ThreePhaseAmounts& b, double shortBy = 1.0) {
  Built r;
  for (std::size_t i = 0; i < y.size(); ++i) {
    r.z.push_back(b.vapour * y[i] + b.liquid1 * x1[i] + b.liquid2 * x2[i]);
    r.kv1.push_back(y[i] / (shortBy * x1[i]));
    r.kv2.push_back(y[i] / x2[i]);
  }
  return r;
}

void expectAmounts(const Built& p, const ThreePhaseAmounts& start, const ThreePhaseAmounts& want) {
  ThreePhaseAmounts got{-9.0, -9.0, -9.0};
  ASSERT_TRUE(flash::threePhaseAmounts(p.z, p.kv1, p.kv2, start, got));
  EXPECT_NEAR(got.vapour, want.vapour, 1e-10);
  EXPECT_NEAR(got.liquid1, want.liquid1, 1e-10);
  EXPECT_NEAR(got.liquid2, want.liquid2, 1e-10);
}

// Random phases of six components, each of the three with a share from a trace to most of the
// feed, solved from starts at every corner and the middle.
TEST(ThreePhaseAmounts, GivesTheAmountsThePhasesWereBuiltWith) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const auto phase = [&] {
    std::vector<double> x(6);
    for (double& e : x) e = std::pow(10.0, -6.0 * u(rng));
    return normalised(x);
  };
  const std::vector<ThreePhaseAmounts> amounts{
      {0.6, 0.3, 0.1}, {0.98, 1e-4, 0.0199}, {0.05, 0.9, 0.05}, {0.2, 0.01, 0.79}};
  const std::vector<ThreePhaseAmounts> starts{
      {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}, {0.34, 0.33, 0.33}};
  for (int trial = 0; trial < 20; ++trial) {
    const std::vector<double> y = phase(), x1 = phase(), x2 = phase();
    for (const ThreePhaseAmounts& b : amounts) {
      SCOPED_TRACE("trial " + std::to_string(trial) + ", amounts " + std::to_string(b.vapour) +
                   " " + std::to_string(b.liquid1) + " " + std::to_string(b.liquid2));
      for (const ThreePhaseAmounts& start : starts) expectAmounts(build(y, x1, x2, b), start, b);
    }
  }
}

// A liquid the K-values leave short of one (the vapour and the other liquid balance the feed
// without it) is absent: its amount exactly 0, the other two the balance of the feed.
TEST(ThreePhaseAmounts, ALiquidShortOfOneIsAbsent) {
  const std::vector<double> y = normalised({0.4, 0.3, 0.2, 0.09, 0.01});
  const std::vector<double> x1 = normalised({0.05, 0.1, 0.3, 0.5, 0.05});
  const std::vector<double> x2 = normalised({1e-5, 1e-4, 1e-3, 1e-2, 0.98});
  for (const double shortBy : {0.999, 0.9, 0.5}) {
    SCOPED_TRACE(shortBy);
    // The liquid's amount in the feed is none: the feed is the vapour's and liquid 2's.
    const Built p = build(y, x1, x2, {0.7, 0.0, 0.3}, shortBy);
    expectAmounts(p, {0.3, 0.4, 0.3}, {0.7, 0.0, 0.3});
    ThreePhaseAmounts got;
    ASSERT_TRUE(flash::threePhaseAmounts(p.z, p.kv1, p.kv2, {0.2, 0.6, 0.2}, got));
    EXPECT_EQ(got.liquid1, 0.0);
  }
}

// A K-value of a present component that is not positive and finite gives no amounts; an absent
// component's K-values take no part.
TEST(ThreePhaseAmounts, RefusesKValuesThatGiveNoBalance) {
  const Built p = build(normalised({0.5, 0.3, 0.2}), normalised({0.1, 0.3, 0.6}),
                        normalised({0.01, 0.01, 0.98}), {0.5, 0.2, 0.3});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const double bad : {0.0, -1.0, nan, inf}) {
    SCOPED_TRACE(bad);
    for (const bool first : {true, false}) {
      Built q = p;
      (first ? q.kv1 : q.kv2)[1] = bad;
      ThreePhaseAmounts got{-9.0, -9.0, -9.0};
      EXPECT_FALSE(flash::threePhaseAmounts(q.z, q.kv1, q.kv2, {0.5, 0.2, 0.3}, got));
      EXPECT_EQ(got.vapour, -9.0);
      // The same component absent from the feed: the others balance as built.
      q.z[1] = 0.0;
      EXPECT_TRUE(flash::threePhaseAmounts(q.z, q.kv1, q.kv2, {0.5, 0.2, 0.3}, got));
    }
  }
}

}  // namespace
