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

// A refused free-water answer of A (IFFAIL failed) whose water-free feed the equation's check
// holds as one phase at P, both phases of the model's having failed: the model's vapour, at the
// hydrocarbons' partial pressure, and its liquid, at P, of one dense fluid differ only by the
// water and pressure each takes, and beside that fluid's lone phase a trial of the other kind
// and nearly its composition lies just below its plane while no split of the two converges. A
// heavy oil with 1 % water (methane to n-eicosane) at 12,411.66 kPa was answered one liquid at
// 519.75 and 522.75 K and refused -101 between, its liquid refuted by a vapour trial 3e-6
// below the plane whose split fell back onto a lone vapour, refuted in turn by a liquid trial,
// where the dry oil is one liquid at P; so too about the oil's critical point (680.7 K,
// 6239 kPa) and at 12,000 kPa from 539 K, where the dry oil's split on one footing closes. The
// feed is then answered on one footing as its hydrocarbons stand there: one phase holding all
// its water, named by the single-phase rule at its own composition, water included
// (singlePhaseVapour), where that name's saturated water (the set's water words from a K-value
// call at the feed) holds it all, or no free water can stand (YWD 1 or more for a vapour).
// Whether A now holds the one phase; A and the set's water words unchanged where it does not.
// Allocates nothing.
bool feedAsOneFluid(flash::IsothermalFlash& a);

}  // namespace multiphase
