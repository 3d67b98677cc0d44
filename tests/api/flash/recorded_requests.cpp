// The data requests of the recorded answers: every class and attribute of the attribute
// reference (docs/attributes.md, written from the readers themselves) asked of every stream
// and unit of the open problem through PADATC, PADATI and PADATR.
#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "recorded_calls.hpp"
#include "vendrakol.h"

namespace recorded {
namespace {

// Room in each answer buffer, in values; delivered() holds the reading back to it.
constexpr std::size_t kMostValues = 20000;
constexpr std::int32_t kTextWidth = 80;

// Unknown stands for a row of the reference that names no call; askSection then tries all three.
enum class Call { Text, Integer, Real, Unknown };

struct Attribute {
  std::string name;
  Call call = Call::Unknown;
};

// The classes of one section of the reference and their attributes.
struct Section {
  std::vector<std::string> classes;
  std::vector<Attribute> attributes;
};

// The sections of the attribute reference, in its order.
const std::vector<Section>& attributeReference() {
  // Parsed at the first use and kept for the whole run, so the pointers sectionOf returns stay
  // valid.
  static const std::vector<Section> sections = [] {
    std::ifstream in(VENDRAKOL_ATTRIBUTES_FILE);
    if (!in) throw std::runtime_error("cannot read " VENDRAKOL_ATTRIBUTES_FILE);
    std::vector<Section> out;
    std::string line;
    while (std::getline(in, line)) {
      // A test for the start of the line; a deeper heading, "### ", does not match, as its third
      // character is no blank.
      if (line.rfind("## ", 0) == 0) {
        Section s;
        // Each quoted word of the heading is a class: a heading with "A" and "B" in quotes gives
        // both. The search goes on behind the closing quote, which would otherwise open the next
        // word.
        for (std::size_t a = line.find('"'); a != std::string::npos; a = line.find('"', a)) {
          const std::size_t b = line.find('"', a + 1);
          s.classes.push_back(line.substr(a + 1, b - a - 1));
          a = b + 1;
        }
        out.push_back(s);
      } else if (line.rfind("| `", 0) == 0 && !out.empty()) {
        const std::size_t b = line.find('`', 3);
        Attribute a{line.substr(3, b - 3)};
        // The tests are independent, so a row naming several calls keeps the last one tested,
        // PADATR over PADATI over PADATC.
        if (line.find("(PADATC)") != std::string::npos) a.call = Call::Text;
        if (line.find("(PADATI)") != std::string::npos) a.call = Call::Integer;
        if (line.find("(PADATR)") != std::string::npos) a.call = Call::Real;
        out.back().attributes.push_back(a);
      }
    }
    return out;
  }();
  return sections;
}

// The first section listing the class, or null where the reference has none; callers use null to
// pass over a class.
const Section* sectionOf(const std::string& cls) {
  for (const Section& s : attributeReference()) {
    if (std::find(s.classes.begin(), s.classes.end(), cls) != s.classes.end()) return &s;
  }
  return nullptr;
}

// A negative count gives 0 and one of 25000 gives 20000, so the loops stay within the buffers
// whatever count comes back.
std::size_t delivered(std::int32_t count) {
  return std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), kMostValues);
}

// Only trailing blanks go. A text of blanks alone gives an empty string, because npos + 1 wraps to
// 0.
std::string trimmed(std::string text) { return text.substr(0, text.find_last_not_of(' ') + 1); }

// The values are kept plain, to serve as ids and class names in further requests; the answer is
// the escaped text that is recorded.
struct Texts {
  std::int32_t ierr = -999;
  std::vector<std::string> values;
  std::string answer;
};

Texts askText(const std::string& cls, const std::string& attr, const std::string& id) {
  static std::vector<char> cval(kMostValues * kTextWidth);
  // The buffer is shared by all requests, so it is refilled each time: characters the call leaves
  // unwritten show as '#', not as remains of the previous answer, and are not trimmed like blanks.
  std::fill(cval.begin(), cval.end(), '#');
  std::int32_t elen = -9, count = 0;
  Texts r;
  PADATC(cls.data(), static_cast<std::int32_t>(cls.size()), attr.data(),
         static_cast<std::int32_t>(attr.size()), id.data(), static_cast<std::int32_t>(id.size()),
         cval.data(), kTextWidth, &elen, &count, &r.ierr);
  r.answer = "ierr=" + std::to_string(r.ierr) + " elen=" + std::to_string(elen) +
             " count=" + std::to_string(count) + " |";
  for (std::size_t k = 0; k < delivered(count); ++k) {
    // Values lie end to end in fields of 80 characters without a terminator, the third starting at
    // character 160, so the width is given explicitly.
    r.values.push_back(trimmed(std::string(&cval[k * kTextWidth], kTextWidth)));
    r.answer += ' ' + escaped(r.values.back());
  }
  r.answer += printedOut();
  return r;
}

std::string askInteger(const std::string& cls, const std::string& attr, const std::string& id) {
  static std::vector<std::int32_t> ival(kMostValues);
  // An entry that is counted but not written reads -7 instead of a value from an earlier request.
  std::fill(ival.begin(), ival.end(), -7);
  std::int32_t count = 0, ierr = -999;
  PADATI(cls.data(), static_cast<std::int32_t>(cls.size()), attr.data(),
         static_cast<std::int32_t>(attr.size()), id.data(), static_cast<std::int32_t>(id.size()),
         ival.data(), &count, &ierr);
  std::string out = "ierr=" + std::to_string(ierr) + " count=" + std::to_string(count) + " |";
  for (std::size_t k = 0; k < delivered(count); ++k) out += ' ' + std::to_string(ival[k]);
  return out + printedOut();
}

