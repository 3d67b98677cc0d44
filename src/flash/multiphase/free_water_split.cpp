// The split of a free-water answer's water-free vapour and liquid at given dry shares.
#include "flash/multiphase/free_water_split.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>

#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/multiphase/stability.hpp"
#include "services/work_stack.hpp"

namespace multiphase {
namespace {

// Steps of the substitution at given shares, of the vapour-fraction solve of one split, Newton
// steps before the substitution takes over, and the halvings of a step that does not lower the
// spread of ln f; a step that cuts the spread kChordRate-fold is followed by a chord step.
constexpr std::int32_t kFreeWaterSteps = 2000;
constexpr std::int32_t kFreeWaterSplitSteps = 200;
constexpr std::int32_t kFreeWaterNewtonSteps = 30;
constexpr std::int32_t kFreeWaterNewtonHalvings = 4;
constexpr double kChordRate = 0.1;
// A scaled Hessian that is not positive definite is shifted by a multiple of the unit matrix,
// from kFirstShift up tenfold while it does not factor (kShifts tries at most).
constexpr double kFirstShift = 1.0e-6;
constexpr std::int32_t kShifts = 10;
// The relative rounding of the Gibbs energy of a split, below which a step lowers nothing.
constexpr double kGibbsRounding = 1.0e-14;

}  // namespace

// ln K'_i of the phases in W (ln phi of the liquid at P and of the vapour at P SV, each
// diluted by its dry share SL, SV) and the largest |ln y'_i - ln x'_i - ln K'_i| over the
// hydrocarbons both hold into SPREAD; false where a phase cannot be evaluated. DERIVATIVES:
// each phase's composition derivatives of ln phi too, the vapour's in STBPHS.vapour.m and the
// liquid's in STBPHS.liquid.m (the stability test's scratch, free between its calls).
bool freeWaterLnK(std::int32_t n, std::size_t w, double t, double p, double sv, double sl,
                  FreeWaterSplitWork& k, double& spread, bool derivatives) {
  const auto nn = static_cast<std::size_t>(n);
  const std::int32_t mode = derivatives ? kWithDerivatives : kLnPhiOnly;
  std::int32_t ist = 0;
  double z = 0.0;
  STPHSG(n, mode, kVapourOnly, ist, t, p * sv, z, std::span<const double>(k.y.data(), nn),
         k.lnphiV, derivatives ? &STBPHS.vapour.m : nullptr);
  if (ist == 0) {
    STPHSG(n, mode, kLiquidOnly, ist, t, p, z, std::span<const double>(k.x.data(), nn), k.lnphiL,
           derivatives ? &STBPHS.liquid.m : nullptr);
  }
  if (ist != 0) return false;
  spread = 0.0;
  const double shares = std::log(sl / sv);
  for (std::size_t i = 0; i < nn; ++i) {
    if (i == w || !(k.feed[i] > 0.0)) continue;
    k.lnk[i] = k.lnphiL[i] - k.lnphiV[i] + shares;
    if (!std::isfinite(k.lnk[i])) return false;
    if (k.x[i] > 0.0 && k.y[i] > 0.0) {
      spread = std::max(spread, std::abs(std::log(k.y[i] / k.x[i]) - k.lnk[i]));
    }
  }
  return true;
}

namespace {

// The split of the water-free feed at the ln K' of W: its vapour fraction BETA (started from
// its value) and the phases into W; false where the K-values split no feed, BETA then 0 (the
// feed is a liquid at them) or 1 (a vapour), the phases left as they were.
bool freeWaterSplit(std::size_t nn, std::size_t w, FreeWaterSplitWork& k, double& beta) {
  for (std::size_t i = 0; i < nn; ++i) {
    k.kv[i] = i == w || !(k.feed[i] > 0.0) ? 0.0 : std::exp(k.lnk[i]);
  }
  const auto g = [&](double b, double& slope) {
    double v = 0.0;
    slope = 0.0;
    for (std::size_t i = 0; i < nn; ++i) {
      if (i == w || !(k.feed[i] > 0.0)) continue;
      const double km = k.kv[i] - 1.0, d = 1.0 + b * km;
      v += k.feed[i] * km / d;
      slope -= k.feed[i] * km * km / (d * d);
    }
    return v;
  };
  double slope = 0.0, lo = 0.0, hi = 1.0;
  if (!(g(lo, slope) > 0.0)) {
    beta = 0.0;
    return false;
  }
  if (!(g(hi, slope) < 0.0)) {
    beta = 1.0;
    return false;
  }
  double b = std::clamp(beta, 0.0, 1.0);
  for (std::int32_t step = 0; step < kFreeWaterSplitSteps; ++step) {
    const double v = g(b, slope);
    (v > 0.0 ? lo : hi) = b;
    double next = slope < 0.0 ? b - v / slope : 0.5 * (lo + hi);
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    if (std::abs(next - b) <= 1.0e-15 || hi - lo <= 1.0e-15) {
      b = next;
      break;
    }
    b = next;
  }
  beta = b;
  if (!(b > 0.0 && b < 1.0)) return false;
  for (std::size_t i = 0; i < nn; ++i) {
    if (i == w || !(k.feed[i] > 0.0)) {
      k.x[i] = k.y[i] = 0.0;
      continue;
    }
    k.x[i] = k.feed[i] / (1.0 + b * (k.kv[i] - 1.0));
    k.y[i] = k.kv[i] * k.x[i];
  }
  return true;
}

// Newton steps on the amounts of a free-water split whose dry phases X, Y (normalised, ln K',
// ln phi and their composition derivatives at them in W) lie near equal fugacity: the vapour at
// T and P SV, the liquid at T and P, each diluted by its dry share (SV, SL). The unknowns are
// the dry vapour's amounts v_i per mole of dry feed (the liquid's l_i = z_i - v_i, so that
// every step holds the balance), the equations g_i = ln y'_i - ln x'_i - ln K'_i = 0, whose
// Jacobian is the Hessian of the Gibbs energy:
//   dg_i/dv_j = [L MV_ij + V ML_ij - 1 + delta_ij z_i / (x'_i y'_i)] / (V L),
// M = n dln(phi_i)/dn_j of each phase, solved scaled to a unit diagonal by
// s_i = sqrt(z_i / (x'_i y'_i)). A step that cuts the spread of ln f at least kChordRate-fold is
// followed by one on the same factor (a chord step, which costs an evaluation without
// derivatives), else by one on the derivatives at its end. A step is halved while it does not
// lower the spread; one that would take an amount below a tenth of itself ends the steps (a
// phase on its way out at a saturation point, or a start far off), and the substitution, which
// tells a vanishing phase, goes on. Where the Hessian is not positive definite (near a critical
// point of the hydrocarbons, or a start between their phases) the step is taken on the Hessian
// shifted by a multiple of the unit matrix, which descends the Gibbs energy: such a step stands
// where it lowers the Gibbs energy or the spread, and is cut to keep every amount above a tenth
// of itself rather than ending the steps. Shifted steps may carry the phases across each other:
// their split stands only where it converges with the vapour still the lighter phase. Where no
// step stood, or shifted steps did not converge, the substitution starts from the answer as it
// came.
class FreeWaterNewton {
 public:
  FreeWaterNewton(std::int32_t n, std::size_t w, double t, double p, double sv, double sl,
                  FreeWaterSplitWork& k, bool descend)
      : n_(n),
        nn_(static_cast<std::size_t>(n)),
        w_(w),
        t_(t),
        p_(p),
        sv_(sv),
        sl_(sl),
        k_(k),
        descend_(descend) {}

