// The bubble or dew point of a feed with free water on the route's own boundary.
#include "api/flash/free_water_saturation_point.hpp"

#include <algorithm>
#include <cmath>

#include "api/flash/phase_vectors.hpp"
#include "api/flash/water_dew_boundary.hpp"
#include "problem/problem.hpp"

namespace api_flash {

// Its own names, apart from the neighbours' file-local ones in a unity batch.
namespace {
namespace free_water_point {

namespace m = problem::srmain;

constexpr double kBesideBoundary = 5e-7;  // relative: the first probes, either side
constexpr double kFirstStep = 1e-3;       // of the logarithm: the first step outward
constexpr double kStepGrowth = 1.5;
constexpr double kLongestStep = 0.02;
constexpr double kPressureReach = 3.0;     // ln 20
constexpr double kTemperatureReach = 0.7;  // ln 2
constexpr int kMostFailedProbes = 3;
constexpr double kNarrowed = 1e-8;  // relative: the bracket's width at the end

// What the route's fixed-state flash shows at one value of the varied variable: the feed's
// fluid alone (beside free water, if any), or the incipient phase beside it.
enum class Shown { Alone, Incipient, Failed };

Shown shownAt(std::int32_t n, bool dew, bool findsP, std::size_t water, double t, double p,
              double u) {
  SidePhases side;
  if (!fixedStatePhases(n, findsP ? t : u, findsP ? u : p, water, side,
                        dew ? FeedFluid::Gas : FeedFluid::AsLabelled)) {
    return Shown::Failed;
  }
  return (dew ? side.liquid : side.vapour) > 0.0 ? Shown::Incipient : Shown::Alone;
}

bool differ(Shown a, Shown b) { return a != Shown::Failed && b != Shown::Failed && a != b; }

// A bracket of the varied variable whose ends differ by the incipient phase.
struct Bracket {
  double lo = 0.0, hi = 0.0;
  Shown atLo = Shown::Failed;
};

// The nearest bracket to U0 by probes outward from U0 (1 - kBesideBoundary) and
// U0 (1 + kBesideBoundary), below and above by turns; into FOUND.
// BESIDE: whether the first two probes made the bracket.
template <class At>
bool outwardBracket(const At& at, double u0, bool findsP, Bracket& found, bool& beside) {
  double last[2] = {u0 * (1.0 - kBesideBoundary), u0 * (1.0 + kBesideBoundary)};
  Shown shown[2] = {at(last[0]), at(last[1])};
  beside = differ(shown[0], shown[1]);
  if (beside) {
    found = {last[0], last[1], shown[0]};
    return true;
  }
  const double reach = findsP ? kPressureReach : kTemperatureReach;
  double step = kFirstStep;
  int failures[2] = {0, 0};
  bool open[2] = {true, true};
  while (open[0] || open[1]) {
    for (int k = 0; k < 2; ++k) {
      if (!open[k]) continue;
      const double u = last[k] * std::exp(k == 0 ? -step : step);
      if (std::abs(std::log(u / u0)) > reach) {
        open[k] = false;
        continue;
      }
      const Shown s = at(u);
      if (s == Shown::Failed) {
        open[k] = ++failures[k] < kMostFailedProbes;
        continue;
      }
      failures[k] = 0;
      if (differ(shown[k], s)) {
        found = k == 0 ? Bracket{u, last[k], s} : Bracket{last[k], u, shown[k]};
        return true;
      }
      last[k] = u, shown[k] = s;
    }
    step = std::min(kLongestStep, kStepGrowth * step);
  }
  return false;
}

}  // namespace free_water_point
}  // namespace

FreeWaterBoundary freeWaterSaturationBoundary(std::int32_t n, bool dew, bool findsP,
                                              std::size_t nc, std::size_t water, double t,
                                              double p, bool keepBeside, double& aloneSide,
                                              std::span<float> incipientK) {
  namespace fw = free_water_point;
  constexpr FreeWaterBoundary kNone = FreeWaterBoundary::None;
  const double u0 = findsP ? p : t;
  if (!(u0 > 0.0) || incipientK.size() < nc) return kNone;
  const auto at = [&](double u) { return fw::shownAt(n, dew, findsP, water, t, p, u); };
  // 1. The nearest bracket. 2. Bisection: each half keeps the incipient phase on one end only.
  fw::Bracket b;
  bool beside = false;
  if (!fw::outwardBracket(at, u0, findsP, b, beside)) return kNone;
  if (beside && keepBeside) return FreeWaterBoundary::Beside;
  while (b.hi - b.lo > fw::kNarrowed * u0) {
    const double mid = 0.5 * (b.lo + b.hi);
    const fw::Shown s = at(mid);
    if (s == fw::Shown::Failed) return kNone;
    (s == b.atLo ? b.lo : b.hi) = mid;
  }
  const bool incipientBelow = b.atLo == fw::Shown::Incipient;
  aloneSide = incipientBelow ? b.hi : b.lo;
  // 3. The K-values of the incipient phase from the flash at the end that holds it.
  if (at(incipientBelow ? b.lo : b.hi) != fw::Shown::Incipient) return kNone;
  const problem::MainRecord r(problem::SRPSET.set2);
  for (std::size_t i = 1; i <= nc; ++i) {
    const auto c = static_cast<std::int32_t>(i);
    const double x = r.vector(fw::m::kLiquid, c);
    incipientK[i - 1] = x > 0.0 ? singlePrecisionK(r.vector(fw::m::kVapour, c) / x) : 0.0F;
  }
  return FreeWaterBoundary::Narrowed;
}

}  // namespace api_flash
