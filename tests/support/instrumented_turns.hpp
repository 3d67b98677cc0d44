// The share of a dear table a test runs under the sanitizers.
#pragma once

#include <algorithm>
#include <cstddef>

#include "support/test_support.hpp"

namespace testing_support {

// Whether case K of N runs in slot S of SLOTS (a route, a switch, a start) in this build: every
// case in every slot in an optimised build; under the sanitizers, where a flash costs several
// times as much, the cases take the slots in turn, so that every case still runs in some slot
// and every slot still runs some case (max(N, SLOTS) of the N x SLOTS pairs).
constexpr bool takesTurn(std::size_t s, std::size_t slots, std::size_t k, std::size_t n) {
  if (!kInstrumented || slots == 0 || n == 0) return true;
  const std::size_t m = std::min(slots, n);
  return s % m == k % m;
}

}  // namespace testing_support
