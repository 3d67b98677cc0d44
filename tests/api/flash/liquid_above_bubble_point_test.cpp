// Fixed-state flashes (VFLASH type 1) either side of a bubble point near the mixture's critical
// point, on every route that checks its answers, judged by the tests' own equation. Methane /
// n-butane / n-decane (Soave, pair coefficients 0.02, 0.04, 0) at 450 K, feed 0.375 0.5 0.125:
// up to 0.1 % above the bubble point, where the feed is a stable liquid, the substitution and
// Newton flashes (41 = 2 and -1) and the positive flash answered a split of 0.03 to 0.9 % of
// vapour, a stationary split whose Gibbs energy lies above the feed's. Its liquid lay within
// 1e-3 of the feed, where the answer check's trials stop, so no check saw it; and a bubble
// point searched on those trials was refused (-101).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "routed_problem.hpp"
#include "search_systems.hpp"
#include "support/fluid_systems.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace liquid_above_bubble {

using fixtures::CubicForm;
using search_systems::kCheckedRoutes;
using search_systems::Route;
using search_systems::SearchSystem;

const SearchSystem kMethaneButaneDecane =
    search_systems::searchSystem(fluid_systems::methaneButaneDecane());

// A fixed-state VFLASH of the feed Z at T (K) and P (kPa) on ROUTE, in a freshly opened problem
// of the Soave set with or without liquid-liquid K-values.
exports_test::VflashCall fixedState(bool liquidLiquid, Route route, double t, double p,
                                    const std::vector<double>& z) {
  return search_systems::fixedStateFlash(kMethaneButaneDecane, CubicForm::SoaveRedlichKwong,
                                         liquidLiquid, route, t, p, z);
}

// Each checked route answers the equation's equilibrium at pressures from 0.1 % below the
// bubble point to 0.3 % above it: the vapour and liquid below, the liquid alone above (a split
// there is above the feed in Gibbs energy, which the judge refutes).
TEST(LiquidAboveBubblePoint, EveryCheckedRouteAnswersTheEquilibriumEitherSide) {
  testing_support::StopThrows stop;
  constexpr double kT = 450.0;
  const std::vector<double> z{0.375, 0.5, 0.125};
  const double bubble = search_systems::phaseBoundary(
      kMethaneButaneDecane, CubicForm::SoaveRedlichKwong, z, true, kT, 15000.0, 11500.0, 11530.0,
      1e-11);
  // Relative distances from the bubble point: 1e-4 above it lies beside the 11,515 kPa where
  // 41 = 2 and -1 answered 0.83 % of vapour and the positive flash 0.027 %.
  const std::vector<double> offsets{-1e-3, -1e-4, 1e-4, 5e-4, 1e-3, 3e-3};
  for (const bool liquidLiquid : {false, true}) {
    for (const Route route : kCheckedRoutes) {
      for (const double offset : offsets) {
        const double p = bubble * (1.0 + offset);
        SCOPED_TRACE(testing::Message()
                     << (liquidLiquid ? "with" : "without") << " liquid-liquid K-values, 41 = "
                     << route.switch41 << ", 45 = " << route.switch45 << ", " << p << " kPa ("
                     << offset << " from the bubble point " << bubble << ")");
        const exports_test::VflashCall c = fixedState(liquidLiquid, route, kT, p, z);
        ASSERT_EQ(c.ierr, 0);
        const std::vector<phase_judge::Phase> phases = mixture_maps::answerPhases(c);
        const phase_judge::Verdict v = phase_judge::judge(
            search_systems::equationOf(kMethaneButaneDecane, CubicForm::SoaveRedlichKwong, kT, p),
            {z.begin(), z.end()}, phases);
        EXPECT_TRUE(v.stable() && v.balanced(1e-6L))
            << v.faults(1e-6L) << phase_judge::describe(phases);
        EXPECT_EQ(v.phases, offset < 0.0 ? 2U : 1U) << phase_judge::describe(phases);
      }
    }
  }
}

}  // namespace liquid_above_bubble
}  // namespace
