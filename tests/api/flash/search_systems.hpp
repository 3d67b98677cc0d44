// The mixtures of the route tests' saturation searches: components from the fixtures'
// published constants and their pair coefficients, the tests' own equation for them
// (support/peng_robinson_reference.hpp), and the boundary of that equation's stable state.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace search_systems {

// A checked route of the searches: switch 41 and switch 45.
struct Route {
  std::int32_t switch41, switch45;
};
inline constexpr Route k2{2, 0}, k3{3, 0}, kPositive{1000, 0}, kMinus1{-1, 0}, kGibbs{0, 1};
inline const std::vector<Route> kCheckedRoutes{k2, k3, kPositive, kMinus1, kGibbs};

// A checked route in a set with liquid-liquid K-values or without, and its name in a trace.
struct RouteCase {
  Route route;
  bool liquidLiquid;
};
inline std::string describe(const RouteCase& r) {
  return "41 = " + std::to_string(r.route.switch41) + ", 45 = " + std::to_string(r.route.switch45) +
         (r.liquidLiquid ? "" : ", no liquid-liquid K-values");
}

struct SearchSystem {
  const char* name;
  std::vector<const char*> components;
  std::vector<double> kij;  // packed k(i, j), j < i, at i (i - 1) / 2 + j
  // The components with their constants, where they are not the fixtures' published ones of
  // the names above (a system of the tests' fluid systems: searchSystem).
  std::vector<fixtures::ComponentSpec> specs = {};
};

// The search system of the tests' fluid system F (one of its own, which live as long as the
// program).
inline SearchSystem searchSystem(const fluid_systems::FluidSystem& f) {
  SearchSystem s{f.name.c_str(), {}, f.kij, f.components};
  for (const fixtures::ComponentSpec& c : f.components) s.components.push_back(c.name.c_str());
  return s;
}

inline const SearchSystem kMethaneCarbonDioxideHeptaneWater =
    searchSystem(fluid_systems::methaneCarbonDioxideHeptaneWater());
inline const SearchSystem kStorageCarbonDioxide =
    searchSystem(fluid_systems::storageCarbonDioxide());

inline std::vector<fixtures::ComponentSpec> componentsOf(const SearchSystem& s) {
  if (!s.specs.empty()) return s.specs;
  std::vector<fixtures::ComponentSpec> c;
  for (const char* n : s.components) c.push_back(fixtures::publishedComponent(n));
  return c;
}

// The tests' own equation of FORM for the system S at T (K) and P (kPa).
inline pr_reference::Cubic equationOf(const SearchSystem& s, fixtures::CubicForm form, double t,
                                      double p) {
  std::vector<pr_reference::Component> c;
  for (const fixtures::ComponentSpec& e : componentsOf(s)) {
    c.push_back({e.criticalTemperature, e.criticalPressure, e.acentricFactor});
  }
  const pr_reference::Form f = form == fixtures::CubicForm::PengRobinson
                                   ? pr_reference::Form::PengRobinson
                                   : pr_reference::Form::SoaveRedlichKwong;
  return pr_reference::Cubic(f, c, {s.kij.begin(), s.kij.end()}, t, p);
}

// Whether the state at X of the varied variable lies on the split side of a boundary where
// the feed's stable state gains a phase: its equilibrium counts MORE phases, or, where it counts
// fewer, the stationary point reached from TRIAL on the tangent plane of its phases lies below
// it (tm < 0) and apart from each of them (no mole fraction within 1e-4 of a phase's). The
// equilibrium's stability test counts a split only once its distance is below its own
// tolerance, which near a critical point or a cricondenbar lies up to 1e-4 of T beyond the
// zero. TRIAL follows the stationary point while it stays below the plane.
inline bool splitSide(const pr_reference::Cubic& eos, const std::vector<pr_reference::Real>& feed,
                      std::size_t more, std::vector<pr_reference::Real>& trial) {
  const pr_reference::Phases e = pr_reference::equilibrium(eos, feed);
  if (e.beta.size() >= more) return true;
  const bool one = e.beta.size() == 1;
  using Plane = std::vector<std::vector<pr_reference::Real>>;
  const Plane plane = one ? Plane{feed} : e.x;
  const phase_judge::Stationary st =
      phase_judge::TangentPlane(eos, one ? feed : e.x[0], plane).stationary(trial);
  if (st.trivial || !(st.tm < 0.0L)) return false;
  for (const std::vector<pr_reference::Real>& phase : e.x) {
    pr_reference::Real apart = 0.0L;
    for (std::size_t i = 0; i < phase.size(); ++i) {
      apart = std::max(apart, std::fabs(st.w[i] - phase[i]));
    }
    if (apart < 1e-4L) return false;
  }
  trial = st.w;
  return true;
}

