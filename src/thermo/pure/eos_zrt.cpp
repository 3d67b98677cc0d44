// EOSZRT: the root solver of the two-constant cubic equations of state, with the fugacity
// coefficients, their derivatives and the departure functions of the phase.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

#include "platform/platform.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "thermo/pure/cubic_eos.hpp"
#include "thermo/pure/eos_internal.hpp"
#include "thermo/pure/kept_resets.hpp"

namespace pure {

// The slope request of the fugacity routines, served at the exit of EOSZRT.
EosDebug EOSDBG;

// Reset by every problem open (registered by the layer's install, kept_resets.hpp).
void kept_values::eosZrt() { EOSDBG = {}; }

namespace {

using eos_internal::Family;

constexpr const char* kEosZrtName = "EOSZRT";
// The relative step tolerance of the root search.
constexpr double kZrtStepTolerance = 1e-15;
// Debug levels of the fugacity debug switch.
constexpr std::int32_t kRootLines = 1;
constexpr std::int32_t kStateDump = 4;

int reportUnit() { return services::IOUNIT.report; }

std::string_view phaseLabel(std::int32_t phase) { return phase == 1 ? "VAPOR " : "LIQUID"; }

void writeLine(const char* line) {
  platform::writeLine(reportUnit(), "");
  platform::writeLine(reportUnit(), line);
}

// The root lines of the search (fugacity debug switch above 1).
void rootLines(const eos_internal::RootSearch& r, std::int32_t phase) {
  char line[200];
  const std::string_view label = phaseLabel(phase);
  if (!r.deflated) {
    std::snprintf(line, sizeof line, " EOS ZROOT - ONE ROOT - Q IS NON-NEGATIVE%11sZZ=%13.5f %.*s",
                  "", r.z, static_cast<int>(label.size()), label.data());
    writeLine(line);
    return;
  }
  if (r.equalRoots) {
    std::snprintf(line, sizeof line, " EOS - ONE %.*s ROOT", static_cast<int>(label.size()),
                  label.data());
    writeLine(line);
    std::snprintf(line, sizeof line, " EOS ZROOT =%14.6E%14.6E%14.6E ZZ=%14.6E %.*s", r.z1, r.z2,
                  r.z3, r.deflatedDiscriminant, static_cast<int>(label.size()), label.data());
    platform::writeLine(reportUnit(), line);
    return;
  }
  std::snprintf(line, sizeof line, " EOS ZROOT =%13.5f%13.5f%13.5f ZZ=%14.6E %.*s", r.z1, r.z2,
                r.z3, r.z, static_cast<int>(label.size()), label.data());
  writeLine(line);
}

// The state dump of the exit (fugacity debug switch above 4 with a request).
void stateDump(std::int32_t request, double a, double b, double t, double p, double z, double u1,
               double u2) {
  const double r = services::kGasConstant;
  const double v = z * r * t / p;
  const double pCheck = r * t / (v - b) - a / ((v - u1 * b) * (v - u2 * b));
  char line[200];
  std::snprintf(line, sizeof line, " EOSTYP %1d A%14.7E B %14.7E", request % 10, a, b);
  writeLine(line);
  std::snprintf(line, sizeof line, " EOSTYP %1d T%8.2f P%9.1f Z%11.4f V%12.5f V/R%15.7f",
                request % 10, t, p, z, v, v / r);
  platform::writeLine(reportUnit(), line);
  std::snprintf(line, sizeof line, "%17sPCHK%9.1f PDIF%13.6E", "", pCheck, (pCheck - p) / p);
  platform::writeLine(reportUnit(), line);
}

// Whether Z is a positive finite number and the results of LEVEL are finite.
bool usable(double z, std::int32_t level, std::size_t n, std::span<const double> lnphi,
            std::span<const double> lnphiT, std::span<const double> lnphiP, double hr, double sr,
            double cpr) {
  const auto finite = [n](std::span<const double> v) {
    for (std::size_t i = 0; i < n; ++i) {
      if (!std::isfinite(v[i])) return false;
    }
    return true;
  };
  if (!(z > 0.0) || !std::isfinite(z) || !finite(lnphi)) return false;
  if (level >= 2 && !(std::isfinite(hr) && std::isfinite(sr) && finite(lnphiT) && finite(lnphiP))) {
    return false;
  }
  return level < 3 || std::isfinite(cpr);
}

// a != 0 ? x/a : 0 (a mixture without attraction).
double over(double x, double a) { return a != 0.0 ? x / a : 0.0; }

// The scalars of a level not asked for go back as they came, so the solve starts from the
// caller's values. Worked on as locals (no reloads around the array stores) and stored at the
// end.
struct Scalars {
  double z, zT, zP, hr, sr, cpr, cvr, cpcv;

