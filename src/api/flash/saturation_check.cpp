// A saturation point of a stream-vector flash type checked by fixed-state flashes beside it.
#include "api/flash/saturation_check.hpp"

#include "api/flash/saturation_point_check.hpp"
#include "api/flash/saturation_sides.hpp"
#include "api/flash/water_dew_boundary.hpp"
#include "flash/algorithms.hpp"
#include "problem/problem.hpp"

namespace api_flash {

// A dew, bubble or water dew point of TYPE whose phases are named as its kind has them
// (saturation_sides.hpp) and that fixed-state flashes beside it confirm
// (saturation_point_check.hpp).
bool confirmedSaturationPoint(std::int32_t stream, FlashType type, const PointPhases& phases,
                              double t, double p, std::size_t nc, bool onEquationBoundary) {
  const SaturationKind kind = type.kind == kBubbleKind ? SaturationKind::Bubble
                              : type.kind == kDewKind  ? SaturationKind::Dew
                                                       : SaturationKind::WaterDew;
  const std::size_t water = waterIndex(nc);
  if (kind != SaturationKind::WaterDew &&
      !pointPhasesNamedAsKind(phases.vap, phases.liq, phases.wat, phases.kvec, nc, water, t, p,
                              kind == SaturationKind::Bubble)) {
    return false;
  }
  return saturationPointConfirmed(stream, kind, type.itpfix == kPressureGiven, t, p, nc, water,
                                  onEquationBoundary);
}

// A search's own dew or bubble point on a checked route, confirmed by the flashes 1e-3 to
// either side, is also confirmed kBesideBoundary to either side, where the flash on its
// two-phase side already holds the incipient phase.
bool searchPointShortOfBoundary(std::int32_t stream, FlashType type, double t, double p,
                                std::size_t nc, std::size_t water) {
  constexpr double kBesideBoundary = 5e-7;
  const bool dewOrBubble = type.kind == kDewKind || type.kind == kBubbleKind;
  // Beside free water a dew point is judged by whichever phase forms first, free water or a
  // hydrocarbon liquid, where its search ends (waterRichDewPoint, stream_vector_flash.cpp).
  if (!dewOrBubble || !flash::routerChecksAnswers() ||
      (freeWaterInFeed() && type.kind != kBubbleKind))
    return false;
  const SaturationKind kind =
      type.kind == kBubbleKind ? SaturationKind::Bubble : SaturationKind::Dew;
  return !saturationPointConfirmed(stream, kind, type.itpfix == kPressureGiven, t, p, nc, water,
                                   false, kBesideBoundary);
}

}  // namespace api_flash
