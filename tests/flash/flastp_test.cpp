// FLASTP: the routing of an isothermal flash to its algorithm and the fallbacks on FLASHT,
// with recording doubles of the algorithms; the pseudo-root repeat, the wet-gas retest, the
// compare mode, the work arrays handed on for a larger component count, a warm call without
// allocation, and K-values that are not numbers on the real algorithms.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "flash_support.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "services/slots.hpp"
#include "support/allocation_counter.hpp"

namespace {
namespace flastp_cases {
namespace {

using flash::IsothermalFlash;
using flash_test::Flash;

constexpr std::int32_t kPengRobinson = 102, kSoave = 101, kChart = 105, kSourWater = 503;
constexpr std::int32_t kFreeWaterCheck = 125;  // a code the free-water check accepts

// What the doubles did and what they answer.
struct Script {
  std::int32_t flashn = 1, flashc = 1, flas3p = 1, fls3w1 = 1;  // IFFAIL returned
  std::int32_t flasgb = 1;  // IFFAIL of FLASGB, which answers a vapour of 0.8
  double fwater = 0.1;                                          // FWATER left by FLS3W1
  // Root words FLASHT leaves on its first call.
  std::int32_t iseudl = 1, iseudv = 1;
  double fliqhc = 0.3;  // FLIQHC left by FLASHT
  // IFFAIL of FLASHT's first call; a failure leaves the split state it was handed.
  std::int32_t flashtIffail = 0;
  bool flashnOffBalance = false;  // FLASHN's fractions sum to 0.9
  // The answer check's verdict; Settled puts a split of vapour 0.7 in the answer's place.
  flash::SplitVerdict verdict = flash::SplitVerdict::Stable;
  // The check writes its K-values and, in a set with liquid-liquid K-values, kept liquids into
  // the answer before its verdict, as the exit's steps do.
  bool checkWrites = false;
  // The split state, and IFFAIL, FLASHT leaves from its second call on (none: as the first).
  std::optional<flash::SplitState> later;
  std::int32_t laterIffail = 0;
};
Script script;
std::string calls;                     // the algorithms run, in order
std::vector<std::int32_t> iseudiSeen;  // ISEUDI at each FLASHT call
flash::SplitState seenByFlasht;        // the split state the last FLASHT call was handed
flash::SplitState seenByFlashc;        // the split state the last FLASHC call was handed
std::int32_t workCount = 0;            // the component count the last work arrays were filled for

// The words of a split state, to compare two states whole.
std::array<double, 7> words(const flash::SplitState& s) {
  return {s.T, s.P, s.GFLSH, s.FTOTLQ, s.FLIQHC, s.FWATER, s.FVAPOR};
}

// The doubles' answers balance the feed: the hydrocarbon phases hold the feed without the
// free water (every phase the same composition), and the fractions sum to one.
void balanceAnswer(IsothermalFlash& a) {
  const std::int32_t w = problem::THCTL.idecnt;
  const double fw = w >= 1 ? std::max(a.state->FWATER, 0.0) : 0.0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(a.NCOMP); ++i) {
    const double held = a.Z[i] - (static_cast<std::int32_t>(i) + 1 == w ? fw : 0.0);
    a.X[i] = a.Y[i] = held / (1.0 - fw);
  }
}

void record(const char* name) {
  if (!calls.empty()) calls += ",";
  calls += name;
}

// Fills every element of each work array with a value of its own and reads them all back:
// the arrays hold the component count and do not overlap.
template <typename... Views>
bool fillsWork(std::int32_t n, const Views&... views) {
  const std::array<const storage::RealView*, sizeof...(Views)> all{&views...};
  for (std::size_t a = 0; a < all.size(); ++a) {
    for (std::int32_t i = 0; i < n; ++i) all[a]->set(static_cast<std::size_t>(i), 1000.0 * a + i);
  }
  for (std::size_t a = 0; a < all.size(); ++a) {
    for (std::int32_t i = 0; i < n; ++i) {
      if ((*all[a])[static_cast<std::size_t>(i)] != 1000.0 * a + i) return false;
    }
  }
  workCount = n;
  return true;
}

void flasht(IsothermalFlash& a) {
  record("FLASHT");
  iseudiSeen.push_back(methods::PMCTL2.ISEUDI);
  seenByFlasht = *a.state;
  a.IFFAIL = iseudiSeen.size() == 1 ? script.flashtIffail : 0;
  if (a.IFFAIL != 0) return;
  a.state->FLIQHC = script.fliqhc;
  a.state->FVAPOR = 1.0 - script.fliqhc;
  balanceAnswer(a);
  if (iseudiSeen.size() > 1 && script.later) {
    *a.state = *script.later;
    a.IFFAIL = script.laterIffail;
    balanceAnswer(a);
  }
  if (iseudiSeen.size() == 1) {
    methods::PMCTL2.ISEUDL = script.iseudl;
    methods::PMCTL2.ISEUDV = script.iseudv;
  }
}
void flashn(IsothermalFlash& a, const flash::TwoPhaseWork& w, std::int32_t) {
  record("FLASHN");
  EXPECT_TRUE(fillsWork(a.NC, w.slot16, w.slot13, w.slot15, w.slot14));
  a.IFFAIL = script.flashn;
  a.state->FVAPOR = 0.6;
  a.state->FLIQHC = 0.4;
  a.state->GFLSH = 0.5;
  balanceAnswer(a);
  if (script.flashnOffBalance) a.state->FLIQHC = 0.3;
}
void flashc(IsothermalFlash& a, std::int32_t& kxopt, const flash::TwoPhaseWork&,
            const flash::NewtonWork& w, std::int32_t) {
  record("FLASHC");
  seenByFlashc = *a.state;
  EXPECT_TRUE(fillsWork(a.NC, w.slot18, w.slot19, w.slot23, w.slot27));
  a.IFFAIL = script.flashc;
  a.state->FVAPOR = 0.9;
  a.state->FLIQHC = 0.1;
  a.state->GFLSH = 0.3;
  balanceAnswer(a);
  kxopt = 2;
}
void flas3p(IsothermalFlash& a, const flash::ThreePhaseWork& w, std::int32_t&) {
  record("FLAS3P");
  EXPECT_TRUE(fillsWork(a.NC, w.slot(1), w.slot(7), w.slot(12), w.slot(17), w.slot(16)));
  a.IFFAIL = script.flas3p;
  a.state->FVAPOR = 0.5;
  a.state->FLIQHC = a.state->FTOTLQ = 0.5;
  flash::MPFRC1() = flash::MPFRC2() = -1.0;
  balanceAnswer(a);
  // Its kept liquids: the feed's composition.
  const auto n = static_cast<std::size_t>(a.NCOMP);
  const flash::LiquidLiquidArrays kept = flash::liquidLiquidArrays(n);
  std::copy_n(a.Z.begin(), n, kept.FWX1.begin());
  std::copy_n(a.Z.begin(), n, kept.FWX2.begin());
}
void fls3w1(IsothermalFlash& a, const flash::FreeWaterWork& w, std::int32_t&) {
  record("FLS3W1");
  EXPECT_TRUE(fillsWork(a.NC, w.slot(1), w.slot(3), w.slot(7), w.slot(14)));
  a.IFFAIL = script.fls3w1;
  a.state->FWATER = script.fwater;
  a.state->FVAPOR = 0.5;
  a.state->FLIQHC = 0.5 - script.fwater;
  balanceAnswer(a);
}
void flasgb(IsothermalFlash& a) {
  record("FLASGB");
  a.IFFAIL = script.flasgb;
  if (a.IFFAIL != 0) return;
  a.state->FVAPOR = 0.8;
  a.state->FLIQHC = a.state->FTOTLQ = 0.2;
  a.state->FWATER = 0.0;
  balanceAnswer(a);
}
void flashp(IsothermalFlash& a, std::span<double>, std::span<double>, std::span<double>,
            std::span<double>) {
  record("FLASHP");
  a.IFFAIL = 1;
}

flash::SplitVerdict checkAnswer(IsothermalFlash& a, flash::SplitCheckMode mode) {
  // The names of the phases at the exit, the merge of an answer its flash checked (no phase
  // of the scripted answers is a copy) and the split of a single phase near a critical point
  // after the check are no check: every answer goes through them, and the scripted phases
  // keep theirs.
  if (mode == flash::SplitCheckMode::Name || mode == flash::SplitCheckMode::Merge ||
      mode == flash::SplitCheckMode::NearSplit) {
    return flash::SplitVerdict::Stable;
  }
  record(mode == flash::SplitCheckMode::Settle       ? "CHECK"
         : mode == flash::SplitCheckMode::Refused    ? "REFUSED"
         : mode == flash::SplitCheckMode::OneFooting ? "ONEFOOTING"
                                                      : "JUDGE");
  if (script.checkWrites && mode == flash::SplitCheckMode::Settle) {
    const auto n = static_cast<std::size_t>(a.NCOMP);
    std::fill_n(a.XK.begin(), n, 1.0);
    if (flash::hasCode(methods::MSPTRS.classes(2).code)) {
      const flash::LiquidLiquidArrays kept = flash::liquidLiquidArrays(n);
      std::copy_n(a.Z.begin(), n, kept.FWX1.begin());
      std::copy_n(a.Z.begin(), n, kept.FWX2.begin());
    }
  }
  if (script.verdict == flash::SplitVerdict::Settled) {
    a.state->FVAPOR = 0.7;
    a.state->FLIQHC = a.state->FTOTLQ = 0.3;
    balanceAnswer(a);
  }
  return script.verdict;
}

constexpr flash::FlashAlgorithms kRecorders{&flasht, &flashn, &flashc, &flas3p,
                                            &fls3w1, &flasgb, &flashp};

// Sets of the problem.
constexpr std::int32_t kPlainSet = 1, kPolymerSet = 2, kNotPolymerSet = 3;

using flash_test::setSwitch;

class Router : public ::testing::Test {
 protected:
  void SetUp() override {
    fixtures::ProblemDescription d;
    d.name = "router";
    d.components = flash_test::components({"METHANE", "PROPANE", "WATER"});
    d.methodSets = {flash_test::pengRobinsonSet("PR"), flash_test::pengRobinsonSet("POLYSYH"),
                    flash_test::pengRobinsonSet("NOPOLYSYH")};
    problem_ = std::make_unique<flash_test::OpenProblem>(dir_, d);
    script = {};
    calls.clear();
    iseudiSeen.clear();
  }
  void TearDown() override { problem_.reset(); }

