// An answer's phases that are one phase: a copy of another phase, or a phase of no amount.
#pragma once

#include "flash/flash.hpp"
#include "flash/multiphase/two_phase_convergence.hpp"

namespace multiphase {

// Two phases of an answer whose mole fractions all agree within kSamePhase (answer_verdict.hpp,
// the check's own radius of one phase) are one phase: their equal fugacities refute neither,
// yet the host would read one phase twice. A phase of less than kNoPhase of the feed is none.
inline constexpr double kNoPhase = 1.0e-10;

// What mergeCopiedPhases made of an answer.
enum class PhaseMerge {
  Unchanged,  // no phase was a copy or below kNoPhase (also: free water, a single phase), or
              // the two phases left are two liquids the set cannot report (the exit's naming
              // refuses the pair): PAIR as it was
  OneLiquid,  // one phase left, a liquid: the whole feed in the liquid's words (putSinglePhase)
  OneVapour,  // one phase left, a vapour: the whole feed in the vapour's words
  TwoPhases,  // two phases left, in PAIR as putLabelledSplit names them
};

// The phases of A's answer on the equation's basis (a vapour and a liquid, two liquids, or a
// vapour beside two liquids; not an answer with free water) rid of copies and of phases below
// kNoPhase: a copy is added to its twin (amounts summed, the mixture's mole fractions), a phase
// of no amount is dropped and the others hold the feed between them. What is left is a
// candidate, not written into A (A is not changed): two phases go into PAIR as putLabelledSplit names them (a
// vapour and a liquid, or two liquids), one phase is the whole feed in the words of the phase
// that held most of it (OneLiquid, OneVapour: the caller writes it). The exit converges and
// judges the candidate before it writes and names it. The merge holds the balance A's phases
// held: a merged phase carries its twins' amounts, a dropped one less than kNoPhase. Carbon
// dioxide / n-hexadecane at 310 K and 8000 kPa came back as a vapour of 0.000921 beside two
// liquids, the second the vapour's own composition; methane / carbon dioxide / hydrogen
// sulphide at 267.5 K and 12,076 kPa as two liquids, each the feed. Allocates nothing.
PhaseMerge mergeCopiedPhases(flash::IsothermalFlash& a, ConvergedPair& pair);

}  // namespace multiphase
