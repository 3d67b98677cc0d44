// Answers that do not depend on the problems opened before them nor on the method sets flashed
// before them: problems of 3, 9 and 51 components opened one after another in one process,
// each holding method sets of every kind side by side (an equation with and without
// liquid-liquid K-values, Peng-Robinson and Soave, free water decanted, single-pass K-values,
// the Benedict-Webb-Rubin equation with and without pair coefficients and the
// corresponding-states one, which the answer check does not model, a set refused for its K-value
// code and one refused for a parameter block too short for the components), with calls a host gets
// wrong between the others. Every answer of VFLASH, VPROPS and UFLSH is compared bit for bit with
// the same call made first in a freshly opened problem (regression values of the library itself).
//
// The problems: ethane / n-butane / water (pair coefficients 0.01, 0.5, 0.5) with the two
// hydrocarbons split into identical copies (water kept once, last), so that the larger problems
// hold the same fluid.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "services/services.hpp"
#include "support/instrumented_turns.hpp"
#include "support/test_support.hpp"
#include "thermo/pure/pure_test_support.hpp"
#include "vendrakol.h"

namespace call_order_sizes {

// The wet gas: names, packed pair coefficients (2-1, 3-1, 3-2).
const std::array<const char*, 3> kSizedBase = {"ETHANE", "N-BUTANE", "WATER"};
const std::array<double, 3> kSizedBaseKij = {0.01, 0.5, 0.5};

// The base component of each of N components: the two hydrocarbons dealt in turn, water last.
std::vector<std::size_t> copiesOf(std::size_t n) {
  std::vector<std::size_t> of;
  for (std::size_t c = 0; c + 1 < n; ++c) of.push_back(c % 2);
  of.push_back(2);
  return of;
}

// The packed pair coefficients of the copies (0 between copies of one component).
std::vector<double> copiedKij(const std::vector<std::size_t>& of) {
  const auto k = [](std::size_t i, std::size_t j) {
    if (i == j) return 0.0;
    if (i < j) std::swap(i, j);
    return kSizedBaseKij[i * (i - 1) / 2 + j];
  };
  std::vector<double> out;
  for (std::size_t i = 1; i < of.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) out.push_back(k(of[i], of[j]));
  }
  return out;
}

// The base feed ZB spread over the copies of N components.
std::vector<double> copiedFeed(std::size_t n, const std::array<double, 3>& zb) {
  const std::vector<std::size_t> of = copiesOf(n);
  std::array<double, 3> copies{};
  for (const std::size_t c : of) copies[c] += 1.0;
  std::vector<double> z;
  for (const std::size_t c : of) z.push_back(zb[c] / copies[c]);
  return z;
}

// The method sets, one stream SETn each, in this order.
enum SizedSet : std::size_t {
  kPrLiquids = 1,
  kSoavePlain,
  kFreeWater,
  kSinglePassLiquids,
  kBwr,
  kBwrPairs,
  kCorrespondingStates,
  kRefusedCode,
  kShortBlock,
  kSizedSets = kShortBlock
};

