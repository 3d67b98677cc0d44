// The check of a saturation point by fixed-state flashes beside it and at it.
#include "api/flash/saturation_point_check.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "api/flash/bubble_point_sides.hpp"
#include "api/flash/flash_data_needs.hpp"
#include "api/flash/kept_resets.hpp"
#include "api/flash/saturation_sides.hpp"
#include "api/flash/stream_vector.hpp"
#include "api/flash/water_dew_boundary.hpp"
#include "flash/algorithms.hpp"

namespace api_flash {

namespace {

// The most incipient phase a point's own fixed-state flash held where that refused the point,
// since the last clearPointsOffTheBoundary (0: none refused so).
double gOffBoundaryShare = 0.0;

// Whether a ScopedPointOffTheBoundaryHeld lives, and the largest share of the lines it held.
bool gHoldOffBoundaryLine = false;
double gHeldOffBoundaryShare = 0.0;

// The most of the feed a point's own fixed-state flash holds in the incipient phase.
constexpr double kAtPoint = 1e-4;

// Notes a point refused because its own fixed-state flash holds SHARE of the feed in the
// incipient phase; true where SHARE is within the rule (the point stands).
bool withinPointRule(double share, double rule) {
  if (share <= rule) return true;
  gOffBoundaryShare = std::max(gOffBoundaryShare, share);
  return false;
}

// The incipient phase's share of the fixed-state flash of stream N at T, P read beside a point
// of KIND (WATERBESIDE: free water beside the gas on both sides, not counted); false where the
// flash fails.
bool incipientShareAt(std::int32_t stream, SaturationKind kind, double t, double p,
                      std::size_t water, bool waterBeside, double& share) {
  const bool bubble = kind == SaturationKind::Bubble;
  SidePhases at;
  if (!fixedStatePhases(stream, t, p, water, at, bubble ? FeedFluid::AsLabelled : FeedFluid::Gas))
    return false;
  share = bubble ? at.vapour : 1.0 - at.vapour - (waterBeside ? at.water : 0.0);
  return true;
}

// A dew or bubble point lies on the boundary itself, not only between flashes that show it: on
// a route that checks its answers the fixed-state flash of stream N at the point T, P holds no
// more than kAtPoint of the feed in the incipient phase, by the phases' labels (free water
// that lies beside the gas on both sides, WATERBESIDE, aside) or, where the labels mislead
// (BYFLUIDS), by the shares of the fluids. Near a mixture's critical point the searches stopped
// up to 2.7e-4 of T inside the two-phase region, where the flash holds several per cent of
// vapour, while the flashes 0.1 % to either side still differ by the vapour alone. True for a
// water dew point and on the default route.
bool incipientTraceAtPoint(std::int32_t stream, SaturationKind kind, double t, double p,
                           std::size_t nc, std::size_t water, bool waterBeside, bool byFluids) {
  constexpr double kPresent = 1e-9;  // a phase fraction above this is a phase
  if (kind == SaturationKind::WaterDew || !flash::routerChecksAnswers()) return true;
  double incipient = 0.0;
  if (!incipientShareAt(stream, kind, t, p, water, waterBeside, incipient)) return false;
  if (!byFluids) return withinPointRule(incipient, kAtPoint);
  SideFluids here;
  if (!flashedFluids(nc, kPresent, here)) return false;
  double least = 1.0;
  for (std::size_t k = 0; k < here.count; ++k) least = std::min(least, here.share[k]);
  return here.count <= 1 || withinPointRule(least, kAtPoint);
}

// A dew or bubble point found at the edge of a jump of the route's fixed-state flashes, not at
// a phase boundary: on a route that checks its answers, where the flash beside the point holds
// SHAREBESIDE of the feed in the incipient phase, more than kJumpShare, the flash of stream N
// 1e-6 (relative) beside the point T, P on that side (BELOW: the lower temperature or
// pressure) still holds more than kJumpShare in it. At a boundary the incipient phase grows
// from nothing, by its slope times the step: a few 1e-3 of the feed at most, even beside a
// mixture's critical point where it grows fastest. Carbon dioxide for storage with 300 ppm
// water at 7500 kPa, in a set that decants free water: its vapour and liquid split folds near
// 301.34 K with a third of the feed liquid, the route's flashes pass from that split to one
// phase there, and the dew searches answered the jump's one-phase edge (301.2955 to
// 301.3150 K by route and start) with the liquid's third still in the flash 1e-6 below it.
// In a set that decants free water from a wet feed, whose answer is the route's own flashes,
// the flash 1e-6 beside the point that holds none of the incipient phase puts the point in a
// band of one phase short of the jump, no boundary either: from starts of 290 and 306 K the
// same dew searches answered 301.408 K (0.11 K above the jump, the flashes one phase on both
// sides of it, the large share 0.1 % below it beyond the jump), and from 299 and 301 K the jump's
// edge, refused. A point carried onto the equation's own boundary (ONEQUATIONBOUNDARY) is on
// it by the equation and is not tested. False where the flash fails or the route does not
// check its answers.
bool jumpBesidePoint(std::int32_t stream, SaturationKind kind, bool findsT, double t, double p,
                     std::size_t water, bool waterBeside, bool below, double shareBeside,
                     bool onEquationBoundary) {
  constexpr double kNearest = 1e-6;
  constexpr double kJumpShare = 0.05;
  constexpr double kPresent = 1e-9;  // a phase fraction above this is a phase
  if (onEquationBoundary || !(shareBeside > kJumpShare) || kind == SaturationKind::WaterDew ||
      !flash::routerChecksAnswers()) {
    return false;
  }
  const bool bubble = kind == SaturationKind::Bubble;
  const double factor = 1.0 + (below ? -kNearest : kNearest);
  SidePhases near;
  if (!fixedStatePhases(stream, findsT ? t * factor : t, findsT ? p : p * factor, water, near,
                        bubble ? FeedFluid::AsLabelled : FeedFluid::Gas)) {
    return false;
  }
  const double incipient =
      bubble ? near.vapour : 1.0 - near.vapour - (waterBeside ? near.water : 0.0);
  return incipient > kJumpShare || (freeWaterInFeed() && !(incipient > kPresent));
}

// A dew or bubble point on the equation's own boundary whose flashes STEP either side show its
// one phase on both sides, probed again (saturationPointConfirmed). Near a cricondenbar a
// route's flash misses a split whose tangent-plane distance is a few 1e-8 and shows the
// incipient phase only some 2e-3 beyond the point (the gas condensate at 15,760 kPa: one phase
// up to 315.70 K, its dew point 315.02 K, then 3.5 % liquid): probed further, doubling the step
// up to kWidestStep, the flashes show on which side the phase forms. A band narrower than the
// step has the one phase on both sides of it too: the natural-gas liquid at 5223 kPa, between
// its critical pressure and its cricondenbar, holds two phases from 393.93 to 394.13 K and a
// liquid 0.39 K beside either end. Probed nearer, a tenth of the step at a time down to
// kNarrowestStep, the flashes show the phase on the band's side alone; the point still stands
// only where one side shows it and the other does not.
bool probedBesideBand(std::int32_t stream, SaturationKind kind, bool findsT, double t, double p,
                      std::size_t nc, std::size_t water, double step) {
  constexpr double kFirstStep = 1e-3;
  constexpr double kWidestStep = 1e-2;
  constexpr double kNarrowestStep = 1e-6;
  const auto probedAt = [&](double other) {
    return saturationPointConfirmed(stream, kind, findsT, t, p, nc, water, true, other);
  };
  return (step >= kFirstStep && 2.0 * step <= kWidestStep && probedAt(2.0 * step)) ||
         (step <= kFirstStep && 0.1 * step >= 0.5 * kNarrowestStep && probedAt(0.1 * step));
}

// A dew or bubble point whose flashes STEP either side show one phase each, the incipient
// phase's alone on one side (COUNTS: the phases on that side and on the other, SHARE: the
// incipient phase's share there), probed nearer (saturationPointConfirmed), a tenth of the step
// at a time down to kNarrowestStep: a two-phase band narrower than the step lies wholly between
// them. The propylene splitter's feed (ethane / propylene / propane / isobutane) at 4037.5 kPa
// holds two phases from 360.662 to 361.014 K, 1e-3 of T wide: the liquid below its bubble point
// and the vapour above its dew point were all the flashes 0.1 % beside it showed, and its
// bubble temperature was refused from every start.
bool bandProbedNearer(std::int32_t stream, SaturationKind kind, bool findsT, double t, double p,
                      std::size_t nc, std::size_t water, bool onEquationBoundary, double step,
                      std::array<int, 2> counts, double share) {
  constexpr double kNarrowestStep = 1e-5;
  constexpr double kSmallShare = 0.5;  // the incipient phase beside a boundary holds no more
  return counts[0] == 1 && counts[1] == 1 && !(share <= kSmallShare) && step > kNarrowestStep &&
         saturationPointConfirmed(stream, kind, findsT, t, p, nc, water, onEquationBoundary,
                                  0.1 * step);
}

}  // namespace

// Reset by every problem open (registered by the layer's install, kept_resets.hpp).
void kept_values::saturationPointCheck() {
  gOffBoundaryShare = 0.0;
  gHoldOffBoundaryLine = false;
  gHeldOffBoundaryShare = 0.0;
}

bool pointFlashHoldsTrace(std::int32_t stream, SaturationKind kind, double t, double p,
                          std::size_t water) {
  double incipient = 0.0;
  return kind == SaturationKind::WaterDew ||
         !incipientShareAt(stream, kind, t, p, water, false, incipient) ||
         withinPointRule(incipient, kAtPoint);
}

bool carriedPointFlashStands(std::int32_t stream, SaturationKind kind, double t, double p,
                             std::size_t water, int answerPhases) {
  constexpr double kSplitAtPoint = 5e-2;
  if (kind == SaturationKind::WaterDew || !flash::routerChecksAnswers()) return true;
  SidePhases at;
  if (!fixedStatePhases(stream, t, p, water, at)) return true;
  // Counted whatever the labels: a route names a dense liquid a vapour, or a bubble point's
  // liquid beside free water or a second liquid comes back in the vapour's words.
  const int held = (at.vapour > kSplitAtPoint) + (at.liquid > kSplitAtPoint) +
                   (at.water > kSplitAtPoint);
  if (held <= answerPhases) return true;
  const double incipient = kind == SaturationKind::Bubble ? at.vapour : 1.0 - at.vapour - at.water;
  const double least = std::min({at.vapour > kSplitAtPoint ? at.vapour : 1.0,
                                 at.liquid > kSplitAtPoint ? at.liquid : 1.0,
                                 at.water > kSplitAtPoint ? at.water : 1.0});
  return withinPointRule(incipient > kSplitAtPoint ? incipient : least, kSplitAtPoint);
}

void clearPointsOffTheBoundary() { gOffBoundaryShare = 0.0; }

double pointOffTheBoundaryShare() { return gOffBoundaryShare; }

ScopedPointOffTheBoundaryHeld::ScopedPointOffTheBoundaryHeld()
    : saved_(gHoldOffBoundaryLine), savedShare_(gHeldOffBoundaryShare) {
  gHoldOffBoundaryLine = true;
  gHeldOffBoundaryShare = 0.0;
}

ScopedPointOffTheBoundaryHeld::~ScopedPointOffTheBoundaryHeld() {
  gHoldOffBoundaryLine = saved_;
  gHeldOffBoundaryShare = savedShare_;
}

double ScopedPointOffTheBoundaryHeld::share() const { return gHeldOffBoundaryShare; }

void sayPointOffTheBoundary() { sayPointOffTheBoundary(gOffBoundaryShare); }

void sayPointOffTheBoundary(double share) {
  if (gHoldOffBoundaryLine) {
    gHeldOffBoundaryShare = std::max(gHeldOffBoundaryShare, share);
    return;
  }
  char shown[32];
  std::snprintf(shown, sizeof shown, "%.3E", share);
  sayRefused(
      "THE SATURATION POINT FOUND LIES INSIDE THE TWO-PHASE REGION: ITS OWN FIXED-STATE "
      "FLASH HOLDS " +
      std::string(shown) +
      " OF THE FEED IN THE INCIPIENT PHASE (AT MOST 1.000E-04 ON THE BOUNDARY): THE FLASH "
      "IS REFUSED");
}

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
bool saturationPointConfirmed(std::int32_t stream, SaturationKind kind, bool findsT, double t,
                              double p, std::size_t nc, std::size_t water, bool onEquationBoundary,
                              double step) {
  const FeedFluid probes = kind == SaturationKind::Dew ? FeedFluid::Gas : FeedFluid::AsLabelled;
  constexpr double kPresent = 1e-9;   // a phase fraction above this is a phase
  constexpr double kIncipient = 0.5;  // the phase next to its saturation point is a small share
  constexpr double kWaterRich = 0.5;  // a liquid whose water mole fraction is above this
  std::array<SidePhases, 2> sides{};
  const BubbleSideFrame bubble(kind == SaturationKind::Bubble, streamVectorComponents());
  std::array<SideFluids, 2> fluids{};
  bool fluidsKnown = true;
  for (std::size_t k = 0; k < 2; ++k) {
    const double sign = k == 0 ? -1.0 : 1.0;
    const double tt = findsT ? t * (1.0 + sign * step) : t;
    const double pp = !findsT ? p * (1.0 + sign * step) : p;
    if (!fixedStatePhases(stream, tt, pp, water, sides[k], probes)) return false;
    bubble->read(k);
    fluidsKnown = flashedFluids(nc, kPresent, fluids[k]) && fluidsKnown;
  }
  // Where the routes' names of the fluids mislead (saturation_sides.hpp), the shares and
  // densities of the phases still show the boundary.
  const bool unnamed =
      kind != SaturationKind::WaterDew && fluidsKnown &&
      oneIncipientFluid(fluids[0], fluids[1], kind == SaturationKind::Bubble, kIncipient);
  // Free water on both sides (a gas's dew point in a set that decants the water) is no
  // phase the point starts.
  const bool waterBeside = sides[0].water > kPresent && sides[1].water > kPresent;
  const auto count = [](const SidePhases& s) {
    return (s.vapour > kPresent) + (s.liquid > kPresent) * (s.split ? 2 : 1) + (s.water > kPresent);
  };
  const auto incipientShare = [&](const SidePhases& s) {
    if (kind == SaturationKind::Bubble) return s.vapour;
    if (kind != SaturationKind::WaterDew) return 1.0 - s.vapour - (waterBeside ? s.water : 0.0);
    const bool waterRichLiquid = !s.split && s.liquidWater > kWaterRich;
    return s.water + (waterRichLiquid ? s.liquid : 0.0);
  };
  const int counts[] = {count(sides[0]), count(sides[1])};
  const double shares[] = {incipientShare(sides[0]), incipientShare(sides[1])};
  const auto atPoint = [&](bool byFluids) {
    return onEquationBoundary ||
           incipientTraceAtPoint(stream, kind, t, p, nc, water, waterBeside, byFluids);
  };
  const auto unnamedAtPoint = [&] { return unnamed && atPoint(true); };
  // The side with the incipient phase: exactly one.
  const bool first = shares[0] > kPresent, second = shares[1] > kPresent;
  // Both sides with a phase in the vapour's words: a bubble point by the phases' compositions.
  if (first && second) {
    return bubble->confirms(stream, t, p, water, counts, shares) || unnamedAtPoint();
  }
  // A point on the equation's own boundary with the one phase on both sides: probed further or
  // nearer (probedBesideBand).
  if (first == second) {
    return unnamedAtPoint() || (onEquationBoundary && !first && kind != SaturationKind::WaterDew &&
                                probedBesideBand(stream, kind, findsT, t, p, nc, water, step));
  }
  const std::size_t with = first ? 0 : 1, without = 1 - with;
  if (counts[with] != counts[without] + 1) {
    return unnamedAtPoint() ||
           bandProbedNearer(stream, kind, findsT, t, p, nc, water, onEquationBoundary, step,
                            {counts[with], counts[without]}, shares[with]);
  }
  // A fluid that boils over a narrow range (near an azeotrope) holds the incipient phase as a
  // large share 0.1 % beside its point: probed nearer, down to 1e-5, a point holds it small.
  // Beside a mixture's critical point the incipient phase's share rises steeply from the
  // boundary while the route's flashes show it only some 1e-4 beyond (the plant's dry gas at
  // 9250 kPa: none at 1e-4, half the feed at 1e-3): a point on the equation's own boundary
  // stands on the one-phase side and the incipient phase on the other.
  if (!(shares[with] <= kIncipient)) {
    return unnamedAtPoint() ||
           (step > 1e-5 && saturationPointConfirmed(stream, kind, findsT, t, p, nc, water,
                                                    onEquationBoundary, 0.1 * step)) ||
           onEquationBoundary;
  }
  // A water dew point: gas on both sides, its water condensing out of it.
  if (kind == SaturationKind::WaterDew)
    return sides[0].vapour > kPresent && sides[1].vapour > kPresent;
  // A large share beside the point that stays large right at it: the edge of a jump.
  if (jumpBesidePoint(stream, kind, findsT, t, p, water, waterBeside, with == 0, shares[with],
                      onEquationBoundary)) {
    return false;
  }
  // A bubble point's liquid can come back in the vapour's words at the point itself (two
  // liquids of 0.6 and 0.4 at 161.97 K): its phases are then told by their compositions.
  return atPoint(false) || unnamedAtPoint() ||
         (kind == SaturationKind::Bubble && bubble->pointHoldsTrace(stream, t, p, water, counts));
}

}  // namespace api_flash
