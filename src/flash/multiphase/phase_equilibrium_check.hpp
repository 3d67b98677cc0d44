// The answer check's first step on the plain basis: whether the phases of the answer are at
// equilibrium with one another at all.
#pragma once

#include "flash/multiphase/answer_check_state.hpp"

namespace multiphase {

// Two phases of an answer are at equilibrium only where each component they both hold has one
// fugacity in both. A phase slightly off it is not refuted by the trials, which stop near every
// phase of the answer (kBoundRadius): the fugacities are compared first, on the plain basis
// (on the free-water basis each hydrocarbon phase has its own pressure and dilution, and the
// water phase is judged apart). Where the planes of S's phases differ by more than a converged
// answer leaves, a trial minimised from one phase that ends below the other's plane, or a
// difference above kApartSpread, refutes the answer: true, with the verdict in s.out. Costs no
// evaluation where the phases agree: the planes hold every ln f already.
bool offEquilibrium(CheckState& s);

}  // namespace multiphase
