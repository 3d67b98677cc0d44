// The algorithm seam: the table of the algorithms the router and FLASHT call, and the scope
// that puts doubles in their place.
#include <cstdint>
#include <span>

#include "flash/algorithms.hpp"

namespace flash {
namespace {

FlashAlgorithms current;

}  // namespace

const FlashAlgorithms& flashAlgorithms() { return current; }

ScopedFlashAlgorithms::ScopedFlashAlgorithms(const FlashAlgorithms& replacement)
    : previous_(current) {
  current = replacement;
}
ScopedFlashAlgorithms::~ScopedFlashAlgorithms() { current = previous_; }

}  // namespace flash
