// Slot control: choosing, evicting and ageing the slots of an entity class's record cache.
#include "storage/slot_control.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <span>
#include <string_view>

#include "services/damaged_data.hpp"
#include "services/services.hpp"
#include "storage/core_store.hpp"
#include "storage/current_routine.hpp"

namespace storage {
namespace {

using services::ABTRPT;
using services::ERRITM;
using services::NOCORE;

// The cache is one core area of five control words followed by five words for each slot. A slot's
// state packs three values in decimal: lock times 100000, write mark times 10000, and a recency
// below 10000, so 210005 is lock 2, write 1, recency 5. SCCREA builds the area, SCFIND obtains a
// slot for an entity by way of SCPICK and ages the others, SCSET changes the marks, and SCKILL
// frees it all. A caller of SCFIND must write back a changed record it hands out before asking
// again.
constexpr std::int32_t kLockUnit = 100000;
constexpr std::int32_t kWriteUnit = 10000;
// Negative because 0 is accepted as an entity number.
constexpr std::int32_t kEmpty = -1;

void failSlotControl(std::string_view routine, std::string_view message) {
  ABTRPT("SC", routine, CURRTN.sc.view(), message);
}

// Slot s's word k (scword::kEntity ... kHierValue).
std::int32_t& slotWord(std::int32_t h, std::int32_t s, std::int32_t k) {
  // The control words are 1 to 5, so slot 1 starts at word 6 and slot 2 at word 11.
  return CORSTO[h + 5 * s + k];
}

// The slot words of control H, checked once against the core store: a scan of every slot
// reads them through this view.
class SlotWords {
 public:
  explicit SlotWords(std::int32_t h)
      : words_(CORSTO.words(h + 5 + scword::kEntity,
                            5 * std::max(CORSTO[h + scword::kSlotCount], 0))) {}
  // Slot s's word k, as slotWord.
  std::int32_t& operator()(std::int32_t s, std::int32_t k) const {
    return words_[static_cast<std::size_t>(5 * (s - 1) + k - 1)];
  }

