// FLS3W1: the free-water flash driver, and FLWONE, its finish of one- and three-phase results.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "flash/algorithms.hpp"
#include "flash/flash.hpp"
#include "flash/flash_print.hpp"
#include "flash/multiphase/free_water_check.hpp"
#include "flash/multiphase/free_water_convergence.hpp"
#include "flash/multiphase/free_water_flash.hpp"
#include "flash/multiphase/free_water_search.hpp"
#include "flash/multiphase/free_water_split.hpp"
#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/multiphase/multiphase_frame.hpp"
#include "flash/multiphase/three_phase_flash.hpp"
#include "flash/multiphase/three_phase_notes.hpp"
#include "flash/work_area.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"

namespace multiphase {
namespace {

using flash::IsothermalFlash;
using flash::PhaseRegion;
using flash::writef;

constexpr double kFreeWaterHuge = 1e30;
constexpr double kFreeWaterKFloor = 1e-12;
constexpr double kThreePhaseLow = -0.02, kThreePhaseHigh = 1.02;
// The share of the hydrocarbons a phase the check found starts its split with, and the rounds
// of check and split an answer gets before the flash gives up.
constexpr double kNewPhaseShare = 0.1;
constexpr std::int32_t kSplitRounds = 3;
// The vapour shares of a lone liquid that its split from its trial starts with, in turn: the
// water the start shares by that fraction decides beside the fold of the model's split whether
// the substitution reaches the split or falls onto one phase.
constexpr std::array<double, 3> kLoneLiquidSplitShares{0.5, 0.25, 0.75};

// The flash's twelve work arrays (in the order of the router's free-water slots), in the
// flash work area and handed to the router's work arrays at the end.
struct FreeWaterArrays {
  std::span<double> zsave, kLiquid, kWater, kLiquidPrevious, kWaterPrevious, kpos, xtwo, ytwo, zdry,
      xest, yest, zwat;
};

FreeWaterArrays freeWaterArrays(std::size_t n) {
  using services::sized;
  flash::FlashWorkArea::FreeWater& s = flash::workArea().freeWater;
  return {sized(s.zsave, n),          sized(s.kLiquid, n),
          sized(s.kWater, n),         sized(s.kLiquidPrevious, n),
          sized(s.kWaterPrevious, n), sized(s.kpos, n),
          sized(s.xtwo, n),           sized(s.ytwo, n),
          sized(s.zdry, n),           sized(s.xest, n),
          sized(s.yest, n),           sized(s.zwat, n)};
}

// The arrays the phase-count search and the three-phase refinement share.
FreeWaterPhases phasesOf(const FreeWaterArrays& w) {
  return {w.zsave, w.yest, w.xest, w.zwat, w.kLiquid, w.kWater};
}

void handOverFreeWater(const FreeWaterArrays& w, const flash::FreeWaterWork& v) {
  handOverWork<flash::MultiphaseWorkSlots::freeWater>(
      {w.zsave, w.kLiquid, w.kWater, w.kLiquidPrevious, w.kWaterPrevious, w.kpos, w.xtwo, w.ytwo,
       w.zdry, w.xest, w.yest, w.zwat},
      v);
}

class FreeWaterDriver final : public FramedDriver {
 public:
  FreeWaterDriver(IsothermalFlash& a, std::int32_t level)
      : FramedDriver(a, level), w_(freeWaterArrays(n_)), debug_(a.IDEBUG >= 2 ? a.IDEBUG : 0) {}

  // Steps 2-18; false on failure or an answer that is not a number.
  bool solve() override;
  std::span<const AnswerPhase> phases() override;
  AnswerCheck check(const IsothermalFlash& a) override { return checkFreeWaterAnswer(a); }
  const FreeWaterArrays& work() const { return w_; }
  std::int32_t debug() const { return debug_; }
  void listing() const;

 private:
  void estimate();
  bool finish(FreeWaterEstimate& e);
  bool solveSteps();
  bool settle(FreeWaterEstimate& e);
  bool checked();
  bool resplit(const AnswerCheck& c);
  void splitBesideLoneLiquid();
  bool splitStandsFrom(const AnswerCheck& c, std::span<const double> liquid, double share);
  bool evenSplitFrom(const AnswerCheck& c, std::span<const double> liquid, double share);
  void refuseUnsplit(const AnswerCheck& c, bool liquid) const;
  bool loneLiquidBesideWater();
  bool substitutionSplits(bool vapour);
  bool refutedPhaseAgain(bool vapour) const;
  bool lastPassConverged();
  bool estimateConverged(double vapour, double liquid, double free);
  bool convergedBySubstitution(const char* note, bool loneLiquid);

