// FLASHT: the default two-phase flash with free water, on a K-value double of
// composition-independent K-values (checked against the exact Rachford-Rice solution and
// the analytic decant of free water) and on the Peng-Robinson K-values of the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <vector>

#include "flash/algorithms.hpp"
#include "flash_support.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "support/test_support.hpp"
#include "thermo/equilibrium/equilibrium.hpp"

namespace {

using flash_test::Antoine;
using flash_test::Flash;
using flash_test::kDouble;

// Antoine constants log10(P/bar) = A - B/(T + C), T in K, from the NIST Chemistry WebBook:
// methane (90.99-189.99 K), propane (166.02-231.41 K), n-pentane (268.8-341.37 K), water
// (255.9-373 K, from Stull, Ind. Eng. Chem. 39 (1947) 517). Outside their ranges they serve
// only as smooth K-values of the double.
constexpr Antoine kMethane{3.9895, 443.028, -0.49};
constexpr Antoine kPropane{3.92828, 803.997, -26.11};
constexpr Antoine kPentane{3.9892, 1070.617, -40.454};
constexpr Antoine kWater{4.6543, 1435.264, -64.848};

// Set numbers of the problem: a dry Peng-Robinson set, one that decants water, one named
// as the polymer sets are.
constexpr std::int32_t kDrySet = 1, kWetSet = 2, kPolymerSet = 3;

class FlashDouble : public flash_test::ProblemTest {
 protected:
  void SetUp() override {
    openProblem("flasht", {"METHANE", "PROPANE", "N-PENTANE", "WATER"},
                {flash_test::pengRobinsonSet("DRY"), flash_test::pengRobinsonSet("WET", 4),
                 flash_test::pengRobinsonSet("POLYSYH")},
                kDrySet);
    kDouble = {};
  }

  static std::vector<double> antoineK(const std::vector<Antoine>& c, double t, double p) {
    std::vector<double> k;
    for (const Antoine& a : c) k.push_back(a.kpa(t) / p);
    return k;
  }

