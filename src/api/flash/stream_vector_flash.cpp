// The stream-vector flash: a single-precision feed flashed on a temporary stream of the open
// problem, its phases returned as stream vectors.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>

#include "api/flash/bubble_point_boundary.hpp"
#include "api/flash/bubble_point_sides.hpp"
#include "api/flash/free_water_saturation_point.hpp"
#include "api/flash/flash_data_needs.hpp"
#include "api/flash/phase_vector_checks.hpp"
#include "api/flash/phase_vectors.hpp"
#include "api/flash/pure_fluid_state.hpp"
#include "api/flash/property_bounds.hpp"
#include "api/flash/property_data_needs.hpp"
#include "api/flash/saturation_check.hpp"
#include "api/flash/saturation_point_check.hpp"
#include "api/flash/saturation_scan.hpp"
#include "api/flash/saturation_sides.hpp"
#include "api/flash/set_verdicts.hpp"
#include "api/flash/specified_state.hpp"
#include "api/flash/stream_vector.hpp"
#include "api/flash/stream_vector_checks.hpp"
#include "api/flash/substitution_trials.hpp"
#include "api/flash/unit_conversions.hpp"
#include "api/flash/water_dew_boundary.hpp"
#include "flash/algorithms.hpp"
#include "flash/free_water_names.hpp"
#include "flash/stream_flash.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "thermo/phase/density_drivers.hpp"
#include "thermo/pure/water.hpp"