std::string askReal(const std::string& cls, const std::string& attr, const std::string& id,
                    std::int32_t set) {
  static std::vector<float> rval(kMostValues);
  std::fill(rval.begin(), rval.end(), -7.0F);
  std::int32_t count = 0, iucls = -999, ierr = -999;
  PADATR(cls.data(), static_cast<std::int32_t>(cls.size()), attr.data(),
         static_cast<std::int32_t>(attr.size()), id.data(), static_cast<std::int32_t>(id.size()),
         rval.data(), &count, &set, &iucls, &ierr);
  // The set is passed by address from this function's own copy and recorded as it stands after the
  // call.
  return "ierr=" + std::to_string(ierr) + " count=" + std::to_string(count) +
         " set=" + std::to_string(set) + " ucls=" + std::to_string(iucls) + " | " +
         hex(std::span<const float>(rval.data(), delivered(count))) + printedOut();
}

// Every attribute of SECTION asked of ID (all three calls where the reference names none).
void askSection(std::string_view problem, const std::string& cls, const Section& section,
                const std::string& id, bool secondSet, Recorder& recorder) {
  // A request without an id shows "-" in its key, as in "examplant TITLE - ", so the parts of the
  // key keep their places.
  const std::string at = std::string(problem) + " " + cls + " " + (id.empty() ? "-" : id) + " ";
  for (const Attribute& a : section.attributes) {
    // The lists of the whole problem are asked once, not of each unit.
    if (cls == "UNIT" && (a.name == "IDS" || a.name == "UnitSolutionFlags")) continue;
    // These are three separate tests, not a chain: an attribute with an Unknown call passes each
    // and leaves three entries, or four with the second set.
    if (a.call == Call::Text || a.call == Call::Unknown) {
      recorder.add(at + a.name + " PADATC", askText(cls, a.name, id).answer);
    }
    if (a.call == Call::Integer || a.call == Call::Unknown) {
      recorder.add(at + a.name + " PADATI", askInteger(cls, a.name, id));
    }
    if (a.call == Call::Real || a.call == Call::Unknown) {
      recorder.add(at + a.name + " PADATR", askReal(cls, a.name, id, 1));
      if (secondSet) recorder.add(at + a.name + " PADATR set 5", askReal(cls, a.name, id, 5));
    }
  }
}

// The labels of the unit classes the reals come in, in the sets a host uses.
void recordLabels(std::string_view problem, Recorder& recorder) {
  for (const std::int32_t code :
       {1, 4, 16, 17, 26, 28, 31, 35, 40, 42, 100028, 100029, 100030, -1, -2}) {
    // Fifteen codes in four sets give sixty entries for the problem.
    for (const std::int32_t set : {0, 1, 4, 5}) {
      std::array<char, 30> label{};
      // The label is recorded at its full 30 characters, blanks included, so the padding is part
      // of the answer and any place left unwritten shows as '#'.
      label.fill('#');
      std::int32_t istat = -999;
      PAUOM1(&code, &set, &istat, label.data(), static_cast<std::int32_t>(label.size()));
      recorder.add(
          std::string(problem) + " PAUOM1 " + std::to_string(code) + " set " + std::to_string(set),
          "istat=" + std::to_string(istat) + " " +
              escaped(std::string(label.data(), label.size())) + printedOut());
    }
  }
}

}  // namespace

// Requests without an id come first, then those of each stream and unit, whose ids are taken from
// the answers to the IDS requests. With UNITS false the units' own attributes are left out, but
// their list and solution flags are still recorded.
void recordDataRequests(std::string_view problem, bool secondSet, Recorder& recorder, bool units) {
  const std::string none;
  for (const char* cls : {"TITLE", "COMPS"}) {
    const Section* s = sectionOf(cls);
    if (s != nullptr) askSection(problem, cls, *s, none, false, recorder);
  }
  const Texts streams = askText("STREAM", "IDS", none);
  const Texts unitIds = askText("UNIT", "IDS", none);
  recorder.add(std::string(problem) + " STREAM IDS", streams.answer);
  recorder.add(std::string(problem) + " UNIT IDS", unitIds.answer);
  recorder.add(std::string(problem) + " UNIT UnitSolutionFlags",
               askInteger("UNIT", "UnitSolutionFlags", none));
  for (const std::string& id : streams.values) {
    askSection(problem, "STREAM", *sectionOf("STREAM"), id, secondSet, recorder);
  }
  // Each unit is asked twice over: first the attributes common to all units, in one set only, then
  // those of its own class, where the second set applies.
  for (const std::string& id : units ? unitIds.values : std::vector<std::string>{}) {
    askSection(problem, "UNIT", *sectionOf("UNIT"), id, false, recorder);
    // This answer only steers the loop and is not recorded here. Anything the call printed was
    // taken up with it, so it cannot turn up in the next entry.
    const Texts cls = askText("UNIT", "CLASS", id);
    if (cls.ierr != 0 || cls.values.empty()) continue;
    // A unit whose class the reference does not list keeps just its common attributes.
    if (const Section* s = sectionOf(cls.values.front()); s != nullptr) {
      askSection(problem, cls.values.front(), *s, id, secondSet, recorder);
    }
  }
  // The labels come from the shipped unit table every fixture problem holds: asked once.
  if (problem == "examplant") recordLabels(problem, recorder);
}

}  // namespace recorded