  flash::ScopedKValueRoutine double_{&flash_test::constantKValues};
};

// Each component's balance z = FLIQHC x + FVAPOR y (+ FWATER for the water), and y = K x.
void expectBalance(const Flash& f, std::int32_t water, double tolerance) {
  for (std::size_t i = 0; i < f.z.size(); ++i) {
    SCOPED_TRACE(i + 1);
    const double free = static_cast<std::int32_t>(i + 1) == water ? f.a.state->FWATER : 0.0;
    EXPECT_NEAR(free + f.a.state->FLIQHC * f.x[i] + f.a.state->FVAPOR * f.y[i], f.z[i], tolerance);
  }
  EXPECT_NEAR(f.a.state->FVAPOR + f.a.state->FTOTLQ, 1.0, 1e-15);
  EXPECT_NEAR(f.a.state->FTOTLQ, f.a.state->FLIQHC + f.a.state->FWATER, 1e-15);
}

struct DoubleCase {
  const char* label;
  std::vector<double> z, k;
};

// The vapour fraction is that of the exact Rachford-Rice solution to 1e-8.
TEST_F(FlashDouble, MatchesTheExactRachfordRiceSolution) {
  const std::vector<Antoine> c{kMethane, kPropane, kPentane};
  const std::vector<DoubleCase> cases = {
      {"two-phase", {0.5, 0.3, 0.2}, antoineK(c, 300.0, 2000.0)},
      {"all vapour", {0.5, 0.3, 0.2}, antoineK(c, 300.0, 50.0)},
      {"all liquid", {0.5, 0.3, 0.2}, antoineK(c, 300.0, 50000.0)},
      {"K near one, all liquid", {0.3, 0.3, 0.4}, {1.002, 0.9995, 0.998}},
      {"K near one, two-phase", {0.5, 0.5}, {1.004, 0.99602}},
      {"traces", {0.6, 0.4 - 2e-10, 2e-10}, antoineK(c, 300.0, 2000.0)},
      {"trace of the heavy end", {0.7, 0.3 - 1e-9, 1e-9}, antoineK(c, 250.0, 3000.0)},
  };
  for (const DoubleCase& dc : cases) {
    SCOPED_TRACE(dc.label);
    kDouble.kvalues = dc.k;
    Flash f(dc.z, 300.0, 2000.0);
    const std::int64_t before = flash::kvalueCalls();
    flash::FLASHT(f.a);
    EXPECT_EQ(f.a.IFFAIL, 0);
    EXPECT_NEAR(f.a.state->FVAPOR, flash_test::exactVapourFraction(dc.z, dc.k), 1e-8);
    EXPECT_EQ(f.a.state->FWATER, 0.0);
    expectBalance(f, 0, 1e-12);
    // Two phases: y = K x (to the single precision of the closure step); a single phase
    // keeps the normalised composition of the incipient one.
    if (f.a.state->FVAPOR > 0.0 && f.a.state->FVAPOR < 1.0) {
      for (std::size_t i = 0; i < dc.z.size(); ++i) {
        EXPECT_NEAR(f.y[i], dc.k[i] * f.x[i], 1e-7 * f.y[i]);
      }
    } else {
      std::vector<double>& incipient = f.a.state->FVAPOR >= 1.0 ? f.x : f.y;
      double sum = 0.0;
      for (const double v : incipient) sum += v;
      EXPECT_NEAR(sum, 1.0, 1e-15);
    }
    EXPECT_LE(flash::kvalueCalls() - before, 6) << "fixed K-values settle at once";
    EXPECT_EQ(f.a.KXOPT, 2);
  }
}

TEST_F(FlashDouble, ZeroRateGivesNothing) {
  kDouble.kvalues = {2.0, 0.5, 0.1};
  Flash f({0.3, 0.3, 0.4}, 300.0, 2000.0);
  f.a.TRATE = 1e-30;
  const std::int64_t before = flash::kvalueCalls();
  flash::FLASHT(f.a);
  EXPECT_EQ(f.a.IFFAIL, 0);
  for (const double v : {f.a.state->FLIQHC, f.a.state->FWATER, f.a.state->FTOTLQ, f.a.state->FVAPOR,
                         f.a.state->GFLSH}) {
    EXPECT_EQ(v, 0.0);
  }
  EXPECT_EQ(f.x, std::vector<double>(3, 0.0));
  EXPECT_EQ(f.y, std::vector<double>(3, 0.0));
  EXPECT_EQ(flash::kvalueCalls(), before);
}

// The water balance with a saturated liquid (XWD) and vapour (YWD), solved here for the
// hydrocarbon-liquid fraction L by bisection: FW = (zw - XWD L - YWD (1 - L))/(1 - YWD),
// V = 1 - L - FW, and sum over the dry components z (K - 1)/(K V + L) + YWD - XWD = 0.
struct Decant {
  double liquid, water, vapour;
};
Decant analyticDecant(const std::vector<double>& z, const std::vector<double>& k, double zw,
                      double xwd, double ywd) {
  const auto fw = [&](double l) { return (zw - xwd * l - ywd * (1.0 - l)) / (1.0 - ywd); };
  const auto g = [&](double l) {
    const double v = 1.0 - l - fw(l);
    double s = ywd - xwd;
    for (std::size_t i = 0; i < z.size(); ++i) s += z[i] * (k[i] - 1.0) / (k[i] * v + l);
    return s;
  };
  double lo = 0.0, hi = (1.0 - zw) / (1.0 - xwd);
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (g(mid) > 0.0 ? hi : lo) = mid;
  }
  const double l = 0.5 * (lo + hi);
  return {l, fw(l), 1.0 - l - fw(l)};
}