  FreeWaterArrays w_;
  std::int32_t debug_;  // the reduced debug level of the callees
  std::size_t water_ = 0;
  double wratio_ = kFreeWaterHuge;
  double tol_ = 1e-4;  // TOLZ and TOLK
  std::int32_t nprt_ = 0;
  double thetay_ = 0.0, thetax_ = 0.0, thetaz_ = 0.0;
  std::array<AnswerPhase, 2> phases_{};
};

// The phases of the answer: the vapour and the hydrocarbon liquid, whose water is the
// model's; the check is the free-water basis's own (check below), not the equation's.
std::span<const AnswerPhase> FreeWaterDriver::phases() {
  phases_ = {AnswerPhase{a_.Y.first(n_), a_.state->FVAPOR},
             AnswerPhase{a_.X.first(n_), a_.state->FLIQHC}};
  return phases_;
}

bool FreeWaterDriver::solve() { return solveSteps() && finiteAnswer(a_) && checked(); }

// The answer stands only when the free-water check finds it the model's equilibrium (a set in
// single-pass K-value mode too: the routes of switch 41 check it). An answer of one
// hydrocarbon phase that a trial proves unstable is split again from the trial (kSplitRounds
// rounds at most); an answer whose water or balance the model refutes, or whose two
// hydrocarbon phases are unstable, fails.
bool FreeWaterDriver::checked() {
  bool vapourRefuted = false;
  for (std::int32_t round = 0; round < kSplitRounds; ++round) {
    if (!finiteAnswer(a_)) return false;
    // A vapour and liquid beside free water are first converged on the free-water basis (the
    // K-value loop stops on a relative change of its K-values), or the answer fails.
    if (convergeFreeWaterPhases(a_) == FreeWaterConvergence::Failed) return false;
    const AnswerCheck c = check(a_);
    if (answerStands(c)) {
      if (vapourRefuted) splitBesideLoneLiquid();
      return true;
    }
    if (a_.IDEBUG > 0) {
      writef(a_.IOUT, " FLS3W1- %s %3zu UNSTABLE TM=%14.6E",
             c.waterSide ? "WATER OF PHASE" : "PHASE", c.phase + 1, c.tm);
    }
    if (c.verdict != AnswerVerdict::Unstable || c.waterSide) return false;
    // The refuted answer's kind, before the splits below write theirs over it.
    const bool vapour = a_.state->FVAPOR > kFreeWaterNoPhase;
    const bool onePhase = vapour != (a_.state->FLIQHC > kFreeWaterNoPhase);
    vapourRefuted = vapour && onePhase;
    if (!resplit(c)) {
      // The model holds one vapour and one hydrocarbon liquid: a phase it proves unstable and
      // cannot split into them is no answer, and the refusal says why.
      if (onePhase) refuseUnsplit(c, !vapour);
      return false;
    }
  }
  return false;
}

// A lone liquid without free water that the check lets stand, where the round before refuted
// the feed as a lone vapour and the split from that vapour's trial fell onto the liquid: near
// the hydrocarbons' critical point the check takes a trial beside such a liquid for a vapour
// (its kind by the pseudo-critical estimate) and judges it at the vapour's partial pressure,
// where it lies above the plane, while as the model's liquid (hydrocarbonsSplitAsLiquids) it
// lies below it, and the model's vapour and liquid split may lie beside it. Carbon dioxide for
// storage with 300 ppm water at 300.9 K and 7515-7520 kPa, and at 301.0 K and 7525-7545 and
// 7560-7575 kPa, was so answered one liquid between states answered a vapour of 0.40 and 0.34
// (0.41 and 0.28 at 301.0 K), where the default flash's K-value loop answers the model's split
// (0.381 at 300.9 K and 7515 kPa); the bubble pressure at 300.9 K was refused between those
// flickers. The split from that trial and its mirror image about the feed is the answer where
// it converges on the free-water basis to a vapour and a liquid that stand the check; else the
// lone liquid stays the answer. Its start shares the feed's water by the start's vapour share,
// and beside the fold of the model's split that water decides whether the substitution reaches
// the split: from an even start the storage stream at 301.15 K and 7545-7550 kPa fell onto the
// lone liquid, refused -110 or answered one liquid, where the other routes answer the model's
// vapour of 0.354 and 0.314, which a later start reaches. So the shares of
// kLoneLiquidSplitShares are tried in turn.
void FreeWaterDriver::splitBesideLoneLiquid() {
  flash::SplitState& s = *a_.state;
  if (s.FVAPOR > kFreeWaterNoPhase || s.FWATER > kFreeWaterNoPhase ||
      !(s.FLIQHC > kFreeWaterNoPhase)) {
    return;
  }
  const AnswerCheck liquids =
      hydrocarbonsAsLiquidsCheck(a_.NCOMP, s.T, s.P, a_.X.first(n_), water_);
  if (liquids.verdict != AnswerVerdict::Unstable) return;
  flash::FlashWorkArea::FreeWater& kept = flash::workArea().freeWater;
  const std::span<double> x = services::sized(kept.keptX, n_), y = services::sized(kept.keptY, n_),
                          k = services::sized(kept.keptK, n_);
  std::copy_n(a_.X.begin(), n_, x.begin());
  std::copy_n(a_.Y.begin(), n_, y.begin());
  std::copy_n(a_.XK.begin(), n_, k.begin());
  const std::array<double, 4> amounts{s.FVAPOR, s.FLIQHC, s.FWATER, s.FTOTLQ};
  for (const double share : kLoneLiquidSplitShares) {
    if (splitStandsFrom(liquids, x, share)) {
      if (a_.IDEBUG > 0) writef(a_.IOUT, " FLS3W1- THE LONE LIQUID'S TRIAL SPLIT");
      return;
    }
    std::copy_n(x.begin(), n_, a_.X.begin());
    std::copy_n(y.begin(), n_, a_.Y.begin());
    std::copy_n(k.begin(), n_, a_.XK.begin());
    s.FVAPOR = amounts[0];
    s.FLIQHC = amounts[1];
    s.FWATER = amounts[2];
    s.FTOTLQ = amounts[3];
  }
}

// Whether the split of the lone liquid LIQUID from the trial of C, started with the vapour
// share SHARE of the liquid (evenSplitFrom), converges on the free-water basis to a vapour and
// a liquid that stand the check; A holds whatever the attempt left in it either way.
bool FreeWaterDriver::splitStandsFrom(const AnswerCheck& c, std::span<const double> liquid,
                                      double share) {
  const flash::SplitState& s = *a_.state;
  return evenSplitFrom(c, liquid, share) &&
         convergeFreeWaterPhases(a_) == FreeWaterConvergence::Converged &&
         s.FVAPOR > kFreeWaterNoPhase && s.FLIQHC > kFreeWaterNoPhase && finiteAnswer(a_) &&
         answerStands(check(a_));
}

// The start of splitBesideLoneLiquid: the trial of C and its mirror image about the lone
// liquid LIQUID (2 x' - w', water-free fractions), the vapour SHARE of the liquid and the
// liquid the rest (the mirror image holds the hydrocarbons' balance at an even share; the
// convergence solves the amounts again from the feed), the one of the larger compressibility
// factor the vapour; the liquid keeps its water, the vapour holds the
// share the set's water K-value YWD/XWD gives it beside that (at most YWD). False where the
// mirror image leaves a component below 0.
bool FreeWaterDriver::evenSplitFrom(const AnswerCheck& c, std::span<const double> liquid,
                                    double share) {
  const double ywd = problem::THCTL.ywd, xwd = problem::THCTL.xwd;
  const double xw = liquid[water_];
  if (!(xwd > 0.0 && xw >= 0.0 && xw < 1.0)) return false;
  const double yw = std::min(ywd, xw * ywd / xwd);
  const bool trialVapour = c.trialZ > c.phaseZ;
  for (std::size_t i = 0; i < n_; ++i) {
    if (i == water_) continue;
    const double own = liquid[i] / (1.0 - xw), mirror = 2.0 * own - c.trial[i];
    if (!(mirror >= 0.0)) return false;
    a_.Y[i] = (trialVapour ? c.trial[i] : mirror) * (1.0 - yw);
    a_.X[i] = (trialVapour ? mirror : c.trial[i]) * (1.0 - xw);
  }
  a_.Y[water_] = yw;
  a_.X[water_] = xw;
  const double whole = a_.state->FLIQHC;
  a_.state->FVAPOR = share * whole;
  a_.state->FLIQHC = (1.0 - share) * whole;
  a_.state->FTOTLQ = a_.state->FLIQHC + a_.state->FWATER;
  return true;
}

// The reason of the refusal of a lone hydrocarbon phase beside free water that the check C
// refuted and no vapour and liquid split of the model replaced (LIQUID: whether that phase was
// the liquid; the splits tried since leave their own phases in the answer's words, and one
// read from there made the sour gas with 5 % water at 230 K and 7531 kPa, a liquid refuted by
// a liquid trial 1.2e-7 below its plane, an unsplit phase, -101). A liquid refuted by a trial the
// model takes for a liquid too (its kind as the check evaluates it, freeWaterTrialVapour)
// needs a second hydrocarbon liquid, which the model does not hold: near a critical point of
// the hydrocarbons the model's vapour, at their partial pressure and diluted by its own water,
// lies above its liquid of the same composition, so that the pair splits as
// two liquids and as no vapour and liquid (a sour gas with 1.1 % water at 318.9 K and
// 6541 kPa: the trial's split converges to a vapour fraction of -0.08), and the set has no
// words for it: the model holds one hydrocarbon liquid beside free water whether or not the set
// names liquid-liquid K-values, which serve only its other flashes. Carbon dioxide for storage
// with 300 ppm water at 7520 kPa and 300.95-301.10 K, between the fold of the model's vapour and
// liquid split and the close of the pair on the liquid's basis, was refused -110 without
// liquid-liquid K-values and -101 with them. So too a lone vapour refuted by such a liquid
// trial where the feed is a fluid of one real root whose hydrocarbons split as two liquids on
// the liquid's basis: the same state reached from the vapour's side (the storage stream just
// past the fold of its model's split, whose split from the trial converges to none, was
// refused -101 between answered splits and states refused -110). Else the phase is unstable
// and unsplit.
void FreeWaterDriver::refuseUnsplit(const AnswerCheck& c, bool liquid) const {
  const double t = a_.state->T, p = a_.state->P;
  const std::span<const double> trial(c.trial.data(), n_);
  if (!freeWaterTrialVapour(a_.NCOMP, t, p, trial) &&
      (liquid || (identifyPhase(a_.NCOMP, t, p, w_.zsave).oneRoot &&
                  hydrocarbonsSplitAsLiquids(a_.NCOMP, t, p, w_.zsave, water_)))) {
    flash::refuseForSecondLiquid();
    return;
  }
  flash::refuseForUnsplitFreeWaterPhase();
}

// 5-11. The start: the feed less an estimate of its free water, split at the K-values.
void FreeWaterDriver::estimate() {
  const double ywd = problem::THCTL.ywd, xwd = problem::THCTL.xwd;
  tol_ = services::FLTOL(services::fltol::kThreePhaseTolerance) / 10.0;
  wratio_ = ywd > 0.0 ? 1.0 / ywd - 1.0 : kFreeWaterHuge;
  a_.XK[water_] = xwd > 0.0 ? ywd / xwd : kFreeWaterHuge;
  nprt_ = a_.IDEBUG >= 4 ? a_.NCOMP : std::max(std::min(a_.NCOMP, 20), problem::THCTL.idecnt);
  if (a_.IDEBUG > 1) {
    writef(a_.IOUT, " FLS3W1- YWD=%14.6E  XWD=%14.6E", ywd, xwd);
    for (std::size_t i = 0; i < static_cast<std::size_t>(nprt_) && i < n_; ++i) {
      if (a_.Z[i] > 0.0) writef(a_.IOUT, " %4zu %14.6E %14.6E", i + 1, a_.Z[i], a_.XK[i]);
    }
  }
  for (std::size_t i = 0; i < n_; ++i) {
    w_.zsave[i] = a_.Z[i];
    w_.kpos[i] = std::isfinite(a_.XK[i]) ? std::max(a_.XK[i], kFreeWaterKFloor) : 1.0;
    w_.zdry[i] = a_.Z[i];
  }
  // 7. EWATER = z_w - XWD - YWD, or 1 % of the feed water when that is negative.
  const double zw = a_.Z[water_];
  double ewater = zw - xwd - ywd;
  if (!(ewater >= 0.0)) ewater = 0.01 * zw;
  w_.zdry[water_] = zw - ewater;
  services::NORMLZ(a_.NCOMP, w_.zdry);
  // 8.
  double v = 0.0;
  std::int32_t iterations = 0, code = 0;
  flash::FLASHK(a_.NCOMP, w_.zdry, w_.kpos, methods::FLCTL2.words(1), w_.xtwo, w_.ytwo, v,
                iterations, code);
  if (code == static_cast<std::int32_t>(flash::RachfordRiceResult::StepLimit)) {
    threePhaseWarning(a_.IDEBUG, level_, a_.IOUT, "FLS3W1 - COMPOSITION ESTIMATE - FLASHK FAILED",
                      "FLS3W1 - COMPOSITION ESTIMATE - FLASHK FAILED");
  }
  // 9.
  for (std::size_t i = 0; i < n_; ++i) {
    a_.Y[i] = w_.yest[i] = w_.ytwo[i];
    a_.X[i] = w_.xest[i] = w_.xtwo[i];
    w_.zwat[i] = 0.0;
  }
  w_.zwat[water_] = 1.0;
  // 10. THETAX and THETAZ here are shares of the liquid.
  const double evapor = (1.0 - ewater) * v;
  const double eliqhc = 1.0 - evapor - ewater;
  const double etotlq = ewater + eliqhc;
  thetay_ = evapor;
  thetax_ = etotlq > 0.0 ? eliqhc / etotlq : eliqhc;
  thetaz_ = etotlq > 0.0 ? ewater / etotlq : ewater;
  // 11.
  for (std::size_t i = 0; i < n_ && i < a_.IPRES.size(); ++i) a_.IPRES[i] = a_.Z[i] > 0.0 ? 1 : 0;
  if (a_.IDEBUG > 1) {
    writef(a_.IOUT, " FLS3W1-  EVAPOR ELIQHC EWATER=%14.6E%14.6E%14.6E", evapor, eliqhc, ewater);
    writef(a_.IOUT, " FLS3W1-  ETOTLQ=ELIQHC+EWATER=%14.6E", etotlq);
    writef(a_.IOUT, " FLS3W1- THETAY THETAX THETAZ =%14.6E%14.6E%14.6E", thetay_, thetax_, thetaz_);
  }
}

bool FreeWaterDriver::solveSteps() {
  water_ = static_cast<std::size_t>(problem::THCTL.idecnt - 1);
  estimate();
  // 12-13. The phase count.
  PhaseCountSearch s;
  flash::fillIsothermalSplit(s, a_);
  static_cast<FreeWaterPhases&>(s) = phasesOf(w_);
  s.IDEBUG = debug_;
  s.XKSTOR = a_.XKSTOR;
  s.THETAY = thetay_;
  s.THETAX = thetax_;
  s.THETAZ = thetaz_;
  s.WRATIO = wratio_;
  s.TCRIT = a_.TCRIT;
  s.warningLevel = level_;
  s.TOLZ = tol_;
  s.TOLK = tol_;
  s.NPRT = nprt_;
  FLWPH1(s);
  flash::giveBack(s, a_);
  wratio_ = s.WRATIO;
  if (a_.IDEBUG > 1) writef(a_.IOUT, "AFTER FLWPH1 - IERR3=%4d", s.IERR3);
  if (a_.IDEBUG > 0) {
    writef(a_.IOUT, "  THETA Y X Z =%14.6E%14.6E%14.6E", s.THETAY, s.THETAX, s.THETAZ);
  }
  if (s.IERR3 == kPhaseCountNoted) flash::FLSPRT(1, 1, 1, a_.state->T, a_.state->P, a_.NC, a_.Z);
  if (s.IERR3 != kPhaseCountSolved) return s.passLimit && lastPassConverged();
  // 14-15. The region; a three-phase result is refined.
  FreeWaterEstimate e{w_.xtwo, w_.ytwo,  w_.zdry,  w_.xest,  w_.yest,
                      w_.zwat, s.THETAX, s.THETAY, s.THETAZ, 0};
  flash::FLS3RG(a_.IOUT, debug_, e.THETAX, e.THETAY, e.THETAZ, e.IPHTYP);
  const double vapour = e.THETAY, liquid = e.THETAX, free = e.THETAZ;
  if (settle(e)) return true;
  return estimateConverged(vapour, liquid, free);
}

// Beside the fold of the model's vapour-liquid split FLWTWO's loop can run out of passes from
// the phase count's estimate of a vapour and a liquid: carbon dioxide for storage with 300 ppm
// water at 7520 kPa and 301.025 K, whose estimate held a vapour of 0.996, ended with a vapour
// fraction of 2.4 and the flash failed (-101) between states refused for the model's second
// liquid (-110). The estimate's phases (VAPOUR, LIQUID and FREE their shares) then start the
// substitution on the free-water basis, as the phase count's last pass does where it runs out,
// and what that converges (a split, or the feed's one phase) is the answer for the check to
// judge; whether it converged.
bool FreeWaterDriver::estimateConverged(double vapour, double liquid, double free) {
  if (!(vapour > kFreeWaterNoPhase && liquid > kFreeWaterNoPhase)) return false;
  std::copy_n(w_.yest.begin(), n_, a_.Y.begin());
  std::copy_n(w_.xest.begin(), n_, a_.X.begin());
  a_.state->FVAPOR = vapour;
  a_.state->FLIQHC = liquid;
  a_.state->FWATER = free;
  a_.state->FTOTLQ = liquid + free;
  return convergedBySubstitution(" FLS3W1- THE ESTIMATE'S SPLIT CONVERGED BY SUBSTITUTION", false);
}

// Near a critical point of the hydrocarbons, where their K-values lie near 1, the phase-count
// search's K-value passes creep: from a start of nearly all liquid, methane / n-decane / water
// at 270 K and 22,500 kPa (z 0.9 0.03 0.07) moved the liquid's share from 0.93 to 0.0917 in its
// 61 passes, the last K change still 5e-4 and shrinking by 0.6 a pass, and the flash failed
// (every checked route of the set with liquid-liquid K-values refused the state, whose default
// flash fails too). Where the search ran out of passes with a vapour and a hydrocarbon liquid,
// beside free water or without it (carbon dioxide / propane / n-decane with 0.1 % water at
// 450 K and 15,000 kPa, whose water saturates neither), its last phases start the substitution
// on the free-water basis
// (convergeFreeWaterPhases, to 1e-10), and what that converges is the
// answer, for the check to judge, else the feed's hydrocarbons as one liquid beside free water
// (loneLiquidBesideWater); whether it holds either.
bool FreeWaterDriver::lastPassConverged() {
  return convergedBySubstitution(" FLS3W1- THE LAST PASS'S SPLIT CONVERGED BY SUBSTITUTION", true);
}

// The answer's vapour and liquid converged on the free-water basis (convergeFreeWaterPhases, to
// 1e-10), NOTE in the listing, else, where LONELIQUID, the feed's hydrocarbons as one liquid
// beside free water (loneLiquidBesideWater); whether it holds either.
bool FreeWaterDriver::convergedBySubstitution(const char* note, bool loneLiquid) {
  const flash::SplitState& s = *a_.state;
  if (!(s.FVAPOR > kFreeWaterNoPhase && s.FLIQHC > kFreeWaterNoPhase) || !finiteAnswer(a_)) {
    return false;
  }
  if (a_.IDEBUG > 0) writef(a_.IOUT, "%s", note);
  if (convergeFreeWaterPhases(a_) != FreeWaterConvergence::Converged &&
      !(loneLiquid && loneLiquidBesideWater())) {
    return false;
  }
  for (std::size_t i = 0; i < n_; ++i) {
    if (!(a_.Z[i] > 0.0)) a_.X[i] = a_.Y[i] = 0.0;
  }
  return true;
}

// Where the last pass's split converges to no split of the model, the feed's hydrocarbons as
// one liquid beside free water, holding the set's saturated water XWD, the rest of the water
// free: a candidate the check judges, and splits again from its trial where it refutes it.
// Just below the closing of the hydrocarbons' pair the passes creep towards a split the model
// does not hold: the sour gas with 5 % water at 240 K and 8183 kPa, one liquid beside water by
// the model, was refused (-101) when the substitution from the last pass fell short. False
// (A untouched) where the water would not saturate that liquid.
bool FreeWaterDriver::loneLiquidBesideWater() {
  const double xwd = problem::THCTL.xwd;
  if (!(xwd >= 0.0 && xwd < 1.0)) return false;
  double total = 0.0, dry = 0.0;
  for (std::size_t i = 0; i < n_; ++i) {
    const double zi = a_.Z[i] > 0.0 ? a_.Z[i] : 0.0;
    total += zi;
    if (i != water_) dry += zi;
  }
  if (!(total > 0.0 && dry > 0.0) || !std::isfinite(total)) return false;
  const double fl = dry / total / (1.0 - xwd);
  const double fw = std::max(a_.Z[water_], 0.0) / total - fl * xwd;
  if (!(fw > kFreeWaterNoPhase) || !std::isfinite(fl + fw)) return false;
  for (std::size_t i = 0; i < n_; ++i) {
    a_.X[i] = i == water_ ? xwd : std::max(a_.Z[i], 0.0) / dry * (1.0 - xwd);
    a_.Y[i] = a_.X[i];
  }
  a_.state->FVAPOR = 0.0;
  a_.state->FLIQHC = fl;
  a_.state->FWATER = fw;
  a_.state->FTOTLQ = fl + fw;
  if (a_.IDEBUG > 0) writef(a_.IOUT, " FLS3W1- NO SPLIT CONVERGED: ONE LIQUID BESIDE FREE WATER");
  return true;
}

// The region's answer from the estimate E (classified): a three-phase result refined by FLAS3W
// and classified again, then finished.
bool FreeWaterDriver::settle(FreeWaterEstimate& e) {
  if (e.IPHTYP == static_cast<std::int32_t>(PhaseRegion::ThreePhase)) {
    FreeWaterSplit r{phasesOf(w_), w_.kLiquidPrevious, w_.kWaterPrevious};
    r.THETAY = e.THETAY;
    r.THETAX = e.THETAX;
    r.THETAZ = e.THETAZ;
    r.WRATIO = wratio_;
    r.entry = 1;
    r.LEVEL = level_;
    r.TOLZ = tol_;
    FLAS3W(a_, r);
    if (a_.IDEBUG > 1) writef(a_.IOUT, "AFTER FLAS3W - IERR3=%4d", r.IERR3);
    const auto inside = [](double t) { return t >= kThreePhaseLow && t <= kThreePhaseHigh; };
    if (r.IERR3 == 0 && !(inside(r.THETAZ) && inside(r.THETAX) && inside(r.THETAY))) {
      r.IERR3 = 1;
      if (a_.IDEBUG >= level_) {
        threePhaseWarning(a_.IDEBUG, level_, a_.IOUT,
                          "THETAY, THETAX OR THETAZ IS NOT BETWEEN -0.02 AND 1.02", "");
      }
    }
    if (r.IERR3 != 0) return false;
    e.THETAX = r.THETAX;
    e.THETAY = r.THETAY;
    e.THETAZ = r.THETAZ;
    flash::FLS3RG(a_.IOUT, debug_, e.THETAX, e.THETAY, e.THETAZ, e.IPHTYP);
  }
  if (!finish(e)) return false;
  // 18.
  for (std::size_t i = 0; i < n_; ++i) {
    if (!(a_.Z[i] > 0.0)) a_.X[i] = a_.Y[i] = 0.0;
  }
  return true;
}

// The split of an answer of one hydrocarbon phase that the check proved unstable, from the
// trial it found: the vapour of the two by vapourOfFreeWaterPair (the one of the larger
// compressibility factor where either cannot be evaluated), the other the hydrocarbon liquid,
// each with the water the model gives it beside free water; the new phase enters with
// kNewPhaseShare of the hydrocarbons, the free water keeps its amount. False for an answer of
// two hydrocarbon phases (the model has no third).
bool FreeWaterDriver::resplit(const AnswerCheck& c) {
  const double fv = a_.state->FVAPOR, fl = a_.state->FLIQHC, fw = a_.state->FWATER;
  const bool vapour = fv > 0.0;
  if (vapour == (fl > 0.0)) return false;
  const double ywd = problem::THCTL.ywd, xwd = problem::THCTL.xwd;
  const std::span<const double> phase = vapour ? a_.Y.first(n_) : a_.X.first(n_);
  double dry = 0.0;
  for (std::size_t i = 0; i < n_; ++i) dry += i == water_ ? 0.0 : std::max(phase[i], 0.0);
  if (!(dry > 0.0)) return false;
  const bool trialVapour =
      vapourOfFreeWaterPair(a_.NCOMP, a_.state->T, a_.state->P,
                            std::span<const double>(c.trial.data(), n_), phase)
          .value_or(c.trialZ > c.phaseZ);
  for (std::size_t i = 0; i < n_; ++i) {
    if (i == water_) continue;
    const double own = std::max(phase[i], 0.0) / dry;
    w_.yest[i] = (trialVapour ? c.trial[i] : own) * (1.0 - ywd);
    w_.xest[i] = (trialVapour ? own : c.trial[i]) * (1.0 - xwd);
    w_.zwat[i] = 0.0;
  }
  w_.yest[water_] = ywd;
  w_.xest[water_] = xwd;
  w_.zwat[water_] = 1.0;
  std::copy_n(w_.yest.begin(), n_, a_.Y.begin());
  std::copy_n(w_.xest.begin(), n_, a_.X.begin());
  const double h = vapour ? fv : fl;
  const double incipient = kNewPhaseShare * h;
  const double vapourShare = trialVapour ? incipient : h - incipient;
  FreeWaterEstimate e{w_.xtwo, w_.ytwo,         w_.zdry,     w_.xest, w_.yest,
                      w_.zwat, h - vapourShare, vapourShare, fw,      0};
  flash::FLS3RG(a_.IOUT, debug_, e.THETAX, e.THETAY, e.THETAZ, e.IPHTYP);
  // FLAS3W's split stands only where it converges on the free-water basis: near the closing of
  // the hydrocarbons' pair it stops on its own tolerance at a split the model does not hold (the
  // wet gas with 5 % water at 240.37 K and 17,085.6 kPa: a vapour of 7.6e-4 of the feed where
  // the model's holds half the hydrocarbons), whose convergence failed in the next round of the
  // check and so failed the flash before the starts below were tried.
  if (settle(e) && !refutedPhaseAgain(vapour) &&
      convergeFreeWaterPhases(a_) != FreeWaterConvergence::Failed) {
    return true;
  }
  // Near a critical point of the hydrocarbons, where their K-values lie near 1, FLAS3W's Newton
  // steps on the fractions run out of range (IERR3 31) from the trial's split, or it reaches its
  // pass limit (99), or it ends with a vapour fraction just below 0 and so on the refuted phase
  // again. The trial's vapour, liquid and free water are then the answer's start, and the
  // substitution on the free-water basis (convergeFreeWaterPhases) solves their split.
  if (a_.IDEBUG > 0) writef(a_.IOUT, " FLS3W1- THE TRIAL'S SPLIT CONVERGED BY SUBSTITUTION");
  std::copy_n(w_.yest.begin(), n_, a_.Y.begin());
  std::copy_n(w_.xest.begin(), n_, a_.X.begin());
  a_.state->FVAPOR = vapourShare;
  a_.state->FLIQHC = h - vapourShare;
  a_.state->FWATER = fw;
  a_.state->FTOTLQ = h - vapourShare + fw;
  if (substitutionSplits(vapour)) return true;
  // That start misses the balance by the trial's share, and only the substitution's split
  // settles it: where the trial lies barely below the plane the phases' fugacities agree
  // already and nothing moves, or the substitution falls back onto the refuted phase. The
  // Gibbs minimisation from the trial, which keeps the balance, gives the start instead.
  a_.state->FVAPOR = fv;
  a_.state->FLIQHC = fl;
  a_.state->FWATER = fw;
  a_.state->FTOTLQ = fl + fw;
  if (a_.IDEBUG > 0) writef(a_.IOUT, " FLS3W1- THE TRIAL'S SPLIT BY THE GIBBS MINIMISATION");
  return splitFreeWaterPhaseByTrial(a_, std::span<const double>(c.trial.data(), n_));
}

// Whether the answer is one hydrocarbon phase beside free water, of the kind of the refuted one
// (VAPOUR: whether that was the vapour): the same phase, which the check refutes again.
bool FreeWaterDriver::refutedPhaseAgain(bool vapour) const {
  const bool v = a_.state->FVAPOR > kFreeWaterNoPhase, l = a_.state->FLIQHC > kFreeWaterNoPhase;
  return v != l && v == vapour;
}

// Whether the substitution on the free-water basis splits the answer's start into a vapour and
// a liquid, or leaves one phase of the other kind than the refuted one (VAPOUR: whether that
// was the vapour), for the check to judge. It is the substitution the next round's check
// starts with, run here first: converged, the next round leaves it as it is.
bool FreeWaterDriver::substitutionSplits(bool vapour) {
  const FreeWaterConvergence c = convergeFreeWaterPhases(a_);
  if (c != FreeWaterConvergence::Converged) return false;
  return !refutedPhaseAgain(vapour);
}

// 16-17. FLWONE, and FLWTWO for two phases.
bool FreeWaterDriver::finish(FreeWaterEstimate& e) {
  if (a_.IDEBUG > 1) {
    writef(a_.IOUT, " FLS3W1- THETAY THETAX THETAZ =%14.6E%14.6E%14.6E", e.THETAY, e.THETAX,
           e.THETAZ);
  }
  std::int32_t next = 0;
  FLWONE(a_, debug_, e, next);
  if (next == kResultComplete) return true;
  // A region code FLS3RG never gives: the result is not known.
  if (next == kUnknownRegion) return false;
  FreeWaterPair pair;
  pair.ZSAVE = w_.zsave;
  pair.KOLD = w_.kLiquidPrevious;
  pair.KPOS = w_.kpos;
  pair.XTWO = w_.xtwo;
  pair.YTWO = w_.ytwo;
  pair.ZDRY = w_.zdry;
  pair.LEVEL = level_;
  pair.tolerance = methods::FLCTL2.words(1);
  pair.TOLZ = tol_;
  pair.TOLK = tol_;
  pair.NPRT = nprt_;
  pair.IPHTYP = e.IPHTYP;
  FLWTWO(a_, pair);
  if (pair.NXTSTP == kFailedWithText) {
    const std::string_view text = services::MSGPAR.composition.trimmed();
    if (a_.IDEBUG > 0) {
      writef(a_.IOUT, " ** WARNING ** %.*s",
             static_cast<int>(std::min<std::size_t>(text.size(), 115)), text.data());
    }
    services::MSGOUT(flash::kFlashWarning);
    return false;
  }
  return pair.NXTSTP != kFailedQuietly;
}

// 19. The closing listing.
void FreeWaterDriver::listing() const {
  writef(a_.IOUT, " FLS3W1-  FVAPOR FLIQHC FWATER=%14.6E%14.6E%14.6E", a_.state->FVAPOR,
         a_.state->FLIQHC, a_.state->FWATER);
  writef(a_.IOUT, " FLS3W1-  FTOTLQ=FLIQHC+FWATER=%14.6E", a_.state->FTOTLQ);
  writef(a_.IOUT, " FLS3W1-  YWD=%14.6E  XWD=%14.6E", problem::THCTL.ywd, problem::THCTL.xwd);
  for (std::size_t i = 0; i < n_; ++i) {
    const bool shown = a_.IDEBUG == 2 ? i == water_ : a_.Z[i] > 0.0;
    if (!shown) continue;
    writef(a_.IOUT, " %4zu Y=%14.6E X=%14.6E XEST=%14.6E ZWAT=%14.6E K=%14.6E", i + 1, a_.Y[i],
           a_.X[i], w_.xest[i], w_.zwat[i], a_.XK[i]);
  }
}

}  // namespace

void FLWONE(IsothermalFlash& a, std::int32_t idebug, FreeWaterEstimate& e, std::int32_t& nxtstp) {
  if (idebug > 0) writef(a.IOUT, " ENTERED FLWONE");
  const std::size_t n = static_cast<std::size_t>(std::max(a.NCOMP, 0));
  // 2-3.
  a.state->FVAPOR = e.THETAY;
  a.state->FWATER = e.THETAZ;
  a.state->FLIQHC = e.THETAX;
  a.state->FTOTLQ = std::clamp(1.0 - e.THETAY, 0.0, 1.0);
  for (std::size_t i = 0; i < n; ++i) {
    e.YTWO[i] = e.YEST[i];
    e.XTWO[i] = e.XEST[i];
    e.ZDRY[i] = e.ZWAT[i];
    a.Y[i] = e.YEST[i];
    a.X[i] = e.XEST[i];
  }
  // 4.
  const char* text = "UNKNOWN PHASE REGION - IPHTYP=";
  nxtstp = kResultComplete;
  switch (static_cast<PhaseRegion>(e.IPHTYP)) {
    case PhaseRegion::ThreePhase:
      text = "VAPOR,LIQUID,WATER - IPHTYP=";
      break;
    case PhaseRegion::VapourLiquid1:
    case PhaseRegion::VapourLiquid2:
    case PhaseRegion::Liquid1Liquid2:
      text = "TWO PHASES - IPHTYP=";
      nxtstp = kFinishTwoPhases;
      break;
    case PhaseRegion::Vapour:
      text = "SINGLE PHASE - VAPOR - IPHTYP=";
      std::copy_n(a.Z.begin(), n, a.Y.begin());
      a.state->FVAPOR = 1.0;
      a.state->FLIQHC = a.state->FWATER = a.state->FTOTLQ = 0.0;
      break;
    case PhaseRegion::Liquid1:
      text = "SINGLE PHASE - LIQUID - IPHTYP=";
      std::copy_n(a.Z.begin(), n, a.X.begin());
      a.state->FLIQHC = a.state->FTOTLQ = 1.0;
      a.state->FVAPOR = a.state->FWATER = 0.0;
      break;
    case PhaseRegion::Liquid2:
      text = "SINGLE PHASE - WATER - IPHTYP=";
      a.state->FWATER = a.state->FTOTLQ = 1.0;
      a.state->FVAPOR = a.state->FLIQHC = 0.0;
      break;
    default:
      nxtstp = kUnknownRegion;
      break;
  }
  if (idebug > 1) writef(a.IOUT, " %s%3d", text, e.IPHTYP);
  if (idebug > 0) writef(a.IOUT, " LEAVING FLWONE - IPHTYP=%3d", e.IPHTYP);
}

void FLS3W1(IsothermalFlash& a, const flash::FreeWaterWork& work, std::int32_t& level) {
  // 1.
  const std::int32_t water = problem::THCTL.idecnt;
  if (a.IDEBUG > 0) {
    writef(a.IOUT, " ENTERED FLS3W1 T=%12.4f P=%14.4f  IDECNT=%4d", a.state->T, a.state->P, water);
  }
  // 2.
  if (water < 1 || water > a.NCOMP) {
    a.IFFAIL = flash::kFlashFailed;
    if (a.IDEBUG > 0) writef(a.IOUT, " LEAVING FLS3W1 - IFFAIL=%4d", a.IFFAIL);
    return;
  }
  // 3-18. The outer loop first, then the driver; on failure the entry state.
  FreeWaterDriver driver(a, level);
  const FreeWaterArrays& w = driver.work();
  runFramed(a, &FLS3W2, driver.debug(), driver, false);
  if (a.IDEBUG > 1) {
    writef(a.IOUT, " FLS3W1- AFTER FLS3W2 AND THE DRIVER - FV=%14.6E FL=%14.6E FW=%14.6E GF=%14.6E",
           a.state->FVAPOR, a.state->FLIQHC, a.state->FWATER, a.state->GFLSH);
  }
  handOverFreeWater(w, work);
  // 19-20.
  if (a.IDEBUG > 1) {
    writef(a.IOUT, " FLS3W1- IFFAIL=%4d", a.IFFAIL);
    double sx = 0.0, sy = 0.0;
    driver.listing();
    flash::SUMDIF(a.NCOMP, a.X, a.Y, sx, sy, a.state->GFLSH);
    writef(a.IOUT, " SUM=%14.6E%14.6E%14.6E", sx, sy, a.state->GFLSH);
  }
  if (a.IDEBUG > 0) writef(a.IOUT, " LEAVING FLS3W1 - IFFAIL=%4d", a.IFFAIL);
}

}  // namespace multiphase
