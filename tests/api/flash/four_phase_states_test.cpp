// States whose stable equilibrium holds four phases, more than a flash answer reports (a vapour
// and two liquids, or a vapour, a liquid and free water). The wet gas with 7.6 % water at 200 K
// on the set with the equation's liquid-liquid K-values: as the pressure falls past 5816 kPa a
// second light phase (Z 0.33-0.35, the dense fluid that gives way to the gas lower down) forms
// beside the light phase (Z 0.26-0.27), the hydrocarbon liquid and the water-rich liquid, and
// near 5775 kPa the lighter of the two light phases is gone again. Inside that band no three
// phases are the equilibrium, so every checked route refuses the state (-101); the refusal says
// that the three phases it converged are unstable beside a fourth, where before it printed only
// that no state met the request. Judged on the tests' own long-double equation
// (support/peng_robinson_reference.hpp, support/phase_judge.hpp, exact_split.hpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "exact_split.hpp"
#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "routed_problem.hpp"
#include "search_systems.hpp"
#include "support/fluid_systems.hpp"
#include "support/instrumented_turns.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace four_phase_states {

using fixtures::CubicForm;
using phase_judge::Real;
using search_systems::kCheckedRoutes;
using search_systems::Route;

const search_systems::SearchSystem kWetGas =
    search_systems::searchSystem(fluid_systems::wetGas());

constexpr std::int32_t kFixedState = 1, kBubbleAtT = 6, kBubbleAtP = 7;
constexpr double kT = 200.0;  // K

// The line of a state the flash found four phases at.
constexpr const char* kFourthPhaseLine =
    " THE BEST THREE PHASES FOUND ARE UNSTABLE: A FOURTH PHASE FORMS BESIDE THEM, AND AN ANSWER "
    "HOLDS AT MOST THREE: THE FLASH IS REFUSED\n";

const std::vector<double>& feed() {
  static const std::vector<double> z{0.0343016, 0.0588645, 0.690971, 0.0281281, 0.0440731,
                                     0.020155,  0.0087374, 0.0390916, 0.0756782};
  return z;
}

// The feed as the flash takes it: single-precision amounts, normalised.
std::vector<Real> flashedFeed() {
  Real sum = 0.0L;
  for (const double v : feed()) sum += static_cast<float>(v);
  std::vector<Real> out;
  for (const double v : feed()) out.push_back(static_cast<float>(v) / sum);
  return out;
}

pr_reference::Cubic equation(double p) {
  return search_systems::equationOf(kWetGas, CubicForm::PengRobinson, kT, p);
}

// The wet gas's problem on ROUTE, with the equation's liquid-liquid K-values, opened.
void openOn(const testing_support::TempDir& dir, Route route) {
  fixtures::buildProblem(
      dir.path(), exports_test::routedProblem("wetgas", search_systems::componentsOf(kWetGas),
                                              kWetGas.kij, kT, 5000.0, feed(),
                                              {true, route.switch41, route.switch45}));
  ASSERT_EQ(exports_test::openThroughExport(dir, "wetgas"), 0);
}

std::string where(Route route, std::int32_t type, double t, double p) {
  return "41 = " + std::to_string(route.switch41) + ", 45 = " + std::to_string(route.switch45) +
         ", type " + std::to_string(type) + " at " + std::to_string(t) + " K, " +
         std::to_string(p) + " kPa";
}

// What a VFLASH printed on standard output, with its answer.
struct Printed {
  exports_test::VflashCall call;
  std::string lines;
};
Printed printedBy(std::int32_t type, double t, double p) {
  ::testing::internal::CaptureStdout();
  const exports_test::VflashCall c = exports_test::vflash(type, t, p, feed());
  return {c, ::testing::internal::GetCapturedStdout()};
}

std::vector<phase_judge::Phase> phasesOf(const exact_split::Split& s) {
  std::vector<phase_judge::Phase> phases;
  for (std::size_t k = 0; k < s.beta.size(); ++k) phases.push_back({s.beta[k], s.x[k]});
  return phases;
}

