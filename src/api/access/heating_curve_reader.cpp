// The reader of class "HCurve": the heating curves a heating-curve unit (type 310001) stored
// for a list of streams or for the sides of one unit, their headers and 33 properties at
// every point.
//
// Stored places (see unit_access.hpp; the block is loaded whole):
//   IH105  (1) the number of curves N; the reader works on n = N capped at 50
//   IH116  (i) the points of curve i, IH106 (i) its type
//   IH119  (1) the source unit: 0, every curve from a stream; otherwise the sides of that unit
//   IH107  (i) the stream of curve i (stream source)
//   IH113  (i) the side of curve i on an exchanger (types 20001, 20003), IH112 (i) on any other
//   real sector 9 (i)      the rate of curve i (unit source; a stream's is its total rate)
//   integer sector 11 (i)  the phase-point word: dew point = w mod 1000, water dew point =
//                          (w / 1000) mod 1000, bubble point = w / 1000000
//   system sector 22       the array codes of the point blocks (length x 10 + kind)
//   disk-pointer sector 1  entry i names the point block of curve i
//
// A point block is a block of its own: point j of a curve has its value at element j of the
// real sector whose offset stands in the block's header word w (single values), or its vapour
// value at element 2j - 1 and its liquid value at 2j (pairs). The block is read into the
// kind-2 area of the point buffer (PAHCRN), the second unit work area, which stays allocated
// between requests. A curve whose block is missing, longer than the kind-2 area, or whose
// sectors hold fewer points than the curve has, refuses a point attribute (IERR 1, the line
// " CURVE POINTS MISSING FOR ", the attribute, " OF " and the unit) with no value, COUNT
// keeping the number of curves n; a curve whose rate is missing refuses every request of the
// unit (" CURVE RATE MISSING FOR "), COUNT 0. A curve holds at most 100 points; COUNT is the
// number of values filled. A point attribute the reader does not know is named once per curve
// and refused, COUNT the number of points a known one would fill.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "api/access/access.hpp"
#include "api/access/data_requests.hpp"
#include "api/access/header_sectors.hpp"
#include "api/access/readers.hpp"
#include "api/access/unit_access.hpp"
#include "api/access/unit_reading.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"

