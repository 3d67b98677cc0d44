// Whether a free-water answer stands on the free-water model's own basis: the balance, the
// water side against the set's saturated water words, then the hydrocarbon phases by the
// answer check with water left out.
#include "flash/multiphase/free_water_check.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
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

// A free-water answer as the check reads it: the flash A of N components whose water is
// component W (0-based), and its phases' amounts, a phase of no more than rounding's share of
// the feed judged absent (0).
struct FreeWaterAnswer {
  FreeWaterAnswer(const flash::IsothermalFlash& answer, std::size_t components, std::size_t water)
      : a(answer),
        n(components),
        w(water),
        fv(held(answer.state->FVAPOR)),
        fl(held(answer.state->FLIQHC)),
        fw(held(answer.state->FWATER)) {}

  static double held(double amount) { return amount > kFreeWaterNoPhase ? amount : 0.0; }

  const flash::IsothermalFlash& a;
  const std::size_t n, w;
  const double fv, fl, fw;
};

// Phase indices of the check: vapour, hydrocarbon liquid, water.
constexpr std::size_t kFreeWaterVapour = 0, kFreeWaterLiquid = 1, kFreeWaterPhase = 2;

// A refutation where a component misses its balance over the three phases by more than
// kAnswerBalance of the feed (a Fault where the feed sums to no positive number).
std::optional<AnswerCheck> balanceRefutes(const FreeWaterAnswer& f) {
  const flash::IsothermalFlash& a = f.a;
  double total = 0.0;
  for (std::size_t i = 0; i < f.n; ++i) total += a.Z[i];
  if (!(total > 0.0) || !std::isfinite(total)) {
    AnswerCheck out;
    out.verdict = AnswerVerdict::Fault;
    return out;
  }
  for (std::size_t i = 0; i < f.n; ++i) {
    const double inPhases = (f.fv > 0.0 ? f.fv * a.Y[i] : 0.0) +
                            (f.fl > 0.0 ? f.fl * a.X[i] : 0.0) + (i == f.w ? f.fw : 0.0);
    const double miss = std::abs(inPhases - a.Z[i] / total);
    if (!(miss <= flash::kAnswerBalance)) return waterRefuted(miss, f.w, kFreeWaterPhase);
  }
  return std::nullopt;
}

// A refutation where the water side does not hold: beside free water the vapour and the
// hydrocarbon liquid hold the set's saturated fractions YWD and XWD, without it neither holds
// more (tm the relative excess).
std::optional<AnswerCheck> waterSideRefutes(const FreeWaterAnswer& f) {
  const double ywd = problem::THCTL.ywd, xwd = problem::THCTL.xwd;
  const auto allowed = [](double word) { return kWaterRelative * std::abs(word) + kWaterAbsolute; };
  const double yw = f.a.Y[f.w], xw = f.a.X[f.w];
  if (f.fw > 0.0) {
    if (f.fv > 0.0 && std::abs(yw - ywd) > allowed(ywd)) {
      return waterRefuted(std::abs(yw - ywd) / std::max(ywd, kWaterAbsolute), f.w,
                          kFreeWaterVapour);
    }
    if (f.fl > 0.0 && std::abs(xw - xwd) > allowed(xwd)) {
      return waterRefuted(std::abs(xw - xwd) / std::max(xwd, kWaterAbsolute), f.w,
                          kFreeWaterLiquid);
    }
  } else {
    if (f.fv > 0.0 && yw - ywd > allowed(ywd)) {
      return waterRefuted((yw - ywd) / std::max(ywd, kWaterAbsolute), f.w, kFreeWaterVapour);
    }
    if (f.fl > 0.0 && xw - xwd > allowed(xwd)) {
      return waterRefuted((xw - xwd) / std::max(xwd, kWaterAbsolute), f.w, kFreeWaterLiquid);
    }
  }
  return std::nullopt;
}

