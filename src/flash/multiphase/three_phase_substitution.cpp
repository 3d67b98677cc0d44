// The substitution of three phases, and three phases of many components converged by it.
#include "flash/multiphase/three_phase_substitution.hpp"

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
namespace {

// Substitution passes of the three-phase split.
constexpr std::int32_t kGibbsThreePasses = 300;
// Newton steps on the phase amounts per pass, the gradient at which they stand (the sums of
// the phases' fractions within it of 1), one they may end at when rounding stops them, and
// the halvings of a step that does not lower Q.
constexpr std::int32_t kAmountSteps = 100;
constexpr double kAmountGradient = 1.0e-12;
constexpr double kAmountGradientRounded = 1.0e-9;
// The gradient at which the amounts of a substitution that may lose a phase are taken as
// settled when rounding stops their Newton steps (beside a water-rich phase the largest and
// least 1/phi of a component lie 1e12 apart, and the steps stall between 1e-9 and 1e-8): the
// phases then miss the feed's balance by that share at most, far inside the 1e-6 an answer is
// held to. Such a substitution runs up to kGibbsVanishPasses passes (near a critical end point
// of two of its phases it creeps).
constexpr double kAmountGradientLoose = 1.0e-7;
constexpr std::int32_t kGibbsVanishPasses = 2000;
constexpr std::int32_t kAmountHalvings = 40;
// A predicted fall of Q below this share of it is below Q's rounding (a few units in the last
// place of a double).
constexpr double kUnresolvedFall = 1.0e-14;

using PhaseRows = std::array<std::array<double, kLda>, kGibbsPhases>;

// E_i and Q at the amounts BETA, from A (a_ik = 1 / phi_ik).
double amountsObjective(std::size_t n, std::span<const double> z, const PhaseRows& a,
                        const std::array<double, kGibbsPhases>& beta, std::array<double, kLda>& e) {
  double q = beta[0] + beta[1] + beta[2];
  for (std::size_t i = 0; i < n; ++i) {
    e[i] = beta[0] * a[0][i] + beta[1] * a[1][i] + beta[2] * a[2][i];
    if (!(z[i] > 0.0)) continue;
    if (!(e[i] > 0.0)) return HUGE_VAL;
    q -= z[i] * std::log(e[i]);
  }
  return q;
}

// Solves the small system H d = -g over the free phases (Gaussian elimination with partial
// pivoting); false when it is singular.
bool newtonStep(std::array<std::array<double, kGibbsPhases>, kGibbsPhases> h,
                std::array<double, kGibbsPhases> g, const std::array<bool, kGibbsPhases>& free,
                std::array<double, kGibbsPhases>& d) {
  std::array<std::size_t, kGibbsPhases> idx{};
  std::size_t m = 0;
  for (std::size_t k = 0; k < kGibbsPhases; ++k) {
    if (free[k]) idx[m++] = k;
  }
  std::array<std::array<double, kGibbsPhases + 1>, kGibbsPhases> s{};
  for (std::size_t r = 0; r < m; ++r) {
    for (std::size_t c = 0; c < m; ++c) s[r][c] = h[idx[r]][idx[c]];
    s[r][m] = -g[idx[r]];
  }
  for (std::size_t c = 0; c < m; ++c) {
    std::size_t pivot = c;
    for (std::size_t r = c + 1; r < m; ++r) {
      if (std::abs(s[r][c]) > std::abs(s[pivot][c])) pivot = r;
    }
    if (!(std::abs(s[pivot][c]) > 0.0)) return false;
    std::swap(s[c], s[pivot]);
    for (std::size_t r = c + 1; r < m; ++r) {
      const double f = s[r][c] / s[c][c];
      for (std::size_t cc = c; cc <= m; ++cc) s[r][cc] -= f * s[c][cc];
    }
  }
  d = {};
  for (std::size_t r = m; r-- > 0;) {
    double v = s[r][m];
    for (std::size_t c = r + 1; c < m; ++c) v -= s[r][c] * d[idx[c]];
    d[idx[r]] = v / s[r][r];
  }
  return true;
}

// The longest share of the step D (at most 1) that keeps every amount BETA at or above 0.
double amountStepShare(const std::array<double, kGibbsPhases>& beta,
                       const std::array<double, kGibbsPhases>& d) {
  double alpha = 1.0;
  for (std::size_t k = 0; k < kGibbsPhases; ++k) {
    if (d[k] < 0.0 && beta[k] + d[k] < 0.0) alpha = std::min(alpha, beta[k] / -d[k]);
  }
  return alpha;
}

// A phase at no amount is freed where its gradient falls, but the Newton step over the free
// phases together can point below 0 for it, which stops the step where it starts (a water-rich
// phase beside a vapour and a liquid that hold all the feed's water: the amounts stalled there
// and the substitution failed). Holds every such phase out of FREE; false where none is, or
// where no free phase would be left.
bool holdBlockedPhases(const std::array<double, kGibbsPhases>& beta,
                       const std::array<double, kGibbsPhases>& d,
                       std::array<bool, kGibbsPhases>& free) {
  bool held = false;
  for (std::size_t k = 0; k < kGibbsPhases; ++k) {
    if (free[k] && !(beta[k] > 0.0) && d[k] < 0.0) {
      free[k] = false;
      held = true;
    }
  }
  return held && std::any_of(free.begin(), free.end(), [](bool f) { return f; });
}

// The amounts BETA that minimise Q at A (a_ik = 1 / phi_ik), from BETA; E out. False when
// they do not settle. With UNRESOLVED a Newton step whose predicted fall of Q lies below Q's
// rounding is taken whole: beside phases of 1e-6 of the feed the steps that close the last
// 1e-8 of the gradient change Q by 1e-20, which no comparison of Q can see.
bool solveAmounts(std::size_t n, std::span<const double> z, const PhaseRows& a,
                  std::array<double, kGibbsPhases>& beta, std::array<double, kLda>& e,
                  bool unresolved = false, double rounded = kAmountGradientRounded) {
  double q = amountsObjective(n, z, a, beta, e);
  if (!std::isfinite(q)) return false;
  double largest = HUGE_VAL;
  // E of a trial step: formed once a call (the areas hold every component a problem may
  // hold), its first N values taken where the step stands.
  std::array<double, kLda> et{};
  const auto take = [&](double qt) {
    std::copy_n(et.begin(), n, e.begin());
    q = qt;
  };
  for (std::int32_t step = 0; step < kAmountSteps; ++step) {
    std::array<double, kGibbsPhases> g{};
    std::array<std::array<double, kGibbsPhases>, kGibbsPhases> h{};
    for (std::size_t k = 0; k < kGibbsPhases; ++k) {
      g[k] = 1.0;
      for (std::size_t i = 0; i < n; ++i) {
        if (!(z[i] > 0.0)) continue;
        g[k] -= z[i] * a[k][i] / e[i];
        for (std::size_t l = 0; l < kGibbsPhases; ++l) {
          h[k][l] += z[i] * a[k][i] * a[l][i] / (e[i] * e[i]);
        }
      }
    }
    // A phase at no amount whose gradient is not negative stays out of the step.
    std::array<bool, kGibbsPhases> free{};
    largest = 0.0;
    for (std::size_t k = 0; k < kGibbsPhases; ++k) {
      free[k] = beta[k] > 0.0 || g[k] < 0.0;
      if (free[k]) largest = std::max(largest, std::abs(g[k]));
    }
    if (largest < kAmountGradient) return true;
    std::array<double, kGibbsPhases> d{};
    if (!newtonStep(h, g, free, d)) return false;
    // The longest step that keeps every amount at or above 0, then halved until Q falls. A
    // step stopped at its start by a phase at no amount is taken again without that phase
    // where the amounts are not settled: from there no step would ever move them.
    double alpha = amountStepShare(beta, d);
    while (!(alpha > 0.0) && !(largest < rounded) && holdBlockedPhases(beta, d, free)) {
      if (!newtonStep(h, g, free, d)) return false;
      alpha = amountStepShare(beta, d);
    }
    bool lowered = false;
    if (unresolved) {
      double fall = 0.0;
      for (std::size_t k = 0; k < kGibbsPhases; ++k) fall -= alpha * g[k] * d[k];
      if (fall >= 0.0 && fall < kUnresolvedFall * (1.0 + std::abs(q))) {
        std::array<double, kGibbsPhases> trial{};
        for (std::size_t k = 0; k < kGibbsPhases; ++k) {
          trial[k] = std::max(beta[k] + alpha * d[k], 0.0);
        }
        const double qt = amountsObjective(n, z, a, trial, et);
        if (std::isfinite(qt)) {
          beta = trial;
          take(qt);
          lowered = true;
        }
      }
    }
    for (std::int32_t halving = 0; halving < kAmountHalvings && !lowered; ++halving) {
      std::array<double, kGibbsPhases> trial{};
      for (std::size_t k = 0; k < kGibbsPhases; ++k) {
        trial[k] = std::max(beta[k] + alpha * d[k], 0.0);
      }
      const double qt = amountsObjective(n, z, a, trial, et);
      if (qt <= q) {
        beta = trial;
        take(qt);
        lowered = true;
      }
      alpha *= 0.5;
    }
    if (!lowered) return largest < rounded;
  }
  return largest < rounded;
}

}  // namespace

