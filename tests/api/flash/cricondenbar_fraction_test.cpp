// The flash to a vapour fraction (VFLASH type 12) of the natural-gas liquid (outside_feeds.hpp)
// at 5223 kPa, just below its cricondenbar (about 5223.06 kPa near 394 K). Its two-phase band
// there is some 0.2 K wide, both ends bubble points, and the vapour in it never passes 0.0031 of
// the feed: on the tests' own equation (support/peng_robinson_reference.hpp), and on every
// checked route's fixed-state flashes, which agree with it to 2e-6 there. A fraction inside the
// band is answered on every route; 0.005 to 0.008 have no state at that pressure, and their
// refusal (-251: no state above the bubble point reaches them) is the right answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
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
#include "support/peng_robinson_reference.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace cricondenbar_fraction_test {

constexpr std::int32_t kVapourFraction = 12;
constexpr double kPressure = 5223.0;  // kPa
constexpr double kTol = 1e-6;         // the call's tolerance on the fraction

// The vapour share of the equation's stable state at T K and kPressure (the phase of the larger
// compressibility factor; 0 where the state is one phase).
double equationVapour(double t) {
  const std::vector<double> z = outside_feeds::naturalGasLiquidFeed();
  const pr_reference::Phases e = pr_reference::equilibrium(
      mixture_maps::equationOf(mixture_maps::mapSystem(outside_feeds::naturalGasLiquid()),
                               {t, kPressure, z}),
      {z.begin(), z.end()});
  if (e.beta.size() != 2) return 0.0;
  return static_cast<double>(e.z[0] > e.z[1] ? e.beta[0] : e.beta[1]);
}

// The largest vapour share of the equation at kPressure: a golden-section search over
// 393.9-394.15 K, which holds the band (393.92-394.12 K) and whose first two trials lie inside
// it, where the share rises to a single top and falls again; 30 trials close on it to 1e-7 K.
double largestEquationVapour() {
  constexpr double kGolden = 0.6180339887498949;
  double a = 393.9, d = 394.15;
  double b = d - kGolden * (d - a), c = a + kGolden * (d - a);
  double fb = equationVapour(b), fc = equationVapour(c);
  for (int k = 0; k < 30; ++k) {
    if (fb > fc) {
      d = c, c = b, fc = fb;
      b = d - kGolden * (d - a), fb = equationVapour(b);
    } else {
      a = b, b = c, fb = fc;
      c = a + kGolden * (d - a), fc = equationVapour(c);
    }
  }
  return std::max(fb, fc);
}

TEST(CricondenbarFraction, FractionsTheBandHoldsAreAnsweredAndNoOthers) {
  testing_support::StopThrows stop;
  const double reach = largestEquationVapour();
  ASSERT_GT(reach, 0.003);
  ASSERT_LT(reach, 0.0031);
  const fluid_systems::FluidSystem& s = outside_feeds::naturalGasLiquid();
  const std::vector<double> z = outside_feeds::naturalGasLiquidFeed();
  // Below the band's top, and beyond it.
  const std::vector<double> fractions{0.002, 0.005, 0.008};
  const double starts[] = {380.0, 394.0};
  // The equation's vapour at each temperature answered: the routes answer the same words.
  std::map<double, double> vapourAt;
  const std::span<const exports_test::NamedRoute> routes = exports_test::checkedNamedRoutes();
  for (std::size_t i = 0; i < routes.size(); ++i) {
    const exports_test::NamedRoute& r = routes[i];
    testing_support::TempDir dir;
    fixtures::buildProblem(
        dir.path(), exports_test::routedProblem("ngl", s.components, s.kij, 394.0, kPressure, z,
                                                {r.liquidLiquid, r.switch41, r.switch45}));
    ASSERT_EQ(exports_test::openThroughExport(dir, "ngl"), 0) << r.name;
    for (std::size_t k = 0; k < fractions.size(); ++k) {
      for (std::size_t j = 0; j < std::size(starts); ++j) {
        // Under the sanitizers the switches take the fractions and starts in turn, each with
        // and without liquid-liquid K-values.
        const std::size_t cases = fractions.size() * std::size(starts);
        if (!testing_support::takesTurn(i / 2, routes.size() / 2, k * std::size(starts) + j,
                                        cases)) {
          continue;
        }
        const double vfrac = fractions[k], start = starts[j];
        SCOPED_TRACE(std::string(r.name) + ", fraction " + std::to_string(vfrac) + " from " +
                     std::to_string(start) + " K");
        exports_test::VflashCall c;
        c.type = kVapourFraction;
        c.t = start;
        c.p = kPressure * 1000.0;
        c.vfrac = vfrac;
        c.z = z;
        c.ncomp = static_cast<std::int32_t>(z.size());
        c.tol = kTol;
        c.run();
        if (vfrac > reach) {
          EXPECT_NE(c.ierr, 0) << "answered at " << c.tOut << " K, V " << c.fv;
          continue;
        }
        ASSERT_EQ(c.ierr, 0);
        EXPECT_NEAR(c.fv, vfrac, kTol);
        // The equation's split at the temperature returned: the share moves by 0.06 a kelvin
        // at the band's ends, 2e-6 for the T word's last place at 394 K, and the route's split
        // lies within 2e-6 of the equation's.
        if (!vapourAt.contains(c.tOut)) vapourAt[c.tOut] = equationVapour(c.tOut);
        EXPECT_NEAR(vapourAt[c.tOut], vfrac, 1e-5) << "at " << c.tOut << " K";
      }
    }
    PACLOS();
  }
}

}  // namespace cricondenbar_fraction_test
}  // namespace
