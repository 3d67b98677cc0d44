// The own search of FLASHR: trial flashes at fixed T and P, the march, the bracketed
// search with its restart and final step, and the water-saturation handling. The root
// search of equation-of-state methods is in eos_root_search.cpp.
#include "flash/phase_fraction_search.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "flash/algorithms.hpp"
#include "flash/driver_arguments.hpp"
#include "flash/flash_arguments.hpp"
#include "flash/flash_print.hpp"
#include "flash/flash_state.hpp"
#include "flash/fraction_search_run.hpp"
#include "flash/general_flash.hpp"
#include "flash/phase_split.hpp"
#include "flash/work_tables.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "thermo/phase/flash_bounds.hpp"
#include "thermo/pure/water.hpp"

namespace flash {

std::pair<std::array<double, kFractionWork>, std::array<double, kFractionWork>>& fractionWork() {
  static std::pair<std::array<double, kFractionWork>, std::array<double, kFractionWork>> work{};
  return work;
}

namespace fraction_search {

using services::FLTOL;
namespace fltol = services::fltol;

constexpr std::size_t kMinimumStepSwitch = 25;  // GCL integer: converge on the step too

constexpr std::int32_t kBubble = 103, kDew = 104;
// Offset of the last temperature change in the stored-estimate block (its word 3).
constexpr std::int32_t kTemperatureChangeWord = 3;
constexpr double kKHigh = 2.515438e30, kKLow = 3.975449e-31;  // ln K = +-70
constexpr std::int32_t kMarchLimit = 20, kTrialLimit = 30, kBoundLimit = 5;
// Halvings of the last bracket a search may take once its extrapolated steps have used up
// kTrialLimit trials (see settlingStep).
constexpr std::int32_t kSettlingTrials = 25;

void Search::mapFlash() {
  handOnShared(iso_, a_);
  iso_.IOUT = a_.IOUT;
  iso_.IDEBUG = a_.IDEBUG;
  iso_.KCDRV = a_.KCDRV;
  iso_.TRATE = a_.TRATE;
  iso_.GTOL = a_.GTOL;
  iso_.XKSTOR = std::span(fractionWork().first);
  iso_.ZWFEED = a_.ZW;
  iso_.TCRIT = a_.TCRIT;
  iso_.KLLE = a_.KLLE;
}

void Search::setUp() {
  a_.JERR = 0;
  if (pass_ == 2) {
    if (trace_) writef(a_.IOUT, "----- MAKING SECOND PASS");
    a_.state->T = passT_;
    a_.state->P = passP_;
  }
  a_.TSTART = a_.state->T;
  a_.PSTART = a_.state->P;
  passT_ = a_.state->T;
  passP_ = a_.state->P;
  dtolsp_ = 5e-5;
  if (a_.ISPCOD != kBubble && a_.ISPCOD != kDew && a_.ISPCOD != 106)
    dtolsp_ = std::max(dtolsp_, a_.GTOL);
  itrial_ = limits_ = capCount_ = 0;
  vs_.fill(0.0);
  gs_.fill(0.0);
  bestV_ = bestSigned_ = 0.0;
  bestG_ = kBig;
  forcedFresh_ = finalStep_ = false;
  mark_ = 0;
  iwprop_ = iwdis_ = 0;
  checked_ = false;
  saturation_ = 0.0;
  iserch_ = iextrp_ = reversal_ = 0;
  corrStep_ = 5;
  searchLimit_ = 10;
  good_ = twoPoint_ = false;
  v1_ = v2_ = 0.0;
  g1_ = g2_ = kBig;
  vstor_ = gstor_ = 0.0;
  prevSign_ = 0.0;
  growth_ = 1.0;
  vmin_ = -kBig;
  vmax_ = kBig;
  vminCount_ = vmaxCount_ = 0;
  dvar_ = 0.0;
  ktriv_ = 0;
  lastBelow_ = lastAbove_ = Side{};
  settling_ = 0;
  searchStart_ = varied();
  a_.VAR = varied();
  waterStartEstimate();
  estimateStart_ = varied();
  vnew_ = varied();
}

// A first temperature or pressure from water saturation, for a gas whose water would mostly
// stay in the vapour.
void Search::waterStartEstimate() {
  if (a_.KXFLAG != 2 || water_ <= 0 || a_.IFIXLW <= 1 || a_.state->FTOTLQ > 0.2 ||
      a_.state->FTOTLQ >= a_.ZW)
    return;
  const double w = (a_.ZW - a_.state->FTOTLQ) / (1.0 - a_.state->FTOTLQ);
  auto& thctl = problem::THCTL;
  thctl.partialPressure = (1.0 - w) * a_.state->P;
  const std::int32_t method = thctl.waterPropertyMethod;
  const std::int32_t correction = thctl.waterPropertyCorrection;
  const auto phase = static_cast<std::int32_t>(pure::WaterPhase::Liquid);
  if (a_.ITPFIX == 2) {
    for (int n = 1;; ++n) {
      pure::WPROP(static_cast<std::int32_t>(pure::WaterProperty::VapourPressure), method,
                  a_.state->T, a_.state->P, a_.WATERP[0], a_.WATERP[1], phase, correction, 0,
                  a_.IOUT, 0.0);
      const double pn = a_.WATERP[0] / w;
      if ((pn > 6894.73 && w <= 0.001) || pn < 6.89473e-05) break;
      const double previous = a_.state->P;
      a_.state->P = pn;
      if (thctl.waterPropertyMethod == 0 || n >= 11) {
        if (n >= 11) a_.state->P = std::min(a_.state->P, 22083.82);
        break;
      }
      if (std::fabs((pn - previous) / previous) < 1e-4) break;
      thctl.partialPressure = pn * (1.0 - w);
    }
  } else if (a_.ITPFIX == 1) {
    pure::WPROP(static_cast<std::int32_t>(pure::WaterProperty::SaturationTemperature), method,
                a_.state->T, a_.state->P, a_.WATERP[0], a_.WATERP[1], phase, correction, 0, a_.IOUT,
                0.0);
    if (a_.WATERP[0] > 166.6667) a_.state->T = a_.WATERP[0];
  }
  if (trace_) {
    writef(
        a_.IOUT,
        "INITIAL ESTIMATE BASED ON WATER SATURATION -   WATERP=%14.6E  TEMP=%14.6E  PRESS=%14.6E",
        a_.WATERP[0], a_.state->T, a_.state->P);
  }
}

// One trial: the flash at VNEW and the evaluation of GFLSH. Returns where to go next.
Next Search::trial() {
  varied() = VARLIM(a_.ITPFIX, vnew_, vnew_, a_.VAR, limits_);
  a_.VAR = varied();
  if (limits_ > kBoundLimit) return Next::fail;
  chooseKStart();
  flashAtTrial();
  evaluateTrial();
  return afterTrial();
}

// Fresh K-values for the trial when the search has forced them, or when a reused K-value of
// a component present has reached the limit of ln K = +-70 (from then on forced).
void Search::chooseKStart() {
  if (forcedFresh_) a_.KXOPT = 1;
  if (a_.KXOPT == 2) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(a_.NCOMP); ++i) {
      if (a_.Z[i] > 0.0 && (a_.XK[i] >= kKHigh || a_.XK[i] <= kKLow)) {
        if (trace_) writef(a_.IOUT, " FLASHR - XKVALU(%3zu) -AT LIMIT -USE KXOPT=1", i + 1);
        forcedFresh_ = true;
        a_.KXOPT = 1;
        break;
      }
    }
  }
  freshFlash_ = a_.KXOPT == 1;
}

