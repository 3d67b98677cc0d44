// Answers that do not depend on the calls before them: the same VFLASH call gives the same bits
// whether it is the first call after a problem open, follows other states of its route, or
// follows flashes of other method sets of the problem, on every route that checks its answers.
//
// The Soave-Redlich-Kwong acid gas of the published cases (methane / carbon dioxide / hydrogen
// sulphide, the feed of the three-phase measurements of Huron, Dufour and Vidal, Fluid Phase
// Equilib. 1 (1977) 247: vapour + two liquids at 205 K / 5140 kPa and 208.5 K / 5510 kPa, a
// vapour and one liquid at 213 K / 4500 kPa) on the routes of switches 41 and 45; and a problem
// of four method sets of different kinds (an equation with and without liquid-liquid K-values,
// one that decants free water, Raoult's law) whose streams' flashes are alternated; and a
// problem of ten more kinds (single-pass K-values, activity models, a set of the polymer path,
// correlation K-values) through VFLASH, VPROPS and UFLSH, refused calls and the open of another
// problem between them. The references are each call alone after a fresh open, or each set's
// calls alone in their own open: regression values of the library itself, compared bit for
// bit.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "routed_problem.hpp"
#include "services/services.hpp"
#include "support/fluid_systems.hpp"
#include "support/instrumented_turns.hpp"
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
  const fluid_systems::FluidSystem& acid = fluid_systems::huronAcidGas();
  return exports_test::routedProblem("acidorder", acid.components, acid.kij, st.t, st.p, st.z,
                                     route, fixtures::CubicForm::SoaveRedlichKwong);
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
  const std::vector<double>& kij = fluid_systems::acidGasWithWater().kij;
  fixtures::ProblemDescription d;
  d.name = "setorder";
  d.components = fluid_systems::acidGasWithWater().components;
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

// A problem of propane / n-butane / n-pentane whose streams use method sets of every kind the
// other order tests leave out, one stream SETn of each: 1 Peng-Robinson; 2 the same in
// single-pass K-value mode (the hundreds digit of the K-value option word); 3 that mode with
// the liquid-liquid K-values of the same equation; 4 Wilson's activity coefficients with the
// fixed-K digit, 5 Wilson through the activity route with Poynting-corrected pure liquids;
// 6 the segment-fraction activity model with the fixed-K digit; 7 Raoult's law; 8 the
// equation in a set named for the polymer path; 9 the equation beside the per-component
// K-value correlation; 10 liquid-liquid K-values from the distribution correlations alone.
// Wilson's energy parameters A(i,j) (K), the molar volumes (m3/kmol), the segment factors
// and every correlation below are inputs of the test, not property data.
constexpr std::size_t kKindSets = 10;
constexpr double kWilsonEnergies[3][3] = {
    {0.0, 900.0, 1400.0}, {-200.0, 0.0, 700.0}, {600.0, 300.0, 0.0}};
constexpr double kWilsonVolumes[3] = {0.052, 0.0756, 0.1161};

fixtures::MethodBlock wilsonParameters(const std::vector<fixtures::ComponentSpec>&) {
  fixtures::MethodBlock b;
  for (std::size_t j = 0; j < 3; ++j) {
    for (std::size_t i = 0; i < 3; ++i) b.reals.push_back(kWilsonEnergies[i][j]);
  }
  b.reals.insert(b.reals.end(), std::begin(kWilsonVolumes), std::end(kWilsonVolumes));
  b.integers = {0, 0, 0, -1, 1, 0};
  b.reals2.assign(2 * 9 + 1, 0.0);
  return b;
}

fixtures::MethodBlock segmentParameters(const std::vector<fixtures::ComponentSpec>&) {
  fixtures::MethodBlock b;
  b.reals.assign(3 * 9, 0.0);
  for (const double r : {1.0, 1.3, 1.6}) b.reals.push_back(r);
  b.integers = {0, 0, 0, -1, 1, 0};
  b.reals2.assign(2 * 9 + 1, 0.0);
  return b;
}