bool phaseTerms(std::int32_t n, double t, double p, const PhaseRows& x, PhaseRows& lnphi,
                std::array<double, kGibbsPhases>& zf) {
  const auto nn = static_cast<std::size_t>(n);
  for (std::size_t k = 0; k < kGibbsPhases; ++k) {
    std::int32_t ist = 0;
    STPHSG(n, kLnPhiOnly, kLowerGibbs, ist, t, p, zf[k], std::span<const double>(x[k].data(), nn),
           std::span<double>(lnphi[k].data(), nn), nullptr);
    if (ist != 0) return false;
  }
  return true;
}


bool solveThreePhases(std::int32_t n, double t, double p, std::span<const double> z, PhaseRows& x,
                      std::array<double, kGibbsPhases>& beta, std::array<double, kGibbsPhases>& zf,
                      const ThreeSolve& how) {
  const auto nn = static_cast<std::size_t>(n);
  struct Work {
    PhaseRows lnphi{}, a{}, before{};
    std::array<double, kLda> e{};
  };
  const services::WorkFrame<Work> work;
  PhaseRows &lnphi = work->lnphi, &a = work->a, &before = work->before;
  std::array<double, kLda>& e = work->e;
  if (!phaseTerms(n, t, p, x, lnphi, zf)) return false;
  const std::int32_t passes = how.vanish ? kGibbsVanishPasses : kGibbsThreePasses;
  const double rounded = how.vanish ? kAmountGradientLoose : kAmountGradientRounded;
  for (std::int32_t pass = 0; pass < passes; ++pass) {
    for (std::size_t k = 0; k < kGibbsPhases; ++k) {
      for (std::size_t i = 0; i < nn; ++i) a[k][i] = std::exp(-lnphi[k][i]);
    }
    if (!solveAmounts(nn, z, a, beta, e, how.unresolved, rounded)) return false;
    const auto held = std::count_if(beta.begin(), beta.end(), [](double b) { return b > 0.0; });
    if (held < (how.vanish ? 2 : 3)) return false;
    for (std::size_t k = 0; k < kGibbsPhases; ++k) {
      double sum = 0.0;
      for (std::size_t i = 0; i < nn; ++i) {
        x[k][i] = z[i] > 0.0 ? z[i] * a[k][i] / e[i] : 0.0;
        sum += x[k][i];
      }
      if (!(sum > 0.0)) return false;
      for (std::size_t i = 0; i < nn; ++i) x[k][i] /= sum;
    }
    for (std::size_t k = 0; k < kGibbsPhases; ++k) {
      std::copy_n(lnphi[k].begin(), nn, before[k].begin());
    }
    if (!phaseTerms(n, t, p, x, lnphi, zf)) return false;
    double change = 0.0;
    for (std::size_t k = 0; k < kGibbsPhases; ++k) {
      for (std::size_t i = 0; i < nn; ++i) {
        if (z[i] > 0.0) change = std::max(change, std::abs(lnphi[k][i] - before[k][i]));
      }
    }
    if (!std::isfinite(change)) return false;
    if (change < how.settled) return true;
  }
  return false;
}

