// The default flash's first pass from a stored estimate (FLSTAT IHVDAT 2, KXOPT 1).
#pragma once

#include <cstdint>

#include "flash/flash.hpp"

namespace flash {

// E2: whether A's first pass refreshes its K-values after the stored estimate was copied in
// (FLSCPY; IHVDAT becomes 1). An estimate whose liquid is free water alone is refreshed; a
// two-phase one (a vapour fraction within the absent limits of 0 and 1) is kept; a single
// phase is refreshed where it holds more than 1 % of a component of critical temperature at
// most 50 K or its K-values lie all within 0.9-1.1 or within 0.999 of each other. For a single
// phase it sets PASSESBEFOREDAMPING, the pass from which a vapour fraction standing still damps
// the K-value change: 10 after a refresh, else 20.
bool refreshAfterStoredEstimate(IsothermalFlash& a, std::int32_t& passesBeforeDamping);

}  // namespace flash
