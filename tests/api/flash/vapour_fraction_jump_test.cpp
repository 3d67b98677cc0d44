// The flash to a vapour fraction (VFLASH type 12) where no state has it: methane, n-hexane
// and water at 20 MPa in the three-phase set. The hydrocarbons make one fluid, 60 % of the
// feed, beside the water; the three-phase flash names it a vapour at some temperatures and a
// liquid at others (380 K vapour, 378 K and 384 K liquid), so the vapour fraction jumps
// between 0 and 0.60 and never takes 0.3. The enthalpy search closed its bracket on such a
// jump and reported the flash there, 60.5 % vapour, as the state of 30 % (status 0).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "support/fluid_systems.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

struct FractionAnswer : exports_test::VflashCallOf<FractionAnswer> {
  double enthalpy() const { return fv * hv + fl * hl + fw * hw; }
};

// VFLASH of TYPE on FEED (methane 0.3, n-hexane 0.3, water 0.4) at T K and P kPa; type 12
// with the enthalpy limits HMIN and HMAX given.
FractionAnswer jumpFlash(std::int32_t type, double t, double p, double vfrac, double hmin,
                         double hmax) {
  FractionAnswer a;
  a.type = type;
  a.t = t;
  a.p = p * 1000.0;
  a.vfrac = vfrac;
  a.hmin = hmin;
  a.hmax = hmax;
  a.iesti = type == 12 ? 1 : 0;
  a.z = {0.3, 0.3, 0.4};
  a.ncomp = 3;
  return a.run();
}

TEST(VapourFractionSearch, FailsWhereTheFractionJumpsPastTheTarget) {
  testing_support::StopThrows stop;
  testing_support::TempDir dir;
  fixtures::ProblemDescription d = exports_test::threePhaseProblem(
      "jump", fluid_systems::methaneHexaneWater().componentNames(),
      fluid_systems::methaneHexaneWater().kij, 350.0, 5000.0, {0.3, 0.3, 0.4});
  d.gdp[140] = 2;  // the three-phase flash
  fixtures::buildProblem(dir.path(), d);
  ASSERT_EQ(exports_test::openThroughExport(dir, "jump"), 0);
  const FractionAnswer start = jumpFlash(1, 300.0, 20000.0, 0.0, 0.0, 0.0);
  ASSERT_EQ(start.ierr, 0);
  const double h = start.enthalpy();
  // The search closes on the jump (-1030) for 0.3; for 0.5 it runs out in the bracket.
  for (const double vfrac : {0.3, 0.5}) {
    SCOPED_TRACE(vfrac);
    const FractionAnswer a = jumpFlash(12, 300.0, 20000.0, vfrac, h - 2e7, h + 2e7);
    EXPECT_LT(a.ierr, 0) << "no state has the fraction; vapour " << a.fv;
    if (vfrac == 0.3) {
      EXPECT_EQ(a.ierr, -1030) << "the fraction jumps past the target";
    }
  }
  PACLOS();
}

}  // namespace
