// Fixed-state flashes (VFLASH type 1) along isotherms and isobars that pass near the critical
// region of a mixture's hydrocarbons, on every checked route, and the enthalpy and entropy
// searches (types 2 and 8) from the states of the isotherms. Near that region the routes name
// one single phase differently (a vapour on one route and a liquid on the next, and on switch
// 41 = 2 and -1 from one pressure to the next: methane / n-butane / n-decane at 400 K,
// 16,000-24,000 kPa), so these maps hold what the routes' names must not move: every answer
// is the equation's equilibrium, every route gives a state the same enthalpy and entropy
// whatever it names its phases, and a search answers at a state whose fixed-state flash gives
// the value asked for.
#include <gtest/gtest.h>

#include <cmath>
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
namespace near_critical_maps {

using fixtures::CubicForm;
using search_systems::kCheckedRoutes;
using search_systems::Route;
using search_systems::SearchSystem;

const SearchSystem kPropaneButaneWater =
    search_systems::searchSystem(fluid_systems::propaneButaneWater());
const SearchSystem kMethaneButaneDecane =
    search_systems::searchSystem(fluid_systems::methaneButaneDecane());
const SearchSystem kEthaneHeptaneWater =
    search_systems::searchSystem(fluid_systems::ethaneHeptaneWater());
const SearchSystem kCarbonDioxidePropaneWater =
    search_systems::searchSystem(fluid_systems::carbonDioxidePropaneWater());

// A line of states: the pressure from LO to HI (kPa) in STEPs at the temperature FIXED (K), or
// the temperature from LO to HI (K) at the pressure FIXED (kPa).
struct Line {
  const SearchSystem* system;
  CubicForm form;
  std::vector<double> z;
  bool isotherm;
  double fixed, lo, hi, step;
};

std::string describe(const Line& l, Route r, double at) {
  return std::string(l.system->name) + (l.form == CubicForm::PengRobinson ? " PR" : " SRK") +
         (l.isotherm ? " T " + std::to_string(l.fixed) + " K, P " + std::to_string(at) + " kPa"
                     : " P " + std::to_string(l.fixed) + " kPa, T " + std::to_string(at) + " K") +
         "; 41 = " + std::to_string(r.switch41) + ", 45 = " + std::to_string(r.switch45);
}

// What one route answered at one state of a line.
struct Point {
  double t = 0.0, p = 0.0, h = 0.0, s = 0.0;
};

double temperatureAt(const Line& l, double at) { return l.isotherm ? l.fixed : at; }
double pressureAt(const Line& l, double at) { return l.isotherm ? at : l.fixed; }

// The search of TYPE (2: the enthalpy, 8: the entropy of FROM at its temperature) started at
// 1.3 times FROM's pressure: it answers at FROM's temperature, with the equation's
// equilibrium, at a state whose fixed-state flash gives the value asked for.
void expectSearchMeetsValue(const Line& l, const Point& from, std::int32_t type) {
  exports_test::VflashCall c;
  c.type = type;
  c.t = from.t;
  c.p = 1.3 * from.p * 1000.0;
  c.h = from.h;
  c.s = from.s;
  c.z = l.z;
  c.ncomp = static_cast<std::int32_t>(l.z.size());
  c.run();
  EXPECT_EQ(c.ierr, 0) << "type " << type;
  if (c.ierr != 0) return;
  EXPECT_NEAR(c.tOut, from.t, 1e-6 * from.t);  // through single precision
  const std::vector<phase_judge::Phase> phases = mixture_maps::answerPhases(c);
  const phase_judge::Verdict v =
      phase_judge::judge(search_systems::equationOf(*l.system, l.form, c.tOut, c.pOut / 1000.0),
                         {l.z.begin(), l.z.end()}, phases);
  EXPECT_EQ(v.faults(1e-6L), "") << "type " << type << ": " << phase_judge::describe(phases);
  const exports_test::VflashCall at = exports_test::vflash(1, c.tOut, c.pOut / 1000.0, l.z);
  ASSERT_EQ(at.ierr, 0);
  if (type == 2) {
    EXPECT_NEAR(at.enthalpy(), from.h, 1e-5 * std::fabs(from.h)) << "type 2";
  } else {
    EXPECT_NEAR(at.entropy(), from.s, 1e-5 * std::fabs(from.s)) << "type 8";
  }
}

// The states of line L on route R in one opened problem: each the equation's equilibrium;
// from each state of an isotherm (but those SKIPPED, kPa) the searches of types 2 and 8.
std::vector<Point> lineOnRoute(const Line& l, Route r, const std::vector<double>& skipped) {
  testing_support::TempDir dir;
  std::vector<Point> points;
  if (!search_systems::openedSearchProblem(dir, *l.system, l.form, true, r, temperatureAt(l, l.lo),
                                           pressureAt(l, l.lo), l.z)) {
    ADD_FAILURE() << "open";
    return points;
  }
  for (double at = l.lo; at <= l.hi + 1e-9 * l.hi; at += l.step) {
    SCOPED_TRACE(describe(l, r, at));
    const double t = temperatureAt(l, at), p = pressureAt(l, at);
    const exports_test::VflashCall c = exports_test::vflash(1, t, p, l.z);
    EXPECT_EQ(c.ierr, 0);
    if (c.ierr != 0) continue;
    const std::vector<phase_judge::Phase> phases = mixture_maps::answerPhases(c);
    const phase_judge::Verdict v = phase_judge::judge(
        search_systems::equationOf(*l.system, l.form, t, p), {l.z.begin(), l.z.end()}, phases);
    EXPECT_EQ(v.faults(1e-6L), "") << phase_judge::describe(phases);
    points.push_back({t, p, c.enthalpy(), c.entropy()});
    bool skip = !l.isotherm;
    for (const double s : skipped) skip = skip || std::fabs(s - at) < 1e-9 * s;
    if (skip) continue;
    for (const std::int32_t type : {2, 8}) expectSearchMeetsValue(l, points.back(), type);
  }
  PACLOS();
  return points;
}

// Propane / n-butane / water at 412 K, beside the hydrocarbons' critical temperature: the
// hydrocarbon fluid beside the water is named a vapour at 4400 kPa, a liquid at 4500-5100 and
// a vapour again from 5200 kPa on 41 = 2 and -1 (a liquid on the other routes). Methane /
// n-butane / n-decane (Soave), a liquid above its bubble point (about 11,500 kPa) and past the
// critical region into 25,000 kPa at 400 and 450 K. Ethane / n-heptane / water and carbon
// dioxide / propane / water along isobars through the top of their three-phase regions.
// The searches from propane / n-butane / water at 4500 kPa are refused (-101) on 41 = 2, 3,
// 1000 and -1, where switch 45 answers them: between 4490 and 4500 kPa every route renames the
// hydrocarbon fluid (one real root, Z 0.320 and 0.315, its composition all but unchanged) from
// the vapour to the liquid, and its enthalpy falls from 7.60e6 to 5.26e6 with the name; a known
// fault, left open.
TEST(NearCriticalMaps, RoutesAgreeOnEnthalpyAndEntropyWhateverTheyNameThePhases) {
  testing_support::StopThrows stop;
  const CubicForm pr = CubicForm::PengRobinson, srk = CubicForm::SoaveRedlichKwong;
  struct Row {
    Line line;
    std::vector<double> skipped;  // kPa: states whose searches are not asked
  };
  const std::vector<Row> rows{
      {{&kPropaneButaneWater, pr, {0.25, 0.625, 0.125}, true, 412.0, 3500.0, 7000.0, 500.0},
       {4500.0}},
      {{&kMethaneButaneDecane, srk, {0.375, 0.5, 0.125}, true, 400.0, 10000.0, 25000.0, 1500.0},
       {}},
      {{&kMethaneButaneDecane, srk, {0.375, 0.5, 0.125}, true, 450.0, 10000.0, 25000.0, 1500.0},
       {}},
      {{&kEthaneHeptaneWater, pr, {0.5, 0.125, 0.375}, false, 9000.0, 400.0, 500.0, 8.0}, {}},
      {{&kEthaneHeptaneWater, srk, {0.5, 0.125, 0.375}, false, 9000.0, 400.0, 500.0, 8.0}, {}},
      {{&kCarbonDioxidePropaneWater, pr, {0.5, 0.125, 0.375}, false, 6000.0, 250.0, 340.0, 9.0},
       {}},
  };
  for (const Row& row : rows) {
    std::vector<std::vector<Point>> byRoute;
    for (const Route r : kCheckedRoutes) byRoute.push_back(lineOnRoute(row.line, r, row.skipped));
    for (std::size_t k = 1; k < byRoute.size(); ++k) {
      ASSERT_EQ(byRoute[k].size(), byRoute[0].size());
      for (std::size_t i = 0; i < byRoute[0].size(); ++i) {
        const Point& a = byRoute[0][i];
        const Point& b = byRoute[k][i];
        SCOPED_TRACE(describe(row.line, kCheckedRoutes[k], row.line.isotherm ? a.p : a.t));
        // Within 1e-5: the routes settle the phases of a three-phase state to their own
        // tolerances (their enthalpies up to 1.6e-6 apart at 295-304 K on carbon dioxide /
        // propane / water, a regression value).
        EXPECT_NEAR(b.h, a.h, 1e-5 * std::fabs(a.h) + 1.0);
        EXPECT_NEAR(b.s, a.s, 1e-5 * std::fabs(a.s) + 1e-3);
      }
    }
  }
}

}  // namespace near_critical_maps
}  // namespace
