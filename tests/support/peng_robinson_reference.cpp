// The independent cubic equilibrium (Peng-Robinson or Soave-Redlich-Kwong) of the multiphase
// flash tests.
#include "support/peng_robinson_reference.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace pr_reference {
namespace {

constexpr Real kR = 8.314471L;
constexpr Real kOmegaA = 0.457235529L;
constexpr Real kOmegaB = 0.077796074L;
constexpr Real kCriticalZ = 0.307401L;  // Zc of the one fluid
constexpr Real kSqrt2 = std::numbers::sqrt2_v<Real>;

// The real roots above B of Z^3 + a2 Z^2 + a1 Z + a0 = 0 (trigonometric or Cardano form,
// each polished by Newton steps). At most three, held in place: the judge solves the cubic at
// every trial composition, and a list on the heap each time cost more than the arithmetic.
struct CubicRoots {
  std::array<Real, 3> z{};
  std::size_t count = 0;
  const Real* begin() const { return z.data(); }
  const Real* end() const { return z.data() + count; }
  void push_back(Real v) { z[count++] = v; }
};

CubicRoots cubicRoots(Real a2, Real a1, Real a0, Real b) {
  const Real q = (a2 * a2 - 3.0L * a1) / 9.0L;
  const Real r = (2.0L * a2 * a2 * a2 - 9.0L * a2 * a1 + 27.0L * a0) / 54.0L;
  CubicRoots roots;
  if (r * r < q * q * q) {
    const Real theta = std::acos(std::clamp(r / std::sqrt(q * q * q), -1.0L, 1.0L));
    for (int k = 0; k < 3; ++k) {
      roots.push_back(-2.0L * std::sqrt(q) *
                          std::cos((theta + 2.0L * std::numbers::pi_v<Real> * k) / 3.0L) -
                      a2 / 3.0L);
    }
  } else {
    const Real s = -std::copysign(std::cbrt(std::fabs(r) + std::sqrt(r * r - q * q * q)), r);
    roots.push_back(s + (s != 0.0L ? q / s : 0.0L) - a2 / 3.0L);
  }
  CubicRoots out;
  for (Real z : roots) {
    for (int it = 0; it < 8; ++it) {
      const Real f = ((z + a2) * z + a1) * z + a0;
      const Real df = (3.0L * z + 2.0L * a2) * z + a1;
      if (df == 0.0L) break;
      z -= f / df;
    }
    if (z > b) out.push_back(z);
  }
  return out;
}

// The slope m(w) of sqrt(alpha) = 1 + m (1 - sqrt(T / Tc)) of the form.
Real alphaSlope(Form form, Real w) {
  if (form == Form::SoaveRedlichKwong) return 0.480L + 1.574L * w - 0.176L * w * w;
  return w < 0.39849L ? 0.37464L + 1.54226L * w - 0.26992L * w * w
                      : 0.379642L + 1.48503L * w - 0.164423L * w * w + 0.016666L * w * w * w;
}

Real sum(const std::vector<Real>& v) {
  Real s = 0.0L;
  for (Real x : v) s += x;
  return s;
}

std::vector<Real> normalised(std::vector<Real> v) {
  const Real s = sum(v);
  for (Real& x : v) x /= s;
  return v;
}

}  // namespace

std::vector<std::vector<Real>> startingTrials(const Cubic& eos, const std::vector<Real>& x,
                                              Real trace) {
  const std::size_t n = x.size();
  const std::vector<Real> k = eos.wilson();
  std::vector<std::vector<Real>> starts;
  std::vector<Real> up(n), down(n);
  for (std::size_t i = 0; i < n; ++i) {
    up[i] = x[i] * k[i];
    down[i] = x[i] / k[i];
  }
  starts.push_back(up);
  starts.push_back(down);
  for (std::size_t j = 0; j < n; ++j) {
    std::vector<Real> pure(n, trace);
    pure[j] = 1.0L;
    starts.push_back(pure);
  }
  return starts;
}

