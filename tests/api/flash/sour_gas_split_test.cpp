// The default flash of a set that names its equation for the liquid-liquid K-values too,
// through VFLASH on the default flash (switch 41 = 0), the compare mode (3) and the positive
// flash (1000): a sour gas with water (methane, ethane, propane, carbon dioxide, hydrogen
// sulphide, water) near its phase boundaries, hydrogen sulphide / n-pentane / water beside its
// aqueous liquid, and carbon dioxide / isopentane / water where the whole feed is two liquids.
// Each answer is judged by the tests' own long-double tangent-plane minimisation
// (support/phase_judge.hpp).
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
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

using mixture_maps::MapAnswer;
using mixture_maps::MapRoute;
using mixture_maps::MapState;
using mixture_maps::MapSystem;

MapSystem sourGas() { return mixture_maps::mapSystem(fluid_systems::sourGas()); }

// The refusals the long scan allows a route: none. A state near the mixture's critical point
// (284.006631 K, 7832.66 kPa), whose carried split crept at the pass limit, was refused on the
// default flash.
constexpr int kScanRefusals = 0;

std::string stateText(const MapState& st) {
  std::ostringstream o;
  o.precision(9);
  o << st.t << " K, " << st.p << " kPa, z";
  for (const double e : st.z) o << " " << e;
  return o.str();
}

class LiquidLiquidSetRoutes : public ::testing::Test {
 protected:
  void open(const MapSystem& s, std::int32_t switch41) {
    PACLOS();
    dir_ = std::make_unique<testing_support::TempDir>();
    const MapState& first = s.states.front();
    fixtures::buildProblem(dir_->path(),
                           exports_test::routedProblem("llset", s.components, s.kij, first.t,
                                                       first.p, first.z, {true, switch41, 0}));
    ASSERT_EQ(exports_test::openThroughExport(*dir_, "llset"), 0);
  }
  void TearDown() override { PACLOS(); }

  // Each state of S through VFLASH on the default flash, the compare mode and the positive
  // flash: status 0, the equation's stable equilibrium, the feed balanced, with as many
  // phases as the test's own equilibrium has.
  void expectEquilibriaOnEachRoute(const MapSystem& s) {
    for (const std::int32_t switch41 : {0, 3, 1000}) {
      SCOPED_TRACE("switch 41 = " + std::to_string(switch41));
      open(s, switch41);
      for (const MapState& st : s.states) {
        SCOPED_TRACE(stateText(st));
        const MapAnswer a = mixture_maps::flashOnRoute(st, {"", switch41, 0, true, false, true});
        EXPECT_EQ(a.ierr, 0);
        if (a.ierr != 0) continue;
        const phase_judge::Verdict v = mixture_maps::judgeAnswer(s, a);
        EXPECT_TRUE(v.stable() && v.balanced(1e-6))
            << v.faults(1e-6) << "\n" << phase_judge::describe(a.phases);
        const pr_reference::Phases e = pr_reference::equilibrium(
            mixture_maps::equationOf(s, st), {st.z.begin(), st.z.end()});
        EXPECT_EQ(v.phases, e.beta.size()) << phase_judge::describe(a.phases);
      }
    }
  }

  std::unique_ptr<testing_support::TempDir> dir_;
};

class SourGasSplit : public LiquidLiquidSetRoutes {};
class SourWaterSplit : public LiquidLiquidSetRoutes {};
class WholeLiquidSplit : public LiquidLiquidSetRoutes {};

