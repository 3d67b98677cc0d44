// The bubble pressure (VFLASH type 6) of the carbon-dioxide flood with free water (a set that
// decants it) searched from starts far from the point. The route's own boundary search about
// the start reached a factor of 20 of P, and the scan of the route's flashes steps over every
// state with free water, which at these pressures is every state: at 340 and 380 K the calls
// from 50 and 200 kPa and from 5e5 and 5e6 kPa were refused -101 on every checked route, while
// the points (13,010.84 and 15,841.94 kPa) were answered from 8,000-30,000 kPa. A start is only
// a first guess: each of them is answered, on the route's own boundary (the set's water is no
// phase of its equation: its fixed-state flashes 1e-6 below the point hold vapour and 1e-6
// above none), at the point the near starts give, and alike on a freshly opened problem and
// after other calls in the same one.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "outside_feeds.hpp"
#include "routed_problem.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace free_water_far_starts {

constexpr std::int32_t kFixedState = 1, kBubbleAtT = 6;
constexpr std::int32_t kWater = 5;      // 1-based: the flood's last component
constexpr double kBeside = 1e-6;        // relative: the judging flashes either side of a point
constexpr double kPresent = 1e-9;       // a phase fraction above this is a phase
constexpr double kNearStart = 20000.0;  // kPa: a start the search answers from

// What a call gave: its status and the pressure (kPa, 0 where refused).
struct Outcome {
  std::int32_t ierr = 0;
  double p = 0.0;
};

Outcome call(std::int32_t type, double t, double kpa) {
  ::testing::internal::CaptureStdout();
  const exports_test::VflashCall v =
      exports_test::vflash(type, t, kpa, outside_feeds::carbonDioxideFloodFeed());
  ::testing::internal::GetCapturedStdout();
  return {v.ierr, v.ierr == 0 ? v.pOut / 1000.0 : 0.0};
}

// The vapour fraction of the route's fixed-state flash at T K and P kPa, -1 where it fails.
double vapourAt(double t, double kpa) {
  ::testing::internal::CaptureStdout();
  const exports_test::VflashCall v =
      exports_test::vflash(kFixedState, t, kpa, outside_feeds::carbonDioxideFloodFeed());
  ::testing::internal::GetCapturedStdout();
  return v.ierr == 0 ? v.fv : -1.0;
}

const std::vector<double> kTemperatures{340.0, 380.0};
const std::vector<double> kFarStarts{50.0, 200.0, 5e5, 5e6};  // kPa

TEST(FreeWaterFarStarts, BubblePressureFromFarStartsIsTheNearStartsPointInAnyOrder) {
  testing_support::StopThrows stop;
  const fluid_systems::FluidSystem& flood = outside_feeds::carbonDioxideFlood();
  for (const exports_test::NamedRoute& r : exports_test::freeWaterNamedRoutes()) {
    SCOPED_TRACE(r.name);
    testing_support::TempDir dir;
    fixtures::ProblemDescription d = exports_test::routedProblem(
        "flood", flood.components, flood.kij, 380.0, 10000.0,
        outside_feeds::carbonDioxideFloodFeed(), {r.liquidLiquid, r.switch41, r.switch45});
    exports_test::decantFreeWater(d, kWater);
    fixtures::buildProblem(dir.path(), d);
    for (const double t : kTemperatures) {
      // Each far call alone on a freshly opened problem.
      std::vector<Outcome> fresh;
      for (const double start : kFarStarts) {
        ASSERT_EQ(exports_test::openThroughExport(dir, "flood"), 0);
        fresh.push_back(call(kBubbleAtT, t, start));
        PACLOS();
      }
      // The same calls after a near start's, in one open problem, each judged.
      ASSERT_EQ(exports_test::openThroughExport(dir, "flood"), 0);
      const Outcome near = call(kBubbleAtT, t, kNearStart);
      ASSERT_EQ(near.ierr, 0);
      for (std::size_t k = 0; k < kFarStarts.size(); ++k) {
        SCOPED_TRACE("at " + std::to_string(t) + " K from " + std::to_string(kFarStarts[k]) +
                     " kPa");
        const Outcome after = call(kBubbleAtT, t, kFarStarts[k]);
        EXPECT_EQ(fresh[k].ierr, after.ierr) << "a fresh problem and after other calls";
        EXPECT_NEAR(fresh[k].p, after.p, 1e-9 * near.p) << "a fresh problem and after other calls";
        ASSERT_EQ(after.ierr, 0);
        EXPECT_NEAR(after.p / near.p, 1.0, 1e-7) << "the point from " << kNearStart << " kPa";
        EXPECT_GT(vapourAt(t, after.p * (1.0 - kBeside)), kPresent) << "no vapour below the point";
        EXPECT_EQ(vapourAt(t, after.p * (1.0 + kBeside)), 0.0) << "vapour above the point";
      }
      PACLOS();
    }
  }
}

}  // namespace free_water_far_starts
}  // namespace
