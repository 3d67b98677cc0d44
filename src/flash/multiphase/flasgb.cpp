// The Gibbs-energy minimisation flash FLASGB with its stability step GBSTAB and the cache reset
// GBWORK.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "flash/counts.hpp"
#include "flash/flash.hpp"
#include "flash/flash_print.hpp"
#include "flash/multiphase/answer_candidate.hpp"
#include "flash/multiphase/answer_check.hpp"
#include "flash/multiphase/check_fractions.hpp"
#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/multiphase/gibbs_three_phase.hpp"
#include "flash/multiphase/near_critical_split.hpp"
#include "flash/multiphase/router_check.hpp"
#include "flash/multiphase/split_newton.hpp"
#include "flash/multiphase/stability.hpp"
#include "flash/multiphase/stability_verdict.hpp"
#include "methods/methods.hpp"
#include "services/run_options.hpp"
#include "services/work_stack.hpp"

namespace multiphase {
namespace {

using flash::countOf;

constexpr double kTiny = 1.0e-12;
constexpr std::int32_t kPhaseBoth = 12;  // KCALC option: both phases
constexpr std::int32_t kLiquidLiquidLevel = 2;
// The flash print level (diagnostic switch 28) above which the flash lists its K-value calls.
constexpr int kGibbsCallsListSwitch = 28;

// Whether a stored estimate's largest K-value lies in [0.99, 1.01], so that the K-values
// must be asked for again.
bool storedKNearOne(std::span<const double> k) {
  if (k.empty()) return true;
  const double kmax = *std::max_element(k.begin(), k.end());
  return kmax >= 0.99 && kmax <= 1.01;
}

// The split of the test left in the candidate OUT's pair, labelled by the phases' identity
// (putLabelledSplit). False, a failed flash, for two liquids in a set without a liquid-liquid
// K-value method (it has no second liquid to report: SECONDLIQUID is set). X and Y hold the
// test's liquid and vapour, FRAC the vapour's fraction; STARTK the K-values the test started
// from.
bool labelSplit(const flash::IsothermalFlash& a, AnswerCandidate& out, std::span<const double> x,
                std::span<const double> y, double frac, std::span<const double> startK,
                bool& secondLiquid) {
  out.clear();
  secondLiquid = putLabelledSplit(a, x, y, frac, startK, out.pair) == SplitLabel::SecondLiquid;
  return !secondLiquid;
}

// The Gibbs flash's last start where its own gave no answer (the test failed, or the check
// refuted its split and no three phases settled): the test's split X, Y (FRAC the share of Y)
// where ISPLIT is 1, else the feed Z as one phase, judged by the check; refuted, settled from
// the check's trial as the router settles a refuted answer (settleRefutedPhases), its answer
// left in the candidate OUT. Settled, SecondLiquid or Unstable as that gives; Stable where the feed as one
// phase stands (a test that failed from its own trials, whose K-values left the numbers
// behind: methane / n-butane / n-decane with Soave's equation at 340 K and 25,000 kPa). The
// test's split can be the wrong one: on ethane / n-heptane / water at 420 K and 5000 kPa it
// split the feed into two phases each a sixth to a half water, which a trial of nearly pure
// water refutes (tm -1.5), and no three phases settle from there; the feed split from that
// trial is the liquid beside its water. A split that neither stands nor settles leaves the
// feed as one phase to be judged: the test splits its copy of the feed, whose traces below
// 1e-12 it raises to 1e-12, and a phase holding many such traces (the water of a condensate,
// with 1e-14 to 1e-25 of each heavier hydrocarbon) split into a share of 7e-12 that the
// caller's feed does not hold, while that feed as one phase stands.
flash::SplitVerdict settleGibbsRefutation(flash::IsothermalFlash& a, AnswerCandidate& out,
                                          std::span<const double> z, std::span<const double> answerK,
                                          std::span<const double> x, std::span<const double> y,
                                          double frac, std::int32_t isplit) {
  constexpr flash::SplitVerdict kUnsettled = flash::SplitVerdict::Unstable;
  const std::size_t nc = countOf(a.NC);
  std::array<double, kLda> feed{};
  double total = 0.0;
  for (std::size_t i = 0; i < nc; ++i) total += z[i] > 0.0 ? z[i] : 0.0;
  if (!(total > 0.0) || !std::isfinite(total)) return kUnsettled;
  for (std::size_t i = 0; i < nc; ++i) feed[i] = z[i] > 0.0 ? z[i] / total : 0.0;
  std::array<AnswerPhase, 2> phases{};
  std::size_t held = 0;
  const bool split = isplit == 1 && frac > 0.0 && frac < 1.0;
  if (split) {
    phases[held++] = {x.first(nc), 1.0 - frac};
    phases[held++] = {y.first(nc), frac};
  } else {
    phases[held++] = {std::span<const double>(feed.data(), nc), 1.0};
  }
  const std::span<const AnswerPhase> answer(phases.data(), held);
  const AnswerCheck c = checkAnswer(a.NC, a.state->T, a.state->P, answer);
  if (c.verdict == AnswerVerdict::Stable && !split) return flash::SplitVerdict::Stable;
  if (c.verdict == AnswerVerdict::Unstable) {
    const flash::SplitVerdict settled = settleRefutedPhases(a, out, answer, c, answerK);
    if (settled != kUnsettled || !split) return settled;
  } else if (!split) {
    return kUnsettled;
  }
  return settleGibbsRefutation(a, out, z, answerK, x, y, frac, 0);
}

// The Gibbs flash's outcome after its last start: THREE as it stands where the test gave a
// verdict (IERR 0) or its three phases gave an answer; else settleGibbsRefutation's verdict
// as the flash takes it: its answer in the candidate OUT (Reported), a second liquid the set
// cannot represent
// (SecondLiquid), or None; a feed that stands as one phase sets IERR and ISPLIT to 0 and every
// K to 1 (None: the flash reports that phase).
ThreePhaseGibbs gibbsLastStart(flash::IsothermalFlash& a, AnswerCandidate& out,
                               std::span<const double> z, std::span<const double> answerK,
                               std::span<const double> x, std::span<const double> y, double frac,
                               ThreePhaseGibbs three, std::int32_t& isplit, std::int32_t& ierr,
                               std::span<double> k) {
  if (ierr == 0 || three != ThreePhaseGibbs::None) return three;
  switch (settleGibbsRefutation(a, out, z, answerK, x, y, frac, isplit)) {
    case flash::SplitVerdict::Settled:
      return ThreePhaseGibbs::Reported;
    case flash::SplitVerdict::SecondLiquid:
      return ThreePhaseGibbs::SecondLiquid;
    case flash::SplitVerdict::Stable:
      ierr = 0;
      isplit = 0;
      std::fill_n(k.begin(), countOf(a.NC), 1.0);
      return ThreePhaseGibbs::None;
    default:
      return ThreePhaseGibbs::None;
  }
}

// The test's split of the feed FEED into X and Y (Y of share FRAC, in/out) converged to equal
// fugacities where the test split the feed (ISPLIT 1, IERR 0) and no three phases were
// reported (THREE): its minimisation stops at 1e-7 in ln f, which near a critical point of the
// phases left the amounts 2e-6 from the equation's. Where the Newton steps cannot converge it,
// the split is never kept as it was: another candidate is taken, the split of a feed near a
// critical point along its least curvature (nearCriticalSplit), else the feed as one phase
// where the check lets it stand (ISPLIT 0, every K at 1), else the test fails (IERR 1, and
// the flash with it).
void convergeTestSplit(const flash::IsothermalFlash& a, ThreePhaseGibbs three, std::int32_t& ierr,
                       std::int32_t& isplit, std::span<const double> feed, std::span<double> x,
                       std::span<double> y, double& frac, std::span<double> k) {
  if (three == ThreePhaseGibbs::Reported || ierr != 0 || isplit != 1) return;
  if (!(frac > 0.0 && frac < 1.0)) return;
  const double t = a.state->T, p = a.state->P;
  // The split is converged on the feed normalised, as the test split it: the amounts the steps
  // give are then shares of the feed. A feed read from single-precision words sums to 1 only
  // within some 1e-8: a liquid an answer returned, flashed alone, sheds 7.6e-9 of water, and on
  // the feed as read that water was given a share below zero, the liquid one above 1, and the
  // flash was refused.
  const services::WorkFrame<std::array<double, kLda>> normalised;
  const std::span<double> z(normalised->data(), feed.size());
  if (!checkNormalised(feed.size(), feed, z)) return;
  if (convergeTwoPhaseSplit(a.NC, t, p, z, x, y, frac)) return;
  if (nearCriticalSplit(a.NC, t, p, z, x, y, frac)) {
    for (std::size_t i = 0; i < z.size(); ++i) k[i] = x[i] > 0.0 ? y[i] / x[i] : 1.0;
    return;
  }
  const std::array<AnswerPhase, 1> whole{AnswerPhase{z, 1.0}};
  if (checkAnswer(a.NC, t, p, whole).verdict == AnswerVerdict::Stable) {
    isplit = 0;
    std::fill(k.begin(), k.end(), 1.0);
    return;
  }
  ierr = 1;
}

// Whether the test's split of A's feed leaves one of its phases a share below kVanishingShare
// while the check lets the caller's feed stand as one phase. A feed that is itself a phase of an
// equilibrium (a phase the flash has just returned) meets that equilibrium's other phase at a
// tangent-plane distance of about zero: the test splits off a share of it of some 1e-11, which
// the check can refute without any three phases settling from there (the water-rich liquid of
// a wide-boiling condensate at 580 K and 20,000 kPa failed so, as a second liquid the set
// cannot report). Such a feed is one phase within the check's tolerance.
bool feedStandsBesideVanishingSplit(const flash::IsothermalFlash& a, std::int32_t isplit,
                                    double frac) {
  constexpr double kVanishingShare = 1e-9;
  if (isplit != 1 || !(std::min(frac, 1.0 - frac) < kVanishingShare)) return false;
  const std::array<AnswerPhase, 1> whole{AnswerPhase{a.Z.first(countOf(a.NC)), 1.0}};
  return checkAnswer(a.NC, a.state->T, a.state->P, whole).verdict == AnswerVerdict::Stable;
}

}  // namespace

void GBWORK(std::int32_t /*n*/) { forgetStabilityTerms(); }

void GBSTAB(std::int32_t n, double t, double p, std::span<const double> z, std::span<double> x,
            std::span<double> y, double& frac, std::span<double> k, std::int32_t& isplit,
            std::int32_t iprint, std::int32_t& ierr) {
  const std::size_t nn = std::min(countOf(n), static_cast<std::size_t>(kStabilityComponents));
  std::array<double, kLda> lnk{}, feed{};
  for (std::size_t i = 0; i < nn; ++i) {
    lnk[i] = std::log(k[i]);
    feed[i] = z[i];
  }
  double sum = 0.0;
  VSUMNM(n, feed, sum, 1);
  STABL(n, t, p, lnk, feed, x, y, frac, isplit, iprint, ierr);
  for (std::size_t i = 0; i < nn; ++i) {
    k[i] = isplit == 0 || ierr != 0 || !(x[i] > 0.0) ? 1.0 : y[i] / x[i];
  }
}

namespace {

// The router's reason for refusing what the Gibbs flash gave: two liquids in a set that cannot
// report the second (SECONDLIQUID); else, where the call FAILED, a fourth phase that refuted
// three phases it converged (fourth phases noted since FOURTHPHASESATENTRY).
void recordRefusalReason(bool failed, bool secondLiquid, std::uint64_t fourthPhasesAtEntry) {
  if (secondLiquid) {
    flash::refuseForSecondLiquid();
  } else if (failed && flash::fourthPhasesNoted() != fourthPhasesAtEntry) {
    flash::refuseForFourthPhase();
  }
}

// Whether the Gibbs flash serves A: no more components than the test holds, and K-value methods
// it accepts.
bool gibbsFlashServes(const flash::IsothermalFlash& a) {
  const methods::KValueMethods& km = methods::KMCTL;
  const bool accepted =
      gibbsFlashAccepts(km.kvalue.code, km.kvalue.option) &&
      (km.levelWord != kLiquidLiquidLevel ||
       gibbsFlashAccepts(methods::MSPTRS.classes(kLiquidLiquidLevel).code, km.kvalue.option));
  return a.NC <= kStabilityComponents && a.NC >= 1 && accepted;
}

// The Gibbs flash's work: the feed Z with its traces raised, the test's phases X and Y, its
// K-values K and start K-values STARTK, and its answer (CANDIDATE: three phases, a split, or
// the feed as one phase, with the words the flash reports beside them), written once at its
// end.
struct GibbsWork {
  std::array<double, kLda> z{}, x{}, y{}, k{}, startK;
  AnswerCandidate candidate;
};

// How the Gibbs flash's solution ended: THREE the three phases it gave (THREEOFTEST where the
// test's own refuted split gave them), IERR and ISPLIT the test's codes as the flash takes
// them, FRAC the share of its Y, SECONDLIQUID where its phases are two liquids the set cannot
// report, ANSWERED where its candidate holds an answer.
struct GibbsOutcome {
  ThreePhaseGibbs three = ThreePhaseGibbs::None;
  bool threeOfTest = false;
  std::int32_t ierr = 0, isplit = 0;
  double frac = 0.0;
  bool secondLiquid = false;
  bool answered = false;
};

// The Gibbs flash's start: the feed with its traces raised into W.Z, and the start K-values
// (a K-value call at A's phases, or a usable stored estimate) into W's candidate's words
// (STARTK, with ZV, ZL and FWATER) and, held above kTiny, into W.K. A's words are read, not
// written. Returns the vapour share the test starts from (0, or the stored estimate's).
double startGibbsFlash(const flash::IsothermalFlash& a, GibbsWork& w) {
  const std::size_t nc = countOf(a.NC);
  GibbsWords& words = w.candidate.gibbs;
  const std::size_t nk = std::min({countOf(std::max(a.NCOMP, a.NC)), kLda, a.XK.size()});
  const std::span<double> startK(words.startK.data(), nk);
  std::copy_n(a.XK.begin(), nk, startK.begin());
  words.zv = a.ZV;
  words.zl = a.ZL;
  words.fwater = 0.0;
  double fvapor = 0.0;
  for (std::size_t i = 0; i < nc; ++i) {
    w.z[i] = a.Z[i] > 0.0 && a.Z[i] < kTiny ? kTiny : a.Z[i];
  }
  bool refresh = true;
  if (flash::FLSTAT.IHVDAT() == 2 && a.KXOPT == 1) {
    double fliqhc = a.state->FLIQHC, ftotlq = a.state->FTOTLQ;
    flash::FLSCPY(fliqhc, words.fwater, ftotlq, fvapor, a.NCOMP, startK);
    refresh = storedKNearOne(startK.first(nc));
  }
  if (refresh) {
    // X and Y are outputs here: an empty phase is evaluated at the feed.
    std::int32_t kccall = kPhaseBoth, kerr = 0, ifugst = 0;
    flash::flashKValues(a.NCOMP, a.NC, flash::phaseOrFeed(a.NC, a.Y, a.Z),
                        flash::phaseOrFeed(a.NC, a.X, a.Z), startK, a.state->T, a.state->P,
                        words.zv, words.zl, kccall, a.KCDRV, 0, kerr, a.KLLE, ifugst);
  }
  for (std::size_t i = 0; i < nc; ++i) w.k[i] = startK[i] < kTiny ? kTiny : startK[i];
  w.startK = w.k;
  return fvapor;
}

// The Gibbs flash of A's feed solved into W (its answer in W's candidate where ANSWERED), A's
// words read, not written: the test, three phases from a split the check refutes, the last
// start, and the test's split converged.
GibbsOutcome solveGibbsFlash(flash::IsothermalFlash& a, GibbsWork& w) {
  const std::size_t nc = countOf(a.NC);
  const std::int32_t iprint = a.IDEBUG >= 2 ? a.IOUT : 0;
  std::array<double, kLda>&z = w.z, &x = w.x, &y = w.y, &k = w.k;
  AnswerCandidate& candidate = w.candidate;
  candidate.clear();
  GibbsOutcome o;
  o.frac = startGibbsFlash(a, w);
  const std::array<double, kLda>& startK = w.startK;

  // The test, with the cache of its temperature terms forgotten before and after.
  GBWORK(a.NC);
  GBSTAB(a.NC, a.state->T, a.state->P, z, x, y, o.frac, k, o.isplit, iprint, o.ierr);
  // No verdict is reported before every phase of it has been checked.
  confirmStabilityVerdict(a.NC, a.state->T, a.state->P, z, x, y, o.frac, k, o.isplit, iprint,
                          o.ierr);
  if (a.IDEBUG > 0) flash::writef(a.IOUT, " FLASGB - ICODE = %3d  ISB=%3d", o.ierr, o.isplit);
  // A split off a share too small to be a phase, of a feed the check lets stand: one phase.
  if (feedStandsBesideVanishingSplit(a, o.isplit, o.frac)) {
    o.ierr = 0;
    o.isplit = 0;
    std::fill_n(k.begin(), nc, 1.0);
  }
  // A split the check refutes: the stable state may hold three phases.
  if (o.ierr != 0 && o.isplit == 1) {
    o.three = gibbsThreePhases(a, candidate, std::span<const double>(z.data(), nc),
                               std::span<const double>(x.data(), nc),
                               std::span<const double>(y.data(), nc), o.frac,
                               std::span<const double>(startK.data(), nc));
  }
  o.threeOfTest = o.three == ThreePhaseGibbs::Reported;
  // Where neither gave an answer: the last start, from the check's refutation. It judges the
  // caller's feed, not the test's copy with its traces raised to 1e-12: water holding 8e-18
  // of n-octane, below its solubility, stands as one liquid, but its raised copy splits.
  o.three = gibbsLastStart(a, candidate, std::span<const double>(a.Z.data(), nc),
                           std::span<const double>(candidate.gibbs.startK.data(), nc), x, y,
                           o.frac, o.three, o.isplit, o.ierr, k);
  convergeTestSplit(a, o.three, o.ierr, o.isplit, std::span<const double>(z.data(), nc),
                    std::span<double>(x.data(), nc), std::span<double>(y.data(), nc), o.frac,
                    std::span<double>(k.data(), nc));
  GBWORK(a.NC);

  // The answer: three phases or a settled split held already, else the test's single phase,
  // else its split labelled.
  o.secondLiquid = o.three == ThreePhaseGibbs::SecondLiquid;
  GibbsWords& words = candidate.gibbs;
  std::copy_n(x.begin(), nc, words.x.begin());
  std::copy_n(y.begin(), nc, words.y.begin());
  std::copy_n(k.begin(), nc, words.k.begin());
  if (o.three == ThreePhaseGibbs::Reported) {
    // Three phases, or a split settled from a refutation, stop where their substitution or
    // minimisation does: converged here (on the feed they were split from) before they are
    // taken, or not taken.
    const std::span<const double> feed =
        o.threeOfTest ? std::span<const double>(z.data(), nc) : a.Z.first(nc);
    o.answered = convergeCandidate(a, feed, candidate);
  } else if (o.ierr == 0 && o.isplit == 0) {
    words.onePhase = true;
    o.answered = true;
  } else if (o.ierr == 0) {
    o.answered = labelSplit(a, candidate, std::span<const double>(x.data(), nc),
                            std::span<const double>(y.data(), nc), o.frac,
                            std::span<const double>(startK.data(), nc), o.secondLiquid);
  }
  words.held = o.answered;
  if (!o.answered) candidate.clear();
  return o;
}

// A failed Gibbs flash's words in A: the compositions the test left in W, every K at 1, FRAC the
// vapour's share where ISPLIT is 1, beside the words of its start (STARTWORDS: where no answer
// was written before it failed). Returns IERR as the flash takes it (1 where the test itself
// ended without an error).
std::int32_t putGibbsFailure(flash::IsothermalFlash& a, GibbsWork& w, bool startWords,
                             std::int32_t ierr, std::int32_t isplit, double frac) {
  const std::size_t nc = countOf(a.NC);
  if (startWords) {
    w.candidate.clear();
    w.candidate.gibbs.held = true;
    putCandidate(a, w.candidate);
  }
  for (std::size_t i = 0; i < nc; ++i) {
    a.X[i] = w.x[i];
    a.Y[i] = w.y[i];
    a.XK[i] = 1.0;
  }
  a.state->FVAPOR = isplit == 1 ? frac : 0.0;
  a.state->FLIQHC = 1.0 - a.state->FVAPOR;
  a.state->FTOTLQ = a.state->FLIQHC;
  return ierr != 0 ? ierr : 1;
}

}  // namespace

bool gibbsFlashCandidate(flash::IsothermalFlash& a, AnswerCandidate& out) {
  out.clear();
  if (!gibbsFlashServes(a)) return false;
  const std::uint64_t fourthPhasesAtEntry = flash::fourthPhasesNoted();
  THMISC.phaseCalls = 0;
  THMISC.derivativeCalls = 0;
  const services::WorkFrame<GibbsWork> work;
  const GibbsOutcome o = solveGibbsFlash(a, *work);
  recordRefusalReason(!o.answered, o.secondLiquid, fourthPhasesAtEntry);
  if (o.answered) out = work->candidate;
  return o.answered;
}

void FLASGB(flash::IsothermalFlash& a) {
  using flash::writef;
  const std::int64_t callsAtEntry = flash::kvalueCalls();
  const std::uint64_t fourthPhasesAtEntry = flash::fourthPhasesNoted();
  if (a.IDEBUG > 0) {
    writef(a.IOUT,
           "ENTERING FLASGB T=%14.7G GTOL=%14.7G IFIXLW=%3d ITPFIX=%3d  IEOS=%3d KXFLAG=%3d"
           " KXOPT=%3d INITFL=%3d",
           a.state->T, a.GTOL, a.IFIXLW, a.ITPFIX, a.IEOS, a.KXFLAG, a.KXOPT, a.INITFL);
  }
  // More components than the test holds, or a method it does not serve: the flash fails and
  // leaves everything else as it was.
  if (!gibbsFlashServes(a)) {
    a.IFFAIL = flash::kFlashFailed;
    return;
  }
  const std::size_t nc = countOf(a.NC);
  THMISC.phaseCalls = 0;
  THMISC.derivativeCalls = 0;
  const services::WorkFrame<GibbsWork> work;
  const GibbsOutcome o = solveGibbsFlash(a, *work);
  // Written once: the answer where it stands, else the test's compositions.
  bool answered = o.answered && putCandidate(a, work->candidate);
  if (answered && a.IDEBUG > 0 && o.threeOfTest) {
    writef(a.IOUT, " FLASGB - THREE PHASES FVAPOR=%14.7G MPFRC1=%14.7G MPFRC2=%14.7G",
           a.state->FVAPOR, flash::MPFRC1(), flash::MPFRC2());
  }
  const std::int32_t ierr =
      answered ? 0 : putGibbsFailure(a, *work, !o.answered, o.ierr, o.isplit, o.frac);
  if (a.IDEBUG > 2) {
    writef(a.IOUT, "   I         Z(I)           Y(I)           X(I)           K(I)");
    for (std::size_t i = 0; i < nc; ++i) {
      if (!(a.Z[i] > 0.0)) continue;
      writef(a.IOUT, "%4zu %14.7G %14.7G %14.7G %14.7G", i + 1, a.Z[i], a.Y[i], a.X[i], a.XK[i]);
    }
    writef(a.IOUT, " TRATE=%14.7G FVAPOR=%14.7G FTOTLQ=%14.7G", a.TRATE, a.state->FVAPOR,
           a.state->FTOTLQ);
  }
  a.IFFAIL = ierr != 0 ? flash::kFlashFailed : flash::kFlashSolved;
  recordRefusalReason(ierr != 0, o.secondLiquid, fourthPhasesAtEntry);
  if (a.IDEBUG > 0) {
    writef(a.IOUT, " LEAVING FLASGB - IFFAIL=%3d  FLIQHC=%14.7G  FVAPOR=%14.7G", a.IFFAIL,
           a.state->FLIQHC, a.state->FVAPOR);
  }
  if (services::GDPOPT.diagnosticSwitch(kGibbsCallsListSwitch) > 2) {
    writef(a.IOUT, "   LEAVE FLASGB- KCALCS%6lld T%10.3f P%12.3f HC/F%10.6f",
           static_cast<long long>(flash::kvalueCalls() - callsAtEntry), a.state->T, a.state->P,
           a.state->FLIQHC);
  }
}

}  // namespace multiphase
