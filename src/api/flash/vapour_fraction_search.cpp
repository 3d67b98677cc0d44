// The flash to a given vapour fraction: a root search on the feed's enthalpy.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>

#include "api/flash/debug_listing.hpp"
#include "api/flash/fraction_trial.hpp"
#include "api/flash/fraction_word_miss.hpp"
#include "api/flash/kept_resets.hpp"
#include "api/flash/root_search.hpp"
#include "api/flash/stream_vector.hpp"
#include "flash/free_water_names.hpp"
#include "platform/platform.hpp"
#include "services/kept_values.hpp"

namespace api_flash {
namespace {

constexpr std::int32_t kFixedStateFlash = 1;         // UFLSH: T and P given
constexpr std::int32_t kDewPointFlash = 5;           // UFLSH: the dew point at P
constexpr std::int32_t kBubblePointFlash = 7;        // UFLSH: the bubble point at P
constexpr double kLimitScale = kFractionLimitScale;  // the limits are the enthalpy word times this
// A converged search whose fraction misses the target by more than this (or TOL when larger)
// ended on a jump of the fraction, not at the fraction asked for.
constexpr double kJumpMiss = 1e-3;

// The trial of the search in progress.
struct FractionSearch {
  double x = 0.0;       // trial enthalpy, limit units
  double vfcalc = 0.0;  // the trial's vapour fraction
  double f = 0.0;       // VFRAC - VFCALC
};
FractionSearch trial;

// The last trial on either side of the target: the vapour fraction above it (F < 0) and
// below it (F > 0); and F at the lower and the upper end of the search's interval.
struct FractionSides {
  double above = 0.0, below = 0.0;
  double fAbove = 0.0, fBelow = 0.0;
  bool hasAbove = false, hasBelow = false;
  double fLower = 0.0, fUpper = 0.0;
  double failed = 0.0;  // the trial whose enthalpy flash failed (FlashFailed)
  bool hasFailed = false;
};

enum class FractionOutcome { Found, Jump, ScanLimit, BracketLimit, FlashFailed };

// Whether the enthalpy words of the trials X1 and X2 (limit units) leave none between them:
// the flash takes the enthalpy in single precision, so no trial between them gives another
// answer.
bool noWordBetween(double x1, double x2) {
  const auto w1 = static_cast<float>(x1 / kLimitScale), w2 = static_cast<float>(x2 / kLimitScale);
  return w1 == w2 || std::nextafter(w1, w2) == w2;
}

}  // namespace

// Reset by every problem open (registered by the layer's install, kept_resets.hpp).
void kept_values::vapourFractionSearch() {
  trial = {};
  forgetFractionWordMiss();
}

namespace {

// The status of a search ended by a trial whose enthalpy flash failed with UFLSH status E:
// -(1000 + E), but a trial refused for a second liquid the set cannot report gives the flash's
// own -110, as every other search does (-1010 is the scan's limit).
std::int32_t fractionFlashStatus(std::int32_t e) {
  return e == static_cast<std::int32_t>(VectorFlashStatus::SecondLiquid) ? kFractionSecondLiquid
                                                                         : kFractionFlashBase - e;
}

// The enthalpies of the limits that are saturation points (NaN where a limit is not): the
// bubble point's state is the saturated liquid and the dew point's the saturated vapour.
struct SaturationLimits {
  double bubble = std::numeric_limits<double>::quiet_NaN();
  double dew = std::numeric_limits<double>::quiet_NaN();
};

// The vapour fraction of the trial at X (limit units) where X is a saturation limit and the
// enthalpy flash there answered one phase holding the whole feed: 0 at the bubble point, 1 at
// the dew point. The name the flash gives that one phase is no guide there: beside the
// cricondentherm the saturated vapour is dense and is named a liquid, and its fraction read as
// 0 left both limits on one side of a target just below 1 (the NGL of ethane to n-pentane at
// 5178 kPa, fraction 0.9645 within 0.08 K of its dew point, refused -1010 from some starts).
// NaN where X is no saturation limit or the flash split the feed.
double saturationFraction(double x, const SaturationLimits& limits, std::span<const float> vap,
                          std::span<const float> liq, std::span<const float> wat) {
  constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();
  if (x != limits.bubble && x != limits.dew) return kUnknown;
  const bool vapour = vap[strvec::kRate - 1] > 0.0F, liquid = liq[strvec::kRate - 1] > 0.0F;
  if (!(wat[strvec::kRate - 1] == 0.0F && vapour != liquid)) return kUnknown;
  return x == limits.dew ? 1.0 : 0.0;
}

// The limit ended a bracket whose two sides (SIDES) have enthalpy words next to each other, so
// that no trial between them gives another flash, and one of them holds the fraction within
// MISS: the search can come no closer, and that side, the closer one, is its answer. Its flash
// is taken again (the vectors held the last trial's) into TRIAL; false where neither side is
// within MISS or that flash fails. The root search bisected the bracket in double precision
// after the words stopped splitting it, each trial the same flash, until its limit: carbon
// dioxide / propane / water at 500 kPa, half of it water, whose fraction 0.5 lies at the
// propane's dew point, was refused (-1020) with a trial 1.5e-6 from it in hand.
bool closestBesideWords(double vfrac, double miss, const FractionSides& sides, StreamVector feed,
                        std::span<float> feedWords, std::span<float> vap, std::span<float> liq,
                        std::span<float> wat, std::span<float> kvec) {
  if (!sides.hasAbove || !sides.hasBelow || !noWordBetween(sides.above, sides.below)) return false;
  const bool aboveCloser = std::abs(sides.fAbove) <= std::abs(sides.fBelow);
  if (!(std::abs(aboveCloser ? sides.fAbove : sides.fBelow) <= miss)) return false;
  const double x = aboveCloser ? sides.above : sides.below;
  double f = 0.0;
  std::int32_t e = 0;
  if (!fractionTrial(TrialUse::Answer, x, vfrac, feed, feedWords, vap, liq, wat, kvec, f, e))
    return false;
  trial.x = x;
  trial.f = f;
  trial.vfcalc = vfrac - f;
  return true;
}

// One root search of the vapour fraction VFRAC on the enthalpies [XA, XB] (limit units) with
// at most LIMIT trials: enthalpy flashes of the feed, whose vectors hold the last trial's; a
// trial at a saturation limit of SATURATION takes that limit's fraction (saturationFraction).
// CALLS counts the trials; SIDES the last trial on each side of the target; IERR the status
// of a failed enthalpy flash. The search is a jump where its bracket closes on a vapour
// fraction still more than 0.001 (or TOL when larger) from VFRAC, or on two trials whose
// enthalpy words are next to each other with the fraction that far on both.
FractionOutcome searchFraction(int unit, double vfrac, std::int32_t limit, double tol, double xa,
                               double xb, const SaturationLimits& saturation, StreamVector feed,
                               std::span<float> feedWords, std::span<float> vap,
                               std::span<float> liq, std::span<float> wat, std::span<float> kvec,
                               std::int32_t& calls, FractionSides& sides, std::int32_t& ierr) {
  const double miss = std::max(tol, kJumpMiss);
  std::int32_t istate = static_cast<std::int32_t>(RootSearchState::Start);
  for (;;) {
    // One step of the search.
    ROOTRC(istate, xa, xb, tol, trial.x, trial.f, limit);
    switch (static_cast<RootSearchState>(istate)) {
      case RootSearchState::Evaluate: {
        // The flash at the trial enthalpy and its vapour fraction.
        ++calls;
        std::int32_t e = 0;
        if (!fractionTrial(TrialUse::Search, trial.x, vfrac, feed, feedWords, vap, liq, wat, kvec,
                           trial.f, e)) {
          ierr = fractionFlashStatus(e);
          sides.failed = trial.x;
          sides.hasFailed = true;
          return FractionOutcome::FlashFailed;
        }
        if (const double known = saturationFraction(trial.x, saturation, vap, liq, wat);
            !std::isnan(known)) {
          trial.f = vfrac - known;
        }
        trial.vfcalc = vfrac - trial.f;
        listAfter(unit, " Iter = ", calls);
        listAfter(unit, " Error = ", trial.f);
        if (trial.x == std::min(xa, xb)) sides.fLower = trial.f;
        if (trial.x == std::max(xa, xb)) sides.fUpper = trial.f;
        if (trial.f < 0.0) {
          sides.above = trial.x, sides.fAbove = trial.f, sides.hasAbove = true;
        } else if (trial.f > 0.0) {
          sides.below = trial.x, sides.fBelow = trial.f, sides.hasBelow = true;
        }
        if (sides.hasAbove && sides.hasBelow && noWordBetween(sides.above, sides.below)) {
          if (std::abs(sides.fAbove) > miss && std::abs(sides.fBelow) > miss)
            return FractionOutcome::Jump;
          // The bracket's enthalpy words are next to each other and the trial misses TOL: a
          // trial between them is one of the same two words, whose flash differs only by where
          // the route's enthalpy search started. Near a critical point such trials land up to
          // 7e-4 apart in the fraction, on either side of VFRAC, and the search bisected them
          // in double precision until its trials' K-value calls were spent (ethylene / ethane
          // at 4950 kPa, 0.7, on 41 = 3 without liquid-liquid K-values: -1010, though the
          // temperature word beside the fraction meets a TOL of 1e-5). The closer side ends
          // the search, to be judged against TOL by the fixed-state flashes at its word.
          if (std::abs(trial.f) > tol) {
            return closestBesideWords(vfrac, miss, sides, feed, feedWords, vap, liq, wat, kvec)
                       ? FractionOutcome::Found
                       : FractionOutcome::BracketLimit;
          }
        }
        break;
      }
      case RootSearchState::Converged:
        // The vectors hold the flash at the last trial. The search also ends on a bracket it
        // cannot split and on a zero step: short of TOL where the single-precision words or
        // a steep fraction leave no closer trial, but where the fraction jumps past the
        // target the last trial's fraction is far from the one asked for.
        return std::abs(trial.f) <= miss ? FractionOutcome::Found : FractionOutcome::Jump;
      case RootSearchState::ScanLimit:
        return FractionOutcome::ScanLimit;
      default:
        return closestBesideWords(vfrac, miss, sides, feed, feedWords, vap, liq, wat, kvec)
                   ? FractionOutcome::Found
                   : FractionOutcome::BracketLimit;
    }
  }
}

// The answered trials of one side of a refused region, each nearer the region than the one
// before, as U: the trial's F times the sign of F at the side's end, above 0 on that side of the
// target. A valley is three trials in a row whose middle one has the least U: the fraction comes
// nearer the target there than on either side of it, and may pass it between them, where the
// bisection towards the region went on past (the carbon dioxide with 3000 ppm water at
// 7000 kPa: above the region where a water-rich liquid forms beside the dioxide's liquid, the
// vapour fraction falls by 3e-6 over some 2 % of the enthalpies before it rises to 1).
struct SideValley {
  std::array<double, 3> x{}, u{};  // the last three answered trials, the newest last
  int count = 0;
  std::array<double, 3> vx{}, vu{};  // the valley whose middle U is the least so far
  bool found = false;

