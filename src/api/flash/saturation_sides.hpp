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

}  // namespace api_flash
