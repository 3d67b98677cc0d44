// Carbon dioxide for storage with 300 ppm water (outside_feeds.hpp) in the set that decants
// free water, beside the fold of its model's vapour-liquid split just below the hydrocarbons'
// critical point: the split of the free-water model folds over near 301.34 K at 7500 kPa (a
// vapour fraction of about 0.69), near 301.27 K at 7520 kPa (0.54) and near 301.15 K at
// 7550 kPa (0.32), and the route's fixed-state flashes pass from that split to one phase there.
//
// Beside the fold the K-value passes of the default flash creep (the split's Jacobian is all
// but singular there) and ran out at 7520 kPa and 301.23 and 301.25 K with the split of their
// neighbours in hand, where the free-water flash fails too: every free-water route refused
// those two states -110 (a second liquid) between answered neighbours. Above the jump the dew
// temperature at 7500 kPa was answered 301.408 K from starts of 290 and 306 K, 0.11 K above
// the route's jump, where the route's fixed-state flashes hold one phase on both sides of it,
// and refused -101 from starts of 299 and 301 K.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "exports_test_support.hpp"
#include "one_footing_judge.hpp"
#include "outside_feeds.hpp"
#include "storage_water_route.hpp"
#include "support/fluid_systems.hpp"
#include "support/free_water_model.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace free_water_fold_band_test {

using pr_reference::Real;
using storage_water_route::feed;
using storage_water_route::kWater;
using storage_water_route::OpenedRoute;
using storage_water_route::words;

constexpr std::int32_t kFixedState = 1, kDewTemperature = 5, kBubblePressure = 6;

// The water-free fractions of the first four of V, normalised.
std::vector<Real> dryOf(const std::vector<double>& v) {
  Real sum = 0.0L;
  for (std::size_t i = 0; i < kWater; ++i) sum += v[i];
  std::vector<Real> out;
  for (std::size_t i = 0; i < kWater; ++i) out.push_back(v[i] / sum);
  return out;
}

// Whether the vapour and liquid of C stand as the tests' free-water model's equilibrium at T
// and P kPa: the same fugacity of every hydrocarbon in both (the vapour at the hydrocarbons'
// partial pressure, each phase diluted by its own water, as the answer holds it), and no trial
// of either kind below the plane of the pair (the model holds one vapour and one liquid). The
// answer's words are single precision: 1e-5 in ln f is some hundred times their rounding.
void expectModelsSplit(const free_water_model::DryHydrocarbons& dry, double t, double p,
                       const exports_test::VflashCall& c) {
  constexpr Real kSameFugacity = 1e-5L, kBelowPlane = -1e-7L;
  const std::vector<Real> y = dryOf(c.y), x = dryOf(c.x);
  const free_water_model::FreeWaterModel model(dry, t, p, c.y[kWater], c.x[kWater]);
  const std::vector<Real> fv = model.lnF(y, free_water_model::kVapour);
  const std::vector<Real> fl = model.lnF(x, free_water_model::kLiquid);
  ASSERT_EQ(fv.size(), kWater);
  ASSERT_EQ(fl.size(), kWater);
  for (std::size_t i = 0; i < kWater; ++i) {
    EXPECT_NEAR(static_cast<double>(fv[i] - fl[i]), 0.0, static_cast<double>(kSameFugacity))
        << "component " << i + 1;
  }
  for (const int kind : {free_water_model::kVapour, free_water_model::kLiquid}) {
    phase_judge::TangentPlane plane(model.asKind(kind), x, {x, y},
                                    model.asKind(free_water_model::kLiquid));
    const phase_judge::Least least = plane.least();
    EXPECT_GE(least.away, kBelowPlane) << "a trial of kind " << kind << " below the pair";
  }
}

// The answer C of the K-th state of a route at T and P kPa: a vapour and a liquid and no free
// water, within kRoutesAgree of the first route's vapour fraction at that state (FIRST, filled
// by the first route), and the tests' model's split.
void expectRoutesSplit(const free_water_model::DryHydrocarbons& dry, double t, double p,
                       const exports_test::VflashCall& c, std::vector<double>& first,
                       std::size_t k) {
  constexpr double kRoutesAgree = 1e-6;  // in a phase fraction
  ASSERT_EQ(c.ierr, 0) << words(c);
  ASSERT_GT(c.fv, 0.0) << words(c);
  ASSERT_GT(c.fl, 0.0) << words(c);
  EXPECT_EQ(c.fw, 0.0) << words(c);
  if (first.size() <= k) first.push_back(c.fv);
  EXPECT_NEAR(c.fv, first[k], kRoutesAgree) << words(c);
  expectModelsSplit(dry, t, p, c);
}

