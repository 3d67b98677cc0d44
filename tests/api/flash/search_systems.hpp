// The mixtures of the route tests' saturation searches: components from the fixtures'
// published constants and their pair coefficients, the tests' own equation for them
// (support/peng_robinson_reference.hpp), and the boundary of that equation's stable state.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fixtures/problem_builder.hpp"
#include "support/fluid_systems.hpp"
#include "support/peng_robinson_reference.hpp"

namespace search_systems {

// A checked route of the searches: switch 41 and switch 45.
struct Route {
  std::int32_t switch41, switch45;
};
inline constexpr Route k2{2, 0}, k3{3, 0}, kPositive{1000, 0}, kMinus1{-1, 0}, kGibbs{0, 1};
inline const std::vector<Route> kCheckedRoutes{k2, k3, kPositive, kMinus1, kGibbs};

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

// Where the stable state of the feed Z changes its phase count between LO and HI of the
// pressure at T (FINDSP) or of the temperature at P, bisected to WIDTH of the value. Fails the
// test when the bracket holds no change.
inline double phaseBoundary(const SearchSystem& s, fixtures::CubicForm form,
                            const std::vector<double>& z, bool findsP, double t, double p,
                            double lo, double hi, double width) {
  const std::vector<pr_reference::Real> feed(z.begin(), z.end());
  const auto phases = [&](double x) {
    return pr_reference::equilibrium(equationOf(s, form, findsP ? t : x, findsP ? x : p), feed)
        .beta.size();
  };
  const std::size_t atLo = phases(lo);
  EXPECT_NE(atLo, phases(hi)) << "no boundary between " << lo << " and " << hi;
  while (hi - lo > width * hi) {
    const double mid = 0.5 * (lo + hi);
    (phases(mid) == atLo ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

}  // namespace search_systems
