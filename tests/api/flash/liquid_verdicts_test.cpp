// The verdicts of the routes that check their answers, through VFLASH, against the tests' own
// long-double equation (support/phase_judge.hpp, support/peng_robinson_reference.hpp):
// - a gas and water whose water holds the heavy components at the K-value floor are answered,
//   not refused as a second liquid, on every checked route of a set without liquid-liquid
//   K-values;
// - two liquids in such a set are refused (-110) on every checked route, never reported as a
//   liquid and a "vapour", and a search whose trial flash meets them meets the refusal;
// - a gas and water beside a three-phase region carry no trace third phase;
// - a hydrocarbon liquid and water that the default flash splits are answered by the compare
//   mode and the positive flash too, and the Gibbs flash's split of a dense gas and water is
//   held to the vapour it lacks (systems no other test uses);
// - states near a critical point of the mixture, where a route's own flashes all fail, are
//   answered on every checked route, and two close phases beside water are converged;
// - a hydrocarbon liquid and free water in a set that decants water carry no "vapour" of
//   rounding's share (their judge on the free-water basis is the flash layer's,
//   tests/flash/multiphase/free_water_judge.hpp).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

using mixture_maps::MapState;
using mixture_maps::MapSystem;

using mixture_maps::mapSystem;

MapSystem sourGas() { return mapSystem(fluid_systems::sourGas()); }
MapSystem methaneHexaneWater() { return mapSystem(fluid_systems::methaneHexaneWater()); }
// Methane / n-decane / water with the water first.
MapSystem waterMethaneDecane() {
  return mapSystem(
      fluid_systems::reordered(fluid_systems::methaneDecaneWater(), {2, 0, 1}, "H2O/C1/nC10"));
}

struct Route {
  const char* name;
  bool liquidLiquid;
  std::int32_t switch41, switch45;
};

const Route kCompare{"41=3", false, 3, 0};
const Route kRouter{"41=2", false, 2, 0};
const Route kPositive{"41=1000", false, 1000, 0};
const Route kGibbs{"45=1", false, 0, 1};
const Route kRouterLiquidLiquid{"41=2 LL", true, 2, 0};
const Route kCompareLiquidLiquid{"41=3 LL", true, 3, 0};
const Route kPositiveLiquidLiquid{"41=1000 LL", true, 1000, 0};
const Route kGibbsLiquidLiquid{"45=1 LL", true, 0, 1};
const Route kNegative{"41=-1", false, -1, 0};
const Route kNegativeLiquidLiquid{"41=-1 LL", true, -1, 0};

// The problem of SYS on ROUTE, open through PAOPEN for the life of the object.
class OpenProblem {
 public:
  OpenProblem(const MapSystem& sys, const Route& route, const MapState& st,
              fixtures::CubicForm form = fixtures::CubicForm::PengRobinson) {
    fixtures::buildProblem(
        dir_.path(),
        exports_test::routedProblem("verdicts", sys.components, sys.kij, st.t, st.p, st.z,
                                    {route.liquidLiquid, route.switch41, route.switch45}, form));
    opened_ = exports_test::openThroughExport(dir_, "verdicts");
  }
  ~OpenProblem() { PACLOS(); }
  OpenProblem(const OpenProblem&) = delete;
  OpenProblem& operator=(const OpenProblem&) = delete;
  std::int32_t opened() const { return opened_; }

 private:
  testing_support::TempDir dir_;
  std::int32_t opened_ = -1;
};

// The stable equilibrium of the test's own equation at ST: its phases' amounts and
// compressibility factors.
pr_reference::Phases reference(const MapSystem& sys, const MapState& st) {
  return pr_reference::equilibrium(mixture_maps::equationOf(sys, st), {st.z.begin(), st.z.end()});
}

