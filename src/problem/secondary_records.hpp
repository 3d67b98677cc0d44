// The probe of a stream's secondary records, shared by the stream class and the reset of a
// stream's accumulators before its flash.
#pragma once

#include <cstdint>
#include <span>

namespace problem {

// Whether the main record of the stream of set 2 names a stored record of each of TYPES
// (STORED[k] for TYPES[k]; STORED is at least as long as TYPES): the checks and the reload of
// the main record that a load through SRPAGE makes first, made once for all the types. A type
// without a slot control has no stored record; with none of TYPES having one, nothing is
// read. Aborts as SRPAGE does.
void storedSecondaryRecords(std::span<const std::int32_t> types, std::span<bool> stored);

}  // namespace problem
