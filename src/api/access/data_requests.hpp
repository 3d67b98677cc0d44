// Data requests: a class name, an attribute and an identifier in; texts, integers or reals
// out with their count, element length and unit class. One dispatcher hands each request to
// the reader of its class; every reader fills one Request through the helpers below, which
// never write past the request's buffers.
//
// Conventions of every reader:
//   - Texts are compared blank-padded and case-sensitive; the first match in table order
//     wins.
//   - Real values are read in the internal units (unit set 1) and converted with UOMCNV to
//     the requested set; a real below RMISS comes back as 0.0 and an integer equal to IMISS
//     as 0.
//   - Messages are lines on standard output, each beginning with a blank: identifiers in 12
//     columns, attribute names in 20.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "services/fixed_text.hpp"

namespace api_access {

// The most values one request returns, of each type.
inline constexpr std::int32_t kMostValues = 20000;
// The longest text element a reader returns (the 68-character lines of the run title).
inline constexpr std::size_t kLongestElement = 68;
using ValueText = services::FixedText<kLongestElement>;

// Whether a stored real is missing: at or below the marker RMISS, or within 0.1 % above it (a
// marker that passed through single precision, or a word damage left beside it), a size no
// quantity a reader delivers has.
inline constexpr double kMissingReach = 1.0e-3;
inline bool missingReal(double value) { return value <= -1.0e35 * (1.0 - kMissingReach); }

// Value types of a request.
enum class ValueType : std::int32_t { Real = 0, Integer = 1, Text = 2 };

// Unit-class codes beside the classes 1 to 50.
inline constexpr std::int32_t kNoUnit = 0;
inline constexpr std::int32_t kMolarBasis = 100000;    // + c: class c per mole
inline constexpr std::int32_t kEnergyPerVolume = -1;   // class 24 per class 17
inline constexpr std::int32_t kReciprocalClass8 = -2;  // 1 / class 8
// A value whose unit is its own whatever the set asked (a specific gravity, an API gravity):
// kFixedUnit u + c is class c in unit code u (10 to 474), labelled with u's label in class c
// in every set. The class is the code's last three digits, as in the other codes.
inline constexpr std::int32_t kFixedUnit = 1000000;
inline constexpr std::int32_t fixedUnitCode(std::int32_t unitCode, std::int32_t cls) {
  return kFixedUnit * unitCode + cls;
}

// Statuses of the data requests.
inline constexpr std::int32_t kRefused = 1;           // not found, not supported, wrong type
inline constexpr std::int32_t kZeroRateWarning = -1;  // success with a warning

// The default unit set of a request that names none of 1 to 7.
inline constexpr std::int32_t kDefaultUnitSet = 5;

// One set of value buffers: the reals pass to PADATR (its first set is PARBUF), the other
// types to the export that asked for them. `written` is the highest element a reader wrote
// since the buffers were last cleared.
struct ValueBuffers {
  std::array<double, kMostValues> reals{};
  std::array<std::int32_t, kMostValues> integers{};
  std::array<ValueText, kMostValues> texts{};
  std::int32_t written = 0;

  // Zeros and blanks over what the last request wrote.
  void clear();
};

// A request as a reader sees it (the reader interface).
struct Request {
  std::string_view attr;
  std::string_view id;
  ValueBuffers* values = nullptr;
  std::int32_t elen = 4;
  std::int32_t count = 0;
  std::int32_t type = static_cast<std::int32_t>(ValueType::Real);
  std::int32_t iunset = kDefaultUnitSet;  // in: 1 to 7
  std::int32_t iucls = kNoUnit;
  std::int32_t ierr = 0;
  bool warnedImplausible = false;  // the implausible-value line was printed
  bool blockShort = false;         // refused for words its unit's data block lacks
  // The reader answers a stored missing integer (IMISS) as -1: a -1 it delivers is that
  // answer, not a count below 0.
  bool missingIsMinusOne = false;
  // The type the host's call asks for (-1: none yet): a refusal leaves it, so that no type
  // warning follows the refusal's own line.
  std::int32_t askedType = -1;
  // When set, every name the reader compares ATTR with (is) is appended, in the order it
  // compares them: a reader asked for a name it does not know lists every name it serves
  // for the unit or stream of ID (the attribute reference of tools/ is made this way).
  std::vector<std::string>* comparedNames = nullptr;

  // Element K (1-based) of each type; an element beyond kMostValues is dropped.
  void setReal(std::int32_t k, double value);
  void setInteger(std::int32_t k, std::int32_t value);
  void setText(std::int32_t k, std::string_view value);
  double real(std::int32_t k) const;
  std::int32_t integer(std::int32_t k) const;

