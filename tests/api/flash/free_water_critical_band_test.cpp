// Carbon dioxide for storage with 300 ppm water (carbon dioxide / nitrogen / methane / hydrogen
// sulphide / water 0.9597 / 0.02 / 0.015 / 0.005 / 0.0003, Peng-Robinson, every pair
// coefficient 0) beside the hydrocarbons' critical point (about 301 K and 7655 kPa), in a set
// that decants free water, on every free-water route. The water is all dissolved there.
//
// The model takes a vapour's hydrocarbons at their partial pressure and its water as steam, a
// liquid's at P with liquid water: where the cubic of the phase has one real root the two
// names are the same root, yet their enthalpies differ by some 20 kJ/kmol (the water's heat of
// vaporisation over 300 ppm, and the partial pressure). The searches of a given enthalpy or
// entropy kept a phase alone in their trials' own words, which called the liquid at 300.22 K
// and 7600 kPa a vapour, where the fixed-state flash names it the liquid: the enthalpy of the
// liquid at 300.25 K was found again at 300.2208 K, and across the band 80 to 150 of 614
// searches a route landed 0.02 to 0.06 K off their state.
//
// The model's own envelope lies below the equation's: the vapour at its partial pressure lies
// (1 - Z) y_w above a liquid of the same hydrocarbons in ln f (about 2e-4 here), as deep as the
// split of the dry hydrocarbons near their critical point goes, so that at 7600 kPa the model
// holds one phase where the dry equation splits; the routes answer the dry split there. Judged
// here on the tests' own model (support/free_water_model.hpp).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "one_footing_judge.hpp"
#include "outside_feeds.hpp"
#include "routed_problem.hpp"
#include "storage_water_route.hpp"
#include "support/free_water_model.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace free_water_critical_band_test {

using pr_reference::Real;

constexpr std::int32_t kFixedState = 1, kEnthalpyAtP = 3, kEntropyAtP = 9;

// With VENDRAKOL_FINE_CO2_BAND set, the fine grid over 300-306 K and 7300-8300 kPa (minutes).
bool fineBand() { return std::getenv("VENDRAKOL_FINE_CO2_BAND") != nullptr; }
std::vector<double> steps(double from, double to, double step) {
  std::vector<double> out;
  for (int k = 0; from + k * step <= to + 1e-9; ++k) out.push_back(from + k * step);
  return out;
}

using storage_water_route::feed;
using storage_water_route::kWater;
using storage_water_route::OpenedRoute;
using storage_water_route::words;

bool modelsSecondLiquid(double t, double p, double& kw);

// A search of TYPE given the enthalpy or entropy of BASE at P kPa, from START K.
exports_test::VflashCall search(std::int32_t type, const exports_test::VflashCall& base, double p,
                                double start) {
  exports_test::VflashCall c;
  c.type = type;
  c.t = start;
  c.p = p * 1000.0;
  c.h = type == kEnthalpyAtP ? base.enthalpy() : 0.0;
  c.s = type == kEntropyAtP ? base.entropy() : 0.0;
  c.z = feed();
  c.ncomp = static_cast<std::int32_t>(c.z.size());
  return c.run();
}

// Types 3 and 9, given the enthalpy or entropy of a fixed-state flash of the band and its
// pressure, return that flash's temperature from a start below the band and one above it: to
// the header's 1e-7, with the rounding of the single-precision values the host takes from the
// answer over the slope, on every free-water route.
TEST(FreeWaterCriticalBand, SearchesReturnTheFixedStateOnEveryRoute) {
  testing_support::StopThrows stop;
  const std::vector<double> temperatures =
      fineBand() ? steps(300.0, 306.0, 0.25) : std::vector<double>{300.25, 300.75, 301.5, 303.0};
  const std::vector<double> pressures =
      fineBand() ? steps(7300.0, 8300.0, 100.0) : std::vector<double>{7300.0, 7600.0, 8000.0};
  for (const exports_test::NamedRoute& r : exports_test::freeWaterNamedRoutes()) {
    const OpenedRoute route(r);
    ASSERT_TRUE(route.opened()) << r.name;
    for (const double p : pressures) {
      double kw = 0.0;
      for (const double t : temperatures) {
        SCOPED_TRACE(std::string(r.name) + " at " + std::to_string(t) + " K, " + std::to_string(p) +
                     " kPa");
        const exports_test::VflashCall base = exports_test::vflash(kFixedState, t, p, feed());
        if (base.ierr == -110) {
          EXPECT_TRUE(modelsSecondLiquid(t, p, kw)) << words(base);
          continue;
        }
        ASSERT_EQ(base.ierr, 0);
        const exports_test::VflashCall up = exports_test::vflash(kFixedState, t + 0.01, p, feed());
        const exports_test::VflashCall down =
            exports_test::vflash(kFixedState, t - 0.01, p, feed());
        for (const std::int32_t type : {kEnthalpyAtP, kEntropyAtP}) {
          const bool entropy = type == kEntropyAtP;
          const double slope =
              std::fabs(entropy ? up.entropy() - down.entropy() : up.enthalpy() - down.enthalpy()) /
              0.02;
          ASSERT_GT(slope, 0.0);
          const double allowed = 1e-7 * t + exports_test::reportedRounding(base, entropy) / slope +
                                 exports_test::kWordPrecision * std::fabs(t * 1.8 - 459.67) / 1.8;
          for (const double start : {295.0, 312.0}) {
            const exports_test::VflashCall c = search(type, base, p, start);
            EXPECT_EQ(c.ierr, 0) << "type " << type << " from " << start << " K";
            EXPECT_NEAR(c.tOut, t, allowed)
                << "type " << type << " from " << start << " K: " << words(c);
          }
        }
      }
    }
  }
}