// The free-water routes, and the same routes of the set that names the equation's liquid-liquid
// K-values beside its free water (the free-water model judges both).
std::vector<exports_test::NamedRoute> routesOfBothSets() {
  const std::span<const exports_test::NamedRoute> freeWater = exports_test::freeWaterNamedRoutes();
  std::vector<exports_test::NamedRoute> routes(freeWater.begin(), freeWater.end());
  routes.insert(routes.end(), {{"FW+LL 41=2", 2, 0, true},
                               {"FW+LL 41=3", 3, 0, true},
                               {"FW+LL 41=-1", -1, 0, true},
                               {"FW+LL 41=1000", 1000, 0, true},
                               {"FW+LL 45=1", 0, 1, true}});
  return routes;
}

// Fixed-state flashes across the band below the fold at 7520 kPa, every free-water route of
// either set: each is answered with a vapour and a liquid and no free water, the split of the
// tests' model, its vapour fraction rising with the temperature from neighbour to neighbour,
// and every route's within 1e-6 of the first's. The set with liquid-liquid K-values refused
// these states -101 on every route (from 301.20 K on 41 = 2 and -1, from 301.10 K on the
// others): its three-phase and default flashes give the equation's split (a vapour of 0.670 at
// 301.22 K) or two liquids, and the convergence on the free-water basis fell from there onto
// one liquid, which the check refuted.
TEST(FreeWaterFoldBand, FixedStatesBelowTheFoldAreTheModelsSplit) {
  testing_support::StopThrows stop;
  const fluid_systems::FluidSystem& s = outside_feeds::carbonDioxideStorageWater();
  const free_water_model::DryHydrocarbons dry =
      free_water_model::dryHydrocarbons(s.components, s.kij, kWater);
  constexpr double kP = 7520.0;
  constexpr double kRoutesAgree = 1e-6;  // in a phase fraction
  const std::vector<double> temperatures{301.10, 301.20, 301.21, 301.22,
                                         301.23, 301.24, 301.25};
  std::vector<double> first;
  for (const exports_test::NamedRoute& r : routesOfBothSets()) {
    const OpenedRoute route(r);
    ASSERT_TRUE(route.opened()) << r.name;
    double before = 0.0;
    for (std::size_t k = 0; k < temperatures.size(); ++k) {
      const double t = temperatures[k];
      SCOPED_TRACE(std::string(r.name) + " at " + std::to_string(t) + " K, " + std::to_string(kP) +
                   " kPa");
      const exports_test::VflashCall c = exports_test::vflash(kFixedState, t, kP, feed());
      ASSERT_EQ(c.ierr, 0) << words(c);
      ASSERT_GT(c.fv, 0.0) << words(c);
      ASSERT_GT(c.fl, 0.0) << words(c);
      EXPECT_EQ(c.fw, 0.0) << words(c);
      EXPECT_GT(c.fv, before) << words(c);
      before = c.fv;
      if (first.size() <= k) first.push_back(c.fv);
      EXPECT_NEAR(c.fv, first[k], kRoutesAgree) << words(c);
      expectModelsSplit(dry, t, kP, c);
    }
  }
}

