// FLASH3: Newton refinement of a three-phase split.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <span>
#include <string>

#include "flash/flash.hpp"
#include "flash/flash_print.hpp"
#include "flash/multiphase/pair_kvalues.hpp"
#include "flash/multiphase/three_phase_flash.hpp"
#include "flash/multiphase/three_phase_notes.hpp"
#include "services/services.hpp"

namespace multiphase {
namespace {

using flash::writef;

// Solves for the two liquid fractions THETAX and THETAZ of a vapour and two liquids by successive
// substitution around an inner Newton. Each pass of FLASH3 normalises y, x1 and x2, evaluates
// K-values from them, lets newton move the fractions and rebuilds the compositions from the feed.
// All state lives in the caller's ThreePhaseSplit, whose starting compositions and fractions must
// be set on entry. The arrays k1 and k2 change meaning within a pass: K-values, then 1/K - 1, then
// 1/K, which the next pass saves in w1 and w2 to measure the change.
constexpr std::int32_t kThreePhaseNewtonSteps = 50;
constexpr std::int32_t kOuterPasses = 99;
constexpr double kFractionLimit = 10.0;

// A K of 0 gives 1e30 and a K of 1e20 gives 1e-15 rather than 1e-20. The positive floor matters
// because the DKMAX test divides by these reciprocals.
double boundedInverse(double k) { return std::clamp(k != 0.0 ? 1.0 / k : 1e30, 1e-15, 1e30); }

// The fraction-range note of IERR 31: the phases whose fraction exceeds 10 in magnitude.
void rangeWarning(const ThreePhaseSplit& s, bool vapour) {
  const bool v = vapour && std::abs(s.THETAY) > kFractionLimit;
  const bool l1 = std::abs(s.THETAX) > kFractionLimit;
  const bool l2 = std::abs(s.THETAZ) > kFractionLimit;
  char text[120];
  const int count = (v ? 1 : 0) + (l1 ? 1 : 0) + (l2 ? 1 : 0);
  // With THETAX = 12, THETAZ = -11 and the vapour in range the text reads "FLASH3 -
  // LIQUID1,LIQUID2 FRACTIONS ARE OUT OF RANGE". A fraction that is not a number fails the
  // comparisons above and is not named.
  std::snprintf(text, sizeof text, "FLASH3 - %s%s%s%s%s%s", v ? "VAPOR" : "",
                v && (l1 || l2) ? "," : "", l1 ? "LIQUID1" : "", l1 && l2 ? "," : "",
                l2 ? "LIQUID2" : "",
                count > 1 ? " FRACTIONS ARE OUT OF RANGE" : " FRACTION IS OUT OF RANGE");
  threePhaseWarning(s, text, text);
}

// The inner Newton on THETAX, THETAZ at fixed a = k1, b = k2. Returns false when the
// fractions leave the range (IERR 31 set).
bool newton(ThreePhaseSplit& s, std::size_t n, double toln) {
  const std::span<const double> a = s.k1.first(n), b = s.k2.first(n);
  s.IERR = kSplitSolved;
  for (std::int32_t step = 1; step <= kThreePhaseNewtonSteps; ++step) {
    // THETAY is tested on the first step only, since the iteration never updates it: it still
    // holds the value FLASH3 was entered with.
    if ((step == 1 && std::abs(s.THETAY) > kFractionLimit) || std::abs(s.THETAX) > kFractionLimit ||
        std::abs(s.THETAZ) > kFractionLimit || !std::isfinite(s.THETAX) ||
        !std::isfinite(s.THETAZ)) {
      s.IERR = kFractionOutOfRange;
      rangeWarning(s, step == 1);
      return false;
    }
    // s1 and s2 are the sums of x1 - y and x2 - y over the components, both zero at the solution;
    // j11, j12 and j22 are their derivatives by THETAX and THETAZ.
    double s1 = 0.0, s2 = 0.0, j11 = 0.0, j12 = 0.0, j22 = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      const double d = 1.0 + a[i] * s.THETAX + b[i] * s.THETAZ;
      if (!(std::abs(d) > 0.0)) continue;
      const double z = s.z[i];
      s1 += z * a[i] / d;
      s2 += z * b[i] / d;
      j11 -= z * a[i] * a[i] / (d * d);
      j12 -= z * a[i] * b[i] / (d * d);
      j22 -= z * b[i] * b[i] / (d * d);
    }
    // This is the Jacobian's determinant with its sign reversed, which absorbs the minus sign of
    // the Newton step. When it is 0 the undivided numerators serve as the step.
    const double det = j12 * j12 - j22 * j11;
    double dx = j22 * s1 - j12 * s2, dz = j11 * s2 - j12 * s1;
    if (det != 0.0) {
      dx /= det;
      dz /= det;
    }
    if (!std::isfinite(dx) || !std::isfinite(dz)) {
      s.IERR = kFractionOutOfRange;
      rangeWarning(s, false);
      return false;
    }
    // The step length keeps every denominator positive.
    double length = 1.0;
    for (std::size_t i = 0; i < n; ++i) {
      const double e = dx * a[i] + dz * b[i];
      if (!(s.z[i] > 0.0) || !(e < 0.0)) continue;
      const double d = 1.0 + a[i] * s.THETAX + b[i] * s.THETAZ;
      // The largest step before this component's denominator reaches zero; components absent from
      // the feed set no limit.
      length = std::min(length, -d / e);
    }
    // Backs off from the limit so that no denominator lands on zero: d = 0.5 and e = -1 give a
    // length of 0.5, cut to 0.45, which leaves d = 0.05.
    if (services::RELCM2(length, 1.0) != 0) length *= 0.9;
    s.THETAX += length * dx;
    s.THETAZ += length * dz;
    // Tests the full step, not the shortened one, so a small length cannot pass for convergence.
    // The term dz + dx is the matching change of the vapour fraction.
    if (std::abs(dz) + std::abs(dx) + std::abs(dz + dx) < toln) return true;
  }
  // Returning true lets the outer loop go on from the last fractions; the next call of newton
  // resets IERR.
  s.IERR = kSplitOutsideWindow;
  if (s.call.IDEBUG > 0) writef(s.call.IOUT, " ### Maximum number of iterations");
  return true;
}

}  // namespace

