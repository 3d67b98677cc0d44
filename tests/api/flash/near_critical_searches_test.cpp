// Searches that end near a mixture's critical point or inside a narrow two-phase band, through
// VFLASH on every checked route, judged on the tests' own equation
// (support/peng_robinson_reference.hpp): a bubble point answered with status 0 lies on the
// equation's boundary and its own fixed-state flash holds no more than 1e-4 of the feed as
// vapour; a search of a given enthalpy answered with status 0 meets that enthalpy, and its
// phases are the equilibrium at the state it returns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "exact_split.hpp"
#include "exports_test_support.hpp"
#include "fixtures/gas_plant_variants.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "outside_feeds.hpp"
#include "routed_problem.hpp"
#include "search_systems.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace near_critical_searches {

using fixtures::CubicForm;
using search_systems::SearchSystem;

// The dry natural gas of the example plant's FEED: 81 % methane, no pair coefficients.
const SearchSystem kPlantGas{"plant gas",
                             {"NITROGEN", "CARBON DIOXIDE", "HYDROGEN SULFIDE", "METHANE", "ETHANE",
                              "PROPANE", "N-BUTANE", "N-PENTANE", "N-HEXANE"},
                             std::vector<double>(36, 0.0)};
const std::vector<double> kPlantGasZ{0.010, 0.020, 0.005, 0.810, 0.080, 0.040, 0.020, 0.010, 0.005};

// Ethane / carbon dioxide / propane, ethane-carbon dioxide at 0.13: near its azeotrope the
// two-phase band at 220 K is a few kPa wide.
const SearchSystem kEthaneCarbonDioxidePropane{
    "C2/CO2/C3", {"ETHANE", "CARBON DIOXIDE", "PROPANE"}, {0.13, 0.0, 0.0}};
const std::vector<double> kEthaneCarbonDioxidePropaneZ{0.3, 0.69, 0.01};

constexpr std::int32_t kFixedState = 1, kEnthalpyAtT = 2, kDewAtT = 4, kDewAtP = 5, kBubbleAtT = 6,
                       kBubbleAtP = 7;
constexpr double kBubbleVapour = 1e-4;  // the header's most vapour at a bubble point

using search_systems::RouteCase;
const std::vector<RouteCase> kRoutes{
    {search_systems::k2, true},         {search_systems::k2, false},
    {search_systems::k3, true},         {search_systems::kPositive, true},
    {search_systems::kPositive, false}, {search_systems::kMinus1, true},
    {search_systems::kGibbs, true},     {search_systems::kGibbs, false}};

// The problem of system S with feed Z at T K and P kPa on route R, opened; false when it does
// not open.
bool open(testing_support::TempDir& dir, const SearchSystem& s, const std::vector<double>& z,
          double t, double p, const RouteCase& r) {
  return search_systems::openedSearchProblem(dir, s, fixtures::CubicForm::PengRobinson,
                                             r.liquidLiquid, r.route, t, p, z);
}

// The vapour fraction of the equation's stable state of S with feed Z at T, P: the phase of
// lowest compressibility factor is the liquid, any other the vapour (0 for one liquid-like
// phase, 1 for one gas-like phase by its Z above 0.3 and its share).
double referenceVapour(const SearchSystem& s, const std::vector<double>& z, double t, double p) {
  const std::vector<pr_reference::Real> feed(z.begin(), z.end());
  const pr_reference::Phases e =
      pr_reference::equilibrium(search_systems::equationOf(s, CubicForm::PengRobinson, t, p), feed);
  if (e.beta.size() == 1) return e.z[0] > 0.3L ? 1.0 : 0.0;
  std::size_t liquid = 0;
  for (std::size_t k = 1; k < e.beta.size(); ++k) {
    if (e.z[k] < e.z[liquid]) liquid = k;
  }
  return static_cast<double>(1.0L - e.beta[liquid]);
}

// The share of the least phase of the equation's stable state of S with feed Z at T, P: 0 for
// one phase.
double referenceIncipient(const SearchSystem& s, const std::vector<double>& z, double t, double p) {
  const std::vector<pr_reference::Real> feed(z.begin(), z.end());
  const pr_reference::Phases e =
      pr_reference::equilibrium(search_systems::equationOf(s, CubicForm::PengRobinson, t, p), feed);
  if (e.beta.size() == 1) return 0.0;
  pr_reference::Real least = 1.0L;
  for (const pr_reference::Real b : e.beta) least = std::min(least, b);
  return static_cast<double>(least);
}

// The plant gas's bubble temperature at P on the tests' own equation, to 1e-11 of T: where the
// incipient vapour's tangent-plane distance from the liquid reaches zero
// (search_systems::phaseBoundary). Near the critical point the equilibrium's stability test
// counts two phases only once the distance is below its own tolerance: at 9204 kPa, 2.5e-4 K
// (1.1e-6 of T) above the zero.
double bubbleTemperature(double p, double lo, double hi) {
  return search_systems::phaseBoundary(kPlantGas, CubicForm::PengRobinson, kPlantGasZ, false, 0.0,
                                       p, lo, hi, 1e-11);
}

// The bubble temperature of feed Z of system S at P on the tests' own equation, to 1e-11 of T,
// bracketed by LO (liquid) and HI (two phases).
double bubbleTemperatureOf(const SearchSystem& s, const std::vector<double>& z, double p, double lo,
                           double hi) {
  return search_systems::phaseBoundary(s, CubicForm::PengRobinson, z, false, 0.0, p, lo, hi, 1e-11);
}

