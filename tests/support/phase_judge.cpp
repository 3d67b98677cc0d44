// The tests' judge of a flash answer: the tangent-plane minimisation and the balance.
#include "support/phase_judge.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>

namespace phase_judge {
namespace {

Real judgeTotal(const std::vector<Real>& v) {
  Real s = 0.0L;
  for (const Real e : v) s += e;
  return s;
}

std::vector<Real> judgeNormalised(std::vector<Real> v) {
  const Real s = judgeTotal(v);
  for (Real& e : v) e /= s;
  return v;
}

// sum_k amount_k tpd(x_k) on the tangent plane of the feed Z (each phase normalised, on the
// root of least Gibbs energy): the answer's G/RT per mole of feed less the feed's as one
// phase, measured on the feed's plane so that a balance missed by d moves it only by d^2.
Real judgeAboveFeed(const pr_reference::Cubic& eos, const std::vector<Real>& z,
                    const std::vector<Phase>& phases) {
  const std::vector<Real> feed = judgeNormalised(z);
  const std::vector<Real> lpFeed = eos.lnPhi(feed, nullptr, 0);
  Real above = 0.0L;
  for (const Phase& p : phases) {
    if (!(p.amount > 1e-12L)) continue;
    const std::vector<Real> x = judgeNormalised(p.x);
    const std::vector<Real> lp = eos.lnPhi(x, nullptr, 0);
    Real tpd = 0.0L;
    for (std::size_t i = 0; i < x.size(); ++i) {
      if (x[i] > 0.0L && feed[i] > 0.0L) {
        tpd += x[i] * (std::log(x[i]) + lp[i] - std::log(feed[i]) - lpFeed[i]);
      }
    }
    above += p.amount * tpd;
  }
  return above;
}

}  // namespace

TangentPlane::TangentPlane(LnPhi lnPhi, const std::vector<Real>& x,
                           std::vector<std::vector<Real>> phases, const LnPhi& reference)
    : lnPhi_(std::move(lnPhi)), x_(x), d_(x.size(), 0.0L), phases_(std::move(phases)) {
  for (Real& e : x_) e = e >= kTrace ? e : 0.0L;
  const Real s = judgeTotal(x_);
  for (Real& e : x_) e /= s;
  const std::vector<Real> lp = reference ? reference(x_, 0) : lnPhi_(x_, 0);
  for (std::size_t i = 0; i < x_.size(); ++i) {
    if (x_[i] > 0.0L) d_[i] = std::log(x_[i]) + lp[i];
  }
}

TangentPlane::TangentPlane(const pr_reference::Cubic& eos, const std::vector<Real>& x,
                           std::vector<std::vector<Real>> phases)
    : TangentPlane(
          [&eos](const std::vector<Real>& w, int root) { return eos.lnPhi(w, nullptr, root); }, x,
          std::move(phases)) {
  eos_ = &eos;
}

Least TangentPlane::least() {
  if (eos_ != nullptr) return least(pr_reference::startingTrials(*eos_, x_, 1e-4L), true);
  // A plane of another model: no Wilson estimates, each component nearly pure.
  std::vector<std::vector<Real>> starts;
  for (std::size_t j = 0; j < x_.size(); ++j) {
    std::vector<Real> w(x_.size(), 1e-4L);
    w[j] = 1.0L;
    starts.push_back(w);
  }
  return least(starts, true);
}

Least TangentPlane::least(const std::vector<std::vector<Real>>& starts, bool everyRoot) {
  least_ = {};
  const std::size_t n = x_.size();
  std::vector<std::vector<Real>> trials = starts;
  for (const std::vector<Real>& p : phases_) trials.push_back(p);
  for (const std::vector<Real>& t : trials) {
    descend(t, 0);
    if (everyRoot) {
      descend(t, 1);
      descend(t, 2);
    }
  }
  // Each grid point's distance and where its amounts start in POINTS (one list for all).
  std::vector<std::pair<Real, std::size_t>> grid;
  std::vector<Real> points;
  const auto add = [&](const std::vector<Real>& w) {
    const Real t = tpd(w);
    grid.emplace_back(t, points.size());
    points.insert(points.end(), w.begin(), w.end());
  };
  std::vector<Real> point(n);
  std::vector<std::size_t> held;
  for (std::size_t i = 0; i < n; ++i) {
    if (x_[i] > 0.0L) held.push_back(i);
  }
  if (held.size() <= 3) {
    constexpr int kSteps = 40;
    while (held.size() < 3) held.push_back(held.back());
    for (int a = 0; a <= kSteps; ++a) {
      for (int b = 0; a + b <= kSteps; ++b) {
        point.assign(n, 0.0L);
        point[held[0]] += (a + 0.01L) / kSteps;
        point[held[1]] += (b + 0.01L) / kSteps;
        point[held[2]] += (kSteps - a - b + 0.01L) / kSteps;
        add(point);
      }
    }
  } else {
    std::vector<std::vector<Real>> ends = trials;
    for (std::size_t j = 0; j < n; ++j) {
      std::vector<Real> w(n, 0.0L);
      w[j] = 1.0L;
      ends.push_back(w);
    }
    for (std::vector<Real> e : ends) {
      const Real s = judgeTotal(e);
      if (!(s > 0.0L)) continue;
      for (Real& v : e) v /= s;
      for (int step = 1; step < 20; ++step) {
        for (std::size_t i = 0; i < n; ++i) point[i] = x_[i] + (e[i] - x_[i]) * step / 20.0L;
        add(point);
      }
    }
  }
  std::sort(grid.begin(), grid.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t g = 0; g < grid.size() && g < 6; ++g) {
    const auto from = points.begin() + static_cast<std::ptrdiff_t>(grid[g].second);
    descend(std::vector<Real>(from, from + static_cast<std::ptrdiff_t>(n)), 0);
  }
  return least_;
}

// W restricted to the components of X and normalised; false when nothing is left.
bool TangentPlane::restrict(std::vector<Real>& w) const {
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (!(x_[i] > 0.0L)) {
      w[i] = 0.0L;
    } else if (!(w[i] > 1e-300L)) {
      w[i] = 1e-300L;
    }
  }
  const Real s = judgeTotal(w);
  if (!(s > 0.0L)) return false;
  for (Real& e : w) e /= s;
  return true;
}

