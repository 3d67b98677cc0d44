// Which phases a split of the Gibbs flash holds, and its report as two liquids: the phase
// identification of the split's compositions, the side of its own saturation a fluid of one
// real root lies on (the negative flash of the fluid on the stability test's equation, whose
// tie line ends at the fluid's own side), and the kept arrays of a two-liquid answer.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "flash/flash.hpp"
#include "flash/multiphase/answer_check.hpp"
#include "flash/multiphase/answer_trials.hpp"
#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/multiphase/pair_kvalues.hpp"
#include "flash/multiphase/stability.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "services/work_stack.hpp"
#include "storage/storage.hpp"
#include "thermo/pure/correlations.hpp"

namespace multiphase {
namespace {

// Two roots of the cubic closer than this (relative) are one real root.
constexpr double kSameRoot = 1.0e-7;
// The incipient vapour of two liquids: its K-values settle when no relative change over the
// components present exceeds kSettled, within kVapourPasses evaluations.
constexpr double kSettled = 1.0e-10;
constexpr std::int32_t kVapourPasses = 100;
constexpr double kVapourKFloor = 1.0e-12;
constexpr double kVapourKCeiling = 1.0e12;
constexpr std::int32_t kLabelLiquidLiquidLevel = 2;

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

// A liquid of one component nearly pure beside a fluid: the water beside hydrocarbons.
constexpr double kNearlyPureLiquid = 0.9;

// The pseudo-critical estimate names a fluid beyond doubt where P/Pc lies more than this factor
// above or below its reduced pseudo vapour pressure (pseudoCriticalVapour): a liquid far above
// its bubble point or a gas far below its dew point. Only nearer to that line does the side of
// the fluid's own saturation decide.
constexpr double kEstimateBeyondDoubt = 2.0;

// A fluid beside a nearly pure liquid (phases A and B of one answer, of identities IA and
// IB): where one is a liquid holding more than kNearlyPureLiquid of one component and the
// other a fluid of one real root whose pseudo-critical estimate is in doubt, the fluid is named
// by the side of its own saturation it lies on (saturationSide), where that tells one. Where it
// tells nothing and the estimate calls the fluid a liquid, its own pressure line decides
// (pressureLineSide): a fluid that meets a bubble point below P is a liquid, one that meets a
// dew point first or no saturation at all a vapour. The estimate had called liquids the dense
// gases beside water of some 3.5 to 4.5 covolumes (methane / carbon dioxide / hydrogen sulphide
// with 0.2 water at 240 K and 12,000-18,000 kPa, which meets its dew point at 8100 kPa, and at
// 260 K and 24,000 kPa, above its cricondentherm; the nine-component wet gas with 5 % water at
// 260 K and 18,000-30,000 kPa, dew point 15,600 kPa), so a set without liquid-liquid K-values
// refused them as two liquids. A vapour by the estimate stays one: the reading would make
// liquids of some (ethane / n-heptane 2:1 beside water at 420 K and 9000 kPa, bubble point
// 8100 kPa) whose vapour-liquid answers hosts and searches have long been given.
// The pseudo-critical estimate named the hydrocarbons beside water across the top of the
// three-phase region either way: a gas at its dew point a liquid (propane / n-butane / water
// at 400 K and 4000 kPa, which the Gibbs flash reported as two liquids) and a liquid at its
// bubble point a vapour (ethane / n-butane / water at 375 K and 5500 kPa, the three-phase
// flash's and the Gibbs flash's vapour), so that the vapour fraction jumped where the third
// phase appears or vanishes, and the enthalpy with it. Where the estimate is beyond doubt it
// stands: the negative flash of a fluid far from any saturation of its own can settle on the
// tie line between the fluid and the water-rich liquid instead, whose fluid end is the
// lighter, and so named a vapour the liquid of 0.8 n-heptane beside water (ethane / n-heptane
// / water at 350-420 K and 9000 kPa, some 620 kg/m3, P/Pc 2.8, far above its reduced pseudo
// vapour pressure), where the compare mode names it the liquid beside a second liquid.
// The rule is the same whether or not the set names liquid-liquid K-values: a set without
// them refuses two liquids, so a name that depended on the set made one fluid a vapour in
// one set and a second liquid in the other.
void nameFluidBesideLiquid(std::int32_t n, double t, double p, std::span<const double> a,
                           PhaseIdentity& ia, std::span<const double> b, PhaseIdentity& ib) {
  if (!ia.evaluated || !ib.evaluated) return;
  const auto nearlyPure = [](std::span<const double> x, const PhaseIdentity& id) {
    return !id.vapour &&
           std::any_of(x.begin(), x.end(), [](double e) { return e > kNearlyPureLiquid; });
  };
  const auto name = [&](std::span<const double> fluid, PhaseIdentity& id,
                        std::span<const double> beside) {
    if (!id.oneRoot || pseudoCriticalBeyondDoubt(n, t, p, fluid)) return;
    FluidSide side = saturationSide(n, t, p, fluid, beside);
    if (side == FluidSide::Undecided && !id.vapour) {
      side = pressureLineSide(n, t, p, fluid, beside);
    }
    if (side == FluidSide::Undecided) return;
    id.vapour = side == FluidSide::Vapour;
    id.bySide = true;
  };
  const bool aPure = nearlyPure(a, ia), bPure = nearlyPure(b, ib);
  if (aPure && !bPure) {
    name(b, ib, a);
  } else if (bPure && !aPure) {
    name(a, ia, b);
  }
}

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

}  // namespace

bool pseudoCriticalVapour(std::int32_t n, double t, double p, std::span<const double> w) {
  const PseudoCriticalLine line = pseudoCriticalLine(n, t, p, w);
  return line.pr <= line.prs;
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
  bool settled = false;
  for (std::int32_t pass = 1; pass <= kVapourPasses && !settled; ++pass) {
    if (pairKValues(a.NCOMP, y, kept.FWX1, kept.FWK1, a.state->T, a.state->P, kPairBothPhases,
                    a.IPRES, a.KLLE) > 0) {
      return false;
    }
    liquidTerms(kept.FWG1);
    if (pairKValues(a.NCOMP, y, kept.FWX2, kept.FWK2, a.state->T, a.state->P, kPairKeepVapour,
                    a.IPRES, a.KLLE) > 0) {
      return false;
    }
    liquidTerms(kept.FWG2);
    settled = true;
    for (std::size_t i = 0; i < ncomp; ++i) {
      const double k1 = kept.FWK1[i], k2 = kept.FWK2[i];
      const double knew = k1 > 0.0 && k2 > 0.0 ? k1 * k2 / (share1 * k2 + share2 * k1) : 0.0;
      if (!std::isfinite(knew)) return false;
      if (z[i] > 0.0 && std::abs(knew - k[i]) > kSettled * std::abs(knew)) settled = false;
      k[i] = knew;
      y[i] = knew * z[i];
      kept.DCOEF[i] = k1 > 0.0 ? k2 / k1 : 0.0;
    }
    toUnitSum(y);
  }
  std::copy_n(y.begin(), ncomp, kept.FWYV.begin());
  flash::MPFRC1() = share1;
  flash::MPFRC2() = share2;
  a.state->FVAPOR = 0.0;
  a.state->FLIQHC = 1.0;
  a.state->FTOTLQ = 1.0;
  return true;
}

PairName namePair(std::int32_t n, double t, double p, std::span<const double> a,
                  std::span<const double> b) {
  PhaseIdentity ia = identifyPhase(n, t, p, a);
  PhaseIdentity ib = identifyPhase(n, t, p, b);
  if (!ia.evaluated || !ib.evaluated) return PairName::Unnamed;
  nameFluidBesideLiquid(n, t, p, a, ia, b, ib);
  if (ia.vapour != ib.vapour) return ia.vapour ? PairName::FirstVapour : PairName::SecondVapour;
  const bool aLighter = lighterPhase(ia, ib);
  const PairName lighter = aLighter ? PairName::FirstVapour : PairName::SecondVapour;
  if (ia.vapour) return lighter;
  // Both liquid-like: two liquids, unless the lighter is a dense fluid of one real root above
  // its pseudo-critical temperature that neither its pseudo-critical estimate (in doubt) nor
  // its own saturation's side names a liquid: the gas beside the liquid it is in equilibrium
  // with. Below that temperature it is a liquid (the methane-rich liquid of methane /
  // hydrogen sulphide at 190 K beside the hydrogen sulphide-rich one).
  // Beside a nearly pure liquid (water) only the side of the fluid's own saturation names it a
  // gas: carbon dioxide with a little nitrogen, methane and hydrogen sulphide just above its
  // bubble point at 300 K, above its pseudo-critical temperature, is the liquid beside water.
  const PhaseIdentity& light = aLighter ? ia : ib;
  const std::span<const double> fluid = aLighter ? a : b, other = aLighter ? b : a;
  const bool besidePure =
      std::any_of(other.begin(), other.end(), [](double e) { return e > kNearlyPureLiquid; });
  if (light.oneRoot && !light.bySide && !besidePure && !pseudoCriticalBeyondDoubt(n, t, p, fluid) &&
      t > flash::pseudoCriticals(n, fluid).tc) {
    return lighter;
  }
  return PairName::TwoLiquids;
}

SplitLabel putLabelledSplit(flash::IsothermalFlash& a, std::span<const double> x,
                            std::span<const double> y, double frac,
                            std::span<const double> startK) {
  const std::size_t nc = std::min({labelledCount(a.NCOMP), x.size(), y.size()});
  const PairName name = namePair(a.NCOMP, a.state->T, a.state->P, x.first(nc), y.first(nc));
  if (name == PairName::TwoLiquids) {
    if (!flash::hasCode(methods::MSPTRS.classes(kLabelLiquidLiquidLevel).code)) {
      return SplitLabel::SecondLiquid;
    }
    const bool yFirst = firstLiquid(y, x, a.Z.first(nc));
    return keepTwoLiquids(a, yFirst ? y : x, yFirst ? x : y, yFirst ? frac : 1.0 - frac, startK)
               ? SplitLabel::TwoLiquids
               : SplitLabel::Failed;
  }
  // The vapour in Y: X where the rule names X the vapour; a pair it cannot name stays put.
  const bool swap = name == PairName::FirstVapour;
  const std::span<const double> vapour = swap ? x : y, liquid = swap ? y : x;
  for (std::size_t i = 0; i < nc; ++i) {
    a.X[i] = liquid[i];
    a.Y[i] = vapour[i];
    a.XK[i] = liquid[i] > 0.0 ? vapour[i] / liquid[i] : 1.0;
  }
  a.state->FVAPOR = swap ? 1.0 - frac : frac;
  a.state->FLIQHC = 1.0 - a.state->FVAPOR;
  a.state->FTOTLQ = a.state->FLIQHC;
  flash::MPFRC1() = -1.0;
  flash::MPFRC2() = -1.0;
  return SplitLabel::VapourLiquid;
}

namespace {

// A two-liquid answer (no vapour, both shares positive, no free water) one of whose liquids
// namePair names a vapour becomes the vapour-liquid answer of the same split: that phase in Y
// with its share as FVAPOR, the other in X, no liquid split. Returns whether it did.
bool vapourOfTwoLiquids(flash::IsothermalFlash& a) {
  const double m1 = flash::MPFRC1(), m2 = flash::MPFRC2();
  if (a.state->FVAPOR > 0.0 || a.state->FWATER > 0.0 || !(m1 > 0.0 && m2 > 0.0)) return false;
  const std::size_t n = static_cast<std::size_t>(std::max(a.NCOMP, 0));
  const flash::LiquidLiquidArrays kept = flash::liquidLiquidArrays(n);
  const std::span<const double> x1 = kept.FWX1.first(n), x2 = kept.FWX2.first(n);
  const PairName name = namePair(a.NCOMP, a.state->T, a.state->P, x1, x2);
  if (name != PairName::FirstVapour && name != PairName::SecondVapour) return false;
  const bool first = name == PairName::FirstVapour;
  const std::span<double> x = a.X.first(n), y = a.Y.first(n), k = a.XK.first(n);
  std::copy_n((first ? x1 : x2).begin(), n, y.begin());
  std::copy_n((first ? x2 : x1).begin(), n, x.begin());
  for (std::size_t i = 0; i < n; ++i) k[i] = x[i] > 0.0 ? y[i] / x[i] : k[i];
  a.state->FVAPOR = a.state->FLIQHC * (first ? m1 : m2);
  a.state->FLIQHC = 1.0 - a.state->FVAPOR;
  a.state->FTOTLQ = a.state->FLIQHC;
  flash::MPFRC1() = -1.0;
  flash::MPFRC2() = -1.0;
  return true;
}

}  // namespace

AnswerNames nameVapourLiquid(flash::IsothermalFlash& a) {
  if (vapourOfTwoLiquids(a)) return AnswerNames::Renamed;
  const double v = a.state->FVAPOR;
  if (!(v > 0.0 && v < 1.0) || a.state->FWATER > 0.0) return AnswerNames::Unchanged;
  if (flash::MPFRC1() > 0.0 && flash::MPFRC2() > 0.0) return AnswerNames::Unchanged;
  const std::size_t n = static_cast<std::size_t>(std::max(a.NCOMP, 0));
  const std::span<double> x = a.X.first(n), y = a.Y.first(n), k = a.XK.first(n);
  switch (namePair(a.NCOMP, a.state->T, a.state->P, y, x)) {
    case PairName::SecondVapour:
      break;
    case PairName::TwoLiquids:
      return AnswerNames::TwoLiquids;
    default:
      return AnswerNames::Unchanged;
  }
  std::swap_ranges(x.begin(), x.end(), y.begin());
  for (std::size_t i = 0; i < n; ++i) k[i] = x[i] > 0.0 ? y[i] / x[i] : k[i];
  a.state->FVAPOR = 1.0 - v;
  a.state->FLIQHC = v;
  a.state->FTOTLQ = v;
  return AnswerNames::Renamed;
}

// The side of its own saturation a fluid of one real root lies on.
namespace {

// Substitution passes of the negative flash, and the largest change of ln K that ends it.
constexpr std::int32_t kSidePasses = 100;
constexpr double kSideSettled = 1.0e-6;
// A tie line shorter than this (the largest |ln K| over the components present) is the
// trivial solution: the fluid is far from any saturation of its own and the flash tells no side.
constexpr double kSideTrivial = 1.0e-3;
// The powers of the Wilson K-values the negative flash starts from, in turn.
constexpr std::array<double, 3> kSideStretches{1.0, 3.0, 10.0};
// The tie line of the fluid with the liquid beside it: the fluid at one end (its fraction
// within kSideAtEnd of 0 or 1) and that liquid at the other (no mole fraction apart by more
// than kSideSameLiquid). The fluid's equilibrium with that liquid, not its own saturation.
constexpr double kSideAtEnd = 1.0e-4;
constexpr double kSideSameLiquid = 0.05;
// Every kSideLeapEvery-th pass the substitution leaps ahead (leapAhead), by at most
// kSideLeapMost times the pass's own change.
constexpr std::int32_t kSideLeapEvery = 5;
constexpr double kSideLeapMost = 20.0;
// Steps of the Rachford-Rice root inside its window, and the step (relative) that ends it.
constexpr std::int32_t kSideRootSteps = 200;
constexpr double kSideRootStep = 1.0e-14;

// The vapour fraction BETA (of either sign, or above 1) at which the fluid W splits into
// x = w / (1 + beta (K - 1)) and y = K x on K: the root of g(beta) = sum w (K - 1) / (1 + beta
// (K - 1)) between its poles, by Newton's steps from BETA as given (the root of the pass before)
// where it lies inside the window, else from the window's middle; a step that leaves the
// bracket kept about the root is replaced by the bracket's middle. False where every K lies on
// one side of 1 (no root).
bool negativeFlashFraction(std::span<const double> w, std::span<const double> k, double& beta) {
  double kMin = 1.0, kMax = 1.0;
  bool below = false, above = false;
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (!(w[i] > 0.0)) continue;
    kMin = std::min(kMin, k[i]);
    kMax = std::max(kMax, k[i]);
    below = below || k[i] < 1.0;
    above = above || k[i] > 1.0;
  }
  if (!below || !above) return false;
  // g falls from +infinity at the lower pole to -infinity at the upper one.
  double lo = 1.0 / (1.0 - kMax), hi = 1.0 / (1.0 - kMin);
  double b = beta > lo && beta < hi ? beta : 0.5 * (lo + hi);
  for (std::int32_t step = 0; step < kSideRootSteps; ++step) {
    double g = 0.0, slope = 0.0;
    for (std::size_t i = 0; i < w.size(); ++i) {
      if (!(w[i] > 0.0)) continue;
      const double d = k[i] - 1.0, q = 1.0 / (1.0 + b * d), term = w[i] * d * q;
      g += term;
      slope -= term * d * q;
    }
    if (g > 0.0) {
      lo = b;
    } else if (g < 0.0) {
      hi = b;
    } else {
      break;
    }
    double next = slope < 0.0 ? b - g / slope : 0.5 * (lo + hi);
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    const bool settled = std::abs(next - b) <= kSideRootStep * (1.0 + std::abs(b)) ||
                         hi - lo <= kSideRootStep * (1.0 + std::abs(lo));
    b = next;
    if (settled) break;
  }
  beta = b;
  return std::isfinite(beta);
}

}  // namespace

