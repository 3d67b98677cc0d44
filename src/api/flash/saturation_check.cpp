// A saturation point of a stream-vector flash type checked by fixed-state flashes beside it.
#include "api/flash/saturation_check.hpp"

#include "api/flash/bubble_point_boundary.hpp"
#include "api/flash/saturation_point_check.hpp"
#include "api/flash/water_dew_boundary.hpp"
#include "flash/algorithms.hpp"
#include "problem/problem.hpp"

namespace api_flash {

// A dew, bubble or water dew point of TYPE checked by fixed-state flashes beside it
// (saturation_point_check.hpp).
bool confirmedSaturationPoint(std::int32_t stream, FlashType type, double t, double p,
                              std::size_t nc, std::size_t water, bool onEquationBoundary) {
  const SaturationKind kind = type.kind == kBubbleKind ? SaturationKind::Bubble
                              : type.kind == kDewKind  ? SaturationKind::Dew
                                                       : SaturationKind::WaterDew;
  return saturationPointConfirmed(stream, kind, type.itpfix == kPressureGiven, t, p, nc, water,
                                  onEquationBoundary);
}

namespace {

// Whether the fixed-state flashes of stream N STEP (relative) to either side of the point of
// TYPE at T, P hold no free water: the hydrocarbons hold all of it there.
bool noFreeWaterBeside(std::int32_t stream, FlashType type, double t, double p, std::size_t water,
                       double step) {
  constexpr double kPresent = 1e-9;  // a phase fraction above this is a phase
  const bool findsT = type.itpfix == kPressureGiven;
  for (const double sign : {-1.0, 1.0}) {
    SidePhases side;
    if (!fixedStatePhases(stream, findsT ? t * (1.0 + sign * step) : t,
                          findsT ? p : p * (1.0 + sign * step), water, side, dewProbes(type)) ||
        side.water > kPresent) {
      return false;
    }
  }
  return true;
}

}  // namespace

// A search's own dew or bubble point on a checked route, confirmed by the flashes 1e-3 to
// either side, is also confirmed kBesideBoundary to either side, where the flash on its
// two-phase side already holds the incipient phase.
bool searchPointShortOfBoundary(std::int32_t stream, FlashType type, double t, double p,
                                std::size_t nc, std::size_t water) {
  constexpr double kBesideBoundary = 5e-7;
  constexpr double kBesidePoint = 1e-3;
  const bool dewOrBubble = type.kind == kDewKind || type.kind == kBubbleKind;
  // Beside free water a dew point is judged by whichever phase forms first, free water or a
  // hydrocarbon liquid, where its search ends (waterRichDewPoint, stream_vector_flash.cpp).
  // A dew point beside free water is judged by whichever phase forms first, free water or a
  // hydrocarbon liquid, where its search ends (waterRichDewPoint, stream_vector_flash.cpp),
  // unless the flashes 1e-3 beside it hold no free water: the hydrocarbons' own boundary,
  // holding all the water, which the scan of the route's own flashes finds.
  if (!dewOrBubble || !flash::routerChecksAnswers()) return false;
  if (freeWaterInFeed() && type.kind != kBubbleKind &&
      !noFreeWaterBeside(stream, type, t, p, water, kBesidePoint))
    return false;
  const SaturationKind kind =
      type.kind == kBubbleKind ? SaturationKind::Bubble : SaturationKind::Dew;
  return !saturationPointConfirmed(stream, kind, type.itpfix == kPressureGiven, t, p, nc, water,
                                   false, kBesideBoundary);
}

}  // namespace api_flash
