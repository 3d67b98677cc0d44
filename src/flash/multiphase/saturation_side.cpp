// The side of its own saturation a fluid of one real root lies on: the negative flash of the
// fluid on the stability test's equation, whose tie line ends at the fluid's own side.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "flash/multiphase/answer_trials.hpp"
#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/multiphase/stability.hpp"
#include "services/work_stack.hpp"

namespace multiphase {
namespace {

// Substitution passes of the negative flash, and the largest change of ln K that ends it.
constexpr std::int32_t kSidePasses = 100;
constexpr double kSideSettled = 1.0e-6;
// A tie line shorter than this (the largest |ln K| over the components present) is the
// trivial solution: the fluid is far from any saturation of its own and the flash tells no side.
constexpr double kSideTrivial = 1.0e-3;
// The powers of the Wilson K-values the negative flash starts from, in turn.
constexpr std::array<double, 3> kSideStretches{1.0, 3.0, 10.0};
// The tie line of the fluid with the liquid beside it: the fluid at one end (its fraction
// within kSideAtEnd of 0 or 1) and that liquid at the other (no mole fraction apart by more
// than kSideSameLiquid). The fluid's equilibrium with that liquid, not its own saturation.
constexpr double kSideAtEnd = 1.0e-4;
constexpr double kSideSameLiquid = 0.05;
// Every kSideLeapEvery-th pass the substitution leaps ahead (leapAhead), by at most
// kSideLeapMost times the pass's own change.
constexpr std::int32_t kSideLeapEvery = 5;
constexpr double kSideLeapMost = 20.0;
// Steps of the Rachford-Rice root inside its window, and the step (relative) that ends it.
constexpr std::int32_t kSideRootSteps = 200;
constexpr double kSideRootStep = 1.0e-14;

// The vapour fraction BETA (of either sign, or above 1) at which the fluid W splits into
// x = w / (1 + beta (K - 1)) and y = K x on K: the root of g(beta) = sum w (K - 1) / (1 + beta
// (K - 1)) between its poles, by Newton's steps from BETA as given (the root of the pass before)
// where it lies inside the window, else from the window's middle; a step that leaves the
// bracket kept about the root is replaced by the bracket's middle. False where every K lies on
// one side of 1 (no root).
bool negativeFlashFraction(std::span<const double> w, std::span<const double> k, double& beta) {
  double kMin = 1.0, kMax = 1.0;
  bool below = false, above = false;
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (!(w[i] > 0.0)) continue;
    kMin = std::min(kMin, k[i]);
    kMax = std::max(kMax, k[i]);
    below = below || k[i] < 1.0;
    above = above || k[i] > 1.0;
  }
  if (!below || !above) return false;
  // g falls from +infinity at the lower pole to -infinity at the upper one.
  double lo = 1.0 / (1.0 - kMax), hi = 1.0 / (1.0 - kMin);
  double b = beta > lo && beta < hi ? beta : 0.5 * (lo + hi);
  for (std::int32_t step = 0; step < kSideRootSteps; ++step) {
    double g = 0.0, slope = 0.0;
    for (std::size_t i = 0; i < w.size(); ++i) {
      if (!(w[i] > 0.0)) continue;
      const double d = k[i] - 1.0, q = 1.0 / (1.0 + b * d), term = w[i] * d * q;
      g += term;
      slope -= term * d * q;
    }
    if (g > 0.0) {
      lo = b;
    } else if (g < 0.0) {
      hi = b;
    } else {
      break;
    }
    double next = slope < 0.0 ? b - g / slope : 0.5 * (lo + hi);
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    const bool settled = std::abs(next - b) <= kSideRootStep * (1.0 + std::abs(b)) ||
                         hi - lo <= kSideRootStep * (1.0 + std::abs(lo));
    b = next;
    if (settled) break;
  }
  beta = b;
  return std::isfinite(beta);
}

}  // namespace