// The flash at fixed T and P of the trial from the held fractions and the flash words; the
// results come back to the fraction flash and the local fractions.
void Search::flashAtTrial() {
  iso_.state->T = a_.state->T;
  iso_.state->P = a_.state->P;
  iso_.INITFL = a_.INITFL;
  iso_.KXFLAG = a_.KXFLAG;
  iso_.IFFAIL = 0;
  iso_.IFIXLW = localFix_;
  iso_.heldFractionSearch = true;
  iso_.KXOPT = a_.KXOPT;
  iso_.KXNEW = kxnew_;
  iso_.KTRIV = ktriv_;
  iso_.state->FTOTLQ = lTot_;
  iso_.state->FLIQHC = lHc_;
  iso_.state->FWATER = lW_;
  iso_.state->FVAPOR = lV_;
  iso_.VARITR = a_.VAR;
  iso_.VARSTP = a_.DVARMX;
  iso_.DVSTEP = a_.DVSTEP;
  FLASTP(iso_);
  a_.INITFL = iso_.INITFL;
  a_.KXFLAG = iso_.KXFLAG;
  a_.KXOPT = iso_.KXOPT;
  kxnew_ = iso_.KXNEW;
  a_.VAR = iso_.VARITR;
  a_.DVARMX = iso_.VARSTP;
  a_.DVSTEP = iso_.DVSTEP;
  a_.ZV = iso_.ZV;
  a_.ZL = iso_.ZL;
  lTot_ = iso_.state->FTOTLQ;
  lHc_ = iso_.state->FLIQHC;
  lW_ = iso_.state->FWATER;
  lV_ = iso_.state->FVAPOR;
  if (a_.IFIXLW == 2) {
    a_.state->FWATER = iso_.state->FWATER;
    a_.state->FLIQHC = iso_.state->FLIQHC;
  }
}