// The bubble temperature of the plant gas near its critical point, searched from 150 K: the
// search stopped up to 0.063 K inside the two-phase region (230.67265 K at 8596.14 kPa, where
// the equation's boundary is 230.64920 K and the route's own fixed-state flash holds 1.97 %
// vapour; 234.23420 K at 9000 kPa, 0.063 K beyond the boundary, 15.6 % vapour) and answered
// with status 0. An answer lies on the equation's boundary (search_systems::phaseBoundary, to
// 1e-11) within 1e-6 of T, and the fixed-state flash of the same route there holds at most 1e-4
// of vapour; the routes that carry the point onto their equation's boundary answer it (a route
// that refused them all would see nothing).
TEST(NearCriticalSearches, BubbleTemperatureLiesOnTheBoundaryOrIsRefused) {
  testing_support::StopThrows stop;
  const double pressures[] = {8000.0, 8596.14, 9000.0};
  for (const double p : pressures) {
    const double boundary = search_systems::phaseBoundary(
        kPlantGas, CubicForm::PengRobinson, kPlantGasZ, false, 0.0, p, 215.0, 234.5, 1e-11);
    int answered = 0;
    // The equation's state at each temperature answered: the routes answer the same words, and
    // beside the critical point each state takes the equation seconds.
    std::map<double, double> incipient;
    for (const RouteCase& r : kRoutes) {
      SCOPED_TRACE(std::to_string(p) + " kPa, " + describe(r));
      testing_support::TempDir dir;
      ASSERT_TRUE(open(dir, kPlantGas, kPlantGasZ, 150.0, p, r));
      const exports_test::VflashCall bubble =
          exports_test::vflash(kBubbleAtP, 150.0, p, kPlantGasZ);
      if (bubble.ierr == 0) {
        ++answered;
        EXPECT_NEAR(bubble.tOut, boundary, 1e-6 * boundary);
        const exports_test::VflashCall at =
            exports_test::vflash(kFixedState, bubble.tOut, p, kPlantGasZ);
        EXPECT_EQ(at.ierr, 0);
        EXPECT_LE(at.fv, kBubbleVapour);
        if (!incipient.contains(bubble.tOut)) {
          incipient[bubble.tOut] = referenceIncipient(kPlantGas, kPlantGasZ, bubble.tOut, p);
        }
        EXPECT_LE(incipient[bubble.tOut], kBubbleVapour);
      }
      PACLOS();
    }
    EXPECT_GE(answered, 2) << p << " kPa";
  }
}

// The plant gas's bubble temperature nearer its critical point, at P on the routes of the
// equation's sets, the equation's BOUNDARY there. At 9065 and 9158 kPa the search stopped far short of the boundary (225.0 K at
// 9065 kPa, 9.8 K below it) and the point was refused (-101) on every route from every start,
// while the routes' own fixed-state flashes show the liquid alone below the boundary and vapour
// beside it above. At 9111 kPa the search from 250 K stopped at 235.052 K, 0.13 K below the
// boundary, where the flashes 0.1 % to either side (liquid alone below, vapour above)
// confirmed it: answered with status 0 on every route. At 9250 kPa the routes' flashes show
// no vapour until 1.4e-4 of T above the boundary and half the feed as vapour at 1e-3: refused
// on every route. Each is answered on the equation's boundary within 1e-6 of T, from starts
// below and above it, with no vapour at the point; and the routes' fixed-state flashes beside
// it are the equation's equilibrium, the liquid alone below and the vapour further above.
void bubbleTemperatureOnEveryRoute(double p, double boundary) {
  for (const RouteCase& r : kRoutes) {
    testing_support::TempDir dir;
    ASSERT_TRUE(open(dir, kPlantGas, kPlantGasZ, 150.0, p, r));
    for (const double start : {150.0, 250.0}) {
      SCOPED_TRACE(std::to_string(p) + " kPa from " + std::to_string(start) + " K, " + describe(r));
      const exports_test::VflashCall bubble =
          exports_test::vflash(kBubbleAtP, start, p, kPlantGasZ);
      ASSERT_EQ(bubble.ierr, 0);
      EXPECT_NEAR(bubble.tOut, boundary, 1e-6 * boundary);
      EXPECT_LE(bubble.fv, kBubbleVapour);
    }
    // The fixed-state flashes beside the boundary, each the equation's equilibrium: the liquid
    // alone 2e-6 of T below it, the vapour 1.4e-4 above it (at 9250 kPa the routes answered one
    // liquid up to there). 2e-6 above it the vapour can be too little for the flash to show (at
    // 9111 kPa), which the judge lets stand.
    for (const double beside : {-2e-6, 2e-6, 1.4e-4}) {
      const double t = boundary * (1.0 + beside);
      SCOPED_TRACE(std::to_string(p) + " kPa, " + std::to_string(t) + " K, " + describe(r));
      const exports_test::VflashCall at = exports_test::vflash(kFixedState, t, p, kPlantGasZ);
      ASSERT_EQ(at.ierr, 0);
      if (beside < 0.0) {
        EXPECT_EQ(at.fv, 0.0);
      } else if (beside > 1e-4) {
        EXPECT_GT(at.fv, 0.0);
      }
      const std::vector<phase_judge::Phase> phases = mixture_maps::answerPhases(at);
      const phase_judge::Verdict v = phase_judge::judge(
          search_systems::equationOf(kPlantGas, CubicForm::PengRobinson, t, p),
          {kPlantGasZ.begin(), kPlantGasZ.end()}, phases);
      EXPECT_EQ(v.faults(1e-6L), "") << phase_judge::describe(phases);
      EXPECT_FALSE(v.missesNearSplit()) << phase_judge::describe(phases);
    }
    PACLOS();
  }
}

