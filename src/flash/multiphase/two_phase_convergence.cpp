// A two-phase answer whose phases are not at equilibrium with each other, converged by the
// Gibbs minimisation before the router's check judges it.
#include "flash/multiphase/two_phase_convergence.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

#include "flash/multiphase/check_fractions.hpp"
#include "flash/multiphase/gibbs_flash.hpp"

namespace multiphase {

namespace {

// The phases of a two-phase answer whose ln f_i differ by more than this are converged again.
// The Gibbs minimisation stops at 1e-7; the default flash's K-value loop leaves differences of
// 1e-5 to 1e-3, and near a critical point of the mixture, where the Gibbs energy surface
// between the phases is flat, 1e-4 puts each phase's tangent plane below the other phase over
// more than 0.02 in mole fraction around it.
constexpr double kTwoPhaseSpread = 1.0e-5;
// The phases, normalised as the caller gets them, that miss the feed's balance by more than
// this are converged again: a split whose fraction was solved short of its K-values' own
// leaves phases that sum to 1 only within 1e-6, and normalised they miss the balance by as
// much, whatever their fugacities.
constexpr double kNormalisedBalance = 1.0e-7;
// How far (in G/RT per mole of feed) a converged split must lie below the unsplit feed.
constexpr double kLowerSplit = 1.0e-10;

// The largest difference of ln f_i between the phases X and Y over the components both hold
// (ln P is common to both); infinite when a phase cannot be evaluated.
double fugacitySpread(std::int32_t n, double t, double p, std::span<const double> x,
                      std::span<const double> y, std::span<double> lnphiX,
                      std::span<double> lnphiY) {
  const std::size_t nn = checkCount(n);
  std::int32_t ist = 0;
  double z = 0.0;
  STPHSG(n, kLnPhiOnly, kLowerGibbs, ist, t, p, z, x, lnphiX, nullptr);
  if (ist == 0) STPHSG(n, kLnPhiOnly, kLowerGibbs, ist, t, p, z, y, lnphiY, nullptr);
  if (ist != 0) return std::numeric_limits<double>::infinity();
  double spread = 0.0;
  for (std::size_t i = 0; i < nn; ++i) {
    if (!(x[i] > 0.0 && y[i] > 0.0)) continue;
    spread = std::max(spread, std::abs(std::log(y[i] / x[i]) + lnphiY[i] - lnphiX[i]));
  }
  return std::isfinite(spread) ? spread : std::numeric_limits<double>::infinity();
}

// The two phases of an answer as it holds them: the first (the liquid X, or liquid 2) and the
// second (the vapour Y, or liquid 1) with its share BETA of the two, and the feed, each
// normalised over the first NN components.
struct TwoPhaseAnswer {
  bool twoLiquids = false;
  double beta = 0.0;
  std::array<double, kLda> z{}, x{}, y{};
};

// The two phases of A: the liquid (X) and the vapour (Y, its share FVAPOR), or liquid 1 and
// liquid 2 in the kept two-liquid arrays with no vapour; false where A holds no such answer.
bool twoPhaseAnswer(const flash::IsothermalFlash& a, std::size_t nn, TwoPhaseAnswer& out) {
  const double m1 = flash::MPFRC1(), m2 = flash::MPFRC2();
  out.twoLiquids = m1 > 0.0 && m2 > 0.0;
  if (out.twoLiquids && a.state->FVAPOR > 0.0) return false;
  const flash::LiquidLiquidArrays kept =
      out.twoLiquids ? flash::liquidLiquidArrays(nn) : flash::LiquidLiquidArrays{};
  out.beta = out.twoLiquids ? m1 / (m1 + m2) : a.state->FVAPOR;
  const std::span<const double> first = out.twoLiquids ? kept.FWX2.first(nn) : a.X.first(nn);
  const std::span<const double> second = out.twoLiquids ? kept.FWX1.first(nn) : a.Y.first(nn);
  if (!(out.beta > 0.0 && out.beta < 1.0)) return false;
  return checkNormalised(nn, a.Z.first(nn), out.z) && checkNormalised(nn, first, out.x) &&
         checkNormalised(nn, second, out.y);
}

// Whether the phases of H are off their equilibrium (kTwoPhaseSpread) or, normalised, off the
// feed's balance (kNormalisedBalance), and not as far apart as kApartSpread: phases that far
// apart are no unconverged answer but one of the wrong phases (a phase on its equation's other
// root), which the check refutes.
bool needsConverging(std::int32_t n, double t, double p, const TwoPhaseAnswer& h,
                     std::span<double> lnphiX, std::span<double> lnphiY) {
  const std::size_t nn = checkCount(n);
  const double spread = fugacitySpread(n, t, p, h.x, h.y, lnphiX, lnphiY);
  double miss = 0.0;
  for (std::size_t i = 0; i < nn; ++i) {
    miss = std::max(miss, std::abs(h.beta * h.y[i] + (1.0 - h.beta) * h.x[i] - h.z[i]));
  }
  if (spread > kApartSpread || !std::isfinite(miss)) return false;
  return spread > kTwoPhaseSpread || miss > kNormalisedBalance;
}

// The amounts per mole of feed of H's phases into X and Y: the second phase's from the answer,
// the first's the rest of the feed, so that the minimisation starts on the balance. Where the
// first phase holds a component only as a trace, less than the answer's own balance miss
// (propane at 1e-10 in water beside a vapour whose balance is 1e-7 off), that rest is not
// positive: there the first phase's amount comes from the answer and the second's is the rest.
// False where a component of the feed is missing from a phase.
bool startAmounts(std::size_t nn, TwoPhaseAnswer& h) {
  for (std::size_t i = 0; i < nn; ++i) {
    const double own = h.x[i] * (1.0 - h.beta);
    h.y[i] *= h.beta;
    h.x[i] = h.z[i] - h.y[i];
    if (h.z[i] > 0.0 && !(h.x[i] > 0.0) && own > 0.0 && own < h.z[i]) {
      h.x[i] = own;
      h.y[i] = h.z[i] - own;
    }
    if (h.z[i] > 0.0 && !(h.x[i] > 0.0 && h.y[i] > 0.0)) return false;
    if (!(h.z[i] > 0.0)) h.x[i] = h.y[i] = 0.0;
  }
  return true;
}

// The split of H's feed by the Gibbs minimisation (SOLMIN) from the amounts in H, into H's X
// and Y as mole fractions with the vapour fraction FRAC (out); false where it fails, empties a
// phase or ends on a split whose Gibbs energy is not below the feed's.
bool minimisedSplit(std::int32_t n, double t, double p, TwoPhaseAnswer& h, double& frac) {
  const std::size_t nn = checkCount(n);
  std::array<double, kLda> lnphiX{}, lnphiY{};
  // G of the feed, the minimisation's reference: sum_i z_i (ln z_i + ln phi_i(z)).
  std::int32_t ist = 0, ierr = 0;
  double zf = 0.0, gf = 0.0;
  STPHSG(n, kLnPhiOnly, kLowerGibbs, ist, t, p, zf, h.z, lnphiX, nullptr);
  if (ist != 0) return false;
  for (std::size_t i = 0; i < nn; ++i) {
    if (h.z[i] > 0.0) gf += h.z[i] * (std::log(h.z[i]) + lnphiX[i]);
  }
  double zl = 0.0, zv = 0.0;
  if (SOLMIN(n, t, p, h.x, h.y, h.z, zl, zv, gf, ierr) == StabilityStatus::Fault || ierr != 0) {
    return false;
  }
  frac = 0.0;
  for (std::size_t i = 0; i < nn; ++i) frac += h.y[i];
  if (!(frac > 0.0 && frac < 1.0)) return false;
  for (std::size_t i = 0; i < nn; ++i) {
    h.x[i] /= 1.0 - frac;
    h.y[i] /= frac;
  }
  // A split whose Gibbs energy is not below the feed's is no split: left as it was.
  STPHSG(n, kLnPhiOnly, kLowerGibbs, ist, t, p, zl, h.x, lnphiX, nullptr);
  if (ist == 0) STPHSG(n, kLnPhiOnly, kLowerGibbs, ist, t, p, zv, h.y, lnphiY, nullptr);
  if (ist != 0) return false;
  double g = 0.0;
  for (std::size_t i = 0; i < nn; ++i) {
    if (h.x[i] > 0.0) g += (1.0 - frac) * h.x[i] * (std::log(h.x[i]) + lnphiX[i]);
    if (h.y[i] > 0.0) g += frac * h.y[i] * (std::log(h.y[i]) + lnphiY[i]);
  }
  return g < gf - kLowerSplit;
}

}  // namespace

TwoPhaseConvergence convergeTwoPhases(flash::IsothermalFlash& a) {
  constexpr TwoPhaseConvergence kUnchanged = TwoPhaseConvergence::Unchanged;
  const std::int32_t n = a.NCOMP;
  if (n < 1 || n > kStabilityComponents || a.state->FWATER > 0.0) {
    return kUnchanged;
  }
  const std::size_t nn = checkCount(n);
  const double t = a.state->T, p = a.state->P;
  TwoPhaseAnswer h;
  std::array<double, kLda> lnphiX{}, lnphiY{};
  if (!twoPhaseAnswer(a, nn, h) || !needsConverging(n, t, p, h, lnphiX, lnphiY) ||
      !startAmounts(nn, h)) {
    return kUnchanged;
  }
  double frac = 0.0;
  if (!minimisedSplit(n, t, p, h, frac)) return kUnchanged;
  if (h.twoLiquids) {
    // The vapour the liquids would form from the answer's own vapour K-values.
    std::array<double, kLda> startK{};
    std::copy_n(a.XK.begin(), nn, startK.begin());
    return keepTwoLiquids(a, std::span<const double>(h.y.data(), nn),
                          std::span<const double>(h.x.data(), nn), frac,
                          std::span<const double>(startK.data(), nn))
               ? TwoPhaseConvergence::Converged
               : TwoPhaseConvergence::Failed;
  }
  for (std::size_t i = 0; i < nn; ++i) {
    a.Y[i] = h.y[i];
    a.X[i] = h.x[i];
    a.XK[i] = h.x[i] > 0.0 ? h.y[i] / h.x[i] : 1.0;
  }
  a.state->FVAPOR = frac;
  a.state->FLIQHC = 1.0 - frac;
  a.state->FTOTLQ = a.state->FLIQHC;
  return TwoPhaseConvergence::Converged;
}

}  // namespace multiphase