// At each pressure the fixed-state flashes' enthalpy and entropy rise with the temperature on
// every free-water route, across the lone phase's change of name.
TEST(FreeWaterCriticalBand, EnthalpyAndEntropyRiseWithTemperature) {
  testing_support::StopThrows stop;
  const std::vector<double> temperatures =
      fineBand() ? steps(300.0, 306.0, 0.0625) : steps(300.0, 304.0, 0.125);
  const std::vector<double> pressures =
      fineBand() ? steps(7300.0, 8300.0, 100.0) : std::vector<double>{7300.0, 7600.0, 8000.0};
  for (const exports_test::NamedRoute& r : exports_test::freeWaterNamedRoutes()) {
    const OpenedRoute route(r);
    ASSERT_TRUE(route.opened()) << r.name;
    for (const double p : pressures) {
      double h = -HUGE_VAL, s = -HUGE_VAL, kw = 0.0;
      for (const double t : temperatures) {
        SCOPED_TRACE(std::string(r.name) + " at " + std::to_string(t) + " K, " + std::to_string(p) +
                     " kPa");
        const exports_test::VflashCall c = exports_test::vflash(kFixedState, t, p, feed());
        if (c.ierr == -110) {
          EXPECT_TRUE(modelsSecondLiquid(t, p, kw)) << words(c);
          continue;
        }
        ASSERT_EQ(c.ierr, 0);
        EXPECT_GT(c.enthalpy(), h) << words(c);
        EXPECT_GT(c.entropy(), s) << words(c);
        h = c.enthalpy();
        s = c.entropy();
      }
    }
  }
}

// The water-free fractions of the first four of V, normalised.
std::vector<Real> dryOf(const std::vector<double>& v) {
  Real sum = 0.0L;
  for (std::size_t i = 0; i < kWater; ++i) sum += v[i];
  std::vector<Real> out;
  for (std::size_t i = 0; i < kWater; ++i) out.push_back(v[i] / sum);
  return out;
}

// The set's water K-value YWD/XWD at P kPa beside T K, read off its answers of a wetter feed
// (2 % water) as the model reads its water words off the answers' phases: the water of the last
// lone liquid and of the first lone vapour beside free water as T rises.
double waterKValue(double p) {
  std::vector<double> wet = feed();
  wet[kWater] = 0.02;
  wet[0] = 1.0 - 0.04 - wet[kWater];
  double xwd = 0.0;
  for (double t = 300.0; t <= 303.0; t += 0.125) {
    const exports_test::VflashCall c = exports_test::vflash(kFixedState, t, p, wet);
    if (c.ierr != 0 || !(c.fw > 0.0)) continue;
    if (c.fl > 0.0 && c.fv == 0.0) xwd = c.x[kWater];
    if (c.fv > 0.0 && c.fl == 0.0 && xwd > 0.0) return c.y[kWater] / xwd;
  }
  return std::nan("");
}

