// Saturation points through the exported flash, checked against the library's own
// fixed-state flashes a little on either side: a bubble or dew point must separate a
// single-phase state from a two-phase one, or the call must fail with its status.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "support/reference_formulas.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

constexpr std::int32_t kComponents = 10;

struct Flash {
  double t = 0, p = 0;
  std::vector<double> z;
  std::int32_t type = 1;
  double tOut = 0, pOut = 0, fv = 0, fl = 0, fw = 0;
  std::vector<double> y = std::vector<double>(kComponents), x = std::vector<double>(kComponents),
                      w = std::vector<double>(kComponents);
  std::int32_t ierr = -999;
  Flash& run() {
    const std::string stream = "FEED";
    std::int32_t debug = 0, ncomp = kComponents, iesti = 0, maxit = 60;
    double vfrac = 0, h = 0, s = 0, hmin = 0, hmax = 0, tol = 1e-6, hv, hl, hw, sv, sl, sw;
    std::vector<double> zz = z;
    VFLASH(&debug, stream.data(), static_cast<std::int32_t>(stream.size()), &t, &p, &vfrac, &h, &s,
           zz.data(), &type, &ncomp, &iesti, &hmin, &hmax, &maxit, &tol, &tOut, &pOut, &hv, &hl,
           &hw, &sv, &sl, &sw, &fv, &fl, &fw, y.data(), x.data(), w.data(), &ierr);
    return *this;
  }
};

class Saturation : public exports_test::GasPlantTest {};

Flash tp(const std::vector<double>& z, double t, double p) {
  Flash f;
  f.z = z;
  f.t = t;
  f.p = p;
  return f.run();
}

// Components: N2, CO2, H2S, C1, C2, C3, nC4, nC5, nC6, water.
const std::vector<double>& kWetGas = fixtures::kGasPlantFeed;
const std::vector<double> kDryGas = {0.010, 0.020, 0.005, 0.800, 0.080,
                                     0.040, 0.020, 0.010, 0.005, 0.0};
const std::vector<double> kCondensate = {0.0, 0.0, 0.0, 0.60, 0.10, 0.10, 0.08, 0.06, 0.06, 0.0};
const std::vector<double> kPropaneButane = {0, 0, 0, 0, 0, 0.5, 0.5, 0, 0, 0};

// Phases a fixed-state flash finds: vapour, liquid, free water.
int phaseCount(const Flash& f) {
  constexpr double kPresent = 1e-9;
  return (f.fv > kPresent) + (f.fl > kPresent) + (f.fw > kPresent);
}

// Every feed x dew/bubble type x given value: a success lies on the boundary of the
// fixed-state flash. The attack that found this saw bubble points of the gas at 233.15 K and
// 260 K lie inside the two-phase region (flashes on both sides two-phase; at 260 K with
// inverted K-values, methane 0.84 and hexane 4.26) and one at 300 K above every saturation
// point (both sides one phase): the search had stopped at a stationary point that is no
// boundary, or at the trivial solution.
TEST_F(Saturation, EverySaturationPointSeparatesOneAndTwoPhases) {
  struct Feed {
    const char* name;
    const std::vector<double>* z;
  };
  const std::array<Feed, 4> feeds{{{"wet gas", &kWetGas},
                                   {"dry gas", &kDryGas},
                                   {"condensate", &kCondensate},
                                   {"propane-butane", &kPropaneButane}}};
  int successes = 0, bubbleSuccesses = 0;
  for (const Feed& feed : feeds) {
    for (const std::int32_t type : {4, 5, 6, 7}) {
      const bool atT = type == 4 || type == 6;
      const std::vector<double> given =
          atT ? std::vector<double>{233.15, 260.0, 300.0} : std::vector<double>{1000.0, 5000.0};
      for (const double g : given) {
        SCOPED_TRACE(std::string(feed.name) + " type " + std::to_string(type) + " at " +
                     std::to_string(g));
        Flash f;
        f.z = *feed.z;
        f.type = type;
        f.t = atT ? g : 300.0;
        f.p = (atT ? 5000.0 : g) * 1000.0;
        f.run();
        if (f.ierr != 0) {
          EXPECT_LT(f.ierr, 0);
          EXPECT_EQ(f.tOut, 0.0);
          continue;
        }
        ++successes;
        if (type >= 6) ++bubbleSuccesses;
        // The saturated feed is one phase at the point itself.
        EXPECT_TRUE(type >= 6 ? f.fl + f.fw > 0.999999 : f.fv > 0.999999);
        std::array<int, 2> counts{};
        for (int side = 0; side < 2; ++side) {
          const double d = side == 0 ? -2e-3 : 2e-3;
          const Flash probe =
              atT ? tp(*feed.z, f.tOut, f.pOut * (1 + d)) : tp(*feed.z, f.tOut * (1 + d), f.pOut);
          ASSERT_EQ(probe.ierr, 0);
          counts[side] = phaseCount(probe);
        }
        EXPECT_NE(counts[0], counts[1]);
      }
    }
  }
  // The table is no table of failures: dew points of every feed and the binary's bubble
  // points are found.
  EXPECT_GE(successes, 12);
  EXPECT_GE(bubbleSuccesses, 3);
}

