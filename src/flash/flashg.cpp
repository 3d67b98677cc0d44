// FLASHG: the general flash driver: entry, the choice of the iteration option, the flashes at
// fixed T and P or at a held fraction, the residual of each option and the exit. The outer
// iteration itself is in specification_iteration.cpp.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "flash/algorithms.hpp"
#include "flash/driver_arguments.hpp"
#include "flash/flash_notes.hpp"
#include "flash/flash_print.hpp"
#include "flash/flash_state.hpp"
#include "flash/flashed_totals.hpp"
#include "flash/general_flash.hpp"
#include "flash/general_flash_run.hpp"
#include "flash/liquid_liquid_arrays.hpp"
#include "flash/phase_balance.hpp"
#include "flash/phase_fraction.hpp"
#include "flash/slots.hpp"
#include "flash/temperature_trials.hpp"
#include "flash/work_area.hpp"
#include "flash/work_tables.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/damaged_data.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "thermo/pure/water.hpp"

namespace flash {
namespace general {
namespace {

// Copies real sector SECTOR of the component table into TO (the first N entries of the
// work area's vector, grown when shorter). Every problem holds the critical constants: a
// sector the component table does not place (a damaged header) is damage.
void componentReals(problem::ComponentReal sector, std::vector<double>& to, std::size_t n) {
  const std::span<double> values = services::sized(to, n);
  const std::int32_t start = problem::COPTRS.realSector(sector);
  if (n > 0 && (start == services::NOCORE || start == services::IMISS)) {
    services::ERRITM("SECTOR", static_cast<std::int32_t>(sector));
    services::ABTDMG("FL", "FLASHG", "FLASHG", "COMPONENT CONSTANTS NOT IN CORE");
  }
  for (std::size_t i = 0; i < n; ++i) {
    values[i] = storage::CORSTO.real(start + static_cast<std::int32_t>(i + 1));
  }
}

// The per-component critical constants handed to the flashes, as the call's entry left them
// in the work area.
std::span<const double> criticals(const std::vector<double>& v, std::size_t n) {
  return std::span<const double>(v).first(n);
}

}  // namespace

void Run::operator()() {
  if (!enter()) {
    leave(false, true);
    return;
  }
  if (TPCLMP(0, g_.state.T, g_.state.P)) {
    leave(true, true);
    return;
  }
  chooseOption();
  const bool inRange = iterate();
  leave(!inRange, !inRange);
}

// Entry steps: counter, debug level, kept words, zero rate. Returns false for a zero rate.
bool Run::enter() {
  auto& calls = flashCalls;
  if (++calls.NNFLSG >= kCounterWrap) {
    calls.NNFLSG = 0;
    ++FLCNTR.words(kWrapCounter);
  }
  debug_ = std::max(switchWord(kGeneralDebugSwitch), g_.IDEBUG);
  if (debug_ > 0) {
    writef(services::DBUNIT.reportFile,
           " *** DUMP FROM FLASHG NNFLSG= %lld ISNO=%d KFTYPE=%d (SPEC=%d) VALUE=%g TOL=%g",
           static_cast<long long>(calls.NNFLSG), g_.ISNO, g_.KFTYPE, g_.ISPEC, g_.SPVALU, g_.SPTOL);
  }
  if (switchWord(kStopValueSwitch) == calls.NNFLSG) {
    std::int64_t count = 0;
    FLSDBG(count);
  }
  tEntry_ = g_.state.T;
  pEntry_ = g_.state.P;
  switch37Entry_ = switchWord(kSolverSwitch);
  gtolEntry_ = g_.GTOL;
  sptolEntry_ = g_.SPTOL;
  ihvdatEntry_ = FLSTAT.IHVDAT();
  g_.JERR = 0;
  if (!(header(h::kRate) > 0.0)) {
    g_.JERR = kFlashFailed;
    return false;
  }
  g_.state.GFLSH = 0.0;
  lpoly_ = polymerSet(methods::MSPTRS.classes(1).code, methods::MSPTRS.classes(2).code);

  // The K start mode.
  if (g_.KOPT2 > 0) {
    bool fresh = g_.NCOMP == 1 && g_.NC == 1;
    const double stored = header(h::kLiquidFraction);
    fresh = fresh || stored < FLTOL(fltol::kReuseLow) || stored > FLTOL(fltol::kReuseHigh);
    for (std::int32_t i = 0; i < g_.NCOMP && !fresh; ++i) {
      fresh = g_.Z[static_cast<std::size_t>(i)] > kPureFeed;
    }
    if (fresh) g_.KOPT2 = 0;
  }
  kxopt_ = g_.KOPT2 > 0 ? 2 : 1;
  vlle_ = methods::PMCTL2.secondLiquidCode > 0;
  problem::THCTL.xwd = 0.0;
  g_.state.FWATER = 0.0;
  const std::int32_t water = problem::THCTL.idecnt;
  zwfeed_ = water > 0 && water <= g_.NCOMP ? g_.Z[static_cast<std::size_t>(water - 1)] : 0.0;
  dvstep_ = {kTemperatureStep, 0.0};

  // The router's arguments that stay for the call.
  const std::size_t n = static_cast<std::size_t>(std::max(g_.NCOMP, 0));
  FlashWorkArea::Criticals& critical = workArea().criticals;
  componentReals(problem::ComponentReal::CriticalTemperature, critical.temperatures, n);
  componentReals(problem::ComponentReal::CriticalPressure, critical.pressures, n);
  componentReals(problem::ComponentReal::AcentricFactor, critical.acentricFactors, n);
  handOnShared(a_, g_);
  a_.IOUT = services::DBUNIT.reportFile;
  a_.IDEBUG = debug_;
  a_.KCDRV = 0;
  a_.KTRIV = 0;
  a_.XKSTOR = g_.XKSTOR;
  a_.TCRIT = criticals(critical.temperatures, n);
  a_.KLLE = g_.ISOLID;
  return true;
}

// The iteration option and the first flash.
void Run::chooseOption() {
  const auto type = static_cast<FlashType>(g_.KFTYPE);
  ifixlw_ = 0;
  if (type == FlashType::Isothermal || g_.ISPCOD < 100) {
    option_ = (g_.ISPCOD == 11 &&
               (type == FlashType::LiquidFraction || type == FlashType::VapourFraction))
                  ? Option::Fraction
                  : Option::Isothermal;
  } else if (type == FlashType::Bubble) {
    option_ = Option::Fraction;
    g_.state.FTOTLQ = 1.0;
    g_.state.FVAPOR = 0.0;
    ifixlw_ = 2;
  } else if (type == FlashType::Dew) {
    option_ = Option::Fraction;
    g_.state.FTOTLQ = 0.0;
    g_.state.FVAPOR = 1.0;
    ifixlw_ = 2;
  } else if (type == FlashType::WaterDew) {
    option_ = Option::WaterDew;
    g_.SPVALU = 0.0;
  } else if (type == FlashType::HydrocarbonDew) {
    option_ = Option::Fraction;
    g_.state.FLIQHC = 0.0;
    g_.state.FVAPOR = 1.0;
    g_.state.FTOTLQ = 0.0;
    ifixlw_ = 1;
  } else {
    option_ = Option::Enthalpy;
  }
  if (option_ != Option::Fraction) isothermal("1ST FLASTP", g_.ITPFIX, ifixlw_);

  if (type != FlashType::Isothermal && g_.ISPCOD < 100) {
    const bool givenFraction =
        g_.ISPCOD == 11 && (type == FlashType::VapourFraction || type == FlashType::LiquidFraction);
    option_ = givenFraction ? Option::Fraction : Option::Held;
    ifixlw_ = (type == FlashType::HydrocarbonLiquid || g_.ISPCOD == 13) ? 1 : 2;
    if (g_.ISPCOD == 11 && type == FlashType::VapourFraction) {
      g_.state.FVAPOR = g_.SPVALU;
      g_.state.FLIQHC = 1.0 - g_.SPVALU;
    } else if (g_.ISPCOD == 11) {
      g_.state.FLIQHC = g_.SPVALU;
      g_.state.FVAPOR = 1.0 - g_.SPVALU;
    } else {
      double held = ifixlw_ == 1 ? g_.state.FLIQHC : g_.state.FTOTLQ;
      if (!(held > 0.0)) held = 0.05;
      if (held >= 1.0) held = 0.95;
      g_.state.FLIQHC = held;
      g_.state.FVAPOR = 1.0 - held;
    }
    g_.state.FTOTLQ = g_.state.FLIQHC;
  }
  minimumStepRule();
}

void Run::minimumStepRule() {
  kvar_ = 0;
  if (gclRule()) {
    const bool waterDew = g_.KFTYPE == static_cast<std::int32_t>(FlashType::WaterDew);
    if (option_ == Option::Enthalpy || waterDew) {
      kvar_ = g_.ITPFIX == 1 ? 1 : 2;
    } else if (option_ == Option::Held) {
      kvar_ = 3;
    }
  }
  firstKvar_ = kvar_;
  const bool waterDew = g_.KFTYPE == static_cast<std::int32_t>(FlashType::WaterDew);
  dvart1_ = std::max(waterDew ? 5e-05 : 1e-05, FLTOL(fltol::kMinimumStep));
  dvarp1_ = std::max(waterDew ? 5e-04 : 1e-04, FLTOL(fltol::kMinimumStep));
  dvarlf_ = std::max(g_.ITPFIX == 1 ? 5e-08 : 5e-07, FLTOL(fltol::kMinimumStep));
}

// One flash at fixed T and P through the router; the fractions and compositions are then
// made consistent.
void Run::isothermal(const char* label, std::int32_t itpfix, std::int32_t ifixlw) {
  if (debug_ > 1) writef(a_.IOUT, " FLASHG %s T=%g P=%g", label, g_.state.T, g_.state.P);
  const double tIn = g_.state.T, pIn = g_.state.P;
  const std::int32_t ihvdatIn = FLSTAT.IHVDAT();
  a_.INITFL = kxopt_ - 1;
  a_.ITPFIX = itpfix;
  a_.IFFAIL = kFlashSolved;
  a_.IFIXLW = ifixlw;
  a_.KXOPT = kxopt_;
  a_.KXNEW = 1;
  a_.TRATE = header(h::kRate);
  a_.GTOL = g_.GTOL;
  a_.DVSTEP = dvstep_;
  a_.ZWFEED = zwfeed_;
  a_.ZV = header(3);
  a_.ZL = header(4);
  FLASTP(a_);
  dvstep_ = a_.DVSTEP;
  setHeader(3, a_.ZV);
  setHeader(4, a_.ZL);
  if (a_.IFFAIL != kFlashSolved && a_.IFFAIL != kFlashPureComponent) g_.JERR = kFlashFailed;
  bookkeeping();
  freshFlash_ = kxopt_ == 1 && a_.IFFAIL == kFlashSolved && g_.state.T == tIn && g_.state.P == pIn;
  freshT_ = tIn;
  freshP_ = pIn;
  freshIhvdat_ = ihvdatIn;
}

// The flash at a held phase fraction (FLASHR), which finds T or P. Returns its JERR.
std::int32_t Run::fractionFlash() {
  freshFlash_ = false;
  if (debug_ > 1)
    writef(a_.IOUT, " FLASHG FLASHR T=%g P=%g IFIXLW=%d", g_.state.T, g_.state.P, ifixlw_);
  FractionFlash& r = fraction_;
  handOnShared(r, g_);
  r.IOUT = a_.IOUT;
  r.INITFL = kxopt_ - 1;
  r.IDEBUG = debug_;
  r.JERR = 0;
  r.KCDRV = 1;
  r.IFIXLW = ifixlw_;
  r.KXOPT = kxopt_;
  r.ISPCOD = g_.ISPCOD;
  r.TRATE = header(h::kRate);
  r.GTOL = g_.GTOL;
  r.DVSTEP = dvstep_;
  r.ZW = zwfeed_;
  r.direction = 2.0 * g_.ITPFIX - 3.0;
  r.ZV = header(3);
  r.ZL = header(4);
  const auto n = static_cast<std::size_t>(std::max(g_.NCOMP, 0));
  const FlashWorkArea::Criticals& critical = workArea().criticals;
  r.TCRIT = criticals(critical.temperatures, n);
  r.PCRIT = criticals(critical.pressures, n);
  r.OMEGA = criticals(critical.acentricFactors, n);
  r.KLLE = g_.ISOLID;
  r.TSTART = g_.TSTART;
  r.PSTART = g_.PSTART;
  FLASHR(r);
  g_.TSTART = r.TSTART;
  g_.PSTART = r.PSTART;
  dvstep_ = r.DVSTEP;
  setHeader(3, r.ZV);
  setHeader(4, r.ZL);
  return r.JERR;
}

void Run::bookkeeping() {
  freshFlash_ = false;
  // A liquid below the negligible fraction is cleared, but not from an answer the router
  // checked: there it is a phase of the stable state.
  const double negligible = routerChecksAnswers() ? 0.0 : FLTOL(fltol::kNegligible);
  if (g_.state.FWATER < negligible) g_.state.FWATER = 0.0;
  if (ifixlw_ != 1 && g_.state.FLIQHC < negligible) g_.state.FLIQHC = 0.0;
  const bool drice = FLSTAT.closedByDrice() == 1;
  double s = 0.0;
  if (ifixlw_ == 2) {
    g_.state.FTOTLQ = 1.0 - g_.state.FVAPOR;
    if (g_.state.FWATER == 0.0) g_.state.FLIQHC = g_.state.FTOTLQ;
    if (g_.state.FLIQHC == 0.0) g_.state.FWATER = g_.state.FTOTLQ;
  } else if (!drice) {
    const double liquid = g_.state.FLIQHC + g_.state.FWATER;
    if (liquidMadeWhole(liquid)) {
      wholeLiquid();
    } else {
      g_.state.FTOTLQ = liquid;
      g_.state.FVAPOR = 1.0 - liquid;
    }
  } else {
    s = methods::FLCTL2.words(2);
    if (liquidMadeWhole(s)) s = 1.0;
    g_.state.FLIQHC = g_.state.FTOTLQ = s;
    g_.state.FVAPOR = 1.0 - s;
  }
  const auto nc = static_cast<std::size_t>(g_.NC);
  if (!lpoly_) {
    const std::int32_t water = problem::THCTL.idecnt;
    if (g_.state.FLIQHC != 0.0 || g_.state.FVAPOR != 0.0) {
      for (std::size_t i = 0; i < nc; ++i) {
        const double k = g_.XK[i];
        const double z = g_.Z[i];
        if (k >= 1e-30) {
          const double d = drice ? (1.0 - s) * k + s : k * g_.state.FVAPOR + g_.state.FLIQHC;
          g_.X[i] = z / d;
          g_.Y[i] = k * g_.X[i];
        } else if (g_.state.FLIQHC > 0.0) {
          g_.X[i] = z / g_.state.FLIQHC;
          g_.Y[i] = 1e-30 * z;
        } else {
          g_.X[i] = z / 5e-08;
          g_.Y[i] = z / g_.state.FVAPOR;
        }
      }
      if (water > 0 && static_cast<std::size_t>(water) <= nc && g_.state.FWATER > 0.0) {
        const auto w = static_cast<std::size_t>(water - 1);
        g_.X[w] = (g_.Z[w] - g_.state.FWATER) / (g_.XK[w] * g_.state.FVAPOR + g_.state.FLIQHC);
        g_.Y[w] = g_.XK[w] * g_.X[w];
      }
    } else {
      for (std::size_t i = 0; i < nc; ++i) g_.X[i] = g_.Y[i] = 0.0;
      if (water > 0 && static_cast<std::size_t>(water) <= nc) {
        g_.X[static_cast<std::size_t>(water - 1)] = 1.0;
        g_.Y[static_cast<std::size_t>(water - 1)] = g_.XK[static_cast<std::size_t>(water - 1)];
      }
    }
  }
  if (g_.state.FVAPOR > 0.0) services::NORMLZ(g_.NCOMP, g_.Y);
  if (g_.state.FLIQHC > 0.0) services::NORMLZ(g_.NC, g_.X);
  syncStream();
}

// Whether a liquid of LIQUID (hydrocarbon liquid and free water) is taken as the whole feed.
// On the default route a liquid within FLTOL(kWhole) of the feed is whole, the vapour beside
// it cleared. A route that checks its answers keeps the small vapour its flash found: the
// answer it checked holds that phase, and one liquid is not the stable state. A liquid of
// the whole feed or more is whole on every route.
bool Run::liquidMadeWhole(double liquid) const {
  if (!(liquid < 1.0)) return true;
  if (!(liquid > FLTOL(fltol::kWhole))) return false;
  return !(routerChecksAnswers() && g_.state.FVAPOR > 0.0);
}

// The liquid takes the whole feed: the hydrocarbon liquid and the free water keep their
// ratio and sum to one, the vapour is cleared. (The phases' compositions follow from the
// fractions: the liquids together hold the feed.)
void Run::wholeLiquid() {
  SplitState& s = g_.state;
  const double liquid = s.FLIQHC + s.FWATER;
  if (liquid > 0.0) {
    s.FLIQHC /= liquid;
    s.FWATER /= liquid;
  }
  s.FTOTLQ = 1.0;
  s.FVAPOR = 0.0;
}

// The hydrocarbon liquid of a whole liquid: the feed less the free water.
void Run::liquidFromFeed() {
  const SplitState& s = g_.state;
  if (!(s.FLIQHC > 0.0)) return;
  const auto nc = static_cast<std::size_t>(g_.NC);
  for (std::size_t i = 0; i < nc; ++i) g_.X[i] = g_.Z[i] / s.FLIQHC;
  const std::int32_t water = problem::THCTL.idecnt;
  if (water > 0 && static_cast<std::size_t>(water) <= nc && s.FWATER > 0.0) {
    const auto w = static_cast<std::size_t>(water - 1);
    g_.X[w] = (g_.Z[w] - s.FWATER) / s.FLIQHC;
  }
  services::NORMLZ(g_.NC, g_.X);
}

// The balance of the answer at the exit. The general flash rebuilds its phases from the final
// K-values and the fraction solved at the K-values of the pass before, and normalises each
// phase (bookkeeping); the liquid split stops on its own tolerance. Each leaves the phases off
// the feed's balance by as much as that fraction or split is off. An answer off by more than
// the router's balance (kAnswerBalance of the feed, for any component) has its fractions
// solved again at its final compositions' ratios and its phases rebuilt from them
// (settleSplitBalance): the vapour, the hydrocarbon liquid or the two liquids of a split, and
// free water. The refit stands when it balances and moves no fraction nor mole fraction by
// more than ten times the general flash's tolerance (the liquid split stops on compositions
// settled to ten times its own 1e-5); else the phases stay as they were and the answer has
// missed the balance. A balanced answer is not touched. Polymer sets and a
// flash whose split DRICE closed hold their phases otherwise and are not judged here.
Balance Run::settleBalance() {
  if (lpoly_ || FLSTAT.closedByDrice() == 1 || g_.NC < 1 || g_.NCOMP != g_.NC) {
    return Balance::Kept;
  }
  const auto n = static_cast<std::size_t>(g_.NC);
  const SplitBalance b = settleSplitBalance(g_.Z.first(n), g_.Y.first(n), g_.X.first(n), g_.state,
                                            hasCode(methods::MSPTRS.classes(2).code));
  if (b == SplitBalance::Kept) return Balance::Kept;
  if (b == SplitBalance::Missed) {
    if (debug_ > 0) writef(a_.IOUT, " FLASHG - PHASES OFF THE FEED'S BALANCE");
    return Balance::Missed;
  }
  syncStream();
  return Balance::Refitted;
}

// The stream header and phase vectors take the current state.
void Run::syncStream() {
  problem::MainRecord m(problem::SRPSET.set2);
  m.setReal(h::kTemperature, g_.state.T);
  m.setReal(h::kPressure, g_.state.P);
  m.setReal(h::kWaterFraction, g_.state.FWATER);
  m.setReal(h::kVapourFraction, g_.state.FVAPOR);
  m.setReal(h::kLiquidFraction, g_.state.FLIQHC);
  for (std::int32_t i = 1; i <= g_.NC; ++i) {
    m.setVector(2, i, g_.Y[static_cast<std::size_t>(i - 1)]);
    m.setVector(3, i, g_.X[static_cast<std::size_t>(i - 1)]);
  }
}

namespace {

// After an enthalpy evaluated on the second solids save-stream COPY (which SRRSTR restored
// from the stream), the stream's own record takes the copy's enthalpy words: the copy current
// read-only in set 1, the stream current in set 2.
void enthalpyFromCopy(std::int32_t copy) {
  problem::SRSETT(copy);
  const problem::MainRecord source(problem::SRPSET.set1);
  problem::MainRecord stream(problem::SRPSET.set2);
  COPYV(source, stream);
}

}  // namespace

// The residual of the current state: SPCALC, ERROR and NOTCNV.
void Run::evaluate() {
  std::int32_t ierr = 0;
  syncStream();
  if (option_ == Option::WaterDew) {
    if (g_.SPTOL == 0.0) g_.SPTOL = g_.GTOL;
    double p = 0.0;
    double dp = 0.0;
    pure::WPROP(static_cast<std::int32_t>(pure::WaterProperty::VapourPressure),
                problem::THCTL.waterPropertyMethod, g_.state.T, g_.state.P, p, dp,
                static_cast<std::int32_t>(pure::WaterPhase::Vapour), 0, 0, 0, 0.0);
    if (g_.state.FWATER > 0.0) {
      spcalc_ = -2.5 * g_.state.FWATER;
    } else {
      // The water's share of the gas. A set that decants free water names its water
      // component: the vapour's share, free water pushing the temperature up. A set that
      // decants none condenses water into the liquid below the dew point, where the vapour's
      // share meets the vapour pressure at every temperature: the dew point is where the
      // whole feed's water, still all in the gas, meets it, so the share is the feed's, of
      // the problem's water component. With neither the share would be 0 and the search
      // would chase the temperature at which water's vapour pressure vanishes.
      const std::int32_t decanted = problem::THCTL.idecnt;
      const std::int32_t kept = problem::THCTL.waterComponent;
      double w = 0.0;
      if (decanted > 0 && decanted <= g_.NC) {
        const auto k = static_cast<std::size_t>(decanted - 1);
        w = g_.state.FLIQHC == 0.0 ? g_.Y[k] : g_.X[k] * g_.XK[k];
      } else if (decanted < 1 && kept > 0 && kept <= g_.NC) {
        w = g_.Z[static_cast<std::size_t>(kept - 1)];
      }
      spcalc_ = (p - w * g_.state.P) * 3.6e-05;
      if (dp > 0.0) spcalc_ /= dp;
    }
    g_.state.FVAPOR += g_.state.FWATER;
    g_.state.FWATER = 0.0;
    error_ = spcalc_;
    notcnv_ = std::abs(spcalc_) < std::abs(g_.SPTOL) ? 0 : 1;  // NaN: not met
  } else if (option_ == Option::Enthalpy) {
    g_.SPTOL = sptolEntry_;
    spcalc_ = 0.0;
    if (g_.ISAVE1 > 0) problem::SRRSTR(g_.ISNO, g_.ISAVE2, g_.ISAVE1);
    if (g_.KFTYPE == static_cast<std::int32_t>(FlashType::Isentropic)) {
      STOTFL(ierr);
      SSPTST(notcnv_, spcalc_, g_.SPVALU, error_, g_.GTOL, g_.SPTOL);
    } else {
      HTOTFL(ierr);
      HSPTST(notcnv_, spcalc_, g_.SPVALU, error_, g_.GTOL, g_.SPTOL, g_.ISAVE1);
    }
    if (g_.ITPFIX != 2) {
      const unsigned phases = (g_.state.FVAPOR > 0.0 ? 1U : 0U) |
                              (g_.state.FLIQHC > 0.0 ? 2U : 0U) | (g_.state.FWATER > 0.0 ? 4U : 0U);
      noteTemperatureTrial(g_.state.T, spcalc_, phases);
    }
    if (g_.ISAVE1 > 0) {
      problem::SRSET(g_.ISNO, 0);
      if (g_.KFTYPE != static_cast<std::int32_t>(FlashType::Isentropic))
        enthalpyFromCopy(g_.ISAVE2);
    }
  } else {
    notcnv_ = 0;
    if (g_.ISPCOD == 11) {
      const auto type = static_cast<FlashType>(g_.KFTYPE);
      spcalc_ = type == FlashType::VapourFraction   ? g_.state.FVAPOR
                : type == FlashType::LiquidFraction ? g_.state.FTOTLQ
                                                    : g_.state.FLIQHC;
      error_ = spcalc_ - g_.SPVALU;
      if (g_.SPVALU > 0.0) error_ /= g_.SPVALU;
      notcnv_ = std::abs(error_) <= std::abs(g_.SPTOL) ? 0 : 1;  // NaN: not met
    }
    if (g_.ISPEC > 0) {
      methods::FLCTL2.words(5) = 0.0;
      if (g_.ISAVE1 > 0) problem::SRRSTR(g_.ISNO, g_.ISAVE2, g_.ISAVE1);
      specificationValue(g_.ISPEC, 0, g_.SPVALU, spcalc_, error_, g_.SPTOL, notcnv_);
      problem::SRSET(g_.ISNO, 0);
    }
  }
  notePhases();
}

// Second-liquid sets: the phases of the current flash become those of the low end of the
// bracket when the residual is not positive, else those of the high end.
void Run::notePhases() {
  if (!vlle_) return;
  const bool vapour = g_.state.FVAPOR > 0.0;
  const bool liquid = g_.state.FVAPOR < 1.0;
  const std::array<bool, 3> phases{vapour, liquid, liquid && MPFRC1() > 0.0 && MPFRC2() > 0.0};
  (error_ <= 0.0 ? lowPhases_ : highPhases_) = phases;
}

void Run::leave(bool rangeFailure, bool skipFinal) {
  bool range = rangeFailure;
  // The answer's phases balance the feed, refitted where they miss it; phases that miss it
  // still are no answer. A refitted answer has its phase totals evaluated again below.
  bool refitted = false;
  if (!rangeFailure && g_.JERR == kFlashSolved) {
    const Balance b = settleBalance();
    refitted = b == Balance::Refitted;
    if (b == Balance::Missed) g_.JERR = kFlashFailed;
  }
  if (!skipFinal || rangeFailure) {
    if (!rangeFailure && ifixlw_ != 2) {
      const double liquid = g_.state.FLIQHC + g_.state.FWATER;
      g_.state.FTOTLQ = liquid;
      if (liquidMadeWhole(liquid)) {
        // A refit may leave a vapour beside a whole liquid: the liquid takes the feed.
        if (g_.JERR == kFlashSolved && g_.state.FVAPOR != 0.0 && !lpoly_ &&
            FLSTAT.closedByDrice() != 1) {
          wholeLiquid();
          liquidFromFeed();
          syncStream();
          refitted = true;
        } else {
          g_.state.FTOTLQ = 1.0;
        }
      }
    }
    if (TPCLMP(0, g_.state.T, g_.state.P)) range = true;
  }
  if (range) {
    g_.JERR = kFlashFailed;
    if (g_.MSGOFF == 0) {
      services::MSGPAR.integers(1) = g_.KFTYPE;
      services::MSGPAR.reals(3) = static_cast<float>(g_.state.T);
      services::MSGPAR.reals(4) = static_cast<float>(g_.state.P);
      services::MSGOUT(kMessageOutOfRange);
    }
  } else if (g_.JERR == kFlashFailed || g_.JERR == 3) {
    if (header(h::kRate) > 0.0) {
      const bool specification =
          option_ == Option::WaterDew || option_ == Option::Enthalpy || option_ == Option::Held;
      if (debug_ > 0) {
        writef(a_.IOUT, " FLASHG - WARNING FLASH DID NOT SOLVE - KFTYPE=%d TRIALS=%d FV=%g FL=%g",
               g_.KFTYPE, itrial_ + iftril_, g_.state.FVAPOR, g_.state.FLIQHC);
      }
      if (g_.MSGOFF == 0) {
        auto& par = services::MSGPAR;
        par.integers(1) = g_.KFTYPE;
        par.integers(2) = itrial_ + iftril_;
        par.reals(3) = static_cast<float>(g_.state.T);
        par.reals(4) = static_cast<float>(g_.state.P);
        par.reals(5) = static_cast<float>(g_.state.FTOTLQ);
        if (specification) {
          double calc = spcalc_;
          if (std::abs(calc) >= 1.5e30) calc = calc > 0.0 ? 1.5e30 : -1.5e30;
          par.reals(6) = static_cast<float>(g_.SPVALU);
          par.reals(7) = static_cast<float>(calc);
          par.reals(8) = static_cast<float>(g_.SPTOL);
          services::MSGOUT(kMessageSpecificationNotSolved);
        } else {
          par.reals(9) = static_cast<float>(g_.state.GFLSH);
          par.reals(10) = static_cast<float>(g_.GTOL);
          services::MSGOUT(kMessageFlashNotSolved);
        }
      }
    }
  } else if (g_.KFTYPE != static_cast<std::int32_t>(FlashType::Adiabatic) || refitted) {
    syncStream();
    std::int32_t ierr = 0;
    if (option_ == Option::Enthalpy && g_.ISAVE1 > 0)
      problem::SRRSTR(g_.ISNO, g_.ISAVE2, g_.ISAVE1);
    HTOTFL(ierr);
    if (option_ == Option::Enthalpy && g_.ISAVE1 > 0) {
      problem::SRSET(g_.ISNO, 0);
      enthalpyFromCopy(g_.ISAVE2);
    }
  }
  g_.GTOL = gtolEntry_;
  g_.SPTOL = sptolEntry_;
  if (g_.JERR == kFlashSolved && header(h::kVapourFraction) == 0.0) g_.state.FTOTLQ = 1.0;
  if (g_.JERR == 3) g_.JERR = kFlashFailed;
  switchWord(kSolverSwitch) = switch37Entry_;
  if (FLSTAT.IHVDAT() > 0) {
    FLSTAT.IHVDAT() = 1;
    if (FLSTAT.IKVPNT() > 0) {
      storage::CORSTO.setReal(FLSTAT.IKVPNT() + 3, std::abs(g_.state.T - tEntry_));
      storage::CORSTO.setReal(FLSTAT.IKVPNT() + 6, std::abs(g_.state.P - pEntry_));
    }
  }
  if (debug_ > 0) {
    writef(a_.IOUT, " LEAVING FLASHG NNFLSG= %lld JERR=%d T=%g P=%g FV=%g FL=%g",
           static_cast<long long>(flashCalls.NNFLSG), g_.JERR, g_.state.T, g_.state.P,
           g_.state.FVAPOR, g_.state.FLIQHC);
  }
}

}  // namespace general

void FLASHG(GeneralFlash& g) {
  general::Run run(g);
  run();
}

}  // namespace flash
