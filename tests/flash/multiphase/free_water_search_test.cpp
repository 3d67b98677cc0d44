// The phase-count search of the free-water flash. FLWPH2 on a split double whose flash
// function is a closed form in the hydrocarbon-liquid fraction: its exits, the K-value
// failure moves, the clamped secant, the restart at the iteration limit and the two step
// codes. FLWPH1 on ideal free-water K-values against the answer solved independently here,
// in every phase region.
#include "flash/multiphase/free_water_search.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "flash_support.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "support/allocation_counter.hpp"
#include "support/reference_formulas.hpp"
#include "support/test_support.hpp"

namespace {

// ---------------------------------------------------------------------------------------
// The split double
// ---------------------------------------------------------------------------------------

// A split whose free water is a fixed fraction W and whose flash function is
//   GF(FL) = slope (FL - root) (1 + curve FL),
// rising in FL as the flash function of a split does (more hydrocarbon liquid, less vapour
// to hold the light ends). The vapour takes the rest: FV = 1 - FL - W. It records every
// fraction it is handed.
struct SplitScript {
  double water = 0.1;
  double root = 0.3;
  double slope = 1.0;
  double curve = 0.5;
  bool notFinite = false;
  std::vector<double> trials;
};
SplitScript script;

void splitDouble(std::int32_t, std::int32_t, std::int32_t, double, double& ftotlq, double& fliqhc,
                 double& fwater, double& fvapor, double& gf, std::span<double>, std::span<double> x,
                 std::span<double> y, std::span<const double>) {
  script.trials.push_back(fliqhc);
  fwater = script.water;
  ftotlq = fliqhc + fwater;
  fvapor = 1.0 - ftotlq;
  gf = script.slope * (fliqhc - script.root) * (1.0 + script.curve * fliqhc);
  if (script.notFinite) gf = std::numeric_limits<double>::quiet_NaN();
  x[0] = 1.0;
  y[0] = 1.0;
}

// The arguments of one FLWPH2 call as the free-water flash makes it, on the split double.
struct Search {
  Search() {
    s.NC = 1;
    s.NCOMP = 1;
    s.Z = z;
    s.X = x;
    s.Y = y;
    s.XK = k;
    s.signs = signs;
    s.flags = flags;
    s.fl = fl;
    s.gf = gf;
    s.size = size;
    s.FLMAX0 = 0.9;
    s.ZW = 0.1;
    s.split = &splitDouble;
  }
  std::array<double, 1> z{1.0}, x{}, y{}, k{1.0};
  std::array<std::int32_t, 4> signs{}, flags{};
  std::array<double, 4> fl{}, gf{}, size{};
  multiphase::FractionSearch s;
};

class FractionSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services::startFlashTolerances();
    script = {};
  }
};

double closedForm(double fl) {
  return script.slope * (fl - script.root) * (1.0 + script.curve * fl);
}

