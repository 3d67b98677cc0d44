// The diagnostic switches the flash routines read (GDPOPT), by number. Private to the flash
// layer.
#pragma once

#include <cstdint>

#include "services/services.hpp"

namespace flash {

inline constexpr int kFlashDebugSwitch = 2;     // debug listing of the flash drivers
inline constexpr int kFlashPrintSwitch = 28;    // trace lines of the flashes
inline constexpr int kGeneralDebugSwitch = 36;  // debug listing of the general flash
inline constexpr int kAlgorithmSwitch = 41;     // the flash algorithm chosen
inline constexpr int kForcingSwitch = 45;       // the three-phase flash forced or refused
inline constexpr int kMessageLevelSwitch = 47;  // every failure note written, not the first few

// The value of diagnostic switch K.
inline std::int32_t switchValue(int k) { return services::GDPOPT.diagnosticSwitch(k); }

}  // namespace flash
