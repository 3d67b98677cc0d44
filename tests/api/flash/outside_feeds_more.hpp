// More feeds of the outside checks that no other test holds (outside_feeds.hpp holds the
// first): pure-component constants the fixtures' (tests/fixtures/published_components.cpp),
// pair coefficients of the size tabulated for this equation.
#pragma once

#include <cstddef>
#include <vector>

#include "fixtures/problem_builder.hpp"
#include "outside_feeds.hpp"

#include "support/fluid_systems.hpp"

namespace outside_feeds {

// A carbon dioxide flood's fluid with water: carbon dioxide / methane / n-pentane / water.
// Carbon dioxide with methane 0.10, with n-pentane 0.12; methane / n-pentane 0.02; water with
// carbon dioxide 0.19, with each hydrocarbon 0.5. The dry hydrocarbons 0.55 / 0.15 / 0.30
// have their critical point near 378.1 K and 11,004.5 kPa.
inline const fluid_systems::FluidSystem& carbonDioxideFloodWater() {
  static const fluid_systems::FluidSystem s{
      "CO2/C1/nC5/H2O flood",
      fluid_systems::published({"CARBON DIOXIDE", "METHANE", "N-PENTANE", "WATER"}),
      {0.10,              // methane
       0.12, 0.02,        // n-pentane
       0.19, 0.5, 0.5}};  // water
  return s;
}
// The flood's hydrocarbons 0.55 / 0.15 / 0.30 with a mole fraction WATER of water.
inline std::vector<double> carbonDioxideFloodWaterFeed(double water) {
  const double dry = 1.0 - water;
  return {0.55 * dry, 0.15 * dry, 0.30 * dry, water};
}

// A lean gas of nine components: nitrogen, carbon dioxide, methane, ethane, propane, n-butane,
// n-pentane, n-heptane, n-octane. Nitrogen / carbon dioxide -0.017; nitrogen with methane 0.031,
// with ethane 0.05, with propane and heavier 0.08; carbon dioxide with methane 0.10, with ethane
// and heavier 0.13; methane with n-heptane 0.04, with n-octane 0.045; the other pairs 0. The
// critical point of its feed lies near 209.4762 K and 6,744.54 kPa.
inline const fluid_systems::FluidSystem& leanGas() {
  static const fluid_systems::FluidSystem s{
      "lean gas",
      fluid_systems::published({"NITROGEN", "CARBON DIOXIDE", "METHANE", "ETHANE", "PROPANE",
                                "N-BUTANE", "N-PENTANE", "N-HEPTANE", "N-OCTANE"}),
      fluid_systems::packedPairs(9, [](std::size_t i, std::size_t j) {
        if (j == 0) return i == 1 ? -0.017 : i == 2 ? 0.031 : i == 3 ? 0.05 : 0.08;
        if (j == 1) return i == 2 ? 0.10 : 0.13;
        if (j == 2) return i == 7 ? 0.04 : i == 8 ? 0.045 : 0.0;
        return 0.0;
      })};
  return s;
}
inline std::vector<double> leanGasFeed() {
  return {0.02, 0.01, 0.85, 0.06, 0.03, 0.015, 0.007, 0.005, 0.003};
}

// An acid gas with a trace of water: hydrogen sulphide, carbon dioxide, water. Hydrogen
// sulphide with carbon dioxide 0.10, with water 0.04; carbon dioxide with water 0.19.
inline const fluid_systems::FluidSystem& acidGasTraceWater() {
  static const fluid_systems::FluidSystem s{
      "H2S/CO2/H2O acid gas",
      fluid_systems::published({"HYDROGEN SULFIDE", "CARBON DIOXIDE", "WATER"}),
      {0.10,          // carbon dioxide
       0.04, 0.19}};  // water
  return s;
}
// The acid gas's hydrogen sulphide / carbon dioxide 0.6 / 0.4 with a mole fraction WATER of
// water.
inline std::vector<double> acidGasTraceWaterFeed(double water) {
  return {0.6 * (1.0 - water), 0.4 * (1.0 - water), water};
}

// A heavy oil with a little water: methane / propane / n-decane / n-hexadecane / n-eicosane /
// water. Methane with propane 0.01, with n-decane 0.04, with n-hexadecane and n-eicosane 0.05;
// water with each hydrocarbon 0.5; the other pairs 0. The feed 0.3465 / 0.099 / 0.2475 /
// 0.1683 / 0.1287 / 0.01 splits into a vapour and a liquid across water's critical temperature
// at some 1400-3000 kPa.
inline const fluid_systems::FluidSystem& heavyOilWater() {
  static const fluid_systems::FluidSystem s = [] {
    fluid_systems::FluidSystem f{
        "C1/C3/nC10/nC16/nC20/H2O heavy oil",
        {fixtures::publishedComponent("METHANE"), fixtures::publishedComponent("PROPANE"),
         fixtures::publishedComponent("N-DECANE"), fluid_systems::hexadecane(),
         fluid_systems::eicosane(), fixtures::publishedComponent("WATER")},
        {}};
    f.kij = fluid_systems::packedPairs(6, [](std::size_t i, std::size_t j) {
      if (i == 5) return 0.5;
      if (j == 0) return i == 1 ? 0.01 : (i == 2 ? 0.04 : 0.05);
      return 0.0;
    });
    return f;
  }();
  return s;
}
inline const std::vector<double>& heavyOilWaterFeed() {
  static const std::vector<double> z{0.3465, 0.099, 0.2475, 0.1683, 0.1287, 0.01};
  return z;
}

// Methane / n-decane / water: methane / n-decane 0.045, water with each hydrocarbon 0.5. The feed
// 0.57 / 0.38 / 0.05 has its critical point on the Soave equation near 568.3 K and 12,400 kPa;
// at 4500-13,500 kPa and 550-575 K a set that decants free water holds all its water in the
// vapour and the liquid.
inline const fluid_systems::FluidSystem& wetMethaneDecane() {
  static const fluid_systems::FluidSystem s{
      "C1/nC10/H2O wet",
      fluid_systems::published({"METHANE", "N-DECANE", "WATER"}),
      {0.045,       // n-decane
       0.5, 0.5}};  // water
  return s;
}
inline const std::vector<double>& wetMethaneDecaneFeed() {
  static const std::vector<double> z{0.57, 0.38, 0.05};
  return z;
}

// A hydrotreater's effluent: hydrogen, hydrogen sulphide, methane, propane, n-decane, water.
// Hydrogen with hydrogen sulphide 0.10, with methane 0.02, with propane 0.08, with n-decane 0.05,
// with water 0.5; hydrogen sulphide with methane 0.08, with propane 0.09, with n-decane 0.03,
// with water 0.04; methane with propane 0.01, with n-decane 0.04; propane / n-decane 0; water
// with each hydrocarbon 0.5.
inline const fluid_systems::FluidSystem& hydrotreaterEffluent() {
  static const fluid_systems::FluidSystem s{
      "H2/H2S/C1/C3/nC10/H2O effluent",
      {fluid_systems::hydrogen(), fixtures::publishedComponent("HYDROGEN SULFIDE"),
       fixtures::publishedComponent("METHANE"), fixtures::publishedComponent("PROPANE"),
       fixtures::publishedComponent("N-DECANE"), fixtures::publishedComponent("WATER")},
      {0.10,                        // hydrogen sulphide
       0.02, 0.08,                  // methane
       0.08, 0.09, 0.01,            // propane
       0.05, 0.03, 0.04, 0.0,       // n-decane
       0.5, 0.04, 0.5, 0.5, 0.5}};  // water
  return s;
}

// A liquefied petroleum gas with a trace of water: propane / isobutane / n-butane / n-pentane /
// water. Propane with n-butane 0.003, with n-pentane 0.01; water with each hydrocarbon 0.5; the
// other pairs 0. The dry feed 0.45 / 0.2 / 0.25 / 0.1's band of two phases at 4079 kPa lies
// between 403.297 and 406.530 K (the tests' equation), near its critical region.
inline const fluid_systems::FluidSystem& wetPetroleumGas() {
  static const fluid_systems::FluidSystem s = [] {
    fluid_systems::FluidSystem f{
        "C3/iC4/nC4/nC5/H2O LPG",
        {fixtures::publishedComponent("PROPANE"), outside_feeds::isobutane(),
         fixtures::publishedComponent("N-BUTANE"), fixtures::publishedComponent("N-PENTANE"),
         fixtures::publishedComponent("WATER")},
        {}};
    f.kij = fluid_systems::packedPairs(5, [](std::size_t i, std::size_t j) {
      if (i == 4) return 0.5;
      if (j == 0 && i == 2) return 0.003;
      if (j == 0 && i == 3) return 0.01;
      return 0.0;
    });
    return f;
  }();
  return s;
}
// The LPG's hydrocarbons 0.45 / 0.2 / 0.25 / 0.1 with 0.1 % water.
inline const std::vector<double>& wetPetroleumGasFeed() {
  static const std::vector<double> z{0.44955, 0.1998, 0.24975, 0.0999, 0.001};
  return z;
}

}  // namespace outside_feeds