// Fixed-state flashes below the fold, between 7500 kPa and the bubble line, where the
// free-water flash's first estimate is the feed as one vapour: every route of either set
// answers the model's vapour and liquid split, alike within 1e-6. The feed as the model's lone
// liquid is no answer there: a trial of the model's liquid lies below its plane. The free-water
// flash (41 = 2 and -1) answered that lone liquid under status 0 at 300.9 K and 7515-7520 kPa
// and at 301.0 K and 7530-7565 kPa, between states answered a vapour of 0.40 and 0.34 (0.41 and
// 0.28 at 301.0 K), where its check took the liquid's trial for a vapour at its partial
// pressure, and refused 301.1 K at 7535-7540 kPa (-110), where 41 = 3, 1000 and 45 answered
// the split; 41 = 3 of the set with liquid-liquid K-values answered the lone liquid too. Just
// below the fold, at 301.15 K, 41 = 2 and -1 refused 7545 kPa -110 and answered 7550 kPa one
// liquid, where the other routes answer a vapour of 0.354 and 0.314: the split from the lone
// liquid's trial fell onto the liquid from its even start.
TEST(FreeWaterFoldBand, FixedStatesBesideTheBubbleLineAreTheModelsSplit) {
  testing_support::StopThrows stop;
  const fluid_systems::FluidSystem& s = outside_feeds::carbonDioxideStorageWater();
  const free_water_model::DryHydrocarbons dry =
      free_water_model::dryHydrocarbons(s.components, s.kij, kWater);
  struct State {
    double t, p;  // K, kPa
  };
  const std::vector<State> states{{300.9, 7510.0}, {300.9, 7515.0}, {300.9, 7520.0},
                                  {301.0, 7530.0}, {301.0, 7545.0}, {301.0, 7565.0},
                                  {301.1, 7535.0}, {301.1, 7540.0}, {301.15, 7545.0},
                                  {301.15, 7550.0}};
  const std::vector<double> z = feed();
  const std::vector<Real> zd = dryOf(z);
  for (const State& st : states) {
    SCOPED_TRACE("the model's lone liquid at " + std::to_string(st.t) + " K, " +
                 std::to_string(st.p) + " kPa");
    const free_water_model::FreeWaterModel model(dry, st.t, st.p, 0.0, z[kWater]);
    phase_judge::TangentPlane plane(model.asKind(free_water_model::kLiquid), zd, {zd});
    EXPECT_LT(plane.least().anywhere, -phase_judge::kMissing);
  }
  std::vector<double> first;
  for (const exports_test::NamedRoute& r : routesOfBothSets()) {
    const OpenedRoute route(r);
    ASSERT_TRUE(route.opened()) << r.name;
    for (std::size_t k = 0; k < states.size(); ++k) {
      const State& st = states[k];
      SCOPED_TRACE(std::string(r.name) + " at " + std::to_string(st.t) + " K, " +
                   std::to_string(st.p) + " kPa");
      const exports_test::VflashCall c = exports_test::vflash(kFixedState, st.t, st.p, z);
      ASSERT_NO_FATAL_FAILURE(expectRoutesSplit(dry, st.t, st.p, c, first, k));
    }
  }
}

// The bubble pressure at 300.9 K, where the model's split reaches the bubble line below its
// fold (the vapour falls from 0.027 at 7595 kPa to none at 7600 kPa on every route's flashes):
// answered on every free-water route of either set from starts below, inside and above the
// band, alike within 1e-7 on each set (5e-7 without liquid-liquid K-values, below), on the
// route's own boundary: the flash 1e-7 above holds no vapour, the flash 1e-6 below holds it as
// a trace. The set with liquid-liquid K-values answers the model's point, near 7599.56 kPa.
// Above it the model holds the feed as one liquid while its dry hydrocarbons still split on the equation at P, up to their own bubble point near
// 7650.083 kPa, and the set without them answers that split there: its point is the dry feed's
// (one phase on the tests' equation just above it, two just below). The free-water flash refused
// it -101 from every start (41 = 2 and -1): its flashes answered one liquid from 7599.5447 kPa,
// with a vapour of 1.1e-4 below, a jump, while the other routes' vapour vanishes at 7599.563 kPa.
// The dry feed's vapour vanishes continuously there, to a few 1e-6 of the feed in the last
// words of P below the point, and the starts end within the 5e-7 to either side that the
// route's flashes confirm a point by (7650.0833 and 7650.0825 kPa, 1.1e-7 apart).
TEST(FreeWaterFoldBand, BubblePressureBelowTheFoldIsAnsweredOnEveryRoute) {
  testing_support::StopThrows stop;
  constexpr double kT = 300.9;
  const fluid_systems::FluidSystem& s = outside_feeds::carbonDioxideStorageWater();
  const free_water_model::DryHydrocarbons dry =
      free_water_model::dryHydrocarbons(s.components, s.kij, kWater);
  const std::vector<Real> zd = dryOf(feed());
  // The first route's point on each set: without liquid-liquid K-values, and with them.
  std::array<double, 2> first{};
  for (const exports_test::NamedRoute& r : routesOfBothSets()) {
    const OpenedRoute route(r);
    ASSERT_TRUE(route.opened()) << r.name;
    double& own = first[r.liquidLiquid ? 1 : 0];
    for (const double start : {7000.0, 7550.0, 8000.0}) {
      SCOPED_TRACE(std::string(r.name) + " from " + std::to_string(start) + " kPa");
      const exports_test::VflashCall c = exports_test::vflash(kBubblePressure, kT, start, feed());
      ASSERT_EQ(c.ierr, 0) << words(c);
      const double p = c.pOut / 1000.0;
      if (own == 0.0) own = p;
      EXPECT_NEAR(p, own, (r.liquidLiquid ? 1e-7 : 5e-7) * own);
      const exports_test::VflashCall above =
          exports_test::vflash(kFixedState, kT, p * (1.0 + 1e-7), feed());
      const exports_test::VflashCall below =
          exports_test::vflash(kFixedState, kT, p * (1.0 - 1e-6), feed());
      EXPECT_EQ(above.ierr, 0) << words(above);
      EXPECT_EQ(above.fv, 0.0) << words(above);
      EXPECT_EQ(below.ierr, 0) << words(below);
      EXPECT_GT(below.fv, 0.0) << words(below);
      EXPECT_LT(below.fv, 1e-3) << words(below);
      if (r.liquidLiquid) continue;
      for (const auto& [factor, phases] : {std::pair{1.0 + 1e-5, 1U}, std::pair{1.0 - 1e-5, 2U}}) {
        const pr_reference::PengRobinson eos(dry.components, dry.kij, kT, p * factor);
        EXPECT_EQ(pr_reference::equilibrium(eos, zd).beta.size(), phases)
            << "the dry feed at " << p * factor << " kPa";
      }
    }
  }
  EXPECT_GT(first[0], first[1] + 10.0) << "the dry feed's point lies above the model's";
}