// The exits that end one search at a usable fraction, from starts on both sides of the root.
TEST_F(FractionSearchTest, EndsAtTheRootOrAtTheVanishedPhase) {
  struct Case {
    const char* label;
    double root, start;
    std::int32_t pass;
    double fliqhc;  // expected
    std::size_t maxTrials;
  };
  const Case cases[] = {
      // the root inside: |GF| <= 1e-6 at a fraction within 1e-6/slope of it
      {"root from above", 0.3, 0.6, 1, 0.3, 20},
      {"root from below", 0.7, 0.2, 1, 0.7, 20},
      {"root on a later pass", 0.45, 0.05, 3, 0.45, 20},
      // the first point is already converged: one evaluation
      {"start at the root", 0.3, 0.3, 1, 0.3, 1},
      // GF > 0 down to FL = 0: no hydrocarbon liquid (vapour and water)
      {"no hydrocarbon liquid", -0.2, 0.5, 1, 0.0, 2},
      // GF < 0 up to FLMAX0 = 0.9, where the vapour is gone (FV = 1 - 0.9 - 0.1)
      {"no vapour", 1.5, 0.5, 1, 0.9, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    script = {};
    script.root = c.root;
    Search t;
    t.s.FLIQHC = c.start;
    t.s.pass = c.pass;
    multiphase::FLWPH2(t.s);
    EXPECT_EQ(t.s.status, multiphase::kSearchNewK);
    EXPECT_EQ(t.s.newK, 0);
    EXPECT_NEAR(t.s.FLIQHC, c.fliqhc, 2e-6);
    EXPECT_NEAR(t.s.FVAPOR, 1.0 - t.s.FLIQHC - t.s.FWATER, 1e-15);
    EXPECT_NEAR(t.s.FTOTLQ, t.s.FLIQHC + t.s.FWATER, 1e-15);
    EXPECT_DOUBLE_EQ(t.s.GF, closedForm(script.trials.back()));
    if (c.fliqhc > 0.0 && c.fliqhc < 0.9) {
      EXPECT_LE(std::abs(t.s.GF), 1e-6);
    }
    EXPECT_LE(script.trials.size(), c.maxTrials);
    EXPECT_EQ(t.s.NFLASW, static_cast<std::int32_t>(script.trials.size()));
    EXPECT_EQ(t.s.NFW, static_cast<std::int32_t>(script.trials.size()));
  }
}

// Both points of the first pass on one side of the root end the search there; on a later
// pass the search goes on to the root.
TEST_F(FractionSearchTest, SameSignOnTheFirstPassAsksForNewKValues) {
  // GF < 0 at the start 0.5 and at FLMAX0 = 0.9 (vapour left there: free water 0.05); a
  // falling GF whose root 0.4 lies below the start.
  for (const std::int32_t pass : {1, 2}) {
    SCOPED_TRACE(pass);
    script = {};
    script.root = 0.4;
    script.slope = -1.0;
    script.curve = 0.0;
    script.water = 0.05;
    Search t;
    t.s.FLIQHC = 0.5;
    t.s.pass = pass;
    multiphase::FLWPH2(t.s);
    EXPECT_EQ(t.s.status, multiphase::kSearchNewK);
    ASSERT_GE(script.trials.size(), 2u);
    EXPECT_DOUBLE_EQ(script.trials[1], 0.9);
    if (pass == 1) {
      EXPECT_EQ(script.trials.size(), 2u);
      EXPECT_DOUBLE_EQ(t.s.FLIQHC, 0.9);
    } else {
      EXPECT_NEAR(t.s.FLIQHC, 0.4, 2e-6);
      EXPECT_LE(std::abs(t.s.GF), 1e-6);
    }
  }
}

// A failed K-value side moves FLIQHC to the bound that side implies, evaluates there and
// leaves asking for new K-values; at that bound already, the ordinary search runs.
TEST_F(FractionSearchTest, FailedKValueSideMovesToItsBound) {
  struct Case {
    std::int32_t kerr;
    double start, expected;
    std::size_t trials;
    std::int32_t newK;
  };
  const Case cases[] = {
      {1, 0.5, 0.9, 2, 1},  // vapour side failed: FLMAX0
      {2, 0.5, 0.0, 2, 1},  // liquid side failed: 0
      // At the bound already, no move: the ordinary tests end the search there (GF < 0 with
      // no vapour at FLMAX0, GF > 0 with no liquid at 0).
      {1, 0.9, 0.9, 1, 0},
      {2, 0.0, 0.0, 1, 0},
      {1, 0.8999998, 0.8999998, 1, 0},  // within 5e-7 of FLMAX0, vapour 2e-7
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kerr << " " << c.start);
    script = {};
    script.root = c.kerr == 1 ? 1.5 : -0.2;
    Search t;
    t.s.kerr = c.kerr;
    t.s.FLIQHC = c.start;
    multiphase::FLWPH2(t.s);
    EXPECT_EQ(t.s.status, multiphase::kSearchNewK);
    EXPECT_EQ(t.s.newK, c.newK);
    EXPECT_NEAR(t.s.FLIQHC, c.expected, 1e-12);
    EXPECT_EQ(script.trials.size(), c.trials);
    EXPECT_DOUBLE_EQ(script.trials.back(), c.expected);
  }
}

