// The default flash (no diagnostic switch) through VFLASH, judged by the test's own
// long-double Peng-Robinson equation (pr_reference). The default flash tests no phase
// stability, so a single phase where the equation splits is not judged here; what is judged
// is that an answer it gives with status 0 is an equilibrium of the equation:
//   - a phase stands on a root the cubic has (not on a pseudo root made for a composition
//     whose cubic has one real root of the other kind);
//   - two liquids are two compositions, and their split lowers the Gibbs energy;
//   - the answer does not depend on the calls before it in the same open problem;
//   - near a critical point the K-value loop ends on its fixed point or fails (the settling
//     thresholds of the loop, each on the case it was set for).
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "flash/multiphase/multiphase_test_support.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/instrumented_turns.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

using pr_reference::Real;

using DefaultAnswer = exports_test::VflashCall;

// One VFLASH of TYPE of the feed Z at T (K) and P (kPa) on the stream FEED.
DefaultAnswer defaultFlash(double t, double p, const std::vector<double>& z,
                           std::int32_t type = 1) {
  return exports_test::vflash(type, t, p, z);
}

bool sameBits(const DefaultAnswer& a, const DefaultAnswer& b) {
  return a.ierr == b.ierr && a.fv == b.fv && a.fl == b.fl && a.fw == b.fw && a.y == b.y &&
         a.x == b.x && a.w == b.w;
}

// A problem of published components in the Peng-Robinson set with pair coefficients KIJ
// (packed triangle), the set naming the equation for the liquid-liquid K-values too when
// LIQUIDS, diagnostic switch 41 at SWITCH41 (0: the default flash), opened through the export
// for the fixture's life, with the test's own equation's component constants.
class DefaultRouteProblem {
 public:
  DefaultRouteProblem(const std::vector<std::string>& names, const std::vector<double>& kij,
                      bool liquids, const std::vector<double>& z, std::int32_t switch41 = 0)
      : kij_(kij.begin(), kij.end()) {
    fixtures::ProblemDescription d =
        exports_test::threePhaseProblem("dfltroute", names, kij, 300.0, 1000.0, z);
    if (!liquids) {
      d.methodSets[0].codes[1] = services::IMISS;
      d.methodSets[0].slotBlock[1] = 0;
    }
    d.gdp[140] = switch41;
    fixtures::buildProblem(dir_.path(), d);
    opened_ = exports_test::openThroughExport(dir_, "dfltroute") == 0;
    for (const fixtures::ComponentSpec& s : d.components) {
      c_.push_back({s.criticalTemperature, s.criticalPressure, s.acentricFactor});
    }
  }
  ~DefaultRouteProblem() { PACLOS(); }
  DefaultRouteProblem(const DefaultRouteProblem&) = delete;
  DefaultRouteProblem& operator=(const DefaultRouteProblem&) = delete;

  bool opened() const { return opened_; }
  pr_reference::PengRobinson eos(double t, double p) const { return {c_, kij_, t, p}; }

 private:
  testing_support::TempDir dir_;
  bool opened_ = false;
  std::vector<pr_reference::Component> c_;
  std::vector<Real> kij_;
};

// The reduced Gibbs energy of one mole of phase X on the equation's root of least energy.
Real gibbs(const pr_reference::PengRobinson& eos, const std::vector<Real>& x) {
  const std::vector<Real> lnphi = eos.lnPhi(x);
  Real g = 0.0L;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i] > 0.0L) g += x[i] * (std::log(x[i]) + lnphi[i]);
  }
  return g;
}

std::string where(double t, double p, const std::vector<double>& z) {
  std::ostringstream o;
  o << t << " K, " << p << " kPa, z";
  for (const double e : z) o << " " << e;
  return o.str();
}

