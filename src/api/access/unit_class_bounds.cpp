// What a delivered value can be: the bounds of every unit class in the internal units, and
// the bounds of the counts the unit readers return.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string_view>

#include "api/access/column_readers.hpp"
#include "api/access/data_requests.hpp"
#include "api/access/unit_access.hpp"
#include "api/flash/property_bounds.hpp"
#include "services/services.hpp"

namespace api_access {
namespace {

// The highest temperature (K) and pressure (kPa) a request delivers: the bounds of the
// phase-property calls.
constexpr double kHighestDeliveredTemperature = 1.0e5;
constexpr double kHighestDeliveredPressure = 1.0e10;

// Scales no quantity of a plant reaches, each from its source.
// - The Earth: its equatorial radius, 6,378,137 m (WGS 84, a defining parameter: NIMA
//   TR8350.2, 3rd ed.), and its mass, GM / G = 3.986004418e14 m3/s2 (WGS 84) over
//   6.67430e-11 m3/(kg s2) (CODATA 2018): 5.9722e24 kg. No length of a plant is longer than
//   the equator, no area larger than the sphere of that radius, no volume larger than it
//   and no mass heavier than the Earth.
constexpr double kEarthRadius = 6378137.0;
constexpr double kMostLength = 2.0 * std::numbers::pi * kEarthRadius;
constexpr double kMostArea = 4.0 * std::numbers::pi * kEarthRadius * kEarthRadius;
constexpr double kMostVolume =
    4.0 / 3.0 * std::numbers::pi * kEarthRadius * kEarthRadius * kEarthRadius;
constexpr double kMostMass = 3.986004418e14 / 6.67430e-11;
// - The speed of light, 299,792,458 m/s (exact, the SI's definition of the metre).
constexpr double kSpeedOfLight = 299792458.0;
// - The age of the universe, 13.787e9 years (Planck 2018 results VI, Table 2), in hours of
//   the Julian year (8,766 h): no time is longer.
constexpr double kMostTime = 13.787e9 * 8766.0;
// - The largest flow of a fluid on Earth, the Antarctic Circumpolar Current through Drake
//   Passage: 173.3e6 m3/s of sea water (Donohue et al., Geophys. Res. Lett. 43 (2016)
//   11,760), some 6.4e14 kg/h at 1,025 kg/m3. No stream of a plant carries more than 1e15
//   kg/h, nor more than 1e15 kmol/h (the lightest species weighs more than 1 kg/kmol,
//   readers.hpp).
constexpr double kMostMassRate = 1.0e15;
constexpr double kMostMolarRate = kMostMassRate;
// - The fastest rotation made, a levitated nanorotor above 1 GHz (J. Ahn et al., Phys. Rev.
//   Lett. 121 (2018) 033603): 6e10 1/min; no machine turns faster than 1e12 1/min, no rate
//   of events (a frequency, a space velocity) is higher than 6e13 1/h.
constexpr double kMostRotationalSpeed = 1.0e12;
constexpr double kMostFrequency = 60.0 * kMostRotationalSpeed;
// - The heat flux of the Sun's surface, sigma T^4 = 6.29e7 W/m2 at its effective temperature
//   of 5,772 K (IAU 2015 Resolution B3): a hundred times that is 2.3e10 kJ/(h m2).
constexpr double kMostHeatFlux = 100.0 * 5.670374419e-8 * 5772.0 * 5772.0 * 5772.0 * 5772.0 * 3.6;
// - Convective heat-transfer coefficients reach 1e5 W/(m2 K) in boiling and condensation
//   (F. P. Incropera et al., Fundamentals of Heat and Mass Transfer, 6th ed., Table 1.1):
//   a hundred times that is 3.6e7 kJ/(h m2 K). No resistance to heat between two surfaces
//   is larger than that of their radiation at the temperature of the cosmic background,
//   2.72548 K (D. J. Fixsen, Astrophys. J. 707 (2009) 916): 1 / (4 sigma T^3) = 2.2e5
//   m2 K/W, 6.0e4 h m2 K/kJ.
constexpr double kMostHeatTransferCoefficient = 100.0 * 1.0e5 * 3.6;
constexpr double kMostFoulingResistance =
    1.0 / (4.0 * 5.670374419e-8 * 2.72548 * 2.72548 * 2.72548) / 3.6;
// - The bounds the data requests already hold (data_requests.hpp): the densest fluid,
//   22,590 kg/m3; 1e6 kJ/kg of specific enthalpy (api_flash::plausibleMolarEnthalpy); the
//   heaviest species a problem holds, 1e5 kg/kmol; the most viscous liquid before a glass,
//   1e12 Pa s, and the least dense liquid, 5 kg/m3 (api_flash).
constexpr double kMostSpecificEnergy = 1.0e6;  // kJ/kg
constexpr double kHeaviestSpecies = 1.0e5;
constexpr double kLightestSpecies = 1.0;
constexpr double kMostLiquidViscosity = 1.0e12;
constexpr double kLeastLiquidDensity = 5.0;
// - The ideal gas at the highest temperature and lowest pressure delivered: R T / P, with
//   R = 8.314462618 kJ/(kmol K) (CODATA 2018), is the largest molar volume, m3/kmol.
constexpr double kMostMolarVolume =
    8.314462618 * kHighestDeliveredTemperature / kLowestDeliveredPressure;
// - The fastest a reaction goes: every molecule of the densest matter once per kT/h, the
//   transition-state frequency (k and h exact in the SI), at the highest temperature:
//   2.08e15 1/s.
constexpr double kMostMolarDensity = kMostFluidDensity / kLightestSpecies;
constexpr double kMostReactionRate =
    kMostMolarDensity * 1.380649e-23 * kHighestDeliveredTemperature / 6.62607015e-34 * 3600.0;

// A class's bounds in its internal unit (data/units.txt): [low, high], or |v| <= high when
// SIGNED.
struct ClassBounds {
  double low;
  double high;
  bool signedValue;
};

constexpr ClassBounds magnitudeUpTo(double high) { return {0.0, high, true}; }
constexpr ClassBounds nonNegativeUpTo(double high) { return {0.0, high, false}; }

// Classes 1 to 50 by number.
constexpr ClassBounds kClassBounds[services::kUnitClasses] = {
    // 1 temperature (K), 2 its difference
    {kLowestDeliveredTemperature, kHighestDeliveredTemperature, false},
    magnitudeUpTo(kHighestDeliveredTemperature),
    // 3 molar density (kmol/m3)
    nonNegativeUpTo(kMostMolarDensity),
    // 4 pressure (kPa), 5 its difference
    {kLowestDeliveredPressure, kHighestDeliveredPressure, false},
    magnitudeUpTo(kHighestDeliveredPressure),
    // 6 heat flux (kJ/(h m2)), 7 mass (kg), 8 time (h)
    magnitudeUpTo(kMostHeatFlux),
    magnitudeUpTo(kMostMass),
    magnitudeUpTo(kMostTime),
    // 9 length, 10 small length (m)
    magnitudeUpTo(kMostLength),
    magnitudeUpTo(kMostLength),
    // 11 force (kN): the Earth's weight at the standard gravity 9.80665 m/s2 (exact)
    magnitudeUpTo(kMostMass * 9.80665 / 1000.0),
    // 12 area (m2)
    nonNegativeUpTo(kMostArea),
    // 13 pressure gradient (kPa/m): the most pressure across a micrometre
    magnitudeUpTo(kHighestDeliveredPressure / 1.0e-6),
    // 14 velocity (m/s), 15 mass flux (kg/(h m2))
    magnitudeUpTo(kSpeedOfLight),
    magnitudeUpTo(kMostFluidDensity* kSpeedOfLight * 3600.0),
    // 16 liquid volume, 17 vapour volume (m3)
    magnitudeUpTo(kMostVolume),
    magnitudeUpTo(kMostVolume),
    // 18 thermal diffusivity (m2/h): a speed times a path, light's across the equator
    magnitudeUpTo(kSpeedOfLight* kMostLength * 3600.0),
    // 19 liquid density (kg/m3), 20 vapour density, 21 standard liquid density; the
    // liquid's also as a gravity (an API gravity below zero is a liquid above 1,076 kg/m3)
    magnitudeUpTo(kMostFluidDensity),
    nonNegativeUpTo(kMostFluidDensity),
    magnitudeUpTo(kMostFluidDensity),
    // 22 molar volume (m3/kmol)
    nonNegativeUpTo(kMostMolarVolume),
    // 23 rotational speed (1/min)
    magnitudeUpTo(kMostRotationalSpeed),
    // 24 energy (kJ): the most specific energy of a year (8,766 h) of the largest flow
    magnitudeUpTo(kMostMassRate * 8766.0 * kMostSpecificEnergy),
    // 25 power, 26 heat duty (kJ/h): the most specific energy of the largest flow
    magnitudeUpTo(kMostMassRate* kMostSpecificEnergy),
    magnitudeUpTo(kMostMassRate* kMostSpecificEnergy),
    // 27 actual volume rate (m3/h)
    magnitudeUpTo(kMostMolarRate* kMostMolarVolume),
    // 28 molar enthalpy, 29 molar entropy (kJ/kmol, kJ/(kmol K)), 30 heat capacity
    magnitudeUpTo(kMostMolarEnthalpy),
    magnitudeUpTo(kMostMolarEntropy),
    nonNegativeUpTo(kMostMolarEntropy),
    // 31 molar rate (kmol/h), 32 mass rate (kg/h)
    magnitudeUpTo(kMostMolarRate),
    magnitudeUpTo(kMostMassRate),
    // 33 standard liquid volume rate (m3/h): the largest flow of the least dense liquid
    magnitudeUpTo(kMostMassRate / kLeastLiquidDensity),
    // 34 standard vapour volume rate (m3/h): the largest flow as an ideal gas at 15.56 C and
    // 101.325 kPa, 23.645 m3/kmol
    magnitudeUpTo(kMostMolarRate * 23.645),
    // 35 thermal conductivity (W/(m K))
    nonNegativeUpTo(1.0e3),
    // 36 heat-transfer coefficient (kJ/(h m2 K)), 37 fouling resistance (h m2 K/kJ), 38 the
    // coefficient times the area (kJ/(h K))
    nonNegativeUpTo(kMostHeatTransferCoefficient),
    nonNegativeUpTo(kMostFoulingResistance),
    nonNegativeUpTo(kMostHeatTransferCoefficient* kMostArea),
    // 39 energy per volume (kJ/m3): the most specific energy of the densest fluid
    magnitudeUpTo(kMostSpecificEnergy* kMostFluidDensity),
    // 40 viscosity (Pa s)
    nonNegativeUpTo(kMostLiquidViscosity),
    // 41 kinematic viscosity (mm2/s): the most viscous liquid of the least density
    nonNegativeUpTo(kMostLiquidViscosity / kLeastLiquidDensity * 1.0e6),
    // 42 surface tension (N/m)
    nonNegativeUpTo(kMostFluidSurfaceTension),
    // 43 reaction rate (kmol/(h m3)), 44 molar flux (kmol/(h m2))
    magnitudeUpTo(kMostReactionRate),
    magnitudeUpTo(kMostMolarDensity* kSpeedOfLight * 3600.0),
    // 45 Joule-Thomson coefficient (K/kPa): the whole temperature over the least pressure
    magnitudeUpTo(kHighestDeliveredTemperature / kLowestDeliveredPressure),
    // 46 molar mass (kg/kmol)
    nonNegativeUpTo(kHeaviestSpecies),
    // 47 angle (rad): a full turn either way
    magnitudeUpTo(2.0 * std::numbers::pi),
    // 48 frequency (1/h)
    magnitudeUpTo(kMostFrequency),
    // 49 gas-liquid volume ratio, 50 liquid-gas volume ratio (m3/m3): the largest molar
    // volume of a gas over the least of a liquid, the lightest species at the densest
    nonNegativeUpTo(kMostMolarVolume* kMostMolarDensity),
    nonNegativeUpTo(kMostMolarVolume* kMostMolarDensity),
};

bool withinClassBounds(const ClassBounds& b, double v) {
  if (!std::isfinite(v)) return false;
  if (b.signedValue) return std::fabs(v) <= b.high;
  return v >= b.low && v <= b.high;
}

// The counts of things a unit has, not of data its block stores: tubes, baffles, strips,
// passes, shells. A shell of TEMA's largest, 100 in (2.54 m), holds some 14,000 tubes of 5/8
// in at a 13/16 in triangular pitch; nothing has more than a million.
constexpr double kMostPhysicalCount = 1.0e6;
constexpr std::string_view kPhysicalCounts[] = {
    "NumOfTubes",     "NumberOfTubes",  "NoTubesInWindow", "NumberBaffles",     "NumberSealStrip",
    "NumOfParShells", "NumOfSerShells", "NumOfTubePasses", "NumberShellPasses", "NumberTubePasses",
};

bool countName(std::string_view attr) {
  while (!attr.empty() && attr.back() == ' ') attr.remove_suffix(1);
  if (attr.starts_with("Num")) return true;
  for (const std::string_view name : kPhysicalCounts) {
    if (attr == name) return true;
  }
  return false;
}

}  // namespace

bool plausibleInUnitClass(double value, std::int32_t iucls, std::int32_t iunset) {
  if (value == 0.0) return true;
  if (iucls == kEnergyPerVolume) {
    // Class 24 per class 17.
    const double perVolume = services::UOMCNV(value, -services::kVapourVolumeClass, iunset, 1);
    const double v = services::UOMCNV(perVolume, services::kEnergyClass, iunset, 1);
    return withinClassBounds(magnitudeUpTo(kMostSpecificEnergy * kMostFluidDensity), v);
  }
  if (iucls == kReciprocalClass8) {
    constexpr std::int32_t kTimeClass = 8;
    return withinClassBounds(magnitudeUpTo(kMostFrequency),
                             services::UOMCNV(value, -kTimeClass, iunset, 1));
  }
  const std::int32_t cls = iucls > kMolarBasis ? iucls - kMolarBasis : iucls;
  if (cls < 1 || cls > services::kUnitClasses) return true;
  const double v = services::UOMCNV(value, cls, iunset, 1);
  const ClassBounds& b = kClassBounds[cls - 1];
  switch (cls) {
    case services::kThermalConductivityClass:
      return api_flash::plausibleConductivity(v, false);
    case services::kViscosityClass:
      return api_flash::plausibleViscosity(v, false);
    default:
      return withinClassBounds(b, v);
  }
}

bool plausibleApiGravity(double value) {
  // API = 141.5 / SG - 131.5 over the specific gravities of liquids: from the densest fluid's
  // to the least dense liquid's (against water at 60 F, 999.0 kg/m3).
  constexpr double kWater = 999.0;
  const auto api = [](double sg) { return 141.5 / sg - 131.5; };
  return std::isfinite(value) && value >= api(kMostFluidDensity / kWater) &&
         value <= api(kLeastLiquidDensity / kWater);
}

bool plausibleCount(std::string_view attr, double value) {
  if (!countName(attr)) return true;
  if (!(value >= 0.0)) return false;
  for (const std::string_view name : kPhysicalCounts) {
    if (attr.starts_with(name) &&
        attr.substr(name.size()).find_first_not_of(' ') == std::string_view::npos) {
      return value <= kMostPhysicalCount;
    }
  }
  // A count of what the unit's block stores is no larger than the block's words.
  return UNITWK.unit == 0 || UNITWK.noBlock || value <= UNITWK.diskWords;
}

bool plausibleFlag(std::string_view attr, double value) {
  const std::string_view name = attr.substr(0, attr.find_last_not_of(' ') + 1);
  if (name.ends_with("Flag") || name == "ReactorPhase") {
    return value >= -kMostFlagCode && value <= kMostFlagCode;
  }
  if (name.ends_with("Code") || name.ends_with("Type")) return value >= 0 && value <= kMostCode;
  if (name.find("Tray") != std::string_view::npos && !countName(name)) {
    return value >= 0 && value <= kMostTrays;
  }
  return true;
}

}  // namespace api_access
