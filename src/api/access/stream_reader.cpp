// The reader of class "STREAM": identifiers, names, state, rates, phase fractions,
// enthalpies, entropies, heat capacities, densities, transport properties, compositions,
// heating values, vapour pressures, distillation curves and refinery inspection properties
// of one stream, read from the stream's records (evaluated on demand) and converted from the
// internal units.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <span>
#include <string_view>

#include "api/access/access.hpp"
#include "api/access/data_requests.hpp"
#include "api/access/readers.hpp"
#include "api/access/stream_attributes.hpp"
#include "api/access/stream_bounds.hpp"
#include "api/access/stream_evaluation.hpp"
#include "api/access/stream_heat_capacities.hpp"
#include "api/access/stream_reader_table.hpp"
#include "flash/flashed_totals.hpp"
#include "methods/method_sets.hpp"
#include "methods/methods.hpp"
#include "problem/component_data.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "streamprops/hot_volume_search.hpp"
#include "streamprops/inspection_blending.hpp"
#include "thermo/phase/density_drivers.hpp"
#include "thermo/phase/method_catalogue.hpp"
#include "thermo/phase/property_method_blocks.hpp"

namespace api_access {
namespace {

constexpr char kForStream[] = " FOR STREAM";
constexpr std::int32_t kStreamReaderIdLength = 12;
constexpr std::int32_t kStreamReaderNameLength = 40;
constexpr std::size_t kAttributeColumns = 20;
using problem::kHasRecord;
using problem::kMethodSetWord;
using namespace stream_reader_table;

// Components whose near-pure streams have no Reid vapour pressure (library numbers), and
// the mole fraction above which a stream counts as one of them.
constexpr std::array<std::int32_t, 4> kNoReidComponents{16020040, 16020090, 16020160, 16020200};
constexpr double kMostForReid = 0.95;

// Method slots of the current set read here.
constexpr std::int32_t kLiquidLiquidSlot = 2;
constexpr std::int32_t kStreamLiquidEntropySlot = 10;
constexpr std::int32_t kStreamVapourEntropySlot = 11;

// The liquid-liquid record: record type and paging.
constexpr std::int32_t kLiquidLiquidRecord = 3;
constexpr std::int32_t kPageKey = 1;
constexpr std::int32_t kLiquidLiquidLoad = 1;

// Below this liquid fraction the liquid's molar enthalpy is reported as 0.0.
constexpr double kLeastLiquid = 1.0e-6;
// Water fraction above which a stream has no heating value.
constexpr double kMostWaterForHeatingValue = 0.9995;

std::int32_t countOf(const StreamReaderAttribute& a, std::int32_t ncomp) {
  switch (a.count) {
    case Count::One:
      return 1;
    case Count::Components:
      return ncomp;
    case Count::CurvePoints:
      return kCurvePoints;
  }
  return 1;
}

// The stored position of component number J in the stream vectors, 0 when it has none.
std::int32_t storedPosition(std::int32_t j, std::int32_t ncstr) {
  const std::int32_t pos = PAIDTB.componentPosition(static_cast<std::size_t>(j));
  return pos >= 1 && pos <= ncstr ? pos : 0;
}

double componentConstant(problem::ComponentReal k, std::int32_t i) {
  const std::int32_t start = problem::COPTRS.realSector(k);
  return start == services::NOCORE ? services::RMISS : storage::CORSTO.real(start + i);
}

// The water component of the current method set (its stored position), 0 when it has none.
std::int32_t waterOf(std::int32_t ncstr) {
  const std::int32_t w = problem::THCTL.waterComponent;
  return w >= 1 && w <= ncstr ? w : 0;
}

void composition(Request& request, const problem::MainRecord& m, std::int32_t v,
                 std::int32_t ncomp, std::int32_t ncstr) {
  double sum = 0.0;
  for (std::int32_t j = 1; j <= ncomp; ++j) {
    const std::int32_t i = storedPosition(j, ncstr);
    const double x = i == 0 ? 0.0 : m.vector(v, i);
    request.setReal(j, x);
    sum += x;
    if (!plausibleFraction(x)) request.implausible(j);
  }
  // The overall mole fractions of a stream that flows sum to 1; any other sum is a damaged
  // record, and no fraction of it is an answer.
  constexpr double kSumTolerance = 1.0e-4;
  if (v == problem::srmain::kOverall && !(std::fabs(sum - 1.0) <= kSumTolerance)) {
    for (std::int32_t j = 1; j <= ncomp; ++j) request.implausible(j);
  }
}

// The unit-class code an attribute returns: the liquid's gravities come in their own units
// whatever the set, and are labelled with them.
std::int32_t streamReaderReturnedClass(const StreamReaderAttribute& a) {
  if (a.rule == Rule::SpecificGravity) {
    return fixedUnitCode(services::UOMCOD.specificGravityCode(), a.iucls);
  }
  if (a.rule == Rule::ApiGravity) return fixedUnitCode(services::UOMCOD.apiGravityCode(), a.iucls);
  return a.iucls;
}

// The phase an attribute of a property vector or an entropy describes: 0 the whole stream,
// 1 the vapour, 2 the liquid; -1 for any other attribute.
std::int32_t phaseOf(const StreamReaderAttribute& a) {
  switch (a.rule) {
    case Rule::WholeVector:
      return 0;
    case Rule::VapourVector:
      return 1;
    case Rule::LiquidVector:
    case Rule::SpecificGravity:
    case Rule::ApiGravity:
      return 2;
    case Rule::Entropy:
      return a.word == main_word::kVapourEntropy ? 1 : a.word == main_word::kLiquidEntropy ? 2 : 0;
    default:
      return -1;
  }
}

// The phase whose stored state the value of A is evaluated from (-1: none), and whether from
// its temperature and pressure too (else from its composition alone).
std::pair<std::int32_t, bool> evaluatedFrom(const StreamReaderAttribute& a) {
  switch (a.rule) {
    case Rule::WholeVector:
    case Rule::VapourVector:
    case Rule::LiquidVector:
      return {phaseOf(a), a.word >= position::kDensity};
    case Rule::SpecificGravity:
    case Rule::ApiGravity:
      return {2, false};
    case Rule::Entropy:
      return {phaseOf(a), true};
    case Rule::VapourCv:
      return {1, true};
    case Rule::GrossHeatingValue:
    case Rule::NetHeatingValue:
    case Rule::WatsonK:
    case Rule::Blend:
    case Rule::ReidVapourPressure:
      return {0, false};
    case Rule::TrueVapourPressure:
      return {0, true};
    case Rule::Header:
      if (a.word == main_word::kVapourZ) return {1, true};
      if (a.word == main_word::kLiquidZ || a.word == main_word::kKinematicViscosity)
        return {2, true};
      return {-1, false};
    default:
      return {-1, false};
  }
}

// Whether the value of A is formed by the stream's evaluation or the set's property methods:
// one evaluated from a phase's state, the standard liquid volume (through the evaluated
// standard density) and the entropies and Cv that a flash of the stream forms.
bool formedByEvaluation(const StreamReaderAttribute& a) {
  return evaluatedFrom(a).first >= 0 || a.rule == Rule::LiquidStdVolume;
}

// Whether the stored or evaluated entropy of main-record real A.word is one a fluid of the
// phase's molecular weight can have.
bool plausibleEntropy(const StreamReaderAttribute& a, const problem::MainRecord& m) {
  const std::int32_t phase = phaseOf(a);
  return plausibleStoredEntropy(m, a.word, phase,
                                phaseProperty(phase, position::kMolecularWeight));
}

// Whether the answer VALUE of attribute A, read from the main record M, is one its quantity
// allows: the stored temperature and pressure of the stream (and its refinery points) within
// their bounds, a rate and a compressibility factor not below 0, a fraction within 0 to 1, no
// stored heat capacity below 0, a Cv not below 0, the evaluated properties of a phase the
// stream holds and its entropies within a fluid's bounds (plausibleVectorProperty,
// plausibleEntropy), and none evaluated from a stored state the reader refuses
// (storedStateHolds).
// Values a reader forms otherwise are checked against their unit class at their delivery.
bool streamReaderPlausible(const StreamReaderAttribute& a, const problem::MainRecord& m,
                           double value) {
  const auto [from, thermal] = evaluatedFrom(a);
  if (from >= 0 && !storedStateHolds(m, from, thermal)) return false;
  // Nor is a property of a phase the stream holds that the set's property methods evaluate,
  // where the set names a method code the drivers do not serve (they would take it for the
  // ideal gas). The stream's own set is current here.
  if (from >= 0 && thermal && holdsPhase(m, from) && phase::unknownPropertyMethodSlot() != 0) {
    return false;
  }
  if (a.rule == Rule::Header) {
    const double stored = m.real(a.word);
    if (stored <= services::RMISS) return true;  // missing: the null rule's
    if (a.cls == kStreamTemperatureClass) return plausibleTemperature(stored);
    if (a.cls == kStreamPressureClass) return plausiblePressure(stored);
    if (a.cls == kMolarRate || a.word == main_word::kVapourZ || a.word == main_word::kLiquidZ) {
      return stored >= 0.0;
    }
  }
  if (a.cls == 0 && a.name.ends_with("Fraction")) return plausibleFraction(value);
  switch (a.rule) {
    case Rule::WholeVector:
    case Rule::VapourVector:
    case Rule::LiquidVector:
    case Rule::SpecificGravity:
    case Rule::ApiGravity:
      return plausibleVectorProperty(m, phaseOf(a), a.word, phaseProperty(phaseOf(a), a.word));
    case Rule::Entropy:
      return plausibleEntropy(a, m);
    case Rule::VapourHeatCapacity:
      return plausibleStoredHeatCapacity(m, true);
    case Rule::LiquidHeatCapacity:
      return plausibleStoredHeatCapacity(m, false);
    case Rule::VapourCv:
      return value >= 0.0 || value <= services::RMISS;
    default:
      return true;
  }
}

// Gross or net heating value per standard gas volume; 0.0 with IERR 1 for a stream that is
// almost pure water.
double heatingValue(Request& request, const problem::MainRecord& m, problem::ComponentReal kind,
                    std::int32_t ncstr) {
  const std::int32_t water = waterOf(ncstr);
  if (water != 0 && m.vector(problem::srmain::kOverall, water) > kMostWaterForHeatingValue) {
    request.ierr = kRefused;
    printLine(" NO HEATING VALUE OF A STREAM OF WATER FOR " +
              columns(request.attr, kAttributeColumns) + " STREAM " +
              columns(request.id, kStreamReaderIdLength));
    return 0.0;
  }
  double sum = 0.0;
  for (std::int32_t i = 1; i <= ncstr; ++i) {
    if (i == water) continue;
    const double x = m.vector(problem::srmain::kOverall, i);
    const double hv = componentConstant(kind, i);
    if (x > 0.0 && hv > 0.0) sum += x * hv;
  }
  const double volume = problem::DBPARW.molarVolume;
  if (!(volume > 0.0)) return 0.0;
  const double perVolume = services::UOMCNV(sum / volume, kHeatingEnergy, 1, request.iunset);
  return services::UOMCNV(perVolume, -kStreamVolumeClass, 1, request.iunset);
}

// Whether the current method set carries a liquid-liquid K-value method.
bool hasLiquidLiquidMethod() {
  const std::int32_t code = methods::MSPTRS.classes(static_cast<std::size_t>(kLiquidLiquidSlot)).code;
  return code != 0 && code != services::IMISS;
}

// Whether the current method set evaluates entropies (it names an entropy method).
bool evaluatesEntropies() {
  return methods::MSPTRS.classes(static_cast<std::size_t>(kStreamLiquidEntropySlot)).code > 0 ||
         methods::MSPTRS.classes(static_cast<std::size_t>(kStreamVapourEntropySlot)).code > 0;
}

// Fraction of liquid K (1 or 2) of the working stream's liquid-liquid record; 0.0 when the
// record cannot be read or the fraction is not above 0.
double liquidLiquidFraction(std::int32_t k) {
  std::int32_t istat = 0;
  problem::SRPAGE(kLiquidLiquidLoad, kLiquidLiquidRecord, kPageKey, istat);
  if (istat != 0) return 0.0;
  phase::WKOFFS();
  const double f = storage::CORSTO.real(phase::WKOFFW.scalars[static_cast<std::size_t>(k - 1)][0]);
  return f > 0.0 ? f : 0.0;
}

// The overall composition of the working stream by stored position, in BUFFER.
std::span<const double> overall(const problem::MainRecord& m, std::int32_t ncstr,
                                std::array<double, kMaxComponents>& buffer) {
  const std::int32_t n = std::clamp(ncstr, 0, kMaxComponents);
  for (std::int32_t i = 1; i <= n; ++i) {
    buffer[static_cast<std::size_t>(i - 1)] = m.vector(problem::srmain::kOverall, i);
  }
  return {buffer.data(), static_cast<std::size_t>(n)};
}

// A main-record entropy, evaluated for the whole stream when it is not stored (not above 0)
// and the method set evaluates entropies; when the evaluation fails (the set lacks the data
// its entropy method needs, or the method gives no value) the missing value 0.0 with the
// warning status; 0.0 with the refusal when the set evaluates none.
double entropy(Request& request, const StreamReaderAttribute& a) {
  const problem::MainRecord m(problem::SRPSET.set2);
  if (!(m.real(a.word) > 0.0)) {
    if (!evaluatesEntropies()) {
      request.ierr = kRefused;
      return 0.0;
    }
    std::int32_t ierr = 0;
    flash::STOTFL(ierr);
    if (ierr != 0) {
      request.ierr = kZeroRateWarning;
      return 0.0;
    }
  }
  return services::UOMCNV(m.real(a.word), a.cls, 1, request.iunset);
}

// The Reid vapour pressure in the unit set asked (the methods give it in psi, which the
// factor of those methods turns back into kPa): 0.0 with the refusal for a stream that is
// almost pure water, air or one of the other components without one, and for a Reid method
// that the library does not evaluate.
double reidVapourPressure(Request& request, const StreamReaderAttribute& a,
                          const problem::MainRecord& m, std::int32_t ncstr) {
  const std::int32_t codes = problem::COPTRS.integerSector(
      static_cast<std::int32_t>(problem::ComponentInteger::LibraryNumber));
  for (std::int32_t i = 1; i <= ncstr && codes != services::NOCORE; ++i) {
    const std::int32_t code = storage::CORSTO[codes + i];
    const bool without = std::find(kNoReidComponents.begin(), kNoReidComponents.end(), code) !=
                         kNoReidComponents.end();
    if (without && m.vector(problem::srmain::kOverall, i) > kMostForReid) {
      request.ierr = kRefused;
      printLine(" WARNING: NO REID VAPOR PRESSURE FOR STREAM " +
                columns(request.id, kStreamReaderIdLength));
      return 0.0;
    }
  }
  double rvp = 0.0, tvp = 0.0;
  std::int32_t ierr = 0;
  PARVP(rvp, tvp, 1, ierr);
  if (ierr != 0) {
    request.ierr = kRefused;
    printLine(" WARNING: REID VAPOR PRESSURE NOT EVALUATED FOR STREAM " +
              columns(request.id, kStreamReaderIdLength));
    return 0.0;
  }
  return services::UOMCNV(rvp / streamprops::kPsi, a.cls, 1, request.iunset);
}

double answerReal(Request& request, const StreamReaderAttribute& a, const problem::MainRecord& m,
                  std::int32_t ncstr, std::int32_t n) {
  const double rate = m.real(main_word::kRate);
  const double water = m.real(main_word::kWaterFraction);
  const double hydrocarbon = m.real(main_word::kLiquidFraction);
  const double liquid = water + hydrocarbon;
  auto converted = [&](double v) {
    return a.cls == 0 ? v : services::UOMCNV(v, a.cls, 1, request.iunset);
  };
  std::array<double, kMaxComponents> buffer{};
  switch (a.rule) {
    case Rule::Header:
      return converted(m.real(a.word));
    case Rule::VapourRate:
      return converted(rate * m.real(main_word::kVapourFraction));
    case Rule::VapourStdVolume:
      return converted(rate * m.real(main_word::kVapourFraction) * problem::DBPARW.molarVolume);
    case Rule::LiquidRate:
      return converted(liquid * rate);
    case Rule::LiquidEnthalpy:
      if (!(liquid > kLeastLiquid)) return 0.0;
      return converted((hydrocarbon * m.real(main_word::kLiquidEnthalpy) +
                        water * m.real(main_word::kWaterEnthalpy)) /
                       liquid);
    case Rule::VapourHeatCapacity:
      return storedHeatCapacity(request, m, true, a.cls);
    case Rule::LiquidHeatCapacity:
      return storedHeatCapacity(request, m, false, a.cls);
    case Rule::WaterFraction:
      // With two liquid phases the free water is not a phase of its own.
      return hasLiquidLiquidMethod() ? 0.0 : water;
    case Rule::GrossHeatingValue:
      return heatingValue(request, m, problem::ComponentReal::GrossHeatingValue, ncstr);
    case Rule::NetHeatingValue:
      return heatingValue(request, m, problem::ComponentReal::NetHeatingValue, ncstr);
    case Rule::WatsonK: {
      const std::span<const double> x = overall(m, ncstr, buffer);
      return PACSUM(1, static_cast<std::int32_t>(x.size()), waterOf(ncstr), x);
    }
    case Rule::WholeVector:
      return converted(phaseProperty(0, a.word));
    case Rule::VapourVector:
      return converted(phaseProperty(1, a.word));
    case Rule::LiquidVector:
      return converted(phaseProperty(2, a.word));
    case Rule::LiquidStdVolume: {
      // The standard volume through the liquid's standard density: a density that is
      // missing or zero gives 0.0 with the refusal, never a quotient over it.
      const double mw = phaseProperty(2, position::kMolecularWeight);
      const double density = phaseProperty(2, position::kStandardDensity);
      if (!(density > 0.0) || !(mw > 0.0)) {
        request.ierr = kRefused;
        printLine(" NO LIQUID STANDARD DENSITY FOR " + columns(request.attr, kAttributeColumns) +
                  " STREAM " + columns(request.id, kStreamReaderIdLength));
        return 0.0;
      }
      return converted(liquid * rate * mw / density);
    }
    case Rule::SpecificGravity:
      return services::UOMCNV(phaseProperty(2, a.word), a.cls, 1,
                              services::UOMCOD.specificGravityCode());
    case Rule::ApiGravity:
      return services::UOMCNV(phaseProperty(2, a.word), a.cls, 1,
                              services::UOMCOD.apiGravityCode());
    case Rule::Entropy:
      return entropy(request, a);
    case Rule::LiquidLiquid:
      return hasLiquidLiquidMethod() ? liquidLiquidFraction(a.word) : 0.0;
    case Rule::Blend: {
      double value = services::DMISS;
      streamprops::SPBLND(a.word, overall(m, ncstr, buffer), value, m.real(main_word::kPressure));
      return value;
    }
    case Rule::ReidVapourPressure:
      return reidVapourPressure(request, a, m, ncstr);
    case Rule::TrueVapourPressure: {
      double rvp = 0.0, tvp = 0.0;
      std::int32_t ierr = 0;
      PARVP(rvp, tvp, 0, ierr);
      return converted(tvp);
    }
    case Rule::VapourCv:
      return vapourCv(request, n, a.cls);
    default:
      return 0.0;
  }
}

// The on-demand evaluation of the stream's derived properties, every phase: its status
// (0 evaluated).
std::int32_t evaluateStream(std::int32_t n) {
  std::int32_t istat = 0;
  SRPROP(kEvaluateAll, n, kAllPhases, 0, istat);
  return istat;
}

// The main record of the stream a request asks for. The record view of pointer set 2 shows
// whichever stream is working, and the routines a request calls (the evaluation, the vapour
// pressures, the Cv step) make other streams working for a while; each look at the record
// makes the asked stream working again first when another one is.
class AskedStream {
 public:
  explicit AskedStream(std::int32_t n) : n_(n) {}
  problem::MainRecord record() const {
    if (problem::SRPSET.set2.stream != n_) problem::SRSET(n_, 0);
    return problem::MainRecord(problem::SRPSET.set2);
  }

