// The Gibbs flash's labels of a split: what one phase is (the phase identification of its
// composition, its pseudo-critical estimate, which of two is the lighter), the kept arrays
// of a two-liquid answer, and the single phase of a stable feed (FLASVL).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

#include "flash/counts.hpp"
#include "flash/flash.hpp"
#include "flash/flash_print.hpp"
#include "flash/multiphase/answer_check.hpp"
#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/multiphase/pair_kvalues.hpp"
#include "flash/multiphase/stability.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "thermo/pure/correlations.hpp"

namespace multiphase {
namespace {

// Two roots of the cubic closer than this (relative) are one real root.
constexpr double kSameRoot = 1.0e-7;
// The incipient vapour of two liquids: its K-values settle when no relative change over the
// components present exceeds kSettled, within kVapourPasses evaluations.
constexpr double kSettled = 1.0e-10;
constexpr std::int32_t kVapourPasses = 100;
constexpr std::int32_t kFreePasses = 20;
constexpr std::int32_t kCirclingPasses = 10;
constexpr double kVapourKFloor = 1.0e-12;
constexpr double kVapourKCeiling = 1.0e12;

std::size_t labelledCount(std::int32_t n) {
  return static_cast<std::size_t>(std::clamp(n, 0, kStabilityComponents));
}

void toUnitSum(std::span<double> v) {
  double sum = 0.0;
  for (const double e : v) sum += e;
  if (sum > 0.0 && std::isfinite(sum)) {
    for (double& e : v) e /= sum;
  }
}


// The molar mass (kg/kmol) of mole fractions W by the components' molecular weights; 0.0
// where a component present has none (or none a real substance has).
double phaseMolarMass(std::span<const double> w) {
  constexpr double kLightest = 1.0;  // below hydrogen's 2.016: no real molecular weight
  double total = 0.0, mass = 0.0;
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (!(w[i] > 0.0)) continue;
    const double m = pure::componentConstant(problem::ComponentReal::MolecularWeight,
                                             static_cast<std::int32_t>(i + 1));
    if (!std::isfinite(m) || m < kLightest) return 0.0;
    total += w[i];
    mass += w[i] * m;
  }
  return total > 0.0 && std::isfinite(mass) ? mass / total : 0.0;
}

// Both roots of W with ln(phi) at each, as STPHSG gives them for kVapourOnly and kLiquidOnly:
// from one evaluation (one mixing, one root search) where one gives both, else each alone.
// False where a value came out not finite, as STPHSG reports it.
bool labelledRoots(std::int32_t n, double t, double p, std::span<const double> w,
                   std::array<double, kLda>& lnphiV, std::array<double, kLda>& lnphiL, double& zv,
                   double& zl) {
  if (BothRoots r; phaseBothRoots(n, t, p, w, lnphiV, lnphiL, r)) {
    const auto finite = [nn = labelledCount(n)](const std::array<double, kLda>& v) {
      return std::all_of(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(nn),
                         [](double e) { return std::isfinite(e); });
    };
    zv = r.zv;
    zl = r.zl;
    return std::isfinite(zv) && std::isfinite(zl) && finite(lnphiV) && finite(lnphiL);
  }
  std::int32_t istV = 0, istL = 0;
  STPHSG(n, kLnPhiOnly, kVapourOnly, istV, t, p, zv, w, lnphiV, nullptr);
  STPHSG(n, kLnPhiOnly, kLiquidOnly, istL, t, p, zl, w, lnphiL, nullptr);
  return istV == 0 && istL == 0;
}


// The pseudo-critical estimate names a fluid beyond doubt where P/Pc lies more than this factor
// above or below its reduced pseudo vapour pressure (pseudoCriticalVapour): a liquid far above
// its bubble point or a gas far below its dew point. Only nearer to that line does the side of
// the fluid's own saturation decide.
constexpr double kEstimateBeyondDoubt = 2.0;

// A fluid of one real root below this share of the equation's critical volume lies on the
// liquid's side of the band about it that the near-critical split takes for near-critical
// (1 / kNearCriticalVolume, near_critical_split.cpp): a liquid for the free-water check's trials.
constexpr double kDenseSideVolume = 2.0 / 3.0;

}  // namespace

