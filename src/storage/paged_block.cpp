// Paged blocks: growable arrays on disk of numbered entries of one element type, kept in
// pages of a fixed number of entries.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "services/services.hpp"
#include "storage/block_pages.hpp"
#include "storage/blocks.hpp"
#include "storage/core_store.hpp"
#include "storage/current_routine.hpp"
#include "storage/text_words.hpp"

namespace storage {
namespace {

using pages::element;
using services::ABTRPT;
using services::ERRITM;
using services::NOCORE;
using services::NODISK;

// Entry n of a paged block lies on a page found by division, and just that page need be in core.
// The entry routines check the request, make the page current through pageOf, then copy words
// between the caller and the core store. A store also raises the highest entry number and marks
// the page changed. FBPBEG must have opened the control area H before any entry is used; opening,
// paging and closing are done by the shared code in pages, which gets the sector layout from
// layoutOf.
constexpr std::int32_t kPagedBlockType = static_cast<std::int32_t>(BlockType::Paged);
constexpr std::int32_t kFirstType = static_cast<std::int32_t>(PagedType::Integer);
constexpr std::int32_t kLastType = static_cast<std::int32_t>(PagedType::Pointer);

// Indexed by type code less kFirstType, so the order here must follow the codes: type 4 takes the
// first text, type 9 the last.
constexpr std::array<std::string_view, 6> kWrongType = {
    "BLOCK IS NOT A PAGED INTEGER BLOCK",   "BLOCK IS NOT A PAGED REAL BLOCK",
    "BLOCK IS NOT A PAGED SINGLE BLOCK",    "BLOCK IS NOT A PAGED DOUBLE BLOCK",
    "BLOCK IS NOT A PAGED CHARACTER BLOCK", "BLOCK IS NOT A PAGED POINTER BLOCK"};

// ROUTINE is the routine that found the error, while CURRTN.fb holds the name last assigned. The
// entry routines therefore assign it before their first check.
[[noreturn]] void fail(std::string_view routine, std::string_view message) {
  ABTRPT("FB", routine, CURRTN.fb.view(), message);
}

std::string_view wrongType(std::int32_t type) {
  // There is no range check here: FBPBEG refuses other codes before it calls this, and checkEntry
  // passes the enumerators themselves.
  return kWrongType[static_cast<std::size_t>(type - kFirstType)];
}

// The one sector of a page of the open block H.
pages::PageLayout layoutOf(std::int32_t h) {
  pages::PageLayout layout;
  const std::int32_t pagsiz = element(h, pagectl::kPageSize);
  const std::int32_t entsiz = element(h, pagectl::kEntrySize);
  layout.blockType = BlockType::Plain;
  switch (static_cast<PagedType>(element(h, pagectl::kType))) {
    case PagedType::Integer:
      layout.integerSectors = 1;
      layout.integerLengths = {pagsiz * entsiz, 0};
      break;
    case PagedType::Real:
      layout.realLength = {pagsiz * entsiz};
      break;
    case PagedType::Single:
      layout.singleLength = {pagsiz * entsiz};
      break;
    case PagedType::Double:
      layout.doubleLength = {pagsiz * entsiz};
      break;
    case PagedType::Text:
      layout.integerSectors = 1;
      // Text is sized by its packed words and not its characters: 10 entries of 6 characters take
      // 2 words each, so 20 words a page.
      layout.integerLengths = {pagsiz * element(h, pagectl::kNameWords), 0};
      break;
    case PagedType::Pointer:
      layout.pointerSectors = 1;
      layout.pointerLengths = {pagsiz, 0};
      // Nine words for each pointer, the same stride FBPPNT uses to find an entry.
      layout.pointerSizes = {9, 0};
      break;
  }
  return layout;
}

// The common checks of the entry operations.
void checkEntry(std::string_view routine, std::int32_t opt, std::int32_t h, PagedType type) {
  if (opt != 1 && opt != 2) {
    ERRITM("OPTION", opt);
    fail(routine, "INVALID PAGE OPTION");
  }
  // This must come before the type test, which already reads through H.
  if (h == NOCORE) fail(routine, "PAGE CONTROL AREA DOES NOT EXIST");
  if (element(h, pagectl::kType) != static_cast<std::int32_t>(type)) {
    ERRITM("PAG TYP", element(h, pagectl::kType));
    fail(routine, wrongType(static_cast<std::int32_t>(type)));
  }
}

void checkEntryNumber(std::string_view routine, std::int32_t entry) {
  if (entry < 1) {
    ERRITM("ENTRY", entry);
    fail(routine, "ENTRY NUMBER NEGATIVE OR ZERO");
  }
}

// Makes the page of ENTRY current and returns the entry's slot (from 0).
std::int32_t pageOf(std::int32_t h, std::int32_t entry) {
  const std::int32_t pagsiz = element(h, pagectl::kPageSize);
  // Rounding up gives the page, counted from 1. With 10 entries a page, entry 20 is on page 2 in
  // slot 9, and entry 21 on page 3 in slot 0.
  FBPAGI(h, (entry + pagsiz - 1) / pagsiz);
  return (entry - 1) % pagsiz;
}

void noteStored(std::int32_t h, std::int32_t entry) {
  // Entries may be stored out of order. Storing entry 12 when the highest was 5 makes it 12, and
  // reads of 6 to 11 then go to their pages instead of getting the empty answer.
  element(h, pagectl::kEntries) = std::max(element(h, pagectl::kEntries), entry);
  element(h, pagectl::kChanged) = 1;
}

}  // namespace

void FBPCHK(std::int32_t h) {
  if (h == NOCORE) fail("FBPCHK", "PAGE CONTROL AREA DOES NOT EXIST");
  const std::int32_t type = element(h, pagectl::kType);
  if (type < kFirstType || type > kLastType) {
    ERRITM("PAG TYP", type);
    fail("FBPCHK", "BLOCK IS NOT A PAGED BLOCK");
  }
}

// The layout is worked out afresh from the control area at each call, so it follows the type and
// sizes stored there.
void FBPAGI(std::int32_t h, std::int32_t page) { pages::makeCurrent(h, page, layoutOf(h)); }

void FBPWBK(std::int32_t h) { pages::writeCurrentPage(h); }

void FBPFRE(std::int32_t& h) { pages::closeDropping(h); }

// A pointer whose address is NODISK asks for a new block, any other for the existing one it names;
// STATUS tells which was done. MP and the size check matter for a new block alone.
void FBPBEG(std::int32_t type, std::int32_t entsiz, std::int32_t pagsiz, std::int32_t mp,
            std::int32_t& h, const DiskPointer& dskptr, std::int32_t& status) {
  CURRTN.fb.assign("FBPBEG");
  if (h != NOCORE) fail("FBPBEG", "PAGE CONTROL AREA ALREADY EXISTS");
  // A type outside 4-9 is refused for an existing block as for a new one.
  if (type < kFirstType || type > kLastType) {
    ERRITM("TYP", type);
    fail("FBPBEG", "TYPE IS NOT VALID");
  }
  // Four characters to a word, rounded up: 5 characters need 2 words, 4 need 1. Types other than
  // text have 0.
  const std::int32_t nw = type == static_cast<std::int32_t>(PagedType::Text) ? (entsiz + 3) / 4 : 0;

  std::int32_t top = NOCORE;
  std::int32_t topLength = 0;
  pages::StoredHeader header{};
  if (dp(dskptr, dpword::kAddress) == NODISK) {
    status = kOpenedNew;
    // A pointer block's entries are disk pointers whatever its entry size says.
    const bool sized = type != static_cast<std::int32_t>(PagedType::Pointer);
    if ((sized && entsiz < 1) || pagsiz < 1 || mp < 1) {
      ERRITM("ENT SIZ", entsiz);
      ERRITM("PAG SIZ", pagsiz);
      ERRITM("PAGES", mp);
      fail("FBPBEG", "SIZE IS NOT VALID");
    }
    pages::buildTop(BlockType::Paged, mp, topLength, top);
    // Filled by position, so a change to the order of the StoredHeader fields must be matched
    // here.
    header = {type, 0, 0, 0, 0, entsiz, pagsiz, mp, nw};
  } else {
    status = kOpenedExisting;
    const pages::StoredKind kind{kPagedBlockType, "BLOCK IS NOT A PAGED BLOCK", type,
                                 wrongType(type), "PAGED BLOCK HEADER IS NOT VALID"};
    header = pages::readStoredTop("FBPBEG", kind, dskptr, topLength, top);
    pages::checkStoredSize("FBPBEG", header, pagectl::kEntrySize, entsiz,
                           "ENTRY LENGTHS DO NOT MATCH", top);
    pages::checkStoredSize("FBPBEG", header, pagectl::kPageSize, pagsiz,
                           "PAGE LENGTHS DO NOT MATCH", top);
    pages::checkStoredCounts("FBPBEG", "PAGED BLOCK HEADER IS NOT VALID", header, nw, dskptr, top);
  }

  // Both branches arrive with header, top and topLength set. The layout goes in as a function
  // because it can be computed only from an H that is open.
  pages::openControl(h, header, topLength, top, status == kOpenedNew, dskptr, layoutOf);
}

void FBPPNT(std::int32_t opt, std::int32_t h, std::int32_t entry, DiskPointer& dskptr) {
  CURRTN.fb.assign("FBPPNT");
  checkEntry("FBPPNT", opt, h, PagedType::Pointer);
  checkEntryNumber("FBPPNT", entry);
  // A read past the highest stored entry is answered without touching a page. A store there is
  // allowed, and is how the block grows.
  if (opt == 1 && entry > element(h, pagectl::kEntries)) {
    dskptr = emptyDiskPointer();
    return;
  }
  const std::int32_t start = element(h, pagectl::kPageData) + 9 * pageOf(h, entry);
  if (opt == 1) {
    // Pointer words count from 1: slot 2 has start 18 words past the page data and covers words 19
    // to 27.
    for (std::int32_t k = 1; k <= 9; ++k) dp(dskptr, k) = CORSTO[start + k];
    return;
  }
  noteStored(h, entry);
  for (std::int32_t k = 1; k <= 9; ++k) CORSTO[start + k] = dp(dskptr, k);
}

void FBPCHR(std::int32_t opt, std::int32_t h, std::int32_t entry, std::int32_t nchr,
            std::span<char> text) {
  CURRTN.fb.assign("FBPCHR");
  checkEntry("FBPCHR", opt, h, PagedType::Text);
  const std::int32_t entsiz = element(h, pagectl::kEntrySize);
  if (nchr != entsiz) {
    ERRITM("FIL SIZ", entsiz);
    ERRITM("ARR SIZ", nchr);
    fail("FBPCHR", "CHARACTER SIZES DO NOT MATCH");
  }
  checkEntryNumber("FBPCHR", entry);
  // A caller's buffer shorter than NCHR is filled or read only as far as it goes.
  const std::span<char> field = text.first(std::min(text.size(), static_cast<std::size_t>(nchr)));
  if (opt == 1 && entry > element(h, pagectl::kEntries)) {
    services::blankText(field);
    return;
  }
  const std::int32_t nw = element(h, pagectl::kNameWords);
  // With 2 words an entry, slot 3 starts 6 words in and takes words 7 and 8, which is why the
  // transfers use start + 1.
  const std::int32_t start = element(h, pagectl::kPageData) + nw * pageOf(h, entry);
  std::int32_t ierr = 0;
  if (opt == 1) {
    IWTOTX(field, CORSTO.words(start + 1, nw), nw, ierr);
    return;
  }
  // Marked after pageOf has run, so the mark is set while this entry's page is the current one.
  noteStored(h, entry);
  TXTOIW(services::viewOf(field), CORSTO.words(start + 1, nw), nw, ierr);
}

void FBPEND(std::int32_t& h, DiskPointer& dskptr) {
  // FBPCHK is handed over as a function, so the shared closing code can apply this block kind's
  // own test to H.
  pages::endChecked("FBPEND", FBPCHK, h, dskptr);
}

void FBPCLR(std::int32_t& h) { pages::clearChecked("FBPCLR", FBPCHK, h); }

}  // namespace storage