fixtures::ProblemDescription sizedProblem(std::size_t n, std::int32_t switch41,
                                          std::int32_t switch45) {
  const std::vector<std::size_t> of = copiesOf(n);
  fixtures::ProblemDescription d;
  d.name = "sized" + std::to_string(n);
  for (std::size_t i = 0; i < n; ++i) {
    fixtures::ComponentSpec c = fixtures::publishedComponent(kSizedBase[of[i]]);
    if (n != kSizedBase.size()) c.name = c.name.substr(0, 10) + " " + std::to_string(i + 1);
    d.components.push_back(c);
  }
  d.waterComponent = static_cast<std::int32_t>(n);
  const std::vector<double> kij = copiedKij(of);
  const auto withoutLiquidLiquid = [](fixtures::MethodSetSpec s) {
    s.codes[1] = services::IMISS;
    s.slotBlock[1] = 0;
    return s;
  };
  const fixtures::MethodSetSpec pr = exports_test::threePhaseSet(kij);
  fixtures::MethodSetSpec freeWater = withoutLiquidLiquid(pr);
  freeWater.name = "PR-FW";
  freeWater.options[0] += 100000;  // decant free water of the component in header word 1
  freeWater.header[0] = static_cast<std::int32_t>(n);
  freeWater.header[4] = 0;
  fixtures::MethodSetSpec singlePass = pr;
  singlePass.name = "PR-LL-1P";
  singlePass.options[0] += 100;  // the hundreds digit: single-pass K-values
  // The K-values over a cubic block of one component fewer than the problem's.
  fixtures::MethodSetSpec shortBlock = pr;
  shortBlock.name = "PR-SHORT";
  shortBlock.parameterBlocks.push_back([](const std::vector<fixtures::ComponentSpec>& c) {
    return fixtures::cubicParameterBlock(102, fixtures::CubicForm::PengRobinson,
                                         {c.begin(), c.end() - 1});
  });
  shortBlock.slotBlock[0] = static_cast<std::int32_t>(shortBlock.parameterBlocks.size());
  // The Benedict-Webb-Rubin equation with the pair coefficients (the other set has none).
  fixtures::MethodSetSpec bwrPairs = fixtures::equationOfStateSet("BWR-K", 110);
  bwrPairs.parameterBlocks.at(0) = [kij](const std::vector<fixtures::ComponentSpec>& c) {
    return fixtures::starlingBlock(c, kij);
  };
  d.methodSets = {
      pr,
      withoutLiquidLiquid(exports_test::threePhaseSet(kij, fixtures::CubicForm::SoaveRedlichKwong)),
      freeWater,
      singlePass,
      fixtures::equationOfStateSet("BWR", 110),
      bwrPairs,
      fixtures::equationOfStateSet("CS", 204),
      fixtures::equationOfStateSet("LK", 211),  // no fugacity route: refused
      shortBlock};
  for (fixtures::MethodSetSpec& s : d.methodSets) {
    for (const std::size_t slot : {11, 13, 15}) {  // the liquid's transport from the library
      s.codes[slot] = 1;
      s.slotBlock[slot] = 0;
    }
  }
  // Test inputs of the right size, not property data: ideal-gas enthalpies, vapour pressures
  // log10(P/bar) = 5.1 - B/(T - 40), liquid enthalpies, heats of vaporisation, liquid
  // densities, vapour entropies, and the liquid's conductivity, viscosity and surface tension.
  constexpr std::array<double, 3> kAntoineB = {700.0, 1000.0, 1700.0};
  std::vector<correlation_testing::Record> pressures;
  std::vector<std::vector<double>> idealGas, liquidH, vaporisation, densities, entropies,
      conductivities, viscosities, tensions;
  for (std::size_t i = 0; i < n; ++i) {
    const double c = static_cast<double>(of[i]);
    pressures.push_back(correlation_testing::antoineRecord(static_cast<std::int32_t>(i + 1), 5.1,
                                                           kAntoineB[of[i]], -40.0));
    idealGas.push_back({0.0, 30.0 + 10.0 * c, 0.01});
    liquidH.push_back({-8000.0 - 4000.0 * c, 40.0 + 20.0 * c, 0.05});
    vaporisation.push_back({15000.0 + 5000.0 * c});
    densities.push_back({11.0 + c});
    entropies.push_back({170.0 + 10.0 * c});
    conductivities.push_back({0.10 + 0.01 * c});
    viscosities.push_back({2e-4 + 1e-4 * c});
    tensions.push_back({0.010 + 0.002 * c});
  }
  d.correlationSets = {correlation_testing::polynomialSetBlock(110, idealGas),
                       correlation_testing::setBlock(1001, pressures),
                       correlation_testing::polynomialSetBlock(211, liquidH),
                       correlation_testing::polynomialSetBlock(903, vaporisation),
                       correlation_testing::polynomialSetBlock(1231, densities),
                       correlation_testing::polynomialSetBlock(216, entropies),
                       correlation_testing::polynomialSetBlock(1221, conductivities),
                       correlation_testing::polynomialSetBlock(1222, viscosities),
                       correlation_testing::polynomialSetBlock(1223, tensions)};
  exports_test::addSetStreams(d, kSizedSets, 390.0, 5500.0, copiedFeed(n, {0.25, 0.25, 0.5}));
  d.gdp[140] = switch41;
  d.gdp[144] = switch45;
  return d;
}

// One call: VFLASH of TYPE, VPROPS of the liquid, or UFLSH type 1 after a type-1 VFLASH of the
// stream (UFLSH flashes in the set the last VFLASH made current).
enum class SizedExport { Vflash, Vprops, Uflsh };
struct SizedCall {
  std::string stream;
  SizedExport call = SizedExport::Vflash;
  std::int32_t type = 1;
  double t = 0.0, p = 0.0;  // K, kPa
  std::vector<double> z;
};

void appendBytes(std::vector<unsigned char>& out, const void* p, std::size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  out.insert(out.end(), b, b + n);
}

