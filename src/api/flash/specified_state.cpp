// The state of an enthalpy or entropy flash refined onto the value asked for.
#include "api/flash/specified_state.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "api/flash/saturation_check.hpp"
#include "api/flash/stream_vector.hpp"
#include "api/flash/unit_conversions.hpp"
#include "flash/flash.hpp"
#include "flash/stream_flash.hpp"
#include "flash/temperature_trials.hpp"
#include "flash/water_values.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"

namespace api_flash {
namespace {

// The stream record's words of the flashes' working vapour and liquid Z.
constexpr std::int32_t kWorkingVapourZ = 3, kWorkingLiquidZ = 4;

constexpr std::int32_t kFixedState = 1;  // ISOT

// What the exported flash's entropy adds to the stream's molar entropy in the record R: the
// exports give the free water the entropy of pure water by the steam tables at the phases' T
// and P in single precision (VFWATR), the stream's totals that of the set's water routine at
// the water's partial pressure; 0.0 without free water.
double reportedFreeWaterEntropy(const problem::MainRecord& r) {
  const double fw = r.real(flash::totals::kWaterFraction);
  const double own = r.real(flash::totals::kWaterEntropy);
  if (!(fw > 0.0) || own == 0.0) return 0.0;
  constexpr std::int32_t kEngineSet = 1, kVectorSet = 5, kTemperatureClass = 1, kPressureClass = 4,
                         kEntropyClass = 29, kLiquid = 2;
  const auto t = static_cast<float>(services::UOMCNV(r.real(flash::totals::kTemperature),
                                                     kTemperatureClass, kEngineSet, kVectorSet));
  const auto p = static_cast<float>(
      services::UOMCNV(r.real(flash::totals::kPressure), kPressureClass, kEngineSet, kVectorSet));
  double& pressureWord = problem::THCTL.partialPressure;
  const double kept = pressureWord;
  float sw = 0.0F, slope = 0.0F;
  flash::VFWATR(static_cast<std::int32_t>(flash::WaterOption::Entropy), kLiquid, t, p, sw, slope);
  pressureWord = kept;
  const double reported = services::UOMCNV(sw, kEntropyClass, kVectorSet, kEngineSet);
  return std::isfinite(reported) ? fw * (reported - own) : 0.0;
}

// The fixed-state flashes of the enthalpy trials that failed while a ScopedTrialFailures lives:
// each trial's temperature search steps out from the same start and bisects towards the same
// region the route refuses, trial after trial, and a flash refused there is refused again.
struct FailedFlash {
  std::int32_t stream = 0;
  double t = 0.0, p = 0.0;
};
constexpr std::size_t kMostFailures = 512;
std::array<FailedFlash, kMostFailures> failures{};
std::size_t failureCount = 0, failureNext = 0;
int failureScopes = 0;

bool knownToFail(std::int32_t stream, double t, double p) {
  for (std::size_t k = 0; k < failureCount; ++k) {
    const FailedFlash& f = failures[k];
    if (f.t == t && f.p == p && f.stream == stream) return true;
  }
  return false;
}

void noteFailure(std::int32_t stream, double t, double p) {
  failures[failureNext] = {stream, t, p};
  failureNext = (failureNext + 1) % kMostFailures;
  failureCount = std::min(failureCount + 1, kMostFailures);
}

// Set where the last residual was taken from the failures noted, without a flash.
bool lastFromNote = false;
double lastNotedT = 0.0;

// The molar enthalpy or entropy (as the exported flash reports it) of STREAM flashed at T and P
// less TARGET; not a number when the flash or the entropy evaluation fails.
double residualAt(std::int32_t stream, bool entropy, double target, double t, double p) {
  const bool noting = failureScopes > 0 && ScopedEnthalpyTrials::active();
  lastFromNote = noting && knownToFail(stream, t, p);
  if (lastFromNote) {
    lastNotedT = t;
    return std::numeric_limits<double>::quiet_NaN();
  }
  std::int32_t status = 0;
  flash::SFLDRV(stream, 0, kFixedState, 0, 0.0, 0, 0, t, p, status);
  if (status != 0) {
    if (noting) noteFailure(stream, t, p);
    return std::numeric_limits<double>::quiet_NaN();
  }
  return reportedValue(entropy) - target;
}

}  // namespace

double reportedValue(bool entropy) {
  if (entropy) {
    std::int32_t ierr = 0;
    flash::STOTFL(ierr);
    if (ierr != 0) return std::numeric_limits<double>::quiet_NaN();
  }
  const problem::MainRecord r(problem::SRPSET.set2);
  if (!entropy) return r.real(flash::totals::kEnthalpy);
  return r.real(flash::totals::kEntropy) + reportedFreeWaterEntropy(r);
}

double specifiedScale(bool entropy, double target) {
  constexpr double kGasConstant = 8.314;
  return std::max(std::fabs(target), entropy ? kGasConstant : 50.0 * kGasConstant);
}

namespace {

// A bound on the distance of the state in the record R (a flash at a given pressure whose
// enthalpy, or entropy, misses the value asked for by RESIDUAL) from the state that meets the
// value: the temperature's relative distance and a phase fraction's. At a given pressure
// dH = T dS, and H rises with T at least as steeply as the frozen heat capacity, the phases'
// own heat capacities weighted by their fractions (a phase that grows with T adds its latent
// heat), so |dT| <= |dH| / Cp; between two phases the latent heat moves the fractions,
// |d beta| <= |dH| / (h of one phase less the other's). The fractions' bound is infinite with
// two liquids of a split or more than two phases (whose fractions can trade against each
// other at little cost in H), both infinite where a heat capacity is missing or not positive.
struct DistanceBound {
  double temperature = std::numeric_limits<double>::infinity();  // |dT| / T
  double fractions = std::numeric_limits<double>::infinity();    // |d beta|
  double temperatureStands = kSearchedStateStands;               // temperatureStandsWithin
  // Whether the state stands: its temperature within temperatureStands and its fractions
  // within kSearchedStateStands; where only the temperature is bounded, within kWidth of it,
  // as near as the refinement's secant steps would bring it.
  bool stands() const {
    constexpr double kWidth = 1e-10;
    return std::isfinite(fractions)
               ? temperature <= temperatureStands && fractions <= kSearchedStateStands
               : temperature <= kWidth;
  }
};

// The relative distance from the value's state within which a temperature T stands. The
// temperature returned is the word of the vectors nearest it (single precision, in their unit),
// up to half the word's step further: the two together within 1e-7 of T. So at most
// kSearchedStateStands, less where half the step is more than 5e-8 of T (in degrees Fahrenheit
// below 113 K, where it is 8.5e-6 K, and above 2531 K), and where half the step alone is 1e-7
// of T or more (below 85 K) 1e-10, the secant's width: there the word nearest the state.
double temperatureStandsWithin(double t) {
  namespace sv = strvec;
  constexpr double kReturned = 1e-7, kWidth = 1e-10;
  const double v = convertUnits(t, sv::kTemperatureClass, sv::kInternalSet, sv::kVectorSet);
  if (!(t > 0.0) || !std::isfinite(v) || !(std::fabs(v) < std::numeric_limits<float>::max())) {
    return kSearchedStateStands;
  }
  const auto word = static_cast<float>(v);
  const auto back = [](float w) {
    return convertUnits(w, sv::kTemperatureClass, sv::kVectorSet, sv::kInternalSet);
  };
  const double at = back(word);
  const double step =
      std::max(std::fabs(back(std::nextafter(word, std::numeric_limits<float>::max())) - at),
               std::fabs(at - back(std::nextafter(word, -std::numeric_limits<float>::max()))));
  return std::clamp(kReturned - 0.5 * step / t, kWidth, kSearchedStateStands);
}
DistanceBound temperatureDistanceBound(const problem::MainRecord& r, bool entropy,
                                       double residual) {
  namespace h = flash::totals;
  constexpr double kNone = std::numeric_limits<double>::infinity();
  DistanceBound bound;
  const double t = r.real(h::kTemperature);
  const double dh = std::fabs(entropy ? t * residual : residual);
  if (!std::isfinite(dh) || !(t > 0.0)) return bound;
  struct PhaseWords {
    std::int32_t fraction, enthalpy, heatCapacity;
  };
  constexpr PhaseWords kPhases[] = {
      {h::kVapourFraction, h::kVapourEnthalpy, h::kVapourHeatCapacity},
      {h::kLiquidFraction, h::kLiquidEnthalpy, h::kLiquidHeatCapacity},
      {h::kWaterFraction, h::kWaterEnthalpy, h::kWaterHeatCapacity},
      {h::kSolidFraction, h::kSolidEnthalpy, h::kSolidHeatCapacity}};
  double frozen = 0.0, lowest = kNone, highest = -kNone;
  int present = 0;
  for (const PhaseWords& ph : kPhases) {
    const double share = r.real(ph.fraction);
    if (!(share > 0.0)) continue;
    const double cp = r.real(ph.heatCapacity), hp = r.real(ph.enthalpy);
    if (!(cp > 0.0) || !std::isfinite(cp) || !std::isfinite(hp)) return bound;
    frozen += share * cp;
    lowest = std::min(lowest, hp);
    highest = std::max(highest, hp);
    ++present;
  }
  if (present == 0) return bound;
  bound.temperature = dh / (frozen * t);
  bound.temperatureStands = temperatureStandsWithin(t);
  if (present > 2 || flash::twoLiquidTotals.split) return bound;
  bound.fractions = present == 1 ? 0.0 : highest > lowest ? dh / (highest - lowest) : kNone;
  return bound;
}

// The fractions of the phases of the flash in the record R: vapour, liquid, free water, solid;
// the first not known (NaN) where the liquid is split in two, whose shares R does not hold.
std::array<double, 4> phaseSharesOf(const problem::MainRecord& r) {
  namespace h = flash::totals;
  std::array<double, 4> shares = {r.real(h::kVapourFraction), r.real(h::kLiquidFraction),
                                  r.real(h::kWaterFraction), r.real(h::kSolidFraction)};
  if (flash::twoLiquidTotals.split) shares[0] = std::numeric_limits<double>::quiet_NaN();
  return shares;
}

// Whether the state of fractions SHARES lies, by them, within kSearchedStateStands of the state
// that meets the value, where ACROSS are those of a trial on the other side of that state (its
// residual of the other sign): both hold the same phases, and no fraction changes between them
// by more. Over a way this short each fraction moves one way, so none at the state between
// lies further from SHARES than ACROSS's.
bool sharesBracketed(const std::array<double, 4>& shares, const std::array<double, 4>& across) {
  for (std::size_t j = 0; j < shares.size(); ++j) {
    if (!std::isfinite(shares[j]) || !std::isfinite(across[j])) return false;
    if ((shares[j] > 0.0) != (across[j] > 0.0)) return false;
    if (!(std::fabs(shares[j] - across[j]) <= kSearchedStateStands)) return false;
  }
  return true;
}

// The fractions of the trials of a temperature nearest the zero of the residual on either
// side, and whether a trial settles the refinement: its residual within WANTED, and its
// flash's bound (temperatureDistanceBound) within kSearchedStateStands, or, where that leaves
// its fractions free, its temperature's within that and its fractions bracketed
// (sharesBracketed) by the nearest trial of the other sign.
class TrialsAcross {
 public:
  void note(double f, const std::array<double, 4>& shares) {
    if (!std::isfinite(f) || f == 0.0) return;
    Side& side = f > 0.0 ? plus_ : minus_;
    if (!(std::fabs(f) < side.residual)) return;
    side.residual = std::fabs(f);
    side.shares = shares;
  }
  bool settles(const problem::MainRecord& r, bool entropy, double f, double wanted) {
    if (!std::isfinite(f)) return false;
    const std::array<double, 4> shares = phaseSharesOf(r);
    const Side& other = f > 0.0 ? minus_ : plus_;
    note(f, shares);
    if (!(std::fabs(f) <= wanted)) return false;
    const DistanceBound b = temperatureDistanceBound(r, entropy, f);
    return b.stands() || (b.temperature <= b.temperatureStands && std::isfinite(other.residual) &&
                          sharesBracketed(shares, other.shares));
  }

