// The router's verdict on a whole answer: the phases a flash of the router returned, judged
// by the answer check on the model of the set that answers (the equation's or free water's);
// a refuted answer is settled on a split from the check's trial, or refused.
#include "flash/multiphase/router_check.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <new>
#include <optional>
#include <span>

#include "flash/flash.hpp"
#include "flash/free_water_names.hpp"
#include "flash/multiphase/answer_candidate.hpp"
#include "flash/multiphase/answer_check.hpp"
#include "flash/multiphase/answer_names.hpp"
#include "flash/multiphase/copied_phases.hpp"
#include "flash/multiphase/free_water_check.hpp"
#include "flash/multiphase/free_water_convergence.hpp"
#include "flash/multiphase/free_water_one_fluid.hpp"
#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/multiphase/gibbs_three_phase.hpp"
#include "flash/multiphase/multiphase_frame.hpp"
#include "flash/multiphase/near_critical_pair.hpp"
#include "flash/multiphase/near_critical_split.hpp"
#include "flash/kvalue_loop.hpp"
#include "flash/multiphase/split_above_feed.hpp"
#include "flash/multiphase/split_newton.hpp"
#include "flash/multiphase/stability.hpp"
#include "flash/multiphase/stability_verdict.hpp"
#include "flash/multiphase/trace_phase.hpp"
#include "flash/multiphase/two_phase_convergence.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/work_stack.hpp"

