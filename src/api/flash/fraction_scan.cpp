// A scan of the vapour fraction along the temperature at the feed's pressure.
#include "api/flash/fraction_scan.hpp"

#include <algorithm>
#include <cmath>

#include "api/flash/fraction_word_miss.hpp"
#include "api/flash/unit_conversions.hpp"

namespace api_flash {
namespace {

using namespace strvec;

constexpr std::int32_t kScanFixedStateFlash = 1;  // UFLSH: T and P given
constexpr int kScanLastLevel = 128;
// A fraction further than this from VFRAC beside a flash that meets it exactly, the two
// temperatures next to each other, lies across a jump.
constexpr double kScanJumpMiss = 1e-3;

// The distance (K) of the scan's level K from its start: 1 K steps to 64 K, 2 K steps to
// 128 K, 4 K steps to 256 K.
double scanOffsetOf(int k) {
  if (k <= 64) return k;
  if (k <= 96) return 64.0 + 2.0 * (k - 64);
  return 128.0 + 4.0 * (k - 96);
}

}  // namespace

// The fixed-state flash of the feed at T (K): its UFLSH status, and where it answered (0) F, its
// vapour fraction less VFRAC, and H, its enthalpy (limit units). The feed's T word as it was.
std::int32_t FractionScan::flashAt(double t, StreamVector feed, std::span<float> vap,
                                   std::span<float> liq, std::span<float> wat,
                                   std::span<float> kvec, double& f, double& h) {
  const float given = feed(kTemperature);
  feed(kTemperature) =
      static_cast<float>(convertUnits(t, kTemperatureClass, kInternalSet, kVectorSet));
  std::int32_t e = 0;
  ++flashes_;
  UFLSH(feed.words(), vap, liq, wat, kvec, kScanFixedStateFlash, e);
  feed(kTemperature) = given;
  if (e != 0) return e;
  const double fv = static_cast<double>(vap[kRate - 1]) / static_cast<double>(feed(kRate));
  lastOnePhase_ = fv == 0.0 || fv == 1.0;
  f = fv - vfrac_;
  h = (static_cast<double>(vap[kEnthalpy - 1]) + liq[kEnthalpy - 1] + wat[kEnthalpy - 1]) *
      kMolarEnthalpyScale;
  return 0;
}

// The flash of the scan's level on SIDE (SIGN +1 above the start, -1 below): true where it meets
// VFRAC (met), or where it and the side's last flash bracket VFRAC, their enthalpies HA < HB.
bool FractionScan::step(Side& side, double sign, StreamVector feed, std::span<float> vap,
                        std::span<float> liq, std::span<float> wat, std::span<float> kvec,
                        double& ha, double& hb) {
  if (side.done) return false;
  const double t = start_ + sign * scanOffsetOf(level_);
  if (t < kLowestTemperature || t > kHighestTemperature) {
    side.done = true;
    return false;
  }
  double f = 0.0, h = 0.0;
  if (const std::int32_t e = flashAt(t, feed, vap, liq, wat, kvec, f, h); e != 0) {
    // Refused for a second liquid at the start, or where the side's fraction was nearing VFRAC.
    if (e == static_cast<std::int32_t>(VectorFlashStatus::SecondLiquid) &&
        (level_ == 0 || (side.answered && side.nearing))) {
      secondLiquidHolds_ = true;
    }
    const bool besideAnswer = side.answered;
    side.answered = false;
    return besideAnswer && bracketBesideRefusal(side, t, feed, vap, liq, wat, kvec, ha, hb);
  }
  if (std::abs(f) <= tol_ && lastTwoPhases(feed, vap, liq, wat)) {
    met_ = true;
    return true;
  }
  const Side last = side;
  const bool nearing =
      last.answered && f != 0.0 && (f < 0.0) == (last.f < 0.0) && std::abs(f) < std::abs(last.f);
  side = {t, f, h, true, false, nearing, lastOnePhase_};
  if (!last.answered) return false;
  return pairBrackets(last, side, feed, vap, liq, wat, kvec, ha, hb) ||
         (probesInside_ && bracketAtEdge(last, side, feed, vap, liq, wat, kvec, ha, hb));
}

// Whether the step between the answered flashes A and B, one holding the feed in one phase and
// the other in two, holds VFRAC inside it: beside a boundary the fraction runs to that of the
// phase the feed is next to (1 beside a dew point), whatever the one-phase flash names the
// fluid, and a fraction met only within a step of the boundary lies across VFRAC from neither
// end. The nitrogen-rich gas at 18,300 kPa holds two phases from 230.9 to 254.1 K, the dense
// gas named a liquid on either side, and 0.999995 only within 0.1 K of either edge: the 1 K
// steps passed over both. The step is bisected towards the boundary; true with HA < HB where
// a two-phase flash there lies across VFRAC from the step's two-phase end.
bool FractionScan::bracketAtEdge(const Side& a, const Side& b, StreamVector feed,
                                 std::span<float> vap, std::span<float> liq, std::span<float> wat,
                                 std::span<float> kvec, double& ha, double& hb) {
  constexpr int kBisections = 24;  // 2^-24 of the step: the temperature word's last places
  if (a.onePhase == b.onePhase) return false;
  const Side& two = a.onePhase ? b : a;
  double inside = two.t, outside = a.onePhase ? a.t : b.t;
  for (int k = 0; k < kBisections; ++k) {
    const double m = 0.5 * (inside + outside);
    double fm = 0.0, hm = 0.0;
    if (flashAt(m, feed, vap, liq, wat, kvec, fm, hm) != 0) return false;
    if (lastOnePhase_) {
      outside = m;
      continue;
    }
    const Side at{m, fm, hm, true, false, false, false};
    if ((fm == 0.0) != (two.f == 0.0) || (fm < 0.0) != (two.f < 0.0))
      return pairBrackets(two, at, feed, vap, liq, wat, kvec, ha, hb);
    inside = m;
  }
  return false;
}

// Whether the answered flashes A and B bracket VFRAC: their enthalpies HA < HB.
bool FractionScan::pairBrackets(const Side& a, const Side& b, StreamVector feed,
                                std::span<float> vap, std::span<float> liq, std::span<float> wat,
                                std::span<float> kvec, double& ha, double& hb) {
  // Bisections that carry a flash meeting VFRAC exactly onto the other end of its pair.
  constexpr int kScanNarrowings = 24;
  // A crossing: the fractions on either side of VFRAC, or one of them at it exactly.
  const bool crossed =
      (a.f == 0.0) != (b.f == 0.0) || (a.f != 0.0 && b.f != 0.0 && (a.f < 0.0) != (b.f < 0.0));
  if (!crossed) return false;
  // A pair one of whose flashes meets VFRAC exactly (a one-phase state at a fraction of 0 or
  // 1) holds every state between it and the boundary: its end is carried next to the other
  // flash, so that the search answers on the boundary and not anywhere past it.
  // Where a flash between them is refused, the boundary is not found and the pair is no
  // bracket.
  Side exact = b.f == 0.0 ? b : a, other = b.f == 0.0 ? a : b;
  const bool narrowed = (exact.f == 0.0) != (other.f == 0.0);
  for (int k = 0; narrowed && k < kScanNarrowings; ++k) {
    const double m = 0.5 * (exact.t + other.t);
    double fm = 0.0, hm = 0.0;
    if (flashAt(m, feed, vap, liq, wat, kvec, fm, hm) != 0) return false;
    (fm == 0.0 ? exact : other) = {m, fm, hm, true, false, false, lastOnePhase_};
  }
  // Carried next to each other, a fraction that still lies far from VFRAC beside the exact one
  // jumps there (the flash names one fluid a liquid on one side and a vapour on the other):
  // that is no boundary.
  if (narrowed && std::abs(other.f) > kScanJumpMiss) return false;
  ha = std::min(exact.h, other.h);
  hb = std::max(exact.h, other.h);
  bracketA_ = exact;
  bracketB_ = other;
  return ha < hb;
}

// The temperature word of T (K): neighbouring words bound the bisection of wordMeeting.
float FractionScan::wordOf(double t) {
  return static_cast<float>(convertUnits(t, kTemperatureClass, kInternalSet, kVectorSet));
}

// Whether the last flash of flashAt holds two phases, each at least the floor of the feed.
bool FractionScan::lastTwoPhases(StreamVector feed, std::span<const float> vap,
                                 std::span<const float> liq, std::span<const float> wat) const {
  constexpr double kPhaseFloor = 1e-6;  // the least share a flash shows as a phase
  if (lastOnePhase_) return false;
  const double rate = feed(kRate);
  for (const std::span<const float> v : {vap, liq, wat}) {
    const double share = static_cast<double>(v[kRate - 1]) / rate;
    if (share > 0.0 && share < kPhaseFloor) return false;
  }
  return true;
}

FractionScan::WordOutcome FractionScan::wordMeeting(double tol, StreamVector feed,
                                                    std::span<float> vap, std::span<float> liq,
                                                    std::span<float> wat, std::span<float> kvec) {
  Side below = bracketA_.f < 0.0 ? bracketA_ : bracketB_;
  Side above = bracketA_.f < 0.0 ? bracketB_ : bracketA_;
  if (!(below.f < 0.0) || !(above.f > 0.0) || (below.onePhase && above.onePhase))
    return WordOutcome::None;
  // One end holding one phase (a dense fluid named a liquid or a vapour past the boundary): the
  // step is bisected towards the boundary until a two-phase flash lies across VFRAC from the
  // two-phase end.
  if (below.onePhase || above.onePhase) {
    Side& two = below.onePhase ? above : below;
    Side& one = below.onePhase ? below : above;
    if (!twoPhaseAcross(two, one, feed, vap, liq, wat, kvec)) return WordOutcome::None;
  }
  return wordsBetween(tol, below, above, feed, vap, liq, wat, kvec);
}

// Bisects the step from TWO, a two-phase flash, to ONE, a one-phase flash, towards the boundary
// between them: true where a two-phase flash there lies across VFRAC from TWO, which it then
// replaces ONE as (TWO left as the nearest two-phase flash on its own side).
bool FractionScan::twoPhaseAcross(Side& two, Side& one, StreamVector feed, std::span<float> vap,
                                  std::span<float> liq, std::span<float> wat,
                                  std::span<float> kvec) {
  constexpr int kBisections = 40;  // from a 1 K step to the words' last places, and beyond
  for (int k = 0; k < kBisections; ++k) {
    const double m = 0.5 * (two.t + one.t);
    if (wordOf(m) == wordOf(two.t) || wordOf(m) == wordOf(one.t)) return false;
    double f = 0.0, h = 0.0;
    if (flashAt(m, feed, vap, liq, wat, kvec, f, h) != 0) return false;
    const Side at{m, f, h, true, false, false, lastOnePhase_};
    if (at.onePhase) {
      one = at;
    } else if ((f < 0.0) == (two.f < 0.0)) {
      two = at;
    } else {
      one = at;
      return true;
    }
  }
  return false;
}

// The two-phase flashes BELOW and ABOVE VFRAC bisected to neighbouring temperature words
// (wordMeeting).
FractionScan::WordOutcome FractionScan::wordsBetween(double tol, Side below, Side above,
                                                     StreamVector feed, std::span<float> vap,
                                                     std::span<float> liq, std::span<float> wat,
                                                     std::span<float> kvec) {
  constexpr int kBisections = 40;  // from a 1 K step to the words' last places, and beyond
  // To neighbouring words, then the nearer of the two flashed again: the vectors hold it.
  double f = 0.0, h = 0.0;
  for (int k = 0; k < kBisections; ++k) {
    const double m = 0.5 * (below.t + above.t);
    if (wordOf(m) == wordOf(below.t) || wordOf(m) == wordOf(above.t)) {
      const Side& nearer = std::abs(below.f) < std::abs(above.f) ? below : above;
      if (std::abs(nearer.f) <= tol && flashAt(nearer.t, feed, vap, liq, wat, kvec, f, h) == 0 &&
          std::abs(f) <= tol && lastTwoPhases(feed, vap, liq, wat)) {
        return WordOutcome::Met;
      }
      noteFractionWordMiss(below.f + vfrac_, above.f + vfrac_, true);
      return WordOutcome::Words;
    }
    if (flashAt(m, feed, vap, liq, wat, kvec, f, h) != 0 || !lastTwoPhases(feed, vap, liq, wat))
      return WordOutcome::None;
    if (f == 0.0) return WordOutcome::Met;
    (f < 0.0 ? below : above) = {m, f, h, true, false, false, false};
  }
  return WordOutcome::None;
}

// The answered flash of SIDE next to the refused one at T: the fraction can pass VFRAC between
// them, in states the route answers (a wet feed at 857 kPa holds 0.9382051 at 380 K and is
// refused for a second liquid at 379 K). The temperatures between them are bisected towards the
// refused one; true with HA < HB where an answered flash there lies across VFRAC from SIDE's.
bool FractionScan::bracketBesideRefusal(const Side& side, double t, StreamVector feed,
                                        std::span<float> vap, std::span<float> liq,
                                        std::span<float> wat, std::span<float> kvec, double& ha,
                                        double& hb) {
  constexpr int kBisections = 24;  // 2^-24 of the step: the temperature word's last places
  Side answered = side;
  double refused = t;
  for (int k = 0; k < kBisections; ++k) {
    const double m = 0.5 * (answered.t + refused);
    double fm = 0.0, hm = 0.0;
    if (flashAt(m, feed, vap, liq, wat, kvec, fm, hm) != 0) {
      refused = m;
      continue;
    }
    const Side at{m, fm, hm, true, false, false, lastOnePhase_};
    if ((fm == 0.0) != (answered.f == 0.0) || (fm < 0.0) != (answered.f < 0.0))
      return pairBrackets(answered, at, feed, vap, liq, wat, kvec, ha, hb);
    answered = at;
  }
  return false;
}

bool FractionScan::next(StreamVector feed, std::span<float> vap, std::span<float> liq,
                        std::span<float> wat, std::span<float> kvec, double& ha, double& hb) {
  while (level_ <= kScanLastLevel && !(up_.done && down_.done)) {
    bool found = false;
    if (level_ == 0) {
      // The start itself begins both sides.
      const bool met = step(up_, 1.0, feed, vap, liq, wat, kvec, ha, hb) && met_;
      down_ = up_;
      ++level_;
      if (met) return true;
      continue;
    }
    if (upNext_) {
      found = step(up_, 1.0, feed, vap, liq, wat, kvec, ha, hb);
      upNext_ = false;
    } else {
      found = step(down_, -1.0, feed, vap, liq, wat, kvec, ha, hb);
      upNext_ = true;
      ++level_;
    }
    if (found) return true;
  }
  return false;
}

}  // namespace api_flash
