// The dew and bubble point of a feed of one component: a pure fluid below its critical point
// boils where its vapour pressure is, its dew and bubble point one state, the incipient phase
// the feed itself on the other root of the equation. The searches of a mixture's points refuse
// it: every K-value there is 1 (the trivial solution they guard against), and the fluid is one
// phase on either side of the point (liquid on one, vapour on the other), where a mixture has
// two phases on one side. The point is found instead where the route's own fixed-state flashes
// turn from the liquid to the vapour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "api/flash/saturation_check.hpp"
#include "api/flash/stream_vector.hpp"

namespace api_flash {

// The one component (1-based) of FEED's NC amounts that is not exactly 0; 0 where there are
// more, or none.
std::size_t soleComponent(const StreamVector feed, std::size_t nc);

// Whether FEED (NC amounts) is a pure fluid of the current set: one component present, and no
// free water the set decants from it.
bool pureFluidFeed(const StreamVector feed, std::size_t nc);

// The pure fluid boiling at its boiling point: VAP, the saturated vapour of its dew point, and
// LIQ, the saturated liquid of its bubble point (each the whole feed), become the fraction VFRAC
// of the feed as vapour beside 1 - VFRAC as liquid, at the vapour's T and P; a phase whose share
// would lie below 1e-6 of the feed is left out (the point itself). WAT is cleared.
void boilingSplit(double vfrac, StreamVector vap, StreamVector liq, StreamVector wat,
                  std::size_t nc);

// The dew or bubble point (TYPE, types 4-7) of FEED on stream N, from the start T0, P0 (K, kPa;
// the varied one the search's start), where FEED is a pure fluid of the current set
// (pureFluidFeed). The point is where the route's
// fixed-state flashes turn from all liquid to all vapour, bracketed outward from the start and
// bisected to 1e-13 of the T or P; the phases of the flash on the feed's side (a dew point's
// vapour, a bubble point's liquid) go into the vectors, the component's K-value 1. At or above
// the component's critical temperature (the T given) or pressure (the P given) there is none:
// the call is refused with a line that says so (STATUS Failed). True where the call is so
// answered or refused; false, the vectors cleared, where the searches of any feed are to run:
// another feed or type, or no point stands (a start not above 0, a flash that fails or splits
// the fluid, no turn within the flash's range).
bool pureFluidAnswered(const StreamVector feed, std::span<float> vapWords,
                       std::span<float> liqWords, std::span<float> watWords,
                       std::span<float> kvec, std::size_t nc, std::int32_t n, FlashType type,
                       double rate, double t0, double p0, VectorFlashStatus& status);

}  // namespace api_flash
