// ACTSTR: activity coefficients of the group-contribution model with its combinatorial
// variants and the free-volume term, with temperature and composition derivatives.
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "services/services.hpp"
#include "thermo/pure/activity_kernels.hpp"
#include "thermo/pure/eos_internal.hpp"
#include "thermo/pure/kept_resets.hpp"

namespace pure {
namespace {

constexpr const char* kGroupActivityName = "ACTSTR";
// Entries are nu * kEntryScale + subgroup.
constexpr std::int32_t kEntryScale = 10000;
// Coordination number over two.
constexpr double kHalfCoordination = 5.0;
// Free-volume constants: 15.17 * 1.28, c = 1.1 (3c = 3.3) and the cube-root exponent.
constexpr double kReducedVolumeScale = 19.4176;
constexpr double kFreeVolumeC = 1.1;
constexpr double kFreeVolume3C = 3.3;
constexpr double kCubeRoot = 0.333333;
constexpr std::int32_t kFreeVolumeVariant = 4;

// The subgroup data of the call, with the interaction factors of two subgroups.
struct Groups {
  std::size_t m = 0;
  std::size_t ng = 0;
  std::span<const double> qk;
  std::span<const std::int32_t> mainGroup;
  std::span<const double> psi, dpsi, d2psi;

  std::size_t at(std::size_t a, std::size_t b) const {
    return static_cast<std::size_t>(mainGroup[b] - 1) * ng +
           static_cast<std::size_t>(mainGroup[a] - 1);
  }
  bool shared(std::size_t a, std::size_t b) const { return mainGroup[a] == mainGroup[b]; }
  // Psi(main(a), main(b)) of the S sums: 1 (derivatives 0) within one main group.
  double sPsi(std::size_t a, std::size_t b) const { return shared(a, b) ? 1.0 : psi[at(a, b)]; }
  double sDpsi(std::size_t a, std::size_t b) const { return shared(a, b) ? 0.0 : dpsi[at(a, b)]; }
  double sD2psi(std::size_t a, std::size_t b) const { return shared(a, b) ? 0.0 : d2psi[at(a, b)]; }
};

// Sums and ln Gamma of the subgroups of SET for the area fractions THETA.
struct GroupTerms {
  std::vector<double> s, ds, d2s, lnG, dlnG, d2lnG;
  void resize(std::size_t m) {
    for (auto* v : {&s, &ds, &d2s, &lnG, &dlnG, &d2lnG}) v->assign(m, 0.0);
  }
};

// S_k = sum_m Theta_m Psi(m, k); ln Gamma_k = Q_k [1 - ln S_k - sum_m Theta_m Psi(k, m)/S_m],
// with the first and (when SECOND) second temperature derivatives.
void groupTerms(const Groups& gr, const std::vector<std::size_t>& set,
                std::span<const double> theta, bool second, GroupTerms& out) {
  for (const std::size_t k : set) {
    double s = 0.0, ds = 0.0, d2s = 0.0;
    for (const std::size_t m : set) {
      s += theta[m] * gr.sPsi(m, k);
      ds += theta[m] * gr.sDpsi(m, k);
      if (second) d2s += theta[m] * gr.sD2psi(m, k);
    }
    out.s[k] = s;
    out.ds[k] = ds;
    out.d2s[k] = d2s;
  }
  for (const std::size_t k : set) {
    double sum = 0.0, dsum = 0.0, d2sum = 0.0;
    for (const std::size_t m : set) {
      const double p = gr.psi[gr.at(k, m)];
      const double dp = gr.dpsi[gr.at(k, m)];
      const double sm = out.s[m];
      sum += theta[m] * p / sm;
      dsum += (dp - p * out.ds[m] / sm) * theta[m] / sm;
      if (second) {
        const double d2p = gr.d2psi[gr.at(k, m)];
        d2sum +=
            theta[m] * (d2p / sm - 2.0 * dp * out.ds[m] / (sm * sm) - p * out.d2s[m] / (sm * sm) +
                        2.0 * p * out.ds[m] * out.ds[m] / (sm * sm * sm));
      }
    }
    const double sk = out.s[k];
    out.lnG[k] = gr.qk[k] * (1.0 - std::log(sk) - sum);
    out.dlnG[k] = -gr.qk[k] * (out.ds[k] / sk + dsum);
    if (second) {
      out.d2lnG[k] = -gr.qk[k] * (out.d2s[k] / sk - out.ds[k] * out.ds[k] / (sk * sk) + d2sum);
    }
  }
}

// Area fractions Theta_k = Q_k X_k / sum Q X of the group amounts over SET.
void areaFractions(const Groups& gr, const std::vector<std::size_t>& set,
                   std::span<const double> amounts, std::span<double> theta) {
  double total = 0.0;
  for (const std::size_t k : set) total += amounts[k];
  double area = 0.0;
  for (const std::size_t k : set) area += gr.qk[k] * amounts[k] / total;
  for (const std::size_t k : set) theta[k] = gr.qk[k] * amounts[k] / total / area;
}

// The work arrays of ACTSTR, kept between calls so that a warm call allocates nothing;
// every problem open starts them again.
struct ActstrWork {
  GroupTerms terms;
  std::vector<std::size_t> set;
  std::vector<double> pureSecond;
  std::vector<double> fvSlope;
  std::vector<double> dS;
  std::vector<double> dLnG;
};
ActstrWork actstrWork;

}  // namespace

// Reset by every problem open (registered by the layer's install, kept_resets.hpp).
void kept_values::groupActivity() { actstrWork = {}; }

namespace {

// One ACTSTR call: the inputs, the count table nu_k(i) in the integer work and the views of
// the real work (Theta, the group amounts, the pure totals, dTheta).
struct GroupCall {
  std::size_t nc = 0, mm = 0;
  Groups gr;
  bool second = false;
  std::int32_t variant = 0;
  std::span<const double> x, q, r, r2, molarMass, liquidDensity;
  std::span<std::int32_t> integerWork;
  std::span<double> theta, amounts, totals, dTheta;

