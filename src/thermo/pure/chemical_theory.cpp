// Vapour method 123: an ideal mixture of monomers and dimers in chemical equilibrium. The
// equilibrium solver (ASCDRV, ASCSOL with ASCHL1 to ASCHL4 and ASCIDX) and the vapour method
// (ASCFUG) with its departures by differences.
//
// theta_i is the fraction of the apparent moles of i present as monomer; R = (1 + sum y_k
// theta_k)/2 the true moles per apparent mole; z_i = theta_i/R = phi_i, and R = Z.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "services/services.hpp"
#include "thermo/pure/counts.hpp"
#include "thermo/pure/eos_internal.hpp"
#include "thermo/pure/hard_chain_internal.hpp"
#include "thermo/pure/vapour_methods.hpp"

namespace pure {
namespace {

// The ASCSOL solver takes its constants per atmosphere and its pressure in kPa, so the pressure is
// scaled by this factor before the two are multiplied. ASCFUG scales its constants by the inverse
// factor, which makes P K come out as p in kPa times 10^(a + b/T).
constexpr double kAtmospheresPerKpa = 0.0098692327;
constexpr double kKpaPerAtmosphere = 101.325;
constexpr double kTinyParameter = 1e-30;
constexpr double kAssociationSlopeStep = 0.005;
constexpr int kAssociationPasses = 50;
constexpr double kSubstitutionTolerance = 1e-4;
constexpr double kAssociationResidualTolerance = 1e-8;
constexpr double kLooseTolerance = 1e-4;
constexpr double kTightTolerance = 5e-7;
// A Newton step is cut back by a fraction of itself. Below 0.9 that fraction is enlarged by 1% so
// that theta lands just inside its bound; from 0.9 on it is used unchanged, so it cannot be pushed
// above 1.
constexpr double kStepBack = 0.9;
constexpr double kStepBackFactor = 1.01;

}  // namespace

// Normalises y in place. Status is -1 for no components or a zero sum, 0 when y is left as given,
// 1 when it was rescaled, and 2 when negative entries were zeroed, whether or not a rescaling
// followed.
void ASCHL1(std::int32_t n, std::span<double> y, std::int32_t& status) {
  if (n < 1) {
    status = -1;
    return;
  }
  const std::size_t m = countOf(n);
  bool zeroed = false;
  double sum = 0.0;
  for (std::size_t i = 0; i < m; ++i) {
    if (y[i] < 0.0) {
      y[i] = 0.0;
      zeroed = true;
    }
    sum += y[i];
  }
  if (sum == 0.0) {
    status = -1;
    return;
  }
  // A sum that RELCMP reports as equal to one skips the division, so such fractions keep their
  // exact bits.
  if (services::RELCMP(sum, 1.0) == 0) {
    status = zeroed ? 2 : 0;
    return;
  }
  for (std::size_t i = 0; i < m; ++i) y[i] /= sum;
  status = zeroed ? 2 : 1;
}

// Zeroes negative constants in place and codes the outcome as a sum: 1 if no constant is positive,
// plus 2 if one was zeroed. ASCSOL therefore looks for association only on 0 or 2, the two codes
// that promise a positive constant.
void ASCHL2(std::int32_t n, std::span<double> k, std::int32_t& status) {
  if (n < 1) {
    status = -1;
    return;
  }
  const std::size_t ns = countOf(n) * (countOf(n) + 1) / 2;
  bool zeroed = false;
  bool positive = false;
  for (std::size_t p = 0; p < ns; ++p) {
    if (k[p] < 0.0) {
      k[p] = 0.0;
      zeroed = true;
    }
    if (k[p] > 0.0) positive = true;
  }
  status = (positive ? 0 : 1) + (zeroed ? 2 : 0);
}

// One-based position of a pair in the upper triangle stored by rows, in either order of i and j.
// With n = 3, pair (2,3) gives 1*6/2 + 1 + 1 = 5. Arguments out of range return 1, which is also
// the position of pair (1,1), so callers must pass valid indices.
std::int32_t ASCIDX(std::int32_t i, std::int32_t j, std::int32_t n) {
  if (i < 1 || j < 1 || n < 1 || i > n || j > n) return 1;
  if (i > j) std::swap(i, j);
  return (i - 1) * (2 * n - i + 2) / 2 + (j - i) + 1;
}

// Classifies each component by its positive constants: -1 for none, its own number for
// self-association alone, the number of j for an exclusive pair with j, and 0 for more than one
// association. With n = 3 and only (1,2) positive the result is 2, 1, -1; adding (2,3) turns all
// three into 0.
void ASCHL3(std::int32_t n, std::span<const double> k, std::span<std::int32_t> partner) {
  const std::size_t m = countOf(n);
  for (std::size_t i = 0; i < m; ++i) partner[i] = -1;
  const auto at = [&](std::int32_t i) -> std::int32_t& {
    return partner[static_cast<std::size_t>(i - 1)];
  };
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t j = i; j <= n; ++j) {
      // The negated test also skips a constant that is not a number.
      if (!(k[static_cast<std::size_t>(ASCIDX(i, j, n) - 1)] > 0.0)) continue;
      if (at(i) == -1) {
        if (j == i) {
          at(i) = i;
        } else {
          at(i) = at(j) == -1 ? j : 0;
        }
      } else if (at(i) != 0) {
        // A second association ends the exclusivity of the first, so the earlier partner must be
        // demoted to 0 along with i; otherwise it would still be solved as half of a closed pair.
        if (at(i) != i) at(at(i)) = 0;
        at(i) = 0;
      }
      if (j != i) {
        // The same demotion seen from j: if j was already paired with an earlier component, that
        // component loses its exclusive status too.
        const std::int32_t p = at(j);
        if (p > 0 && p != j) at(p) = 0;
        at(j) = at(i) == j ? i : 0;
      }
    }
  }
}