// GFLSH of the trial, and the best point of fresh K-values (smallest |GFLSH|).
void Search::evaluateTrial() {
  FLSCMP(a_.NCOMP, a_.NC, a_.IFIXLW, a_.ZW, a_.state->FTOTLQ, a_.state->FLIQHC, a_.state->FWATER,
         a_.state->FVAPOR, a_.state->GFLSH, a_.Z, a_.X, a_.Y, a_.XK);
  a_.GFLABS = std::fabs(a_.state->GFLSH);
  if (trace_) {
    writef(a_.IOUT,
           " FLASHR AT FLASTP ZW=%14.6E FTOTLQ=%14.6E XWD=%14.6E FLIQHC=%14.6E *GFLSH*=%14.6E",
           a_.ZW, a_.state->FTOTLQ, problem::THCTL.xwd, a_.state->FLIQHC, a_.state->GFLSH);
  }
  if (freshFlash_ && a_.GFLABS < bestG_) {
    bestG_ = a_.GFLABS;
    bestSigned_ = a_.state->GFLSH;
    bestV_ = a_.VAR;
  }
  Side& side = positive(a_.state->GFLSH) ? lastAbove_ : lastBelow_;
  side = Side{true, a_.VAR, a_.state->GFLSH};
}

// After a trial: the end of a final step or of a water step, the water-saturation check, and
// the root search of equation-of-state methods before the first step; else the convergence
// test.
Next Search::afterTrial() {
  if (finalStep_) {
    if (trace_ && s_.heldCheck && arerr_ > dtolsp_) {
      writef(a_.IOUT, " FLASHR - %s HAS NOT CONVERGED - JERR=1",
             a_.IFIXLW == 1 ? "WLIQHC" : "WTOTLQ");
    }
    return Next::exit;
  }
  if (mark_ != 0) return Next::exit;
  if (iwprop_ == 2) return Next::exit;
  if (iwprop_ == 1) iwprop_ = 0;
  if (a_.ZW <= 0.9999) {
    waterCheck();
    if (checked_ && std::fabs(t1_) < 2e-5) {
      if (iwprop_ == 3) return Next::exit;
      iwprop_ = 1;
      if (kxnew_ == 2 || a_.IEOS == 0) return Next::exit;
      if (std::fabs(a_.state->FTOTLQ - lTot_) < 1e-6) iwdis_ = 1;
      if (trace_)
        writef(a_.IOUT, " WATER SATURATION CHECK  IWPROP=%3d  IWDIS=%3d", iwprop_, iwdis_);
    }
    dz_ = a_.ZV - a_.ZL;
    if (FLWKTB.JFLNEW == 0 && s_.ihvdatOnEntry != 2 && iwprop_ != 3 && itrial_ == 0 &&
        a_.IEOS != 0) {
      return eosStep();
    }
  } else {
    dz_ = 1.0;
  }
  return Next::converge;
}

