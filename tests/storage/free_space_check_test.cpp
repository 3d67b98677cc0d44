// The check the first placement after a read of the free-space record makes: the runs as read
// must share no record with each other nor with a block reached from the master block, and a
// tree of blocks that loops is damage too. A group of a master block that names one child
// block; each case writes a damaged record (or tree) and starts a new run that reads it.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fixtures/block_builders.hpp"
#include "fixtures/file_groups.hpp"
#include "storage_test_support.hpp"

namespace {

using storage::dp;
namespace dpword = storage::dpword;

// The free-space record: record 2 of file 1 (125 words); its count, then the lengths of
// entries 1 to 62 and their addresses.
constexpr std::size_t kRecordWords = 125;
constexpr std::size_t kLengthWord = 1, kAddressWord = 63;

class FreeSpaceCheck : public block_tests::BlockTest {
 protected:
  void SetUp() override {
    BlockTest::SetUp();
    std::int32_t status = 0;
    std::vector<std::int32_t> childImage = fixtures::emptyMasterBlock(1);
    child_ = storage::emptyDiskPointer();
    storage::SBWTA(size(childImage), childImage, child_, status);
    master_ = fixtures::emptyMasterBlock(2);
    storage::SBPUTA(size(master_), master_, 1, 1, 1, child_);
    masterPointer_ = storage::emptyDiskPointer();
    storage::SBWTA(size(master_), master_, masterPointer_, status);
    storage::recordMasterBlock(sequence, dp(masterPointer_, dpword::kTotalLength),
                               dp(masterPointer_, dpword::kAddress));
    startRun();
    record_ = fixtures::readFileWords(file1(), kRecordWords, kRecordWords);
  }

  static std::int32_t size(const std::vector<std::int32_t>& image) {
    return static_cast<std::int32_t>(image.size());
  }
  std::string file1() const { return fixtures::groupFileName(plan, 1); }

  // A new block of 10 words, placed after the run reads RECORD.
  std::int32_t placeAfterReading(const std::vector<std::int32_t>& record) {
    storage::FIDTCH(sequence, storage::kCloseKeep);
    sequence = 0;
    fixtures::writeFileWords(file1(), kRecordWords, record);
    startRun();
    std::int32_t unit = 0;
    std::int32_t address = 0;
    storage::FINEW(storage::kAnyFile, 10, unit, address);
    return address;
  }

  void expectReachedTwice(std::int32_t secondary, const storage::DiskPointer& named,
                          std::int32_t reachedTwice);

  storage::DiskPointer child_{};
  storage::DiskPointer masterPointer_{};
  std::vector<std::int32_t> master_;
  std::vector<std::int32_t> record_;
};

TEST_F(FreeSpaceCheck, RunsOverBlocksInUseOrOverEachOtherAreDamage) {
  const std::int32_t master = dp(masterPointer_, dpword::kAddress);
  const std::int32_t child = dp(child_, dpword::kAddress);
  ASSERT_EQ(storage::fileCodeOf(master), storage::fileCodeOf(child));
  const auto entryOf = [](std::int32_t address) {
    return static_cast<std::size_t>(storage::fileCodeOf(address) % 10);
  };
  struct Case {
    const char* what;
    std::size_t entry;  // the run's entry
    std::int32_t length, address;
  };
  // Entry e holds the run of the blocks' file; the run as written begins past them.
  const std::size_t e = entryOf(master);
  const Case cases[] = {
      {"a run over the master block", e, 1, master},
      {"a run over the block the master names", e, 1, child},
      {"a second run over the first one's records", 10, 1, record_[kAddressWord + e - 1]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::int32_t> damaged = record_;
    damaged[kLengthWord + c.entry - 1] = c.length;
    damaged[kAddressWord + c.entry - 1] = c.address;
    if (c.entry > 9) damaged[0] = static_cast<std::int32_t>(c.entry);
    file_tests::expectAbort([&] { placeAfterReading(damaged); }, "INVALID FREE-SPACE RECORD",
                            {"GROUP 21", "WORD " + std::to_string(kAddressWord + c.entry),
                             "VALUE " + std::to_string(c.address)});
  }
  // The record as written passes: a block of 10 words costs least in file 1 (125-word
  // records) and goes where file 1's run begins.
  EXPECT_EQ(placeAfterReading(record_), record_[kAddressWord]);
}

// A block reached twice from the master block is damage: a tree that loops, and one whose
// blocks name a child twice (which, repeated down a deep tree, would make the walk cost
// exponentially in its depth). The master block's pointer entry (its secondary entry
// SECONDARY) is made to name NAMED; the block reached a second time is at REACHEDTWICE.
void FreeSpaceCheck::expectReachedTwice(std::int32_t secondary, const storage::DiskPointer& named,
                                        std::int32_t reachedTwice) {
  std::vector<std::int32_t> image = master_;
  storage::SBPUTA(size(image), image, 1, 1, secondary, named);
  storage::DiskPointer pointer = masterPointer_;
  std::int32_t status = 0;
  storage::SBWTA(size(image), image, pointer, status);
  ASSERT_EQ(dp(pointer, dpword::kAddress), dp(masterPointer_, dpword::kAddress));
  file_tests::expectAbort([&] { placeAfterReading(record_); }, "BLOCK NAMED TWICE IN ITS TREE",
                          {"ADDRESS " + std::to_string(reachedTwice)});
}

TEST_F(FreeSpaceCheck, AMasterBlockThatNamesItselfIsDamage) {
  expectReachedTwice(1, masterPointer_, dp(masterPointer_, dpword::kAddress));
}

TEST_F(FreeSpaceCheck, AChildNamedTwiceIsDamage) {
  expectReachedTwice(2, child_, dp(child_, dpword::kAddress));
}

}  // namespace
