// Whether a held block is of the kind the vapour-only methods read: the virial equation's
// columns (210), the Hayden-O'Connell constants and association parameters (115) and the
// chemical theory's dimerization coefficients (123).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "thermo/equilibrium/vapour_fugacity.hpp"
#include "thermo/pure/block_kinds.hpp"

namespace equilibrium {
namespace {

namespace fr = pure::fluidrange;

// The NCOUNT values of BLOCK from 1-based word WORD on.
std::span<const double> values(std::span<const double> block, std::int32_t word,
                               std::size_t count) {
  return block.subspan(static_cast<std::size_t>(word - 1), count);
}

template <typename Rule>
bool every(std::span<const double> v, Rule rule) {
  return std::all_of(v.begin(), v.end(), rule);
}

bool within(double v, double least, double most) {
  return std::isfinite(v) && v >= least && v <= most;
}

bool criticalTemperature(double v) {
  return within(v, fr::kLeastCriticalTemperature, fr::kMostCriticalTemperature);
}
bool criticalPressure(double v) {
  return within(v, fr::kLeastCriticalPressure, fr::kMostCriticalPressure);
}
bool acentricFactor(double v) {
  return within(v, fr::kLeastAcentricFactor, fr::kMostAcentricFactor);
}
// A dipole moment, a radius of gyration, an association or solvation parameter: a magnitude.
bool magnitude(double v) { return std::isfinite(v) && v >= 0.0; }
bool positive(double v) { return std::isfinite(v) && v > 0.0; }

bool virialHeld(std::int32_t nc, std::size_t n, std::span<const double> b) {
  return every(values(b, virialblock::criticalVolume(nc), n), positive) &&
         every(values(b, virialblock::criticalTemperature(nc), n), criticalTemperature) &&
         every(values(b, virialblock::criticalPressure(nc), n), criticalPressure) &&
         every(values(b, virialblock::acentricFactor(nc), n), acentricFactor) &&
         every(values(b, virialblock::dipoleMoment(nc), n), magnitude) &&
         every(values(b, virialblock::association(nc), n), magnitude);
}

bool haydenOConnellHeld(std::int32_t nc, std::size_t n, std::span<const double> b) {
  const std::size_t ns = n * (n + 1) / 2;
  return every(values(b, hocblock::criticalTemperature(nc), n), criticalTemperature) &&
         every(values(b, hocblock::criticalPressure(nc), n), criticalPressure) &&
         every(values(b, hocblock::radiusOfGyration(nc), n), magnitude) &&
         every(values(b, hocblock::dipoleMoment(nc), n), magnitude) &&
         every(values(b, hocblock::eta(nc), ns), magnitude);
}

// Dimerization gives off heat and orders the molecules: log10 K = A + B/T falls with the
// temperature (B at or above 0) from an entropy term below 0 (A: two molecules become one).
// A pair without a dimer has both 0.
bool chemicalTheoryHeld(std::int32_t nc, std::size_t n, std::span<const double> b) {
  const std::size_t ns = n * (n + 1) / 2;
  const std::span<const double> a = values(b, associationblock::coefficientA(nc), ns);
  const std::span<const double> e = values(b, associationblock::coefficientB(nc), ns);
  for (std::size_t k = 0; k < ns; ++k) {
    if (!std::isfinite(a[k]) || !magnitude(e[k]) || a[k] > 0.0) return false;
    if (e[k] > 0.0 && !(a[k] < 0.0)) return false;
  }
  return true;
}

}  // namespace

bool vapourBlockHeld(std::int32_t code, std::int32_t nc, std::span<const double> block) {
  const auto n = static_cast<std::size_t>(nc > 0 ? nc : 0);
  switch (code) {
    case 210:
      return block.size() >= static_cast<std::size_t>(virialblock::words(nc)) &&
             virialHeld(nc, n, block);
    case 115:
      return block.size() >= static_cast<std::size_t>(hocblock::words(nc)) &&
             haydenOConnellHeld(nc, n, block);
    case 123:
      return block.size() >= static_cast<std::size_t>(associationblock::words(nc)) &&
             chemicalTheoryHeld(nc, n, block);
    default:
      return true;
  }
}

}  // namespace equilibrium
