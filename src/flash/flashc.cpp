// FLASHC: the two-phase flash by Newton steps on ln K around the Rachford-Rice split.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "flash/algorithms.hpp"
#include "flash/diagnostic_switches.hpp"
#include "flash/flash_notes.hpp"
#include "flash/flash_print.hpp"
#include "flash/flash_state.hpp"
#include "flash/newton_flash.hpp"
#include "flash/pseudo_vapour_pressure.hpp"
#include "flash/rachford_rice.hpp"
#include "flash/substitution.hpp"
#include "flash/work_area.hpp"
#include "services/markers.hpp"
#include "services/run_options.hpp"
#include "services/services.hpp"

namespace flash {
namespace {

constexpr double kSmallestFeed = 1e-12;
constexpr double kSmallestK = 1e-30;
constexpr double kMissingK = -1.0e35;
constexpr double kBelowOne = 0.99, kAboveOne = 1.01;
constexpr double kSplitTolerance = 1e-12;
constexpr double kConverged = 1e-10;  // largest relative change of K of a converged pass
constexpr double kStalled = 1e-6;     // relative change of an out-of-range V
constexpr double kLiquidBound = -0.1499999999999999;
constexpr double kVapourBound = 1.15;
constexpr std::int32_t kPassLimit = 99;
constexpr std::int32_t kKChecks = 3;
constexpr std::int32_t kPhaseOption = 12;
constexpr std::int32_t kReuseK = 2, kFreshStart = 1;
constexpr std::int32_t kDerivativeMode = 2;
// The oscillation test on V (FLSOSC): from this pass on, V repeating one of its last six
// values.
constexpr std::int32_t kOscillationPass = 10;

void normalise(std::span<double> v, std::size_t n) {
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) sum += v[i];
  if (!(sum > 0.0)) return;
  for (std::size_t i = 0; i < n; ++i) v[i] /= sum;
}

void printComponents(const IsothermalFlash& a) {
  writef(a.IOUT, " COMP     FEED          Y             X             K           XKSTOR");
  for (std::size_t i = 0; i < static_cast<std::size_t>(std::max(a.NC, 0)); ++i) {
    if (a.Z[i] > 0.0) {
      writef(a.IOUT, " %4zu %13.5E %13.5E %13.5E %13.5E %13.5E", i + 1, a.Z[i], a.Y[i], a.X[i],
             a.XK[i], a.XKSTOR[i]);
    }
  }
}

// One call of the Newton flash: the start K-values, the K check, the Newton passes on the
// Rachford-Rice split and the single phase a fraction outside 0..1 names.
class NewtonFlash {
 public:
  NewtonFlash(IsothermalFlash& a, std::int32_t& kxopt, std::int32_t level)
      : a_(a),
        kxopt_(kxopt),
        level_(level),
        n_(static_cast<std::size_t>(std::max(a.NC, 0))),
        s_(workArea().newton) {}

  void run();

 private:
  // What the K check makes of the K-values.
  enum class Check { Split, NoSplit, NotFinite };
  // What a step of a Newton pass leaves to do: go on, stop the passes and settle the
  // phases, or leave at once with the last split standing as a failure.
  enum class Next { Continue, Stop, Leave };
  // The spread of the K-values of the components present.
  struct Spread {
    double kmin = 1.0, kmax = 1.0;
    bool allAbove = true;
  };

  void enter();
  void kvalues();
  bool freshStart();
  Check checkK();
  Spread spread();
  void newTrialPhases(const Spread& k);
  bool iterate();
  RachfordRiceResult split(double& v);
  Next judgeSplit(RachfordRiceResult result);
  Next newtonStep(double v);
  double largestKChange() const;
  void tracePass(double dkpct) const;
  Next testPass(double dkpct, double v);
  bool anyHistory(bool (*test)(double)) const {
    return std::any_of(history_.begin(), history_.end(), test);
  }
  void nearOneEnd();
  void settle();
  void leave() const;

