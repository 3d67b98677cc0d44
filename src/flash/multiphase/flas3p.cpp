// FLAS3P: the vapour-liquid-liquid flash driver.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "flash/flash.hpp"
#include "flash/flash_print.hpp"
#include "flash/multiphase/answer_candidate.hpp"
#include "flash/multiphase/answer_check.hpp"
#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/multiphase/gibbs_three_phase.hpp"
#include "flash/multiphase/multiphase_frame.hpp"
#include "flash/multiphase/pair_kvalues.hpp"
#include "flash/multiphase/split_above_feed.hpp"
#include "flash/multiphase/split_newton.hpp"
#include "flash/multiphase/start_split.hpp"
#include "flash/multiphase/stability_verdict.hpp"
#include "flash/multiphase/three_phase_flash.hpp"
#include "flash/multiphase/three_phase_notes.hpp"
#include "flash/multiphase/trace_phase.hpp"
#include "flash/multiphase/two_phase_convergence.hpp"
#include "flash/work_area.hpp"
#include "services/services.hpp"
#include "services/work_stack.hpp"

namespace multiphase {
namespace {

using flash::IsothermalFlash;
using flash::PhaseRegion;
using flash::writef;

constexpr double kKFloor = 1e-12;
constexpr double kKCeiling = 1e12;
constexpr double kSplitTolerance = 1e-12;
constexpr std::int32_t kTwoPhasePasses = 100;
// A two-phase split is taken once no K-value moves by the three-phase tolerance of itself
// (1e-4 relative); then up to kFinalPasses more passes tighten it until none moves by
// kFinalTightening of that, so that its phases meet the equilibrium to about 1e-7, where the
// looser stop can leave them over 1e-6 away. A split still short of the tighter stop after
// those passes is taken when it meets the looser one.
constexpr std::int32_t kFinalPasses = 50;
constexpr double kFinalTightening = 0.001;
constexpr std::int32_t kSinglePhaseEvaluations = 101;
// The share of the feed a phase the check found starts the next round with, and the rounds
// of check and split an answer gets before the flash gives up.
constexpr double kIncipientShare = 0.1;
constexpr std::int32_t kCheckRounds = 3;
// The rounds of convergence and check a split of two the start makes gets (its first phase
// converged onto the phase beside the one it is, then the check's trial in its place).
constexpr std::int32_t kStartPairRounds = 2;

// The flash's 17 work arrays, in the flash work area and handed to the router's work arrays
// at the end (the arrays the least-squares flash and its residuals work on).
struct Arrays {
  std::span<double> feed, k1, k2, previous, previousK2, trial, liquid49, liquid50, phase51, phase52,
      liquid1, vapour, liquid2, pairK1, pairK2, pairK3, saved;
};

Arrays arrays(std::size_t n) {
  using services::sized;
  flash::FlashWorkArea::ThreePhase& s = flash::workArea().threePhase;
  return {sized(s.feed, n),       sized(s.k1, n),      sized(s.k2, n),       sized(s.previous, n),
          sized(s.previousK2, n), sized(s.trial, n),   sized(s.liquid49, n), sized(s.liquid50, n),
          sized(s.phase51, n),    sized(s.phase52, n), sized(s.liquid1, n),  sized(s.vapour, n),
          sized(s.liquid2, n),    sized(s.pairK1, n),  sized(s.pairK2, n),   sized(s.pairK3, n),
          sized(s.saved, n)};
}

// The arrays into the router's work arrays, in the order of its three-phase slots (as many
// values as each holds).
void handOver(const Arrays& w, const flash::ThreePhaseWork& v) {
  handOverWork<flash::MultiphaseWorkSlots::threePhase>(
      {w.feed, w.k1, w.k2, w.previous, w.previousK2, w.trial, w.liquid49, w.liquid50, w.phase51,
       w.phase52, w.liquid1, w.vapour, w.liquid2, w.pairK1, w.pairK2, w.pairK3, w.saved},
      v);
}

// A trial K-value from a K-value or from a distribution coefficient: positive and finite
// values clamped to 1e-12..1e12, anything else (a coefficient never set, a NaN) 1.0.
double usable(double k) {
  return std::isfinite(k) && k > 0.0 ? std::clamp(k, kKFloor, kKCeiling) : 1.0;
}

// The largest relative change of the trial K-values over components with feed above TOLK.
double kChange(std::span<const double> z, std::span<const double> now,
               std::span<const double> before, double tolk) {
  double largest = 0.0;
  for (std::size_t i = 0; i < z.size(); ++i) {
    if (!(z[i] > tolk)) continue;
    const double change = std::abs(now[i] - before[i]) / std::abs(now[i]);
    largest = std::max(largest, std::isfinite(change) ? change : HUGE_VAL);
  }
  return largest;
}

void normalise(std::span<double> v) { services::NORMLZ(static_cast<std::int32_t>(v.size()), v); }

class Driver final : public FramedDriver {
 public:
  Driver(IsothermalFlash& a, std::int32_t level)
      : FramedDriver(a, level),
        w_(arrays(n_)),
        kept_(flash::liquidLiquidArrays(n_)),
        tolk_(services::FLTOL(services::fltol::kThreePhaseTolerance) / 10.0) {}

