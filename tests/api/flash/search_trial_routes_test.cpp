// Searches that a route refused where the other checked routes of its set answer, through VFLASH
// on every checked route: each answers the state the others answer, on the tests' own equation
// (support/peng_robinson_reference.hpp, search_systems::phaseBoundary, and judged by
// support/phase_judge.hpp).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "routed_problem.hpp"
#include "search_systems.hpp"
#include "support/fluid_systems.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace search_trial_routes {

using search_systems::k2;
using search_systems::k3;
using search_systems::kCheckedRoutes;
using search_systems::kGibbs;
using search_systems::kMinus1;
using search_systems::kPositive;
using search_systems::Route;

using fixtures::CubicForm;
using search_systems::SearchSystem;


// One search: the system, its equation and whether the set names the equation's liquid-liquid
// K-values too; the flash type, the start (T K, P kPa) and the feed.
struct Search {
  const SearchSystem* system;
  CubicForm form;
  bool liquidLiquid;
  std::int32_t type;
  double t, p;
  std::vector<double> z;
};

std::string describe(const Search& s, Route r) {
  return std::string(s.system->name) + (s.form == CubicForm::PengRobinson ? " PR" : " SRK") +
         (s.liquidLiquid ? "" : " without liquid-liquid K-values") + " type " +
         std::to_string(s.type) + " from " + std::to_string(s.t) + " K, " + std::to_string(s.p) +
         " kPa; 41 = " + std::to_string(r.switch41) + ", 45 = " + std::to_string(r.switch45);
}

// The search S through VFLASH on route R in a freshly opened problem (type 12 asks for a
// vapour fraction of 0.5).
exports_test::VflashCall searched(const Search& s, Route r, double tol = 1e-6) {
  testing_support::TempDir dir;
  exports_test::VflashCall c;
  if (!search_systems::openedSearchProblem(dir, *s.system, s.form, s.liquidLiquid, r, s.t, s.p,
                                           s.z)) {
    return c;
  }
  c.type = s.type;
  c.t = s.t;
  c.p = s.p * 1000.0;
  c.vfrac = 0.5;
  c.tol = tol;
  c.z = s.z;
  c.ncomp = static_cast<std::int32_t>(s.z.size());
  c.run();
  PACLOS();
  return c;
}

// C's phases, which must be the judge's equilibrium of S's feed on S's equation at T K and
// P kPa.
std::vector<phase_judge::Phase> judgedAt(const Search& s, const exports_test::VflashCall& c,
                                         double t, double p) {
  const std::vector<phase_judge::Phase> phases = mixture_maps::answerPhases(c);
  const phase_judge::Verdict v = phase_judge::judge(
      search_systems::equationOf(*s.system, s.form, t, p), {s.z.begin(), s.z.end()}, phases);
  EXPECT_EQ(v.faults(1e-6L), "") << phase_judge::describe(phases);
  return phases;
}

// The same at the state C answers.
std::vector<phase_judge::Phase> judgedAtAnswer(const Search& s, const exports_test::VflashCall& c) {
  return judgedAt(s, c, c.tOut, c.pOut / 1000.0);
}

constexpr double kSixth = 1.0 / 6.0;

// The vapour-fraction search S (type 12, a fraction of 0.5) on every checked route: each
// answers the fraction within FRACTION, at the temperature of route REFERENCE within TEMPERATURE
// (relative) and at S's pressure, with the judge's equilibrium. Returns the phase count of
// REFERENCE's answer. TOL the calls' tolerance on the fraction.
std::size_t expectFractionOnEveryRoute(const Search& s, Route reference, double fraction,
                                       double temperature = 1e-6, double tol = 1e-6) {
  const exports_test::VflashCall first = searched(s, reference, tol);
  EXPECT_EQ(first.ierr, 0) << describe(s, reference);
  if (first.ierr != 0) return 0;
  for (const Route route : kCheckedRoutes) {
    SCOPED_TRACE(describe(s, route));
    const exports_test::VflashCall c = searched(s, route, tol);
    EXPECT_EQ(c.ierr, 0);
    if (c.ierr != 0) continue;
    EXPECT_NEAR(c.fv, 0.5, fraction);
    EXPECT_NEAR(c.tOut, first.tOut, temperature * first.tOut);
    EXPECT_NEAR(c.pOut, s.p * 1000.0, 1e-6 * s.p * 1000.0);
    judgedAtAnswer(s, c);
  }
  return mixture_maps::answerPhases(first).size();
}

