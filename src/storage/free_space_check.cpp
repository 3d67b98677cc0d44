// The runs of a free-space record as read, checked against each other and against the blocks
// in use before the first of them is handed out: a damaged record must not place a new block
// over a live one.
#include "storage/free_space_check.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "services/damaged_data.hpp"
#include "services/services.hpp"
#include "storage/core_store.hpp"
#include "storage/current_routine.hpp"
#include "storage/file_internal.hpp"
#include "storage/slots.hpp"
#include "storage/sub_block.hpp"
#include "storage/tree_walk.hpp"

namespace storage {
namespace {

using file_internal::ceilDiv;

// Deepest tree the check walks; the database's trees are a few levels deep, and a chain of
// blocks that loops reaches it.
constexpr std::size_t kMaxDepth = 50;

// The record as read, and whether it still waits for its check.
FreeSpace runsRead;
bool checkPending = false;

// The state the walk changes, put back after it (kept here: the current sub-block is large).
CurrentSubBlock currentBefore;

// Records [first, end) of one file.
struct Extent {
  std::int32_t fileCode = 0;
  std::int64_t first = 0;
  std::int64_t end = 0;
};

Extent extentOfRun(const FreeRun& run) {
  return {fileCodeOf(run.address), recordOf(run.address),
          std::int64_t{recordOf(run.address)} + run.length};
}

bool overlap(const Extent& a, const Extent& b) {
  return a.fileCode == b.fileCode && a.first < b.end && b.first < a.end;
}

// The group of the output sequence and the record size of each of its file codes.
struct OutputGroup {
  std::int32_t group = 0;
  std::int32_t firstUnit = 0;
  std::int32_t lastUnit = 0;
};

OutputGroup outputGroup(std::int32_t iseq) {
  const FileSequence sequence = fileLayer.sequences(static_cast<std::size_t>(iseq));
  return {fileLayer.units(static_cast<std::size_t>(sequence.firstUnit)).group, sequence.firstUnit,
          sequence.lastUnit};
}

// Words per record of the file of ADDRESS in the output group; 0 when none is its file.
std::int32_t recordSizeAt(const OutputGroup& out, std::int32_t address) {
  for (std::int32_t u = out.firstUnit; u <= out.lastUnit; ++u) {
    const FileUnit& unit = fileLayer.units(static_cast<std::size_t>(u));
    if (unit.fileCode == fileCodeOf(address)) return unit.recordSize;
  }
  return 0;
}

[[noreturn]] void runDamaged(const OutputGroup& out, std::int32_t entry) {
  damagedFileError(FileError::BadFreeSpaceRecord, "FINEW",
                   {out.group, static_cast<std::int32_t>(free_space_word::kAddress) + entry,
                    runsRead.runs(static_cast<std::size_t>(entry)).address});
}

// The runs must not share a record: two that do would hand out the same records twice.
void checkRunsApart(const OutputGroup& out) {
  for (std::int32_t i = 1; i <= kFreeEntries; ++i) {
    const FreeRun& a = runsRead.runs(static_cast<std::size_t>(i));
    if (a.length <= 0) continue;
    for (std::int32_t j = i + 1; j <= kFreeEntries; ++j) {
      const FreeRun& b = runsRead.runs(static_cast<std::size_t>(j));
      if (b.length > 0 && overlap(extentOfRun(a), extentOfRun(b))) runDamaged(out, j);
    }
  }
}

// The block of LENGTH words at ADDRESS, of a file of the output group of record size R, must
// lie clear of every run.
void checkClear(const OutputGroup& out, std::int32_t address, std::int32_t length,
                std::int32_t r) {
  const std::int64_t first = recordOf(address);
  const Extent block{fileCodeOf(address), first, first + ceilDiv(std::max(length, 1), r)};
  for (std::int32_t i = 1; i <= kFreeEntries; ++i) {
    const FreeRun& run = runsRead.runs(static_cast<std::size_t>(i));
    if (run.length > 0 && overlap(block, extentOfRun(run))) runDamaged(out, i);
  }
}

// The block of POINTER must lie clear of every run and be reached once; then it is read into
// a new core area.
TreeFrame visit(const OutputGroup& out, const DiskPointer& pointer) {
  const std::int32_t address = dp(pointer, dpword::kAddress);
  const std::int32_t r = recordSizeAt(out, address);
  if (r > 0) {
    if (!reachedBlocks().firstReach(address)) {
      services::ERRITM("ADDRESS", address);
      services::ABTDMG("FI", "FINEW", CURRTN.fi.view(), "BLOCK NAMED TWICE IN ITS TREE");
    }
    checkClear(out, address, dp(pointer, dpword::kTotalLength), r);
  }
  TreeFrame frame;
  std::int32_t status = 0;
  SBRDC(frame.length, frame.core, pointer, status);
  return frame;
}

// Every block of the tree under ROOT, depth first.
void checkTree(const OutputGroup& out, const DiskPointer& root) {
  std::array<TreeFrame, kMaxDepth> stack{};
  std::size_t depth = 0;
  reachedBlocks().clear();
  stack[depth++] = visit(out, root);
  while (depth > 0) {
    TreeFrame& frame = stack[depth - 1];
    SBSETC(frame.length, frame.core);
    DiskPointer child{};
    if (!nextTreeChild(frame, child)) {
      CMFREI(frame.core);
      --depth;
      continue;
    }
    if (depth == kMaxDepth) {
      services::ERRITM("DEPTH", static_cast<std::int32_t>(depth));
      services::ABTDMG("FI", "FINEW", CURRTN.fi.view(), "BLOCK TREE TOO DEEP TO CHECK");
    }
    stack[depth++] = visit(out, child);
  }
}

// The output group while its bare blocks are checked.
OutputGroup bareGroup;

// A block that a layer above names by its bare address must lie clear of every run too; an
// address outside the output group's files, or with no record, names none of its blocks.
void checkBareBlock(const BareBlock& block) {
  if (block.address == services::NODISK || block.words < 1) return;
  const std::int32_t r = recordSizeAt(bareGroup, block.address);
  if (r > 0 && recordOf(block.address) > 0) checkClear(bareGroup, block.address, block.words, r);
}

// The master block of the group as its header record names it; NODISK when it names none.
// The record last attached or written is the group's as a rule; else it is read.
DiskPointer masterPointer(const OutputGroup& out) {
  ControlRecord image = fileLayer.header;
  if (image(header_word::kGroup) != out.group) {
    const FileUnit& head = fileLayer.units(static_cast<std::size_t>(out.firstUnit));
    FIURN(out.firstUnit, diskAddress(head.fileCode, 1), image.span(), kControlRecordWords);
  }
  const GroupHeader header = decodeGroupHeader(image, "FINEW");
  DiskPointer pointer = emptyDiskPointer();
  if (header.masterAddress == services::NODISK || header.masterLength < 1) return pointer;
  dp(pointer, dpword::kTotalLength) = header.masterLength;
  dp(pointer, dpword::kAddress) = header.masterAddress;
  return pointer;
}

}  // namespace

void rememberFreeSpaceRead(const FreeSpace& space) {
  runsRead = space;
  checkPending = true;
}

void checkFreeSpaceRead(std::int32_t iseq) {
  if (!checkPending) return;
  checkPending = false;
  const OutputGroup out = outputGroup(iseq);
  checkRunsApart(out);
  const DiskPointer root = masterPointer(out);
  const CurrentRoutines routinesBefore = CURRTN;
  currentBefore = SBCUR;
  if (dp(root, dpword::kAddress) != services::NODISK) checkTree(out, root);
  bareGroup = out;
  reachBareBlocks(iseq, &checkBareBlock);
  SBCUR = currentBefore;
  CURRTN = routinesBefore;
}

}  // namespace storage