namespace multiphase {
namespace {

// The Gibbs flash of the feed, settling's last start (fillGibbsFlashOfFeed).
GibbsFlashOfFeed gibbsFlashOfFeed = nullptr;

constexpr std::int32_t kRouterLiquidLiquidLevel = 2;
// Splits of the feed tried from the trials of successive checks.
constexpr std::int32_t kSettleRounds = 2;

bool setHasLiquidLiquid() {
  return flash::hasCode(methods::MSPTRS.classes(kRouterLiquidLiquidLevel).code);
}

// Whether the answer is judged on the free-water model: the set decants water and the feed
// holds some.
bool freeWaterModel(const flash::IsothermalFlash& a) {
  const std::int32_t w = problem::THCTL.idecnt;
  return w >= 1 && w <= std::min(a.NCOMP, kStabilityComponents) &&
         a.Z[static_cast<std::size_t>(w - 1)] > 0.0;
}

// The feed of A normalised into OUT; false when it sums to no positive number.
bool routerFeed(const flash::IsothermalFlash& a, std::size_t n, std::span<double> out) {
  double s = 0.0;
  for (std::size_t i = 0; i < n; ++i) s += a.Z[i] > 0.0 && std::isfinite(a.Z[i]) ? a.Z[i] : 0.0;
  if (!(s > 0.0) || !std::isfinite(s)) return false;
  for (std::size_t i = 0; i < n; ++i)
    out[i] = a.Z[i] > 0.0 && std::isfinite(a.Z[i]) ? a.Z[i] / s : 0.0;
  return true;
}

// Whether the refutation C shows a second liquid: its trial is a liquid, and the phases it
// refuted hold a liquid already (the one it proved unstable, or another).
bool secondLiquidShown(std::int32_t n, double t, double p, std::span<const AnswerPhase> phases,
                       const AnswerCheck& c) {
  const std::span<const double> trial(c.trial.data(), static_cast<std::size_t>(n));
  const PhaseIdentity w = identifyPhase(n, t, p, trial);
  if (!w.evaluated || w.vapour) return false;
  for (const AnswerPhase& ph : phases) {
    if (!(ph.amount > 0.0)) continue;
    const PhaseIdentity id = identifyPhase(n, t, p, ph.x);
    if (id.evaluated && !id.vapour) return true;
  }
  return false;
}

// The verdict of the three phases G of the Gibbs flash's solution (its candidate held where
// Reported): none where it gave no answer.
std::optional<flash::SplitVerdict> threePhaseVerdict(ThreePhaseGibbs g) {
  switch (g) {
    case ThreePhaseGibbs::Reported:
      return flash::SplitVerdict::Settled;
    case ThreePhaseGibbs::SecondLiquid:
      return flash::SplitVerdict::SecondLiquid;
    default:
      return std::nullopt;
  }
}

// A refuted answer PHASES of A settled, into the candidate OUT, as the Gibbs flash settles its
// own refuted split
// (gibbsThreePhases, the answer's K-values STARTK enabling its further starts) where it holds
// two phases (a vapour and a liquid, or two liquids): the stable state may hold a third phase
// beside them. Where it holds three, they are solved again together with the trial of the
// refutation C in place of the phase nearest it. The feed split from the check's trial alone
// can miss both: on nitrogen / ethane / carbon dioxide near 120 K the default flash gives an
// ethane-rich and a carbon dioxide-rich liquid (or those beside a vapour of nearly pure
// nitrogen) that a nitrogen-rich trial refutes, and the feed split (STABL) from that trial
// finds the feed stable.
ThreePhaseGibbs refutedAnswerThreePhases(flash::IsothermalFlash& a, AnswerCandidate& out,
                                         std::span<const double> feed,
                                         std::span<const AnswerPhase> phases, const AnswerCheck& c,
                                         std::span<const double> startK) {
  const auto nn = static_cast<std::size_t>(a.NCOMP);
  std::array<std::array<double, kLda>, 3> held{};
  std::array<double, 3> amount{};
  std::size_t present = 0;
  for (const AnswerPhase& ph : phases) {
    if (!(ph.amount > 0.0)) continue;
    if (present == held.size() || ph.x.size() < nn) return ThreePhaseGibbs::None;
    std::copy_n(ph.x.begin(), nn, held[present].begin());
    amount[present++] = ph.amount;
  }
  const auto row = [&held, nn](std::size_t k) {
    return std::span<const double>(held[k].data(), nn);
  };
  if (present == 2 && amount[0] + amount[1] > 0.0) {
    return gibbsThreePhases(a, out, feed, row(0), row(1), amount[1] / (amount[0] + amount[1]),
                            startK);
  }
  if (present != 3) return ThreePhaseGibbs::None;
  return gibbsThreePhasesFrom(a, out, feed, {row(0), row(1), row(2)}, amount,
                              std::span<const double>(c.trial.data(), nn), startK);
}

// The last start of a refuted answer that no split from the check's trials settles: the Gibbs
// flash of the feed (gibbsFlashCandidate, which checks what it answers), its answer handed back
// in the candidate OUT, A not written. From the check's trial the split can fail where the
// Gibbs flash's own starts reach the stable state: the stability test finds no split from a
// trial that only the liquid root put below the plane (the wet gas with 2.3 % water near
// 22,000 kPa at 320 K, a dense gas and its water), or the split's Gibbs minimisation has not
// settled in its iterations. Settled where it answers; SecondLiquid where it records a second
// liquid the set cannot represent; else Unstable.
flash::SplitVerdict settleByGibbsFlash(flash::IsothermalFlash& a, AnswerCandidate& out) {
  // The mark that DRICE closed the refuted answer's split is not the Gibbs flash's.
  flash::FLSTAT.closedByDrice() = 0;
  out.clear();
  if (gibbsFlashOfFeed != nullptr && gibbsFlashOfFeed(a, out)) {
    return flash::SplitVerdict::Settled;
  }
  return flash::lastRouterRefusal() == flash::RouterRefusal::SecondLiquid
             ? flash::SplitVerdict::SecondLiquid
             : flash::SplitVerdict::Unstable;
}

// The split SPLIT of the feed (FRAC the share of its second phase, start K-values STARTK)
// that the check lets stand left in the candidate OUT's pair, labelled as the Gibbs flash
// labels its split: Settled, or SecondLiquid where its phases are two liquids the set cannot
// represent.
flash::SplitVerdict standingSplit(const flash::IsothermalFlash& a, AnswerCandidate& out,
                                  const std::array<AnswerPhase, 2>& split, double frac,
                                  std::span<const double> startK) {
  out.clear();
  return putLabelledSplit(a, split[0].x, split[1].x, frac, startK, out.pair) ==
                 SplitLabel::SecondLiquid
             ? flash::SplitVerdict::SecondLiquid
             : flash::SplitVerdict::Settled;
}

// The settled answer OUT adopted for A where V is Settled: the candidate converged
// (convergeCandidate) and written into A, once (putCandidate), with no free water. A candidate
// the Newton steps cannot converge, or whose two liquids cannot be kept (a pair K-value
// evaluation failed), is Unstable: it is never written. Any other verdict writes nothing.
flash::SplitVerdict adoptSettled(flash::IsothermalFlash& a, AnswerCandidate& out,
                                 flash::SplitVerdict v) {
  if (v != flash::SplitVerdict::Settled || !out.held()) return v;
  if (!convergeCandidate(a, a.Z, out) || !putCandidate(a, out))
    return flash::SplitVerdict::Unstable;
  a.state->FWATER = 0.0;
  return v;
}

// The refuted answer PHASES of A settled: the feed split (STABL) from the trial of the
// refutation C, the split checked, and, when it stands, left in the candidate OUT (A is not
// written: adoptSettled writes what the caller adopts); a refuted split is tried
// as three phases (gibbsThreePhases) with every start the Gibbs flash takes, the split's start
// K-values enabling the starts in which a phase may vanish and the check's trial joins as a
// third phase: without them the wet gas just above its boundary at 262.677 K (a vapour, a
// condensate and water) was refused on 41 = 2 and 3 after the default flash's single liquid,
// where the Gibbs flash answers it. With GIBBSLASTSTART the Gibbs flash of the feed is the
// last start (settleByGibbsFlash), its answer a candidate in OUT like any other. ANSWERK the
// answer's K-values (A's XK where empty). Returns the verdict; OUT holds a candidate only
// where Settled.
flash::SplitVerdict settle(flash::IsothermalFlash& a, AnswerCandidate& out,
                           std::span<const AnswerPhase> phases, AnswerCheck c,
                           bool gibbsLastStart = true, std::span<const double> answerK = {}) {
  const std::int32_t n = a.NCOMP;
  const auto nn = static_cast<std::size_t>(n);
  const double t = a.state->T, p = a.state->P;
  const bool liquidLiquid = setHasLiquidLiquid();
  struct Work {
    std::array<double, kLda> feed{}, lnk{}, x{}, y{}, startK{}, answerK{};
  };
  const services::WorkFrame<Work> work;
  std::array<double, kLda>&feed = work->feed, &lnk = work->lnk, &x = work->x, &y = work->y,
                     &startK = work->startK, &heldAnswerK = work->answerK;
  if (!routerFeed(a, nn, feed)) return flash::SplitVerdict::Unstable;
  std::span<const AnswerPhase> refuted = phases;
  std::array<AnswerPhase, 2> split{};
  const AnswerCheck refutation = c;
  // The answer's K-values, the start of its three phases.
  const std::span<const double> heldK = answerK.empty() ? a.XK : answerK;
  for (std::size_t i = 0; i < nn; ++i) {
    work->answerK[i] = heldK[i] > 0.0 && std::isfinite(heldK[i]) ? heldK[i] : 1.0;
  }
  // A refutation that no split settles: a third phase beside the answer's two where one
  // stands, else a second liquid the set cannot represent where its trial is a liquid beside
  // a liquid of the refuted phases, else what the Gibbs flash of the feed gives.
  const auto unsettled = [&](bool secondLiquid) {
    if (const std::optional<flash::SplitVerdict> v = threePhaseVerdict(refutedAnswerThreePhases(
            a, out, std::span<const double>(feed.data(), nn), phases, refutation,
            std::span<const double>(heldAnswerK.data(), nn)))) {
      return *v;
    }
    out.clear();
    if (secondLiquid) return flash::SplitVerdict::SecondLiquid;
    return gibbsLastStart ? settleByGibbsFlash(a, out) : flash::SplitVerdict::Unstable;
  };
  for (std::int32_t round = 0; round < kSettleRounds; ++round) {
    const bool secondLiquid = !liquidLiquid && secondLiquidShown(n, t, p, refuted, c);
    splitStart(n, refuted[c.phase].x, c, lnk);
    for (std::size_t i = 0; i < nn; ++i) startK[i] = std::exp(lnk[i]);
    double frac = 0.5;
    std::int32_t isplit = 0, ierr = 0;
    STABL(n, t, p, lnk, std::span<const double>(feed.data(), nn), x, y, frac, isplit, 0, ierr);
    if (ierr != 0 || isplit != 1 || !(frac > 0.0 && frac < 1.0)) return unsettled(secondLiquid);
    split[0] = {std::span<const double>(x.data(), nn), 1.0 - frac};
    split[1] = {std::span<const double>(y.data(), nn), frac};
    c = checkAnswer(n, t, p, split);
    if (c.verdict == AnswerVerdict::Stable) {
      return standingSplit(a, out, split, frac, std::span<const double>(startK.data(), nn));
    }
    if (c.verdict != AnswerVerdict::Unstable) return flash::SplitVerdict::Unstable;
    // A refuted split of two phases: the stable state may hold three, as the Gibbs flash
    // solves them.
    if (const std::optional<flash::SplitVerdict> v = threePhaseVerdict(
            gibbsThreePhases(a, out, std::span<const double>(feed.data(), nn), split[0].x,
                             split[1].x, frac, std::span<const double>(startK.data(), nn)))) {
      return *v;
    }
    refuted = split;
  }
  // The rounds ran out on a refuted split.
  return unsettled(!liquidLiquid && secondLiquidShown(n, t, p, refuted, c));
}

// The feed of A, whose checked route failed at its T and P, as one phase refuted by the check
// and settled from the check's trial as a refuted answer is: SecondLiquid where that shows a
// second liquid a set without liquid-liquid K-values cannot represent (two liquids, or a vapour
// and two liquids), else Unstable. A split that would stand is not taken, and A is given back
// as the route left it: the route's failure stands, only its reason is told. Without this the
// substitution flash's single liquid, refuted, fell back on the default flash, whose failure
// left the Soave acid gas's two liquids at 206-211 K and 5800-6000 kPa refused -101 on
// 41 = 2, 3, -1 and 1000, where the Gibbs flash refuses them -110.
flash::SplitVerdict failedFeedVerdict(flash::IsothermalFlash& a) {
  constexpr flash::SplitVerdict kNoReason = flash::SplitVerdict::Unstable;
  const auto nn = static_cast<std::size_t>(a.NCOMP);
  const services::WorkFrame<std::array<double, kLda>> work;
  std::array<double, kLda>& feed = *work;
  if (setHasLiquidLiquid() || freeWaterModel(a) || !routerFeed(a, nn, feed)) return kNoReason;
  const std::array<AnswerPhase, 1> whole{
      AnswerPhase{std::span<const double>(feed.data(), nn), 1.0}};
  const AnswerCheck c = checkAnswer(a.NCOMP, a.state->T, a.state->P, whole);
  if (c.verdict != AnswerVerdict::Unstable) return kNoReason;
  // What settles (a split, three phases or the Gibbs flash's answer) is left in a candidate
  // never written.
  const services::WorkFrame<AnswerCandidate> unwritten;
  const flash::SplitVerdict v = settle(a, *unwritten, whole, c);
  return v == flash::SplitVerdict::SecondLiquid ? v : kNoReason;
}

// A single phase is the whole feed: its composition is the feed's, FEED (normalised), whatever
// the phase's words hold (a phase whose traces were cleared at bounded K-values would be judged
// without them, and a trace that forms a phase of its own would go unseen). PHASES of one phase
// of positive amount are rewritten into HELD with the feed's composition.
std::span<const AnswerPhase> singlePhaseAsFeed(const flash::IsothermalFlash& a,
                                               std::span<const AnswerPhase> phases,
                                               std::array<AnswerPhase, 4>& held,
                                               std::span<double> feed) {
  const auto nn = static_cast<std::size_t>(a.NCOMP);
  std::size_t present = 0;
  for (const AnswerPhase& ph : phases) present += ph.amount > 0.0 ? 1 : 0;
  if (present != 1 || !routerFeed(a, nn, feed)) return phases;
  std::size_t k = 0;
  for (const AnswerPhase& ph : phases) {
    held[k] = ph;
    if (ph.amount > 0.0) held[k].x = std::span<const double>(feed.data(), nn);
    ++k;
  }
  return std::span<const AnswerPhase>(held.data(), k);
}

// The verdict on a free-water answer in A (the set decants water from a feed that holds some).
// Settling, two hydrocarbon liquids of the default flash beside free water are first put in
// the model's words: a vapour and one liquid, or, beside a vapour, one liquid of their sum. A
// vapour and hydrocarbon liquid beside free water not at equilibrium on the free-water basis
// are converged first, or the answer is refused: the check judges the answer the caller gets.
// A free-water answer is never split again from the check's trial.
flash::SplitVerdict freeWaterVerdict(flash::IsothermalFlash& a, flash::SplitCheckMode mode) {
  const bool settling = mode == flash::SplitCheckMode::Settle;
  const bool relabelled =
      settling && (liquidPairAsVapourAndLiquid(a) || liquidsBesideVapourAsOneLiquid(a));
  FreeWaterConvergence converged = FreeWaterConvergence::Unchanged;
  if (settling) converged = convergeFreeWaterPhases(a);
  if (converged == FreeWaterConvergence::Failed) return flash::SplitVerdict::Unstable;
  const AnswerCheck c = checkFreeWaterAnswer(a);
  if (c.verdict == AnswerVerdict::Untested) return flash::SplitVerdict::Untested;
  if (c.verdict != AnswerVerdict::Stable) return flash::SplitVerdict::Unstable;
  // A pair of one fluid on the equation that the model splits only by the water it gives each
  // side: the one fluid where it stands.
  if (settling && pairOfOneFluidAsOnePhase(a)) return flash::SplitVerdict::Settled;
  // The check judged a phase of rounding's share absent; the caller gets no such phase.
  bool unsplit = false;
  if (settling) {
    dropFreeWaterTracePhases(*a.state);
    unsplit = splitOfNoLiquidCleared(*a.state);
  }
  return converged == FreeWaterConvergence::Converged || relabelled || unsplit
             ? flash::SplitVerdict::Settled
             : flash::SplitVerdict::Stable;
}

// The verdict on the default route's free-water answer in A where it is a lone hydrocarbon
// liquid beside free water, no vapour, whose kind the pseudo-critical estimate of its
// water-free fractions leaves in doubt (pseudoCriticalBeyondDoubt): such a dense fluid near a
// critical point of the hydrocarbons may be a phase the model splits, or one it cannot hold
// (the default flash answered the sour gas with 33 % water at 310.4 K and 8322 kPa with one
// phase of Z 0.42 in the liquid's words, unstable on the model's basis). Untested for every
// other answer: the default route tests no stability, and an ordinary liquid is beyond doubt.
flash::SplitVerdict loneLiquidVerdict(flash::IsothermalFlash& a) {
  const flash::SplitState& s = *a.state;
  if (s.FVAPOR > kFreeWaterNoPhase || !(s.FLIQHC > kFreeWaterNoPhase) ||
      !(s.FWATER > kFreeWaterNoPhase)) {
    return flash::SplitVerdict::Untested;
  }
  const auto n = static_cast<std::size_t>(a.NCOMP);
  const auto water = static_cast<std::size_t>(problem::THCTL.idecnt - 1);
  std::array<double, kLda> dry{};
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    dry[i] = i == water ? 0.0 : std::max(a.X[i], 0.0);
    sum += dry[i];
  }
  if (!(sum > 0.0) || !std::isfinite(sum)) return flash::SplitVerdict::Untested;
  for (std::size_t i = 0; i < n; ++i) dry[i] /= sum;
  if (pseudoCriticalBeyondDoubt(a.NCOMP, s.T, s.P, std::span<const double>(dry.data(), n))) {
    return flash::SplitVerdict::Untested;
  }
  return freeWaterVerdict(a, flash::SplitCheckMode::Judge);
}

// How an answer on the equation's basis was changed before its check: Unchanged, Converged
// (the caller gets other phases than the flash gave) or Failed (refused before any check).
// A later step's Converged is kept over an earlier Unchanged; a Failed is never overwritten.
void mergeConvergence(TwoPhaseConvergence& converged, TwoPhaseConvergence step) {
  if (converged != TwoPhaseConvergence::Failed && step != TwoPhaseConvergence::Unchanged) {
    converged = step;
  }
}

// PUT, the result of putting an answer's split (or the candidate PAIR) as its feed alone, where
// that pair replaced a liquid split: the one phase holds no liquid split.
TwoPhaseConvergence putHeldAsFeed(const ConvergedPair& pair, TwoPhaseConvergence put) {
  if (put == TwoPhaseConvergence::Converged && pair.held && pair.clearsShares) {
    flash::MPFRC1() = -1.0;
    flash::MPFRC2() = -1.0;
  }
  return put;
}

// The steps before the check of an answer on the equation's basis, settling: phases that are
// one phase are merged (mergeCopiedPhases), a two- or three-phase answer whose phases are not
// at equilibrium with one another is converged (a trace third phase converged so is the
// equation's own, or it merges below), a pair of three no lower than their mixture (one phase
// split in two) is merged where the two phases left stand, and a split whose Gibbs energy is no
// lower than the feed's as one phase is put as that phase, as is one whose phases converge
// onto no split below it (never kept as its flash left them): the check judges the answer the
// caller gets. Each step hands its result to the next as a candidate (the merged phases, the
// converged pair or three phases, a pair merged from three); what stands is written into A
// once, at the end. Steps that fail leave A as the flash gave it. With MERGEDONLY (an answer its
// flash checked already) nothing is done, Unchanged, where no phase was merged.
TwoPhaseConvergence convergeBeforeCheck(flash::IsothermalFlash& a, bool mergedOnly) {
  const services::WorkFrame<AnswerCandidate> frame;
  ConvergedPair& pair = frame->pair;
  ConvergedThree& three = frame->three;
  // Copies merged: one phase left is the whole feed, which no step below changes; two phases
  // left are the candidate the convergence starts from.
  const PhaseMerge merged = mergeCopiedPhases(a, pair);
  if (merged == PhaseMerge::OneLiquid || merged == PhaseMerge::OneVapour) {
    putSinglePhase(a, merged == PhaseMerge::OneVapour);
    return TwoPhaseConvergence::Converged;
  }
  if (mergedOnly && merged == PhaseMerge::Unchanged) return TwoPhaseConvergence::Unchanged;
  TwoPhaseConvergence converged = merged == PhaseMerge::TwoPhases ? TwoPhaseConvergence::Converged
                                                                  : TwoPhaseConvergence::Unchanged;
  const TwoPhaseConvergence two = convergeTwoPhases(a, TraceComponents::AsAnswered, pair);
  // Phases that converge onto no split below the feed are judged as the feed alone.
  if (two == TwoPhaseConvergence::OnePhase) {
    const TwoPhaseConvergence put = putHeldAsFeed(pair, putAsFeed(a, pair));
    mergeConvergence(converged, put);
    if (put != TwoPhaseConvergence::Unchanged) return converged;
  } else {
    mergeConvergence(converged, two);
  }
  // Three phases only where no pair is held: a candidate replaced A's phases.
  if (converged == TwoPhaseConvergence::Unchanged) {
    converged = asTwoPhase(convergeThreePhases(a, three));
  }
  // A pair holds no three phases to merge a pair of. A pair merged from three replaces them.
  if (converged != TwoPhaseConvergence::Failed && !pair.held) {
    const TwoPhaseConvergence mergedPair = mergePairAboveMix(a, &three, &pair);
    if (mergedPair != TwoPhaseConvergence::Unchanged) three.held = false;
    mergeConvergence(converged, mergedPair);
  }
  if (converged == TwoPhaseConvergence::Failed) return converged;
  // Three phases that stand are no split to take back to one phase.
  if (three.held) {
    putConvergedThree(a, three);
    return converged;
  }
  // A split no lower than the feed as one phase is judged as that phase.
  const TwoPhaseConvergence unsplit = unsplitAboveFeed(a, pair);
  mergeConvergence(converged, unsplit);
  if (unsplit == TwoPhaseConvergence::Unchanged) {
    if (!putConvergedPair(a, pair)) return TwoPhaseConvergence::Failed;
    return converged;
  }
  putHeldAsFeed(pair, unsplit);
  return converged;
}

// The phases of A's answer as the check takes them (threePhaseAnswer; a single phase as the
// whole feed, singlePhaseAsFeed), in HELD, WHOLE and FEED, and their verdict.
struct JudgedPhases {
  std::array<AnswerPhase, 4> held{}, whole{};
  std::array<double, kLda> feed{};
  std::span<const AnswerPhase> phases;
  AnswerCheck check;

