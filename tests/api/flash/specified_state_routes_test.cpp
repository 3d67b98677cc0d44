// The searches of an enthalpy (type 2), an entropy (type 8), a bubble point (type 7) and a
// vapour fraction (type 12) through VFLASH on every checked route of sets whose liquid-liquid
// K-values are their equation's: each answers where the others do, and its answer meets the
// request on the tests' own equation (support/peng_robinson_reference.hpp, judged by
// support/phase_judge.hpp). The enthalpy and entropy asked for are those the fixed-state flash
// of the same route gives at a state of the table, the search started beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "routed_problem.hpp"
#include "services/services.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace specified_state_routes {

using fixtures::CubicForm;

using exports_test::hydrogen;

struct System {
  const char* name;
  std::vector<fixtures::ComponentSpec> components;
  std::vector<double> kij;  // packed k(i, j), j < i, at i (i - 1) / 2 + j
};

System hydrogenMethanePropane() {
  return {"H2/C1/C3",
          {hydrogen(), fixtures::publishedComponent("METHANE"),
           fixtures::publishedComponent("PROPANE")},
          {0.02, 0.1, 0.03}};
}
System sourPentaneWater() {
  return {"H2S/nC5/H2O",
          {fixtures::publishedComponent("HYDROGEN SULFIDE"),
           fixtures::publishedComponent("N-PENTANE"), fixtures::publishedComponent("WATER")},
          {0.06, 0.04, 0.5}};
}
System ethaneHeptaneWater() {
  return {"C2/nC7/H2O",
          {fixtures::publishedComponent("ETHANE"), fixtures::publishedComponent("N-HEPTANE"),
           fixtures::publishedComponent("WATER")},
          {0.01, 0.5, 0.5}};
}

struct Route {
  std::int32_t switch41, switch45;
};
// The checked routes: the router's check on switch 41 = 2, 3, 1000 and -1, the Gibbs flash.
const std::vector<Route> kCheckedRoutes{{2, 0}, {3, 0}, {1000, 0}, {-1, 0}, {0, 1}};
// Without the Gibbs flash, which names the hydrogen-rich gas of these states a liquid and so
// gives it a liquid's enthalpy (its enthalpy at the states of the table is not the others').
const std::vector<Route> kRoutesButGibbs{{2, 0}, {3, 0}, {1000, 0}, {-1, 0}};

constexpr std::int32_t kEnthalpyAtT = 2, kBubbleAtP = 7, kEntropyAtT = 8, kVapourFraction = 12;

// One search: the system and its equation, the flash type, the state of the table (T K, P kPa)
// and the feed.
struct Search {
  const System* system;
  CubicForm form;
  std::int32_t type;
  double t, p;
  std::vector<double> z;
};

std::string describe(const Search& s, const Route& r) {
  return std::string(s.system->name) + (s.form == CubicForm::PengRobinson ? " PR" : " SRK") +
         " type " + std::to_string(s.type) + " at " + std::to_string(s.t) + " K, " +
         std::to_string(s.p) + " kPa; 41 = " + std::to_string(r.switch41) +
         ", 45 = " + std::to_string(r.switch45);
}

pr_reference::Cubic equationOf(const Search& s, double t, double p) {
  std::vector<pr_reference::Component> c;
  for (const fixtures::ComponentSpec& e : s.system->components) {
    c.push_back({e.criticalTemperature, e.criticalPressure, e.acentricFactor});
  }
  const pr_reference::Form form = s.form == CubicForm::PengRobinson
                                      ? pr_reference::Form::PengRobinson
                                      : pr_reference::Form::SoaveRedlichKwong;
  return pr_reference::Cubic(form, c, {s.system->kij.begin(), s.system->kij.end()}, t, p);
}

// The search S on route R in a freshly opened problem: types 2 and 8 ask for the enthalpy
// and entropy of the fixed-state flash at the table's state and start 1.3 times its
// pressure; types 7 and 12 start at the state (type 12 asks for a vapour fraction of 0.5).
// FIXED: the fixed-state flash at the state.
exports_test::VflashCall searched(const Search& s, const Route& r,
                                  exports_test::VflashCall& fixed, double tol = 1e-6) {
  testing_support::TempDir dir;
  fixtures::buildProblem(dir.path(), exports_test::routedProblem(
                                         "specified", s.system->components, s.system->kij, s.t,
                                         s.p, s.z, {true, r.switch41, r.switch45}, s.form));
  exports_test::VflashCall c;
  if (exports_test::openThroughExport(dir, "specified") != 0) return c;
  fixed = exports_test::vflash(1, s.t, s.p, s.z);
  c.type = s.type;
  c.t = s.t;
  c.p = s.p * 1000.0 * (s.type == kEnthalpyAtT || s.type == kEntropyAtT ? 1.3 : 1.0);
  c.h = fixed.enthalpy();
  c.s = fixed.entropy();
  c.vfrac = 0.5;
  c.tol = tol;
  c.z = s.z;
  c.ncomp = static_cast<std::int32_t>(s.z.size());
  c.run();
  PACLOS();
  return c;
}

