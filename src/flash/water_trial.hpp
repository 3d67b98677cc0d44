// The wet-gas retest of the isothermal router FLASTP. Private to the flash layer.
//
// A wet gas flashed to all vapour is tested once more against a liquid of nearly pure water.
// The K-value loops start from Wilson's K-values, whose incipient liquid is mostly
// hydrocarbon; between the hydrocarbon dew point and the water dew point they converge to
// that liquid's stationary point, at which the vapour is stable, and return all vapour
// although the gas drops a water-rich liquid. The test is the successive substitution of the
// tangent-plane test from the water trial, W(i) = z(i)/K(i) with K = phi(liquid)/phi(vapour)
// at the vapour z: a sum of W above 1 means the vapour is unstable, and FLASHT is run again
// from the trial's K-values. A stable vapour, or a second flash that does not split, leaves
// the first answer exactly as it was.
#pragma once

#include <cstdint>

#include "flash/flash_arguments.hpp"

namespace flash::wet_vapour {

// The router's FLASHT path (FLASHT, repeated at the problem's own roots after a pseudo root).
using FlashtPath = void (*)(IsothermalFlash& a, std::int32_t threePhaseLevel);

// Whether the answer is one to test: a solved flash at a free liquid fraction that left the
// whole of a feed holding some of the problem's water component as vapour, in a set that
// neither decants free water nor has a liquid-liquid K-value method.
bool toTest(const IsothermalFlash& a, bool liquidLiquid);

// Runs the test after an all-vapour answer and, when the vapour is unstable, FLASHT from the
// water trial. Returns whether the answer changed.
bool retest(IsothermalFlash& a, std::int32_t threePhaseLevel, FlashtPath flasht);

}  // namespace flash::wet_vapour
