// The steps of the hot-volume pressure search of the flash Reid vapour pressure.
#include "streamprops/hot_volume_search.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "services/numeric.hpp"

namespace streamprops {
namespace {

constexpr double kRestartHigh = 6900.0;  // kPa
constexpr double kStepUp = 1.1, kStepDown = 0.9, kStepLinear = 0.1, kStepFar = 1.9;
constexpr double kDistinct = 5.0e-8;
constexpr double kLargestStep = 0.49;
constexpr double kSmallStep = 1.0e-4;  // psi
constexpr std::int32_t kSmallStepLimit = 5;

}  // namespace

void HotSearch::noteBracket(double p, double vdif, double vl) {
  if (vdif < 0.0) {
    if (!seenHigh || p < high) {
      high = p;
      highLiquid = vl;
    }
    seenHigh = true;
  } else {
    if (!seenLow || p > low) low = p;
    seenLow = true;
  }
}

double HotSearch::firstStep(double p, double vdif, double tvp) {
  gs.fill(vdif);
  ps.fill(p);
  p1 = p;
  iter = 2;
  if (p >= kHighestStart) return vdif > 0.0 ? tvp : kRestartHigh;
  return vdif > 0.0 ? kStepUp * p : kStepDown * p;
}

bool HotSearch::collect(double vdif, double& p) {
  if (iter <= 3) {
    gs[static_cast<std::size_t>(iter - 1)] = vdif;
    ps[static_cast<std::size_t>(iter - 1)] = p;
  } else {
    gs = {gs[1], gs[2], vdif};
    ps = {ps[1], ps[2], p};
  }
  const double tolerance = kDistinct * std::abs(gs[0]);
  extrapolating =
      std::abs(gs[1] - gs[0]) > tolerance || (iter >= 3 && std::abs(gs[2] - gs[0]) > tolerance);
  if (extrapolating) return true;
  if (vdif > 0.0) {
    p = iter <= 2 ? p + kStepLinear * p1 : kStepFar * p;
  } else {
    p = iter <= 2 ? p - kStepLinear * p1 : kStepLinear * p;
  }
  ++iter;
  return false;
}

HotSearch::Step HotSearch::extrapolate(double vdif, double& p, double& verr) {
  double dx = 0.0;
  services::XEXTRP(iter, vdif, p, gs, ps, kLargestStep * p, dx);
  step = dx;
  smallStep = false;
  const bool anyNegative = std::any_of(gs.begin(), gs.end(), [](double v) { return v < 0.0; });
  const bool anyOther = std::any_of(gs.begin(), gs.end(), [](double v) { return !(v < 0.0); });
  const bool bracket = anyNegative && anyOther;
  if (bracket) smallSteps = 0;
  // The three points that XEXTRP keeps may all lie on one side of a root the search has
  // already bracketed: its small step across a nearby root drops the point beyond it.
  // Where the volume jumps, as at a three-phase line, the search then follows secants of
  // one side far away and runs out of iterations. Steps stay inside the bracket the
  // flashes have shown (its middle when the step would leave it), and a bracket narrower
  // than the smallest step is converged as a bracketing history is.
  const bool kept = seenLow && seenHigh && low < high;
  if (kept && (high - low) * kPsi < kSmallStep) {
    verr = kBracketedError;
    onBracket = true;
    return Step::Bracketed;
  }
  if (kept && !(p + dx > low && p + dx < high)) dx = 0.5 * (low + high) - p;
  if (std::abs(dx) * kPsi < kSmallStep) {
    if (bracket) {
      verr = kBracketedError;
      onBracket = true;
      return Step::Bracketed;
    }
    ++smallSteps;
    smallStep = true;
    if (smallSteps > kSmallStepLimit) return Step::TooSmall;
  }
  ++iter;
  p += dx;
  return Step::Next;
}

}  // namespace streamprops
