// VFLASH of a feed whose stable state is two liquids, through the exported symbols: methane
// and hydrogen sulphide with the Peng-Robinson equation and k = 0.083 at 190 K and 40.53 bar,
// the pair and state of a published stability example. The Gibbs flash (diagnostic switch 45)
// and the three-phase flash (switch 41 = 2) report the same two liquids in the same words:
// no vapour, liquid 1 in the liquid's words and liquid 2 in the water's, with the amounts and
// compositions of an independent equilibrium calculation written in the test.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "flash/multiphase/multiphase_test_support.hpp"
#include "support/fluid_systems.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

using pr_reference::Real;

// The published example's pair (fluid_systems::methaneHydrogenSulphide); the reference below
// uses the same pair coefficient.
const std::vector<std::string> kNames = fluid_systems::methaneHydrogenSulphide().componentNames();
const std::vector<double>& kKij = fluid_systems::methaneHydrogenSulphide().kij;
constexpr double kT = 190.0, kP = 4053.0;  // K, kPa

// One VFLASH of type 1 of the feed Z at T (K) and P (kPa) on the stream FEED.
struct Call {
  double t = kT, p = kP;
  std::vector<double> z;
  double fv = -9, fl = -9, fw = -9;
  std::vector<double> y = std::vector<double>(2, -9.0);
  std::vector<double> x = std::vector<double>(2, -9.0);
  std::vector<double> w = std::vector<double>(2, -9.0);
  std::int32_t ierr = -999;
  Call& run() {
    const exports_test::VflashCall c = exports_test::vflash(1, t, p, z);
    fv = c.fv;
    fl = c.fl;
    fw = c.fw;
    y = c.y;
    x = c.x;
    w = c.w;
    ierr = c.ierr;
    return *this;
  }
};

// The problem with the switch of one route: 45 = 1 the Gibbs flash, 41 = 2 the three-phase
// flash; the set names its equation for the liquid-liquid K-values too.
class TwoLiquidLabels : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    fixtures::ProblemDescription d =
        exports_test::threePhaseProblem("twoliquids", kNames, kKij, kT, kP, {0.5, 0.5});
    if (GetParam() == 45) {
      d.gdp[144] = 1;
    } else {
      d.gdp[140] = 2;
    }
    fixtures::buildProblem(dir_.path(), d);
    ASSERT_EQ(exports_test::openThroughExport(dir_, "twoliquids"), 0);
    for (const fixtures::ComponentSpec& s : d.components) {
      components_.push_back({s.criticalTemperature, s.criticalPressure, s.acentricFactor});
    }
  }
  void TearDown() override { PACLOS(); }

  testing_support::TempDir dir_;
  std::vector<pr_reference::Component> components_;
};

// The two liquids of the test's own equation at T: liquid 1 the richer in hydrogen sulphide,
// as the liquid-liquid split orders this pair (the ratio of its fractions in the two liquids
// is the larger), with their compressibility factors. A binary at fixed T and P has one pair
// of liquids for every feed between them; the pair is taken from the feed (0.7, 0.3), whose
// answer the reference confirms stable.
struct Liquids {
  std::array<std::vector<Real>, 2> x;
  std::array<Real, 2> z{};
};
Liquids referenceLiquids(const std::vector<pr_reference::Component>& c, double t) {
  const pr_reference::PengRobinson eos(c, {kKij.begin(), kKij.end()}, t, kP);
  Real tm = -1.0L;
  const pr_reference::Phases ref = pr_reference::equilibrium(eos, {0.7L, 0.3L}, &tm);
  Liquids l;
  EXPECT_GE(tm, -1e-12L) << "the reference answer is stable";
  if (ref.beta.size() != 2) {
    ADD_FAILURE() << "the reference finds " << ref.beta.size() << " phases";
    return l;
  }
  const std::size_t first = ref.x[0][1] > ref.x[1][1] ? 0 : 1;
  for (std::size_t k = 0; k < 2; ++k) {
    l.x[k] = ref.x[k == 0 ? first : 1 - first];
    l.z[k] = ref.z[k == 0 ? first : 1 - first];
  }
  return l;
}

// Feeds between the two liquids at 180 K and at the example's 190 K (where the methane-rich
// liquid, Z = 0.14, came back in the vapour's words through the Gibbs flash, "48 % vapour").
// Every answer has no vapour, liquid 1 in the liquid's words and liquid 2 in the water's,
// with the amounts of the lever rule, within 1e-6 of the test's own equilibrium.
TEST_P(TwoLiquidLabels, BothRoutesReportTheSameTwoLiquids) {
  struct Case {
    double t, z1;
  };
  constexpr double kTolerance = 1e-6;
  const Case cases[] = {{180.0, 0.2}, {180.0, 0.5}, {180.0, 0.7},
                        {190.0, 0.3}, {190.0, 0.5}, {190.0, 0.7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.t) + " K, methane " + std::to_string(c.z1));
    const Liquids ref = referenceLiquids(components_, c.t);
    ASSERT_EQ(ref.x[0].size(), 2u);
    for (const Real z : ref.z) EXPECT_LT(z, 0.3L) << "a dense phase: a liquid";
    const double a = static_cast<double>(ref.x[0][0]), b = static_cast<double>(ref.x[1][0]);
    const double share1 = (c.z1 - b) / (a - b);
    ASSERT_GT(share1, 0.01);
    ASSERT_LT(share1, 0.99);

    Call call;
    call.t = c.t;
    call.z = {c.z1, 1.0 - c.z1};
    call.run();
    ASSERT_EQ(call.ierr, 0);
    EXPECT_EQ(call.fv, 0.0) << "no vapour";
    EXPECT_NEAR(call.fl, share1, kTolerance) << "liquid 1 in the liquid's words";
    EXPECT_NEAR(call.fw, 1.0 - share1, kTolerance) << "liquid 2 in the water's words";
    for (std::size_t i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(call.y[i], 0.0);
      EXPECT_NEAR(call.x[i], static_cast<double>(ref.x[0][i]), kTolerance);
      EXPECT_NEAR(call.w[i], static_cast<double>(ref.x[1][i]), kTolerance);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Routes, TwoLiquidLabels, ::testing::Values(45, 41));

}  // namespace
