// A unit whose data block the readers cannot have, in every class they serve: its pointer
// removed, its block written empty, or its entry beyond the count of the unit pointer block.
// No request ends the process (a heating curve without a block ended it in the abort report
// "CORE INDEX OUT OF RANGE", exit status 15, on every request, and so did the tray properties
// of a column without a block when they are looked for in its stored tray data); what the unit's block would
// have given is refused with status 1 and a line naming the attribute and the unit, and what
// does not come from the block (its type, class and text) answers as for the intact unit.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "access_test_support.hpp"
#include "api/access/access.hpp"
#include "api/access/data_requests.hpp"
#include "api/access/unit_access.hpp"
#include "fixtures/every_class_problem.hpp"
#include "fixtures/problem_builder.hpp"
#include "problem/problem.hpp"
#include "storage/storage.hpp"
#include "support/test_support.hpp"

namespace {

// The attributes of the reader of CLS for unit ID, each once.
std::vector<std::string> blockEntryAttributes(const std::string& cls, const std::string& id) {
  std::vector<std::string> unique;
  std::set<std::string> seen;
  for (std::string& n : access_tests::namesComparedBy(cls, id)) {
    if (seen.insert(n).second) unique.push_back(n);
  }
  return unique;
}

// The requests of one attribute: of each value type, or of those named.
struct BlockEntryAnswer {
  std::string cls, attr;
  std::array<bool, 3> asked{};  // real, integer, text
  access_tests::Reals reals;
  access_tests::Integers integers;
  access_tests::Texts texts;
  std::string key() const { return cls + " " + attr; }
  // Whether the request of value type K succeeded (status 0, or -1 with a warning).
  bool answered(std::size_t k) const {
    const std::int32_t ierr = k == 0 ? reals.ierr : k == 1 ? integers.ierr : texts.ierr;
    return asked[k] && (ierr == 0 || ierr == -1);
  }
};

BlockEntryAnswer askBlockEntry(const std::string& cls, const std::string& attr,
                               const std::string& id, std::array<bool, 3> types) {
  BlockEntryAnswer a{cls, attr, types, {}, {}, {}};
  if (types[0]) a.reals = access_tests::realRequest(cls, attr, id);
  if (types[1]) a.integers = access_tests::integerRequest(cls, attr, id);
  if (types[2]) a.texts = access_tests::textRequest(cls, attr, id);
  return a;
}

// Every attribute of the unit's own class and of class "UNIT" that does not span the units;
// of the types the attribute answered with in INTACT (when given), of every type otherwise.
std::vector<BlockEntryAnswer> blockEntryAnswers(
    const std::string& cls, const std::string& id,
    const std::vector<BlockEntryAnswer>* intact = nullptr) {
  std::vector<BlockEntryAnswer> answers;
  for (const std::string& c : {cls, std::string("UNIT")}) {
    for (const std::string& attr : blockEntryAttributes(c, id)) {
      if (c == "UNIT" && (attr == "IDS" || attr == "UnitSolutionFlags")) continue;
      std::array<bool, 3> types{true, true, true};
      for (const BlockEntryAnswer& i : intact == nullptr ? answers : *intact) {
        if (intact == nullptr || i.key() != c + " " + attr) continue;
        if (i.answered(0) || i.answered(1) || i.answered(2)) {
          types = {i.answered(0), i.answered(1), i.answered(2)};
        }
      }
      answers.push_back(askBlockEntry(c, attr, id, types));
    }
  }
  return answers;
}

// The ways a unit is left without its block.
enum class Damage { PointerRemoved, BlockEmptied, EntryBeyondCount };

struct DamageCase {
  Damage damage;
  std::string label;
  std::string line;
};

// The every-class problem; with DAMAGE (none: intact) applied to every unit but the pointer
// block's count, which is cut after the open.
fixtures::ProblemDescription blockEntryProblem(const Damage* damage) {
  fixtures::ProblemDescription d = fixtures::everyClassProblem("entries");
  // The tray properties of a column are looked for in its stored tray data first.
  d.gclIntegers[26 - 1] = 1;
  if (damage == nullptr) return d;
  for (fixtures::UnitSpec& u : d.flowsheet.units) {
    if (*damage == Damage::PointerRemoved) u.data.reset();
    if (*damage == Damage::BlockEmptied && u.data) u.data = fixtures::BlockSpec{};
  }
  return d;
}

// The first active unit of each class the dispatcher serves for units, with that class (read
// from the problem just opened).
std::vector<std::pair<std::string, std::string>> servedUnits(
    const fixtures::ProblemDescription& d) {
  std::set<std::string> served;
  for (const api_access::RequestClass& c : api_access::requestClasses()) {
    served.insert(std::string(c.name));
  }
  for (const char* other : {"COMPS", "STREAM", "UNIT", "TITLE"}) served.erase(other);
  std::vector<std::pair<std::string, std::string>> units;
  for (const fixtures::UnitSpec& u : d.flowsheet.units) {
    if (u.status < 2 || u.identifier.empty() || u.identifier[0] == '$') continue;
    const std::string cls(api_access::PAUCLS(u.identifier).trimmed());
    if (served.erase(cls) != 0) units.emplace_back(cls, u.identifier);
  }
  return units;
}

// The answers of the first served unit of each class, by unit, with DAMAGE (none: intact;
// the answers asked of the types INTACT gives).
std::map<std::string, std::vector<BlockEntryAnswer>> problemAnswers(
    const Damage* damage, std::vector<std::pair<std::string, std::string>>* units,
    const std::map<std::string, std::vector<BlockEntryAnswer>>* intact = nullptr) {
  const fixtures::ProblemDescription d = blockEntryProblem(damage);
  testing_support::TempDir dir;
  fixtures::buildProblem(dir.path(), d);
  std::map<std::string, std::vector<BlockEntryAnswer>> answers;
  EXPECT_NO_FATAL_FAILURE(access_tests::openProblem(dir, d.name));
  const std::int32_t h = problem::UNSLTC.un.dataBlocks;
  const std::int32_t entries = storage::CORSTO[h + storage::pagectl::kEntries];
  if (units->empty()) *units = servedUnits(d);
  // The pointer block ends before the first unit's entry: every entry lies beyond it.
  if (damage != nullptr && *damage == Damage::EntryBeyondCount) {
    storage::CORSTO[h + storage::pagectl::kEntries] = 0;
  }
  for (const auto& [cls, id] : *units) {
    SCOPED_TRACE(cls + " " + id);
    EXPECT_NO_THROW(answers[id] = blockEntryAnswers(cls, id, intact ? &intact->at(id) : nullptr));
  }
  storage::CORSTO[h + storage::pagectl::kEntries] = entries;
  api_access::PACLOS();
  return answers;
}

TEST(UnitBlockEntries, EveryClassRefusesWhatItsMissingBlockWouldGive) {
  const testing_support::StopThrows stop;
  std::vector<std::pair<std::string, std::string>> units;
  const auto intact = problemAnswers(nullptr, &units);
  ASSERT_GE(units.size(), 23U) << "a unit of every class";

  const std::vector<DamageCase> cases{
      {Damage::PointerRemoved, "pointer removed", " UNIT DATA BLOCK MISSING FOR "},
      {Damage::BlockEmptied, "block written empty", " UNIT DATA BLOCK TOO SHORT FOR "},
      {Damage::EntryBeyondCount, "entry beyond the pointer block's count",
       " UNIT DATA BLOCK MISSING FOR "},
  };
  for (const DamageCase& c : cases) {
    const auto damaged = problemAnswers(&c.damage, &units, &intact);
    int refused = 0;
    for (const auto& [cls, id] : units) {
      std::map<std::string, const BlockEntryAnswer*> before;
      for (const BlockEntryAnswer& a : intact.at(id)) before[a.key()] = &a;
      for (const BlockEntryAnswer& a : damaged.at(id)) {
        SCOPED_TRACE(c.label + ": " + id + " " + a.key());
        // A column's attributes rest on its algorithm, which the block gives: a name only
        // the damaged unit is compared with is refused like any other.
        const auto found = before.find(a.key());
        const BlockEntryAnswer* i = found == before.end() ? nullptr : found->second;
        const std::string line = c.line + a.attr.substr(0, 20);
        if (a.key() == "UNIT TYPE" || a.key() == "UNIT NAME" ||
            (a.key() == "UNIT CLASS" && cls != "Colu" && cls != "Llex")) {
          ASSERT_NE(i, nullptr);
          EXPECT_EQ(a.texts.values, i->texts.values);
          EXPECT_EQ(a.texts.ierr, i->texts.ierr) << a.texts.out;
          continue;
        }
        const std::array<std::pair<std::int32_t, const std::string*>, 3> calls{
            {{a.reals.ierr, &a.reals.out},
             {a.integers.ierr, &a.integers.out},
             {a.texts.ierr, &a.texts.out}}};
        for (std::size_t k = 0; k < calls.size(); ++k) {
          if (!a.asked[k]) continue;
          const auto& [status, out] = calls[k];
          EXPECT_EQ(status, 1) << *out;
          // What the intact unit answered is refused with the line of the damage (a column's
          // class, which its algorithm decides, among them).
          if (i == nullptr || !i->answered(k)) continue;
          EXPECT_NE(out->find(line), std::string::npos) << *out;
          ++refused;
        }
      }
    }
    EXPECT_GT(refused, 500) << c.label;
  }
}

}  // namespace
