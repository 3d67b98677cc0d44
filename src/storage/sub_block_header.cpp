// The sub-block header: layout from a specification, its check, and the current sub-block.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <span>
#include <string_view>

#include "services/damaged_data.hpp"
#include "services/services.hpp"
#include "storage/core_store.hpp"
#include "storage/current_routine.hpp"
#include "storage/sub_block.hpp"

namespace storage {

// Lays out a sub-block from a specification, writes it out as an image of words, and reads such an
// image back, with SBCUR as the shared description that each step works on. An in-core build runs
// SBHBLD, SBHSTO and SBHREL in that order, after SBCHKA when a caller supplies the specification;
// selecting an existing block runs SBHLOD, SBHCPY and SBHREL. A negative length names a sizing
// value until SBHCPY resolves it, so the image has to be written before that. Offsets are 0-based:
// word k of a sector stands at image word offset + k.
CurrentSubBlock SBCUR;

namespace {

using services::ABTRPT;
using services::ERRITM;
using services::NOCORE;

// Indexed by kind - 1, so the order must follow the sector kind numbers, with single (5) ahead of
// real (6).
constexpr std::array<std::string_view, kSectorKinds> kCountMessages = {
    "MAXIMUM DISK POINTER SECTORS EXCEEDED", "MAXIMUM VAT SECTORS EXCEEDED",
    "MAXIMUM SYSTEM SECTORS EXCEEDED",       "MAXIMUM INTEGER SECTORS EXCEEDED",
    "MAXIMUM SINGLE SECTORS EXCEEDED",       "MAXIMUM REAL SECTORS EXCEEDED",
    "MAXIMUM DOUBLE SECTORS EXCEEDED"};
constexpr std::array<std::string_view, kSectorKinds> kLengthMessages = {
    "BAD DISK POINTER SECTOR LENGTH", "BAD VAT SECTOR LENGTH",  "BAD SYSTEM SECTOR LENGTH",
    "BAD INTEGER SECTOR LENGTH",      "BAD SINGLE SECTOR LENGTH", "BAD REAL SECTOR LENGTH",
    "BAD DOUBLE SECTOR LENGTH"};

// Kinds 1 and 2, disk pointers and VAT, hold multi-word entries and so carry an entry size per
// sector. SBDLOC tests the same kind numbers as literals, so a renumbering has to reach it too.
bool hasEntries(std::size_t kind) { return kind <= 2; }
bool isEightByte(std::size_t kind) { return kind >= 6; }
// Columns in a kind's sector table: lengths, offsets and, for entry kinds, entry sizes.
std::int32_t tableWidth(std::size_t kind) { return hasEntries(kind) ? 3 : 2; }

// Words reserved for a sector: its elements, at least one element's worth.
std::int64_t room(std::size_t kind, std::int32_t length, std::int32_t entrySize,
                  std::int32_t sizingValue) {
  // Held in 64 bits so that the products below are not cut to 32 bits. A pointer sector of entry
  // size 9 and length -2, with second sizing value 5, takes 9 * 5 = 45 words; with sizing value 0
  // it still takes 1.
  const std::int64_t perElement = hasEntries(kind) ? entrySize : (isEightByte(kind) ? 2 : 1);
  if (length > 0) return perElement * length;
  if (length < 0) {
    if (hasEntries(kind)) return std::max<std::int64_t>(perElement * sizingValue, 1);
    return perElement * std::max<std::int32_t>(sizingValue, 1);
  }
  // A zero length still reserves one word, or two for an 8-byte kind, so the sector has a place of
  // its own.
  return isEightByte(kind) ? 2 : 1;
}

// The resolved element count of a stored length.
std::int32_t resolved(std::int32_t length, std::int32_t sizingValue) {
  return length < 0 ? sizingValue : length;
}

// The sectors of kind KIND in the current header (none for a negative count).
std::size_t sectorCount(std::size_t kind) {
  return static_cast<std::size_t>(std::max(SBCUR.counts(kind), 0));
}

// Ends the load with the header word at fault and its value, clamped because ERRITM gets 32 bits
// while some callers pass a 64-bit size. SBHLOD relies on it not returning: the statements after
// each check assume the check held.
[[noreturn]] void invalidHeader(std::int32_t word, std::int64_t value) {
  ERRITM("WORD", word);
  ERRITM("VALUE",
         static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX)));
  services::ABTDMG("SB", "SBHLOD", CURRTN.sb.view(), "SUB-BLOCK HEADER INVALID");
}

}  // namespace

