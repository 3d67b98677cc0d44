// Splits near a critical point of two of their phases through VFLASH on every checked route:
// the amounts of the phases against the exact split of the tests' own long-double equation.
// There the Gibbs energy surface between the phases is flat, so phases whose fugacities are a
// little apart pass the tangent-plane test while their amounts are far from the equilibrium's
// (the vapour 0.993 of the feed where the equation gives 0.917). Each answer is judged by the
// tests' own tangent-plane minimisation (support/phase_judge.hpp) and its phase amounts held
// within 1e-6 of the split converged here in long double by Newton steps on the fugacity
// differences.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace near_critical_amounts {

using mixture_maps::MapAnswer;
using mixture_maps::MapState;
using mixture_maps::MapSystem;
using phase_judge::Real;

// ---------------------------------------------------------------------------------------------
// The exact split: Newton steps on the amounts of every phase but the first (the first holds
// the rest of the feed), the equations ln f_i of each phase minus ln f_i of the first, the
// Jacobian by central differences in long double.
// ---------------------------------------------------------------------------------------------

struct Split {
  std::vector<Real> beta;
  std::vector<std::vector<Real>> x;
  Real residual = 0.0L;  // the largest |ln f_i difference| left
};

std::vector<Real> fractions(const std::vector<Real>& n) {
  Real s = 0.0L;
  for (const Real v : n) s += v;
  std::vector<Real> x(n.size());
  for (std::size_t i = 0; i < n.size(); ++i) x[i] = n[i] / s;
  return x;
}

