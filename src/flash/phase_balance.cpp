// The component balance of a flash answer, and its refit on the final compositions' ratios.
#include "flash/phase_balance.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

namespace flash {
namespace {

constexpr std::size_t kRefitMostPhases = 3;
constexpr int kRefitNewtonLimit = 50;
// Newton has settled when no fraction changes by more than this.
constexpr double kRefitSettledStep = 1e-12;

// Mole fraction of component I in phase P.
double balanceMoleFraction(const BalancePhase& p, std::size_t i) {
  if (p.pure != BalancePhase::kNotPure) return i == p.pure ? 1.0 : 0.0;
  return p.x[i];
}

// The phases with a positive fraction, at most kRefitMostPhases of them.
struct RefitPhases {
  std::array<const BalancePhase*, kRefitMostPhases> phase{};
  std::array<std::size_t, kRefitMostPhases> index{};
  std::size_t count = 0;
  std::size_t reference = 0;  // position in PHASE of the reference phase
};

// The refit's equations at the fractions BETA of the present phases: the ratios E_ij of
// component I, formed from the compositions as they stand.
class RatioSystem {
 public:
  RatioSystem(std::span<const double> feed, double total, const RefitPhases& present)
      : feed_(feed), total_(total), p_(present) {}

  // E_ij of component I for each present phase J; false where the reference lacks I.
  bool ratios(std::size_t i, std::array<double, kRefitMostPhases>& e) const {
    const double ref = balanceMoleFraction(*p_.phase[p_.reference], i);
    if (!(ref > 0.0)) return false;
    for (std::size_t j = 0; j < p_.count; ++j) e[j] = balanceMoleFraction(*p_.phase[j], i) / ref;
    return true;
  }

  // D_i = sum_j beta_j E_ij.
  double denominator(const std::array<double, kRefitMostPhases>& beta,
                     const std::array<double, kRefitMostPhases>& e) const {
    double d = 0.0;
    for (std::size_t j = 0; j < p_.count; ++j) d += beta[j] * e[j];
    return d;
  }

  // Residuals F_j = sum_i z_i (E_ij - 1) / D_i and their Jacobian over the fractions of the
  // phases but the reference (whose fraction is 1 less the others'). False when a
  // denominator is not positive.
  bool residuals(const std::array<double, kRefitMostPhases>& beta,
                 std::array<double, kRefitMostPhases>& f,
                 std::array<std::array<double, kRefitMostPhases>, kRefitMostPhases>& jac) const {
    f = {};
    jac = {};
    std::array<double, kRefitMostPhases> e{};
    for (std::size_t i = 0; i < feed_.size(); ++i) {
      const double z = feed_[i] / total_;
      if (!(z > 0.0)) continue;
      if (!ratios(i, e)) return false;
      const double d = denominator(beta, e);
      if (!(d > 0.0) || !std::isfinite(d)) return false;
      for (std::size_t j = 0; j < p_.count; ++j) {
        f[j] += z * (e[j] - 1.0) / d;
        for (std::size_t k = 0; k < p_.count; ++k) {
          jac[j][k] -= z * (e[j] - 1.0) * (e[k] - 1.0) / (d * d);
        }
      }
    }
    return true;
  }