// The bits of everything CALL answers, its status first.
std::vector<unsigned char> answerBits(const SizedCall& c) {
  std::vector<unsigned char> out;
  const auto n = static_cast<std::int32_t>(c.z.size());
  if (c.call == SizedExport::Vprops) {
    const std::int32_t debug = 0, nprop = 9, liquid = 2;
    const double t = c.t, p = c.p * 1000.0;
    std::vector<double> z = c.z;
    std::array<double, 9> props{};
    std::int32_t ierr = -999;
    VPROPS(&debug, c.stream.data(), static_cast<std::int32_t>(c.stream.size()), &t, &p, z.data(),
           &liquid, &n, &nprop, props.data(), &ierr);
    appendBytes(out, &ierr, sizeof ierr);
    appendBytes(out, props.data(), sizeof props);
    return out;
  }
  exports_test::VflashCall v;
  v.stream = c.stream;
  v.type = c.call == SizedExport::Uflsh ? 1 : c.type;
  v.t = c.t;
  v.p = c.p * 1000.0;
  v.vfrac = 0.5;
  v.z = c.z;
  v.ncomp = n;
  v.run();
  const std::array<double, 11> r = v.results();
  appendBytes(out, &v.ierr, sizeof v.ierr);
  appendBytes(out, r.data(), sizeof r);
  for (const std::vector<double>* x : {&v.y, &v.x, &v.w}) {
    appendBytes(out, x->data(), x->size() * sizeof(double));
  }
  if (c.call == SizedExport::Uflsh) {
    const std::int32_t type = 1;
    std::vector<float> feed(10 + c.z.size(), 0.0F);
    feed[0] = 1.0F;
    feed[1] = static_cast<float>(c.t * 1.8 - 459.67);       // F
    feed[2] = static_cast<float>(c.p / 6.894757293168361);  // psia
    for (std::size_t i = 0; i < c.z.size(); ++i) feed[10 + i] = static_cast<float>(c.z[i]);
    std::vector<float> vap(feed.size()), liq(feed.size()), wat(feed.size()), k(c.z.size());
    std::int32_t status = -999;
    UFLSH(feed.data(), vap.data(), liq.data(), wat.data(), k.data(), &type, &status);
    appendBytes(out, &status, sizeof status);
    for (const std::vector<float>* x : {&vap, &liq, &wat, &k}) {
      appendBytes(out, x->data(), x->size() * sizeof(float));
    }
  }
  return out;
}

// A call a host gets wrong (a temperature that is no number, one component too many, a
// negative amount, a stream the problem does not hold), made on CALL's stream: refused.
void wrongCall(std::size_t which, const SizedCall& c) {
  exports_test::VflashCall v;
  v.stream = c.stream;
  v.t = c.t;
  v.p = c.p * 1000.0;
  v.z = c.z;
  v.ncomp = static_cast<std::int32_t>(c.z.size());
  switch (which % 4) {
    case 0:
      v.t = std::numeric_limits<double>::quiet_NaN();
      break;
    case 1:
      v.ncomp += 1;
      break;
    case 2:
      v.z[0] = -0.5;
      break;
    default:
      v.stream = "NO-SUCH";
      break;
  }
  EXPECT_NE(v.run().ierr, 0) << "wrong call " << which % 4 << " on " << c.stream;
}

// The calls of the problem of N components: on every set's stream a flash at two states of
// the base feeds; with few components also its dew point and the temperature of half vapour,
// the liquid's properties and UFLSH. The 51 components' problem takes the flash alone, on the
// sets the check models and one it does not; under the sanitizers, where each of its flashes
// costs several times as much, at one of the two states, the ROUTE (of two) taking them in turn.
std::vector<SizedCall> sizedCalls(std::size_t n, std::size_t route) {
  struct State {
    double t, p;
    std::array<double, 3> z;
  };
  const std::array<State, 2> states{State{390.0, 5500.0, {0.25, 0.25, 0.5}},
                                    State{360.0, 4500.0, {0.125, 0.5, 0.375}}};
  const bool many = n > 10;
  std::vector<SizedCall> calls;
  for (std::size_t set = 1; set <= kSizedSets; ++set) {
    if (many && set != kPrLiquids && set != kSoavePlain && set != kBwr && set != kBwrPairs &&
        set != kShortBlock) {
      continue;
    }
    const std::string stream = "SET" + std::to_string(set);
    for (std::size_t j = 0; j < states.size(); ++j) {
      const State& st = states[j];
      if (many && !testing_support::takesTurn(route, 2, j, states.size())) continue;
      const std::vector<double> z = copiedFeed(n, st.z);
      calls.push_back({stream, SizedExport::Vflash, 1, st.t, st.p, z});
      if (many) continue;
      calls.push_back({stream, SizedExport::Vflash, 5, st.t, st.p, z});
      calls.push_back({stream, SizedExport::Vflash, 12, st.t, st.p, z});
      calls.push_back({stream, SizedExport::Vprops, 2, st.t, st.p, z});
      calls.push_back({stream, SizedExport::Uflsh, 1, st.t, st.p, z});
    }
  }
  return calls;
}

