// The names of a checked answer's phases: which phase goes in the vapour's words, which in
// the liquid's and which in the second liquid's, by one rule whichever flash found them.
#pragma once

#include "flash/algorithms.hpp"
#include "flash/flash.hpp"

namespace multiphase {

// The phases of A's answer (on the equation's basis, no free water) named by the one rule of
// the checked routes (namePair in gibbs_flash.hpp), the last step of every such answer before
// its balance:
// - a single phase keeps its flash's name: named by the feed's identity alone, the liquid of
//   methane / n-butane / n-decane (Soave) at 450 K just above its bubble point became the
//   vapour on every route by its pseudo-critical estimate, and bubble points of a carbon
//   dioxide-rich gas with water were refused;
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

}  // namespace multiphase