// A propane refrigerant with 1.5 % each of ethane and n-butane at 4250 kPa, 0.5 K below its
// critical temperature, where its band of two phases runs from 369.747 K to 369.897 K. Within
// it the feed's cubic has one root (Z 0.280 at 369.775 K) while its liquid and vapour, within
// 0.0012 of it in every mole fraction, lie on roots of Z 0.276 and 0.343: the answer check's
// trials came within reach of the feed and stopped there, and the feed's own curvature is far
// from a critical point's. Six of the eight routes answered one liquid up to 369.80 K (the
// equation holds 35 % vapour there) and three of them one vapour at 369.85 K (68 % vapour),
// and every route but the Gibbs flash's refused the bubble temperature (-101) from every start,
// three the dew temperature too. Each fixed-state flash inside the band is the equation's
// equilibrium, its vapour the equation's within 1e-4; the bubble and dew temperatures lie on
// the equation's boundaries within 1e-6 of T from starts 2 % below and above them.
TEST(NearCriticalSearches, NearlyPureRefrigerantSplitsInItsNarrowBand) {
  testing_support::StopThrows stop;
  const SearchSystem s = search_systems::searchSystem(outside_feeds::propaneRefrigerant());
  const std::vector<double> z = outside_feeds::propaneRefrigerantFeed();
  const double p = 4250.0;
  const double bubble = bubbleTemperatureOf(s, z, p, 369.70, 369.80);
  const double dew = search_systems::phaseBoundary(s, CubicForm::PengRobinson, z, false, 0.0, p,
                                                   369.85, 369.95, 1e-11);
  const double inside[] = {369.76, 369.80, 369.85, 369.875};
  std::vector<double> vapour;  // the equation's at each, for every route
  for (const double t : inside) vapour.push_back(referenceVapour(s, z, t, p));
  for (const RouteCase& r : kRoutes) {
    testing_support::TempDir dir;
    ASSERT_TRUE(open(dir, s, z, 300.0, p, r));
    for (std::size_t j = 0; j < std::size(inside); ++j) {
      const double t = inside[j];
      SCOPED_TRACE(std::to_string(t) + " K, " + describe(r));
      const exports_test::VflashCall at = exports_test::vflash(kFixedState, t, p, z);
      ASSERT_EQ(at.ierr, 0);
      EXPECT_NEAR(at.fv, vapour[j], 1e-4);
      const std::vector<phase_judge::Phase> phases = mixture_maps::answerPhases(at);
      const phase_judge::Verdict v =
          phase_judge::judge(search_systems::equationOf(s, CubicForm::PengRobinson, t, p),
                             {z.begin(), z.end()}, phases);
      EXPECT_EQ(v.faults(1e-6L), "") << phase_judge::describe(phases);
    }
    for (const auto& [type, point] : {std::pair{kBubbleAtP, bubble}, std::pair{kDewAtP, dew}}) {
      for (const double start : {0.98 * point, 1.02 * point}) {
        SCOPED_TRACE("type " + std::to_string(type) + " from " + std::to_string(start) + " K, " +
                     describe(r));
        const exports_test::VflashCall found = exports_test::vflash(type, start, p, z);
        ASSERT_EQ(found.ierr, 0);
        EXPECT_NEAR(found.tOut, point, 1e-6 * point);
      }
    }
    PACLOS();
  }
}

// The gas plant's sets that decant free water (its component 10) on the checked routes: the
// plant's Peng-Robinson set under each switch, and the multiphase plant's.
struct FreeWaterRoute {
  const char* name;
  fixtures::ProblemDescription (*make)();
};
const FreeWaterRoute kFreeWaterRoutes[] = {
    {"41 = 2", [] { return fixtures::decantingGasPlant(2); }},
    {"41 = 3", [] { return fixtures::decantingGasPlant(3); }},
    {"41 = -1", [] { return fixtures::decantingGasPlant(-1); }},
    {"41 = 1000", [] { return fixtures::decantingGasPlant(1000); }},
    {"45 = 1",
     [] {
       fixtures::ProblemDescription d = fixtures::decantingGasPlant(0);
       d.gdp[100 + 45 - 1] = 1;
       return d;
     }},
    {"multiphase plant", fixtures::multiphaseGasPlant},
};

// The same bubble temperatures of the plant's dry FEED (no water) in the sets that decant free
// water. The feed forms no free water, and the sets' own fixed-state flashes show the boundary
// of the set without it: the liquid alone 2e-6 of T below, vapour 1.4e-4 above (at 9250 kPa
// 7.4 % of the feed 2e-6 above). The points beside a critical point were still refused (-101)
// at 9250 kPa on every route from every start: the search stopped short of the boundary, and
// neither the carry onto the equation's boundary nor the fixed-state flashes' scan was tried in
// a set that decants water. Each is answered on the equation's boundary within 1e-6 of T, with
// no vapour and no free water.
void bubbleTemperatureInTheDecantingSets(double p, double boundary) {
  std::vector<double> dryFeed = kPlantGasZ;
  dryFeed.push_back(0.0);  // water
  for (const FreeWaterRoute& r : kFreeWaterRoutes) {
    testing_support::TempDir dir;
    const fixtures::ProblemDescription d = r.make();
    fixtures::buildProblem(dir.path(), d);
    ASSERT_EQ(exports_test::openThroughExport(dir, d.name), 0);
    for (const double start : {150.0, 250.0}) {
      SCOPED_TRACE(std::to_string(p) + " kPa from " + std::to_string(start) + " K, " + r.name);
      const exports_test::VflashCall bubble = exports_test::vflash(kBubbleAtP, start, p, dryFeed);
      ASSERT_EQ(bubble.ierr, 0);
      EXPECT_NEAR(bubble.tOut, boundary, 1e-6 * boundary);
      EXPECT_LE(bubble.fv, kBubbleVapour);
      EXPECT_EQ(bubble.fw, 0.0);
    }
    for (const double beside : {-2e-6, 1.4e-4}) {
      const double t = boundary * (1.0 + beside);
      SCOPED_TRACE(std::to_string(p) + " kPa, " + std::to_string(t) + " K, " + r.name);
      const exports_test::VflashCall at = exports_test::vflash(kFixedState, t, p, dryFeed);
      ASSERT_EQ(at.ierr, 0);
      EXPECT_EQ(at.fw, 0.0);
      if (beside < 0.0) {
        EXPECT_EQ(at.fv, 0.0);
      } else {
        EXPECT_GT(at.fv, 0.0);
      }
    }
    PACLOS();
  }
}

// Both checks at each pressure, on one boundary of the tests' equation (its bisection beside the
// critical point is most of their time). Under the sanitizers, which make each search some ten
// times dearer, 9111 kPa only.
class NearCriticalBubbleTemperature : public ::testing::TestWithParam<double> {};

TEST_P(NearCriticalBubbleTemperature, IsAnsweredOnTheBoundaryFromEveryStartInEverySet) {
  const double p = GetParam();
  if (testing_support::kInstrumented && p != 9111.0) GTEST_SKIP() << "instrumented build";
  testing_support::StopThrows stop;
  const double boundary = bubbleTemperature(p, 215.0, 236.6);
  bubbleTemperatureOnEveryRoute(p, boundary);
  bubbleTemperatureInTheDecantingSets(p, boundary);
}

