// The heat capacities of a stream's phases as the stream reader answers them: the Cp the
// stream record stores for its vapour and its liquid, and the vapour's Cv, stored or
// evaluated. The same situation gives the same status and the same lines for each of them:
//   - the phase is absent (its fraction below 1e-6): the refusal, status 1, and the lines
//     " *** WARNING *** A VAPOR PHASE IS NOT PRESENT IN STREAM '" (or "A LIQUID PHASE") the
//     stream in 12 columns "'" and "                 WHICH IS NEEDED FOR " the attribute's
//     first 5 characters " CALCULATIONS";
//   - the record stores none (a missing word, or 0.0, for a part the stream holds): the Cp
//     is refused with " WARNING: " the attribute " NOT STORED FOR STREAM " the stream; the Cv
//     is evaluated, and when that fails it is refused with " WARNING: " the attribute
//     " NOT EVALUATED FOR STREAM " the stream.
// A refused request delivers nothing. A stored heat capacity below 0 is damage: it comes
// back as the stream reader's other implausible values do (0.0, status -1 and the warning).
#pragma once

#include <cstdint>

#include "api/access/data_requests.hpp"
#include "problem/problem.hpp"

namespace api_access {

// Below this fraction a stream holds no vapour or no liquid for its heat capacities.
inline constexpr double kLeastHeatCapacityPhase = 1.0e-6;

// The Cp of the vapour (VAPOUR true) or of the liquid (free water and hydrocarbon liquid,
// mixed by their fractions) of the stream of main record M, converted with unit class CLS
// from set 1 to the request's set; 0.0 when refused as above (REQUEST's status set).
double storedHeatCapacity(Request& request, const problem::MainRecord& m, bool vapour,
                          std::int32_t cls);

// Whether the stored heat capacities that the Cp of the vapour or the liquid of M is formed
// from are not damage: none of the parts the stream holds stores a value below 0 (a missing
// word and 0.0 are none stored, not damage).
bool plausibleStoredHeatCapacity(const problem::MainRecord& m, bool vapour);

// The Cv of the vapour of stream N (current in pointer set 2): the stored value, else by a
// 1 K step at constant volume (PAVCV) on a copy of the stream made its vapour alone;
// converted with class CLS from set 1 to the request's set; 0.0 when refused as above.
// Stream N is current in pointer set 2 again on return.
double vapourCv(Request& request, std::int32_t n, std::int32_t cls);

}  // namespace api_access
