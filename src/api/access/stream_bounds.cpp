// The checks of a stream's stored and evaluated values.
#include "api/access/stream_bounds.hpp"

#include <algorithm>
#include <cmath>

#include "api/access/data_requests.hpp"
#include "api/access/readers.hpp"
#include "api/flash/property_bounds.hpp"
#include "problem/component_data.hpp"
#include "services/services.hpp"

namespace api_access {
namespace {

constexpr double kJoulesPerKilojoule = 1000.0;
// No phase of any stream is lighter than its lightest species, and no species is lighter than
// the hydrogen atom, 1.008 kg/kmol (IUPAC standard atomic weights).
constexpr double kLeastPhaseMolecularWeight = 1.0;

}  // namespace

bool holdsPhase(const problem::MainRecord& m, std::int32_t phase) {
  using namespace problem::srmain;
  if (phase == 1) return m.real(kVapourFraction) > 0.0;
  if (phase == 2) return m.real(kWaterFraction) + m.real(kLiquidFraction) > 0.0;
  return true;
}

bool plausibleVectorProperty(const problem::MainRecord& m, std::int32_t phase,
                             std::int32_t position, double v) {
  // A molecular weight that is stored, of a phase the stream holds or not, is a mixture's.
  if (position == phase_vector::kMolecularWeight && v != 0.0 && v > services::RMISS &&
      !(v >= kLeastPhaseMolecularWeight && std::isfinite(v))) {
    return false;
  }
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

bool phaseFractionsAddUp(const problem::MainRecord& m) {
  using namespace problem::srmain;
  constexpr std::int32_t kSolidFractionWord = 31;
  if (!(m.real(kRate) > 0.0)) return true;
  double sum = 0.0;
  for (const std::int32_t w : {kVapourFraction, kLiquidFraction, kWaterFraction,
                               kSolidFractionWord}) {
    const double f = m.real(w);
    if (f <= services::RMISS) return true;
    sum += f;
  }
  constexpr double kSumTolerance = 1.0e-4;
  return std::fabs(sum - 1.0) <= kSumTolerance;
}

bool storedStateHolds(const problem::MainRecord& m, std::int32_t phase, bool thermal) {
  using namespace problem::srmain;
  // A phase the stream does not hold has no value to refuse.
  if (!holdsPhase(m, phase)) return true;
  if (thermal) {
    const double t = m.real(kTemperature);
    const double p = m.real(kPressure);
    if (t > services::RMISS && !plausibleTemperature(t)) return false;
    if (p > services::RMISS && !plausiblePressure(p)) return false;
  }
  const std::int32_t vector = phase == 1 ? kVapour : phase == 2 ? kLiquid : kOverall;
  const std::int32_t n = std::max(problem::COHDR(problem::cohdr::kStreamComponents), 0);
  double sum = 0.0;
  for (std::int32_t i = 1; i <= n; ++i) {
    const double x = m.vector(vector, i);
    if (!plausibleFraction(x)) return false;
    // The phase's values are evaluated from the constants of the components it holds.
    if (x > 0.0 && !storedConstantsHold(i)) return false;
    sum += x;
  }
  // The overall mole fractions of a stream sum to 1 (the composition request's tolerance).
  constexpr double kSumTolerance = 1.0e-4;
  return vector != kOverall || n == 0 || std::fabs(sum - 1.0) <= kSumTolerance;
}

}  // namespace api_access