  // The set's K-value codes as the router reads them.
  static void useCodes(std::int32_t set, std::int32_t vle, std::int32_t lle, std::int32_t water) {
    flash_test::useSet(set);
    methods::MSPTRS.classes(1).code = vle;
    methods::MSPTRS.classes(2).code = lle;
    methods::KMCTL.kvalue.code = vle;
    problem::THCTL.idecnt = water;
  }

  testing_support::StopThrows stop_;
  testing_support::TempDir dir_;
  std::unique_ptr<flash_test::OpenProblem> problem_;
  flash::ScopedFlashAlgorithms doubles_{kRecorders};
};

struct Row {
  const char* label;
  std::int32_t set = kPlainSet;
  std::int32_t vle = kPengRobinson, lle = services::IMISS;
  std::int32_t switch41 = 2, switch45 = 0;
  std::int32_t water = 0;  // the water component (3) or none
  double zw = 0.0;
  Script answers{};
  std::string expected;
  std::int32_t iffail = 0, jflnew = 0;
};

Script answering(std::int32_t flashn, std::int32_t flashc, std::int32_t flas3p, std::int32_t fls3w1,
                 double fwater = 0.1) {
  Script s;
  s.flashn = flashn;
  s.flashc = flashc;
  s.flas3p = flas3p;
  s.fls3w1 = fls3w1;
  s.fwater = fwater;
  return s;
}

TEST_F(Router, RoutesAndFallsBack) {
  const Script fail = answering(1, 1, 1, 1);
  const std::vector<Row> rows = {
      {"switch 41 at 0", kPlainSet, kPengRobinson, services::IMISS, 0, 0, 0, 0.0,
       answering(0, 0, 0, 0), "FLASHT", 0, 0},
      {"switch 41 at 1", kPlainSet, kPengRobinson, services::IMISS, 1, 0, 0, 0.0,
       answering(0, 0, 0, 0), "FLASHT", 0, 0},
      {"switch 41 at 4", kPlainSet, kPengRobinson, services::IMISS, 4, 0, 0, 0.0,
       answering(0, 0, 0, 0), "FLASHT", 0, 0},
      {"switch 41 at 1002", kPlainSet, kPengRobinson, services::IMISS, 1002, 0, 0, 0.0,
       answering(0, 0, 0, 0), "FLASHT", 0, 0},
      {"two-phase route", kPlainSet, kPengRobinson, services::IMISS, 2, 0, 0, 0.0,
       answering(0, 1, 1, 1), "FLASHN", 0, 1},
      {"negative switch, Newton fallback fails", kPlainSet, kPengRobinson, services::IMISS, -1, 0,
       0, 0.0, fail, "FLASHN,FLASHC,FLASHT", 0, 0},
      {"Newton fallback solves", kPlainSet, kPengRobinson, services::IMISS, 2, 0, 0, 0.0,
       answering(1, 0, 1, 1), "FLASHN,FLASHC", 0, 1},
      {"chart K-values: no Newton fallback", kPlainSet, kChart, services::IMISS, 2, 0, 0, 0.0, fail,
       "FLASHN,FLASHT", 0, 0},
      {"switch 45 forces FLASHT", kPlainSet, kPengRobinson, services::IMISS, 2, 1, 0, 0.0,
       answering(0, 0, 0, 0), "FLASHT", 0, 0},
      {"polymer set", kPolymerSet, kPengRobinson, services::IMISS, 2, 0, 0, 0.0,
       answering(0, 0, 0, 0), "FLASHT", 0, 0},
      {"free-water check code", kPlainSet, kFreeWaterCheck, services::IMISS, 2, 0, 0, 0.0,
       answering(0, 0, 0, 0), "FLASHT", 0, 0},
      {"NOPOLYSYH skips the polymer test", kNotPolymerSet, kFreeWaterCheck, services::IMISS, 2, 0,
       0, 0.0, answering(0, 0, 0, 0), "FLASHN", 0, 1},
      {"same VLE and LLE codes", kPlainSet, kPengRobinson, kPengRobinson, 2, 0, 0, 0.0,
       answering(1, 1, 0, 1), "FLAS3P", 0, 1},
      {"three-phase route fails", kPlainSet, kPengRobinson, kPengRobinson, 2, 0, 0, 0.0, fail,
       "FLAS3P,FLASHT", 0, 0},
      {"three-phase pure component, silent", kPlainSet, kPengRobinson, kPengRobinson, 2, 0, 0, 0.0,
       answering(1, 1, 10, 1), "FLAS3P", 0, 0},
      {"sour-water codes", kPlainSet, kSourWater, kSourWater, 2, 0, 0, 0.0, answering(0, 0, 0, 0),
       "FLASHT", 0, 0},
      {"different LLE code", kPlainSet, kPengRobinson, kSoave, 2, 0, 0, 0.0, answering(0, 0, 0, 0),
       "FLASHT", 0, 0},
      {"feed all water", kPlainSet, kPengRobinson, services::IMISS, 2, 0, 3, 0.9999995,
       answering(0, 0, 0, 0), "FLASHT", 0, 0},
      {"feed just below all water", kPlainSet, kPengRobinson, services::IMISS, 2, 0, 3, 0.9999994,
       answering(1, 1, 1, 0), "FLS3W1", 0, 1},
      {"no water in the feed", kPlainSet, kPengRobinson, services::IMISS, 2, 0, 3, 0.0,
       answering(0, 1, 1, 1), "FLASHN", 0, 1},
      {"free-water flash without free water", kPlainSet, kPengRobinson, services::IMISS, 2, 0, 3,
       0.2, answering(1, 1, 1, 0, 0.0), "FLS3W1", 0, 0},
      {"free-water flash fails", kPlainSet, kPengRobinson, services::IMISS, 2, 0, 3, 0.2, fail,
       "FLS3W1,FLASHT", 0, 0},
      {"free-water pure component", kPlainSet, kPengRobinson, services::IMISS, 2, 0, 3, 0.2,
       answering(1, 1, 1, 10), "FLS3W1", 0, 0},
      {"FLASHN pure component, chart K-values, silent", kPlainSet, kChart, services::IMISS, 2, 0, 0,
       0.0, answering(10, 1, 1, 1), "FLASHN", 0, 0},
      {"FLASHN pure component, then the Newton flash fails", kPlainSet, kPengRobinson,
       services::IMISS, 2, 0, 0, 0.0, answering(10, 1, 1, 1), "FLASHN,FLASHC,FLASHT", 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    useCodes(row.set, row.vle, row.lle, row.water);
    setSwitch(41, row.switch41);
    setSwitch(45, row.switch45);
    script = row.answers;
    calls.clear();
    iseudiSeen.clear();
    std::vector<double> z{0.6, 0.4 - row.zw, row.zw};
    if (row.zw > 0.5) z = {0.0, 1.0 - row.zw, row.zw};
    Flash f(z, 300.0, 2000.0);
    flash::FLASTP(f.a);
    EXPECT_EQ(calls, row.expected);
    EXPECT_EQ(f.a.IFFAIL, row.iffail);
    EXPECT_EQ(flash::FLWKTB.JFLNEW, row.jflnew);
  }
}

// The answer check: every answer that switch 41 (2, 3, negative, the positive flash's digit)
// or 45 selects is checked once at the exit, whichever flash or fallback gave it, except those
// the flash that gave them checked itself (the three-phase and free-water flashes, the Gibbs
// flash of a feed without water); the default route is not checked. A refuted answer fails
// with the caller's words back (the split state, X, Y, XK and the kept liquids, whatever the
// flashes and steps before the refusal wrote), a second liquid the set cannot represent says
// so, and a settled answer stands. A route that failed answers with the Gibbs or the free-water flash
// where that answers. Every answer at its own T and P must balance: the substitution
// flash's unbalanced answer falls back on the Newton flash.
TEST_F(Router, ChecksEachSelectedAnswerOnce) {
  using flash::SplitVerdict;
  flash::FlashAlgorithms algorithms = kRecorders;
  algorithms.splitCheck = &checkAnswer;
  const flash::ScopedFlashAlgorithms checked(algorithms);
  constexpr flash::SplitState kEntry{300.0, 2000.0, 0.0, 0.75, 0.75, 0.0, 0.25};
  struct Case {
    const char* label;
    std::int32_t lle, switch41, switch45, water;
    double zw;
    Script answers;
    SplitVerdict verdict;
    std::string expected;
    std::int32_t iffail;
    double fvapor;
    bool secondLiquid = false;
  };
  const std::int32_t none = services::IMISS;
  const SplitVerdict stable = SplitVerdict::Stable, unstable = SplitVerdict::Unstable;
  Script allFail = answering(1, 1, 1, 1);
  allFail.flashtIffail = 1;
  Script gibbsAnswers = allFail, gibbsAnswersRefuted = answering(1, 1, 1, 1);
  gibbsAnswers.flasgb = gibbsAnswersRefuted.flasgb = 0;
  Script freeWaterAnswers = answering(1, 1, 1, 0);
  freeWaterAnswers.flashtIffail = 1;
  const std::vector<Case> cases = {
      {"default route", none, 0, 0, 0, 0.0, answering(0, 0, 0, 0), unstable, "FLASHT", 0, 0.7},
      {"substitution, stable", none, 2, 0, 0, 0.0, answering(0, 1, 1, 1), stable, "FLASHN,CHECK", 0,
       0.6},
      {"negative switch, stable", none, -1, 0, 0, 0.0, answering(0, 1, 1, 1), stable,
       "FLASHN,CHECK", 0, 0.6},
      {"substitution, unstable", none, 2, 0, 0, 0.0, answering(0, 1, 1, 1), unstable,
       "FLASHN,CHECK,FLASGB,REFUSED", 1, 0.25},
      {"substitution, second liquid", none, 2, 0, 0, 0.0, answering(0, 1, 1, 1),
       SplitVerdict::SecondLiquid, "FLASHN,CHECK", 1, 0.25, true},
      {"substitution, settled", none, 2, 0, 0, 0.0, answering(0, 1, 1, 1), SplitVerdict::Settled,
       "FLASHN,CHECK", 0, 0.7},
      {"untested set", none, 2, 0, 0, 0.0, answering(0, 1, 1, 1), SplitVerdict::Untested,
       "FLASHN,CHECK", 0, 0.6},
      {"Newton fallback", none, 2, 0, 0, 0.0, answering(1, 0, 1, 1), unstable,
       "FLASHN,FLASHC,CHECK,FLASGB,REFUSED", 1, 0.25},
      {"three-phase flash checks its own", kPengRobinson, 2, 0, 0, 0.0, answering(1, 1, 0, 1),
       unstable, "FLAS3P", 0, 0.5},
      {"three-phase fallback", kPengRobinson, 2, 0, 0, 0.0, answering(1, 1, 1, 1), unstable,
       "FLAS3P,FLASHT,CHECK,FLASGB", 1, 0.25},
      {"free-water flash checks its own", none, 2, 0, 3, 0.2, answering(1, 1, 1, 0), unstable,
       "FLS3W1", 0, 0.5},
      // A wet feed's route of a set that decants water, refused at its state, asks for the
      // hydrocarbons' split on one footing (ONEFOOTING) before the refusal stands.
      {"free-water fallback", none, 2, 0, 3, 0.2, answering(1, 1, 1, 1), unstable,
       "FLS3W1,FLASHT,CHECK,FLS3W1,ONEFOOTING,REFUSED", 1, 0.25},
      {"compare mode checks the answer it gives", none, 3, 0, 0, 0.0, answering(0, 1, 1, 1), stable,
       "FLASHN,FLASHT,CHECK", 0, 0.7},
      {"positive flash", none, 1000, 0, 0, 0.0, answering(0, 0, 0, 0), unstable,
       "FLASHT,CHECK,FLASGB,REFUSED", 1, 0.25},
      {"positive flash, a set with liquid-liquid K-values", kPengRobinson, 1000, 0, 0, 0.0,
       answering(0, 0, 0, 0), unstable, "FLASHT,CHECK,FLASGB", 1, 0.25},
      {"Gibbs flash of a dry feed checks its own", none, 0, 1, 0, 0.0, answering(0, 0, 0, 0),
       unstable, "FLASHT", 0, 0.7},
      {"switch 45, wet feed", none, 0, 1, 3, 0.2, answering(0, 0, 0, 1), unstable,
       "FLASHT,CHECK,FLS3W1,ONEFOOTING,REFUSED", 1, 0.25},
      // Every flash of the route failed, or its answer was refused: the Gibbs flash of a dry
      // feed answers, the free-water flash of a wet one in a set that decants water (its own
      // route's flash, once more in the compare mode). Where that fails too, a set without
      // liquid-liquid K-values asks the check whether the feed's stable state holds a second
      // liquid, the reason it then fails with.
      {"every flash failed, the feed a second liquid", none, 2, 0, 0, 0.0, allFail,
       SplitVerdict::SecondLiquid, "FLASHN,FLASHC,FLASHT,FLASGB,REFUSED", 1, 0.25, true},
      {"every flash failed, no second liquid", none, 3, 0, 0, 0.0, allFail, unstable,
       "FLASHN,FLASHC,FLASHT,FLASGB,REFUSED", 1, 0.25},
      {"every flash failed, a set with liquid-liquid K-values", kPengRobinson, 2, 0, 0, 0.0,
       allFail, SplitVerdict::SecondLiquid, "FLAS3P,FLASHT,FLASGB", 1, 0.25},
      {"every flash failed, the default route", none, 0, 0, 0, 0.0, allFail,
       SplitVerdict::SecondLiquid, "FLASHT", 1, 0.25},
      {"every flash failed, the Gibbs flash answers", none, 2, 0, 0, 0.0, gibbsAnswers, unstable,
       "FLASHN,FLASHC,FLASHT,FLASGB", 0, 0.8},
      {"refuted, the Gibbs flash answers", kPengRobinson, 2, 0, 0, 0.0, gibbsAnswersRefuted,
       unstable, "FLAS3P,FLASHT,CHECK,FLASGB", 0, 0.8},
      {"compare mode's default flash failed, the free-water flash answers", none, 3, 0, 3, 0.2,
       freeWaterAnswers, unstable, "FLS3W1,FLASHT,CHECK,FLS3W1", 0, 0.5},
      // The default flash that fails on a wet feed of a set that decants water leaves its
      // split to the check, converged on the free-water basis: standing, it answers; refuted,
      // the route's failure goes on as it came.
      {"free water, the default flash's failed split stands", none, 2, 0, 3, 0.2, allFail,
       SplitVerdict::Settled, "FLS3W1,FLASHT,CHECK", 0, 0.7},
      {"free water, the default flash's failed split refuted", none, 2, 0, 3, 0.2, allFail,
       unstable, "FLS3W1,FLASHT,CHECK,FLS3W1,ONEFOOTING,REFUSED", 1, 0.25},
      {"switch 45's Gibbs flash failed: no other", none, 0, 1, 0, 0.0, allFail, unstable, "FLASHT",
       1, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    useCodes(kPlainSet, kPengRobinson, c.lle, c.water);
    setSwitch(41, c.switch41);
    setSwitch(45, c.switch45);
    script = c.answers;
    script.verdict = c.verdict;
    script.checkWrites = true;
    calls.clear();
    iseudiSeen.clear();
    Flash f({0.6, 0.4 - c.zw, c.zw}, kEntry.T, kEntry.P);
    *f.a.state = kEntry;
    // The caller's phases, K-values and kept liquids: none of them the feed, which every
    // flash here writes.
    const std::vector<double> entryX{0.1, 0.2, 0.7}, entryY{0.7, 0.2, 0.1},
        entryK{7.0, 1.0, 1.0 / 7.0}, entryL1{0.25, 0.25, 0.5}, entryL2{0.5, 0.25, 0.25};
    std::copy(entryX.begin(), entryX.end(), f.a.X.begin());
    std::copy(entryY.begin(), entryY.end(), f.a.Y.begin());
    std::copy(entryK.begin(), entryK.end(), f.a.XK.begin());
    const flash::LiquidLiquidArrays kept = flash::liquidLiquidArrays(3);
    std::copy(entryL1.begin(), entryL1.end(), kept.FWX1.begin());
    std::copy(entryL2.begin(), entryL2.end(), kept.FWX2.begin());
    flash::FLASTP(f.a);
    EXPECT_EQ(calls, c.expected);
    EXPECT_EQ(f.a.IFFAIL, c.iffail);
    EXPECT_DOUBLE_EQ(f.a.state->FVAPOR, c.fvapor);
    if (c.iffail != 0) {
      EXPECT_EQ(words(*f.a.state), words(kEntry)) << "the caller's split state back";
      const auto first3 = [](std::span<const double> v) {
        return std::vector<double>(v.begin(), v.begin() + 3);
      };
      const flash::LiquidLiquidArrays left = flash::liquidLiquidArrays(3);
      EXPECT_EQ(first3(f.a.X), entryX) << "the caller's X back";
      EXPECT_EQ(first3(f.a.Y), entryY) << "the caller's Y back";
      EXPECT_EQ(first3(f.a.XK), entryK) << "the caller's K-values back";
      EXPECT_EQ(first3(left.FWX1), entryL1) << "the caller's kept liquids back";
      EXPECT_EQ(first3(left.FWX2), entryL2) << "the caller's kept liquids back";
      EXPECT_EQ(flash::FLWKTB.JFLNEW, 0);
    }
    EXPECT_EQ(flash::lastRouterRefusal() == flash::RouterRefusal::SecondLiquid, c.secondLiquid);
  }
  setSwitch(45, 0);

  // An unbalanced answer of the substitution flash is no answer: on to the Newton flash.
  useCodes(kPlainSet, kPengRobinson, services::IMISS, 0);
  setSwitch(41, 2);
  script = answering(0, 0, 1, 1);
  script.flashnOffBalance = true;
  calls.clear();
  Flash f({0.6, 0.4, 0.0}, kEntry.T, kEntry.P);
  *f.a.state = kEntry;
  flash::FLASTP(f.a);
  EXPECT_EQ(calls, "FLASHN,FLASHC,CHECK");
  EXPECT_EQ(f.a.IFFAIL, 0);
  EXPECT_DOUBLE_EQ(f.a.state->FVAPOR, 0.9);
}

// A fallback starts from the split state the caller handed in, not from what the failed flash
// left: FLASHC after FLASHN, FLASHT after FLASHC and after the free-water flash.
TEST_F(Router, FallbacksStartFromTheCallersSplitState) {
  constexpr flash::SplitState kEntry{300.0, 2000.0, 0.125, 0.75, 0.75, 0.0, 0.25};
  struct Case {
    const char* label;
    std::int32_t water;
    double zw;
    std::string expected;
  };
  for (const Case& c : {Case{"substitution, then Newton", 0, 0.0, "FLASHN,FLASHC,FLASHT"},
                        Case{"free water", 3, 0.2, "FLS3W1,FLASHT"}}) {
    SCOPED_TRACE(c.label);
    useCodes(kPlainSet, kPengRobinson, services::IMISS, c.water);
    setSwitch(41, 2);
    script = answering(1, 1, 1, 1);
    calls.clear();
    iseudiSeen.clear();
    seenByFlashc = seenByFlasht = {};
    Flash f({0.6, 0.4 - c.zw, c.zw}, kEntry.T, kEntry.P);
    *f.a.state = kEntry;
    flash::FLASTP(f.a);
    ASSERT_EQ(calls, c.expected);
    if (c.water == 0) {
      EXPECT_EQ(words(seenByFlashc), words(kEntry)) << "handed to FLASHC";
    }
    EXPECT_EQ(words(seenByFlasht), words(kEntry)) << "handed to FLASHT";
  }
}

// A phase solved at a pseudo root while the problem asks for real roots: FLASHT runs again
// with the problem's root selection, which is put back to normal afterwards; a phase that
// is absent does not count.
TEST_F(Router, RepeatsFlashtAtThePseudoRootSelection) {
  useCodes(kPlainSet, kPengRobinson, services::IMISS, 0);
  setSwitch(41, 0);
  methods::PMCTL2.ISEUDP = 1;
  struct Case {
    double fliqhc;
    std::int32_t iseudl;
    std::vector<std::int32_t> seen;
  };
  for (const Case& c : {Case{0.3, 0, {0, 1}}, Case{4e-7, 0, {0}}, Case{0.3, 1, {0}}}) {
    SCOPED_TRACE(c.fliqhc);
    script = {};
    script.fliqhc = c.fliqhc;
    script.iseudl = c.iseudl;
    iseudiSeen.clear();
    Flash f({0.6, 0.4, 0.0}, 300.0, 2000.0);
    flash::FLASTP(f.a);
    EXPECT_EQ(iseudiSeen, c.seen);
    EXPECT_EQ(methods::PMCTL2.ISEUDI, 0);
  }
}

// A wet gas left all vapour is tested against a water-rich trial liquid and flashed again
// when it is unstable; when that flash gives no split, the first answer stands, its split
// state with the rest, and when it splits, the split is the answer.
TEST_F(Router, WetVapourRetestKeepsTheFirstAnswerUnlessItSplits) {
  useCodes(kPlainSet, kPengRobinson, services::IMISS, 0);
  setSwitch(41, 0);
  problem::THCTL.waterComponent = 3;
  const flash::ScopedKValueRoutine kvalues(&flash_test::constantKValues);
  flash_test::kDouble = {};
  flash_test::kDouble.kvalues = {10.0, 10.0, 0.01};  // the water trial is far from stable
  constexpr flash::SplitState kSplit{350.0, 4000.0, 1e-9, 0.2, 0.05, 0.15, 0.8};
  struct Case {
    const char* label;
    std::int32_t laterIffail;
    flash::SplitState expected;
    std::int32_t iffail;
  };
  for (const Case& c : {Case{"retest fails", 1, {300.0, 2000.0, 0.0, 0.0, 0.0, 0.0, 1.0}, 0},
                        Case{"retest splits", 0, kSplit, 0}}) {
    SCOPED_TRACE(c.label);
    script = {};
    script.fliqhc = 0.0;
    script.later = kSplit;
    script.laterIffail = c.laterIffail;
    calls.clear();
    iseudiSeen.clear();
    Flash f({0.6, 0.3, 0.1}, 300.0, 2000.0);
    flash::FLASTP(f.a);
    EXPECT_EQ(calls, "FLASHT,FLASHT");
    EXPECT_EQ(f.a.IFFAIL, c.iffail);
    EXPECT_EQ(words(*f.a.state), words(c.expected));
  }
}

// Compare mode: the router's own result is recorded and FLASHT runs from the entry values, the
// split state whole; the caller receives FLASHT's result.
TEST_F(Router, CompareModeRunsFlashtFromTheEntryValues) {
  useCodes(kPlainSet, kPengRobinson, services::IMISS, 0);
  setSwitch(41, 3);
  script = answering(0, 1, 1, 1);
  Flash f({0.6, 0.4, 0.0}, 300.0, 2000.0);
  f.a.KXOPT = 1;
  f.a.state->FVAPOR = 0.25;
  f.a.state->FLIQHC = 0.75;
  f.a.state->GFLSH = 0.125;
  flash::FLASTP(f.a);
  EXPECT_EQ(calls, "FLASHN,FLASHT");
  EXPECT_EQ(seenByFlasht.FVAPOR, 0.25) << "FLASHN's 0.6 was put back";
  EXPECT_EQ(seenByFlasht.FLIQHC, 0.75);
  EXPECT_EQ(seenByFlasht.GFLSH, 0.125) << "FLASHN's 0.5 was put back";
  EXPECT_EQ(f.a.state->FLIQHC, script.fliqhc) << "FLASHT's result";
  EXPECT_EQ(flash::FLWKTB.JFLNEW, 0);
}

// The work arrays follow a larger component count: a flash of 3 components and then one
// of 12 hand on arrays that hold 12 without overlapping.
TEST_F(Router, WorkArraysHoldALargerSecondCount) {
  useCodes(kPlainSet, kPengRobinson, kPengRobinson, 0);
  setSwitch(41, 2);
  script = answering(1, 1, 0, 1);
  for (const std::size_t n : {3u, 12u}) {
    SCOPED_TRACE(n);
    Flash f(std::vector<double>(n, 1.0 / static_cast<double>(n)), 300.0, 2000.0);
    flash::FLASTP(f.a);
    EXPECT_EQ(workCount, static_cast<std::int32_t>(n));
  }
  useCodes(kPlainSet, kPengRobinson, services::IMISS, 0);
  script = answering(1, 1, 1, 1);
  for (const std::size_t n : {4u, 15u}) {
    SCOPED_TRACE(n);
    Flash f(std::vector<double>(n, 1.0 / static_cast<double>(n)), 300.0, 2000.0);
    flash::FLASTP(f.a);
    EXPECT_EQ(workCount, static_cast<std::int32_t>(n)) << "FLASHC filled its arrays";
  }
}

// The router counts its calls and wraps the counter at 1,000,000,000.
TEST_F(Router, CallCounterWraps) {
  useCodes(kPlainSet, kPengRobinson, services::IMISS, 0);
  setSwitch(41, 0);
  flash::flashCalls.NNFLST = 999999999;
  const std::int32_t wraps = flash::FLCNTR.words(10);
  Flash f({0.6, 0.4, 0.0}, 300.0, 2000.0);
  flash::FLASTP(f.a);
  EXPECT_EQ(flash::flashCalls.NNFLST, 0);
  EXPECT_EQ(flash::FLCNTR.words(10), wraps + 1);
}

// Failure notes go out while the router's note counter is below 200, unlimited while
// switch 47 is set, never in a silent run.
TEST_F(Router, FailureNotesStopAtTheLimit) {
  useCodes(kPlainSet, kPengRobinson, kPengRobinson, 0);
  setSwitch(41, 2);
  script = answering(1, 1, 1, 1);
  struct Case {
    std::int32_t idebug, switch47, before, after;
  };
  for (const Case c : {Case{1, 0, 198, 199}, Case{1, 0, 199, 200}, Case{1, 0, 200, 200},
                       Case{1, 1, 200, 201}, Case{0, 0, 10, 10}}) {
    SCOPED_TRACE(testing::Message() << c.idebug << " " << c.switch47 << " " << c.before);
    setSwitch(47, c.switch47);
    flash::FLCNTR.words(1) = c.before;
    Flash f({0.6, 0.4, 0.0}, 300.0, 2000.0);
    f.a.IDEBUG = c.idebug;
    flash::FLASTP(f.a);
    EXPECT_EQ(flash::FLCNTR.words(1), c.after);
  }
}

// FLSDIF reports a change of phases between the recorded and the current result, and
// nothing when they agree within 0.1 per cent or both are all vapour.
TEST_F(Router, CompareReportsAPhaseChange) {
  useCodes(kPlainSet, kPengRobinson, services::IMISS, 0);
  struct Case {
    const char* label;
    double l1, v1, l2, v2;
    bool reported;
  };
  const std::vector<Case> cases = {
      {"all vapour twice", 0.0, 1.0, 0.0, 1.0, false},
      {"agree within 0.1 per cent", 0.4, 0.6, 0.4002, 0.5998, false},
      {"vapour fraction moved", 0.4, 0.6, 0.45, 0.55, true},
      {"liquid appeared", 0.0, 1.0, 0.3, 0.7, true},
  };
  const std::vector<double> z{0.6, 0.4, 0.0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    flash::RecordedResult rec;
    flash::FLSDIF(1, 1, 0, -1, 200, services::IMISS, 3, 3, z, 300.0, 2000.0, c.l1, 0.0, c.v1, 0.0,
                  0.0, rec);
    const std::int32_t before = flash::FLCNTR.words(1);
    flash::FLSDIF(2, 1, 0, -1, 200, services::IMISS, 3, 3, z, 300.0, 2000.0, c.l2, 0.0, c.v2, 0.0,
                  0.0, rec);
    EXPECT_EQ(flash::FLCNTR.words(1) - before, c.reported ? 1 : 0);
  }
}

// The multiphase entries of the algorithm table reach the multiphase layer through its
// slots. This program installs nothing above the flash layer, so each slot starts empty: the
// entry reports failure and leaves the split and the message level as they were. Filled, the
// entry hands the flash and the level to the routine in the slot.
namespace {

void threePhaseInSlot(IsothermalFlash& a, const flash::ThreePhaseWork&, std::int32_t& level) {
  record("three-phase");
  a.state->FVAPOR = 0.5;
  level = 7;
  a.IFFAIL = 0;
}
void freeWaterInSlot(IsothermalFlash& a, const flash::FreeWaterWork&, std::int32_t& level) {
  record("free-water");
  a.state->FWATER = 0.5;
  level = 7;
  a.IFFAIL = 0;
}
void gibbsInSlot(IsothermalFlash& a) {
  record("Gibbs");
  a.state->FLIQHC = 0.5;
  a.IFFAIL = 0;
}

}  // namespace

TEST(MultiphaseSlots, EmptyFailsAndFilledReachesTheRoutine) {
  const flash::FlashAlgorithms table;  // the entries the router runs with
  const auto runAll = [&table](Flash& f, std::int32_t& level) {
    const flash::ThreePhaseWork threePhase{};
    const flash::FreeWaterWork freeWater{};
    std::array<std::int32_t, 3> iffail{};
    f.a.IFFAIL = 0;
    table.flas3p(f.a, threePhase, level);
    iffail[0] = f.a.IFFAIL;
    f.a.IFFAIL = 0;
    table.fls3w1(f.a, freeWater, level);
    iffail[1] = f.a.IFFAIL;
    f.a.IFFAIL = 0;
    table.flasgb(f.a);
    iffail[2] = f.a.IFFAIL;
    return iffail;
  };
  calls.clear();
  {
    Flash f({0.5, 0.3, 0.2}, 300.0, 2000.0);
    f.a.state->FVAPOR = f.a.state->FWATER = f.a.state->FLIQHC = 0.25;
    std::int32_t level = 3;
    EXPECT_EQ(runAll(f, level), (std::array<std::int32_t, 3>{1, 1, 1}));
    EXPECT_EQ(level, 3);
    EXPECT_EQ(f.a.state->FVAPOR, 0.25);
    EXPECT_EQ(f.a.state->FWATER, 0.25);
    EXPECT_EQ(f.a.state->FLIQHC, 0.25);
    EXPECT_EQ(calls, "");
  }
  {
    const services::ScopedFill<flash::ThreePhaseFlash> threePhase(&flash::fillThreePhaseFlash,
                                                                  &threePhaseInSlot);
    const services::ScopedFill<flash::FreeWaterFlash> freeWater(&flash::fillFreeWaterFlash,
                                                                &freeWaterInSlot);
    const services::ScopedFill<flash::GibbsFlash> gibbs(&flash::fillGibbsFlash, &gibbsInSlot);
    Flash f({0.5, 0.3, 0.2}, 300.0, 2000.0);
    std::int32_t level = 3;
    EXPECT_EQ(runAll(f, level), (std::array<std::int32_t, 3>{0, 0, 0}));
    EXPECT_EQ(level, 7);
    EXPECT_EQ(f.a.state->FVAPOR, 0.5);
    EXPECT_EQ(f.a.state->FWATER, 0.5);
    EXPECT_EQ(f.a.state->FLIQHC, 0.5);
    EXPECT_EQ(calls, "three-phase,free-water,Gibbs");
  }
  // Out of the scope the slots are empty again.
  Flash f({0.5, 0.3, 0.2}, 300.0, 2000.0);
  std::int32_t level = 3;
  EXPECT_EQ(runAll(f, level), (std::array<std::int32_t, 3>{1, 1, 1}));
}

// A warm router with the real FLASHT and the engine's Peng-Robinson K-values allocates
// nothing.
TEST(RouterWarm, AllocatesNothing) {
  testing_support::StopThrows stop;
  testing_support::TempDir dir;
  fixtures::ProblemDescription d;
  d.name = "warm";
  d.components = flash_test::components({"METHANE", "ETHANE", "PROPANE", "N-BUTANE"});
  d.methodSets = {flash_test::pengRobinsonSet("PR")};
  flash_test::OpenProblem problem(dir, d);
  flash_test::useSet(1);
  Flash f({0.7, 0.1, 0.1, 0.1}, 250.0, 3000.0);
  const auto run = [&f]() {
    f.a.KXOPT = 1;
    f.a.INITFL = 0;
    flash::FLASTP(f.a);
  };
  run();
  run();
  const std::size_t before = testing_support::allocationCount();
  run();
  EXPECT_EQ(testing_support::allocationCount(), before);
  EXPECT_EQ(f.a.IFFAIL, 0);
  EXPECT_GT(f.a.state->FVAPOR, 0.0);
  EXPECT_LT(f.a.state->FVAPOR, 1.0);
}

// K-values with a NaN, on the default route, on the two-phase route of switch 41 (FLASHN,
// then FLASHC, then FLASHT) and on FLASHT's positive-flash route, end in a failure, never
// in a success with NaN compositions; an infinite K-value (a component that does not
// condense) is a flash FLASHT solves.
TEST(RouterNonFinite, NaNKValuesFailEveryRoute) {
  testing_support::StopThrows stop;
  testing_support::TempDir dir;
  fixtures::ProblemDescription d;
  d.name = "nank";
  d.components = flash_test::components({"METHANE", "PROPANE", "N-PENTANE"});
  d.methodSets = {flash_test::pengRobinsonSet("PR")};
  flash_test::OpenProblem problem(dir, d);
  flash_test::useSet(1);
  const flash::ScopedKValueRoutine kvalues(&flash_test::constantKValues);
  for (const std::int32_t route : {0, 2, 1000}) {
    setSwitch(41, route);
    for (const flash_test::KValueCase& c : flash_test::nonFiniteKValues()) {
      SCOPED_TRACE(testing::Message() << "switch 41 at " << route << ", " << c.label);
      flash_test::kDouble.kvalues = c.k;
      Flash f(c.z, 300.0, 2000.0);
      flash::FLASTP(f.a);
      const bool nan = std::any_of(c.k.begin(), c.k.end(), [](double k) { return std::isnan(k); });
      if (nan) {
        EXPECT_EQ(f.a.IFFAIL, 1);
        continue;
      }
      EXPECT_EQ(f.a.IFFAIL, 0);
      for (std::size_t i = 0; i < c.z.size(); ++i) {
        EXPECT_TRUE(std::isfinite(f.x[i]) && std::isfinite(f.y[i])) << "component " << i + 1;
      }
    }
  }
  setSwitch(41, 0);
  flash_test::kDouble = {};
}

}  // namespace

}  // namespace flastp_cases
}  // namespace