namespace api_access {
namespace {

using storage::SectorKind;

constexpr std::int32_t kCurveCount = 105;
constexpr std::int32_t kCurveTypes = 106;
constexpr std::int32_t kCurveStreams = 107;
constexpr std::int32_t kUnitSides = 112;
constexpr std::int32_t kExchangerSides = 113;
constexpr std::int32_t kPointCounts = 116;
constexpr std::int32_t kSourceUnit = 119;
constexpr std::int32_t kRateSector = 9;
constexpr std::int32_t kPhasePointSector = 11;
constexpr std::int32_t kArrayCodeSector = 22;
constexpr std::int32_t kRateElement = 11;  // real sector 1 of a stream: its total molar rate
constexpr std::int32_t kReadOnly = 10;     // SRSET mode: current, unchanged, unlocked

constexpr std::int32_t kMostHeatingCurves = 50;
constexpr std::int32_t kMostPoints = 100;
constexpr std::size_t kCurveAttrColumns = 20;
constexpr std::size_t kCurveIdColumns = 12;
constexpr double kCurveMissingBelow = -1.0e35;

// The point buffer: two leading words, the kind-1 and kind-3 arrays, a gap of 10 reals, then
// the kind-2 and kind-4 arrays as 8-byte reals. A buffer beyond kMostBufferWords is refused
// (damaged array codes), and the curves' points then are refused as missing.
constexpr std::int64_t kLeadingWords = 2;
constexpr std::int64_t kGapReals = 10;
constexpr std::int64_t kSpareWords = 20;
constexpr std::int64_t kMostBufferWords = 1 << 22;

constexpr std::array<std::int32_t, 2> kExchangerTypes{20001, 20003};

// Unit classes.
namespace curve_cls {
constexpr std::int32_t kTemperature = services::kTemperatureClass;
constexpr std::int32_t kPressure = services::kPressureClass;
constexpr std::int32_t kLiquidDensity = services::kLiquidDensityClass;
constexpr std::int32_t kVapourDensity = services::kVapourDensityClass;
constexpr std::int32_t kGravity = services::kSpecificGravityClass;
constexpr std::int32_t kDuty = services::kHeatDutyClass;
constexpr std::int32_t kHeatOfVaporisation = services::kMolarEnthalpyClass;
constexpr std::int32_t kEntropy = services::kMolarEntropyClass;
constexpr std::int32_t kHeatCapacity = services::kMolarHeatCapacityClass;
constexpr std::int32_t kMolarRate = services::kMolarRateClass;
constexpr std::int32_t kStandardVapourRate = services::kStandardVapourRateClass;
constexpr std::int32_t kConductivity = services::kThermalConductivityClass;
constexpr std::int32_t kViscosity = services::kViscosityClass;
constexpr std::int32_t kSurfaceTension = services::kSurfaceTensionClass;
}  // namespace curve_cls

// Where a point's value stands: element j of a single word, or element 2j - 1 (vapour) or
// 2j (liquid) of a pair word.
enum class Element { Single, Vapour, Liquid };

// How a point's value is formed from its stored word.
enum class Form {
  Plain,      // converted from unit set 1
  TimesRate,  // times the curve's rate, converted
  StdVolume,  // times the rate and the standard vapour volume, converted
  Gravity,    // converted to the support database's specific-gravity unit
  PerWeight,  // converted, then divided by the molecular weight at the same element
};

struct PointAttribute {
  std::string_view name;
  std::int32_t cls;
  std::int32_t word;
  Element element;
  Form form = Form::Plain;
};

constexpr std::int32_t kMolecularWeightWord = 89;

constexpr std::array<PointAttribute, 33> kPointAttributes{{
    {"Temperatures", curve_cls::kTemperature, 78, Element::Single},
    {"Pressures", curve_cls::kPressure, 79, Element::Single},
    {"EnthalpyTotal", curve_cls::kDuty, 80, Element::Single},
    {"EnthalpyVapor", curve_cls::kDuty, 86, Element::Vapour},
    {"EnthalpyLiquid", curve_cls::kDuty, 86, Element::Liquid},
    {"EnthalpyDecant", curve_cls::kDuty, 81, Element::Single},
    {"MoleFracVapor", kNoUnit, 85, Element::Vapour},
    {"MoleFracLiquid", kNoUnit, 85, Element::Liquid},
    {"MoleFracDecant", kNoUnit, 82, Element::Single},
    {"MoleRateVapor", curve_cls::kMolarRate, 85, Element::Vapour, Form::TimesRate},
    {"MoleRateLiquid", curve_cls::kMolarRate, 85, Element::Liquid, Form::TimesRate},
    {"MoleRateDecant", curve_cls::kMolarRate, 82, Element::Single, Form::TimesRate},
    {"MolWeightVapor", kNoUnit, kMolecularWeightWord, Element::Vapour},
    {"MolWeightLiquid", kNoUnit, kMolecularWeightWord, Element::Liquid},
    {"ActDensVapor", curve_cls::kVapourDensity, 93, Element::Vapour},
    {"ActDensLiquid", curve_cls::kLiquidDensity, 93, Element::Liquid},
    {"StdVolRateVapor", curve_cls::kStandardVapourRate, 85, Element::Vapour, Form::StdVolume},
    {"SpecGravLiquid", curve_cls::kGravity, 91, Element::Liquid, Form::Gravity},
    {"ZFactor", kNoUnit, 83, Element::Single},
    {"CpVapor", curve_cls::kHeatCapacity, 94, Element::Vapour, Form::PerWeight},
    {"CpLiquid", curve_cls::kHeatCapacity, 94, Element::Liquid, Form::PerWeight},
    {"EntropyVapor", curve_cls::kEntropy, 87, Element::Vapour, Form::PerWeight},
    {"EntropyLiquid", curve_cls::kEntropy, 87, Element::Liquid, Form::PerWeight},
    {"ViscosityVapor", curve_cls::kViscosity, 97, Element::Vapour},
    {"ViscosityLiquid", curve_cls::kViscosity, 97, Element::Liquid},
    {"ThermalCondVapor", curve_cls::kConductivity, 96, Element::Vapour},
    {"ThermalCondLiquid", curve_cls::kConductivity, 96, Element::Liquid},
    {"SurfTensLiquid", curve_cls::kSurfaceTension, 108, Element::Single},
    {"CritPresVapor", curve_cls::kPressure, 100, Element::Vapour},
    {"CritPresLiquid", curve_cls::kPressure, 100, Element::Liquid},
    {"CritTempVapor", curve_cls::kTemperature, 99, Element::Vapour},
    {"CritTempLiquid", curve_cls::kTemperature, 99, Element::Liquid},
    {"HeatVap", curve_cls::kHeatOfVaporisation, 124, Element::Single},
}};

// The curve headers of one request.
struct CurveHeaders {
  std::int32_t stored = 0;  // N as stored (a missing word 0)
  std::int32_t curves = 0;  // n
  bool fromStream = true;
  std::array<std::int32_t, kMostHeatingCurves> points{};  // as stored, never below 0
  std::array<std::int32_t, kMostHeatingCurves> types{};
  std::array<std::int32_t, kMostHeatingCurves> sides{};
  std::array<std::int32_t, kMostHeatingCurves> phaseWords{};
  std::array<services::FixedText<12>, kMostHeatingCurves> ids{};
  std::array<double, kMostHeatingCurves> rates{};
  // Whether the curve's stream has a record (always true for a unit source).
  std::array<bool, kMostHeatingCurves> sourceFound{};
  std::int32_t pointerEntries = 0;  // entries of the unit's disk-pointer sector 1
};

std::int32_t curveOrZero(std::int32_t v) { return v == services::IMISS ? 0 : v; }

template <typename T>
T& curveAt(std::array<T, kMostHeatingCurves>& a, std::int32_t i) {
  return a[static_cast<std::size_t>(i - 1)];
}
template <typename T>
const T& curveAt(const std::array<T, kMostHeatingCurves>& a, std::int32_t i) {
  return a[static_cast<std::size_t>(i - 1)];
}

// Steps 3 and 4 of PAHCRV, with the unit just loaded. False when a curve's rate is missing.
bool readHeaders(CurveHeaders& h) {
  // The sectors named by header words, measured before anything else is made current.
  const LoadedSector count = LoadedSector::atWord(SectorKind::Integer, kCurveCount);
  const LoadedSector points = LoadedSector::atWord(SectorKind::Integer, kPointCounts);
  const LoadedSector types = LoadedSector::atWord(SectorKind::Integer, kCurveTypes);
  const LoadedSector streams = LoadedSector::atWord(SectorKind::Integer, kCurveStreams);
  const LoadedSector unitSides = LoadedSector::atWord(SectorKind::Integer, kUnitSides);
  const LoadedSector exchangerSides = LoadedSector::atWord(SectorKind::Integer, kExchangerSides);
  const LoadedSector source = LoadedSector::atWord(SectorKind::Integer, kSourceUnit);
  const LoadedSector rates = LoadedSector::realItem(kRateSector);
  const LoadedSector phaseWords = LoadedSector::integerItem(kPhasePointSector);
  // A unit without a block has no point blocks either: its headers all read as missing.
  if (!UNITWK.noBlock) {
    storage::SBSETC(UNITWK.words, UNITWK.block);
    h.pointerEntries = storage::SBCUR.count(SectorKind::Pointer) >= 1
                           ? std::max(storage::SBCUR.length(SectorKind::Pointer, 1), 0)
                           : 0;
  }

  h.stored = curveOrZero(count.integer(1));
  h.curves = std::clamp(h.stored, 0, kMostHeatingCurves);
  for (std::int32_t i = 1; i <= h.curves; ++i) {
    curveAt(h.points, i) = storedCount(points.integer(i));
    curveAt(h.types, i) = curveOrZero(types.integer(i));
    curveAt(h.phaseWords, i) = std::max(curveOrZero(phaseWords.integer(i)), 0);
  }
  const std::int32_t unit = curveOrZero(source.integer(1));
  h.fromStream = unit == 0;
  const bool exchanger = !h.fromStream && std::find(kExchangerTypes.begin(), kExchangerTypes.end(),
                                                    problem::KUNTYC(unit)) != kExchangerTypes.end();
  for (std::int32_t i = 1; i <= h.curves; ++i) {
    double rate = 0.0;
    if (h.fromStream) {
      // A stored stream number is made current only when the stream has a record.
      const std::int32_t n = curveOrZero(streams.integer(i));
      curveAt(h.ids, i) = n >= 1 ? problem::ISRID(n) : services::FixedText<12>();
      curveAt(h.sourceFound, i) = streamHasRecord(n);
      if (curveAt(h.sourceFound, i)) {
        problem::SRSET(n, kReadOnly);
        rate = currentStreamReal(kRateElement);
      }
    } else {
      curveAt(h.ids, i) = problem::UNITID(unit);
      curveAt(h.sides, i) =
          curveOrZero(exchanger ? exchangerSides.integer(i) : unitSides.integer(i));
      curveAt(h.sourceFound, i) = true;
      rate = rates.real(i);
    }
    if (rate < kCurveMissingBelow) return false;
    curveAt(h.rates, i) = rate;
  }
  return true;
}

// PAHCRN: the point buffer of the loaded unit, sized by its array codes. Returns the kind-2
// area (its first word less one, and its capacity in words); a capacity of 0 when the codes
// ask for no kind-2 room or for more than a buffer may hold.
struct Kind2Area {
  std::int32_t before = 0;
  std::int32_t words = 0;
};
Kind2Area PAHCRN() {
  const std::int32_t start = UNITWK.systemStart(kArrayCodeSector);
  const std::int32_t length = start == services::NOCORE ? 0 : UNITWK.systemLength(kArrayCodeSector);
  std::array<std::int64_t, 6> sums{};  // by kind 1-5
  std::int64_t longest5 = 0;
  for (std::int32_t e = 1; e <= length; ++e) {
    const std::int32_t code = storage::CORSTO[start + e];
    if (code <= 0) continue;
    const std::int32_t kind = code % 10;
    const std::int64_t n = code / 10;
    if (kind < 1 || kind > 5) continue;
    sums[static_cast<std::size_t>(kind)] += n;
    if (kind == 5) longest5 = std::max(longest5, n);
  }
  const std::int64_t ints = sums[1] + sums[3];
  const std::int64_t s = 5 + ints + 2 * (sums[2] + sums[4]);
  const std::int64_t w = std::max(longest5, s + kSpareWords);
  if (w > kMostBufferWords || sums[2] == 0) return {};
  problem::HeldBlock& buffer = problem::UNSLTC.un.work[1];
  if (!buffer.held() || buffer.length < w) {
    if (buffer.held()) storage::CMFREI(buffer.core);
    buffer.core = storage::ICMGTI(static_cast<std::int32_t>(w), 0);
    buffer.length = static_cast<std::int32_t>(w);
  }
  // The kind-2 arrays begin after the gap that follows the integer arrays, on a real.
  const std::int32_t reals =
      storage::IPITOD(buffer.core + static_cast<std::int32_t>(kLeadingWords + ints)) +
      static_cast<std::int32_t>(kGapReals);
  return {storage::IPDTOI(reals), static_cast<std::int32_t>(2 * sums[2])};
}

// One point block in the kind-2 area: the real sectors at its header words.
class PointBlock {
 public:
  explicit PointBlock(Kind2Area area) : area_(area) {}

