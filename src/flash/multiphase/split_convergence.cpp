// The splits of two phases in a flash's own words and of three phases a substitution left
// unsettled, converged by the Newton steps of convergeSplit.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "flash/multiphase/split_newton.hpp"
#include "flash/multiphase/stability.hpp"
#include "services/work_stack.hpp"

namespace multiphase {

bool convergeTwoPhaseSplit(std::int32_t n, double t, double p, std::span<const double> z,
                           std::span<double> x, std::span<double> y, double& frac) {
  const std::size_t nn = stabilityCount(n);
  if (z.size() < nn || x.size() < nn || y.size() < nn) return false;
  SplitRows& rows = splitRows();
  std::copy_n(x.begin(), nn, rows[0].begin());
  std::copy_n(y.begin(), nn, rows[1].begin());
  std::array<double, kSplitPhases> beta{1.0 - frac, frac, 0.0};
  if (!convergeSplit(n, t, p, z.first(nn), 2, rows, beta)) return false;
  std::copy_n(rows[0].begin(), nn, x.begin());
  std::copy_n(rows[1].begin(), nn, y.begin());
  frac = beta[1];
  return true;
}

bool convergeUnsettledThree(std::int32_t n, double t, double p, std::span<const double> z,
                            SplitRows& x, std::array<double, kSplitPhases>& beta,
                            std::array<double, kSplitPhases>& zf) {
  // Phases whose mole fractions all agree within this are one (the check's radius of a phase).
  constexpr double kDistinct = 1.0e-3;
  const auto inside = [&beta] {
    return std::all_of(beta.begin(), beta.end(), [](double b) { return b > 0.0 && b < 1.0; });
  };
  if (!inside() || !convergeSplit(n, t, p, z, kSplitPhases, x, beta) || !inside()) return false;
  const std::size_t nn = stabilityCount(n);
  const auto gap = [&x, nn](std::size_t k, std::size_t l) {
    double d = 0.0;
    for (std::size_t i = 0; i < nn; ++i) d = std::max(d, std::abs(x[k][i] - x[l][i]));
    return d;
  };
  if (!(std::min({gap(0, 1), gap(0, 2), gap(1, 2)}) > kDistinct)) return false;
  const services::WorkFrame<std::array<double, kLda>> lnphi;
  for (std::size_t k = 0; k < kSplitPhases; ++k) {
    std::int32_t ist = 0;
    STPHSG(n, kLnPhiOnly, kLowerGibbs, ist, t, p, zf[k], std::span<const double>(x[k].data(), nn),
           std::span<double>(lnphi->data(), nn), nullptr);
    if (ist != 0) return false;
  }
  return true;
}

}  // namespace multiphase
