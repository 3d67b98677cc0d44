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
#include "flash/multiphase/split_newton.hpp"
#include "services/work_stack.hpp"

namespace multiphase {

namespace {

// The phases of a two-phase answer whose ln f_i differ by more than this are brought near by
// the Gibbs minimisation before the Newton steps. The minimisation stops at 1e-7; the default
// flash's K-value loop leaves differences of 1e-5 to 1e-3, and near a critical point of the
// mixture, where the Gibbs energy surface between the phases is flat, 1e-4 puts each phase's
// tangent plane below the other phase over more than 0.02 in mole fraction around it.
constexpr double kTwoPhaseSpread = 1.0e-5;
// The phases, normalised as the caller gets them, that miss the feed's balance by more than
// this are converged again: a split whose fraction was solved short of its K-values' own
// leaves phases that sum to 1 only within 1e-6, and normalised they miss the balance by as
// much, whatever their fugacities.
constexpr double kNormalisedBalance = 1.0e-7;
// How far (in G/RT per mole of feed) a converged split must lie below the unsplit feed, unless
// its phases are distinct (tinySplit): phases converged onto the feed twice lie within
// rounding of it, and near a critical point of the mixture the phases of a split that close
// are no surer.
constexpr double kLowerSplit = 1.0e-10;
// A component a phase holds below this share, where the other phase holds more of it, is a
// trace of that phase: the flashes bound their K-values (1e-10 to 1e10), which leaves n-decane
// at 1.6e-12 in water where its fugacity beside the gas puts it at 1e-21.
constexpr double kTraceShare = 1.0e-10;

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

// Each trace (kTraceShare) of the phase X or Y (the spread of their ln f SPREAD, from
// fugacitySpread) whose ln f differs from the other phase's by
// more than kTwoPhaseSpread set to the share of equal fugacity, from ln phi of both phases as
// they are (a trace changes neither); TRACEDX marks the components so set in X. Returns
// whether any was set.
bool settleTraces(double spread, std::size_t nn, std::span<double> x, std::span<double> y,
                  std::span<const double> lnphiX, std::span<const double> lnphiY,
                  std::span<bool> tracedX) {
  if (!std::isfinite(spread)) return false;  // a phase the equation cannot evaluate
  bool any = false;
  for (std::size_t i = 0; i < nn; ++i) {
    if (!(x[i] > 0.0 && y[i] > 0.0)) continue;
    // ln f_i(Y) - ln f_i(X) (ln P is common to both).
    const double d = std::log(y[i] / x[i]) + lnphiY[i] - lnphiX[i];
    if (!(std::abs(d) > kTwoPhaseSpread) || !std::isfinite(d)) continue;
    if (x[i] < kTraceShare && x[i] < y[i]) {
      x[i] *= std::exp(d);
      tracedX[i] = true;
      any = true;
    } else if (y[i] < kTraceShare && y[i] < x[i]) {
      y[i] *= std::exp(-d);
      any = true;
    }
  }
  return any;
}

// The amounts per mole of feed Z from the normalised phases X and Y (Y of share BETA), in place:
// the second phase's from the answer, the first's the rest of the feed, so that the
// minimisation starts on the balance. Where the first phase holds a component only as a
// trace, less than the answer's own balance miss (propane at 1e-10 in water beside a vapour
// whose balance is 1e-7 off), that rest is not positive: there the first phase's amount comes
// from the answer and the second's is the rest; so too for a trace of the first phase set to
// its equal fugacity (TRACEDX: the rest would be the balance's miss). False where a component
// of the feed is not in both.
bool startAmounts(std::size_t nn, double beta, std::span<const double> z, std::span<double> x,
                  std::span<double> y, std::span<const bool> tracedX) {
  for (std::size_t i = 0; i < nn; ++i) {
    const double own = x[i] * (1.0 - beta);
    y[i] *= beta;
    x[i] = z[i] - y[i];
    if (z[i] > 0.0 && (!(x[i] > 0.0) || tracedX[i]) && own > 0.0 && own < z[i]) {
      x[i] = own;
      y[i] = z[i] - own;
    }
    if (z[i] > 0.0 && !(x[i] > 0.0 && y[i] > 0.0)) return false;
    if (!(z[i] > 0.0)) x[i] = y[i] = 0.0;
  }
  return true;
}

// G/RT per mole of feed of the split into the normalised phases X and Y (Y of share FRAC);
// NaN where a phase cannot be evaluated. LNPHIX and LNPHIY are work.
double splitGibbs(std::int32_t n, double t, double p, double frac, std::span<const double> x,
                  std::span<const double> y, std::span<double> lnphiX, std::span<double> lnphiY) {
  const std::size_t nn = checkCount(n);
  std::int32_t ist = 0;
  double zl = 0.0, zv = 0.0;
  STPHSG(n, kLnPhiOnly, kLowerGibbs, ist, t, p, zl, x, lnphiX, nullptr);
  if (ist == 0) STPHSG(n, kLnPhiOnly, kLowerGibbs, ist, t, p, zv, y, lnphiY, nullptr);
  if (ist != 0) return std::numeric_limits<double>::quiet_NaN();
  double g = 0.0;
  for (std::size_t i = 0; i < nn; ++i) {
    if (x[i] > 0.0) g += (1.0 - frac) * x[i] * (std::log(x[i]) + lnphiX[i]);
    if (y[i] > 0.0) g += frac * y[i] * (std::log(y[i]) + lnphiY[i]);
  }
  return g;
}

// The largest miss of the feed's balance Z by the normalised phases X and Y (Y of share BETA).
double normalisedMiss(std::size_t nn, double beta, std::span<const double> z,
                      std::span<const double> x, std::span<const double> y) {
  double miss = 0.0;
  for (std::size_t i = 0; i < nn; ++i) {
    miss = std::max(miss, std::abs(beta * y[i] + (1.0 - beta) * x[i] - z[i]));
  }
  return miss;
}

// Whether the converged split into the normalised phases X and Y (Y of share FRAC), of Gibbs
// energy G where the feed's is GF, is a split of a tiny phase: below the feed, though by less
// than kLowerSplit (a split lowers G by some c (share x apart)^2 / 2: a vapour of 1e-4 of the
// acid gas at 245 K by 5e-11 RT a mole), its phases further apart than the check's radius of a
// phase (kSamePhase). Phases that close lie as near the feed's G when they are the feed twice
// (a stable feed's phases converged onto it, at any share), and are judged as the feed.
bool tinySplit(std::size_t nn, double g, double gf, double frac, std::span<const double> x,
               std::span<const double> y) {
  if (!(g < gf) || !(frac > 0.0 && frac < 1.0)) return false;
  double apart = 0.0;
  for (std::size_t i = 0; i < nn; ++i) apart = std::max(apart, std::abs(x[i] - y[i]));
  return apart > kSamePhase;
}

// The liquid X and vapour Y (Y of share FRAC) over NN components written into A's words.
void putPair(flash::IsothermalFlash& a, std::size_t nn, const std::array<double, kLda>& x,
             const std::array<double, kLda>& y, double frac) {
  for (std::size_t i = 0; i < nn; ++i) {
    a.Y[i] = y[i];
    a.X[i] = x[i];
    a.XK[i] = x[i] > 0.0 ? y[i] / x[i] : 1.0;
  }
  a.state->FVAPOR = frac;
  a.state->FLIQHC = 1.0 - frac;
  a.state->FTOTLQ = a.state->FLIQHC;
}

}  // namespace

HeldTwoPhases heldTwoPhases(const flash::IsothermalFlash& a) {
  HeldTwoPhases h;
  const std::int32_t n = a.NCOMP;
  if (n < 1 || n > kStabilityComponents || a.state->FWATER > 0.0) return h;
  const std::size_t nn = checkCount(n);
  const double m1 = flash::MPFRC1(), m2 = flash::MPFRC2();
  h.twoLiquids = m1 > 0.0 && m2 > 0.0;
  if (h.twoLiquids && a.state->FVAPOR > 0.0) return h;
  const flash::LiquidLiquidArrays kept =
      h.twoLiquids ? flash::liquidLiquidArrays(nn) : flash::LiquidLiquidArrays{};
  h.beta = h.twoLiquids ? m1 / (m1 + m2) : a.state->FVAPOR;
  if (!(h.beta > 0.0 && h.beta < 1.0)) return h;
  h.first = h.twoLiquids ? kept.FWX2.first(nn) : a.X.first(nn);
  h.second = h.twoLiquids ? kept.FWX1.first(nn) : a.Y.first(nn);
  h.held = true;
  return h;
}

HeldTwoPhases heldTwoPhases(const flash::IsothermalFlash& a, const ConvergedPair& pair) {
  HeldTwoPhases h;
  const std::int32_t n = a.NCOMP;
  if (!pair.held || n < 1 || n > kStabilityComponents || a.state->FWATER > 0.0) return h;
  if (!(pair.frac > 0.0 && pair.frac < 1.0)) return h;
  const std::size_t nn = checkCount(n);
  h.twoLiquids = pair.twoLiquids;
  h.beta = pair.frac;
  h.first = std::span<const double>(pair.x.data(), nn);
  h.second = std::span<const double>(pair.y.data(), nn);
  h.held = true;
  return h;
}

bool putConvergedPair(flash::IsothermalFlash& a, const ConvergedPair& pair) {
  if (!pair.held) return true;
  const std::size_t nn = checkCount(a.NCOMP);
  if (pair.twoLiquids) {
    return keepTwoLiquids(a, std::span<const double>(pair.y.data(), nn),
                          std::span<const double>(pair.x.data(), nn), pair.frac,
                          std::span<const double>(pair.startK.data(), nn));
  }
  putPair(a, nn, pair.x, pair.y, pair.frac);
  if (pair.clearsShares) {
    flash::MPFRC1() = -1.0;
    flash::MPFRC2() = -1.0;
  }
  return true;
}

NormalisedTwoPhases::NormalisedTwoPhases(const flash::IsothermalFlash& a)
    : NormalisedTwoPhases(a, heldTwoPhases(a)) {}

NormalisedTwoPhases::NormalisedTwoPhases(const flash::IsothermalFlash& a,
                                         const HeldTwoPhases& held) {
  if (!held.held) return;
  n = a.NCOMP;
  nn = checkCount(n);
  t = a.state->T;
  p = a.state->P;
  twoLiquids = held.twoLiquids;
  beta = held.beta;
  frame_.emplace();
  TwoPhaseArrays& w = **frame_;
  if (!checkNormalised(nn, a.Z.first(nn), w.z) || !checkNormalised(nn, held.first, w.x) ||
      !checkNormalised(nn, held.second, w.y)) {
    frame_.reset();
  }
}

TwoPhaseConvergence convergeTwoPhases(const flash::IsothermalFlash& a, TraceComponents traces,
                                      ConvergedPair& pair) {
  constexpr TwoPhaseConvergence kUnchanged = TwoPhaseConvergence::Unchanged;
  // A candidate of an earlier step, where one is held, else A's answer.
  const bool candidate = pair.held;
  const NormalisedTwoPhases phases(a, candidate ? heldTwoPhases(a, pair) : heldTwoPhases(a));
  if (!phases.held()) return kUnchanged;
  const std::int32_t n = phases.n;
  const std::size_t nn = phases.nn;
  const double t = phases.t, p = phases.p, beta = phases.beta;
  TwoPhaseArrays& w = phases.arrays();
  std::array<double, kLda>&z = w.z, &x = w.x, &y = w.y, &lnphiX = w.work1, &lnphiY = w.work2;
  // Phases as far apart as kApartSpread are no unconverged answer but one of the wrong phases
  // (a phase on its equation's other root): the check refutes those. A trace at a bounded
  // K-value alone puts the phases that far apart (n-pentane at 1.3e-11 in water beside a
  // vapour of H2S and n-pentane): its traces are set to their equal fugacity first, and the
  // phases are judged apart on what is left. Whether the check then refutes the answer as
  // given must not decide its convergence: its verdict on an answer a few 1e-5 from
  // equilibrium depends on how the trials' stops fall, which changed with the number of
  // components (the same state split into copies was converged at 51 components and not at
  // 54).
  double spread = fugacitySpread(n, t, p, x, y, lnphiX, lnphiY);
  std::array<bool, kLda> tracedX{};
  const bool settled = traces == TraceComponents::Settled;
  if (settled || spread > kApartSpread) {
    if (!settleTraces(spread, nn, x, y, lnphiX, lnphiY, tracedX)) return kUnchanged;
    spread = fugacitySpread(n, t, p, x, y, lnphiX, lnphiY);
  }
  const double miss = normalisedMiss(nn, beta, z, x, y);
  if (spread > kApartSpread || !std::isfinite(miss)) return kUnchanged;
  // Phases as far apart as the flashes' own stops leave them are first brought near by the
  // restricted steps of the Gibbs minimisation; the Newton steps then converge them (from
  // there, or from the answer where it is near already).
  const bool loose = spread > kTwoPhaseSpread || miss > kNormalisedBalance || settled;
  const std::array<std::span<const double>, 2> both{std::span<const double>(x.data(), nn),
                                                    std::span<const double>(y.data(), nn)};
  const bool whole = wholeStepsRequired(nn, 2, both);
  if (!loose && !(spread > convergedSpread(nn, 2, both)) && !whole) return kUnchanged;
  // The normalised phases, where the minimisation fails, are the Newton steps' start.
  std::array<double, kLda>&startX = w.startX, &startY = w.startY;
  std::copy_n(x.begin(), nn, startX.begin());
  std::copy_n(y.begin(), nn, startY.begin());
  if (!startAmounts(nn, beta, z, x, y, tracedX)) return kUnchanged;
  // G of the feed, the minimisation's reference: sum_i z_i (ln z_i + ln phi_i(z)).
  std::int32_t ist = 0, ierr = 0;
  double zf = 0.0, gf = 0.0;
  STPHSG(n, kLnPhiOnly, kLowerGibbs, ist, t, p, zf, z, lnphiX, nullptr);
  if (ist != 0) return kUnchanged;
  for (std::size_t i = 0; i < nn; ++i) {
    if (z[i] > 0.0) gf += z[i] * (std::log(z[i]) + lnphiX[i]);
  }
  double zl = 0.0, zv = 0.0, frac = 0.0;
  const bool minimised =
      !loose ||
      (SOLMIN(n, t, p, x, y, z, zl, zv, gf, ierr) != StabilityStatus::Fault && ierr == 0);
  for (std::size_t i = 0; i < nn && minimised; ++i) frac += y[i];
  if (minimised && frac > 0.0 && frac < 1.0) {
    for (std::size_t i = 0; i < nn; ++i) {
      x[i] /= 1.0 - frac;
      y[i] /= frac;
    }
  } else {
    std::copy_n(startX.begin(), nn, x.begin());
    std::copy_n(startY.begin(), nn, y.begin());
    frac = beta;
  }
  // The Newton steps to kSplitConverged, from the minimisation's split or, where it failed, the
  // answer's. An answer they cannot converge is not taken. A converged split whose Gibbs
  // energy is not below the feed's (by kLowerSplit, or at all for a tiny phase of its own
  // composition) is no split: the answer is to be judged as the feed alone, never as the
  // phases it holds (they are not converged).
  // Phases within kSplitConverged stand as they are where the steps cannot take them further,
  // unless the host's answer needs them converged to a whole step (wholeStepsRequired).
  if (!convergeTwoPhaseSplit(n, t, p, z, x, y, frac)) {
    return !loose && !(spread > kSplitConverged) && !whole ? kUnchanged
                                                           : TwoPhaseConvergence::Failed;
  }
  const double g = splitGibbs(n, t, p, frac, x, y, lnphiX, lnphiY);
  if (!(g < gf - kLowerSplit) && !tinySplit(nn, g, gf, frac, x, y)) {
    return TwoPhaseConvergence::OnePhase;
  }
  // Handed on: two liquids keep the candidate's start K-values, else the answer's own; a pair
  // that replaces a candidate clears the liquid shares where the candidate would have.
  if (phases.twoLiquids && !(candidate && pair.twoLiquids)) {
    std::copy_n(a.XK.begin(), nn, pair.startK.begin());
  }
  std::copy_n(x.begin(), nn, pair.x.begin());
  std::copy_n(y.begin(), nn, pair.y.begin());
  pair.frac = frac;
  pair.clearsShares = candidate && pair.clearsShares;
  pair.twoLiquids = phases.twoLiquids;
  pair.held = true;
  return TwoPhaseConvergence::Converged;
}

}  // namespace multiphase
