// The dew temperature (VFLASH type 5) of the carbon-dioxide flood's rich fluid at 17,456.2 kPa
// on the checked routes of its set without liquid-liquid K-values. That set refuses (-110) the
// states where a vapour and an oil stand beside an aqueous liquid: at this pressure below about
// 362 K and from about 380.5 to 421.6 K, with a two-phase band between them and the dew point,
// 443.85 K, above them. Searches started inside the refused regions or in the band between them
// failed, and the scan of the route's fixed-state flashes that takes over closed its sides at
// the first refused probes: the call was refused from 340 K (-110) and 368.6 K (-101) while
// starts above the upper region answered. Each answer is judged on the tests' own equation
// (support/peng_robinson_reference.hpp) and by the route's own fixed-state flashes beside it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "outside_feeds.hpp"
#include "search_systems.hpp"
#include "support/instrumented_turns.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace refused_region_dew_points {

using search_systems::Route;

constexpr std::int32_t kFixedState = 1, kDewAtP = 5;
constexpr double kPressure = 17456.2;  // kPa

const std::vector<double> kRichFlood{0.76, 0.0475, 0.0475, 0.095, 0.05};

std::string routeName(Route r) {
  return r.switch45 == 1 ? "45 = 1" : "41 = " + std::to_string(r.switch41);
}

// A start of the search (K) and where it lies at kPressure on the set's own type-1 flashes.
struct Start {
  double t;
  const char* where;
};

const std::vector<Start>& starts() {
  static const std::vector<Start> s{
      {340.0, "inside the lower refused region"},
      {355.0, "inside the lower refused region, near its edge"},
      {368.6, "in the two-phase band between the refused regions"},
      {379.0, "at the top of the band, below the upper refused region"},
      {400.0, "inside the upper refused region"},
      {435.0, "in the two phases above the upper refused region"},
      {500.0, "in the gas above the dew point"},
  };
  return s;
}

// The equation's dew point at kPressure, to 1e-10 of T (search_systems::phaseBoundary).
double referenceDewPoint(const search_systems::SearchSystem& flood) {
  return search_systems::phaseBoundary(flood, fixtures::CubicForm::PengRobinson, kRichFlood, false,
                                       0.0, kPressure, 440.0, 448.0, 1e-10);
}

// From every start on every checked route the dew point is answered all gas, within 1e-6 of the
// equation's boundary, and the route's own type-1 flashes 0.1 % below it hold a liquid beside
// the gas while those 0.1 % above it hold one phase (the dense gas, which some routes name a
// liquid). Under the sanitizers the routes take the starts in turn.
TEST(RefusedRegionDewPoints, DewTemperatureFoundFromStartsInsideAndBetweenRefusedRegions) {
  testing_support::StopThrows stop;
  const search_systems::SearchSystem flood =
      search_systems::searchSystem(outside_feeds::carbonDioxideFlood());
  const double boundary = referenceDewPoint(flood);
  const std::vector<Route>& routes = search_systems::kCheckedRoutes;
  for (std::size_t ri = 0; ri < routes.size(); ++ri) {
    const Route r = routes[ri];
    SCOPED_TRACE(routeName(r));
    testing_support::TempDir dir;
    ASSERT_TRUE(search_systems::openedSearchProblem(dir, flood, fixtures::CubicForm::PengRobinson,
                                                    false, r, 380.0, kPressure, kRichFlood));
    for (std::size_t k = 0; k < starts().size(); ++k) {
      // Under the sanitizers the routes take the starts in turn.
      if (!testing_support::takesTurn(ri, routes.size(), k, starts().size())) continue;
      const Start& s = starts()[k];
      SCOPED_TRACE(std::string("from ") + std::to_string(s.t) + " K, " + s.where);
      const exports_test::VflashCall c = exports_test::vflash(kDewAtP, s.t, kPressure, kRichFlood);
      EXPECT_EQ(c.ierr, 0);
      if (c.ierr != 0) continue;
      EXPECT_EQ(c.fv, 1.0);
      EXPECT_NEAR(c.tOut, boundary, 1e-6 * boundary);
      const exports_test::VflashCall below =
          exports_test::vflash(kFixedState, c.tOut * (1.0 - 1e-3), kPressure, kRichFlood);
      const exports_test::VflashCall above =
          exports_test::vflash(kFixedState, c.tOut * (1.0 + 1e-3), kPressure, kRichFlood);
      ASSERT_EQ(below.ierr, 0);
      ASSERT_EQ(above.ierr, 0);
      EXPECT_GT(below.fl, 0.0);
      EXPECT_GT(below.fv, 0.0);
      EXPECT_TRUE(above.fv == 1.0 || above.fl == 1.0) << above.fv << " " << above.fl;
    }
    PACLOS();
  }
}

}  // namespace refused_region_dew_points
}  // namespace
