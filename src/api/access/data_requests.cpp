// Data requests: the dispatcher of the 27 classes, the three requests by value type with
// their delivery rules, nested requests, and the unit labels.
#include "api/access/data_requests.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "api/access/access.hpp"
#include "api/access/kept_resets.hpp"
#include "api/access/readers.hpp"
#include "api/access/unit_access.hpp"
#include "platform/platform.hpp"
#include "problem/problem.hpp"
#include "services/damaged_data.hpp"
#include "services/services.hpp"

namespace api_access {
namespace {

constexpr std::size_t kLabelChars = 30;
// The unit-class codes of PAUOM1 besides class + 1000 x modifier (class 1-50, modifier the
// three option digits of the label, 100 per mole).
constexpr std::int32_t kRatePerFlowCode = -1;  // class 24 per class 17
constexpr std::int32_t kReciprocalCode = -2;   // the reciprocal of class 8
constexpr std::int32_t kModifierBase = 1000;
constexpr std::int32_t kLargestModifier = 999;
constexpr std::size_t kClassShown = 10;
constexpr std::size_t kIdColumns = 12;
constexpr std::size_t kAttrColumns = 20;

// Buffer sets by nesting depth: the host's request, and one request a reader makes inside
// it. PARBUF is the reals of the first set.
constexpr int kDepths = 2;
std::array<ValueBuffers, kDepths> buffers;
int depth = 0;

using ClassEntry = RequestClass;

// The classes in the order they are compared.
// clang-format off
constexpr std::array<ClassEntry, 27> kClasses{{
    {"COMPS", &PACOMP},
    {"STREAM", &PASTRM},
    {"UNIT", &PAUNIT},
    {"Flash", &PAFLSH},
    {"Valve", &PAVALV},
    {"Compressor", &PACMPR},
    {"Expander", &PAEXPN},
    {"Pump", &PAPUMP},
    {"Pipe", &PAPIPE},
    {"Hx", &PAHX},
    {"HxRig", &PAHXRG},
    {"LngHx", &PALNGH},
    {"Short", &PASHRT},
    {"Llex", &PACOLU},
    {"Colu", &PACOLU},
    {"Side", &PACOLU},
    {"HCurve", &PAHCRV},
    {"Phase", &PAPHAS},
    {"Calc", &PACALC},
    {"Reactor", &PARCTR},
    {"ConReactor", &PACONR},
    {"EquReactor", &PAEQUR},
    {"Cstr", &PACSTR},
    {"Plug", &PAPLUG},
    {"Gibbs", &PAGIBB},
    {"User", &PAUSER},
    {"TITLE", &PATITL},
}};
// clang-format on

// A host's request whose reader met damage in what the problem's files hold (a record or
// block its pointer does not name, a pointer past the file): nothing the reader found is
// delivered, the problem is dropped unwritten with the damage line, and the request is
// refused. The next request finds no problem open.
void refuseDamagedRequest(Request& request, const services::DamagedData& damage) {
  takeBlockShortfall();
  request.values->clear();
  request.count = 0;
  request.iucls = kNoUnit;
  request.ierr = kRefused;
  dropDamagedProblem(damage);
}

// One request at the current depth: the buffers cleared of the last request's values, the
// dispatcher, the type check. Returns false when the reader's type is not WANTED (the
// warning printed, IERR 1) or when the host's request met damage (refuseDamagedRequest).
bool run(std::string_view cls, Request& request, ValueType wanted, std::string_view wording) {
  ValueBuffers& set = buffers[static_cast<std::size_t>(std::clamp(depth, 0, kDepths - 1))];
  set.clear();
  request.values = &set;
  request.setType(wanted);
  request.askedType = static_cast<std::int32_t>(wanted);
  {
    // The depth is restored however the reader returns (a stop that a test turns into an
    // exception included).
    struct Nested {
      Nested() { ++depth; }
      ~Nested() { --depth; }
      Nested(const Nested&) = delete;
      Nested& operator=(const Nested&) = delete;
    } nested;
    if (depth > 1) {
      // A request a reader makes inside another: damage is the host's request's to answer.
      PADATX(cls, request);
    } else {
      try {
        const services::RefuseDamage refuse;
        PADATX(cls, request);
      } catch (const services::DamagedData& damage) {
        refuseDamagedRequest(request, damage);
        return false;
      }
    }
  }
  if (request.type == static_cast<std::int32_t>(wanted)) return true;
  printLine(" WARNING: " + columns(cls, kIdColumns) + " " + columns(request.attr, kAttrColumns) +
            std::string(wording));
  request.ierr = kRefused;
  return false;
}

bool succeeded(const Request& request) {
  return request.ierr == kOk || request.ierr == kZeroRateWarning;
}

// The values delivered: the count found, at most the buffers' size, never negative. A
// refused request delivers only what its reader wrote (a blank name, an "N/A"), never the
// blanks of a count it did not fill.
std::int32_t delivered(const Request& request) {
  const std::int32_t found = std::clamp(request.count, 0, kMostValues);
  return succeeded(request) ? found : std::min(found, request.values->written);
}

// A request needs an open problem and its identifier tables, which PAMISC builds: without
// them a request would find no component, stream or unit and report success with nothing.
bool refusedWithoutProblem(std::int32_t& ierr) {
  if (tablesBuilt()) return false;
  printLine(problemOpen() ? " IDENTIFIER TABLES NOT BUILT: CALL PAMISC FIRST"
                          : " NO PROBLEM IS OPEN");
  ierr = kRefused;
  return true;
}

// Whether VALUE is a number the caller's single-precision array can hold as it is.
bool fitsSingle(double value) {
  constexpr double kMost = std::numeric_limits<float>::max();
  return std::isfinite(value) && value <= kMost && value >= -kMost;
}

// Nothing of a former problem's requests is kept. A buffer holds values only below its
// written mark (clear() puts back what a request wrote), so clearing up to the mark clears it
// whole without touching the 20000 values of each kind at every open.
void forgetRequests() {
  for (ValueBuffers& set : buffers) set.clear();
  depth = 0;
}

}  // namespace

// Reset by every problem open (registered by the layer's install, kept_resets.hpp).
void kept_values::dataRequests() { forgetRequests(); }

namespace {

// A code PAUOM1 can label: 0, the two compound codes, or a class of the unit table with a
// modifier of three option digits, in the set asked or in a unit code of its own.
bool knownUnitCode(std::int32_t icode) {
  if (icode == 0 || icode == kRatePerFlowCode || icode == kReciprocalCode) return true;
  const std::int32_t unit = icode / kFixedUnit;
  if (icode > 0 && unit != 0 &&
      (unit < services::kFirstUnitCode || unit > services::kLastLabelCode)) {
    return false;
  }
  const std::int32_t rest = icode % kFixedUnit;
  const std::int32_t cls = rest % kModifierBase;
  const std::int32_t modifier = rest / kModifierBase;
  return icode > 0 && cls >= 1 && cls <= services::kUnitClasses && modifier <= kLargestModifier;
}

// The unit code of a value in a unit of its own (kFixedUnit u + c), 0 for any other code.
std::int32_t fixedUnitOf(std::int32_t icode) { return icode > 0 ? icode / kFixedUnit : 0; }

// A unit set PAUOM1 can label in: 0 the current set, a named set, or a unit code taken as a
// set of its own.
bool knownUnitSet(std::int32_t iset) {
  return (iset >= 0 && iset <= services::kNamedUnitSets) ||
         (iset >= services::kFirstUnitCode && iset <= services::kLastLabelCode);
}

// Lines printed so far: a request knows from it whether its reader wrote one.
std::uint64_t printedLines = 0;

// A value the reader took from a unit's data block that the block does not hold (no block,
// or one shorter than the words the attribute reads) is missing, never a stored 0.0: the
// request fails with its line. A request its reader refused without a line of its own (on
// a word the block lacks, such as a key or a flag that decides the answer) gets this line.
void refuseShortfall(Request& request, std::uint64_t linesBefore) {
  const BlockShortfall found = takeBlockShortfall();
  if (found == BlockShortfall::None) return;
  if (!succeeded(request) && printedLines != linesBefore) return;
  printLine(std::string(found == BlockShortfall::Missing ? " UNIT DATA BLOCK MISSING"
                                                             : " UNIT DATA BLOCK TOO SHORT") +
            " FOR " + columns(request.attr, kAttrColumns) + " OF " +
            columns(request.id, kIdColumns));
  request.ierr = kRefused;
  request.blockShort = true;
}

}  // namespace

void ValueBuffers::clear() {
  const auto n = static_cast<std::size_t>(std::clamp(written, 0, kMostValues));
  std::fill_n(reals.begin(), n, 0.0);
  std::fill_n(integers.begin(), n, 0);
  for (std::size_t k = 0; k < n; ++k) texts[k].blank();
  written = 0;
}

void Request::setReal(std::int32_t k, double value) {
  if (k < 1 || k > kMostValues) return;
  values->reals[static_cast<std::size_t>(k - 1)] = value;
  values->written = std::max(values->written, k);
}

void Request::setInteger(std::int32_t k, std::int32_t value) {
  if (k < 1 || k > kMostValues) return;
  values->integers[static_cast<std::size_t>(k - 1)] = value;
  values->written = std::max(values->written, k);
}

void Request::setText(std::int32_t k, std::string_view value) {
  if (k < 1 || k > kMostValues) return;
  values->texts[static_cast<std::size_t>(k - 1)].assign(value);
  values->written = std::max(values->written, k);
}

double Request::real(std::int32_t k) const {
  return k < 1 || k > kMostValues ? 0.0 : values->reals[static_cast<std::size_t>(k - 1)];
}

std::int32_t Request::integer(std::int32_t k) const {
  return k < 1 || k > kMostValues ? 0 : values->integers[static_cast<std::size_t>(k - 1)];
}

void Request::implausible(std::int32_t k) {
  setReal(k, 0.0);
  if (ierr == kOk) ierr = kZeroRateWarning;
  if (warnedImplausible) return;
  warnedImplausible = true;
  printLine(" WARNING: IMPLAUSIBLE VALUE OF " + columns(attr, kAttrColumns) + " FOR " +
            columns(id, kIdColumns) + " RETURNED AS ZERO");
}

void Request::implausibleText(std::int32_t k) {
  if (ierr == kOk) ierr = kZeroRateWarning;
  if (warnedImplausible) return;
  warnedImplausible = true;
  printLine(" WARNING: BLANK IDENTIFIER NUMBER " + std::to_string(k) + " OF " +
            columns(attr, kAttrColumns));
}

bool Request::is(std::string_view name) const {
  if (comparedNames != nullptr) comparedNames->emplace_back(name);
  return services::sameText(attr, name);
}

std::span<const RequestClass> requestClasses() { return kClasses; }

void Request::nullMissing() {
  const std::int32_t n = std::clamp(count, 0, kMostValues);
  for (std::int32_t k = 1; k <= n; ++k) {
    if (type == static_cast<std::int32_t>(ValueType::Real) && missingReal(real(k))) {
      setReal(k, 0.0);
    }
    if (type == static_cast<std::int32_t>(ValueType::Integer) && integer(k) == services::IMISS) {
      setInteger(k, 0);
    }
  }
}

void printLine(std::string_view line) {
  ++printedLines;
  platform::writeLine(services::IOUNIT.output, line);
}

std::string columns(std::string_view text, std::size_t n) {
  std::string shown(text.substr(0, std::min(n, text.size())));
  shown.resize(n, ' ');
  return shown;
}

void attributeNotSupported(Request& request, std::string_view wording) {
  printLine(" ATTRIBUTE NOT SUPPORTED: " + columns(request.attr, kAttrColumns) +
            std::string(wording));
  request.ierr = kRefused;
  request.count = 0;
}

void refuseWithLine(Request& request, std::string_view line) {
  request.ierr = kRefused;
  const BlockShortfall pending = takeBlockShortfall();
  if (pending != BlockShortfall::None) {
    noteBlockShortfall();
    return;
  }
  printLine(line);
}

bool refusedForCount(Request& request, std::string_view countAttr, std::int32_t stored) {
  if (plausibleCount(countAttr, stored)) return false;
  printLine(" IMPLAUSIBLE VALUE OF " + columns(countAttr, kAttrColumns) + " FOR " +
            columns(request.id, kIdColumns) + " SIZES NO " + columns(request.attr, kAttrColumns));
  request.ierr = kRefused;
  request.count = 0;
  if (request.askedType >= 0) request.type = request.askedType;
  return true;
}

void answerUnsupported(Request& request, std::string_view wording) {
  // The type stays the one asked for: one line, and no type warning after it.
  attributeNotSupported(request, wording);
}

void PADATX(std::string_view cls, Request& request) {
  request.ierr = kOk;
  if (request.iunset < 1 || request.iunset > services::kNamedUnitSets) {
    request.iunset = kDefaultUnitSet;
  }
  for (const ClassEntry& entry : kClasses) {
    if (!services::sameText(cls, entry.name)) continue;
    // A request made inside another keeps the shortfall of the one around it.
    const BlockShortfall outer = takeBlockShortfall();
    const std::uint64_t linesBefore = printedLines;
    entry.reader(request);
    refuseShortfall(request, linesBefore);
    if (request.ierr == kRefused && printedLines == linesBefore && depth <= 1) {
      // Every refusal of a host's request says why; a reader that refused without a line
      // of its own found no value of the attribute for the identifier. (A request a reader
      // makes inside another is the outer request's business.)
      printLine(" NO VALUE OF " + columns(request.attr, kAttrColumns) + " FOR " +
                columns(request.id, kIdColumns) + " IN CLASS " +
                std::string(cls.substr(0, std::min(kClassShown, cls.size()))));
    }
    if (outer != BlockShortfall::None) noteBlockShortfall();
    return;
  }
  printLine(" CLASS NOT SUPPORTED: " +
            std::string(cls.substr(0, std::min(kClassShown, cls.size()))));
  request.ierr = kRefused;
}

void PADATC(std::string_view cls, std::string_view attr, std::string_view id, std::span<char> cval,
            std::int32_t element, std::int32_t& elen, std::int32_t& count, std::int32_t& ierr) {
  if (refusedWithoutProblem(ierr)) return;
  Request request{attr, id};
  request.count = count;
  request.iunset = 0;
  const bool typed = run(cls, request, ValueType::Text, " NOT CHARACTER TYPE");
  count = request.count;
  elen = request.elen;
  ierr = request.ierr;
  if (!typed || element < 1) return;
  // Element k at characters (k - 1) ELEMENT + 1 to k ELEMENT of CVAL, as many as it holds.
  const auto width = static_cast<std::size_t>(element);
  const auto n = std::min(static_cast<std::size_t>(delivered(request)), cval.size() / width);
  for (std::size_t k = 0; k < n; ++k) {
    services::assignText(cval.subspan(k * width, width), request.values->texts[k].view());
  }
}

void PADATI(std::string_view cls, std::string_view attr, std::string_view id,
            std::span<std::int32_t> ival, std::int32_t& count, std::int32_t& ierr) {
  if (refusedWithoutProblem(ierr)) return;
  Request request{attr, id};
  request.count = count;
  request.iunset = 0;
  const bool typed = run(cls, request, ValueType::Integer, " NOT INTEGER TYPE");
  count = request.count;
  ierr = request.ierr;
  if (!typed) return;
  const auto n = std::min(static_cast<std::size_t>(delivered(request)), ival.size());
  if (succeeded(request)) {
    for (std::size_t k = 0; k < n; ++k) {
      const std::int32_t v = request.values->integers[k];
      if (v == -1 && request.missingIsMinusOne) continue;
      if (plausibleCount(request.attr, v) && plausibleFlag(request.attr, v)) continue;
      request.implausible(static_cast<std::int32_t>(k + 1));
      request.values->integers[k] = 0;
    }
    ierr = request.ierr;
  }
  std::copy_n(request.values->integers.begin(), n, ival.begin());
}

void PADATR(std::string_view cls, std::string_view attr, std::string_view id, std::span<float> rval,
            std::int32_t& count, std::int32_t& iunset, std::int32_t& iucls, std::int32_t& ierr) {
  if (refusedWithoutProblem(ierr)) return;
  Request request{attr, id};
  request.count = count;
  request.iunset = iunset;
  request.iucls = iucls;
  const bool typed = run(cls, request, ValueType::Real, " NOT FLOATING POINT TYPE");
  deliverReals(request, typed, rval);
  count = request.count;
  iunset = request.iunset;
  iucls = request.iucls;
  ierr = request.ierr;
}

bool plausibleDeliveredReal(std::string_view attr, double value, std::int32_t iucls,
                            std::int32_t iunset) {
  while (!attr.empty() && attr.back() == ' ') attr.remove_suffix(1);
  if (value != 0.0 && attr.ends_with("ApiGravity")) return plausibleApiGravity(value);
  return plausibleInUnitClass(value, iucls, iunset) && plausibleCount(attr, value);
}

void deliverReals(Request& request, bool typed, std::span<float> rval) {
  if (request.count > kMostValues) {
    printLine(" AMOUNT OF DATA FOUND IS TOO LARGE FOR STORAGE. DATA WILL BE LOST AS A RESULT. ");
  }
  if (!typed || !succeeded(request)) return;
  const auto n = std::min(static_cast<std::size_t>(delivered(request)), rval.size());
  for (std::size_t k = 0; k < n; ++k) {
    const double value = request.values->reals[k];
    // A value in a unit of its own (a gravity) is judged in that unit, which is its class's
    // unit of set 1, not in the set asked.
    const std::int32_t fixed = fixedUnitOf(request.iucls);
    const std::int32_t code = fixed == 0 ? request.iucls : request.iucls % kFixedUnit;
    const std::int32_t set = fixed == 0 ? request.iunset : 1;
    if (fitsSingle(value) && plausibleDeliveredReal(request.attr, value, code, set)) {
      rval[k] = static_cast<float>(value);
    } else {
      request.implausible(static_cast<std::int32_t>(k + 1));
      rval[k] = 0.0F;
    }
  }
}

std::int32_t nestedInteger(std::string_view cls, std::string_view attr, std::string_view id,
                           std::int32_t& value, bool* blockShort) {
  if (depth >= kDepths) return kRefused;
  Request request{attr, id};
  request.iunset = 0;
  const bool typed = run(cls, request, ValueType::Integer, " NOT INTEGER TYPE");
  if (blockShort != nullptr) *blockShort = request.blockShort;
  if (!typed) return request.ierr;
  if (succeeded(request) && request.count >= 1) value = request.integer(1);
  return request.ierr;
}

void PAUOM1(std::int32_t icode, std::int32_t iset, std::int32_t& istat, std::span<char> label) {
  std::array<char, kLabelChars> text;
  text.fill(' ');
  istat = icode == 0 ? 1 : 0;
  if (!problemOpen()) {
    printLine(" NO PROBLEM IS OPEN");
    istat = 1;
  } else if (!knownUnitCode(icode) || !knownUnitSet(iset)) {
    // A code or set no request returns has no label: a label built from the digits of an
    // unknown code (a prefix of "MMMMKMGT", a class that does not exist) is no answer.
    istat = 1;
  } else {
    // A unit of its own is labelled as that unit code whatever the set asked.
    const std::int32_t fixed = fixedUnitOf(icode);
    std::int32_t status = 0;
    try {
      const services::RefuseDamage refuse;
      problem::UOMLBL(text, fixed == 0 ? icode : icode % kFixedUnit, fixed == 0 ? iset : fixed,
                      status);
    } catch (const services::DamagedData& damage) {
      text.fill(' ');
      istat = 1;
      dropDamagedProblem(damage);
    }
    // Every unit of a class has a label: one that comes back blank is a damaged label
    // table's, and no more a label than that of ICODE 0.
    const bool blank = std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
    if (icode > 0 && blank) istat = 1;
  }
  const std::size_t n = std::min(label.size(), text.size());
  std::copy_n(text.begin(), n, label.begin());
}

}  // namespace api_access