// Peng-Robinson in long double with the fixture's constants (Tc K, Pc kPa, acentric factor;
// tests/fixtures/published_components.cpp) and no interaction parameters: the natural log of
// each component's fugacity coefficient in the phase of composition X, on the root of lower
// Gibbs energy.
using Vec = std::array<long double, 10>;
Vec lnPhi(const Vec& x, long double t, long double p) {
  static constexpr std::array<long double, 10> tc{126.20L, 304.12L, 373.40L, 190.56L, 305.32L,
                                                  369.83L, 425.12L, 469.70L, 507.60L, 647.14L};
  static constexpr std::array<long double, 10> pc{3398.L, 7374.L, 8963.L, 4599.L, 4872.L,
                                                  4248.L, 3796.L, 3370.L, 3025.L, 22064.L};
  static constexpr std::array<long double, 10> om{0.037L, 0.225L, 0.090L, 0.011L, 0.099L,
                                                  0.152L, 0.200L, 0.252L, 0.300L, 0.344L};
  constexpr long double r = 8.314462618L;
  const long double s2 = std::sqrt(2.0L);
  Vec a{}, b{};
  for (std::size_t i = 0; i < 10; ++i) {
    const long double m = 0.37464L + 1.54226L * om[i] - 0.26992L * om[i] * om[i];
    const long double al = 1.0L + m * (1.0L - std::sqrt(t / tc[i]));
    a[i] = 0.45724L * r * r * tc[i] * tc[i] / pc[i] * al * al;
    b[i] = 0.07780L * r * tc[i] / pc[i];
  }
  long double am = 0, bm = 0;
  Vec sa{};
  for (std::size_t i = 0; i < 10; ++i) {
    for (std::size_t j = 0; j < 10; ++j) sa[i] += x[j] * std::sqrt(a[i] * a[j]);
    am += x[i] * sa[i];
    bm += x[i] * b[i];
  }
  const long double A = am * p / (r * r * t * t), B = bm * p / (r * t);
  const auto f = [&](long double z) {
    return z * z * z - (1 - B) * z * z + (A - 3 * B * B - 2 * B) * z - (A * B - B * B - B * B * B);
  };
  const auto df = [&](long double z) {
    return 3 * z * z - 2 * (1 - B) * z + (A - 3 * B * B - 2 * B);
  };
  Vec best{};
  long double bestG = 1e300L;
  for (long double z : {B * 1.0000001L, 1.5L + B}) {
    for (int k = 0; k < 200; ++k) z -= f(z) / df(z);
    if (!(z > B)) continue;
    Vec lp{};
    long double g = 0;
    for (std::size_t i = 0; i < 10; ++i) {
      lp[i] = b[i] / bm * (z - 1) - std::log(z - B) -
              A / (2 * s2 * B) * (2 * sa[i] / am - b[i] / bm) *
                  std::log((z + (1 + s2) * B) / (z + (1 - s2) * B));
      if (x[i] > 0) g += x[i] * (std::log(x[i]) + lp[i]);
    }
    if (g < bestG) bestG = g, best = lp;
  }
  return best;
}

// The sum of the stationary water-rich trial phase of the tangent-plane test on feed Z: above 1
// the feed is unstable towards a water-rich liquid, below 1 it is stable towards it.
long double waterTrialSum(const std::vector<double>& z, long double t, long double p) {
  Vec zz{}, w{};
  for (std::size_t i = 0; i < 10; ++i) zz[i] = z[i], w[i] = 1e-6L;
  w[9] = 1.0L;
  const Vec lz = lnPhi(zz, t, p);
  long double sum = 0;
  for (int k = 0; k < 500; ++k) {
    sum = 0;
    for (long double v : w) sum += v;
    Vec x{};
    for (std::size_t i = 0; i < 10; ++i) x[i] = w[i] / sum;
    const Vec lw = lnPhi(x, t, p);
    for (std::size_t i = 0; i < 10; ++i) {
      w[i] = zz[i] > 0 ? std::exp(std::log(zz[i]) + lz[i] - lw[i]) : 0.0L;
    }
  }
  sum = 0;
  for (long double v : w) sum += v;
  return sum;
}

