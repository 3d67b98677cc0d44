// The exact split of the tests' own long-double equation: Newton steps on the amounts of every
// phase but the first (the first holds the rest of the feed), the equations ln f_i of each phase
// minus ln f_i of the first, the Jacobian by central differences in long double; and how far an
// answer's phase amounts lie from it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"

namespace exact_split {

using phase_judge::Real;

struct Split {
  std::vector<Real> beta;
  std::vector<std::vector<Real>> x;
  Real residual = 0.0L;  // the largest |ln f_i difference| left
};

inline std::vector<Real> fractions(const std::vector<Real>& n) {
  Real s = 0.0L;
  for (const Real v : n) s += v;
  std::vector<Real> x(n.size());
  for (std::size_t i = 0; i < n.size(); ++i) x[i] = n[i] / s;
  return x;
}

// The fugacity differences of the amounts U (phases 1.. P-1, component-major per phase) of the
// feed Z; empty where an amount is not positive.
inline std::vector<Real> fugacityDifferences(const pr_reference::Cubic& eos,
                                             const std::vector<Real>& z, std::size_t phases,
                                             const std::vector<Real>& u) {
  const std::size_t n = z.size();
  std::vector<Real> first(z);
  for (std::size_t k = 1; k < phases; ++k) {
    for (std::size_t i = 0; i < n; ++i) first[i] -= u[(k - 1) * n + i];
  }
  for (const Real v : first) {
    if (!(v > 0.0L)) return {};
  }
  const std::vector<Real> x0 = fractions(first);
  const std::vector<Real> lp0 = eos.lnPhi(x0);
  std::vector<Real> f;
  for (std::size_t k = 1; k < phases; ++k) {
    const std::vector<Real> nk(u.begin() + static_cast<std::ptrdiff_t>((k - 1) * n),
                               u.begin() + static_cast<std::ptrdiff_t>(k * n));
    for (const Real v : nk) {
      if (!(v > 0.0L)) return {};
    }
    const std::vector<Real> xk = fractions(nk);
    const std::vector<Real> lpk = eos.lnPhi(xk);
    for (std::size_t i = 0; i < n; ++i) {
      f.push_back(std::log(xk[i]) + lpk[i] - std::log(x0[i]) - lp0[i]);
    }
  }
  return f;
}

// A x = B by elimination with partial pivoting; false where A is singular.
inline bool solve(std::vector<std::vector<Real>> a, std::vector<Real>& b) {
  const std::size_t m = b.size();
  for (std::size_t c = 0; c < m; ++c) {
    std::size_t piv = c;
    for (std::size_t r = c + 1; r < m; ++r) {
      if (std::fabs(a[r][c]) > std::fabs(a[piv][c])) piv = r;
    }
    if (!(std::fabs(a[piv][c]) > 0.0L)) return false;
    std::swap(a[piv], a[c]);
    std::swap(b[piv], b[c]);
    for (std::size_t r = c + 1; r < m; ++r) {
      const Real f = a[r][c] / a[c][c];
      for (std::size_t j = c; j < m; ++j) a[r][j] -= f * a[c][j];
      b[r] -= f * b[c];
    }
  }
  for (std::size_t c = m; c-- > 0;) {
    for (std::size_t j = c + 1; j < m; ++j) b[c] -= a[c][j] * b[j];
    b[c] /= a[c][c];
  }
  return true;
}

inline Real largest(const std::vector<Real>& v) {
  Real m = 0.0L;
  for (const Real e : v) m = std::max(m, std::fabs(e));
  return m;
}

// The split of Z into the phases of START converged by Newton steps (each halved until every
// amount stays positive and the residual falls), to a residual of 1e-15 or kExactSplitSteps
// steps; a START of one phase is the feed. Near a critical point a whole step from a start some
// way off raises the largest difference before it lowers it, so the steps are cut to a
// sixteenth or a sixty-fourth and creep: a lean gas 0.05 % below its critical pressure took 57
// steps from the tests' equilibrium (V 0.730) to the split (V 0.677), and after 40 it still lay
// 3.6e-7 apart in ln f with V at 0.695. A caller holds an answer to the split only where the
// residual says it converged.
inline constexpr int kExactSplitSteps = 200;

inline Split exactSplit(const pr_reference::Cubic& eos, const std::vector<Real>& z,
                        const pr_reference::Phases& start) {
  const std::size_t n = z.size(), phases = start.beta.size();
  if (phases == 1) return {{1.0L}, {z}, 0.0L};  // one phase: the feed
  std::vector<Real> u;
  for (std::size_t k = 1; k < phases; ++k) {
    for (std::size_t i = 0; i < n; ++i) u.push_back(start.beta[k] * start.x[k][i]);
  }
  std::vector<Real> f = fugacityDifferences(eos, z, phases, u);
  for (int step = 0; step < kExactSplitSteps && !f.empty() && largest(f) > 1e-15L; ++step) {
    const std::size_t m = u.size();
    std::vector<std::vector<Real>> jac(m, std::vector<Real>(m));
    for (std::size_t c = 0; c < m; ++c) {
      const Real h = 1e-7L * u[c];
      std::vector<Real> up(u), down(u);
      up[c] += h;
      down[c] -= h;
      const std::vector<Real> fu = fugacityDifferences(eos, z, phases, up);
      const std::vector<Real> fd = fugacityDifferences(eos, z, phases, down);
      if (fu.empty() || fd.empty()) return {};
      for (std::size_t r = 0; r < m; ++r) jac[r][c] = (fu[r] - fd[r]) / (2.0L * h);
    }
    std::vector<Real> d(f);
    if (!solve(jac, d)) return {};
    Real scale = 1.0L;
    std::vector<Real> next, fn;
    for (int halving = 0; halving < 30; ++halving, scale /= 2.0L) {
      next = u;
      for (std::size_t c = 0; c < m; ++c) next[c] -= scale * d[c];
      fn = fugacityDifferences(eos, z, phases, next);
      if (!fn.empty() && largest(fn) < largest(f)) break;
    }
    if (fn.empty()) return {};
    u = next;
    f = fn;
  }
  if (f.empty()) return {};
  Split s;
  s.residual = largest(f);
  std::vector<Real> first(z);
  for (std::size_t k = 1; k < phases; ++k) {
    std::vector<Real> nk(u.begin() + static_cast<std::ptrdiff_t>((k - 1) * n),
                         u.begin() + static_cast<std::ptrdiff_t>(k * n));
    Real b = 0.0L;
    for (std::size_t i = 0; i < n; ++i) {
      first[i] -= nk[i];
      b += nk[i];
    }
    s.beta.push_back(b);
    s.x.push_back(fractions(nk));
  }
  Real b0 = 0.0L;
  for (const Real v : first) b0 += v;
  s.beta.insert(s.beta.begin(), b0);
  s.x.insert(s.x.begin(), fractions(first));
  return s;
}

// The largest mole-fraction difference of two phases.
inline Real apart(const std::vector<Real>& a, const std::vector<Real>& b) {
  Real d = 0.0L;
  for (std::size_t i = 0; i < a.size(); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
  return d;
}

// The largest difference of a phase amount between the answer A and the exact split E, each
// phase of A taken with the phase of E nearest it in composition; infinite where the phase
// counts differ or two phases of A take one of E.
inline Real amountsApart(const std::vector<phase_judge::Phase>& a, const Split& e) {
  if (a.size() != e.beta.size()) return std::numeric_limits<Real>::infinity();
  std::vector<bool> taken(e.beta.size(), false);
  Real d = 0.0L;
  for (const phase_judge::Phase& p : a) {
    std::size_t best = 0;
    for (std::size_t k = 1; k < e.x.size(); ++k) {
      if (apart(p.x, e.x[k]) < apart(p.x, e.x[best])) best = k;
    }
    if (taken[best]) return std::numeric_limits<Real>::infinity();
    taken[best] = true;
    d = std::max(d, std::fabs(p.amount - e.beta[best]));
  }
  return d;
}

}  // namespace exact_split