// An answer of two phases against the equation's equilibrium of two phases: the amounts
// within TOL, and the compositions, the phases matched by their first component.
void expectEquilibrium(const DefaultAnswer& a, const pr_reference::Phases& ref, double tol) {
  ASSERT_EQ(ref.beta.size(), 2u) << "the equation splits the feed in two";
  ASSERT_GT(a.fv, 0.0);
  ASSERT_GT(a.fl, 0.0);
  const std::size_t v = ref.x[0][0] > ref.x[1][0] ? 0 : 1;  // richer in component 1
  const bool vapourRicher = a.y[0] > a.x[0];
  const std::vector<double>& rich = vapourRicher ? a.y : a.x;
  const std::vector<double>& lean = vapourRicher ? a.x : a.y;
  EXPECT_NEAR(vapourRicher ? a.fv : a.fl, static_cast<double>(ref.beta[v]), tol);
  for (std::size_t i = 0; i < rich.size(); ++i) {
    EXPECT_NEAR(rich[i], static_cast<double>(ref.x[v][i]), tol) << "component " << i + 1;
    EXPECT_NEAR(lean[i], static_cast<double>(ref.x[1 - v][i]), tol) << "component " << i + 1;
  }
}

// Nitrogen / ethane at 120 K and 3000 kPa, and carbon dioxide / water at 290 K and 10 MPa:
// the nitrogen-rich and the carbon-dioxide-rich phases are dense, and at their compositions
// the cubic has one real root. The flash took them on a vapour pseudo root and reported a
// "vapour" of 99.88 % nitrogen (the equation's phase holds 97.70 %) and a carbon-dioxide-rich
// phase with 8.2e-4 water (4.05e-3), 36.3 % of the feed for 39.6 %. The phases, amounts and
// compositions of every answer are the equation's; the tolerance is the flash's K-value
// tolerance carried into the phases (3e-6 seen), the phase vectors single precision.
TEST(DefaultFlashOnTheEquation, SplitsOnTheRealRootsWhereTheCubicHasOne) {
  testing_support::StopThrows stop;
  struct Case {
    const char* system;
    std::vector<std::string> names;
    double kij, t, p;
    std::vector<double> firstFractions;
  };
  const std::vector<Case> cases{
      {"nitrogen / ethane", {"NITROGEN", "ETHANE"}, 0.08, 120.0, 3000.0, {0.4, 0.5, 0.6}},
      {"carbon dioxide / water", {"CARBON DIOXIDE", "WATER"}, 0.12, 290.0, 10000.0, {0.3, 0.5}},
  };
  for (const Case& c : cases) {
    DefaultRouteProblem problem(c.names, {c.kij}, false, {0.5, 0.5});
    ASSERT_TRUE(problem.opened());
    const pr_reference::PengRobinson eos = problem.eos(c.t, c.p);
    for (const double z1 : c.firstFractions) {
      const std::vector<double> z{z1, 1.0 - z1};
      SCOPED_TRACE(std::string(c.system) + ", " + where(c.t, c.p, z));
      const DefaultAnswer a = defaultFlash(c.t, c.p, z);
      if (a.ierr != 0) {
        EXPECT_LT(a.ierr, 0) << "a failure carries a failure status";
        continue;
      }
      Real tm = 0.0L;
      const pr_reference::Phases ref = pr_reference::equilibrium(eos, {z.begin(), z.end()}, &tm);
      expectEquilibrium(a, ref, 2e-5);
    }
  }
}

