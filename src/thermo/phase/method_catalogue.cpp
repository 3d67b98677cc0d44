// The catalogue of the property-method codes the phase drivers serve.
#include "thermo/phase/method_catalogue.hpp"

#include <algorithm>
#include <cstdint>
#include <span>

#include "methods/methods.hpp"
#include "services/services.hpp"

namespace phase {
namespace {

// The residual kernels of the enthalpy, entropy and vapour-density drivers: the cubic
// equations, the BWR-type kernel, the hard-chain methods, the correlation family and the
// corresponding-states family.
constexpr std::int32_t kKernelCodes[] = {
    101, 102, 108, 109, 111, 112, 113, 114, 116, 117, 121, 122, 124, 502,  // cubic
    110,                                                                   // BWR-type
    125, 126, 127, 128,                                                    // hard chain
    201, 215, 216, 217, 218,                                               // correlation family
    203, 204, 211, 212, 213, 214,                                          // corresponding states
};
// The vapour-only kernels.
constexpr std::int32_t kVapourKernelCodes[] = {115, 123};

// Whether CODE names a kernel of these drivers (the vapour-only ones when VAPOUR), a sour or
// electrolyte equation, a stored-value code or a user-added method.
bool catalogueKernel(std::int32_t code, bool vapour) {
  const auto listed = [code](std::span<const std::int32_t> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
  };
  return listed(kKernelCodes) || (vapour && listed(kVapourKernelCodes)) || services::LMCODB(code) ||
         services::LMCODA(code) == 1 ||
         (code >= methods::kFirstUserMethod && code <= methods::kLastUserMethod);
}

}  // namespace

bool propertyMethodKnown(std::int32_t slot, std::int32_t code) {
  switch (slot) {
    case kVapourEnthalpySlot:
      return code == 1 || code == 5 || code == 202 || catalogueKernel(code, true);
    case kLiquidEnthalpySlot:
      return code == 1 || code == 5 || code == 202 || catalogueKernel(code, false);
    case kVapourEntropySlot:
    case kLiquidEntropySlot:
      if (code <= 0 || code == services::IMISS) return true;
      return code == 1 || code == 5 || code == 202 ||
             catalogueKernel(code, slot == kVapourEntropySlot);
    case kVapourDensitySlot:
      return code == 1 || code == 107 || catalogueKernel(code, true);
    default:
      return true;
  }
}

std::int32_t unknownPropertyMethodSlot() {
  for (const std::int32_t slot : {kLiquidEnthalpySlot, kVapourEnthalpySlot, kVapourDensitySlot,
                                  kLiquidEntropySlot, kVapourEntropySlot}) {
    const std::int32_t code = methods::MSPTRS.classes(static_cast<std::size_t>(slot)).code;
    if (!propertyMethodKnown(slot, code)) return slot;
  }
  return 0;
}

}  // namespace phase
