// Releasing the disk space of a whole tree of sub-blocks.
#include <array>
#include <cstdint>
#include <span>

#include "services/damaged_data.hpp"
#include "services/services.hpp"
#include "storage/blocks.hpp"
#include "storage/core_store.hpp"
#include "storage/current_routine.hpp"
#include "storage/files.hpp"
#include "storage/sub_block.hpp"
#include "storage/tree_walk.hpp"

namespace storage {
namespace {

using services::NOCORE;
using services::NODISK;

// Deepest tree the release walks; the database's trees are a few levels deep.
constexpr std::size_t kMaxDepth = 50;
constexpr std::int32_t kPrimaryEntryWords = 9;

using Frame = TreeFrame;

// Reads the block into a new core area and gives its disk space back. A block the walk has
// reached before is damage: giving its space back twice would let two new blocks share it.
Frame open(DiskPointer& pointer) {
  std::int32_t address = dp(pointer, dpword::kAddress);
  if (!reachedBlocks().firstReach(address)) {
    services::ERRITM("ADDRESS", address);
    services::ABTDMG("FB", "FBITRF", CURRTN.fb.view(), "BLOCK NAMED TWICE IN ITS TREE");
  }
  Frame frame;
  std::int32_t status = 0;
  SBRDC(frame.length, frame.core, pointer, status);
  FILFRE(dp(pointer, dpword::kTotalLength), address);
  pointer = emptyDiskPointer();
  return frame;
}

// Walks the tree under the bottom frame, releasing every block below it; the bottom frame's
// own core area is freed only when FREEBOTTOM.
void releaseBelow(Frame bottom, bool freeBottom) {
  std::array<Frame, kMaxDepth> stack{};
  std::size_t depth = 0;
  stack[depth++] = bottom;
  while (depth > 0) {
    Frame& frame = stack[depth - 1];
    SBSETC(frame.length, frame.core);
    DiskPointer child{};
    if (nextTreeChild(frame, child)) {
      if (depth == kMaxDepth) {
        services::ERRITM("DEPTH", static_cast<std::int32_t>(depth));
        services::ABTRPT("FB", "FBITRF", CURRTN.fb.view(), "BLOCK TREE TOO DEEP TO RELEASE");
      }
      stack[depth++] = open(child);
      continue;
    }
    if (depth > 1 || freeBottom) CMFREI(frame.core);
    --depth;
  }
}

}  // namespace

bool nextTreeChild(TreeFrame& frame, DiskPointer& child) {
  for (; frame.sector <= SBCUR.count(SectorKind::Pointer); ++frame.sector, frame.entry = 1) {
    if (SBCUR.entrySizes(1)(static_cast<std::size_t>(frame.sector)) != kPrimaryEntryWords) {
      continue;
    }
    const std::int32_t entries = SBCUR.length(SectorKind::Pointer, frame.sector);
    // The sector's entries, checked once; the sub-block's header placed them in its block.
    const std::span<const std::int32_t> sector = CORSTO.words(
        SBCUR.pointer(SectorKind::Pointer, frame.sector) + 1, entries * kPrimaryEntryWords);
    for (; frame.entry <= entries; ++frame.entry, frame.secondary = 1) {
      const auto at = [&](std::int32_t k) {
        return sector[static_cast<std::size_t>((frame.entry - 1) * kPrimaryEntryWords + k - 1)];
      };
      const std::int32_t linked = at(1);
      // A pointer held whole in the entry that names no block: nothing to fetch.
      if (linked == 0 && at(dpword::kAddress) == NODISK) continue;
      const std::int32_t secondaries =
          linked == 0 ? 1
                      : (linked >= 1 && linked <= SBCUR.count(SectorKind::Pointer)
                             ? SBCUR.length(SectorKind::Pointer, linked)
                             : 0);
      while (frame.secondary <= secondaries) {
        SBGETC(frame.length, frame.core, frame.sector, frame.entry,
               linked == 0 ? 0 : frame.secondary, child);
        ++frame.secondary;
        if (dp(child, dpword::kAddress) != NODISK) return true;
      }
    }
  }
  return false;
}

ReachedBlocks& reachedBlocks() {
  static ReachedBlocks reached;
  return reached;
}

void ReachedBlocks::clear() {
  if (count_ > kKept) {
    bits_.reset();
  } else {
    for (std::size_t k = 0; k < count_; ++k) bits_.reset(marked_[k]);
  }
  count_ = 0;
}

bool ReachedBlocks::firstReach(std::int32_t address) {
  const std::int32_t file = fileCodeOf(address) % 10;
  const std::int32_t record = recordOf(address);
  if (file < 1 || record < 0) return true;
  const std::size_t bit = static_cast<std::size_t>(file - 1) * kRecordsPerFile +
                          static_cast<std::size_t>(record);
  if (bits_.test(bit)) return false;
  bits_.set(bit);
  if (count_ < kKept) marked_[count_] = bit;
  ++count_;
  return true;
}

void FBITRF(DiskPointer& dskptr) {
  if (dp(dskptr, dpword::kAddress) == NODISK) return;
  reachedBlocks().clear();
  releaseBelow(open(dskptr), true);
}

void releaseSubtrees(std::int32_t len, std::int32_t p) {
  reachedBlocks().clear();
  Frame bottom;
  bottom.core = p;
  bottom.length = len;
  releaseBelow(bottom, false);
}

}  // namespace storage
