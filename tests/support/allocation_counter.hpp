// Counts the heap allocations of a test executable, so that a test can show that a warm call
// of a flash or property path makes none, and fails a chosen one, so that a test can show what
// a call does when the process cannot allocate. Linking the counter replaces the global
// operator new and delete of the executable (library vk_allocation_counter).
#pragma once

#include <cstddef>

namespace testing_support {

// The number of operator new calls made so far by the executable.
std::size_t allocationCount();

// Fails the N-th operator new from now (1: the next; 0: none), once: a throwing form throws
// std::bad_alloc, a non-throwing one returns null. Every allocation counts it down.
void failAllocation(std::size_t n);

// The number of allocations failed so far by failAllocation.
std::size_t allocationFailures();

}  // namespace testing_support
