// The default flash's K-value loop: each pass takes new K-values, searches the liquid fraction
// at them and tests the pass, until the fraction (or the function of a held fraction) settles.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "flash/algorithms.hpp"
#include "flash/counts.hpp"
#include "flash/diagnostic_switches.hpp"
#include "flash/empty_calls.hpp"
#include "flash/flash_notes.hpp"
#include "flash/flash_print.hpp"
#include "flash/flash_state.hpp"
#include "flash/kvalue_loop.hpp"
#include "flash/pass_steps.hpp"
#include "flash/phase_split.hpp"
#include "flash/pseudo_vapour_pressure.hpp"
#include "flash/search_steps.hpp"
#include "flash/stored_estimate.hpp"
#include "flash/three_phase_amounts.hpp"
#include "flash/whole_liquid_split.hpp"
#include "flash/work_tables.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "thermo/equilibrium/liquid_liquid.hpp"
#include "thermo/pure/liquid_density.hpp"

namespace flash {
namespace {

using services::FLTOL;
namespace fltol = services::fltol;

constexpr std::int32_t kDefaultFlashPassLimit = 100;
// A loop still closing in on its fixed point at the pass limit goes on to kExtendedPassLimit
// passes (KValueLoop::closingIn).
constexpr std::int32_t kExtendedPassLimit = 200;
constexpr double kClosingRatio = 0.95;
// The weight of each pass's new compositions in the averaging, and the upper step bound, at
// the start of the loop; and the passes after a release of the damping (releaseCreep) that are
// not judged on the damped moves before them.
constexpr double kStartStepWeight = 0.5;
constexpr std::int32_t kReleasedPasses = 4;
constexpr std::int32_t kBracketLimit = 60;
constexpr double kStartLiquid = 0.5001;

}  // namespace

// The settling thresholds of the K-value loop (KValueLoop::onFixedPoint), each set on the
// case named with it (the table test FixedPointThresholds pins them on those cases):
// K-values settle quickly when the last change is at most kSettleQuickRatio of the one before, over
// a pass and over a pair of passes: the dry gases of the benchmark end where they did before
// the creep test (233.15 K, 5000 kPa), carbon dioxide / n-butane (344.3 K, 8000 kPa) does
// not end at 16 % vapour for 9.5 %.
constexpr double kSettleQuickRatio = 0.3;
// Or over a pair of passes at most kSettleQuickPairRatio (kSettleQuickRatio a pass on
// average) with the last pass at least halving the change (kSettleSpedUpLastRatio): a gas
// whose acceleration has just sped up (the benchmark gas at 233.15 K: pair ratio 0.06, last
// pass 0.36) ends where it did.
constexpr double kSettleQuickPairRatio = kSettleQuickRatio * kSettleQuickRatio;
constexpr double kSettleSpedUpLastRatio = 0.5;
// Neither holds after a pass that cut the change by less than this (a stalled loop whose next
// pass happened to settle far): carbon dioxide / methane at 220 K, 6080 kPa (changes 5.1e-3,
// 5.1e-3, then 5.1e-4) is judged on the fraction's moves and settles on the equilibrium.
constexpr double kSettleStalledRatio = 0.9;
// Moves of the fraction below this share of its tolerance leave nothing to judge.
constexpr double kSettleNegligibleMove = 0.1;
// Moves that shrink by less than this ratio a pass are a creep: the loop goes on while what
// they leave, M q / (1 - q), exceeds the tolerance (methane / propane at 277.6 K, 10,000 kPa
// does not end at 22.5 % vapour for 21.2 %).
constexpr double kSettleSlowMoveRatio = 0.5;
// Whatever the fraction did, the loop goes on while a full step changes the K-values by more
// than this (fullStepKChange), read undamped (kChange reads it a thousandth of its size once
// the vapour fraction has stood still). Hydrogen sulphide / n-pentane / water at 400 K,
// 1310.72 kPa, whose splits met the function's tolerance and left the fraction still, ended
// with its K-values moving 4e-3 a pass (3.7e-4 apart in ln f); at 2539.67 kPa, after a jump,
// on a change of 3.4e-4 read as a quick settling (1.1e-4 in ln f left).
constexpr double kSettleKChange = 1.5e-4;

namespace {

// Whether the last loop stopped with its K-values still moving (kvalueLoopLeftUnsettled).
bool leftUnsettled = false;
// The passes the last loop counted (kvalueLoopPasses).
std::int32_t loopPasses = 0;

// The iteration state of one call.
struct Passes {
  std::int32_t counted = 0;
  std::int32_t kerr = 0;     // error word of the last K-value call
  std::int32_t kritic = 1;   // 1: the phases are distinct
  std::int32_t kphase = 12;  // call option of the next K-value call
  double lo = -3.0, hi = kStartStepWeight, w1 = kStartStepWeight, w2 = kStartStepWeight;
  std::int32_t c1 = 30, c2 = 40, nf = 10;
  double previousLiquid = 0.0, previousFunction = 0.0;
  std::array<double, 4> vapourHistory{1.1, 1.1, 1.1, 1.1};
  std::int32_t oscillations = 0, recentOscillations = 0, lastSign = 0;
  bool accelerationOff = false;
  double zDifference = 0.0;          // ZV - ZL from FLSKSP
  bool closeSplits = false;          // the searches solve to a thousandth of GTOL
  std::array<double, 4> kChanges{};  // the K-values' change of the last passes, latest first
  double kChangeUndamped = 0.0;      // the latest change before kChange's damping
  std::array<double, 4> moves{};     // the last pass changes D that were not 0, latest first
};

void kvalues(IsothermalFlash& a, Passes& s, std::int32_t kopt) {
  std::int32_t kccall = s.kphase, ifugst = 0;
  equilibrium::liquidSplitState.combined = false;  // a set without a liquid split leaves them
  equilibrium::liquidSplitState.givenUpTheta = -1.0;
  flashKValues(a.NCOMP, a.NC, a.Y, a.X, a.XK, a.state->T, a.state->P, a.ZV, a.ZL, kccall, a.KCDRV,
               kopt, s.kerr, a.KLLE, ifugst);
}

// E1: a trial composition of the incipient phase from the fresh simplified K-values.
void rebuildIncipientPhase(IsothermalFlash& a, Passes& s) {
  kvalues(a, s, 0);
  const std::int32_t water = problem::THCTL.idecnt;
  const auto kc = [&](std::size_t i) { return std::clamp(a.XK[i], 1e-10, 1e10); };
  const std::size_t n = countOf(a.NC);
  if (a.state->FLIQHC >= FLTOL(fltol::kAbsent)) {
    a.KXNEW = 3;
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      if (static_cast<std::int32_t>(i + 1) != water && a.TCRIT[i] < a.state->T)
        sum += kc(i) * a.X[i];
    }
    if (sum > 0.01) {
      for (std::size_t i = 0; i < n; ++i) {
        if (static_cast<std::int32_t>(i + 1) == water) continue;
        a.Y[i] = a.TCRIT[i] < a.state->T ? kc(i) * a.X[i] / sum : 0.0;
      }
    }
  } else {
    a.KXNEW = 2;
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      if (static_cast<std::int32_t>(i + 1) != water && a.TCRIT[i] > a.state->T)
        sum += a.Y[i] / kc(i);
    }
    if (sum > 0.01) {
      for (std::size_t i = 0; i < n; ++i) {
        if (static_cast<std::int32_t>(i + 1) == water) continue;
        a.X[i] = a.TCRIT[i] > a.state->T ? a.Y[i] / kc(i) / sum : 0.0;
      }
    }
  }
}

