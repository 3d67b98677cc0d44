// The check of a free-water answer on the free-water model's own basis.
#include "flash/multiphase/free_water_check.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "flash/algorithms.hpp"
#include "flash/multiphase/answer_check.hpp"
#include "problem/problem.hpp"

namespace multiphase {
namespace {

// The water fractions against the set's water words: relative, with an absolute floor for
// water words near zero.
constexpr double kWaterRelative = 1.0e-3;
constexpr double kWaterAbsolute = 1.0e-9;
// The largest water fraction of a vapour whose hydrocarbons the check evaluates: their partial
// pressure stays a positive share of P.
constexpr double kDriestShare = 1.0e-6;

AnswerCheck waterRefuted(double excess, std::size_t water, std::size_t phase) {
  AnswerCheck c;
  c.verdict = AnswerVerdict::Unstable;
  c.waterSide = true;
  c.phase = phase;
  c.tm = -excess;
  c.trial[water] = 1.0;
  return c;
}

}  // namespace

bool dropFreeWaterTracePhases(flash::SplitState& s) {
  std::array<double*, 3> amounts{&s.FVAPOR, &s.FLIQHC, &s.FWATER};
  double* largest = *std::max_element(amounts.begin(), amounts.end(),
                                      [](const double* x, const double* y) { return *x < *y; });
  if (!(*largest > kFreeWaterNoPhase)) return false;
  bool dropped = false;
  for (double* amount : amounts) {
    if (*amount > 0.0 && *amount <= kFreeWaterNoPhase) {
      *largest += *amount;
      *amount = 0.0;
      dropped = true;
    }
  }
  if (dropped) s.FTOTLQ = s.FLIQHC + s.FWATER;
  return dropped;
}

AnswerCheck judgeFreeWaterAnswer(const flash::IsothermalFlash& a) {
  AnswerCheck out;
  const std::int32_t idecnt = problem::THCTL.idecnt;
  const std::size_t n = static_cast<std::size_t>(std::clamp(a.NCOMP, 0, kStabilityComponents));
  if (idecnt < 1 || static_cast<std::size_t>(idecnt) > n) return out;
  const std::size_t w = static_cast<std::size_t>(idecnt - 1);
  const flash::SplitState& s = *a.state;
  const double t = s.T, p = s.P;
  // A phase of no more than rounding's share of the feed is no phase: it is judged absent.
  const auto held = [](double amount) { return amount > kFreeWaterNoPhase ? amount : 0.0; };
  const double fv = held(s.FVAPOR), fl = held(s.FLIQHC), fw = held(s.FWATER);
  // Phase indices of the check: vapour, hydrocarbon liquid, water.
  constexpr std::size_t kVapour = 0, kLiquid = 1, kWaterPhase = 2;

  // 1. The balance.
  double total = 0.0;
  for (std::size_t i = 0; i < n; ++i) total += a.Z[i];
  if (!(total > 0.0) || !std::isfinite(total)) {
    out.verdict = AnswerVerdict::Fault;
    return out;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const double inPhases =
        (fv > 0.0 ? fv * a.Y[i] : 0.0) + (fl > 0.0 ? fl * a.X[i] : 0.0) + (i == w ? fw : 0.0);
    const double miss = std::abs(inPhases - a.Z[i] / total);
    if (!(miss <= flash::kAnswerBalance)) return waterRefuted(miss, w, kWaterPhase);
  }

  // 2. The water side: saturated beside free water, at most saturated without it.
  const double ywd = problem::THCTL.ywd, xwd = problem::THCTL.xwd;
  const auto allowed = [](double word) { return kWaterRelative * std::abs(word) + kWaterAbsolute; };
  const double yw = a.Y[w], xw = a.X[w];
  if (fw > 0.0) {
    if (fv > 0.0 && std::abs(yw - ywd) > allowed(ywd)) {
      return waterRefuted(std::abs(yw - ywd) / std::max(ywd, kWaterAbsolute), w, kVapour);
    }
    if (fl > 0.0 && std::abs(xw - xwd) > allowed(xwd)) {
      return waterRefuted(std::abs(xw - xwd) / std::max(xwd, kWaterAbsolute), w, kLiquid);
    }
  } else {
    if (fv > 0.0 && yw - ywd > allowed(ywd)) {
      return waterRefuted((yw - ywd) / std::max(ywd, kWaterAbsolute), w, kVapour);
    }
    if (fl > 0.0 && xw - xwd > allowed(xwd)) {
      return waterRefuted((xw - xwd) / std::max(xwd, kWaterAbsolute), w, kLiquid);
    }
  }

  // 3. The hydrocarbon phases on the free-water basis.
  if (problem::THCTL.waterOption == problem::kFreeWaterBesideEquilibrium) return out;
  const auto dry = [](double water) { return 1.0 - std::clamp(water, 0.0, 1.0 - kDriestShare); };
  const auto partial = [p, &dry](double water) { return p * dry(water); };
  // A vapour that forms beside the answer holds the water of the answer's vapour, the
  // saturated fraction beside free water, or that of the liquid's water by the water K-value
  // YWD/XWD; a liquid likewise the answer's liquid's, XWD beside free water, or the vapour's.
  double vapourWater = ywd, liquidWater = xwd;
  if (fv > 0.0) {
    vapourWater = yw;
  } else if (!(fw > 0.0) && fl > 0.0 && xwd > 0.0) {
    vapourWater = std::min(ywd, xw * ywd / xwd);
  }
  if (fl > 0.0) {
    liquidWater = xw;
  } else if (!(fw > 0.0) && fv > 0.0 && ywd > 0.0) {
    liquidWater = std::min(xwd, yw * xwd / ywd);
  }
  const std::array<AnswerPhase, 2> phases{
      AnswerPhase{a.Y.first(n), fv, partial(yw), kVapourOnly, dry(yw)},
      AnswerPhase{a.X.first(n), fl, p, kLiquidOnly, dry(xw)}};
  AnswerBasis basis;
  basis.excluded = static_cast<std::int32_t>(w);
  basis.vapourPressure = partial(vapourWater);
  basis.liquidShare = dry(liquidWater);
  return checkAnswer(a.NCOMP, t, p, phases, basis);
}

}  // namespace multiphase
