// The phases of the fixed-state flashes beside a bubble point, told apart by composition.
//
// A bubble point has one phase more on one side than on the other, the vapour, as a small
// share. The labels of the two sides' phases do not always say which phase that is: the
// liquid alone above the bubble point can come back in the vapour's words where the
// equation's phase identification calls it a vapour (a hydrocarbon liquid beside water at
// 380 K and 16,000 kPa, whose pseudo-critical temperature lies below the flash's; the liquid
// just above a near-critical bubble point), while below the point the lighter incipient
// phase takes those words. The compositions say it: the phases of the side with one phase
// fewer are those of the other side but its vapour.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "services/work_stack.hpp"

namespace api_flash {

// The most components whose phases are read (the flash's own limit).
inline constexpr std::size_t kBubbleSideComponents = 200;

// The phases of a fixed-state flash of the stream: the vapour, the liquid or both liquids of
// a split, and free water, each with its share of the feed and its mole fractions.
struct BubbleSidePhases {
  static constexpr std::size_t kMostPhases = 3;
  std::array<std::array<double, kBubbleSideComponents>, kMostPhases> x{};
  std::array<double, kMostPhases> share{};
  std::size_t count = 0;
  std::size_t vapour = kMostPhases;  // the vapour's place among them; kMostPhases for none
};

// The phases of the stream the last fixed-state flash left in its record (the stream current
// in pointer set 2) that hold more than PRESENT of the feed, phases of one composition (a
// flash's trace "liquid" of its vapour's mole fractions) taken as one. False for more than
// kBubbleSideComponents components or a phase that is not a number.
bool bubbleSidePhases(std::size_t nc, double present, BubbleSidePhases& side);

// Whether the phases of WITHOUT, a side with one phase fewer than WITH, are WITH's phases but
// its vapour: each lies nearest (in mole fractions) to another phase of WITH, and no two to
// the same one.
bool vapourAloneVanishes(const BubbleSidePhases& with, const BubbleSidePhases& without,
                         std::size_t nc);

// Whether the phases AT, of a flash at the point between WITH and WITHOUT, lie at the point:
// either WITHOUT's phases (the liquid side), or WITH's with no more than TRACE of the feed in
// the phase nearest WITH's vapour. Near a mixture's critical point the search can stop where
// the flash still holds a vapour of a few per cent, though the flashes 0.1 % beside the point
// differ by the vapour alone.
bool bubblePointBetween(const BubbleSidePhases& with, const BubbleSidePhases& without,
                        const BubbleSidePhases& at, double trace, std::size_t nc);

// The check of a bubble point by its phases' compositions, beside the check by their labels:
// the phases of the fixed-state flashes 0.1 % to either side of the point (READ after each),
// and, where both sides hold a phase in the vapour's words (CONFIRMS), whether the point is a
// bubble point all the same: the side with one phase more (COUNTS) holds the vapour as a small
// share (SHARES, the vapour's on each side), the other side's phases are its phases but that
// vapour, and the flash at the point itself holds no more than a trace of vapour. A check of
// any other saturation point, or of more than kBubbleSideComponents components, confirms
// nothing. Leaves the stream flashed at the point.
class BubbleSideCheck {
 public:
  BubbleSideCheck(bool bubble, std::int32_t nc);
  void read(std::size_t side);
  bool confirms(std::int32_t stream, double t, double p, std::size_t water, const int (&counts)[2],
                const double (&shares)[2]) const;
  // Whether the flash at the point itself holds no more than a trace of vapour by the phases'
  // compositions (bubblePointBetween), the side of more phases (COUNTS) holding the vapour;
  // false where the check is not usable or the sides do not differ by one phase.
  bool pointHoldsTrace(std::int32_t stream, double t, double p, std::size_t water,
                       const int (&counts)[2]) const;

 private:
  std::array<BubbleSidePhases, 2> sides_{};
  std::size_t nc_ = 0;
  bool usable_ = false;
};
// A BubbleSideCheck as its caller holds it (some 10 kB): a frame of the work stack.
using BubbleSideFrame = services::WorkFrame<BubbleSideCheck>;

}  // namespace api_flash