// SET's K-values by method CODE at OPTION, its block from BLOCK (none without), an ideal
// vapour.
void idealVapourKValues(fixtures::MethodSetSpec& set, std::int32_t code, std::int32_t option,
                        fixtures::MethodBlockBuilder block = {}) {
  constexpr std::size_t kVapourFugacitySlot = 16;
  constexpr std::int32_t kIdealVapour = 107;
  set.codes[0] = code;
  set.options[0] = option;
  set.slotBlock[0] = 0;
  if (block) {
    set.parameterBlocks.push_back(std::move(block));
    set.slotBlock[0] = static_cast<std::int32_t>(set.parameterBlocks.size());
  }
  set.codes[kVapourFugacitySlot] = kIdealVapour;
  set.slotBlock[kVapourFugacitySlot] = 0;
}

fixtures::ProblemDescription setKinds(std::int32_t switch41, std::int32_t switch45) {
  constexpr std::int32_t kSinglePass = 100, kFixedK = 104, kActivityRoute = 4;
  constexpr std::size_t kPureLiquidWord = 7, kLiquidVolumeWord = 8, kComponentKWord = 19,
                        kTransportSlots[] = {11, 13, 15};
  fixtures::ProblemDescription d;
  d.name = "setkinds";
  for (const char* n : {"PROPANE", "N-BUTANE", "N-PENTANE"}) {
    d.components.push_back(fixtures::publishedComponent(n));
  }
  const auto named = [](fixtures::MethodSetSpec s, const char* name) {
    s.name = name;
    return s;
  };
  const fixtures::MethodSetSpec pr = fixtures::equationOfStateSet("PR", 102);
  fixtures::MethodSetSpec single = named(pr, "PR-1P");
  single.options[0] += kSinglePass;
  fixtures::MethodSetSpec singleLiquids =
      named(exports_test::threePhaseSet({0.0, 0.0, 0.0}), "PR-LL-1P");
  singleLiquids.options[0] += kSinglePass;
  fixtures::MethodSetSpec wilson = named(pr, "WILSON");
  idealVapourKValues(wilson, 404, kFixedK, &wilsonParameters);
  fixtures::MethodSetSpec wilsonRoute = named(pr, "WILSON-RT");
  idealVapourKValues(wilsonRoute, 404, kActivityRoute, &wilsonParameters);
  wilsonRoute.header[kPureLiquidWord] = wilsonRoute.header[kLiquidVolumeWord] = 1;
  fixtures::MethodSetSpec segment = named(pr, "SEGMENT");
  idealVapourKValues(segment, 409, kFixedK, &segmentParameters);
  fixtures::MethodSetSpec raoult = named(pr, "RAOULT");
  idealVapourKValues(raoult, 1, 2);
  fixtures::MethodSetSpec componentK = named(pr, "PR-COMPK");
  componentK.header[kComponentKWord] = 1;
  fixtures::MethodSetSpec distribution = named(pr, "LL-DIST");
  distribution.codes[1] = 504;
  distribution.slotBlock[1] = 0;
  d.methodSets = {pr,      single, singleLiquids,        wilson,     wilsonRoute,
                  segment, raoult, named(pr, "POLYSYH"), componentK, distribution};
  for (fixtures::MethodSetSpec& s : d.methodSets) {
    for (const std::size_t slot : kTransportSlots) {  // the liquid's from the library
      s.codes[slot] = 1;
      s.slotBlock[slot] = 0;
    }
  }
  std::vector<correlation_testing::Record> pressures;
  for (std::int32_t i = 1; i <= 3; ++i) {
    pressures.push_back(correlation_testing::antoineRecord(i, 4.0, 650.0 + 150.0 * i, -20.0));
  }
  const std::vector<std::vector<double>> none{{0.0}, {0.0}, {0.0}};
  d.correlationSets = {
      fixtures::idealGasEnthalpySet(d.components),
      correlation_testing::setBlock(1001, pressures),
      correlation_testing::polynomialSetBlock(
          211, {{-8000.0, 40.0, 0.05}, {-15000.0, 90.0, 0.08}, {-20000.0, 120.0, 0.1}}),
      correlation_testing::polynomialSetBlock(903, {{15000.0}, {20000.0}, {25000.0}}),
      correlation_testing::polynomialSetBlock(1231, {{11.0}, {10.0}, {8.7}}),
      correlation_testing::polynomialSetBlock(216, {{170.0}, {190.0}, {210.0}}),
      correlation_testing::polynomialSetBlock(1221, {{0.10}, {0.11}, {0.12}}),
      correlation_testing::polynomialSetBlock(1222, {{2e-4}, {3e-4}, {4e-4}}),
      correlation_testing::polynomialSetBlock(1223, {{0.010}, {0.012}, {0.014}}),
      correlation_testing::polynomialSetBlock(1902, none),  // no component's K from it
      correlation_testing::polynomialSetBlock(1907, none)};
  exports_test::addSetStreams(d, kKindSets, 300.0, 500.0, {0.2, 0.5, 0.3});
  d.gdp[140] = switch41;
  d.gdp[144] = switch45;
  return d;
}

