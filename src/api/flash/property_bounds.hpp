// What a substance's constants and a fluid phase's properties can be: the bounds the flash
// calls hold the component constants they read and the properties they form to, so that a
// damaged constant gives a failure status instead of an answer no fluid has.
#pragma once

#include <cstddef>
#include <span>

#include "problem/component_data.hpp"

namespace api_flash {

// Whether the pure-component constants of the current method set that the flash routes read
// (critical temperature and pressure, acentric factor, molecular weight) are those of a real
// substance, for every component I (1-based) with AMOUNTS[I-1] above 0. A constant the
// problem does not hold (the missing value, or a sector not in core) is not judged here: the
// routes that need it answer its absence. Allocates nothing.
bool plausibleComponentConstants(std::span<const float> amounts);

// Whether the cubic equation's parameter block of the current method set's K-values (when
// its method is a cubic equation) holds, for every component I with AMOUNTS[I-1] above 0, a
// positive finite sqrt(a_c) and covolume, a finite alpha slope and a critical temperature a
// real substance has. Reads the block into the shared block area, as the route does; a
// block of another layout is not judged.
bool plausibleCubicConstants(std::span<const float> amounts);

// Both verdicts above for each component alone: PLAUSIBLE[I-1] is 1 where component I (of
// PLAUSIBLE.size() components) passes plausibleComponentConstants and plausibleCubicConstants
// as the only component with an amount, 0 where it fails either.
void plausibleConstantsOfComponents(std::span<unsigned char> plausible);

// The molar mass (kg/kmol) of the composition FRACTIONS (mole fractions or amounts, 1-based
// component I at FRACTIONS[I-1]) from the current method set's molecular weights; 0.0 when
// a component with an amount has no usable molecular weight.
double molarMass(std::span<const float> fractions);
double molarMass(std::span<const double> fractions);

// The largest compressibility factor Z = P v / (R T) a fluid phase of molar mass M (kg/kmol)
// can have at T (K) and P (kPa); infinite when M is 0.0 (not known).
double mostCompressibility(double t, double p, double m);

// Whether Z is a fluid phase's compressibility factor at T (K) and P (kPa) for molar mass M
// (kg/kmol, 0.0 when not known): finite, above 0 and no more than mostCompressibility.
bool plausibleCompressibility(double z, double t, double p, double m);

// Whether H (J/kmol) is a molar enthalpy a fluid of molar mass M (kg/kmol, 0.0 when not
// known) can have: finite, and of a magnitude per unit mass below kMostSpecificEnthalpy.
bool plausibleMolarEnthalpy(double h, double m);

// Whether S (J/(kmol K)) is a molar entropy a fluid of molar mass M (kg/kmol, 0.0 when not
// known) can have: finite, and of a magnitude per unit mass below kMostSpecificEntropy.
bool plausibleMolarEntropy(double s, double m);

// Whether V (internal units: K, kPa, kg/kmol) is a pure-component constant of SECTOR that a
// real substance has: the critical temperature and pressure, the acentric factor and the
// molecular weight within the bounds the flash calls hold them to; any finite value of a
// constant not bounded here.
bool plausibleSubstanceConstant(problem::ComponentReal sector, double v);

// Whether a thermal conductivity K (W/(m K)) or a viscosity MU (Pa s) is one a fluid phase
// (a vapour, when VAPOUR) can have: finite, not below 0 and below the most that phase
// reaches.
bool plausibleConductivity(double k, bool vapour);
bool plausibleViscosity(double mu, bool vapour);

}  // namespace api_flash
