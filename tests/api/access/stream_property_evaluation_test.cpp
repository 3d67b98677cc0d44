// The on-demand evaluation of a stream's properties (SRPROP): what the first request
// evaluates and marks, what a second request reuses (transport through user-added routines
// that count their calls) and what it evaluates again (the densities), the statuses of the
// streams and phase codes it refuses, the caller's method set on return, the values kept
// across a close and an open, and the start values the problem open gives the evaluation's
// areas.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "access_test_support.hpp"
#include "api/access/access.hpp"
#include "api/access/readers.hpp"
#include "api/access/stream_evaluation.hpp"
#include "fixtures/problem_builder.hpp"
#include "methods/method_sets.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "streamprops/streamprops.hpp"
#include "streamprops/streamprops_support.hpp"
#include "support/allocation_counter.hpp"
#include "thermo/equilibrium/kvalue_kernels.hpp"
#include "thermo/phase/user_methods.hpp"

namespace {
namespace stream_property_evaluation_cases {

using api_access::kAllPhases;
using api_access::kEvaluateAll;
using api_access::phaseProperty;
using api_access::SRPROP;
namespace pp = api_access::phaseprop;

using stream_tests::kMixed;
using stream_tests::kNames;
constexpr std::int32_t kWater = 4;

// The five user-added transport routines count their calls and answer 1, 2 ... 5 (unit set
// 5), so that each property shows which routine gave it.
std::array<std::int32_t, 6> calls{};
template <std::int32_t K>
void counting(std::int32_t, std::int32_t, phase::UserTransportData&, float& result) {
  ++calls[K];
  result = static_cast<float>(K);
}

// Set 1 takes every transport property from a user-added routine: liquid viscosity 901,
// vapour viscosity 902, liquid conductivity 903, vapour conductivity 904, surface tension
// 905 (slots 12 to 16). Set 2 is a second set for the restore of the caller's set.
fixtures::MethodSetSpec userTransportSet() {
  fixtures::MethodSetSpec set = fixtures::equationOfStateSet("USERTR", 102);
  set.options[0] = 100000;  // free water
  set.header[0] = kWater;
  set.header[4] = 0;
  for (std::size_t slot = 12; slot <= 16; ++slot) {
    set.codes[slot - 1] = 900 + static_cast<std::int32_t>(slot) - 11;
  }
  return set;
}

fixtures::ProblemDescription evaluationProblem() {
  fixtures::ProblemDescription d;
  d.name = "evaluation";
  for (const std::string& c : kNames) d.components.push_back(fixtures::publishedComponent(c));
  d.methodSets = {userTransportSet(), fixtures::equationOfStateSet("PR2", 102)};
  d.waterComponent = kWater;

  const fixtures::StreamSpec mixed = stream_tests::mixedStream();

  const fixtures::StreamSpec liquid = stream_tests::hexaneLiquid("LIQUID");
  const fixtures::StreamSpec gas = stream_tests::methaneGas("GAS", 3000.0);

  fixtures::StreamSpec empty = gas;
  empty.name = "EMPTY";
  empty.rate = 0.0;

  // Water at the limit above which a stream gets no special properties.
  fixtures::StreamSpec watery = liquid;
  watery.name = "WATERY";
  watery.composition = {0.0, 0.0, 0.0001, 0.9999};
  watery.liquid = {0.0, 0.0, 0.0001, 0.9999};

  d.streams = {mixed, liquid, gas, empty, watery};
  return d;
}

class StreamPropertyEvaluation : public ::testing::Test {
 protected:
  void SetUp() override {
    fixtures::buildProblem(dir_.path(), evaluationProblem());
    open();
    phase::setUserTransportRoutine(1, &counting<1>);
    phase::setUserTransportRoutine(2, &counting<2>);
    phase::setUserTransportRoutine(3, &counting<3>);
    phase::setUserTransportRoutine(4, &counting<4>);
    phase::setUserTransportRoutine(5, &counting<5>);
    calls = {};
  }
  void TearDown() override {
    for (std::int32_t k = 1; k <= 5; ++k) phase::setUserTransportRoutine(k, nullptr);
    api_access::PACLOS();
  }

  void open() { ASSERT_NO_FATAL_FAILURE(access_tests::openProblem(dir_, "evaluation")); }

  static std::int32_t stream(const std::string& id) { return api_access::PASRNO(id); }

