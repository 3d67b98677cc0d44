// Answers that do not depend on the calls before them: the same VFLASH call gives the same bits
// whether it is the first call after a problem open, follows other states of its route, or
// follows flashes of other method sets of the problem, on every route that checks its answers.
//
// The Soave-Redlich-Kwong acid gas of the published cases (methane / carbon dioxide / hydrogen
// sulphide, the feed of the three-phase measurements of Huron, Dufour and Vidal, Fluid Phase
// Equilib. 1 (1977) 247: vapour + two liquids at 205 K / 5140 kPa and 208.5 K / 5510 kPa, a
// vapour and one liquid at 213 K / 4500 kPa) on the routes of switches 41 and 45; and a problem
// of four method sets of different kinds (an equation with and without liquid-liquid K-values,
// one that decants free water, Raoult's law) whose streams' flashes are alternated. The
// references are each call alone after a fresh open, or each set's calls alone in their own
// open: regression values of the library itself, compared bit for bit.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "routed_problem.hpp"
#include "services/services.hpp"
#include "support/test_support.hpp"
#include "thermo/pure/pure_test_support.hpp"
#include "vendrakol.h"

namespace call_order {

struct OrderState {
  double t, p;  // K, kPa
  std::vector<double> z;
};

std::string summary(const exports_test::VflashCall& a) {
  std::ostringstream o;
  o.precision(17);
  o << "status " << a.ierr << ", T " << a.tOut << ", P " << a.pOut << ", V " << a.fv << ", L "
    << a.fl << ", W " << a.fw;
  return o.str();
}

class CallOrder : public ::testing::Test {
 protected:
  void openProblem(const fixtures::ProblemDescription& d) {
    PACLOS();
    dir_ = std::make_unique<testing_support::TempDir>();
    fixtures::buildProblem(dir_->path(), d);
    ASSERT_EQ(exports_test::openThroughExport(*dir_, d.name), 0);
  }
  void TearDown() override { PACLOS(); }

