// The checks of the phases a stream-vector flash returns: that they balance the feed and that
// each present phase's properties are a fluid's; whether the feed holds water, and whether
// a saturation point's K-values are the trivial solution.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "api/flash/saturation_scan.hpp"
#include "api/flash/stream_vector.hpp"
#include "flash/algorithms.hpp"

namespace api_flash {

// Whether the phases of a flash of FEED are ones a flash can give: each phase present at a
// temperature and pressure above 0 (in the internal units: the vectors' may have their zero
// elsewhere), no rate or amount below 0, the phase rates summing to the feed rate and each
// component's amounts in the phases to its share of the feed rate, to kBalance of the feed
// rate: the 1e-6 of the feed to which every flash balances its answer, and the rounding of the
// phases' amounts to single precision, half a unit in the last place of each (2^-24, 6e-8, of
// an amount; the amounts of a component in the phases sum to its share, at most the feed
// rate), with 4e-8 to spare for the rounding of the units' conversions.
bool plausiblePhases(const StreamVector& feed, const StreamVector& vap, const StreamVector& liq,
                     const StreamVector& wat, std::size_t nc);

// Whether each phase present has a molar enthalpy and a compressibility factor a fluid of
// its molar mass can have at its temperature and pressure (a damaged constant behind the
// flash gives values of 1e16 and beyond). A compressibility word of 0 is one the route did
// not form (free water has none).
bool plausiblePhaseProperties(const StreamVector& vap, const StreamVector& liq,
                              const StreamVector& wat, std::size_t nc);

// Whether two of the phases present (of rate above 0) lie near each other, near their critical
// point: their mole fractions, each amount over its phase's rate, differ by less than
// multiphase::kNearPhases in all. There a split's amounts move by far more than its phases'
// fugacities: 3e-8 of the temperature moves them by 2e-5 to 2.5e-4 0.05 % to 0.01 % below the
// closing of carbon dioxide / n-decane. O(NC); evaluates nothing.
bool holdsClosePair(const StreamVector& vap, const StreamVector& liq, const StreamVector& wat,
                    std::size_t nc);

// Whether a phase of a set that decants free water, the vapour VAP or the hydrocarbon liquid
// LIQ, lies outside that model's range: the model takes the water in these phases as an ideal
// partner of the hydrocarbons (its enthalpy the ideal gas's, its fugacity its partial
// pressure), which no longer holds where the water's share of the pressure reaches half
// water's critical pressure: saturated steam's compressibility factor is there already below
// 0.7 (IAPWS-95: 0.63 at 11 MPa), and near water's critical point the enthalpy of a water-rich
// phase falls as the temperature rises.
bool outsideFreeWaterModel(const StreamVector& vap, const StreamVector& liq, std::size_t nc);

// Whether every dew point at the pressure of FEED (types 5 and 11) lies outside that range in a
// set that decants free water: at a dew point the feed is one phase beside its incipient phase
// and holds all its water (free water, where it is the incipient phase, holds none yet), so
// that the feed's water share at P reaching half water's critical pressure puts the point
// beyond the model whatever the temperature.
bool dewPointsOutsideFreeWaterModel(const StreamVector& feed, std::size_t nc);

// The line printed where a flash fails because a set that decants free water found its one
// hydrocarbon phase beside the water unstable and converged no vapour and liquid split of it:
// the state is one the free-water model holds no answer for.
inline constexpr std::string_view kUnsplitFreeWaterLine =
    "THE HYDROCARBON PHASE BESIDE FREE WATER IS UNSTABLE AND NO VAPOUR AND LIQUID SPLIT OF IT "
    "CONVERGED: THE FLASH IS REFUSED";

// The line printed where a flash fails because the three phases the Gibbs flash converged were
// refuted by a fourth distinct from each: an answer holds three phases at most.
inline constexpr std::string_view kFourthPhaseLine =
    "THE BEST THREE PHASES FOUND ARE UNSTABLE: A FOURTH PHASE FORMS BESIDE THEM, AND AN ANSWER "
    "HOLDS AT MOST THREE: THE FLASH IS REFUSED";

// The status of a stream-vector flash that failed, by why the router refused its last
// isothermal answer (flash::lastRouterRefusal): SecondLiquid for a second liquid the set cannot
// represent; Failed otherwise, a free-water phase the model cannot split with the line
// kUnsplitFreeWaterLine printed, a fourth phase with kFourthPhaseLine.
VectorFlashStatus routerRefusalStatus();

// Whether the router's last refusal tells why a dew or bubble point search found no point, so
// that no scan of the route's flashes looks further: a free-water phase the model cannot split.
// A second liquid the set cannot represent or a fourth phase at the search's last flash tells
// nothing of the boundary, which may lie beyond the region of such states (the carbon-dioxide
// flood's dew point at 17,456.2 kPa lies 22 K above a region the set refuses for its water).
bool refusalEndsTheSearch();

// After a scan for a dew or bubble point that found none: the refusals of its probes dropped,
// and the search's own, SEARCHREFUSAL, kept where it was a second liquid, so that the call
// still says why (-110). Where the scan met only the edge where a second liquid forms (EDGE,
// saturation_scan.hpp), the call is refused for it: -110 where the set refuses that liquid
// (Refused), the line that says it forms where the set reports it (Shown).
void keepSearchRefusal(flash::RouterRefusal searchRefusal,
                       SecondLiquidEdge edge = SecondLiquidEdge::None);

// Whether FEED holds water of the current method set's water component: the free-water
// component, else the problem's water component.
bool waterInFeed(const StreamVector& feed, std::size_t nc);

// Whether the K-values KVEC of a dew or bubble point are the trivial solution: every
// component of the feed with K = 1 to within 1e-3 (the phase boundary meets the trivial
// solution only at a critical point), the incipient phase the same as the feed. A saturation
// search started beyond the reach of the phase boundary (a pressure of 1e9 kPa) ends there,
// and that is no dew or bubble point.
bool trivialSaturation(const StreamVector& feed, std::span<const float> kvec, std::size_t nc);

}  // namespace api_flash
