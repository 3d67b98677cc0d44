// A gas condensate of fourteen hydrocarbons with 0.2 % water (outside_feeds::waterCondensate) at
// 350 K beside its hydrocarbons' upper dew point, in a set that decants free water, on every
// free-water route. The water is all dissolved: the vapour and the liquid share it at the
// model's water K-value.
//
// The model takes its vapour's hydrocarbons at their partial pressure P (1 - y_w) and its
// liquid's at P, each diluted by its own water: near the critical point of the hydrocarbons
// that moves its split off the equation's (V 0.846 at 19,600 kPa where the dry feed's split at
// P is 0.92), and past the fold of its split (some 19,605 kPa) the model holds neither a split
// nor a lone phase that stands, up to some 20,212 kPa, where its lone liquid holds again. Every
// route refused those states (-101, -110 for a second liquid, -101 for an unsplit phase),
// where the dry equation splits up to some 20,600 kPa. Two liquids of the model hold the same
// water, so their hydrocarbons are the dry equation's split at P: the routes now answer that
// split, both phases on one footing, the lighter the vapour (one_footing_judge.hpp), and so do
// the states above the band where the model's lone liquid stands but the dry feed still splits.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "free_water_opened.hpp"
#include "one_footing_judge.hpp"
#include "outside_feeds.hpp"
#include "outside_feeds_more.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/free_water_model.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace free_water_condensate_test {

using pr_reference::Real;

constexpr std::size_t kWater = 14;  // 0-based
constexpr double kT = 350.0;

const fluid_systems::FluidSystem& fluid() { return outside_feeds::waterCondensate(); }

// The condensate's set that decants its water on route R (free_water_opened.hpp); with S, T and
// Z another system's, its stream the feed Z at T K.
class Opened : public free_water_opened::Opened {
 public:
  explicit Opened(const exports_test::NamedRoute& r, const fluid_systems::FluidSystem& s = fluid(),
                  double t = kT,
                  const std::vector<double>& z = outside_feeds::waterCondensateFeed())
      : free_water_opened::Opened(r, s, t, 19000.0, z, "fwcond") {}
};

// What the model holds at a state of the band at 350 K: its own split, nothing (the split on one
// footing answers), its lone liquid where the dry feed splits (the split on one footing
// answers), its lone liquid where the dry feed is one phase.
enum class Held { ModelSplit, OneFooting, LoneLiquidSplit, LoneLiquid };
struct BandState {
  double p;  // kPa
  Held held;
};