// The wet gas's dew point at 5000 kPa is its water dew point: the test's own equation of state
// turns the gas unstable towards a nearly pure water liquid below the returned temperature and
// leaves it stable above.
TEST_F(Saturation, WetGasDewPointAtHighPressureIsWatersDewPoint) {
  Flash f;
  f.z = kWetGas;
  f.type = 5;
  f.t = 300.0;
  f.p = 5000e3;
  f.run();
  ASSERT_EQ(f.ierr, 0);
  EXPECT_GT(waterTrialSum(kWetGas, f.tOut - 0.5L, 5000.0L), 1.0L);
  EXPECT_LT(waterTrialSum(kWetGas, f.tOut + 0.5L, 5000.0L), 1.0L);
}

// The gas and the water-rich liquid of feed Z by the test's own equation of state: successive
// substitution from a liquid of nearly pure water, the vapour fraction of each step from the
// Rachford-Rice balance by bisection between its poles.
struct WaterSplit {
  long double liquid = 0;  // the water-rich liquid's share of the feed
  Vec x{}, y{};
};
WaterSplit waterSplit(const std::vector<double>& z, long double t, long double p) {
  WaterSplit s;
  for (std::size_t i = 0; i < 10; ++i) s.x[i] = 1e-6L, s.y[i] = z[i];
  s.x[9] = 1.0L;
  for (int step = 0; step < 300; ++step) {
    const Vec lx = lnPhi(s.x, t, p), ly = lnPhi(s.y, t, p);
    Vec k{};
    long double kmin = 1e300L, kmax = 0;
    for (std::size_t i = 0; i < 10; ++i) {
      k[i] = std::exp(lx[i] - ly[i]);
      kmin = std::min(kmin, k[i]), kmax = std::max(kmax, k[i]);
    }
    const auto balance = [&](long double v) {
      long double f = 0;
      for (std::size_t i = 0; i < 10; ++i) f += z[i] * (k[i] - 1) / (1 + v * (k[i] - 1));
      return f;
    };
    long double lo = 1 / (1 - kmax), hi = 1 / (1 - kmin);
    for (int b = 0; b < 200; ++b) {
      const long double mid = (lo + hi) / 2;
      (balance(mid) > 0 ? lo : hi) = mid;
    }
    const long double v = (lo + hi) / 2;
    s.liquid = 1 - v;
    for (std::size_t i = 0; i < 10; ++i) {
      s.x[i] = z[i] / (1 + v * (k[i] - 1));
      s.y[i] = k[i] * s.x[i];
    }
  }
  return s;
}

// UFLSH type 1 of the feed Z at T (K) and P (kPa): the vector's rates of vapour and liquid.
std::array<double, 2> vectorFlash(const std::vector<double>& z, double t, double p) {
  std::array<float, 20> feed{1.0F, static_cast<float>(t * 1.8 - 459.67),
                             static_cast<float>(p / 6.894757293168361)};  // F, psia
  for (std::size_t i = 0; i < z.size(); ++i) feed[10 + i] = static_cast<float>(z[i]);
  std::array<float, 20> vap{}, liq{}, wat{};
  std::array<float, 10> k{};
  const std::int32_t type = 1;
  std::int32_t status = -1;
  UFLSH(feed.data(), vap.data(), liq.data(), wat.data(), k.data(), &type, &status);
  EXPECT_EQ(status, 0);
  return {vap[0], liq[0]};
}

