// The parameter blocks of a method set's property methods, measured against the layouts
// their drivers read.
#include "thermo/phase/property_method_blocks.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "thermo/equilibrium/correlation_enthalpy.hpp"
#include "thermo/equilibrium/liquid_fugacity.hpp"
#include "thermo/equilibrium/vapour_fugacity.hpp"
#include "thermo/phase/cs_transport_model.hpp"
#include "thermo/phase/driver_kernels.hpp"
#include "thermo/phase/transport.hpp"
#include "thermo/phase/user_methods.hpp"
#include "thermo/pure/activity_kernels.hpp"
#include "thermo/pure/block_kinds.hpp"
#include "thermo/pure/bwr_eos.hpp"
#include "thermo/pure/correlation_residual.hpp"
#include "thermo/pure/corresponding_states.hpp"
#include "thermo/pure/hard_chain.hpp"
#include "thermo/pure/liquid_density.hpp"
#include "thermo/pure/method_coefficient_blocks.hpp"

namespace phase {
namespace {

using drivers::isCorrespondingStates;
using drivers::isUserMethod;

constexpr std::int32_t kCorrelationEnthalpyMethod = 202;
constexpr std::int32_t kWeakElectrolyteMethod = 511;

// The component count the drivers hand the kernels, at its largest.
std::int32_t propertyComponents() {
  return std::max({problem::COHDR(problem::cohdr::kComponents),
                   problem::COHDR(problem::cohdr::kVapourComponents),
                   problem::COHDR(problem::cohdr::kLiquidComponents), 0});
}

bool heldRealsAtLeast(std::size_t words) {
  return methods::LDSTAT.realLength1 >= 0 &&
         static_cast<std::size_t>(methods::LDSTAT.realLength1) >= words;
}

std::int32_t heldInteger(std::int32_t sector, std::int64_t k) {
  return storage::CORSTO[sector + static_cast<std::int32_t>(k)];
}

// Method 113's group model reads its descriptor and parameters from the held block's second
// sectors, in extents the descriptor itself gives: the fixed words, the main group of each
// subgroup, each component's entry count and entries, then the parameter blocks A, B and C.
bool groupSectorsServe(std::int32_t nc) {
  const methods::LoadedBlock& b = methods::LDSTAT;
  const std::int64_t integers = b.integerLength2, reals = b.realLength2;
  const auto fixed = static_cast<std::int64_t>(pure::kGroupListsWord - 1);
  if (integers < fixed) return false;
  const auto word = [&](std::size_t k) {
    return heldInteger(b.integerSector2, static_cast<std::int64_t>(k));
  };
  const auto count = [](std::int64_t v) { return v > 0 ? v : std::int64_t{0}; };
  const std::int64_t m = count(word(pure::kGroupSubgroupsWord));
  const std::int64_t ng = count(word(pure::kGroupMainGroupsWord));
  std::int64_t words = fixed + m + nc;
  if (m > integers || words > integers) return false;
  for (std::int64_t i = 1; i <= nc; ++i) {
    words += count(heldInteger(b.integerSector2, fixed + m + i));
    if (words > integers) return false;
  }
  // Every parameter block of NG x NG values lies within the real sector.
  if (ng * ng > reals) return false;
  const std::int64_t ng2 = ng * ng;
  const auto blockEnd = [&](std::size_t w, std::int64_t length) {
    return count(word(w) - 1) + length;
  };
  const std::int64_t need =
      std::max({3 * nc + m, blockEnd(pure::kGroupBlockAWord, ng2),
                blockEnd(pure::kGroupBlockBWord, ng2), blockEnd(pure::kGroupBlockCWord, 3 * ng2)});
  return reals >= need;
}

// Code 511's heat of absorption reads the weak-electrolyte words after the block's general
// pair parameters: the amine count (at most five), the components of carbon dioxide, water,
// hydrogen sulphide and each amine (0 to the component count), the switches, and the amine
// constants and molar masses.
bool electrolyteWordsServe() {
  const methods::LoadedBlock& b = methods::LDSTAT;
  const std::int64_t count = problem::COHDR(problem::cohdr::kVapourComponents);
  if (count <= 0) return true;
  const std::int64_t integerShift = count;
  const std::int64_t realShift = 7 * count + 2 + 8 * ((count * (count - 1)) / 2);
  if (b.integerLength1 < integerShift + 2) return false;
  const auto word = [&](std::int64_t k) { return heldInteger(b.integerSector1, integerShift + k); };
  const std::int64_t amines = word(2);
  constexpr std::int64_t kMostAmines = 5;
  if (amines < 0 || amines > kMostAmines) return false;
  if (b.integerLength1 < integerShift + 10 + 2 * amines) return false;
  const auto component = [&](std::int64_t k) { return word(k) >= 0 && word(k) <= count; };
  for (std::int64_t k = amines + 3; k <= amines + 5; ++k) {
    if (!component(k)) return false;
  }
  for (std::int64_t j = 0; j < amines; ++j) {
    if (!component(amines + 11 + j)) return false;
  }
  return b.realLength1 >= realShift + 10 * amines + count + 1;
}

// Whether the held block serves the residual kernel of CODE (the enthalpy, entropy and
// vapour-density drivers' kernels) for NC components.
bool residualBlockServes(std::int32_t code, std::int32_t nc, bool vapour) {
  if (const std::size_t family = pure::correlationFamilyBlockWords(code, nc); family > 0) {
    return heldRealsAtLeast(family);
  }
  if (isCorrespondingStates(code)) {
    return pure::correspondingStatesBlockHeld(code, nc, drivers::blockReals("PROPERTY BLOCKS"));
  }
  switch (code) {
    case 110:
      return heldRealsAtLeast(pure::bwrBlockWords(nc)) &&
             pure::bwrBlockHeld(nc, drivers::blockReals("PROPERTY BLOCKS"));
    case 115:
    case 123:
      // A virial block of another kind long enough for the kernel's reads: its words taken
      // for critical constants or dimerization coefficients.
      return !vapour ||
             equilibrium::vapourBlockHeld(code, nc, drivers::blockReals("PROPERTY BLOCKS"));
    case 125:
    case 126:
    case 127:
    case 128:
      return pure::hardChainParametersHeld(code, nc, drivers::blockReals("PROPERTY BLOCKS"));
    case 113:
      return equilibrium::cubicBlockServes(code, nc) && groupSectorsServe(nc);
    default:
      return equilibrium::cubicBlockServes(code, nc);
  }
}

// Whether the kernel of CODE reads a block: without one it would read whichever block a
// slot loaded last.
bool kernelReadsBlock(std::int32_t code, bool vapour) {
  return pure::correlationFamilyBlockWords(code, 1) > 0 || isCorrespondingStates(code) ||
         code == 110 || (vapour && (code == 115 || code == 123)) || (code >= 125 && code <= 128) ||
         methods::MTISA(code) || code == 113 || services::LMCODB(code);
}

bool entryWithoutBlock(const methods::MethodEntry& e) {
  return e.blockAddress == services::NODISK || e.blockAddress <= 0;
}

// Whether ENTRY's route reads a block at all.
bool readsNoBlock(const methods::MethodEntry& e) {
  const std::int32_t code = e.code;
  return code == services::IMISS || code <= 0 || isUserMethod(code) ||
         services::LMCODA(code) != 0 || services::LMCODA(methods::KMCTL.kvalue.code) == 1;
}

// An enthalpy slot (6 liquid, 7 vapour): the correlation paths read no block but method
// 202's; every other code goes to its residual kernel.
bool enthalpyServes(const methods::MethodEntry& e, bool vapour, std::int32_t nc) {
  if (readsNoBlock(e)) return true;
  const std::int32_t code = e.code;
  if (e.option != drivers::kFullOption) {
    if (code == 1 || code == 5) return true;
    if (!vapour && code == kWeakElectrolyteMethod) {
      if (entryWithoutBlock(e)) return false;
      pure::MDLOD2();
      return electrolyteWordsServe();
    }
    if (code == kCorrelationEnthalpyMethod) {
      if (entryWithoutBlock(e)) return false;
      if (vapour) {
        pure::MDLOD1();
      } else {
        pure::MDLOD2();
      }
      return equilibrium::correlationEnthalpyBlockServes(nc);
    }
  }
  if (code == 1 || code == 5 || code == kCorrelationEnthalpyMethod) return true;
  if (entryWithoutBlock(e)) return !kernelReadsBlock(code, vapour);
  if (vapour) {
    pure::MDLOD1();
  } else {
    pure::MDLOD2();
  }
  return residualBlockServes(code, nc, vapour);
}

// An entropy slot (10 liquid, 11 vapour): only the full option reaches the kernel.
bool entropyServes(const methods::MethodEntry& e, bool vapour, std::int32_t nc) {
  if (readsNoBlock(e) || e.option != drivers::kFullOption) return true;
  if (entryWithoutBlock(e)) return !kernelReadsBlock(e.code, vapour);
  if (vapour) {
    pure::MDLOD4();
  } else {
    pure::MDLOD5();
  }
  return residualBlockServes(e.code, nc, vapour);
}

// The vapour density (slot 9): the ideal gas reads nothing, every other code its kernel.
bool vapourDensityServes(const methods::MethodEntry& e, std::int32_t nc) {
  if (readsNoBlock(e) || e.code == 1 || e.code == 107) return true;
  if (entryWithoutBlock(e)) return !kernelReadsBlock(e.code, true);
  pure::MDLOD6();
  return residualBlockServes(e.code, nc, true);
}

// The liquid density (slot 8), through the dispatcher's own routes.
bool liquidDensityServes(const methods::MethodEntry& e, std::int32_t nc) {
  if (readsNoBlock(e)) return true;
  pure::LDWORK();
  return pure::liquidDensityBlockServes(e.code, nc);
}

// A viscosity or thermal-conductivity slot (12 and 14 the liquid's, 13 and 15 the vapour's)
// at the corresponding-states codes reads the slot's own block: the 14 constant arrays of the
// phase's components, each component with a critical density, temperature, compressibility
// and molar mass above 0 (the phase may hold any of them).
bool transportStatesServe(std::int32_t slot) {
  const methods::MethodClass& c = methods::MSPTRS.classes(static_cast<std::size_t>(slot));
  if (c.code != static_cast<std::int32_t>(TransportMethod::CorrespondingStates) &&
      c.code != static_cast<std::int32_t>(TransportMethod::CorrespondingStates2)) {
    return true;
  }
  if (c.blockAddress == services::NODISK || c.blockAddress <= 0) return false;
  const bool liquid = slot == 12 || slot == 14;
  const std::int64_t n = problem::COHDR(liquid ? problem::cohdr::kLiquidComponents
                                               : problem::cohdr::kVapourComponents);
  if (n <= 0) return true;
  pure::loadMethodBlock(c.blockAddress, c.blockLength);
  const methods::LoadedBlock& b = methods::LDSTAT;
  if (b.realLength1 < cs::block::kArrays * n) return false;
  const auto value = [&](std::int32_t array, std::int64_t i) {
    return storage::CORSTO.real(b.realSector1 + static_cast<std::int32_t>((array - 1) * n + i));
  };
  for (std::int64_t i = 1; i <= n; ++i) {
    for (const std::int32_t array : {cs::block::kCriticalDensity, cs::block::kCriticalTemperature,
                                     cs::block::kCriticalCompressibility, cs::block::kMolarMass}) {
      if (!(value(array, i) > 0.0)) return false;
    }
  }
  return true;
}

}  // namespace

std::int32_t propertySlotWithoutBlock() {
  const std::int32_t nc = propertyComponents();
  if (nc <= 0) return 0;
  if (!enthalpyServes(methods::PMCTL2.liquidEnthalpy, false, nc)) return 6;
  if (!enthalpyServes(methods::PMCTL3.vapourEnthalpy, true, nc)) return 7;
  if (!liquidDensityServes(methods::PMCTL1.liquidDensity, nc)) return 8;
  if (!vapourDensityServes(methods::PMCTL1.vapourDensity, nc)) return 9;
  if (!entropyServes(methods::PMCTL1.liquidEntropy, false, nc)) return 10;
  if (!entropyServes(methods::PMCTL1.vapourEntropy, true, nc)) return 11;
  for (const std::int32_t slot : {12, 13, 14, 15}) {
    if (!transportStatesServe(slot)) return slot;
  }
  return 0;
}

std::int32_t hardChainKValueSlotWithoutParameters() {
  const std::int32_t nc = propertyComponents();
  if (nc <= 0) return 0;
  for (const std::int32_t slot : {1, 2}) {
    const methods::MethodClass& c = methods::MSPTRS.classes(static_cast<std::size_t>(slot));
    if (c.code < 125 || c.code > 128) continue;
    if (c.blockAddress == services::NODISK || c.blockAddress <= 0) return slot;
    pure::loadMethodBlock(c.blockAddress, c.blockLength);
    if (!pure::hardChainParametersHeld(c.code, nc, drivers::blockReals("PROPERTY BLOCKS"))) {
      return slot;
    }
  }
  return 0;
}

bool propertyMethodsEvaluable() {
  for (const std::int32_t slot : {6, 7, 8, 9, 10, 11}) {
    const std::int32_t code = methods::MSPTRS.classes(static_cast<std::size_t>(slot)).code;
    if (isUserMethod(code) && !userMethodHasRoute(code, slot)) return false;
  }
  return propertySlotWithoutBlock() == 0;
}

}  // namespace phase
