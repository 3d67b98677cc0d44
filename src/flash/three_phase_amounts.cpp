// The amounts of a vapour and two liquids at fixed K-values.
#include "flash/three_phase_amounts.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>

#include "services/services.hpp"
#include "thermo/equilibrium/liquid_liquid.hpp"

namespace flash {
namespace {

constexpr std::size_t kPhases = 3;
constexpr double kLeastStart = 1e-3;
constexpr double kGradientTolerance = 1e-11;  // on each phase's sum of fractions
constexpr int kStepLimit = 50;
constexpr int kHalvings = 40;
constexpr double kDescent = 1e-4;  // the share of the predicted fall a step must reach
constexpr double kRoundingFall = 1e-13;

using Vector = std::array<double, kPhases>;
using Matrix = std::array<Vector, kPhases>;

// The feed, the reciprocal K-values of the two liquids and what a point costs.
class Balance {
 public:
  Balance(std::span<const double> z, std::span<const double> kv1, std::span<const double> kv2)
      : z_(z), kv1_(kv1), kv2_(kv2) {}

  // Whether the K-values of every present component are positive and finite.
  bool usable() const {
    for (std::size_t i = 0; i < z_.size(); ++i) {
      if (!(z_[i] > 0.0)) continue;
      for (const double k : {kv1_[i], kv2_[i]}) {
        if (!(k > 0.0) || !std::isfinite(k)) return false;
      }
    }
    return true;
  }

  // F at B; false where some t_i is not positive.
  bool value(const Vector& b, double& f) const {
    f = b[0] + b[1] + b[2];
    for (std::size_t i = 0; i < z_.size(); ++i) {
      if (!(z_[i] > 0.0)) continue;
      const double t = b[0] + b[1] / kv1_[i] + b[2] / kv2_[i];
      if (!(t > 0.0)) return false;
      f -= z_[i] * std::log(t);
    }
    return true;
  }

  // The gradient and the Hessian of F at B (every t_i positive).
  void derivatives(const Vector& b, Vector& g, Matrix& h) const {
    g = {1.0, 1.0, 1.0};
    h = {};
    for (std::size_t i = 0; i < z_.size(); ++i) {
      if (!(z_[i] > 0.0)) continue;
      const Vector e{1.0, 1.0 / kv1_[i], 1.0 / kv2_[i]};
      const double t = b[0] * e[0] + b[1] * e[1] + b[2] * e[2];
      const double w = z_[i] / t;
      for (std::size_t k = 0; k < kPhases; ++k) {
        g[k] -= w * e[k];
        for (std::size_t l = 0; l < kPhases; ++l) h[k][l] += w / t * e[k] * e[l];
      }
    }
  }

