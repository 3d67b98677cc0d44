// Every refusal says why: a request that a host makes of the problem with a unit of every
// class, for every attribute each reader serves and every stream and unit (and an identifier
// and an attribute that name nothing), in each of the three calls, that comes back with
// status 1 has printed a line. A type warning is printed only for an attribute of another
// type than the call's (the reference of the attributes gives each one's type).
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "access_test_support.hpp"
#include "api/access/data_requests.hpp"
#include "fixtures/every_class_problem.hpp"
#include "fixtures/problem_builder.hpp"

namespace {

using access_tests::integerRequest;
using access_tests::realRequest;
using access_tests::textRequest;

// The type of each attribute of each class as the committed reference lists it: "real",
// "integer" or "text" (attributes no unit answers there are left out).
std::map<std::string, std::string> referenceTypes() {
  std::ifstream in(VENDRAKOL_ATTRIBUTE_REFERENCE);
  std::map<std::string, std::string> types;
  std::string line, cls;
  while (std::getline(in, line)) {
    if (line.rfind("## \"", 0) == 0) {
      cls = line.substr(4, line.find('"', 4) - 4);
      continue;
    }
    if (line.rfind("| `", 0) != 0) continue;
    const std::size_t end = line.find('`', 3);
    const std::string attr = line.substr(3, end - 3);
    const std::string rest = line.substr(end + 4);
    for (const char* type : {"real", "integer", "text"}) {
      if (rest.rfind(type, 0) == 0) types[cls + " " + attr] = type;
    }
  }
  return types;
}

// What the sweep found: the refusals without a line and the type warnings for an attribute
// of the call's own type, one line each.
struct Findings {
  std::vector<std::string> silent, falseType;
  std::set<std::string> refusingCalls;
};

// Asks every attribute the readers of CLASSES serve (and one they do not) for each of IDS, in
// each of the three calls. An identifier a class's reader does not take (it compares no
// attribute) is asked once per class: every such one takes the same path.
Findings sweep(const std::vector<std::string>& classes, const std::vector<std::string>& ids) {
  static const std::map<std::string, std::string> types = referenceTypes();
  EXPECT_GT(types.size(), 100U) << "the reference was read";
  Findings f;
  for (const std::string& cls : classes) {
    bool rejectedAsked = false;
    for (const std::string& id : ids) {
      std::vector<std::string> names = access_tests::namesComparedBy(cls, id);
      if (names.empty() && !id.empty() && id != "NO-SUCH-ID") {
        if (rejectedAsked) continue;
        rejectedAsked = true;
      }
      names.push_back("NoSuchAttribute");
      const std::set<std::string> unique(names.begin(), names.end());
      for (const std::string& attr : unique) {
        const std::string key = cls + " " + attr;
        const auto type = types.find(key);
        const auto r = realRequest(cls, attr, id);
        const auto i = integerRequest(cls, attr, id);
        const auto t = textRequest(cls, attr, id);
        const struct {
          const char* call;
          const char* type;
          const char* warning;
          std::int32_t ierr;
          const std::string& out;
        } calls[] = {{"PADATR", "real", " NOT FLOATING POINT TYPE", r.ierr, r.out},
                     {"PADATI", "integer", " NOT INTEGER TYPE", i.ierr, i.out},
                     {"PADATC", "text", " NOT CHARACTER TYPE", t.ierr, t.out}};
        for (const auto& c : calls) {
          const std::string where = std::string(c.call) + " " + key + " of '" + id + "'";
          if (c.ierr == api_access::kRefused) {
            f.refusingCalls.insert(c.call);
            if (c.out.empty()) f.silent.push_back(where);
          }
          if (type != types.end() && type->second == c.type &&
              c.out.find(c.warning) != std::string::npos) {
            f.falseType.push_back(where + ": " + c.out);
          }
        }
      }
    }
  }
  return f;
}

void expectEveryRefusalSaysWhy(const Findings& f) {
  std::ostringstream s, t;
  for (const std::string& w : f.silent) s << w << "\n";
  for (const std::string& w : f.falseType) t << w;
  EXPECT_TRUE(f.silent.empty()) << f.silent.size() << " refusals without a line:\n" << s.str();
  EXPECT_TRUE(f.falseType.empty()) << "type warnings for an attribute of that type:\n" << t.str();
}

fixtures::ProblemDescription refusalProblem() { return fixtures::everyClassProblem("refusals"); }
using RefusalLines = access_tests::OpenedProblem<&refusalProblem>;

// Every class, every stream and unit of the problem. (Before: 165 refusals without a line,
// among them the shortcut column's five-point tables without Underwood results, its keys
// that name no component, "TYPE", "CLASS" and "NAME" of an identifier that names no unit,
// "NAME" of one that names no stream, the liquid's standard volume rate of a stream without
// liquid, the stream counts of an exchanger without its connection table, the reactors'
// values of a base component they do not hold.)
TEST_F(RefusalLines, EveryRefusalPrintsALineAndNoTypeWarningIsFalse) {
  std::vector<std::string> classes;
  for (const api_access::RequestClass& entry : api_access::requestClasses()) {
    classes.emplace_back(entry.name);
  }
  std::vector<std::string> ids{"", "NO-SUCH-ID"};
  for (const std::string cls : {"STREAM", "UNIT"}) {
    for (const std::string& id : textRequest(cls, "IDS", "").values) {
      // The spare streams are copies of the first.
      if (id.rfind("SPARE-", 0) != 0) ids.push_back(id);
    }
  }
  const Findings f = sweep(classes, ids);
  EXPECT_EQ(f.refusingCalls.size(), 3U) << "each call was refused somewhere";
  expectEveryRefusalSaysWhy(f);
}

// An attribute of a stream, asked of an identifier that names no stream, in each call: the one
// refusal line, with no type warning after it (before: " NOT INTEGER TYPE" followed the
// refusal of the integer StreamThermoMethod, the reader having set the real type first).
TEST_F(RefusalLines, ARefusedRequestGivesNoTypeWarning) {
  const std::string refused = " INVALID STREAM ID: NO-SUCH-ID\n";
  for (const char* attr : {"StreamThermoMethod", "Temperature"}) {
    SCOPED_TRACE(attr);
    const auto i = integerRequest("STREAM", attr, "NO-SUCH-ID");
    EXPECT_EQ(i.ierr, api_access::kRefused);
    EXPECT_EQ(i.out, refused);
    const auto r = realRequest("STREAM", attr, "NO-SUCH-ID");
    EXPECT_EQ(r.ierr, api_access::kRefused);
    EXPECT_EQ(r.out, refused);
  }
}

// The column's tray properties looked for in the stored tray data, which the column does not
// hold. (Before: status 1 and no line.)
fixtures::ProblemDescription storedTrayDataProblem() {
  fixtures::ProblemDescription d = fixtures::everyClassProblem("traydata");
  d.gclIntegers[26 - 1] = 1;
  return d;
}
using StoredTrayDataRefusals = access_tests::OpenedProblem<&storedTrayDataProblem>;

TEST_F(StoredTrayDataRefusals, EveryRefusalPrintsALine) {
  const Findings f = sweep({"Colu", "Side", "Llex"}, {"COLUMN-2"});
  EXPECT_EQ(f.refusingCalls.count("PADATR"), 1U);
  expectEveryRefusalSaysWhy(f);
}

}  // namespace