// The hydrocarbon phases of the answer judged by checkAnswer on the free-water basis.
AnswerCheck hydrocarbonPhasesCheck(const FreeWaterAnswer& f) {
  const flash::IsothermalFlash& a = f.a;
  const double t = a.state->T, p = a.state->P;
  const double ywd = problem::THCTL.ywd, xwd = problem::THCTL.xwd;
  const double yw = a.Y[f.w], xw = a.X[f.w];
  const auto dry = [](double water) { return 1.0 - std::clamp(water, 0.0, 1.0 - kDriestShare); };
  const auto partial = [p, &dry](double water) { return p * dry(water); };
  // A vapour that forms beside the answer holds the water of the answer's vapour, the
  // saturated fraction beside free water, or that of the liquid's water by the water K-value
  // YWD/XWD; a liquid likewise the answer's liquid's, XWD beside free water, or the vapour's.
  double vapourWater = ywd, liquidWater = xwd;
  if (f.fv > 0.0) {
    vapourWater = yw;
  } else if (!(f.fw > 0.0) && f.fl > 0.0 && xwd > 0.0) {
    vapourWater = std::min(ywd, xw * ywd / xwd);
  }
  if (f.fl > 0.0) {
    liquidWater = xw;
  } else if (!(f.fw > 0.0) && f.fv > 0.0 && ywd > 0.0) {
    liquidWater = std::min(xwd, yw * xwd / ywd);
  }
  const std::array<AnswerPhase, 2> phases{
      AnswerPhase{a.Y.first(f.n), f.fv, partial(yw), kVapourOnly, dry(yw)},
      AnswerPhase{a.X.first(f.n), f.fl, p, kLiquidOnly, dry(xw)}};
  AnswerBasis basis;
  basis.excluded = static_cast<std::int32_t>(f.w);
  basis.vapourPressure = partial(vapourWater);
  basis.liquidShare = dry(liquidWater);
  return checkAnswer(a.NCOMP, t, p, phases, basis);
}

}  // namespace

AnswerCheck checkFreeWaterAnswer(const flash::IsothermalFlash& a) {
  const auto replaced = currentAnswerJudges().freeWater;
  return replaced != nullptr ? replaced(a) : judgeFreeWaterAnswer(a);
}

AnswerJudges ownAnswerJudges() { return {&judgeAnswer, &judgeFreeWaterAnswer}; }

bool hydrocarbonsSplitAsLiquids(std::int32_t n, double t, double p, std::span<const double> x,
                                std::size_t w) {
  return hydrocarbonsAsLiquidsCheck(n, t, p, x, w).verdict == AnswerVerdict::Unstable;
}

AnswerCheck hydrocarbonsAsLiquidsCheck(std::int32_t n, double t, double p,
                                       std::span<const double> x, std::size_t w) {
  const std::array<AnswerPhase, 1> liquid{AnswerPhase{x, 1.0, p, kLiquidOnly, 1.0}};
  AnswerBasis asLiquids;
  asLiquids.excluded = static_cast<std::int32_t>(w);
  return checkAnswer(n, t, p, liquid, asLiquids);
}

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
  const std::int32_t idecnt = problem::THCTL.idecnt;
  const std::size_t n = static_cast<std::size_t>(std::clamp(a.NCOMP, 0, kStabilityComponents));
  if (idecnt < 1 || static_cast<std::size_t>(idecnt) > n) return AnswerCheck{};
  const FreeWaterAnswer f(a, n, static_cast<std::size_t>(idecnt - 1));
  // 1. The balance.
  if (const std::optional<AnswerCheck> c = balanceRefutes(f)) return *c;
  // 2. The water side: saturated beside free water, at most saturated without it.
  if (const std::optional<AnswerCheck> c = waterSideRefutes(f)) return *c;
  // 3. The hydrocarbon phases on the free-water basis.
  if (problem::THCTL.waterOption == problem::kFreeWaterBesideEquilibrium) return AnswerCheck{};
  return hydrocarbonPhasesCheck(f);
}

}  // namespace multiphase
