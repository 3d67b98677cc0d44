// The split of a whole liquid that the K-value loop of the two-phase flash keeps where the
// vapour trial falls onto its first liquid. Private to the flash layers.
#pragma once

#include <cstddef>

#include "flash/flash_arguments.hpp"

namespace flash {

// Whether the K-value loop's pass that follows starts from the whole liquid (the fraction
// at its bound X0, no vapour, no free water decanted, the fraction searched, more than one
// pass), split in two by the pass before (its K-values combined from two liquids), with the
// vapour well short of appearing at those K-values: the Rachford-Rice function at the whole
// liquid, sum z K - 1 (the vapour trial's sum less one, about minus its tangent-plane
// distance), below -kWholeSplitMargin. The carbon dioxide / isopentane / water liquids stand
// at -0.12 to -0.32 there, while the wet gas with 30 % water at 280 and 300 K, 18,865 kPa,
// whose first liquid holds the dense gas and its condensate and splits a vapour off, stands at
// -5e-5 to -8e-5 and goes on to its three phases.
inline constexpr double kWholeSplitMargin = 1e-3;
bool startsFromWholeLiquidSplit(const IsothermalFlash& a, double x0);

// After the K-value call of a pass that startsFromWholeLiquidSplit: whether the call gave up
// the split of that whole liquid, which is then kept as the answer. A whole liquid that the
// pass before split in two has not become one liquid when the call comes back unsplit: the
// call gives up the split where the vapour trial is not distinct from the first liquid (their
// K-values within a factor of ten of each other, the trial no lighter by 0.02 in Z) and takes
// the K-values of the trial against the unsplit liquid, which is no phase. From those the loop
// split a vapour off the unsplit liquid, the next pass split that vapour's liquid into the
// aqueous liquid and a trace of a second liquid and put the liquid back whole, and so on, a
// cycle of two passes until the pass limit (carbon dioxide / isopentane / water at 340 K,
// 12,000 kPa, whose equilibrium is the two liquids the first passes split). The trial was well
// short of a vapour beside the two liquids, and falling onto the first liquid it finds none.
// The split the call gave up (equilibrium::liquidSplitState's givenUp words), where its
// liquids balance the feed to kWholeSplitBalance, becomes the split of the answer, and the
// K-values those of the pass before (XKSTOR); the first N components. The split is this
// call's, started from the pass before's: a split of the same liquid from another start ends
// within its own tolerance, its traces up to 3e-4 apart in ln f (ethane / n-heptane / water,
// 350 K, 9000 kPa). False, nothing changed, where the call combined its K-values or gave up
// no split of the feed. No allocation.
inline constexpr double kWholeSplitBalance = 1e-6;
bool keepGivenUpSplit(IsothermalFlash& a, std::size_t n);

}  // namespace flash
