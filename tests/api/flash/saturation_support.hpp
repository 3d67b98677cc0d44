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
#include "saturation_reference.hpp"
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
