// Bubble points (VFLASH types 6 and 7) searched on the routes that check their answers, held to
// the boundary of the tests' own equation (support/peng_robinson_reference.hpp: where its
// stable state gains the vapour, search_systems::phaseBoundary). The searches stopped where the
// K-values of their trial flashes put the incipient vapour's sum within the search's tolerance
// of 1; near the boundary those trials end their K-value loop before the vapour has converged,
// so the search ended short of the boundary by up to 1e-3, where the equation's flash already
// holds vapour: the routes whose check at the point saw that vapour refused it (-101), the
// others answered a point off the boundary.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "routed_problem.hpp"
#include "search_systems.hpp"
#include "support/fluid_systems.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace bubble_boundary {

using search_systems::kCheckedRoutes;
using search_systems::Route;

using fixtures::CubicForm;
using search_systems::componentsOf;
using search_systems::SearchSystem;

const SearchSystem kNitrogenButaneWater =
    search_systems::searchSystem(fluid_systems::nitrogenButaneWater());
const SearchSystem kMethaneHexaneWater =
    search_systems::searchSystem(fluid_systems::methaneHexaneWater());
const SearchSystem kEthaneHeptaneWater =
    search_systems::searchSystem(fluid_systems::ethaneHeptaneWater());
const SearchSystem kMethaneButaneDecane =
    search_systems::searchSystem(fluid_systems::methaneButaneDecane());

const SearchSystem kWetGas = search_systems::searchSystem(fluid_systems::wetGas());

const fluid_systems::FluidSystem kEthaneCarbonDioxideOrder =
    fluid_systems::reordered(fluid_systems::carbonDioxideEthane(), {1, 0}, "C2/CO2");
const SearchSystem kEthaneCarbonDioxide = search_systems::searchSystem(kEthaneCarbonDioxideOrder);

constexpr std::int32_t kFixedState = 1, kBubbleAtT = 6, kBubbleAtP = 7;

// A natural gas of nine components: nitrogen, carbon dioxide, methane, ethane, propane,
// n-butane, n-pentane, n-hexane, n-octane. Nitrogen / carbon dioxide -0.032; nitrogen with
// methane 0.028, with ethane 0.041, with propane 0.076, with the heavier 0.08; carbon dioxide
// with methane 0.093, with ethane 0.136, with propane 0.129, with the heavier 0.125; methane
// with n-hexane 0.03, with n-octane 0.04; the other pairs 0. On the Soave equation the feed's
// critical point lies near 205.79882 K and 6056.82 kPa.
const fluid_systems::FluidSystem kNaturalGasSystem{
    "natural gas",
    fluid_systems::published({"NITROGEN", "CARBON DIOXIDE", "METHANE", "ETHANE", "PROPANE",
                              "N-BUTANE", "N-PENTANE", "N-HEXANE", "N-OCTANE"}),
    fluid_systems::packedPairs(9, [](std::size_t i, std::size_t j) {
      if (j == 0) return i == 1 ? -0.032 : i == 2 ? 0.028 : i == 3 ? 0.041 : i == 4 ? 0.076 : 0.08;
      if (j == 1) return i == 2 ? 0.093 : i == 3 ? 0.136 : i == 4 ? 0.129 : 0.125;
      if (j == 2) return i == 7 ? 0.03 : i == 8 ? 0.04 : 0.0;
      return 0.0;
    })};
const SearchSystem kNaturalGas = search_systems::searchSystem(kNaturalGasSystem);


// One search: the system, its equation and whether the set has liquid-liquid K-values; the
// type, the given T (K) or P (kPa) and the start of the other; the feed; a bracket [LO, HI] of
// the varied variable that holds the equation's bubble point; the routes searched.
struct BubbleRow {
  const SearchSystem* system;
  CubicForm form;
  bool liquidLiquid;
  std::int32_t type;
  double t, p;
  std::vector<double> z;
  double lo, hi;
  std::vector<Route> routes;
};

