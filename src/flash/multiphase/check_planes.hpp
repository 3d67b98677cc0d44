// Which tangent planes the answer check tests: one per phase of positive amount (its reference
// composition, ln f and Z, and whether the equation's other root at its composition lies near
// it, a twin), and whether the phases agree closely enough to share one plane.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "flash/multiphase/answer_check_state.hpp"

namespace multiphase {

// The planes of S's phases of positive amount that hold something the check looks at, at
// most kPlanePhases (more: S.overflow, the planes held so far kept). False (a fault) when a
// phase cannot be evaluated.
bool preparePlanes(CheckState& s);

// The plane of phase PH (reference REF, from checkReference) into PL evaluated alone on its
// root, without a twin; false (a fault) when the phase cannot be evaluated. For the phases
// beyond the planes S holds.
bool evaluateLonePlane(CheckState& s, PlanePhase& pl, std::size_t ph,
                       const std::array<double, kLda>& ref);

// Whether W, near the composition of the phase INDEX, lies on that phase's root: no phase
// with a twin root is that phase on its other root (nearer the other root's Z).
bool sameRootPhase(CheckState& s, std::size_t index, std::span<const double> w);

// Whether W lies within reach of a phase with a twin root: neither a stop nor an end there.
bool nearTwin(const CheckState& s, std::span<const double> w);

// Whether the tested phases share one plane: every component's ln f agrees over the phases
// that hold it (a phase without a component is not tested towards it).
bool sharesPlane(const CheckState& s);

// The lower envelope of the phases' planes over the phases that hold each component: a
// trial's distance from it is at least its distance from each plane, so a trial below it is
// below every plane, and one above it lies at most the planes' spread below any of them.
std::array<double, kLda> lowerEnvelope(const CheckState& s);

}  // namespace multiphase
