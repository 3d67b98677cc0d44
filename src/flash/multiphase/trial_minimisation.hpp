// The answer check's trials minimised against one tangent plane: each trial of a phase
// (answer_trials) minimised until it proves the phase unstable or ends, the ends judged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "flash/multiphase/answer_check_state.hpp"

namespace multiphase {

// The trials against the plane of ln f = LNF: of the phase of plane SELF alone (SHARED 0), or
// of every phase on the shared plane (bit q of SHARED for phase q). On the plain basis the
// trials are minimised at the answer's P; on the free-water basis as a vapour's and as a
// liquid's, or the two as one where they differ little. Unstable: the verdict is in s.out;
// Unproven: a trial below the shared plane lies below no phase's own plane.
PlaneFinding testPlane(CheckState& s, const std::array<double, kLda>& lnf, std::size_t self,
                       std::uint32_t shared);

}  // namespace multiphase
