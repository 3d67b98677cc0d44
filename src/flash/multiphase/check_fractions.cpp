// The compositions the answer check compares.
#include "flash/multiphase/check_fractions.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "flash/multiphase/stability.hpp"

namespace multiphase {

// Turns raw phase amounts into comparable mole fractions and measures how far two compositions lie
// apart. The normalisers build on one another: checkReference calls basisNormalised, which calls
// checkNormalised, and each renormalises after zeroing components. The distance functions take
// fractions already normalised, except checkDistance, which normalises its first argument itself.
std::size_t checkCount(std::int32_t n) {
  return static_cast<std::size_t>(std::clamp(n, 0, kStabilityComponents));
}

bool checkNormalised(std::size_t n, std::span<const double> x, std::span<double> out) {
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) sum += std::isfinite(x[i]) && x[i] > 0.0 ? x[i] : 0.0;
  // Finite fractions can still overflow to an infinite sum, which is refused as well; OUT is then
  // left unwritten.
  if (!(sum > 0.0) || !std::isfinite(sum)) return false;
  for (std::size_t i = 0; i < n; ++i) out[i] = std::isfinite(x[i]) && x[i] > 0.0 ? x[i] / sum : 0.0;
  return true;
}

bool basisNormalised(std::size_t n, std::span<const double> x, std::span<double> out,
                     std::int32_t excluded) {
  if (!checkNormalised(n, x, out)) return false;
  if (excluded < 0 || static_cast<std::size_t>(excluded) >= n) return true;
  out[static_cast<std::size_t>(excluded)] = 0.0;
  // Normalising in place works because the sum is complete before any element is overwritten: 0.2,
  // 0.6, 0.2 without the first becomes 0, 0.75, 0.25.
  return checkNormalised(n, std::span<const double>(out.data(), n), out);
}

bool checkReference(std::size_t n, std::span<const double> x, std::span<double> out,
                    std::int32_t excluded) {
  if (!basisNormalised(n, x, out, excluded)) return false;
  for (std::size_t i = 0; i < n; ++i) {
    // The threshold applies to fractions taken after the excluded component has gone.
    if (out[i] < kTraceShare) out[i] = 0.0;
  }
  return checkNormalised(n, std::span<const double>(out.data(), n), out);
}

void distanceFractions(std::size_t n, std::span<const double> a, std::span<double> out) {
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) sum += std::max(a[i], 0.0);
  // A NaN amount passes through std::max into the sum, fails this comparison and leaves every
  // fraction 0.
  for (std::size_t i = 0; i < n; ++i) out[i] = sum > 0.0 ? std::max(a[i], 0.0) / sum : 0.0;
}

double fractionDistance(std::size_t n, std::span<const double> an, std::span<const double> b) {
  double d = 0.0, sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    d = std::max(d, std::abs(an[i] - b[i]));
    sum += std::abs(an[i] - b[i]);
  }
  return std::max(d, sum / kSummedDistanceShare);
}

bool withinDistance(std::size_t n, std::span<const double> an, std::span<const double> b,
                    double radius) {
  // The same sums as fractionDistance: the largest difference only grows along the loop (a
  // difference that is not a number leaves it as it is), so one at RADIUS decides.
  double d = 0.0, sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double diff = std::abs(an[i] - b[i]);
    if (diff >= radius) return false;
    d = std::max(d, diff);
    sum += diff;
  }
  // Small differences can still add up: thirty of 0.001 pass a radius of 0.002 singly, but their
  // sum gives 0.003.
  return std::max(d, sum / kSummedDistanceShare) < radius;
}

double checkDistance(std::size_t n, std::span<const double> a, std::span<const double> b) {
  std::array<double, kLda> an{};
  distanceFractions(n, a, an);
  return fractionDistance(n, an, b);
}

}  // namespace multiphase
