// A saturation point of a stream-vector flash type checked by fixed-state flashes beside it.
#include "api/flash/saturation_check.hpp"

#include "api/flash/bubble_point_boundary.hpp"
#include "api/flash/phase_vector_checks.hpp"
#include "api/flash/saturation_point_check.hpp"
#include "api/flash/saturation_scan.hpp"
#include "api/flash/saturation_sides.hpp"
#include "api/flash/unit_conversions.hpp"
#include "api/flash/water_dew_boundary.hpp"
#include "flash/algorithms.hpp"
#include "flash/multiphase/modelled_sets.hpp"
#include "flash/multiphase/stability.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"

namespace api_flash {

// A dew, bubble or water dew point of TYPE whose phases are named as its kind has them
// (saturation_sides.hpp) and that fixed-state flashes beside it confirm, and, carried onto the
// equation's boundary, whose own flash holds no large split (saturation_point_check.hpp).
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
  if (!saturationPointConfirmed(stream, kind, type.itpfix == kPressureGiven, t, p, nc, water,
                                onEquationBoundary)) {
    return false;
  }
  if (!onEquationBoundary) return true;
  using strvec::kRate;
  const double total = phases.vap(kRate) + phases.liq(kRate) + phases.wat(kRate);
  constexpr double kHeld = 1e-6;  // of the answer's rates: a phase the answer holds
  const int held = (phases.vap(kRate) > kHeld * total) + (phases.liq(kRate) > kHeld * total) +
                   (phases.wat(kRate) > kHeld * total);
  return carriedPointFlashStands(stream, kind, t, p, water, held);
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

bool defaultRouteHandsOver(FlashType type, std::size_t nc) {
  return (type.kind == kDewKind || type.kind == kBubbleKind) && !flash::routerChecksAnswers() &&
         nc <= multiphase::kLda && !freeWaterInFeed() && !bubbleSearchPointFirst() &&
         multiphase::answerCheckServes();
}

bool defaultPointInsideBand(std::int32_t stream, FlashType type, const StreamVector& vap,
                            std::size_t nc, double& t, double& p) {
  using namespace strvec;
  if (!defaultRouteHandsOver(type, nc)) return false;
  const double tp = convertUnits(vap(kTemperature), kTemperatureClass, kVectorSet, kInternalSet);
  const double pp = convertUnits(vap(kPressure), kPressureClass, kVectorSet, kInternalSet);
  const SaturationKind kind =
      type.kind == kBubbleKind ? SaturationKind::Bubble : SaturationKind::Dew;
  if (pointFlashHoldsTrace(stream, kind, tp, pp, waterIndex(nc))) return false;
  t = tp;
  p = pp;
  return true;
}

namespace {
// The diagnostic switches a ScopedCheckedScan sets for its scope: the route (41) and the Gibbs
// route (45), and the word of each.
constexpr int kAlgorithmSwitch = 41, kForcingSwitch = 45;
constexpr std::int32_t kSubstitutionRoute = 2;
std::int32_t& switchWord(int k) {
  return services::GDPOPT.words(services::kDiagnosticSwitchBase + k);
}
}  // namespace

ScopedCheckedScan::ScopedCheckedScan(FlashType type, std::size_t nc)
    : handsOver_(defaultRouteHandsOver(type, nc)),
      algorithm_(switchWord(kAlgorithmSwitch)),
      forcing_(switchWord(kForcingSwitch)),
      searchRefusal_(flash::lastRouterRefusal()) {
  if (!handsOver_) return;
  switchWord(kAlgorithmSwitch) = kSubstitutionRoute;
  switchWord(kForcingSwitch) = 0;
}

ScopedCheckedScan::~ScopedCheckedScan() {
  if (!handsOver_) return;
  switchWord(kAlgorithmSwitch) = algorithm_;
  switchWord(kForcingSwitch) = forcing_;
}

VectorFlashStatus ScopedCheckedScan::kept(VectorFlashStatus s) const {
  if (handsOver_ && s == VectorFlashStatus::Failed) {
    keepSearchRefusal(searchRefusal_, SecondLiquidEdge::None);
    forgetSecondLiquidEdge();
  }
  return s;
}

}  // namespace api_flash
