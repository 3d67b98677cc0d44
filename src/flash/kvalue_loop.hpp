// The default flash's K-value loop, which FLASHT runs where neither the Gibbs nor the positive
// flash answers.
#pragma once

#include <cstdint>

#include "flash/flash.hpp"

namespace flash {

// The K-value loop of FLASHT on A (the common argument list): each pass takes new K-values
// from the set's K-value method, searches the liquid fraction FLIQHC at them (or the function
// of a held fraction, IFIXLW) and tests the pass; the loop ends when the fraction has settled
// on its fixed point (IFFAIL 0), or fails after its pass limit (IFFAIL 1). Writes the answer's
// fractions, X, Y and XK, and the split words FLASHT reports.
void kvalueLoop(IsothermalFlash& a);

// Whether the last kvalueLoop stopped (IFFAIL 0) where its fraction stood at a bound, or on a
// carried split that its pass left where it stood, while a full step still changed its K-values
// by more than the loop's settling limit. Near a critical point of the mixture such a stop is
// no fixed point: the gas condensate of six alkanes (methane 0.8097 to n-decane 0.0244) at
// 295 K and 20,500 kPa stopped after 17 passes on the whole feed liquid split in two, one of
// the liquids its vapour, a full step still changing the K-values by 1.6e-2. FLASHT converges
// such a stop or fails.
bool kvalueLoopLeftUnsettled();
// The passes the last kvalueLoop counted.
std::int32_t kvalueLoopPasses();

}  // namespace flash
