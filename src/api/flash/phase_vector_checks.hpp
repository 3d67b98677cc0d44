// The checks of the phases a stream-vector flash returns: that they balance the feed and that
// each present phase's properties are a fluid's.
#pragma once

#include <cstddef>

#include "api/flash/stream_vector.hpp"

namespace api_flash {

// Whether the phases of a flash of FEED are ones a flash can give: each phase present at a
// temperature and pressure above 0 (in the internal units: the vectors' may have their zero
// elsewhere), no rate or amount below 0, the phase rates summing to the feed rate and each
// component's amounts in the phases to its share of the feed rate, to kBalance of the feed
// rate: the 1e-6 of the feed to which every flash balances its answer, and the rounding of the
// phases' amounts to single precision, half a unit in the last place of each (2^-24, 6e-8, of
// an amount; the amounts of a component in the phases sum to its share, at most the feed
// rate), with 4e-8 to spare for the rounding of the units' conversions.
bool plausiblePhases(const StreamVector& feed, const StreamVector& vap, const StreamVector& liq,
                     const StreamVector& wat, std::size_t nc);

// Whether each phase present has a molar enthalpy and a compressibility factor a fluid of
// its molar mass can have at its temperature and pressure (a damaged constant behind the
// flash gives values of 1e16 and beyond). A compressibility word of 0 is one the route did
// not form (free water has none).
bool plausiblePhaseProperties(const StreamVector& vap, const StreamVector& liq,
                              const StreamVector& wat, std::size_t nc);

}  // namespace api_flash
