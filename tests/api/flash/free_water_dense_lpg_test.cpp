// A wet liquefied petroleum gas (propane / n-butane 0.6 / 0.4 with 0.5 % and 2 % water, PR,
// outside_feeds::wetPropaneButane) just above its hydrocarbons' critical point, in a set that
// decants free water, on every free-water route. The equation holds the dry feed as one dense
// fluid (Z some 0.41) there, and the water is all dissolved.
//
// The model takes its vapour's hydrocarbons at their partial pressure P (1 - y_w) and its
// liquid's at P: a dense fluid's fugacities move with P by about its Z - 1, so a vapour holding
// more water than the liquid can match the liquid's fugacities at compositions only 1e-3
// apart. The default flash's routes (41 = 3, 1000, 45 = 1) converged such a "split" of the one
// fluid in a band of a few tenths of a K (4,400 kPa: 399.8-400.05 K, V 0.13-0.59) under
// status 0, its enthalpy some 3 % below the one phase's on either side, where the free-water
// flash (41 = 2, -1) answered the one phase: the enthalpy and entropy fell as T rose into the
// band, and an entropy search from below landed 0.4 K off the state that gave it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "free_water_opened.hpp"
#include "outside_feeds_lpg.hpp"
#include "routed_problem.hpp"
#include "support/free_water_model.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace free_water_dense_lpg_test {

using pr_reference::Real;

constexpr std::size_t kWater = 2;  // 0-based
constexpr std::int32_t kEntropyAtP = 9;

const fluid_systems::FluidSystem& fluid() { return outside_feeds::wetPropaneButane(); }

// The set that decants the water, on route R (free_water_opened.hpp).
class Opened : public free_water_opened::Opened {
 public:
  explicit Opened(const exports_test::NamedRoute& r)
      : free_water_opened::Opened(r, fluid(), 400.0, 4400.0,
                                  outside_feeds::wetPropaneButaneFeed(0.005), "fwlpg") {}
};

struct DenseState {
  double t, p, water;
};

std::string named(const DenseState& s) {
  return std::to_string(s.t) + " K, " + std::to_string(s.p) + " kPa, water " +
         std::to_string(s.water);
}

// Whether the dry feed of state S is one phase on the tests' equation at P: no trial lies below
// its tangent plane, on either root.
bool dryFeedIsOnePhase(const DenseState& s) {
  const free_water_model::DryHydrocarbons dry =
      free_water_model::dryHydrocarbons(fluid().components, fluid().kij, kWater);
  const free_water_model::FreeWaterModel equation(dry, s.t, s.p, 0.0L, 0.0L);
  const std::vector<Real> zd{0.6L, 0.4L};
  phase_judge::TangentPlane plane(equation.asKind(free_water_model::kVapour), zd, {zd},
                                  equation.asKind(free_water_model::kLiquid));
  return plane.least().anywhere > -1e-9L;
}