// Solves the m by m row-stored system by elimination and back substitution. Both a and b are
// destroyed, so a caller that iterates must rebuild them. On false, x may be partly written and
// must not be used.
bool ASCHL4(std::int32_t m, std::span<double> a, std::span<double> b, std::span<double> x) {
  const std::size_t n = countOf(m);
  const auto e = [&](std::size_t r, std::size_t c) -> double& { return a[r * n + c]; };
  for (std::size_t p = 0; p < n; ++p) {
    // Partial pivoting: the first row of strictly largest magnitude below the pivot.
    std::size_t best = p;
    for (std::size_t r = p + 1; r < n; ++r) {
      if (std::fabs(e(r, p)) > std::fabs(e(best, p))) best = r;
    }
    if (best != p) {
      for (std::size_t c = 0; c < n; ++c) std::swap(e(p, c), e(best, c));
      std::swap(b[p], b[best]);
    }
    // A zero or non-finite pivot (a NaN never wins the search above) leaves no solution.
    const double pivot = e(p, p);
    if (pivot == 0.0 || !std::isfinite(pivot)) return false;
    for (std::size_t c = p; c < n; ++c) e(p, c) /= pivot;
    b[p] /= pivot;
    for (std::size_t r = p + 1; r < n; ++r) {
      const double f = e(r, p);
      for (std::size_t c = p; c < n; ++c) e(r, c) -= f * e(p, c);
      b[r] -= f * b[p];
    }
  }
  // The pivot rows were scaled to a unit diagonal, so back substitution needs no division.
  for (std::size_t p = n; p > 0; --p) {
    double v = b[p - 1];
    for (std::size_t c = p; c < n; ++c) v -= e(p - 1, c) * x[c];
    if (!std::isfinite(v)) return false;
    x[p - 1] = v;
  }
  return true;
}

namespace {

// The state of one ASCSOL solve: the apparent fractions, the constants at P (atm), the
// monomer fractions theta, the listed (associating) components and their partners.
struct AssociationSolve {
  std::span<const double> y, k;
  std::int32_t n = 0;
  std::size_t m = 0;
  // Pressure in atm, matching constants per atm, so that kk is dimensionless.
  double pa = 0.0;
  std::span<double> theta;
  // The list holds one-based component numbers, of which the first `listed` entries are valid;
  // partner holds the codes set by ASCHL3.
  std::span<std::int32_t> list, partner;
  std::size_t listed = 0;
  double s0 = 0.0;  // sum of y over the components that do not associate

