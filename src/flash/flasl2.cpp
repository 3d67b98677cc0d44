// FLASL2: the robust flash at a fixed vapour fraction.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string_view>

#include "flash/diagnostic_switches.hpp"
#include "flash/empty_calls.hpp"
#include "flash/fixed_fraction.hpp"
#include "flash/fixed_fraction_internal.hpp"
#include "flash/flash_print.hpp"
#include "flash/flash_state.hpp"
#include "flash/parameter_values.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/run_options.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"

namespace flash {
namespace {

using namespace fixed_fraction;

constexpr double kPureFeed = 0.999999999999;
constexpr double kPureStartK = 3.975449e-31;
constexpr std::int32_t kTries = 6;
constexpr std::int32_t kThetaPasses = 100;
constexpr double kLnKLimit = 70.0;
// Pressure steps: the base step DP (P / 200 above 100000 kPa, else 500 kPa) and the
// ratio limits of one pass.
constexpr double kLargePressure = 100000.0, kBaseStep = 500.0, kBaseShare = 200.0;
constexpr double kMinRatio = 0.623, kMaxRatio = 1.5797788309636651;
// Temperature steps.
constexpr double kFallbackStep = 50.0;
constexpr double kLowSum = 0.1, kHighSum = 100.0;
// The pure-component secant search.
constexpr double kPureTolerance = 2e-7;
constexpr double kDewNudge = 1.000000001, kBubbleNudge = 0.999999999;
constexpr double kPressureDvmax = 10000.0, kTemperatureDvmax = 1.0;
// K-values at least this close to each other (smallest over largest) are one phase.
constexpr double kSameK = 0.999;
constexpr double kMixtureOscillation = 1e-6, kPureOscillation = 1e-7;
// A start pressure above this is cut by 1000 on a restart rather than by 100.
constexpr double kRestartHigh = 1e10;

// How a try ends.
enum class TryEnd { Solved, Over, Unsolvable, Failed };

struct Call {
  std::int32_t iout, ncomp, nc, idebug, itpfix, kdrv, klle;
  std::span<const double> z;
  std::span<double> x, y, k, wlnk, wslp;
  double &t, &p, &fliqhc, &zv, &zl;
  double v, l, x0, dp;
  bool pressureSearch;
  std::int32_t pure;  // 0-based component of a pure feed, -1 for a mixture
  std::int32_t thetaFailures = 0;
  std::size_t n() const { return static_cast<std::size_t>(std::max(nc, 0)); }
  std::size_t nk() const { return static_cast<std::size_t>(std::max(ncomp, 0)); }
};

void warn(std::int32_t idebug, const char* format, auto... values) {
  if (idebug <= 0) return;
  std::array<char, 131> line{};
  const int length = std::snprintf(line.data(), line.size(), format, values...);
  OTHIST(0, std::string_view(line.data(), line.size() - 1),
         std::clamp(length, 0, static_cast<int>(line.size() - 1)));
}

// The critical constant KIND of component PURE (0-based) from the set's parameters, else
// from the component table when the set gives LOWEST or less.
double critical(std::int32_t pure, ParameterKind kind, double lowest) {
  std::array<std::int32_t, parameterrequest::kWords> rec{};
  rec[parameterrequest::kMethodSet - 1] = problem::THCTL.currentSet;
  rec[parameterrequest::kComponents - 1] = (pure + 1) * (parameterrequest::kComponentScale + 1);
  rec[parameterrequest::kKind - 1] = static_cast<std::int32_t>(kind);
  double value = 0.0;
  std::int32_t d3 = 0, d4 = 0, d5 = 0, ndig = 0;
  PARVAL(rec, value, d3, d4, d5, ndig);
  if (value > lowest) return value;
  const std::int32_t sector = problem::COPTRS.realSector(
      kind == ParameterKind::CriticalTemperature ? problem::ComponentReal::CriticalTemperature
                                                 : problem::ComponentReal::CriticalPressure);
  return storage::CORSTO.real(sector + pure + 1);
}

// The K-values of the fit at the iterated value X.
void fromFit(Call& c, double x) {
  const double g = c.pressureSearch ? std::log(x) : 1.0 / x;
  for (std::size_t i = 0; i < c.nk(); ++i) {
    c.k[i] = std::exp(std::clamp(c.wlnk[i] + c.wslp[i] * g, -kLnKLimit, kLnKLimit));
  }
}

// Item 6: a mixture's converged point is refused on a bound or with K-values all alike.
bool accepted(const Call& c) {
  if (c.pressureSearch ? (c.p <= kMinPTest || c.p >= kMaxPTest)
                       : (c.t <= kMinTTest || c.t >= kMaxTTest)) {
    return false;
  }
  double kmin = 1e300, kmax = 0.0;
  std::int32_t present = 0;
  for (std::size_t i = 0; i < c.n(); ++i) {
    if (!(c.z[i] > 0.0)) continue;
    ++present;
    kmin = std::min(kmin, c.k[i]);
    kmax = std::max(kmax, c.k[i]);
  }
  if (present >= 2 && kmax > 0.0 && kmin / kmax >= kSameK) {
    if (c.idebug > 0) writef(c.iout, " ALL KVALUES ARE THE \"SAME\"");
    return false;
  }
  return true;
}

// The moves of a pure feed's saturation search; returns true when converged.
struct PureSearch {
  std::array<double, 3> fs{}, xs{};
  double dt = 0.0;
};

void nudge(Call& c) {
  if (c.v >= 1.0) (c.pressureSearch ? c.p : c.t) *= c.pressureSearch ? kBubbleNudge : kDewNudge;
  if (c.v <= 0.0) (c.pressureSearch ? c.p : c.t) *= c.pressureSearch ? kDewNudge : kBubbleNudge;
}

bool pureStep(Call& c, PureSearch& s, std::int32_t pass) {
  const double kp = c.k[static_cast<std::size_t>(c.pure)];
  const double f = kp - 1.0;
  const auto converged = [&] {
    return std::abs(f) <= kPureTolerance &&
           (c.pressureSearch || std::abs(s.dt / c.t) / 100.0 <= kPureTolerance);
  };
  if (converged()) {
    nudge(c);
    return true;
  }
  double& x = c.pressureSearch ? c.p : c.t;
  const double old = x;
  if (pass == 1) {
    const double r = std::abs(f) / kp;
    double step = 0.0;
    if (c.pressureSearch) {
      step = r < 1e-05 ? 0.01 : r < 0.001 ? 0.05 : r < 0.1 ? 0.2 : 0.5;
    } else {
      step = r <= kPureTolerance ? 1.98e-05
             : r < 1e-05         ? 0.0002
             : r < 0.001         ? 0.002
             : r < 0.1           ? 0.02
                                 : 0.2;
    }
    s.fs[0] = kp > 0.0 ? std::log(kp) : kAbsentLnK;
    s.xs[0] = 1.0 / x;
    x *= f <= 0.0 ? 1.0 + step : 1.0 - step;
  } else {
    // The secant on ln K against the reciprocal of the iterated variable.
    const double cap = c.pressureSearch ? kMaxPTest : kMaxTTest;
    const double reciprocal = 1.0 / std::min(x, cap);
    double dx = 0.0;
    services::XEXTRP(pass, kp > 0.0 ? std::log(kp) : kAbsentLnK, reciprocal, s.fs, s.xs,
                     c.pressureSearch ? kPressureDvmax : kTemperatureDvmax, dx);
    const double next = reciprocal + dx;
    x = next <= 0.0 ? cap : 1.0 / next;
  }
  x = c.pressureSearch ? std::clamp(x, kMinP, kMaxP) : std::clamp(x, kMinT, kMaxT);
  if (!c.pressureSearch) {
    s.dt = x - old;
    if (pass >= 2 && converged()) {
      nudge(c);
      return true;
    }
  }
  return false;
}

// One try of up to 100 passes from the current K-values: the phases of the split, rigorous
// K-values with the derivative of the iterated variable, and the new temperature or
// pressure, from the pure component's secant search or from THETA2's fit of ln K for a
// mixture.
class Try {
 public:
  explicit Try(Call& c)
      : c_(c), history_(c.pressureSearch ? c.p : c.t), d_(derivativeView(c.itpfix, c.nc)) {
    pure_.dt = 100.0 * c.t;
  }
  TryEnd run();

