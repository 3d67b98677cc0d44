// Problems of many components in every kind of method set the fixtures build, through every
// VFLASH type, VPROPS and UFLSH: three components each split into identical copies (a free
// water set keeps its one water), so that every answer is the three components' answer with
// each component's amount in a phase shared among its copies as in the feed. No call ends the
// process (the shared library's stop ends this program; a stop that throws is reported as the
// call's), and each answers with the three components' status
// and, for status 0, their temperature, pressure, phase fractions, lumped phases and
// properties. Entropies are not compared: the copies are species of their own, whose ideal
// mixing adds R ln(copies) of each component to a phase's entropy.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "support/test_support.hpp"
#include "thermo/pure/pure_test_support.hpp"
#include "vendrakol.h"

namespace {

// The copies of a problem: the base component each of its components copies.
struct CopyMap {
  std::vector<std::size_t> of;
  std::size_t base = 0;  // base components
};

// N components: the copied base components (COPIED) dealt in turn, those not copied once each
// at the end.
CopyMap copyMap(const std::vector<bool>& copied, std::size_t n) {
  CopyMap m;
  m.base = copied.size();
  std::vector<std::size_t> dealt, single;
  for (std::size_t c = 0; c < copied.size(); ++c) (copied[c] ? dealt : single).push_back(c);
  const std::size_t many = n - single.size();
  for (std::size_t c = 0; c < many; ++c) m.of.push_back(dealt[c % dealt.size()]);
  for (const std::size_t c : single) m.of.push_back(c);
  return m;
}

// Inputs of the test, not property data, per base component: Antoine constants B of
// log10(P/bar) = 4 - B/(T - 20), liquid enthalpies, heats of vaporisation, liquid molar
// densities, vapour entropies, liquid transport properties, Wilson energies and volumes, and
// the Chao-Seader liquid volumes (cm3/mol) and solubility parameters ((cal/cm3)^0.5) of
// the correlation K-values (K. C. Chao, J. D. Seader, AIChE J. 7 (1961) 598).
const std::array<double, 3> kAntoineB = {800.0, 950.0, 1100.0};
const std::vector<std::vector<double>> kLiquidH = {
    {-8000.0, 40.0, 0.05}, {-15000.0, 90.0, 0.08}, {-20000.0, 120.0, 0.1}};
const std::vector<std::vector<double>> kVaporisation = {{15000.0}, {20000.0}, {25000.0}};
const std::vector<std::vector<double>> kDensities = {{11.0}, {10.0}, {8.7}};
const std::vector<std::vector<double>> kVapourEntropies = {{170.0}, {190.0}, {210.0}};
const std::vector<std::vector<double>> kConductivities = {{0.10}, {0.11}, {0.12}};
const std::vector<std::vector<double>> kViscosities = {{2e-4}, {3e-4}, {4e-4}};
const std::vector<std::vector<double>> kSurfaceTensions = {{0.010}, {0.012}, {0.014}};
const double kWilsonA[3][3] = {{0.0, 900.0, 1400.0}, {-200.0, 0.0, 700.0}, {600.0, 300.0, 0.0}};
const std::array<double, 3> kWilsonVolumes = {0.052, 0.0756, 0.1161};
const std::array<double, 3> kChaoSeaderVolume = {84.0, 101.4, 116.1};
const std::array<double, 3> kChaoSeaderDelta = {6.40, 6.73, 7.02};

// Each copy's row of a per-component table of the base components.
std::vector<std::vector<double>> perCopy(const std::vector<std::vector<double>>& base,
                                         const CopyMap& m) {
  std::vector<std::vector<double>> out;
  for (const std::size_t c : m.of) out.push_back(base[c]);
  return out;
}

// Wilson's block of the copies: A between copies of one component 0 (an ideal pair).
fixtures::MethodBlock wilsonBlockOf(const CopyMap& m) {
  fixtures::MethodBlock b;
  const std::size_t n = m.of.size();
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t i = 0; i < n; ++i) b.reals.push_back(kWilsonA[m.of[i]][m.of[j]]);
  }
  for (const std::size_t c : m.of) b.reals.push_back(kWilsonVolumes[c]);
  b.integers = {0, 0, 0, -1, 1, 0};
  b.reals2.assign(2 * n * n + 1, 0.0);
  return b;
}

