// A session whose flash must place a new block in a problem whose free-space record leaves no
// run for it: the plant with the multiphase flashes, whose three-phase flash of SRK-FEED keeps
// its split in a block that grows file 1 by one block (three records), once. Its record read as
// empty (a file full to record 999,999, or a record damaged so) or holding runs too short is
// damage the flash meets inside the call: it fails with its status and the damage line, drops
// the problem unwritten, the calls after it say that no problem is open, the close writes
// nothing, the files keep their bytes, and the same process opens the problem again; with its
// record whole, the session grows file 1 by its block.
//
// The program links the exports on the layers' archives (vendrakol_static): the test builds the
// problem before the first exported call.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "access_test_support.hpp"
#include "api/flash/exports_test_support.hpp"
#include "fixtures/file_groups.hpp"
#include "fixtures/gas_plant_variants.hpp"
#include "fixtures/problem_builder.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

using access_tests::printed;

// The free-space record (record 2 of file 1, 125 words): the count of its entries, then the
// lengths of entries 1 to 62 and their addresses.
constexpr std::size_t kFreeSpaceWords = 125;
constexpr std::size_t kLengthWord = 1, kAddressWord = 63;
constexpr std::int32_t kRecordBytes = 500;  // file 1's records of 125 words

TEST(FullFreeSpace, AFlashThatFindsNoRunForItsBlockFailsAndLeavesTheFilesAsTheyWere) {
  const testing_support::StopThrows stop;
  testing_support::TempDir dir;
  const fixtures::ProblemDescription d = fixtures::multiphaseGasPlant();
  fixtures::buildProblem(dir.path(), d);
  std::array<std::string, 3> files;
  for (std::size_t k = 0; k < files.size(); ++k) {
    files[k] = dir.file(d.name + ".zn" + std::to_string(k + 1)).string();
  }
  const std::vector<std::int32_t> record =
      fixtures::readFileWords(files[0], kFreeSpaceWords, kFreeSpaceWords);
  const std::int32_t firstRunOfFile1 = record[kAddressWord];

  struct Case {
    const char* what;
    std::vector<std::int32_t> record;
  };
  std::vector<std::int32_t> shortRun(kFreeSpaceWords, 0);
  shortRun[0] = 1;
  shortRun[kLengthWord] = 2;  // two records of file 1: the block needs three
  shortRun[kAddressWord] = firstRunOfFile1;
  const Case cases[] = {
      {"no run", std::vector<std::int32_t>(kFreeSpaceWords, 0)},
      {"one run of file 1 too short", shortRun},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fixtures::writeFileWords(files[0], kFreeSpaceWords, c.record);
    std::array<std::string, 3> before;
    for (std::size_t k = 0; k < files.size(); ++k) before[k] = testing_support::readFile(files[k]);
    ASSERT_EQ(exports_test::openThroughExport(dir, d.name), 0);

    // The flashes of FEED place no block; SRK-FEED's three-phase split needs one.
    EXPECT_EQ(exports_test::vflash(1, 300.0, 5000.0, fixtures::kGasPlantFeed).ierr, 0);
    exports_test::VflashCall threePhase;
    const std::string failed = printed([&] {
      threePhase = exports_test::vflash(1, 300.0, 5000.0, fixtures::kGasPlantFeed, "SRK-FEED");
    });
    EXPECT_EQ(threePhase.ierr, -101);
    for (const double v : threePhase.results()) EXPECT_EQ(v, 0.0);
    EXPECT_EQ(failed, " DATABASE DAMAGED: NO SPACE AVAILABLE FOR NEW BLOCKS (FINEW)\n");

    // No problem is open after it, and each call says so; the close writes nothing.
    exports_test::VflashCall after;
    const std::string refused = printed([&] {
      after = exports_test::vflash(1, 300.0, 5000.0, fixtures::kGasPlantFeed, "SRK-FEED");
    });
    EXPECT_EQ(after.ierr, -2);
    EXPECT_EQ(refused, " NO PROBLEM IS OPEN\n");
    EXPECT_EQ(printed([] { PACLOS(); }), "");
    for (std::size_t k = 0; k < files.size(); ++k) {
      SCOPED_TRACE(files[k]);
      EXPECT_TRUE(testing_support::readFile(files[k]) == before[k]) << "the files changed";
    }
  }

  // The record whole again: the same process opens the problem, the three-phase flash answers,
  // and the session leaves file 1 one block (three records) longer.
  fixtures::writeFileWords(files[0], kFreeSpaceWords, record);
  const auto size = std::filesystem::file_size(files[0]);
  ASSERT_EQ(exports_test::openThroughExport(dir, d.name), 0);
  EXPECT_EQ(exports_test::vflash(1, 300.0, 5000.0, fixtures::kGasPlantFeed, "SRK-FEED").ierr, 0);
  PACLOS();
  EXPECT_EQ(std::filesystem::file_size(files[0]), size + 3 * kRecordBytes);
}

}  // namespace
