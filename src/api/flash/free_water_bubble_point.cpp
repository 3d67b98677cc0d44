// The bubble point of a feed with free water narrowed onto the route's own boundary.
#include "api/flash/free_water_bubble_point.hpp"

#include <cmath>
#include <limits>

#include "api/flash/water_dew_boundary.hpp"
#include "problem/problem.hpp"

namespace api_flash {

namespace {

namespace m = problem::srmain;

constexpr double kBesideBoundary = 5e-7;  // relative: the probes that let a point stand
constexpr double kConfirmedStep = 1e-3;   // relative: the probes that confirmed the point
constexpr double kNarrowed = 1e-8;        // relative: the bracket's width at the end
constexpr double kPresent = 1e-9;         // a vapour fraction above this is a phase

// What the route's fixed-state flash shows at one value of the varied variable.
enum class Shown { Liquid, Vapour, Failed };

Shown shownAt(std::int32_t n, bool findsP, std::size_t water, double t, double p, double u) {
  SidePhases side;
  if (!fixedStatePhases(n, findsP ? t : u, findsP ? u : p, water, side)) return Shown::Failed;
  return side.vapour > kPresent ? Shown::Vapour : Shown::Liquid;
}

// Whether the values A and B show the vapour on one side only (neither flash failed).
bool differ(Shown a, Shown b) {
  return a != Shown::Failed && b != Shown::Failed && a != b;
}

}  // namespace

FreeWaterBubble freeWaterBubbleBoundary(std::int32_t n, bool findsP, std::size_t nc,
                                        std::size_t water, double t, double p, double& liquidSide,
                                        std::span<float> incipientK) {
  const double u0 = findsP ? p : t;
  if (!(u0 > 0.0) || incipientK.size() < nc) return FreeWaterBubble::NotFound;
  const auto at = [&](double u) { return shownAt(n, findsP, water, t, p, u); };
  // 1. The probes beside the point: on the boundary already where they differ.
  double lo = u0 * (1.0 - kBesideBoundary), hi = u0 * (1.0 + kBesideBoundary);
  Shown sLo = at(lo), sHi = at(hi);
  if (differ(sLo, sHi)) return FreeWaterBubble::OnBoundary;
  // 2. The bracket beyond them that holds the boundary: below the point, else above it.
  const double below = u0 * (1.0 - kConfirmedStep), above = u0 * (1.0 + kConfirmedStep);
  if (const Shown s = at(below); differ(s, sLo)) {
    hi = lo, sHi = sLo;
    lo = below, sLo = s;
  } else if (const Shown s2 = at(above); differ(sHi, s2)) {
    lo = hi, sLo = sHi;
    hi = above, sHi = s2;
  } else {
    return FreeWaterBubble::NotFound;
  }
  // 3. Bisection: each half keeps the vapour on one end only.
  while (hi - lo > kNarrowed * u0) {
    const double mid = 0.5 * (lo + hi);
    const Shown s = at(mid);
    if (s == Shown::Failed) return FreeWaterBubble::NotFound;
    (s == sLo ? lo : hi) = mid;
  }
  const double vapourSide = sLo == Shown::Vapour ? lo : hi;
  liquidSide = sLo == Shown::Vapour ? hi : lo;
  // 4. The incipient vapour's K-values from the flash at the end that holds it.
  if (at(vapourSide) != Shown::Vapour) return FreeWaterBubble::NotFound;
  const problem::MainRecord r(problem::SRPSET.set2);
  constexpr double kLargest = std::numeric_limits<float>::max();
  for (std::size_t i = 1; i <= nc; ++i) {
    const auto c = static_cast<std::int32_t>(i);
    const double x = r.vector(m::kLiquid, c);
    const double k = x > 0.0 ? r.vector(m::kVapour, c) / x : 0.0;
    incipientK[i - 1] = static_cast<float>(std::isfinite(k) && k > kLargest ? kLargest : k);
  }
  return FreeWaterBubble::Moved;
}

}  // namespace api_flash
