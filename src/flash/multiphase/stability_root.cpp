// The compressibility root of the stability test's cubic (STZROT) with ln(phi) and its
// composition derivatives.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <span>

#include "flash/multiphase/kept_resets.hpp"
#include "flash/multiphase/stability.hpp"
#include "services/services.hpp"
#include "services/work_stack.hpp"

namespace multiphase {

StabilityFugacities STBFUG;

namespace {

constexpr double kR = services::kGasConstant;
constexpr double kLowestPressure = 1.0e-6;  // kPa: a vapour there is ideal
constexpr double kZeroResidual = 1.0e-20;
constexpr double kRelativeStep = 1.0e-10;
constexpr double kAcceleration = 0.01;     // relative step below which the accelerated phase runs
constexpr std::int32_t kPhaseSteps = 200;  // cap of each search phase
constexpr std::int32_t kNoAttractionSteps = 50;

// The cubic f(Z) = Z^3 + c2 Z^2 + c1 Z + c0 and its slope.
struct Cubic {
  double c2, c1, c0;
  double f(double z) const { return ((z + c2) * z + c1) * z + c0; }
  double slope(double z) const { return (3.0 * z + 2.0 * c2) * z + c1; }
};

// Root without attraction: Newton from the first point above B + 1 where the slope exceeds
// 0.5.
double rootWithoutAttraction(const Cubic& c, double bb) {
  double z = bb + 1.0;
  for (std::int32_t k = 0; k < 1000 && c.slope(z) <= 0.5; ++k) z += 0.1;
  const double tol = (bb + 1.0) * kRelativeStep;
  for (std::int32_t k = 0; k < kNoAttractionSteps; ++k) {
    const double dz = c.f(z) / c.slope(z);
    if (!std::isfinite(dz) || std::abs(dz) <= tol || std::abs((z - dz) - z) <= tol) break;
    z -= dz;
    if (std::abs(dz / z) <= kRelativeStep) break;
  }
  return z;
}

// One root inside the bracket [lower, upper] from Z0: bracketed Newton steps while the slope
// is negative or the relative step above 1 %, then accelerated (Halley-like) steps.
double bracketedRoot(const Cubic& c, double z, double lower, double upper) {
  bool newtonPhase = true;
  for (std::int32_t k = 0; k < kPhaseSteps && newtonPhase; ++k) {
    const double f = c.f(z);
    if (std::abs(f) <= kZeroResidual) return z;
    (f > 0.0 ? upper : lower) = z;
    const double fp = c.slope(z);
    const double tol = z * kRelativeStep;
    double next = 0.5 * (lower + upper);
    if (fp > 0.0) {
      const double dz = f / fp;
      if (std::abs(dz) <= tol) return z;
      next = std::clamp(z - dz, lower, upper);
    }
    if (!std::isfinite(next)) next = 0.5 * (lower + upper);
    if (std::abs(next - z) <= tol) return z;
    const double step = z - next;
    z = next;
    newtonPhase = fp < 0.0 || std::abs(step / z) > kAcceleration;
  }
  for (std::int32_t k = 0; k < kPhaseSteps; ++k) {
    const double f = c.f(z);
    if (std::abs(f) <= kZeroResidual) return z;
    (f > 0.0 ? upper : lower) = z;
    const double fp = c.slope(z);
    const double delta = f / fp;
    const double dz = delta * (1.0 + (c.c2 + 3.0 * z) * delta / fp);
    const double tol = z * kRelativeStep;
    if (std::abs(dz) <= tol) return z;
    double next = z - dz;
    if (!std::isfinite(next)) {
      next = 0.5 * (lower + upper);
    } else if (next <= lower) {
      next = 0.5 * (z + lower);
    } else if (next >= upper) {
      next = 0.5 * (z + upper);
    }
    if (std::abs(next - z) <= tol) return z;
    z = next;
  }
  return z;
}

// The cubic's discriminant in the sign of the roots' search: D < 0, three distinct real roots.
double discriminant(const Cubic& c) {
  return (27.0 * c.c0 - (2.0 * (4.0 * c.c1 - c.c2 * c.c2) + c.c1) * 2.0 * c.c2) * c.c0 +
         c.c1 * c.c1 * (4.0 * c.c1 - c.c2 * c.c2);
}

// The roots of both selectors among up to three real roots, from one search: VAPOUR the
// largest in (B, B + 1], LIQUID the smallest in [B, B + 1); with one real root both are it.
void searchRoots(const Cubic& c, double aa, double bb, double& vapour, double& liquid) {
  if (aa <= 0.0) {
    vapour = liquid = rootWithoutAttraction(c, bb);
    return;
  }
  const double disc = discriminant(c);
  double lower = bb * 1.0000000001, upper = (bb + 1.0) * 0.9999999999;
  const double fb = c.f(bb);
  double z0 = 0.0;
  if (disc <= 0.0) {
    z0 = (bb + 1.0) - aa / (aa - fb);
  } else {
    const double zi = -c.c2 / 3.0;
    if (zi < bb || zi > bb + 1.0) {
      z0 = 0.5 * (lower + upper);
    } else {
      const double fi = c.f(zi);
      if (fi == 0.0) {
        vapour = liquid = zi;
        return;
      }
      if (fi < 0.0) {
        lower = zi;
        z0 = (bb + 1.0) - aa / ((aa - fi) / ((bb + 1.0) - zi));
      } else {
        upper = zi;
        z0 = bb - fb / ((fi - fb) / (zi - bb));
      }
    }
  }
  if (!std::isfinite(z0)) z0 = 0.5 * (lower + upper);
  const double z1 = bracketedRoot(c, z0, lower, upper);
  if (!(disc < 0.0)) {
    vapour = liquid = z1;
    return;
  }
  // The other two roots by deflation.
  const double pp = z1 + c.c2;
  const double q = services::RELCM2(z1, 0.0) == 0 ? 0.0 : -c.c0 / z1;
  const double e = pp * pp - 4.0 * q;
  double z2 = z1, z3 = z1;
  if (!(std::abs(e) < kZeroResidual) && e > 0.0) {
    const double r = std::copysign(std::sqrt(e), pp);
    z2 = -(pp + r) / 2.0;
    z3 = services::RELCM2(z2, 0.0) == 0 ? 0.0 : q / z2;
  }
  vapour = bb;
  for (const double r : {z1, z2, z3}) {
    if (r > vapour && r > bb && r <= bb + 1.0) vapour = r;
  }
  liquid = bb + 1.0;
  for (const double r : {z1, z2, z3}) {
    if (r < liquid && r >= bb && r < bb + 1.0) liquid = r;
  }
}

// The last cubic whose roots were searched and its roots. A trial phase is often evaluated
// twice at one composition (a step's end, then its derivatives; a phase on each of its
// roots): the second search is served from here, the same roots bit for bit.
struct LastRoots {
  std::array<std::uint64_t, 5> key{};
  double vapour = 0.0, liquid = 0.0;
  bool held = false;
};
LastRoots lastRoots;

void chooseRoots(const Cubic& c, double aa, double bb, double& vapour, double& liquid) {
  const std::array<std::uint64_t, 5> key{
      std::bit_cast<std::uint64_t>(c.c2), std::bit_cast<std::uint64_t>(c.c1),
      std::bit_cast<std::uint64_t>(c.c0), std::bit_cast<std::uint64_t>(aa),
      std::bit_cast<std::uint64_t>(bb)};
  LastRoots& last = lastRoots;
  if (last.held && last.key == key) {
    vapour = last.vapour;
    liquid = last.liquid;
    return;
  }
  searchRoots(c, aa, bb, vapour, liquid);
  last.key = key;
  last.vapour = vapour;
  last.liquid = liquid;
  last.held = true;
}

// The cubic of one mixture in reduced form, A = a P/(R T)^2 and B = b P/(R T).
struct ReducedCubic {
  double rt, aa, bb, u, w;
  Cubic c;
};

ReducedCubic reducedCubic(double a, double b, double s1, double s2, double t, double p) {
  const double rt = kR * t;
  const double aa = a * p / (rt * rt);
  const double bb = b * p / rt;
  const double u = s1 + s2, w = s1 * s2;
  return {rt,
          aa,
          bb,
          u,
          w,
          Cubic{-1.0 - bb * (1.0 + u), aa + u * bb + (u + w) * bb * bb,
                -(aa * bb + w * bb * bb * (1.0 + bb))}};
}

// ln(phi_i) = L d_i/a + L - ln(Z - B) + (Z - 1 - L) b_i/b at the root Z.
void lnPhiAtRoot(const ReducedCubic& r, double a, double b, std::span<const double> bi,
                 std::span<const double> d, double s1, double s2, double z, std::size_t nn,
                 std::span<double> lnphi) {
  const double zb = z - r.bb > 0.0 ? z - r.bb : 1.0e-20;
  const bool vanDerWaals = std::abs(r.u) < 1.0e-5 && std::abs(r.w) < 1.0e-5;
  const double e1 = z - s1 * r.bb, e2 = z - s2 * r.bb;
  const double l = vanDerWaals ? -r.aa / z : (r.aa / r.bb) / (s1 - s2) * std::log(e1 / e2);
  const double lnzb = std::log(zb);
  for (std::size_t i = 0; i < nn; ++i) {
    lnphi[i] = l * d[i] / a + l - lnzb + (z - 1.0 - l) * bi[i] / b;
  }
}

// STBFUG.m at the root Z: the composition derivatives for one mole, by the chain rule through
// A, B, Z and the component ratios q_i = abar_i/a (abar_i = d_i + a) and r_i = b_i/b:
//   ln phi_i = L (q_i - r_i) + r_i (Z - 1) - ln(Z - B)
//   dA/dn_j = (abar_j - 2a) P/(RT)^2, dB/dn_j = (b_j - b) P/(RT),
//   dabar_i/dn_j = 2 a_ij - abar_i, dZ/dn_j = -(f_A dA + f_B dB)/f_Z.
void derivativesAtRoot(const ReducedCubic& r, double a, double b, std::span<const double> bi,
                       std::span<const double> d, const ComponentMatrix& aij, double s1, double s2,
                       double p, double z, std::size_t nn) {
  noteComponentsEvaluated(static_cast<std::int32_t>(nn));
  const double bb = r.bb, aa = r.aa, u = r.u, w = r.w, rt = r.rt;
  const double zb = z - bb > 0.0 ? z - bb : 1.0e-20;
  const bool vanDerWaals = std::abs(u) < 1.0e-5 && std::abs(w) < 1.0e-5;
  const double e1 = z - s1 * bb, e2 = z - s2 * bb;
  const double l = vanDerWaals ? -aa / z : (aa / bb) / (s1 - s2) * std::log(e1 / e2);
  const double fa = z - bb;
  const double fbb =
      -(1.0 + u) * z * z + (u + 2.0 * (u + w) * bb) * z - (aa + w * (2.0 * bb + 3.0 * bb * bb));
  const double fz = r.c.slope(z);
  double la = 0.0, lz = 0.0, lb = 0.0;
  if (vanDerWaals) {
    la = -1.0 / z;
    lz = aa / (z * z);
  } else {
    la = l / aa;
    lz = aa / (e1 * e2);
    lb = -l / bb - aa * z / (bb * e1 * e2);
  }
  const double pa = p / (rt * rt), pb = p / rt;
  // Each component's own terms, once: those of a column (dZ, dL, dabar's mixture part,
  // b_j - b and the last term's quotient) and those of a row (abar_i, q_i, r_i). Written
  // before they are read.
  struct Terms {
    std::array<double, kLda> dz, dl, damix, bd, tail, abar, q, rr;
  };
  const services::WorkFrame<Terms> frame;
  // Named references, not a structured binding: the element lambda below captures them.
  Terms& terms = *frame;
  auto &dz = terms.dz, &dl = terms.dl, &damix = terms.damix, &bd = terms.bd;
  auto &tail = terms.tail, &abar = terms.abar, &q = terms.q, &rr = terms.rr;
  for (std::size_t j = 0; j < nn; ++j) {
    const double da = (d[j] + a - 2.0 * a) * pa;
    const double db = (bi[j] - b) * pb;
    dz[j] = -(fa * da + fbb * db) / fz;
    dl[j] = lz * dz[j] + la * da + lb * db;
    damix[j] = d[j] + a - 2.0 * a;
    bd[j] = bi[j] - b;
    tail[j] = (dz[j] - db) / zb;
    abar[j] = d[j] + a;
    q[j] = abar[j] / a;
    rr[j] = bi[j] / b;
  }
  const double aa2 = a * a, b2 = b * b;
  const auto element = [&](std::size_t i, std::size_t j) {
    const double dabar = 2.0 * aij(i, j) - abar[i];
    const double dq = dabar / a - abar[i] * damix[j] / aa2;
    const double dr = -bi[i] * bd[j] / b2;
    return (q[i] - rr[i]) * dl[j] + l * (dq - dr) + dr * (z - 1.0) + rr[i] * dz[j] - tail[j];
  };
  // Symmetric by construction; each pair stores the mean of its two elements, so that
  // rounding leaves it exactly so.
  for (std::size_t i = 0; i < nn; ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      const double mean = 0.5 * (element(i, j) + element(j, i));
      STBFUG.m(i, j) = mean;
      STBFUG.m(j, i) = mean;
    }
    STBFUG.m(i, i) = element(i, i);
  }
}

}  // namespace

