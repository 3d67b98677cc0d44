// The positive flash FLASHP and its bounded phase-fraction solver CLSOLV.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>

#include "flash/algorithms.hpp"
#include "flash/bounded_split.hpp"
#include "flash/counts.hpp"
#include "flash/diagnostic_switches.hpp"
#include "flash/flash_notes.hpp"
#include "flash/flash_print.hpp"
#include "flash/flash_state.hpp"
#include "flash/liquid_split.hpp"
#include "flash/pseudo_vapour_pressure.hpp"
#include "services/run_options.hpp"
#include "services/services.hpp"
#include "thermo/equilibrium/liquid_liquid.hpp"

namespace flash {
namespace {

constexpr std::int32_t kBoundedStepLimit = 100;
constexpr std::int32_t kPassLimit = 100;
constexpr double kSplitTolerance = 1e-12;
constexpr double kSmallestK = 1e-12;
constexpr double kSmallestExitK = 1e-10;
constexpr double kConverged = 1e-4;    // largest relative K change of a converged pass
constexpr double kCountedFeed = 1e-4;  // feed fraction from which a K change counts
constexpr double kStoredVapour = 0.9999995;
constexpr double kStoredLiquid = 5e-7;
constexpr double kBelowOne = 0.99, kAboveOne = 1.01;
constexpr double kLiquidMarker = -0.5, kVapourMarker = 1.5;
constexpr std::int32_t kFreshStart = 1, kReuseK = 2;
// A pass whose K change is above this share of the pass before's is a slow one; this many in
// a row stall the passes where a hand-over is allowed, once the K change is below
// kHandOverChange. The change of ln K over a pass is the spread of ln f between the phases of
// the split before it; the exit converges phases within 0.05 of each other in ln f as an
// unconverged split (farther apart it takes them for wrong phases).
constexpr double kSlowShare = 0.5;
constexpr std::int32_t kSlowPassesToStall = 2;
constexpr double kHandOverChange = 0.04;

// The hand-over of stalled passes: allowed while a PositiveFlashHandOver lives; taken where
// the last call of the scope left its split as it stood.
struct HandOver {
  bool allowed = false;
  bool taken = false;
};
HandOver handOver;

// v = w / sum(w) over n values; unchanged when the sum is not positive.
void normalise(std::span<double> v, std::size_t n) {
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) sum += v[i];
  if (!(sum > 0.0)) return;
  for (std::size_t i = 0; i < n; ++i) v[i] /= sum;
}

// A phase of a share V (or 1 - V) not far above the step tolerance: a step below the
// tolerance still leaves V off by a good part of itself (9.94e-11 for 1.015e-10 of an
// n-octane-rich liquid beside water), and that phase's y = K x then sums to 1.02. Newton steps
// go on, bisecting the bracket [LO, HI] where one would leave it, until the step is below
// kRelativeShareStep of the smaller share, at most kRefineSteps of them (near V = 1 the
// double's spacing bounds what 1 - V can resolve). Where the last step LASTSTEP is that small
// already no step is taken.
constexpr double kRelativeShareStep = 1e-8;
constexpr std::int32_t kRefineSteps = 60;
void refineSmallShare(std::span<const double> z, std::span<const double> k, double lo,
                      double hi, double lastStep, double& v) {
  if (std::abs(lastStep) <= kRelativeShareStep * std::min(v, 1.0 - v)) return;
  for (std::int32_t step = 0; step < kRefineSteps; ++step) {
    double g = 0.0, dg = 0.0;
    for (std::size_t i = 0; i < z.size(); ++i) {
      const double t = (k[i] - 1.0) / (1.0 + v * (k[i] - 1.0));
      g += z[i] * t;
      dg -= z[i] * t * t;
    }
    if (!(dg < 0.0) || !std::isfinite(g) || g == 0.0) return;
    if (g > 0.0) {
      lo = std::max(lo, v);
    } else {
      hi = std::min(hi, v);
    }
    double next = v - g / dg;
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);  // Newton leaves the bracket
    const double dv = v - next;
    v = next;
    if (std::abs(dv) <= kRelativeShareStep * std::min(v, 1.0 - v)) return;
  }
}

}  // namespace