// The fugacity differences of the amounts U (phases 1.. P-1, component-major per phase) of the
// feed Z; empty where an amount is not positive.
std::vector<Real> fugacityDifferences(const pr_reference::Cubic& eos, const std::vector<Real>& z,
                                      std::size_t phases, const std::vector<Real>& u) {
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
bool solve(std::vector<std::vector<Real>> a, std::vector<Real>& b) {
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

Real largest(const std::vector<Real>& v) {
  Real m = 0.0L;
  for (const Real e : v) m = std::max(m, std::fabs(e));
  return m;
}

// The split of Z into the phases of START converged by Newton steps (each halved until every
// amount stays positive and the residual falls), to a residual of 1e-15 or 40 steps.
Split exactSplit(const pr_reference::Cubic& eos, const std::vector<Real>& z,
                 const pr_reference::Phases& start) {
  const std::size_t n = z.size(), phases = start.beta.size();
  std::vector<Real> u;
  for (std::size_t k = 1; k < phases; ++k) {
    for (std::size_t i = 0; i < n; ++i) u.push_back(start.beta[k] * start.x[k][i]);
  }
  std::vector<Real> f = fugacityDifferences(eos, z, phases, u);
  for (int step = 0; step < 40 && !f.empty() && largest(f) > 1e-15L; ++step) {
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
Real apart(const std::vector<Real>& a, const std::vector<Real>& b) {
  Real d = 0.0L;
  for (std::size_t i = 0; i < a.size(); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
  return d;
}

// The largest difference of a phase amount between the answer A and the exact split E, each
// phase of A taken with the phase of E nearest it in composition; infinite where the phase
// counts differ or two phases of A take one of E.
Real amountsApart(const std::vector<phase_judge::Phase>& a, const Split& e) {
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

std::string stateText(const MapSystem& s, const MapState& st) {
  std::ostringstream o;
  o.precision(9);
  o << s.name << " at " << st.t << " K, " << st.p << " kPa, z";
  for (const double e : st.z) o << " " << e;
  return o.str();
}

// The checked routes: switch 41 (the three-phase route 2 and -1, the compare mode 3, the
// positive flash 1000) and the Gibbs flash (switch 45), with the set's liquid-liquid code.
struct Route {
  const char* name;
  std::int32_t switch41, switch45;
};
constexpr Route kRoutes[] = {
    {"41=2", 2, 0}, {"41=-1", -1, 0}, {"41=3", 3, 0}, {"41=1000", 1000, 0}, {"45=1", 0, 1},
};

// Each state of S on each checked route: status 0, the judge's stable equilibrium, and the
// phase amounts within 1e-6 of the exact split.
void expectExactAmounts(const MapSystem& s) {
  for (const MapState& st : s.states) {
    SCOPED_TRACE(stateText(s, st));
    const pr_reference::PengRobinson eos = mixture_maps::equationOf(s, st);
    // The feed as the library takes it: normalised.
    std::vector<Real> z(st.z.begin(), st.z.end());
    Real sum = 0.0L;
    for (const Real e : z) sum += e;
    for (Real& e : z) e /= sum;
    const Split exact = exactSplit(eos, z, pr_reference::equilibrium(eos, z));
    ASSERT_FALSE(exact.beta.empty());
    ASSERT_LT(exact.residual, 1e-13L);
    for (const Route& r : kRoutes) {
      SCOPED_TRACE(r.name);
      testing_support::TempDir dir;
      fixtures::buildProblem(
          dir.path(), exports_test::routedProblem("nearcrit", s.components, s.kij, st.t, st.p, st.z,
                                                  {true, r.switch41, r.switch45}));
      ASSERT_EQ(exports_test::openThroughExport(dir, "nearcrit"), 0);
      const MapAnswer a =
          mixture_maps::flashOnRoute(st, {r.name, r.switch41, r.switch45, true, false, true});
      PACLOS();
      EXPECT_EQ(a.ierr, 0);
      if (a.ierr != 0) continue;
      const phase_judge::Verdict v = mixture_maps::judgeAnswer(s, a);
      EXPECT_EQ(v.faults(1e-6L), "") << phase_judge::describe(a.phases);
      std::vector<phase_judge::Phase> e;
      for (std::size_t k = 0; k < exact.beta.size(); ++k) e.push_back({exact.beta[k], exact.x[k]});
      EXPECT_LE(amountsApart(a.phases, exact), 1e-6L)
          << "answer " << phase_judge::describe(a.phases) << "\nexact " << phase_judge::describe(e);
    }
  }
}

}  // namespace near_critical_amounts

using mixture_maps::MapSystem;
using near_critical_amounts::expectExactAmounts;

// A vapour and a liquid of the injection gas near their critical point: the three-phase route
// converged the split again only where its phases' ln f differed by more than 1e-5, and kept
// vapour amounts hundredths of the feed from the equation's split. The system is the injection
// gas with its true pair coefficients (fluid_systems::injectionGas); every expected amount is
// the exact split computed here on the same numbers.
TEST(NearCriticalAmounts, TwoPhasesOfTheInjectionGasOnEveryRoute) {
  testing_support::StopThrows stop;
  MapSystem s = mixture_maps::mapSystem(fluid_systems::injectionGas());
  s.states = {
      {620.251, 10943.04, {0.2782, 0.1768, 0.07158, 0.2725, 0.08804, 0.113}},
      {649.623, 11796.73, {0.1996, 0.2892, 0.07285, 0.184, 0.1717, 0.08273}},
      // Nearer the critical point (the phases' compressibility factors 0.762 and 0.790).
      {620.251, 10988.04, {0.2782, 0.1768, 0.07158, 0.2725, 0.08804, 0.113}},
  };
  expectExactAmounts(s);
}

// A vapour, a hydrocarbon liquid and water of the sour gas, the first two near their critical
// point: the positive flash answered the vapour 0.00969006 of the feed where the equation's
// split holds 0.0291661.
TEST(NearCriticalAmounts, ThreePhasesOfTheSourGasOnEveryRoute) {
  testing_support::StopThrows stop;
  MapSystem s = mixture_maps::mapSystem(fluid_systems::sourGas());
  s.states = {
      {234.737, 7800.11, {0.6269, 0.03968, 0.0428, 0.03138, 0.1002, 0.1591}},
      // The vapour 0.17 of the feed, and nearly gone.
      {234.737, 7750.0, {0.6269, 0.03968, 0.0428, 0.03138, 0.1002, 0.1591}},
      {234.737, 7825.0, {0.6269, 0.03968, 0.0428, 0.03138, 0.1002, 0.1591}},
  };
  expectExactAmounts(s);
}

}  // namespace