// The fixed-state flash of S on route R at T K and P kPa.
exports_test::VflashCall fixedState(const Search& s, const Route& r, double t, double p) {
  testing_support::TempDir dir;
  fixtures::buildProblem(dir.path(), exports_test::routedProblem(
                                         "fixed", s.system->components, s.system->kij, t, p, s.z,
                                         {true, r.switch41, r.switch45}, s.form));
  exports_test::VflashCall c;
  if (exports_test::openThroughExport(dir, "fixed") != 0) return c;
  c = exports_test::vflash(1, t, p, s.z);
  PACLOS();
  return c;
}

// The answer C of S is an equilibrium of the test's equation at its own T and P.
void expectEquilibrium(const Search& s, const exports_test::VflashCall& c) {
  const phase_judge::Verdict v =
      phase_judge::judge(equationOf(s, c.tOut, c.pOut / 1000.0), {s.z.begin(), s.z.end()},
                         mixture_maps::answerPhases(c));
  EXPECT_EQ(v.faults(1e-6L), "") << phase_judge::describe(mixture_maps::answerPhases(c));
}

// Given T and an enthalpy (type 2) or an entropy (type 8), the pressure. Hydrogen / methane /
// propane: the enthalpy rises with the pressure at these temperatures (the hydrogen-rich gas
// lies above its inversion), where the search's march assumed it falls and ran away from the
// state until its steps ran out, and at 120 K / 1000 kPa and 180 K / 6000 kPa it passes through
// a least value near the state, so that no step of the march sees the residual change its
// sign: -101 on every route but the Gibbs flash's, where labels of its own had turned the
// march. The answer at 120 K is the other pressure of the same enthalpy (1105.06 kPa, past the
// least value at about 1050), at 180 K / 6000 kPa the least value itself. H2S / n-pentane /
// water: the entropy search's trial with two liquids was refined onto a state whose flash gives
// a vapour and a liquid, and its second liquid stayed in the phase vectors beside them (the
// balance refused: -101 on 41 = 2 and -1).
TEST(SpecifiedStateRoutes, EnthalpyAndEntropySearchesMeetTheValueOnEveryRoute) {
  testing_support::StopThrows stop;
  const System h2 = hydrogenMethanePropane(), sour = sourPentaneWater();
  struct Row {
    Search search;
    const std::vector<Route>* routes;
  };
  const std::vector<Row> rows{
      {{&h2, CubicForm::PengRobinson, kEnthalpyAtT, 120.0, 1000.0, {0.125, 0.125, 0.75}},
       &kRoutesButGibbs},
      {{&h2, CubicForm::PengRobinson, kEnthalpyAtT, 150.0, 10000.0, {0.25, 0.125, 0.625}},
       &kRoutesButGibbs},
      {{&h2, CubicForm::SoaveRedlichKwong, kEnthalpyAtT, 150.0, 10000.0, {0.25, 0.125, 0.625}},
       &kRoutesButGibbs},
      {{&h2, CubicForm::PengRobinson, kEnthalpyAtT, 180.0, 6000.0, {0.375, 0.125, 0.5}},
       &kRoutesButGibbs},
      {{&h2, CubicForm::SoaveRedlichKwong, kEnthalpyAtT, 180.0, 6000.0, {0.375, 0.125, 0.5}},
       &kRoutesButGibbs},
      {{&h2, CubicForm::SoaveRedlichKwong, kEnthalpyAtT, 180.0, 10000.0, {0.25, 0.25, 0.5}},
       &kRoutesButGibbs},
      {{&sour, CubicForm::SoaveRedlichKwong, kEntropyAtT, 400.0, 10000.0, {0.5, 0.125, 0.375}},
       &kCheckedRoutes},
  };
  for (const Row& row : rows) {
    for (const Route& route : *row.routes) {
      SCOPED_TRACE(describe(row.search, route));
      exports_test::VflashCall fixed;
      const exports_test::VflashCall c = searched(row.search, route, fixed);
      ASSERT_EQ(fixed.ierr, 0);
      EXPECT_EQ(c.ierr, 0);
      if (c.ierr != 0) continue;
      EXPECT_NEAR(c.tOut, row.search.t, 1e-6 * row.search.t);  // through single precision
      expectEquilibrium(row.search, c);
      // The fixed-state flash at the answer's state gives the value asked for.
      const exports_test::VflashCall at = fixedState(row.search, route, c.tOut, c.pOut / 1000.0);
      ASSERT_EQ(at.ierr, 0);
      if (row.search.type == kEnthalpyAtT) {
        EXPECT_NEAR(at.enthalpy(), fixed.enthalpy(), 1e-6 * std::fabs(fixed.enthalpy()));
      } else {
        EXPECT_NEAR(at.entropy(), fixed.entropy(), 1e-6 * std::fabs(fixed.entropy()));
      }
    }
  }
}

