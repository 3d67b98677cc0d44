// The second-order convergence of a split of two or three phases (convergeSplit): Newton steps
// on the phase amounts with the composition derivatives of ln(phi).
#include "flash/multiphase/split_newton.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

#include "flash/host_flash.hpp"
#include "flash/multiphase/kept_resets.hpp"
#include "flash/multiphase/stability.hpp"

namespace multiphase {

namespace {

constexpr std::int32_t kSplitNewtonSteps = 30;
// The Newton steps go on below kSplitConverged while they still lower the differences, to
// this: near a critical point of the two phases an amount moves by 1e5 times the difference of
// ln f (methane / n-butane / n-decane at 344 K: 3e-6 in ln f, 0.49 in the vapour), and phases
// 5e-11 apart left the vapour of a nine-component gas 2.3e-6 from the equation's.
constexpr double kSplitAim = 1.0e-13;
// The Newton steps of two phases near each other (kNearPhases): fresh ones, no chord steps,
// which may creep on an eighth of a step near their closing before they take it whole.
constexpr std::int32_t kCloseNewtonSteps = 60;
constexpr std::int32_t kSplitStepHalvings = 20;
// The substitution steps a split of two phases takes before the Newton steps. A substitution
// step costs two evaluations of ln(phi) without derivatives; a Newton step two with them, a
// tenth as many again (a thirteenth at 200 components), its O(n^3) factorisation and a trial:
// as much as some kSubstitutionBase + n / kSubstitutionPerComponents substitution steps. Phases
// far apart converge by a factor of ten or more a step; two liquids near their critical point
// by 0.6 to 0.8; near a critical point the rate nears 1, and the Newton steps take over
// wherever the steps taken and those the rate seen so far still needs exceed that budget.
constexpr double kSubstitutionBase = 8.0;
constexpr double kSubstitutionPerComponents = 8.0;
constexpr std::int32_t kFractionSteps = 60;
// Where the Hessian, scaled to a unit diagonal, is not positive definite (between the phases of
// a split near their critical point, or a start beyond a phase's spinodal), the step is taken
// with this multiple of the unit matrix added, ten times more at each factorisation that still
// fails, up to kLargestShift: the modified Newton step of a Gibbs-energy minimiser, a descent
// direction of the Gibbs energy whatever the Hessian.
constexpr double kFirstShift = 1.0e-4;
constexpr double kLargestShift = 1.0e4;
// A modified step is taken where it lowers the Gibbs energy (per mole of feed); within this
// much of it, which rounding hides, where it lowers the fugacity differences.
constexpr double kGibbsRounding = 1.0e-13;
// A trace of a split of two phases (below this share of its phase) whose ln f lies further
// than kTraceApart from the phase richest in it starts the substitution steps at its equal
// fugacity (three phases set theirs by their trace rows).
constexpr double kTraceShare = 1.0e-10;
constexpr double kTraceApart = 1.0e-6;
// An unknown whose phase holds its component below this share is a trace row: it stays out of
// the factorised Hessian and takes its own step, on ln n, from its diagonal and its coupling to
// the solved rows. Its effect on the other rows' fugacities, (M_ij - 1) x_i per unit of its ln n,
// is left out of theirs; at this share that slows no convergence (the heavy ends in the water
// and the vapour of an oil of 100 components, 146 of the 200 unknowns, leave 54 to factorise).
constexpr double kTraceRow = 1.0e-8;
// A trace row's step on ln n is kept within this: a trace of a flash that bounds its K-values
// lies some 24 from its equal fugacity (n-decane at 4e-17 in water where the equation gives
// 2e-22), which its first step takes at once.
constexpr double kTraceLogStep = 60.0;

// The step's work: the amounts of each phase (per mole of feed) at the step's start and at the
// trial, ln(phi) of each phase, the fugacity differences of each component's phases against
// the phase holding its rest, the step (on ln n for a trace row) and the Jacobian's diagonal
// scaling; the components of the feed by their place in the unknowns, and for each the phase
// that holds the rest of it; the unknowns the Hessian factorises, in order, and which unknowns
// are trace rows. Written before it is read in every call.
struct SplitNewtonWork {
  SplitRows amounts{}, trial{}, lnphi{}, fractions{};
  std::array<double, kLda> difference{}, step{}, scale{};
  std::array<std::size_t, kLda> present{}, rest{}, solved{};
  std::array<bool, kLda> trace{};
  // The places in the feed of the components the solved rows' step moves in each phase.
  std::array<std::array<std::size_t, kLda>, kSplitPhases> movedAt{};
};
SplitNewtonWork newtonWork;
SplitRows splitCallerRows{};

// The composition derivatives of each phase, in the test's shared scratch.
ComponentMatrix& phaseDerivatives(std::size_t k) {
  return k == 0 ? STBPHS.liquid.m : (k == 1 ? STBPHS.vapour.m : STBPHS.shifted);
}

// One Newton solve: the feed's present components, the phase count and the state.
class SplitNewton {
 public:
  SplitNewton(std::int32_t n, double t, double p, std::span<const double> z, std::size_t phases)
      : n_(n), nn_(stabilityCount(n)), t_(t), p_(p), z_(z), phases_(phases) {
    for (std::size_t i = 0; i < nn_; ++i) {
      if (z_[i] > 0.0) {
        newtonWork.rest[np_] = 0;
        newtonWork.present[np_++] = i;
      }
    }
  }

