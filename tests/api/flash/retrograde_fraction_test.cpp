// The flash to a vapour fraction (VFLASH type 12, limits estimated) where the fraction lies in
// a retrograde band beside a critical point: a dense gas of methane with ethane, propane and
// n-hexane at 6,983-11,352 kPa, where the bubble point has no answer, the dew point found from
// the start can be the lower of two, the flash names the dense fluid below it a liquid (the
// fraction jumps from 0 to near 1 there) and the fraction turns back towards 1 above it. The
// search between the estimated limits closed on the jump (-1030) or scanned a band without the
// fraction (-1010) on every checked route, while the route's own fixed-state flashes at that
// pressure reach it; at 5,181 kPa the bubble point of the limit, refused by its own check on
// the liquid-liquid set, ended the call (-151) with its line. Each answer is held to the
// fraction within TOL and, at the temperature it returns, to the tests' own equation: its
// split there has that fraction, stable and balanced; no line is printed. A lean nitrogen-rich
// gas near its cricondenbar, whose band of two phases is named a liquid on both sides, was
// refused where the fraction lies within a scan step of the band's edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "outside_feeds.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/instrumented_turns.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace retrograde_fraction_cases {

constexpr double kTol = 1e-6;

// Methane / ethane / propane / n-hexane, methane / n-hexane 0.03, the other pairs 0.
mixture_maps::MapSystem denseMethaneGas() {
  mixture_maps::MapSystem s{
      "C1/C2/C3/nC6", fluid_systems::published({"METHANE", "ETHANE", "PROPANE", "N-HEXANE"}), {},
      {}};
  s.kij = fluid_systems::packedPairs(
      4, [](std::size_t i, std::size_t j) { return i == 3 && j == 0 ? 0.03 : 0.0; });
  return s;
}

struct Row {
  const char* what;
  mixture_maps::MapSystem s;
  std::vector<double> z;
  double kpa, vfrac, start;  // kPa, -, K
  // The two phases are told apart by their shares, not their compressibility factors: beside
  // the lean nitrogen gas's cricondenbar the phase the route names the vapour, the larger share,
  // is the denser of the two on the equation.
  bool sharesOnly = false;
};

// Type 12 of ROW on the route R: status 0, the fraction within TOL, and the equation's split
// at the temperature returned has that fraction (within 1e-5: the T word's rounding moves it
// by a few 1e-6 this near the critical point), stable and balanced.
void expectAnswered(const Row& row, const exports_test::NamedRoute& r) {
  SCOPED_TRACE(r.name);
  const mixture_maps::MapSystem& s = row.s;
  const fixtures::ProblemDescription d = exports_test::routedProblem(
      "retro", s.components, s.kij, row.start, row.kpa, row.z,
      {r.liquidLiquid, r.switch41, r.switch45});
  testing_support::TempDir dir;
  fixtures::buildProblem(dir.path(), d);
  ASSERT_EQ(exports_test::openThroughExport(dir, "retro"), 0);
  exports_test::VflashCall c;
  c.type = 12;
  c.vfrac = row.vfrac;
  c.t = row.start;
  c.p = row.kpa * 1000.0;
  c.z = row.z;
  c.ncomp = static_cast<std::int32_t>(row.z.size());
  c.tol = kTol;
  ::testing::internal::CaptureStdout();
  c.run();
  const std::string said = ::testing::internal::GetCapturedStdout();
  PACLOS();
  ASSERT_EQ(c.ierr, 0) << said;
  EXPECT_TRUE(said.empty()) << said;
  EXPECT_NEAR(c.fv, row.vfrac, kTol) << "at " << c.tOut << " K";
  const mixture_maps::MapState at{c.tOut, row.kpa, row.z};
  const pr_reference::Phases e = pr_reference::equilibrium(mixture_maps::equationOf(s, at),
                                                           {row.z.begin(), row.z.end()});
  ASSERT_EQ(e.beta.size(), 2U) << "at " << c.tOut << " K";
  const double vapour = static_cast<double>(e.z[0] > e.z[1] ? e.beta[0] : e.beta[1]);
  const double larger = static_cast<double>(std::max(e.beta[0], e.beta[1]));
  EXPECT_NEAR(row.sharesOnly ? larger : vapour, row.vfrac, 1e-5) << "at " << c.tOut << " K";
  const mixture_maps::MapState met = mixture_maps::vflashStateMet(at, c);
  const phase_judge::Verdict v =
      mixture_maps::judgeAnswer(s, {c.ierr, met, mixture_maps::answerPhases(c)});
  EXPECT_TRUE(v.stable() && v.balanced(1e-6L)) << v.faults(1e-6L);
}