void kept_values::stabilityRoot() { lastRoots = {}; }

void STZROT(double a, double b, std::span<const double> bi, std::span<const double> d,
            const ComponentMatrix& aij, double s1, double s2, double t, double p,
            std::int32_t phase, std::int32_t level, std::int32_t n, double& z,
            std::span<double> lnphi) {
  ++THMISC.rootEvaluations;
  const auto nn = static_cast<std::size_t>(std::clamp(n, 0, kStabilityComponents));
  const ReducedCubic r = reducedCubic(a, b, s1, s2, t, p);
  if (p <= kLowestPressure && phase == kVapourRoot) {
    z = 1.0;
  } else {
    double vapour = 0.0, liquid = 0.0;
    chooseRoots(r.c, r.aa, r.bb, vapour, liquid);
    z = phase == kVapourRoot ? vapour : liquid;
  }
  lnPhiAtRoot(r, a, b, bi, d, s1, s2, z, nn, lnphi);
  copyFirst(lnphi, nn, STBFUG.lnphi);
  if (level < kCompositionLevel) return;
  derivativesAtRoot(r, a, b, bi, d, aij, s1, s2, p, z, nn);
}

bool cubicOneRoot(double a, double b, double s1, double s2, double t, double p) {
  if (p <= kLowestPressure) return false;
  const ReducedCubic r = reducedCubic(a, b, s1, s2, t, p);
  return r.aa <= 0.0 || !(discriminant(r.c) < 0.0);
}