// Every free-water route answers the condensate across the band with status 0 and no line, in
// balance, alike within 1e-6, its water all dissolved: below the band the model's own split
// (its vapour and liquid at equal fugacity on the model's basis, to the 1e-6 the
// single-precision words allow); in the band, where the model holds no lone phase (its lone
// liquid holding all the water splits as two liquids, its lone vapour at the hydrocarbons'
// partial pressure as two vapours, for any water it could hold), the dry feed's split at P on
// the tests' equation, and so above it up to the dry feed's dew point; above that the model's
// lone liquid holding all the water. The band's states were refused on every route, and the
// state at 20,400 kPa answered one liquid.
TEST(FreeWaterCondensateBand, EveryRouteAnswersTheBandBesideTheUpperDewPoint) {
  testing_support::StopThrows stop;
  std::vector<BandState> states{{19400.0, Held::ModelSplit}, {19700.0, Held::OneFooting},
                                {19900.0, Held::OneFooting}, {20100.0, Held::OneFooting},
                                {20200.0, Held::OneFooting}, {20400.0, Held::LoneLiquidSplit},
                                {20800.0, Held::LoneLiquid}};
  // Under the sanitizers one state of each kind.
  if (testing_support::kInstrumented) states = {states[0], states[2], states[5], states[6]};
  const std::vector<double> z = outside_feeds::waterCondensateFeed();
  const auto routes = exports_test::freeWaterNamedRoutes();
  std::vector<std::vector<exports_test::VflashCall>> got;
  ::testing::internal::CaptureStdout();
  for (const exports_test::NamedRoute& r : routes) {
    const Opened route(r);
    EXPECT_TRUE(route.opened()) << r.name;
    got.emplace_back();
    for (const BandState& s : states) got.back().push_back(exports_test::vflash(1, kT, s.p, z));
  }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "no route prints a line";
  const free_water_model::DryHydrocarbons dry =
      free_water_model::dryHydrocarbons(fluid().components, fluid().kij, kWater);
  const std::vector<Real> zd = one_footing_judge::dryOf(z, kWater);
  for (std::size_t k = 0; k < states.size(); ++k) {
    const BandState& s = states[k];
    SCOPED_TRACE(std::to_string(s.p) + " kPa");
    if (s.held == Held::OneFooting) {
      const Real zw = z[kWater];
      const free_water_model::FreeWaterModel liquid(dry, kT, s.p, 0.0L, zw);
      phase_judge::TangentPlane liquids(liquid.asKind(free_water_model::kLiquid), zd, {zd});
      EXPECT_LT(liquids.least().anywhere, -1e-7L) << "the lone liquid";
      for (const Real vapourWater : {0.0L, zw}) {
        const free_water_model::FreeWaterModel vapour(dry, kT, s.p, vapourWater, zw);
        phase_judge::TangentPlane vapours(vapour.asKind(free_water_model::kVapour), zd, {zd});
        EXPECT_LT(vapours.least().anywhere, -1e-7L) << "the lone vapour of water " << vapourWater;
      }
    }
    for (std::size_t r = 0; r < routes.size(); ++r) {
      const exports_test::VflashCall& c = got[r][k];
      SCOPED_TRACE(routes[r].name);
      ASSERT_EQ(c.ierr, 0);
      EXPECT_EQ(c.fw, 0.0) << "the feed's water saturates no phase";
      EXPECT_NEAR(c.fv, got[0][k].fv, 1e-6);
      EXPECT_NEAR(c.fl, got[0][k].fl, 1e-6);
      if (s.held == Held::LoneLiquid) {
        EXPECT_EQ(c.fl, 1.0);
        continue;
      }
      if (s.held == Held::OneFooting || s.held == Held::LoneLiquidSplit) {
        one_footing_judge::expectSplitOnOneFooting(c, fluid(), z);
        continue;
      }
      for (std::size_t i = 0; i <= kWater; ++i) {
        EXPECT_NEAR(c.fv * c.y[i] + c.fl * c.x[i], z[i], 1e-6) << i;
      }
      const std::vector<Real> y = one_footing_judge::dryOf(c.y, kWater),
                              x = one_footing_judge::dryOf(c.x, kWater);
      const free_water_model::FreeWaterModel model(dry, kT, s.p, c.y[kWater], c.x[kWater]);
      const std::vector<Real> fv = model.lnF(y, free_water_model::kVapour),
                              fl = model.lnF(x, free_water_model::kLiquid);
      ASSERT_EQ(fv.size(), kWater);
      ASSERT_EQ(fl.size(), kWater);
      for (std::size_t i = 0; i < kWater; ++i) EXPECT_NEAR(fv[i], fl[i], 1e-6L) << i;
    }
  }
}

// Two wet fluids on which the model's check let its lone hydrocarbon liquid stand beside the
// water (taking the methane-rich trial as its vapour at the hydrocarbons' partial pressure, where
// it does not split) though the dry feed splits at P: every free-water route answered one liquid
// and no vapour where the equation holds V 0.06-0.9. The carbon dioxide flood's fluid with 0.2 %
// water (outside_feeds_more.hpp); a rich condensate of eleven hydrocarbons with 5 % water
// (nitrogen with carbon dioxide -0.017, with methane 0.031, with the heavier 0.08; carbon dioxide
// with each hydrocarbon 0.13; methane with n-heptane to n-decane 0.04; water with carbon dioxide
// 0.19, with the hydrocarbons 0.5). The coefficients are of the size tabulated for this
// equation, the tests' own choice.
const fluid_systems::FluidSystem& richCondensateWater() {
  static const fluid_systems::FluidSystem s = [] {
    fluid_systems::FluidSystem f{
        "rich condensate/H2O",
        fluid_systems::published({"NITROGEN", "CARBON DIOXIDE", "METHANE", "ETHANE", "PROPANE",
                                  "N-BUTANE", "N-PENTANE", "N-HEXANE", "N-HEPTANE", "N-NONANE",
                                  "N-DECANE", "WATER"}),
        {}};
    f.kij = fluid_systems::packedPairs(12, [](std::size_t i, std::size_t j) {
      if (i == 11) return j == 1 ? 0.19 : 0.5;
      if (j == 0) return i == 1 ? -0.017 : (i == 2 ? 0.031 : 0.08);
      if (j == 1) return 0.13;
      if (j == 2 && i >= 8) return 0.04;
      return 0.0;
    });
    return f;
  }();
  return s;
}

struct LoneLiquidState {
  const fluid_systems::FluidSystem& (*fluid)();
  std::vector<double> z;  // water last
  double t, p;            // K, kPa
};