// The water-saturation check: how far the water of the liquid is from saturation.
void Search::waterCheck() {
  t1_ = kBig;
  const double xwd = problem::THCTL.xwd;
  if (water_ <= 0 || a_.IFIXLW != 2 || a_.state->FTOTLQ >= a_.ZW || xwd > 0.9999 ||
      a_.state->FTOTLQ > 0.9999 || a_.state->FLIQHC > 1e-4) {
    return;
  }
  checked_ = true;
  const double xw = a_.X[static_cast<std::size_t>(water_ - 1)];
  t1_ = xw <= xwd ? (xw - xwd) / xwd : (xw - xwd) / xw;
  if (iwprop_ == 3) a_.state->GFLSH = -t1_;
  if (trace_) {
    writef(
        a_.IOUT,
        " WATER SATURATION CHECK T1=%14.6E XWD=%14.6E XLIQ(IDECNT)=%14.6E FLIQHC=%14.6E IS SMALL",
        t1_, xwd, xw, a_.state->FLIQHC);
  }
  if (std::fabs(t1_) < kBig) saturation_ = varied();
}

Next Search::converge() {
  const double g = a_.GFLABS;
  bool converged = g <= a_.GTOL;
  if (converged && problem::GCLTAB.integers(kMinimumStepSwitch) > 0) {
    if (itrial_ == 0) {
      converged = g <= a_.GTOL / 10.0;
    } else {
      const double tol = a_.ITPFIX == 1 ? tolT_ : tolP_;
      converged = std::fabs(dvar_ / varied()) <= tol;
    }
  }
  if (s_.heldCheck) {
    const double h = heldLiquid_;
    const double f = a_.IFIXLW == 1 ? lHc_ : lTot_;
    arerr_ = h > 0.0 ? std::fabs(h - f) / h : f;
    if (arerr_ > dtolsp_) {
      converged = false;
      if (trace_) writef(a_.IOUT, " FLASHR - ARERR=%14.6E DTOLSP=%14.6E", arerr_, dtolsp_);
    }
  }
  if (converged) {
    if (FLWKTB.JFLNEW == 0) return Next::complete;
    if (itrial_ > kTrialLimit) return Next::exit;
  } else if (itrial_ > kTrialLimit) {
    return settlingStep();
  }
  return Next::mainStep;
}

// A search whose extrapolated steps used up their trials with the root between its last
// trials of either sign. Where GFLSH bends sharply at the root, as a bubble point's does
// between two liquids below it and a vapour above (its slope 30 times steeper on the vapour's
// side), the extrapolated steps keep landing on the flat side beside its last point and the
// bracket closes by a few per cent a step: nitrogen / methane / ethane's bubble point at
// 1000 kPa from 150 K takes 30 trials, and the same fluid split into 200 identical copies,
// whose trials differ from its own in the last bits, ran out of them 4e-4 K from the point. Where both trials lie within 100 GTOL of the root
// (a search closing on it, not one straddling a jump of GFLSH or a flash that gave no
// number), the bracket is halved instead, a fixed number of times; a search without such a
// bracket, or that halving does not settle, fails as before.
Next Search::settlingStep() {
  const double near = 100.0 * a_.GTOL;
  if (!lastBelow_.held || !lastAbove_.held || settling_ >= kSettlingTrials ||
      !(std::fabs(lastBelow_.g) <= near && std::fabs(lastAbove_.g) <= near)) {
    return Next::fail;
  }
  const double mid = 0.5 * (lastBelow_.v + lastAbove_.v);
  if (!(mid != lastBelow_.v && mid != lastAbove_.v)) return Next::fail;
  ++settling_;
  ++itrial_;
  vnew_ = mid;
  if (trace_) writef(a_.IOUT, " FLASHR - HALVING THE BRACKET, VNEW%14.6E", vnew_);
  return Next::step;
}

