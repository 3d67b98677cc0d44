// A free-water pair whose two hydrocarbon phases are one fluid on the equation, answered as that
// one fluid where the model's check lets it stand.
#pragma once

#include "flash/flash.hpp"

namespace multiphase {

// A free-water answer of A with a vapour and a hydrocarbon liquid (each above kFreeWaterNoPhase
// of the feed) and no free water, in a set whose hydrocarbon phases the free-water check judges
// with the library's own judge: where the water-free phases lie within 0.05 of each other in
// every mole fraction, the equation names them alike at T and P (identifyPhase: two dense
// fluids, or two liquids) and holds the water-free feed as one phase
// at P (the check on the equation's basis lets it stand), the pair is one fluid that the model
// splits only by the water it gives each side, its vapour taken at the hydrocarbons' partial
// pressure P (1 - y_w) and its liquid at P. Beside a critical point of the hydrocarbons that
// shift alone makes a "split" of phases 1e-3 apart: a wet liquefied petroleum gas (propane /
// n-butane 0.6 / 0.4, 0.5 % water, 4,400 kPa) was answered so in a band of 0.3 K near 400 K
// by the default flash's routes, its enthalpy some 3 % below the one phase's on either side,
// where the free-water flash answered that one phase. The feed is then put as one phase holding
// all its water, the vapour first, else the liquid, and kept where the free-water check lets it
// stand; else A is restored. Whether A now holds the one phase. Allocates nothing.
bool pairOfOneFluidAsOnePhase(flash::IsothermalFlash& a);

}  // namespace multiphase
