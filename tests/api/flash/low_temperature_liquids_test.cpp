// The default flash of methane and hydrogen sulphide at 150 K and 1000 kPa with the
// Peng-Robinson equation and no pair coefficient, below hydrogen sulphide's triple point
// (a reduced temperature of 0.40). Between methane 0.32 and 0.75 the equation's stable state
// is two liquids (compressibility factors 0.025 and 0.028): the methane-rich phase is a
// liquid, not a vapour, so no vapour trial of the vapour-liquid flash finds it. The method set
// that names its equation for the liquid-liquid K-values too gets them from the default flash
// through the liquid split that follows it; feeds outside the pair stay one liquid.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "flash/multiphase/multiphase_test_support.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

using pr_reference::Real;

constexpr double kColdT = 150.0, kColdP = 1000.0;  // K, kPa

// One VFLASH of type 1 (the default flash, no diagnostic switch) of the feed Z on FEED.
struct ColdAnswer {
  double fv = -9, fl = -9, fw = -9;
  std::array<double, 2> y{-9, -9}, x{-9, -9}, w{-9, -9};
  std::int32_t ierr = -999;
};
ColdAnswer coldFlash(const std::vector<double>& z) {
  const exports_test::VflashCall c = exports_test::vflash(1, kColdT, kColdP, z);
  ColdAnswer a;
  a.fv = c.fv;
  a.fl = c.fl;
  a.fw = c.fw;
  for (std::size_t i = 0; i < 2; ++i) {
    a.y[i] = c.y[i];
    a.x[i] = c.x[i];
    a.w[i] = c.w[i];
  }
  a.ierr = c.ierr;
  return a;
}

// Feeds across the pair of liquids (the 0.41 and 0.74 ends, where the methane-rich liquid is
// 21 % and 98 % of the feed) and one liquid on either side. Every answer is the equilibrium
// of the test's own equation: the amounts and compositions of its stable phases, liquid 1 the
// richer in hydrogen sulphide. The tolerance is the liquid split's: it stops on a change of
// its fraction and K-values of about 1e-4, which leaves its amounts up to 1e-4 from the exact
// split at this state (a regression observation, 9e-5 at methane 0.41); the balances hold to
// the single precision of the phase vectors.
TEST(DefaultFlashBelowTriplePoint, SplitsTheEquationsTwoLiquids) {
  testing_support::TempDir dir;
  const std::vector<std::string> names{"METHANE", "HYDROGEN SULFIDE"};
  fixtures::ProblemDescription d =
      exports_test::threePhaseProblem("cold", names, {0.0}, kColdT, kColdP, {0.5, 0.5});
  fixtures::buildProblem(dir.path(), d);
  ASSERT_EQ(exports_test::openThroughExport(dir, "cold"), 0);
  std::vector<pr_reference::Component> c;
  for (const fixtures::ComponentSpec& s : d.components) {
    c.push_back({s.criticalTemperature, s.criticalPressure, s.acentricFactor});
  }
  const pr_reference::PengRobinson eos(c, {0.0L}, kColdT, kColdP);
  constexpr double kTolerance = 2e-4;
  constexpr double kSingle = 1e-7;  // the phase vectors pass through single precision

  for (const double z1 : {0.3, 0.41, 0.5, 0.6, 0.74, 0.8}) {
    SCOPED_TRACE("methane " + std::to_string(z1));
    Real tm = -1.0L;
    const pr_reference::Phases ref = pr_reference::equilibrium(eos, {z1, 1.0L - z1}, &tm);
    ASSERT_GE(tm, -1e-12L) << "the reference answer is stable";
    for (const Real zf : ref.z) EXPECT_LT(zf, 0.05L) << "every phase is a liquid";
    const ColdAnswer a = coldFlash({z1, 1.0 - z1});
    ASSERT_EQ(a.ierr, 0);
    EXPECT_EQ(a.fv, 0.0) << "no vapour";
    if (ref.beta.size() == 1) {
      EXPECT_EQ(a.fl, 1.0);
      EXPECT_EQ(a.fw, 0.0);
      EXPECT_NEAR(a.x[0], z1, kSingle);
      continue;
    }
    ASSERT_EQ(ref.beta.size(), 2u);
    const std::size_t first = ref.x[0][1] > ref.x[1][1] ? 0 : 1;
    EXPECT_NEAR(a.fl, static_cast<double>(ref.beta[first]), kTolerance) << "liquid 1";
    EXPECT_NEAR(a.fw, static_cast<double>(ref.beta[1 - first]), kTolerance) << "liquid 2";
    EXPECT_NEAR(a.fl + a.fw, 1.0, kSingle);
    for (std::size_t i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(a.x[i], static_cast<double>(ref.x[first][i]), kTolerance);
      EXPECT_NEAR(a.w[i], static_cast<double>(ref.x[1 - first][i]), kTolerance);
      EXPECT_NEAR(a.fl * a.x[i] + a.fw * a.w[i], i == 0 ? z1 : 1.0 - z1, kSingle) << "balance";
    }
  }
  PACLOS();
}

}  // namespace
