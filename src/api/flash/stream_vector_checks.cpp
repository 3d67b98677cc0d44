// The checks of a stream-vector flash call made before anything is created: the problem, the
// type, the vectors' room and the feed's amounts, state and constants.
#include "api/flash/stream_vector_checks.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "api/flash/flash_data_needs.hpp"
#include "api/flash/phase_vector_checks.hpp"
#include "api/flash/saturation_check.hpp"
#include "api/flash/set_verdicts.hpp"
#include "api/flash/stream_vector.hpp"
#include "api/flash/unit_conversions.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"

namespace api_flash {

namespace {

using namespace strvec;

// An end of the flash's range as the feed's word holds it: the state reaches the check
// through a single-precision word in the vector's units, so an end given exactly comes back a
// rounding off it, and is inside the range.
double asVectorWord(double end, std::int32_t cls) {
  const auto word = static_cast<float>(convertUnits(end, cls, kInternalSet, kVectorSet));
  return convertUnits(word, cls, kVectorSet, kInternalSet);
}

// Whether the feed's amounts and state are a request the flash can honour: amounts finite
// and not negative; temperature and pressure finite, and inside the flash's range where the
// type gives them; the enthalpy finite where the type gives it.
bool usableFeed(const StreamVector feed, std::size_t nc, FlashType type) {
  for (std::size_t i = 1; i <= nc; ++i) {
    if (!std::isfinite(feed.amount(i)) || feed.amount(i) < 0.0F) return false;
  }
  if (!std::isfinite(feed(kTemperature)) || !std::isfinite(feed(kPressure))) return false;
  const double t = convertUnits(feed(kTemperature), kTemperatureClass, kVectorSet, kInternalSet);
  const double p = convertUnits(feed(kPressure), kPressureClass, kVectorSet, kInternalSet);
  const bool givesT = type.itpfix != kPressureGiven;
  const bool givesP = type.itpfix != kTemperatureGiven;
  const double tLow = asVectorWord(kLowestTemperature, kTemperatureClass);
  const double tHigh = asVectorWord(kHighestTemperature, kTemperatureClass);
  const double pLow = asVectorWord(kLowestPressure, kPressureClass);
  const double pHigh = asVectorWord(kHighestPressure, kPressureClass);
  if (givesT && !(t >= tLow && t <= tHigh)) return false;
  if (givesP && !(p >= pLow && p <= pHigh)) return false;
  return type.kind != kAdiabaticKind || std::isfinite(feed(kEnthalpy));
}

}  // namespace

bool problemIsOpen() { return problem::SLOTC2.sr.index != services::NOCORE; }

std::int32_t streamVectorComponents() {
  if (!problemIsOpen()) return 0;
  return std::max(0, problem::COHDR(problem::cohdr::kStreamComponents));
}

VectorFlashStatus streamVectorRefusal(std::span<const float> feedWords, std::span<float> vapWords,
                                      std::span<float> liqWords, std::span<float> watWords,
                                      std::span<float> kvec, std::int32_t iftype, std::size_t nc) {
  const std::size_t words = kHeaderWords + nc;
  if (problem::SLOTC2.sr.index == services::NOCORE) {
    sayRefused("NO PROBLEM IS OPEN");
    return VectorFlashStatus::NoProblem;
  }
  if (iftype < 1 || iftype > kTypeCount) return VectorFlashStatus::BadType;
  if (feedWords.size() < words || vapWords.size() < words || liqWords.size() < words ||
      watWords.size() < words || kvec.size() < nc) {
    return VectorFlashStatus::TooSmall;
  }
  const StreamVector feed(std::span<float>(const_cast<float*>(feedWords.data()), feedWords.size()));
  if (!(feed(kRate) > 0.0F) || std::isinf(feed(kRate))) return VectorFlashStatus::NoRate;
  // A feed the flash cannot honour is refused before anything is created: an amount that is
  // not a number, infinite or negative would pass through the flash (or be dropped by it)
  // under a status of success, and so would a state the flash cannot take.
  const FlashType type = kFlashTypes[iftype - 1];
  if (!usableFeed(feed, nc, type)) {
    sayRefused(kUnusableFeedLine);
    return VectorFlashStatus::Failed;
  }
  // A water dew point needs water: a set that knows no water component, or a feed without
  // water, has none to find.
  if (type.kind == kWaterDewKind && !waterInFeed(feed, nc)) {
    sayRefused("NO WATER IN THE FEED FOR A WATER DEW POINT: THE FLASH IS REFUSED");
    return VectorFlashStatus::Failed;
  }
  if (type.kind == kIsentropicKind && (!ENTSPC.stored || !std::isfinite(ENTSPC.value))) {
    return VectorFlashStatus::NoEntropy;
  }
  // A method set whose first evaluation would end the host process (a correlation set the
  // problem lacks, a method without a route, a block that does not serve its method) cannot
  // flash; the set's verdict is taken once an open problem.
  if (refusedMethodSet()) return VectorFlashStatus::Failed;
  // Constants no substance has (a damaged component table) give answers no fluid has.
  const std::span<const float> amounts = feedWords.subspan(kHeaderWords, nc);
  if (!plausibleFeedConstants(amounts)) {
    sayRefused("A FEED COMPONENT HAS CONSTANTS NO SUBSTANCE HAS: THE FLASH IS REFUSED");
    return VectorFlashStatus::Failed;
  }
  return VectorFlashStatus::Ok;
}

bool isothermalFeedUsable(const StreamVector& feed, std::size_t nc) {
  return usableFeed(feed, nc, kFlashTypes[kFixedStateKind - 1]);
}

}  // namespace api_flash
