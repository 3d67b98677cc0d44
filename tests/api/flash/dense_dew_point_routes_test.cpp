// Dew points at a given pressure (VFLASH type 5) of dense gases whose first condensate is a
// water-rich liquid, searched on every checked route of a method set: each route answers the
// point another route of the same set answers, on the boundary of the tests' own equation
// (support/peng_robinson_reference.hpp, search_systems::phaseBoundary). Near their
// pseudo-critical state the routes' fixed-state flashes labelled the gas beside the point as
// they liked (one liquid on the dry side, two liquids on the wet side), and the checks beside
// the point refused the search's answer (-101) on the routes whose labels were not a vapour's.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "routed_problem.hpp"
#include "search_systems.hpp"
#include "support/fluid_systems.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace dense_dew {

using search_systems::k2;
using search_systems::k3;
using search_systems::kCheckedRoutes;
using search_systems::kGibbs;
using search_systems::kMinus1;
using search_systems::kPositive;
using search_systems::Route;

using fixtures::CubicForm;
using search_systems::componentsOf;
using search_systems::kMethaneCarbonDioxideHeptaneWater;
using DewSystem = search_systems::SearchSystem;

const DewSystem kNitrogenButaneWater =
    search_systems::searchSystem(fluid_systems::nitrogenButaneWater());
const DewSystem kHydrogenSulphidePentaneWater =
    search_systems::searchSystem(fluid_systems::hydrogenSulphidePentaneWater());

// One dew point: the system, its equation and whether the set names it for the liquid-liquid
// K-values too; the pressure (kPa) and the start temperature (K); the feed; a bracket of the
// temperature that holds the equation's dew point; the routes searched (those that refused
// the search), and one that answered it.
struct DewCase {
  const DewSystem* system;
  CubicForm form;
  bool liquidLiquid;
  double p, tStart;
  std::vector<double> z;
  double lo, hi;
  std::vector<Route> routes;
  Route answered;
};

// The equation's dew point in the case's bracket, to 1e-10 of the temperature
// (search_systems::phaseBoundary).
double referenceDewPoint(const DewCase& dew) {
  return search_systems::phaseBoundary(*dew.system, dew.form, dew.z, false, 0.0, dew.p, dew.lo,
                                       dew.hi, 1e-10);
}

// The dew point of DEW searched through VFLASH on ROUTE in a freshly opened problem; WATER
// the problem's water component (0: the problem names none).
exports_test::VflashCall searched(const DewCase& dew, Route route, std::int32_t water = 0) {
  testing_support::TempDir dir;
  fixtures::ProblemDescription problem = exports_test::routedProblem(
      "densedew", componentsOf(*dew.system), dew.system->kij, dew.tStart, dew.p, dew.z,
      {dew.liquidLiquid, route.switch41, route.switch45}, dew.form);
  problem.waterComponent = water;
  fixtures::buildProblem(dir.path(), problem);
  exports_test::VflashCall c;
  if (exports_test::openThroughExport(dir, "densedew") != 0) return c;
  c.type = 5;
  c.t = dew.tStart;
  c.p = dew.p * 1000.0;
  c.z = dew.z;
  c.ncomp = static_cast<std::int32_t>(dew.z.size());
  c.run();
  PACLOS();
  return c;
}

std::string describe(const DewCase& dew, Route route) {
  return std::string(dew.system->name) + (dew.form == CubicForm::PengRobinson ? " PR" : " SRK") +
         (dew.liquidLiquid ? "" : " without liquid-liquid K-values") + " from " +
         std::to_string(dew.tStart) + " K, " + std::to_string(dew.p) +
         " kPa, switch 41 = " + std::to_string(route.switch41) +
         ", 45 = " + std::to_string(route.switch45);
}

constexpr double kSixth = 1.0 / 6.0, kThird = 1.0 / 3.0;

