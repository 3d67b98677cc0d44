// EOSMR2, the mixing rule with a quadratic part and an asymmetric cube-root part, and its
// pair kernels EOSPRM and EOSAMX.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <tuple>
#include <vector>

#include "services/services.hpp"
#include "thermo/pure/cubic_eos.hpp"
#include "thermo/pure/eos_mixing.hpp"
#include "thermo/pure/kept_resets.hpp"

namespace pure {
namespace {

using eos_internal::AttractionSums;
using eos_internal::Jet;
using eos_internal::PairFactor;

// The exponent of G_ij is clamped to this magnitude.
constexpr double kCubeRootExponentLimit = 30.0;
// Cube-root derivative terms of smaller arguments are skipped.
constexpr double kVanishingTerm = 1e-25;

// The odd options yield tau and G, or one temperature derivative of both, in e1 and e2. The even
// ones yield 2 - k1 - k2 in e3, with its first derivative in e2 from option 4 on and its second in
// e1 at option 6.
enum Option : std::int32_t {
  kValues = 1,
  kSumValue = 2,
  kFirst = 3,
  kSumFirst = 4,
  kSecond = 5,
  kSumSecond = 6,
};

// tau_ij and G_ij of the ordered pair (1-based i != j) as Jets up to LEVEL.
void pairJets(std::int32_t i, std::int32_t j, const PairFactor& first, const PairFactor& second,
              std::span<const double> c1, std::span<const double> c2, std::int32_t level, Jet& tau,
              Jet& g) {
  const std::span<const double> k1 = first.k, k1T = first.kT, k1TT = first.kTT;
  const std::span<const double> k2 = second.k, k2T = second.kT, k2TT = second.kTT;
  std::int32_t k = 0;
  double unused = 0.0;
  // c1 goes in as cGreater and c2 as cLess, so c1 is the exponent factor of pairs with i > j and
  // c2 that of pairs with i < j. Each call fills one derivative order, and the derivative spans
  // are read only at the levels that need them.
  EOSPRM(i, j, k1, k2, c1, c2, k1T, k1TT, k2T, k2TT, kValues, k, tau.v, g.v, unused);
  tau.d = tau.dd = g.d = g.dd = 0.0;
  if (level >= 2) EOSPRM(i, j, k1, k2, c1, c2, k1T, k1TT, k2T, k2TT, kFirst, k, tau.d, g.d, unused);
  if (level >= 3) {
    EOSPRM(i, j, k1, k2, c1, c2, k1T, k1TT, k2T, k2TT, kSecond, k, tau.dd, g.dd, unused);
  }
}

// The real cube root carrying the sign, its derivatives skipped for a vanishing argument.
Jet signedCubeRoot(Jet u) {
  const double r = std::cbrt(u.v);
  // The derivatives divide by r squared and by u, so a zero argument must leave here. For u = 8, r
  // = 2, f1 = 1/12 and f2 = -1/144; for u = -8, r and f2 change sign.
  if (std::fabs(u.v) <= kVanishingTerm) return Jet{r, 0.0, 0.0};
  const double f1 = 1.0 / (3.0 * r * r);
  const double f2 = -2.0 * f1 / (3.0 * u.v);
  return eos_internal::chain(u, r, f1, f2);
}

// Scratch rows w_ij = cbrt(sqrt(a_j) tau_ij G_ij) and G_ij of one component i.
struct CubeRootRows {
  std::vector<Jet> w;
  std::vector<Jet> g;
};

}  // namespace

void EOSPRM(std::int32_t i, std::int32_t j, std::span<const double> k1, std::span<const double> k2,
            std::span<const double> cGreater, std::span<const double> cLess,
            std::span<const double> k1T, std::span<const double> k1TT, std::span<const double> k2T,
            std::span<const double> k2TT, std::int32_t option, std::int32_t& k, double& e1,
            double& e2, double& e3) {
  // A component with itself has tau = 0 and G = 1 at every temperature, and a pair sum of 2, which
  // halves to K_ii = 1. No pair array is read, since the packed storage has no diagonal.
  if (i == j) {
    switch (option) {
      case kValues:
        k = 0;
        e1 = 0.0;
        e2 = 1.0;
        break;
      case kSumValue:
        e3 = 2.0;
        break;
      case kFirst:
        k = 0;
        e1 = 0.0;
        e2 = 0.0;
        break;
      case kSumFirst:
        e3 = 2.0;
        e2 = 0.0;
        break;
      case kSecond:
        k = 0;
        e1 = 0.0;
        e2 = 0.0;
        break;
      case kSumSecond:
        e3 = 2.0;
        e2 = 0.0;
        e1 = 0.0;
        break;
      default:
        break;
    }
    return;
  }
  const std::size_t p = eos_internal::pairIndex(i, j);
  // The caller receives the packed position counted from 1, while p indexes the spans from 0.
  k = static_cast<std::int32_t>(p + 1);
  // tau = K1 - K2 for i < j (exponent c_less), K2 - K1 for i > j (exponent c_greater).
  const double sign = i < j ? 1.0 : -1.0;
  // The exponent is held within plus or minus 30, so G stays positive and finite: an exponent of
  // 50 gives exp(30).
  const auto gOf = [&](double alpha, double tau) {
    return std::exp(std::clamp(-alpha * tau, -kCubeRootExponentLimit, kCubeRootExponentLimit));
  };
  switch (option) {
    case kValues: {
      const double alpha = i < j ? cLess[p] : cGreater[p];
      // With k1 = 0.1 and k2 = 0.06, tau is 0.04 for i < j and -0.04 for i > j. The exponents
      // differ too, so G_ij and G_ji are in general two different numbers.
      const double tau = sign * (k1[p] - k2[p]);
      e1 = tau;
      e2 = gOf(alpha, tau);
      break;
    }
    case kSumValue:
      // The pair sum is symmetric in i and j, so it takes neither the sign nor an exponent.
      e3 = 2.0 - (k1[p] + k2[p]);
      break;
    case kFirst: {
      const double alpha = i < j ? cLess[p] : cGreater[p];
      const double g = gOf(alpha, sign * (k1[p] - k2[p]));
      const double tauT = sign * (k1T[p] - k2T[p]);
      e1 = tauT;
      // The exponent factor alpha is taken as constant in temperature, so G' = -alpha G tau'.
      e2 = -alpha * g * tauT;
      break;
    }
    case kSumFirst:
      e3 = 2.0 - (k1[p] + k2[p]);
      e2 = -(k1T[p] + k2T[p]);
      break;
    case kSecond: {
      const double alpha = i < j ? cLess[p] : cGreater[p];
      const double g = gOf(alpha, sign * (k1[p] - k2[p]));
      const double tauT = sign * (k1T[p] - k2T[p]);
      const double tauTT = sign * (k1TT[p] - k2TT[p]);
      e1 = tauTT;
      // Differentiating G' once more gives alpha^2 G tau'^2 from G itself and -alpha G tau'' from
      // tau'.
      e2 = alpha * alpha * g * tauT * tauT - alpha * g * tauTT;
      break;
    }
    case kSumSecond:
      e3 = 2.0 - (k1[p] + k2[p]);
      e2 = -(k1T[p] + k2T[p]);
      e1 = -(k1TT[p] + k2TT[p]);
      break;
    default:
      break;
  }
}

// Sums x_j w_ij into s1 and x_j G_ij into s2 over all j for one component i. OPTION picks the
// value, first or second temperature derivative, so a full Jet of both sums takes three calls. An
// option outside 1 to 3 leaves s1 and s2 as they were.
void EOSAMX(std::int32_t i, std::span<const double> sqrta, std::span<const double> x2T,
            std::span<const double> x2TT, std::span<const double> k1, std::span<const double> k1T,
            std::span<const double> k1TT, std::span<const double> k2, std::span<const double> k2T,
            std::span<const double> k2TT, std::span<const double> cGreater,
            std::span<const double> cLess, std::int32_t option, std::int32_t nc,
            std::span<const double> x, double& s1, double& s2) {
  if (option < 1 || option > 3) return;
  s1 = 0.0;
  s2 = 0.0;
  const std::int32_t level = option;  // option 2 needs first, option 3 second derivatives
  for (std::int32_t j = 1; j <= nc; ++j) {
    const auto jj = static_cast<std::size_t>(j - 1);
    if (j == i) {
      // For j = i, tau = 0 makes w vanish and G = 1 adds x_i to s2. Both are constant in
      // temperature, so the derivative options add nothing.
      if (option == 1) s2 += x[jj];
      continue;
    }
    Jet tau;
    Jet g;
    pairJets(i, j, {k1, k1T, k1TT}, {k2, k2T, k2TT}, cGreater, cLess, level, tau, g);
    Jet root{sqrta[jj], 0.0, 0.0};
    // sqrta holds the root while x2T and x2TT hold derivatives of a itself, so they are converted
    // first: for a = 4 and a' = 2 the root's derivative is 2 / (2 * 2) = 0.5.
    if (level >= 2) root.d = x2T[jj] / (2.0 * root.v);
    if (level >= 3) root.dd = (0.5 * x2TT[jj] - root.d * root.d) / root.v;
    const Jet w = signedCubeRoot(g * tau * root);
    if (option == 1) {
      s1 += x[jj] * w.v;
      s2 += x[jj] * g.v;
    } else if (option == 2) {
      s1 += x[jj] * w.d;
      s2 += x[jj] * g.d;
    } else {
      s1 += x[jj] * w.dd;
      s2 += x[jj] * g.dd;
    }
  }
}

namespace {

// Kept between calls so that a warm call allocates nothing; every problem open starts it
// again.
CubeRootRows cubeRootRows;

}  // namespace

// Reset by every problem open (registered by the layer's install, kept_resets.hpp).
void kept_values::eosMixCubeRoot() { cubeRootRows = {}; }

void EOSMR2(std::span<const double> sqrta, std::span<const double> aT, std::span<const double> aTT,
            std::span<const double> b, std::span<const double> k1, std::span<const double> k1T,
            std::span<const double> k1TT, std::span<const double> k2, std::span<const double> k2T,
            std::span<const double> k2TT, std::span<const double> c1, std::span<const double> c2,
            std::int32_t level, std::int32_t nc, std::span<const double> x, double t, double& am,
            double& amT, double& amTT, std::span<double> abar, std::span<double> abarT,
            std::span<double> abb, double& bm, double& bmT, double& bmTT, std::span<double> bbar,
            std::span<double> bbarT, std::span<double> bbb) {
  const MixingRequest q{sqrta, aT, aTT, b, level, nc, x, t, {k1, k1T, k1TT, k2, k2T, k2TT, c1, c2}};
  // The result starts from the caller's scalars, so those that the requested level does not write,
  // or all of them after an early return, come back unchanged. The tie below must list them in the
  // order of scalars().
  MixingResult r{am, amT, amTT, abar, abarT, abb, bm, bmT, bmTT, bbar, bbarT, bbb};
  cubeRootRule(q, r);
  std::tie(am, amT, amTT, bm, bmT, bmTT) = r.scalars();
}

// Builds the attraction as the sum of two parts in the shared sums. The roots and pair factors
// must be in place before addQuadratic, and both parts must have been added before finishMixture
// turns value, gradient and Hessian into the outputs.
void cubeRootRule(const MixingRequest& request, MixingResult& r) {
  if (request.level < 1 || request.nc < 1) return;
  const std::int32_t level = std::min<std::int32_t>(request.level, 4), nc = request.nc;
  const auto n = static_cast<std::size_t>(nc);
  const std::span<const double> sqrta = request.a, aT = request.aT, aTT = request.aTT,
                                x = request.x;
  const std::span<const double> k1 = request.pairs.k1, k1T = request.pairs.k1T,
                                k1TT = request.pairs.k1TT;
  const std::span<const double> k2 = request.pairs.k2, k2T = request.pairs.k2T,
                                k2TT = request.pairs.k2TT;
  const std::span<const double> c1 = request.pairs.c1, c2 = request.pairs.c2;
  constexpr const char* kName = "EOSMR2";
  eos_internal::checkMixtureArrays(kName, level, n, request, r);
  // One entry per unordered pair: three components need 3, a single component none.
  const std::size_t pairs = n * (n - 1) / 2;
  for (const auto& [array, what] :
       {std::pair{k1, "K1"}, std::pair{k2, "K2"}, std::pair{c1, "C1"}, std::pair{c2, "C2"}}) {
    eos_internal::requireLength(array, pairs, kName, what);
  }
  if (level >= 2) {
    eos_internal::requireLength(k1T, pairs, kName, "DK1/DT");
    eos_internal::requireLength(k2T, pairs, kName, "DK2/DT");
  }
  if (level >= 3) {
    eos_internal::requireLength(k1TT, pairs, kName, "D2K1/DT2");
    eos_internal::requireLength(k2TT, pairs, kName, "D2K2/DT2");
  }
  const bool hessian = level == 4;
  // Both parts add to what is there, so the value, the gradient and any Hessian must start from
  // zero.
  AttractionSums& sums = eos_internal::attractionSums(n, hessian);
  for (std::size_t i = 0; i < n; ++i) {
    sums.roots[i] = eos_internal::rootAttraction(i, sqrta, aT, aTT, level);
  }

  // 1. The quadratic part with K_ij = (2 - k1 - k2)/2 from the pair sums of EOSPRM.
  const std::int32_t sumOption = level >= 3 ? kSumSecond : (level == 2 ? kSumFirst : kSumValue);
  for (std::int32_t j = 2; j <= nc; ++j) {
    for (std::int32_t i = 1; i < j; ++i) {
      std::int32_t k = 0;
      Jet f;
      // The sum options return the value in e3 and the derivatives in e2 and e1, hence the
      // reversed order of the Jet's words.
      EOSPRM(i, j, k1, k2, c1, c2, k1T, k1TT, k2T, k2TT, sumOption, k, f.dd, f.d, f.v);
      if (level < 3) f.dd = 0.0;
      if (level < 2) f.d = 0.0;
      // Halving gives K_ij: k1 = 0.1 and k2 = 0.06 give 1.84, then 0.92.
      sums.pairs[eos_internal::pairIndex(i, j)] = 0.5 * f;
    }
  }
  eos_internal::addQuadratic(sums, x, hessian);

  // 2. The cube-root part sum_i X_i x_i N_i^3/D_i, N_i = sum_j x_j w_ij, D_i = sum_j x_j G_ij.
  CubeRootRows& rows = cubeRootRows;
  // One row serves every i in turn: each pass overwrites all n entries before it reads them.
  rows.w.assign(n, Jet{});
  rows.g.assign(n, Jet{});
  for (std::size_t i = 0; i < n; ++i) {
    const auto ii = static_cast<std::int32_t>(i + 1);
    Jet sumN;
    Jet sumD;
    // The three calls fill the value, first and second derivative words of N_i and D_i. With
    // non-negative fractions, not all zero, D_i is positive because every G is, and the divisions
    // below rely on that.
    EOSAMX(ii, sqrta, aT, aTT, k1, k1T, k1TT, k2, k2T, k2TT, c1, c2, 1, nc, x, sumN.v, sumD.v);
    if (level >= 2)
      EOSAMX(ii, sqrta, aT, aTT, k1, k1T, k1TT, k2, k2T, k2TT, c1, c2, 2, nc, x, sumN.d, sumD.d);
    if (level >= 3)
      EOSAMX(ii, sqrta, aT, aTT, k1, k1T, k1TT, k2, k2T, k2TT, c1, c2, 3, nc, x, sumN.dd, sumD.dd);
    for (std::size_t j = 0; j < n; ++j) {
      if (j == i) {
        rows.w[j] = Jet{};
        rows.g[j] = Jet{1.0, 0.0, 0.0};
        continue;
      }
      Jet tau;
      Jet g;
      pairJets(ii, static_cast<std::int32_t>(j + 1), {k1, k1T, k1TT}, {k2, k2T, k2TT}, c1, c2,
               level, tau, g);
      // The single terms of the sums above are needed again, because dN_i/dx_m = w_im and
      // dD_i/dx_m = G_im.
      rows.w[j] = signedCubeRoot(g * tau * sums.roots[j]);
      rows.g[j] = g;
    }
    const Jet xi = sums.roots[i] * x[i];  // s_i
    const Jet cubeOverD = sumN * sumN * sumN / sumD;
    // p is the derivative of N^3/D by N and -q that by D. For N = 2 and D = 4, N^3/D = 2, p = 3
    // and q = 0.5.
    const Jet p = 3.0 * sumN * sumN / sumD;
    const Jet q = cubeOverD / sumD;
    sums.value = sums.value + xi * cubeOverD;
    // The explicit factor x_i gives component i this extra term; the loop below adds what comes
    // through N_i and D_i.
    sums.gradient[i] = sums.gradient[i] + sums.roots[i] * cubeOverD;
    for (std::size_t m = 0; m < n; ++m) {
      sums.gradient[m] = sums.gradient[m] + xi * (p * rows.w[m] - q * rows.g[m]);
    }
    if (hessian) {
      // d2(x_i N^3/D)/dx_m dx_l times X_i.
      const double xr = sums.roots[i].v;
      const double nv = sumN.v;
      const double dv = sumD.v;
      for (std::size_t l = 0; l < n; ++l) {
        const double edge = xr * (p.v * rows.w[l].v - q.v * rows.g[l].v);
        // The product rule on the factor x_i fills row i and column i. At l = i both lines hit the
        // same entry, which rightly gives twice the edge.
        sums.h(i, l) += edge;
        sums.h(l, i) += edge;
        for (std::size_t m = 0; m < n; ++m) {
          const double wm = rows.w[m].v, wl = rows.w[l].v;
          const double gm = rows.g[m].v, gl = rows.g[l].v;
          // Second derivative of N^3/D through N and D. With N = 2, D = 4 and all w and G equal to
          // 1, the bracket is 3 - 1.5 + 0.25 = 1.75.
          sums.h(m, l) +=
              xi.v * (6.0 * nv * wm * wl / dv - 3.0 * nv * nv * (wm * gl + wl * gm) / (dv * dv) +
                      2.0 * nv * nv * nv * gm * gl / (dv * dv * dv));
        }
      }
    }
  }
  eos_internal::finishMixture(level, x, request.b, sums, r);
}

}  // namespace pure