  // Whether the unknowns fit the Jacobian's matrix.
  bool fits() const { return np_ > 0 && np_ * (phases_ - 1) <= kLda; }
  // The Gibbs energy (G/RT per mole of feed) of the last evaluation.
  double gibbs() const { return gibbs_; }

  // The amounts AM normalised into the work's fractions and ln(phi) of each phase (with the
  // composition derivatives when DERIV), and the sum of squares of the fugacity differences
  // into SSQ and their largest into LARGEST. False where a phase lacks a component of the feed
  // or an evaluation fails.
  bool evaluate(const SplitRows& am, bool deriv, double& ssq, double& largest) {
    return fractionsOf(am, deriv ? kEvaluateWithDerivatives : kEvaluateLnPhi) &&
           gibbsAndDifferences(am, ssq, largest);
  }
  // evaluate without a new ln(phi): the fractions of AM with the work's ln(phi) and composition
  // derivatives, for amounts that moved only traces (below kTraceShare of their phase) since
  // the last evaluation. At infinite dilution a trace's own ln(phi) does not depend on its
  // amount, the others' move by its fraction, and the Gibbs energy, by Gibbs-Duhem, not at
  // first order.
  bool refresh(const SplitRows& am, double& ssq, double& largest) {
    return fractionsOf(am, kKeepLnPhi) && gibbsAndDifferences(am, ssq, largest);
  }
  // The fugacity differences, their sum of squares SSQ and their largest LARGEST from the
  // work's last evaluation, each component's phases against the phase holding its rest; false
  // where they are not finite.
  bool differences(double& ssq, double& largest);
  // The amount of each component in the phase holding its rest set to the rest of the feed.
  void restOfFeed(SplitRows& am) const {
    for (std::size_t c = 0; c < np_; ++c) {
      const std::size_t i = newtonWork.present[c], r = newtonWork.rest[c];
      double held = 0.0;
      for (std::size_t k = 0; k < phases_; ++k) held += k == r ? 0.0 : am[k][i];
      am[r][i] = z_[i] - held;
    }
  }
  // Each component's rest held by the phase that holds the most of it in AM, so that no
  // component's amount in a phase is a difference of larger amounts: the unknowns of a
  // component are its amounts in the other phases. Water of 5e-8 in a phase of 1e-6 of
  // n-decane beside the water, the difference of amounts near 1, carried a rounding of 2e-9 in
  // its ln f, and the steps stalled 2.6e-10 apart; the decane in the water, were that phase the
  // rest, would be worse.
  void chooseRests(const SplitRows& am) {
    for (std::size_t c = 0; c < np_; ++c) {
      const std::size_t i = newtonWork.present[c];
      std::size_t r = 0;
      for (std::size_t k = 1; k < phases_; ++k) {
        if (am[k][i] > am[r][i]) r = k;
      }
      newtonWork.rest[c] = r;
    }
  }
  // The Newton step from the work's evaluation (in newtonWork.step, per unknown; on ln n for a
  // trace row); MODIFIED (out) where the Hessian of the solved rows was not positive definite
  // and the step is the modified one. False where no shift up to kLargestShift makes it so, or
  // the step is not finite.
  bool newtonStep(bool& modified);
  // The step of the Hessian the last newtonStep factorised (positive definite, unshifted), its
  // rows and rests, from the work's last evaluation of ln(phi): in newtonWork.step as there.
  // False where the step is not finite.
  bool chordStep();
  // Each trace of a phase (kTraceShare) whose ln f lies more than kTraceApart from that of the
  // phase richest in it set to its equal fugacity, from the work's evaluation of its amounts,
  // the richest phase taking the difference. Returns whether any was set.
  bool settleTraces();
  // The largest share of the step that keeps every amount above half of what it was.
  double admissibleShare() const;
  // The trial amounts: the start's moved by SHARE of the step, the phase holding each
  // component's rest the rest.
  void trialAmounts(double share);
  // Substitution steps on a split of two phases from the work's evaluation of its amounts (SSQ
  // and LARGEST, in/out): K from the phases' ln(phi), the amount of the second phase from the
  // Rachford-Rice equation, the phases from both. True once converged to kSplitConverged, the
  // work's amounts then the converged ones; false where the steps stall, slow or fail, the
  // amounts then the last step's that lowered the differences.
  bool substitute(double& ssq, double& largest);
  // The amounts into X and BETA.
  void result(SplitRows& x, std::array<double, kSplitPhases>& beta) const;

