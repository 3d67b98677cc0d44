// The splits of two phases in a flash's own words and of three phases a substitution left
// unsettled, converged by the Newton steps of convergeSplit; and three phases too many for those
// steps, converged by substitution.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "flash/multiphase/gibbs_three_phase.hpp"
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

bool convergeManyComponentThree(std::int32_t n, double t, double p, std::span<const double> z,
                                SplitRows& x, std::array<double, kSplitPhases>& beta,
                                double* gibbs) {
  const std::size_t nn = stabilityCount(n);
  struct Work {
    SplitRows settled, lnphi;
  };
  const services::WorkFrame<Work> work;
  SplitRows &settled = work->settled, &lnphi = work->lnphi;
  for (std::size_t k = 0; k < kSplitPhases; ++k) std::copy_n(x[k].begin(), nn, settled[k].begin());
  std::array<double, kSplitPhases> amounts = beta, zf{};
  if (!solveThreePhases(n, t, p, z, settled, amounts, zf,
                        {.unresolved = true, .settled = kManyThreeSettled})) {
    return false;
  }
  for (std::size_t k = 0; k < kSplitPhases; ++k) {
    std::int32_t ist = 0;
    STPHSG(n, kLnPhiOnly, kLowerGibbs, ist, t, p, zf[k],
           std::span<const double>(settled[k].data(), nn),
           std::span<double>(lnphi[k].data(), nn), nullptr);
    if (ist != 0) return false;
  }
  // G/RT = sum_k beta_k sum_i x_ki (ln x_ki + ln phi_ki); the spread of ln f_i over the phases.
  double g = 0.0, spread = 0.0;
  for (std::size_t i = 0; i < nn; ++i) {
    if (!(z[i] > 0.0)) continue;
    std::array<double, kSplitPhases> lnf{};
    for (std::size_t k = 0; k < kSplitPhases; ++k) {
      if (!(settled[k][i] > 0.0)) return false;
      lnf[k] = std::log(settled[k][i]) + lnphi[k][i];
      g += amounts[k] * settled[k][i] * lnf[k];
      spread = std::max(spread, std::abs(lnf[k] - lnf[0]));
    }
  }
  if (!(spread <= convergedSpread(nn, kSplitPhases, settled))) return false;
  for (std::size_t k = 0; k < kSplitPhases; ++k) std::copy_n(settled[k].begin(), nn, x[k].begin());
  beta = amounts;
  if (gibbs != nullptr) *gibbs = g;
  return true;
}

}  // namespace multiphase
