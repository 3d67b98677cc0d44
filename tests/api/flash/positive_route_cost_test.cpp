// The positive route (switch 41 = 1000) near a critical point of a vapour and an oil, where
// successive substitution closes on the split by some 0.97 a pass: its passes leave the split to
// the exit's Newton steps after a few K-value calls. They ran out their 100 passes there and the
// default flash's K-value loop took 91 calls more, each splitting the liquid again (66 times the
// Gibbs flash's cost through VFLASH). The answer is the exit's converged split either way, held
// here against the exact split of the tests' own long-double equation.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "exact_split.hpp"
#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "flash/flash_state.hpp"
#include "mixture_maps_support.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

using mixture_maps::MapAnswer;
using mixture_maps::MapState;
using mixture_maps::MapSystem;

// The injection gas (its true pair coefficients) at two states near the critical point of its
// vapour and oil, on the positive route with the set's liquid-liquid K-values and without: the
// exact split within 1e-6 in every amount, after at most 12 K-value calls (4 of the positive
// flash's passes where they stall; 191 before).
TEST(PositiveRoute, NearCriticalSplitTakesAFewKValueCalls) {
  testing_support::StopThrows stop;
  const MapSystem s = mixture_maps::mapSystem(fluid_systems::injectionGas());
  const std::vector<MapState> states = {
      {620.251028, 10943.037, {0.278151, 0.176777, 0.071577, 0.272487, 0.088044, 0.112965}},
      {649.623, 11796.73, {0.1996, 0.2892, 0.07285, 0.184, 0.1717, 0.08273}},
  };
  for (const MapState& st : states) {
    SCOPED_TRACE(st.t);
    const pr_reference::PengRobinson eos = mixture_maps::equationOf(s, st);
    const std::vector<phase_judge::Real> z =
        exact_split::fractions({st.z.begin(), st.z.end()});
    const exact_split::Split exact =
        exact_split::exactSplit(eos, z, pr_reference::equilibrium(eos, z));
    ASSERT_EQ(exact.beta.size(), 2U);
    for (const bool liquidLiquid : {true, false}) {
      SCOPED_TRACE(liquidLiquid ? "41=1000" : "41=1000 no LL");
      testing_support::TempDir dir;
      fixtures::buildProblem(dir.path(),
                             exports_test::routedProblem("poscost", s.components, s.kij, st.t,
                                                         st.p, st.z, {liquidLiquid, 1000, 0}));
      ASSERT_EQ(exports_test::openThroughExport(dir, "poscost"), 0);
      const std::int64_t before = flash::kvalueCalls();
      const MapAnswer a =
          mixture_maps::flashOnRoute(st, {"41=1000", 1000, 0, liquidLiquid, false, true});
      const std::int64_t calls = flash::kvalueCalls() - before;
      PACLOS();
      ASSERT_EQ(a.ierr, 0);
      EXPECT_LE(exact_split::amountsApart(a.phases, exact), 1e-6L);
      EXPECT_LE(calls, 12);
    }
  }
}

}  // namespace
