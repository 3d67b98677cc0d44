// The bubble pressure (VFLASH type 6) of a liquefied petroleum gas with 0.1 % water
// (outside_feeds_more.hpp) in its hydrocarbons' critical region, in a set that decants free
// water, on every free-water route. No free water stands there (the water's partial pressure
// some 4 kPa), and the route's own fixed-state flashes cross the boundary: at 405.76 K they hold
// vapour at 4170 kPa and none at 4190 kPa. They miss the vapour while it holds less than some
// 4e-4 of the feed, so that the last state with vapour held more than a boundary's trace, and
// every route refused the search from every start (-101). The point is the route's own boundary:
// its fixed-state flash 1e-6 below holds vapour and 1e-6 above none, and a far start gives the
// near start's point. Under the sanitizers the routes take the other starts in turn.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "outside_feeds_more.hpp"
#include "routed_problem.hpp"
#include "support/instrumented_turns.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace free_water_critical_lpg {

constexpr std::int32_t kFixedState = 1, kBubbleAtT = 6;
constexpr std::int32_t kWater = 5;  // 1-based: the LPG's last component
constexpr double kT = 405.7615044;  // K
constexpr double kBeside = 1e-6;    // relative: the judging flashes either side of the point
constexpr double kSameStarts = 1e-7;

// The route's VFLASH of the LPG by TYPE at kT and P kPa, its listing dropped.
exports_test::VflashCall call(std::int32_t type, double kpa) {
  ::testing::internal::CaptureStdout();
  const exports_test::VflashCall v =
      exports_test::vflash(type, kT, kpa, outside_feeds::wetPetroleumGasFeed());
  ::testing::internal::GetCapturedStdout();
  return v;
}

// Starts (kPa): beside the point on either side, and far on either side (the far one below it
// beyond the dew point too).
const std::vector<double> kStarts{4170.0, 4180.0, 3500.0, 4600.0};

TEST(FreeWaterCriticalLpg, BubblePressureIsTheRoutesOwnBoundaryFromNearAndFarStarts) {
  testing_support::StopThrows stop;
  const fluid_systems::FluidSystem& lpg = outside_feeds::wetPetroleumGas();
  const std::span<const exports_test::NamedRoute> routes = exports_test::freeWaterNamedRoutes();
  for (std::size_t ri = 0; ri < routes.size(); ++ri) {
    const exports_test::NamedRoute& r = routes[ri];
    SCOPED_TRACE(r.name);
    testing_support::TempDir dir;
    fixtures::ProblemDescription d = exports_test::routedProblem(
        "lpg", lpg.components, lpg.kij, kT, 4079.0, outside_feeds::wetPetroleumGasFeed(),
        {r.liquidLiquid, r.switch41, r.switch45});
    exports_test::decantFreeWater(d, kWater);
    fixtures::buildProblem(dir.path(), d);
    ASSERT_EQ(exports_test::openThroughExport(dir, "lpg"), 0);
    // The first start's point, judged by the route's own flashes beside it.
    const exports_test::VflashCall first = call(kBubbleAtT, kStarts[0]);
    ASSERT_EQ(first.ierr, 0) << "from " << kStarts[0] << " kPa";
    const double point = first.pOut / 1000.0;
    const exports_test::VflashCall below = call(kFixedState, point * (1.0 - kBeside));
    const exports_test::VflashCall above = call(kFixedState, point * (1.0 + kBeside));
    ASSERT_EQ(below.ierr, 0);
    ASSERT_EQ(above.ierr, 0);
    EXPECT_GT(below.fv, 0.0) << "no vapour below " << point << " kPa";
    EXPECT_EQ(above.fv, 0.0) << "vapour above " << point << " kPa";
    EXPECT_EQ(above.fw, 0.0) << "free water";
    for (std::size_t k = 1; k < kStarts.size(); ++k) {
      if (!testing_support::takesTurn(ri, routes.size(), k - 1, kStarts.size() - 1)) continue;
      const exports_test::VflashCall v = call(kBubbleAtT, kStarts[k]);
      ASSERT_EQ(v.ierr, 0) << "from " << kStarts[k] << " kPa";
      EXPECT_NEAR(v.pOut / 1000.0 / point, 1.0, kSameStarts) << "from " << kStarts[k] << " kPa";
    }
    PACLOS();
  }
}

}  // namespace free_water_critical_lpg
}  // namespace