  void judge(flash::IsothermalFlash& a) {
    phases = singlePhaseAsFeed(a, threePhaseAnswer(a, held), whole, feed);
    check = checkAnswer(a.NCOMP, a.state->T, a.state->P, phases);
  }
  // The candidate PAIR (a vapour and a liquid, not yet written) judged as A's words would be
  // once it is written (putConvergedPair): the vapour with its share, the liquid with the rest.
  void judge(const flash::IsothermalFlash& a, const ConvergedPair& pair) {
    const auto n = static_cast<std::size_t>(std::max(a.NCOMP, 0));
    held[0] = {std::span<const double>(pair.y.data(), n), pair.frac};
    held[1] = {std::span<const double>(pair.x.data(), n), 1.0 - pair.frac};
    phases = singlePhaseAsFeed(a, std::span<const AnswerPhase>(held.data(), 2), whole, feed);
    check = checkAnswer(a.NCOMP, a.state->T, a.state->P, phases);
  }
};

// The verdict on an answer of the equation's basis in A (a vapour, liquids, or a single phase),
// merged and converged first where settling; a refuted answer is settled from the check's
// trial. Merging, an answer no phase of which was merged is Stable, A unchanged, unchecked;
// a merged one is settled and judged as Settle does.
flash::SplitVerdict equationVerdict(flash::IsothermalFlash& a, flash::SplitCheckMode mode) {
  const bool mergedOnly = mode == flash::SplitCheckMode::Merge;
  const bool settling = mode == flash::SplitCheckMode::Settle || mergedOnly;
  TwoPhaseConvergence converged =
      settling ? convergeBeforeCheck(a, mergedOnly) : TwoPhaseConvergence::Unchanged;
  if (mergedOnly && converged == TwoPhaseConvergence::Unchanged) {
    return flash::SplitVerdict::Stable;
  }
  if (converged == TwoPhaseConvergence::Failed) return flash::SplitVerdict::Unstable;
  const services::WorkFrame<JudgedPhases> frame;
  JudgedPhases& j = *frame;
  j.judge(a);
  // A refuted answer whose traces sit at a bounded K-value is judged again with them at
  // their equal fugacity: the trace's plane, not the answer, was refuted. The traced pair is a
  // candidate, judged before it is written, and written where the check lets it stand or a
  // settling starts from it (the settling's start K-values and the Gibbs flash's start are the
  // answer's words); a pair the check cannot judge is refused unwritten. Two liquids are
  // written before they are judged: the vapour they would form, which the check reads beside
  // them, is solved as they are written (keepTwoLiquids).
  const services::WorkFrame<ConvergedPair> tracedPair;
  ConvergedPair& traced = *tracedPair;
  if (j.check.verdict == AnswerVerdict::Unstable && settling) {
    // Traces that converge onto no split below the feed leave the refuted answer to be
    // settled from the check's trial.
    TwoPhaseConvergence v = convergeTwoPhases(a, TraceComponents::Settled, traced);
    if (v == TwoPhaseConvergence::OnePhase) v = TwoPhaseConvergence::Unchanged;
    mergeConvergence(converged, v);
    if (v == TwoPhaseConvergence::Failed) return flash::SplitVerdict::Unstable;
    if (v == TwoPhaseConvergence::Converged && traced.twoLiquids) {
      if (!putConvergedPair(a, traced)) return flash::SplitVerdict::Unstable;
      traced.held = false;
      j.judge(a);
    } else if (v == TwoPhaseConvergence::Converged) {
      j.judge(a, traced);
    }
  }
  if (j.check.verdict != AnswerVerdict::Fault && !putConvergedPair(a, traced)) {
    return flash::SplitVerdict::Unstable;
  }
  switch (j.check.verdict) {
    case AnswerVerdict::Stable:
      // The phases' names are the exit's last step (nameAnswer), whichever flash answered.
      return converged == TwoPhaseConvergence::Converged ? flash::SplitVerdict::Settled
                                                         : flash::SplitVerdict::Stable;
    case AnswerVerdict::Untested:
      return flash::SplitVerdict::Untested;
    case AnswerVerdict::Fault:
      return flash::SplitVerdict::Unstable;
    case AnswerVerdict::Unstable:
      break;
  }
  if (!settling) return flash::SplitVerdict::Unstable;
  const services::WorkFrame<AnswerCandidate> settled;
  return adoptSettled(a, *settled, settle(a, *settled, j.phases, j.check));
}

// The default flash's answer, merged and converged as a settling converges an answer before
// its check, and not judged: the default route tests no stability. Two phases the steps leave
// as they were (too far apart in ln f for an unconverged answer, or a start that cannot be
// evaluated) are no answer: the caller asks only where the loop did not settle them.
flash::SplitVerdict convergedOnly(flash::IsothermalFlash& a) {
  const TwoPhaseConvergence c = convergeBeforeCheck(a, false);
  if (c == TwoPhaseConvergence::Converged) return flash::SplitVerdict::Settled;
  if (c == TwoPhaseConvergence::Failed || heldTwoPhases(a).held) {
    return flash::SplitVerdict::Unstable;
  }
  return flash::SplitVerdict::Stable;
}

// How far the share of a phase of the default flash's answer may lie from its equal
// fugacities: the loop's own tolerance on its fraction.
constexpr double kSettledShare = 1.0e-5;
// The passes from which a loop counts as creeping: near a critical point the loop's tests of
// its passes misjudge a slow substitution.
constexpr std::int32_t kCreepingPasses = 20;

// Whether the two phases of A's answer (a vapour and a liquid, or two liquids) converge to
// equal fugacities at a share more than kSettledShare from the answer's. False where the
// phases do not converge from the answer: the answer is then left as the loop gave it.
bool shareOffEquilibrium(const flash::IsothermalFlash& a) {
  const NormalisedTwoPhases phases(a);
  if (!phases.held()) return false;
  TwoPhaseArrays& w = phases.arrays();
  const std::span<const double> z(w.z.data(), phases.nn);
  const std::span<double> x(w.x.data(), phases.nn), y(w.y.data(), phases.nn);
  double frac = phases.beta;
  if (!convergeTwoPhaseSplit(phases.n, phases.t, phases.p, z, x, y, frac)) return false;
  return std::abs(frac - phases.beta) > kSettledShare;
}

// The default flash's answer that its loop ended on as settled: converged (convergedOnly) where
// a phase is a copy of another (the gas condensate of six alkanes at 330 K and 21,000 kPa: a
// vapour, a liquid and 5e-5 of a second liquid of the vapour's composition, which a liquid
// split, comparing liquids only, let stand), or where a loop of kCreepingPasses or more ended
// on shares off their equal fugacities (shareOffEquilibrium: the condensate at 300 K and
// 20,500 kPa ended after 42 passes with its K-values moving 3.5e-6 a pass and its vapour
// 4.3e-5 short of the equilibrium's); else Stable, A not changed.
flash::SplitVerdict verifiedAnswer(flash::IsothermalFlash& a) {
  bool copies = false;
  {
    const services::WorkFrame<ConvergedPair> pair;
    copies = mergeCopiedPhases(a, *pair) != PhaseMerge::Unchanged;
  }
  if (copies || (flash::kvalueLoopPasses() >= kCreepingPasses && shareOffEquilibrium(a))) {
    return convergedOnly(a);
  }
  return flash::SplitVerdict::Stable;
}

// The split of the feed FEED of A's single phase from the least trial of its check, where that
// trial ends below the feed's tangent plane by more than kShallowTrial yet above the check's
// proof of instability (kAnswerUnstable): a gas condensate between its two dew points at
// 15,760 kPa, 0.97 vapour, whose incipient liquid lies only 1e-7 below the plane. X, Y and FRAC
// (out) as trialSplit gives them; false where the feed is refuted, untested, or no split below
// it converges.
bool shallowTrialSplit(const flash::IsothermalFlash& a, std::span<const double> feed,
                       std::span<double> x, std::span<double> y, double& frac) {
  // The verdict the exit's check gave this single phase, where it was the last check run;
  // else the check is run again. Either is held in its frame (not copied on the stack), out of
  // the way of any check the split runs.
  const services::WorkFrame<AnswerCheck> check;
  if (const AnswerCheck* kept = takeLonePhaseCheck(a.NCOMP, a.state->T, a.state->P, feed)) {
    ::new (&*check) AnswerCheck(*kept);
  } else {
    const std::array<AnswerPhase, 1> single{AnswerPhase{feed, 1.0}};
    ::new (&*check) AnswerCheck(checkAnswer(a.NCOMP, a.state->T, a.state->P, single));
  }
  if (check->verdict != AnswerVerdict::Stable || !(check->tm < -kShallowTrial)) return false;
  return trialSplit(a.NCOMP, a.state->T, a.state->P, feed,
                    std::span<const double>(check->trial.data(), feed.size()), x, y, frac);
}

// An answer of A of two phases PHASES (of the feed FEED) that stands, one of them a pair merged
// into one phase near its critical point (splitNearCriticalPhase): three phases below it that
// the check lets stand are put in A from the candidate OUT as a settled answer is (Settled);
// two liquids among them that the set cannot represent, SecondLiquid; three converged phases
// below the answer that the check refutes leave no answer (Unstable). Stable, A unchanged,
// where no phase is near a critical point or no split of one lies below the answer. Carbon
// dioxide / methane / n-butane / n-decane with 5 % water at 380 K, 17,443-17,447 kPa came as
// one carbon-dioxide-rich phase beside the water, where the equation holds a vapour and a
// liquid (carbon dioxide 0.787 and 0.779 at 17,445 kPa) beside it, on every checked route.
flash::SplitVerdict nearCriticalPhaseVerdict(flash::IsothermalFlash& a,
                                             std::span<const double> feed,
                                             std::span<const AnswerPhase> phases,
                                             AnswerCandidate& out) {
  switch (splitNearCriticalPhase(a, feed, phases, out)) {
    case NearPhaseSplit::Reported:
      return adoptSettled(a, out, flash::SplitVerdict::Settled);
    case NearPhaseSplit::SecondLiquid:
      return flash::SplitVerdict::SecondLiquid;
    case NearPhaseSplit::Refuted:
      return flash::SplitVerdict::Unstable;
    case NearPhaseSplit::None:
      break;
  }
  return flash::SplitVerdict::Stable;
}

// A single phase of A's answer that stands, split where its feed lies near a critical point
// of two phases (nearCriticalSplit): the split judged by the check and, standing, put in A as
// a settled split is; refuted, settled from the check's trial. An answer of two phases goes to
// nearCriticalPhaseVerdict. Stable where the answer holds three phases or none, or no such
// split converges. A feed the eigenvector cannot split is split from
// its check's least trial where that lies a little below its plane (shallowTrialSplit). At
// 0.05 % below the critical pressure of methane / n-butane at 310 K (a tie line's midpoint)
// the split lowers the Gibbs energy by some 1e-9 RT a mole, and every checked route but the
// positive flash answered one phase.
flash::SplitVerdict nearCriticalVerdict(flash::IsothermalFlash& a) {
  const auto nn = static_cast<std::size_t>(a.NCOMP);
  struct Work {
    std::array<AnswerPhase, 4> held{};
    std::array<double, kLda> feed{}, x{}, y{}, startK{};
    AnswerCandidate split;
  };
  const services::WorkFrame<Work> work;
  std::array<AnswerPhase, 2> pair{};
  std::size_t present = 0;
  for (const AnswerPhase& ph : threePhaseAnswer(a, work->held)) {
    if (ph.amount > 0.0 && present < pair.size()) pair[present] = ph;
    present += ph.amount > 0.0 ? 1 : 0;
  }
  if (present == 0 || present > 2 || !routerFeed(a, nn, work->feed)) {
    return flash::SplitVerdict::Stable;
  }
  if (present == 2) {
    return nearCriticalPhaseVerdict(a, std::span<const double>(work->feed.data(), nn), pair,
                                    work->split);
  }
  double frac = 0.0;
  const std::span<const double> feed(work->feed.data(), nn);
  if (!nearCriticalSplit(a.NCOMP, a.state->T, a.state->P, feed, work->x, work->y, frac) &&
      !shallowTrialSplit(a, feed, work->x, work->y, frac)) {
    return flash::SplitVerdict::Stable;
  }
  const std::array<AnswerPhase, 2> split{
      AnswerPhase{std::span<const double>(work->x.data(), nn), 1.0 - frac},
      AnswerPhase{std::span<const double>(work->y.data(), nn), frac}};
  const AnswerCheck c = checkAnswer(a.NCOMP, a.state->T, a.state->P, split);
  if (c.verdict == AnswerVerdict::Stable) {
    for (std::size_t i = 0; i < nn; ++i) {
      work->startK[i] = work->x[i] > 0.0 ? work->y[i] / work->x[i] : 1.0;
    }
    return adoptSettled(a, work->split,
                        standingSplit(a, work->split, split, frac,
                                      std::span<const double>(work->startK.data(), nn)));
  }
  // The feed splits below its single phase: a split the check cannot confirm leaves no answer.
  if (c.verdict != AnswerVerdict::Unstable) return flash::SplitVerdict::Unstable;
  return adoptSettled(a, work->split, settle(a, work->split, split, c));
}

}  // namespace