 private:
  std::span<const double> z_, kv1_, kv2_;
};

// The Newton step D on the free amounts (the others held at 0): H_ff D_f = -g_f by elimination
// with partial pivoting. False for a singular system.
bool newtonStep(const Matrix& h, const Vector& g, const std::array<bool, kPhases>& free,
                Vector& d) {
  std::array<std::size_t, kPhases> index{};
  std::size_t m = 0;
  for (std::size_t k = 0; k < kPhases; ++k) {
    if (free[k]) index[m++] = k;
  }
  Matrix a{};
  Vector r{};
  for (std::size_t p = 0; p < m; ++p) {
    for (std::size_t q = 0; q < m; ++q) a[p][q] = h[index[p]][index[q]];
    r[p] = -g[index[p]];
  }
  for (std::size_t c = 0; c < m; ++c) {
    std::size_t pivot = c;
    for (std::size_t p = c + 1; p < m; ++p) {
      if (std::abs(a[p][c]) > std::abs(a[pivot][c])) pivot = p;
    }
    if (!(std::abs(a[pivot][c]) > 1e-300)) return false;
    std::swap(a[c], a[pivot]);
    std::swap(r[c], r[pivot]);
    for (std::size_t p = c + 1; p < m; ++p) {
      const double f = a[p][c] / a[c][c];
      for (std::size_t q = c; q < m; ++q) a[p][q] -= f * a[c][q];
      r[p] -= f * r[c];
    }
  }
  d = {};
  for (std::size_t c = m; c-- > 0;) {
    double s = r[c];
    for (std::size_t q = c + 1; q < m; ++q) s -= a[c][q] * d[index[q]];
    d[index[c]] = s / a[c][c];
  }
  return std::all_of(d.begin(), d.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

bool threePhaseAmounts(std::span<const double> z, std::span<const double> kv1,
                       std::span<const double> kv2, const ThreePhaseAmounts& start,
                       ThreePhaseAmounts& amounts) {
  const std::size_t n = std::min({z.size(), kv1.size(), kv2.size()});
  const Balance balance(z.first(n), kv1.first(n), kv2.first(n));
  if (!balance.usable()) return false;
  Vector b{std::max(start.vapour, kLeastStart), std::max(start.liquid1, kLeastStart),
           std::max(start.liquid2, kLeastStart)};
  double f = 0.0;
  if (!balance.value(b, f)) return false;
  for (int step = 0; step < kStepLimit; ++step) {
    Vector g{};
    Matrix h{};
    balance.derivatives(b, g, h);
    // An amount at its bound stays there while F rises into the bound's inside.
    std::array<bool, kPhases> free{};
    bool settled = true;
    for (std::size_t k = 0; k < kPhases; ++k) {
      free[k] = b[k] > 0.0 || g[k] < 0.0;
      if (free[k] ? std::abs(g[k]) > kGradientTolerance : g[k] < -kGradientTolerance) {
        settled = false;
      }
    }
    if (settled) {
      amounts = {b[0], b[1], b[2]};
      return true;
    }
    // An amount at its bound that the step would take below it stays there.
    Vector d{};
    for (bool again = true; again;) {
      if (!newtonStep(h, g, free, d)) return false;
      again = false;
      for (std::size_t k = 0; k < kPhases; ++k) {
        if (free[k] && b[k] <= 0.0 && d[k] < 0.0) {
          free[k] = false;
          again = true;
        }
      }
    }
    // The longest step that keeps every amount at or above zero; the amount that meets its
    // bound first is put on it.
    double longest = 1.0;
    std::size_t bound = kPhases;
    for (std::size_t k = 0; k < kPhases; ++k) {
      if (d[k] < 0.0 && b[k] + d[k] < 0.0 && -b[k] / d[k] < longest) {
        longest = -b[k] / d[k];
        bound = k;
      }
    }
    const double fall = g[0] * d[0] + g[1] * d[1] + g[2] * d[2];
    bool stepped = false;
    for (int half = 0; half < kHalvings && !stepped; ++half) {
      const double length = std::ldexp(longest, -half);
      Vector next{};
      for (std::size_t k = 0; k < kPhases; ++k) next[k] = std::max(b[k] + length * d[k], 0.0);
      if (half == 0 && bound < kPhases) next[bound] = 0.0;
      double fn = 0.0;
      // Where the fall predicted is below the rounding of F, the step is taken as it is.
      const bool rounding = -fall <= kRoundingFall * (1.0 + std::abs(f));
      if (balance.value(next, fn) && (rounding || fn <= f + kDescent * length * fall)) {
        b = next;
        f = fn;
        stepped = true;
      }
    }
    if (!stepped) return false;
  }
  return false;
}

bool settleLiquidShare(IsothermalFlash& a, std::size_t n, bool settled) {
  equilibrium::LiquidSplitState& split = equilibrium::liquidSplitState;
  if (!split.combined || !(split.theta > 0.0)) return false;
  n = std::min({n, a.Z.size(), a.XK.size(), split.kv1.size(), split.kv2.size()});
  const std::span<const double> kv1(split.kv1.data(), n), kv2(split.kv2.data(), n);
  const double liquid = std::clamp(a.state->FLIQHC, 0.0, 1.0);
  ThreePhaseAmounts amounts;
  if (!threePhaseAmounts(a.Z.first(n), kv1, kv2,
                         {1.0 - liquid, split.theta * liquid, (1.0 - split.theta) * liquid},
                         amounts)) {
    return false;
  }
  const double liquids = amounts.liquid1 + amounts.liquid2;
  if (!(liquids > 0.0)) return false;
  double share = amounts.liquid1 / liquids;
  if (!settled && !(share > 0.0 && share < 1.0)) {
    share = share <= 0.0 ? kShareHalving * split.theta : 1.0 - kShareHalving * split.thetaRest;
  }
  const bool jump = std::abs(share - split.theta) > kShareJump;
  for (std::size_t i = 0; i < n; ++i) {
    a.XK[i] = kv1[i] * kv2[i] / (share * kv2[i] + (1.0 - share) * kv1[i]);
  }
  if (share > 0.0 && share < 1.0) return jump;
  // One liquid: the one the K-values keep, as a liquid that did not split.
  std::fill(split.x1.begin(), split.x1.end(), services::DMISS);
  std::fill(split.x2.begin(), split.x2.end(), services::DMISS);
  split.theta = split.thetaRest = -1.0;
  split.z1 = split.z2 = 0.0;
  split.combined = false;
  return jump;
}

double SplitPartChanges::next(std::span<const double> z, std::size_t n) {
  const equilibrium::LiquidSplitState& split = equilibrium::liquidSplitState;
  n = std::min({n, z.size(), split.kv1.size(), split.kv2.size()});
  if (!split.combined || n > kMostParts) {
    held_ = false;
    return 0.0;
  }
  double largest = held_ ? 0.0 : 1.0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto change = [](double k, double before) {
      return k > 0.0 ? std::abs(k - before) / k : 1.0;
    };
    if (held_ && z[i] >= 1e-4) {
      largest = std::max({largest, change(split.kv1[i], kv1_[i]), change(split.kv2[i], kv2_[i])});
    }
    kv1_[i] = split.kv1[i];
    kv2_[i] = split.kv2[i];
  }
  held_ = true;
  return largest;
}

}  // namespace flash
