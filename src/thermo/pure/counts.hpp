// Counts and 1-based indices as a caller passes them (components, pairs, entries), turned into
// sizes and 0-based positions for spans and loops.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pure {

// A count N as a size: a count of zero or below is none.
inline std::size_t countOf(std::int32_t n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

// The 0-based position of the 1-based index I (I >= 1; the caller has checked it).
inline std::size_t zeroBased(std::int32_t i) { return static_cast<std::size_t>(i - 1); }

}  // namespace pure
