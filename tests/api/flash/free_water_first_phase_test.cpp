// Dew points and water dew points (VFLASH types 4, 5, 10, 11) in the sets of the gas plant that
// decant free water: the plant's Peng-Robinson set under the default flash (switch 41 at 0),
// under the free-water flash (41 at 2) and the other checked routes (41 at 3, -1 and 1000; 45 at
// 1), and the multiphase plant's; and in the free-water set of carbon dioxide for storage with
// 300 ppm water on every checked route. A dew point is the first phase to form from the gas,
// whatever the start of its search.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/gas_plant_variants.hpp"
#include "fixtures/problem_builder.hpp"
#include "storage_water_route.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace free_water_first_phase_cases {

constexpr std::int32_t kComponents = 10;
constexpr std::size_t kWater = 9;

// Nitrogen, carbon dioxide, hydrogen sulphide, methane to n-hexane, water: a stream of carbon
// dioxide with 300 ppm water, and the plant's gas with 0.1 % water.
const std::vector<double> kCarbonDioxide{0.02, 0.96 - 3e-4, 0.005, 0.015, 0.0,
                                         0.0,  0.0,         0.0,   0.0,   3e-4};
const std::vector<double> kPlantGas{0.010 * 0.999, 0.020 * 0.999, 0.005 * 0.999, 0.810 * 0.999,
                                    0.080 * 0.999, 0.040 * 0.999, 0.020 * 0.999, 0.010 * 0.999,
                                    0.005 * 0.999, 0.001};

// The water vapour pressure of the sets, kPa at T in K: the Antoine form of the library's
// water-property correlation below 514.6 K, its coefficients the model's own (within 2 % of
// IAPWS-IF97 at 300-340 K, free_water_exports_test.cpp checks them), not a source.
double setWaterVapourPressure(double t) { return std::exp(16.33631 - 3853.646 / (t - 44.48833)); }

