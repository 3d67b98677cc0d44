// A method set in single-pass K-value mode (the hundreds digit of its K-value option word 1)
// through VFLASH on every route of the diagnostic switches: the default flash returns its one
// pass as it is; the routes switches 41 and 45 select converge and check it like the answer of
// any other set.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "support/fluid_systems.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "thermo/pure/pure_test_support.hpp"
#include "vendrakol.h"

namespace {

// The routes: switch 41 (2, 3, a negative value, the positive flash's thousands digit), or
// switch 45 (the Gibbs flash), beside the default flash (0).
struct SinglePassRoute {
  std::int32_t switch41, switch45;
  const char* name;
};
const std::vector<SinglePassRoute> kSinglePassRoutes = {{0, 0, "41=0"},    {2, 0, "41=2"},
                                                        {3, 0, "41=3"},    {1000, 0, "41=1000"},
                                                        {-1, 0, "41=-1"},  {0, 1, "45=1"}};

// The K-value option word's hundreds digit that asks for one pass.
constexpr std::int32_t kSinglePassDigit = 100;

// Opens D on ROUTE, runs a type-1 flash of D's feed at its state, closes it.
exports_test::VflashCall flashOnce(fixtures::ProblemDescription d, const SinglePassRoute& route) {
  d.gdp[140] = route.switch41;
  d.gdp[144] = route.switch45;
  testing_support::TempDir dir;
  fixtures::buildProblem(dir.path(), d);
  exports_test::VflashCall c;
  if (exports_test::openThroughExport(dir, d.name) != 0) {
    ADD_FAILURE() << "the problem did not open";
    return c;
  }
  const fixtures::StreamSpec& feed = d.streams.front();
  c = exports_test::vflash(1, feed.temperature, feed.pressure, feed.composition);
  PACLOS();
  return c;
}

std::string summary(const exports_test::VflashCall& c) {
  return "status " + std::to_string(c.ierr) + ", V " + std::to_string(c.fv) + ", L " +
         std::to_string(c.fl) + ", W " + std::to_string(c.fw);
}

// Methane / carbon dioxide / hydrogen sulphide in Peng-Robinson (pair coefficients 0.1,
// 0.083, 0.1) at 150 K, 1000 kPa: the feed splits into two liquids (the judge's trial from the
// unsplit liquid reaches a tangent-plane distance of -0.059).
mixture_maps::MapSystem acidGasLiquids() {
  return mixture_maps::mapSystem(fluid_systems::acidGas(), {{150.0, 1000.0, {0.3, 0.4, 0.3}}});
}

// The acid gas's problem in single-pass mode, its set with liquid-liquid K-values (the same
// equation) or without.
fixtures::ProblemDescription acidGasProblem(const mixture_maps::MapSystem& s, bool liquidLiquid) {
  const mixture_maps::MapState& st = s.states.front();
  fixtures::ProblemDescription d = exports_test::threePhaseProblem(
      "singlepass", {"METHANE", "CARBON DIOXIDE", "HYDROGEN SULFIDE"}, s.kij, st.t, st.p, st.z);
  fixtures::MethodSetSpec& set = d.methodSets[0];
  set.options[0] += kSinglePassDigit;
  if (!liquidLiquid) {
    set.codes[1] = services::IMISS;
    set.slotBlock[1] = 0;
  }
  return d;
}

// A set whose K-values are the library's cubic equation. The default flash returns the one
// pass: from the start's K-values the feed stays one liquid, which lacks the second liquid of
// the stable state. Every route switch 41 or 45 selects answers as for a set in the ordinary
// mode: the two liquids of the equilibrium where the set names liquid-liquid K-values, else
// -110 (a second liquid the set cannot represent). Switches 41 = 2, 3 and -1 returned the
// unsplit liquid under status 0, as did the positive flash in the set without liquid-liquid
// K-values: the check of the answer was skipped for such a set.
TEST(SinglePassSets, CubicSetIsCheckedOnEverySwitchedRoute) {
  testing_support::StopThrows stop;
  const mixture_maps::MapSystem s = acidGasLiquids();
  const mixture_maps::MapState& st = s.states.front();
  const std::vector<phase_judge::Real> feed(st.z.begin(), st.z.end());
  ASSERT_TRUE(phase_judge::unstable(mixture_maps::equationOf(s, st), feed, 1e-2L));
  for (const bool liquidLiquid : {true, false}) {
    for (const SinglePassRoute& route : kSinglePassRoutes) {
      SCOPED_TRACE(std::string(route.name) + (liquidLiquid ? ", liquid-liquid set" : ", VLE set"));
      const exports_test::VflashCall c = flashOnce(acidGasProblem(s, liquidLiquid), route);
      if (route.switch41 == 0 && route.switch45 == 0) {
        ASSERT_EQ(c.ierr, 0) << summary(c);
        EXPECT_EQ(c.fl, 1.0) << "the one pass: the unsplit liquid, " << summary(c);
        continue;
      }
      if (!liquidLiquid) {
        EXPECT_EQ(c.ierr, -110) << summary(c);
        continue;
      }
      ASSERT_EQ(c.ierr, 0) << summary(c);
      mixture_maps::MapAnswer m;
      m.flashed = st;
      m.ierr = c.ierr;
      if (c.fv > 0.0) m.phases.push_back({c.fv, {c.y.begin(), c.y.end()}});
      if (c.fl > 0.0) m.phases.push_back({c.fl, {c.x.begin(), c.x.end()}});
      if (c.fw > 0.0) m.phases.push_back({c.fw, {c.w.begin(), c.w.end()}});
      const phase_judge::Verdict v = mixture_maps::judgeAnswer(s, m);
      EXPECT_TRUE(v.stable() && v.balanced(1e-6L))
          << v.faults(1e-6L) << phase_judge::describe(m.phases);
      EXPECT_EQ(v.phases, 2U) << phase_judge::describe(m.phases);
    }
  }
}

// Propane / n-butane / n-pentane in Wilson's activity model beside an ideal vapour (a set the
// check does not model) at 300 K, 400 kPa, z 0.2 0.5 0.3.
const double kSinglePassWilsonA[3][3] = {
    {0.0, 900.0, 1400.0}, {-200.0, 0.0, 700.0}, {600.0, 300.0, 0.0}};
const std::vector<double> kSinglePassWilsonVolumes = {0.052, 0.0756, 0.1161};

fixtures::ProblemDescription wilsonProblem(std::int32_t option) {
  fixtures::ProblemDescription d;
  d.name = "wilson";
  for (const char* n : {"PROPANE", "N-BUTANE", "N-PENTANE"}) {
    d.components.push_back(fixtures::publishedComponent(n));
  }
  fixtures::MethodSetSpec s = fixtures::equationOfStateSet("WILSON", 102);
  constexpr std::int32_t kWilsonCode = 404, kIdealVapour = 107;
  constexpr std::size_t kKValueSlot = 0, kVapourFugacitySlot = 16;
  s.codes[kKValueSlot] = kWilsonCode;
  s.options[kKValueSlot] = option;
  s.codes[kVapourFugacitySlot] = kIdealVapour;
  s.slotBlock[kVapourFugacitySlot] = 0;
  s.parameterBlocks.push_back([](const std::vector<fixtures::ComponentSpec>&) {
    fixtures::MethodBlock b;
    for (std::size_t j = 0; j < 3; ++j) {
      for (std::size_t i = 0; i < 3; ++i) b.reals.push_back(kSinglePassWilsonA[i][j]);
    }
    for (const double v : kSinglePassWilsonVolumes) b.reals.push_back(v);
    b.integers = {0, 0, 0, -1, 1, 0};
    b.reals2.assign(2 * 3 * 3 + 1, 0.0);
    return b;
  });
  s.slotBlock[kKValueSlot] = static_cast<std::int32_t>(s.parameterBlocks.size());
  // The liquid's transport properties from the library's own methods.
  for (const std::size_t slot : {11U, 13U, 15U}) {
    s.codes[slot] = 1;
    s.slotBlock[slot] = 0;
  }
  d.methodSets = {s};
  std::vector<correlation_testing::Record> pressures;
  std::vector<std::vector<double>> idealGas;
  const double antoineB[3] = {800.0, 950.0, 1100.0};
  for (std::int32_t i = 0; i < 3; ++i) {
    pressures.push_back(correlation_testing::antoineRecord(i + 1, 4.0, antoineB[i], -20.0));
    idealGas.push_back({0.0, 60.0 + 20.0 * i, 0.02});
  }
  constexpr std::int32_t kIdealGasEnthalpy = 110, kVapourPressure = 1001;
  d.correlationSets = {correlation_testing::polynomialSetBlock(kIdealGasEnthalpy, idealGas),
                       correlation_testing::setBlock(kVapourPressure, pressures),
                       correlation_testing::polynomialSetBlock(
                           211, {{-8000.0, 40.0, 0.05}, {-15000.0, 90.0, 0.08},
                                 {-20000.0, 120.0, 0.1}}),
                       correlation_testing::polynomialSetBlock(903, {{15000.0}, {20000.0}, {25000.0}}),
                       correlation_testing::polynomialSetBlock(1231, {{11.0}, {10.0}, {8.7}}),
                       correlation_testing::polynomialSetBlock(216, {{170.0}, {190.0}, {210.0}})};
  d.streams = {exports_test::feedStream(300.0, 400.0, {0.2, 0.5, 0.3})};
  return d;
}

// A set the check does not model. The default flash's one pass leaves the feed all vapour;
// every other route returns what it returns for the same set in the ordinary mode (option 4):
// the routes of switch 41 the vapour and liquid the set's K-values converge to (V 0.969739,
// the ordinary set's default answer), unchecked as that set's are; the Gibbs flash, which
// needs a fugacity model, fails both (-101).
TEST(SinglePassSets, UnmodelledSetConvergesOnEverySwitchedRoute) {
  testing_support::StopThrows stop;
  constexpr std::int32_t kOrdinary = 4;
  const exports_test::VflashCall converged = flashOnce(wilsonProblem(kOrdinary), kSinglePassRoutes[0]);
  ASSERT_EQ(converged.ierr, 0) << summary(converged);
  ASSERT_GT(converged.fv, 0.9);
  ASSERT_LT(converged.fv, 0.99);
  for (const SinglePassRoute& route : kSinglePassRoutes) {
    SCOPED_TRACE(route.name);
    const exports_test::VflashCall one = flashOnce(wilsonProblem(kSinglePassDigit + kOrdinary), route);
    const exports_test::VflashCall ordinary = flashOnce(wilsonProblem(kOrdinary), route);
    if (route.switch41 == 0 && route.switch45 == 0) {
      ASSERT_EQ(one.ierr, 0) << summary(one);
      EXPECT_EQ(one.fv, 1.0) << "the one pass: all vapour, " << summary(one);
      continue;
    }
    ASSERT_EQ(one.ierr, ordinary.ierr) << summary(one) << " / " << summary(ordinary);
    if (one.ierr != 0) continue;
    // Within the substitution's convergence, 1e-6 (the routes differ by 3e-7 here).
    EXPECT_NEAR(one.fv, ordinary.fv, 1e-6);
    EXPECT_NEAR(one.fv, converged.fv, 1e-6);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(one.x[i], ordinary.x[i], 1e-5) << i;
  }
}

}  // namespace