namespace {

// The tangent-plane distance test of phase X: the least tm = 1 + sum W (ln W + ln phi(w) -
// d - 1) over trial phases started from the Wilson estimates either way and from each pure
// component, each converged by successive substitution on the root of least Gibbs energy and
// again held to the vapour root and to the liquid root (a dense trial the free descent carries
// to the vapour root can be a phase of its own), the trivial solution left out; tm is taken on
// the root of least Gibbs energy.
struct Trial {
  Real tm = std::numeric_limits<Real>::max();
  std::vector<Real> w;
};

Trial stability(const Cubic& eos, const std::vector<Real>& x) {
  const std::size_t n = x.size();
  const std::vector<Real> lx = eos.lnPhi(x);
  // No usable root at the phase itself (water far below its triple point): no verdict.
  if (lx.size() != n) return {std::numeric_limits<Real>::quiet_NaN(), {}};
  std::vector<Real> d(n);
  for (std::size_t i = 0; i < n; ++i) d[i] = std::log(x[i]) + lx[i];
  Trial best;
  // The iterate normalised and its ln phi, lists kept from step to step.
  std::vector<Real> wStep, lw, lnW;
  for (const std::vector<Real>& start : startingTrials(eos, x, 1e-10L)) {
    for (int root = 0; root < 3; ++root) {
      std::vector<Real> w = start;
      // ln w kept beside w: each step's ln w is d - ln phi, its exponential the next w.
      lnW.resize(n);
      for (std::size_t i = 0; i < n; ++i) lnW[i] = std::log(w[i]);
      bool rooted = true;
      for (int it = 0; it < 5000; ++it) {
        wStep = w;
        const Real s = sum(wStep);
        for (Real& e : wStep) e /= s;
        eos.lnPhiInto(wStep, lw, nullptr, root);
        // A trial the cubic gives no usable root for is no trial.
        if (lw.size() != n) {
          rooted = false;
          break;
        }
        Real change = 0.0L;
        for (std::size_t i = 0; i < n; ++i) {
          const Real lnNext = d[i] - lw[i];
          change = std::max(change, std::fabs(lnNext - lnW[i]));
          lnW[i] = lnNext;
          w[i] = std::exp(lnNext);
        }
        if (change < 1e-14L) break;
      }
      if (!rooted) continue;
      const std::vector<Real> wn = normalised(w);
      Real distance = 0.0L;
      for (std::size_t i = 0; i < n; ++i) distance = std::max(distance, std::fabs(wn[i] - x[i]));
      if (distance < 1e-6L) continue;  // the trivial solution
      eos.lnPhiInto(wn, lw);
      if (lw.size() != n) continue;
      Real tm = 1.0L;
      for (std::size_t i = 0; i < n; ++i) tm += w[i] * (std::log(w[i]) + lw[i] - d[i] - 1.0L);
      if (tm < best.tm) best = {tm, wn};
    }
  }
  return best;
}

// The phase amounts at fixed E (E[i][k] = phi of phase 0 / phi of phase k): the minimum of
// Q over beta >= 0 by Newton steps on the phases that are present or want to be, with a
// backtracking line search that keeps the amounts at or above 0.
void phaseAmounts(const std::vector<Real>& z, const std::vector<std::vector<Real>>& e,
                  std::vector<Real>& beta) {
  const std::size_t n = z.size(), np = beta.size();
  const auto q = [&](const std::vector<Real>& b) {
    Real v = sum(b);
    for (std::size_t i = 0; i < n; ++i) {
      Real t = 0.0L;
      for (std::size_t k = 0; k < np; ++k) t += b[k] * e[i][k];
      if (!(t > 0.0L)) return std::numeric_limits<Real>::infinity();
      v -= z[i] * std::log(t);
    }
    return v;
  };
  Real lastMoved = std::numeric_limits<Real>::infinity();
  for (int it = 0; it < 500; ++it) {
    std::vector<Real> g(np, 1.0L);
    std::vector<std::vector<Real>> h(np, std::vector<Real>(np, 0.0L));
    for (std::size_t i = 0; i < n; ++i) {
      Real t = 0.0L;
      for (std::size_t k = 0; k < np; ++k) t += beta[k] * e[i][k];
      for (std::size_t k = 0; k < np; ++k) {
        g[k] -= z[i] * e[i][k] / t;
        for (std::size_t l = 0; l < np; ++l) h[k][l] += z[i] * e[i][k] * e[i][l] / (t * t);
      }
    }
    std::vector<std::size_t> free;
    for (std::size_t k = 0; k < np; ++k) {
      if (beta[k] > 0.0L || g[k] < 0.0L) free.push_back(k);
    }
    const std::size_t nf = free.size();
    // Gaussian elimination with partial pivoting on the free block.
    std::vector<std::vector<Real>> m(nf, std::vector<Real>(nf + 1));
    for (std::size_t r = 0; r < nf; ++r) {
      for (std::size_t c = 0; c < nf; ++c) m[r][c] = h[free[r]][free[c]];
      m[r][nf] = -g[free[r]];
    }
    for (std::size_t p = 0; p < nf; ++p) {
      std::size_t piv = p;
      for (std::size_t r = p + 1; r < nf; ++r) {
        if (std::fabs(m[r][p]) > std::fabs(m[piv][p])) piv = r;
      }
      std::swap(m[p], m[piv]);
      for (std::size_t r = p + 1; r < nf; ++r) {
        const Real f = m[r][p] / m[p][p];
        for (std::size_t c = p; c <= nf; ++c) m[r][c] -= f * m[p][c];
      }
    }
    std::vector<Real> step(np, 0.0L);
    for (std::size_t p = nf; p-- > 0;) {
      Real v = m[p][nf];
      for (std::size_t c = p + 1; c < nf; ++c) v -= m[p][c] * step[free[c]];
      step[free[p]] = v / m[p][p];
    }
    Real slope = 0.0L;
    for (std::size_t k = 0; k < np; ++k) slope += g[k] * step[k];
    if (!(slope < 0.0L)) break;  // no descent left: the minimum to working precision
    // A short step whose decrease of Q lies below what Q's own rounding can show is taken
    // whole: the line search could only judge the rounding there.
    Real longest = 0.0L;
    for (std::size_t k = 0; k < np; ++k) longest = std::max(longest, std::fabs(step[k]));
    const bool measurable = -slope > 1e-24L || longest > 1e-8L;
    const Real q0 = measurable ? q(beta) : 0.0L;
    Real a = 1.0L;
    std::vector<Real> next(np);
    for (int cut = 0; cut < 200; ++cut) {
      for (std::size_t k = 0; k < np; ++k) next[k] = std::max(beta[k] + a * step[k], 0.0L);
      if (!measurable || q(next) <= q0 + 1e-4L * a * slope) break;
      a *= 0.5L;
    }
    Real moved = 0.0L;
    for (std::size_t k = 0; k < np; ++k) moved = std::max(moved, std::fabs(next[k] - beta[k]));
    beta = next;
    if (moved < 1e-19L) break;
    // Steps that no longer shrink at this size are the rounding's: the amounts are converged.
    // Near a critical point the Hessian's rounding kept them walking in their last digits for
    // some thirty steps, in every step of the split's substitution.
    if (moved < 1e-13L && moved >= 0.5L * lastMoved) break;
    lastMoved = moved;
  }
}

// The split of Z into the phases X (their compositions the start), by successive
// substitution: fugacity coefficients at the compositions, the amounts at those, the
// compositions x_ik = z_i E_ik / sum_m beta_m E_im again. Phases whose amount ends at 0 are
// dropped.
void split(const Cubic& eos, const std::vector<Real>& z, Phases& s) {
  const std::size_t n = z.size();
  for (int it = 0; it < 20000; ++it) {
    const std::size_t np = s.x.size();
    std::vector<std::vector<Real>> lp(np);
    for (std::size_t k = 0; k < np; ++k) lp[k] = eos.lnPhi(s.x[k], &s.z[k]);
    std::vector<std::vector<Real>> e(n, std::vector<Real>(np));
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t k = 0; k < np; ++k) e[i][k] = std::exp(lp[0][i] - lp[k][i]);
    }
    phaseAmounts(z, e, s.beta);
    Real change = 0.0L;
    for (std::size_t k = 0; k < np; ++k) {
      std::vector<Real> x(n);
      for (std::size_t i = 0; i < n; ++i) {
        Real t = 0.0L;
        for (std::size_t m = 0; m < np; ++m) t += s.beta[m] * e[i][m];
        x[i] = z[i] * e[i][k] / t;
      }
      x = normalised(x);
      for (std::size_t i = 0; i < n; ++i) change = std::max(change, std::fabs(x[i] - s.x[k][i]));
      s.x[k] = x;
    }
    if (change < 1e-16L && it > 2) break;
  }
  for (std::size_t k = s.x.size(); k-- > 0;) {
    if (s.beta[k] <= 0.0L) {
      s.beta.erase(s.beta.begin() + static_cast<std::ptrdiff_t>(k));
      s.x.erase(s.x.begin() + static_cast<std::ptrdiff_t>(k));
      s.z.erase(s.z.begin() + static_cast<std::ptrdiff_t>(k));
    }
  }
  // A phase the solution carried onto another is one phase: the split is the same in every
  // property whatever the share between the two, so their amounts are summed (the acid gas
  // at 175 K and 2000 kPa ended with its liquid twice, 0.2997 + 0.1466 of the feed).
  for (std::size_t k = s.x.size(); k-- > 1;) {
    for (std::size_t m = 0; m < k; ++m) {
      Real apart = std::fabs(s.z[k] - s.z[m]);
      for (std::size_t i = 0; i < s.x[k].size(); ++i) {
        apart = std::max(apart, std::fabs(s.x[k][i] - s.x[m][i]));
      }
      if (apart < 1e-9L) {
        s.beta[m] += s.beta[k];
        s.beta.erase(s.beta.begin() + static_cast<std::ptrdiff_t>(k));
        s.x.erase(s.x.begin() + static_cast<std::ptrdiff_t>(k));
        s.z.erase(s.z.begin() + static_cast<std::ptrdiff_t>(k));
        break;
      }
    }
  }
}

}  // namespace

