// The phases of a flashed stream as the single-precision vectors of the flash calls, and the
// temporary stream those calls flash, loaded from the feed's vector.
#include "api/flash/phase_vectors.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>

#include "api/flash/unit_conversions.hpp"
#include "problem/problem.hpp"
#include "storage/storage.hpp"
#include "thermo/phase/density_drivers.hpp"

namespace api_flash {
namespace {

namespace m = problem::srmain;
using namespace strvec;

constexpr std::int32_t kVapourCompressibility = 3;  // h(3)
constexpr std::int32_t kLiquidCompressibility = 4;  // h(4)
constexpr std::int32_t kLiquidLiquidRecord = 3;
constexpr std::int32_t kLoad = 1;
constexpr std::int32_t kSplitDigit = 1000000;  // I(8): millions digit, two liquids

float toVector(double v, std::int32_t cls) {
  return static_cast<float>(convertUnits(v, cls, kInternalSet, kVectorSet));
}

// The header words common to every phase vector.
void fillState(StreamVector v, double t, double p) {
  v(kTemperature) = toVector(t, kTemperatureClass);
  v(kPressure) = toVector(p, kPressureClass);
}

// A phase of rate AMOUNT (set 1) and molar enthalpy H with the mole fractions X(i).
template <typename Fractions>
void fillPhase(StreamVector v, double amount, double h, double t, double p, std::size_t nc,
               Fractions x) {
  v(kRate) = toVector(amount, kRateClass);
  fillState(v, t, p);
  v(kEnthalpy) = static_cast<float>(
      kEnthalpyScale * convertUnits(amount * h, kTotalEnthalpyClass, kInternalSet, kVectorSet));
  for (std::size_t i = 1; i <= nc; ++i) v.amount(i) = v(kRate) * static_cast<float>(x(i));
}

// The second-liquid results of the liquid-liquid record: LIQ gets liquid 1, WAT liquid 2.
void twoLiquids(const problem::MainRecord& r, StreamVector liq, StreamVector wat, std::size_t nc,
                double rate) {
  std::int32_t istat = 0;
  problem::SRPAGE(kLoad, kLiquidLiquidRecord, 1, istat);
  phase::WKOFFS();
  for (std::size_t k = 0; k < 2; ++k) {
    StreamVector v = k == 0 ? liq : wat;
    const auto& s = phase::WKOFFW.scalars[k];
    const double share = storage::CORSTO.real(s[0]);
    const double amount = (1.0 - r.real(m::kVapourFraction)) * rate * share;
    const double h = storage::CORSTO.real(s[1]);
    const std::int32_t xs = phase::WKOFFW.vectors[k][0];
    fillPhase(v, amount, h, r.real(m::kTemperature), r.real(m::kPressure), nc, [&](std::size_t i) {
      return storage::CORSTO.real(xs + static_cast<std::int32_t>(i));
    });
    v(kLiquidFraction) = k == 0 ? 1.0F : 0.0F;
    v(kWaterFraction) = k == 0 ? 0.0F : 1.0F;
    v(kCompressibility) = static_cast<float>(storage::CORSTO.real(s[3]));
  }
}

}  // namespace

// A K-value one beyond single precision is the largest single-precision value, not infinity:
// a component whose fugacity beside the vapour leaves the liquid a trace far below 1e-38 of it
// (n-decane in the water a dense gas leaves at 280 K and 22,000 kPa, 2e-43 of it beside 2 % in
// the gas: K 1e41) has a K-value as real as any, and the vectors' finiteness test refused the
// whole answer for it.
float singlePrecisionK(double k) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  return static_cast<float>(std::isfinite(k) && k > kLargest ? kLargest : k);
}