  std::int32_t& nu(std::size_t k, std::size_t i) const { return integerWork[2 * mm + k * nc + i]; }
  bool freeVolume() const { return variant == kFreeVolumeVariant; }
};

// The mixture sums of the combinatorial part.
struct MixtureSums {
  double sq = 0.0, sr = 0.0, sr2 = 0.0, sumX = 0.0;
};

// The reduced volume of the mixture and its cube root for the free-volume term.
struct FreeVolume {
  double volume = 0.0;  // sum x_i M_i/rho_i
  double vm = 0.0, sm = 0.0;
};

// The steps of ACTSTR, defined after it.
void checkGroupArrays(const GroupCall& c, std::span<const double> qk,
                      std::span<const std::int32_t> entryCount, std::span<const double> lngam,
                      std::span<const double> dlngdt, std::span<const double> dlngdx,
                      std::int32_t nder, std::span<const double> realWork);
void countGroups(const GroupCall& c, std::span<const std::int32_t> entryCount,
                 std::span<const std::int32_t> entries);
void pureGroupTerms(const GroupCall& c, std::span<double> lngam, std::span<double> dlngdt,
                    std::vector<double>& pureSecond);
void mixtureGroupTerms(const GroupCall& c);
double combinatorial(const GroupCall& c, const MixtureSums& sums, std::size_t i);
double residualAndCombinatorial(const GroupCall& c, const MixtureSums& sums, const FreeVolume& fv,
                                std::span<double> lngam, std::span<double> dlngdt);
void groupCompositionTerms(const GroupCall& c, const MixtureSums& sums, double areaTotal,
                           std::size_t j);
void compositionDerivatives(const GroupCall& c, const MixtureSums& sums, const FreeVolume& fv,
                            std::size_t ld, std::span<double> dlngdx);

}  // namespace

void ACTSTR(std::int32_t& status, std::int32_t nder, std::int32_t n, std::span<const double> x,
            std::span<double> lngam, std::span<double> dlngdt, std::span<double> dlngdx,
            std::int32_t m, std::int32_t ng, std::span<const double> q, std::span<const double> r,
            std::span<const double> r2, std::span<const double> qk,
            std::span<const std::int32_t> mainGroup, std::span<const std::int32_t> entryCount,
            std::span<const std::int32_t> entries, std::span<const double> psi,
            std::span<const double> dpsi, std::int32_t integerWorkLength,
            std::span<std::int32_t> integerWork, std::int32_t realWorkLength,
            std::span<double> realWork, std::int32_t variant, std::span<const double> molarMass,
            std::span<const double> liquidDensity, std::span<const double> d2psi, double& gTT) {
  status = 0;
  if (n < 1 || m < 1) return;
  GroupCall c;
  c.nc = static_cast<std::size_t>(n);
  c.mm = static_cast<std::size_t>(m);
  c.gr = Groups{c.mm, static_cast<std::size_t>(ng), qk, mainGroup, psi, dpsi, d2psi};
  c.second = !d2psi.empty();
  c.variant = variant;
  c.x = x;
  c.q = q;
  c.r = r;
  c.r2 = r2;
  c.molarMass = molarMass;
  c.liquidDensity = liquidDensity;
  c.integerWork = integerWork;
  checkGroupArrays(c, qk, entryCount, lngam, dlngdt, dlngdx, nder, realWork);
  for (std::size_t k = 0; k < integerWork.size() && k < static_cast<std::size_t>(integerWorkLength);
       ++k)
    integerWork[k] = 0;
  for (std::size_t k = 0; k < realWork.size() && k < static_cast<std::size_t>(realWorkLength); ++k)
    realWork[k] = 0.0;

  // The count table nu_k(i) and the sections of the real work.
  countGroups(c, entryCount, entries);
  const std::size_t nc = c.nc, mm = c.mm;
  c.theta = realWork.subspan(0, mm);
  c.amounts = realWork.subspan(5 * mm, mm);
  c.totals = realWork.subspan(6 * mm, nc);
  c.dTheta = realWork.subspan(7 * mm + nc, mm);
  actstrWork.terms.resize(mm);
  actstrWork.pureSecond.assign(nc, 0.0);

  // 1. Mixture sums.
  MixtureSums sums;
  for (std::size_t i = 0; i < nc; ++i) {
    sums.sq += x[i] * q[i];
    sums.sr += x[i] * r[i];
    if (variant == 2) sums.sr2 += x[i] * r2[i];
    sums.sumX += x[i];
  }

  // 2. The pure components' group terms.
  pureGroupTerms(c, lngam, dlngdt, actstrWork.pureSecond);

  // 3-4. The mixture's group terms over all subgroups.
  mixtureGroupTerms(c);

  // 5-6. Residual part, combinatorial part and the free-volume term.
  FreeVolume fv;
  if (c.freeVolume()) {
    eos_internal::requireLength(molarMass, nc, kGroupActivityName, "MOLAR MASS");
    eos_internal::requireLength(liquidDensity, nc, kGroupActivityName, "LIQUID DENSITY");
    for (std::size_t i = 0; i < nc; ++i) fv.volume += x[i] * molarMass[i] / liquidDensity[i];
  }
  fv.vm = fv.volume / (kReducedVolumeScale * sums.sr);  // reduced volume of the mixture
  fv.sm = std::pow(fv.vm, kCubeRoot);
  const double curvature = residualAndCombinatorial(c, sums, fv, lngam, dlngdt);
  gTT = c.second ? curvature : 0.0;
  if (nder <= 1) return;

  // 7. The composition derivatives.
  compositionDerivatives(c, sums, fv, static_cast<std::size_t>(nder), dlngdx);
}

namespace {

// Checks the arrays of a call with N components, M subgroups and NG main groups.
void checkGroupArrays(const GroupCall& c, std::span<const double> qk,
                      std::span<const std::int32_t> entryCount, std::span<const double> lngam,
                      std::span<const double> dlngdt, std::span<const double> dlngdx,
                      std::int32_t nder, std::span<const double> realWork) {
  using eos_internal::requireLength;
  const std::size_t nc = c.nc, mm = c.mm, ng2 = c.gr.ng * c.gr.ng;
  for (const auto& [a, what] : {std::pair{c.x, "X"}, std::pair{c.q, "Q"}, std::pair{c.r, "R"}}) {
    requireLength(a, nc, kGroupActivityName, what);
  }
  requireLength(qk, mm, kGroupActivityName, "QK");
  requireLength(c.gr.mainGroup, mm, kGroupActivityName, "MAIN GROUPS");
  requireLength(entryCount, nc, kGroupActivityName, "ENTRY COUNTS");
  requireLength(c.gr.psi, ng2, kGroupActivityName, "PSI");
  requireLength(c.gr.dpsi, ng2, kGroupActivityName, "DPSI");
  if (c.second) requireLength(c.gr.d2psi, ng2, kGroupActivityName, "D2PSI");
  if (c.variant == 2) requireLength(c.r2, nc, kGroupActivityName, "R2");
  requireLength(lngam, nc, kGroupActivityName, "LNGAM");
  requireLength(dlngdt, nc, kGroupActivityName, "DLNGDT");
  if (nder > 1)
    requireLength(dlngdx, static_cast<std::size_t>(nder) * (nc - 1) + nc, kGroupActivityName,
                  "DLNGDX");
  requireLength(c.integerWork, 2 * mm + mm * nc, kGroupActivityName, "INTEGER WORK");
  requireLength(realWork, nc + 9 * mm, kGroupActivityName, "REAL WORK");
}

// The count table nu_k(i) from the components' entries.
void countGroups(const GroupCall& c, std::span<const std::int32_t> entryCount,
                 std::span<const std::int32_t> entries) {
  std::size_t next = 0;
  for (std::size_t i = 0; i < c.nc; ++i) {
    eos_internal::requireLength(entries, next + static_cast<std::size_t>(entryCount[i]),
                                kGroupActivityName, "ENTRIES");
    for (std::int32_t e = 0; e < entryCount[i]; ++e, ++next) {
      const std::int32_t entry = entries[next];
      c.nu(static_cast<std::size_t>(entry % kEntryScale - 1), i) += entry / kEntryScale;
    }
  }
}

// Step 2: sum_k nu_k(i) ln Gamma_k of each pure component into LNGAM, DLNGDT and the second
// derivatives into PURESECOND.
void pureGroupTerms(const GroupCall& c, std::span<double> lngam, std::span<double> dlngdt,
                    std::vector<double>& pureSecond) {
  GroupTerms& terms = actstrWork.terms;
  std::vector<std::size_t>& set = actstrWork.set;
  for (std::size_t i = 0; i < c.nc; ++i) {
    set.clear();
    for (std::size_t k = 0; k < c.mm; ++k) {
      if (c.nu(k, i) > 0) set.push_back(k);
      c.amounts[k] = c.nu(k, i);
      c.totals[i] += c.nu(k, i);
    }
    areaFractions(c.gr, set, c.amounts, c.theta);
    groupTerms(c.gr, set, c.theta, c.second, terms);
    lngam[i] = dlngdt[i] = 0.0;
    for (const std::size_t k : set) {
      lngam[i] += c.nu(k, i) * terms.lnG[k];
      dlngdt[i] += c.nu(k, i) * terms.dlnG[k];
      if (c.second) pureSecond[i] += c.nu(k, i) * terms.d2lnG[k];
    }
  }
}

// Steps 3-4: the mixture's group terms over all subgroups.
void mixtureGroupTerms(const GroupCall& c) {
  std::vector<std::size_t>& set = actstrWork.set;
  set.clear();
  for (std::size_t k = 0; k < c.mm; ++k) {
    set.push_back(k);
    c.amounts[k] = 0.0;
    for (std::size_t i = 0; i < c.nc; ++i) c.amounts[k] += c.x[i] * c.nu(k, i);
  }
  areaFractions(c.gr, set, c.amounts, c.theta);
  groupTerms(c.gr, set, c.theta, c.second, actstrWork.terms);
}

// The combinatorial part of component I.
double combinatorial(const GroupCall& c, const MixtureSums& sums, std::size_t i) {
  const double omega = c.r[i] / sums.sr;
  if (!(omega > 0.0)) return 0.0;
  double comb = std::log(omega) + 1.0 - omega;
  if (c.variant != 1) {
    const double p =
        c.variant == 2 ? sums.sq * (c.r2[i] / sums.sr2) / c.q[i] : sums.sq * omega / c.q[i];
    comb -= kHalfCoordination * c.q[i] * (std::log(p) + 1.0 - p);
  }
  return comb;
}

// Steps 5-6: residual part, combinatorial part and the free-volume term into LNGAM and
// DLNGDT; the slopes dFV_i/dv_m into the work; returns the curvature sum x_i d2res_i/dT2.
double residualAndCombinatorial(const GroupCall& c, const MixtureSums& sums, const FreeVolume& fv,
                                std::span<double> lngam, std::span<double> dlngdt) {
  const GroupTerms& terms = actstrWork.terms;
  const std::vector<double>& pureSecond = actstrWork.pureSecond;
  std::vector<double>& fvSlope = actstrWork.fvSlope;
  fvSlope.assign(c.nc, 0.0);
  double curvature = 0.0;
  for (std::size_t i = 0; i < c.nc; ++i) {
    double res = -lngam[i];
    double dres = -dlngdt[i];
    double d2res = -pureSecond[i];
    for (std::size_t k = 0; k < c.mm; ++k) {
      res += c.nu(k, i) * terms.lnG[k];
      dres += c.nu(k, i) * terms.dlnG[k];
      if (c.second) d2res += c.nu(k, i) * terms.d2lnG[k];
    }
    curvature += c.x[i] * d2res;
    lngam[i] = res + combinatorial(c, sums, i);
    dlngdt[i] = dres;
    if (c.freeVolume()) {
      const double vi = c.molarMass[i] / (c.liquidDensity[i] * kReducedVolumeScale * c.r[i]);
      const double si = std::pow(vi, kCubeRoot);
      const double ratio = (si - 1.0) / (fv.sm - 1.0);
      if (ratio > 0.0) {
        lngam[i] +=
            kFreeVolume3C * std::log(ratio) - kFreeVolumeC * (vi / fv.vm - 1.0) / (1.0 - 1.0 / si);
        fvSlope[i] = -kFreeVolume3C * kCubeRoot * std::pow(fv.vm, kCubeRoot - 1.0) / (fv.sm - 1.0) +
                     kFreeVolumeC * vi / (fv.vm * fv.vm * (1.0 - 1.0 / si));
      }
    }
  }
  return curvature;
}

// Step 7 for component J: n dln(Gamma_k)/dn_j of the mixture's groups into the work's dLnG.
void groupCompositionTerms(const GroupCall& c, const MixtureSums& sums, double areaTotal,
                           std::size_t j) {
  const GroupTerms& terms = actstrWork.terms;
  std::vector<double>& dS = actstrWork.dS;
  std::vector<double>& dLnG = actstrWork.dLnG;
  const std::size_t mm = c.mm;
  const std::span<const double> qk = c.gr.qk, psi = c.gr.psi;
  double areaJ = 0.0;
  for (std::size_t k = 0; k < mm; ++k) areaJ += qk[k] * c.nu(k, j);
  for (std::size_t k = 0; k < mm; ++k) {
    c.dTheta[k] = sums.sumX * (qk[k] * c.nu(k, j) - c.theta[k] * areaJ) / areaTotal;
  }
  for (std::size_t k = 0; k < mm; ++k) {
    dS[k] = 0.0;
    for (std::size_t l = 0; l < mm; ++l) dS[k] += c.dTheta[l] * c.gr.sPsi(l, k);
  }
  for (std::size_t k = 0; k < mm; ++k) {
    double sum = 0.0;
    for (std::size_t l = 0; l < mm; ++l) {
      const double p = psi[c.gr.at(k, l)];
      sum += c.dTheta[l] * p / terms.s[l] - c.theta[l] * p * dS[l] / (terms.s[l] * terms.s[l]);
    }
    dLnG[k] = qk[k] * (-dS[k] / terms.s[k] - sum);
  }
}

// Step 7: n dln(gamma_i)/dn_j: residual part through Theta of the mixture, combinatorial
// part, and the free-volume term through the mixture's reduced volume.
void compositionDerivatives(const GroupCall& c, const MixtureSums& sums, const FreeVolume& fv,
                            std::size_t ld, std::span<double> dlngdx) {
  const std::size_t nc = c.nc, mm = c.mm;
  const std::span<const double> q = c.q, r = c.r, r2 = c.r2;
  const double sq = sums.sq, sr = sums.sr, sr2 = sums.sr2;
  double areaTotal = 0.0;
  for (std::size_t k = 0; k < mm; ++k) areaTotal += c.gr.qk[k] * c.amounts[k];
  actstrWork.dS.assign(mm, 0.0);
  actstrWork.dLnG.assign(mm, 0.0);
  const std::vector<double>& dLnG = actstrWork.dLnG;
  const std::vector<double>& fvSlope = actstrWork.fvSlope;
  for (std::size_t j = 0; j < nc; ++j) {
    groupCompositionTerms(c, sums, areaTotal, j);
    const double dvm =
        c.freeVolume()
            ? fv.vm * sums.sumX * (c.molarMass[j] / c.liquidDensity[j] / fv.volume - r[j] / sr)
            : 0.0;
    for (std::size_t i = 0; i < nc; ++i) {
      double value = 0.0;
      for (std::size_t k = 0; k < mm; ++k) value += c.nu(k, i) * dLnG[k];
      value += (1.0 - r[i] / sr) * (1.0 - r[j] / sr);
      if (c.variant == 2) {
        value -= kHalfCoordination * (q[i] * q[j] / sq) * (1.0 - sq * r2[i] / (sr2 * q[i])) *
                 (1.0 - sq * r2[j] / (sr2 * q[j]));
      } else if (c.variant != 1) {
        value -= kHalfCoordination * (q[i] * q[j] / sq) * (1.0 - sq * r[i] / (sr * q[i])) *
                 (1.0 - sq * r[j] / (sr * q[j]));
      }
      if (c.freeVolume()) value += fvSlope[i] * dvm;
      dlngdx[j * ld + i] = value;
    }
  }
}

}  // namespace

}  // namespace pure