// The fixed-state flash S (type 1) of a feed the equation splits into two phases, on every
// checked route: each answers the judge's equilibrium at S's state, and VAPOUR judges its
// vapour fraction (given the phases described).
template <typename Vapour>
void expectTwoPhasesOnEveryRoute(const Search& s, Vapour vapour) {
  const auto truth = pr_reference::equilibrium(
      search_systems::equationOf(*s.system, s.form, s.t, s.p), {s.z.begin(), s.z.end()});
  ASSERT_EQ(truth.beta.size(), 2U) << describe(s, k2);
  for (const Route route : kCheckedRoutes) {
    SCOPED_TRACE(describe(s, route));
    const exports_test::VflashCall c = searched(s, route);
    ASSERT_EQ(c.ierr, 0);
    vapour(c.fv, phase_judge::describe(judgedAt(s, c, s.t, s.p)));
  }
}

const SearchSystem kMethanePropaneDecane{
    "C1/C3/nC10", {"METHANE", "PROPANE", "N-DECANE"}, {0.0, 0.04, 0.0}};

// Dew points at a given pressure (type 5) of a heavy gas with some water, whose first
// condensate is a water-rich liquid. The positive flash and the Gibbs route took the search's
// trial flashes from the K-value loop alone, which took the gas for one liquid below the point
// and then fell onto the trivial solution (every K near 1), where the search's residual
// vanished: the search stopped at 435 K and the call was refused (-101), where switch 41 = 2,
// 3 and -1 answer the dew point. The compare mode, which answers each trial with the loop's
// flash after the substitution flash's, refused the dew point of methane / propane / n-decane
// (Soave, 12,000 kPa) that every other checked route answers. (There every route's point lies
// 2.2e-5 above the equation's, 473.22705 K for 473.21657 K: near the mixture's critical point
// the search's residual is flat, and it ends on its residual tolerance.) And the search stopped on its relative step tolerance 2.5e-6
// short of the root its step pointed to, on 41 = 2 and -1 (498.86092 K), where the compare mode
// ended on the step (498.85965 K). Every checked route answers all gas within 1e-6 of the
// point of switch 41 = 2, and (the heavy gas) within 1e-6 of the equation's dew point.
TEST(SearchTrialRoutes, DewPointsTheKValueLoopMissesOnEveryCheckedRoute) {
  testing_support::StopThrows stop;
  const std::vector<double> heptaneRich{kSixth, kSixth, 0.5, kSixth};
  struct DewCase {
    Search search;
    double lo, hi;  // a bracket of the equation's dew temperature
    double near;    // how near the equation's dew point the routes' point lies, relative
  };
  const std::vector<DewCase> cases = {
      {{&search_systems::kMethaneCarbonDioxideHeptaneWater, CubicForm::PengRobinson, false, 5,
        300.0, 15000.0, heptaneRich},
       498.0,
       499.5,
       1e-6},
      {{&search_systems::kMethaneCarbonDioxideHeptaneWater, CubicForm::PengRobinson, false, 5,
        250.0, 15000.0, heptaneRich},
       498.0,
       499.5,
       1e-6},
      {{&kMethanePropaneDecane, CubicForm::SoaveRedlichKwong, false, 5, 320.0, 12000.0,
        {0.375, 0.5, 0.125}},
       472.5,
       474.0,
       3e-5},
  };
  for (const DewCase& dew : cases) {
    const Search& s = dew.search;
    const double boundary = search_systems::phaseBoundary(*s.system, s.form, s.z, false, 0.0, s.p,
                                                          dew.lo, dew.hi, 1e-10);
    const exports_test::VflashCall first = searched(s, k2);
    ASSERT_EQ(first.ierr, 0) << describe(s, k2);
    for (const Route route : kCheckedRoutes) {
      SCOPED_TRACE(describe(s, route));
      const exports_test::VflashCall c = searched(s, route);
      EXPECT_EQ(c.ierr, 0);
      if (c.ierr != 0) continue;
      EXPECT_EQ(c.fv, 1.0);
      EXPECT_NEAR(c.tOut, first.tOut, 1e-6 * boundary);
      EXPECT_NEAR(c.tOut, boundary, dew.near * boundary);
      EXPECT_NEAR(c.pOut, s.p * 1000.0, 1e-6 * s.p * 1000.0);
      // The gas at the point is stable: the judge finds no phase below its tangent plane.
      judgedAtAnswer(s, c);
    }
  }
}