bool findsPressure(const BubbleRow& row) { return row.type == kBubbleAtT; }

std::string describe(const BubbleRow& row, Route route) {
  return std::string(row.system->name) + (row.form == CubicForm::PengRobinson ? " PR" : " SRK") +
         (row.liquidLiquid ? "" : " without liquid-liquid K-values") + ", type " +
         std::to_string(row.type) + " from " + std::to_string(row.t) + " K, " +
         std::to_string(row.p) + " kPa; 41 = " + std::to_string(route.switch41) +
         ", 45 = " + std::to_string(route.switch45);
}

// A VFLASH of TYPE at T (K) and P (kPa) of ROW's feed on ROUTE in a freshly opened problem.
exports_test::VflashCall flashed(const BubbleRow& row, Route route, std::int32_t type, double t,
                                 double p) {
  testing_support::TempDir dir;
  exports_test::VflashCall c;
  if (!search_systems::openedSearchProblem(dir, *row.system, row.form, row.liquidLiquid, route,
                                           row.t, row.p, row.z)) {
    return c;
  }
  c.type = type;
  c.t = t;
  c.p = p * 1000.0;
  c.z = row.z;
  c.ncomp = static_cast<std::int32_t>(row.z.size());
  c.run();
  PACLOS();
  return c;
}

// The answer's phases as the judge takes them.
std::vector<phase_judge::Phase> phasesOf(const exports_test::VflashCall& c) {
  std::vector<phase_judge::Phase> phases;
  const auto add = [&](double amount, const std::vector<double>& x) {
    if (amount > 0.0) phases.push_back({amount, {x.begin(), x.end()}});
  };
  add(c.fv, c.y);
  add(c.fl, c.x);
  add(c.fw, c.w);
  return phases;
}