// Methane / carbon dioxide / hydrogen sulphide in the set that names the equation for the
// liquid-liquid K-values too, over a map of cold states: every answer of two liquids holds two
// compositions (not one liquid reported twice) and lowers the Gibbs energy below the unsplit
// feed's. At 210 K, 6000 kPa, feed (0.5, 0.2, 0.3) the flash reported two liquids 0.02 apart
// with shares 0.22 and 0.78 where the equation's feed is one stable liquid.
TEST(DefaultFlashLiquidSplit, TwoLiquidsAreTwoCompositionsBelowTheFeedsGibbsEnergy) {
  testing_support::StopThrows stop;
  const fluid_systems::FluidSystem& acid = fluid_systems::huronAcidGas();
  DefaultRouteProblem problem(acid.componentNames(), acid.kij, true, {0.5, 0.2, 0.3});
  ASSERT_TRUE(problem.opened());
  {
    const DefaultAnswer a = defaultFlash(210.0, 6000.0, {0.5, 0.2, 0.3});
    ASSERT_EQ(a.ierr, 0);
    EXPECT_EQ(a.fl, 1.0) << "one liquid";
    EXPECT_EQ(a.fw, 0.0);
  }
  int splits = 0;
  for (double t = 200.0; t <= 240.0; t += 5.0) {
    for (double p = 1000.0; p <= 7000.0; p += 1000.0) {
      for (double z1 = 0.1; z1 < 0.75; z1 += 0.1) {
        for (double z2 = 0.1; z1 + z2 < 0.95; z2 += 0.2) {
          const std::vector<double> z{z1, z2, 1.0 - z1 - z2};
          SCOPED_TRACE(where(t, p, z));
          const DefaultAnswer a = defaultFlash(t, p, z);
          if (a.ierr != 0 || !(a.fw > 0.0) || !(a.fl > 0.0)) continue;
          ++splits;
          double apart = 0.0;
          for (std::size_t i = 0; i < z.size(); ++i) apart = std::max(apart, std::fabs(a.x[i] - a.w[i]));
          EXPECT_GT(apart, 1e-3) << "two liquids of one composition";
          // The liquids' share of the feed and the vapour with them, against the feed.
          const pr_reference::PengRobinson eos = problem.eos(t, p);
          Real split = a.fl * gibbs(eos, {a.x.begin(), a.x.end()}) +
                       a.fw * gibbs(eos, {a.w.begin(), a.w.end()});
          if (a.fv > 0.0) split += a.fv * gibbs(eos, {a.y.begin(), a.y.end()});
          EXPECT_LT(split, gibbs(eos, {z.begin(), z.end()})) << "the split is above the feed";
        }
      }
    }
  }
  std::cout << "acid gas map: " << splits << " answers of two liquids\n";
  EXPECT_GT(splits, 0);
}

// The same states in one open problem, first each alone after the open's first calls, then in
// the other order with a flash of another type at the same state before each: the answers
// agree bit for bit. The liquids of an earlier split started the next one, and 20 of these
// 1,330 states came out otherwise (fractions up to 1.4e-4 apart; 205 K, 5000 kPa, feed (0.5,
// 0.1, 0.4) a failure after a bubble-point search, 36 % vapour alone).
TEST(DefaultFlashOrder, SameAnswerWhateverRanBefore) {
  testing_support::StopThrows stop;
  struct State {
    double t, p;
    std::vector<double> z;
  };
  // Under the sanitizers, where each flash costs several times as much, every other
  // temperature of the grid, the switches taking its states in turn.
  const double tStep = testing_support::kInstrumented ? 10.0 : 5.0;
  std::vector<State> states;
  for (double t = 200.0; t <= 245.0; t += tStep) {
    for (double p = 1000.0; p <= 7000.0; p += 1000.0) {
      for (double z1 = 0.1; z1 < 0.75; z1 += 0.1) {
        for (double z2 = 0.1; z1 + z2 < 0.95; z2 += 0.2) {
          states.push_back({t, p, {z1, z2, 1 - z1 - z2}});
        }
      }
    }
  }
  // The default flash, the three-phase flash (switch 41 = 2) with its fallback on it, the
  // compare mode (3) and the positive flash (1000).
  const std::int32_t switches[] = {0, 2, 3, 1000};
  for (std::size_t si = 0; si < std::size(switches); ++si) {
    const std::int32_t switch41 = switches[si];
    SCOPED_TRACE(switch41);
    const fluid_systems::FluidSystem& acid = fluid_systems::huronAcidGas();
    DefaultRouteProblem problem(acid.componentNames(), acid.kij, true, {0.5, 0.2, 0.3}, switch41);
    ASSERT_TRUE(problem.opened());
    const auto runs = [&](std::size_t k) {
      return testing_support::takesTurn(k, std::size(switches), si, std::size(switches));
    };
    std::vector<DefaultAnswer> first(states.size());
    for (std::size_t k = 0; k < states.size(); ++k) {
      if (runs(k)) first[k] = defaultFlash(states[k].t, states[k].p, states[k].z);
    }
    int differ = 0;
    for (std::size_t k = states.size(); k-- > 0;) {
      if (!runs(k)) continue;
      const State& s = states[k];
      defaultFlash(s.t, s.p, s.z, 3 + static_cast<std::int32_t>(k % 5));  // types 3 to 7
      const DefaultAnswer b = defaultFlash(s.t, s.p, s.z);
      if (sameBits(first[k], b)) continue;
      ++differ;
      ADD_FAILURE() << where(s.t, s.p, s.z) << ": vapour " << first[k].fv << " then " << b.fv
                    << ", status " << first[k].ierr << " then " << b.ierr;
    }
    std::cout << "switch 41 = " << switch41 << ": " << differ << " of " << states.size()
              << " states answer otherwise after other calls\n";
  }
}

