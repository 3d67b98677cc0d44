// FLAS3W: the three-phase refinement of the free-water flash.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>

#include "flash/flash.hpp"
#include "flash/flash_print.hpp"
#include "flash/multiphase/free_water_flash.hpp"
#include "flash/multiphase/pair_kvalues.hpp"
#include "flash/multiphase/three_phase_notes.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"

namespace multiphase {
namespace {

using flash::IsothermalFlash;
using flash::writef;

// Stands in for 1/v where v is zero, negative or NaN, so a component with no usable K-value gets a
// very large finite ratio rather than an infinity.
constexpr double kHuge = 1e30;
constexpr std::int32_t kNewtonSteps = 50;
// Wider than [0, 1] on purpose: the iterates may pass through negative fractions or fractions
// above one, and only a runaway beyond 10 ends the solve.
constexpr double kFractionBound = 10.0;

double inverse(double v) { return v > 0.0 ? 1.0 / v : kHuge; }

// KXY and KZY change meaning within a pass. Steps 7-8 store 1/K - 1 and the matching water terms,
// which d() and newton() need; compositions() then overwrites them with plain ratios, 1/K and 1,
// which change() compares. Calling d() after compositions() would give wrong denominators.
class Refinement {
 public:
  Refinement(IsothermalFlash& a, FreeWaterSplit& s)
      : a_(a),
        s_(s),
        n_(static_cast<std::size_t>(std::max(a.NCOMP, 0))),
        water_(static_cast<std::size_t>(problem::THCTL.idecnt - 1)),
        ywd_(problem::THCTL.ywd),
        tolerance_(std::max(services::FLTOL(services::fltol::kThreePhaseTolerance) / 100.0, 1e-9)) {
  }

  // The outer passes; returns IERR3.
  std::int32_t run();

 private:
  bool hasWater() const { return water_ < n_; }
  bool present(std::size_t i) const { return s_.ZSAVE[i] > 0.0; }
  // With THETAY = 1 - THETAX - THETAZ this equals THETAY + THETAX/K for a component other than
  // water. For K = 2, THETAX = 0.3, THETAZ = 0.2 it is 1 - 0.15 - 0.2 = 0.65, the same as 0.5 +
  // 0.15.
  double d(std::size_t i) const { return 1.0 + s_.KXY[i] * s_.THETAX + s_.KZY[i] * s_.THETAZ; }
  void report(std::string_view text) const {
    threePhaseWarning(a_.IDEBUG, s_.LEVEL, a_.IOUT, text, text);
  }
  bool phasesPresent();
  std::int32_t newton();
  void compositions();
  double change() const;

