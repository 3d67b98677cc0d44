// The install of the storage manager: it fills no slot of a layer below.
#pragma once

namespace storage {

// The layer's install: registers the resets of the values this layer keeps between calls
// (kept_resets.hpp), so that every problem open runs them. The library's start calls it, in
// the order of the layers; so does every test program.
void installSlots();

}  // namespace storage