// Whether the feed at T and P kPa holds a second hydrocarbon liquid on the tests' model, as the
// routes that refuse it -110 say: as one liquid holding all the water it lies below its vapour
// of the same composition (at the set's water K-value, read once per pressure into KW), a
// liquid trial lies below its plane and no vapour trial does. Past the fold of the model's
// vapour-liquid split (free_water_fold_band_test.cpp) the routes answered the liquid renamed a
// vapour under status 0, unjudged in the vapour's words, which a dense trial of its own kind
// refutes (7600 kPa, 301.5-301.75 K).
bool modelsSecondLiquid(double t, double p, double& kw) {
  const fluid_systems::FluidSystem& s = outside_feeds::carbonDioxideStorageWater();
  const free_water_model::DryHydrocarbons dry =
      free_water_model::dryHydrocarbons(s.components, s.kij, kWater);
  if (!(kw > 0.0)) kw = waterKValue(p);
  if (!(kw > 0.0 && kw < 1.0)) return false;
  const std::vector<double> z = feed();
  const std::vector<Real> zd = dryOf(z);
  const free_water_model::FreeWaterModel model(dry, t, p, kw * z[kWater], z[kWater]);
  if (!(model.g(zd, free_water_model::kLiquid) < model.g(zd, free_water_model::kVapour))) {
    return false;
  }
  const auto least = [&](int kind) {
    phase_judge::TangentPlane plane(model.asKind(kind), zd, {zd},
                                    model.asKind(free_water_model::kLiquid));
    return plane.least().anywhere;
  };
  return least(free_water_model::kLiquid) < -phase_judge::kMissing &&
         least(free_water_model::kVapour) >= -1e-12L;
}

// At 7600 kPa, 300.5 to 301.25 K, the dry hydrocarbons split on the equation, yet the model
// holds the feed as one liquid holding all the water, for no vapour of the model lies below that
// liquid's plane, holding none of the water or the share the set's water K-value gives it beside
// the liquid (about 0.6 of the liquid's; a vapour as wet as the liquid would split off, 3e-5
// below the plane). Every free-water route answered that lone liquid, a vapour of 0.03-0.9 of
// the equation's split missed; each now answers the dry split on one footing, alike within 1e-6.
TEST(FreeWaterCriticalBand, WhereTheModelHoldsOneLiquidTheDrySplitAnswers) {
  testing_support::StopThrows stop;
  const fluid_systems::FluidSystem& s = outside_feeds::carbonDioxideStorageWater();
  const free_water_model::DryHydrocarbons dry =
      free_water_model::dryHydrocarbons(s.components, s.kij, kWater);
  constexpr double kP = 7600.0;
  const std::vector<double> temperatures{300.5, 301.0, 301.25};
  const std::vector<double> z = feed();
  const std::vector<Real> x = dryOf(z);
  const Real xw = z[kWater];
  std::vector<double> first;
  for (const exports_test::NamedRoute& r : exports_test::freeWaterNamedRoutes()) {
    const OpenedRoute route(r);
    ASSERT_TRUE(route.opened()) << r.name;
    const double kw = waterKValue(kP);
    ASSERT_TRUE(kw > 0.0 && kw < 1.0) << r.name << ": " << kw;
    for (std::size_t k = 0; k < temperatures.size(); ++k) {
      const double t = temperatures[k];
      SCOPED_TRACE(std::string(r.name) + " at " + std::to_string(t) + " K");
      // The dry hydrocarbons split on the equation itself, and the model holds them as one
      // liquid.
      const pr_reference::PengRobinson eos(dry.components, dry.kij, t, kP);
      EXPECT_EQ(pr_reference::equilibrium(eos, x).beta.size(), 2U);
      for (const Real vapourWater : {0.0L, kw * xw}) {
        const free_water_model::FreeWaterModel model(dry, t, kP, vapourWater, xw);
        phase_judge::TangentPlane plane(model.asKind(free_water_model::kVapour), x, {x},
                                        model.asKind(free_water_model::kLiquid));
        const phase_judge::Least least = plane.least();
        EXPECT_GE(least.away, -1e-7L) << "a vapour of the model's water " << vapourWater;
        EXPECT_GE(least.near, -1e-7L) << "a vapour of the model's water " << vapourWater;
      }
      const exports_test::VflashCall c = exports_test::vflash(kFixedState, t, kP, z);
      one_footing_judge::expectSplitOnOneFooting(c, s, z);
      if (first.size() <= k) first.push_back(c.fv);
      EXPECT_NEAR(c.fv, first[k], 1e-6) << words(c);
    }
  }
}

