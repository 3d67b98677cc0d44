// Each phase once and by one name (VFLASH type 1 on every checked route, with and without the
// liquid-liquid K-values): no answer holds one phase twice or a phase of no amount, a single
// phase has one name whichever flash answered, of a pair the vapour is the lighter, and a
// vapour-liquid split is answered as one by a set without liquid-liquid K-values. Every answer
// is held against the tests' own long-double equilibrium (support/peng_robinson_reference.hpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "routed_problem.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/fluid_systems.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace phases_once {

using mixture_maps::MapState;
using mixture_maps::MapSystem;
using pr_reference::Real;

// A fluid system of the tests' one home as the state maps' helpers take it.
MapSystem mapped(const fluid_systems::FluidSystem& f) { return {f.name, f.components, f.kij, {}}; }

// Carbon dioxide / n-decane with the pair coefficient 0.114 its near-critical splits were
// reported with.
MapSystem carbonDioxideDecane() {
  MapSystem s = mapped(fluid_systems::carbonDioxideDecane());
  s.name += " k 0.114";
  s.kij = {0.114};
  return s;
}

struct Answer {
  exports_test::VflashCall call;
  std::vector<phase_judge::Phase> phases;  // V, L, W words that hold some of the feed
};

Answer flashOn(const MapSystem& s, const MapState& st, const exports_test::NamedRoute& r) {
  testing_support::TempDir dir;
  fixtures::buildProblem(dir.path(),
                         exports_test::routedProblem("once", s.components, s.kij, st.t, st.p, st.z,
                                                     {r.liquidLiquid, r.switch41, r.switch45}));
  Answer a;
  if (exports_test::openThroughExport(dir, "once") != 0) return a;
  a.call = exports_test::vflash(1, st.t, st.p, st.z);
  PACLOS();
  if (a.call.ierr == 0) a.phases = mixture_maps::answerPhases(a.call);
  return a;
}

std::string describe(const MapSystem& s, const MapState& st, const exports_test::NamedRoute& r) {
  std::string text = s.name + " " + r.name + ", T " + std::to_string(st.t) + " K, P " +
                     std::to_string(st.p) + " kPa, z";
  for (const double v : st.z) text += " " + std::to_string(v);
  return text;
}

// The largest difference of a mole fraction between X and Y.
template <class A, class B>
Real apart(const A& x, const B& y) {
  Real d = 0.0L;
  for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
    d = std::max(d, std::fabs(static_cast<Real>(x[i]) - static_cast<Real>(y[i])));
  }
  return d;
}

// What is wrong with the answer's phases against the equation's equilibrium TRUTH: a phase
// below 1e-10 of the feed, two phases within 1e-3 of each other in every mole fraction (one
// phase twice), a phase count other than the equilibrium's, or a phase whose amount is more
// than 1e-6 from that of the equilibrium's phase nearest it.
std::string againstTruth(const std::vector<phase_judge::Phase>& phases,
                         const pr_reference::Phases& truth) {
  std::string out;
  for (std::size_t k = 0; k < phases.size(); ++k) {
    if (phases[k].amount < 1e-10L) out += "a phase of " + std::to_string(double(phases[k].amount)) + "; ";
    for (std::size_t l = k + 1; l < phases.size(); ++l) {
      if (apart(phases[k].x, phases[l].x) < 1e-3L) out += "one phase twice; ";
    }
  }
  if (phases.size() != truth.beta.size()) {
    return out + std::to_string(phases.size()) + " phases for the equilibrium's " +
           std::to_string(truth.beta.size());
  }
  for (const phase_judge::Phase& p : phases) {
    std::size_t nearest = 0;
    for (std::size_t k = 1; k < truth.x.size(); ++k) {
      if (apart(p.x, truth.x[k]) < apart(p.x, truth.x[nearest])) nearest = k;
    }
    if (std::fabs(p.amount - truth.beta[nearest]) > 1e-6L) {
      out += "amount " + std::to_string(double(p.amount)) + " for " +
             std::to_string(double(truth.beta[nearest])) + "; ";
    }
  }
  return out;
}