  // P K_ij of the pair (0-based).
  double kk(std::size_t i, std::size_t j) const {
    return pa *
           k[static_cast<std::size_t>(
               ASCIDX(static_cast<std::int32_t>(i + 1), static_cast<std::int32_t>(j + 1), n) - 1)];
  }
  std::size_t listedAt(std::size_t l) const { return static_cast<std::size_t>(list[l] - 1); }
};

// Step 5: the closed forms of the self- and cross-associating pairs, with the list of the
// associating components and s0.
void closedForms(AssociationSolve& a) {
  for (std::size_t i = 0; i < a.m; ++i) {
    const std::int32_t w = a.partner[i];
    if (w == -1) {
      a.s0 += a.y[i];
      continue;
    }
    a.list[a.listed++] = static_cast<std::int32_t>(i + 1);
    const double yi = a.y[i];
    if (w == static_cast<std::int32_t>(i + 1)) {
      const double c = a.kk(i, i);
      // Positive root of (4c + 1) y theta^2 + 2(1 - y) theta - (2 - y) = 0, written without a
      // difference of close numbers. For y = 1 and c = 2 it gives 1/(3 + 0) = 1/3; with c = 0 it
      // gives 1.
      a.theta[i] =
          (2.0 - yi) /
          (std::sqrt((4.0 * c + 1.0) * yi * (2.0 - yi) + (1.0 - yi) * (1.0 - yi)) + 1.0 - yi);
    } else if (w > 0) {
      const std::size_t j = static_cast<std::size_t>(w - 1);
      const double c = a.kk(i, j);
      // Each dimer uses one i and one j, so y_j theta_j = y_j - y_i + y_i theta_i, which leaves a
      // quadratic in theta_i alone. For y_i = y_j = 0.5 and c = 3, b = 0, d = 4 and theta_i = 0.5.
      const double b = 1.0 + c * (a.y[j] - yi) - 2.0 * yi;
      const double d = b * b + 4.0 * (c + 1.0) * yi * (1.0 - yi);
      // The sign of b selects the form that adds two non-negative terms, avoiding cancellation. A
      // negative b requires y_i > 0, so the second form never divides by a zero fraction.
      a.theta[i] = b >= 0.0 ? 2.0 * (1.0 - yi) / (std::sqrt(d) + b)
                            : (std::sqrt(d) - b) / (2.0 * (c + 1.0) * yi);
    }
  }
}

// Step 6: substitution on R.
void substitution(AssociationSolve& a) {
  const std::span<const double> y = a.y;
  const std::span<double> theta = a.theta;
  double rr = 1.0;
  for (int pass = 1; pass <= kAssociationPasses; ++pass) {
    for (std::size_t l = 0; l < a.listed; ++l) {
      const std::size_t i = a.listedAt(l);
      const std::int32_t w = a.partner[i];
      if (w == 0) {
        double s = 0.0;
        for (std::size_t q = 0; q < a.listed; ++q) {
          const std::size_t j = a.listedAt(q);
          s += a.kk(i, j) / rr * (j == i ? 2.0 * y[i] : y[j]);
        }
        // Root of theta + s theta^2 = 1, which treats the partners of i as having the same monomer
        // fraction as i. The self- and pair-forms below make no such approximation at the given R.
        theta[i] = 2.0 / (1.0 + std::sqrt(1.0 + 4.0 * s));
      } else if (w == static_cast<std::int32_t>(i + 1)) {
        theta[i] = 2.0 / (1.0 + std::sqrt(1.0 + 8.0 * a.kk(i, i) * y[i] / rr));
      } else {
        const std::size_t j = static_cast<std::size_t>(w - 1);
        const double c = a.kk(i, j) / rr;
        const double b = 1.0 + c * (y[j] - y[i]);
        const double root = std::sqrt(b * b + 4.0 * c * y[i]);
        theta[i] = b >= 0.0 ? 2.0 / (b + root) : (root - b) / (2.0 * c * y[i]);
      }
    }
    double sum = 1.0;
    for (std::size_t q = 0; q < a.m; ++q) sum += y[q] * theta[q];
    const double next = 0.5 * sum;
    const bool done = std::fabs(next - rr) < kSubstitutionTolerance || pass == kAssociationPasses;
    rr = next;
    if (done) break;
  }
}

// The residuals F_i = theta_i (R + G_i) - R of the listed components and their Jacobian;
// returns the sum of |F_i|.
double monomerBalances(const AssociationSolve& a, std::span<double> residual,
                       std::span<double> jacobian) {
  const std::span<const double> y = a.y;
  const std::span<const double> theta = a.theta;
  const std::size_t listed = a.listed;
  double sumY = 0.0;
  for (std::size_t l = 0; l < listed; ++l) {
    const std::size_t j = a.listedAt(l);
    sumY += y[j] * theta[j];
  }
  const double rr = 0.5 * (1.0 + a.s0 + sumY);
  double norm = 0.0;
  for (std::size_t l = 0; l < listed; ++l) {
    const std::size_t i = a.listedAt(l);
    double cross = 0.0;
    for (std::size_t q = 0; q < listed; ++q) {
      const std::size_t j = a.listedAt(q);
      if (j != i) cross += a.kk(i, j) * y[j] * theta[j];
    }
    const double g = 2.0 * a.kk(i, i) * y[i] * theta[i] + cross;
    residual[l] = theta[i] * (rr + g) - rr;
    norm += std::fabs(residual[l]);
    for (std::size_t q = 0; q < listed; ++q) {
      const std::size_t j = a.listedAt(q);
      jacobian[l * listed + q] = j != i ? y[j] * ((a.kk(i, j) + 0.5) * theta[i] - 0.5)
                                        : 0.5 * (1.0 - y[i]) + cross +
                                              (4.0 * a.kk(i, i) + 1.0) * y[i] * theta[i] +
                                              0.5 * (a.s0 + sumY - y[i] * theta[i]);
    }
  }
  return norm;
}

// Step 7: Newton on the monomer balances of the listed components, the step cut back to
// keep theta in (0, 1].
void newton(AssociationSolve& a, std::int32_t option, std::span<double> step,
            std::span<double> residual, std::span<double> jacobian) {
  const double tolerance = option == 1 ? kLooseTolerance : kTightTolerance;
  const std::span<double> theta = a.theta;
  for (int pass = 1; pass <= kAssociationPasses; ++pass) {
    // Refills residual and jacobian on every pass, since ASCHL4 overwrites both.
    if (monomerBalances(a, residual, jacobian) < kAssociationResidualTolerance) break;
    // A singular or non-finite system gives no step: the last iterate stands.
    if (!ASCHL4(static_cast<std::int32_t>(a.listed), jacobian, residual, step)) break;
    double moved = 0.0;
    double back = 0.0;
    for (std::size_t l = 0; l < a.listed; ++l) {
      const std::size_t i = a.listedAt(l);
      theta[i] -= step[l];
      moved += std::fabs(step[l]);
      // back is the fraction of the step to undo. From theta = 0.2 with step 0.3, theta becomes
      // -0.1 and back = 1/3; enlarged to 0.3367, it restores theta to 0.001. The largest fraction
      // applies to all components, which keeps the Newton direction.
      if (theta[i] <= 0.0) back = std::max(back, -theta[i] / step[l]);
      if (theta[i] > 1.0) back = std::max(back, -(theta[i] - 1.0) / step[l]);
    }
    if (back > 0.0) {
      if (back < kStepBack) back *= kStepBackFactor;
      for (std::size_t l = 0; l < a.listed; ++l) theta[a.listedAt(l)] += back * step[l];
    }
    // The movement is that of the full step, before any cut back, averaged over all components and
    // not just the listed ones.
    if (pass == kAssociationPasses || moved / static_cast<double>(a.m) < tolerance) break;
  }
}

}  // namespace