namespace {

// The substitution's leap: where the changes of ln K by the last two passes, BEFORE and STEP,
// shrink by a steady ratio lambda = (STEP . STEP) / (BEFORE . STEP) (the dominant eigenvalue of
// the substitution, between 0 and 1), ln K is carried on by the rest of that series,
// STEP lambda / (1 - lambda), at most kSideLeapMost times STEP.
void leapAhead(std::span<double> k, const std::array<double, kLda>& step,
               const std::array<double, kLda>& before) {
  double along = 0.0, across = 0.0;
  for (std::size_t i = 0; i < k.size(); ++i) {
    along += step[i] * step[i];
    across += before[i] * step[i];
  }
  if (!(across > 0.0) || !(along < across)) return;
  const double lambda = along / across;
  const double ahead = std::min(lambda / (1.0 - lambda), kSideLeapMost);
  for (std::size_t i = 0; i < k.size(); ++i) {
    if (step[i] != 0.0) k[i] = std::exp(std::clamp(std::log(k[i]) + ahead * step[i], -50.0, 50.0));
  }
}

// The negative flash of FLUID (NN components of N) from K-values K (replaced by its last):
// BETA the fraction of the settled tie line X (the liquid-root end), Y (the vapour-root end).
// False where it does not settle or no tie line holds the fluid.
bool settledNegativeFlash(std::int32_t n, double t, double p, std::span<const double> fluid,
                          std::span<double> k, std::span<double> x, std::span<double> y,
                          double& beta) {
  const std::size_t nn = fluid.size();
  // ln phi of the liquid and the vapour, and the change of ln K by this pass and by the one
  // before.
  struct Work {
    std::array<double, kLda> lnphiL{}, lnphiV{}, step{}, before{};
  };
  const services::WorkFrame<Work> work;
  std::array<double, kLda>&lnphiL = work->lnphiL, &lnphiV = work->lnphiV, &step = work->step,
                     &before = work->before;
  for (std::int32_t pass = 0; pass < kSidePasses; ++pass) {
    if (!negativeFlashFraction(fluid, k, beta)) return false;
    double sx = 0.0, sy = 0.0;
    for (std::size_t i = 0; i < nn; ++i) {
      x[i] = fluid[i] > 0.0 ? fluid[i] / (1.0 + beta * (k[i] - 1.0)) : 0.0;
      y[i] = k[i] * x[i];
      sx += x[i];
      sy += y[i];
    }
    if (!(sx > 0.0) || !(sy > 0.0) || !std::isfinite(sx) || !std::isfinite(sy)) return false;
    for (std::size_t i = 0; i < nn; ++i) {
      x[i] /= sx;
      y[i] /= sy;
    }
    std::int32_t istL = 0, istV = 0;
    double zl = 0.0, zv = 0.0;
    STPHSG(n, kLnPhiOnly, kLiquidOnly, istL, t, p, zl, x, lnphiL, nullptr);
    STPHSG(n, kLnPhiOnly, kVapourOnly, istV, t, p, zv, y, lnphiV, nullptr);
    if (istL != 0 || istV != 0) return false;
    double change = 0.0;
    for (std::size_t i = 0; i < nn; ++i) {
      step[i] = 0.0;
      if (!(fluid[i] > 0.0)) continue;
      const double lnk = lnphiL[i] - lnphiV[i];
      if (!std::isfinite(lnk)) return false;
      step[i] = lnk - std::log(k[i]);
      change = std::max(change, std::abs(step[i]));
      k[i] = std::exp(std::clamp(lnk, -50.0, 50.0));
    }
    if (change <= kSideSettled) return true;
    if (pass % kSideLeapEvery == kSideLeapEvery - 1) leapAhead(k, step, before);
    before = step;
  }
  return false;
}

// Whether the settled tie line of fraction BETA, whose end away from the fluid is OTHER, is the
// fluid's tie line with the liquid BESIDE (of the same components) in the answer.
bool tieLineToLiquid(double beta, std::span<const double> other, std::span<const double> beside) {
  if (std::min(std::abs(beta), std::abs(1.0 - beta)) > kSideAtEnd) return false;
  for (std::size_t i = 0; i < other.size(); ++i) {
    const double b = i < beside.size() ? beside[i] : 0.0;
    if (std::abs(other[i] - b) > kSideSameLiquid) return false;
  }
  return true;
}

}  // namespace