// One call of the table below and its answer's bits: VFLASH of a type, VPROPS of the liquid,
// or UFLSH type 1 after a type-1 VFLASH of the stream (UFLSH flashes in the set that call made
// current).
enum class Export { Vflash, Vprops, Uflsh };
struct KindCall {
  std::string stream;
  OrderState st;
  Export call = Export::Vflash;
  std::int32_t type = 1;
};

std::vector<unsigned char> bitsOf(const KindCall& c) {
  std::vector<unsigned char> out;
  const auto add = [&out](const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    out.insert(out.end(), b, b + n);
  };
  const auto addFlash = [&add](const exports_test::VflashCall& v) {
    const std::array<double, 11> r = v.results();
    add(&v.ierr, sizeof v.ierr);
    add(r.data(), sizeof r);
    for (const std::vector<double>* x : {&v.y, &v.x, &v.w})
      add(x->data(), x->size() * sizeof(double));
  };
  if (c.call == Export::Vprops) {
    const std::int32_t debug = 0, ncomp = 3, nprop = 9, liquid = 2;
    const double t = c.st.t, p = c.st.p * 1000.0;
    std::vector<double> z = c.st.z;
    std::array<double, 9> props{};
    std::int32_t ierr = -999;
    VPROPS(&debug, c.stream.data(), static_cast<std::int32_t>(c.stream.size()), &t, &p, z.data(),
           &liquid, &ncomp, &nprop, props.data(), &ierr);
    add(&ierr, sizeof ierr);
    add(props.data(), sizeof props);
    return out;
  }
  addFlash(
      exports_test::vflash(c.call == Export::Uflsh ? 1 : c.type, c.st.t, c.st.p, c.st.z, c.stream));
  if (c.call == Export::Uflsh) {
    const exports_test::VectorFlash u =
        exports_test::vectorFlash(c.st.z, static_cast<float>(c.st.t * 1.8 - 459.67),
                                  static_cast<float>(c.st.p / 6.894757), 1);
    add(&u.status, sizeof u.status);
    add(u.vap.data(), sizeof u.vap);
    add(u.k.data(), sizeof u.k);
  }
  return out;
}

// Calls a host gets wrong, made between the others: each is refused and leaves nothing.
void refusedCall(std::size_t which, const KindCall& c) {
  exports_test::VflashCall v;
  v.stream = c.stream;
  v.t = c.st.t;
  v.p = c.st.p * 1000.0;
  v.z = c.st.z;
  v.ncomp = 3;
  switch (which % 5) {
    case 0:
      v.t = std::numeric_limits<double>::quiet_NaN();
      break;
    case 1:
      v.ncomp = 4;
      break;
    case 2:
      v.type = 13;
      break;
    case 3:
      v.stream = "NO-SUCH";
      break;
    default:
      v.z[0] = -0.5;
      break;
  }
  EXPECT_NE(v.run().ierr, 0) << "refused call " << which % 5;
}