Cubic::Cubic(Form form, const std::vector<Component>& components, const std::vector<Real>& kij,
             Real t, Real p)
    : c_(components), kij_(kij), t_(t), p_(p) {
  const bool soave = form == Form::SoaveRedlichKwong;
  const Real c = std::cbrt(2.0L) - 1.0L;
  const Real omegaA = soave ? 1.0L / (9.0L * c) : kOmegaA;
  const Real omegaB = soave ? c / 3.0L : kOmegaB;
  d1_ = soave ? 1.0L : 1.0L + kSqrt2;
  d2_ = soave ? 0.0L : 1.0L - kSqrt2;
  spread_ = soave ? 1.0L : 2.0L * kSqrt2;
  u_ = soave ? 1.0L : 2.0L;
  w_ = soave ? 0.0L : -1.0L;
  criticalVolume_ = (soave ? 1.0L / 3.0L : kCriticalZ) / omegaB;
  for (const Component& comp : c_) {
    const Real m = alphaSlope(form, comp.omega);
    const Real s = 1.0L + m * (1.0L - std::sqrt(t_ / comp.tc));
    a_.push_back(omegaA * kR * kR * comp.tc * comp.tc / comp.pc * s * s);
    // a = ac s^2, ds/dT = -m / (2 sqrt(T Tc)).
    dlnA_.push_back(-m / (s * std::sqrt(t_ * comp.tc)));
    b_.push_back(omegaB * kR * comp.tc / comp.pc);
  }
  const std::size_t n = a_.size();
  aij_.resize(n * n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      aij_[i * n + j] = (1.0L - this->kij(i, j)) * std::sqrt(a_[i] * a_[j]);
    }
  }
}

