// A count the reader refuses sizes nothing: with a column's number of trays, or a heating-curve
// unit's number of curves, stored as no unit can have it, every attribute that count sizes is
// refused with a line naming the count, never answered as the capacity's zeros or as "no
// curves" with status 0. A column or heating-curve block that holds its system sectors only
// (no control words) is refused as a block too short for its header words, as every other
// class's is.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "access_test_support.hpp"
#include "api/access/data_requests.hpp"
#include "fixtures/every_class_problem.hpp"
#include "fixtures/problem_builder.hpp"
#include "fixtures/unit_blocks.hpp"
#include "support/test_support.hpp"

namespace {
namespace refused_counts_cases {
namespace {

using access_tests::integerRequest;
using access_tests::realRequest;
using access_tests::textRequest;

// The every-class problem with unit ID's block changed by CHANGE.
fixtures::ProblemDescription changedUnit(const std::string& id,
                                         const std::function<void(fixtures::BlockSpec&)>& change) {
  fixtures::ProblemDescription d = fixtures::everyClassProblem("counts");
  for (fixtures::UnitSpec& u : d.flowsheet.units) {
    if (u.identifier == id && u.data) change(*u.data);
  }
  return d;
}

// Sets integer element E of the sector at header word W.
std::function<void(fixtures::BlockSpec&)> storedInteger(std::int32_t w, std::size_t e,
                                                        std::int32_t v) {
  return [=](fixtures::BlockSpec& b) {
    const std::int32_t s = fixtures::integerSectorAtHeaderWord(b, w);
    ASSERT_GE(s, 1);
    b.integers.at(static_cast<std::size_t>(s - 1)).at(e - 1) = v;
  };
}

// Every sector but the system sectors left out.
void systemSectorsOnly(fixtures::BlockSpec& b) {
  b.integers.clear();
  b.singles.clear();
  b.reals.clear();
  b.doubles.clear();
}

struct Asked {
  std::string cls, attr;
  char call;  // 'R', 'I' or 'T'
};

struct Answer {
  std::int32_t ierr = 0, count = 0;
  std::string out;
};

Answer ask(const Asked& a, const std::string& id) {
  switch (a.call) {
    case 'R': {
      const auto r = realRequest(a.cls, a.attr, id);
      return {r.ierr, r.count, r.out};
    }
    case 'I': {
      const auto r = integerRequest(a.cls, a.attr, id);
      return {r.ierr, r.count, r.out};
    }
    default: {
      const auto r = textRequest(a.cls, a.attr, id);
      return {r.ierr, r.count, r.out};
    }
  }
}

struct Case {
  std::string label, id;
  std::function<void(fixtures::BlockSpec&)> change;
  std::string line;              // what each refusal prints
  std::vector<Asked> refused;    // refused with the line
  std::vector<Asked> answered;   // answered (status 0) in spite of the damage
};

TEST(RefusedCounts, AttributesSizedByARefusedCountAreRefused) {
  const testing_support::StopThrows stop;
  const std::string countLine = " IMPLAUSIBLE VALUE OF ";
  const std::string shortLine = " UNIT DATA BLOCK TOO SHORT FOR ";
  const std::vector<Case> cases{
      {"1,081,032,704 trays", "COLUMN-2", storedInteger(491, 4, 1081032704), countLine,
       {{"Colu", "TrayTemperatures", 'R'},
        {"Colu", "TrayPressures", 'R'},
        {"Colu", "TrayNetVapRates", 'R'},
        {"Colu", "TrayLiquidMoleFracs", 'R'},
        {"Colu", "QLossData", 'R'}},
       {{"Colu", "AlgorithmType", 'I'}, {"UNIT", "NumberFeeds", 'I'}}},
      {"-952,310,894 trays", "COLUMN-2", storedInteger(491, 4, -952310894), countLine,
       {{"Colu", "TrayTemperatures", 'R'}, {"Colu", "TrayVleKValues", 'R'}},
       {{"Colu", "AlgorithmType", 'I'}}},
      {"-952,310,894 curves", "HCURVE-S", storedInteger(105, 1, -952310894), countLine,
       {{"HCurve", "SideNumber", 'I'},
        {"HCurve", "NumberOfPoints", 'I'},
        {"HCurve", "SourceID", 'T'},
        {"HCurve", "Temperatures", 'R'}},
       {{"UNIT", "TYPE", 'T'}}},
      {"column with its system sectors only", "COLUMN-2", systemSectorsOnly, shortLine,
       {{"Colu", "NumberOfTrays", 'I'},
        {"Colu", "AlgorithmType", 'I'},
        {"Colu", "TrayTemperatures", 'R'},
        {"UNIT", "CLASS", 'T'}},
       {{"UNIT", "NumberFeeds", 'I'}, {"UNIT", "TYPE", 'T'}}},
      {"heating curves with their system sectors only", "HCURVE-S", systemSectorsOnly,
       shortLine,
       {{"HCurve", "NumberOfHCurves", 'I'},
        {"HCurve", "SideNumber", 'I'},
        {"HCurve", "Temperatures", 'R'}},
       {{"UNIT", "TYPE", 'T'}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fixtures::ProblemDescription d = changedUnit(c.id, c.change);
    testing_support::TempDir dir;
    fixtures::buildProblem(dir.path(), d);
    ASSERT_NO_FATAL_FAILURE(access_tests::openProblem(dir, d.name));
    for (const Asked& a : c.refused) {
      SCOPED_TRACE(a.cls + " " + a.attr);
      const Answer r = ask(a, c.id);
      EXPECT_EQ(r.ierr, api_access::kRefused) << r.out;
      EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
      EXPECT_NE(r.out.find(c.id), std::string::npos) << r.out;
    }
    for (const Asked& a : c.answered) {
      SCOPED_TRACE(a.cls + " " + a.attr);
      const Answer r = ask(a, c.id);
      EXPECT_EQ(r.ierr, 0) << r.out;
    }
    api_access::PACLOS();
  }
}

}  // namespace

namespace {

// The rigorous exchanger's integers stored as missing (IMISS) come back as -1, the counts
// among them too, with status 0 and no line: -1 is the missing answer of its integers, not
// a count below 0. (Before: the counts of tubes, passes, shells and strips came back 0 with
// the implausible-value warning.) A TEMA code stored as missing is "N/A".
TEST(MissingIntegers, RigorousExchangerIntegersStoredAsMissingAreMinusOne) {
  const testing_support::StopThrows stop;
  const fixtures::ProblemDescription d = changedUnit("HXR-1", [](fixtures::BlockSpec& b) {
    const std::int32_t s = fixtures::integerSectorAtHeaderWord(b, 98);
    ASSERT_GE(s, 1);
    for (std::int32_t& v : b.integers.at(static_cast<std::size_t>(s - 1))) v = -2111111111;
  });
  testing_support::TempDir dir;
  fixtures::buildProblem(dir.path(), d);
  ASSERT_NO_FATAL_FAILURE(access_tests::openProblem(dir, d.name));
  for (const char* attr :
       {"NumOfTubes", "NumOfTubePasses", "NumOfParShells", "NumOfSerShells", "NumberSealStrip",
        "NoTubesInWindow", "TubePitchFlag", "PositionFlag", "BaffleSegmentFlag"}) {
    SCOPED_TRACE(attr);
    const auto r = integerRequest("HxRig", attr, "HXR-1");
    EXPECT_EQ(r.ierr, 0) << r.out;
    EXPECT_EQ(r.values, std::vector<std::int32_t>{-1});
    EXPECT_EQ(r.out, "");
  }
  const auto tema = textRequest("HxRig", "TEMAType", "HXR-1");
  EXPECT_EQ(tema.values, std::vector<std::string>{"N/A"});
  api_access::PACLOS();
}

}  // namespace

}  // namespace refused_counts_cases
}  // namespace
