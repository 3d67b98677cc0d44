// The second-order convergence of a split of two or three phases (convergeSplit): Newton steps
// on the phase amounts with the composition derivatives of ln(phi).
#include "flash/multiphase/split_newton.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

#include "flash/multiphase/kept_resets.hpp"
#include "flash/multiphase/stability.hpp"

namespace multiphase {

namespace {

constexpr std::int32_t kNewtonSteps = 30;
constexpr std::int32_t kStepHalvings = 20;

// The step's work: the amounts of each phase (per mole of feed) at the step's start and at the
// trial, ln(phi) of each phase, the fugacity differences of the phases after the first, the
// step and the Jacobian's diagonal scaling; the components of the feed by their place in the
// unknowns. Written before it is read in every call.
struct SplitNewtonWork {
  SplitRows amounts{}, trial{}, lnphi{}, fractions{};
  std::array<double, kLda> difference{}, step{}, scale{};
  std::array<std::size_t, kLda> present{};
};
SplitNewtonWork work;
SplitRows callerRows{};

// The composition derivatives of each phase, in the test's shared scratch.
ComponentMatrix& derivatives(std::size_t k) {
  return k == 0 ? STBPHS.liquid.m : (k == 1 ? STBPHS.vapour.m : STBPHS.shifted);
}

// One Newton solve: the feed's present components, the phase count and the state.
class SplitNewton {
 public:
  SplitNewton(std::int32_t n, double t, double p, std::span<const double> z, std::size_t phases)
      : n_(n), nn_(stabilityCount(n)), t_(t), p_(p), z_(z), phases_(phases) {
    for (std::size_t i = 0; i < nn_; ++i) {
      if (z_[i] > 0.0) work.present[np_++] = i;
    }
  }

  // Whether the unknowns fit the Jacobian's matrix.
  bool fits() const { return np_ > 0 && np_ * (phases_ - 1) <= kLda; }

  // The amounts AM normalised into the work's fractions and ln(phi) of each phase (with the
  // composition derivatives when DERIV), and the sum of squares of the fugacity differences
  // into SSQ and their largest into LARGEST. False where a phase lacks a component of the feed
  // or an evaluation fails.
  bool evaluate(const SplitRows& am, bool deriv, double& ssq, double& largest);
  // The Newton step from the work's evaluation (in work.step, per unknown). False where the
  // Jacobian is not positive definite.
  bool newtonStep();
  // The largest share of the step that keeps every amount above half of what it was.
  double admissibleShare() const;
  // The trial amounts: the start's moved by SHARE of the step, the first phase the rest.
  void trialAmounts(double share);
  // The amounts into X and BETA.
  void result(SplitRows& x, std::array<double, kSplitPhases>& beta) const;

 private:
  double phaseTotal(const SplitRows& am, std::size_t k) const {
    double s = 0.0;
    for (std::size_t c = 0; c < np_; ++c) s += am[k][work.present[c]];
    return s;
  }

