// A unit whose data block is not there, or whose pointer's used length leaves words the
// attributes read out of core: its values are missing, never stored zeros (they came back as
// 0.0 with status 0). The request fails with status 1 and a line naming the attribute and
// the unit, every other answer of the unit is the intact unit's, and nothing ends the
// process (an empty data-block pointer once ended it in the abort report "UNIT DATA BLOCK
// LENGTH INVALID", exit status 15).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "access_test_support.hpp"
#include "api/access/access.hpp"
#include "api/access/data_requests.hpp"
#include "api/access/unit_access.hpp"
#include "fixtures/every_class_problem.hpp"
#include "fixtures/problem_builder.hpp"
#include "fixtures/unit_blocks.hpp"
#include "problem/problem.hpp"
#include "storage/storage.hpp"
#include "support/test_support.hpp"

namespace {

using access_tests::realRequest;

// Every attribute name the readers of CLS compare with for unit ID.
std::vector<std::string> attributesOf(const std::string& cls, const std::string& id) {
  static api_access::ValueBuffers buffers;
  std::vector<std::string> names;
  api_access::Request request{"?NO-SUCH-ATTRIBUTE?", id};
  request.values = &buffers;
  request.comparedNames = &names;
  access_tests::printed([&] { api_access::PADATX(cls, request); });
  const std::set<std::string> unique(names.begin(), names.end());
  return {unique.begin(), unique.end()};
}

// The answer of every attribute of the classes "UNIT" and "Flash" for unit ID, as the
// host's calls give it.
struct Answer {
  std::string key;
  access_tests::Reals reals;
  access_tests::Integers integers;
  access_tests::Texts texts;
};
std::vector<Answer> answersOf(const std::string& id,
                              const std::vector<std::string>& classes = {"UNIT", "Flash"}) {
  std::vector<Answer> answers;
  for (const std::string& cls : classes) {
    for (const std::string& attr : attributesOf(cls, id)) {
      Answer a;
      a.key = cls + " " + attr;
      a.reals = realRequest(cls, attr, id);
      a.integers = access_tests::integerRequest(cls, attr, id);
      a.texts = access_tests::textRequest(cls, attr, id);
      answers.push_back(a);
    }
  }
  return answers;
}

class UnitDataBlockShortfall : public ::testing::Test {
 protected:
  // The answers of FLASH-1 in the problem D, its data block's used length set to USED first
  // when given (the pointer's word, in core: what a damaged pointer gives the readers).
  std::vector<Answer> flashAnswers(const fixtures::ProblemDescription& d,
                                   std::optional<std::int32_t> used, std::int32_t* written) {
    testing_support::TempDir dir;
    fixtures::buildProblem(dir.path(), d);
    std::vector<Answer> answers;
    EXPECT_NO_FATAL_FAILURE(access_tests::openProblem(dir, d.name));
    const std::int32_t n = api_access::PAUNID("FLASH-1");
    storage::DiskPointer pointer = storage::emptyDiskPointer();
    storage::FBPPNT(kGet, problem::UNSLTC.un.dataBlocks, n, pointer);
    if (written != nullptr) *written = storage::dp(pointer, storage::dpword::kUsedLength);
    if (used) {
      storage::dp(pointer, storage::dpword::kUsedLength) = *used;
      storage::FBPPNT(kPut, problem::UNSLTC.un.dataBlocks, n, pointer);
    }
    EXPECT_NO_THROW(answers = answersOf("FLASH-1"));
    api_access::PACLOS();
    return answers;
  }