std::int32_t temporaryStream(const StreamVector feed, std::size_t nc, FlashType type,
                             double& rate) {
  std::int32_t n = 0, istat = 0;
  problem::SRCREA(kTemporaryKind, kBlankName, n, istat);
  problem::MainRecord r(problem::SRPSET.set2);
  // The amounts give the composition, scaled to the rate of word 1. Amounts made from the rate
  // sum to it within their words' rounding and are taken over the rate as they always were;
  // amounts that sum to something else (a host's vector of 1.1 kmol of amounts at a rate of 1)
  // are taken as shares of their sum, not as mole fractions summing to 1.1, which the routes
  // flashed as they stood or refused.
  double amounts = 0.0;
  for (std::size_t i = 1; i <= nc; ++i) amounts += static_cast<double>(feed.amount(i));
  const auto given = static_cast<double>(feed(kRate));
  constexpr double kWordsRounding = 1e-6;
  const double whole =
      amounts > 0.0 && std::fabs(amounts - given) > kWordsRounding * given ? amounts : given;
  for (std::size_t i = 1; i <= nc; ++i) {
    r.setVector(m::kOverall, static_cast<std::int32_t>(i),
                static_cast<double>(feed.amount(i)) / whole);
  }
  rate = convertUnits(feed(kRate), kRateClass, kVectorSet, kInternalSet);
  r.setReal(m::kRate, rate);
  r.setReal(m::kTemperature,
            convertUnits(feed(kTemperature), kTemperatureClass, kVectorSet, kInternalSet));
  r.setReal(m::kPressure, convertUnits(feed(kPressure), kPressureClass, kVectorSet, kInternalSet));
  // The enthalpy as the feed's word gives it, or the value a VFLASH of type 3 holds.
  const double fromWord = convertUnits(feed(kEnthalpy) / kEnthalpyScale, kTotalEnthalpyClass,
                                       kVectorSet, kInternalSet) /
                          rate;
  r.setReal(m::kEnthalpy, ENHSPC.specified(feed(kEnthalpy), fromWord));
  // The set that the caller made current (the named stream's), not a unit's data block word.
  r.integer(problem::kMethodSetWord) = problem::THCTL.currentSet;
  // The stored entropy is the feed's molar entropy whatever the vector's rate, and it stays
  // as stored: dividing it by the rate (and keeping the quotient) made each call at a rate
  // other than 1 flash to another entropy, and the next call to yet another.
  if (type.kind == kIsentropicKind) {
    r.setReal(kHeaderEntropyWord,
              convertUnits(ENTSPC.specified(), kMolarEntropyClass, kVectorSet, kInternalSet));
  }
  return n;
}

void phaseVectors(problem::MainRecord f, StreamVector vap, StreamVector liq, StreamVector wat,
                  std::span<float> kvec, std::size_t nc, double rate) {
  for (const StreamVector* v : {&vap, &liq, &wat}) {
    const std::span<float> w = v->words();
    std::fill(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(std::min(kHeaderWords + nc, w.size())), 0.0F);
  }
  const double t = f.real(m::kTemperature), p = f.real(m::kPressure);
  fillPhase(vap, rate * f.real(m::kVapourFraction), f.real(m::kVapourEnthalpy), t, p, nc,
            [&](std::size_t i) { return f.vector(m::kVapour, static_cast<std::int32_t>(i)); });
  vap(kCompressibility) = static_cast<float>(f.real(kVapourCompressibility));
  fillPhase(liq, rate * f.real(m::kLiquidFraction), f.real(m::kLiquidEnthalpy), t, p, nc,
            [&](std::size_t i) { return f.vector(m::kLiquid, static_cast<std::int32_t>(i)); });
  liq(kLiquidFraction) = 1.0F;
  liq(kCompressibility) = static_cast<float>(f.real(kLiquidCompressibility));
  for (std::size_t i = 1; i <= nc; ++i) {
    const auto c = static_cast<std::int32_t>(i);
    const double x = f.vector(m::kLiquid, c);
    kvec[i - 1] = x > 0.0 ? singlePrecisionK(f.vector(m::kVapour, c) / x) : 0.0F;
  }
  const std::int32_t water = problem::THCTL.idecnt;
  if ((f.integer(m::kFlashWord) / kSplitDigit) % 10 >= 1) {
    twoLiquids(f, liq, wat, nc, rate);
  } else if (water >= 1 && static_cast<std::size_t>(water) <= nc) {
    const double w = rate * f.real(m::kWaterFraction);
    wat(kRate) = toVector(w, kRateClass);
    fillState(wat, t, p);
    wat(kEnthalpy) = static_cast<float>(kEnthalpyScale * convertUnits(w * f.real(m::kWaterEnthalpy),
                                                                      kTotalEnthalpyClass,
                                                                      kInternalSet, kVectorSet));
    wat(kLiquidFraction) = 1.0F;
    wat(kWaterFraction) = 1.0F;
    wat.amount(static_cast<std::size_t>(water)) = wat(kRate);
  }
}

