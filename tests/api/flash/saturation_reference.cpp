// The saturation tests' reference equation and trial sums (saturation_reference.hpp).
#include "saturation_reference.hpp"

#include <cmath>
#include <cstddef>

namespace saturation_test {

// Gives ln phi of each component in composition x from the cubic eq, with geometric-mean mixing
// and no interaction parameters. x should sum to one and p must be in the unit of kPc; r cancels
// out of A and B.
Vec lnPhi(const Vec& x, long double t, long double p, const Cubic& eq) {
  constexpr long double r = 8.314462618L;
  // Needs u * u > 4 w, as d also divides below: u = 2, w = -1 gives sqrt(8), about 2.83.
  const long double d = std::sqrt(eq.u * eq.u - 4.0L * eq.w);
  Vec a{}, b{};
  for (std::size_t i = 0; i < 10; ++i) {
    const long double m = eq.m0 + eq.m1 * kOmega[i] + eq.m2 * kOmega[i] * kOmega[i];
    const long double al = 1.0L + m * (1.0L - std::sqrt(t / kTc[i]));
    a[i] = eq.omegaA * r * r * kTc[i] * kTc[i] / kPc[i] * al * al;
    b[i] = eq.omegaB * r * kTc[i] / kPc[i];
  }
  long double am = 0, bm = 0;
  Vec sa{};
  for (std::size_t i = 0; i < 10; ++i) {
    for (std::size_t j = 0; j < 10; ++j) sa[i] += x[j] * std::sqrt(a[i] * a[j]);
    am += x[i] * sa[i];
    bm += x[i] * b[i];
  }
  const long double A = am * p / (r * r * t * t), B = bm * p / (r * t);
  const long double c2 = -(1 + B - eq.u * B), c1 = A + eq.w * B * B - eq.u * B - eq.u * B * B,
                    c0 = -(A * B + eq.w * B * B + eq.w * B * B * B);
  const auto f = [&](long double z) { return ((z + c2) * z + c1) * z + c0; };
  const auto df = [&](long double z) { return (3 * z + 2 * c2) * z + c1; };
  Vec best{};
  long double bestG = 1e300L;
  // Newton runs once from just above B, towards a liquid-like root, and once from the vapour side.
  for (long double z : {B * 1.0000001L, 1.5L + B}) {
    for (int k = 0; k < 200; ++k) z -= f(z) / df(z);
    // Drops a NaN too; if neither start yields a root above B, the result stays all zeros.
    if (!(z > B)) continue;
    Vec lp{};
    long double g = 0;
    for (std::size_t i = 0; i < 10; ++i) {
      lp[i] = b[i] / bm * (z - 1) - std::log(z - B) -
              A / (d * B) * (2 * sa[i] / am - b[i] / bm) *
                  std::log((2 * z + (eq.u + d) * B) / (2 * z + (eq.u - d) * B));
      if (x[i] > 0) g += x[i] * (std::log(x[i]) + lp[i]);
    }
    // Of two roots, the one with the lower Gibbs energy is the stable phase.
    if (g < bestG) bestG = g, best = lp;
  }
  return best;
}

// Tangent-plane stability test by successive substitution from the caller's start w. A sum above
// one means z is unstable towards that trial phase; a trial that collapses onto the feed gives
// one.
long double trialSum(const std::vector<double>& z, long double t, long double p, Vec w,
                     const Cubic& eq) {
  Vec zz{};
  for (std::size_t i = 0; i < 10; ++i) zz[i] = z[i];
  const Vec lz = lnPhi(zz, t, p, eq);
  long double sum = 0;
  // There is no convergence check: the step count is fixed.
  for (int k = 0; k < 500; ++k) {
    sum = 0;
    for (long double v : w) sum += v;
    Vec x{};
    for (std::size_t i = 0; i < 10; ++i) x[i] = w[i] / sum;
    const Vec lw = lnPhi(x, t, p, eq);
    for (std::size_t i = 0; i < 10; ++i) {
      w[i] = zz[i] > 0 ? std::exp(std::log(zz[i]) + lz[i] - lw[i]) : 0.0L;
    }
  }
  sum = 0;
  for (long double v : w) sum += v;
  return sum;
}

}  // namespace saturation_test