bool convergeManyComponentThree(std::int32_t n, double t, double p, std::span<const double> z,
                                PhaseRows& x, std::array<double, kGibbsPhases>& beta,
                                double* gibbs) {
  const std::size_t nn = stabilityCount(n);
  struct Work {
    PhaseRows settled, lnphi;
  };
  const services::WorkFrame<Work> work;
  PhaseRows &settled = work->settled, &lnphi = work->lnphi;
  for (std::size_t k = 0; k < kGibbsPhases; ++k) std::copy_n(x[k].begin(), nn, settled[k].begin());
  std::array<double, kGibbsPhases> amounts = beta, zf{};
  if (!solveThreePhases(n, t, p, z, settled, amounts, zf,
                        {.unresolved = true, .settled = kManyThreeSettled})) {
    return false;
  }
  for (std::size_t k = 0; k < kGibbsPhases; ++k) {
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
    std::array<double, kGibbsPhases> lnf{};
    for (std::size_t k = 0; k < kGibbsPhases; ++k) {
      if (!(settled[k][i] > 0.0)) return false;
      lnf[k] = std::log(settled[k][i]) + lnphi[k][i];
      g += amounts[k] * settled[k][i] * lnf[k];
      spread = std::max(spread, std::abs(lnf[k] - lnf[0]));
    }
  }
  if (!(spread <= convergedSpread(nn, kGibbsPhases, settled))) return false;
  for (std::size_t k = 0; k < kGibbsPhases; ++k) std::copy_n(settled[k].begin(), nn, x[k].begin());
  beta = amounts;
  if (gibbs != nullptr) *gibbs = g;
  return true;
}

bool convergeThreeSplit(std::int32_t n, double t, double p, std::span<const double> z,
                        PhaseRows& x, std::array<double, kGibbsPhases>& beta, double* gibbs) {
  const std::size_t nn = std::min(stabilityCount(n), z.size());
  const auto present = static_cast<std::size_t>(
      std::count_if(z.begin(), z.begin() + static_cast<std::ptrdiff_t>(nn),
                    [](double v) { return v > 0.0; }));
  if (present * (kGibbsPhases - 1) > kLda) {
    return convergeManyComponentThree(n, t, p, z, x, beta, gibbs);
  }
  return convergeSplit(n, t, p, z, kGibbsPhases, x, beta, gibbs);
}

}  // namespace multiphase