  void setType(ValueType t) { type = static_cast<std::int32_t>(t); }
  bool is(std::string_view name) const;  // ATTR equals NAME, blank-padded
  // A value that its quantity does not allow (not finite, a temperature or pressure not
  // above 0, a fraction outside 0 to 1, a constant of the wrong sign): element K becomes the
  // missing value 0.0 and a success becomes the warning status kZeroRateWarning (a refusal
  // stays one). The first of a request prints " WARNING: IMPLAUSIBLE VALUE OF ", ATTR in 20
  // columns, " FOR ", ID in 12 columns and " RETURNED AS ZERO".
  void implausible(std::int32_t k);
  // A blank identifier at element K of a list of identifiers: the warning status, and the
  // first of a request prints " WARNING: BLANK IDENTIFIER NUMBER ", K, " OF " and ATTR.
  void implausibleText(std::int32_t k);
  // The null rule: the first COUNT reals that are missing (missingReal) become 0.0 and
  // integers equal to IMISS become 0.
  void nullMissing();
};

// A reader of one class.
using Reader = void (*)(Request&);

// A class of the requests and its reader; several class names may share one reader.
struct RequestClass {
  std::string_view name;
  Reader reader;
};

// Every class the dispatcher serves, in the order it compares them.
std::span<const RequestClass> requestClasses();

// PADATX: the dispatcher. Sets IERR 0, makes an IUNSET outside 1..7 the set 5, and calls the
// reader of CLS; an unknown class prints " CLASS NOT SUPPORTED: " and its first 10
// characters and sets IERR 1.
void PADATX(std::string_view cls, Request& request);

// The requests of the exports; see include/vendrakol.h. Each needs an open problem: without
// one, " NO PROBLEM IS OPEN" and IERR 1.
//   cval         out  COUNT texts of ELEMENT characters each, end to end (cut or padded)
//   ival, rval   out  COUNT values (PADATR at most 20000)
// Values of another type than the call returns are not delivered (the " WARNING: " line).
// PADATC and PADATI deliver the first COUNT values of a request that succeeded, and of a
// refused one the values its reader wrote (a blank name, "N/A"); PADATR delivers only the
// values of a request that succeeded. Each delivers no more than its array holds. A count
// PADATI delivers that the unit cannot hold (plausibleCount), and a flag, code, type or tray
// number outside its range (plausibleFlag), is 0 with the warning status.
void PADATC(std::string_view cls, std::string_view attr, std::string_view id, std::span<char> cval,
            std::int32_t element, std::int32_t& elen, std::int32_t& count, std::int32_t& ierr);
void PADATI(std::string_view cls, std::string_view attr, std::string_view id,
            std::span<std::int32_t> ival, std::int32_t& count, std::int32_t& ierr);
void PADATR(std::string_view cls, std::string_view attr, std::string_view id, std::span<float> rval,
            std::int32_t& count, std::int32_t& iunset, std::int32_t& iucls, std::int32_t& ierr);

// What a value of a unit class can be, in the internal units (K, kPa, kg/m3, kJ/kmol,
// kJ/(kmol K), N/m). A temperature at or above 1e-3 K and a pressure at or above 1e-6 kPa
// (the stored missing 0.0 converted to a unit with an offset, -459.67 F or -14.7 psig, comes
// back to 0 within rounding, far below them); temperatures and pressures at most the bounds
// of the phase-property calls (1e5 K, 1e10 kPa), their differences of no larger magnitude. No
// fluid is denser than osmium, 22,590 kg/m3 (CRC Handbook of Chemistry and Physics, "Density
// of solids"), nor has a surface tension above a molten metal's, below 2.5 N/m (mercury
// 0.485 N/m at 25 C). A molar enthalpy, an entropy and a heat capacity per unit mass stay
// below 1e9 J/kg and 1e6 J/(kg K) (api_flash::plausibleMolarEnthalpy and
// plausibleMolarEntropy), so that per kmol of the heaviest species a problem holds, 1e5
// kg/kmol, they stay below 1e11 kJ/kmol and 1e8 kJ/(kmol K).
inline constexpr double kLowestDeliveredTemperature = 1.0e-3;
inline constexpr double kLowestDeliveredPressure = 1.0e-6;
inline constexpr double kMostFluidDensity = 22590.0;
inline constexpr double kMostFluidSurfaceTension = 2.5;
inline constexpr double kMostMolarEnthalpy = 1.0e11;
inline constexpr double kMostMolarEntropy = 1.0e8;

// Whether VALUE, delivered in unit set IUNSET under the returned unit class IUCLS (class c
// or 100000 + c, or the two compound codes -1 and -2), is one its quantity can have: 0.0
// (the missing value in every unit set), a value without a class (0), or within the bounds
// of its class once taken back to the internal units: the bounds above, and for every other
// class the range no plant reaches, each set from its source (unit_class_bounds.cpp).
bool plausibleInUnitClass(double value, std::int32_t iucls, std::int32_t iunset);

// Whether VALUE is an API gravity a liquid can have: between those of the densest fluid and
// the least dense liquid. The API gravities are checked by this, not by their class.
bool plausibleApiGravity(double value);

// Whether VALUE of attribute ATTR, when ATTR is a count (its name begins with "Num", or it
// counts tubes, baffles, strips, passes or shells), is one the unit can have: not below 0;
// a count of physical things at most a million; a count of what the unit's block stores at
// most the words of the block loaded for the request (UNITWK). Any value of another
// attribute.
bool plausibleCount(std::string_view attr, double value);

// Whether VALUE of attribute ATTR, when ATTR is a flag or code the readers return as stored,
// is one such a code can be: a flag (a name that ends in "Flag", or "ReactorPhase") of
// magnitude at most kMostFlagCode, far above any code a unit stores and far below the words
// damage leaves there; a code or type (a name that ends in "Code" or "Type": material codes,
// cell, condenser and curve types) from 0 to kMostCode, far above any table of codes (the
// fixtures store material codes past 1,000) and far below the words damage leaves there; a
// tray number (a name that holds "Tray" and is no count or flag) from 0, none, to
// kMostTrays, the most trays a column holds (column_readers.hpp). Any value of another
// attribute.
inline constexpr std::int32_t kMostFlagCode = 1000;
inline constexpr std::int32_t kMostCode = 1000000;
bool plausibleFlag(std::string_view attr, double value);

// Whether VALUE, a real of attribute ATTR delivered under the unit class IUCLS in unit set
// IUNSET, is one its quantity can have: an API gravity (whatever class it is returned
// under) within a liquid's (plausibleApiGravity), a count within the unit's
// (plausibleCount), any other value within its unit class's bounds (plausibleInUnitClass).
bool plausibleDeliveredReal(std::string_view attr, double value, std::int32_t iucls,
                            std::int32_t iunset);

// The delivery of PADATR after its reader: more than 20000 values found prints " AMOUNT OF
// DATA FOUND IS TOO LARGE FOR STORAGE. DATA WILL BE LOST AS A RESULT."; a request that
// succeeded with the real type (TYPED) gives its first min(COUNT, 20000) values to RVAL in
// single precision, as many as RVAL holds. A value that is not a number, infinite or beyond
// the single range, or outside the bounds of its unit class (plausibleInUnitClass), is
// delivered as 0.0 and makes the request's status the warning (Request::implausible): no
// real comes back NaN, infinite or beyond what its quantity can be with a status of success.
void deliverReals(Request& request, bool typed, std::span<float> rval);

// A nested integer request of a reader (the column's algorithm type, the exchanger's
// utility flag): VALUE keeps its preset unless the reader delivers an integer. Returns the
// request's IERR; BLOCKSHORT (when given) receives whether it was refused for words the
// unit's data block lacks. Runs in buffers of its own, so the outer request's values stay.
std::int32_t nestedInteger(std::string_view cls, std::string_view attr, std::string_view id,
                           std::int32_t& value, bool* blockShort = nullptr);

// PAUOM1: the printable label of a returned unit-class code ICODE in unit set ISET (0 the
// current set, 1-7, or a unit code 10-474 taken as a set). ISTAT 1 for ICODE 0 (a blank
// label) and for a class whose label comes back blank (a damaged label table), else 0.
// LABEL receives min(30, its length) characters, blank-padded. A code of a unit of its own
// (kFixedUnit u + c) is labelled with unit code u's label in class c whatever ISET is. An
// unknown code (neither 0, -1, -2 nor a class 1-50 plus 1000 times a modifier 0-999, with
// or without kFixedUnit times a unit code 10-474) or set: a blank label and ISTAT 1. No problem
// open: a blank label, ISTAT 1 and " NO PROBLEM IS OPEN".
void PAUOM1(std::int32_t icode, std::int32_t iset, std::int32_t& istat, std::span<char> label);

// Standard output of the requests.
void printLine(std::string_view line);
// TEXT cut or blank-padded to N columns.
std::string columns(std::string_view text, std::size_t n);
// " ATTRIBUTE NOT SUPPORTED: ", ATTR in 20 columns and WORDING; IERR 1 and COUNT 0.
void attributeNotSupported(Request& request, std::string_view wording);

// A refusal of the request (IERR 1) with LINE, which says why; when the unit's data block
// lacks words the request read, the block's own line says it instead (PADATX prints it).
void refuseWithLine(Request& request, std::string_view line);

// Whether the stored count STORED of attribute COUNTATTR (a name plausibleCount judges) is
// refused: then the request's attribute, which that count sizes, is refused too (IERR 1,
// COUNT 0) with " IMPLAUSIBLE VALUE OF ", COUNTATTR in 20 columns, " FOR ", ID in 12
// columns, " SIZES NO " and ATTR in 20 columns; never answered as the values of a count cut
// to a capacity. To be asked with the unit's block loaded (UNITWK).
bool refusedForCount(Request& request, std::string_view countAttr, std::int32_t stored);

}  // namespace api_access