// The state of a vapour fraction of 0.5 (type 12) at a given pressure, from the feed's state,
// of hydrogen sulphide / carbon dioxide / water in the set with the equation's liquid-liquid
// K-values: a vapour, a hydrogen-sulphide-rich liquid and water at 356.40 K. The Gibbs route
// names the gas beside water two liquids for a little above the three-phase region (about 359 to
// 360.8 K at 8000 kPa), so that the enthalpies between the two names belong to no state of that
// route: the search's secant trial fell there, its enthalpy flash failed and ended the search
// (-1001), where every other checked route answers. So did carbon dioxide / propane / water at
// 6000 kPa, whose vapour and carbon-dioxide-rich liquid beside water are near their critical
// point (302.43 K). Every checked route answers the fraction asked for with the judge's
// equilibrium, within 1e-6 of the temperature of switch 41 = 2.
TEST(SearchTrialRoutes, VapourFractionBesideAStateTheRouteCannotReach) {
  testing_support::StopThrows stop;
  const SearchSystem sourWater{
      "H2S/CO2/H2O", {"HYDROGEN SULFIDE", "CARBON DIOXIDE", "WATER"}, {0.1, 0.04, 0.2}};
  const SearchSystem carbonDioxidePropaneWater =
      search_systems::searchSystem(fluid_systems::carbonDioxidePropaneWater());
  const std::vector<Search> searches = {
      {&sourWater, CubicForm::PengRobinson, true, 12, 260.0, 8000.0, {0.625, 0.125, 0.25}},
      {&carbonDioxidePropaneWater, CubicForm::PengRobinson, true, 12, 250.0, 6000.0,
       {0.625, 0.125, 0.25}},
  };
  for (const Search& s : searches) expectFractionOnEveryRoute(s, k2, 1e-6);
}

// Hydrocarbons near their critical point beside water, in the sets with the equation's
// liquid-liquid K-values: the hydrocarbon fluid beside the water is a liquid below the
// three-phase region (where a vapour appears from it) and a vapour above it (where a liquid
// condenses from it). The phases' pseudo-critical estimate named it the other way on either
// side: ethane / n-butane / water at 375 K and 5500 kPa a vapour on 41 = 2, -1 and 45 (the
// default, compare and positive flashes a liquid), propane / n-butane / water at 400.4 K and
// 4000 kPa a liquid on 45 (two liquids, every other route a vapour). Each answer stays the
// judge's equilibrium; only the names and the vapour fraction with them were wrong.
const SearchSystem kEthaneButaneWater{
    "C2/nC4/H2O", {"ETHANE", "N-BUTANE", "WATER"}, {0.01, 0.5, 0.5}};
const SearchSystem kPropaneButaneWater =
    search_systems::searchSystem(fluid_systems::propaneButaneWater());
