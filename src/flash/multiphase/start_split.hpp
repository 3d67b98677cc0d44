// A split of two phases offered as the three-phase flash's answer before its least squares:
// taken only converged to equal fugacities, distinct, below the feed and stable by the check.
//
// Units: K, kPa; compositions are mole fractions; amounts are moles per mole of feed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace multiphase {

// Two phases of the three-phase flash's start that lie this close in every mole fraction are
// one phase split by the start's K-values, not two: methane / hydrogen sulphide at 190 K and
// 4053 kPa starts with a vapour 0.0076 from its methane-rich liquid, where the answer is that
// liquid beside the hydrogen sulphide-rich one. The phases of a true three-phase start lie
// further apart by far (a vapour, an oil and water: 0.5 and more).
inline constexpr double kOnePhaseStart = 0.05;

// The most phases a caller may hand convergedSplitStands as trials besides the split's own.
inline constexpr std::size_t kStartTrials = 3;

// A split of the feed into FIRST and SECOND (mole fractions), SECOND with the amount SHARE;
// PARTS, where SECOND merges two phases of a start, those two.
struct StartPair {
  std::span<const double> first, second;
  double share = 0.0;
  std::array<std::span<const double>, 2> parts{};
};

// The start of the three-phase flash as a split of two: of its three phases (PHASES, N mole
// fractions each, with the amounts AMOUNTS, each positive) the two that lie within
// kOnePhaseStart of each other in every mole fraction (the closest such pair) taken as one,
// of their summed amount and their amount-weighted mole fractions (normalised, into MERGED,
// out, N values). PAIR (out): FIRST the third phase, SECOND the merged one, PARTS its two. False,
// PAIR and MERGED then unspecified, where an amount is not positive or no two phases lie that
// close.
bool startPairOfThree(std::size_t n, const std::array<std::span<const double>, 3>& phases,
                      const std::array<double, 3>& amounts, std::span<double> merged,
                      StartPair& pair);

// The split START of the feed Z (N mole fractions summing to 1) converged to equal fugacities
// (convergeSplit) and judged, in at most ROUNDS rounds:
// 1. converged, its two phases distinct (some mole fraction kSamePhase apart) and both of
//    positive amount; the converged phases then go to FIRST and SECOND (out, N mole fractions
//    each), the second's amount to SHARE (out);
// 2. below the feed as one phase (G/RT per mole of feed);
// 3. stable by the check, with TRIALS (at most kStartTrials phases of no amount: the start's
//    own phases) among its trials;
// 4. where the check refutes a phase of the pair, the next round starts from the refuting
//    trial in that phase's place, the other phase as converged: near a line of three phases
//    a vapour and the liquid beside it differ little, and a start between them converges onto
//    either (methane / hydrogen sulphide at 190 K and 4053 kPa: onto the vapour, whose check
//    finds the methane-rich liquid).
// True where a round passes 1-3. False otherwise; FIRST and SECOND are then written only where
// a round passed step 1. LNPHI is work of N; it may hold START's phases, which are read before
// it is written. Allocates nothing.
bool convergedSplitStands(std::int32_t n, double t, double p, std::span<const double> z,
                          const StartPair& start, std::span<double> first, std::span<double> second,
                          double& share, std::span<const std::span<const double>> trials,
                          std::span<double> lnphi, std::int32_t rounds);

}  // namespace multiphase
