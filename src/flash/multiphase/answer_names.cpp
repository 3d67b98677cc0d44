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
#include "flash/multiphase/free_water_check.hpp"
#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/multiphase/gibbs_three_phase.hpp"
#include "flash/multiphase/stability.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/work_stack.hpp"

namespace multiphase {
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

// Whether the single phase of mole fractions Z at T (K) and P (kPa) is the vapour: where the
// cubic has two real roots, the identity of the root of least Gibbs energy; where it has one,
// the phase identification parameter (vapour-like below 1). False with NAMED false where the
// equation gives neither.
bool singlePhaseVapour(std::int32_t n, double t, double p, std::span<const double> z, bool& named) {
  named = false;
  const PhaseIdentity id = identifyPhase(n, t, p, z);
  if (!id.evaluated) return false;
  if (!id.oneRoot) {
    named = true;
    return id.vapour;
  }
  double pi = 0.0;
  if (!eosPhaseIdentification(n, z, t, p, pi)) return false;
  named = true;
  return pi < 1.0;
}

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
  std::array<double, kLda> dry{}, wet{};
};

}  // namespace

flash::SplitVerdict nameFreeWaterAnswer(flash::IsothermalFlash& a) {
  flash::SplitState& s = *a.state;
  const std::int32_t idecnt = problem::THCTL.idecnt;
  if (a.NCOMP < 1 || a.NCOMP > static_cast<std::int32_t>(kLda) || idecnt < 1 ||
      idecnt > a.NCOMP) {
    return flash::SplitVerdict::Stable;
  }
  // One hydrocarbon phase, beside free water or holding all the water itself; two hydrocarbon
  // phases keep the model's names for a vapour and a liquid.
  const bool hasVapour = s.FVAPOR > kFreeWaterNoPhase, hasLiquid = s.FLIQHC > kFreeWaterNoPhase;
  if (hasVapour == hasLiquid) return flash::SplitVerdict::Stable;
  const bool besideWater = s.FWATER > kFreeWaterNoPhase;
  if (!besideWater && flash::ScopedSinglePhaseOwnNames::active()) {
    return flash::SplitVerdict::Stable;
  }
  const std::size_t n = namedCount(a);
  const auto w = static_cast<std::size_t>(idecnt - 1);
  const std::span<double> own = (hasVapour ? a.Y : a.X).first(n);
  const std::span<double> other = (hasVapour ? a.X : a.Y).first(n);
  const double amount = hasVapour ? s.FVAPOR : s.FLIQHC;
  const double ownWater = std::clamp(own[w], 0.0, 1.0);
  // The phase at its own composition, water included, by the single-phase rule, beside free
  // water or not: the name, and with it the water the phase holds (the vapour's YWD, the
  // liquid's XWD), then runs on without a jump where the free water goes, the phase there
  // being the same fluid on both sides. Beside free water the other name is weighed too, at
  // the water it would hold.
  bool named = false;
  const bool ownVapour = singlePhaseVapour(a.NCOMP, s.T, s.P, own, named);
  if (!named || (!besideWater && ownVapour == hasVapour)) return flash::SplitVerdict::Stable;
  const bool vapour = !hasVapour;
  const services::WorkFrame<RenamedPhase> work;
  std::array<double, kLda>& dry = work->dry;
  double drySum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    dry[i] = i == w ? 0.0 : std::max(own[i], 0.0);
    drySum += dry[i];
  }
  if (!(drySum > 0.0) || !std::isfinite(drySum)) return flash::SplitVerdict::Stable;
  for (std::size_t i = 0; i < n; ++i) dry[i] /= drySum;
  // Renamed, the phase holds the water its new name saturates it with and free water the rest;
  // where no free water would be left (a phase that holds less than its new name's saturated
  // water), it keeps the water it holds. The feed's balance holds either way.
  const double ywd = problem::THCTL.ywd, xwd = problem::THCTL.xwd;
  const double saturated = vapour ? ywd : xwd;
  const double hydrocarbons = amount * (1.0 - ownWater);
  const double water = amount * ownWater + s.FWATER;
  double newWater = ownWater, newAmount = amount, freeWater = s.FWATER;
  if (saturated >= 0.0 && saturated < 1.0) {
    const double asSaturated = hydrocarbons / (1.0 - saturated);
    const double rest = water - asSaturated * saturated;
    if (rest > kFreeWaterNoPhase) {
      newWater = saturated;
      newAmount = asSaturated;
      freeWater = rest;
    }
  }
  if (!std::isfinite(newAmount) || !std::isfinite(freeWater)) return flash::SplitVerdict::Stable;
  // A phase alone that its new name could not hold whole keeps the name its flash gave it: the
  // free water it would drop is a phase no flash found (the water dew search of a feed of 0.87
  // water at 30,000 kPa met such water and failed where water forms none). Beside free water,
  // a phase whose new name could not hold the free water beside it, or whose new composition
  // the rule names back, keeps its flash's name.
  if (besideWater != (freeWater > kFreeWaterNoPhase)) return flash::SplitVerdict::Stable;
  std::array<double, kLda>& wet = work->wet;
  for (std::size_t i = 0; i < n; ++i) wet[i] = i == w ? newWater : (dry[i] * (1.0 - newWater));
  // Beside free water the phase is renamed where the rule names it by the other name at that
  // name's water and not by its own at its own water; where the rule holds to both names, the
  // name whose water is the more is taken, the one whose phase the water dew point leaves
  // alone as the free water goes.
  if (besideWater) {
    bool renamedNamed = false;
    const bool renamedVapour = singlePhaseVapour(
        a.NCOMP, s.T, s.P, std::span<const double>(wet.data(), n), renamedNamed);
    if (!renamedNamed || renamedVapour != vapour) return flash::SplitVerdict::Stable;
    if (ownVapour == hasVapour && !(newWater > ownWater)) return flash::SplitVerdict::Stable;
  }
  // The phase in its new words; the words it leaves hold the same composition (no phase).
  for (std::size_t i = 0; i < n; ++i) {
    other[i] = wet[i];
    own[i] = wet[i];
  }
  s.FVAPOR = vapour ? newAmount : 0.0;
  s.FLIQHC = vapour ? 0.0 : newAmount;
  s.FWATER = freeWater;
  s.FTOTLQ = s.FLIQHC + s.FWATER;
  flash::MPFRC1() = -1.0;
  flash::MPFRC2() = -1.0;
  return flash::SplitVerdict::Settled;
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