// Each state's answer on each route is status 0, a stable equilibrium of the test's own
// equation that balances to 1e-6, with as many phases as that equilibrium (PHASECOUNT). On
// the routes MAYFAIL a failure (-101) is let pass, its answers held to the same where it
// answers.
void expectEquilibriumAnswers(const MapSystem& sys, const std::vector<MapState>& states,
                              const std::vector<Route>& routes,
                              const std::vector<Route>& mayFail = {}, std::size_t phaseCount = 2) {
  testing_support::StopThrows stop;
  for (const MapState& st : states) {
    ASSERT_EQ(reference(sys, st).beta.size(), phaseCount) << st.t << " K, " << st.p << " kPa";
    std::vector<std::pair<Route, bool>> all;
    for (const Route& r : routes) all.emplace_back(r, false);
    for (const Route& r : mayFail) all.emplace_back(r, true);
    for (const auto& [r, failureLetPass] : all) {
      const std::string where = sys.name + ", " + r.name + ", " + std::to_string(st.t) + " K, " +
                                std::to_string(st.p) + " kPa";
      const OpenProblem open(sys, r, st);
      ASSERT_EQ(open.opened(), 0) << where;
      const exports_test::VflashCall c = exports_test::vflash(1, st.t, st.p, st.z);
      if (failureLetPass && c.ierr == -101) continue;
      ASSERT_EQ(c.ierr, 0) << where;
      const std::vector<phase_judge::Phase> phases = mixture_maps::answerPhases(c);
      const phase_judge::Verdict v = mixture_maps::judgeAnswer(sys, {c.ierr, st, phases});
      EXPECT_TRUE(v.stable() && v.balanced(1e-6L))
          << where << ": " << v.faults(1e-6L) << phase_judge::describe(phases);
      EXPECT_EQ(v.phases, phaseCount) << where << ": " << phase_judge::describe(phases);
    }
  }
}

// A gas and water whose stable state is those two, where the default flash leaves the heavy
// components in the water at the K-value floor (n-decane 1.6e-12 where its fugacity beside
// the gas puts it at 1e-21): the compare mode judged that answer as it came, found a
// hydrocarbon trial below the water's plane and refused the state as a second liquid (-110).
// Judged with those traces at their equal fugacity, the answer stands on every checked route.
TEST(CheckedVerdicts, GasAndWaterWithHeavyTracesAreAnswered) {
  const std::vector<MapState> states{
      {405.485,
       2583.03,
       {0.02890, 0.06483, 0.6028, 0.04543, 0.04263, 0.005739, 0.002905, 0.01513, 0.1917}},
      {397.7,
       1653.0,
       {0.033052, 0.050799, 0.67715, 0.028999, 0.032564, 0.0068035, 0.0027947, 0.010449, 0.15738}},
      {441.5,
       5522.0,
       {0.034921, 0.039887, 0.65557, 0.036219, 0.029508, 0.0061098, 0.0026544, 0.010449, 0.18468}},
      {400.2,
       4166.0,
       {0.018523, 0.038406, 0.70223, 0.047164, 0.034593, 0.003721, 0.0026467, 0.009563, 0.14316}}};
  expectEquilibriumAnswers(mixture_maps::wetGasSystem(), states,
                           {kCompare, kRouter, kPositive, kGibbs, kCompareLiquidLiquid});
}

// A gas and water beside the three-phase region of a sour gas: the positive flash left a
// hydrocarbon liquid of 9e-6 to 6e-5 of the feed beside them, which the check's trials,
// stopping near every phase of the answer, never refuted. No route returns it. (The compare
// mode's default flash may fail here, its liquid split cycling: a failure is not its answer.)
TEST(CheckedVerdicts, NoTracePhaseBesideGasAndWater) {
  const std::vector<double> lean{0.59135, 0.027318, 0.081098, 0.25578, 0.028134, 0.016316};
  const std::vector<MapState> states{
      {252.9, 3065.32, lean},
      {252.9, 3095.97, lean},
      {218.094, 1167.62, {0.7623, 0.03375, 0.04328, 0.1187, 0.02129, 0.02062}},
      {218.094, 1159.80, {0.7623, 0.03375, 0.04328, 0.1187, 0.02129, 0.02062}}};
  expectEquilibriumAnswers(
      sourGas(), states,
      {kPositiveLiquidLiquid, kRouterLiquidLiquid, kGibbsLiquidLiquid, kCompareLiquidLiquid}, {});
}

