// Whether the parameter blocks of a method set's property methods hold what their drivers
// read: the enthalpy, density and entropy kernels each read a layout of their own, and one
// that reads a block short of it (none at all, another method's, one for fewer components)
// ends the run in the middle of a flash or a stream evaluation.
#pragma once

#include <cstdint>

namespace phase {

// The first property slot of the current method set (6 and 7 the liquid and vapour
// enthalpies, 8 and 9 the liquid and vapour densities, 10 and 11 the liquid and vapour
// entropies, 12 to 15 the liquid and vapour viscosities and thermal conductivities) whose
// method reads a parameter block that does not serve the problem's
// components, loaded as the slot's driver loads it; 0 when every one serves. A slot whose
// route reads no block (the library correlations, the ideal gas, the stored values, the
// user-added methods, an entropy slot on its correlation path) is not judged; nor is a code
// the drivers do not know (propertyMethodKnown judges those). The blocks judged:
//   cubic equations     the words of the equation's route (the liquid density's own route
//                       in slot 8)
//   110                 the BWR block's words, of a block of its own kind
//   115, 123            the virial blocks' words (vapour slots), of their own kind
//   125 to 128          the hard-chain words, with parameters molecules can have
//   201, 215 to 218     the correlation family's columns
//   203, 204, 211-214   the corresponding-states words, of a block of their own kind
//                       (critical constants a fluid can have: block_kinds.hpp)
//   202                 the correlation enthalpy method's words (enthalpy slots)
//   302, 303, 305       the Rackett and COSTALD columns (slot 8), of their own kind
//   6, 7 (slots 12-15)  the corresponding-states transport constants of the phase's
//                       components, each critical density, temperature, compressibility
//                       and molar mass above 0
// Loads blocks into the shared block area as the drivers do; allocates only as they do.
std::int32_t propertySlotWithoutBlock();

// The first K-value slot of the current set (1 the vapour-liquid, 2 the liquid-liquid
// K-values) naming a hard-chain method (125 to 128) whose block holds no parameter set
// molecules can have for the problem's components (pure::hardChainParametersHeld); 0 when
// none does. Read as hard-chain parameters, another method's block gives K-values of no
// fluid, each flash taking a second or more.
std::int32_t hardChainKValueSlotWithoutParameters();

// Whether a stream evaluation in the current method set can run its property methods: every
// block serves (propertySlotWithoutBlock) and every user-added method of slots 6 to 11 has a
// routine that serves the slot.
bool propertyMethodsEvaluable();

}  // namespace phase
