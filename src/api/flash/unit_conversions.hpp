// The unit conversions of the flash and property calls, between the engine's units, the
// host's and the stream vectors'. A call converts between the same few units every time, so
// each conversion is looked up once while a problem is open (the open forgets them) and then
// applied exactly as services::UOMCNV applies it.
#pragma once

#include <cstdint>

namespace api_flash {

// The host's pressures and entropies are 1000 times their unit set's, its molar enthalpies
// 1e6 times.
inline constexpr double kHostScale = 1000.0;
inline constexpr double kMolarEnthalpyScale = 1e6;

// VALUE of class CLS converted from unit FROM to unit TO, as services::UOMCNV converts it.
double convertUnits(double value, std::int32_t cls, std::int32_t from, std::int32_t to);

}  // namespace api_flash
