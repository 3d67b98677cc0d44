// Correlation sets: the current set (XPSTAT) made from the problem's correlation-set list,
// the reading of its records, and the component constants the forms need.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "problem/problem.hpp"
#include "services/damaged_data.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "thermo/pure/correlation_records.hpp"
#include "thermo/pure/correlations.hpp"
#include "thermo/pure/kept_resets.hpp"

namespace pure {

// Keeps one correlation set current in XPSTAT and gives access to its records by core index.
// XPSETF looks the pair up in the problem's list, has the block read into the buffer and calls
// publishCurrentSet, which checks the header against the sectors and stores the sector starts. The
// functions in records add record and coefficient offsets to those starts, so they have meaning
// only after a set has been published. Each problem open clears this state and supplies the first
// buffer.
CurrentCorrelationSet XPSTAT;
double XPCAUX = 0.0;
IdealGasCache XPCWRD;

namespace {

constexpr std::string_view kSubsystem = "XP";
constexpr std::int32_t kHeaderSector = 1;
constexpr std::int32_t kListSector = 2;
constexpr std::int32_t kRecordSector = 3;
constexpr std::int32_t kRealSector = 1;
constexpr std::int32_t kCorrelationSectors = 3;
constexpr std::int32_t kTablePointLimit = 999;

// Makes the buffer hold at least REALS 8-byte words; a buffer given by the open is kept and
// a new one of the correlation routines' own is got beside it.
void ensureBuffer(std::int32_t reals) {
  if (XPSTAT.bufferArea != services::NOCORE && XPSTAT.bufferReals >= reals) return;
  // Only an area got here may be freed; the one supplied by the open belongs to the open.
  if (XPSTAT.ownsBuffer) storage::CMFRER(XPSTAT.bufferArea);
  XPSTAT.bufferArea = storage::ICMGTR(reals, 0);
  XPSTAT.bufferReals = reals;
  XPSTAT.ownsBuffer = true;
}

// Reads the block of LENGTH words at disk address ADDRESS into the buffer and makes it the
// current sub-block.
void readBlock(std::int32_t length, std::int32_t address) {
  // LENGTH counts integer words, two to an 8-byte word, so an odd length rounds up: 7 words need
  // (7 + 1) / 2 = 4.
  ensureBuffer((length + 1) / 2);
  storage::SBWRD(storage::IPDTOI(XPSTAT.bufferArea), length, address);
}

}  // namespace

void resetCorrelationState() {
  XPSTAT = CurrentCorrelationSet{};
  XPCAUX = 0.0;
  XPCWRD.temperature = services::DMISS;
  XPCWRD.derivativeTemperature = services::DMISS;
  XPCWRD.methodSet = services::IMISS;
  XPCWRD.valueArray = services::NOCORE;
  XPCWRD.derivativeArray = services::NOCORE;
  XPCWRD.values = {};
  XPCWRD.derivatives = {};
}

namespace {

// At each problem open: nothing held, and the correlation-set blocks read into the open's
// real work area 2.
void startAtOpen() {
  // The reset must come first, because it sets the buffer area to NOCORE and would wipe out the
  // assignments below.
  resetCorrelationState();
  XPSTAT.bufferArea = problem::MDLBAS.realBase(problem::kCorrelationSetArea);
  XPSTAT.bufferReals = problem::MDLBAS.realSize(problem::kCorrelationSetArea);
  XPSTAT.ownsBuffer = false;
}

}  // namespace

// Reset by every problem open (registered by the layer's install, kept_resets.hpp).
void kept_values::correlationSets() { startAtOpen(); }

namespace {

// The publications of the process so far; never reset, so that a number is never given twice.
std::uint64_t publications = 0;

}  // namespace

// The new state is built in a copy and assigned to XPSTAT only at the end, so a block that fails a
// check never becomes the current set. The copy also carries the buffer fields over unchanged.
void publishCurrentSet(std::int32_t ixptyp, std::int32_t nxpset) {
  using storage::SBCUR;
  using storage::SectorKind;
  constexpr std::string_view caller = "XPSETF";
  if (SBCUR.count(SectorKind::Integer) < kCorrelationSectors ||
      SBCUR.count(SectorKind::Real) < kRealSector) {
    records::invalid(caller, "SECTORS", SBCUR.count(SectorKind::Integer),
                     SBCUR.count(SectorKind::Real));
  }
  CurrentCorrelationSet next = XPSTAT;
  next.headerStart = SBCUR.pointer(SectorKind::Integer, kHeaderSector);
  next.listStart = SBCUR.pointer(SectorKind::Integer, kListSector);
  next.recordStart = SBCUR.pointer(SectorKind::Integer, kRecordSector);
  next.realStart = SBCUR.pointer(SectorKind::Real, kRealSector);
  next.realLength = SBCUR.length(SectorKind::Real, kRealSector);
  // This must precede the headerWord calls, which read header words up to number 6.
  if (SBCUR.length(SectorKind::Integer, kHeaderSector) < xpshdr::kHeaderWords) {
    records::invalid(caller, "HEADER", SBCUR.length(SectorKind::Integer, kHeaderSector), 0);
  }
  const std::int32_t listLength = SBCUR.length(SectorKind::Integer, kListSector);
  const std::int32_t recordWords = SBCUR.length(SectorKind::Integer, kRecordSector);
  const auto headerWord = [&](std::int32_t w) { return storage::CORSTO[next.headerStart + w]; };
  next.listCount = headerWord(xpshdr::kListCount);
  next.recordCount = headerWord(xpshdr::kRecordCount);
  next.recordLength = headerWord(xpshdr::kRecordLength);
  next.coefficientOffset = headerWord(xpshdr::kCoefficientOffset);

  // The header must describe records that lie inside the sectors.
  if (next.listCount < 0 || next.listCount > listLength) {
    records::invalid(caller, "LIST", next.listCount, listLength);
  }
  // Record p belongs to list entry p, so there can be fewer records than entries but never more.
  if (next.recordCount < 0 || next.recordCount > next.listCount) {
    records::invalid(caller, "RECORDS", next.recordCount, next.listCount);
  }
  // The product is formed in 64 bits because damaged header words could overflow 32: 70,000
  // records of 70,000 words make 4,900,000,000.
  if (next.recordLength < xpcrec::kIntegerWords ||
      static_cast<std::int64_t>(next.recordCount) * next.recordLength > recordWords) {
    records::invalid(caller, "REC LEN", next.recordLength, recordWords);
  }
  // Only the sign can be tested here. The upper end depends on each record's own real offset and
  // is checked in coefficients and table.
  if (next.coefficientOffset < 0) records::invalid(caller, "COEF OFF", next.coefficientOffset, 0);
  next.type = ixptyp;
  next.set = nxpset;
  next.listGeneration = problem::XPSETL.generation;
  // Incremented before use, so the first publication gets 1 and 0 keeps meaning that none was
  // made.
  next.publication = ++publications;
  XPSTAT = next;
}

bool hasCorrelationSet(std::int32_t ixptyp, std::int32_t nxpset) {
  if (ixptyp == XPSTAT.type && nxpset == XPSTAT.set &&
      XPSTAT.listGeneration == problem::XPSETL.generation) {
    return true;
  }
  const std::int32_t key = ixptyp * problem::kCorrelationKeyScale + nxpset;
  // The clamp keeps the loop within the list's capacity even if the stored count is out of range.
  const std::int32_t count = std::clamp(problem::XPSETL.count, 0, problem::kMaxCorrelationSets);
  for (std::int32_t i = 1; i <= count; ++i) {
    // Any match answers the question, whereas XPSETF must scan to the end to find the last one.
    if (problem::XPSETL.keys(static_cast<std::size_t>(i)) == key) return true;
  }
  return false;
}

void XPSETF(std::int32_t ixptyp, std::int32_t nxpset, std::int32_t /*unused*/,
            std::int32_t& found) {
  // The generation is compared as well because the same pair may name a different block once the
  // list has changed.
  if (ixptyp == XPSTAT.type && nxpset == XPSTAT.set &&
      XPSTAT.listGeneration == problem::XPSETL.generation) {
    found = ixptyp;
    return;
  }
  // The last entry with the key wins.
  const std::int32_t key = ixptyp * problem::kCorrelationKeyScale + nxpset;
  const std::int32_t count = std::clamp(problem::XPSETL.count, 0, problem::kMaxCorrelationSets);
  found = 0;
  for (std::int32_t i = 1; i <= count; ++i) {
    if (problem::XPSETL.keys(static_cast<std::size_t>(i)) == key) found = i;
  }
  // An absent set leaves before the buffer is touched, so the set current until now stays usable.
  if (found == 0) return;

  const auto entry = static_cast<std::size_t>(found);
  const std::int32_t length = problem::XPSETL.lengths(entry);
  if (length <= 0) records::invalid("XPSETF", "BLK LEN", length, found);
  // The read makes this block the current sub-block, from which publishCurrentSet takes its
  // sectors; the two calls cannot be swapped.
  readBlock(length, problem::XPSETL.addresses(entry));
  publishCurrentSet(ixptyp, nxpset);
}

double componentConstant(problem::ComponentReal sector, std::int32_t comp) {
  const std::int32_t start = problem::COPTRS.realSector(sector);
  // Elements count from 1, so a component below 1 would read ahead of the sector. The upper end is
  // not tested and is up to the caller.
  if (start == services::NOCORE || start == services::IMISS || comp < 1) return services::RMISS;
  return storage::CORSTO.real(start + comp);
}

// ---------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------

namespace records {

// Callers rely on this not returning: the code after each check assumes that the check has passed.
[[noreturn]] void invalid(std::string_view caller, std::string_view what, std::int32_t a,
                          std::int32_t b) {
  services::ERRITM(what, a);
  services::ERRITM("VALUE", b);
  services::ERRITM("IXPTYP", XPSTAT.type);
  services::ERRITM("NXPSET", XPSTAT.set);
  services::ABTDMG(kSubsystem, caller, caller, "CORRELATION SET BLOCK INVALID");
}

// A basis word of 2,001,000 gives 2, decimal logarithms; one of 1,000 gives 0, which is raised to
// 1, natural logarithms.
std::int32_t Record::logBase() const { return std::max((basis / kFormScale) % kUnitScale, 1); }

std::int32_t listEntry(std::int32_t k) { return storage::CORSTO[XPSTAT.listStart + k]; }

// The result is a list position and may exceed the record count, in which case no record goes with
// it.
std::int32_t positionOf(std::int32_t comp) {
  for (std::int32_t k = 1; k <= XPSTAT.listCount; ++k) {
    if (listEntry(k) == comp) return k;
  }
  return 0;
}

// P must lie in 1..recordCount; it is not checked here.
Record read(std::int32_t p) {
  Record r;
  r.position = p;
  r.component = listEntry(p);
  // With records of 5 words, p = 3 gives recordStart + 10, so the code word is at recordStart +
  // 11.
  const std::int32_t base = XPSTAT.recordStart + (p - 1) * XPSTAT.recordLength;
  r.code = storage::CORSTO[base + xpcrec::kCodeWord];
  // Without a correlation the remaining words are neither read nor checked.
  if (!r.hasCorrelation()) return r;
  r.basis = storage::CORSTO[base + xpcrec::kBasisWord];
  r.count = storage::CORSTO[base + xpcrec::kCountWord];
  r.realOffset = storage::CORSTO[base + xpcrec::kRealOffsetWord];
  // Guarantees that all 9 header reals lie in the sector: with 30 reals the largest offset is 21,
  // and word 9 is then the last real.
  if (r.realOffset < 0 || r.realOffset > XPSTAT.realLength - xpcrec::kHeaderReals) {
    invalid("XPCALC", "ROFF", r.realOffset, p);
  }
  return r;
}

double real(const Record& record, std::int32_t w) {
  return storage::CORSTO.real(XPSTAT.realStart + record.realOffset + w);
}

std::int32_t coefficients(const Record& record, std::span<double, kMaxCoefficients> coef) {
  std::fill(coef.begin(), coef.end(), 0.0);
  const std::int32_t n = record.count;
  const std::int32_t first = record.realOffset + XPSTAT.coefficientOffset;
  // N is checked before it is used in the subtraction. With 40 reals and first = 29, n = 11 ends
  // exactly at word 40, while n = 12 is refused.
  if (n < 0 || n > kMaxCoefficients || first > XPSTAT.realLength - n) {
    invalid("XPCALC", "NOCOEF", n, record.position);
  }
  for (std::int32_t k = 1; k <= n; ++k) {
    coef[static_cast<std::size_t>(k - 1)] = storage::CORSTO.real(XPSTAT.realStart + first + k);
  }
  return n;
}

// J runs from 1 to points. The table holds offsets only, so it must be used while the set it came
// from is still current.
double Table::temperature(std::int32_t j) const {
  return storage::CORSTO.real(XPSTAT.realStart + temperatureOffset + j);
}

double Table::value(std::int32_t j) const {
  return storage::CORSTO.real(XPSTAT.realStart + valueOffset + j);
}

Table table(const Record& record) {
  Table t;
  t.points = record.count % kUnitScale;
  // A table word of 12,035 means 35 points with temperatures in real-sector words 13 to 47. This
  // offset counts from the start of the sector, whereas the values are placed relative to the
  // record.
  t.temperatureOffset = record.count / kUnitScale;
  t.valueOffset = record.realOffset + XPSTAT.coefficientOffset;
  // A negative table word is caught too, since its remainder is zero or negative and so below 1.
  if (t.points < 1 || t.points > kTablePointLimit || t.temperatureOffset < 0 ||
      t.temperatureOffset > XPSTAT.realLength - t.points ||
      t.valueOffset > XPSTAT.realLength - t.points) {
    invalid("XPCALC", "TABLE", record.count, record.position);
  }
  return t;
}

}  // namespace records
}  // namespace pure
