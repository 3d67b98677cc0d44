// The checks of a stream's stored and evaluated values.
#include "api/access/stream_bounds.hpp"

#include <cmath>

#include "api/access/data_requests.hpp"
#include "api/access/readers.hpp"
#include "api/flash/property_bounds.hpp"
#include "problem/component_data.hpp"
#include "services/services.hpp"

namespace api_access {
namespace {

constexpr double kJoulesPerKilojoule = 1000.0;

}  // namespace

bool holdsPhase(const problem::MainRecord& m, std::int32_t phase) {
  using namespace problem::srmain;
  if (phase == 1) return m.real(kVapourFraction) > 0.0;
  if (phase == 2) return m.real(kWaterFraction) + m.real(kLiquidFraction) > 0.0;
  return true;
}

bool plausibleVectorProperty(const problem::MainRecord& m, std::int32_t phase,
                             std::int32_t position, double v) {
  if (!holdsPhase(m, phase)) return true;
  // A phase the stream holds has a molecular weight: a missing one is no answer.
  if (v <= services::RMISS) return position != phase_vector::kMolecularWeight;
  if (!std::isfinite(v)) return false;
  using problem::ComponentReal;
  switch (position) {
    case phase_vector::kMolecularWeight:
      return api_flash::plausibleSubstanceConstant(ComponentReal::MolecularWeight, v);
    case phase_vector::kCriticalTemperature:
      return api_flash::plausibleSubstanceConstant(ComponentReal::CriticalTemperature, v);
    case phase_vector::kCriticalPressure:
      return api_flash::plausibleSubstanceConstant(ComponentReal::CriticalPressure, v);
    case phase_vector::kStandardDensity:
    case phase_vector::kDensity:
      return v > 0.0 && v <= kMostFluidDensity;
    case phase_vector::kConductivity:
      return api_flash::plausibleConductivity(v, phase == 1);
    case phase_vector::kViscosity:
      return api_flash::plausibleViscosity(v, phase == 1);
    case phase_vector::kSurfaceTension:
      return v >= 0.0 && v <= kMostFluidSurfaceTension;
    default:
      return true;
  }
}

bool plausibleStoredEntropy(const problem::MainRecord& m, std::int32_t word, std::int32_t phase,
                            double mw) {
  const double s = m.real(word);
  if (s <= services::RMISS || !holdsPhase(m, phase)) return true;
  return api_flash::plausibleMolarEntropy(s * kJoulesPerKilojoule,
                                          mw >= kLightestMolecularWeight ? mw : 0.0);
}

}  // namespace api_access
