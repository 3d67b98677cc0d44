// The label PAUOM1 gives the unit-class code of every real attribute names the unit its values
// are in, in every unit set: each real attribute of the attribute reference
// (docs/attributes.md), asked of a unit or stream of the reference problem in sets 1 to 7,
// against its answer in set 1 converted by the unit table from the unit its set-1 label names
// to the unit its label in the other set names. A value that stays the same while its label
// changes unit (a psi value under "KPA" in set 1 and "PSIA" in set 5), or one converted by
// another class than its label's, fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "access_test_support.hpp"
#include "api/access/access.hpp"
#include "api/access/data_requests.hpp"
#include "fixtures/every_class_problem.hpp"
#include "problem/unit_labels.hpp"
#include "services/services.hpp"

namespace {

constexpr std::int32_t kLabelSets = 7;

// The class and attribute of every real attribute the reference lists (the first class name
// of a group that shares its reader).
std::vector<std::pair<std::string, std::string>> referenceRealAttributes() {
  std::ifstream in(VENDRAKOL_ATTRIBUTE_REFERENCE);
  EXPECT_TRUE(in.good()) << VENDRAKOL_ATTRIBUTE_REFERENCE;
  std::vector<std::pair<std::string, std::string>> out;
  std::string line, cls;
  while (std::getline(in, line)) {
    if (line.rfind("## \"", 0) == 0) {
      cls = line.substr(4, line.find('"', 4) - 4);
    } else if (line.rfind("| `", 0) == 0 && line.find("| real (PADATR) |") != std::string::npos) {
      out.emplace_back(cls, line.substr(3, line.find('`', 3) - 3));
    }
  }
  return out;
}

std::string trimmedLabel(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1));
}

std::string pauom1Label(std::int32_t code, std::int32_t set, std::int32_t& istat) {
  std::string text(30, ' ');
  api_access::PAUOM1(code, set, istat, text);
  return trimmedLabel(text);
}

// The prefix style of unit set SET (its entry of the prefix-style table) for the labels of
// the unit codes while it lives: a multiplier reads "MM " in one style and "M*" in another.
class PrefixStyleOf {
 public:
  explicit PrefixStyleOf(std::int32_t set) : kept_(services::UOMTAB.prefixStyle(1)) {
    services::UOMTAB.prefixStyle(1) =
        services::UOMTAB.prefixStyle(set >= 2 && set <= 4 ? static_cast<std::size_t>(set) : 1);
  }
  ~PrefixStyleOf() { services::UOMTAB.prefixStyle(1) = kept_; }
  PrefixStyleOf(const PrefixStyleOf&) = delete;
  PrefixStyleOf& operator=(const PrefixStyleOf&) = delete;

 private:
  std::int32_t kept_;
};

// The unit code of class CLS whose label with modifier MODIFIER, in the prefix style of unit
// set SET, is LABEL (the label table's own formatting of each code that belongs to the
// class); 0 when none or several codes of different size have it.
std::int32_t unitNamed(const std::string& label, std::int32_t cls, std::int32_t modifier,
                       std::int32_t set) {
  const PrefixStyleOf style(set);
  std::int32_t found = 0;
  for (std::int32_t u = services::kFirstUnitCode; u <= services::kLastUnitCode; ++u) {
    if (services::UOMTAB.factor(cls, u) == 0.0F) continue;
    std::string text(40, ' ');
    problem::UOMFMT(text, cls, u, modifier);
    if (trimmedLabel(text) != label) continue;
    if (found != 0 && services::UOMTAB.factor(cls, u) != services::UOMTAB.factor(cls, found)) {
      return 0;
    }
    if (found == 0) found = u;
  }
  return found;
}

// How a value of code ICODE is converted from its label in set 1 to its label in SET: the
// conversion of one value, or why there is none.
struct LabelConversion {
  std::string problem;  // empty when the conversion is known
  std::function<double(double)> convert;
};
LabelConversion noConversion(const std::string& why) { return {why, nullptr}; }

// The unit codes the labels name for a simple class code (class + 1000 modifier, with or
// without a unit of its own), from LABEL1 in set 1 to LABEL in SET.
LabelConversion simpleConversion(std::int32_t icode, std::int32_t set, const std::string& label1,
                                 const std::string& label) {
  const std::int32_t fixed = icode / api_access::kFixedUnit;
  const std::int32_t rest = icode % api_access::kFixedUnit;
  const std::int32_t cls = rest % 1000;
  const std::int32_t modifier = rest / 1000;
  const std::int32_t from = unitNamed(label1, cls, modifier, 1);
  const std::int32_t to = unitNamed(label, cls, modifier, set);
  if (from == 0 || to == 0)
    return noConversion("no unit of class " + std::to_string(cls) + " is labelled so");
  // Without a unit of its own, the set-1 label names the internal unit of the class.
  if (fixed == 0 && services::UOMCNV(1000.0, cls, from, 1) != 1000.0) {
    return noConversion("the set-1 label names no internal unit");
  }
  return {"", [=](double v) { return services::UOMCNV(v, cls, from, to); }};
}

