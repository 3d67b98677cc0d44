// The mixtures of the route tests' saturation searches: components from the fixtures'
// published constants and their pair coefficients, the tests' own equation for them
// (support/peng_robinson_reference.hpp), and the boundary of that equation's stable state.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fixtures/problem_builder.hpp"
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
};

// Methane / carbon dioxide / n-heptane / water, the water's pairs at 0.5 (carbon dioxide's 0.2).
inline const SearchSystem kMethaneCarbonDioxideHeptaneWater{
    "C1/CO2/nC7/H2O",
    {"METHANE", "CARBON DIOXIDE", "N-HEPTANE", "WATER"},
    {0.1, 0.035, 0.1, 0.5, 0.2, 0.5}};

// Carbon dioxide for storage with nitrogen, methane, hydrogen sulphide and a little water
// (water's pairs at 0.5, carbon dioxide's 0.19, hydrogen sulphide's 0.04).
inline const SearchSystem kStorageCarbonDioxide{
    "CO2/N2/C1/H2S/H2O",
    {"CARBON DIOXIDE", "NITROGEN", "METHANE", "HYDROGEN SULFIDE", "WATER"},
    {-0.02, 0.1, 0.0, 0.1, 0.0, 0.0, 0.19, 0.5, 0.5, 0.04}};

inline std::vector<fixtures::ComponentSpec> componentsOf(const SearchSystem& s) {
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
