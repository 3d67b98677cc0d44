// The unit classes: the kind of quantity of a value, by the number the unit tables, the data
// requests and the exported calls use for it. The quantities and their internal units (unit
// set 1) are the class lines of data/units.txt. A negative class -c means a value per unit of
// class c. Included by units_of_measure.hpp.
#pragma once

#include <cstdint>

namespace services {

inline constexpr std::int32_t kTemperatureClass = 1;            // K
inline constexpr std::int32_t kTemperatureDifferenceClass = 2;  // K
inline constexpr std::int32_t kMolarDensityClass = 3;           // kmol/m3
inline constexpr std::int32_t kPressureClass = 4;               // kPa
inline constexpr std::int32_t kPressureDifferenceClass = 5;     // kPa
inline constexpr std::int32_t kLiquidVolumeClass = 16;          // m3
inline constexpr std::int32_t kVapourVolumeClass = 17;          // m3
inline constexpr std::int32_t kLiquidDensityClass = 19;         // kg/m3
inline constexpr std::int32_t kVapourDensityClass = 20;         // kg/m3
inline constexpr std::int32_t kSpecificGravityClass = 21;       // standard liquid density, kg/m3
inline constexpr std::int32_t kMolarVolumeClass = 22;           // m3/kmol
inline constexpr std::int32_t kEnergyClass = 24;                // kJ
inline constexpr std::int32_t kPowerClass = 25;                 // kJ/h
inline constexpr std::int32_t kHeatDutyClass = 26;              // enthalpy flow, kJ/h
inline constexpr std::int32_t kMolarEnthalpyClass = 28;         // kJ/kmol
inline constexpr std::int32_t kMolarEntropyClass = 29;          // kJ/(kmol K)
inline constexpr std::int32_t kMolarHeatCapacityClass = 30;     // kJ/(kmol K)
inline constexpr std::int32_t kMolarRateClass = 31;             // kmol/h
inline constexpr std::int32_t kStandardVapourRateClass = 34;    // m3/h
inline constexpr std::int32_t kThermalConductivityClass = 35;   // W/(m K)
inline constexpr std::int32_t kViscosityClass = 40;             // Pa s
inline constexpr std::int32_t kKinematicViscosityClass = 41;    // mm2/s
inline constexpr std::int32_t kSurfaceTensionClass = 42;        // N/m

}  // namespace services
