// The flash to a vapour fraction (VFLASH type 12) with the limits estimated (IESTI 0) where the
// bubble point that gives the lower limit has no answer: wet feeds on the plant's checked route
// (switch 41 at 2), beside the default route, whose bubble point meets a second liquid the set
// cannot report; and a gas rich in hydrogen on every checked route, which has no bubble point
// at its pressure at all.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "outside_feeds.hpp"
#include "routed_problem.hpp"
#include "saturation_support.hpp"
#include "support/instrumented_turns.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace wet_fraction_limits_cases {

// The plant's gas with the water share SHARE.
std::vector<double> gasWithWater(double share) {
  std::vector<double> z{0.010, 0.020, 0.005, 0.810, 0.080, 0.040, 0.020, 0.010, 0.005, 0.0};
  for (double& v : z) v *= 1.0 - share;
  z[9] += share;
  return z;
}

// The tolerance of the vapour fraction the flashes to a fraction below are given.
constexpr double kTol = 1e-6;

// Type 12 of Z to VFRAC at KPA from 300 K, TOL kTol, in the problem open; what it printed (a
// refusal's line) into SAID when given.
exports_test::VflashCall fractionFrom300K(const std::vector<double>& z, double vfrac, double kpa,
                                          std::string* said = nullptr) {
  exports_test::VflashCall c;
  c.type = 12;
  c.vfrac = vfrac;
  c.t = 300.0;
  c.p = kpa * 1000.0;
  c.z = z;
  c.ncomp = static_cast<std::int32_t>(z.size());
  c.tol = kTol;
  ::testing::internal::CaptureStdout();  // a refusal's line
  c.run();
  const std::string printed = ::testing::internal::GetCapturedStdout();
  if (said != nullptr) *said = printed;
  return c;
}

// The vapour amount of the split E of the tests' own equation: its phase of the larger Z.
double vapourAmount(const pr_reference::Phases& e) {
  return static_cast<double>(e.z[0] > e.z[1] ? e.beta[0] : e.beta[1]);
}

// C, answered at AT on the system S, is a stable equilibrium of the tests' own equation there,
// in balance.
void expectStableAndBalanced(const mixture_maps::MapSystem& s, const mixture_maps::MapState& at,
                             const exports_test::VflashCall& c) {
  const mixture_maps::MapState met = mixture_maps::vflashStateMet(at, c);
  const phase_judge::Verdict v =
      mixture_maps::judgeAnswer(s, {c.ierr, met, mixture_maps::answerPhases(c)});
  EXPECT_TRUE(v.stable() && v.balanced(1e-6L)) << v.faults(1e-6L);
}

class WetFractionLimits : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const std::int32_t switch41 : {0, 2}) {
      fixtures::ProblemDescription d = fixtures::naturalGasPlant();
      d.gdp[100 + 41 - 1] = switch41;
      dirs_.push_back(std::make_unique<testing_support::TempDir>());
      fixtures::buildProblem(dirs_.back()->path(), d);
    }
  }
  static void TearDownTestSuite() { dirs_.clear(); }

  // Type 12 of Z to VFRAC at KPA from T (K), limits estimated, in the plant of switch 41 at 0
  // (PLANT 0) or 2 (1).
  static exports_test::VflashCall fraction(std::size_t plant, const std::vector<double>& z,
                                           double vfrac, double t, double kpa) {
    EXPECT_EQ(exports_test::openThroughExport(*dirs_[plant], "gasplant"), 0);
    exports_test::VflashCall c;
    c.type = 12;
    c.vfrac = vfrac;
    c.t = t;
    c.p = kpa * 1000.0;
    c.z = z;
    c.ncomp = saturation_test::kComponents;
    c.iesti = 0;
    c.run();
    PACLOS();
    return c;
  }

  static inline std::vector<std::unique_ptr<testing_support::TempDir>> dirs_;
};

