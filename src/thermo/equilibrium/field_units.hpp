// Conversion factors to the field units in which several of the K-value, activity and
// enthalpy correlations were fitted; their formulas stay in those units.
#pragma once

namespace equilibrium {

inline constexpr double kRankinePerKelvin = 1.8;    // degrees Rankine per kelvin
inline constexpr double kIcePointRankine = 491.67;  // 0 degrees Celsius, degrees Rankine
inline constexpr double kGasConstantCal = 1.98721;  // cal/(mol K)

}  // namespace equilibrium
