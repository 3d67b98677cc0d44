// The names of a checked answer's phases: one rule for every route and every phase count.
#include "flash/multiphase/answer_names.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "flash/flash.hpp"
#include "flash/free_water_names.hpp"
#include "flash/multiphase/answer_check.hpp"
#include "flash/multiphase/free_water_check.hpp"
#include "flash/multiphase/free_water_search.hpp"
#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/multiphase/gibbs_three_phase.hpp"
#include "flash/multiphase/stability.hpp"
#include "flash/substitution.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/work_stack.hpp"

namespace multiphase {

// The single-phase rule (answer_names.hpp).
bool singlePhaseVapour(std::int32_t n, double t, double p, std::span<const double> z, bool& named,
                       bool* oneRoot) {
  named = false;
  const PhaseIdentity id = identifyPhase(n, t, p, z);
  if (!id.evaluated) return false;
  if (oneRoot != nullptr) *oneRoot = id.oneRoot;
  if (!id.oneRoot) {
    named = true;
    return id.vapour;
  }
  double pi = 0.0;
  bool aboveCriticalVolume = false;
  if (!eosPhaseIdentification(n, z, t, p, pi, &aboveCriticalVolume)) return false;
  named = true;
  return pi < 1.0 || aboveCriticalVolume;
}

namespace {

constexpr std::int32_t kNamesLiquidLiquidLevel = 2;

std::size_t namedCount(const flash::IsothermalFlash& a) {
  return static_cast<std::size_t>(std::clamp(a.NCOMP, 0, static_cast<std::int32_t>(kLda)));
}

// A vapour and a liquid of A that the rule names two liquids: the two-liquid answer where the
// set names liquid-liquid K-values (Settled; Unstable where the vapour they would form cannot
// be evaluated, A's words then spent), else SecondLiquid.
flash::SplitVerdict vapourLiquidAsTwoLiquids(flash::IsothermalFlash& a) {
  if (!flash::hasCode(methods::MSPTRS.classes(kNamesLiquidLiquidLevel).code)) {
    return flash::SplitVerdict::SecondLiquid;
  }
  const std::size_t n = namedCount(a);
  const std::span<const double> y = a.Y.first(n), x = a.X.first(n);
  const double v = a.state->FVAPOR;
  const bool yFirst = firstLiquid(y, x, a.Z.first(n));
  // keepTwoLiquids copies both liquids into the two-liquid arrays before it writes X, Y and
  // XK, and reads each start K-value before it writes that component's: A's own arrays serve.
  return keepTwoLiquids(a, yFirst ? y : x, yFirst ? x : y, yFirst ? v : 1.0 - v, a.XK.first(n))
             ? flash::SplitVerdict::Settled
             : flash::SplitVerdict::Unstable;
}

// The floor of a K-value that the incipient phase of a single phase is formed with.
constexpr double kIncipientKFloor = 1.0e-10;

// A single phase (all vapour, or all one liquid) named by singlePhaseVapour: Settled where it
// changed words, Stable where its flash's name stands or the equation names it nothing.
flash::SplitVerdict nameSinglePhase(flash::IsothermalFlash& a) {
  const bool nowVapour = a.state->FVAPOR >= 1.0;
  bool named = false;
  const bool vapour =
      singlePhaseVapour(a.NCOMP, a.state->T, a.state->P, a.Z.first(namedCount(a)), named);
  if (!named || vapour == nowVapour) return flash::SplitVerdict::Stable;
  putSinglePhase(a, vapour);
  return flash::SplitVerdict::Settled;
}

// The renamed phase of a free-water answer, composed: its hydrocarbons (water left out) beside
// the water its new name saturates it with.
struct RenamedPhase {
  std::array<double, kLda> dry{}, wet{}, k{};
  std::array<double, kLda> keptY{}, keptX{};  // the flash's phases while a rename is judged
};

// The K-value call option for both phases.
constexpr std::int32_t kBothPhases = 12;

// The water a phase of hydrocarbons DRY (mole fractions, water at W 0) saturated beside free
// water holds when named the vapour where VAPOUR, else the liquid: the set's water words (YWD,
// XWD) from a K-value call of A's at the phase itself with the free-water flash's own K option,
// its water first at GUESS, then at the water so found. WET (out) the phase at that water, K
// scratch. NaN where the call fails or gives no fraction below 1.
double saturatedWater(const flash::IsothermalFlash& a, bool vapour, std::span<const double> dry,
                      std::size_t w, double guess, std::span<double> wet, std::span<double> k) {
  constexpr int kPasses = 2;
  double water = guess;
  for (int pass = 0; pass < kPasses; ++pass) {
    if (!(water >= 0.0 && water < 1.0)) return std::nan("");
    for (std::size_t i = 0; i < wet.size(); ++i) wet[i] = i == w ? water : dry[i] * (1.0 - water);
    std::int32_t kccall = kBothPhases, kerr = 0, ifugst = 0;
    double zv = 0.0, zl = 0.0;
    flash::flashKValues(a.NCOMP, a.NC, wet, wet, k, a.state->T, a.state->P, zv, zl, kccall, a.KCDRV,
                        freeWaterKOption(1), kerr, a.KLLE, ifugst);
    if (kerr != 0) return std::nan("");
    water = vapour ? problem::THCTL.ywd : problem::THCTL.xwd;
  }
  if (!(water >= 0.0 && water < 1.0)) return std::nan("");
  for (std::size_t i = 0; i < wet.size(); ++i) wet[i] = i == w ? water : dry[i] * (1.0 - water);
  return water;
}

// Whether a phase's water OWN agrees with its name's saturated water SATURATED as the check of a
// free-water answer holds it (1e-3 relative, floor 1e-9).
bool holdsItsSaturation(double own, double saturated) {
  return std::abs(own - saturated) <= 1e-3 * saturated + 1e-9;
}

// The one hydrocarbon phase of A, of AMOUNT holding the water share OWNWATER beside the free
// water FWATER, put in the words of the vapour where VAPOUR, else the liquid's, as the phase
// WET (its water at W) of the same hydrocarbons, the free water the rest of the water. False
// (A untouched) where the amounts are not numbers.
bool putFreeWaterPhase(flash::IsothermalFlash& a, bool vapour, std::span<const double> wet,
                       std::size_t w, double amount, double ownWater) {
  flash::SplitState& s = *a.state;
  const double hydrocarbons = amount * (1.0 - ownWater);
  const double water = amount * ownWater + s.FWATER;
  const double newAmount = hydrocarbons / (1.0 - wet[w]);
  const double freeWater = water - newAmount * wet[w];
  if (!std::isfinite(newAmount) || !std::isfinite(freeWater)) return false;
  const std::size_t n = wet.size();
  std::copy(wet.begin(), wet.end(), a.Y.first(n).begin());
  std::copy(wet.begin(), wet.end(), a.X.first(n).begin());
  s.FVAPOR = vapour ? newAmount : 0.0;
  s.FLIQHC = vapour ? 0.0 : newAmount;
  s.FWATER = std::max(freeWater, 0.0);
  s.FTOTLQ = s.FLIQHC + s.FWATER;
  flash::MPFRC1() = -1.0;
  flash::MPFRC2() = -1.0;
  return true;
}

// The verdict on A's one hydrocarbon phase beside free water just put in its new words (VAPOUR:
// the vapour's).
// The model's vapour lies at the hydrocarbons' partial pressure and its liquid at P, each
// diluted by its own water: the check that let the flash's phase stand says nothing of the
// same hydrocarbons in the other words, and the renamed phase is judged again. Settled where it
// stands. Refuted by a trial the model takes for a liquid too, a renamed liquid needs a second
// hydrocarbon liquid, which the model does not hold (near the closing of the hydrocarbons'
// pair both of its phases are dense and the pair splits as two liquids and as no vapour and
// liquid: the wet gas with 5 % water at 250 K and 18,685 kPa, a vapour by its flash, named a
// liquid of PI 5 whose trial lay 8.8e-7 below its plane): SecondLiquid in a set without
// liquid-liquid K-values. Any other refutation: Unstable, the answer refused.
flash::SplitVerdict renamedVerdict(flash::IsothermalFlash& a, bool vapour) {
  const AnswerCheck c = checkFreeWaterAnswer(a);
  if (answerStands(c)) return flash::SplitVerdict::Settled;
  const std::size_t n = namedCount(a);
  const bool liquidLiquid = flash::hasCode(methods::MSPTRS.classes(kNamesLiquidLiquidLevel).code);
  if (c.verdict == AnswerVerdict::Unstable && !c.waterSide && !vapour && !liquidLiquid &&
      !pseudoCriticalVapour(a.NCOMP, a.state->T, a.state->P,
                            std::span<const double>(c.trial.data(), n))) {
    return flash::SplitVerdict::SecondLiquid;
  }
  return flash::SplitVerdict::Unstable;
}

// The verdict on A's lone hydrocarbon phase, holding all the water (W), just put from its
// flash's liquid words into the vapour's. Its flash's check judged the liquid; the model's
// vapour of the same hydrocarbons lies at their partial pressure, above that liquid near their
// critical point, and is judged again here. Settled where it stands. Refuted, where the
// liquid splits as two liquids the model's state holds a second hydrocarbon liquid beside the
// phase, which the model does not hold (with liquid-liquid K-values or without, as a refuted
// lone liquid's refusal says): SecondLiquid. Carbon dioxide for storage with 300 ppm water at
// 7520 kPa and 301.26-301.48 K, past the fold of the model's vapour and liquid split, is a
// liquid by its flash and a vapour by the single-phase rule (beyond the critical volume); the
// vapour lies up to 2e-4 above a dense phase of 0.968 carbon dioxide (the check takes that
// phase for a vapour by its pseudo-critical estimate, and so let the liquid stand) and was
// answered unjudged. Any other refutation: Unstable, the phase unsplit.
flash::SplitVerdict loneVapourVerdict(flash::IsothermalFlash& a, std::size_t w) {
  const AnswerCheck c = checkFreeWaterAnswer(a);
  if (answerStands(c)) return flash::SplitVerdict::Settled;
  if (c.verdict == AnswerVerdict::Unstable && !c.waterSide &&
      hydrocarbonsSplitAsLiquids(a.NCOMP, a.state->T, a.state->P, a.Y.first(namedCount(a)), w)) {
    return flash::SplitVerdict::SecondLiquid;
  }
  flash::refuseForUnsplitFreeWaterPhase();
  return flash::SplitVerdict::Unstable;
}

// A's phase words as its flash left them (the phases in KEPTY and KEPTX, N each), put back by
// restore where a rename is not kept.
struct KeptWords {
  KeptWords(const flash::IsothermalFlash& a, std::size_t n, std::span<double> y,
            std::span<double> x)
      : keptY(y),
        keptX(x),
        size(n),
        fv(a.state->FVAPOR),
        fl(a.state->FLIQHC),
        fw(a.state->FWATER),
        ftl(a.state->FTOTLQ),
        m1(flash::MPFRC1()),
        m2(flash::MPFRC2()) {
    std::copy_n(a.Y.begin(), n, keptY.begin());
    std::copy_n(a.X.begin(), n, keptX.begin());
  }
  void restore(flash::IsothermalFlash& a) const {
    std::copy_n(keptY.begin(), size, a.Y.begin());
    std::copy_n(keptX.begin(), size, a.X.begin());
    a.state->FVAPOR = fv;
    a.state->FLIQHC = fl;
    a.state->FWATER = fw;
    a.state->FTOTLQ = ftl;
    flash::MPFRC1() = m1;
    flash::MPFRC2() = m2;
  }
  std::span<double> keptY, keptX;
  std::size_t size;
  double fv, fl, fw, ftl, m1, m2;
};

// A's phase alone that the rule names the other name (the vapour's where VAPOUR), where that
// name's saturated water does not hold all the water the phase has: the phase in its new words
// holding that saturated water (WET), the rest of the water free water beside it, where the
// phase holds its water, and would hold WET's, within the free-water model, the rule names the
// phase so at that water too and the check of the free-water model lets that answer stand
// (Settled). Beyond the model the flash's own answer stands: a feed of 0.87 water at 30,000
// kPa, renamed so, turned its water dew search's refusal for water's critical temperature into
// one for the model's range. Else A's answer is put back as its flash left it, its flash's name
// standing, and KEEP's verdict returned (it gives back the set's water words). KEPTY and KEPTX
// scratch. The same state was a liquid holding all the water on some routes and the vapour the
// rule names, beside the water it cannot hold, on the others: the wet gas with 11.5 % water at
// 479.6 K and 19,390 kPa was a liquid holding it all on 41 = 2 and -1 and the vapour beside
// 2.6 % free water on 41 = 3, 1000 and 45, the name the equation's sets give the same feed.
// Named by its flash, the lone phase stood under a name the rule does not give it at its own
// composition. Allocates nothing.
// Water at a partial pressure of half its critical pressure (22,064 kPa) or more in a phase
// lies beyond the free-water model (the exports refuse such an answer).
constexpr double kFreeWaterModelLimit = 0.5 * 22064.0;  // kPa

template <class Keep>
flash::SplitVerdict aloneBesideItsFreeWater(flash::IsothermalFlash& a, bool vapour,
                                            std::span<const double> wet, std::size_t w,
                                            double amount, double ownWater, std::span<double> keptY,
                                            std::span<double> keptX, const Keep& keep) {
  flash::SplitState& s = *a.state;
  const std::size_t n = wet.size();
  const KeptWords kept(a, n, keptY, keptX);
  bool named = false;
  const bool renamedVapour = singlePhaseVapour(a.NCOMP, s.T, s.P, wet, named);
  const bool inModel = std::max(ownWater, wet[w]) * s.P < kFreeWaterModelLimit;
  if (inModel && named && renamedVapour == vapour &&
      putFreeWaterPhase(a, vapour, wet, w, amount, ownWater) && s.FWATER > kFreeWaterNoPhase &&
      answerStands(checkFreeWaterAnswer(a))) {
    return flash::SplitVerdict::Settled;
  }
  kept.restore(a);
  return keep();
}

// How far below its reduced pseudo vapour pressure a fluid's P/Pc must lie for its
// pseudo-critical estimate to name it a gas past doubt where its own tie lines tell nothing:
// the hydrotreater's effluents below lie at 0.037-0.041, a dense fluid of 0.6 carbon dioxide
// beside propane and n-decane at 460 K and 15,500 kPa (1.2 times its pseudo-critical
// temperature), the model's lone liquid beside the bubble point of its split, at 0.15.
constexpr double kFarGasLike = 0.1;

// Whether the lone hydrocarbon phase OWN of a free-water answer (its water at W), holding all the
// water and of one real root, that the single-phase rule names a liquid, is the vapour: P/Pc of
// its water-free pseudo-critical constants lies below kFarGasLike of its reduced pseudo vapour
// pressure (the line of pseudoCriticalVapour), and its water-free fluid does not lie on the
// liquid's side of its own tie lines (saturationSide, beside water). The rule's phase
// identification parameter tells a liquid-like from a gas-like state of one fluid; in the
// free-water model the name says more: the vapour's hydrocarbons lie at their partial pressure
// and its water is steam, the liquid's water liquid water. A gas far above its pseudo-critical
// temperature past its dew point (the hydrotreater's effluent of 70 % hydrogen at 519.2 K and
// 35,584 kPa: Z 1.08, PI 1.35, V 3.6 b, some four times its pseudo-critical temperature) is
// the vapour the split beside it closed on: named the liquid, its 5 % water counted as liquid
// water, its enthalpy fell by 8 % where the vapour's share reached 1, and the searches of a
// given enthalpy or entropy landed 17-30 K from their base state. DRY scratch. Allocates
// nothing.
bool loneVapourByEstimate(std::int32_t n, double t, double p, std::span<const double> own,
                          std::size_t w, std::span<double> dry) {
  const flash::PseudoCriticals c = flash::pseudoCriticals(n, own);
  const double tr = t / c.tc;
  const double prs = flash::reducedPseudoVapourPressure(tr, tr > 1.0 ? std::max(c.w, 0.0) : c.w);
  if (!(c.pc > 0.0 && p / c.pc < kFarGasLike * prs)) return false;
  double sum = 0.0;
  for (std::size_t i = 0; i < dry.size(); ++i) {
    dry[i] = i == w ? 0.0 : std::max(own[i], 0.0);
    sum += dry[i];
  }
  if (!(sum > 0.0) || !std::isfinite(sum)) return false;
  for (double& e : dry) e /= sum;
  std::array<double, kLda> water{};
  water[w] = 1.0;
  return saturationSide(n, t, p, dry, std::span<const double>(water.data(), dry.size())) !=
         FluidSide::Liquid;
}

// The name of A's one hydrocarbon phase OWN (its water at W) by the single-phase rule
// (singlePhaseVapour: NAMED, ONEROOT), alone and holding all the water (BESIDEWATER false) the
// vapour too where loneVapourByEstimate names it so (BYESTIMATE). DRY scratch.
bool freeWaterPhaseVapour(const flash::IsothermalFlash& a, std::span<const double> own,
                          std::size_t w, bool besideWater, bool& named, bool& oneRoot,
                          bool& byEstimate, std::span<double> dry) {
  const flash::SplitState& s = *a.state;
  const bool vapour = singlePhaseVapour(a.NCOMP, s.T, s.P, own, named, &oneRoot);
  byEstimate = !besideWater && named && oneRoot && !vapour &&
               loneVapourByEstimate(a.NCOMP, s.T, s.P, own, w, dry);
  return vapour || byEstimate;
}

// A's lone hydrocarbon liquid holding all its water (the phase WET of the hydrocarbons DRY, the
// water at W, of AMOUNT and water share OWNWATER) that loneVapourByEstimate names the vapour,
// put in the vapour's words, its water at its partial pressure within the free-water model:
// Settled where the model's check lets the vapour stand, or where the dry hydrocarbons are one
// phase at P on the equation (on one footing, as the pair beside the phase is split where the
// model's vapour does not stand: past the dry feed's dew point the model refutes the vapour at
// its partial pressure by a trial of less than 2e-3 RT). Else A is put back as its flash left
// it and KEEP's verdict returned. KEPTY and KEPTX scratch. Allocates nothing.
template <class Keep>
flash::SplitVerdict estimatedLoneVapour(flash::IsothermalFlash& a, std::span<const double> dry,
                                        std::span<const double> wet, std::size_t w, double amount,
                                        double ownWater, std::span<double> keptY,
                                        std::span<double> keptX, const Keep& keep) {
  flash::SplitState& s = *a.state;
  const std::size_t n = wet.size();
  const KeptWords kept(a, n, keptY, keptX);
  if (ownWater * s.P < kFreeWaterModelLimit &&
      putFreeWaterPhase(a, true, wet, w, amount, ownWater)) {
    if (answerStands(checkFreeWaterAnswer(a))) return flash::SplitVerdict::Settled;
    AnswerBasis onOneFooting;
    onOneFooting.excluded = static_cast<std::int32_t>(w);
    const std::array<AnswerPhase, 1> whole{AnswerPhase{dry, 1.0}};
    if (checkAnswer(a.NCOMP, s.T, s.P, whole, onOneFooting).verdict == AnswerVerdict::Stable) {
      return flash::SplitVerdict::Settled;
    }
  }
  kept.restore(a);
  return keep();
}

// A's phase alone holding all its water (WET, of the hydrocarbons DRY, the water at W, of AMOUNT
// and water share OWNWATER) that its new name (the vapour's where VAPOUR) can hold whole, put in
// that name's words: named by loneVapourByEstimate (BYESTIMATE), judged by estimatedLoneVapour;
// else a renamed liquid stands, a renamed vapour is judged by loneVapourVerdict. KEEP's verdict
// where the amounts are not numbers.
template <class Keep>
flash::SplitVerdict renamedLonePhase(flash::IsothermalFlash& a, bool vapour, bool byEstimate,
                                     std::span<const double> dry, std::span<const double> wet,
                                     std::size_t w, double amount, double ownWater,
                                     std::span<double> keptY, std::span<double> keptX,
                                     const Keep& keep) {
  if (byEstimate) {
    return estimatedLoneVapour(a, dry, wet, w, amount, ownWater, keptY, keptX, keep);
  }
  if (!putFreeWaterPhase(a, vapour, wet, w, amount, ownWater)) return keep();
  return vapour ? loneVapourVerdict(a, w) : flash::SplitVerdict::Settled;
}

// The one hydrocarbon phase beside free water of nameFreeWaterAnswer: its water-free
// hydrocarbons, scratch for the phase, the water's index, its amount and water share.
struct LoneLiquid {
  std::span<const double> dry;
  std::span<double> wet;
  std::size_t w;
  double amount, ownWater, ywd, xwd;  // the set's water words as the flash left them
};

// A vapour of A beside free water that the rule names a liquid, where the liquid's saturated
// water is more than all the water there is: the lone liquid of the hydrocarbons DRY holding
// all of it, as a flash that meets the phase alone answers it (a phase alone, renamed the
// liquid, keeps all its water). Kept as the vapour and free water, the answer hung on the
// route: nitrogen / methane / n-pentane with 0.5 % water at 370 K and 25,000 kPa was that
// pair on some routes and one liquid on the others. Settled where A now holds the lone liquid;
// Stable (A untouched, the set's water words given back) where the liquid would not hold it all
// (LIQUIDHOLDSALL false) or the rule does not name it a liquid too. E.WET scratch.
flash::SplitVerdict loneLiquidHoldingAllWater(flash::IsothermalFlash& a, const LoneLiquid& e,
                                              bool liquidHoldsAll) {
  const double water = e.amount * e.ownWater + a.state->FWATER;
  const double lone = water / (e.amount * (1.0 - e.ownWater) + water);
  bool named = false, vapour = true;
  if (liquidHoldsAll && lone >= 0.0 && lone < 1.0) {
    for (std::size_t i = 0; i < e.wet.size(); ++i) {
      e.wet[i] = i == e.w ? lone : e.dry[i] * (1.0 - lone);
    }
    vapour = singlePhaseVapour(a.NCOMP, a.state->T, a.state->P, e.wet, named);
  }
  if (named && !vapour && putFreeWaterPhase(a, false, e.wet, e.w, e.amount, e.ownWater)) {
    a.state->FWATER = 0.0;
    a.state->FTOTLQ = a.state->FLIQHC;
    return flash::SplitVerdict::Settled;
  }
  problem::THCTL.ywd = e.ywd;
  problem::THCTL.xwd = e.xwd;
  return flash::SplitVerdict::Stable;
}

}  // namespace

flash::SplitVerdict nameFreeWaterAnswer(flash::IsothermalFlash& a) {
  flash::SplitState& s = *a.state;
  const std::int32_t idecnt = problem::THCTL.idecnt;
  if (a.NCOMP < 1 || a.NCOMP > static_cast<std::int32_t>(kLda) || idecnt < 1 || idecnt > a.NCOMP) {
    return flash::SplitVerdict::Stable;
  }
  // One hydrocarbon phase, beside free water or holding all the water itself; two hydrocarbon
  // phases keep the model's names for a vapour and a liquid.
  const bool hasVapour = s.FVAPOR > kFreeWaterNoPhase, hasLiquid = s.FLIQHC > kFreeWaterNoPhase;
  if (hasVapour == hasLiquid) return flash::SplitVerdict::Stable;
  const bool besideWater = s.FWATER > kFreeWaterNoPhase;
  const std::size_t n = namedCount(a);
  const auto w = static_cast<std::size_t>(idecnt - 1);
  const std::span<const double> own = (hasVapour ? a.Y : a.X).first(n);
  const double amount = hasVapour ? s.FVAPOR : s.FLIQHC;
  const double ownWater = std::clamp(own[w], 0.0, 1.0);
  // The phase at its own composition, water included, by the single-phase rule, beside free
  // water or not: the name, and with it the water the phase holds (the vapour's YWD, the
  // liquid's XWD), then runs on without a jump where the free water goes, the phase there
  // being the same fluid on both sides. Beside free water the other name is weighed too, at
  // the water it would hold.
  // Alone, holding all the water, a phase of one root the rule names a liquid is the vapour
  // where it is a gas past doubt (loneVapourByEstimate).
  const services::WorkFrame<RenamedPhase> work;
  bool named = false, oneRoot = false, byEstimate = false;
  const bool ownVapour = freeWaterPhaseVapour(a, own, w, besideWater, named, oneRoot, byEstimate,
                                              std::span<double>(work->dry.data(), n));
  // The searches of a given enthalpy or entropy keep a phase alone in its flash's words where
  // the cubic has two real roots: the name picks the root there. Where it has one, both names
  // are that root and the name only says how the model takes the phase's water and pressure
  // (a vapour's hydrocarbons at their partial pressure, its water as steam): the search's
  // trials are named as the fixed-state flash names them, or the search lands on a state of
  // the other name's enthalpy (the carbon-dioxide-rich fluid with 300 ppm water at 7600 kPa,
  // a liquid at 300.25 K, was found again at 300.2208 K in the vapour's words).
  if (!besideWater && flash::ScopedSinglePhaseOwnNames::active() && !(named && oneRoot)) {
    return flash::SplitVerdict::Stable;
  }
  if (!named || (!besideWater && ownVapour == hasVapour)) return flash::SplitVerdict::Stable;
  std::array<double, kLda>& dry = work->dry;
  double drySum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    dry[i] = i == w ? 0.0 : std::max(own[i], 0.0);
    drySum += dry[i];
  }
  if (!(drySum > 0.0) || !std::isfinite(drySum)) return flash::SplitVerdict::Stable;
  for (std::size_t i = 0; i < n; ++i) dry[i] /= drySum;
  const std::span<const double> dryPhase(dry.data(), n);
  const std::span<double> wet(work->wet.data(), n), k(work->k.data(), n);
  // Renamed, the phase holds the water its new name saturates it with, the set's water words
  // at the renamed phase itself (the flash's are those of its own phases, and a liquid's
  // solubility follows its hydrocarbons), and free water the rest. Not renamed, the set's
  // water words are given back as the flash left them.
  const double ywd = problem::THCTL.ywd, xwd = problem::THCTL.xwd;
  const auto keep = [ywd, xwd] {
    problem::THCTL.ywd = ywd;
    problem::THCTL.xwd = xwd;
    return flash::SplitVerdict::Stable;
  };
  const bool vapour = !hasVapour;
  const double saturated = saturatedWater(a, vapour, dryPhase, w, vapour ? ywd : xwd, wet, k);
  if (!std::isfinite(saturated)) return keep();
  const double water = amount * ownWater + s.FWATER;
  const double leftOver = water - amount * (1.0 - ownWater) / (1.0 - saturated) * saturated;
  if (!besideWater) {
    // A phase alone that its new name could not hold whole takes that name beside the free
    // water it drops only where the model's check lets that answer stand; else it keeps the
    // name its flash gave it: the free water it would drop can be a phase no flash found (the
    // water dew search of a feed of 0.87 water at 30,000 kPa met such water and failed where
    // water forms none). One that its new name can hold keeps all its water. A liquid renamed
    // the vapour is judged in its new words.
    if (leftOver > kFreeWaterNoPhase) {
      return aloneBesideItsFreeWater(a, vapour, wet, w, amount, ownWater,
                                     std::span<double>(work->keptY.data(), n),
                                     std::span<double>(work->keptX.data(), n), keep);
    }
    for (std::size_t i = 0; i < n; ++i) wet[i] = i == w ? ownWater : dry[i] * (1.0 - ownWater);
    return renamedLonePhase(a, vapour, byEstimate, dryPhase, wet, w, amount, ownWater,
                            std::span<double>(work->keptY.data(), n),
                            std::span<double>(work->keptX.data(), n), keep);
  }
  // Beside free water the phase is renamed where its new name leaves free water beside it, the
  // rule names it by that name at that name's water and not by its own at its own water; where
  // the rule holds to both names, the name whose water is the more is taken, the one whose
  // phase the water dew point leaves alone as the free water goes.
  bool renamedNamed = false;
  const bool renamedVapour = singlePhaseVapour(a.NCOMP, s.T, s.P, wet, renamedNamed);
  const bool rename = leftOver > kFreeWaterNoPhase && renamedNamed && renamedVapour == vapour &&
                      (ownVapour != hasVapour || saturated > ownWater);
  if (rename) {
    return putFreeWaterPhase(a, vapour, wet, w, amount, ownWater) ? renamedVerdict(a, vapour)
                                                                  : keep();
  }
  // Not renamed, the phase holds its own name's saturated water at its own hydrocarbons: the
  // flash's water words can be those of another phase it weighed (a methane-rich liquid's
  // solubility taken at a heavier liquid's). A vapour the rule names a liquid that would hold
  // all the water is that lone liquid.
  if (ownVapour != hasVapour) {
    return loneLiquidHoldingAllWater(a, {dryPhase, wet, w, amount, ownWater, ywd, xwd},
                                     !vapour && !(leftOver > kFreeWaterNoPhase));
  }
  const double ownSaturated = saturatedWater(a, hasVapour, dryPhase, w, ownWater, wet, k);
  if (!std::isfinite(ownSaturated) || holdsItsSaturation(ownWater, ownSaturated)) return keep();
  const double ownLeftOver =
      water - amount * (1.0 - ownWater) / (1.0 - ownSaturated) * ownSaturated;
  if (!(ownLeftOver > kFreeWaterNoPhase)) return keep();
  return putFreeWaterPhase(a, hasVapour, wet, w, amount, ownWater) ? flash::SplitVerdict::Settled
                                                                   : keep();
}