// Every free-water route answers each state of the bands (the one at 400 K, 4,400 kPa and the
// 2 % water one at 4,500 kPa, 400.1667 K, which the default flash's routes split) with status
// 0, alike within 1e-6, as one phase of the feed holding all its water, as the equation holds
// the dry feed; UFLSH alike. The split's enthalpy lay some 3 % below the one phase's.
TEST(FreeWaterDenseLpg, EveryRouteAnswersTheOneFluid) {
  testing_support::StopThrows stop;
  const std::vector<DenseState> states{{400.0, 4400.0, 0.005},
                                       {401.9, 4500.0, 0.005},
                                       {400.1667, 4500.0, 0.02},
                                       {399.7, 4400.0, 0.02}};
  for (const DenseState& s : states) EXPECT_TRUE(dryFeedIsOnePhase(s)) << named(s);
  const auto routes = exports_test::freeWaterNamedRoutes();
  std::vector<std::vector<exports_test::VflashCall>> got;
  std::vector<std::vector<exports_test::VectorFlash>> vectors;
  ::testing::internal::CaptureStdout();
  for (const exports_test::NamedRoute& r : routes) {
    const Opened route(r);
    EXPECT_TRUE(route.opened()) << r.name;
    got.emplace_back();
    vectors.emplace_back();
    for (const DenseState& s : states) {
      const std::vector<double> z = outside_feeds::wetPropaneButaneFeed(s.water);
      got.back().push_back(exports_test::vflash(1, s.t, s.p, z));
      vectors.back().push_back(
          exports_test::vectorFlash(z, static_cast<float>(s.t * 1.8 - 459.67),
                                    static_cast<float>(s.p / 6.894757293168361), 1));
    }
  }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "no route prints a line";
  for (std::size_t k = 0; k < states.size(); ++k) {
    const DenseState& s = states[k];
    const std::vector<double> z = outside_feeds::wetPropaneButaneFeed(s.water);
    for (std::size_t r = 0; r < routes.size(); ++r) {
      const exports_test::VflashCall& c = got[r][k];
      SCOPED_TRACE(std::string(routes[r].name) + " at " + named(s));
      ASSERT_EQ(c.ierr, 0);
      EXPECT_EQ(c.fw, 0.0) << "the feed's water saturates no phase";
      EXPECT_TRUE(c.fv == 0.0 || c.fl == 0.0) << "one phase: V " << c.fv << " L " << c.fl;
      EXPECT_NEAR(c.fv + c.fl, 1.0, 1e-6);
      const std::vector<double>& phase = c.fv > 0.0 ? c.y : c.x;
      for (std::size_t i = 0; i <= kWater; ++i) EXPECT_NEAR(phase[i], z[i], 1e-6) << i;
      EXPECT_NEAR(c.fv, got[0][k].fv, 1e-6);
      EXPECT_NEAR(c.enthalpy(), got[0][k].enthalpy(), 1e-6 * std::fabs(got[0][k].enthalpy()));
      EXPECT_NEAR(c.entropy(), got[0][k].entropy(), 1e-6 * std::fabs(got[0][k].entropy()));
      const exports_test::VectorFlash& v = vectors[r][k];
      EXPECT_EQ(v.status, 0) << "UFLSH";
      EXPECT_NEAR(v.vap[0], c.fv, 1e-5) << "UFLSH's vapour";
    }
  }
}

// Across the band at 4,400 kPa the enthalpy and entropy rise with T on every route, and the
// entropy search from 388 K given the 400 K state's entropy lands on that state (to the
// header's 1e-7 and the rounding of the words the entropy is made of over its slope).
TEST(FreeWaterDenseLpg, EnthalpyAndEntropyRiseAcrossTheBand) {
  testing_support::StopThrows stop;
  const double p = 4400.0;
  const std::vector<double> z = outside_feeds::wetPropaneButaneFeed(0.005);
  const std::vector<double> temperatures{399.7, 399.8, 399.9, 400.0, 400.1};
  for (const exports_test::NamedRoute& r : exports_test::freeWaterNamedRoutes()) {
    const Opened route(r);
    ASSERT_TRUE(route.opened()) << r.name;
    SCOPED_TRACE(r.name);
    std::vector<exports_test::VflashCall> line;
    for (const double t : temperatures) line.push_back(exports_test::vflash(1, t, p, z));
    for (std::size_t k = 0; k < line.size(); ++k) {
      ASSERT_EQ(line[k].ierr, 0) << temperatures[k] << " K";
      if (k == 0) continue;
      EXPECT_GT(line[k].enthalpy(), line[k - 1].enthalpy()) << temperatures[k] << " K";
      EXPECT_GT(line[k].entropy(), line[k - 1].entropy()) << temperatures[k] << " K";
    }
    const exports_test::VflashCall& base = line[3];  // 400 K
    exports_test::VflashCall search;
    search.type = kEntropyAtP;
    search.t = 388.0;
    search.p = p * 1000.0;
    search.s = base.entropy();
    search.z = z;
    search.ncomp = static_cast<std::int32_t>(z.size());
    search.run();
    EXPECT_EQ(search.ierr, 0);
    EXPECT_NEAR(search.tOut, 400.0, exports_test::searchedStateAllowance(base, line[4], true));
  }
}

}  // namespace free_water_dense_lpg_test
}  // namespace