// Changes y and k in place through ASCHL1 and ASCHL2. The guards return with z and r untouched; at
// p = 0, or without a positive constant, all theta stay 1 and R = 1. Option 0 selects
// substitution, 1 Newton with the loose tolerance, and other values Newton with the tight one.
void ASCSOL(double /*t*/, double p, std::int32_t option, std::int32_t n, std::span<double> y,
            std::span<double> k, std::span<double> z, double& r, std::span<std::int32_t> list,
            std::span<std::int32_t> partner, std::span<double> step, std::span<double> residual,
            std::span<double> jacobian) {
  // 1. Guards.
  if (n < 1 || p < 0.0) return;
  std::int32_t status = 0;
  ASCHL1(n, y, status);
  if (status < 0) return;
  const std::size_t m = countOf(n);
  // 2. Every component a monomer.
  std::span<double> theta = z;  // theta lives in z until the final step
  for (std::size_t i = 0; i < m; ++i) theta[i] = 1.0;

  // 3. Constants.
  ASCHL2(n, k, status);
  if (p != 0.0 && (status == 0 || status == 2)) {
    // 4. Classification.
    ASCHL3(n, k, partner);
    // 5. First pass: the closed forms.
    AssociationSolve a{y, k, n, m, p * kAtmospheresPerKpa, theta, list, partner};
    closedForms(a);
    // 6-7. More than one exclusive association: iterate.
    const std::size_t listed = a.listed;
    // One self-associating component, or two that pair only with each other, is already solved
    // exactly. Two self-associating components still need iteration because they share R.
    const bool iterate =
        listed > 2 || (listed == 2 && partner[static_cast<std::size_t>(list[0] - 1)] != list[1]);
    if (iterate && option == 0) {
      substitution(a);
    } else if (iterate) {
      newton(a, option, step, residual, jacobian);
    }
  }
  // 8. R and z.
  double sum = 1.0;
  for (std::size_t q = 0; q < m; ++q) sum += y[q] * theta[q];
  r = 0.5 * sum;
  // R must be complete before this loop, since z and theta are the same storage. With theta = 1/3
  // for a pure component, R = 2/3 and z = 0.5.
  for (std::size_t q = 0; q < m; ++q) z[q] = theta[q] / r;
}

