// A close-boiling pair just below its critical point, through VFLASH on every checked route with
// and without the liquid-liquid K-values: propylene / propane 0.7 / 0.3 at 4480 kPa splits only
// between some 365.6550 and 365.6598 K, into a liquid and a vapour about 6e-4 apart in
// propylene, the feed between them; carbon dioxide / ethane 0.7 / 0.3 just below its critical
// point, a pair 1e-4 apart that follows from a vapour and a liquid along its band. Each answer
// is held to the tests' own long-double equation (exact_split.hpp) at the state the flash
// reports it met: the same number of phases, the amounts of the exact split within 1e-6, the
// lighter phase in the vapour's words. Then the searches in such narrow bands: the band's
// bubble and dew temperatures, and the state of a given enthalpy or entropy (types 3 and 9,
// UFLSH type 9) in a propylene splitter's band and in carbon dioxide / ethane's, from every
// start, on its base state.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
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
namespace close_boiling_band {

using mixture_maps::MapState;
using mixture_maps::MapSystem;
using phase_judge::Real;

constexpr Real kGasConstant = 8.314471L;  // kJ/(kmol K)

// The molar mass over the compressibility factor of the phase X of S at ST on the root of least
// Gibbs energy of the tests' equation: the mass density over P / (R T), the same for both
// phases of a split.
Real densityFactor(const MapSystem& s, const MapState& st, const std::vector<Real>& x) {
  Real z = 0.0L, m = 0.0L;
  mixture_maps::equationOf(s, st).lnPhi(x, &z);
  for (std::size_t i = 0; i < x.size(); ++i) m += x[i] * s.components[i].molecularWeight;
  return m / (z * kGasConstant);
}

struct BandCase {
  float t;      // K
  bool splits;  // two phases on the tests' equation at the state met
};

// The band's edges, the feed within 1e-4 in propylene of its larger phase and the smaller one
// holding 0.013 to 0.16 of it, on both sides; and some 5e-5 K outside the band (its bubble and
// dew points 365.654839 and 365.659762 K), where the feed's least tangent-plane distance lies
// 1e-8 and 5e-9 above zero: one phase.
const BandCase kCases[] = {
    {365.6550F, true}, {365.6555F, true},  {365.6590F, true},
    {365.6597F, true}, {365.6548F, false}, {365.6598F, false},
};

// The temperature (K) between LO and HI where the feed Z of S at P (kPa) turns from one phase to
// two on the tests' equation, bisected to 1e-9 K; TWO_ABOVE says which side splits.
double boundaryTemperature(const MapSystem& s, const std::vector<double>& z, double p, double lo,
                           double hi, bool twoAbove) {
  const std::vector<Real> feed = exact_split::fractions({z.begin(), z.end()});
  while (hi - lo > 1e-9) {
    const double mid = 0.5 * (lo + hi);
    const MapState st{mid, p, z};
    const bool two =
        pr_reference::equilibrium(mixture_maps::equationOf(s, st), feed).beta.size() == 2;
    (two == twoAbove ? hi : lo) = mid;
  }
  return 0.5 * (lo + hi);
}

}  // namespace close_boiling_band

using close_boiling_band::BandCase;
using mixture_maps::MapState;
using mixture_maps::MapSystem;
using phase_judge::Real;

