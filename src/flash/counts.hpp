// A count held as a signed word, as the size of the span it covers. Private to the flash
// layers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace flash {

// N as a size; 0 when N is negative.
inline std::size_t countOf(std::int32_t n) { return static_cast<std::size_t>(std::max(n, 0)); }

}  // namespace flash