// A vapour fraction of 0.5. H2S / n-pentane / water (0.125 / 0.5 / 0.375) at 5000 kPa: the
// Gibbs flash names the hydrocarbon phase a liquid once the liquid beside the vapour has gone
// (above about 451 K), where the other routes name it the vapour, so its vapour fraction falls
// from about 0.7 to 0 there. The search's bracket from the bubble and the dew point closed on
// that fall (-1030); the fraction asked for lies below it (449.932 K, Peng-Robinson; 450.871 K,
// Soave). Ethane / n-heptane / water (0.5 / 0.125 / 0.375) at 9000 kPa, Soave: below the
// bubble point the three-phase and Gibbs flashes name the hydrocarbon liquid the vapour (a
// fraction of 0.64), so the fraction jumps there and the bracket closed on the jump, its
// bubble-point limit refused before that (415.328 K, three phases). Each is now found beside
// the jump, on every route the same state.
TEST(SpecifiedStateRoutes, VapourFractionIsFoundBesideAJumpOfTheFraction) {
  testing_support::StopThrows stop;
  const System sour = sourPentaneWater(), ethane = ethaneHeptaneWater();
  const std::vector<Search> searches{
      {&sour, CubicForm::PengRobinson, kVapourFraction, 280.0, 5000.0, {0.125, 0.5, 0.375}},
      {&sour, CubicForm::SoaveRedlichKwong, kVapourFraction, 280.0, 5000.0, {0.125, 0.5, 0.375}},
      {&ethane, CubicForm::SoaveRedlichKwong, kVapourFraction, 300.0, 9000.0,
       {0.5, 0.125, 0.375}},
  };
  for (const Search& s : searches) {
    std::vector<double> temperatures;
    for (const Route& route : kCheckedRoutes) {
      SCOPED_TRACE(describe(s, route));
      exports_test::VflashCall fixed;
      // Beside the jump the fraction steps by some 3e-6 from one temperature word to the next:
      // no word meets 0.5 to 1e-6 (-1020), 1e-5 is met at a word.
      const exports_test::VflashCall c = searched(s, route, fixed, 1e-5);
      EXPECT_EQ(c.ierr, 0);
      if (c.ierr != 0) continue;
      EXPECT_NEAR(c.fv, 0.5, 1e-3);
      expectEquilibrium(s, c);
      temperatures.push_back(c.tOut);
    }
    ASSERT_FALSE(temperatures.empty());
    const auto [lo, hi] = std::minmax_element(temperatures.begin(), temperatures.end());
    EXPECT_LE(*hi - *lo, 1e-5 * *hi);
  }
}

// The bubble point at 9000 kPa of ethane / n-heptane / water (0.5 / 0.125 / 0.375), Soave: the
// hydrocarbon liquid lies near its critical point, and the three-phase flash and the Gibbs flash
// name it the vapour beside the water below the bubble point (a pseudo-critical estimate),
// so the check of the point by fixed-state flashes on either side saw a vapour on both and
// refused it (-101 on 41 = 2, -1 and 45, where 3 and 1000 answered). The vapour on the side of
// fewer phases is now told by its composition: it is the liquid of the other side. The
// equation's bubble point is 400.4843 K, where every route now ends (the search stopped at
// 400.2548 K, 5.7e-4 short of it: BubblePointBoundary.*); held here to the window of the
// check by fixed-state flashes 0.1 % to either side.
TEST(SpecifiedStateRoutes, BubblePointOfALiquidNamedAVapourIsAnsweredOnEveryRoute) {
  testing_support::StopThrows stop;
  const System ethane = ethaneHeptaneWater();
  const Search s{&ethane, CubicForm::SoaveRedlichKwong, kBubbleAtP, 300.0, 9000.0,
                 {0.5, 0.125, 0.375}};
  // The equation's bubble point: where its stable state gains the vapour.
  const std::vector<pr_reference::Real> z(s.z.begin(), s.z.end());
  const auto phases = [&](double t) {
    return pr_reference::equilibrium(equationOf(s, t, s.p), z).beta.size();
  };
  double lo = 399.0, hi = 402.0;
  ASSERT_EQ(phases(lo), 2U);
  ASSERT_EQ(phases(hi), 3U);
  while (hi - lo > 1e-9 * hi) {
    const double mid = 0.5 * (lo + hi);
    (phases(mid) == 2U ? lo : hi) = mid;
  }
  std::vector<double> temperatures;
  for (const Route& route : kCheckedRoutes) {
    SCOPED_TRACE(describe(s, route));
    exports_test::VflashCall fixed;
    const exports_test::VflashCall c = searched(s, route, fixed);
    EXPECT_EQ(c.ierr, 0);
    if (c.ierr != 0) continue;
    EXPECT_EQ(c.fv, 0.0);
    EXPECT_NEAR(c.tOut, lo, 1e-3 * lo);
    expectEquilibrium(s, c);
    temperatures.push_back(c.tOut);
  }
  ASSERT_FALSE(temperatures.empty());
  const auto [first, last] = std::minmax_element(temperatures.begin(), temperatures.end());
  EXPECT_LE(*last - *first, 1e-6 * *last);
}

}  // namespace specified_state_routes
}  // namespace