INSTANTIATE_TEST_SUITE_P(PlantGas, NearCriticalBubbleTemperature,
                         ::testing::Values(9065.0, 9111.0, 9158.0, 9204.0, 9250.0),
                         [](const ::testing::TestParamInfo<double>& i) {
                           return std::to_string(static_cast<int>(i.param)) + "kPa";
                         });

// The carbon-dioxide-rich fluid by its critical point (about 301 K, 7655 kPa), its pair
// coefficients 0.
const SearchSystem kCarbonDioxideRich{"CO2-rich",
                                      {"CARBON DIOXIDE", "NITROGEN", "METHANE", "HYDROGEN SULFIDE"},
                                      std::vector<double>(6, 0.0)};
const std::vector<double> kCarbonDioxideRichZ{0.96, 0.02, 0.015, 0.005};

// A saturation point beside a critical point: the system and its feed, the flash type, the
// given T (K) or P (kPa), the starts of the found one, and a bracket of the boundary on the
// tests' equation.
struct NearCriticalPoint {
  const SearchSystem* system;
  const std::vector<double>* z;
  std::int32_t type;
  double given;
  double starts[2];
  double lo, hi;
};

// The dew pressure of feed Z of S at T on the tests' own equation, to 1e-11 of P, between LO
// (inside the two-phase region, below the upper dew pressure) and HI (above it): where the
// incipient phase's tangent-plane distance from the feed crosses zero, its stationary point
// carried from the equilibrium's least phase at LO. Beside a critical point the equilibrium
// itself converges slowly (some seconds a state with eleven components), so the boundary is
// bisected on the tangent plane alone, as search_systems::phaseBoundary carries it on.
double upperDewPressure(const SearchSystem& s, const std::vector<double>& z, double t, double lo,
                        double hi) {
  const std::vector<pr_reference::Real> feed(z.begin(), z.end());
  const auto equation = [&](double p) {
    return search_systems::equationOf(s, CubicForm::PengRobinson, t, p);
  };
  const pr_reference::Phases e = pr_reference::equilibrium(equation(lo), feed);
  EXPECT_EQ(e.beta.size(), 2U) << "no split at " << lo << " kPa";
  if (e.beta.size() != 2) return 0.0;
  std::vector<pr_reference::Real> trial = e.x[e.beta[0] < e.beta[1] ? 0 : 1];
  while (hi - lo > 1e-11 * hi) {
    const double mid = 0.5 * (lo + hi);
    const phase_judge::Stationary st =
        phase_judge::TangentPlane(equation(mid), feed, {feed}).stationary(trial);
    if (!st.trivial && st.tm < 0.0L) {
      lo = mid;
      trial = st.w;
    } else {
      hi = mid;
    }
  }
  return 0.5 * (lo + hi);
}

// Saturation points beside a critical point, each answered on the equation's boundary within
// 1e-6 on every route from either start:
//   - the carbon-dioxide-rich fluid's dew temperature just above the critical pressure, where
//     its dew and bubble points lie some 1.1 K apart: from 290 K, on the liquid side, 41 = 2
//     without liquid-liquid K-values refused (-101) where every other route answered. The
//     search gave no point, and the fixed-state flashes the fallback steps through read the
//     one-phase liquid as the gas (as a dew point's probes do), so it narrowed onto the bubble
//     point, from which no dew point is carried on. Its bubble pressure 0.1 % below the
//     critical temperature, from either side;
//   - the lean pipeline gas's upper dew pressure at 210.8646 K, 1.003 of its critical
//     temperature (6630.59 kPa), from starts above it: the routes with liquid-liquid K-values
//     name the dense gas and the phase it drops two liquids just below the point, and the
//     bracket of their own flashes was not carried onto the boundary (-101 on 41 = 2, 3, 1000,
//     -1 and switch 45; the routes without those K-values answered);
//   - the lean pipeline gas's bubble temperature at 6568.34 kPa, 1.003 of its critical
//     pressure: from 214.59 K, inside the two-phase region, the routes without liquid-liquid
//     K-values refused it (-101). Within 1.2e-3 K above the point (210.3855-210.3865 K) their
//     fixed-state flashes refused the near-critical split -110 as two liquids, both phases
//     holding more than 0.9 methane, so the search met no split beside the point.
TEST(NearCriticalSearches, PointsBesideACriticalPointAreAnsweredFromEitherSide) {
  testing_support::StopThrows stop;
  static const SearchSystem leanGas =
      search_systems::searchSystem(outside_feeds::leanPipelineGas());
  static const std::vector<double> leanGasZ = outside_feeds::leanPipelineGasFeed();
  std::vector<NearCriticalPoint> points{
      {&kCarbonDioxideRich, &kCarbonDioxideRichZ, kDewAtP, 7652.0, {290.0, 310.0}, 301.8, 303.0},
      {&kCarbonDioxideRich,
       &kCarbonDioxideRichZ,
       kBubbleAtT,
       300.7,
       {5000.0, 9000.0},
       7400.0,
       7700.0},
      {&leanGas, &leanGasZ, kDewAtT, 210.8646, {6829.0, 12000.0}, 6500.0, 6700.0}};
  if (!testing_support::kInstrumented) {
    points.push_back(
        {&kCarbonDioxideRich, &kCarbonDioxideRichZ, kDewAtP, 7660.0, {290.0, 310.0}, 301.8, 303.0});
    points.push_back({&leanGas, &leanGasZ, kBubbleAtP, 6568.34, {214.59, 205.0}, 205.0, 214.59});
  }
  for (const NearCriticalPoint& c : points) {
    const SearchSystem& s = *c.system;
    const std::vector<double>& z = *c.z;
    const bool findsP = c.type == kBubbleAtT || c.type == kDewAtT;
    const double boundary =
        c.type == kDewAtT ? upperDewPressure(s, z, c.given, c.lo, c.hi)
                          : search_systems::phaseBoundary(s, CubicForm::PengRobinson, z, findsP,
                                                          c.given, c.given, c.lo, c.hi, 1e-11);
    for (const RouteCase& r : kRoutes) {
      testing_support::TempDir dir;
      ASSERT_TRUE(
          open(dir, s, z, findsP ? c.given : c.starts[0], findsP ? c.starts[0] : c.given, r));
      for (const double start : c.starts) {
        SCOPED_TRACE(std::string(s.name) + ", type " + std::to_string(c.type) + " at " +
                     std::to_string(c.given) + " from " + std::to_string(start) + ", " +
                     describe(r));
        const exports_test::VflashCall point =
            findsP ? exports_test::vflash(c.type, c.given, start, z)
                   : exports_test::vflash(c.type, start, c.given, z);
        ASSERT_EQ(point.ierr, 0);
        const double found = findsP ? point.pOut / 1000.0 : point.tOut;
        EXPECT_NEAR(found, boundary, 1e-6 * boundary);
        if (c.type == kBubbleAtT || c.type == kBubbleAtP) {
          EXPECT_LE(point.fv, kBubbleVapour);
        } else {
          EXPECT_GE(point.fv, 1.0 - kBubbleVapour);
        }
      }
      PACLOS();
    }
  }
}

