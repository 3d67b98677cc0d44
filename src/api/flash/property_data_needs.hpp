// The parameter blocks the property methods of the current method set read, for the checks
// a flash call makes before anything is created.
#pragma once

namespace api_flash {

// Whether a property method of the current set (the enthalpies, densities and entropies of
// slots 6 to 11, the corresponding-states viscosities and conductivities of 12 to 15) reads a parameter block that does not hold its words for the problem's
// components (phase::propertySlotWithoutBlock), so that the flash's first property call would
// end the run, or a hard-chain K-value method reads a block that holds no parameters
// molecules can have (phase::hardChainKValueSlotWithoutParameters): a call refuses such a set. Prints " METHOD CODE ", the code, " OF METHOD
// SLOT ", the slot and " HAS NO PARAMETER BLOCK FOR THE COMPONENTS: THE METHOD SET IS
// REFUSED".
bool propertyMethodWithoutBlock();

}  // namespace api_flash