// Each route answers the liquid alone, or the two liquids beside water, within 1e-6 of the
// equation's bubble point, as an equilibrium the judge accepts there (the incipient vapour at
// a tangent-plane distance of zero lacks no phase), with the enthalpy of the fixed-state
// flash of the same route just on the liquid side of it.
TEST(BubblePointBoundary, EveryCheckedRouteEndsOnTheEquationsBoundary) {
  testing_support::StopThrows stop;
  const std::vector<double> butaneWater{0.125, 0.125, 0.75}, butaneHalfWater{0.25, 0.25, 0.5};
  const std::vector<double> hexaneWater{0.3, 0.3, 0.4}, heptaneWater{0.5, 0.125, 0.375};
  const std::vector<double> nearCritical{0.375, 0.5, 0.125};
  const std::vector<BubbleRow> rows = {
      // 19,829.23 kPa on 41 = 3 and the positive flash, refused on 2, -1 and 45.
      {&kNitrogenButaneWater, CubicForm::PengRobinson, true, kBubbleAtT, 370.0, 15000.0,
       butaneWater, 19800.0, 19900.0, kCheckedRoutes},
      // From a start inside the three-phase region: 19,845.31 kPa, or refused.
      {&kNitrogenButaneWater, CubicForm::PengRobinson, true, kBubbleAtT, 370.0, 4017.8272,
       butaneHalfWater, 19800.0, 19900.0, kCheckedRoutes},
      // Near the mixture's critical point: refused on every route, 1.9 % vapour at the
      // search's 11,221.23 kPa.
      {&kMethaneHexaneWater, CubicForm::PengRobinson, true, kBubbleAtT, 450.0, 5000.0, hexaneWater,
       11200.0, 11260.0, kCheckedRoutes},
      // 400.2548 K on every route.
      {&kEthaneHeptaneWater, CubicForm::SoaveRedlichKwong, true, kBubbleAtP, 300.0, 9000.0,
       heptaneWater, 399.0, 402.0, kCheckedRoutes},
      // 11,315.53 kPa, on the one-phase side.
      {&kMethaneButaneDecane, CubicForm::PengRobinson, true, kBubbleAtT, 450.0, 2000.0,
       nearCritical, 11290.0, 11330.0, kCheckedRoutes},
      // 11,509.38 kPa with 0.35 % vapour at the point; refused on 41 = 2 and -1, whose
      // fixed-state flashes answered a split above the feed's Gibbs energy just above it.
      {&kMethaneButaneDecane, CubicForm::SoaveRedlichKwong, false, kBubbleAtT, 450.0, 15000.0,
       nearCritical, 11500.0, 11530.0, kCheckedRoutes},
      // Carbon dioxide with 0.3 % water at 300 K, where the vapour vanishes beside a
      // carbon-dioxide-rich liquid and a water-rich one: 7599.65 kPa on every route, the
      // bubble point of the one liquid the search left, which holds more water than it
      // dissolves; the flashes 0.1 % to either side passed it.
      {&search_systems::kStorageCarbonDioxide, CubicForm::SoaveRedlichKwong, true, kBubbleAtT,
       300.0, 7464.2826, {0.957, 0.02, 0.015, 0.005, 0.003}, 7600.0, 7610.0, kCheckedRoutes},
      // Near the azeotrope, boiling from 226.21 to 226.79 K at 1000 kPa: the fixed-state flash
      // 0.1 % above the point holds more vapour than liquid, and every route refused it.
      {&kEthaneCarbonDioxide, CubicForm::PengRobinson, true, kBubbleAtP, 226.0, 1000.0,
       {0.3, 0.7}, 226.0, 226.3, kCheckedRoutes},
      // Carbon dioxide with 0.1 % water, 4 K below its critical point, in a set without
      // liquid-liquid K-values: the positive flash's and the Gibbs route's searches, on the
      // K-value loop alone, refused it (-101) where 41 = 2 answers.
      {&search_systems::kStorageCarbonDioxide, CubicForm::SoaveRedlichKwong, false, kBubbleAtT,
       300.0, 7377.7339, {0.959, 0.02, 0.015, 0.005, 0.001}, 7600.0, 7610.0, kCheckedRoutes},
  };
  for (const BubbleRow& row : rows) {
    const bool findsP = findsPressure(row);
    const double boundary = search_systems::phaseBoundary(*row.system, row.form, row.z, findsP,
                                                          row.t, row.p, row.lo, row.hi, 1e-11);
    for (const Route route : row.routes) {
      SCOPED_TRACE(describe(row, route));
      const exports_test::VflashCall c = flashed(row, route, row.type, row.t, row.p);
      EXPECT_EQ(c.ierr, 0);
      if (c.ierr != 0) continue;
      EXPECT_EQ(c.fv, 0.0);
      const double found = findsP ? c.pOut / 1000.0 : c.tOut;
      EXPECT_NEAR(found, boundary, 1e-6 * boundary);
      const double t = c.tOut, p = c.pOut / 1000.0;
      const std::vector<pr_reference::Real> z(row.z.begin(), row.z.end());
      const phase_judge::Verdict v = phase_judge::judge(
          search_systems::equationOf(*row.system, row.form, t, p), z, phasesOf(c));
      EXPECT_TRUE(v.stable() && v.balanced(1e-6L)) << v.faults(1e-6L);
      // The liquid side, a few single-precision steps off: above the point in pressure, below
      // it in temperature. Near the critical point the positive flash answers a trace of
      // vapour there (a split the judge cannot tell from the feed), which has an enthalpy of
      // its own: the liquid's is compared where the route's flash gives the liquid alone.
      const double side = 2e-7;
      const exports_test::VflashCall fixed =
          flashed(row, route, 1, findsP ? t : t * (1.0 - side), findsP ? p * (1.0 + side) : p);
      EXPECT_EQ(fixed.ierr, 0);
      if (fixed.ierr == 0 && fixed.fv == 0.0) {
        EXPECT_NEAR(c.enthalpy(), fixed.enthalpy(), 5e-6 * std::fabs(fixed.enthalpy()));
      }
    }
  }
}

