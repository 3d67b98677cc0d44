// The kept arrays of a two-liquid answer. The two liquids and their K-value parts are the
// split the K-value engine's liquid-liquid route keeps (its MPFRC1 and MPFRC2 are the shares),
// so that the phase totals and the next split see the answer of the three-phase flash.
#include "flash/liquid_liquid_arrays.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "flash/kept_resets.hpp"
#include "methods/methods.hpp"
#include "services/kept_values.hpp"
#include "services/markers.hpp"
#include "services/scratch_vectors.hpp"
#include "thermo/equilibrium/kvalues.hpp"
#include "thermo/equilibrium/liquid_liquid.hpp"

namespace flash {
namespace {

struct Kept {
  std::vector<double> fwyv, dcoef, fwg1, fwg2;
};
Kept keptArrays;

// The copy holdLiquidSplit takes.
equilibrium::LiquidSplitState heldLiquidSplit;

}  // namespace

// Reset by every problem open (registered by the layer's install, kept_resets.hpp).
void kept_values::liquidLiquidArrays() {
  keptArrays = {};
  heldLiquidSplit = {};
}

LiquidLiquidArrays liquidLiquidArrays(std::size_t n) {
  using services::sized;
  equilibrium::LiquidSplitState& split = equilibrium::liquidSplitState;
  return {sized(split.x1, n, services::DMISS),
          sized(split.x2, n, services::DMISS),
          sized(keptArrays.fwyv, n),
          sized(split.kv1, n),
          sized(split.kv2, n),
          sized(keptArrays.dcoef, n),
          sized(keptArrays.fwg1, n),
          sized(keptArrays.fwg2, n)};
}

void forgetLiquidSplit() {
  equilibrium::LiquidSplitState& split = equilibrium::liquidSplitState;
  std::fill(split.x1.begin(), split.x1.end(), services::DMISS);
  std::fill(split.x2.begin(), split.x2.end(), services::DMISS);
  for (std::vector<double>* v :
       {&split.lnphi1, &split.lnphi2, &split.kv1, &split.kv2, &keptArrays.fwyv, &keptArrays.dcoef,
        &keptArrays.fwg1, &keptArrays.fwg2}) {
    std::fill(v->begin(), v->end(), 0.0);
  }
  split.theta = split.thetaRest = -1.0;
  split.z1 = split.z2 = 0.0;
  split.givenUpTheta = -1.0;
  methods::THDXCH.L1KEY = methods::THDXCH.L2KEY = 0;  // no split, no keys of one
  // No K-values formed from fugacity coefficients yet, as after the open: the liquid-liquid
  // coefficients of a component the phase-type flags leave unmarked are the same whatever
  // flashes (of whatever set) ran before.
  equilibrium::kvalueState.rigorousEvaluated = 0;
}

// Vector assignment keeps the target's storage when it is large enough.
void holdLiquidSplit() { heldLiquidSplit = equilibrium::liquidSplitState; }

void putBackLiquidSplit() { equilibrium::liquidSplitState = heldLiquidSplit; }

}  // namespace flash