// Nitrogen, methane and n-octane (pair coefficients 0.036, 0.1, 0.04) at 200 K and 25,000 kPa:
// a gas and a liquid. The three-phase flash ended with a third phase of 3.3e-6 of the feed
// whose composition was the gas's own to 4e-8, converged to equal fugacities as a duplicate
// is; the check's trials stop near every phase, so nothing refuted it. The router merges a
// pair no lower than its mixture and judges the two phases left (mergePairAboveMix): no
// route returns a phase twice.
TEST(CheckedVerdicts, NoPhaseReturnedTwice) {
  const MapSystem sys = mapSystem(fluid_systems::nitrogenMethaneOctane());
  expectEquilibriumAnswers(
      sys, {{200.0, 25000.0, {0.5, 0.25, 0.25}}},
      {kRouter, kRouterLiquidLiquid, kNegative, kNegativeLiquidLiquid, kPositive,
       kPositiveLiquidLiquid, kCompare, kCompareLiquidLiquid, kGibbs, kGibbsLiquidLiquid});
}

// Hydrogen sulphide, n-pentane and water (pair coefficients 0.06, 0.04, 0.5, of the size such
// pairs take; the judge holds the answer to the same), whose stable state is a hydrocarbon
// liquid beside water. The default flash splits the liquid in its K-value loop, which stops
// on its own tolerance and leaves the two liquids up to about 2e-6 of the feed off its
// balance; the general flash refits such an answer after the router, but the compare mode and
// the positive flash, which end on the default flash, judged it before that refit and refused
// it (-101) at 16 of 372 states of a map where the three-phase flash, switch 45 and the
// default route answer. The answer is settled on the balance before it is judged.
TEST(CheckedVerdicts, LiquidAndWaterOfTheDefaultFlashAreAnsweredOnEveryRoute) {
  const MapSystem sys = mapSystem(fluid_systems::hydrogenSulphidePentaneWater());
  const std::vector<MapState> states{{280.0, 2000.0, {0.125, 0.25, 0.625}},
                                     {280.0, 10000.0, {0.25, 0.125, 0.625}},
                                     {320.0, 5000.0, {0.125, 0.25, 0.625}},
                                     {360.0, 10000.0, {0.125, 0.25, 0.625}}};
  expectEquilibriumAnswers(
      sys, states,
      {kCompareLiquidLiquid, kPositiveLiquidLiquid, kRouterLiquidLiquid, kGibbsLiquidLiquid});
}

// Nitrogen, n-butane and water (pair coefficients 0.08, 0.48, 0.5) at 280 K and 30,000 kPa: a
// gas of 92 % nitrogen, a dense nitrogen / n-butane phase and water. Switch 45 hands the feed
// to the Gibbs flash, whose check of its split found no trial below the plane the dense phase
// and the water share: the nearly pure trials were the water's, which holds n-butane only at a
// trace left out of its test, so no trial held n-butane, and their ends stopped the dense
// phase's own trials short. It answered the dense phase and water, status 0, a phase missing
// (tm -0.039). Every route answers the three phases.
TEST(CheckedVerdicts, GibbsFlashFindsTheGasBesideADensePhaseAndWater) {
  const MapSystem sys = mapSystem(fluid_systems::nitrogenButaneWater());
  const std::vector<MapState> states{{280.0, 30000.0, {0.125, 0.125, 0.75}},
                                     {280.0, 30000.0, {0.25, 0.25, 0.5}},
                                     {280.0, 30000.0, {0.375, 0.375, 0.25}}};
  expectEquilibriumAnswers(
      sys, states,
      {kGibbsLiquidLiquid, kRouterLiquidLiquid, kCompareLiquidLiquid, kPositiveLiquidLiquid}, {},
      3);
}

