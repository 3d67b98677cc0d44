// A trace phase of a three-phase answer that the answer check cannot tell from its neighbours,
// tried away.
#pragma once

#include "flash/flash.hpp"
#include "flash/multiphase/two_phase_convergence.hpp"

namespace multiphase {

// A three-phase answer of A (a vapour Y and liquids 1 and 2 in the kept two-liquid arrays; no
// free water) whose least phase holds less than 1e-3 of the feed: that phase's share goes to
// the phase nearest it in composition, the two phases are converged by the Gibbs minimisation
// (SOLMIN) from the feed's balance, and where the check lets them stand they replace the
// answer, labelled by putLabelledSplit (Converged). The check's trials stop near every phase
// of an answer, so that a trace phase whose fugacities are within 1e-3 of its neighbours' is
// never refuted, however it lies above their plane. Otherwise Unchanged (Failed where the two
// liquids could not be kept). Allocates nothing.
TwoPhaseConvergence dropTracePhase(flash::IsothermalFlash& a);

}  // namespace multiphase
