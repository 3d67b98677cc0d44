// Values kept between calls: the caches and scratch of the kernels and drivers, and the
// start values of the areas of the layers above the problem data model. Each file that
// keeps such values defines the routine that resets them, and its layer's install registers
// it (src/<layer>/kept_resets.hpp); every problem open runs all of them through
// resetKeptValues (from the start values of the open, PRBINI), so that nothing a former
// problem left reaches the next one. A program runs the installs through the library's start
// (a test program through its main) before its first open. A reset sets values only: it
// frees no core (the open starts a new core store before it runs) and does not depend on the
// order in which the resets run.
#pragma once

#include <cstddef>

namespace services {

using KeptValuesReset = void (*)();

// Room for every reset the layers register, held in place: the library's start registers them
// inside a host's first call, and asks nothing of the heap there.
inline constexpr std::size_t kMostKeptValuesResets = 128;

// Adds RESET to the resets that resetKeptValues runs; a reset already registered (an install
// run twice) and nullptr are not added again. Returns false, adding nothing, where the room
// (kMostKeptValuesResets) is full; true otherwise.
bool registerKeptValues(KeptValuesReset reset);

// The number of resets registered.
std::size_t registeredKeptValues();

// Runs every registered reset.
void resetKeptValues();

}  // namespace services
