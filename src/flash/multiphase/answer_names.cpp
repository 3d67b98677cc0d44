// The names of a checked answer's phases: one rule for every route and every phase count.
#include "flash/multiphase/answer_names.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "flash/flash.hpp"
#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/multiphase/gibbs_three_phase.hpp"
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

}  // namespace

flash::SplitVerdict nameAnswer(flash::IsothermalFlash& a) {
  if (a.state->FWATER > 0.0 || a.NCOMP < 1 || a.NCOMP > static_cast<std::int32_t>(kLda)) {
    return flash::SplitVerdict::Stable;
  }
  const bool liquidSplit = flash::MPFRC1() > 0.0 && flash::MPFRC2() > 0.0;
  const double v = a.state->FVAPOR;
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
  // A single phase keeps the name its flash gave it (see answer_names.hpp).
  return flash::SplitVerdict::Stable;
}

}  // namespace multiphase
