// A gas rich in hydrogen, through VFLASH on the routes that check their answers. Hydrogen's
// acentric factor is negative (-0.216), and a phase of one real root is told a vapour or a
// liquid by its pseudo-critical constants: the extrapolated reduced vapour pressure above the
// pseudo-critical temperature, taken with the phase's negative pseudo acentric factor, fell
// below P/Pc, and the gas (Z 0.96 at three times its pseudo-critical temperature) was called
// a liquid. With liquid-liquid K-values the Gibbs flash (switch 45) then answered the gas in
// the water's words beside the hydrocarbon liquid, and a lone gas as the liquid; without
// them every checked route refused the state as a second liquid the set cannot represent
// (-110). Every answer here is the test's own equilibrium (support/phase_judge.hpp) with the
// gas in the vapour's words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "routed_problem.hpp"
#include "services/services.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace hydrogen_rich_gas_test {

using phase_judge::Real;

using exports_test::hydrogen;

// Hydrogen, methane, propane; k(H2, C1) 0.02, k(H2, C3) 0.1, k(C1, C3) 0.03 (packed).
std::vector<fixtures::ComponentSpec> components() {
  return {hydrogen(), fixtures::publishedComponent("METHANE"),
          fixtures::publishedComponent("PROPANE")};
}
const std::vector<double> kPairs{0.02, 0.1, 0.03};

struct Route {
  const char* name;
  std::int32_t switch41, switch45;
};
const Route kCheckedRoutes[] = {
    {"41=2", 2, 0}, {"41=3", 3, 0}, {"41=1000", 1000, 0}, {"41=-1", -1, 0}, {"45=1", 0, 1}};

struct State {
  fixtures::CubicForm form;
  double t, p;  // K, kPa
  std::vector<double> z;
};

pr_reference::Cubic equationAt(fixtures::CubicForm form, double t, double p) {
  std::vector<pr_reference::Component> c;
  for (const fixtures::ComponentSpec& e : components()) {
    c.push_back({e.criticalTemperature, e.criticalPressure, e.acentricFactor});
  }
  const pr_reference::Form f = form == fixtures::CubicForm::SoaveRedlichKwong
                                   ? pr_reference::Form::SoaveRedlichKwong
                                   : pr_reference::Form::PengRobinson;
  return pr_reference::Cubic(f, c, {kPairs.begin(), kPairs.end()}, t, p);
}

// Each state on every checked route, with and without liquid-liquid K-values: status 0, the
// test's own stable equilibrium balanced to 1e-6, nothing in the water's words, and the
// equilibrium's gas (its phase of the largest compressibility factor, above 0.9) in the
// vapour's words: its amount and its hydrogen fraction within 1e-6.
TEST(HydrogenRichGas, IsTheVapourOnEveryCheckedRoute) {
  using fixtures::CubicForm;
  constexpr double kTolerance = 1e-6;
  const State states[] = {
      {CubicForm::PengRobinson, 120.0, 6000.0, {0.25, 0.25, 0.5}},  // V 0.248322, Z 0.961
      {CubicForm::PengRobinson, 150.0, 10000.0, {0.25, 0.125, 0.625}},
      {CubicForm::PengRobinson, 180.0, 10000.0, {0.9, 0.08, 0.02}},
      {CubicForm::PengRobinson, 220.0, 10000.0, {0.95, 0.04, 0.01}},  // one phase, Z 1.023
      {CubicForm::SoaveRedlichKwong, 120.0, 10000.0, {0.125, 0.75, 0.125}},
      {CubicForm::SoaveRedlichKwong, 150.0, 6000.0, {0.375, 0.125, 0.5}},
      {CubicForm::SoaveRedlichKwong, 180.0, 10000.0, {0.75, 0.125, 0.125}},
  };
  testing_support::StopThrows stop;
  for (const State& st : states) {
    const pr_reference::Cubic eos = equationAt(st.form, st.t, st.p);
    const pr_reference::Phases ref = pr_reference::equilibrium(eos, {st.z.begin(), st.z.end()});
    const std::size_t gas = static_cast<std::size_t>(
        std::max_element(ref.z.begin(), ref.z.end()) - ref.z.begin());
    ASSERT_LT(gas, ref.z.size());
    ASSERT_GT(ref.z[gas], 0.9L) << st.t << " K, " << st.p << " kPa: the gas is gas-like";
    for (const bool liquidLiquid : {true, false}) {
      for (const Route& r : kCheckedRoutes) {
        const std::string where =
            std::string(st.form == CubicForm::PengRobinson ? "PR " : "SRK ") + r.name +
            (liquidLiquid ? "" : " no LL") + ", " + std::to_string(st.t) + " K, " +
            std::to_string(st.p) + " kPa, hydrogen " + std::to_string(st.z[0]);
        SCOPED_TRACE(where);
        testing_support::TempDir dir;
        fixtures::buildProblem(
            dir.path(), exports_test::routedProblem("hydrogen", components(), kPairs, st.t, st.p,
                                                    st.z, {liquidLiquid, r.switch41, r.switch45},
                                                    st.form));
        ASSERT_EQ(exports_test::openThroughExport(dir, "hydrogen"), 0);
        const exports_test::VflashCall c = exports_test::vflash(1, st.t, st.p, st.z);
        PACLOS();
        if (c.ierr != 0) {
          ADD_FAILURE() << "status " << c.ierr;
          continue;
        }
        const std::vector<phase_judge::Phase> phases = mixture_maps::answerPhases(c);
        const phase_judge::Verdict v = phase_judge::judge(eos, {st.z.begin(), st.z.end()}, phases);
        EXPECT_TRUE(v.stable() && v.balanced(1e-6L))
            << v.faults(1e-6L) << phase_judge::describe(phases);
        EXPECT_EQ(v.phases, ref.beta.size()) << phase_judge::describe(phases);
        EXPECT_EQ(c.fw, 0.0) << "no second liquid";
        EXPECT_NEAR(c.fv, static_cast<double>(ref.beta[gas]), kTolerance) << "the gas's amount";
        EXPECT_NEAR(c.y[0], static_cast<double>(ref.x[gas][0]), kTolerance)
            << "the gas's hydrogen";
      }
    }
  }
}

}  // namespace hydrogen_rich_gas_test
}  // namespace