  testing_support::StopThrows stop_;
  std::unique_ptr<testing_support::TempDir> dir_;
};

// The acid gas's problem on ROUTE, its stream at ST.
fixtures::ProblemDescription acidGas(const exports_test::ProblemRoute& route,
                                     const OrderState& st) {
  std::vector<fixtures::ComponentSpec> c;
  for (const char* n : {"METHANE", "CARBON DIOXIDE", "HYDROGEN SULFIDE"}) {
    c.push_back(fixtures::publishedComponent(n));
  }
  return exports_test::routedProblem("acidorder", std::move(c), {0.095, 0.08, 0.097}, st.t, st.p,
                                     st.z, route, fixtures::CubicForm::SoaveRedlichKwong);
}

// Each state on each checked route: alone after a fresh open; after the route's other states
// in one open, in either order; and with the rows (route, state) run in the reverse order,
// each in a problem opened afresh. Every answer is the first one bit for bit.
TEST_F(CallOrder, AcidGasAnswersAlikeInEveryOrder) {
  const std::vector<double> feed{0.4989, 0.0988, 0.4023};
  const std::vector<OrderState> states{
      {205.0, 5140.0, feed}, {208.5, 5510.0, feed}, {213.0, 4500.0, feed}};
  struct Route {
    const char* name;
    exports_test::ProblemRoute route;
  };
  const std::vector<Route> routes{{"41 = 2", {true, 2, 0}},
                                  {"41 = -1", {true, -1, 0}},
                                  {"41 = 3", {true, 3, 0}},
                                  {"41 = 1000", {true, 1000, 0}},
                                  {"45 = 1", {true, 0, 1}},
                                  {"41 = 2, no liquid-liquid method", {false, 2, 0}},
                                  {"45 = 1, no liquid-liquid method", {false, 0, 1}}};
  const auto flash = [&](std::size_t s) {
    return exports_test::vflash(1, states[s].t, states[s].p, states[s].z);
  };
  std::vector<std::vector<exports_test::VflashCall>> alone(routes.size());
  for (std::size_t r = 0; r < routes.size(); ++r) {
    for (std::size_t s = 0; s < states.size(); ++s) {
      openProblem(acidGas(routes[r].route, states[s]));
      alone[r].push_back(flash(s));
    }
  }
  const auto expectAlone = [&](std::size_t r, std::size_t s, const exports_test::VflashCall& a,
                               const char* how) {
    EXPECT_TRUE(exports_test::answeredAlike(a, alone[r][s]))
        << routes[r].name << ", " << states[s].t << " K, " << how << ": " << summary(a)
        << "; alone: " << summary(alone[r][s]);
  };
  for (std::size_t r = 0; r < routes.size(); ++r) {
    openProblem(acidGas(routes[r].route, states[0]));
    for (std::size_t s = 0; s < states.size(); ++s) expectAlone(r, s, flash(s), "forward");
    for (std::size_t s = states.size(); s-- > 0;) expectAlone(r, s, flash(s), "backward");
  }
  for (std::size_t r = routes.size(); r-- > 0;) {
    for (std::size_t s = states.size(); s-- > 0;) {
      openProblem(acidGas(routes[r].route, states[s]));
      expectAlone(r, s, flash(s), "rows reversed");
    }
  }
  // The one vapour-liquid state: the same split on every route (a regression value, the
  // split PublishedCases.GibbsFlashAnswersTheAcidGasVapourAndLiquid judges).
  for (std::size_t r = 0; r < routes.size(); ++r) {
    EXPECT_EQ(alone[r][2].ierr, 0) << routes[r].name;
    EXPECT_NEAR(alone[r][2].fv, 0.449264, 2e-6) << routes[r].name;
  }
}

// Four method sets of one problem of methane / carbon dioxide / hydrogen sulphide / water,
// each with a stream of its own: 1 Peng-Robinson with the liquid-liquid K-values, 2 Soave
// without them, 3 Peng-Robinson decanting free water, 4 Raoult's law (the vapour ideal, the
// pure components' vapour pressures the test's own Antoine constants).
constexpr int kOrderSets = 4;

fixtures::ProblemDescription fourSets(std::int32_t switch41, std::int32_t switch45,
                                      const OrderState& st) {
  const std::vector<double> kij{0.1, 0.083, 0.1, 0.5, 0.2, 0.04};
  fixtures::ProblemDescription d;
  d.name = "setorder";
  for (const char* n : {"METHANE", "CARBON DIOXIDE", "HYDROGEN SULFIDE", "WATER"}) {
    d.components.push_back(fixtures::publishedComponent(n));
  }
  d.waterComponent = 4;
  const fixtures::MethodSetSpec liquids = exports_test::threePhaseSet(kij);
  fixtures::MethodSetSpec soave =
      exports_test::threePhaseSet(kij, fixtures::CubicForm::SoaveRedlichKwong);
  soave.codes[1] = services::IMISS;
  soave.slotBlock[1] = 0;
  fixtures::MethodSetSpec freeWater = liquids;
  freeWater.name = "PR-FW";
  freeWater.codes[1] = services::IMISS;
  freeWater.slotBlock[1] = 0;
  freeWater.options[0] += 100000;  // decant free water
  freeWater.header[0] = 4;
  freeWater.header[4] = 0;
  constexpr std::size_t kVapourFugacitySlot = 16;
  constexpr std::int32_t kIdealVapour = 107;
  fixtures::MethodSetSpec raoult = fixtures::equationOfStateSet("RAOULT", 102);
  raoult.codes[0] = 1;
  raoult.options[0] = 2;
  raoult.slotBlock[0] = 0;
  raoult.codes[kVapourFugacitySlot] = kIdealVapour;
  raoult.slotBlock[kVapourFugacitySlot] = 0;
  d.methodSets = {liquids, soave, freeWater, raoult};
  // Test inputs of the sets that read correlations: log10(P/bar) = 5.1 - B/(T - 40),
  // enthalpies, heats of vaporisation, densities and vapour entropies of the right size.
  const std::array<double, 4> antoineB{450.0, 700.0, 900.0, 1700.0};
  std::vector<correlation_testing::Record> pressures;
  std::vector<std::vector<double>> idealGas;
  for (std::size_t i = 0; i < antoineB.size(); ++i) {
    pressures.push_back(correlation_testing::antoineRecord(static_cast<std::int32_t>(i + 1), 5.1,
                                                           antoineB[i], -40.0));
    idealGas.push_back({0.0, 30.0 + 10.0 * static_cast<double>(i), 0.01});
  }
  constexpr std::int32_t kIdealGasEnthalpy = 110, kVapourPressure = 1001,
                         kLiquidEnthalpy = 211, kVaporisation = 903, kLiquidDensity = 1231,
                         kVapourEntropy = 216;
  d.correlationSets = {
      correlation_testing::polynomialSetBlock(kIdealGasEnthalpy, idealGas),
      correlation_testing::setBlock(kVapourPressure, pressures),
      correlation_testing::polynomialSetBlock(
          kLiquidEnthalpy,
          {{-8000.0, 40.0, 0.05}, {-15000.0, 90.0, 0.08}, {-20000.0, 120.0, 0.1}, {-40000.0, 75.0, 0.0}}),
      correlation_testing::polynomialSetBlock(kVaporisation,
                                              {{15000.0}, {20000.0}, {25000.0}, {40000.0}}),
      correlation_testing::polynomialSetBlock(kLiquidDensity, {{11.0}, {10.0}, {8.7}, {55.0}}),
      correlation_testing::polynomialSetBlock(kVapourEntropy,
                                              {{170.0}, {190.0}, {210.0}, {190.0}})};
  for (std::int32_t set = 1; set <= kOrderSets; ++set) {
    fixtures::StreamSpec s = exports_test::feedStream(st.t, st.p, st.z);
    s.name = "FEED" + std::to_string(set);
    s.integerWords = {{20, set}};  // the stream's method set
    d.streams.push_back(s);
  }
  d.gdp[140] = switch41;
  d.gdp[144] = switch45;
  return d;
}

// The calls made for one state on one set: the fixed-state flash, then UFLSH of the same feed
// (in the set the flash made current), then the dew point at the state's pressure.
struct SetCalls {
  exports_test::VflashCall fixed, dew;
  exports_test::VectorFlash vector;
};

SetCalls callsOf(const OrderState& st, int set) {
  const std::string stream = "FEED" + std::to_string(set);
  SetCalls c;
  c.fixed = exports_test::vflash(1, st.t, st.p, st.z, stream);
  c.vector = exports_test::vectorFlash(st.z, static_cast<float>(st.t * 1.8 - 459.67),
                                       static_cast<float>(st.p / 6.894757), 1);
  c.dew = exports_test::vflash(5, st.t, st.p, st.z, stream);
  return c;
}

bool sameVector(const exports_test::VectorFlash& a, const exports_test::VectorFlash& b) {
  return a.status == b.status && std::memcmp(a.vap.data(), b.vap.data(), sizeof a.vap) == 0 &&
         std::memcmp(a.k.data(), b.k.data(), sizeof a.k) == 0;
}

// Each set's calls alone in an open of their own are the reference; then the sets' calls
// alternated state by state, first in the sets' order, then backwards over the states and the
// sets: every answer is its set's alone, bit for bit. On the default route, the three-phase
// flash (41 = 2) and the Gibbs flash (45 = 1).
TEST_F(CallOrder, AlternatedMethodSetsAnswerAsEachSetAlone) {
  const std::vector<OrderState> states{{200.0, 6000.0, {0.50, 0.05, 0.35, 0.10}},
                                       {280.0, 4000.0, {0.4, 0.1, 0.3, 0.2}},
                                       {300.0, 8000.0, {0.8, 0.1, 0.09, 0.01}}};
  struct Switches {
    std::int32_t s41, s45;
  };
  for (const Switches sw : {Switches{0, 0}, Switches{2, 0}, Switches{0, 1}}) {
    SCOPED_TRACE("switch 41 = " + std::to_string(sw.s41) + ", 45 = " + std::to_string(sw.s45));
    std::array<std::vector<SetCalls>, kOrderSets> alone;
    for (int set = 1; set <= kOrderSets; ++set) {
      openProblem(fourSets(sw.s41, sw.s45, states[0]));
      for (const OrderState& st : states) alone[set - 1].push_back(callsOf(st, set));
    }
    int answered = 0;
    for (const bool backwards : {false, true}) {
      openProblem(fourSets(sw.s41, sw.s45, states[0]));
      for (std::size_t i = 0; i < states.size(); ++i) {
        const std::size_t k = backwards ? states.size() - 1 - i : i;
        for (int j = 0; j < kOrderSets; ++j) {
          const int set = backwards ? kOrderSets - j : j + 1;
          const SetCalls now = callsOf(states[k], set);
          const SetCalls& then = alone[set - 1][k];
          const std::string where = "set " + std::to_string(set) + ", " +
                                    std::to_string(states[k].t) + " K" +
                                    (backwards ? ", backwards" : "");
          EXPECT_TRUE(exports_test::answeredAlike(now.fixed, then.fixed))
              << where << ", flash: " << summary(now.fixed) << "; alone: " << summary(then.fixed);
          EXPECT_TRUE(exports_test::answeredAlike(now.dew, then.dew))
              << where << ", dew point: " << summary(now.dew) << "; alone: " << summary(then.dew);
          EXPECT_TRUE(sameVector(now.vector, then.vector))
              << where << ", UFLSH: status " << now.vector.status << "; alone "
              << then.vector.status;
          answered += then.fixed.ierr == 0 ? 1 : 0;
        }
      }
    }
    // Most of the fixed-state flashes answer (a table of refusals would show nothing).
    EXPECT_GE(answered, 2 * kOrderSets * static_cast<int>(states.size()) / 2);
  }
}

}  // namespace call_order