  // The flash after FLAS3B handed it back (or left an answer the check rejected); false on
  // failure or when no answer passes the check.
  bool solve() override;
  std::span<const AnswerPhase> phases() override { return threePhaseAnswer(a_, phases_); }
  bool convergeLoopAnswer() override;

 private:
  bool pair(std::span<const double> y, std::span<const double> x, std::span<double> k,
            std::int32_t kphase) {
    return pairKValues(a_.NCOMP, y, x, k, a_.state->T, a_.state->P, kphase, a_.IPRES, a_.KLLE) <= 0;
  }
  // The vapour-liquid split of the loop's K-values (vapour share V, its phases in the work's
  // liquid49 and phase51) as the answer without the least-squares stage: taken where it
  // converges to equal fugacities (convergeSplit) into two distinct phases below the feed as
  // one phase, and the check finds it stable with the liquid-liquid split's phases among its
  // trials. Near a critical point of the vapour and liquid the least squares, which stops on
  // the change of its K-values, takes hundreds of passes to a split the Newton steps converge
  // in a few. False, with the answer not written, otherwise.
  bool vapourLiquidStands(double v);
  // The split of two phases the start makes where two of its three phases lie within
  // kOnePhaseStart of each other (startPairOfThree: the vapour beside the liquid it is, of
  // methane / hydrogen sulphide at 190 K) as the answer without the least-squares stage: taken
  // where it converges, distinct and below the feed, and the check finds it stable with the
  // two phases taken as one among its trials, then named by the one rule (putLabelledSplit). The
  // least squares takes some forty passes of its K-value pairs to the two liquids there.
  // False, with the start as it was, otherwise (the answer's words spent where the two
  // liquids' vapour could not be evaluated).
  bool startPairStands();
  bool settle();
  bool singlePhase(PhaseRegion region);
  bool twoPhase(PhaseRegion region);
  bool checked();
  AnswerCheck judged();
  bool reseed(const AnswerCheck& c);
  bool reseedFromSplit(const AnswerCheck& c);

  Arrays w_;
  flash::LiquidLiquidArrays kept_;
  double tolk_;
  double thetay_ = 0.0, thetax_ = 0.0, thetaz_ = 0.0;
  PhaseRegion region_ = PhaseRegion::Vapour;
  std::array<AnswerPhase, 4> phases_{};

