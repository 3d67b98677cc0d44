// Support of the tests that call the shared library's exports as a C++ host does: a problem
// opened through PAOPEN, and the natural-gas plant built once for a suite and opened for each
// of its tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "fixtures/problem_builder.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace exports_test {

// Opens the problem NAME of DIR through PAOPEN; its status.
inline std::int32_t openThroughExport(const testing_support::TempDir& dir,
                                      const std::string& name) {
  const std::string path = (dir.path() / name).string();
  const std::string dir2 = dir.path().string() + "/";
  std::int32_t iout = 0, ierr = -1;
  PAOPEN(path.data(), static_cast<std::int32_t>(path.size()), dir2.data(),
         static_cast<std::int32_t>(dir2.size()), &iout, &ierr);
  return ierr;
}

// The natural-gas plant of fixtures::naturalGasPlant, built once for the suite, opened through
// PAOPEN for each test and closed by PACLOS after it.
class GasPlantTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<testing_support::TempDir>();
    fixtures::buildProblem(dir_->path(), fixtures::naturalGasPlant());
  }
  static void TearDownTestSuite() { dir_.reset(); }
  void SetUp() override { ASSERT_EQ(openThroughExport(*dir_, "gasplant"), 0); }
  void TearDown() override { PACLOS(); }

  static inline std::unique_ptr<testing_support::TempDir> dir_;
};

}  // namespace exports_test