bool cubicSingleRoot(double a, double b, double s1, double s2, double t, double p) {
  if (cubicOneRoot(a, b, s1, s2, t, p)) return true;
  if (p <= kLowestPressure) return false;
  // Three real roots by the coefficients, but two of them may lie at or below the covolume,
  // where no phase is: the search's two selectors then meet on the one root above it.
  constexpr double kSameSearchedRoot = 1.0e-7;
  const ReducedCubic r = reducedCubic(a, b, s1, s2, t, p);
  double vapour = 0.0, liquid = 0.0;
  chooseRoots(r.c, r.aa, r.bb, vapour, liquid);
  return !(vapour - liquid > kSameSearchedRoot * vapour);
}

void cubicBothRoots(double a, double b, std::span<const double> bi, std::span<const double> d,
                    const ComponentMatrix& aij, double s1, double s2, double t, double p,
                    std::int32_t level, std::int32_t n, std::span<const double> x,
                    std::span<double> lnphiV, std::span<double> lnphiL, BothRoots& out) {
  ++THMISC.rootEvaluations;
  const auto nn = static_cast<std::size_t>(std::clamp(n, 0, kStabilityComponents));
  const ReducedCubic r = reducedCubic(a, b, s1, s2, t, p);
  double vapour = 0.0, liquid = 0.0;
  chooseRoots(r.c, r.aa, r.bb, vapour, liquid);
  if (p <= kLowestPressure) vapour = 1.0;
  const auto gibbs = [&](std::span<const double> v) {
    double g = 0.0;
    for (std::size_t i = 0; i < nn; ++i) g += x[i] * v[i];
    return g;
  };
  lnPhiAtRoot(r, a, b, bi, d, s1, s2, vapour, nn, lnphiV);
  out.zv = vapour;
  out.gv = gibbs(lnphiV);
  out.zl = liquid;
  if (liquid == vapour) {
    copyFirst(lnphiV, nn, lnphiL);
    out.gl = out.gv;
  } else {
    lnPhiAtRoot(r, a, b, bi, d, s1, s2, liquid, nn, lnphiL);
    out.gl = gibbs(lnphiL);
  }
  // Ties go to the liquid-like root.
  out.liquid = !(out.gv < out.gl);
  const double z = out.liquid ? liquid : vapour;
  copyFirst(out.liquid ? lnphiL : lnphiV, nn, STBFUG.lnphi);
  if (level < kCompositionLevel) return;
  derivativesAtRoot(r, a, b, bi, d, aij, s1, s2, p, z, nn);
}

// The stability test's counters (stability.hpp), raised by the evaluations here and in
// stability_eos.cpp.
StabilityCounters THMISC;

// The most components evaluated since the last open (componentsEvaluated); the open's last
// reset (kept_values::evaluatedComponents) starts it again once every area is cleared.
namespace {

std::size_t evaluatedSinceOpen = 0;

}  // namespace

std::size_t componentsEvaluated() { return evaluatedSinceOpen; }
void noteComponentsEvaluated(std::int32_t n) {
  evaluatedSinceOpen = std::max(evaluatedSinceOpen, stabilityCount(n));
}

void kept_values::evaluatedComponents() { evaluatedSinceOpen = 0; }

}  // namespace multiphase
