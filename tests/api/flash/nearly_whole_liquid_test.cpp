// Nearly pure water with traces of methane and carbon dioxide just below its bubble pressure,
// where the equilibrium holds a vapour of 3e-7 of the feed and less beside the liquid: the
// phase fractions a host reads through VFLASH sum to one on every route; the default route,
// which tests no stability, takes such a liquid as the whole feed (its composition the feed's);
// a route that checks its answers returns the vapour its flash found, and the answer is the
// stable equilibrium of the tests' own equation.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "routed_problem.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

// Methane, carbon dioxide, water; k 0.1 (CO2-C1), 0.5 (H2O-C1), 0.2 (H2O-CO2).
mixture_maps::MapSystem nearlyPureWaterSystem() {
  std::vector<fixtures::ComponentSpec> c;
  for (const char* n : {"METHANE", "CARBON DIOXIDE", "WATER"}) {
    c.push_back(fixtures::publishedComponent(n));
  }
  return {"near H2O", c, {0.1, 0.5, 0.2}, {}};
}

// The states at 450 K where the general flash's whole-liquid rule cleared the vapour the
// checked flash had found (3.2e-7 of the feed at the lowest pressure, less towards the bubble
// pressure near 5391.4 kPa).
constexpr double kWholeLiquidT = 450.0;
const std::vector<double> kNearBubblePressures{5380.23, 5385.98, 5390.83, 5391.36};
const std::vector<double> kNearlyPureWater{1e-4, 1e-4, 0.9998};

TEST(NearlyWholeLiquid, FractionsSumToOneAndCheckedRoutesKeepTheVapour) {
  testing_support::StopThrows stop;
  const mixture_maps::MapSystem sys = nearlyPureWaterSystem();
  for (const mixture_maps::MapRoute& r : mixture_maps::mapRoutes()) {
    if (r.vector) continue;
    testing_support::TempDir dir;
    fixtures::buildProblem(
        dir.path(), exports_test::routedProblem("nearwater", sys.components, sys.kij,
                                                kWholeLiquidT, kNearBubblePressures.front(),
                                                kNearlyPureWater,
                                                {r.liquidLiquid, r.switch41, r.switch45}));
    ASSERT_EQ(exports_test::openThroughExport(dir, "nearwater"), 0) << r.name;
    for (const double p : kNearBubblePressures) {
      const std::string where = std::string(r.name) + ", " + std::to_string(p) + " kPa";
      const exports_test::VflashCall c =
          exports_test::vflash(1, kWholeLiquidT, p, kNearlyPureWater);
      ASSERT_EQ(c.ierr, 0) << where;
      // The fractions are kept in single precision (half a unit near 1: 3e-8).
      EXPECT_NEAR(c.fv + c.fl + c.fw, 1.0, 1e-7) << where << ": the fractions a host reads";
      std::vector<phase_judge::Phase> phases;
      if (c.fv > 0.0) phases.push_back({c.fv, {c.y.begin(), c.y.end()}});
      if (c.fl > 0.0) phases.push_back({c.fl, {c.x.begin(), c.x.end()}});
      if (c.fw > 0.0) phases.push_back({c.fw, {c.w.begin(), c.w.end()}});
      const phase_judge::Verdict v =
          mixture_maps::judgeAnswer(sys, {c.ierr, {kWholeLiquidT, p, kNearlyPureWater}, phases});
      EXPECT_TRUE(v.balanced(1e-6L)) << where << ": " << v.faults(1e-6L);
      if (!r.held) {
        // The whole liquid is the feed (in the single-precision phase vector).
        EXPECT_EQ(c.fv, 0.0) << where;
        for (std::size_t i = 0; i < kNearlyPureWater.size(); ++i) {
          EXPECT_NEAR(c.x[i], kNearlyPureWater[i], 1e-7 * kNearlyPureWater[i])
              << where << ", component " << i;
        }
      } else {
        EXPECT_GT(c.fv, 0.0) << where << ": the vapour the checked flash found";
        EXPECT_TRUE(v.stable()) << where << ": " << v.faults(1e-6L)
                                << phase_judge::describe(phases);
      }
    }
    PACLOS();
  }
}

}  // namespace