// The carbon-dioxide-rich fluid's dew and bubble temperatures beside its critical point on the
// default route (41 = 0 and 1, with and without liquid-liquid K-values), which checks no
// stability: at 7600 kPa the dew search answered 301.748-301.754 K by start under status 0,
// where the boundary is 301.829945 K and the route's own fixed-state flash held 10.8 % liquid
// (the flashes 0.1 % to either side confirmed it); the dew points at 7660 and 7700 kPa and the
// bubble points at 7600, 7640 and 7700 kPa were refused (-101) from every start (at 7700 kPa
// the band is 301.452841-302.093177 K, and the route's own fixed-state flashes fail at several
// states inside it). Every checked route answers them. An answer lies on the boundary of the tests'
// own equation (search_systems::phaseBoundary, to 1e-11) within 1e-6 of T, all gas at a dew
// point and all liquid at a bubble point, and the equation's stable state there holds no more
// than 1e-4 of the feed in a second phase. Under the sanitizers one route.
TEST(NearCriticalSearches, DefaultRoutePointsBesideACriticalPointLieOnTheBoundary) {
  testing_support::StopThrows stop;
  struct Row {
    std::int32_t type;
    double p, start;
    double lo, hi;  // K: a bracket of the equation's boundary, one end inside the band
  };
  const std::vector<Row> rows{{kDewAtP, 7600.0, 290.0, 301.79, 303.0},
                              {kDewAtP, 7600.0, 310.0, 301.79, 303.0},
                              {kDewAtP, 7660.0, 290.0, 301.8, 303.0},
                              {kDewAtP, 7700.0, 290.0, 301.8, 303.0},
                              {kDewAtP, 7700.0, 310.0, 301.8, 303.0},
                              {kBubbleAtP, 7600.0, 290.0, 298.0, 301.5},
                              {kBubbleAtP, 7640.0, 310.0, 299.0, 301.7},
                              {kBubbleAtP, 7700.0, 290.0, 300.0, 301.8}};
  std::vector<RouteCase> routes{{{0, 0}, true}, {{0, 0}, false}, {{1, 0}, true}, {{1, 0}, false}};
  if (testing_support::kInstrumented) routes.resize(1);
  const SearchSystem& s = kCarbonDioxideRich;
  const std::vector<double>& z = kCarbonDioxideRichZ;
  std::vector<double> boundaries;
  for (const Row& row : rows) {
    boundaries.push_back(search_systems::phaseBoundary(s, CubicForm::PengRobinson, z, false, 0.0,
                                                       row.p, row.lo, row.hi, 1e-11));
  }
  // The equation's state at each row's answer: the routes answer the same words.
  std::map<std::pair<std::size_t, double>, double> incipient;
  for (const RouteCase& r : routes) {
    testing_support::TempDir dir;
    ASSERT_TRUE(open(dir, s, z, 300.0, 7600.0, r));
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const Row& row = rows[k];
      const bool dew = row.type == kDewAtP;
      SCOPED_TRACE("type " + std::to_string(row.type) + " at " + std::to_string(row.p) +
                   " kPa from " + std::to_string(row.start) + " K, " + describe(r));
      const exports_test::VflashCall point = exports_test::vflash(row.type, row.start, row.p, z);
      EXPECT_EQ(point.ierr, 0);
      if (point.ierr != 0) continue;
      EXPECT_NEAR(point.tOut, boundaries[k], 1e-6 * boundaries[k]);
      EXPECT_GE(dew ? point.fv : point.fl, 1.0 - kBubbleVapour);
      const std::pair<std::size_t, double> at{k, point.tOut};
      if (!incipient.contains(at)) incipient[at] = referenceIncipient(s, z, point.tOut, row.p);
      EXPECT_LE(incipient[at], kBubbleVapour);
    }
    PACLOS();
  }
}

// The pressure of a given enthalpy at 220 K (the fixed-state flash's at 1000 kPa), searched
// from 850 kPa: a root lies in the two-phase band near 790 kPa, where the search returned
// 790.404 kPa with the enthalpy 1.5e-5 to 2e-5 off and a vapour fraction 3 % from the
// fixed-state flash's there. An answer of status 0 meets the enthalpy to 1e-5 of it (the
// tolerance the header states), its phases are the route's own fixed-state flash at the
// pressure it returns (to the single precision of that pressure), and that is the equation's
// equilibrium.
TEST(NearCriticalSearches, EnthalpySearchMeetsItsEnthalpyInANarrowBand) {
  testing_support::StopThrows stop;
  const SearchSystem& s = kEthaneCarbonDioxidePropane;
  const std::vector<double>& z = kEthaneCarbonDioxidePropaneZ;
  for (const RouteCase& r : kRoutes) {
    SCOPED_TRACE(describe(r));
    testing_support::TempDir dir;
    ASSERT_TRUE(open(dir, s, z, 220.0, 1000.0, r));
    const exports_test::VflashCall fixed = exports_test::vflash(kFixedState, 220.0, 1000.0, z);
    ASSERT_EQ(fixed.ierr, 0);
    exports_test::VflashCall c;
    c.type = kEnthalpyAtT;
    c.t = 220.0;
    c.p = 850e3;
    c.h = fixed.enthalpy();
    c.z = z;
    c.ncomp = 3;
    c.run();
    EXPECT_EQ(c.ierr, 0);
    if (c.ierr == 0) {
      // The header's tolerance: 1e-5 of the larger of the enthalpy and 50 K of the gas
      // constant's heat capacity (in J/kmol).
      const double scale = std::max(std::fabs(c.h), 50.0 * 8314.0);
      EXPECT_NEAR(c.enthalpy(), c.h, 1e-5 * scale) << "at " << c.pOut / 1000.0 << " kPa";
      const exports_test::VflashCall at =
          exports_test::vflash(kFixedState, 220.0, c.pOut / 1000.0, z);
      EXPECT_EQ(at.ierr, 0);
      // The pressure comes back in single precision (5.5e-5 kPa here), over which the vapour
      // fraction in the band moves by up to 3e-6.
      EXPECT_NEAR(c.fv, at.fv, 5e-6) << "at " << c.pOut / 1000.0 << " kPa";
      EXPECT_NEAR(c.fv, referenceVapour(s, z, 220.0, c.pOut / 1000.0), 1e-5)
          << "at " << c.pOut / 1000.0 << " kPa";
    }
    PACLOS();
  }
}