// States near a critical point of the mixture where a checked route's flashes all failed while
// the Gibbs flash (switch 45) answers: the substitution loops swing between one phase and a
// split for all their passes, and the Newton flash steps across the boundary into one phase.
// - Methane / n-butane / n-decane (pair coefficients 0.02, 0.04, 0) at 400 K and 25,000 kPa, a
//   stable liquid just inside its bubble point (Z 1.014): the three-phase flash and the
//   substitution flash failed, and the default flash ended its last pass at the whole liquid
//   with the liquid's words those of the pass's split, off the feed's balance: -101 on 41 = 2,
//   3 and -1 with liquid-liquid K-values, on 41 = 3 without.
// - Carbon dioxide / n-hexadecane (k 0.1) with 95 % carbon dioxide at 350 K and 20,000 kPa, a
//   dense carbon dioxide-rich phase and a liquid: the substitution flash's single liquid was
//   refuted, the Newton flash stepped into one phase and the default flash still crept at 100
//   passes: -101 on 41 = 2, 3 and -1 without liquid-liquid K-values, on 41 = 3 with them.
// A route whose flashes fail at the state answers with the Gibbs flash, which checks what it
// answers: every checked route gives the equilibrium.
TEST(CheckedVerdicts, NearCriticalStatesAreAnsweredOnEveryCheckedRoute) {
  const std::vector<Route> routes{kRouter,
                                  kCompare,
                                  kNegative,
                                  kPositive,
                                  kGibbs,
                                  kRouterLiquidLiquid,
                                  kCompareLiquidLiquid,
                                  kNegativeLiquidLiquid,
                                  kPositiveLiquidLiquid,
                                  kGibbsLiquidLiquid};
  const MapSystem butaneDecane = mapSystem(fluid_systems::methaneButaneDecane());
  expectEquilibriumAnswers(butaneDecane, {{400.0, 25000.0, {0.375, 0.25, 0.375}}}, routes, {}, 1);
  const MapSystem hexadecane = mapSystem(fluid_systems::carbonDioxideHexadecane());
  expectEquilibriumAnswers(hexadecane, {{350.0, 20000.0, {0.95, 0.05}}}, routes);
}

// Propane / n-butane / water (pair coefficients 0, 0.5, 0.5) at 4000 kPa near the hydrocarbons'
// critical point, beside water: the three-phase flash stopped on its K-values' change with the
// vapour's and the hydrocarbon liquid's ln f 7e-3 apart (vapour 0.474 where the equilibrium has
// 0.488), and its check, whose trials from either of the two close phases fell back onto the
// other, let it stand under status 0 on 41 = 2 and -1; the vapour-fraction search (type 12)
// ended on such an answer too. Every checked route answers the equilibrium.
TEST(CheckedVerdicts, CloseVapourAndLiquidBesideWaterAreConverged) {
  const MapSystem butanes = mapSystem(fluid_systems::propaneButaneWater());
  const std::vector<Route> routes{kRouterLiquidLiquid, kNegativeLiquidLiquid, kCompareLiquidLiquid,
                                  kPositiveLiquidLiquid, kGibbsLiquidLiquid};
  const std::vector<MapState> states{{410.29, 4000.0, {0.125, 0.5, 0.375}},
                                     {410.315, 4000.0, {0.125, 0.5, 0.375}}};
  expectEquilibriumAnswers(butanes, states, routes, {}, 3);
  // The vapour-fraction search from 300 K ends on the equilibrium at vapour fraction 0.5.
  testing_support::StopThrows stop;
  for (const Route& r : {kRouterLiquidLiquid, kNegativeLiquidLiquid}) {
    const MapState start{300.0, 4000.0, {0.125, 0.5, 0.375}};
    const OpenProblem open(butanes, r, start);
    ASSERT_EQ(open.opened(), 0) << r.name;
    exports_test::VflashCall c;
    c.type = 12;
    c.t = start.t;
    c.p = start.p * 1000.0;
    c.vfrac = 0.5;
    // The fraction steps by some 8e-6 from one temperature word to the next there: no word
    // meets 0.5 to 1e-6 (-1020), 1e-5 is met at a word.
    c.tol = 1e-5;
    c.z = start.z;
    c.ncomp = 3;
    c.run();
    ASSERT_EQ(c.ierr, 0) << r.name;
    const MapState at{c.tOut, c.pOut / 1000.0, start.z};
    const std::vector<phase_judge::Phase> phases = mixture_maps::answerPhases(c);
    const phase_judge::Verdict v = mixture_maps::judgeAnswer(butanes, {c.ierr, at, phases});
    EXPECT_TRUE(v.stable() && v.balanced(1e-6L))
        << r.name << " at " << c.tOut << " K: " << v.faults(1e-6L) << phase_judge::describe(phases);
    EXPECT_NEAR(c.fv, 0.5, 1e-4) << r.name;
  }
}

