// Dew and bubble temperatures (VFLASH types 5 and 7) just below a fluid's cricondenbar, where
// its two-phase band at the pressure is a fraction of a kelvin to a kelvin wide, searched from
// starts either side of it on every checked route. From a start in the liquid below the band the
// dew search was refused (-101) on every route while a start above it answered: the carbon-
// dioxide storage fluid at 7680-7720 kPa from 290-300 K, the liquefied petroleum gas at 4200 kPa
// from 385 K. Between the critical pressure and the cricondenbar the bubble search stepped over
// the band, one phase named a liquid on both sides, and was refused: the natural-gas liquid at
// 5220 kPa from 390 and 400 K, at 5222 kPa from 380, 390 and 400 K. At 5223 kPa its band is
// 0.2 K wide, narrower than the flashes 0.1 % either side of a point that checked it, and every
// start was refused, one inside the band too.
//
// The reference is independent of the search: the route's own fixed-state flashes, two phases
// 1e-6 of T on the band's side of the answer and one phase 1e-6 on the other, and the tests' own
// equation (support/peng_robinson_reference.hpp), whose stable state inside the band has the
// incipient phase as the lesser and is one phase outside it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "outside_feeds.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/instrumented_turns.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

constexpr std::int32_t kFixedState = 1, kDewAtP = 5, kBubbleAtP = 7;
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

// A pressure of a fluid and the starts (K) the dew or bubble temperature is searched from there.
struct SaturationCase {
  const char* fluid;
  std::int32_t type;  // kDewAtP or kBubbleAtP
  double p;           // kPa
  std::vector<double> starts;
};

Fluid fluidNamed(const std::string& name) {
  if (name == "CO2 storage") {
    return {outside_feeds::carbonDioxideStorage(), outside_feeds::carbonDioxideStorageFeed()};
  }
  if (name == "NGL") {
    return {outside_feeds::naturalGasLiquid(), outside_feeds::naturalGasLiquidFeed()};
  }
  return {outside_feeds::liquefiedPetroleumGas(), outside_feeds::liquefiedPetroleumGasFeed()};
}