  static constexpr std::int32_t kGet = static_cast<std::int32_t>(storage::EntryOption::Get);
  static constexpr std::int32_t kPut = static_cast<std::int32_t>(storage::EntryOption::Put);
  testing_support::StopThrows stop;
};

TEST_F(UnitDataBlockShortfall, MissingWordsFailTheRequestAndNothingElse) {
  const fixtures::ProblemDescription intactProblem = fixtures::unitsProblem("intact");
  fixtures::ProblemDescription noBlock = fixtures::unitsProblem("noblock");
  for (fixtures::UnitSpec& u : noBlock.flowsheet.units) {
    if (u.identifier == "FLASH-1") u.data.reset();
  }
  std::int32_t used = 0;
  const std::vector<Answer> intact = flashAnswers(intactProblem, std::nullopt, &used);
  ASSERT_GT(used, 40);
  struct Case {
    std::string label;
    const fixtures::ProblemDescription* problem;
    std::optional<std::int32_t> used;
    std::string line;
  };
  const std::vector<Case> cases{
      {"no data block", &noBlock, std::nullopt, " UNIT DATA BLOCK MISSING FOR "},
      // The results end the block: the last one, and the whole result sector, left out.
      {"used length short of the last result", &intactProblem, used - 4,
       " UNIT DATA BLOCK TOO SHORT FOR "},
      {"used length short of the result sector", &intactProblem, used - 24,
       " UNIT DATA BLOCK TOO SHORT FOR "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<Answer> damaged = flashAnswers(*c.problem, c.used, nullptr);
    ASSERT_EQ(damaged.size(), intact.size());
    int refused = 0;
    for (std::size_t k = 0; k < damaged.size(); ++k) {
      SCOPED_TRACE(damaged[k].key);
      const Answer& d = damaged[k];
      const Answer& i = intact[k];
      const std::tuple<std::int32_t, bool, std::string> calls[] = {
          {d.reals.ierr, d.reals.values == i.reals.values && d.reals.ierr == i.reals.ierr,
           d.reals.out},
          {d.integers.ierr,
           d.integers.values == i.integers.values && d.integers.ierr == i.integers.ierr,
           d.integers.out},
          {d.texts.ierr, d.texts.values == i.texts.values && d.texts.ierr == i.texts.ierr,
           d.texts.out}};
      for (const auto& [status, same, out] : calls) {
        // What the block still holds answers as before; what it lacks is refused with its
        // line.
        if (same) continue;
        EXPECT_EQ(status, 1) << out;
        EXPECT_NE(out.find(c.line), std::string::npos) << out;
        ++refused;
      }
    }
    EXPECT_GT(refused, 0) << "the damage is seen";
  }
  // The flash's temperature in particular.
  for (const Answer& a : flashAnswers(noBlock, std::nullopt, nullptr)) {
    if (a.key != "Flash TempCalc") continue;
    EXPECT_EQ(a.reals.ierr, 1);
    EXPECT_EQ(a.reals.out, " UNIT DATA BLOCK MISSING FOR TempCalc             OF FLASH-1\n");
  }
}

// A result sector shorter than the element an attribute reads, in a unit of every class
// whose reader takes values by header word: the sector keeps its first elements, the one the
// attribute reads falls out. That attribute is refused with its line (it answered 0.0 with
// status 0), and the unit's other attributes answer as from the intact block: the readers
// that fetch every value before they answer do not refuse them all.
struct ShortSector {
  std::string cls, id;
  std::int32_t word;  // header word of the sector; 0: real sector 1 (a block read by item)
  std::size_t keep;   // elements left
  std::string refused, answered;
};

const std::vector<ShortSector>& shortSectors() {
  static const std::vector<ShortSector> rows{
      {"Flash", "FLASH-1", 109, 7, "PresCalc", "TempCalc"},
      {"Valve", "VALVE-1", 89, 3, "PresCalc", "TempCalc"},
      {"Compressor", "COMP-1", 181, 49, "AcDutyCalc", "TempCalc"},
      {"Expander", "EXP-1", 92, 23, "TempCalc", "PresCalc"},
      {"Pump", "PUMP-1", 91, 17, "TempCalc", "PresCalc"},
      {"Pipe", "PIPE-1", 94, 51, "CalcMaxVelocity", "NumSegments"},
      {"Hx", "HX-1", 112, 45, "ColdDeltaP", "HotDeltaP"},
      {"HxRig", "HXR-1", 124, 2, "UValNoFoul", "UValFoul"},
      {"LngHx", "LNG-1", 121, 4, "ZoneMITA", "OverallDuty"},
      {"Short", "SHORT-1", 121, 2, "MinimumTrays", "MinimumReflux"},
      {"Reactor", "REACTOR-1", 120, 22, "TotalDuty", "OutletTemperature"},
      {"ConReactor", "CONREAC-1", 0, 14, "TotalHeatOfReaction", "InletTemperature"},
      {"EquReactor", "EQUREAC-1", 147, 14, "TotalHeatOfReaction", "OutletTemperature"},
      {"Cstr", "CSTR-1", 201, 19, "TotalHeatOfReaction", "ReactorTemperature"},
      {"Plug", "PLUG-1", 216, 40, "ResidenceTime", "TotalDuty"},
      {"Gibbs", "GIBBS-1", 149, 21, "GibbsMinFreeEnergy", "ReactorTemperature"},
  };
  return rows;
}

// The answers of every attribute of the row's class (and of the classes MORE) for its unit,
// in the problem D.
std::vector<Answer> classAnswers(const fixtures::ProblemDescription& d, const ShortSector& row,
                                 const std::vector<std::string>& more = {}) {
  testing_support::TempDir dir;
  fixtures::buildProblem(dir.path(), d);
  std::vector<Answer> answers;
  EXPECT_NO_FATAL_FAILURE(access_tests::openProblem(dir, d.name));
  std::vector<std::string> classes{row.cls};
  classes.insert(classes.end(), more.begin(), more.end());
  EXPECT_NO_THROW(answers = answersOf(row.id, classes));
  api_access::PACLOS();
  return answers;
}

TEST(ShortResultSector, RefusesTheAttributeThatReadsPastItAndNothingElse) {
  const testing_support::StopThrows stop;
  const fixtures::ProblemDescription intactProblem = fixtures::everyClassProblem("intact");
  for (const ShortSector& row : shortSectors()) {
    SCOPED_TRACE(row.cls + " " + row.id + ": " + row.refused);
    fixtures::ProblemDescription cut = fixtures::everyClassProblem("cut");
    bool shortened = false;
    for (fixtures::UnitSpec& u : cut.flowsheet.units) {
      if (u.identifier != row.id || !u.data) continue;
      const std::int32_t s =
          row.word == 0 ? 1 : fixtures::realSectorAtHeaderWord(*u.data, row.word);
      ASSERT_GE(s, 1);
      std::vector<double>& sector = u.data->reals.at(static_cast<std::size_t>(s - 1));
      ASSERT_GT(sector.size(), row.keep) << "the element falls out";
      sector.resize(row.keep);
      shortened = true;
    }
    ASSERT_TRUE(shortened);
    const std::vector<Answer> intact = classAnswers(intactProblem, row);
    const std::vector<Answer> damaged = classAnswers(cut, row);
    ASSERT_EQ(damaged.size(), intact.size());
    const std::string line = " UNIT DATA BLOCK TOO SHORT FOR ";
    int unchanged = 0;
    for (std::size_t k = 0; k < damaged.size(); ++k) {
      const Answer& d = damaged[k];
      const Answer& i = intact[k];
      SCOPED_TRACE(d.key);
      const bool same = d.reals.values == i.reals.values && d.reals.ierr == i.reals.ierr &&
                        d.integers.values == i.integers.values &&
                        d.integers.ierr == i.integers.ierr && d.texts.values == i.texts.values &&
                        d.texts.ierr == i.texts.ierr;
      if (d.key == row.cls + " " + row.refused) {
        EXPECT_EQ(i.reals.ierr, 0) << "the intact unit answers it";
        EXPECT_EQ(d.reals.ierr, 1);
        EXPECT_NE(d.reals.out.find(line + row.refused), std::string::npos) << d.reals.out;
      } else if (d.key == row.cls + " " + row.answered) {
        EXPECT_TRUE(same) << d.reals.out;
      }
      if (same) {
        ++unchanged;
        continue;
      }
      // Whatever else changed is a refusal of the same kind.
      EXPECT_EQ(d.reals.ierr, 1) << d.reals.out;
      EXPECT_NE(d.reals.out.find(line), std::string::npos) << d.reals.out;
    }
    EXPECT_GT(unchanged, 0) << "the unit's other attributes still answer";
  }
}

// A unit written with its connections only: its block has no integer or real sector, so the
// header words of its results lie past the block's end or among its connections. Every value
// the results would give is refused with its line (the compressor, the LNG exchanger and the
// shortcut column answered 0.0 with status 0 where a header word lay past the block's end),
// and what the block still holds answers as from the intact block: the unit's feeds and
// products in particular.
TEST(ResultSectorsCut, RefusesEveryResultAndKeepsTheConnections) {
  const testing_support::StopThrows stop;
  const fixtures::ProblemDescription intactProblem = fixtures::everyClassProblem("intact");
  const std::string line = " UNIT DATA BLOCK TOO SHORT FOR ";
  for (const ShortSector& row : shortSectors()) {
    SCOPED_TRACE(row.cls + " " + row.id);
    fixtures::ProblemDescription cut = fixtures::everyClassProblem("cut");
    bool found = false;
    for (fixtures::UnitSpec& u : cut.flowsheet.units) {
      if (u.identifier != row.id || !u.data) continue;
      u.data->integers.clear();
      u.data->singles.clear();
      u.data->reals.clear();
      u.data->doubles.clear();
      found = true;
    }
    ASSERT_TRUE(found);
    const std::vector<Answer> intact = classAnswers(intactProblem, row, {"UNIT"});
    const std::vector<Answer> damaged = classAnswers(cut, row, {"UNIT"});
    ASSERT_EQ(damaged.size(), intact.size());
    int refused = 0;
    for (std::size_t k = 0; k < damaged.size(); ++k) {
      const Answer& d = damaged[k];
      const Answer& i = intact[k];
      SCOPED_TRACE(d.key);
      if (d.key == "UNIT NumberFeeds" || d.key == "UNIT NumberProducts") {
        EXPECT_EQ(d.integers.values, i.integers.values);
        EXPECT_EQ(d.integers.ierr, 0) << d.integers.out;
      }
      const std::tuple<const std::int32_t&, const std::string&, bool> calls[] = {
          {d.reals.ierr, d.reals.out,
           d.reals.values == i.reals.values && d.reals.ierr == i.reals.ierr},
          {d.integers.ierr, d.integers.out,
           d.integers.values == i.integers.values && d.integers.ierr == i.integers.ierr},
          {d.texts.ierr, d.texts.out,
           d.texts.values == i.texts.values && d.texts.ierr == i.texts.ierr}};
      for (const auto& [status, out, same] : calls) {
        if (same) continue;
        // Whatever changed is a refusal with the line.
        EXPECT_EQ(status, 1) << out;
        EXPECT_NE(out.find(line), std::string::npos) << out;
        ++refused;
      }
      if (d.key == row.cls + " " + row.refused || d.key == row.cls + " " + row.answered) {
        EXPECT_EQ(d.reals.ierr, 1) << d.reals.out;
      }
    }
    EXPECT_GT(refused, 0) << "the damage is seen";
  }
}

}  // namespace
