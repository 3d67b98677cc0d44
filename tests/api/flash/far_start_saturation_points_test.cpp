// Dew pressures (VFLASH type 4) of the carbon-dioxide flood's rich fluid searched from starts
// far from any point, on the checked routes of its set without liquid-liquid K-values. When the
// search from the start gives no point, the route's fixed-state flashes are scanned outward from
// it; that scan stopped at a factor of 20 of P either side, and after 40 refused probes in a
// row, so that at 443.846847 K the calls from 300 and 1000 times the upper dew pressure
// (17,456.2 kPa), where the set refuses the fluid down to some 3.3e6 kPa, were refused -101, and
// at 380 K the call from 30,000 kPa, two phases and refused states about it and the dew point at
// 137.1 kPa, was refused -110. A start is only a first guess: each point that exists is
// answered, all gas, on the boundary of the tests' own equation
// (support/peng_robinson_reference.hpp) within 1e-6, with the route's own type-1 flashes 0.1 %
// to either side showing one phase on one side and two on the other.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "outside_feeds.hpp"
#include "search_systems.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace far_start_saturation_points {

using search_systems::Route;

constexpr std::int32_t kFixedState = 1, kDewAtT = 4;
constexpr double kBeside = 1e-3;       // relative: the judging flashes either side of a point
constexpr double kUpperDew = 17456.2;  // kPa, at 443.846847 K

const std::vector<double> kRichFlood{0.76, 0.0475, 0.0475, 0.095, 0.05};

std::string routeName(Route r) {
  return r.switch45 == 1 ? "45 = 1" : "41 = " + std::to_string(r.switch41);
}

// A call: the temperature (K), the start of the search (kPa), and where the start lies.
struct FarStart {
  double t, start;
  const char* where;
};

const std::vector<FarStart>& farStarts() {
  static const std::vector<FarStart> s{
      {443.846847, 300.0 * kUpperDew, "300 times the upper dew pressure, refused by the set"},
      {443.846847, 1000.0 * kUpperDew, "1000 times the upper dew pressure, refused by the set"},
      {443.846847, kUpperDew / 300.0, "1/300 of the upper dew pressure, in the vapour"},
      {443.846847, 1180.834 / 300.0, "1/300 of the lower dew pressure, in the vapour"},
      {380.0, 30000.0, "beyond two phases and refused states, 220 times the dew pressure"},
  };
  return s;
}

// Whether the type-1 flash C holds one phase (the gas, or the dense fluid a route names a
// liquid) or two.
bool onePhase(const exports_test::VflashCall& c) { return c.fv == 1.0 || c.fl == 1.0; }
bool twoPhases(const exports_test::VflashCall& c) { return c.fv > 0.0 && c.fl > 0.0; }

TEST(FarStartSaturationPoints, FloodDewPressureFromStartsFarFromThePoint) {
  testing_support::StopThrows stop;
  const search_systems::SearchSystem flood =
      search_systems::searchSystem(outside_feeds::carbonDioxideFlood());
  for (const Route r : search_systems::kCheckedRoutes) {
    SCOPED_TRACE(routeName(r));
    testing_support::TempDir dir;
    ASSERT_TRUE(search_systems::openedSearchProblem(dir, flood, fixtures::CubicForm::PengRobinson,
                                                    false, r, 380.0, kUpperDew, kRichFlood));
    for (const FarStart& s : farStarts()) {
      SCOPED_TRACE("at " + std::to_string(s.t) + " K from " + std::to_string(s.start) + " kPa, " +
                   s.where);
      const exports_test::VflashCall c = exports_test::vflash(kDewAtT, s.t, s.start, kRichFlood);
      ASSERT_EQ(c.ierr, 0);
      EXPECT_EQ(c.fv, 1.0);
      const double p = c.pOut / 1000.0;
      const double boundary =
          search_systems::phaseBoundary(flood, fixtures::CubicForm::PengRobinson, kRichFlood, true,
                                        s.t, 0.0, p * (1.0 - kBeside), p * (1.0 + kBeside), 1e-10);
      EXPECT_NEAR(p, boundary, 1e-6 * boundary);
      const exports_test::VflashCall below =
          exports_test::vflash(kFixedState, s.t, p * (1.0 - kBeside), kRichFlood);
      const exports_test::VflashCall above =
          exports_test::vflash(kFixedState, s.t, p * (1.0 + kBeside), kRichFlood);
      ASSERT_EQ(below.ierr, 0);
      ASSERT_EQ(above.ierr, 0);
      EXPECT_TRUE((onePhase(below) && twoPhases(above)) || (twoPhases(below) && onePhase(above)))
          << "below: " << below.fv << " " << below.fl << ", above: " << above.fv << " " << above.fl;
    }
    PACLOS();
  }
}

// The bubble (type 7) and dew (type 5) temperatures of ethylene / ethane 0.4 / 0.6 at
// 4950 kPa (295.5729 and 295.7962 K), close to the pair's critical pressure, searched from
// starts on either side. From 289.88 and 301.71 K the bubble search gave no point and the scan
// of the route's fixed-state flashes stepped over the band of two phases (0.22 K wide);
// bisecting from the liquid below to the vapour above, it met the band's upper part, where the
// routes named the vapour a second liquid (or refused the state for it, in a set without
// liquid-liquid K-values), took that for the liquid and narrowed onto the dew end: -101 on
// every checked route. The dew search of a set without liquid-liquid K-values met the same
// refusals beside its point and gave -101 from every start. Each start is answered on the
// boundary of the tests' own equation (support/peng_robinson_reference.hpp) within 1e-6, all
// liquid at the bubble point and all vapour at the dew point.
TEST(FarStartSaturationPoints, NearCriticalBubbleAndDewTemperaturesFromEitherSide) {
  testing_support::StopThrows stop;
  constexpr double kPressure = 4950.0;  // kPa
  const search_systems::SearchSystem pair =
      search_systems::searchSystem(outside_feeds::ethyleneEthanePair());
  const std::vector<double> z = outside_feeds::ethyleneEthanePairFeed();
  struct Point {
    std::int32_t type;
    bool dew;
    double lo, hi;  // K: a bracket of the boundary, 295.6 K inside the band
  };
  const Point points[] = {{7, false, 280.0, 295.6}, {5, true, 295.6, 310.0}};
  // K: far below and above, and about 2 % either side of the points, where the scan is needed.
  const double starts[] = {280.0, 289.88, 301.71, 320.0};
  for (const Point& pt : points) {
    const double boundary = search_systems::phaseBoundary(
        pair, fixtures::CubicForm::PengRobinson, z, false, 0.0, kPressure, pt.lo, pt.hi, 1e-11);
    for (const exports_test::NamedRoute& r : exports_test::checkedNamedRoutes()) {
      SCOPED_TRACE(std::string(r.name) + ", type " + std::to_string(pt.type));
      testing_support::TempDir dir;
      ASSERT_TRUE(search_systems::openedSearchProblem(dir, pair, fixtures::CubicForm::PengRobinson,
                                                      r.liquidLiquid, {r.switch41, r.switch45},
                                                      290.0, kPressure, z));
      for (const double start : starts) {
        SCOPED_TRACE("from " + std::to_string(start) + " K");
        const exports_test::VflashCall c = exports_test::vflash(pt.type, start, kPressure, z);
        ASSERT_EQ(c.ierr, 0);
        EXPECT_EQ(pt.dew ? c.fv : c.fl, 1.0);
        EXPECT_NEAR(c.tOut, boundary, 1e-6 * boundary);
      }
      PACLOS();
    }
  }
}

}  // namespace far_start_saturation_points
}  // namespace