// The next step of the march to a change of sign of GFLSH, and of the bracketed search once
// the sign has changed.
Next Search::mainStep() {
  capFirstSteps();
  if (itrial_ == 0) return marchStep();
  if (itrial_ == 1) {
    vs_[1] = a_.VAR;
    gs_[1] = a_.state->GFLSH;
    if (sameSign(a_.state->GFLSH, gs_[0])) {
      if (++iserch_ > kMarchLimit) return Next::fail;
      return marchStep();
    }
    vs_[2] = a_.VAR;
    gs_[2] = a_.state->GFLSH;
  }
  return bracketStep();
}

// A stored temperature change of the previous flash caps the first steps.
void Search::capFirstSteps() {
  if (capCount_ >= 3 || a_.IFIXLW != 2 || s_.ihvdatOnEntry != 2 || a_.ITPFIX != 1) return;
  ++capCount_;
  const double limit = lTot_ > FLTOL(fltol::kAbsent) && lTot_ < FLTOL(fltol::kWhole) ? 5.0 : 10.0;
  double stored = 0.0;
  const std::int32_t at = FLSTAT.IKVPNT();
  if (at > 0) stored = storage::CORSTO.real(at + kTemperatureChangeWord);
  a_.DVARMX = std::min({a_.DVARMX, limit, std::max(stored, 0.1)});
}

// A step of the march from the current point: the step limit in the direction GFLSH
// points to, halved below |GFLSH| 0.1 and again below 0.04.
Next Search::marchStep() {
  const double g = a_.GFLABS;
  itrial_ = 1;
  vs_[0] = a_.VAR;
  gs_[0] = a_.state->GFLSH;
  dvar_ = withSign(a_.DVARMX, a_.state->GFLSH) * a_.direction;
  if (g < 0.1) dvar_ *= 0.5;
  if (g < 0.04) dvar_ *= 0.5;
  vnew_ = a_.VAR + dvar_;
  return Next::step;
}

// A step of the bracketed search: extrapolated from the three points, unless the bracket
// (the points on either side of the sign change) has closed below the smallest step.
Next Search::bracketStep() {
  ++itrial_;
  dvarmn_ = a_.ITPFIX == 1 ? std::min(a_.state->T * 1e-5 * s_.f1, a_.state->T * tolT_)
                           : std::min(a_.state->P * 5e-6 * s_.f2, a_.state->P * tolP_);
  const double heldV = vs_[0], heldG = gs_[0];
  services::XEXTRP(itrial_ + 1, a_.state->GFLSH, a_.VAR, gs_, vs_, a_.DVARMX, dvar_);
  if (FLWKTB.JFLNEW == 1) {
    if (newFlashStepTooSmall()) return closingDewStep();
    dvarmn_ *= 0.1;
  }
  std::int32_t mark = 0;
  double width = 0.0;
  if (sameSign(gs_[1], gs_[2]) && !sameSign(gs_[0], gs_[2])) {
    width = std::fabs(vs_[2] - vs_[0]);
    mark = 13;
  } else if (!sameSign(gs_[1], gs_[2])) {
    width = std::fabs(vs_[2] - vs_[1]);
    mark = 23;
  }
  if (mark != 0) a_.DVARMX = width;
  if (mark == 0 || width > dvarmn_) {
    if (!sameSign(gs_[2], heldG)) {
      vs_[0] = heldV;
      gs_[0] = heldG;
    }
    return takeStep();
  }
  if (trace_) {
    writef(a_.IOUT, " FLASHR   SMALL DIFFERENCE BETWEEN %s DVARMX= %14.6E  DVARMN= %14.6E",
           mark == 13 ? "VS(1) AND VS(3)" : "VS(2) AND VS(3)", a_.DVARMX, dvarmn_);
  }
  return closedBracket(mark);
}