// Where the default route answers, the checked route answers the same state: its vapour fraction
// the one asked for, its temperature the default route's within 0.01 K (the searches' tolerance
// on the enthalpy). Every one failed -160 on the checked route.
TEST_F(WetFractionLimits, CheckedRouteAnswersWhereTheDefaultRouteDoes) {
  struct Row {
    const char* feed;
    std::vector<double> z;
    double vfrac, kpa;
  };
  const Row rows[] = {
      {"gas, 5 % water", gasWithWater(0.05), 0.97, 3000.0},
      {"heavy condensate", saturation_test::kHeavyCondensate, 0.5, 3000.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.feed) + " to " + std::to_string(row.vfrac) + " at " +
                 std::to_string(row.kpa) + " kPa");
    const exports_test::VflashCall plain = fraction(0, row.z, row.vfrac, 300.0, row.kpa);
    ASSERT_EQ(plain.ierr, 0);
    const exports_test::VflashCall checked = fraction(1, row.z, row.vfrac, 300.0, row.kpa);
    ASSERT_EQ(checked.ierr, 0);
    EXPECT_NEAR(checked.fv, row.vfrac, 1e-4);
    EXPECT_NEAR(checked.tOut, plain.tOut, 0.01);
  }
}

// Hydrogen / methane / n-heptane 0.5 / 0.2 / 0.3 at 1000 kPa keeps half of itself a vapour
// down to 90 K: it has no bubble point there, and the search refused every fraction (-151) on
// the routes with the liquid-liquid K-values, though the states exist (the routes without them,
// whose bubble point is refused for a second liquid, took their lower limit from fixed-state
// flashes below the dew point). Each route now finds the state of the tests' own equation whose
// vapour amount is asked for, at 250 and 380 K, and still refuses a fraction of 0.1, which no
// temperature gives.
TEST(VapourFractionLimits, GasWithoutABubblePointFindsTheFraction) {
  testing_support::StopThrows stop;
  const mixture_maps::MapSystem s =
      mixture_maps::mapSystem(outside_feeds::hydrogenMethaneHeptane());
  const std::vector<double> z = outside_feeds::hydrogenMethaneHeptaneFeed();
  constexpr double kKpa = 1000.0;
  for (const exports_test::NamedRoute& r : exports_test::checkedNamedRoutes()) {
    fixtures::ProblemDescription d = exports_test::routedProblem(
        "hydrogen", s.components, s.kij, 300.0, kKpa, z, {r.liquidLiquid, r.switch41, r.switch45});
    testing_support::TempDir dir;
    fixtures::buildProblem(dir.path(), d);
    ASSERT_EQ(exports_test::openThroughExport(dir, "hydrogen"), 0);
    for (const double t : {250.0, 380.0}) {
      SCOPED_TRACE(std::string(r.name) + " at " + std::to_string(t) + " K");
      // The equation's split at T: a vapour (the phase of the larger Z) and a liquid.
      const mixture_maps::MapState at{t, kKpa, z};
      const pr_reference::Phases e =
          pr_reference::equilibrium(mixture_maps::equationOf(s, at), {z.begin(), z.end()});
      EXPECT_EQ(e.beta.size(), 2U);
      if (e.beta.size() != 2) continue;
      const double vapour = vapourAmount(e);
      const exports_test::VflashCall c = fractionFrom300K(z, vapour, kKpa);
      EXPECT_EQ(c.ierr, 0);
      if (c.ierr != 0) continue;
      EXPECT_NEAR(c.fv, vapour, kTol);
      EXPECT_NEAR(c.tOut, t, 1e-3);
      expectStableAndBalanced(s, at, c);
    }
    EXPECT_NE(fractionFrom300K(z, 0.1, kKpa).ierr, 0) << r.name;
    PACLOS();
  }
}