// States near the boundary where a liquid rich in hydrogen sulphide appears beside the vapour
// and the water-rich liquid, on either side of it. The K-value loop split the liquid of each
// pass in two and combined the K-values at that liquid's share of the second liquid, which
// the next pass's liquid then inherited: the share crept by a few per cent a pass (0.8 of the
// liquid after the first pass, 0.0076 after the hundredth at 246.136 K), and the loop ran out
// of passes (-101) where a vapour and the water-rich liquid are the equilibrium, and where a
// few per cent of the second liquid are; the compare mode and the positive flash failed with
// it. Each answer is the equation's stable equilibrium, the feed balanced, with as many phases
// as the test's own equilibrium has.
TEST_F(SourGasSplit, DefaultFlashSettlesTheShareOfASecondLiquid) {
  testing_support::StopThrows stop;
  MapSystem s = sourGas();
  const std::vector<double> cold{0.125836515, 0.385914976, 0.179731061,
                                 0.12151294,  0.104098677, 0.0829058316};
  const std::vector<double> warm{0.268411709, 0.230032335, 0.213781251,
                                 0.115632641, 0.0600865441, 0.11205552};
  s.states = {
      // A vapour and the water-rich liquid (the equation: 0.920637, 0.860821, 0.871652 vapour).
      {246.136, 1361.39, {0.3643, 0.01817, 0.00766, 0.2431, 0.2875, 0.0793}},
      {254.221, 1086.53, {0.1694, 0.04589, 0.005533, 0.1967, 0.4434, 0.1390}},
      {270.986, 1731.63, {0.2889, 0.1469, 0.1622, 0.01474, 0.2588, 0.1284}},
      {230.913735, 369.362292, cold},
      {280.634054, 2130.55211, warm},
      {254.018947, 1248.389,
       {0.281113808, 0.0464874497, 0.144971236, 0.213371159, 0.214172709, 0.0998836392}},
      // Just inside the three phases: 1.7 % and 1.8 % of the feed a liquid rich in hydrogen
      // sulphide and propane.
      {230.913735, 392.209444, cold},
      {280.634054, 2262.33884, warm},
  };
  expectEquilibriaOnEachRoute(s);
}

// States inside the three phases, where the second liquid, rich in propane and hydrogen
// sulphide, holds 0.05 % to 1 % of the feed. The loop judged its K-values settled on their
// combined values 1/K = s/K1 + (1 - s)/K2, which a liquid of a small share s hardly moves:
// it stopped with the K-values of the vapour against that liquid still moving by 3e-3 a pass,
// and answered status 0 with phases 1.2e-4 to 1.8e-3 apart in ln f (the judge's tangent-plane
// distance near a phase of the answer). At the first two states of cold feeds (228.364 K,
// 948.598 kPa; 230.843 K, 943.486 kPa) the share settled at K-values still moving by per
// cents put the second liquid at zero and the split ended for good: a vapour and the aqueous
// liquid, the vapour 1.5e-3 below the missing liquid's plane. Each answer of the default
// flash (and of the compare mode and the positive flash through it) is the equation's stable
// equilibrium, its three phases at equal fugacities within the judge's 1e-4.
TEST_F(SourGasSplit, DefaultFlashConvergesItsThreePhases) {
  testing_support::StopThrows stop;
  MapSystem s = sourGas();
  const std::vector<double> cold{0.28825426, 0.143518036, 0.0474017045,
                                 0.30318212, 0.0621383537, 0.155505526};
  const std::vector<double> lean{0.125287891, 0.213863872, 0.222017944,
                                 0.116716525, 0.27158722,  0.0505265477};
  s.states = {
      // The second liquid lost (tangent-plane distance of the missing liquid -1.5e-3).
      {228.364333, 948.598213, cold},
      {230.842996, 943.486162,
       {0.119890886, 0.215320223, 0.0469097392, 0.445386747, 0.0191843563, 0.153308049}},
      // Three phases not converged (the least distance near a phase of the answer).
      {228.364333, 956.171851, cold},  // -4.6e-4
      {220.56019, 210.90857, lean},    // -1.8e-3
      {241.095235, 352.823366,         // -1.1e-3
       {0.0221135173, 0.12263914, 0.32508501, 0.131093133, 0.263329951, 0.135739249}},
      {249.729113, 1176.23847,  // -1.0e-3
       {0.32790701, 0.00940900967, 0.0651400029, 0.148478432, 0.369216902, 0.0798486434}},
      {235.287526, 994.374593,  // -4.3e-4
       {0.125292848, 0.20879251, 0.0457792339, 0.34374121, 0.113469529, 0.162924669}},
      {226.679347, 891.444839,  // -2.7e-4
       {0.356898838, 0.179980172, 0.0515100235, 0.297625422, 0.0828467786, 0.0311387651}},
      {263.143026, 1967.11352,  // -1.4e-4
       {0.132119548, 0.11161675, 0.0472918839, 0.289043526, 0.282634523, 0.137293769}},
  };
  expectEquilibriaOnEachRoute(s);
}

