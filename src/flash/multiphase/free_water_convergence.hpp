// A free-water answer's hydrocarbon phases in the model's words before the router's check judges
// it: converged on the free-water basis where they are not at equilibrium with each other, and
// which of a pair is the vapour.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "flash/flash.hpp"

namespace multiphase {

// A free-water answer of A with a vapour and a hydrocarbon liquid (each above kFreeWaterNoPhase of
// the feed), beside free water or sharing a feed's water that saturates neither, in a set whose
// hydrocarbon phases the free-water check judges (answerCheckServes, not the option that keeps
// water in the equation's phases): where the water-free vapour y' and liquid x' differ in ln f_i by
// more than 1e-10 on the free-water basis (the vapour's fugacities at P (1 - YWD) with its vapour
// root, the liquid's at P with its liquid root, each diluted by its dry share), the split is
// converged on those fugacities to 1e-10 over every hydrocarbon of the feed, a trace's amounts
// set by the converged K-values, never held where the flash left it: by Newton steps on the
// phases' amounts with the composition derivatives of ln phi (where the Hessian is not positive
// definite, near a critical point of the hydrocarbons or from a start between their phases, on
// the Hessian shifted by a multiple of the unit matrix, a step standing where it lowers the
// Gibbs energy), and where those stall (a step that lowers nothing in 30, one that would take an
// amount near none, shifted steps that end off the split or on the pair the other way round, the
// vapour the denser phase) by substitution from where they stopped, or from the answer's own
// phases after shifted steps, up to 2000 steps; so every route's answer of a state is the same
// to the rounding of its fractions, the water of the vapour held at YWD and of the liquid at XWD
// (the set's water words of the answer), the free water pure and the rest of the feed's water.
// The default flash stops on a relative change of its K-values, which leaves ln f up to 1e-3
// apart: beside much free water the judge then finds a trial near a phase 1e-4 below its plane
// (about half the spread of ln f). Converged, the vapour, liquid and water fractions and the
// phases' words (K-values of the hydrocarbons) are rewritten. Where the converged K-values split
// no feed, the answer is the feed's other hydrocarbon phase beside free water (the check judges
// its stability); free water short of none by no more than 1e-7 of the feed is none (the phases
// saturated, at the water's dew point). A pair without free water is converged too: its phases
// hold the feed's water at the model's water K-value YWD/XWD, which the split moves: the split is
// converged at the dry shares that water gives, the water shared again from the converged split,
// until both agree to 1e-12 (20 rounds; where the water would saturate the phases, the words
// above hold and the rest is free water; where it does not, the phases hold all of it, and what
// the sharing leaves over, beyond 1e-7 of the feed, fails the split). Such a pair needs no word
// below 1: where water's vapour pressure exceeds P (YWD 1 or more) or its solubility in the
// liquid is 1 (XWD 1) no free water stands and the words give only the water's K-value.
// A split that does not converge to 1e-10, or holds more water than the feed, is Failed with the
// answer as it was, however close its ln f lay: near a critical point of the hydrocarbons phases
// 1e-6 apart in ln f stood at a tenth of the hydrocarbons in the vapour where the split holds 0.35
// (methane / n-decane / water at 210 K and 18,000 kPa; from there 2000 substitution steps came
// within 1e-8, where Newton steps on the shifted Hessian converge in three). So is an answer whose
// pair cannot be evaluated on this basis (water words that serve it not, as above, a phase
// without hydrocarbons, a phase the equation cannot take): its ln f were never shown to agree. Its
// caller refuses a Failed answer or takes another.
// Unchanged where a caller put its own free-water judge in the check's place
// (ScopedAnswerJudges): the convergence serves that check. Allocates nothing.
enum class FreeWaterConvergence {
  Unchanged,  // converged already, not such an answer, or not judged on the free-water basis
  Converged,  // the answer holds the converged phases
  Failed,     // no converged split of the three phases (or none to evaluate): it cannot stand
};
FreeWaterConvergence convergeFreeWaterPhases(flash::IsothermalFlash& a);

// A free-water answer of A with one hydrocarbon phase (a vapour or a liquid, above
// kFreeWaterNoPhase of the feed) beside free water, which the free-water check refuted with
// TRIAL (water-free mole fractions, the check's trial), in a set whose hydrocarbon phases the
// check judges: the feed's hydrocarbons are split by the Gibbs minimisation of the equation
// (SOLMIN, at T and P) started from the trial, which holds the balance at every step. Where
// that split lies below the feed's Gibbs energy with phases at least 1e-3 apart in a mole
// fraction (converged or not), it is converged on the free-water basis to 1e-10
// (convergeFreeWaterPhases): the phase vapourOfFreeWaterPair calls the vapour as the
// vapour, each phase with the water the model gives it beside free water (YWD, XWD), the rest
// of the feed's water free, XK = Y/X. The model's vapour is at the hydrocarbons' partial pressure and
// its liquid diluted by its water: of two close dense phases, the pair may split on that basis
// only with the denser phase as the vapour (methane / n-decane / water at 280 K and 30,000 kPa,
// z 0.85 0.05 0.1: 3e-4 of water in the liquid, 3e-5 in the vapour shift the fugacities by as
// much as the split lowers the Gibbs energy). Such a split is not taken: a vapour denser than
// its liquid is answered by no route.
// The substitution started from the trial and the phase at shares that miss the balance cannot
// split such states: where the trial lies barely below the plane the phases' fugacities
// already agree to the trial's distance and nothing moves (210 K, 18,000 kPa, tm -1.8e-6: the
// start stood off the balance by 1e-3), or the substitution falls back onto the unsplit feed. Whether A now holds a converged vapour and liquid beside free water; A
// is changed where it does not. Allocates nothing.
bool splitFreeWaterPhaseByTrial(flash::IsothermalFlash& a, std::span<const double> trial);

// A free-water answer of A whose hydrocarbon liquid is split in two (both shares MPFRC1, MPFRC2
// positive in the kept two-liquid arrays, free water above kFreeWaterNoPhase, no vapour above
// it), in a set whose hydrocarbon phases the free-water check judges: the free-water model holds
// a vapour, one hydrocarbon liquid and free water, no second hydrocarbon liquid. The liquid that
// vapourOfFreeWaterPair calls the vapour becomes the answer's vapour and the other its liquid,
// each with the water the model gives it beside free water (YWD, XWD of the set's last K-value
// call, the hydrocarbons in their own ratios), the rest of the feed's water free; MPFRC1 =
// MPFRC2 = -1, XK = Y/X. The default flash of a set with liquid-liquid K-values splits a dense
// methane-rich gas and a decane-richer phase beside water so (methane / n-decane / water at
// 240 K, 20,000 kPa), and the check, which saw one liquid of the two liquids' sum, refused it on
// every checked route. Whether it did; A unchanged where it did not (a liquid that cannot be
// evaluated, or the water the phases would hold beyond the feed's). Allocates nothing.
bool liquidPairAsVapourAndLiquid(flash::IsothermalFlash& a);

// A free-water answer of A with a vapour and a hydrocarbon liquid split in two (both shares
// MPFRC1, MPFRC2 positive in the kept two-liquid arrays), beside free water (each phase above
// kFreeWaterNoPhase), in a set whose hydrocarbon phases the free-water check judges: the model
// holds one hydrocarbon liquid, so the answer's liquid becomes the two liquids' sum (by their
// shares, as the balance holds them) and MPFRC1 = MPFRC2 = -1; convergeFreeWaterPhases then
// settles the vapour and that liquid on the free-water basis. The default flash of a set with
// liquid-liquid K-values splits off a second liquid of the vapour's own composition (methane /
// n-decane / water at 260 K, 15,000 kPa: a vapour of 0.998 methane, liquids of 0.663 and 0.998
// methane, free water): the substitution converged the vapour and liquid, but the kept shares
// of the two liquids still described the answer, whose balance then missed the feed by 0.015,
// and every checked route refused the state (-101). Whether it did; A unchanged where it did
// not. Allocates nothing.
bool liquidsBesideVapourAsOneLiquid(flash::IsothermalFlash& a);

// A free-water answer in the split state S that holds no hydrocarbon liquid but still the
// shares of a split one (MPFRC1, MPFRC2 positive, from the passes of the flash that gave it):
// the shares are cleared (-1), since no split describes the answer. Left standing, the stream
// flash took them for the answer's liquids and the call failed (-101): methane / n-decane /
// water at 300 K and 28,000 kPa, z 0.49 0.01 0.5, a dense gas beside free water in a set with
// liquid-liquid K-values, where the set without them answers. Whether it cleared them.
bool splitOfNoLiquidCleared(const flash::SplitState& s);

// A state of a set that decants free water where the route refused every answer on the model's
// basis (its vapour at the hydrocarbons' partial pressure P (1 - y_w), its liquid at P): near
// a critical point of the hydrocarbons that shift moves the model's split off the equation's,
// and between the fold of the model's vapour-liquid split and the pressure where its lone
// liquid holds, the model has neither (the water condensate at 350 K, 19,610-20,210 kPa: the
// lone liquid splits as two liquids, the lone vapour at its partial pressure splits too). The
// hydrocarbons are then split on one footing, both phases the equation's at P on the root of
// lower Gibbs energy, water left out: the split of the dry feed (STABL from the check's trial,
// converged by convergeSplit) that the check on that basis lets stand. The pair is named by
// the rule of the model's pairs (vapourOfFreeWaterPair) and each phase holds the water the
// model's phase of its name holds: beside free water the set's saturated words YWD and XWD,
// else the feed's water shared at their ratio (the words those of a K-value call at the
// phases), the rest free water. XK = Y/X, MPFRC1 = MPFRC2 = -1. Whether A now holds that
// answer; A unchanged where it does not (no split of the dry feed that stands, water words
// that serve no pair, as convergeFreeWaterPhases reads them: YWD may exceed 1 and XWD reach it
// where no free water stands; phases that take more water than the feed's). Where the check
// on that basis lets the dry feed stand as one phase, a refused state is answered as that one
// phase holding all its water (feedAsOneFluid, free_water_one_fluid.hpp); a lone liquid the
// model's check let stand is left as it is. Allocates nothing.
bool hydrocarbonPairOnOneFooting(flash::IsothermalFlash& a);

}  // namespace multiphase
