// The positive flash FLASHP and its bounded phase-fraction solver CLSOLV: CLSOLV against
// the unbounded solver FLASHK on random K-value sets, FLASHP against FLASHT on a K-value
// double and on the Peng-Robinson K-values of the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <span>
#include <sstream>
#include <vector>

#include "flash/pseudo_vapour_pressure.hpp"
#include "flash_support.hpp"
#include "problem/problem.hpp"
#include "storage/storage.hpp"
#include "support/test_support.hpp"

namespace {
namespace positive_flash_cases {

using flash_test::Antoine;
using flash_test::Flash;
using flash_test::kDouble;

enum Status { kTwoPhase = 0, kAllKOne = 1, kAllVapour = 2, kAllLiquid = 3 };

// The same V inside (0, 1), x and y as FLASHK's; a root of FLASHK at or beyond an end is
// all vapour (status 2) or all liquid (status 3).
TEST(BoundedSplit, AgreesWithTheUnboundedSolverOnRandomKValues) {
  std::mt19937 rng(20261211);
  std::uniform_real_distribution<double> lnk(-4.0, 4.0), frac(0.01, 1.0);
  std::uniform_int_distribution<int> size(1, 9);
  std::array<int, 4> seen{};
  for (int trial = 0; trial < 400; ++trial) {
    const int n = size(rng);
    std::vector<double> z(n), k(n);
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += (z[i] = frac(rng));
    // Every few sets all K on one side of 1, to reach both ends.
    const double shift = trial % 5 == 0 ? 4.5 : trial % 5 == 1 ? -4.5 : 0.0;
    for (int i = 0; i < n; ++i) {
      z[i] /= sum;
      k[i] = std::exp(lnk(rng) + shift);
    }
    SCOPED_TRACE(trial);
    std::vector<double> xr(n), yr(n), x(n), y(n);
    double vr = 0.0, v = -1.0;
    std::int32_t iter = 0, ierr = 0, steps = 0, status = -1;
    flash::FLASHK(n, z, k, 1e-12, xr, yr, vr, iter, ierr);
    flash::CLSOLV(n, z, k, 1e-12, x, y, v, steps, status);
    // FLASHK may run out of steps on a root far beyond an end (near an asymptote of a K
    // close to one); CLSOLV then still decides the end by the signs at 0 and 1.
    if (ierr == 4) {
      ASSERT_TRUE(vr > 1.0 || vr < 0.0);
      EXPECT_EQ(status, vr > 1.0 ? kAllVapour : kAllLiquid);
      continue;
    }
    if (ierr == 0 && vr > 0.0 && vr < 1.0) {
      ASSERT_EQ(status, kTwoPhase);
      EXPECT_NEAR(v, vr, 1e-10);
      EXPECT_LE(steps, 100);
      for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(x[i], xr[i], 1e-9);
        EXPECT_NEAR(y[i], yr[i], 1e-9);
      }
    } else if (ierr == 2 || (ierr == 0 && vr >= 1.0)) {
      ASSERT_EQ(status, kAllVapour);
      EXPECT_EQ(v, 1.0);
      EXPECT_EQ(y, z);
    } else {
      ASSERT_TRUE(ierr == 3 || (ierr == 0 && vr <= 0.0)) << ierr << " " << vr;
      ASSERT_EQ(status, kAllLiquid);
      EXPECT_EQ(v, 0.0);
      EXPECT_EQ(x, z);
    }
    ++seen[static_cast<std::size_t>(status)];
  }
  EXPECT_GT(seen[kTwoPhase], 50);
  EXPECT_GT(seen[kAllVapour], 20);
  EXPECT_GT(seen[kAllLiquid], 20);
}

// The ends of the bracket exactly, and a single phase's incipient composition normalised.
TEST(BoundedSplit, EndsOfTheBracket) {
  struct Case {
    const char* label;
    std::vector<double> z, k;
    int status;
    double v;
  };
  const std::vector<Case> cases = {
      {"no components: f0 = -1, f1 = 1", {}, {}, kAllVapour, 1.0},
      {"all K one", {0.3, 0.7}, {1.0, 1.0}, kAllKOne, 0.5},
      {"function zero at V = 1", {0.5, 0.5}, {2.0, 2.0 / 3.0}, kAllVapour, 1.0},
      {"function zero at V = 0", {0.5, 0.5}, {0.5, 1.5}, kAllLiquid, 0.0},
      {"all K above one", {0.2, 0.8}, {3.0, 1.2}, kAllVapour, 1.0},
      {"all K below one", {0.2, 0.8}, {0.3, 0.9}, kAllLiquid, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto n = static_cast<std::int32_t>(c.z.size());
    std::vector<double> x(c.z.size(), -1.0), y(c.z.size(), -1.0);
    double v = -1.0;
    std::int32_t steps = -1, status = -1;
    flash::CLSOLV(n, c.z, c.k, 1e-12, x, y, v, steps, status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(v, c.v);
    EXPECT_EQ(steps, 0);
    double sx = 0.0, sy = 0.0;
    for (std::size_t i = 0; i < c.z.size(); ++i) {
      sx += x[i];
      sy += y[i];
    }
    if (n > 0) {
      EXPECT_NEAR(sx, 1.0, 1e-15);
      EXPECT_NEAR(sy, 1.0, 1e-15);
    }
    if (c.status == kAllVapour && n > 0) {
      // x proportional to z/K with y = z: x K/y is the same for every component.
      for (std::size_t i = 0; i < c.z.size(); ++i) {
        EXPECT_NEAR(x[i] * c.k[i] / y[i], x[0] * c.k[0] / y[0], 1e-12);
      }
    }
  }
}

// A phase of a share not far above the step tolerance: its share is solved to a relative
// 1e-8, not to the tolerance alone, so that its y = K x sums to one. Two components, whose
// root has the closed form v = -(z1 a1 + z2 a2) / (a1 a2), a = K - 1, evaluated in long
// double. The first row is water holding 1e-10 of n-octane (K 6.4e16 and 0.0154), whose
// n-octane-rich share stopped at 9.94e-11 for 1.015e-10, its y summing to 1.0216.
TEST(BoundedSplit, SolvesATinyPhaseShareToItself) {
  struct Case {
    double z1, k1, k2, tol;
  };
  const std::vector<Case> cases{
      {1e-10, 6.4e16, 0.0154, 1e-10},
      {1e-10, 6.4e16, 0.0154, 1e-12},
      {1e-13, 1e15, 0.02, 1e-10},
      {1e-6, 1e8, 0.5, 1e-10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.z1 << " " << c.k1 << " " << c.k2 << " " << c.tol);
    const std::vector<double> z{c.z1, 1.0 - c.z1}, k{c.k1, c.k2};
    const long double a1 = static_cast<long double>(c.k1) - 1.0L;
    const long double a2 = static_cast<long double>(c.k2) - 1.0L;
    const long double root =
        -(static_cast<long double>(z[0]) * a1 + static_cast<long double>(z[1]) * a2) / (a1 * a2);
    std::vector<double> x(2), y(2);
    double v = -1.0;
    std::int32_t steps = 0, status = -1;
    flash::CLSOLV(2, z, k, c.tol, x, y, v, steps, status);
    ASSERT_EQ(status, kTwoPhase);
    EXPECT_NEAR(v / static_cast<double>(root), 1.0, 1e-8) << v << " " << static_cast<double>(root);
    EXPECT_NEAR(x[0] + x[1], 1.0, 1e-8);
    EXPECT_NEAR(y[0] + y[1], 1.0, 1e-8);
  }
}

TEST(BoundedSplit, ShortArraysAbort) {
  testing_support::StopThrows stop;
  std::vector<double> z{0.5, 0.5}, k{2.0}, x(2), y(2);
  double v = 0.0;
  std::int32_t steps = 0, status = 0;
  EXPECT_ANY_THROW(flash::CLSOLV(2, z, k, 1e-12, x, y, v, steps, status));
}

// Antoine constants log10(P/bar) = A - B/(T + C), T in K, from the NIST Chemistry WebBook:
// methane (90.99-189.99 K), propane (166.02-231.41 K), n-pentane (268.8-341.37 K). Outside
// their ranges they serve only as smooth K-values of the double.
constexpr Antoine kMethane{3.9895, 443.028, -0.49};
constexpr Antoine kPropane{3.92828, 803.997, -26.11};
constexpr Antoine kPentane{3.9892, 1070.617, -40.454};

std::vector<double> antoineK(double t, double p) {
  std::vector<double> k;
  for (const Antoine& a : {kMethane, kPropane, kPentane}) k.push_back(a.kpa(t) / p);
  return k;
}

// The other algorithm's result is FLASHT's: V and the compositions to 1e-6.
void expectSameResult(const Flash& reference, const Flash& f, double tolerance = 1e-6) {
  EXPECT_EQ(f.a.IFFAIL, 0);
  EXPECT_NEAR(f.a.state->FVAPOR, reference.a.state->FVAPOR, tolerance);
  EXPECT_NEAR(f.a.state->FLIQHC, reference.a.state->FLIQHC, tolerance);
  EXPECT_EQ(f.a.state->FTOTLQ, f.a.state->FLIQHC);
  EXPECT_EQ(f.a.state->FWATER, 0.0);
  for (std::size_t i = 0; i < f.z.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_NEAR(f.x[i], reference.x[i], tolerance);
    EXPECT_NEAR(f.y[i], reference.y[i], tolerance);
  }
}

void positiveFlash(Flash& f) {
  std::array<std::array<double, 500>, 4> w{};
  flash::FLASHP(f.a, w[0], w[1], w[2], w[3]);
}

class PositiveFlashDouble : public flash_test::ConstantKTest {
 protected:
  void SetUp() override { openTernary("flashp"); }
};

struct FeedCase {
  const char* label;
  std::vector<double> z, k;
};

// FLASHT's table of feeds: two phases, all vapour, all liquid, K-values near one, traces.
std::vector<FeedCase> feedTable() {
  return {
      {"two-phase", {0.5, 0.3, 0.2}, antoineK(300.0, 2000.0)},
      {"all vapour", {0.5, 0.3, 0.2}, antoineK(300.0, 50.0)},
      {"all liquid", {0.5, 0.3, 0.2}, antoineK(300.0, 50000.0)},
      {"K near one, all liquid", {0.3, 0.3, 0.4}, {1.002, 0.9995, 0.998}},
      {"K near one, two-phase", {0.5, 0.5}, {1.004, 0.99602}},
      {"traces", {0.6, 0.4 - 2e-10, 2e-10}, antoineK(300.0, 2000.0)},
      {"trace of the heavy end", {0.7, 0.3 - 1e-9, 1e-9}, antoineK(250.0, 3000.0)},
  };
}

TEST_F(PositiveFlashDouble, AgreesWithTheDefaultFlash) {
  for (const FeedCase& c : feedTable()) {
    SCOPED_TRACE(c.label);
    kDouble.kvalues = c.k;
    Flash reference(c.z, 300.0, 2000.0);
    flash::FLASHT(reference.a);
    ASSERT_EQ(reference.a.IFFAIL, 0);
    Flash f(c.z, 300.0, 2000.0);
    f.a.state->FWATER = 0.25;
    positiveFlash(f);
    expectSameResult(reference, f);
    EXPECT_EQ(f.a.KXOPT, 2);
    EXPECT_EQ(f.k, c.k);
  }
}

// K-values with a NaN or an infinity fail the positive flash (IFFAIL 1) before a split is
// made of them; FLASHT then takes its own route.
TEST_F(PositiveFlashDouble, NonFiniteKValuesFail) {
  for (const flash_test::KValueCase& c : flash_test::nonFiniteKValues()) {
    SCOPED_TRACE(c.label);
    kDouble.kvalues = c.k;
    Flash f(c.z, 300.0, 2000.0);
    positiveFlash(f);
    EXPECT_EQ(f.a.IFFAIL, 1);
  }
}

// K-values that stay at one: the first pass runs on, the second decides the phase by the
// pseudo-critical properties of the feed, as a single phase without failure.
TEST_F(PositiveFlashDouble, KValuesAtOneTakeThePseudoCriticalPhase) {
  kDouble.kvalues = {1.0, 1.0, 1.0};
  for (const double p : {100.0, 20000.0}) {
    SCOPED_TRACE(p);
    Flash f({0.5, 0.3, 0.2}, 300.0, p);
    const std::int64_t before = flash::kvalueCalls();
    positiveFlash(f);
    EXPECT_EQ(flash::kvalueCalls() - before, 2);
    EXPECT_EQ(f.a.IFFAIL, 0);
    EXPECT_EQ(f.a.state->FVAPOR, flash::vapourLike(f.a) ? 1.0 : 0.0);
    EXPECT_EQ(f.a.state->FVAPOR, p < 1000.0 ? 1.0 : 0.0);
    EXPECT_EQ(f.a.state->FLIQHC, 1.0 - f.a.state->FVAPOR);
  }
}

// A usable stored estimate spares the first K-value refresh and gives the same result.
TEST_F(PositiveFlashDouble, StoredEstimateSparesTheFirstKValues) {
  const std::vector<double> z{0.5, 0.3, 0.2};
  kDouble.kvalues = antoineK(300.0, 2000.0);
  Flash fresh(z, 300.0, 2000.0);
  const std::int64_t c0 = flash::kvalueCalls();
  positiveFlash(fresh);
  const std::int64_t freshCalls = flash::kvalueCalls() - c0;
  flash::FLSTAT.IKVPNT() = storage::ICMGTD(20, 1);
  flash::storeEstimate(300.0, 2000.0, fresh.a.state->FLIQHC, 0.0, fresh.a.state->FTOTLQ,
                       fresh.a.state->FVAPOR, kDouble.kvalues);
  flash::FLSTAT.IHVDAT() = 2;
  Flash f(z, 300.0, 2000.0);
  const std::int64_t c1 = flash::kvalueCalls();
  positiveFlash(f);
  flash::FLSTAT.IHVDAT() = 0;
  EXPECT_EQ(flash::kvalueCalls() - c1, freshCalls - 1);
  EXPECT_EQ(f.a.state->FVAPOR, fresh.a.state->FVAPOR);
  EXPECT_EQ(f.x, fresh.x);
}

// FLASHT's positive-flash route (thousands digit of switch 41) now solves the feed itself.
TEST_F(PositiveFlashDouble, DefaultFlashTakesThePositiveRoute) {
  kDouble.kvalues = antoineK(300.0, 2000.0);
  const testing_support::ScopedValue<std::int32_t> positiveRoute(services::GDPOPT.words(141), 1000);
  Flash f({0.5, 0.3, 0.2}, 300.0, 2000.0);
  flash::FLASHT(f.a);
  EXPECT_EQ(f.a.IFFAIL, 0);
  EXPECT_NEAR(f.a.state->FVAPOR, flash_test::exactVapourFraction(f.z, kDouble.kvalues), 1e-10);
}

// K-values that close on the Antoine K-values of the ternary by a share of their distance a
// call: ln K = ln K* + AMPLITUDE SHARE^n at the n-th call, so that the K change shrinks by
// SHARE a pass, as successive substitution does near a critical point where SHARE nears one.
struct ClosingK {
  double amplitude = 0.0;
  double share = 0.0;
  std::int32_t calls = 0;
  std::vector<double> target;
};
ClosingK closingK;

void closingKValues(std::int32_t, std::int32_t ncomp, std::span<const double>,
                    std::span<const double>, std::span<double> k, double, double, double& zv,
                    double& zl, std::int32_t&, std::int32_t, std::int32_t, std::int32_t& ierr,
                    std::int32_t, std::int32_t&) {
  const double factor =
      std::exp(closingK.amplitude * std::pow(closingK.share, closingK.calls++));
  for (std::size_t i = 0; i < static_cast<std::size_t>(ncomp); ++i) {
    k[i] = closingK.target[i] * factor;
  }
  zv = 1.0;
  zl = 0.3;
  ierr = 0;
}

// Passes that stall (the K change above half the pass before's twice running, and below 0.04)
// end early where the caller holds a hand-over, with the split of the last K-values as the
// answer: the router's exit converges it. A direct call, and passes that shrink fast under a
// hand-over, run to their own convergence as before.
TEST_F(PositiveFlashDouble, StalledPassesLeaveTheirSplitUnderAHandOver) {
  const std::vector<double> z{0.5, 0.3, 0.2};
  struct Case {
    const char* label;
    double amplitude, share;
    bool handOver;
    bool taken;
  };
  const Case cases[] = {
      {"slow passes, hand-over", 0.2, 0.9, true, true},
      {"slow passes far from the split, hand-over", 0.6, 0.9, true, true},
      {"slow passes, direct call", 0.2, 0.9, false, false},
      {"fast passes, hand-over", 0.2, 0.3, true, false},
  };
  const flash::ScopedKValueRoutine closing(&closingKValues);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    closingK = {c.amplitude, c.share, 0, antoineK(300.0, 2000.0)};
    Flash f(z, 300.0, 2000.0);
    bool taken = false;
    if (c.handOver) {
      const flash::PositiveFlashHandOver handOver;
      positiveFlash(f);
      taken = handOver.taken();
    } else {
      positiveFlash(f);
    }
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(f.a.IFFAIL, 0);
    // The relative K change of the pass after the N-th call.
    const auto change = [&c](std::int32_t n) {
      const double now = std::exp(c.amplitude * std::pow(c.share, n));
      return std::abs(now - std::exp(c.amplitude * std::pow(c.share, n - 1))) / now;
    };
    const std::int32_t last = closingK.calls - 1;
    if (c.taken) {
      // Stalled at the first pass below 0.04, the third on reused K-values at the earliest.
      EXPECT_GE(last, 3);
      EXPECT_LT(change(last), 0.04);
      if (last > 3) {
        EXPECT_GE(change(last - 1), 0.04);
      }
    } else {
      // Run until the K change falls below 1e-4.
      EXPECT_LT(change(last), 1e-4);
      EXPECT_GE(change(last - 1), 1e-4);
    }
    // Either way the answer is the split of the last K-values.
    const double v = flash_test::exactVapourFraction(z, f.k);
    ASSERT_GT(v, 0.0);
    ASSERT_LT(v, 1.0);
    EXPECT_NEAR(f.a.state->FVAPOR, v, 1e-10);
    for (std::size_t i = 0; i < z.size(); ++i) {
      const double x = z[i] / (1.0 + v * (f.k[i] - 1.0));
      EXPECT_NEAR(f.x[i], x, 1e-10);
      EXPECT_NEAR(f.y[i], f.k[i] * x, 1e-10);
    }
  }
}

TEST(PositiveFlashPengRobinson, NaturalGasAgreesWithTheDefaultFlash) {
  const flash_test::NaturalGasSplit gas("flashppr");
  const Flash& reference = gas.reference;
  ASSERT_EQ(reference.a.IFFAIL, 0);
  ASSERT_GT(reference.a.state->FVAPOR, 0.0);
  ASSERT_LT(reference.a.state->FVAPOR, 1.0);
  const std::vector<double>& z = flash_test::kNaturalGasFeed;
  Flash f(z, flash_test::kNaturalGasT, flash_test::kNaturalGasP);
  positiveFlash(f);
  // The positive flash ends its substitution when K changes by less than 1e-4 relative
  // between passes and has no final refinement step, so it stops short of the split that
  // the default flash reaches at GTOL 1e-10. Measured (regression values, 2026-12-11): V
  // differs by 2.0e-6 and the phase compositions by at most 3.5e-6; the bound of 5e-6 holds
  // that agreement and fails on anything a loose or a wrong iteration would give.
  EXPECT_EQ(f.a.IFFAIL, 0);
  double compositions = 0.0;
  for (std::size_t i = 0; i < z.size(); ++i) {
    compositions = std::max(
        {compositions, std::abs(f.x[i] - reference.x[i]), std::abs(f.y[i] - reference.y[i])});
  }
  const double vapour = std::abs(f.a.state->FVAPOR - reference.a.state->FVAPOR);
  std::ostringstream figures;
  figures << "V " << vapour << ", compositions " << compositions;
  RecordProperty("difference_from_the_default_flash", figures.str());
  EXPECT_LT(vapour, 5e-6);
  EXPECT_LT(compositions, 5e-6);
  EXPECT_EQ(f.a.state->FTOTLQ, f.a.state->FLIQHC);
  EXPECT_NEAR(f.a.state->FLIQHC, 1.0 - f.a.state->FVAPOR, 1e-15);
}

}  // namespace positive_flash_cases
}  // namespace