// Every set kind's calls, each alone after a fresh open, are the reference; then all of them in
// one open, alternated set by set forward and backward, a refused call before each, with the
// acid gas's four-set problem opened and flashed between the two halves (and the set-kind
// problem opened again after it): every answer is the one alone, bit for bit, on every route.
// The single-pass and fixed-K sets' first K-values were formed from phases without a
// composition, and so from the fugacities the flash before them left in the work space: a
// dew point moved by up to 2e-6 K relative, the flashes of switch 41 by more.
TEST_F(CallOrder, EverySetKindAnswersAsIfAlone) {
  struct Switches {
    std::int32_t s41, s45;
  };
  const std::vector<OrderState> states{{300.0, 500.0, {0.2, 0.5, 0.3}},
                                       {340.0, 1500.0, {0.5, 0.3, 0.2}}};
  const OrderState acid{200.0, 6000.0, {0.50, 0.05, 0.35, 0.10}};
  const Switches switches[] = {Switches{0, 0},    Switches{2, 0},  Switches{3, 0},
                               Switches{1000, 0}, Switches{-1, 0}, Switches{0, 1}};
  for (std::size_t si = 0; si < std::size(switches); ++si) {
    const Switches sw = switches[si];
    SCOPED_TRACE("switch 41 = " + std::to_string(sw.s41) + ", 45 = " + std::to_string(sw.s45));
    // Under the sanitizers, where each open and flash costs several times as much, the switches
    // take the two states in turn.
    std::vector<KindCall> calls;
    for (std::size_t set = 1; set <= kKindSets; ++set) {
      for (std::size_t j = 0; j < states.size(); ++j) {
        if (!testing_support::takesTurn(si, std::size(switches), j, states.size())) continue;
        const std::string stream = "SET" + std::to_string(set);
        for (const std::int32_t type : {1, 4, 5, 6, 7})
          calls.push_back({stream, states[j], Export::Vflash, type});
        calls.push_back({stream, states[j], Export::Vprops, 2});
        calls.push_back({stream, states[j], Export::Uflsh, 1});
      }
    }
    const fixtures::ProblemDescription kinds = setKinds(sw.s41, sw.s45);
    const fixtures::ProblemDescription four = fourSets(sw.s41, sw.s45, acid);
    std::vector<std::vector<unsigned char>> alone;
    for (const KindCall& c : calls) {
      openProblem(kinds);
      alone.push_back(bitsOf(c));
    }
    std::vector<exports_test::VflashCall> acidAlone;
    for (int set = 1; set <= kOrderSets; ++set) {
      openProblem(four);
      acidAlone.push_back(
          exports_test::vflash(1, acid.t, acid.p, acid.z, "FEED" + std::to_string(set)));
    }
    openProblem(kinds);
    int moved = 0, answered = 0;
    for (std::size_t i = 0; i < 2 * calls.size(); ++i) {
      // Forward over the table, then backward; set by set alternated in either.
      const std::size_t k = i < calls.size() ? i : 2 * calls.size() - 1 - i;
      if (i == calls.size()) {
        openProblem(four);
        for (int set = kOrderSets; set >= 1; --set) {
          const exports_test::VflashCall a =
              exports_test::vflash(1, acid.t, acid.p, acid.z, "FEED" + std::to_string(set));
          EXPECT_TRUE(exports_test::answeredAlike(a, acidAlone[static_cast<std::size_t>(set - 1)]))
              << "acid gas set " << set << " after the set kinds: " << summary(a);
        }
        openProblem(kinds);
      }
      refusedCall(i, calls[k]);
      if (bitsOf(calls[k]) == alone[k]) {
        std::int32_t status = 0;
        std::memcpy(&status, alone[k].data(), sizeof status);
        answered += status == 0 ? 1 : 0;
        continue;
      }
      if (++moved <= 10) {
        ADD_FAILURE() << calls[k].stream << ", call " << static_cast<int>(calls[k].call) << " type "
                      << calls[k].type << ", " << calls[k].st.t << " K"
                      << (i < calls.size() ? "" : ", backward") << ": not the answer alone";
      }
    }
    EXPECT_EQ(moved, 0);
    // A good share of the calls answer (a table of refusals would show nothing).
    EXPECT_GE(answered, static_cast<int>(calls.size()) / 2);
  }
}

// The acid gas with water of the four-set problem in three sets that all name liquid-liquid
// K-values: 1 Peng-Robinson, 2 Soave, 3 Peng-Robinson in single-pass K-value mode (the hundreds
// digit of the K-value option word), one stream FEEDn of each.
fixtures::ProblemDescription liquidLiquidSets(std::int32_t switch41) {
  constexpr std::int32_t kSinglePass = 100;
  const std::vector<double>& kij = fluid_systems::acidGasWithWater().kij;
  fixtures::ProblemDescription d = fourSets(switch41, 0, {300.0, 9000.0, {0.8, 0.1, 0.09, 0.01}});
  fixtures::MethodSetSpec singlePass = exports_test::threePhaseSet(kij);
  singlePass.name = "PR-VLLE-1P";
  singlePass.options[0] += kSinglePass;
  d.methodSets = {exports_test::threePhaseSet(kij),
                  exports_test::threePhaseSet(kij, fixtures::CubicForm::SoaveRedlichKwong),
                  singlePass};
  d.streams.resize(d.methodSets.size());
  return d;
}

