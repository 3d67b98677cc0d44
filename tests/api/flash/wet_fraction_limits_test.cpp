// The flash to a vapour fraction (VFLASH type 12) of wet feeds with the limits estimated (IESTI
// 0) on the plant's checked route (switch 41 at 2), beside the default route: the bubble point
// that gives the lower limit meets a second liquid, which the set cannot report.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "saturation_support.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace wet_fraction_limits_cases {

// The plant's gas with the water share SHARE.
std::vector<double> gasWithWater(double share) {
  std::vector<double> z{0.010, 0.020, 0.005, 0.810, 0.080, 0.040, 0.020, 0.010, 0.005, 0.0};
  for (double& v : z) v *= 1.0 - share;
  z[9] += share;
  return z;
}

class WetFractionLimits : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const std::int32_t switch41 : {0, 2}) {
      fixtures::ProblemDescription d = fixtures::naturalGasPlant();
      d.gdp[100 + 41 - 1] = switch41;
      dirs_.push_back(std::make_unique<testing_support::TempDir>());
      fixtures::buildProblem(dirs_.back()->path(), d);
    }
  }
  static void TearDownTestSuite() { dirs_.clear(); }

  // Type 12 of Z to VFRAC at KPA from T (K), limits estimated, in the plant of switch 41 at 0
  // (PLANT 0) or 2 (1).
  static exports_test::VflashCall fraction(std::size_t plant, const std::vector<double>& z,
                                           double vfrac, double t, double kpa) {
    EXPECT_EQ(exports_test::openThroughExport(*dirs_[plant], "gasplant"), 0);
    exports_test::VflashCall c;
    c.type = 12;
    c.vfrac = vfrac;
    c.t = t;
    c.p = kpa * 1000.0;
    c.z = z;
    c.ncomp = saturation_test::kComponents;
    c.iesti = 0;
    c.run();
    PACLOS();
    return c;
  }

  static inline std::vector<std::unique_ptr<testing_support::TempDir>> dirs_;
};

// Where the default route answers, the checked route answers the same state: its vapour fraction
// the one asked for, its temperature the default route's within 0.01 K (the searches' tolerance
// on the enthalpy). Every one failed -160 on the checked route.
TEST_F(WetFractionLimits, CheckedRouteAnswersWhereTheDefaultRouteDoes) {
  struct Row {
    const char* feed;
    std::vector<double> z;
    double vfrac, kpa;
  };
  const Row rows[] = {
      {"gas, 5 % water", gasWithWater(0.05), 0.97, 3000.0},
      {"heavy condensate", saturation_test::kHeavyCondensate, 0.5, 3000.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.feed) + " to " + std::to_string(row.vfrac) + " at " +
                 std::to_string(row.kpa) + " kPa");
    const exports_test::VflashCall plain = fraction(0, row.z, row.vfrac, 300.0, row.kpa);
    ASSERT_EQ(plain.ierr, 0);
    const exports_test::VflashCall checked = fraction(1, row.z, row.vfrac, 300.0, row.kpa);
    ASSERT_EQ(checked.ierr, 0);
    EXPECT_NEAR(checked.fv, row.vfrac, 1e-4);
    EXPECT_NEAR(checked.tOut, plain.tOut, 0.01);
  }
}

}  // namespace wet_fraction_limits_cases
}  // namespace