// Checks the lengths and splits the work arrays: iwork into list and partner, rwork into step,
// residual and the m by m Jacobian.
void ASCDRV(double t, double p, std::int32_t option, std::int32_t n, std::span<double> y,
            std::span<double> k, std::span<double> z, double& r, std::span<std::int32_t> iwork,
            std::span<double> rwork) {
  const std::size_t m = countOf(n);
  eos_internal::requireLength(std::span<const double>(y), m, "ASCDRV", "Y");
  eos_internal::requireLength(std::span<const double>(k), m * (m + 1) / 2, "ASCDRV", "K");
  eos_internal::requireLength(std::span<const double>(z), m, "ASCDRV", "Z");
  eos_internal::requireLength(std::span<const std::int32_t>(iwork), 2 * m, "ASCDRV", "IWORK");
  eos_internal::requireLength(std::span<const double>(rwork), 2 * m + m * m, "ASCDRV", "RWORK");
  ASCSOL(t, p, option, n, y, k, z, r, iwork.first(m), iwork.subspan(m, m), rwork.first(m),
         rwork.subspan(m, m), rwork.subspan(2 * m, m * m));
}

// Three constant tables, five vectors of length n, and the 2n + n^2 words of ASCDRV; for two
// components 9 + 14 + 4 = 27. It must change together with the subspans in ASCFUG.
std::size_t ascfugWorkWords(std::int32_t nc) {
  const std::size_t n = countOf(nc);
  return 3 * (n * (n + 1) / 2) + 7 * n + n * n;
}