  static std::int32_t evaluate(std::int32_t n, std::int32_t phase = kAllPhases,
                               std::int32_t ireq = kEvaluateAll) {
    std::int32_t istat = -1;
    SRPROP(ireq, n, phase, 0, istat);
    return istat;
  }

  static void useSet(std::int32_t set) {
    std::int32_t d3 = 0, d4 = 0, d5 = 0, ndig = 0;
    methods::FLMSET(d3, d4, d5, ndig, set);
  }

  // The mole-fraction mean of the molecular weights over the components but water, the
  // fractions taken relative to their water-free sum.
  static double dryMolecularWeight(const std::vector<double>& x) {
    double sum = 0.0, mw = 0.0;
    for (std::size_t i = 0; i + 1 < kNames.size(); ++i) {
      sum += x[i];
      mw += x[i] * fixtures::publishedComponent(kNames[i]).molecularWeight;
    }
    return mw / sum;
  }

  testing_support::TempDir dir_;
  testing_support::StopThrows stop_;
};

// The flags of phase P as the evaluation left them in its work area.
const api_access::PhaseFlags& flagsOf(std::int32_t p) {
  return api_access::streamPropertyWork.flags[static_cast<std::size_t>(p)];
}

TEST_F(StreamPropertyEvaluation, FirstRequestEvaluatesAndMarksTheSecondReusesAllButDensity) {
  const std::int32_t n = stream("MIXED");
  ASSERT_GT(n, 0);
  ASSERT_EQ(evaluate(n), 0);

  // Each transport property once, from its own routine, into both vectors of its phase (a
  // vapour without water gives the same value with and without water).
  EXPECT_EQ(calls, (std::array<std::int32_t, 6>{0, 1, 1, 1, 1, 1}));
  EXPECT_GT(phaseProperty(1, pp::kViscosity), 0.0);
  EXPECT_GT(phaseProperty(1, pp::kThermalConductivity), 0.0);
  EXPECT_EQ(phaseProperty(1, pp::kViscosity, false), phaseProperty(1, pp::kViscosity));
  for (std::int32_t p : {pp::kThermalConductivity, pp::kViscosity, pp::kSurfaceTension}) {
    EXPECT_GT(phaseProperty(2, p), 0.0) << p;
  }
  // The whole stream has no transport properties and no density.
  EXPECT_TRUE(api_access::SRPDEC(flagsOf(0), pp::kDensity));
  EXPECT_TRUE(api_access::SRPDEC(flagsOf(0), pp::kViscosity));

  // The mixture constants of every phase, against the published molecular weights.
  EXPECT_NEAR(phaseProperty(0, pp::kMolecularWeight, false), dryMolecularWeight(kMixed.z), 1e-9);
  EXPECT_NEAR(phaseProperty(1, pp::kMolecularWeight), dryMolecularWeight(kMixed.y), 1e-9);
  EXPECT_NEAR(phaseProperty(2, pp::kMolecularWeight, false), dryMolecularWeight(kMixed.x), 1e-9);
  // The liquid with its free water: water amount 0.05 of 0.45 mixed in.
  const double fw = kMixed.water / (kMixed.water + kMixed.hydrocarbon);
  EXPECT_NEAR(phaseProperty(2, pp::kMolecularWeight),
              (1.0 - fw) * dryMolecularWeight(kMixed.x) +
                  fw * fixtures::publishedComponent("WATER").molecularWeight,
              1e-9);
  // Marked: positions 5-11 of every phase, 12-14 of the vapour, 12-15 of the liquid.
  for (std::int32_t phase = 0; phase <= 2; ++phase) {
    const std::int32_t last = phase == 0 ? 11 : phase == 1 ? 14 : 15;
    for (std::int32_t p = 5; p <= 16; ++p) {
      EXPECT_EQ(api_access::SRPDEC(flagsOf(phase), p), p > last) << phase << " " << p;
    }
  }
  const double vapourDensity = phaseProperty(1, pp::kDensity);
  const double liquidDensity = phaseProperty(2, pp::kDensity);
  EXPECT_GT(vapourDensity, 0.0);
  EXPECT_GT(liquidDensity, 0.0);
  const double vapourViscosity = phaseProperty(1, pp::kViscosity);

  // Twice the pressure: the second request calls no transport routine and keeps the
  // transport values, but evaluates the densities again (a gas near the ideal one about
  // twice as dense) and leaves position 12 marked.
  problem::SRSET(n, 0);
  problem::MainRecord(problem::SRPSET.set2).setReal(problem::srmain::kPressure, 2.0 * kMixed.p);
  ASSERT_EQ(evaluate(n), 0);
  EXPECT_EQ(calls, (std::array<std::int32_t, 6>{0, 1, 1, 1, 1, 1}));
  EXPECT_EQ(phaseProperty(1, pp::kViscosity), vapourViscosity);
  EXPECT_NEAR(phaseProperty(1, pp::kDensity) / vapourDensity, 2.0, 0.2);
  EXPECT_NE(phaseProperty(1, pp::kDensity), vapourDensity);
  EXPECT_FALSE(api_access::SRPDEC(flagsOf(1), pp::kDensity));
  EXPECT_FALSE(api_access::SRPDEC(flagsOf(2), pp::kDensity));
  EXPECT_EQ(flagsOf(1)[1] / 10 % 10, 1);  // position 12: word 2, digit 2 holds 1, not 2
}

// A warm request allocates nothing of its own: with the records in core (units digit 2) and
// everything marked, it pages nothing in and writes nothing back (the record I/O of the
// storage layer is not what this counts).
TEST_F(StreamPropertyEvaluation, WarmRequestOnRecordsInCoreAllocatesNothing) {
  const std::int32_t n = stream("MIXED");
  ASSERT_EQ(evaluate(n), 0);
  constexpr std::int32_t kInCoreWithoutDensities = 111111102;
  ASSERT_EQ(evaluate(n, kAllPhases, kInCoreWithoutDensities), 0);
  const double viscosity = phaseProperty(2, pp::kViscosity);
  const std::size_t before = testing_support::allocationCount();
  ASSERT_EQ(evaluate(n, kAllPhases, kInCoreWithoutDensities), 0);
  EXPECT_EQ(testing_support::allocationCount(), before);
  EXPECT_EQ(phaseProperty(2, pp::kViscosity), viscosity);
}

TEST_F(StreamPropertyEvaluation, EvaluatedValuesPersistAcrossCloseAndOpen) {
  const std::int32_t n = stream("MIXED");
  ASSERT_EQ(evaluate(n), 0);
  const std::array<double, 4> before{
      phaseProperty(1, pp::kViscosity), phaseProperty(2, pp::kSurfaceTension),
      phaseProperty(0, pp::kMolecularWeight), phaseProperty(2, pp::kCriticalTemperature, false)};

  api_access::PACLOS();
  open();
  calls = {};
  // The records read back hold the values and their marks: nothing is evaluated again but
  // the densities.
  const std::int32_t again = stream("MIXED");
  ASSERT_EQ(evaluate(again), 0);
  EXPECT_EQ(calls, (std::array<std::int32_t, 6>{}));
  EXPECT_EQ(phaseProperty(1, pp::kViscosity), before[0]);
  EXPECT_EQ(phaseProperty(2, pp::kSurfaceTension), before[1]);
  EXPECT_EQ(phaseProperty(0, pp::kMolecularWeight), before[2]);
  EXPECT_EQ(phaseProperty(2, pp::kCriticalTemperature, false), before[3]);
}

TEST_F(StreamPropertyEvaluation, StatusesOfStreamsAndPhaseCodes) {
  std::int32_t registered = 0, istat = 0;
  problem::SRCREA(static_cast<std::int32_t>(problem::StreamStatus::Registered), "NAMEONLY",
                  registered, istat);
  ASSERT_EQ(istat, 0);

  struct Case {
    const char* stream;
    std::int32_t phase;
    std::int32_t status;
  };
  // clang-format off
  const Case cases[] = {
      {"LIQUID", kAllPhases, 0},  // no vapour: liquid and whole stream only
      {"LIQUID", 1, 11},
      {"GAS", 2, 12},
      {"GAS", 1, 0},
      {"EMPTY", kAllPhases, 10},  // total rate equal to the threshold (0)
      {"EMPTY", 0, 10},
      {"MIXED", 3, 0},
      {"MIXED", 5, 5},
      {"MIXED", 7, 6},
      {"MIXED", -1, 6},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stream) + " phase " + std::to_string(c.phase));
    EXPECT_EQ(evaluate(stream(c.stream), c.phase), c.status);
  }
  EXPECT_EQ(evaluate(registered), 101);
  EXPECT_EQ(evaluate(problem::ISRNOS() + 5), 100);

