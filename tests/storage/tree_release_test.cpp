// The release of a whole tree of blocks against a damaged tree. Each block of a whole tree has
// one pointer to it; a release that went down a block as often as its tree names it would
// give the block's records back twice, and two later blocks would be placed on the same
// records. A tree that names a block twice is refused before any space goes back twice.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fixtures/block_builders.hpp"
#include "storage_test_support.hpp"

namespace {

using file_tests::expectAbort;
using storage::DiskPointer;
using storage::dp;
namespace dpword = storage::dpword;

class TreeRelease : public block_tests::BlockTest {
 protected:
  // A new block that names the blocks of NAMED (at most two; none: a leaf).
  static DiskPointer blockNaming(const std::vector<DiskPointer>& named) {
    std::vector<std::int32_t> image = fixtures::emptyMasterBlock(2);
    for (std::size_t k = 0; k < named.size(); ++k) {
      storage::SBPUTA(size(image), image, 1, 1, static_cast<std::int32_t>(k + 1), named[k]);
    }
    DiskPointer pointer = storage::emptyDiskPointer();
    std::int32_t status = 0;
    storage::SBWTA(size(image), image, pointer, status);
    return pointer;
  }

  // Rewrites the block of POINTER in place so that it names NAMED.
  static void renameIn(const DiskPointer& pointer, const std::vector<DiskPointer>& named) {
    std::vector<std::int32_t> image = fixtures::emptyMasterBlock(2);
    for (std::size_t k = 0; k < named.size(); ++k) {
      storage::SBPUTA(size(image), image, 1, 1, static_cast<std::int32_t>(k + 1), named[k]);
    }
    DiskPointer same = pointer;
    std::int32_t status = 0;
    storage::SBWTA(size(image), image, same, status);
    ASSERT_EQ(dp(same, dpword::kAddress), dp(pointer, dpword::kAddress));
  }

  static std::int32_t size(const std::vector<std::int32_t>& image) {
    return static_cast<std::int32_t>(image.size());
  }
  static std::string addressItem(const DiskPointer& pointer) {
    return "ADDRESS " + std::to_string(dp(pointer, dpword::kAddress));
  }
};

TEST_F(TreeRelease, ATreeThatNamesABlockTwiceIsRefused) {
  struct Case {
    const char* what;
    // Builds the damaged tree; returns its root and sets TWICE to the block named twice.
    DiskPointer (*build)(DiskPointer& twice);
    bool inCore;  // the root is a record in core whose trees are released
  };
  const Case cases[] = {
      {"a block whose two pointers name one child",
       [](DiskPointer& twice) {
         twice = blockNaming({});
         return blockNaming({twice, twice});
       },
       false},
      {"two children that name one grandchild",
       [](DiskPointer& twice) {
         twice = blockNaming({});
         return blockNaming({blockNaming({twice}), blockNaming({twice})});
       },
       false},
      {"a block that names itself",
       [](DiskPointer& twice) {
         twice = blockNaming({});
         renameIn(twice, {twice});
         return twice;
       },
       false},
      {"a record in core whose two pointers name one block",
       [](DiskPointer& twice) {
         twice = blockNaming({});
         return blockNaming({twice, twice});
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DiskPointer twice{};
    DiskPointer root = c.build(twice);
    if (!c.inCore) {
      expectAbort([&] { storage::FBITRF(root); }, "BLOCK NAMED TWICE IN ITS TREE",
                  {addressItem(twice)});
      continue;
    }
    std::int32_t length = 0;
    std::int32_t core = services::NOCORE;
    std::int32_t status = 0;
    storage::SBRDC(length, core, root, status);
    ASSERT_EQ(status, 0);
    expectAbort([&] { storage::releaseSubtrees(length, core); }, "BLOCK NAMED TWICE IN ITS TREE",
                {addressItem(twice)});
  }
}

// The walk a refusal ended leaves no mark on the next: the blocks of a whole tree placed on the
// records that the refused release gave back (the addresses it had reached) are released, each
// once.
TEST_F(TreeRelease, AWholeTreeOnTheRecordsOfARefusedOneIsReleasedOnce) {
  const DiskPointer child = blockNaming({});
  DiskPointer damaged = blockNaming({child, child});
  expectAbort([&] { storage::FBITRF(damaged); }, "BLOCK NAMED TWICE IN ITS TREE",
              {addressItem(child)});

  const DiskPointer leaf = blockNaming({});
  DiskPointer whole = blockNaming({leaf});
  std::int64_t records = 0;
  for (const fixtures::DiskExtent& block : fixtures::liveBlocks({whole})) {
    records += block.records;
  }
  ASSERT_EQ(fixtures::liveBlocks({whole}).size(), 2u);
  const std::int64_t before = fixtures::freeRecords();
  storage::FBITRF(whole);
  EXPECT_EQ(dp(whole, dpword::kAddress), services::NODISK);
  EXPECT_EQ(fixtures::freeRecords(), before + records);
}

}  // namespace