// A gas condensate of eight components, no pair coefficients, whose dew curve passes 15,740
// kPa twice, a few kPa below its highest pressure.
const SearchSystem kCondensate{"condensate",
                               {"NITROGEN", "CARBON DIOXIDE", "METHANE", "ETHANE", "PROPANE",
                                "N-BUTANE", "N-PENTANE", "N-HEXANE"},
                               std::vector<double>(28, 0.0)};
const std::vector<double> kCondensateZ{0.01, 0.02, 0.70, 0.08, 0.05, 0.04, 0.03, 0.07};

// The condensate's dew temperature at P between SPLIT, where the equation's equilibrium is two
// phases, and ONEPHASE: where the stationary point of the incipient liquid on the feed's
// tangent plane reaches a zero distance, bisected to 1e-11 of T and followed from the
// equilibrium's liquid at SPLIT.
double condensateDewTemperature(double p, double split, double onePhase) {
  const std::vector<pr_reference::Real> feed(kCondensateZ.begin(), kCondensateZ.end());
  const auto equation = [p](double t) {
    return search_systems::equationOf(kCondensate, CubicForm::PengRobinson, t, p);
  };
  const pr_reference::Phases e = pr_reference::equilibrium(equation(split), feed);
  if (e.beta.size() != 2) {
    ADD_FAILURE() << "no two phases at " << split << " K, " << p << " kPa";
    return split;
  }
  std::vector<pr_reference::Real> liquid = e.x[e.z[0] < e.z[1] ? 0 : 1];
  while (std::fabs(split - onePhase) > 1e-11 * split) {
    const double mid = 0.5 * (split + onePhase);
    const phase_judge::Stationary s =
        phase_judge::TangentPlane(equation(mid), feed, {feed}).stationary(liquid);
    if (!s.trivial && s.tm < 0.0L) {
      split = mid;
      liquid = s.w;
    } else {
      onePhase = mid;
    }
  }
  return 0.5 * (split + onePhase);
}

// A pressure of the condensate's dew temperatures: the brackets of its lower and upper dew
// points on the tests' equation (the two-phase end first), and the starts searched from.
struct CondensateDewCase {
  double p;
  double lower[2], upper[2];
  std::vector<double> starts;
};

// The condensate's dew temperature a few kPa below its highest pressure, from starts either side
// of its two-phase band. At 15,740 kPa (311.94 to 320.86 K), counted by the equation's
// equilibrium, whose stability test sees the split only once its distance is below 1e-9, the
// lower dew point seems to lie at 311.98189 K; the incipient liquid's distance reaches zero at
// 311.94106 K, 0.041 K lower (at 311.98189 K it is already -9e-10). The routes answered
// 320.85969 K, and 41 = 3 without liquid-liquid K-values 311.94109 K from 300 and 330 K: both
// are dew points. At 15,760 kPa the band is 315.019 to 317.834 K and the liquid's distance
// inside it no lower than -2e-7: every route but the positive flash refused (-101) from starts
// of 200 to 316 K and answered the upper dew point from 317 K up. Their fixed-state flashes
// show the liquid only from 315.70 K, 2.2e-3 of T above the lower dew point, so the flashes
// 0.1 % beside that point showed the gas on both sides and refused it. An answer of status 0
// lies on one of the two within 1e-6 of T and holds no liquid; every route answers.
TEST(NearCriticalSearches, CondensateDewTemperatureLiesOnEitherDewPoint) {
  if (testing_support::kInstrumented) GTEST_SKIP() << "instrumented build";
  testing_support::StopThrows stop;
  const CondensateDewCase cases[] = {
      {15740.0, {312.1, 311.9}, {320.85, 320.87}, {300.0, 330.0}},
      {15760.0, {315.5, 314.5}, {317.5, 318.5}, {200.0, 300.0, 314.0, 316.0, 320.0}},
  };
  for (const CondensateDewCase& c : cases) {
    const double lower = condensateDewTemperature(c.p, c.lower[0], c.lower[1]);
    const double upper = condensateDewTemperature(c.p, c.upper[0], c.upper[1]);
    for (const RouteCase& r : kRoutes) {
      testing_support::TempDir dir;
      ASSERT_TRUE(open(dir, kCondensate, kCondensateZ, 300.0, c.p, r));
      for (const double start : c.starts) {
        SCOPED_TRACE(std::to_string(c.p) + " kPa from " + std::to_string(start) + " K, " +
                     describe(r));
        const exports_test::VflashCall dew =
            exports_test::vflash(kDewAtP, start, c.p, kCondensateZ);
        ASSERT_EQ(dew.ierr, 0);
        const double nearer =
            std::fabs(dew.tOut - lower) < std::fabs(dew.tOut - upper) ? lower : upper;
        EXPECT_NEAR(dew.tOut, nearer, 1e-6 * nearer);
        EXPECT_GE(dew.fv, 1.0 - kBubbleVapour);
      }
      PACLOS();
    }
  }
}