// The conversion for code ICODE from set 1 to SET as the labels name it.
LabelConversion conversionOf(std::int32_t icode, std::int32_t set) {
  std::int32_t istat1 = 0, istat = 0;
  const std::string label1 = pauom1Label(icode, 1, istat1);
  const std::string label = pauom1Label(icode, set, istat);
  if (icode == 0) {
    if (istat != 1 || !label.empty()) return noConversion("a value without a unit has a label");
    return {"", [](double v) { return v; }};
  }
  if (istat != 0 || istat1 != 0) return noConversion("no label");
  if (icode == api_access::kEnergyPerVolume) {
    // Class 24 over class 17: "energy / volume" (the energy label cut at 15 characters).
    const std::size_t at1 = label1.find(" / "), at = label.find(" / ");
    if (at1 == std::string::npos || at == std::string::npos)
      return noConversion("not a label over a label");
    const std::int32_t e1 = unitNamed(label1.substr(0, at1), 24, 0, 1);
    const std::int32_t e = unitNamed(label.substr(0, at), 24, 0, set);
    const std::int32_t v1 = unitNamed(label1.substr(at1 + 3), 17, 0, 1);
    const std::int32_t v = unitNamed(label.substr(at + 3), 17, 0, set);
    if (e1 == 0 || e == 0 || v1 == 0 || v == 0) return noConversion("no units are labelled so");
    return {"",
            [=](double x) { return services::UOMCNV(services::UOMCNV(x, 24, e1, e), -17, v1, v); }};
  }
  if (icode == api_access::kReciprocalClass8) {
    if (label1.rfind("1/", 0) != 0 || label.rfind("1/", 0) != 0)
      return noConversion("not a reciprocal");
    const std::int32_t t1 = unitNamed(trimmedLabel(label1.substr(2)), 8, 0, 1);
    const std::int32_t t = unitNamed(trimmedLabel(label.substr(2)), 8, 0, set);
    if (t1 == 0 || t == 0) return noConversion("no time unit is labelled so");
    return {"", [=](double x) { return services::UOMCNV(x, -8, t1, t); }};
  }
  return simpleConversion(icode, set, label1, label);
}

// A request through PADATR in unit set SET: its status, unit-class code and values (what it
// prints goes where standard output is sent).
struct LabelAnswer {
  std::int32_t ierr = 0, iucls = 0;
  std::vector<float> values;
  bool answered() const { return (ierr == 0 || ierr == -1) && !values.empty(); }
};
LabelAnswer askInSet(const std::string& cls, const std::string& attr, const std::string& id,
                     std::int32_t set) {
  static std::vector<float> rval(api_access::kMostValues);
  LabelAnswer a;
  std::int32_t count = 0;
  api_access::PADATR(cls, attr, id, rval, count, set, a.iucls, a.ierr);
  a.values.assign(rval.begin(), rval.begin() + std::clamp(count, 0, api_access::kMostValues));
  return a;
}

// Standard output of the requests sent nowhere while it lives.
struct QuietOutput {
  QuietOutput() { platform::redirectStandardUnit(6, "/dev/null"); }
  ~QuietOutput() { platform::restoreStandardUnit(6); }
  QuietOutput(const QuietOutput&) = delete;
  QuietOutput& operator=(const QuietOutput&) = delete;
};

// The first of IDS that answers attribute ATTR of class CLS in set 1 with a value other than
// 0.0 (the missing value), else with values; then its answer in sets 2 to 7 against the
// set-1 answer converted as the labels name the units. Returns the sets checked (0 when no
// identifier answers).
std::size_t expectLabelledUnits(const std::string& cls, const std::string& attr,
                                const std::vector<std::string>& ids) {
  std::string id;
  bool found = false;
  LabelAnswer first;
  for (const std::string& candidate : ids) {
    const LabelAnswer r = askInSet(cls, attr, candidate, 1);
    if (!r.answered()) continue;
    const bool valued =
        std::any_of(r.values.begin(), r.values.end(), [](float v) { return v != 0.0F; });
    if (!found || valued) {
      id = candidate;
      first = r;
      found = true;
    }
    if (valued) break;
  }
  if (!found) return 0;
  std::size_t checked = 0;
  for (std::int32_t set = 2; set <= kLabelSets; ++set) {
    SCOPED_TRACE(cls + " " + attr + " of '" + id + "' in set " + std::to_string(set));
    const LabelAnswer r = askInSet(cls, attr, id, set);
    EXPECT_EQ(r.ierr, first.ierr);
    EXPECT_EQ(r.iucls, first.iucls);
    if (r.values.size() != first.values.size()) {
      ADD_FAILURE() << r.values.size() << " values, " << first.values.size() << " in set 1";
      continue;
    }
    const LabelConversion c = conversionOf(r.iucls, set);
    if (!c.problem.empty()) {
      ADD_FAILURE() << "code " << r.iucls << ": " << c.problem;
      continue;
    }
    for (std::size_t k = 0; k < r.values.size(); ++k) {
      if (first.values[k] == 0.0F) continue;
      // The values pass single precision, the table's factors are floats.
      const double want = c.convert(first.values[k]);
      EXPECT_NEAR(r.values[k], want, 2e-5 * std::abs(want) + 1e-6) << "value " << k + 1;
    }
    ++checked;
  }
  return checked;
}

