// What the equipment readers share.
#include "api/access/unit_reading.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <span>
#include <string_view>

#include "api/access/access.hpp"
#include "api/access/unit_access.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"

namespace api_access {
namespace {

using problem::kHasRecord;
constexpr std::int32_t kRead = 0;
// Index into realSectors, which runs two behind the sector number: sector 3 is index 1, sector 4
// index 2.
constexpr std::size_t kVapourVector = 1;  // real sector 3 of the main record
constexpr std::size_t kLiquidVector = 2;  // real sector 4

}  // namespace

RequestedUnit::RequestedUnit(Request& request, std::span<const std::int32_t> types,
                             std::string_view notThisType, std::int32_t mode) {
  const std::int32_t n = findUnit(request, types, notThisType);
  // unit_ stays 0 here, so found() is false and the destructor releases nothing.
  if (n == 0) return;
  std::int32_t itype = 0;
  PAULOD(n, mode, itype);
  unit_ = n;
}

// The count of exceptions in flight is compared with the one at construction rather than with
// zero, so a reader run during some earlier unwinding still releases its unit.
RequestedUnit::~RequestedUnit() {
  // Left by damage the reader met (or a stop turned into an exception), the problem is
  // dropped whole: its slots are not touched again.
  if (unit_ != 0 && std::uncaught_exceptions() == exceptionsAtStart_) problem::UNFREE(unit_, 0);
}

namespace {

// Header word W of the loaded block (the offset of a sector), or -1 when not loaded.
std::int64_t headerWord(std::int32_t w) {
  // W is checked against the words loaded before it is used as an index; callers take any negative
  // result as no sector.
  if (UNITWK.unit == 0 || w < 1 || w > UNITWK.words) return -1;
  return storage::CORSTO[UNITWK.block + w];
}

// Finds a sector by where it starts, since a header word gives an offset and no sector number.
// Sectors not in core are passed over, the first match wins, and a negative stored length counts
// as 0.
std::int32_t lengthAt(const problem::UnitSectorTable& table, std::int64_t pointer) {
  for (std::size_t s = 1; s <= problem::kUnitBlockSectors; ++s) {
    if (table.pointers(s) != services::NOCORE && table.pointers(s) == pointer) {
      return std::max(table.lengths(s), 0);
    }
  }
  return 0;
}

}  // namespace

std::int32_t headerRealLength(std::int32_t w) {
  const std::int64_t offset = headerWord(w);
  // Element e of a real sector at offset o is the real of block words o + 2e - 1 and o + 2e.
  const std::int64_t first = std::int64_t{UNITWK.block} + offset;
  // Real pointers count in pairs of words. With the block at 100 and an offset of 20, first is 120
  // and the pointer 60; element 1 is then real 61, in words 121 and 122. An odd sum can match no
  // real pointer.
  if (offset < 0 || first % 2 != 0) return 0;
  return lengthAt(problem::PAUWRK.context3.reals, first / 2);
}

std::int32_t headerIntegerLength(std::int32_t w) {
  const std::int64_t offset = headerWord(w);
  if (offset < 0) return 0;
  // Integer pointers count single words, so the sum is compared without halving.
  return lengthAt(problem::PAUWRK.context3.integers, std::int64_t{UNITWK.block} + offset);
}

namespace {

// S is checked while still signed, before it becomes a table index. Every element read by sector
// goes through this test.
bool sectorHolds(const problem::UnitSectorTable& table, std::int32_t s, std::int32_t e) {
  if (UNITWK.unit == 0 || s < 1 || s > static_cast<std::int32_t>(problem::kUnitBlockSectors)) {
    return false;
  }
  const auto k = static_cast<std::size_t>(s);
  return table.pointers(k) != services::NOCORE && e >= 1 && e <= table.lengths(k);
}

// Asking for element 1 makes an unloaded sector and a length below 1 both answer 0.
std::int32_t lengthOf(const problem::UnitSectorTable& table, std::int32_t s) {
  return sectorHolds(table, s, 1) ? table.lengths(static_cast<std::size_t>(s)) : 0;
}

// Element E of sector S is one the block's header gives the sector but the words loaded do
// not hold: a shortfall of the block.
void noteIfDeclared(const services::OneBased<std::int32_t, 250>& declared, std::int32_t s,
                    std::int32_t e) {
  // An element below 1 is the caller's index and no lack of the block, so nothing is noted.
  if (UNITWK.unit == 0 || e < 1) return;
  const bool inSector = s >= 1 && s <= 250 && e <= declared(static_cast<std::size_t>(s));
  // With 10 elements declared and 6 loaded, element 8 notes a shortfall, while element 12 is
  // merely missing. A unit without a block notes one for any sector.
  if (UNITWK.noBlock || inSector) noteBlockShortfall();
}

}  // namespace

std::int32_t sectorInteger(std::int32_t s, std::int32_t e) {
  const problem::UnitSectorTable& table = problem::PAUWRK.context3.integers;
  if (!sectorHolds(table, s, e)) {
    noteIfDeclared(UNITWK.integerDeclared, s, e);
    return services::IMISS;
  }
  // The pointer stands one before the first element, so the 1-based E is added as it is.
  return storage::CORSTO[table.pointers(static_cast<std::size_t>(s)) + e];
}

double sectorReal(std::int32_t s, std::int32_t e) {
  const problem::UnitSectorTable& table = problem::PAUWRK.context3.reals;
  if (!sectorHolds(table, s, e)) {
    noteIfDeclared(UNITWK.realDeclared, s, e);
    return services::RMISS;
  }
  return storage::CORSTO.real(table.pointers(static_cast<std::size_t>(s)) + e);
}

std::int32_t integerSectorLength(std::int32_t s) {
  return lengthOf(problem::PAUWRK.context3.integers, s);
}
std::int32_t realSectorLength(std::int32_t s) {
  return lengthOf(problem::PAUWRK.context3.reals, s);
}

// The bound is the whole block and not the length of sector 1, so K may run on into the words that
// follow that sector.
double realDataPosition(std::int32_t k) {
  const std::int32_t first = problem::PAUWRK.context3.reals.pointers(1);
  // Noted ahead of the pointer test, whose early return would otherwise pass over it.
  if (UNITWK.unit != 0 && UNITWK.noBlock && k >= 1) noteBlockShortfall();
  if (UNITWK.unit == 0 || first == services::NOCORE || k < 1) return services::RMISS;
  // Real d occupies core words 2d - 1 and 2d.
  const std::int64_t d = std::int64_t{first} + k;
  // Place of the real's first word within the block: for block 100, first 60 and K 1, d is 61 and
  // low is 21. Both low and low + 1 must be loaded.
  const std::int64_t low = 2 * d - 1 - UNITWK.block;
  if (low < 1 || low + 1 > UNITWK.words) {
    // Words that the block has on disk but not in core are a shortfall; a position beyond those is
    // only missing.
    if (low >= 1 && low + 1 <= UNITWK.diskWords) noteBlockShortfall();
    return services::RMISS;
  }
  return storage::CORSTO.real(static_cast<std::int32_t>(d));
}

bool streamHasRecord(std::int32_t n) {
  // The number is tested first, so no status is looked up for zero, a negative number or IMISS.
  return n >= 1 && n != services::IMISS && problem::ISRSTA(n) >= kHasRecord;
}

// On false SRSET is not called and set 2 keeps its former stream, so a caller must not go on to
// read from it.
bool makeStreamCurrent(std::int32_t n) {
  if (!streamHasRecord(n)) return false;
  problem::SRSET(n, kRead);
  return true;
}

double currentStreamReal(std::int32_t e) {
  return storage::CORSTO.real(problem::SRPSET.set2.realSector1 + e);
}

std::int32_t componentCount(std::int32_t capacity) {
  // The smaller of the two counts rules: 12 and 10 with a capacity of 8 give 8. CAPACITY must not
  // be negative, as clamp needs ordered bounds.
  return std::clamp(std::min(problem::COHDR(problem::cohdr::kComponents),
                             problem::COHDR(problem::cohdr::kStreamComponents)),
                    0, capacity);
}

// Needs the wanted stream current in set 2. Entries of OUT beyond the component count are left as
// they were.
void currentKValues(std::span<double> out) {
  const problem::StreamPointers& set = problem::SRPSET.set2;
  const std::int32_t nc = componentCount(static_cast<std::int32_t>(out.size()));
  for (std::int32_t i = 1; i <= nc; ++i) {
    const double y = storage::CORSTO.real(set.realSectors[kVapourVector] + i);
    const double x = storage::CORSTO.real(set.realSectors[kLiquidVector] + i);
    out[static_cast<std::size_t>(i - 1)] = x > 0.0 ? y / x : 1.0;
  }
}

std::int32_t truncated(double value) {
  // The limits lie one outside the integer range and are exact in a double: 2147483647.9 still
  // gives 2147483647, while 2147483648.0 gives 0. Casting a value beyond them would be undefined.
  constexpr double kBelow = static_cast<double>(std::numeric_limits<std::int32_t>::min()) - 1.0;
  constexpr double kAbove = static_cast<double>(std::numeric_limits<std::int32_t>::max()) + 1.0;
  if (!std::isfinite(value) || value <= kBelow || value >= kAbove) return 0;
  return static_cast<std::int32_t>(value);
}

void answerReal(Request& request, double value, std::int32_t cls, std::int32_t from) {
  request.count = 1;
  request.setType(ValueType::Real);
  request.iucls = cls;
  request.setReal(1, cls == kNoUnit ? value : services::UOMCNV(value, cls, from, request.iunset));
}

void answerInteger(Request& request, std::int32_t value) {
  request.count = 1;
  request.setType(ValueType::Integer);
  request.iucls = kNoUnit;
  request.setInteger(1, value);
}

void answerText(Request& request, std::string_view text, bool refused) {
  request.count = 1;
  request.setType(ValueType::Text);
  request.iucls = kNoUnit;
  request.setText(1, text);
  // ierr is only ever raised here, so a refusal set earlier stands.
  if (refused) request.ierr = kRefused;
}

void SlotShortfalls::keep(std::int32_t first, std::int32_t last) {
  // The note is taken even when no slot in range follows, so it cannot pass to the next fetch.
  // Marks are never cleared: a slot filled twice keeps an earlier shortfall.
  if (takeBlockShortfall() == BlockShortfall::None) return;
  for (std::int32_t k = std::max(first, 1); k <= std::min(last, kMostSlots); ++k) {
    lacking_[static_cast<std::size_t>(k - 1)] = true;
  }
}

void SlotShortfalls::keep(std::initializer_list<std::int32_t> slots) {
  if (takeBlockShortfall() == BlockShortfall::None) return;
  for (const std::int32_t k : slots) {
    if (k >= 1 && k <= kMostSlots) lacking_[static_cast<std::size_t>(k - 1)] = true;
  }
}

void SlotShortfalls::answered(std::int32_t k) const {
  // keep() took the note away from the request; it is raised again only for the slot answered.
  if (lacking(k)) noteBlockShortfall();
}

// Puts back what the constructor took, at the end of the object's life, so that no keep() ascribes
// it to a slot.
void SlotShortfalls::restoreBefore() const {
  if (before_ != BlockShortfall::None) noteBlockShortfall();
}

bool answerFromSlots(Request& request, std::span<const SlotAttribute> table,
                     std::span<const double> slots, const SlotShortfalls* lacking) {
  for (const SlotAttribute& a : table) {
    if (!request.is(a.attr)) continue;
    if (lacking != nullptr) lacking->answered(a.slot);
    // A slot of 0 wraps to a huge index, fails the size test and answers 0.0, as a slot past the
    // end does.
    const auto k = static_cast<std::size_t>(a.slot - 1);
    answerReal(request, k < slots.size() ? slots[k] : 0.0, a.cls);
    return true;
  }
  return false;
}

bool answerFromHeader(Request& request, std::span<const SlotAttribute> table, std::int32_t w) {
  for (const SlotAttribute& a : table) {
    if (!request.is(a.attr)) continue;
    // Only the element named is read, with no table of values fetched beforehand.
    answerReal(request, headerReal(w, a.slot), a.cls);
    return true;
  }
  return false;
}

}  // namespace api_access
