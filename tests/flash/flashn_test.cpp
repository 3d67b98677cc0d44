// FLASHN, the successive-substitution flash, against FLASHT on composition-independent
// K-values and on the Peng-Robinson K-values of the engine; its helpers FLSOSC (oscillation
// detector), FLSKVC (K-value range), FLSPHC (pseudo-critical estimate), FLSNGL (single-phase
// K-values) and FLSNPC (pure component, with a double of the fixed-fraction flash).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "flash_support.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "support/allocation_counter.hpp"
#include "thermo/equilibrium/equilibrium.hpp"

namespace {
namespace flashn_cases {

using flash_test::Antoine;
using flash_test::Flash;
using flash_test::kDouble;

// Antoine constants log10(P/bar) = A - B/(T + C), T in K, from the NIST Chemistry WebBook
// (methane 90.99-189.99 K, propane 166.02-231.41 K, n-pentane 268.8-341.37 K); outside their
// ranges they serve only as smooth K-values of the double.
constexpr Antoine kMethane{3.9895, 443.028, -0.49};
constexpr Antoine kPropane{3.92828, 803.997, -26.11};
constexpr Antoine kPentane{3.9892, 1070.617, -40.454};

std::vector<double> antoineK(double t, double p) {
  std::vector<double> k;
  for (const Antoine& a : {kMethane, kPropane, kPentane}) k.push_back(a.kpa(t) / p);
  return k;
}

// The two-phase work arrays as the router hands them over.
flash::TwoPhaseWork twoPhaseWork(std::int32_t n) {
  flash::FLSWKA(static_cast<std::int32_t>(flash::WorkMode::TwoPhase), n);
  const auto view = [&](std::size_t slot) {
    return storage::CORSTO.reals(flash::FLWKTB.slots(slot), n);
  };
  return {view(16), view(13), view(15), view(14)};
}

void flashn(Flash& f) { flash::FLASHN(f.a, twoPhaseWork(f.a.NC), 1); }

// FLASHN agrees with FLASHT on V and on both compositions.
void expectSameResult(const Flash& n, const Flash& t, double tolerance) {
  EXPECT_EQ(n.a.IFFAIL, 0);
  EXPECT_NEAR(n.a.state->FVAPOR, t.a.state->FVAPOR, tolerance);
  EXPECT_NEAR(n.a.state->FLIQHC, t.a.state->FLIQHC, tolerance);
  EXPECT_EQ(n.a.state->FTOTLQ, n.a.state->FLIQHC);
  EXPECT_EQ(n.a.state->FWATER, 0.0);
  for (std::size_t i = 0; i < n.z.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_NEAR(n.x[i], t.x[i], tolerance);
    EXPECT_NEAR(n.y[i], t.y[i], tolerance);
  }
}

class FlashnDouble : public flash_test::ConstantKTest {
 protected:
  void SetUp() override { openTernary("flashn"); }
};

struct FeedCase {
  const char* label;
  std::vector<double> z, k;
};

TEST_F(FlashnDouble, AgreesWithFlasht) {
  const std::vector<FeedCase> cases = {
      {"two-phase", {0.5, 0.3, 0.2}, antoineK(300.0, 2000.0)},
      {"all vapour", {0.5, 0.3, 0.2}, antoineK(300.0, 50.0)},
      {"all liquid", {0.5, 0.3, 0.2}, antoineK(300.0, 50000.0)},
      {"traces", {0.6, 0.4 - 2e-10, 2e-10}, antoineK(300.0, 2000.0)},
      {"trace of the heavy end", {0.7, 0.3 - 1e-9, 1e-9}, antoineK(250.0, 3000.0)},
  };
  for (const FeedCase& c : cases) {
    SCOPED_TRACE(c.label);
    kDouble.kvalues = c.k;
    Flash t(c.z, 300.0, 2000.0);
    flash::FLASHT(t.a);
    ASSERT_EQ(t.a.IFFAIL, 0);
    Flash n(c.z, 300.0, 2000.0);
    flashn(n);
    expectSameResult(n, t, 1e-6);
    EXPECT_NEAR(n.a.state->FVAPOR, flash_test::exactVapourFraction(c.z, c.k), 1e-8);
  }
}

// K-values with a NaN or an infinity fail the flash (IFFAIL 1) before any split is made of
// them, so that the router falls back instead of taking compositions that are not numbers.
TEST_F(FlashnDouble, NonFiniteKValuesFail) {
  for (const flash_test::KValueCase& c : flash_test::nonFiniteKValues()) {
    SCOPED_TRACE(c.label);
    kDouble.kvalues = c.k;
    Flash f(c.z, 300.0, 2000.0);
    flashn(f);
    EXPECT_EQ(f.a.IFFAIL, 1);
  }
}

// A feed of one component takes the pure-component path: the only K-value call is the one
// made after the phase decision.
TEST_F(FlashnDouble, PureFeedMakesOneKValueCall) {
  kDouble.kvalues = {0.3, 0.2, 0.1};
  Flash f({0.0, 1.0, 0.0}, 400.0, 1000.0);  // above the critical temperature of propane
  const std::int64_t before = flash::kvalueCalls();
  flashn(f);
  EXPECT_EQ(flash::kvalueCalls() - before, 1);
  EXPECT_EQ(f.a.IFFAIL, 0);
  EXPECT_EQ(f.a.state->FVAPOR, 1.0);
  EXPECT_EQ(f.a.state->FLIQHC, 0.0);
  EXPECT_EQ(f.a.state->FTOTLQ, 0.0);
  EXPECT_EQ(f.x, (std::vector<double>{0.0, 1.0, 0.0}));
  EXPECT_EQ(f.y, (std::vector<double>{0.0, 1.0, 0.0}));
}

// Stored-estimate K-values that all lie within 0.99..1.01 are not used as a start.
TEST_F(FlashnDouble, StoredEstimateNearOneIsIgnored) {
  struct Case {
    const char* label;
    std::vector<double> stored;
    std::int64_t calls;  // K-value calls of the flash
  };
  kDouble.kvalues = antoineK(300.0, 2000.0);
  const std::vector<Case> cases = {
      {"near one", {0.995, 1.0, 1.005}, 2},
      {"a spread", kDouble.kvalues, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    flash::FLSWKA(static_cast<std::int32_t>(flash::WorkMode::TwoPhase), 3);
    flash::FLSTAT.IKVPNT() = storage::ICMGTD(20, 1);
    flash::storeEstimate(300.0, 2000.0, 0.5, 0.0, 0.5, 0.5, c.stored);
    flash::FLSTAT.IHVDAT() = 2;
    Flash f({0.5, 0.3, 0.2}, 300.0, 2000.0);
    const std::int64_t before = flash::kvalueCalls();
    flashn(f);
    EXPECT_EQ(flash::kvalueCalls() - before, c.calls);
    EXPECT_NEAR(f.a.state->FVAPOR, flash_test::exactVapourFraction(f.z, kDouble.kvalues), 1e-8);
    flash::FLSTAT.IHVDAT() = 0;
  }
}

TEST_F(FlashnDouble, WarmCallAllocatesNothing) {
  kDouble.kvalues = antoineK(300.0, 2000.0);
  Flash f({0.5, 0.3, 0.2}, 300.0, 2000.0);
  const flash::TwoPhaseWork work = twoPhaseWork(3);
  const auto run = [&] {
    f.a.KXOPT = 1;
    flash::FLASHN(f.a, work, 1);
  };
  run();
  const std::size_t before = testing_support::allocationCount();
  run();
  EXPECT_EQ(testing_support::allocationCount(), before);
  EXPECT_EQ(f.a.IFFAIL, 0);
}

// K-values that alternate between two sets on every call, so that the split alternates
// between two vapour fractions and never settles.
std::int32_t alternatingCalls = 0;
void alternatingKValues(std::int32_t, std::int32_t ncomp, std::span<const double>,
                        std::span<const double>, std::span<double> k, double, double, double& zv,
                        double& zl, std::int32_t&, std::int32_t, std::int32_t, std::int32_t& ierr,
                        std::int32_t, std::int32_t& ifugst) {
  const std::vector<double> a = antoineK(300.0, 2000.0), b = antoineK(300.0, 1500.0);
  const std::vector<double>& use = ++alternatingCalls % 2 == 0 ? a : b;
  for (std::int32_t i = 0; i < ncomp; ++i)
    k[static_cast<std::size_t>(i)] = use[static_cast<std::size_t>(i)];
  zv = 0.9;
  zl = 0.1;
  ierr = 0;
  ifugst = 0;
}

// An exact period-2 cycle is restarted from its mean at most five times; a cycle that keeps
// coming back fails quietly (IFFAIL 111) well before the pass limit.
TEST_F(FlashnDouble, ExactCycleFailsQuietly) {
  flash::ScopedKValueRoutine alternating(&alternatingKValues);
  alternatingCalls = 0;
  Flash f({0.5, 0.3, 0.2}, 300.0, 2000.0);
  flashn(f);
  EXPECT_EQ(f.a.IFFAIL, flash::kFlashFailedQuietly);
  EXPECT_LT(alternatingCalls, 100);
  EXPECT_GE(alternatingCalls, 10) << "repeats are looked for from the tenth K-value call on";
}

// A K-value double that reports the phases solved at pseudo roots while the normal root
// selection is asked for, and records the selections it was called with.
std::int32_t pseudoLiquid = 0, pseudoVapour = 0;
std::vector<std::int32_t> rootModes;
void pseudoRootKValues(std::int32_t nck, std::int32_t ncomp, std::span<const double> y,
                       std::span<const double> x, std::span<double> k, double t, double p,
                       double& zv, double& zl, std::int32_t& kccall, std::int32_t kcdrv,
                       std::int32_t kcopt, std::int32_t& ierr, std::int32_t reserved,
                       std::int32_t& ifugst) {
  flash_test::constantKValues(nck, ncomp, y, x, k, t, p, zv, zl, kccall, kcdrv, kcopt, ierr,
                              reserved, ifugst);
  auto& roots = methods::PMCTL2;
  rootModes.push_back(roots.ISEUDI);
  if (roots.ISEUDI == 0) {
    if (pseudoLiquid != 0) roots.ISEUDL = 0;
    if (pseudoVapour != 0) roots.ISEUDV = 0;
  }
}

TEST_F(FlashnDouble, PseudoRootOfAPresentPhaseRepeatsWithRealRoots) {
  flash::ScopedKValueRoutine pseudo(&pseudoRootKValues);
  struct Case {
    const char* label;
    double p;  // kPa: 2000 two-phase, 50 all vapour, 50000 all liquid
    std::int32_t liquid, vapour;
    bool repeated;
  };
  const std::vector<Case> cases = {
      {"two-phase, liquid pseudo root", 2000.0, 1, 0, true},
      {"two-phase, vapour pseudo root", 2000.0, 0, 1, true},
      {"all vapour, liquid pseudo root", 50.0, 1, 0, false},
      {"all liquid, vapour pseudo root", 50000.0, 0, 1, false},
      {"all liquid, liquid pseudo root", 50000.0, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    kDouble.kvalues = antoineK(300.0, c.p);
    pseudoLiquid = c.liquid;
    pseudoVapour = c.vapour;
    rootModes.clear();
    Flash f({0.5, 0.3, 0.2}, 300.0, 2000.0);
    flashn(f);
    EXPECT_EQ(f.a.IFFAIL, 0);
    const bool repeated = std::find(rootModes.begin(), rootModes.end(), 1) != rootModes.end();
    EXPECT_EQ(repeated, c.repeated);
    EXPECT_NEAR(f.a.state->FVAPOR, flash_test::exactVapourFraction(f.z, kDouble.kvalues), 1e-8);
    const auto& roots = methods::PMCTL2;
    EXPECT_EQ(roots.ISEUDI, 0);
    EXPECT_EQ(roots.ISEUDL, 1);
    EXPECT_EQ(roots.ISEUDV, 1);
  }
}

// ---------------------------------------------------------------------------------------
// FLSNGL: the K-values of a single phase
// ---------------------------------------------------------------------------------------

// K-values that move on every call: K = base (1 + 0.1 calls).
std::int32_t movingCalls = 0;
std::vector<double> movingBase;
void movingKValues(std::int32_t, std::int32_t ncomp, std::span<const double>,
                   std::span<const double>, std::span<double> k, double, double, double& zv,
                   double& zl, std::int32_t&, std::int32_t, std::int32_t, std::int32_t& ierr,
                   std::int32_t, std::int32_t& ifugst) {
  ++movingCalls;
  for (std::int32_t i = 0; i < ncomp; ++i) {
    k[static_cast<std::size_t>(i)] =
        movingBase[static_cast<std::size_t>(i)] * (1.0 + 0.1 * movingCalls);
  }
  zv = 0.9;
  zl = 0.1;
  ierr = 0;
  ifugst = 0;
}

TEST_F(FlashnDouble, SinglePhaseKValues) {
  flash::SinglePhaseControl c;
  c.NC = c.NCOMP = 3;
  c.T = 300.0;
  c.P = 2000.0;
  const std::vector<double> z{0.5, 0.3, 0.2};
  std::vector<double> y(3), x(3), k{2.0, 0.0, 0.5}, kold(3);
  double zv = 0.0, zl = 0.0, dkmax = 0.0;
  std::int32_t ierr = 0;
  {
    // Fixed K-values settle in the second pass; the vapour keeps the feed and the liquid of
    // a component with K = 0 is practically that component alone.
    SCOPED_TRACE("vapour, fixed K");
    kDouble.kvalues = k;
    c.kind = flash::SinglePhase::Vapour;
    const std::int64_t before = flash::kvalueCalls();
    flash::FLSNGL(c, z, y, x, k, kold, zv, zl, ierr, dkmax);
    EXPECT_EQ(flash::kvalueCalls() - before, 1) << "the K-values held are already settled";
    EXPECT_EQ(y, z);
    EXPECT_NEAR(x[1], 1.0, 1e-15);
    EXPECT_EQ(dkmax, 0.0);
    EXPECT_EQ(ierr, 0);
  }
  {
    SCOPED_TRACE("liquid, moving K");
    flash::ScopedKValueRoutine moving(&movingKValues);
    movingCalls = 0;
    movingBase = {2.0, 1.0, 0.5};
    k = movingBase;
    c.kind = flash::SinglePhase::Liquid;
    flash::FLSNGL(c, z, y, x, k, kold, zv, zl, ierr, dkmax);
    EXPECT_EQ(movingCalls, c.maxit) << "never settles: the pass limit ends it";
    EXPECT_EQ(x, z);
    // y = K z normalised at the K-values before the last call.
    double s = 0.0;
    for (std::size_t i = 0; i < 3; ++i) s += kold[i] * z[i];
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(y[i], kold[i] * z[i] / s, 1e-15);
    EXPECT_EQ(ierr, 0);
  }
}

// K-values that give no incipient phase by the plain formula: the trace composition is
// still a composition (finite, summing to 1), the feed when the K-values give nothing, the
// component whose term overflows when one does, as a vanishing K in a vapour does.
TEST_F(FlashnDouble, SinglePhaseTraceStaysAComposition) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> z{0.5, 0.3, 0.2};
  const std::vector<double> noThird{0.6, 0.4, 0.0};
  constexpr auto kLiquid = flash::SinglePhase::Liquid;
  constexpr auto kVapour = flash::SinglePhase::Vapour;
  struct Case {
    const char* label;
    flash::SinglePhase kind;
    std::vector<double> feed, k;
    std::vector<double> expected;  // the trace phase
  };
  const std::vector<Case> cases = {
      {"liquid, every K zero", kLiquid, z, {0.0, 0.0, 0.0}, z},
      {"liquid, a NaN K", kLiquid, z, {nan, 1.0, 0.5}, z},
      {"liquid, an infinite K", kLiquid, z, {inf, 1.0, 0.5}, {1.0, 0.0, 0.0}},
      // y = K z normalised over the present components: 1.2 and 0.4 of 1.6.
      {"liquid, an absent component's infinite K",
       kLiquid,
       noThird,
       {2.0, 1.0, inf},
       {0.75, 0.25, 0.0}},
      {"vapour, a NaN K is no positive K", kVapour, z, {nan, 1.0, 2.0}, {1.0, 0.0, 0.0}},
      {"vapour, z/K overflows", kVapour, z, {1e-310, 1.0, 2.0}, {1.0, 0.0, 0.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    flash::SinglePhaseControl control;
    control.NC = control.NCOMP = 3;
    control.T = 300.0;
    control.P = 2000.0;
    control.maxit = 2;
    control.kind = c.kind;
    kDouble.kvalues = c.k;
    std::vector<double> y(3, -1.0), x(3, -1.0), k = c.k, kold(3);
    double zv = 0.0, zl = 0.0, dkmax = 0.0;
    std::int32_t ierr = 0;
    flash::FLSNGL(control, c.feed, y, x, k, kold, zv, zl, ierr, dkmax);
    const bool liquid = c.kind == kLiquid;
    EXPECT_EQ(liquid ? x : y, c.feed) << "the phase keeps the feed";
    const std::vector<double>& trace = liquid ? y : x;
    double sum = 0.0;
    for (std::size_t i = 0; i < 3; ++i) {
      ASSERT_TRUE(std::isfinite(trace[i])) << i;
      EXPECT_NEAR(trace[i], c.expected[i], 1e-15) << i;
      sum += trace[i];
    }
    EXPECT_NEAR(sum, 1.0, 1e-15);
  }
}

// ---------------------------------------------------------------------------------------
// FLSOSC, FLSKVC, FLSPHC
// ---------------------------------------------------------------------------------------

TEST(FLSOSC, DetectsRepeatsInHistories) {
  struct Case {
    const char* label;
    std::vector<double> values;
    std::int32_t detectedAt;  // 1-based position of the first detection; 0 none
  };
  const std::vector<Case> cases = {
      {"period 2", {0.2, 0.6, 0.2, 0.6, 0.2, 0.6}, 3},
      {"period 3", {0.1, 0.5, 0.9, 0.1, 0.5, 0.9}, 4},
      {"stuck at 0", {0.0, 0.0, 0.0}, 2},
      {"stuck at 1", {1.0, 1.0 + 1e-7, 1.0}, 2},
      {"none", {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8}, 0},
      {"period longer than the history", {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::array<double, flash::kOscillationHistory> h{};
    std::int32_t iosc = 7, nosc = 7;
    flash::FLSOSC(flash::OscillationMode::Reset, "FLASHN", iosc, 0, 0, nosc, 0.0, h, -1, 0, 1);
    EXPECT_EQ(iosc, 0);
    EXPECT_EQ(nosc, 0);
    std::int32_t detected = 0;
    for (std::size_t j = 0; j < c.values.size(); ++j) {
      flash::FLSOSC(flash::OscillationMode::Test, "FLASHN", iosc, static_cast<std::int32_t>(j), 0,
                    nosc, c.values[j], h, -1, 0, 1);
      if (iosc == 1 && detected == 0) detected = static_cast<std::int32_t>(j + 1);
      EXPECT_EQ(h.back(), c.values[j]) << "the newest value is stored last";
    }
    EXPECT_EQ(detected, c.detectedAt);
    EXPECT_EQ(nosc, c.detectedAt > 0 ? 1 : 0) << "no second detection until IOSC is cleared";
  }
}

TEST(FLSOSC, WaitsForItsStartCount) {
  std::array<double, flash::kOscillationHistory> h{};
  std::int32_t iosc = 0, nosc = 0;
  flash::FLSOSC(flash::OscillationMode::Reset, "FLASHN", iosc, 0, 0, nosc, 0.0, h, -1, 0, 1);
  for (std::int32_t kk = 0; kk < 6; ++kk) {
    flash::FLSOSC(flash::OscillationMode::Test, "FLASHN", iosc, kk, 10, nosc, 0.3, h, -1, 0, 1);
  }
  EXPECT_EQ(iosc, 0);
  flash::FLSOSC(flash::OscillationMode::Test, "FLASHN", iosc, 10, 10, nosc, 0.3, h, -1, 0, 1);
  EXPECT_EQ(iosc, 1);
}

TEST(FLSKVC, ClassifiesPresentKValues) {
  struct Case {
    const char* label;
    std::vector<double> z, k;
    flash::KRange expected;
  };
  const std::vector<Case> cases = {
      {"outside", {0.5, 0.5}, {0.5, 1.05}, flash::KRange::Outside},
      {"straddles", {0.5, 0.5}, {0.95, 1.05}, flash::KRange::Straddles},
      {"all one", {0.5, 0.5}, {1.0, 1.0}, flash::KRange::AllOne},
      {"all equal", {0.5, 0.5}, {1.02, 1.02}, flash::KRange::AllEqual},
      {"below one", {0.5, 0.5}, {0.95, 0.98}, flash::KRange::BelowOne},
      {"above one", {0.5, 0.5}, {1.02, 1.08}, flash::KRange::AboveOne},
      {"one end at one", {0.5, 0.5}, {1.0, 1.05}, flash::KRange::EndAtOne},
      {"an absent component is not looked at", {0.0, 1.0}, {50.0, 1.05}, flash::KRange::AllEqual},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::int32_t icrit = -1;
    flash::FLSKVC(0, -1, 2, 0.9, 1.1, c.z, c.k, icrit);
    EXPECT_EQ(icrit, static_cast<std::int32_t>(c.expected));
  }
}

class FlashnComponents : public FlashnDouble {
 protected:
  static double component(problem::ComponentReal kind, std::int32_t i) {
    return storage::CORSTO.real(problem::COPTRS.realSector(kind) + i);
  }
};

// The reduced pseudo vapour pressure of a single component at TR = 0.7 is 10^-(1 + w), the
// definition of the acentric factor (K. S. Pitzer et al., J. Am. Chem. Soc. 77 (1955) 3433);
// the Lee-Kesler form meets it to about 1 per cent. At TR = 1 both forms give 1.
TEST_F(FlashnComponents, PseudoCriticalEstimate) {
  const std::vector<double> z{0.0, 1.0, 0.0};
  const double tc = component(problem::ComponentReal::CriticalTemperature, 2);
  const double pc = component(problem::ComponentReal::CriticalPressure, 2);
  const double w = component(problem::ComponentReal::AcentricFactor, 2);
  double result = 0.0, pr = 0.0, prs = 0.0;
  flash::FLSPHC(0, 0, -1, 3, z, 0.7 * tc, pc, -0.15, 1.15, result, pr, prs);
  EXPECT_EQ(result, 0.0) << "mode 0 decides nothing";
  EXPECT_NEAR(pr, 1.0, 1e-12);
  EXPECT_NEAR(prs, std::pow(10.0, -1.0 - w), 0.01 * std::pow(10.0, -1.0 - w));
  flash::FLSPHC(0, 0, -1, 3, z, tc, pc, -0.15, 1.15, result, pr, prs);
  EXPECT_NEAR(prs, 1.0, 1e-4);
  flash::FLSPHC(0, 0, -1, 3, z, tc * (1.0 + 1e-9), pc, -0.15, 1.15, result, pr, prs);
  EXPECT_NEAR(prs, 1.0, 1e-6);
  // The decision: vapour at or below the reduced pseudo vapour pressure.
  struct Case {
    double tr, pr, expected;
  };
  for (const Case c : {Case{0.7, 0.5 * std::pow(10.0, -1.0 - w), 1.15},
                       Case{0.7, 2.0 * std::pow(10.0, -1.0 - w), -0.15}, Case{1.2, 1.0, 1.15},
                       Case{1.2, 20.0, -0.15}}) {
    SCOPED_TRACE(testing::Message() << c.tr << ", " << c.pr);
    flash::FLSPHC(2, 0, -1, 3, z, c.tr * tc, c.pr * pc, -0.15, 1.15, result, pr, prs);
    EXPECT_EQ(result, c.expected);
  }
}

// ---------------------------------------------------------------------------------------
// FLSNPC: the pure-component phase decision
// ---------------------------------------------------------------------------------------

// The fixed-fraction flash double: the dew point of the pure component at the saturation
// curve of the Antoine equation (pressure search) or its inverse (temperature search), or
// a failure of the search named.
struct DewPointDouble {
  Antoine curve{};
  std::int32_t failing = 0;  // 1 the temperature search fails, 2 the pressure search, 3 both
  std::vector<std::int32_t> modes;
};
DewPointDouble dew;

void dewPoint(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t itpfix,
              std::int32_t& iffail, std::int32_t, std::span<const double>, std::span<double>,
              std::span<double>, std::span<double>, double& t, double& p, double&, double&, double&,
              double, double&, double&, std::int32_t, std::span<double>, std::span<double>) {
  dew.modes.push_back(itpfix);
  if ((dew.failing & itpfix) != 0) {
    iffail = 1;
    return;
  }
  if (itpfix == 2) {
    p = dew.curve.kpa(t);
  } else {
    t = dew.curve.b / (dew.curve.a - std::log10(p / 100.0)) - dew.curve.c;
  }
}

TEST_F(FlashnComponents, PureComponentPhase) {
  // Propane, component 2; its Antoine curve stands in for the saturation line.
  const double tc = component(problem::ComponentReal::CriticalTemperature, 2);
  const double pc = component(problem::ComponentReal::CriticalPressure, 2);
  flash::FlashAlgorithms doubles;
  doubles.flasl2 = &dewPoint;
  flash::ScopedFlashAlgorithms scoped(doubles);
  dew.curve = kPropane;
  kDouble.kvalues = {3.0, 1.0, 0.2};
  const double t = 220.0, psat = kPropane.kpa(t);
  struct Case {
    const char* label;
    double t, p;
    std::int32_t failing;
    double fvapor;
    std::vector<std::int32_t> searches;
    std::int32_t iffail, kcalls;
  };
  const std::vector<Case> cases = {
      {"above Tc", tc + 1.0, 2.0 * pc, 0, 1.0, {}, 0, 1},
      {"above Pc", 0.9 * tc, 1.01 * pc, 0, 0.0, {}, 0, 1},
      {"below the saturation pressure", t, 0.9 * psat, 0, 1.0, {2}, 0, 1},
      {"above the saturation pressure", t, 1.1 * psat, 0, 0.0, {2}, 0, 1},
      {"pressure search fails, below", t, 0.9 * psat, 2, 1.0, {2, 1}, 0, 1},
      {"pressure search fails, above", t, 1.1 * psat, 2, 0.0, {2, 1}, 0, 1},
      {"both searches fail", t, 1.1 * psat, 3, 1.0, {2, 1}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    dew.failing = c.failing;
    dew.modes.clear();
    Flash f({0.0, 1.0, 0.0}, c.t, c.p);
    f.x.assign(3, 0.0);
    f.y.assign(3, 0.0);
    f.a.state->FLIQHC = 0.7;  // a value left from elsewhere
    const std::int64_t before = flash::kvalueCalls();
    flash::FLSNPC(2, f.a);
    EXPECT_EQ(dew.modes, c.searches);
    EXPECT_EQ(f.a.IFFAIL, c.iffail);
    EXPECT_EQ(flash::kvalueCalls() - before, c.kcalls);
    EXPECT_EQ(f.a.state->T, c.t) << "the caller's state is not moved";
    EXPECT_EQ(f.a.state->P, c.p);
    if (c.iffail == 0) {
      EXPECT_EQ(f.a.state->FVAPOR, c.fvapor);
    }
    EXPECT_EQ(f.a.state->FLIQHC, 1.0 - f.a.state->FVAPOR)
        << "the fractions add up, also after a failure";
    EXPECT_EQ(f.x[1], 1.0);
    EXPECT_EQ(f.y[1], 1.0);
  }
}

// A far subcooled component (vapour-pressure estimate at most 1e-4 kPa) goes straight to
// the temperature search.
TEST_F(FlashnComponents, FarBelowTheBoilingPointSearchesTheTemperature) {
  flash::FlashAlgorithms doubles;
  doubles.flasl2 = &dewPoint;
  flash::ScopedFlashAlgorithms scoped(doubles);
  dew = {kPentane, 0, {}};
  kDouble.kvalues = {3.0, 1.0, 0.2};
  Flash f({0.0, 0.0, 1.0}, 90.0, 100.0);
  flash::FLSNPC(3, f.a);
  EXPECT_EQ(dew.modes, std::vector<std::int32_t>{1});
  EXPECT_EQ(f.a.state->FVAPOR, 0.0);
  EXPECT_EQ(f.a.IFFAIL, 0);
}

// ---------------------------------------------------------------------------------------
// The Peng-Robinson K-values of the engine
// ---------------------------------------------------------------------------------------

class FlashnPengRobinson : public flash_test::ProblemTest {
 protected:
  void SetUp() override {
    openProblem("flashnpr", flash_test::kNaturalGas, {flash_test::pengRobinsonSet("PR")});
  }

  static void criticalTemperatures(Flash& f) {
    f.tcrit = flash_test::storedCriticalTemperatures(f.z.size());
  }
};

TEST_F(FlashnPengRobinson, NaturalGasAgreesWithFlasht) {
  const std::vector<double>& z = flash_test::kNaturalGasFeed;
  struct Case {
    double t, p;
  };
  for (const Case c : {Case{233.15, 5000.0}, Case{320.0, 5000.0}, Case{200.0, 2000.0}}) {
    SCOPED_TRACE(testing::Message() << c.t << " K, " << c.p << " kPa");
    Flash t(z, c.t, c.p);
    criticalTemperatures(t);
    t.a.GTOL = 1e-10;
    // FLASHT stops at a relative K change of FLTOL(4) = 0.001, which leaves V uncertain at
    // about 1e-5 here; the reference is FLASHT converged to 1e-9.
    const double kChange = services::FLTOL(4);
    services::FLTOL(4) = 1e-9;
    flash::FLASHT(t.a);
    services::FLTOL(4) = kChange;
    ASSERT_EQ(t.a.IFFAIL, 0);
    Flash n(z, c.t, c.p);
    flashn(n);
    // The fugacities of the engine agree at FLASHN's phases: y phiV = x phiL, K = y/x.
    std::vector<double> k(z.size()), x(n.x), y(n.y);
    double zv = 0.0, zl = 0.0;
    std::int32_t kccall = 12, ierr = 0, ifugst = 0;
    equilibrium::KCALC(10, 10, y, x, k, c.t, c.p, zv, zl, kccall, 0, 1, ierr, 0, ifugst);
    for (std::size_t i = 0; i < z.size(); ++i) EXPECT_NEAR(y[i] / x[i] / k[i], 1.0, 1e-6);
    expectSameResult(n, t, 1e-6);
  }
}

}  // namespace flashn_cases
}  // namespace
