// The bubble or dew point of a feed with free water on the route's own boundary.
#include "api/flash/free_water_saturation_point.hpp"

#include <algorithm>
#include <cmath>

#include "api/flash/phase_vectors.hpp"
#include "api/flash/stream_vector.hpp"
#include "api/flash/water_dew_boundary.hpp"
#include "problem/problem.hpp"

namespace api_flash {

// Its own names, apart from the neighbours' file-local ones in a unity batch.
namespace {
namespace free_water_point {

namespace m = problem::srmain;

constexpr double kBesideBoundary = 5e-7;  // relative: the first probes, either side
constexpr double kFirstStep = 1e-3;       // of the logarithm: the first step outward
constexpr double kStepGrowth = 1.5;
constexpr double kLongestStep = 0.02;
constexpr double kPressureReach = 3.0;     // ln 20
constexpr double kTemperatureReach = 0.7;  // ln 2
constexpr int kMostFailedProbes = 3;
constexpr double kNarrowed = 1e-8;  // relative: the bracket's width at the end
// Beyond the reach a side probes on at distances from the value that grow by this much a probe
// (of the logarithm: a factor of 42, 108, 347 ... of P), to the end of the range. The carbon-
// dioxide flood's bubble pressure at 340 K (13,010.84 kPa) went unfound from 5e5 kPa, 38 times
// above it, and from 50 kPa.
constexpr double kFarGrowth = 1.25;
// The most incipient phase at a boundary's narrowed end: more is a jump of the route's flashes.
constexpr double kIncipientAtBoundary = 1e-4;

// What the route's fixed-state flash shows at one value of the varied variable: the feed's
// fluid alone (beside free water, if any), or the incipient phase beside it; its share into
// INCIPIENT.
enum class Shown { Alone, Incipient, Failed };

Shown shownAt(std::int32_t n, bool dew, bool findsP, std::size_t water, double t, double p,
              double u, double& incipient, double& freeWater) {
  SidePhases side;
  if (!fixedStatePhases(n, findsP ? t : u, findsP ? u : p, water, side,
                        dew ? FeedFluid::Gas : FeedFluid::AsLabelled)) {
    return Shown::Failed;
  }
  incipient = dew ? side.liquid : side.vapour;
  freeWater = side.water;
  return incipient > 0.0 ? Shown::Incipient : Shown::Alone;
}

// Beside the hydrocarbons' critical region, with no free water standing, the route's flashes
// miss an incipient vapour while it holds less than a few 1e-4 of the feed, so that their
// boundary's end with it holds more than a boundary's trace: the liquefied petroleum gas
// (propane / isobutane / n-butane / n-pentane, 0.1 % water, all of it dissolved) at 405.76 K
// held 4.1e-4 of vapour at 4173.73017 kPa and none 3e-5 kPa above, 1.16e-3 1e-5 (relative)
// below, and was refused from every start. Where the share at END stays below 1e-3 and more than
// doubles a state 1e-5 deeper inside (toward SIGN, -1 below END), so that the line through the
// two vanishes within 1e-5 beyond END, END is the route's own boundary. A split that appears at
// once beside free water is a jump of the route's flashes between its models, no boundary (the
// carbon-dioxide flood's rich fluid at 340 K: the dry hydrocarbons' split with 2.3e-4 of vapour
// at 13,437.8 kPa, one liquid beside free water above it), and so is a larger share (carbon
// dioxide for storage with 300 ppm water at 7500 kPa, whose model's split folds over with 1 %
// liquid left at 301.41 K). SHARE and WATER: the incipient phase's and the free water's shares at
// the last probe, END's where true (the stream is then left flashed there).
constexpr double kDeeperInside = 1e-5;  // relative: the second state of the line
constexpr double kMissedTrace = 1e-3;   // the most of the incipient phase a missed trace holds
template <class At>
bool traceMissedAtBoundary(const At& at, double end, double sign, const double& share,
                           const double& water) {
  if (water > 0.0 || !(share < kMissedTrace)) return false;
  const double atEnd = share;
  const bool inside = at(end * (1.0 + sign * kDeeperInside)) == Shown::Incipient && !(water > 0.0);
  const double growth = share - atEnd;
  return inside && atEnd < growth && at(end) == Shown::Incipient;
}

bool differ(Shown a, Shown b) { return a != Shown::Failed && b != Shown::Failed && a != b; }

// A bracket of the varied variable whose ends differ by the incipient phase.
struct Bracket {
  double lo = 0.0, hi = 0.0;
  Shown atLo = Shown::Failed;
  bool far = false;  // found by the growing distances
};

// The brackets about U0, the nearest first, by probes outward from U0 (1 - kBesideBoundary)
// and U0 (1 + kBesideBoundary), below and above by turns. FARTHER: beyond the reach too, by
// the growing distances (kFarGrowth) within the range of T or P.
template <class At>
class OutwardBrackets {
 public:
  OutwardBrackets(const At& at, double u0, bool findsP, bool farther)
      : at_(at),
        u0_(u0),
        farther_(farther),
        reach_(findsP ? kPressureReach : kTemperatureReach),
        lowest_(findsP ? kLowestPressure : kLowestTemperature),
        highest_(findsP ? kHighestPressure : kHighestTemperature) {}

