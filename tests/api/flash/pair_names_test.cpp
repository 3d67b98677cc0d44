// The names of a pair of phases near their critical point, through VFLASH on every checked
// route, with and without the set's liquid-liquid K-values: the vapour is never the denser
// phase, and a pair that follows without a break from a gas and a liquid at lower pressure is
// a vapour and a liquid, so that a set without liquid-liquid K-values answers it rather than
// refuse it as a second liquid. Each answer is held to the exact split of the tests' own
// long-double equation (exact_split.hpp): its phase amounts within 1e-6, each phase returned
// once, and the same phase in the vapour's words on every route.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "exact_split.hpp"
#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "outside_feeds.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace pair_names_test {

using mixture_maps::MapState;
using mixture_maps::MapSystem;
using phase_judge::Real;

constexpr Real kGasConstant = 8.314471L;  // kJ/(kmol K)

// The mass density (kg/m3) of the phase X of S at T K and P kPa on the root of least Gibbs
// energy of the tests' equation: P M / (Z R T).
Real massDensity(const MapSystem& s, const MapState& st, const std::vector<Real>& x) {
  Real z = 0.0L, m = 0.0L;
  mixture_maps::equationOf(s, st).lnPhi(x, &z);
  for (std::size_t i = 0; i < x.size(); ++i) m += x[i] * s.components[i].molecularWeight;
  return st.p * m / (z * kGasConstant * st.t);
}

// The index of the phase of E nearest X in composition.
std::size_t nearestPhase(const exact_split::Split& e, const std::vector<Real>& x) {
  std::size_t best = 0;
  for (std::size_t k = 1; k < e.x.size(); ++k) {
    if (exact_split::apart(x, e.x[k]) < exact_split::apart(x, e.x[best])) best = k;
  }
  return best;
}

// Each state of S, a vapour and a liquid by the equation, on every checked route with and
// without the liquid-liquid K-values: status 0, the amounts of the exact split within 1e-6,
// each phase once, the vapour's words holding the lighter phase, the same one on every route.
// With PHASES, a pair so short that its amounts hang on the last digits of its phases: each
// phase within PHASES (in mole fraction) of the exact one, and the amounts within what PHASES
// moves them on the exact tie line (PHASES over its length) where that is more than 1e-6.
void expectVapourAndLiquidOnEveryRoute(const MapSystem& s, Real phases = 0.0L) {
  for (const MapState& st : s.states) {
    SCOPED_TRACE(mixture_maps::describeState(s, st));
    const pr_reference::PengRobinson eos = mixture_maps::equationOf(s, st);
    const std::vector<Real> z = exact_split::fractions({st.z.begin(), st.z.end()});
    const exact_split::Split exact =
        exact_split::exactSplit(eos, z, pr_reference::equilibrium(eos, z));
    ASSERT_EQ(exact.beta.size(), 2U);
    ASSERT_LT(exact.residual, 1e-13L);
    const std::size_t lighter =
        massDensity(s, st, exact.x[0]) < massDensity(s, st, exact.x[1]) ? 0 : 1;
    const Real amounts =
        std::max(1e-6L, phases / exact_split::apart(exact.x[0], exact.x[1]));
    std::vector<phase_judge::Phase> e;
    for (std::size_t k = 0; k < exact.beta.size(); ++k) e.push_back({exact.beta[k], exact.x[k]});
    for (const exports_test::NamedRoute& r : exports_test::checkedNamedRoutes()) {
      SCOPED_TRACE(r.name);
      testing_support::TempDir dir;
      fixtures::buildProblem(
          dir.path(), exports_test::routedProblem("pairname", s.components, s.kij, st.t, st.p, st.z,
                                                  {r.liquidLiquid, r.switch41, r.switch45}));
      ASSERT_EQ(exports_test::openThroughExport(dir, "pairname"), 0);
      ::testing::internal::CaptureStdout();
      const exports_test::VflashCall c = exports_test::vflash(1, st.t, st.p, st.z);
      ::testing::internal::GetCapturedStdout();
      PACLOS();
      ASSERT_EQ(c.ierr, 0) << "exact " << phase_judge::describe(e);
      const std::vector<phase_judge::Phase> a = mixture_maps::answerPhases(c);
      EXPECT_EQ(c.fw, 0.0) << "a second liquid";
      ASSERT_GT(c.fv, 0.0) << phase_judge::describe(a);
      EXPECT_LE(exact_split::amountsApart(a, exact), amounts)
          << "answer " << phase_judge::describe(a) << "\nexact " << phase_judge::describe(e);
      for (const phase_judge::Phase& p : a) {
        if (phases > 0.0L) {
          EXPECT_LE(exact_split::apart(p.x, exact.x[nearestPhase(exact, p.x)]), phases)
              << "answer " << phase_judge::describe(a) << "\nexact " << phase_judge::describe(e);
        }
      }
      EXPECT_EQ(nearestPhase(exact, {c.y.begin(), c.y.end()}), lighter)
          << "the vapour's words hold the denser phase: " << phase_judge::describe(a);
    }
  }
}

}  // namespace pair_names_test