// Under the new flash, whether the extrapolated step is below the absolute or the relative
// step tolerance, or GFLSH is already tiny: the search then ends.
bool Search::newFlashStepTooSmall() const {
  const double least = a_.ITPFIX == 1 ? 1e-4 : 1e-3;
  const bool relative =
      a_.VAR == 0.0 ? std::fabs(dvar_) >= 5e-6 : std::fabs(dvar_ / a_.VAR) >= 5e-6;
  if (std::fabs(dvar_) >= least && relative && a_.GFLABS >= 1e-5) return false;
  if (trace_) {
    writef(a_.IOUT, " FLASHR ITRIAL%4d DVAR%14.6E DVAR LESS THAN DVTOL OR LESS THAN DVRREL",
           itrial_, dvar_);
  }
  return true;
}

// The end of a dew point's search under the new flash that only the relative step tolerance
// stopped (the step above its absolute tolerance, the residual at least 1e-5): the
// extrapolated step is taken once more, as the final step, where it stays between the newest
// point and the point on the other side of the sign change. The search stopped up to 5e-6 from
// the root, on the last point rather than the root the step points to (methane / carbon
// dioxide / n-heptane / water at 15,000 kPa: 498.86092 K with the residual 2.5e-5, for the
// step's 498.85965 K and the equation's dew point 498.85936 K).
Next Search::closingDewStep() {
  const double least = a_.ITPFIX == 1 ? 1e-4 : 1e-3;
  if (a_.ISPCOD != kDew || finalStep_ || a_.GFLABS < 1e-5 || !std::isfinite(dvar_) ||
      !(std::fabs(dvar_) >= least)) {
    return Next::exit;
  }
  double other = 0.0;
  if (!sameSign(gs_[1], gs_[2])) {
    other = vs_[1];
  } else if (!sameSign(gs_[0], gs_[2])) {
    other = vs_[0];
  } else {
    return Next::exit;
  }
  const double v = a_.VAR + dvar_;
  if (!(v > std::min(other, a_.VAR) && v < std::max(other, a_.VAR))) return Next::exit;
  if (trace_) writef(a_.IOUT, " FLASHR - CLOSING STEP TO %14.6E", v);
  vnew_ = v;
  finalStep_ = true;
  return Next::step;
}

// The bracket has closed, MARK naming its far point (13: the first, 23: the second). A
// water bubble point steps onto the far point or fails; otherwise the search restarts once
// from its best fresh-K point, then takes a final step when GFLSH is small, and for pure
// water at its dew point goes on stepping.
Next Search::closedBracket(std::int32_t mark) {
  const std::size_t far = mark == 13 ? 0 : 1;
  if (waterBubbleClosed()) {
    if (std::fabs(gs_[far]) < 0.001) {
      dvar_ = vs_[far] - a_.VAR;
      mark_ = mark;
      return takeStep();
    }
    a_.JERR = code(FractionFailure::bracketClosed);
    return Next::exit;
  }
  if (!forcedFresh_) {
    // Restart from the best fresh-K point with fresh K-values from now on.
    vs_ = {bestV_, 0.0, 0.0};
    gs_ = {bestSigned_, 0.0, 0.0};
    forcedFresh_ = true;
    itrial_ = 1;
    iserch_ = 0;
    finalStep_ = false;
    return takeStep();
  }
  if (a_.GFLABS <= 100.0 * a_.GTOL) return finalStep(far);
  if (FLWKTB.JFLNEW == 1) return Next::exit;
  if (!pureWaterDew()) {
    a_.JERR = code(FractionFailure::bracketClosed);
    return Next::exit;
  }
  if (waterVapourOverWetLiquid()) return finalStep(far);
  if (dvar_ == 0.0) dvar_ = FLTOL(fltol::kAbsent) * a_.VAR;
  return takeStep();
}