namespace close_boiling_band {

// VFLASH of the feed of ST on route R, the answer held to the tests' own equation at the
// state the flash met: SPLITS phases or one, the amounts of the exact split within 1e-6, no
// second liquid, and of two phases the lighter in the vapour's words.
void expectTheEquationsAnswer(const MapSystem& s, const MapState& st, bool splits,
                              const exports_test::NamedRoute& r) {
  SCOPED_TRACE(mixture_maps::describeState(s, st) + ", " + r.name);
  testing_support::TempDir dir;
  fixtures::buildProblem(dir.path(),
                         exports_test::routedProblem("band", s.components, s.kij, st.t, st.p, st.z,
                                                     {r.liquidLiquid, r.switch41, r.switch45}));
  ASSERT_EQ(exports_test::openThroughExport(dir, "band"), 0);
  ::testing::internal::CaptureStdout();
  const exports_test::VflashCall c = exports_test::vflash(1, st.t, st.p, st.z);
  ::testing::internal::GetCapturedStdout();
  PACLOS();
  ASSERT_EQ(c.ierr, 0);
  // The exact split at the state the flash met: near the band's edges a change of 1e-6 K
  // moves the amounts by some 2e-4.
  const MapState met = mixture_maps::vflashStateMet(st, c);
  const pr_reference::PengRobinson eos = mixture_maps::equationOf(s, met);
  const std::vector<Real> z = exact_split::fractions({met.z.begin(), met.z.end()});
  const exact_split::Split exact =
      exact_split::exactSplit(eos, z, pr_reference::equilibrium(eos, z));
  ASSERT_EQ(exact.beta.size(), splits ? 2U : 1U);
  const std::vector<phase_judge::Phase> a = mixture_maps::answerPhases(c);
  std::vector<phase_judge::Phase> e;
  for (std::size_t k = 0; k < exact.beta.size(); ++k) e.push_back({exact.beta[k], exact.x[k]});
  EXPECT_EQ(c.fw, 0.0) << "a second liquid";
  EXPECT_LE(exact_split::amountsApart(a, exact), 1e-6L)
      << "answer " << phase_judge::describe(a) << "\nexact " << phase_judge::describe(e);
  if (!splits || a.size() != 2) return;
  ASSERT_LT(exact.residual, 1e-13L);
  // The vapour's words hold the lighter phase, the one nearer the exact lighter phase.
  const std::size_t lighter =
      densityFactor(s, met, exact.x[0]) < densityFactor(s, met, exact.x[1]) ? 0 : 1;
  const std::vector<Real> y(c.y.begin(), c.y.end());
  EXPECT_LT(exact_split::apart(y, exact.x[lighter]), exact_split::apart(y, exact.x[1 - lighter]))
      << "the vapour's words hold the denser phase: " << phase_judge::describe(a);
}

// expectTheEquationsAnswer on every checked route, with and without the liquid-liquid
// K-values.
void expectTheEquationsAnswerOnEveryRoute(const MapSystem& s, const MapState& st, bool splits) {
  for (const exports_test::NamedRoute& r : exports_test::checkedNamedRoutes()) {
    expectTheEquationsAnswer(s, st, splits, r);
  }
}

}  // namespace close_boiling_band

// At the band's edges the split lowers the Gibbs energy by 7e-11 to 1e-8 RT a mole and its far
// phase lies some 1e-7 below the feed's tangent plane, but within 6e-4 of the feed in
// propylene: the answer check's trials stop within their reach of the feed, and the feed's
// curvature is far from a critical point's (its phases differ in density more than in
// composition; the feed's cubic has one root). Every checked route answered one phase at
// 365.6555 and 365.659 K (0.13 and 0.16 of the equation's other phase).
TEST(CloseBoilingBand, TheEdgesOfTheBandSplitOnEveryRoute) {
  testing_support::StopThrows stop;
  const MapSystem pair = mixture_maps::mapSystem(outside_feeds::propylenePropanePair());
  const std::vector<double> feed{static_cast<float>(0.7), static_cast<float>(0.3)};
  for (const BandCase& bc : close_boiling_band::kCases) {
    close_boiling_band::expectTheEquationsAnswerOnEveryRoute(pair, {bc.t, 4480.0, feed}, bc.splits);
  }
}