namespace {

// The substitution's leap: where the changes of ln K by the last two passes, BEFORE and STEP,
// shrink by a steady ratio lambda = (STEP . STEP) / (BEFORE . STEP) (the dominant eigenvalue of
// the substitution, between 0 and 1), ln K is carried on by the rest of that series,
// STEP lambda / (1 - lambda), at most kSideLeapMost times STEP.
void leapAhead(std::span<double> k, const std::array<double, kLda>& step,
               const std::array<double, kLda>& before) {
  double along = 0.0, across = 0.0;
  for (std::size_t i = 0; i < k.size(); ++i) {
    along += step[i] * step[i];
    across += before[i] * step[i];
  }
  if (!(across > 0.0) || !(along < across)) return;
  const double lambda = along / across;
  const double ahead = std::min(lambda / (1.0 - lambda), kSideLeapMost);
  for (std::size_t i = 0; i < k.size(); ++i) {
    if (step[i] != 0.0) k[i] = std::exp(std::clamp(std::log(k[i]) + ahead * step[i], -50.0, 50.0));
  }
}

// The negative flash of FLUID (NN components of N) from K-values K (replaced by its last):
// BETA the fraction of the settled tie line X (the liquid-root end), Y (the vapour-root end).
// False where it does not settle or no tie line holds the fluid.
bool settledNegativeFlash(std::int32_t n, double t, double p, std::span<const double> fluid,
                          std::span<double> k, std::span<double> x, std::span<double> y,
                          double& beta) {
  const std::size_t nn = fluid.size();
  // ln phi of the liquid and the vapour, and the change of ln K by this pass and by the one
  // before.
  struct Work {
    std::array<double, kLda> lnphiL{}, lnphiV{}, step{}, before{};
  };
  const services::WorkFrame<Work> work;
  std::array<double, kLda>&lnphiL = work->lnphiL, &lnphiV = work->lnphiV, &step = work->step,
                     &before = work->before;
  for (std::int32_t pass = 0; pass < kSidePasses; ++pass) {
    if (!negativeFlashFraction(fluid, k, beta)) return false;
    double sx = 0.0, sy = 0.0;
    for (std::size_t i = 0; i < nn; ++i) {
      x[i] = fluid[i] > 0.0 ? fluid[i] / (1.0 + beta * (k[i] - 1.0)) : 0.0;
      y[i] = k[i] * x[i];
      sx += x[i];
      sy += y[i];
    }
    if (!(sx > 0.0) || !(sy > 0.0) || !std::isfinite(sx) || !std::isfinite(sy)) return false;
    for (std::size_t i = 0; i < nn; ++i) {
      x[i] /= sx;
      y[i] /= sy;
    }
    std::int32_t istL = 0, istV = 0;
    double zl = 0.0, zv = 0.0;
    STPHSG(n, kLnPhiOnly, kLiquidOnly, istL, t, p, zl, x, lnphiL, nullptr);
    STPHSG(n, kLnPhiOnly, kVapourOnly, istV, t, p, zv, y, lnphiV, nullptr);
    if (istL != 0 || istV != 0) return false;
    double change = 0.0;
    for (std::size_t i = 0; i < nn; ++i) {
      step[i] = 0.0;
      if (!(fluid[i] > 0.0)) continue;
      const double lnk = lnphiL[i] - lnphiV[i];
      if (!std::isfinite(lnk)) return false;
      step[i] = lnk - std::log(k[i]);
      change = std::max(change, std::abs(step[i]));
      k[i] = std::exp(std::clamp(lnk, -50.0, 50.0));
    }
    if (change <= kSideSettled) return true;
    if (pass % kSideLeapEvery == kSideLeapEvery - 1) leapAhead(k, step, before);
    before = step;
  }
  return false;
}

// Whether the settled tie line of fraction BETA, whose end away from the fluid is OTHER, is the
// fluid's tie line with the liquid BESIDE (of the same components) in the answer.
bool tieLineToLiquid(double beta, std::span<const double> other, std::span<const double> beside) {
  if (std::min(std::abs(beta), std::abs(1.0 - beta)) > kSideAtEnd) return false;
  for (std::size_t i = 0; i < other.size(); ++i) {
    const double b = i < beside.size() ? beside[i] : 0.0;
    if (std::abs(other[i] - b) > kSideSameLiquid) return false;
  }
  return true;
}

}  // namespace