// One state of the wet gas at T (K) and P (kPa) flashed by the open problem, where the
// test's own equation of state does (SPLIT) or does not split the gas.
struct WetGasState {
  double kpa, t;
  bool split;
};
void expectWaterRichLiquid(const WetGasState& row) {
  constexpr std::size_t kWater = 9;
  SCOPED_TRACE(std::to_string(row.kpa) + " kPa, " + std::to_string(row.t) + " K");
  ASSERT_EQ(waterTrialSum(kWetGas, row.t, row.kpa) > 1.0L, row.split);
  const Flash f = tp(kWetGas, row.t, row.kpa * 1000.0);
  ASSERT_EQ(f.ierr, 0);
  const std::array<double, 2> vector = vectorFlash(kWetGas, row.t, row.kpa);
  if (!row.split) {
    EXPECT_EQ(phaseCount(f), 1);
    EXPECT_EQ(f.fv, 1.0);
    EXPECT_EQ(vector[1], 0.0);
    return;
  }
  ASSERT_EQ(phaseCount(f), 2);
  EXPECT_EQ(f.fw, 0.0);
  const WaterSplit ref = waterSplit(kWetGas, row.t, row.kpa);
  EXPECT_NEAR(f.fl, static_cast<double>(ref.liquid), 2e-5);
  EXPECT_NEAR(f.x[kWater], static_cast<double>(ref.x[kWater]), 1e-5);
  EXPECT_NEAR(f.y[kWater], static_cast<double>(ref.y[kWater]), 1e-3 * f.y[kWater]);
  EXPECT_NEAR(vector[1], f.fl, 1e-6) << "the vector flash finds the same liquid";
  // Balance and equal fugacities of the returned phases (single-precision vectors behind).
  EXPECT_NEAR(f.fv + f.fl, 1.0, 1e-7);
  Vec x{}, y{};
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_NEAR(f.fv * f.y[i] + f.fl * f.x[i], kWetGas[i], 1e-7);
    x[i] = f.x[i], y[i] = f.y[i];
  }
  const Vec lx = lnPhi(x, row.t, row.kpa), ly = lnPhi(y, row.t, row.kpa);
  for (std::size_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_NEAR(static_cast<double>(std::log(x[i]) + lx[i] - std::log(y[i]) - ly[i]), 0.0, 2e-3);
  }
  const double ideal = testing_support::waterSaturationKPa(row.t) / row.kpa;
  EXPECT_GT(f.y[kWater], ideal);
  EXPECT_LT(f.y[kWater], 4.0 * ideal);
}

// Between the hydrocarbon dew point and the water dew point the wet gas is a gas and a liquid
// of nearly pure water: the fixed-state flash (a set that decants no free water) returns that
// split, the liquid in the liquid's words, and the gas alone above the water dew point. The
// flash used to return the gas alone there, with status 0: its K-value loop, started from
// Wilson's K-values, converged to a hydrocarbon-rich incipient liquid towards which the gas
// is stable. Each split is checked against the test's own equation of state, its balance and
// its fugacities; as a rough check, the water in the gas lies above the ideal share of
// water's saturation pressure (IAPWS-IF97) and below four times it (the equation's gas holds
// more water than the ideal share, the more the higher the pressure). The rows lie at least 5 K
// above the hydrocarbon dew point of their pressure (below it the gas would drop a third
// phase, which a two-phase set cannot give).
TEST_F(Saturation, WetGasDropsItsWaterRichLiquidBelowTheWaterDewPoint) {
  const WetGasState rows[] = {{2000, 300, true},  {2000, 315, true},  {2000, 330, true},
                              {2000, 340, false}, {5000, 312, true},  {5000, 320, true},
                              {5000, 335, true},  {5000, 344, true},  {5000, 347, false},
                              {5000, 360, false}, {10000, 305, true}, {10000, 330, true},
                              {10000, 350, true}, {10000, 360, false}};
  for (const WetGasState& row : rows) expectWaterRichLiquid(row);
}

// The same with the router's own two-phase flash (diagnostic switch 41 at 2), whose
// successive substitution missed the water-rich liquid in the same way.
TEST(SaturationRouter, WetGasDropsItsWaterRichLiquidBelowTheWaterDewPoint) {
  testing_support::TempDir dir;
  fixtures::ProblemDescription d = fixtures::naturalGasPlant();
  d.gdp[100 + 41 - 1] = 2;
  fixtures::buildProblem(dir.path(), d);
  const std::string name = (dir.path() / "gasplant").string();
  const std::string dir2 = dir.path().string() + "/";
  std::int32_t iout = 0, ierr = -1;
  PAOPEN(name.data(), static_cast<std::int32_t>(name.size()), dir2.data(),
         static_cast<std::int32_t>(dir2.size()), &iout, &ierr);
  ASSERT_EQ(ierr, 0);
  for (const WetGasState row : {WetGasState{5000, 320, true}, WetGasState{5000, 340, true},
                                WetGasState{5000, 350, false}}) {
    expectWaterRichLiquid(row);
  }
  PACLOS();
}

}  // namespace
