// EOSMR7 and EOSMR4: the classical quadratic mixing rule with one pair factor K_ij, and
// the same rule with the extra term of one flagged component.
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>

#include "thermo/pure/cubic_eos.hpp"
#include "thermo/pure/eos_mixing.hpp"

namespace pure {
namespace {

using eos_internal::AttractionSums;
using eos_internal::Jet;
using eos_internal::PairFactor;
using eos_internal::PureAttraction;

// The flagged component's term counts only above this mole fraction.
constexpr double kFlaggedThreshold = 5e-7;
// theta = 1 - (T/Tw)^kThetaExponent.
constexpr double kThetaExponent = 0.8;

// Checks the pair factors and builds the classical sums of a(x, T).
AttractionSums& classicalSums(std::string_view routine, const PureAttraction& attraction,
                              const PairFactor& factor, std::int32_t level, std::size_t n,
                              std::span<const double> x) {
  const std::span<const double> sqrta = attraction.sqrta, aT = attraction.aT, aTT = attraction.aTT;
  const std::span<const double> k = factor.k, kT = factor.kT, kTT = factor.kTT;
  // One entry per pair i < j: 3 components need 3 values, while a single component needs none, so
  // empty pair arrays pass the checks below.
  const std::size_t pairs = n * (n - 1) / 2;
  eos_internal::requireLength(k, pairs, routine, "K");
  // The temperature derivatives of K are checked only from the level that reads them, so a caller
  // at level 1 may leave both arrays empty.
  if (level >= 2) eos_internal::requireLength(kT, pairs, routine, "DK/DT");
  if (level >= 3) eos_internal::requireLength(kTT, pairs, routine, "D2K/DT2");
  if (level == 1) {
    // Values only.
    AttractionSums& sums = eos_internal::valueSums(n);
    // Works straight from sqrt(a_i) and K; no Jets are built per component or pair on this path.
    eos_internal::addQuadraticValues(sums, sqrta, k, x);
    return sums;
  }
  AttractionSums& sums = eos_internal::attractionSums(n, level == 4);
  for (std::size_t i = 0; i < n; ++i) {
    sums.roots[i] = eos_internal::rootAttraction(i, sqrta, aT, aTT, level);
  }
  // The pair factors and the roots above must both be in place before addQuadratic, which is
  // handed only the sums and x.
  for (std::size_t p = 0; p < pairs; ++p) {
    sums.pairs[p] = eos_internal::pairValue(p, k, kT, kTT, level);
  }
  eos_internal::addQuadratic(sums, x, level == 4);
  return sums;
}

}  // namespace

void EOSMR7(std::span<const double> sqrta, std::span<const double> aT, std::span<const double> aTT,
            std::span<const double> b, std::span<const double> k, std::span<const double> kT,
            std::span<const double> kTT, std::int32_t level, std::int32_t nc,
            std::span<const double> x, double& am, double& amT, double& amTT,
            std::span<double> abar, std::span<double> abarT, std::span<double> abb, double& bm,
            double& bmT, double& bmTT, std::span<double> bbar, std::span<double> bbarT,
            std::span<double> bbb) {
  // The 0.0 fills the temperature slot, which the classical rule does not read.
  const MixingRequest q{sqrta, aT, aTT, b, level, nc, x, 0.0, {k, kT, kTT}};
  MixingResult r{am, amT, amTT, abar, abarT, abb, bm, bmT, bmTT, bbar, bbarT, bbb};
  classicalRule(q, r);
  // The six scalars travel back through the tuple, so the order here has to match that of
  // scalars().
  std::tie(am, amT, amTT, bm, bmT, bmTT) = r.scalars();
}

void EOSMR4(std::span<const double> sqrta, std::span<const double> aT, std::span<const double> aTT,
            std::span<const double> b, std::span<const double> k, std::span<const double> kT,
            std::span<const double> kTT, std::span<const double> c, std::int32_t w,
            std::int32_t level, std::int32_t nc, double t, double tw, std::span<const double> x,
            double& am, double& amT, double& amTT, std::span<double> abar, std::span<double> abarT,
            std::span<double> abb, double& bm, double& bmT, double& bmTT, std::span<double> bbar,
            std::span<double> bbarT, std::span<double> bbb) {
  const MixingRequest q{sqrta, aT, aTT, b, level, nc, x, t, {k, kT, kTT}};
  MixingResult r{am, amT, amTT, abar, abarT, abb, bm, bmT, bmTT, bbar, bbarT, bbb};
  flaggedRule(q, {c, w, tw}, r);
  std::tie(am, amT, amTT, bm, bmT, bmTT) = r.scalars();
}

void classicalRule(const MixingRequest& q, MixingResult& r) {
  const services::RoutineTimer timer(eos_internal::kTimingSlotEOSMR7, eos_internal::kKernelTiming);
  // Rejecting nc < 1 before the cast matters: a negative count would turn into a huge unsigned
  // size.
  if (q.level < 1 || q.level > 4 || q.nc < 1) return;
  const auto n = static_cast<std::size_t>(q.nc);
  eos_internal::checkMixtureArrays("EOSMR7", q.level, n, q, r);
  AttractionSums& sums = classicalSums("EOSMR7", {q.a, q.aT, q.aTT},
                                       eos_internal::firstFactor(q.pairs), q.level, n, q.x);
  eos_internal::finishMixture(q.level, q.x, q.b, sums, r);
}

void flaggedRule(const MixingRequest& q, const FlaggedTerm& f, MixingResult& r) {
  const std::int32_t level = q.level, nc = q.nc, w = f.w;
  if (level < 1 || level > 4 || nc < 1) return;
  const auto n = static_cast<std::size_t>(nc);
  const std::span<const double> x = q.x, c = f.c;
  eos_internal::checkMixtureArrays("EOSMR4", level, n, q, r);
  // The classical sums come first; the flagged term is then added to the same object, so
  // finishMixture sees both as one a(x, T).
  AttractionSums& sums =
      classicalSums("EOSMR4", {q.a, q.aT, q.aTT}, eos_internal::firstFactor(q.pairs), level, n, x);

  // The flagged component's term E = theta x_w^2 S, S = sum_i c_i x_i.
  if (w >= 1 && w <= nc && x[static_cast<std::size_t>(w - 1)] > kFlaggedThreshold) {
    // C is checked only once the term applies, so a call with w = 0 may pass it empty.
    eos_internal::requireLength(c, n, "EOSMR4", "C");
    const auto iw = static_cast<std::size_t>(w - 1);
    const double xw = x[iw];
    // The Jet is seeded with T/Tw and its slope 1/Tw, so theta carries its own temperature
    // derivatives. For T = 300 and Tw = 600, theta = 1 - 0.5^0.8 = 0.426 with slope -0.00153; it
    // is 0 at Tw and negative above.
    const Jet theta = 1.0 - eos_internal::pow(Jet{q.t / f.tw, 1.0 / f.tw, 0.0}, kThetaExponent);
    double s = 0.0;
    for (std::size_t i = 0; i < n; ++i) s += c[i] * x[i];
    sums.value = sums.value + theta * (xw * xw * s);
    // Every x_i enters through S; x_w also enters through the square, which the line after the
    // loop adds. With w = 1, x = (0.4, 0.6) and c = (0, 0.5), S = 0.3 and the gradient before
    // theta is (0.24, 0.08).
    for (std::size_t i = 0; i < n; ++i) {
      sums.gradient[i] = sums.gradient[i] + theta * (xw * xw * c[i]);
    }
    sums.gradient[iw] = sums.gradient[iw] + theta * (2.0 * xw * s);
    if (level == 4) {
      // The loop must not skip i = w: both lines then hit the same diagonal element and add 4
      // theta x_w c_w, which together with 2 theta S below makes the full second derivative in
      // x_w.
      for (std::size_t i = 0; i < n; ++i) {
        sums.h(i, iw) += theta.v * 2.0 * xw * c[i];
        sums.h(iw, i) += theta.v * 2.0 * xw * c[i];
      }
      sums.h(iw, iw) += theta.v * 2.0 * s;
    }
  }
  // Runs whether or not the flagged term was added; without it the result is the plain classical
  // rule.
  eos_internal::finishMixture(level, x, q.b, sums, r);
}

}  // namespace pure
