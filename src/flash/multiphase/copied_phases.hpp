// An answer's phases that are one phase: a copy of another phase, or a phase of no amount.
#pragma once

#include "flash/flash.hpp"

namespace multiphase {

// Two phases of an answer whose mole fractions all agree within kSamePhase (answer_verdict.hpp,
// the check's own radius of one phase) are one phase: their equal fugacities refute neither,
// yet the host would read one phase twice. A phase of less than kNoPhase of the feed is none.
inline constexpr double kNoPhase = 1.0e-10;

// How mergeCopiedPhases left an answer.
enum class PhaseMerge {
  Unchanged,  // no phase was a copy or below kNoPhase (also: free water, a single phase)
  Merged,     // A holds fewer phases: a copy went into its twin, a phase of no amount dropped
  Failed,     // the phases left could not be written (two liquids whose vapour the
              // equation cannot evaluate); A's words spent
};

// The phases of A's answer on the equation's basis (a vapour and a liquid, two liquids, or a
// vapour beside two liquids; not an answer with free water) rid of copies and of phases below
// kNoPhase: a copy is added to its twin (amounts summed, the mixture's mole fractions), a phase
// of no amount is dropped and the others hold the feed between them. Two phases left go in
// as putLabelledSplit names them, one as the whole feed in the words of the phase that held
// most of it. The merged answer is a candidate like any other: the exit converges and judges it
// before it names it. Carbon dioxide / n-hexadecane at 310 K and 8000 kPa came back as a vapour
// of 0.000921 beside two liquids, the second the vapour's own composition; methane / carbon
// dioxide / hydrogen sulphide at 267.5 K and 12,076 kPa as two liquids, each the feed.
// Allocates nothing.
PhaseMerge mergeCopiedPhases(flash::IsothermalFlash& a);

}  // namespace multiphase
