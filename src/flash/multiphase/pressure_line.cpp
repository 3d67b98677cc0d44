// The side a fluid's own pressure line tells: a bubble point below its pressure makes it a
// liquid, a dew point or no saturation at all a gas.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "flash/multiphase/answer_trials.hpp"
#include "flash/multiphase/check_fractions.hpp"
#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/multiphase/split_newton.hpp"
#include "flash/multiphase/stability.hpp"
#include "services/work_stack.hpp"

namespace multiphase {
namespace {

// The scan goes down from the fluid's pressure, each pressure kLineStep of the one before, to
// kLineFloor of it; the interval between the last pressure of one phase and the first of two
// is then halved in ln P until the lesser phase of the split nearest the boundary holds less
// than kLineIncipient of the fluid (the phase that appears there), at most kLineHalvings times
// (to 0.1 % of the pressure). A split costs the test far more than a single phase does, so the
// boundary is not pinned closer than the name needs.
constexpr double kLineStep = 0.8;
constexpr double kLineFloor = 0.01;
constexpr std::int32_t kLineHalvings = 8;
constexpr double kLineIncipient = 0.05;
// A split whose lesser share is below this is the fluid as one phase.
constexpr double kLineShare = 1.0e-12;
// The least Wilson K-value the stability test starts from.
constexpr double kLineKFloor = 1.0e-12;
// A step over which the one-phase fluid's molar volume grows by more than this in ln v may
// have passed over a band of two phases narrower than the step (a mixture beside an
// azeotrope, whose bubble and dew pressures lie within a fraction of a per cent): an ideal
// gas's grows by ln(1 / kLineStep) = 0.22 a step, a liquid's by far less. Such a step is halved
// in ln P, keeping the half the volume grows the more over, until a pressure splits or the
// interval is narrower than kLineJumpWidth in ln P. Where none splits and the volume still
// grows by more than kLineJumpLeft over that interval, the fluid's own volume jumps there (a
// saturation of no width of its own, as a pure component's): the fluid above it is a liquid.
// Where the growth fades as the interval narrows, the fluid passed from liquid-like to
// gas-like without a saturation, and the scan goes on.
constexpr double kLineJump = 0.5;
constexpr double kLineJumpWidth = 1.0e-9;
constexpr double kLineJumpLeft = 0.05;
constexpr std::int32_t kLineJumpHalvings = 40;

// The stability test of the water-free fluid DRY at T and Q: 1 where it splits (X, Y and FRAC
// the split), 0 where it is one phase, -1 where the test failed.
int splitOnLine(std::int32_t n, double t, double q, std::span<const double> dry,
                std::span<double> lnk, std::span<double> x, std::span<double> y, double& frac) {
  const std::size_t nn = dry.size();
  wilsonKValues(nn, t, q, lnk);
  for (std::size_t i = 0; i < nn; ++i) lnk[i] = std::log(std::max(lnk[i], kLineKFloor));
  std::int32_t isplit = 0, ierr = 0;
  frac = 0.0;
  STABL(n, t, q, lnk, dry, x, y, frac, isplit, 0, ierr);
  if (ierr != 0) return -1;
  return isplit == 1 && frac > kLineShare && frac < 1.0 - kLineShare ? 1 : 0;
}

// ln of the one-phase fluid DRY's molar volume at T and Q, up to a constant of T: ln Z - ln Q.
// NaN where its phase is not evaluated.
double lnVolumeOnLine(std::int32_t n, double t, double q, std::span<const double> dry) {
  const PhaseIdentity id = identifyPhase(n, t, q, dry);
  if (!id.evaluated || !(id.z > 0.0)) return std::nan("");
  return std::log(id.z) - std::log(q);
}

// What a step from the one-phase fluid at HIGH (ln volume LNVHIGH) to the one-phase fluid at
// LOW (LNVLOW) passed over.
enum class StepCrossed { Nothing, Split, Jump, Failed };

// Halves the step from HIGH down to LOW in ln P for the band of two phases its volume jump
// tells of (see kLineJump). Split: a pressure that splits into BELOW (the split's FRAC, X and
// Y), the one-phase pressure above it into HIGH. Jump: the fluid's own volume jumps between
// HIGH and LOW without a split. Nothing: the growth faded (no saturation there).
StepCrossed bandInStep(std::int32_t n, double t, double& high, double lnvHigh, double low,
                       double lnvLow, std::span<const double> dry, std::span<double> lnk,
                       std::span<double> x, std::span<double> y, double& frac, double& below) {
  for (std::int32_t k = 0; k < kLineJumpHalvings; ++k) {
    if (std::log(high / low) < kLineJumpWidth) break;
    const double q = std::sqrt(high * low);
    const int split = splitOnLine(n, t, q, dry, lnk, x, y, frac);
    if (split < 0) return StepCrossed::Failed;
    if (split == 1) {
      below = q;
      return StepCrossed::Split;
    }
    const double lnv = lnVolumeOnLine(n, t, q, dry);
    if (!std::isfinite(lnv)) return StepCrossed::Failed;
    if (lnv - lnvHigh >= lnvLow - lnv) {
      low = q;
      lnvLow = lnv;
    } else {
      high = q;
      lnvHigh = lnv;
    }
  }
  return lnvLow - lnvHigh > kLineJumpLeft ? StepCrossed::Jump : StepCrossed::Nothing;
}

}  // namespace

FluidSide pressureLineSide(std::int32_t n, double t, double p, std::span<const double> w,
                           std::span<const double> beside) {
  const std::size_t nn =
      std::min(w.size(), static_cast<std::size_t>(std::clamp(n, 0, kStabilityComponents)));
  struct Work {
    std::array<double, kLda> dry{}, lnk{}, x{}, y{}, splitX{}, splitY{};
  };
  const services::WorkFrame<Work> work;
  // The fluid without the component the liquid beside it is nearly pure in (its water): the
  // little of it the fluid holds would otherwise drop out as that liquid first.
  const std::span<double> dry(work->dry.data(), nn);
  std::size_t present = 0;
  for (std::size_t i = 0; i < nn; ++i) {
    const bool besideOne = i < beside.size() && beside[i] > kNearlyPureLiquid;
    dry[i] = besideOne || !(w[i] > 0.0) ? 0.0 : w[i];
    if (dry[i] > 0.0) ++present;
  }
  if (present < 2) return FluidSide::Undecided;
  checkNormalised(nn, dry, dry);
  const std::span<double> lnk(work->lnk.data(), nn), x(work->x.data(), nn), y(work->y.data(), nn);
  double frac = 0.0;
  if (splitOnLine(n, t, p, dry, lnk, x, y, frac) != 0) return FluidSide::Undecided;
  double above = p, below = 0.0;
  double lnvAbove = lnVolumeOnLine(n, t, p, dry);
  if (!std::isfinite(lnvAbove)) return FluidSide::Undecided;
  for (double q = p * kLineStep; q >= p * kLineFloor; q *= kLineStep) {
    const int split = splitOnLine(n, t, q, dry, lnk, x, y, frac);
    if (split < 0) return FluidSide::Undecided;
    if (split == 1) {
      below = q;
      break;
    }
    // A band narrower than the step, passed over: the fluid's volume jumps across it.
    const double lnv = lnVolumeOnLine(n, t, q, dry);
    if (!std::isfinite(lnv)) return FluidSide::Undecided;
    if (lnv - lnvAbove > kLineJump) {
      double high = above;
      const StepCrossed crossed =
          bandInStep(n, t, high, lnvAbove, q, lnv, dry, lnk, x, y, frac, below);
      if (crossed == StepCrossed::Failed) return FluidSide::Undecided;
      if (crossed == StepCrossed::Jump) return FluidSide::Liquid;
      if (crossed == StepCrossed::Split) {
        above = high;
        break;
      }
    }
    above = q;
    lnvAbove = lnv;
  }
  // No saturation of its own this far down: a gas.
  if (!(below > 0.0)) return FluidSide::Vapour;
  double share = frac;
  std::copy(x.begin(), x.end(), work->splitX.begin());
  std::copy(y.begin(), y.end(), work->splitY.begin());
  for (std::int32_t k = 0; k < kLineHalvings && std::min(share, 1.0 - share) >= kLineIncipient;
       ++k) {
    const double q = std::sqrt(above * below);
    const int split = splitOnLine(n, t, q, dry, lnk, x, y, frac);
    if (split < 0) break;
    if (split == 0) {
      above = q;
      continue;
    }
    below = q;
    share = frac;
    std::copy(x.begin(), x.end(), work->splitX.begin());
    std::copy(y.begin(), y.end(), work->splitY.begin());
  }
  // The phase that appears at the boundary: lighter than the fluid at a bubble point (the fluid
  // a liquid), denser at a dew point (the fluid a vapour). It is the lesser phase of the split
  // nearest the boundary; where the halvings left no split of a lesser share below
  // kLineIncipient (a band narrower than they reach, where the shares swing from 0 to 1 within
  // a fraction of a kilopascal), the fluid's own phase tells which end it is: the bulk is the
  // phase nearer the fluid above the band in molar volume.
  const std::span<const double> splitX(work->splitX.data(), nn), splitY(work->splitY.data(), nn);
  const PhaseIdentity ix = identifyPhase(n, t, below, splitX);
  const PhaseIdentity iy = identifyPhase(n, t, below, splitY);
  if (!ix.evaluated || !iy.evaluated) return FluidSide::Undecided;
  bool yIncipient = share < 0.5;
  if (std::min(share, 1.0 - share) >= kLineIncipient) {
    const double lnvFluid = lnVolumeOnLine(n, t, above, dry);
    if (!std::isfinite(lnvFluid) || !(ix.z > 0.0) || !(iy.z > 0.0)) return FluidSide::Undecided;
    const double lnvX = std::log(ix.z) - std::log(below), lnvY = std::log(iy.z) - std::log(below);
    yIncipient = std::fabs(lnvY - lnvFluid) > std::fabs(lnvX - lnvFluid);
  }
  const PhaseIdentity& a = yIncipient ? iy : ix;
  const PhaseIdentity& b = yIncipient ? ix : iy;
  return lighterPhase(a, b) ? FluidSide::Liquid : FluidSide::Vapour;
}

namespace {

// The pair's tie line is followed down from its pressure, the first step kPairStep of it; a
// step across which the lighter phase's mass density changes by more than kPairBreak of itself
// is a break (a third phase appeared: a liquid of a liquid-liquid pair turns into a vapour
// there), not the same tie line. Each later step is sized, in ln P, for a change of
// kPairChange (at most twice and at least half the last, never wider than kPairWidest), so that
// a dense gas far above the pressure where it turns vapour-like is followed there in a few
// steps: a nitrogen-rich gas at 170 K near its upper dew point (11,800 kPa) turns so only near
// 6900 kPa, beyond the 25 steps of 2 % the line once took at most. The line ends at
// kPairFloor of the pressure or after kPairSteps steps; a step whose midpoint no longer splits
// is taken again at half its size, while it is wider than the first.
// The jump at a three-phase line shrinks as its temperature nears the end of the line: the
// carbon dioxide-rich liquid of carbon dioxide / n-decane beside the n-decane-rich one jumps to
// a vapour of 0.99 carbon dioxide 51 % lighter at 312 K (7866 kPa) but only 35 % at 316 K
// (8492 kPa) and 28 % at 317 K (8654 kPa); a break of 40 % had named the liquid a vapour from
// 315.25 K at 8685 kPa.
constexpr double kPairStep = 0.98;
constexpr double kPairChange = 0.05;
constexpr double kPairWidest = 0.8;
constexpr double kPairFloor = 0.01;
constexpr std::int32_t kPairSteps = 40;
constexpr double kPairBreak = 0.2;
// A change beyond kPairBreak is taken again at half the step until the step, in ln P, is no
// wider than this: a break that stays that large over so short a step is a jump, where a dense
// phase near its own pseudo-critical point changes steeply but without one.
constexpr double kPairFinest = 1.0e-4;
// The narrowest first step, in ln P, to which it is halved where its midpoint no longer splits:
// the ethylene splitter's feed at 287.8 K and 4690 kPa splits only down to some 4620 kPa, which
// the first step of 2 % passed over, and its vapour was named a second liquid.
constexpr double kPairNarrowestFirst = 1.0e-3;
// Where even that first step leaves the pair's midpoint outside the split, the band of the
// pair's tie lines may move in composition faster than it widens: propylene / propane 0.7 /
// 0.3 at 4480 kPa splits between 365.655 and 365.660 K into phases 6e-4 apart in propylene,
// while a step of 0.1 % in P moves the band by some 0.007. The first step is then halved on
// to this, and from the first tie line found below P each step's feed is the midpoint carried
// on along the line the midpoints have moved (the last step's shift, scaled to the step).
// A line found at the first step can move so below it: a later step whose feed, the last tie
// line's midpoint, no longer splits is taken again from the midpoint carried on, and the band
// is followed so from then on. Ethylene / ethane 0.4 / 0.6 at 295.72 K and 4950 kPa splits
// into phases 0.009 apart in ethylene, each step of 0.25 % moving them by some 0.005: halving
// the steps instead kept them so short that the 40 steps ended at 4736 kPa, short of where the
// lighter phase turns vapour-like (near 4670 kPa), and the vapour was named a second liquid.
constexpr double kPairMovingFirst = 1.0e-6;
// The floor of a mole fraction whose logarithm starts a K-value.
constexpr double kPairFractionFloor = 1.0e-30;
// Only a pair near its critical point is followed: its phases no more than this apart, by half
// the sum of their mole fractions' differences (the share of the feed that would have to move
// to make one the other, whatever the number of components: a mixture of many components
// whose fractions are each small lies as far apart as the few it is made of). A liquid-liquid
// pair lies far apart (methane / hydrogen sulphide at 190 K and 4053 kPa: 0.98 and 0.12
// methane, 0.86; with carbon dioxide at 180 K and 3000 kPa, 0.77 and 0.17, at least 0.6; an
// oil beside water nearly 1), and following it cost three times its flash; the acid gas's
// near-critical pairs at 240 K lie 0.11 to 0.25 apart in any one mole fraction.
constexpr double kPairNearCritical = 0.5;

// The mass density of the phase of identity ID at P, up to the factor 1 / (R T) common to one
// temperature: P M / Z (by Z alone where a molar mass is unknown).
double densityAt(const PhaseIdentity& id, double p) {
  if (!(id.z > 0.0)) return 0.0;
  return p * (id.molarMass > 0.0 ? id.molarMass : 1.0) / id.z;
}

// The highest pressure below the line's last point at which a step found the lighter phase's
// density jumped (a split far from the one followed), and that density. Halving such a step
// can keep the line on its own branch past a third phase: below the three-phase pressure the
// liquid-liquid split goes on as a metastable one, and the stability test started from its
// K-values settles on it, while a longer step from above settles on the vapour's split. Its
// lighter liquid then turns vapour-like without a jump (carbon dioxide / n-decane at 316.9 K:
// the liquid of 0.97 carbon dioxide at 8619 kPa, some 15 kPa below the three-phase pressure,
// where a step had found the vapour of 0.99, 29 % lighter, at 8637 kPa). A line that passes
// such a pressure smoothly, its lighter phase's density at the two ends of the step both more
// than kPairBreak from the one found there, has passed two splits of one pressure: a break.
struct SeenJump {
  double p = 0.0, density = 0.0;

