// Items of unit data blocks: the block loaded in the unit work area and the stored blocks
// read piecewise, the integer words of a unit (IIUGET), the data-holding unit of a side unit
// for real items (UVREAD) and the stored unit variable of an operand (UVSTOR).
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

#include "problem/problem.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "streamprops/unit_data.hpp"

namespace streamprops {
namespace {

using services::DMISS;
using services::IMISS;
using services::NOCORE;
using services::NODISK;
using storage::CORSTO;
using storage::SectorKind;

constexpr std::int32_t kRead = 1;
constexpr std::int32_t kStoredVariables = 6;  // real item of the stored unit variables
constexpr std::int32_t kPositionsWord = 10;
// Bounds the stack buffer in StoredUnitData::reals at 64 words; a request for 70 reals takes three
// reads of 32, 32 and 6.
constexpr std::int32_t kRealsPerRead = 32;  // reals moved by one partial read

// Callers rely on this not returning: they go on to use the item or index without a further test.
[[noreturn]] void badItem(std::int32_t unit, std::int32_t item, std::int32_t index,
                          std::string_view routine) {
  // The text of the message names the item and the index; the unit goes with the integers.
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "ITEM %d INDEX %d", static_cast<int>(item),
                static_cast<int>(index));
  services::MSGPAR.composition.assign(text.data());
  services::MSGPAR.integers(1) = unit;
  services::MSGABT(kBadUnitItem, routine);
}

// Guards the descriptor tables in the loaded path. StoredUnitData::locate tests only the lower
// bound, so IIUGET applies this to stored blocks too.
bool validItem(std::int32_t item) { return item >= 1 && item <= kMaxUnitItem; }

}  // namespace

// The test on U keeps a zero in context 3 from matching a caller's zero.
bool isLoadedUnit(std::int32_t u) { return u > 0 && problem::UNCURR.context3.unit == u; }

// The unit can be current in context 3 while the descriptors name another block. Test this before
// using loadedIntegers or loadedReals for a particular unit, because they take no unit number and
// read whatever block is described.
bool workAreaHolds(std::int32_t u) { return isLoadedUnit(u) && problem::PAUWRK.context3.unit == u; }

// The span refers to the core store itself, so writing through it changes the loaded block.
std::span<std::int32_t> loadedIntegers(std::int32_t item) {
  if (!validItem(item)) return {};
  const auto s = static_cast<std::size_t>(item);
  const auto& table = problem::PAUWRK.context3.integers;
  const std::int32_t start = table.pointers(s);
  const std::int32_t count = table.lengths(s);
  if (start == NOCORE || count < 1) return {};
  // The table's pointer is the position just before the first word, hence the 1 added.
  return CORSTO.words(start + 1, count);
}

storage::RealView loadedReals(std::int32_t item) {
  if (!validItem(item)) return {};
  const auto s = static_cast<std::size_t>(item);
  const auto& table = problem::PAUWRK.context3.reals;
  const std::int32_t start = table.pointers(s);
  const std::int32_t count = table.lengths(s);
  // Lengths in this table count reals, unlike the stored directory, whose word counts locate has
  // to halve.
  if (start == NOCORE || count < 1) return {};
  return CORSTO.reals(start + 1, count);
}

// ---------------------------------------------------------------------------------------
// Stored blocks
// ---------------------------------------------------------------------------------------

StoredUnitData::StoredUnitData(std::int32_t unit) : unit_(unit) {
  std::int32_t len1 = 0, adr1 = 0, used2 = 0;
  // Only the length and address of the data block are kept. A unit without one is noticed at the
  // first locate, not here.
  problem::UNLOC(unit, len1, adr1, used2, length_, address_);
}

bool StoredUnitData::locate(SectorKind kind, std::int32_t item, std::int32_t& count,
                            std::int32_t& offset) const {
  count = 0;
  offset = 0;
  if (address_ == NODISK || length_ < 1 || item < 1) return false;
  std::int32_t status = 0, words = 0;
  storage::SBDLOC(length_, address_, static_cast<std::int32_t>(kind), item, status, words, offset);
  if (status != 0) return false;
  // SBDLOC reports words, and a real takes two: 10 words are 5 reals. Other kinds keep the word
  // count, which entryPair depends on.
  count = kind == SectorKind::Real || kind == SectorKind::Double ? words / 2 : words;
  return true;
}

