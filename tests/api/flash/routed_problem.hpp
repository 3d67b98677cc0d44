// The problem of the tests that call one state after another through the router: the
// three-phase set, one stream, and the diagnostic switches that choose the route.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "services/services.hpp"
#include "support/fluid_systems.hpp"
#include "thermo/pure/pure_test_support.hpp"

namespace exports_test {

// The route a problem's switches choose: switch 41 and 45, and whether the set names its
// equation for the liquid-liquid K-values too.
struct ProblemRoute {
  bool liquidLiquid = true;
  std::int32_t switch41 = 0;
  std::int32_t switch45 = 0;
};

// A route by its name, as a failure message gives it.
struct NamedRoute {
  const char* name;
  std::int32_t switch41, switch45;
  bool liquidLiquid;
};

// Every route the switches choose, each with and without the liquid-liquid K-values: the
// default flash first, then every checked route (without the liquid-liquid K-values the
// router takes the substitution and Newton flashes, or the free-water flash for a set that
// decants).
inline const std::vector<NamedRoute>& everyNamedRoute() {
  static const std::vector<NamedRoute> routes{
      {"41=0", 0, 0, true},       {"41=0 no LL", 0, 0, false},
      {"41=2", 2, 0, true},       {"41=2 no LL", 2, 0, false},
      {"41=3", 3, 0, true},       {"41=3 no LL", 3, 0, false},
      {"41=-1", -1, 0, true},     {"41=-1 no LL", -1, 0, false},
      {"41=1000", 1000, 0, true}, {"41=1000 no LL", 1000, 0, false},
      {"45=1", 0, 1, true},       {"45=1 no LL", 0, 1, false},
  };
  return routes;
}

// The checked routes of everyNamedRoute: all but the default flash's two.
inline std::span<const NamedRoute> checkedNamedRoutes() {
  return std::span<const NamedRoute>(everyNamedRoute()).subspan(2);
}

// The checked routes of a set that decants free water (it has no liquid-liquid K-values).
inline std::span<const NamedRoute> freeWaterNamedRoutes() {
  static const std::vector<NamedRoute> routes{{"FW 41=2", 2, 0, false},
                                              {"FW 41=3", 3, 0, false},
                                              {"FW 41=-1", -1, 0, false},
                                              {"FW 41=1000", 1000, 0, false},
                                              {"FW 45=1", 0, 1, false}};
  return routes;
}

// The ideal-gas enthalpy of component I (0-based) of a routed problem, H = sum c_k T^k
// (kJ/kmol, T in K) as {c_0, c_1, ...}: of the right size, the splits do not depend on it.
inline std::vector<double> routedIdealGasEnthalpy(std::size_t i) {
  return {0.0, 30.0 + 10.0 * static_cast<double>(i), 0.01};
}

// The problem NAME of COMPONENTS in the three-phase set (pair coefficients KIJ, the
// liquid-liquid K-values left out unless ROUTE names them) with ideal-gas enthalpies of the
// right size (routedIdealGasEnthalpy), one stream, FEED, at T K, P kPa and
// composition Z, and ROUTE's switches; the set's equation of FORM.
inline fixtures::ProblemDescription routedProblem(
    const std::string& name, std::vector<fixtures::ComponentSpec> components,
    std::vector<double> kij, double t, double p, std::vector<double> z, const ProblemRoute& route,
    fixtures::CubicForm form = fixtures::CubicForm::PengRobinson) {
  constexpr std::int32_t kIdealGasEnthalpyType = 110;
  fixtures::ProblemDescription d;
  d.name = name;
  d.components = std::move(components);
  d.methodSets = {threePhaseSet(std::move(kij), form)};
  std::vector<std::vector<double>> enthalpies;
  for (std::size_t i = 0; i < d.components.size(); ++i) {
    enthalpies.push_back(routedIdealGasEnthalpy(i));
  }
  d.correlationSets = {correlation_testing::polynomialSetBlock(kIdealGasEnthalpyType, enthalpies)};
  d.streams = {feedStream(t, p, std::move(z))};
  if (!route.liquidLiquid) {
    d.methodSets[0].codes[1] = services::IMISS;
    d.methodSets[0].slotBlock[1] = 0;
  }
  d.gdp[140] = route.switch41;
  d.gdp[144] = route.switch45;
  return d;
}

// The set of D (a routed problem's) made to decant free water of its component WATER (1-based),
// the water kept in no phase of the equation.
inline void decantFreeWater(fixtures::ProblemDescription& d, std::int32_t water) {
  fixtures::MethodSetSpec& set = d.methodSets[0];
  set.options[0] += 100000;  // decant free water of the component in header word 1
  set.header[0] = water;
  set.header[4] = 0;
}

// The components the fixtures do not carry, from the tests' fluid systems.
using fluid_systems::hexadecane;
using fluid_systems::hydrogen;

}  // namespace exports_test
