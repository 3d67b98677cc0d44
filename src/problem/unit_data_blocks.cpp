// Unit data blocks: a unit's block loaded into the one unit work area, whole or up to the end
// of a sector, with the descriptors of where each loaded sector lies; and the work area
// stored back into the block.
#include <cstdint>
#include <string_view>

#include "problem/database.hpp"
#include "problem/entity_contexts.hpp"
#include "problem/units.hpp"
#include "services/damaged_data.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"

namespace problem {
namespace {

using services::NOCORE;
using services::NODISK;
using storage::SectorKind;

constexpr std::int32_t kUnitBlockGet = static_cast<std::int32_t>(storage::EntryOption::Get);
constexpr std::int32_t kUnitBlockPut = static_cast<std::int32_t>(storage::EntryOption::Put);
constexpr std::int32_t kUnitBlockRead = 1;
constexpr std::int32_t kUnitBlockWrite = 2;

// Directions and extents of the access code.
constexpr std::int32_t kUnitBlockLoad = 1;
constexpr std::int32_t kUnitBlockStore = 2;
enum class Extent : std::int32_t {
  SystemSectors = 0,  // and 1: up to the end of system sector 23
  SystemSectorsToo = 1,
  DataLength = 2,
  WholeBlock = 3,
  IntegerSector = 4,  // up to the end of integer sector ISEC
  RealSector = 5,     // up to the end of real sector ISEC
};
constexpr std::int32_t kLastSystemSector = 23;
constexpr std::int32_t kUnitBlockContext2 = 2;
constexpr std::int32_t kContext3 = 3;

// Numbered messages.
constexpr std::int32_t kUnitWithoutData = 1990001130;
constexpr std::int32_t kStoreTooLong = 1990001131;
constexpr std::int32_t kBadAccessCode = 1990001132;

// Where unit N's data block lies (UNLOC).
struct BlockPlace {
  std::int32_t used = 0;
  std::int32_t length = 0;
  std::int32_t address = NODISK;
};

BlockPlace placeOf(std::int32_t n) {
  BlockPlace place;
  std::int32_t len1 = 0;
  std::int32_t adr1 = 0;
  UNLOC(n, len1, adr1, place.used, place.length, place.address);
  return place;
}

[[noreturn]] void badAccessCode(std::int32_t icode) {
  services::MSGPAR.integers(1) = icode;
  services::MSGABT(kBadAccessCode, " ");
}

[[noreturn]] void missingSector(std::int32_t n, SectorKind kind, std::int32_t sector) {
  services::ERRITM("UNIT", n);
  services::ERRITM("KIND", static_cast<std::int32_t>(kind));
  services::ERRITM("SECTOR", sector);
  services::ABTRPT("UN", "DBUBLK", "DBUBLK", "SECTOR NOT IN UNIT DATA BLOCK");
}

// The transfer of L words must stay within the unit's block on disk; numbers read from the
// database (data length, sector places) could otherwise take it past the block. Such numbers
// are damage: the open, or the request that loads the block, refuses the problem.
void checkLength(std::int32_t n, std::int32_t length, const BlockPlace& place) {
  if (place.address != NODISK && length >= 1 && length <= place.length) return;
  services::ERRITM("UNIT", n);
  services::ERRITM("LENGTH", length);
  services::ERRITM("BLK LEN", place.length);
  services::ABTDMG("UN", "DBUBLK", "DBUBLK", "UNIT DATA BLOCK LENGTH INVALID");
}

// Words 1 to the end of sector NUM of KIND of the block on disk.
std::int32_t endOnDisk(std::int32_t n, const BlockPlace& place, SectorKind kind, std::int32_t num) {
  if (place.address == NODISK || place.length < 1) return 0;  // refused by checkLength
  std::int32_t status = 0;
  std::int32_t words = 0;
  std::int32_t offset = -1;
  storage::SBDLOC(place.length, place.address, static_cast<std::int32_t>(kind), num, status, words,
                  offset);
  if (status == 0) return offset + words;
  if (status == 2 && offset >= 0) return offset;  // an empty sector ends where it starts
  missingSector(n, kind, num);
}

// Words 1 to the end of sector NUM of KIND of the image that is the current sub-block.
std::int32_t endInImage(std::int32_t n, SectorKind kind, std::int32_t num) {
  if (num < 1 || num > storage::SBCUR.count(kind)) missingSector(n, kind, num);
  const auto sector = static_cast<std::size_t>(num);
  const std::int32_t perElement = kind == SectorKind::Real || kind == SectorKind::Double ? 2 : 1;
  return storage::SBCUR.offsets(storage::kindIndex(kind))(sector) +
         perElement * storage::SBCUR.length(kind, num);
}

// The pointer of sector S of KIND when its data begin within the LOADED words, else NOCORE.
std::int32_t loadedPointer(SectorKind kind, std::int32_t s, std::int32_t loaded) {
  if (s > storage::SBCUR.count(kind)) return NOCORE;
  const auto sector = static_cast<std::size_t>(s);
  if (storage::SBCUR.offsets(storage::kindIndex(kind))(sector) >= loaded) return NOCORE;
  return storage::SBCUR.pointer(kind, s);
}

void fillTable(UnitSectorTable& table, SectorKind kind, std::int32_t loaded) {
  for (std::int32_t s = 1; s <= storage::SBCUR.count(kind); ++s) {
    const std::int32_t pointer = loadedPointer(kind, s, loaded);
    if (pointer == NOCORE) continue;
    table.pointers(static_cast<std::size_t>(s)) = pointer;
    table.lengths(static_cast<std::size_t>(s)) = storage::SBCUR.length(kind, s);
  }
}

template <typename Context>
void fillCommon(Context& context, std::int32_t n, std::int32_t block, std::int32_t loaded) {
  context.unit = n;
  context.block = block;
  context.pointerSector = loadedPointer(SectorKind::Pointer, 1, loaded);
  for (std::int32_t s = 1; s <= kLastSystemSector; ++s) {
    context.systemSectors(static_cast<std::size_t>(s)) =
        loadedPointer(SectorKind::System, s, loaded);
  }
  fillTable(context.integers, SectorKind::Integer, loaded);
  fillTable(context.reals, SectorKind::Real, loaded);
  fillTable(context.pointers, SectorKind::Pointer, loaded);
}

// The length that the extent digit of ICODE names: the place's used or whole length, or
// where the system sectors or sector ISEC of integers or reals end as END(kind, number)
// finds it.
template <typename End>
std::int32_t extentLength(std::int32_t icode, std::int32_t isec, const BlockPlace& place, End end) {
  switch (static_cast<Extent>((icode / 10) % 10)) {
    case Extent::SystemSectors:
    case Extent::SystemSectorsToo:
      return end(SectorKind::System, kLastSystemSector);
    case Extent::DataLength:
      return place.used;
    case Extent::WholeBlock:
      return place.length;
    case Extent::IntegerSector:
      return end(SectorKind::Integer, isec);
    case Extent::RealSector:
      return end(SectorKind::Real, isec);
    default:
      badAccessCode(icode);
  }
}

// Load: the block's first L words into the work area, made the current sub-block, and the
// descriptors of context S.
void load(std::int32_t icode, std::int32_t n, std::int32_t isec, const BlockPlace& place) {
  const std::int32_t s = icode % 10;

  // 3. The length to load.
  const std::int32_t length = extentLength(
      icode, isec, place,
      [&](SectorKind kind, std::int32_t num) { return endOnDisk(n, place, kind, num); });
  checkLength(n, length, place);

  // 4. The work area, grown when too short and never shrunk.
  HeldBlock& work = UNSLTC.un.work[0];
  if (!work.held() || work.length < length) {
    if (work.held()) storage::CMFREI(work.core);
    work.core = storage::ICMGTI(length, 0);
    work.length = length;
  }
  UNREC.length = work.length;
  UNREC.pointer = work.core;

  // 5. The block, whole or its first L words. A read changes no pointer: the pointer block's
  // page is left as it was (a page marked changed is written when the next one is wanted,
  // which a problem opened for reading may not do).
  if (length == place.length) {
    storage::SBWRD(work.core, length, place.address);
  } else {
    storage::FILPRT(kUnitBlockRead, storage::CORSTO.words(work.core + 1, length), length, place.length,
                    place.address, 1, place.length);
    storage::SBSETC(length, work.core);
  }

  // 6. The entity words and the descriptors.
  ENTCUR.length = length;
  ENTCUR.pointer = work.core;
  PAUWRK.context2 = UnitBlockContext2{};
  PAUWRK.context3 = UnitBlockContext3{};
  if (s == kUnitBlockContext2) {
    UnitBlockContext2& c = PAUWRK.context2;
    fillCommon(c, n, work.core, length);
    c.vatSector = loadedPointer(SectorKind::Vat, 1, length);
  } else if (s == kContext3) {
    UnitBlockContext3& c = PAUWRK.context3;
    fillCommon(c, n, work.core, length);
    fillTable(c.singles, SectorKind::Single, length);
    fillTable(c.doubles, SectorKind::Double, length);
  }
}

// Store: the work area's first L words into the block.
void store(std::int32_t icode, std::int32_t n, std::int32_t isec, const BlockPlace& place) {
  HeldBlock& work = UNSLTC.un.work[0];

  // The length to store; the image-bound extents need an image in the work area.
  const auto imageEnd = [&](SectorKind kind, std::int32_t num) {
    if (!work.held()) return storage::kFixedHeaderWords;  // longer than the empty area
    storage::SBSETC(work.length, work.core);
    return endInImage(n, kind, num);
  };
  const std::int32_t length = extentLength(icode, isec, place, imageEnd);
  const std::int32_t available = work.held() ? work.length : 0;
  if (length > available) {
    services::MSGPAR.integers(1) = n;
    services::MSGPAR.integers(2) = length;
    services::MSGPAR.integers(3) = available;
    services::MSGABT(kStoreTooLong, " ");
  }
  checkLength(n, length, place);

  storage::DiskPointer entry = storage::emptyDiskPointer();
  storage::FBPPNT(kUnitBlockGet, UNSLTC.un.dataBlocks, n, entry);
  if (length == place.length) {
    std::int32_t address = place.address;
    storage::SBWWRT(work.core, length, address);
  } else {
    storage::FILPRT(kUnitBlockWrite, storage::CORSTO.words(work.core + 1, length), length, place.length,
                    place.address, 1, place.length);
  }
  storage::FBPPNT(kUnitBlockPut, UNSLTC.un.dataBlocks, n, entry);
}

}  // namespace

std::int32_t DBUBLK(std::int32_t icode, std::int32_t n, std::int32_t isec) {
  // 1. The unit's status comes before the access code.
  if (IUNSTA(n) < 2) {
    services::MSGPAR.integers(1) = n;
    // The unit's status is a stored word of the unit index.
    services::MSGDMG(kUnitWithoutData, " ", "DBUBLK");
  }
  const std::int32_t h = icode / 100;
  if (h != kUnitBlockLoad && h != kUnitBlockStore) return 0;

  // 2. Where the block lies; 3 to 7 the transfer.
  const BlockPlace place = placeOf(n);
  if (h == kUnitBlockLoad) {
    load(icode, n, isec, place);
  } else {
    store(icode, n, isec, place);
  }
  return 0;
}

}  // namespace problem