  void note(double at, double found) {
    if (at > p) {
      p = at;
      density = found;
    }
  }
  // Whether the step from BEFORE to NOW (densities), ending at AT, passed a jump's pressure
  // with the jump's density beyond both of its ends.
  bool passedAnotherSplit(double at, double before, double now) {
    if (!(p > 0.0 && at <= p)) return false;
    const double lo = std::min(before, now), hi = std::max(before, now);
    const bool beyond = density < lo ? (lo - density) > kPairBreak * lo
                                     : (density - hi) > kPairBreak * hi;
    p = 0.0;
    return beyond;
  }
};

// What following a pair's tie line down found: its lighter phase turned vapour-like without a
// break (Vapour); a jump of that phase's density even over the finest step, a third phase
// (Break); the line ran out of steps or pressure without either (Ends); a split closed, a
// test failed or the pair lies too far apart to follow (Undecided).
enum class PairLine { Vapour, Break, Ends, Undecided };

// The midpoints of a line followed through a moving band: the last tie line's (MID), the one's
// before it (PREVIOUS) and the step in ln P between them (LAST, 0 before the first).
struct MovingMidpoint {
  std::span<double> mid, previous;
  double last = 0.0;

  // The feed for a step of STEP in ln P from the last tie line: MID moved on by the last
  // shift scaled to STEP, each fraction kept non-negative, normalised into FEED.
  void predict(double step, std::span<double> feed) const {
    const double scale = last < 0.0 ? step / last : 0.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < mid.size(); ++i) {
      feed[i] = std::max(mid[i] + scale * (mid[i] - previous[i]), 0.0);
      sum += feed[i];
    }
    for (double& v : feed) v = sum > 0.0 ? v / sum : 0.0;
  }
  // The tie line of midpoint NEXT found a step of STEP below the last.
  void moved(std::span<const double> next, double step) {
    std::copy(mid.begin(), mid.end(), previous.begin());
    std::copy(next.begin(), next.end(), mid.begin());
    last = step;
  }
};

PairLine followPairLine(std::int32_t n, double t, double p, std::span<const double> light,
                        std::span<const double> dense) {
  const std::size_t nn = std::min({light.size(), dense.size(),
                                   static_cast<std::size_t>(std::clamp(n, 0, kStabilityComponents))});
  struct Work {
    std::array<double, kLda> mid{}, previous{}, feed{}, tie{}, lnk{}, x{}, y{};
  };
  const services::WorkFrame<Work> work;
  // TIE holds ln K of the last tie line. A test that shows no split leaves LNK at its own last
  // substitution (the trivial split): the step taken again starts from TIE instead.
  const std::span<double> mid(work->mid.data(), nn), tie(work->tie.data(), nn),
      lnk(work->lnk.data(), nn), x(work->x.data(), nn), y(work->y.data(), nn),
      feed(work->feed.data(), nn);
  MovingMidpoint moving{mid, std::span<double>(work->previous.data(), nn)};
  bool followsBand = false;
  for (std::size_t i = 0; i < nn; ++i) {
    mid[i] = 0.5 * (light[i] + dense[i]);
    tie[i] =
        std::log(std::max(light[i], kPairFractionFloor) / std::max(dense[i], kPairFractionFloor));
    lnk[i] = tie[i];
  }
  double apart = 0.0;
  for (std::size_t i = 0; i < nn; ++i) apart += 0.5 * std::fabs(light[i] - dense[i]);
  if (!(apart <= kPairNearCritical)) return PairLine::Undecided;
  const PhaseIdentity start = identifyPhase(n, t, p, light);
  if (!start.evaluated) return PairLine::Undecided;
  double before = densityAt(start, p);
  double first = std::log(kPairStep);
  const double widest = std::log(kPairWidest);
  double q = p, step = first;
  SeenJump jump;
  for (std::int32_t k = 0; k < kPairSteps && q * std::exp(step) >= p * kPairFloor; ++k) {
    // The tie line through the midpoint of the last one, at the lower pressure.
    const double at = q * std::exp(step);
    std::int32_t isplit = 0, ierr = 0;
    double frac = 0.5;
    if (followsBand) moving.predict(step, feed);
    STABL(n, t, at, lnk, followsBand ? feed : mid, x, y, frac, isplit, 0, ierr);
    if (ierr != 0 || isplit != 1 || !(frac > kLineShare && frac < 1.0 - kLineShare)) {
      std::copy(tie.begin(), tie.end(), lnk.begin());
      if (!followsBand && moving.last < 0.0) {
        followsBand = true;
        continue;
      }
      if (step < first) {
        step = std::max(0.5 * step, first);
        continue;
      }
      // A band narrower than the first step (beside the pair's critical point): the first
      // step, and with it the narrowest later one, is taken again at half its size.
      if (q == p && first < -kPairNarrowestFirst) {
        first *= 0.5;
        step = first;
        continue;
      }
      // Narrower still, the band is followed where it moves (see kPairMovingFirst).
      if (q == p && first < -kPairMovingFirst) {
        first *= 0.5;
        step = first;
        followsBand = true;
        continue;
      }
      return PairLine::Undecided;
    }
    const PhaseIdentity ix = identifyPhase(n, t, at, x), iy = identifyPhase(n, t, at, y);
    if (!ix.evaluated || !iy.evaluated) return PairLine::Undecided;
    const bool yLighter = lighterPhase(iy, ix);
    const PhaseIdentity& lighter = yLighter ? iy : ix;
    const double now = densityAt(lighter, at);
    const double change = before > 0.0 ? std::fabs(now - before) / before : 0.0;
    if (!(before > 0.0 && now > 0.0)) return PairLine::Ends;
    if (change > kPairBreak) {
      if (step < -kPairFinest) {
        jump.note(at, now);
        step *= 0.5;
        continue;
      }
      return PairLine::Break;
    }
    if (jump.passedAnotherSplit(at, before, now)) return PairLine::Break;
    if (lighter.vapour) return PairLine::Vapour;
    before = now;
    q = at;
    const double scale = change > 0.0 ? std::clamp(kPairChange / change, 0.5, 2.0) : 2.0;
    const std::span<const double> up = yLighter ? y : x, down = yLighter ? x : y;
    for (std::size_t i = 0; i < nn; ++i) feed[i] = 0.5 * (up[i] + down[i]);
    moving.moved(feed, step);
    step = std::max(step * scale, widest);
    for (std::size_t i = 0; i < nn; ++i) {
      tie[i] =
          std::log(std::max(up[i], kPairFractionFloor) / std::max(down[i], kPairFractionFloor));
      lnk[i] = tie[i];
    }
  }
  return PairLine::Ends;
}


// A pair whose tie lines at its own temperature close faster than a step can follow (beside
// an azeotrope near its critical point, where both phases hold nearly the feed's composition)
// is followed along its own band instead: the temperature goes down with the pressure as the
// pair's two-phase equilibrium moves (bandSlope), so that the midpoint of the last tie line
// stays between the phases, and each tie line is converged from the last by Newton steps
// (convergeSplit), which resolve a split whose Gibbs energy lies too little below the
// feed's for the stability test to show it. Carbon dioxide / ethane 0.7 / 0.3 at 6120 kPa
// splits only within 6e-4 K of 291.6595 K into phases 1.5e-4 apart, lowering the Gibbs energy
// by less than 1e-8 RT: no step of its own temperature found a split, and the vapour was named
// a second liquid, where 10 kPa and 0.075 K lower the same pair is plainly a vapour and a
// liquid. A tie line the stability test shows a different split beside (a third phase: the
// Newton steps would follow a liquid-liquid split on past its three-phase line) is a break.
// The first step is kBandFirst in ln P; a step whose midpoint does not converge inside the
// new phases is taken again at half its size, down to kBandNarrowest.
constexpr double kBandFirst = 1.0e-3;
constexpr double kBandNarrowest = 1.0e-7;
// The steps the band's line may take again at half their size, over the whole line.
constexpr std::int32_t kBandMisses = 40;
// The differences, in K and in ln P, over which the band's slope is taken.
constexpr double kBandSlopeT = 1.0e-3;
constexpr double kBandSlopeLnP = 1.0e-5;
// Phases closer than this (phaseDistance) are one: the split collapsed.
constexpr double kBandCollapsed = 1.0e-9;
// A split the stability test shows at a tie line's midpoint is another than the tie line
// where its phases lie more than this beyond the tie line's own distance apart.
constexpr double kBandOtherSplit = 1.0e-3;

// The residual Gibbs energy of Y less that of X, each over R T on its root of lower Gibbs
// energy at T and P: sum_i y_i ln phi_i(Y) - sum_i x_i ln phi_i(X). Its change with ln P is
// Z(Y) - Z(X), with T the difference of their residual enthalpies over -R T^2. NaN where an
// evaluation fails.
double fugacityGap(std::int32_t n, double t, double p, std::span<const double> x,
                   std::span<const double> y, std::span<double> lx, std::span<double> ly) {
  std::int32_t istX = 0, istY = 0;
  double zx = 0.0, zy = 0.0;
  STPHSG(n, kLnPhiOnly, kLowerGibbs, istX, t, p, zx, x, lx, nullptr);
  STPHSG(n, kLnPhiOnly, kLowerGibbs, istY, t, p, zy, y, ly, nullptr);
  if (istX != 0 || istY != 0) return std::nan("");
  double gap = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) gap += y[i] * ly[i] - x[i] * lx[i];
  return gap;
}

