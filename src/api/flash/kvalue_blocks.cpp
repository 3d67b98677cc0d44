// The K-value and liquid-liquid slots of the current method set whose fugacity routes read a
// block that does not serve the problem's components.
#include "api/flash/kvalue_blocks.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "methods/methods.hpp"
#include "platform/platform.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "thermo/equilibrium/activity_dispatcher.hpp"
#include "thermo/equilibrium/liquid_fugacity.hpp"
#include "thermo/equilibrium/vapour_fugacity.hpp"
#include "thermo/pure/liquid_density.hpp"

namespace api_flash {
namespace {

constexpr std::int32_t kKValueBlockActivityDigit = 4;
constexpr std::int32_t kGroupCubicCode = 113;

bool kvalueDensityKernelCode(std::int32_t code) {
  return code == 110 || code == 204 || (code >= 125 && code <= 128);
}

// Whether the fugacity route of a K-value slot reads CODE's words from the slot's block through
// a route whose reach the library cubic-block check (slotWithoutCubicBlock) does not measure.
bool kvalueSlotReadsBlock(std::int32_t code) {
  if (kvalueDensityKernelCode(code)) return true;
  // The group equation and the sour-water and electrolyte codes read the cubic block of
  // their own layout in the fugacity route of either slot.
  return code == kGroupCubicCode || services::LMCODB(code);
}

// Whether the slot's method takes the activity route: an activity model at the activity
// digit (the correlation K-values 120 are judged with the other correlations).
bool kvalueSlotTakesActivityRoute(const methods::MethodClass& c) {
  constexpr std::int32_t kCorrelationKValues120 = 120;
  return c.optionWord % 10 == kKValueBlockActivityDigit && methods::MTISB(c.code) &&
         c.code != kCorrelationKValues120 &&
         equilibrium::activityModelOf(c.code) != equilibrium::ActivityModel::None;
}

// Whether slot SLOT of the current set has a block that holds its route's words for the
// problem's components, loaded as the flash loads it.
bool kvalueSlotBlockServes(std::size_t slot, std::int32_t nc) {
  const methods::MethodClass& c = methods::MSPTRS.classes(slot);
  if (c.blockAddress == services::NODISK || c.blockAddress <= 0) return false;
  pure::loadMethodBlock(c.blockAddress, c.blockLength);
  if (kvalueSlotTakesActivityRoute(c)) {
    const std::int32_t liquids = problem::COHDR(problem::cohdr::kLiquidComponents);
    return equilibrium::activityBlockServes(c.code, liquids, problem::THCTL.waterComponent);
  }
  if (kvalueDensityKernelCode(c.code)) return equilibrium::densityKernelBlockServes(c.code, nc);
  return equilibrium::cubicBlockServes(c.code, nc);
}

}  // namespace

bool kValueBlockRefused() {
  const std::int32_t nc = std::max(problem::COHDR(problem::cohdr::kComponents),
                                   problem::COHDR(problem::cohdr::kVapourComponents));
  for (const std::size_t slot : {std::size_t{1}, std::size_t{2}}) {
    const methods::MethodClass& c = methods::MSPTRS.classes(slot);
    if (c.code == services::IMISS || c.code <= 0) continue;
    if (kvalueSlotTakesActivityRoute(c)) {
      if (kvalueSlotBlockServes(slot, nc)) continue;
    } else {
      // At the activity digit the liquid-liquid method takes the activity route alone (a
      // code of no model there is refused by the route check).
      if (!kvalueSlotReadsBlock(c.code)) continue;
      if (slot == 2 && c.optionWord % 10 == kKValueBlockActivityDigit) continue;
      if (kvalueSlotBlockServes(slot, nc)) continue;
    }
    platform::writeLine(services::IOUNIT.output,
                        " METHOD CODE " + std::to_string(c.code) + " OF METHOD SLOT " +
                            std::to_string(slot) +
                            " HAS NO PARAMETER BLOCK FOR ITS FUGACITY ROUTE: THE METHOD SET IS "
                            "REFUSED");
    return true;
  }
  // Beside an activity K-value method the vapour is the vapour slot's method, over its block.
  if (!equilibrium::activityVapourBlockServes(nc)) {
    constexpr std::size_t kActivityVapourSlot = 17;
    const std::int32_t code = methods::MSPTRS.classes(kActivityVapourSlot).code;
    platform::writeLine(services::IOUNIT.output,
                        " METHOD CODE " + std::to_string(code) +
                            " OF METHOD SLOT " + std::to_string(kActivityVapourSlot) +
                            " HAS NO PARAMETER BLOCK FOR ITS FUGACITY ROUTE: THE METHOD SET IS "
                            "REFUSED");
    return true;
  }
  return false;
}

}  // namespace api_flash