// The natural gas (Soave) at 6074.991791 kPa, just above its critical pressure: the phase that
// forms as the liquid warms is the denser one (Z 0.2312 beside the feed's 0.2266), at 205.87984
// K by the equation. The bubble temperature answered 205.9160967 K, the feed alone, on every
// checked route without liquid-liquid K-values from 244.78 K and with them from 356.68 K: 0.036
// K inside the split, where the equation holds two phases 0.8392 / 0.1608 and the routes' own
// fixed-state flashes refuse (-110) or answer the two. A status-0 answer is the feed alone,
// stable by the judge at the point and split 1e-6 above it (the point on the equation's
// boundary), and the route's own fixed-state flash just below it holds the feed alone; else
// the route refuses, for the phase the set cannot report (-110) or for no bubble point (-101).
// A refusal with liquid-liquid K-values scans for seconds: one route so; under the sanitizers,
// one route without them alone.
TEST(BubblePointBoundary, DenserPhaseFormingJustAboveTheCriticalPressure) {
  testing_support::StopThrows stop;
  const std::vector<double> z{0.015, 0.02, 0.83, 0.065, 0.03, 0.015, 0.01, 0.008, 0.007};
  const double p = 6074.991791;
  struct Row {
    bool liquidLiquid;
    double start;
    std::vector<Route> routes;
  };
  std::vector<Row> rows{{false, 244.7828522, {search_systems::k3}}};
  if (!testing_support::kInstrumented) {
    rows = {{false, 244.7828522, kCheckedRoutes},
            {true, 356.68, {search_systems::kPositive}}};
  }
  const std::vector<pr_reference::Real> feed(z.begin(), z.end());
  const auto judged = [&](const exports_test::VflashCall& c, double t) {
    return phase_judge::judge(
        search_systems::equationOf(kNaturalGas, CubicForm::SoaveRedlichKwong, t, p), feed,
        phasesOf(c));
  };
  for (const Row& r : rows) {
    const BubbleRow row{&kNaturalGas, CubicForm::SoaveRedlichKwong, r.liquidLiquid, kBubbleAtP,
                        r.start, p, z, 205.7, 205.93, r.routes};
    for (const Route route : row.routes) {
      SCOPED_TRACE(describe(row, route));
      const exports_test::VflashCall c = flashed(row, route, row.type, row.t, row.p);
      if (c.ierr != 0) {
        EXPECT_TRUE(c.ierr == -101 || c.ierr == -110) << c.ierr;
        continue;
      }
      EXPECT_EQ(c.fv, 0.0);
      EXPECT_EQ(c.fw, 0.0);
      const phase_judge::Verdict at = judged(c, c.tOut);
      EXPECT_TRUE(at.stable() && at.balanced(1e-6L)) << at.faults(1e-6L);
      EXPECT_FALSE(judged(c, c.tOut * (1.0 + 1e-6)).stable());
      const exports_test::VflashCall fixed =
          flashed(row, route, kFixedState, c.tOut * (1.0 - 2e-7), p);
      EXPECT_EQ(fixed.ierr, 0);
      EXPECT_EQ(fixed.fv + fixed.fw, 0.0);
    }
  }
}