// Resets only the slots that the current counts cover, so the rest must already be clear, as
// SBINIT leaves them. The header words, sizing offset and table offsets are not touched; SBHBLD
// and SBHLOD set them after calling this.
void SBCLR() {
  for (std::size_t kind = 1; kind <= kSectorKinds; ++kind) {
    // The count must be read before it is zeroed below; the clamp keeps the fills inside the
    // arrays whatever it holds.
    const auto count = static_cast<std::size_t>(std::clamp(SBCUR.counts(kind), 0, kMaxSectors));
    std::ranges::fill(SBCUR.lengths(kind).first(count), 0);
    std::ranges::fill(SBCUR.offsets(kind).first(count), NOCORE);
    std::ranges::fill(SBCUR.pointers(kind).first(count), NOCORE);
    if (hasEntries(kind)) std::ranges::fill(SBCUR.entrySizes(kind).first(count), 0);
    SBCUR.counts(kind) = 0;
  }
  const auto sizing =
      static_cast<std::size_t>(std::clamp(SBCUR.sizingCount, 0, kMaxSizingValues));
  std::ranges::fill(SBCUR.sizing.first(sizing), 0);
  SBCUR.sizingCount = 0;
}

// Fills every slot, not just the counted ones, which gives SBCLR the clean state it depends on.
void SBINIT() {
  CURRTN.sb.assign("SBINIT");
  SBCUR = CurrentSubBlock{};
  SBCUR.sizingOffset = NOCORE;
  SBCUR.tableOffsets.fill(NOCORE);
  for (std::size_t kind = 1; kind <= kSectorKinds; ++kind) {
    SBCUR.offsets(kind).fill(NOCORE);
    SBCUR.pointers(kind).fill(NOCORE);
  }
}

// Stops at the first failure. With soft nonzero it reports through ierr alone and logs nothing;
// with soft zero it logs the items and aborts, so ierr stays 0. SBHBLD repeats none of these
// checks: it copies into fixed-size arrays and indexes the sizing values by negated length.
void SBCHKA(const SubBlockSpec& spec, std::int32_t soft, std::int32_t& ierr) {
  ierr = 0;
  const auto fail = [&](BuildError error, std::string_view message) {
    if (soft != 0) {
      ierr = static_cast<std::int32_t>(error);
      return;
    }
    ABTRPT("SB", "SBCHKA", CURRTN.sb.view(), message);
  };
  const auto nsiz = static_cast<std::int64_t>(spec.sizing.size());

  // 1. Counts, then the number of sizing values.
  for (std::size_t kind = 1; kind <= kSectorKinds; ++kind) {
    const auto count = static_cast<std::int64_t>(spec.kinds[kind - 1].lengths.size());
    if (count > kMaxSectors) {
      if (soft == 0) {
        ERRITM("REQUEST", static_cast<std::int32_t>(count));
        ERRITM("MAXIMUM", kMaxSectors);
      }
      return fail(BuildError::TooMany, kCountMessages[kind - 1]);
    }
  }
  if (nsiz > kMaxSizingValues) {
    if (soft == 0) {
      ERRITM("REQUEST", static_cast<std::int32_t>(nsiz));
      ERRITM("MAXIMUM", kMaxSizingValues);
    }
    return fail(BuildError::TooMany, "MAXIMUM SIZING VALUES EXCEEDED");
  }

  // 2. Sizing values are counts.
  for (std::size_t k = 0; k < spec.sizing.size(); ++k) {
    if (spec.sizing[k] < 0) {
      if (soft == 0) {
        ERRITM("NUM ER", static_cast<std::int32_t>(k + 1));
        ERRITM("VALUE", spec.sizing[k]);
      }
      return fail(BuildError::BadLength, "BAD SIZING VALUE");
    }
  }

  // 3. A negative length names a sizing value; entry sizes go with every entry sector.
  for (std::size_t kind = 1; kind <= kSectorKinds; ++kind) {
    const SectorList& list = spec.kinds[kind - 1];
    for (std::size_t s = 0; s < list.lengths.size(); ++s) {
      const std::int32_t length = list.lengths[s];
      const bool badEntry = hasEntries(kind) &&
                            (s >= list.entrySizes.size() || list.entrySizes[s] < 0);
      // Widened before negation because the smallest 32-bit value has no 32-bit negative. With 3
      // sizing values, length -3 passes and -4 fails. The entry size list must be at least as long
      // as the length list.
      if ((length < 0 && -std::int64_t{length} > nsiz) || badEntry) {
        if (soft == 0) {
          ERRITM("SECTOR", static_cast<std::int32_t>(s + 1));
          ERRITM("VALUE", length);
          ERRITM("MAXIMUM", static_cast<std::int32_t>(nsiz));
        }
        return fail(BuildError::BadLength, kLengthMessages[kind - 1]);
      }
    }
  }
}