// Carbon dioxide / n-hexadecane came back on 41 = 2, 3 and -1 with the liquid-liquid K-values
// as a vapour of 0.000921 beside a liquid split, its second liquid the vapour's own
// composition; methane / carbon dioxide / hydrogen sulphide on 41 = 2 and -1 as two liquids of
// 0.5, each the feed. Every checked route answers each state with the equation's equilibrium,
// each phase once. (A vapour of 0.446874 for the first state is the split of the equation
// with the quadratic slope m(w) for n-hexadecane, w 0.717; with the heavy-component slope the
// equation here takes from w = 0.39849 on, the vapour is 0.457745.)
TEST(PhasesOnce, NoPhaseIsReturnedTwice) {
  testing_support::StopThrows stop;
  struct Row {
    MapSystem system;
    MapState state;
  };
  const std::vector<Row> rows{
      {mapped(fluid_systems::carbonDioxideHexadecane()), {310.0, 8000.0, {0.85, 0.15}}},
      {mapped(fluid_systems::acidGasRoundedConstants()),
       {267.5, 12076.0, {0.49895, 0.09873, 0.40232}}},
  };
  for (const Row& row : rows) {
    const pr_reference::PengRobinson eos = mixture_maps::equationOf(row.system, row.state);
    const std::vector<Real> feed(row.state.z.begin(), row.state.z.end());
    const pr_reference::Phases truth = pr_reference::equilibrium(eos, feed);
    std::vector<Answer> answers;
    for (const exports_test::NamedRoute& r : exports_test::checkedNamedRoutes()) {
      SCOPED_TRACE(describe(row.system, row.state, r));
      const Answer a = flashOn(row.system, row.state, r);
      ASSERT_EQ(a.call.ierr, 0);
      EXPECT_EQ(againstTruth(a.phases, truth), "") << phase_judge::describe(a.phases);
      EXPECT_EQ(phase_judge::judge(eos, feed, a.phases).faults(1e-6L), "")
          << phase_judge::describe(a.phases);
      if (!answers.empty()) {
        const exports_test::VflashCall& b = answers.front().call;
        EXPECT_NEAR(a.call.fv, b.fv, 1e-6);
        EXPECT_NEAR(a.call.fl, b.fl, 1e-6);
        EXPECT_NEAR(a.call.fw, b.fw, 1e-6);
      }
      answers.push_back(a);
    }
  }
}

// A dense methane-rich sour gas (Z 0.80) and the wet gas (Z 0.92), each one phase: the set
// with liquid-liquid K-values called them a vapour on 41 = 3 and 1000, every other checked
// route a liquid. Every route gives the one name the rule gives, the whole feed in its words:
// the vapour, each lying beyond the equation's critical volume (4.7 and 4.9 covolumes), though
// its phase identification parameter is just above 1 (1.015 and 1.05).
TEST(PhasesOnce, ASinglePhaseHasOneNameOnEveryRoute) {
  testing_support::StopThrows stop;
  struct Row {
    MapSystem system;
    MapState state;
  };
  const std::vector<Row> rows{
      {mapped(fluid_systems::sourGas()),
       {338.355320, 16851.100, {0.7654, 0.023774, 0.036056, 0.09895, 0.073061, 0.0027552}}},
      {mapped(fluid_systems::wetGas()),
       {479.604360, 19389.984,
        {0.047078, 0.016371, 0.58262, 0.12788, 0.033726, 0.021216, 0.0044884, 0.051926, 0.1147}}},
  };
  for (const Row& row : rows) {
    const pr_reference::PengRobinson eos = mixture_maps::equationOf(row.system, row.state);
    std::vector<Real> feed(row.state.z.begin(), row.state.z.end());
    Real sum = 0.0L;
    for (const Real v : feed) sum += v;
    for (Real& v : feed) v /= sum;
    ASSERT_EQ(pr_reference::equilibrium(eos, feed).beta.size(), 1U) << row.system.name;
    const bool vapour = mixture_maps::vapourByTheRule(eos, feed);
    EXPECT_TRUE(vapour) << row.system.name;
    for (const exports_test::NamedRoute& r : exports_test::checkedNamedRoutes()) {
      SCOPED_TRACE(describe(row.system, row.state, r));
      const Answer a = flashOn(row.system, row.state, r);
      ASSERT_EQ(a.call.ierr, 0);
      EXPECT_EQ(a.call.fv, vapour ? 1.0 : 0.0);
      EXPECT_EQ(a.call.fl, vapour ? 0.0 : 1.0);
      EXPECT_EQ(a.call.fw, 0.0);
      EXPECT_LT(apart(vapour ? a.call.y : a.call.x, feed), 1e-7L);
    }
  }
}

