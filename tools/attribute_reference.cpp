// attribute_reference: writes the reference of the data requests' classes and attributes
// (docs/attributes.md) from the readers themselves, or checks that a committed copy is up to
// date.
//
// It builds a reference problem with the fixture builder (a unit of every kind the readers
// serve, the units of the fuzz target of the data requests, and a column whose algorithm
// makes it a distillation column beside the liquid extractor among them), opens it through
// the access layer and, for every class of the dispatcher's class table (so that a class
// added to the table is listed without touching this tool):
//   1. asks the class's reader for a name it does not know, once with no identifier and once
//      with the identifier of every stream and unit of the problem, and records every name
//      the reader compares the request with: the reader's own tables and branches give the
//      class's attributes (for the unit or stream the identifier names);
//   2. asks every recorded name again, with the identifiers in the same order, until one
//      answers with success (status 0, or -1 with a warning) and at least one value (else
//      the first success), and notes the answer's value type, element length, count and
//      unit-class code, and the label PAUOM1 gives that code in unit set 1.
// A count is shown as the rule it matches in the reference problem (one value, one per
// component) when that count is unambiguous there; otherwise as the number found.
//
//   attribute_reference --write FILE    writes the reference
//   attribute_reference --check FILE    exit status 1 (and the first line that differs)
//                                       when FILE is not what --write would write
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "api/access/access.hpp"
#include "api/access/data_requests.hpp"
#include "fixtures/every_class_problem.hpp"
#include "fixtures/problem_builder.hpp"
#include "fixtures/unit_blocks.hpp"
#include "library_start.hpp"
#include "platform/platform.hpp"

namespace {

namespace fs = std::filesystem;
using api_access::Request;
using api_access::ValueType;

// A name no reader serves.
constexpr std::string_view kUnknownName = "?NO-SUCH-ATTRIBUTE?";
constexpr std::int32_t kInternalSet = 1;
constexpr std::size_t kLabelChars = 30;

struct Answer {
  ValueType type = ValueType::Real;
  std::int32_t elen = 0;
  std::int32_t count = 0;
  std::int32_t iucls = 0;
  std::int32_t ierr = 0;
  bool answered() const { return ierr == 0 || ierr == -1; }
};

// One request through the dispatcher, in unit set 1; NAMES (when not null) receives every
// name the reader compares ATTR with.
Answer ask(std::string_view cls, std::string_view attr, std::string_view id,
           std::vector<std::string>* names) {
  static const auto buffers = std::make_unique<api_access::ValueBuffers>();
  buffers->written = api_access::kMostValues;
  buffers->clear();
  Request request{attr, id};
  request.values = buffers.get();
  request.iunset = kInternalSet;
  request.comparedNames = names;
  request.setType(ValueType::Real);
  api_access::PADATX(cls, request);
  return {static_cast<ValueType>(request.type), request.elen, request.count, request.iucls,
          request.ierr};
}

std::string trimmed(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1));
}

std::string label(std::int32_t iucls) {
  if (iucls == 0) return "";
  std::string text(kLabelChars, ' ');
  std::int32_t istat = 0;
  api_access::PAUOM1(iucls, kInternalSet, istat, text);
  return istat == 0 ? trimmed(text) : "?";
}

// What a class answers: its attribute names in the order the reader compares them, each with
// its answer.
struct Row {
  std::string name;
  Answer answer;
};

struct Sizes {
  std::int32_t ncomp = 0, nstrm = 0, nunit = 0;
};

// The count as a rule of the problem's sizes where the reference problem tells them apart.
std::string countRule(const Answer& a, const Sizes& s) {
  if (a.count == 1) return "1";
  const auto only = [&](std::int32_t n) {
    return a.count == n && (s.ncomp == n) + (s.nstrm == n) + (s.nunit == n) == 1;
  };
  if (only(s.ncomp)) return "NCOMP";
  if (only(s.nstrm)) return "NSTRM";
  if (only(s.nunit)) return "NUNIT";
  return "stored (" + std::to_string(a.count) + " here)";
}

std::string typeText(const Answer& a) {
  switch (a.type) {
    case ValueType::Real:
      return "real (PADATR)";
    case ValueType::Integer:
      return "integer (PADATI)";
    case ValueType::Text:
      return "text of " + std::to_string(a.elen) + " (PADATC)";
  }
  return "?";
}

std::string missingText(const Answer& a) {
  switch (a.type) {
    case ValueType::Real:
      return "0.0";
    case ValueType::Integer:
      return "0";
    case ValueType::Text:
      return "blank";
  }
  return "?";
}

// What the table of a class cannot say: the stored place a value comes from where a reader
// chose among several, keyed by the first class name of the group.
struct ClassNote {
  std::string_view cls;
  std::string_view text;
};
constexpr ClassNote kClassNotes[] = {
    {"Llex",
     "`DecantDrawRate`: the draw rate of decanter k is element 3k - 2 of the column's stored\n"
     "decanter values (three values a decanter, the draw rate first); a decanter beyond the\n"
     "values stored answers 0.0. The tray compositions, K-values and tray properties are read\n"
     "as the column stored them when integer 26 of the problem's global table is above 0, and\n"
     "evaluated tray by tray from the tray profiles otherwise.\n"},
};

