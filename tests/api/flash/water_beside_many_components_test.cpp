// A reservoir oil with water in a problem of 120 or 200 components through VFLASH on the checked
// routes with the liquid-liquid K-values: nitrogen, carbon dioxide, hydrogen sulphide, methane to n-decane, heavy cuts
// of 11 to 60 carbons and water last, 15 % of the feed. At 360 K and 1000 kPa the tests' own
// long-double equation splits it into a vapour, an oil and water (about 0.60, 0.29 and 0.11).
// Each route answers the three phases, stable and balanced on that equation.
//
// The heavy cuts' constants come from smooth fits in the carbon number (fluid_systems::heavyCut);
// the answers are judged on the same constants.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace water_beside_many {

// The oil of N components with water, and its feed (water 0.15).
mixture_maps::MapSystem wetOil(std::size_t n, std::vector<double>& z) {
  mixture_maps::MapSystem s;
  s.name = "oil of " + std::to_string(n);
  const std::vector<std::pair<const char*, double>> light{
      {"NITROGEN", 0.005}, {"CARBON DIOXIDE", 0.02}, {"HYDROGEN SULFIDE", 0.01},
      {"METHANE", 0.33},   {"ETHANE", 0.06},         {"PROPANE", 0.045},
      {"N-BUTANE", 0.03},  {"ISOPENTANE", 0.012},    {"N-PENTANE", 0.014},
      {"N-HEXANE", 0.018}, {"N-HEPTANE", 0.022},     {"N-OCTANE", 0.022},
      {"N-NONANE", 0.018}, {"N-DECANE", 0.024}};
  std::vector<double> carbons{0, 0, 0, 1, 2, 3, 4, 5, 5, 6, 7, 8, 9, 10};
  z.clear();
  for (const auto& [name, share] : light) {
    s.components.push_back(fixtures::publishedComponent(name));
    z.push_back(share);
  }
  const std::size_t cuts = n - light.size() - 1;
  std::vector<double> heavy;
  double heavySum = 0.0;
  for (std::size_t k = 0; k < cuts; ++k) {
    const double cn = 11.0 + 49.0 * static_cast<double>(k) / static_cast<double>(cuts - 1);
    s.components.push_back(fluid_systems::heavyCut(cn, k));
    carbons.push_back(cn);
    heavy.push_back(std::exp(-0.12 * (cn - 11.0)));
    heavySum += heavy.back();
  }
  for (const double h : heavy) z.push_back(0.12 * h / heavySum);
  double hydrocarbons = 0.0;
  for (const double v : z) hydrocarbons += v;
  for (double& v : z) v *= 0.85 / hydrocarbons;
  z.push_back(0.15);
  s.components.push_back(fixtures::publishedComponent("WATER"));
  const std::size_t water = n - 1;
  s.kij = fluid_systems::packedPairs(n, [&](std::size_t i, std::size_t j) {
    if (i == water) return j == 1 ? 0.2 : (j == 2 ? 0.1 : 0.5);
    if (j == 1) return 0.12;
    if (j == 2) return 0.05;
    if (j == 0) return i == 1 ? 0.0 : 0.02;
    return j == 3 && carbons[i] >= 7.0 ? 0.04 : 0.0;
  });
  return s;
}

class WaterBesideManyComponents : public ::testing::Test {
 protected:
  testing_support::StopThrows stop_;
};

