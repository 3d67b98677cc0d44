// The phases beside a dew or bubble point told apart by their shares and densities, not by
// the names the flash gave them. Used by the stream-vector flash's confirmation of a
// saturation point, where the fixed-state flashes to either side may name the same fluid
// differently: near the mixture's critical point the Gibbs flash names a lone phase of one
// real root by its pseudo-critical temperature (ethane / carbon dioxide / n-hexane with 75 %
// n-hexane at 5000 kPa: a vapour just below its bubble point at 466.49 K, the liquid beside
// the incipient vapour just above it), an incipient light phase a second liquid, and it and
// the positive flash call a wet gas beside its first water-rich liquid two liquids
// (isopentane / n-nonane / water with 75 % water at 3000 kPa, 490.93 K). Such points were
// refused on those routes where the substitution route answers them.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "api/flash/stream_vector.hpp"
#include "flash/multiphase/gibbs_flash.hpp"

namespace api_flash {

// The phases of a stream's fixed-state flash: each present phase's share of the feed, its
// compressibility factor and its identity on the set's equation (which of two is the lighter
// by mass density: multiphase::lighterPhase), in no order.
struct SideFluids {
  std::array<double, 4> share{}, z{};
  std::array<multiphase::PhaseIdentity, 4> identity{};
  std::size_t count = 0;
};

// The phases of the current stream of pointer set 2 (NC components) as its last fixed-state
// flash left them: vapour, liquid or both liquids of a split, each above PRESENT of the feed,
// with Z from the set's equation. False where the set's K-values are not its equation's, the
// set decants free water, the route checks no answer (the default flash), or a share or Z is
// not a number.
bool flashedFluids(std::size_t nc, double present, SideFluids& out);

// Whether the two sides differ by one incipient phase: one side holds one phase, the other
// two, the smaller at most INCIPIENT of the feed, lighter by mass density than each other
// phase on its side for a bubble point (BUBBLE), denser for a dew point.
bool oneIncipientFluid(const SideFluids& a, const SideFluids& b, bool bubble, double incipient);

// Whether a dew point (BUBBLE false) or bubble point answered at T (K) and P (kPa) is one by
// the names the route's fixed-state flash gives the pair that meets there: the feed's phase
// (the gas in VAP of a dew point, the liquid in LIQ of a bubble point) and its incipient phase,
// formed from KVEC (y / K at a dew point, K x at a bubble point), named by the one rule of a
// pair (multiphase::namePair). A dew point is where a liquid first forms from a vapour, so the
// gas must be named the vapour beside it; a bubble point is where a vapour first forms, so the
// incipient phase must be the vapour. Where the rule names both liquids, the boundary is where
// a second liquid forms from a liquid, and no dew or bubble point: nitrogen / n-butane
// 0.3 / 0.7 at 52,000 kPa is one dense liquid above 147.30 K, two liquids below, and the dew
// search answered 147.30 K all gas, where every route's flash at that state names the feed a
// liquid and just below it two liquids. The gas of a dense dew point named a liquid alone (the
// single-phase rule) is the vapour of that pair: the point stands. True where the route checks
// no answers, the set's K-values are not its equation's, the set decants free water, the
// incipient phase is water-rich (a water dew point: the gas beside its water, however dense),
// the point holds a phase in WAT too (a bubble point of two liquids, whose three phases are
// named by the rule of three: the lightest vapour-like one the vapour, where none is the
// lightest; the wet gas with 7.6 % water at 195 K forms a dense light phase, Z 0.2-0.3, beside
// its hydrocarbon liquid and water), or the rule cannot name the pair; WATER the water
// component (1-based, 0: none).
bool pointPhasesNamedAsKind(const StreamVector& vap, const StreamVector& liq,
                            const StreamVector& wat, std::span<const float> kvec, std::size_t nc,
                            std::size_t water, double t, double p, bool bubble);

}  // namespace api_flash