  // The liquid alone evaluated its own properties only.
  calls = {};
  ASSERT_EQ(evaluate(stream("LIQUID"), 2), 0);
  EXPECT_EQ(calls, (std::array<std::int32_t, 6>{}));  // marked by the call with 99
  EXPECT_GT(phaseProperty(2, pp::kViscosity), 0.0);
  EXPECT_TRUE(api_access::SRPDEC(flagsOf(1), pp::kMolecularWeight));
}

TEST_F(StreamPropertyEvaluation, ZeroRateStreamWritesNothingBack) {
  // Phases 1 and 2 of a stream of zero rate come before the whole stream: the call with 99
  // stops at the whole stream, and neither they nor anything else reach the records.
  const std::int32_t n = stream("EMPTY");
  ASSERT_EQ(evaluate(n), 10);
  EXPECT_EQ(calls, (std::array<std::int32_t, 6>{}));
  // The vapour alone is evaluated: the records get built and marked.
  ASSERT_EQ(evaluate(n, 1), 0);
  EXPECT_EQ(calls, (std::array<std::int32_t, 6>{0, 0, 1, 0, 1, 0}));
}

TEST_F(StreamPropertyEvaluation, CallersMethodSetComesBackUnlessTheSwitchIsOff) {
  const std::int32_t n = stream("MIXED");
  useSet(2);
  ASSERT_EQ(evaluate(n), 0);
  EXPECT_EQ(problem::THCTL.currentSet, 2);
  // Refused requests restore it too.
  ASSERT_EQ(evaluate(n, 5), 5);
  EXPECT_EQ(problem::THCTL.currentSet, 2);

  problem::GPRTAB.methodSetRestore = 0;
  ASSERT_EQ(evaluate(n), 0);
  EXPECT_EQ(problem::THCTL.currentSet, 1);
}

