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

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "exports_test_support.hpp"
#include "outside_feeds.hpp"
#include "search_systems.hpp"
#include "support/fluid_systems.hpp"
#include "support/instrumented_turns.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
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
  std::map<std::pair<double, double>, double> boundaries;  // by T (K) and P answered (kPa)
  const std::vector<Route>& routes = search_systems::kCheckedRoutes;
  for (std::size_t ri = 0; ri < routes.size(); ++ri) {
    const Route r = routes[ri];
    SCOPED_TRACE(routeName(r));
    testing_support::TempDir dir;
    ASSERT_TRUE(search_systems::openedSearchProblem(dir, flood, fixtures::CubicForm::PengRobinson,
                                                    false, r, 380.0, kUpperDew, kRichFlood));
    for (std::size_t k = 0; k < farStarts().size(); ++k) {
      // Under the sanitizers the routes take the starts in turn.
      if (!testing_support::takesTurn(ri, routes.size(), k, farStarts().size())) continue;
      const FarStart& s = farStarts()[k];
      SCOPED_TRACE("at " + std::to_string(s.t) + " K from " + std::to_string(s.start) + " kPa, " +
                   s.where);
      const exports_test::VflashCall c = exports_test::vflash(kDewAtT, s.t, s.start, kRichFlood);
      ASSERT_EQ(c.ierr, 0);
      EXPECT_EQ(c.fv, 1.0);
      const double p = c.pOut / 1000.0;
      // The routes and starts answer the same words: each is bisected on the equation once.
      const std::pair<double, double> at{s.t, p};
      if (!boundaries.contains(at)) {
        boundaries[at] = search_systems::phaseBoundary(flood, fixtures::CubicForm::PengRobinson,
                                                       kRichFlood, true, s.t, 0.0,
                                                       p * (1.0 - kBeside), p * (1.0 + kBeside),
                                                       1e-10);
      }
      const double boundary = boundaries[at];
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
    const std::span<const exports_test::NamedRoute> routes = exports_test::checkedNamedRoutes();
    for (std::size_t i = 0; i < routes.size(); ++i) {
      const exports_test::NamedRoute& r = routes[i];
      SCOPED_TRACE(std::string(r.name) + ", type " + std::to_string(pt.type));
      testing_support::TempDir dir;
      ASSERT_TRUE(search_systems::openedSearchProblem(dir, pair, fixtures::CubicForm::PengRobinson,
                                                      r.liquidLiquid, {r.switch41, r.switch45},
                                                      290.0, kPressure, z));
      for (std::size_t k = 0; k < std::size(starts); ++k) {
        // Under the sanitizers the switches take the starts in turn, with and without
        // liquid-liquid K-values.
        if (!testing_support::takesTurn(i / 2, routes.size() / 2, k, std::size(starts))) continue;
        const double start = starts[k];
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

// Whether a phase forms from the feed FEED, all one phase, at T (K) and P (kPa) on the tests' own
// equation (support/peng_robinson_reference.hpp): the stationary point of the feed's tangent
// plane reached from TRIAL (a vapour beside a bubble point, a liquid beside a dew point) lies
// below the plane and apart from the feed (phase_judge.hpp). TRIAL follows the stationary point
// where it is apart.
bool phaseForms(const search_systems::SearchSystem& s, const std::vector<pr_reference::Real>& feed,
                double t, double p, std::vector<pr_reference::Real>& trial) {
  const pr_reference::Cubic eos =
      search_systems::equationOf(s, fixtures::CubicForm::PengRobinson, t, p);
  const phase_judge::Stationary st = phase_judge::TangentPlane(eos, feed, {feed}).stationary(trial);
  if (st.trivial) return false;
  trial = st.w;
  return st.tm < 0.0L;
}

// Bubble temperatures beside a critical point, searched from inside the two-phase band below
// them (outside_feeds.hpp). Methane / propane / toluene 0.6 / 0.2 / 0.2: at 26,559.57 kPa the
// feed lies just above its critical pressure: the routes' flashes hold some 40 % vapour up to
// 3e-4 K short of the bubble point and one liquid beyond it, and the point carried onto the
// equation, whose incipient vapour lies 1.5e-4 apart from the liquid in mole fraction, has every
// K-value within 1e-3 of 1; taken for the trivial solution, it was refused -101 on every checked
// route from every start. At 30,000 kPa from 250 K, inside the two-phase band, the scan of the
// routes' flashes met first where two liquids turn into a liquid and a vapour (near 217 K, below
// the start), narrowed onto that turn, whose point does not stand, and refused the bubble point
// at 340.43 K on the routes with liquid-liquid K-values. Nitrogen / n-butane 0.3 / 0.7 at
// 9170 kPa, some 10 kPa above its critical pressure: the scan from 350 K narrowed onto the
// bubble point with the route's flash 5e-4 K inside it holding 54 % vapour, passed that over as
// the band's dew end, and the vapour of that flash lay within 1e-4 of the feed, too near it to
// start the carry onto the equation: -101 or -110 on six of the ten checked routes. At 9175 kPa
// from some starts 0.05-0.3 K above the bubble point (407.32943 K) the scan's bracket ended
// 6.6e-4 K inside it, and the carry's trials each started from the last one's stationary point:
// from one 9e-5 K beyond the point, a trial 7e-6 K beyond it started between the vapour's minimum
// and the saddle beside it, where the Newton steps give up, and the point was refused on eight of
// the ten routes (-101, -110; switch 45 without liquid-liquid K-values printed the Gibbs flash's
// failure line). At 9180 kPa from 600 K the scan's bracket ended 1.5e-4 K beyond the point, where
// the flashes of 41 = 2 and -1 with liquid-liquid K-values held 1.4e-9 of a vapour within 1e-4 of
// the feed, which started no carry: refused there. Each is answered, with no line that says a
// flash failed, all liquid within 1e-6 of the equation's boundary: the vapour, followed on the
// tangent plane from the split at a temperature inside the band, still forms 1e-6 below the
// answer and no longer 1e-6 above it.
// (The boundary bisected by the equation's phase count takes minutes beside the critical point,
// where every count converges slowly.) Under the sanitizers the two starts at 9175 kPa take the
// routes in turn, the start at 9180 kPa runs on the routes with liquid-liquid K-values, and the
// first three rows take the switches in turn, each with and without them.
TEST(FarStartSaturationPoints, BubbleTemperatureBesideCriticalPointAndLiquidTurn) {
  testing_support::StopThrows stop;
  constexpr std::int32_t kBubbleAtP = 7;
  constexpr double kWithin = 1e-6;  // relative: the answer's distance from the boundary
  constexpr int kSteps = 8;         // from inside the band to the answer
  const search_systems::SearchSystem toluene =
      search_systems::searchSystem(outside_feeds::methanePropaneToluene());
  const search_systems::SearchSystem nitrogenButane =
      search_systems::searchSystem(outside_feeds::nitrogenButane());
  const std::vector<double> tolueneFeed = outside_feeds::methanePropaneTolueneFeed();
  const std::vector<double> nitrogenButaneFeed = outside_feeds::nitrogenButaneFeed();
  // The fluid and its feed (the lighter component first), kPa, the start (K), a temperature
  // inside the two-phase band below the point (K), and the routes it runs on under the
  // sanitizers: every one (-1), or every other one, the even (0) or the odd (1), where two rows
  // of one point take the routes in turn.
  struct Row {
    const search_systems::SearchSystem* fluid;
    const std::vector<double>* z;
    double p, start, inside;
    const char* why;
    int instrumentedRoutes = -1;
  };
  const Row rows[] = {
      {&toluene, &tolueneFeed, 26559.57, 390.0, 399.9,
       "beside the critical point, K within 1e-3 of 1"},
      {&toluene, &tolueneFeed, 30000.0, 250.0, 330.0,
       "from inside the band, two liquids turn to vapour below"},
      {&nitrogenButane, &nitrogenButaneFeed, 9170.0, 350.0, 407.3,
       "just above the critical pressure, the flash beside it mostly vapour"},
      {&nitrogenButane, &nitrogenButaneFeed, 9175.0, 407.3794349, 407.3,
       "the carry's trial started beyond the point, between minimum and saddle", 0},
      {&nitrogenButane, &nitrogenButaneFeed, 9175.0, 407.5094349, 407.3,
       "the carry's trial started beyond the point, between minimum and saddle", 1},
      {&nitrogenButane, &nitrogenButaneFeed, 9180.0, 600.0, 407.3,
       "the scan's bracket ended beyond the point on a trace of the feed", 0},
  };
  constexpr std::size_t kEveryRouteRows = 3;  // the first rows, -1 above
  // The equation's split inside the band: its lighter phase, the vapour that forms.
  std::vector<pr_reference::Real> lighter[std::size(rows)];
  for (std::size_t k = 0; k < std::size(rows); ++k) {
    const std::vector<pr_reference::Real> feed(rows[k].z->begin(), rows[k].z->end());
    const pr_reference::Phases e = pr_reference::equilibrium(
        search_systems::equationOf(*rows[k].fluid, fixtures::CubicForm::PengRobinson,
                                   rows[k].inside, rows[k].p),
        feed);
    ASSERT_EQ(e.beta.size(), 2U);
    lighter[k] = e.x[0][0] > e.x[1][0] ? e.x[0] : e.x[1];
  }
  // Whether the vapour forms below and above each answer, by row and answer.
  std::map<std::pair<std::size_t, double>, std::pair<bool, bool>> judged;
  const std::span<const exports_test::NamedRoute> routes = exports_test::checkedNamedRoutes();
  for (std::size_t ri = 0; ri < routes.size(); ++ri) {
    const exports_test::NamedRoute& r = routes[ri];
    SCOPED_TRACE(r.name);
    for (std::size_t k = 0; k < std::size(rows); ++k) {
      const Row& row = rows[k];
      if (testing_support::kInstrumented && row.instrumentedRoutes >= 0 &&
          static_cast<int>(ri % 2) != row.instrumentedRoutes) {
        continue;
      }
      if (row.instrumentedRoutes < 0 &&
          !testing_support::takesTurn(ri / 2, routes.size() / 2, k, kEveryRouteRows)) {
        continue;
      }
      SCOPED_TRACE(std::string(row.fluid->name) + " at " + std::to_string(row.p) + " kPa from " +
                   std::to_string(row.start) + " K, " + row.why);
      const std::vector<pr_reference::Real> feed(row.z->begin(), row.z->end());
      testing_support::TempDir dir;
      ASSERT_TRUE(search_systems::openedSearchProblem(dir, *row.fluid,
                                                      fixtures::CubicForm::PengRobinson,
                                                      r.liquidLiquid, {r.switch41, r.switch45},
                                                      300.0, row.p, *row.z));
      ::testing::internal::CaptureStdout();
      const exports_test::VflashCall c = exports_test::vflash(kBubbleAtP, row.start, row.p, *row.z);
      const std::string printed = ::testing::internal::GetCapturedStdout();
      PACLOS();
      EXPECT_EQ(c.ierr, 0) << printed;
      if (c.ierr != 0) continue;
      EXPECT_EQ(printed.find("FAILED"), std::string::npos) << "a failure line before an answer: "
                                                            << printed;
      EXPECT_EQ(c.fl, 1.0);
      // The routes answer the same words: each answer of a row is followed on the equation once.
      const std::pair<std::size_t, double> key{k, c.tOut};
      if (!judged.contains(key)) {
        const double below = c.tOut * (1.0 - kWithin), above = c.tOut * (1.0 + kWithin);
        std::vector<pr_reference::Real> trial = lighter[k];
        bool followed = true;
        for (int j = 1; j < kSteps && followed; ++j) {
          followed = phaseForms(*row.fluid, feed, row.inside + (below - row.inside) * j / kSteps,
                                row.p, trial);
        }
        const bool formsBelow = followed && phaseForms(*row.fluid, feed, below, row.p, trial);
        judged[key] = {formsBelow, phaseForms(*row.fluid, feed, above, row.p, trial)};
      }
      EXPECT_TRUE(judged[key].first) << "no vapour forms " << kWithin << " below " << c.tOut
                                     << " K";
      EXPECT_FALSE(judged[key].second) << "a vapour forms " << kWithin << " above " << c.tOut
                                       << " K";
    }
  }
}

// The last line of the text PRINTED.
std::string lastLine(const std::string& printed) {
  std::string text = printed;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  const std::size_t at = text.rfind('\n');
  return at == std::string::npos ? text : text.substr(at + 1);
}

// Dew (type 5) and bubble (type 7) temperatures where the phase that forms from the feed is a
// second liquid, not a vapour: nitrogen / n-butane 0.3 / 0.7 at 52,000 and 66,000 kPa and
// hydrogen sulphide / n-pentane 0.6 / 0.4 at 20,000 kPa (the pairs of the tests' water systems,
// fluid_systems.hpp), whose dew lines have become lines of two liquids, and methane / propane /
// toluene 0.6 / 0.2 / 0.2 at 82,324 kPa, whose bubble line has. The tests' own equation shows it
// on either side of the boundary, which each row brackets: below it the feed splits into two
// phases, each liquid-like by its phase identification parameter, down to 0.9 of the bracket's
// lower end; above it the feed is one phase, up to 2.5 times the upper end, so that no vapour and
// liquid meet at that pressure. The routes with liquid-liquid K-values flash the feed below the
// boundary as two liquids and no vapour. Without them every checked route refused these dew
// points -101 with the line that says the start may lie too far from the point, and the toluene
// fluid's bubble points -101 so on every route; now each is refused -110 with the second
// liquid's line. With them the dew points were answered all gas on the boundary, a vapour where
// the route's own flash at that state names the feed a liquid and just below it two liquids: a
// boundary where a second liquid forms from a liquid is no dew point. Each is refused -101 with
// a line that says a second liquid forms there, as the bubble point is.
TEST(FarStartSaturationPoints, WhereASecondLiquidFormsNoVapourIsNamed) {
  testing_support::StopThrows stop;
  static const fluid_systems::FluidSystem nitrogenButane =
      fluid_systems::reordered(fluid_systems::nitrogenButaneWater(), {0, 1}, "N2/nC4");
  static const fluid_systems::FluidSystem sulphidePentane =
      fluid_systems::reordered(fluid_systems::hydrogenSulphidePentaneWater(), {0, 1}, "H2S/nC5");
  struct Row {
    const fluid_systems::FluidSystem& fluid;
    std::vector<double> z;
    std::int32_t type;
    double p, start;      // kPa, K
    double below, above;  // K: two phases at BELOW, one at ABOVE, the boundary between them
  };
  const Row rows[] = {
      {nitrogenButane, {0.3, 0.7}, 5, 52000.0, 300.0, 146.5, 148.0},
      {nitrogenButane, {0.3, 0.7}, 5, 66000.0, 120.0, 140.5, 141.5},
      {sulphidePentane, {0.6, 0.4}, 5, 20000.0, 400.0, 210.5, 211.5},
      {outside_feeds::methanePropaneToluene(), outside_feeds::methanePropaneTolueneFeed(), 7,
       82324.0, 350.0, 210.5, 212.0},
  };
  const std::string secondLiquidLine =
      " THE STABLE STATE HOLDS A SECOND LIQUID THE METHOD SET CANNOT REPORT (STATUS -110)";
  const std::string bubbleLine =
      " THE SEARCH FROM THE START GIVEN (TEMPIN) FOUND NO BUBBLE POINT: WHERE THE FEED SPLITS "
      "NEAREST IT, A SECOND LIQUID FORMS, NOT A VAPOUR (STATUS -101)";
  const std::string dewLine =
      " THE SEARCH FROM THE START GIVEN (TEMPIN) FOUND NO DEW POINT: WHERE THE FEED SPLITS "
      "NEAREST IT, A SECOND LIQUID FORMS (STATUS -101)";
  const std::span<const exports_test::NamedRoute> routes = exports_test::checkedNamedRoutes();
  for (std::size_t n = 0; n < std::size(rows); ++n) {
    const Row& row = rows[n];
    SCOPED_TRACE(row.fluid.name + " at " + std::to_string(row.p) + " kPa, type " +
                 std::to_string(row.type) + " from " + std::to_string(row.start) + " K");
    const search_systems::SearchSystem s = search_systems::searchSystem(row.fluid);
    const std::vector<pr_reference::Real> feed(row.z.begin(), row.z.end());
    // The equation's phases: two, each liquid-like, below the boundary; one above it.
    for (const double t : {row.below, 0.9 * row.below, row.above, 2.5 * row.above}) {
      const pr_reference::Cubic eos =
          search_systems::equationOf(s, fixtures::CubicForm::PengRobinson, t, row.p);
      const pr_reference::Phases e = pr_reference::equilibrium(eos, feed);
      ASSERT_EQ(e.beta.size(), t < row.above ? 2U : 1U) << "at " << t << " K";
      for (std::size_t k = 0; t < row.above && k < e.x.size(); ++k) {
        EXPECT_GT(eos.phaseIdentification(e.x[k]), 1.0L) << "phase " << k << " at " << t << " K";
      }
    }
    for (std::size_t i = 0; i < routes.size(); ++i) {
      // Under the sanitizers the rows take the switches in turn, with and without liquid-liquid
      // K-values.
      if (!testing_support::takesTurn(i / 2, routes.size() / 2, n, std::size(rows))) continue;
      const exports_test::NamedRoute& r = routes[i];
      SCOPED_TRACE(r.name);
      testing_support::TempDir dir;
      ASSERT_TRUE(search_systems::openedSearchProblem(dir, s, fixtures::CubicForm::PengRobinson,
                                                      r.liquidLiquid, {r.switch41, r.switch45},
                                                      row.start, row.p, row.z));
      ::testing::internal::CaptureStdout();
      const exports_test::VflashCall inside = exports_test::vflash(1, row.below, row.p, row.z);
      const exports_test::VflashCall c = exports_test::vflash(row.type, row.start, row.p, row.z);
      const std::string printed = ::testing::internal::GetCapturedStdout();
      PACLOS();
      if (!r.liquidLiquid) {
        EXPECT_EQ(inside.ierr, -110);
        EXPECT_EQ(c.ierr, -110);
        EXPECT_EQ(lastLine(printed), secondLiquidLine);
        continue;
      }
      ASSERT_EQ(inside.ierr, 0);
      EXPECT_EQ(inside.fv, 0.0);
      EXPECT_GT(inside.fl, 0.0);
      EXPECT_GT(inside.fw, 0.0);
      EXPECT_EQ(c.ierr, -101);
      EXPECT_EQ(lastLine(printed), row.type == 7 ? bubbleLine : dewLine);
    }
  }
}

// The mass density of the phase X on the tests' own equation EOS at T (K) and P (kPa), over the
// molar masses of the fluid F's components (kg/m3).
double massDensity(const pr_reference::Cubic& eos, const fluid_systems::FluidSystem& f,
                   const std::vector<pr_reference::Real>& x, double t, double p) {
  constexpr double kGasConstant = 8.314471;  // kJ/(kmol K)
  pr_reference::Real z = 0.0L;
  eos.lnPhi(x, &z);
  double m = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    m += static_cast<double>(x[i]) * f.components[i].molecularWeight;
  }
  return p * m / (static_cast<double>(z) * kGasConstant * t);
}

// Dew points (types 4, 5) searched beside a boundary that is none: a dew point is where a
// liquid first forms from a vapour, and the gas of the pair that meets there is the lighter, as
// the route's own flash names it just inside. The sour gas with nitrogen (fluid_systems.hpp) at
// 10,405.5 kPa, above its cricondenbar, is one liquid of Z 0.262 above 171.343 K and two
// liquids below it: the routes with liquid-liquid K-values answered 171.343 K all gas, the
// feed in the vapour's words where their own flash at that state names it a liquid; now -101
// with the line that says a second liquid forms there (-110 without them, as before). At
// 10,251 kPa from 168 K, 3.4 K below where its liquid splits (171.388 K), they answered that
// split all gas too; its dew point is the upper end of its band of a vapour and a liquid,
// 282.881 K. At 10,000 kPa from 285 K the routes without them answered its bubble point
// (267.559 K, a vapour forming above it) for the dew point at 286.906 K. Nitrogen / n-butane
// 0.3 / 0.7 at 147.3 K from 40,000 kPa: the routes with them answered where its liquid splits
// (52,002 kPa), not its dew pressure of 0.0102 kPa. Each point is now answered all gas on every
// checked route, judged on the equation: the phase that forms inside the band (the lesser share
// of the split at INSIDE) is the denser, and followed on the tangent plane it still forms 1e-6
// of the answer towards INSIDE and no longer 1e-6 beyond; the route's own flash at INSIDE shows
// a vapour and a liquid. Nitrogen / n-butane 0.3 / 0.7 again at 9157.125 kPa, within a
// kilopascal of its critical pressure (some 9157.6 kPa): the liquid that forms at the dew point
// (407.38865 K) lies 4.6e-5 from the gas, the carry onto the equation took its trial for the gas
// before its sum changed sign, and from 0.01 K above the point (as from most starts within a
// kelvin of it) the dew temperature was refused -101 on every checked route. Some 10 s; under
// the sanitizers each row runs one switch, with and without liquid-liquid K-values, the rows
// taking the switches in turn.
TEST(FarStartSaturationPoints, ADewPointIsWhereAVapourFormsItsFirstLiquid) {
  testing_support::StopThrows stop;
  constexpr double kWithin = 1e-6;  // relative: the judging states beside an answer
  constexpr int kSteps = 8;         // from inside the band to the answer
  static const fluid_systems::FluidSystem nitrogenButane =
      fluid_systems::reordered(fluid_systems::nitrogenButaneWater(), {0, 1}, "N2/nC4");
  const fluid_systems::FluidSystem& sour = fluid_systems::sourNitrogenGas();
  const std::vector<double> sourFeed = fluid_systems::sourNitrogenGasFeed();
  struct Row {
    const fluid_systems::FluidSystem& fluid;
    std::vector<double> z;
    std::int32_t type;
    double fixed, start;  // K or kPa, as the type gives and finds them
    // A value of the variable found inside the band of two phases beside the point, and for a
    // boundary of two liquids one beyond it (where the feed is one phase); 0: the row answers.
    double inside, beyond;
  };
  const Row rows[] = {
      {sour, sourFeed, 5, 10405.5368, 167.9164496, 171.0, 171.7},
      {sour, sourFeed, 5, 10251.0, 168.0, 282.6, 0.0},
      {sour, sourFeed, 5, 10000.0, 285.0, 286.6, 0.0},
      {nitrogenButane, {0.3, 0.7}, 4, 147.3, 40000.0, 0.0103, 0.0},
      {nitrogenButane, {0.3, 0.7}, 5, 9157.125, 407.3986106, 407.383, 0.0},
  };
  const std::string dewLine =
      " THE SEARCH FROM THE START GIVEN (TEMPIN) FOUND NO DEW POINT: WHERE THE FEED SPLITS "
      "NEAREST IT, A SECOND LIQUID FORMS (STATUS -101)";
  const std::span<const exports_test::NamedRoute> routes = exports_test::checkedNamedRoutes();
  for (std::size_t k = 0; k < std::size(rows); ++k) {
    const Row& row = rows[k];
    const bool findsP = row.type == 4;
    SCOPED_TRACE(row.fluid.name + ", type " + std::to_string(row.type) + " at " +
                 std::to_string(row.fixed) + " from " + std::to_string(row.start));
    const search_systems::SearchSystem s = search_systems::searchSystem(row.fluid);
    const std::vector<pr_reference::Real> feed(row.z.begin(), row.z.end());
    const auto equation = [&](double x) {
      return search_systems::equationOf(s, fixtures::CubicForm::PengRobinson,
                                        findsP ? row.fixed : x, findsP ? x : row.fixed);
    };
    // The equation's split inside the band: the phase that forms, the lesser share, the denser;
    // a boundary of two liquids has each liquid-like and one phase beyond it.
    const pr_reference::Cubic inside = equation(row.inside);
    const pr_reference::Phases e = pr_reference::equilibrium(inside, feed);
    ASSERT_EQ(e.beta.size(), 2U);
    const std::size_t forming = e.beta[0] < e.beta[1] ? 0 : 1;
    const double tIn = findsP ? row.fixed : row.inside, pIn = findsP ? row.inside : row.fixed;
    EXPECT_GT(massDensity(inside, row.fluid, e.x[forming], tIn, pIn),
              massDensity(inside, row.fluid, e.x[1 - forming], tIn, pIn));
    const bool liquids = row.beyond > 0.0;
    for (std::size_t j = 0; liquids && j < e.x.size(); ++j) {
      EXPECT_GT(inside.phaseIdentification(e.x[j]), 1.0L) << "phase " << j;
    }
    if (liquids) {
      EXPECT_EQ(pr_reference::equilibrium(equation(row.beyond), feed).beta.size(), 1U);
    }
    std::vector<double> judged;
    for (std::size_t i = 0; i < routes.size(); ++i) {
      const exports_test::NamedRoute& r = routes[i];
      if (testing_support::kInstrumented && i / 2 != k % (routes.size() / 2)) continue;
      SCOPED_TRACE(r.name);
      testing_support::TempDir dir;
      ASSERT_TRUE(search_systems::openedSearchProblem(
          dir, s, fixtures::CubicForm::PengRobinson, r.liquidLiquid, {r.switch41, r.switch45},
          findsP ? row.fixed : row.start, findsP ? row.start : row.fixed, row.z));
      ::testing::internal::CaptureStdout();
      const exports_test::VflashCall c = exports_test::vflash(
          row.type, findsP ? row.fixed : row.start, findsP ? row.start : row.fixed, row.z);
      const std::string printed = ::testing::internal::GetCapturedStdout();
      const exports_test::VflashCall in = exports_test::vflash(kFixedState, tIn, pIn, row.z);
      PACLOS();
      if (liquids) {
        EXPECT_EQ(c.ierr, r.liquidLiquid ? -101 : -110);
        EXPECT_EQ(in.ierr, r.liquidLiquid ? 0 : -110);
        if (r.liquidLiquid) {
          EXPECT_EQ(lastLine(printed), dewLine);
          EXPECT_TRUE(in.fv == 0.0 && in.fl > 0.0 && in.fw > 0.0);
        }
        continue;
      }
      ASSERT_EQ(c.ierr, 0);
      EXPECT_EQ(c.fv, 1.0);
      ASSERT_EQ(in.ierr, 0);
      EXPECT_TRUE(in.fv > 0.0 && in.fl > 0.0 && in.fw == 0.0)
          << in.fv << " " << in.fl << " " << in.fw;
      const double answer = findsP ? c.pOut / 1000.0 : c.tOut;
      // The routes answer the same words: each answer is judged once.
      if (std::find(judged.begin(), judged.end(), answer) != judged.end()) continue;
      judged.push_back(answer);
      const double sign = row.inside < answer ? -1.0 : 1.0;
      const double near = answer * (1.0 + sign * kWithin), far = answer * (1.0 - sign * kWithin);
      const auto forms = [&](double x, std::vector<pr_reference::Real>& trial) {
        return phaseForms(s, feed, findsP ? row.fixed : x, findsP ? x : row.fixed, trial);
      };
      std::vector<pr_reference::Real> trial = e.x[forming];
      bool followed = true;
      for (int j = 1; j < kSteps && followed; ++j) {
        followed = forms(row.inside + (near - row.inside) * j / kSteps, trial);
      }
      EXPECT_TRUE(followed && forms(near, trial)) << "no liquid forms beside " << answer;
      EXPECT_FALSE(forms(far, trial)) << "a liquid forms beyond " << answer;
    }
  }
}

// Bubble temperatures (type 7) of nitrogen / n-butane 0.3 / 0.7 within a kilopascal of its
// critical pressure (some 9157.6 kPa on the tests' own equation), where the boundary at 407.385-
// 407.389 K is a bubble point above that pressure and a dew point below it. There the vapour that
// forms at a bubble point lies within 1e-4 of the liquid, and the carry onto the set's equation
// took its trial for the liquid before its sum changed sign: from many starts within a kelvin of
// the point the bubble temperature was refused -101 on every checked route (at 9158.25 kPa from
// 0.05 K below it, at 9158 kPa from 0.02 K below it). Below the critical pressure a lighter trial
// beside the feed changes sign by rounding alone, and a search again with trials nearer the feed
// answered a bubble point there that is the dew point. Judged on the equation: the boundary is
// where a phase apart from the feed (by 1e-4, phase_judge.hpp) last lies below its tangent plane,
// from a lighter or a denser start; just inside it (1e-8 of T) the phase that forms first, the
// one farther below the plane, is the vapour above the critical pressure and the liquid below it.
// Each bubble point is answered all liquid within 1e-6 of the boundary on every checked route;
// below the critical pressure the bubble temperature is refused -101, and the dew temperature
// (type 5) from the same start is answered all gas on the boundary, on two of the routes (each
// refusal scans the routes' flashes, some 1 s). Some 6 s; under the sanitizers each row runs on
// one route, the rows taking different ones.
TEST(FarStartSaturationPoints, BubbleTemperatureWithinAKilopascalOfTheCriticalPressure) {
  testing_support::StopThrows stop;
  constexpr std::int32_t kBubbleAtP = 7, kDewAtP = 5;
  constexpr double kWithin = 1e-6;     // relative: the answer's distance from the boundary
  constexpr double kInside = 1e-8;     // relative: where the phase that forms first is judged
  constexpr double kTrialAway = 1e-3;  // the trials' start from the feed in nitrogen
  constexpr double kLo = 407.37, kHi = 407.40;  // K: a bracket of each row's boundary
  const search_systems::SearchSystem pair =
      search_systems::searchSystem(outside_feeds::nitrogenButane());
  const std::vector<double> z = outside_feeds::nitrogenButaneFeed();
  const std::vector<pr_reference::Real> feed(z.begin(), z.end());
  struct Row {
    double p, start;  // kPa, K
    bool bubble;      // a bubble point at P (else a dew point)
  };
  const Row rows[] = {
      {9158.25, 407.3349365, true},
      {9158.0, 407.3657592, true},
      {9157.25, 407.3982303, false},
  };
  // The stationary points of the feed's tangent plane at T and P from the lighter and the denser
  // start.
  struct Trials {
    phase_judge::Stationary lighter, denser;
    bool forms() const {
      return (!lighter.trivial && lighter.tm < 0.0L) || (!denser.trivial && denser.tm < 0.0L);
    }
  };
  const auto trials = [&](double t, double p) {
    const pr_reference::Cubic eos =
        search_systems::equationOf(pair, fixtures::CubicForm::PengRobinson, t, p);
    const phase_judge::TangentPlane plane(eos, feed, {feed});
    return Trials{plane.stationary({feed[0] + kTrialAway, feed[1] - kTrialAway}),
                  plane.stationary({feed[0] - kTrialAway, feed[1] + kTrialAway})};
  };
  const std::span<const exports_test::NamedRoute> routes = exports_test::checkedNamedRoutes();
  for (std::size_t k = 0; k < std::size(rows); ++k) {
    const Row& row = rows[k];
    SCOPED_TRACE("at " + std::to_string(row.p) + " kPa from " + std::to_string(row.start) + " K");
    double lo = kLo, hi = kHi;
    ASSERT_TRUE(trials(lo, row.p).forms());
    ASSERT_FALSE(trials(hi, row.p).forms());
    while (hi - lo > 1e-11 * hi) {
      const double mid = 0.5 * (lo + hi);
      (trials(mid, row.p).forms() ? lo : hi) = mid;
    }
    const double boundary = 0.5 * (lo + hi);
    const Trials first = trials(boundary * (1.0 - kInside), row.p);
    ASSERT_LT(std::min(first.lighter.tm, first.denser.tm), 0.0L);
    EXPECT_EQ(first.lighter.tm < first.denser.tm, row.bubble)
        << first.lighter.tm << " " << first.denser.tm;
    for (std::size_t ri = 0; ri < routes.size(); ++ri) {
      const bool runs =
          testing_support::kInstrumented ? ri == 4 * k % routes.size() : row.bubble || ri % 5 == 0;
      if (!runs) continue;
      const exports_test::NamedRoute& r = routes[ri];
      SCOPED_TRACE(r.name);
      testing_support::TempDir dir;
      ASSERT_TRUE(search_systems::openedSearchProblem(dir, pair, fixtures::CubicForm::PengRobinson,
                                                      r.liquidLiquid, {r.switch41, r.switch45},
                                                      300.0, row.p, z));
      ::testing::internal::CaptureStdout();
      const exports_test::VflashCall c = exports_test::vflash(kBubbleAtP, row.start, row.p, z);
      const exports_test::VflashCall dew = row.bubble
                                               ? exports_test::VflashCall{}
                                               : exports_test::vflash(kDewAtP, row.start, row.p, z);
      ::testing::internal::GetCapturedStdout();
      PACLOS();
      if (!row.bubble) {
        EXPECT_EQ(c.ierr, -101) << "a bubble point at " << c.tOut << " K";
        ASSERT_EQ(dew.ierr, 0);
        EXPECT_EQ(dew.fv, 1.0);
        EXPECT_NEAR(dew.tOut, boundary, kWithin * boundary);
        continue;
      }
      ASSERT_EQ(c.ierr, 0);
      EXPECT_EQ(c.fl, 1.0);
      EXPECT_NEAR(c.tOut, boundary, kWithin * boundary);
    }
  }
}

// Whether a phase forms from the feed FEED of the fluid S, all one phase, at T (K) and P (kPa) on
// the tests' own equation of FORM, from the Wilson trials either way and from the feed moved by
// 1e-2 either way in its first component (phase_judge.hpp), and whether the deepest such phase
// below the tangent plane is the denser (by mass) than the feed.
struct Forming {
  bool forms = false, denser = false;
};
Forming phaseFormingAt(const fluid_systems::FluidSystem& f, fixtures::CubicForm form,
                       const std::vector<pr_reference::Real>& feed, double t, double p) {
  const search_systems::SearchSystem s = search_systems::searchSystem(f);
  const pr_reference::Cubic eos = search_systems::equationOf(s, form, t, p);
  const phase_judge::TangentPlane plane(eos, feed, {feed});
  const std::vector<pr_reference::Real> k = eos.wilson();
  std::vector<std::vector<pr_reference::Real>> starts(4, feed);
  for (std::size_t i = 0; i < feed.size(); ++i) {
    starts[0][i] = feed[i] * k[i];
    starts[1][i] = feed[i] / k[i];
  }
  starts[2][0] += 1e-2L;
  starts[2].back() -= 1e-2L;
  starts[3][0] -= 1e-2L;
  starts[3].back() += 1e-2L;
  Forming out;
  pr_reference::Real deepest = 0.0L;
  for (std::vector<pr_reference::Real>& w : starts) {
    pr_reference::Real sum = 0.0L;
    for (const pr_reference::Real x : w) sum += x;
    for (pr_reference::Real& x : w) x /= sum;
    const phase_judge::Stationary st = plane.stationary(w);
    if (st.trivial || !(st.tm < deepest)) continue;
    deepest = st.tm;
    out.forms = true;
    out.denser = massDensity(eos, f, st.w, t, p) > massDensity(eos, f, feed, t, p);
  }
  return out;
}

// Dew points (types 4, 5) searched beside a binary's critical point where the boundary of the
// feed's stable state is a bubble point: there the lighter phase forms first, and the carry onto
// the set's equation followed the denser trial's zero, which lies inside the split into the
// lighter phase by less than the answer check sees. Ethane / n-heptane 0.75 / 0.25 (Soave, 0.01)
// at 8784.52 kPa, above its critical pressure (some 8780 kPa), splits from some 414.5 K to its
// bubble point at 430.3485 K, and a bubble point ends that band at either side: no dew point lies
// at that pressure, and the dew temperature from 421.98 K was answered at 430.3402 K on every
// checked route, all gas where a lighter phase still forms 2.7e-10 below the plane. Nitrogen /
// n-butane 0.3 / 0.7 at 406.979613 K, below its critical temperature (some 407.39 K): its dew
// pressure from 9249 and 9341 kPa was answered at 9268.02 kPa, inside the split below its bubble
// pressure (some 9277 kPa), where the dew point lies at 6236.93 kPa. A status-0 answer is all gas
// and a dew point of the equation: a phase forms 1e-6 of the answer to one side and none to the
// other, and the phase that forms is the denser; else the route refuses (-101) where the row has
// no dew point. Some 4 s.
TEST(FarStartSaturationPoints, NoDewPointWhereALighterPhaseFormsFirst) {
  testing_support::StopThrows stop;
  constexpr double kWithin = 1e-6;  // relative: the judging states beside an answer
  static const fluid_systems::FluidSystem ethaneHeptane{
      "C2/nC7", fluid_systems::published({"ETHANE", "N-HEPTANE"}), {0.01}};
  struct Row {
    const fluid_systems::FluidSystem& fluid;
    fixtures::CubicForm form;
    std::vector<double> z;
    std::int32_t type;
    double fixed, start;  // K or kPa, as the type gives and finds them
    bool dewPoint;        // a dew point lies at FIXED (else the route refuses)
  };
  const Row rows[] = {
      {ethaneHeptane,
       fixtures::CubicForm::SoaveRedlichKwong,
       {0.75, 0.25},
       5,
       8784.52006,
       421.983923,
       false},
      {outside_feeds::nitrogenButane(),
       fixtures::CubicForm::PengRobinson,
       {0.3, 0.7},
       4,
       406.979613,
       9249.176,
       true},
  };
  const std::span<const exports_test::NamedRoute> routes = exports_test::checkedNamedRoutes();
  for (std::size_t k = 0; k < std::size(rows); ++k) {
    const Row& row = rows[k];
    const bool findsP = row.type == kDewAtT;
    SCOPED_TRACE(row.fluid.name + ", type " + std::to_string(row.type) + " at " +
                 std::to_string(row.fixed) + " from " + std::to_string(row.start));
    const search_systems::SearchSystem s = search_systems::searchSystem(row.fluid);
    const std::vector<pr_reference::Real> feed(row.z.begin(), row.z.end());
    std::vector<double> judged;
    for (std::size_t i = 0; i < routes.size(); ++i) {
      // The sets with liquid-liquid K-values, on every switch (under the sanitizers one).
      if (!routes[i].liquidLiquid ||
          !testing_support::takesTurn(i / 2, routes.size() / 2, k, std::size(rows))) {
        continue;
      }
      const exports_test::NamedRoute& r = routes[i];
      SCOPED_TRACE(r.name);
      testing_support::TempDir dir;
      ASSERT_TRUE(search_systems::openedSearchProblem(
          dir, s, row.form, r.liquidLiquid, {r.switch41, r.switch45},
          findsP ? row.fixed : row.start, findsP ? row.start : row.fixed, row.z));
      ::testing::internal::CaptureStdout();
      const exports_test::VflashCall c = exports_test::vflash(
          row.type, findsP ? row.fixed : row.start, findsP ? row.start : row.fixed, row.z);
      ::testing::internal::GetCapturedStdout();
      PACLOS();
      if (!row.dewPoint) {
        EXPECT_EQ(c.ierr, -101) << "a dew point at " << (findsP ? c.pOut / 1000.0 : c.tOut);
        continue;
      }
      ASSERT_EQ(c.ierr, 0);
      EXPECT_EQ(c.fv, 1.0);
      const double answer = findsP ? c.pOut / 1000.0 : c.tOut;
      // The routes answer the same words: each answer is judged once.
      if (std::find(judged.begin(), judged.end(), answer) != judged.end()) continue;
      judged.push_back(answer);
      const auto at = [&](double x) {
        return phaseFormingAt(row.fluid, row.form, feed, findsP ? row.fixed : x,
                              findsP ? x : row.fixed);
      };
      const Forming below = at(answer * (1.0 - kWithin)), above = at(answer * (1.0 + kWithin));
      EXPECT_NE(below.forms, above.forms)
          << "a phase forms on both sides of " << answer << " or on neither";
      EXPECT_TRUE((below.forms && below.denser) || (above.forms && above.denser))
          << "the phase forming beside " << answer << " is the lighter";
    }
  }
}

}  // namespace far_start_saturation_points
}  // namespace
