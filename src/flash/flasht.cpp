// FLASHT: the default two-phase flash with free water.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>

#include "flash/algorithms.hpp"
#include "flash/counts.hpp"
#include "flash/diagnostic_switches.hpp"
#include "flash/empty_calls.hpp"
#include "flash/flash_notes.hpp"
#include "flash/flash_print.hpp"
#include "flash/flash_state.hpp"
#include "flash/kvalue_loop.hpp"
#include "flash/pass_steps.hpp"
#include "flash/phase_split.hpp"
#include "flash/pseudo_vapour_pressure.hpp"
#include "flash/search_steps.hpp"
#include "flash/stored_estimate.hpp"
#include "flash/three_phase_amounts.hpp"
#include "flash/whole_liquid_split.hpp"
#include "flash/work_tables.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "thermo/equilibrium/liquid_liquid.hpp"
#include "thermo/pure/liquid_density.hpp"

namespace flash {
namespace {

using services::FLTOL;
namespace fltol = services::fltol;

// Diagnostic switches.
constexpr int kResultPrintSwitch = 66;
// The root-selection mode (PMCTL2.ISEUDI) that takes the roots of the cubic as found.
constexpr std::int32_t kRealRoots = 1;

// Whether a phase of the answer was solved at a pseudo root: a root the cubic does not have,
// made from an extrapolated pressure so that a phase keeps its kind where the equation gives
// the composition only a root of the other kind. It keeps the passes from falling onto the
// trivial solution, but a split that stands on it is no equilibrium of the equation: the
// fugacities of the real root differ (nitrogen / ethane at 120 K and 3000 kPa: a "vapour" of
// 99.9 % nitrogen where the equation's equilibrium is a dense phase of 97.7 %).
bool onPseudoRoot(const IsothermalFlash& a) {
  const double absent = FLTOL(fltol::kAbsent);
  const methods::PropertyMethods2& roots = methods::PMCTL2;
  return roots.ISEUDI == 0 && ((roots.ISEUDV == 0 && a.state->FVAPOR > absent) ||
                               (roots.ISEUDL == 0 && a.state->FLIQHC > absent));
}

// The passes once more from the answer reached, each phase on the root of its own
// composition (the root-selection mode that takes the roots of the cubic as they are). A
// split that then settles is the equation's; one that does not is a failure.
void onRealRoots(IsothermalFlash& a) {
  methods::PropertyMethods2& roots = methods::PMCTL2;
  const std::int32_t initfl = a.INITFL;
  roots.ISEUDI = kRealRoots;
  a.INITFL = 1;  // start from the fraction reached
  kvalueLoop(a);
  a.INITFL = initfl;
  roots.ISEUDI = 0;
  roots.ISEUDL = roots.ISEUDV = 1;
}

// A split at its own state, where the set is the answer check's model (on every route, so that
// FLASHT gives the default route's answer wherever it runs): a K-value loop that stopped with its K-values still moving
// (kvalueLoopLeftUnsettled) has its phases merged and converged to equal fugacities by the
// answer check's steps; one that settled is converged so only where a phase is a copy of
// another or its shares lie off the converged split's (near a critical point the loop's tests
// misjudge a creeping substitution). A converged answer is named by the checked routes' rule;
// one that does not converge fails. Nothing is judged: the route tests no stability. A set the
// check does not model keeps the loop's answer.
void convergeLoopAnswer(IsothermalFlash& a) {
  const FlashAlgorithms& algorithms = flashAlgorithms();
  if (!algorithms.checkModelsSet()) return;
  const bool unsettled = kvalueLoopLeftUnsettled();
  SplitVerdict v =
      algorithms.splitCheck(a, unsettled ? SplitCheckMode::Converge : SplitCheckMode::Verify);
  if (v == SplitVerdict::Settled) {
    // The converged phases are not those DRICE closed: the general flash must not rebuild
    // them from the loop's liquid fraction.
    FLSTAT.closedByDrice() = 0;
    FLWKTB.JFLNEW = 0;
    v = algorithms.splitCheck(a, SplitCheckMode::Name);
  }
  if (v == SplitVerdict::Stable || v == SplitVerdict::Settled || v == SplitVerdict::Untested) {
    return;
  }
  a.IFFAIL = kFlashFailed;
  if (a.IDEBUG > 0) writef(a.IOUT, " FLASHT - THE LOOP'S SPLIT DID NOT CONVERGE");
}

}  // namespace

void FLASHT(IsothermalFlash& a) {
  const FlashAlgorithms& algorithms = flashAlgorithms();
  const std::int32_t resultPrint = switchValue(kResultPrintSwitch);
  const std::int64_t callsAtEntry = kvalueCalls();
  // A. Entry.
  if (std::max(resultPrint, a.IDEBUG) > 0) {
    writef(a.IOUT,
           " ENTERING FLASHT T=%12.5f P=%12.5f GTOL=%12.5E IFIXLW=%2d ITPFIX=%2d  IEOS=%2d "
           "KXFLAG=%2d KXOPT=%2d INITFL=%2d",
           a.state->T, a.state->P, a.GTOL, a.IFIXLW, a.ITPFIX, a.IEOS, a.KXFLAG, a.KXOPT, a.INITFL);
    writef(a.IOUT, " ENTERED FLASHT T=%12.5f P=%12.5f", a.state->T, a.state->P);
  }
  const std::int32_t vle = methods::MSPTRS.classes(1).code;
  const std::int32_t lle = methods::MSPTRS.classes(2).code;
  bool done = false;
  // B. The polymer hook: it does not handle the flash (IFFAIL stays 1), so the K-value loop
  // runs.
  if (polymerSet(vle, lle)) {
    a.IFFAIL = kFlashFailed;
    polymerHook(a);
    if (a.IFFAIL == kFlashSolved) {
      a.state->FLIQHC = a.state->FTOTLQ;
      a.state->FWATER = 0.0;
      done = true;
    }
  }
  // C. The Gibbs and positive flashes, for a feed without water. The Gibbs flash gives every
  // K = 1 for one phase: the flashes of a held-fraction search (a dew or bubble point, a
  // given vapour fraction), which follows the incipient phase's K-values to the boundary, stay
  // with the K-value loop (through the Gibbs flash such a search ended at the trivial
  // solution), as does a flash at a held fraction. So they do beside the positive flash, whose
  // K-values near the boundary are not the incipient phase's: a dew point searched on them
  // stopped inside the two-phase region (ethane / n-heptane / water at 500 kPa: 391.000 K for
  // 392.351 K) and was refused.
  const std::int32_t water = problem::THCTL.idecnt;
  const bool dry = water <= 0 || !(a.Z[static_cast<std::size_t>(water - 1)] > 0.0);
  const bool splitAtState =
      !a.heldFractionSearch && a.IFIXLW == static_cast<std::int32_t>(HeldFraction::None);
  if (!done && dry) {
    if (switchValue(kForcingSwitch) >= 1 && splitAtState) {
      algorithms.flasgb(a);
      // The failure line waits for the call's outcome where the call holds such lines: the
      // router's fallback may still answer.
      if (a.IFFAIL > 0) {
        sayFlashFailed(a.IOUT, a.IOUT2, " **** FLASGB  -  GIBBS FLASH FAILED ****");
      }
      done = true;
    } else if (splitAtState && (switchValue(kAlgorithmSwitch) / 1000) % 10 >= 1) {
      if (!(FLWKTB.slots(16) != services::NOCORE && FLWKTB.slots(16) != 0)) {
        FLSWKA(static_cast<std::int32_t>(WorkMode::TwoPhase), a.NC);
      }
      const PositiveFlashWork work;
      methods::PMCTL2.ISEUDL = methods::PMCTL2.ISEUDV = 1;
      // Where the exit converges every answer, passes that stall near a critical point leave
      // their split to its Newton steps rather than to 100 passes and the K-value loop.
      std::optional<PositiveFlashHandOver> handOver;
      if (exitConvergesAnswers()) handOver.emplace();
      algorithms.flashp(a, (*work)[0], (*work)[1], (*work)[2], (*work)[3]);
      if (a.IFFAIL == kFlashSolved) {
        // A split on a pseudo root is taken again on the real roots, as the K-value loop's.
        if (splitAtState && a.KXFLAG != 1 && onPseudoRoot(a)) onRealRoots(a);
        done = true;
      } else {
        // The K-value loop goes on from here: its answer, if any, stands without this line.
        sayFlashFailed(a.IOUT, a.IOUT2, " **** FLASHP  -  POS FLASH FAILED ****");
      }
    }
  }
  if (!done) {
    // The root words tell of this call's K-values only (K-values without an equation of state
    // leave them as they are).
    methods::PMCTL2.ISEUDL = methods::PMCTL2.ISEUDV = 1;
    kvalueLoop(a);
    // A split on a pseudo root is taken again on the real roots.
    if (a.IFFAIL == kFlashSolved && splitAtState && a.KXFLAG != 1 && onPseudoRoot(a)) {
      onRealRoots(a);
    }
    if (a.IFFAIL == kFlashSolved && splitAtState && a.KXFLAG != 1) convergeLoopAnswer(a);
    a.GFLABS = std::abs(a.state->GFLSH);
    if (a.IDEBUG == 3) {
      writef(a.IOUT, "           COMP     FEED          Y            X");
      writef(a.IOUT, "            K          YSTOR        XSTOR        XKSTOR");
      for (std::size_t i = 0; i < countOf(a.NC); ++i) {
        if (a.Z[i] > 0.0) {
          writef(a.IOUT, " %4zu %12.5E %12.5E %12.5E %12.5E %12.5E %12.5E %12.5E", i + 1, a.Z[i],
                 a.Y[i], a.X[i], a.XK[i], a.YSTOR[i], a.XSTOR[i], a.XKSTOR[i]);
        }
      }
      writef(a.IOUT, " TRATE=%14.6E FVAPOR=%14.6E FTOTLQ=%14.6E", a.TRATE, a.state->FVAPOR,
             a.state->FTOTLQ);
    }
  }
  // I. Exit.
  setIterationStep(a);
  if (a.IDEBUG > 0) writef(a.IOUT, " LEAVING FLASHT - IFFAIL=%4d", a.IFFAIL);
  if (FLSTAT.IHVDAT() > 0) {
    FLSTAT.IHVDAT() = 1;
    storeEstimate(a.state->T, a.state->P, a.state->FLIQHC, a.state->FWATER, a.state->FTOTLQ,
                  a.state->FVAPOR, std::span<const double>(a.XK.data(), countOf(a.NCOMP)));
  }
  if (resultPrint > 0) {
    writef(a.IOUT, " FVAPOR=%14.6E FLIQHC=%14.6E", a.state->FVAPOR, a.state->FLIQHC);
    if (water > 0) writef(a.IOUT, " FWATER=%14.6E FTOTLQ=%14.6E", a.state->FWATER, a.state->FTOTLQ);
  }
  const std::int32_t printLevel = switchValue(kFlashPrintSwitch);
  if (printLevel > 2 && printLevel <= 6) {
    writef(a.IOUT, "   LEAVE FLASH-- KCALCS%6lld T%10.3f P%12.3f HC/F%10.6f",
           static_cast<long long>(kvalueCalls() - callsAtEntry), a.state->T, a.state->P,
           a.state->FLIQHC);
  } else if (printLevel > 6) {
    writef(a.IOUT, "   LEAVE FLASH-- T%10.3f P%12.3f HC/F%10.6f", a.state->T, a.state->P,
           a.state->FLIQHC);
  }
}

}  // namespace flash