TEST_F(StreamPropertyEvaluation, ProblemOpenClearsTheEvaluationAreas) {
  // Dirty the areas the problem start clears: the evaluation's work area, the special-
  // property requests, the stored K-value model switches and the restore switch.
  ASSERT_EQ(evaluate(stream("MIXED")), 0);
  api_access::SPREQ.blendedCount = 3;
  api_access::SPREQ.userCount = 2;
  api_access::SPREQ.kinematicViscosity = 1;
  api_access::SPREQ.asked(7) = 1;
  api_access::SPREQ.codes(7) = 607;
  api_access::SPREQ.userCodes(60) = 4;
  equilibrium::storedModelSwitches = {1, 2, 1};
  problem::GPRTAB.methodSetRestore = 0;
  ASSERT_NE(api_access::streamPropertyWork.wholeFree[0], 0.0);
  ASSERT_NE(api_access::streamPropertyWork.flags[2][0], 0);

  api_access::PACLOS();
  open();
  const api_access::StreamPropertyWork& w = api_access::streamPropertyWork;
  for (const auto* table :
       {&w.whole, &w.vapour, &w.liquid, &w.wholeFree, &w.vapourFree, &w.liquidFree}) {
    for (double v : *table) ASSERT_EQ(v, 0.0);
  }
  for (const auto& flags : w.flags) EXPECT_EQ(flags, (api_access::PhaseFlags{}));
  for (const auto& v : w.wet) EXPECT_EQ(v, (api_access::PhaseVector{}));
  const api_access::SpecialPropertyRequests& r = api_access::SPREQ;
  EXPECT_EQ(r.blendedCount, 0);
  EXPECT_EQ(r.userCount, 0);
  EXPECT_EQ(r.kinematicViscosity, 0);
  EXPECT_EQ(r.asked(7), 0);
  EXPECT_EQ(r.codes(7), 0);
  EXPECT_EQ(r.userCodes(60), 0);
  EXPECT_EQ(equilibrium::storedModelSwitches.a, 0);
  EXPECT_EQ(equilibrium::storedModelSwitches.b, 0);
  EXPECT_EQ(equilibrium::storedModelSwitches.c, 0);
  EXPECT_EQ(problem::GPRTAB.methodSetRestore, 1);
}

