// A heavy oil with 1 % water (outside_feeds::heavyOilWater) in a set that decants free water,
// split into a vapour and a liquid across water's critical temperature (647.1 K), on every
// free-water route. From some 642 K the set's solubility of water in the hydrocarbon liquid
// reaches 1, and water's vapour pressure lies far above P: no free water can stand, and the
// vapour and the liquid share the feed's water at the model's water K-value. Every route
// refused those states (-101) from 644 K up to where the liquid vanishes (some 686 K at
// 3000 kPa), and about the hydrocarbons' critical point at 6238.69 kPa, while answering the
// split at 640 K.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "free_water_opened.hpp"
#include "one_footing_judge.hpp"
#include "outside_feeds_more.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/free_water_model.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace free_water_hot_oil_test {

using pr_reference::Real;

constexpr std::size_t kWater = 5;  // 0-based

// How the answer of a state is judged: the model's own split, or, beside the hydrocarbons'
// critical point where the model holds no split that stands, the dry feed's split at P on one
// footing (one_footing_judge.hpp).
enum class Held { ModelSplit, OneFooting };
struct HotState {
  double t, p;  // K, kPa
  Held held;
};

// Every free-water route answers each state with status 0 and no line, a vapour and a liquid
// and no free water, each component in balance to 1e-6 of the feed, the routes alike within
// 1e-6, and the water-free vapour and liquid at equal fugacity on the model's basis (the vapour
// at the hydrocarbons' partial pressure, the liquid at P, each diluted by the water it holds),
// to the 1e-6 the single-precision words allow; beside the critical point the dry feed's split
// at P. 640 K lies below the band and was answered.
TEST(FreeWaterHotOil, EveryRouteSplitsTheOilWhereNoFreeWaterStands) {
  testing_support::StopThrows stop;
  std::vector<HotState> states{
      {640.0, 3000.0, Held::ModelSplit},    {644.0, 3000.0, Held::ModelSplit},
      {664.0, 3000.0, Held::ModelSplit},    {684.0, 3000.0, Held::ModelSplit},
      {650.0, 1401.05, Held::ModelSplit},   {677.34, 6238.69, Held::OneFooting},
      {680.744, 6082.7, Held::OneFooting}};
  // Under the sanitizers one state beside the water's critical temperature, one above it.
  if (testing_support::kInstrumented) states = {states[1], states[6]};
  const fluid_systems::FluidSystem& fluid = outside_feeds::heavyOilWater();
  const std::vector<double>& z = outside_feeds::heavyOilWaterFeed();
  const auto routes = exports_test::freeWaterNamedRoutes();
  std::vector<std::vector<exports_test::VflashCall>> got;
  ::testing::internal::CaptureStdout();
  for (const exports_test::NamedRoute& r : routes) {
    const free_water_opened::Opened route(r, fluid, states[0].t, states[0].p, z, "fwhot");
    EXPECT_TRUE(route.opened()) << r.name;
    got.emplace_back();
    for (const HotState& s : states) got.back().push_back(exports_test::vflash(1, s.t, s.p, z));
  }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "no route prints a line";
  const free_water_model::DryHydrocarbons dry =
      free_water_model::dryHydrocarbons(fluid.components, fluid.kij, kWater);
  for (std::size_t k = 0; k < states.size(); ++k) {
    const HotState& s = states[k];
    SCOPED_TRACE(std::to_string(s.t) + " K " + std::to_string(s.p) + " kPa");
    for (std::size_t r = 0; r < routes.size(); ++r) {
      const exports_test::VflashCall& c = got[r][k];
      SCOPED_TRACE(routes[r].name);
      ASSERT_EQ(c.ierr, 0);
      EXPECT_EQ(c.fw, 0.0) << "no free water stands";
      ASSERT_GT(c.fv, 0.0);
      ASSERT_GT(c.fl, 0.0);
      EXPECT_NEAR(c.fv, got[0][k].fv, 1e-6);
      if (s.held == Held::OneFooting) {
        one_footing_judge::expectSplitOnOneFooting(c, fluid, z);
        continue;
      }
      for (std::size_t i = 0; i <= kWater; ++i) {
        EXPECT_NEAR(c.fv * c.y[i] + c.fl * c.x[i], z[i], 1e-6) << i;
      }
      const std::vector<Real> y = one_footing_judge::dryOf(c.y, kWater),
                              x = one_footing_judge::dryOf(c.x, kWater);
      const free_water_model::FreeWaterModel model(dry, s.t, s.p, c.y[kWater], c.x[kWater]);
      const std::vector<Real> fv = model.lnF(y, free_water_model::kVapour),
                              fl = model.lnF(x, free_water_model::kLiquid);
      ASSERT_EQ(fv.size(), kWater);
      ASSERT_EQ(fl.size(), kWater);
      for (std::size_t i = 0; i < kWater; ++i) EXPECT_NEAR(fv[i], fl[i], 1e-6L) << i;
    }
  }
}

}  // namespace free_water_hot_oil_test
}  // namespace
