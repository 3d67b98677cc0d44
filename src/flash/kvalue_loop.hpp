// The default flash's K-value loop, which FLASHT runs where neither the Gibbs nor the positive
// flash answers.
#pragma once

#include "flash/flash.hpp"

namespace flash {

// The K-value loop of FLASHT on A (the common argument list): each pass takes new K-values
// from the set's K-value method, searches the liquid fraction FLIQHC at them (or the function
// of a held fraction, IFIXLW) and tests the pass; the loop ends when the fraction has settled
// on its fixed point (IFFAIL 0), or fails after its pass limit (IFFAIL 1). Writes the answer's
// fractions, X, Y and XK, and the split words FLASHT reports.
void kvalueLoop(IsothermalFlash& a);

}  // namespace flash
