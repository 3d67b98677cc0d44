// FLAS3B: the outer K-value loop of the three-phase flash, and its free-water twin FLS3W2.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "flash/counts.hpp"
#include "flash/flash.hpp"
#include "flash/flash_print.hpp"
#include "flash/multiphase/free_water_flash.hpp"
#include "flash/multiphase/pair_kvalues.hpp"
#include "flash/multiphase/three_phase_flash.hpp"
#include "flash/pass_steps.hpp"
#include "flash/pseudo_vapour_pressure.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"

namespace multiphase {
namespace {

using flash::countOf;

using flash::IsothermalFlash;
using flash::writef;
using services::FLTOL;
namespace fltol = services::fltol;

constexpr std::int32_t kPassLimitFlas3b = 100;
constexpr std::int32_t kBracketLimit = 60;
constexpr double kStartLiquid = 0.5001;

// The state of one call.
struct Loop {
  std::int32_t npass = 0;
  std::int32_t kerr = 0;     // fugacity status of the last K-value call
  std::int32_t kritic = 1;   // distinct-phases flag
  std::int32_t kphase = kPairBothPhases;  // call option word of the next K-value call
  std::int32_t nhist = 10;
  std::int32_t nosc1 = 30, nosc2 = 40;
  std::int32_t nosc = 0, nsign = 0;
  double lo = -3.0, wnew = 0.5, wold = 0.5;
  double rstor = 0.0, gstor = 0.0, rsign = 0.0;
  bool average = false;
  std::array<double, 4> history{1.1, 1.1, 1.1, 1.1};
  double zDifference = 0.0;
  std::int32_t steps = 0;  // search steps of the call
  bool freeWater = false;  // FLS3W2: every K-value refresh hands the flash back
};

// A fresh start (KXOPT 1) gives an empty phase the feed. The free-water flash's calls never
// split the hydrocarbon liquid (freeWaterKOption).
void kvalues(IsothermalFlash& a, Loop& s, std::int32_t kopt) {
  if (s.freeWater) kopt = freeWaterKOption(kopt);
  std::int32_t kccall = s.kphase, ierr = 0, ifugst = 0;
  const bool fresh = a.KXOPT == 1;
  const std::span<const double> y = fresh ? flash::phaseOrFeed(a.NC, a.Y, a.Z) : a.Y;
  const std::span<const double> x = fresh ? flash::phaseOrFeed(a.NC, a.X, a.Z) : a.X;
  flash::flashKValues(a.NCOMP, a.NC, y, x, a.XK, a.state->T, a.state->P, a.ZV, a.ZL, kccall,
                      a.KCDRV, kopt, ierr, a.KLLE, ifugst);
  s.kerr = ifugst;
}

// 6. A trial composition of the incipient phase from the simplified K-values.
void restartPhase(IsothermalFlash& a, Loop& s) {
  kvalues(a, s, 0);
  const std::int32_t water = problem::THCTL.idecnt;
  const std::size_t n = countOf(a.NC);
  const auto kc = [&](std::size_t i) { return std::clamp(a.XK[i], 1e-10, 1e10); };
  const auto wet = [&](std::size_t i) { return static_cast<std::int32_t>(i + 1) == water; };
  double sum = 0.0;
  if (a.state->FLIQHC >= FLTOL(fltol::kAbsent)) {
    a.KXNEW = 3;
    for (std::size_t i = 0; i < n; ++i) {
      if (!wet(i) && a.TCRIT[i] < a.state->T) sum += kc(i) * a.X[i];
    }
    if (sum > 0.01) {
      for (std::size_t i = 0; i < n; ++i)
        a.Y[i] = !wet(i) && a.TCRIT[i] < a.state->T ? kc(i) * a.X[i] / sum : 0.0;
    }
  } else {
    a.KXNEW = 2;
    for (std::size_t i = 0; i < n; ++i) {
      if (!wet(i) && a.TCRIT[i] > a.state->T) sum += a.Y[i] / kc(i);
    }
    if (sum > 0.01) {
      for (std::size_t i = 0; i < n; ++i)
        a.X[i] = !wet(i) && a.TCRIT[i] > a.state->T ? a.Y[i] / kc(i) / sum : 0.0;
    }
  }
}

// 7. Whether a stored estimate still needs the K-value refresh of the first pass.
bool refreshAfterStoredEstimate(IsothermalFlash& a, Loop& s) {
  flash::FLSTAT.IHVDAT() = 1;
  flash::FLSCPY(a.state->FLIQHC, a.state->FWATER, a.state->FTOTLQ, a.state->FVAPOR, a.NCOMP, a.XK);
  if (a.state->FVAPOR >= FLTOL(fltol::kAbsent) && a.state->FVAPOR <= FLTOL(fltol::kWhole))
    return false;
  const std::size_t n = countOf(a.NC);
  bool refresh = std::all_of(a.XK.begin(), a.XK.begin() + static_cast<std::ptrdiff_t>(n),
                             [](double k) { return k >= 0.9 && k <= 1.1; });
  if (!refresh) {
    double kmin = 1e38, kmax = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      kmin = std::min(kmin, a.XK[i]);
      kmax = std::max(kmax, a.XK[i]);
    }
    refresh = (kmax <= 0.0 ? 2.0 : kmin / kmax) >= 0.999;
  }
  s.nhist = refresh ? 10 : 20;
  return refresh;
}

enum class SearchExit { Left, NextPass };

// 14-19. The bracketed search on FLIQHC at fixed K-values.
SearchExit search(IsothermalFlash& a, Loop& s, double x0) {
  const double absent = FLTOL(fltol::kAbsent);
  const double zw = a.ZWFEED;
  std::int32_t counter = 0;
  flash::BracketState bracket;
  for (std::int32_t guard = 0; guard < 4 * kBracketLimit; ++guard) {
    flash::FLSCMP(a.NCOMP, a.NC, a.IFIXLW, zw, a.state->FTOTLQ, a.state->FLIQHC, a.state->FWATER,
                  a.state->FVAPOR, a.state->GFLSH, a.Z, a.X, a.Y, a.XK);
    flash::FLSTAT.closedByDrice() = 0;
    ++s.steps;
    if (a.IFIXLW > 0) return SearchExit::Left;
    if (a.IDEBUG > 1) {
      writef(a.IOUT, " IRITER%4d FLIQHC%14.6E FWATER%14.6E FTOTLQ%14.6E FVAPOR%14.6E GFLSH%14.6E",
             counter, a.state->FLIQHC, a.state->FWATER, a.state->FTOTLQ, a.state->FVAPOR,
             a.state->GFLSH);
    }
    if (a.KXOPT != 1) {
      const flash::SplitCheck check = flash::afterKValueError(a, s.kerr, x0);
      if (check == flash::SplitCheck::Settled) return SearchExit::Left;
      if (check == flash::SplitCheck::Again) continue;
      if (s.kritic == 0 && a.IEOS != 2 && zw <= 0.999995) {
        if (flash::singlePhaseSplit(a, x0) == flash::SplitCheck::Again) continue;
        return a.KXNEW == 1 ? SearchExit::NextPass : SearchExit::Left;
      }
    }
    if (s.steps > 1 && (std::abs(a.state->GFLSH) <= a.GTOL ||
                        (a.state->GFLSH > 0.0 && a.state->FLIQHC <= absent) ||
                        (a.state->GFLSH < 0.0 && a.state->FVAPOR <= absent))) {
      return SearchExit::Left;
    }
    std::int32_t status = 0;
    flash::FLSBRK(counter, kBracketLimit, a.state->FLIQHC, bracket, a.state->GFLSH, x0, a.IFFAIL,
                  status);
    if (status == static_cast<std::int32_t>(flash::BracketStatus::Continue)) continue;
    if (status == static_cast<std::int32_t>(flash::BracketStatus::Closed)) {
      if (std::abs(a.state->GFLSH) > a.GTOL && services::RELCMP(a.state->FWATER, 0.0) == 0) {
        flash::closeByDrice(a, bracket.xb);
      }
      a.state->GFLSH = 0.0;
    }
    return SearchExit::Left;
  }
  return SearchExit::Left;
}

// 21. The call option word of the next K-value call.
void chooseCallOption(IsothermalFlash& a, Loop& s, double startLiquid, double startVapour) {
  s.kphase = kPairBothPhases;
  const std::int32_t option = methods::KMCTL.kvalue.option;
  if (s.npass < 2 || (option != 3 && option != 4)) return;
  const double whole = FLTOL(fltol::kWhole);
  const std::size_t n = countOf(a.NC);
  if ((startLiquid < whole || a.state->FLIQHC < whole) && startVapour >= whole &&
      a.state->FVAPOR >= whole && flash::unchangedSince(a.Y, a.YSTOR, n)) {
    s.kphase = kPairKeepVapour;
  } else if (startLiquid >= whole && a.state->FLIQHC >= whole &&
             flash::unchangedSince(a.X, a.XSTOR, n)) {
    s.kphase = kPairKeepLiquid;
  }
}

// 23-24. The largest relative K change, damped when the vapour fraction stands still.
double kChange(IsothermalFlash& a, Loop& s) {
  double factor = 1.0;
  if (s.npass >= s.nhist && std::all_of(s.history.begin(), s.history.end(), [&](double v) {
        return services::RELCMP(a.state->FVAPOR, v) == 0;
      })) {
    factor = 0.001;
  }
  std::rotate(s.history.begin(), s.history.begin() + 1, s.history.end());
  s.history.back() = a.state->FVAPOR;
  double largest = 0.0;
  for (std::size_t i = 0; i < countOf(a.NC); ++i) {
    if (!(a.Z[i] >= 1e-4)) continue;
    const double kc = std::clamp(a.XK[i], 1e-15, 1e15);
    const double ks = std::clamp(a.XKSTOR[i], 1e-15, 1e15);
    largest = std::max(largest, kc > 0.0 ? std::abs(kc - ks) / kc : std::abs(kc - ks));
  }
  return factor * largest;
}

// 27. Acceleration or averaging of the compositions.
void accelerate(IsothermalFlash& a, Loop& s) {
  if (!s.average) {
    flash::stepCompositions(a, s.lo, s.wnew);
  } else {
    flash::averageCompositions(a, s.wnew, s.wold);
  }
}

enum class PassEnd { Next, Solved, Failed };

// 29. Convergence and oscillation control of a counted pass.
PassEnd converge(IsothermalFlash& a, Loop& s, std::int32_t c, double dkpct) {
  const double d = a.IFIXLW < 1 ? s.rstor - a.state->FLIQHC : a.state->GFLSH - s.gstor;
  a.GFLABS = std::abs(a.state->GFLSH);
  if (s.npass >= s.nosc1) {
    const double sign = d < 0.0 ? -1.0 : 1.0;
    if (sign * s.rsign < 0.0) {
      ++s.nosc;
      ++s.nsign;
      s.lo = 0.0;
    }
    if (s.nsign >= 10) s.average = true;
    s.rsign = sign;
    if (s.npass >= s.nosc2 && s.npass % 10 == 0) {
      if (s.nosc > 2) s.wold *= 0.5;
      s.wold = std::max(s.wold, 0.1);
      s.nosc = 0;
      s.wnew = 1.0 - s.wold;
    }
  }
  if (a.IFIXLW < 1) {
    if (s.npass != 1 && (s.npass > 99 || c == 0)) {
      if (s.kerr > 0) return PassEnd::Solved;
      double tol = FLTOL(fltol::kFractionChange);
      if (s.npass > 99) {
        tol *= 50.0;
      } else if (s.npass > 60) {
        tol *= 5.0;
      }
      if (std::abs(d) <= tol) return PassEnd::Solved;
      if (s.npass > 99) return PassEnd::Failed;
      if (s.npass > 5 && dkpct < FLTOL(fltol::kKChangeLimit)) {
        flash::unstorePass(a);
        accelerate(a, s);
      }
    }
    s.rstor = a.state->FLIQHC;
    return PassEnd::Next;
  }
  if (s.npass == 1) {
    s.gstor = a.state->GFLSH;
    return PassEnd::Next;
  }
  const double g = std::abs(a.state->GFLSH);
  if (a.KXFLAG == 3) {
    if (g > 0.1 && std::abs(g - std::abs(s.gstor)) < 2e-6) return PassEnd::Solved;
    if (s.npass < kPassLimitFlas3b && c == 1) {
      s.gstor = a.state->GFLSH;
      return PassEnd::Next;
    }
  }
  if (g > 10000.0 || std::abs(d) <= a.GTOL || g <= a.GTOL) return PassEnd::Solved;
  s.gstor = a.state->GFLSH;
  return s.npass < kPassLimitFlas3b ? PassEnd::Next : PassEnd::Failed;
}

// 6. A new trial phase when the last K-values failed or named no distinct phases.
void restartIfNotDistinct(IsothermalFlash& a, Loop& s) {
  if (a.KXOPT != 1 && a.IEOS != 0 && a.KXNEW == 1 &&
      ((a.IEOS == 2 && s.kerr != 0) || (a.IEOS == 1 && s.kritic == 0))) {
    restartPhase(a, s);
  }
}

// 7-9. The K-values of the pass.
void passKValues(IsothermalFlash& a, Loop& s) {
  bool refresh = true;
  if (a.KXOPT == 1 && flash::FLSTAT.IHVDAT() == 2) refresh = refreshAfterStoredEstimate(a, s);
  if (refresh) {
    kvalues(a, s, a.KXOPT - 1);
    // The free-water flash takes over after every refresh.
    if (s.freeWater) methods::THDXCH.IHVLLE = 1;
  }
}

void traceKValues(const IsothermalFlash& a, const Loop& s) {
  if (a.IDEBUG <= 0) return;
  if (s.freeWater) {
    writef(a.IOUT, " FLS3W2- 1930  FV FLHC FW=%14.6E%14.6E%14.6E", a.state->FVAPOR, a.state->FLIQHC,
           a.state->FWATER);
    writef(a.IOUT, " FLS3W2- 1930  YWD= %14.6E  XWD= %14.6E", problem::THCTL.ywd,
           problem::THCTL.xwd);
    writef(a.IOUT, " FLS3W2- 1930  IHVLLE=%4d", methods::THDXCH.IHVLLE);
  } else {
    writef(a.IOUT, " 101 FVAPOR%14.6E MPFRC1%14.6E MPFRC2%14.6E", a.state->FVAPOR, flash::MPFRC1(),
           flash::MPFRC2());
    writef(a.IOUT, "1930 IHVLLE%4d", methods::THDXCH.IHVLLE);
  }
}

// 12-13. The largest hydrocarbon-liquid fraction the free water leaves.
double liquidBound(const IsothermalFlash& a) {
  const double zw = a.ZWFEED;
  const double solubility = problem::THCTL.xwd;
  if (problem::THCTL.idecnt > 0 && solubility < zw && zw < FLTOL(fltol::kFeedWaterLimit)) {
    return (1.0 - zw) / (1.0 - solubility);
  }
  return 1.0;
}

// 14-19. The distinct-phases test at the new K-values, then the search on FLIQHC.
SearchExit searchPass(IsothermalFlash& a, Loop& s, double x0) {
  a.IFFAIL = flash::kFlashSolved;
  s.kritic = 1;
  if (a.ZWFEED < FLTOL(fltol::kFeedWaterLimit) && a.IEOS != 0 && a.KXOPT != 1) {
    methods::FLSKSP(a.IPRES, a.XK, a.ZV, a.ZL, a.state->FVAPOR, a.state->FLIQHC, s.kritic, 0,
                    s.zDifference, a.NC);
  }
  return search(a, s, x0);
}

// 25. 1 while the K-values have not converged; at the bound of the liquid fraction a pass
// with K-value errors late in the loop, or with phases that are not distinct, may count as
// converged.
std::int32_t unconverged(const IsothermalFlash& a, const Loop& s, double dkpct, double x0) {
  std::int32_t c = dkpct < FLTOL(fltol::kKChangeLimit) ? 0 : 1;
  if (c == 1 && a.KTRIV == 0 && a.IFIXLW == 0 && a.IEOS > 0 &&
      (a.state->FLIQHC < 0.0 || a.state->FLIQHC >= x0)) {
    if (s.kerr > 0 && s.npass > s.nosc1) {
      c = 0;
    } else if (s.npass >= 2 && s.kritic == 0) {
      c = s.zDifference * dkpct >= 0.005 ? 1 : 0;
    }
  }
  return c;
}

void tracePass(const IsothermalFlash& a, const Loop& s, std::int32_t c, double dkpct) {
  if (a.IDEBUG <= 0) return;
  writef(a.IOUT,
         " K/R ITER %4d %4d %2d %2d %2d %2d %12.5E %8.4f %10.6f %10.6f %12.5E %12.5E "
         "%12.5E %12.5E",
         s.npass, s.steps, s.nosc, c, s.kritic, a.KXNEW, dkpct, s.wold, a.ZV, a.ZL, a.state->FLIQHC,
         a.state->FWATER, a.state->FVAPOR, a.state->GFLSH);
}

// What a pass leaves to do: take the next pass, or leave with IIGO.
struct PassResult {
  bool next = true;
  std::int32_t iigo = kRanToEnd;
};

// 6-29. One pass: the K-values, the search on FLIQHC at them, the K change and the
// convergence tests.
PassResult pass(IsothermalFlash& a, Loop& s) {
  restartIfNotDistinct(a, s);
  const double startLiquid = a.state->FLIQHC, startVapour = a.state->FVAPOR;
  passKValues(a, s);
  traceKValues(a, s);
  // 10. The liquid-liquid set-up (or the free-water twin) hands the flash back.
  if (methods::THDXCH.IHVLLE == 1) return {false, kHandedBack};
  if (a.KXOPT >= 2) ++s.npass;
  const double x0 = liquidBound(a);
  if (searchPass(a, s, x0) == SearchExit::NextPass) return {};
  // 20.
  if (a.KXFLAG == 1) return {false, kRanToEnd};
  chooseCallOption(a, s, startLiquid, startVapour);
  // 22.
  flash::shiftChanges(a);
  // 23-25.
  const double dkpct = kChange(a, s);
  const std::int32_t c = unconverged(a, s, dkpct, x0);
  tracePass(a, s, c, dkpct);
  // 27.
  if (c == 1 && s.npass > 5) accelerate(a, s);
  flash::storePass(a);
  // 28.
  if (a.KXOPT != 2) {
    a.KXOPT = 2;
    return {};
  }
  const PassEnd end = converge(a, s, c, dkpct);
  if (end == PassEnd::Next) return {};
  if (end == PassEnd::Failed) a.IFFAIL = flash::kFlashFailed;
  return {false, kRanToEnd};
}

// The passes. Returns kHandedBack, or kRanToEnd with IFFAIL set. Passes that are not counted
// (the first, and those the phase test sends back) are bounded too.
std::int32_t passes(IsothermalFlash& a, Loop& s) {
  for (std::int32_t total = 0; total < 3 * kPassLimitFlas3b; ++total) {
    const PassResult result = pass(a, s);
    if (!result.next) return result.iigo;
  }
  a.IFFAIL = flash::kFlashFailed;
  return kRanToEnd;
}

// The outer loop of both flashes; NAME heads the entry and exit traces.
void outerLoop(IsothermalFlash& a, std::int32_t& iigo, bool freeWater, const char* name) {
  if (a.IDEBUG > 0) {
    writef(a.IOUT,
           " %s %s T=%12.4f P=%14.4f GTOL=%12.4E IFIXLW=%3d ITPFIX=%3d IEOS=%3d "
           "KXFLAG=%3d KXOPT=%3d INITFL=%3d",
           freeWater ? "ENTERED" : "ENTERING", name, a.state->T, a.state->P, a.GTOL, a.IFIXLW,
           a.ITPFIX, a.IEOS, a.KXFLAG, a.KXOPT, a.INITFL);
  }
  // 2-5.
  iigo = kOuterLoopNotSet;
  methods::THDXCH.IHVLLE = 2;
  a.IFFAIL = flash::kFlashSolved;
  a.KXNEW = 1;
  Loop s;
  s.freeWater = freeWater;
  if (a.KXFLAG == 3) {
    s.nosc1 = 20;
    s.nosc2 = 30;
    s.lo = 0.0;
  }
  if (a.IFIXLW == 0 && a.INITFL == 0) a.state->FLIQHC = kStartLiquid;
  const std::size_t n = countOf(a.NC);
  std::fill_n(a.XSTOR.begin(), n, 0.0);
  std::fill_n(a.YSTOR.begin(), n, 0.0);
  std::fill_n(a.XKSTOR.begin(), n, 0.0);
  if (!(a.TRATE > 1e-30)) {
    a.state->FLIQHC = a.state->FWATER = a.state->FTOTLQ = a.state->FVAPOR = a.state->GFLSH = 0.0;
    std::fill_n(a.X.begin(), n, 0.0);
    std::fill_n(a.Y.begin(), n, 0.0);
    iigo = kRanToEnd;
  } else {
    iigo = passes(a, s);
  }
  // 30-31.
  if (iigo == kRanToEnd) {
    a.GFLABS = std::abs(a.state->GFLSH);
    if (freeWater && a.IDEBUG == 3) {
      for (std::size_t i = 0; i < n; ++i) {
        if (!(a.Z[i] > 0.0)) continue;
        writef(a.IOUT, " %4zu%13.5E%13.5E%13.5E%13.5E%13.5E%13.5E%13.5E", i + 1, a.Z[i], a.Y[i],
               a.X[i], a.XK[i], a.YSTOR[i], a.XSTOR[i], a.XKSTOR[i]);
      }
      writef(a.IOUT, " TRATE=%14.6E  FVAPOR=%14.6E  FTOTLQ=%14.6E", a.TRATE, a.state->FVAPOR,
             a.state->FTOTLQ);
    }
  }
  methods::THDXCH.IHVLLE = 0;
  if (a.IDEBUG > 0) writef(a.IOUT, " LEAVING %s - IIGO=%3d", name, iigo);
}

}  // namespace

void FLAS3B(IsothermalFlash& a, std::int32_t& iigo) { outerLoop(a, iigo, false, "FLAS3B"); }

void FLS3W2(IsothermalFlash& a, std::int32_t& iigo) { outerLoop(a, iigo, true, "FLS3W2"); }

}  // namespace multiphase
