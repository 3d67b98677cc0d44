// The names of a checked answer's phases: which phase goes in the vapour's words, which in
// the liquid's and which in the second liquid's, by one rule whichever flash found them.
#pragma once

#include <cstdint>
#include <span>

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

// The one hydrocarbon phase of A's answer on the free-water model, beside free water (above
// kFreeWaterNoPhase) or holding all the water itself, named by the single-phase rule of
// nameAnswer at its own composition, water included, as the equation's sets name the same
// single phase. The water the phase holds follows its name (the vapour's YWD, the liquid's
// XWD), so one rule on both sides of the water dew point keeps that water, and the phase's
// enthalpy and entropy, without a jump where the free water goes: methane / propane / benzene /
// water 0.76 / 0.114 / 0.076 / 0.05 at 30,000 kPa, named by the pair rule on its hydrocarbons
// beside pure water while free water stood beside it, was a vapour holding 0.021 water beside
// 0.03 free water below 434.37 K and one liquid holding all 5 % above it (the enthalpy fell by
// 780 kJ/kmol as T rose). Beside free water the phase is renamed where the rule names the other
// name at that name's saturated water and not its own at its own water, and where the rule
// holds to both, the name whose saturated water is the more (the one whose phase the water dew
// point leaves alone); renamed, it holds its new name's saturated water and the free water the
// rest (the set's water words at the renamed phase itself, from a K-value call), and where its
// new name would leave no free water beside it, or the rule holds to neither name, its flash's
// name stands; not renamed, it is settled at its own name's saturated water at its own
// hydrocarbons where it holds more than 1e-3 off that. One phase alone takes the rule's name
// where that name's saturated water holds all the water it has; where it does not, it takes
// that name holding that water beside the rest as free water where both waters lie within the
// free-water model, the rule names it so at that water too and the model's check lets the
// answer stand (the wet gas with 11.5 % water at 479.6 K and 19,390 kPa, a liquid holding all
// of it on 41 = 2 and -1, was the vapour beside free water on the other routes); else, and
// while a ScopedSinglePhaseOwnNames lives (the searches of a given enthalpy or entropy), its
// flash's name stands. The balance holds. With two hydrocarbon phases the flash's words
// stand. The router calls it on every
// answer at a state except while a ScopedFlashOwnNames lives (the vapour-fraction search,
// whose fraction must run on without a jump). Settled where it changed words, else Stable.
// A phase alone renamed from its flash's liquid to the vapour is judged in the vapour's words
// (the check judged the liquid, and the model's vapour of the same hydrocarbons, at their
// partial pressure, lies above it near their critical point): refuted, SecondLiquid where its
// hydrocarbons split as two liquids on the liquid's basis, else Unstable with the reason of an
// unsplit phase. Allocates nothing.
flash::SplitVerdict nameFreeWaterAnswer(flash::IsothermalFlash& a);

// Whether the single phase of mole fractions Z at T (K) and P (kPa) is the vapour: where the
// cubic has two real roots, the identity of the root of least Gibbs energy; where it has one,
// the phase identification parameter (vapour-like below 1; G. Venkatarathnam, L. R. Oellrich,
// Fluid Phase Equilib. 301 (2011) 225) on the dense side of the equation's critical volume,
// and the vapour beyond it. The ideal gas has PI = 1 and a fluid of repulsion alone,
// P = RT/(V - b), has PI = V/(V - b) > 1 at any density: a dilute gas above its Boyle
// temperature (hydrogen with a little methane at 220 K and 10,000 kPa, Z 1.023, V some 11 b,
// PI 1.012) lies just above 1, so PI alone names it a liquid. The critical isochore parts
// gas-like from liquid-like states above the critical temperature, and no liquid of the
// equation lies beyond its one fluid's critical volume, Zc / Omega_b covolumes (3.95 for
// Peng-Robinson, Zc 0.3074: D.-Y. Peng, D. B. Robinson, Ind. Eng. Chem. Fundam. 15 (1976) 59;
// 3.85 for Soave, Zc 1/3: G. Soave, Chem. Eng. Sci. 27 (1972) 1197); a compressed liquid
// below it keeps PI well above 1 (a heavy oil at 60,000 kPa, V some 1.4 b, PI 4-6).
// False with NAMED false where the equation gives neither. ONEROOT, where given, tells whether
// the cubic has one real root.
bool singlePhaseVapour(std::int32_t n, double t, double p, std::span<const double> z, bool& named,
                       bool* oneRoot = nullptr);

// Puts A's single phase, the feed, in the vapour's words (FVAPOR 1) where VAPOUR, else in the
// liquid's (FLIQHC 1); the other words get the incipient phase by A's K-values (the feed where
// they are not positive finite numbers), as FLASVL puts a stable feed. Allocates nothing.
void putSinglePhase(flash::IsothermalFlash& a, bool vapour);

}  // namespace multiphase