// Every free-water route answers those states with status 0 and no line as the dry feed's split
// at P on one footing, the lighter phase the vapour, alike within 1e-6.
TEST(FreeWaterCondensateBand, EveryRouteSplitsTheLoneLiquidThatTheEquationSplits) {
  testing_support::StopThrows stop;
  const std::vector<double> rich{0.0057,  0.0285, 0.589,  0.0855,  0.057,   0.04275,
                                 0.03325, 0.0285, 0.0285, 0.02755, 0.02375, 0.05};
  const std::vector<double> eor = outside_feeds::carbonDioxideFloodWaterFeed(0.002);
  std::vector<LoneLiquidState> states{
      {outside_feeds::carbonDioxideFloodWater, eor, 355.0, 10788.84},
      {outside_feeds::carbonDioxideFloodWater, eor, 370.0, 10788.84},
      {outside_feeds::carbonDioxideFloodWater, eor, 380.0, 10788.84},
      {richCondensateWater, rich, 400.0, 16500.0},
      {richCondensateWater, rich, 410.0, 15750.0},
      {richCondensateWater, rich, 420.0, 15750.0}};
  // Under the sanitizers one state of each fluid.
  if (testing_support::kInstrumented) states = {states[2], states[4]};
  const auto routes = exports_test::freeWaterNamedRoutes();
  for (const LoneLiquidState& s : states) {
    const fluid_systems::FluidSystem& f = s.fluid();
    const std::size_t water = f.components.size() - 1;
    SCOPED_TRACE(f.name + " " + std::to_string(s.t) + " K " + std::to_string(s.p) + " kPa");
    std::vector<exports_test::VflashCall> got;
    ::testing::internal::CaptureStdout();
    for (const exports_test::NamedRoute& r : routes) {
      testing_support::TempDir dir;
      fixtures::ProblemDescription d = exports_test::routedProblem(
          "fwlone", f.components, f.kij, s.t, s.p, s.z, {r.liquidLiquid, r.switch41, r.switch45});
      exports_test::decantFreeWater(d, static_cast<std::int32_t>(water) + 1);
      fixtures::buildProblem(dir.path(), d);
      EXPECT_EQ(exports_test::openThroughExport(dir, "fwlone"), 0) << r.name;
      got.push_back(exports_test::vflash(1, s.t, s.p, s.z));
      PACLOS();
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "no route prints a line";
    for (std::size_t r = 0; r < routes.size(); ++r) {
      SCOPED_TRACE(routes[r].name);
      one_footing_judge::expectSplitOnOneFooting(got[r], f, s.z);
      EXPECT_NEAR(got[r].fv, got[0].fv, 1e-6);
      EXPECT_NEAR(got[r].fl, got[0].fl, 1e-6);
    }
  }
}

// The carbon dioxide flood's fluid with 5 % and 40 % water (outside_feeds_more.hpp) beside its
// free water, some 1000 kPa below its hydrocarbons' dew point, where the dry hydrocarbons split
// into a vapour of 0.79-0.97 of them and a liquid (at 390 K from some 9545 to 10,105 kPa, at
// 9663.6 kPa from 388.25 to 394.5 K). The model's flash holds one hydrocarbon liquid there, a
// vapour by the rule of the names, and the model's vapour at the hydrocarbons' partial pressure
// splits: every free-water route refused the states, -101 (-110 at 389.75 K on three routes).
// They are answered on one footing: the dry feed's split at P, the lighter the vapour, the
// water each phase holds beside free water. Each state is refused on the old code.
TEST(FreeWaterCondensateBand, TheFloodFluidsLoneLiquidNamedAVapourGivesWayToTheDrySplit) {
  testing_support::StopThrows stop;
  const fluid_systems::FluidSystem& flood = outside_feeds::carbonDioxideFloodWater();
  struct FloodState {
    double water, t, p;  // mole fraction, K, kPa
  };
  std::vector<FloodState> states{{0.05, 390.0, 9663.6},
                                 {0.05, 390.0, 10000.0},
                                 {0.05, 389.75, 9663.6},
                                 {0.05, 394.5, 9663.6},
                                 {0.40, 390.0, 10000.0}};
  // Under the sanitizers one state of each water.
  if (testing_support::kInstrumented) states = {states[1], states[4]};
  for (const exports_test::NamedRoute& r : exports_test::freeWaterNamedRoutes()) {
    SCOPED_TRACE(r.name);
    for (const FloodState& s : states) {
      SCOPED_TRACE(std::to_string(s.water) + " water, " + std::to_string(s.t) + " K, " +
                   std::to_string(s.p) + " kPa");
      const std::vector<double> z = outside_feeds::carbonDioxideFloodWaterFeed(s.water);
      const Opened route(r, flood, s.t, z);
      ASSERT_TRUE(route.opened());
      ::testing::internal::CaptureStdout();
      const exports_test::VflashCall c = exports_test::vflash(1, s.t, s.p, z);
      EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "no route prints a line";
      one_footing_judge::expectSplitOnOneFooting(c, flood, z);
      EXPECT_GT(c.fw, 0.0) << "the water the phases do not hold is free water";
    }
  }
}

}  // namespace free_water_condensate_test
}  // namespace
