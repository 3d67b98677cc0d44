// The amounts of a vapour and two liquids at fixed K-values: the material balance of three
// phases that the K-value loop of the two-phase flash settles its liquid split with. Private
// to the flash layers.
#pragma once

#include <span>

#include "flash/flash_arguments.hpp"

namespace flash {

// Amounts per mole of feed.
struct ThreePhaseAmounts {
  double vapour = 0.0, liquid1 = 0.0, liquid2 = 0.0;
};

// The amounts B = (vapour, liquid 1, liquid 2) of a feed Z at the K-values KV1 of the vapour
// against liquid 1 and KV2 against liquid 2 (y = KV1 x1 = KV2 x2): the minimum over B >= 0 of
// the convex function
//   F(B) = sum_k B_k - sum_i z_i ln(t_i),   t_i = B_v + B_1 / KV1_i + B_2 / KV2_i,
// whose stationary point is the balance of the three phases (y_i = z_i / t_i, each phase's
// fractions adding up to one), and whose minimum on a bound is a phase that the K-values
// leave absent (M. L. Michelsen, Fluid Phase Equilib. 98 (1994) 1). Projected Newton steps
// from START (each amount raised to at least 1e-3), halved until F falls. Components with
// z_i <= 0 take no part. False, AMOUNTS untouched, for a K-value that is not positive and
// finite or no minimum within 50 steps. No allocation.
bool threePhaseAmounts(std::span<const double> z, std::span<const double> kv1,
                       std::span<const double> kv2, const ThreePhaseAmounts& start,
                       ThreePhaseAmounts& amounts);

// The share of the liquid that is liquid 1, settled at the K-values of a pass that combined
// them from a split of the liquid in two (equilibrium::liquidSplitState: KV1, KV2 at THETA).
// The K-value call splits the liquid of the pass before, and the combined K-values keep that
// liquid's share of liquid 1: near the boundary where the second liquid appears, the passes
// carried a share that shrank (or grew) by a few per cent a pass, and the loop ran out of
// passes on a split that was settling in neither K-values nor fraction, a trace liquid split
// off and fed back pass after pass. Here the amounts of the vapour and the two liquids are
// solved at the pass's K-values (threePhaseAmounts, from the fractions of the pass before),
// and the K-values combined again at the share they give: 1/K = s/KV1 + (1 - s)/KV2. A liquid
// the K-values leave absent ends the split: the state no longer holds two liquids. Nothing is
// changed when the amounts are not found or no liquid is left. The first N components. True
// when the share moved by more than kShareJump of the liquid (the pass's K-values then jump).
inline constexpr double kShareJump = 0.01;
bool settleLiquidShare(IsothermalFlash& a, std::size_t n);

}  // namespace flash
