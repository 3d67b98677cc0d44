// What the answer check's files share: the components a check handles, a composition
// normalised over its positive fractions, and the spread of ln f that marks a phase on its
// equation's other root.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace multiphase {

// Phases whose ln f of a component differ by more than this are refuted without a trial: the
// routes' converged answers keep them within 1e-2 (the answers of the state maps: none between
// 1e-2 and 0.1), a phase converged on its equation's other root puts them 0.1 and more apart.
inline constexpr double kApartSpread = 0.05;

// The components a check handles: N held to 0 .. kStabilityComponents.
std::size_t checkCount(std::int32_t n);

// X normalised over its finite positive fractions into OUT (the others 0); false where none.
bool checkNormalised(std::size_t n, std::span<const double> x, std::span<double> out);

}  // namespace multiphase
