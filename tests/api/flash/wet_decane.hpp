// Methane / n-decane / water (pair coefficients 0, 0.5, 0.5) in a set that decants free water,
// with or without the equation for the liquid-liquid K-values: one state at a time through
// VFLASH, each in a freshly opened problem.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace exports_test {

inline const std::vector<fixtures::ComponentSpec>& wetDecaneComponents() {
  return fluid_systems::methaneDecaneWater().components;
}
inline const std::vector<double>& kWetDecaneKij = fluid_systems::methaneDecaneWater().kij;

// VFLASH of type 1 at T (K), P (kPa) and Z in the set that decants the water, on ROUTE (its
// switches, and whether the set names liquid-liquid K-values).
inline VflashCall wetDecaneFlash(const ProblemRoute& route, double t, double p,
                                 const std::vector<double>& z) {
  fixtures::ProblemDescription d =
      routedProblem("wetdecane", wetDecaneComponents(), kWetDecaneKij, t, p, z, route);
  decantFreeWater(d, 3);
  testing_support::TempDir dir;
  fixtures::buildProblem(dir.path(), d);
  EXPECT_EQ(openThroughExport(dir, "wetdecane"), 0);
  const VflashCall call = vflash(1, t, p, z);
  PACLOS();
  return call;
}

}  // namespace exports_test