  // Reads the block named by POINTER; false when it is missing or longer than the area.
  bool read(const storage::DiskPointer& pointer) {
    const std::int32_t total = storage::dp(pointer, storage::dpword::kTotalLength);
    const std::int32_t address = storage::dp(pointer, storage::dpword::kAddress);
    if (total <= 0 || address == services::NODISK || total > area_.words) return false;
    storage::SBURD(area_.words, storage::CORSTO.words(area_.before + 1, area_.words), total,
                   address);
    total_ = total;
    return true;
  }

  // The elements of the real sector whose offset stands in header word W (0: none).
  std::int32_t length(std::int32_t w, std::int32_t& offset) const {
    offset = 0;
    if (w < 1 || w > storage::SBCUR.header(storage::sbhead::kHeaderLength) || w > total_) return 0;
    offset = storage::CORSTO[area_.before + w];
    const auto& image = storage::SBCUR;
    const std::int32_t sectors = std::clamp(image.count(SectorKind::Real), 0, storage::kMaxSectors);
    std::int32_t longest = 0;
    for (std::int32_t s = 1; s <= sectors; ++s) {
      if (image.offsets(storage::kindIndex(SectorKind::Real))(static_cast<std::size_t>(s)) !=
          offset) {
        continue;
      }
      longest = std::max(longest, image.length(SectorKind::Real, s));
    }
    // The sector's elements must lie in the block.
    const std::int64_t last = std::int64_t{offset} + 2 * std::int64_t{longest};
    return offset < 0 || last > total_ ? 0 : longest;
  }