enum class InnerExit { Left, NextPass };

// F: the search on FLIQHC at fixed K-values.
InnerExit waterInnerSearch(IsothermalFlash& a, Passes& s, double x0, double zw,
                           std::int32_t& flasw) {
  const double absent = FLTOL(fltol::kAbsent);
  std::int32_t steps = 0;
  BracketState bracket;
  for (;;) {
    FLSCMP(a.NCOMP, a.NC, a.IFIXLW, zw, a.state->FTOTLQ, a.state->FLIQHC, a.state->FWATER,
           a.state->FVAPOR, a.state->GFLSH, a.Z, a.X, a.Y, a.XK);
    FLSTAT.closedByDrice() = 0;
    ++flasw;
    if (a.IFIXLW > 0) return InnerExit::Left;
    if (a.KXOPT != 1) {
      const SplitCheck check = afterKValueError(a, s.kerr, x0);
      if (check == SplitCheck::Settled) return InnerExit::Left;
      if (check == SplitCheck::Again) continue;
      if (s.kritic != 1 && a.IEOS != 2 && zw <= FLTOL(fltol::kPseudoCriticalWater)) {
        // The phases are not distinct: a single phase, vapour-like or liquid-like.
        if (singlePhaseSplit(a, x0) == SplitCheck::Again) continue;
        return a.KXNEW == 1 ? InnerExit::NextPass : InnerExit::Left;
      }
    }
    // From the second split of the call on: a split that already solves ends the search.
    if (flasw > 1) {
      const double gtol = s.closeSplits ? 1e-3 * a.GTOL : a.GTOL;
      if (std::abs(a.state->GFLSH) <= gtol || (a.state->GFLSH > 0.0 && a.state->FLIQHC <= absent) ||
          (a.state->GFLSH < 0.0 && a.state->FVAPOR <= absent)) {
        return InnerExit::Left;
      }
    }
    std::int32_t status = 0;
    FLSBRK(steps, kBracketLimit, a.state->FLIQHC, bracket, a.state->GFLSH, x0, a.IFFAIL, status);
    if (status == static_cast<std::int32_t>(BracketStatus::Continue)) continue;
    if (status == static_cast<std::int32_t>(BracketStatus::Closed)) {
      if (std::abs(a.state->GFLSH) > a.GTOL && !(a.state->FWATER > 0.0))
        closeByDrice(a, bracket.xb);
      a.state->GFLSH = 0.0;
    }
    return InnerExit::Left;
  }
}