std::vector<std::string> requestIdentifiers(const access_tests::ProblemCounts& counts) {
  std::vector<std::string> ids{""};
  for (std::int32_t n = 1; n <= counts.nstrm; ++n) {
    ids.push_back(trimmedLabel(api_access::PAIDTB.streamId(static_cast<std::size_t>(n)).view()));
  }
  for (std::int32_t n = 1; n <= counts.nunit; ++n) {
    ids.push_back(trimmedLabel(api_access::PAIDTB.unitId(static_cast<std::size_t>(n)).view()));
  }
  return ids;
}

fixtures::ProblemDescription labelReferenceProblem() {
  return fixtures::everyClassProblem("labels");
}
using UnitLabels = access_tests::OpenedProblem<&labelReferenceProblem>;

// Every real attribute of the reference, on the problem the reference is written from.
TEST_F(UnitLabels, EveryRealAttributeIsInTheUnitItsLabelNamesInEverySet) {
  const auto attributes = referenceRealAttributes();
  ASSERT_GT(attributes.size(), 300u);
  const std::vector<std::string> ids = requestIdentifiers(counts);
  const QuietOutput quietOutput;
  std::size_t checked = 0;
  for (const auto& [cls, attr] : attributes) checked += expectLabelledUnits(cls, attr, ids);
  // Nearly every attribute answers with values there, in six sets each.
  EXPECT_GT(checked, 6u * 300u);
}

// A two-phase stream with free water and a liquid, whose liquid gravities and Reid vapour
// pressure the reference problem's streams leave at 0.0; Reid method 2, from the true vapour
// pressure at 100 F.
fixtures::ProblemDescription labelStreamsProblem() {
  fixtures::ProblemDescription d;
  d.name = "labelstreams";
  d.title = "STREAM LABELS";
  for (const std::string& c : stream_tests::kNames) {
    d.components.push_back(fixtures::publishedComponent(c));
  }
  fixtures::MethodSetSpec pr = fixtures::equationOfStateSet("PR", 102);
  pr.options[0] = 2;
  d.methodSets = {pr};
  d.waterComponent = 4;
  d.gclIntegers[17] = 2;
  d.gclReals[1] = 310.928;
  // The mixed stream stores its entropies and heat capacities.
  using stream_tests::kMixed;
  fixtures::StreamSpec mixed = stream_tests::mixedStream();
  mixed.realWords = {{13, kMixed.s},       {21, kMixed.sVapour}, {27, kMixed.sLiquid},
                     {24, kMixed.cv},      {17, kMixed.cpWater}, {22, kMixed.cpVapour},
                     {28, kMixed.cpLiquid}};
  d.streams = {mixed, stream_tests::hexaneLiquid("HEXANE")};
  return d;
}
using StreamLabels = access_tests::OpenedProblem<&labelStreamsProblem>;

TEST_F(StreamLabels, EveryStreamAttributeIsInTheUnitItsLabelNamesInEverySet) {
  const QuietOutput quietOutput;
  std::size_t checked = 0;
  for (const auto& [cls, attr] : referenceRealAttributes()) {
    if (cls != "STREAM") continue;
    checked += expectLabelledUnits(cls, attr, {"HEXANE", "MIXED"});
  }
  EXPECT_GT(checked, 6u * 40u);
  // The attributes the reference problem cannot show are among them.
  for (const char* attr : {"ReidVapPres", "LiqSpecGravity", "LiqApiGravity"}) {
    SCOPED_TRACE(attr);
    const LabelAnswer r = askInSet("STREAM", attr, "HEXANE", 1);
    EXPECT_EQ(r.ierr, 0);
    ASSERT_EQ(r.values.size(), 1u);
    EXPECT_GT(r.values[0], 0.0F);
  }
}

}  // namespace