 private:
  enum Evaluation { kKeepLnPhi, kEvaluateLnPhi, kEvaluateWithDerivatives };
  // The totals and fractions of AM's phases, and their ln(phi) as EVALUATION asks; false where
  // a phase lacks a component of the feed or an evaluation fails.
  bool fractionsOf(const SplitRows& am, Evaluation evaluation);
  // The Gibbs energy of AM from the work's fractions and ln(phi), then differences.
  bool gibbsAndDifferences(const SplitRows& am, double& ssq, double& largest);
  // The Rachford-Rice root BETA (in: a start in (0, 1); out) of sum_i z_i (K_i - 1) /
  // (1 + BETA (K_i - 1)) = 0 with the work's step holding K; false where it lies outside (0, 1).
  bool secondPhaseShare(double& beta) const;
  // The unknowns sorted into trace rows (kTraceRow) and the rows the Hessian solves.
  void sortRows();
  // The Hessian's element between the unknowns R and S, from the work's evaluation.
  double hessian(std::size_t r, std::size_t s) const;
  // The lower triangle of the Hessian of the solved rows, scaled by the work's scale to a unit
  // diagonal, with SHIFT added to its diagonal, into the test's shared matrix.
  void scaledHessian(double shift);
  // The step of each trace row on ln n: its diagonal Newton step with the solved rows' step
  // moving its difference, n_t H_tt d(ln n_t) = -(d_t + sum_s H_ts dn_s).
  bool traceSteps();
  // The solved rows' step, solved in the first places of the step's row, spread to their
  // unknowns and unscaled; false where it is not finite.
  bool spreadSolvedSteps();

  // The phase of the unknown J (0 to PHASES - 2) of the component at place C.
  static std::size_t phaseOf(std::size_t j, std::size_t c) {
    return j < newtonWork.rest[c] ? j : j + 1;
  }

  double phaseTotal(const SplitRows& am, std::size_t k) const {
    double s = 0.0;
    for (std::size_t c = 0; c < np_; ++c) s += am[k][newtonWork.present[c]];
    return s;
  }