// The change of temperature (K) per unit of ln P along which the pair X, Y at T and P keeps
// its equilibrium, their compositions held (the chemical potentials moving alike in both):
// the pair's Clapeyron slope R T^2 (Z(Y) - Z(X)) / (H(Y) - H(X)), exact at an azeotrope, by
// differences of fugacityGap. Weighting both phases' ln phi by one composition instead
// cancels the first-order terms (Gibbs-Duhem) and gave 11 times the band's slope beside the
// carbon dioxide / ethane azeotrope. NaN where it cannot be taken.
double bandSlope(std::int32_t n, double t, double p, std::span<const double> x,
                 std::span<const double> y, std::span<double> lx, std::span<double> ly) {
  const double base = fugacityGap(n, t, p, x, y, lx, ly);
  const double warmer = fugacityGap(n, t + kBandSlopeT, p, x, y, lx, ly);
  const double higher = fugacityGap(n, t, p * std::exp(kBandSlopeLnP), x, y, lx, ly);
  const double byT = (warmer - base) / kBandSlopeT, byLnP = (higher - base) / kBandSlopeLnP;
  if (!std::isfinite(byT) || !std::isfinite(byLnP) || byT == 0.0) return std::nan("");
  return -byLnP / byT;
}

// Whether the stability test shows at the midpoint MID of the tie line X, Y at T and P (ln K
// LNK) a split other than that tie line (see kBandOtherSplit).
bool otherSplitBeside(std::int32_t n, double t, double p, std::span<const double> mid,
                      std::span<const double> x, std::span<const double> y, std::span<double> lnk,
                      std::span<double> sx, std::span<double> sy) {
  std::int32_t isplit = 0, ierr = 0;
  double frac = 0.5;
  STABL(n, t, p, lnk, mid, sx, sy, frac, isplit, 0, ierr);
  if (ierr != 0 || isplit != 1 || !(frac > kLineShare && frac < 1.0 - kLineShare)) return false;
  const std::size_t nn = mid.size();
  return phaseDistance(nn, sx, sy) > phaseDistance(nn, x, y) + kBandOtherSplit;
}

