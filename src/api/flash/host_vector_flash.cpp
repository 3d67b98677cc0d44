// The stream-vector flash as a host calls it: a search's close pair flashed again, under the
// host's rule, at the state its answer reports.
#include "api/flash/host_vector_flash.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "api/flash/kept_resets.hpp"
#include "api/flash/phase_vector_checks.hpp"
#include "api/flash/phase_vectors.hpp"
#include "api/flash/pure_fluid_state.hpp"
#include "api/flash/stream_vector.hpp"
#include "api/flash/unit_conversions.hpp"
#include "flash/host_flash.hpp"
#include "flash/water_values.hpp"
#include "services/services.hpp"

namespace api_flash {
namespace {

constexpr std::int32_t kGivenState = 1;
constexpr std::int32_t kPressureOfEnthalpy = 2, kTemperatureOfEnthalpy = 3;
constexpr std::int32_t kPressureOfEntropy = 8, kTemperatureOfEntropy = 9;

// The copy of a host's feed vector that the flash at the answer's state reads; grown to the
// largest vector met, so that a warm call allocates nothing.
std::vector<float> hostFeed;

// The value a search of the temperature at a given pressure meets: the enthalpy (type 3) or
// the entropy (type 9).
enum class GivenValue { Enthalpy, Entropy };

// The phases' total of VALUE into TOTAL (words of the vectors' set: the rate times the molar
// value), and into LARGEST the largest phase's molar value in magnitude; the entropies as the
// exported flash reports them (a second liquid's of its own composition, free water's from
// the water properties). 0 or the status of a phase entropy that failed.
std::int32_t phasesTotal(GivenValue value, std::span<float> vap, std::span<float> liq,
                         std::span<float> wat, double& total, double& largest) {
  using namespace strvec;
  total = 0.0;
  largest = 0.0;
  const StreamVector w(wat);
  const bool secondLiquid =
      w(kRate) > 0.0F && w(kLiquidFraction) == 0.0F && w(kWaterFraction) == 1.0F;
  const std::span<float> phases[] = {vap, liq, wat};
  const std::int32_t kinds[] = {kVapourPhase, kLiquidPhase, kLiquidPhase};
  for (int k = 0; k < 3; ++k) {
    const StreamVector phase(phases[k]);
    if (!(phase(kRate) > 0.0F)) continue;
    double amount = 0.0;
    if (value == GivenValue::Enthalpy) {
      amount = phase(kEnthalpy);
    } else if (k < 2 || secondLiquid) {
      float res = 0.0F;
      std::int32_t e = 0;
      phaseEntropy(kinds[k], phases[k], res, e);
      if (e != 0) return e;
      amount = res;
    } else {
      float sw = 0.0F, dsw = 0.0F;
      flash::VFWATR(static_cast<std::int32_t>(flash::WaterOption::Entropy), kLiquidPhase,
                    phase(kTemperature), phase(kPressure), sw, dsw);
      amount = static_cast<double>(sw) * phase(kRate);
    }
    total += amount;
    largest = std::max(largest, std::fabs(amount / phase(kRate)));
  }
  return std::isfinite(total) ? 0 : static_cast<std::int32_t>(VectorFlashStatus::Failed);
}

// The host's own flash (type 1) of FEED at temperature T (K) and the feed's pressure: 0 or its
// status; the phases' total of VALUE into TOTAL, their largest molar value into LARGEST.
std::int32_t hostFlashAt(GivenValue value, std::span<float> feed, std::span<float> vap,
                         std::span<float> liq, std::span<float> wat, std::span<float> kvec,
                         double t, double& total, double& largest) {
  using namespace strvec;
  StreamVector state(feed);
  state(kTemperature) =
      static_cast<float>(convertUnits(t, kTemperatureClass, kInternalSet, kVectorSet));
  std::int32_t e = 0;
  {
    const flash::ScopedHostFlash host(true);
    UFLSH(feed, vap, liq, wat, kvec, kGivenState, e);
  }
  if (e != 0) return e;
  return phasesTotal(value, vap, liq, wat, total, largest);
}

// Whether the phases' total TOTAL meets the value TARGET asked for (words of the vectors, for
// the feed's RATE; LARGEST the phases' largest molar value): to ten times the flash's
// tolerance of the larger of the value, each phase's molar value and, for an entropy, the
// gas constant, as the exported flash holds its answer to the request.
bool meetsValue(GivenValue value, double target, double total, double rate, double largest) {
  using namespace strvec;
  constexpr double kGasConstant = 8.314;  // kJ/(kmol K)
  const double floor =
      value == GivenValue::Entropy
          ? std::fabs(convertUnits(kGasConstant, kMolarEntropyClass, kInternalSet, kVectorSet))
          : 0.0;
  const double scale = std::max({std::fabs(target), largest * rate, floor * rate});
  constexpr double kToleranceFactor = 10.0;
  return std::fabs(total - target) <=
         kToleranceFactor * services::FLTOL(services::fltol::kGeneralTolerance) * scale;
}

// The temperature of a given enthalpy or entropy at a pressure (types 3 and 9) on the host's own
// flashes, where the host's flash at the state a search reported misses the value: the search's
// trials take a near pair within the split's tolerance in ln f, which in the narrow band of a
// close-boiling pair moves the fractions by most of the feed (a propylene splitter's feed of
// 0.6 propylene at 4132 kPa, whose band is 0.25 K wide: the search's state lay 0.21 K below
// the value's, its vapour 0.914 where the host's flash there holds 0.018; carbon dioxide /
// ethane 0.75 / 0.25 at 2123 kPa, whose band opens at 249.965 K: an entropy's state 7.5e-4 K
// above the value's, its vapour 0.1607 where the host's flash holds 0.1638). Steps out from
// the reported temperature T0 (K) to a trial across the value (both rise with the temperature
// at a given pressure), then bisection to adjacent temperature words; the nearer end answers
// where it meets the value. False where none does: the vectors then hold the host's flash at
// T0 again.
bool hostValueState(GivenValue value, std::span<float> feed, std::span<float> vap,
                    std::span<float> liq, std::span<float> wat, std::span<float> kvec,
                    double target, double t0) {
  constexpr double kFirstStep = 0.05;  // K
  constexpr int kMostSteps = 60;
  double h = 0.0, largest = 0.0;
  const auto at = [&](double t, double& total) {
    return hostFlashAt(value, feed, vap, liq, wat, kvec, t, total, largest);
  };
  if (at(t0, h) != 0) return false;
  const double dir = h < target ? 1.0 : -1.0;
  double near = t0, far = t0, step = kFirstStep;
  bool across = false;
  for (int k = 0; k < kMostSteps / 4 && !across; ++k, step *= 2.0) {
    far = near + dir * step;
    if (!(far > 0.5 * t0 && far < 2.0 * t0)) break;
    if (at(far, h) != 0) break;
    if ((h >= target) == (dir > 0.0))
      across = true;
    else
      near = far;
  }
  double lo = std::min(near, far), hi = std::max(near, far);
  const auto word = [](double t) {
    using namespace strvec;
    return static_cast<float>(convertUnits(t, kTemperatureClass, kInternalSet, kVectorSet));
  };
  for (int k = 0; across && k < kMostSteps && std::nextafter(word(lo), word(hi)) < word(hi); ++k) {
    const double mid = 0.5 * (lo + hi);
    if (at(mid, h) != 0) {
      across = false;
      break;
    }
    (h < target ? lo : hi) = mid;
  }
  if (across) {
    double hLo = 0.0, hHi = 0.0;
    const bool flashed = at(hi, hHi) == 0 && at(lo, hLo) == 0;
    const bool higher = std::fabs(hHi - target) < std::fabs(hLo - target);
    if (flashed && (!higher || at(hi, h) == 0) &&
        meetsValue(value, target, higher ? hHi : hLo, StreamVector(feed)(strvec::kRate),
                   largest)) {
      return true;
    }
  }
  at(t0, h);
  return false;
}

}  // namespace

// The copy holds no feed of the problem closed; its capacity stays warm.
void kept_values::hostVectorFlash() { std::fill(hostFeed.begin(), hostFeed.end(), 0.0F); }

bool searchesGivenValue(std::int32_t iftype) {
  return iftype == kPressureOfEnthalpy || iftype == kTemperatureOfEnthalpy ||
         iftype == kPressureOfEntropy || iftype == kTemperatureOfEntropy;
}

std::int32_t closePairAtItsState(std::int32_t iftype, std::span<float> feed, std::span<float> vap,
                                 std::span<float> liq, std::span<float> wat,
                                 std::span<float> kvec) {
  using strvec::kPressure;
  using strvec::kTemperature;
  const StreamVector v(vap), l(liq), w(wat);
  const std::size_t nc =
      std::min({v.capacity(), l.capacity(), w.capacity(), StreamVector(feed).capacity()});
  // The two phases of a fluid of one component share its composition whatever their distance:
  // they are the saturated liquid and vapour, no pair that a flash at the state would close.
  if (!searchesGivenValue(iftype) || soleComponent(StreamVector(feed), nc) != 0 ||
      !holdsClosePair(v, l, w, nc)) {
    return 0;
  }
  StreamVector state(feed);
  state(kTemperature) = l(kTemperature);
  state(kPressure) = l(kPressure);
  std::int32_t e = 0;
  {
    const flash::ScopedHostFlash host(true);
    UFLSH(feed, vap, liq, wat, kvec, kGivenState, e);
  }
  // At a given pressure the temperature of the enthalpy or entropy asked for, where the host's
  // flash at the reported state no longer meets it.
  if (e != 0 || (iftype != kTemperatureOfEnthalpy && iftype != kTemperatureOfEntropy)) return e;
  const GivenValue value =
      iftype == kTemperatureOfEnthalpy ? GivenValue::Enthalpy : GivenValue::Entropy;
  const double rate = StreamVector(feed)(strvec::kRate);
  const double target =
      value == GivenValue::Enthalpy ? static_cast<double>(StreamVector(feed)(strvec::kEnthalpy))
                                    : ENTSPC.specified() * rate;
  double total = 0.0, largest = 0.0;
  if (phasesTotal(value, vap, liq, wat, total, largest) != 0 ||
      !meetsValue(value, target, total, rate, largest)) {
    const double t0 = convertUnits(StreamVector(feed)(kTemperature), strvec::kTemperatureClass,
                                   strvec::kVectorSet, strvec::kInternalSet);
    hostValueState(value, feed, vap, liq, wat, kvec, target, t0);
  }
  return e;
}

void hostUFLSH(std::span<const float> feed, std::span<float> vap, std::span<float> liq,
               std::span<float> wat, std::span<float> kvec, std::int32_t iftype,
               std::int32_t& ierr) {
  {
    const flash::ScopedHostFlash host(iftype == kGivenState);
    UFLSH(feed, vap, liq, wat, kvec, iftype, ierr);
  }
  if (ierr == 0 && searchesGivenValue(iftype)) {
    if (hostFeed.size() < feed.size()) hostFeed.resize(feed.size());
    const std::span<float> copy(hostFeed.data(), feed.size());
    std::copy(feed.begin(), feed.end(), copy.begin());
    ierr = closePairAtItsState(iftype, copy, vap, liq, wat, kvec);
  }
  // Each phase's own Z in word 7, whichever flash answered.
  if (ierr == 0) hostPhaseCompressibilities(vap, liq, wat);
}

}  // namespace api_flash