const SearchSystem kCarbonDioxidePropaneWater =
    search_systems::searchSystem(fluid_systems::carbonDioxidePropaneWater());

TEST(SearchTrialRoutes, FluidBesideWaterIsNamedByItsOwnSaturation) {
  testing_support::StopThrows stop;
  struct Named {
    Search state;    // type 1 at the state
    bool vapour;     // whether the fluid beside the water is the vapour
  };
  const std::vector<Named> states = {
      {{&kEthaneButaneWater, CubicForm::PengRobinson, true, 1, 375.0, 5500.0, {0.25, 0.25, 0.5}},
       false},
      {{&kEthaneButaneWater, CubicForm::PengRobinson, true, 1, 377.5, 5500.0, {0.25, 0.25, 0.5}},
       false},
      {{&kPropaneButaneWater, CubicForm::PengRobinson, true, 1, 400.4, 4000.0,
        {0.375, 0.5, 0.125}},
       true},
      {{&kPropaneButaneWater, CubicForm::PengRobinson, true, 1, 401.0, 4000.0,
        {0.375, 0.5, 0.125}},
       true},
  };
  for (const Named& named : states) {
    expectTwoPhasesOnEveryRoute(named.state, [&](double fv, const std::string& phases) {
      if (named.vapour) {
        EXPECT_GT(fv, 0.5) << phases;
      } else {
        EXPECT_EQ(fv, 0.0) << phases;
      }
    });
  }
}

// The state of a vapour fraction of 0.5 (type 12) at a given pressure, inside the three-phase
// region of those systems, from a state above it. With the fluid misnamed on one side of the
// region, the fraction jumped there (between 0.507 and 0 for ethane / n-butane / water at
// 377.6 K) and so did the enthalpy of the Gibbs route's states (propane / n-butane / water: a
// state of two liquids at 400.4 K had the enthalpy of the three phases at 398.4 K): the search
// closed on the jump and was refused (-1030, or -1001 where its enthalpy flash failed), where
// the compare mode answered. Every checked route answers the fraction asked for with the judge's
// equilibrium, within 1e-6 of the temperature of the compare mode.
TEST(SearchTrialRoutes, VapourFractionAcrossTheTopOfTheThreePhaseRegion) {
  testing_support::StopThrows stop;
  const CubicForm pr = CubicForm::PengRobinson, srk = CubicForm::SoaveRedlichKwong;
  const std::vector<Search> searches = {
      {&kEthaneButaneWater, pr, true, 12, 390.0, 5500.0, {0.25, 0.25, 0.5}},
      {&kEthaneButaneWater, srk, true, 12, 390.0, 5500.0, {0.25, 0.25, 0.5}},
      {&kPropaneButaneWater, pr, true, 12, 395.0, 4000.0, {0.375, 0.125, 0.5}},
      {&kPropaneButaneWater, pr, true, 12, 412.0, 4000.0, {0.375, 0.5, 0.125}},
      {&kPropaneButaneWater, pr, true, 12, 416.0, 3500.0, {0.125, 0.625, 0.25}},
      {&kPropaneButaneWater, srk, true, 12, 420.0, 3500.0, {0.125, 0.75, 0.125}},
      {&kCarbonDioxidePropaneWater, pr, true, 12, 330.0, 6000.0, {0.5, 0.125, 0.375}},
      {&kCarbonDioxidePropaneWater, srk, true, 12, 250.0, 6000.0, {0.625, 0.125, 0.25}},
      // Propane / n-butane / water feeds of little propane at 4000 kPa, the state inside the
      // three-phase region just below a gas past its critical point (410.7-414.5 K, 5.7 to 6.6
      // covolumes): with that gas named a liquid, the Gibbs route's enthalpy flashes answered
      // one enthalpy at two temperatures, the fraction jumped and fell back along the search,
      // and it was refused (-1030, or -1001) from every start, where every other checked route
      // answered.
      {&kPropaneButaneWater, pr, true, 12, 300.0, 4000.0, {0.125, 0.5, 0.375}},
      {&kPropaneButaneWater, pr, true, 12, 340.0, 4000.0, {0.125, 0.75, 0.125}},
      {&kPropaneButaneWater, pr, true, 12, 420.0, 4000.0, {0.125, 0.625, 0.25}},
      {&kPropaneButaneWater, srk, true, 12, 300.0, 4000.0, {0.125, 0.5, 0.375}},
      {&kPropaneButaneWater, srk, true, 12, 380.0, 4000.0, {0.125, 0.75, 0.125}},
  };
  // Inside the three-phase region the fraction steps by up to 7e-6 from one temperature word
  // to the next: at a TOL of 1e-6 no word meets 0.5 at some of these states (-1020), 1e-5 is
  // met at a word.
  for (const Search& s : searches) {
    const std::size_t phases = expectFractionOnEveryRoute(s, k3, 1e-5, 1e-6, 1e-5);
    EXPECT_EQ(phases, 3U) << describe(s, k3);
  }
}