using mixture_maps::MapState;
using mixture_maps::MapSystem;
using pair_names_test::expectVapourAndLiquidOnEveryRoute;
using phase_judge::Real;

// Methane / carbon dioxide / hydrogen sulphide at 240 K: the methane-rich phase beside the
// hydrogen sulphide-rich liquid is the vapour at 8000 kPa and, on the same tie lines, up to
// their critical point near 10,100 kPa. The rule named it the vapour up to 9460 kPa and a
// second liquid above, where a set without liquid-liquid K-values refused the state (-110)
// and a set with them answered two liquids.
TEST(PairNames, APairContinuousWithAVapourAndLiquidIsOneOnEveryRoute) {
  testing_support::StopThrows stop;
  MapSystem acid = mixture_maps::mapSystem(fluid_systems::acidGasRoundedConstants());
  const std::vector<double> feed{0.49895, 0.09873, 0.40232};
  acid.states = {{240.0, 9650.1, feed}, {240.0, 9843.1, feed}, {240.0, 10040.0, feed}};
  expectVapourAndLiquidOnEveryRoute(acid);
}

// A nitrogen-rich gas at 170 K near its upper dew point (some 11,964 kPa): the gas of Z 0.4
// holds 0.98-0.99 of the feed beside a little liquid, on tie lines that follow without a break
// from the split at 11,500 kPa. The rule named the gas a vapour there and a second liquid from
// about 11,800 kPa, so that a set with liquid-liquid K-values answered two liquids and one
// without refused the state (-110).
TEST(PairNames, AGasNearItsUpperDewPointIsTheVapourOnEveryRoute) {
  testing_support::StopThrows stop;
  MapSystem gas = mixture_maps::mapSystem(outside_feeds::nitrogenRichGas());
  const std::vector<double> feed{0.45, 0.03, 0.45, 0.03, 0.02, 0.01, 0.006, 0.004};
  for (const double p : {11500.0, 11700.0, 11800.0, 11900.0}) {
    gas.states.push_back({170.0, p, feed});
  }
  expectVapourAndLiquidOnEveryRoute(gas);
}

// Methane / n-butane / n-decane just below the critical pressure of its tie line, where both
// phases are liquid-like by their identity and their mass densities lie within a few kg/m3:
// the vapour's words must hold the lighter, the poorer in n-decane, on every route.
TEST(PairNames, TheVapourIsTheLighterPhaseJustBelowTheCriticalPressure) {
  testing_support::StopThrows stop;
  MapSystem decane = mixture_maps::mapSystem(fluid_systems::methaneButaneDecaneWithoutPairs());
  const std::vector<double> feed{0.862063, 0.052769, 0.085168};
  decane.states = {{344.26, 30012.1, feed}};
  expectVapourAndLiquidOnEveryRoute(decane);
}

// Propylene / propane 0.7 / 0.3 at 4480 kPa, just below the pair's critical point: from
// 365.655 to 365.660 K the feed splits into phases some 6e-4 apart in propylene, the lighter
// (Z 0.317 beside 0.298) under a kelvin above propylene's critical temperature. Its tie lines
// lead down without a break to a gas and a liquid, but the band they lie in moves in
// composition faster than it widens, so the walk down them found no split at the last tie
// line's midpoint: a set with liquid-liquid K-values answered two liquids and one without
// refused the state (-110). The states and the feed are single-precision words, as the
// problem's stream holds them. So short a tie line leaves its amounts ill-conditioned: a
// difference of 1e-8 in ln f moves both phases some 1e-7 along it, so the phases are held
// within 1e-6 of the exact ones and the amounts within what that moves them (1.7e-3).
TEST(PairNames, AClosingBinaryBandIsAVapourAndLiquidOnEveryRoute) {
  testing_support::StopThrows stop;
  MapSystem pair = mixture_maps::mapSystem(outside_feeds::propylenePropanePair());
  const std::vector<double> feed{static_cast<float>(0.7), static_cast<float>(0.3)};
  for (const float t : {365.6568F, 365.6576F, 365.6581F}) pair.states.push_back({t, 4480.0, feed});
  expectVapourAndLiquidOnEveryRoute(pair, 1e-6L);
}