void CLSOLV(std::int32_t n, std::span<const double> z, std::span<const double> k, double tol,
            std::span<double> x, std::span<double> y, double& v, std::int32_t& steps,
            std::int32_t& status) {
  const std::size_t m = countOf(n);
  if (z.size() < m || k.size() < m || x.size() < m || y.size() < m) {
    services::ERRITM("N", n);
    services::ABTRPT("FL", "CLSOLV", "CLSOLV", "COMPOSITION ARRAYS SHORTER THAN N");
  }
  const auto zs = z.first(m);
  const auto ks = k.first(m);
  const auto xs = x.first(m);
  const auto ys = y.first(m);
  steps = 0;
  double f0 = -1.0, f1 = 1.0;
  for (std::size_t i = 0; i < m; ++i) {
    f0 += zs[i] * ks[i];
    f1 -= zs[i] / ks[i];
  }
  if (services::RELCM2(f0, 0.0) == 0 && services::RELCM2(f1, 0.0) == 0) {
    status = static_cast<std::int32_t>(BoundedSplitResult::AllKOne);
    v = 0.5;
    std::copy(zs.begin(), zs.end(), xs.begin());
    std::copy(zs.begin(), zs.end(), ys.begin());
    return;
  }
  if (f1 >= 0.0) {
    status = static_cast<std::int32_t>(BoundedSplitResult::AllVapour);
    v = 1.0;
    for (std::size_t i = 0; i < m; ++i) {
      ys[i] = zs[i];
      xs[i] = zs[i] / ks[i];
    }
    normalise(xs, m);
    return;
  }
  if (f0 <= 0.0) {
    status = static_cast<std::int32_t>(BoundedSplitResult::AllLiquid);
    v = 0.0;
    for (std::size_t i = 0; i < m; ++i) {
      xs[i] = zs[i];
      ys[i] = zs[i] * ks[i];
    }
    normalise(ys, m);
    return;
  }
  // g(0) = f0 > 0 > g(1) = f1 and g falls monotonically: one root inside (0, 1).
  status = static_cast<std::int32_t>(BoundedSplitResult::StepLimit);
  double lo = 0.0, hi = 1.0, lastStep = 0.0;
  v = 0.5;
  for (std::int32_t step = 1; step <= kBoundedStepLimit; ++step) {
    double g = 0.0, dg = 0.0;
    for (std::size_t i = 0; i < m; ++i) {
      const double t = (ks[i] - 1.0) / (1.0 + v * (ks[i] - 1.0));
      g += zs[i] * t;
      dg -= zs[i] * t * t;
    }
    steps = step;
    const bool newtonInside = ((v - lo) * dg - g) * ((v - hi) * dg - g) < 0.0;
    if (g > 0.0) {
      lo = v;
    } else {
      hi = v;
    }
    double dv = 0.0;
    if (newtonInside) {
      dv = g / dg;
      v -= dv;
    } else {
      dv = 0.5 * (hi - lo);
      v = lo + dv;
    }
    lastStep = dv;
    if (std::abs(dv) < tol) {
      status = static_cast<std::int32_t>(BoundedSplitResult::TwoPhase);
      break;
    }
  }
  if (status == static_cast<std::int32_t>(BoundedSplitResult::TwoPhase)) {
    refineSmallShare(zs, ks, lo, hi, lastStep, v);
  }
  for (std::size_t i = 0; i < m; ++i) {
    xs[i] = zs[i] / (1.0 + v * (ks[i] - 1.0));
    ys[i] = ks[i] * xs[i];
  }
}

namespace {

// The component table of a pass.
void printComponents(const IsothermalFlash& a) {
  writef(a.IOUT, "  COMP      FEED          Y             X             K           XKSTOR");
  for (std::size_t i = 0; i < countOf(a.NC); ++i) {
    if (a.Z[i] > 0.0) {
      writef(a.IOUT, " %4zu %13.5E %13.5E %13.5E %13.5E %13.5E", i + 1, a.Z[i], a.Y[i], a.X[i],
             a.XK[i], a.XKSTOR[i]);
    }
  }
  writef(a.IOUT, " TRATE=%14.6E FVAPOR=%14.6E FTOTLQ=%14.6E", a.TRATE, a.state->FVAPOR,
         a.state->FTOTLQ);
}

// Whether a stored estimate spares the first K-value refresh; fills the fractions and K
// from it either way.
bool refreshAfterStoredEstimate(IsothermalFlash& a) {
  FLSCPY(a.state->FLIQHC, a.state->FWATER, a.state->FTOTLQ, a.state->FVAPOR, a.NCOMP, a.XK);
  if (a.state->FVAPOR > kStoredVapour || a.state->FVAPOR < kStoredLiquid) return true;
  double kmax = 0.0;
  bool any = false;
  for (std::size_t i = 0; i < countOf(a.NCOMP); ++i) {
    kmax = any ? std::max(kmax, a.XK[i]) : a.XK[i];
    any = true;
  }
  return any && kmax > kBelowOne && kmax < kAboveOne;
}

// One call of the positive flash: successive substitution of K-values around the bounded
// split of CLSOLV, restarted once from fresh K-values when stored ones keep the feed in one
// phase, and the single phase a fraction outside 0..1 names.
class PositiveFlash {
 public:
  PositiveFlash(IsothermalFlash& a, std::span<double> w1, std::span<double> w2,
                std::span<double> w3, std::span<double> w4)
      : a_(a), n_(countOf(a.NC)), feed_(w1.first(n_)), x_(w2), y_(w3), k_(w4) {}

