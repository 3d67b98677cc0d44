// The install of the storage manager, and its calls into the layers above it. The layer that
// answers fills each slot when the library starts.
#pragma once

#include <cstdint>

#include "services/markers.hpp"

namespace storage {

// The layer's install: registers the resets of the values this layer keeps between calls
// (kept_resets.hpp), so that every problem open runs them. The library's start calls it, in
// the order of the layers; so does every test program.
void installSlots();

// A block in use that no disk pointer names: a layer above keeps its disk address and length
// (words) as bare words of a record of its own.
struct BareBlock {
  std::int32_t address = services::NODISK;
  std::int32_t words = 0;
};

// The check of a free-space record keeps its runs off the blocks that a layer above names by
// bare address, as it keeps them off the blocks of the group's block trees: the routine
// hands each such block of output sequence ISEQ to REACH (in). A sequence the layer does not
// know has none; without a filler no sequence has any.
using BareBlockReach = void (*)(const BareBlock& block);
using BareBlocks = void (*)(std::int32_t iseq, BareBlockReach reach);

// Fills the slot (nullptr empties it); returns the routine it held.
BareBlocks fillBareBlocks(BareBlocks routine);

// Asks the layer above through the slot.
void reachBareBlocks(std::int32_t iseq, BareBlockReach reach);

}  // namespace storage
