// A gas of nitrogen / methane / n-pentane with 0.5 % water at 370 K and 25,000-35,000 kPa, in a
// set that decants free water, through VFLASH as a host calls it on every free-water route.
// The hydrocarbon phase there has one real root and lies inside the equation's critical
// volume: the single-phase rule names it a liquid, with its own water and with all the feed's,
// and the liquid's saturated water is more than the feed holds. The free-water flash of
// switch 41 = 2 and -1 ended at a vapour beside 0.14-0.24 % free water, and the names kept that
// pair, since the liquid the rule names leaves no free water beside it; the compare mode, the
// positive flash and switch 45 answered the lone liquid holding all the water. One state, two
// answers, by route.
//
// Pure-component constants: the fixtures' (tests/fixtures/published_components.cpp). Pair
// coefficients of the size tabulated for this equation: nitrogen / methane 0.03, nitrogen /
// n-pentane 0.08, methane / n-pentane 0.02, water with each 0.5.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace free_water_lone_liquid {

mixture_maps::MapSystem wetGas() {
  mixture_maps::MapSystem s{"N2/C1/nC5/H2O",
                            fluid_systems::published({"NITROGEN", "METHANE", "N-PENTANE", "WATER"}),
                            {0.03,              // methane
                             0.08, 0.02,        // n-pentane
                             0.5, 0.5, 0.5},    // water
                            {}};
  const std::vector<double> z{0.4975, 0.398, 0.0995, 0.005};
  for (const double p : {25000.0, 30000.0, 34835.0}) s.states.push_back({370.0, p, z});
  return s;
}

// Every free-water route answers each state with the one liquid the single-phase rule names,
// holding all the water: no free water, no vapour, the liquid the feed.
TEST(FreeWaterLoneLiquid, EveryRouteAnswersTheLiquidTheRuleNames) {
  testing_support::StopThrows stop;
  const mixture_maps::MapSystem s = wetGas();
  for (const exports_test::NamedRoute& r : exports_test::freeWaterNamedRoutes()) {
    fixtures::ProblemDescription d = exports_test::routedProblem(
        "lonewet", s.components, s.kij, s.states[0].t, s.states[0].p, s.states[0].z,
        {r.liquidLiquid, r.switch41, r.switch45});
    exports_test::decantFreeWater(d, static_cast<std::int32_t>(s.components.size()));
    testing_support::TempDir dir;
    fixtures::buildProblem(dir.path(), d);
    ASSERT_EQ(exports_test::openThroughExport(dir, "lonewet"), 0);
    for (const mixture_maps::MapState& st : s.states) {
      const pr_reference::PengRobinson eos = mixture_maps::equationOf(s, st);
      const std::vector<pr_reference::Real> feed(st.z.begin(), st.z.end());
      ASSERT_FALSE(mixture_maps::vapourByTheRule(eos, feed)) << "the rule names the feed a liquid";
      ::testing::internal::CaptureStdout();
      const exports_test::VflashCall a = exports_test::vflash(1, st.t, st.p, st.z);
      ::testing::internal::GetCapturedStdout();
      const std::string where = std::string(r.name) + " at " + std::to_string(st.p) + " kPa";
      ASSERT_EQ(a.ierr, 0) << where;
      EXPECT_EQ(a.fv, 0.0) << where;
      EXPECT_EQ(a.fw, 0.0) << where;
      EXPECT_NEAR(a.fl, 1.0, 1e-7) << where;
      for (std::size_t i = 0; i < st.z.size(); ++i) {
        EXPECT_NEAR(a.x[i], st.z[i], 1e-7) << where << ", component " << i;
      }
    }
    PACLOS();
  }
}

}  // namespace free_water_lone_liquid
}  // namespace