// The water phase is found however many components share the feed: an answer of two phases,
// the water dissolved in the vapour, is far from stable (a water trial lies about 1.2 RT below
// its plane) and must not pass the answer check. Beside more than 100 components the three
// phases' equal fugacities are too many unknowns for the Newton steps' matrix: at 200 the
// phases every flash reached lay 2e-10 to 7e-9 apart in ln f, and each route refused them
// (-101). Every route at 120 components, each answer judged stable; one route at 200, its
// phases held to equal fugacities and the balance (the judge's trials over 200 components
// cost some 20 s).
TEST_F(WaterBesideManyComponents, AnswersTheStableThreePhases) {
  struct Case {
    std::size_t components;
    const char* onlyRoute;  // nullptr: every checked route with the liquid-liquid K-values
    bool judged;            // judged stable, else held to the exact split
  };
  const Case cases[] = {{120, nullptr, true}, {200, "41=2", false}};
  for (const Case& c : cases) {
    std::vector<double> z;
    const mixture_maps::MapSystem s = wetOil(c.components, z);
    const mixture_maps::MapState st{360.0, 1000.0, z};
    for (const exports_test::NamedRoute& r : exports_test::checkedNamedRoutes()) {
      if (!r.liquidLiquid) continue;  // no words for the water beside the oil: refused
      if (c.onlyRoute != nullptr && std::string(c.onlyRoute) != r.name) continue;
      SCOPED_TRACE(s.name + ", " + r.name);
      const fixtures::ProblemDescription d = exports_test::routedProblem(
          "wetoil", s.components, s.kij, st.t, st.p, z, {r.liquidLiquid, r.switch41, r.switch45});
      testing_support::TempDir dir;
      fixtures::buildProblem(dir.path(), d);
      ASSERT_EQ(exports_test::openThroughExport(dir, "wetoil"), 0);
      exports_test::VflashCall a;
      a.t = st.t;
      a.p = st.p * 1000.0;
      a.z = z;
      a.ncomp = static_cast<std::int32_t>(z.size());
      a.run();
      PACLOS();
      ASSERT_EQ(a.ierr, 0);
      const pr_reference::PengRobinson eos =
          mixture_maps::equationOf(s, mixture_maps::vflashStateMet(st, a));
      const std::vector<phase_judge::Phase> phases = mixture_maps::answerPhases(a);
      EXPECT_GT(a.fw, 0.1) << "the water phase";
      if (!c.judged) {
        // Each component two phases hold above a trace at one fugacity in both, on the tests'
        // equation, and every component balanced.
        EXPECT_LT(phase_judge::balanceOff({z.begin(), z.end()}, phases), 1e-6L);
        ASSERT_EQ(phases.size(), 3U);
        std::vector<std::vector<phase_judge::Real>> lnf;
        for (const phase_judge::Phase& ph : phases) {
          lnf.push_back(eos.lnPhi(ph.x));
          for (std::size_t i = 0; i < z.size(); ++i) lnf.back()[i] += std::log(ph.x[i]);
        }
        phase_judge::Real apart = 0.0L;
        for (std::size_t i = 0; i < z.size(); ++i) {
          for (std::size_t k = 1; k < phases.size(); ++k) {
            if (phases[k].x[i] > 1e-10L && phases[0].x[i] > 1e-10L) {
              apart = std::max(apart, std::fabs(lnf[k][i] - lnf[0][i]));
            }
          }
          if (phases[1].x[i] > 1e-10L && phases[2].x[i] > 1e-10L) {
            apart = std::max(apart, std::fabs(lnf[1][i] - lnf[2][i]));
          }
        }
        EXPECT_LT(apart, 1e-6L) << "V " << a.fv << " L " << a.fl << " W " << a.fw;
        continue;
      }
      const phase_judge::Verdict v = phase_judge::judge(eos, {z.begin(), z.end()}, phases);
      EXPECT_TRUE(v.stable() && v.balanced(1e-6L))
          << "V " << a.fv << " L " << a.fl << " W " << a.fw << ": " << v.faults(1e-6L);
    }
  }
}

// The dew pressure of the oil with water at 410 K lies near 1.1e-4 kPa in 30 components, just
// inside the lowest pressure a flash takes (1e-4 kPa). From a start of 1000 kPa the routes with
// the liquid-liquid K-values reach it only by their fixed-state flashes stepped outward, whose
// far probes passed the range's end without probing it (the last at 6.4e-4 kPa, in the two
// phases): each such route refused the point (-101), which the set without those K-values
// answers. Every checked route answers it now, all gas, on the tests' own equation's boundary.
// At 403 K the point lies below the range, where the flash at 1e-4 kPa already holds a liquid:
// refused. (The 200-component oil has the same point at 410 K, at 16 s a route.)
TEST_F(WaterBesideManyComponents, DewPressureBesideTheLowestPressure) {
  std::vector<double> z;
  const mixture_maps::MapSystem s = wetOil(30, z);
  const std::vector<pr_reference::Real> feed(z.begin(), z.end());
  for (const exports_test::NamedRoute& r : exports_test::checkedNamedRoutes()) {
    // Under the sanitizers two routes with the liquid-liquid K-values and one without.
    if (testing_support::kInstrumented && r.switch41 != 2 && r.switch45 != 1) continue;
    if (testing_support::kInstrumented && r.switch45 == 1 && !r.liquidLiquid) continue;
    SCOPED_TRACE(r.name);
    const fixtures::ProblemDescription d = exports_test::routedProblem(
        "wetoil", s.components, s.kij, 410.0, 1000.0, z, {r.liquidLiquid, r.switch41, r.switch45});
    testing_support::TempDir dir;
    fixtures::buildProblem(dir.path(), d);
    ASSERT_EQ(exports_test::openThroughExport(dir, "wetoil"), 0);
    const exports_test::VflashCall a = exports_test::vflash(4, 410.0, 1000.0, z);
    // The point below the range, on one route (its scan costs what the answered one does).
    if (r.switch41 == 2 && r.liquidLiquid) {
      const exports_test::VflashCall below = exports_test::vflash(4, 403.0, 1000.0, z);
      EXPECT_NE(below.ierr, 0) << "a dew pressure below the range: " << below.pOut / 1000.0;
    }
    PACLOS();
    EXPECT_EQ(a.ierr, 0);
    if (a.ierr != 0) continue;
    EXPECT_EQ(a.fv, 1.0);
    // The stable state of the tests' equation: the gas alone 1e-5 below the point, a liquid
    // beside it 1e-5 above.
    const double p = a.pOut / 1000.0;
    std::size_t phases[2] = {};
    for (const int side : {0, 1}) {
      const mixture_maps::MapState st{410.0, p * (side == 0 ? 1.0 - 1e-5 : 1.0 + 1e-5), z};
      phases[side] = pr_reference::equilibrium(mixture_maps::equationOf(s, st), feed).beta.size();
    }
    EXPECT_EQ(phases[0], 1U) << p << " kPa";
    EXPECT_EQ(phases[1], 2U) << p << " kPa";
  }
}

}  // namespace water_beside_many
}  // namespace