// At 7300 kPa, where the hydrocarbons of the set split from 297.87 to 300.61 K by its own
// fixed-state flashes, the dew and bubble temperatures (types 5 and 7) from starts on either
// side and within the band lie on that boundary: the flash 1e-7 beyond the point holds the
// one phase alone, the flash 1e-6 inside it the incipient phase too, and the starts agree. The
// dew searches stopped where the flash held 1e-3 of the feed in the liquid and were refused
// (-101) from every start, and the bubble temperature spread over 2.3e-3 K by start and route;
// the vapour fractions of 0.1, 0.5 and 0.9 (type 12), whose limits are those points, were
// refused (-251). At 7500 kPa the route's flashes jump from a third of the feed liquid to none
// near 301.3 K, where the model's own vapour and liquid split folds (Newton steps on its
// K-values, continued in T from the split at 301.2 K, turn back at 301.337 K with 0.688 of the
// feed in the vapour): there is no dew point on that split. A dew point answered there holds
// the liquid as a trace, and so does the flash 1e-6 below it, never the third of the feed on
// the jump's two-phase side; the starts that answer agree. The dew searches answered the
// jump's one-phase edge, 301.2955 to 301.3150 K by route and start, with the third of the feed
// liquid 1e-6 below it, and later 301.408 K from some starts, 0.11 K above the jump with one
// phase on both sides of it; every start is refused now (free_water_fold_band_test.cpp).
TEST(FreeWaterCriticalBand, SaturationPointsLieOnTheSetsOwnBoundary) {
  testing_support::StopThrows stop;
  constexpr double kP = 7300.0, kJumpP = 7500.0;
  constexpr std::int32_t kDewTemperature = 5, kBubbleTemperature = 7;
  for (const exports_test::NamedRoute& r : exports_test::freeWaterNamedRoutes()) {
    const OpenedRoute route(r);
    ASSERT_TRUE(route.opened()) << r.name;
    for (const std::int32_t type : {kDewTemperature, kBubbleTemperature}) {
      for (const double p : {kP, kJumpP}) {
        const bool dew = type == kDewTemperature;
        double first = 0.0;
        for (const double start : {290.0, 299.0, 306.0}) {
          SCOPED_TRACE(std::string(r.name) + ": type " + std::to_string(type) + " at " +
                       std::to_string(p) + " kPa from " + std::to_string(start) + " K");
          const exports_test::VflashCall c = exports_test::vflash(type, start, p, feed());
          const auto incipient = [dew](const exports_test::VflashCall& f) {
            return dew ? f.fl : f.fv;
          };
          // The one phase lies above a dew point and below a bubble point.
          const double out = dew ? 1.0 : -1.0;
          if (p == kJumpP) {
            // Beside the jump: refused, or a point whose own answer and whose neighbour 1e-6
            // on the incipient phase's side hold that phase as a trace, never the third of the
            // feed below the jump.
            if (c.ierr == 0) {
              EXPECT_LE(incipient(c), 1e-4) << words(c);
              const exports_test::VflashCall inside =
                  exports_test::vflash(kFixedState, c.tOut * (1.0 - out * 1e-6), p, feed());
              EXPECT_LT(incipient(inside), 1e-3) << words(inside);
              // To the search's tolerance (1e-6): no boundary of the route's flashes, which
              // show the liquid only below the jump, narrows this point.
              if (first == 0.0) first = c.tOut;
              EXPECT_NEAR(c.tOut, first, 1e-6 * first);
            }
            continue;
          }
          ASSERT_EQ(c.ierr, 0);
          const exports_test::VflashCall beyond =
              exports_test::vflash(kFixedState, c.tOut * (1.0 + out * 1e-7), p, feed());
          const exports_test::VflashCall inside =
              exports_test::vflash(kFixedState, c.tOut * (1.0 - out * 1e-6), p, feed());
          EXPECT_EQ(incipient(beyond), 0.0) << words(beyond);
          EXPECT_GT(incipient(inside), 0.0) << words(inside);
          EXPECT_LT(incipient(inside), 1e-3) << words(inside);
          if (first == 0.0) first = c.tOut;
          EXPECT_NEAR(c.tOut, first, 2e-7 * first);
        }
      }
    }
    for (const double fraction : {0.1, 0.5, 0.9}) {
      SCOPED_TRACE(std::string(r.name) + ": vapour fraction " + std::to_string(fraction));
      const exports_test::VflashCall c = storage_water_route::atFraction(fraction, kP, 300.0);
      ASSERT_EQ(c.ierr, 0);
      EXPECT_NEAR(c.fv, fraction, 1e-5);
      // The fraction of the fixed-state flash there: its slope, some 0.5 a kelvin, over the
      // temperature's single-precision word.
      EXPECT_NEAR(exports_test::vflash(kFixedState, c.tOut, kP, feed()).fv, fraction, 1e-4);
    }
  }
}

}  // namespace free_water_critical_band_test
}  // namespace