bool firstLiquid(std::span<const double> a, std::span<const double> b, std::span<const double> z) {
  return flash::liquidOneFirst(a, b, z);
}

PhaseIdentity identifyPhase(std::int32_t n, double t, double p, std::span<const double> w) {
  const std::size_t nn = labelledCount(n);
  std::array<double, kLda> lnphiV, lnphiL;  // the first N written by the evaluation
  double zv = 0.0, zl = 0.0;
  PhaseIdentity id;
  // The test's equation names phases only of the sets it models: over any other set's block
  // (a BWR or corresponding-states block, say) it would read that block as its own, and the
  // caller keeps the flash's own labels.
  if (!answerCheckServes()) return id;
  if (!labelledRoots(n, t, p, w, lnphiV, lnphiL, zv, zl)) return id;
  id.evaluated = true;
  id.molarMass = phaseMolarMass(w.first(nn));
  // Three real roots: the one of lower Gibbs energy, which the test took for the phase,
  // says which phase it is (ties to the liquid, as the test breaks them).
  if (zv - zl > kSameRoot * zv) {
    double gv = 0.0, gl = 0.0;
    for (std::size_t i = 0; i < nn; ++i) {
      gv += w[i] * lnphiV[i];
      gl += w[i] * lnphiL[i];
    }
    id.vapour = gv < gl;
    id.z = id.vapour ? zv : zl;
    return id;
  }
  // One real root: the pseudo-critical estimate of the composition, as the three-phase and
  // free-water outer loops take it for phases their roots do not tell apart.
  id.vapour = pseudoCriticalVapour(n, t, p, w);
  id.z = zv;
  id.oneRoot = true;
  return id;
}

bool lighterPhase(const PhaseIdentity& a, double za, const PhaseIdentity& b, double zb) {
  if (a.molarMass > 0.0 && b.molarMass > 0.0 && za > 0.0 && zb > 0.0) {
    return a.molarMass / za < b.molarMass / zb;
  }
  return za > zb;
}

namespace {

// P/Pc of the fluid of mole fractions W and its reduced pseudo vapour pressure at T, the two
// numbers pseudoCriticalVapour compares.
struct PseudoCriticalLine {
  double pr = 0.0, prs = 0.0;
};

PseudoCriticalLine pseudoCriticalLine(std::int32_t n, double t, double p,
                                      std::span<const double> w) {
  const flash::PseudoCriticals c = flash::pseudoCriticals(n, w);
  const double tr = t / c.tc;
  // Above the pseudo-critical temperature the reduced vapour pressure is a straight line in
  // 1/Tr from the critical point, ln PRS = (1/Tr - 1)(-8.16249 - 31.6945 w): no measured
  // curve, only the line that parts gas-like from liquid-like states. Its slope falls with the
  // acentric factor and vanishes at w = -0.2575, so a phase rich in a gas of negative acentric
  // factor (hydrogen, -0.216) was called a liquid far above its pseudo-critical temperature:
  // hydrogen with a little methane at Tr = 3 and Z = 0.96 has PRS 2.9 against P/Pc 4.2. Here
  // the line is never taken below the simple fluid's (w = 0), so that it rises with the
  // temperature for every composition. It is unchanged for w >= 0 and below the
  // pseudo-critical temperature (where a negative w raises the correlated PRS, toward the
  // vapour, as it should), and stays continuous in w and at Tr = 1, where PRS = 1 for every w.
  const double wLine = tr > 1.0 ? std::max(c.w, 0.0) : c.w;
  return {p / c.pc, flash::reducedPseudoVapourPressure(tr, wLine)};
}

// The liquids' ln phi as the first pass of keepTwoLiquids evaluated them, for its later passes.
std::array<double, kLda> heldLiquidOne, heldLiquidTwo;

// One pass of keepTwoLiquids: the pair K-values of the vapour Y against each liquid (FWK1,
// FWK2) and the liquids' terms (FWG1, FWG2). Only Y changes from pass to pass; the liquids,
// T and P do not. So once HELD, each liquid's ln phi of the first pass is put back and kept
// by the pair call instead of being evaluated again: the same K-values and terms, without
// the liquids' two evaluations of every pass. The first pass evaluates both and sets HELD
// where the route allows it (pairLiquidReusable). A pair call's status is that of its last
// evaluation, the liquid's, which the first pass checked; a call that keeps its liquid has
// none of its own. False where an evaluated liquid failed.
bool vapourAgainstLiquids(flash::IsothermalFlash& a, std::span<const double> y,
                          const flash::LiquidLiquidArrays& kept, std::size_t ncomp, bool& held) {
  const auto pair = [&](std::span<const double> x, std::span<double> k, std::int32_t call) {
    return pairKValues(a.NCOMP, y, x, k, a.state->T, a.state->P, call, a.IPRES, a.KLLE) <= 0;
  };
  const std::span<double> one(heldLiquidOne.data(), std::min(ncomp, kLda));
  const std::span<double> two(heldLiquidTwo.data(), std::min(ncomp, kLda));
  if (held) {
    putLiquidLnPhi(one);
    pair(kept.FWX1, kept.FWK1, kPairKeepLiquid);
    putLiquidLnPhi(two);
    pair(kept.FWX2, kept.FWK2, kPairKeepBoth);
    return true;
  }
  const bool reusable = ncomp <= kLda && pairLiquidReusable();
  if (!pair(kept.FWX1, kept.FWK1, kPairBothPhases)) return false;
  liquidTerms(kept.FWG1);
  const bool tookOne = reusable && takeLiquidLnPhi(one);
  if (!pair(kept.FWX2, kept.FWK2, kPairKeepVapour)) return false;
  liquidTerms(kept.FWG2);
  held = tookOne && takeLiquidLnPhi(two);
  return true;
}

}  // namespace

