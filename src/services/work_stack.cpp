// The work stack: one reserved area, its frames taken and given back last in, first out.
#include "services/work_stack.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>

#include "services/kept_resets.hpp"

namespace services {
namespace {

struct WorkStackArea {
  alignas(std::max_align_t) std::byte bytes[kWorkStackBytes];
  std::size_t top = 0;    // the first free byte
  std::size_t most = 0;   // the highest top since the last reset
  std::size_t apart = 0;  // frames allocated apart since the last reset
};
constinit WorkStackArea reserved{};

bool inArea(const void* frame) {
  const auto* b = static_cast<const std::byte*>(frame);
  return b >= reserved.bytes && b < reserved.bytes + kWorkStackBytes;
}

}  // namespace

void* workStackTake(std::size_t bytes, std::size_t align) {
  const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(reserved.bytes);
  const std::uintptr_t start = (base + reserved.top + align - 1) / align * align;
  const std::size_t end = static_cast<std::size_t>(start - base) + bytes;
  if (end <= kWorkStackBytes) {
    reserved.top = end;
    reserved.most = std::max(reserved.most, end);
    return reserved.bytes + (start - base);
  }
  ++reserved.apart;
  return ::operator new (bytes, std::align_val_t{align});
}

void workStackGive(void* frame, std::size_t /*bytes*/, std::size_t align) noexcept {
  if (inArea(frame)) {
    // The frame's start is the top the stack had before it (up to the alignment's padding,
    // which the next frame of the same alignment takes again).
    reserved.top = static_cast<std::size_t>(static_cast<std::byte*>(frame) - reserved.bytes);
    return;
  }
  ::operator delete (frame, std::align_val_t{align});
}

WorkStackUse workStackUse() { return {reserved.top, reserved.most, reserved.apart}; }

void kept_values::workStack() {
  // What the former problem's frames left above the live ones is cleared (between calls no
  // frame is live; a reset inside a call keeps the frames of the calls it runs in).
  std::fill(reserved.bytes + reserved.top, reserved.bytes + std::max(reserved.most, reserved.top),
            std::byte{0});
  reserved.most = reserved.top;
  reserved.apart = 0;
}

}  // namespace services
