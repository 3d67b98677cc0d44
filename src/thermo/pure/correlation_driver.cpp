// XPCALC: one temperature correlation evaluated for every component of a set, or for one,
// with the extrapolation beyond each record's range, the tabular forms, the clamps by
// property kind and the conversion of mass-based records to a molar basis.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/platform.hpp"
#include "problem/problem.hpp"
#include "services/damaged_data.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "thermo/pure/correlation_records.hpp"
#include "thermo/pure/correlations.hpp"

namespace pure {
namespace {

constexpr int kDumpSwitch = 17;
constexpr std::int32_t kDumpLevel = 2;
constexpr double kDensityTmaxMargin = 0.01;

enum class Interpolation : std::int32_t { Plain = 0, WithSlope = 1, Extrapolated = 2 };

bool isLogarithmicType(std::int32_t type) {
  return type == 1001 || type == 1222 || type == 1902 || type == 1907;
}
bool isSolidType(std::int32_t type) {
  return type == 311 || type == 312 || type == 1321 || type == 1331;
}
bool dividesByMolecularWeight(std::int32_t type) {
  return type == kLiquidDensity || type == kSolidDensity;
}

std::int32_t typeDefault(std::int32_t type) {
  return static_cast<std::int32_t>(isLogarithmicType(type) ? Extrapolation::Logarithmic
                                                           : Extrapolation::Linear);
}

// What the dump shows of the last record evaluated.
struct LastRecord {
  records::Record record;
  std::int32_t ideqn = 0;
  std::int32_t itempc = 0;
  std::int32_t itempu = 0;
  std::int32_t logbas = 0;
  std::int32_t molbas = 0;
  Interpolation interp = Interpolation::Plain;
  std::int32_t jextrp = 0;
  double tmax = 0.0;
  double tmin = 0.0;
  std::int32_t nocoef = 0;
  double firstCoefficient = 0.0;
  double factor = 0.0;
};

std::string labelled(std::string_view label, std::size_t indent) {
  std::string line(1 + indent, ' ');
  line += label;
  line.resize(26, ' ');
  return line;
}

void dumpInteger(std::string_view label, std::int32_t value, std::size_t indent = 0) {
  char field[16];
  std::snprintf(field, sizeof field, "%10d", value);
  platform::writeLine(services::IOUNIT.report, labelled(label, indent) + field);
}

void dumpReal(std::string_view label, double value, std::size_t indent = 0) {
  char field[32];
  std::snprintf(field, sizeof field, "%15.6E", value);
  platform::writeLine(services::IOUNIT.report, labelled(label, indent) + field);
}

// The values 2 to N of the last record, four to a line after eleven blanks.
void dumpValues(const LastRecord& last) {
  if (last.record.position == 0) return;
  std::string line;
  std::int32_t onLine = 0;
  for (std::int32_t k = 2; k <= last.nocoef; ++k) {
    if (onLine == 0) line.assign(11, ' ');
    char field[32];
    std::snprintf(field, sizeof field, "%15.6E",
                  storage::CORSTO.real(XPSTAT.realStart + last.record.realOffset +
                                       XPSTAT.coefficientOffset + k));
    line += field;
    if (++onLine == 4) {
      platform::writeLine(services::IOUNIT.report, line);
      onLine = 0;
    }
  }
  if (onLine > 0) platform::writeLine(services::IOUNIT.report, line);
}

void dump(std::int32_t ixptyp, std::int32_t nxpset, std::int32_t ncomps, std::int32_t iconly,
          std::int32_t maxcix, std::int32_t ifdrv, std::int32_t iextrp, double tempsu,
          double pressu, const LastRecord& last, std::span<const double> cxpval,
          std::span<const double> cxpdrv) {
  const std::int32_t unit = services::IOUNIT.report;
  platform::writeLine(unit, "");
  platform::writeLine(unit, "     (DUMP FROM XPCALC)");
  dumpInteger("IXPTYP .................", ixptyp);
  dumpInteger("NXPSET .................", nxpset);
  dumpInteger("NCOMPS .................", ncomps);
  dumpInteger("ICONLY .................", iconly);
  dumpInteger("MAXCIX .................", maxcix);
  dumpInteger("IFDRV ..................", ifdrv);
  dumpInteger("IEXTRP .................", iextrp);
  dumpReal("TEMPSU(K) ..............", tempsu);
  dumpReal("PRESSU(KPA) ............", pressu);
  const std::int32_t slot = iconly >= 1 && iconly <= maxcix ? iconly : maxcix;
  if (slot <= 0) return;
  dumpInteger("COMPONENT ..............", slot);
  dumpInteger("IDEQN ................", last.ideqn, 2);
  dumpInteger("ITEMPC ...............", last.itempc, 2);
  dumpInteger("ITEMPU ...............", last.itempu, 2);
  dumpInteger("LOGBAS ...............", last.logbas, 2);
  dumpInteger("MOLBAS ...............", last.molbas, 2);
  dumpInteger("INTERP ...............", static_cast<std::int32_t>(last.interp), 2);
  dumpInteger("JEXTRP ...............", last.jextrp, 2);
  dumpReal("TMAX(DEFINED UNIT)....", last.tmax, 2);
  dumpReal("TMIN(DEFINED UNIT)....", last.tmin, 2);
  dumpInteger("NOCOEF ...............", last.nocoef, 2);
  dumpReal("COEFFICIENTS .........", last.firstCoefficient, 2);
  dumpValues(last);
  const auto at = static_cast<std::size_t>(slot - 1);
  dumpReal("CXPVAL ...............", at < cxpval.size() ? cxpval[at] : 0.0, 2);
  dumpReal("CXPDRV ...............", at < cxpdrv.size() ? cxpdrv[at] : 0.0, 2);
  dumpReal("CXPCVF ...............", last.factor, 2);
}

// Unit conversion of the record code word last decoded in this call.
struct Decoded {
  std::int32_t code = -1;
  std::int32_t ideqn = 0;
  std::int32_t itempc = 0;
  std::int32_t itempu = 0;
  double a = 1.0;
  double t = 0.0;  // the temperature in the record's unit
};

// The interval of the table word last searched in this call.
struct TableInterval {
  std::int32_t word = -1;
  std::int32_t j = 0;
};

// The arguments of one XPCALC call and what it derives from them once.
struct Call {
  std::int32_t ixptyp = 0;
  std::int32_t ncomps = 0;
  std::int32_t iconly = 0;
  std::int32_t ifdrv = 0;
  double tempsu = 0.0;
  bool single = false;      // one component asked for (ICONLY with NCOMPS 1)
  std::int32_t jextrp = 0;  // the extrapolation kind asked for, or the type's default
  bool solid = false;       // a solid-phase type: results by solid-capable position
  std::int32_t firstSolid = 0;
  std::int32_t lastSolid = 0;