bool pseudoCriticalVapour(std::int32_t n, double t, double p, std::span<const double> w) {
  const PseudoCriticalLine line = pseudoCriticalLine(n, t, p, w);
  return line.pr <= line.prs;
}

bool freeWaterTrialVapour(std::int32_t n, double t, double p, std::span<const double> w) {
  if (!pseudoCriticalVapour(n, t, p, w)) return false;
  double volume = 0.0;
  return !(eosVolumeOverCritical(n, w, t, p, volume) && volume < kDenseSideVolume);
}

bool pseudoCriticalBeyondDoubt(std::int32_t n, double t, double p, std::span<const double> w) {
  const PseudoCriticalLine line = pseudoCriticalLine(n, t, p, w);
  return line.pr > kEstimateBeyondDoubt * line.prs || kEstimateBeyondDoubt * line.pr < line.prs;
}

bool keepTwoLiquids(flash::IsothermalFlash& a, std::span<const double> x1,
                    std::span<const double> x2, double share1, std::span<const double> startK) {
  const std::size_t nc = labelledCount(a.NC);
  const std::size_t ncomp = static_cast<std::size_t>(std::max(a.NCOMP, 0));
  const std::span<const double> z = a.Z.first(ncomp);
  const std::span<double> x = a.X.first(ncomp), y = a.Y.first(ncomp), k = a.XK.first(ncomp);
  const flash::LiquidLiquidArrays kept = flash::liquidLiquidArrays(ncomp);
  const double share2 = 1.0 - share1;
  std::fill(kept.FWX1.begin(), kept.FWX1.end(), 0.0);
  std::fill(kept.FWX2.begin(), kept.FWX2.end(), 0.0);
  std::copy_n(x1.begin(), nc, kept.FWX1.begin());
  std::copy_n(x2.begin(), nc, kept.FWX2.begin());
  // The vapour the two liquids would form: y = K z with the K-values of the vapour against
  // the whole liquid, K = 1/(s1/K1 + s2/K2) from the pair K-values of each liquid (K1 = y/x1,
  // K2 = y/x2), by substitution from the start K-values.
  for (std::size_t i = 0; i < ncomp; ++i) {
    x[i] = z[i];
    const double k0 = i < startK.size() && std::isfinite(startK[i]) && startK[i] > 0.0
                          ? std::clamp(startK[i], kVapourKFloor, kVapourKCeiling)
                          : 1.0;
    y[i] = k0 * z[i];
    k[i] = k0;
  }
  toUnitSum(y);
  for (std::size_t i = 0; i < ncomp && i < a.IPRES.size(); ++i) a.IPRES[i] = z[i] > 0.0 ? 1 : 0;
  // Above the liquids' bubble point there may be no vapour for the substitution to settle
  // on: a heavy component's K can circle through many decades. Once no pass has brought the
  // largest change below its least for kCirclingPasses passes (after kFreePasses), the passes
  // stop and the pass of the least change stands (kept meanwhile in FWYV, its scale in
  // bestScale).
  bool settled = false;
  bool circling = false;
  bool held = false;
  double bestChange = std::numeric_limits<double>::infinity();
  double bestScale = 0.0;
  std::int32_t sinceBest = 0;
  for (std::int32_t pass = 1; pass <= kVapourPasses && !settled && !circling; ++pass) {
    if (!vapourAgainstLiquids(a, y, kept, ncomp, held)) return false;
    settled = true;
    double change = 0.0;
    double scale = 0.0;
    for (std::size_t i = 0; i < ncomp; ++i) {
      const double k1 = kept.FWK1[i], k2 = kept.FWK2[i];
      const double knew = k1 > 0.0 && k2 > 0.0 ? k1 * k2 / (share1 * k2 + share2 * k1) : 0.0;
      if (!std::isfinite(knew)) return false;
      if (z[i] > 0.0 && std::abs(knew - k[i]) > kSettled * std::abs(knew)) {
        settled = false;
        change = std::max(change, knew != 0.0 ? std::abs(knew - k[i]) / std::abs(knew)
                                              : std::numeric_limits<double>::infinity());
      }
      k[i] = knew;
      y[i] = knew * z[i];
      scale += y[i];
      kept.DCOEF[i] = k1 > 0.0 ? k2 / k1 : 0.0;
    }
    toUnitSum(y);
    if (change < bestChange && scale > 0.0) {
      bestChange = change;
      bestScale = scale;
      sinceBest = 0;
      std::copy_n(y.begin(), ncomp, kept.FWYV.begin());
    } else {
      ++sinceBest;
    }
    circling = !settled && pass > kFreePasses && sinceBest >= kCirclingPasses;
  }
  if (circling) {
    for (std::size_t i = 0; i < ncomp; ++i) {
      y[i] = kept.FWYV[i];
      if (z[i] > 0.0) k[i] = y[i] * bestScale / z[i];
    }
  }
  std::copy_n(y.begin(), ncomp, kept.FWYV.begin());
  flash::MPFRC1() = share1;
  flash::MPFRC2() = share2;
  a.state->FVAPOR = 0.0;
  a.state->FLIQHC = 1.0;
  a.state->FTOTLQ = 1.0;
  return true;
}