// Level 1 gives lnphi and z, level 2 adds lnphiT, hr and sr, and level 3 adds cpr, cvr and cpcv;
// outputs above the level are left untouched.
void ASCFUG(double t, double p, std::int32_t option, std::int32_t nc, std::span<const double> y,
            std::span<std::int32_t> iwork, std::span<double> work, std::span<double> lnphi,
            std::span<double> lnphiT, double& z, std::span<const double> a,
            std::span<const double> b, double& hr, double& cpr, double& cvr, double& cpcv,
            double& sr, std::int32_t level) {
  constexpr const char* kName = "ASCFUG";
  const std::size_t n = countOf(nc);
  const std::size_t ns = n * (n + 1) / 2;
  eos_internal::requireLength(y, n, kName, "Y");
  eos_internal::requireLength(a, ns, kName, "A");
  eos_internal::requireLength(b, ns, kName, "B");
  eos_internal::requireLength(std::span<const double>(work), ascfugWorkWords(nc), kName, "WORK");
  eos_internal::requireLength(std::span<const double>(lnphi), n, kName, "LNPHI");
  if (level >= 2) eos_internal::requireLength(std::span<const double>(lnphiT), n, kName, "LNPHIT");

  // The work array: constants at T, T + d and T - d (ASCDRV's order), the composition, phi at
  // T, T + d, T - d and P + dP, then ASCDRV's real work.
  const std::span<double> kAt = work.first(ns);
  const std::span<double> kPlus = work.subspan(ns, ns);
  const std::span<double> kMinus = work.subspan(2 * ns, ns);
  const std::span<double> yy = work.subspan(3 * ns, n);
  const std::span<double> phi = work.subspan(3 * ns + n, n);
  const std::span<double> phiPlus = work.subspan(3 * ns + 2 * n, n);
  const std::span<double> phiMinus = work.subspan(3 * ns + 3 * n, n);
  const std::span<double> phiP = work.subspan(3 * ns + 4 * n, n);
  const std::span<double> rwork = work.subspan(3 * ns + 5 * n);

  // The constants at a temperature, from the caller's column order into ASCDRV's row order.
  const auto constants = [&](double temperature, std::span<double> k) {
    for (std::size_t j = 0; j < n; ++j) {
      for (std::size_t i = 0; i <= j; ++i) {
        const std::size_t c = hard_chain::pairAt(i, j);
        // A pair whose a and b are both negligible counts as not given; without this test 10^0
        // would make it a constant of one.
        const bool present = std::fabs(a[c]) >= kTinyParameter || std::fabs(b[c]) >= kTinyParameter;
        k[static_cast<std::size_t>(
            ASCIDX(static_cast<std::int32_t>(i + 1), static_cast<std::int32_t>(j + 1), nc) - 1)] =
            present ? kKpaPerAtmosphere * std::pow(10.0, a[c] + b[c] / temperature) : 0.0;
      }
    }
    for (std::size_t j = 0; j < n; ++j) {
      for (std::size_t i = 0; i < j; ++i) {
        const auto at = [&](std::size_t u, std::size_t v) -> double& {
          return k[static_cast<std::size_t>(
              ASCIDX(static_cast<std::int32_t>(u + 1), static_cast<std::int32_t>(v + 1), nc) - 1)];
        };
        // A cross constant not given defaults to twice the geometric mean of the self constants,
        // e.g. 4 and 9 give 12, and stays zero if either is zero. This needs a separate pass
        // because both diagonals must be filled first.
        if (at(i, j) < kTinyParameter) at(i, j) = 2.0 * std::sqrt(at(i, i) * at(j, j));
      }
    }
  };
  const auto solve = [&](double temperature, double pressure, std::span<double> k,
                         std::span<double> out) {
    // A fresh copy for each solve, because the solver normalises its composition in place while y
    // is read-only.
    std::copy_n(y.begin(), n, yy.begin());
    double r = 1.0;
    ASCDRV(temperature, pressure, option, nc, yy, k, out, r, iwork, rwork);
    return r;
  };

  // 1. The equilibrium at (T, P).
  constants(t, kAt);
  z = solve(t, p, kAt, phi);

  if (level >= 2) {
    // 2. Temperature differences.
    const double d = kAssociationSlopeStep * t;
    constants(t + d, kPlus);
    constants(t - d, kMinus);
    const double zPlus = solve(t + d, p, kPlus, phiPlus);
    const double zMinus = solve(t - d, p, kMinus, phiMinus);
    double s1 = 0.0, s2 = 0.0, s3 = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      const double di = ((phiPlus[i] - phiMinus[i]) / (2.0 * d)) / phi[i];
      // Second derivative of ln(phi): the second difference over phi, less the square of the first
      // derivative.
      const double ei =
          ((phiPlus[i] - phi[i]) / d - (phi[i] - phiMinus[i]) / d) / d / phi[i] - di * di;
      lnphiT[i] = di;
      s1 += y[i] * di;
      s2 += y[i] * ei;
      s3 += y[i] * std::log(phi[i]);
    }
    // hr is the residual enthalpy over RT, and sr is hr less the sum of y ln(phi), the residual
    // Gibbs energy over RT.
    hr = -t * s1;
    sr = -t * s1 - s3;
    if (level >= 3) {
      // 3. Heat capacities.
      const double zT = (zPlus - zMinus) / (2.0 * d);
      // Temperature derivative of -T^2 s1, the residual enthalpy over R.
      cpr = -2.0 * t * s1 - t * t * s2;
      const double dp = kAssociationSlopeStep * p;
      // A forward difference costs one extra solve and can reuse kAt, as the constants depend on
      // temperature alone. The step scales with p, so this level needs p above zero.
      const double zP = (solve(t, p + dp, kAt, phiP) - z) / dp;
      const double f = t * (1.0 / t + zT / z);
      // cpcv is the difference (Cp - Cv)/R, not a ratio, from -T (dV/dT)^2/(dV/dP) with V = Z R
      // T/P. For Z = 1 with zero slopes it equals 1, and cvr then equals cpr.
      cpcv = f * f * (z / p) / (1.0 / p - zP / z);
      cvr = cpr + 1.0 - cpcv;
    }
  }
  // 4. The logarithms.
  for (std::size_t i = 0; i < n; ++i) lnphi[i] = std::log(phi[i]);
}

}  // namespace pure
