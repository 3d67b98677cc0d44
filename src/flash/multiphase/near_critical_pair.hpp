// A pair of phases merged into one beside another phase: an answer of two phases, one of which
// lies near a critical point of two phases of its own composition, split into three. Beside
// water a closing carbon-dioxide-rich pair is one such phase: its split lowers the Gibbs energy
// by so little that no stability trial from the answer's phases reaches it, as none reaches the
// split of a single phase near its critical point (nearCriticalSplit).
//
// Units: K, kPa; compositions are mole fractions; amounts are moles per mole of feed.
#pragma once

#include <span>

#include "flash/flash.hpp"
#include "flash/multiphase/answer_verdict.hpp"

namespace multiphase {

struct AnswerCandidate;  // answer_candidate.hpp

// What splitNearCriticalPhase found.
enum class NearPhaseSplit {
  None,          // no phase near a critical point, or no split of one lower than the answer
  Reported,      // three phases the check lets stand, left in the candidate
  SecondLiquid,  // three such phases, two of them liquids the set cannot represent
  Refuted,       // three converged phases below the answer that the check does not let stand
};

// splitNearCriticalPhase: the answer PHASES (two, each of positive amount, NCOMP mole fractions)
// of the feed FEED (NCOMP mole fractions summing to 1) of A at A's T and P. A phase whose
// stability matrix at its own composition has an eigenvalue below kNearCritical
// (nearCriticalPhase) beside one that has none is split along that eigenvector
// (nearCriticalPhaseSplit, the phase's amounts its feed); two such phases are a near-critical
// pair themselves, the split the answer already is, and neither is split. The two phases so
// found beside the other phase of the answer start three phases of the feed, converged by the
// Newton steps of convergeSplit (convergeUnsettledThree: every amount inside (0, 1), the phases
// distinct). They are taken only where their Gibbs energy lies below the answer's: against the
// tangent plane of the split phase, at the answer's equal fugacities, by more than 1e-13 RT a
// mole of feed (the sum's rounding). Taken, they are judged by the check and left in OUT as the
// Gibbs flash leaves its three phases (reportConvergedThree): Reported, SecondLiquid, or
// Refuted where the check does not let them stand (OUT then holds nothing). None, OUT holding
// nothing, otherwise; nothing unconverged is ever left in OUT. A phase whose curvature is not
// near a critical point costs one evaluation with derivatives and one Cholesky factorisation;
// one below 0.8 of its pseudo-critical temperature or 0.5 of its pressure (the mole-fraction
// averages: water beside a hydrocarbon, most oils), those averages alone. A phase above them is
// looked at whatever the estimate's line between gas-like and liquid-like states names it: the
// wet gas's pair (methane with a little n-decane) and the injection gas's (carbon dioxide and
// methane with n-decane and n-eicosane), merged beside water just below their closing, lie at
// 3.7 and 4.6 times their pseudo-critical pressure, where that line named them a liquid and a
// gas beyond doubt.
// A is not changed. Allocates nothing.
NearPhaseSplit splitNearCriticalPhase(const flash::IsothermalFlash& a,
                                      std::span<const double> feed,
                                      std::span<const AnswerPhase> phases, AnswerCandidate& out);

}  // namespace multiphase
