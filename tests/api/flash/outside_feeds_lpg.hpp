// A wet liquefied petroleum gas of the outside sweeps: propane, n-butane, water (1-based 3).
// Pure-component constants: the fixtures' (tests/fixtures/published_components.cpp). Propane /
// n-butane 0.003, water with each hydrocarbon 0.5, pair coefficients of the size tabulated for
// this equation.
#pragma once

#include <vector>

#include "support/fluid_systems.hpp"

namespace outside_feeds {

inline const fluid_systems::FluidSystem& wetPropaneButane() {
  static const fluid_systems::FluidSystem s{
      "C3/nC4/H2O LPG", fluid_systems::published({"PROPANE", "N-BUTANE", "WATER"}),
      {0.003,            // n-butane
       0.5, 0.5}};       // water
  return s;
}
// The feed with the mole fraction WATER of water, the hydrocarbons propane / n-butane 0.6 / 0.4.
inline std::vector<double> wetPropaneButaneFeed(double water) {
  return {0.6 * (1.0 - water), 0.4 * (1.0 - water), water};
}

}  // namespace outside_feeds