  // Converges W's split, the dry vapour's share BETA of the dry feed, from the answer's phases
  // (their SPREAD) to a SPREAD within TARGET: true with the split, BETA and SPREAD converged.
  // False where a step cannot be formed, would take an amount near none, or lowers nothing:
  // W, BETA and SPREAD then at the last split the steps reached (its ln K' in W), for the
  // substitution to go on from; where no step stood, at the answer's own phases as they came
  // (SPREAD not a number where they cannot be evaluated again).
  bool converge(double target, double& beta, double& spread);

 private:
  bool start(double beta);
  bool factor();
  bool step(double& longest);
  bool move(double target, double share, double& spread);
  void put(double share);
  double gibbs(double share) const;
  bool vapourStaysLighter() const;

  const std::int32_t n_;
  const std::size_t nn_, w_;
  const double t_, p_, sv_, sl_;
  FreeWaterSplitWork& k_;
  // Whether a step on the Hessian as it is stands where it lowers the Gibbs energy too.
  const bool descend_;
  std::size_t np_ = 0;
  double vapour_ = 0.0, liquid_ = 0.0, factoredVL_ = 0.0, gibbs_ = 0.0;
  bool shifted_ = false;
};

// The hydrocarbons the feed holds into PRESENT and the amounts of the dry phases, V at BETA y'
// and L the rest of the feed: false where a phase lacks one of them or the rest is not positive.
bool FreeWaterNewton::start(double beta) {
  np_ = 0;
  vapour_ = liquid_ = 0.0;
  if (!(beta > 0.0 && beta < 1.0)) return false;
  for (std::size_t i = 0; i < nn_; ++i) {
    if (i == w_ || !(k_.feed[i] > 0.0)) continue;
    if (!(k_.x[i] > 0.0 && k_.y[i] > 0.0)) return false;
    k_.v[i] = beta * k_.y[i];
    k_.l[i] = k_.feed[i] - k_.v[i];
    if (!(k_.l[i] > 0.0)) return false;
    vapour_ += k_.v[i];
    liquid_ += k_.l[i];
    k_.x0[i] = k_.x[i];
    k_.y0[i] = k_.y[i];
    k_.present[np_++] = i;
  }
  return np_ > 0;
}

// The scaled Hessian at W's phases, factored in STBPHS.shifted (the stability test's scratch),
// its scales s_a in KV by place in PRESENT. Where it is not positive definite (the split lies
// beside a saddle of the Gibbs energy: near a critical point of the hydrocarbons, or a start
// between their phases) it is shifted by mu I, mu from kFirstShift up tenfold until it factors,
// so that the step descends the Gibbs energy; SHIFTED_ tells. False where no shift factors it.
bool FreeWaterNewton::factor() {
  ComponentMatrix& h = STBPHS.shifted;
  const ComponentMatrix &mv = STBPHS.vapour.m, &ml = STBPHS.liquid.m;
  for (std::size_t a = 0; a < np_; ++a) {
    const std::size_t i = k_.present[a];
    k_.kv[a] = std::sqrt(k_.feed[i] / (k_.x[i] * k_.y[i]));
    if (!std::isfinite(k_.kv[a])) return false;
  }
  factoredVL_ = vapour_ * liquid_;
  double shift = 0.0;
  for (std::int32_t tried = 0; tried <= kShifts; ++tried) {
    for (std::size_t a = 0; a < np_; ++a) {
      const std::size_t i = k_.present[a];
      for (std::size_t b = 0; b <= a; ++b) {
        const std::size_t j = k_.present[b];
        const double e = (liquid_ * mv(i, j) + vapour_ * ml(i, j) - 1.0) / (k_.kv[a] * k_.kv[b]);
        h(a, b) = e;
        h(b, a) = e;
      }
      h(a, a) += 1.0 + shift;
    }
    shifted_ = shift > 0.0;
    if (STLUSV(static_cast<std::int32_t>(np_), h, std::span<double>(k_.step.data(), np_), 1)) {
      return true;
    }
    shift = shift > 0.0 ? 10.0 * shift : kFirstShift;
  }
  return false;
}

// The step of the amounts at W's phases on the factor at hand into STEP by place in PRESENT,
//   d = H^-1 (-V L g / s),  dv_i = d_a / s_a,
// and the longest share of it, at most 1, that keeps every amount above a tenth of itself into
// LONGEST; false where the step is not finite.
bool FreeWaterNewton::step(double& longest) {
  for (std::size_t a = 0; a < np_; ++a) {
    const std::size_t i = k_.present[a];
    k_.step[a] = -factoredVL_ * (std::log(k_.y[i] / k_.x[i]) - k_.lnk[i]) / k_.kv[a];
  }
  STLUSV(static_cast<std::int32_t>(np_), STBPHS.shifted, std::span<double>(k_.step.data(), np_),
         2);
  longest = 1.0;
  for (std::size_t a = 0; a < np_; ++a) {
    const std::size_t i = k_.present[a];
    const double dv = k_.step[a] / k_.kv[a];
    if (!std::isfinite(dv)) return false;
    k_.step[a] = dv;
    if (-dv > 0.9 * k_.v[i]) longest = std::min(longest, 0.9 * k_.v[i] / -dv);
    if (dv > 0.9 * k_.l[i]) longest = std::min(longest, 0.9 * k_.l[i] / dv);
  }
  return true;
}

// The dry phases X, Y of the amounts moved by SHARE of the step (0: the amounts as they are).
void FreeWaterNewton::put(double share) {
  double v = 0.0, l = 0.0;
  for (std::size_t a = 0; a < np_; ++a) {
    const std::size_t i = k_.present[a];
    const double dv = share * k_.step[a];
    k_.y[i] = k_.v[i] + dv;
    k_.x[i] = k_.l[i] - dv;
    v += k_.y[i];
    l += k_.x[i];
  }
  for (std::size_t a = 0; a < np_; ++a) {
    const std::size_t i = k_.present[a];
    k_.y[i] /= v;
    k_.x[i] /= l;
  }
}

// G/RT of the dry phases of the amounts moved by SHARE of the step, per mole of dry feed, at
// W's phases and ln phi (put(SHARE) and freeWaterLnK before):
//   G = sum_i v_i (ln y'_i + ln phi_i^V + ln SV) + l_i (ln x'_i + ln phi_i^L + ln SL),
// whose gradient in the vapour's amounts is g_i.
double FreeWaterNewton::gibbs(double share) const {
  const double lsv = std::log(sv_), lsl = std::log(sl_);
  double g = 0.0;
  for (std::size_t a = 0; a < np_; ++a) {
    const std::size_t i = k_.present[a];
    const double dv = share > 0.0 ? share * k_.step[a] : 0.0;
    g += (k_.v[i] + dv) * (std::log(k_.y[i]) + k_.lnphiV[i] + lsv) +
         (k_.l[i] - dv) * (std::log(k_.x[i]) + k_.lnphiL[i] + lsl);
  }
  return g;
}

// SHARE of the step, halved while it does not lower SPREAD (or reach TARGET): whether one did,
// the amounts, W's phases, ln K' and SPREAD then at its end.
bool FreeWaterNewton::move(double target, double share, double& spread) {
  for (std::int32_t halving = 0; halving < kFreeWaterNewtonHalvings; ++halving, share *= 0.5) {
    put(share);
    double trial = 0.0;
    if (!freeWaterLnK(n_, w_, t_, p_, sv_, sl_, k_, trial)) continue;
    // A step stands where it lowers the spread of ln f, or the Gibbs energy by more than its
    // rounding: near a critical point of the hydrocarbons the spread of the steps that descend
    // to the split need not fall step by step.
    const bool descending = shifted_ || descend_;
    const double g = descending ? gibbs(share) : 0.0;
    const bool lower = descending && g < gibbs_ - kGibbsRounding * (std::abs(gibbs_) + 1.0);
    if (!(trial < spread || trial <= target || lower)) continue;
    spread = trial;
    gibbs_ = g;
    vapour_ = liquid_ = 0.0;
    for (std::size_t a = 0; a < np_; ++a) {
      const std::size_t i = k_.present[a];
      k_.v[i] += share * k_.step[a];
      k_.l[i] -= share * k_.step[a];
      vapour_ += k_.v[i];
      liquid_ += k_.l[i];
    }
    return true;
  }
  return false;
}

// Whether W's dry vapour is still the lighter phase of the pair (vapourOfFreeWaterPair).
bool FreeWaterNewton::vapourStaysLighter() const {
  const std::optional<bool> vapour =
      vapourOfFreeWaterPair(n_, t_, p_, std::span<const double>(k_.y.data(), nn_),
                            std::span<const double>(k_.x.data(), nn_));
  return vapour && *vapour;
}

bool FreeWaterNewton::converge(double target, double& beta, double& spread) {
  if (!start(beta)) return false;
  const double beta0 = beta;
  bool factored = false, stood = false, anyShifted = false;
  double rate = 1.0;
  for (std::int32_t taken = 0; taken < kFreeWaterNewtonSteps; ++taken) {
    const bool chord = factored && rate <= kChordRate;
    if (!chord) {
      // The derivatives at the phases (the first step's came with the answer's own spread).
      if (taken > 0) put(0.0);
      if (taken > 0 && !freeWaterLnK(n_, w_, t_, p_, sv_, sl_, k_, spread, true)) break;
      factored = factor();
      if (!factored) break;
      if (shifted_ || descend_) {
        // The Gibbs energy the shifted steps descend, at the phases of the amounts (the
        // answer's own phases may miss the balance by its rounding).
        if (taken == 0) put(0.0);
        if (taken == 0 && !freeWaterLnK(n_, w_, t_, p_, sv_, sl_, k_, spread)) break;
        gibbs_ = gibbs(0.0);
      }
    }
    double share = 0.0;
    const double before = spread;
    // A step that would take an amount near none is a phase on its way out (a split beside its
    // boundary), or a start far off: the substitution's own steps tell which.
    if (!step(share) || (share < 1.0 && !shifted_)) break;
    if (!move(target, share, spread)) {
      // A chord step that lowers nothing is taken again on the derivatives at its start.
      if (!chord) break;
      rate = 1.0;
      continue;
    }
    stood = true;
    anyShifted = anyShifted || shifted_;
    beta = vapour_ / (vapour_ + liquid_);
    if (spread <= target) {
      // Steps on a shifted Hessian may have carried the phases across each other: the vapour
      // must still be the lighter phase of the pair.
      if (!anyShifted || vapourStaysLighter()) return true;
      break;
    }
    rate = spread / before;
  }
  if (!stood || anyShifted) {
    // No step stood, or steps on a shifted Hessian did not converge (they may have ended on
    // the pair the other way round): the substitution starts from the answer's own phases.
    for (std::size_t a = 0; a < np_; ++a) {
      const std::size_t i = k_.present[a];
      k_.x[i] = k_.x0[i];
      k_.y[i] = k_.y0[i];
    }
    beta = beta0;
    if (!freeWaterLnK(n_, w_, t_, p_, sv_, sl_, k_, spread)) {
      spread = std::numeric_limits<double>::quiet_NaN();
    }
    return false;
  }
  // The last split the steps reached, with its ln K' and spread, for the substitution.
  put(0.0);
  beta = vapour_ / (vapour_ + liquid_);
  return freeWaterLnK(n_, w_, t_, p_, sv_, sl_, k_, spread) && spread <= target;
}

// The split of the substitution's steps whose ln f lay closest: the dry phases X, Y, the
// vapour's share BETA and the SPREAD of ln f there.
struct ClosestSplit {
  std::array<double, kLda> x, y;
  double beta = 0.0, spread = 0.0;
};

}  // namespace

std::optional<bool> vapourOfFreeWaterPair(std::int32_t n, double t, double p,
                                          std::span<const double> a, std::span<const double> b) {
  const PhaseIdentity ia = identifyPhase(n, t, p, a);
  const PhaseIdentity ib = identifyPhase(n, t, p, b);
  if (!ia.evaluated || !ib.evaluated) return std::nullopt;
  if (ia.vapour != ib.vapour) return ia.vapour;
  if (!(ia.molarMass > 0.0 && ib.molarMass > 0.0)) return std::nullopt;
  return lighterPhase(ia, ib);
}

namespace {

// The split in K converged at the dry shares SV, SL by the Newton steps (DESCEND: a step on the
// Hessian as it is stands where it lowers the Gibbs energy too), then by substitution from where
// they stopped (convergeAtShares).
SharesConvergence stepsAtShares(std::int32_t n, std::size_t w, double t, double p, double sv,
                                double sl, FreeWaterSplitWork& k, double target, double& beta,
                                double& spread, bool descend, bool closestOnCollapse) {
  const auto nn = static_cast<std::size_t>(n);
  bool converged = spread <= target;
  if (!converged) {
    converged = FreeWaterNewton(n, w, t, p, sv, sl, k, descend).converge(target, beta, spread);
  }
  if (std::isnan(spread)) return SharesConvergence::Failed;
  const services::WorkFrame<ClosestSplit> closest;
  closest->spread = std::numeric_limits<double>::infinity();
  for (std::int32_t step = 0; step < kFreeWaterSteps && !converged; ++step) {
    if (!freeWaterSplit(nn, w, k, beta)) {
      if (!(beta == 0.0 || beta == 1.0)) return SharesConvergence::Failed;
      if (closestOnCollapse && std::isfinite(closest->spread)) {
        std::copy_n(closest->x.begin(), nn, k.x.begin());
        std::copy_n(closest->y.begin(), nn, k.y.begin());
        beta = closest->beta;
        return SharesConvergence::Collapsed;
      }
      // The K-values split no feed: a hydrocarbon phase vanishes, and the answer is the feed's
      // other phase beside free water, its stability for the check to judge.
      std::span<double> whole(beta == 0.0 ? k.x.data() : k.y.data(), nn);
      std::copy_n(k.feed.begin(), nn, whole.begin());
      return SharesConvergence::Converged;
    }
    if (!freeWaterLnK(n, w, t, p, sv, sl, k, spread)) return SharesConvergence::Failed;
    converged = spread <= target;
    if (closestOnCollapse && spread < closest->spread) {
      closest->spread = spread;
      closest->beta = beta;
      std::copy_n(k.x.begin(), nn, closest->x.begin());
      std::copy_n(k.y.begin(), nn, closest->y.begin());
    }
  }
  return converged ? SharesConvergence::Converged : SharesConvergence::Short;
}

}  // namespace

SharesConvergence convergeAtShares(std::int32_t n, std::size_t w, double t, double p, double sv,
                                   double sl, FreeWaterSplitWork& k, double target, double& beta,
                                   double& spread, bool closestOnCollapse) {
  const auto nn = static_cast<std::size_t>(n);
  // The start, for the second attempt.
  std::copy_n(k.x.begin(), nn, k.x0.begin());
  std::copy_n(k.y.begin(), nn, k.y0.begin());
  const double beta0 = beta, spread0 = spread;
  const SharesConvergence first =
      stepsAtShares(n, w, t, p, sv, sl, k, target, beta, spread, false, closestOnCollapse);
  if (first != SharesConvergence::Short) return first;
  // Near a critical point of the hydrocarbons the Gibbs energy is so flat along the tie line
  // that the spread of ln f need not fall along a Newton step that goes the right way (the wet
  // gas with 5 % water at 240.37 K and 17,085.6 kPa, 0.1 % below the pair's closing: from a
  // split 4e-7 apart in ln f at a vapour share of 0.5001 of the dry feed, the step towards the
  // split at 0.54 took the spread to 4e-6), and the substitution creeps, 2000 steps short of it:
  // the steps are taken again from the start, each standing where it lowers the Gibbs energy.
  std::copy_n(k.x0.begin(), nn, k.x.begin());
  std::copy_n(k.y0.begin(), nn, k.y.begin());
  beta = beta0;
  spread = spread0;
  if (!freeWaterLnK(n, w, t, p, sv, sl, k, spread, true)) return SharesConvergence::Failed;
  return stepsAtShares(n, w, t, p, sv, sl, k, target, beta, spread, true, closestOnCollapse);
}

}  // namespace multiphase