// The long scan (VENDRAKOL_STATE_MAPS=full): 80 feeds of the sour gas drawn at random (a
// fixed seed; water 2 % to 17 %, the rest shared at random) at temperatures of 220 to 290 K,
// each at 1 % and 0.2 % either side of every pressure between 200 and 8000 kPa where the test's
// own equilibrium gains or loses a phase (644 states). Every answer of status 0 on the
// default flash, the compare mode and the positive flash is a stable equilibrium, balanced;
// the refusals are bounded (kScanRefusals). Before the loop held the K-values of the vapour
// against each liquid, the default flash answered 19 of these states under status 0 with
// three phases up to 1.6e-3 apart in ln f, two of them without their second liquid, and
// refused 5.
TEST_F(SourGasSplit, LongScanNearThePhaseBoundaries) {
  if (!mixture_maps::fullMaps()) GTEST_SKIP() << "VENDRAKOL_STATE_MAPS=full runs the long scan";
  testing_support::StopThrows stop;
  MapSystem s = sourGas();
  std::mt19937 draws(3);
  const auto draw = [&draws] { return (static_cast<double>(draws()) + 0.5) / 4294967296.0; };
  for (int feed = 0; feed < 80; ++feed) {
    std::vector<double> z(6);
    double sum = 0.0;
    for (std::size_t i = 0; i < 5; ++i) sum += z[i] = draw();
    const double water = 0.02 + 0.15 * draw();
    for (std::size_t i = 0; i < 5; ++i) z[i] *= (1.0 - water) / sum;
    z[5] = water;
    const double t = 220.0 + 70.0 * draw();
    for (const double p : mixture_maps::boundaryPressures(s, t, z, 200.0, 8000.0)) {
      for (const double by : {0.99, 0.998, 1.002, 1.01}) s.states.push_back({t, p * by, z});
    }
  }
  for (const std::int32_t switch41 : {0, 3, 1000}) {
    SCOPED_TRACE("switch 41 = " + std::to_string(switch41));
    open(s, switch41);
    int refused = 0;
    for (const MapState& st : s.states) {
      const MapAnswer a = mixture_maps::flashOnRoute(st, {"", switch41, 0, true, false, true});
      if (a.ierr != 0) {
        ++refused;
        continue;
      }
      const phase_judge::Verdict v = mixture_maps::judgeAnswer(s, a);
      EXPECT_TRUE(v.stable() && v.balanced(1e-6))
          << stateText(st) << ": " << v.faults(1e-6) << "\n" << phase_judge::describe(a.phases);
    }
    std::cout << "switch 41 = " << switch41 << ": " << s.states.size() << " states, " << refused
              << " refused\n";
    EXPECT_LE(refused, kScanRefusals);
  }
}

// A feed of the long scan near the critical point of its vapour and its hydrocarbon liquid,
// beside water (the test's own equilibrium: V 0.850938, L 0.0665995, W 0.0824622). The
// default flash's carried split overshot its fixed point by 4e-3, the oscillation control
// damped it on the sign changes of its every-third-pass extrapolation, and it crept back at
// 0.997 of each move a pass: the default flash refused the state (-101) at the pass limit, and
// the compare mode and the positive flash answered with the Gibbs flash they fall back on.
// Released from the damping, its passes alternate long and short moves: an end on a short
// one stood 4e-3 from the fixed point (the positive flash answered V 0.854535 + L 0.063003 + W
// 0.082462). Every route answers, status 0, the equation's stable equilibrium, balanced, with
// its three phases.
TEST_F(SourGasSplit, NearCriticalCreepSettlesOnEveryRoute) {
  testing_support::StopThrows stop;
  MapSystem s = sourGas();
  s.states = {{284.006631, 7832.65612,
               {0.31653093, 0.191388834, 0.0355336611, 0.200805567, 0.173106722, 0.0826342862}}};
  const MapState& st = s.states.front();
  for (const std::int32_t switch41 : {0, 3, 1000}) {
    SCOPED_TRACE("switch 41 = " + std::to_string(switch41));
    open(s, switch41);
    const MapAnswer a = mixture_maps::flashOnRoute(st, {"", switch41, 0, true, false, true});
    ASSERT_EQ(a.ierr, 0);
    const phase_judge::Verdict v = mixture_maps::judgeAnswer(s, a);
    EXPECT_TRUE(v.stable() && v.balanced(1e-6))
        << v.faults(1e-6) << "\n" << phase_judge::describe(a.phases);
    EXPECT_EQ(v.phases, 3u) << phase_judge::describe(a.phases);
  }
}

