// The checks of the phases a stream-vector flash returns.
#include "api/flash/phase_vector_checks.hpp"

#include <cmath>
#include <cstdint>

#include "api/flash/flash_data_needs.hpp"
#include "api/flash/property_bounds.hpp"
#include "api/flash/unit_conversions.hpp"
#include "flash/algorithms.hpp"
#include "flash/multiphase/split_newton.hpp"
#include "problem/problem.hpp"

namespace api_flash {

// Judges the vapour, liquid and water vectors of a flash answer, and turns the router's refusals
// into the status a caller sees. The vector checks change nothing: they read the amounts, rates
// and state words, some also the free-water component index in problem::THCTL, and convert to
// internal units where a limit needs them. The refusal functions share one state, the router's
// last refusal: keepSearchRefusal rewrites it, so refusalEndsTheSearch has to be asked before it
// and routerRefusalStatus reports what it left.
bool holdsClosePair(const StreamVector& vap, const StreamVector& liq, const StreamVector& wat,
                    std::size_t nc) {
  using strvec::kRate;
  const StreamVector* phases[] = {&vap, &liq, &wat};
  const auto distance = [nc](const StreamVector& a, const StreamVector& b) {
    double d = 0.0;
    for (std::size_t i = 1; i <= nc; ++i) {
      // Fractions of 0.6 and 0.4 against 0.5 and 0.5 give a distance of 0.2; phases with no
      // component in common give 2.
      d += std::abs(static_cast<double>(a.amount(i)) / a(kRate) -
                    static_cast<double>(b.amount(i)) / b(kRate));
    }
    return d;
  };
  for (std::size_t k = 0; k < 3; ++k) {
    for (std::size_t l = k + 1; l < 3; ++l) {
      // The rate tests stand first because distance divides by both rates.
      if ((*phases[k])(kRate) > 0.0F && (*phases[l])(kRate) > 0.0F &&
          distance(*phases[k], *phases[l]) < multiphase::kNearPhases) {
        return true;
      }
    }
  }
  return false;
}

bool plausiblePhases(const StreamVector& feed, const StreamVector& vap, const StreamVector& liq,
                     const StreamVector& wat, std::size_t nc) {
  using namespace strvec;
  constexpr double kBalance = 1.1e-6;
  double total = 0.0;
  for (const StreamVector* v : {&vap, &liq, &wat}) {
    const float rate = (*v)(kRate);
    // A NaN rate passes this comparison but makes the total NaN, which the balance test below
    // refuses.
    if (rate < 0.0F) return false;
    const double t = convertUnits((*v)(kTemperature), kTemperatureClass, kVectorSet, kInternalSet);
    const double p = convertUnits((*v)(kPressure), kPressureClass, kVectorSet, kInternalSet);
    // Written as negations so that a NaN temperature or pressure fails too; an absent phase may
    // hold zeros.
    if (rate > 0.0F && (!(t > 0.0) || !(p > 0.0))) return false;
    for (std::size_t i = 1; i <= nc; ++i) {
      if (v->amount(i) < 0.0F) return false;
    }
    total += rate;
  }
  const double fed = feed(kRate);
  // The negated form refuses a NaN total, and also a negative feed rate, whose tolerance would be
  // below 0.
  if (!(std::fabs(total - fed) <= kBalance * fed)) return false;
  // The feed's amounts need not sum to its rate: the flash takes their shares.
  double amounts = 0.0;
  for (std::size_t i = 1; i <= nc; ++i) amounts += feed.amount(i);
  for (std::size_t i = 1; i <= nc; ++i) {
    // With a rate of 1 and amounts of 0.66 and 0.44, the sum is 1.1 and the shares are 0.6 and
    // 0.4. Amounts summing to 0 give a NaN share, which the next test refuses.
    const double share = fed * feed.amount(i) / amounts;
    const double found = static_cast<double>(vap.amount(i)) + liq.amount(i) + wat.amount(i);
    // The tolerance is relative to the whole feed, not to the component: at a rate of 100 a trace
    // component may be off by 1.1e-4 like any other.
    if (!(std::fabs(found - share) <= kBalance * fed)) return false;
  }
  return true;
}

bool plausiblePhaseProperties(const StreamVector& vap, const StreamVector& liq,
                              const StreamVector& wat, std::size_t nc) {
  using namespace strvec;
  constexpr double kJoulesPerKilojoule = 1000.0;
  for (const StreamVector* v : {&vap, &liq, &wat}) {
    if (!((*v)(kRate) > 0.0F)) continue;
    const double t = convertUnits((*v)(kTemperature), kTemperatureClass, kVectorSet, kInternalSet);
    const double p = convertUnits((*v)(kPressure), kPressureClass, kVectorSet, kInternalSet);
    const double rate = convertUnits((*v)(kRate), kRateClass, kVectorSet, kInternalSet);
    // The word holds the scaled enthalpy of the whole phase, so the scale is undone before the
    // conversion and the rate divided out after it.
    const double h = convertUnits((*v)(kEnthalpy) / kEnthalpyScale, kTotalEnthalpyClass, kVectorSet,
                                  kInternalSet) /
                     rate * kJoulesPerKilojoule;
    const double m = molarMass(v->words().subspan(kHeaderWords, nc));
    if (!plausibleMolarEnthalpy(h, m)) return false;
    const double z = (*v)(kCompressibility);
    if (z != 0.0 && !plausibleCompressibility(z, t, p, m)) return false;
  }
  return true;
}

namespace {

// The partial pressure of water (kPa) from which the free-water model no longer holds: half
// water's critical pressure (IAPWS-95: 22,064 kPa).
constexpr double kFreeWaterModelLimit = 0.5 * 22064.0;

// Whether the phase V, of water share XW, holds its water beyond the free-water model.
bool waterBeyondModel(const StreamVector& v, double xw) {
  using namespace strvec;
  const double p = convertUnits(v(kPressure), kPressureClass, kVectorSet, kInternalSet);
  // The limit is 11,032 kPa: a water share of 0.5 at 20,000 kPa gives 10,000 and stays within, at
  // 22,064 kPa it reaches the limit and counts as beyond.
  return xw * p >= kFreeWaterModelLimit;
}

}  // namespace

bool outsideFreeWaterModel(const StreamVector& vap, const StreamVector& liq, std::size_t nc) {
  using namespace strvec;
  const std::int32_t water = problem::THCTL.idecnt;
  // An index below 1 means no free water is decanted, and one above nc would read past the
  // amounts.
  if (water < 1 || static_cast<std::size_t>(water) > nc) return false;
  for (const StreamVector* v : {&vap, &liq}) {
    if (!((*v)(kRate) > 0.0F)) continue;
    if (waterBeyondModel(*v, v->amount(static_cast<std::size_t>(water)) / (*v)(kRate))) {
      return true;
    }
  }
  return false;
}

bool dewPointsOutsideFreeWaterModel(const StreamVector& feed, std::size_t nc) {
  const std::int32_t water = problem::THCTL.idecnt;
  if (water < 1 || static_cast<std::size_t>(water) > nc) return false;
  double amounts = 0.0;
  for (std::size_t i = 1; i <= nc; ++i) amounts += feed.amount(i);
  // NaN fails the first test, but an infinite sum needs the second.
  if (!(amounts > 0.0) || !std::isfinite(amounts)) return false;
  return waterBeyondModel(feed, feed.amount(static_cast<std::size_t>(water)) / amounts);
}

bool waterInFeed(const StreamVector& feed, std::size_t nc) {
  std::int32_t water = problem::THCTL.idecnt;
  // Unlike the model checks above, this one also answers for sets that decant no free water.
  if (water < 1) water = problem::THCTL.waterComponent;
  if (water < 1 || static_cast<std::size_t>(water) > nc) return false;
  return feed.amount(static_cast<std::size_t>(water)) > 0.0F;
}

bool trivialSaturation(const StreamVector& feed, std::span<const float> kvec, std::size_t nc) {
  constexpr double kTrivialK = 1.0e-3;
  bool any = false;
  for (std::size_t i = 1; i <= nc; ++i) {
    // A component absent from the feed has no say, whatever its K-value.
    if (!(feed.amount(i) > 0.0F)) continue;
    any = true;
    if (std::fabs(static_cast<double>(kvec[i - 1]) - 1.0) > kTrivialK) return false;
  }
  // Without this flag a feed with no positive amount would count as trivial.
  return any;
}

bool refusalEndsTheSearch() {
  return flash::lastRouterRefusal() == flash::RouterRefusal::FreeWaterUnsplit;
}

void keepSearchRefusal(flash::RouterRefusal searchRefusal, SecondLiquidEdge edge) {
  // Clearing comes first, or a refusal left by a probe would outlive the scan. A search refusal
  // other than a second liquid is dropped here as well.
  flash::clearRouterRefusal();
  if (searchRefusal == flash::RouterRefusal::SecondLiquid || edge == SecondLiquidEdge::Refused) {
    flash::refuseForSecondLiquid();
  }
  if (edge == SecondLiquidEdge::Shown) noteSecondLiquidEdge();
}

// Reads the refusal without clearing it, so a second call prints the line again.
VectorFlashStatus routerRefusalStatus() {
  switch (flash::lastRouterRefusal()) {
    case flash::RouterRefusal::SecondLiquid:
      return VectorFlashStatus::SecondLiquid;
    case flash::RouterRefusal::FreeWaterUnsplit:
      sayRefused(kUnsplitFreeWaterLine);
      return VectorFlashStatus::Failed;
    case flash::RouterRefusal::FourthPhase:
      sayRefused(kFourthPhaseLine);
      return VectorFlashStatus::Failed;
    case flash::RouterRefusal::None:
      break;
  }
  return VectorFlashStatus::Failed;
}

}  // namespace api_flash