std::string reference() {
  char pattern[] = "/tmp/vendrakol-attributes-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  const fs::path directory = pattern;
  const fixtures::ProblemDescription description = fixtures::everyClassProblem("attrref");
  fixtures::buildProblem(directory, description);

  // The requests' lines go nowhere: only the answers matter here.
  platform::redirectStandardUnit(6, "/dev/null");
  std::int32_t iout = 0, ierr = 0;
  api_access::PAOPEN((directory / description.name).string(), directory.string() + "/", iout, ierr);
  if (ierr != 0) {
    platform::restoreStandardUnit(6);
    std::fprintf(stderr, "attribute_reference: the reference problem does not open\n");
    std::exit(2);
  }
  Sizes sizes;
  api_access::PAMISC(sizes.ncomp, sizes.nstrm, sizes.nunit, ierr);
  std::vector<std::string> ids{""};
  for (std::int32_t n = 1; n <= sizes.nstrm; ++n) {
    ids.push_back(trimmed(api_access::PAIDTB.streamId(static_cast<std::size_t>(n)).view()));
  }
  for (std::int32_t n = 1; n <= sizes.nunit; ++n) {
    ids.push_back(trimmed(api_access::PAIDTB.unitId(static_cast<std::size_t>(n)).view()));
  }

  // Classes that share a reader are listed together.
  std::vector<std::vector<std::string_view>> groups;
  std::vector<std::vector<Row>> tables;
  std::map<api_access::Reader, std::size_t> groupOf;
  for (const api_access::RequestClass& c : api_access::requestClasses()) {
    const auto known = groupOf.find(c.reader);
    if (known != groupOf.end()) {
      groups[known->second].push_back(c.name);
      continue;
    }
    groupOf.emplace(c.reader, groups.size());
    groups.push_back({c.name});
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const std::string& id : ids) {
      std::vector<std::string> compared;
      ask(c.name, kUnknownName, id, &compared);
      for (std::string& name : compared) {
        if (seen.insert(name).second) names.push_back(std::move(name));
      }
    }
    std::vector<Row> rows;
    for (const std::string& name : names) {
      // The first answer with values, else the first answer, else the last refusal.
      Row row{name, {}};
      bool found = false;
      for (const std::string& id : ids) {
        const Answer a = ask(c.name, name, id, nullptr);
        if (a.answered() && a.count > 0) {
          row.answer = a;
          break;
        }
        if (!found) row.answer = a;
        found = found || a.answered();
      }
      rows.push_back(row);
    }
    tables.push_back(std::move(rows));
  }

  std::ostringstream out;
  out << "# Attributes of the data requests\n\n"
         "Written by `tools/attribute_reference.cpp` from the readers of the library: do not "
         "edit it\nby hand. After a change to a reader, build the target `attribute_reference` "
         "and run\n`build/tools/attribute_reference --write docs/attributes.md`; the CTest "
         "check\n`attribute_reference` fails while this file differs from what the readers "
         "answer.\n\n"
         "The tool opens a reference problem with a unit of every kind the readers serve, asks "
         "each\nclass's reader for a name it does not know (for every stream and unit, and with "
         "no\nidentifier), lists every name the reader compared it with, and asks each of them "
         "until a\nunit or stream answers it. The columns:\n\n"
         "- **type**: the call that returns it (another call refuses it with status 1 and a "
         "\" WARNING: \"\n  line); a text's element length in characters (ELEN).\n"
         "- **count**: the values returned: 1; NCOMP, NSTRM or NUNIT, one per component, stream "
         "or unit\n  of the problem (the counts of PAMISC), in the order of the \"IDS\" of "
         "\"COMPS\", \"STREAM\" or\n  \"UNIT\"; or a count the problem stores (the trays, "
         "feeds, cells, segments, reactions,\n  points of a curve ...), with the number the "
         "reference problem gives (0 where none of its\n  units holds any).\n"
         "- **unit class**: the code PADATR returns in IUCLS, which PAUOM1 takes for the label "
         "(0 none;\n  1 to 50 a class; 100000 + c class c per mole; -1 class 24 per class 17; "
         "-2 the\n  reciprocal of class 8), and the label PAUOM1 gives it in unit set 1, the "
         "internal units\n  of the shipped unit table.\n"
         "- **missing**: what a value the problem does not hold comes back as; an implausible "
         "stored\n  value (a temperature not above 0, a fraction outside 0 to 1, a number "
         "beyond single\n  precision) comes back the same way with status -1 and a warning "
         "line.\n\n"
         "An attribute that no unit of the reference problem answers is listed with the type "
         "\"not\nanswered here\".\n";
  for (std::size_t g = 0; g < groups.size(); ++g) {
    out << "\n## ";
    for (std::size_t k = 0; k < groups[g].size(); ++k) {
      out << (k == 0 ? "" : ", ") << '"' << groups[g][k] << '"';
    }
    out << "\n\n";
    if (tables[g].empty()) {
      out << "Every attribute is refused with status 1 (\" ATTRIBUTE NOT SUPPORTED: \").\n";
      continue;
    }
    out << "| attribute | type | count | unit class | label in set 1 | missing |\n"
           "|---|---|---|---|---|---|\n";
    for (const Row& row : tables[g]) {
      const Answer& a = row.answer;
      if (!a.answered()) {
        out << "| `" << row.name << "` | not answered here | | | | |\n";
        continue;
      }
      const bool real = a.type == ValueType::Real;
      out << "| `" << row.name << "` | " << typeText(a) << " | " << countRule(a, sizes) << " | "
          << (real ? std::to_string(a.iucls) : "") << " | " << (real ? label(a.iucls) : "") << " | "
          << missingText(a) << " |\n";
    }
    for (const ClassNote& note : kClassNotes) {
      if (note.cls == groups[g].front()) out << '\n' << note.text;
    }
  }
  out << "\n## Notes\n\n"
         "- Delivered reals are checked against what their unit class can be (in the internal "
         "units: a\n  temperature from 1e-3 K to 1e5 K, a pressure from 1e-6 kPa to 1e10 kPa, "
         "differences of\n  either no larger, a vapour density to 22,590 kg/m3, a molar enthalpy "
         "to 1e11 kJ/kmol in\n  magnitude, an entropy to 1e8 and a heat capacity from 0 to 1e8 "
         "kJ/(kmol K), a conductivity\n  to 1000 W/(m K), a viscosity to 1e12 Pa s, a surface "
         "tension to 2.5 N/m); 0.0 is the\n  missing value in every unit set and always passes. "
         "A value outside comes back as 0.0 with\n  status -1 and the warning line, as an "
         "implausible stored value does; so does a stored\n  temperature of 0 K, which would "
         "otherwise be converted to -459.67 F.\n"
         "- `COMPS` `SpecGravity` and `ApiGravity`, `STREAM` `LiqSpecGravity` and "
         "`LiqApiGravity`, and\n  `HCurve` `SpecGravLiquid` are a specific gravity (60 F/60 F) "
         "and an API gravity in every\n  unit set. Their code is 1000000 u + 21: class 21 in the "
         "unit code u of the support database\n  (58 and 59 in the shipped table), which PAUOM1 "
         "labels with that unit's own label whatever\n  the set asked; the class is the code's "
         "last three digits, as in the other codes.\n"
         "- `ReidVapPres` is a pressure like `TrueVapPres`: converted to the set asked (kPa in "
         "set 1, psia\n  in set 5). The Reid methods give it in psi, which their own factor, "
         "0.1450373 psi per kPa,\n  takes back to kPa.\n"
         "- `VapCP` and `LiqCP` are the heat capacities the stream record stores (the library "
         "does not\n  evaluate them); `VapCV` is stored or evaluated. A phase the stream does "
         "not hold (below 1e-6\n  of it) refuses all three with status 1 and the lines \" *** "
         "WARNING *** A VAPOR PHASE IS NOT\n  PRESENT IN STREAM '...'\" (\"A LIQUID PHASE\") and "
         "\"WHICH IS NEEDED FOR VapCP\n  CALCULATIONS\"; a Cp the record does not store (a "
         "missing word or 0.0) is refused with\n  \" WARNING: VapCP NOT STORED FOR STREAM \", a "
         "Cv that cannot be evaluated with \" WARNING: VapCV\n  NOT EVALUATED FOR STREAM \".\n"
         "- `HCurve` `CpVapor`, `CpLiquid`, `EntropyVapor` and `EntropyLiquid` are divided by the "
         "point's\n  molecular weight: per unit mass, labelled without the molar basis.\n"
         "- `VapZDensity` and `LiqZDensity` are evaluated again at every request, so a host "
         "never sees\n  the compressibility factor the problem stored.\n";
  api_access::PACLOS();
  platform::restoreStandardUnit(6);
  std::error_code ignored;
  fs::remove_all(directory, ignored);
  return out.str();
}

std::string readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc == 3 ? argv[1] : "";
  if (mode != "--write" && mode != "--check") {
    std::fprintf(stderr, "usage: attribute_reference --write FILE | --check FILE\n");
    return 2;
  }
  vendrakol::startLibrary();
  const std::string text = reference();
  if (mode == "--write") {
    std::ofstream(argv[2], std::ios::binary) << text;
    return 0;
  }
  const std::string committed = readFile(argv[2]);
  if (committed == text) return 0;
  std::istringstream want(text), have(committed);
  std::string wanted, had;
  for (int line = 1;; ++line) {
    const bool moreWanted = static_cast<bool>(std::getline(want, wanted));
    const bool moreHad = static_cast<bool>(std::getline(have, had));
    if (!moreWanted && !moreHad) break;
    if (moreWanted != moreHad || wanted != had) {
      std::fprintf(stderr,
                   "%s is out of date at line %d:\n  committed: %s\n  readers:   %s\n"
                   "rebuild it: attribute_reference --write %s\n",
                   argv[2], line, moreHad ? had.c_str() : "(end)",
                   moreWanted ? wanted.c_str() : "(end)", argv[2]);
      break;
    }
  }
  return 1;
}