// Vapour-liquid splits near a critical point, and splits that follow without a break from a
// gas and a liquid at lower pressure: methane / n-butane / n-decane at 344.26 and 377.59 K
// (phases of 30.5 and 35.2 kg/kmol per unit Z), carbon dioxide / n-decane at 344.26 K near
// 14,100 kPa and the acid gas at 240 and 260 K. On every checked route, with or without the
// liquid-liquid K-values (a set without them refused some such splits as a second liquid,
// -110), the answer is the equation's split with the lighter phase in the vapour's words.
TEST(PhasesOnce, OfAPairTheVapourIsTheLighterOnEveryRoute) {
  testing_support::StopThrows stop;
  struct Row {
    MapSystem system;
    MapState state;
  };
  const std::vector<double> oil{0.862063, 0.052769, 0.085168};
  const std::vector<Row> rows{
      {mapped(fluid_systems::methaneButaneDecaneWithoutPairs()), {344.26, 29968.67, oil}},
      {mapped(fluid_systems::methaneButaneDecaneWithoutPairs()), {377.59, 29000.0, oil}},
      {carbonDioxideDecane(), {344.26, 13800.0, {0.9, 0.1}}},
      {carbonDioxideDecane(), {344.26, 14100.0, {0.9, 0.1}}},
      {mapped(fluid_systems::acidGasRoundedConstants()), {240.0, 8000.0, {0.5, 0.2, 0.3}}},
      {mapped(fluid_systems::acidGasRoundedConstants()), {260.0, 11000.0, {0.6, 0.1, 0.3}}},
  };
  for (const Row& row : rows) {
    const pr_reference::PengRobinson eos = mixture_maps::equationOf(row.system, row.state);
    const std::vector<Real> feed(row.state.z.begin(), row.state.z.end());
    const pr_reference::Phases truth = pr_reference::equilibrium(eos, feed);
    ASSERT_EQ(truth.beta.size(), 2U) << row.system.name << " at " << row.state.p << " kPa";
    for (const exports_test::NamedRoute& r : exports_test::checkedNamedRoutes()) {
      SCOPED_TRACE(describe(row.system, row.state, r));
      const Answer a = flashOn(row.system, row.state, r);
      ASSERT_EQ(a.call.ierr, 0);
      EXPECT_EQ(againstTruth(a.phases, truth), "") << phase_judge::describe(a.phases);
      ASSERT_GT(a.call.fv, 0.0);
      ASSERT_GT(a.call.fl, 0.0);
      EXPECT_LT(mixture_maps::massOverZ(row.system, eos, {a.call.y.begin(), a.call.y.end()}),
                mixture_maps::massOverZ(row.system, eos, {a.call.x.begin(), a.call.x.end()}));
    }
  }
}

