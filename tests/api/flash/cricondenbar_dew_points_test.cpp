// Dew temperatures (VFLASH type 5) just below a fluid's cricondenbar, where its two-phase band
// at the pressure is a fraction of a kelvin wide, searched from starts either side of it on
// every checked route. From a start in the liquid below the band the search was refused (-101)
// on every route while a start above it answered: the carbon-dioxide storage fluid at
// 7680-7720 kPa from 290-300 K, the liquefied petroleum gas at 4200 kPa from 385 K.
//
// The reference is independent of the search: the route's own fixed-state flashes, two phases
// 1e-6 of T below the answer and one phase 1e-6 above it, and the tests' own equation
// (support/peng_robinson_reference.hpp), whose stable state has the liquid as its incipient
// phase below the answer and is one phase above it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "outside_feeds.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

constexpr std::int32_t kFixedState = 1, kDewAtP = 5;
constexpr double kBeside = 1e-6;  // of T: the flashes that bracket the answer
// Of T: where the equation's own equilibrium is judged inside the band. Beside the cricondenbar
// the two phases differ by 1 % in their compressibility factor, and the equation's stability
// test counts two only once the liquid's tangent-plane distance passes its tolerance: at
// 7720 kPa 2.4e-6 of T inside the boundary the route's flashes show.
constexpr double kEquationInside = 1e-5;

struct Fluid {
  const fluid_systems::FluidSystem& system;
  std::vector<double> z;
};

// A pressure of a fluid and the starts (K) the dew temperature is searched from there.
struct DewCase {
  const char* fluid;
  double p;  // kPa
  std::vector<double> starts;
};

Fluid fluidNamed(const std::string& name) {
  if (name == "CO2 storage") {
    return {outside_feeds::carbonDioxideStorage(), outside_feeds::carbonDioxideStorageFeed()};
  }
  return {outside_feeds::liquefiedPetroleumGas(), outside_feeds::liquefiedPetroleumGasFeed()};
}

// The starts: in the liquid some 0.1 % to 4 % below the band, inside the band, and above it.
const std::vector<DewCase> kCases{
    {"CO2 storage", 7680.0, {290.0, 294.0, 296.0, 300.0, 306.0}},
    {"CO2 storage", 7690.0, {290.0, 294.0, 300.0, 306.0}},
    {"CO2 storage", 7700.0, {290.0, 294.0, 296.0, 298.0, 300.0, 301.0, 301.8, 306.0}},
    {"CO2 storage", 7720.0, {290.0, 300.0, 301.0, 306.0}},
    {"LPG", 4150.0, {380.0, 384.9976, 400.0}},
    {"LPG", 4200.0, {380.0, 384.9976, 390.0, 392.6, 400.0}},
};

// The stable state of F by the tests' equation at T K and P kPa: its phase shares and
// compressibility factors.
pr_reference::Phases equationState(const Fluid& f, double t, double p) {
  std::vector<pr_reference::Component> c;
  for (const fixtures::ComponentSpec& e : f.system.components) {
    c.push_back({e.criticalTemperature, e.criticalPressure, e.acentricFactor});
  }
  const pr_reference::PengRobinson eos(c, {f.system.kij.begin(), f.system.kij.end()}, t, p);
  return pr_reference::equilibrium(eos, {f.z.begin(), f.z.end()});
}

// Whether the equation's state at T, P has two phases, the denser the lesser: the gas with its
// incipient liquid.
bool gasWithLiquid(const pr_reference::Phases& e) {
  if (e.beta.size() != 2) return false;
  const std::size_t dense = e.z[0] < e.z[1] ? 0 : 1;
  return e.beta[dense] < e.beta[1 - dense];
}

// The answers of one pressure agree across starts and routes; the equation judges the first.
TEST(CricondenbarDewPoints, AnsweredOnTheBoundaryFromStartsEitherSide) {
  testing_support::StopThrows stop;
  std::vector<double> first(kCases.size(), 0.0);
  for (const exports_test::NamedRoute& r : exports_test::checkedNamedRoutes()) {
    for (const char* name : {"CO2 storage", "LPG"}) {
      const Fluid f = fluidNamed(name);
      fixtures::ProblemDescription d =
          exports_test::routedProblem("dewcrit", f.system.components, f.system.kij, 300.0, 5000.0,
                                      f.z, {r.liquidLiquid, r.switch41, r.switch45});
      testing_support::TempDir dir;
      fixtures::buildProblem(dir.path(), d);
      ASSERT_EQ(exports_test::openThroughExport(dir, "dewcrit"), 0);
      for (std::size_t k = 0; k < kCases.size(); ++k) {
        const DewCase& c = kCases[k];
        if (std::string(c.fluid) != name) continue;
        for (const double start : c.starts) {
          SCOPED_TRACE(std::string(r.name) + ", " + name + " at " + std::to_string(c.p) +
                       " kPa from " + std::to_string(start) + " K");
          const exports_test::VflashCall dew = exports_test::vflash(kDewAtP, start, c.p, f.z);
          EXPECT_EQ(dew.ierr, 0);
          if (dew.ierr != 0) continue;
          EXPECT_EQ(dew.fv, 1.0);
          // The route's own fixed-state flashes: two phases, the gas the larger, just below the
          // answer, one phase (named a liquid above the critical temperature) just above.
          const double below = dew.tOut * (1.0 - kBeside), above = dew.tOut * (1.0 + kBeside);
          const exports_test::VflashCall in = exports_test::vflash(kFixedState, below, c.p, f.z);
          const exports_test::VflashCall out = exports_test::vflash(kFixedState, above, c.p, f.z);
          ASSERT_EQ(in.ierr, 0);
          ASSERT_EQ(out.ierr, 0);
          EXPECT_GT(in.fl, 0.0) << "no liquid " << below << " K";
          EXPECT_GT(in.fv, 0.5) << "the bubble side of the band " << below << " K";
          EXPECT_TRUE(out.fv == 1.0 || out.fl == 1.0) << "two phases " << above << " K";
          if (first[k] != 0.0) {
            EXPECT_NEAR(dew.tOut / first[k], 1.0, kBeside);
            continue;
          }
          first[k] = dew.tOut;
          const double inside = dew.tOut * (1.0 - kEquationInside);
          EXPECT_TRUE(gasWithLiquid(equationState(f, inside, c.p))) << inside << " K";
          EXPECT_EQ(equationState(f, above, c.p).beta.size(), 1U) << above << " K";
        }
      }
      PACLOS();
    }
  }
}

}  // namespace
