// The work stack: the large work state of the flash and property routines (vectors and tables
// of the problem's components, some kilobytes to some tens of kilobytes each), held in one
// area of the library instead of on the calling thread's stack, so that a host may call from a
// thread of a small stack. A routine takes its state as a WorkFrame for the scope that uses it;
// frames are taken and given back in the order of the calls (last taken, first given back), so
// a routine that runs again inside itself (a check inside a check, a flash inside a flash)
// gets a frame of its own at each level.
//
// The area is reserved once (kWorkStackBytes) and never grows: a frame that does not fit in
// what is left of it is allocated apart and freed at the end of its scope, so a call that
// nests deeper than ever before still runs. The problem open clears what the frames of the
// former problem left in the area (kept_values::workStack).
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace services {

// The size of the area: several times the deepest nesting of frames a call reaches.
inline constexpr std::size_t kWorkStackBytes = 1024 * 1024;

// BYTES aligned to ALIGN, taken from the top of the work stack (or allocated apart when it is
// full); workStackGive gives the last one taken back.
void* workStackTake(std::size_t bytes, std::size_t align);
void workStackGive(void* frame, std::size_t bytes, std::size_t align) noexcept;

// What the work stack holds now: the bytes of its live frames, the most it has held since the
// open, and the frames that did not fit and were allocated apart.
struct WorkStackUse {
  std::size_t live = 0;
  std::size_t most = 0;
  std::size_t apart = 0;
};
WorkStackUse workStackUse();

// A frame of work state T for the scope of the object: default-initialised (members with an
// initialiser get it, the rest hold whatever the area held), or made from the arguments given.
template <class T>
class WorkFrame {
 public:
  WorkFrame() : p_(new (workStackTake(sizeof(T), alignof(T))) T) {}
  // T made from ARGS.
  template <class First, class... Rest>
  explicit WorkFrame(First&& first, Rest&&... rest)
      : p_(new (workStackTake(sizeof(T), alignof(T)))
               T(std::forward<First>(first), std::forward<Rest>(rest)...)) {}
  ~WorkFrame() {
    p_->~T();
    workStackGive(p_, sizeof(T), alignof(T));
  }
  WorkFrame(const WorkFrame&) = delete;
  WorkFrame& operator=(const WorkFrame&) = delete;

  T& operator*() const { return *p_; }
  T* operator->() const { return p_; }

 private:
  T* p_;
};

}  // namespace services
