// Support of the stream-property tests: a problem of the fixture builder opened for a test and
// ended after it, and the method set made current.
#pragma once

#include <cstdint>

#include "fixtures/problem_builder.hpp"
#include "methods/methods.hpp"
#include "storage/storage.hpp"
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

}  // namespace streamprops_test