TEST(VapourFractionRetrograde, FractionInTheBandIsAnsweredOnEveryRoute) {
  testing_support::StopThrows stop;
  const mixture_maps::MapSystem gas = denseMethaneGas();
  const mixture_maps::MapSystem nitrogen = mixture_maps::mapSystem(outside_feeds::nitrogenRichGas());
  const std::vector<double> rich{0.9, 0.05, 0.03, 0.02}, heavier{0.85, 0.06, 0.05, 0.04},
      lean{0.95, 0.03, 0.01, 0.01};
  const std::vector<double> halfNitrogen{0.45, 0.03, 0.45, 0.03, 0.02, 0.01, 0.006, 0.004};
  const mixture_maps::MapSystem leanNitrogen =
      mixture_maps::mapSystem(outside_feeds::nitrogenLeanGasOctane());
  const std::vector<double> leanNitrogenFeed{0.3, 0.66, 0.036, 0.004};
  // Fractions of the route's own fixed-state flash at START (K) and the pressure: each exists.
  const Row rows[] = {
      {"0.9 methane: the search closed on the jump at the lower dew point", gas, rich,
       6983.438056, 0.829130888, 220.0},
      {"0.95 methane: both limits at the lower dew point", gas, lean, 6983.438056, 0.9628132582,
       220.0},
      {"0.95 methane, 10,063 kPa, fraction 0.9995", gas, lean, 10063.10107, 0.9994785786, 230.0},
      {"0.85 methane at 11,352 kPa", gas, heavier, 11352.37187, 0.814379096, 250.0},
      {"0.9 methane at 11,352 kPa", gas, rich, 11352.37187, 0.9615448713, 250.0},
      // The bubble point of the limit lies inside the two-phase region by its own flash on
      // the liquid-liquid set: the search stands for it instead of refusing (-151).
      {"0.95 methane at 5,181 kPa", gas, lean, 5180.675333, 0.731400311, 200.0},
      // Without the liquid-liquid K-values the flash refuses a second liquid below 160 K: the
      // search's trials there ended it (-110), and the lower limit's steps from the dew point
      // passed over the band where the fraction dips below the target (-151).
      {"half-nitrogen gas at 7,000 kPa", nitrogen, halfNitrogen, 6999.99995, 0.7320016623,
       170.0},
      {"half-nitrogen gas at 9,000 kPa", nitrogen, halfNitrogen, 8999.999695, 0.84645468, 190.0},
      // The lean nitrogen-rich gas with n-octane holds two phases over 220-263 K at 18,000 kPa,
      // the dense gas named a liquid on either side, the fraction dipping to 0.99899: the
      // search closed on the jump from 0 to nearly 1 at the band's edge (-1020) from starts
      // below and inside the band.
      {"lean nitrogen gas at 18,000 kPa from below", leanNitrogen, leanNitrogenFeed, 18000.0,
       0.9993, 200.0, true},
      {"lean nitrogen gas at 18,000 kPa from inside", leanNitrogen, leanNitrogenFeed, 18000.0,
       0.9993, 240.0, true},
      {"lean nitrogen gas at 18,000 kPa from above", leanNitrogen, leanNitrogenFeed, 18000.0,
       0.9993, 300.0, true},
      // At 18,300 kPa the band is 230.9-254.1 K and 0.999995 is met only within 0.1 K of its
      // edges: from below, the scan's 1 K steps passed over both edges (-1030).
      {"lean nitrogen gas at 18,300 kPa from below", leanNitrogen, leanNitrogenFeed, 18300.0,
       0.999995, 200.0, true},
      {"lean nitrogen gas at 18,300 kPa from inside", leanNitrogen, leanNitrogenFeed, 18300.0,
       0.999995, 240.0, true},
      {"lean nitrogen gas at 18,300 kPa from above", leanNitrogen, leanNitrogenFeed, 18300.0,
       0.999995, 300.0, true},
  };
  // Under the sanitizers the rows take the switches in turn, each with and without
  // liquid-liquid K-values.
  const std::span<const exports_test::NamedRoute> routes = exports_test::checkedNamedRoutes();
  for (std::size_t k = 0; k < std::size(rows); ++k) {
    SCOPED_TRACE(rows[k].what);
    for (std::size_t i = 0; i < routes.size(); ++i) {
      if (!testing_support::takesTurn(i / 2, routes.size() / 2, k, std::size(rows))) continue;
      expectAnswered(rows[k], routes[i]);
    }
  }
}

}  // namespace retrograde_fraction_cases
}  // namespace