 private:
  std::int32_t n_;
};

// An identifier as a refusal's line shows it: in the table's columns, or whole where it is
// longer, so that the line names what the host asked for.
std::string shownId(std::string_view id) {
  const std::string_view trimmed = services::trimRight(id);
  return trimmed.size() > static_cast<std::size_t>(kStreamReaderIdLength)
             ? std::string(trimmed)
             : columns(id, kStreamReaderIdLength);
}

}  // namespace

std::int32_t PASRNO(std::string_view id) {
  // A name longer than the table's identifiers names none of them: cut to their length it
  // would name another stream.
  if (services::trimRight(id).size() > static_cast<std::size_t>(kStreamReaderIdLength)) return 0;
  const services::FixedText<kStreamReaderIdLength> wanted(id);
  const std::int32_t n = std::clamp(PAIDTB.nstrm, 0, kMaxStreams);
  for (std::int32_t k = 1; k <= n; ++k) {
    if (PAIDTB.streamId(static_cast<std::size_t>(k)) == wanted) {
      return PAIDTB.streamSlot(static_cast<std::size_t>(k));
    }
  }
  return 0;
}

void PASTRM(Request& request) {
  request.count = 1;
  request.elen = 4;
  request.setType(ValueType::Real);
  const std::int32_t ncomp = std::clamp(PAIDTB.ncomp, 0, kMaxComponents);

  if (request.is("IDS")) {
    const std::int32_t nstrm = std::clamp(PAIDTB.nstrm, 0, kMaxStreams);
    request.setType(ValueType::Text);
    request.elen = kStreamReaderIdLength;
    request.count = nstrm;
    for (std::int32_t k = 1; k <= nstrm; ++k) {
      const auto id = PAIDTB.streamId(static_cast<std::size_t>(k)).view();
      request.setText(k, id);
      if (services::isBlank(id)) request.implausibleText(k);
    }
    return;
  }
  // A table entry whose stream holds no record is not a stream that can be read.
  std::int32_t n = PASRNO(request.id);
  if (n != 0 && problem::ISRSTA(n) < kHasRecord) n = 0;
  if (request.is("NAME")) {
    request.setType(ValueType::Text);
    request.elen = kStreamReaderNameLength;
    if (n == 0) {
      request.setText(1, "");
      request.ierr = kRefused;
      printLine(" INVALID STREAM ID: " + shownId(request.id));
      return;
    }
    request.setText(1, problem::SRTEXT(n).view());
    return;
  }
  if (n == 0) {
    printLine(" INVALID STREAM ID: " + shownId(request.id));
    request.ierr = kRefused;
    // The type set above is no answer's: the refusal's line says why, and no type warning
    // follows it.
    if (request.askedType >= 0) request.type = request.askedType;
    return;
  }

  const StreamReaderAttribute* found = nullptr;
  for (const StreamReaderAttribute& a : kStreamReaderAttributes) {
    if (request.is(a.name)) {
      found = &a;
      break;
    }
  }
  problem::SRSET(n, 0);
  const AskedStream asked(n);
  const std::int32_t ncstr = problem::COHDR(problem::cohdr::kStreamComponents);

  if (found != nullptr && !(asked.record().real(main_word::kRate) > 0.0)) {
    printLine(" *** WARNING *** STREAM " + columns(request.id, kStreamReaderIdLength) +
              " HAS ZERO RATE SO ALL RETURNED");
    printLine("                 PROPERTY VALUES ARE ZERO.");
    request.ierr = kZeroRateWarning;
    request.count = countOf(*found, ncomp);
    request.iucls = streamReaderReturnedClass(*found);
    if (found->rule == Rule::MethodSet) {
      request.setType(ValueType::Integer);
      request.setInteger(1, 0);
      return;
    }
    for (std::int32_t k = 1; k <= request.count; ++k) request.setReal(k, 0.0);
    return;
  }
  // An attribute the reader does not know is refused before anything is evaluated.
  if (found == nullptr) {
    attributeNotSupported(request, kForStream);
    return;
  }

  // The caller's set comes back on leaving while the problem's restore switch is on. A set
  // the problem does not hold (a damaged record's word) evaluates nothing: its load would
  // end the run.
  const std::int32_t streamSet = asked.record().integer(kMethodSetWord);
  const bool setHeld = methods::methodSetHeld(streamSet);
  const methods::MethodSetScope restore(methods::RestoreRule::BySwitch);
  if (setHeld) methods::MethodSetScope::use(streamSet);
  // A set whose property methods cannot run (a block that does not hold their words for the
  // components, a user-added method without its routine) evaluates nothing: the evaluation
  // would end the run. The stream's stored values are still answered; a value evaluated from
  // a phase's state cannot be formed.
  const bool evaluable = setHeld && phase::propertyMethodsEvaluable();
  // The stream's derived properties, evaluated once and kept with the stream.
  if (!setHeld || (evaluable && evaluateStream(n) > 0)) {
    printLine(" PROPERTY CALCULATION ERROR FOR " + columns(request.attr, kAttributeColumns) +
              " STREAM " + columns(request.id, kStreamReaderIdLength));
    request.ierr = kRefused;
    return;
  }
  problem::SRSET(n, 0);
  request.count = countOf(*found, ncomp);
  request.iucls = streamReaderReturnedClass(*found);
  const bool whole = phaseFractionsAddUp(asked.record());
  switch (found->rule) {
    case Rule::TotalComposition:
      composition(request, asked.record(), problem::srmain::kOverall, ncomp, ncstr);
      break;
    case Rule::VapourComposition:
      composition(request, asked.record(), problem::srmain::kVapour, ncomp, ncstr);
      break;
    case Rule::LiquidComposition:
      composition(request, asked.record(), problem::srmain::kLiquid, ncomp, ncstr);
      break;
    case Rule::MethodSet: {
      request.setType(ValueType::Integer);
      const std::int32_t set = asked.record().integer(kMethodSetWord);
      request.setInteger(1, std::max(set, 0));
      return;
    }
    case Rule::Curve: {
      std::array<double, kReaderCurvePoints> curve{};
      std::int32_t ierr = 0;
      PADCRV(found->word, curve, request.iunset, ierr);
      if (ierr != 0) request.ierr = ierr;
      for (std::int32_t k = 1; k <= kReaderCurvePoints; ++k) {
        request.setReal(k, curve[static_cast<std::size_t>(k - 1)]);
      }
      break;
    }
    default: {
      if (!evaluable && formedByEvaluation(*found)) {
        request.setReal(1, 0.0);
        request.implausible(1);
        break;
      }
      const double value = answerReal(request, *found, asked.record(), ncstr, n);
      request.setReal(1, value);
      if (!streamReaderPlausible(*found, asked.record(), value)) request.implausible(1);
      break;
    }
  }
  if (!whole && request.type == static_cast<std::int32_t>(ValueType::Real)) {
    for (std::int32_t k = 1; k <= request.count; ++k) request.implausible(k);
  }
  request.nullMissing();
}

}  // namespace api_access