  IsothermalFlash& a_;
  std::int32_t& kxopt_;
  const std::int32_t level_;
  const std::size_t n_;
  // The call's part of the flash work area: core reals are not aligned as doubles, so the
  // split and the Newton step work there rather than in the flash work-table slots.
  FlashWorkArea::Newton& s_;
  const std::int64_t callsAtEntry_ = kvalueCalls();
  std::array<double, kOscillationHistory> history_{};
  std::int32_t iosc_ = 0, nosc_ = 0;
  std::int32_t npres_ = 0;
  std::int32_t kopt_ = 0, kerr_ = 0;
  std::int32_t pass_ = 0;
  std::array<double, 2> previousFractions_{0.5, 0.0};
  double previousV_ = services::DMISS;
};

// Entry: the trace, the results cleared, the oscillation test reset and the feed copied
// with its trace amounts raised to the smallest feed.
void NewtonFlash::enter() {
  IsothermalFlash& a = a_;
  if (a.IDEBUG > 0) {
    writef(a.IOUT, " ENTERING FLASHC T=%12.4f P=%12.4f GTOL=%12.4E IFIXLW=%3d ITPFIX=%3d  IEOS=%3d",
           a.state->T, a.state->P, a.GTOL, a.IFIXLW, a.ITPFIX, a.IEOS);
  }
  a.state->FVAPOR = a.state->FWATER = a.state->GFLSH = a.GFLABS = 0.0;
  a.IFFAIL = kFlashSolved;
  FLSOSC(OscillationMode::Reset, "FLASHC", iosc_, 0, kOscillationPass, nosc_, 0.0, history_, a.IOUT,
         a.IDEBUG, level_);
  s_.size(std::max(n_, static_cast<std::size_t>(std::max(a.NCOMP, 0))));
  for (std::size_t i = 0; i < n_; ++i) {
    s_.z[i] = a.Z[i] > 0.0 && a.Z[i] < kSmallestFeed ? kSmallestFeed : a.Z[i];
    s_.x[i] = a.X[i];
    s_.y[i] = a.Y[i];
    s_.flags[i] = s_.z[i] > 0.0 ? 1 : 0;
    npres_ += s_.flags[i];
  }
}

void NewtonFlash::kvalues() {
  IsothermalFlash& a = a_;
  std::int32_t kccall = kPhaseOption, ifugst = 0;
  flashKValues(a.NCOMP, a.NC, a.Y, a.X, a.XK, a.state->T, a.state->P, a.ZV, a.ZL, kccall, a.KCDRV,
               kopt_, kerr_, a.KLLE, ifugst);
  kopt_ = 1;
}

// Whether the call starts from fresh K-values: not when the caller asks for its own to be
// reused, nor when a stored estimate gives K-values that are all present and not all near
// one.
bool NewtonFlash::freshStart() {
  IsothermalFlash& a = a_;
  if (kxopt_ == kReuseK) return false;
  if (FLSTAT.IHVDAT() != 2 || kxopt_ != kFreshStart) return true;
  FLSCPY(a.state->FLIQHC, a.state->FWATER, a.state->FTOTLQ, a.state->FVAPOR, a.NCOMP, a.XK);
  double kmax = 0.0;
  bool missing = false;
  for (std::size_t i = 0; i < static_cast<std::size_t>(std::max(a.NCOMP, 0)); ++i) {
    missing = missing || a.XK[i] < kMissingK;
    kmax = i == 0 ? a.XK[i] : std::max(kmax, a.XK[i]);
  }
  return missing || (kmax >= kBelowOne && kmax <= kAboveOne);
}

NewtonFlash::Spread NewtonFlash::spread() {
  Spread k;
  for (std::size_t i = 0; i < n_; ++i) {
    s_.k[i] = std::max(a_.XK[i], kSmallestK);
    if (s_.flags[i] == 0) continue;
    k.kmin = std::min(k.kmin, s_.k[i]);
    k.kmax = std::max(k.kmax, s_.k[i]);
    k.allAbove = k.allAbove && s_.k[i] >= 1.0;
  }
  return k;
}

// New trial phases from the feed and K: the liquid when every K is above one, else the
// vapour.
void NewtonFlash::newTrialPhases(const Spread& k) {
  IsothermalFlash& a = a_;
  const bool vapour = k.allAbove && k.kmax > kAboveOne;
  for (std::size_t i = 0; i < n_; ++i) {
    if (vapour) {
      a.Y[i] = a.Z[i];
      a.X[i] = a.Z[i] / s_.k[i];
    } else {
      a.X[i] = a.Z[i];
      a.Y[i] = a.Z[i] * s_.k[i];
    }
  }
  normalise(vapour ? a.X : a.Y, n_);
}

// The K check: a split needs K on both sides of one. A NaN or an infinite K-value leaves
// nothing to split: the flash fails at once, as after a singular Newton matrix.
NewtonFlash::Check NewtonFlash::checkK() {
  IsothermalFlash& a = a_;
  for (std::int32_t check = 1; check <= kKChecks; ++check) {
    if (!allFinite(a.XK.first(n_))) {
      a.IFFAIL = kFlashFailed;
      if (a.IDEBUG > 0) {
        writef(a.IOUT, " K-VALUES NOT FINITE - LEAVING FLASHC - IFFAIL=%4d", a.IFFAIL);
      }
      return Check::NotFinite;
    }
    const Spread k = spread();
    if ((k.kmin < kBelowOne && k.kmax > kAboveOne) ||
        (k.kmin < 1.0 && 1.0 < k.kmax && (k.kmin < kBelowOne || k.kmax > kAboveOne))) {
      return Check::Split;
    }
    if (check == kKChecks) {
      // K-values all on one side of one, but not all near it, name the phase themselves:
      // the split gives all vapour or all liquid. Only K-values near one are left to the
      // pseudo-critical test.
      return k.kmin < kBelowOne || k.kmax > kAboveOne ? Check::Split : Check::NoSplit;
    }
    newTrialPhases(k);
    kvalues();
    if (a.IDEBUG > 0) writef(a.IOUT, " AFTER KCALC - ICHECK=%3d  KVFLAG=%3d", check, kerr_);
  }
  return Check::NoSplit;
}

// The Rachford-Rice split at the current K-values, taken as the flash's phases.
RachfordRiceResult NewtonFlash::split(double& v) {
  IsothermalFlash& a = a_;
  v = 0.0;
  std::int32_t iter = 0, code = 0;
  FLASHK(a.NC, s_.z, s_.k, kSplitTolerance, s_.x, s_.y, v, iter, code);
  a.state->FVAPOR = v;
  a.state->FLIQHC = a.state->FTOTLQ = 1.0 - v;
  std::copy_n(s_.x.begin(), n_, a.X.begin());
  std::copy_n(s_.y.begin(), n_, a.Y.begin());
  if (a.IDEBUG > 3) printComponents(a);
  return static_cast<RachfordRiceResult>(code);
}

// A split that ends the passes: a single phase, the step limit, or K-values near one after
// the first pass.
NewtonFlash::Next NewtonFlash::judgeSplit(RachfordRiceResult result) {
  IsothermalFlash& a = a_;
  if (result == RachfordRiceResult::AllVapour || result == RachfordRiceResult::AllLiquid) {
    // K-values that a Newton step moved all to one side of one, from a split that named
    // the other phase or two phases, crossed the phase boundary in one step: nothing
    // tested that the phase they name is stable, so the flash fails and the caller
    // falls back on its other flash rather than take an unconverged single phase.
    const bool liquid = result == RachfordRiceResult::AllLiquid;
    const bool crossed = pass_ > 0 && npres_ > 1 && previousV_ != services::DMISS &&
                         (liquid ? previousV_ > 0.0 : previousV_ < 1.0);
    if (crossed) {
      a.IFFAIL = kFlashFailed;
      if (a.IDEBUG > 0) writef(a.IOUT, " ONE PHASE AFTER A NEWTON STEP ACROSS THE BOUNDARY");
    }
    return Next::Stop;
  }
  if (result == RachfordRiceResult::StepLimit) {
    a.IFFAIL = kFlashFailed;
    return Next::Stop;
  }
  return Next::Continue;
}

// The Newton step on ln K (with more than one component present); the K-values of the
// pass before are kept in XKSTOR.
NewtonFlash::Next NewtonFlash::newtonStep(double v) {
  IsothermalFlash& a = a_;
  std::copy_n(a.XK.begin(), n_, a.XKSTOR.begin());
  if (npres_ > 1) {
    std::int32_t fail = 0;
    FLASC1(a.NC, s_.flags, a.state->T, a.state->P, s_.k, s_.x, s_.y, v, pass_, s_.w1, s_.w2, s_.w3,
           s_.w4, s_.d, s_.f, s_.j, s_.g, s_.ipiv, s_.work, kDerivativeMode, fail, a.IDEBUG, a.IOUT,
           0);
    if (fail != 0 || !allFinite(std::span<const double>(s_.k).first(n_))) {
      // A singular Newton matrix, or a step that took a K-value past the largest number:
      // the last split and its K-values stand, as a failure.
      a.IFFAIL = kFlashFailed;
      if (a.IDEBUG > 0) writef(a.IOUT, " LEAVING FLASHC - IFFAIL=%4d", a.IFFAIL);
      return Next::Leave;
    }
    std::copy_n(s_.k.begin(), n_, a.XK.begin());
  }
  for (std::size_t i = 0; i < n_; ++i) s_.k[i] = std::max(s_.k[i], kSmallestK);
  return Next::Continue;
}

// The largest change of a K-value in the pass, relative to the new K-value where it is
// positive.
double NewtonFlash::largestKChange() const {
  const IsothermalFlash& a = a_;
  double dkpct = 0.0;
  for (std::size_t i = 0; i < n_; ++i) {
    if (!(a.Z[i] >= 0.0)) continue;
    const double change =
        a.XK[i] > 0.0 ? std::abs(a.XK[i] - a.XKSTOR[i]) / a.XK[i] : std::abs(a.XK[i] - a.XKSTOR[i]);
    dkpct = std::max(dkpct, change);
  }
  return dkpct;
}

void NewtonFlash::tracePass(double dkpct) const {
  const IsothermalFlash& a = a_;
  if (a.IDEBUG > 0 && (pass_ == 0 || a.IDEBUG > 1)) {
    writef(a.IOUT, " K/R ITER      DKPCT           ZV            ZL        FLIQHC        FVAPOR");
  }
  if (a.IDEBUG > 0) {
    writef(a.IOUT, " %8d %13.5E %13.5E %13.5E %13.5E %13.5E", pass_, dkpct, a.ZV, a.ZL,
           a.state->FLIQHC, a.state->FVAPOR);
  }
}

// The end tests of a pass: converged K-values, a fraction stalled outside 0..1 or held
// there for three passes, the pass limit, and V oscillating.
NewtonFlash::Next NewtonFlash::testPass(double dkpct, double v) {
  IsothermalFlash& a = a_;
  ++pass_;
  kxopt_ = kReuseK;
  if (dkpct < kConverged) return Next::Stop;
  if (((previousV_ < 0.0 && v < 0.0) || (previousV_ > 1.0 && v > 1.0)) &&
      std::abs((previousV_ - v) / v) < kStalled) {
    return Next::Stop;
  }
  previousV_ = v;
  const bool liquid = a.state->FVAPOR <= kLiquidBound && previousFractions_[0] <= kLiquidBound &&
                      previousFractions_[1] <= kLiquidBound;
  const bool vapour = a.state->FVAPOR >= kVapourBound && previousFractions_[0] >= kVapourBound &&
                      previousFractions_[1] >= kVapourBound;
  previousFractions_ = {a.state->FVAPOR, previousFractions_[0]};
  if (liquid || vapour) return Next::Stop;
  if (pass_ > kPassLimit) {
    a.IFFAIL = kFlashFailed;
    return Next::Stop;
  }
  FLSOSC(OscillationMode::Test, "FLASHC", iosc_, pass_, kOscillationPass, nosc_, v, history_,
         a.IOUT, a.IDEBUG, level_);
  if (iosc_ == 1) {
    if (v > 0.0 && v < 1.0) {
      a.IFFAIL = kFlashFailed;
      return Next::Stop;
    }
    if (v <= 0.0 && !anyHistory([](double h) { return h > 0.0; })) return Next::Stop;
    if (v >= 1.0 && !anyHistory([](double h) { return h < 1.0; })) return Next::Stop;
  }
  return Next::Continue;
}

// The Newton passes. False when the flash leaves at once, its last split standing.
bool NewtonFlash::iterate() {
  for (;;) {
    double v = 0.0;
    const RachfordRiceResult result = split(v);
    if (judgeSplit(result) == Next::Stop) return true;
    if (result == RachfordRiceResult::KNearOne && pass_ > 0) {
      nearOneEnd();
      return true;
    }
    if (newtonStep(v) == Next::Leave) return false;
    const double dkpct = largestKChange();
    tracePass(dkpct);
    if (testPass(dkpct, v) == Next::Stop) return true;
  }
}

void NewtonFlash::nearOneEnd() {
  if (a_.IDEBUG > 0) writef(a_.IOUT, " ALL KVALUES NEAR 1.0");
  a_.state->FVAPOR = vapourLike(a_) ? kVapourBound : kLiquidBound;
}

// Final step: a fraction outside 0..1 is a single phase.
void NewtonFlash::settle() {
  IsothermalFlash& a = a_;
  if (a.state->FVAPOR > 1.0) {
    a.state->FVAPOR = 1.0;
    a.state->FLIQHC = 0.0;
    for (std::size_t i = 0; i < n_; ++i) {
      a.Y[i] = a.Z[i];
      a.X[i] = a.Z[i] / std::max(a.XK[i], kSmallestK);
    }
    normalise(a.X, n_);
  } else if (a.state->FVAPOR < 0.0) {
    a.state->FVAPOR = 0.0;
    a.state->FLIQHC = 1.0;
    for (std::size_t i = 0; i < n_; ++i) {
      a.X[i] = a.Z[i];
      a.Y[i] = a.Z[i] * a.XK[i];
    }
    normalise(a.Y, n_);
  }
  a.state->FTOTLQ = a.state->FLIQHC;
}

void NewtonFlash::leave() const {
  const IsothermalFlash& a = a_;
  if (a.IDEBUG == 3) printComponents(a);
  if (a.IDEBUG > 0) {
    writef(a.IOUT, " LEAVING FLASHC - IFFAIL=%4d  FLIQHC=%14.6E  FVAPOR=%14.6E", a.IFFAIL,
           a.state->FLIQHC, a.state->FVAPOR);
  }
  if (services::GDPOPT.diagnosticSwitch(kFlashPrintSwitch) > 2) {
    writef(a.IOUT, "  LEAVE FLASHC- KCALCS%6lld T%10.3f P%12.3f HC/F%10.6f",
           static_cast<long long>(kvalueCalls() - callsAtEntry_), a.state->T, a.state->P,
           a.state->FLIQHC);
  }
}

void NewtonFlash::run() {
  enter();
  if (freshStart()) kvalues();
  switch (checkK()) {
    case Check::NotFinite:
      return;
    case Check::NoSplit:
      nearOneEnd();
      break;
    case Check::Split:
      if (!iterate()) return;
      break;
  }
  settle();
  leave();
}

}  // namespace

void FLASHC(IsothermalFlash& a, std::int32_t& kxopt, const TwoPhaseWork&, const NewtonWork&,
            std::int32_t level) {
  NewtonFlash(a, kxopt, level).run();
}

}  // namespace flash