// Ethylene / ethane 0.4 / 0.6 at 4950 kPa, just below the pair's critical pressure: the feed
// splits from 295.5729 K to 295.7962 K into phases some 0.009 apart in ethylene, on tie lines
// that lead down without a break to a gas and a liquid (the lighter phase turns vapour-like
// near 4670 kPa at 295.72 K). Followed down, they move in composition faster than their band
// widens, so that from 295.72 K the walk's steps stayed so short that it ran out before the
// lighter phase turned: a set with liquid-liquid K-values answered two liquids and one without
// refused the state (-110). The temperatures and the feed are single-precision words, as the
// problem's stream holds them; the phases are held within 1e-6 of the exact ones and the
// amounts within what that moves them on so short a tie line.
TEST(PairNames, AMovingBinaryBandIsAVapourAndLiquidOnEveryRoute) {
  testing_support::StopThrows stop;
  MapSystem pair = mixture_maps::mapSystem(outside_feeds::ethyleneEthanePair());
  const std::vector<double> feed{static_cast<float>(0.4), static_cast<float>(0.6)};
  for (const float t : {295.72F, 295.76F, 295.795F}) pair.states.push_back({t, 4950.0, feed});
  expectVapourAndLiquidOnEveryRoute(pair, 1e-6L);
}

// The injection gas at 25,036 kPa and 404.6-475 K splits into a dense hydrocarbon fluid and a
// water-rich liquid. The fluid, 40 % n-decane and n-eicosane, is an oil: followed down its own
// pressure line (its water left out) it first meets a bubble point, a lighter phase forming
// from it, so no vapour can be named and the pair is two liquids. A set with liquid-liquid
// K-values reports them, one without refuses the state (-110) with the line that says so.
TEST(PairNames, AnOilBesideWaterStaysASecondLiquid) {
  testing_support::StopThrows stop;
  const MapSystem s = mixture_maps::mapSystem(fluid_systems::injectionGas());
  const std::vector<double> feed{0.278151, 0.176777, 0.071577, 0.272487, 0.088044, 0.112965};
  constexpr std::size_t kWater = 5;
  for (const double t : {404.6, 450.0, 475.0}) {
    const MapState st{t, 25036.0, feed};
    SCOPED_TRACE(mixture_maps::describeState(s, st));
    const std::vector<Real> z(feed.begin(), feed.end());
    const pr_reference::Phases e = pr_reference::equilibrium(mixture_maps::equationOf(s, st), z);
    ASSERT_EQ(e.beta.size(), 2U);
    // The oil: the phase poorer in water, its water left out (a trace kept, for the logarithms
    // of the tests' equation).
    std::vector<Real> oil = e.x[e.x[0][kWater] < e.x[1][kWater] ? 0 : 1];
    oil[kWater] = 1e-12L;
    oil = exact_split::fractions(oil);
    bool bubble = false, met = false;
    for (double q = st.p * 0.95; q > st.p * 0.01 && !met; q *= 0.95) {
      const MapState at{t, q, feed};
      const pr_reference::Phases f =
          pr_reference::equilibrium(mixture_maps::equationOf(s, at), oil);
      if (f.beta.size() < 2) continue;
      met = true;
      const std::size_t incipient = f.beta[0] < f.beta[1] ? 0 : 1;
      bubble = pair_names_test::massDensity(s, at, f.x[incipient]) <
               pair_names_test::massDensity(s, at, f.x[1 - incipient]);
    }
    ASSERT_TRUE(met);
    EXPECT_TRUE(bubble) << "the fluid meets a dew point: a vapour";
    for (const exports_test::NamedRoute& r : exports_test::checkedNamedRoutes()) {
      SCOPED_TRACE(r.name);
      testing_support::TempDir dir;
      fixtures::buildProblem(
          dir.path(), exports_test::routedProblem("oilwater", s.components, s.kij, t, st.p, feed,
                                                  {r.liquidLiquid, r.switch41, r.switch45}));
      ASSERT_EQ(exports_test::openThroughExport(dir, "oilwater"), 0);
      ::testing::internal::CaptureStdout();
      const exports_test::VflashCall c = exports_test::vflash(1, t, st.p, feed);
      const std::string printed = ::testing::internal::GetCapturedStdout();
      PACLOS();
      if (r.liquidLiquid) {
        ASSERT_EQ(c.ierr, 0);
        EXPECT_EQ(c.fv, 0.0);
        EXPECT_GT(c.fl, 0.0);
        EXPECT_GT(c.fw, 0.0);
      } else {
        EXPECT_EQ(c.ierr, -110);
        EXPECT_NE(printed.find("SECOND LIQUID"), std::string::npos) << printed;
      }
    }
  }
}

}  // namespace