PairLine followPairBand(std::int32_t n, double t, double p, std::span<const double> light,
                        std::span<const double> dense) {
  const std::size_t nn =
      std::min({light.size(), dense.size(),
                static_cast<std::size_t>(std::clamp(n, 0, kStabilityComponents))});
  struct Work {
    std::array<double, kLda> x{}, y{}, mid{}, lx{}, ly{}, lnk{}, sx{}, sy{};
    SplitRows rows{};  // the new tie line's phases, its own: the callers' splits stay put
  };
  const services::WorkFrame<Work> work;
  const std::span<double> x(work->x.data(), nn), y(work->y.data(), nn),
      nx(work->rows[0].data(), nn), ny(work->rows[1].data(), nn), mid(work->mid.data(), nn),
      lx(work->lx.data(), nn), ly(work->ly.data(), nn), lnk(work->lnk.data(), nn);
  std::copy_n(dense.begin(), nn, x.begin());
  std::copy_n(light.begin(), nn, y.begin());
  if (!(phaseDistance(nn, x, y) * 0.5 <= kPairNearCritical)) return PairLine::Undecided;
  const PhaseIdentity start = identifyPhase(n, t, p, y);
  if (!start.evaluated) return PairLine::Undecided;
  double before = densityAt(start, p), tNow = t, pNow = p, step = -kBandFirst;
  const double widest = std::log(kPairWidest);
  std::int32_t taken = 0, missed = 0;
  bool missedLast = false;
  while (taken < kPairSteps && missed < kBandMisses && pNow * std::exp(step) >= p * kPairFloor) {
    for (std::size_t i = 0; i < nn; ++i) mid[i] = 0.5 * (x[i] + y[i]);
    const double slope = bandSlope(n, tNow, pNow, x, y, lx, ly);
    if (!std::isfinite(slope)) return PairLine::Undecided;
    const double at = pNow * std::exp(step), tAt = tNow + slope * step;
    if (!(tAt > 0.0)) return PairLine::Undecided;
    std::copy(x.begin(), x.end(), nx.begin());
    std::copy(y.begin(), y.end(), ny.begin());
    std::array<double, kSplitPhases> beta{0.5, 0.5, 0.0};
    const bool split = convergeSplit(n, tAt, at, mid, 2, work->rows, beta) &&
                       beta[1] > kLineShare && beta[1] < 1.0 - kLineShare &&
                       phaseDistance(nn, nx, ny) > kBandCollapsed;
    const PhaseIdentity ix = split ? identifyPhase(n, tAt, at, nx) : PhaseIdentity{};
    const PhaseIdentity iy = split ? identifyPhase(n, tAt, at, ny) : PhaseIdentity{};
    const bool yLighter = ix.evaluated && iy.evaluated && lighterPhase(iy, ix);
    const PhaseIdentity& lighter = yLighter ? iy : ix;
    const double now = split && ix.evaluated && iy.evaluated ? densityAt(lighter, at) : 0.0;
    const double change = before > 0.0 ? std::fabs(now - before) / before : 0.0;
    if (!(now > 0.0) || change > kPairBreak) {
      // A step that did not converge inside the phases, or across which the lighter phase's
      // density jumped, is taken again at half its size; a jump that stays is a break.
      if (step < -kBandNarrowest) {
        step *= 0.5;
        ++missed;
        missedLast = true;
        continue;
      }
      return now > 0.0 ? PairLine::Break : PairLine::Undecided;
    }
    const std::span<const double> up = yLighter ? ny : nx, down = yLighter ? nx : ny;
    for (std::size_t i = 0; i < nn; ++i) {
      mid[i] = 0.5 * (up[i] + down[i]);
      lnk[i] =
          std::log(std::max(up[i], kPairFractionFloor) / std::max(down[i], kPairFractionFloor));
    }
    if (otherSplitBeside(n, tAt, at, mid, down, up, lnk, std::span<double>(work->sx.data(), nn),
                         std::span<double>(work->sy.data(), nn))) {
      return PairLine::Break;
    }
    if (lighter.vapour) return PairLine::Vapour;
    std::copy(down.begin(), down.end(), x.begin());
    std::copy(up.begin(), up.end(), y.begin());
    before = now;
    tNow = tAt;
    pNow = at;
    ++taken;
    // A step that had to be halved is not lengthened at once: its band is no wider below.
    const double most = missedLast ? 1.0 : 2.0;
    const double scale = change > 0.0 ? std::clamp(kPairChange / change, 0.5, most) : most;
    step = std::max(step * scale, widest);
    missedLast = false;
  }
  return PairLine::Ends;
}

}  // namespace

FluidSide pairLineSide(std::int32_t n, double t, double p, std::span<const double> light,
                       std::span<const double> dense) {
  PairLine pl = followPairLine(n, t, p, light, dense);
  // A line that could not be followed at its own temperature is followed along its band.
  if (pl == PairLine::Undecided && followPairBand(n, t, p, light, dense) == PairLine::Vapour) {
    pl = PairLine::Vapour;
  }
  switch (pl) {
    case PairLine::Vapour:
      return FluidSide::Vapour;
    case PairLine::Break:
    case PairLine::Ends:
      return FluidSide::Liquid;
    case PairLine::Undecided:
      break;
  }
  return FluidSide::Undecided;
}

bool pairLineBreaks(std::int32_t n, double t, double p, std::span<const double> light,
                    std::span<const double> dense) {
  return followPairLine(n, t, p, light, dense) == PairLine::Break;
}
}  // namespace multiphase