bool TangentPlane::away(const std::vector<Real>& w) const {
  for (const std::vector<Real>& p : phases_) {
    Real d = 0.0L;
    for (std::size_t i = 0; i < w.size(); ++i) d = std::max(d, std::fabs(w[i] - p[i]));
    if (d < kAway) return false;
  }
  return true;
}

// ln phi of W on ROOT into OUT: the equation's own without a list made per call.
void TangentPlane::lnPhiAt(const std::vector<Real>& w, int root, std::vector<Real>& out) const {
  if (eos_ != nullptr) {
    eos_->lnPhiInto(w, out, nullptr, root);
  } else {
    out = lnPhi_(w, root);
  }
}

// The distance of the trial W on the root of least Gibbs energy, recorded.
Real TangentPlane::tpd(const std::vector<Real>& w) {
  trial_ = w;
  if (!restrict(trial_)) return 0.0L;
  lnPhiAt(trial_, 0, lpTrial_);
  return record(trial_, lpTrial_);
}

// The distance of the restricted trial W whose ln phi on the root of least Gibbs energy is LP,
// recorded.
Real TangentPlane::record(const std::vector<Real>& w, const std::vector<Real>& lp) {
  Real t = 0.0L;
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (w[i] > 0.0L) t += w[i] * (std::log(w[i]) + lp[i] - d_[i]);
  }
  least_.anywhere = std::min(least_.anywhere, t);
  const bool distinct = away(w);
  if (!distinct) least_.near = std::min(least_.near, t);
  if (t < least_.away && distinct) {
    least_.away = t;
    least_.at = w;
  }
  return t;
}