// G8: accelerate (or average) the compositions of a pass that has not converged.
void accelerate(IsothermalFlash& a, Passes& s) {
  if (!s.accelerationOff) {
    stepCompositions(a, s.lo, s.hi);
    return;
  }
  if (a.IDEBUG > 1) writef(a.IOUT, " AVERAGING COMPOSITIONS");
  averageCompositions(a, s.w2, s.w1);
}

// G2: the next K-value call may keep a phase that is alone and unchanged.
void chooseCallOption(IsothermalFlash& a, Passes& s, double startLiquid, double startVapour) {
  s.kphase = 12;
  const std::int32_t option = methods::KMCTL.kvalue.option;
  if (s.counted < 2 || (option != 3 && option != 4)) return;
  const double whole = FLTOL(fltol::kWhole);
  const std::size_t n = countOf(a.NC);
  if (startLiquid >= whole && a.state->FLIQHC >= whole && unchangedSince(a.X, a.XSTOR, n)) {
    s.kphase = 112;
  } else if (startVapour >= whole && a.state->FVAPOR >= whole && unchangedSince(a.Y, a.YSTOR, n)) {
    s.kphase = 1012;
  }
  if (a.IDEBUG > 1 && s.kphase != 12) writef(a.IOUT, " FLASHT - KPHASE =%6d", s.kphase);
}

// G5: the largest relative change of the K-values of the pass, damped when the vapour
// fraction has stood still for four passes.
double kChange(IsothermalFlash& a, Passes& s) {
  double factor = 1.0;
  const auto& h = s.vapourHistory;
  if (a.IFIXLW == 0 && s.counted >= s.nf &&
      std::all_of(h.begin(), h.end(), [&](double v) { return v == a.state->FVAPOR; })) {
    factor = 0.001;
  }
  std::rotate(s.vapourHistory.begin(), s.vapourHistory.begin() + 1, s.vapourHistory.end());
  s.vapourHistory.back() = a.state->FVAPOR;
  double largest = 0.0;
  for (std::size_t i = 0; i < countOf(a.NC); ++i) {
    if (!(a.Z[i] >= 1e-4)) continue;
    const double k = std::clamp(a.XK[i], 1e-15, 1e15);
    const double stored = std::clamp(a.XKSTOR[i], 1e-15, 1e15);
    const double change = a.XK[i] > 0.0 ? std::abs(k - stored) / k : std::abs(k - stored);
    largest = std::max(largest, change);
  }
  s.kChangeUndamped = largest;
  return factor * largest;
}

// G12: the sign changes of the pass change D slow the acceleration down.
void controlOscillations(Passes& s, double d) {
  if (s.counted < s.c1) return;
  const std::int32_t sign = d < 0.0 ? -1 : 1;
  if (s.lastSign != 0 && sign != s.lastSign) {
    ++s.oscillations;
    ++s.recentOscillations;
    s.lo = 0.0;
  }
  s.lastSign = sign;
  if (s.oscillations >= 10) s.accelerationOff = true;
  if (s.counted >= s.c2 && s.counted % 10 == 0) {
    if (s.recentOscillations > 2) s.w1 = std::max(0.5 * s.w1, 0.1);
    s.recentOscillations = 0;
    s.w2 = 1.0 - s.w1;
    s.hi = s.w2;
  }
}