// Fixed-state flashes at 7520 kPa of the stream with the plant's pair coefficients just below
// the fold of its model's split, which lies between 300.9275 and 300.93 K (the vapour fraction
// peaks near 0.5970 at 300.9235 K and falls towards the fold): every route of either set
// answers the model's vapour and liquid, the vapour the lighter, alike within 1e-6. The
// convergence on the free-water basis shares the feed's water by the split's vapour fraction
// and the split again by the water, round after round; beside the fold that fraction swung
// from side to side (0.6032 and 0.5928 about the split's 0.5971 at 300.9225 K, still 2e-7
// apart after its twenty rounds) or fell onto one phase every other round (300.9275 K), and
// the state was refused -110 for a second liquid: at 300.9225 K on the set with liquid-liquid
// K-values (its three-phase flash's split, 0.78 of the feed in the vapour, converges only
// through those rounds), where the set without them answered through its default flash's
// split, and at 300.925 and 300.9275 K on every route.
TEST(FreeWaterFoldBand, PlantCoefficientsBesideTheFoldAreTheModelsSplit) {
  testing_support::StopThrows stop;
  const fluid_systems::FluidSystem& s = fluid_systems::storageCarbonDioxide();
  const free_water_model::DryHydrocarbons dry =
      free_water_model::dryHydrocarbons(s.components, s.kij, kWater);
  constexpr double kP = 7520.0;
  const std::vector<double> temperatures{300.92, 300.9225, 300.925, 300.9275};
  std::vector<double> first;
  for (const exports_test::NamedRoute& r : routesOfBothSets()) {
    const OpenedRoute route(r, s);
    ASSERT_TRUE(route.opened()) << r.name;
    for (std::size_t k = 0; k < temperatures.size(); ++k) {
      const double t = temperatures[k];
      SCOPED_TRACE(std::string(r.name) + " at " + std::to_string(t) + " K");
      const exports_test::VflashCall c = exports_test::vflash(kFixedState, t, kP, feed());
      ASSERT_NO_FATAL_FAILURE(expectRoutesSplit(dry, t, kP, c, first, k));
      // The vapour, at the hydrocarbons' partial pressure, is the lighter phase.
      const pr_reference::PengRobinson vapour(dry.components, dry.kij, t, kP * (1.0 - c.y[kWater]));
      const pr_reference::PengRobinson liquid(dry.components, dry.kij, t, kP);
      Real zv = 0.0L, zl = 0.0L;
      vapour.lnPhi(dryOf(c.y), &zv, free_water_model::kVapour);
      liquid.lnPhi(dryOf(c.x), &zl, free_water_model::kLiquid);
      EXPECT_GT(zv / (1.0L - c.y[kWater]), zl) << words(c);
    }
  }
}