  void add(double xi, double ui) {
    x = {x[1], x[2], xi};
    u = {u[1], u[2], ui};
    count = std::min(count + 1, 3);
    if (count == 3 && u[1] < u[0] && u[1] < u[2] && (!found || u[1] < vu[1])) {
      vx = x;
      vu = u;
      found = true;
    }
  }
};

// Two valley walls within this of the floor show nothing the fraction's single-precision words
// can tell from noise (a few units of the last place of a fraction near 1).
constexpr double kValleyNoise = 2.5e-7;
constexpr double kGoldenStep = 0.3819660112501051;  // (3 - sqrt(5)) / 2

// What the look beside a failed trial gave: nothing, a bracket of the target, or a trial that
// meets it to TOL (in TRIAL, its flash in the vectors).
enum class Beside { None, Bracket, Met };

// Looks inside the VALLEY of one side (U = F times SIGN, above 0 on that side) for the target:
// each trial splits the wider of the valley's two parts at the golden section from its floor,
// and the valley closes on the floor until a trial meets the target to TOL (Met) or has U below
// 0 (Bracket: XA, XB between it and the floor), the walls stand no higher than the words can
// tell, or no trial is left (LIMIT less CALLS). A trial whose flash fails ends the look.
Beside bracketInValley(double vfrac, double tol, const SideValley& valley, double sign,
                       std::int32_t limit, StreamVector feed, std::span<float> feedWords,
                       std::span<float> vap, std::span<float> liq, std::span<float> wat,
                       std::span<float> kvec, std::int32_t& calls, double& xa, double& xb) {
  double a = valley.vx[0], b = valley.vx[1], c = valley.vx[2];
  double ua = valley.vu[0], ub = valley.vu[1], uc = valley.vu[2];
  while (calls < limit && (ua - ub > kValleyNoise || uc - ub > kValleyNoise)) {
    const bool towardsC = std::abs(c - b) > std::abs(b - a);
    const double far = towardsC ? c : a;
    if (noWordBetween(b, far)) return Beside::None;
    const double x = b + kGoldenStep * (far - b);
    ++calls;
    double f = 0.0;
    std::int32_t e = 0;
    if (!fractionTrial(TrialUse::Search, x, vfrac, feed, feedWords, vap, liq, wat, kvec, f, e))
      return Beside::None;
    if (std::abs(f) <= tol) {
      trial = {x, vfrac - f, f};
      return Beside::Met;
    }
    const double ux = f * sign;
    if (ux < 0.0) {
      xa = std::min(x, b);
      xb = std::max(x, b);
      return Beside::Bracket;
    }
    if (ux < ub) {
      // X is the new floor; the floor so far becomes the wall on its side.
      (towardsC ? a : c) = b;
      (towardsC ? ua : uc) = ub;
      b = x;
      ub = ux;
    } else {
      (towardsC ? c : a) = x;
      (towardsC ? uc : ua) = ux;
    }
  }
  return Beside::None;
}

// A bracket beside a trial whose enthalpy flash failed: SIDES hold the trials on either side
// of the target (BELOW with F > 0, ABOVE with F < 0) and the failed one between them, where no
// state of the route has the enthalpy (the flash names a phase a vapour on one side of a
// temperature and a liquid on the other, and their enthalpies leave a gap between them). From
// each side in turn, the failed trial's neighbourhood is bisected towards that side's end until
// a trial gives the other side's sign: the bracket between that trial and the end then holds
// the target without the failed trial. Where both bisections close on the failed trial without
// one, a side's trials may still show a valley, where the fraction turns back towards the
// target between two of them: the valley is searched for the target (bracketInValley). XA, XB
// the bracket; None when neither side gives one within the trials left (LIMIT less CALLS).
Beside bracketBesideFailure(double vfrac, double tol, const FractionSides& sides,
                            std::int32_t limit, StreamVector feed, std::span<float> feedWords,
                            std::span<float> vap, std::span<float> liq, std::span<float> wat,
                            std::span<float> kvec, std::int32_t& calls, double& xa, double& xb) {
  const double lo = std::min(sides.below, sides.above), hi = std::max(sides.below, sides.above);
  if (!sides.hasFailed || !(sides.failed > lo && sides.failed < hi)) return Beside::None;
  const bool belowIsLow = sides.below < sides.above;
  std::array<SideValley, 2> valleys;
  std::array<double, 2> signs{};
  for (const bool fromLow : {true, false}) {
    double end = fromLow ? lo : hi;
    double fEnd = fromLow == belowIsLow ? sides.fBelow : sides.fAbove;
    const double sign = fEnd < 0.0 ? -1.0 : 1.0;
    SideValley& valley = valleys[fromLow ? 0 : 1];
    signs[fromLow ? 0 : 1] = sign;
    valley.add(end, fEnd * sign);
    double failed = sides.failed;
    while (calls < limit && !noWordBetween(end, failed)) {
      const double m = 0.5 * (end + failed);
      ++calls;
      double f = 0.0;
      std::int32_t e = 0;
      if (!fractionTrial(TrialUse::Search, m, vfrac, feed, feedWords, vap, liq, wat, kvec, f, e)) {
        failed = m;
      } else if ((f < 0.0) == (fEnd < 0.0) && f != 0.0) {
        end = m;
        fEnd = f;
        valley.add(m, f * sign);
      } else {
        xa = std::min(end, m);
        xb = std::max(end, m);
        return Beside::Bracket;
      }
    }
  }
  // Neither side's bisection gave a bracket: the valleys its trials show, once both are done.
  for (std::size_t k = 0; k < valleys.size(); ++k) {
    if (!valleys[k].found) continue;
    if (const Beside b = bracketInValley(vfrac, tol, valleys[k], signs[k], limit, feed, feedWords,
                                         vap, liq, wat, kvec, calls, xa, xb);
        b != Beside::None) {
      return b;
    }
  }
  return Beside::None;
}

// A limit whose own flash fails (HMIN from a flash of another route, at a state this route
// refuses for a second liquid: the plant's gas with 0.1 % water at 5000 kPa from 250 K, where
// it forms three phases below 296 K) leaves the search no trial to start from. From the other
// limit OTHER, whose flash must answer, the enthalpies towards the failed limit FAILED are
// bisected for the answered trial nearest it, NEAREST: the search goes on between it and
// OTHER. Two answered trials in a row of that bisection on either side of the target hold it
// between them without the failed region: they are kept as BRACKET (the first such pair, the
// one nearest OTHER), for the search to try first. False where OTHER's flash fails or no trial
// between them answers within the trials left (LIMIT less CALLS).
bool answeredLimit(double vfrac, double failed, double other, std::int32_t limit, StreamVector feed,
                   std::span<float> feedWords, std::span<float> vap, std::span<float> liq,
                   std::span<float> wat, std::span<float> kvec, std::int32_t& calls,
                   double& nearest, std::pair<double, double>& bracket, bool& bracketed) {
  double f = 0.0;
  std::int32_t e = 0;
  bracketed = false;
  if (calls >= limit) return false;
  ++calls;
  if (!fractionTrial(TrialUse::Search, other, vfrac, feed, feedWords, vap, liq, wat, kvec, f, e))
    return false;
  nearest = other;
  double fNearest = f;
  while (calls < limit && !noWordBetween(failed, nearest)) {
    const double m = 0.5 * (failed + nearest);
    ++calls;
    if (!fractionTrial(TrialUse::Search, m, vfrac, feed, feedWords, vap, liq, wat, kvec, f, e)) {
      failed = m;
      continue;
    }
    if (!bracketed && (f < 0.0) != (fNearest < 0.0)) {
      bracket = {std::min(m, nearest), std::max(m, nearest)};
      bracketed = true;
    }
    nearest = m;
    fNearest = f;
  }
  return nearest != other;
}

// The fixed-state flash shows a phase only once it holds this share of the feed.
constexpr double kPhaseFloor = 1e-6;

// Whether a phase of the vectors holds some of the feed but less than the floor.
bool holdsTracePhase(StreamVector feed, std::span<const float> vap, std::span<const float> liq,
                     std::span<const float> wat) {
  const double rate = feed(strvec::kRate);
  for (const std::span<const float> v : {vap, liq, wat}) {
    const double share = static_cast<double>(v[strvec::kRate - 1]) / rate;
    if (share > 0.0 && share < kPhaseFloor) return true;
  }
  return false;
}

// The feed's vapour fraction in the vectors of the last flash.
double vapourFraction(StreamVector feed, std::span<const float> vap) {
  return static_cast<double>(vap[strvec::kRate - 1]) / static_cast<double>(feed(strvec::kRate));
}

// One flash of the feed of TYPE from (or at) the temperature word T: true where it answers with
// the fraction VFRAC to TOL, a T within kSaturationReach of T where it is a saturation point,
// and (with TRACEFREE) no phase below the floor; E its status.
bool candidateMeets(std::int32_t type, float t, double vfrac, double tol, bool traceFree,
                    StreamVector feed, std::span<float> feedWords, std::span<float> vap,
                    std::span<float> liq, std::span<float> wat, std::span<float> kvec,
                    std::int32_t& e) {
  constexpr double kSaturationReach = 1e-3;  // of the temperature
  const float given = feed(strvec::kTemperature);
  feed(strvec::kTemperature) = t;
  e = 0;
  UFLSH(feedWords, vap, liq, wat, kvec, type, e);
  feed(strvec::kTemperature) = given;
  if (e != 0 || !(std::abs(vfrac - vapourFraction(feed, vap)) <= tol)) return false;
  const double moved = std::abs(static_cast<double>(vap[strvec::kTemperature - 1]) - t);
  if (type != kFixedStateFlash && !(moved <= kSaturationReach * std::abs(t))) return false;
  return !traceFree || !holdsTracePhase(feed, vap, liq, wat);
}

// VFRAC within TOL of the fraction a saturation limit of LIMITS holds (1 at the dew point, 0 at
// the bubble point): that saturation point, flashed again, where it meets VFRAC to TOL with no
// phase below the floor; its flash is left in the vectors. The search alone can miss it: beside
// the cricondentherm the enthalpy flash at the dew point's enthalpy leaves 3e-4 of the feed a
// liquid, and no trial reaches a fraction of 1 (the NGL of ethane to n-pentane at 5178 kPa).
bool saturationPointMeets(double vfrac, double tol, const SaturationLimits& limits,
                          StreamVector feed, std::span<float> feedWords, std::span<float> vap,
                          std::span<float> liq, std::span<float> wat, std::span<float> kvec) {
  std::int32_t type = 0;
  if (!std::isnan(limits.dew) && std::abs(vfrac - 1.0) <= tol) type = kDewPointFlash;
  if (!std::isnan(limits.bubble) && std::abs(vfrac) <= tol) type = kBubblePointFlash;
  if (type == 0) return false;
  std::int32_t e = 0;
  UFLSH(feedWords, vap, liq, wat, kvec, type, e);
  return e == 0 && std::abs(vfrac - vapourFraction(feed, vap)) <= tol &&
         !holdsTracePhase(feed, vap, liq, wat);
}

// The answer of the search holds no phase below the floor: a trial is an enthalpy flash whose
// own search can end beside a boundary with a trace of the other phase (a vapour fraction of 1
// with a liquid of 1.1e-7 of the feed; the plant's gas without water at 5000 kPa, fraction 1:
// 2e-10). Where the rest of the feed is one phase, the saturation point on that side (the dew
// point beside a trace of liquid or water, the bubble point beside a trace of vapour) is the
// state with the trace incipient and not returned; it stands for the trial where it lies
// beside it and meets VFRAC to TOL. Else the fixed-state flash at the trial's temperature and
// pressure, the route's own answer there, where that meets VFRAC to TOL (on a checked route it
// can itself show a phase below the floor). 0, or the status: the fixed-state flash failed (as
// a trial's would), or it misses VFRAC, where the fraction jumps past it at the floor
// (kFractionJump). The feed's T word as it was.
std::int32_t heldToPhaseFloor(double vfrac, double tol, StreamVector feed,
                              std::span<float> feedWords, std::span<float> vap,
                              std::span<float> liq, std::span<float> wat, std::span<float> kvec) {
  if (!holdsTracePhase(feed, vap, liq, wat)) return 0;
  const float t = vap[strvec::kTemperature - 1];
  const double fv = vapourFraction(feed, vap);
  const std::int32_t saturation =
      fv > 1.0 - kPhaseFloor ? kDewPointFlash : (fv < kPhaseFloor ? kBubblePointFlash : 0);
  std::int32_t e = 0;
  if (saturation != 0 &&
      candidateMeets(saturation, t, vfrac, tol, true, feed, feedWords, vap, liq, wat, kvec, e)) {
    return 0;
  }
  if (candidateMeets(kFixedStateFlash, t, vfrac, tol, false, feed, feedWords, vap, liq, wat, kvec,
                     e)) {
    return 0;
  }
  return e != 0 ? fractionFlashStatus(e) : kFractionJump;
}

// The fixed-state flash of the feed at the temperature word T: its miss F (VFRAC less its
// fraction), or false where it fails. The feed's T word is left at T.
bool fixedStateMiss(float t, double vfrac, StreamVector feed, std::span<float> feedWords,
                    std::span<float> vap, std::span<float> liq, std::span<float> wat,
                    std::span<float> kvec, double& f) {
  feed(strvec::kTemperature) = t;
  std::int32_t e = 0;
  UFLSH(feedWords, vap, liq, wat, kvec, kFixedStateFlash, e);
  if (e != 0) return false;
  f = vfrac - vapourFraction(feed, vap);
  return true;
}

// How far the answer's vapour fraction may lie from that of the route's own fixed-state flash at
// the temperature word returned: the answer is the state of that temperature to within this.
constexpr double kWordAgreement = 1e-6;

// Whether the route's own fixed-state flash agrees with the enthalpy flash at X (limit units),
// whose answer the vectors hold and whose fraction meets VFRAC to TOL: the fixed-state flash at
// the answer's temperature word meets VFRAC to TOL too, and its fraction lies within
// kWordAgreement of the answer's. The enthalpy flash ends at a temperature between two words
// and returns the word: near a critical point the fraction steps by more than TOL from one word
// to the next, and an answer between them is no state of the temperature it returns (nitrogen /
// n-butane at 0.997 of its critical pressure, fraction 0.5: 2.5e-6 from the split of the word
// returned, where no word meets VFRAC to TOL). Beside a dew point the enthalpy flash can also
// end with the split of another temperature than its own: the NGL of ethane to n-pentane at
// 5178 kPa, fraction 0.999, answered 396.07853 K, where the fixed-state flash gives 0.99939. A
// fixed-state flash that fails judges nothing. Where they agree the enthalpy flash is taken
// again, so the vectors hold it on return (false where it then fails); else they hold a
// fixed-state flash. The feed's T word as it was.
bool fixedStateAgrees(double x, double vfrac, double tol, StreamVector feed,
                      std::span<float> feedWords, std::span<float> vap, std::span<float> liq,
                      std::span<float> wat, std::span<float> kvec) {
  const float given = feed(strvec::kTemperature);
  const float t0 = vap[strvec::kTemperature - 1];
  const double answered = vfrac - vapourFraction(feed, vap);
  double f0 = 0.0;
  const bool agrees = !fixedStateMiss(t0, vfrac, feed, feedWords, vap, liq, wat, kvec, f0) ||
                      (std::abs(f0) <= tol && std::abs(f0 - answered) <= kWordAgreement);
  feed(strvec::kTemperature) = given;
  double f = 0.0;
  std::int32_t e = 0;
  return agrees &&
         fractionTrial(TrialUse::Answer, x, vfrac, feed, feedWords, vap, liq, wat, kvec, f, e);
}

// The answer of the search meets VFRAC to TOL, and the fixed-state flash at its temperature
// agrees (fixedStateAgrees): the search closes on enthalpy words next to each other and takes
// the closer one within 0.001 of VFRAC, but near a critical point the fraction steps between
// neighbouring words by far more than TOL (the nitrogen-rich gas at 0.99 of its critical
// pressure, fraction 0.02: 9.1e-5 off). Where it misses, or the fixed-state flash disagrees,
// the fixed-state flash at the answer's temperature word and at the words beside it, stepped
// out by 1, 2, 4 ... words on either side until the fraction crosses VFRAC and bisected
// between, stands for it where one meets VFRAC to TOL; its flash is left in the vectors. False
// where none does (the fraction steps past VFRAC between neighbouring temperature words too,
// or the flashes fail): the search did not find the fraction asked for. X the answer's
// enthalpy (limit units). The feed's T word as it was.
bool metToTolerance(double x, double vfrac, double tol, StreamVector feed,
                    std::span<float> feedWords, std::span<float> vap, std::span<float> liq,
                    std::span<float> wat, std::span<float> kvec) {
  constexpr int kWidestStep = 16;  // 2^16 words: about 1 % of the temperature
  const float t0 = vap[strvec::kTemperature - 1];
  if (std::abs(vfrac - vapourFraction(feed, vap)) <= tol &&
      fixedStateAgrees(x, vfrac, tol, feed, feedWords, vap, liq, wat, kvec)) {
    return true;
  }
  const float given = feed(strvec::kTemperature);
  const auto at = [&](float t, double& f) {
    return fixedStateMiss(t, vfrac, feed, feedWords, vap, liq, wat, kvec, f);
  };
  float best = t0;
  double fBest = 0.0, fa = 0.0, fb = 0.0, fNearA = 0.0;
  float a = t0, b = t0;
  bool met = false, bracketed = false;
  if (at(t0, fa)) {
    fBest = fa;
    met = std::abs(fa) <= tol;
    for (int k = 0; !met && !bracketed && k <= kWidestStep; ++k) {
      for (const float towards :
           {std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()}) {
        float t = t0;
        for (int w = 0; w < (1 << k); ++w) t = std::nextafter(t, towards);
        double f = 0.0;
        if (!at(t, f)) continue;
        if (std::abs(f) < std::abs(fBest)) best = t, fBest = f;
        if (std::abs(f) <= tol) {
          met = true;
          break;
        }
        if ((f < 0.0) != (fa < 0.0)) {
          b = t, fb = f, bracketed = true;
          break;
        }
      }
    }
  }
  // Between A (the answer's side) and B (across VFRAC), to neighbouring words.
  fNearA = fa;
  bool neighbours = false;
  while (!met && bracketed) {
    const auto m = static_cast<float>(0.5 * (static_cast<double>(a) + static_cast<double>(b)));
    if (m == a || m == b) {
      neighbours = true;
      break;
    }
    double f = 0.0;
    if (!at(m, f)) break;
    if (std::abs(f) < std::abs(fBest)) best = m, fBest = f;
    met = std::abs(f) <= tol;
    ((f < 0.0) == (fa < 0.0) ? a : b) = m;
    ((f < 0.0) == (fa < 0.0) ? fNearA : fb) = f;
  }
  // No word meets VFRAC: the fractions either side of it at neighbouring words, or the nearest.
  if (!met && neighbours) {
    noteFractionWordMiss(vfrac - std::max(fNearA, fb), vfrac - std::min(fNearA, fb), true);
  } else if (!met && fBest != 0.0) {
    noteFractionWordMiss(vfrac - fBest, vfrac - fBest, false);
  }
  if (met && best != feed(strvec::kTemperature)) {
    double f = 0.0;
    met = at(best, f) && std::abs(f) <= tol;
  }
  feed(strvec::kTemperature) = given;
  return met;
}

// Whether the search ended in an answer, whose flash the vectors then hold: the search's own
// (OUTCOME Found), where it meets VFRAC to TOL (metToTolerance); else, for a fraction of 1 or 0,
// the dew or bubble point limit of SATURATION itself, which the search can miss
// (saturationPointMeets).
bool answerFound(int unit, FractionOutcome outcome, double vfrac, double tol,
                 const SaturationLimits& saturation, StreamVector feed, std::span<float> feedWords,
                 std::span<float> vap, std::span<float> liq, std::span<float> wat,
                 std::span<float> kvec) {
  if (outcome == FractionOutcome::Found &&
      metToTolerance(trial.x, vfrac, tol, feed, feedWords, vap, liq, wat, kvec)) {
    return true;
  }
  if (!saturationPointMeets(vfrac, tol, saturation, feed, feedWords, vap, liq, wat, kvec)) {
    return false;
  }
  listLine(unit, " The saturation limit holds the fraction ... ");
  return true;
}

}  // namespace

// A gap between the trials SIDES (a jump of the fraction past the target, or enthalpies whose
// flash fails) inside the limits HMIN, HMAX, where F was FLOWER at the lower limit and FUPPER at
// the upper one. A state with the fraction asked for can still lie on either side of it, where
// the fraction passes the target without a jump but the bracket from the limits did not hold
// it: each side is searched on its own, from its limit to the gap's end on that side (the first
// that answers), with the trials left of the limit; first a side whose ends already hold the
// target between them, then one that must be scanned. Found, FlashFailed (a side's trial
// failed, its status in FLASHSTATUS), or BracketLimit where neither side answers.
FractionOutcome searchBesideGap(int unit, double vfrac, double tol, std::int32_t limit, double hmin,
                                double hmax, const FractionSides& sides, double fLower,
                                double fUpper, const SaturationLimits& saturation,
                                StreamVector feed, std::span<float> feedWords, std::span<float> vap,
                                std::span<float> liq, std::span<float> wat, std::span<float> kvec,
                                std::int32_t& calls, std::int32_t& flashStatus) {
  const bool belowIsLow = sides.below < sides.above;
  const double lowEnd = belowIsLow ? sides.below : sides.above;
  const double highEnd = belowIsLow ? sides.above : sides.below;
  const double fLowEnd = belowIsLow ? sides.fBelow : sides.fAbove;
  const double fHighEnd = belowIsLow ? sides.fAbove : sides.fBelow;
  const double lower = std::min(hmin, hmax), upper = std::max(hmin, hmax);
  std::array<std::pair<double, double>, 2> order{std::pair{lower, lowEnd},
                                                 std::pair{highEnd, upper}};
  const bool lowHolds = (fLower < 0.0) != (fLowEnd < 0.0);
  const bool highHolds = (fHighEnd < 0.0) != (fUpper < 0.0);
  if (highHolds && !lowHolds) std::swap(order[0], order[1]);
  for (const auto& [xa, xb] : order) {
    const std::int32_t left = limit - calls;
    if (left < 3 || !(xa < xb)) continue;
    listLine(unit, " The fraction jumps or fails: searching beside it ... ");
    FractionSides inside;
    const FractionOutcome o =
        searchFraction(unit, vfrac, left, tol, xa, xb, saturation, feed, feedWords, vap, liq, wat,
                       kvec, calls, inside, flashStatus);
    if (o == FractionOutcome::Found || o == FractionOutcome::FlashFailed) return o;
  }
  return FractionOutcome::BracketLimit;
}

void FRACFL(std::int32_t idebug, int iunit, double vfrac, std::int32_t maxit, double tol,
            double hmin, double hmax, std::span<float> feedWords, std::span<float> vap,
            std::span<float> liq, std::span<float> wat, std::span<float> kvec, std::int32_t& ierr,
            FractionLimits known) {
  // 1. Enthalpy flashes, each phase in its flash's own words (the fraction runs on without a
  // jump where the name of a phase beside free water would change); the caller's status stands
  // until one fails.
  const flash::ScopedFlashOwnNames ownNames;
  const int unit = idebug > 0 ? iunit : platform::kNoUnit;
  forgetFractionWordMiss();
  listLine(unit, "Debug from Fracfl ... ");
  const StreamVector feed(feedWords);
  const std::int32_t limit = searchLimit(maxit);
  std::int32_t calls = 0;
  FractionSides sides;
  std::int32_t flashStatus = 0;
  SaturationLimits saturation;
  if (known.bubbleAtMin) saturation.bubble = hmin;
  if (known.dewAtMax) saturation.dew = hmax;
  FractionOutcome outcome =
      searchFraction(unit, vfrac, limit, tol, hmin, hmax, saturation, feed, feedWords, vap, liq,
                     wat, kvec, calls, sides, flashStatus);
  const double fLower = sides.fLower, fUpper = sides.fUpper;
  // A limit whose flash failed before the search had a trial on each side: the search goes on
  // from the answered trial nearest that limit (answeredLimit); first in the bracket its
  // bisection passed over, where the fraction crosses the target between answered trials. The
  // wet gas of the free-water set at 5000 kPa, limits 20,000 kJ/kmol either side of 233 K:
  // below the lower limit's failed region the flash answers again near 14 K with a fraction of
  // 0.965, and the search from there closed on the jump from 0 to it at 59 K instead of the
  // fraction 0.3 between 184 and 233 K.
  if (double nearest = 0.0; outcome == FractionOutcome::FlashFailed &&
                            !(sides.hasAbove && sides.hasBelow) &&
                            (sides.failed == hmin || sides.failed == hmax)) {
    const double other = sides.failed == hmin ? hmax : hmin;
    std::pair<double, double> bracket;
    bool bracketed = false;
    if (answeredLimit(vfrac, sides.failed, other, limit, feed, feedWords, vap, liq, wat, kvec,
                      calls, nearest, bracket, bracketed) &&
        limit - calls >= 3) {
      if (bracketed) {
        listLine(unit, " A limit's flash failed: searching the bracket passed over ... ");
        FractionSides inside;
        std::int32_t insideStatus = 0;
        if (searchFraction(unit, vfrac, limit - calls, tol, bracket.first, bracket.second,
                           saturation, feed, feedWords, vap, liq, wat, kvec, calls, inside,
                           insideStatus) == FractionOutcome::Found) {
          outcome = FractionOutcome::Found;
        }
      }
      if (outcome != FractionOutcome::Found && limit - calls >= 3) {
        listLine(unit, " A limit's flash failed: searching from the nearest answered trial ... ");
        sides = FractionSides{};
        outcome = searchFraction(unit, vfrac, limit - calls, tol, nearest, other, saturation, feed,
                                 feedWords, vap, liq, wat, kvec, calls, sides, flashStatus);
      }
    }
  }
  // 2. A jump: the fraction the flashes give leaps past the target between two enthalpies
  // next to each other (a fluid the flash names a liquid on one side and a vapour on the
  // other): the search goes on beside it (searchBesideGap).
  if (outcome == FractionOutcome::Jump && sides.hasAbove && sides.hasBelow) {
    const FractionOutcome o =
        searchBesideGap(unit, vfrac, tol, limit, hmin, hmax, sides, sides.fLower, sides.fUpper,
                        saturation, feed, feedWords, vap, liq, wat, kvec, calls, flashStatus);
    if (o == FractionOutcome::Found || o == FractionOutcome::FlashFailed) outcome = o;
  }
  // 3. A trial whose enthalpy flash failed between trials on either side of the target: the
  // search goes on in a bracket beside it (H2S / CO2 / water under the Gibbs route at 8000 kPa,
  // whose flash names the gas beside water two liquids just above the three-phase region: the
  // enthalpies between the two names have no state, and a trial there ended the search with
  // -1001 where the fraction 0.5 lies in the three-phase region below).
  while (outcome == FractionOutcome::FlashFailed && sides.hasAbove && sides.hasBelow) {
    double xa = 0.0, xb = 0.0;
    const Beside beside = bracketBesideFailure(vfrac, tol, sides, limit, feed, feedWords, vap, liq,
                                               wat, kvec, calls, xa, xb);
    if (beside == Beside::Met) {
      outcome = FractionOutcome::Found;
      break;
    }
    if (beside == Beside::None || limit - calls < 3) break;
    listLine(unit, " A trial's flash failed: searching beside it ... ");
    sides = FractionSides{};
    outcome = searchFraction(unit, vfrac, limit - calls, tol, xa, xb, saturation, feed, feedWords,
                             vap, liq, wat, kvec, calls, sides, flashStatus);
  }
  // Where no bracket beside the failed trials held the target, the fraction may still pass it
  // away from them, between the failed region and a limit: the wet gas of the free-water set at
  // 5000 kPa, limits 20,000 kJ/kmol either side of 300 K, whose lower limit answers near 14 K
  // with a fraction of 0.965 and whose flash fails between 0 and 0.99 near 59 K; the fraction
  // 0.3 lies between 202 and 300 K. Only an answer is taken; else the failure stands.
  if (outcome == FractionOutcome::FlashFailed && sides.hasAbove && sides.hasBelow) {
    std::int32_t besideStatus = 0;
    if (searchBesideGap(unit, vfrac, tol, limit, hmin, hmax, sides, fLower, fUpper, saturation,
                        feed, feedWords, vap, liq, wat, kvec, calls,
                        besideStatus) == FractionOutcome::Found) {
      outcome = FractionOutcome::Found;
    }
  }
  const bool answered =
      answerFound(unit, outcome, vfrac, tol, saturation, feed, feedWords, vap, liq, wat, kvec);
  // Trials refused for the K-value calls the flash's trials have taken end the search as its
  // limit of trials does.
  if (!answered && fractionTrialBudgetSpent()) outcome = FractionOutcome::ScanLimit;
  switch (answered ? FractionOutcome::Found : outcome) {
    case FractionOutcome::Found: {
      if (!answered) {
        // No state the flash can reach meets the fraction to TOL: not an answer.
        ierr = kFractionBracketLimit;
        break;
      }
      if (const std::int32_t e = heldToPhaseFloor(vfrac, tol, feed, feedWords, vap, liq, wat, kvec);
          e != 0) {
        ierr = e;
        break;
      }
      trial.vfcalc = vapourFraction(feed, vap);
      listAfter(unit, " Solved VFRAC Flash in ", calls);
      const double shown[] = {vfrac, trial.vfcalc, trial.x};
      listValues(unit, " VFRAC, VFCALC, ENTHD = ", shown);
      return;
    }
    case FractionOutcome::FlashFailed:
      ierr = flashStatus;
      break;
    case FractionOutcome::Jump:
      ierr = kFractionJump;
      break;
    case FractionOutcome::ScanLimit:
      // The limit was reached.
      ierr = kFractionScanLimit;
      return;
    default:
      ierr = kFractionBracketLimit;
      return;
  }
  listAfter(unit, " ***Error exit with code: ", ierr);
}

}  // namespace api_flash