// The mass density of the phase X of S on the tests' equation EOS, up to a factor common to one
// state: M / Z.
pr_reference::Real massDensity(const SearchSystem& s, const pr_reference::Cubic& eos,
                               const std::vector<pr_reference::Real>& x) {
  const std::vector<fixtures::ComponentSpec> c = search_systems::componentsOf(s);
  pr_reference::Real mass = 0.0L, z = 0.0L;
  eos.lnPhi(x, &z);
  for (std::size_t i = 0; i < x.size(); ++i) mass += x[i] * c[i].molecularWeight;
  return mass / z;
}

// Near-critical splits just inside a saturation point, which the equilibrium's stability test
// (a split only below 1e-9 of RT) cannot judge: the lean pipeline gas 7e-4 K above its bubble
// point at 6568.34 kPa (210.3853 K), the phases some 1.6e-3 apart, which the routes without
// liquid-liquid K-values refused as two liquids (-110), both holding more than 0.9 methane; the
// condensate 4e-3 K above its lower dew point at 15,740 kPa (311.94106 K), 0.96 / 0.04. Each is
// answered on every route as a vapour and a liquid, the vapour the lighter, and the exact split
// of the equation (Newton steps from the answer, exact_split.hpp) is a split: its ln f equal
// within 1e-10, both amounts positive, its Gibbs energy below the feed's. The answer is taken at
// the state the call flashed, its words rounded to single precision; every route's amounts agree
// within 1e-6, and lie within 1e-6 of the exact split or within a hundredth of what one
// single-precision step of T moves it, whichever is more: beside the bubble point the vapour's
// amount moves 2.7e-3 over that step (1.9e-5 K), so the last places of the constants, which the
// tests' equation and the problem's files hold apart, move it by some 1e-5 (every route answers
// 0.219383 where the exact split is 0.219373; the condensate's 0.960037 lies within 2e-7).
TEST(NearCriticalSearches, SplitsJustInsideASaturationPointAreTheEquations) {
  testing_support::StopThrows stop;
  static const SearchSystem leanGas =
      search_systems::searchSystem(outside_feeds::leanPipelineGas());
  static const std::vector<double> leanGasZ = outside_feeds::leanPipelineGasFeed();
  struct Row {
    const SearchSystem* system;
    const std::vector<double>* z;
    double t, p;
  };
  const Row rows[] = {{&leanGas, &leanGasZ, 210.386, 6568.34},
                      {&kCondensate, &kCondensateZ, 311.945, 15740.0}};
  for (const Row& row : rows) {
    const SearchSystem& s = *row.system;
    const std::vector<double>& z = *row.z;
    const std::size_t n = z.size();
    double firstVapour = -1.0;
    for (const RouteCase& r : kRoutes) {
      SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(row.t) + " K, " + describe(r));
      testing_support::TempDir dir;
      ASSERT_TRUE(open(dir, s, z, row.t, row.p, r));
      const exports_test::VflashCall at = exports_test::vflash(kFixedState, row.t, row.p, z);
      PACLOS();
      ASSERT_EQ(at.ierr, 0);
      const mixture_maps::MapState met = mixture_maps::vflashStateMet({row.t, row.p, z}, at);
      const pr_reference::Cubic eos =
          search_systems::equationOf(s, CubicForm::PengRobinson, met.t, met.p);
      const std::vector<pr_reference::Real> feed(met.z.begin(), met.z.end());
      ASSERT_GT(at.fv, 0.0);
      ASSERT_GT(at.fl, 0.0);
      pr_reference::Phases answer;
      answer.beta = {at.fl, at.fv};
      answer.x = {{at.x.begin(), at.x.begin() + static_cast<std::ptrdiff_t>(n)},
                  {at.y.begin(), at.y.begin() + static_cast<std::ptrdiff_t>(n)}};
      const exact_split::Split exact = exact_split::exactSplit(eos, feed, answer);
      ASSERT_EQ(exact.beta.size(), 2U);
      EXPECT_LT(exact.residual, 1e-10L);
      EXPECT_GT(exact.beta[0], 0.0L);
      EXPECT_GT(exact.beta[1], 0.0L);
      pr_reference::Real g = 0.0L;
      for (std::size_t k = 0; k < 2; ++k) {
        std::vector<pr_reference::Real> amounts(n);
        for (std::size_t i = 0; i < n; ++i) amounts[i] = exact.beta[k] * exact.x[k][i];
        g += eos.gibbs(amounts);
      }
      EXPECT_LT(g, eos.gibbs(feed));
      // What one single-precision step of T does to the exact split there.
      const float up = std::nextafter(static_cast<float>(met.t), 1e9f);
      const exact_split::Split stepped = exact_split::exactSplit(
          search_systems::equationOf(s, CubicForm::PengRobinson, up, met.p), feed, answer);
      ASSERT_EQ(stepped.beta.size(), 2U);
      const pr_reference::Real allowance =
          std::max(1e-6L, 0.01L * std::fabs(stepped.beta[1] - exact.beta[1]));
      EXPECT_LE(exact_split::amountsApart(mixture_maps::answerPhases(at), exact), allowance);
      if (firstVapour < 0.0) firstVapour = at.fv;
      EXPECT_NEAR(at.fv, firstVapour, 1e-6);
      EXPECT_LT(massDensity(s, eos, answer.x[1]), massDensity(s, eos, answer.x[0]));
    }
  }
}