// Carbon dioxide / ethane 0.7 / 0.3 (an azeotrope) just below its critical point (near
// 6120.5 kPa on the equation): its band narrows from 2.8e-3 K at 6110 kPa to 1e-4 K at
// 6120.4 kPa, its phases from some 1e-3 to 5e-5 apart in carbon dioxide, their densities
// within 3 %. Followed down at its own temperature its tie lines leave the feed's midpoint
// behind within a step the stability test can resolve, so from 6111 kPa up every route with
// the liquid-liquid K-values named the pair two liquids and every route without refused it
// (-110), where a few kilopascals lower, along its band, the same pair is a vapour and a
// liquid. Each state is the middle of the band at its pressure (its edges on the equation:
// 291.60658-291.60893 K at 6113 kPa, 291.62154-291.62355 at 6115, 291.65921-291.65979 at
// 6120, 291.66154-291.66186 at 6120.3). Under the sanitizers 6120 kPa alone.
TEST(CloseBoilingBand, ANearAzeotropicPairBesideItsCriticalPointIsAVapourAndALiquid) {
  testing_support::StopThrows stop;
  const MapSystem pair = mixture_maps::mapSystem(fluid_systems::carbonDioxideEthane());
  const std::vector<double> feed{0.7, 0.3};
  const MapState states[] = {{291.60775, 6113.0, feed},
                             {291.62255, 6115.0, feed},
                             {291.6595, 6120.0, feed},
                             {291.6617, 6120.3, feed}};
  for (const MapState& st : states) {
    if (testing_support::kInstrumented && st.p != 6120.0) continue;
    close_boiling_band::expectTheEquationsAnswerOnEveryRoute(pair, st, true);
  }
}

}  // namespace

// The band's bubble and dew temperatures at 4480 kPa (365.654839 and 365.659762 K on the tests'
// equation, 160 temperature words apart) were refused (-101) on every checked route from a start
// at 360 K: the fixed-state flashes that confirm a point beside it, and the scan of them,
// answered one phase at the band's edges. Each is the equation's boundary at the pressure the
// flash met within one temperature word (3.05e-5 K), its own phase alone.
TEST(CloseBoilingBand, TheBandsBubbleAndDewTemperaturesOnEveryRoute) {
  testing_support::StopThrows stop;
  const MapSystem pair = mixture_maps::mapSystem(outside_feeds::propylenePropanePair());
  const std::vector<double> feed{static_cast<float>(0.7), static_cast<float>(0.3)};
  constexpr std::int32_t kDewAtP = 5, kBubbleAtP = 7;
  for (const exports_test::NamedRoute& r : exports_test::checkedNamedRoutes()) {
    testing_support::TempDir dir;
    fixtures::buildProblem(
        dir.path(), exports_test::routedProblem("c3band", pair.components, pair.kij, 360.0, 4480.0,
                                                feed, {r.liquidLiquid, r.switch41, r.switch45}));
    ASSERT_EQ(exports_test::openThroughExport(dir, "c3band"), 0);
    for (const std::int32_t type : {kBubbleAtP, kDewAtP}) {
      SCOPED_TRACE(std::string(r.name) + ", type " + std::to_string(type));
      ::testing::internal::CaptureStdout();
      const exports_test::VflashCall c = exports_test::vflash(type, 360.0, 4480.0, feed);
      ::testing::internal::GetCapturedStdout();
      ASSERT_EQ(c.ierr, 0);
      const bool bubble = type == kBubbleAtP;
      const double point = close_boiling_band::boundaryTemperature(
          pair, feed, c.pOut / 1000.0, bubble ? 365.65 : 365.657, bubble ? 365.657 : 365.665,
          bubble);
      EXPECT_NEAR(c.tOut, point, 2.0 * exports_test::halfPlace(point));
      EXPECT_EQ(bubble ? c.fv : c.fl, 0.0);
    }
    PACLOS();
  }
}