void zeroResult(IsothermalFlash& a) {
  a.state->FLIQHC = a.state->FWATER = a.state->FTOTLQ = a.state->FVAPOR = a.state->GFLSH = 0.0;
  std::fill_n(a.X.begin(), countOf(a.NC), 0.0);
  std::fill_n(a.Y.begin(), countOf(a.NC), 0.0);
}

// D to H: the K-value loop. Each pass takes new K-values, searches FLIQHC at them (F) and
// tests the pass (G); the loop ends when the liquid fraction, or the function of a held
// fraction, has settled.
class KValueLoop {
 public:
  explicit KValueLoop(IsothermalFlash& a) : a_(a), n_(countOf(a.NC)) {}
  void run();
  std::int32_t passes() const { return s_.counted; }

 private:
  enum class End { NextPass, Leave };

  bool start();
  void passKValues();
  double liquidLimit() const;
  End pass();
  std::int32_t convergence(double dkpct, double x0) const;
  void tracePass(std::int32_t nconv, double dkpct) const;
  bool onFixedPoint(double x0) const;
  double fullStepKChange() const;
  End searchedFraction(double d, std::int32_t nconv, double dkpct, double x0);
  End heldFraction(double d, std::int32_t nconv);
  bool closingIn() const;
  bool releaseCreep();

  IsothermalFlash& a_;
  const std::size_t n_;
  Passes s_;
  std::int32_t flasw_ = 0;
  double startLiquid_ = 0.0, startVapour_ = 0.0;
  SplitPartChanges partChanges_;
  bool carriedSplit_ = false;  // the pass carried a split whose share it settled
  bool creepReleased_ = false;  // the damping released at the pass limit (releaseCreep)
  double startLo_ = 0.0;        // the lower step bound the loop started with
};

// D. The start of the loop. False for a feed without flow: no phases.
bool KValueLoop::start() {
  IsothermalFlash& a = a_;
  if (a.KXFLAG == 3) {
    s_.lo = 0.0;
    s_.c1 = 20;
    s_.c2 = 30;
  }
  s_.hi = s_.w2;
  startLo_ = s_.lo;
  a.KXNEW = 1;
  a.IFFAIL = kFlashSolved;
  if (a.IFIXLW == 0 && a.INITFL == 0) a.state->FLIQHC = kStartLiquid;
  std::fill_n(a.XSTOR.begin(), n_, 0.0);
  std::fill_n(a.YSTOR.begin(), n_, 0.0);
  std::fill_n(a.XKSTOR.begin(), n_, 0.0);
  if (!(a.TRATE > 1e-30)) {
    zeroResult(a);
    return false;
  }
  // A fresh start without phase compositions (the caller's X and Y are outputs) takes the
  // feed for both: a K-value method that reads the compositions on the first pass, as the
  // fixed-K mode does for the whole flash, would otherwise evaluate no phase at all.
  if (a.KXOPT == 1) {
    const std::span<const double> z = a.Z.first(n_);
    for (const std::span<double> phase : {a.X.first(n_), a.Y.first(n_)}) {
      if (!(services::SUMPOS(a.NC, phase) > 0.0)) std::copy(z.begin(), z.end(), phase.begin());
    }
  }
  return true;
}

// E1-E3. The K-values of the pass, after the rebuild of the incipient phase (once per call).
void KValueLoop::passKValues() {
  IsothermalFlash& a = a_;
  if (a.KXOPT != 1 && a.IEOS != 0 && a.KXNEW == 1 &&
      ((a.IEOS == 2 && s_.kerr != 0) || (a.IEOS == 1 && s_.kritic == 0))) {
    rebuildIncipientPhase(a, s_);
  }
  const std::int32_t kopt = a.KXOPT - 1;
  startLiquid_ = a.state->FLIQHC;
  startVapour_ = a.state->FVAPOR;
  bool refresh = true;
  if (FLSTAT.IHVDAT() == 2 && a.KXOPT == 1) refresh = refreshAfterStoredEstimate(a, s_.nf);
  if (refresh) kvalues(a, s_, kopt);
  if (a.KXOPT > 1) ++s_.counted;
  if (a.IDEBUG > 2) {
    writef(a.IOUT, " KXITER =%4d", s_.counted);
    for (std::size_t i = 0; i < n_; ++i) {
      if (a.Z[i] > 0.0) {
        writef(a.IOUT, " %4zu %14.6E %14.6E %14.6E %14.6E", i + 1, a.Y[i], a.X[i], a.XK[i],
               a.XKSTOR[i]);
      }
    }
  }
}

