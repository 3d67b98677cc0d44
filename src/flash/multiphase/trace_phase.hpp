// A phase of a three-phase answer that the answer check cannot tell from its neighbour (one of
// a pair no lower than their mixture), tried away.
#pragma once

#include "flash/flash.hpp"
#include "flash/multiphase/gibbs_three_phase.hpp"
#include "flash/multiphase/two_phase_convergence.hpp"

namespace multiphase {

// A three-phase answer of A (a vapour Y and liquids 1 and 2 in the kept two-liquid arrays; no
// free water) two of whose phases, split as they
// are, lie no lower in Gibbs energy than their mixture as one phase: that pair is no split of
// a stable state, only a stationary point of equal fugacities, and the answer's Gibbs energy
// is above the two-phase answer of their mixture beside the third phase. Those two phases are
// converged by the Gibbs minimisation from the third phase's balance and replace the answer
// where the check lets them stand (Converged). Beside water, a dense carbon-dioxide fluid near
// its saturation pressure came back as a vapour and a liquid within 0.015 of one another in
// every mole fraction, and the check's trials, which stop near every phase of an answer,
// could not see that their mixture lay below both their planes. Otherwise Unchanged (Failed
// where the two liquids could not be kept). With THREE held, its converged phases are judged
// in place of A's (A not yet written with them); with PAIR, the two phases that replace the
// answer (a vapour and a liquid, or two liquids) are left in PAIR (Converged, A not changed);
// without PAIR they are written into A at once (putConvergedPair). Allocates nothing.
TwoPhaseConvergence mergePairAboveMix(flash::IsothermalFlash& a,
                                      const ConvergedThree* three = nullptr,
                                      ConvergedPair* pair = nullptr);

}  // namespace multiphase