void StoredUnitData::missing(std::int32_t item, std::int32_t index,
                             std::string_view routine) const {
  badItem(unit_, item, index, routine);
}

std::int32_t StoredUnitData::integer(std::int32_t item, std::int32_t index,
                                     std::string_view routine) const {
  std::int32_t count = 0, offset = 0;
  // The index is compared only after locate has succeeded. The lookup is repeated on every call,
  // so a loop over elements pays for a directory search and a one-word read each time.
  if (!locate(SectorKind::Integer, item, count, offset) || index < 1 || index > count) {
    missing(item, index, routine);
  }
  std::array<std::int32_t, 1> word{};
  storage::FILPRT(kRead, word, 1, length_, address_, offset + index);
  return word[0];
}

double StoredUnitData::real(std::int32_t item, std::int32_t index, std::string_view routine) const {
  std::array<double, 1> value{};
  reals(item, index, value, routine);
  return value[0];
}

void StoredUnitData::reals(std::int32_t item, std::int32_t first, std::span<double> out,
                           std::string_view routine) const {
  // An empty request returns before the item is looked up, so a missing item goes unreported here.
  if (out.empty()) return;
  std::int32_t count = 0, offset = 0;
  const auto n = static_cast<std::int64_t>(out.size());
  // The whole range is tested before anything is read. With 10 elements and FIRST 8, three reals
  // fit (8 - 1 + 3 = 10) and four abort.
  if (!locate(SectorKind::Real, item, count, offset) || first < 1 || first - 1 + n > count) {
    missing(item, first, routine);
  }
  // Element e of the item is words offset + 2e - 1 and offset + 2e.
  std::array<std::int32_t, 2 * kRealsPerRead> words{};
  for (std::int64_t done = 0; done < n; done += kRealsPerRead) {
    const auto chunk = static_cast<std::int32_t>(std::min<std::int64_t>(kRealsPerRead, n - done));
    const auto e = static_cast<std::int32_t>(first + done);
    // With offset 100 and FIRST 3, the first read starts at word 105 and the second, at element
    // 35, at word 169.
    storage::FILPRT(kRead, std::span(words).first(static_cast<std::size_t>(2 * chunk)), 2 * chunk,
                    length_, address_, offset + 2 * e - 1);
    for (std::int32_t i = 0; i < chunk; ++i) {
      // The low word comes first. Going through unsigned keeps a set top bit from being
      // sign-extended over the high half when the two are joined.
      const auto low = static_cast<std::uint32_t>(words[static_cast<std::size_t>(2 * i)]);
      const auto high = static_cast<std::uint32_t>(words[static_cast<std::size_t>(2 * i + 1)]);
      out[static_cast<std::size_t>(done + i)] =
          std::bit_cast<double>((std::uint64_t{high} << 32) | low);
    }
  }
}

// For kinds that locate counts in words. Entry 3 needs at least 6 words and is read from offset +
// 5 and offset + 6; on false, FIRST and SECOND are left untouched.
bool StoredUnitData::entryPair(SectorKind kind, std::int32_t item, std::int32_t index,
                               std::int32_t& first, std::int32_t& second) const {
  std::int32_t words = 0, offset = 0;
  if (!locate(kind, item, words, offset) || index < 1) return false;
  // Doubled in 64 bits so that a large index cannot overflow before the comparison.
  const std::int64_t last = 2 * std::int64_t{index};
  if (last > words) return false;
  std::array<std::int32_t, 2> pair{};
  storage::FILPRT(kRead, pair, 2, length_, address_, offset + 2 * index - 1);
  first = pair[0];
  second = pair[1];
  return true;
}

// ---------------------------------------------------------------------------------------
// IIUGET, UVREAD, UVSTOR
// ---------------------------------------------------------------------------------------

