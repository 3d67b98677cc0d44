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
                              std::span<const double> x, std::span<const double> y, bool liquid) {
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

// Whether the split of PHASES lies no lower in Gibbs energy than its feed as one phase: the
// tangent-plane distances of its phases from the feed's plane, weighted by their shares, sum
// to zero or more (phases no further apart than kSplitAboveFeedOnePhase are one phase). False
// also where the equation cannot evaluate a phase.
bool splitAboveFeed(const NormalisedTwoPhases& phases) {
  TwoPhaseArrays& w = phases.arrays();
  const std::int32_t n = phases.n;
  const double t = phases.t, p = phases.p, beta = phases.beta;
  double gap = 0.0;
  for (std::size_t i = 0; i < phases.nn; ++i) gap = std::max(gap, std::abs(w.x[i] - w.y[i]));
  if (!(gap > kSplitAboveFeedOnePhase)) return true;
  // D_i = ln z_i + ln phi_i(z), the feed's plane.
  std::array<double, kLda>&d = w.work1, &lnphi = w.work2;
  if (!splitAboveFeedLnPhi(n, t, p, w.z, lnphi)) return false;
  for (std::size_t i = 0; i < phases.nn; ++i) {
    d[i] = w.z[i] > 0.0 ? std::log(w.z[i]) + lnphi[i] : 0.0;
  }
  const double above = (1.0 - beta) * splitAboveFeedDistance(n, t, p, w.x, w.z, d, lnphi) +
                       beta * splitAboveFeedDistance(n, t, p, w.y, w.z, d, lnphi);
  return std::isfinite(above) && above >= 0.0;
}

// The split HELD (A's answer, or the candidate PAIR for it) put back as one phase where it is
// no lower than the feed, or whatever its Gibbs energy where WHOLE. Two liquids of a candidate
// are written first: the one liquid keeps the vapour they would form (Failed where they could
// not be kept).
TwoPhaseConvergence unsplitHeld(flash::IsothermalFlash& a, const HeldTwoPhases& held,
                                const ConvergedPair* pair, bool whole) {
  const NormalisedTwoPhases phases(a, held);
  if (!phases.held() || (!whole && !splitAboveFeed(phases))) {
    return TwoPhaseConvergence::Unchanged;
  }
  const TwoPhaseArrays& w = phases.arrays();
  const std::span<const double> z(w.z.data(), phases.nn);
  if (phases.twoLiquids) {
    if (pair != nullptr && !putConvergedPair(a, *pair)) return TwoPhaseConvergence::Failed;
    splitAboveFeedAsOneLiquid(a, z);
  } else {
    splitAboveFeedAsOnePhase(a, z, w.x, w.y, phases.beta <= 0.5);
  }
  return TwoPhaseConvergence::Converged;
}

// The candidate PAIR where it is held, else A's own answer, put back as one phase (unsplitHeld).
TwoPhaseConvergence unsplitPair(flash::IsothermalFlash& a, const ConvergedPair& pair,
                                bool whole) {
  if (!pair.held) return unsplitHeld(a, heldTwoPhases(a), nullptr, whole);
  return unsplitHeld(a, heldTwoPhases(a, pair), &pair, whole);
}

}  // namespace

TwoPhaseConvergence unsplitAboveFeed(flash::IsothermalFlash& a) {
  // The two phases as the answer holds them, as convergeTwoPhases reads them.
  return unsplitHeld(a, heldTwoPhases(a), nullptr, false);
}

TwoPhaseConvergence unsplitAboveFeed(flash::IsothermalFlash& a, const ConvergedPair& pair) {
  return unsplitPair(a, pair, false);
}

TwoPhaseConvergence putAsFeed(flash::IsothermalFlash& a, const ConvergedPair& pair) {
  return unsplitPair(a, pair, true);
}

}  // namespace multiphase
