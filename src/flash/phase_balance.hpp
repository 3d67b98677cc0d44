// The component balance of a flash answer refitted: the phase fractions solved again at the
// ratios of the answer's final phase compositions, and the compositions rebuilt from them, so
// that the phases add up to the feed. The general flash rebuilds its phases from the last
// K-values and a fraction solved at the K-values of the pass before, then normalises each
// phase; where that leaves a component off by more than the balance the router holds answers
// to, the refit settles the fractions on the final K-values instead.
//
// Conventions: compositions are mole fractions, fractions are moles per mole of feed; the feed
// need not be normalised (its shares are used).
#pragma once

#include <cstddef>
#include <span>

namespace flash {

// One phase of an answer: its fraction of the feed and its composition (in/out). A phase of
// one pure component (free water) gives PURE, its component's index (0-based), and an empty
// composition: its composition stays that component alone.
struct BalancePhase {
  double fraction = 0.0;
  std::span<double> x;
  std::size_t pure = kNotPure;

  static constexpr std::size_t kNotPure = static_cast<std::size_t>(-1);
};

// The largest |sum_j fraction_j x_ij - z_i / sum z| over the components of FEED.
double phaseBalanceMiss(std::span<const double> feed, std::span<const BalancePhase> phases);

// Refits PHASES (two or three with positive fractions) to FEED: the fractions solve
//   sum_i z_i (E_ij - 1) / D_i = 0 for each phase j but the reference r,
//   D_i = sum_k beta_k E_ik,  E_ij = x_ij / x_ir  (the final compositions' ratios),
// by Newton's method from the fractions given, and the compositions become
//   x_ir = z_i / D_i,  x_ij = E_ij x_ir,
// each normalised. The reference is the phase of largest fraction that holds every component
// of the feed. Written back only when the fractions settle, the phases then balance the feed
// to BALANCE, and no fraction nor mole fraction moves by more than MOVE; returns whether it
// was. A refit that is not written leaves the phases as they were.
bool refitPhaseBalance(std::span<const double> feed, std::span<BalancePhase> phases, double balance,
                       double move);

}  // namespace flash