FluidSide saturationSide(std::int32_t n, double t, double p, std::span<const double> w,
                         std::span<const double> beside) {
  const std::size_t nn =
      std::min(w.size(), static_cast<std::size_t>(std::clamp(n, 0, kStabilityComponents)));
  if (nn < 2) return FluidSide::Undecided;
  const std::span<const double> fluid = w.first(nn);
  struct Work {
    std::array<double, kLda> wilson{}, k{}, x{}, y{};
  };
  const services::WorkFrame<Work> work;
  std::array<double, kLda>&wilson = work->wilson, &k = work->k, &x = work->x, &y = work->y;
  wilsonKValues(nn, t, p, std::span<double>(wilson.data(), nn));
  // From the Wilson K-values, and from them stretched: near the critical region of the fluid
  // the substitution from Wilson's falls onto the trivial solution beside a tie line that
  // stretched ones reach.
  bool onlyTrivial = false, tieToBeside = false;
  for (const double stretch : kSideStretches) {
    for (std::size_t i = 0; i < nn; ++i) {
      k[i] = std::exp(std::clamp(stretch * std::log(wilson[i]), -50.0, 50.0));
    }
    double beta = 0.0;
    const std::span<double> xs(x.data(), nn), ys(y.data(), nn);
    if (!settledNegativeFlash(n, t, p, fluid, std::span<double>(k.data(), nn), xs, ys, beta)) {
      continue;
    }
    double longest = 0.0;
    for (std::size_t i = 0; i < nn; ++i) {
      if (fluid[i] > 0.0) longest = std::max(longest, std::abs(std::log(k[i])));
    }
    if (longest < kSideTrivial) {
      onlyTrivial = true;
      continue;
    }
    const std::span<const double> own(beta < 0.5 ? x.data() : y.data(), nn);
    const std::span<const double> other(beta < 0.5 ? y.data() : x.data(), nn);
    // The fluid is in equilibrium with the liquid beside it, so a tie line through it may end
    // there (a heptane-rich liquid beside water): that tie line says nothing of the fluid's
    // own saturation, and the next start is tried.
    if (tieLineToLiquid(beta, other, beside)) {
      tieToBeside = true;
      continue;
    }
    // A split inside the tie line: the fluid is no stable phase, and has no side.
    if (beta > 0.0 && beta < 1.0) return FluidSide::Undecided;
    // The fluid lies beyond the end of the tie line nearer to it: it is on that end's side.
    const PhaseIdentity a = identifyPhase(n, t, p, own), b = identifyPhase(n, t, p, other);
    if (!a.evaluated || !b.evaluated) return FluidSide::Undecided;
    return lighterPhase(a, b) ? FluidSide::Vapour : FluidSide::Liquid;
  }
  // Every tie line that settled shrank onto the fluid: it lies past the end of its tie lines,
  // about its own critical point. On the gas side of the critical isochore it is a vapour.
  // Propane / n-butane / water at 4000 kPa just above the top of its three-phase region
  // (410.7-414.5 K), a gas of 5.7 to 6.6 covolumes, had the pseudo-critical estimate call it a
  // liquid: the Gibbs flash then reported it and the water as two liquids, whose enthalpy fell
  // as the temperature rose, and its vapour-fraction searches were refused. A denser fluid
  // keeps the estimate: a methane-rich gas at 22,000 kPa beside its water (3.5 covolumes) has
  // always been the vapour there.
  bool above = false;
  if (onlyTrivial && !tieToBeside && eosAboveCriticalVolume(n, fluid, t, p, above) && above) {
    return FluidSide::Vapour;
  }
  return FluidSide::Undecided;
}

