// The checked routes of a set that names its equation for the liquid-liquid K-values too answer
// a state alike: water / carbon dioxide / hydrogen sulphide / methane / ethane / propane, the
// sour gas whose hydrocarbons lie near their critical point at 305-335 K and 5000-7800 kPa, a
// vapour, a hydrocarbon liquid and an aqueous liquid where the feed holds some water, through
// VFLASH as a host calls it on switch 41 = 2, -1, 3, 1000 and switch 45. Each answer is held to
// the exact split of the tests' own long-double equation (exact_split.hpp), and each route to
// the phases, amounts and compositions of the three-phase route (41 = 2).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "exact_split.hpp"
#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace liquid_liquid_route_agreement {

using exact_split::Real;
using mixture_maps::MapState;

// The sour gas of the other pairs, water first (water, carbon dioxide, hydrogen sulphide,
// methane, ethane, propane).
const mixture_maps::MapSystem& gas() {
  static const mixture_maps::MapSystem s = mixture_maps::mapSystem(fluid_systems::reordered(
      fluid_systems::sourGasOtherPairs(), {5, 3, 4, 0, 1, 2}, "sour gas, water first"));
  return s;
}

// The feed of 318.9315 K and 6541.299 kPa (V 0.7135 + L 0.2775 + water 0.0089) with the
// water fraction W, the rest of it in the same proportions.
std::vector<double> withWater(double w) {
  std::vector<double> z{0.010711, 0.120603, 0.125023, 0.173386, 0.301851, 0.268426};
  for (std::size_t i = 1; i < z.size(); ++i) z[i] *= (1.0 - w) / (1.0 - z[0]);
  z[0] = w;
  return z;
}

std::string routeStateText(const MapState& st) {
  std::ostringstream o;
  o.precision(9);
  o << st.t << " K, " << st.p << " kPa, water " << st.z[0];
  return o.str();
}

// The phases of an answer in its slots (vapour, liquid, water), an empty slot of amount 0.
struct Slots {
  std::int32_t ierr = -999;
  std::vector<phase_judge::Phase> slot;  // three
};

Slots slotsOf(const exports_test::VflashCall& c) {
  Slots s{c.ierr, {}};
  for (const auto& [amount, x] : {std::pair{c.fv, &c.y}, {c.fl, &c.x}, {c.fw, &c.w}}) {
    s.slot.push_back({amount > 0.0 ? amount : 0.0L, {x->begin(), x->end()}});
  }
  return s;
}

// The answers of every state on the route of SWITCH41 and SWITCH45, the problem opened once.
std::vector<Slots> answers(std::int32_t switch41, std::int32_t switch45,
                           const std::vector<MapState>& states) {
  const mixture_maps::MapSystem& s = gas();
  const MapState& first = states.front();
  testing_support::TempDir dir;
  fixtures::buildProblem(
      dir.path(), exports_test::routedProblem("llsour", s.components, s.kij, first.t, first.p,
                                              first.z, {true, switch41, switch45}));
  EXPECT_EQ(exports_test::openThroughExport(dir, "llsour"), 0);
  std::vector<Slots> out;
  ::testing::internal::CaptureStdout();
  for (const MapState& st : states)
    out.push_back(slotsOf(exports_test::vflash(1, st.t, st.p, st.z)));
  ::testing::internal::GetCapturedStdout();
  PACLOS();
  return out;
}

// The largest difference of an amount or a mole fraction between the same slots of A and B;
// infinite where one holds a phase the other does not.
Real slotsApart(const Slots& a, const Slots& b) {
  Real d = 0.0L;
  for (std::size_t k = 0; k < a.slot.size(); ++k) {
    const phase_judge::Phase &u = a.slot[k], &v = b.slot[k];
    if ((u.amount > 0.0L) != (v.amount > 0.0L)) return std::numeric_limits<Real>::infinity();
    if (!(u.amount > 0.0L)) continue;
    d = std::max({d, std::fabs(u.amount - v.amount), exact_split::apart(u.x, v.x)});
  }
  return d;
}

// The phases of A that hold some of the feed.
std::vector<phase_judge::Phase> heldPhases(const Slots& a) {
  std::vector<phase_judge::Phase> held;
  for (const phase_judge::Phase& p : a.slot) {
    if (p.amount > 0.0L) held.push_back(p);
  }
  return held;
}