// A set that decants free water keeps in h(3) the water-free gas's Z at the hydrocarbons'
// partial pressure (P (1 - y_w)) and in h(4) the water-free liquid's at P: word 7 of the
// vapour VAP and of the hydrocarbon liquid LIQ becomes the phase's own, water included, as the
// density driver gives it (PHPROP kind 3, as VPROPS takes it); 0.0 when the driver fails. The
// liquid's water, 3e-4 of it at 280 K, has its own volume beside the hydrocarbons': the
// water-free Z lay above the liquid's own by 2.5e-4 there. The hydrocarbons' partial pressure
// of the set's water words is kept.
void ownPhaseCompressibilities(std::span<float> vap, std::span<float> liq, std::span<float> wat) {
  if (problem::THCTL.idecnt < 1) return;
  const double partial = problem::THCTL.partialPressure;
  const StreamVector second(wat);
  const bool secondLiquid = second(kRate) > 0.0F && second(kLiquidFraction) == 0.0F;
  for (const auto& [words, kind] : {std::pair{vap, kVapourPhase}, std::pair{liq, kLiquidPhase}}) {
    StreamVector phase(words);
    if (!(phase(kRate) > 0.0F) || (kind == kLiquidPhase && secondLiquid)) continue;
    float z = 0.0F, unused = 0.0F;
    std::int32_t status = 0;
    PHPROP(kCompressibilityProperty, kind, words, z, unused, status);
    phase(kCompressibility) = status == 0 ? z : 0.0F;
  }
  problem::THCTL.partialPressure = partial;
}

// Word 7 of each phase a host's UFLSH answer holds in a set that decants no free water (the
// vapour VAP, the liquid LIQ and a second liquid in WAT) becomes the phase's own Z, from its own
// amounts at its own T and P by the density driver (PHPROP kind 3, as VPROPS takes it); 0.0
// when the driver fails. The record's h(3) and h(4) hold what the flash that answered left
// there: the Gibbs flash leaves 1 and 0, the three-phase flash the Z of its last trial (0.538
// for a one-phase ethylene / ethane feed at 282 K and 4000 kPa whose own is 0.524), a set of
// ideal vapour the Z of the set flashed before it. A phase of no rate (the incipient phase of a
// dew or bubble point) keeps the word its search gave.
void hostPhaseCompressibilities(std::span<float> vap, std::span<float> liq,
                                std::span<float> wat) {
  if (problem::THCTL.idecnt >= 1 || vap.size() < kHeaderWords || liq.size() < kHeaderWords ||
      wat.size() < kHeaderWords)
    return;
  const StreamVector second(wat);
  const bool secondLiquid = second(kRate) > 0.0F && second(kLiquidFraction) == 0.0F;
  const std::array phases{std::pair{vap, kVapourPhase}, std::pair{liq, kLiquidPhase},
                          std::pair{wat, kLiquidPhase}};
  for (std::size_t k = 0; k < phases.size(); ++k) {
    const auto& [words, kind] = phases[k];
    StreamVector phase(words);
    if (!(phase(kRate) > 0.0F) || (k == 2 && !secondLiquid)) continue;
    float z = 0.0F, unused = 0.0F;
    std::int32_t status = 0;
    PHPROP(kCompressibilityProperty, kind, words, z, unused, status);
    phase(kCompressibility) = status == 0 ? z : 0.0F;
  }
}

}  // namespace api_flash
