// The enthalpy trial of the vapour-fraction search (VFLASH type 12, FRACFL) and the K-value
// calls its trials may take in one flash.
#pragma once

#include <cstdint>
#include <span>

#include "api/flash/stream_vector.hpp"

namespace api_flash {

// The trials' enthalpies are the feed's enthalpy word times this (the limits of FRACFL).
inline constexpr double kFractionLimitScale = 1e6;

// The K-value calls the enthalpy trials of one vapour-fraction flash may take, over every
// search it runs (between the bubble and dew points, and in each bracket of the temperature
// scan). An answered trial takes some 1,000 to 4,000; a trial at an enthalpy no state of the
// route has fails only after the route's own enthalpy search gives up, up to 55,000 on the
// free-water set's three-phase and Gibbs routes. Beyond its fold the storage fluid with 300 ppm
// water has no state, and the searches bisected the enthalpies of the gap from either side,
// trial after failing trial: up to 3,700,000 K-value calls (some 8 s) before the fraction was
// refused. The costliest answered flashes of the tests bisect that gap too before they turn to
// the other side of the start: 0.1 to 0.65 at 7500 kPa from 301 K on 41 = 2 and -1, where the
// dew-point flash finds no boundary beside the fold, take 540,000 to 970,000 in their trials.
inline constexpr std::int64_t kFractionTrialKValueCalls = 1500000;

// While one lives, the enthalpy trials (fractionTrial) count their K-value calls against
// kFractionTrialKValueCalls, from 0 at the outermost scope. Nests; one thread.
class ScopedFractionTrialBudget {
 public:
  ScopedFractionTrialBudget();
  ~ScopedFractionTrialBudget();
  ScopedFractionTrialBudget(const ScopedFractionTrialBudget&) = delete;
  ScopedFractionTrialBudget& operator=(const ScopedFractionTrialBudget&) = delete;
};

// Whether the trials of the flash in progress have taken all their K-value calls: every trial
// after that is refused without a flash, and the search ends as at its limit of trials.
bool fractionTrialBudgetSpent();

// What an enthalpy trial is for: a trial of the search, refused once the trials' K-value calls
// are spent; or the flash of a trial the search has taken as its answer, taken again so that
// the vectors hold it, never refused.
enum class TrialUse { Search, Answer };

// The enthalpy flash (UFLSH type 3) of FEED at X (limit units), a trial of the search for the
// vapour fraction VFRAC, its vectors in VAP, LIQ, WAT and KVEC.
//   use  in   TrialUse::Search, or TrialUse::Answer for an answer's flash taken again
//   f    out  VFRAC less the flash's vapour fraction, where it answers
//   e    out  the flash's UFLSH status; VectorFlashStatus::Failed, without a flash, for a
//             search's trial once the trials' K-value calls are spent (fractionTrialBudgetSpent)
// Returns whether the flash answered. FEED's enthalpy word is left at X.
bool fractionTrial(TrialUse use, double x, double vfrac, StreamVector feed,
                   std::span<float> feedWords, std::span<float> vap, std::span<float> liq,
                   std::span<float> wat, std::span<float> kvec, double& f, std::int32_t& e);

}  // namespace api_flash
