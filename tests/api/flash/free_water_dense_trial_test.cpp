// Methane / n-decane / water 0.57 / 0.38 / 0.05 (outside_feeds::wetMethaneDecane) in a set that
// decants free water, at 6000-13,500 kPa and 556-568 K, on every free-water route, on the Soave
// and the Peng-Robinson equation. No free water forms there: the vapour and the liquid share
// the water at the model's water K-value, the vapour some 0.058 of it, the liquid 0.02-0.044.
//
// The liquid there is a dense fluid above its pseudo-critical temperature (Z 0.4, half the
// equation's critical volume), which the pseudo-critical estimate calls a vapour. The check took
// a trial beside the model's liquid for the model's vapour, at the hydrocarbons' partial
// pressure and diluted by the vapour's water, where it lies 5e-3 below the split's plane, and
// refused the model's own split; the dry split on one footing answered instead, its vapour
// fraction 0.03-0.29 below the model's, and from one kelvin to the next the answers jumped
// between the two (the entropy falling as T rose). The Peng-Robinson set did the same from 565 K
// at 6000 kPa and over 550-573 K at 9000 kPa.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "free_water_opened.hpp"
#include "one_footing_judge.hpp"
#include "outside_feeds_more.hpp"
#include "routed_problem.hpp"
#include "support/free_water_model.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace free_water_dense_trial_test {

using pr_reference::Real;

constexpr std::size_t kWater = 2;  // 0-based

struct DenseLiquidState {
  double t, p;  // K, kPa
};

// Every free-water route answers each state with status 0 and no line, a vapour and a liquid
// and no free water, each component in balance to 1e-6 of the feed, the routes alike within
// 1e-6, and the water-free vapour and liquid at equal fugacity on the model's basis on the set's
// own equation (the vapour at the hydrocarbons' partial pressure, the liquid at P, each diluted
// by the water it holds), to the 1e-6 the single-precision words allow.
void expectModelSplits(fixtures::CubicForm form, pr_reference::Form equation,
                       std::vector<DenseLiquidState> states) {
  testing_support::StopThrows stop;
  const fluid_systems::FluidSystem& fluid = outside_feeds::wetMethaneDecane();
  const std::vector<double>& z = outside_feeds::wetMethaneDecaneFeed();
  const auto routes = exports_test::freeWaterNamedRoutes();
  std::vector<std::vector<exports_test::VflashCall>> got;
  ::testing::internal::CaptureStdout();
  for (const exports_test::NamedRoute& r : routes) {
    const free_water_opened::Opened route(r, fluid, states[0].t, states[0].p, z, "fwdense", form);
    EXPECT_TRUE(route.opened()) << r.name;
    got.emplace_back();
    for (const DenseLiquidState& s : states) {
      got.back().push_back(exports_test::vflash(1, s.t, s.p, z));
    }
  }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "no route prints a line";
  const free_water_model::DryHydrocarbons dry =
      free_water_model::dryHydrocarbons(fluid.components, fluid.kij, kWater);
  for (std::size_t k = 0; k < states.size(); ++k) {
    const DenseLiquidState& s = states[k];
    SCOPED_TRACE(std::to_string(s.t) + " K " + std::to_string(s.p) + " kPa");
    for (std::size_t r = 0; r < routes.size(); ++r) {
      const exports_test::VflashCall& c = got[r][k];
      SCOPED_TRACE(routes[r].name);
      ASSERT_EQ(c.ierr, 0);
      EXPECT_EQ(c.fw, 0.0) << "the phases hold all the water";
      ASSERT_GT(c.fv, 0.0);
      ASSERT_GT(c.fl, 0.0);
      EXPECT_NEAR(c.fv, got[0][k].fv, 1e-6);
      for (std::size_t i = 0; i <= kWater; ++i) {
        EXPECT_NEAR(c.fv * c.y[i] + c.fl * c.x[i], z[i], 1e-6) << i;
      }
      const std::vector<Real> y = one_footing_judge::dryOf(c.y, kWater),
                              x = one_footing_judge::dryOf(c.x, kWater);
      const free_water_model::FreeWaterModel model(dry, s.t, s.p, c.y[kWater], c.x[kWater],
                                                   equation);
      const std::vector<Real> fv = model.lnF(y, free_water_model::kVapour),
                              fl = model.lnF(x, free_water_model::kLiquid);
      ASSERT_EQ(fv.size(), kWater);
      ASSERT_EQ(fl.size(), kWater);
      for (std::size_t i = 0; i < kWater; ++i) EXPECT_NEAR(fv[i], fl[i], 1e-6L) << i;
    }
  }
}

