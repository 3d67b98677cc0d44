// The isothermal flash router's choice of algorithm family.
#include "flash/router_family.hpp"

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
#include "flash/liquid_liquid_arrays.hpp"
#include "flash/phase_split.hpp"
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

constexpr std::int32_t kSkipNoteLimit = 10;

// FLCNTR words.
constexpr std::size_t kSkipNotes = 6;

// K-value codes for which the two-liquid route of the router is open.
bool routerCode(std::int32_t code) {
  switch (code) {
    case 1:
    case 103:
    case 104:
    case 105:
    case 118:
    case 119:
    case 120:
    case 503:
    case 510:
    case 511:
      return false;
    default:
      return !(code >= methods::kFirstUserMethod && code <= methods::kLastUserMethod);
  }
}

}  // namespace

RouterFamily chooseRouterFamily(const IsothermalFlash& a, bool liquidLiquid, std::int32_t vle,
                                std::int32_t lle, std::int32_t water) {
  const bool open = routerCode(methods::KMCTL.kvalue.code);
  if (liquidLiquid) {
    if (!open) return RouterFamily::Flasht;
    // The trial flashes of a held-fraction search (a dew or bubble point, a given vapour
    // fraction) take FLASHT's K-value loop, as FLASHT keeps them from its Gibbs and positive
    // flashes: the search follows the incipient phase's K-values onto the boundary, and on the
    // three-phase flash's it stopped short of it (methane / n-hexane / water at 300 K: a dew
    // pressure of 7.518268 kPa for 7.519143; ethane / n-heptane / water at 250 K: 0.18757 kPa,
    // inside the two-phase region, for 0.186658, refused).
    // The three-phase flash's least-squares split drops a phase at the K-values of its start
    // compositions and leaves the check to refute that: for a set the check does not model
    // nothing does, and its first split stood (one liquid for the gas plant's lean feed in a
    // set of BWR K-values for both liquids, which FLASHT splits into vapour 0.98, liquid and
    // water). Such a set takes its own K-value loop, FLASHT, as its default route does.
    if (vle == lle) {
      return a.heldFractionSearch || !flashAlgorithms().checkModelsSet() ? RouterFamily::Flasht
                                                                         : RouterFamily::ThreePhase;
    }
    if (a.IDEBUG > 0 && FLCNTR.words(kSkipNotes) < kSkipNoteLimit) {
      ++FLCNTR.words(kSkipNotes);
      char text[kNoteLength + 40];
      std::snprintf(text, sizeof text,
                    " FLASTP (%lld ) - SKIP FLAS3P SINCE KVAL(VLE) IS NOT THE SAME AS "
                    "KVAL(LLE)",
                    static_cast<long long>(flashCalls.NNFLST));
      FLSMSG(1, a.IDEBUG, a.IOUT, text);
    }
    return RouterFamily::Flasht;
  }
  if (water <= 0) return RouterFamily::TwoPhase;
  const double zw = a.Z[static_cast<std::size_t>(water - 1)];
  if (!(zw > 0.0)) {
    if (a.IDEBUG > 0) writef(a.IOUT, "** NO WATER IN FEED");
    return RouterFamily::TwoPhase;
  }
  if (zw >= FLTOL(fltol::kWhole)) {
    if (a.IDEBUG > 0) writef(a.IOUT, "** FEED IS ALL WATER");
    return RouterFamily::Flasht;
  }
  return RouterFamily::FreeWater;
}

}  // namespace flash
