// The lines that tell a host's user a flash failed (" **** FLASHP  -  POS FLASH FAILED ****",
// " **** FLASGB  -  GIBBS FLASH FAILED ****") through VFLASH, as a host calls it: the positive
// flash (switch 41 = 1000) and the Gibbs flash (switch 45) fail on some states and a fallback
// (the K-value loop, the router's default flash) answers. A call that answers (status 0) prints
// no such line; a refused call prints the lines of the flashes that failed in it, before its
// refusal line.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "published_cases.hpp"

namespace {

using namespace published_cases;

namespace flash_failure_lines_test {

constexpr const char* kFailed = "FLASH FAILED ****";

// What VFLASH of TYPE at the state S printed on standard output, and its status.
struct Printed {
  std::int32_t ierr = -999;
  std::string lines;
};
Printed printedBy(const State& s, std::int32_t type) {
  ::testing::internal::CaptureStdout();
  const Answer a = vflash(s, type);
  return {a.ierr, ::testing::internal::GetCapturedStdout()};
}

// The systems of the published cases whose states, near critical points and across dew points,
// make the positive and the Gibbs flashes fail where the default flash answers.
std::vector<System> systems() {
  System co2Butane{"CO2/nC4", {"CARBON DIOXIDE", "N-BUTANE"}, {0.13}, {}};
  for (const double p : {5000.0, 6500.0, 7500.0, 8000.0, 8300.0}) {
    for (const double z1 : {0.5, 0.7, 0.85, 0.95})
      co2Butane.states.push_back({344.3, p, {z1, 1.0 - z1}});
  }
  System methanePropane{"CH4/C3H8", {"METHANE", "PROPANE"}, {0.029}, {}};
  for (const double z1 : {0.60, 0.65, 0.68, 0.70, 0.72, 0.74, 0.76}) {
    methanePropane.states.push_back({277.6, 10000.0, {z1, 1.0 - z1}});
  }
  System y8{"Y8",
            {"METHANE", "ETHANE", "PROPANE", "N-PENTANE", "N-HEPTANE", "N-DECANE"},
            std::vector<double>(15, 0.0),
            {}};
  for (const double t : {300.0, 350.0, 400.0}) {
    for (const double p : {10000.0, 20000.0, 25000.0, 30000.0}) {
      y8.states.push_back({t, p, {0.8097, 0.0566, 0.0306, 0.0457, 0.0330, 0.0244}});
    }
  }
  return {co2Butane, methanePropane, y8};
}

}  // namespace flash_failure_lines_test

using namespace flash_failure_lines_test;

// Every state of the systems on the positive flash's and the Gibbs flash's routes, at T and P
// and as dew and bubble points: no answered call printed a failure line. The refused calls are
// counted for the record; those that printed a failure line print it before the refusal.
TEST_F(PublishedCases, NoFailureLineBeforeAnAnswer) {
  const std::vector<Route> routes{{"positive flash (41 = 1000)", 1000, 0, false, false, false},
                                  {"Gibbs (45 = 1)", 0, 1, true, true, true},
                                  {"Gibbs, no liquid-liquid method", 0, 1, false, true, true}};
  int linesWithARefusal = 0;
  for (const System& s : systems()) {
    for (const Route& r : routes) {
      open(s, r);
      int answered = 0, refused = 0, refusedWithLine = 0;
      // Under the sanitizers, where each search costs several times as much, every other state.
      const std::size_t stride = testing_support::kInstrumented ? 2 : 1;
      for (std::size_t k = 0; k < s.states.size(); k += stride) {
        const State& state = s.states[k];
        for (const std::int32_t type : {1, 4, 5, 6, 7}) {
          const Printed p = printedBy(state, type);
          SCOPED_TRACE(std::string(s.name) + ", " + r.name + ", type " + std::to_string(type) +
                       " at " + std::to_string(state.t) + " K, " + std::to_string(state.p) +
                       " kPa, z1 " + std::to_string(state.z[0]));
          if (p.ierr == 0) {
            ++answered;
            EXPECT_EQ(p.lines.find(kFailed), std::string::npos) << p.lines;
            continue;
          }
          ++refused;
          // The refusal's own line comes last, after the failure lines it held.
          const std::size_t failure = p.lines.find(kFailed);
          if (failure == std::string::npos) continue;
          ++refusedWithLine;
          EXPECT_LT(failure, p.lines.rfind('\n', p.lines.size() - 2)) << p.lines;
        }
      }
      std::cout << s.name << ", " << r.name << ": " << answered << " answered, " << refused
                << " refused, " << refusedWithLine << " of them with a failure line\n";
      linesWithARefusal += refusedWithLine;
    }
  }
  // The lines still come with the refusals they explain.
  EXPECT_GT(linesWithARefusal, 0);
}

}  // namespace