TEST_F(FlashDouble, FreeWaterIsTheAnalyticDecant) {
  flash_test::useSet(kWetSet);
  ASSERT_EQ(problem::THCTL.idecnt, 4);
  const double t = 330.0, p = 2000.0;
  const std::vector<double> dry = antoineK({kMethane, kPropane, kPentane}, t, p);
  kDouble.waterComponent = 4;
  kDouble.ywd = kWater.kpa(t) / p;
  kDouble.xwd = 5e-4;
  kDouble.kvalues = dry;
  kDouble.kvalues.push_back(kDouble.ywd / kDouble.xwd);
  const std::vector<double> z{0.45, 0.25, 0.15, 0.15};
  Flash f(z, t, p);
  f.a.ZWFEED = z[3];
  flash::FLASHT(f.a);
  EXPECT_EQ(f.a.IFFAIL, 0);
  const Decant d = analyticDecant({0.45, 0.25, 0.15}, dry, z[3], kDouble.xwd, kDouble.ywd);
  EXPECT_NEAR(f.a.state->FWATER, d.water, 1e-8);
  EXPECT_NEAR(f.a.state->FLIQHC, d.liquid, 1e-8);
  EXPECT_NEAR(f.a.state->FVAPOR, d.vapour, 1e-8);
  EXPECT_NEAR(f.x[3], kDouble.xwd, 1e-10) << "the liquid is saturated with water";
  EXPECT_NEAR(f.y[3], kDouble.ywd, 1e-10) << "so is the vapour";
  expectBalance(f, 4, 1e-12);
}

// A set named as the polymer sets are reaches the empty polymer hook, which handles
// nothing: the K-value loop still flashes the feed (it used to return an untouched feed as
// a solved flash).
TEST_F(FlashDouble, PolymerSetIsStillFlashed) {
  kDouble.kvalues = antoineK({kMethane, kPropane, kPentane}, 300.0, 2000.0);
  const std::vector<double> z{0.5, 0.3, 0.2};
  Flash dry(z, 300.0, 2000.0);
  flash::FLASHT(dry.a);
  flash_test::useSet(kPolymerSet);
  Flash polymer(z, 300.0, 2000.0);
  polymer.a.state->FVAPOR = 0.123;
  flash::FLASHT(polymer.a);
  EXPECT_EQ(polymer.a.IFFAIL, 0);
  EXPECT_EQ(polymer.a.state->FVAPOR, dry.a.state->FVAPOR);
  EXPECT_EQ(polymer.x, dry.x);
}

// The polymer path follows the name of the set loaded: set by set as the sets change, and
// for the sets of a problem opened afresh under the same numbers.
TEST_F(FlashDouble, PolymerPathFollowsTheLoadedSet) {
  const auto polymer = [] { return flash::polymerSet(0, 0); };
  for (const std::int32_t set : {kPolymerSet, kDrySet, kPolymerSet, kWetSet}) {
    SCOPED_TRACE(set);
    flash_test::useSet(set);
    EXPECT_EQ(polymer(), set == kPolymerSet);
  }
  flash_test::useSet(kPolymerSet);
  ASSERT_TRUE(polymer());
  problem_.reset();
  openProblem("plain", {"METHANE", "PROPANE"},
              {flash_test::pengRobinsonSet("DRY"), flash_test::pengRobinsonSet("WET"),
               flash_test::pengRobinsonSet("PLAIN")},
              kPolymerSet);
  EXPECT_FALSE(polymer());
}

