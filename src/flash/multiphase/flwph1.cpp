// FLWPH1: the phase-count search of the free-water flash: outer passes of K-values around
// the fraction search FLWPH2, then the tightening of the K-values of a single phase.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "flash/counts.hpp"
#include "flash/flash.hpp"
#include "flash/flash_print.hpp"
#include "flash/multiphase/free_water_search.hpp"
#include "flash/multiphase/pair_kvalues.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"

namespace multiphase {
namespace {

using flash::countOf;

using flash::writef;
using services::FLTOL;
namespace fltol = services::fltol;

constexpr std::size_t kNoteCounter = 5;  // FLCNTR word counting the failures
constexpr std::int32_t kNotedFailures = 200;
constexpr int kSearchPrintSwitch = 40;

constexpr std::int32_t kOuterPassLimit = 61;
constexpr std::int32_t kHistory = 4;      // points kept by the fraction search
constexpr std::int32_t kInnerLimit = 50;  // iterations of one fraction search
constexpr double kFractionFloor = 1e-8;
constexpr double kRestartLiquid = 0.5001;
constexpr std::size_t kPasses = 5;  // FLIQHC history of the outer passes

// The state of one call.
class PhaseCount {
 public:
  explicit PhaseCount(PhaseCountSearch& a) : a_(a), n_(countOf(a.NCOMP)) {}
  void run();

 private:
  void kvalues();
  double kChange() const;
  void fail(std::int32_t code, const char* text);
  void trivialCorrection();
  void vapourTrace();
  void liquidTrace();
  void table(bool sums);
  void tighten();
  void finish();
  void startSearch(std::int32_t searchDebug, double gtol);
  void beforeKValues(std::int32_t icode);
  bool stuck(std::int32_t nfw) const;
  double liquidBound();
  void distinctPhases();
  bool searchFractions(double flmax, std::int32_t& nfw, std::int32_t& icode);
  void leave(std::int32_t nfw);
  bool water(std::size_t i) const { return static_cast<std::int32_t>(i + 1) == w_; }