// Type 12 of FEED to VFRAC at KPA from 300 K on the route R of the system S, TOL kTol: status 0
// only with the fraction asked for within TOL, on a state whose split the tests' own equation
// finds there, stable and balanced; a refusal, where MAYREFUSE, only with a line that says so.
void expectFractionMet(const mixture_maps::MapSystem& s, const std::vector<double>& z,
                       const exports_test::NamedRoute& r, double kpa, double vfrac,
                       bool mayRefuse) {
  fixtures::ProblemDescription d = exports_test::routedProblem(
      "fraction", s.components, s.kij, 300.0, kpa, z, {r.liquidLiquid, r.switch41, r.switch45});
  testing_support::TempDir dir;
  fixtures::buildProblem(dir.path(), d);
  ASSERT_EQ(exports_test::openThroughExport(dir, "fraction"), 0);
  std::string said;
  const exports_test::VflashCall c = fractionFrom300K(z, vfrac, kpa, &said);
  PACLOS();
  SCOPED_TRACE(std::string(r.name) + ": status " + std::to_string(c.ierr) + ", V " +
               std::to_string(c.fv) + " at " + std::to_string(c.tOut) + " K");
  if (mayRefuse && c.ierr != 0) {
    EXPECT_FALSE(said.empty());
    return;
  }
  ASSERT_EQ(c.ierr, 0);
  EXPECT_NEAR(c.fv, vfrac, kTol);
  // The equation's own split at the answer's T and P has that vapour fraction.
  const mixture_maps::MapState at{c.tOut, kpa, z};
  const pr_reference::Phases e =
      pr_reference::equilibrium(mixture_maps::equationOf(s, at), {z.begin(), z.end()});
  ASSERT_EQ(e.beta.size(), 2U);
  EXPECT_NEAR(vapourAmount(e), vfrac, 1e-5);
  expectStableAndBalanced(s, at, c);
}

// Two fractions that exist and that the search did not meet. The nitrogen-rich gas at 0.99 of
// its critical pressure, fraction 0.02, answered 0.019985 or 0.020086 under status 0: there
// neighbouring enthalpy words of the flash, and its temperature words too, step the fraction by
// some 1e-4, so no state the flash can return meets TOL, and it is refused, never answered
// off. The hydrogen / methane / n-heptane feed with no dew point at 15,000 kPa (it keeps a
// liquid up to the highest temperatures the flash takes), refused -251, is answered. So is the
// black oil of methane / n-pentane / n-decane at 14,000 kPa, between its two bubble points
// (near 338 and 470 K; no dew point at that pressure), where its fraction rises to a peak of
// about 0.0674 near 422 K and falls again: 0.0674 lies within some 4 K of the peak, which the
// search's steps toward the upper limit passed over (-251 on every route).
TEST(VapourFractionLimits, FractionThatExistsIsMetToTolerance) {
  testing_support::StopThrows stop;
  struct Row {
    const char* feed;
    mixture_maps::MapSystem s;
    std::vector<double> z;
    double kpa, vfrac;
    bool mayRefuse;
  };
  const Row rows[] = {
      {"nitrogen-rich gas", mixture_maps::mapSystem(outside_feeds::nitrogenRichGas()),
       outside_feeds::nitrogenRichGasFeed(), 13618.0, 0.02, true},
      {"H2/C1/nC7 0.2/0.2/0.6",
       mixture_maps::mapSystem(outside_feeds::hydrogenMethaneHeptane()),
       {0.2, 0.2, 0.6},
       15000.0,
       0.174,
       false},
      {"C1/nC5/nC10 0.45/0.2/0.35", mixture_maps::mapSystem(outside_feeds::methanePentaneDecane()),
       outside_feeds::methanePentaneDecaneFeed(), 14000.0, 0.0674, false},
  };
  // Under the sanitizers each row runs on the switches it takes in turn, with and without
  // liquid-liquid K-values.
  const std::span<const exports_test::NamedRoute> routes = exports_test::checkedNamedRoutes();
  for (std::size_t k = 0; k < std::size(rows); ++k) {
    SCOPED_TRACE(rows[k].feed);
    for (std::size_t i = 0; i < routes.size(); ++i) {
      if (!testing_support::takesTurn(i / 2, routes.size() / 2, k, std::size(rows))) continue;
      const Row& row = rows[k];
      expectFractionMet(row.s, row.z, routes[i], row.kpa, row.vfrac, row.mayRefuse);
    }
  }
}

}  // namespace wet_fraction_limits_cases
}  // namespace