// The Gibbs flash forced by switch 45 runs only for a feed without water; it is not built
// yet and fails, and its failure stands. The positive flash (thousands digit of switch 41)
// falls back on the K-value loop when it fails.
TEST_F(FlashDouble, GibbsAndPositiveFlashesOnlyWithoutWater) {
  const std::vector<double> k = antoineK({kMethane, kPropane, kPentane}, 300.0, 2000.0);
  kDouble.kvalues = k;
  {
    const testing_support::ScopedValue<std::int32_t> gibbsRoute(services::GDPOPT.words(145), 1);
    Flash f({0.5, 0.3, 0.2}, 300.0, 2000.0);
    flash::FLASHT(f.a);
    EXPECT_EQ(f.a.IFFAIL, 1) << "the Gibbs flash failed";
  }
  {
    const testing_support::ScopedValue<std::int32_t> gibbsRoute(services::GDPOPT.words(145), 1);
    flash_test::useSet(kWetSet);
    kDouble.waterComponent = 4;
    kDouble.ywd = 0.01;
    kDouble.xwd = 5e-4;
    kDouble.kvalues.push_back(kDouble.ywd / kDouble.xwd);
    Flash f({0.45, 0.25, 0.15, 0.15}, 300.0, 2000.0);
    f.a.ZWFEED = 0.15;
    flash::FLASHT(f.a);
    EXPECT_EQ(f.a.IFFAIL, 0) << "water in the feed: the K-value loop";
    EXPECT_GT(f.a.state->FWATER, 0.0);
  }
  const testing_support::ScopedValue<std::int32_t> positiveRoute(services::GDPOPT.words(141), 1000);
  flash_test::useSet(kDrySet);
  kDouble = {};
  kDouble.kvalues = k;
  Flash f({0.5, 0.3, 0.2}, 300.0, 2000.0);
  flash::FLASHT(f.a);
  EXPECT_EQ(f.a.IFFAIL, 0);
  EXPECT_NEAR(f.a.state->FVAPOR, flash_test::exactVapourFraction(f.z, k), 1e-8);
}

// A stored two-phase estimate spares the K-values of the first pass; the block then holds
// the new result and is marked used.
TEST_F(FlashDouble, StoredEstimateSparesTheFirstKValues) {
  kDouble.kvalues = antoineK({kMethane, kPropane, kPentane}, 300.0, 2000.0);
  const std::vector<double> z{0.5, 0.3, 0.2};
  Flash fresh(z, 300.0, 2000.0);
  const std::int64_t c0 = flash::kvalueCalls();
  flash::FLASHT(fresh.a);
  const std::int64_t freshCalls = flash::kvalueCalls() - c0;

  flash::FLSTAT.IKVPNT() = storage::ICMGTD(20, 1);
  flash::storeEstimate(300.0, 2000.0, fresh.a.state->FLIQHC, 0.0, fresh.a.state->FTOTLQ,
                       fresh.a.state->FVAPOR, kDouble.kvalues);
  flash::FLSTAT.IHVDAT() = 2;
  Flash f(z, 300.0, 2000.0);
  const std::int64_t c1 = flash::kvalueCalls();
  flash::FLASHT(f.a);
  EXPECT_EQ(flash::kvalueCalls() - c1, freshCalls - 1);
  EXPECT_NEAR(f.a.state->FVAPOR, fresh.a.state->FVAPOR, 1e-12);
  EXPECT_EQ(flash::FLSTAT.IHVDAT(), 1);
  double fl = 0.0, fw = 0.0, ft = 0.0, fv = 0.0;
  std::vector<double> k(3);
  flash::FLSCPY(fl, fw, ft, fv, 3, k);
  EXPECT_EQ(fv, f.a.state->FVAPOR);
  EXPECT_EQ(k, kDouble.kvalues);
  flash::FLSTAT.IHVDAT() = 0;
}

// KXFLAG 1: a single pass, one K-value call and one search.
TEST_F(FlashDouble, SinglePassMode) {
  kDouble.kvalues = antoineK({kMethane, kPropane, kPentane}, 300.0, 2000.0);
  Flash f({0.5, 0.3, 0.2}, 300.0, 2000.0);
  f.a.KXFLAG = 1;
  const std::int64_t before = flash::kvalueCalls();
  flash::FLASHT(f.a);
  EXPECT_EQ(flash::kvalueCalls() - before, 1);
  EXPECT_EQ(f.a.KXOPT, 1) << "returned before the end of the pass";
  EXPECT_NEAR(f.a.state->FVAPOR, flash_test::exactVapourFraction(f.z, kDouble.kvalues), 1e-8);
}