// The temperature of a given enthalpy at a pressure (type 3) inside a band of two phases only
// some 0.25 K wide: a propylene splitter's feed at 4132 kPa, the enthalpy of each route's own
// type-1 answer at 361.9, 362.0 and 362.02 K, searched from 351.14 K. The routes with the
// liquid-liquid K-values of switch 41 = 3 and 1000 refused 362.0 K (-101, 41 = 1000 after a line
// telling of a failed flash): their search ended 0.21 K below it with a vapour of 0.914, where
// the flash at that state holds 0.018 and misses the enthalpy. Every route returns the base
// state within the allowance of the value's words, its vapour fraction the base's, no line.
// Under the sanitizers the refused state alone.
TEST(CloseBoilingBand, TheEnthalpyOfAStateInTheBandOnEveryRoute) {
  testing_support::StopThrows stop;
  const MapSystem s = mixture_maps::mapSystem(outside_feeds::propyleneSplitterButane());
  const std::vector<double> feed = outside_feeds::propyleneSplitterButaneFeed();
  constexpr double kPressure = 4131.952621;  // kPa
  constexpr std::int32_t kGivenState = 1, kTemperatureOfEnthalpy = 3;
  for (const exports_test::NamedRoute& r : exports_test::checkedNamedRoutes()) {
    testing_support::TempDir dir;
    fixtures::buildProblem(
        dir.path(), exports_test::routedProblem("c3split", s.components, s.kij, 362.0, kPressure,
                                                feed, {r.liquidLiquid, r.switch41, r.switch45}));
    ASSERT_EQ(exports_test::openThroughExport(dir, "c3split"), 0);
    for (const double t : {362.0, 361.9, 362.02}) {
      if (testing_support::kInstrumented && t != 362.0) continue;
      SCOPED_TRACE(std::string(r.name) + ", " + std::to_string(t) + " K");
      ::testing::internal::CaptureStdout();
      const exports_test::VflashCall base = exports_test::vflash(kGivenState, t, kPressure, feed);
      const exports_test::VflashCall beside =
          exports_test::vflash(kGivenState, base.tOut * (1.0 + 1e-5), kPressure, feed);
      exports_test::VflashCall c;
      c.type = kTemperatureOfEnthalpy;
      c.t = 351.14;
      c.p = kPressure * 1000.0;
      c.h = base.enthalpy();
      c.z = feed;
      c.ncomp = static_cast<std::int32_t>(feed.size());
      c.run();
      const std::string printed = ::testing::internal::GetCapturedStdout();
      ASSERT_EQ(base.ierr, 0);
      ASSERT_GT(base.fv, 0.0);
      ASSERT_GT(base.fl, 0.0);
      ASSERT_EQ(c.ierr, 0) << printed;
      EXPECT_EQ(printed, "");
      EXPECT_NEAR(c.tOut, base.tOut, exports_test::searchedStateAllowance(base, beside, false));
      EXPECT_NEAR(c.fv, base.fv, 1e-6);
    }
    PACLOS();
  }
}