// The propylene splitter's feed (ethane / propylene / propane / isobutane, a close-boiling
// pair), whose two-phase band at 4000-4300 kPa is only 0.2-0.35 K wide (at 4037.50 kPa the
// bubble point is 360.6617 K, the dew point 361.0135 K). Its bubble temperature, searched from
// starts 2 % of T either side of the point, was refused (-101) on every route. Each is answered
// on the equation's boundary within 1e-6 of T with no more vapour than a bubble point holds,
// on every checked route with and without the liquid-liquid K-values.
TEST(NearCriticalSearches, SplitterFeedBubbleTemperatureInItsNarrowBand) {
  testing_support::StopThrows stop;
  const SearchSystem s = search_systems::searchSystem(outside_feeds::propylenePropane());
  const std::vector<double> z = outside_feeds::propylenePropaneFeed();
  // kPa, and the bubble point there (K) to bracket on the tests' equation from 0.5 K below
  // (the liquid) to 0.1 K above (two phases).
  struct Point {
    double p, t;
  };
  // Under the sanitizers, 4037.50 kPa only.
  std::vector<Point> points{{4037.50, 360.6617}};
  if (!testing_support::kInstrumented) {
    points.insert(points.end(), {{4126.79, 361.9163},
                                 {4141.56, 362.1221},
                                 {4155.97, 362.3225},
                                 {4203.99, 362.9873},
                                 {4300.0, 364.3038}});
  }
  for (const Point& pt : points) {
    const double boundary = bubbleTemperatureOf(s, z, pt.p, pt.t - 0.5, pt.t + 0.1);
    for (const search_systems::Route route : search_systems::kCheckedRoutes) {
      for (const bool liquidLiquid : {true, false}) {
        const RouteCase r{route, liquidLiquid};
        testing_support::TempDir dir;
        ASSERT_TRUE(open(dir, s, z, boundary, pt.p, r));
        for (const double start : {0.98 * boundary, 1.02 * boundary}) {
          SCOPED_TRACE(std::to_string(pt.p) + " kPa from " + std::to_string(start) + " K, " +
                       describe(r));
          const exports_test::VflashCall bubble = exports_test::vflash(kBubbleAtP, start, pt.p, z);
          ASSERT_EQ(bubble.ierr, 0);
          EXPECT_NEAR(bubble.tOut, boundary, 1e-6 * boundary);
          EXPECT_LE(bubble.fv, kBubbleVapour);
        }
        PACLOS();
      }
    }
  }
}

// The ethylene splitter's feed (methane / ethylene / ethane / propylene) at 4700 and 4900 kPa,
// where its band of two phases is under a kelvin wide (287.70 to 288.60 K at 4700 kPa). The
// phases inside it lie some 0.026 apart and are both liquid-like by their identities, so the
// pair's own tie lines name them: followed down in P from the midpoint of the tie line, whose
// band is only some 1.5 % of P wide at 287.8 K, the first step of 2 % passed over it, and each
// step taken again began from the K-values its failed test had left at the trivial split. The
// routes named the vapour a second liquid over the whole band (-110 without liquid-liquid
// K-values, two liquids with them) and refused the saturation points there: types 5 and 7
// -101 or -110 from every start on the routes without liquid-liquid K-values, type 6 -101 on
// every route. Each row is answered on the equation's boundary within 1e-6 from starts 2 %
// (in T) or 3 % (in P) either side, no more of the incipient phase than the header allows; the
// fixed-state flashes inside the band are a vapour and a liquid, with the equation's vapour
// fraction within 1e-4.
TEST(NearCriticalSearches, EthyleneSplitterFeedsPointsInItsNarrowBandAreAnswered) {
  testing_support::StopThrows stop;
  static const SearchSystem s = search_systems::searchSystem(outside_feeds::ethyleneEthane());
  static const std::vector<double> z = outside_feeds::ethyleneEthaneFeed();
  // The type, the given T (K) or P (kPa), and a bracket of the boundary on the tests' equation.
  struct Row {
    std::int32_t type;
    double given, lo, hi;
  };
  std::vector<Row> rows{{kBubbleAtP, 4700.0, 287.0, 288.0}, {kDewAtP, 4700.0, 288.2, 289.5},
                        {kBubbleAtT, 288.3, 4700.0, 4850.0}, {kDewAtT, 288.3, 4550.0, 4700.0}};
  if (!testing_support::kInstrumented) {
    rows.insert(rows.end(), {{kBubbleAtP, 4900.0, 289.0, 290.1}, {kDewAtP, 4900.0, 290.1, 291.0}});
  }
  // States inside the band at 4700 kPa: near either end and in the middle.
  const double inside[] = {287.8, 288.1, 288.5};
  // The equation's vapour at each and its boundary of each row, for every route.
  std::vector<double> vapour, boundaries;
  for (const double t : inside) vapour.push_back(referenceVapour(s, z, t, 4700.0));
  for (const Row& row : rows) {
    const bool findsP = row.type == kBubbleAtT || row.type == kDewAtT;
    boundaries.push_back(search_systems::phaseBoundary(
        s, CubicForm::PengRobinson, z, findsP, row.given, row.given, row.lo, row.hi, 1e-11));
  }
  for (const RouteCase& r : kRoutes) {
    testing_support::TempDir dir;
    ASSERT_TRUE(open(dir, s, z, 288.0, 4700.0, r));
    for (std::size_t j = 0; j < std::size(inside); ++j) {
      const double t = inside[j];
      SCOPED_TRACE(std::to_string(t) + " K, " + describe(r));
      const exports_test::VflashCall at = exports_test::vflash(kFixedState, t, 4700.0, z);
      ASSERT_EQ(at.ierr, 0);
      EXPECT_GT(at.fl, 0.0);
      EXPECT_EQ(at.fw, 0.0);
      EXPECT_NEAR(at.fv, vapour[j], 1e-4);
    }
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const Row& row = rows[k];
      const bool findsP = row.type == kBubbleAtT || row.type == kDewAtT;
      const double boundary = boundaries[k];
      const double spread = findsP ? 0.03 : 0.02;
      for (const double start : {(1.0 - spread) * boundary, (1.0 + spread) * boundary}) {
        SCOPED_TRACE("type " + std::to_string(row.type) + " at " + std::to_string(row.given) +
                     " from " + std::to_string(start) + ", " + describe(r));
        const exports_test::VflashCall point =
            findsP ? exports_test::vflash(row.type, row.given, start, z)
                   : exports_test::vflash(row.type, start, row.given, z);
        ASSERT_EQ(point.ierr, 0);
        EXPECT_NEAR(findsP ? point.pOut / 1000.0 : point.tOut, boundary, 1e-6 * boundary);
        if (row.type == kBubbleAtT || row.type == kBubbleAtP) {
          EXPECT_LE(point.fv, kBubbleVapour);
        } else {
          EXPECT_GE(point.fv, 1.0 - kBubbleVapour);
        }
      }
    }
    PACLOS();
  }
}

}  // namespace near_critical_searches
}  // namespace
