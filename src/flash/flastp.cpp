// FLASTP: the isothermal flash router.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <utility>

#include "flash/algorithms.hpp"
#include "flash/diagnostic_switches.hpp"
#include "flash/flash_notes.hpp"
#include "flash/flash_print.hpp"
#include "flash/flash_state.hpp"
#include "flash/flash_state_scope.hpp"
#include "flash/host_flash.hpp"
#include "flash/liquid_liquid_arrays.hpp"
#include "flash/phase_split.hpp"
#include "flash/router_family.hpp"
#include "flash/router_listing.hpp"
#include "flash/water_trial.hpp"
#include "flash/work_tables.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"

namespace flash {
namespace {

using services::FLTOL;
namespace fltol = services::fltol;

constexpr std::int32_t kCompareMode = 3;

// FLCNTR words.
constexpr std::size_t kRouterWraps = 10;

// The equation-of-state K-value codes for which the Newton flash follows FLASHN.
bool newtonCode(std::int32_t code) {
  switch (code) {
    case 101:
    case 102:
    case 108:
    case 109:
    case 111:
    case 112:
    case 114:
    case 116:
    case 117:
    case 121:
      return true;
    default:
      return false;
  }
}

// The entry values: the split state that FLASHC and FLASHT start from when the router falls
// back on them, given back whole (T and P are the caller's and no flash of the router changes
// them), the K-value options and liquid shares (of a set with liquid-liquid K-values) that
// the compare mode puts back, and X, Y and XK, which only a refused answer puts back.
using EntryValues = SavedFlashState;
constexpr unsigned kEntryParts = kSplitPart | kPhasesPart | kKOptionPart | kStartPart;

// 16. FLASHT, repeated at the problem's own root selection when a present phase was solved
// at a pseudo root.
void flashtPath(IsothermalFlash& a, std::int32_t threePhaseLevel) {
  const FlashAlgorithms& algorithms = flashAlgorithms();
  auto& roots = methods::PMCTL2;
  algorithms.flasht(a);
  const double absent = FLTOL(fltol::kAbsent);
  const bool liquidAtPseudo = roots.ISEUDL == 0 && a.state->FLIQHC > absent;
  const bool vapourAtPseudo = roots.ISEUDV == 0 && a.state->FVAPOR > absent;
  // A present phase at a pseudo root is noted at level 1; a pseudo root alone at the
  // three-phase level.
  const std::int32_t lambda =
      a.IDEBUG > 0 && (liquidAtPseudo || vapourAtPseudo) ? 1 : threePhaseLevel;
  auto& counters = FLCNTR.words;
  if (a.IDEBUG >= lambda && (roots.ISEUDL == 0 || roots.ISEUDV == 0) &&
      counters(kPseudoRootNoteWord) < kPseudoRootNoteLimit) {
    pseudoRootNote(a, lambda);
  }
  const bool noneAtPseudoRoot = (a.state->FLIQHC <= absent || roots.ISEUDL != 0) &&
                                (a.state->FVAPOR <= absent || roots.ISEUDV != 0);
  if ((roots.ISEUDP == roots.ISEUDL && roots.ISEUDP == roots.ISEUDV) || noneAtPseudoRoot) return;
  // Again on the problem's own roots.
  roots.ISEUDI = roots.ISEUDP;
  algorithms.flasht(a);
  roots.ISEUDI = 0;
  if (a.IDEBUG > 0 && counters(kPseudoRootNoteWord) < kPseudoRootNoteLimit) {
    char text[kNoteLength + 40];
    std::snprintf(text, sizeof text, " FLASHT (%lld ) - USING REAL ROOTS ........... :",
                  static_cast<long long>(flashCalls.NNFLST));
    FLSMSG(1, a.IDEBUG, a.IOUT, text);
    std::snprintf(text, sizeof text, " FLIQHC =%14.6E  FVAPOR   =%14.6E", a.state->FLIQHC,
                  a.state->FVAPOR);
    FLSMSG(1, a.IDEBUG, a.IOUT, text);
  }
}

enum class Route { Flasht, Success, Accepted };

// The algorithm family the router tries before FLASHT (router_family.hpp).
using Family = RouterFamily;

// 1. The call counter, wrapped at kCounterWrap.
void countCall(const IsothermalFlash& a) {
  ++flashCalls.NNFLST;
  if (a.IDEBUG > 0) {
    writef(a.IOUT,
           " ENTERED FLASTP T=%12.5f P=%12.5f GTOL=%12.5E IFIXLW=%2d ITPFIX=%2d  IEOS=%2d "
           "KXFLAG=%2d KXOPT=%2d INITFL=%2d",
           a.state->T, a.state->P, a.GTOL, a.IFIXLW, a.ITPFIX, a.IEOS, a.KXFLAG, a.KXOPT, a.INITFL);
    writef(a.IOUT, "NNFLSG= %lld  NNFLST= %lld", static_cast<long long>(flashCalls.NNFLSG),
           static_cast<long long>(flashCalls.NNFLST));
  }
  if (flashCalls.NNFLST >= kCounterWrap) {
    flashCalls.NNFLST = 0;
    ++FLCNTR.words(kRouterWraps);
  }
}

// Whether A is a flash at its own T and P (no held fraction, no step of a held-fraction
// search): the answers the check and the balance judge.
bool atState(const IsothermalFlash& a) {
  return !a.heldFractionSearch && a.IFIXLW == static_cast<std::int32_t>(HeldFraction::None);
}

// Whether A's solved answer at its own T and P misses a component's balance.
bool unbalanced(const IsothermalFlash& a, bool liquidLiquid) {
  return a.IFFAIL == kFlashSolved && atState(a) && !(balanceMiss(a, liquidLiquid) <= kAnswerBalance);
}

// The route after a failed flash of the family: accepted when it was solved on the
// pure-component path, whatever the note threshold, else on to FLASHT.
Route afterFailure(IsothermalFlash& a) {
  if (a.IFFAIL != kFlashPureComponent) return Route::Flasht;
  a.IFFAIL = kFlashSolved;
  FLWKTB.JFLNEW = 0;
  return Route::Accepted;
}

// 10-11. The three-phase flash.
Route threePhase(IsothermalFlash& a, std::int32_t threshold, std::int32_t& level) {
  flashAlgorithms().flas3p(a, threePhaseWork(a.NC), level);
  // An answer that misses the balance is no answer: on to FLASHT.
  if (unbalanced(a, true)) {
    if (a.IDEBUG > 0) writef(a.IOUT, " FLASTP- FLAS3P ANSWER OFF BALANCE");
    a.IFFAIL = kFlashFailed;
  }
  if (a.IFFAIL <= 0) return Route::Success;
  if (threshold > 0) routerFailureNote(a, "FLAS3P - 3 PHASE");
  return afterFailure(a);
}

// 12-13. The free-water flash; a solved flash without all three phases leaves no new
// phase work.
Route routeFreeWater(IsothermalFlash& a, std::int32_t threshold, std::int32_t& level) {
  flashAlgorithms().fls3w1(a, freeWaterWork(a.NC), level);
  if (a.IFFAIL == kFlashSolved &&
      (a.state->FWATER <= 0.0 || a.state->FVAPOR <= 0.0 || a.state->FLIQHC <= 0.0)) {
    FLWKTB.JFLNEW = 0;
  }
  if (a.IFFAIL <= 0) return Route::Success;
  if (threshold > 0) routerFailureNote(a, "FLAS3W - WATER");
  return afterFailure(a);
}

// Whether A's answer is a single phase that the answer check proves unstable; JUDGED is set
// when the check let it stand (it need not be checked again).
bool singlePhaseUnstable(IsothermalFlash& a, bool& judged) {
  const double whole = FLTOL(fltol::kWhole);
  if (!(a.state->FVAPOR >= whole || a.state->FLIQHC >= whole)) return false;
  const SplitVerdict v = flashAlgorithms().splitCheck(a, SplitCheckMode::Judge);
  judged = v == SplitVerdict::Stable;
  return v == SplitVerdict::Unstable || v == SplitVerdict::SecondLiquid;
}

// A solved answer of the two-phase flash NAME that is no answer fails: a single phase
// (JUDGESINGLE: one the flash may have left for a feed that splits) that the answer check
// proves unstable, or an answer off the balance. JUDGED: the check let the single phase stand.
void failUnfitAnswer(IsothermalFlash& a, const char* name, bool judgeSingle, bool& judged) {
  if (a.IFFAIL == kFlashSolved && judgeSingle && singlePhaseUnstable(a, judged)) {
    if (a.IDEBUG > 0) writef(a.IOUT, " FLASTP- %s SINGLE PHASE OF AN UNSTABLE FEED", name);
    a.IFFAIL = kFlashFailed;
  }
  if (unbalanced(a, false)) {
    if (a.IDEBUG > 0) writef(a.IOUT, " FLASTP- %s ANSWER OFF BALANCE", name);
    a.IFFAIL = kFlashFailed;
  }
}

// 15. The Newton flash after the substitution flash failed, started like it from the caller's
// split state and K-value option. JUDGED: the answer is a single phase the check let stand.
void newtonAfterSubstitution(IsothermalFlash& a, std::int32_t threshold, const EntryValues& entry,
                             const TwoPhaseWork& two, bool& judged) {
  if (a.IFFAIL != kFlashFailedQuietly && 1 <= threshold) {
    if (routerFailureNote(a, "FLASH-N - NEGATIVE")) {
      FLSPRT(1, 1, 1, a.state->T, a.state->P, a.NC, a.Z);
    }
  }
  const NewtonWork newton = newtonWork(a.NC);
  if (a.IDEBUG > 0) writef(a.IOUT, " FLASTP BEFORE FLASHC - ISEUDI=%3d", methods::PMCTL2.ISEUDI);
  entry.restore(kSplitPart);
  std::int32_t kxopt = entry.kxopt();
  flashAlgorithms().flashc(a, kxopt, two, newton, 1);
  if (a.IDEBUG > 0) writef(a.IOUT, " FLASTP AFTER FLASHC - ISEUDI=%3d", methods::PMCTL2.ISEUDI);
  a.KXOPT = kxopt;
  judged = false;
  failUnfitAnswer(a, "FLASHC", true, judged);
}

// 14-15. The substitution flash, and the Newton flash after it fails for a method that has
// one, started from the caller's split state and K-value option. JUDGED: the answer is a
// single phase the check let stand.
Route twoPhase(IsothermalFlash& a, std::int32_t threshold, const EntryValues& entry,
               bool& judged) {
  const TwoPhaseWork two = twoPhaseWork(a.NC);
  flashAlgorithms().flashn(a, two, 1);
  // A single phase that the negative-fraction rule left is an answer only for a stable feed.
  failUnfitAnswer(a, "FLASHN", a.IFFAIL == kFlashSolved && flashnEndedOnOneSide(), judged);
  const bool newtonRan = a.IFFAIL > 0 && newtonCode(methods::KMCTL.kvalue.code);
  if (newtonRan) newtonAfterSubstitution(a, threshold, entry, two, judged);
  if (a.IFFAIL <= 0) return Route::Success;
  if (1 <= threshold && a.IFFAIL != kFlashFailedQuietly) {
    FLSPRT(1, 1, 1, a.state->T, a.state->P, a.NC, a.Z);
    routerFailureNote(a, newtonRan ? "FLASHC - NEGATIVE" : "FLASHN - NEGATIVE");
  }
  return afterFailure(a);
}

// 17. Compare mode: the arguments get their entry values back, so that FLASHT starts where
// the router's own flash started (the split state comes back before FLASHT, as on every
// fallback).
void restoreEntry(const EntryValues& entry, bool liquidLiquid) {
  entry.restore(kKOptionPart | kStartPart | (liquidLiquid ? kSharesPart : 0U));
}

// 18. Post-processing of the router's own results.
void keepResult(IsothermalFlash& a, std::int32_t printLevel, Family family) {
  setIterationStep(a);
  if (a.IDEBUG > 0) {
    writef(a.IOUT, " ");
    writef(a.IOUT, "FLASTP   IFFAIL=%4d", a.IFFAIL);
  }
  if (FLSTAT.IHVDAT() > 0) {
    FLSTAT.IHVDAT() = 1;
    storeEstimate(a.state->T, a.state->P, a.state->FLIQHC, a.state->FWATER, a.state->FTOTLQ,
                  a.state->FVAPOR,
                  std::span<const double>(a.XK.data(), static_cast<std::size_t>(a.NCOMP)));
  }
  if (printLevel >= 7 && (family == Family::FreeWater || family == Family::ThreePhase)) {
    writef(a.IOUT, "   LEAVE FLASH-- T%10.3f P%12.3f HC/F%10.6f", a.state->T, a.state->P,
           a.state->FLIQHC);
  }
}

// A solved answer the router refuses: IFFAIL 1 with the caller's words as on entry: the split
// state, X, Y and XK, the K-value options and, in a set with liquid-liquid K-values, the liquid
// shares and the kept liquids (held at the router's entry). Whatever the steps before the
// refusal wrote into the answer is not left for the caller to read.
void refuseAnswer(IsothermalFlash& a, const EntryValues& entry, bool liquidLiquid,
                  const char* why) {
  if (a.IDEBUG > 0) writef(a.IOUT, " FLASTP- ANSWER REFUSED: %s", why);
  a.IFFAIL = kFlashFailed;
  entry.restore(kSplitPart | kPhasesPart);
  if (liquidLiquid) putBackLiquidSplit();
  restoreEntry(entry, liquidLiquid);
  FLSTAT.closedByDrice() = 0;
  FLWKTB.JFLNEW = 0;
}

// What the exit did with a step's verdict on the answer.
enum class Taken {
  Kept,      // the answer stands as it was
  Replaced,  // the step's answer (merged, converged, settled, split or renamed) stands
  Refused,   // the answer is refused (refuseAnswer)
};

// The exit's one rule for a step's verdict V on the answer in A: Settled, the step's answer
// replaces it, and a mark that FLASHT closed its own split by DRICE no longer describes it
// (the general flash would rebuild the phases from FLASHT's liquid fraction beside the new
// ones); SecondLiquid, refused for a second liquid the set cannot represent (-110 through
// VFLASH); Unstable, refused for UNSTABLEWHY; anything else keeps the answer.
Taken takeVerdict(IsothermalFlash& a, const EntryValues& entry, bool liquidLiquid, SplitVerdict v,
                  const char* unstableWhy) {
  switch (v) {
    case SplitVerdict::Settled:
      FLSTAT.closedByDrice() = 0;
      FLWKTB.JFLNEW = 0;
      return Taken::Replaced;
    case SplitVerdict::SecondLiquid:
      refuseForSecondLiquid();
      refuseAnswer(a, entry, liquidLiquid, "A SECOND LIQUID THE SET CANNOT REPRESENT");
      return Taken::Refused;
    case SplitVerdict::Unstable:
      refuseAnswer(a, entry, liquidLiquid, unstableWhy);
      return Taken::Refused;
    default:
      return Taken::Kept;
  }
}

// A solved answer at its own T and P whose phases miss the balance by a little is settled on
// it before it is judged, as the general flash settles the default route's answers after the
// router: FLASHT's liquid split stops on its own tolerance and leaves its two liquids a few
// 1e-6 of the feed off its balance, which the compare mode and the positive flash refused
// (-101) for a plain hydrocarbon liquid beside water that the default route answers. A split that DRICE
// closed, and a polymer set's (POLYMER), hold their phases otherwise and are left as they are.
void settleAnswerBalance(IsothermalFlash& a, bool liquidLiquid, bool polymer) {
  if (polymer || a.IFFAIL != kFlashSolved || !atState(a) || FLSTAT.closedByDrice() == 1 ||
      a.NC < 1 || a.NCOMP != a.NC) {
    return;
  }
  const auto n = static_cast<std::size_t>(a.NC);
  settleSplitBalance(a.Z.first(n), a.Y.first(n), a.X.first(n), *a.state, liquidLiquid);
}

// A single phase that stands on a checked route, where its feed lies near a critical point of
// two phases, split along the feed's least curvature (SplitCheckMode::NearSplit): a split that
// converges below the feed and that the check lets stand replaces it, whichever flash gave it
// (their stability tests cannot see a split that lowers the Gibbs energy by 1e-9 RT a mole); a
// split the check refutes and no settling stands refuses the answer. A phase of an answer of
// two near such a point is split so too, three phases below the answer replacing it. False
// where it refused.
bool splitNearCritical(IsothermalFlash& a, const EntryValues& entry, bool liquidLiquid) {
  const SplitVerdict v = flashAlgorithms().splitCheck(a, SplitCheckMode::NearSplit);
  return takeVerdict(a, entry, liquidLiquid, v, "A PHASE IS UNSTABLE") != Taken::Refused;
}

// The exit's judgement of a solved answer at its own T and P on a route that switch 41 or 45
// selects. Phases that are one phase (a copy of another, or one of no amount) are merged first
// into a candidate no flash has checked; with CHECK, or where the merge changed the answer,
// the answer check (the model of the set that answers) converges the candidate and judges it
// once: Stable or Untested, it stands; Settled, the settled answer replaces it; SecondLiquid,
// it is refused with that reason (-110 through VFLASH); Unstable, it is refused
// (answerFailedRoute may answer the route again). Without CHECK an answer with no such phases
// stands as its flash checked it. An answer that stands must balance each component to
// kAnswerBalance of the feed, or it is refused; a single phase near a critical point is first
// split where it can be (splitNearCritical). A set in single-pass K-value mode is judged
// like any other: its one pass belongs to the default route, which checks nothing.
void judgeAnswer(IsothermalFlash& a, const EntryValues& entry, bool liquidLiquid, bool check) {
  if (a.IFFAIL != kFlashSolved || !atState(a)) return;
  const SplitVerdict v =
      flashAlgorithms().splitCheck(a, check ? SplitCheckMode::Settle : SplitCheckMode::Merge);
  if (takeVerdict(a, entry, liquidLiquid, v, "A PHASE IS UNSTABLE") == Taken::Refused) return;
  if (!splitNearCritical(a, entry, liquidLiquid)) return;
  if (unbalanced(a, liquidLiquid)) refuseAnswer(a, entry, liquidLiquid, "OFF BALANCE");
}

// Whether FLASHT answered A with the Gibbs flash, which checks its own answers: switch 45 on a
// flash at its own T and P of a feed without water.
bool gibbsAnswered(const IsothermalFlash& a, std::int32_t vle, std::int32_t lle) {
  const std::int32_t water = problem::THCTL.idecnt;
  const bool dry = water <= 0 || !(a.Z[static_cast<std::size_t>(water - 1)] > 0.0);
  return switchValue(kForcingSwitch) >= 1 && dry && atState(a) && !polymerSet(vle, lle);
}

// A checked route of a set without liquid-liquid K-values (VLE, LLE its codes) that failed at
// its own T and P (whichever of its flashes failed last) where the feed's stable state holds a
// second liquid records that as the reason (-110 through VFLASH), as a refuted answer does.
// The Gibbs flash tells its own reasons, and a single pass (KXFLAG 1) is not checked.
void tellSecondLiquid(IsothermalFlash& a, bool liquidLiquid, std::int32_t vle, std::int32_t lle) {
  if (liquidLiquid || a.IFFAIL <= kFlashSolved || a.IFFAIL == kFlashPureComponent ||
      !atState(a) || a.KXFLAG == 1 || gibbsAnswered(a, vle, lle) ||
      lastRouterRefusal() == RouterRefusal::SecondLiquid) {
    return;
  }
  if (flashAlgorithms().splitCheck(a, SplitCheckMode::Refused) == SplitVerdict::SecondLiquid) {
    refuseForSecondLiquid();
  }
}

// The flash that answers a checked route which failed at its own T and P: one that checks
// its own answers and reaches every phase count the set can report.
enum class FailedRouteFlash {
  None,       // the route's failure stands
  FreeWater,  // a feed the set decants water from
  Gibbs,      // any other feed
};

// Which flash answers A's failed route. The failure stands where it is no failure of the
// route's flashes at A's own T and P (a solved or pure-component answer, a search's trial),
// for a polymer set, for a refusal for a second liquid the set cannot represent, for a call
// whose component words are not the problem's, and for every failure of switch 45's own Gibbs
// route. A wet feed is answered by the free-water flash only where that is the set's own
// family for it (chooseRouterFamily without the liquid-liquid route).
FailedRouteFlash failedRouteFlash(const IsothermalFlash& a, std::int32_t vle, std::int32_t lle) {
  if (a.IFFAIL <= kFlashSolved || a.IFFAIL == kFlashPureComponent || !atState(a) ||
      polymerSet(vle, lle) || lastRouterRefusal() == RouterRefusal::SecondLiquid || a.NC < 1 ||
      a.NCOMP != a.NC) {
    return FailedRouteFlash::None;
  }
  const std::int32_t water = problem::THCTL.idecnt;
  const bool wet = water >= 1 && water <= a.NC && a.Z[static_cast<std::size_t>(water - 1)] > 0.0;
  if (wet) {
    return chooseRouterFamily(a, false, vle, lle, water) == Family::FreeWater
               ? FailedRouteFlash::FreeWater
               : FailedRouteFlash::None;
  }
  return switchValue(kForcingSwitch) >= 1 ? FailedRouteFlash::None : FailedRouteFlash::Gibbs;
}

// A checked route that failed at its own T and P answers with the flash failedRouteFlash
// names, started from the caller's entry values; where that flash fails too the route's
// failure stands, with the caller's split state given back. Why: the route's own flashes fail
// where the equilibrium is plain. Near a critical point of the mixture the substitution
// flashes swing between one phase and a split for their passes and the Newton flash steps
// across the boundary (methane / n-butane / n-decane at 400 K and 25,000 kPa, a stable liquid:
// the default flash's last pass left the liquid's words off the feed and the answer missed the
// balance; carbon dioxide / n-hexadecane with 95 % carbon dioxide at 350 K and 20,000 kPa, a
// vapour and a liquid). The compare mode and the positive flash answer a wet feed with the
// default flash, which fails where the free-water flash answers (methane / n-decane / water at
// 200 and 240 K). In a set with liquid-liquid K-values that decants water, the three-phase and
// default flashes' K-values split the liquid and crept on to their pass limits where the
// liquid's second part is the vapour's own composition (methane / n-decane / water at
// 280-300 K and 17,500-25,000 kPa); the free-water model it answers in holds one hydrocarbon
// liquid.
void answerFailedRoute(IsothermalFlash& a, const EntryValues& entry, bool liquidLiquid,
                       std::int32_t vle, std::int32_t lle, bool familyRan, std::int32_t threshold,
                       std::int32_t& level) {
  const FailedRouteFlash last = failedRouteFlash(a, vle, lle);
  if (last == FailedRouteFlash::None) return;
  const bool wet = last == FailedRouteFlash::FreeWater;
  entry.restore(kSplitPart);
  restoreEntry(entry, liquidLiquid);
  FLSTAT.closedByDrice() = 0;
  if (familyRan) putBackLiquidSplit();
  a.IFFAIL = kFlashSolved;
  if (wet) {
    FLWKTB.JFLNEW = 1;
    routeFreeWater(a, threshold, level);
    // Its one hydrocarbon liquid: no split of a liquid describes the answer.
    if (liquidLiquid && a.IFFAIL == kFlashSolved) {
      MPFRC1() = -1.0;
      MPFRC2() = -1.0;
    }
  } else {
    flashAlgorithms().flasgb(a);
  }
  if (a.IFFAIL != kFlashSolved) {
    refuseAnswer(a, entry, liquidLiquid, wet ? "FREE-WATER FLASH FAILED" : "GIBBS FLASH FAILED");
    return;
  }
  if (a.IDEBUG > 0) {
    writef(a.IOUT, " FLASTP- ANSWERED BY THE %s FLASH", wet ? "FREE-WATER" : "GIBBS");
  }
  // Both flashes check what they answer; the answer must still balance, and one whose copies
  // are merged is judged again.
  judgeAnswer(a, entry, liquidLiquid, false);
}

// The family number FLSDIF records: 1 two-phase, 2 free water, 3 three-phase.
std::int32_t familyNumber(Family family) {
  return family == Family::ThreePhase ? 3 : family == Family::FreeWater ? 2 : 1;
}

// The method set's codes the router routes by: VLE and LLE its vapour-liquid and
// liquid-liquid K-value codes, LIQUIDLIQUID whether it names the latter, WATER the problem's
// free-water component (1-based, 0 none).
struct RouterSet {
  std::int32_t vle = 0, lle = 0;
  bool liquidLiquid = false;
  std::int32_t water = 0;
};

RouterSet routerSet() {
  RouterSet set;
  set.vle = methods::MSPTRS.classes(1).code;
  set.lle = methods::MSPTRS.classes(2).code;
  set.liquidLiquid = hasCode(set.lle);
  set.water = problem::THCTL.idecnt;
  return set;
}

// 4. The level from which the router's failure notes are written: the caller's debug level,
// at least 1 where the flash print switch is 2 or more.
std::int32_t noteThreshold(const IsothermalFlash& a, std::int32_t printLevel) {
  std::int32_t threshold = a.IDEBUG;
  if (printLevel >= 2 && a.IDEBUG <= 0) threshold = 1;
  if (printLevel >= 2 && a.IDEBUG > 0) {
    writef(a.IOUT, " FLASTP- NNFLST%12lld", static_cast<long long>(flashCalls.NNFLST));
  }
  return threshold;
}

// Whether the router runs a flash of its own before FLASHT: switch 41 at a negative value or
// its thousands digit (2 and 3 name the router's own algorithms too, counted as 0 here), no
// forcing switch 45 and no polymer set.
bool routerFlashRuns(const RouterSet& set, std::int32_t algorithmSwitch) {
  std::int32_t s = algorithmSwitch == 0 ? 1 : algorithmSwitch;
  if (s == 2 || s == 3) s = 0;
  return !polymerSet(set.vle, set.lle) && switchValue(kForcingSwitch) <= 0 && s <= 0;
}

// What the router's own flash gave: the route on from it, its family, whether the two-phase
// route's check let a single phase stand (JUDGED), and whether it ran at all.
struct FamilyRun {
  Route route = Route::Flasht;
  Family family = Family::TwoPhase;
  bool judged = false;
  bool familyRan = false;
};

// 6-15. The router's own flash for SET's family, from the caller's entry values.
FamilyRun runFamily(IsothermalFlash& a, const RouterSet& set, const EntryValues& entry,
                    std::int32_t threshold, std::int32_t& threePhaseLevel) {
  FamilyRun run;
  FLWKTB.JFLNEW = 1;
  a.IFFAIL = kFlashSolved;
  run.familyRan = true;
  run.family = chooseRouterFamily(a, set.liquidLiquid, set.vle, set.lle, set.water);
  if (run.family == Family::ThreePhase) {
    run.route = threePhase(a, threshold, threePhaseLevel);
  } else if (run.family == Family::FreeWater) {
    run.route = routeFreeWater(a, threshold, threePhaseLevel);
  } else if (run.family == Family::TwoPhase) {
    run.route = twoPhase(a, threshold, entry, run.judged);
    // The substitution and Newton flashes leave their K-value option and fractions behind:
    // FLASHT after them starts where the router's flash started, as a flash of its own.
    if (run.route == Route::Flasht) restoreEntry(entry, set.liquidLiquid);
  }
  return run;
}

// 17. The compare mode's record (STEP 1, the router's own answer) and comparison (STEP 2,
// FLASHT's answer against the record).
void compareWithFlasht(std::int32_t step, IsothermalFlash& a, const RouterSet& set,
                       Family family, RecordedResult& recorded) {
  FLSDIF(step, familyNumber(family), a.IDEBUG, a.IOUT, kRouterNoteLimit, set.lle, a.NC, a.NCOMP, a.Z,
         a.state->T, a.state->P, a.state->FLIQHC, a.state->FWATER, a.state->FVAPOR,
         set.liquidLiquid ? MPFRC1() : 0.0, set.liquidLiquid ? MPFRC2() : 0.0, recorded);
}

// 16 or 18. FLASHT where the route goes on to it, from the caller's split state whatever a
// failed or compared flash left (a split the flash before it closed by DRICE is not FLASHT's);
// else the router's own result kept.
void flashtOrKeep(IsothermalFlash& a, const FamilyRun& run, const EntryValues& entry,
                 std::int32_t printLevel, std::int32_t threePhaseLevel) {
  if (run.route != Route::Flasht) {
    keepResult(a, printLevel, run.family);
    return;
  }
  entry.restore(kSplitPart);
  FLSTAT.closedByDrice() = 0;
  if (run.familyRan) putBackLiquidSplit();
  flashtPath(a, threePhaseLevel);
  FLWKTB.JFLNEW = 0;
}

// Whether the answer in A was checked by the flash that gave it: the three-phase and
// free-water flashes' own answers, a single phase the two-phase route's check let stand, and
// the Gibbs flash's (switch 45 through FLASHT). The three-phase flash judges its answers on
// the equation's own phases, the water in them; a feed the set decants water from is judged
// on the free-water model, by the router's check. Taken as checked, the gas of methane /
// n-decane / water (z 0.63 0.07 0.3) at 428.672 K and 1000 kPa, just inside its dew point,
// stood alone under status 0 in a set with liquid-liquid K-values, its liquid of 9.5e-4 of the
// feed dropped by the least-squares split.
bool answerCheckedAlready(const IsothermalFlash& a, const FamilyRun& run, const RouterSet& set) {
  const bool wet = set.water >= 1 && set.water <= a.NC &&
                   a.Z[static_cast<std::size_t>(set.water - 1)] > 0.0;
  if (run.route == Route::Success &&
      ((run.family == Family::ThreePhase && !wet) || run.family == Family::FreeWater ||
       run.judged)) {
    return true;
  }
  return run.route == Route::Flasht && gibbsAnswered(a, set.vle, set.lle);
}

// A free-water route that refused a wet feed at its own T and P (its flash and the free-water
// flash after it found no answer the model's check lets stand: near a critical point of the
// hydrocarbons the model, its vapour at their partial pressure, holds neither a split nor a
// lone phase past the fold of its split): the hydrocarbons split on one footing, both phases at
// P, as the check on that basis lets stand (SplitCheckMode::OneFooting), answer the state. The
// water condensate at 350 K was refused -101 and -110 from 19,610 to 20,210 kPa on every route.
// So is a lone liquid the check let stand (its trial a vapour at the partial pressure; a
// condensate with 5 % water at 15,750 kPa, 405.65-430 K, where the equation holds V
// 0.79-0.996), in search trials too, not in a phase flashed for its properties
// (ScopedPhaseFlash). Else nothing changes.
void answerPairOnOneFooting(IsothermalFlash& a, const RouterSet& set, const EntryValues& entry) {
  const double absent = FLTOL(fltol::kAbsent);
  const bool loneLiquid = a.IFFAIL == kFlashSolved && !(a.state->FVAPOR > absent) &&
                          a.state->FLIQHC > absent && !ScopedPhaseFlash::active();
  if ((a.IFFAIL != kFlashFailed && !loneLiquid) || !atState(a) || set.liquidLiquid ||
      polymerSet(set.vle, set.lle) || set.water < 1 || set.water > a.NC || a.NCOMP != a.NC ||
      !(a.Z[static_cast<std::size_t>(set.water - 1)] > 0.0)) {
    return;
  }
  if (chooseRouterFamily(a, false, set.vle, set.lle, set.water) != Family::FreeWater) return;
  if (flashAlgorithms().splitCheck(a, SplitCheckMode::OneFooting) != SplitVerdict::Settled) {
    return;
  }
  if (a.IDEBUG > 0) writef(a.IOUT, " FLASTP- THE HYDROCARBONS SPLIT ON ONE FOOTING AT P");
  a.IFFAIL = kFlashSolved;
  clearRouterRefusal();
  FLSTAT.closedByDrice() = 0;
  FLWKTB.JFLNEW = 0;
  if (unbalanced(a, false)) refuseAnswer(a, entry, false, "OFF BALANCE");
}

// The default route's answer of a lone hydrocarbon liquid beside free water whose kind is in
// doubt (SplitCheckMode::LoneLiquid), where the check refutes it: the free-water flash, which
// checks its own answers and splits a refuted phase into the model's vapour and liquid,
// answers from the caller's entry values, as a checked route's failure is answered; where it
// fails, the state is refused with the reason it recorded (a second liquid the model does not
// hold, or a phase it could not split). Without this the default route answered the sour gas
// with water at 318.9 K and 6541 kPa with a dense phase the model splits into two liquids,
// under status 0, which every checked route refused. Any other answer is left as it is.
void answerRefutedLoneLiquid(IsothermalFlash& a, const EntryValues& entry, const RouterSet& set,
                             std::int32_t threshold, std::int32_t& level) {
  if (a.IFFAIL != kFlashSolved || !atState(a) || set.liquidLiquid || polymerSet(set.vle, set.lle) ||
      set.water < 1 || set.water > a.NC || a.NCOMP != a.NC) {
    return;
  }
  const SplitVerdict v = flashAlgorithms().splitCheck(a, SplitCheckMode::LoneLiquid);
  if (v != SplitVerdict::Unstable && v != SplitVerdict::SecondLiquid) return;
  if (a.IDEBUG > 0) writef(a.IOUT, " FLASTP- LONE LIQUID BESIDE FREE WATER UNSTABLE");
  entry.restore(kSplitPart);
  restoreEntry(entry, false);
  FLSTAT.closedByDrice() = 0;
  a.IFFAIL = kFlashSolved;
  FLWKTB.JFLNEW = 1;
  routeFreeWater(a, threshold, level);
  if (a.IFFAIL != kFlashSolved) {
    refuseAnswer(a, entry, false, "FREE-WATER FLASH FAILED");
    answerPairOnOneFooting(a, set, entry);
    return;
  }
  judgeAnswer(a, entry, false, false);
}

// A checked route of a set that decants free water (no liquid-liquid K-values) whose default
// flash (FLASHT) failed at A's own T and P with a vapour and a hydrocarbon liquid: that split
// starts the convergence on the free-water basis, and what converges and the check lets stand
// answers, as the free-water flash takes the last pass of its own phase search. Beside the fold
// of the model's vapour-liquid split its K-value passes creep (the K-values' Jacobian all but
// singular there): carbon dioxide for storage with 300 ppm water at 7520 kPa ran out of passes
// at 301.23 and 301.25 K with the split of their neighbours (a vapour fraction of 0.52) in hand,
// where the free-water flash fails too, and the call was refused -110 for a second liquid
// between answered states. A split that does not converge or stand leaves FLASHT's failure as
// it came for the failed route's own flash.
void answerFailedFreeWaterSplit(IsothermalFlash& a, const RouterSet& set, const EntryValues& entry,
                                bool flashtFailed) {
  const double absent = FLTOL(fltol::kAbsent);
  const SplitState& s = *a.state;
  if (!flashtFailed || a.IFFAIL != kFlashFailed || !atState(a) || set.liquidLiquid ||
      polymerSet(set.vle, set.lle) || set.water < 1 || set.water > a.NC || a.NCOMP != a.NC ||
      !(a.Z[static_cast<std::size_t>(set.water - 1)] > 0.0) || !(s.FVAPOR > absent) ||
      !(s.FLIQHC > absent)) {
    return;
  }
  if (chooseRouterFamily(a, false, set.vle, set.lle, set.water) != Family::FreeWater) return;
  if (a.IDEBUG > 0) {
    writef(a.IOUT, " FLASTP- FLASHT'S LAST SPLIT CONVERGED ON THE FREE-WATER BASIS");
  }
  const EntryValues failed(a, kSplitPart | kPhasesPart);
  a.IFFAIL = kFlashSolved;
  judgeAnswer(a, entry, false, true);
  if (a.IFFAIL == kFlashSolved) return;
  // Refused: FLASHT's failure as it came, for the failed route's own flash to start beside.
  failed.restore();
  a.IFFAIL = kFlashFailed;
}

// 18b. The exit's judgement on a checked route, in order: the answer's balance settled on the
// flash's own words, phases that are one phase merged, the answer checked (CHECK: not checked
// by the flash that gave it; or merged) and held to the balance, a failed route answered by
// the flash that checks its own answers, and a failure's reason told where it is a second
// liquid the set cannot represent. The balance comes first so that the merge's candidate
// passes on to the convergence without being written into the answer: merging phases keeps
// the balance they held.
void judgeAtExit(IsothermalFlash& a, const RouterSet& set, const EntryValues& entry, bool check,
                 bool familyRan, bool flashtRan, std::int32_t threshold,
                 std::int32_t& threePhaseLevel) {
  settleAnswerBalance(a, set.liquidLiquid, polymerSet(set.vle, set.lle));
  // FLASHT's own failure, not a refusal of its answer (which gives the caller's values back).
  const bool flashtFailed = flashtRan && a.IFFAIL == kFlashFailed;
  judgeAnswer(a, entry, set.liquidLiquid, check);
  answerFailedFreeWaterSplit(a, set, entry, flashtFailed);
  answerFailedRoute(a, entry, set.liquidLiquid, set.vle, set.lle, familyRan, threshold,
                    threePhaseLevel);
  answerPairOnOneFooting(a, set, entry);
  tellSecondLiquid(a, set.liquidLiquid, set.vle, set.lle);
}

// The names of a solved answer's phases at its own T and P on a checked route: one rule,
// whichever flash or fallback answered (the three-phase flash named a supercritical phase a
// vapour that the other flashes named a liquid; the default flash's liquid split was the
// three-phase and Gibbs flashes' vapour and liquid).
// An answer the rule names two liquids in a set without liquid-liquid K-values is refused for
// a second liquid (-110 through VFLASH). The names come before the balance is held: a renamed
// phase beside free water takes its new name's saturated water and the free water the rest,
// so the named answer must still balance each component to kAnswerBalance of the feed, or it
// is refused as any answer off the balance is. A free-water answer its name refutes (not as a
// second liquid) is answered on one footing where that split stands (the carbon dioxide flood's
// lone liquid beside 5 % water at 390 K, 9545-10,105 kPa, a vapour by the rule).
void nameAtExit(IsothermalFlash& a, const EntryValues& entry, const RouterSet& set) {
  if (a.IFFAIL != kFlashSolved || !atState(a)) return;
  const SplitVerdict v = flashAlgorithms().splitCheck(a, SplitCheckMode::Name);
  if (takeVerdict(a, entry, set.liquidLiquid, v, "TWO LIQUIDS WITHOUT A VAPOUR ESTIMATE") ==
      Taken::Refused) {
    if (v == SplitVerdict::Unstable) answerPairOnOneFooting(a, set, entry);
    return;
  }
  if (unbalanced(a, set.liquidLiquid)) refuseAnswer(a, entry, set.liquidLiquid, "OFF BALANCE");
}

// The two liquids of a solved answer's split come back in one order, whichever flash split them
// (the three-phase flash of a set in single-pass K-value mode returned them the other way round
// from the compare mode, the positive flash and the Gibbs flash). An answer with free water
// holds no pair.
void orderSplitLiquids(const IsothermalFlash& a, bool liquidLiquid) {
  if (a.IFFAIL > kFlashSolved || !liquidLiquid || a.state->FWATER > 0.0) return;
  orderKeptLiquids(static_cast<std::size_t>(std::max(a.NCOMP, 0)), a.Z);
}

}  // namespace

bool routerChecksAnswers() {
  const std::int32_t algorithm = switchValue(kAlgorithmSwitch);
  const std::int32_t s = algorithm == 0 ? 1 : algorithm;
  return s == 2 || s == 3 || s < 0 || (algorithm / 1000) % 10 >= 1 ||
         switchValue(kForcingSwitch) >= 1;
}

void FLASTP(IsothermalFlash& a) {
  countCall(a);
  clearRouterRefusal();
  // The mark that DRICE closed the split describes the answer of this call only: one left by
  // an earlier call of the same stream flash (a trial of a search) would have the general
  // flash rebuild this answer's phases from that call's liquid fraction.
  FLSTAT.closedByDrice() = 0;
  // 2. The entry values.
  const RouterSet set = routerSet();
  const EntryValues entry(a, kEntryParts | (set.liquidLiquid ? kSharesPart : 0U));
  const std::int32_t algorithmSwitch = switchValue(kAlgorithmSwitch);
  // 4. The note threshold.
  const std::int32_t printLevel = switchValue(kFlashPrintSwitch);
  const std::int32_t threshold = noteThreshold(a, printLevel);
  // 5.
  std::int32_t threePhaseLevel = 2;
  methods::PMCTL2.ISEUDL = 1;
  methods::PMCTL2.ISEUDV = 1;

  // The liquid-liquid split the router was entered with, held: FLASHT after the router's own
  // flash (a fallback, or the compare mode) starts from it, as the default route's FLASHT
  // does, not from the liquids that flash left (from those its own liquid split ended
  // elsewhere, or split where the default route's did not); a refused answer gives it back.
  const bool ownFlash = routerFlashRuns(set, algorithmSwitch);
  if (ownFlash || (set.liquidLiquid && routerChecksAnswers())) holdLiquidSplit();

  // 6-15. Routing.
  FamilyRun run;
  if (ownFlash) {
    run = runFamily(a, set, entry, threshold, threePhaseLevel);
  }

  // 17. Compare mode: the result is recorded and FLASHT's is compared with it.
  RecordedResult recorded;
  const bool comparing = run.route == Route::Success && algorithmSwitch == kCompareMode;
  if (comparing) {
    compareWithFlasht(1, a, set, run.family, recorded);
    restoreEntry(entry, set.liquidLiquid);
    run.route = Route::Flasht;
  }

  flashtOrKeep(a, run, entry, printLevel, threePhaseLevel);
  bool checkedAlready = answerCheckedAlready(a, run, set);
  // A wet gas left all vapour may yet drop a water-rich liquid.
  if (!comparing && wet_vapour::toTest(a, set.liquidLiquid) &&
      wet_vapour::retest(a, threePhaseLevel, flashtPath)) {
    checkedAlready = false;
  }

  // 18a. The default route's lone liquid beside free water, where its kind is in doubt.
  if (!comparing && !routerChecksAnswers()) {
    answerRefutedLoneLiquid(a, entry, set, threshold, threePhaseLevel);
  }

  // 18b. The answer of every route that switch 41 or 45 selects is checked once, named, and
  // must balance as named: the router's own algorithms (2, 3 and negative values), the
  // positive flash (its thousands digit), the Gibbs route. (The default route's answers are balanced by its split;
  // the exported flashes hold every route's phases to the balance.)
  if (routerChecksAnswers()) {
    judgeAtExit(a, set, entry, !checkedAlready, run.familyRan, run.route == Route::Flasht,
                threshold, threePhaseLevel);
    nameAtExit(a, entry, set);
  }
  // 18c. The two liquids of a split in the one order every route gives them.
  orderSplitLiquids(a, set.liquidLiquid);

  // 19. Exit.
  if (comparing) compareWithFlasht(2, a, set, run.family, recorded);
  if (a.IDEBUG > 0) routerExitListing(a, set.liquidLiquid, set.water);
  if ((switchValue(kGeneralDebugSwitch) > 0 || switchValue(kFlashDebugSwitch) > 0) &&
      a.IFFAIL > 0) {
    writef(a.IOUT, " LEAVING FLASTP   IFFAIL=%4d", a.IFFAIL);
  }
}

}  // namespace flash