// Propane / n-butane beside water (Soave) at 4000 kPa, a vapour fraction of 0.5 (type 12): at
// 408.49 K the vapour and the hydrocarbon liquid beside the water lie near their critical point
// (0.238 and 0.209 propane) and the three-phase flash stopped with their fugacities 4.3e-4
// apart in ln f, below the 1e-3 at which it converged its answers: the vapour 0.499849 of the
// feed for the equation's 0.500677. The search closed on that answer on 41 = 2 and -1 (408.494 K,
// a trial 4.3e-4 below a phase's plane), 2e-3 K from the compare mode's point. The fixed-state
// flash there is the equation's three phases on every checked route, and the search from below
// and above the region answers the fraction on every route at the compare mode's temperature.
TEST(SearchTrialRoutes, VapourFractionWhereTwoPhasesBesideWaterNearlyMerge) {
  testing_support::StopThrows stop;
  const CubicForm srk = CubicForm::SoaveRedlichKwong;
  const std::vector<double> z{0.125, 0.375, 0.5};
  const Search state{&kPropaneButaneWater, srk, true, 1, 408.494, 4000.0, z};
  const auto truth = pr_reference::equilibrium(
      search_systems::equationOf(kPropaneButaneWater, srk, state.t, state.p), {z.begin(), z.end()});
  ASSERT_EQ(truth.beta.size(), 3U);
  // The equation's vapour: of the two hydrocarbon phases (water below half) the richer in
  // propane.
  pr_reference::Real vapour = 0.0L, propane = 0.0L;
  for (std::size_t k = 0; k < truth.beta.size(); ++k) {
    if (truth.x[k][2] < 0.5L && truth.x[k][0] > propane) {
      propane = truth.x[k][0];
      vapour = truth.beta[k];
    }
  }
  for (const Route route : kCheckedRoutes) {
    SCOPED_TRACE(describe(state, route));
    const exports_test::VflashCall c = searched(state, route);
    ASSERT_EQ(c.ierr, 0);
    const std::vector<phase_judge::Phase> phases = judgedAt(state, c, state.t, state.p);
    EXPECT_NEAR(c.fv, static_cast<double>(vapour), 1e-5) << phase_judge::describe(phases);
  }
  for (const double start : {300.0, 420.0}) {
    const std::size_t held =
        expectFractionOnEveryRoute({&kPropaneButaneWater, srk, true, 12, start, 4000.0, z}, k3, 1e-6);
    EXPECT_EQ(held, 3U);
  }
}