// The largest difference of a mole fraction between each phase of HELD and the phase of the
// exact split E nearest it (the amounts and the phase count are exact_split::amountsApart's).
Real compositionsApart(const std::vector<phase_judge::Phase>& held, const exact_split::Split& e) {
  Real d = 0.0L;
  for (const phase_judge::Phase& p : held) {
    Real nearest = std::numeric_limits<Real>::infinity();
    for (const std::vector<Real>& x : e.x) nearest = std::min(nearest, exact_split::apart(p.x, x));
    d = std::max(d, nearest);
  }
  return d;
}

}  // namespace liquid_liquid_route_agreement

using namespace liquid_liquid_route_agreement;

// Every checked route answers each state (status 0) with the exact split's phases, each once:
// their amounts and mole fractions within 1e-6 of it, no two phases of one composition; and
// each route puts them in the slots (vapour, liquid, water) the three-phase route does, with
// the same amounts and compositions within 1e-6. The states: three phases with from 0.3 % to
// 15 % water, the hydrocarbon liquid or the water a small share of the feed, and the
// two-phase and one-phase states beside them.
TEST(LiquidLiquidRoutes, AnswerAStateAlikeAndExactly) {
  testing_support::StopThrows stop;
  const std::vector<MapState> states{
      {318.9315, 6541.299, withWater(0.010711)},  // V 0.7135 + L 0.2775 + water 0.0089
      {318.9315, 6541.299, withWater(0.003)},     // V 0.7191 + L 0.2797 + water 0.0012
      {318.9315, 6000.0, withWater(0.15)},        // V 0.7593 + L 0.0922 + water 0.1485
      {312.0, 6000.0, withWater(0.006)},          // V 0.4809 + L 0.5144 + water 0.0047
      {305.0, 5000.0, withWater(0.001)},          // water 1.3e-5 beside V 0.5577 + L 0.4423
      {305.0, 6000.0, withWater(0.001)},          // water 9.0e-5 beside V 0.1963 + L 0.8036
      {305.0, 6000.0, withWater(0.3)},            // V 0.1376 + L 0.5629 + water 0.2995
      {322.0, 6541.299, withWater(0.010711)},     // vapour 0.9914 beside water
      {328.0, 7000.0, withWater(0.04)},           // vapour 0.9626 beside water
      {335.0, 5000.0, withWater(0.001)},          // one gas, the water all in it
      {312.0, 7800.0, withWater(0.010711)},       // a dense liquid 0.9905 beside water
      {305.0, 7800.0, withWater(0.08)},           // a dense liquid 0.9208 beside water
  };
  std::vector<exact_split::Split> exact;
  for (const MapState& st : states) {
    const pr_reference::PengRobinson eos = mixture_maps::equationOf(gas(), st);
    const std::vector<Real> z = exact_split::fractions({st.z.begin(), st.z.end()});
    exact.push_back(exact_split::exactSplit(eos, z, pr_reference::equilibrium(eos, z)));
    ASSERT_FALSE(exact.back().beta.empty()) << routeStateText(st);
    ASSERT_LT(exact.back().residual, 1e-13L) << routeStateText(st);
  }
  struct Route {
    std::int32_t switch41, switch45;
  };
  const std::vector<Slots> reference = answers(2, 0, states);
  for (const Route r : {Route{2, 0}, Route{-1, 0}, Route{3, 0}, Route{1000, 0}, Route{0, 1}}) {
    SCOPED_TRACE("41 = " + std::to_string(r.switch41) + ", 45 = " + std::to_string(r.switch45));
    const std::vector<Slots> got =
        r.switch41 == 2 ? reference : answers(r.switch41, r.switch45, states);
    for (std::size_t k = 0; k < states.size(); ++k) {
      SCOPED_TRACE(routeStateText(states[k]));
      ASSERT_EQ(got[k].ierr, 0);
      const std::vector<phase_judge::Phase> held = heldPhases(got[k]);
      std::vector<phase_judge::Phase> e;
      for (std::size_t j = 0; j < exact[k].beta.size(); ++j) {
        e.push_back({exact[k].beta[j], exact[k].x[j]});
      }
      const std::string both =
          "answer " + phase_judge::describe(held) + "\nexact " + phase_judge::describe(e);
      EXPECT_LE(exact_split::amountsApart(held, exact[k]), 1e-6L) << both;
      EXPECT_LE(compositionsApart(held, exact[k]), 1e-6L) << both;
      for (std::size_t a = 0; a < held.size(); ++a) {
        for (std::size_t b = a + 1; b < held.size(); ++b) {
          EXPECT_GT(exact_split::apart(held[a].x, held[b].x), 1e-3L) << "a phase twice\n" << both;
        }
      }
      EXPECT_LE(slotsApart(got[k], reference[k]), 1e-6L)
          << both << "\n41 = 2: " << phase_judge::describe(heldPhases(reference[k]));
    }
  }
}

}  // namespace