// Where the stable state of the feed Z changes its phase count between LO and HI of the
// pressure at T (FINDSP) or of the temperature at P, to WIDTH of the value: the phase count
// bisected, then carried on to where the incipient phase (the least phase at the count's split
// end) reaches a zero tangent-plane distance (splitSide), moved outward from the count's other
// end by 1e-9 to 1e-2 of the value and bisected. Fails the test when the bracket holds no
// change.
inline double phaseBoundary(const SearchSystem& s, fixtures::CubicForm form,
                            const std::vector<double>& z, bool findsP, double t, double p,
                            double lo, double hi, double width) {
  const std::vector<pr_reference::Real> feed(z.begin(), z.end());
  const auto equation = [&](double x) {
    return equationOf(s, form, findsP ? t : x, findsP ? x : p);
  };
  const auto phases = [&](double x) { return pr_reference::equilibrium(equation(x), feed); };
  const std::size_t atLo = phases(lo).beta.size(), atHi = phases(hi).beta.size();
  EXPECT_NE(atLo, atHi) << "no boundary between " << lo << " and " << hi;
  while (hi - lo > width * hi) {
    const double mid = 0.5 * (lo + hi);
    (phases(mid).beta.size() == atLo ? lo : hi) = mid;
  }
  if (atLo == atHi) return 0.5 * (lo + hi);
  // The count's split end and its least phase, the incipient one.
  const bool splitAbove = atHi > atLo;
  const double counted = splitAbove ? lo : hi;  // the count's end with fewer phases
  const pr_reference::Phases e = phases(splitAbove ? hi : lo);
  std::size_t least = 0;
  for (std::size_t k = 1; k < e.beta.size(); ++k) {
    if (e.beta[k] < e.beta[least]) least = k;
  }
  std::vector<pr_reference::Real> trial = e.x[least];
  const std::size_t more = std::max(atLo, atHi);
  const auto splits = [&](double x) {
    std::vector<pr_reference::Real> w = trial;
    if (!splitSide(equation(x), feed, more, w)) return false;
    trial = w;
    return true;
  };
  // Outward from the count's end until the trial no longer lies below the plane.
  double inside = splitAbove ? hi : lo, outside = counted;
  bool bracketed = !splits(counted);
  if (!bracketed) inside = counted;
  for (const double reach : {1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2}) {
    if (bracketed) break;
    outside = counted * (splitAbove ? 1.0 - reach : 1.0 + reach);
    bracketed = !splits(outside);
    if (!bracketed) inside = outside;
  }
  EXPECT_TRUE(bracketed) << "no zero distance within 1e-2 beyond " << counted;
  while (std::fabs(inside - outside) > width * std::fabs(inside)) {
    const double mid = 0.5 * (inside + outside);
    (splits(mid) ? inside : outside) = mid;
  }
  return 0.5 * (inside + outside);
}

// Builds in DIR the problem of the system S with the equation of FORM, its feed Z at T (K) and
// P (kPa), on ROUTE, its set with the liquid-liquid K-values where LIQUIDLIQUID, and opens it
// through the export: false where it does not open.
inline bool openedSearchProblem(const testing_support::TempDir& dir, const SearchSystem& s,
                                fixtures::CubicForm form, bool liquidLiquid, Route route, double t,
                                double p, const std::vector<double>& z) {
  fixtures::buildProblem(dir.path(), exports_test::routedProblem(
                                         "search", componentsOf(s), s.kij, t, p, z,
                                         {liquidLiquid, route.switch41, route.switch45}, form));
  return exports_test::openThroughExport(dir, "search") == 0;
}

// A fixed-state VFLASH of the feed Z at T (K) and P (kPa) on ROUTE, in a freshly opened problem
// of the system S with the equation of FORM, its set with the liquid-liquid K-values where
// LIQUIDLIQUID; a call not run (its status unset) where the problem does not open.
inline exports_test::VflashCall fixedStateFlash(const SearchSystem& s, fixtures::CubicForm form,
                                                bool liquidLiquid, Route route, double t, double p,
                                                const std::vector<double>& z) {
  testing_support::TempDir dir;
  exports_test::VflashCall c;
  if (!openedSearchProblem(dir, s, form, liquidLiquid, route, t, p, z)) return c;
  c = exports_test::vflash(1, t, p, z);
  PACLOS();
  return c;
}

}  // namespace search_systems