flash::SplitVerdict settleRefutedPhases(flash::IsothermalFlash& a, AnswerCandidate& out,
                                        std::span<const AnswerPhase> phases, const AnswerCheck& c,
                                        std::span<const double> answerK) {
  out.clear();
  if (c.verdict != AnswerVerdict::Unstable || c.phase >= phases.size() || a.NCOMP < 1 ||
      a.NCOMP > kStabilityComponents) {
    return flash::SplitVerdict::Unstable;
  }
  return settle(a, out, phases, c, false, answerK);
}

GibbsFlashOfFeed fillGibbsFlashOfFeed(GibbsFlashOfFeed flash) {
  const GibbsFlashOfFeed held = gibbsFlashOfFeed;
  gibbsFlashOfFeed = flash;
  return held;
}

flash::SplitVerdict routerSplitCheck(flash::IsothermalFlash& a, flash::SplitCheckMode mode) {
  if (a.NCOMP < 1 || !answerCheckServes()) return flash::SplitVerdict::Untested;
  // The check holds every component a problem may hold; a call of more is refused, never
  // let through unchecked.
  // The default flash's own convergence is no check: beyond the check's size it keeps the
  // loop's answer.
  const bool loopAnswer =
      mode == flash::SplitCheckMode::Converge || mode == flash::SplitCheckMode::Verify;
  if (a.NCOMP > kStabilityComponents) {
    return loopAnswer ? flash::SplitVerdict::Untested : flash::SplitVerdict::Unstable;
  }
  if (mode == flash::SplitCheckMode::Refused) return failedFeedVerdict(a);
  if (mode == flash::SplitCheckMode::OneFooting) {
    if (!freeWaterModel(a)) return flash::SplitVerdict::Untested;
    return hydrocarbonPairOnOneFooting(a) ? flash::SplitVerdict::Settled
                                          : flash::SplitVerdict::Unstable;
  }
  if (mode == flash::SplitCheckMode::LoneLiquid) {
    return freeWaterModel(a) ? loneLiquidVerdict(a) : flash::SplitVerdict::Untested;
  }
  if (mode == flash::SplitCheckMode::Merge) {
    if (!freeWaterModel(a)) return equationVerdict(a, mode);
    // An answer of the free-water flash, which checks its own: a pair of one fluid on the
    // equation is the one fluid where it stands, as a checked route's answer is.
    return pairOfOneFluidAsOnePhase(a) ? flash::SplitVerdict::Settled
                                       : flash::SplitVerdict::Untested;
  }
  if (mode == flash::SplitCheckMode::Converge || mode == flash::SplitCheckMode::Verify) {
    if (freeWaterModel(a)) return flash::SplitVerdict::Untested;
    return mode == flash::SplitCheckMode::Converge ? convergedOnly(a) : verifiedAnswer(a);
  }
  if (mode == flash::SplitCheckMode::NearSplit) {
    return freeWaterModel(a) ? flash::SplitVerdict::Untested : nearCriticalVerdict(a);
  }
  if (mode == flash::SplitCheckMode::Name) {
    if (!freeWaterModel(a)) return nameAnswer(a);
    return flash::ScopedFlashOwnNames::active() ? flash::SplitVerdict::Untested
                                                : nameFreeWaterAnswer(a);
  }
  if (freeWaterModel(a)) return freeWaterVerdict(a, mode);
  return equationVerdict(a, mode);
}

}  // namespace multiphase