 private:
  std::span<std::int32_t> words_;
};

std::int32_t lockOf(std::int32_t state) { return (state / kLockUnit) % 10; }
std::int32_t writeOf(std::int32_t state) { return (state / kWriteUnit) % 10; }
std::int32_t recencyOf(std::int32_t state) { return state % kWriteUnit; }
std::int32_t stateOf(std::int32_t lock, std::int32_t write, std::int32_t recency) {
  return lock * kLockUnit + write * kWriteUnit + recency;
}

void requireStructure(std::string_view routine, std::int32_t h) {
  // Both values stand for no structure: 0 is what a failed core request returns, NOCORE what
  // SCKILL leaves.
  if (h == 0 || h == NOCORE) failSlotControl(routine, "SLOT CONTROL STRUCTURE DOES NOT EXIST");
}

void requireSlot(std::string_view routine, std::int32_t h, std::int32_t slot) {
  // Must come first, since the slot count is read through H.
  requireStructure(routine, h);
  const std::int32_t count = CORSTO[h + scword::kSlotCount];
  if (slot < 1 || slot > count) {
    ERRITM("NUM ER", slot);
    ERRITM("MAXIMUM", count);
    failSlotControl(routine, "BAD SLOT NUMBER");
  }
}

// The core of a slot for a record of LEN words. LEN is the record's length as its stored
// pointer gives it: a length no store can hold (a billion words) is a damaged pointer's, and
// is refused as damage where a scope answers it with a status (the open, a request).
std::int32_t getCore(std::int32_t len) {
  const std::int32_t p = ICMGTI(len, 10);
  if (p == 0) {
    ERRITM("LENGTH", len);
    services::ABTDMG("SC", "SCFIND", CURRTN.sc.view(), "NO MEMORY AVAILABLE FOR SLOT");
  }
  return p;
}

}  // namespace

void SCCREA(std::int32_t level, std::int32_t hier, std::int32_t nslot, std::int32_t& h) {
  CURRTN.sc.assign("SCCREA");
  if (level < 0) {
    ERRITM("OPTION", level);
    failSlotControl("SCCREA", "BAD LEVEL OPTION");
  }
  if (hier < 0 || hier > 2) {
    ERRITM("OPTION", hier);
    failSlotControl("SCCREA", "BAD HIERARCHY OPTION");
  }
  // The limit keeps 5 * nslot + 5 within 32 bits.
  if (nslot < 1 || nslot > (INT32_MAX - 5) / 5) {
    ERRITM("NUM ER", nslot);
    failSlotControl("SCCREA", "BAD NUMBER OF SLOTS");
  }
  if (h != NOCORE) failSlotControl("SCCREA", "SLOT CONTROL STRUCTURE ALREADY EXISTS");
  h = ICMGTI(5 * nslot + 5, 10);
  if (h == 0) {
    // H goes back to NOCORE before the report; left at 0, a later SCCREA would refuse it as
    // already existing.
    h = NOCORE;
    // The counts are the library's own; a store left without room for them was filled by
    // sizes read from the files, which is damage where a scope refuses it.
    services::ABTDMG("SC", "SCCREA", CURRTN.sc.view(),
                     "NO MEMORY AVAILABLE FOR SLOT CONTROL STRUCTURE");
  }
  CORSTO[h + 1] = 0;
  CORSTO[h + scword::kSlotCount] = nslot;
  CORSTO[h + 3] = 0;
  CORSTO[h + scword::kLevel] = level;
  CORSTO[h + scword::kHier] = hier;
  for (std::int32_t s = 1; s <= nslot; ++s) {
    slotWord(h, s, scword::kEntity) = kEmpty;
    // Length 0 is the sign of a slot without core, on which SCPICK and SCFIND both rely.
    slotWord(h, s, scword::kLength) = 0;
    slotWord(h, s, scword::kCore) = 0;
    slotWord(h, s, scword::kState) = 0;
    slotWord(h, s, scword::kHierValue) = 0;
  }
}

// One pass over the slots, changing none of them. A slot already holding ENT ends the search at
// once; otherwise the pass gathers one candidate of each kind and the preference is settled after
// it.
void SCPICK(std::int32_t ent, std::int32_t len, std::int32_t hv, std::int32_t h,
            std::int32_t& slot) {
  const std::int32_t count = CORSTO[h + scword::kSlotCount];
  const std::int32_t level = CORSTO[h + scword::kLevel];
  const std::int32_t hier = CORSTO[h + scword::kHier];
  std::int32_t bestFit = 0;
  std::int32_t bestFitLength = INT32_MAX;
  std::int32_t smallest = 0;
  std::int32_t smallestLength = INT32_MAX;
  std::int32_t withoutCore = 0;
  std::int32_t victim = 0;
  std::int32_t victimState = INT32_MAX;

  const SlotWords slots(h);
  for (std::int32_t s = 1; s <= count; ++s) {
    // Under hierarchy option 1, HV is itself the number of the one slot that may be used.
    if (hier == 1 && s != hv) continue;
    const std::int32_t entity = slots(s, scword::kEntity);
    const std::int32_t length = slots(s, scword::kLength);
    if (entity == ent) {
      slot = s;
      return;
    }
    if (length == 0) {
      if (withoutCore == 0) withoutCore = s;
      continue;
    }
    if (entity == kEmpty) {
      // The tightest free slot that is large enough wins. For 100 words and free lengths 120, 150
      // and 80, bestFit is the 120; smallest ends as the 80 and would serve only if nothing
      // fitted.
      if (length >= len && length < bestFitLength) {
        bestFit = s;
        bestFitLength = length;
      } else if (length < smallestLength) {
        smallest = s;
        smallestLength = length;
      }
      continue;
    }
    const std::int32_t state = slots(s, scword::kState);
    const std::int32_t value = slots(s, scword::kHierValue);
    // True when the lock digit is below LEVEL. At level 2 a state of 119999 may be evicted and
    // 200000 may not. LEVEL has no upper limit, hence the 64-bit product.
    const bool unlocked = std::int64_t{state} < std::int64_t{level} * kLockUnit;
    // Under option 2 a slot of higher value than HV is protected, provided both values are
    // positive.
    const bool hierarchyAllows = hier != 2 || value <= hv || value <= 0 || hv <= 0;
    // The smallest state goes first, which means the lowest lock, then unchanged before changed,
    // then least recently used.
    if (unlocked && hierarchyAllows && state < victimState) {
      victim = s;
      victimState = state;
    }
  }
  // Free slots come before unused ones, so new core is taken only when no free slot has any, and a
  // held record is given up last.
  for (const std::int32_t choice : {bestFit, smallest, withoutCore, victim}) {
    if (choice != 0) {
      slot = choice;
      return;
    }
  }
  slot = 0;
}

// PREV tells the outcome: kAlreadyHeld, kGiven, 0 with SLOT 0 when no slot may be used, or the
// number of a changed record that has to be written from P first. In that last case ENT has no
// slot yet and the call must be repeated.
void SCFIND(std::int32_t ent, std::int32_t len, std::int32_t hv, std::int32_t h,
            std::int32_t& slot, std::int32_t& p, std::int32_t& prev) {
  CURRTN.sc.assign("SCFIND");
  requireStructure("SCFIND", h);
  if (ent < 0) {
    ERRITM("NUM ER", ent);
    failSlotControl("SCFIND", "BAD ENTITY NUMBER");
  }
  if (hv < 0) {
    ERRITM("HIER", hv);
    failSlotControl("SCFIND", "BAD HIERARCHY");
  }
  if (len < 1) {
    ERRITM("LENGTH", len);
    failSlotControl("SCFIND", "BAD ENTITY LENGTH");
  }

  SCPICK(ent, len, hv, h, slot);
  prev = 0;
  if (slot == 0) {
    p = NOCORE;
    return;
  }

  std::int32_t& entity = slotWord(h, slot, scword::kEntity);
  std::int32_t& length = slotWord(h, slot, scword::kLength);
  std::int32_t& core = slotWord(h, slot, scword::kCore);
  std::int32_t& state = slotWord(h, slot, scword::kState);
  std::int32_t& value = slotWord(h, slot, scword::kHierValue);
  // Taken now because give and keep overwrite the state, while the ageing at the end needs the old
  // rank.
  const std::int32_t recencyBefore = recencyOf(state);
  const bool holdsEnt = entity == ent;

  // A changed record of another entity is evicted first; its owner writes it back.
  if (!holdsEnt && entity > 0 && writeOf(state) == 1) {
    prev = entity;
    // The slot becomes free but keeps its core and length, so P still reaches the old record and a
    // repeated call can choose this slot. Its rank is kept too, as no ageing is done on this path.
    entity = kEmpty;
    state = recencyBefore;
    value = 0;
    p = core;
    return;
  }

  // The slot given to ENT afresh, or kept for it with its lock and write marks.
  const auto give = [&] {
    entity = ent;
    // A bare recency, so the lock and write digits start at 0.
    state = kMostRecent;
    value = hv;
    prev = kGiven;
  };
  const auto keep = [&] {
    state = stateOf(lockOf(state), writeOf(state), kMostRecent);
    value = std::max(value, hv);
    prev = kAlreadyHeld;
  };
  if (length == 0) {
    core = getCore(len);
    length = len;
    give();
  } else if (length >= len && std::int64_t{length} <= 3 * std::int64_t{len}) {
    if (holdsEnt) {
      keep();
    } else {
      give();
    }
  } else if (holdsEnt) {
    // The record moves to core of the size asked for.
    std::int32_t fresh = getCore(len);
    const std::int32_t kept = std::min(len, length);
    std::int32_t old = core;
    for (std::int32_t i = 1; i <= kept; ++i) CORSTO[fresh + i] = CORSTO[old + i];
    CMFREI(old);
    core = fresh;
    length = len;
    keep();
  } else {
    // Nothing here is worth copying, so the old core is freed first and its space can serve the
    // new request.
    std::int32_t old = core;
    CMFREI(old);
    core = getCore(len);
    length = len;
    give();
  }

  // Ageing: the slots used since the chosen one was used last move one rank down.
  const std::int32_t count = CORSTO[h + scword::kSlotCount];
  const SlotWords slots(h);
  for (std::int32_t s = 1; s <= count; ++s) {
    if (s == slot) continue;
    std::int32_t& otherState = slots(s, scword::kState);
    // If the chosen slot had rank 5, rank 7 becomes 6 while 5 and 3 stay. Only ranks above another
    // are lowered, so the subtraction never borrows from the write digit.
    if (recencyOf(otherState) > recencyBefore) otherState -= 1;
    std::int32_t& otherValue = slots(s, scword::kHierValue);
    // A hierarchy value belongs to one slot at a time; the chosen slot has just taken HV.
    if (otherValue == hv) otherValue = 0;
  }
  p = core;
}

void SCLOC(std::int32_t ent, std::int32_t h, std::int32_t& slot, std::int32_t& p) {
  CURRTN.sc.assign("SCLOC");
  requireStructure("SCLOC", h);
  if (ent < 0) {
    ERRITM("NUM ER", ent);
    failSlotControl("SCLOC", "BAD ENTITY NUMBER");
  }
  std::int32_t chosen = 0;
  SCPICK(ent, 0, 0, h, chosen);
  // SCPICK may return a slot that is merely a candidate for reuse, so the entity is compared
  // again. Nothing is aged or given here.
  if (chosen != 0 && slotWord(h, chosen, scword::kEntity) == ent) {
    slot = chosen;
    p = slotWord(h, chosen, scword::kCore);
  } else {
    slot = 0;
    p = NOCORE;
  }
}

void SCGET(std::int32_t h, std::int32_t slot, std::int32_t& ent, std::int32_t& len,
           std::int32_t& p, std::int32_t& lock, std::int32_t& write, std::int32_t& hierv) {
  CURRTN.sc.assign("SCGET");
  requireSlot("SCGET", h, slot);
  // A slot without a record gives entity -1, and its core address is 0 if it has had no core yet.
  ent = slotWord(h, slot, scword::kEntity);
  len = slotWord(h, slot, scword::kLength);
  p = slotWord(h, slot, scword::kCore);
  const std::int32_t state = slotWord(h, slot, scword::kState);
  lock = lockOf(state);
  write = writeOf(state);
  hierv = slotWord(h, slot, scword::kHierValue);
}

void SCSET(std::int32_t h, std::int32_t slot, std::string_view what, std::string_view how,
           std::int32_t value) {
  CURRTN.sc.assign("SCSET");
  requireSlot("SCSET", h, slot);
  std::int32_t& state = slotWord(h, slot, scword::kState);
  std::int32_t lock = lockOf(state);
  std::int32_t write = writeOf(state);
  std::int32_t& hierValue = slotWord(h, slot, scword::kHierValue);
  const std::string_view field = services::trimRight(what);
  const std::string_view change = services::trimRight(how);
  const auto apply = [&](std::int32_t current) {
    // INCREASE and DECREASE set a floor or a ceiling and do not add: from 3 with value 5, INCREASE
    // gives 5 and DECREASE leaves 3. Any other word simply sets the value.
    if (change == "INCREASE") return std::max(current, value);
    if (change == "DECREASE") return std::min(current, value);
    return value;
  };
  if (field == "LEVEL") {
    lock = std::clamp(apply(lock), 0, 9);  // a digit of the state word
  } else if (field == "WRITE") {
    // A write mark of 10 would carry into the lock digit.
    write = std::clamp(apply(write), 0, 9);
  } else if (field == "HIER") {
    hierValue = apply(hierValue);
  }
  // The recency is put back unchanged, so setting a mark does not count as a use of the slot.
  state = stateOf(lock, write, recencyOf(state));
}

void SCKILL(std::int32_t& h) {
  CURRTN.sc.assign("SCKILL");
  if (h != 0 && h != NOCORE) {
    const std::int32_t count = CORSTO[h + scword::kSlotCount];
    // The slots' cores go before the control area, because their addresses are stored in it.
    // Changed records are not handed back here, so the caller must have written them already.
    for (std::int32_t s = 1; s <= count; ++s) {
      std::int32_t core = slotWord(h, s, scword::kCore);
      if (core != 0) CMFREI(core);
    }
    CMFREI(h);
  }
  h = NOCORE;
}

}  // namespace storage
