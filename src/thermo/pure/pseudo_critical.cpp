// Pseudo-critical mixing rules of the corresponding-states methods: Kay's rule, the
// critical-volume rule, the two Stewart-Burkhardt-Voo rules and the Lee-Kesler rules, with
// the composition derivatives of the Lee-Kesler rule that give the component fugacities.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "services/services.hpp"
#include "thermo/pure/corresponding_states.hpp"
#include "thermo/pure/counts.hpp"
#include "thermo/pure/eos_internal.hpp"

namespace pure {
namespace {

using eos_internal::pairIndex;
using eos_internal::requireLength;

// Exponent limits of the critical-volume rule.
constexpr double kExponentLow = 1.0;
constexpr double kExponentHigh = 2.2;
// The Lee-Kesler critical compressibility: 0.2905 - 0.085 omega.
constexpr double kZcBase = 0.2905;
// Zc falls linearly with the acentric factor: a mixture value of 0.1 gives 0.2905 - 0.0085 =
// 0.2820.
constexpr double kZcSlope = 0.085;

void require(std::span<const double> a, std::size_t n, std::string_view routine,
             std::string_view what) {
  requireLength(a, n, routine, what);
}

}  // namespace

// Both sums are built in one pass and are not divided by the sum of x, so fractions that do not
// add up to 1 scale the results. The outputs are zeroed before the inputs are read, so neither may
// be an element of a, b or x.
void XDOT2(std::int32_t nc, std::span<const double> a, double& sa, std::span<const double> b,
           double& sb, std::span<const double> x) {
  const std::size_t n = countOf(nc);
  require(a, n, "XDOT2", "A");
  require(b, n, "XDOT2", "B");
  require(x, n, "XDOT2", "X");
  sa = 0.0;
  sb = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    sa += x[i] * a[i];
    sb += x[i] * b[i];
  }
}

// Works in two passes: the Kay sums serve only to fix the exponent e and to supply the mixture Z
// in the last step. At least one fraction must exceed the threshold; otherwise the sums stay zero
// and the divisions give no finite result.
void PCMIX1(std::int32_t nc, std::span<const double> pc, double& pcm, double p,
            std::span<const double> tc, double& tcm, double t, std::span<const double> vc,
            std::span<const double> vc13, double& vcm, std::span<const double> x,
            std::span<const double> zc) {
  const std::size_t n = countOf(nc);
  for (const auto& [array, name] :
       {std::pair{pc, "PC"}, {tc, "TC"}, {vc, "VC"}, {vc13, "VC13"}, {x, "X"}, {zc, "ZC"}}) {
    require(array, n, "PCMIX1", name);
  }
  // 1. Kay sums over the components present.
  double pk = 0.0;
  double tk = 0.0;
  double zk = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    if (x[i] > kPseudoCriticalThreshold) {
      pk += x[i] * pc[i];
      tk += x[i] * tc[i];
      zk += x[i] * zc[i];
    }
  }
  // 2. Exponent from the Kay-reduced pressure over the Kay-reduced temperature.
  double e = 2.43 - 0.74 * (p * tk) / (t * pk);
  // A reduced pressure to temperature ratio of 1 gives 1.69. Ratios above about 1.93 are held at
  // 1.0 and those below about 0.31 at 2.2, which also keeps the later 1/e finite.
  e = std::clamp(e, kExponentLow, kExponentHigh);
  // 3. Volume and temperature sums.
  double w = 0.0;
  double s = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    if (x[i] < kPseudoCriticalThreshold) continue;
    // The diagonal is the pair term with i = j, where (2 Vc^(1/3))^3 = 8 Vc. Each unlike pair is
    // visited once and therefore doubled. Two components with x = 0.5 and Vc = 100 give 400 + 400
    // = 800, and W/8 returns 100.
    w += 8.0 * x[i] * x[i] * vc[i];
    for (std::size_t j = 0; j < i; ++j) {
      if (x[j] < kPseudoCriticalThreshold) continue;
      const double c = vc13[i] + vc13[j];
      w += 2.0 * x[i] * x[j] * c * c * c;
    }
    // R Zc Tc/Pc is the critical volume, so the root is that of Vc Tc^e. For a pure component
    // S^2/Vc is then Tc^e, and the 1/e power gives back Tc.
    s += x[i] * std::sqrt(services::kGasConstant * zc[i] * std::pow(tc[i], e + 1.0) / pc[i]);
  }
  // 4. Vc,m = W/8; Tc,m = (S^2/Vc,m)^(1/n); Pc,m = R Z_K Tc,m / Vc,m.
  vcm = w / 8.0;
  tcm = std::pow(s * s / vcm, 1.0 / e);
  pcm = services::kGasConstant * zk * tcm / vcm;
}

