// The order of two liquids in VFLASH's answer (liquid 1 in the L words, liquid 2 in the W
// words) on every route that switch 41 or 45 selects: one order for one state, whichever flash
// split the liquid. The order is the one the header states for the two-liquid split, written
// here from its words: by the set's key components, the water component standing for key 2 in
// a set that names none (liquid 1 the liquid poorer in water); without a key, liquid 1 the
// liquid richer in the component whose fractions in the two differ the most in ratio.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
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
#include "thermo/pure/pure_test_support.hpp"
#include "vendrakol.h"

namespace liquid_order {

struct OrderCase {
  const char* name;
  std::vector<const char*> components;
  std::vector<double> kij;
  mixture_maps::MapState state;
  std::optional<std::size_t> water;  // 0-based, where the feed holds water
  bool vapour;                       // the equilibrium holds a vapour beside the two liquids
};

// The names of the fluid system F's components (F lives as long as the program).
std::vector<const char*> namesOf(const fluid_systems::FluidSystem& f) {
  std::vector<const char*> names;
  for (const fixtures::ComponentSpec& c : f.components) names.push_back(c.name.c_str());
  return names;
}

// Peng-Robinson; the pair coefficients of the acid gas are Ivanov's (0.1, 0.083, 0.1).
const std::vector<OrderCase> kOrderCases = {
    // About 1 % of the feed a water-rich liquid beside a hydrocarbon liquid.
    {"acid gas with water, two liquids",
     namesOf(fluid_systems::acidGasWithWater()),
     fluid_systems::acidGasWithWater().kij,
     {190.0, 9000.0, {0.8, 0.1, 0.09, 0.01}},
     3,
     false},
    // A methane-rich and a hydrogen sulphide-rich liquid, no water: the ratio decides.
    {"acid gas, two liquids without water",
     namesOf(fluid_systems::acidGas()),
     fluid_systems::acidGas().kij,
     {180.0, 3000.0, {0.25, 0.125, 0.625}},
     std::nullopt,
     false},
    // A carbon dioxide-rich vapour beside a hydrocarbon liquid and water.
    {"carbon dioxide / isopentane / water, three phases",
     {"CARBON DIOXIDE", "ISOPENTANE", "WATER"},
     {0.12, 0.2, 0.5},
     {260.0, 1000.0, {0.25, 0.375, 0.375}},
     2,
     true},
};

struct OrderRoute {
  std::int32_t switch41, switch45;
  const char* name;
};
const std::vector<OrderRoute> kOrderRoutes = {
    {2, 0, "41=2"}, {3, 0, "41=3"}, {-1, 0, "41=-1"}, {1000, 0, "41=1000"}, {0, 1, "45=1"}};

// Whether liquid A comes before liquid B by the header's order.
bool firstByTheHeader(const std::vector<double>& a, const std::vector<double>& b,
                      const OrderCase& c) {
  if (c.water) return a[*c.water] <= b[*c.water];
  std::size_t widest = 0;
  double ratio = -1.0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!(a[i] > 0.0) || !(b[i] > 0.0)) continue;
    const double r = std::abs(std::log(a[i] / b[i]));
    if (r > ratio) {
      ratio = r;
      widest = i;
    }
  }
  return a[widest] >= b[widest];
}

exports_test::VflashCall flashOn(const OrderCase& c, bool singlePass, const OrderRoute& route) {
  std::vector<fixtures::ComponentSpec> components;
  for (const char* n : c.components) components.push_back(fixtures::publishedComponent(n));
  fixtures::ProblemDescription d = exports_test::routedProblem(
      "liquidorder", std::move(components), c.kij, c.state.t, c.state.p, c.state.z,
      {true, route.switch41, route.switch45});
  constexpr std::int32_t kSinglePassDigit = 100;  // the K-value option word's hundreds digit
  if (singlePass) d.methodSets[0].options[0] += kSinglePassDigit;
  testing_support::TempDir dir;
  fixtures::buildProblem(dir.path(), d);
  exports_test::VflashCall call;
  if (exports_test::openThroughExport(dir, d.name) != 0) {
    ADD_FAILURE() << "the problem did not open";
    return call;
  }
  call = exports_test::vflash(1, c.state.t, c.state.p, c.state.z);
  PACLOS();
  return call;
}

// Each state in a set of the ordinary mode and in single-pass K-value mode (the hundreds digit
// of the K-value option word), on every checked route: the equilibrium by the tests' judge,
// with liquid 1 and liquid 2 in the header's order. The three-phase flash of a single-pass set
// (41 = 2 and -1) returned the two liquids the other way round from the compare mode, the
// positive flash and the Gibbs flash: the water-rich liquid in the L words, or the methane-rich
// liquid where the ratio puts hydrogen sulphide's first.
TEST(LiquidOrder, EveryCheckedRouteReportsThePairInOneOrder) {
  testing_support::StopThrows stop;
  for (const OrderCase& c : kOrderCases) {
    mixture_maps::MapSystem system{c.name, {}, c.kij, {c.state}};
    for (const char* n : c.components) system.components.push_back(fixtures::publishedComponent(n));
    for (const bool singlePass : {false, true}) {
      for (const OrderRoute& route : kOrderRoutes) {
        SCOPED_TRACE(std::string(c.name) + (singlePass ? ", single pass, " : ", ") + route.name);
        const exports_test::VflashCall a = flashOn(c, singlePass, route);
        ASSERT_EQ(a.ierr, 0);
        ASSERT_TRUE(a.fl > 1e-3 && a.fw > 1e-3) << "L " << a.fl << ", W " << a.fw;
        EXPECT_EQ(a.fv > 0.0, c.vapour) << "V " << a.fv;
        EXPECT_TRUE(firstByTheHeader(a.x, a.w, c))
            << "liquid 1 (L, " << a.fl << ") and liquid 2 (W, " << a.fw << ") exchanged";
        mixture_maps::MapAnswer m;
        m.flashed = c.state;
        m.ierr = a.ierr;
        if (a.fv > 0.0) m.phases.push_back({a.fv, {a.y.begin(), a.y.end()}});
        m.phases.push_back({a.fl, {a.x.begin(), a.x.end()}});
        m.phases.push_back({a.fw, {a.w.begin(), a.w.end()}});
        const phase_judge::Verdict v = mixture_maps::judgeAnswer(system, m);
        EXPECT_TRUE(v.stable() && v.balanced(1e-6L))
            << v.faults(1e-6L) << phase_judge::describe(m.phases);
      }
    }
  }
}

}  // namespace liquid_order
