// Support of the three-phase, free-water and stability tests: the independent split and the
// cubic's roots.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "multiphase_test_support.hpp"

namespace multiphase_test {

// Minimises Q(b) = sum of b_k - sum of z_i ln(sum over k of b_k e(i,k)) over non-negative phase
// amounts by a damped Newton method, starting from equal thirds. At the minimum g is zero for a
// present phase and not negative for an absent one.
ThreePhaseSplit threePhaseSplit(const std::vector<double>& z, const PhaseFactor& e) {
  const std::size_t n = z.size();
  std::array<long double, 3> b{1.0L / 3, 1.0L / 3, 1.0L / 3};
  const auto q = [&](const std::array<long double, 3>& bb) {
    long double s = bb[0] + bb[1] + bb[2];
    for (std::size_t i = 0; i < n; ++i) {
      long double t = 0;
      for (std::size_t k = 0; k < 3; ++k) t += bb[k] * e(i, k);
      // A fed component needs a positive sum for its logarithm; the infinite Q makes the line
      // search below reject such a trial.
      if (z[i] > 0 && !(t > 0)) return HUGE_VALL;
      if (z[i] > 0) s -= z[i] * std::log(t);
    }
    return s;
  };
  for (int iter = 0; iter < 500; ++iter) {
    // Gradient and Hessian of Q.
    std::array<long double, 3> g{1, 1, 1};
    long double h[3][3] = {};
    for (std::size_t i = 0; i < n; ++i) {
      if (!(z[i] > 0)) continue;
      long double t = 0;
      for (std::size_t k = 0; k < 3; ++k) t += b[k] * e(i, k);
      for (std::size_t k = 0; k < 3; ++k) {
        g[k] -= z[i] * e(i, k) / t;
        for (std::size_t l = 0; l < 3; ++l) h[k][l] += z[i] * e(i, k) * e(i, l) / (t * t);
      }
    }
    // Newton on the free amounts (present, or absent with a falling Q): Gaussian elimination
    // on the free block.
    std::array<std::size_t, 3> idx{};
    std::size_t nf = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      // A phase at zero re-enters only when adding it lowers Q; otherwise it stays out of the
      // block and its d stays zero.
      if (b[k] > 0 || g[k] < 0) idx[nf++] = k;
    }
    long double m[3][4] = {};
    for (std::size_t r = 0; r < nf; ++r) {
      for (std::size_t c = 0; c < nf; ++c) m[r][c] = h[idx[r]][idx[c]];
      m[r][nf] = -g[idx[r]];
    }
    for (std::size_t p = 0; p < nf; ++p) {
      for (std::size_t r = p + 1; r < nf; ++r) {
        const long double f = m[r][p] / m[p][p];
        for (std::size_t c = p; c <= nf; ++c) m[r][c] -= f * m[p][c];
      }
    }
    std::array<long double, 3> d{};
    for (std::size_t p = nf; p-- > 0;) {
      long double s = m[p][nf];
      for (std::size_t c = p + 1; c < nf; ++c) s -= m[p][c] * d[idx[c]];
      d[idx[p]] = s / m[p][p];
    }
    // The step: no amount below zero, halved until Q falls enough (Armijo).
    long double a = 1.0L;
    for (std::size_t k = 0; k < 3; ++k) {
      // With b = 0.2 and d = -0.5 the step is cut to 0.4, which lands that phase exactly on zero.
      if (d[k] < 0 && b[k] > 0) a = std::min(a, -b[k] / d[k]);
    }
    const long double q0 = q(b);
    long double slope = 0;
    for (std::size_t k = 0; k < 3; ++k) slope += g[k] * d[k];
    std::array<long double, 3> next{};
    for (int cut = 0; cut < 80; ++cut) {
      // The clamp also holds an absent phase at zero when its d came out negative, a case the cap
      // above passes over.
      for (std::size_t k = 0; k < 3; ++k) next[k] = std::max(b[k] + a * d[k], 0.0L);
      if (q(next) <= q0 + 1e-4L * a * slope) break;
      a *= 0.5L;
    }
    long double step = 0;
    for (std::size_t k = 0; k < 3; ++k) step = std::max(step, std::abs(next[k] - b[k]));
    b = next;
    if (step < 1e-19L) break;
  }
  ThreePhaseSplit r;
  r.beta = b;
  for (auto& p : r.phase) p.assign(n, 0.0L);
  for (std::size_t i = 0; i < n; ++i) {
    long double t = 0;
    for (std::size_t k = 0; k < 3; ++k) t += b[k] * e(i, k);
    // The fractions of phase k sum to 1 - g[k], so to one for a present phase at the minimum.
    for (std::size_t k = 0; k < 3; ++k) r.phase[k][i] = t > 0 ? z[i] / t * e(i, k) : 0.0L;
  }
  const bool v = b[0] > 1e-14L, l1 = b[1] > 1e-14L, l2 = b[2] > 1e-14L;
  // Amounts of 0.4, 0 and 0.6 give region 4.
  r.region = v && l1 && l2 ? 3 : v && l1 ? 2 : v && l2 ? 4 : l1 && l2 ? 6 : v ? 1 : l1 ? 5 : 7;
  return r;
}

// Solves Z^3 + c2 Z^2 + c1 Z + c0 = 0 in closed form. With u = -2 and w = -1, c2 is bb - 1 and c1
// is aa - 2 bb - 3 bb^2, the Peng-Robinson cubic.
std::vector<long double> cubicRoots(long double aa, long double bb, long double u, long double w,
                                    int polish) {
  const long double c2 = -1.0L - bb * (1.0L + u);
  const long double c1 = aa + u * bb + (u + w) * bb * bb;
  const long double c0 = -(aa * bb + w * bb * bb * (1.0L + bb));
  const long double p = c1 - c2 * c2 / 3.0L;
  const long double q = 2.0L * c2 * c2 * c2 / 27.0L - c2 * c1 / 3.0L + c0;
  const long double disc = q * q / 4.0L + p * p * p / 27.0L;
  std::vector<long double> roots;
  // A negative disc implies p < 0, so the root is real. The three values come out largest first,
  // before polishing.
  if (disc < 0.0L) {
    const long double r = 2.0L * std::sqrt(-p / 3.0L);
    const long double phi = std::acos(std::clamp(3.0L * q / (p * r), -1.0L, 1.0L));
    for (int k = 0; k < 3; ++k) {
      roots.push_back(r * std::cos((phi - 2.0L * std::numbers::pi_v<long double> * k) / 3.0L) -
                      c2 / 3.0L);
    }
  } else {
    const long double s = std::sqrt(disc);
    // With disc zero this branch returns a single value, and a repeated root is not listed.
    roots.push_back(std::cbrt(-q / 2.0L + s) + std::cbrt(-q / 2.0L - s) - c2 / 3.0L);
  }
  for (long double& z : roots) {
    for (int k = 0; k < polish; ++k) {
      const long double f = ((z + c2) * z + c1) * z + c0;
      const long double fp = (3.0L * z + 2.0L * c2) * z + c1;
      // Newton polishing; a zero slope leaves the root as it is.
      if (fp != 0.0L) z -= f / fp;
    }
  }
  return roots;
}

}  // namespace multiphase_test
