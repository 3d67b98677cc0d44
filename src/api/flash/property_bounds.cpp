// The bounds of a substance's constants and of a fluid phase's properties.
#include "api/flash/property_bounds.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include "methods/methods.hpp"
#include "problem/component_data.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "thermo/pure/correlations.hpp"
#include "thermo/pure/liquid_density.hpp"

namespace api_flash {
namespace {

using problem::ComponentReal;

// The constants of real substances, in the internal units (K, kPa, kg/kmol).
// - Critical temperature: the lowest of any substance is that of helium-3, 3.3 K. At 1e5 K
//   the thermal energy kT (8.6 eV) matches the strongest chemical bond (carbon monoxide's,
//   about 11 eV): no liquid, and so no critical point, lies that high.
// - Critical pressure: helium-3's, about 115 kPa, is the lowest measured; the estimates of
//   heavy petroleum fractions stay above a few tens of kPa, and 1 kPa leaves a margin of a
//   hundred below that. The highest measured are the metals' (mercury's, about 0.17 GPa);
//   1e8 kPa (100 GPa) lies far beyond any estimate.
// - Acentric factor: omega = -1 - log10(Psat/Pc) at T = 0.7 Tc (K. S. Pitzer et al., J. Am.
//   Chem. Soc. 77 (1955) 3433), and the vapour pressure below Tc is below Pc, so omega > -1.
//   Omega 5 means a vapour pressure of 1e-6 Pc at 0.7 Tc, far below the heaviest
//   petroleum fractions' (omega near 2).
// - Molecular weight: every species weighs more than 0.5 (the lightest, the hydrogen ion,
//   about 1).
struct Range {
  ComponentReal sector;
  double low, high;
};
constexpr double kLightestMolecularWeight = 0.5;
constexpr Range kSubstanceRanges[] = {
    {ComponentReal::CriticalTemperature, 3.0, 1.0e5},
    {ComponentReal::CriticalPressure, 1.0, 1.0e8},
    {ComponentReal::AcentricFactor, -1.0, 5.0},
    {ComponentReal::MolecularWeight, kLightestMolecularWeight, std::numeric_limits<double>::max()},
};

// The least density of a liquid, kg/m3. No liquid is less dense than liquid helium-3 (some
// 60 kg/m3 at its boiling point) or hydrogen (71 kg/m3 at its boiling point); a tenth of
// that leaves a margin for dense gases of odd molecules.
constexpr double kLeastLiquidDensity = 5.0;

// The largest enthalpy per unit mass, J/kg, of a fluid against any usual datum (the
// elements, or the ideal gas at a reference temperature). The most chemical energy per unit
// mass is hydrogen's heat of combustion, 286.15 kJ/mol at 15 C (gross, ISO 6976:2016) or
// 1.42e8 J/kg; the largest heat capacity of a fluid, hydrogen's 14.3 kJ/(kg K), over the
// 3000 K a flash reaches adds 4.3e7 J/kg. 1e9 J/kg lies five times beyond both.
constexpr double kMostSpecificEnthalpy = 1.0e9;

// The largest entropy per unit mass, J/(kg K), of a fluid against any usual datum. The
// largest a flash can reach is the lightest gas's at its highest temperature and lowest
// pressure: hydrogen, R/M = 4.12 kJ/(kg K), from 298.15 K and 101.325 kPa to 3000 K (its
// heat capacity, 14.3 kJ/(kg K) at most, times ln(3000/298.15) = 2.31: 33 kJ/(kg K)) and to
// 1e-4 kPa (4.12 kJ/(kg K) times ln(101.325/1e-4) = 13.8: 57 kJ/(kg K)), some 1e5 J/(kg K)
// in all. 1e6 J/(kg K) lies ten times beyond. When the molar mass is not known, the bound
// is that of the heaviest species a problem holds, 1e5 kg/kmol.
constexpr double kMostSpecificEntropy = 1.0e6;
constexpr double kHeaviestMolecularWeight = 1.0e5;

// The transport properties no fluid phase reaches, in the internal units.
// - Thermal conductivity, W/(m K): the best conducting fluids are liquid metals, which
//   conduct by their electrons, so that k = L sigma T (Wiedemann-Franz), L = (pi^2 / 3)
//   (k_B / e)^2 = 2.44e-8 W ohm/K^2. A metal's sigma falls about as 1/T and falls again on
//   melting, so sigma T stays below that of the best solid conductor, silver, at room
//   temperature: 6.3e7 S/m at 293 K (resistivity 1.59e-8 ohm m, CRC Handbook of Chemistry
//   and Physics, "Electrical resistivity of pure metals"), k < 2.44e-8 * 6.3e7 * 293 = 450.
//   Gases and non-metallic liquids stay below 1. Above 1000 the value is no fluid's.
// - Viscosity, Pa s: a liquid that reaches 1e12 Pa s is a glass, by the usual definition of
//   the glass transition (C. A. Angell, Science 267 (1995) 1924); the stiffest bitumens
//   and polymer melts a process handles stay many decades below.
constexpr double kMostConductivity = 1.0e3;
constexpr double kMostViscosity = 1.0e12;
// The transport properties no vapour reaches. A vapour is less dense than the liquid it
// condenses to, and conducts heat and momentum less: no gas or dense vapour reaches the
// conductivity or the viscosity of liquid water at room temperature, 0.6065 W/(m K) and
// 890.0e-6 Pa s (rounded) at 298.15 K and 0.1 MPa (IAPWS SR6-08, Revised Supplementary
// Release on Properties of Liquid Water at 0.1 MPa, Table 8). Ten times those leaves a
// margin for dense vapours near their critical points.
constexpr double kMostVapourConductivity = 10.0 * 0.6065;
constexpr double kMostVapourViscosity = 10.0 * 890.0e-6;

// Whether V lies in [LOW, HIGH], or is a constant the problem does not hold.
bool inRangeOrMissing(double v, double low, double high) {
  if (v == services::RMISS) return true;
  return std::isfinite(v) && v >= low && v <= high;
}

template <class T>
double molarMassOf(std::span<const T> fractions) {
  double total = 0.0, mass = 0.0;
  for (std::size_t i = 0; i < fractions.size(); ++i) {
    const double x = static_cast<double>(fractions[i]);
    if (!(x > 0.0)) continue;
    const double m =
        pure::componentConstant(ComponentReal::MolecularWeight, static_cast<std::int32_t>(i + 1));
    if (!std::isfinite(m) || m < kLightestMolecularWeight) return 0.0;
    total += x;
    mass += x * m;
  }
  return total > 0.0 && std::isfinite(mass) ? mass / total : 0.0;
}

}  // namespace

namespace {

// Whether component I's constants are those of a real substance (or not held).
bool substanceConstantsOf(std::int32_t i) {
  for (const Range& r : kSubstanceRanges) {
    if (!inRangeOrMissing(pure::componentConstant(r.sector, i), r.low, r.high)) return false;
  }
  return true;
}

// The start of the real words of the current set's cubic K-value block for NC components,
// read as the route reads it; kUnjudgedBlock when the block is not judged (no cubic equation,
// no block, or a block of another layout).
constexpr std::int32_t kUnjudgedBlock = -1;
std::int32_t judgedCubicBlock(std::int32_t nc) {
  namespace cb = pure::cubicblock;
  const methods::MethodEntry& entry = methods::KMCTL.kvalue;
  const std::int32_t groups = cb::groups(entry.code);
  if (groups == 0 || entry.blockAddress == services::NODISK || entry.blockAddress <= 0) {
    return kUnjudgedBlock;
  }
  // The block the route reads first, read now as the route would read it. Only a block of
  // the plain layout for this component count is judged: u1, u2, four words per component,
  // the pair groups, the cached temperature.
  pure::loadMethodBlock(entry.blockAddress, entry.blockLength);
  const std::int32_t np = nc > 1 ? nc * (nc - 1) / 2 : 1;
  if (nc < 1 || methods::LDSTAT.address != entry.blockAddress ||
      methods::LDSTAT.realLength1 != cb::pairs(nc) - 1 + groups * np + 1) {
    return kUnjudgedBlock;
  }
  return methods::LDSTAT.realSector1;
}

// Whether component I's words in the cubic block at START (for NC components) are a real
// substance's.
bool cubicWordsOf(std::int32_t start, std::int32_t nc, std::int32_t i) {
  namespace cb = pure::cubicblock;
  const auto word = [start](std::int32_t w) { return storage::CORSTO.real(start + w); };
  const Range& tc = kSubstanceRanges[0];
  const double sqrtA = word(cb::sqrtAc(nc) + i - 1), b = word(cb::covolume(nc) + i - 1);
  const double t = word(cb::criticalTemperature(nc) + i - 1);
  const double m = word(cb::alpha(nc) + 3 * (i - 1));
  return std::isfinite(sqrtA) && sqrtA > 0.0 && std::isfinite(b) && b > 0.0 && std::isfinite(m) &&
         std::isfinite(t) && t >= tc.low && t <= tc.high;
}

}  // namespace

bool plausibleComponentConstants(std::span<const float> amounts) {
  for (std::size_t k = 0; k < amounts.size(); ++k) {
    if (amounts[k] > 0.0F && !substanceConstantsOf(static_cast<std::int32_t>(k + 1))) {
      return false;
    }
  }
  return true;
}

bool plausibleCubicConstants(std::span<const float> amounts) {
  const auto nc = static_cast<std::int32_t>(amounts.size());
  const std::int32_t start = judgedCubicBlock(nc);
  if (start == kUnjudgedBlock) return true;
  for (std::int32_t i = 1; i <= nc; ++i) {
    if (amounts[static_cast<std::size_t>(i - 1)] > 0.0F && !cubicWordsOf(start, nc, i)) {
      return false;
    }
  }
  return true;
}

void plausibleConstantsOfComponents(std::span<unsigned char> plausible) {
  const auto nc = static_cast<std::int32_t>(plausible.size());
  const std::int32_t start = judgedCubicBlock(nc);
  for (std::int32_t i = 1; i <= nc; ++i) {
    plausible[static_cast<std::size_t>(i - 1)] =
        substanceConstantsOf(i) && (start == kUnjudgedBlock || cubicWordsOf(start, nc, i)) ? 1 : 0;
  }
}

double molarMass(std::span<const float> fractions) { return molarMassOf(fractions); }
double molarMass(std::span<const double> fractions) { return molarMassOf(fractions); }

// A phase's molar volume exceeds the ideal gas's by no more than its volume as a dense
// liquid: v <= R T / P + M / rho_min (a cubic equation with a >= 0 gives v <= R T / P + b,
// and the covolume b lies below the liquid's molar volume), so that
// Z = P v / (R T) <= 1 + P M / (rho_min R T). A correlation's ideal-gas limit can lie a
// little above 1 by its own constants: the water routine's vapour volume gives Z = 1.0000467
// at 1 Pa (its molar mass and gas constant against the library's), and at low pressure the
// bound's own term is far smaller (1.5e-6 for water at 1 Pa and 300 K), so a vapour with a
// few per cent of water there was refused. A thousandth of Z on top of the bound keeps such
// a vapour and is still no fluid's.
constexpr double kCorrelationLimitSlack = 1.0e-3;
double mostCompressibility(double t, double p, double m) {
  if (!(m > 0.0)) return std::numeric_limits<double>::infinity();
  return (1.0 + p * m / (kLeastLiquidDensity * services::kGasConstant * t)) *
         (1.0 + kCorrelationLimitSlack);
}

bool plausibleCompressibility(double z, double t, double p, double m) {
  return std::isfinite(z) && z > 0.0 && z <= mostCompressibility(t, p, m);
}

bool plausibleMolarEntropy(double s, double m) {
  if (!std::isfinite(s)) return false;
  return std::fabs(s) <= kMostSpecificEntropy * (m > 0.0 ? m : kHeaviestMolecularWeight);
}

bool plausibleSubstanceConstant(ComponentReal sector, double v) {
  if (!std::isfinite(v)) return false;
  for (const Range& r : kSubstanceRanges) {
    if (r.sector == sector) return v >= r.low && v <= r.high;
  }
  return true;
}

bool plausibleConductivity(double k, bool vapour) {
  return std::isfinite(k) && k >= 0.0 &&
         k <= (vapour ? kMostVapourConductivity : kMostConductivity);
}

bool plausibleViscosity(double mu, bool vapour) {
  return std::isfinite(mu) && mu >= 0.0 && mu <= (vapour ? kMostVapourViscosity : kMostViscosity);
}

bool plausibleMolarEnthalpy(double h, double m) {
  if (!std::isfinite(h)) return false;
  return !(m > 0.0) || std::fabs(h) <= kMostSpecificEnthalpy * m;
}

}  // namespace api_flash