// A held liquid fraction is not searched: GFLSH is the function at that fraction.
TEST_F(FlashDouble, HeldLiquidFractionGivesTheFunction) {
  kDouble.kvalues = {4.0, 0.8, 0.1};
  Flash f({0.4, 0.3, 0.3}, 300.0, 2000.0);
  f.a.IFIXLW = 1;
  f.a.state->FLIQHC = 0.3;
  f.a.ITPFIX = 1;
  f.a.DVSTEP = {5.0, 0.0};
  flash::FLASHT(f.a);
  double g = 0.0;
  for (std::size_t i = 0; i < 3; ++i) {
    g += f.z[i] * (kDouble.kvalues[i] - 1.0) / (kDouble.kvalues[i] * 0.7 + 0.3);
  }
  EXPECT_EQ(f.a.state->FLIQHC, 0.3);
  EXPECT_NEAR(f.a.state->GFLSH, g, 1e-15);
  EXPECT_EQ(f.a.VARITR, 300.0);
  EXPECT_EQ(f.a.VARSTP, 5.0);
}

// The step of the caller's pressure iteration, f P by the pressure in psia, is continuous
// at 500, 1000 and 2000 psia.
TEST(FlashStep, PressureStepFactor) {
  struct Case {
    double psia, factor;
  };
  for (const Case c : {Case{0.0, 0.5}, Case{500.0, 0.2}, Case{1000.0, 0.1}, Case{2000.0, 0.05},
                       Case{2000.0001, 0.05}, Case{750.0, 0.15}, Case{1500.0, 0.075}}) {
    SCOPED_TRACE(c.psia);
    flash::SplitState state;
    flash::IsothermalFlash a;
    a.state = &state;
    a.state->P = c.psia * 6.89478;
    a.ITPFIX = 2;
    a.DVSTEP = {3.0, 0.0};
    flash::setIterationStep(a);
    EXPECT_NEAR(a.DVSTEP[1], c.factor * a.state->P, 1e-9 * a.state->P);
    EXPECT_EQ(a.VARSTP, a.DVSTEP[1]);
    EXPECT_EQ(a.VARITR, a.state->P);
    EXPECT_EQ(a.DVSTEP[0], 3.0);
  }
}

// ---------------------------------------------------------------------------------------
// The Peng-Robinson K-values of the engine
// ---------------------------------------------------------------------------------------

class FlashPengRobinson : public flash_test::ProblemTest {
 protected:
  void open(const std::vector<std::string>& names, std::int32_t water) {
    openProblem("flashpr", names, {flash_test::pengRobinsonSet("PR", water)});
  }

  static std::vector<double> criticalTemperatures(std::size_t n) {
    return flash_test::storedCriticalTemperatures(n);
  }

  // The K-values of the engine at the flash's phases: the fugacities agree when they are
  // those the flash converged on, to its K-value tolerance FLTOL(4).
  static void expectEqualFugacities(const Flash& f, std::int32_t water) {
    std::vector<double> k(f.z.size()), x(f.x), y(f.y);
    services::NORMLZ(static_cast<std::int32_t>(x.size()), x);
    services::NORMLZ(static_cast<std::int32_t>(y.size()), y);
    double zv = 0.0, zl = 0.0;
    std::int32_t kccall = 12, ierr = 0, ifugst = 0;
    const auto n = static_cast<std::int32_t>(f.z.size());
    equilibrium::KCALC(n, n, y, x, k, f.a.state->T, f.a.state->P, zv, zl, kccall, 0, 1, ierr, 0,
                       ifugst);
    for (std::size_t i = 0; i < f.z.size(); ++i) {
      if (static_cast<std::int32_t>(i + 1) == water || f.z[i] < 1e-4) continue;
      SCOPED_TRACE(i + 1);
      // f_V/f_L = y phiV/(x phiL) = XK/K.
      EXPECT_NEAR(f.k[i] / k[i], 1.0, services::FLTOL(4));
    }
  }
};