// The single-pass set's two liquids of a wet sour gas at 190 K and 9000 kPa (about 1 % of the
// feed a water-rich liquid, the rest a hydrocarbon liquid), alone after a fresh open, and
// after flashes of the other liquid-liquid sets, split or not, and after such a flash, a close
// and an open of the same files: the same answer bit for bit. The least-squares three-phase
// flash ordered the liquids of a pair it took for one phase by the key components the last
// liquid-liquid split of any flash had left (which outlived the close), so the two liquids
// came back exchanged in the L and W words (0.0100004 and 0.9899996) once any set had split a
// liquid before. On every route the liquids come in one order, the water-rich liquid second.
TEST_F(CallOrder, LiquidsKeepTheirOrderAfterOtherSetsSplits) {
  const std::vector<double> z{0.8, 0.1, 0.09, 0.01};
  const auto singlePass = [&z] { return exports_test::vflash(1, 190.0, 9000.0, z, "FEED3"); };
  struct Before {
    const char* name;
    const char* stream;
    double t;       // K, of the flash before at 9000 kPa
    bool reopened;  // the problem closed and its files opened again after it
  };
  const Before befores[] = {{"Peng-Robinson, one liquid", "FEED1", 300.0, false},
                            {"Peng-Robinson, two liquids", "FEED1", 190.0, false},
                            {"Soave, one liquid", "FEED2", 300.0, false},
                            {"Soave, two liquids", "FEED2", 190.0, false},
                            {"Peng-Robinson, then a close and an open", "FEED1", 300.0, true}};
  int split = 0;
  for (const std::int32_t s41 : {0, 2, 3, 1000, -1}) {
    SCOPED_TRACE("switch 41 = " + std::to_string(s41));
    const fixtures::ProblemDescription d = liquidLiquidSets(s41);
    openProblem(d);
    const exports_test::VflashCall alone = singlePass();
    if (alone.ierr == 0 && alone.fl > 1e-3 && alone.fw > 1e-3) {
      ++split;
      // Every route reports the pair in one order: the hydrocarbon liquid first, the
      // water-rich liquid (the water component the key of liquid 2) in the W words.
      EXPECT_LT(alone.x[3], alone.w[3]) << "alone: " << summary(alone);
    }
    for (const Before& b : befores) {
      openProblem(d);
      exports_test::vflash(1, b.t, 9000.0, z, b.stream);
      if (b.reopened) {
        PACLOS();
        ASSERT_EQ(exports_test::openThroughExport(*dir_, d.name), 0);
      }
      const exports_test::VflashCall after = singlePass();
      EXPECT_TRUE(exports_test::answeredAlike(after, alone))
          << "after " << b.name << ": " << summary(after) << "; alone: " << summary(alone);
    }
  }
  // The state splits into two liquids on most routes (no order to keep otherwise).
  EXPECT_GE(split, 2);
}