// The correlation K-value block (methods 103 to 120): class 10 (no methane class), sqrt(a),
// b of the Redlich-Kwong equation, omega, Tc, Pc, the liquid volume and the solubility
// parameter twice.
fixtures::MethodBlock correlationBlockOf(const CopyMap& m,
                                         const std::vector<fixtures::ComponentSpec>& c) {
  constexpr double kR = 8.314471;
  const double omegaA = 1.0 / (9.0 * (std::cbrt(2.0) - 1.0));
  const double omegaB = (std::cbrt(2.0) - 1.0) / 3.0;
  const std::size_t n = m.of.size();
  fixtures::MethodBlock b;
  b.integers.assign(n, 10);
  b.reals.assign(8 * n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    const double tc = c[i].criticalTemperature, pc = c[i].criticalPressure;
    const std::array<double, 8> v{std::sqrt(omegaA * kR * kR * tc * tc / pc),
                                  omegaB * kR * tc / pc,
                                  c[i].acentricFactor,
                                  tc,
                                  pc,
                                  kChaoSeaderVolume[m.of[i]] / 1000.0,
                                  kChaoSeaderDelta[m.of[i]],
                                  kChaoSeaderDelta[m.of[i]]};
    for (std::size_t r = 0; r < v.size(); ++r) b.reals[r * n + i] = v[r];
  }
  return b;
}

// Slots (0-based) of the sets.
constexpr std::size_t kKValueSlot = 0, kLiquidViscositySlot = 11, kLiquidConductivitySlot = 13,
                      kSurfaceTensionSlot = 15, kVapourFugacitySlot = 16;
constexpr std::int32_t kIdealVapour = 107;

// A kind of method set: its base components (those not COPIED kept once), the set built for
// the copies, and a state of two phases.
struct SetKind {
  const char* name;
  std::vector<std::string> base;
  std::vector<bool> copied;
  std::function<fixtures::MethodSetSpec(const CopyMap&)> set;
  double t, p;  // K, kPa
  std::vector<double> z;
  std::int32_t waterComponent = 0;  // of the base components (1-based), for a free-water set
  bool refused = false;             // every call refuses the set
};

fixtures::MethodSetSpec withLibraryTransport(fixtures::MethodSetSpec s) {
  for (const std::size_t slot : {kLiquidViscositySlot, kLiquidConductivitySlot, kSurfaceTensionSlot}) {
    s.codes[slot] = 1;
    s.slotBlock[slot] = 0;
  }
  return s;
}

fixtures::MethodSetSpec idealVapourWith(fixtures::MethodSetSpec s, std::int32_t code,
                                        std::int32_t option) {
  s.codes[kKValueSlot] = code;
  s.options[kKValueSlot] = option;
  s.slotBlock[kKValueSlot] = 0;
  s.codes[kVapourFugacitySlot] = kIdealVapour;
  s.slotBlock[kVapourFugacitySlot] = 0;
  return s;
}