TEST_F(FlashPengRobinson, NaturalGas) {
  open(flash_test::kNaturalGas, 0);
  Flash f(flash_test::kNaturalGasFeed, 233.15, 5000.0);
  f.tcrit = criticalTemperatures(f.z.size());
  f.a.GTOL = 1e-10;
  const std::int64_t before = flash::kvalueCalls();
  flash::FLASHT(f.a);
  const std::int64_t calls = flash::kvalueCalls() - before;
  std::cout << "natural gas at 233.15 K, 5000 kPa: V = " << f.a.state->FVAPOR << ", " << calls
            << " K-value calls\n";
  EXPECT_EQ(f.a.IFFAIL, 0);
  EXPECT_GT(f.a.state->FVAPOR, 0.0);
  EXPECT_LT(f.a.state->FVAPOR, 1.0);
  expectBalance(f, 0, 1e-12);
  expectEqualFugacities(f, 0);
}

// The algorithm options 1 and 2 test the phases for distinctness (FLSKSP) and take a single
// phase by its pseudo vapour pressure; the split and the single phase come out as with
// option 0.
TEST_F(FlashPengRobinson, AlgorithmOptions) {
  open(flash_test::kNaturalGas, 0);
  const std::vector<double>& z = flash_test::kNaturalGasFeed;
  struct Case {
    double t, p;
  };
  for (const Case c : {Case{233.15, 5000.0}, Case{320.0, 5000.0}}) {
    Flash reference(z, c.t, c.p);
    reference.tcrit = criticalTemperatures(z.size());
    reference.a.GTOL = 1e-10;
    flash::FLASHT(reference.a);
    for (const std::int32_t ieos : {1, 2}) {
      SCOPED_TRACE(testing::Message() << c.t << " K, option " << ieos);
      Flash f(z, c.t, c.p);
      f.tcrit = criticalTemperatures(z.size());
      f.a.GTOL = 1e-10;
      f.a.IEOS = ieos;
      flash::FLASHT(f.a);
      EXPECT_EQ(f.a.IFFAIL, 0);
      EXPECT_NEAR(f.a.state->FVAPOR, reference.a.state->FVAPOR, 1e-4);
      expectBalance(f, 0, 1e-12);
      if (f.a.state->FVAPOR < 1.0) expectEqualFugacities(f, 0);
    }
  }
}

// The vapour fraction at the fixed point of the K-values, found here by plain successive
// substitution (the engine's K-values at the phases, the exact split at those K-values, its
// phases) until no K-value moves by 1e-12 of itself: the answer the flash's own tolerances
// (1e-3 on the K-values, 1e-5 on the fraction) approach.
double substitutedVapourFraction(const std::vector<double>& z, double t, double p) {
  const std::size_t n = z.size();
  const auto nc = static_cast<std::int32_t>(n);
  std::vector<double> k(n), x(n), y(n), next(n);
  const std::vector<double> tc = flash_test::storedCriticalTemperatures(n);
  const std::int32_t pcSector = problem::COPTRS.realSector(problem::ComponentReal::CriticalPressure);
  const std::int32_t wSector = problem::COPTRS.realSector(problem::ComponentReal::AcentricFactor);
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<std::int32_t>(i + 1);
    // The Wilson estimate.
    k[i] = storage::CORSTO.real(pcSector + c) / p *
           std::exp(5.373 * (1.0 + storage::CORSTO.real(wSector + c)) * (1.0 - tc[i] / t));
  }
  double v = 0.0;
  for (int pass = 0; pass < 500; ++pass) {
    v = flash_test::exactVapourFraction(z, k);
    for (std::size_t i = 0; i < n; ++i) {
      x[i] = z[i] / (1.0 + v * (k[i] - 1.0));
      y[i] = k[i] * x[i];
    }
    services::NORMLZ(nc, x);
    services::NORMLZ(nc, y);
    double zv = 0.0, zl = 0.0;
    std::int32_t kccall = 12, ierr = 0, ifugst = 0;
    equilibrium::KCALC(nc, nc, y, x, next, t, p, zv, zl, kccall, 0, 1, ierr, 0, ifugst);
    double change = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      if (z[i] > 0.0) change = std::max(change, std::abs(next[i] - k[i]) / next[i]);
    }
    k = next;
    if (change < 1e-12) return flash_test::exactVapourFraction(z, k);
  }
  ADD_FAILURE() << "the substitution did not settle";
  return v;
}

