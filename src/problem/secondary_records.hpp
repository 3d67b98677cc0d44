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

// SRSET of stream N with MODE, then the probe of storedSecondaryRecords on the main record
// that SRSET has just loaded. The probe's own reload of the record would find it in the slot
// it was given, most recent already, and load the same header and pointers again, so it is
// left out; the checks of the record are those of SRSET and the probe. Aborts as both do.
void setWorkingStreamAndProbe(std::int32_t n, std::int32_t mode,
                              std::span<const std::int32_t> types, std::span<bool> stored);

}  // namespace problem