// The Raoult's-law set of the four-set problem (set 4) given the Peng-Robinson equation for its
// liquid-liquid K-values: its own K-values are formed from no fugacity coefficient, while its
// liquid-liquid coefficients come from the equation and count a component the phase-type flags
// leave unmarked only once K-values were formed from fugacity coefficients (a flag the K-value
// engine kept from the open on, which any flash of the Peng-Robinson set raised, and which each
// flash of a stream now starts without). Alternated with the Peng-Robinson set: each state
// alone after a fresh open, after a flash of that set, and after a second one: the same bits,
// on every route.
TEST_F(CallOrder, SplitOfSimplifiedKValuesAnswersAsIfAlone) {
  constexpr std::size_t kLiquidLiquidSlot = 1;
  constexpr std::int32_t kPengRobinson = 102, kEquationBlock = 1;
  const std::vector<OrderState> states{{200.0, 6000.0, {0.50, 0.05, 0.35, 0.10}},
                                       {190.0, 9000.0, {0.8, 0.1, 0.09, 0.01}},
                                       {280.0, 4000.0, {0.4, 0.1, 0.3, 0.2}}};
  struct Switches {
    std::int32_t s41, s45;
  };
  int answered = 0;
  for (const Switches sw : {Switches{0, 0}, Switches{2, 0}, Switches{3, 0}, Switches{-1, 0},
                            Switches{1000, 0}, Switches{0, 1}}) {
    SCOPED_TRACE("switch 41 = " + std::to_string(sw.s41) + ", 45 = " + std::to_string(sw.s45));
    fixtures::ProblemDescription d = fourSets(sw.s41, sw.s45, states[0]);
    fixtures::MethodSetSpec& raoult = d.methodSets[3];
    raoult.codes[kLiquidLiquidSlot] = kPengRobinson;
    raoult.slotBlock[kLiquidLiquidSlot] = kEquationBlock;
    for (const OrderState& st : states) {
      const std::string where = std::to_string(st.t) + " K, " + std::to_string(st.p) + " kPa";
      openProblem(d);
      const exports_test::VflashCall alone = exports_test::vflash(1, st.t, st.p, st.z, "FEED4");
      answered += alone.ierr == 0 ? 1 : 0;
      openProblem(d);
      exports_test::vflash(1, st.t, st.p, st.z, "FEED1");
      const exports_test::VflashCall after = exports_test::vflash(1, st.t, st.p, st.z, "FEED4");
      EXPECT_TRUE(exports_test::answeredAlike(after, alone))
          << where << ", after the equation's set: " << summary(after)
          << "; alone: " << summary(alone);
      exports_test::vflash(1, st.t, st.p, st.z, "FEED1");
      const exports_test::VflashCall again = exports_test::vflash(1, st.t, st.p, st.z, "FEED4");
      EXPECT_TRUE(exports_test::answeredAlike(again, alone))
          << where << ", a second time: " << summary(again) << "; alone: " << summary(alone);
    }
  }
  // Most calls answer (refusals alike would show nothing).
  EXPECT_GE(answered, 9);
}

// The entropy a VFLASH of type 8 or 9 hands to the stream-vector flash belongs to the problem
// it was given in. In one open, UFLSH of types 8 and 9 flash to it; after a close and an open
// of the same files, or of another problem, they have none (status 6, every word 0.0), as in
// the first open of the process, until a VFLASH of type 8 or 9 gives one again. The entropy
// outlived the close, so that the same UFLSH call after an open answered from the state of
// whichever problem had been flashed before it (in that problem's units).
TEST_F(CallOrder, StreamVectorEntropyEndsWithItsProblem) {
  const OrderState st{280.0, 4000.0, {0.4, 0.1, 0.3, 0.2}};
  const auto tF = static_cast<float>(st.t * 1.8 - 459.67);
  const auto pPsia = static_cast<float>(st.p / 6.894757);
  const auto refusedForNoEntropy = [&](const char* when) {
    for (const std::int32_t type : {8, 9}) {
      const exports_test::VectorFlash v = exports_test::vectorFlash(st.z, tF, pPsia, type);
      EXPECT_EQ(v.status, 6) << when << ", type " << type;
      for (const float w : v.vap) EXPECT_EQ(w, 0.0F) << when << ", type " << type;
    }
  };
  const auto giveEntropy = [](const OrderState& at, const char* stream) {
    exports_test::VflashCall given = exports_test::vflash(1, at.t, at.p, at.z, stream);
    ASSERT_EQ(given.ierr, 0);
    given.type = 8;
    given.s = given.entropy();
    ASSERT_EQ(given.run().ierr, 0);
  };
  openProblem(fourSets(0, 0, st));
  refusedForNoEntropy("first open");
  giveEntropy(st, "FEED1");
  const exports_test::VectorFlash same = exports_test::vectorFlash(st.z, tF, pPsia, 8);
  EXPECT_EQ(same.status, 0);
  EXPECT_GT(same.k[0], 0.0F);
  PACLOS();
  ASSERT_EQ(exports_test::openThroughExport(*dir_, "setorder"), 0);
  refusedForNoEntropy("the same files opened again");
  const OrderState acid{213.0, 4500.0, {0.4989, 0.0988, 0.4023}};
  openProblem(acidGas({true, 2, 0}, acid));
  giveEntropy(acid, "FEED");
  openProblem(fourSets(0, 0, st));
  refusedForNoEntropy("after a flash of type 8 in another problem");
}

