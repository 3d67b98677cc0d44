// The flash types of the stream-vector flash, and the check of a saturation point it returns by
// fixed-state flashes beside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "api/flash/stream_vector.hpp"
#include "api/flash/water_dew_boundary.hpp"
#include "flash/algorithms.hpp"

namespace api_flash {

// One row of the flash-type table: the flash kind and which of T and P is found.
struct FlashType {
  std::int32_t kind;
  std::int32_t itpfix;  // 0 both given, 1 P given and T found, 2 T given and P found
};
inline constexpr FlashType kFlashTypes[] = {{1, 0},  {2, 2}, {2, 1}, {8, 2}, {8, 1}, {11, 2},
                                            {11, 1}, {3, 2}, {3, 1}, {9, 2}, {9, 1}};
inline constexpr std::int32_t kTypeCount = 11;
inline constexpr std::int32_t kAdiabaticKind = 2;     // ADIA: types 2 and 3
inline constexpr std::int32_t kIsentropicKind = 3;    // ISEN: types 8 and 9
inline constexpr std::int32_t kWaterDewKind = 9;      // DEWW: types 10 and 11
inline constexpr std::int32_t kDewKind = 8;           // DEW: types 4 and 5
inline constexpr std::int32_t kBubbleKind = 11;       // BUBB: types 6 and 7
inline constexpr std::int32_t kFixedStateKind = 1;    // ISOT
inline constexpr std::int32_t kPressureGiven = 1;     // ITPFIX: P given, T found
inline constexpr std::int32_t kTemperatureGiven = 2;  // ITPFIX: T given, P found

// How the probes beside a point of TYPE read the feed's fluid: a dew point's (types 4, 5) as
// the gas the search holds as its vapour, whatever the flash labels it.
inline FeedFluid dewProbes(FlashType type) {
  return type.kind == kDewKind ? FeedFluid::Gas : FeedFluid::AsLabelled;
}

// The phases a stream-vector flash answers a saturation point with: the vapour's, the
// liquid's and the water's (or second liquid's) vectors and the K-values of the incipient phase.
struct PointPhases {
  const StreamVector& vap;
  const StreamVector& liq;
  const StreamVector& wat;
  std::span<const float> kvec;
};

// A dew or bubble point, or a water dew point, at T and P that the flash of stream N returned
// for TYPE with PHASES: whether the naming rule of a pair names its phases as the point's kind
// has them (a dew or bubble point: pointPhasesNamedAsKind, saturation_sides.hpp) and the
// fixed-state flashes beside it confirm it (saturationPointConfirmed,
// saturation_point_check.hpp, tells the rule; ON_EQUATION_BOUNDARY a point carried onto the
// equation's boundary, whose own fixed-state flash then holds no large split either:
// carriedPointFlashStands). NC components. Leaves the stream flashed at the last probe.
bool confirmedSaturationPoint(std::int32_t stream, FlashType type, const PointPhases& phases,
                              double t, double p, std::size_t nc, bool onEquationBoundary);

// Whether the dew or bubble point of TYPE at T, P that the search of stream N returned, and
// that the flashes 1e-3 beside it confirm, lies further from the boundary than the answer's
// tolerance, on a route that checks its answers (a dew point of a set that decants free water
// from the feed aside): the fixed-state flashes 5e-7 (relative) to either side of it do not confirm it. The
// searches stop where their incipient phase's sum is within tolerance of 1, and near a mixture's
// critical point that sum flattens out short of the boundary: the plant's dry gas at
// 9111 kPa, searched from 250 K, stopped at 235.052 K, 0.13 K below its bubble point, where the
// flash 1e-3 above already holds vapour; beside free water the bubble search of the
// carbon-dioxide flood at 380 K from 20,000 kPa stopped 2.7e-4 inside the liquid.
// Leaves the stream flashed at the last probe.
bool searchPointShortOfBoundary(std::int32_t stream, FlashType type, double t, double p,
                                std::size_t nc, std::size_t water);

// Whether the default route (which checks no answer) hands a dew or bubble point of TYPE (NC
// components) that its own search does not give on the boundary to the checked routes' scan of
// fixed-state flashes and carry onto the set's equation (ScopedCheckedScan): in a set whose
// K-values are its equation's and that decants no free water from the feed (the sets the carry
// serves), except for the bubble point that gives a vapour-fraction search its lower limit,
// which keeps the search's own point (ScopedBubbleSearchPoint). Beside a critical point the
// default route's searches refused points that exist (the carbon-dioxide-rich fluid's dew and
// bubble temperatures at 7700 kPa, its two-phase band 301.45-302.09 K, from every start) and
// stopped inside the band; its own flashes there fail at several states (-101) and no scan over
// them confirms a point.
bool defaultRouteHandsOver(FlashType type, std::size_t nc);

// Whether the dew or bubble point of TYPE that the default route answered in the vectors (VAP
// read for its T and P) lies inside the two-phase region of its own flashes: the fixed-state
// flash of stream N there holds more than 1e-4 of the feed in the incipient phase
// (pointFlashHoldsTrace, noted as a point refused so). Its loop can stop short of the boundary
// while the flashes 0.1 % to either side still confirm the point: the carbon-dioxide-rich
// fluid's dew temperature at 7600 kPa was answered at 301.75 K, where the boundary is
// 301.83 K and the route's own flash holds 10.8 % liquid. Where it does, T and P become the
// point's (where the scan for the boundary starts). False wherever defaultRouteHandsOver is.
bool defaultPointInsideBand(std::int32_t stream, FlashType type, const StreamVector& vap,
                            std::size_t nc, double& t, double& p);

// For its scope, where defaultRouteHandsOver(TYPE, NC) on the default route, the flashes taken
// as switch 41 = 2 takes them (ScopedSubstitutionTrials): the scan of a dew or bubble point
// (scannedSaturationBracket, saturation_scan.hpp), its carry onto the set's equation
// (bubble_point_boundary.hpp) and the confirmation by the flashes beside it are those of that
// checked route, and the point answered lies on the equation's boundary. kept(S) gives S back;
// where a handed-over scan finds no point, the router's refusal is the search's own again and
// no second liquid's edge is noted, so that the default route's refusal keeps its status and
// line.
class ScopedCheckedScan {
 public:
  ScopedCheckedScan(FlashType type, std::size_t nc);
  ~ScopedCheckedScan();
  ScopedCheckedScan(const ScopedCheckedScan&) = delete;
  ScopedCheckedScan& operator=(const ScopedCheckedScan&) = delete;
  VectorFlashStatus kept(VectorFlashStatus s) const;

 private:
  bool handsOver_;
  std::int32_t algorithm_, forcing_;
  flash::RouterRefusal searchRefusal_;
};

}  // namespace api_flash
