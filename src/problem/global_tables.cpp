// Global tables GOM, BP, NC and RG of the problem database.
#include <algorithm>
#include <array>
#include <cstdint>

#include "problem/database.hpp"
#include "problem/entity_contexts.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"

namespace problem {
namespace {

using services::NOCORE;

// The 20 is the name length and has to agree with the FixedText<20> buffer that DBWGM1 passes to
// FBINUM.
constexpr IndexShape kGomIndex{6, 20, 1, 100, 2};
constexpr IndexShape kBpIndex{6, 12, 0, 10, 2};
constexpr IndexShape kNcIndex{6, 12, 1, 20, 5};
constexpr IndexShape kRgIndex{6, 12, 0, 10, 1};

// Words of a GOM entry's core area before its sub-block.
constexpr std::int32_t kGomHeadWords = 16;
// Word numbers count from the start of the area, 16 words below the sub-block. The nine pointer
// words are therefore 7 to 15 and end directly before the sub-block.
constexpr std::int32_t kGomChangeWord = 4;
constexpr std::int32_t kGomLengthWord = 6;
constexpr std::int32_t kGomPointerWord = 7;

// The effective BP values when the stored ones are missing.
constexpr std::array<std::int32_t, 7> kBpIntegerDefaults{3, 3, 1, 0, 2, 2, 0};
constexpr std::array<double, 2> kBpRealDefaults{1.0, 98.0};
constexpr std::string_view kNoBpEntry = "$NONAME";

}  // namespace

// ---------------------------------------------------------------------------------------
// GOM
// ---------------------------------------------------------------------------------------

void DBRGOM(std::int32_t mblen, MasterBlock mb) {
  GomTable& gom = DBHNDL.gom;
  readShortcut(mblen, mb, "GOM", gom.shortcut);
  openIndex(gom.index, kGomIndex, gom.shortcut.pointerAt(1));
  // No entry counts as held in core after the open; DBWGM1 tests the loaded flag before it touches
  // an entry's core address.
  gom.count = 0;
  gom.loaded.fill(0);
}

// Writes back and frees the entries named by the first N elements of writeOrder, which the caller
// fills beforehand. N above kGomEntries is cut to it, and N below 1 does nothing.
void DBWGM1(std::int32_t n) {
  GomTable& gom = DBHNDL.gom;
  for (std::int32_t k = 1; k <= std::min(n, kGomEntries); ++k) {
    const std::int32_t e = gom.writeOrder(static_cast<std::size_t>(k));
    if (e < 1 || e > kGomEntries) continue;
    const auto entry = static_cast<std::size_t>(e);
    // This also covers an entry listed twice: the first pass clears its flag, so its area is not
    // freed again.
    if (gom.loaded(entry) == 0) continue;
    // The core address points at the sub-block, so the area begins 16 words earlier: with core
    // 1016 the area is 1000, the change word 1004 and the pointer words 1007 to 1015.
    std::int32_t area = gom.core(entry) - kGomHeadWords;
    // An entry whose change word is 0 or less is freed without being written.
    if (storage::CORSTO[area + kGomChangeWord] > 0) {
      storage::DiskPointer pointer{};
      for (std::int32_t w = 1; w <= 9; ++w) {
        storage::dp(pointer, w) = storage::CORSTO[area + kGomPointerWord + w - 1];
      }
      std::int32_t status = 0;
      storage::SBWTC(storage::CORSTO[area + kGomLengthWord], gom.core(entry), pointer, status);
      if (status == storage::kPointerChanged) {
        // The entry takes its moved pointer; its name and data word stay.
        services::FixedText<20> name;
        std::array<std::int32_t, 1> data{};
        storage::DiskPointer old{};
        std::int32_t got = 0;
        // Mode 1 fetches the name and data word that mode 2 must hand back. The former disk
        // pointer goes into its own variable, so the new one from SBWTC is not overwritten.
        storage::FBINUM(1, gom.index, gom.entry(entry), name, old, data, got);
        storage::FBINUM(2, gom.index, gom.entry(entry), name, pointer, data, got);
      }
    }
    // The area is freed from its head, not from the sub-block address, and only after the write
    // that still needs both.
    storage::CMFREI(area);
    gom.loaded(entry) = 0;
  }
}

void DBWGOM(std::int32_t mblen, MasterBlock mb) {
  GomTable& gom = DBHNDL.gom;
  // The identity order makes DBWGM1 visit every entry; whatever order was there before is lost.
  for (std::int32_t e = 1; e <= kGomEntries; ++e) {
    gom.writeOrder(static_cast<std::size_t>(e)) = e;
  }
  // Entries go first because a moved sub-block changes its index entry, which must happen while
  // the index is still open.
  DBWGM1(kGomEntries);
  closeIndex(gom.index, gom.shortcut.pointerAt(1));
  gom.shortcut.masterValue = 1;
  writeShortcut(mblen, mb, "GOM", gom.shortcut);
}

// ---------------------------------------------------------------------------------------
// BP
// ---------------------------------------------------------------------------------------

void DBLBP() {
  BpTable& bp = DBHNDL.bp;
  BpValues& values = DBGLOB.bpvals;
  // Defaults go in first, so every early exit below leaves usable values.
  for (std::size_t k = 1; k <= kBpIntegerDefaults.size(); ++k) {
    values.integers(k) = kBpIntegerDefaults[k - 1];
  }
  for (std::size_t k = 1; k <= kBpRealDefaults.size(); ++k) values.reals(k) = kBpRealDefaults[k - 1];
  // A table without its value sub-block keeps the defaults.
  if (!bp.values.held()) return;
  // Makes this sub-block the current one; the sector lookups below read its layout through SBCUR.
  storage::SBSETC(bp.values.length, bp.values.core);
  const auto& current = storage::SBCUR;
  const auto sector = [&](storage::SectorKind kind, std::int32_t s) {
    return current.count(kind) >= s ? current.pointer(kind, s) : NOCORE;
  };
  const std::int32_t stored = sector(storage::SectorKind::Integer, 1);
  const std::int32_t effective = sector(storage::SectorKind::Integer, 2);
  const std::int32_t storedReals = sector(storage::SectorKind::Real, 1);
  const std::int32_t effectiveReals = sector(storage::SectorKind::Real, 2);
  for (std::int32_t k = 1; k <= 7; ++k) {
    // A short sector ends the loop: with five stored integers, values 6 and 7 keep their defaults
    // 2 and 0.
    if (stored == NOCORE || current.length(storage::SectorKind::Integer, 1) < k) break;
    // Sector pointers address the word before element 1, hence the offset K with K starting at 1.
    const std::int32_t value = storage::CORSTO[stored + k];
    const std::int32_t chosen =
        value == services::IMISS ? kBpIntegerDefaults[static_cast<std::size_t>(k - 1)] : value;
    // The chosen value goes to sector 2 while sector 1 keeps its missing marker. A missing third
    // integer, for example, gives 1 here and stays IMISS in the stored sector.
    if (effective != NOCORE && current.length(storage::SectorKind::Integer, 2) >= k) {
      storage::CORSTO[effective + k] = chosen;
    }
    values.integers(static_cast<std::size_t>(k)) = chosen;
  }
  for (std::int32_t k = 1; k <= 2; ++k) {
    if (storedReals == NOCORE || current.length(storage::SectorKind::Real, 1) < k) break;
    const double value = storage::CORSTO.real(storedReals + k);
    // Reals count as missing at or below RMISS, whereas an integer must equal IMISS exactly.
    const double chosen =
        value <= services::RMISS ? kBpRealDefaults[static_cast<std::size_t>(k - 1)] : value;
    if (effectiveReals != NOCORE && current.length(storage::SectorKind::Real, 2) >= k) {
      storage::CORSTO.setReal(effectiveReals + k, chosen);
    }
    values.reals(static_cast<std::size_t>(k)) = chosen;
  }
}

void DBRBP(std::int32_t mblen, MasterBlock mb, std::int32_t /*opt*/) {
  BpTable& bp = DBHNDL.bp;
  readShortcut(mblen, mb, "BP", bp.shortcut);
  readHeld(bp.values, bp.shortcut.pointerAt(2));
  // Needs the value sub-block already in core; otherwise DBLBP would leave only the defaults.
  DBLBP();
  openIndex(bp.index, kBpIndex, bp.shortcut.pointerAt(1));
  bp.second = HeldBlock{};
  bp.currentEntry.assign(kNoBpEntry);
}

void DBWBP(std::int32_t mblen, MasterBlock mb) {
  BpTable& bp = DBHNDL.bp;
  // The sub-block and the index are written before the shortcut, since both may change the
  // pointers that the shortcut stores.
  writeHeld(bp.values, bp.shortcut.pointerAt(2));
  releaseHeld(bp.second);
  closeIndex(bp.index, bp.shortcut.pointerAt(1));
  writeShortcut(mblen, mb, "BP", bp.shortcut);
}

// Gives up the table without writing: both held blocks and the index are dropped, and the shortcut
// is left alone.
void DBXBP() {
  BpTable& bp = DBHNDL.bp;
  releaseHeld(bp.values);
  releaseHeld(bp.second);
  clearIndex(bp.index);
}

// ---------------------------------------------------------------------------------------
// NC
// ---------------------------------------------------------------------------------------

void DBRNC(std::int32_t mblen, MasterBlock mb, std::int32_t opt) {
  NcTable& nc = SLOTCT.nc;
  readShortcut(mblen, mb, "NC", nc.shortcut);
  openIndex(nc.index, kNcIndex, nc.shortcut.pointerAt(1));
  createSlots(nc.slots, 2, 2, 20, opt);
  // SPCUR outlives a problem, so an item number left by an earlier one is cleared here.
  SPCUR.item = 0;
}

// Brings the index up to date from the slots without closing it.
void DBHNC() { writeBackSlots(SLOTCT.nc.index, SLOTCT.nc.slots); }

void DBWNC(std::int32_t mblen, MasterBlock mb) {
  NcTable& nc = SLOTCT.nc;
  // Slot contents must reach the index before it is closed and its pointer goes into the shortcut.
  DBHNC();
  closeIndexWithSlots(nc.index, nc.slots, nc.shortcut.pointerAt(1));
  writeShortcut(mblen, mb, "NC", nc.shortcut);
}

void DBXNC() {
  NcTable& nc = SLOTCT.nc;
  // DBHNC is not called here, so changes still in the slots are not written back.
  clearIndexWithSlots(nc.index, nc.slots);
}

// ---------------------------------------------------------------------------------------
// RG
// ---------------------------------------------------------------------------------------

void DBRRG(std::int32_t mblen, MasterBlock mb, std::int32_t /*opt*/) {
  RgTable& rg = DBHNDL.rg;
  readShortcut(mblen, mb, "RG", rg.shortcut);
  // Both indexes share one shape; array element 0 belongs to pointer 1 and element 1 to pointer 2,
  // a pairing DBWRG must repeat.
  openIndex(rg.indexes[0], kRgIndex, rg.shortcut.pointerAt(1));
  openIndex(rg.indexes[1], kRgIndex, rg.shortcut.pointerAt(2));
}

void DBWRG(std::int32_t mblen, MasterBlock mb) {
  RgTable& rg = DBHNDL.rg;
  closeIndex(rg.indexes[0], rg.shortcut.pointerAt(1));
  closeIndex(rg.indexes[1], rg.shortcut.pointerAt(2));
  writeShortcut(mblen, mb, "RG", rg.shortcut);
}

}  // namespace problem
