// A vapour fraction (VFLASH type 12) that no state of the route has, refused after a bounded
// search. The storage fluid with 300 ppm water on its free-water set (storage_water_route.hpp):
// its split folds over near a vapour fraction of 0.66 at 7500 kPa and 0.28-0.32 at 7550 kPa, and
// the fixed-state flashes leap to one phase there. Between the fold's two-phase state and the
// one-phase state beside it lie enthalpies no state of the route has: an enthalpy flash there
// fails only after the route's own search gives up (up to 55,000 K-value calls on the
// three-phase and Gibbs routes, against 1,000-4,000 for one that answers). The searches
// bisected that gap towards each side, trial after failing trial, in the search between the
// bubble and dew points and again in each bracket of the temperature scan: a fraction beyond
// the fold took 1.0 to 2.9 million K-value calls (up to 8 s) before it was refused on 41 = 2
// and -1, 0.6 million on 41 = 3. The scan taken again with its steps probed inside then found
// the bracket it had searched in vain and searched it a second time, every trial as before:
// 0.5 at 7550 kPa took 1,458,000 on 41 = 2 and -1, 650,000 of them in that second search.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "flash/flash_state.hpp"
#include "storage_water_route.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace fraction_refusal_cost_test {

// The K-value calls a refusal may make: each bracket is searched once, and the costliest
// refusal here is one search of one bracket, 0.8 at 7500 kPa from 301 K on 41 = 2 and -1:
// 989,000 calls, 967,000 of them in its enthalpy trials (788,000 in the 23 of them that fail,
// each after the route's own enthalpy search gives up), the rest in the saturation points,
// limits and scan. That is about what an answered fraction of the fold test takes, up to
// 970,000 (0.1 at 7500 kPa from 301 K on 41 = 2); the bound leaves a tenth for another compiler's
// arithmetic. Searching a bracket again took up to 1,458,000, and without the trials' shared
// bound (kFractionTrialKValueCalls) these refusals took up to 3,700,000. Each trial that lands
// on the model's lone liquid now also checks the dry feed at P for a split on one footing, and
// the fold at 7500 kPa leaps to such a split: the same refusals take up to 1,550,000 calls
// (0.8 at 7500 kPa from 290 K on 41 = 2 and -1), the bound a tenth above.
constexpr std::int64_t kMostCalls = 1700000;

// A fraction beyond the fold at P kPa from START K. From 290 K at 7500 kPa the dew point
// answers and the search between the bubble and dew points meets the gap; from 301 K it stops
// inside the two-phase region and the temperature scan's bracket across the fold does.
struct BeyondTheFold {
  double p, vfrac, start;
};

// Type 12 for C's fraction on the open route: its K-value calls, its status into IERR.
std::int64_t kvalueCallsOf(const BeyondTheFold& c, std::int32_t& ierr) {
  const std::int64_t before = flash::kvalueCalls();
  ierr = storage_water_route::atFraction(c.vfrac, c.p, c.start).ierr;
  return flash::kvalueCalls() - before;
}

TEST(FractionRefusalCost, AFractionBeyondTheFoldIsRefusedAfterABoundedSearch) {
  testing_support::StopThrows stop;
  std::vector<BeyondTheFold> cases{
      {7500.0, 0.8, 290.0}, {7500.0, 0.8, 301.0}, {7550.0, 0.5, 301.0}};
  std::span<const exports_test::NamedRoute> routes = exports_test::freeWaterNamedRoutes();
  // The counts are the same under the sanitizers, where each K-value call costs several times
  // as much: there the refusal across the fold by the temperature scan's bracket on the route
  // whose searches cost least (41 = 3); the bound is held on every route in an optimised build.
  if (testing_support::kInstrumented) {
    cases = {cases[1]};
    routes = routes.subspan(1, 1);
  }
  for (const exports_test::NamedRoute& r : routes) {
    const storage_water_route::OpenedRoute route(r);
    ASSERT_TRUE(route.opened()) << r.name;
    for (const BeyondTheFold& c : cases) {
      SCOPED_TRACE(std::string(r.name) + ": " + std::to_string(c.vfrac) + " at " +
                   std::to_string(c.p) + " kPa from " + std::to_string(c.start) + " K");
      std::int32_t ierr = 0;
      const std::int64_t calls = kvalueCallsOf(c, ierr);
      EXPECT_NE(ierr, 0);
      EXPECT_LE(calls, kMostCalls);
    }
  }
}

}  // namespace fraction_refusal_cost_test
}  // namespace
