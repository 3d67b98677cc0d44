// The tests' temporary directory across a fork: a death test's child that ends through
// std::exit runs the destructors of the statics it inherited, and must leave the parent's
// directories (a suite's problem files, the file printed output goes to) in place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "support/test_support.hpp"

namespace {

TEST(TempDir, AForkedChildLeavesTheParentsDirectoryInPlace) {
  static std::unique_ptr<testing_support::TempDir> dir;
  dir = std::make_unique<testing_support::TempDir>();
  const std::filesystem::path kept = dir->write("kept.txt", "kept");
  EXPECT_EXIT(
      {
        dir.reset();
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_TRUE(std::filesystem::exists(kept));
  EXPECT_EQ(testing_support::readFile(kept), "kept");
  // The parent's own destructor still removes it.
  const std::filesystem::path path = dir->path();
  dir.reset();
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
