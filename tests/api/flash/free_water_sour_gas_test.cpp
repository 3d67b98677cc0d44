// A sour gas with water (methane, ethane, propane, carbon dioxide, hydrogen sulphide, water) in a
// set that decants free water, without liquid-liquid K-values, at states where the default
// free-water flash answers one hydrocarbon phase beside free water. The tests' own long-double
// tangent-plane minimisation (support/phase_judge.hpp) judges that phase on the free-water
// model's basis: the water-free hydrocarbons, a vapour at their partial pressure P (1 - y_w) on
// the equation's largest root and a liquid at P on its smallest, each diluted by its dry share,
//   ln f_i = ln w'_i + ln phi_i(w', P_w) + ln(1 - w_w)   (ln P common to both kinds),
// y_w and x_w the water the set's correlations give its vapour and hydrocarbon liquid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "one_footing_judge.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/free_water_model.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

using phase_judge::Real;

constexpr std::size_t kWater = 5;  // 0-based

// The sour gas (fluid_systems::sourGas) and the same fluid with the water issue's pairs
// (fluid_systems::sourGasOtherPairs), their water decanted.
using SourSystem = fluid_systems::FluidSystem;
const SourSystem& sourGas() { return fluid_systems::sourGas(); }
const SourSystem& otherSourGas() { return fluid_systems::sourGasOtherPairs(); }

// VFLASH of type 1 of Z at T K and P kPa in the set that decants the water, on the switches
// of ROUTE, in a freshly opened problem; the lines it printed into PRINTED.
exports_test::VflashCall sourFlash(const SourSystem& g, std::int32_t switch41,
                                   std::int32_t switch45, double t, double p,
                                   const std::vector<double>& z, std::string& printed) {
  fixtures::ProblemDescription d = exports_test::routedProblem("wetsour", g.components, g.kij, t, p,
                                                               z, {false, switch41, switch45});
  exports_test::decantFreeWater(d, static_cast<std::int32_t>(kWater) + 1);
  testing_support::TempDir dir;
  fixtures::buildProblem(dir.path(), d);
  EXPECT_EQ(exports_test::openThroughExport(dir, "wetsour"), 0);
  ::testing::internal::CaptureStdout();
  const exports_test::VflashCall call = exports_test::vflash(1, t, p, z);
  printed = ::testing::internal::GetCapturedStdout();
  PACLOS();
  return call;
}

std::vector<Real> dryFractions(const std::vector<double>& x) {
  std::vector<Real> w(x.begin(), x.begin() + kWater);
  Real sum = 0.0L;
  for (const Real e : w) sum += e;
  for (Real& e : w) e /= sum;
  return w;
}

// The water the set's model gives a vapour (YW) and a hydrocarbon liquid (XW) beside free water
// at T K and P kPa: the vapour's from methane beside free water, the liquid's from propane
// beside free water (the set's answers of those feeds, each one hydrocarbon phase).
struct ModelWater {
  Real yw = 0.0L, xw = 0.0L;
};
ModelWater modelWater(const SourSystem& g, double t, double p) {
  std::string printed;
  const exports_test::VflashCall gas =
      sourFlash(g, 0, 0, t, p, {0.5, 0.0, 0.0, 0.0, 0.0, 0.5}, printed);
  const exports_test::VflashCall liquid =
      sourFlash(g, 0, 0, t, p, {0.0, 0.0, 0.5, 0.0, 0.0, 0.5}, printed);
  EXPECT_EQ(gas.ierr, 0);
  EXPECT_GT(gas.fv, 0.0);
  EXPECT_EQ(liquid.ierr, 0);
  EXPECT_EQ(liquid.fv, 0.0);
  EXPECT_GT(liquid.fl, 0.0);
  return {gas.y[kWater], liquid.x[kWater]};
}