// The one hydrocarbon phase of a set that decants water, on every route of that set, by one
// name, the single-phase rule's at the phase's own composition, water included, with free water
// beside it or without (the name the equation's set gives the same single phase):
// - beside free water, a dense gas of 0.78 methane (nitrogen to n-pentane) at 15,000 kPa: the
//   free-water flash (41 = 2, -1) called it a liquid at 265 K and a vapour at 280 and 310 K, the
//   routes whose answers the router converges on the free-water basis (41 = 3, 1000, 45) the
//   other way round;
// - all the water dissolved, no free water: the same gas with 0.5 % water at 400 and 450 K,
//   20,000 kPa, one phase that the equation's set named a liquid by its phase identification
//   parameter alone (1.12 and 1.02), was the free-water set's vapour on every route; beyond
//   the equation's critical volume (4.5 and 5.4 covolumes) it is the vapour of both sets;
// - the wet gas with 11.5 % water at 479.6 K and 19,390 kPa, one vapour in the equation's sets:
//   41 = 2 and -1 answered a liquid holding all the water, which the rule names the vapour,
//   and 41 = 3, 1000 and 45 the vapour beside 2.6 % free water, the vapour's saturated water
//   being less than the feed's.
// The water the phase holds follows its name (the vapour's saturated share or the liquid's), so
// a name that changed where the free water goes made the enthalpy jump at the water dew point
// (free_water_basis_test.cpp). On every route the same free water, and the answer keeps the
// feed's balance.
TEST(PhasesOnce, TheFreeWaterSetsHydrocarbonPhaseHasOneNameOnEveryRoute) {
  testing_support::StopThrows stop;
  const MapSystem gasWater = mapped(fluid_systems::naturalGasWater());
  const MapSystem wetGas = mapped(fluid_systems::wetGas());
  const std::vector<exports_test::NamedRoute> freeWaterRoutes{{"41=2", 2, 0, false},
                                                              {"41=-1", -1, 0, false},
                                                              {"41=3", 3, 0, false},
                                                              {"41=1000", 1000, 0, false},
                                                              {"45=1", 0, 1, false}};
  struct Row {
    const MapSystem* system;
    MapState state;
    bool freeWater;       // whether the set decants free water at the state
    bool equationSingle;  // whether the equation's set holds the feed as one phase
  };
  // ST with its mole fractions summed to 1, as the answer's balance is held against them.
  const auto normalised = [](MapState st) {
    double sum = 0.0;
    for (const double v : st.z) sum += v;
    for (double& v : st.z) v /= sum;
    return st;
  };
  // The natural gas with the share WATER of water.
  const auto wetted = [](double t, double p, double water) {
    std::vector<double> z;
    for (const double v : {0.02, 0.78, 0.08, 0.06, 0.04, 0.02}) z.push_back(v * (1.0 - water));
    z.push_back(water);
    return MapState{t, p, z};
  };
  const std::vector<Row> rows{
      {&gasWater, wetted(220.0, 15000.0, 0.05), true, false},
      {&gasWater, wetted(265.0, 15000.0, 0.05), true, false},
      {&gasWater, wetted(280.0, 15000.0, 0.05), true, false},
      {&gasWater, wetted(310.0, 15000.0, 0.05), true, false},
      {&gasWater, wetted(220.0, 15000.0, 0.3), true, false},
      {&gasWater, wetted(265.0, 15000.0, 0.3), true, false},
      {&gasWater, wetted(280.0, 15000.0, 0.3), true, false},
      {&gasWater, wetted(310.0, 15000.0, 0.3), true, false},
      {&gasWater, wetted(400.0, 20000.0, 0.005), false, true},
      {&gasWater, wetted(450.0, 20000.0, 0.005), false, true},
      {&wetGas,
       normalised({479.604360,
                   19389.984,
                   {0.047078, 0.016371, 0.58262, 0.12788, 0.033726, 0.021216, 0.0044884, 0.051926,
                    0.1147}}),
       true, true},
  };
  for (const Row& row : rows) {
    const MapSystem& system = *row.system;
    const MapState& st = row.state;
    const std::vector<double>& z = st.z;
    // A single phase: the equation's set names it by the single-phase rule, as the tests' own
    // rule does.
    const pr_reference::PengRobinson eos = mixture_maps::equationOf(system, st);
    if (row.equationSingle) {
      const Answer eq = flashOn(system, st, {"41=2 with liquid-liquid", 2, 0, true});
      ASSERT_EQ(eq.call.ierr, 0) << describe(system, st, freeWaterRoutes.front());
      const std::vector<Real> feed(z.begin(), z.end());
      ASSERT_EQ(pr_reference::equilibrium(eos, feed).beta.size(), 1U) << st.t << " K";
      ASSERT_EQ(eq.call.fv > 0.0, mixture_maps::vapourByTheRule(eos, feed)) << st.t << " K";
    }
    double firstWater = -1.0;  // the free water of the set's first route
    int firstName = -1;        // the name of the set's first route: 1 a vapour
    for (const exports_test::NamedRoute& r : freeWaterRoutes) {
      SCOPED_TRACE(describe(system, st, r));
      testing_support::TempDir dir;
      fixtures::ProblemDescription d =
          exports_test::routedProblem("freename", system.components, system.kij, st.t, st.p, st.z,
                                      {false, r.switch41, r.switch45});
      exports_test::decantFreeWater(d, static_cast<std::int32_t>(z.size()));
      fixtures::buildProblem(dir.path(), d);
      ASSERT_EQ(exports_test::openThroughExport(dir, "freename"), 0);
      const exports_test::VflashCall c = exports_test::vflash(1, st.t, st.p, st.z);
      PACLOS();
      ASSERT_EQ(c.ierr, 0);
      const std::string words =
          "V " + std::to_string(c.fv) + " L " + std::to_string(c.fl) + " W " + std::to_string(c.fw);
      EXPECT_EQ(c.fw > 0.0, row.freeWater) << words;
      ASSERT_NE(c.fv > 0.0, c.fl > 0.0) << words;
      const bool vapour = c.fv > 0.0;
      const std::vector<double>& phase = vapour ? c.y : c.x;
      EXPECT_EQ(vapour, mixture_maps::vapourByTheRule(eos, {phase.begin(), phase.end()})) << words;
      if (firstName < 0) firstName = vapour ? 1 : 0;
      EXPECT_EQ(vapour ? 1 : 0, firstName) << words;
      // The phase holds its name's saturated water on every route, the free water the rest.
      if (firstWater < 0.0) firstWater = c.fw;
      EXPECT_NEAR(c.fw, firstWater, 1e-6) << words;
      for (std::size_t i = 0; i < z.size(); ++i) {
        EXPECT_NEAR(c.fv * c.y[i] + c.fl * c.x[i] + c.fw * c.w[i], z[i], 1e-6)
            << "component " << i << ", " << words;
      }
    }
  }
}

}  // namespace phases_once
}  // namespace
