// A heavy oil with its solution gas and 1 % water (methane / propane / n-decane / n-hexadecane /
// n-eicosane / water 0.3465 / 0.099 / 0.2475 / 0.1683 / 0.1287 / 0.01, PR) in its dense liquid
// at 25,000-27,000 kPa and 584-598 K, in a set that decants free water, on every free-water
// route. The equation holds the dry oil as one phase there (Z some 1.3) and the water is all
// dissolved.
//
// The free-water flash (41 = 2, -1) converged a "split" of the one fluid in a band of some 1.5 K
// that moves with P (25,000 kPa: 585-587 K, V 0.51; 27,000 kPa: 595.5-597.2 K, V 0.54-0.78),
// its phases 2e-3 apart in the water-free fractions and 3e-3 in water, where the default
// flash's routes (41 = 3, 1000, 45 = 1) answered the one phase: at 27,000 kPa the enthalpy fell
// by 146,640 and the entropy by 559 as T rose from 597 to 597.5 K, and the split's enthalpy at
// 586 K, 25,000 kPa lay some 127,000 above the line of its neighbours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "free_water_opened.hpp"
#include "outside_feeds_more.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/free_water_model.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace free_water_dense_oil_test {

using pr_reference::Real;

constexpr std::size_t kWater = 5;  // 0-based

// The set that decants the water, on route R (free_water_opened.hpp).
class Opened : public free_water_opened::Opened {
 public:
  explicit Opened(const exports_test::NamedRoute& r)
      : free_water_opened::Opened(r, outside_feeds::heavyOilWater(), 586.0, 25000.0,
                                  outside_feeds::heavyOilWaterFeed(), "fwoil") {}
};

// An isobar across the band, T rising.
struct Isobar {
  double p;
  std::vector<double> temperatures;
};

const std::vector<Isobar>& isobars() {
  static const std::vector<Isobar> lines{{25000.0, {584.0, 585.5, 586.0, 586.5, 588.0}},
                                         {27000.0, {595.5, 596.0, 596.5, 597.0, 597.5}}};
  return lines;
}

// Whether the dry oil is one phase on the tests' equation at T and P: no trial lies below its
// tangent plane, on either root.
bool dryFeedIsOnePhase(double t, double p) {
  const free_water_model::DryHydrocarbons dry = free_water_model::dryHydrocarbons(
      outside_feeds::heavyOilWater().components, outside_feeds::heavyOilWater().kij, kWater);
  const free_water_model::FreeWaterModel equation(dry, t, p, 0.0L, 0.0L);
  std::vector<Real> zd;
  Real sum = 0.0L;
  for (std::size_t i = 0; i < kWater; ++i) sum += outside_feeds::heavyOilWaterFeed()[i];
  for (std::size_t i = 0; i < kWater; ++i)
    zd.push_back(outside_feeds::heavyOilWaterFeed()[i] / sum);
  phase_judge::TangentPlane plane(equation.asKind(free_water_model::kVapour), zd, {zd},
                                  equation.asKind(free_water_model::kLiquid));
  return plane.least().anywhere > -1e-9L;
}

// Along each isobar every free-water route answers status 0 with one phase of the feed holding
// all its water, as the equation holds the dry oil, the routes alike within 1e-6, and the
// enthalpy and entropy rise with T.
TEST(FreeWaterDenseOil, EveryRouteAnswersTheOneFluidWithHAndSRising) {
  testing_support::StopThrows stop;
  for (const Isobar& line : isobars()) {
    for (const double t : line.temperatures) {
      EXPECT_TRUE(dryFeedIsOnePhase(t, line.p)) << t << " K, " << line.p << " kPa";
    }
  }
  const auto routes = exports_test::freeWaterNamedRoutes();
  std::vector<std::vector<exports_test::VflashCall>> got;
  ::testing::internal::CaptureStdout();
  for (const exports_test::NamedRoute& r : routes) {
    const Opened route(r);
    EXPECT_TRUE(route.opened()) << r.name;
    got.emplace_back();
    for (const Isobar& line : isobars()) {
      for (const double t : line.temperatures) {
        got.back().push_back(
            exports_test::vflash(1, t, line.p, outside_feeds::heavyOilWaterFeed()));
      }
    }
  }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "no route prints a line";
  for (std::size_t r = 0; r < routes.size(); ++r) {
    std::size_t k = 0;
    for (const Isobar& line : isobars()) {
      for (std::size_t j = 0; j < line.temperatures.size(); ++j, ++k) {
        const exports_test::VflashCall& c = got[r][k];
        SCOPED_TRACE(std::string(routes[r].name) + " at " + std::to_string(line.temperatures[j]) +
                     " K, " + std::to_string(line.p) + " kPa");
        ASSERT_EQ(c.ierr, 0);
        EXPECT_EQ(c.fw, 0.0) << "the feed's water saturates no phase";
        EXPECT_TRUE(c.fv == 0.0 || c.fl == 0.0) << "one phase: V " << c.fv << " L " << c.fl;
        EXPECT_NEAR(c.fv + c.fl, 1.0, 1e-6);
        const std::vector<double>& phase = c.fv > 0.0 ? c.y : c.x;
        for (std::size_t i = 0; i <= kWater; ++i)
          EXPECT_NEAR(phase[i], outside_feeds::heavyOilWaterFeed()[i], 1e-6) << i;
        const exports_test::VflashCall& first = got[0][k];
        EXPECT_NEAR(c.enthalpy(), first.enthalpy(), 1e-6 * std::fabs(first.enthalpy()));
        EXPECT_NEAR(c.entropy(), first.entropy(), 1e-6 * std::fabs(first.entropy()));
        if (j == 0) continue;
        EXPECT_GT(c.enthalpy(), got[r][k - 1].enthalpy());
        EXPECT_GT(c.entropy(), got[r][k - 1].entropy());
      }
    }
  }
}

}  // namespace free_water_dense_oil_test
}  // namespace