// Methane / n-butane / n-decane (Peng-Robinson, with the equation's liquid-liquid K-values) at
// 15,000 kPa, the bubble temperature (type 7) from 340 and 400 K: the equation's point is
// 267.54 K. The positive flash answered 280 K, where a tenth of the feed is vapour, in the words
// of two liquids: its fixed-state flash 0.1 % below that held the vapour and a "liquid" of 0.2 %
// of the vapour's own composition, and those three phases matched the two beyond the point,
// vapour to "liquid", so the point passed for a bubble point. A status-0 answer of any checked
// route lies on the equation's boundary with the judge's equilibrium there; a route whose own
// flashes give the vapour the words of a second liquid may refuse (-101).
TEST(BubblePointBoundary, NoPointWhereBothSidesHoldTheSameVapour) {
  testing_support::StopThrows stop;
  const std::vector<double> lean{0.625, 0.25, 0.125};
  for (const double start : {340.0, 400.0}) {
    const BubbleRow row{&kMethaneButaneDecane, CubicForm::PengRobinson, true, kBubbleAtP, start,
                        15000.0, lean, 260.0, 275.0, kCheckedRoutes};
    const double boundary = search_systems::phaseBoundary(*row.system, row.form, row.z, false,
                                                          row.t, row.p, row.lo, row.hi, 1e-11);
    for (const Route route : row.routes) {
      SCOPED_TRACE(describe(row, route));
      const exports_test::VflashCall c = flashed(row, route, row.type, row.t, row.p);
      if (c.ierr != 0) {
        EXPECT_EQ(c.ierr, -101);
        continue;
      }
      EXPECT_EQ(c.fv, 0.0);
      EXPECT_NEAR(c.tOut, boundary, 1e-6 * boundary);
      const std::vector<pr_reference::Real> z(row.z.begin(), row.z.end());
      const phase_judge::Verdict v = phase_judge::judge(
          search_systems::equationOf(*row.system, row.form, c.tOut, c.pOut / 1000.0), z,
          phasesOf(c));
      EXPECT_TRUE(v.stable() && v.balanced(1e-6L)) << v.faults(1e-6L);
    }
  }
}

