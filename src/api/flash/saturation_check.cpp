// A saturation point of the stream-vector flash checked by fixed-state flashes beside it.
#include "api/flash/saturation_check.hpp"

#include <array>

#include "api/flash/bubble_point_sides.hpp"
#include "api/flash/saturation_sides.hpp"
#include "api/flash/stream_vector.hpp"

namespace api_flash {

// A dew or bubble point, or a water dew point, the flash returned, checked against
// fixed-state flashes of the same stream STEP to either side of the varied temperature or
// pressure: a phase boundary has the incipient phase on one side only, as a small share, and
// the phases on the two sides differ by that phase alone. The incipient phase is the liquid of
// a dew point (free water counted, unless it lies beside the gas on both sides in a set that
// decants it), the vapour of a bubble point, and the water-rich phase of a water dew point
// (free water, or a liquid that is mostly water), with gas on both sides. So a dew point has
// the gas alone on one side (with its free water, if any on both) and a bubble point the
// liquid alone (with free water or a second liquid that lies beside it on both sides). The searches
// can stop where this does not hold: inside the two-phase region, where the incipient-phase sum
// equals 1 at a stationary point that is no boundary (a dew pressure searched from far above the
// lower one, or below a wet gas's hydrocarbon dew point where the gas already holds a
// water-rich liquid); in the one-phase region beyond every saturation point, where the
// fixed-state flashes find one phase on both sides (a heavy condensate above its dew point);
// at the trivial solution (refused apart); or, for a water dew point, where water's vapour
// pressure meets its partial pressure in the gas while the set's own equilibrium puts the
// water's liquid elsewhere. None of these is an answer. The probes of a dew point read the
// feed's own fluid as the gas whatever the flash labels it (FeedFluid::Gas). Leaves the stream
// flashed at the last probe.
bool confirmedSaturationPoint(std::int32_t stream, FlashType type, double t, double p,
                              std::size_t nc, std::size_t water, double step) {
  constexpr double kPresent = 1e-9;   // a phase fraction above this is a phase
  constexpr double kIncipient = 0.5;  // the phase next to its saturation point is a small share
  constexpr double kWaterRich = 0.5;  // a liquid whose water mole fraction is above this
  std::array<SidePhases, 2> sides{};
  BubbleSideCheck bubble(type.kind == kBubbleKind, streamVectorComponents());
  std::array<SideFluids, 2> fluids{};
  bool fluidsKnown = true;
  for (std::size_t k = 0; k < 2; ++k) {
    const double sign = k == 0 ? -1.0 : 1.0;
    const double tt = type.itpfix == kPressureGiven ? t * (1.0 + sign * step) : t;
    const double pp = type.itpfix == kTemperatureGiven ? p * (1.0 + sign * step) : p;
    if (!fixedStatePhases(stream, tt, pp, water, sides[k], dewProbes(type))) return false;
    bubble.read(k);
    fluidsKnown = flashedFluids(nc, kPresent, fluids[k]) && fluidsKnown;
  }
  // Where the routes' names of the fluids mislead (saturation_sides.hpp), the shares and
  // densities of the phases still show the boundary.
  const bool unnamed =
      type.kind != kWaterDewKind && fluidsKnown &&
      oneIncipientFluid(fluids[0], fluids[1], type.kind == kBubbleKind, kIncipient);
  // Free water on both sides (a gas's dew point in a set that decants the water) is no
  // phase the point starts.
  const bool waterBeside = sides[0].water > kPresent && sides[1].water > kPresent;
  const auto count = [](const SidePhases& s) {
    return (s.vapour > kPresent) + (s.liquid > kPresent) * (s.split ? 2 : 1) + (s.water > kPresent);
  };
  const auto incipientShare = [&](const SidePhases& s) {
    if (type.kind == kBubbleKind) return s.vapour;
    if (type.kind != kWaterDewKind) return 1.0 - s.vapour - (waterBeside ? s.water : 0.0);
    const bool waterRichLiquid = !s.split && s.liquidWater > kWaterRich;
    return s.water + (waterRichLiquid ? s.liquid : 0.0);
  };
  const int counts[] = {count(sides[0]), count(sides[1])};
  const double shares[] = {incipientShare(sides[0]), incipientShare(sides[1])};
  // The side with the incipient phase: exactly one.
  const bool first = shares[0] > kPresent, second = shares[1] > kPresent;
  // Both sides with a phase in the vapour's words: a bubble point by the phases' compositions.
  if (first && second) return bubble.confirms(stream, t, p, water, counts, shares) || unnamed;
  if (first == second) return unnamed;
  const std::size_t with = first ? 0 : 1, without = 1 - with;
  if (counts[with] != counts[without] + 1) return unnamed;
  // A fluid that boils over a narrow range (near an azeotrope) holds the incipient phase as a
  // large share 0.1 % beside its point: probed nearer, down to 1e-5, a point holds it small.
  if (!(shares[with] <= kIncipient)) {
    return unnamed ||
           (step > 1e-5 && confirmedSaturationPoint(stream, type, t, p, nc, water, 0.1 * step));
  }
  // A water dew point: gas on both sides, its water condensing out of it.
  return type.kind != kWaterDewKind || (sides[0].vapour > kPresent && sides[1].vapour > kPresent);
}

}  // namespace api_flash