void PCMIX2(std::int32_t nc, std::span<const double> pc, double& pcm, std::span<const double> tc,
            double& tcm, std::span<const double> x) {
  const std::size_t n = countOf(nc);
  require(pc, n, "PCMIX2", "PC");
  require(tc, n, "PCMIX2", "TC");
  require(x, n, "PCMIX2", "X");
  double k = 0.0;
  double j1 = 0.0;
  double j2 = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    if (x[i] < kPseudoCriticalThreshold) continue;
    k += x[i] * tc[i] / std::sqrt(pc[i]);
    j1 += x[i] * tc[i] / pc[i];
    j2 += x[i] * std::sqrt(tc[i] / pc[i]);
  }
  // For a pure component j1 and j2 squared both equal Tc/Pc, so the weights 1/3 and 2/3 return it
  // unchanged. With Tc = 400 and Pc = 4000, J = 0.1 and K^2 = 40, giving back 400 and then 4000.
  const double j = (j1 + 2.0 * j2 * j2) / 3.0;
  tcm = k * k / j;
  pcm = tcm / j;
}

// The caller supplies the roots ready made, and they must belong to the same tc and pc: the
// diagonal terms use Tc/Pc itself, the cross terms its cube root.
void PCMIX3(std::int32_t nc, std::span<const double> pc, double& pcm,
            std::span<const double> sqrtPc, std::span<const double> tc, double& tcm, double& jm,
            std::span<const double> cbrtTcPc, std::span<const double> x) {
  const std::size_t n = countOf(nc);
  for (const auto& [array, name] :
       {std::pair{pc, "PC"}, {sqrtPc, "SQRTPC"}, {tc, "TC"}, {cbrtTcPc, "CBRTTP"}, {x, "X"}}) {
    require(array, n, "PCMIX3", name);
  }
  double s = 0.0;
  double w = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    s += x[i] * tc[i] / sqrtPc[i];
    w += 8.0 * x[i] * x[i] * tc[i] / pc[i];
    for (std::size_t j = 0; j < i; ++j) {
      if (x[j] < kPseudoCriticalThreshold) continue;
      const double c = cbrtTcPc[i] + cbrtTcPc[j];
      w += 2.0 * x[i] * x[j] * c * c * c;
    }
  }
  jm = w / 8.0;
  tcm = s * s / jm;
  pcm = tcm / jm;
}

void PCMXLK(std::int32_t nc, double omegam, double& pcm, std::span<const double> tc, double& tcm,
            std::span<const double> sqrtTc, std::span<const double> cbrtVc, double& vcm,
            std::span<const double> x) {
  const std::size_t n = countOf(nc);
  require(tc, n, "PCMXLK", "TC");
  require(sqrtTc, n, "PCMXLK", "SQRTTC");
  require(cbrtVc, n, "PCMXLK", "CBRTVC");
  require(x, n, "PCMXLK", "X");
  double w = 0.0;
  double u = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    if (x[i] <= kPseudoCriticalThreshold) continue;
    // The volume is rebuilt from the cube root, so diagonal and cross terms rest on the same data.
    const double v = cbrtVc[i] * cbrtVc[i] * cbrtVc[i];
    w += 8.0 * x[i] * x[i] * v;
    u += 8.0 * x[i] * x[i] * v * tc[i];
    for (std::size_t j = 0; j < i; ++j) {
      if (x[j] < kPseudoCriticalThreshold) continue;
      const double c = cbrtVc[i] + cbrtVc[j];
      const double term = 2.0 * x[i] * x[j] * c * c * c;
      w += term;
      u += term * sqrtTc[i] * sqrtTc[j];
    }
  }
  // The factor 8 carried by both sums cancels here, but must be divided out of the volume below.
  tcm = u / w;
  vcm = w / 8.0;
  pcm = (kZcBase - kZcSlope * omegam) * services::kGasConstant * tcm / vcm;
}