// Fills SBCUR with the layout but writes no image and sets no pointers, so after SBMLTF the
// pointers are still NOCORE and negative lengths are unresolved. Running totals are kept in 64
// bits and checked once at the end.
void SBHBLD(const SubBlockSpec& spec) {
  // 1. Clear and copy the specification.
  SBCLR();
  SBCUR.header.fill(0);
  SBCUR.header(sbhead::kBlockType) = static_cast<std::int32_t>(BlockType::Plain);
  SBCUR.sizingCount = static_cast<std::int32_t>(spec.sizing.size());
  for (std::size_t k = 0; k < spec.sizing.size(); ++k) SBCUR.sizing(k + 1) = spec.sizing[k];
  for (std::size_t kind = 1; kind <= kSectorKinds; ++kind) {
    const SectorList& list = spec.kinds[kind - 1];
    SBCUR.counts(kind) = static_cast<std::int32_t>(list.lengths.size());
    for (std::size_t s = 0; s < list.lengths.size(); ++s) {
      SBCUR.lengths(kind)(s + 1) = list.lengths[s];
      if (hasEntries(kind)) {
        SBCUR.entrySizes(kind)(s + 1) = s < list.entrySizes.size() ? list.entrySizes[s] : 0;
      }
    }
  }

  // 2-3. The header: fixed words, sizing values, then the sector tables by kind.
  std::int64_t h = kFixedHeaderWords;
  SBCUR.sizingOffset = SBCUR.sizingCount > 0 ? kFixedHeaderWords : NOCORE;
  h += SBCUR.sizingCount;
  for (std::size_t kind = 1; kind <= kSectorKinds; ++kind) {
    const std::int32_t count = SBCUR.counts(kind);
    // With two sizing values and three integer sectors only, the sizing values start at offset
    // kFixedHeaderWords, the integer table at kFixedHeaderWords + 2, and the header ends at
    // kFixedHeaderWords + 8. A kind without sectors gets NOCORE.
    SBCUR.tableOffsets(kind) = count > 0 ? static_cast<std::int32_t>(h) : NOCORE;
    h += std::int64_t{tableWidth(kind)} * count;
  }
  SBCUR.header(sbhead::kHeaderLength) = static_cast<std::int32_t>(h);

  // 4. The data, kind by kind; 8-byte sectors start on an even offset.
  std::int64_t t = h;
  for (std::size_t kind = 1; kind <= kSectorKinds; ++kind) {
    // An offset of 41 becomes 42 here. Each 8-byte element takes two words, so once the first such
    // kind is aligned the later sectors stay even.
    if (isEightByte(kind) && t % 2 != 0) ++t;
    for (std::int32_t s = 1; s <= SBCUR.counts(kind); ++s) {
      const auto sector = static_cast<std::size_t>(s);
      const std::int32_t length = SBCUR.lengths(kind)(sector);
      const std::int32_t sizingValue =
          length < 0 ? SBCUR.sizing(static_cast<std::size_t>(-length)) : 0;
      const std::int32_t entrySize = hasEntries(kind) ? SBCUR.entrySizes(kind)(sector) : 0;
      // The running total may already be past 32 bits; the clamp keeps the cast in range until the
      // size check after the loop aborts the build.
      SBCUR.offsets(kind)(sector) = static_cast<std::int32_t>(std::min<std::int64_t>(t, INT32_MAX));
      t += room(kind, length, entrySize, sizingValue);
    }
  }
  if (t % 2 != 0) ++t;
  // The total is even by now, so 2147483646 is the largest that passes.
  if (t > INT32_MAX - 1) {
    ERRITM("REQUIRE", INT32_MAX);
    services::ABTDMG("SB", "SBHBLD", CURRTN.sb.view(), "SUB-BLOCK TOO LARGE");
  }
  // 5. Total and used length.
  SBCUR.header(sbhead::kTotalLength) = static_cast<std::int32_t>(t);
  SBCUR.header(sbhead::kUsedLength) = static_cast<std::int32_t>(t);
}

