// The balance of the router's answers through VFLASH under the switch a host sets (41 = 2):
// every answer reported solved balances each component to 1e-6 of the feed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/gas_plant_variants.hpp"
#include "fixtures/problem_builder.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

// The phase vectors are single precision: the flash's 1e-6 and as much again.
constexpr double kBalance = 2e-6;

using RouterAnswer = exports_test::VflashCall;

// VFLASH type 1 of the feed Z (fractions) of STREAM at T K and P kPa.
RouterAnswer routerFlash(const std::string& stream, const std::vector<double>& z, double t,
                         double p) {
  return exports_test::vflash(1, t, p, z, stream);
}

// The gas plant's Soave feed in its three-phase set (switch 41 = 2) at 242 K, near a critical
// point of the mixture, the states where the three-phase flash was seen to answer with the
// balance off by 6e-5 to 1e-4 under status 0: every answer reported solved balances each
// component to 1e-6 of the feed (2e-6 in the single-precision phase vectors), and its phase
// fractions sum to one.
TEST(RouterBalance, SolvedAnswersNearACriticalPointBalance) {
  testing_support::StopThrows stop;
  testing_support::TempDir dir;
  const fixtures::ProblemDescription d = fixtures::multiphaseGasPlant();
  fixtures::buildProblem(dir.path(), d);
  ASSERT_EQ(exports_test::openThroughExport(dir, d.name), 0);
  const auto feed = std::find_if(d.streams.begin(), d.streams.end(),
                                 [](const fixtures::StreamSpec& s) { return s.name == "SRK-FEED"; });
  ASSERT_NE(feed, d.streams.end());
  double sum = 0.0;
  for (const double e : feed->composition) sum += e;
  int solved = 0;
  for (double p = 9180.0; p <= 9240.0; p += 2.5) {
    SCOPED_TRACE(p);
    const RouterAnswer a = routerFlash("SRK-FEED", feed->composition, 242.0, p);
    if (a.ierr != 0) {
      EXPECT_LT(a.ierr, 0);
      continue;
    }
    ++solved;
    EXPECT_NEAR(a.fv + a.fl + a.fw, 1.0, kBalance);
    for (std::size_t i = 0; i < feed->composition.size(); ++i) {
      const double held = a.fv * a.y[i] + a.fl * a.x[i] + a.fw * a.w[i];
      EXPECT_NEAR(held, feed->composition[i] / sum, kBalance) << "component " << i;
    }
  }
  EXPECT_GT(solved, 0);
  PACLOS();
}

}  // namespace