// Vapour fractions of 0.5 (type 12) at a given pressure in sets with the equation's
// liquid-liquid K-values. The three-phase flash's outer K-value loop answered a vapour and a
// liquid not converged to their equilibrium, with mole fractions summing to 1 +- 4e-6: they
// balanced the feed as they were, but the caller gets each phase normalised, and so they
// missed it by 1.0e-6 to 1.03e-6 on 41 = 2 and -1 (methane / n-butane / n-decane, Soave, at
// 528.98 K and 2000 kPa: the vapour 0.500001 for the equation's 0.50001), each search 1e-6 to
// 4e-6 of the temperature from the compare mode's.
// Every checked route answers the fraction with the phases as returned balancing the feed to
// 1e-6, at the compare mode's temperature.
TEST(SearchTrialRoutes, VapourFractionPhasesBalanceTheFeedAsReturned) {
  testing_support::StopThrows stop;
  const CubicForm pr = CubicForm::PengRobinson, srk = CubicForm::SoaveRedlichKwong;
  const SearchSystem methaneButaneDecane =
      search_systems::searchSystem(fluid_systems::methaneButaneDecane());
  const SearchSystem ethaneCarbonDioxideHexane =
      search_systems::searchSystem(fluid_systems::ethaneCarbonDioxideHexane());
  const SearchSystem carbonDioxideButaneDecane{
      "CO2/nC4/nC10", {"CARBON DIOXIDE", "N-BUTANE", "N-DECANE"}, {0.13, 0.1, 0.0}};
  const std::vector<Search> searches = {
      {&methaneButaneDecane, srk, true, 12, 340.0, 2000.0, {0.25, 0.125, 0.625}},
      {&ethaneCarbonDioxideHexane, pr, true, 12, 220.0, 1000.0, {0.125, 0.375, 0.5}},
      {&carbonDioxideButaneDecane, pr, true, 12, 230.0, 3000.0, {0.375, 0.25, 0.375}},
  };
  for (const Search& s : searches) expectFractionOnEveryRoute(s, k3, 1e-6);
}

// Propane / n-butane / water at 4000 kPa just above the top of its three-phase region (its
// hydrocarbon liquid gone at about 410.65 K), where the hydrocarbons lie past the end of their
// own tie lines: the gas beside the water is the vapour of the three phases below, and is named
// so on every checked route. The Gibbs flash called it a liquid from there to 414.5 K (the
// pseudo-critical estimate), reported it and the water as two liquids, and its enthalpy fell as
// the temperature rose.
TEST(SearchTrialRoutes, GasPastItsCriticalPointBesideWaterIsTheVapour) {
  testing_support::StopThrows stop;
  for (const double t : {411.0, 412.0, 414.0}) {
    const Search s{&kPropaneButaneWater, CubicForm::PengRobinson, true, 1, t, 4000.0,
                   {0.125, 0.5, 0.375}};
    expectTwoPhasesOnEveryRoute(
        s, [](double fv, const std::string& phases) { EXPECT_GT(fv, 0.6) << phases; });
  }
}

