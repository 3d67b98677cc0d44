// The problem of the tests that call one state after another through the router: the
// three-phase set, one stream, and the diagnostic switches that choose the route.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "services/services.hpp"
#include "thermo/pure/pure_test_support.hpp"

namespace exports_test {

// The route a problem's switches choose: switch 41 and 45, and whether the set names its
// equation for the liquid-liquid K-values too.
struct ProblemRoute {
  bool liquidLiquid = true;
  std::int32_t switch41 = 0;
  std::int32_t switch45 = 0;
};

// The problem NAME of COMPONENTS in the three-phase set (pair coefficients KIJ, the
// liquid-liquid K-values left out unless ROUTE names them) with ideal-gas enthalpies of the
// right size (the splits do not depend on them), one stream, FEED, at T K, P kPa and
// composition Z, and ROUTE's switches.
inline fixtures::ProblemDescription routedProblem(const std::string& name,
                                                  std::vector<fixtures::ComponentSpec> components,
                                                  std::vector<double> kij, double t, double p,
                                                  std::vector<double> z,
                                                  const ProblemRoute& route) {
  constexpr std::int32_t kIdealGasEnthalpyType = 110;
  fixtures::ProblemDescription d;
  d.name = name;
  d.components = std::move(components);
  d.methodSets = {threePhaseSet(std::move(kij))};
  std::vector<std::vector<double>> enthalpies;
  for (std::size_t i = 0; i < d.components.size(); ++i) {
    enthalpies.push_back({0.0, 30.0 + 10.0 * static_cast<double>(i), 0.01});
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

}  // namespace exports_test