// Without a bracket the secant step stays inside (0, FLMAX0): an estimate at or beyond
// FLMAX0 becomes (1 - i 1e-5) FLMAX0, one at or below 0 becomes i 1e-5, i the iteration. The
// call carries on a search whose first two points (history entries 1 and 2, iteration
// counter 2) lie on the side of the root that the third point also takes.
TEST_F(FractionSearchTest, SecantWithoutBracketIsClamped) {
  struct Case {
    const char* label;
    double root;
    std::array<double, 2> history;
    double start, clamped;
  };
  const Case cases[] = {
      {"root above FLMAX0", 1.2, {0.8, 0.7}, 0.85, (1.0 - 3e-5) * 0.9},
      {"root below 0", -0.3, {0.1, 0.2}, 0.05, 3e-5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    script = {};
    script.root = c.root;
    script.water = 0.05;
    script.curve = 0.0;
    Search t;
    for (std::size_t e = 0; e < 2; ++e) {
      t.fl[e] = c.history[e];
      t.gf[e] = closedForm(c.history[e]);
      t.size[e] = std::abs(t.gf[e]);
      t.signs[e] = t.gf[e] < 0.0 ? -1 : 1;
    }
    t.s.NFW = 2;
    t.s.best1 = 1;
    t.s.best2 = 2;
    t.s.pass = 2;
    t.s.FLIQHC = c.start;
    multiphase::FLWPH2(t.s);
    const auto& v = script.trials;
    ASSERT_GE(v.size(), 2u);
    EXPECT_DOUBLE_EQ(v[1], c.clamped);
    for (const double fl : v) {
      EXPECT_GT(fl, 0.0);
      EXPECT_LT(fl, t.s.FLMAX0);
    }
    EXPECT_EQ(t.s.status, multiphase::kSearchNewK);
  }
}

// At the iteration limit the search starts once again at 0.5001 with the iteration counter
// reset; at the limit again it reuses the best point or, when the newest is the best, ends.
TEST_F(FractionSearchTest, IterationLimitRestartsOnce) {
  for (const std::int32_t restarted : {0, 1}) {
    SCOPED_TRACE(restarted);
    script = {};
    script.root = 0.3;
    Search t;
    t.s.FLIQHC = 0.8;
    t.s.limit = 4;
    t.s.gtol = 0.0;  // never converged
    t.s.restarted = restarted;
    multiphase::FLWPH2(t.s);
    const auto& v = script.trials;
    EXPECT_EQ(t.s.status, multiphase::kSearchNewK);
    EXPECT_EQ(t.s.restarted, 1);
    if (restarted == 0) {
      ASSERT_GE(v.size(), 5u);
      EXPECT_DOUBLE_EQ(v[4], 0.5001);
      EXPECT_LE(v.size(), 9u);
      EXPECT_LE(t.s.NFW, 5);  // counted again from the restart
    } else {
      EXPECT_EQ(std::count(v.begin(), v.end(), 0.5001), 0);
      EXPECT_LE(v.size(), 5u);
    }
    // A reuse of the best point evaluates it once more and asks for new K-values there.
    if (t.s.newK == 1) {
      EXPECT_DOUBLE_EQ(v.back(), t.s.FLIQHC);
      const auto last = v.end() - 1;
      EXPECT_NE(std::find(v.begin(), last, v.back()), last);
    }
  }
}

// A split that gives a flash function not finite ends the search with its own code.
TEST_F(FractionSearchTest, NonFiniteSplitFails) {
  script = {};
  script.notFinite = true;
  Search t;
  t.s.FLIQHC = 0.5;
  multiphase::FLWPH2(t.s);
  EXPECT_EQ(t.s.status, multiphase::kSearchNotFinite);
  EXPECT_EQ(script.trials.size(), 1u);
}

// A vapour fraction below the floor is cleared and the two others divided by their sum.
TEST_F(FractionSearchTest, FractionBelowTheFloorIsCleared) {
  script = {};
  script.water = 0.3;
  const double start = 0.7 - 0.5e-8;  // FV = 0.5e-8, below the floor 1e-8
  script.root = start;                // converged at the first point
  Search t;
  t.s.FLIQHC = start;
  multiphase::FLWPH2(t.s);
  EXPECT_EQ(script.trials.size(), 1u);
  EXPECT_EQ(t.s.FVAPOR, 0.0);
  EXPECT_NEAR(t.s.FLIQHC, start / (1.0 - 0.5e-8), 1e-16);
  EXPECT_NEAR(t.s.FWATER, 0.3 / (1.0 - 0.5e-8), 1e-16);
}

// ---------------------------------------------------------------------------------------
// The pseudo-critical estimate (on a problem's component constants)
// ---------------------------------------------------------------------------------------

class EstimateTest : public flash_test::ProblemTest {
 protected:
  void SetUp() override {
    openProblem("freewater", {"METHANE", "N-DECANE", "WATER"},
                {flash_test::pengRobinsonSet("PR", 3)});
    script = {};
  }
};

// With the phases not distinct (KRITIC 0) the pseudo-critical constants of the dry feed
// decide: a vapour-like feed goes to FL = 0, a liquid-like one to FLMAX0. At that bound the
// search leaves with code 31 while KXNEW is 1 and 21 after a trivial-solution correction;
// away from it FLIQHC is moved there, evaluated and new K-values are asked for (21). The
// test is off with KRITIC 1, the phase indicator 2 or a feed of almost only water.
TEST_F(EstimateTest, PseudoCriticalEstimateChoosesTheBound) {
  struct Case {
    const char* label;
    double methane, t, p, start;
    std::int32_t kritic, phase, kxnew;
    double zw;
    std::int32_t status;
    double fliqhc;  // < 0: the search ran (the root of the double, 0.3)
  };
  const Case cases[] = {
      {"vapour-like at 0", 0.95, 400.0, 1000.0, 0.0, 0, 0, 1, 0.1, 31, 0.0},
      {"vapour-like at 0, corrected", 0.95, 400.0, 1000.0, 0.0, 0, 0, 3, 0.1, 21, 0.0},
      {"vapour-like moved", 0.95, 400.0, 1000.0, 0.5, 0, 0, 1, 0.1, 21, 0.0},
      {"liquid-like at FLMAX0", 0.02, 300.0, 5000.0, 0.9, 0, 0, 1, 0.1, 31, 0.9},
      {"liquid-like moved", 0.02, 300.0, 5000.0, 0.2, 0, 0, 2, 0.1, 21, 0.9},
      {"distinct phases", 0.95, 400.0, 1000.0, 0.5, 1, 0, 1, 0.1, 21, -1.0},
      {"phase indicator 2", 0.95, 400.0, 1000.0, 0.5, 0, 2, 1, 0.1, 21, -1.0},
      {"almost only water", 0.95, 400.0, 1000.0, 0.5, 0, 0, 1, 0.999996, 21, -1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    script = {};
    Search t;
    std::array<double, 3> z{c.methane * (1.0 - c.zw), (1.0 - c.methane) * (1.0 - c.zw), c.zw};
    std::array<double, 3> x{}, y{}, k{1.0, 1.0, 1.0};
    t.s.NC = 3;
    t.s.NCOMP = 3;
    t.s.Z = z;
    t.s.X = x;
    t.s.Y = y;
    t.s.XK = k;
    t.s.T = c.t;
    t.s.P = c.p;
    t.s.KRITIC = c.kritic;
    t.s.IEOS = c.phase;
    t.s.KXNEW = c.kxnew;
    t.s.ZW = c.zw;
    t.s.FLIQHC = c.start;
    multiphase::FLWPH2(t.s);
    EXPECT_EQ(t.s.status, c.status);
    if (c.fliqhc >= 0.0) {
      EXPECT_NEAR(t.s.FLIQHC, c.fliqhc, 1e-12);
      EXPECT_EQ(script.trials.size(), c.start == c.fliqhc ? 1u : 2u);
      EXPECT_EQ(t.s.newK, c.start == c.fliqhc ? 0 : 1);
    } else {
      EXPECT_NEAR(t.s.FLIQHC, 0.3, 2e-6);
    }
    EXPECT_EQ(t.s.estimateDebug, -1);
    EXPECT_EQ(t.s.windowLow, -0.15);
    EXPECT_EQ(t.s.windowHigh, 1.15);
  }
}

// ---------------------------------------------------------------------------------------
// FLWPH1 on ideal free-water K-values
// ---------------------------------------------------------------------------------------

using testing_support::waterSaturationKPa;

// The ideal free-water system: methane, propane, n-decane and water at 350 K and 1000 kPa.
// Hydrocarbon K-values independent of composition (made-up values of the right shape);
// water insoluble in the hydrocarbon liquid (XWD 0, or 1e-10 as a K-value engine with a
// solubility would give it) and the vapour beside free water saturated with it:
// YWD = Psat_w(T)/P. The water K-value is YWD/XWD, 1e30 with XWD 0.
constexpr double kT = 350.0, kP = 1000.0;
constexpr std::array<double, 3> kHydrocarbonK{6.0, 0.8, 0.05};
constexpr std::size_t kWater = 3;
double xwdNow = 0.0;
double ywd() { return waterSaturationKPa(kT) / kP; }

struct IdealScript {
  std::int32_t calls = 0;
  std::int32_t failAt = 0;         // the call that reports a failed fugacity evaluation
  bool notFinite = false;          // K-values with a NaN
  std::int32_t alternateFrom = 0;  // from this call on the light K-value flips 6.5, 6, 6.5, ...
};
IdealScript ideal;

void idealKValues(std::int32_t, std::int32_t ncomp, std::span<const double>,
                  std::span<const double>, std::span<double> k, double, double, double& zv,
                  double& zl, std::int32_t&, std::int32_t, std::int32_t, std::int32_t& ierr,
                  std::int32_t, std::int32_t& ifugst) {
  ++ideal.calls;
  for (std::size_t i = 0; i < 3 && i < static_cast<std::size_t>(ncomp); ++i)
    k[i] = kHydrocarbonK[i];
  if (ideal.alternateFrom > 0 && ideal.calls >= ideal.alternateFrom &&
      (ideal.calls - ideal.alternateFrom) % 2 == 0) {
    k[0] = 6.5;
  }
  if (ideal.notFinite) k[1] = std::numeric_limits<double>::quiet_NaN();
  problem::THCTL.ywd = ywd();
  problem::THCTL.xwd = xwdNow;
  k[kWater] = xwdNow > 0.0 ? ywd() / xwdNow : 1e30;
  zv = 0.9;
  zl = 0.1;
  ierr = 0;
  ifugst = ideal.calls == ideal.failAt ? 1 : 0;
}

// The phase fractions solved here from the balances, in long double, and the region.
struct Answer {
  const char* region;
  long double v = 0, l = 0, w = 0;
};

// Bisection for the root of a falling function F on (lo, hi).
template <class F>
long double bisect(F f, long double lo, long double hi) {
  for (int i = 0; i < 200; ++i) {
    const long double m = 0.5L * (lo + hi);
    (f(m) > 0 ? lo : hi) = m;
  }
  return 0.5L * (lo + hi);
}

Answer idealAnswer(const std::vector<double>& z) {
  const long double yw = ywd(), zw = z[kWater];
  const auto k = [](std::size_t i) -> long double { return kHydrocarbonK[i]; };
  // Vapour, hydrocarbon liquid and water: with b the vapour share of the hydrocarbon-carrying
  // phases, x_i = z_i/(S (1 - b + b K_i)), sum x = 1 and sum K x = 1 - YWD give
  //   sum z_i (K_i - (1 - YWD))/(1 - b + b K_i) = 0,  S = sum z_i/(1 - b + b K_i).
  const auto h = [&](long double b) {
    long double s = 0;
    for (std::size_t i = 0; i < 3; ++i) s += z[i] * (k(i) - (1 - yw)) / (1 - b + b * k(i));
    return s;
  };
  if (h(0) > 0 && h(1) < 0) {
    const long double b = bisect(h, 0.0L, 1.0L);
    long double s = 0;
    for (std::size_t i = 0; i < 3; ++i) s += z[i] / (1 - b + b * k(i));
    if (1 - s > 0) return {"vapour, liquid, water", b * s, (1 - b) * s, 1 - s};
  }
  // Vapour and water: the vapour holds the hydrocarbons and water at YWD; its hydrocarbon
  // dew point lies below the pressure.
  {
    const long double v = (1 - zw) / (1 - yw);
    long double dew = 0;
    for (std::size_t i = 0; i < 3; ++i) dew += z[i] / v / k(i);
    if (v < 1 && dew < 1) return {"vapour, water", v, 0, 1 - v};
  }
  // Vapour and hydrocarbon liquid: the water all in the vapour, below saturation.
  {
    const auto g = [&](long double v) {
      long double s = zw / v;
      for (std::size_t i = 0; i < 3; ++i) s += z[i] * (k(i) - 1) / (1 + v * (k(i) - 1));
      return s;
    };
    if (g(1) < 0) {
      const long double v = bisect(g, 1e-12L, 1.0L);
      if (zw / v < yw) return {"vapour, liquid", v, 1 - v, 0};
    }
  }
  // Hydrocarbon liquid and water: the liquid's bubble point lies below the pressure.
  {
    long double bubble = yw;
    for (std::size_t i = 0; i < 3; ++i) bubble += k(i) * z[i] / (1 - zw);
    if (bubble < 1 && zw > 0) return {"liquid, water", 0, 1 - zw, zw};
  }
  return {"vapour", 1, 0, 0};
}

struct IdealRun {
  explicit IdealRun(const std::vector<double>& feed)
      : z(feed),
        zsave(feed),
        x(feed),
        y(feed),
        k(feed.size(), 1.0),
        kstor(feed.size()),
        yest(feed.size(), -1.0),
        xest(feed.size(), -1.0),
        zwat(feed.size(), -1.0),
        kfinal(feed.size(), -1.0),
        kwater(feed.size(), -1.0),
        tcrit(feed.size(), 0.0),
        present(feed.size(), 1) {
    a.NC = a.NCOMP = static_cast<std::int32_t>(feed.size());
    a.Z = z;
    a.ZSAVE = zsave;
    a.YEST = yest;
    a.XEST = xest;
    a.ZWAT = zwat;
    a.IPRES = present;
    a.Y = y;
    a.X = x;
    a.XK = k;
    a.XKSTOR = kstor;
    a.KXY = kfinal;
    a.KZY = kwater;
    a.TCRIT = tcrit;
    a.T = kT;
    a.P = kP;
    a.NPRT = a.NCOMP;
    a.FLIQHC = 0.4;
    a.FWATER = 0.1;
    a.FVAPOR = 0.5;
    a.FTOTLQ = 0.5;
  }
  std::vector<double> z, zsave, x, y, k, kstor, yest, xest, zwat, kfinal, kwater, tcrit;
  std::vector<std::int32_t> present;
  multiphase::PhaseCountSearch a;
};

class IdealFreeWater : public ::testing::Test {
 protected:
  void SetUp() override {
    xwdNow = 1e-10;
    fixtures::ProblemDescription d;
    d.name = "idealwater";
    d.components = flash_test::components({"METHANE", "PROPANE", "N-DECANE", "WATER"});
    d.methodSets = {flash_test::pengRobinsonSet("PR", 4)};
    problem_ = std::make_unique<flash_test::OpenProblem>(dir_, d);
    flash_test::useSet(1);
    problem::THCTL.idecnt = 4;
    ideal = {};
  }
  void TearDown() override { problem_.reset(); }
  testing_support::StopThrows stop_;
  testing_support::TempDir dir_;
  std::unique_ptr<flash_test::OpenProblem> problem_;
  flash::ScopedKValueRoutine kvalues_{&idealKValues};
};

struct RegionFeed {
  const char* region;
  std::vector<double> z;
};
const std::vector<RegionFeed>& regionFeeds() {
  static const std::vector<RegionFeed> feeds{
      {"vapour, liquid, water", {0.3, 0.2, 0.2, 0.3}}, {"vapour, water", {0.6, 0.05, 0.001, 0.349}},
      {"vapour, liquid", {0.3, 0.3, 0.395, 0.005}},    {"liquid, water", {0.01, 0.05, 0.64, 0.3}},
      {"vapour", {0.9, 0.079, 0.001, 0.02}},
  };
  return feeds;
}

// The three fractions are the balances' answer in each region, from three starts and with
// either water insolubility (the search stops at |GF| <= 1e-6, which bounds the error of a
// fraction well within 1e-7 here); where vapour stands beside free water its water fraction
// is YWD; a single vapour is the feed; the water phase is pure water and the finals are set.
// With XWD 0 the split once decanted a negative amount of free water wherever the vapour
// could hold all the feed water, and the vapour-liquid answer was off by about 0.02.
TEST_F(IdealFreeWater, FractionsAreTheAnalyticAnswerInEveryRegion) {
  const double yw = ywd();
  ASSERT_NEAR(yw, 0.0416, 0.0005);  // about 41.7 kPa at 350 K: the region choices rely on it
  for (const RegionFeed& f : regionFeeds()) {
    for (const double start : {0.05, 0.4, 0.9}) {
      for (const double xwd : {0.0, 1e-10}) {
        xwdNow = xwd;
        SCOPED_TRACE(testing::Message() << f.region << " start " << start << " XWD " << xwd);
        const Answer ref = idealAnswer(f.z);
        ASSERT_STREQ(ref.region, f.region);
        IdealRun r(f.z);
        r.a.FLIQHC = start;
        multiphase::FLWPH1(r.a);
        ASSERT_EQ(r.a.IERR3, multiphase::kPhaseCountSolved);
        EXPECT_NEAR(r.a.THETAY, static_cast<double>(ref.v), 1e-7);
        EXPECT_NEAR(r.a.THETAX, static_cast<double>(ref.l), 1e-7);
        EXPECT_NEAR(r.a.THETAZ, static_cast<double>(ref.w), 1e-7);
        EXPECT_NEAR(r.a.THETAY + r.a.THETAX + r.a.THETAZ, 1.0, 1e-12);
        if (ref.v == 1) {
          EXPECT_EQ(r.yest, f.z);
        }
        if (ref.v > 0 && ref.w > 0) {
          double sy = 0.0;
          for (const double e : r.yest) sy += e;
          EXPECT_NEAR(r.yest[kWater] / sy, yw, 1e-6 * yw);
        }
        for (std::size_t i = 0; i < f.z.size(); ++i) {
          EXPECT_EQ(r.zwat[i], i == kWater ? 1.0 : 0.0);
          EXPECT_EQ(r.kwater[i], i == kWater ? yw : 0.0);
          EXPECT_EQ(r.kfinal[i], r.k[i]);
        }
        EXPECT_DOUBLE_EQ(r.a.WRATIO, 1.0 / yw - 1.0);
      }
    }
  }
}

// A re-flash from converged K-values: the first K-value evaluation already meets the K
// tolerance, yet the fractions handed in (made up here) are not kept: the search runs and
// the answer is the analytic one.
TEST_F(IdealFreeWater, ConvergedKValuesOnEntryStillSearch) {
  const RegionFeed& f = regionFeeds().front();
  const Answer ref = idealAnswer(f.z);
  IdealRun r(f.z);
  idealKValues(4, 4, r.y, r.x, r.k, kT, kP, r.a.ZV, r.a.ZL, r.a.KCDRV, 0, 1, r.a.IERR3, 0,
               r.a.IERR3);
  ideal = {};
  r.a.FLIQHC = 0.2;
  r.a.FWATER = 0.2;
  r.a.FVAPOR = 0.6;
  multiphase::FLWPH1(r.a);
  ASSERT_EQ(r.a.IERR3, multiphase::kPhaseCountSolved);
  EXPECT_NEAR(r.a.THETAY, static_cast<double>(ref.v), 2e-6);
  EXPECT_NEAR(r.a.THETAX, static_cast<double>(ref.l), 2e-6);
  EXPECT_NEAR(r.a.THETAZ, static_cast<double>(ref.w), 2e-6);
  EXPECT_EQ(ideal.calls, 2);  // one pass with its search, one to see the K-values stand
}

// A failed K-value call, K-values that are not numbers and a 62nd outer pass fail the search
// at once: code 90 while the failure counter stays within 200, else the failure's own code;
// the results are not set. Only the pass limit is flagged as such (code 90 hides the cause),
// for the driver to converge the last pass's split.
TEST_F(IdealFreeWater, FailuresReturnTheirCodes) {
  struct Case {
    const char* label;
    IdealScript script;
    std::int32_t quiet;
  };
  const Case cases[] = {
      {"fugacity failure", {0, 1, false, 0}, multiphase::kPhaseCountKFailed},
      {"fugacity failure later", {0, 2, false, 0}, multiphase::kPhaseCountKFailed},
      {"K-values not finite", {0, 0, true, 0}, multiphase::kPhaseCountNotFinite},
      {"K-values never settle", {0, 0, false, 1}, multiphase::kPhaseCountPassLimit},
  };
  for (const Case& c : cases) {
    for (const std::int32_t before : {0, 200}) {
      SCOPED_TRACE(testing::Message() << c.label << " counter " << before);
      flash::FLCNTR.words(5) = before;
      ideal = c.script;
      IdealRun r(regionFeeds().front().z);
      multiphase::FLWPH1(r.a);
      EXPECT_EQ(r.a.IERR3, before < 200 ? multiphase::kPhaseCountNoted : c.quiet);
      EXPECT_EQ(r.a.passLimit, c.quiet == multiphase::kPhaseCountPassLimit);
      EXPECT_EQ(flash::FLCNTR.words(5), before + 1);
      EXPECT_EQ(r.xest[0], -1.0);
      EXPECT_EQ(r.zwat[kWater], -1.0);
      if (c.script.alternateFrom > 0) {
        EXPECT_EQ(ideal.calls, 61);
      }
    }
  }
}

// A vapour feed whose K-values keep moving: from the sixth pass the search that keeps
// finding no hydrocarbon liquid is declared solved, and the vapour's K-values are tightened
// in 3 passes (five passes already showed the phase), or in 8 when the loop ended early.
TEST_F(IdealFreeWater, VanishedPhaseIsDeclaredAndTightened) {
  struct Case {
    const char* label;
    std::int32_t alternateFrom, calls;
  };
  const Case cases[] = {
      {"stuck from the sixth pass", 1, 6 + 3},
      {"converged on the second pass", 3, 2 + 8},
  };
  const std::vector<double>& z = regionFeeds().back().z;  // the single vapour
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ideal = {};
    ideal.alternateFrom = c.alternateFrom;
    IdealRun r(z);
    multiphase::FLWPH1(r.a);
    ASSERT_EQ(r.a.IERR3, multiphase::kPhaseCountSolved);
    EXPECT_EQ(ideal.calls, c.calls);
    EXPECT_EQ(r.a.THETAY, 1.0);
    EXPECT_EQ(r.a.THETAX, 0.0);
    EXPECT_EQ(r.a.THETAZ, 0.0);
    EXPECT_EQ(r.yest, z);
    // The trace liquid the last K-values were evaluated at: x = z/K of the pass before,
    // normalised.
    double sx = 0.0;
    for (std::size_t i = 0; i < z.size(); ++i) sx += z[i] / r.kstor[i];
    for (std::size_t i = 0; i < z.size(); ++i) {
      EXPECT_NEAR(r.xest[i], z[i] / r.kstor[i] / sx, 1e-15);
    }
  }
}

// A warm search allocates nothing.
TEST_F(IdealFreeWater, WarmSearchAllocatesNothing) {
  IdealRun r(regionFeeds().front().z);
  multiphase::FLWPH1(r.a);
  ASSERT_EQ(r.a.IERR3, multiphase::kPhaseCountSolved);
  r.a.FLIQHC = 0.4;
  r.a.FWATER = 0.1;
  r.a.FVAPOR = 0.5;
  const std::size_t before = testing_support::allocationCount();
  multiphase::FLWPH1(r.a);
  EXPECT_EQ(testing_support::allocationCount(), before);
  EXPECT_EQ(r.a.IERR3, multiphase::kPhaseCountSolved);
}

// The traces of both routines (debug level 3, the search's traces switched on by diagnostic
// switch 40) leave the answer as it is.
TEST_F(IdealFreeWater, TracesLeaveTheAnswer) {
  for (const RegionFeed& f : regionFeeds()) {
    SCOPED_TRACE(f.region);
    IdealRun quiet(f.z);
    multiphase::FLWPH1(quiet.a);
    const testing_support::ScopedValue<std::int32_t> loudSwitch(
        services::GDPOPT.words(services::kDiagnosticSwitchBase + 40), 1);
    IdealRun loud(f.z);
    loud.a.IDEBUG = 3;
    multiphase::FLWPH1(loud.a);
    EXPECT_EQ(loud.a.IERR3, quiet.a.IERR3);
    EXPECT_NEAR(loud.a.THETAY, quiet.a.THETAY, 1e-12);
    EXPECT_NEAR(loud.a.THETAX, quiet.a.THETAX, 1e-12);
    EXPECT_NEAR(loud.a.THETAZ, quiet.a.THETAZ, 1e-12);
  }
}

}  // namespace
