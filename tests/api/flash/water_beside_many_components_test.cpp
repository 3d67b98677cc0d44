// A reservoir oil with water in a problem of 120 components through VFLASH on every checked
// route with the liquid-liquid K-values: nitrogen, carbon dioxide, hydrogen sulphide, methane to n-decane, heavy cuts
// of 11 to 60 carbons and water last, 15 % of the feed. At 360 K and 1000 kPa the tests' own
// long-double equation splits it into a vapour, an oil and water (about 0.60, 0.29 and 0.11).
// Each route answers the three phases, stable and balanced on that equation.
//
// The heavy cuts' constants come from smooth fits in the carbon number (fluid_systems::heavyCut);
// the answers are judged on the same constants.
#include <gtest/gtest.h>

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
// its plane) and must not pass the answer check.
TEST_F(WaterBesideManyComponents, AnswersTheStableThreePhasesAt120Components) {
  std::vector<double> z;
  const mixture_maps::MapSystem s = wetOil(120, z);
  const mixture_maps::MapState st{360.0, 1000.0, z};
  for (const exports_test::NamedRoute& r : exports_test::checkedNamedRoutes()) {
    if (!r.liquidLiquid) continue;  // no words for the water beside the oil: refused
    SCOPED_TRACE(r.name);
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
    const phase_judge::Verdict v = phase_judge::judge(eos, {z.begin(), z.end()}, phases);
    EXPECT_TRUE(v.stable() && v.balanced(1e-6L))
        << "V " << a.fv << " L " << a.fl << " W " << a.fw << ": " << v.faults(1e-6L);
    EXPECT_GT(a.fw, 0.1) << "the water phase";
  }
}

}  // namespace water_beside_many
}  // namespace
