// Dew, bubble and water dew points over a grid of given values and starts on three feeds, each
// checked by fixed-state flashes beside it and, where it matters, by the test's own equation of
// state: every success a phase boundary, every other answer a failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "saturation_support.hpp"

using namespace saturation_test;

namespace {

// The example plant's feed (tests/fixtures/example_plant.cpp) and the same with 5 % water.
const std::vector<double> kPlantFeed{0.010, 0.020, 0.005, 0.810, 0.080,
                                     0.040, 0.020, 0.010, 0.005, 0.0};
std::vector<double> withWater(const std::vector<double>& z, double share) {
  std::vector<double> wet = z;
  for (double& v : wet) v *= 1.0 - share;
  wet[9] += share;
  return wet;
}
const std::vector<double> kWetPlantFeed = withWater(kPlantFeed, 0.05);

// What fixed-state flashes 0.1 % to either side of a saturation point find: the phase count
// on each side, and on the side with more phases the share and water mole fraction of the
// phase the point starts (the liquid of a dew point, the vapour of a bubble point).
struct Sides {
  std::array<int, 2> counts{};
  double incipient = 0, incipientWater = 0;
};
Sides sidesOf(const Flash& point) {
  const bool atT = point.type == 4 || point.type == 6 || point.type == 10;
  const bool bubble = point.type == 6 || point.type == 7;
  Sides s;
  for (int side = 0; side < 2; ++side) {
    const double d = side == 0 ? -1e-3 : 1e-3;
    const Flash f = atT ? tp(point.z, point.tOut, point.pOut * (1 + d))
                        : tp(point.z, point.tOut * (1 + d), point.pOut);
    EXPECT_EQ(f.ierr, 0);
    s.counts[side] = phaseCount(f);
    if (s.counts[side] == 2) {
      s.incipient = bubble ? f.fv : f.fl + f.fw;
      s.incipientWater = bubble ? f.y[9] : (f.fw > 0 ? 1.0 : f.x[9]);
    }
  }
  return s;
}

// Dew, bubble and water dew points over a grid of given temperatures or pressures and starts,
// on a dry gas, a wet gas and a heavy condensate: every answer is a phase boundary of the set's
// own fixed-state flash (one phase on one side, two on the other, the new phase a small share
// and, at a water dew point, mostly water), and every other answer a failure with its outputs
// cleared. The attack that found the faults saw the heavy condensate's dew pressure at 450 K
// come back as its start (8,500-12,000 kPa), all vapour, where fixed-state flashes find all
// liquid on both sides, and from lower starts at 7,594-7,738 kPa with one phase on both sides;
// its dew temperature come back as its 450 K start; and the wet feed's water dew pressure at
// 300 K at 73.6 kPa with 0.67 % water-rich liquid, which fixed-state flashes find on both
// sides. Where a dew point and a water dew point of the same feed both start a water-rich
// liquid, they are the same point.
TEST_F(Saturation, SaturationPointsOverAGridAreBoundariesOrFailures) {
  struct Feed {
    const char* name;
    const std::vector<double>* z;
    int waterDewPoints;  // the fewest the grid finds: the heavy condensate's water condenses
                         // first only in the cold, the dry feed has none
  };
  const Feed feeds[] = {{"plant feed", &kPlantFeed, 0},
                        {"wet plant feed", &kWetPlantFeed, 10},
                        {"heavy", &kHeavyCondensate, 1}};
  const double temperatures[] = {200.0, 250.0, 300.0, 350.0, 400.0, 450.0};  // K
  const double pressureStarts[] = {100.0, 1000.0, 5000.0, 10000.0};          // kPa
  const double pressures[] = {100.0, 1000.0, 3000.0, 6000.0, 10000.0};       // kPa
  const double temperatureStarts[] = {200.0, 300.0, 450.0};                  // K
  for (const Feed& feed : feeds) {
    int found = 0, waterDewPoints = 0;
    for (const std::int32_t type : {4, 5, 6, 7, 10, 11}) {
      const bool atT = type == 4 || type == 6 || type == 10;
      const std::span<const double> given =
          atT ? std::span<const double>(temperatures) : std::span<const double>(pressures);
      const std::span<const double> starts = atT ? std::span<const double>(pressureStarts)
                                                 : std::span<const double>(temperatureStarts);
      for (const double g : given) {
        for (const double start : starts) {
          const double t = atT ? g : start, kpa = atT ? start : g;
          SCOPED_TRACE(std::string(feed.name) + " type " + std::to_string(type) + " at " +
                       std::to_string(g) + " from " + std::to_string(start));
          const Flash f = flashOfType(type, *feed.z, t, kpa * 1000.0);
          if (f.ierr != 0) {
            // A water dew point that does not exist says so: -108.
            EXPECT_TRUE(f.ierr == -101 || (type >= 10 && f.ierr == -108)) << f.ierr;
            EXPECT_EQ(f.tOut, 0.0);
            EXPECT_EQ(f.pOut, 0.0);
            EXPECT_EQ(f.fv + f.fl + f.fw, 0.0);
            continue;
          }
          ++found;
          const Sides s = sidesOf(f);
          EXPECT_EQ(std::min(s.counts[0], s.counts[1]), 1);
          EXPECT_EQ(std::max(s.counts[0], s.counts[1]), 2);
          EXPECT_GT(s.incipient, 0.0);
          EXPECT_LT(s.incipient, 0.5);
          if (type < 10) continue;
          ++waterDewPoints;
          EXPECT_GT(s.incipientWater, 0.5) << "the water dew point starts a water-rich liquid";
          // The dew point of the same request is the same point when it starts that liquid.
          const Flash dew = flashOfType(type - 6, *feed.z, t, kpa * 1000.0);
          ASSERT_EQ(dew.ierr, 0);
          // The water dew point lies on the fixed-state flashes' boundary to 1e-8; the dew
          // point within its search's tolerance, up to some 1e-4 of a pressure.
          if (sidesOf(dew).incipientWater > 0.5) {
            EXPECT_NEAR(dew.tOut, f.tOut, 1e-4 * f.tOut);
            EXPECT_NEAR(dew.pOut, f.pOut, 2e-4 * f.pOut);
          }
        }
      }
    }
    // A grid of answers, not of failures.
    EXPECT_GT(found, 20) << feed.name;
    EXPECT_GE(waterDewPoints, feed.waterDewPoints) << feed.name;
  }
}

// At 450 K the heavy condensate lies beyond its cricondentherm: the test's own equation finds
// it stable towards a hydrocarbon liquid and a water-rich one at every pressure from 500 to
// 30,000 kPa, so it has no dew point there, and the dew-pressure search fails from every start
// (it used to return its start above 8,500 kPa and 7,594-7,738 kPa from lower ones). Its dew
// temperature at 5000 kPa, found from every start, is where that equation turns it unstable.
TEST_F(Saturation, HeavyCondensateHasNoDewPointBeyondItsCricondentherm) {
  for (double kpa = 500.0; kpa <= 30000.0; kpa *= 1.25) {
    SCOPED_TRACE(std::to_string(kpa) + " kPa");
    ASSERT_LT(hydrocarbonTrialSum(kHeavyCondensate, 450.0L, kpa, kPengRobinson), 1.0L);
    ASSERT_LT(waterTrialSum(kHeavyCondensate, 450.0L, kpa), 1.0L);
  }
  for (const double start : {1000.0, 5000.0, 7600.0, 8500.0, 10000.0, 12000.0}) {
    SCOPED_TRACE(std::to_string(start) + " kPa start");
    EXPECT_EQ(flashOfType(4, kHeavyCondensate, 450.0, start * 1000.0).ierr, -101);
  }
  for (const double start : {300.0, 450.0, 600.0}) {
    SCOPED_TRACE(std::to_string(start) + " K start");
    const Flash f = flashOfType(5, kHeavyCondensate, start, 5000e3);
    ASSERT_EQ(f.ierr, 0);
    const auto hydrocarbon = [](long double t) {
      return hydrocarbonTrialSum(kHeavyCondensate, t, 5000.0L, kPengRobinson);
    };
    const long double reference = whereTrialSumIsOne(hydrocarbon, f.tOut - 20.0, f.tOut + 5.0);
    EXPECT_NEAR(f.tOut, static_cast<double>(reference), 2e-3 * f.tOut);
  }
}

// The wet plant feed's water dew pressure at 300 K is where the test's own equation turns the
// gas unstable towards a water-rich liquid (within 0.5 %), all gas there, for both the dew and
// the water dew point; it was 73.6 kPa with 0.67 % liquid, inside the two-phase region.
TEST_F(Saturation, WetFeedsWaterDewPressureIsItsEquationsBoundary) {
  const auto water = [](long double p) { return waterTrialSum(kWetPlantFeed, 300.0L, p); };
  for (const std::int32_t type : {10, 4}) {
    SCOPED_TRACE(type);
    const Flash f = flashOfType(type, kWetPlantFeed, 300.0, 5000e3);
    ASSERT_EQ(f.ierr, 0);
    EXPECT_EQ(f.fv, 1.0);
    const long double kpa = f.pOut / 1000.0;
    const long double reference = whereTrialSumIsOne(water, kpa / 2, kpa * 2);
    EXPECT_NEAR(static_cast<double>(kpa / reference), 1.0, 5e-3);
  }
}

}  // namespace
