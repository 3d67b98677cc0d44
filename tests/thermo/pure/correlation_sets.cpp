/*
 * Builds correlation sets in the program's global storage for the pure-component tests. Record
 * descriptions are packed into one sub-block of integer and real sectors, which is then either
 * published as the current set or copied out as a plain word block. The builders all write to the
 * shared CORSTO and SBCUR state, so a run has to be started before components or sets are
 * installed. Temperature conversions and a numerical derivative supply independent reference
 * values.
 */
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fixtures/units_table.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "pure_test_support.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "thermo/pure/pure.hpp"

namespace correlation_testing {
namespace {

using storage::CORSTO;
using storage::SBCUR;
using storage::SectorKind;

// The table is built on first use and kept, so repeated run starts in one test program reload the
// same copy.
const fixtures::UnitsTable& shippedUnits() {
  static const fixtures::UnitsTable table = fixtures::shippedUnitsTable();
  return table;
}

// Real words of a record: the nine header words, the coefficients or table values, and the
// table temperatures.
std::int32_t realWords(const Record& r) {
  return pure::xpcrec::kHeaderReals + static_cast<std::int32_t>(r.coefficients.size()) +
         static_cast<std::int32_t>(r.tableTemperatures.size());
}

}  // namespace

// Storage is initialised before the unit tables are loaded, and the problem, method and
// correlation globals are then cleared so that nothing carries over from an earlier test. Calling
// it again discards whatever was installed before.
void startRun() {
  services::ERINIT();
  storage::CMINIT(0, 0, 0);
  storage::SBINIT();
  fixtures::loadUnitTables(shippedUnits());
  problem::XPSETL.reset();
  problem::COHDR = {};
  problem::COPTRS = {};
  services::GDPOPT = {};
  problem::GCLTAB = {};
  services::IOUNIT.report = -1;
  problem::THCTL.currentSet = 1;
  methods::MSPTRS = {};
  services::TIMST2 = {};
  pure::resetCorrelationState();
}

// Each property gets its own allocation of n reals, and the member pointer lets one lambda fill
// all four. The stored start is the word before the first value, so component i sits at start + i.
void installComponents(const std::vector<Component>& components) {
  const auto n = static_cast<std::int32_t>(components.size());
  const auto store = [&](problem::ComponentReal sector, double Component::*field) {
    const std::int32_t start = storage::ICMGTR(n, 1);
    problem::COPTRS.realSector(sector) = start;
    for (std::int32_t i = 1; i <= n; ++i) {
      CORSTO.setReal(start + i, components[static_cast<std::size_t>(i - 1)].*field);
    }
  };
  store(problem::ComponentReal::MolecularWeight, &Component::molecularWeight);
  store(problem::ComponentReal::NormalBoilingPoint, &Component::boilingPoint);
  store(problem::ComponentReal::CriticalTemperature, &Component::criticalTemperature);
  store(problem::ComponentReal::CriticalPressure, &Component::criticalPressure);
  problem::COHDR(problem::cohdr::kVapourComponents) = n;
}

// Returns the area of the new sub-block and sets length to its size in words. The sub-block is
// left current, which is what the sector pointers below and a later publish rely on.
std::int32_t buildSet(const std::vector<Record>& records, std::int32_t& length) {
  const auto n = static_cast<std::int32_t>(records.size());
  std::int32_t reals = 0;
  for (const Record& r : records) reals += realWords(r);
  // An empty record list still asks for at least one word in every sector.
  const std::array<std::int32_t, 3> integerLengths{pure::xpshdr::kHeaderWords, std::max(n, 1),
                                                   std::max(n, 1) * pure::xpcrec::kIntegerWords};
  const std::array<std::int32_t, 1> realLengths{std::max(reals, 1)};
  storage::SubBlockSpec spec;
  spec[SectorKind::Integer].lengths = integerLengths;
  spec[SectorKind::Real].lengths = realLengths;
  length = 0;
  std::int32_t area = services::NOCORE;
  std::int32_t ierr = 0;
  storage::SBMLTC(length, area, 0, ierr, spec);

  const std::int32_t header = SBCUR.pointer(SectorKind::Integer, 1);
  const std::int32_t list = SBCUR.pointer(SectorKind::Integer, 2);
  const std::int32_t integers = SBCUR.pointer(SectorKind::Integer, 3);
  const std::int32_t real = SBCUR.pointer(SectorKind::Real, 1);
  CORSTO[header + pure::xpshdr::kListCount] = n;
  CORSTO[header + pure::xpshdr::kRecordCount] = n;
  CORSTO[header + pure::xpshdr::kRecordLength] = pure::xpcrec::kIntegerWords;
  CORSTO[header + pure::xpshdr::kCoefficientOffset] = pure::xpcrec::kHeaderReals;

  // Running offset of a record's reals within the shared real sector. With nine header words, a
  // first record of 3 coefficients and no table takes 12 reals, so the second starts at offset 12.
  std::int32_t offset = 0;
  for (std::int32_t k = 1; k <= n; ++k) {
    const Record& r = records[static_cast<std::size_t>(k - 1)];
    CORSTO[list + k] = r.component;
    const std::int32_t base = integers + (k - 1) * pure::xpcrec::kIntegerWords;
    const auto values = static_cast<std::int32_t>(r.coefficients.size());
    const auto points = static_cast<std::int32_t>(r.tableTemperatures.size());
    // Form, unit class and unit code share one word at different scales; a record without a
    // correlation carries the reserved code instead.
    CORSTO[base + pure::xpcrec::kCodeWord] =
        r.noCorrelation ? pure::kNoCorrelationCode
                        : r.form * pure::kFormScale + r.unitClass * pure::kUnitScale + r.unitCode;
    CORSTO[base + pure::xpcrec::kBasisWord] =
        r.logBase * pure::kFormScale + r.molarBasis * pure::kUnitScale;
    // Table temperatures follow the values. A record at offset 12 with 4 values has tableOffset 12
    // + 9 + 4 = 25, so its temperatures start at real + 26.
    const std::int32_t tableOffset = offset + pure::xpcrec::kHeaderReals + values;
    // For a table the word holds both the point count and the temperature offset, so the count can
    // be recovered only while it is below kUnitScale.
    CORSTO[base + pure::xpcrec::kCountWord] =
        points > 0 ? points + pure::kUnitScale * tableOffset : values;
    CORSTO[base + pure::xpcrec::kRealOffsetWord] = offset;

    // The order is the stored layout of the header reals; the third word is always written as
    // zero.
    const std::array<double, pure::xpcrec::kHeaderReals> head{
        r.factor,      r.auxiliary,   0.0,           r.tmin,       r.tmax,
        r.valueAtTmin, r.slopeAtTmin, r.valueAtTmax, r.slopeAtTmax};
    for (std::int32_t w = 1; w <= pure::xpcrec::kHeaderReals; ++w) {
      CORSTO.setReal(real + offset + w, head[static_cast<std::size_t>(w - 1)]);
    }
    for (std::int32_t i = 1; i <= values; ++i) {
      CORSTO.setReal(real + offset + pure::xpcrec::kHeaderReals + i,
                     r.coefficients[static_cast<std::size_t>(i - 1)]);
    }
    for (std::int32_t j = 1; j <= points; ++j) {
      CORSTO.setReal(real + tableOffset + j, r.tableTemperatures[static_cast<std::size_t>(j - 1)]);
    }
    // Advances by the same count that sized the real sector, so the records fill it exactly.
    offset += realWords(r);
  }
  return area;
}

// Only the type and set number are passed on, so publishing must directly follow the build, while
// the new sub-block is still current.
void installSet(std::int32_t type, std::int32_t set, const std::vector<Record>& records) {
  std::int32_t length = 0;
  buildSet(records, length);
  pure::publishCurrentSet(type, set);
}

// Unlisted codes return the value unchanged, as kelvin. For example, 77 Fahrenheit gives (77 +
// 459.67) / 1.8 = 298.15.
double toKelvin(std::int32_t unitCode, double t) {
  switch (unitCode) {
    case kCelsius:
      return t + 273.15;
    case kRankine:
      return t / 1.8;
    case kFahrenheit:
      return (t + 459.67) / 1.8;
    default:
      return t;
  }
}

double fromKelvin(std::int32_t unitCode, double tk) {
  switch (unitCode) {
    case kCelsius:
      return tk - 273.15;
    case kRankine:
      return tk * 1.8;
    case kFahrenheit:
      return tk * 1.8 - 459.67;
    default:
      return tk;
  }
}

// Five-point central difference, exact for polynomials up to degree four apart from rounding. f
// must be defined from x - 2h to x + 2h, and h must not be zero.
double derivative(const std::function<double(double)>& f, double x, double h) {
  return (f(x - 2.0 * h) - 8.0 * f(x - h) + 8.0 * f(x + h) - f(x + 2.0 * h)) / (12.0 * h);
}

// The constant is raised by 2 and b is stored negated: a = 4, b = 1200, c = -40 become 6, -1200,
// -40.
Record antoineRecord(std::int32_t component, double a, double b, double c) {
  Record r;
  r.component = component;
  r.form = 21;
  r.logBase = 2;
  r.coefficients = {a + 2.0, -b, c};
  return r;
}

// Starts a new run itself, so anything installed earlier is lost. The words are copied out of
// CORSTO, which lets the returned block outlive the next reset.
fixtures::CorrelationSetBlock setBlock(std::int32_t type, const std::vector<Record>& records) {
  startRun();
  std::int32_t length = 0;
  const std::int32_t area = buildSet(records, length);
  fixtures::CorrelationSetBlock set{type, 1, {}};
  const std::span<const std::int32_t> words = CORSTO.words(area + 1, length);
  set.words.assign(words.begin(), words.end());
  return set;
}

// Components are numbered from 1 by position, and fields other than the coefficients keep the
// defaults of Record.
fixtures::CorrelationSetBlock polynomialSetBlock(
    std::int32_t type, const std::vector<std::vector<double>>& coefficients) {
  std::vector<Record> records;
  for (std::size_t i = 0; i < coefficients.size(); ++i) {
    Record r;
    r.component = static_cast<std::int32_t>(i + 1);
    r.coefficients = coefficients[i];
    records.push_back(r);
  }
  return setBlock(type, records);
}

}  // namespace correlation_testing