// The wet gas with 7.6 % water at 188-210 K in the set with the equation's liquid-liquid
// K-values: the feed holds liquid water at every pressure, and as the pressure falls a light
// phase forms beside the hydrocarbon liquid, near the mixture's critical point a dense one (Z
// 0.20-0.32 beside the liquid's 0.15-0.32) that gives way to the gas lower down. From starts
// inside the three-phase region (1000 kPa at 195 K; 5000 kPa at 195 and 200 K) the searches
// failed, and the scan of the route's own fixed-state flashes that takes over stopped at the
// first of those flashes that failed, where the light phase changes over (near 5211 kPa at
// 195 K, 5805 kPa at 200 K): refused (-101) on every route, which answered the point from
// above. The bubble pressure from starts below the point, and the bubble temperature at the
// equation's bubble pressure (which is the row's temperature), end within 1e-6 of the
// equation's boundary on every checked route, the two liquids there an equilibrium the judge
// accepts; the route's own fixed-state flashes hold the light phase 0.1 % below the point and
// none 0.1 % above it. From starts far below the point (100 kPa at 195-210 K; 100 K at the
// bubble pressures of 200 and 210 K as found when the rows were written: 7076 kPa refused,
// 9909 kPa answered) a search that answers ends on the boundary, and one refused says that its
// start may lie too far from the point. Under the sanitizers, which make each
// search some ten times dearer, one start that was refused.
TEST(BubblePointBoundary, WetGasBesideItsWaterFromStartsBelowThePoint) {
  testing_support::StopThrows stop;
  const std::vector<double> z{0.0343016, 0.0588645, 0.690971, 0.0281281, 0.0440731,
                              0.020155,  0.0087374, 0.0390916, 0.0756782};
  const std::vector<pr_reference::Real> feed(z.begin(), z.end());
  // The temperature, a bracket of the equation's bubble pressure there (kPa), and the starts
  // of the pressure search.
  struct Row {
    double t, lo, hi;
    std::vector<double> starts;
  };
  const bool all = !testing_support::kInstrumented;
  const std::vector<Row> rows =
      all ? std::vector<Row>{{188.0, 4279.0, 4280.0, {1000.0}},
                             {195.0, 5569.0, 5570.0, {1000.0, 5000.0}},
                             {200.0, 7075.5, 7076.5, {1000.0, 5000.0}},
                             {205.0, 8523.5, 8524.5, {1000.0}},
                             {210.0, 9908.5, 9909.5, {1000.0}}}
          : std::vector<Row>{{195.0, 5569.0, 5570.0, {5000.0}}};
  std::vector<double> pb;  // the equation's bubble pressure of each row
  for (const Row& row : rows) {
    pb.push_back(search_systems::phaseBoundary(kWetGas, CubicForm::PengRobinson, z, true, row.t,
                                               0.0, row.lo, row.hi, 1e-9));
  }
  const auto expectOnBoundary = [&](const exports_test::VflashCall& c, double found,
                                    double boundary) {
    ASSERT_EQ(c.ierr, 0);
    EXPECT_NEAR(found, boundary, 1e-6 * boundary);
    EXPECT_EQ(c.fv, 0.0);
    EXPECT_GT(c.fw, 0.0);
    const phase_judge::Verdict v = phase_judge::judge(
        search_systems::equationOf(kWetGas, CubicForm::PengRobinson, c.tOut, c.pOut / 1000.0),
        feed, phasesOf(c));
    EXPECT_TRUE(v.stable() && v.balanced(1e-6L)) << v.faults(1e-6L);
  };
  for (const Route route : kCheckedRoutes) {
    testing_support::TempDir dir;
    ASSERT_TRUE(search_systems::openedSearchProblem(dir, kWetGas, CubicForm::PengRobinson, true,
                                                    route, 200.0, 5000.0, z));
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const Row& row = rows[k];
      for (const double start : row.starts) {
        SCOPED_TRACE(describe({&kWetGas, CubicForm::PengRobinson, true, kBubbleAtT, row.t, start,
                               z, row.lo, row.hi, {}},
                              route));
        const exports_test::VflashCall c = exports_test::vflash(kBubbleAtT, row.t, start, z);
        expectOnBoundary(c, c.pOut / 1000.0, pb[k]);
      }
      // From starts far from the point (100 kPa; the bubble temperature from 100 K): the
      // point where the search reaches it, else a refusal whose line says the start may lie
      // too far from it.
      for (const auto& [type, t, p] : {std::tuple{kBubbleAtT, row.t, 100.0},
                                       std::tuple{kBubbleAtP, 100.0, pb[k]}}) {
        if (!all) break;
        SCOPED_TRACE(describe({&kWetGas, CubicForm::PengRobinson, true, type, t, p, z, row.lo,
                               row.hi, {}},
                              route));
        ::testing::internal::CaptureStdout();
        const exports_test::VflashCall c = exports_test::vflash(type, t, p, z);
        const std::string lines = ::testing::internal::GetCapturedStdout();
        if (c.ierr == 0) {
          expectOnBoundary(c, type == kBubbleAtT ? c.pOut / 1000.0 : c.tOut,
                           type == kBubbleAtT ? pb[k] : row.t);
          continue;
        }
        EXPECT_EQ(c.ierr, -101);
        EXPECT_NE(lines.find("FOUND NO BUBBLE POINT THAT THE FLASHES BESIDE IT CONFIRM: THE START "
                             "MAY LIE TOO FAR FROM THE POINT"),
                  std::string::npos)
            << lines;
      }
      if (all) {
        SCOPED_TRACE(describe({&kWetGas, CubicForm::PengRobinson, true, kBubbleAtP, 150.0, pb[k],
                               z, row.t - 1.0, row.t + 1.0, {}},
                              route));
        const exports_test::VflashCall c = exports_test::vflash(kBubbleAtP, 150.0, pb[k], z);
        expectOnBoundary(c, c.tOut, row.t);
      }
      // The route's own flashes beside the point: the light phase below it, none above.
      for (const double side : {-1e-3, 1e-3}) {
        SCOPED_TRACE(std::to_string(row.t) + " K, " + std::to_string(pb[k] * (1.0 + side)) +
                     " kPa, 41 = " + std::to_string(route.switch41) +
                     ", 45 = " + std::to_string(route.switch45));
        const exports_test::VflashCall at =
            exports_test::vflash(kFixedState, row.t, pb[k] * (1.0 + side), z);
        EXPECT_EQ(at.ierr, 0);
        if (at.ierr == 0) {
          EXPECT_EQ(at.fv > 0.0, side < 0.0);
        }
      }
    }
    PACLOS();
  }
}

}  // namespace bubble_boundary
}  // namespace