 private:
  struct Side {
    double residual = std::numeric_limits<double>::infinity();
    std::array<double, 4> shares{};
  };
  Side plus_, minus_;
};

// The trials of a refinement on either side of the zero of the residual: the nearest to it
// each way.
struct SignedEnds {
  double xPlus = 0.0, fPlus = 0.0, xMinus = 0.0, fMinus = 0.0;
  bool plus = false, minus = false;
  void add(double x, double f) {
    if (!std::isfinite(f)) return;
    if (f > 0.0 && (!plus || f < fPlus)) xPlus = x, fPlus = f, plus = true;
    if (f < 0.0 && (!minus || f > fMinus)) xMinus = x, fMinus = f, minus = true;
  }
};

// The bracket [LO, HI] of a residual AT that rises with x (FLO < 0 < FHI), narrowed beside
// FAILED, a trial inside it whose flash gave no answer. From each end in turn the way between
// that end and the failed region is bisected: a trial that fails widens the region, one of the
// end's own sign moves the end up to it, and one of the other sign leaves a bracket clear of
// the region (true). False (the bracket as narrowed) where the value lies within the region
// that fails, to WIDTH (relative) of its edges: no answered state meets it.
template <typename Residual>
bool narrowBesideFailedTrial(const Residual& at, double failed, double& lo, double& flo, double& hi,
                             double& fhi, double width) {
  for (const bool fromHigh : {true, false}) {
    double& end = fromHigh ? hi : lo;
    double& fEnd = fromHigh ? fhi : flo;
    double& other = fromHigh ? lo : hi;
    double& fOther = fromHigh ? flo : fhi;
    double bad = failed;
    while (std::fabs(end - bad) > width * std::fabs(end)) {
      const double x = 0.5 * (bad + end), f = at(x);
      if (!std::isfinite(f)) {
        bad = x;
      } else if (f == 0.0) {
        lo = hi = x;
        flo = fhi = 0.0;
        return true;
      } else if ((f > 0.0) == (fEnd > 0.0)) {
        end = x, fEnd = f;
      } else {
        other = x, fOther = f;
        return true;
      }
    }
  }
  return false;
}

// The way from NEAR (its residual FNEAR answered) to FAILED, a trial beyond it whose flash gave
// no answer, bisected to the edge of the region that fails (to WIDTH, relative): a trial of
// the other sign than FNEAR is FAR (BRACKETED true), one of the same sign moves NEAR. True where
// a trial meets the value exactly (NEAR is then that trial).
template <typename Residual>
bool crossingBeforeFailedTrial(const Residual& at, double failed, double& near, double& fnear,
                               double& far, double& ffar, double width, bool& bracketed) {
  double bad = failed;
  while (std::fabs(bad - near) > width * std::fabs(near)) {
    const double x = 0.5 * (bad + near), f = at(x);
    if (!std::isfinite(f)) {
      bad = x;
    } else if (f == 0.0) {
      near = x;
      return true;
    } else if ((f > 0.0) == (fnear > 0.0)) {
      near = x, fnear = f;
    } else {
      far = x, ffar = f;
      bracketed = true;
      return false;
    }
  }
  return false;
}

// The zero of a residual AT between the trials of either sign ENDS, by regula falsi halving
// the residual of an end kept twice running (Illinois), until a trial meets the value to WANTED
// or is SETTLED (set by AT), or the ends lie within WIDTH. BEST, BESTF: the trial of the
// smallest residual so far, or the settled one.
template <typename Residual>
void narrowBetweenEnds(const Residual& at, const bool& settled, SignedEnds& ends, double width,
                       double& best, double& bestF, double wanted) {
  constexpr int kMostNarrowings = 80;
  int kept = 0;  // the end the last step moved: 1 the positive one, -1 the negative one
  for (int k = 0; k < kMostNarrowings && bestF > wanted && ends.plus && ends.minus &&
                  std::fabs(ends.xPlus - ends.xMinus) > width;
       ++k) {
    const double x =
        ends.xPlus - ends.fPlus * (ends.xMinus - ends.xPlus) / (ends.fMinus - ends.fPlus);
    const double f = at(x);
    if (!std::isfinite(f)) break;
    if (settled || std::fabs(f) < bestF) best = x, bestF = std::fabs(f);
    if (settled) break;
    if (f > 0.0) {
      ends.xPlus = x, ends.fPlus = f;
      if (kept == 1) ends.fMinus *= 0.5;
      kept = 1;
    } else {
      ends.xMinus = x, ends.fMinus = f;
      if (kept == -1) ends.fPlus *= 0.5;
      kept = -1;
    }
  }
}

}  // namespace

namespace {
int gEnthalpyTrials = 0;  // the ScopedEnthalpyTrials alive
}  // namespace

ScopedTrialFailures::ScopedTrialFailures() {
  if (failureScopes++ == 0) failureCount = failureNext = 0;
}
ScopedTrialFailures::~ScopedTrialFailures() { --failureScopes; }

ScopedEnthalpyTrials::ScopedEnthalpyTrials() { ++gEnthalpyTrials; }
ScopedEnthalpyTrials::~ScopedEnthalpyTrials() { --gEnthalpyTrials; }
bool ScopedEnthalpyTrials::active() { return gEnthalpyTrials > 0; }

bool specifiedStateMet(std::int32_t stream, bool entropy, double target, double t, double p) {
  const double f = residualAt(stream, entropy, target, t, p);
  return std::isfinite(f) &&
         std::fabs(f) <= kSpecifiedStateTolerance * specifiedScale(entropy, target);
}

namespace {

// The slope of the enthalpy (entropy) over the temperature between the search's last two
// trials, where the later one is the state at T and both hold the same phases, near enough
// (1e-3 of T) for the secant to stand for the derivative there; 0.0 otherwise. In two or more
// phases it holds the latent part the frozen heat capacity leaves out.
double searchSlope(double t) {
  constexpr double kNear = 1e-3;
  const flash::TemperatureTrials& s = flash::lastTemperatureTrials();
  if (s.count < 2 || s.t[1] != t || s.phases[0] != s.phases[1]) return 0.0;
  const double dt = s.t[1] - s.t[0];
  if (dt == 0.0 || !(std::fabs(dt) <= kNear * t)) return 0.0;
  const double slope = (s.value[1] - s.value[0]) / dt;
  return std::isfinite(slope) && slope > 0.0 ? slope : 0.0;
}

}  // namespace

SearchedTemperature searchedTemperature(bool entropy, double target) {
  SearchedTemperature found;
  const problem::MainRecord r(problem::SRPSET.set2);
  const double residual = reportedValue(entropy) - target;
  if (!std::isfinite(residual)) return found;
  const DistanceBound bound = temperatureDistanceBound(r, entropy, residual);
  if (!std::isfinite(bound.temperature)) return found;
  // The Newton step dT = -dH / Cp on the frozen heat capacity, or on the search's own slope
  // where it is steeper (the latent heat of a phase that grows with T).
  const double t = r.real(flash::totals::kTemperature);
  found.residual = residual;
  found.step = (residual > 0.0 ? -1.0 : 1.0) * bound.temperature * t;
  const double slope = searchSlope(t);
  if (slope * std::fabs(found.step) > std::fabs(residual)) found.step = -residual / slope;
  found.shares = phaseSharesOf(r);
  found.stands = bound.stands() &&
                 std::fabs(residual) <= kSpecifiedStateTolerance * specifiedScale(entropy, target);
  return found;
}

bool refineSpecifiedState(std::int32_t stream, bool entropy, bool findsPressure, double target,
                          double& t, double& p, bool* metThere,
                          const SearchedTemperature* searched) {
  constexpr double kFirstStep = 1e-4;  // relative: about the found state's own error
  constexpr double kReach = 0.05;      // relative: the refined state stays near the found one
  constexpr double kWidth = 1e-10;     // relative step at which the secant stops
  constexpr int kMostSteps = 8;
  if (metThere != nullptr) *metThere = false;
  const double wanted = kSpecifiedStateTolerance * specifiedScale(entropy, target);
  double lastX = std::numeric_limits<double>::quiet_NaN(), lastF = lastX;
  // SETTLED: the last trial of a temperature lies, by its own flash's bound, so near the state
  // that meets the value that no further step would move the answer.
  bool settled = false;
  TrialsAcross across;
  const auto at = [&](double x) {
    lastX = x;
    lastF = findsPressure ? residualAt(stream, entropy, target, t, x)
                          : residualAt(stream, entropy, target, x, p);
    settled = !findsPressure && across.settles(problem::MainRecord(problem::SRPSET.set2), entropy,
                                               lastF, wanted);
    return lastF;
  };
  const double found = findsPressure ? p : t;
  // A temperature search's own flash at its state gives the first residual, and the Newton
  // step on its frozen heat capacity the first trial (exact to first order in one phase).
  const bool known = searched != nullptr && !findsPressure && std::isfinite(searched->residual) &&
                     std::fabs(searched->step) > kWidth * found &&
                     std::fabs(searched->step) <= kReach * found;
  double x0 = found, f0 = known ? searched->residual : at(x0);
  if (known) across.note(f0, searched->shares);
  if (!std::isfinite(f0) || f0 == 0.0 || settled) {
    if (metThere != nullptr) *metThere = settled;
    return false;
  }
  double best = x0, bestF = std::fabs(f0);
  SignedEnds ends;
  ends.add(x0, f0);
  double x1 = known ? x0 + searched->step : x0 * (1.0 + kFirstStep), f1 = at(x1);
  ends.add(x1, f1);
  // Secant steps: x2 = x1 - f1 (x1 - x0) / (f1 - f0).
  for (int step = 0; step < kMostSteps && std::isfinite(f1) && f1 != f0; ++step) {
    if (settled || std::fabs(f1) < bestF) best = x1, bestF = std::fabs(f1);
    if (settled) break;
    const double x2 = x1 - f1 * (x1 - x0) / (f1 - f0);
    if (!std::isfinite(x2) || !(std::fabs(x2 - found) <= kReach * found)) break;
    x0 = x1, f0 = f1;
    x1 = x2, f1 = at(x1);
    ends.add(x1, f1);
    if (std::fabs(x1 - x0) <= kWidth * std::fabs(x1)) {
      if (settled || (std::isfinite(f1) && std::fabs(f1) < bestF)) best = x1, bestF = std::fabs(f1);
      break;
    }
  }
  // Where the residual bends sharply (a narrow two-phase band, whose enthalpy changes by 1e-5
  // of its value over 1e-8 of the pressure) the secant steps leave the band and stop short.
  if (!settled && bestF > wanted)
    narrowBetweenEnds(at, settled, ends, kWidth * found, best, bestF, wanted);
  if (metThere != nullptr) {
    *metThere = lastX == best && std::isfinite(lastF) && std::fabs(lastF) <= wanted;
  }
  if (best == found) return false;
  (findsPressure ? p : t) = best;
  return true;
}

namespace {

// A trial beside FROM that the route answers, where FROM's own flash gives none or the steps
// out from it went over a region that fails: offsets from FROM that grow by half each time from
// FIRST, on the side SIDE (+1 up, -1 down, 0 both, the nearer first), within [LOWEST, HIGHEST];
// where none answers there, the gaps between them halved and then quartered, so that a band the
// route answers some sixth as wide as its distance from FROM (states the set can report between
// two regions it refuses) is not stepped over. X and F: the trial and its residual. False where
// no trial answers.
template <typename Residual>
bool answeredTrialBeside(const Residual& at, double from, double first, double lowest,
                         double highest, double side, double& x, double& f) {
  constexpr double kGrowth = 1.5;
  constexpr int kLevels = 3;  // the offsets, then their gaps halved, then quartered
  for (int level = 0; level < kLevels; ++level) {
    const int parts = 1 << level;
    // The gap from INNER to OUTER: level 0 tries its outer end, a finer level its odd parts.
    for (double inner = 0.0, outer = first;
         from - inner >= lowest || from + inner <= highest; inner = outer, outer *= kGrowth) {
      for (int j = 1; j < parts || (level == 0 && j == 1); j += 2) {
        const double offset = inner + (outer - inner) * j / parts;
        for (const double sign : {1.0, -1.0}) {
          const double trial = from + sign * offset;
          if (sign * side < 0.0 || trial < lowest || trial > highest) continue;
          const double ft = at(trial);
          if (!std::isfinite(ft)) continue;
          x = trial, f = ft;
          return true;
        }
      }
    }
  }
  return false;
}

// How the steps out from a trial ended.
enum class StepOut {
  Bracketed,  // NEAR and FAR lie on either side of the value's state
  Met,        // NEAR meets the value exactly
  Missed,     // no change of sign within the reach
};

// From NEAR (its residual FNEAR answered, of the sign that DIR, +1 or -1, steps away from),
// steps that double from STEP towards the change of sign of the residual, within [LOWEST,
// HIGHEST]. A step into a region the route does not answer (a second liquid the set cannot
// report): the value can lie between NEAR and that region's edge (a gas cooled towards the
// three phases it forms below its water dew point), which the steps beyond it skip, so that way
// is bisected to the edge (WIDTH, relative) first. NEAR, FNEAR: out the last answered trial on
// the start's side of the change; FAR, FFAR: the first beyond it. STEPPEDOVER: set where a
// trial failed.
template <typename Residual>
StepOut stepOutFrom(const Residual& at, double dir, double step, double lowest, double highest,
                    double width, double& near, double& fnear, double& far, double& ffar,
                    bool& steppedOver) {
  constexpr int kMostSteps = 200;
  const double origin = near;
  bool bracketed = false;
  bool nearAnswered = true;  // the trial before this one answered
  for (int k = 0; k < kMostSteps && !bracketed; ++k, step *= 2.0) {
    const double x = origin + dir * step;
    if (x < lowest || x > highest) return StepOut::Missed;
    const double f = at(x);
    if (!std::isfinite(f)) {
      steppedOver = true;
      if (nearAnswered &&
          crossingBeforeFailedTrial(at, x, near, fnear, far, ffar, width, bracketed)) {
        return StepOut::Met;
      }
      nearAnswered = false;
      continue;
    }
    nearAnswered = true;
    if (f == 0.0) {
      near = x, fnear = f;
      return StepOut::Met;
    }
    if ((f > 0.0) == (dir > 0.0)) {
      far = x, ffar = f;
      bracketed = true;
    } else {
      near = x, fnear = f;
    }
  }
  return bracketed ? StepOut::Bracketed : StepOut::Missed;
}

}  // namespace

SearchedTemperature searchedTemperatureOf(FlashType type, std::int32_t kind, bool refine,
                                          double target) {
  const bool findsT = refine && (kind == kAdiabaticKind || kind == kIsentropicKind) &&
                      type.itpfix != kTemperatureGiven;
  return findsT ? searchedTemperature(type.kind == kIsentropicKind, target) : SearchedTemperature{};
}

namespace {
bool searchTemperature(std::int32_t stream, bool entropy, double target, double& t, double p);
}  // namespace

bool searchSpecifiedTemperature(std::int32_t stream, bool entropy, double target, double& t,
                                double p) {
  lastFromNote = false;
  const bool found = searchTemperature(stream, entropy, target, t, p);
  // A search that gave up on a flash it knew to fail leaves the stream flashed there, as the
  // flash itself would have: its refusal is the call's.
  if (!found && lastFromNote) {
    lastFromNote = false;
    const int scopes = failureScopes;
    failureScopes = 0;
    residualAt(stream, entropy, target, lastNotedT, p);
    failureScopes = scopes;
  }
  return found;
}

namespace {
bool searchTemperature(std::int32_t stream, bool entropy, double target, double& t, double p) {
  constexpr double kFirstStep = 0.02;  // relative to the start: the first step out
  constexpr double kLowest = 0.25;     // relative to the start: the bracket's reach down
  constexpr double kHighest = 4.0;     // and up
  constexpr double kWidth = 1e-10;     // relative: the bracket's width at its end
  constexpr double kNoJump = 1e-6;     // of the first bracket's rise: no step in the residual
  constexpr int kMostSteps = 200;
  constexpr int kMostPasses = 8;  // steps out resumed beyond a region the route refuses
  // The trials start afresh, not from the working vapour and liquid Z that a failed search's last
  // trial left in the record: the phase vectors take the vapour's into word 7 until each phase's
  // own replaces it, and a Z of 95 left by a start refused for three phases made the state met
  // refused as implausible (status 1). Cleared, the flash takes them as a new stream's.
  problem::MainRecord record(problem::SRPSET.set2);
  record.setReal(kWorkingVapourZ, services::DMISS);
  record.setReal(kWorkingLiquidZ, services::DMISS);
  const auto at = [&](double x) { return residualAt(stream, entropy, target, x, p); };
  const double start = t;
  if (!(start > 0.0) || !std::isfinite(start)) return false;
  const double lowest = kLowest * start, highest = kHighest * start;
  // The residual rises with T. From the start, steps out (doubling) towards the sign change; a
  // trial whose flash fails is stepped over.
  double lo = start, flo = at(lo);
  double dir = 0.0;
  double step = kFirstStep * start;
  if (std::isfinite(flo)) {
    if (flo == 0.0) return true;
    dir = flo < 0.0 ? 1.0 : -1.0;
  } else {
    // The start itself fails: look on either side for a point whose flash answers.
    if (!answeredTrialBeside(at, start, step, lowest, highest, 0.0, lo, flo)) return false;
    if (flo == 0.0) {
      t = lo;
      return true;
    }
    dir = flo < 0.0 ? 1.0 : -1.0;
  }
  // NEAR: the last trial on the start's side of the sign change; FAR: the first beyond it. Where
  // the steps went over a region the route refuses, their doubling can go over a band beyond it
  // that the route answers too: the nearest trial answered beyond NEAR, and the steps go on from
  // there.
  double near = lo, fnear = flo, far = lo, ffar = flo;
  for (int pass = 0;; ++pass) {
    bool steppedOver = false;
    const StepOut out = stepOutFrom(at, dir, step, lowest, highest, kWidth, near, fnear, far,
                                    ffar, steppedOver);
    if (out == StepOut::Met) {
      t = near;
      return true;
    }
    if (out == StepOut::Bracketed) break;
    double x = near, f = fnear;
    if (!steppedOver || pass == kMostPasses ||
        !answeredTrialBeside(at, near, step, lowest, highest, dir, x, f)) {
      return false;
    }
    if (f == 0.0) {
      t = x;
      return true;
    }
    if ((f > 0.0) == (dir > 0.0)) {
      far = x, ffar = f;
      break;
    }
    near = x, fnear = f;
  }
  lo = std::min(near, far);
  double hi = std::max(near, far);
  flo = lo == near ? fnear : ffar;
  double fhi = hi == near ? fnear : ffar;
  const double rise = fhi - flo;
  // Bisection on the bracket (the residual is monotone but may bend sharply where a phase
  // appears). A trial whose flash fails lies in a region the route does not answer (a second
  // liquid the set cannot report): the bracket goes on beside it where the value lies outside
  // that region, and the search ends where it lies inside.
  for (int k = 0; k < kMostSteps && hi - lo > kWidth * hi; ++k) {
    const double mid = 0.5 * (lo + hi), f = at(mid);
    if (!std::isfinite(f)) {
      if (narrowBesideFailedTrial(at, mid, lo, flo, hi, fhi, kWidth)) continue;
      // The value lies inside the region: the stream is left with the refusal of a state
      // there, which the call reports (a second liquid the set cannot report: -110).
      at(mid);
      return false;
    }
    if (f == 0.0) {
      t = mid;
      return true;
    }
    (f < 0.0 ? lo : hi) = mid;
    (f < 0.0 ? flo : fhi) = f;
  }
  // A residual that steps across the bracket (a pure phase changing at one temperature) has no
  // temperature that meets the value, unless an end already meets it to the tolerance. The
  // bracket's first rise measures no step where it began narrow, beside a region the route
  // refuses: its width of 1e-10 of T then still holds a rise of its own slope.
  const double closer = std::min(std::fabs(flo), std::fabs(fhi));
  const bool endMeets = closer <= kSpecifiedStateTolerance * specifiedScale(entropy, target);
  if (!(fhi - flo <= kNoJump * rise) && !endMeets) return false;
  const double found = std::fabs(flo) <= std::fabs(fhi) ? lo : hi;
  if (!std::isfinite(at(found))) return false;  // the stream left flashed there
  t = found;
  return true;
}
}  // namespace

}  // namespace api_flash
