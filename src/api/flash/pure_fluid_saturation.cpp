// The dew and bubble point of a pure fluid by the route's own fixed-state flashes.
#include "api/flash/pure_fluid_saturation.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "api/flash/bubble_point_boundary.hpp"
#include "api/flash/flash_data_needs.hpp"
#include "api/flash/phase_vector_checks.hpp"
#include "api/flash/phase_vectors.hpp"
#include "api/flash/water_dew_boundary.hpp"
#include "flash/multiphase/modelled_sets.hpp"
#include "flash/multiphase/stability.hpp"
#include "problem/problem.hpp"
#include "services/work_stack.hpp"
#include "thermo/pure/correlations.hpp"

namespace api_flash {

namespace {

using namespace strvec;

// A fixed-state flash is all of one phase where the other holds at most this share of the feed.
constexpr double kOnePhase = 1e-6;
// The bracket's steps outward from the start: a factor of 2 in P, of 1.1 in T.
constexpr double kPressureStep = 2.0, kTemperatureStep = 1.1;
// The bisection ends where the bracket is this narrow, relative.
constexpr double kNarrowed = 1e-13;
constexpr int kMostBisections = 100;

// What the route's fixed-state flash of the fluid shows at a state.
enum class Side { Liquid, Vapour, Neither };

// The pure fluid's state on stream N: the fixed T or P, the varied one X (P where FINDSP).
struct PureState {
  std::int32_t stream;
  bool findsP;
  double fixed;
  double t(double x) const { return findsP ? fixed : x; }
  double p(double x) const { return findsP ? x : fixed; }
};

// The side of the point the route's fixed-state flash at X lies on: all vapour, all liquid
// (one liquid or two), or neither (the flash failed or split the fluid).
Side sideAt(const PureState& s, double x) {
  SidePhases phases;
  if (!fixedStatePhases(s.stream, s.t(x), s.p(x), 0, phases)) return Side::Neither;
  if (phases.vapour >= 1.0 - kOnePhase) return Side::Vapour;
  if (phases.vapour <= kOnePhase) return Side::Liquid;
  return Side::Neither;
}

// The component's critical constant (K or kPa); 0 where the component table holds none.
double criticalConstant(problem::ComponentReal which, std::size_t component) {
  const double c = pure::componentConstant(which, static_cast<std::int32_t>(component));
  return std::isfinite(c) && c > 0.0 ? c : 0.0;
}

// The bracket of the turn from liquid to vapour: the varied variable at its liquid and vapour
// ends, from START stepped outward (up in P and down in T towards the liquid) within LOW and
// HIGH. False where a flash shows neither side or the range ends first.
struct Turn {
  double liquid = 0.0, vapour = 0.0;
};
bool bracketTurn(const PureState& s, double start, double low, double high, Turn& turn) {
  const double step = s.findsP ? kPressureStep : kTemperatureStep;
  // Towards the liquid: up in P, down in T.
  const bool liquidUp = s.findsP;
  double x = std::clamp(start, low, high);
  const Side first = sideAt(s, x);
  if (first == Side::Neither) return false;
  const bool up = (first == Side::Vapour) == liquidUp;
  for (double next = x;; x = next) {
    next = std::clamp(up ? x * step : x / step, low, high);
    if (next == x) return false;
    const Side side = sideAt(s, next);
    if (side == Side::Neither) return false;
    if (side != first) {
      turn.liquid = side == Side::Liquid ? next : x;
      turn.vapour = side == Side::Vapour ? next : x;
      return true;
    }
  }
}

// The turn narrowed by bisection to kNarrowed of the varied variable. False where a flash
// inside shows neither side.
bool narrowTurn(const PureState& s, Turn& turn) {
  for (int k = 0; k < kMostBisections &&
                  std::fabs(turn.vapour - turn.liquid) > kNarrowed * std::fabs(turn.vapour);
       ++k) {
    const double mid = 0.5 * (turn.liquid + turn.vapour);
    if (mid == turn.liquid || mid == turn.vapour) break;
    const Side side = sideAt(s, mid);
    if (side == Side::Neither) return false;
    (side == Side::Liquid ? turn.liquid : turn.vapour) = mid;
  }
  return true;
}

// ln phi of the pure fluid (COMPONENT of NC) on the equation's liquid root less that on its
// vapour root at X: 0 at the vapour pressure. Not a number where the two roots are one (beyond
// a spinodal, or the critical point) or an evaluation faults.
double rootGap(const PureState& s, std::size_t nc, std::size_t component, double x) {
  constexpr double kDistinctRoots = 1e-6;  // relative, of the vapour's Z
  struct RootWork {
    std::array<double, multiphase::kLda> y{}, liquid{}, vapour{};
  };
  const services::WorkFrame<RootWork> roots;
  roots->y[component - 1] = 1.0;
  const auto n = static_cast<std::int32_t>(nc);
  const std::span<const double> y = std::span<const double>(roots->y).first(nc);
  std::int32_t ist = 0, isv = 0;
  double zl = 0.0, zv = 0.0;
  multiphase::STPHSG(n, multiphase::kLnPhiOnly, multiphase::kLiquidOnly, ist, s.t(x), s.p(x), zl,
                     y, roots->liquid, nullptr);
  multiphase::STPHSG(n, multiphase::kLnPhiOnly, multiphase::kVapourOnly, isv, s.t(x), s.p(x), zv,
                     y, roots->vapour, nullptr);
  if (ist != 0 || isv != 0 || !(zv - zl > kDistinctRoots * zv)) return std::nan("");
  return roots->liquid[component - 1] - roots->vapour[component - 1];
}

// The turn X of the route's flashes carried onto the equation's vapour pressure: the secant on
// rootGap from X and a point 1e-6 beside it, to 1e-14 of X. False (X as it was) where a root
// gap is not a number or the secant leaves 1e-2 of X: the route's turn then answers.
bool turnOnEquation(const PureState& s, std::size_t nc, std::size_t component, double& x) {
  constexpr double kFirstStep = 1e-6, kReach = 1e-2, kNarrowedOnEquation = 1e-14;
  constexpr int kMostSecants = 50;
  double x0 = x, g0 = rootGap(s, nc, component, x0);
  double x1 = x * (1.0 + kFirstStep), g1 = rootGap(s, nc, component, x1);
  for (int k = 0; k < kMostSecants && std::isfinite(g0) && std::isfinite(g1) && g1 != 0.0 &&
                  std::fabs(x1 - x0) > kNarrowedOnEquation * x1 && g1 != g0;
       ++k) {
    const double next = x1 - g1 * (x1 - x0) / (g1 - g0);
    if (!(std::fabs(next - x) <= kReach * x)) return false;
    x0 = x1, g0 = g1;
    x1 = next, g1 = rootGap(s, nc, component, x1);
  }
  if (!std::isfinite(g1)) return false;
  x = x1;
  return true;
}

// The phases of the pure fluid's point X on the set's own equation (TYPE a dew or a bubble
// point), as a mixture's point carried onto the equation is answered: the feed as the gas or
// the liquid by the set's drivers of that phase, the incipient phase the feed itself (K 1).
bool equationPhases(const PureState& s, std::size_t nc, std::size_t component, FlashType type,
                    double x, double rate, StreamVector vap, StreamVector liq, StreamVector wat,
                    std::span<float> kvec) {
  const BubbleBoundaryFrame b;
  b->dew = type.kind == kDewKind;
  b->value = b->unsplitSide = x;
  b->liquidA[component - 1] = b->vapour[component - 1] = 1.0;
  return bubblePointVectors(*b, s.findsP, s.t(x), s.p(x), vap, liq, wat, kvec, nc, rate);
}

// The line of a pure fluid's point asked for at or beyond its critical point.
void sayBeyondCritical(bool findsP) {
  sayRefused(std::string("THE FEED IS ONE COMPONENT AT OR ABOVE ITS CRITICAL ") +
             (findsP ? "TEMPERATURE" : "PRESSURE") +
             ": IT HAS NO DEW OR BUBBLE POINT THERE (STATUS -101)");
}

// The vectors of a call without an answer: cleared.
VectorFlashStatus cleared(std::span<float> vapWords, std::span<float> liqWords,
                          std::span<float> watWords, std::span<float> kvec, std::size_t nc) {
  for (std::span<float> v : {vapWords, liqWords, watWords}) {
    std::fill_n(v.begin(), std::min(v.size(), kHeaderWords + nc), 0.0F);
  }
  std::fill_n(kvec.begin(), std::min(kvec.size(), nc), 0.0F);
  return VectorFlashStatus::Failed;
}

// The point of the pure fluid FEED (its component COMPONENT), as pureFluidAnswered tells.
std::optional<VectorFlashStatus> pureFluidPoint(const StreamVector feed, std::span<float> vapWords,
                                                std::span<float> liqWords,
                                                std::span<float> watWords, std::span<float> kvec,
                                                std::size_t nc, std::size_t component,
                                                std::int32_t n, FlashType type, double rate,
                                                double t0, double p0) {
  const bool findsP = type.itpfix == kTemperatureGiven;
  const double tc = criticalConstant(problem::ComponentReal::CriticalTemperature, component);
  const double pc = criticalConstant(problem::ComponentReal::CriticalPressure, component);
  const PureState s{n, findsP, findsP ? t0 : p0};
  const double start = findsP ? p0 : t0;
  if (tc == 0.0 || pc == 0.0 || !(start > 0.0)) return std::nullopt;
  if (s.fixed >= (findsP ? tc : pc)) {
    sayBeyondCritical(findsP);
    return cleared(vapWords, liqWords, watWords, kvec, nc);
  }
  // Below its critical temperature the fluid is a liquid at its critical pressure; below its
  // critical pressure a vapour just below its critical temperature.
  Turn turn;
  const bool found = findsP ? bracketTurn(s, start, kLowestPressure, pc, turn)
                            : bracketTurn(s, start, kLowestTemperature, tc, turn);
  if (!found || !narrowTurn(s, turn)) return std::nullopt;
  // The answer: in a set whose K-values are its equation's, the point on the equation (the
  // route's flashes turn where their stability test's tolerance lets the other root take over,
  // 1e-5 of P beyond it); else the route's own flash on the feed's side. The incipient phase is
  // the feed on the other root.
  const StreamVector vap(vapWords), liq(liqWords), wat(watWords);
  double x = type.kind == kDewKind ? turn.vapour : turn.liquid;
  if (multiphase::answerCheckServes() && nc <= multiphase::kLda &&
      turnOnEquation(s, nc, component, x)) {
    if (!equationPhases(s, nc, component, type, x, rate, vap, liq, wat, kvec)) return std::nullopt;
  } else {
    if (sideAt(s, x) == Side::Neither) return std::nullopt;
    phaseVectors(problem::MainRecord(problem::SRPSET.set2), vap, liq, wat, kvec, nc, rate);
    kvec[component - 1] = 1.0F;
  }
  const auto finite = [nc](std::span<const float> v) {
    return std::all_of(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(std::min(v.size(), nc)),
                       [](float w) { return std::isfinite(w); });
  };
  if (!finite(kvec) || !plausiblePhases(feed, vap, liq, wat, nc) ||
      !plausiblePhaseProperties(vap, liq, wat, nc)) {
    return std::nullopt;
  }
  return VectorFlashStatus::Ok;
}

}  // namespace

std::size_t soleComponent(const StreamVector feed, std::size_t nc) {
  std::size_t sole = 0;
  for (std::size_t i = 1; i <= nc; ++i) {
    if (feed.amount(i) == 0.0F) continue;
    if (sole != 0) return 0;
    sole = i;
  }
  return sole;
}

bool pureFluidFeed(const StreamVector feed, std::size_t nc) {
  const std::int32_t decanted = problem::THCTL.idecnt;
  const bool freeWater = decanted >= 1 && static_cast<std::size_t>(decanted) <= nc &&
                         feed.amount(static_cast<std::size_t>(decanted)) != 0.0F;
  return soleComponent(feed, nc) != 0 && !freeWater;
}

void boilingSplit(double vfrac, StreamVector vap, StreamVector liq, StreamVector wat,
                  std::size_t nc) {
  const auto scale = [nc](StreamVector v, double share) {
    if (share < kOnePhase) {
      std::fill_n(v.words().begin(), std::min(v.words().size(), kHeaderWords + nc), 0.0F);
      return;
    }
    for (const std::size_t k : {kRate, kEnthalpy}) v(k) = static_cast<float>(v(k) * share);
    for (std::size_t i = 1; i <= nc; ++i) v.amount(i) = static_cast<float>(v.amount(i) * share);
  };
  liq(kTemperature) = vap(kTemperature);
  liq(kPressure) = vap(kPressure);
  scale(vap, vfrac);
  scale(liq, 1.0 - vfrac);
  std::fill_n(wat.words().begin(), std::min(wat.words().size(), kHeaderWords + nc), 0.0F);
}

bool pureFluidAnswered(const StreamVector feed, std::span<float> vapWords,
                       std::span<float> liqWords, std::span<float> watWords,
                       std::span<float> kvec, std::size_t nc, std::int32_t n, FlashType type,
                       double rate, double t0, double p0, VectorFlashStatus& status) {
  if (!(type.kind == kDewKind || type.kind == kBubbleKind) || !pureFluidFeed(feed, nc)) {
    return false;
  }
  const std::size_t component = soleComponent(feed, nc);
  const std::optional<VectorFlashStatus> s = pureFluidPoint(
      feed, vapWords, liqWords, watWords, kvec, nc, component, n, type, rate, t0, p0);
  if (!s) {
    cleared(vapWords, liqWords, watWords, kvec, nc);
    return false;
  }
  status = *s;
  return true;
}

}  // namespace api_flash