// The dew temperature at 7500 kPa from starts below, inside and above the jump: the starts
// agree, every one refused (the route's flashes jump from a third of the feed liquid to none,
// the model's split folds before the vapour reaches the whole feed, and no flash of the route
// shows a liquid forming from a trace) or every one answered at one temperature where the
// route's own flashes show the boundary: the flash 1e-6 below the point holds the liquid as a
// trace, the flash 1e-7 above none.
TEST(FreeWaterFoldBand, DewTemperatureBesideTheJumpAgreesFromEveryStart) {
  testing_support::StopThrows stop;
  constexpr double kP = 7500.0;
  const std::vector<double> starts{290.0, 295.0, 299.0, 300.0, 301.0, 301.3, 302.0, 306.0};
  for (const exports_test::NamedRoute& r : exports_test::freeWaterNamedRoutes()) {
    const OpenedRoute route(r);
    ASSERT_TRUE(route.opened()) << r.name;
    std::vector<exports_test::VflashCall> found;
    for (const double start : starts) {
      SCOPED_TRACE(std::string(r.name) + " from " + std::to_string(start) + " K");
      const exports_test::VflashCall c = exports_test::vflash(kDewTemperature, start, kP, feed());
      found.push_back(c);
      if (c.ierr != 0) continue;
      const exports_test::VflashCall below =
          exports_test::vflash(kFixedState, c.tOut * (1.0 - 1e-6), kP, feed());
      const exports_test::VflashCall above =
          exports_test::vflash(kFixedState, c.tOut * (1.0 + 1e-7), kP, feed());
      EXPECT_GT(below.fl, 0.0) << words(c) << "; 1e-6 below: " << words(below);
      EXPECT_LT(below.fl, 1e-3) << words(c) << "; 1e-6 below: " << words(below);
      EXPECT_EQ(above.fl, 0.0) << words(c) << "; 1e-7 above: " << words(above);
    }
    for (std::size_t k = 1; k < found.size(); ++k) {
      SCOPED_TRACE(std::string(r.name) + " from " + std::to_string(starts[k]) + " K against " +
                   std::to_string(starts[0]) + " K");
      EXPECT_EQ(found[k].ierr == 0, found[0].ierr == 0)
          << words(found[k]) << " against " << words(found[0]);
      if (found[k].ierr == 0 && found[0].ierr == 0) {
        EXPECT_NEAR(found[k].tOut, found[0].tOut, 1e-6 * found[0].tOut);
      }
      // A refusal says the search found no point, not a second liquid.
      if (found[k].ierr != 0) {
        EXPECT_NE(found[k].ierr, -110) << words(found[k]);
      }
    }
  }
}

