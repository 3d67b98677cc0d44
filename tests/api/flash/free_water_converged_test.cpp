// Free-water answers of every checked route held to the free-water model's equilibrium in double
// precision: the router called directly (the host's VFLASH carries T, P, the feed and every
// answer in single-precision words, whose rounding alone moves ln f by some 1e-7, so that it
// cannot tell an answer converged to 1e-9 from one converged to 1e-10).
//
// The model, computed here (support/free_water_model.hpp on the tests' own Peng-Robinson
// equation): the vapour's hydrocarbons of water-free fractions y' at their partial pressure
// P (1 - y_w) on the equation's largest root, the liquid's x' at P on its smallest, each diluted
// by its dry share,
//   ln f_i = ln w'_i + ln phi_i(w', P_w) + ln(1 - w_w)   (ln P common to both kinds),
// y_w and x_w the water the answer's phases hold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "flash/flash.hpp"
#include "flash/multiphase/slots.hpp"
#include "flash_support.hpp"
#include "outside_feeds.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/free_water_model.hpp"
#include "support/test_support.hpp"

namespace {

namespace free_water_converged_test {

using pr_reference::Real;

// A state of a fluid whose last component is the water the set decants, and whose split on
// the model holds a vapour and a hydrocarbon liquid.
struct ConvergedState {
  const fluid_systems::FluidSystem* fluid;
  double t, p;  // K, kPa
  std::vector<double> z;
  const char* why;
};

// The water-free fractions of the first N of V, normalised.
std::vector<Real> dryOf(const std::vector<double>& v, std::size_t n) {
  Real s = 0.0L;
  for (std::size_t i = 0; i < n; ++i) s += v[i];
  std::vector<Real> d(n);
  for (std::size_t i = 0; i < n; ++i) d[i] = v[i] / s;
  return d;
}

// The largest |ln f_i(vapour) - ln f_i(liquid)| on the model of the answer of F over the
// hydrocarbons above 1e-12 of the feed Z.
Real modelSpread(const fluid_systems::FluidSystem& fluid, double t, double p,
                 const std::vector<double>& z, const flash_test::Flash& f) {
  const std::size_t n = z.size() - 1, w = n;
  const free_water_model::DryHydrocarbons dry =
      free_water_model::dryHydrocarbons(fluid.components, fluid.kij, n);
  const free_water_model::FreeWaterModel model(dry, t, p, f.y[w], f.x[w]);
  const std::vector<Real> fv = model.lnF(dryOf(f.y, n), free_water_model::kVapour);
  const std::vector<Real> fl = model.lnF(dryOf(f.x, n), free_water_model::kLiquid);
  Real worst = 0.0L;
  for (std::size_t i = 0; i < n; ++i) {
    if (z[i] > 1e-12) worst = std::max(worst, std::fabs(fv[i] - fl[i]));
  }
  return worst;
}

}  // namespace free_water_converged_test

using namespace free_water_converged_test;

// Every checked route answers each state with a vapour and a hydrocarbon liquid whose ln f agree
// on the model within 1e-10 for every hydrocarbon of the feed, a trace of propane (1e-11 to 1e-9
// of the feed) as closely as the rest, and balances each component to 1e-10 of the feed. The routes' convergence stopped at 1e-9: 6.4e-10 apart at 230 K and
// 20,000 kPa on every route, 1.4e-10 at 440 K on two. Near the hydrocarbons' critical point
// (210 K, 18,000 kPa) 1e-6 in ln f is a tenth of the feed in the amounts.
TEST(FreeWaterConverged, PhasesAgreeInLnFWithin1e10OnEveryCheckedRoute) {
  testing_support::StopThrows stop;
  const fluid_systems::FluidSystem& wetDecane = fluid_systems::methaneDecaneWater();
  const fluid_systems::FluidSystem& carbonDioxide = outside_feeds::carbonDioxidePropaneDecaneWater();
  const fluid_systems::FluidSystem& wetGas = fluid_systems::wetGas();
  const fluid_systems::FluidSystem& lightOil = outside_feeds::sourLightOilWater();
  const std::vector<double> lightOilFeed{0.099, 0.309375, 0.099, 0.12375, 0.1485, 0.210375, 0.01};
  const auto carbonDioxideFeed = [](double water) {
    const double dry = (1.0 - water) / 0.99;
    return std::vector<double>{0.594 * dry, 0.198 * dry, 0.198 * dry, water};
  };
  const std::vector<ConvergedState> states{
      {&wetDecane, 210.0, 18000.0, {0.85, 0.05, 0.1}, "near the critical point, free water"},
      {&wetDecane, 230.0, 20000.0, {0.9, 0.03, 0.07}, "two dense phases beside free water"},
      {&wetDecane, 270.0, 22500.0, {0.9, 0.03, 0.07}, "the phase-count search's last pass"},
      {&carbonDioxide, 450.0, 14000.0, carbonDioxideFeed(0.01), "the water shared, none free"},
      {&carbonDioxide, 440.0, 14500.0, carbonDioxideFeed(0.001), "the water shared, none free"},
      {&carbonDioxide, 450.0, 14000.0, {0.79 - 1e-9, 1e-9, 0.2, 0.01}, "a trace of propane, the water shared"},
      {&carbonDioxide, 400.0, 10000.0, {0.6 - 1e-10, 1e-10, 0.3, 0.1}, "a trace of propane beside free water"},
      {&carbonDioxide, 350.0, 8000.0, {0.5 - 1e-11, 1e-11, 0.3, 0.2}, "a trace below 1e-10 beside free water"},
      // Above the water's boiling point at P (its vapour pressure 932 kPa at 450 K, 2640 kPa at
      // 500 K): no free water can form, the vapour's saturated share YWD exceeds 1, and the
      // water words give only the water's K-value between the vapour and the heavy liquid.
      {&lightOil, 450.0, 500.0, lightOilFeed, "water above its boiling point, a heavy liquid of 0.4 %"},
      {&lightOil, 500.0, 2000.0, lightOilFeed, "water above its boiling point, a heavy liquid of 6 %"},
      // The wet gas's vapour-liquid pair 0.1 %, 0.2 % and 0.5 % below the pressure where the
      // equation closes it (17,102.7 kPa at 240.3675 K, 18,722.7 kPa at 250 K), beside water:
      // the feeds a share of the aqueous phase, the rest a point of the tie line.
      {&wetGas, 240.3674855, 17085.6338,
       {0.03740492932, 0.05951852437, 0.7253952529, 0.02786938927, 0.04214305735, 0.01863623609,
        0.007640135, 0.03138445253, 0.05000802317},
       "the middle of the tie line beside 5 % water, 0.1 % below the closing"},
      {&wetGas, 240.3674855, 17068.5311,
       {0.02699725129, 0.04411061697, 0.530556655, 0.02080306951, 0.03186066658, 0.01426377547,
        0.005973721913, 0.02542864801, 0.300005595257},
       "a tenth of the way along the tie line beside 30 % water, 0.2 % below the closing"},
      {&wetGas, 250.0, 18629.0923,
       {0.03656800936, 0.06001519254, 0.7190417795, 0.02837197014, 0.04367322129, 0.01962343902,
        0.008224351386, 0.03446511632, 0.050016920444},
       "the middle of the tie line beside 5 % water, 0.5 % below the closing"},
  };
  struct Route {
    std::int32_t switch41, switch45;
  };
  const std::vector<Route> routes{{2, 0}, {3, 0}, {-1, 0}, {1000, 0}, {0, 1}};
  for (const ConvergedState& s : states) {
    for (const bool liquidLiquid : {false, true}) {
      fixtures::ProblemDescription d = exports_test::routedProblem(
          "fwconv", s.fluid->components, s.fluid->kij, s.t, s.p, s.z, {liquidLiquid, 0, 0});
      exports_test::decantFreeWater(d, static_cast<std::int32_t>(s.z.size()));
      testing_support::TempDir dir;
      flash_test::OpenProblem problem(dir, d);
      multiphase::installSlots();
      flash_test::useSet(1);
      for (const Route& r : routes) {
        SCOPED_TRACE(std::string(s.fluid->name) + " at " + std::to_string(s.t) + " K, " +
                     std::to_string(s.p) + " kPa (" + s.why + "), " +
                     (liquidLiquid ? "liquid-liquid K-values" : "vapour-liquid only") +
                     ", 41 = " + std::to_string(r.switch41) +
                     ", 45 = " + std::to_string(r.switch45));
        flash_test::setSwitch(41, r.switch41);
        flash_test::setSwitch(45, r.switch45);
        flash_test::Flash f(s.z, s.t, s.p);
        for (std::size_t i = 0; i < s.z.size(); ++i) {
          f.tcrit[i] = s.fluid->components[i].criticalTemperature;
        }
        f.a.GTOL = 1e-10;
        f.a.ZWFEED = s.z.back();
        flash::FLASTP(f.a);
        ASSERT_EQ(f.a.IFFAIL, 0);
        const flash::SplitState& st = *f.a.state;
        ASSERT_GT(st.FVAPOR, 1e-12);
        ASSERT_GT(st.FLIQHC, 1e-12);
        for (std::size_t i = 0; i < s.z.size(); ++i) {
          const double water = i + 1 == s.z.size() ? st.FWATER : 0.0;
          EXPECT_NEAR(st.FVAPOR * f.y[i] + st.FLIQHC * f.x[i] + water, s.z[i], 1e-10) << i;
        }
        EXPECT_LE(modelSpread(*s.fluid, s.t, s.p, s.z, f), 1e-10L);
      }
    }
  }
}

}  // namespace