// E4. The largest hydrocarbon-liquid fraction the free water leaves.
double KValueLoop::liquidLimit() const {
  const double zw = a_.ZWFEED;
  const double xwd = problem::THCTL.xwd;
  if (problem::THCTL.idecnt > 0 && xwd < zw && zw < FLTOL(fltol::kFeedWaterLimit)) {
    return (1.0 - zw) / (1.0 - xwd);
  }
  return 1.0;
}

// G6. 1 while the K-values have not converged. At the bound of the liquid fraction a pass
// with K-value errors late in the loop, or with phases that are not distinct, may count as
// converged.
std::int32_t KValueLoop::convergence(double dkpct, double x0) const {
  const IsothermalFlash& a = a_;
  std::int32_t nconv = dkpct < FLTOL(fltol::kKChangeLimit) ? 0 : 1;
  const bool atLimit = a.state->FLIQHC >= x0 - FLTOL(fltol::kAbsent) || a.state->FLIQHC < 0.0;
  if (nconv == 1 && a.KTRIV == 0 && a.IFIXLW == 0 && a.IEOS > 0 && atLimit) {
    if (s_.kerr > 0 && s_.counted > s_.c1) {
      nconv = 0;
    } else if (s_.counted >= 2 && s_.kritic == 0) {
      nconv = (a.ZV - a.ZL) * dkpct >= 0.005 ? 1 : 0;
    }
  }
  return nconv;
}

// G7.
void KValueLoop::tracePass(std::int32_t nconv, double dkpct) const {
  const IsothermalFlash& a = a_;
  if (a.IDEBUG <= 0) return;
  writef(a.IOUT, "     K/R ITER               DKPCT        AVG        ZV");
  writef(a.IOUT, " %4d %4d %2d %2d %2d %12.5E %8.4f %10.6f %10.6f %12.5E %12.5E %12.5E %12.5E",
         s_.counted, flasw_, nconv, s_.kritic, a.KXNEW, dkpct, s_.w1, a.ZV, a.ZL, a.state->FLIQHC,
         a.state->FWATER, a.state->FVAPOR, a.state->GFLSH);
}

// Whether the liquid fraction is within its tolerance of the fixed point, not only of the
// pass before. Near a critical point substitution creeps: the K-values change by less than
// their tolerance per pass, and a pass whose split at the new K-values already meets the
// function's tolerance leaves the fraction where it stood (D = 0), far from the equilibrium.
// The passes that moved the fraction tell how the loop closes in: when the moves shrink by
// the ratio q, what is left after a move M is about M q / (1 - q). Where the K-values settle
// quickly, or the fraction is at a bound, the pass change decides alone, as before: quickly
// is a change that falls to less than 0.3 of the one before over a pass and over a pair of
// passes, or to less than 0.3 * 0.3 over a pair of passes (0.3 a pass on average) with the
// last pass at least halving it. The second form keeps a loop whose acceleration has just
// sped up (a gas at 233 K: pair ratio 0.06, last pass 0.36) ending where it always did.
// Neither form holds when the pass before the last barely cut the change (to more than 0.9
// of the one before it): a stalled loop whose last pass happened to settle far (carbon
// dioxide / methane at 220 K, 6080 kPa: changes 5.1e-3, 5.1e-3, then 5.1e-4) is judged on
// the fraction's own moves.
bool KValueLoop::onFixedPoint(double x0) const {
  // A single hydrocarbon phase: the fraction stands at its bound.
  const double absent = FLTOL(fltol::kAbsent), l = a_.state->FLIQHC;
  if (l <= absent || l >= x0 - absent) return true;
  if (fullStepKChange() > kSettleKChange) return false;
  // K-values that settle quickly leave little to go, whatever the fraction did on the way.
  const std::array<double, 4>& k = s_.kChanges;
  const double single = k[1] > 0.0 ? k[0] / k[1] : 0.0;
  const double pair = k[2] + k[3] > 0.0 ? (k[0] + k[1]) / (k[2] + k[3]) : single;
  const bool stalled = k[2] > 0.0 && k[1] / k[2] > kSettleStalledRatio;
  if (!stalled && (std::max(single, pair) <= kSettleQuickRatio ||
                   (single <= kSettleSpedUpLastRatio && pair <= kSettleQuickPairRatio))) {
    return true;
  }
  const std::array<double, 4>& m = s_.moves;
  const double tolerance = FLTOL(fltol::kFractionChange);
  const double largestMove = std::max(std::abs(m[0]), std::abs(m[1]));
  if (m[1] == 0.0 || largestMove <= kSettleNegligibleMove * tolerance) return true;
  // What is left after the move M when the moves shrink by the ratio Q.
  const auto left = [](double move, double q) {
    if (q <= 0.0) return 0.0;
    if (q >= 1.0) return HUGE_VAL;
    return std::abs(move) * q / (1.0 - q);
  };
  // The last two moves; and the last two pairs of moves, where the acceleration makes them
  // alternate long and short.
  const double q = m[0] / m[1];
  if (q > kSettleSlowMoveRatio && left(m[0], q) > tolerance) return false;
  const bool oneWay = std::all_of(m.begin(), m.end(), [&](double v) { return v * m[0] > 0.0; });
  if (!oneWay) return true;
  return left(m[0] + m[1], (m[0] + m[1]) / (m[2] + m[3])) <= tolerance;
}