// Must run while SBCUR still holds the negative lengths: they go into the image as they are, so a
// later SBHLOD finds the references again. The closing SBHCPY resolves them in SBCUR only, so a
// second call would store plain counts instead.
void SBHSTO(std::int32_t len, std::span<std::int32_t> area) {
  const std::int32_t total = SBCUR.header(sbhead::kTotalLength);
  const std::size_t words = std::min(static_cast<std::size_t>(std::max(len, 0)), area.size());
  if (static_cast<std::int64_t>(words) < total) {
    ERRITM("REQUIRE", total);
    ERRITM("AVAIL", static_cast<std::int32_t>(words));
    ABTRPT("SB", "SBHSTO", CURRTN.sb.view(), "NOT ENOUGH SPACE AVAILABLE IN EXISTING CORE AREA");
  }
  const auto at = [&](std::int64_t k) -> std::int32_t& {  // word k of the image
    return area[static_cast<std::size_t>(k - 1)];
  };
  // Clears the full usable area, including words past the block's total, so sector data starts at
  // zero.
  std::fill(area.begin(), area.begin() + static_cast<std::ptrdiff_t>(words), 0);

  for (std::int32_t k = 1; k <= 6; ++k) at(k) = SBCUR.header(static_cast<std::size_t>(k));
  at(sbhead::kSizingCount) = SBCUR.sizingCount;
  for (std::size_t kind = 1; kind <= kSectorKinds; ++kind) {
    at(sbhead::kFirstCount + static_cast<std::int32_t>(kind) - 1) = SBCUR.counts(kind);
    at(sbhead::kFirstTableOffset + static_cast<std::int32_t>(kind) - 1) = SBCUR.tableOffsets(kind);
  }
  at(sbhead::kSizingOffset) = SBCUR.sizingOffset;
  for (std::int32_t k = 1; k <= SBCUR.sizingCount; ++k) {
    at(std::int64_t{SBCUR.sizingOffset} + k) = SBCUR.sizing(static_cast<std::size_t>(k));
  }

  for (std::size_t kind = 1; kind <= kSectorKinds; ++kind) {
    const std::int32_t count = SBCUR.counts(kind);
    if (count == 0) continue;
    // The table is stored column by column. For three pointer sectors, words 1 to 3 hold lengths,
    // 4 to 6 offsets and 7 to 9 entry sizes.
    const std::int64_t table = SBCUR.tableOffsets(kind);
    for (std::int32_t s = 1; s <= count; ++s) {
      const auto sector = static_cast<std::size_t>(s);
      at(table + s) = SBCUR.lengths(kind)(sector);
      at(table + count + s) = SBCUR.offsets(kind)(sector);
      if (hasEntries(kind)) at(table + 2 * std::int64_t{count} + s) = SBCUR.entrySizes(kind)(sector);
    }
  }

  // Every entry of a disk-pointer sector starts as an empty pointer: its word M-1 names no
  // block.
  constexpr std::size_t kPointers = kindIndex(SectorKind::Pointer);
  for (std::int32_t s = 1; s <= SBCUR.counts(kPointers); ++s) {
    const auto sector = static_cast<std::size_t>(s);
    const std::int32_t length = SBCUR.lengths(kPointers)(sector);
    const std::int32_t entries =
        resolved(length, length < 0 ? SBCUR.sizing(static_cast<std::size_t>(-length)) : 0);
    const std::int32_t m = SBCUR.entrySizes(kPointers)(sector);
    // An entry of fewer than two words has no word M-1 to mark.
    if (m < 2) continue;
    const std::int64_t start = SBCUR.offsets(kPointers)(sector);
    for (std::int32_t j = 0; j < entries; ++j) {
      // With start 40 and M = 9, the second entry (j = 1) is marked at word 40 + 9 + 8 = 57, its
      // eighth word. In secondary sectors of size 3 or 6 the marked word is 2 or 5, which getEntry
      // also places in word 8 of the assembled pointer.
      at(start + std::int64_t{j} * m + (m - 1)) = services::NODISK;
    }
  }
  SBHCPY();
}