void putSinglePhase(flash::IsothermalFlash& a, bool vapour) {
  const std::size_t n = namedCount(a);
  const std::span<const double> z = a.Z.first(n), k = a.XK.first(n);
  const std::span<double> own = (vapour ? a.Y : a.X).first(n);
  const std::span<double> other = (vapour ? a.X : a.Y).first(n);
  const bool usable =
      std::all_of(k.begin(), k.end(), [](double e) { return std::isfinite(e) && e > 0.0; });
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    own[i] = z[i];
    const double ki = std::max(usable ? k[i] : 1.0, kIncipientKFloor);
    other[i] = vapour ? z[i] / ki : z[i] * ki;
    sum += other[i];
  }
  if (sum > 0.0 && std::isfinite(sum)) {
    for (double& e : other) e /= sum;
  } else {
    std::copy(z.begin(), z.end(), other.begin());
  }
  a.state->FVAPOR = vapour ? 1.0 : 0.0;
  a.state->FLIQHC = vapour ? 0.0 : 1.0;
  a.state->FTOTLQ = a.state->FLIQHC;
  flash::MPFRC1() = -1.0;
  flash::MPFRC2() = -1.0;
}

flash::SplitVerdict nameAnswer(flash::IsothermalFlash& a) {
  if (a.state->FWATER > 0.0 || a.NCOMP < 1 || a.NCOMP > static_cast<std::int32_t>(kLda)) {
    return flash::SplitVerdict::Stable;
  }
  const bool liquidSplit = flash::MPFRC1() > 0.0 && flash::MPFRC2() > 0.0;
  const double v = a.state->FVAPOR;
  // All vapour is one phase, whatever liquid split a flash left marked beside it.
  if (v >= 1.0) return nameSinglePhase(a);
  if (liquidSplit && v > 0.0) {
    return lightestPhaseAsVapour(a) ? flash::SplitVerdict::Settled : flash::SplitVerdict::Stable;
  }
  if (liquidSplit || (v > 0.0 && v < 1.0)) {
    switch (nameVapourLiquid(a)) {
      case AnswerNames::Renamed:
        return flash::SplitVerdict::Settled;
      case AnswerNames::TwoLiquids:
        return vapourLiquidAsTwoLiquids(a);
      case AnswerNames::Unchanged:
        break;
    }
  }
  if (v >= 1.0 || (v <= 0.0 && !liquidSplit)) return nameSinglePhase(a);
  return flash::SplitVerdict::Stable;
}

}  // namespace multiphase
