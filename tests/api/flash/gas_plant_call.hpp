// One VFLASH call on the natural-gas plant of the fixtures as a C++ host makes it, in the host's
// units, and the tolerance by which an enthalpy or entropy call meets its request: shared by
// the export tests of the plant's streams.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"

namespace exports_test::gas_plant_call {

inline constexpr std::int32_t kComponents = 10;
inline const std::vector<double>& kGas = fixtures::kGasPlantFeed;
inline constexpr double kKelvin = 233.15;
inline constexpr double kPascal = 5000.0 * 1000.0;  // the host's pressure: 1000 x kPa

// One VFLASH call's arguments and results, in the host's units.
struct Call : exports_test::VflashCallOf<Call> {
  Call() {
    t = kKelvin;
    p = kPascal;
    z = kGas;
    ncomp = kComponents;
    for (std::vector<double>* v : {&y, &x, &w}) v->assign(kComponents, -9.0);
  }
  std::vector<double> scalars() const { return {tOut, pOut, hv, hl, hw, sv, sl, sw, fv, fl, fw}; }
  bool allFinite() const {
    for (double v : scalars()) {
      if (!std::isfinite(v)) return false;
    }
    for (const auto* a : {&y, &x, &w}) {
      for (double v : *a) {
        if (!std::isfinite(v)) return false;
      }
    }
    return true;
  }
};

// The molar enthalpy and entropy of the feed a successful call returns must be those asked
// for: within 1e-4 of the larger of the request, the phase values and 50 K (1 K) of the gas
// constant's heat capacity, 8.314 J/(mol K) (in the outputs' J/kmol and J/(kmol K)).
inline bool meetsEnthalpy(const Call& c, double h) {
  const double scale = std::max({std::abs(h), std::abs(c.hv), std::abs(c.hl), 50.0 * 8314.0});
  return std::abs(c.enthalpy() - h) <= 1e-4 * scale;
}
inline bool meetsEntropy(const Call& c, double s) {
  const double scale = std::max({std::abs(s), std::abs(c.sv), std::abs(c.sl), 8314.0});
  return std::abs(c.entropy() - s) <= 1e-4 * scale;
}

// The natural-gas plant opened through PAOPEN and closed at the end.
class FlashExports : public exports_test::GasPlantTest {};

}  // namespace exports_test::gas_plant_call
