// A saturation point of a stream-vector flash type checked by fixed-state flashes beside it.
#include "api/flash/saturation_check.hpp"

#include "api/flash/saturation_point_check.hpp"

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

}  // namespace api_flash