void IIUGET(std::int32_t u, std::int32_t item, std::int32_t index, std::int32_t& ival,
            std::int32_t& ierr) {
  constexpr std::string_view kRoutine = "IIUGET";
  ierr = 0;
  // 1. The block in the work area.
  if (workAreaHolds(u)) {
    if (!validItem(item)) badItem(u, item, index, kRoutine);
    const std::span<std::int32_t> words = loadedIntegers(item);
    // The lower bound needs its own test: index 0 would pass the size comparison and then address
    // the element before the span.
    if (index < 1 || static_cast<std::size_t>(index) > words.size()) {
      badItem(u, item, index, kRoutine);
    }
    ival = words[static_cast<std::size_t>(index - 1)];
    return;
  }
  // 2. The stored block, U current in context 1 for the read.
  const std::int32_t previous = problem::UNCURR.context1.unit;
  problem::UNSETT(u);
  if (!validItem(item)) badItem(u, item, index, kRoutine);
  ival = StoredUnitData(u).integer(item, index, kRoutine);
  // With no unit current beforehand there is nothing to restore, and U stays current in context 1.
  if (previous > 0 && previous != u) problem::UNSETT(previous);
}

void UVREAD(std::int32_t u, std::int32_t p, std::int32_t& ud, std::int32_t& pd) {
  constexpr std::string_view kRoutine = "UVREAD";
  ud = u;
  pd = p;
  if (isLoadedUnit(u)) return;
  problem::UNSETT(u);
  const std::int32_t parent = StoredUnitData(u).integer(kControlItem, kParentWord, kRoutine);
  // Without a distinct parent the unit holds its own data, so UD and PD keep the values set at the
  // top.
  if (parent == IMISS || parent == u || parent < 1) return;

  // The sub-units listed before U in the parent, and their positions.
  const StoredUnitData block(parent);
  std::int32_t count = 0, offset = 0;
  std::int64_t before = 0;
  if (block.locate(SectorKind::Integer, kSubUnitsItem, count, offset)) {
    // Rank 1 also serves an unlisted unit: the summing loop then does not run and PD stays P.
    std::int32_t rank = 1;
    for (std::int32_t k = 1; k <= count; ++k) {
      if (block.integer(kSubUnitsItem, k, kRoutine) == u) {
        rank = k;
        break;
      }
    }
    // For sub-units 12, 15, 18 with 4, 6 and 5 positions, position 2 of unit 18 becomes 4 + 6 + 2
    // = 12 in the parent.
    for (std::int32_t k = 1; k < rank; ++k) {
      const std::int32_t sub = block.integer(kSubUnitsItem, k, kRoutine);
      const std::int32_t positions =
          StoredUnitData(sub).integer(kControlItem, kPositionsWord, kRoutine);
      // A missing count adds nothing; summing the marker itself would spoil the position.
      if (positions != IMISS) before += positions;
    }
  }
  ud = parent;
  pd = static_cast<std::int32_t>(std::clamp<std::int64_t>(p + before, INT32_MIN, INT32_MAX));
}

void UVSTOR(std::int32_t /*n*/, std::int32_t mode, std::span<const std::int32_t> oprec,
            std::int32_t /*iaux*/, double& value) {
  constexpr std::int32_t kReadVariable = 1;
  constexpr std::size_t kUnitWord = 5;
  constexpr std::size_t kPositionWord = 19;
  value = DMISS;
  // Requiring word 19 covers word 5 as well.
  if (mode != kReadVariable || oprec.size() < kPositionWord) return;
  std::int32_t ud = 0, pd = 0;
  UVREAD(oprec[kUnitWord - 1], oprec[kPositionWord - 1], ud, pd);
  // Tested on the unit UVREAD resolved, so a side unit whose parent is loaded is read from the
  // work area.
  if (workAreaHolds(ud)) {
    const storage::RealView reals = loadedReals(kStoredVariables);
    if (pd >= 1 && static_cast<std::size_t>(pd) <= reals.size()) {
      value = reals[static_cast<std::size_t>(pd - 1)];
    }
    // A position outside the loaded item gives DMISS; the stored block is not tried instead.
    return;
  }
  const StoredUnitData block(ud);
  std::int32_t count = 0, offset = 0;
  // Checked here first because real() would end the run on a bad position, where this routine
  // answers DMISS.
  if (block.locate(SectorKind::Real, kStoredVariables, count, offset) && pd >= 1 && pd <= count) {
    value = block.real(kStoredVariables, pd, "UVSTOR");
  }
}

}  // namespace streamprops