// The temperature of a given enthalpy (type 3) or entropy (type 9) at a pressure inside the
// narrow band of carbon dioxide / ethane 0.75 / 0.25 at 2123.23238 kPa, which splits from some
// 249.965 K on (V 0.02 at 249.97 K, 0.51 at 250.1 K): the value of each route's own type-1
// answer at 250 K (V 0.16), searched from below the band, from just below it and from above it.
// Type 9 from 242.5, 249 and 249.9 K was refused (-101) on every route without the
// liquid-liquid K-values, while from 240, 245 and above the band it answered 250.0000003 K:
// the search ended 7.5e-4 K above the base with a vapour of 0.1607, where the host's flash
// holds 0.1638 and misses the entropy by 0.1 %. UFLSH of type 9 answered that flash with
// status 0. Every route returns the base state within the allowance of the value's words, its
// vapour fraction the base's. Under the sanitizers the starts that were refused alone.
TEST(CloseBoilingBand, TheEnthalpyAndEntropyOfAStateInANarrowBandFromEveryStart) {
  testing_support::StopThrows stop;
  const MapSystem s = mixture_maps::mapSystem(fluid_systems::carbonDioxideEthane());
  const std::vector<double> feed{0.75, 0.25};
  constexpr double kPressure = 2123.23238;  // kPa
  constexpr double kBase = 250.0;           // K
  constexpr std::int32_t kGivenState = 1, kTemperatureOfEnthalpy = 3, kTemperatureOfEntropy = 9;
  constexpr double kStarts[] = {240.0, 242.5, 245.0, 249.0, 249.9, 250.1, 260.0};  // K
  constexpr double kKilopascalsPerPsi = 6.894757293168361;  // NIST SP 811, Appendix B
  for (const exports_test::NamedRoute& r : exports_test::checkedNamedRoutes()) {
    testing_support::TempDir dir;
    fixtures::buildProblem(
        dir.path(), exports_test::routedProblem("co2c2", s.components, s.kij, kBase, kPressure,
                                                feed, {r.liquidLiquid, r.switch41, r.switch45}));
    ASSERT_EQ(exports_test::openThroughExport(dir, "co2c2"), 0);
    ::testing::internal::CaptureStdout();
    const exports_test::VflashCall base = exports_test::vflash(kGivenState, kBase, kPressure, feed);
    const exports_test::VflashCall beside =
        exports_test::vflash(kGivenState, base.tOut * (1.0 + 1e-5), kPressure, feed);
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(base.ierr, 0) << r.name;
    ASSERT_GT(base.fv, 0.0) << r.name;
    ASSERT_GT(base.fl, 0.0) << r.name;
    for (const std::int32_t type : {kTemperatureOfEnthalpy, kTemperatureOfEntropy}) {
      for (const double start : kStarts) {
        if (testing_support::kInstrumented && start != 242.5 && start != 249.9) continue;
        SCOPED_TRACE(std::string(r.name) + ", type " + std::to_string(type) + " from " +
                     std::to_string(start) + " K");
        const bool entropy = type == kTemperatureOfEntropy;
        exports_test::VflashCall c;
        c.type = type;
        c.t = start;
        c.p = kPressure * 1000.0;
        (entropy ? c.s : c.h) = entropy ? base.entropy() : base.enthalpy();
        c.z = feed;
        c.ncomp = static_cast<std::int32_t>(feed.size());
        ::testing::internal::CaptureStdout();
        c.run();
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.ierr, 0) << printed;
        if (c.ierr != 0) continue;
        EXPECT_EQ(printed, "");
        EXPECT_NEAR(c.tOut, base.tOut, exports_test::searchedStateAllowance(base, beside, entropy));
        EXPECT_NEAR(c.fv, base.fv, 1e-6);
      }
    }
    // UFLSH of type 9 on a vector of the feed (its words in degrees Fahrenheit and psia) meets
    // the entropy the last VFLASH of type 9 stored, the base state's.
    for (const double start : kStarts) {
      if (testing_support::kInstrumented && start != 242.5 && start != 249.9) continue;
      SCOPED_TRACE(std::string(r.name) + ", UFLSH type 9 from " + std::to_string(start) + " K");
      std::array<float, 12> in{1.0F, static_cast<float>(start * 1.8 - 459.67),
                               static_cast<float>(kPressure / kKilopascalsPerPsi)};
      in[10] = static_cast<float>(feed[0]);
      in[11] = static_cast<float>(feed[1]);
      std::array<float, 12> vap{}, liq{}, wat{};
      std::array<float, 2> k{};
      std::int32_t type = kTemperatureOfEntropy, status = -1;
      ::testing::internal::CaptureStdout();
      UFLSH(in.data(), vap.data(), liq.data(), wat.data(), k.data(), &type, &status);
      const std::string printed = ::testing::internal::GetCapturedStdout();
      EXPECT_EQ(status, 0) << printed;
      EXPECT_NEAR((vap[1] + 459.67) / 1.8, base.tOut,
                  exports_test::searchedStateAllowance(base, beside, true));
      EXPECT_NEAR(vap[0], base.fv, 1e-6);
    }
    PACLOS();
  }
}
