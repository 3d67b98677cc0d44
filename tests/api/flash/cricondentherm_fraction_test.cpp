// The flash to a vapour fraction (VFLASH type 12) beside the dew point of a fluid near its
// critical point, from every start the header allows, on every checked route with and without
// the liquid-liquid K-values: the NGL of ethane / propane / n-butane / n-pentane
// (outside_feeds::naturalGasLiquid) at 5178 and 5200 kPa, whose bubble and dew points lie some
// 5 and 3.7 K apart and whose vapour fraction climbs from 0.9 to 1 within the last 0.25 K
// below the dew point. There the flash of one phase names the saturated vapour a liquid, and
// the enthalpy flash beside the dew point can end on the split of another temperature than the
// one it reports. Each answer is judged by the route's own fixed-state flash at the answered
// temperature and by the tests' own equation (support/peng_robinson_reference.hpp, through
// support/phase_judge.hpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "outside_feeds.hpp"
#include "routed_problem.hpp"
#include "search_systems.hpp"
#include "support/instrumented_turns.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace cricondentherm_fraction {

using search_systems::Route;

constexpr double kTolerance = 1e-6;  // the call's TOL on the vapour fraction
// The temperature the host reads is the vector's single-precision word in F (8.5e-6 K apart
// near 396 K), and here the fraction climbs by up to 4e-6 from one word to the next: the
// route's fixed-state flashes this far either side of the answer hold the fraction between them.
constexpr double kWordsAside = 2e-5;  // K

// The vapour fraction of the fixed-state flash C at a temperature ABOVE or below the answer.
// Along the isobar the feed is one phase only below its bubble point (a fraction of 0) and
// above its dew point (1); the name the flash gives that one phase is no guide beside a critical
// point, where the dense vapour is named a liquid.
double fractionBeside(const exports_test::VflashCall& c, bool above) {
  const bool onePhase = (c.fv > 0.0) != (c.fl > 0.0) && !(c.fw > 0.0);
  return onePhase ? (above ? 1.0 : 0.0) : c.fv;
}

struct State {
  double p;      // kPa
  double vfrac;  // asked for
};

std::string describe(const State& s, double start, Route r, bool liquidLiquid) {
  return std::to_string(s.p) + " kPa, fraction " + std::to_string(s.vfrac) + " from " +
         std::to_string(start) + " K; 41 = " + std::to_string(r.switch41) +
         ", 45 = " + std::to_string(r.switch45) + (liquidLiquid ? "" : " without LL K-values");
}

exports_test::VflashCall fractionFlash(const State& s, double start, const std::vector<double>& z) {
  exports_test::VflashCall c;
  c.type = 12;
  c.t = start;
  c.p = s.p * 1000.0;
  c.vfrac = s.vfrac;
  c.tol = kTolerance;
  c.z = z;
  c.ncomp = static_cast<std::int32_t>(z.size());
  return c.run();
}

// The answer C to S: the fraction asked for within TOL at S's pressure; the route's own
// fixed-state flash at the answered temperature meets it too, or holds it between its
// fractions kWordsAside either side; and on the equation, C's phases are the equilibrium at the
// state C names, balanced.
void expectAnswered(const State& s, const exports_test::VflashCall& c,
                    const std::vector<double>& z) {
  ASSERT_EQ(c.ierr, 0);
  EXPECT_NEAR(c.fv, s.vfrac, kTolerance);
  EXPECT_NEAR(c.pOut, s.p * 1000.0, 1e-6 * s.p * 1000.0);
  const exports_test::VflashCall at = exports_test::vflash(1, c.tOut, s.p, z);
  const exports_test::VflashCall below = exports_test::vflash(1, c.tOut - kWordsAside, s.p, z);
  const exports_test::VflashCall above = exports_test::vflash(1, c.tOut + kWordsAside, s.p, z);
  ASSERT_EQ(at.ierr, 0);
  ASSERT_EQ(below.ierr, 0);
  ASSERT_EQ(above.ierr, 0);
  const double fBelow = fractionBeside(below, false), fAbove = fractionBeside(above, true);
  const double lo = std::min(fBelow, fAbove), hi = std::max(fBelow, fAbove);
  EXPECT_TRUE(std::abs(at.fv - s.vfrac) <= kTolerance ||
              (s.vfrac >= lo - kTolerance && s.vfrac <= hi + kTolerance))
      << "answered " << c.tOut << " K with " << c.fv << "; the fixed-state flash gives " << at.fv
      << " there, " << fBelow << " and " << fAbove << " beside it";
  const mixture_maps::MapState met = mixture_maps::vflashStateMet({s.p, s.p, z}, c);
  const std::vector<phase_judge::Phase> phases = mixture_maps::answerPhases(c);
  const phase_judge::Verdict v = phase_judge::judge(
      search_systems::equationOf(search_systems::searchSystem(outside_feeds::naturalGasLiquid()),
                                 fixtures::CubicForm::PengRobinson, met.t, met.p),
      {met.z.begin(), met.z.end()}, phases);
  EXPECT_EQ(v.faults(1e-6L), "") << phase_judge::describe(phases);
}

// The fraction 0.9645 at 5178 kPa lies 0.08 K below the dew point, where the flash names the
// saturated vapour a liquid: read as 0 at both limits, the search scanned and was refused
// (-1010) from 396 K on every route and from 350 to 400 K on some. The fraction 0.999 there
// was answered at 396.07853 K on 41 = 2 and -1, where their fixed-state flash gives 0.99939;
// the fraction 1 (the dew point) was refused from most starts.
TEST(VapourFractionBesideDewPoint, AnswersFromEveryStartOnEveryRoute) {
  testing_support::StopThrows stop;
  const fluid_systems::FluidSystem& system = outside_feeds::naturalGasLiquid();
  const std::vector<double> z = outside_feeds::naturalGasLiquidFeed();
  const std::vector<State> states{
      {5178.416778, 0.9645214081}, {5178.416778, 0.999}, {5178.416778, 1.0}, {5200.0, 0.98}};
  const std::vector<double> starts{300.0, 350.0, 390.0, 396.0, 400.0};
  const std::vector<Route>& routes = search_systems::kCheckedRoutes;
  for (const bool liquidLiquid : {true, false}) {
    for (std::size_t ri = 0; ri < routes.size(); ++ri) {
      const Route route = routes[ri];
      testing_support::TempDir dir;
      fixtures::buildProblem(dir.path(), exports_test::routedProblem(
                                             "ngl", system.components, system.kij, 300.0, 5000.0, z,
                                             {liquidLiquid, route.switch41, route.switch45}));
      ASSERT_EQ(exports_test::openThroughExport(dir, "ngl"), 0);
      for (std::size_t k = 0; k < states.size(); ++k) {
        const State& s = states[k];
        for (std::size_t j = 0; j < starts.size(); ++j) {
          // Under the sanitizers, where each search costs several times as much, the routes
          // take the starts in turn, each state beginning on another route.
          if (!testing_support::takesTurn(ri, routes.size(), j + k, starts.size())) continue;
          const double start = starts[j];
          SCOPED_TRACE(describe(s, start, route, liquidLiquid));
          expectAnswered(s, fractionFlash(s, start, z), z);
        }
      }
      PACLOS();
    }
  }
}

}  // namespace cricondentherm_fraction
}  // namespace