 public:
  const Arrays& work() const { return w_; }
};

bool Driver::solve() {
  const std::span<const double> z = a_.Z.first(n_);
  const std::span<double> x = a_.X.first(n_), y = a_.Y.first(n_), k = a_.XK.first(n_);
  // 4-5. The vapour-liquid split at the given K-values. The work copy of the feed sums to 1:
  // the least-squares stage drops a phase whenever its residual is not zero, and a feed whose
  // fractions sum to 1 only within single precision leaves a residual that no split removes.
  std::copy(z.begin(), z.end(), w_.feed.begin());
  double total = 0.0;
  for (const double zi : z) total += zi;
  if (std::isfinite(total) && total > 0.0) {
    for (double& zi : w_.feed.first(n_)) zi /= total;
  }
  for (std::size_t i = 0; i < n_; ++i)
    w_.trial[i] = std::isfinite(k[i]) ? std::clamp(k[i], kKFloor, kKCeiling) : 1.0;
  double v1 = 0.0, v2 = 0.0;
  std::int32_t iterations = 0, code = 0;
  flash::FLASHK(a_.NCOMP, w_.feed, w_.trial, kSplitTolerance, w_.liquid49, w_.phase51, v1,
                iterations, code);
  // 6. The liquid split by the kept distribution coefficients x1/x2: trial K = x2/x1, so that
  // the phase on the vapour side is liquid 2.
  for (std::size_t i = 0; i < n_; ++i) {
    const double d = kept_.DCOEF[i];
    w_.trial[i] = std::isfinite(d) && d > 0.0 ? usable(1.0 / d) : 1.0;
  }
  flash::FLASHK(a_.NCOMP, w_.liquid49, w_.trial, kSplitTolerance, w_.liquid50, w_.phase52, v2,
                iterations, code);
  // 7-8. The start of the three-phase solution.
  std::copy_n(w_.liquid49.begin(), n_, x.begin());
  std::copy_n(w_.phase51.begin(), n_, y.begin());
  std::copy_n(w_.phase51.begin(), n_, kept_.FWYV.begin());
  std::copy_n(w_.phase51.begin(), n_, w_.vapour.begin());
  std::copy_n(w_.liquid50.begin(), n_, kept_.FWX1.begin());
  std::copy_n(w_.liquid50.begin(), n_, w_.liquid1.begin());
  std::copy_n(w_.phase52.begin(), n_, kept_.FWX2.begin());
  std::copy_n(w_.phase52.begin(), n_, w_.liquid2.begin());
  a_.state->FVAPOR = v1;
  a_.state->FLIQHC = 1.0 - v1;
  flash::MPFRC1() = 1.0 - v2;
  flash::MPFRC2() = v2;
  thetay_ = v1;
  thetax_ = (1.0 - v2) * (1.0 - v1);
  thetaz_ = (1.0 - v1) - thetax_;
  for (std::size_t i = 0; i < n_ && i < a_.IPRES.size(); ++i) a_.IPRES[i] = z[i] > 0.0 ? 1 : 0;

  // Where the liquid does not split at the kept distribution coefficients, the vapour-liquid
  // split may be the answer as it stands.
  if (!(v2 > 0.0 && v2 < 1.0) && vapourLiquidStands(v1)) return true;
  // Where two of the start's three phases are one, the split of two it makes may be the
  // answer as it stands.
  if (v2 > 0.0 && v2 < 1.0 && startPairStands()) return true;
  return settle() && checked();
}

bool Driver::vapourLiquidStands(double v) {
  if (!(v > 0.0 && v < 1.0) || n_ > kLda || !answerCheckServes()) return false;
  const std::array<std::span<const double>, 2> trials{w_.liquid50, w_.phase52};
  double share = 0.0;
  if (!convergedSplitStands(a_.NCOMP, a_.state->T, a_.state->P, w_.feed.first(n_),
                            StartPair{w_.liquid49, w_.phase51, v}, w_.liquid1, w_.vapour, share,
                            trials, w_.pairK3, 1)) {
    return false;
  }
  // The answer, in the words a vapour-liquid answer of the least squares takes.
  const std::span<double> x = a_.X.first(n_), y = a_.Y.first(n_), k = a_.XK.first(n_);
  for (std::size_t i = 0; i < n_; ++i) {
    y[i] = w_.vapour[i];
    x[i] = w_.liquid1[i];
    k[i] = x[i] > 0.0 ? y[i] / x[i] : 1.0;
  }
  a_.state->FVAPOR = share;
  a_.state->FLIQHC = a_.state->FTOTLQ = 1.0 - share;
  flash::MPFRC1() = -1.0;
  flash::MPFRC2() = -1.0;
  region_ = PhaseRegion::VapourLiquid1;
  thetay_ = share;
  thetax_ = 1.0 - share;
  thetaz_ = 0.0;
  if (a_.IDEBUG > 0) writef(a_.IOUT, " FLAS3P- VAPOUR-LIQUID SPLIT STANDS: THETAY=%14.6E", thetay_);
  return finiteAnswer(a_);
}

bool Driver::startPairStands() {
  // The merged phase and the converged pair in scratch the least squares does not read before
  // it writes it, so that a pair that does not stand leaves the start as it was.
  StartPair start;
  if (n_ > kLda ||
      !startPairOfThree(n_, {w_.phase51, w_.liquid50, w_.phase52}, {thetay_, thetax_, thetaz_},
                        w_.pairK3, start) ||
      !answerCheckServes()) {
    return false;
  }
  // The two phases taken as one are the check's trials: where they are two phases after all
  // (a vapour beside the liquid it lies near), the pair is refuted.
  double share = 0.0;
  if (!convergedSplitStands(a_.NCOMP, a_.state->T, a_.state->P, w_.feed.first(n_), start,
                            w_.previous, w_.previousK2, share, start.parts, w_.pairK3,
                            kStartPairRounds)) {
    return false;
  }
  // The answer named by the one rule: a vapour and a liquid, or two liquids in the kept
  // two-liquid words (FWX1, FWX2, FWYV, FWK1, FWK2, FWG1, FWG2, DCOEF) with the vapour they
  // would form, as the least squares' two-liquid loop leaves them; the outer loop's K-values
  // start that vapour. Named as a candidate, written once where it is named.
  const services::WorkFrame<ConvergedPair> named;
  const SplitLabel label = putLabelledSplit(a_, w_.previous.first(n_), w_.previousK2.first(n_),
                                            share, a_.XK.first(n_), *named);
  if (label == SplitLabel::SecondLiquid || !putConvergedPair(a_, *named)) return false;
  switch (label) {
    case SplitLabel::VapourLiquid:
      region_ = PhaseRegion::VapourLiquid1;
      thetay_ = a_.state->FVAPOR;
      thetax_ = 1.0 - thetay_;
      thetaz_ = 0.0;
      break;
    case SplitLabel::TwoLiquids:
      region_ = PhaseRegion::Liquid1Liquid2;
      thetay_ = 0.0;
      thetax_ = flash::MPFRC1();
      thetaz_ = flash::MPFRC2();
      break;
    default:
      return false;
  }
  if (a_.IDEBUG > 0) {
    writef(a_.IOUT, " FLAS3P- START PAIR STANDS: THETAY X Z=%14.6E%14.6E%14.6E", thetay_, thetax_,
           thetaz_);
  }
  return finiteAnswer(a_);
}

// 9-16 from the phases and fractions in the iteration arrays.
bool Driver::settle() {
  const std::span<double> x = a_.X.first(n_), y = a_.Y.first(n_), k = a_.XK.first(n_);
  // 9. The three-phase split by least squares.
  ThreePhaseSplit s{.call = flash::kvalueCall(a_),
                    .z = w_.feed,
                    .y = w_.vapour,
                    .x1 = w_.liquid1,
                    .x2 = w_.liquid2,
                    .k1 = w_.k1,
                    .k2 = w_.k2,
                    .THETAY = thetay_,
                    .THETAX = thetax_,
                    .THETAZ = thetaz_,
                    .flags = a_.IPRES,
                    .w1 = w_.previous,
                    .w2 = w_.previousK2,
                    .w3 = w_.pairK1,
                    .w4 = w_.pairK2,
                    .w5 = w_.pairK3,
                    .LEVEL = level_};
  if (a_.IDEBUG > 0) writef(a_.IOUT, " FLAS3P- BEFORE FLAS3O");
  FLAS3O(s, a_.IFIXLW, a_.state->FTOTLQ);
  if (a_.IDEBUG > 0) writef(a_.IOUT, " FLAS3P- AFTER FLAS3O - IERR=%4d", s.IERR);
  if (s.IERR != 0) return false;
  // 10. The region, and the Newton refinement of a three-phase answer. Where the check models
  // the set, every answer is converged to equal fugacities before it is judged (checked(): the
  // Newton steps on the amounts with the composition derivatives of ln phi), which supersedes
  // this refinement: it would cost a fifth of the flash for phases converged again at once.
  std::int32_t region = 0;
  flash::FLS3RG(a_.IOUT, a_.IDEBUG, s.THETAX, s.THETAY, s.THETAZ, region);
  if (region == static_cast<std::int32_t>(PhaseRegion::ThreePhase) && !answerCheckServes()) {
    FLASH3(s);
    if (a_.IDEBUG > 0) writef(a_.IOUT, " FLAS3P- AFTER FLASH3 - IERR=%4d", s.IERR);
    if (s.IERR != 0) return false;
    flash::FLS3RG(a_.IOUT, a_.IDEBUG, s.THETAX, s.THETAY, s.THETAZ, region);
  }
  thetay_ = s.THETAY;
  thetax_ = s.THETAX;
  thetaz_ = s.THETAZ;
  if (a_.IDEBUG > 0) {
    writef(a_.IOUT, " FLAS3P- THETAY X Z=%14.6E%14.6E%14.6E", thetay_, thetax_, thetaz_);
  }
  // 11.
  std::copy_n(w_.liquid1.begin(), n_, w_.liquid50.begin());
  std::copy_n(w_.vapour.begin(), n_, w_.phase51.begin());
  std::copy_n(w_.liquid2.begin(), n_, w_.phase52.begin());
  std::copy_n(w_.vapour.begin(), n_, y.begin());

  const PhaseRegion r = static_cast<PhaseRegion>(region);
  region_ = r;
  // The liquid a vapour-liquid answer leaves out, as the split left it: the start of its
  // incipient-liquid check.
  if (r == PhaseRegion::VapourLiquid1 || r == PhaseRegion::VapourLiquid2) {
    const std::span<const double> absent =
        r == PhaseRegion::VapourLiquid1 ? w_.liquid2 : w_.liquid1;
    std::copy_n(absent.begin(), n_, w_.liquid49.begin());
  }
  switch (r) {
    case PhaseRegion::ThreePhase: {
      // 12.
      const double l = 1.0 - thetay_;
      a_.state->FVAPOR = thetay_;
      a_.state->FLIQHC = l;
      a_.state->FTOTLQ = l;
      flash::MPFRC1() = thetax_ / l;
      flash::MPFRC2() = thetaz_ / l;
      for (std::size_t i = 0; i < n_; ++i) {
        kept_.FWX1[i] = w_.liquid1[i];
        kept_.FWX2[i] = w_.liquid2[i];
        kept_.FWYV[i] = w_.vapour[i];
        x[i] = (thetax_ * w_.liquid1[i] + thetaz_ * w_.liquid2[i]) / l;
        k[i] = l / (thetax_ / w_.k1[i] + thetaz_ / w_.k2[i]);
        kept_.FWK1[i] = w_.k1[i];
        kept_.FWK2[i] = w_.k2[i];
        kept_.DCOEF[i] = w_.k2[i] / w_.k1[i];
      }
      return true;
    }
    case PhaseRegion::Vapour:
    case PhaseRegion::Liquid1:
    case PhaseRegion::Liquid2:
      return singlePhase(r);
    default:
      return twoPhase(r);
  }
}

// 13 and 15: one phase; the K-values of the phase against its incipient partner.
bool Driver::singlePhase(PhaseRegion region) {
  const std::span<const double> z = a_.Z.first(n_);
  const std::span<double> x = a_.X.first(n_), y = a_.Y.first(n_), k = a_.XK.first(n_);
  flash::MPFRC1() = -1.0;
  flash::MPFRC2() = -1.0;
  const bool vapour = region == PhaseRegion::Vapour;
  if (vapour) {
    a_.state->FVAPOR = 1.0;
    a_.state->FLIQHC = 0.0;
    for (std::size_t i = 0; i < n_; ++i) {
      y[i] = z[i];
      w_.trial[i] = 1.0;
      x[i] = z[i];
    }
  } else {
    a_.state->FVAPOR = 0.0;
    a_.state->FLIQHC = 1.0;
    const std::span<double> kk = region == PhaseRegion::Liquid1 ? w_.k1 : w_.k2;
    for (std::size_t i = 0; i < n_; ++i) {
      w_.trial[i] = kk[i];
      x[i] = z[i];
      y[i] = z[i] * kk[i];
    }
  }
  a_.state->FTOTLQ = a_.state->FLIQHC;
  normalise(x);
  normalise(y);
  for (std::int32_t pass = 1; pass <= kSinglePhaseEvaluations; ++pass) {
    std::copy_n(w_.trial.begin(), n_, w_.previous.begin());
    const std::int32_t kphase = pass == 1 ? kPairBothPhases
                                : vapour  ? kPairKeepVapour
                                          : kPairKeepLiquid;
    if (!pair(y, x, w_.trial, kphase)) return false;
    const double dkmax = kChange(z, w_.trial, w_.previous, tolk_);
    if (a_.IDEBUG > 1) writef(a_.IOUT, " FLAS3P- ITERKV=%4d DKMAX=%14.6E", pass, dkmax);
    if (dkmax < tolk_) {
      std::copy_n(w_.trial.begin(), n_, k.begin());
      return true;
    }
    if (pass == kSinglePhaseEvaluations) break;
    const std::span<double> free = vapour ? x : y;
    for (std::size_t i = 0; i < n_; ++i) {
      const double value =
          vapour ? (w_.trial[i] > 0.0 ? z[i] / w_.trial[i] : 0.0) : z[i] * w_.trial[i];
      free[i] = pass >= 6 ? 0.5 * (value + free[i]) : value;
    }
    normalise(free);
  }
  threePhaseWarning(a_.IDEBUG, level_, a_.IOUT, "FLAS3P - KVALUES FOR ALL VAPOR DID NOT CONVERGE",
                    "FLAS3P - KVALUES FOR ALL VAPOR DID NOT CONVERGE");
  return false;
}

// 14 and 16: two phases by successive substitution from the region's trial K-values.
bool Driver::twoPhase(PhaseRegion region) {
  const std::span<const double> z = a_.Z.first(n_);
  const std::span<double> x = a_.X.first(n_), y = a_.Y.first(n_), k = a_.XK.first(n_);
  const bool liquids = region == PhaseRegion::Liquid1Liquid2;
  for (std::size_t i = 0; i < n_; ++i) {
    if (region == PhaseRegion::VapourLiquid1) {
      w_.trial[i] = w_.k1[i];
    } else if (region == PhaseRegion::VapourLiquid2) {
      w_.trial[i] = w_.k2[i];
    } else {
      w_.trial[i] = w_.k2[i] / w_.k1[i];
      k[i] = w_.k1[i] * w_.k2[i] / (thetaz_ * w_.k1[i] + thetax_ * w_.k2[i]);
      y[i] = k[i] * z[i];
    }
  }
  std::int32_t convergedAt = 0;  // the pass that met the looser stop
  for (std::int32_t pass = 1; pass <= kTwoPhasePasses + kFinalPasses; ++pass) {
    double v = 0.0;
    std::int32_t iterations = 0, code = 0;
    flash::FLASHK(a_.NCOMP, w_.feed, w_.trial, kSplitTolerance, w_.liquid50, w_.phase51, v,
                  iterations, code);
    if (code == static_cast<std::int32_t>(flash::RachfordRiceResult::StepLimit)) {
      if (a_.IDEBUG > 0) writef(a_.IOUT, " FLAS3P- FLASHK FAILED");
      return false;
    }
    std::copy_n(w_.trial.begin(), n_, w_.previous.begin());
    std::copy_n(w_.phase51.begin(), n_, w_.vapour.begin());
    std::copy_n(w_.liquid50.begin(), n_, w_.liquid1.begin());
    normalise(w_.vapour);
    normalise(w_.liquid1);
    if (!liquids) {
      if (!pair(w_.vapour, w_.liquid1, w_.trial, kPairBothPhases)) return false;
    } else {
      normalise(y);
      if (!pair(y, w_.phase51, w_.k1, kPairBothPhases)) return false;
      liquidTerms(kept_.FWG1);
      if (!pair(y, w_.liquid50, w_.k2, kPairKeepVapour)) return false;
      liquidTerms(kept_.FWG2);
      for (std::size_t i = 0; i < n_; ++i) {
        w_.trial[i] = w_.k2[i] / w_.k1[i];
        w_.pairK2[i] = w_.k1[i] * w_.k2[i] / ((1.0 - v) * w_.k1[i] + v * w_.k2[i]);
        y[i] = w_.pairK2[i] * z[i];
      }
    }
    const double dkmax = kChange(z, w_.trial, w_.previous, tolk_);
    if (a_.IDEBUG > 1) {
      writef(a_.IOUT, " FLAS3P- ITERK=%4d IRITER=%4d TETA=%14.6E DKMAX=%14.6E", pass, iterations, v,
             dkmax);
    }
    if (convergedAt == 0) {
      if (dkmax >= tolk_) {
        if (pass >= kTwoPhasePasses) return false;
        continue;
      }
      convergedAt = pass;
    }
    if (dkmax >= kFinalTightening * tolk_ && pass < convergedAt + kFinalPasses) continue;
    if (dkmax >= tolk_) return false;
    if (!liquids) {
      a_.state->FVAPOR = v;
      if (v >= 1.0) {
        a_.state->FVAPOR = 1.0;
        for (std::size_t i = 0; i < n_; ++i) {
          y[i] = z[i];
          x[i] = w_.previous[i] > 0.0 ? z[i] / w_.previous[i] : 0.0;
        }
        normalise(x);
      } else if (v <= 0.0) {
        a_.state->FVAPOR = 0.0;
        for (std::size_t i = 0; i < n_; ++i) {
          y[i] = z[i] * w_.previous[i];
          x[i] = z[i];
        }
      } else {
        std::copy_n(w_.phase51.begin(), n_, y.begin());
        std::copy_n(w_.liquid50.begin(), n_, x.begin());
      }
      std::copy_n(w_.previous.begin(), n_, k.begin());
      a_.state->FLIQHC = 1.0 - a_.state->FVAPOR;
      a_.state->FTOTLQ = a_.state->FLIQHC;
      flash::MPFRC1() = -1.0;
      flash::MPFRC2() = -1.0;
      return true;
    }
    for (std::size_t i = 0; i < n_; ++i) {
      x[i] = z[i];
      kept_.FWX1[i] = w_.phase51[i];
      kept_.FWX2[i] = w_.liquid50[i];
      kept_.FWYV[i] = y[i];
      kept_.DCOEF[i] = w_.previous[i];
      kept_.FWK1[i] = w_.k1[i];
      kept_.FWK2[i] = w_.k2[i];
      k[i] = w_.pairK2[i];
    }
    const bool inside = v >= 0.0 && v <= 1.0;
    flash::MPFRC1() = inside ? v : -1.0;
    flash::MPFRC2() = inside ? 1.0 - v : -1.0;
    a_.state->FVAPOR = 0.0;
    a_.state->FLIQHC = 1.0;
    a_.state->FTOTLQ = 1.0;
    return true;
  }
  return false;
}

// The answer of A converged to equal fugacities before the check judges it (convergeTwoPhases,
// else convergeThreePhases), where the check models the set: the converged phases pass as a
// candidate and are written into A once (putCandidate), Converged; Failed where the
// convergence failed (A as it was) or two converged liquids could not be kept (A's words
// spent); phases that converge onto no split below the feed put as the feed alone; else
// Unchanged.
TwoPhaseConvergence convergeBeforeJudging(IsothermalFlash& a) {
  if (!answerCheckServes()) return TwoPhaseConvergence::Unchanged;
  const services::WorkFrame<AnswerCandidate> frame;
  AnswerCandidate& converged = *frame;
  TwoPhaseConvergence v = convergeTwoPhases(a, TraceComponents::AsAnswered, converged.pair);
  if (v == TwoPhaseConvergence::OnePhase) return putAsFeed(a, converged.pair);  // no split
  if (v == TwoPhaseConvergence::Unchanged) v = asTwoPhase(convergeThreePhases(a, converged.three));
  if (v != TwoPhaseConvergence::Converged) return v;
  return putCandidate(a, converged) ? v : TwoPhaseConvergence::Failed;
}

// The answer stands only when the check finds every phase stable. The least-squares split
// drops a phase at the K-values of its start compositions, which can be far from the phase's
// own (a light start for a heavy liquid makes the liquid look absent, Wilson K-values can drop
// the liquid of a gas inside its dew point): an unstable answer sends the split round again
// with the phase the check found, and fails after kCheckRounds rounds or when it has all
// three phases already.
bool Driver::checked() {
  for (std::int32_t round = 0; round < kCheckRounds; ++round) {
    if (!finiteAnswer(a_)) return false;
    // The split stops on a relative change of its K-values, which near a critical point of two
    // of its phases leaves their fugacities apart (ln f 7e-3 apart, propane / n-butane beside
    // water at 410 K and 4000 kPa), and there a trial from either phase falls back onto the
    // other's neighbourhood and proves nothing; at 408.49 K there the split stopped 4.3e-4
    // apart in ln f with the vapour 0.499849 of the feed for the equation's 0.500677. Every
    // answer is converged first and judged as converged, so that the check judges the answer
    // given, once. (A set the check does not model is left as it is.)
    const TwoPhaseConvergence two = convergeBeforeJudging(a_);
    if (two == TwoPhaseConvergence::Failed) return false;
    if (two == TwoPhaseConvergence::Converged && !finiteAnswer(a_)) return false;
    const AnswerCheck c = judged();
    if (c.verdict == AnswerVerdict::Stable) {
      // Two of three phases that are no split at all (their mixture lies lower) go as one
      // beside the third, where the check lets the two phases stand.
      if (answerStands(c)) {
        const services::WorkFrame<ConvergedPair> pair;
        const TwoPhaseConvergence merged = mergePairAboveMix(a_, nullptr, &*pair);
        if (merged == TwoPhaseConvergence::Failed) return false;
        if (merged == TwoPhaseConvergence::Converged) {
          return putConvergedPair(a_, *pair) && finiteAnswer(a_);
        }
      }
    }
    if (answerStands(c)) return true;
    if (a_.IDEBUG > 0) {
      writef(a_.IOUT, " FLAS3P- PHASE %3zu UNSTABLE TM=%14.6E", c.phase + 1, c.tm);
    }
    if (c.verdict != AnswerVerdict::Unstable || !reseed(c) || !settle()) return false;
  }
  return false;
}

// The outer loop's answer converged before its check, as checked() converges the driver's own:
// the loop stops on a relative change of its K-values too, and left the vapour and liquid of
// carbon dioxide / n-butane / n-decane at 454.866 K and 3000 kPa with the vapour 0.499997 of
// the feed for the equation's 0.5 (a vapour-fraction search then ended 2.6e-6 of the
// temperature away from the other routes' point). False where the convergence fails or leaves
// a value that is not a number; the answer as it was where its phases are at equilibrium
// already, or where the check does not model the set. A converged answer is no longer the
// split the loop may have closed by DRICE.
bool Driver::convergeLoopAnswer() {
  const TwoPhaseConvergence two = convergeBeforeJudging(a_);
  if (two == TwoPhaseConvergence::Failed) return false;
  if (two == TwoPhaseConvergence::Converged) {
    flash::FLSTAT.closedByDrice() = 0;
    return finiteAnswer(a_);
  }
  return true;
}

// The check of the answer as it stands, with the liquid the split left out of a vapour-liquid
// answer as a trial for the others.
AnswerCheck Driver::judged() {
  std::array<AnswerPhase, 4>& p = phases_;
  std::size_t count = threePhaseAnswer(a_, p).size();
  if (region_ == PhaseRegion::VapourLiquid1 || region_ == PhaseRegion::VapourLiquid2) {
    p[count++] = {w_.liquid49.first(n_), 0.0};
  }
  return checkAnswer(a_.NCOMP, a_.state->T, a_.state->P,
                     std::span<const AnswerPhase>(p.data(), count));
}

// The start of the next round from the refuted phase of a two-phase answer split in two
// (STABL, from the check's trial): the new part in the place the answer left empty, the other
// in the refuted phase's place, each with its share of the refuted phase's amount; the other
// phase as it was. The least-squares split meets the new phase at the
// refuted phase's composition otherwise, and there the balance needs none of it: a vapour
// of the feed's hydrocarbons beside water stays a vapour, round after round, when it would
// drop a hydrocarbon liquid. False when the phase does not split.
bool Driver::reseedFromSplit(const AnswerCheck& c) {
  if (n_ > kLda) return false;
  const bool liquids = region_ == PhaseRegion::Liquid1Liquid2;
  if (!liquids && region_ != PhaseRegion::VapourLiquid1 && region_ != PhaseRegion::VapourLiquid2) {
    return false;
  }
  const flash::LiquidLiquidArrays kept = flash::liquidLiquidArrays(n_);
  const double v = a_.state->FVAPOR, l = 1.0 - v;
  // The answer's phases in the order the check saw them, with their places and amounts.
  struct Place {
    std::span<const double> x;
    std::span<double> slot;
    double amount;
  };
  std::array<Place, 2> present{};
  std::span<double> empty;
  if (liquids) {
    if (c.phase < 1 || c.phase > 2) return false;
    present = {Place{kept.FWX1.first(n_), w_.liquid1, l * flash::MPFRC1()},
               Place{kept.FWX2.first(n_), w_.liquid2, l * flash::MPFRC2()}};
    empty = w_.vapour;
  } else {
    if (c.phase > 1) return false;
    const bool liquid1 = region_ == PhaseRegion::VapourLiquid1;
    present = {Place{a_.Y.first(n_), w_.vapour, v},
               Place{a_.X.first(n_), liquid1 ? w_.liquid1 : w_.liquid2, l}};
    empty = liquid1 ? w_.liquid2 : w_.liquid1;
  }
  const std::size_t refuted = liquids ? c.phase - 1 : c.phase;
  const Place& r = present[refuted];
  const Place& other = present[1 - refuted];
  struct Work {
    std::array<double, kLda> phase{}, lnk{}, lx{}, ly{};
  };
  const services::WorkFrame<Work> work;
  std::array<double, kLda>&phase = work->phase, &lnk = work->lnk, &lx = work->lx, &ly = work->ly;
  std::copy_n(r.x.begin(), n_, phase.begin());
  normalise(std::span<double>(phase.data(), n_));
  splitStart(a_.NCOMP, std::span<const double>(phase.data(), n_), c, lnk);
  double frac = 0.5;
  std::int32_t isplit = 0, ierr = 0;
  STABL(a_.NCOMP, a_.state->T, a_.state->P, lnk, std::span<const double>(phase.data(), n_), lx, ly,
        frac, isplit, 0, ierr);
  if (ierr != 0 || isplit != 1 || !(frac > 0.0 && frac < 1.0) || !(r.amount > 0.0)) return false;
  // The new phase: the denser part when the vapour split, the lighter when two liquids did
  // (its place is the vapour's), else the part nearer the trial.
  const std::span<const double> sx(lx.data(), n_), sy(ly.data(), n_);
  bool yNew = false;
  if (r.slot.data() == w_.vapour.data() || empty.data() == w_.vapour.data()) {
    const PhaseIdentity ix = identifyPhase(a_.NCOMP, a_.state->T, a_.state->P, sx);
    const PhaseIdentity iy = identifyPhase(a_.NCOMP, a_.state->T, a_.state->P, sy);
    if (!ix.evaluated || !iy.evaluated) return false;
    const bool yLighter = iy.z > ix.z;
    yNew = empty.data() == w_.vapour.data() ? yLighter : !yLighter;
  } else {
    double toX = 0.0, toY = 0.0;
    for (std::size_t i = 0; i < n_; ++i) {
      toX = std::max(toX, std::abs(lx[i] - c.trial[i]));
      toY = std::max(toY, std::abs(ly[i] - c.trial[i]));
    }
    yNew = toY < toX;
  }
  const std::span<const double> found(yNew ? ly.data() : lx.data(), n_);
  const std::span<const double> rest(yNew ? lx.data() : ly.data(), n_);
  const double foundShare = yNew ? frac : 1.0 - frac;
  std::copy_n(other.x.begin(), n_, other.slot.begin());
  std::copy_n(rest.begin(), n_, r.slot.begin());
  std::copy_n(found.begin(), n_, empty.begin());
  const auto amountOf = [&](std::span<double> slot) {
    if (slot.data() == empty.data()) return r.amount * foundShare;
    if (slot.data() == r.slot.data()) return r.amount * (1.0 - foundShare);
    return other.amount;
  };
  thetay_ = amountOf(w_.vapour);
  thetax_ = amountOf(w_.liquid1);
  thetaz_ = amountOf(w_.liquid2);
  if (a_.IDEBUG > 0) {
    writef(a_.IOUT, " FLAS3P- PHASE %3zu SPLIT: THETAY X Z=%14.6E%14.6E%14.6E", c.phase + 1,
           thetay_, thetax_, thetaz_);
  }
  return true;
}

// The start of the next round: the phases of the answer in their places, the phase the check
// found in a place the answer left empty, with a small share of the feed.
bool Driver::reseed(const AnswerCheck& c) {
  if (reseedFromSplit(c)) return true;
  const std::span<const double> z = a_.Z.first(n_), x = a_.X.first(n_), y = a_.Y.first(n_);
  const std::span<const double> trial(c.trial.data(), n_);
  const flash::LiquidLiquidArrays kept = flash::liquidLiquidArrays(n_);
  const auto put = [&](std::span<const double> from, std::span<double> to) {
    std::copy_n(from.begin(), n_, to.begin());
  };
  const double v = a_.state->FVAPOR, l = 1.0 - v, share = kIncipientShare;
  switch (region_) {
    case PhaseRegion::ThreePhase:
      return false;
    case PhaseRegion::VapourLiquid1:
    case PhaseRegion::VapourLiquid2: {
      const bool liquid1Absent = region_ == PhaseRegion::VapourLiquid2;
      put(y, w_.vapour);
      put(x, liquid1Absent ? w_.liquid2 : w_.liquid1);
      put(trial, liquid1Absent ? w_.liquid1 : w_.liquid2);
      thetay_ = v;
      thetax_ = liquid1Absent ? share * l : (1.0 - share) * l;
      thetaz_ = l - thetax_;
      return true;
    }
    case PhaseRegion::Liquid1Liquid2: {
      const bool split = flash::MPFRC1() > 0.0 && flash::MPFRC2() > 0.0;
      put(trial, w_.vapour);
      put(split ? kept.FWX1.first(n_) : z, w_.liquid1);
      put(split ? kept.FWX2.first(n_) : z, w_.liquid2);
      const double m1 = split ? flash::MPFRC1() : 0.5;
      thetay_ = share;
      thetax_ = (1.0 - share) * m1;
      thetaz_ = 1.0 - share - thetax_;
      return true;
    }
    case PhaseRegion::Vapour:
      put(z, w_.vapour);
      put(trial, w_.liquid1);
      put(trial, w_.liquid2);
      thetay_ = 1.0 - share;
      thetax_ = thetaz_ = 0.5 * share;
      return true;
    default: {
      // One liquid: the phase found may be a vapour or a second liquid; the split decides.
      const bool first = region_ == PhaseRegion::Liquid1;
      put(trial, w_.vapour);
      put(z, first ? w_.liquid1 : w_.liquid2);
      put(trial, first ? w_.liquid2 : w_.liquid1);
      thetay_ = 0.5 * share;
      thetax_ = first ? 1.0 - share : 0.5 * share;
      thetaz_ = 1.0 - thetay_ - thetax_;
      return true;
    }
  }
}

}  // namespace

void FLAS3P(IsothermalFlash& a, const flash::ThreePhaseWork& work, std::int32_t& level) {
  if (a.IDEBUG > 0) writef(a.IOUT, " ENTERED FLAS3P T=%12.4f P=%14.4f", a.state->T, a.state->P);
  // 2. The entry K-values, handed over with the work arrays.
  const std::size_t n = static_cast<std::size_t>(std::max(a.NCOMP, 0));
  Driver driver(a, level);
  std::copy_n(a.XK.begin(), n, driver.work().saved.begin());
  // 3. The outer K-value loop first, then the driver; on failure (17) the entry state.
  const FramedResult r = runFramed(a, &FLAS3B, a.IDEBUG, driver, true);
  if (a.IFFAIL == 0) {
    nameVapourLiquid(a);
    lightestPhaseAsVapour(a);
  }
  if (!r.driverRan) {
    if (a.IDEBUG > 0) writef(a.IOUT, " LEAVING FLAS3P - IFFAIL=%4d", a.IFFAIL);
    return;
  }
  handOver(driver.work(), work);
  if (a.IDEBUG > 0) {
    writef(a.IOUT, " FLAS3P- IFFAIL=%4d FV L1 L2=%14.6E%14.6E%14.6E", a.IFFAIL, a.state->FVAPOR,
           flash::MPFRC1(), flash::MPFRC2());
    writef(a.IOUT, " LEAVING FLAS3P - IFFAIL=%4d", a.IFFAIL);
  }
}

}  // namespace multiphase
