// The reader of class "HxRig": results and geometry of a rigorous shell-and-tube exchanger
// (unit type 20003), its stream counts, its attachment and its three-letter TEMA type.
//
// Stored places (see unit_access.hpp), copied by PAHXRD into a value table of 140 slots and
// an integer table of 90 elements, each attribute reading its own place:
//   H124   the results and geometry
//   IH98   the integer data; a stored IMISS or less answers -1
//   C(3), C(9)   the first shell-side and tube-side feed streams (stream connections)
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "api/access/access.hpp"
#include "api/access/data_requests.hpp"
#include "api/access/readers.hpp"
#include "api/access/unit_access.hpp"
#include "api/access/unit_reading.hpp"
#include "services/services.hpp"

namespace api_access {
namespace {

constexpr std::int32_t kRigorousResults = 124;
constexpr std::int32_t kRigorousIntegers = 98;
constexpr std::int32_t kRigorousConnectionSector = 23;
constexpr std::int32_t kShellFeed = 3;
constexpr std::int32_t kTubeFeed = 9;
constexpr std::int32_t kMissingInteger = -1;

// Attribute, unit class, slot of the value table and the element of H124 that fills it.
struct RealPlace {
  std::string_view attr;
  std::int32_t cls;
  std::int32_t slot;
  std::int32_t element;
};
constexpr RealPlace kRigorousReals[] = {
    {"UValFoul", 36, 1, 2},
    {"UValNoFoul", 36, 2, 3},
    {"FtFactor", 0, 5, 8},
    {"MeanTempDiff", 2, 7, 11},
    {"UValCalc", 36, 10, 14},
    {"AreaCalc", 12, 13, 18},
    {"AreaRequired", 12, 12, 17},
    {"UAVal", 38, 20, 28},
    {"ExchHtDuty", 26, 21, 34},
    {"TubePitch", 10, 23, 36},
    {"TubeLen", 9, 24, 37},
    {"TubePresDropCalc", 5, 25, 44},
    {"TubeFoulFct", 37, 26, 46},
    {"TubeFoulLayerThck", 10, 27, 47},
    {"TubeSheetThck", 10, 28, 48},
    {"TubeThermCond", 35, 29, 49},
    {"TubeDens", 19, 30, 50},
    {"TubeThck", 10, 31, 51},
    {"TubePipeSched", 0, 32, 52},
    {"TubeVel", 14, 35, 55},
    {"TubePrnNum", 0, 38, 61},
    {"TubeReyNum", 0, 39, 62},
    {"TubeFilmCoeffSclFct", 0, 40, 60},
    {"TubeFilmCoeff", 36, 41, 63},
    {"TubeBundleDiam", 10, 43, 65},
    {"TubeBundleWt", 7, 46, 68},
    {"TubeWallRes", 37, 47, 69},
    {"TubeTempOut", 1, 49, 72},
    {"TubeID", 10, 51, 76},
    {"TubeOD", 10, 52, 77},
    {"FinRootDia", 10, 57, 83},
    {"FinsPerInch", 0, 58, 84},
    {"FinThermCond", 35, 59, 85},
    {"FinHgt", 10, 60, 86},
    {"FinThck", 10, 61, 87},
    {"FinEffcyCalc", 0, 64, 90},
    {"ShellTempOut", 1, 50, 74},
    {"ShellID", 10, 71, 92},
    {"UnitAreaPerShell", 12, 72, 94},
    {"ShellFoulFct", 37, 73, 96},
    {"ShellFoulLayerThck", 10, 74, 97},
    {"ShellPresDropCalc", 5, 76, 101},
    {"ShellFilmCoeffSclFct", 0, 77, 104},
    {"ShellFilmCoeff", 36, 83, 111},
    {"ShellFoulRqrd", 37, 78, 106},
    {"ShellOrigFoul", 37, 81, 109},
    {"ShellVel", 14, 79, 107},
    {"ShellMatDens", 19, 84, 112},
    {"MaxAreaPerShell", 12, 86, 114},
    {"ShellReyNum", 0, 82, 110},
    {"ShellPrnNum", 0, 96, 124},
    {"TubeNozzleInletID", 10, 106, 140},
    {"TubeNozzleOutletID", 10, 107, 141},
    {"ShellNozzleInletID", 10, 110, 144},
    {"ShellNozzleOutletID", 10, 111, 145},
    {"BaffleSpc", 10, 115, 148},
    {"InletBaffleSpc", 10, 121, 154},
    {"OutletBaffleSpc", 10, 122, 155},
    {"BaffleThck", 10, 139, 178},
    {"BaffleCutFrac", 0, 116, 149},
    {"NumberBaffles", 0, 118, 151},
};

// Attribute, element of the integer table and the element of IH98 that fills it.
struct IntegerPlace {
  std::string_view attr;
  std::int32_t slot;
  std::int32_t element;
};
constexpr std::array<IntegerPlace, 17> kIntegerPlaces{{
    {"PositionFlag", 2, 4},
    {"FlowTypeFlag", 5, 14},
    {"TubePitchFlag", 22, 23},
    {"NumOfTubes", 23, 24},
    {"NumOfTubePasses", 24, 25},
    {"TubeMatCode", 28, 30},
    {"TubeBWG", 29, 33},
    {"FinMatCode", 37, 43},
    {"ShellMatCode", 55, 48},
    {"NumOfParShells", 56, 51},
    {"NumOfSerShells", 60, 52},
    {"AttachSideFlag", 81, 80},
    {"AttachTypeFlag", 82, 81},
    {"AttachTrayFlag", 87, 86},
    {"FinTubeFlag", 36, 22},
    {"NumberSealStrip", 65, 45},
    {"NoTubesInWindow", 73, 72},
}};
constexpr IntegerPlace kBaffleSegment{"BaffleSegmentFlag", 71, 71};
constexpr IntegerPlace kTemaCode{"TEMAType", 51, 44};
constexpr IntegerPlace kAttachedUnit{"AttachUnit", 83, 82};

// The two tables of PAHXRD, kept on the stack of a request.
using ExchangerIntegers = std::array<std::int32_t, 90>;
using ExchangerValues = std::array<double, 140>;

std::int32_t& integerAt(ExchangerIntegers& t, const IntegerPlace& p) {
  return t[static_cast<std::size_t>(p.slot - 1)];
}

// PAHXRD: the stored results of exchanger N, the loaded unit, into its tables: each slot of
// VALUES from its element of H124 (missing where the block does not hold it), each element
// of INTEGERS from its element of IH98, IMISS or less read as -1. The other places, and every
// place when N is not the loaded unit, keep their preset 0.
// Places of SlotShortfalls: a real slot at its own number, an integer slot after them.
constexpr std::int32_t kRigorousIntegersFrom = 150;
static_assert(kRigorousIntegersFrom + 90 <= SlotShortfalls::kMostSlots);
std::int32_t rigorousIntegerPlace(const IntegerPlace& p) { return kRigorousIntegersFrom + p.slot; }

void PAHXRD(std::int32_t n, ExchangerIntegers& integers, ExchangerValues& values,
            SlotShortfalls& lacking) {
  if (n == 0 || UNITWK.unit != n) return;
  for (const RealPlace& p : kRigorousReals) {
    values[static_cast<std::size_t>(p.slot - 1)] =
        lacking.fill(p.slot, headerReal(kRigorousResults, p.element));
  }
  const auto fill = [&](const IntegerPlace& p) {
    const std::int32_t v = headerInteger(kRigorousIntegers, p.element);
    lacking.keep(rigorousIntegerPlace(p));
    integerAt(integers, p) = v <= services::IMISS ? kMissingInteger : v;
  };
  for (const IntegerPlace& p : kIntegerPlaces) fill(p);
  for (const IntegerPlace& p : {kBaffleSegment, kTemaCode, kAttachedUnit}) fill(p);
}

// Answers the real attribute of the table that the request names; false when none does.
bool answerResult(Request& request, const ExchangerValues& values,
                  const SlotShortfalls& lacking) {
  for (const RealPlace& p : kRigorousReals) {
    if (!request.is(p.attr)) continue;
    lacking.answered(p.slot);
    answerReal(request, values[static_cast<std::size_t>(p.slot - 1)], p.cls);
    return true;
  }
  return false;
}

// The temperature of a side's first feed stream.
void answerFeedTemperature(Request& request, std::int32_t element) {
  if (makeStreamCurrent(systemElement(kRigorousConnectionSector, element))) {
    answerReal(request, currentStreamReal(1), services::kTemperatureClass);
  } else {
    answerReal(request, 0.0, kNoUnit);
    request.iucls = services::kTemperatureClass;
    request.ierr = kZeroRateWarning;
  }
}

}  // namespace

std::string_view PATEMA(std::int32_t code, std::array<char, 3>& letters) {
  static constexpr std::string_view kFirst = "ABCND";
  static constexpr std::string_view kSecond = "EFGHJKX";
  static constexpr std::string_view kThird = "STULMNPW";
  constexpr std::string_view kNone = "N/A";
  if (code < 0) return kNone;
  const std::int32_t first = code / 100;
  const std::int32_t second = code / 10 % 10;
  const std::int32_t third = code % 10;
  const auto letter = [](std::string_view table, std::int32_t digit) {
    return digit >= 1 && digit <= static_cast<std::int32_t>(table.size())
               ? table[static_cast<std::size_t>(digit - 1)]
               : '\0';
  };
  letters = {letter(kFirst, first), letter(kSecond, second), letter(kThird, third)};
  for (char c : letters) {
    if (c == '\0') return kNone;
  }
  return {letters.data(), letters.size()};
}

void PAHXRG(Request& request) {
  const std::array<std::int32_t, 1> types{kRigorousExchangerType};
  const RequestedUnit unit(request, types, " IS NOT HXRIG UNIT OP", kLoadData);
  if (!unit.found()) return;
  ExchangerIntegers integers{};
  ExchangerValues values{};
  SlotShortfalls lacking;
  PAHXRD(unit.number(), integers, values, lacking);
  request.count = 1;
  request.elen = 4;
  request.setType(ValueType::Real);
  // Its integers stored as missing come back -1, its counts among them.
  request.missingIsMinusOne = true;

  static constexpr std::array<std::string_view, 4> kCounts{"NumberShellFeeds", "NumberTubeFeeds",
                                                           "NumberShellProds", "NumberTubeProds"};
  bool matched = true;
  if (request.is("TubeTempIn")) {
    answerFeedTemperature(request, kTubeFeed);
  } else if (request.is("ShellTempIn")) {
    answerFeedTemperature(request, kShellFeed);
  } else if (answerResult(request, values, lacking)) {
  } else if (request.is(kTemaCode.attr)) {
    lacking.answered(rigorousIntegerPlace(kTemaCode));
    std::array<char, 3> letters{};
    answerText(request, PATEMA(integerAt(integers, kTemaCode), letters), false);
  } else if (request.is(kAttachedUnit.attr)) {
    lacking.answered(rigorousIntegerPlace(kAttachedUnit));
    const std::int32_t k = integerAt(integers, kAttachedUnit);
    const bool named = k >= 1 && k <= PAIDTB.nunit;
    answerText(request, named ? PAIDTB.unitId(static_cast<std::size_t>(k)).view() : "", !named);
  } else if (answerStreamCounts(request, kCounts)) {
  } else if (request.is(kBaffleSegment.attr)) {
    lacking.answered(rigorousIntegerPlace(kBaffleSegment));
    answerInteger(request, integerAt(integers, kBaffleSegment));
  } else {
    matched = false;
    for (const IntegerPlace& p : kIntegerPlaces) {
      if (!request.is(p.attr)) continue;
      matched = true;
      lacking.answered(rigorousIntegerPlace(p));
      answerInteger(request, integerAt(integers, p));
      break;
    }
  }
  if (!matched) attributeNotSupported(request, " FOR HXRIG");
  if (request.type == static_cast<std::int32_t>(ValueType::Real)) request.nullMissing();
}

}  // namespace api_access