 private:
  std::span<const double> feed_;
  double total_;
  const RefitPhases& p_;
};

// Solves the 1x1 or 2x2 system of the phases but the reference for the Newton step.
bool refitNewtonStep(const RefitPhases& p, const std::array<double, kRefitMostPhases>& f,
                     const std::array<std::array<double, kRefitMostPhases>, kRefitMostPhases>& jac,
                     std::array<double, kRefitMostPhases>& step) {
  std::array<std::size_t, 2> u{};
  std::size_t n = 0;
  for (std::size_t j = 0; j < p.count; ++j) {
    if (j != p.reference) u[n++] = j;
  }
  step = {};
  if (n == 1) {
    const double a = jac[u[0]][u[0]];
    if (!(a < 0.0)) return false;
    step[u[0]] = -f[u[0]] / a;
    return true;
  }
  const double a = jac[u[0]][u[0]], b = jac[u[0]][u[1]], c = jac[u[1]][u[0]], d = jac[u[1]][u[1]];
  const double det = a * d - b * c;
  if (!(std::abs(det) > 0.0) || !std::isfinite(det)) return false;
  step[u[0]] = (-f[u[0]] * d + f[u[1]] * b) / det;
  step[u[1]] = (-f[u[1]] * a + f[u[0]] * c) / det;
  return true;
}

// Newton on the fractions BETA of the present phases; the reference's fraction follows from
// the others'. A step that would take a fraction below 0 or a denominator to 0 is halved.
bool solveRefitFractions(const RatioSystem& system, const RefitPhases& p,
                         std::array<double, kRefitMostPhases>& beta) {
  std::array<double, kRefitMostPhases> f{}, step{};
  std::array<std::array<double, kRefitMostPhases>, kRefitMostPhases> jac{};
  const auto withReference = [&p](std::array<double, kRefitMostPhases>& b) {
    double rest = 1.0;
    for (std::size_t j = 0; j < p.count; ++j) {
      if (j != p.reference) rest -= b[j];
    }
    b[p.reference] = rest;
  };
  withReference(beta);
  for (int it = 0; it < kRefitNewtonLimit; ++it) {
    if (!system.residuals(beta, f, jac) || !refitNewtonStep(p, f, jac, step)) return false;
    double largest = 0.0;
    for (std::size_t j = 0; j < p.count; ++j) largest = std::max(largest, std::abs(step[j]));
    if (largest <= kRefitSettledStep) {
      for (std::size_t j = 0; j < p.count; ++j) beta[j] += step[j];
      withReference(beta);
      return true;
    }
    std::array<double, kRefitMostPhases> trial = beta;
    for (double scale = 1.0; scale > 1e-6; scale *= 0.5) {
      for (std::size_t j = 0; j < p.count; ++j) trial[j] = beta[j] + scale * step[j];
      withReference(trial);
      const bool inside =
          std::all_of(trial.begin(), trial.begin() + static_cast<std::ptrdiff_t>(p.count),
                      [](double b) { return b >= 0.0; });
      if (inside && system.residuals(trial, f, jac)) break;
      trial = beta;
    }
    if (trial == beta) return false;
    beta = trial;
  }
  return false;
}

}  // namespace

double phaseBalanceMiss(std::span<const double> feed, std::span<const BalancePhase> phases) {
  double total = 0.0;
  for (const double z : feed) total += z;
  if (!(total > 0.0) || !std::isfinite(total)) return std::numeric_limits<double>::infinity();
  double miss = 0.0;
  for (std::size_t i = 0; i < feed.size(); ++i) {
    double held = 0.0;
    for (const BalancePhase& p : phases) {
      if (p.fraction > 0.0) held += p.fraction * balanceMoleFraction(p, i);
    }
    const double d = std::abs(held - feed[i] / total);
    if (!std::isfinite(d)) return std::numeric_limits<double>::infinity();
    miss = std::max(miss, d);
  }
  return miss;
}

bool refitPhaseBalance(std::span<const double> feed, std::span<BalancePhase> phases, double balance,
                       double move) {
  double total = 0.0;
  for (const double z : feed) total += z;
  if (!(total > 0.0) || !std::isfinite(total)) return false;
  RefitPhases p;
  for (std::size_t j = 0; j < phases.size(); ++j) {
    if (!(phases[j].fraction > 0.0)) continue;
    if (p.count == kRefitMostPhases) return false;
    if (phases[j].pure == BalancePhase::kNotPure && phases[j].x.size() < feed.size()) return false;
    p.phase[p.count] = &phases[j];
    p.index[p.count++] = j;
  }
  if (p.count < 2) return false;
  // The reference: the largest phase that holds every component of the feed.
  bool found = false;
  for (std::size_t j = 0; j < p.count; ++j) {
    bool holdsAll = true;
    for (std::size_t i = 0; i < feed.size() && holdsAll; ++i) {
      holdsAll = !(feed[i] > 0.0) || balanceMoleFraction(*p.phase[j], i) > 0.0;
    }
    if (holdsAll && (!found || p.phase[j]->fraction > p.phase[p.reference]->fraction)) {
      p.reference = j;
      found = true;
    }
  }
  if (!found) return false;

  const RatioSystem system(feed, total, p);
  std::array<double, kRefitMostPhases> beta{};
  for (std::size_t j = 0; j < p.count; ++j) beta[j] = p.phase[j]->fraction;
  if (!solveRefitFractions(system, p, beta)) return false;

  // The rebuilt composition of each phase: its sum (pass 1), then its normalised values
  // against the old ones and the balance they give (pass 2); written in pass 3.
  std::array<double, kRefitMostPhases> e{}, sum{};
  const auto rebuilt = [&](std::size_t i, std::size_t j) {
    const double z = feed[i] / total;
    if (!(z > 0.0) || !system.ratios(i, e)) return 0.0;
    return e[j] * z / system.denominator(beta, e);
  };
  for (std::size_t i = 0; i < feed.size(); ++i) {
    for (std::size_t j = 0; j < p.count; ++j) sum[j] += rebuilt(i, j);
  }
  double moved = 0.0, miss = 0.0;
  for (std::size_t j = 0; j < p.count; ++j) {
    if (!(sum[j] > 0.0) || !std::isfinite(sum[j])) return false;
    moved = std::max(moved, std::abs(beta[j] - p.phase[j]->fraction));
  }
  for (std::size_t i = 0; i < feed.size(); ++i) {
    double held = 0.0;
    for (std::size_t j = 0; j < p.count; ++j) {
      const double x = rebuilt(i, j) / sum[j];
      held += beta[j] * x;
      moved = std::max(moved, std::abs(x - balanceMoleFraction(*p.phase[j], i)));
    }
    miss = std::max(miss, std::abs(held - feed[i] / total));
  }
  if (!(miss <= balance) || !(moved <= move)) return false;
  for (std::size_t i = 0; i < feed.size(); ++i) {
    std::array<double, kRefitMostPhases> x{};
    for (std::size_t j = 0; j < p.count; ++j) x[j] = rebuilt(i, j) / sum[j];
    for (std::size_t j = 0; j < p.count; ++j) {
      if (p.phase[j]->pure == BalancePhase::kNotPure) phases[p.index[j]].x[i] = x[j];
    }
  }
  for (std::size_t j = 0; j < p.count; ++j) phases[p.index[j]].fraction = beta[j];
  return true;
}

}  // namespace flash