  const std::int32_t n_;
  const std::size_t nn_;
  const double t_, p_;
  const std::span<const double> z_;
  const std::size_t phases_;
  std::size_t np_ = 0;
  std::array<double, kSplitPhases> totals_{};
};

bool SplitNewton::evaluate(const SplitRows& am, bool deriv, double& ssq, double& largest) {
  for (std::size_t k = 0; k < phases_; ++k) {
    totals_[k] = phaseTotal(am, k);
    if (!(totals_[k] > 0.0) || !std::isfinite(totals_[k])) return false;
    std::fill_n(work.fractions[k].begin(), nn_, 0.0);
    for (std::size_t c = 0; c < np_; ++c) {
      const std::size_t i = work.present[c];
      if (!(am[k][i] > 0.0)) return false;
      work.fractions[k][i] = am[k][i] / totals_[k];
    }
    std::int32_t ist = 0;
    double zf = 0.0;
    STPHSG(n_, deriv ? kWithDerivatives : kLnPhiOnly, kLowerGibbs, ist, t_, p_, zf,
           std::span<const double>(work.fractions[k].data(), nn_),
           std::span<double>(work.lnphi[k].data(), nn_), deriv ? &derivatives(k) : nullptr);
    if (ist != 0) return false;
  }
  ssq = 0.0;
  largest = 0.0;
  for (std::size_t k = 1; k < phases_; ++k) {
    for (std::size_t c = 0; c < np_; ++c) {
      const std::size_t i = work.present[c];
      // ln f_i of phase k minus that of the first (ln P common to both).
      const double d = std::log(work.fractions[k][i] / work.fractions[0][i]) + work.lnphi[k][i] -
                       work.lnphi[0][i];
      work.difference[(k - 1) * np_ + c] = d;
      ssq += d * d;
      largest = std::max(largest, std::abs(d));
    }
  }
  return std::isfinite(ssq);
}

bool SplitNewton::newtonStep() {
  ComponentMatrix& jac = STBPHS.hessian;
  const std::size_t m = np_ * (phases_ - 1);
  // d(ln f_i)/dn_j of phase K between the present components C and D.
  const auto g = [this](std::size_t k, std::size_t c, std::size_t d) {
    const std::size_t i = work.present[c], j = work.present[d];
    const double own = c == d ? 1.0 / work.amounts[k][i] : 0.0;
    return own + (derivatives(k)(i, j) - 1.0) / totals_[k];
  };
  for (std::size_t k = 1; k < phases_; ++k) {
    for (std::size_t l = 1; l < phases_; ++l) {
      for (std::size_t c = 0; c < np_; ++c) {
        for (std::size_t d = 0; d < np_; ++d) {
          double e = g(0, c, d);
          if (k == l) e += g(k, c, d);
          jac((k - 1) * np_ + c, (l - 1) * np_ + d) = e;
        }
      }
    }
  }
  // Scaled by the diagonal, which the traces' 1/n dominate.
  for (std::size_t r = 0; r < m; ++r) {
    if (!(jac(r, r) > 0.0)) return false;
    work.scale[r] = 1.0 / std::sqrt(jac(r, r));
  }
  for (std::size_t r = 0; r < m; ++r) {
    for (std::size_t c = 0; c < m; ++c) jac(r, c) *= work.scale[r] * work.scale[c];
    work.step[r] = -work.difference[r] * work.scale[r];
  }
  const auto mm = static_cast<std::int32_t>(m);
  if (!STLUSV(mm, jac, std::span<double>(work.step.data(), m), 1)) return false;
  STLUSV(mm, jac, std::span<double>(work.step.data(), m), 2);
  for (std::size_t r = 0; r < m; ++r) {
    work.step[r] *= work.scale[r];
    if (!std::isfinite(work.step[r])) return false;
  }
  return true;
}

double SplitNewton::admissibleShare() const {
  double share = 1.0;
  for (std::size_t c = 0; c < np_; ++c) {
    const std::size_t i = work.present[c];
    double rest = 0.0;  // the first phase's change
    for (std::size_t k = 1; k < phases_; ++k) {
      const double d = work.step[(k - 1) * np_ + c];
      rest -= d;
      if (d < 0.0) share = std::min(share, 0.5 * work.amounts[k][i] / -d);
    }
    if (rest < 0.0) share = std::min(share, 0.5 * work.amounts[0][i] / -rest);
  }
  return share;
}

void SplitNewton::trialAmounts(double share) {
  for (std::size_t c = 0; c < np_; ++c) {
    const std::size_t i = work.present[c];
    double held = 0.0;
    for (std::size_t k = 1; k < phases_; ++k) {
      work.trial[k][i] = work.amounts[k][i] + share * work.step[(k - 1) * np_ + c];
      held += work.trial[k][i];
    }
    work.trial[0][i] = z_[i] - held;
  }
}

void SplitNewton::result(SplitRows& x, std::array<double, kSplitPhases>& beta) const {
  for (std::size_t k = 0; k < phases_; ++k) {
    const double total = phaseTotal(work.amounts, k);
    beta[k] = total;
    for (std::size_t i = 0; i < nn_; ++i) {
      x[k][i] = z_[i] > 0.0 ? work.amounts[k][i] / total : 0.0;
    }
  }
}

}  // namespace

// Cleared in place: the rows are too large for a cleared copy on the stack.
void kept_values::splitNewton() {
  for (SplitRows* rows : {&work.amounts, &work.trial, &work.lnphi, &work.fractions, &callerRows}) {
    for (auto& row : *rows) row.fill(0.0);
  }
  work.difference.fill(0.0);
  work.step.fill(0.0);
  work.scale.fill(0.0);
  work.present.fill(0);
}

SplitRows& splitRows() { return callerRows; }

bool convergeTwoPhaseSplit(std::int32_t n, double t, double p, std::span<const double> z,
                           std::span<double> x, std::span<double> y, double& frac) {
  const std::size_t nn = stabilityCount(n);
  if (z.size() < nn || x.size() < nn || y.size() < nn) return false;
  std::copy_n(x.begin(), nn, callerRows[0].begin());
  std::copy_n(y.begin(), nn, callerRows[1].begin());
  std::array<double, kSplitPhases> beta{1.0 - frac, frac, 0.0};
  if (!convergeSplit(n, t, p, z.first(nn), 2, callerRows, beta)) return false;
  std::copy_n(callerRows[0].begin(), nn, x.begin());
  std::copy_n(callerRows[1].begin(), nn, y.begin());
  frac = beta[1];
  return true;
}

double splitSpread(std::int32_t n, double t, double p, std::span<const double> z,
                   std::size_t phases, const SplitRows& x) {
  constexpr double kInfinite = std::numeric_limits<double>::infinity();
  if (phases < 2 || phases > kSplitPhases || n < 1 || n > kStabilityComponents) return kInfinite;
  SplitNewton s(n, t, p, z, phases);
  const std::size_t nn = stabilityCount(n);
  for (std::size_t k = 0; k < phases; ++k) std::copy_n(x[k].begin(), nn, work.amounts[k].begin());
  double ssq = 0.0, largest = 0.0;
  return s.evaluate(work.amounts, false, ssq, largest) ? largest : kInfinite;
}

bool convergeSplit(std::int32_t n, double t, double p, std::span<const double> z,
                   std::size_t phases, SplitRows& x, std::array<double, kSplitPhases>& beta) {
  if (phases < 2 || phases > kSplitPhases || n < 1 || n > kStabilityComponents) return false;
  SplitNewton s(n, t, p, z, phases);
  if (!s.fits()) return false;
  const std::size_t nn = stabilityCount(n);
  // The amounts of every phase but the first from the answer, the first the rest of the feed.
  for (std::size_t i = 0; i < nn; ++i) {
    double held = 0.0;
    for (std::size_t k = 1; k < phases; ++k) {
      work.amounts[k][i] = z[i] > 0.0 ? beta[k] * x[k][i] : 0.0;
      held += work.amounts[k][i];
    }
    work.amounts[0][i] = z[i] > 0.0 ? z[i] - held : 0.0;
  }
  // Converged already: told without the derivatives.
  double ssq = 0.0, largest = 0.0;
  if (!s.evaluate(work.amounts, false, ssq, largest)) return false;
  if (largest <= kSplitConverged) {
    s.result(x, beta);
    return true;
  }
  if (!s.evaluate(work.amounts, true, ssq, largest)) return false;
  for (std::int32_t step = 0; step < kNewtonSteps; ++step) {
    if (largest <= kSplitConverged) {
      s.result(x, beta);
      return true;
    }
    if (!s.newtonStep()) return false;
    // Halved while the differences do not fall. Each trial is evaluated with its derivatives:
    // the whole step is nearly always taken, and its derivatives serve the next step.
    double share = s.admissibleShare(), trialSsq = 0.0, trialLargest = 0.0;
    bool accepted = false;
    for (std::int32_t h = 0; h < kStepHalvings && !accepted; ++h, share *= 0.5) {
      s.trialAmounts(share);
      accepted = s.evaluate(work.trial, true, trialSsq, trialLargest) && trialSsq < ssq;
    }
    if (!accepted) return false;
    work.amounts = work.trial;
    ssq = trialSsq;
    largest = trialLargest;
  }
  if (!(largest <= kSplitConverged)) return false;
  s.result(x, beta);
  return true;
}

}  // namespace multiphase