// The equation's own answer at 5775-5816 kPa: four phases, each present, an equilibrium the
// judge accepts; and no three phases in their place. The two light phases' compositions lie
// close, so each three-phase split is started from the four with one light phase taken into
// the other, and converged: it either fails to converge to positive amounts or, converged,
// has a phase below its tangent plane, descended from one of the four, and lies above the four
// in Gibbs energy. (The judge's own trials pass that phase by at some states: the two light
// phases lie within 0.01 in mole fraction of each other.)
TEST(FourPhaseStates, WetGasBesideItsWaterHoldsFourPhasesOnTheEquation) {
  const std::vector<Real> z = flashedFeed();
  // The four phases inside the band, from which each pressure's split is converged.
  const pr_reference::Phases inside = pr_reference::equilibrium(equation(5800.0), z);
  ASSERT_EQ(inside.beta.size(), 4U);
  for (const double p : {5786.0, 5796.0, 5806.0}) {
    SCOPED_TRACE(std::to_string(p) + " kPa");
    const pr_reference::Cubic eos = equation(p);
    const exact_split::Split four = exact_split::exactSplit(eos, z, inside);
    ASSERT_EQ(four.beta.size(), 4U);
    EXPECT_LT(four.residual, 1e-12L);
    for (const Real b : four.beta) EXPECT_GT(b, 1e-3L);
    const phase_judge::Verdict v4 = phase_judge::judge(eos, z, phasesOf(four));
    EXPECT_TRUE(v4.stable() && v4.balanced(1e-9L)) << v4.faults(1e-9L);
    // The two light phases: the two of largest compressibility factor but the liquid's.
    std::vector<std::size_t> light;
    for (std::size_t k = 0; k < inside.z.size(); ++k) {
      if (inside.z[k] > 0.25L) light.push_back(k);
    }
    ASSERT_EQ(light.size(), 2U);
    int judged = 0;  // three-phase splits that converged
    for (const std::size_t kept : light) {
      const std::size_t gone = kept == light[0] ? light[1] : light[0];
      pr_reference::Phases three;
      for (std::size_t k = 0; k < four.beta.size(); ++k) {
        if (k == gone) continue;
        three.beta.push_back(four.beta[k] + (k == kept ? four.beta[gone] : 0.0L));
        three.x.push_back(four.x[k]);
      }
      const exact_split::Split s = exact_split::exactSplit(eos, z, three);
      if (s.beta.size() != 3U || s.residual > 1e-12L) continue;  // no three phases converge
      bool present = true;
      for (const Real b : s.beta) present = present && b > 0.0L;
      if (!present) continue;
      // The phase left out lies below the three's tangent plane, and the three above the four
      // in Gibbs energy.
      const phase_judge::TangentPlane plane(eos, s.x[0], s.x);
      Real least = 0.0L;
      for (const std::vector<Real>& start : four.x) {
        const phase_judge::Stationary w = plane.stationary(start);
        bool apart = true;
        for (const std::vector<Real>& x : s.x) apart = apart && exact_split::apart(w.w, x) > 1e-3L;
        if (apart) least = std::min(least, w.tm);
      }
      EXPECT_LT(least, -1e-8L);
      ++judged;
      const phase_judge::Verdict v3 = phase_judge::judge(eos, z, phasesOf(s));
      EXPECT_GT(v3.aboveFeed, v4.aboveFeed + 1e-9L);
    }
    EXPECT_GT(judged, 0) << "no three phases converged to be tested";
  }
}

// Every checked route refuses the states of the band with the line that tells why, and
// answers three phases just outside it, as the equation does.
TEST(FourPhaseStates, WetGasBesideItsWaterRefusedWithItsLineOnEveryCheckedRoute) {
  testing_support::StopThrows stop;
  const std::vector<Real> z = flashedFeed();
  for (const Route route : kCheckedRoutes) {
    testing_support::TempDir dir;
    openOn(dir, route);
    for (const double p : {5786.0, 5796.0, 5806.0}) {
      SCOPED_TRACE(where(route, kFixedState, kT, p));
      const Printed out = printedBy(kFixedState, kT, p);
      EXPECT_EQ(out.call.ierr, -101);
      EXPECT_NE(out.lines.find(kFourthPhaseLine), std::string::npos) << out.lines;
    }
    for (const double p : {5770.0, 5822.0}) {
      SCOPED_TRACE(where(route, kFixedState, kT, p));
      const Printed out = printedBy(kFixedState, kT, p);
      ASSERT_EQ(out.call.ierr, 0) << out.lines;
      std::vector<phase_judge::Phase> phases;
      for (const auto& [amount, x] : {std::pair{out.call.fv, out.call.y},
                                      std::pair{out.call.fl, out.call.x},
                                      std::pair{out.call.fw, out.call.w}}) {
        if (amount > 0.0) phases.push_back({amount, {x.begin(), x.end()}});
      }
      EXPECT_EQ(phases.size(), 3U);
      const phase_judge::Verdict v = phase_judge::judge(equation(p), z, phases);
      EXPECT_TRUE(v.stable() && v.balanced(1e-6L)) << v.faults(1e-6L);
    }
    PACLOS();
  }
}

// What a UFLSH of TYPE printed on standard output, with its status: the feed a stream vector of
// one unit at T (K) and P (kPa), in the vector's units (F, psia).
struct VectorPrinted {
  std::int32_t status = -1;
  std::string lines;
};
VectorPrinted vectorPrintedBy(std::int32_t type, double t, double p) {
  constexpr double kPsia = 6.894757293168361;  // kPa, NIST SP 811 Appendix B
  std::array<float, 20> in{1.0F, static_cast<float>(t * 1.8 - 459.67), static_cast<float>(p / kPsia)};
  for (std::size_t i = 0; i < feed().size(); ++i) in[10 + i] = static_cast<float>(feed()[i]);
  std::array<float, 20> vap{}, liq{}, wat{};
  std::array<float, 10> k{};
  VectorPrinted out;
  ::testing::internal::CaptureStdout();
  UFLSH(in.data(), vap.data(), liq.data(), wat.data(), k.data(), &type, &out.status);
  out.lines = ::testing::internal::GetCapturedStdout();
  return out;
}