// Ethane / n-heptane / water (pair coefficients 0.01, 0.5, 0.5) and methane / carbon dioxide /
// n-heptane / water (0.1, 0.035, 0.1, 0.5, 0.2, 0.5), states where switch 45 failed (-101) and
// the three-phase flash (41 = 2) answers the test's own equilibrium. At 250 K the Gibbs
// flash's stability test failed outright: its accelerated substitution carried ln K of
// n-heptane beside a phase of nearly pure water from about 80 to 1165, a K no double holds. At
// 300 and 420 K the test split the feed into two phases each a sixth to a half water, which a
// trial of nearly pure water refutes (tm -1.5 to -5.4), and no three phases settled from that
// split. Both routes answer every state, with and without the set's
// liquid-liquid K-values where the stable state holds no second liquid; without them the
// Gibbs flash refuses a second liquid as the three-phase route does (-110, where it was -101).
TEST(CheckedVerdicts, GibbsFlashAnswersWhereTheThreePhaseFlashAnswers) {
  const MapSystem ethane = mapSystem(fluid_systems::ethaneHeptaneWater());
  const MapSystem methane = mapSystem(fluid_systems::methaneCarbonDioxideHeptaneWater());
  constexpr double kSixth = 1.0 / 6.0, kThird = 1.0 / 3.0;
  const std::vector<Route> both{kGibbsLiquidLiquid, kRouterLiquidLiquid};
  // A hydrocarbon liquid beside water.
  expectEquilibriumAnswers(ethane,
                           {{250.0, 2000.0, {0.125, 0.5, 0.375}},
                            {250.0, 9000.0, {0.625, 0.125, 0.25}},
                            {300.0, 500.0, {0.125, 0.75, 0.125}},
                            {420.0, 5000.0, {0.25, 0.5, 0.25}},
                            {300.0, 2595.4052, {0.5, 0.25, 0.25}}},
                           both);
  expectEquilibriumAnswers(methane, {{250.0, 15000.0, {kThird, kSixth, kSixth, kThird}}}, both);
  // A gas beside an aqueous liquid, on either set.
  expectEquilibriumAnswers(ethane, {{420.0, 9000.0, {0.5, 0.25, 0.25}}},
                           {kGibbsLiquidLiquid, kRouterLiquidLiquid, kGibbs, kRouter});
  // A gas, a hydrocarbon liquid and water.
  expectEquilibriumAnswers(
      ethane, {{250.0, 500.0, {0.5, 0.125, 0.375}}, {420.0, 6464.3603, {0.25, 0.25, 0.5}}}, both,
      {}, 3);
  // From the long state maps: water / methane / n-decane (its three phases, or a gas or
  // hydrocarbon liquid beside water).
  for (const MapState& st : std::vector<MapState>{{300.0, 10000.0, {0.4, 0.5, 0.1}},
                                                  {400.0, 20000.0, {0.2, 0.5, 0.3}},
                                                  {440.0, 5000.0, {0.3, 0.1, 0.6}},
                                                  {480.0, 10000.0, {0.3, 0.2, 0.5}}}) {
    const MapSystem water = waterMethaneDecane();
    expectEquilibriumAnswers(water, {st}, both, {}, reference(water, st).beta.size());
  }
  const std::vector<MapState> threePhases{{250.0, 1000.0, {kSixth, kSixth, kSixth, 0.5}},
                                          {250.0, 5000.0, {kSixth, kSixth, kSixth, 0.5}}};
  expectEquilibriumAnswers(methane, threePhases, both, {}, 3);
  testing_support::StopThrows stop;
  for (const MapState& st : threePhases) {
    for (const Route& r : {kGibbs, kRouter}) {
      const OpenProblem open(methane, r, st);
      ASSERT_EQ(open.opened(), 0) << r.name;
      ::testing::internal::CaptureStdout();
      const std::int32_t status = exports_test::vflash(1, st.t, st.p, st.z).ierr;
      const std::string said = ::testing::internal::GetCapturedStdout();
      EXPECT_EQ(status, -110) << r.name << ", " << st.p
                              << " kPa: the hydrocarbon liquid is a second liquid";
      // The refusal's line says what the status means (it gave only the number).
      EXPECT_NE(said.find("A SECOND LIQUID THE METHOD SET CANNOT REPORT (STATUS -110)"),
                std::string::npos)
          << said;
    }
  }
}

