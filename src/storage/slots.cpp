// The slots of the storage manager.
#include "storage/slots.hpp"

#include "services/slots.hpp"

namespace storage {
namespace {

services::Slot<BareBlocks> bareBlocks("storage::BareBlocks");

}  // namespace

BareBlocks fillBareBlocks(BareBlocks routine) { return bareBlocks.fill(routine); }

void reachBareBlocks(std::int32_t iseq, BareBlockReach reach) {
  if (const BareBlocks routine = bareBlocks.routine()) routine(iseq, reach);
}

}  // namespace storage
