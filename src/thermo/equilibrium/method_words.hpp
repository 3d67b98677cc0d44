// Words of the method set and of the method block the K-value and activity routines read
// from core. Private to the subsystem.
#pragma once

#include <cstdint>

#include "methods/methods.hpp"
#include "storage/storage.hpp"

namespace equilibrium {

// Word K of the current set's header (its first integer sector); 0 when no set is held.
inline std::int32_t setHeaderWord(std::int32_t k) {
  const std::int32_t header = methods::MSPTRS.integerSectors(1);
  return header > 0 ? storage::CORSTO[header + k] : 0;
}

// Word K of the first integer sector of the method block loaded last.
inline std::int32_t loadedIntegerWord(std::int32_t k) {
  return storage::CORSTO[methods::LDSTAT.integerSector1 + k];
}

}  // namespace equilibrium