  const std::int32_t n_;
  const std::size_t nn_;
  const double t_, p_;
  const std::span<const double> z_;
  const std::size_t phases_;
  std::size_t np_ = 0;
  std::size_t solved_ = 0;  // the rows the Hessian solves
  std::array<double, kSplitPhases> totals_{};
  double gibbs_ = 0.0;
};

bool SplitNewton::fractionsOf(const SplitRows& am, Evaluation evaluation) {
  for (std::size_t k = 0; k < phases_; ++k) {
    totals_[k] = phaseTotal(am, k);
    if (!(totals_[k] > 0.0) || !std::isfinite(totals_[k])) return false;
    std::fill_n(newtonWork.fractions[k].begin(), nn_, 0.0);
    for (std::size_t c = 0; c < np_; ++c) {
      const std::size_t i = newtonWork.present[c];
      if (!(am[k][i] > 0.0)) return false;
      newtonWork.fractions[k][i] = am[k][i] / totals_[k];
    }
    if (evaluation == kKeepLnPhi) continue;
    const bool deriv = evaluation == kEvaluateWithDerivatives;
    std::int32_t ist = 0;
    double zf = 0.0;
    STPHSG(n_, deriv ? kWithDerivatives : kLnPhiOnly, kLowerGibbs, ist, t_, p_, zf,
           std::span<const double>(newtonWork.fractions[k].data(), nn_),
           std::span<double>(newtonWork.lnphi[k].data(), nn_),
           deriv ? &phaseDerivatives(k) : nullptr);
    if (ist != 0) return false;
  }
  return true;
}

bool SplitNewton::gibbsAndDifferences(const SplitRows& am, double& ssq, double& largest) {
  // G/RT per mole of feed: sum_k sum_i n_ki (ln x_ki + ln phi_ki) (ln P common to all).
  gibbs_ = 0.0;
  for (std::size_t k = 0; k < phases_; ++k) {
    for (std::size_t c = 0; c < np_; ++c) {
      const std::size_t i = newtonWork.present[c];
      gibbs_ += am[k][i] * (std::log(newtonWork.fractions[k][i]) + newtonWork.lnphi[k][i]);
    }
  }
  return differences(ssq, largest);
}

bool SplitNewton::differences(double& ssq, double& largest) {
  ssq = 0.0;
  largest = 0.0;
  for (std::size_t j = 0; j + 1 < phases_; ++j) {
    for (std::size_t c = 0; c < np_; ++c) {
      const std::size_t i = newtonWork.present[c], k = phaseOf(j, c), r = newtonWork.rest[c];
      // ln f_i of phase k minus that of the phase holding the rest (ln P common to both).
      const double d = std::log(newtonWork.fractions[k][i] / newtonWork.fractions[r][i]) +
                       newtonWork.lnphi[k][i] - newtonWork.lnphi[r][i];
      newtonWork.difference[j * np_ + c] = d;
      ssq += d * d;
      largest = std::max(largest, std::abs(d));
    }
  }
  return std::isfinite(ssq);
}

void SplitNewton::sortRows() {
  const std::size_t m = np_ * (phases_ - 1);
  solved_ = 0;
  for (std::size_t r = 0; r < m; ++r) {
    const std::size_t c = r % np_, i = newtonWork.present[c];
    newtonWork.trace[r] = newtonWork.fractions[phaseOf(r / np_, c)][i] < kTraceRow;
    if (!newtonWork.trace[r]) newtonWork.solved[solved_++] = r;
  }
}

double SplitNewton::hessian(std::size_t r, std::size_t s) const {
  const std::size_t c = r % np_, d = s % np_;
  const std::size_t i = newtonWork.present[c], j = newtonWork.present[d];
  const std::size_t k = phaseOf(r / np_, c), rc = newtonWork.rest[c];
  const std::size_t kk = phaseOf(s / np_, d), rd = newtonWork.rest[d];
  // An unknown of component C in phase K moves its rest's phase R(C) the other way: the entry
  // is sum_m a_m b_m G_m, a_m = [m = K] - [m = R(C)], b_m likewise for the column, with
  // G_m = d(ln f_i)/dn_j of phase m.
  double e = 0.0;
  for (std::size_t ph = 0; ph < phases_; ++ph) {
    const int a = (ph == k ? 1 : 0) - (ph == rc ? 1 : 0);
    const int b = (ph == kk ? 1 : 0) - (ph == rd ? 1 : 0);
    if (a * b == 0) continue;
    const double own = c == d ? 1.0 / newtonWork.amounts[ph][i] : 0.0;
    e += a * b * (own + (phaseDerivatives(ph)(i, j) - 1.0) / totals_[ph]);
  }
  return e;
}

void SplitNewton::scaledHessian(double shift) {
  ComponentMatrix& jac = STBPHS.hessian;
  // The factorisation reads the lower triangle only.
  for (std::size_t b = 0; b < solved_; ++b) {
    const std::size_t s = newtonWork.solved[b];
    for (std::size_t a = b; a < solved_; ++a) {
      const std::size_t r = newtonWork.solved[a];
      jac(a, b) = hessian(r, s) * newtonWork.scale[r] * newtonWork.scale[s];
    }
    jac(b, b) += shift;
  }
}

bool SplitNewton::traceSteps() {
  // The change of each amount by the solved rows' step (the phase holding a component's rest
  // taking it the other way) and of each phase's total, in the trial's rows, which the trial
  // amounts overwrite.
  SplitRows& moved = newtonWork.trial;
  std::array<double, kSplitPhases> movedTotal{};
  for (std::size_t k = 0; k < phases_; ++k) {
    for (std::size_t c = 0; c < np_; ++c) moved[k][newtonWork.present[c]] = 0.0;
  }
  for (std::size_t b = 0; b < solved_; ++b) {
    const std::size_t s = newtonWork.solved[b], c = s % np_, i = newtonWork.present[c];
    moved[phaseOf(s / np_, c)][i] += newtonWork.step[s];
    moved[newtonWork.rest[c]][i] -= newtonWork.step[s];
  }
  // Each phase's total change, and the components it moves (a trace row's coupling runs over
  // them alone: in the water beside an oil, a few of the feed).
  std::array<std::size_t, kSplitPhases> movedCount{};
  for (std::size_t k = 0; k < phases_; ++k) {
    for (std::size_t c = 0; c < np_; ++c) {
      const std::size_t j = newtonWork.present[c];
      movedTotal[k] += moved[k][j];
      if (moved[k][j] != 0.0) newtonWork.movedAt[k][movedCount[k]++] = j;
    }
  }
  // The change of ln f_i of phase K: dn_i / n_i + (sum_j M_ij dn_j - sum_j dn_j) / N.
  const auto lnfMoved = [this, &movedTotal, &movedCount](std::size_t k, std::size_t i) {
    const SplitRows& rows = newtonWork.trial;
    const ComponentMatrix& derivatives = phaseDerivatives(k);
    double sum = -movedTotal[k];
    for (std::size_t e = 0; e < movedCount[k]; ++e) {
      const std::size_t j = newtonWork.movedAt[k][e];
      sum += derivatives(i, j) * rows[k][j];
    }
    return rows[k][i] / newtonWork.amounts[k][i] + sum / totals_[k];
  };
  for (std::size_t c = 0; c < np_; ++c) {
    const std::size_t i = newtonWork.present[c], rc = newtonWork.rest[c];
    // The rest's change, once for the component's trace rows.
    double restMoved = 0.0;
    bool restKnown = false;
    for (std::size_t j = 0; j + 1 < phases_; ++j) {
      const std::size_t t = j * np_ + c;
      if (!newtonWork.trace[t]) continue;
      if (!restKnown) {
        restMoved = lnfMoved(rc, i);
        restKnown = true;
      }
      const std::size_t k = phaseOf(j, c);
      const double d = newtonWork.difference[t] + lnfMoved(k, i) - restMoved;
      const double diagonal = newtonWork.amounts[k][i] * hessian(t, t);
      const double step = -d / (diagonal > 0.0 ? diagonal : 1.0);
      if (!std::isfinite(step)) return false;
      newtonWork.step[t] = std::clamp(step, -kTraceLogStep, kTraceLogStep);
    }
  }
  return true;
}

bool SplitNewton::chordStep() {
  for (std::size_t a = 0; a < solved_; ++a) {
    const std::size_t r = newtonWork.solved[a];
    newtonWork.step[a] = -newtonWork.difference[r] * newtonWork.scale[r];
  }
  if (solved_ > 0) {
    STLUSV(static_cast<std::int32_t>(solved_), STBPHS.hessian,
           std::span<double>(newtonWork.step.data(), solved_), 2);
  }
  return spreadSolvedSteps() && traceSteps();
}

bool SplitNewton::spreadSolvedSteps() {
  // Each solved row lies at or after its place in the solve.
  for (std::size_t a = solved_; a-- > 0;) {
    const std::size_t r = newtonWork.solved[a];
    newtonWork.step[r] = newtonWork.step[a] * newtonWork.scale[r];
    if (!std::isfinite(newtonWork.step[r])) return false;
  }
  return true;
}

bool SplitNewton::newtonStep(bool& modified) {
  ComponentMatrix& jac = STBPHS.hessian;
  const std::size_t m = np_ * (phases_ - 1);
  sortRows();
  const auto ms = static_cast<std::int32_t>(solved_);
  // Scaled by the diagonal, which the traces' 1/n dominate; a diagonal element that is not
  // positive by the ideal part of it, 1/n of the phase and of the rest's phase.
  for (std::size_t r = 0; r < m; ++r) {
    const std::size_t c = r % np_, k = phaseOf(r / np_, c), i = newtonWork.present[c];
    const std::size_t h = newtonWork.rest[c];
    const double ideal = 1.0 / newtonWork.amounts[h][i] + 1.0 / newtonWork.amounts[k][i];
    const double diagonal = ideal + (phaseDerivatives(h)(i, i) - 1.0) / totals_[h] +
                            (phaseDerivatives(k)(i, i) - 1.0) / totals_[k];
    newtonWork.scale[r] = 1.0 / std::sqrt(diagonal > 0.0 ? diagonal : ideal);
  }
  modified = false;
  if (solved_ == 0) return traceSteps();
  // The solved rows' step, solved in their own places of the step's row and then spread to
  // their unknowns.
  for (double shift = 0.0; shift <= kLargestShift;
       shift = shift == 0.0 ? kFirstShift : 10.0 * shift) {
    scaledHessian(shift);
    for (std::size_t a = 0; a < solved_; ++a) {
      const std::size_t r = newtonWork.solved[a];
      newtonWork.step[a] = -newtonWork.difference[r] * newtonWork.scale[r];
    }
    if (STLUSV(ms, jac, std::span<double>(newtonWork.step.data(), solved_), 1)) {
      STLUSV(ms, jac, std::span<double>(newtonWork.step.data(), solved_), 2);
      return spreadSolvedSteps() && traceSteps();
    }
    modified = true;
  }
  return false;
}

bool SplitNewton::settleTraces() {
  bool any = false;
  for (std::size_t c = 0; c < np_; ++c) {
    const std::size_t i = newtonWork.present[c];
    std::size_t rich = 0;
    for (std::size_t k = 1; k < phases_; ++k) {
      if (newtonWork.fractions[k][i] > newtonWork.fractions[rich][i]) rich = k;
    }
    bool moved = false;
    for (std::size_t k = 0; k < phases_; ++k) {
      if (k == rich || !(newtonWork.fractions[k][i] < kTraceShare)) continue;
      // ln f_i of the trace's phase minus that of the richest phase.
      const double d = std::log(newtonWork.fractions[k][i] / newtonWork.fractions[rich][i]) +
                       newtonWork.lnphi[k][i] - newtonWork.lnphi[rich][i];
      if (!(std::abs(d) > kTraceApart) || !std::isfinite(d)) continue;
      const double amount = newtonWork.amounts[k][i] * std::exp(-d);
      if (!(amount > 0.0) || !std::isfinite(amount)) continue;
      newtonWork.amounts[k][i] = amount;
      moved = true;
    }
    if (!moved) continue;
    double others = 0.0;
    for (std::size_t k = 0; k < phases_; ++k) others += k == rich ? 0.0 : newtonWork.amounts[k][i];
    newtonWork.amounts[rich][i] = z_[i] - others;
    any = true;
  }
  return any;
}

double SplitNewton::admissibleShare() const {
  double share = 1.0;
  for (std::size_t c = 0; c < np_; ++c) {
    const std::size_t i = newtonWork.present[c];
    double rest = 0.0;  // the change of the phase holding the rest
    for (std::size_t j = 0; j + 1 < phases_; ++j) {
      const std::size_t r = j * np_ + c;
      const double held = newtonWork.amounts[phaseOf(j, c)][i];
      // A trace row moves on ln n and stays positive; its whole step moves the rest.
      const double d =
          newtonWork.trace[r] ? held * std::expm1(newtonWork.step[r]) : newtonWork.step[r];
      rest -= d;
      if (d < 0.0 && !newtonWork.trace[r]) share = std::min(share, 0.5 * held / -d);
    }
    if (rest < 0.0) {
      share = std::min(share, 0.5 * newtonWork.amounts[newtonWork.rest[c]][i] / -rest);
    }
  }
  return share;
}

void SplitNewton::trialAmounts(double share) {
  for (std::size_t c = 0; c < np_; ++c) {
    const std::size_t i = newtonWork.present[c];
    double held = 0.0;
    for (std::size_t j = 0; j + 1 < phases_; ++j) {
      const std::size_t k = phaseOf(j, c), r = j * np_ + c;
      const double n = newtonWork.amounts[k][i], step = share * newtonWork.step[r];
      newtonWork.trial[k][i] = newtonWork.trace[r] ? n * std::exp(step) : n + step;
      held += newtonWork.trial[k][i];
    }
    newtonWork.trial[newtonWork.rest[c]][i] = z_[i] - held;
  }
}

bool SplitNewton::secondPhaseShare(double& beta) const {
  // f(beta) falls with beta between the poles; the root is bracketed in (0, 1) where f(0) > 0
  // and f(1) < 0.
  const auto f = [this](double b, double& slope) {
    double v = 0.0;
    slope = 0.0;
    for (std::size_t c = 0; c < np_; ++c) {
      const std::size_t i = newtonWork.present[c];
      const double km = newtonWork.step[c] - 1.0, d = 1.0 + b * km, t = z_[i] * km / d;
      v += t;
      slope -= t * km / d;
    }
    return v;
  };
  double slope = 0.0, lo = 0.0, hi = 1.0;
  if (!(f(lo, slope) > 0.0) || !(f(hi, slope) < 0.0)) return false;
  for (std::int32_t it = 0; it < kFractionSteps; ++it) {
    const double v = f(beta, slope);
    if (!std::isfinite(v)) return false;
    (v > 0.0 ? lo : hi) = beta;
    double next = slope < 0.0 ? beta - v / slope : 0.5 * (lo + hi);
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    const double moved = std::abs(next - beta);
    beta = next;
    if (moved <= 1.0e-15 * std::min(beta, 1.0 - beta)) break;
  }
  return beta > 0.0 && beta < 1.0;
}

bool SplitNewton::substitute(double& ssq, double& largest) {
  const double budget = kSubstitutionBase + static_cast<double>(np_) / kSubstitutionPerComponents;
  for (std::int32_t step = 1; step <= budget; ++step) {
    // K_i = x1_i / x0_i = phi0_i / phi1_i, held in the step's place.
    for (std::size_t c = 0; c < np_; ++c) {
      const std::size_t i = newtonWork.present[c];
      newtonWork.step[c] = std::exp(newtonWork.lnphi[0][i] - newtonWork.lnphi[1][i]);
      if (!std::isfinite(newtonWork.step[c]) || !(newtonWork.step[c] > 0.0)) return false;
    }
    double beta = totals_[1];
    if (!secondPhaseShare(beta)) return false;
    for (std::size_t c = 0; c < np_; ++c) {
      const std::size_t i = newtonWork.present[c];
      // Each phase's amount from its own formula, the larger then the rest of the feed: the
      // smaller as a difference of amounts near z_i would lose its digits.
      const double k = newtonWork.step[c], d = 1.0 + beta * (k - 1.0);
      double& second = newtonWork.trial[1][i];
      double& first = newtonWork.trial[0][i];
      second = beta * k * z_[i] / d;
      first = (1.0 - beta) * z_[i] / d;
      (second > first ? second : first) = z_[i] - std::min(second, first);
    }
    double trialSsq = 0.0, trialLargest = 0.0;
    if (!evaluate(newtonWork.trial, false, trialSsq, trialLargest)) return false;
    if (!(trialLargest < largest)) return false;
    const double rate = trialLargest / largest;
    for (std::size_t k = 0; k < phases_; ++k) {
      std::copy_n(newtonWork.trial[k].begin(), nn_, newtonWork.amounts[k].begin());
    }
    ssq = trialSsq;
    largest = trialLargest;
    if (largest <= kSplitConverged) return true;
    // Steps still needed at the rate seen: log(tolerance / largest) / log(rate).
    if (std::log(kSplitConverged / largest) < (budget - step) * std::log(rate)) return false;
  }
  return false;
}

void SplitNewton::result(SplitRows& x, std::array<double, kSplitPhases>& beta) const {
  for (std::size_t k = 0; k < phases_; ++k) {
    const double total = phaseTotal(newtonWork.amounts, k);
    beta[k] = total;
    for (std::size_t i = 0; i < nn_; ++i) {
      x[k][i] = z_[i] > 0.0 ? newtonWork.amounts[k][i] / total : 0.0;
    }
  }
}

}  // namespace

// Cleared in place: the rows are too large for a cleared copy on the stack.
void kept_values::splitNewton() {
  for (SplitRows* rows : {&newtonWork.amounts, &newtonWork.trial, &newtonWork.lnphi,
                          &newtonWork.fractions, &splitCallerRows}) {
    for (auto& row : *rows) row.fill(0.0);
  }
  newtonWork.difference.fill(0.0);
  newtonWork.step.fill(0.0);
  newtonWork.scale.fill(0.0);
  newtonWork.present.fill(0);
  newtonWork.rest.fill(0);
  newtonWork.solved.fill(0);
  newtonWork.trace.fill(false);
  for (auto& row : newtonWork.movedAt) row.fill(0);
}

SplitRows& splitRows() { return splitCallerRows; }

double splitSpread(std::int32_t n, double t, double p, std::span<const double> z,
                   std::size_t phases, const SplitRows& x) {
  constexpr double kInfinite = std::numeric_limits<double>::infinity();
  if (phases < 2 || phases > kSplitPhases || n < 1 || n > kStabilityComponents) return kInfinite;
  SplitNewton s(n, t, p, z, phases);
  // The differences are held in the Newton's rows: a split of more unknowns than they hold
  // (three phases of over 100 components) has no spread to give.
  if (!s.fits()) return kInfinite;
  const std::size_t nn = stabilityCount(n);
  for (std::size_t k = 0; k < phases; ++k)
    std::copy_n(x[k].begin(), nn, newtonWork.amounts[k].begin());
  double ssq = 0.0, largest = 0.0;
  return s.evaluate(newtonWork.amounts, false, ssq, largest) ? largest : kInfinite;
}

namespace {

// The phase of X (PHASES rows, amounts BETA) whose least share of a component of the feed Z
// is the largest: the phase the steps take first, the substitution steps' reference and the
// rest of a component that two phases hold alike. A component's rest, a difference (z_i less
// the other phases'), cannot hold less than the rounding of z_i (n-eicosane at 1e-41 in water
// beside an oil; water in a vapour of 3e-7 of a feed of water): each component's rest lies in
// the phase richest in it (chooseRests).
std::size_t restPhase(std::size_t nn, std::span<const double> z, std::size_t phases,
                      const SplitRows& x, const std::array<double, kSplitPhases>& beta) {
  std::size_t rest = 0;
  double best = -1.0;
  for (std::size_t k = 0; k < phases; ++k) {
    double scarcest = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < nn; ++i) {
      if (z[i] > 0.0) scarcest = std::min(scarcest, beta[k] * x[k][i] / z[i]);
    }
    if (scarcest > best) {
      best = scarcest;
      rest = k;
    }
  }
  return rest;
}

// convergeSplit with the phase restPhase names first.
bool convergeOrdered(std::int32_t n, double t, double p, std::span<const double> z,
                     std::size_t phases, SplitRows& x, std::array<double, kSplitPhases>& beta,
                     double& gibbs);

}  // namespace