void FLASVL(std::int32_t iout, std::int32_t ncomp, std::int32_t nc, std::int32_t idebug,
            std::span<const double> z, std::span<double> x, std::span<double> y,
            std::span<const double> k, double t, double p, double& ftotlq, double& fliqhc,
            double& fvapor) {
  if (idebug > 0) {
    const flash::PseudoCriticals c = flash::pseudoCriticals(ncomp, z);
    flash::writef(iout, " FLASVL - TCT=%14.7G  PCT=%14.7G", c.tc, c.pc);
  }
  const std::size_t nn = flash::countOf(nc);
  double sum = 0.0;
  // Named as every phase of a split is: by its root of least Gibbs energy where the cubic has
  // two. The pseudo-critical estimate alone called the stable gas of ethane / carbon dioxide
  // (0.7 / 0.3) at 220 K just below its dew point a liquid, and its enthalpy came from the
  // liquid root, 12,500 kJ/kmol below the gas's.
  const PhaseIdentity id = identifyPhase(ncomp, t, p, z);
  if (id.evaluated ? id.vapour : pseudoCriticalVapour(ncomp, t, p, z)) {
    fvapor = 1.0;
    fliqhc = 0.0;
    for (std::size_t i = 0; i < nn; ++i) {
      y[i] = z[i];
      x[i] = z[i] / std::max(k[i], 1.0e-10);
    }
    VSUMNM(nc, x, sum, 1);
  } else {
    fvapor = 0.0;
    fliqhc = 1.0;
    for (std::size_t i = 0; i < nn; ++i) {
      x[i] = z[i];
      y[i] = z[i] * k[i];
    }
    VSUMNM(nc, y, sum, 1);
  }
  ftotlq = fliqhc;
  if (idebug > 0) flash::writef(iout, " FLASVL - FVAPOR=%14.7G", fvapor);
}

}  // namespace multiphase
