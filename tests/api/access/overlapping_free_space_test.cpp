// A session whose flash must place a new block in a problem whose free-space record names
// records that blocks in use hold: the plant with the multiphase flashes, whose three-phase
// flash of SRK-FEED keeps its split in a block of its own. A run over the records in use (or
// one that names the records of another run) would place that block over live data; the
// first placement of the session checks the record as read against the blocks reached from
// the master block and against its own runs, so the flash fails with its status and the
// damage line, the problem is dropped unwritten and the files keep their bytes. A whole
// record passes the check in the session that grows file 1 and in the next, which places the
// block in the run the first one freed.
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
#include "problem/component_data.hpp"
#include "problem/database.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

using access_tests::printed;

// The free-space record (record 2 of file 1, 125 words): the count of its entries, then the
// lengths of entries 1 to 62 and their addresses. The header record (record 1) names the
// master block's length and address in its words 5 and 6.
constexpr std::size_t kFreeSpaceWords = 125;
constexpr std::size_t kCountWord = 0, kLengthWord = 1, kAddressWord = 63;
constexpr std::size_t kMasterAddressWord = 5;
constexpr std::int32_t kRecordsPerFile = 1000000;
constexpr std::int32_t kLastRecord = kRecordsPerFile - 1;

class OverlappingFreeSpace : public ::testing::Test {
 protected:
  void SetUp() override {
    fixtures::buildProblem(dir_.path(), d_);
    for (std::size_t k = 0; k < files_.size(); ++k) {
      files_[k] = dir_.file(d_.name + ".zn" + std::to_string(k + 1)).string();
    }
    record_ = fixtures::readFileWords(files_[0], kFreeSpaceWords, kFreeSpaceWords);
  }

  std::array<std::string, 3> contents() const {
    std::array<std::string, 3> bytes;
    for (std::size_t k = 0; k < files_.size(); ++k) bytes[k] = testing_support::readFile(files_[k]);
    return bytes;
  }

  // A session that flashes FEED (no block placed) and then SRK-FEED; the close follows.
  struct Session {
    std::int32_t feed = -999, threePhase = -999;
    std::string printed;
  };
  Session session() {
    Session s;
    EXPECT_EQ(exports_test::openThroughExport(dir_, d_.name), 0);
    s.feed = exports_test::vflash(1, 300.0, 5000.0, fixtures::kGasPlantFeed).ierr;
    s.printed = printed([&] {
      s.threePhase =
          exports_test::vflash(1, 300.0, 5000.0, fixtures::kGasPlantFeed, "SRK-FEED").ierr;
    });
    PACLOS();
    return s;
  }

  // The free-space record DAMAGED written in place: the session's three-phase flash, which
  // places a block, is refused with the damage line, and no file changes.
  void expectRefusedAndKept(const std::vector<std::int32_t>& damaged) {
    fixtures::writeFileWords(files_[0], kFreeSpaceWords, damaged);
    const auto before = contents();
    const Session s = session();
    EXPECT_EQ(s.feed, 0);
    EXPECT_EQ(s.threePhase, -101);
    EXPECT_EQ(s.printed, " DATABASE DAMAGED: INVALID FREE-SPACE RECORD (FINEW)\n");
    const auto after = contents();
    for (std::size_t k = 0; k < files_.size(); ++k) {
      SCOPED_TRACE(files_[k]);
      EXPECT_TRUE(after[k] == before[k]) << "the files changed";
    }
  }

  const testing_support::StopThrows stop_;
  testing_support::TempDir dir_;
  const fixtures::ProblemDescription d_ = fixtures::multiphaseGasPlant();
  std::array<std::string, 3> files_;
  std::vector<std::int32_t> record_;
};

TEST_F(OverlappingFreeSpace, ARunOverRecordsInUseIsRefusedBeforeABlockIsPlacedThere) {
  // File 1's run of the whole record starts at the first record past the blocks in use.
  const std::int32_t tail = record_[kAddressWord];
  const std::int32_t file1 = tail / kRecordsPerFile * kRecordsPerFile;
  const std::int32_t master = fixtures::readFileWords(files_[0], kMasterAddressWord, 1).front();
  const auto runTo = [](std::int32_t address) {
    return kLastRecord - address % kRecordsPerFile + 1;
  };

  struct Case {
    const char* what;
    std::int32_t length, address;  // a run in the entry of its file (1 to 3)
    bool twice;                    // the same run in entry 10 too
  };
  const Case cases[] = {
      {"a run over every record of file 1 in use", runTo(file1 + 3), file1 + 3, false},
      {"three records amid file 1's blocks", 3, file1 + tail % kRecordsPerFile / 2, false},
      {"a run from the last record of file 1 in use", runTo(tail - 1), tail - 1, false},
      {"a run from the master block", 3, master, false},
      {"file 1's run named twice", record_[kLengthWord], tail, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::int32_t> damaged = record_;
    const std::size_t entry = static_cast<std::size_t>(c.address / kRecordsPerFile % 10);
    damaged[kLengthWord + entry - 1] = c.length;
    damaged[kAddressWord + entry - 1] = c.address;
    if (c.twice) {
      damaged[kCountWord] = 10;
      damaged[kLengthWord + 9] = c.length;
      damaged[kAddressWord + 9] = c.address;
    }
    expectRefusedAndKept(damaged);
  }
}

// Blocks that no block tree reaches are in use as much as the trees' blocks: the correlation-set
// list and the two parameter records, whose lengths and addresses the OLD record holds, and the
// correlation-set blocks the list names (here records 22 to 25 of file 1, record 19 of file 2
// and record 1 of file 3). A run of one record over the first record of any of them is refused
// as a run over a tree's block is.
TEST_F(OverlappingFreeSpace, ARunOverABlockNamedOnlyByItsAddressIsRefused) {
  // The addresses as the open read them: words 42, 57 and 59 of the OLD record and the list's
  // column of addresses.
  ASSERT_EQ(exports_test::openThroughExport(dir_, d_.name), 0);
  const auto& old = problem::OLDGLB.integers;
  const problem::CorrelationSetList& list = problem::XPSETL;
  ASSERT_GE(list.count, 1);
  struct Case {
    std::string what;
    std::int32_t address;
  };
  std::vector<Case> cases = {{"the correlation-set list", old[41]},
                             {"the first parameter record", old[56]},
                             {"the second parameter record", old[58]}};
  for (std::int32_t k = 1; k <= list.count; ++k) {
    cases.push_back({"correlation set " + std::to_string(k),
                     list.addresses(static_cast<std::size_t>(k))});
  }
  PACLOS();

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t entry = static_cast<std::size_t>(c.address / kRecordsPerFile % 10);
    ASSERT_TRUE(entry >= 1 && entry <= files_.size()) << c.address;
    std::vector<std::int32_t> damaged = record_;
    damaged[kLengthWord + entry - 1] = 1;
    damaged[kAddressWord + entry - 1] = c.address;
    expectRefusedAndKept(damaged);
  }
}

TEST_F(OverlappingFreeSpace, AWholeRecordPassesTheCheckWhenTheFileGrowsAndWhenItsRunIsReused) {
  const auto size = std::filesystem::file_size(files_[0]);
  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE(n);
    const Session s = session();
    EXPECT_EQ(s.feed, 0);
    EXPECT_EQ(s.threePhase, 0);
    EXPECT_EQ(s.printed, "");
    // The first session grows file 1 by the block (three records of 500 bytes); the second
    // places it in the run the first one freed.
    EXPECT_EQ(std::filesystem::file_size(files_[0]), size + 3 * 500);
  }
}

}  // namespace
