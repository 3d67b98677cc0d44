// The checks of a host's flash request before and after the flash.
#include "api/flash/flash_request_checks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "api/flash/stream_vector.hpp"
#include "api/flash/unit_conversions.hpp"
#include "services/services.hpp"

namespace api_flash {
namespace {

using namespace strvec;

// The general flash tolerance (FLTOL word 3), relative; the check allows ten times it, so
// that the single-precision vectors and the entropy re-flash of each phase fit inside.
constexpr double kToleranceFactor = 10.0;
// The smallest scale of an enthalpy test: the enthalpy of 50 K of an ideal gas's heat
// capacity R (8.314 kJ/(kmol K)), as the flash scales its own test by 50 K of heat capacity;
// of an entropy test, R itself. Set 1 units (kJ/kmol, kJ/(kmol K)).
constexpr double kGasConstant = 8.314;
constexpr double kEnthalpyFloor = 50.0 * kGasConstant;
constexpr double kEntropyFloor = kGasConstant;

enum Reads : unsigned {
  kTemp = 1U,
  kPres = 2U,
  kEnth = 4U,
  kEntr = 8U,
  kFraction = 16U,
  kStartTemp = 32U,  // the temperature the search starts from
  kStartPres = 64U,  // the pressure the search starts from
};

// What each flash type 1-12 reads besides the composition.
constexpr unsigned kReads[] = {kTemp | kPres,
                               kTemp | kEnth | kStartPres,
                               kPres | kEnth | kStartTemp,
                               kTemp | kStartPres,
                               kPres | kStartTemp,
                               kTemp | kStartPres,
                               kPres | kStartTemp,
                               kTemp | kEntr | kStartPres,
                               kPres | kEntr | kStartTemp,
                               kTemp | kStartPres,
                               kPres | kStartTemp,
                               kPres | kFraction | kStartTemp};

bool within(double v, double low, double high) { return v >= low && v <= high; }

// The water dew point at a pressure finds its temperature from any start; the vapour-fraction
// search without given limits fails first in the bubble-point flash that finds them.
constexpr std::int32_t kWaterDewAtPressure = 11;

// Whether the start of the request is one a search can start from: above 0 K or 0 kPa. A
// search that does not use its start (a dew point searched again as a water dew point) would
// otherwise answer from one that no other call of the type answers from.
bool startAbove0(const FlashRequest& in, unsigned reads) {
  if (in.iftype == kWaterDewAtPressure || (in.iftype == kVapourFractionFlash && in.iesti == 0)) {
    return true;
  }
  if ((reads & kStartTemp) != 0U &&
      !(convertUnits(in.tempin, kTemperatureClass, kHostSet, kInternalSet) > 0.0)) {
    return false;
  }
  return (reads & kStartPres) == 0U ||
         convertUnits(in.presin / kHostScale, kPressureClass, kHostSet, kInternalSet) > 0.0;
}

// A value that fits a single-precision word of the stream vector once converted.
bool fitsVector(double v) {
  return std::isfinite(v) && std::abs(v) <= std::numeric_limits<float>::max();
}

bool enthalpyUsable(double h) {
  return std::isfinite(h) && fitsVector(convertUnits(h, kMolarEnthalpyClass, kHostSet, kVectorSet) /
                                        kMolarEnthalpyScale);
}

// The weighted sum of three phase values against the request, both in the outputs' units.
bool sums(double request, double floor, const FlashResults& out, double v, double l, double w) {
  const double sum = out.fracv * v + out.fracl * l + out.fracw * w;
  const double scale = std::max({std::abs(request), std::abs(v), std::abs(l), std::abs(w), floor});
  const double tolerance =
      kToleranceFactor * services::FLTOL(services::fltol::kGeneralTolerance) * scale;
  return std::abs(sum - request) <= tolerance;
}

}  // namespace

bool flashInputsUsable(const FlashRequest& in) {
  if (in.iftype < 1 || in.iftype > kVapourFractionFlash) return false;
  const unsigned reads = kReads[in.iftype - 1];
  if ((reads & kTemp) != 0U) {
    if (!std::isfinite(in.tempin)) return false;
    const double t = convertUnits(in.tempin, kTemperatureClass, kHostSet, kInternalSet);
    if (!within(t, kLowestTemperature, kHighestTemperature)) return false;
  }
  if ((reads & kPres) != 0U) {
    if (!std::isfinite(in.presin)) return false;
    const double p = convertUnits(in.presin / kHostScale, kPressureClass, kHostSet, kInternalSet);
    if (!within(p, kLowestPressure, kHighestPressure)) return false;
  }
  // A start is not range-checked (a poor one makes the search fail), but the stream vector
  // must hold it: a word it cannot hold would be replaced by another start.
  if ((reads & kStartTemp) != 0U &&
      !fitsVector(convertUnits(in.tempin, kTemperatureClass, kHostSet, kVectorSet))) {
    return false;
  }
  if ((reads & kStartPres) != 0U &&
      !fitsVector(convertUnits(in.presin / kHostScale, kPressureClass, kHostSet, kVectorSet))) {
    return false;
  }
  if (!startAbove0(in, reads)) return false;
  if ((reads & kEnth) != 0U && !enthalpyUsable(in.enthin)) return false;
  if ((reads & kEntr) != 0U &&
      !fitsVector(convertUnits(in.entrin / kHostScale, kMolarEntropyClass, kHostSet, kVectorSet))) {
    return false;
  }
  if ((reads & kFraction) != 0U) {
    if (!within(in.vfrac, 0.0, 1.0) || !within(in.tol, 0.0, 1.0)) return false;
    if (in.iesti != 0 && (!enthalpyUsable(in.hmin) || !enthalpyUsable(in.hmax))) return false;
  }
  return true;
}

bool answersTheRequest(const FlashRequest& in, const FlashResults& out) {
  const unsigned reads =
      in.iftype >= 1 && in.iftype <= kVapourFractionFlash ? kReads[in.iftype - 1] : 0U;
  if ((reads & kEnth) != 0U) {
    // The outputs are 1000 times set 1; ENTHIN converts to the same.
    const double request = convertUnits(in.enthin, kMolarEnthalpyClass, kHostSet, kInternalSet);
    return sums(request, kEnthalpyFloor * kHostScale, out, out.enthv, out.enthl, out.enthw);
  }
  if ((reads & kEntr) != 0U) {
    const double request =
        convertUnits(in.entrin / kHostScale, kMolarEntropyClass, kHostSet, kInternalSet) *
        kHostScale;
    return sums(request, kEntropyFloor * kHostScale, out, out.entrv, out.entrl, out.entrw);
  }
  return true;
}

}  // namespace api_flash
