/*
 * Prints, for reading and not for judging, the bubble pressures each free-water route finds for
 * the carbon-dioxide flood from several starting pressures, with the route's own fixed-state
 * flashes just beside each answer. Only the opening of a problem is asserted, so a refused or
 * misplaced point shows in the printed rows and fails nothing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "outside_feeds.hpp"
#include "routed_problem.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

TEST(FreeWaterBubbleProbe, Print) {
  testing_support::StopThrows stop;
  const auto& f = outside_feeds::carbonDioxideFlood();
  const std::vector<double> z = outside_feeds::carbonDioxideFloodFeed();
  for (const auto& r : exports_test::freeWaterNamedRoutes()) {
    fixtures::ProblemDescription d = exports_test::routedProblem(
        "flood", f.components, f.kij, 380.0, 10000.0, z, {false, r.switch41, r.switch45});
    // The index is 1-based: water is the flood's fifth and last component.
    exports_test::decantFreeWater(d, 5);
    testing_support::TempDir dir;
    fixtures::buildProblem(dir.path(), d);
    ASSERT_EQ(exports_test::openThroughExport(dir, "flood"), 0);
    for (double t : {340.0, 380.0}) {
      for (double start : {8000.0, 12000.0, 20000.0, 30000.0}) {
        ::testing::internal::CaptureStdout();
        // For type 6 the pressure passed in is only where the search starts; the answer comes back
        // in pOut, in Pa.
        auto c = exports_test::vflash(6, t, start, z);
        std::string out = ::testing::internal::GetCapturedStdout();
        std::printf("%s T %g start %g: ierr %d P %.10g V %g L %g W %g\n", r.name, t, start, c.ierr,
                    c.pOut / 1000.0, c.fv, c.fl, c.fw);
        if (c.ierr == 0) {
          // At 13,000 kPa these steps are 0.013 and 0.0013 kPa to either side, so V should turn
          // from positive to zero between the rows if the point lies on the route's boundary.
          for (double rel : {-1e-6, -1e-7, 1e-7, 1e-6}) {
            ::testing::internal::CaptureStdout();
            auto e = exports_test::vflash(1, t, c.pOut / 1000.0 * (1 + rel), z);
            ::testing::internal::GetCapturedStdout();
            std::printf("    rel %g: ierr %d V %g L %g W %g\n", rel, e.ierr, e.fv, e.fl, e.fw);
          }
        }
      }
    }
    PACLOS();
  }
}

}  // namespace