// UFLSH flashes in the set the last VFLASH or VPROPS made current. A call refused for its
// arguments before any flash (a type outside 1-12, an input that is no number, a component
// count or composition VPROPS cannot take) leaves that set as it was: UFLSH after it answers
// as after the Peng-Robinson flash alone, bit for bit, not in the Raoult's-law set of the
// stream the refused call named (as it did for every refusal made after the stream's set had
// been made current). A flash of that stream that runs does move UFLSH to its set.
TEST_F(CallOrder, RefusedCallsLeaveTheSetOfTheNextVectorFlash) {
  const OrderState st{280.0, 4000.0, {0.4, 0.1, 0.3, 0.2}};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto vflashOf = [&](std::int32_t type, double t, double h) {
    exports_test::VflashCall v;
    v.stream = "FEED4";
    v.type = type;
    v.t = t;
    v.p = st.p * 1000.0;
    v.h = h;
    v.z = st.z;
    v.ncomp = 4;
    return v.run().ierr;
  };
  const auto vpropsAt = [&](std::vector<double> z, std::int32_t ncomp, double t, double p) {
    const std::int32_t debug = 0, liquid = 2, nprop = 9;
    std::array<double, 9> props{};
    std::int32_t ierr = 0;
    VPROPS(&debug, "FEED4", 5, &t, &p, z.data(), &liquid, &ncomp, &nprop, props.data(), &ierr);
    return ierr;
  };
  const auto vpropsOf = [&](std::vector<double> z, std::int32_t ncomp) {
    return vpropsAt(std::move(z), ncomp, st.t, st.p * 1000.0);
  };
  struct Refused {
    const char* what;
    std::function<std::int32_t()> call;
    std::int32_t status;
  };
  const std::vector<Refused> refused{
      {"VFLASH, a temperature that is no number", [&] { return vflashOf(1, nan, 0.0); }, -101},
      {"VFLASH of type 13", [&] { return vflashOf(13, st.t, 0.0); }, -102},
      {"VFLASH of type 3, an enthalpy that is no number", [&] { return vflashOf(3, st.t, nan); },
       -101},
      {"VPROPS, one component too many",
       [&] {
         return vpropsOf({0.4, 0.1, 0.3, 0.2, 0.1}, 5);
       },
       -4},
      {"VPROPS, an amount that is no number",
       [&] {
         return vpropsOf({nan, 0.1, 0.3, 0.2}, 4);
       },
       -1},
      {"VPROPS, a negative amount",
       [&] {
         return vpropsOf({0.5, -0.1, 0.3, 0.3}, 4);
       },
       -401},
      {"VPROPS, a temperature that is no number",
       [&] {
         return vpropsAt(st.z, 4, nan, st.p * 1000.0);
       },
       -401},
      {"VPROPS, a pressure below 0",
       [&] {
         return vpropsAt(st.z, 4, st.t, -st.p * 1000.0);
       },
       -401}};
  const auto tF = static_cast<float>(st.t * 1.8 - 459.67);
  const auto pPsia = static_cast<float>(st.p / 6.894757);
  const auto afterSet1 = [&](const std::function<void()>& between) {
    openProblem(fourSets(0, 0, st));
    EXPECT_EQ(exports_test::vflash(1, st.t, st.p, st.z, "FEED1").ierr, 0);
    between();
    return exports_test::vectorFlash(st.z, tF, pPsia, 1);
  };
  const exports_test::VectorFlash alone = afterSet1([] {});
  ASSERT_EQ(alone.status, 0);
  for (const Refused& r : refused) {
    const exports_test::VectorFlash v = afterSet1([&] { EXPECT_EQ(r.call(), r.status) << r.what; });
    EXPECT_TRUE(sameVector(v, alone)) << r.what;
  }
  const exports_test::VectorFlash moved = afterSet1([&] { EXPECT_EQ(vflashOf(1, st.t, 0.0), 0); });
  EXPECT_FALSE(sameVector(moved, alone));
}

}  // namespace call_order
