// The algorithm family the isothermal flash router tries before FLASHT, chosen from the
// method set and the feed.
#pragma once

#include <cstdint>

#include "flash/algorithms.hpp"

namespace flash {

// The algorithm family the router tries before FLASHT.
enum class RouterFamily { Flasht, ThreePhase, FreeWater, TwoPhase };

// The family for the method set and the feed: the three-phase flash when one method
// serves both the vapour-liquid and the liquid-liquid K-values (not for the trial flash of a
// held-fraction search, nor for a set the answer check does not model), the free-water flash
// for a feed with some water, the two-phase flashes otherwise, and FLASHT where none applies.
// VLE and LLE are the set's vapour-liquid and liquid-liquid K-value codes, LIQUIDLIQUID whether
// it names the latter, WATER the problem's free-water component (1-based, 0 none).
RouterFamily chooseRouterFamily(const IsothermalFlash& a, bool liquidLiquid, std::int32_t vle,
                                std::int32_t lle, std::int32_t water);

}  // namespace flash