// The side a fluid's own pressure line tells.
namespace {

// The scan goes down from the fluid's pressure, each pressure kLineStep of the one before, to
// kLineFloor of it; the interval between the last pressure of one phase and the first of two
// is then halved in ln P until the lesser phase of the split nearest the boundary holds less
// than kLineIncipient of the fluid (the phase that appears there), at most kLineHalvings times
// (to 0.1 % of the pressure). A split costs the test far more than a single phase does, so the
// boundary is not pinned closer than the name needs.
constexpr double kLineStep = 0.8;
constexpr double kLineFloor = 0.01;
constexpr std::int32_t kLineHalvings = 8;
constexpr double kLineIncipient = 0.05;
// A split whose lesser share is below this is the fluid as one phase.
constexpr double kLineShare = 1.0e-12;

// The stability test of the water-free fluid DRY at T and Q: 1 where it splits (X, Y and FRAC
// the split), 0 where it is one phase, -1 where the test failed.
int splitOnLine(std::int32_t n, double t, double q, std::span<const double> dry,
                std::span<double> lnk, std::span<double> x, std::span<double> y, double& frac) {
  const std::size_t nn = dry.size();
  wilsonKValues(nn, t, q, lnk);
  for (std::size_t i = 0; i < nn; ++i) lnk[i] = std::log(std::max(lnk[i], kVapourKFloor));
  std::int32_t isplit = 0, ierr = 0;
  frac = 0.0;
  STABL(n, t, q, lnk, dry, x, y, frac, isplit, 0, ierr);
  if (ierr != 0) return -1;
  return isplit == 1 && frac > kLineShare && frac < 1.0 - kLineShare ? 1 : 0;
}

}  // namespace

