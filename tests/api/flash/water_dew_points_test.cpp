// Water dew points (VFLASH types 10 and 11) on the example plant's gas with water, in its
// Peng-Robinson set that keeps water in its liquid: each checked by the test's own equation of
// state in long double, where the gas turns unstable towards a water-rich liquid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "saturation_support.hpp"

using namespace saturation_test;

namespace {

const std::vector<double> kPlantGas{0.010, 0.020, 0.005, 0.810, 0.080,
                                    0.040, 0.020, 0.010, 0.005, 0.0};
// The plant's gas with the water share SHARE.
std::vector<double> gasWithWater(double share) {
  std::vector<double> wet = kPlantGas;
  for (double& v : wet) v *= 1.0 - share;
  wet[9] += share;
  return wet;
}

// A water dew temperature is the set's own boundary, not any point near it: where the test's
// equation turns the gas unstable towards a water-rich liquid, to 3e-5 (0.01 K), from either
// start. The search used to keep its first estimate wherever type-1 flashes 0.1 % to either
// side confirmed it: 352.784 K for 352.529 K with 5 % water at 927 kPa, 0.07-0.17 K off with
// 1-2 % water at 1000 kPa.
TEST_F(Saturation, WaterDewTemperatureIsTheSetsOwnBoundary) {
  struct Row {
    double share, kpa;
  };
  const Row rows[] = {{0.05, 927.0}, {0.02, 1000.0}, {0.01, 1000.0}};
  for (const Row& row : rows) {
    const std::vector<double> z = gasWithWater(row.share);
    const auto water = [&](long double t) { return waterTrialSum(z, t, row.kpa); };
    for (const double start : {300.0, 400.0}) {
      SCOPED_TRACE(std::to_string(row.share) + " water at " + std::to_string(row.kpa) +
                   " kPa from " + std::to_string(start) + " K");
      const Flash f = flashOfType(11, z, start, row.kpa * 1000.0);
      ASSERT_EQ(f.ierr, 0);
      EXPECT_EQ(f.fv, 1.0);
      const long double reference = whereTrialSumIsOne(water, f.tOut - 5.0, f.tOut + 5.0);
      EXPECT_NEAR(f.tOut, static_cast<double>(reference), 3e-5 * f.tOut);
    }
  }
}

// The same for a water dew pressure at a given temperature, to 5e-4 of the pressure: the
// saturation pressure moves some 14 times as fast in relative terms as the temperature, and
// the set's and the test's equations differ by about 1e-5 in the dew temperature.
TEST_F(Saturation, WaterDewPressureIsTheSetsOwnBoundary) {
  const std::vector<double> z = gasWithWater(0.05);
  for (const double t : {320.0, 350.0}) {
    SCOPED_TRACE(t);
    const Flash f = flashOfType(10, z, t, 1000e3);
    ASSERT_EQ(f.ierr, 0);
    const long double kpa = f.pOut / 1000.0;
    const auto water = [&](long double p) { return waterTrialSum(z, t, p); };
    const long double reference = whereTrialSumIsOne(water, kpa * 0.9L, kpa * 1.1L);
    EXPECT_NEAR(static_cast<double>(kpa / reference), 1.0, 5e-4);
  }
}

// A feed of 99 % water has no water dew point at or above water's critical temperature
// (647.14 K in the set): -107. Just below it, at 647 K, the test's equation finds the feed
// stable towards a water-rich phase at every pressure where the fixed-state flash splits it
// (a split above the feed's Gibbs energy): no water dew point, -108. Both came back as
// 23.26 MPa and 25.51 MPa with status 0. At 640 K the feed does drop a water-rich liquid,
// where the test's equation says.
TEST_F(Saturation, SteamRichFeedHasNoWaterDewPointNearOrAboveWatersCriticalPoint) {
  const std::vector<double> z = gasWithWater(0.99);
  EXPECT_EQ(flashOfType(10, z, 655.0, 20000e3).ierr, -107);
  EXPECT_EQ(flashOfType(10, z, 700.0, 20000e3).ierr, -107);
  for (long double kpa = 20000.0L; kpa <= 27000.0L; kpa += 250.0L) {
    ASSERT_LE(waterTrialSum(z, 647.0L, kpa), 1.0L + 1e-9L) << kpa;
  }
  const Flash near = flashOfType(10, z, 647.0, 20000e3);
  EXPECT_EQ(near.ierr, -108);
  EXPECT_EQ(near.pOut, 0.0);
  const Flash below = flashOfType(10, z, 640.0, 20000e3);
  ASSERT_EQ(below.ierr, 0);
  EXPECT_LT(waterTrialSum(z, 640.0L, below.pOut / 1000.0 * 0.999L), 1.0L);
  EXPECT_GT(waterTrialSum(z, 640.0L, below.pOut / 1000.0 * 1.002L), 1.0L);
}

// With 0.1 % water at 5000 kPa the gas drops a hydrocarbon liquid (holding 1.1 % water) at
// its dew point, 301.27 K, before any water-rich liquid forms: the test's equation finds the
// gas stable towards one there. The set's two-phase fixed-state flashes show no water-rich
// phase forming below it either, so the water dew point fails with its own status, -108
// (no longer -101 without a reason).
TEST_F(Saturation, GasWhoseWaterGoesIntoItsHydrocarbonLiquidFailsWithItsStatus) {
  const std::vector<double> z = gasWithWater(0.001);
  const Flash dew = flashOfType(5, z, 300.0, 5000e3);
  ASSERT_EQ(dew.ierr, 0);
  EXPECT_LT(waterTrialSum(z, dew.tOut, 5000.0L), 1.0L);
  EXPECT_EQ(flashOfType(11, z, 300.0, 5000e3).ierr, -108);
}

}  // namespace