 private:
  // What a pass leaves to do: the next pass from NEXT, or the end of the try.
  struct Step {
    std::optional<TryEnd> end;
    double next = 0.0;
  };
  void compositions();
  void rigorousK(std::int32_t pass);
  Step mixtureStep(std::int32_t pass);
  Step pressureStep(std::int32_t pass, double xnew, bool thetaFailed);
  Step temperatureStep(std::int32_t pass, double xnew, bool thetaFailed);

  Call& c_;
  History history_;
  PureSearch pure_;
  const storage::RealView d_;
  double sx_ = 0.0, sy_ = 0.0;  // sums of the liquid and vapour of the split
};

TryEnd Try::run() {
  for (std::int32_t pass = 1; pass <= kPassLimit; ++pass) {
    compositions();
    rigorousK(pass);
    Step step;
    if (c_.pure >= 0) {
      if (pureStep(c_, pure_, pass)) return TryEnd::Solved;
      step.next = c_.pressureSearch ? c_.p : c_.t;
    } else {
      step = mixtureStep(pass);
      if (step.end) return *step.end;
    }
    // The two-cycle test.
    const double tolerance = c_.pure >= 0 ? kPureOscillation : kMixtureOscillation;
    if (history_.oscillates(pass, step.next, tolerance)) {
      if (c_.idebug > 0) writef(c_.iout, " \"EXACT\" OSCILLATION");
      return TryEnd::Over;
    }
  }
  return TryEnd::Over;
}

// The liquid and vapour of a mixture's split at the current K-values: x = z / (K V + L),
// or z / K at the dew point; y = K x.
void Try::compositions() {
  sx_ = 0.0;
  sy_ = 0.0;
  if (c_.pure >= 0) return;
  for (std::size_t i = 0; i < c_.n(); ++i) {
    if (c_.z[i] > 0.0) {
      c_.x[i] = c_.v >= 1.0 ? c_.z[i] / std::max(c_.k[i], kMinDewK)
                            : c_.z[i] / std::max(c_.k[i] * c_.v + c_.l, kMinDenominator);
      c_.y[i] = c_.k[i] * c_.x[i];
    } else {
      c_.x[i] = 0.0;
      c_.y[i] = 0.0;
    }
    sx_ += c_.x[i];
    sy_ += c_.y[i];
  }
}

// Rigorous K-values and the derivative of the iterated variable (all derivatives for the
// pressure of a mixture).
void Try::rigorousK(std::int32_t pass) {
  const std::int32_t request = c_.pressureSearch && c_.pure < 0 ? kAllDerivatives : kDerivatives;
  kvalues(c_.ncomp, c_.nc, c_.y, c_.x, c_.k, c_.t, c_.p, c_.zv, c_.zl, request, kRigorousOption,
          c_.klle);
  if (c_.idebug > 2) {
    writef(c_.iout, " ITER=%4d T=%14.6E P=%14.6E", pass, c_.t, c_.p);
    for (std::size_t i = 0; i < c_.n(); ++i) {
      writef(c_.iout, " %4zu %14.6E %14.6E %14.6E %14.6E %14.6E", i + 1, c_.z[i], c_.y[i], c_.x[i],
             c_.k[i], d_[i]);
    }
  }
}

// A mixture's pass: THETA2 fits ln K against the iterated variable and gives its new value.
// Without any derivative the state cannot be solved.
Try::Step Try::mixtureStep(std::int32_t pass) {
  bool anyDerivative = false;
  for (std::size_t i = 0; i < c_.n() && !anyDerivative; ++i) anyDerivative = d_[i] != 0.0;
  if (!anyDerivative) return {TryEnd::Unsolvable};
  std::int32_t iter = 0, ierr = 0;
  double xnew = 0.0;
  THETA2(c_.idebug, c_.iout, methods::THDXCH.temperatureStepSmall,
         methods::THDXCH.pressureToleranceSmall, c_.itpfix, c_.nc, c_.z, c_.v, c_.t, c_.p, c_.k, d_,
         c_.wlnk, c_.wslp, kThetaPasses, iter, ierr, xnew);
  if (ierr != 0) {
    ++c_.thetaFailures;
    warn(c_.idebug, "** WARNING - FLASL2 AT ITER%4d THETA2 FAILED -%4d", pass, iter);
  }
  return c_.pressureSearch ? pressureStep(pass, xnew, ierr != 0)
                           : temperatureStep(pass, xnew, ierr != 0);
}

// The pressure of a mixture: the fit's pressure (half a base step when the fit failed), its
// ratio to the current one kept within limits; converged on a small unlimited step.
Try::Step Try::pressureStep(std::int32_t pass, double xnew, bool thetaFailed) {
  const bool dew = c_.v > 0.5;
  if (thetaFailed) xnew = dew ? c_.p - c_.dp / 2.0 : c_.p + c_.dp / 2.0;
  const double ratio = xnew / c_.p;
  const bool marked = !(ratio >= kMinRatio && ratio <= kMaxRatio);
  const double target = marked ? c_.p * std::clamp(ratio, kMinRatio, kMaxRatio) : xnew;
  double step = target - c_.p;
  if (marked && step == 0.0) {
    if (c_.idebug > 0) {
      writef(c_.iout, " ** ALL KVALUES ARE \"LOW\" ; PSTEP=0.0 .. RESET PSTEP **");
    }
    step = kMinPTest - c_.p;
  }
  if (c_.idebug > 0) writef(c_.iout, " FLASL2 P=%14.6E STEP=%14.6E", c_.p, step);
  if (!marked && pass >= 2 && std::abs(step / c_.p) < methods::THDXCH.pressureTolerance) {
    if (thetaFailed) return {TryEnd::Over};
    return {accepted(c_) ? TryEnd::Solved : TryEnd::Over};
  }
  c_.p = boundPressure(c_.p + step);
  if (c_.p != xnew) fromFit(c_, c_.p);
  return {std::nullopt, c_.p};
}

// The temperature of a mixture: the fit's temperature (a fixed step when the fit failed),
// the step at most 100 K; converged on a small unlimited step.
Try::Step Try::temperatureStep(std::int32_t pass, double xnew, bool thetaFailed) {
  const bool dew = c_.v > 0.5;
  double step = 0.0;
  if (thetaFailed) {
    // Sums of the split far from one mean the state is lost: the first time the try goes
    // back to its start, after that it fails.
    const bool sane = sx_ > kLowSum && sx_ < kHighSum && sy_ > kLowSum && sy_ < kHighSum;
    if (c_.thetaFailures == 1) {
      if (sane) {
        step = dew ? kFallbackStep : -kFallbackStep;
      } else {
        c_.t = c_.x0;
        step = dew ? -kFallbackStep : kFallbackStep;
      }
    } else {
      if (!sane) return {TryEnd::Failed};
      step = dew ? -kFallbackStep : kFallbackStep;
    }
  } else {
    step = xnew - c_.t;
  }
  const bool marked = !(std::abs(step) <= kTemperatureStepLimit);
  if (marked) step = std::copysign(kTemperatureStepLimit, step);
  if (c_.idebug > 0) writef(c_.iout, " FLASL2 T=%14.6E STEP=%14.6E", c_.t, step);
  if (!marked && pass >= 2 && std::abs(step) < methods::THDXCH.temperatureStep) {
    return {accepted(c_) ? TryEnd::Solved : TryEnd::Over};
  }
  c_.t = boundTemperature(c_.t + step);
  if (c_.t != xnew) fromFit(c_, c_.t);
  return {std::nullopt, c_.t};
}

// Item 2 for a pure feed: its phases, its start K-values and the critical refusals. False
// when the state lies above the critical point.
bool startPure(Call& c) {
  std::fill(c.x.begin(), c.x.begin() + static_cast<std::ptrdiff_t>(c.n()), 0.0);
  std::fill(c.y.begin(), c.y.begin() + static_cast<std::ptrdiff_t>(c.n()), 0.0);
  const auto p = static_cast<std::size_t>(c.pure);
  c.x[p] = 1.0;
  c.y[p] = 1.0;
  std::fill(c.k.begin(), c.k.begin() + static_cast<std::ptrdiff_t>(c.nk()), kPureStartK);
  const double tc = critical(c.pure, ParameterKind::CriticalTemperature, kMinT);
  const double pc = critical(c.pure, ParameterKind::CriticalPressure, kMinP);
  if (c.pressureSearch) {
    if (tc > kMinT && c.t >= tc) {
      if (c.idebug > 0) writef(c.iout, " *** PURE COMPONENT TEMPERATURE IS ABOVE CRITICAL ***");
      return false;
    }
    if (pc > kMinP && pc <= c.p) c.p = 0.9 * pc;
  } else {
    if (pc > kMinP && c.p >= pc) {
      if (c.idebug > 0) writef(c.iout, " *** PURE COMPONENT PRESSURE IS ABOVE CRITICAL ***");
      return false;
    }
    if (tc > kMinT && tc <= c.t) c.t = 0.9 * tc;
  }
  return true;
}

// The start pressures of the tries of a mixture's pressure and the pressures they ended at.
class StartPressures {
 public:
  void begin(std::int32_t attempt, double p) { starts_[index(attempt)] = p; }

