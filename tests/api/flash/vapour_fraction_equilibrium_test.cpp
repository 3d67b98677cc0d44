// The flash to a vapour fraction (VFLASH type 12) answers a state of its own temperature: the
// same route's fixed-state flash at the temperature and pressure it reports holds the same
// fraction, and the tests' own equation finds its phases at equilibrium there. Carbon dioxide /
// ethane / propane beside the carbon dioxide / ethane azeotrope, where the two-phase band at
// 1197.086 kPa is some 0.6 K wide and the fraction changes by 1e-4 over one single-precision
// temperature word: the search's last enthalpy trial reported temperatures up to 5e-4 K from
// those of its phases (the fraction 0.02 at 231.5932851 K, where the fixed-state flash holds
// 0.02042; 0.98 at 232.1566947 K, where it holds 0.97965).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "outside_feeds.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/instrumented_turns.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

using phase_judge::Real;

namespace vapour_fraction_equilibrium_test {

// Carbon dioxide / ethane / propane (the outside feeds' fluid) beside the carbon dioxide /
// ethane azeotrope, where the two-phase band is 0.6 K wide at this pressure.
const std::vector<double> kFeed{0.69, 0.305, 0.005};
constexpr double kPressure = 1197.086;  // kPa
constexpr double kTolerance = 1e-6;     // the call's tolerance on the fraction

// On every checked route, with and without the liquid-liquid K-values, each fraction is met to
// the call's tolerance by a state of the reported temperature, or refused. Under the
// sanitizers the fractions take the switches in turn, each with and without them.
TEST(VapourFractionEquilibrium, AnswerIsTheStateOfItsTemperature) {
  testing_support::StopThrows stop;
  const fluid_systems::FluidSystem& f = outside_feeds::carbonDioxideEthanePropane();
  const mixture_maps::MapSystem system = mixture_maps::mapSystem(f);
  std::vector<Real> feed;
  for (const double v : kFeed) feed.push_back(static_cast<float>(v));
  const std::span<const exports_test::NamedRoute> routes = exports_test::checkedNamedRoutes();
  const double fractions[] = {0.02, 0.5, 0.98};
  for (std::size_t i = 0; i < routes.size(); ++i) {
    const exports_test::NamedRoute& route = routes[i];
    SCOPED_TRACE(route.name);
    fixtures::ProblemDescription d =
        exports_test::routedProblem("azeotrope", f.components, f.kij, 300.0, 5000.0, kFeed,
                                    {route.liquidLiquid, route.switch41, route.switch45});
    testing_support::TempDir dir;
    fixtures::buildProblem(dir.path(), d);
    ASSERT_EQ(exports_test::openThroughExport(dir, "azeotrope"), 0);
    for (std::size_t k = 0; k < std::size(fractions); ++k) {
      if (!testing_support::takesTurn(i / 2, routes.size() / 2, k, std::size(fractions))) continue;
      const double vfrac = fractions[k];
      SCOPED_TRACE("fraction " + std::to_string(vfrac));
      exports_test::VflashCall a;
      a.type = 12;
      a.z = kFeed;
      a.ncomp = static_cast<std::int32_t>(kFeed.size());
      a.t = 300.0;
      a.p = kPressure * 1000.0;
      a.vfrac = vfrac;
      a.tol = kTolerance;
      a.run();
      if (a.ierr != 0) continue;
      EXPECT_NEAR(a.fv, vfrac, kTolerance);
      // The reported temperature is a single-precision word: the state lies within a word of
      // it, its fraction between those of the fixed-state flashes a word to either side.
      double least = 2.0, most = -1.0;
      for (const float t : {std::nextafter(static_cast<float>(a.tOut), 0.0F),
                            std::nextafter(static_cast<float>(a.tOut), 1e4F)}) {
        const exports_test::VflashCall at = exports_test::vflash(1, t, a.pOut / 1000.0, kFeed);
        ASSERT_EQ(at.ierr, 0);
        least = std::min(least, at.fv);
        most = std::max(most, at.fv);
      }
      EXPECT_TRUE(a.fv >= least - kTolerance && a.fv <= most + kTolerance)
          << a.fv << " at " << a.tOut << " K, where the fixed-state flashes a word to either side "
          << "hold " << least << " and " << most;
      const phase_judge::Verdict v =
          phase_judge::judge(mixture_maps::equationOf(system, {a.tOut, a.pOut / 1000.0, kFeed}),
                             feed, mixture_maps::answerPhases(a));
      EXPECT_TRUE(v.stable() && v.balanced(1e-6L)) << v.faults(1e-6L);
    }
    PACLOS();
  }
}

}  // namespace vapour_fraction_equilibrium_test
}  // namespace