// States near a critical point of the hydrocarbons where the full equation splits the sour gas
// into a vapour and a liquid beside water (V 0.714 + L 0.278 + water 0.009 at the first), while
// the free-water model splits the water-free hydrocarbons into no vapour and liquid at all: its
// vapour, at their partial pressure and diluted by its water, lies above its liquid of the same
// composition by more than the split would gain, and the feed's one phase, the model's liquid,
// is unstable only towards a second liquid. Two liquids of the model hold the same water, so
// their hydrocarbons are the dry equation's split at P: both phases on one footing. The default
// route answered one dense phase (V/b about 4) in the liquid's words under status 0, the checked
// routes refused -101 and then -110 (a second liquid the set cannot report), where the
// liquid-liquid set answers a vapour, a liquid and water; every route now answers that split,
// its lighter phase the vapour by the pair rule, with no line. Judged in the test on the
// model's own basis (a liquid trial lies below the feed's liquid plane, no vapour trial does)
// and the answer on the tests' equation (one_footing_judge.hpp).
TEST(FreeWaterSourGas, EveryRouteAnswersTheModelsTwoLiquidsAsAVapourAndLiquid) {
  testing_support::StopThrows stop;
  struct Row {
    double t, p;  // K, kPa
    std::vector<double> z;
    const SourSystem* g;
  };
  const SourSystem &gas = sourGas(), &other = otherSourGas();
  const std::vector<Row> rows{
      {318.9, 6541.0, {0.03541, 0.04380, 0.28314, 0.38949, 0.23716, 0.011}, &gas},
      {318.9, 6541.0, {0.09301, 0.40794, 0.09187, 0.01456, 0.38162, 0.011}, &gas},
      {318.9, 6541.0, {0.10295, 0.28621, 0.19238, 0.15826, 0.24919, 0.011}, &gas},
      {310.4, 8322.0, {0.22580, 0.03383, 0.11523, 0.07430, 0.22084, 0.33}, &gas},
      // The first feed 7 K warmer, another state of the narrow band between the dense gas and
      // the lone liquid where the model needs a second liquid.
      {326.0, 6541.0, {0.03541, 0.04380, 0.28314, 0.38949, 0.23716, 0.011}, &gas},
      // A richer feed of the fluid with other pair coefficients, where the full equation holds
      // V 0.714 + L 0.278 + water 0.009 and a set with the liquid-liquid K-values of its
      // equation, the water kept in its phases, answers so.
      {318.9315, 6541.299, {0.173386, 0.301851, 0.268426, 0.120603, 0.125023, 0.010711}, &other},
  };
  struct Route {
    std::int32_t switch41, switch45;
  };
  const std::vector<Route> routes{{0, 0}, {2, 0}, {-1, 0}, {3, 0}, {1000, 0}, {0, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.t) + " K, " + std::to_string(r.p) + " kPa, methane " +
                 std::to_string(r.z[0]));
    const ModelWater water = modelWater(*r.g, r.t, r.p);
    const free_water_model::FreeWaterModel model(
        free_water_model::dryHydrocarbons(r.g->components, r.g->kij, kWater), r.t, r.p, water.yw,
        water.xw);
    const std::vector<Real> feed = dryFractions(r.z);
    // The feed as one phase is the model's liquid: below its vapour of the same composition.
    EXPECT_LT(model.g(feed, free_water_model::kLiquid), model.g(feed, free_water_model::kVapour));
    const phase_judge::LnPhi liquid = model.asKind(free_water_model::kLiquid);
    const phase_judge::LnPhi vapour = model.asKind(free_water_model::kVapour);
    phase_judge::TangentPlane liquids(liquid, feed, {feed});
    EXPECT_LT(liquids.least().away, -phase_judge::kMissing) << "no second liquid";
    phase_judge::TangentPlane vapours(vapour, feed, {feed}, liquid);
    EXPECT_GE(vapours.least().anywhere, -phase_judge::kMissing) << "a vapour forms from the liquid";

    for (const Route& route : routes) {
      SCOPED_TRACE("41 = " + std::to_string(route.switch41) +
                   ", 45 = " + std::to_string(route.switch45));
      std::string printed;
      const exports_test::VflashCall c =
          sourFlash(*r.g, route.switch41, route.switch45, r.t, r.p, r.z, printed);
      EXPECT_EQ(printed, "");
      one_footing_judge::expectSplitOnOneFooting(c, *r.g, r.z);
    }
  }
}