// The starts: in the liquid some 0.1 % to 4 % below the band, inside the band, and above it.
// The natural-gas liquid's band (cricondenbar about 5223.06 kPa near 394 K) lies above its
// critical pressure: one phase named a liquid below and above it.
const std::vector<SaturationCase> kCases{
    {"CO2 storage", kDewAtP, 7680.0, {290.0, 294.0, 296.0, 300.0, 306.0}},
    {"CO2 storage", kDewAtP, 7690.0, {290.0, 294.0, 300.0, 306.0}},
    {"CO2 storage", kDewAtP, 7700.0, {290.0, 294.0, 296.0, 298.0, 300.0, 301.0, 301.8, 306.0}},
    {"CO2 storage", kDewAtP, 7720.0, {290.0, 300.0, 301.0, 306.0}},
    {"LPG", kDewAtP, 4150.0, {380.0, 384.9976, 400.0}},
    {"LPG", kDewAtP, 4200.0, {380.0, 384.9976, 390.0, 392.6, 400.0}},
    {"NGL", kBubbleAtP, 5220.0, {380.0, 390.0, 394.0, 400.0}},
    {"NGL", kBubbleAtP, 5222.0, {380.0, 390.0, 400.0}},
    {"NGL", kBubbleAtP, 5223.0, {380.0, 393.95, 394.0, 394.1, 400.0}},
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

// Whether the equation's state at T, P has two phases with the incipient one the lesser: the
// liquid beside a dew point, the vapour beside a bubble point.
bool twoWithIncipientLesser(const pr_reference::Phases& e, bool dew) {
  if (e.beta.size() != 2) return false;
  const std::size_t dense = e.z[0] < e.z[1] ? 0 : 1;
  const std::size_t incipient = dew ? dense : 1 - dense;
  return e.beta[incipient] < e.beta[1 - incipient];
}

// The answers of one pressure at one end of its band agree across starts and routes; the
// equation judges the first.
TEST(CricondenbarSaturationPoints, AnsweredOnTheBoundaryFromStartsEitherSide) {
  testing_support::StopThrows stop;
  // Of each case, the first answer at the band's upper end and at its lower end.
  std::vector<std::array<double, 2>> first(kCases.size(), {0.0, 0.0});
  const std::span<const exports_test::NamedRoute> routes = exports_test::checkedNamedRoutes();
  for (std::size_t i = 0; i < routes.size(); ++i) {
    const exports_test::NamedRoute& r = routes[i];
    for (const char* name : {"CO2 storage", "LPG", "NGL"}) {
      const Fluid f = fluidNamed(name);
      fixtures::ProblemDescription d =
          exports_test::routedProblem("dewcrit", f.system.components, f.system.kij, 300.0, 5000.0,
                                      f.z, {r.liquidLiquid, r.switch41, r.switch45});
      testing_support::TempDir dir;
      fixtures::buildProblem(dir.path(), d);
      ASSERT_EQ(exports_test::openThroughExport(dir, "dewcrit"), 0);
      for (std::size_t k = 0; k < kCases.size(); ++k) {
        const SaturationCase& c = kCases[k];
        if (std::string(c.fluid) != name) continue;
        const bool dew = c.type == kDewAtP;
        for (std::size_t j = 0; j < c.starts.size(); ++j) {
          // Under the sanitizers the switches take the starts in turn, each with and without
          // liquid-liquid K-values, the cases beginning on different switches.
          if (!testing_support::takesTurn(i / 2, routes.size() / 2, j + k, c.starts.size())) {
            continue;
          }
          const double start = c.starts[j];
          SCOPED_TRACE(std::string(r.name) + ", " + name + " type " + std::to_string(c.type) +
                       " at " + std::to_string(c.p) + " kPa from " + std::to_string(start) + " K");
          const exports_test::VflashCall point = exports_test::vflash(c.type, start, c.p, f.z);
          EXPECT_EQ(point.ierr, 0);
          if (point.ierr != 0) continue;
          EXPECT_EQ(dew ? point.fv : point.fl, 1.0);
          // The route's own fixed-state flashes: two phases, the incipient one the lesser, just
          // inside the band, one phase (named a liquid above the critical temperature or
          // pressure) just outside it. A dew point's band lies below it; the natural-gas liquid's
          // bubble points between its critical pressure and cricondenbar are both ends of its
          // band, the answer the one a start reaches.
          const double below = point.tOut * (1.0 - kBeside), above = point.tOut * (1.0 + kBeside);
          const exports_test::VflashCall under = exports_test::vflash(kFixedState, below, c.p, f.z);
          const exports_test::VflashCall over = exports_test::vflash(kFixedState, above, c.p, f.z);
          ASSERT_EQ(under.ierr, 0);
          ASSERT_EQ(over.ierr, 0);
          const bool bandBelow = dew || (under.fv > 0.0 && under.fl > 0.0);
          const exports_test::VflashCall& in = bandBelow ? under : over;
          const exports_test::VflashCall& out = bandBelow ? over : under;
          EXPECT_TRUE(in.fl > 0.0 && in.fv > 0.0) << "one phase inside the band";
          EXPECT_GT(dew ? in.fv : in.fl, 0.5) << "the other boundary of the band";
          EXPECT_TRUE(out.fv == 1.0 || out.fl == 1.0) << "two phases outside the band";
          double& firstHere = first[k][bandBelow ? 0 : 1];
          if (firstHere != 0.0) {
            EXPECT_NEAR(point.tOut / firstHere, 1.0, kBeside);
            continue;
          }
          firstHere = point.tOut;
          const double inside =
              point.tOut * (bandBelow ? 1.0 - kEquationInside : 1.0 + kEquationInside);
          const double outside = bandBelow ? above : below;
          EXPECT_TRUE(twoWithIncipientLesser(equationState(f, inside, c.p), dew)) << inside << " K";
          EXPECT_EQ(equationState(f, outside, c.p).beta.size(), 1U) << outside << " K";
        }
      }
      PACLOS();
    }
  }
}

}  // namespace
