// Master blocks: the named entry points of a database, each name mapped to a disk pointer
// and one integer.
#include <cstdint>
#include <span>
#include <string_view>

#include "services/damaged_data.hpp"
#include "services/services.hpp"
#include "storage/blocks.hpp"
#include "storage/current_routine.hpp"
#include "storage/sub_block.hpp"
#include "storage/text_words.hpp"

namespace storage {
namespace {

using services::ABTRPT;
using services::ERRITM;

// Integer sector 1 of a master block holds the counts, integer sector 2 the names at three words
// each, integer sector 3 the integers, and pointer sector 1 the disk pointers. Entry k has the
// same position in each. MBFIND makes the image current, checks it and turns a name into an entry
// number, or 0 when absent; MBGET and MBPUT run it first and then index the sectors through the
// state it leaves.
constexpr std::int32_t kNameWords = 3;
constexpr std::int32_t kCapacityWord = 1;
constexpr std::int32_t kUsedWord = 2;

// Element i of sector `sector` of the current sub-block, an image in the caller's array.
std::int32_t& arrayElement(std::span<std::int32_t> array, std::int32_t sector, std::int32_t i) {
  // The sum counts from 1, hence the index - 1 below. The check is against the whole array and not
  // the sector's own length, so MBFIND and MBPUT compare entry numbers with the sector lengths
  // themselves.
  const std::int32_t index = SBCUR.pointer(SectorKind::Integer, sector) + i;
  if (index < 1 || static_cast<std::size_t>(index) > array.size()) {
    ERRITM("SECTOR", sector);
    ERRITM("ELEMENT", i);
    services::ABTDMG("MB", "MBFIND", CURRTN.mb.view(), "MASTER BLOCK LAYOUT IS NOT VALID");
  }
  return array[static_cast<std::size_t>(index - 1)];
}

// The name as the master block compares it: its first 12 characters, blank-padded.
services::FixedText<kMasterNameLength> keyOf(std::string_view name) {
  // Names that agree in these leading characters reach the same entry.
  return services::FixedText<kMasterNameLength>(name.substr(0, kMasterNameLength));
}

[[noreturn]] void full(std::string_view routine) {
  services::ABTDMG("MB", routine, CURRTN.mb.view(), "MASTER BLOCK IS FULL");
}

}  // namespace

void MBFIND(std::int32_t len, std::span<std::int32_t> array, std::string_view name,
            std::int32_t& pos) {
  pos = 0;
  SBSETA(len, array);
  const std::int32_t type = SBCUR.header(sbhead::kBlockType);
  if (type != static_cast<std::int32_t>(BlockType::Master)) {
    ERRITM("BLK TYP", type);
    services::ABTDMG("MB", "MBFIND", CURRTN.mb.view(), "BLOCK IS NOT A MASTER BLOCK");
  }
  const auto key = keyOf(name);
  const std::int32_t used = arrayElement(array, 1, kUsedWord);
  // The used count comes from the image. The product is formed in 64 bits, so a huge count cannot
  // wrap round and pass the test.
  if (used > SBCUR.length(SectorKind::Integer, 3) ||
      std::int64_t{used} * kNameWords > SBCUR.length(SectorKind::Integer, 2)) {
    ERRITM("USED", used);
    services::ABTDMG("MB", "MBFIND", CURRTN.mb.view(), "MASTER BLOCK LAYOUT IS NOT VALID");
  }
  for (std::int32_t k = 1; k <= used; ++k) {
    services::FixedText<kMasterNameLength> stored;
    std::int32_t ierr = 0;
    const std::int32_t first = (k - 1) * kNameWords + 1;
    // The call is made for its bounds check on the last word of the name; its result is dropped,
    // and subspan below does no check of its own.
    arrayElement(array, 2, first + kNameWords - 1);  // the name lies in the image
    // The span counts from 0: with the sector pointer at 10 and k = 2, first is 4 and the name
    // starts at array index 13.
    const std::size_t at =
        static_cast<std::size_t>(SBCUR.pointer(SectorKind::Integer, 2) + first - 1);
    IWTOTX(stored, std::span<const std::int32_t>(array).subspan(at, kNameWords), kNameWords, ierr);
    if (stored == key) {
      pos = k;
      return;
    }
  }
}

void MBGET(std::int32_t len, std::span<std::int32_t> array, std::string_view name,
           std::int32_t& mbval, DiskPointer& dskptr) {
  CURRTN.mb.assign("MBGET");
  std::int32_t pos = 0;
  MBFIND(len, array, name, pos);
  if (pos == 0) {
    // An absent name reads as an empty pointer and 0 while there is still room to add it; in a
    // full block it is an error.
    if (arrayElement(array, 1, kUsedWord) >= arrayElement(array, 1, kCapacityWord)) {
      full("MBGET");
    }
    dskptr = emptyDiskPointer();
    mbval = 0;
    return;
  }
  SBGETA(len, array, 1, 1, pos, dskptr);
  mbval = arrayElement(array, 3, pos);
}

void MBPUT(std::int32_t len, std::span<std::int32_t> array, std::string_view name,
           std::int32_t mbval, const DiskPointer& dskptr) {
  CURRTN.mb.assign("MBPUT");
  std::int32_t pos = 0;
  MBFIND(len, array, name, pos);
  if (pos == 0) {
    const std::int32_t used = arrayElement(array, 1, kUsedWord);
    if (used >= arrayElement(array, 1, kCapacityWord) ||
        used >= SBCUR.length(SectorKind::Integer, 3)) {
      full("MBPUT");
    }
    pos = used + 1;
    SBPUTA(len, array, 1, 1, pos, dskptr);
    arrayElement(array, 1, kUsedWord) = pos;
    const std::int32_t first = (pos - 1) * kNameWords + 1;
    arrayElement(array, 2, first + kNameWords - 1);
    const std::size_t at =
        static_cast<std::size_t>(SBCUR.pointer(SectorKind::Integer, 2) + first - 1);
    std::int32_t ierr = 0;
    TXTOIW(keyOf(name).view(), array.subspan(at, kNameWords), kNameWords, ierr);
    arrayElement(array, 3, pos) = mbval;
    return;
  }
  // A known name keeps its entry: pointer and integer are overwritten, name and used count stay.
  SBPUTA(len, array, 1, 1, pos, dskptr);
  arrayElement(array, 3, pos) = mbval;
}

}  // namespace storage
