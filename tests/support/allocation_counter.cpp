#include "support/allocation_counter.hpp"

#include <cstdlib>
#include <new>

namespace {
std::size_t allocations = 0;
std::size_t failing = 0;  // the allocation to fail, counted down; 0: none
std::size_t failures = 0;

// Counts an allocation of SIZE bytes and makes it: null where it is the one to fail or malloc
// has none.
void* allocate(std::size_t size) {
  ++allocations;
  if (failing > 0 && --failing == 0) {
    ++failures;
    return nullptr;
  }
  return std::malloc(size > 0 ? size : 1);
}
}  // namespace

std::size_t testing_support::allocationCount() { return allocations; }
void testing_support::failAllocation(std::size_t n) { failing = n; }
std::size_t testing_support::allocationFailures() { return failures; }

// Kept out of line, so that the compiler pairs no inlined allocation with a free of its own.
[[gnu::noinline]] void* operator new(std::size_t size) {
  if (void* p = allocate(size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
// The forms a library may pair with the deletes above (the temporary buffer of a stable sort
// gets its memory through the non-throwing new): all of them through malloc, so that every
// new meets the free it is released with.
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}
[[gnu::noinline]] void* operator new[](std::size_t size) {
  if (void* p = allocate(size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