// A water bubble point of fresh K-values whose hydrocarbon liquid matches GFLSH.
bool Search::waterBubbleClosed() const {
  const double g = a_.GFLABS;
  return forcedFresh_ && water_ > 0 && a_.ISPCOD == kBubble && a_.state->FWATER > 0.0 &&
         a_.state->FLIQHC > 0.0 && g > 0.0 && std::fabs((a_.state->FLIQHC - g) / g) <= a_.GTOL;
}

// The dew point of a feed of nearly pure water (above 99.99 %).
bool Search::pureWaterDew() const {
  return water_ > 0 && a_.ISPCOD == kDew && a_.Z[static_cast<std::size_t>(water_ - 1)] > 0.9999;
}

// Whether the vapour is water (99.99 % or more) and the liquid at least half water.
bool Search::waterVapourOverWetLiquid() const {
  double sy = 0.0, sx = 0.0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(a_.NCOMP); ++i) {
    sy += a_.Y[i];
    sx += a_.X[i];
  }
  const auto iw = static_cast<std::size_t>(water_ - 1);
  return sy > 0.0 && sx > 0.0 && a_.Y[iw] / sy >= 0.9999 && a_.X[iw] / sx >= 0.49995;
}

// The final step of a closed bracket: with the held fraction checked, the secant between
// the last point and the far point; else the search is complete.
Next Search::finalStep(std::size_t far) {
  if (!s_.heldCheck) return Next::complete;
  const double g3 = gs_[2], ge = gs_[far];
  vnew_ = g3 != ge ? vs_[2] - (vs_[2] - vs_[far]) * g3 / (g3 - ge) : vs_[2];
  finalStep_ = true;
  if (trace_) writef(a_.IOUT, " VNEW%14.6E", vnew_);
  return Next::step;
}

Next Search::takeStep() {
  if (a_.IEOS > 0 && dz_ < 0.1) ktriv_ = 1;
  vnew_ = a_.VAR + dvar_;
  if (trace_) {
    writef(a_.IOUT, " FLASHR ITRIAL%4d VS(1...3)%14.6E%14.6E%14.6E", itrial_, vs_[0], vs_[1],
           vs_[2]);
    writef(a_.IOUT, " GS(1...3)%14.6E%14.6E%14.6E DVAR%14.6E VNEW%14.6E", gs_[0], gs_[1], gs_[2],
           dvar_, vnew_);
  }
  return Next::step;
}

Next Search::failure() {
  if (pass_ == 1 && secondPass_) {
    if (trace_) writef(a_.IOUT, " FLASHR IPASS2=%3d   TRY AGAIN", 2);
    pass_ = 2;
    setUp();
    return Next::top;
  }
  a_.JERR = code(FractionFailure::waterUnresolved);
  if (iwprop_ == 0 || iwprop_ == 3) {
    a_.JERR = code(FractionFailure::searchFailed);
    return Next::exit;
  }
  return Next::complete;
}