// The K-values' change of a full step: the last pass's; for a carried split the largest of its
// last kCarriedSplitStep passes, whose short passes alone passed for settled (the sour gas at
// 284 K, 7833 kPa: 8.7e-4, 8.5e-4, 3.9e-5); averaged, over the averaging's weight.
double KValueLoop::fullStepKChange() const {
  static_assert(kCarriedSplitStep <= 3, "the loop keeps the changes of its last four passes");
  const std::array<double, 4>& k = s_.kChanges;
  const double change = carriedSplit_ ? std::max({k[0], k[1], k[2]}) : k[0];
  return s_.accelerationOff ? change / s_.w1 : change;
}

// Whether the liquid fraction is still closing in on its fixed point: its last four moves one
// way, each at most kClosingRatio of the one before. Such a loop goes on past the pass limit,
// to kExtendedPassLimit passes, where it would have failed. A split of three phases whose
// vapour and first liquid lie near each other converges slowly: the wet gas with 30 % water
// at 280 K, 18,865 kPa (a vapour, a condensate and the water) moved its liquid fraction by
// 2.6e-6 at the hundredth pass, 0.83 of the move before, 1.1e-5 from its fixed point, and
// failed; twelve passes more settle it. A loop that swings or stalls still fails at the limit.
bool KValueLoop::closingIn() const {
  if (s_.counted >= kExtendedPassLimit) return false;
  const std::array<double, 4>& m = s_.moves;
  for (std::size_t k = 0; k + 1 < m.size(); ++k) {
    if (!(m[k] * m[k + 1] > 0.0) || !(std::abs(m[k]) <= kClosingRatio * std::abs(m[k + 1])))
      return false;
  }
  return true;
}

// Whether this pass, the one at the pass limit, releases the damping of a loop that the
// oscillation control (G12) slowed down and whose last four moves still go one way: such a
// loop goes on to kExtendedPassLimit passes with its first step weights and acceleration, as
// at its start. The control turns the
// acceleration off after ten sign changes of the fraction's moves and halves the weight of
// each pass's new compositions every ten passes that change sign more than twice, down to
// 1/8; the damping then stays for the rest of the loop, long after the swing that set it has
// ended. The wet gas with 30 % water at 300 K, 18,865 kPa swung between the whole liquid and
// a vapour for its first 47 passes (the second liquid's split was given up every seven or
// eight passes), then crept one way at 1/8 of each step and stood 0.065 from its fixed point
// at the limit; undamped, fourteen passes more settle it. A loop whose moves still change
// sign at the limit is not released, unless it carries a split: its moves change sign by the
// extrapolation of every kCarriedSplitStep-th pass, not by a swing, and the control damped it
// on them. Near a critical point the sour gas at 284 K, 7833 kPa (a carried split) crept
// back from 4e-3 past its fixed point at 3e-5 a pass once damped and failed at the limit;
// released, and left undamped (its sign changes no longer counted), it settles within the
// extended limit.
// Its passes alternate long and short moves, and the end test reads the K-values' change
// over the last kCarriedSplitStep passes (fullStepKChange), not the short one alone.
bool KValueLoop::releaseCreep() {
  if (creepReleased_ || s_.counted != kDefaultFlashPassLimit) return false;
  if (!s_.accelerationOff && !(s_.w1 < kStartStepWeight)) return false;
  const std::array<double, 4>& m = s_.moves;
  const bool oneWay = std::all_of(m.begin(), m.end(), [&](double v) { return v * m[0] > 0.0; });
  if (!oneWay && !carriedSplit_) return false;
  creepReleased_ = true;
  s_.accelerationOff = false;
  s_.oscillations = s_.recentOscillations = 0;
  s_.lo = startLo_;
  s_.w1 = s_.w2 = s_.hi = kStartStepWeight;
  return true;
}

