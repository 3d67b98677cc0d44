// The checks of a flash call on its method set and the feed's constants, taken once per set
// while a problem is open: what they judge (the set's methods, routes, parameter blocks and
// correlation sets, the components' constants) cannot change until the next open, which
// forgets every verdict.
#pragma once

#include <span>

namespace api_flash {

// Whether the current method set is refused: it reads a correlation set the problem lacks
// (missingFlashData: " THE METHOD SET READS CORRELATION TYPE <type>, WHICH THE PROBLEM DOES
// NOT HOLD: THE METHOD SET IS REFUSED"), a method of it has no route (methodWithoutRoute) or a
// property method reads a block that does not serve it (propertyMethodWithoutBlock). Each
// refusal prints its line, every time. A set that passes is remembered, by its number and its
// classes, and passes again without the checks; a set with a user-added method is checked at
// every call (the host's routines answer for it). Allocates only at a set's first pass.
bool refusedMethodSet();

// Whether the current method set has passed refusedMethodSet in the open problem and is
// remembered so: no check is made and no line printed.
bool methodSetPassed();

// Whether every component with an amount in AMOUNTS (component I, 1-based, at AMOUNTS[I-1])
// has the constants of a real substance in the current set (plausibleComponentConstants)
// and, where its K-values are a cubic equation, plausible words of its block
// (plausibleCubicConstants). The verdict of each component is taken at the set's first call
// and kept with the set's pass of refusedMethodSet.
bool plausibleFeedConstants(std::span<const float> amounts);

}  // namespace api_flash
