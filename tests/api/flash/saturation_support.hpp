// The saturation tests' shared parts: VFLASH through the exported symbol on the natural-gas
// plant, and an independent cubic equation of state in long double with the tangent-plane trial
// sums that tell where a feed turns unstable.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "vendrakol.h"

namespace saturation_test {

inline constexpr std::int32_t kComponents = 10;

// One VFLASH of the plant's ten components (T in K, P in Pa), its results 0 until written.
struct Flash : exports_test::VflashCallOf<Flash> {
  Flash() {
    ncomp = kComponents;
    tOut = pOut = fv = fl = fw = 0.0;
    for (std::vector<double>* v : {&y, &x, &w}) v->assign(kComponents, 0.0);
  }
};

class Saturation : public exports_test::GasPlantTest {};

inline Flash tp(const std::vector<double>& z, double t, double p) {
  Flash f;
  f.z = z;
  f.t = t;
  f.p = p;
  return f.run();
}

// VFLASH of type TYPE on the feed Z in the set of STREAM, T in K and P in Pa.
inline Flash flashOfType(std::int32_t type, const std::vector<double>& z, double t, double p,
                         const char* stream = "FEED") {
  Flash f;
  f.stream = stream;
  f.t = t;
  f.p = p;
  f.z = z;
  f.type = type;
  return f.run();
}

// Phases a fixed-state flash finds: vapour, liquid, free water.
inline int phaseCount(const Flash& f) {
  constexpr double kPresent = 1e-9;
  return (f.fv > kPresent) + (f.fl > kPresent) + (f.fw > kPresent);
}

// A cubic equation of state Z^3 - (1 + B - uB) Z^2 + (A + wB^2 - uB - uB^2) Z - AB - wB^2 - wB^3
// = 0 with a = omegaA (R Tc)^2 / Pc alpha, alpha = (1 + m (1 - sqrt(T / Tc)))^2, m = m0 + m1
// omega + m2 omega^2, b = omegaB R Tc / Pc: the Peng-Robinson (u 2, w -1) and Soave-Redlich-Kwong
// (u 1, w 0) forms with their published constants.
struct Cubic {
  long double omegaA, omegaB, m0, m1, m2, u, w;
};
inline constexpr Cubic kPengRobinson{0.45724L,  0.07780L, 0.37464L, 1.54226L,
                                     -0.26992L, 2.0L,     -1.0L};
inline constexpr Cubic kSoaveRedlichKwong{0.42747L, 0.08664L, 0.480L, 1.574L, -0.176L, 1.0L, 0.0L};

// The fixture's constants of the ten components (Tc K, Pc kPa, acentric factor;
// tests/fixtures/published_components.cpp).
using Vec = std::array<long double, 10>;
inline constexpr Vec kTc{126.20L, 304.12L, 373.40L, 190.56L, 305.32L,
                         369.83L, 425.12L, 469.70L, 507.60L, 647.14L};
inline constexpr Vec kPc{3398.L, 7374.L, 8963.L, 4599.L, 4872.L,
                         4248.L, 3796.L, 3370.L, 3025.L, 22064.L};
inline constexpr Vec kOmega{0.037L, 0.225L, 0.090L, 0.011L, 0.099L,
                            0.152L, 0.200L, 0.252L, 0.300L, 0.344L};

// The cubic EQ in long double with the fixture's constants and no interaction parameters: the
// natural log of each component's fugacity coefficient in the phase of composition X, on the
// root of lower Gibbs energy.
inline Vec lnPhi(const Vec& x, long double t, long double p, const Cubic& eq = kPengRobinson) {
  constexpr long double r = 8.314462618L;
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
  for (long double z : {B * 1.0000001L, 1.5L + B}) {
    for (int k = 0; k < 200; ++k) z -= f(z) / df(z);
    if (!(z > B)) continue;
    Vec lp{};
    long double g = 0;
    for (std::size_t i = 0; i < 10; ++i) {
      lp[i] = b[i] / bm * (z - 1) - std::log(z - B) -
              A / (d * B) * (2 * sa[i] / am - b[i] / bm) *
                  std::log((2 * z + (eq.u + d) * B) / (2 * z + (eq.u - d) * B));
      if (x[i] > 0) g += x[i] * (std::log(x[i]) + lp[i]);
    }
    if (g < bestG) bestG = g, best = lp;
  }
  return best;
}

// The sum of the stationary trial phase of the tangent-plane test on feed Z reached by
// successive substitution from the trial W: above 1 the feed is unstable towards that phase,
// below 1 it is stable towards it (1 with W the feed's own composition: the trivial solution).
inline long double trialSum(const std::vector<double>& z, long double t, long double p, Vec w,
                            const Cubic& eq = kPengRobinson) {
  Vec zz{};
  for (std::size_t i = 0; i < 10; ++i) zz[i] = z[i];
  const Vec lz = lnPhi(zz, t, p, eq);
  long double sum = 0;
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

// The trial sum towards a water-rich liquid, started from nearly pure water.
inline long double waterTrialSum(const std::vector<double>& z, long double t, long double p,
                                 const Cubic& eq = kPengRobinson) {
  Vec w{};
  w.fill(1e-6L);
  w[9] = 1.0L;
  return trialSum(z, t, p, w, eq);
}

// The heavy condensate of the recorded answers: a little water in a gas rich in pentane and
// hexane.
inline const std::vector<double> kHeavyCondensate = {0.002, 0.010, 0.0,   0.250, 0.080,
                                                     0.120, 0.150, 0.180, 0.200, 0.008};

// The trial sum towards a hydrocarbon liquid, started from Wilson's K-values
// (ln K = ln(Pc / P) + 5.373 (1 + omega) (1 - Tc / T)).
inline long double hydrocarbonTrialSum(const std::vector<double>& z, long double t, long double p,
                                       const Cubic& eq) {
  Vec w{};
  for (std::size_t i = 0; i < 10; ++i) {
    w[i] = z[i] / (kPc[i] / p * std::exp(5.373L * (1 + kOmega[i]) * (1 - kTc[i] / t)));
  }
  return trialSum(z, t, p, w, eq);
}

// Where the trial sum F of the feed goes through 1 between LO and HI (either way), by
// bisection on the logarithm of the varied variable.
template <class F>
inline long double whereTrialSumIsOne(F f, long double lo, long double hi) {
  const bool rising = f(hi) > 1.0L;
  EXPECT_NE(f(lo) > 1.0L, rising) << "no crossing between " << lo << " and " << hi;
  for (int step = 0; step < 40; ++step) {
    const long double mid = std::sqrt(lo * hi);
    ((f(mid) > 1.0L) == rising ? hi : lo) = mid;
  }
  return std::sqrt(lo * hi);
}

}  // namespace saturation_test
