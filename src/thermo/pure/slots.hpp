// The install of the pure-component kernels: it fills no slot of a layer below.
#pragma once

namespace pure {

// The layer's install: registers the resets of the values this layer keeps between calls
// (kept_resets.hpp), so that every problem open runs them. The library's start calls it, in
// the order of the layers; so does every test program.
void installSlots();

}  // namespace pure