// Methane / n-butane / n-decane (pair coefficients 0.02, 0.04, 0) with Soave's equation at
// 340 K and 25,000 kPa, z 0.5 0.25 0.25: one dense phase. The Gibbs flash's stability test
// failed from its own trials (a trial's K-values beyond what a double holds), and the flash
// failed (-101) where the check finds the feed stable and every other checked route answers
// it. It answers the feed as one phase, the test's own Soave equation finding no phase below
// its plane.
TEST(CheckedVerdicts, GibbsFlashAnswersAStableFeedWhereItsTestFailed) {
  testing_support::StopThrows stop;
  const MapSystem sys = mapSystem(fluid_systems::methaneButaneDecane());
  const MapState st{340.0, 25000.0, {0.5, 0.25, 0.25}};
  std::vector<pr_reference::Component> components;
  for (const fixtures::ComponentSpec& e : sys.components) {
    components.push_back({e.criticalTemperature, e.criticalPressure, e.acentricFactor});
  }
  const pr_reference::SoaveRedlichKwong eos(components, {sys.kij.begin(), sys.kij.end()}, st.t,
                                            st.p);
  for (const Route& r : {kGibbsLiquidLiquid, kGibbs, kRouterLiquidLiquid}) {
    const OpenProblem open(sys, r, st, fixtures::CubicForm::SoaveRedlichKwong);
    ASSERT_EQ(open.opened(), 0) << r.name;
    const exports_test::VflashCall c = exports_test::vflash(1, st.t, st.p, st.z);
    ASSERT_EQ(c.ierr, 0) << r.name;
    const std::vector<phase_judge::Phase> phases = mixture_maps::answerPhases(c);
    ASSERT_EQ(phases.size(), 1U) << r.name << ": " << phase_judge::describe(phases);
    const phase_judge::Verdict v = phase_judge::judge(eos, {st.z.begin(), st.z.end()}, phases);
    EXPECT_TRUE(v.stable() && v.balanced(1e-6L))
        << r.name << ": " << v.faults(1e-6L) << phase_judge::describe(phases);
  }
}