  PhaseCountSearch& a_;
  std::size_t n_;
  std::int32_t w_ = 0;  // water component, 1-based; 0 none
  double zw_ = 0.0;
  std::int32_t kerr_ = 0;  // error word of the last K-value call
  bool failed_ = false;
  double dkmax_ = 0.0;
  std::int32_t iter_ = 0;
  std::int32_t kritic_ = 1;
  std::int32_t kxnew_ = 1;
  std::array<double, kPasses> passes_{};  // FLIQHC of the newest passes, newest last
  std::size_t recorded_ = 0;
  double gf_ = 1e30;                   // GF of the last evaluation
  double absent_ = 0.0, whole_ = 0.0;  // FLTOL's absent and whole fractions
  // The fraction search, which keeps its history and counters here over the passes.
  FractionSearch search_;
  std::array<std::int32_t, kHistory> signs_{}, flags_{};
  std::array<double, kHistory> fl_{}, gfHistory_{}, size_{};
};

// 4. New K-values at the working compositions; a failed call or K-values that are not all
// finite fail the search.
void PhaseCount::kvalues() {
  std::copy_n(a_.XK.begin(), n_, a_.XKSTOR.begin());
  std::int32_t kccall = kPairBothPhases, ifugst = 0;
  kerr_ = 0;
  flash::flashKValues(a_.NCOMP, a_.NC, a_.Y, a_.X, a_.XK, a_.T, a_.P, a_.ZV, a_.ZL, kccall,
                      a_.KCDRV, freeWaterKOption(1), kerr_, a_.KLLE, ifugst);
  if (ifugst > 0) {
    fail(kPhaseCountKFailed, "FLWPH1 - KVALUE CALCS FAILED");
  } else if (!flash::allFinite(a_.XK.first(n_))) {
    fail(kPhaseCountNotFinite, "FLWPH1 - KVALUES NOT FINITE");
  }
}

// 5. The largest relative K change over the components of the feed.
double PhaseCount::kChange() const {
  double d = 0.0;
  for (std::size_t i = 0; i < n_; ++i) {
    if (a_.ZSAVE[i] > a_.TOLZ && a_.XK[i] > 0.0) {
      d = std::max(d, std::abs(a_.XK[i] - a_.XKSTOR[i]) / a_.XK[i]);
    }
  }
  return d;
}

void PhaseCount::fail(std::int32_t code, const char* text) {
  failed_ = true;
  auto& notes = flash::FLCNTR.words(kNoteCounter);
  ++notes;
  if (notes <= kNotedFailures) {
    a_.IERR3 = kPhaseCountNoted;
    if (a_.IDEBUG >= a_.warningLevel) {
      services::MSGPAR.composition.assign(text);
      if (a_.IDEBUG > 0) writef(a_.IOUT, " ** WARNING ** %s", text);
      services::MSGOUT(flash::kFlashWarning);
      return;
    }
  } else {
    a_.IERR3 = code;
  }
  if (a_.IDEBUG > 0) writef(a_.IOUT, " ** WARNING ** %s", text);
}

// The vapour is the feed; the liquid the trace K-values give, normalised.
void PhaseCount::vapourTrace() {
  for (std::size_t i = 0; i < n_; ++i) {
    a_.Y[i] = a_.Z[i];
    a_.X[i] = a_.XK[i] > 0.0 ? a_.Z[i] / a_.XK[i] : (a_.Z[i] > 0.0 ? 1e30 : 0.0);
  }
  services::NORMLZ(a_.NCOMP, a_.X);
}

// The liquid is the feed; the vapour the trace K-values give, normalised.
void PhaseCount::liquidTrace() {
  for (std::size_t i = 0; i < n_; ++i) {
    a_.X[i] = a_.Z[i];
    a_.Y[i] = a_.XK[i] * a_.Z[i];
  }
  services::NORMLZ(a_.NCOMP, a_.Y);
}

// 3. The trial composition of the incipient phase from clamped K-values, built once.
void PhaseCount::trivialCorrection() {
  const auto kc = [&](std::size_t i) { return std::clamp(a_.XK[i], 1e-10, 1e10); };
  double sum = 0.0;
  if (a_.FLIQHC >= FLTOL(fltol::kAbsent)) {
    kxnew_ = 3;
    for (std::size_t i = 0; i < n_; ++i) {
      if (!water(i) && a_.TCRIT[i] < a_.T) sum += kc(i) * a_.X[i];
    }
    if (sum > 0.01) {
      for (std::size_t i = 0; i < n_; ++i)
        a_.Y[i] = !water(i) && a_.TCRIT[i] < a_.T ? kc(i) * a_.X[i] / sum : 0.0;
    }
  } else {
    kxnew_ = 2;
    for (std::size_t i = 0; i < n_; ++i) {
      if (!water(i) && a_.TCRIT[i] > a_.T) sum += a_.Y[i] / kc(i);
    }
    if (sum > 0.01) {
      for (std::size_t i = 0; i < n_; ++i)
        a_.X[i] = !water(i) && a_.TCRIT[i] > a_.T ? a_.Y[i] / kc(i) / sum : 0.0;
    }
  }
}

// The listing of y, x and K of the first NPRT present components; with SUMS also the sums
// (and GF = sum y - sum x).
void PhaseCount::table(bool sums) {
  writef(a_.IOUT, "XKVALU WAS CALCD FROM VAPOR AND XLIQ");
  writef(a_.IOUT, " COMP       VAPOR            XLIQ            XKVALU");
  for (std::size_t i = 0; i < std::min(n_, countOf(a_.NPRT)); ++i) {
    if (a_.Z[i] > 0.0)
      writef(a_.IOUT, " %4zu %14.6E %14.6E %14.6E", i + 1, a_.Y[i], a_.X[i], a_.XK[i]);
  }
  if (!sums) return;
  double sx = 0.0, sy = 0.0, gf = 0.0;
  flash::SUMDIF(a_.NCOMP, a_.X, a_.Y, sx, sy, gf);
  gf_ = gf;
  writef(a_.IOUT, " SUMS %14.6E %14.6E", sy, sx);
}

// After the loop: a vanished phase gets its K-values tightened at the feed composition.
void PhaseCount::tighten() {
  const double absent = FLTOL(fltol::kAbsent), whole = FLTOL(fltol::kWhole);
  const bool vapour = a_.FVAPOR >= whole;
  if (!vapour && a_.FLIQHC < whole) return;
  if (a_.IDEBUG > 0) {
    writef(a_.IOUT, " %sITERATE TO TIGHTEN KVALUES - TOLERANCE %14.6E",
           vapour ? "IPHTYP=1 - SINGLE PHASE VAPOR - " : "IPHTYP=5 - SINGLE PHASE HC LIQUID - ",
           a_.TOLK);
  }
  std::int32_t shown = 0;
  if (iter_ > 4) {
    for (std::size_t k = 0; k < recorded_; ++k) {
      const double f = passes_[kPasses - 1 - k];
      if (vapour ? f <= absent : f >= whole) ++shown;
    }
  }
  const std::int32_t passes = 7 - shown + 1;
  for (std::int32_t pass = 1; pass <= passes; ++pass) {
    if (vapour) {
      vapourTrace();
    } else {
      liquidTrace();
    }
    kvalues();
    if (failed_) return;
    dkmax_ = kChange();
    if (a_.IDEBUG > 0) writef(a_.IOUT, " ITER1=%4d   DKMAX =%14.6E", pass, dkmax_);
    if (a_.IDEBUG >= 3) table(false);
    if (dkmax_ < a_.TOLK) return;
  }
}

// 4. The results.
void PhaseCount::finish() {
  const double ywd = problem::THCTL.ywd;
  for (std::size_t i = 0; i < n_; ++i) {
    a_.XEST[i] = a_.X[i];
    a_.YEST[i] = a_.Y[i];
    a_.ZWAT[i] = 0.0;
    a_.KXY[i] = a_.XK[i];
    a_.KZY[i] = 0.0;
  }
  if (w_ > 0) {
    a_.ZWAT[static_cast<std::size_t>(w_ - 1)] = 1.0;
    a_.KZY[static_cast<std::size_t>(w_ - 1)] = ywd;
  }
  a_.WRATIO = ywd > 0.0 ? 1.0 / ywd - 1.0 : 1e30;
}

// The arguments of the fraction search that hold over the passes.
void PhaseCount::startSearch(std::int32_t searchDebug, double gtol) {
  FractionSearch& s = search_;
  static_cast<flash::IsothermalSplit&>(s) = a_;
  s.IDEBUG = searchDebug;
  s.gtol = gtol;
  s.floor = kFractionFloor;
  s.mode = 0;
  s.ZW = zw_;
  s.restartValue = kRestartLiquid;
  s.limit = kInnerLimit;
  s.NHIST = kHistory;
  s.signs = signs_;
  s.flags = flags_;
  s.fl = fl_;
  s.gf = gfHistory_;
  s.size = size_;
  s.printLevel = searchDebug;
  s.NFLASW = 0;
}

// 2-3. Before new K-values, from the second pass on: the trace of a single phase the last
// search found, and the correction of a trivial solution.
void PhaseCount::beforeKValues(std::int32_t icode) {
  if (a_.IDEBUG >= 2) {
    writef(a_.IOUT, " ");
    writef(a_.IOUT, " ITER=%4d", iter_);
  }
  if (icode == kSearchNewK) {
    if (a_.FLIQHC >= whole_) {
      liquidTrace();
    } else if (a_.FVAPOR >= whole_) {
      vapourTrace();
    }
  }
  if (kxnew_ == 1 && a_.IEOS != 0 && a_.TCRIT.size() >= n_ &&
      ((a_.IEOS == 2 && kerr_ != 0) || (a_.IEOS == 1 && kritic_ == 0))) {
    trivialCorrection();
  }
}

// 8. A vanished phase that the search keeps returning to, or supercritical conditions:
// the loop ends as solved.
bool PhaseCount::stuck(std::int32_t nfw) const {
  if (iter_ < 6 || nfw > 2) return false;
  const char* solved = nullptr;
  if (gf_ < 0.0 && a_.FVAPOR <= absent_) {
    solved = "\"FLIQHC\" IS STUCK, NO VAPOR, DECLARE SOLVED";
  } else if (gf_ > 0.0 && a_.FLIQHC <= absent_) {
    solved = "\"FLIQHC\" IS STUCK, NO HC LIQUID, DECLARE SOLVED";
  } else if (kritic_ == 0 && a_.IEOS == 1) {
    solved = "SUPERCRITICAL CONDITIONS, DECLARE SOLVED";
  }
  if (solved == nullptr) return false;
  if (a_.IDEBUG > 0) writef(a_.IOUT, " %s", solved);
  return true;
}

// 9. The largest hydrocarbon-liquid fraction the feed water allows.
double PhaseCount::liquidBound() {
  const std::int32_t debug = a_.IDEBUG;
  const double xwd = problem::THCTL.xwd;
  const double flmax =
      zw_ >= FLTOL(fltol::kFeedWaterLimit) || zw_ < xwd ? 1.0 : (1.0 - zw_) / (1.0 - xwd);
  if (debug >= 2) writef(a_.IOUT, " XWD =%14.6E FLMAX =%14.6E", xwd, flmax);
  if (debug >= 3) {
    table(true);
    writef(a_.IOUT, " FLIQHC=%14.6E FWATER=%14.6E FVAPOR=%14.6E GF=%14.6E", a_.FLIQHC, a_.FWATER,
           a_.FVAPOR, gf_);
  }
  return flmax;
}

// 10. Whether the phases are distinct enough.
void PhaseCount::distinctPhases() {
  if (iter_ < 2 || !(zw_ < FLTOL(fltol::kFeedWaterLimit)) || a_.IEOS <= 0) return;
  double difference = 0.0;
  methods::FLSKSP(a_.IPRES, a_.XK, a_.ZV, a_.ZL, a_.FVAPOR, a_.FLIQHC, kritic_, kerr_, difference,
                  a_.NC);
  if (kritic_ == 0 && a_.IDEBUG > 0) writef(a_.IOUT, " KRITIC=0  -  SUPERCRITICAL CONDITIONS");
}

// 11. The fraction search at these K-values. False when it did not end finite.
bool PhaseCount::searchFractions(double flmax, std::int32_t& nfw, std::int32_t& icode) {
  FractionSearch& s = search_;
  s.kerr = kerr_;
  s.KRITIC = kritic_;
  s.KXNEW = kxnew_;
  s.pass = iter_;
  s.newK = 0;
  s.restarted = 0;
  s.best1 = 0;
  s.best2 = 0;
  s.NFW = 0;
  s.FLMAX0 = flmax;
  s.GF = gf_;
  flash::takeFractions(s, a_);
  FLWPH2(s);
  flash::takeFractions(a_, s);
  gf_ = s.GF;
  nfw = s.NFW;
  icode = s.status;
  if (icode != kSearchNewK && icode != kSearchNewKEstimate) {
    fail(kPhaseCountNotFinite, "FLWPH1 - FRACTION SEARCH NOT FINITE");
    return false;
  }
  return true;
}

// The phase fractions of the count, tightened when a phase is missing, and the exit trace.
void PhaseCount::leave(std::int32_t nfw) {
  const std::int32_t debug = a_.IDEBUG;
  if (!failed_) {
    if (debug > 0) {
      writef(a_.IOUT, " FLIQHC=%14.6E FWATER=%14.6E FVAPOR=%14.6E GF=%14.6E", a_.FLIQHC, a_.FWATER,
             a_.FVAPOR, gf_);
    }
    if (debug >= 3) {
      table(true);
      writef(a_.IOUT, " NFW=%4d", nfw);
    }
    a_.THETAY = a_.FVAPOR;
    a_.THETAX = a_.FLIQHC;
    a_.THETAZ = a_.FWATER;
    if (a_.FWATER <= 0.0 || a_.FVAPOR <= 0.0 || a_.FLIQHC <= 0.0) tighten();
    if (!failed_) finish();
  }
  if (debug >= 2) {
    writef(a_.IOUT, " YWD, XWD =%14.6E%14.6E", problem::THCTL.ywd, problem::THCTL.xwd);
  }
  if (debug > 0) {
    writef(a_.IOUT, " LEAVING FLWPH1 - IERR=%4d ITER=%4d  DKMAX = %14.6E", a_.IERR3, iter_, dkmax_);
  }
}

void PhaseCount::run() {
  a_.IERR3 = kPhaseCountSolved;
  a_.passLimit = false;
  const std::int32_t debug = a_.IDEBUG;
  const double ktol = 2.0 * a_.TOLK;
  const double gtol = FLTOL(fltol::kGeneralTolerance) / 10.0;
  absent_ = FLTOL(fltol::kAbsent);
  whole_ = FLTOL(fltol::kWhole);
  if (debug > 0) writef(a_.IOUT, " ENTERED FLWPH1 --");
  if (debug >= 2) writef(a_.IOUT, " CHECK FOR ONE PHASE OR TWO PHASES OR THREE PHASES");
  if (debug > 0) writef(a_.IOUT, " KVALUE TOLERANCE=%14.6E \"GFLSH\" TOL=%14.6E", ktol, gtol);
  const std::int32_t searchDebug =
      services::GDPOPT.diagnosticSwitch(kSearchPrintSwitch) >= 1 ? debug : 0;

  w_ = problem::THCTL.idecnt;
  if (w_ < 1 || w_ > a_.NCOMP) w_ = 0;
  zw_ = w_ > 0 ? a_.Z[static_cast<std::size_t>(w_ - 1)] : 0.0;
  startSearch(searchDebug, gtol);

  std::int32_t nfw = 0, icode = 0;
  gf_ = 1e30;
  for (;;) {
    // 1.
    if (iter_ >= kOuterPassLimit) {
      a_.passLimit = true;
      fail(kPhaseCountPassLimit, "FLWPH1 - MAXIMUM NUMBER OF OUTER LOOP ITERATIONS");
      break;
    }
    ++iter_;
    if (nfw != 0) beforeKValues(icode);
    // 4-5.
    kvalues();
    if (failed_) break;
    dkmax_ = kChange();
    if (debug > 0) {
      writef(a_.IOUT, " ITER=%4d NFW=%4d  FL=%14.6E GF=%14.6E DKMAX=%14.6E", iter_, nfw, a_.FLIQHC,
             gf_, dkmax_);
    }
    // 6. Converged K-values end the loop, but not before one fraction search has put the
    // fractions to the compositions the K-values belong to.
    if (dkmax_ <= ktol && iter_ > 1) break;
    // 7.
    std::rotate(passes_.begin(), passes_.begin() + 1, passes_.end());
    passes_[kPasses - 1] = a_.FLIQHC;
    recorded_ = std::min(recorded_ + 1, kPasses);
    if (stuck(nfw)) break;
    nfw = 0;
    const double flmax = liquidBound();
    distinctPhases();
    if (!searchFractions(flmax, nfw, icode)) break;
  }
  leave(nfw);
}

}  // namespace

std::int32_t freeWaterKOption(std::int32_t kopt) {
  constexpr std::int32_t kNoLiquidSplit = 1000;
  // The K-value engine's own rule for a set that names liquid-liquid K-values.
  const std::int32_t code = methods::MSPTRS.classes(2).code;
  const bool splits = code != services::IMISS && code > 0;
  return splits && kopt >= 1 && kopt < 10 ? kopt + kNoLiquidSplit : kopt;
}

void FLWPH1(PhaseCountSearch& a) { PhaseCount(a).run(); }

}  // namespace multiphase
