// The names of a checked answer's phases: one rule for every route and every phase count.
#include "flash/multiphase/answer_names.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "flash/flash.hpp"
#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/multiphase/gibbs_three_phase.hpp"
#include "flash/multiphase/stability.hpp"
#include "methods/methods.hpp"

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

}  // namespace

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
