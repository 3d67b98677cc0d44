// The special-property store: SSPPTR and SPRDV2 (the store and its value blocks, built,
// read and written), SPPTRG (the store of the current method set in core), SPRDV1 (an entry
// by key), SPCMPV (a property's blending data with its value block, cached), the release of
// the copies and caches when a method set is loaded, and SPKEYV (a property of a named
// stream).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "methods/methods.hpp"
#include "methods/slots.hpp"
#include "problem/component_data.hpp"
#include "problem/streams.hpp"
#include "services/damaged_data.hpp"
#include "services/kept_values.hpp"
#include "services/run_options.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "streamprops/inspection_blending.hpp"
#include "streamprops/kept_resets.hpp"
#include "streamprops/property_internal.hpp"
#include "streamprops/streamprops.hpp"
#include "thermo/phase/slots.hpp"

namespace streamprops {

// Holds one store copy for each property type. A copy whose pointer is NOCORE is not held, and the
// sector positions in it may be used only while the pointer is set.
StorePointers SSPTRS;
// Value blocks stay in core here between calls of SPCMPV. Inspection blocks are found by property
// number, user blocks by the entry number in the store.
ValueBlockCaches SPBLWK;

namespace {

using services::NOCORE;
using storage::CORSTO;
using storage::SBCUR;
using storage::SectorKind;

constexpr std::int32_t kTraceSwitch = 53;
constexpr std::int32_t kTraceLevel = 10;
// Entry e of a pointer sector takes words 9(e - 1) + 1 to 9e, so the second entry starts at word
// 10.
constexpr std::int32_t kPointerEntryWords = 9;
// Within that sector the entry number is the property type itself, so each type has its own store
// on disk.
constexpr std::int32_t kStorePointerSector = 1;  // of the method-set data block
constexpr std::int32_t kBlankWord = 0x20202020;  // four blanks
constexpr std::int32_t kSoft = 1;
constexpr std::int32_t kKinematicViscosity = 1;
// Integer sector 1 is the header. Of the four real sectors, the second and fourth have one value
// per component, which is why SPCMPV tests just those two lengths.
constexpr std::int32_t kValueIntegerSectors = 2;
constexpr std::int32_t kValueRealSectors = 4;
// Properties 54-58 are answered by the thermodynamic routines, not by blending.
constexpr std::int32_t kFirstThermodynamic = 54;

// The composition SPKEYV blends, kept so that a warm call allocates nothing; every problem
// open frees it.
std::vector<double> keyedComposition;
// The upper bound applies only to an index that was looked up from a key; a user property with a
// number from 54 to 58 is still blended.
constexpr std::int32_t kLastThermodynamic = 58;

// Any type other than kInspection gets the user capacity, so callers check the type with validType
// first.
std::int32_t capacity(std::int32_t ityp) {
  return ityp == kInspection ? kInspectionProperties : kUserProperties;
}

bool validType(std::int32_t ityp) { return ityp == kInspection || ityp == kUser; }

void trace(const std::string& line) { services::RPLINE(line); }

bool tracing() { return services::GDPOPT.diagnosticSwitch(kTraceSwitch) >= kTraceLevel; }

std::string_view optionLabel(std::int32_t iopt) {
  switch (static_cast<StoreOption>(iopt)) {
    case StoreOption::Initialize:
      return "INITIALIZE";
    case StoreOption::Read:
      return "READ";
    case StoreOption::Write:
      return "WRITE";
    case StoreOption::Clear:
      return "SET ALL ENTRIES TO 0";
  }
  return "";
}

// The label is printed with an explicit length because a string_view need not end in a null
// character. Text beyond 79 characters is cut off by snprintf.
std::string numbered(std::string_view label, std::int32_t value) {
  char text[80];
  std::snprintf(text, sizeof text, "%.*s %d", static_cast<int>(label.size()), label.data(), value);
  return text;
}

// The disk pointer of entry N of disk-pointer sector S of the sub-block at (LEN, P).
storage::DiskPointer pointerOf(std::int32_t len, std::int32_t p, std::int32_t s, std::int32_t n) {
  storage::DiskPointer dp{};
  storage::SBGETC(len, p, s, n, 0, dp);
  return dp;
}

// Both tests are needed before a read: an address may be the NODISK marker, or zero or negative,
// and neither leads to a block.
bool namesBlock(const storage::DiskPointer& dp) {
  const std::int32_t address = storage::dp(dp, storage::dpword::kAddress);
  return address != services::NODISK && address > 0;
}

// The store of type ITYP as SBCUR describes it, checked for the sectors and words that the
// readers use; an impossible shape stops the run.
void recordStore(std::int32_t ityp, std::int32_t numsp) {
  StoreCopy& c = SSPTRS.type(ityp);
  // The sectors must hold the full capacity of the type even when fewer entries are in use, and
  // more when the count exceeds that capacity.
  const std::int32_t m = std::max(capacity(ityp), numsp);
  bool valid = SBCUR.count(SectorKind::Integer) >= store::kIntegerSectors &&
               SBCUR.count(SectorKind::Real) >= store::kRealSectors &&
               SBCUR.count(SectorKind::Pointer) >= store::kPointerSectors;
  // Lengths are asked for only after the sector counts have passed, so no length is taken of a
  // sector the block does not have.
  if (valid) {
    valid = SBCUR.length(SectorKind::Integer, store::kHeader) >= store::kHeaderWords;
    // This covers the sectors with one word per entry. The text sectors start at kFirstText and
    // have several words per entry, so they lie outside the loop.
    for (std::int32_t k = store::kKey; k < store::kFirstText && valid; ++k) {
      valid = SBCUR.length(SectorKind::Integer, k) >= m;
    }
    for (std::int32_t k = 1; k <= store::kRealSectors && valid; ++k) {
      valid = SBCUR.length(SectorKind::Real, k) >= m;
    }
    for (std::int32_t k = 1; k <= store::kPointerSectors && valid; ++k) {
      valid = SBCUR.length(SectorKind::Pointer, k) >= m &&
              SBCUR.entrySizes(1)(static_cast<std::size_t>(k)) == kPointerEntryWords;
    }
  }
  // The type and entry count are handed over before the stop so that they go with its message.
  // Positions are recorded only past this point, never from a bad shape.
  if (!valid) {
    services::ERRITM("TYPE", ityp);
    services::ERRITM("ENTRIES", numsp);
    services::ABTDMG("SP", "SSPPTR", "SPPTRG", "SPECIAL-PROPERTY STORE HAS AN INVALID SHAPE");
  }
  // Sectors count from 1 and the arrays from 0, hence k - 1. The recorded position is the word
  // before the sector's first, so entry e is read at position + e.
  for (std::int32_t k = 1; k <= store::kIntegerSectors; ++k) {
    c.integers[static_cast<std::size_t>(k - 1)] = SBCUR.pointer(SectorKind::Integer, k);
  }
  for (std::int32_t k = 1; k <= store::kRealSectors; ++k) {
    c.reals[static_cast<std::size_t>(k - 1)] = SBCUR.pointer(SectorKind::Real, k);
  }
  for (std::int32_t k = 1; k <= store::kPointerSectors; ++k) {
    c.pointers[static_cast<std::size_t>(k - 1)] = SBCUR.pointer(SectorKind::Pointer, k);
  }
}

// The value block that SBCUR describes, checked for its six sectors.
ValueBlockSectors valueSectors() {
  // The counts come first because the header length in the last test may be asked for only when an
  // integer sector exists.
  if (SBCUR.count(SectorKind::Integer) < kValueIntegerSectors ||
      SBCUR.count(SectorKind::Real) < kValueRealSectors ||
      SBCUR.length(SectorKind::Integer, 1) < store::kHeaderWords) {
    services::ABTDMG("SP", "SPRDV2", "SPCMPV", "SPECIAL-PROPERTY VALUE BLOCK HAS AN INVALID SHAPE");
  }
  ValueBlockSectors s;
  for (std::int32_t k = 1; k <= kValueIntegerSectors; ++k) {
    s.integers[static_cast<std::size_t>(k - 1)] = SBCUR.pointer(SectorKind::Integer, k);
  }
  for (std::int32_t k = 1; k <= kValueRealSectors; ++k) {
    s.reals[static_cast<std::size_t>(k - 1)] = SBCUR.pointer(SectorKind::Real, k);
    // The lengths are kept beside the positions because SBCUR will describe another block by the
    // time SPCMPV compares them with the component count.
    s.realLengths[static_cast<std::size_t>(k - 1)] = SBCUR.length(SectorKind::Real, k);
  }
  return s;
}

// The number of entries in use of the loaded store ITYP.
std::int32_t entriesInUse(const StoreCopy& c) { return CORSTO[c.integers[store::kHeader - 1] + 1]; }

// Resetting the block after the release puts its pointer back to NOCORE, so a second call for the
// same block frees nothing.
void freeBlock(CachedValueBlock& b) {
  if (b.pointer != NOCORE) storage::CMFREI(b.pointer);
  b = CachedValueBlock{};
}

// The slots through which the phase-property layer reaches the store.
void slotLoad(std::int32_t type, std::int32_t& ierr) { SPPTRG(type, ierr); }

void slotValues(std::int32_t type, std::int32_t iprop, phase::StoreEntry& entry,
                std::int32_t& ierr) {
  PropertyBlend blend;
  SPCMPV(type, iprop, blend, ierr);
  // On failure the caller's entry is left as it came, although the local blend may already be
  // partly filled.
  if (ierr != 0) return;
  entry = {blend.basis, blend.flag, blend.method, blend.r1, blend.r2, blend.values1, blend.values2};
}

// A new problem has a new core store: nothing of the old one is held.

}  // namespace

// Reset by every problem open (registered by the layer's install, kept_resets.hpp).
void kept_values::specialPropertyStore() {
  keyedComposition = {};
  INITBL();
}

// Forgets the copies and cached blocks without giving their areas back. That suits a core store
// that has been replaced; while the areas are still live, releaseStores is the one to use, or they
// would stay allocated with nothing pointing to them.
void INITBL() {
  SSPTRS = {};
  SPBLWK = {};
}

// Works on the store of one type according to IOPT, with ierr 1 for a bad type, an unknown option
// or a failed storage call. Initialize and Read record the sector positions in SSPTRS but not the
// copy's own length and pointer; SPPTRG sets those once its read has succeeded, and until then the
// lookups treat the store as not loaded.
void SSPPTR(std::int32_t& numsp, std::int32_t ityp, std::int32_t iopt, std::int32_t& icblnl,
            std::int32_t& icbptl, std::int32_t icblen, std::int32_t icbpnt, std::int32_t& ierr) {
  // The switch is read once, so the entry and leaving traces are governed by the same answer.
  const bool traced = tracing();
  if (traced) {
    trace(numbered(" ENTERED SSPPTR - NUMSP =", numsp) + numbered(" ITYP=", ityp) +
          numbered(" IOPT=", iopt) + " " + std::string(optionLabel(iopt)));
    trace(ityp == kInspection ? " GENERIC PROPERITIES" : " USER PROPERITIES");
    trace(numbered(" PARENT BLOCK LENGTH     = ICBLEN =", icblen));
    trace(numbered(" PARENT BLOCK POINTER    = ICBPNT =", icbpnt));
  }
  ierr = 0;
  if (!validType(ityp)) {
    ierr = 1;
    return;
  }
  switch (static_cast<StoreOption>(iopt)) {
    case StoreOption::Initialize: {
      // At least the full capacity is laid out, so a store started with numsp 0 still has room for
      // every entry of its type.
      const std::int32_t m = std::max(capacity(ityp), numsp);
      const std::array<std::int32_t, store::kPointerSectors> pointerLengths{m, m};
      const std::array<std::int32_t, store::kPointerSectors> entrySizes{kPointerEntryWords,
                                                                        kPointerEntryWords};
      // The header comes first, then seven sectors with one word per entry, then two text sectors
      // with kTextWords words per entry. recordStore and the fill below rely on this order.
      const std::array<std::int32_t, store::kIntegerSectors> integerLengths{
          store::kHeaderWords, m, m, m, m, m, m, m, store::kTextWords * m, store::kTextWords * m};
      const std::array<std::int32_t, store::kRealSectors> realLengths{m, m};
      storage::SubBlockSpec spec;
      spec[SectorKind::Pointer] = {pointerLengths, entrySizes};
      spec[SectorKind::Integer] = {integerLengths, {}};
      spec[SectorKind::Real] = {realLengths, {}};
      // Length 0 and NOCORE go in because there is no block yet; SBMLTC returns those of the one
      // it makes.
      icblnl = 0;
      icbptl = NOCORE;
      storage::SBMLTC(icblnl, icbptl, kSoft, ierr, spec);
      if (ierr != 0) {
        ierr = 1;
        break;
      }
      // Must come straight after the block is made, while SBCUR still describes it, and before the
      // fill, which finds its words through the positions recorded here.
      recordStore(ityp, numsp);
      const StoreCopy& c = SSPTRS.type(ityp);
      const auto word = [&](std::int32_t sector, std::int32_t k) -> std::int32_t& {
        return CORSTO[c.integers[static_cast<std::size_t>(sector - 1)] + k];
      };
      // Header word 1 is the count that a later Read and entriesInUse rely on.
      word(store::kHeader, 1) = numsp;
      word(store::kHeader, 2) = numsp;
      word(store::kHeader, 3) = 0;
      // One cleared disk pointer is copied into both pointer sectors of every entry, so that no
      // entry begins with leftover core words as its address.
      storage::DiskPointer empty{};
      storage::SBDPCL(empty);
      // Runs to m and not to numsp, so the spare entries are defined as well and can be taken into
      // use later.
      for (std::int32_t e = 1; e <= m; ++e) {
        word(store::kKey, e) = 0;
        word(store::kMethod, e) = 0;
        word(store::kBasis, e) = 0;
        word(store::kFirstMissing, e) = services::IMISS;
        word(store::kFirstMissing + 1, e) = services::IMISS;
        word(store::kFirstZero, e) = 0;
        word(store::kFirstZero + 1, e) = 0;
        for (std::int32_t w = 1; w <= store::kTextWords; ++w) {
          // Text is packed entry after entry: the words of entry 2 start right behind the
          // kTextWords words of entry 1.
          word(store::kFirstText, store::kTextWords * (e - 1) + w) = kBlankWord;
          word(store::kFirstText + 1, store::kTextWords * (e - 1) + w) = kBlankWord;
        }
        CORSTO.setReal(c.reals[0] + e, 0.0);
        CORSTO.setReal(c.reals[1] + e, 0.0);
        for (std::int32_t s = 0; s < store::kPointerSectors; ++s) {
          for (std::int32_t w = 1; w <= kPointerEntryWords; ++w) {
            CORSTO[c.pointers[static_cast<std::size_t>(s)] + kPointerEntryWords * (e - 1) + w] =
                storage::dp(empty, w);
          }
        }
      }
      break;
    }
    case StoreOption::Read: {
      // The parent block is the method set's data block, and the type picks the entry in its
      // store-pointer sector.
      const storage::DiskPointer dp = pointerOf(icblen, icbpnt, kStorePointerSector, ityp);
      storage::SBRDC(icblnl, icbptl, dp, ierr);
      if (ierr != 0) {
        ierr = 1;
        break;
      }
      // A header too short to hold the count gives -1 and is refused below together with a
      // negative count, instead of reading a word outside the sector.
      const std::int32_t entries = SBCUR.length(SectorKind::Integer, store::kHeader) >= 1
                                       ? CORSTO[SBCUR.pointer(SectorKind::Integer, 1) + 1]
                                       : -1;
      if (entries < 0) {
        services::ERRITM("TYPE", ityp);
        services::ABTDMG("SP", "SSPPTR", "SPPTRG", "SPECIAL-PROPERTY STORE HAS AN INVALID SHAPE");
      }
      recordStore(ityp, entries);
      // The count goes back to the caller only after recordStore has accepted a shape that can
      // hold that many entries.
      numsp = entries;
      break;
    }
    case StoreOption::Write: {
      storage::DiskPointer dp = pointerOf(icblen, icbpnt, kStorePointerSector, ityp);
      std::int32_t moved = 0;
      storage::SBWTC(icblnl, icbptl, dp, moved);
      // A write may place the block elsewhere. The parent must then receive the new disk pointer,
      // or a later Read through it would go to the old place.
      if (moved == storage::kPointerChanged) {
        storage::SBPUTC(icblen, icbpnt, kStorePointerSector, ityp, 0, dp);
      }
      break;
    }
    case StoreOption::Clear:
      break;
    default:
      ierr = 1;
      break;
  }
  if (traced) {
    trace(numbered(" LOCAL CORE BLOCK LENGTH = ICBLNL =", icblnl));
    trace(numbered(" LOCAL BLOCK POINTER     = ICBPTL =", icbptl));
    trace(numbered(" LEAVING SSPPTR - NUMSP =", numsp));
  }
}

// Brings the store of the current method set into core unless it is already held. It needs a
// current set with its data block in core and a disk pointer that names a store, else ierr is 1.
// SPRDV1, SPCMPV and the reads and writes of SPRDV2 find nothing until this has succeeded.
void SPPTRG(std::int32_t ityp, std::int32_t& ierr) {
  ierr = 0;
  const problem::MethodSetControl& control = methods::THCTL;
  if (!validType(ityp) || control.currentSet < 1 || control.blockArea == NOCORE) {
    ierr = 1;
    return;
  }
  const storage::DiskPointer dp =
      pointerOf(control.blockLength, control.blockArea, kStorePointerSector, ityp);
  if (!namesBlock(dp)) {
    ierr = 1;
    return;
  }
  StoreCopy& c = SSPTRS.type(ityp);
  // A held copy is used again without reading. This is correct only because releaseStores drops
  // the copies whenever a method set is loaded.
  if (c.pointer != NOCORE) return;
  // The copy is held only once it has been read whole. A read that fails, or is refused as
  // damage (which throws), gives back the area got for it and leaves no copy: the release of
  // the stores when a set is loaded, on the way out of the refused call too, frees only
  // areas that were got.
  std::int32_t length = storage::dp(dp, storage::dpword::kTotalLength);
  // An area is requested only for a positive length; otherwise the read starts from NOCORE.
  std::int32_t pointer = length >= 1 ? storage::ICMGTI(length, 0) : NOCORE;
  // The pointer is captured by reference because SSPPTR may change it, so the area released is the
  // one named after the read, not the one first requested.
  const auto giveBack = [&] {
    if (pointer != NOCORE && pointer != 0) storage::CMFREI(pointer);
    c = StoreCopy{};
  };
  std::int32_t numsp = 0;
  try {
    SSPPTR(numsp, ityp, static_cast<std::int32_t>(StoreOption::Read), length, pointer,
           control.blockLength, control.blockArea, ierr);
  } catch (...) {
    giveBack();
    throw;
  }
  if (ierr != 0) {
    giveBack();
    return;
  }
  // A pointer other than NOCORE marks the copy as held for all other routines, so it is set last,
  // when length and sector positions are already right.
  c.length = length;
  c.pointer = pointer;
}

// Searches the keys of the entries in use from the first on and returns the entry number, or 0 for
// a bad type, a store that is not loaded or an unknown key. If a key occurs twice, the lower entry
// wins.
std::int32_t SPRDV1(std::int32_t iprop, std::int32_t ityp) {
  if (!validType(ityp)) return 0;
  const StoreCopy& c = SSPTRS.type(ityp);
  if (c.pointer == NOCORE) return 0;
  const std::int32_t n = std::min(entriesInUse(c), std::max(capacity(ityp), entriesInUse(c)));
  for (std::int32_t e = 1; e <= n; ++e) {
    if (CORSTO[c.integers[store::kKey - 1] + e] == iprop) return e;
  }
  return 0;
}

// Builds, reads or writes one value block. Initialize needs no loaded store and ignores ENTRY;
// Read and Write need both, and ignore the four counts. Initialize and Read leave the block's
// sectors in the type's selected member, which the next such call for that type replaces.
void SPRDV2(std::int32_t iopt, std::int32_t nint, std::int32_t nref, std::int32_t ncomp,
            std::int32_t nreal, std::int32_t ityp, std::int32_t& icblnl, std::int32_t& icbptl,
            std::int32_t entry, std::int32_t& ierr) {
  ierr = 0;
  if (!validType(ityp)) {
    ierr = 1;
    return;
  }
  StoreCopy& c = SSPTRS.type(ityp);
  switch (static_cast<StoreOption>(iopt)) {
    case StoreOption::Initialize: {
      // Negative counts become empty sectors, so the layout never asks for a negative length.
      const std::array<std::int32_t, kValueIntegerSectors> integerLengths{store::kHeaderWords,
                                                                          std::max(nint, 0)};
      const std::array<std::int32_t, kValueRealSectors> realLengths{
          std::max(nref, 0), std::max(ncomp, 0), std::max(nreal, 0), std::max(ncomp, 0)};
      storage::SubBlockSpec spec;
      spec[SectorKind::Integer] = {integerLengths, {}};
      spec[SectorKind::Real] = {realLengths, {}};
      icblnl = 0;
      icbptl = NOCORE;
      storage::SBMLTC(icblnl, icbptl, kSoft, ierr, spec);
      if (ierr != 0) {
        ierr = 1;
        return;
      }
      c.selected = valueSectors();
      CORSTO[c.selected.integers[0] + 1] = nint;
      CORSTO[c.selected.integers[0] + 2] = 0;
      CORSTO[c.selected.integers[0] + 3] = nreal;
      return;
    }
    case StoreOption::Read:
    case StoreOption::Write:
      break;
    default:
      ierr = 1;
      return;
  }
  // entriesInUse reads through the copy's header position, so it may be called only when a copy is
  // held.
  const std::int32_t m = std::max(capacity(ityp), c.pointer == NOCORE ? 0 : entriesInUse(c));
  if (c.pointer == NOCORE || entry < 1 || entry > m) {
    ierr = 1;
    return;
  }
  storage::DiskPointer dp = pointerOf(c.length, c.pointer, store::kValuePointers, entry);
  if (iopt == static_cast<std::int32_t>(StoreOption::Read)) {
    // An entry can exist without a value block; that is an ordinary failure with ierr 1, and no
    // read is tried.
    if (!namesBlock(dp)) {
      ierr = 1;
      return;
    }
    storage::SBRDC(icblnl, icbptl, dp, ierr);
    if (ierr != 0) {
      ierr = 1;
      return;
    }
    c.selected = valueSectors();
    return;
  }
  std::int32_t moved = 0;
  storage::SBWTC(icblnl, icbptl, dp, moved);
  // The new address goes into the store's copy in core, so later reads through that copy find the
  // moved block.
  if (moved == storage::kPointerChanged) {
    storage::SBPUTC(c.length, c.pointer, store::kValuePointers, entry, 0, dp);
  }
}

// Joins an entry's blending data with the positions of its per-component values. The store must
// have been loaded by SPPTRG. A failure after the entry was found leaves BLEND partly filled, so
// callers must test ierr before using it.
void SPCMPV(std::int32_t ityp, std::int32_t iprop, PropertyBlend& blend, std::int32_t& ierr) {
  // 1. The entry.
  ierr = 0;
  const std::int32_t e = SPRDV1(iprop, ityp);
  if (e == 0) {
    ierr = 1;
    return;
  }
  // 2. Its blending data.
  StoreCopy& c = SSPTRS.type(ityp);
  blend.basis = CORSTO[c.integers[store::kBasis - 1] + e];
  blend.method = CORSTO[c.integers[store::kMethod - 1] + e];
  blend.r1 = CORSTO.real(c.reals[0] + e);
  blend.r2 = CORSTO.real(c.reals[1] + e);
  blend.flag = blend.method == 372 ? 0 : 1;
  // 3. and 4. The value block, from the cache or read.
  CachedValueBlock* cached = nullptr;
  // The property number indexes the inspection cache directly, so its range is checked first; a
  // user block is indexed by the entry just found.
  if (ityp == kInspection) {
    if (iprop < 1 || iprop > kInspectionProperties) {
      ierr = 1;
      return;
    }
    cached = &SPBLWK.inspection(static_cast<std::size_t>(iprop));
  } else {
    cached = &SPBLWK.user(static_cast<std::size_t>(e));
  }
  if (cached->pointer == NOCORE) {
    std::int32_t len = 0;
    std::int32_t ptr = NOCORE;
    std::int32_t status = 0;
    // The four counts are 0 because a read does not use them. After a failure the cache slot stays
    // empty, and the next call tries the read again.
    SPRDV2(static_cast<std::int32_t>(StoreOption::Read), 0, 0, 0, 0, ityp, len, ptr, e, status);
    if (status != 0) {
      ierr = 1;
      return;
    }
    *cached = {ptr, len, c.selected};
  } else {
    // The selected sectors may still be those of another property asked for in between, so a
    // cached block has to be selected again.
    c.selected = cached->sectors;
  }
  // 5. The per-component arrays, long enough for every component.
  const bool kinematic = ityp == kInspection && iprop == kKinematicViscosity;
  // A block made for fewer components than the problem now has is refused: with 12 components and
  // a sector of 10 values, 10 < 12 gives ierr 1. The fourth sector matters only for kinematic
  // viscosity.
  const std::int32_t n = problem::COHDR(problem::cohdr::kComponents);
  if (c.selected.realLengths[1] < n || (kinematic && c.selected.realLengths[3] < n)) {
    ierr = 1;
    return;
  }
  // These are positions in core, not copies of the values. They hold only until the block is
  // released by forgetValueBlock or releaseStores.
  blend.values1 = c.selected.reals[1];
  blend.values2 = kinematic ? c.selected.reals[3] : blend.values1;
}

// Drops one cached block so that the next SPCMPV reads it again. Unknown types and numbers out of
// range are ignored, which keeps the cache index within bounds.
void forgetValueBlock(std::int32_t ityp, std::int32_t iprop) {
  if (ityp == kInspection && iprop >= 1 && iprop <= kInspectionProperties) {
    freeBlock(SPBLWK.inspection(static_cast<std::size_t>(iprop)));
  } else if (ityp == kUser && iprop >= 1 && iprop <= kUserProperties) {
    freeBlock(SPBLWK.user(static_cast<std::size_t>(iprop)));
  }
}

// Gives back both store copies and every cached block, and marks them as not held. It may be
// called when little or nothing is loaded, since each release first tests for NOCORE.
void releaseStores() {
  // Relies on kInspection and kUser being consecutive numbers.
  for (std::int32_t t = kInspection; t <= kUser; ++t) {
    StoreCopy& c = SSPTRS.type(t);
    if (c.pointer != NOCORE) storage::CMFREI(c.pointer);
    c = StoreCopy{};
  }
  for (std::size_t k = 1; k <= static_cast<std::size_t>(kInspectionProperties); ++k) {
    freeBlock(SPBLWK.inspection(k));
  }
  for (std::size_t k = 1; k <= static_cast<std::size_t>(kUserProperties); ++k) {
    freeBlock(SPBLWK.user(k));
  }
}

// Evaluates a property for a stream given by identifier. A nonzero ISP is a user property number
// and goes to SPUSER; with ISP 0 the key is looked up and the result goes to SPBLND. The stream
// becomes current in pointer set 1 for the work, and the one that was current before is put back.
void SPKEYV(std::string_view streamid, std::int32_t isp, std::string_view key, double& value,
            std::int32_t& ierr) {
  // 1. Start values; a blank identifier ends here.
  value = 0.0;
  // Failure is preset, so each early return below reports it without setting the status again.
  ierr = 1;
  if (streamid.find_first_not_of(' ') == std::string_view::npos) return;
  // 2. The property's index.
  std::int32_t index = isp;
  if (isp == 0) SPKEYX(key, index);
  // Stops both a key that was not found and a negative ISP.
  if (index <= 0) return;
  // 3. The stream, read in pointer set 1; an unknown one has no value.
  const std::int32_t n = problem::ISRNO(streamid);
  if (n <= 0) return;
  // Saved before the switch and after the last early return, so none of those returns leaves
  // another stream current.
  const std::int32_t previous = problem::SRPSET.set1.stream;
  problem::SRSETT(n);
  const problem::MainRecord rec(problem::SRPSET.set1);
  const double rate = rec.real(problem::srmain::kRate);
  // 4. The value: the thermodynamic properties (54-58) are 0, the others blend over the
  // whole stream.
  if (rate > 0.0) {
    // The test on isp keeps user properties apart from the key index: ISP 55 is blended by SPUSER,
    // while a key with index 55 keeps the start value 0.0.
    const bool thermodynamic =
        isp == 0 && index >= kFirstThermodynamic && index <= kLastThermodynamic;
    if (!thermodynamic) {
      const detail::BasisVector basis(0, 0);
      // A negative count would turn into a huge size in the conversion, so it is raised to 0
      // first.
      const auto count = static_cast<std::size_t>(
          std::max(problem::COHDR(problem::cohdr::kComponents), 0));
      std::vector<double>& x = keyedComposition;
      // The vector only grows here. After 20 components a call with 12 keeps all 20 elements, and
      // the span of 12 hides the old ones from the blending.
      if (x.size() < count) x.resize(count);
      std::span<double> xs(x.data(), count);
      if (count > 0) basis.x().copyTo(xs);
      if (isp == 0) {
        SPBLND(index, xs, value, 0.0);
      } else {
        SPUSER(isp, xs, value);
      }
    }
  }
  // With no stream current on entry there is nothing to go back to, and the stream read here stays
  // current.
  if (previous > 0) problem::SRSETT(previous);
  // 5. The status.
  ierr = value > services::RMISS ? 0 : 1;
}

// Gives the phase layer its access to the store and has releaseStores called when a method set is
// loaded. Without that second link SPPTRG would find the old copy still held and go on answering
// from the previous set.
void detail::installStoreSlots() {
  phase::fillSpecialPropertyStore({&slotLoad, &slotValues, &forgetValueBlock});
  methods::fillMethodSetLoaded(&releaseStores);
}

}  // namespace streamprops
