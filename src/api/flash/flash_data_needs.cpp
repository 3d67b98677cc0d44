// The correlation types that each route of a method set reads during a flash (K-values,
// enthalpies, densities), as one table, and the check of the current set against it.
#include "api/flash/flash_data_needs.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "api/flash/kvalue_blocks.hpp"
#include "flash/flash.hpp"
#include "methods/methods.hpp"
#include "platform/platform.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "thermo/equilibrium/activity_dispatcher.hpp"
#include "thermo/equilibrium/correlation_kvalues.hpp"
#include "thermo/equilibrium/kvalue_kernels.hpp"
#include "thermo/equilibrium/kvalues.hpp"
#include "thermo/equilibrium/liquid_fugacity.hpp"
#include "thermo/equilibrium/vapour_fugacity.hpp"
#include "thermo/phase/method_catalogue.hpp"
#include "thermo/phase/user_methods.hpp"
#include "thermo/pure/correlations.hpp"
#include "thermo/pure/liquid_density.hpp"

namespace api_flash {
namespace {

constexpr std::int32_t kVaporisation = 903;      // heats of vaporisation
constexpr std::int32_t kComponentKValue = 1902;  // per-component K-value correlations
constexpr std::int32_t kDistribution = 1907;     // liquid-liquid distribution coefficients

// The routes of the current method set that read correlation sets.
enum class Route {
  Every,                     // every flash weighs its phases by their ideal-gas enthalpies
  RaoultKValues,             // Raoult's law: the start of a simplified flash, or method 1
  ActivityModel,             // an activity-coefficient method, with Henry's law beside it
  ActivityLiquidVolumes,     // its Poynting correction with volumes from the correlation
  SegmentModel,              // the segment-based activity model's liquid densities
  UserWithoutCriticalData,   // a user K-value method falls back on Raoult's law
  WeakElectrolytes,          // method 511's K-values, split or liquid enthalpy: vapour pressures
  ComponentKValues,          // the set's per-component K-value correlations
  DistributionCoefficients,  // the liquid-liquid split's distribution-coefficient correlations
  VapourEnthalpyCorrelation,
  LiquidEnthalpyCorrelation,
  LibraryLiquidDensity,  // liquid density method 1: ideal mixing of library densities
};

struct Need {
  Route route;
  std::array<std::int32_t, 2> types;  // 0: no further type
};

constexpr Need kNeeds[] = {
    {Route::Every, {pure::kIdealGasEnthalpy, 0}},
    {Route::RaoultKValues, {pure::kVapourPressure, 0}},
    {Route::ActivityModel, {pure::kVapourPressure, 0}},
    {Route::ActivityLiquidVolumes, {pure::kLiquidDensity, 0}},
    {Route::SegmentModel, {pure::kLiquidDensity, 0}},
    {Route::UserWithoutCriticalData, {pure::kVapourPressure, 0}},
    {Route::WeakElectrolytes, {pure::kVapourPressure, 0}},
    {Route::ComponentKValues, {kComponentKValue, 0}},
    {Route::DistributionCoefficients, {kDistribution, 0}},
    {Route::VapourEnthalpyCorrelation, {pure::kDriverEnthalpy, kVaporisation}},
    {Route::LiquidEnthalpyCorrelation, {pure::kDriverEnthalpy, 0}},
    {Route::LibraryLiquidDensity, {pure::kLiquidDensity, 0}},
};

// K-value codes and digits.
constexpr std::int32_t kRaoultHenry = 1, kNoComputation = 504, kCorrelation120 = 120;
constexpr std::int32_t kElectrolytes = 511;
constexpr std::int32_t kWilsonStart = 2, kEquationStart = 3, kRigorousDigit = 3;
// The liquid-liquid method that takes its distribution coefficients from the correlations
// alone.
constexpr std::int32_t kDistributionOnly = 504;
// Set header words.
constexpr std::int32_t kComponentKSwitchWord = 20, kDistributionSwitchWord = 21;
// Method classes.
constexpr std::size_t kLiquidLiquidClass = 2;
// Enthalpy and density codes.
constexpr std::int32_t kEnthalpyCorrelation = 1, kEnthalpyCorrelationAlternate = 5;
constexpr std::int32_t kFullEnthalpyOption = 3;  // the option that skips the correlations
constexpr std::int32_t kLibraryDensity = 1;
constexpr std::int32_t kPoyntingDigit = 1;

std::int32_t setHeaderWord(std::int32_t k) {
  const std::int32_t header = methods::MSPTRS.integerSectors(1);
  return header > 0 ? storage::CORSTO[header + k] : 0;
}

// The K-value methods that read class codes and constants from a block of their own: the
// correlations and the chart.
constexpr std::int32_t kChartKValues = 105;
bool classBlockCode(std::int32_t code) {
  return code == 103 || code == 104 || code == 118 || code == 119 || code == kCorrelation120 ||
         code == kChartKValues;
}

// Whether the K-value method of a class-block code has a block that serves the problem's
// components (loaded as the flash loads it): without a block of its own the method would
// read whichever block the set held last.
bool classBlockServes(const methods::MethodEntry& k) {
  if (k.blockAddress == services::NODISK || k.blockAddress <= 0) return false;
  pure::MDLODC(1);
  const std::int32_t n = std::max(problem::COHDR(problem::cohdr::kComponents),
                                  problem::COHDR(problem::cohdr::kVapourComponents));
  if (k.code == kChartKValues) return equilibrium::chartBlockServes(n);
  return equilibrium::correlationBlockServes(k.code, n, problem::THCTL.waterComponent);
}

// The first slot of the current set whose cubic equation of state (a code of the library's
// cubic block) reads a block that does not hold its words for the problem's components (none
// at all, another method's block, one for fewer components): the K-values, the liquid-liquid
// K-values (at an option digit other than the activity route's), the enthalpies, the vapour
// density and the entropies. 0 when each one's block serves.
std::int32_t slotWithoutCubicBlock() {
  constexpr std::size_t kCubicSlots[] = {1, 2, 6, 7, 9, 10, 11};
  constexpr std::int32_t kActivityDigit = 4;
  const std::int32_t n = std::max(problem::COHDR(problem::cohdr::kComponents),
                                  problem::COHDR(problem::cohdr::kVapourComponents));
  for (const std::size_t slot : kCubicSlots) {
    const methods::MethodClass& c = methods::MSPTRS.classes(slot);
    if (pure::cubicblock::groups(c.code) == 0) continue;
    // The liquid-liquid K-values at the activity digit take the activity route alone; the
    // vapour-liquid K-values read the equation's block for the vapour at any digit.
    if (slot == 2 && c.optionWord % 10 == kActivityDigit) continue;
    if (c.blockAddress == services::NODISK || c.blockAddress <= 0) {
      return static_cast<std::int32_t>(slot);
    }
    pure::loadMethodBlock(c.blockAddress, c.blockLength);
    if (!equilibrium::cubicBlockServes(c.code, n)) return static_cast<std::int32_t>(slot);
  }
  return 0;
}

bool userCode(std::int32_t code) {
  return code >= methods::kFirstUserMethod && code <= methods::kLastUserMethod;
}

// Whether every component of the K-values has Tc, Pc and the acentric factor.
bool criticalDataComplete() {
  using problem::ComponentReal;
  const std::int32_t n = problem::COHDR(problem::cohdr::kVapourComponents);
  for (std::int32_t i = 1; i <= n; ++i) {
    for (ComponentReal r : {ComponentReal::CriticalTemperature, ComponentReal::CriticalPressure,
                            ComponentReal::AcentricFactor}) {
      if (pure::componentConstant(r, i) < services::RMISS) return false;
    }
  }
  return true;
}

// Whether a flash in the current method set takes ROUTE.
bool takes(Route route) {
  const methods::MethodEntry& k = methods::KMCTL.kvalue;
  const bool simplified =
      equilibrium::optionDigit(methods::MSPTRS.classes(1).optionWord, kRigorousDigit) != 1 &&
      k.code != kNoComputation;
  const bool estimates =
      k.code == kCorrelation120 || k.option == kWilsonStart || k.option == kEquationStart;
  const auto correlationEnthalpy = [](const methods::MethodEntry& e, bool liquid) {
    return e.option != kFullEnthalpyOption &&
           (e.code == kEnthalpyCorrelation || e.code == kEnthalpyCorrelationAlternate ||
            (liquid && e.code == kElectrolytes));
  };
  switch (route) {
    case Route::Every:
      return true;
    case Route::RaoultKValues:
      return k.code == kRaoultHenry || (simplified && !estimates);
    case Route::ActivityModel:
      return methods::MTISB(k.code);
    case Route::ActivityLiquidVolumes:
      return methods::MTISB(k.code) &&
             methods::KMCTL.liquidFugacity.option % 10 == kPoyntingDigit &&
             setHeaderWord(equilibrium::kLiquidVolumeSourceWord) ==
                 equilibrium::kVolumeFromCorrelation;
    case Route::SegmentModel:
      return methods::MTISB(k.code) &&
             equilibrium::activityModelOf(k.code) == equilibrium::ActivityModel::Segment;
    case Route::UserWithoutCriticalData:
      return simplified && userCode(k.code) && !criticalDataComplete();
    case Route::WeakElectrolytes:
      // As the liquid-liquid method, the model corrects the split's distribution coefficients.
      return k.code == kElectrolytes ||
             methods::MSPTRS.classes(kLiquidLiquidClass).code == kElectrolytes ||
             (methods::PMCTL2.liquidEnthalpy.code == kElectrolytes &&
              methods::PMCTL2.liquidEnthalpy.option != kFullEnthalpyOption);
    case Route::ComponentKValues:
      return setHeaderWord(kComponentKSwitchWord) > 0;
    case Route::DistributionCoefficients: {
      // The split of the liquid runs only in a set with a liquid-liquid method; it reads the
      // correlations for that method, or beside any method when the set's switch says so.
      const std::int32_t c2 = methods::MSPTRS.classes(kLiquidLiquidClass).code;
      return c2 != services::IMISS && c2 > 0 &&
             (c2 == kDistributionOnly || setHeaderWord(kDistributionSwitchWord) > 0);
    }
    case Route::VapourEnthalpyCorrelation:
      return correlationEnthalpy(methods::PMCTL3.vapourEnthalpy, false);
    case Route::LiquidEnthalpyCorrelation:
      return correlationEnthalpy(methods::PMCTL2.liquidEnthalpy, true);
    case Route::LibraryLiquidDensity:
      return methods::PMCTL1.liquidDensity.code == kLibraryDensity;
  }
  return false;
}

// Prints that the method of SLOT has no route (WHY) and refuses the set: true.
bool refusedSlot(std::size_t slot, std::string_view why) {
  const std::int32_t code = methods::MSPTRS.classes(slot).code;
  sayRefused("METHOD CODE " + std::to_string(code) + " OF METHOD SLOT " + std::to_string(slot) +
             " " + std::string(why) + ": THE METHOD SET IS REFUSED");
  return true;
}

}  // namespace

namespace {
std::uint64_t gRefusalLines = 0;
}  // namespace

void sayRefused(std::string_view why) {
  ++gRefusalLines;
  // Inside a host's call the line waits for the call's outcome, to follow the failures held.
  const std::string line = " " + std::string(why);
  if (flash::holdRefusalLine(services::IOUNIT.output, line)) return;
  platform::writeLine(services::IOUNIT.output, line);
}

std::uint64_t refusalLinesSaid() { return gRefusalLines; }

void sayNoMethodSet(std::string_view strmid, std::int32_t iset) {
  sayRefused("STREAM " + std::string(services::trimRight(strmid)) + " NAMES METHOD SET " +
             std::to_string(iset) + ", WHICH THE PROBLEM DOES NOT HOLD: THE CALL IS REFUSED");
}

std::int32_t missingFlashData() {
  for (const Need& need : kNeeds) {
    if (!takes(need.route)) continue;
    for (const std::int32_t type : need.types) {
      if (type != 0 && !pure::hasCorrelationSet(type, methods::MTSETN(type))) return type;
    }
  }
  return 0;
}

bool methodWithoutRoute() {
  // A set without a vapour-liquid K-value method (a damaged set block's slot 1): the flash's
  // first fugacity call would end the run.
  const std::int32_t kvalueCode = methods::MSPTRS.classes(1).code;
  if (kvalueCode == services::IMISS || kvalueCode <= 0) {
    platform::writeLine(services::IOUNIT.output,
                        " THE METHOD SET HAS NO VAPOUR-LIQUID K-VALUE METHOD: THE METHOD SET IS "
                        "REFUSED");
    return true;
  }
  // An equation-of-state K-value method whose parameter block the set does not hold (a
  // damaged set block): the first fugacity call would end the run reading it.
  if (const methods::MethodEntry& k = methods::KMCTL.kvalue;
      pure::cubicblock::groups(k.code) != 0 &&
      (k.blockAddress == services::NODISK || k.blockAddress <= 0)) {
    platform::writeLine(services::IOUNIT.output,
                        " K-VALUE METHOD " + std::to_string(k.code) +
                            " HAS NO PARAMETER BLOCK: THE METHOD SET IS REFUSED");
    return true;
  }
  if (kValueBlockRefused()) return true;
  if (const std::int32_t slot = slotWithoutCubicBlock(); slot != 0) {
    const methods::MethodClass& c = methods::MSPTRS.classes(static_cast<std::size_t>(slot));
    platform::writeLine(services::IOUNIT.output,
                        " METHOD CODE " + std::to_string(c.code) + " OF METHOD SLOT " +
                            std::to_string(slot) +
                            " HAS NO PARAMETER BLOCK OF ITS EQUATION FOR THE COMPONENTS: THE "
                            "METHOD SET IS REFUSED");
    return true;
  }
  // A correlation or chart K-value method whose block is not one of its kind for the
  // problem's components (another method's block, one for fewer components, class codes
  // outside its tables): the first K-value call would end the run reading it.
  if (const methods::MethodEntry& k = methods::KMCTL.kvalue;
      classBlockCode(k.code) && !classBlockServes(k)) {
    platform::writeLine(services::IOUNIT.output,
                        " THE PARAMETER BLOCK OF K-VALUE METHOD " + std::to_string(k.code) +
                            " DOES NOT SERVE THE COMPONENTS: THE METHOD SET IS REFUSED");
    return true;
  }
  constexpr std::size_t kKValueSlot = 1, kLiquidLiquidSlot = 2, kVapourFugacitySlot = 17;
  if (!equilibrium::liquidLiquidRouteExists()) {
    return refusedSlot(kLiquidLiquidSlot, "HAS NO FUGACITY ROUTE");
  }
  if (!equilibrium::activityKValueRouteExists() || !equilibrium::equationKValueRouteExists()) {
    return refusedSlot(kKValueSlot, "HAS NO FUGACITY ROUTE");
  }
  if (!equilibrium::activityVapourRouteExists()) {
    return refusedSlot(kVapourFugacitySlot, "HAS NO FUGACITY ROUTE");
  }
  // The enthalpy, vapour-density and entropy slots name a method their drivers serve.
  if (const std::int32_t slot = phase::unknownPropertyMethodSlot(); slot != 0) {
    const std::int32_t code = methods::MSPTRS.classes(static_cast<std::size_t>(slot)).code;
    platform::writeLine(services::IOUNIT.output,
                        " METHOD CODE " + std::to_string(code) + " OF METHOD SLOT " +
                            std::to_string(slot) + " IS NOT KNOWN: THE METHOD SET IS REFUSED");
    return true;
  }
  // Slots 1 and 2 the K-values, 6 to 11 the liquid and vapour enthalpies, densities and
  // entropies: the ones the user-method driver serves.
  constexpr std::size_t kSlots[] = {1, 2, 6, 7, 8, 9, 10, 11};
  for (const std::size_t slot : kSlots) {
    const std::int32_t code = methods::MSPTRS.classes(slot).code;
    if (userCode(code) && !phase::userMethodHasRoute(code, static_cast<std::int32_t>(slot))) {
      return refusedSlot(slot, "HAS NO ROUTE");
    }
  }
  return false;
}

}  // namespace api_flash
