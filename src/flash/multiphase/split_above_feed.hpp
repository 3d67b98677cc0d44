// A two-phase answer that is no lower in Gibbs energy than its feed as one phase, taken back
// to that one phase before the router's check judges it.
#pragma once

#include "flash/flash.hpp"
#include "flash/multiphase/two_phase_convergence.hpp"

namespace multiphase {

// A two-phase answer of A (a liquid X and a vapour Y, or liquids 1 and 2 in the kept
// two-liquid arrays; no free water, no third phase) whose phases are one phase (no mole
// fraction more than 1e-9 apart), or whose Gibbs energy is not below the feed's as one phase
// (measured on the feed's tangent plane, each phase on its root of least Gibbs energy), is
// put back as that one phase in the words of its larger phase: the feed in X (FLIQHC 1) or
// in Y (FVAPOR 1), the other phase of the split as its incipient phase and its K-values in
// XK, and no liquid split kept (Converged). The check then judges the feed as one phase: a
// stable feed stands, an unstable one is split again from the check's trial. Near a critical
// point of the mixture the substitution and Newton flashes converge on such a split, a
// stationary point of equal fugacities whose Gibbs energy is above the feed's (methane /
// n-butane / n-decane just above its bubble point at 450 K, a stable liquid, came back with
// 0.03-0.9 % of vapour), and the check's trials, which stop near every phase of an answer,
// cannot see that the feed beside its larger phase lies below that phase's plane.
// Otherwise Unchanged. Allocates nothing.
TwoPhaseConvergence unsplitAboveFeed(flash::IsothermalFlash& a);
// The same for the candidate pair PAIR where it is held (the answer in A then not yet written
// with it): Converged where A is put as the one phase, Unchanged where PAIR stands (and is still
// to be written), Failed where two liquids of PAIR, written for the vapour they would form,
// could not be kept.
TwoPhaseConvergence unsplitAboveFeed(flash::IsothermalFlash& a, const ConvergedPair& pair);
// The two phases of A, or of PAIR where it is held, put as the feed alone as unsplitAboveFeed
// puts them, whatever their own Gibbs energy: the answer whose phases converge onto no split
// below the feed (convergeTwoPhases, OnePhase), whose own phases are not converged. Converged
// where A is put as the one phase, Failed as above, Unchanged where A holds no two phases.
TwoPhaseConvergence putAsFeed(flash::IsothermalFlash& a, const ConvergedPair& pair);

}  // namespace multiphase