// Past the fold of the model's vapour-liquid split, at 7520 kPa: the feed's one phase is the
// model's liquid, below its vapour of the same composition, and unstable only towards a second
// liquid; no route can answer the state, and each says why with -110 and the second liquid's
// line, with liquid-liquid K-values or without (the model holds one hydrocarbon liquid either
// way).
// The model's two liquids hold the same water, so their hydrocarbons are the dry equation's
// split at P, which the pair rule names a vapour and a liquid: the set without liquid-liquid
// K-values now answers it, both phases on one footing (one_footing_judge.hpp); in the set with
// them the refusal stands. Without pair coefficients that set's routes gave the model's lone
// liquid first, which its check let stand, and refused it -110 only when they named it: such a
// lone liquid is now answered as the dry split too, as with the plant's coefficients.
// - The plant's pair coefficients (fluid_systems::storageCarbonDioxide): the split folds
//   between 300.9275 and 300.93 K (a vapour fraction of about 0.596; no split of the model
//   converges above it from any start), while the pair on the liquid's basis, the equation's
//   own near-critical pair, holds to about 301.12 K. The set with liquid-liquid K-values
//   refused these states -101 with the line of an unsplit phase, and at 301.025 K both sets
//   refused -101 with no reason, the free-water flash's two-phase loop having run out of passes
//   from the phase count's estimate.
// - No pair coefficients: the split folds near 301.27 K and the pair on the liquid's basis
//   holds to about 301.51 K. Every route answered the feed as one vapour holding all the water
//   under status 0: the flashes' liquid, renamed a vapour by the single-phase rule (its volume
//   lies beyond the critical one) and never judged in those words, where it lies 1.9e-4 above
//   the liquid and 2e-5 to 2e-4 above a dense trial of 0.968 carbon dioxide of its own kind.
TEST(FreeWaterFoldBand, PastTheFoldTheModelsSecondLiquidIsRefusedOrSplitOnOneFooting) {
  testing_support::StopThrows stop;
  constexpr double kP = 7520.0;
  struct Row {
    const char* name;
    const fluid_systems::FluidSystem& system;
    double belowFold;  // K: a state whose answered split gives the model's water K-value
    std::vector<double> temperatures;
    bool oneFooting;  // the set without liquid-liquid K-values answers the dry split at P
  };
  const std::vector<Row> rows{
      {"plant coefficients", fluid_systems::storageCarbonDioxide(), 300.9,
       {300.93, 300.95, 301.0, 301.025, 301.05, 301.1}, true},
      {"no pair coefficients", outside_feeds::carbonDioxideStorageWater(), 301.2,
       {301.30, 301.36, 301.42, 301.48}, true},
  };
  const std::vector<double> z = feed();
  const std::vector<Real> zd = dryOf(z);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const fluid_systems::FluidSystem& s = row.system;
    const free_water_model::DryHydrocarbons dry =
        free_water_model::dryHydrocarbons(s.components, s.kij, kWater);
    // The water K-value of the set's model, from its answered split below the fold.
    double waterK = 0.0;
    {
      const OpenedRoute route(exports_test::freeWaterNamedRoutes()[0], s);
      ASSERT_TRUE(route.opened());
      const exports_test::VflashCall c = exports_test::vflash(kFixedState, row.belowFold, kP, z);
      ASSERT_EQ(c.ierr, 0) << words(c);
      ASSERT_GT(c.fv, 0.0) << words(c);
      ASSERT_GT(c.fl, 0.0) << words(c);
      waterK = c.y[kWater] / c.x[kWater];
    }
    // On the model: the feed as one liquid holding all its water, a vapour of its composition
    // at the water K-value. A liquid trial lies below the liquid's plane, no vapour trial does.
    for (const double t : row.temperatures) {
      SCOPED_TRACE("the model at " + std::to_string(t) + " K");
      const free_water_model::FreeWaterModel model(dry, t, kP, waterK * z[kWater], z[kWater]);
      EXPECT_LT(model.g(zd, free_water_model::kLiquid), model.g(zd, free_water_model::kVapour));
      for (const int kind : {free_water_model::kVapour, free_water_model::kLiquid}) {
        phase_judge::TangentPlane plane(model.asKind(kind), zd, {zd},
                                        model.asKind(free_water_model::kLiquid));
        const Real least = plane.least().anywhere;
        if (kind == free_water_model::kLiquid) {
          EXPECT_LT(least, -phase_judge::kMissing) << "no second liquid";
        } else {
          EXPECT_GE(least, -1e-12L) << "a vapour trial below the liquid";
        }
      }
    }
    for (const exports_test::NamedRoute& r : routesOfBothSets()) {
      const OpenedRoute route(r, s);
      ASSERT_TRUE(route.opened()) << r.name;
      for (const double t : row.temperatures) {
        SCOPED_TRACE(std::string(r.name) + " at " + std::to_string(t) + " K");
        ::testing::internal::CaptureStdout();
        const exports_test::VflashCall c = exports_test::vflash(kFixedState, t, kP, z);
        const std::string said = ::testing::internal::GetCapturedStdout();
        if (row.oneFooting && !r.liquidLiquid) {
          EXPECT_EQ(said, "");
          one_footing_judge::expectSplitOnOneFooting(c, s, z);
          continue;
        }
        EXPECT_EQ(c.ierr, -110) << words(c);
        EXPECT_NE(said.find("A SECOND LIQUID THE METHOD SET CANNOT REPORT (STATUS -110)"),
                  std::string::npos)
            << said;
      }
    }
  }
}

}  // namespace free_water_fold_band_test
}  // namespace