// Successive substitution W_i = exp(d_i - ln phi_i(w)) from W, ln phi on ROOT; every iterate is
// a trial (its distance taken on the root of least Gibbs energy, which is never above another
// root's).
void TangentPlane::descend(std::vector<Real> w, int root) {
  for (int pass = 0; pass < 300; ++pass) {
    if (!restrict(w)) return;
    lnPhiAt(w, 0, lpLeast_);
    record(w, lpLeast_);
    if (root != 0) lnPhiAt(w, root, lpRoot_);
    const std::vector<Real>& lp = root == 0 ? lpLeast_ : lpRoot_;
    std::vector<Real>& next = next_;
    next.assign(w.size(), 0.0L);
    for (std::size_t i = 0; i < w.size(); ++i) {
      if (x_[i] > 0.0L) next[i] = std::exp(d_[i] - lp[i]);
    }
    const Real s = judgeTotal(next);
    if (!(s > 0.0L) || !std::isfinite(s)) return;
    Real change = 0.0L;
    for (std::size_t i = 0; i < w.size(); ++i) {
      next[i] /= s;
      change = std::max(change, std::fabs(next[i] - w[i]));
    }
    w = next;
    if (change < 1e-13L) break;
  }
  tpd(w);
}

// tm of the trial amounts W and its gradient in alpha = 2 sqrt(W) into GRADIENT when given.
Real TangentPlane::modifiedDistance(const std::vector<Real>& w,
                                    std::vector<Real>* gradient) const {
  const std::vector<Real> lp = lnPhi_(judgeNormalised(w), 0);
  Real t = 1.0L;
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (!(x_[i] > 0.0L) || !(w[i] > 0.0L)) {
      if (gradient != nullptr) (*gradient)[i] = 0.0L;
      continue;
    }
    const Real g = std::log(w[i]) + lp[i] - d_[i];
    t += w[i] * (g - 1.0L);
    if (gradient != nullptr) (*gradient)[i] = std::sqrt(w[i]) * g;
  }
  return t;
}

// BFGS in alpha = 2 sqrt(W) with a backtracking line search from the amounts W (in/out); tm at
// the end.
Real TangentPlane::quasiNewton(std::vector<Real>& w) const {
  const std::size_t n = w.size();
  std::vector<Real> a(n), g(n), gNew(n), aNew(n), wNew(n), s(n), y(n), dir(n);
  for (std::size_t i = 0; i < n; ++i) a[i] = 2.0L * std::sqrt(w[i]);
  std::vector<std::vector<Real>> h(n, std::vector<Real>(n, 0.0L));  // inverse Hessian estimate
  for (std::size_t i = 0; i < n; ++i) h[i][i] = 1.0L;
  const auto largest = [](const std::vector<Real>& v) {
    Real m = 0.0L;
    for (const Real e : v) m = std::max(m, std::fabs(e));
    return m;
  };
  Real f = modifiedDistance(w, &g);
  for (int it = 0; it < 500 && largest(g) > 1e-13L; ++it) {
    for (std::size_t i = 0; i < n; ++i) {
      dir[i] = 0.0L;
      for (std::size_t j = 0; j < n; ++j) dir[i] -= h[i][j] * g[j];
    }
    Real slope = 0.0L;
    for (std::size_t i = 0; i < n; ++i) slope += dir[i] * g[i];
    if (slope >= 0.0L) {  // not a descent direction: restart from steepest descent
      for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) h[i][j] = i == j ? 1.0L : 0.0L;
        dir[i] = -g[i];
      }
      slope = 0.0L;
      for (std::size_t i = 0; i < n; ++i) slope -= g[i] * g[i];
    }
    Real step = 1.0L, fNew = f;
    for (int k = 0; k < 60; ++k, step *= 0.5L) {
      for (std::size_t i = 0; i < n; ++i) {
        aNew[i] = x_[i] > 0.0L ? std::max(a[i] + step * dir[i], 1e-30L) : 0.0L;
        wNew[i] = aNew[i] * aNew[i] / 4.0L;
      }
      fNew = modifiedDistance(wNew, &gNew);
      if (fNew <= f + 1e-4L * step * slope) break;
    }
    Real sy = 0.0L;
    for (std::size_t i = 0; i < n; ++i) {
      s[i] = aNew[i] - a[i];
      y[i] = gNew[i] - g[i];
      sy += s[i] * y[i];
    }
    if (sy > 1e-30L) {
      std::vector<Real> hy(n, 0.0L);
      Real yhy = 0.0L;
      for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) hy[i] += h[i][j] * y[j];
        yhy += y[i] * hy[i];
      }
      for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
          h[i][j] += (sy + yhy) * s[i] * s[j] / (sy * sy) - (hy[i] * s[j] + s[i] * hy[j]) / sy;
        }
      }
    }
    a = aNew;
    w = wNew;
    g = gNew;
    f = fNew;
  }
  return f;
}