FluidSide pressureLineSide(std::int32_t n, double t, double p, std::span<const double> w,
                           std::span<const double> beside) {
  const std::size_t nn =
      std::min(w.size(), static_cast<std::size_t>(std::clamp(n, 0, kStabilityComponents)));
  struct Work {
    std::array<double, kLda> dry{}, lnk{}, x{}, y{}, splitX{}, splitY{};
  };
  const services::WorkFrame<Work> work;
  // The fluid without the component the liquid beside it is nearly pure in (its water): the
  // little of it the fluid holds would otherwise drop out as that liquid first.
  const std::span<double> dry(work->dry.data(), nn);
  std::size_t present = 0;
  for (std::size_t i = 0; i < nn; ++i) {
    const bool besideOne = i < beside.size() && beside[i] > kNearlyPureLiquid;
    dry[i] = besideOne || !(w[i] > 0.0) ? 0.0 : w[i];
    if (dry[i] > 0.0) ++present;
  }
  if (present < 2) return FluidSide::Undecided;
  toUnitSum(dry);
  const std::span<double> lnk(work->lnk.data(), nn), x(work->x.data(), nn), y(work->y.data(), nn);
  double frac = 0.0;
  if (splitOnLine(n, t, p, dry, lnk, x, y, frac) != 0) return FluidSide::Undecided;
  double above = p, below = 0.0;
  for (double q = p * kLineStep; q >= p * kLineFloor; q *= kLineStep) {
    const int split = splitOnLine(n, t, q, dry, lnk, x, y, frac);
    if (split < 0) return FluidSide::Undecided;
    if (split == 1) {
      below = q;
      break;
    }
    above = q;
  }
  // No saturation of its own this far down: a gas.
  if (!(below > 0.0)) return FluidSide::Vapour;
  double share = frac;
  std::copy(x.begin(), x.end(), work->splitX.begin());
  std::copy(y.begin(), y.end(), work->splitY.begin());
  for (std::int32_t k = 0; k < kLineHalvings && std::min(share, 1.0 - share) >= kLineIncipient;
       ++k) {
    const double q = std::sqrt(above * below);
    const int split = splitOnLine(n, t, q, dry, lnk, x, y, frac);
    if (split < 0) break;
    if (split == 0) {
      above = q;
      continue;
    }
    below = q;
    share = frac;
    std::copy(x.begin(), x.end(), work->splitX.begin());
    std::copy(y.begin(), y.end(), work->splitY.begin());
  }
  // The phase that appears at the boundary: lighter than the fluid at a bubble point (the fluid
  // a liquid), denser at a dew point (the fluid a vapour).
  const std::span<const double> splitX(work->splitX.data(), nn), splitY(work->splitY.data(), nn);
  const std::span<const double> incipient = share < 0.5 ? splitY : splitX;
  const std::span<const double> bulk = share < 0.5 ? splitX : splitY;
  const PhaseIdentity a = identifyPhase(n, t, below, incipient);
  const PhaseIdentity b = identifyPhase(n, t, below, bulk);
  if (!a.evaluated || !b.evaluated) return FluidSide::Undecided;
  return lighterPhase(a, b) ? FluidSide::Liquid : FluidSide::Vapour;
}

}  // namespace multiphase