// Treats each word of the image as unproven and checks it before using it as an index. The fixed
// words are checked in full before SBCUR changes, so a bad one leaves the previous sub-block
// current. Lengths are loaded unresolved and pointers stay NOCORE; the caller follows with SBHCPY
// and SBHREL.
void SBHLOD(std::span<const std::int32_t> image) {
  const auto words = static_cast<std::int64_t>(image.size());
  const auto word = [&](std::int32_t k) -> std::int32_t {
    if (k < 1 || k > words) invalidHeader(k, words);
    return image[static_cast<std::size_t>(k - 1)];
  };

  // The fixed words must describe an image that the words at hand hold.
  const std::int32_t total = word(sbhead::kTotalLength);
  const std::int32_t header = word(sbhead::kHeaderLength);
  const std::int32_t nsiz = word(sbhead::kSizingCount);
  // The span may be longer than the block, never shorter; later checks measure against the total
  // and header length, not the span.
  if (total < kFixedHeaderWords || total > words) invalidHeader(sbhead::kTotalLength, total);
  if (header < kFixedHeaderWords || header > total) invalidHeader(sbhead::kHeaderLength, header);
  if (nsiz < 0 || nsiz > kMaxSizingValues) invalidHeader(sbhead::kSizingCount, nsiz);
  const std::int32_t sizingOffset = word(sbhead::kSizingOffset);
  // Without sizing values the offset is not checked, since a built block stores NOCORE there.
  if (nsiz > 0 && (sizingOffset < kFixedHeaderWords ||
                   std::int64_t{sizingOffset} + nsiz > header)) {
    invalidHeader(sbhead::kSizingOffset, sizingOffset);
  }
  std::array<std::int32_t, kSectorKinds> counts{};
  std::array<std::int32_t, kSectorKinds> tables{};
  for (std::size_t kind = 1; kind <= kSectorKinds; ++kind) {
    const std::int32_t countWord = sbhead::kFirstCount + static_cast<std::int32_t>(kind) - 1;
    const std::int32_t tableWord = sbhead::kFirstTableOffset + static_cast<std::int32_t>(kind) - 1;
    counts[kind - 1] = word(countWord);
    tables[kind - 1] = word(tableWord);
    if (counts[kind - 1] < 0 || counts[kind - 1] > kMaxSectors) {
      invalidHeader(countWord, counts[kind - 1]);
    }
    if (counts[kind - 1] > 0 &&
        (tables[kind - 1] < kFixedHeaderWords ||
         tables[kind - 1] + std::int64_t{tableWidth(kind)} * counts[kind - 1] > header)) {
      invalidHeader(tableWord, tables[kind - 1]);
    }
  }

  // Copy into SBCUR, checking every sector's place against the image.
  SBCLR();
  for (std::int32_t k = 1; k <= 6; ++k) SBCUR.header(static_cast<std::size_t>(k)) = word(k);
  SBCUR.sizingCount = nsiz;
  SBCUR.sizingOffset = word(sbhead::kSizingOffset);
  const std::span<std::int32_t> sizing = SBCUR.sizing.first(static_cast<std::size_t>(nsiz));
  for (std::int32_t k = 1; k <= nsiz; ++k) {
    const std::int32_t value = word(sizingOffset + k);
    if (value < 0) invalidHeader(sizingOffset + k, value);
    sizing[static_cast<std::size_t>(k - 1)] = value;
  }
  for (std::size_t kind = 1; kind <= kSectorKinds; ++kind) {
    const std::int32_t count = counts[kind - 1];
    const std::int32_t table = tables[kind - 1];
    // Set before the sectors are loaded, so if a bad sector stops the load, the next SBCLR still
    // covers the slots already written.
    SBCUR.counts(kind) = count;
    SBCUR.tableOffsets(kind) = word(sbhead::kFirstTableOffset + static_cast<std::int32_t>(kind) - 1);
    const auto sectors = static_cast<std::size_t>(count);
    const std::span<std::int32_t> lengths = SBCUR.lengths(kind).first(sectors);
    const std::span<std::int32_t> offsets = SBCUR.offsets(kind).first(sectors);
    const std::span<std::int32_t> entrySizes =
        hasEntries(kind) ? SBCUR.entrySizes(kind).first(sectors) : std::span<std::int32_t>{};
    for (std::int32_t s = 1; s <= count; ++s) {
      const auto sector = static_cast<std::size_t>(s - 1);
      const std::int32_t length = word(table + s);
      const std::int32_t offset = word(table + count + s);
      const std::int32_t entrySize = hasEntries(kind) ? word(table + 2 * count + s) : 0;
      if (length < 0 && -std::int64_t{length} > nsiz) invalidHeader(table + s, length);
      if (entrySize < 0) invalidHeader(table + 2 * count + s, entrySize);
      // The index is in range because the check above bounded -length by the sizing count; length
      // -1 reads element 0.
      const std::int32_t sizingValue =
          length < 0 ? sizing[static_cast<std::size_t>(-length - 1)] : 0;
      const bool misaligned = isEightByte(kind) && offset % 2 != 0;
      // Data must begin after the header and its reserved room must end within the total, using
      // the same room rule as SBHBLD so that a block it built passes.
      if (offset < header || misaligned ||
          offset + room(kind, length, entrySize, sizingValue) > total) {
        invalidHeader(table + count + s, offset);
      }
      lengths[sector] = length;
      offsets[sector] = offset;
      if (hasEntries(kind)) entrySizes[sector] = entrySize;
    }
  }
}