const std::vector<SetKind>& setKinds() {
  const std::vector<std::string> light = {"PROPANE", "N-BUTANE", "N-PENTANE"};
  static const std::vector<SetKind> kinds{
      {"Soave-Redlich-Kwong", light, {true, true, true},
       [](const CopyMap&) { return withLibraryTransport(fixtures::equationOfStateSet("SRK", 101)); },
       330.0, 550.0, {0.2, 0.5, 0.3}},
      {"Peng-Robinson shifted", light, {true, true, true},
       [](const CopyMap&) { return withLibraryTransport(fixtures::equationOfStateSet("PRS", 124)); },
       330.0, 550.0, {0.2, 0.5, 0.3}},
      {"Benedict-Webb-Rubin", light, {true, true, true},
       [](const CopyMap&) { return withLibraryTransport(fixtures::equationOfStateSet("BWR", 110)); },
       330.0, 550.0, {0.2, 0.5, 0.3}},
      {"corresponding states", light, {true, true, true},
       [](const CopyMap&) { return withLibraryTransport(fixtures::equationOfStateSet("CS", 204)); },
       330.0, 550.0, {0.2, 0.5, 0.3}},
      // A corresponding-states code of the enthalpies and densities alone named for the
      // K-values: no fugacity route, the set refused by every call (it ended the process).
      {"enthalpy code for the K-values", light, {true, true, true},
       [](const CopyMap&) { return withLibraryTransport(fixtures::equationOfStateSet("LK", 211)); },
       330.0, 550.0, {0.2, 0.5, 0.3}, 0, true},
      {"Raoult's law", light, {true, true, true},
       [](const CopyMap&) {
         return withLibraryTransport(
             idealVapourWith(fixtures::equationOfStateSet("RAOULT", 102), 1, 2));
       },
       300.0, 300.0, {0.2, 0.5, 0.3}},
      {"Wilson activity", light, {true, true, true},
       [](const CopyMap& m) {
         fixtures::MethodSetSpec s =
             idealVapourWith(fixtures::equationOfStateSet("WILSON", 102), 404, 104);
         s.parameterBlocks.push_back(
             [m](const std::vector<fixtures::ComponentSpec>&) { return wilsonBlockOf(m); });
         s.slotBlock[kKValueSlot] = static_cast<std::int32_t>(s.parameterBlocks.size());
         return withLibraryTransport(s);
       },
       300.0, 400.0, {0.2, 0.5, 0.3}},
      {"correlation K-values", light, {true, true, true},
       [](const CopyMap& m) {
         fixtures::MethodSetSpec s = fixtures::equationOfStateSet("CHAO", 102);
         s.codes[kKValueSlot] = 103;
         s.options[kKValueSlot] = 2;
         s.parameterBlocks.push_back([m](const std::vector<fixtures::ComponentSpec>& c) {
           return correlationBlockOf(m, c);
         });
         s.slotBlock[kKValueSlot] = static_cast<std::int32_t>(s.parameterBlocks.size());
         return withLibraryTransport(s);
       },
       330.0, 550.0, {0.2, 0.5, 0.3}},
      {"user-added K-values on the older record", light, {true, true, true},
       [](const CopyMap&) {
         // The sample K = Psat/P (method 902), its user data carrying the sample signature.
         fixtures::MethodSetSpec s = fixtures::equationOfStateSet("USER-K", 102);
         s.codes[kKValueSlot] = 902;
         s.parameterBlocks.push_back([](const std::vector<fixtures::ComponentSpec>&) {
           fixtures::MethodBlock b;
           b.reals.assign(3000, 1234.0);
           return b;
         });
         s.slotBlock[kKValueSlot] = static_cast<std::int32_t>(s.parameterBlocks.size());
         return withLibraryTransport(s);
       },
       300.0, 300.0, {0.2, 0.5, 0.3}},
      {"free water", {"PROPANE", "N-PENTANE", "WATER"}, {true, true, false},
       [](const CopyMap& m) {
         fixtures::MethodSetSpec s = fixtures::equationOfStateSet("PR-WATER", 102);
         s.options[kKValueSlot] += 100000;  // decant free water
         s.header[0] = static_cast<std::int32_t>(m.of.size());
         s.header[4] = 0;
         return withLibraryTransport(s);
       },
       360.0, 700.0, {0.3, 0.5, 0.2}, 3},
  };
  return kinds;
}

// The problem of KIND's set on the components of M, with every correlation set the routes
// read, the diagnostic switch 41 at SWITCH41.
fixtures::ProblemDescription problemOf(const SetKind& kind, const CopyMap& m,
                                       std::int32_t switch41) {
  fixtures::ProblemDescription d;
  d.name = "copies";
  for (std::size_t i = 0; i < m.of.size(); ++i) {
    fixtures::ComponentSpec c = fixtures::publishedComponent(kind.base[m.of[i]]);
    if (m.of.size() != m.base) c.name = c.name.substr(0, 10) + " " + std::to_string(i + 1);
    d.components.push_back(c);
  }
  d.methodSets = {kind.set(m)};
  if (kind.waterComponent > 0) d.waterComponent = static_cast<std::int32_t>(m.of.size());
  std::vector<correlation_testing::Record> pressures;
  std::vector<std::vector<double>> idealGas;
  for (std::size_t i = 0; i < m.of.size(); ++i) {
    pressures.push_back(correlation_testing::antoineRecord(static_cast<std::int32_t>(i + 1), 4.0,
                                                           kAntoineB[m.of[i]], -20.0));
    idealGas.push_back({0.0, 60.0 + 20.0 * static_cast<double>(m.of[i]), 0.02});
  }
  constexpr std::int32_t kIdealGasEnthalpy = 110;
  d.correlationSets = {correlation_testing::polynomialSetBlock(kIdealGasEnthalpy, idealGas),
                       correlation_testing::setBlock(1001, pressures),
                       correlation_testing::polynomialSetBlock(211, perCopy(kLiquidH, m)),
                       correlation_testing::polynomialSetBlock(903, perCopy(kVaporisation, m)),
                       correlation_testing::polynomialSetBlock(1231, perCopy(kDensities, m)),
                       correlation_testing::polynomialSetBlock(216, perCopy(kVapourEntropies, m)),
                       correlation_testing::polynomialSetBlock(1221, perCopy(kConductivities, m)),
                       correlation_testing::polynomialSetBlock(1222, perCopy(kViscosities, m)),
                       correlation_testing::polynomialSetBlock(1223, perCopy(kSurfaceTensions, m))};
  std::vector<double> z;
  std::vector<double> copies(m.base, 0.0);
  for (const std::size_t c : m.of) copies[c] += 1.0;
  for (const std::size_t c : m.of) z.push_back(kind.z[c] / copies[c]);
  d.streams = {exports_test::feedStream(kind.t, kind.p, z)};
  d.gdp[140] = switch41;
  return d;
}