// Enthalpy and entropy searches at a given temperature (types 2 and 8, from 1.3 times the
// pressure) back to the state of a type-1 flash, of a heptane-rich liquid beside water far
// below its own saturation (ethane / n-heptane / water at 9000 kPa). The liquid was named by the
// negative flash of the liquid, which settled on the liquid's tie line with the water beside it
// (the liquid is in equilibrium with that water, so it lies at the line's end) and took the
// liquid, lighter than water, for a vapour: the type-1 flash answered "vapour" 0.627 and
// water, and the searches, whose trial flashes named the liquid a vapour at some pressures and
// a liquid at others, were refused (-101) on 41 = 2, -1, 1000 and 45 where the compare mode
// answered. Every checked route names the hydrocarbon a liquid and answers the search at the
// type-1 flash's pressure with the judge's equilibrium.
TEST(SearchTrialRoutes, EnthalpySearchesBesideWaterFarFromTheLiquidsSaturation) {
  testing_support::StopThrows stop;
  const SearchSystem ethaneHeptaneWater =
      search_systems::searchSystem(fluid_systems::ethaneHeptaneWater());
  const CubicForm pr = CubicForm::PengRobinson, srk = CubicForm::SoaveRedlichKwong;
  const std::vector<double> cool{0.125, 0.5, 0.375}, warm{0.25, 0.5, 0.25};
  std::vector<Search> searches;
  for (const CubicForm form : {pr, srk}) {
    for (const std::int32_t type : {2, 8}) {
      searches.push_back({&ethaneHeptaneWater, form, true, type, 350.0, 9000.0, cool});
      searches.push_back({&ethaneHeptaneWater, form, true, type, 420.0, 9000.0, warm});
    }
  }
  for (const Search& s : searches) {
    for (const Route route : kCheckedRoutes) {
      SCOPED_TRACE(describe(s, route));
      testing_support::TempDir dir;
      ASSERT_TRUE(search_systems::openedSearchProblem(dir, *s.system, s.form, s.liquidLiquid, route,
                                                      s.t, s.p, s.z));
      const exports_test::VflashCall state = exports_test::vflash(1, s.t, s.p, s.z);
      exports_test::VflashCall c;
      c.type = s.type;
      c.t = s.t;
      c.p = 1.3 * s.p * 1000.0;
      c.h = state.enthalpy();
      c.s = state.entropy();
      c.z = s.z;
      c.ncomp = static_cast<std::int32_t>(s.z.size());
      c.run();
      PACLOS();
      ASSERT_EQ(state.ierr, 0);
      // The hydrocarbon phase is a liquid beside the water.
      EXPECT_EQ(state.fv, 0.0);
      EXPECT_GT(state.fl, 0.5);
      EXPECT_EQ(c.ierr, 0);
      if (c.ierr != 0) continue;
      EXPECT_EQ(c.fv, 0.0);
      EXPECT_NEAR(c.tOut, s.t, 1e-6 * s.t);
      // Two liquids' enthalpy and entropy change little with the pressure: the searches'
      // tolerance on them leaves it within about 1e-5.
      EXPECT_NEAR(c.pOut, s.p * 1000.0, 1e-4 * s.p * 1000.0);
      judgedAtAnswer(s, c);
    }
  }
}

// The state of a vapour fraction of 0.5 (type 12) of carbon dioxide / propane / water at
// 500 kPa, half of it water: the fraction is 0.5 at the propane's dew point (about 253.9 K),
// where it changes fast with the enthalpy, so that the search's bracket closed on two enthalpy
// words next to each other, one of them 1.5e-6 from the fraction. The flash takes the enthalpy
// in single precision, so every trial between them was one of those two flashes; the search
// went on bisecting until its limit and was refused (-1020) on 41 = 2, -1, 1000 and switch 45,
// where the compare mode answered. Every checked route answers the fraction with the judge's
// equilibrium; the words next to each other leave the routes' fractions up to 1.2e-5 from 0.5 and
// their temperatures up to 2e-6 from the compare mode's (each route's bracket closes on its own
// pair of words).
TEST(SearchTrialRoutes, VapourFractionBetweenEnthalpyWordsNextToEachOther) {
  testing_support::StopThrows stop;
  const CubicForm pr = CubicForm::PengRobinson, srk = CubicForm::SoaveRedlichKwong;
  const std::vector<Search> searches = {
      {&kCarbonDioxidePropaneWater, pr, true, 12, 290.0, 500.0, {0.25, 0.25, 0.5}},
      {&kCarbonDioxidePropaneWater, pr, true, 12, 380.0, 500.0, {0.25, 0.25, 0.5}},
      {&kCarbonDioxidePropaneWater, srk, true, 12, 290.0, 500.0, {0.25, 0.25, 0.5}},
  };
  for (const Search& s : searches) expectFractionOnEveryRoute(s, k3, 2e-5, 5e-6);
}

}  // namespace search_trial_routes
}  // namespace