namespace api_flash {

namespace {

namespace m = problem::srmain;
using namespace strvec;

// Shares of the feed in the vectors' single precision: a phase present, a feed all gas.
constexpr double kSomeGas = 1e-6, kAllGas = 1.0 - kSomeGas;
// The refusal of an enthalpy or entropy search whose state misses the value asked for.
constexpr std::string_view kSpecifiedStateMissedLine =
    "THE STATE FOUND DOES NOT MEET THE ENTHALPY OR ENTROPY ASKED FOR: THE FLASH IS REFUSED";
constexpr std::int32_t code(VectorFlashStatus s) { return static_cast<std::int32_t>(s); }

void clear(std::span<float> v, std::size_t n) {
  std::fill(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(std::min(n, v.size())), 0.0F);
}

// The stream flash of stream N; the call's status of the flash's.
VectorFlashStatus flashTemporary(std::int32_t n, FlashType type) {
  const problem::MainRecord r(problem::SRPSET.set2);
  std::int32_t status = 0;
  flash::SFLDRV(n, type.itpfix, type.kind, 0, 0.0, 0, 0, r.real(m::kTemperature),
                r.real(m::kPressure), status);
  using flash::StreamFlashStatus;
  const auto s = static_cast<StreamFlashStatus>(status);
  if (s == StreamFlashStatus::Failed || s == StreamFlashStatus::BadKind ||
      s == StreamFlashStatus::SolidsRefused) {
    return VectorFlashStatus::Failed;
  }
  if (s == StreamFlashStatus::NoFlow) return VectorFlashStatus::NoRate;
  return VectorFlashStatus::Ok;
}

// The fixed-state flash of stream N at T and P, the state put in its record first.
bool flashFixedStateAt(std::int32_t n, double t, double p) {
  problem::MainRecord r(problem::SRPSET.set2);
  r.setReal(m::kTemperature, t);
  r.setReal(m::kPressure, p);
  return flashTemporary(n, {kFixedStateKind, 0}) == VectorFlashStatus::Ok;
}

// Whether the phases are an answer: a result beyond single precision (a rate near its largest
// value times an enthalpy), or one no flash can give (damaged constants behind it), is none, nor
// is a dew or bubble point off the equation's boundary at the trivial solution, nor one whose
// phases are named otherwise than its kind has them or that the fixed-state flashes of stream N
// beside its T and P do not confirm, nor a water dew point without gas (the water-dew search
// also stops where a liquid holding all the feed is saturated with water: no gas's dew point).
// ONEQUATIONBOUNDARY: a point carried onto the set's own boundary (saturationPointConfirmed).
bool acceptedPhases(const StreamVector feed, const StreamVector vap, const StreamVector liq,
                    const StreamVector wat, std::span<const float> kvec, std::size_t nc,
                    std::int32_t n, FlashType type, double t, double p,
                    bool onEquationBoundary = false) {
  if (type.kind == kWaterDewKind && !(vap(kRate) > kSomeGas * feed(kRate))) return false;
  const auto finite = [words = kHeaderWords + nc](std::span<const float> v) {
    const auto end = v.begin() + static_cast<std::ptrdiff_t>(std::min(words, v.size()));
    return std::all_of(v.begin(), end, [](float w) { return std::isfinite(w); });
  };
  const bool saturation =
      type.kind == kDewKind || type.kind == kBubbleKind || type.kind == kWaterDewKind;
  return finite(vap.words()) && finite(liq.words()) && finite(wat.words()) && finite(kvec) &&
         plausiblePhases(feed, vap, liq, wat, nc) && plausiblePhaseProperties(vap, liq, wat, nc) &&
         !(saturation &&
           ((!onEquationBoundary && trivialSaturation(feed, kvec, nc)) ||
            !confirmedSaturationPoint(n, type, {vap, liq, wat, kvec}, t, p, nc,
                                      onEquationBoundary)));
}

// The phase vectors and K-values of a call without an answer: cleared.
VectorFlashStatus noAnswer(std::span<float> vapWords, std::span<float> liqWords,
                           std::span<float> watWords, std::span<float> kvec, std::size_t nc) {
  for (std::span<float> v : {vapWords, liqWords, watWords}) clear(v, kHeaderWords + nc);
  clear(kvec, nc);
  return VectorFlashStatus::Failed;
}

// The phases of the fixed-state flash of stream N at the water dew point POINT (TB, PB with the
// varied variable at the point's incipient value) into the vectors when they answer TYPE; the
// vectors cleared when they do not. The point is confirmed by fixed-state flashes beside its
// dry end, where they show the water-rich phase form: beside the incipient point they can
// show it on neither side. Where the flash at the incipient point gives no answer (the
// trivial K-values of a gas whose trial from Wilson's K-values ends at the feed), the dry end
// answers, as it did before the point was carried on. INCIPIENTK, where given, are the
// K-values of the incipient liquid that the caller answers with (a dew point's search's): they
// stand for the flash's own in the check, as a one-phase flash has none of its own (the Gibbs
// flash gives K = 1), and the dry end, which can lie inside the two-phase region where a
// route's flash misses a phase of 1e-4 of the feed, answers only where they do not stand.
VectorFlashStatus boundaryAnswer(const StreamVector feed, std::span<float> vapWords,
                                 std::span<float> liqWords, std::span<float> watWords,
                                 std::span<float> kvec, std::size_t nc, std::int32_t n,
                                 FlashType type, double rate, double tb, double pb,
                                 const WaterDewPoint& point,
                                 std::span<const float> incipientK = {}) {
  const bool findsP = type.itpfix == kTemperatureGiven;
  const double tc = findsP ? tb : point.dry, pc = findsP ? point.dry : pb;
  for (const double x : {point.incipient, point.dry}) {
    problem::MainRecord r(problem::SRPSET.set2);
    r.setReal(m::kTemperature, findsP ? tb : x);
    r.setReal(m::kPressure, findsP ? x : pb);
    if (flashTemporary(n, {kFixedStateKind, 0}) != VectorFlashStatus::Ok) continue;
    const StreamVector vap(vapWords), liq(liqWords), wat(watWords);
    phaseVectors(problem::MainRecord(problem::SRPSET.set2), vap, liq, wat, kvec, nc, rate);
    if (x == point.incipient) dropIncipientFreeWater(feed, vap, wat, nc);
    if (dewProbes(type) == FeedFluid::Gas) oneLiquidAsGas(vap, liq, wat, nc);
    if (incipientK.size() == nc) std::ranges::copy(incipientK, kvec.begin());
    // A one-phase flash on the boundary without K-values of its own (K = 1): the water-rich's.
    if (incipientK.empty() && (type.kind == kWaterDewKind || type.kind == kDewKind) &&
        trivialSaturation(feed, kvec, nc)) {
      waterRichKValues(waterIndex(nc), findsP ? tb : x, findsP ? x : pb, kvec);
    }
    if (acceptedPhases(feed, vap, liq, wat, kvec, nc, n, type, tc, pc)) {
      return VectorFlashStatus::Ok;
    }
  }
  return noAnswer(vapWords, liqWords, watWords, kvec, nc);
}

// A dew or bubble point beside free water on the boundary of the route's own fixed-state flashes
// nearest T, P (free_water_saturation_point.hpp), answered by the flash at its side without the
// incipient phase, with the incipient phase's K-values; a point within 5e-7 of it keeps the
// vectors as they are where KEEPBESIDE (a search's point refined: sought about it alone, where
// the call's start, which can lie far from the point, is sought beyond the reach too). False,
// the vectors cleared, where none answers.
bool freeWaterBoundaryAnswer(const StreamVector feed, std::span<float> vapWords,
                             std::span<float> liqWords, std::span<float> watWords,
                             std::span<float> kvec, std::size_t nc, std::int32_t n, FlashType type,
                             double rate, double t, double p, bool keepBeside = false) {
  std::array<float, kBubbleSideComponents> k{};
  WaterDewPoint w;
  const FreeWaterBoundary found =
      nc > k.size() ? FreeWaterBoundary::None
                    : freeWaterSaturationBoundary(n, type.kind == kDewKind,
                                                  type.itpfix == kTemperatureGiven, nc,
                                                  waterIndex(nc), t, p, keepBeside, !keepBeside,
                                                  w.dry, k);
  if (found != FreeWaterBoundary::Narrowed) return found == FreeWaterBoundary::Beside;
  w.incipient = w.dry;
  return boundaryAnswer(feed, vapWords, liqWords, watWords, kvec, nc, n, type, rate, t, p, w,
                        std::span<const float>(k).first(nc)) == VectorFlashStatus::Ok;
}

// A dew or water dew point answered in a set that decants free water, moved to where the gas
// alone first drops free water where its dry side holds another phase beside the gas
// (gasAloneWaterDewPoint); the answer as it was where that finds no such point or its phases
// do not answer.
void firstWaterFromGas(const StreamVector feed, std::span<float> vapWords,
                       std::span<float> liqWords, std::span<float> watWords, std::span<float> kvec,
                       std::size_t nc, std::int32_t n, FlashType type, double rate) {
  constexpr std::size_t kMostKeptComponents = 200;  // the answer kept meanwhile, on the stack
  const StreamVector vap(vapWords);
  double t = convertUnits(vap(kTemperature), kTemperatureClass, kVectorSet, kInternalSet);
  double p = convertUnits(vap(kPressure), kPressureClass, kVectorSet, kInternalSet);
  WaterDewPoint point;
  if (nc > kMostKeptComponents ||
      !gasAloneWaterDewPoint(n, type.itpfix == kTemperatureGiven, waterIndex(nc), t, p, point)) {
    return;
  }
  std::array<std::array<float, kHeaderWords + kMostKeptComponents>, 4> held{};
  const std::array<std::span<float>, 4> outputs{vapWords.first(kHeaderWords + nc),
                                                liqWords.first(kHeaderWords + nc),
                                                watWords.first(kHeaderWords + nc), kvec.first(nc)};
  for (std::size_t k = 0; k < outputs.size(); ++k) std::ranges::copy(outputs[k], held[k].begin());
  if (boundaryAnswer(feed, vapWords, liqWords, watWords, kvec, nc, n, type, rate, t, p, point) ==
      VectorFlashStatus::Ok) {
    return;
  }
  for (std::size_t k = 0; k < outputs.size(); ++k) {
    std::copy_n(held[k].begin(), outputs[k].size(), outputs[k].begin());
  }
}

// A dew point (types 4, 5) at T and P, accepted, whose incipient phase is the free water or a
// water-rich liquid (in fixed-state flashes 0.1 % to either side): the water dew boundary
// beside it, as types 10 and 11 find it, where that is a dew point too (its dry side all gas).
// In a set that decants free water the dew search stops where the fixed-state flash first
// shows the free water, 1e-3 short of the boundary with 0.1 % water (its K-values, of the
// hydrocarbons' pair, tell nothing of the free water). In a set that keeps the water in its
// liquid the search ends within its tolerance of it (1.7e-6 of T, Peng-Robinson, 1 % water,
// 3000 kPa), with the K-values and compressibility of the incipient liquid, which the flash on
// the boundary (all gas) does not give: those are kept. No boundary: the point's phases.
VectorFlashStatus waterRichDewPoint(const StreamVector feed, std::span<float> vapWords,
                                    std::span<float> liqWords, std::span<float> watWords,
                                    std::span<float> kvec, std::size_t nc, std::int32_t n,
                                    FlashType type, double rate, double t, double p) {
  constexpr double kStep = 1e-3;                    // the fixed-state flashes beside the point
  constexpr std::size_t kMostKeptComponents = 200;  // the phases kept meanwhile, on the stack
  const std::size_t water = waterIndex(nc);
  if (water == 0 || nc > kMostKeptComponents) return VectorFlashStatus::Ok;
  const bool decants = static_cast<std::size_t>(problem::THCTL.idecnt) == water;
  const bool findsP = type.itpfix == kTemperatureGiven;
  const auto side = [&](double sign) {
    return findsP ? waterSideAt(n, t, p * (1.0 + sign * kStep), water, FeedFluid::Gas)
                  : waterSideAt(n, t * (1.0 + sign * kStep), p, water, FeedFluid::Gas);
  };
  // Free water on one side only: on both or neither, the point is the hydrocarbons' dew point,
  // beside free water on the route's own boundary where its flashes find one near.
  const bool hydrocarbons = (side(-1.0) == WaterSide::Wet) == (side(1.0) == WaterSide::Wet);
  if (hydrocarbons && !(freeWaterInFeed() && flash::routerChecksAnswers()))
    return VectorFlashStatus::Ok;
  const std::size_t words = kHeaderWords + nc;
  std::array<std::array<float, kHeaderWords + kMostKeptComponents>, 4> heldWords{};
  const std::array<std::span<float>, 4> outputs{vapWords.first(words), liqWords.first(words),
                                                watWords.first(words), kvec.first(nc)};
  for (std::size_t k = 0; k < outputs.size(); ++k) {
    std::ranges::copy(outputs[k], heldWords[k].begin());
  }
  double tb = t, pb = p;
  if (hydrocarbons && freeWaterBoundaryAnswer(feed, vapWords, liqWords, watWords, kvec, nc, n,
                                              type, rate, t, p, true)) {
    return VectorFlashStatus::Ok;
  }
  WaterDewPoint point;
  // A point already on the boundary by the set's own water-rich trial stays: the narrowed one
  // lies off it where the flashes miss the phase longer (1.15e-5 of T at 30000 kPa).
  if (!hydrocarbons && !decants && onWaterTrialBoundary(water, t, p))
    return VectorFlashStatus::Ok;
  // The search's incipient liquid is the answer's where the set keeps water in its liquid.
  const std::span<const float> searchK =
      decants ? std::span<const float>() : std::span<const float>(heldWords[3]).first(nc);
  if (!hydrocarbons && nearbyWaterDewPoint(n, findsP, water, tb, pb, point, FeedFluid::Gas) &&
      boundaryAnswer(feed, vapWords, liqWords, watWords, kvec, nc, n, type, rate, tb, pb, point,
                     searchK) == VectorFlashStatus::Ok) {
    if (!decants) {
      std::copy_n(heldWords[3].begin(), nc, kvec.begin());
      liqWords[kCompressibility - 1] = heldWords[1][kCompressibility - 1];
    }
    return VectorFlashStatus::Ok;
  }
  for (std::size_t k = 0; k < outputs.size(); ++k) {
    std::copy_n(heldWords[k].begin(), outputs[k].size(), outputs[k].begin());
  }
  return VectorFlashStatus::Ok;
}

// A bubble point (types 6, 7) or dew point (4, 5) on the set's own boundary B
// (bubble_point_boundary.hpp), with the phases there, where the fixed-state flashes beside it
// confirm it. False, the vectors as they were, where it is not confirmed.
bool bubblePointOnBoundary(const BubbleBoundary& b, const StreamVector feed,
                           std::span<float> vapWords, std::span<float> liqWords,
                           std::span<float> watWords, std::span<float> kvec, std::size_t nc,
                           std::int32_t n, FlashType type, double rate, double t, double p) {
  constexpr std::size_t kMostKeptComponents = 200;  // the search's phases kept meanwhile
  if (nc > kMostKeptComponents) return false;
  const bool findsP = type.itpfix == kTemperatureGiven;
  const std::size_t words = kHeaderWords + nc;
  std::array<std::array<float, kHeaderWords + kMostKeptComponents>, 4> held{};
  const std::array<std::span<float>, 4> outputs{vapWords.first(words), liqWords.first(words),
                                                watWords.first(words), kvec.first(nc)};
  for (std::size_t k = 0; k < outputs.size(); ++k) std::ranges::copy(outputs[k], held[k].begin());
  const StreamVector vap(vapWords), liq(liqWords), wat(watWords);
  const double tb = findsP ? t : b.unsplitSide, pb = findsP ? b.unsplitSide : p;
  if (bubblePointVectors(b, findsP, t, p, vap, liq, wat, kvec, nc, rate) &&
      acceptedPhases(feed, vap, liq, wat, kvec, nc, n, type, tb, pb, true)) {
    return true;
  }
  for (std::size_t k = 0; k < outputs.size(); ++k) {
    std::copy_n(held[k].begin(), outputs[k].size(), outputs[k].begin());
  }
  return false;
}

// A bubble point B found for one liquid, found again where the fixed-state flash on its liquid
// side holds two, and answered from there where it stands (else the vectors keep B's answer).
void bubblePointOfTwoLiquidsAnswers(const BubbleBoundary& b, const StreamVector feed,
                                    std::span<float> vapWords, std::span<float> liqWords,
                                    std::span<float> watWords, std::span<float> kvec,
                                    std::size_t nc, std::int32_t n, FlashType type, double rate,
                                    double t, double p) {
  const bool findsP = type.itpfix == kTemperatureGiven;
  const double tb = findsP ? t : b.unsplitSide, pb = findsP ? b.unsplitSide : p;
  BubbleBoundary both;
  if (!b.twoLiquids && flashFixedStateAt(n, tb, pb) &&
      bubblePointOfTwoLiquids(nc, findsP, tb, pb, b, both)) {
    bubblePointOnBoundary(both, feed, vapWords, liqWords, watWords, kvec, nc, n, type, rate, t, p);
  }
}

// A dew search can follow another liquid than the one that forms first, and end inside the
// two-phase region by less than the flashes beside it tell (water-rich, where a carbon-dioxide-
// rich liquid forms first): on a checked route the fixed-state flash's liquid at its end T, P
// starts the boundary again. True where that point answers.
bool dewPointFromFixedState(const StreamVector feed, std::span<float> vapWords,
                            std::span<float> liqWords, std::span<float> watWords,
                            std::span<float> kvec, std::size_t nc, std::int32_t n, FlashType type,
                            double rate, double t, double p) {
  BubbleBoundary b;
  return flash::routerChecksAnswers() && flashFixedStateAt(n, t, p) &&
         dewPointBoundary(nc, type.itpfix == kTemperatureGiven, t, p, b) &&
         bubblePointOnBoundary(b, feed, vapWords, liqWords, watWords, kvec, nc, n, type, rate, t,
                               p);
}

// Whether the point at T, P that the search of stream N for TYPE (run as KIND) returned lies
// short of the boundary (saturation_check.hpp); not asked of a vapour-fraction search's limits,
// which keep the search's own point.
bool searchShortOfBoundary(std::int32_t n, FlashType type, std::int32_t kind, double t, double p,
                           std::size_t nc) {
  return kind == type.kind && !bubbleSearchPointFirst() &&
         searchPointShortOfBoundary(n, type, t, p, nc, waterIndex(nc));
}

// Below: the boundary nearest T0, P0 by the route's own fixed-state flashes.
VectorFlashStatus scannedSaturationPoint(const StreamVector feed, std::span<float> vapWords,
                                         std::span<float> liqWords, std::span<float> watWords,
                                         std::span<float> kvec, std::size_t nc, std::int32_t n,
                                         FlashType type, double rate, double t0, double p0);

// The flash of stream N (FEED's) of TYPE (the kind run) from its record's state, T from
// fixed-state flashes where a search for the T of a given H or S stops; STEPPED where it is a
// fluid of one component whose value lies on its phase change (pure_fluid_state.hpp).
VectorFlashStatus searchedFlash(const StreamVector feed, std::size_t nc, std::int32_t n,
                                FlashType type, double target, bool trials, bool& stepped) {
  const problem::MainRecord given(problem::SRPSET.set2);
  double t = given.real(m::kTemperature);
  const double t0 = t, p = given.real(m::kPressure);
  const bool entropy = type.kind == kIsentropicKind, findsT = type.itpfix != kTemperatureGiven;
  VectorFlashStatus s = [&] {
    const ScopedSubstitutionTrials substitution(trials);
    return flashTemporary(n, type);
  }();
  if (s == VectorFlashStatus::Failed && (entropy || type.kind == kAdiabaticKind) && findsT &&
      searchSpecifiedTemperature(n, entropy, target, t, p)) {
    s = VectorFlashStatus::Ok;
  }
  const bool onStep = onPhaseChange(feed, nc, type, s == VectorFlashStatus::Ok);
  stepped = onStep && pureFluidLatentState(n, entropy, target, !findsT, t0, p);
  return onStep ? (stepped ? VectorFlashStatus::Ok : VectorFlashStatus::Failed) : s;
}

// Flashes stream N (the temporary stream of FEED) by KIND from the state in its record and takes
// the phases into the vectors when they answer TYPE; the vectors stay cleared when they do not.
VectorFlashStatus answer(const StreamVector feed, std::span<float> vapWords,
                         std::span<float> liqWords, std::span<float> watWords,
                         std::span<float> kvec, std::size_t nc, std::int32_t n, FlashType type,
                         std::int32_t kind, double rate, bool substitutionTrials = false) {
  const bool entropy = type.kind == kIsentropicKind;
  // An H or S search iterates on its trials' single phases in their flashes' own words.
  const flash::ScopedSinglePhaseOwnNames own(kind == kAdiabaticKind || kind == kIsentropicKind);
  const double target =
      problem::MainRecord(problem::SRPSET.set2)
          .real(entropy ? kHeaderEntropyWord : static_cast<std::int32_t>(m::kEnthalpy));
  bool stepped = false;
  const VectorFlashStatus s =
      searchedFlash(feed, nc, n, {kind, type.itpfix}, target, substitutionTrials, stepped);
  if (s != VectorFlashStatus::Ok) return s;
  const problem::MainRecord f(problem::SRPSET.set2);
  const double t = f.real(m::kTemperature), p = f.real(m::kPressure);
  const StreamVector vap(vapWords), liq(liqWords), wat(watWords);
  phaseVectors(f, vap, liq, wat, kvec, nc, rate);
  // The state of a given enthalpy (types 2, 3) or entropy (types 8, 9) is refined onto the
  // value asked for, except the type-3 trials of a vapour-fraction search; what the search's
  // own flash tells of a temperature's distance from the value's state is read here, before
  // any other flash of the stream.
  const bool refine = entropy || (type.kind == kAdiabaticKind && !ScopedEnthalpyTrials::active());
  const SearchedTemperature searched = searchedTemperatureOf(type, kind, refine, target);
  // A bubble point on a route that checks its answers: the search stops where the K-values of its
  // trial flashes put the incipient vapour's sum within its tolerance of 1, and those trials stop
  // their K-value loop before the vapour has converged, up to 1e-3 short of the boundary, where the
  // equation's flash holds vapour (refused there, or answered off it). It is carried onto the set's
  // own boundary, read from the search's phases before any other flash of the stream; the search's
  // own point answers only where the limits of a vapour-fraction search ask for it first
  // (bubble_point_boundary.hpp), or where the boundary is not confirmed. A dew point likewise, its
  // incipient liquid carried on from the search's.
  const BubbleBoundaryFrame boundary;
  const bool dew = kind == kDewKind && type.kind == kDewKind;
  const bool onBoundary = (kind == kBubbleKind || dew) && flash::routerChecksAnswers() &&
                          (dew ? dewPointBoundary : bubblePointBoundary)(
                              nc, type.itpfix == kTemperatureGiven, t, p, *boundary);
  const auto boundaryAnswers = [&] {
    return onBoundary && bubblePointOnBoundary(*boundary, feed, vapWords, liqWords, watWords, kvec,
                                               nc, n, type, rate, t, p);
  };
  if (!bubbleSearchPointFirst() && boundaryAnswers()) {
    if (!dew)
      bubblePointOfTwoLiquidsAnswers(*boundary, feed, vapWords, liqWords, watWords, kvec, nc, n,
                                     type, rate, t, p);
    return s;
  }
  if (dew && !bubbleSearchPointFirst() &&
      dewPointFromFixedState(feed, vapWords, liqWords, watWords, kvec, nc, n, type, rate, t, p)) {
    return s;
  }
  // A water dew point (or a dew point searched as one) is where the set's fixed-state flashes
  // see the water-rich phase form, not any point of the search's own residual near it: the
  // boundary itself, with the phases of the fixed-state flash on its dry side.
  if (type.kind == kWaterDewKind || kind == kWaterDewKind) {
    double tb = t, pb = p;
    WaterDewPoint point;
    if (!nearbyWaterDewPoint(n, type.itpfix == kTemperatureGiven, waterIndex(nc), tb, pb, point)) {
      return noAnswer(vapWords, liqWords, watWords, kvec, nc);
    }
    return boundaryAnswer(feed, vapWords, liqWords, watWords, kvec, nc, n, type, rate, tb, pb,
                          point);
  }
  if (acceptedPhases(feed, vap, liq, wat, kvec, nc, n, type, t, p)) {
    // A search's own point short of the boundary: the boundary beside it, found by the route's
    // own fixed-state flashes.
    if (searchShortOfBoundary(n, type, kind, t, p, nc)) {
      return scannedSaturationPoint(feed, vapWords, liqWords, watWords, kvec, nc, n, type, rate, t,
                                    p);
    }
    if (kind == kDewKind && type.kind == kDewKind) {
      return waterRichDewPoint(feed, vapWords, liqWords, watWords, kvec, nc, n, type, rate, t, p);
    }
    // The state of a given enthalpy (types 2, 3) or entropy (types 8, 9) moved onto the value asked
    // for: the phases of the fixed-state flash there. The type-3 trials of a vapour-fraction search
    // keep the search's own state, their fraction judged alone (refined, the trial at a dew point's
    // enthalpy kept a trace of liquid, and the fraction 1 was missed; at enthalpies between two
    // names of one fluid no state met the trial's, and the search ended).
    // The answer is the fixed-state flash at the state, and only where that meets the value
    // (in a narrow two-phase band the search's own phases missed it by 1.9e-5 with a vapour
    // fraction 3 % off the fixed-state flash's at the same pressure). A temperature search's
    // own state answers where its residual over the phases' heat capacity already puts it
    // within kSearchedStateStands of the value's state (searchedTemperature).
    double tr = t, pr = p;
    if (refine && !searched.stands && !stepped) {
      bool metThere = false;
      refineSpecifiedState(n, entropy, type.itpfix == kTemperatureGiven, target, tr, pr, &metThere,
                           &searched);
      if (!metThere && !specifiedStateMet(n, entropy, target, tr, pr)) {
        sayRefused(kSpecifiedStateMissedLine);
        return noAnswer(vapWords, liqWords, watWords, kvec, nc);
      }
      phaseVectors(problem::MainRecord(problem::SRPSET.set2), vap, liq, wat, kvec, nc, rate);
      if (acceptedPhases(feed, vap, liq, wat, kvec, nc, n, type, tr, pr)) return s;
      return noAnswer(vapWords, liqWords, watWords, kvec, nc);
    }
    return s;
  }
  if (bubbleSearchPointFirst() && boundaryAnswers()) return s;
  // A dew point whose search ended beside the boundary where water condenses first: the
  // fixed-state flashes show the water-rich phase only once it holds about 1e-6 of the feed,
  // 1e-3 beyond the boundary with 0.1 % water, so the check 0.1 % to either side of the end
  // finds it on neither side. The boundary itself, where its dry side is all gas.
  if (kind == kDewKind && type.kind == kDewKind) {
    double tb = t, pb = p;
    WaterDewPoint point;
    if (nearbyWaterDewPoint(n, type.itpfix == kTemperatureGiven, waterIndex(nc), tb, pb, point,
                            FeedFluid::Gas)) {
      return boundaryAnswer(feed, vapWords, liqWords, watWords, kvec, nc, n, type, rate, tb, pb,
                            point);
    }
  }
  return noAnswer(vapWords, liqWords, watWords, kvec, nc);
}

// The water dew point of stream N searched again from the gas's ideal water dew point when
// the search from the feed's own state gave no answer: that search follows the free water's
// amount, which hardly changes with the found variable while a hydrocarbon liquid takes up
// the water, and it can stall far from the point. A set that decants free water answers a
// dew point with the water dew point where the water condenses first: the dew search
// follows the hydrocarbon's liquid and finds the hydrocarbon dew point, inside the free-water
// region. The starts are the ideal water dew points of a gas holding the feed's water
// share, then two and four times that share (a hydrocarbon liquid leaves the gas richer in
// water), each searched as a water dew point and accepted as an answer to TYPE.
// A set that keeps the water in its liquid has the same fault where a water-rich liquid forms
// before the hydrocarbon's (a heavy gas with a little water in the cold): the fixed-fraction
// flashes start from K-values of a hydrocarbon liquid and end at the hydrocarbon dew point,
// beside which the gas already holds the water-rich liquid. Its water dew point search takes
// the water's vapour pressure of its own correlation, not the set's equation, and misses the
// set's dew point; so the dew point itself is searched again from the same starts, by the
// phase-fraction search's own search, whose fixed-state flashes find the water-rich liquid
// (each start is searched first as the first search was, which finds the water-rich liquid of
// a gas under pressure where the own search does not). The starts are those of the feed's
// share, of a half and a quarter of it (the gas of the equation holds more water than the ideal
// share under pressure), then of two and four times it. A water dew point of such a set is
// searched in the same way once the water dew search from each start has given no point the
// fixed-state flashes confirm: the set's own boundary where its water-rich liquid forms, the
// point its dew-point call gives where water condenses first, and no other.
VectorFlashStatus waterDewRetry(const StreamVector feed, std::span<float> vapWords,
                                std::span<float> liqWords, std::span<float> watWords,
                                std::span<float> kvec, std::size_t nc, std::int32_t n,
                                FlashType type, double rate, double t0, double p0) {
  const std::size_t water = waterIndex(nc);
  const bool freeWater =
      problem::THCTL.idecnt >= 1 && static_cast<std::size_t>(problem::THCTL.idecnt) == water;
  if (water == 0 || !(type.kind == kWaterDewKind || type.kind == kDewKind)) {
    return VectorFlashStatus::Failed;
  }
  const bool keptWater = !freeWater;
  // A start the search cannot start from fails, as it does in the first search.
  if (type.kind == kDewKind && keptWater && !((type.itpfix == kTemperatureGiven ? p0 : t0) > 0.0)) {
    return VectorFlashStatus::Failed;
  }
  double amounts = 0.0;
  for (std::size_t i = 1; i <= nc; ++i) amounts += feed.amount(i);
  const double share = feed.amount(water) / amounts;
  if (!(share > 0.0)) return VectorFlashStatus::Failed;
  // A gas under pressure holds more water than its ideal share: where the set keeps the water
  // in its liquid, the starts of smaller shares come first.
  constexpr double kDecantedFactors[] = {1.0, 2.0, 4.0};
  constexpr double kKeptFactors[] = {1.0, 0.5, 0.25, 2.0, 4.0};
  const std::span<const double> factors(keptWater ? std::span<const double>(kKeptFactors)
                                                  : std::span<const double>(kDecantedFactors));
  for (const double factor : factors) {
    const double w = factor * share;
    if (factor > 1.0 && w >= 1.0) break;
    if (!startAtWaterDewPoint(type.itpfix == kTemperatureGiven, w, t0, p0)) continue;
    VectorFlashStatus s = VectorFlashStatus::Failed;
    if (type.kind == kWaterDewKind || !keptWater) {
      s = answer(feed, vapWords, liqWords, watWords, kvec, nc, n, type, kWaterDewKind, rate);
    }
    if (s != VectorFlashStatus::Ok && keptWater) {
      if (!startAtWaterDewPoint(type.itpfix == kTemperatureGiven, w, t0, p0)) continue;
      s = answer(feed, vapWords, liqWords, watWords, kvec, nc, n, type, kDewKind, rate);
      if (s != VectorFlashStatus::Ok) {
        if (!startAtWaterDewPoint(type.itpfix == kTemperatureGiven, w, t0, p0)) continue;
        const ScopedOwnFractionSearch own;
        s = answer(feed, vapWords, liqWords, watWords, kvec, nc, n, type, kDewKind, rate);
      }
    }
    if (s != VectorFlashStatus::Ok) continue;
    // The water condenses out of a gas: a dew point is all gas, a water dew point has gas.
    const double v = StreamVector(vapWords)(kRate) / feed(kRate);
    if (type.kind == kDewKind ? v >= kAllGas : v > kSomeGas) return VectorFlashStatus::Ok;
  }
  return noAnswer(vapWords, liqWords, watWords, kvec, nc);
}

// A dew or bubble point (types 4-7) that the search of the route could not give, searched
// again from the feed's state T0, P0 on the substitution flash's trials, where the route hands
// the trials to the K-value loop alone (the positive flash, the Gibbs route; sets without
// liquid-liquid K-values). The loop has no test of a single phase: a wet heavy gas under
// pressure went through it as one liquid, then fell onto the trivial solution (every K near
// 1), where the search's residual vanishes (methane / carbon dioxide / n-heptane / water,
// 15,000 kPa; carbon dioxide with 0.1 % water, 300 K). The substitution flash converges the
// incipient phase's K-values of a single phase; the route's own flashes confirm the point.
VectorFlashStatus dewOnSubstitutionTrials(const StreamVector feed, std::span<float> vapWords,
                                          std::span<float> liqWords, std::span<float> watWords,
                                          std::span<float> kvec, std::size_t nc, std::int32_t n,
                                          FlashType type, double rate, double t0, double p0) {
  const bool saturation = type.kind == kDewKind || type.kind == kBubbleKind;
  if (!saturation || !ScopedSubstitutionTrials::loopAloneOnRoute()) {
    return VectorFlashStatus::Failed;
  }
  problem::MainRecord r(problem::SRPSET.set2);
  r.setReal(m::kTemperature, t0);
  r.setReal(m::kPressure, p0);
  return answer(feed, vapWords, liqWords, watWords, kvec, nc, n, type, type.kind, rate, true);
}

// A dew or bubble point (types 4-7) no search gave, or whose search stopped short, on a checked
// route: the boundary of the route's own fixed-state flashes nearest T0, P0 (the feed's state or
// the search's point), carried onto the set's equation and confirmed (saturation_scan.hpp); where
// none stands, the refusal as it was, or one for the second liquid it met (keepSearchRefusal).
VectorFlashStatus scannedSaturationPoint(const StreamVector feed, std::span<float> vapWords,
                                         std::span<float> liqWords, std::span<float> watWords,
                                         std::span<float> kvec, std::size_t nc, std::int32_t n,
                                         FlashType type, double rate, double t0, double p0) {
  const bool dew = type.kind == kDewKind, findsP = type.itpfix == kTemperatureGiven;
  if (!(dew || type.kind == kBubbleKind) || !flash::routerChecksAnswers() ||
      refusalEndsTheSearch())
    return VectorFlashStatus::Failed;
  const bool offBoundaryBefore = pointOffTheBoundaryShare() > 0.0;
  const flash::RouterRefusal searchRefusal = flash::lastRouterRefusal();
  if (!dew && freeWaterInFeed() &&
      freeWaterBoundaryAnswer(feed, vapWords, liqWords, watWords, kvec, nc, n, type, rate, t0, p0))
    return VectorFlashStatus::Ok;
  const BubbleBoundaryFrame b;
  BracketJudgeOf judge([&](double tb, double pb, const WaterDewPoint& edge) {
    if (freeWaterInFeed())
      return boundaryAnswer(feed, vapWords, liqWords, watWords, kvec, nc, n, type, rate, tb, pb,
                            edge) == VectorFlashStatus::Ok;
    return (dew ? dewPointBoundary : bubblePointBoundary)(nc, findsP, tb, pb, *b) &&
           bubblePointOnBoundary(*b, feed, vapWords, liqWords, watWords, kvec, nc, n, type, rate,
                                 tb, pb);
  });
  SecondLiquidEdge edge = SecondLiquidEdge::None;
  if (scannedSaturationBracket(n, dew, findsP, waterIndex(nc), t0, p0, nullptr, &judge, &edge))
    return VectorFlashStatus::Ok;
  keepSearchRefusal(searchRefusal, edge);
  if (!offBoundaryBefore) clearPointsOffTheBoundary();
  return noAnswer(vapWords, liqWords, watWords, kvec, nc);
}

// A water dew point (types 10, 11), or a dew point (4, 5) no search gave, on a checked route
// that names the gas a liquid on the dry side: a dense gas (the plant's gas with 0.1 % water at
// 12-15 MPa, Z 0.64; a lean gas with 0.2 % water at 29-37 MPa beside free water), which the
// water dew probes read as no gas. The fixed-state flashes from T, P (a dew point's: from the
// ideal water dew point of the feed's water share) again, the feed's fluid read as the gas; the
// point stands where the set's water-rich trial turns (in a set that decants the water, where
// its flashes' free water is incipient), answered as the dew point it is.
VectorFlashStatus waterDewOfGasNamedLiquid(const StreamVector feed, std::span<float> vapWords,
                                           std::span<float> liqWords, std::span<float> watWords,
                                           std::span<float> kvec, std::size_t nc, std::int32_t n,
                                           FlashType type, double rate, double t, double p) {
  const std::size_t water = waterIndex(nc);
  const bool findsP = type.itpfix == kTemperatureGiven;
  if (type.kind == kDewKind) {
    double amounts = 0.0;
    for (std::size_t i = 1; i <= nc; ++i) amounts += feed.amount(i);
    if (water == 0 || !startAtWaterDewPoint(findsP, feed.amount(water) / amounts, t, p))
      return VectorFlashStatus::Failed;
    const problem::MainRecord r(problem::SRPSET.set2);
    t = r.real(m::kTemperature), p = r.real(m::kPressure);
  }
  WaterDewPoint point;
  if (!flash::routerChecksAnswers() || water == 0 ||
      !scannedWaterDewPoint(n, findsP, water, t, p, point, FeedFluid::Gas) ||
      (static_cast<std::size_t>(problem::THCTL.idecnt) != water &&
       !onWaterTrialBoundary(water, findsP ? t : point.incipient, findsP ? point.incipient : p))) {
    return VectorFlashStatus::Failed;
  }
  // The incipient water-rich liquid's K-values: the flash on the boundary is the gas alone, and
  // the Gibbs flash gives it none of its own (K = 1).
  std::array<float, 200> k{};
  const std::span<float> incipientK(k.data(), std::min(nc, k.size()));
  const bool ownK = nc <= k.size() && waterRichKValues(water, findsP ? t : point.incipient,
                                                       findsP ? point.incipient : p, incipientK);
  return boundaryAnswer(feed, vapWords, liqWords, watWords, kvec, nc, n, {kDewKind, type.itpfix},
                        rate, t, p, point,
                        ownK ? std::span<const float>(incipientK) : std::span<const float>());
}

// The water dew point of FEED (types 10 and 11) on stream N, T0 and P0 the feed's state: the
// search of the general flash, refined to the set's own boundary; where it ends without one,
// the search again from the gas's ideal water dew point, then fixed-state flashes outward from
// there. Water forms no liquid at or above its critical temperature: a point given or found
// there is none (AboveWaterCritical). Where the flashes show no water-rich phase forming from
// the gas at all, the status says so (NoWaterDewPoint).
VectorFlashStatus waterDewPoint(const StreamVector feed, std::span<float> vapWords,
                                std::span<float> liqWords, std::span<float> watWords,
                                std::span<float> kvec, std::size_t nc, std::int32_t n,
                                FlashType type, double rate, double t0, double p0) {
  const std::size_t water = waterIndex(nc);
  const double tc = waterCriticalTemperature(water);
  const bool findsP = type.itpfix == kTemperatureGiven;
  const auto aboveCritical = [&] {
    noAnswer(vapWords, liqWords, watWords, kvec, nc);
    return VectorFlashStatus::AboveWaterCritical;
  };
  if (findsP && t0 >= tc) return aboveCritical();
  VectorFlashStatus s =
      answer(feed, vapWords, liqWords, watWords, kvec, nc, n, type, type.kind, rate);
  if (s == VectorFlashStatus::Failed) {
    s = waterDewRetry(feed, vapWords, liqWords, watWords, kvec, nc, n, type, rate, t0, p0);
  }
  if (s == VectorFlashStatus::Failed) {
    // The fixed-state flashes themselves, outward from the ideal water dew point of the
    // feed's water share (from the feed's own state where that lies out of range).
    double amounts = 0.0;
    for (std::size_t i = 1; i <= nc; ++i) amounts += feed.amount(i);
    const double share = feed.amount(water) / amounts;
    double t = t0, p = p0;
    if (startAtWaterDewPoint(type.itpfix == kTemperatureGiven, share, t0, p0)) {
      const problem::MainRecord r(problem::SRPSET.set2);
      t = r.real(m::kTemperature), p = r.real(m::kPressure);
    }
    // At a given pressure whose water share alone would reach water's saturation only at or
    // above its critical temperature, the scan starts just below it (a gas under pressure
    // holds more water than its share says); finding nothing, the gas drops no water-rich
    // liquid because water has none there.
    constexpr double kBelowCritical = 0.99;
    const bool beyond = !findsP && t >= tc;
    if (beyond) t = kBelowCritical * tc;
    WaterDewPoint point;
    const bool start = findsP ? p > 0.0 : t > 0.0;
    if (start && scannedWaterDewPoint(n, findsP, water, t, p, point)) {
      s = boundaryAnswer(feed, vapWords, liqWords, watWords, kvec, nc, n, type, rate, t, p, point);
    } else if (beyond || !start ||
               (s = waterDewOfGasNamedLiquid(feed, vapWords, liqWords, watWords, kvec, nc, n, type,
                                             rate, t, p)) != VectorFlashStatus::Ok) {
      noAnswer(vapWords, liqWords, watWords, kvec, nc);
      return beyond ? VectorFlashStatus::AboveWaterCritical : VectorFlashStatus::NoWaterDewPoint;
    }
  }
  if (s == VectorFlashStatus::Ok) {
    firstWaterFromGas(feed, vapWords, liqWords, watWords, kvec, nc, n, type, rate);
  }
  if (s == VectorFlashStatus::Ok && !findsP &&
      !(convertUnits(StreamVector(vapWords)(kTemperature), kTemperatureClass, kVectorSet,
                     kInternalSet) < tc)) {
    return aboveCritical();
  }
  return s;
}

}  // namespace

void UFLSH(std::span<const float> feedWords, std::span<float> vapWords, std::span<float> liqWords,
           std::span<float> watWords, std::span<float> kvec, std::int32_t iftype,
           std::int32_t& ierr) {
  // 1. Preset the outputs.
  const auto nc = static_cast<std::size_t>(streamVectorComponents());
  noAnswer(vapWords, liqWords, watWords, kvec, nc);

  // 2-3. The checks, before anything is created.
  ierr = code(streamVectorRefusal(feedWords, vapWords, liqWords, watWords, kvec, iftype, nc));
  if (ierr != code(VectorFlashStatus::Ok)) return;
  const StreamVector feed(std::span<float>(const_cast<float*>(feedWords.data()), feedWords.size()));
  const FlashType type = kFlashTypes[iftype - 1];
  const std::int32_t caller = problem::SRPSET.set2.stream;

  // 4-6. The temporary stream, loaded. 7. The flash. 8-9. The phases.
  double rate = 0.0;
  const std::int32_t n = temporaryStream(feed, nc, type, rate);
  const problem::MainRecord loaded(problem::SRPSET.set2);
  const double t0 = loaded.real(m::kTemperature), p0 = loaded.real(m::kPressure);
  flash::clearRouterRefusal();
  clearPointsOffTheBoundary();
  forgetSecondLiquidEdge();
  VectorFlashStatus s = VectorFlashStatus::Failed;
  if (type.kind == kWaterDewKind) {
    s = waterDewPoint(feed, vapWords, liqWords, watWords, kvec, nc, n, type, rate, t0, p0);
  } else if (!pureFluidAnswered(feed, vapWords, liqWords, watWords, kvec, nc, n, type, rate, t0,
                                p0, s)) {  // else a pure fluid's dew or bubble point: S tells
    s = answer(feed, vapWords, liqWords, watWords, kvec, nc, n, type, type.kind, rate);
    double ts = t0, ps = p0;  // where the scan starts: the feed's state, or the point off its band
    if (s == VectorFlashStatus::Ok &&
        defaultPointInsideBand(n, type, StreamVector(vapWords), nc, ts, ps))
      s = noAnswer(vapWords, liqWords, watWords, kvec, nc);
    if (s == VectorFlashStatus::Failed) {
      s = waterDewRetry(feed, vapWords, liqWords, watWords, kvec, nc, n, type, rate, t0, p0);
    }
    if (s == VectorFlashStatus::Failed) {
      s = dewOnSubstitutionTrials(feed, vapWords, liqWords, watWords, kvec, nc, n, type, rate, t0,
                                  p0);
    }
    if (s == VectorFlashStatus::Failed) {
      const ScopedCheckedScan checked(type, nc);  // the default route's point: as 41 = 2 scans
      s = checked.kept(scannedSaturationPoint(feed, vapWords, liqWords, watWords, kvec, nc, n, type,
                                              rate, ts, ps));
    }
    if (s == VectorFlashStatus::Failed && type.kind == kDewKind)
      s = waterDewOfGasNamedLiquid(feed, vapWords, liqWords, watWords, kvec, nc, n, type, rate, t0,
                                   p0);
    if (s == VectorFlashStatus::Ok && type.kind == kDewKind) {
      firstWaterFromGas(feed, vapWords, liqWords, watWords, kvec, nc, n, type, rate);
    }
  }
  // A dew point at P that no search gave, beyond the free-water model at any temperature there.
  if ((s == VectorFlashStatus::Failed || s == VectorFlashStatus::NoWaterDewPoint) &&
      type.itpfix == kPressureGiven && (type.kind == kDewKind || type.kind == kWaterDewKind) &&
      dewPointsOutsideFreeWaterModel(feed, nc)) {
    s = VectorFlashStatus::OutsideFreeWaterModel;
  }
  // A flash whose last isothermal answer the router refused says why.
  if (s == VectorFlashStatus::Failed) s = routerRefusalStatus();
  // Refused for its incipient phase: said, unless a vapour-fraction search stands for the point.
  if (s == VectorFlashStatus::Failed && pointOffTheBoundaryShare() > 0.0) {
    if (!bubbleSearchPointFirst()) sayPointOffTheBoundary();
  }
  if (s == VectorFlashStatus::Ok &&
      outsideFreeWaterModel(StreamVector(vapWords), StreamVector(liqWords), nc)) {
    noAnswer(vapWords, liqWords, watWords, kvec, nc);
    s = VectorFlashStatus::OutsideFreeWaterModel;
  }
  if (s == VectorFlashStatus::Ok) ownPhaseCompressibilities(vapWords, liqWords, watWords);
  ierr = code(s);

  // 10. The temporary stream goes; the caller's stream is current again.
  problem::SRKILL(n);
  problem::SRPSET.set2.stream = 0;
  if (caller > 0) problem::SRSET(caller, kPlainMode);
}

}  // namespace api_flash
