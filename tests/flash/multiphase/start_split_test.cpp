// The split of two phases the three-phase flash may answer before its least squares: the start
// of three phases read as two where two of them are one (startPairOfThree), and the split
// taken only converged, distinct, below the feed and stable (convergedSplitStands), on
// methane / hydrogen sulphide with the Peng-Robinson equation (k = 0.083) at 190 K and
// 4053 kPa, whose stable state is two liquids, against the tests' own long-double equilibrium.
#include "flash/multiphase/start_split.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "flash_support.hpp"
#include "methane_hydrogen_sulphide_set.hpp"
#include "support/fluid_systems.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/test_support.hpp"

namespace {

using multiphase::StartPair;
using pr_reference::Real;

// Three phases of two components and their amounts, and which two (if any) a start reads as
// one: the closest pair within 0.05 in every mole fraction, merged by amount.
TEST(StartPairOfThree, TakesTheClosestPairWithinReachAsOnePhase) {
  struct Case {
    const char* label;
    std::array<std::vector<double>, 3> x;
    std::array<double, 3> amounts;
    int third;  // the phase left as it is; -1: no pair
  };
  const std::vector<Case> cases = {
      {"a vapour beside the liquid it is (the methane / hydrogen sulphide start)",
       {{{0.977223, 0.022777}, {0.080554, 0.919446}, {0.969625, 0.030375}}},
       {0.0607, 0.5288, 0.4105},
       1},
      {"two liquids that are one", {{{0.9, 0.1}, {0.2, 0.8}, {0.21, 0.79}}}, {0.3, 0.3, 0.4}, 0},
      {"the closer of two pairs within reach",
       {{{0.50, 0.50}, {0.54, 0.46}, {0.51, 0.49}}},
       {0.2, 0.3, 0.5},
       1},
      {"three distinct phases", {{{0.9, 0.1}, {0.5, 0.5}, {0.1, 0.9}}}, {0.3, 0.3, 0.4}, -1},
      {"a pair just beyond reach", {{{0.9, 0.1}, {0.2, 0.8}, {0.26, 0.74}}}, {0.3, 0.3, 0.4}, -1},
      {"a phase of no amount", {{{0.9, 0.1}, {0.2, 0.8}, {0.21, 0.79}}}, {0.3, 0.0, 0.7}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::array<double, 2> merged{};
    StartPair pair;
    const bool found =
        multiphase::startPairOfThree(2, {c.x[0], c.x[1], c.x[2]}, c.amounts, merged, pair);
    ASSERT_EQ(found, c.third >= 0);
    if (!found) continue;
    const std::size_t third = static_cast<std::size_t>(c.third);
    EXPECT_EQ(pair.first.data(), c.x[third].data());
    const double total = c.amounts[0] + c.amounts[1] + c.amounts[2];
    EXPECT_NEAR(pair.share, (total - c.amounts[third]) / total, 1e-15);
    // The merged phase holds the two phases' amounts of each component: with the third, the
    // whole of the start's.
    for (std::size_t i = 0; i < 2; ++i) {
      double whole = 0.0;
      for (std::size_t k = 0; k < 3; ++k) whole += c.amounts[k] * c.x[k][i];
      const double got = (1.0 - pair.share) * pair.first[i] + pair.share * pair.second[i];
      EXPECT_NEAR(got, whole / total, 1e-14) << "component " << i;
    }
    for (const std::span<const double> part : pair.parts) {
      EXPECT_NE(part.data(), c.x[third].data()) << "the parts are the two merged phases";
    }
  }
}

// The Peng-Robinson methane / hydrogen sulphide set, current for the test's life, and the
// reference equation of the same pair.
class ConvergedSplitStands : public multiphase_test::MethaneHydrogenSulphideSet {};

// The start the host's flash of the feed 0.5 / 0.5 meets: the hydrogen sulphide-rich liquid
// beside the vapour and the methane-rich liquid taken as one. Converged, it falls onto the
// vapour, a split of equal fugacities that the check refutes (the methane-rich liquid lies
// below its plane): one round does not take it; the second, from the check's trial, is the
// reference's two liquids.
TEST_F(ConvergedSplitStands, ARefutedSplitIsNotTakenAndTheTrialInItsPlaceIs) {
  const std::vector<double> z{0.5, 0.5};
  const std::vector<double> sulphideRich{0.080554, 0.919446}, methaneRich{0.970225, 0.029775};
  const StartPair start{sulphideRich, methaneRich, 0.4712};
  std::vector<double> first(2, -1.0), second(2, -1.0), lnphi(2);
  const std::array<std::span<const double>, 1> trials{methaneRich};

  double share = -1.0;
  EXPECT_FALSE(multiphase::convergedSplitStands(2, kT, kP, z, start, first, second, share, trials,
                                                lnphi, 1));
  Real zv = 0.0L;
  (void)eos_->lnPhi({second[0], second[1]}, &zv);
  EXPECT_GT(zv, 0.3L) << "the first round converged onto the vapour";

  ASSERT_TRUE(multiphase::convergedSplitStands(2, kT, kP, z, start, first, second, share, trials,
                                               lnphi, 2));
  // The reference's pair from the feed (0.7, 0.3), whose answer it confirms stable (from 0.5 /
  // 0.5 it ends on the refuted split too); a binary at fixed T and P has one pair for every
  // feed between them, the amounts by the lever rule.
  Real tm = -1.0L;
  const pr_reference::Phases ref = pr_reference::equilibrium(*eos_, {0.7L, 0.3L}, &tm);
  EXPECT_GE(tm, -1e-12L) << "the reference answer is stable";
  ASSERT_EQ(ref.beta.size(), 2u);
  for (const Real zr : ref.z) EXPECT_LT(zr, 0.3L) << "the reference's phases are liquids";
  const std::size_t m = ref.x[0][0] > ref.x[1][0] ? 0 : 1;  // the methane-rich liquid
  const std::vector<double>& methaneLiquid = second[0] > first[0] ? second : first;
  const std::vector<double>& sulphideLiquid = second[0] > first[0] ? first : second;
  const double methaneShare = second[0] > first[0] ? share : 1.0 - share;
  const double a = static_cast<double>(ref.x[m][0]), b = static_cast<double>(ref.x[1 - m][0]);
  EXPECT_NEAR(methaneShare, (0.5 - b) / (a - b), 1e-8);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(methaneLiquid[i], static_cast<double>(ref.x[m][i]), 1e-8);
    EXPECT_NEAR(sulphideLiquid[i], static_cast<double>(ref.x[1 - m][i]), 1e-8);
  }
}

}  // namespace
