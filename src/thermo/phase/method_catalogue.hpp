// The catalogue of property-method codes the phase drivers serve: a code outside it has no
// route of its own there (the driver would take it for the ideal gas, or hand it to a
// cubic equation without a mixing rule), so a call refuses the set that names it.
#pragma once

#include <cstdint>

namespace phase {

// Method slots of a set whose codes are catalogued here.
inline constexpr std::int32_t kLiquidEnthalpySlot = 6;
inline constexpr std::int32_t kVapourEnthalpySlot = 7;
inline constexpr std::int32_t kVapourDensitySlot = 9;
inline constexpr std::int32_t kLiquidEntropySlot = 10;
inline constexpr std::int32_t kVapourEntropySlot = 11;

// Whether CODE in method slot SLOT (one of the slots above) is one the slot's driver serves:
//   enthalpies and entropies  the library correlations 1 and 5; the correlation enthalpy
//                             method 202; the correlation family 201, 215-218; the
//                             corresponding-states family 203, 204, 211-214; the BWR-type
//                             kernel 110; the vapour-only kernels 115 and 123 (vapour
//                             slots); the hard-chain methods 125-128; the cubic equations
//                             101, 102, 108, 109, 111-114, 116, 117, 121, 122, 124, 502 and
//                             the sour and electrolyte codes 503, 510-512; the stored-value
//                             codes 601-660, 705, 706; the user-added methods 901-915
//   vapour density            the same kernels without the correlations, and the ideal gas
//                             of codes 1 and 107
// An entropy slot naming no method (a code not above 0) is no method and is known: the set
// evaluates no entropies. Any other slot's code is not judged (true).
bool propertyMethodKnown(std::int32_t slot, std::int32_t code);

// The first catalogued slot of the current method set whose code its driver does not serve;
// 0 when every one is served.
std::int32_t unknownPropertyMethodSlot();

}  // namespace phase
