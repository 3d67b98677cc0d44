// Support of the stream-property tests: a problem of the fixture builder opened for a test and
// ended after it, the method set made current, and a special-property store written into it.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fixtures/problem_builder.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "streamprops/streamprops.hpp"
#include "support/test_support.hpp"

namespace streamprops_test {

// Makes method set SET current (FLMSET).
inline void useSet(std::int32_t set) {
  std::int32_t d3 = 0, d4 = 0, d5 = 0, ndig = 0;
  methods::FLMSET(d3, d4, d5, ndig, set);
}

// Builds the problem D in DIR, opens it (PAINIT) and makes method set SET current.
inline void openProblem(const testing_support::TempDir& dir, const fixtures::ProblemDescription& d,
                        std::int32_t set = 1) {
  fixtures::buildProblem(dir.path(), d);
  std::int32_t iout = 0;
  methods::PAINIT(dir.file(d.name).string(), dir.path().string(), iout, 0);
  useSet(set);
}

// Ends the open problem and the file layer.
inline void closeProblem() {
  methods::PAEND();
  storage::FIINIT();
}

// One entry of a special-property store of N components: key, blend method, basis, the two
// parameters and the per-component values of real sectors 2 and 4 of its value block.
template <std::size_t N>
struct StoreEntry {
  std::int32_t key, method, basis;
  double r1, r2;
  std::array<double, N> values, values2;
};

// Writes a store of ENTRIES of special-property table TYPE into the current method set
// through the store's own writers (SSPPTR, SPRDV2), with TEMPERATURES (when given) at the
// head of real sector 1 of every value block, and writes the set block back under its index
// entry, as the open's set-up writes it.
template <std::size_t N>
void writeStore(std::int32_t type, const std::vector<StoreEntry<N>>& entries,
                std::span<const double> temperatures = {}) {
  using namespace streamprops;
  using storage::CORSTO;
  problem::MethodSetControl& ctl = methods::THCTL;
  StoreCopy& copy = SSPTRS.type(type);
  auto numsp = static_cast<std::int32_t>(entries.size());
  std::int32_t ierr = -1;
  SSPPTR(numsp, type, static_cast<std::int32_t>(StoreOption::Initialize), copy.length, copy.pointer,
         ctl.blockLength, ctl.blockArea, ierr);
  ASSERT_EQ(ierr, 0);
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const StoreEntry<N>& e = entries[k];
    const auto n = static_cast<std::int32_t>(k + 1);
    CORSTO[copy.integers[store::kKey - 1] + n] = e.key;
    CORSTO[copy.integers[store::kMethod - 1] + n] = e.method;
    CORSTO[copy.integers[store::kBasis - 1] + n] = e.basis;
    CORSTO.setReal(copy.reals[0] + n, e.r1);
    CORSTO.setReal(copy.reals[1] + n, e.r2);
    std::int32_t len = 0, ptr = services::NOCORE;
    SPRDV2(static_cast<std::int32_t>(StoreOption::Initialize), 0, 2, static_cast<std::int32_t>(N),
           0, type, len, ptr, n, ierr);
    ASSERT_EQ(ierr, 0);
    for (std::size_t i = 0; i < temperatures.size(); ++i) {
      CORSTO.setReal(copy.selected.reals[0] + static_cast<std::int32_t>(i) + 1, temperatures[i]);
    }
    for (std::size_t i = 0; i < N; ++i) {
      const auto word = static_cast<std::int32_t>(i) + 1;
      CORSTO.setReal(copy.selected.reals[1] + word, e.values[i]);
      CORSTO.setReal(copy.selected.reals[3] + word, e.values2[i]);
    }
    SPRDV2(static_cast<std::int32_t>(StoreOption::Write), 0, 0, 0, 0, type, len, ptr, n, ierr);
    ASSERT_EQ(ierr, 0);
    storage::CMFREI(ptr);
  }
  SSPPTR(numsp, type, static_cast<std::int32_t>(StoreOption::Write), copy.length, copy.pointer,
         ctl.blockLength, ctl.blockArea, ierr);
  ASSERT_EQ(ierr, 0);
  services::FixedText<12> name;
  storage::DiskPointer pointer{};
  std::array<std::int32_t, 1> data{};
  std::int32_t status = 0;
  storage::FBINUM(1, problem::THIDX.index, ctl.currentSet, name, pointer, data, status);
  ASSERT_EQ(status, 0);
  std::int32_t moved = 0;
  methods::FCREAD(static_cast<std::int32_t>(methods::SetBlockMode::Write), ctl.blockLength,
                  ctl.blockArea, pointer, moved);
  storage::FBINUM(2, problem::THIDX.index, ctl.currentSet, name, pointer, data, status);
}

}  // namespace streamprops_test
