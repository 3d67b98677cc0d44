// The check of a free-space record against the blocks in use, made before the first block
// placed after the record was read. Private to the storage layer.
#pragma once

#include <cstdint>

#include "storage/files.hpp"

namespace storage {

// Remembers SPACE as the output sequence's free-space record was read from its file (in);
// the next placement checks it first.
void rememberFreeSpaceRead(const FreeSpace& space);

// Once after each read of the record: the runs it held, which a placement may hand out, must
// share no record with each other nor with a block reached from the group's master block
// through the blocks' disk pointers, nor with a block that a layer above names by its bare
// address (the bare-block slot, slots.hpp). ISEQ in: the output sequence. A run that does is
// damage: error 34 "INVALID FREE-SPACE RECORD" raised as damage by FINEW (items: the group,
// the word of the run's address in the record, that address); a tree deeper than the walk
// allows, or one that names a block twice ("BLOCK NAMED TWICE IN ITS TREE"), is damage too.
// The current sub-block and the layers' current routines are as they were after the check.
void checkFreeSpaceRead(std::int32_t iseq);

}  // namespace storage