  // Element E of the sector at OFFSET (words offset + 2e - 1 and offset + 2e).
  double real(std::int32_t offset, std::int32_t e) const {
    const std::span<std::int32_t> words =
        storage::CORSTO.words(area_.before + offset + 2 * e - 1, 2);
    double value = 0.0;
    std::memcpy(&value, words.data(), sizeof value);
    return value;
  }

 private:
  Kind2Area area_;
  std::int32_t total_ = 0;
};

std::int32_t curveElementOf(Element element, std::int32_t j) {
  switch (element) {
    case Element::Single:
      return j;
    case Element::Vapour:
      return 2 * j - 1;
    case Element::Liquid:
      return 2 * j;
  }
  return j;
}

// A request a curve cannot answer: IERR 1 and the line WHAT, the attribute and the unit.
void refuseCurve(Request& request, std::string_view what) {
  printLine(std::string(what) + columns(request.attr, kCurveAttrColumns) + " OF " +
            columns(request.id, kCurveIdColumns));
  request.ierr = kRefused;
}

// PAHCRD: the points of every curve for point attribute A, curve 1's first. Refused, COUNT n
// and no value, when a curve's points cannot be read.
void PAHCRD(Request& request, const PointAttribute& a, const CurveHeaders& h) {
  request.setType(ValueType::Real);
  request.elen = 4;
  // The liquid's gravity comes in its own unit whatever the set. The heat capacities and
  // entropies divided by the molecular weight are per unit mass: their label has no molar
  // basis.
  request.iucls = a.form == Form::Gravity
                      ? fixedUnitCode(services::UOMCOD.specificGravityCode(), a.cls)
                      : a.cls;
  const Kind2Area area = PAHCRN();
  PointBlock block(area);
  const std::int32_t to =
      a.form == Form::Gravity ? services::UOMCOD.specificGravityCode() : request.iunset;
  const auto converted = [&](double v) {
    return a.cls == kNoUnit ? v : services::UOMCNV(v, a.cls, 1, to);
  };
  std::int32_t k = 0;
  bool warned = false;
  for (std::int32_t i = 1; i <= h.curves; ++i) {
    const std::int32_t points = std::min(curveAt(h.points, i), kMostPoints);
    if (points == 0) continue;  // nothing of the block to read
    // 1. The curve's point block.
    storage::DiskPointer pointer = storage::emptyDiskPointer();
    if (i <= h.pointerEntries) storage::SBGETC(UNITWK.words, UNITWK.block, 1, i, 0, pointer);
    std::int32_t offset = 0, weightOffset = 0;
    const bool held = block.read(pointer);
    const std::int32_t last = curveElementOf(a.element, points);
    const bool enough =
        held && block.length(a.word, offset) >= last &&
        (a.form != Form::PerWeight || block.length(kMolecularWeightWord, weightOffset) >= last);
    if (!enough) {
      refuseCurve(request, " CURVE POINTS MISSING FOR ");
      request.count = h.curves;
      return;
    }
    // 2. Its points.
    const bool lost =
        (a.form == Form::TimesRate || a.form == Form::StdVolume) && !curveAt(h.sourceFound, i);
    if (lost) warned = true;
    for (std::int32_t j = 1; j <= points; ++j) {
      const std::int32_t e = curveElementOf(a.element, j);
      const double stored = block.real(offset, e);
      double v = 0.0;
      if (lost || stored <= kCurveMissingBelow) {
        v = 0.0;
      } else if (a.form == Form::PerWeight) {
        const double weight = block.real(weightOffset, e);
        v = weight > 0.0 ? converted(stored) / weight : 0.0;
      } else if (a.form == Form::TimesRate) {
        v = converted(stored * curveAt(h.rates, i));
      } else if (a.form == Form::StdVolume) {
        v = converted(stored * curveAt(h.rates, i) * problem::DBPARW.molarVolume);
      } else {
        v = converted(stored);
      }
      request.setReal(++k, v);
    }
  }
  request.count = k;
  if (warned && request.ierr == kOk) request.ierr = kZeroRateWarning;
}

// The curve attributes, each n values of one curve header.
void answerCurves(Request& request, const CurveHeaders& h,
                  std::int32_t (*value)(const CurveHeaders&, std::int32_t)) {
  request.count = h.curves;
  for (std::int32_t i = 1; i <= h.curves; ++i) request.setInteger(i, value(h, i));
}

}  // namespace

void PAHCRV(Request& request) {
  const std::array<std::int32_t, 1> types{kHeatingCurveType};
  const RequestedUnit unit(request, types, " IS NOT HCURVE UNIT OP", kLoadWhole);
  if (!unit.found()) return;
  // A block without the word of its number of curves (one of its system sectors only) is
  // too short for its headers: the read of that word notes it, and every answer is refused.
  if (LoadedSector::atWord(SectorKind::Integer, kCurveCount).length() == 0) {
    headerInteger(kCurveCount, 1);
  }
  CurveHeaders h;
  if (!readHeaders(h)) {
    // A curve without its rate ends the request.
    refuseCurve(request, " CURVE RATE MISSING FOR ");
    request.count = 0;
    return;
  }
  // A number of curves the reader refuses sizes none of the curves' attributes.
  if (!services::sameText(request.attr, "NumberOfHCurves") &&
      refusedForCount(request, "NumberOfHCurves", h.stored)) {
    return;
  }
  request.count = h.curves;
  request.elen = 4;
  request.setType(ValueType::Integer);
  request.iucls = kNoUnit;

  if (request.is("WaterPointIndices")) {
    answerCurves(request, h, [](const CurveHeaders& c, std::int32_t i) {
      return (curveAt(c.phaseWords, i) / 1000) % 1000;
    });
  } else if (request.is("DewPointIndices")) {
    answerCurves(request, h, [](const CurveHeaders& c, std::int32_t i) {
      return curveAt(c.phaseWords, i) % 1000;
    });
  } else if (request.is("BubblePointIndices")) {
    answerCurves(request, h, [](const CurveHeaders& c, std::int32_t i) {
      return curveAt(c.phaseWords, i) / 1000000;
    });
  } else if (request.is("NumberOfHCurves")) {
    request.count = 1;
    request.setInteger(1, h.stored);
  } else if (request.is("NumberOfPoints")) {
    answerCurves(request, h,
                 [](const CurveHeaders& c, std::int32_t i) { return curveAt(c.points, i); });
  } else if (request.is("HcurveType")) {
    answerCurves(request, h,
                 [](const CurveHeaders& c, std::int32_t i) { return curveAt(c.types, i); });
  } else if (request.is("SourceType")) {
    request.setType(ValueType::Text);
    for (std::int32_t i = 1; i <= h.curves; ++i)
      request.setText(i, h.fromStream ? "STREAM" : "UNIT");
  } else if (request.is("SideNumber")) {
    answerCurves(request, h,
                 [](const CurveHeaders& c, std::int32_t i) { return curveAt(c.sides, i); });
  } else if (request.is("SourceID")) {
    request.setType(ValueType::Text);
    request.elen = 12;
    for (std::int32_t i = 1; i <= h.curves; ++i) {
      request.setText(i, curveAt(h.ids, i).view());
      // A curve whose source names no stream or unit has no identifier.
      if (curveAt(h.ids, i).isBlank() && request.ierr == kOk) request.ierr = kZeroRateWarning;
    }
  } else {
    const PointAttribute* match = nullptr;
    for (const PointAttribute& a : kPointAttributes) {
      if (request.is(a.name)) {
        match = &a;
        break;
      }
    }
    if (match == nullptr) {
      // Named once for each curve, the way the points of each are read; COUNT the points of
      // them all. A unit without curves reads none, so nothing is refused: no line, status 0
      // and COUNT 0.
      request.setType(ValueType::Real);
      std::int32_t points = 0;
      for (std::int32_t i = 1; i <= h.curves; ++i) {
        attributeNotSupported(request, " FOR HCURVE");
        points += std::min(curveAt(h.points, i), kMostPoints);
      }
      request.count = points;
      return;
    }
    PAHCRD(request, *match, h);
  }
}

}  // namespace api_access
