// The names of a checked answer's phases: which phase goes in the vapour's words, which in
// the liquid's and which in the second liquid's, by one rule whichever flash found them.
#pragma once

#include "flash/algorithms.hpp"
#include "flash/flash.hpp"

namespace multiphase {

// The phases of A's answer (on the equation's basis, no free water) named by the one rule of
// the checked routes (namePair in gibbs_flash.hpp), the last step of every such answer before
// its balance:
// - a single phase (all vapour, or all one liquid) by its identity at the feed's composition:
//   where the cubic has two real roots, the root of least Gibbs energy; where it has one, the
//   phase identification parameter (eosPhaseIdentification: a vapour below 1, a liquid above),
//   which needs no saturation search. By the pseudo-critical estimate, the liquid of methane /
//   n-butane / n-decane (Soave) at 450 K just above its bubble point was the vapour; by the
//   side of its own saturation, likewise; its parameter is 3.2 there. Where the equation gives
//   neither, the flash's name stands;
// - two phases, a vapour and a liquid or two liquids, by namePair (nameVapourLiquid); two
//   liquids in the two-liquid arrays (keepTwoLiquids, liquid 1 first by firstLiquid, from the
//   answer's K-values) where the set names liquid-liquid K-values, else SecondLiquid;
// - three phases with the lightest vapour-like phase as the vapour (lightestPhaseAsVapour).
// Settled where the phases changed places, SecondLiquid as above, Stable where the names
// stand; Stable for an answer with free water and where the equation cannot evaluate a phase.
// Unstable where the two liquids' vapour cannot be evaluated (A's words then spent: the
// answer is refused).
// Allocates nothing.
flash::SplitVerdict nameAnswer(flash::IsothermalFlash& a);

// The one hydrocarbon phase of A's answer on the free-water model beside free water (a vapour
// or a liquid, free water above kFreeWaterNoPhase) named as the equation's answers name a fluid
// beside their water-rich liquid: its hydrocarbons, water left out, beside pure water by
// namePair (the phases' identity, a fluid of one real root in doubt by the side of its own
// saturation or its own pressure line). The free-water flash and the flashes whose answers the
// router converges on the free-water basis named a dense gas of 0.78 methane beside water
// (nitrogen to n-pentane, 265, 280 and 310 K, 15,000 kPa) the other way round from each other.
// Renamed, the phase holds its new name's saturated water (YWD, XWD) and the free water the
// rest (where none would be left, it keeps the water it held); the balance holds. One
// hydrocarbon phase without free water (all the water dissolved in it) is named by the
// single-phase rule of nameAnswer at its own composition, water included, as the equation's
// sets name the same single phase (the gas of 0.78 methane with 0.5 % water at 400 and 450 K,
// 20,000 kPa was the free-water set's vapour and the equation's liquid); where it holds more
// water than its new name's saturated water, and while a ScopedSinglePhaseOwnNames lives (the
// searches of a given enthalpy or entropy), its flash's name stands. With two hydrocarbon
// phases the flash's words stand. The router calls it on every answer at a state except while a ScopedFlashOwnNames
// lives (the vapour-fraction search, whose fraction must run on without a jump). Settled where
// it changed words, else Stable. Allocates nothing.
flash::SplitVerdict nameFreeWaterAnswer(flash::IsothermalFlash& a);

// Puts A's single phase, the feed, in the vapour's words (FVAPOR 1) where VAPOUR, else in the
// liquid's (FLIQHC 1); the other words get the incipient phase by A's K-values (the feed where
// they are not positive finite numbers), as FLASVL puts a stable feed. Allocates nothing.
void putSinglePhase(flash::IsothermalFlash& a, bool vapour);

}  // namespace multiphase