Real Cubic::kij(std::size_t i, std::size_t j) const {
  if (i == j) return 0.0L;
  const std::size_t hi = std::max(i, j), lo = std::min(i, j);
  const std::size_t at = hi * (hi - 1) / 2 + lo;
  return at < kij_.size() ? kij_[at] : 0.0L;
}

std::vector<Real> Cubic::wilson() const {
  std::vector<Real> k;
  for (const Component& c : c_) {
    k.push_back(c.pc / p_ * std::exp(5.373L * (1.0L + c.omega) * (1.0L - c.tc / t_)));
  }
  return k;
}

std::vector<Real> Cubic::lnPhi(const std::vector<Real>& x, Real* zOut, int root) const {
  std::vector<Real> out;
  lnPhiInto(x, out, zOut, root);
  return out;
}

void Cubic::lnPhiInto(const std::vector<Real>& x, std::vector<Real>& best, Real* zOut,
                      int root) const {
  const std::size_t n = a_.size();
  Real a = 0.0L, b = 0.0L;
  // The lists of one thread's calls, kept from call to call.
  thread_local std::vector<Real> sa, out;
  sa.assign(n, 0.0L);
  for (std::size_t i = 0; i < n; ++i) {
    b += x[i] * b_[i];
    for (std::size_t j = 0; j < n; ++j) {
      const Real aij = aij_[i * n + j];
      sa[i] += x[j] * aij;
      a += x[i] * x[j] * aij;
    }
  }
  const Real aa = a * p_ / (kR * kR * t_ * t_), bb = b * p_ / (kR * t_);
  // The cubic in Z, with u = d1 + d2 and w = d1 d2.
  const CubicRoots roots =
      cubicRoots((u_ - 1.0L) * bb - 1.0L, aa + (w_ - u_) * bb * bb - u_ * bb,
                 -(aa * bb + w_ * bb * bb + w_ * bb * bb * bb), bb);
  // Each root's ln(phi) is written into OUT; the best so far is copied into BEST.
  best.clear();
  Real bestG = std::numeric_limits<Real>::max();
  for (Real z : roots) {
    if (root == 1 && z < *std::max_element(roots.begin(), roots.end())) continue;
    if (root == 2 && z > *std::min_element(roots.begin(), roots.end())) continue;
    const Real lg = std::log((z + d1_ * bb) / (z + d2_ * bb));
    // The same for every component: taken once (the library's log is a call each time).
    const Real lzb = std::log(z - bb);
    out.resize(n);
    Real g = 0.0L;
    for (std::size_t i = 0; i < n; ++i) {
      out[i] = b_[i] / b * (z - 1.0L) - lzb -
               aa / (spread_ * bb) * (2.0L * sa[i] / a - b_[i] / b) * lg;
      g += x[i] * out[i];
    }
    if (g < bestG) {
      bestG = g;
      best.assign(out.begin(), out.end());
      if (zOut != nullptr) *zOut = z;
    }
  }
}