class CallOrderSizes : public ::testing::Test {
 protected:
  // Opens the problem of N components on the switches' route (built once).
  void openSized(std::size_t n, std::int32_t switch41, std::int32_t switch45) {
    PACLOS();
    const std::string key =
        std::to_string(n) + "-" + std::to_string(switch41) + "-" + std::to_string(switch45);
    std::unique_ptr<testing_support::TempDir>& dir = dirs_[key];
    const fixtures::ProblemDescription d = sizedProblem(n, switch41, switch45);
    if (!dir) {
      dir = std::make_unique<testing_support::TempDir>();
      fixtures::buildProblem(dir->path(), d);
    }
    ASSERT_EQ(exports_test::openThroughExport(*dir, d.name), 0) << key;
  }
  void TearDown() override { PACLOS(); }

  testing_support::StopThrows stop_;
  std::map<std::string, std::unique_ptr<testing_support::TempDir>> dirs_;
};

// Each call alone after a fresh open of its problem is the reference. Then in one process the
// problems of 51, 3 and 9 components and again 3, each opened once: its calls forward, every
// set after the others, a wrong call before each, then backward; every answer is the one
// alone, bit for bit. On the three-phase flash's route (41 = 2) and the Gibbs flash's (45 = 1).
TEST_F(CallOrderSizes, ProblemsOfEverySizeAndSetKindAnswerAsIfAlone) {
  struct Route {
    std::int32_t s41, s45;
  };
  const std::array<std::size_t, 3> sizes{3, 9, 51};
  const Route routes[] = {Route{2, 0}, Route{0, 1}};
  for (std::size_t ri = 0; ri < std::size(routes); ++ri) {
    const Route route = routes[ri];
    SCOPED_TRACE("switch 41 = " + std::to_string(route.s41) +
                 ", 45 = " + std::to_string(route.s45));
    std::map<std::size_t, std::vector<SizedCall>> calls;
    std::map<std::size_t, std::vector<std::vector<unsigned char>>> alone;
    for (const std::size_t n : sizes) {
      calls[n] = sizedCalls(n, ri);
      for (const SizedCall& c : calls[n]) {
        openSized(n, route.s41, route.s45);
        alone[n].push_back(answerBits(c));
        std::int32_t status = 0;
        std::memcpy(&status, alone[n].back().data(), sizeof status);
        // The two refused sets are refused on every call, alone too.
        if (c.stream == "SET" + std::to_string(kRefusedCode) ||
            c.stream == "SET" + std::to_string(kShortBlock)) {
          EXPECT_NE(status, 0) << n << " components, " << c.stream;
        }
      }
    }
    int moved = 0, answered = 0;
    std::size_t wrongs = 0;
    for (const std::size_t n : {51, 3, 9, 3}) {
      openSized(n, route.s41, route.s45);
      const std::vector<SizedCall>& cs = calls[n];
      for (std::size_t i = 0; i < 2 * cs.size(); ++i) {
        const std::size_t k = i < cs.size() ? i : 2 * cs.size() - 1 - i;
        wrongCall(wrongs++, cs[k]);
        const std::vector<unsigned char>& then = alone[n][k];
        std::int32_t status = 0;
        std::memcpy(&status, then.data(), sizeof status);
        answered += status == 0 ? 1 : 0;
        if (answerBits(cs[k]) == then) continue;
        if (++moved <= 10) {
          ADD_FAILURE() << n << " components, " << cs[k].stream << ", call "
                        << static_cast<int>(cs[k].call) << " type " << cs[k].type << " at "
                        << cs[k].t << " K" << (i < cs.size() ? "" : ", backward")
                        << ": not the answer alone (status alone " << status << ")";
        }
      }
    }
    EXPECT_EQ(moved, 0);
    // Most calls answer (a table of refusals would show nothing).
    EXPECT_GE(answered, static_cast<int>(calls[3].size() + calls[9].size()));
  }
}

}  // namespace call_order_sizes