// Feeds of traces beside the bulk, where the split of the K-value loops often closes by DRICE
// and marks the answer, on every route: each saturation search (types 4 to 7) and flash to a
// vapour fraction (12) answers the same, word for word, first after the open's first calls and
// then in the other order with a flash at the state's own T and P before it.
TEST(DefaultFlashOrder, SearchesOnTraceFeedsWhateverRanBefore) {
  testing_support::StopThrows stop;
  const std::vector<fixtures::ComponentSpec>& components =
      fluid_systems::traceFeedSystem().components;
  const std::vector<double>& kij = fluid_systems::traceFeedSystem().kij;
  const std::vector<std::vector<double>> feeds{
      {0.5, 0.2, 0.3 - 2e-8, 1e-8, 1e-8},  {1.0 - 4e-6, 1e-6, 1e-6, 1e-6, 1e-6},
      {1e-8, 1e-8, 1.0 - 3e-8, 1e-8, 0.0}, {1e-8, 1e-8, 1e-8, 1e-8, 1.0 - 4e-8},
      {2e-6, 0.0, 1e-6, 0.0, 1.0 - 3e-6},  {0.3, 1e-8, 0.3, 1e-8, 0.4 - 2e-8}};
  struct State {
    double t, p;
    std::vector<double> z;
    std::int32_t type;
  };
  std::vector<State> states;
  const std::int32_t types[] = {4, 5, 6, 7, 12};
  for (const double t : {200.0, 300.0, 450.0}) {
    for (const double p : {300.0, 2000.0, 8000.0}) {
      for (const std::vector<double>& z : feeds) {
        states.push_back({t, p, z, types[states.size() % 5]});
      }
    }
  }
  const std::vector<exports_test::ProblemRoute> routes{
      {true, 0, 0}, {true, 2, 0}, {false, 3, 0}, {true, 1000, 0}, {true, 0, 1}};
  // Under the sanitizers each route runs a third of the states, five in a row (every type) in
  // three, the routes taking the thirds in turn.
  constexpr std::size_t kThirds = 3;
  for (std::size_t ri = 0; ri < routes.size(); ++ri) {
    const exports_test::ProblemRoute& r = routes[ri];
    SCOPED_TRACE("41=" + std::to_string(r.switch41) + " 45=" + std::to_string(r.switch45) +
                 (r.liquidLiquid ? "" : " no LL code"));
    testing_support::TempDir dir;
    fixtures::buildProblem(dir.path(), exports_test::routedProblem("traceord", components, kij,
                                                                   300.0, 1000.0, feeds[0], r));
    ASSERT_EQ(exports_test::openThroughExport(dir, "traceord"), 0);
    const auto runs = [&](std::size_t k) {
      return testing_support::takesTurn(k / std::size(types), kThirds, ri, routes.size());
    };
    std::vector<exports_test::VflashCall> first(states.size());
    for (std::size_t k = 0; k < states.size(); ++k) {
      const State& s = states[k];
      if (runs(k)) first[k] = exports_test::vflash(s.type, s.t, s.p, s.z);
    }
    for (std::size_t k = states.size(); k-- > 0;) {
      if (!runs(k)) continue;
      const State& s = states[k];
      exports_test::vflash(1, s.t, s.p, s.z);
      const exports_test::VflashCall b = exports_test::vflash(s.type, s.t, s.p, s.z);
      const exports_test::VflashCall& a = first[k];
      EXPECT_TRUE(a.ierr == b.ierr && a.results() == b.results() && a.y == b.y && a.x == b.x &&
                  a.w == b.w)
          << "type " << s.type << ", " << where(s.t, s.p, s.z) << ": status " << a.ierr << " then "
          << b.ierr << ", vapour " << a.fv << " then " << b.fv;
    }
    PACLOS();
  }
}

