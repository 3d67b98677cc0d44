// The router's verdict on a whole answer of a checked route (the flash layer's slot
// fillSplitCheck): Stable, Settled (made ready, or replaced by a split from the refuting
// trial), SecondLiquid (a second liquid the set cannot report), Unstable (refused) or Untested.
#pragma once

#include <cstdint>
#include <span>

#include "flash/algorithms.hpp"
#include "flash/flash.hpp"
#include "flash/multiphase/answer_candidate.hpp"
#include "flash/multiphase/answer_verdict.hpp"

namespace multiphase {

// The router's check of a whole answer in A (its slot, fillSplitCheck; see
// flash::SplitVerdict): the phases of the answer by checkAnswer on the equation's basis (a
// single phase with the feed's composition, whatever traces its words lost), or by
// checkFreeWaterAnswer where the set decants water from a feed that holds some. Settling (and
// merging, for an answer its flash checked), an answer on the equation's basis is first rid of
// phases that are one phase (mergeCopiedPhases) and a two- or three-phase answer whose phases
// are not at equilibrium with one another is converged (convergeTwoPhases,
// convergeThreePhases; Settled when the merged or converged answer stands): each step hands its
// phases to the next as a candidate, and what stands is written into A once, before the check.
// To settle a refuted answer on the equation's basis the feed is split (STABL) from the
// check's trial, at most twice; a split the check lets stand (or three phases the Gibbs
// flash's three-phase split settles) is held as a candidate and replaces the answer, converged
// to equal ln f (convergeCandidate; one that cannot be converged is Unstable) and written
// once where the verdict is Settled (putCandidate: two liquids in the kept liquid-liquid arrays
// by keepTwoLiquids where the set names liquid-liquid K-values), and is refused (SecondLiquid,
// nothing written) where it does not. A single phase near a critical point (NearSplit) is split
// and settled the same way; a phase of two near one is split and its three phases judged
// (splitNearCriticalPhase), refused where refuted. A free-water answer is not split
// again from a trial; settling, two hydrocarbon liquids of it are first put in the model's
// words, a vapour and a liquid (liquidPairAsVapourAndLiquid), its vapour and liquid converged
// on the free-water basis (convergeFreeWaterPhases), and a phase of it the check judged absent
// (a rounding's share of the feed) dropped from it (dropFreeWaterTracePhases).
// For a route that failed (Refused) the feed is judged as one phase and, refuted, settled so
// from the check's trial (failedFeedVerdict): only SecondLiquid or Unstable, A unchanged.
// Allocates nothing.
flash::SplitVerdict routerSplitCheck(flash::IsothermalFlash& a, flash::SplitCheckMode mode);

// The phases PHASES of A's feed (on the equation's basis), refuted by the check C, settled as
// routerSplitCheck settles a refuted answer, except that the Gibbs flash of the feed is not
// its last start (the Gibbs flash settles its own failures so): Settled with the answer left in
// the candidate OUT (a split as the Gibbs flash labels it, or three phases as the three-phase
// flash reports them), SecondLiquid where the stable state holds a second liquid the set
// cannot represent, else Unstable. ANSWERK the answer's K-values, the start of its three
// phases (A's XK where empty). A is not written: the caller writes what it adopts
// (putCandidate); OUT holds a candidate only where Settled. Allocates nothing.
flash::SplitVerdict settleRefutedPhases(flash::IsothermalFlash& a, AnswerCandidate& out,
                                        std::span<const AnswerPhase> phases, const AnswerCheck& c,
                                        std::span<const double> answerK = {});

// The Gibbs flash of the feed that a settling takes as its last start (gibbsFlashCandidate,
// which settles its own refutations by settleRefutedPhases: the two call each other through
// this slot, filled by installSlots). Empty, no Gibbs flash answers and the settling fails as
// where that flash fails. Returns the routine it held.
using GibbsFlashOfFeed = bool (*)(flash::IsothermalFlash& a, AnswerCandidate& out);
GibbsFlashOfFeed fillGibbsFlashOfFeed(GibbsFlashOfFeed flash);

}  // namespace multiphase
