// The isothermal router's notes and its debug listing: failure notes, the pseudo-root note of
// FLASHT and the listing of the router's exit.
#include "flash/router_listing.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <utility>

#include "flash/diagnostic_switches.hpp"
#include "flash/flash_notes.hpp"
#include "flash/flash_print.hpp"
#include "flash/flash_state.hpp"
#include "flash/liquid_liquid_arrays.hpp"
#include "flash/work_tables.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"

namespace flash {
namespace {

// The component of largest amount in the current stream (1-based) and that amount: 1 and -1
// where the stream holds no amounts.
std::pair<std::int32_t, double> largestStreamComponent(std::int32_t nc) {
  std::int32_t largest = 1;
  // Starting below zero lets a component of amount 0.0 be chosen; the strict comparison gives a
  // tie to the lower number.
  double amount = -1.0;
  const problem::StreamPointers& current = problem::SRPSET.set2;
  const std::int32_t feed = current.realSectors[0];
  if (current.stream > 0 && feed > 0) {
    // The view has at least one word even for a count of 0, for which the loop does not run.
    const storage::RealView v = storage::CORSTO.reals(feed + 1, std::max(nc, 1));
    for (std::int32_t i = 1; i <= nc; ++i) {
      if (v[static_cast<std::size_t>(i - 1)] > amount) {
        amount = v[static_cast<std::size_t>(i - 1)];
        largest = i;
      }
    }
  }
  return {largest, amount};
}

// Picks the words by testing the vapour fraction first, then the split, then free water; the order
// matters, as each later return relies on the earlier cases being gone. The hydrocarbon and water
// wording is used only when a free-water component is set and the method set names no
// liquid-liquid K-values, so it never competes with the two-liquid wording.
const char* phaseState(const IsothermalFlash& a, bool liquidLiquid, std::int32_t water) {
  const bool split = liquidLiquid && MPFRC1() > 0.0 && MPFRC2() > 0.0;
  const bool waterRows = !liquidLiquid && water > 0;
  if (a.state->FVAPOR >= 1.0) return "ALL VAPOR";
  if (a.state->FVAPOR > 0.0) {
    if (split) return "VAPOR AND LIQUID 1 AND LIQUID 2";
    if (!waterRows) return "VAPOR AND LIQUID";
    if (a.state->FWATER > 0.0)
      return a.state->FLIQHC > 0.0 ? "VAPOR AND HC LIQUID AND WATER" : "VAPOR AND WATER";
    return "VAPOR AND HC LIQUID";
  }
  if (split) return "LIQUID 1 AND LIQUID 2";
  if (!waterRows) return "ALL LIQUID";
  // With no vapour left, the liquid fraction decides first. FLIQHC 0.7 with FWATER 0.3 gives "HC
  // LIQUID AND WATER"; only a water fraction of 1.0 or more gives "ALL WATER".
  if (a.state->FLIQHC >= 1.0) return "ALL HC LIQUID";
  return a.state->FWATER < 1.0 ? "HC LIQUID AND WATER" : "ALL WATER";
}

}  // namespace

const char* pseudoRootWords(const methods::PropertyMethods2& roots) {
  // The caller must have found at least one flag 0: the last choice below is made without testing
  // ISEUDL.
  if (roots.ISEUDL == 0 && roots.ISEUDV == 0) return "SOLVED AT VAPOR AND LIQUID PSEUDO ROOTS";
  return roots.ISEUDV == 0 ? "SOLVED AT VAPOR PSEUDO ROOT" : "SOLVED AT LIQUID PSEUDO ROOT";
}

// A failure note: message 1000000214 with LABEL, the call count, T and P, at most 200 per
// problem unless switch 47 is set. Returns whether it was issued.
bool routerFailureNote(const IsothermalFlash& a, const char* label) {
  auto& counters = FLCNTR.words;
  // The count is compared before it is raised, so counts 0 to 199 let 200 notes through. A refused
  // note leaves the counter as it was.
  if (!(switchValue(kMessageLevelSwitch) > 0 || counters(kRouterNoteWord) < kRouterNoteLimit)) {
    return false;
  }
  char text[kNoteLength + 40];
  std::snprintf(text, sizeof text, "%s FLASH (%10lld ) FAILED AT%.2f K,%f KPA", label,
                static_cast<long long>(flashCalls.NNFLST), a.state->T, a.state->P);
  // The text has to be in the message parameters before MSGOUT, which is handed only the message
  // number.
  services::MSGPAR.composition.assign(text);
  if (a.IDEBUG > 0) {
    // The squeeze works on a copy, so the message text keeps its blanks. The copy is cut at
    // kNoteLength, padded with blanks and has no terminating zero, which is why it is printed with
    // an explicit length.
    std::array<char, kNoteLength> squeezed{};
    const std::string_view t(text);
    std::copy_n(t.begin(), std::min(t.size(), squeezed.size()), squeezed.begin());
    std::fill(squeezed.begin() + static_cast<std::ptrdiff_t>(std::min(t.size(), squeezed.size())),
              squeezed.end(), ' ');
    services::SQZBLK(squeezed);
    writef(a.IOUT, " ** ERROR ** %.*s",
           static_cast<int>(services::LENTRM({squeezed.data(), squeezed.size()})), squeezed.data());
  }
  services::MSGOUT(kRouterNote);
  // Notes let through by the switch count too, so turning it off later can find the limit already
  // used up.
  ++counters(kRouterNoteWord);
  return true;
}

// The note of a FLASHT answer solved at a pseudo root (ISEUDL or ISEUDV 0), at the message
// level LAMBDA, at most kPseudoRootNoteLimit per problem: which roots, the phase fractions,
// T, P and the stream's largest component.
void pseudoRootNote(const IsothermalFlash& a, std::int32_t lambda) {
  const auto& roots = methods::PMCTL2;
  auto& counters = FLCNTR.words;
  // Raised before the note is written, so the hundredth call sees exactly the limit at the end.
  // The count does not hold the note back here; it only decides on the closing line.
  ++counters(kPseudoRootNoteWord);
  char text[kNoteLength + 40];
  std::snprintf(text, sizeof text, " FLASHT (%lld ) - %s",
                static_cast<long long>(flashCalls.NNFLST), pseudoRootWords(roots));
  FLSMSG(lambda, a.IDEBUG, a.IOUT, text);
  std::snprintf(text, sizeof text, " FLIQHC =%14.6E  FVAPOR   =%14.6E", a.state->FLIQHC,
                a.state->FVAPOR);
  FLSMSG(lambda, a.IDEBUG, a.IOUT, text);
  const auto [largest, amount] = largestStreamComponent(a.NC);
  std::snprintf(text, sizeof text, " TEMP(K)=%12.4f  PRES(KPA)=%14.4f   COMP(%d)=%14.6E",
                a.state->T, a.state->P, largest, amount);
  FLSMSG(lambda, a.IDEBUG, a.IOUT, text);
  // Equality rather than >= writes the closing line once. Its text spells out 100, so it must be
  // changed together with kPseudoRootNoteLimit.
  if (counters(kPseudoRootNoteWord) == kPseudoRootNoteLimit) {
    std::snprintf(text, sizeof text, " FLASHT (%lld ) - 100 PSEUDO ROOT MESSAGES",
                  static_cast<long long>(flashCalls.NNFLST));
    FLSMSG(lambda, a.IDEBUG, a.IOUT, text);
  }
}

// 19. The debug listing of the exit.
void routerExitListing(const IsothermalFlash& a, bool liquidLiquid, std::int32_t water) {
  writef(a.IOUT, "         FLASTP- T     =%12.4f  P     =%14.4f", a.state->T, a.state->P);
  if (switchValue(kMessageLevelSwitch) > 9) {
    writef(a.IOUT, " COMP   KVALUE         VAPOR          XLIQ");
    for (std::int32_t i = 1; i <= a.NCOMP; ++i) {
      const auto k = static_cast<std::size_t>(i - 1);
      // The water component gets an extra row, with YWD and XWD from THCTL, just ahead of its
      // ordinary row.
      if (i == water) {
        writef(a.IOUT, "         YWD, XWD =%14.6E%14.6E", problem::THCTL.ywd, problem::THCTL.xwd);
      }
      writef(a.IOUT, " %4d %14.6E %14.6E %14.6E", i, a.XK[k], a.Y[k], a.X[k]);
    }
    double sx = 0.0, sy = 0.0, d = 0.0;
    SUMDIF(a.NCOMP, a.X, a.Y, sx, sy, d);
    writef(a.IOUT, " SUM=%14.6E%14.6E%14.6E", sx, sy, d);
  }
  if (liquidLiquid) {
    const double m1 = MPFRC1(), m2 = MPFRC2();
    // MPFRC1 is a share of the liquid, so it is scaled by the liquid part of the feed: FVAPOR 0.2
    // and MPFRC1 0.75 give 0.6 for the first liquid. Without a positive share the whole FLIQHC is
    // listed as liquid 1.
    const double f1 = m1 > 0.0 ? (1.0 - a.state->FVAPOR) * m1 : a.state->FLIQHC;
    // Taken as the remainder, 0.2 in that case, so that vapour and both liquids add up to 1;
    // MPFRC2 does not enter.
    const double f2 = m1 > 0.0 ? 1.0 - f1 - a.state->FVAPOR : 0.0;
    writef(a.IOUT, "         FLASTP- MPFRC1=%14.6E  MPFRC2=%14.6E", m1, m2);
    writef(a.IOUT, "         FLASTP- FLIQ1 =%14.6E  FLIQ2 =%14.6E", f1, f2);
  }
  writef(a.IOUT, "    ** %s **", phaseState(a, liquidLiquid, water));
  if (water > 0) {
    writef(a.IOUT, "         FLASTP- FLIQHC=%14.6E  FWATER=%14.6E", a.state->FLIQHC,
           a.state->FWATER);
  }
  writef(a.IOUT, " LEAVING FLASTP- FVAPOR=%14.6E  FTOTLQ=%14.6E JFLNEW=%2d", a.state->FVAPOR,
         a.state->FTOTLQ, FLWKTB.JFLNEW);
}

}  // namespace flash
