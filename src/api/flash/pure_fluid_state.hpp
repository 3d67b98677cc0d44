// The state of a given enthalpy or entropy of a feed of one component inside its latent band.
#pragma once

#include <cstddef>
#include <cstdint>

#include "api/flash/pure_fluid_saturation.hpp"
#include "api/flash/saturation_check.hpp"
#include "api/flash/stream_vector.hpp"

namespace api_flash {

// A fluid of one component changes phase at one temperature for each pressure: its enthalpy
// (entropy) at a given pressure steps there by the latent heat, and every value on the step is
// met by the saturated liquid and vapour together, at the saturation temperature, the vapour's
// fraction by the lever rule. The same holds of the pressure at a given temperature. No
// fixed-state flash gives such a state (each gives one phase on either side of the saturation),
// so the searches of the temperature or the pressure of a given value find the step and no
// state on it. This finds the saturation at the stream's given state by the set's own bubble
// and dew points, then flashes both phases there with the vapour fraction held.
//   stream   in  the stream, its feed (of one component) loaded
//   entropy  in  true: TARGET is a molar entropy; false: a molar enthalpy (set 1)
//   target   in  the value asked for
//   findsPressure in  true: P is found at the given T; false: T at the given P
//   t, p     in  the given state (the found variable's value its start)
// Returns true, the stream left flashed at the two-phase state that meets TARGET to
// kSpecifiedStateTolerance, where the value lies on the step; false (the stream's flash
// undefined) where it does not, the feed has no saturation there (above its critical point) or
// a flash fails.
bool pureFluidLatentState(std::int32_t stream, bool entropy, double target, bool findsPressure,
                          double t, double p);

// Whether the flash of TYPE (2, 3, 8 or 9; false for any other) of FEED (NC components) of the
// current stream is one of a pure fluid (pureFluidFeed) on its phase change: the search failed
// (not ANSWERED), or answered two phases, which such a fluid holds only at its saturation.
bool onPhaseChange(const StreamVector feed, std::size_t nc, FlashType type, bool answered);

}  // namespace api_flash