// What one call answered: its status and its results lumped on the base components.
struct Answer {
  std::string call;
  std::int32_t status = -999;
  std::vector<double> values;  // T, P, fractions, lumped phases, properties
  std::vector<std::size_t> entropies;  // the places of entropies among the values
  std::string stopped;         // the stop's message, when the call ended the run
};

std::vector<double> lumpedPhase(const std::vector<double>& x, const CopyMap& m) {
  std::vector<double> out(m.base, 0.0);
  for (std::size_t i = 0; i < m.of.size() && i < x.size(); ++i) out[m.of[i]] += x[i];
  return out;
}

Answer fromFlash(const std::string& call, const exports_test::VflashCall& c, const CopyMap& m) {
  Answer a{call, c.ierr, {c.tOut, c.pOut, c.fv, c.fl, c.fw, c.hv, c.hl, c.sv, c.sl}, {7, 8}, {}};
  for (const std::vector<double>* x : {&c.y, &c.x, &c.w}) {
    for (const double v : lumpedPhase(*x, m)) a.values.push_back(v);
  }
  return a;
}

// Every call on the open problem of KIND with the copies M: VFLASH type 1 at the kind's
// state, then the TYPES from its answer, VPROPS of either phase, UFLSH type 1.
std::vector<Answer> everyCall(const SetKind& kind, const CopyMap& m, const std::vector<double>& z,
                              const std::vector<std::int32_t>& types) {
  std::vector<Answer> out;
  const auto guarded = [&](const std::string& call, const std::function<Answer()>& f) {
    try {
      out.push_back(f());
    } catch (const std::exception& e) {
      out.push_back({call, -999, {}, {}, e.what()});
    }
  };
  exports_test::VflashCall tp;
  guarded("VFLASH type 1", [&] {
    tp = exports_test::vflash(1, kind.t, kind.p, z);
    return fromFlash("VFLASH type 1", tp, m);
  });
  for (const std::int32_t type : types) {
    const std::string call = "VFLASH type " + std::to_string(type);
    guarded(call, [&] {
      exports_test::VflashCall f;
      f.type = type;
      f.t = kind.t + (type == 3 || type == 9 || type == 12 ? 3.0 : 0.0);
      f.p = 1000.0 * kind.p * (type == 2 || type == 8 ? 1.05 : 1.0);
      if (type == 4 || type == 10) f.p = 500.0 * kind.p;
      f.h = tp.enthalpy();
      f.s = tp.entropy();
      f.vfrac = tp.ierr == 0 ? tp.fv : 0.5;
      f.z = z;
      f.ncomp = static_cast<std::int32_t>(z.size());
      f.run();
      return fromFlash(call, f, m);
    });
  }
  for (const std::int32_t phase : {1, 2}) {
    const std::string call = "VPROPS phase " + std::to_string(phase);
    guarded(call, [&] {
      const std::string stream = "FEED";
      const std::int32_t debug = 0, n = static_cast<std::int32_t>(z.size()), nprop = 9;
      const double t = kind.t, p = 1000.0 * kind.p;
      std::vector<double> amounts = z;
      std::array<double, 9> props{};
      Answer a{call, -999, {}, {4}, {}};
      VPROPS(&debug, stream.data(), static_cast<std::int32_t>(stream.size()), &t, &p,
             amounts.data(), &phase, &n, &nprop, props.data(), &a.status);
      a.values.assign(props.begin(), props.end());
      return a;
    });
  }
  guarded("UFLSH type 1", [&] {
    const std::int32_t type = 1;
    std::vector<float> f(10 + z.size(), 0.0F);
    f[0] = 1.0F;
    f[1] = static_cast<float>(kind.t * 1.8 - 459.67);
    f[2] = static_cast<float>(kind.p / 6.894757293168361);
    for (std::size_t i = 0; i < z.size(); ++i) f[10 + i] = static_cast<float>(z[i]);
    std::vector<float> vap(f.size()), liq(f.size()), wat(f.size()), k(z.size());
    Answer a{"UFLSH type 1", -999, {}, {}, {}};
    UFLSH(f.data(), vap.data(), liq.data(), wat.data(), k.data(), &type, &a.status);
    for (const std::vector<float>* v : {&vap, &liq, &wat}) {
      std::vector<double> amounts(v->begin() + 10, v->end());
      for (std::size_t w = 0; w < 7; ++w) a.values.push_back((*v)[w]);
      for (const double x : lumpedPhase(amounts, m)) a.values.push_back(x);
    }
    return a;
  });
  return out;
}