  explicit Scalars(const RootResult& r)
      : z(r.z), zT(r.zT), zP(r.zP), hr(r.hr), sr(r.sr), cpr(r.cpr), cvr(r.cvr), cpcv(r.cpcv) {}
  void storeIn(RootResult& r) const {
    r.z = z;
    r.zT = zT;
    r.zP = zP;
    r.hr = hr;
    r.sr = sr;
    r.cpr = cpr;
    r.cvr = cvr;
    r.cpcv = cpcv;
  }
};

// 1. The arrays each level reads or writes hold at least N (N x N) values.
void checkLengths(const MixtureTerms& m, std::int32_t level, const RootResult& out, std::size_t n) {
  eos_internal::requireLength(m.abar, n, kEosZrtName, "ABAR");
  eos_internal::requireLength(m.bbar, n, kEosZrtName, "BBAR");
  eos_internal::requireLength(out.lnphi, n, kEosZrtName, "LNPHI");
  if (level >= 2) {
    eos_internal::requireLength(m.abarT, n, kEosZrtName, "ABART");
    eos_internal::requireLength(m.bbarT, n, kEosZrtName, "BBART");
    eos_internal::requireLength(out.lnphiT, n, kEosZrtName, "LNPHIT");
    eos_internal::requireLength(out.lnphiP, n, kEosZrtName, "LNPHIP");
  }
  if (level >= 4) {
    eos_internal::requireLength(m.abb, n * n, kEosZrtName, "ABB");
    eos_internal::requireLength(m.bbb, n * n, kEosZrtName, "BBB");
    eos_internal::requireLength(out.lnphiN, n * n, kEosZrtName, "LNPHIN");
    eos_internal::requireLength(out.hrn, n, kEosZrtName, "HRN");
    eos_internal::requireLength(out.zdn, n, kEosZrtName, "ZDN");
  }
}

// 2. The reduced cubic at (T, P): A = a P/(R T)^2, B = b P/(R T), s = u1 + u2, p = u1 u2.
struct ReducedCubic {
  double rt, ca, cb, s, pu;
  Family family;
  eos_internal::Cubic cubic;
};

ReducedCubic reduce(const MixtureTerms& m, const RootRequest& q) {
  ReducedCubic r;
  r.rt = services::kGasConstant * q.t;
  r.ca = m.a * q.p / (r.rt * r.rt);
  r.cb = m.b * q.p / r.rt;
  r.s = q.u1 + q.u2;
  r.pu = q.u1 * q.u2;
  r.family = eos_internal::recogniseFamily(q.u1, q.u2);
  r.cubic = eos_internal::plainCubic(r.ca, r.cb, r.s, r.pu);
  return r;
}

// 3-6. The root of the phase: the ideal-gas shortcut of the vapour, the search, the phase
// check and the pseudo-root. The pseudo-root's correction is added to every ln(phi).
struct Root {
  double z = 1.0;
  double lnCorrection = 0.0;
  std::int32_t status = kTrueRoot;
};

Root findRoot(const MixtureTerms& m, const RootRequest& q, const ReducedCubic& r,
              std::int32_t option, std::int32_t debug) {
  Root root;
  if (q.p <= eos_internal::kIdealPressure && q.phase == 1) return root;
  const eos_internal::RootSearch search =
      eos_internal::searchRoot(r.cubic, q.phase, kZrtStepTolerance);
  root.z = search.z;
  if (debug > kRootLines && r.ca > 0.0) rootLines(search, q.phase);
  if (option == 0 && r.family != Family::Other) {
    const eos_internal::PseudoRoot pseudo =
        eos_internal::pseudoRoot(root.z, q.phase, r.family, m.a, m.b, q.u1, q.u2, r.rt, q.p);
    if (pseudo.made) {
      root.z = pseudo.z;
      root.lnCorrection = pseudo.lnCorrection;
      root.status = kPseudoRoot;
    }
  }
  return root;
}

// The terms of ln(phi) that the derivatives use again: Z - B (kept positive) and its
// logarithm, A/B, the attraction term L, G = Z - 1 - ln(Z - B) + L, and 1/a, 1/b.
struct PhiTerms {
  double zb, lnZb, ratio, l, g, perA, perB;
};

// 7. Fugacity coefficients: ln phi_i = b_i (Z - 1 - L) + L a_i + L - ln(Z - B).
PhiTerms fugacityCoefficients(const MixtureTerms& m, const RootRequest& q, const ReducedCubic& r,
                              const Root& root, std::size_t n, std::span<double> lnphi) {
  const double z = root.z;
  PhiTerms f;
  f.zb = z - r.cb > 0.0 ? z - r.cb : eos_internal::kSmallestFreeVolume;
  f.lnZb = std::log(f.zb);
  f.ratio = m.b != 0.0 ? m.a / (m.b * r.rt) : 0.0;  // A/B
  f.l = eos_internal::attractionTerm(r.family, f.ratio, r.cb, z, q.u1, q.u2);
  f.g = z - 1.0 - f.lnZb + f.l;
  // ai = abar_i/a (0 without attraction) and bi = bbar_i/b through one division each.
  f.perA = over(1.0, m.a);
  f.perB = 1.0 / m.b;
  for (std::size_t i = 0; i < n; ++i) {
    const double ai = m.abar[i] * f.perA;
    const double bi = m.bbar[i] * f.perB;
    lnphi[i] = bi * (z - 1.0 - f.l) + f.l * ai + f.l - f.lnZb + root.lnCorrection;
  }
  return f;
}

// The temperature terms the heat capacities and the composition derivatives use again:
// a_T/a, b_T/b, the slope of the cubic at the root and Q = (Z - u1 B)(Z - u2 B).
struct SlopeTerms {
  double aTp, bTp, fp, q;
};

// dZ/dn_i times n from the reduced changes n dB/dn_i and n dA/dn_i (or their temperature
// analogues): the cubic's implicit derivative.
inline double rootChange(double ca, double cb, double s, double pu, double z, double fp, double dB,
                         double dA) {
  return ((ca + pu * cb * (3.0 * cb + 2.0)) * dB + dA * cb -
          (-(1.0 + s) * dB * z + (2.0 * (s + pu) * cb + s) * dB + dA) * z) /
         fp;
}

// 8. Temperature and pressure derivatives of Z and ln(phi), and the departures.
SlopeTerms temperatureAndPressure(const MixtureTerms& m, const RootRequest& q,
                                  const ReducedCubic& r, const PhiTerms& f, std::size_t n,
                                  Scalars& v, const RootResult& out) {
  const double z = v.z, t = q.t, p = q.p, ca = r.ca, cb = r.cb, b = m.b;
  const double u1 = q.u1, u2 = q.u2;
  const auto& cubic = r.cubic;
  SlopeTerms d;
  d.aTp = over(m.aT, m.a);
  d.bTp = m.bT / b;
  const double cAT = (d.aTp - 2.0 / t) * ca;
  const double cBT = (d.bTp - 1.0 / t) * cb;
  d.fp = cubic.slope(z);
  d.q = (z - u1 * cb) * (z - u2 * cb);
  v.zT = rootChange(ca, cb, r.s, r.pu, z, d.fp, cBT, cAT);
  v.zP = (r.pu * cb * cb * cb - 2.0 * cubic.c0 -
          ((cubic.c2 + 1.0) * z + (r.s + r.pu) * cb * cb + cubic.c1) * z) /
         (d.fp * p);
  // Everything the loop reads, as locals: the array stores cannot move them.
  const double zT = v.zT, zP = v.zP, a = m.a, aTp = d.aTp, bTp = d.bTp;
  const double perA = f.perA, perB = f.perB, zb = f.zb, l = f.l;
  const double lT = f.ratio * (cb * zT - cBT * z) / d.q;
  const double hT = aTp - bTp - 1.0 / t;  // dln(A/B)/dT
  const double caq = ca / d.q;
  const std::span<const double> abar = m.abar, abarT = m.abarT, bbar = m.bbar, bbarT = m.bbarT;
  const std::span<double> lnphiT = out.lnphiT, lnphiP = out.lnphiP;
  for (std::size_t i = 0; i < n; ++i) {
    const double ai = abar[i] * perA;
    const double bi = bbar[i] * perB;
    const double ei = ai + 1.0 - bi;
    lnphiT[i] = (bbarT[i] / b - bi * bTp) * (z - 1.0) + bi * zT + (cBT - zT) / zb +
                (l * hT + lT) * ei + l * (over(abarT[i], a) - ai * aTp - bbarT[i] / b + bi * bTp);
    lnphiP[i] = bi * zP + (cb / p - zP) / zb + caq * (zP - z / p) * ei;
  }
  const double pressureTerm = std::log(q.p0 / p);
  v.sr = f.lnZb - (d.aTp - d.bTp) * f.l * t + pressureTerm - (cb / f.zb - z * ca / d.q) * d.bTp * t;
  v.hr = f.g + v.sr - pressureTerm;
  return d;
}

// 9. Heat capacities. Cv: -T d2(A^r/R)/dT2 at constant volume, written in Z.
void heatCapacities(const MixtureTerms& m, const RootRequest& q, const ReducedCubic& r,
                    const PhiTerms& f, const SlopeTerms& d, Scalars& v) {
  const double z = v.z, t = q.t, p = q.p, ca = r.ca, cb = r.cb, s = r.s, pu = r.pu;
  const double u1 = q.u1, u2 = q.u2, aTp = d.aTp, bTp = d.bTp, qq = d.q;
  const double e = cb / f.zb;
  const double aTTp = over(m.aTT, m.a);
  const double bTTp = m.bTT / m.b;
  const double z1 = z - u1 * cb;
  const double z2 = z - u2 * cb;
  const double mixed = 2.0 * (aTp - bTp) * bTp + bTTp;
  v.cvr = t * t *
          (-((bTp * e + 2.0 / t) * bTp + bTTp) * e + f.l * (mixed - aTTp) + mixed * ca * z / qq +
           ca * z * cb * bTp * bTp * (s * z - 2.0 * pu * cb) / (qq * qq));
  const double rg = services::kGasConstant;
  const double y = p / rg;
  const double dPdT = (p / t) * ((y * m.bT / f.zb + 1.0) / f.zb -
                                 ((u2 / z2 + u1 / z1) * ca * m.bT + m.aT / r.rt) * y / qq);
  v.cpcv =
      t * dPdT * dPdT / ((1.0 / (f.zb * f.zb) - (z1 + z2) * (ca / qq) / qq) * (p / t) * y * rg);
  v.cpr = v.cpcv + v.cvr - 1.0;
}

// 10. Composition derivatives: n dZ/dn_i, n d(hr)/dn_i and n dln(phi_i)/dn_j.
void compositionDerivatives(const MixtureTerms& m, const RootRequest& q, const ReducedCubic& r,
                            const PhiTerms& f, const SlopeTerms& d, const Root& root, std::size_t n,
                            const RootResult& out) {
  // Everything the loops read, as locals: the array stores cannot move them.
  const double z = root.z, lnCorrection = root.lnCorrection, t = q.t, p = q.p;
  const double u1 = q.u1, u2 = q.u2, a = m.a, b = m.b;
  const double ca = r.ca, cb = r.cb, s = r.s, pu = r.pu, rt = r.rt;
  const double aTp = d.aTp, bTp = d.bTp, qq = d.q, fp = d.fp;
  const double zb = f.zb, l = f.l, g = f.g, perA = f.perA, perB = f.perB;
  const std::span<const double> abar = m.abar, abarT = m.abarT, abb = m.abb;
  const std::span<const double> bbar = m.bbar, bbarT = m.bbarT, bbb = m.bbb;
  const std::span<const double> lnphi = out.lnphi;
  const std::span<double> zdn = out.zdn, hrn = out.hrn, lnphiN = out.lnphiN;
  const double pr = p / rt;
  const double pr2 = p / (rt * rt);
  const double w = cb / zb - z * ca / qq;  // the covolume term of the departures
  for (std::size_t i = 0; i < n; ++i) {
    const double cBi = pr * bbar[i] - cb;
    const double cAi = pr2 * abar[i] - ca;
    zdn[i] = rootChange(ca, cb, s, pu, z, fp, cBi, cAi);
  }
  for (std::size_t i = 0; i < n; ++i) {
    const double ai = abar[i] * perA;
    const double bi = bbar[i] * perB;
    const double ei = ai + 1.0 - bi;
    const double cBi = pr * bbar[i] - cb;
    const double cAi = pr2 * abar[i] - ca;
    // n dL/dn_i, n d(aT/a)/dn_i, n d(bT/b)/dn_i and n dW/dn_i.
    const double lnphiCubic = lnphi[i] - lnCorrection;
    const double nL = lnphiCubic - g - zdn[i] + (zdn[i] - cBi) / zb;
    const double nATp = over(abarT[i], a) - ai * aTp;
    const double nBTp = bbarT[i] / b - bi * bTp;
    const double nq = (zdn[i] - u1 * cBi) * (z - u2 * cb) + (zdn[i] - u2 * cBi) * (z - u1 * cb);
    const double nW = cBi / zb - cb * (zdn[i] - cBi) / (zb * zb) - (zdn[i] * ca + z * cAi) / qq +
                      z * ca * nq / (qq * qq);
    hrn[i] =
        zdn[i] + nL * (1.0 - t * (aTp - bTp)) - t * l * (nATp - nBTp) - t * (nBTp * w + bTp * nW);
    for (std::size_t j = 0; j <= i; ++j) {
      const double aj = over(abar[j], a);
      const double bj = bbar[j] / b;
      const double cBj = pr * bbar[j] - cb;
      const double bij = bbb[j * n + i] / b - bi * bj;
      const double aij = over(abb[j * n + i], a) - ai * aj;
      const double value = (zdn[j] - (bj - 1.0) * z) * (ca / qq) * ei + bi * zdn[j] +
                           bij * (z - 1.0) + (cBj - zdn[j]) / zb + ((aj - bj) * ei + aij - bij) * l;
      lnphiN[j * n + i] = value;
      lnphiN[i * n + j] = value;
    }
  }
}

// 11. The slope request of the fugacity routines and the state dump.
void serveDebugRequest(const MixtureTerms& m, const RootRequest& q, const ReducedCubic& r, double z,
                       std::int32_t debug) {
  if (EOSDBG.request <= 0) return;
  if (debug > kStateDump) stateDump(EOSDBG.request, m.a, m.b, q.t, q.p, z, q.u1, q.u2);
  const double curvature = 6.0 * z + 2.0 * r.cubic.c2;
  if (EOSDBG.request == 1) EOSDBG.vapourSlot = curvature;
  if (EOSDBG.request == 2) EOSDBG.liquidSlot = curvature;
  EOSDBG.request = 0;
}

}  // namespace

std::int32_t cubicRoot(const MixtureTerms& m, const RootRequest& request, RootResult& out,
                       std::int32_t option) {
  const services::RoutineTimer timer(eos_internal::kTimingSlotEOSZRT, eos_internal::kKernelTiming);
  const std::int32_t debug = services::GDPOPT.diagnosticSwitch(eos_internal::kFugacityDebugSwitch);
  const std::int32_t level = request.level;
  const std::size_t n = request.nc > 0 ? static_cast<std::size_t>(request.nc) : 0;
  checkLengths(m, level, out, n);
  const ReducedCubic reduced = reduce(m, request);
  const Root root = findRoot(m, request, reduced, option, debug);
  Scalars v(out);
  v.z = root.z;
  const PhiTerms phi = fugacityCoefficients(m, request, reduced, root, n, out.lnphi);
  if (level >= 2) {
    const SlopeTerms slope = temperatureAndPressure(m, request, reduced, phi, n, v, out);
    if (level >= 3) heatCapacities(m, request, reduced, phi, slope, v);
    if (level >= 4) compositionDerivatives(m, request, reduced, phi, slope, root, n, out);
  }
  std::int32_t status = root.status;
  if (!usable(v.z, level, n, out.lnphi, out.lnphiT, out.lnphiP, v.hr, v.sr, v.cpr)) {
    status = kNoRoot;
  }
  serveDebugRequest(m, request, reduced, v.z, debug);
  v.storeIn(out);
  return status;
}

void EOSZRT(double a, double aT, double aTT, std::span<const double> abar,
            std::span<const double> abarT, std::span<const double> abb, double b, double bT,
            double bTT, std::span<const double> bbar, std::span<const double> bbarT,
            std::span<const double> bbb, std::int32_t phase, std::int32_t level, std::int32_t nc,
            double p, double p0, double u1, double u2, double t, double& z, double& zT, double& zP,
            std::span<double> lnphi, std::span<double> lnphiT, std::span<double> lnphiP,
            std::span<double> lnphiN, double& hr, double& sr, double& cpr, double& cvr,
            double& cpcv, std::span<double> hrn, std::span<double> zdn, std::int32_t option,
            std::int32_t& status) {
  const MixtureTerms m{a, aT, aTT, abar, abarT, abb, b, bT, bTT, bbar, bbarT, bbb};
  const RootRequest request{phase, level, nc, p, p0, u1, u2, t};
  RootResult r{z, zT, zP, lnphi, lnphiT, lnphiP, lnphiN, hr, sr, cpr, cvr, cpcv, hrn, zdn};
  status = cubicRoot(m, request, r, option);
  r.copyScalarsTo(z, zT, zP, hr, sr, cpr, cvr, cpcv);
}

}  // namespace pure
