// The outer iteration of the general flash: the passes after each residual, the march and
// the bracketed search on temperature, pressure or a held fraction, the switches between
// them, the single-phase path and the check of a converged solution.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "flash/flash_print.hpp"
#include "flash/flash_state.hpp"
#include "flash/general_flash_run.hpp"
#include "flash/temperature_trials.hpp"
#include "storage/storage.hpp"

namespace flash::general {

// Runs options 2 to 4 to their end. Returns false when the exit's final checks are to be
// skipped (range failures).
bool Run::iterate() {
  beginTemperatureTrials();
  if (option_ == Option::Isothermal) return true;
  if (option_ == Option::Fraction || option_ == Option::Held) {
    if (option_ == Option::Fraction && sptolEntry_ != 0.0) {
      if (sptolEntry_ > 0.0) {
        g_.GTOL = sptolEntry_;
      } else {
        g_.GTOL = g_.SPVALU == 0.0 ? std::abs(sptolEntry_) : std::abs(sptolEntry_ / g_.SPVALU);
      }
    }
    FLSTAT.IHVDAT() = ihvdatEntry_;
    const std::int32_t jerr = fractionFlash();
    if (option_ == Option::Fraction) {
      // The fraction flash's own outcome is the call's (3, a bracket closed on a large
      // function, is reported as a failure).
      if (jerr != kFlashSolved) g_.JERR = kFlashFailed;
      bookkeeping();
      return true;
    }
    if (jerr != kFlashSolved && jerr != 3) {
      g_.JERR = kFlashFailed;
      return true;
    }
    bookkeeping();
  }
  evaluate();
  for (;;) {
    // The outer passes of one call are bounded, whatever switches between temperature or
    // pressure and fraction iterations happen on the way.
    if (++passes_ > kPassLimit) {
      g_.JERR = kFlashFailed;
      return true;
    }
    const Pass p = pass();
    if (p == Pass::OutOfRange) {
      g_.JERR = kFlashFailed;
      return false;
    }
    if (p == Pass::Failed) {
      g_.JERR = kFlashFailed;
      return true;
    }
    if (p == Pass::Converged && checkPass()) return true;
  }
}

// The convergence test of a pass.
bool Run::converged(double f) {
  bool ok = notcnv_ == 0;
  if (ok && !bestSet_) {
    bestSet_ = true;
    bestF_ = std::abs(f);
  }
  if (!gclRule()) return ok;
  if (firstPass_) {
    firstPass_ = false;
    return std::abs(error_) <= (vlle_ ? std::abs(g_.SPTOL) : std::abs(g_.SPTOL) / 100.0);
  }
  if (!ok) return false;
  if (iftril_ == 0) return false;
  const double v = variable();
  if (kvar_ == 1 && std::abs(dvar_ / v) > dvart1_) return false;
  if (kvar_ == 2 && std::abs(dvar_ / v) > dvarp1_) return false;
  if (kvar_ == 3 && std::abs(dvar_) > dvarlf_) {
    if (!((firstKvar_ == 1 || firstKvar_ == 2) && std::abs(error_) < std::abs(g_.SPTOL) / 1000.0)) {
      return false;
    }
  }
  return !(bestSet_ && std::abs(f) > bestF_);
}

Pass Run::pass() {
  const double tol = std::abs(g_.SPTOL);
  closeness_ = std::abs(error_) < 5.0 * tol ? 1 : (std::abs(error_) < 20.0 * tol ? 2 : 0);
  dvmin_ = std::max(FLTOL(fltol::kMinimumStep) * (g_.ITPFIX == 2 ? g_.state.P : g_.state.T),
                    FLTOL(fltol::kMinimumStep));
  const double f = option_ == Option::Enthalpy ? error_ : spcalc_ - g_.SPVALU;
  if (TPCLMP(0, g_.state.T, g_.state.P)) return Pass::OutOfRange;
  if (converged(f)) return Pass::Converged;
  if (nxpass_ == 1) return singlePhase(f);
  if (option_ == Option::WaterDew) return bracketed(f);
  if (option_ == Option::Enthalpy) {
    const bool onePhase =
        g_.state.FTOTLQ <= FLTOL(fltol::kAbsent) || g_.state.FTOTLQ >= FLTOL(fltol::kWhole);
    const bool keep = g_.KFTYPE == static_cast<std::int32_t>(FlashType::Adiabatic) &&
                      g_.IOPT7 == 1 && g_.state.FTOTLQ == 1.0;
    if (onePhase && nxpass_ != 2 && (0.5 - g_.state.FTOTLQ) * f <= 0.0 && !keep) {
      itrial_ = 0;
      nxpass_ = 1;
      expectSinglePhase_ = true;
      if (debug_ > 0)
        writef(a_.IOUT, " FLASHG -502- EXPECT SINGLE PHASE SOLN -- NXPASS=%d", nxpass_);
      return singlePhase(f);
    }
  }
  if (iftril_ > 0 || (option_ == Option::Enthalpy && ifixlw_ > 0)) return bracketed(f);
  if (++itrial_ > kMarchLimit) return Pass::Failed;
  if (valley_.active) return valleyStep(f);
  if (itrial_ == 2 && marchesAway(f)) return reverseMarch(f);
  if (inValley(f)) return enterValley(f);
  if (itrial_ == 1 || negative(f) == negative(fPrev_)) return step(f);
  iftril_ = 1;
  return bracketed(f);
}

// Whether the first step of the march on pressure moved the residual F away from zero
// (same sign, larger). The march steps the pressure down where the enthalpy is too low, as
// the enthalpy of most fluids falls as the pressure rises at a given temperature; a fluid
// above its inversion temperature (a hydrogen-rich gas) rises instead, and the march would
// run away from the state asked for until its steps or the pressure's range ran out.
bool Run::marchesAway(double f) const {
  return option_ == Option::Enthalpy && g_.ITPFIX == 2 && ifixlw_ == 0 && !restarted_ &&
         negative(f) == negative(fPrev_) && std::abs(f) > std::abs(fPrev_);
}

// The march started again from its first point, the other way (once a call); F is the
// residual of the step that moved away, kept as the march's point before the first one, so
// that a valley between the two ways is seen.
Pass Run::reverseMarch(double f) {
  if (debug_ > 0) writef(a_.IOUT, " FLASHG - MARCH MOVES AWAY: REVERSED FROM ITS FIRST POINT");
  restarted_ = true;
  marchX_[0] = variable();
  marchF_[0] = f;
  marchSeen_ = 1;
  reverseMarch_ = !reverseMarch_;
  variable() = firstTp_;
  itrial_ = 1;
  reversing_ = true;
  const Pass p = step(firstF_);
  reversing_ = false;
  return p;
}

// Whether the march on pressure has passed through a valley of the residual: its last two
// points and the newest (residual F) share the sign, and the middle one, between the others,
// is the smallest in size. At a given temperature the enthalpy can pass through a least (or
// greatest) value as the pressure changes (where the fluid's inversion lies in the pressures
// crossed); the states that meet the value asked for, if any, lie about it, and a march that
// goes on never sees the residual change its sign.
bool Run::inValley(double f) const {
  if (option_ != Option::Enthalpy || g_.ITPFIX != 2 || ifixlw_ != 0 || marchSeen_ < 2) {
    return false;
  }
  const double x = g_.state.P;
  const bool between = (marchX_[0] - marchX_[1]) * (x - marchX_[0]) > 0.0;
  return between && negative(f) == negative(marchF_[0]) && negative(f) == negative(marchF_[1]) &&
         std::abs(marchF_[0]) < std::abs(f) && std::abs(marchF_[0]) < std::abs(marchF_[1]);
}

// The search of the valley the march passed (F the newest residual), from its three points.
Pass Run::enterValley(double f) {
  if (debug_ > 0) writef(a_.IOUT, " FLASHG - THE RESIDUAL PASSED A VALLEY: SEARCH IT");
  std::array<std::pair<double, double>, 3> points{
      {{marchX_[1], marchF_[1]}, {marchX_[0], marchF_[0]}, {variable(), f}}};
  std::sort(points.begin(), points.end());
  valley_.active = true;
  for (std::size_t k = 0; k < 3; ++k) {
    valley_.x[k] = points[k].first;
    valley_.f[k] = points[k].second;
  }
  return valleyFlash();
}

// A pass inside the valley with the newest residual F: across zero from the valley's lowest
// point the bracketed search takes over from there; else the valley narrows about its
// smallest residual, and a valley narrower than the smallest step whose floor keeps the
// sign has no state that meets the value.
Pass Run::valleyStep(double f) {
  Valley& v = valley_;
  const double x = variable();
  if (negative(f) != negative(v.f[1])) {
    v.active = false;
    fs_ = {v.f[1], v.f[1], v.f[1]};
    xs_ = {v.x[1], v.x[1], v.x[1]};
    fPrev_ = v.f[1];
    iftril_ = 1;
    return bracketed(f);
  }
  const bool below = x < v.x[1];
  if (std::abs(f) < std::abs(v.f[1])) {
    const std::size_t out = below ? 2 : 0;
    v.x[out] = v.x[1];
    v.f[out] = v.f[1];
    v.x[1] = x;
    v.f[1] = f;
  } else {
    const std::size_t end = below ? 0 : 2;
    v.x[end] = x;
    v.f[end] = f;
  }
  if (v.x[2] - v.x[0] <= 2.0 * dvmin_) return Pass::Failed;
  return valleyFlash();
}

// The flash at the next point of the valley: where the parabola through its three points
// crosses zero nearest its lowest point, else the parabola's vertex, and a golden-section
// point of the wider side where either falls outside the valley or next to a point of it.
Pass Run::valleyFlash() {
  const Valley& v = valley_;
  const double xb = v.x[1], fb = v.f[1];
  const double da = v.x[0] - xb, dc = v.x[2] - xb;
  // f(xb + t) = A t^2 + B t + fb through the three points.
  const double sa = (v.f[0] - fb) / da, sc = (v.f[2] - fb) / dc;
  const double a = (sa - sc) / (da - dc), b = sa - a * da;
  double t = std::numeric_limits<double>::quiet_NaN();
  if (a != 0.0) {
    const double disc = b * b - 4.0 * a * fb;
    if (disc >= 0.0) {
      const double r1 = (-b - std::sqrt(disc)) / (2.0 * a), r2 = (-b + std::sqrt(disc)) / (2.0 * a);
      t = std::abs(r1) < std::abs(r2) ? r1 : r2;
    } else {
      t = -b / (2.0 * a);
    }
  }
  const double gap = 1e-3 * (dc - da);
  const bool inside = std::isfinite(t) && t > da + gap && t < dc - gap && std::abs(t) > gap;
  if (!inside) t = 0.381966 * (dc > -da ? dc : da);
  dvar_ = t;
  variable() = xb + t;
  kxopt_ = 1;
  isothermal("2ND FLASTP", g_.ITPFIX, ifixlw_);
  evaluate();
  return Pass::Next;
}

Pass Run::bracketed(double f) {
  if (++iftril_ <= kBracketLimit) return step(f);
  if (ifixlw_ > 0) return Pass::Failed;
  return switchToFraction(f);
}

// From temperature or pressure iterations to iterations on the vapour fraction.
Pass Run::switchToFraction(double f) {
  if (debug_ > 0) writef(a_.IOUT, " FLASHG -517- SWITCH FROM ISO TO L/F ITERATIONS");
  iftril_ = 0;
  ifixlw_ = 2;
  if (gclRule() && problem::GCLTAB.integers(kMinimumStepRule) == 1) kvar_ = 3;
  if (g_.state.FTOTLQ > FLTOL(fltol::kAbsent) && g_.state.FTOTLQ < FLTOL(fltol::kWhole))
    return bracketed(f);
  // A one-phase state: the fraction flash runs first at the current fraction.
  return fractionOutcome(fractionFlash());
}

// A step of the march or of the bracketed search on the iterated variable, then the flash
// at its new value.
Pass Run::step(double f) {
  const double x = stepPoint();
  if (iftril_ <= 1) {
    marchStep(f, x);
  } else if (const std::optional<Pass> end = extrapolatedStep(f, x)) {
    return *end;
  }
  if (ifixlw_ != 0) return applyFraction();
  return applyIso();
}

// The value the step starts from (the held fraction, or T or P) and the step limit DVMAX:
// 0.05 for a fraction's first steps and 0.2 later; for T at most half of T, doubled for a
// hot march.
double Run::stepPoint() {
  if (ifixlw_ > 0) {
    dvmax_ = itrial_ > 1 ? 0.2 : 0.05;
    return ifixlw_ == 1 ? g_.state.FLIQHC : g_.state.FVAPOR;
  }
  dvmax_ = dvstep_[g_.ITPFIX == 2 ? 1 : 0];
  if (g_.ITPFIX != 2) {
    if (g_.state.T < dvmax_) dvmax_ = 0.5 * g_.state.T;
    if (iftril_ < 1 && g_.state.T > kHotTemperature) dvmax_ *= 2.0;
  }
  return variable();
}

// A step of the march: the three points all at the current one, the first point of the
// call remembered for a restart, and a step of the full size whose direction follows the
// sign of the residual F, the iterated variable, the flash type and a reversed march.
void Run::marchStep(double f, double x) {
  if (itrial_ <= 1) {
    firstTp_ = variable();
    firstX_ = x;
    firstF_ = f;
  }
  fs_ = {f, f, f};
  xs_ = {x, x, x};
  fPrev_ = f;
  if (itrial_ <= 1 && !reversing_) marchSeen_ = 0;
  marchX_[1] = marchX_[0];
  marchF_[1] = marchF_[0];
  marchX_[0] = x;
  marchF_[0] = f;
  marchSeen_ = std::min(marchSeen_ + 1, 2);
  const double size = marchSize();
  dvar_ = negative(f) ? -size : size;
  if (ifixlw_ == 0 && g_.ITPFIX != 2) dvar_ = -dvar_;
  if (ifixlw_ == 2) dvar_ = -dvar_;
  if (g_.KFTYPE == 5 || g_.KFTYPE == 6) dvar_ = -dvar_;
  if (reverseMarch_) dvar_ = -dvar_;
}

// The size of a march step: DVMAX, and for the first temperature step of an adiabatic flash
// with a stored estimate at most 5 K (two phases) or 10 K and the temperature change stored
// with the estimate (at least 0.1 K).
double Run::marchSize() const {
  const double size = std::abs(dvmax_);
  if (g_.KFTYPE != static_cast<std::int32_t>(FlashType::Adiabatic) || FLSTAT.IHVDAT() <= 0 ||
      g_.ITPFIX != 1 || ifixlw_ != 0 || itrial_ > 1 || FLSTAT.IKVPNT() <= 0) {
    return size;
  }
  const bool twoPhase =
      g_.state.FTOTLQ > FLTOL(fltol::kAbsent) && g_.state.FTOTLQ < FLTOL(fltol::kWhole);
  const double kept = std::max(storage::CORSTO.real(FLSTAT.IKVPNT() + 3), 0.1);
  return std::min({size, twoPhase ? 5.0 : 10.0, kept});
}

// A step of the bracketed search, extrapolated through the three points. A vapour fraction
// that jumps against the steps of T or P leads to iterations on the fraction; a step below
// the smallest one after ten steps converges when the residual is close, else fails or
// leads to iterations on the fraction. Empty when the step stands.
std::optional<Pass> Run::extrapolatedStep(double f, double x) {
  services::XEXTRP(iftril_, f, x, fs_, xs_, dvmax_, dvar_);
  if (vlle_) {
    const auto points = static_cast<std::size_t>(std::min(iftril_, 3));
    const auto first = fs_.begin(), last = fs_.begin() + static_cast<std::ptrdiff_t>(points);
    bracketKnown_ = std::any_of(first, last, [](double v) { return v <= 0.0; }) &&
                    std::any_of(first, last, [](double v) { return v > 0.0; });
  }
  const double minStep = ifixlw_ != 0 ? FLTOL(fltol::kMinimumStep) : dvmin_;
  if (ifixlw_ == 0 && iftril_ >= 3) {
    if (std::abs(g_.state.FVAPOR - fvRecorded_) > 1000.0 * std::abs(xs_[2] - xs_[1] / xs_[2])) {
      if (debug_ > 0) writef(a_.IOUT, " BACK TO 517 DUE TO 1ST DVAR CHECK");
      return switchToFraction(f);
    }
    fvRecorded_ = g_.state.FVAPOR;
  }
  const bool smallStep = iftril_ >= 11 && std::abs(dvar_) <= minStep;
  if (!smallStep) return std::nullopt;
  const double spread =
      0.5 * (*std::max_element(xs_.begin(), xs_.end()) - *std::min_element(xs_.begin(), xs_.end()));
  if (closeness_ == 1 || (closeness_ == 2 && spread <= minStep)) return Pass::Converged;
  if (ifixlw_ != 0) return Pass::Failed;
  if (debug_ > 0) writef(a_.IOUT, " BACK TO 517 DUE TO 2ND DVAR CHECK");
  return switchToFraction(f);
}

// The new held fraction and its fraction flash.
Pass Run::applyFraction() {
  const double low = option_ == Option::Held ? 1e-08 : 0.0;
  const double high = option_ == Option::Held ? FLTOL(fltol::kFractionHigh) : 1.0;
  const double x = ifixlw_ == 1 ? g_.state.FLIQHC : g_.state.FVAPOR;
  if ((dvar_ < 0.0 && x <= low) || (dvar_ > 0.0 && x >= high)) return boundHit(false);
  const double held = std::clamp(x + dvar_, low, high);
  if (ifixlw_ == 2) {
    g_.state.FVAPOR = held;
    g_.state.FTOTLQ = 1.0 - held;
  } else {
    g_.state.FTOTLQ = held;
    g_.state.FVAPOR = 1.0 - held;
  }
  g_.state.FLIQHC = g_.state.FTOTLQ;
  return fractionOutcome(fractionFlash());
}

// A fraction flash's outcome: solved (or closed bracket) goes on, anything else is a bound
// hit.
Pass Run::fractionOutcome(std::int32_t jerr) {
  if (jerr != kFlashSolved && jerr != 3) return boundHit(true);
  bookkeeping();
  evaluate();
  return Pass::Next;
}

// The new temperature or pressure and its flash.
Pass Run::applyIso() {
  const double x = variable();
  double t = g_.state.T;
  double p = g_.state.P;
  (g_.ITPFIX == 2 ? p : t) = x + dvar_;
  variable() = VARLIM(g_.ITPFIX, t, p, x, varlimCount_);
  kxopt_ = (iftril_ < 1 || nxpass_ == 2) ? 1 : 2;
  if (g_.IEOS > 0 && header(3) - header(4) < 0.2) {
    kxopt_ = 1;
    if (FLSTAT.IHVDAT() == 1 && g_.KFTYPE == static_cast<std::int32_t>(FlashType::Adiabatic)) {
      FLSTAT.IHVDAT() = 2;
    }
  }
  if (vlle_ && kxopt_ == 2 && bracketKnown_) {
    // K-values are reused only between flashes that see the same phases at both ends.
    if (lowPhases_ != highPhases_) kxopt_ = 1;
    if (debug_ > 0) {
      writef(a_.IOUT,
             kxopt_ == 1 ? "    K1V       KXOPT=1  -  RESET FROM =2" : "    K1V       KXOPT=2");
    }
  }
  isothermal("2ND FLASTP", g_.ITPFIX, ifixlw_);
  evaluate();
  return Pass::Next;
}

// A bound hit (FRACTIONFAILED false) or a failed fraction flash.
Pass Run::boundHit(bool fractionFailed) {
  if (!restarted_) {
    if (option_ == Option::Enthalpy) return Pass::Failed;
    restarted_ = true;
    reverseMarch_ = true;
    variable() = firstTp_;
    if (ifixlw_ == 1) g_.state.FLIQHC = firstX_;
    if (ifixlw_ == 2) g_.state.FVAPOR = firstX_;
    itrial_ = 1;
    return step(firstF_);
  }
  // After the restart only a specification flash that reached a bound of its fraction goes
  // on, on temperature or pressure.
  if (fractionFailed || g_.ISPEC <= 0 || option_ != Option::Held || ifixlw_ <= 0) {
    return Pass::Failed;
  }
  return switchToIso();
}

// From fraction iterations back to temperature or pressure iterations, unless the
// specification depends on the composition alone (then no temperature or pressure meets it
// where no fraction did).
Pass Run::switchToIso() {
  if (debug_ > 0) writef(a_.IOUT, " FLASHG -534- SWITCH FROM L/F TO ISO ITERATIONS");
  problem::VSSET(g_.ISPEC, 0);
  const std::int32_t code =
      storage::CORSTO[problem::SPCUR.integerSectors[kFirstOperandSector - 1] + kPropertyCodeWord];
  if (code == kCompositionCode || (code >= kCompositionFirst && code <= kCompositionLast) ||
      code == kCompositionOther) {
    if (debug_ > 0) {
      writef(a_.IOUT, " FLASHG -534- CANNOT SWITCH FROM L/F TO ISO ITERATIONS");
      writef(a_.IOUT, " FLASHG -534- BECAUSE SPEC IS ONLY COMPOSITION  DEPENDENT");
    }
    return Pass::Failed;
  }
  ifixlw_ = 0;
  itrial_ = 1;
  // The stored points hold fractions: the iteration marches afresh from the current
  // temperature or pressure, and the restart's reversal of the march belonged to the
  // fraction iterations.
  iftril_ = 0;
  reverseMarch_ = false;
  if (gclRule()) kvar_ = g_.ITPFIX == 2 ? 2 : 1;
  return step(spcalc_ - g_.SPVALU);
}

// The single-phase path: the split is held and only the specification re-evaluated.
Pass Run::singlePhase(double f) {
  if (++itrial_ > kMarchLimit) return Pass::Failed;
  double dvmax = 0.0;
  if (g_.ITPFIX == 1) {
    dvmax = g_.state.T > kHotTemperature ? 60.0 : 30.0;
    if (g_.state.T > kVeryHotTemperature) dvmax *= 2.0;
  } else {
    const double p = g_.state.P;
    constexpr double p1 = 3447.365, p2 = 6894.73, p3 = 13789.46;
    double factor = 0.05;
    if (p <= p1) {
      factor = 0.5 - 0.3 * p / p1;
    } else if (p <= p2) {
      factor = 0.2 - 0.1 * (p - p1) / p1;
    } else if (p <= p3) {
      factor = 0.1 - 0.05 * (p - p2) / p2;
    }
    dvmax = factor * p;
  }
  const double x = variable();
  if (itrial_ < 2) {
    fs_ = {f, f, f};
    xs_ = {x, x, x};
    const double sign = (2.0 * g_.ITPFIX - 3.0) * f;
    dvar_ = negative(sign) ? -std::abs(dvmax) : std::abs(dvmax);
  } else {
    if (itrial_ == 2) {
      const double stored = fs_[2];
      const double change = stored == 0.0 ? f - stored : (f - stored) / stored;
      if (std::abs(change) < 5e-06) return Pass::Failed;
    }
    services::XEXTRP(itrial_, f, x, fs_, xs_, dvmax, dvar_);
    if (std::abs(dvar_) <= dvmin_) return Pass::Converged;
    if (itrial_ >= 6) {
      const double spread = 0.4 * (*std::max_element(xs_.begin(), xs_.end()) -
                                   *std::min_element(xs_.begin(), xs_.end()));
      if (spread <= dvmin_) return Pass::Converged;
    }
  }
  variable() = x + dvar_;
  if (TPCLMP(g_.ITPFIX, g_.state.T, g_.state.P)) return Pass::OutOfRange;
  if (g_.KFTYPE == static_cast<std::int32_t>(FlashType::Enthalpy)) {
    isothermal("3RD FLASTP", g_.ITPFIX, ifixlw_);
  } else {
    bookkeeping();
  }
  evaluate();
  return Pass::Next;
}

// The check of a converged solution. Returns true when it is accepted.
bool Run::checkPass() {
  if (nxpass_ == 2) return true;
  nxpass_ = 2;
  valley_.active = false;
  if (debug_ > 0) writef(a_.IOUT, " FLASHG -551- CHECK SOLN");
  bool flash = true;
  bool decided = false;
  for (std::int32_t i = 0; i < g_.NCOMP && !decided; ++i) {
    const double z = g_.Z[static_cast<std::size_t>(i)];
    if (z > FLTOL(fltol::kFractionHigh)) {
      flash = false;
      decided = true;
    } else if (z > kCheckFeed) {
      decided = true;
    }
  }
  if (!decided && gclRule() && kvar_ != 3 && !expectSinglePhase_) flash = false;
  if (!flash) return true;
  kxopt_ = 1;
  itrial_ = 0;
  iftril_ = 0;
  firstPass_ = true;
  if (option_ == Option::Held) switchWord(kSolverSwitch) = 1;
  if (option_ == Option::WaterDew) {
    isothermal("4TH FLASTP", g_.ITPFIX, ifixlw_);
  } else {
    ifixlw_ = 0;
    // The check flash starts from fresh K-values at the current T and P. When the stream
    // already holds just that flash (the specification was met by a fresh-start flash at
    // this very T and P, as a re-flash of a phase at its own enthalpy is), the check flash
    // would repeat it step for step: the solution it confirms is kept instead. Sets with
    // a second liquid, whose split may depend on the path, a flash that refreshed from the
    // stored estimates, and the held-fraction specifications always flash again.
    const bool repeat = option_ == Option::Enthalpy && freshFlash_ && !vlle_ && freshIhvdat_ != 2 &&
                        FLSTAT.IHVDAT() == freshIhvdat_ && g_.state.T == freshT_ &&
                        g_.state.P == freshP_;
    if (repeat) {
      if (debug_ > 1) {
        writef(a_.IOUT, " FLASHG 4TH FLASTP T=%g P=%g: THE FRESH FLASH STANDS", g_.state.T,
               g_.state.P);
      }
    } else {
      isothermal("4TH FLASTP", 0, 0);
    }
  }
  evaluate();
  return false;
}

}  // namespace flash::general