// Gases without a component of very small K-value: the acceleration of the passes whose
// K-values had settled while the liquid fraction still moved measured the next change from
// the phases of the pass before, and the fraction then swung between two values (0.191012
// and 0.191050 for the dry gas) until the oscillation guard ended the call after 32 passes,
// 34 K-value calls, with a fraction 3.4e-5 from the fixed point. The same gas whose water
// the set decants as free water leaves the same dry gas to split. Each now settles in a few
// passes on the fixed point, to the fraction's tolerance.
TEST_F(FlashPengRobinson, DryGasesSettleOnTheFixedPoint) {
  const std::vector<std::string> names = {
      "NITROGEN", "CARBON DIOXIDE", "HYDROGEN SULFIDE", "METHANE",  "ETHANE",
      "PROPANE",  "N-BUTANE",       "N-PENTANE",        "N-HEXANE", "WATER"};
  struct Case {
    const char* label;
    std::int32_t water;  // the set decants it; 0: no free water
    double feedWater;
  };
  for (const Case c : {Case{"dry gas", 0, 0.0}, Case{"water decanted", 10, 0.01}}) {
    SCOPED_TRACE(c.label);
    open(names, c.water);
    std::vector<double> z = {0.010, 0.020, 0.005, 0.800, 0.080,
                             0.040, 0.020, 0.010, 0.005, c.feedWater};
    Flash f(z, 233.15, 5000.0);
    f.tcrit = criticalTemperatures(z.size());
    f.a.GTOL = 1e-10;
    f.a.ZWFEED = c.feedWater;
    const std::int64_t before = flash::kvalueCalls();
    flash::FLASHT(f.a);
    EXPECT_EQ(f.a.IFFAIL, 0);
    EXPECT_LE(flash::kvalueCalls() - before, 12);
    expectBalance(f, c.water, 1e-12);
    expectEqualFugacities(f, c.water);
    if (c.water == 0) {
      EXPECT_NEAR(f.a.state->FVAPOR, substitutedVapourFraction(z, 233.15, 5000.0), 1e-5);
    } else {
      EXPECT_GT(f.a.state->FWATER, 0.0);
    }
    problem_.reset();
  }
}

TEST_F(FlashPengRobinson, MethanePropaneWater) {
  open({"METHANE", "PROPANE", "WATER"}, 3);
  ASSERT_EQ(problem::THCTL.idecnt, 3);
  Flash f({0.6, 0.3, 0.1}, 280.0, 3000.0);
  f.tcrit = criticalTemperatures(f.z.size());
  f.a.GTOL = 1e-10;
  f.a.ZWFEED = 0.1;
  const std::int64_t before = flash::kvalueCalls();
  flash::FLASHT(f.a);
  const std::int64_t calls = flash::kvalueCalls() - before;
  std::cout << "methane/propane/water at 280 K, 3000 kPa: V = " << f.a.state->FVAPOR
            << ", free water = " << f.a.state->FWATER << ", " << calls << " K-value calls\n";
  EXPECT_EQ(f.a.IFFAIL, 0);
  EXPECT_GT(f.a.state->FWATER, 0.0);
  EXPECT_GT(f.a.state->FLIQHC, 0.0) << "propane condenses";
  EXPECT_GT(f.a.state->FVAPOR, 0.0);
  expectBalance(f, 3, 1e-12);
  expectEqualFugacities(f, 3);
}

}  // namespace
