// MethodSetScope on a problem with three method sets: the set current at the start is made
// current again on a normal way out and on a stop, with the refresh of a real switch; the
// rule that follows the restore switch reads it on leaving; a failed switch back stops the
// run on a normal way out and gives way to the stop already under way.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "fixtures/problem_builder.hpp"
#include "methods/methods.hpp"
#include "platform/platform.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "support/test_support.hpp"

namespace {
namespace method_set_scope_cases {

using methods::MethodSetScope;
using methods::RestoreRule;

constexpr std::int32_t kKeep = 3;

enum Set : std::int32_t { kFirst = 1, kSecond = 2, kThird = 3 };

// A stop under way in the tests' throwing stop hook, with a status no abort uses.
constexpr int kStopUnderWay = 77;

class MethodSetScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixtures::ProblemDescription d;
    for (const char* name : {"METHANE", "ETHANE", "PROPANE"}) {
      d.components.push_back(fixtures::publishedComponent(name));
    }
    d.methodSets = {fixtures::equationOfStateSet("PR", 101),
                    fixtures::equationOfStateSet("SRK", 102),
                    fixtures::equationOfStateSet("SRK-2", 102)};
    built = fixtures::buildProblem(dir.path(), d);
    services::ERINIT();
    problem::DBSOPN(-1, built.supportBase.string(), 0, problem::kReadOnly);
    problem::DBOPEN(-1, built.problemBase.string(), 0, problem::kReadWrite);
    problem::DBCASE();
    problem::THCTL.defaultSet = kFirst;
    problem::THCTL.currentSet = problem::kNoCurrentSet;
  }

  void TearDown() override {
    problem::GPRTAB.methodSetRestore = 1;
    problem::DBCLOS(kKeep);
    problem::DBSCLS(kKeep);
  }

  static std::int32_t current() { return problem::THCTL.currentSet; }

  // Takes set N's block away from its index entry, so that loading it again stops the run.
  static void loseBlockOf(std::int32_t n) {
    services::FixedText<12> name;
    storage::DiskPointer old{};
    std::array<std::int32_t, 1> data{};
    std::int32_t status = 0;
    storage::FBINUM(1, problem::THIDX.index, n, name, old, data, status);
    ASSERT_EQ(status, 0);
    storage::DiskPointer none = storage::emptyDiskPointer();
    std::int32_t entry = 0;
    storage::FBINAM(2, problem::THIDX.index, name.view(), 1, entry, none, data, status);
    ASSERT_EQ(status, 0);
  }

  testing_support::StopThrows stop;
  testing_support::TempDir dir;
  fixtures::BuiltProblem built;
};

// Whichever way the scope is left, and whether the set was switched or only used, the noted
// set is current afterwards and the words its users change are refreshed, as after a switch.
TEST_F(MethodSetScopeTest, PutsTheNotedSetBackOnEveryWayOut) {
  struct Case {
    const char* name;
    std::int32_t inside;  // the set made current inside the scope
    bool stopInside;
  };
  for (const Case& c :
       {Case{"another set, returns", kSecond, false}, Case{"another set, stops", kThird, true},
        Case{"the same set, returns", kFirst, false}, Case{"the same set, stops", kFirst, true}}) {
    SCOPED_TRACE(c.name);
    MethodSetScope::use(kFirst);
    try {
      const MethodSetScope scope;
      EXPECT_EQ(scope.noted(), kFirst);
      MethodSetScope::use(c.inside);
      ASSERT_EQ(current(), c.inside);
      problem::THCTL.xwd = 0.5;  // as a K-value evaluation leaves it
      methods::PMCTL1.cacheValid = 1;
      if (c.stopInside) platform::stopProcess(kStopUnderWay);
    } catch (const platform::RunStopped& stopped) {
      EXPECT_TRUE(c.stopInside);
      EXPECT_EQ(stopped.status, kStopUnderWay);
    }
    EXPECT_EQ(current(), kFirst);
    EXPECT_EQ(methods::KMCTL.kvalue.code, 101) << "the descriptor is the noted set's";
    EXPECT_EQ(problem::THCTL.xwd, 0.0);
    EXPECT_EQ(methods::PMCTL1.cacheValid, 0);
  }
}

// The rule BySwitch puts the set back only while the problem's restore switch is 1 when the
// scope is left; Always ignores the switch.
TEST_F(MethodSetScopeTest, BySwitchReadsTheRestoreSwitchOnLeaving) {
  struct Case {
    RestoreRule rule;
    std::int32_t switchAtStart;
    std::int32_t switchOnLeaving;
    std::int32_t after;
  };
  for (const Case& c :
       {Case{RestoreRule::BySwitch, 1, 1, kFirst}, Case{RestoreRule::BySwitch, 0, 0, kSecond},
        Case{RestoreRule::BySwitch, 1, 0, kSecond}, Case{RestoreRule::BySwitch, 0, 1, kFirst},
        Case{RestoreRule::Always, 0, 0, kFirst}}) {
    SCOPED_TRACE(testing::Message() << "rule " << static_cast<int>(c.rule) << " switch "
                                    << c.switchAtStart << c.switchOnLeaving);
    MethodSetScope::use(kFirst);
    problem::GPRTAB.methodSetRestore = c.switchAtStart;
    {
      const MethodSetScope scope(c.rule);
      MethodSetScope::use(kSecond);
      problem::GPRTAB.methodSetRestore = c.switchOnLeaving;
    }
    EXPECT_EQ(current(), c.after);
  }
}

// Right after the open no set is current: there is nothing to put back, and the set used
// inside stays (the default set is not made current in its place).
TEST_F(MethodSetScopeTest, NothingIsPutBackWhenNoSetWasCurrent) {
  ASSERT_EQ(current(), problem::kNoCurrentSet);
  {
    const MethodSetScope scope;
    EXPECT_LT(scope.noted(), 1);
    MethodSetScope::use(kSecond);
  }
  EXPECT_EQ(current(), kSecond);
}

// A noted set that cannot be loaded again stops the run when the scope is left normally; on a
// way out through a stop already under way, that stop is the one the caller sees.
TEST_F(MethodSetScopeTest, FailedSwitchBackStopsOnlyWhenNoStopIsUnderWay) {
  struct Case {
    std::int32_t noted;
    bool stopInside;
  };
  for (const Case& c : {Case{kFirst, false}, Case{kThird, true}}) {
    SCOPED_TRACE(c.stopInside);
    MethodSetScope::use(c.noted);
    loseBlockOf(c.noted);
    int status = 0;
    try {
      const MethodSetScope scope;
      MethodSetScope::use(kSecond);
      if (c.stopInside) platform::stopProcess(kStopUnderWay);
    } catch (const platform::RunStopped& stopped) {
      status = stopped.status;
    }
    EXPECT_EQ(status, c.stopInside ? kStopUnderWay : 15);
    EXPECT_EQ(current(), problem::kNoCurrentSet) << "the failed load left no set current";
  }
}

}  // namespace method_set_scope_cases
}  // namespace
