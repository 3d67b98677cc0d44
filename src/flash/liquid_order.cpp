// Which of two liquids is liquid 1: the order in which every flash reports a pair, and the
// kept split of an answer put in it.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "flash/liquid_liquid_arrays.hpp"
#include "methods/methods.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "thermo/equilibrium/liquid_liquid.hpp"

namespace flash {
namespace {

// The set header words of the water component and of the liquid-liquid keys, and the feed
// fraction above which a key counts (as the K-value engine's liquid-liquid route reads them).
constexpr std::int32_t kOrderWaterWord = 1;
constexpr std::int32_t kOrderKey1Word = 6;
constexpr std::int32_t kOrderKey2Word = 7;
constexpr double kOrderKeyPresent = 1.0e-6;

// The component (1-based) of set header word WORD where the feed Z holds more than
// kOrderKeyPresent of it, else 0.
std::int32_t keyInFeed(std::int32_t word, std::span<const double> z) {
  const std::int32_t header = methods::MSPTRS.integerSectors(1);
  if (header <= 0 || header == services::NOCORE) return 0;
  const std::int32_t comp = storage::CORSTO[header + word];
  if (comp < 1 || static_cast<std::size_t>(comp) > z.size()) return 0;
  return z[static_cast<std::size_t>(comp - 1)] > kOrderKeyPresent ? comp : 0;
}

// Exchanges the first N values of two kept vectors (nothing where either is shorter).
void exchangeFirst(std::vector<double>& a, std::vector<double>& b, std::size_t n) {
  if (a.size() < n || b.size() < n) return;
  std::swap_ranges(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n), b.begin());
}

}  // namespace

bool liquidOneFirst(std::span<const double> a, std::span<const double> b,
                    std::span<const double> z) {
  const std::size_t n = std::min({a.size(), b.size(), z.size()});
  const std::span<const double> feed = z.first(n);
  const std::int32_t key1 = keyInFeed(kOrderKey1Word, feed);
  std::int32_t key2 = keyInFeed(kOrderKey2Word, feed);
  if (key2 == 0) key2 = keyInFeed(kOrderWaterWord, feed);
  const auto at = [](std::span<const double> x, std::int32_t k) {
    return x[static_cast<std::size_t>(k - 1)];
  };
  // The keys, the one of the larger fraction in either liquid first.
  const double m1 = key1 > 0 ? std::max(at(a, key1), at(b, key1)) : -1.0;
  const double m2 = key2 > 0 ? std::max(at(a, key2), at(b, key2)) : -1.0;
  if (key1 > 0 && m1 >= m2) return at(a, key1) >= at(b, key1);
  if (key2 > 0) return at(a, key2) <= at(b, key2);
  // No key: the component whose fractions in the two liquids differ the most in ratio.
  std::size_t j = 0;
  double widest = -1.0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!(z[i] > 0.0) || !(a[i] > 0.0) || !(b[i] > 0.0)) continue;
    const double ratio = std::abs(std::log(a[i] / b[i]));
    if (ratio > widest) {
      widest = ratio;
      j = i;
    }
  }
  return widest < 0.0 || a[j] >= b[j];
}

bool orderKeptLiquids(std::size_t n, std::span<const double> z) {
  equilibrium::LiquidSplitState& split = equilibrium::liquidSplitState;
  if (!(split.theta > 0.0) || !(split.thetaRest > 0.0) || n == 0 || z.size() < n ||
      split.x1.size() < n || split.x2.size() < n) {
    return false;
  }
  const std::span<const double> x1(split.x1.data(), n), x2(split.x2.data(), n);
  const auto present = [](double v) { return std::isfinite(v) && v >= 0.0; };
  if (!std::all_of(x1.begin(), x1.end(), present) || !std::all_of(x2.begin(), x2.end(), present) ||
      liquidOneFirst(x1, x2, z.first(n))) {
    return false;
  }
  const LiquidLiquidArrays kept = liquidLiquidArrays(n);
  exchangeFirst(split.x1, split.x2, n);
  exchangeFirst(split.lnphi1, split.lnphi2, n);
  exchangeFirst(split.kv1, split.kv2, n);
  std::swap_ranges(kept.FWG1.begin(), kept.FWG1.end(), kept.FWG2.begin());
  for (double& d : kept.DCOEF) {
    if (d > 0.0 && std::isfinite(d)) d = 1.0 / d;
  }
  std::swap(split.theta, split.thetaRest);
  std::swap(split.z1, split.z2);
  std::swap(methods::THDXCH.L1KEY, methods::THDXCH.L2KEY);
  return true;
}

}  // namespace flash