  void run();

 private:
  // How the passes of one start end: on to the next pass, converged or settled, failed, or
  // held at V = 0 or V = 1.
  enum class End { Next, Done, Failed, AtBound, Stalled };

  void enter();
  End iterate(bool refresh);
  void refreshK();
  End pass();
  std::int32_t split();
  double kChange(std::size_t i) const;
  double largestKChange() const;
  void tracePass(std::int32_t status, double dxpct) const;
  End testPass(double dxpct);
  bool stalled(double dxpct);
  void settleSinglePhase();
  void leave() const;

  IsothermalFlash& a_;
  const std::size_t n_;
  const std::span<double> feed_, x_, y_, k_;
  const std::int64_t callsAtEntry_ = kvalueCalls();
  // V of the last four passes, newest first.
  std::array<double, 4> history_{};
  std::int32_t passes_ = 0, kopt_ = 0, kerr_ = 0;
  // DXPCT of the last pass on reused K-values (0 before one) and the slow passes in a row.
  double lastChange_ = 0.0;
  std::int32_t slowPasses_ = 0;
};

void PositiveFlash::run() {
  // Where the exit judges the answer, each pass's liquid split starts from the last pass's.
  std::optional<LiquidSplitWarmStart> warmSplits;
  if (handOver.allowed) warmSplits.emplace();
  enter();
  bool refresh = true;
  if (FLSTAT.IHVDAT() == 2 && a_.KXOPT == kFreshStart) refresh = refreshAfterStoredEstimate(a_);
  handOver.taken = false;
  End end = iterate(refresh);
  if (end == End::AtBound && !refresh) {
    // Stored K-values that keep the feed in one phase: once more from fresh ones.
    if (a_.IDEBUG > 0) writef(a_.IOUT, " ***** STARTING OVER WITH IDEAL KVALUES *****");
    end = iterate(true);
  }
  if (end == End::Stalled) {
    handOver.taken = true;
    if (a_.IDEBUG > 0) writef(a_.IOUT, " FLASHP- PASSES STALL: THE SPLIT GOES TO THE EXIT");
  }
  settleSinglePhase();
  leave();
}

// Entry: the trace, the results cleared and the feed normalised into the first work array.
void PositiveFlash::enter() {
  IsothermalFlash& a = a_;
  if (a.IDEBUG > 0) {
    writef(a.IOUT,
           " ENTERING FLASHP T=%12.4f GTOL=%12.4E IFIXLW=%3d ITPFIX=%3d  IEOS=%3d KXFLAG=%3d "
           "KXOPT=%3d INITFL=%3d",
           a.state->T, a.GTOL, a.IFIXLW, a.ITPFIX, a.IEOS, a.KXFLAG, a.KXOPT, a.INITFL);
  }
  a.IFFAIL = kFlashSolved;
  a.state->FVAPOR = 0.0;
  a.state->FWATER = 0.0;
  a.state->GFLSH = 0.0;
  a.GFLABS = 0.0;
  std::copy_n(a.Z.begin(), n_, feed_.begin());
  normalise(feed_, n_);
}

// The passes from one start: K-values first unless a stored estimate spares them.
PositiveFlash::End PositiveFlash::iterate(bool refresh) {
  history_.fill(0.5);
  passes_ = kopt_ = kerr_ = slowPasses_ = 0;
  lastChange_ = 0.0;
  std::fill_n(a_.XKSTOR.begin(), countOf(a_.NCOMP), 0.0);
  if (refresh) refreshK();
  for (;;) {
    kopt_ = 1;
    const End end = pass();
    if (end != End::Next) return end;
    refreshK();
  }
}

void PositiveFlash::refreshK() {
  constexpr std::int32_t kPhase = 12;
  std::int32_t kccall = kPhase, ifugst = 0;
  // The fresh call evaluates a phase without a composition at the feed, as FLASHT's start
  // does (else a set whose K-values are rigorous from the start read the fugacities the flash
  // before it left).
  const auto phase = [this](std::span<const double> v) {
    return kopt_ == 0 ? phaseOrFeed(a_.NC, v, a_.Z) : v;
  };
  flashKValues(a_.NCOMP, a_.NC, phase(a_.Y), phase(a_.X), a_.XK, a_.state->T, a_.state->P, a_.ZV,
               a_.ZL, kccall, a_.KCDRV, kopt_, kerr_, a_.KLLE, ifugst);
}

// One pass: the split at the current K-values and the test of their change.
PositiveFlash::End PositiveFlash::pass() {
  IsothermalFlash& a = a_;
  if (!allFinite(a.XK.first(n_))) {
    // No split of K-values that are not numbers.
    if (a.IDEBUG > 0) writef(a.IOUT, " K-VALUES NOT FINITE - FLASHP FAILED");
    a.IFFAIL = kFlashFailed;
    return End::Failed;
  }
  const std::int32_t status = split();
  if (status > 0 && a.IDEBUG > 0) writef(a.IOUT, " KXITER=%4d    IERR=%3d", passes_, status);
  if (status == static_cast<std::int32_t>(BoundedSplitResult::StepLimit)) {
    a.IFFAIL = kFlashFailed;
    return End::Failed;
  }
  if (status == static_cast<std::int32_t>(BoundedSplitResult::AllKOne) && passes_ >= 1) {
    // K-values that stay at one: the phase by the pseudo-critical properties.
    a.state->FVAPOR = vapourLike(a) ? kVapourMarker : kLiquidMarker;
    if (a.IDEBUG > 0) writef(a.IOUT, " ALL KVALUES=1  IERR=1");
    return End::Done;
  }
  const double dxpct = largestKChange();
  tracePass(status, dxpct);
  std::copy_n(a.XK.begin(), countOf(a.NCOMP), a.XKSTOR.begin());
  ++passes_;
  return testPass(dxpct);
}

// The bounded split of the feed at K (raised to 1e-12): x, y normalised, V and the liquid.
// Returns CLSOLV's status.
std::int32_t PositiveFlash::split() {
  IsothermalFlash& a = a_;
  for (std::size_t i = 0; i < n_; ++i) k_[i] = std::max(a.XK[i], kSmallestK);
  double v = 0.0;
  std::int32_t steps = 0, status = 0;
  CLSOLV(a.NC, feed_, k_, kSplitTolerance, x_, y_, v, steps, status);
  std::copy_n(x_.begin(), n_, a.X.begin());
  std::copy_n(y_.begin(), n_, a.Y.begin());
  normalise(a.X, n_);
  normalise(a.Y, n_);
  a.state->FVAPOR = v;
  a.state->FLIQHC = a.state->FTOTLQ = 1.0 - v;
  if (a.IDEBUG > 3) printComponents(a);
  return status;
}

// The change of K of component I since the last pass, relative where K is positive.
double PositiveFlash::kChange(std::size_t i) const {
  const double k = a_.XK[i], stored = a_.XKSTOR[i];
  return k > 0.0 ? std::abs(k - stored) / k : std::abs(k - stored);
}

// DXPCT: the largest change of K over the components of at least 1e-4 of the feed.
double PositiveFlash::largestKChange() const {
  double dxpct = 0.0;
  for (std::size_t i = 0; i < n_; ++i) {
    if (a_.Z[i] < kCountedFeed) continue;
    dxpct = std::max(dxpct, kChange(i));
  }
  return dxpct;
}

void PositiveFlash::tracePass(std::int32_t status, double dxpct) const {
  const IsothermalFlash& a = a_;
  if (passes_ >= 1 && a.IDEBUG > 1) {
    for (std::size_t i = 0; i < n_; ++i) {
      if (a.Z[i] < kCountedFeed) continue;
      if (kChange(i) == dxpct) {
        writef(a.IOUT, " COMP(%3zu)  KVALUE=%13.5E  DXPCT=%13.5E", i + 1, a.XK[i], kChange(i));
      }
    }
  }
  if (a.IDEBUG > 0) {
    writef(a.IOUT, " K/R ITER  DXPCT          ZV            ZL            FLIQHC        FVAPOR");
    writef(a.IOUT, " %4d%4d %13.5E %13.5E %13.5E %13.5E %13.5E", passes_, status, dxpct, a.ZV, a.ZL,
           a.state->FLIQHC, a.state->FVAPOR);
  }
}

// The test of a pass: the first pass of a fresh start only switches to reused K-values;
// then a small change converges, five passes at one bound stop, and the pass limit fails.
PositiveFlash::End PositiveFlash::testPass(double dxpct) {
  IsothermalFlash& a = a_;
  if (a.KXOPT != kReuseK) {
    a.KXOPT = kReuseK;
    return End::Next;
  }
  if (dxpct < kConverged) return End::Done;
  const auto all = [&](bool (*test)(double)) {
    return std::all_of(history_.begin(), history_.end(), test);
  };
  const bool allLiquid = a.state->FVAPOR <= 0.0 && all([](double h) { return h <= 0.0; });
  const bool allVapour = a.state->FVAPOR >= 1.0 && all([](double h) { return h >= 1.0; });
  if (allLiquid || allVapour) return End::AtBound;
  std::copy_backward(history_.begin(), history_.end() - 1, history_.end());
  history_[0] = a.state->FVAPOR;
  if (stalled(dxpct)) return End::Stalled;
  if (passes_ >= kPassLimit) {
    a.IFFAIL = kFlashFailed;
    return End::Failed;
  }
  return End::Next;
}

// Whether the passes stall where a hand-over is allowed: DXPCT above kSlowShare of the pass
// before's kSlowPassesToStall times running and below kHandOverChange, the feed split in two
// phases (V inside 0..1) at K-values that combine no liquid-liquid split (their liquid is one
// phase).
bool PositiveFlash::stalled(double dxpct) {
  const bool slow = lastChange_ > 0.0 && dxpct > kSlowShare * lastChange_;
  lastChange_ = dxpct;
  slowPasses_ = slow ? slowPasses_ + 1 : 0;
  const double v = a_.state->FVAPOR;
  return handOver.allowed && slowPasses_ >= kSlowPassesToStall && dxpct < kHandOverChange &&
         v > 0.0 && v < 1.0 && !equilibrium::liquidSplitState.combined;
}

// Exit: a fraction outside 0..1 is a single phase, the other phase in equilibrium with it.
void PositiveFlash::settleSinglePhase() {
  IsothermalFlash& a = a_;
  if (a.state->FVAPOR < 0.0) {
    a.state->FVAPOR = 0.0;
    a.state->FLIQHC = 1.0;
    for (std::size_t i = 0; i < n_; ++i) {
      a.X[i] = feed_[i];
      a.Y[i] = feed_[i] * a.XK[i];
    }
    normalise(a.Y, n_);
  } else if (a.state->FVAPOR > 1.0) {
    a.state->FVAPOR = 1.0;
    a.state->FLIQHC = 0.0;
    for (std::size_t i = 0; i < n_; ++i) {
      a.Y[i] = feed_[i];
      a.X[i] = feed_[i] / std::max(a.XK[i], kSmallestExitK);
    }
    normalise(a.X, n_);
  }
  a.state->FTOTLQ = a.state->FLIQHC;
}

void PositiveFlash::leave() const {
  const IsothermalFlash& a = a_;
  if (a.IDEBUG == 3) printComponents(a);
  if (a.IDEBUG > 0) {
    writef(a.IOUT, " LEAVING FLASHP - IFFAIL=%4d  FLIQHC=%14.6E  FVAPOR=%14.6E", a.IFFAIL,
           a.state->FLIQHC, a.state->FVAPOR);
  }
  if (services::GDPOPT.diagnosticSwitch(kFlashPrintSwitch) > 2) {
    writef(a.IOUT, "   LEAVE FLASHP- KCALCS%6lld T%10.3f P%12.3f HC/F%10.6f",
           static_cast<long long>(kvalueCalls() - callsAtEntry_), a.state->T, a.state->P,
           a.state->FLIQHC);
  }
}

}  // namespace

PositiveFlashHandOver::PositiveFlashHandOver()
    : outerAllowed_(handOver.allowed), outerTaken_(handOver.taken) {
  handOver = {true, false};
}

PositiveFlashHandOver::~PositiveFlashHandOver() { handOver = {outerAllowed_, outerTaken_}; }

bool PositiveFlashHandOver::taken() const { return handOver.taken; }

void FLASHP(IsothermalFlash& a, std::span<double> w1, std::span<double> w2, std::span<double> w3,
            std::span<double> w4) {
  const std::size_t n = countOf(a.NC);
  if (w1.size() < n || w2.size() < n || w3.size() < n || w4.size() < n) {
    services::ERRITM("NC", a.NC);
    services::ABTRPT("FL", "FLASHP", "FLASHP", "WORK ARRAYS SHORTER THAN NC");
  }
  PositiveFlash(a, w1, w2, w3, w4).run();
}

}  // namespace flash
