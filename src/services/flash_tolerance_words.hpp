// The words of the flash tolerances FLTOL by name: FLTOL(fltol::kAbsent) is the fraction at
// or below which a phase counts as absent. The start values (flash_tolerances.cpp) are given
// beside each name. Included by services.hpp.
#pragma once

#include <cstddef>

namespace services::fltol {

inline constexpr std::size_t kOscillationLow = 1;        // 5e-7: a fraction counted as 0
inline constexpr std::size_t kOscillationHigh = 2;       // 0.9999995: a fraction counted as 1
inline constexpr std::size_t kGeneralTolerance = 3;      // 1e-5: the general flash tolerance
inline constexpr std::size_t kKChangeLimit = 4;          // 0.001: K-value change of a pass
inline constexpr std::size_t kThreePhaseTolerance = 5;   // 0.001: the three-phase flashes
inline constexpr std::size_t kFractionChange = 6;        // 1e-5: liquid fraction between passes
inline constexpr std::size_t kSplitTolerance = 7;        // 1e-5: outer loop of the liquid split
inline constexpr std::size_t kAbsent = 8;                // 5e-7: at or below it, absent
inline constexpr std::size_t kWhole = 9;                 // 0.9999995: at or above it, the whole
inline constexpr std::size_t kFeedWaterLimit = 10;       // 0.999999: feed water fraction limit
inline constexpr std::size_t kPseudoCriticalWater = 11;  // 0.999995: water limit of the
                                                         // pseudo-critical test
inline constexpr std::size_t kSmallestK = 12;            // 1e-10: smallest K of a split
inline constexpr std::size_t kLargestK = 13;             // 1e10: largest K of a split
inline constexpr std::size_t kBracketWidth = 14;         // 1e-6: relative width of a closed bracket
inline constexpr std::size_t kFractionHigh = 15;         // 0.999999: a pure feed; upper bound of a
                                                         // held fraction
inline constexpr std::size_t kReuseHigh = 16;            // 0.9999: band of stored liquid fractions
inline constexpr std::size_t kReuseLow = 17;             // 0.001:  that may be reused
inline constexpr std::size_t kNegligible = 18;           // 1e-6: a smaller fraction is cleared
inline constexpr std::size_t kMinimumStep = 19;          // 1e-6: relative minimum step
inline constexpr std::size_t kBracketSpacing = 20;  // 1e-6: spacing of a one-dimensional search
inline constexpr std::size_t kDefaultStep = 21;     // 1e-6: default relative step
inline constexpr std::size_t kStepSpacing = 22;     // 5e-7: relative spacing of two points
inline constexpr std::size_t kStraddleStep = 23;    // 1e-6: step that straddles a root

}  // namespace services::fltol
