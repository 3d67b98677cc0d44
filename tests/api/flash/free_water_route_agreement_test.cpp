// The checked routes of a set that decants free water answer a state alike: water / carbon
// dioxide / hydrogen sulphide / methane / ethane / propane, a sour gas whose hydrocarbons lie
// near their critical point at 300-325 K and 4000-7000 kPa, through VFLASH as a host calls it:
// the free-water flash of switch 41 = 2 and -1, and the compare mode, the positive flash and
// switch 45, which answer with the default flash and whose answers the router converges on the
// free-water basis. The default flash stops on a relative change of its K-values of 1e-4; the
// router left its answers as they were where the phases' ln f lay within 5e-5, and they stood
// up to 2.9e-4 in a phase fraction from the free-water flash's (18 of these 60 states). The
// default route (no switch) checks and converges nothing: its answers keep the default
// flash's precision.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

namespace free_water_route_agreement_test {

// The sour gas of the other pairs, water first (water, carbon dioxide, hydrogen sulphide,
// methane, ethane, propane).
const fluid_systems::FluidSystem& gas() {
  static const fluid_systems::FluidSystem s = fluid_systems::reordered(
      fluid_systems::sourGasOtherPairs(), {5, 3, 4, 0, 1, 2}, "sour gas, water first");
  return s;
}

struct State {
  double t, p;
  std::vector<double> z;
};

std::vector<State> states() {
  const std::vector<std::vector<double>> feeds{
      {0.010711, 0.120603, 0.125023, 0.173386, 0.301851, 0.268426},
      {0.05, 0.10, 0.10, 0.25, 0.30, 0.20},
      {0.02, 0.20, 0.15, 0.10, 0.28, 0.25}};
  std::vector<State> s;
  for (const double t : {300.0, 310.0, 318.9315, 325.0}) {
    for (const double p : {4000.0, 5000.0, 6000.0, 6541.299, 7000.0}) {
      for (const std::vector<double>& z : feeds) s.push_back({t, p, z});
    }
  }
  return s;
}

// The answers of every state on the route of SWITCH41 and SWITCH45, the problem opened once.
std::vector<exports_test::VflashCall> answers(std::int32_t switch41, std::int32_t switch45,
                                              const std::vector<State>& s) {
  fixtures::ProblemDescription d = exports_test::routedProblem(
      "sourwet", gas().components, gas().kij, s[0].t, s[0].p, s[0].z, {false, switch41, switch45});
  exports_test::decantFreeWater(d, 1);
  testing_support::TempDir dir;
  fixtures::buildProblem(dir.path(), d);
  EXPECT_EQ(exports_test::openThroughExport(dir, "sourwet"), 0);
  std::vector<exports_test::VflashCall> out;
  ::testing::internal::CaptureStdout();
  for (const State& e : s) out.push_back(exports_test::vflash(1, e.t, e.p, e.z));
  ::testing::internal::GetCapturedStdout();
  PACLOS();
  return out;
}

}  // namespace free_water_route_agreement_test

using namespace free_water_route_agreement_test;

// Where both answer, each checked route's vapour, liquid and free-water fractions lie within
// 1e-6 of the free-water flash's (41 = 2); each answers most of the states.
TEST(FreeWaterRoutes, AnswerAStateAlike) {
  testing_support::StopThrows stop;
  const std::vector<State> s = states();
  const std::vector<exports_test::VflashCall> reference = answers(2, 0, s);
  struct Route {
    std::int32_t switch41, switch45;
  };
  for (const Route r : {Route{-1, 0}, Route{3, 0}, Route{1000, 0}, Route{0, 1}}) {
    const std::vector<exports_test::VflashCall> got = answers(r.switch41, r.switch45, s);
    double largest = 0.0;
    int apart = 0, both = 0;
    for (std::size_t k = 0; k < s.size(); ++k) {
      if (reference[k].ierr != 0 || got[k].ierr != 0) continue;
      ++both;
      const double d =
          std::max({std::fabs(got[k].fv - reference[k].fv), std::fabs(got[k].fl - reference[k].fl),
                    std::fabs(got[k].fw - reference[k].fw)});
      largest = std::max(largest, d);
      apart += d > 1e-6 ? 1 : 0;
      EXPECT_LE(d, 1e-6) << "41 = " << r.switch41 << ", 45 = " << r.switch45 << " at " << s[k].t
                         << " K, " << s[k].p << " kPa, water " << s[k].z[0] << ": V " << got[k].fv
                         << " L " << got[k].fl << " W " << got[k].fw << " against V "
                         << reference[k].fv << " L " << reference[k].fl << " W " << reference[k].fw;
    }
    EXPECT_GE(both, 50);
    std::cout << "41 = " << r.switch41 << ", 45 = " << r.switch45 << ": " << both
              << " states answered on both, " << apart << " apart by more than 1e-6, largest "
              << largest << "\n";
  }
}

}  // namespace
