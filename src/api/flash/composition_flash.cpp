// The host's flash of a composition.
#include "api/flash/composition_flash.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "api/flash/bubble_point_boundary.hpp"
#include "api/flash/debug_listing.hpp"
#include "api/flash/flash_data_needs.hpp"
#include "api/flash/flash_request_checks.hpp"
#include "api/flash/fraction_scan.hpp"
#include "api/flash/fraction_trial.hpp"
#include "api/flash/fraction_word_miss.hpp"
#include "api/flash/host_vector_flash.hpp"
#include "api/flash/kept_resets.hpp"
#include "api/flash/property_bounds.hpp"
#include "api/flash/pure_fluid_saturation.hpp"
#include "api/flash/root_search.hpp"
#include "api/flash/saturation_point_check.hpp"
#include "api/flash/searched_brackets.hpp"
#include "api/flash/set_verdicts.hpp"
#include "api/flash/specified_state.hpp"
#include "api/flash/stream_vector.hpp"
#include "api/flash/unit_conversions.hpp"
#include "flash/flash.hpp"
#include "flash/free_water_names.hpp"
#include "flash/host_flash.hpp"
#include "methods/methods.hpp"
#include "services/services.hpp"

namespace api_flash {
namespace {

using namespace strvec;

constexpr std::int32_t kFixedStateAtTP = 1;
constexpr std::int32_t kDewAtP = 5;
constexpr std::int32_t kBubbleAtP = 7;
// 3 P,H holds ENHSPC. Type 2 keeps the word: a gas's pressure moves with the enthalpy's last
// places by more than its 1e-5 (at 101.325 kPa and 300 K by 2e-5 of P between the word and a
// value copied from an answer).
constexpr std::int32_t kTemperatureOfEnthalpyType = 3;
constexpr std::int32_t kFirstEntropyType = 8;  // 8 T,S and 9 P,S carry ENTSPC
constexpr std::int32_t kLastEntropyType = 9;
constexpr const char* kListingName = "VFlash.txt";

// The call's own vectors, sized from the problem and cleared on every call; the method set
// of the last stream found.
struct Vectors {
  std::vector<float> feed, vap, liq, wat, k;
  std::vector<float> held;  // a pure fluid's saturated liquid, beside its vapour
  std::int32_t iset = 0;
};
Vectors vectors;

}  // namespace

// Reset by every problem open (registered by the layer's install, kept_resets.hpp).
void kept_values::compositionFlash() { vectors = Vectors{}; }

// The entropy the last flash of type 8 or 9 gave, for UFLSH; reset by every problem open too:
// an entropy given in an earlier problem, in that problem's units, is no input of this one.
EntropySpecification ENTSPC;
void kept_values::entropySpecification() { ENTSPC = EntropySpecification{}; }
EnthalpySpecification ENHSPC;

namespace {

void prepare(std::size_t nc) {
  for (std::vector<float>* v :
       {&vectors.feed, &vectors.vap, &vectors.liq, &vectors.wat, &vectors.held}) {
    v->resize(kHeaderWords + nc);
    std::fill(v->begin(), v->end(), 0.0F);
  }
  vectors.k.resize(nc);
  std::fill(vectors.k.begin(), vectors.k.end(), 0.0F);
}

// The total enthalpy of the three phase vectors, the unit of the limits of type 12.
double phaseEnthalpySum() {
  return (static_cast<double>(vectors.vap[kEnthalpy - 1]) + vectors.liq[kEnthalpy - 1] +
          vectors.wat[kEnthalpy - 1]) *
         kMolarEnthalpyScale;
}

std::int32_t flashVectors(std::int32_t type) {
  std::int32_t e = 0;
  UFLSH(vectors.feed, vectors.vap, vectors.liq, vectors.wat, vectors.k, type, e);
  return e;
}

void listInputs(int unit, std::string_view strmid, const FlashRequest& in) {
  listText(unit, "Debug from VFlash for file", kListingName);
  listText(unit, "Stream ID", strmid);
  listValue(unit, "TEMPIN", in.tempin);
  listValue(unit, "PRESIN", in.presin);
  listValue(unit, "VFRAC", in.vfrac);
  listValue(unit, "ENTHIN", in.enthin);
  listValue(unit, "ENTRIN", in.entrin);
  listValue(unit, "NCOMP", in.ncomp);
  listValue(unit, "IFTYPE", in.iftype);
  listValue(unit, "HMIN", in.hmin);
  listValue(unit, "HMAX", in.hmax);
  listValue(unit, "IESTI", in.iesti);
}

void listResults(int unit, std::string_view strmid, const FlashResults& out, double entht,
                 std::span<const double> compin) {
  listLine(unit, "After Flash...              ");
  listText(unit, "Stream ID", strmid);
  const std::pair<const char*, double> lines[] = {
      {"TEMPOT", out.tempot}, {"PRESOT", out.presot}, {"ENTHV", out.enthv}, {"ENTHL", out.enthl},
      {"ENTHW", out.enthw},   {"ENTHT", entht},       {"ENTRV", out.entrv}, {"ENTRL", out.entrl},
      {"ENTRW", out.entrw},   {"FRACV", out.fracv},   {"FRACL", out.fracl}, {"FRACW", out.fracw}};
  for (const auto& [label, value] : lines) listValue(unit, label, value);
  listLine(unit, "COMPIN(I)   COMPV(I)    COMPL(I)    COMPW(I)");
  for (std::size_t i = 0; i < compin.size(); ++i) {
    const double row[] = {compin[i], out.compV[i], out.compL[i], out.compW[i]};
    listValues(unit, "", row);
  }
}

// Every return after the listing opened writes the error line first.
std::int32_t failed(int unit, std::int32_t status) {
  listAfter(unit, " ***Error exit with code: ", status);
  return status;
}

// UFLSH's status of a failed flash and PHPROP's of a failed driver.
constexpr std::int32_t kFlashFailed = static_cast<std::int32_t>(VectorFlashStatus::Failed);
constexpr std::int32_t kDriverFailed = static_cast<std::int32_t>(PhasePropertyStatus::DriverFailed);

// Whether the results are a state a flash can give: every scalar a finite number, the
// temperature and the pressure above 0, the phase fractions and the mole fractions within
// 0 to 1, and each phase's molar enthalpy one a fluid of its molar mass can have (host
// enthalpies are J/kmol).
bool plausibleResults(const FlashResults& out, std::size_t n) {
  for (double v : {out.tempot, out.presot, out.enthv, out.enthl, out.enthw, out.entrv, out.entrl,
                   out.entrw, out.fracv, out.fracl, out.fracw}) {
    if (!std::isfinite(v)) return false;
  }
  // In the internal units: the host's may have their zero elsewhere.
  const double t = convertUnits(out.tempot, kTemperatureClass, kHostSet, kInternalSet);
  const double p = convertUnits(out.presot / kHostScale, kPressureClass, kHostSet, kInternalSet);
  if (!(t > 0.0) || !(p > 0.0)) return false;
  const auto fraction = [](double f) { return f >= 0.0 && f <= 1.0; };
  if (!fraction(out.fracv) || !fraction(out.fracl) || !fraction(out.fracw)) return false;
  for (std::span<const double> c : {out.compV, out.compL, out.compW}) {
    if (!std::all_of(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(n), fraction)) {
      return false;
    }
  }
  const double h[] = {out.enthv, out.enthl, out.enthw};
  const std::span<const double> c[] = {out.compV, out.compL, out.compW};
  for (std::size_t k = 0; k < 3; ++k) {
    if (!plausibleMolarEnthalpy(h[k], molarMass(c[k].first(n)))) return false;
  }
  return true;
}

// The molar enthalpy of a phase vector for the host (set 1 x 1e6), 0.0 without the phase;
// TOTAL collects the phase's total.
double molarEnthalpy(const StreamVector v, double& total) {
  const double h = convertUnits(v(kEnthalpy), kMolarEnthalpyClass, kVectorSet, kInternalSet) *
                   kMolarEnthalpyScale;
  total += h;
  return v(kRate) > 0.0F ? h / static_cast<double>(v(kRate)) : 0.0;
}

// The molar entropy of a phase vector for the host (set 1 x 1000), 0.0 without the phase.
// The flash's phases are equilibrium phases at its temperature and pressure: their entropy is
// that of their own compositions there, with no second flash that might split off a trace.
std::int32_t molarEntropy(std::span<const float> words, std::int32_t phase, double& s) {
  float res = 0.0F;
  std::int32_t e = 0;
  phaseEntropy(phase, words, res, e);
  const StreamVector v(std::span<float>(const_cast<float*>(words.data()), words.size()));
  if (e == 0 && v(kRate) > 0.0F) {
    s = convertUnits(res, kMolarEntropyClass, kVectorSet, kInternalSet) /
        static_cast<double>(v(kRate)) * kHostScale;
  }
  return e;
}

// Every result 0.0, the phase compositions included.
void clearResults(FlashResults& out) {
  const std::span<double> compV = out.compV, compL = out.compL, compW = out.compW;
  out = FlashResults{};
  out.compV = compV;
  out.compL = compL;
  out.compW = compW;
  for (std::span<double> c : {compV, compL, compW}) std::fill(c.begin(), c.end(), 0.0);
}

// A single-precision word of V, or 0.0 when no word can hold it.
float wordOf(double v) {
  return std::isfinite(v) && std::abs(v) <= std::numeric_limits<float>::max()
             ? static_cast<float>(v)
             : 0.0F;
}

// The composition the call flashes: the first NCOMP amounts of COMPIN, normalised in the
// caller's array. 0 or the failure status; Z the normalised amounts.
std::int32_t normalisedComposition(const FlashRequest& in, std::span<double> compin,
                                   const FlashResults& out, std::span<double>& z) {
  // The problem, and a composition the private vectors can hold.
  if (!problemIsOpen()) {
    sayRefused("NO PROBLEM IS OPEN");
    return kFlashUnknownStream;
  }
  const std::int32_t nc = streamVectorComponents();
  const auto n = static_cast<std::size_t>(nc);
  if (in.ncomp != nc || nc > kMostFlashComponents || compin.size() < n || out.compV.size() < n ||
      out.compL.size() < n || out.compW.size() < n) {
    return kFlashComponentCount;
  }
  z = compin.first(n);
  // A negative amount would be flashed as part of a feed it does not describe.
  double sum = 0.0;
  bool signs = true;
  for (double c : z) {
    sum += c;
    signs = signs && c >= 0.0;
  }
  if (!(sum > 0.0) || !std::isfinite(sum) || !signs) return kFlashNoAmount;
  for (double& c : z) c /= sum;
  return 0;
}

// The request's state in the vectors' units (set 5).
struct VectorState {
  double t = 0.0, p = 0.0, h = 0.0, s = 0.0, hmin = 0.0, hmax = 0.0;
};

VectorState vectorState(int unit, const FlashRequest& in) {
  VectorState v;
  v.t = convertUnits(in.tempin, kTemperatureClass, kHostSet, kVectorSet);
  v.p = convertUnits(in.presin / kHostScale, kPressureClass, kHostSet, kVectorSet);
  v.h = convertUnits(in.enthin, kMolarEnthalpyClass, kHostSet, kVectorSet);
  v.s = convertUnits(in.entrin / kHostScale, kMolarEntropyClass, kHostSet, kVectorSet);
  v.hmin = convertUnits(in.hmin, kMolarEnthalpyClass, kHostSet, kVectorSet);
  v.hmax = convertUnits(in.hmax, kMolarEnthalpyClass, kHostSet, kVectorSet);
  const std::pair<const char*, double> lines[] = {
      {"DTEMP  (Input units)", v.t},    {"DPRES  (Input units)", v.p},
      {"DENTH  (Input units)", v.h},    {"DENTR  (Input units)", v.s},
      {"DHMIN  (Input units)", v.hmin}, {"DHMAX  (Input units)", v.hmax}};
  for (const auto& [label, value] : lines) listValue(unit, label, value);
  return v;
}

// One unit of rate of the composition Z at the state V in the feed vector.
void loadFeed(const VectorState& v, std::span<const double> z) {
  prepare(z.size());
  StreamVector feed(vectors.feed);
  feed(kRate) = 1.0F;
  // A value the type does not read goes into the vector only when a word can hold it.
  feed(kTemperature) = wordOf(v.t);
  feed(kPressure) = wordOf(v.p);
  feed(kEnthalpy) = wordOf(v.h / kMolarEnthalpyScale);
  for (std::size_t i = 1; i <= z.size(); ++i) feed.amount(i) = static_cast<float>(z[i - 1]);
}

// A limit of the vapour-fraction search where the saturation point that gives it has no
// answer, from type-1 flashes at the feed's P beside the other saturation point, at TFROM (K).
// The lower limit where the bubble point fails (the bubble point of a wet feed, whose stable
// state there holds a second liquid that a set without liquid-liquid K-values cannot report, or
// of a gas that no temperature at its pressure condenses whole): searched down from the dew
// point for a flash whose vapour fraction is below VFRAC (a fraction of 0 is the bubble point
// itself, which no other state stands for). The upper limit where the dew point fails (a liquid
// rich in n-heptane beside hydrogen, which at 15,000 kPa keeps a liquid up to the highest
// temperatures and whose vapour, 0.176 of it at most, vanishes again above 470 K): a flash of
// two phases whose vapour fraction is above VFRAC, searched up and then down from the bubble
// point; a one-phase flash does not stand for it (the fluid the flash names a vapour far above
// the bubble point lies across a jump of the fraction). L the limit asked for. Steps of 0.5, 1,
// 2, 4 ... K (no more than 16 K for the upper limit, whose fraction can pass VFRAC in a band
// of a few tens of K only) while the flashes answer, and between the last answered step and
// the first refused one by bisection. Where none of them passes VFRAC, the upper limit is sought
// at the fraction's greatest between the steps beside the greatest fraction the steps met, by
// golden sections: between two bubble points at one pressure (an oil above its critical
// pressure) the fraction rises and falls again within a few K, and of methane / n-pentane /
// n-decane 0.45 / 0.2 / 0.35 at 14,000 kPa, whose fraction peaks at 0.06743 near 422 K, the
// 16 K steps met 0.06725 and 0.06659 either side of the peak. H the enthalpy of the flash found;
// false where no answered flash within the temperatures the flash takes passes VFRAC. The feed's
// T word as it was.
enum class FractionLimit { LowerBelowDewPoint, UpperBesideBubblePoint };

// The steps about the greatest vapour fraction a scan met below one: the step before it, its
// own and the step after it (K; 0 where there was none).
struct FractionPeak {
  double fraction = -1.0;
  double before = 0.0, at = 0.0, after = 0.0;
  // Notes the answered step T with the fraction F (below 0: no two phases), after PREVIOUS.
  void note(double previous, double t, double f) {
    if (f > fraction) {
      *this = {f, previous, t, 0.0};
    } else if (after == 0.0 && at == previous) {
      after = t;
    }
  }
  bool bracketed() const { return fraction > 0.0 && before > 0.0 && after > 0.0; }
};

// Golden sections for the greatest of the fraction between the steps beside PEAK: 1 as soon as
// AT (1 past the fraction asked, its enthalpy kept; 0 short of it; -1 refused; its fraction in
// FRACTION) finds a flash past it, else -1.
template <class At>
int passAtPeak(const FractionPeak& peak, At at, const double& fraction) {
  constexpr double kGolden = 0.6180339887498949;
  constexpr int kSections = 24;  // 0.62^24: 1e-5 of the bracket
  const auto value = [&](double t) {
    const int r = at(t);
    return r == 1 ? 2.0 : r == 0 ? fraction : -1.0;
  };
  double a = std::min(peak.before, peak.after), d = std::max(peak.before, peak.after);
  double b = d - kGolden * (d - a), c = a + kGolden * (d - a);
  double fb = value(b), fc = value(c);
  for (int k = 0; k < kSections && fb <= 1.0 && fc <= 1.0; ++k) {
    if (fb > fc) {
      d = c, c = b, fc = fb;
      b = d - kGolden * (d - a), fb = value(b);
    } else {
      a = b, b = c, fb = fc;
      c = a + kGolden * (d - a), fc = value(c);
    }
  }
  return fb > 1.0 || fc > 1.0 ? 1 : -1;  // H holds the enthalpy of the last flash that passed
}

// One side (SIGN +1 up, -1 down) of limitBesideSaturation.
bool limitOnOneSide(double tFrom, double vfrac, FractionLimit l, double sign, double& h) {
  constexpr double kFirstStep = 0.5;          // K
  constexpr double kLargestUpperStep = 16.0;  // K
  constexpr int kBisections = 30;
  const bool upper = l == FractionLimit::UpperBesideBubblePoint;
  StreamVector feed(vectors.feed);
  const float given = feed(kTemperature);
  // The flash at T: 1 answered with the fraction past VFRAC, 0 answered short of it,
  // -1 refused; FRACTION its vapour fraction where it holds two phases, else -1.
  double fraction = -1.0;
  const auto at = [&](double t) {
    fraction = -1.0;
    feed(kTemperature) =
        static_cast<float>(convertUnits(t, kTemperatureClass, kInternalSet, kVectorSet));
    if (flashVectors(kFixedStateAtTP) != 0) return -1;
    const double fv = static_cast<double>(vectors.vap[kRate - 1]) / feed(kRate);
    if (fv > 0.0 && fv < 1.0) fraction = fv;
    if (!(upper ? fv > vfrac && fv < 1.0 : fv < vfrac)) return 0;
    h = phaseEnthalpySum();
    return 1;
  };
  double answered = tFrom, refused = 0.0;
  int found = -1;
  FractionPeak peak;
  for (double step = kFirstStep;;
       step = upper ? std::min(2.0 * step, kLargestUpperStep) : 2.0 * step) {
    // The lower limit's steps run from the dew point, the upper limit's from the last one.
    const double t = (upper ? answered : tFrom) + sign * step;
    if (t < kLowestTemperature || t > kHighestTemperature) break;
    found = at(t);
    if (found == 1) break;
    if (found == -1) {
      refused = t;
      break;
    }
    peak.note(answered, t, fraction);
    answered = t;
  }
  for (int k = 0; found == -1 && refused > 0.0 && k < kBisections; ++k) {
    const double mid = 0.5 * (answered + refused);
    found = at(mid);
    if (found == 0)
      answered = mid, found = -1;
    else if (found == -1)
      refused = mid;
  }
  if (found != 1 && upper && peak.bracketed()) found = passAtPeak(peak, at, fraction);
  feed(kTemperature) = given;
  return found == 1;
}

bool limitBesideSaturation(double tFrom, double vfrac, FractionLimit l, double& h) {
  if (l == FractionLimit::LowerBelowDewPoint) return limitOnOneSide(tFrom, vfrac, l, -1.0, h);
  return limitOnOneSide(tFrom, vfrac, l, 1.0, h) || limitOnOneSide(tFrom, vfrac, l, -1.0, h);
}

// Whether a saturation point that failed with STATUS leaves its limit to the fixed-state
// flashes beside the other one: refused for a second liquid, or no saturation point found.
bool limitStoodFor(std::int32_t status) {
  return status == static_cast<std::int32_t>(VectorFlashStatus::SecondLiquid) ||
         status == static_cast<std::int32_t>(VectorFlashStatus::Failed);
}

// The search for VFRAC in the bracket [HA, HB] of the scan: 0 where it answers, else its status.
// The first scan (FIRSTSCAN) notes in SEARCHED the brackets it searches in vain; the scan taken
// again skips those (kFractionBracketLimit) rather than search them again.
std::int32_t searchScannedBracket(std::int32_t idebug, int unit, const FlashRequest& in,
                                  double ha, double hb, bool firstScan,
                                  SearchedBrackets& searched) {
  const double limits[] = {ha, hb};
  listValues(unit, " Limits from the fixed-state flashes", limits);
  if (!firstScan && searched.searchedBefore(ha, hb)) {
    listLine(unit, " The search in these limits found no answer before ... ");
    return kFractionBracketLimit;
  }
  std::int32_t ierr = 0;
  FRACFL(idebug, unit, in.vfrac, searchLimit(in.maxit), in.tol, ha, hb, vectors.feed,
         vectors.vap, vectors.liq, vectors.wat, vectors.k, ierr);
  if (ierr != 0 && firstScan) searched.add(ha, hb);
  return ierr;
}

// Where the search between the estimated limits finds no state with the fraction (STATUS
// -1010, -1030, -1020 where it closed where no temperature word meets it, or -110 beside trials
// refused for a second liquid), or where a limit that a saturation point without an answer
// leaves to the fixed-state flashes beside the other is not found (-151, -251), the fraction
// may still be reached outside them or in a band they pass over: near a critical point the
// bubble point fails and the dew point found can be the lower of two, and in the retrograde
// band the fraction turns back towards 1 (FractionScan); the stand-in limit's steps from the
// dew point pass over that band (the nitrogen-rich gas at 9000 kPa, whose fraction dips to
// 0.834 at 182 K above a region refused for a second liquid). The fixed-state flashes at the
// feed's pressure are scanned out from TEMPIN for neighbouring temperatures whose fractions
// lie on either side of VFRAC, and the search runs again between their enthalpies, the
// nearest pair first; its answer is judged as any other. STATUS stands
// where no bracket gives one, even where the scan is taken again with its steps from one phase
// to two probed inside, and where a flash of the scan printed a refusal; but where the
// fraction lies among the states the route refuses for a second liquid, that refusal is the
// call's (-110), not a failed saturation point or search.
std::int32_t fractionBesideLimits(std::int32_t idebug, int unit, const FlashRequest& in,
                                  std::int32_t status) {
  const double tStart = convertUnits(StreamVector(vectors.feed)(kTemperature), kTemperatureClass,
                                     kVectorSet, kInternalSet);
  const std::uint64_t linesBefore = refusalLinesSaid();
  // Where the scan finds no bracket that answers, it is taken again with the steps from one
  // phase to two probed inside (FractionScan::probeInside).
  bool secondLiquid = false;
  std::optional<FractionWordMiss> words;
  SearchedBrackets searched;
  for (const bool inside : {false, true}) {
    FractionScan scan(tStart, in.vfrac, in.tol);
    if (inside) scan.probeInside();
    double ha = 0.0, hb = 0.0;
    for (int k = 0; k < kMostScannedBrackets &&
                    scan.next(StreamVector(vectors.feed), vectors.vap, vectors.liq, vectors.wat,
                              vectors.k, ha, hb) &&
                    refusalLinesSaid() == linesBefore;
         ++k) {
      if (scan.met()) return 0;
      const std::int32_t ierr = searchScannedBracket(idebug, unit, in, ha, hb, !inside, searched);
      if (ierr == 0) return 0;
      // A search ended on a jump: a temperature word of the bracket meeting VFRAC answers.
      if (ierr != kFractionJump && status != kFractionJump) continue;
      const FractionScan::WordOutcome w = scan.wordMeeting(
          in.tol, StreamVector(vectors.feed), vectors.vap, vectors.liq, vectors.wat, vectors.k);
      if (w == FractionScan::WordOutcome::Met) return 0;
      if (w == FractionScan::WordOutcome::Words && !words) words = lastFractionWordMiss();
    }
    if (!inside) secondLiquid = scan.secondLiquidHoldsFraction();
    if (refusalLinesSaid() != linesBefore) break;
  }
  // A jump where neighbouring temperature words hold the fraction: no word meets it to TOL; the
  // route's own two-phase flashes cross VFRAC there, whatever second liquid the scan met.
  if (status == kFractionJump && words) {
    restoreFractionWordMiss(*words);
    return kFractionBracketLimit;
  }
  if (secondLiquid) return kFractionSecondLiquid;
  return status;
}

// A pure fluid (pure_fluid_saturation.hpp) at its boiling point at P, searched from TEMPIN:
// the fraction VFRAC of its saturated vapour, of its dew point, beside its saturated liquid, of
// its bubble point. The enthalpy searches below find no state between the two (the fluid's
// enthalpy leaps there at one temperature). Nothing where the feed is no pure fluid or a point
// fails: the searches then run as for any feed.
std::optional<std::int32_t> pureFluidFraction(double vfrac) {
  if (!pureFluidFeed(StreamVector(vectors.feed), vectors.k.size()) || flashVectors(kBubbleAtP) != 0)
    return std::nullopt;
  std::ranges::copy(vectors.liq, vectors.held.begin());
  if (flashVectors(kDewAtP) != 0) return std::nullopt;
  boilingSplit(vfrac, StreamVector(vectors.vap), StreamVector(vectors.held),
               StreamVector(vectors.wat), vectors.k.size());
  std::ranges::copy(vectors.held, vectors.liq.begin());
  return 0;
}

// The search between HMIN and HMAX (SATURATION) again from LIMITWORD, the temperature word of a
// saturation point that gave a limit, where its enthalpy trials, each started from TEMPIN, failed
// (STATUS -1001): nitrogen / n-butane at 9154.937 kPa, 0.5, from 100 K without liquid-liquid
// K-values, where the set cannot report the two liquids there; every start from 150 K gives
// -1020. Its own status unless its trials fail too. The feed's temperature word as it was.
std::int32_t searchFromLimitWord(std::int32_t idebug, int unit, const FlashRequest& in,
                                 double hmin, double hmax, FractionLimits saturation,
                                 float limitWord, std::int32_t status) {
  constexpr std::int32_t kTrialFailed =
      kFractionFlashBase - static_cast<std::int32_t>(VectorFlashStatus::Failed);
  StreamVector feed(vectors.feed);
  const float given = feed(kTemperature);
  if (status != kTrialFailed || !(limitWord > 0.0F) || limitWord == given) return status;
  listLine(unit, " The trials from TEMPIN failed: searching from a limit's temperature ... ");
  feed(kTemperature) = limitWord;
  std::int32_t ierr = 0;
  FRACFL(idebug, unit, in.vfrac, searchLimit(in.maxit), in.tol, hmin, hmax, vectors.feed,
         vectors.vap, vectors.liq, vectors.wat, vectors.k, ierr, saturation);
  feed(kTemperature) = given;
  return ierr < kFractionFlashBase && ierr > kFractionScanLimit ? status : ierr;  // trials failed
}

// The flash to a vapour fraction (type 12), between the bubble and the dew point's enthalpy
// unless the request gives the limits; where one of the two fails, its limit from type-1
// flashes beside the other (limitBesideSaturation). 0 or the failure status.
std::int32_t vapourFractionFlash(std::int32_t idebug, int unit, const FlashRequest& in, double hmin,
                                 double hmax) {
  if (const std::optional<std::int32_t> pure = pureFluidFraction(in.vfrac)) return *pure;
  // The limits and the trials keep their flashes' own names: the fraction runs on without a jump.
  const flash::ScopedFlashOwnNames ownNames;
  // The trials of every search below share one count of K-value calls and their refusals.
  const ScopedFractionTrialBudget budget;
  const ScopedTrialFailures failedTrials;
  // Limits that are the bubble and the dew point themselves, whose fractions are 0 and 1.
  FractionLimits saturation;
  float limitWord = 0.0F;  // the temperature word of a saturation point that gave a limit
  if (in.iesti == 0) {
    listLine(unit, " Estimating limits for VFRAC calcs ... ");
    std::int32_t e = 0;
    const std::uint64_t linesBefore = refusalLinesSaid();
    {
      const ScopedBubbleSearchPoint limit;
      e = flashVectors(kBubbleAtP);
    }
    // A bubble point refused for its second liquid, or one the search does not find (a gas
    // rich in hydrogen, which no temperature at its pressure condenses whole), is stood for by
    // other states; any other failure stands (a refused set or feed, which said so). Where the
    // dew point fails too, or no flash below it has so little vapour, the scan from TEMPIN
    // looks for the fraction, and the bubble point's status stands where it finds none.
    const std::int32_t bubble = e;
    const bool refused = refusalLinesSaid() != linesBefore || !methodSetPassed();
    if (bubble != 0 && (!limitStoodFor(bubble) || refused)) return kFlashBubbleBase - bubble;
    hmin = phaseEnthalpySum();
    if (bubble == 0) limitWord = StreamVector(vectors.vap)(kTemperature);
    const double tBubble = bubble != 0 ? 0.0
                                       : convertUnits(StreamVector(vectors.vap)(kTemperature),
                                                      kTemperatureClass, kVectorSet, kInternalSet);
    // The dew point is stood for in the same way by the flashes above the bubble point (a
    // liquid rich in n-heptane beside hydrogen keeps some of itself a liquid up to the highest
    // temperature the flash takes), unless the bubble point failed too: then the scan alone.
    // A dew point refused only because the point found lies inside the two-phase region is
    // stood for as one not found, its line held (ScopedPointOffTheBoundaryHeld): where the split
    // folds over before the feed is all vapour, the search for a dew point can stop there from
    // some starts and not from others. The line is said where the call is refused all the same.
    const std::uint64_t linesBeforeDew = refusalLinesSaid();
    double dewOffBoundary = 0.0;
    {
      const ScopedPointOffTheBoundaryHeld held;
      e = flashVectors(kDewAtP);
      dewOffBoundary = held.share();
    }
    const auto dewRefused = [&](std::int32_t status) {
      if (status != 0 && dewOffBoundary > 0.0) sayPointOffTheBoundary(dewOffBoundary);
      return status;
    };
    if (e != 0) {
      // Neither point gives a limit: only the scan from TEMPIN can bracket the fraction (a wet
      // feed whose water-rich liquid forms first beside a dry liquid the set cannot report).
      // The dew point's held line is said once the call is refused, not before the lines' test.
      if (bubble != 0) {
        if (!limitStoodFor(e) || refusalLinesSaid() != linesBeforeDew)
          return dewRefused(kFlashBubbleBase - bubble);
        return dewRefused(fractionBesideLimits(idebug, unit, in, kFlashBubbleBase - bubble));
      }
      if (!limitStoodFor(e) || refusalLinesSaid() != linesBeforeDew)
        return dewRefused(kFlashDewBase - e);
      if (!limitBesideSaturation(tBubble, in.vfrac, FractionLimit::UpperBesideBubblePoint, hmax))
        return dewRefused(fractionBesideLimits(idebug, unit, in, kFlashDewBase - e));
    } else {
      hmax = phaseEnthalpySum();
      saturation.dewAtMax = true;
      limitWord = StreamVector(vectors.vap)(kTemperature);
    }
    saturation.bubbleAtMin = bubble == 0;
    if (bubble != 0) {
      const double tDew = convertUnits(StreamVector(vectors.vap)(kTemperature), kTemperatureClass,
                                       kVectorSet, kInternalSet);
      if (!limitBesideSaturation(tDew, in.vfrac, FractionLimit::LowerBelowDewPoint, hmin))
        return fractionBesideLimits(idebug, unit, in, kFlashBubbleBase - bubble);
    }
    const double limits[] = {hmin, hmax};
    listValues(unit, " Limits are", limits);
  }
  std::int32_t ierr = 0;
  FRACFL(idebug, unit, in.vfrac, searchLimit(in.maxit), in.tol, hmin, hmax, vectors.feed,
         vectors.vap, vectors.liq, vectors.wat, vectors.k, ierr, saturation);
  ierr = searchFromLimitWord(idebug, unit, in, hmin, hmax, saturation, limitWord, ierr);
  if (in.iesti == 0 && (ierr == kFractionScanLimit || ierr == kFractionJump ||
                        ierr == kFractionSecondLiquid)) {
    ierr = fractionBesideLimits(idebug, unit, in, ierr);
  }
  // A search that closed where no temperature word meets VFRAC can have closed on a jump of the
  // fraction past it, while the fraction meets it elsewhere between the limits: the nitrogen-rich
  // gas at 18,000 kPa, whose dense gas is named a liquid on either side of a retrograde band
  // where the fraction dips below 0.9993, closed on the jump from 0 to nearly 1 at the band's
  // edge. The scan looks for it; where it finds none, the search's own miss and its line stand.
  // Where its neighbouring words both split the feed, VFRAC is crossed among states the route
  // answers: -1020 stands, not a second liquid the scan met beside a far start (nitrogen /
  // n-butane at 9154.937 kPa, 0.5, without liquid-liquid K-values: -110 from 200 and 300 K).
  if (in.iesti == 0 && ierr == kFractionBracketLimit) {
    const FractionWordMiss miss = lastFractionWordMiss();
    ierr = fractionBesideLimits(idebug, unit, in, ierr);
    const bool twoPhaseWords =
        miss.noted && miss.neighbours && miss.below > 0.0 && miss.above < 1.0;
    if (ierr == kFractionSecondLiquid && twoPhaseWords) ierr = kFractionBracketLimit;
    if (ierr != 0) restoreFractionWordMiss(miss);
  }
  return ierr;
}

// A type outside 1-12, or an input the type reads that the flash cannot honour: its status,
// else 0.
std::int32_t refusedRequest(const FlashRequest& in) {
  if (in.iftype < 1 || in.iftype > kVapourFractionFlash) return kFlashBadType;
  if (!flashInputsUsable(in)) return kFlashBadInput;
  return 0;
}

// The flash of the request's type. A type outside 1-12 runs none and is refused, and so is
// an input the type reads that the flash cannot honour. 0 or the failure status.

std::int32_t flashOfType(std::int32_t idebug, int unit, const FlashRequest& in,
                         const VectorState& v) {
  if (const std::int32_t e = refusedRequest(in); e != 0) return e;
  if (in.iftype == kVapourFractionFlash)
    return vapourFractionFlash(idebug, unit, in, v.hmin, v.hmax);
  if (in.iftype >= kFirstEntropyType && in.iftype <= kLastEntropyType) {
    ENTSPC.store(v.s);
    listAfter(unit, "My TVXENV = ", static_cast<double>(ENTSPC.value));
  }
  const HeldEnthalpySpecification held(
      in.iftype == kTemperatureOfEnthalpyType,
      StreamVector(vectors.feed)(kEnthalpy),
      convertUnits(in.enthin / kHostScale, kMolarEnthalpyClass, kHostSet, kInternalSet));
  if (const std::int32_t e = flashVectors(in.iftype); e != 0) return kFlashBase - e;
  return 0;
}

// The phase entropies; the free water's from the water properties, only with free water.
// A second liquid (liquid fraction word 0, water fraction word 1) is a liquid of its own
// composition: its entropy is that of the liquid, as its enthalpy is, so that the phase
// entropies weighted by the fractions are the feed's entropy at the answer. 0 or the
// failure status; a free water entropy that is no number clears every result.
std::int32_t phaseEntropies(FlashResults& out) {
  if (const std::int32_t e = molarEntropy(vectors.vap, kVapourPhase, out.entrv); e != 0) {
    return kFlashVapourEntropy - e;
  }
  if (const std::int32_t e = molarEntropy(vectors.liq, kLiquidPhase, out.entrl); e != 0) {
    return kFlashLiquidEntropy - e;
  }
  const StreamVector wat(vectors.wat);
  const bool secondLiquid =
      wat(kRate) > 0.0F && wat(kLiquidFraction) == 0.0F && wat(kWaterFraction) == 1.0F;
  if (secondLiquid) {
    if (const std::int32_t e = molarEntropy(vectors.wat, kLiquidPhase, out.entrw); e != 0) {
      return kFlashLiquidEntropy - e;
    }
  } else if (wat(kRate) > 0.0F) {
    float sw = 0.0F, dsw = 0.0F;
    flash::VFWATR(static_cast<std::int32_t>(flash::WaterOption::Entropy), kLiquidPhase,
                  wat(kTemperature), wat(kPressure), sw, dsw);
    out.entrw = convertUnits(sw, kMolarEntropyClass, kVectorSet, kInternalSet) * kHostScale;
    if (!std::isfinite(out.entrw)) {
      clearResults(out);
      return kFlashLiquidEntropy - kDriverFailed;
    }
  }
  return 0;
}

// Temperature, pressure, the phase enthalpies and the phase compositions of the flashed
// vectors. Returns the total enthalpy of the phases, for the listing.
double stateAndPhases(FlashResults& out, std::size_t n) {
  const StreamVector vap(vectors.vap), liq(vectors.liq), wat(vectors.wat);
  out.tempot = convertUnits(vap(kTemperature), kTemperatureClass, kVectorSet, kHostSet);
  out.presot = convertUnits(vap(kPressure), kPressureClass, kVectorSet, kHostSet) * kHostScale;
  double entht = 0.0;
  out.enthv = molarEnthalpy(vap, entht);
  out.enthl = molarEnthalpy(liq, entht);
  out.enthw = molarEnthalpy(wat, entht);
  for (std::size_t i = 1; i <= n; ++i) {
    if (vap(kRate) > 0.0F) out.compV[i - 1] = vap.amount(i) / vap(kRate);
    if (liq(kRate) > 0.0F) out.compL[i - 1] = liq.amount(i) / liq(kRate);
    if (wat(kRate) > 0.0F) out.compW[i - 1] = wat.amount(i) / wat(kRate);
  }
  return entht;
}

}  // namespace

void VFLASH(std::int32_t idebug, std::string_view strmid, const FlashRequest& in,
            std::span<double> compin, FlashResults& out, std::int32_t& ierr) {
  // 1. The listing, when asked for.
  const DebugListing listing(idebug, kListingName, ierr);
  if (ierr != 0) return;
  const int unit = listing.unit();
  listInputs(unit, strmid, in);

  // 2. Every output starts at 0.0. 3. The composition, normalised in the caller's array.
  clearResults(out);
  std::span<double> z;
  if (const std::int32_t e = normalisedComposition(in, compin, out, z); e != 0) {
    ierr = failed(unit, e);
    return;
  }

  // 4. The state into unit set 5. 5. One unit of rate of the composition.
  const VectorState state = vectorState(unit, in);
  loadFeed(state, z);

  // 6. The stream's method set; one the problem does not hold is nothing the flash can use.
  // A type or an input the flash cannot take is refused before the set is made current, so
  // that a refused call leaves the set the next UFLSH flashes in as it was.
  std::int32_t lookup = flash::SRBYNM(strmid, vectors.iset);
  if (lookup == static_cast<std::int32_t>(flash::StreamLookup::Found) &&
      methods::methodSetHeld(vectors.iset)) {
    if (const std::int32_t e = refusedRequest(in); e != 0) {
      listAfter(unit, " Thermo set number ", vectors.iset);
      ierr = failed(unit, e);
      return;
    }
  }
  // The stream found is current still: only its set is made current now.
  if (lookup == static_cast<std::int32_t>(flash::StreamLookup::Found)) {
    lookup = flash::takeStreamSet(vectors.iset);
  }
  if (lookup == static_cast<std::int32_t>(flash::StreamLookup::NoMethodSet)) {
    sayNoMethodSet(strmid, vectors.iset);
    ierr = failed(unit, kFlashBase - kFlashFailed);
    return;
  }
  if (lookup != static_cast<std::int32_t>(flash::StreamLookup::Found)) {
    ierr = failed(unit, kFlashUnknownStream);
    return;
  }
  listAfter(unit, " Thermo set number ", vectors.iset);
  listLine(unit, "Before Flash...              ");

  // 7. The flash: at a given T and P, the host's own answer (not a search's trial); a search's
  // close pair, the host's own flash at the state it reports.
  std::int32_t flashed = 0;
  {
    const flash::ScopedHostFlash host(in.iftype == kGivenStateFlash);
    flashed = flashOfType(idebug, unit, in, state);
  }
  if (flashed == 0) {
    const std::int32_t e = closePairAtItsState(in.iftype, vectors.feed, vectors.vap, vectors.liq,
                                               vectors.wat, vectors.k);
    if (e != 0) flashed = kFlashBase - e;
  }
  if (flashed != 0) {
    ierr = failed(unit, flashed);
    return;
  }

  // 8. The phase fractions. 9. The phase entropies.
  const double rate = StreamVector(vectors.feed)(kRate);
  out.fracv = StreamVector(vectors.vap)(kRate) / rate;
  out.fracl = StreamVector(vectors.liq)(kRate) / rate;
  out.fracw = StreamVector(vectors.wat)(kRate) / rate;
  if (const std::int32_t e = phaseEntropies(out); e != 0) {
    ierr = failed(unit, e);
    return;
  }

  // 10-11. Temperature, pressure, the phase enthalpies and compositions.
  const double entht = stateAndPhases(out, z.size());

  // The state must be the one asked for: a flash that stopped short of the enthalpy or
  // entropy it was given is no answer.
  if (!answersTheRequest(in, out)) {
    clearResults(out);
    ierr = failed(unit, kFlashBadInput);
    return;
  }

  // 13. A state no flash can give (a unit conversion or a constant behind it damaged) is the
  // flash's failure, never a success.
  if (!plausibleResults(out, z.size())) {
    sayRefused("THE FLASH GAVE A STATE NO FLUID HAS: THE FLASH IS REFUSED");
    clearResults(out);
    ierr = failed(unit, kFlashBase - kFlashFailed);
    return;
  }

  // 14. The output block.
  listResults(unit, strmid, out, entht, z);
}

}  // namespace api_flash