Cubic::MixedTerms Cubic::mixed(const std::vector<Real>& x) const {
  const std::size_t n = a_.size();
  Real a = 0.0L, at = 0.0L, b = 0.0L;
  for (std::size_t i = 0; i < n; ++i) {
    b += x[i] * b_[i];
    for (std::size_t j = 0; j < n; ++j) {
      const Real aij = x[i] * x[j] * aij_[i * n + j];
      a += aij;
      at += aij * 0.5L * (dlnA_[i] + dlnA_[j]);
    }
  }
  return {a, at, b};
}

Real Cubic::phaseIdentification(const std::vector<Real>& x, int root) const {
  const auto [a, at, b] = mixed(x);
  Real z = 0.0L;
  lnPhi(x, &z, root);
  // P = RT/(v - b) - a/D, D = (v + d1 b)(v + d2 b), D' = 2v + (d1 + d2) b, D'' = 2.
  const Real v = z * kR * t_ / p_, vb = v - b;
  const Real d = (v + d1_ * b) * (v + d2_ * b), dd = 2.0L * v + u_ * b;
  const Real pT = kR / vb - at / d;
  const Real pV = -kR * t_ / (vb * vb) + a * dd / (d * d);
  const Real pVV = 2.0L * kR * t_ / (vb * vb * vb) + a * (2.0L * d - 2.0L * dd * dd) / (d * d * d);
  const Real pVT = -kR / (vb * vb) + at * dd / (d * d);
  return v * (pVT / pT - pVV / pV);
}