  bool inSolidRange(std::int32_t c) const { return c >= firstSolid && c <= lastSolid; }
};

// Where record K of the loop writes: the component, its result position and the record.
struct Target {
  std::int32_t comp = 0;
  std::int32_t position = 0;
  std::int32_t record = 0;
};

// The target of loop index K; false when the record serves no asked component.
bool targetOf(const Call& c, std::int32_t k, Target& target) {
  if (c.single) {
    target.comp = c.iconly;
    if (c.solid && !c.inSolidRange(target.comp)) return false;
    target.position = 1;
    // Not in the set: 0.0 as for a component without a record.
    target.record = records::positionOf(target.comp);
    return target.record != 0;
  }
  target.comp = records::listEntry(k);
  target.record = k;
  if (c.solid) {
    if (!c.inSolidRange(target.comp)) return false;
    target.position = target.comp - c.firstSolid + 1;
  } else {
    if (target.comp < 1 || target.comp > c.ncomps) return false;
    target.position = target.comp;
  }
  return true;
}

// The form and temperature unit of RECORD, decoded again only when its code word differs
// from the last one.
void decode(const records::Record& record, double tempsu, Decoded& decoded) {
  if (record.code == decoded.code) return;
  decoded.code = record.code;
  decoded.ideqn = record.form();
  decoded.itempc = record.unitClass();
  decoded.itempu = record.unitCode();
  double b = 0.0;
  double c = 1.0;
  double d = 0.0;
  XPTUNI(decoded.itempc, decoded.itempu, decoded.a, b, c, d);
  decoded.t = c * tempsu + d;
}

// One record's evaluation: the value and slope, or the limit the value extrapolates from.
struct RecordEvaluation {
  double value = 0.0;
  double slope = 0.0;
  Interpolation interp = Interpolation::Plain;
  double vlim = 0.0;
  double slim = 0.0;
  double tlim = 0.0;
  std::int32_t extrapolation = 0;
  std::int32_t limitClass = 0;  // the temperature unit the limit extrapolates in
  std::int32_t limitUnit = 0;
  double t = 0.0;
  std::int32_t nocoef = 0;
  double tmin = 0.0;
  double tmax = 0.0;
};

// An equation record: XPEVAL inside its range, the limit values beyond it.
void evaluateEquation(const Call& c, const records::Record& record, const Decoded& decoded,
                      std::int32_t comp, double factor, std::array<double, kMaxCoefficients>& coef,
                      RecordEvaluation& e) {
  e.tmin = records::real(record, xpcrec::kTmin);
  e.tmax = records::real(record, xpcrec::kTmax);
  if (c.ixptyp == kLiquidDensity) e.tmax -= kDensityTmaxMargin;
  e.nocoef = records::coefficients(record, coef);
  std::int32_t istat = 0;
  XPEVAL(decoded.ideqn, decoded.itempc, decoded.itempu, e.nocoef, coef, e.t, e.tmax, e.tmin,
         c.ifdrv, factor, e.value, e.slope,
         componentConstant(problem::ComponentReal::CriticalTemperature, comp),
         componentConstant(problem::ComponentReal::CriticalPressure, comp),
         componentConstant(problem::ComponentReal::NormalBoilingPoint, comp), record.logBase(),
         istat);
  if (istat != 0) {
    const bool above = istat == static_cast<std::int32_t>(RangeStatus::AboveTmax);
    e.tlim = above ? e.tmax : e.tmin;
    e.vlim = records::real(record, above ? xpcrec::kValueAtTmax : xpcrec::kValueAtTmin);
    e.slim = records::real(record, above ? xpcrec::kSlopeAtTmax : xpcrec::kSlopeAtTmin);
    e.interp = Interpolation::Extrapolated;
  }
}

// A tabular record: linear, or logarithmic in 1/T, between the points around TEMPSU. Tables
// hold temperatures in K: they extrapolate in K, whatever the code word says.
void evaluateTable(const Call& c, const records::Record& record, double factor,
                   TableInterval& interval, RecordEvaluation& e) {
  e.extrapolation = typeDefault(c.ixptyp);
  e.limitClass = 0;
  e.limitUnit = 0;
  e.t = c.tempsu;
  const records::Table table = records::table(record);
  e.nocoef = table.points;
  if (record.count != interval.word) {
    interval.word = record.count;
    interval.j = table.points;
    for (std::int32_t j = 2; j <= table.points; ++j) {
      if (e.t <= table.temperature(j)) {
        interval.j = j;
        break;
      }
    }
  }
  if (table.points == 1) {
    e.value = factor * table.value(1);
    return;
  }
  const std::int32_t j = interval.j;
  const double t0 = table.temperature(j - 1);
  const double t1 = table.temperature(j);
  const double y0 = table.value(j - 1);
  const double y1 = table.value(j);
  if (e.extrapolation == static_cast<std::int32_t>(Extrapolation::Logarithmic)) {
    // ln Y linear in 1/T: B = ln(Yj / Yj-1) Tj-1 Tj / (Tj-1 - Tj).
    const double bcoef = std::log(y1 / y0) * t0 * t1 / (t0 - t1);
    const double y = y0 * std::exp(bcoef * (t0 - e.t) / (e.t * t0));
    e.value = factor * y;
    if (c.ifdrv > 0) e.slope = factor * (-bcoef * y / (e.t * e.t));
    e.interp = Interpolation::WithSlope;
  } else {
    e.vlim = factor * y1;
    e.slim = factor * (y0 - y1) / (t0 - t1);
    e.tlim = t1;
    e.interp = Interpolation::Extrapolated;
  }
}

// The extrapolation beyond the limit, the clamp by property kind and the conversion of a
// mass-based record to a molar basis.
void finishValue(const Call& c, const records::Record& record, std::int32_t comp,
                 RecordEvaluation& e) {
  if (e.interp == Interpolation::Extrapolated) {
    XPEXTR(e.limitClass, e.limitUnit, e.extrapolation, e.vlim, e.slim, e.tlim, e.t, e.value,
           e.slope);
  }
  XPCLMP(c.ixptyp / 100, e.value, e.slope);
  if (record.molarBasis() == kMassBasis) {
    const double mw = componentConstant(problem::ComponentReal::MolecularWeight, comp);
    if (dividesByMolecularWeight(c.ixptyp)) {
      e.value /= mw;
      e.slope /= mw;
    } else {
      e.value *= mw;
      e.slope *= mw;
    }
  }
}

}  // namespace

void XPCALC(std::int32_t ixptyp, std::int32_t nxpset, std::int32_t ncomps, std::int32_t iconly,
            std::int32_t ifdrv, std::int32_t iextrp, double tempsu, double pressu,
            std::span<double> cxpval, std::span<double> cxpdrv) {
  // 1. Timing.
  const services::RoutineTimer timer(kTimingSlotXPCALC);

  // 2. The set.
  std::int32_t found = 0;
  XPSETF(ixptyp, nxpset, 10, found);
  if (found == 0) {
    services::MSGPAR.integers(1) = ixptyp;
    // The set is named by the method set as stored: a set the problem lacks is damage.
    services::MSGDMG(kMessageSetMissing, " ", "XPCALC");
  }

  // 3.-5. Mode, cleared results, extrapolation kind.
  Call c{.ixptyp = ixptyp, .ncomps = ncomps, .iconly = iconly, .ifdrv = ifdrv, .tempsu = tempsu};
  c.single = iconly != 0 && ncomps == 1;
  const std::int32_t maxcix = c.single ? 1 : XPSTAT.recordCount;
  const auto served = static_cast<std::size_t>(std::max(ncomps, 0));
  std::fill_n(cxpval.begin(), std::min(served, cxpval.size()), 0.0);
  std::fill_n(cxpdrv.begin(), std::min(served, cxpdrv.size()), 0.0);
  c.jextrp = iextrp == 0 ? typeDefault(ixptyp) : iextrp;
  c.solid = isSolidType(ixptyp);
  c.firstSolid = problem::COHDR(problem::cohdr::kFirstSolidCapable);
  c.lastSolid = c.firstSolid + problem::COHDR(problem::cohdr::kMolarSolids) +
                problem::COHDR(problem::cohdr::kMassSolids) - 1;

  Decoded decoded;
  TableInterval interval;
  LastRecord last;
  std::array<double, kMaxCoefficients> coef{};

  // 6. Every record: its target, its unit, its value by equation or table, then the
  // extrapolation, clamp, molar basis and store.
  for (std::int32_t k = 1; k <= maxcix; ++k) {
    Target target;
    if (!targetOf(c, k, target)) continue;
    const records::Record record = records::read(target.record);
    if (!record.hasCorrelation()) continue;

    decode(record, tempsu, decoded);
    XPCAUX = records::real(record, xpcrec::kAuxiliary);
    const double factor = records::real(record, xpcrec::kFactor);

    RecordEvaluation e;
    e.interp = ifdrv > 0 ? Interpolation::WithSlope : Interpolation::Plain;
    e.extrapolation = c.jextrp;
    e.limitClass = decoded.itempc;
    e.limitUnit = decoded.itempu;
    e.t = decoded.t;
    if (!record.isTable()) {
      evaluateEquation(c, record, decoded, target.comp, factor, coef, e);
    } else {
      evaluateTable(c, record, factor, interval, e);
    }
    finishValue(c, record, target.comp, e);

    const auto at = static_cast<std::size_t>(target.position - 1);
    if (at < cxpval.size()) cxpval[at] = e.value;
    if (ifdrv > 0 && at < cxpdrv.size()) cxpdrv[at] = e.slope;

    last = LastRecord{record,         decoded.ideqn,    decoded.itempc,
                      decoded.itempu, record.logBase(), record.molarBasis(),
                      e.interp,       e.extrapolation,  e.tmax,
                      e.tmin,         e.nocoef,         coef[0],
                      factor};
  }

  // 7. Dump.
  if (services::GDPOPT.diagnosticSwitch(kDumpSwitch) >= kDumpLevel) {
    dump(ixptyp, nxpset, ncomps, iconly, maxcix, ifdrv, iextrp, tempsu, pressu, last, cxpval,
         cxpdrv);
  }
}

}  // namespace pure