// ---------------------------------------------------------------------------------------
// Special properties
// ---------------------------------------------------------------------------------------

using StoreEntry = streamprops_test::StoreEntry<4>;

// Walther constants of ln ln(nu + 0.7) = A + B ln T (T in K) through 3 cSt at 100 F and
// 1.2 cSt at 210 F, the same for every component.
constexpr double kWaltherA = 23.08, kWaltherB = -3.975;

class SpecialProperties : public StreamPropertyEvaluation {
 protected:
  // One inspection-store rule (key 1, method 373) whose viscosity line is the same Walther
  // fit for every component.
  static void writeWaltherRule() {
    const std::array<double, 4> a{kWaltherA, kWaltherA, kWaltherA, kWaltherA};
    const std::array<double, 4> b{kWaltherB, kWaltherB, kWaltherB, kWaltherB};
    writeStore(streamprops::kInspection, {{1, 373, 1, 0.0, 0.0, a, b}});
  }

  // Writes a store of ENTRIES into method set 1 through the store's own writers, then loads
  // the set afresh.
  static void writeStore(std::int32_t type, const std::vector<StoreEntry>& entries) {
    useSet(1);
    streamprops_test::writeStore(type, entries);
    useSet(2);
    useSet(1);
  }

  // Value and code of entry I of special-property table TYPE (31 or 12) of stream N, read
  // from its stored record; false when the stream has none.
  static bool tableEntry(std::int32_t n, std::int32_t type, std::int32_t i, double& value,
                         std::int32_t& code) {
    problem::SRSET(n, 0);
    std::int32_t istat = 0;
    problem::SRPAGE(1, type, 1, istat);
    if (istat != 0) return false;
    const auto& sp = problem::SRLAYT.special;
    value = storage::CORSTO.real((type == 31 ? sp.real11or31 : sp.real12) + i);
    code = storage::CORSTO[(type == 31 ? sp.integer11or31 : sp.integer12) + i];
    return true;
  }

  // The mole-fraction average of V over the water-free fractions of X.
  static double dryAverage(const std::vector<double>& x, const std::array<double, 4>& v) {
    double sum = 0.0, avg = 0.0;
    for (std::size_t i = 0; i + 1 < x.size(); ++i) {
      sum += x[i];
      avg += x[i] * v[i];
    }
    return avg / sum;
  }
};

TEST_F(SpecialProperties, TablesHoldTheAskedPropertiesWithTheirCodes) {
  const std::array<double, 4> sulphur{0.0, 0.5, 1.5, 0.0};
  const std::array<double, 4> tiny{4.0, 5.0, 6.0, 0.0};
  writeStore(streamprops::kInspection,
             {{5, 372, 1, 0.0, 0.0, sulphur, {}},          // sulphur, a plain mole average
              {37, 372, 1, 0.0, 0.0, tiny, {}},            // above 0: kept
              {38, 371, 1, 1.0, 0.0, tiny, {}},            // freeze point of 5 K: missing
              {30, 372, 1, 0.0, 0.0, {0, 0, 0, 0}, {}}});  // 0: missing
  writeStore(streamprops::kUser, {{3, 372, 1, 0.0, 0.0, {1.0, 2.0, 3.0, 9.0}, {}}});

  api_access::SpecialPropertyRequests& r = api_access::SPREQ;
  r.blendedCount = 4;
  r.userCount = 1;
  for (std::size_t i : {5U, 37U, 38U, 30U, 54U}) {
    r.asked(i) = 1;
    r.codes(i) = 600 + static_cast<std::int32_t>(i);
  }
  r.userCodes(2) = 3;

  const std::int32_t n = stream("MIXED");
  ASSERT_EQ(evaluate(n), 0);
  double value = 0.0;
  std::int32_t code = -1;
  ASSERT_TRUE(tableEntry(n, 31, 5, value, code));
  EXPECT_NEAR(value, dryAverage(kMixed.z, sulphur), 1e-12);
  EXPECT_EQ(code, 605);
  ASSERT_TRUE(tableEntry(n, 31, 37, value, code));
  EXPECT_NEAR(value, dryAverage(kMixed.z, tiny), 1e-12);
  EXPECT_EQ(code, 637);
  struct Missing {
    std::int32_t entry, code;
  };
  // A temperature of 10 K or less, a value of 0, and properties not asked for.
  for (const Missing m : {Missing{38, 638}, Missing{30, 630}, Missing{2, 0}, Missing{89, 0}}) {
    ASSERT_TRUE(tableEntry(n, 31, m.entry, value, code));
    EXPECT_EQ(value, services::DMISS) << m.entry;
    EXPECT_EQ(code, m.code) << m.entry;
  }
  // The entries of the thermodynamic routines are not written here, nor is entry 1.
  ASSERT_TRUE(tableEntry(n, 31, 54, value, code));
  EXPECT_EQ(code, 0);
  // User properties: entry 2 by code 3, every other entry unused.
  ASSERT_TRUE(tableEntry(n, 12, 2, value, code));
  EXPECT_NEAR(value, dryAverage(kMixed.z, {1.0, 2.0, 3.0, 9.0}), 1e-12);
  ASSERT_TRUE(tableEntry(n, 12, 1, value, code));
  EXPECT_EQ(value, services::DMISS);

  // A stream of 0.9999 water gets no table at all.
  ASSERT_EQ(evaluate(stream("WATERY")), 0);
  EXPECT_FALSE(tableEntry(stream("WATERY"), 31, 5, value, code));
  EXPECT_FALSE(tableEntry(stream("WATERY"), 12, 2, value, code));
}

