// The algorithm seam: the table of the algorithms the router and FLASHT call, and the scope
// that puts doubles in their place.
#include <cstdint>
#include <span>

#include "flash/algorithms.hpp"

namespace flash {
namespace {

FlashAlgorithms currentAlgorithms;

}  // namespace

const FlashAlgorithms& flashAlgorithms() { return currentAlgorithms; }

ScopedFlashAlgorithms::ScopedFlashAlgorithms(const FlashAlgorithms& replacement)
    : previous_(currentAlgorithms) {
  currentAlgorithms = replacement;
}
ScopedFlashAlgorithms::~ScopedFlashAlgorithms() { currentAlgorithms = previous_; }

}  // namespace flash
