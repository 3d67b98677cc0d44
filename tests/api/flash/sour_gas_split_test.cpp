// The default flash of a set that names its equation for the liquid-liquid K-values too, on a
// sour gas with water (methane, ethane, propane, carbon dioxide, hydrogen sulphide, water)
// near its phase boundaries, through VFLASH on the default flash (switch 41 = 0), the compare
// mode (3) and the positive flash (1000). Each answer is judged by the tests' own long-double
// tangent-plane minimisation (support/phase_judge.hpp).
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "routed_problem.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

using mixture_maps::MapAnswer;
using mixture_maps::MapRoute;
using mixture_maps::MapState;
using mixture_maps::MapSystem;

// The sour gas: Peng-Robinson with the published constants, water against the hydrocarbons
// 0.5, carbon dioxide / water 0.2, hydrogen sulphide / water 0.04, methane, ethane and propane
// against carbon dioxide 0.12, 0.13, 0.135 and against hydrogen sulphide 0.08, 0.085, 0.08,
// carbon dioxide / hydrogen sulphide 0.10.
MapSystem sourGas() {
  MapSystem s;
  s.name = "sour gas";
  for (const char* n :
       {"METHANE", "ETHANE", "PROPANE", "CARBON DIOXIDE", "HYDROGEN SULFIDE", "WATER"}) {
    s.components.push_back(fixtures::publishedComponent(n));
  }
  s.kij = {0.0,  0.0,   0.0,  0.12, 0.13, 0.135, 0.08, 0.085,
           0.08, 0.10, 0.5,  0.5,  0.5,  0.2,   0.04};
  return s;
}

std::string stateText(const MapState& st) {
  std::ostringstream o;
  o.precision(9);
  o << st.t << " K, " << st.p << " kPa, z";
  for (const double e : st.z) o << " " << e;
  return o.str();
}

class SourGasSplit : public ::testing::Test {
 protected:
  void open(const MapSystem& s, std::int32_t switch41) {
    PACLOS();
    dir_ = std::make_unique<testing_support::TempDir>();
    const MapState& first = s.states.front();
    fixtures::buildProblem(dir_->path(),
                           exports_test::routedProblem("sourgas", s.components, s.kij, first.t,
                                                       first.p, first.z, {true, switch41, 0}));
    ASSERT_EQ(exports_test::openThroughExport(*dir_, "sourgas"), 0);
  }
  void TearDown() override { PACLOS(); }

  std::unique_ptr<testing_support::TempDir> dir_;
};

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
      const pr_reference::Phases e = pr_reference::equilibrium(mixture_maps::equationOf(s, st),
                                                               {st.z.begin(), st.z.end()});
      EXPECT_EQ(v.phases, e.beta.size()) << phase_judge::describe(a.phases);
    }
  }
}

}  // namespace
