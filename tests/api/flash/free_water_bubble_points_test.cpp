// Bubble points (VFLASH types 6 and 7) and dew temperatures (type 5) of a feed with free water,
// on every checked route of a set that decants it, held to the boundary of the route's own
// fixed-state flashes: the flash 1e-6 (relative) to one side of the point holds the incipient
// phase and the flash 1e-6 to the other side none. The set's water is no phase of its equation,
// so the route's own flashes are the judge.
//
// The carbon-dioxide flood (outside_feeds.hpp) at 380 K: the type-1 flashes hold vapour up to
// 15,841.94 kPa; the bubble pressure searched from 20,000 kPa was answered at 15,846.25 kPa
// on 41 = 2, -1, 1000 and 45 (15,842.26 on 41 = 3), inside the liquid, and from 30,000 kPa
// refused. At 340 K the search from 8000 kPa answered 13,012.36 kPa on 41 = 2 and -1 where
// the route's own flash shows the vapour vanish at 13,010.84, and refused from 20,000 kPa; the
// bubble temperature at 13,000 kPa was 339.883 K for the flashes' 339.897 K. The flashes 0.1 %
// to either side confirmed each of those points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "outside_feeds.hpp"
#include "routed_problem.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace free_water_bubble_points {

constexpr std::int32_t kFixedState = 1, kDewAtP = 5, kBubbleAtT = 6, kBubbleAtP = 7;
constexpr std::int32_t kWater = 5;  // 1-based: the flood's last component
constexpr double kBeside = 1e-6;    // relative: the judging flashes either side of a point
constexpr double kPresent = 1e-9;   // a phase fraction above this is a phase

class FreeWaterBubblePoints : public ::testing::TestWithParam<std::size_t> {
 protected:
  static void SetUpTestSuite() {
    const fluid_systems::FluidSystem& flood = outside_feeds::carbonDioxideFlood();
    for (const exports_test::NamedRoute& r : exports_test::freeWaterNamedRoutes()) {
      fixtures::ProblemDescription d =
          exports_test::routedProblem("flood", flood.components, flood.kij, 380.0, 10000.0,
                                      outside_feeds::carbonDioxideFloodFeed(),
                                      {r.liquidLiquid, r.switch41, r.switch45});
      exports_test::decantFreeWater(d, kWater);
      dirs_.push_back(std::make_unique<testing_support::TempDir>());
      fixtures::buildProblem(dirs_.back()->path(), d);
    }
  }
  static void TearDownTestSuite() { dirs_.clear(); }
  void SetUp() override {
    ASSERT_EQ(exports_test::openThroughExport(*dirs_[GetParam()], "flood"), 0);
  }
  void TearDown() override { PACLOS(); }

  static inline std::vector<std::unique_ptr<testing_support::TempDir>> dirs_;
};

// VFLASH of TYPE on the flood's feed at T K and P kPa, its lines captured into LINES.
exports_test::VflashCall flash(std::int32_t type, double t, double kpa, std::string* lines) {
  ::testing::internal::CaptureStdout();
  exports_test::VflashCall c =
      exports_test::vflash(type, t, kpa, outside_feeds::carbonDioxideFloodFeed());
  const std::string said = ::testing::internal::GetCapturedStdout();
  if (lines != nullptr) *lines = said;
  return c;
}

// The incipient phase's share in a type-1 flash: the vapour of a bubble point, the hydrocarbon
// liquid of a dew point (free water, where it lies beside the gas, is no incipient phase).
double incipient(const exports_test::VflashCall& c, bool dew) { return dew ? c.fl : c.fv; }

struct Row {
  std::int32_t type;
  double given;                // K for type 6, kPa for types 5 and 7
  std::vector<double> starts;  // kPa for type 6, K for types 5 and 7
  bool incipientAbove;         // the incipient phase forms as the found T or P rises
};

// Each answer lies on the route's own boundary (the flash kBeside below and above it differ by
// the incipient phase, on the side it forms), is all the feed's liquid (or gas) with free water
// beside it, and is the same point from every start.
void expectOnOwnBoundary(const Row& row) {
  const bool findsP = row.type == kBubbleAtT, dew = row.type == kDewAtP;
  double first = 0.0;
  for (const double start : row.starts) {
    SCOPED_TRACE("type " + std::to_string(row.type) + " at " + std::to_string(row.given) +
                 " from " + std::to_string(start));
    std::string lines;
    const exports_test::VflashCall c = findsP ? flash(row.type, row.given, start, &lines)
                                              : flash(row.type, start, row.given, &lines);
    ASSERT_EQ(c.ierr, 0) << lines;
    EXPECT_EQ(incipient(c, dew), 0.0);
    const double found = findsP ? c.pOut / 1000.0 : c.tOut;
    const double at[2] = {found * (1.0 - kBeside), found * (1.0 + kBeside)};
    double share[2] = {};
    for (int k = 0; k < 2; ++k) {
      const exports_test::VflashCall side =
          findsP ? flash(kFixedState, row.given, at[k], nullptr)
                 : flash(kFixedState, at[k], row.given, nullptr);
      ASSERT_EQ(side.ierr, 0) << "the flash at " << at[k];
      share[k] = incipient(side, dew);
    }
    const int with = row.incipientAbove ? 1 : 0;
    EXPECT_GT(share[with], kPresent) << "no incipient phase beside " << found;
    EXPECT_EQ(share[1 - with], 0.0) << "the incipient phase on the other side of " << found;
    if (first == 0.0) first = found;
    // A point within 5e-7 of the route's boundary stands where the search left it
    // (free_water_saturation_point.hpp): the dew temperature at 13,000 kPa from 600 K on
    // 41 = 3 stood 4.8e-7 below the point the other starts give, both inside that reach.
    EXPECT_NEAR(found / first, 1.0, 5e-7) << "the same point from every start";
  }
}

TEST_P(FreeWaterBubblePoints, BubblePressuresLieOnTheRoutesOwnBoundaryFromEveryStart) {
  testing_support::StopThrows stop;
  const std::vector<double> starts{8000.0, 12000.0, 20000.0, 30000.0};
  for (const double t : {340.0, 380.0}) expectOnOwnBoundary({kBubbleAtT, t, starts, false});
}

TEST_P(FreeWaterBubblePoints, BubbleTemperaturesLieOnTheRoutesOwnBoundaryFromEveryStart) {
  testing_support::StopThrows stop;
  expectOnOwnBoundary({kBubbleAtP, 13000.0, {300.0, 340.0, 400.0}, true});
  expectOnOwnBoundary({kBubbleAtP, 15000.0, {330.0, 360.0, 400.0}, true});
}

// The dew temperature of the same set, searched alike: its liquid forms as the gas cools.
TEST_P(FreeWaterBubblePoints, DewTemperaturesLieOnTheRoutesOwnBoundaryFromEveryStart) {
  testing_support::StopThrows stop;
  expectOnOwnBoundary({kDewAtP, 5000.0, {300.0, 500.0, 600.0}, false});
  expectOnOwnBoundary({kDewAtP, 13000.0, {340.0, 500.0, 600.0}, false});
}

std::string routeName(const ::testing::TestParamInfo<std::size_t>& param) {
  std::string name = exports_test::freeWaterNamedRoutes()[param.param].name;
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}
INSTANTIATE_TEST_SUITE_P(FreeWaterRoutes, FreeWaterBubblePoints, ::testing::Range<std::size_t>(0, 5),
                         routeName);

}  // namespace free_water_bubble_points
}  // namespace
