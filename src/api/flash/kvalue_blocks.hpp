// The parameter blocks the K-value routes of the current method set read, checked before a
// flash call creates anything.
#pragma once

namespace api_flash {

// Whether the vapour-liquid or the liquid-liquid K-value method of the current set reads a
// parameter block that does not hold its words for the problem's components, so that the
// first fugacity call would end the run or ask for memory by counts the block does not hold:
//   - the density kernels 110, 204 and 125 to 128 (none, another method's block, one for
//     fewer components);
//   - the cubic codes outside the library's cubic block (113 with its group model in the
//     second sectors, the sour-water and electrolyte codes 503, 510 to 512; the liquid-liquid
//     method away from the activity digit);
//   - the activity models at the activity digit (NRTL, UNIQUAC, Wilson, the group models,
//     regular solution, Flory-Huggins, segments, Van Laar, Margules) over a block that does
//     not hold their parameters, control words or cached terms for the liquid components.
// Prints " METHOD CODE ", the code, " OF METHOD SLOT ", the slot and " HAS NO PARAMETER BLOCK
// FOR ITS FUGACITY ROUTE: THE METHOD SET IS REFUSED" for the first such slot.
bool kValueBlockRefused();

}  // namespace api_flash
