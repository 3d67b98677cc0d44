// The bubble point of a feed with free water on the route's own fixed-state flashes.
//
// A set that decants free water from a feed that holds some has no carry of a bubble point
// onto its equation (its water is no phase of the equation, bubble_point_boundary.hpp), so
// the point a search returns is the answer where the fixed-state flashes 0.1 % to either side
// confirm it. Those flashes also confirm a point some 1e-4 inside the liquid or the two-phase
// region: the carbon-dioxide flood (carbon dioxide, methane, n-butane, n-decane, 5 % water)
// at 380 K, searched from 20,000 kPa, stopped at 15,846.25 kPa where the route's own flash
// shows the vapour vanish near 15,841.9 kPa, and at 340 K the search from 8000 kPa stopped at
// 13,012.36 kPa, beyond the boundary. The search's trials are not the route's flashes, and
// the incipient vapour's sum is flat in the pressure there.
//
// Units: K, kPa (set 1). The stream is the temporary stream of the call, current in pointer
// set 2; each probe flashes it at fixed T and P and leaves it flashed there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace api_flash {

// Where the bubble point of a search lies against the route's own boundary.
enum class FreeWaterBubble {
  OnBoundary,  // the flashes kBesideBoundary to either side differ by the vapour
  Moved,       // narrowed onto the boundary: the liquid side and the incipient vapour out
  NotFound,    // no bracket beside the point, or a probe's flash failed
};

// The boundary of the vapour nearest a bubble point at T, P (the varied variable P when
// FINDSP, else T) by fixed-state flashes of stream N (NC components, WATER the free-water
// component): where the flashes 5e-7 (relative) to either side already differ by the vapour,
// the point stands (OnBoundary); else the bracket between those probes and the flashes 1e-3
// beyond them that holds the boundary is narrowed by bisection to 1e-8 of the variable. Moved
// sets LIQUIDSIDE to the bracket's end without vapour (the point answered) and INCIPIENTK
// (NC values) to the K-values y/x of the flash at its end with vapour: the incipient vapour
// over the liquid. The stream is left flashed at the last probe.
FreeWaterBubble freeWaterBubbleBoundary(std::int32_t n, bool findsP, std::size_t nc,
                                        std::size_t water, double t, double p, double& liquidSide,
                                        std::span<float> incipientK);

}  // namespace api_flash
