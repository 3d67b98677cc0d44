// The temperature of a given enthalpy or entropy (VFLASH types 3 and 9) of the carbon-dioxide
// flood's fluid on the checked routes of its set without liquid-liquid K-values, which refuses
// (-110) the states where a vapour and an oil stand beside an aqueous liquid. The states asked
// for lie beside or between such regions, and the searches start inside them, beyond them, or
// beyond a band the set answers between two of them. Each answer is judged by the route's own
// fixed-state flash there and by the tests' own equation (support/phase_judge.hpp).
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "outside_feeds.hpp"
#include "search_systems.hpp"
#include "support/instrumented_turns.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace refused_start_searches {

using search_systems::Route;
using search_systems::SearchSystem;

constexpr std::int32_t kFixedState = 1, kEnthalpyAtP = 3, kEntropyAtP = 9;
constexpr double kHeaderTolerance = 1e-7;  // types 3 and 9: the state's T, relative
constexpr double kValueTolerance = 1e-5;   // the value met, relative to its scale
constexpr double kGasConstant = 8314.0;    // J/(kmol K), as the export's words count

std::string routeName(Route r) {
  return r.switch45 == 1 ? "45 = 1" : "41 = " + std::to_string(r.switch41);
}

// A state of the flood's fluid (T K, P kPa, feed Z) whose enthalpy and entropy are asked for
// from each of STARTS (K). Where the set refuses: the temperatures of the map below, by the
// set's own type-1 flashes on every checked route.
struct State {
  const char* where;
  std::vector<double> z;
  double t, p;
  std::vector<double> starts;
};

const std::vector<double> kFlood{0.6, 0.1, 0.08, 0.17, 0.05};
const std::vector<double> kRichFlood{0.76, 0.0475, 0.0475, 0.095, 0.05};

// At 2257.623 and 2549.8 kPa the set refuses every state from 340 K up to just below 380 K
// (the aqueous liquid leaves some 0.01 K below it) and answers a vapour and an oil above. At
// 17,456.2 kPa it answers a band from about 362 to 380.5 K between two refused regions, the
// upper one reaching to 421.56 K.
const std::vector<State>& states() {
  static const std::vector<State> s{
      {"the aqueous liquid's edge", kFlood, 380.0, 2257.623, {368.6, 340.0, 379.0, 400.0, 500.0}},
      {"the aqueous liquid's edge, rich", kRichFlood, 380.0, 2549.8, {368.6, 340.0, 450.0}},
      {"a band between two refused regions", kRichFlood, 380.0, 17456.2,
       {368.6, 340.0, 350.0, 400.0, 450.0, 500.0}},
  };
  return s;
}

// The reported enthalpy (ENTROPY false) or entropy of C.
double reported(const exports_test::VflashCall& c, bool entropy) {
  return entropy ? c.entropy() : c.enthalpy();
}

exports_test::VflashCall searchFrom(bool entropy, double value, double start, const State& s) {
  exports_test::VflashCall c;
  c.type = entropy ? kEntropyAtP : kEnthalpyAtP;
  c.t = start;
  c.p = s.p * 1000.0;
  (entropy ? c.s : c.h) = value;
  c.z = s.z;
  c.ncomp = static_cast<std::int32_t>(s.z.size());
  return c.run();
}

// The searches from each start of each state, on route R: each answers the base state's T within
// the header's 1e-7 beside what the single-precision words account for (the value's rounding over
// its slope in T, and the answer's own word in degrees Fahrenheit), meets the value, and the
// route's type-1 flash there gives the value too; its phases are the equilibrium of the tests'
// own equation. Under the sanitizers, where each search costs several times as much, the
// routes (R is the INDEX-th of ROUTES) take the starts in turn, each state beginning on another.
void expectTheBaseStateFromEveryStart(const SearchSystem& flood, Route r, std::size_t index,
                                      std::size_t routes) {
  for (std::size_t k = 0; k < states().size(); ++k) {
    const State& s = states()[k];
    SCOPED_TRACE(routeName(r) + ", " + s.where + " at " + std::to_string(s.p) + " kPa");
    testing_support::TempDir dir;
    ASSERT_TRUE(search_systems::openedSearchProblem(
        dir, flood, fixtures::CubicForm::PengRobinson, false, r, s.t, s.p, s.z));
    const exports_test::VflashCall base = exports_test::vflash(kFixedState, s.t, s.p, s.z);
    const exports_test::VflashCall above = exports_test::vflash(kFixedState, s.t + 0.05, s.p, s.z);
    ASSERT_EQ(base.ierr, 0);
    ASSERT_EQ(above.ierr, 0);
    for (const bool entropy : {false, true}) {
      const double value = reported(base, entropy);
      const double slope = (reported(above, entropy) - value) / (above.tOut - base.tOut);
      ASSERT_GT(slope, 0.0);
      const double fahrenheit = std::fabs(base.tOut * 1.8 - 459.67);
      const double allowed = kHeaderTolerance * base.tOut +
                             exports_test::reportedRounding(base, entropy) / slope +
                             exports_test::kWordPrecision * fahrenheit / 1.8;
      const double scale =
          std::max(std::fabs(value), (entropy ? 1.0 : 50.0) * kGasConstant) * kValueTolerance;
      for (std::size_t j = 0; j < s.starts.size(); ++j) {
        if (!testing_support::takesTurn(index, routes, j + k, s.starts.size())) continue;
        const double start = s.starts[j];
        SCOPED_TRACE(std::string(entropy ? "type 9" : "type 3") + " from " +
                     std::to_string(start) + " K");
        const exports_test::VflashCall c = searchFrom(entropy, value, start, s);
        ASSERT_EQ(c.ierr, 0);
        EXPECT_NEAR(c.tOut, base.tOut, allowed);
        EXPECT_NEAR(reported(c, entropy), value, scale);
        const exports_test::VflashCall there = exports_test::vflash(kFixedState, c.tOut, s.p, s.z);
        ASSERT_EQ(there.ierr, 0);
        EXPECT_NEAR(reported(there, entropy), value, scale);
        const std::vector<phase_judge::Phase> phases = mixture_maps::answerPhases(c);
        const phase_judge::Verdict v = phase_judge::judge(
            search_systems::equationOf(flood, fixtures::CubicForm::PengRobinson, c.tOut,
                                       c.pOut / 1000.0),
            {s.z.begin(), s.z.end()}, phases);
        EXPECT_EQ(v.faults(1e-6L), "") << phase_judge::describe(phases);
      }
    }
    PACLOS();
  }
}

// From a start the set refuses (inside the three-phase region, 368.6 K) every search was -101:
// the fixed-state search found the state beside the region's edge, but its bracket, narrowed to
// the edge, had risen so little that the last rise across 1e-10 of T was taken for a step in the
// residual. From beyond the refused region above (500 K at 17,456.2 kPa) the steps out doubled
// over the band the set answers and the call was refused -110.
TEST(RefusedStartSearches, EnthalpyAndEntropySearchesFindTheStateFromStartsTheSetRefuses) {
  testing_support::StopThrows stop;
  const SearchSystem flood = search_systems::searchSystem(outside_feeds::carbonDioxideFlood());
  const std::vector<Route>& routes = search_systems::kCheckedRoutes;
  for (std::size_t i = 0; i < routes.size(); ++i) {
    expectTheBaseStateFromEveryStart(flood, routes[i], i, routes.size());
  }
}

}  // namespace refused_start_searches
}  // namespace
