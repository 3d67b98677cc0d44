// A two-phase answer no lower in Gibbs energy than its feed as one phase: the feed as that
// phase takes its place.
#include "flash/multiphase/split_above_feed.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "flash/liquid_liquid_arrays.hpp"
#include "flash/multiphase/check_fractions.hpp"
#include "flash/multiphase/gibbs_flash.hpp"
#include "services/work_stack.hpp"

namespace multiphase {

namespace {

// Phases no mole fraction further apart than this are one phase.
constexpr double kSplitAboveFeedOnePhase = 1.0e-9;

// ln phi of the normalised phase X (root of least Gibbs energy) into LNPHI; false where the
// equation cannot evaluate it.
bool splitAboveFeedLnPhi(std::int32_t n, double t, double p, std::span<const double> x,
                         std::span<double> lnphi) {
  std::int32_t ist = 0;
  double z = 0.0;
  STPHSG(n, kLnPhiOnly, kLowerGibbs, ist, t, p, z, x, lnphi, nullptr);
  return ist == 0;
}

// The tangent-plane distance of the normalised phase X from the plane of the feed Z
// (D_i = ln z_i + ln phi_i(z)): sum_i x_i (ln x_i + ln phi_i(x) - D_i). LNPHI is work.
double splitAboveFeedDistance(std::int32_t n, double t, double p, std::span<const double> x,
                              std::span<const double> z, std::span<const double> d,
                              std::span<double> lnphi) {
  if (!splitAboveFeedLnPhi(n, t, p, x, lnphi)) return std::nan("");
  double tpd = 0.0;
  for (std::size_t i = 0; i < checkCount(n); ++i) {
    if (x[i] > 0.0 && z[i] > 0.0) tpd += x[i] * (std::log(x[i]) + lnphi[i] - d[i]);
  }
  return tpd;
}

// The two liquids of A put back as one liquid of the feed Z; Y and XK stay the vapour the
// liquids would form.
void splitAboveFeedAsOneLiquid(flash::IsothermalFlash& a, std::span<const double> z) {
  flash::MPFRC1() = -1.0;
  flash::MPFRC2() = -1.0;
  std::copy(z.begin(), z.end(), a.X.begin());
  a.state->FVAPOR = 0.0;
  a.state->FLIQHC = 1.0;
  a.state->FTOTLQ = 1.0;
}

// The split of A into the normalised liquid X and vapour Y put back as the feed Z alone, a
// LIQUID or a vapour, the split's K-values in XK carrying its other phase as the incipient one.
void splitAboveFeedAsOnePhase(flash::IsothermalFlash& a, std::span<const double> z,
                              std::span<const double> x, std::span<const double> y,
                              bool liquid) {
  const std::size_t nn = z.size();
  double other = 0.0;
  for (std::size_t i = 0; i < nn; ++i) {
    const double k = x[i] > 0.0 && y[i] > 0.0 ? y[i] / x[i] : 1.0;
    a.XK[i] = k;
    a.X[i] = liquid ? z[i] : z[i] / k;
    a.Y[i] = liquid ? z[i] * k : z[i];
    other += liquid ? a.Y[i] : a.X[i];
  }
  const std::span<double> incipient = liquid ? a.Y.first(nn) : a.X.first(nn);
  if (other > 0.0 && std::isfinite(other)) {
    for (double& e : incipient) e /= other;
  } else {
    std::copy(z.begin(), z.end(), incipient.begin());
  }
  a.state->FVAPOR = liquid ? 0.0 : 1.0;
  a.state->FLIQHC = liquid ? 1.0 : 0.0;
  a.state->FTOTLQ = a.state->FLIQHC;
}

}  // namespace

TwoPhaseConvergence unsplitAboveFeed(flash::IsothermalFlash& a) {
  constexpr TwoPhaseConvergence kUnchanged = TwoPhaseConvergence::Unchanged;
  // The two phases as the answer holds them, as convergeTwoPhases reads them.
  const HeldTwoPhases held = heldTwoPhases(a);
  if (!held.held) return kUnchanged;
  const std::int32_t n = a.NCOMP;
  const std::size_t nn = checkCount(n);
  const double t = a.state->T, p = a.state->P;
  const bool twoLiquids = held.twoLiquids;
  const double beta = held.beta;
  const std::span<const double> first = held.first, second = held.second;
  struct Work {
    std::array<double, kLda> z{}, x{}, y{}, d{}, lnphi{};
  };
  const services::WorkFrame<Work> work;
  std::array<double, kLda>&z = work->z, &x = work->x, &y = work->y, &d = work->d,
                     &lnphi = work->lnphi;
  if (!checkNormalised(nn, a.Z.first(nn), z) || !checkNormalised(nn, first, x) ||
      !checkNormalised(nn, second, y)) {
    return kUnchanged;
  }
  double gap = 0.0;
  for (std::size_t i = 0; i < nn; ++i) gap = std::max(gap, std::abs(x[i] - y[i]));
  if (gap > kSplitAboveFeedOnePhase) {
    if (!splitAboveFeedLnPhi(n, t, p, z, lnphi)) return kUnchanged;
    for (std::size_t i = 0; i < nn; ++i) d[i] = z[i] > 0.0 ? std::log(z[i]) + lnphi[i] : 0.0;
    const double above = (1.0 - beta) * splitAboveFeedDistance(n, t, p, x, z, d, lnphi) +
                         beta * splitAboveFeedDistance(n, t, p, y, z, d, lnphi);
    if (!std::isfinite(above) || above < 0.0) return kUnchanged;
  }
  if (twoLiquids) {
    splitAboveFeedAsOneLiquid(a, std::span<const double>(z.data(), nn));
  } else {
    splitAboveFeedAsOnePhase(a, std::span<const double>(z.data(), nn), x, y, beta <= 0.5);
  }
  return TwoPhaseConvergence::Converged;
}

}  // namespace multiphase