void FLASH3(ThreePhaseSplit& s) {
  const std::size_t n = static_cast<std::size_t>(std::max(s.call.NCOMP, 0));
  const double toln = services::FLTOL(services::fltol::kThreePhaseTolerance) / 1000.0;
  const double tolk = services::FLTOL(services::fltol::kThreePhaseTolerance) / 10.0;
  if (s.call.IDEBUG > 0) writef(s.call.IOUT, " ENTERED FLASH3");
  s.IERR = kSplitSolved;
  double dkmax = 0.0;
  const auto leave = [&]() {
    if (s.call.IDEBUG > 0) {
      writef(s.call.IOUT, " LEAVING FLASH3 - IERR=%4d ITER=%4d DKMAX = %14.6E", s.IERR, 0, dkmax);
    }
  };
  const std::span<double> y = s.y.first(n), x1 = s.x1.first(n), x2 = s.x2.first(n);
  for (std::int32_t iter = 1;; ++iter) {
    // 2-4.
    if (iter >= 2) {
      // Must run before pairKValues writes new K-values over the last pass's reciprocals.
      std::copy_n(s.k1.begin(), n, s.w1.begin());
      std::copy_n(s.k2.begin(), n, s.w2.begin());
    }
    for (std::span<double> v : {y, x1, x2}) {
      double sum = 0.0;
      for (double& e : v) {
        e = std::max(e, 0.0);
        sum += e;
      }
      // Written as a negation so that a sum that is not a number fails too; with no components the
      // sum is 0 and the flash ends here.
      if (!(sum > 0.0)) {
        s.IERR = kNoMoleFractions;
        threePhaseWarning(s, "FLASH3 - NO MOLE FRACTIONS ARE ABOVE 0.07",
                          "FLASH3 - NO MOLE FRACTIONS ARE ABOVE 0.07");
        leave();
        return;
      }
      services::NORMLZ(s.call.NCOMP, v);
    }
    // Tested before the K-values are evaluated, so pass 99 only normalises and 98 full passes are
    // the most that run.
    if (iter >= kOuterPasses) {
      s.IERR = kPassLimit;
      threePhaseWarning(s, "FLASH3 - MAXIMUM NUMBER OF OUTER LOOP ITERATIONS",
                        "FLASH3 - MAXIMUM NUMBER OF OUTER LOOP ITERATIONS");
      leave();
      return;
    }
    // 5. K1 and K2, and the liquid terms of each liquid.
    const flash::LiquidLiquidArrays kept = flash::liquidLiquidArrays(n);
    // A positive return means failure, and the second pair is then not tried. Each liquidTerms
    // call follows its own pair's evaluation, so keep this order.
    if (pairKValues(s.call.NCOMP, y, x1, s.k1.first(n), s.call.T, s.call.P, kPairBothPhases,
                    s.flags, s.call.KLLE) > 0) {
      s.IERR = kFugacityFailed;
    } else {
      liquidTerms(kept.FWG1);
      if (pairKValues(s.call.NCOMP, y, x2, s.k2.first(n), s.call.T, s.call.P, kPairKeepVapour,
                      s.flags, s.call.KLLE) > 0) {
        s.IERR = kFugacityFailed;
      } else {
        liquidTerms(kept.FWG2);
      }
    }
    if (s.IERR == kFugacityFailed) {
      threePhaseWarning(s, "FLASH3 - FUGACITY CALCS FAILED", "FLASH3 - FUGACITY CALCS FAILED");
      leave();
      return;
    }
    // 6. The raw K-values, and a = 1/K1 - 1, b = 1/K2 - 1 in their place.
    for (std::size_t i = 0; i < n; ++i) {
      s.w4[i] = s.k1[i];
      s.w5[i] = s.k2[i];
      // These turn the balance z = y d into d = 1 + a THETAX + b THETAZ. With K1 = 2, K2 = 4,
      // THETAX = 0.4 and THETAZ = 0.2, a = -0.5 and b = -0.75, so d = 0.65 and y = z / 0.65.
      s.k1[i] = boundedInverse(s.w4[i]) - 1.0;
      s.k2[i] = boundedInverse(s.w5[i]) - 1.0;
    }
    // 7. A start outside 0..1 with a denominator not positive is clipped.
    if (s.THETAZ > 1.0 || s.THETAZ < 0.0 || s.THETAX < 0.0 || s.THETAX > 1.0) {
      bool nonPositive = false;
      for (std::size_t i = 0; i < n; ++i) {
        if (1.0 + s.k1[i] * s.THETAX + s.k2[i] * s.THETAZ <= 0.0) nonPositive = true;
      }
      if (nonPositive) {
        s.THETAX = std::clamp(s.THETAX, 0.0, 1.0);
        s.THETAZ = std::clamp(s.THETAZ, 0.0, 1.0);
      }
    }
    // 8.
    if (!newton(s, n, toln)) {
      leave();
      return;
    }
    // 9. Compositions at the new fractions; 1/K1 and 1/K2 in the K-value arrays.
    for (std::size_t i = 0; i < n; ++i) {
      // Read d before the next lines replace a and b in k1 and k2 by the reciprocals that give x1
      // and x2.
      const double d = 1.0 + s.k1[i] * s.THETAX + s.k2[i] * s.THETAZ;
      if (!(std::abs(d) > 0.0)) continue;
      s.k1[i] = boundedInverse(s.w4[i]);
      s.k2[i] = boundedInverse(s.w5[i]);
      y[i] = s.z[i] / d;
      x1[i] = y[i] * s.k1[i];
      x2[i] = y[i] * s.k2[i];
    }
    // 10. After a Newton at its limit: each phase normalised, an empty one the feed.
    if (s.IERR != kSplitSolved) {
      for (std::span<double> v : {y, x1, x2}) {
        const double sum = std::accumulate(v.begin(), v.end(), 0.0);
        if (sum > 0.0) {
          for (double& e : v) e /= sum;
        } else {
          std::copy_n(s.z.begin(), n, v.begin());
        }
      }
    }
    // 11-12.
    if (iter == 1) {
      if (s.call.IDEBUG > 0) writef(s.call.IOUT, " FLASH3- FORCE SECOND ITER");
      continue;
    }
    dkmax = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      // Components at or below tolk in the feed do not hold up convergence. For the others a
      // reciprocal going from 0.50 to 0.51 counts as 0.01 / 0.51, about 0.0196.
      if (!(s.z[i] > tolk)) continue;
      dkmax = std::max(
          {dkmax, std::abs(s.k1[i] - s.w1[i]) / s.k1[i], std::abs(s.k2[i] - s.w2[i]) / s.k2[i]});
    }
    if (s.call.IDEBUG > 1) {
      writef(s.call.IOUT, " FLASH3- ITER =%4d TX= %14.6E  TZ = %14.6E DKMAX = %14.6E", iter,
             s.THETAX, s.THETAZ, dkmax);
    }
    // 13.
    if (dkmax < toln) {
      // The only place THETAY is set. k1 and k2 get their K-values back here as well; the exit
      // after a failed newton leaves 1/K - 1 in them.
      s.THETAY = 1.0 - s.THETAX - s.THETAZ;
      std::copy_n(s.w4.begin(), n, s.k1.begin());
      std::copy_n(s.w5.begin(), n, s.k2.begin());
      const auto outside = [](double v) { return v > 1.2 || v < -0.2; };
      // Only flags the result, which stays in place: THETAX = 0.9 and THETAZ = 0.4 give THETAY =
      // -0.3 and so the warning.
      if (outside(s.THETAZ) || outside(s.THETAX) || outside(s.THETAY)) {
        s.IERR = kSplitOutsideWindow;
        threePhaseWarning(s, "THETAY, THETAX OR THETAZ IS NOT BETWEEN -0.2 AND 1.2",
                          "THETAY, THETAX OR THETAZ IS NOT BETWEEN -0.2 AND 1.2");
      }
      leave();
      return;
    }
  }
}

}  // namespace multiphase