std::vector<Answer> answersOf(const SetKind& kind, std::size_t n, std::int32_t switch41,
                              const std::vector<std::int32_t>& types) {
  const CopyMap m = copyMap(kind.copied, n);
  const fixtures::ProblemDescription d = problemOf(kind, m, switch41);
  testing_support::TempDir dir;
  fixtures::buildProblem(dir.path(), d);
  if (exports_test::openThroughExport(dir, d.name) != 0) {
    ADD_FAILURE() << kind.name << ", " << n << " components: the problem did not open";
    return {};
  }
  std::vector<Answer> out = everyCall(kind, m, d.streams.front().composition, types);
  PACLOS();
  return out;
}

// Two answers of one call agree: the enthalpies and entropies relative to their size, the
// rest (temperatures, pressures, fractions) to 1e-4 of the larger.
constexpr double kSameAnswerEverySet = 1e-4;

class ManyComponentSets : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ManyComponentSets, EveryCallAnswersAsTheThreeComponents) {
  testing_support::StopThrows stop;
  // Under the sanitizers the 200 copies run each kind on one route, the kinds taking the
  // default and the checked route in turn: the copies' size is what those runs are for, and
  // both routes still meet it (the 51 copies run both routes of every kind).
  const bool oneRouteEach = testing_support::kInstrumented && GetParam() == 200;
  std::size_t kindIndex = 0;
  for (const SetKind& kind : setKinds()) {
    const std::int32_t onlyRoute = kindIndex++ % 2 == 0 ? 0 : 2;
    for (const std::int32_t switch41 : {0, 2}) {
      if (oneRouteEach && switch41 != onlyRoute) continue;
      const std::string where = std::string(kind.name) + ", 41=" + std::to_string(switch41);
      const std::vector<std::int32_t> types = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
      const std::vector<Answer> expected =
          answersOf(kind, kind.base.size(), switch41, types);
      const std::vector<Answer> got = answersOf(kind, GetParam(), switch41, types);
      ASSERT_EQ(got.size(), expected.size()) << where;
      for (std::size_t k = 0; k < got.size(); ++k) {
        const Answer& g = got[k];
        const Answer& e = expected[k];
        const std::string call = where + ", " + g.call;
        EXPECT_TRUE(e.stopped.empty()) << call << ", three components: " << e.stopped;
        EXPECT_TRUE(g.stopped.empty()) << call << ": the call stopped the run: " << g.stopped;
        EXPECT_EQ(g.status, e.status) << call;
        if (kind.refused) {
          EXPECT_NE(g.status, 0) << call;
        }
        if (g.status != 0 || e.status != 0 || g.values.size() != e.values.size()) continue;
        for (std::size_t j = 0; j < g.values.size(); ++j) {
          if (std::ranges::find(g.entropies, j) != g.entropies.end()) continue;
          const double scale = std::max({1.0, std::fabs(e.values[j]), std::fabs(g.values[j])});
          EXPECT_NEAR(g.values[j], e.values[j], kSameAnswerEverySet * scale) << call << ", value " << j;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Copies, ManyComponentSets, ::testing::Values(51, 200));

}  // namespace
