// PACSUM: the Watson characterisation sum of a composition over the component table.
#include <cmath>
#include <cstdint>
#include <span>

#include "api/access/readers.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"

namespace api_access {
namespace {

// Constant K of component I (stored position); RMISS when its sector is not in core.
double watsonConstant(problem::ComponentReal k, std::int32_t i) {
  const std::int32_t start = problem::COPTRS.realSector(k);
  return start == services::NOCORE ? services::RMISS : storage::CORSTO.real(start + i);
}

}  // namespace

// Mass-weighted mean, over the components other than water, of the cube root of the boiling point
// in degrees Rankine divided by the liquid density.
double PACSUM(std::int32_t i1, std::int32_t i2, std::int32_t iwater, std::span<const double> x) {
  using problem::ComponentReal;
  // Positions outside X count as absent, so the range may exceed the composition.
  auto xi = [&](std::int32_t i) {
    return i >= 1 && static_cast<std::size_t>(i) <= x.size() ? x[static_cast<std::size_t>(i - 1)]
                                                             : 0.0;
  };
  for (std::int32_t i = i1; i <= i2; ++i) {
    if (!(xi(i) > 0.0)) continue;
    if (watsonConstant(ComponentReal::NormalBoilingPoint, i) < services::RMISS ||
        watsonConstant(ComponentReal::StandardLiquidDensity, i) < services::RMISS) {
      return services::RMISS;
    }
  }
  double total = 0.0;
  for (std::int32_t i = i1; i <= i2; ++i) total += xi(i);
  const bool waterInside = iwater >= i1 && iwater <= i2;
  const double dry = waterInside ? total - xi(iwater) : total;
  // Written as a negation so that a NaN sum also ends here, before the division.
  if (!(dry > 0.0)) return 0.0;
  // Spreads the water's share over the rest: a total of 1.0 with 0.2 water gives 1.25. Being
  // common to both sums, it cancels in the quotient.
  const double scale = total / dry;
  double mass = 0.0;
  double weighted = 0.0;
  for (std::int32_t i = i1; i <= i2; ++i) {
    if (i == iwater || !(xi(i) > 0.0)) continue;
    const double m = scale * xi(i) * watsonConstant(ComponentReal::MolecularWeight, i);
    // Kelvin to Rankine: 400 K is 720, whose cube root 8.96 over a density of 0.8 gives 11.2.
    const double rankine = 1.8 * watsonConstant(ComponentReal::NormalBoilingPoint, i);
    const double gravity = watsonConstant(ComponentReal::StandardLiquidDensity, i);
    // Skipped before either sum grows, so such a component does not dilute the mean.
    if (!(gravity > 0.0)) continue;
    mass += m;
    weighted += m * std::cbrt(rankine) / gravity;
  }
  return mass > 0.0 ? weighted / mass : 0.0;
}

}  // namespace api_access