  // After try ATTEMPT ended at P, the start of the next try in P: 100 times the last start
  // when the try went down, else a hundredth of it (a thousandth after a start above 1e10).
  // False, and P left alone, when the tries so far ended on both sides of their starts.
  bool next(std::int32_t attempt, double& p, const Call& c) {
    ends_[index(attempt)] = p;
    bool above = false, below = false;
    for (std::int32_t i = 0; i <= attempt; ++i) {
      (ends_[index(i)] > starts_[index(i)] ? above : below) = true;
    }
    if (above && below) return false;
    const double start = starts_[index(attempt)];
    p = p <= start ? start * 100.0 : (starts_[0] > kRestartHigh ? start / 1000.0 : start / 100.0);
    p = std::clamp(p, kMinP, kMaxP);
    if (c.idebug > 0) {
      writef(c.iout, " *** RESETTING STARTING PRESSURE ... KPRTRY=%3d P=%14.6E", attempt + 2, p);
      for (std::int32_t i = 0; i <= attempt; ++i) {
        writef(c.iout, " %4d %14.6E %14.6E", i + 1, starts_[index(i)], ends_[index(i)]);
      }
    }
    return true;
  }

 private:
  static std::size_t index(std::int32_t attempt) { return static_cast<std::size_t>(attempt); }
  std::array<double, kTries> starts_{}, ends_{};
};

// The warnings of a call in which THETA2 failed: the held fraction, the feed and K-values of
// the components present, and the final T and P.
void warnThetaFailures(const Call& c, double fvapor) {
  warn(c.idebug, "** WARNING - LEAVING FLASL2 - FVAPOR=%14.6E", fvapor);
  for (std::size_t i = 0; i < c.n(); ++i) {
    if (c.z[i] > 0.0) {
      warn(c.idebug, "** WARNING - FLASL2 - COMP,FEED,KVALUE=%4zu %14.6E %14.6E", i + 1, c.z[i],
           c.k[i]);
    }
  }
  warn(c.idebug, "** WARNING - FLASL2 - T=%14.6E P=%14.6E", c.t, c.p);
}

}  // namespace

void FLASL2(std::int32_t iout, std::int32_t ncomp, std::int32_t nc, std::int32_t idebug,
            std::int32_t itpfix, std::int32_t& iffail, std::int32_t kdrv, std::span<const double> z,
            std::span<double> x, std::span<double> y, std::span<double> k, double& t, double& p,
            double& ftotlq, double& fliqhc, double& fwater, double fvapor, double& zv, double& zl,
            std::int32_t klle, std::span<double> wlnk, std::span<double> wslp) {
  // 1. Set-up.
  const std::int32_t printLevel = services::GDPOPT.diagnosticSwitch(kFlashPrintSwitch);
  const std::int64_t callsAtEntry = kvalueCalls();
  if (idebug > 0) writef(iout, " ENTERED FLASL2 - T=%14.6E P=%14.6E FVAPOR=%14.6E", t, p, fvapor);
  fwater = 0.0;
  const bool pressureSearch = itpfix == static_cast<std::int32_t>(FixedVariable::Temperature);
  Call c{iout,
         ncomp,
         nc,
         idebug,
         itpfix,
         kdrv,
         klle,
         z,
         x,
         y,
         k,
         wlnk,
         wslp,
         t,
         p,
         fliqhc,
         zv,
         zl,
         fvapor,
         1.0 - fvapor,
         pressureSearch ? p : t,
         p > kLargePressure ? p / kBaseShare : kBaseStep,
         pressureSearch,
         -1};
  if (idebug == 2) {
    for (std::size_t i = 0; i < c.n(); ++i) writef(iout, " FEED %4zu %14.6E", i + 1, z[i]);
  }

  // 2. A pure feed or a mixture.
  for (std::size_t i = 0; i < c.n() && c.pure < 0; ++i) {
    if (z[i] > kPureFeed) c.pure = static_cast<std::int32_t>(i);
  }
  if (idebug > 0) {
    if (c.pure >= 0)
      writef(iout, " PUREPC=%4d", c.pure + 1);
    else
      writef(iout, " IMPURE=");
  }
  bool storedK = false;
  std::int32_t outcome = 0;
  if (c.pure < 0) {
    storedK = storedStart(ncomp, k);
  } else if (!startPure(c)) {
    outcome = kFixedFractionUnsolvable;
  }

  // 3. and 4. The tries.
  StartPressures starts;
  for (std::int32_t attempt = 0; attempt < kTries && outcome == 0; ++attempt) {
    if (attempt > 0 || (!storedK && c.pure < 0)) {
      // A phase without a composition is evaluated at the feed (as in FLASL1's start).
      kvalues(ncomp, nc, phaseOrFeed(nc, y, z), phaseOrFeed(nc, x, z), k, t, p, zv, zl, kdrv,
              kStartOption, klle);
    }
    ftotlq = c.l;
    fliqhc = c.l;
    starts.begin(attempt, p);
    const TryEnd end = Try(c).run();
    if (end == TryEnd::Solved) break;
    if (end == TryEnd::Unsolvable) {
      outcome = kFixedFractionUnsolvable;
      break;
    }
    if (end == TryEnd::Failed || !pressureSearch || c.pure >= 0 || attempt == kTries - 1 ||
        !starts.next(attempt, p, c)) {
      outcome = kFixedFractionFailed;
      break;
    }
  }

  // 5. Exit.
  if (outcome != 0) {
    iffail = outcome;
    (pressureSearch ? p : t) = c.x0;
  }
  storeOnExit(t, p, fliqhc, 0.0, ftotlq, fvapor, ncomp, k);
  if (idebug > 0) writef(iout, " LEAVING FLASL2 - IFFAIL=%3d T=%14.6E P=%14.6E", iffail, t, p);
  if (c.thetaFailures > 0) warnThetaFailures(c, fvapor);
  if (printLevel >= 3) {
    writef(iout, "   LEAVE FLASL2- KCALCS=%8lld T=%14.6E P=%14.6E FLIQHC=%14.6E",
           static_cast<long long>(kvalueCalls() - callsAtEntry), t, p, fliqhc);
  }
}

}  // namespace flash