// In a set that decants free water the gas holds its water as an ideal partner of the dry gas
// (the header's model): its water fugacity is y_w P, and pure water's the vapour pressure. The
// gas that still holds all the feed's water first drops free water where z_w P = p_w(T): the
// temperature at P (kPa), by bisection on the residual's logarithm.
double freeWaterDewTemperature(double zw, double kpa) {
  double lo = 200.0, hi = 500.0;
  for (int step = 0; step < 100; ++step) {
    const double mid = 0.5 * (lo + hi);
    (zw * kpa > setWaterVapourPressure(mid) ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

struct Plant {
  const char* name;  // the problem's name
  fixtures::ProblemDescription description;
};

class FreeWaterFirstPhase : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() {
    fixtures::ProblemDescription gibbs = fixtures::decantingGasPlant(0);
    gibbs.gdp[144] = 1;  // switch 45
    const std::vector<fixtures::ProblemDescription> plants{fixtures::decantingGasPlant(0),
                                                           fixtures::decantingGasPlant(2),
                                                           fixtures::multiphaseGasPlant(),
                                                           fixtures::decantingGasPlant(3),
                                                           fixtures::decantingGasPlant(-1),
                                                           fixtures::decantingGasPlant(1000),
                                                           gibbs};
    for (const fixtures::ProblemDescription& d : plants) {
      dirs_.push_back(std::make_unique<testing_support::TempDir>());
      names_.push_back(d.name);
      fixtures::buildProblem(dirs_.back()->path(), d);
    }
  }
  static void TearDownTestSuite() { dirs_.clear(); }
  void SetUp() override {
    const auto k = static_cast<std::size_t>(GetParam());
    ASSERT_EQ(exports_test::openThroughExport(*dirs_[k], names_[k]), 0);
  }
  void TearDown() override { PACLOS(); }

  static inline std::vector<std::unique_ptr<testing_support::TempDir>> dirs_;
  static inline std::vector<std::string> names_;
};

exports_test::VflashCall vflash(std::int32_t type, const std::vector<double>& z, double t,
                                double kpa) {
  exports_test::VflashCall c;
  c.type = type;
  c.t = t;
  c.p = kpa * 1000.0;
  c.z = z;
  c.ncomp = kComponents;
  return c.run();
}

// From every start, types 11 and 5 return the temperature where the gas first drops free water,
// all gas there, with the same point within 1e-8. Cooled, the carbon-dioxide stream at 5000 kPa
// drops free water at 286.39 K, a carbon-dioxide-rich liquid at 285.48 K that takes the water up
// again by 280.4 K, and free water anew at 280.32 K: type 11 returned that second appearance
// from starts at or below 283 K (its phases 11 % gas, 89 % liquid), and type 5 the liquid's
// boundary at 285.48 K with free water already beside the gas. At 3000 kPa type 5 from 350 K
// returned the liquid's dew point at 266.42 K as gas alone, where the set's type-1 flash holds
// free water down from 278.87 K; the plant's gas with 0.1 % water likewise 295.97 K for 297.39 K.
TEST_P(FreeWaterFirstPhase, DewPointsAreWhereTheGasFirstDropsFreeWaterFromEveryStart) {
  struct Row {
    const char* feed;
    const std::vector<double>* z;
    std::int32_t type;
    double kpa;
    std::vector<double> starts;  // K
  };
  const Row rows[] = {
      {"carbon dioxide", &kCarbonDioxide, 11, 5000.0, {250.0, 275.0, 283.0, 290.0, 300.0, 350.0}},
      {"carbon dioxide", &kCarbonDioxide, 5, 5000.0, {250.0, 280.0, 300.0, 350.0}},
      {"carbon dioxide", &kCarbonDioxide, 5, 3000.0, {250.0, 280.0, 300.0, 350.0}},
      {"carbon dioxide", &kCarbonDioxide, 11, 3000.0, {250.0, 280.0, 350.0}},
      {"plant gas", &kPlantGas, 5, 3000.0, {300.0, 350.0, 400.0}},
  };
  for (const Row& row : rows) {
    const double reference = freeWaterDewTemperature((*row.z)[kWater], row.kpa);
    double first = 0.0;
    for (const double start : row.starts) {
      SCOPED_TRACE(std::string(row.feed) + ", type " + std::to_string(row.type) + " at " +
                   std::to_string(row.kpa) + " kPa from " + std::to_string(start) + " K");
      const exports_test::VflashCall f = vflash(row.type, *row.z, start, row.kpa);
      ASSERT_EQ(f.ierr, 0);
      EXPECT_NEAR(f.fv, 1.0, 1e-6);
      EXPECT_NEAR(f.fw, 0.0, 1e-6);
      EXPECT_NEAR(f.tOut / reference, 1.0, 1e-6);
      if (first == 0.0) first = f.tOut;
      EXPECT_NEAR(f.tOut / first, 1.0, 1e-8) << "the same point from every start";
    }
  }
}

// The same at a given temperature: types 10 and 4 return the pressure where the gas first
// drops free water, z_w P = p_w(T), from every start.
TEST_P(FreeWaterFirstPhase, DewPressuresAreWhereTheGasFirstDropsFreeWaterFromEveryStart) {
  for (const std::int32_t type : {10, 4}) {
    for (const double t : {275.0, 283.0}) {
      const double reference = setWaterVapourPressure(t) / kCarbonDioxide[kWater];
      double first = 0.0;
      for (const double start : {500.0, 2000.0, 4000.0, 8000.0}) {
        SCOPED_TRACE("type " + std::to_string(type) + " at " + std::to_string(t) + " K from " +
                     std::to_string(start) + " kPa");
        const exports_test::VflashCall f = vflash(type, kCarbonDioxide, t, start);
        ASSERT_EQ(f.ierr, 0);
        EXPECT_NEAR(f.fv, 1.0, 1e-6);
        EXPECT_NEAR(f.fw, 0.0, 1e-6);
        EXPECT_NEAR(f.pOut / 1000.0 / reference, 1.0, 1e-6);
        if (first == 0.0) first = f.pOut;
        EXPECT_NEAR(f.pOut / first, 1.0, 1e-8) << "the same point from every start";
      }
    }
  }
}

// The plant's gas with 1 % and 5 % water at 255-270 K: from 12,000 kPa and above, the dew search
// ended at the hydrocarbons' upper dew pressure (10,698 to 10,972 kPa) and answered it as gas
// alone, where the set's type-1 flash holds 1 to 5 % free water, while type 10 from the same
// start answered the water dew pressure (2.79 to 47.1 kPa, below every hydrocarbon dew point).
// Types 4 and 10 agree from every start, 100 to 30,000 kPa (up to some 10,000 times the point),
// on z_w P = p_w(T), gas alone there.
TEST_P(FreeWaterFirstPhase, DewPressureAboveTheUpperDewPressureIsWhereTheGasFirstDropsFreeWater) {
  for (const double zw : {0.01, 0.05}) {
    std::vector<double> z(kPlantGas);
    for (double& v : z) v *= (1.0 - zw) / (1.0 - kPlantGas[kWater]);
    z[kWater] = zw;
    for (const double t : {255.0, 262.0, 270.0}) {
      const double reference = setWaterVapourPressure(t) / zw;
      for (const double start : {100.0, 500.0, 2000.0, 12000.0, 15000.0, 20000.0, 30000.0}) {
        SCOPED_TRACE(std::to_string(zw) + " water at " + std::to_string(t) + " K from " +
                     std::to_string(start) + " kPa");
        const exports_test::VflashCall dew = vflash(4, z, t, start);
        const exports_test::VflashCall waterDew = vflash(10, z, t, start);
        ASSERT_EQ(dew.ierr, 0);
        ASSERT_EQ(waterDew.ierr, 0);
        EXPECT_NEAR(dew.fv, 1.0, 1e-6);
        EXPECT_NEAR(dew.pOut / 1000.0 / reference, 1.0, 1e-6);
        EXPECT_NEAR(dew.pOut / waterDew.pOut, 1.0, 1e-8) << "types 4 and 10 agree";
      }
    }
  }
}

std::string setName(const ::testing::TestParamInfo<int>& param) {
  const char* const names[] = {"DefaultFlash",     "FreeWaterFlash", "Multiphase", "Switch41At3",
                               "Switch41AtMinus1", "Switch41At1000", "Switch45"};
  return names[param.param];
}
INSTANTIATE_TEST_SUITE_P(DecantingSets, FreeWaterFirstPhase, ::testing::Range(0, 7), setName);

// Carbon dioxide for storage with 300 ppm water on every checked route of its free-water set,
// types 4 and 10 from starts of 1 to 1e6 kPa. Up to 283 K the gas drops free water first,
// at z_w P = p_w(T) (465 to 3988 kPa): both types answer it, all gas. At 290 K the carbon-dioxide-
// rich liquid forms first (5603.6 kPa, below the 6320 kPa the water would need): type 4 answers
// that boundary of the route's own flashes, one phase 1e-6 below it and the liquid beside the gas
// 1e-6 above, no free water at either; from 100 kPa it was refused (-101), the scan of the
// route's flashes stopping at 2000 kPa, and from 1e6 kPa, the scan's side closed by the free
// water its flashes hold down to some 6300 kPa. Such a point stands on the flash at the boundary's
// two-phase end, whose incipient liquid may reach 1e-4 of the feed.
TEST(FreeWaterFirstPhaseStorage, DewPressuresFromEveryStartOnEveryRoute) {
  testing_support::StopThrows stop;
  const std::vector<double> z = storage_water_route::feed();
  const double zw = z[storage_water_route::kWater];
  constexpr double kIncipientAnswered = 1e-4;
  for (const exports_test::NamedRoute& r : exports_test::freeWaterNamedRoutes()) {
    SCOPED_TRACE(r.name);
    const storage_water_route::OpenedRoute route(r);
    ASSERT_TRUE(route.opened());
    for (const double t : {255.0, 270.0, 283.0, 290.0}) {
      const double waterFirst = setWaterVapourPressure(t) / zw;
      double first = 0.0;
      for (const double start : {1.0, 100.0, 500.0, 2000.0, 12000.0, 30000.0, 1.0e6}) {
        SCOPED_TRACE("at " + std::to_string(t) + " K from " + std::to_string(start) + " kPa");
        const exports_test::VflashCall dew = exports_test::vflash(4, t, start, z);
        ASSERT_EQ(dew.ierr, 0);
        EXPECT_EQ(dew.fw, 0.0);
        const double p = dew.pOut / 1000.0;
        if (first == 0.0) first = p;
        EXPECT_NEAR(p / first, 1.0, 1e-6) << "the same point from every start";
        if (t < 285.0) {
          const exports_test::VflashCall waterDew = exports_test::vflash(10, t, start, z);
          ASSERT_EQ(waterDew.ierr, 0);
          EXPECT_NEAR(dew.fv, 1.0, 1e-6);
          EXPECT_NEAR(p / waterFirst, 1.0, 1e-6);
          EXPECT_NEAR(dew.pOut / waterDew.pOut, 1.0, 1e-8) << "types 4 and 10 agree";
          continue;
        }
        EXPECT_LT(p, waterFirst);
        EXPECT_LE(dew.fl, kIncipientAnswered);
        EXPECT_NEAR(dew.fv + dew.fl, 1.0, 1e-6);  // single-precision words
        const exports_test::VflashCall below = exports_test::vflash(1, t, p * (1.0 - 1e-6), z);
        const exports_test::VflashCall above = exports_test::vflash(1, t, p * (1.0 + 1e-6), z);
        ASSERT_EQ(below.ierr, 0);
        ASSERT_EQ(above.ierr, 0);
        EXPECT_EQ(below.fl, 0.0);
        EXPECT_EQ(below.fw, 0.0);
        EXPECT_GT(above.fl, 0.0);
        EXPECT_GT(above.fv, 0.0);
        EXPECT_EQ(above.fw, 0.0);
      }
    }
  }
}

}  // namespace free_water_first_phase_cases
}  // namespace