// The settling thresholds of the K-value loop, each on the case it was set for: near a
// critical point the loop creeps, and an end on a small change per pass was far from the
// fixed point. Each answer with status 0 is the equation's split, its amounts within the
// fraction tolerance of the loop (1e-5); a failure carries a failure status; the cases that
// settled when the thresholds were set must settle.
TEST(DefaultFlashSettling, FixedPointThresholds) {
  testing_support::StopThrows stop;
  struct Case {
    const char* threshold;
    std::vector<std::string> names;
    std::vector<double> kij;
    double t, p;
    std::vector<double> z;
    bool settles;  // the loop must end on the fixed point (else it may fail)
  };
  const std::vector<std::string> gas{"NITROGEN", "CARBON DIOXIDE", "HYDROGEN SULFIDE",
                                     "METHANE",  "ETHANE",         "PROPANE",
                                     "N-BUTANE", "N-PENTANE",      "N-HEXANE"};
  const std::vector<Case> cases{
      {"a quick fall of the K change (0.3): carbon dioxide / n-butane answered 16 % for 9.5 %",
       fluid_systems::carbonDioxideButane().componentNames(),
       fluid_systems::carbonDioxideButane().kij,
       344.3,
       8000.0,
       {0.7, 0.3},
       false},
      {"a creep of the fraction's moves (0.5): methane / propane answered 22.5 % for 21.2 %",
       fluid_systems::methanePropane().componentNames(),
       fluid_systems::methanePropane().kij,
       277.6,
       10000.0,
       {0.68, 0.32},
       false},
      {"a stalled pass (0.9): carbon dioxide / methane settles on the equilibrium",
       fluid_systems::carbonDioxideMethane().componentNames(),
       fluid_systems::carbonDioxideMethane().kij,
       220.0,
       6080.0,
       {0.2, 0.8},
       true},
      {"a pair of quick passes (0.09, last 0.5): the benchmark's dry gas ends as before",
       gas,
       std::vector<double>(36, 0.0),
       233.15,
       5000.0,
       {0.010 / 0.99, 0.020 / 0.99, 0.005 / 0.99, 0.800 / 0.99, 0.080 / 0.99, 0.040 / 0.99,
        0.020 / 0.99, 0.010 / 0.99, 0.005 / 0.99},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.threshold) + ", " + where(c.t, c.p, c.z));
    DefaultRouteProblem problem(c.names, c.kij, true, c.z);
    ASSERT_TRUE(problem.opened());
    const DefaultAnswer a = defaultFlash(c.t, c.p, c.z);
    if (a.ierr != 0) {
      EXPECT_FALSE(c.settles) << "status " << a.ierr;
      EXPECT_LT(a.ierr, 0);
      continue;
    }
    Real tm = 0.0L;
    const pr_reference::Phases ref =
        pr_reference::equilibrium(problem.eos(c.t, c.p), {c.z.begin(), c.z.end()}, &tm);
    ASSERT_EQ(ref.beta.size(), 2u);
    const std::size_t lighter = ref.z[0] > ref.z[1] ? 0 : 1;
    EXPECT_NEAR(a.fv, static_cast<double>(ref.beta[lighter]), 1e-5);
  }
}

}  // namespace