TEST_F(SpecialProperties, LiquidKinematicViscosityAtTheReferenceTemperatures) {
  writeWaltherRule();
  const std::int32_t n = stream("MIXED");

  // Not asked: the main record keeps what it holds.
  problem::SRSET(n, 0);
  const double stored = problem::MainRecord(problem::SRPSET.set2).real(45);
  ASSERT_EQ(evaluate(n), 0);
  problem::SRSET(n, 0);
  EXPECT_EQ(problem::MainRecord(problem::SRPSET.set2).real(45), stored);

  api_access::SPREQ.kinematicViscosity = 1;
  ASSERT_EQ(evaluate(n), 0);
  problem::SRSET(n, 0);
  const problem::MainRecord m(problem::SRPSET.set2);
  // At 100 F, 210 F and the stream's 320 K (116 F): the viscosity falls with temperature.
  EXPECT_GT(m.real(43), m.real(45));
  EXPECT_GT(m.real(45), m.real(44));
  EXPECT_GT(m.real(44), 0.0);
  // Every component alike: the blend is the components' own viscosity, within the 1.3 % of
  // the low-viscosity correction that the ASTM D341 form adds to Z - 0.7 at 1.2 cSt.
  const auto walther = [](double t) {
    return std::exp(std::exp(kWaltherA + kWaltherB * std::log(t))) - 0.7;
  };
  EXPECT_NEAR(m.real(43), walther(problem::GPRTAB.reals(4)), 0.015 * m.real(43));
  EXPECT_NEAR(m.real(44), walther(problem::GPRTAB.reals(5)), 0.015 * m.real(44));
  EXPECT_NEAR(m.real(45), walther(kMixed.t), 0.015 * m.real(45));
  EXPECT_NEAR(m.real(43), 3.0, 0.05);  // the fitted points, 3 cSt at 100 F and 1.2 at 210 F
  EXPECT_NEAR(m.real(44), 1.2, 0.05);
}

// A component table without the boiling points in core (the pointer cleared as such a table
// leaves it): the kinematic viscosities cannot be blended and keep what the record holds,
// and the evaluation goes on rather than stopping the run.
TEST_F(SpecialProperties, KinematicViscosityWithoutBoilingPointsInCoreKeepsTheRecord) {
  writeWaltherRule();
  const std::int32_t n = stream("MIXED");
  problem::SRSET(n, 0);
  const double stored = problem::MainRecord(problem::SRPSET.set2).real(45);

  std::int32_t status = -1;
  {
    const testing_support::ScopedValue<std::int32_t> noBoilingPoints(
        problem::COPTRS.realSector(problem::ComponentReal::NormalBoilingPoint), services::NOCORE);
    api_access::SPREQ.kinematicViscosity = 1;
    EXPECT_NO_THROW(status = evaluate(n));
  }
  EXPECT_EQ(status, 0);
  problem::SRSET(n, 0);
  EXPECT_EQ(problem::MainRecord(problem::SRPSET.set2).real(45), stored);
}

}  // namespace stream_property_evaluation_cases
}  // namespace