bool convergeSplit(std::int32_t n, double t, double p, std::span<const double> z,
                   std::size_t phases, SplitRows& x, std::array<double, kSplitPhases>& beta,
                   double* gibbs) {
  if (phases < 2 || phases > kSplitPhases || n < 1 || n > kStabilityComponents) return false;
  // Nothing but the steps' own evaluations runs here: the block words the terms were formed
  // from are compared once, not at every evaluation.
  const HeldBlockVouched onlyEvaluations;
  const std::size_t nn = stabilityCount(n);
  // The steps take the phase restPhase names first, and give the phases back in their order,
  // converged or as they came.
  const std::size_t rest = restPhase(nn, z, phases, x, beta);
  const auto reorder = [&x, &beta, rest, nn] {
    if (rest == 0) return;
    std::swap_ranges(x[0].begin(), x[0].begin() + nn, x[rest].begin());
    std::swap(beta[0], beta[rest]);
  };
  reorder();
  double g = 0.0;
  const bool converged = convergeOrdered(n, t, p, z, phases, x, beta, g);
  reorder();
  if (converged && gibbs != nullptr) *gibbs = g;
  return converged;
}

namespace {

// The Newton steps of S (PHASES phases of NN components) from the work's amounts, evaluated
// with derivatives (SSQ and LARGEST, in/out, the differences left; GIBBS, out, the Gibbs energy
// there), on to kSplitAim while they lower the differences. Once converged, the steps on are
// chord steps: the last Newton step's rows, rests and factorised Hessian with the differences
// of the trial just evaluated, which needs no derivatives (from 2e-12 in ln f, one such step
// leaves 6e-14). Two phases near each other (CLOSE) take fresh Newton steps instead, up to
// kCloseNewtonSteps, on until one taken whole ends within kSplitAim: near their closing 1e-12
// in ln f may leave the amounts 6e-5 off, and the steps a stale or nearly singular Hessian cuts
// to a sixteenth stop there. False where a step or an evaluation fails.
bool newtonSteps(SplitNewton& s, std::size_t phases, std::size_t nn, bool close, double& ssq,
                 double& largest, double& gibbs) {
  bool chord = false;
  for (std::int32_t step = 0; step < (close ? kCloseNewtonSteps : kSplitNewtonSteps); ++step) {
    if (!chord) s.chooseRests(newtonWork.amounts);
    s.differences(ssq, largest);
    bool modified = false;
    if (!(chord ? s.chordStep() : s.newtonStep(modified))) return false;
    // Halved while the differences do not fall, or, for a modified step, while the Gibbs
    // energy does not. The trials are evaluated without derivatives: the whole step is nearly
    // always taken and nearly always the last.
    const double g = s.gibbs(), admissible = s.admissibleShare();
    double share = admissible, trialSsq = 0.0, trialLargest = 0.0;
    bool accepted = false;
    std::int32_t h = 0;
    for (; h < kSplitStepHalvings && !accepted; ++h, share *= 0.5) {
      s.trialAmounts(share);
      if (!s.evaluate(newtonWork.trial, false, trialSsq, trialLargest)) continue;
      const double lower = g - s.gibbs();
      accepted = modified ? lower > kGibbsRounding * (1.0 + std::abs(g)) ||
                                (lower > -kGibbsRounding * (1.0 + std::abs(g)) && trialSsq < ssq)
                          : trialSsq < ssq;
    }
    if (!accepted) break;  // rounding's floor, or no way on
    for (std::size_t k = 0; k < phases; ++k) {
      std::copy_n(newtonWork.trial[k].begin(), nn, newtonWork.amounts[k].begin());
    }
    largest = trialLargest;
    gibbs = s.gibbs();
    const bool whole = !chord && !modified && h == 1 && admissible >= 1.0;
    if (largest <= kSplitAim && (whole || !close)) break;
    chord = !close && !modified && largest <= kSplitConverged;
    if (!chord && !s.evaluate(newtonWork.amounts, true, ssq, largest)) return false;
  }
  return true;
}

bool convergeOrdered(std::int32_t n, double t, double p, std::span<const double> z,
                     std::size_t phases, SplitRows& x, std::array<double, kSplitPhases>& beta,
                     double& gibbs) {
  SplitNewton s(n, t, p, z, phases);
  if (!s.fits()) return false;
  const std::size_t nn = stabilityCount(n);
  // The amounts of each component from the answer, in the phase that holds the most of it the
  // rest of the feed.
  for (std::size_t k = 0; k < phases; ++k) {
    for (std::size_t i = 0; i < nn; ++i) {
      newtonWork.amounts[k][i] = z[i] > 0.0 ? beta[k] * x[k][i] : 0.0;
    }
  }
  s.chooseRests(newtonWork.amounts);
  s.restOfFeed(newtonWork.amounts);
  // Two phases converged already are told without the derivatives. Three phases take no
  // substitution steps: their amounts are evaluated at once with the derivatives the first
  // Newton step needs (their callers hand them on only where they are not converged), which
  // stand while the traces are set.
  double ssq = 0.0, largest = 0.0;
  const bool derivatives = phases > 2;
  if (!s.evaluate(newtonWork.amounts, derivatives, ssq, largest)) return false;
  if (largest > kSplitConverged && s.settleTraces()) {
    const bool settled = derivatives ? s.refresh(newtonWork.amounts, ssq, largest)
                                     : s.evaluate(newtonWork.amounts, false, ssq, largest);
    if (!settled) return false;
  }
  // Phases near their critical point take the Newton steps on from kSplitConverged: the
  // substitution stops there, and so may the flash that handed them on. Two phases near each
  // other take them whatever their differences: only the steps tell the amounts converged. A
  // split is taken within kSplitConverged, where rounding stops the steps short of that; a
  // pair near its closing of the host's answer only within kSplitAim (wholeStepsRequired).
  const double tolerance = convergedSpread(nn, phases, x);
  const bool close = tolerance < kSplitConverged;
  const bool host = close && flash::ScopedHostFlash::active();
  const auto taken = [host](double l) { return l <= (host ? kSplitAim : kSplitConverged); };
  if (largest > tolerance && phases == 2) s.substitute(ssq, largest);
  // A pair that came converged is given back so, balanced, where the steps cannot go on.
  const bool came = largest <= tolerance && taken(largest);
  if (came) {
    gibbs = s.gibbs();
    s.result(x, beta);
    if (!close) return true;
  }
  // The Newton steps, from the amounts the substitution left.
  if (!derivatives && !s.evaluate(newtonWork.amounts, true, ssq, largest)) return came;
  gibbs = s.gibbs();
  const double cameGibbs = gibbs;
  if (newtonSteps(s, phases, nn, close, ssq, largest, gibbs) && taken(largest)) {
    s.result(x, beta);
    return true;
  }
  gibbs = cameGibbs;
  return came;
}

}  // namespace

}  // namespace multiphase
