// The status word of an entry of the stream, unit, specification, CS-item and reaction
// indexes (the entry's first data word): how far the entity has come.
#pragma once

#include <cstdint>

namespace problem {

// The lowest status of an entity whose entry holds a record (streams: Stream and Temporary;
// units: 2 with a record, 3 solved). Below it the entity is at most registered by name.
inline constexpr std::int32_t kHasRecord = 2;

}  // namespace problem
