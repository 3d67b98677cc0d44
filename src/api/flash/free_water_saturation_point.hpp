// The bubble or dew point of a feed with free water on the route's own fixed-state flashes.
//
// A set that decants free water from a feed that holds some has no carry of a dew or bubble
// point onto its equation (its water is no phase of the equation, bubble_point_boundary.hpp),
// and no scan of the route's flashes (saturation_scan.hpp): the point a search returned was
// the answer wherever the fixed-state flashes 0.1 % to either side confirmed it, and those
// confirm a point some 1e-4 inside the liquid or the two-phase region too. The carbon-dioxide
// flood (carbon dioxide, methane, n-butane, n-decane, 5 % water) at 380 K, searched from
// 20,000 kPa, stopped at 15,846.25 kPa, where the route's own flash shows the vapour vanish at
// 15,841.94 kPa; at 340 K the search from 8000 kPa stopped at 13,012.36 kPa for 13,010.84, and
// the bubble temperature at 13,000 kPa at 339.883 K for 339.897 K; its dew temperature at
// 13,000 kPa 1e-5 above the flashes' own. The search's trials are not the route's flashes,
// and the incipient phase's sum is flat beside the point. From 20,000 kPa at 340 K the bubble
// search found no point at all.
//
// Units: K, kPa (set 1). The stream is the temporary stream of the call, current in pointer
// set 2; each probe flashes it at fixed T and P and leaves it flashed there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace api_flash {

// What freeWaterSaturationBoundary found.
enum class FreeWaterBoundary {
  None,      // no bracket within reach, or a flash inside it failed (FARTHER: none answers)
  Beside,    // the value lies within 5e-7 of the boundary, left as it was (KEEPBESIDE)
  Narrowed,  // ALONESIDE and INCIPIENTK set
};

// The boundary of the incipient phase nearest T, P (the varied variable P when FINDSP, else
// T) by fixed-state flashes of stream N (NC components, WATER the free-water component): the
// vapour of a bubble point, the hydrocarbon liquid of a dew point (DEW; its probes read the
// feed's fluid as the gas, FeedFluid::Gas; free water is no incipient phase of it). The
// flashes 5e-7 (relative) to either side of the value (where they differ and KEEPBESIDE, the
// value stands: Beside), then steps outward from them by turns, from 1e-3 of the value growing
// to 2 % (of its logarithm) and reaching a factor of 20 of a pressure or 2 of a temperature,
// until two neighbouring probes differ by the incipient phase (where FARTHER, a side past the
// reach probes on at distances from the value that grow by a quarter a probe, of the
// logarithm: a factor of 42, 108, 347 ... of a pressure, to the end of the range, 1-3000 K or
// 1e-4 to 1e10 kPa, since a call's start is only a first guess); that bracket narrowed by
// bisection to 1e-8 of the value (of its lower end where the growing distances found it).
// ALONESIDE becomes the bracket's end without the incipient phase (the point answered) and
// INCIPIENTK (NC values) the K-values y/x of the flash at its other end: the incipient vapour
// over the liquid, or the gas over the incipient liquid. A probe whose flash fails is stepped
// over (the next steps on from it, and no bracket ends at it); a side closes after three such
// probes in a row, or where FARTHER goes on by the growing distances from there, whose failed
// probes close nothing. Where FARTHER, a bracket whose flashes fail inside it, or whose end with
// the incipient phase holds more than 1e-4 of it (a jump of the route's flashes, no boundary),
// is passed over for the next; unless no free water stands there, the share stays below 1e-3 and
// it more than doubles 1e-5 further inside (a trace the flashes miss beside a critical point).
// Leaves the stream flashed at the last probe.
FreeWaterBoundary freeWaterSaturationBoundary(std::int32_t n, bool dew, bool findsP,
                                              std::size_t nc, std::size_t water, double t,
                                              double p, bool keepBeside, bool farther,
                                              double& aloneSide, std::span<float> incipientK);

}  // namespace api_flash