FluidSide saturationSide(std::int32_t n, double t, double p, std::span<const double> w,
                         std::span<const double> beside) {
  const std::size_t nn =
      std::min(w.size(), static_cast<std::size_t>(std::clamp(n, 0, kStabilityComponents)));
  if (nn < 2) return FluidSide::Undecided;
  const std::span<const double> fluid = w.first(nn);
  struct Work {
    std::array<double, kLda> wilson{}, k{}, x{}, y{};
  };
  const services::WorkFrame<Work> work;
  std::array<double, kLda>&wilson = work->wilson, &k = work->k, &x = work->x, &y = work->y;
  wilsonKValues(nn, t, p, std::span<double>(wilson.data(), nn));
  // From the Wilson K-values, and from them stretched: near the critical region of the fluid
  // the substitution from Wilson's falls onto the trivial solution beside a tie line that
  // stretched ones reach.
  bool onlyTrivial = false, tieToBeside = false;
  for (const double stretch : kSideStretches) {
    for (std::size_t i = 0; i < nn; ++i) {
      k[i] = std::exp(std::clamp(stretch * std::log(wilson[i]), -50.0, 50.0));
    }
    double beta = 0.0;
    const std::span<double> xs(x.data(), nn), ys(y.data(), nn);
    if (!settledNegativeFlash(n, t, p, fluid, std::span<double>(k.data(), nn), xs, ys, beta)) {
      continue;
    }
    double longest = 0.0;
    for (std::size_t i = 0; i < nn; ++i) {
      if (fluid[i] > 0.0) longest = std::max(longest, std::abs(std::log(k[i])));
    }
    if (longest < kSideTrivial) {
      onlyTrivial = true;
      continue;
    }
    const std::span<const double> own(beta < 0.5 ? x.data() : y.data(), nn);
    const std::span<const double> other(beta < 0.5 ? y.data() : x.data(), nn);
    // The fluid is in equilibrium with the liquid beside it, so a tie line through it may end
    // there (a heptane-rich liquid beside water): that tie line says nothing of the fluid's
    // own saturation, and the next start is tried.
    if (tieLineToLiquid(beta, other, beside)) {
      tieToBeside = true;
      continue;
    }
    // A split inside the tie line: the fluid is no stable phase, and has no side.
    if (beta > 0.0 && beta < 1.0) return FluidSide::Undecided;
    // The fluid lies beyond the end of the tie line nearer to it: it is on that end's side.
    const PhaseIdentity a = identifyPhase(n, t, p, own), b = identifyPhase(n, t, p, other);
    if (!a.evaluated || !b.evaluated) return FluidSide::Undecided;
    return lighterPhase(a, b) ? FluidSide::Vapour : FluidSide::Liquid;
  }
  // Every tie line that settled shrank onto the fluid: it lies past the end of its tie lines,
  // about its own critical point. On the gas side of the critical isochore it is a vapour.
  // Propane / n-butane / water at 4000 kPa just above the top of its three-phase region
  // (410.7-414.5 K), a gas of 5.7 to 6.6 covolumes, had the pseudo-critical estimate call it a
  // liquid: the Gibbs flash then reported it and the water as two liquids, whose enthalpy fell
  // as the temperature rose, and its vapour-fraction searches were refused. A denser fluid
  // keeps the estimate: a methane-rich gas at 22,000 kPa beside its water (3.5 covolumes) has
  // always been the vapour there.
  bool above = false;
  if (onlyTrivial && !tieToBeside && eosAboveCriticalVolume(n, fluid, t, p, above) && above) {
    return FluidSide::Vapour;
  }
  return FluidSide::Undecided;
}


}  // namespace multiphase