// The tv and tvp entries must already carry volume to the power eta times temperature, with the
// same eta as passed here, since the sum is divided by vcm^eta. A single component needs no pair
// tables.
void LKMXSM(std::int32_t nc, std::span<const double> vc, std::span<const double> tv,
            std::span<const double> vcp, std::span<const double> tvp, double eta,
            std::span<const double> x, double& tcm, double& pcm, double omegam, double& vcm) {
  const std::size_t n = countOf(nc);
  const std::size_t np = eos_internal::pairCount(nc);
  require(vc, n, "LKMXSM", "VC");
  require(tv, n, "LKMXSM", "TV");
  require(x, n, "LKMXSM", "X");
  if (n > 1) {
    require(vcp, np, "LKMXSM", "VCP");
    require(tvp, np, "LKMXSM", "TVP");
  }
  double v = 0.0;
  double s = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    v += x[i] * x[i] * vc[i];
    s += x[i] * x[i] * tv[i];
    for (std::size_t j = 0; j < i; ++j) {
      const std::size_t k =
          pairIndex(static_cast<std::int32_t>(i + 1), static_cast<std::int32_t>(j + 1));
      v += 2.0 * x[i] * x[j] * vcp[k];
      s += 2.0 * x[i] * x[j] * tvp[k];
    }
  }
  vcm = v;
  tcm = s / std::pow(vcm, eta);
  pcm = (kZcBase - kZcSlope * omegam) * services::kGasConstant * tcm / vcm;
}

// tcm and vcm must come from LKMXSM with the same x, eta and tables, because the temperature sum
// is recovered from them. With x summing to 1 and omegam the mole average of omega, the
// corrections cancel in the x-weighted sum of out, which returns q.
void LKMIXR(std::int32_t nc, std::span<const double> vc, std::span<const double> tv,
            std::span<const double> vcp, std::span<const double> tvp, double eta,
            std::span<const double> x, double tcm, double omegam, double vcm, std::span<double> out,
            double z, double h, std::span<const double, 2> q0r, std::span<const double> omega) {
  const std::size_t n = countOf(nc);
  const std::size_t np = eos_internal::pairCount(nc);
  require(vc, n, "LKMIXR", "VC");
  require(tv, n, "LKMIXR", "TV");
  require(x, n, "LKMIXR", "X");
  require(omega, n, "LKMIXR", "OMEGA");
  eos_internal::requireLength(std::span<const double>(out), n, "LKMIXR", "OUT");
  if (n > 1) {
    require(vcp, np, "LKMIXR", "VCP");
    require(tvp, np, "LKMIXR", "TVP");
  }
  // The packed tables hold unlike pairs only. The loops below ask for (k, j) in either order, so
  // the index must not depend on it.
  const auto pairOf = [&](std::span<const double> diagonal, std::span<const double> packed,
                          std::size_t i, std::size_t j) {
    if (i == j) return diagonal[i];
    return packed[pairIndex(static_cast<std::int32_t>(i + 1), static_cast<std::int32_t>(j + 1))];
  };
  // 1. The mixture quantity and the temperature sum of the rule.
  const double spread = (q0r[1] - q0r[0]) / kReferenceAcentric;
  // Linear in the acentric factor: halfway to the reference value, 0.9 and 1.1 give 1.0.
  const double q = q0r[0] + omegam * spread;
  const double vEta = std::pow(vcm, eta);
  const double s = tcm * vEta;
  const double zc = kZcBase - kZcSlope * omegam;
  for (std::size_t k = 0; k < n; ++k) {
    // 2. The negatives of n dVCM/dn_k and n dTCM/dn_k.
    double sv = 0.0;
    double st = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
      sv += x[j] * pairOf(vc, vcp, k, j);
      st += x[j] * pairOf(tv, tvp, k, j);
    }
    // With Vc of 100 and 200, a pair value of 150 and equal fractions, vcm = 150 and sv = 125 for
    // the first component, so dv = 50.
    const double dv = 2.0 * (vcm - sv);
    const double dt = (2.0 * (s - st) - dv * eta * tcm * vEta / vcm) / vEta;
    // 3. n dln(P/PCM)/dn_k.
    const double delta = omegam - omega[k];
    // Follows from PCM = Zc R TCM/VCM: the three terms are the negative logarithmic derivatives of
    // TCM, Zc and VCM, the last subtracted because the volume divides.
    const double u = dt / tcm - kZcSlope * delta / zc - dv / vcm;
    // 4. The partial value.
    out[k] = q + (z - 1.0) * u - h * dt / tcm - delta * spread;
  }
}

}  // namespace pure