TEST(FreeWaterDenseTrial, EveryRouteAnswersTheModelsSplitBesideItsDenseLiquidSoave) {
  std::vector<DenseLiquidState> states{{558.0, 6000.0}, {563.0, 6000.0}, {568.0, 6000.0},
                                       {560.0, 9000.0}, {566.0, 9000.0}, {558.0, 11000.0},
                                       {556.0, 13500.0}};
  // Under the sanitizers one state of the band at 6000 kPa and one nearer the critical point.
  if (testing_support::kInstrumented) states = {states[1], states[4]};
  expectModelSplits(fixtures::CubicForm::SoaveRedlichKwong, pr_reference::Form::SoaveRedlichKwong,
                    states);
}

TEST(FreeWaterDenseTrial, EveryRouteAnswersTheModelsSplitBesideItsDenseLiquidPengRobinson) {
  std::vector<DenseLiquidState> states{
      {567.0, 6000.0}, {572.0, 6000.0}, {556.0, 9000.0}, {566.0, 9000.0}, {562.0, 11000.0}};
  if (testing_support::kInstrumented) states = {states[1], states[3]};
  expectModelSplits(fixtures::CubicForm::PengRobinson, pr_reference::Form::PengRobinson, states);
}

// The enthalpy and entropy searches give the state back: on every free-water route the
// enthalpy and the entropy of the type-1 answer at 559 K and 9000 kPa, searched from 5 K to
// either side (types 3 and 9), land on that state. Where the answers jumped between the model's
// split and the dry split on one footing the searches landed 0.7-0.9 K below it.
TEST(FreeWaterDenseTrial, EnthalpyAndEntropySearchesGiveTheModelsSplitBack) {
  testing_support::StopThrows stop;
  const fluid_systems::FluidSystem& fluid = outside_feeds::wetMethaneDecane();
  const std::vector<double>& z = outside_feeds::wetMethaneDecaneFeed();
  constexpr double kT = 559.0, kP = 9000.0;
  for (const exports_test::NamedRoute& r : exports_test::freeWaterNamedRoutes()) {
    SCOPED_TRACE(r.name);
    const free_water_opened::Opened route(r, fluid, kT, kP, z, "fwdense",
                                          fixtures::CubicForm::SoaveRedlichKwong);
    ASSERT_TRUE(route.opened());
    const exports_test::VflashCall base = exports_test::vflash(1, kT, kP, z);
    const exports_test::VflashCall beside = exports_test::vflash(1, kT + 0.01, kP, z);
    ASSERT_EQ(base.ierr, 0);
    for (const bool entropy : {false, true}) {
      exports_test::VflashCall c;
      c.type = entropy ? 9 : 3;
      c.t = entropy ? kT - 5.0 : kT + 5.0;
      c.p = kP * 1000.0;
      c.h = base.enthalpy();
      c.s = base.entropy();
      c.z = z;
      c.ncomp = static_cast<std::int32_t>(z.size());
      c.run();
      ASSERT_EQ(c.ierr, 0) << "type " << c.type;
      EXPECT_NEAR(c.tOut, base.tOut, exports_test::searchedStateAllowance(base, beside, entropy))
          << "type " << c.type;
    }
  }
}

}  // namespace free_water_dense_trial_test
}  // namespace
