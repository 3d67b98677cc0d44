// A walk over a tree of sub-blocks, shared by the release of a whole tree and the check of the
// free space against the blocks in use. Private to the storage layer.
#pragma once

#include <cstdint>

#include "services/markers.hpp"
#include "storage/disk_pointer.hpp"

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

}  // namespace storage