// Feeds on the equation's three-phase triangle just below the pressure where the pair of the
// water-free hydrocarbons closes (the sour gas at 230 and 240 K, the wet gas at 250 K): both
// phases of the pair are dense there, and the model, whose vapour lies at the hydrocarbons'
// partial pressure, splits the lone liquid into two liquids and into no vapour and liquid. The
// checked routes answered such states a lone liquid beside water under status 0, a phase whose
// flash held it a vapour and the names then called a liquid of PI 5, or refused them -101 with
// the line of an unsplit phase, then -110 with the second liquid's line. The model's two
// liquids are now answered as the dry equation's split at P, its lighter phase the
// vapour (one_footing_judge.hpp), where the pair rule names it so (the sour gas with 0.3
// water); where it does not (the wet gas, the sour gas with 0.05 water) the state stays
// refused -110. Beside
// them, a feed near the pair's denser phase that the model holds as one liquid was refused
// -101 where the passes crept towards a split the model does not hold; it is answered now, a
// lone liquid beside free water below whose plane no second liquid lies. Judged in the
// test on the model's own basis; the states were found by the closing scan
// (free_water_closing_scan_test.cpp).
TEST(FreeWaterSourGas, BesideThePairsClosingTheCheckedRoutesNameNoLoneLiquidTheModelSplits) {
  testing_support::StopThrows stop;
  struct Row {
    const fluid_systems::FluidSystem* g;
    double t, p;  // K, kPa
    std::vector<double> z;
    bool twoLiquids;  // the model's lone liquid splits into two liquids
    bool oneFooting = false;  // whose dry split at P the pair rule names a vapour and a liquid
  };
  const fluid_systems::FluidSystem &sour = sourGas(), &wet = fluid_systems::wetGas();
  const std::vector<Row> rows{
      {&wet, 250.0, 18685.2604,
       {0.035858768617720423, 0.060287702794224851, 0.71383255241321963, 0.028698746127641128,
        0.044699300690074051, 0.020314328483787541, 0.0086835187273307871, 0.037608052910817827,
        0.050017029235183766},
       true},
      {&sour, 240.0, 8183.1953,
       {0.71580146886388141, 0.043378631419144574, 0.046315464144805862, 0.03463838111115785,
        0.1098871269279305, 0.049978927533079767},
       true},
      {&sour, 230.0, 7531.3986,
       {0.56153949438021189, 0.026710709293044213, 0.024006276154827453, 0.02328347795045202,
        0.064585099288358788, 0.29987494293310563},
       true, true},
      {&sour, 240.0, 8183.1953,
       {0.51943258164706807, 0.033121366697582047, 0.036710689275974644, 0.025978131457784888,
        0.08494146725030241, 0.29981576367128798},
       true, true},
      {&sour, 240.0, 8183.1953,
       {0.70362777561444256, 0.045141006353514875, 0.05024677473408834, 0.035330604084345539,
        0.11567427122632902, 0.049979567987279698},
       false},
  };
  const auto flashOn = [](const Row& r, const exports_test::NamedRoute& route,
                          std::string& printed) {
    fixtures::ProblemDescription d =
        exports_test::routedProblem("closing", r.g->components, r.g->kij, r.t, r.p, r.z,
                                    {false, route.switch41, route.switch45});
    exports_test::decantFreeWater(d, static_cast<std::int32_t>(r.z.size()));
    testing_support::TempDir dir;
    fixtures::buildProblem(dir.path(), d);
    EXPECT_EQ(exports_test::openThroughExport(dir, "closing"), 0);
    ::testing::internal::CaptureStdout();
    const exports_test::VflashCall call = exports_test::vflash(1, r.t, r.p, r.z);
    printed = ::testing::internal::GetCapturedStdout();
    PACLOS();
    return call;
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.g->name + " at " + std::to_string(r.t) + " K, " + std::to_string(r.p) +
                 " kPa, water " + std::to_string(r.z.back()));
    const std::size_t n = r.z.size() - 1;
    const free_water_model::DryHydrocarbons dry =
        free_water_model::dryHydrocarbons(r.g->components, r.g->kij, n);
    std::vector<Real> feed(r.z.begin(), r.z.end() - 1);
    Real sum = 0.0L;
    for (const Real e : feed) sum += e;
    for (Real& e : feed) e /= sum;
    if (r.twoLiquids) {
      // The model's liquid at P (its water's dilution common to the trials and the plane): a
      // second liquid lies below the lone liquid's plane.
      const free_water_model::FreeWaterModel model(dry, r.t, r.p, 0.0L, 0.0L);
      const phase_judge::LnPhi liquid = model.asKind(free_water_model::kLiquid);
      phase_judge::TangentPlane liquids(liquid, feed, {feed});
      const phase_judge::Least least = liquids.least();
      EXPECT_LT(std::min(least.near, least.away), -1e-7L) << "no second liquid";
    }
    for (const exports_test::NamedRoute& route : exports_test::freeWaterNamedRoutes()) {
      SCOPED_TRACE(route.name);
      std::string printed;
      const exports_test::VflashCall c = flashOn(r, route, printed);
      if (r.twoLiquids && !r.oneFooting) {
        EXPECT_EQ(c.ierr, -110);
        EXPECT_NE(printed.find("SECOND LIQUID"), std::string::npos) << printed;
        continue;
      }
      if (r.twoLiquids) {
        // Just below the pair's closing the split converged to 1e-10 in ln f leaves the amounts
        // some 1e-6 from the exact split (1.2e-6 at 240 K).
        EXPECT_EQ(printed, "");
        one_footing_judge::expectSplitOnOneFooting(c, *r.g, r.z, 3e-6);
        continue;
      }
      ASSERT_EQ(c.ierr, 0) << printed;
      EXPECT_EQ(c.fv, 0.0);
      EXPECT_GT(c.fl, 0.0);
      EXPECT_GT(c.fw, 0.0);
      // The lone liquid is the feed's hydrocarbons, and no second liquid lies below its plane.
      const std::vector<Real> x = dryFractions(c.x);
      for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(x[i], feed[i], 1e-6L) << i;
      const free_water_model::FreeWaterModel model(dry, r.t, r.p, 0.0L, c.x[n]);
      phase_judge::TangentPlane liquids(model.asKind(free_water_model::kLiquid), x, {x});
      EXPECT_GE(liquids.least().anywhere, -1e-7L) << "a second liquid";
    }
  }
}

}  // namespace