// Whether WHY is the whole of the last line of LINES, and said only there: the lines before it
// are those of flashes that failed on the way.
::testing::AssertionResult saidOnceAndLast(const std::string& lines, const std::string& why) {
  const std::size_t at = lines.find(why);
  if (at == std::string::npos || lines.size() < why.size() ||
      at != lines.size() - why.size() || (at > 0 && lines[at - 1] != '\n')) {
    return ::testing::AssertionFailure() << "not said once, as the last line:\n" << lines;
  }
  for (std::size_t from = 0; from < at;) {
    const std::size_t end = lines.find('\n', from);
    const std::string line = lines.substr(from, end - from);
    if (line.find("FLASH FAILED ****") == std::string::npos &&
        line.find("MORE FLASH FAILURES ****") == std::string::npos) {
      return ::testing::AssertionFailure() << "a second line of its own before it:\n" << lines;
    }
    from = end + 1;
  }
  return ::testing::AssertionSuccess();
}

// Every refusal prints a line that says why, as its last line: the states of the band above,
// and dew and bubble point searches from starts far from the point or from one no search
// starts from (0), through VFLASH and, with their stream vector's words as the start, UFLSH.
// A row gives the type, T (K) and P (kPa), whether the call may answer (a search from a far
// start that comes to answer must do so on the equation's boundary, which
// BubblePointBoundary.WetGasBesideItsWaterFromStartsBelowThePoint holds), VFLASH's line and
// UFLSH's (none: not called).
TEST(FourPhaseStates, EveryRefusalPrintsTheLineThatSaysWhy) {
  testing_support::StopThrows stop;
  struct Row {
    std::int32_t type;
    double t, p;
    bool mayAnswer;
    std::string why, vectorWhy;
  };
  const auto farStart = [](const char* input, const char* given, const char* status) {
    return std::string(" THE SEARCH FROM THE START GIVEN (") + input +
           ") FOUND NO BUBBLE POINT THAT THE FLASHES BESIDE IT CONFIRM: THE START MAY LIE TOO "
           "FAR FROM THE POINT, OR THE FEED HAS NONE AT THE " +
           given + " GIVEN (" + status + ")\n";
  };
  const std::string fromPressure =
      farStart("PRESIN", "TEMPERATURE", "STATUS -101"),
      fromTemperature = farStart("TEMPIN", "PRESSURE", "STATUS -101"),
      fromPressureWord = farStart("FEED WORD 3, THE PRESSURE", "TEMPERATURE", "STATUS 1"),
      fromTemperatureWord = farStart("FEED WORD 2, THE TEMPERATURE", "PRESSURE", "STATUS 1");
  // A start not above 0 is no number a search starts from: refused before any flash.
  const auto noStart = [](std::int32_t type) {
    return " AN INPUT FLASH TYPE " + std::to_string(type) +
           " READS IS NULL, NOT A NUMBER OR OUT OF ITS RANGE: THE FLASH IS REFUSED\n";
  };
  const std::vector<Row> rows{
      {kFixedState, kT, 5786.0, false, kFourthPhaseLine, kFourthPhaseLine},
      {kFixedState, kT, 5806.0, false, kFourthPhaseLine, kFourthPhaseLine},
      {kBubbleAtT, 195.0, 100.0, true, fromPressure, fromPressureWord},
      {kBubbleAtT, 210.0, 100.0, true, fromPressure, fromPressureWord},
      {kBubbleAtP, 100.0, 7076.0, true, fromTemperature, fromTemperatureWord},
      {kBubbleAtT, kT, 0.0, false, noStart(kBubbleAtT), ""},
      {kBubbleAtP, 0.0, 7076.0, false, noStart(kBubbleAtP), ""},
  };
  for (std::size_t ri = 0; ri < kCheckedRoutes.size(); ++ri) {
    const Route route = kCheckedRoutes[ri];
    testing_support::TempDir dir;
    openOn(dir, route);
    for (std::size_t k = 0; k < rows.size(); ++k) {
      // Under the sanitizers, where each refused search costs several times as much, the rows
      // take the routes in turn.
      if (!testing_support::takesTurn(ri, kCheckedRoutes.size(), k, rows.size())) continue;
      const Row& row = rows[k];
      SCOPED_TRACE(where(route, row.type, row.t, row.p));
      const Printed out = printedBy(row.type, row.t, row.p);
      if (!(out.call.ierr == 0 && row.mayAnswer)) {
        EXPECT_EQ(out.call.ierr, -101);
        // Said once, as the last line (after the lines of flashes that failed on the way), and
        // not beside the line of a refusal that knows nothing more.
        EXPECT_TRUE(saidOnceAndLast(out.lines, row.why));
      }
      if (row.vectorWhy.empty()) continue;
      const VectorPrinted vector = vectorPrintedBy(row.type, row.t, row.p);
      if (vector.status == 0 && row.mayAnswer) continue;
      EXPECT_EQ(vector.status, 1);
      EXPECT_TRUE(saidOnceAndLast(vector.lines, row.vectorWhy));
    }
    PACLOS();
  }
}

}  // namespace four_phase_states
}  // namespace