Stationary TangentPlane::stationary(std::vector<Real> w) const {
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (!(x_[i] > 0.0L)) w[i] = 0.0L;
  }
  // Successive substitution first: ln W_i = d_i - ln phi_i(w).
  for (int k = 0; k < 15; ++k) {
    const std::vector<Real> lp = lnPhi_(judgeNormalised(w), 0);
    for (std::size_t i = 0; i < w.size(); ++i) {
      w[i] = x_[i] > 0.0L ? std::exp(d_[i] - lp[i]) : 0.0L;
    }
  }
  Stationary p;
  p.tm = quasiNewton(w);
  p.w = judgeNormalised(w);
  Real off = 0.0L;
  for (std::size_t i = 0; i < w.size(); ++i) off = std::max(off, std::fabs(p.w[i] - x_[i]));
  p.trivial = off < 1e-4L;
  return p;
}

std::string Verdict::faults(Real balanceTolerance) const {
  std::ostringstream o;
  if (!balanced(balanceTolerance)) o << "balance off by " << static_cast<double>(balance) << "; ";
  if (singlePhaseOfUnstableFeed()) {
    o << "a single phase of a feed that splits; ";
  } else if (lacksPhase()) {
    o << "a phase missing; ";
  }
  if (unconverged()) o << "not converged; ";
  if (aboveSinglePhase()) {
    o << "Gibbs energy " << static_cast<double>(aboveFeed) << " above the feed as one phase; ";
  }
  if (lacksPhase()) {
    o << "least distance " << static_cast<double>(away) << " at (";
    for (const Real e : missing) o << " " << static_cast<double>(e);
    o << " ); ";
  }
  return o.str();
}

Real balanceOff(const std::vector<Real>& z, const std::vector<Phase>& phases) {
  const Real feed = judgeTotal(z);
  Real off = 0.0L;
  for (std::size_t i = 0; i < z.size(); ++i) {
    Real held = 0.0L;
    for (const Phase& p : phases) held += p.amount * p.x[i];
    off = std::max(off, std::fabs(held - z[i] / feed));
  }
  return off;
}

Verdict judge(const pr_reference::Cubic& eos, const std::vector<Real>& z,
              const std::vector<Phase>& phases, bool everyRoot) {
  Verdict v;
  std::vector<std::vector<Real>> all;
  Real amounts = 0.0L;
  for (const Phase& p : phases) {
    amounts += p.amount;
    if (p.amount > 1e-12L) all.push_back(p.x);
  }
  v.phases = all.size();
  v.amounts = std::fabs(amounts - 1.0L);
  v.balance = balanceOff(z, phases);
  for (const std::vector<Real>& x : all) {
    TangentPlane plane(eos, x, all);
    const Least l = everyRoot
                        ? plane.least()
                        : plane.least(pr_reference::startingTrials(eos, plane.x(), 1e-4L), false);
    if (l.away < v.away) {
      v.away = l.away;
      v.missing = l.at;
    }
    v.anywhere = std::min(v.anywhere, l.anywhere);
    v.near = std::min(v.near, l.near);
  }
  if (!v.lacksPhase()) v.missing.clear();
  if (v.phases > 1) v.aboveFeed = judgeAboveFeed(eos, z, phases);
  return v;
}

bool unstable(const pr_reference::Cubic& eos, const std::vector<Real>& z, Real tolerance) {
  TangentPlane plane(eos, z, {z});
  return plane.least().anywhere < -tolerance;
}

std::string describe(const std::vector<Phase>& phases) {
  std::ostringstream o;
  o.precision(9);
  for (const Phase& p : phases) {
    o << static_cast<double>(p.amount) << " (";
    for (const Real e : p.x) o << " " << static_cast<double>(e);
    o << " ) ";
  }
  return o.str();
}

}  // namespace phase_judge
