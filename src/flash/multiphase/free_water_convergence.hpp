// A free-water answer whose hydrocarbon phases are not at equilibrium with each other on the
// free-water basis, converged before the router's check judges it.
#pragma once

#include "flash/flash.hpp"

namespace multiphase {

// A free-water answer of A with a vapour, a hydrocarbon liquid and free water (each above
// kFreeWaterNoPhase of the feed) in a set whose hydrocarbon phases the free-water check judges
// (answerCheckServes, not the option that keeps water in the equation's phases): where the
// water-free vapour y' and liquid x' differ in ln f_i by more than 5e-5 on the free-water basis
// (the vapour's fugacities at P (1 - YWD) with its vapour root, the liquid's at P with its liquid
// root, each diluted by its dry share), the split is converged by substitution on those fugacities
// to 1e-7, the water of the vapour held at YWD and of the liquid at XWD (the set's water words of
// the answer), the free water pure and the rest of the feed's water. The default flash stops on a
// relative change of its K-values, which leaves ln f up to 1e-3 apart: beside much free water the
// judge then finds a trial near a phase 1e-4 below its plane (about half the spread of ln f).
// Converged, the vapour, liquid and water fractions and the phases' words (K-values of the
// hydrocarbons) are rewritten. Where the converged K-values split no feed, the answer is the feed's
// other hydrocarbon phase beside free water (the check judges its stability); free water short of
// none by no more than 1e-7 of the feed is none (the phases saturated, at the water's dew point). A
// split that does not converge in 500 steps, or holds more water than the feed, is Failed with the
// answer as it was. Allocates nothing.
enum class FreeWaterConvergence {
  Unchanged,  // converged already, not such an answer, or not judged on the free-water basis
  Converged,  // the answer holds the converged phases
  Failed,     // no converged split of the three phases: the answer cannot stand
};
FreeWaterConvergence convergeFreeWaterPhases(flash::IsothermalFlash& a);

}  // namespace multiphase