  IsothermalFlash& a_;
  FreeWaterSplit& s_;
  std::size_t n_;
  std::size_t water_;
  double ywd_;
  double tolerance_;
  double dkmax_ = 0.0;
  std::int32_t pass_ = 0;
};

// Outer step 2: the three phases each have a positive fraction.
bool Refinement::phasesPresent() {
  bool any[3] = {false, false, false};
  const std::span<double> phases[3] = {s_.YEST, s_.XEST, s_.ZWAT};
  for (std::size_t p = 0; p < 3; ++p) {
    for (std::size_t i = 0; i < n_; ++i) {
      // The negated test also catches NaN, so the stored estimates hold only positive numbers or
      // zero afterwards.
      if (!(phases[p][i] > 0.0)) phases[p][i] = 0.0;
      any[p] = any[p] || phases[p][i] > 0.0;
    }
  }
  static constexpr const char* kText[3] = {"FLAS3W - NO \"Y(I)\" IS ABOVE ZERO",
                                           "FLAS3W - NO \"X(I)\" IS ABOVE ZERO",
                                           "FLAS3W - NO \"Z(I)\" IS ABOVE ZERO"};
  // Reports each empty phase before returning, so one call can give up to three messages.
  for (std::size_t p = 0; p < 3; ++p) {
    if (!any[p]) report(kText[p]);
  }
  return any[0] && any[1] && any[2];
}

// Outer step 10: Newton steps on THETAX, THETAZ at fixed ratios.
std::int32_t Refinement::newton() {
  const double tol = tolerance_ / 1000.0;
  for (std::int32_t step = 1; step <= kNewtonSteps; ++step) {
    s_.THETAY = 1.0 - s_.THETAX - s_.THETAZ;
    // Written as a negated <= so that a NaN fraction counts as out of range.
    const bool outY = !(std::abs(s_.THETAY) <= kFractionBound);
    const bool outX = !(std::abs(s_.THETAX) <= kFractionBound);
    const bool outZ = !(std::abs(s_.THETAZ) <= kFractionBound);
    if (outX || outY || outZ) {
      if (a_.IDEBUG >= s_.LEVEL) {
        std::string names;
        const bool out[3] = {outY, outX, outZ};
        static constexpr const char* kName[3] = {"VAPOR", "LIQUID", "WATER"};
        for (std::size_t p = 0; p < 3; ++p) {
          if (!out[p]) continue;
          if (!names.empty()) names += ',';
          names += kName[p];
        }
        const bool several = (outX ? 1 : 0) + (outY ? 1 : 0) + (outZ ? 1 : 0) > 1;
        report("FLAS3W - " + names +
               (several ? " FRACTIONS ARE OUT OF RANGE" : " FRACTION IS OUT OF RANGE"));
      }
      return kFreeWaterOutOfRange;
    }
    // f1 and f2 are the sums of x - y and of water-phase composition - y, both zero at the
    // solution; j11, j12 and j22 are their derivatives by THETAX and THETAZ, a symmetric matrix.
    double f1 = 0.0, f2 = 0.0, j11 = 0.0, j12 = 0.0, j22 = 0.0;
    for (std::size_t i = 0; i < n_; ++i) {
      if (!present(i)) continue;
      const double di = d(i), z = s_.ZSAVE[i], ka = s_.KXY[i], kb = s_.KZY[i];
      // A zero denominator would divide by zero, so fixed finite terms are used; compositions()
      // likewise takes 1.0 for z/d here.
      if (di == 0.0) {
        f1 += 1.0;
        f2 += 1.0;
        j11 -= ka;
        j12 -= kb;
        j22 -= kb;
        continue;
      }
      f1 += ka * z / di;
      f2 += kb * z / di;
      const double q = z / (di * di);
      j11 -= ka * ka * q;
      j12 -= ka * kb * q;
      j22 -= kb * kb * q;
    }
    // This is the negative of the Jacobian's determinant, and the numerators below carry the same
    // sign change, so d1 and d2 solve J * step = -f. A zero determinant leaves the undivided
    // numerators as the step.
    const double det = j12 * j12 - j22 * j11;
    double d1 = j22 * f1 - j12 * f2, d2 = j11 * f2 - j12 * f1;
    if (det != 0.0) {
      d1 /= det;
      d2 /= det;
    }
    double lambda = 1.0;
    // Finds the longest step that brings no denominator to zero, then takes 90% of it. With d =
    // 0.5 and slope = -2 the bound is 0.25, lambda becomes 0.225 and d ends at 0.05.
    for (std::size_t i = 0; i < n_; ++i) {
      const double slope = s_.KXY[i] * d1 + s_.KZY[i] * d2;
      if (present(i) && slope < 0.0) lambda = std::min(lambda, -d(i) / slope);
    }
    if (lambda != 1.0) lambda *= 0.9;
    s_.THETAX += lambda * d1;
    s_.THETAZ += lambda * d2;
    // Tests the full step, not the damped one, so a small lambda cannot pass for convergence. The
    // third term is the change in THETAY, which is itself still the value from before this step.
    if (std::abs(d1) + std::abs(d2) + std::abs(d1 + d2) < tol) return kFreeWaterSolved;
  }
  s_.THETAY = 1.0 - s_.THETAX - s_.THETAZ;
  if (!std::isfinite(s_.THETAY)) return kFreeWaterOutOfRange;
  if (a_.IDEBUG > 0) writef(a_.IOUT, " Maximum number of iterations");
  return kFreeWaterNewtonLimit;
}

// Outer step 11: the compositions at the solved fractions.
void Refinement::compositions() {
  for (std::size_t i = 0; i < n_; ++i) {
    if (!present(i)) continue;
    // Must be read before KXY and KZY are overwritten below, since d() depends on both.
    const double di = d(i);
    const double v = di == 0.0 ? 1.0 : s_.ZSAVE[i] / di;
    s_.KXY[i] = inverse(a_.XK[i]);
    s_.KZY[i] = 1.0;
    s_.YEST[i] = v;
    s_.XEST[i] = v * s_.KXY[i];
    s_.ZWAT[i] = 0.0;
  }
  if (hasWater()) {
    s_.KZY[water_] = inverse(ywd_);
    s_.ZWAT[water_] = 1.0;
  }
  // IERR3 must already hold newton()'s result. Fractions from an unconverged solve give
  // compositions that need not sum to one.
  if (s_.IERR3 != 0) {
    flash::NORML2(a_.NCOMP, s_.YEST);
    flash::NORML2(a_.NCOMP, s_.XEST);
  }
}

// Outer step 12: the largest relative change of the ratios over the feed components.
double Refinement::change() const {
  double largest = 0.0;
  const auto relative = [](double now, double before) {
    // A current ratio of zero gives infinity or NaN, returned as HUGE_VAL so that the pass cannot
    // count as converged.
    const double c = std::abs(now - before) / now;
    return std::isfinite(c) ? c : HUGE_VAL;
  };
  for (std::size_t i = 0; i < n_; ++i) {
    if (s_.ZSAVE[i] > s_.TOLZ) largest = std::max(largest, relative(s_.KXY[i], s_.KXYOLD[i]));
  }
  // Only water's KZY is compared, because compositions() sets the others to 1.
  if (hasWater() && s_.ZSAVE[water_] > s_.TOLZ) {
    largest = std::max(largest, relative(s_.KZY[water_], s_.KZYOLD[water_]));
  }
  return largest;
}

std::int32_t Refinement::run() {
  // Set-up 2-3.
  if (s_.entry != 0) {
    // Seeds the old ratios from the K-values on entry, so that the first pass can already be
    // tested for convergence.
    for (std::size_t i = 0; i < n_; ++i) {
      s_.KXYOLD[i] = inverse(a_.XK[i]);
      s_.KZYOLD[i] = 1.0;
    }
    if (hasWater()) s_.KZYOLD[water_] = inverse(ywd_);
  }
  for (std::size_t i = 0; i < n_; ++i) {
    if (!present(i)) s_.YEST[i] = s_.XEST[i] = s_.ZWAT[i] = 0.0;
  }
  for (pass_ = 1;; ++pass_) {
    // 1-3.
    s_.THETAY = 1.0 - s_.THETAX - s_.THETAZ;
    if (a_.IDEBUG > 2) {
      writef(a_.IOUT, " -100-- ITER =%4d  THETA Y X Z =%14.6E%14.6E%14.6E", pass_, s_.THETAY,
             s_.THETAX, s_.THETAZ);
    }
    s_.IERR3 = kFreeWaterSolved;
    if (!phasesPresent()) return kFreeWaterEmptyPhase;
    // The constant is both the pass count and the returned code; the pass that reaches it does no
    // K-value work.
    if (pass_ == kFreeWaterPassLimit) {
      report("FLAS3W - MAXIMUM NUMBER OF OUTER LOOP ITERATIONS");
      return kFreeWaterPassLimit;
    }
    // 4-6.
    if (pass_ >= 2) {
      // Has to come before steps 7-8, while KXY still holds the last pass's 1/K.
      std::copy_n(s_.KXY.begin(), n_, s_.KXYOLD.begin());
      std::copy_n(s_.KZY.begin(), n_, s_.KZYOLD.begin());
    }
    services::NORMLZ(a_.NCOMP, s_.YEST);
    services::NORMLZ(a_.NCOMP, s_.XEST);
    std::copy_n(s_.YEST.begin(), n_, a_.Y.begin());
    std::copy_n(s_.XEST.begin(), n_, a_.X.begin());
    std::fill_n(s_.ZWAT.begin(), n_, 0.0);
    if (hasWater()) s_.ZWAT[water_] = 1.0;
    std::int32_t kccall = kPairBothPhases, ierr = 0, ifugst = 0;
    flash::flashKValues(a_.NCOMP, a_.NC, a_.Y, a_.X, a_.XK, a_.state->T, a_.state->P, a_.ZV, a_.ZL,
                        kccall, a_.KCDRV, freeWaterKOption(1), ierr, a_.KLLE, ifugst);
    ywd_ = problem::THCTL.ywd;
    bool finite = std::isfinite(ywd_);
    // Absent components may have a non-finite K without failing the pass.
    for (std::size_t i = 0; i < n_; ++i)
      finite = finite && (!present(i) || std::isfinite(a_.XK[i]));
    if (ifugst >= 1 || !finite) {
      report("FLAS3W - KVALUE CALCS FAILED");
      return kFreeWaterKFailed;
    }
    // 7-8.
    s_.WRATIO = ywd_ > 0.0 ? 1.0 / ywd_ - 1.0 : kHuge;
    bool nearOne = true;
    for (std::size_t i = 0; i < n_; ++i) {
      s_.KXY[i] = a_.XK[i] > 0.0 ? 1.0 / a_.XK[i] - 1.0 : kHuge;
      s_.KZY[i] = -1.0;
      nearOne = nearOne && a_.XK[i] >= 0.99 && a_.XK[i] <= 1.01;
    }
    if (hasWater()) s_.KZY[water_] = s_.WRATIO;
    // With every K at one, KXY is zero and the denominators no longer depend on THETAX, so the
    // vapor-liquid split is undetermined.
    if (nearOne) {
      report("FLAS3W - ALL KVALUES ARE \"NEAR\" ONE");
      return kFreeWaterKNearOne;
    }
    // 9. A start outside the square with a denominator at or below zero is clamped.
    if (s_.THETAZ > 1.0 || s_.THETAZ < 0.0 || s_.THETAX < 0.0 || s_.THETAX > 1.0) {
      bool blocked = false;
      // For K = 10, THETAX = 1.2 and THETAZ = 0, d is 1 - 1.08 = -0.08; clamping THETAX to 1 gives
      // 0.1. An outside start with positive denominators is kept.
      for (std::size_t i = 0; i < n_; ++i) blocked = blocked || d(i) <= 0.0;
      if (blocked) {
        s_.THETAX = std::clamp(s_.THETAX, 0.0, 1.0);
        s_.THETAZ = std::clamp(s_.THETAZ, 0.0, 1.0);
      }
    }
    // 10-11.
    s_.IERR3 = newton();
    // A Newton limit does not stop here: the passes go on, and that code is returned if the ratios
    // settle.
    if (s_.IERR3 == kFreeWaterOutOfRange) return s_.IERR3;
    compositions();
    // 12.
    if (s_.entry == 0 && pass_ == 1) continue;
    dkmax_ = change();
    if (a_.IDEBUG > 2) writef(a_.IOUT, " FLAS3W- ITER=%4d DKMAX=%14.6E", pass_, dkmax_);
    if (dkmax_ >= tolerance_) continue;
    // 13.
    s_.THETAY = 1.0 - s_.THETAX - s_.THETAZ;
    // On this exit KXY returns K itself and water's KZY returns ywd; the earlier returns leave
    // them in whatever form the last step wrote.
    std::copy_n(a_.XK.begin(), n_, s_.KXY.begin());
    if (hasWater()) s_.KZY[water_] = ywd_;
    return s_.IERR3;
  }
}

}  // namespace

// Results go back through both arguments: fractions, ratios and IERR3 in s, and the latest X, Y
// and K-values in a, which are overwritten even when a later step fails.
void FLAS3W(IsothermalFlash& a, FreeWaterSplit& s) {
  if (a.IDEBUG > 0) {
    writef(a.IOUT, " ENTERED FLAS3W DECKZY=%14.6E  THETA Y X Z =%14.6E%14.6E%14.6E", s.WRATIO,
           s.THETAY, s.THETAX, s.THETAZ);
  }
  if (a.IDEBUG > 1) {
    writef(a.IOUT, " XWD =%14.6E YWD =%14.6E", problem::THCTL.xwd, problem::THCTL.ywd);
  }
  Refinement r(a, s);
  s.IERR3 = r.run();
  if (a.IDEBUG > 0) {
    writef(a.IOUT, " LEAVING FLAS3W - IERR=%4d  THETA Y X Z =%14.6E%14.6E%14.6E", s.IERR3, s.THETAY,
           s.THETAX, s.THETAZ);
  }
}

}  // namespace multiphase