Real Cubic::volumeOverCovolume(const std::vector<Real>& x, int root) const {
  Real z = 0.0L;
  lnPhi(x, &z, root);
  return z * kR * t_ / (p_ * mixed(x).b);
}

Real Cubic::residualEnthalpy(const std::vector<Real>& x, int root, Real* zOut) const {
  const auto [a, at, b] = mixed(x);
  Real z = 0.0L;
  lnPhi(x, &z, root);
  if (zOut != nullptr) *zOut = z;
  const Real v = z * kR * t_ / p_;
  return kR * t_ * (z - 1.0L) +
         (t_ * at - a) / (spread_ * b) * std::log((v + d1_ * b) / (v + d2_ * b));
}

Real Cubic::residualEntropy(const std::vector<Real>& x, int root) const {
  const auto [a, at, b] = mixed(x);
  Real z = 0.0L;
  lnPhi(x, &z, root);
  const Real v = z * kR * t_ / p_;
  return kR * std::log(z - b * p_ / (kR * t_)) +
         at / (spread_ * b) * std::log((v + d1_ * b) / (v + d2_ * b));
}

Real Cubic::gibbs(const std::vector<Real>& n) const {
  const std::vector<Real> x = normalised(n);
  const std::vector<Real> lp = lnPhi(x);
  Real g = 0.0L;
  for (std::size_t i = 0; i < n.size(); ++i) {
    if (n[i] > 0.0L) g += n[i] * (std::log(x[i]) + lp[i]);
  }
  return g;
}

namespace {

// G/RT per mole of feed of the phases S (the root of least Gibbs energy in each).
Real gibbsOf(const Cubic& eos, const Phases& s) {
  Real g = 0.0L;
  for (std::size_t k = 0; k < s.x.size(); ++k) g += s.beta[k] * eos.gibbs(s.x[k]);
  return g;
}

// The split of Z with the trial phase W in place of one of the phases of S, each in turn: S
// becomes the one of least Gibbs energy when that lies below S's own. Whether it did.
bool replacePhase(const Cubic& eos, const std::vector<Real>& z, const std::vector<Real>& w,
                  Phases& s) {
  Real least = gibbsOf(eos, s) - 1e-12L;
  Phases best;
  for (std::size_t k = 0; k < s.x.size(); ++k) {
    Phases c = s;
    c.x[k] = w;
    c.z[k] = 0.0L;
    split(eos, z, c);
    const Real g = gibbsOf(eos, c);
    if (g < least) {
      least = g;
      best = c;
    }
  }
  if (best.x.empty()) return false;
  s = best;
  return true;
}

}  // namespace

Phases equilibrium(const Cubic& eos, const std::vector<Real>& z, Real* tm) {
  Phases s{{1.0L}, {z}, {0.0L}};
  eos.lnPhi(z, &s.z[0]);
  Trial trial;
  for (int round = 0; round < 6; ++round) {
    trial = stability(eos, s.x[0]);
    if (!(trial.tm < -1e-10L)) break;
    if (s.x.size() == z.size()) {
      // As many phases as components and still unstable: the split found first is a
      // metastable one (methane / hydrogen sulphide at 190 K and 4053 kPa, from the feed 0.5 /
      // 0.5, reaches the hydrogen sulphide-rich liquid beside the vapour, while the two
      // liquids lie lower). The trial takes the place of the phase whose exchange lowers the
      // Gibbs energy most.
      if (!replacePhase(eos, z, trial.w, s)) break;
      continue;
    }
    // The new phase enters with a small amount; the others keep theirs in proportion.
    for (Real& b : s.beta) b *= 0.9L;
    s.beta.push_back(0.1L);
    s.x.push_back(trial.w);
    s.z.push_back(0.0L);
    split(eos, z, s);
  }
  if (tm != nullptr) *tm = trial.tm;
  return s;
}

}  // namespace pr_reference