// G13. The liquid fraction is searched: the loop ends when it has settled, or at the pass
// limit; converged K-values with a fraction still moving are accelerated.
KValueLoop::End KValueLoop::searchedFraction(double d, std::int32_t nconv, double dkpct,
                                             double x0) {
  IsothermalFlash& a = a_;
  if (s_.counted > 1 && !(s_.counted < kDefaultFlashPassLimit && nconv == 1)) {
    if (s_.kerr > 0) return End::Leave;
    // The moves of the damped passes tell nothing of the released loop's: its first few
    // passes are not judged on them.
    releaseCreep();
    const bool released = creepReleased_ && s_.counted < kDefaultFlashPassLimit + kReleasedPasses;
    const bool extended = creepReleased_ && s_.counted < kExtendedPassLimit;
    double r = FLTOL(fltol::kFractionChange);
    if (s_.counted >= kDefaultFlashPassLimit && !extended) {
      r *= 50.0;
    } else if (s_.counted > 60) {
      r *= 5.0;
    }
    if (std::abs(d) <= r && !released) {
      if (onFixedPoint(x0) || (carriedSplit_ && d == 0.0)) {
        // At the fraction's bound, and on a carried split the pass left where it stood, the
        // loop stops whatever its K-values did (kvalueLoopLeftUnsettled).
        leftUnsettled = fullStepKChange() > kSettleKChange;
        if (a.IDEBUG > 0) writef(a.IOUT, " FLASHT CONVERGED ON FLIQHC -%14.6E", a.state->FLIQHC);
        return End::Leave;
      }
      // Still creeping: from now on each pass solves its split closely, so that the fraction
      // follows the K-values instead of standing on a split the function's tolerance let by.
      s_.closeSplits = true;
    }
    if (s_.counted >= kDefaultFlashPassLimit && !closingIn() && !extended) {
      a.IFFAIL = kFlashFailed;
      return End::Leave;
    }
    if (s_.counted > 5 && dkpct < FLTOL(fltol::kKChangeLimit)) {
      // The averaging takes the phases stored before this pass. The compositions the next
      // K-values are taken at then become the stored ones, as after the acceleration of a
      // pass whose K-values still move: the next change is measured from them. Left at the
      // phases of the pass before, the next change spanned two passes, about as large as the
      // one before it, and the step factor swung between its bounds, extrapolating and
      // stepping back in turn, a cycle of period two that never met the fraction's tolerance.
      unstorePass(a);
      accelerate(a, s_);
      storePass(a);
    }
  }
  s_.previousLiquid = a.state->FLIQHC;
  return End::NextPass;
}

// G14. The liquid fraction is held: the caller iterates on T or P, and the loop ends when
// the function has settled or is met.
KValueLoop::End KValueLoop::heldFraction(double d, std::int32_t nconv) {
  IsothermalFlash& a = a_;
  if (s_.counted > 1) {
    const double g = std::abs(a.state->GFLSH);
    if (a.KXFLAG == 3 && g > 0.1 && std::abs(g - std::abs(s_.previousFunction)) < 2e-6) {
      return End::Leave;
    }
    if (!(s_.counted < kDefaultFlashPassLimit && nconv == 1)) {
      if (g > 10000.0 || std::abs(d) <= a.GTOL || g <= a.GTOL) return End::Leave;
      if (s_.counted >= kDefaultFlashPassLimit) {
        a.IFFAIL = kFlashFailed;
        return End::Leave;
      }
    }
  }
  s_.previousFunction = a.state->GFLSH;
  return End::NextPass;
}

