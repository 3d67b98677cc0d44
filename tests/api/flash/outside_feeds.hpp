// The feeds of the outside sweeps (outside_sweep_test.cpp, outside_saturation_test.cpp) that
// no other test holds, each system with the feed its saturation sweep traces. Pure-component
// constants: the fixtures' (tests/fixtures/published_components.cpp) and hydrogen's of
// support/fluid_systems.hpp. The pair coefficients are of the size tabulated for this
// equation; the sweeps judge the answers on the tests' equation with the same coefficients,
// so their exact values do not matter there.
#pragma once

#include <cstddef>
#include <vector>

#include "support/fluid_systems.hpp"

namespace outside_feeds {

using fluid_systems::FluidSystem;

// A nitrogen-rich gas: nitrogen, carbon dioxide, methane, ethane, propane, n-butane,
// n-pentane, n-hexane. Nitrogen / carbon dioxide -0.02, nitrogen with each hydrocarbon 0.03
// (0.08 with n-pentane and n-hexane), carbon dioxide with each hydrocarbon 0.12, the
// hydrocarbons among themselves 0.
inline const FluidSystem& nitrogenRichGas() {
  static const FluidSystem s{
      "N2-rich gas",
      fluid_systems::published({"NITROGEN", "CARBON DIOXIDE", "METHANE", "ETHANE", "PROPANE",
                                "N-BUTANE", "N-PENTANE", "N-HEXANE"}),
      fluid_systems::packedPairs(8, [](std::size_t i, std::size_t j) {
        if (j == 0) return i == 1 ? -0.02 : i >= 6 ? 0.08 : 0.03;
        return j == 1 ? 0.12 : 0.0;
      })};
  return s;
}
inline std::vector<double> nitrogenRichGasFeed() {
  return {0.25, 0.05, 0.55, 0.06, 0.04, 0.025, 0.015, 0.01};
}

// A natural-gas liquid: ethane, propane, n-butane, n-pentane, k 0.
inline const FluidSystem& naturalGasLiquid() {
  static const FluidSystem s{
      "NGL C2-nC5", fluid_systems::published({"ETHANE", "PROPANE", "N-BUTANE", "N-PENTANE"}),
      fluid_systems::packedPairs(4, [](std::size_t, std::size_t) { return 0.0; })};
  return s;
}
inline std::vector<double> naturalGasLiquidFeed() { return {0.3, 0.35, 0.2, 0.15}; }

// Carbon dioxide / propane / n-decane / water, a fluid that can hold a vapour, two liquids
// and water: carbon dioxide with propane 0.13, with n-decane 0.115; water with carbon dioxide
// 0.2, with each hydrocarbon 0.5; propane / n-decane 0.
inline const FluidSystem& carbonDioxidePropaneDecaneWater() {
  static const FluidSystem s{
      "CO2/C3/nC10/H2O",
      fluid_systems::published({"CARBON DIOXIDE", "PROPANE", "N-DECANE", "WATER"}),
      {0.13,             // propane
       0.115, 0.0,       // n-decane
       0.2, 0.5, 0.5}};  // water
  return s;
}
inline std::vector<double> carbonDioxidePropaneDecaneWaterFeed() { return {0.45, 0.15, 0.2, 0.2}; }

// Hydrogen / methane / n-heptane, a hydrotreater's separator fluid of very unlike molecules:
// hydrogen / methane 0.02, hydrogen / n-heptane 0, methane / n-heptane 0.03.
inline const FluidSystem& hydrogenMethaneHeptane() {
  static const FluidSystem s{"H2/C1/nC7",
                             {fluid_systems::hydrogen(), fixtures::publishedComponent("METHANE"),
                              fixtures::publishedComponent("N-HEPTANE")},
                             {0.02, 0.0, 0.03}};
  return s;
}
inline std::vector<double> hydrogenMethaneHeptaneFeed() { return {0.5, 0.2, 0.3}; }

}  // namespace outside_feeds
