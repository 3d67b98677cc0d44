// The pair rule: which of two phases of one answer is the vapour, whichever flash found them;
// a split, and a two-phase answer, put in the words the rule gives its phases.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "flash/flash.hpp"
#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/multiphase/stability.hpp"
#include "flash/multiphase/two_phase_convergence.hpp"
#include "methods/methods.hpp"

namespace multiphase {
namespace {

// The level of the method set's liquid-liquid K-value method.
constexpr std::int32_t kPairLiquidLiquidLevel = 2;

// Whether X is a liquid of more than kNearlyPureLiquid of one component beside the phase
// BESIDE, which holds less than half of it (water beside a gas, nearly pure methane beside a
// hydrogen sulphide-rich liquid). Two phases both so rich in one component are a pair near its
// critical point, not a fluid beside a nearly pure liquid: the lean pipeline gas (0.905
// methane) at 6568.34 kPa, within 1.2e-3 K of its bubble point at 210.3853 K, splits into
// phases of 0.905 and some 0.91 methane, and read as a liquid beside a nearly pure one they
// were two liquids, refused (-110) by the sets without liquid-liquid K-values, where 1e-3 K
// higher the same tie lines gave a vapour and a liquid.
bool nearlyPureBeside(std::span<const double> x, std::span<const double> beside) {
  constexpr double kMostly = 0.5;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i] > kNearlyPureLiquid && !(i < beside.size() && beside[i] >= kMostly)) return true;
  }
  return false;
}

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
  const auto nearlyPure = [](std::span<const double> x, const PhaseIdentity& id,
                             std::span<const double> beside) {
    return !id.vapour && nearlyPureBeside(x, beside);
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
  const bool aPure = nearlyPure(a, ia, b), bPure = nearlyPure(b, ib, a);
  if (aPure && !bPure) {
    name(b, ib, a);
  } else if (bPure && !aPure) {
    name(a, ia, b);
  }
}

}  // namespace

PairName namePair(std::int32_t n, double t, double p, std::span<const double> a,
                  std::span<const double> b) {
  PhaseIdentity ia = identifyPhase(n, t, p, a);
  PhaseIdentity ib = identifyPhase(n, t, p, b);
  if (!ia.evaluated || !ib.evaluated) return PairName::Unnamed;
  nameFluidBesideLiquid(n, t, p, a, ia, b, ib);
  const bool aLighter = lighterPhase(ia, ib);
  const PairName lighter = aLighter ? PairName::FirstVapour : PairName::SecondVapour;
  // The vapour is never the denser phase of a pair. Near a critical point of the two, where
  // their densities close on each other, the identities can call the denser one vapour-like
  // beside a liquid-like partner; the lighter by mass density is then the vapour all the same.
  if (ia.vapour || ib.vapour) return lighter;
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
  const bool besidePure = nearlyPureBeside(other, fluid);
  // Only a tie line that breaks on its way down keeps such a gas a liquid: a liquid-liquid pair
  // just short of the end of its three-phase line, whose lighter liquid already lies above its
  // pseudo-critical temperature (the carbon dioxide-rich liquid of carbon dioxide / n-decane
  // at 8685 kPa from 316.75 K, which jumps by 25 % to a vapour at the three-phase pressure).
  if (light.oneRoot && !light.bySide && !besidePure && !pseudoCriticalBeyondDoubt(n, t, p, fluid) &&
      t > flash::pseudoCriticals(n, fluid).tc) {
    return pairLineBreaks(n, t, p, fluid, other) ? PairName::TwoLiquids : lighter;
  }
  // A pair continuous with a vapour-liquid split is a vapour and a liquid, however dense its
  // lighter phase: followed down the pair's own tie lines, its lighter phase turns vapour-like
  // without a break, where the liquid of a liquid-liquid pair jumps to a vapour as a third
  // phase appears. The methane-rich phase of methane / carbon dioxide / hydrogen sulphide at
  // 240 K was the vapour up to 9460 kPa and, on the same tie lines, a second liquid from
  // 9650 kPa to their critical point, so that a set without liquid-liquid K-values refused the
  // states there.
  if (!light.bySide && !besidePure && pairLineSide(n, t, p, fluid, other) == FluidSide::Vapour) {
    return lighter;
  }
  return PairName::TwoLiquids;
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

SplitLabel putLabelledSplit(const flash::IsothermalFlash& a, std::span<const double> x,
                            std::span<const double> y, double frac, std::span<const double> startK,
                            ConvergedPair& pair) {
  const std::size_t nc = std::min(
      {static_cast<std::size_t>(std::clamp(a.NCOMP, 0, kStabilityComponents)), x.size(), y.size()});
  const PairName name = namePair(a.NCOMP, a.state->T, a.state->P, x.first(nc), y.first(nc));
  if (name == PairName::TwoLiquids) {
    if (!flash::hasCode(methods::MSPTRS.classes(kPairLiquidLiquidLevel).code)) {
      return SplitLabel::SecondLiquid;
    }
    const bool yFirst = firstLiquid(y, x, a.Z.first(nc));
    const std::span<const double> liquid1 = yFirst ? y : x, liquid2 = yFirst ? x : y;
    std::copy_n(liquid1.begin(), nc, pair.y.begin());
    std::copy_n(liquid2.begin(), nc, pair.x.begin());
    const std::size_t nk = std::min(nc, startK.size());
    std::copy_n(startK.begin(), nk, pair.startK.begin());
    std::fill(pair.startK.begin() + static_cast<std::ptrdiff_t>(nk),
              pair.startK.begin() + static_cast<std::ptrdiff_t>(nc), 1.0);
    pair.frac = yFirst ? frac : 1.0 - frac;
    pair.clearsShares = false;
    pair.twoLiquids = true;
    pair.held = true;
    return SplitLabel::TwoLiquids;
  }
  // The vapour in Y: X where the rule names X the vapour; a pair it cannot name stays put.
  const bool swap = name == PairName::FirstVapour;
  const std::span<const double> vapour = swap ? x : y, liquid = swap ? y : x;
  std::copy_n(liquid.begin(), nc, pair.x.begin());
  std::copy_n(vapour.begin(), nc, pair.y.begin());
  pair.frac = swap ? 1.0 - frac : frac;
  pair.clearsShares = true;
  pair.twoLiquids = false;
  pair.held = true;
  return SplitLabel::VapourLiquid;
}

}  // namespace multiphase