  // The next bracket into FOUND; false where none is left. BESIDE: whether the first two
  // probes made it.
  bool next(Bracket& found, bool& beside) {
    beside = false;
    if (!started_) {
      started_ = true;
      last_[0] = u0_ * (1.0 - kBesideBoundary), last_[1] = u0_ * (1.0 + kBesideBoundary);
      shown_[0] = at_(last_[0]), shown_[1] = at_(last_[1]);
      answered_[0] = last_[0], answered_[1] = last_[1];
      beside = differ(shown_[0], shown_[1]);
      if (beside) {
        found = {last_[0], last_[1], shown_[0]};
        return true;
      }
    }
    while (open_[0] || open_[1]) {
      for (; side_ < 2; ++side_) {
        const int k = side_;
        if (!open_[k]) continue;
        double u = last_[k] * std::exp(k == 0 ? -step_ : step_);
        if (far_[k] > 0.0 || std::abs(std::log(u / u0_)) > reach_) {
          far_[k] = farther_ ? kFarGrowth * (far_[k] > 0.0 ? far_[k] : reach_) : 0.0;
          u = u0_ * std::exp(k == 0 ? -far_[k] : far_[k]);
          if (!farther_ || u < lowest_ || u > highest_) {
            open_[k] = false;
            continue;
          }
        }
        const Shown s = at_(u);
        // A failed probe is stepped over: the next steps on from it, and no bracket ends at it.
        last_[k] = u;
        if (s == Shown::Failed) {
          // A run of failures closes the side, or where FARTHER takes it on by the growing
          // distances from there, whose probes (some twenty a side at most) close none: the
          // flood at 380 K fails from 76.8 kPa to above 125 kPa, and from 50 kPa its bubble
          // pressure (15,841.94 kPa) lies beyond.
          if (far_[k] > 0.0 || ++failures_[k] < kMostFailedProbes) continue;
          open_[k] = farther_;
          far_[k] = farther_ ? std::abs(std::log(u / u0_)) : 0.0;
          continue;
        }
        failures_[k] = 0;
        const double from = answered_[k];
        const bool differs = differ(shown_[k], s);
        if (differs) {
          found = k == 0 ? Bracket{u, from, s} : Bracket{from, u, shown_[k]};
          found.far = far_[k] > 0.0;
        }
        answered_[k] = u, shown_[k] = s;
        if (differs) {
          ++side_;
          return true;
        }
      }
      side_ = 0;
      step_ = std::min(kLongestStep, kStepGrowth * step_);
    }
    return false;
  }

 private:
  const At& at_;
  double u0_;
  bool farther_;
  double reach_, lowest_, highest_;
  bool started_ = false;
  double last_[2] = {0.0, 0.0};      // a side's last probe
  double answered_[2] = {0.0, 0.0};  // a side's last probe that gave phases (or the first)
  Shown shown_[2] = {Shown::Failed, Shown::Failed};
  double step_ = kFirstStep;
  double far_[2] = {0.0, 0.0};  // the distance of a side's last far probe from U0, or 0
  int failures_[2] = {0, 0};
  bool open_[2] = {true, true};
  int side_ = 0;  // the side the next probe is on
};

}  // namespace free_water_point
}  // namespace

FreeWaterBoundary freeWaterSaturationBoundary(std::int32_t n, bool dew, bool findsP,
                                              std::size_t nc, std::size_t water, double t,
                                              double p, bool keepBeside, bool farther,
                                              double& aloneSide, std::span<float> incipientK) {
  namespace fw = free_water_point;
  constexpr FreeWaterBoundary kNone = FreeWaterBoundary::None;
  const double u0 = findsP ? p : t;
  if (!(u0 > 0.0) || incipientK.size() < nc) return kNone;
  double incipient = 0.0, freeWater = 0.0;  // the shares at the last probe
  const auto at = [&](double u) {
    return fw::shownAt(n, dew, findsP, water, t, p, u, incipient, freeWater);
  };
  // 1. The nearest bracket. 2. Bisection: each half keeps the incipient phase on one end only.
  // 3. The end that holds the incipient phase: a boundary holds little of it there, a jump of
  // the route's flashes much (the flood at 340 K from 5e5 kPa: 92 % vapour above 6.42e6 kPa,
  // none below). Where FARTHER, a bracket whose flashes fail inside it or that is a jump is
  // passed over for the next: the call's start can lie beyond such states.
  fw::OutwardBrackets<decltype(at)> brackets(at, u0, findsP, farther);
  fw::Bracket b;
  bool beside = false, narrowed = false;
  while (!narrowed && brackets.next(b, beside)) {
    if (beside && keepBeside) return FreeWaterBoundary::Beside;
    // A bracket found far is narrowed to its own share: U0 can lie many times farther.
    const double width = fw::kNarrowed * (b.far ? b.lo : u0);
    bool failed = false;
    while (!failed && b.hi - b.lo > width) {
      const double mid = 0.5 * (b.lo + b.hi);
      const fw::Shown s = at(mid);
      failed = s == fw::Shown::Failed;
      if (!failed) (s == b.atLo ? b.lo : b.hi) = mid;
    }
    const bool incipientBelow = b.atLo == fw::Shown::Incipient;
    const double end = incipientBelow ? b.lo : b.hi;
    if (!failed && at(end) == fw::Shown::Incipient &&
        !(farther && incipient > fw::kIncipientAtBoundary &&
          !fw::traceMissedAtBoundary(at, end, incipientBelow ? -1.0 : 1.0, incipient,
                                     freeWater))) {
      aloneSide = incipientBelow ? b.hi : b.lo;
      narrowed = true;
    } else if (!farther) {
      return kNone;
    }
  }
  if (!narrowed) return kNone;
  const problem::MainRecord r(problem::SRPSET.set2);
  for (std::size_t i = 1; i <= nc; ++i) {
    const auto c = static_cast<std::int32_t>(i);
    const double x = r.vector(fw::m::kLiquid, c);
    incipientK[i - 1] = x > 0.0 ? singlePrecisionK(r.vector(fw::m::kVapour, c) / x) : 0.0F;
  }
  return FreeWaterBoundary::Narrowed;
}

}  // namespace api_flash
