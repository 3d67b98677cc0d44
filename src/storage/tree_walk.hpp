// A walk over a tree of sub-blocks, shared by the release of a whole tree and the check of the
// free space against the blocks in use. Private to the storage layer.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>

#include "services/markers.hpp"
#include "storage/disk_pointer.hpp"
#include "storage/files.hpp"

namespace storage {

// A block being walked: its core area and the position of the next pointer to look at.
struct TreeFrame {
  std::int32_t core = services::NOCORE;
  std::int32_t length = 0;
  std::int32_t sector = 1;     // disk-pointer sector
  std::int32_t entry = 1;      // entry of that sector
  std::int32_t secondary = 1;  // entry of the entry's secondary sector
};

// The next pointer of the frame's block that names a block (CHILD out), or false when there
// is none; the frame's block must be the current sub-block. Moves the frame past it.
bool nextTreeChild(TreeFrame& frame, DiskPointer& child);

// The blocks one walk has reached, by file of their group (the last digit of the file code)
// and record. Every block of a whole tree has one pointer to it: the release of a tree gives
// back the space of each block it reaches, so a walk that reaches a block twice has met a
// damaged tree (and walking it again would make a tree whose blocks name one child many times
// cost exponentially in its depth). One set serves every walk: walks never run inside each
// other.
class ReachedBlocks {
 public:
  // Forgets the blocks of the walk before, also of one that an abort ended.
  void clear();
  // Marks the block at ADDRESS reached; false when this walk reached it before. An address
  // of file digit 0 names no file of a group and is not marked.
  bool firstReach(std::int32_t address);

 private:
  // The blocks marked are kept to clear them; past this many the whole set is cleared.
  static constexpr std::size_t kKept = 4096;
  static constexpr std::size_t kBits =
      static_cast<std::size_t>(kMaxGroupFiles) * static_cast<std::size_t>(kRecordsPerFile);
  std::bitset<kBits> bits_;
  std::array<std::size_t, kKept> marked_{};
  std::size_t count_ = 0;
};

// The one set of the walks.
ReachedBlocks& reachedBlocks();

}  // namespace storage