// One pass: E (K-values and the distinct-phase test), F (the search on FLIQHC) and G.
KValueLoop::End KValueLoop::pass() {
  IsothermalFlash& a = a_;
  // E1b. A whole liquid split in two by the pass before stays split where this pass's vapour
  // trial falls onto its first liquid (whole_liquid_split.hpp).
  const bool wholeSplit = startsFromWholeLiquidSplit(a, liquidLimit());
  const double zv = a.ZV, zl = a.ZL;
  passKValues();
  if (wholeSplit && keepGivenUpSplit(a, n_)) {
    a.ZV = zv;
    a.ZL = zl;
    a.IFFAIL = kFlashSolved;
    if (a.IDEBUG > 0) writef(a.IOUT, " FLASHT - THE WHOLE LIQUID'S SPLIT KEPT");
    return End::Leave;
  }
  // E3b. A carried split: its share settled at the pass's K-values, its fraction solved closely.
  const double parts = partChanges_.next(a.Z, std::min(n_, countOf(a.NCOMP)));
  const bool settles = a.IFIXLW == 0 && (problem::THCTL.idecnt <= 0 || !(a.ZWFEED > 0.0));
  bool jump = false;
  carriedSplit_ = false;
  if (s_.counted >= kSettleSplitPass && a.KXOPT == 2 && settles) {
    jump =
        settleLiquidShare(a, std::min(n_, countOf(a.NCOMP)), parts < FLTOL(fltol::kKChangeLimit));
    carriedSplit_ = equilibrium::liquidSplitState.combined;
    if (carriedSplit_) s_.closeSplits = true;
  }
  const double x0 = liquidLimit();
  // E5.
  a.IFFAIL = kFlashSolved;
  s_.kritic = 1;
  const double zw = a.ZWFEED;
  if (zw < FLTOL(fltol::kFeedWaterLimit) && a.IEOS != 0 && a.KXOPT != 1) {
    methods::FLSKSP(a.IPRES, a.XK, a.ZV, a.ZL, a.state->FVAPOR, a.state->FLIQHC, s_.kritic, 0,
                    s_.zDifference, a.NC);
  }
  // F.
  if (waterInnerSearch(a, s_, x0, zw, flasw_) == InnerExit::NextPass) return End::NextPass;
  // G1. A single pass.
  if (a.KXFLAG == 1) return End::Leave;
  chooseCallOption(a, s_, startLiquid_, startVapour_);
  // G3-G4.
  shiftChanges(a);
  if (jump) forgetChanges(a);  // no acceleration across K-values that jumped with the share
  // G5-G6. Convergence of the K-values.
  const double dkpct = kChange(a, s_);
  std::rotate(s_.kChanges.rbegin(), s_.kChanges.rbegin() + 1, s_.kChanges.rend());
  s_.kChanges[0] = s_.kChangeUndamped;
  std::int32_t nconv = convergence(dkpct, x0);
  // Beside a vapour, the K-values of the vapour against each liquid of a split settle too.
  if (settles && parts >= kSettleSplitParts && equilibrium::liquidSplitState.combined &&
      a.state->FVAPOR > FLTOL(fltol::kAbsent) && a.state->FLIQHC > FLTOL(fltol::kAbsent))
    nconv = 1;
  tracePass(nconv, dkpct);
  // G8-G9: a carried split is extrapolated only every kCarriedSplitStep-th pass.
  if (nconv == 1 && s_.counted > 5 && (!carriedSplit_ || s_.counted % kCarriedSplitStep == 0))
    accelerate(a, s_);
  storePass(a);
  // G10. The first pass only sets the K-values going.
  if (a.KXOPT != 2) {
    a.KXOPT = 2;
    return End::NextPass;
  }
  // G11-G12.
  const double d =
      a.IFIXLW == 0 ? s_.previousLiquid - a.state->FLIQHC : a.state->GFLSH - s_.previousFunction;
  a.GFLABS = std::abs(a.state->GFLSH);
  // A released carried split is not damped again (releaseCreep).
  if (!(creepReleased_ && carriedSplit_)) controlOscillations(s_, d);
  if (d != 0.0) {
    std::rotate(s_.moves.rbegin(), s_.moves.rbegin() + 1, s_.moves.rend());
    s_.moves[0] = d;
  }
  return a.IFIXLW == 0 ? searchedFraction(d, nconv, dkpct, x0) : heldFraction(d, nconv);
}

void KValueLoop::run() {
  leftUnsettled = false;
  if (!start()) return;
  // Passes not counted (the first, and those the phase test sends back) are bounded too.
  for (std::int32_t total = 0; total < 3 * kDefaultFlashPassLimit; ++total) {
    if (pass() == End::Leave) return;
  }
  a_.IFFAIL = kFlashFailed;
}

}  // namespace

void kvalueLoop(IsothermalFlash& a) {
  KValueLoop loop(a);
  loop.run();
  loopPasses = loop.passes();
}

bool kvalueLoopLeftUnsettled() { return leftUnsettled; }

std::int32_t kvalueLoopPasses() { return loopPasses; }

}  // namespace flash