// Two liquids in a set without liquid-liquid K-values: the substitution and Newton flashes
// (41 = 2) called the hydrocarbon liquid beside water their vapour, status 0, where the other
// checked routes refused the state. Every checked route refuses it (-110); the set that names
// liquid-liquid K-values reports the two liquids, a stable equilibrium of the test's equation.
TEST(CheckedVerdicts, TwoLiquidsAreRefusedOnEveryRouteOfASetWithoutThem) {
  testing_support::StopThrows stop;
  const MapSystem hexane = methaneHexaneWater(), decane = waterMethaneDecane();
  const std::vector<std::pair<const MapSystem*, MapState>> cases{
      {&hexane, {275.0, 3500.0, {0.06, 0.24, 0.70}}},
      {&hexane, {275.0, 10000.0, {0.1, 0.1, 0.8}}},
      {&hexane, {300.0, 10000.0, {0.1, 0.2, 0.7}}},
      {&decane, {350.0, 5000.0, {0.5, 0.01, 0.49}}}};
  for (const auto& [sys, st] : cases) {
    const std::string state =
        sys->name + ", " + std::to_string(st.t) + " K, " + std::to_string(st.p) + " kPa";
    // The test's own equilibrium: two dense phases.
    const pr_reference::Phases truth = reference(*sys, st);
    ASSERT_EQ(truth.beta.size(), 2U) << state;
    for (const phase_judge::Real z : truth.z) ASSERT_LT(z, 0.45L) << state;
    for (const Route& r : {kRouter, kCompare, kPositive, kGibbs}) {
      const OpenProblem open(*sys, r, st);
      ASSERT_EQ(open.opened(), 0) << state << ", " << r.name;
      const exports_test::VflashCall c = exports_test::vflash(1, st.t, st.p, st.z);
      EXPECT_EQ(c.ierr, -110) << state << ", " << r.name << ": fv " << c.fv << ", fl " << c.fl;
    }
    const OpenProblem open(*sys, kRouterLiquidLiquid, st);
    ASSERT_EQ(open.opened(), 0) << state;
    const exports_test::VflashCall c = exports_test::vflash(1, st.t, st.p, st.z);
    ASSERT_EQ(c.ierr, 0) << state << ", " << kRouterLiquidLiquid.name;
    EXPECT_EQ(c.fv, 0.0) << state << ": two liquids, no vapour";
    const std::vector<phase_judge::Phase> phases = mixture_maps::answerPhases(c);
    const phase_judge::Verdict v = mixture_maps::judgeAnswer(*sys, {c.ierr, st, phases});
    EXPECT_TRUE(v.stable() && v.balanced(1e-6L))
        << state << ": " << v.faults(1e-6L) << phase_judge::describe(phases);
  }
}

// Whether STATUS is a refusal for a second liquid: VFLASH's own (-110), or a search's that
// carries it as the status of its failed flash (type 12: its bubble-point flash, its
// dew-point flash, a flash of its search).
bool secondLiquidRefusal(std::int32_t status) {
  return status == -110 || status == -160 || status == -260 || status == -1110;
}

// The searches take their trial flashes from the router: one that passes the two liquids of
// methane / n-hexane / water at 275 K and 3500 kPa meets the refusal, where the substitution
// flash's "vapour" (the hexane-rich liquid) gave them a state to stop on. The enthalpy searched
// for is the two liquids' own, as the set that names liquid-liquid K-values reports them.
TEST(CheckedVerdicts, SearchesMeetTheTwoLiquidsRefusal) {
  testing_support::StopThrows stop;
  const MapSystem sys = methaneHexaneWater();
  const MapState st{275.0, 3500.0, {0.06, 0.24, 0.70}};
  double h = 0.0;
  {
    const OpenProblem open(sys, kRouterLiquidLiquid, st);
    ASSERT_EQ(open.opened(), 0);
    const exports_test::VflashCall c = exports_test::vflash(1, st.t, st.p, st.z);
    ASSERT_EQ(c.ierr, 0);
    h = c.fv * c.hv + c.fl * c.hl + c.fw * c.hw;
  }
  for (const Route& r : {kRouter, kPositive}) {
    const OpenProblem open(sys, r, st);
    ASSERT_EQ(open.opened(), 0) << r.name;
    struct Search {
      std::int32_t type;
      double t, p;  // K; Pa (the host's 1000 x kPa)
    };
    for (const Search& s : {Search{12, st.t, st.p * 1000.0}, Search{3, 280.0, st.p * 1000.0},
                            Search{2, st.t, 3600e3}}) {
      exports_test::VflashCall c;
      c.type = s.type;
      c.t = s.t;
      c.p = s.p;
      c.vfrac = 0.300029;  // the substitution flash's "vapour" fraction
      c.h = h;
      c.z = st.z;
      c.ncomp = 3;
      c.run();
      EXPECT_TRUE(secondLiquidRefusal(c.ierr))
          << r.name << ", type " << s.type << ": status " << c.ierr << ", T " << c.tOut << ", P "
          << c.pOut << ", fv " << c.fv;
    }
  }
}