// Replaces each negative length in place, so -2 becomes the second sizing value. Sizing values are
// not negative, so running it again changes nothing.
void SBHCPY() {
  for (std::size_t kind = 1; kind <= kSectorKinds; ++kind) {
    for (std::int32_t& length : SBCUR.lengths(kind).first(sectorCount(kind))) {
      if (length < 0) length = SBCUR.sizing(static_cast<std::size_t>(-length));
    }
  }
}

// Needs offsets already set. With base 100 and offset 40, an integer sector gets pointer 140 and
// its first word is 141. Base 0 serves a block in a caller's array.
void SBHREL(std::int32_t base) {
  for (std::size_t kind = 1; kind <= kSectorKinds; ++kind) {
    const std::size_t count = sectorCount(kind);
    const std::span<const std::int32_t> offsets = SBCUR.offsets(kind).first(count);
    const std::span<std::int32_t> pointers = SBCUR.pointers(kind).first(count);
    for (std::size_t s = 0; s < count; ++s) {
      const std::int32_t at = base + offsets[s];
      pointers[s] = isEightByte(kind) ? IPITOD(at) : at;
    }
  }
}

// Writes straight into the stored header at p and leaves SBCUR.header as it was. Zero or negative
// arguments keep the existing word, so nothing can be reset to 0 this way. When the block is next
// written in place, writeImage sees words that differ from the disk pointer's and reports the
// pointer as changed.
void SBIDC(std::int32_t /*len*/, std::int32_t p, std::int32_t type, std::int32_t id2,
           std::int32_t id6) {
  CURRTN.sb.assign("SBIDC");
  if (type > 0) CORSTO[p + sbhead::kBlockType] = type;
  if (id2 > 0) CORSTO[p + sbhead::kId2] = id2;
  if (id6 > 0) CORSTO[p + sbhead::kId6] = id6;
}

}  // namespace storage