// The water completion: a liquid that holds more water than at saturation is searched again
// on its water content.
Next Search::complete() {
  if (water_ <= 0) return Next::exit;
  const double xw = a_.X[static_cast<std::size_t>(water_ - 1)];
  const double xwd = problem::THCTL.xwd;
  if (a_.JERR != code(FractionFailure::waterUnresolved) && xw - xwd <= 1e-10 * xwd)
    return Next::exit;
  if (trace_) {
    writef(a_.IOUT, "A WATER SOLUTION WAS FOUND WITH AN EOS XLIQ(IDECNT)=%14.6E XWD=%14.6E", xw,
           xwd);
  }
  if (iwprop_ == 1) {
    a_.JERR = 0;
    if (itrial_ < 1 && iserch_ < 2) return Next::exit;
    iwprop_ = 2;
    vnew_ = saturation_;
    if (trace_) writef(a_.IOUT, " FLASHR - IWSOLN=%3d", iwprop_);
    return Next::top;
  }
  if (checked_ && iwprop_ == 0) {
    iwprop_ = 3;
    a_.JERR = 0;
    itrial_ = 0;
    iserch_ = iextrp_ = 0;
    limits_ = 0;
    vnew_ = saturation_;
    if (trace_) writef(a_.IOUT, " FLASHR - IWSOLN=%3d", iwprop_);
    return Next::top;
  }
  return Next::exit;
}

void Search::run() {
  trace_ = s_.debug > 0;
  water_ = problem::THCTL.idecnt;
  if (water_ > a_.NC) water_ = 0;
  const auto ttol = FLTOL(fltol::kMinimumStep);
  tolT_ = std::max(1e-5, ttol);
  tolP_ = std::max(1e-4, ttol);
  heldLiquid_ = a_.IFIXLW == 1 ? a_.state->FLIQHC : a_.state->FTOTLQ;
  mapFlash();
  lTot_ = a_.state->FTOTLQ;
  lHc_ = a_.state->FLIQHC;
  lW_ = a_.state->FWATER;
  lV_ = a_.state->FVAPOR;
  setUp();
  const double heldTot = a_.state->FTOTLQ, heldHc = a_.state->FLIQHC, heldW = a_.state->FWATER,
               heldV = a_.state->FVAPOR;
  Next next = Next::top;
  while (next != Next::exit) {
    switch (next) {
      case Next::top:
        a_.KXOPT = 1;
        lTot_ = heldTot;
        lHc_ = heldHc;
        lW_ = heldW;
        lV_ = heldV;
        localFix_ = (a_.KXFLAG == 3 && a_.IFIXLW == 2 && heldV <= 0.0) ? 2 : 0;
        next = trial();
        break;
      // clang-format off
      case Next::step: next = trial(); break;
      case Next::converge: next = converge(); break;
      case Next::mainStep: next = mainStep(); break;
      case Next::fail: next = failure(); break;
      case Next::complete: next = complete(); break;
      case Next::exit: break;
        // clang-format on
    }
  }
  // A feed of some water whose flash found no hydrocarbon liquid keeps the flash's fractions.
  if (s_.partialWater && a_.IFIXLW == 2 && lHc_ <= 1e-10 && a_.state->FLIQHC > 1e-10) {
    if (trace_)
      writef(a_.IOUT, " FLASHR H RESET V=%14.6E L=%14.6E W=%14.6E TLQ=%14.6E GFLSH=%14.6E", lV_,
             lHc_, lW_, lTot_, a_.state->GFLSH);
    a_.state->FTOTLQ = lTot_;
    a_.state->FLIQHC = lHc_;
    a_.state->FWATER = lW_;
    a_.state->FVAPOR = lV_;
    const double g = a_.state->GFLSH;
    FLSCMP(a_.NCOMP, a_.NC, localFix_, a_.ZW, a_.state->FTOTLQ, a_.state->FLIQHC, a_.state->FWATER,
           a_.state->FVAPOR, a_.state->GFLSH, a_.Z, a_.X, a_.Y, a_.XK);
    a_.state->GFLSH = g;
  }
}

}  // namespace fraction_search

void runOwnSearch(FractionFlash& a, const SearchSetting& s) {
  fraction_search::Search search(a, s);
  search.run();
}

}  // namespace flash