// Methane, n-decane and water (pair coefficients 0, 0.5, 0.5) at 200 K and 10,000 kPa, z 0.3
// 0.2 0.5, in a set that decants free water, with and without liquid-liquid K-values: a
// hydrocarbon liquid and free water. With them the router's three-phase flash fails and its
// default flash answers with a "vapour" of 2.2e-16 of the feed (the rounding of 1 - the
// liquids' share, its composition never converged), which the free-water check tested as a
// phase and refused (-101) on every checked route. Each route answers now, with no vapour, the
// liquid and water of the free-water flash of the set without liquid-liquid K-values (another
// algorithm on the same model; to 1e-6, the export's single precision about 1e-7).
TEST(CheckedVerdicts, ALiquidAndFreeWaterCarryNoVapourOfRounding) {
  testing_support::StopThrows stop;
  const MapState st{200.0, 10000.0, {0.3, 0.2, 0.5}};
  const fluid_systems::FluidSystem& system = fluid_systems::methaneDecaneWater();
  const auto answer = [&st, &system](bool liquidLiquid, std::int32_t switch41) {
    fixtures::ProblemDescription d = exports_test::routedProblem(
        "freewater", system.components, system.kij, st.t, st.p, st.z, {liquidLiquid, switch41, 0});
    fixtures::MethodSetSpec& set = d.methodSets[0];
    set.options[0] += 100000;  // decant free water of the component in header word 1
    set.header[0] = 3;
    set.header[4] = 0;
    testing_support::TempDir dir;
    fixtures::buildProblem(dir.path(), d);
    EXPECT_EQ(exports_test::openThroughExport(dir, "freewater"), 0);
    const exports_test::VflashCall c = exports_test::vflash(1, st.t, st.p, st.z);
    PACLOS();
    return c;
  };
  const exports_test::VflashCall freeWaterFlash = answer(false, 2);
  ASSERT_EQ(freeWaterFlash.ierr, 0);
  EXPECT_EQ(freeWaterFlash.fv, 0.0);
  EXPECT_NEAR(freeWaterFlash.fw, 0.5, 1e-5);
  for (const std::int32_t switch41 : {2, 3, 1000, -1}) {
    SCOPED_TRACE("switch 41 = " + std::to_string(switch41));
    const exports_test::VflashCall c = answer(true, switch41);
    ASSERT_EQ(c.ierr, 0);
    EXPECT_EQ(c.fv, 0.0) << "no vapour";
    EXPECT_NEAR(c.fl, freeWaterFlash.fl, 1e-6);
    EXPECT_NEAR(c.fw, freeWaterFlash.fw, 1e-6);
    for (std::size_t i = 0; i < st.z.size(); ++i) {
      EXPECT_NEAR(c.x[i], freeWaterFlash.x[i], 1e-6) << "component " << i + 1;
      EXPECT_NEAR(c.fl * c.x[i] + c.fw * c.w[i], st.z[i], 1e-6) << "component " << i + 1;
    }
  }
}

}  // namespace