// Each refused route answers all gas, within the searches' tolerance of the equation's dew
// point and within 1e-6 of the route that answered before.
TEST(DenseDewPointRoutes, EveryCheckedRouteAnswersTheDewPointAnotherAnswers) {
  testing_support::StopThrows stop;
  const std::vector<double> feedA{0.125, 0.5, 0.375}, feedB{0.25, 0.5, 0.25};
  const std::vector<double> heptane{kSixth, kThird, kThird, kSixth};
  const std::vector<DewCase> cases = {
      {&kNitrogenButaneWater,
       CubicForm::PengRobinson,
       true,
       30000.0,
       320.0,
       feedA,
       569.0,
       571.0,
       {k2, k3, kPositive, kMinus1},
       kGibbs},
      {&kNitrogenButaneWater,
       CubicForm::PengRobinson,
       false,
       30000.0,
       320.0,
       feedA,
       569.0,
       571.0,
       {k3, kPositive},
       k2},
      {&kNitrogenButaneWater,
       CubicForm::PengRobinson,
       true,
       30000.0,
       370.0,
       feedB,
       540.0,
       541.5,
       {k2, k3, kPositive, kMinus1},
       kGibbs},
      {&kNitrogenButaneWater,
       CubicForm::SoaveRedlichKwong,
       true,
       30000.0,
       320.0,
       feedA,
       566.0,
       568.0,
       {k2, k3, kPositive, kMinus1},
       kGibbs},
      {&kNitrogenButaneWater,
       CubicForm::SoaveRedlichKwong,
       false,
       30000.0,
       370.0,
       feedB,
       537.0,
       539.0,
       {k3, kPositive},
       k2},
      {&kMethaneCarbonDioxideHeptaneWater,
       CubicForm::PengRobinson,
       true,
       15000.0,
       380.0,
       heptane,
       487.0,
       488.0,
       {k2, kMinus1},
       k3},
      {&kMethaneCarbonDioxideHeptaneWater,
       CubicForm::SoaveRedlichKwong,
       true,
       15000.0,
       250.0,
       heptane,
       485.5,
       486.5,
       {k2, k3, kPositive, kMinus1},
       kGibbs},
      {&kHydrogenSulphidePentaneWater,
       CubicForm::SoaveRedlichKwong,
       true,
       10000.0,
       320.0,
       feedA,
       515.5,
       516.5,
       {kPositive, kGibbs},
       k2},
  };
  for (const DewCase& dew : cases) {
    const double boundary = referenceDewPoint(dew);
    const exports_test::VflashCall before = searched(dew, dew.answered);
    ASSERT_EQ(before.ierr, 0) << describe(dew, dew.answered);
    for (const Route route : dew.routes) {
      SCOPED_TRACE(describe(dew, route));
      const exports_test::VflashCall c = searched(dew, route);
      EXPECT_EQ(c.ierr, 0);
      if (c.ierr != 0) continue;
      EXPECT_EQ(c.fv, 1.0);
      EXPECT_NEAR(c.tOut, boundary, 1e-5 * boundary);
      EXPECT_NEAR(c.tOut, before.tOut, 1e-6 * boundary);
    }
  }
}

// The same gases in problems that name their water component, where a dew point whose first
// condensate is water-rich is carried onto the water boundary (the gas's tangent-plane trial
// of a water-rich liquid turning). There the carried point's check took the fixed-state
// flash's own K-values on the boundary (K = 1 from the Gibbs flash, the feed's from a
// one-phase answer) and refused it, and the call answered the dry end of the flashes' bracket
// instead: 0.02 K inside the two-phase region under status 0, with 8.5e-5 of the feed as a
// water-rich liquid (methane / carbon dioxide / n-heptane / water, 487.4154 K for 487.4362 K on
// 41 = 2, -1 and 45), or not at all (-101), or 1.7e-6 off the boundary where the search's own
// end stood. Every checked route of both sets answers all gas on the equation's boundary.
TEST(DenseDewPointRoutes, DewPointsOfAGasWhoseWaterIsNamedLieOnTheWaterBoundary) {
  testing_support::StopThrows stop;
  const std::vector<double> feedA{0.125, 0.5, 0.375}, feedB{0.25, 0.5, 0.25};
  const std::vector<double> heptane{kSixth, kThird, kThird, kSixth};
  const std::vector<double> heptaneRich{kSixth, kSixth, 0.5, kSixth};
  const std::vector<Route>& every = kCheckedRoutes;
  struct NamedWater {
    DewCase dew;
    std::int32_t water;
  };
  const std::vector<NamedWater> cases = {
      {{&kNitrogenButaneWater, CubicForm::PengRobinson, true, 30000.0, 320.0, feedA, 569.0, 571.0,
        every, k2},
       3},
      {{&kNitrogenButaneWater, CubicForm::PengRobinson, false, 30000.0, 320.0, feedA, 569.0, 571.0,
        every, k2},
       3},
      {{&kNitrogenButaneWater, CubicForm::SoaveRedlichKwong, true, 30000.0, 370.0, feedB, 537.0,
        539.0, every, k2},
       3},
      {{&kMethaneCarbonDioxideHeptaneWater, CubicForm::PengRobinson, true, 15000.0, 380.0, heptane,
        487.0, 488.0, every, k2},
       4},
      {{&kMethaneCarbonDioxideHeptaneWater, CubicForm::PengRobinson, false, 15000.0, 380.0, heptane,
        487.0, 488.0, every, k2},
       4},
      {{&kMethaneCarbonDioxideHeptaneWater, CubicForm::SoaveRedlichKwong, true, 15000.0, 250.0,
        heptane, 485.5, 486.5, every, k2},
       4},
      {{&kMethaneCarbonDioxideHeptaneWater, CubicForm::PengRobinson, false, 15000.0, 300.0,
        heptaneRich, 498.0, 499.5, every, k2},
       4},
      {{&kHydrogenSulphidePentaneWater, CubicForm::SoaveRedlichKwong, true, 10000.0, 320.0, feedA,
        515.5, 516.5, every, k2},
       3},
  };
  for (const NamedWater& named : cases) {
    const double boundary = referenceDewPoint(named.dew);
    for (const Route route : named.dew.routes) {
      SCOPED_TRACE(describe(named.dew, route) + ", water named");
      const exports_test::VflashCall c = searched(named.dew, route, named.water);
      EXPECT_EQ(c.ierr, 0);
      if (c.ierr != 0) continue;
      EXPECT_EQ(c.fv, 1.0);
      EXPECT_NEAR(c.tOut, boundary, 1e-6 * boundary);
    }
  }
}

}  // namespace dense_dew
}  // namespace
