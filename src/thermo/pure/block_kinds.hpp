// Whether a parameter block is of the kind its method reads. A block carries no mark of its
// kind: a method handed another method's block long enough for its reads takes that block's
// words as its own (a cubic block's pair coefficients as critical temperatures) and answers
// values of no fluid. These checks read what only the method's own kind holds: the critical
// constants and the volume parameters in the places the method reads them, each in the range
// a fluid can have.
#pragma once

#include <cstdint>
#include <span>

namespace pure {

// The ranges of the constants a fluid can have (a pseudo-component of a heavy residue
// included): critical temperatures from helium's 5.2 K to well above the heaviest residue's
// 1,500 K; critical pressures from helium's 227 kPa down to the heaviest residues' (about
// 500 kPa) with room below, up to above mercury's 172 MPa; acentric factors from helium's
// -0.39 to above the heaviest residues' 2; volumes (critical or characteristic) below 20
// m3/kmol (the heaviest residues' critical volumes are about 5); compressibility factors
// below 1.
namespace fluidrange {
inline constexpr double kLeastCriticalTemperature = 2.0;    // K
inline constexpr double kMostCriticalTemperature = 5000.0;  // K
inline constexpr double kLeastCriticalPressure = 10.0;      // kPa
inline constexpr double kMostCriticalPressure = 1.0e6;      // kPa
inline constexpr double kLeastAcentricFactor = -1.0;
inline constexpr double kMostAcentricFactor = 3.0;
inline constexpr double kMostVolume = 20.0;  // m3/kmol
inline constexpr double kMostCompressibility = 1.0;
}  // namespace fluidrange

// Whether BLOCK, the first real sector of a held block, is a corresponding-states block of
// CODE (203, 204, 211 to 214) for NC components: it holds the words the code reads
// (correspondingStatesBlockWords), each a number; both fluids' constants beta and gamma are
// above 0 (the equation's exponential term decays); and its rule's first three columns hold
// for every component a critical temperature, pressure and acentric factor in the ranges
// above. A cubic block long enough for the code's reads has its pair coefficients (or its
// covolumes and alpha parameters) there, a BWR block its pair coefficients or parameters in
// field units. Reads BLOCK only.
bool correspondingStatesBlockHeld(std::int32_t code, std::int32_t nc,
                                  std::span<const double> block);

// Whether BLOCK, the first real sector of a held block, has the head of a cubic equation's
// block for NC components (cubicblock, liquid_density.hpp): (u1, u2) of one of the families
// the root solver knows (van der Waals, Soave-Redlich-Kwong, Peng-Robinson), and for every
// component sqrt(a_c) and the covolume b above 0 and a critical temperature in the range
// above. Every cubic code's block starts so; another method's block long enough for a cubic
// route holds pair coefficients, fluid constants or zero bracket rows there. Reads BLOCK only.
bool cubicBlockHeadHeld(std::int32_t nc, std::span<const double> block);

// Whether BLOCK, the first real sector of a held block, is a method-110 block for NC components:
// its pair coefficients and first parameter set (the words the equation reads, bwrBlockWords
// less the second set) each a number, and for every component the covolumes B0 and b and the
// attraction a above 0 with a/(R b) a temperature a fluid's parameters give (1 K to three
// times the hottest critical temperature, in field units). A cubic block long enough for
// these reads (17 components and more) has its pair coefficients there, a corresponding-states
// block its fluid constants and zero bracket rows. The second set, which the equation carries
// without reading, is not judged. Reads BLOCK only.
bool bwrBlockHeld(std::int32_t nc, std::span<const double> block);

// Whether BLOCK, the first real sector of the liquid-density method's block, holds the columns
// of the Rackett or COSTALD method CODE for NC components, in the order the method reads them:
//   302  Pc (kPa), Tc (K), ZRA
//   303  omega_SRK, V* (m3/kmol), Tc (K)
//   305  ZRA, Tc (K), Pc (kPa), Vc (m3/kmol)
// each a number (305's sector holding its four columns and less than a fifth), the critical
// constants in the ranges above, and the method's own parameters
// (ZRA, omega_SRK, V*, Vc) either 0 (a component without them, which the method was always
// handed) or in their ranges: ZRA in 0..1, omega_SRK an acentric factor, V* and Vc in
// 0..kMostVolume. A COSTALD component without its characteristic volume V* (0) has no
// omega_SRK either: a nonzero omega_SRK beside a zero V* is another block's words (a
// corresponding-states block's fluid constants over its zero bracket rows). True for any
// other code. Reads BLOCK only.
bool liquidVolumeBlockHeld(std::int32_t code, std::int32_t nc, std::span<const double> block);

}  // namespace pure