// Hydrogen sulphide / n-pentane / water at 400 K (Peng-Robinson, k 0.06 hydrogen sulphide /
// n-pentane, 0.04 hydrogen sulphide / water, 0.5 n-pentane / water): a vapour beside the
// aqueous liquid. The default flash ended its K-value loop on the change of the K-values a
// pass, not on their fixed point, and answered under status 0 with the phases up to 3.7e-4
// apart in the ln f of hydrogen sulphide (the judge's least distance near a phase -1.0e-3 to
// -1.4e-4). Where the split of each pass already met the function's tolerance the fraction
// stood still, and the loop read the K-values' change a thousandth of its size once the vapour
// fraction had stood for four passes (4e-3 read as 4e-6); elsewhere a pass that had cut the
// change to 0.034 of the one before, after the dropped second liquid's jump, passed for a
// quick settling with 3.4e-4 left. Each answer is the equation's stable equilibrium, the feed
// balanced, on the default flash, the compare mode and the positive flash.
TEST_F(SourWaterSplit, DefaultFlashEndsOnTheFugacityBalance) {
  testing_support::StopThrows stop;
  MapSystem s = mixture_maps::mapSystem(fluid_systems::hydrogenSulphidePentaneWater());
  s.states = {
      // The fraction stood still for the last five passes (least distance -1.0e-3, -5.3e-4).
      {400.0, 1310.72, {0.375, 0.375, 0.25}},
      {400.0, 1310.72, {0.25, 0.25, 0.5}},
      // Ended after a pass that settled "quickly" (-1.4e-4 to -3.4e-4).
      {400.0, 2539.67014, {0.125, 0.125, 0.75}},
      {400.0, 1612.27133, {0.125, 0.5, 0.375}},
      {400.0, 2097.152, {0.25, 0.25, 0.5}},
      {400.0, 3355.4432, {0.25, 0.125, 0.625}},
  };
  expectEquilibriaOnEachRoute(s);
}

// Carbon dioxide / isopentane / water (Peng-Robinson, k 0.12 carbon dioxide / isopentane, 0.2
// carbon dioxide / water, 0.5 isopentane / water) where the whole feed is two liquids, one
// rich in isopentane and carbon dioxide and the aqueous one, and no vapour: the test's own
// equilibrium's liquid shares are given with each state. The first passes split the whole
// liquid into those two; the vapour trial then fell onto the first liquid (their K-values
// within a factor of ten and the trial no lighter), the K-value call gave up the split and
// took the trial against the unsplit feed, and the loop swung, pass after pass, between a
// vapour split off that unsplit liquid and the whole liquid again, until it failed at 100
// passes (-101); the compare mode and the positive flash failed with it, where the
// three-phase flash answers the two liquids. Each answer is the equation's stable equilibrium
// of two phases, the feed balanced.
TEST_F(WholeLiquidSplit, TwoLiquidsStandWhereTheVapourTrialFallsOntoOne) {
  testing_support::StopThrows stop;
  MapSystem s;
  s.name = "carbon dioxide / isopentane / water";
  for (const char* n : {"CARBON DIOXIDE", "ISOPENTANE", "WATER"}) {
    s.components.push_back(fixtures::publishedComponent(n));
  }
  s.kij = {0.12, 0.2, 0.5};
  s.states = {
      {340.0, 12000.0, {0.125, 0.125, 0.75}},   // 0.250663 + 0.749337
      {340.0, 12000.0, {0.125, 0.25, 0.625}},   // 0.375954 + 0.624046
      {340.0, 12000.0, {0.25, 0.125, 0.625}},   // 0.376591 + 0.623409
      {340.0, 12000.0, {0.375, 0.25, 0.375}},   // 0.627659 + 0.372341
      {340.0, 7000.0, {0.125, 0.375, 0.5}},     // 0.501343 + 0.498657
      {400.0, 12000.0, {0.125, 0.375, 0.5}},    // 0.509171 + 0.490829
  };
  expectEquilibriaOnEachRoute(s);
}

}  // namespace
