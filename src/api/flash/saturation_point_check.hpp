// The check of a dew, bubble or water dew point that a search returned: fixed-state flashes
// of the same stream beside it and at it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace api_flash {

// Which saturation point is checked: a dew point (types 4, 5), a bubble point (types 6, 7) or
// a water dew point (types 10, 11).
enum class SaturationKind { Dew, Bubble, WaterDew };

// Whether the point of KIND at T, P (K, kPa; FINDST: T was found at P, else P at T) on stream
// N (NC components, WATER the water component or 0) is a phase boundary: fixed-state flashes
// STEP (relative) to either side differ by the incipient phase alone, as a small share, and,
// on a route that checks its answers, a dew or bubble point's own fixed-state flash holds no
// more than 1e-4 of the feed in the incipient phase, nor its flash 1e-6 beside it on the
// incipient phase's side more than 5e-2 where the flash STEP beside it holds more than that (the
// edge of a jump of the route's flashes, no boundary) (the source file tells the rules and the
// cases that shaped them). A point carried onto the set's own boundary (ONEQUATIONBOUNDARY:
// the incipient phase's tangent-plane distance zero to 1e-12, bubble_point_boundary.hpp) is
// on it by the equation: there the route's flash can show a split of a few 1e-3 whose Gibbs
// energy is hardly below the feed's (carbon dioxide for storage at its dew point near the
// critical point), and the rule on its own flash is not applied; where the flashes STEP beside
// such a point show its one phase on both sides, they are made again at twice the step, up to
// 1e-2, then at a tenth of it, down to 1e-6 (a band narrower than the step; a dew or bubble
// point). Leaves the stream flashed at the last probe.
bool saturationPointConfirmed(std::int32_t stream, SaturationKind kind, bool findsT, double t,
                              double p, std::size_t nc, std::size_t water,
                              bool onEquationBoundary = false, double step = 1e-3);

// Whether the fixed-state flash of stream N at a dew or bubble point of KIND at T, P holds no
// more than 1e-4 of the feed in the incipient phase (a dew point's flash read as the gas beside
// its liquid, FeedFluid::Gas), whatever the route: the rule a checked route holds its points to
// (saturationPointConfirmed). A point that holds more is noted as one refused so
// (pointOffTheBoundaryShare); true where the flash fails (nothing tells). WATER: the water
// component (0 none).
bool pointFlashHoldsTrace(std::int32_t stream, SaturationKind kind, double t, double p,
                          std::size_t water);

// Whether the fixed-state flash of stream N at a dew or bubble point of KIND carried onto the
// set's own boundary (T, P its side without the incipient phase, where the answer holds
// ANSWERPHASES phases) holds no more phases of over 5e-2 of the feed each than the answer, by
// their shares whatever their labels. The rule of pointFlashHoldsTrace is not applied there (a
// route's flash on the equation's boundary can show a split of a few 1e-3,
// saturationPointConfirmed), but beside a mixture's critical point the carry can follow the
// zero of a trial that lies inside the split by a boundary of the other kind: carbon dioxide /
// n-butane 0.5 / 0.5 at 379.7307 K (its dew points only at that temperature) gave a bubble
// pressure of 7416.685 kPa, 0.18 kPa inside the split below its dew point, where the route's
// own flash holds 79 % vapour, and the flashes beside it, probed nearer, passed it as a point
// on the equation. A point refused so is noted as pointFlashHoldsTrace notes one; true where
// the flash fails (nothing tells) or on a route that checks no answer. WATER: the water
// component (0 none).
bool carriedPointFlashStands(std::int32_t stream, SaturationKind kind, double t, double p,
                             std::size_t water, int answerPhases);

// The points refused since the last call of clearPointsOffTheBoundary because their own
// fixed-state flash held more than 1e-4 of the feed in the incipient phase (the point lies
// inside the two-phase region, not on its boundary): the largest such share, 0 where none was.
// A search that fails after such a refusal says so in its refusal line.
void clearPointsOffTheBoundary();
double pointOffTheBoundaryShare();

// The refusal line of a dew or bubble point refused so: the share its own flash held (the
// last point's, or SHARE).
void sayPointOffTheBoundary();
void sayPointOffTheBoundary(double share);

// While an object of this type lives, the refusal line of a point refused so is held, not said:
// the caller stands for the point by other states and says the line (share()) only where they
// fail too. The vapour-fraction flash takes the dew point so: where the split folds over before
// the feed is all vapour (carbon dioxide for storage with 300 ppm water at 7500 kPa, whose
// fraction grows to about 0.66 and then leaps to 1) there is no dew point, and the search for
// one can stop inside the two-phase region; the flashes above the bubble point still give the
// fraction's upper limit.
class ScopedPointOffTheBoundaryHeld {
 public:
  ScopedPointOffTheBoundaryHeld();
  ~ScopedPointOffTheBoundaryHeld();
  ScopedPointOffTheBoundaryHeld(const ScopedPointOffTheBoundaryHeld&) = delete;
  ScopedPointOffTheBoundaryHeld& operator=(const ScopedPointOffTheBoundaryHeld&) = delete;
  // The largest share of the lines held so far (0: none).
  double share() const;

 private:
  bool saved_;
  double savedShare_;
};

}  // namespace api_flash
