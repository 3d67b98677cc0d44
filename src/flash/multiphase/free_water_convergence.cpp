// A free-water answer's hydrocarbon phases converged on the free-water basis, and which of a
// pair is the vapour.
#include "flash/multiphase/free_water_convergence.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>

#include "flash/liquid_liquid_arrays.hpp"
#include "flash/multiphase/answer_check.hpp"
#include "flash/multiphase/check_fractions.hpp"
#include "flash/multiphase/free_water_check.hpp"
#include "flash/multiphase/free_water_one_fluid.hpp"
#include "flash/multiphase/free_water_split.hpp"
#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/multiphase/near_critical_split.hpp"
#include "flash/multiphase/pair_kvalues.hpp"
#include "flash/multiphase/split_newton.hpp"
#include "flash/multiphase/stability.hpp"
#include "flash/multiphase/stability_verdict.hpp"
#include "problem/problem.hpp"
#include "services/work_stack.hpp"

namespace multiphase {
namespace {

// An answer whose phases' ln f_i differ by more than kFreeWaterAgreed is converged to it; one
// that does not converge fails, however close it came.
constexpr double kFreeWaterAgreed = 1.0e-10;
// Water the converged phases hold beyond the feed's, per mole of feed, that is the rounding of
// an answer at the water's dew point (well within the balance of 1e-6 the check holds).
constexpr double kFreeWaterShortWater = 1.0e-7;
// A pair without free water: its phases' water fractions follow its split, converged again at
// the shares they give until those move by no more than kWaterSharesAgreed (kWaterRounds
// rounds at most; the bisection that shares the water kWaterBisections steps at most).
constexpr double kWaterSharesAgreed = 1.0e-12;
constexpr std::int32_t kWaterRounds = 20;
constexpr std::int32_t kWaterBisections = 200;
// The times a split without free water whose substitution fell onto one phase goes on from the
// closest split it passed (convergeFreeWaterPhases).
constexpr std::int32_t kCollapsesFollowed = 8;
// The split of a refuted hydrocarbon phase from the check's trial: the trial's phase starts
// with this share of the hydrocarbons (less where the other would run out of a component), a
// hydrocarbon the trial lacks with this fraction of its feed; the split found stands where it
// lies this far (G/RT per mole) below the phase and its phases differ by this much in a mole
// fraction (the check's kSamePhase: closer, they are one phase).
constexpr double kSplitByTrialShare = 0.1;
constexpr double kSplitByTrialTrace = 1.0e-10;
constexpr double kSplitByTrialBelowFeed = 1.0e-10;
constexpr double kSplitByTrialApart = 1.0e-3;

// Whether the first N components' hydrocarbon phases are judged on the free-water basis: a
// set that decants its water component among them, K-values the check models, water not kept
// in the equation's phases.
bool freeWaterBasisServes(std::int32_t n) {
  const std::int32_t idecnt = problem::THCTL.idecnt;
  return n >= 2 && idecnt >= 1 && idecnt <= n && answerCheckServes() &&
         problem::THCTL.waterOption != problem::kFreeWaterBesideEquilibrium;
}

// Whether the free-water check in place is the library's own. The phases are converged for
// that check: where a caller put its own judge in its place (a benchmark timing the flashes
// without their check, as it empties the router's check slot that converges the other routes'
// answers), they stand as the flash gave them.
bool ownFreeWaterJudge() {
  const auto judge = currentAnswerJudges().freeWater;
  return judge == nullptr || judge == &judgeFreeWaterAnswer;
}

// Whether the set's water words, the vapour's YWD and the hydrocarbon liquid's XWD beside free
// water, are fractions below 1.
bool waterWordsSound(double ywd, double xwd) {
  return ywd >= 0.0 && ywd < 1.0 && xwd >= 0.0 && xwd < 1.0;
}

// Whether the water words serve a vapour and liquid that share the feed's water without free
// water: XWD a fraction up to 1 and YWD, water's vapour pressure over P, any finite value. Above
// the water's boiling point at P (YWD 1 or more) no free water forms, and the two words give
// only the water's K-value between the phases (the light oil with 1 % water at 450 K and
// 500 kPa, YWD 1.86: its vapour and heavy liquid were refused for want of a water word below 1).
// XWD 1 is the solubility reaching 1: water mixes with the hydrocarbon liquid in every ratio,
// from some 642 K up and above water's critical temperature, and no free water stands beside
// that liquid either; the phases still share the feed's water at YWD/XWD (a heavy oil with 1 %
// water, a vapour and a liquid at 644-684 K and 3000 kPa, was refused on every route).
bool pairWaterWordsSound(double ywd, double xwd) {
  return ywd >= 0.0 && std::isfinite(ywd) && xwd >= 0.0 && xwd <= 1.0;
}

// The feed of A (normalised over its first NN components, TOTAL its sum) without the water W,
// and the answer's phases without theirs, each normalised, into K; DRY the hydrocarbons' share
// of the feed. False where the feed or a phase holds no hydrocarbon.
bool dryPhases(const flash::IsothermalFlash& a, std::size_t nn, std::size_t w,
               FreeWaterSplitWork& k, double& total, double& dry) {
  double dryY = 0.0, dryX = 0.0;
  total = dry = 0.0;
  for (std::size_t i = 0; i < nn; ++i) total += a.Z[i] > 0.0 ? a.Z[i] : 0.0;
  if (!(total > 0.0) || !std::isfinite(total)) return false;
  for (std::size_t i = 0; i < nn; ++i) {
    if (i == w || !(a.Z[i] > 0.0)) continue;
    k.feed[i] = a.Z[i] / total;
    k.y[i] = std::max(a.Y[i], 0.0);
    k.x[i] = std::max(a.X[i], 0.0);
    dry += k.feed[i];
    dryY += k.y[i];
    dryX += k.x[i];
  }
  if (!(dry > 0.0 && dryY > 0.0 && dryX > 0.0)) return false;
  for (std::size_t i = 0; i < nn; ++i) {
    k.feed[i] /= dry;
    k.y[i] /= dryY;
    k.x[i] /= dryX;
  }
  return true;
}

// The free-water answer's phase fractions: the vapour FV, the hydrocarbon liquid FL and the
// free water FW, per mole of feed.
void putFractions(flash::SplitState& s, double fv, double fl, double fw) {
  s.FVAPOR = fv;
  s.FLIQHC = fl;
  s.FWATER = fw;
  s.FTOTLQ = fl + fw;
}

// The converged phases of K into A's words: each hydrocarbon at its dry share SV, SL, the water
// W the rest, the K-values Y/X.
void putDryPhases(flash::IsothermalFlash& a, std::size_t nn, std::size_t w,
                  const FreeWaterSplitWork& k, double sv, double sl) {
  for (std::size_t i = 0; i < nn; ++i) {
    if (i == w) {
      a.Y[i] = 1.0 - sv;
      a.X[i] = 1.0 - sl;
      continue;
    }
    a.Y[i] = k.y[i] * sv;
    a.X[i] = k.x[i] * sl;
    if (a.X[i] > 0.0) a.XK[i] = a.Y[i] / a.X[i];
  }
}

// The water of a vapour and a hydrocarbon liquid without free water: the vapour's YW, the
// liquid's XW, or the water words where the feed's water saturates them (SATURATED).
struct WaterOfPair {
  double yw = 0.0, xw = 0.0;
  bool saturated = false;
};

// The water of a pair whose dry vapour holds BETA of the feed's hydrocarbons (DRY per mole of
// feed), the feed's water ZW shared at the model's water K-value YWD/XWD and left free only
// where it saturates both: the liquid's XW solves zw = fv yw + fl xw, yw = xw YWD/XWD, with
// fv = beta dry / (1 - yw) and fl = (1 - beta) dry / (1 - xw), which rises with XW (bisection)
// up to XWD, or, where YWD is 1 or more (no free water at P), without bound as yw nears 1.
WaterOfPair waterOfPair(double zw, double dry, double beta, double ywd, double xwd) {
  const double kw = xwd > 0.0 ? ywd / xwd : 0.0;
  const auto held = [&](double xw) {
    const double yw = kw * xw;
    if (!(yw < 1.0)) return HUGE_VAL;
    return beta * dry * yw / (1.0 - yw) + (1.0 - beta) * dry * xw / (1.0 - xw);
  };
  const bool freeWaterForms = ywd < 1.0;
  if (!(xwd > 0.0) || (freeWaterForms && !(held(xwd) > zw))) return {ywd, xwd, true};
  double lo = 0.0, hi = freeWaterForms ? xwd : 1.0 / kw;
  for (std::int32_t i = 0; i < kWaterBisections && hi - lo > kWaterSharesAgreed * 1e-3; ++i) {
    const double mid = 0.5 * (lo + hi);
    (held(mid) > zw ? hi : lo) = mid;
  }
  const double xw = 0.5 * (lo + hi);
  return {kw * xw, xw, false};
}

// The vapour share whose water the next round of a pair without free water takes. The rounds
// seek the share the split keeps at the water that share gives it (the water follows the
// split, the split the water). Beside the fold of the model's split that share swings from
// side to side from round to round, closing by half a swing a round or less, and a round that
// takes the water of a share beyond the fixed point may find no split at all: carbon dioxide
// for storage with 300 ppm water and its plant's pair coefficients at 7520 kPa swung between
// 0.6032 and 0.5928 and was still 2e-7 apart after the twenty rounds at 300.9225 K, where the
// split is 0.5971, and at 300.9275 K fell onto one phase every other round, so that the call
// was refused where the model holds a vapour and a liquid. After two converged rounds a secant
// step (share taken against share kept) lands on the fixed point where the swing is that
// regular; a round that falls onto one phase after a converged round is followed by one half
// way back towards the share that round took. Where none of these is in hand, or a secant
// gives no share within (0, 1), the round's own share is taken, as the plain rounds take it.
class WaterShareSteps {
 public:
  // The share after a round that converged at the water of share TAKEN (NaN: the answer's own
  // water) and kept KEPT.
  double converged(double taken, double kept) {
    double step = kept;
    const double off = kept - taken, lastOff = kept_ - taken_;
    if (std::isfinite(taken) && std::isfinite(taken_) && off != lastOff && taken != taken_) {
      const double secant = taken - off * (taken - taken_) / (off - lastOff);
      if (secant > 0.0 && secant < 1.0) step = secant;
    }
    taken_ = taken;
    kept_ = kept;
    aim_ = step;
    return step;
  }
  // The share after a round whose substitution fell onto one phase, CLOSEST the closest split it
  // passed.
  double collapsed(double closest) {
    if (!std::isfinite(taken_)) return closest;
    aim_ = 0.5 * (taken_ + aim_);
    return aim_;
  }
  // The share after a round that stopped short of converging, KEPT where it stopped: the rounds
  // before it are no guide.
  double stoppedShort(double kept) {
    taken_ = std::nan("");
    return kept;
  }

 private:
  double taken_ = std::nan(""), kept_ = std::nan(""), aim_ = std::nan("");
};

// The Gibbs minimisation of a free-water answer's hydrocarbons on the equation at the answer's
// T and P, from the trial of the check that refuted their one phase (splitFreeWaterPhaseByTrial).
class FreeWaterTrialSplit {
 public:
  FreeWaterTrialSplit(std::size_t n, std::size_t water) : n_(n), w_(water) {}

  // The split of A's water-free feed from TRIAL: whether it lies below the feed's Gibbs energy
  // with two distinct phases (converged or not).
  bool minimise(const flash::IsothermalFlash& a, std::span<const double> trial);
  std::span<const double> first() const { return std::span<const double>(y_.data(), n_); }
  std::span<const double> second() const { return std::span<const double>(x_.data(), n_); }
  // The split into A's words: the first phase the vapour where FIRSTVAPOUR, else the second,
  // each with the water the model gives it beside free water (YWD, XWD), the rest of the
  // feed's water free. False where that water exceeds the feed's.
  bool put(flash::IsothermalFlash& a, bool firstVapour, double ywd, double xwd) const;

 private:
  bool start(const flash::IsothermalFlash& a, std::span<const double> trial);
  double gibbs(const flash::IsothermalFlash& a, double frac, bool& sound);

  const std::size_t n_, w_;
  std::array<double, kLda> z_{}, x_{}, y_{}, lnphi_{};
  double total_ = 0.0, dry_ = 0.0, beta_ = 0.0;
};

// The water-free feed (every hydrocarbon is in the answer's one phase) into Z_, and the start:
// the trial's phase Y_ with kSplitByTrialShare of the hydrocarbons (less where the rest would run
// out of a component, a hydrocarbon the trial lacks at kSplitByTrialTrace of its feed), the rest
// X_.
bool FreeWaterTrialSplit::start(const flash::IsothermalFlash& a, std::span<const double> trial) {
  double trialDry = 0.0;
  total_ = dry_ = 0.0;
  for (std::size_t i = 0; i < n_; ++i) total_ += a.Z[i] > 0.0 ? a.Z[i] : 0.0;
  if (!(total_ > 0.0) || !std::isfinite(total_)) return false;
  for (std::size_t i = 0; i < n_; ++i) {
    z_[i] = i == w_ || !(a.Z[i] > 0.0) ? 0.0 : a.Z[i] / total_;
    dry_ += z_[i];
    if (z_[i] > 0.0) trialDry += std::max(trial[i], 0.0);
  }
  if (!(dry_ > 0.0) || !(trialDry > 0.0) || !std::isfinite(trialDry)) return false;
  double share = kSplitByTrialShare;
  for (std::size_t i = 0; i < n_; ++i) {
    z_[i] /= dry_;
    const double wi = z_[i] > 0.0 ? std::max(trial[i], 0.0) / trialDry : 0.0;
    if (wi > 0.0) share = std::min(share, 0.5 * z_[i] / wi);
    y_[i] = wi;
  }
  for (std::size_t i = 0; i < n_; ++i) {
    y_[i] = y_[i] > 0.0 ? share * y_[i] : kSplitByTrialTrace * z_[i];
    x_[i] = z_[i] - y_[i];
  }
  return true;
}

// G/RT per mole of the water-free feed of the phases X_ and Y_ (normalised; Y_ of share FRAC),
// each on its root of lower Gibbs energy; SOUND false where a phase cannot be evaluated.
double FreeWaterTrialSplit::gibbs(const flash::IsothermalFlash& a, double frac, bool& sound) {
  std::array<double, kLda> lnphiY{};
  std::int32_t ist = 0;
  double zx = 0.0, zy = 0.0, g = 0.0;
  const auto nn = static_cast<std::int32_t>(n_);
  STPHSG(nn, kLnPhiOnly, kLowerGibbs, ist, a.state->T, a.state->P, zx,
         std::span<const double>(x_.data(), n_), lnphi_, nullptr);
  if (ist == 0) {
    STPHSG(nn, kLnPhiOnly, kLowerGibbs, ist, a.state->T, a.state->P, zy,
           std::span<const double>(y_.data(), n_), lnphiY, nullptr);
  }
  sound = ist == 0;
  for (std::size_t i = 0; i < n_ && sound; ++i) {
    if (x_[i] > 0.0) g += (1.0 - frac) * x_[i] * (std::log(x_[i]) + lnphi_[i]);
    if (y_[i] > 0.0) g += frac * y_[i] * (std::log(y_[i]) + lnphiY[i]);
  }
  sound = sound && std::isfinite(g);
  return g;
}

bool FreeWaterTrialSplit::minimise(const flash::IsothermalFlash& a, std::span<const double> trial) {
  if (!start(a, trial)) return false;
  const auto nn = static_cast<std::int32_t>(n_);
  // The feed's Gibbs energy as one phase, the minimisation's reference.
  std::int32_t ist = 0, ierr = 0;
  double zf = 0.0, gf = 0.0;
  STPHSG(nn, kLnPhiOnly, kLowerGibbs, ist, a.state->T, a.state->P, zf,
         std::span<const double>(z_.data(), n_), lnphi_, nullptr);
  if (ist != 0) return false;
  for (std::size_t i = 0; i < n_; ++i) {
    if (z_[i] > 0.0) gf += z_[i] * (std::log(z_[i]) + lnphi_[i]);
  }
  double zl = 0.0, zv = 0.0;
  if (SOLMIN(nn, a.state->T, a.state->P, x_, y_, z_, zl, zv, gf, ierr) == StabilityStatus::Fault) {
    return false;
  }
  beta_ = 0.0;
  for (std::size_t i = 0; i < n_; ++i) beta_ += y_[i];
  if (!(beta_ > 0.0 && beta_ < 1.0)) return false;
  double apart = 0.0;
  for (std::size_t i = 0; i < n_; ++i) {
    x_[i] /= 1.0 - beta_;
    y_[i] /= beta_;
    apart = std::max(apart, std::abs(x_[i] - y_[i]));
  }
  bool sound = false;
  const double g = gibbs(a, beta_, sound);
  return sound && g < gf - kSplitByTrialBelowFeed && apart > kSplitByTrialApart;
}

bool FreeWaterTrialSplit::put(flash::IsothermalFlash& a, bool firstVapour, double ywd,
                              double xwd) const {
  const std::array<double, kLda>& v = firstVapour ? y_ : x_;
  const std::array<double, kLda>& l = firstVapour ? x_ : y_;
  const double betaV = firstVapour ? beta_ : 1.0 - beta_;
  const double fv = betaV * dry_ / (1.0 - ywd), fl = (1.0 - betaV) * dry_ / (1.0 - xwd);
  const double fw = a.Z[w_] / total_ - fv * ywd - fl * xwd;
  if (!(fw > kFreeWaterNoPhase) || !std::isfinite(fv + fl + fw)) return false;
  for (std::size_t i = 0; i < n_; ++i) {
    a.Y[i] = i == w_ ? ywd : v[i] * (1.0 - ywd);
    a.X[i] = i == w_ ? xwd : l[i] * (1.0 - xwd);
    if (a.X[i] > 0.0) a.XK[i] = a.Y[i] / a.X[i];
  }
  putFractions(*a.state, fv, fl, fw);
  return true;
}

// The rounds of convergeFreeWaterPhases at the answer's T and P kPa: the pair's K-values K
// converged at the water shares SV and SL (in/out, the hydrocarbons' share of each phase), the
// water of a pair without free water shared again by the split's vapour share BETA (in/out)
// until the shares agree. ZW and DRY: the feed's water and hydrocarbons per mole of feed;
// FREEWATER: the phases hold the water words YWD and XWD beside free water.
struct WaterRounds {
  std::int32_t n;
  std::size_t w;
  double t, p, zw, dry, ywd, xwd;
  bool freeWater;
  double target;

  // True where the pair converged at shares that agree with the water it holds (WATER, in/out:
  // the shares of the first round where MOVES, else the answer's own); SPREAD the largest
  // difference in ln f left.
  bool converge(FreeWaterSplitWork& k, WaterOfPair& water, bool moves, double& beta, double& sv,
                double& sl, double& spread) const;
};

bool WaterRounds::converge(FreeWaterSplitWork& k, WaterOfPair& water, bool moves, double& beta,
                           double& sv, double& sl, double& spread) const {
  // A split without free water whose substitution ends on one phase at the shares of its start
  // goes on from the closest split it passed, at the water that split holds, up to
  // kCollapsesFollowed times. Beside the fold of the model's split the water shares decide
  // whether a split exists: carbon dioxide for storage with 300 ppm water at 7520 kPa and
  // 301.22 K holds the model's vapour of 0.519 at the water of that split, and none at the
  // water of the equation's own split (0.670), from which the substitution fell onto one liquid,
  // so that the three-phase flash's answer there, and the free-water flash's, were refused.
  std::int32_t collapses = 0;
  WaterShareSteps steps;
  // The vapour share whose water the round takes (NaN: not a share's).
  double taken = moves ? beta : std::nan("");
  for (std::int32_t round = 0; round < kWaterRounds; ++round) {
    if (round > 0 || moves) {
      sv = 1.0 - water.yw;
      sl = 1.0 - water.xw;
      if (!freeWaterLnK(n, w, t, p, sv, sl, k, spread, true)) return false;
    }
    const SharesConvergence c = convergeAtShares(n, w, t, p, sv, sl, k, target, beta, spread,
                                                 !freeWater && collapses < kCollapsesFollowed);
    if (c == SharesConvergence::Failed) return false;
    if (c == SharesConvergence::Collapsed) {
      ++collapses;
      taken = steps.collapsed(beta);
      water = waterOfPair(zw, dry, taken, ywd, xwd);
      continue;
    }
    if (freeWater) return c == SharesConvergence::Converged;
    const WaterOfPair kept = waterOfPair(zw, dry, beta, ywd, xwd);
    if (c == SharesConvergence::Converged && std::abs(kept.yw - (1.0 - sv)) <= kWaterSharesAgreed &&
        std::abs(kept.xw - (1.0 - sl)) <= kWaterSharesAgreed) {
      water = kept;
      return true;
    }
    taken =
        c == SharesConvergence::Converged ? steps.converged(taken, beta) : steps.stoppedShort(beta);
    water = taken == beta ? kept : waterOfPair(zw, dry, taken, ywd, xwd);
  }
  return false;
}

}  // namespace

FreeWaterConvergence convergeFreeWaterPhases(flash::IsothermalFlash& a) {
  const std::int32_t idecnt = problem::THCTL.idecnt;
  const std::int32_t n = std::min(a.NCOMP, kStabilityComponents);
  // K-values the check cannot judge (a routine put in the library's place, a method whose
  // phases are not the equation's) are not this basis's either.
  if (!freeWaterBasisServes(n) || !ownFreeWaterJudge()) return FreeWaterConvergence::Unchanged;
  flash::SplitState& s = *a.state;
  if (!(s.FVAPOR > kFreeWaterNoPhase && s.FLIQHC > kFreeWaterNoPhase)) {
    return FreeWaterConvergence::Unchanged;
  }
  // From here the answer is a vapour and a hydrocarbon liquid (beside free water, or without it
  // that shares the feed's water): it stands unchanged only where their ln f are
  // shown to agree. One whose pair cannot be evaluated (water words that are no fractions, a
  // phase without hydrocarbons, a phase the equation cannot take) or does not converge is
  // Failed, never kept as it came.
  constexpr FreeWaterConvergence failed = FreeWaterConvergence::Failed;
  const auto nn = static_cast<std::size_t>(n);
  const auto w = static_cast<std::size_t>(idecnt - 1);
  const double ywd = problem::THCTL.ywd, xwd = problem::THCTL.xwd;
  // Beside free water the phases hold the water words; without it, the water the answer gave
  // them (each below 1), which the split then shares again.
  const bool freeWater = s.FWATER > kFreeWaterNoPhase;
  if (!(freeWater ? waterWordsSound(ywd, xwd) : pairWaterWordsSound(ywd, xwd))) return failed;
  const double yw0 = freeWater ? ywd : a.Y[w], xw0 = freeWater ? xwd : a.X[w];
  if (!(yw0 >= 0.0 && yw0 < 1.0 && xw0 >= 0.0 && xw0 < 1.0)) return failed;
  double sv = 1.0 - yw0, sl = 1.0 - xw0;
  const services::WorkFrame<FreeWaterSplitWork> frame(nn);
  FreeWaterSplitWork& k = *frame;
  // The feed (normalised) without its water, and the answer's phases without theirs.
  double total = 0.0, dry = 0.0;
  if (!dryPhases(a, nn, w, k, total, dry)) return failed;
  double spread = 0.0;
  if (!freeWaterLnK(n, w, s.T, s.P, sv, sl, k, spread, true)) return failed;
  // An answer is converged to kFreeWaterAgreed whichever flash gave it, so that the routes of a
  // set answer a state alike and every answer holds the model's equilibrium as closely as one
  // on the equation's own basis: the default flash's answers, left as they were within 5e-5,
  // stood up to 2.9e-4 in a fraction from the free-water flash's near a critical point of the
  // hydrocarbons, and converged to 1e-7 each, still 1.2e-6 apart. However close the answer
  // came, one that does not converge fails: near a critical point of the hydrocarbons 1e-6 in
  // ln f is a tenth and more of the feed in the amounts (methane / n-decane / water at 210 K
  // and 18,000 kPa: phases 8.6e-7 apart at a vapour share of 0.1 of the dry feed, whose split
  // is 0.346), and the check, which looks for a phase below each one's plane, cannot tell.
  const double target = kFreeWaterAgreed;
  // The water of the phases of an answer without free water follows the split: the model's
  // water K-value YWD/XWD shares the feed's water between them (waterOfPair).
  const double zw = a.Z[w] / total;
  double beta = s.FVAPOR * sv / (s.FVAPOR * sv + s.FLIQHC * sl);
  WaterOfPair water{yw0, xw0, freeWater};
  if (!freeWater) water = waterOfPair(zw, dry, beta, ywd, xwd);
  const bool waterMoves = !freeWater && (std::abs(water.yw - yw0) > kWaterSharesAgreed ||
                                         std::abs(water.xw - xw0) > kWaterSharesAgreed);
  if (!(spread > target) && !waterMoves) return FreeWaterConvergence::Unchanged;
  WaterRounds r{n, w, s.T, s.P, zw, dry, ywd, xwd, freeWater, target};
  if (!r.converge(k, water, waterMoves, beta, sv, sl, spread)) return failed;
  // The fractions per mole of feed: the water the phases hold at their words, the rest free.
  // Free water of no more than the balance's rounding short of none is none: the phases are
  // saturated at the water's dew point. Phases that share the feed's water below their words
  // hold all of it, and what the sharing leaves over is its rounding, not free water: left
  // standing (3.6e-12 of the feed beside a vapour of 0.0088 water, a condensate at 260 K and
  // 15.5 kPa), the check held the phases to the words of a free-water answer and refused it.
  const double fv = beta * dry / sv, fl = (1.0 - beta) * dry / sl;
  double fw = zw - fv * (1.0 - sv) - fl * (1.0 - sl);
  const bool shared = !freeWater && !water.saturated;
  if (shared || !(fw > kFreeWaterNoPhase)) {
    if (!(std::abs(fw) < kFreeWaterShortWater) && (shared || fw < 0.0)) return failed;
    fw = 0.0;
  }
  putDryPhases(a, nn, w, k, sv, sl);
  // Phases that share all the feed's water hold it at the model's water K-value, and so does
  // the water's K-value of the answer: the general flash rebuilds the phases from the K-values
  // at its exit (x_i = z_i / (K_i V + L)). The water's K-value the three-phase flash had left
  // (the equation's, 0.563 where the model's is 0.593: carbon dioxide for storage with 300 ppm
  // water at 7520 kPa and 301.22 K) shared the water anew after the convergence, and the
  // hydrocarbons stood 5e-5 apart in ln f on the model's basis.
  if (shared && water.xw > 0.0) a.XK[w] = water.yw / water.xw;
  putFractions(s, fv, fl, fw);
  return FreeWaterConvergence::Converged;
}

bool splitFreeWaterPhaseByTrial(flash::IsothermalFlash& a, std::span<const double> trial) {
  const std::int32_t n = std::min(a.NCOMP, kStabilityComponents);
  if (!freeWaterBasisServes(n)) return false;
  flash::SplitState& s = *a.state;
  const bool vapour = s.FVAPOR > kFreeWaterNoPhase, liquid = s.FLIQHC > kFreeWaterNoPhase;
  if (vapour == liquid || trial.size() < checkCount(n)) return false;
  const double ywd = problem::THCTL.ywd, xwd = problem::THCTL.xwd;
  if (!waterWordsSound(ywd, xwd)) return false;
  const services::WorkFrame<FreeWaterTrialSplit> frame(
      static_cast<std::size_t>(n), static_cast<std::size_t>(problem::THCTL.idecnt - 1));
  FreeWaterTrialSplit& split = *frame;
  if (!split.minimise(a, trial)) return false;
  const std::optional<bool> firstVapour =
      vapourOfFreeWaterPair(n, s.T, s.P, split.first(), split.second());
  if (!firstVapour) return false;
  // The model's vapour is at the hydrocarbons' partial pressure and its liquid diluted by its
  // water: of two close dense phases, the pair may split on that basis only with the denser one
  // as the vapour. Such a split is not answered: the vapour is the lighter phase on every route.
  if (!split.put(a, *firstVapour, ywd, xwd)) return false;
  const FreeWaterConvergence c = convergeFreeWaterPhases(a);
  if (c == FreeWaterConvergence::Failed || !(s.FVAPOR > kFreeWaterNoPhase) ||
      !(s.FLIQHC > kFreeWaterNoPhase)) {
    return false;
  }
  // The steps that descend the Gibbs energy from a start between the phases may end on the
  // pair the other way round: that split is not taken either.
  const std::optional<bool> stillVapour = vapourOfFreeWaterPair(n, s.T, s.P, a.Y, a.X);
  return stillVapour && *stillVapour;
}

bool liquidPairAsVapourAndLiquid(flash::IsothermalFlash& a) {
  const std::int32_t idecnt = problem::THCTL.idecnt;
  const std::int32_t n = std::min(a.NCOMP, kStabilityComponents);
  if (!freeWaterBasisServes(n)) return false;
  flash::SplitState& s = *a.state;
  const double m1 = flash::MPFRC1(), m2 = flash::MPFRC2();
  if (s.FVAPOR > kFreeWaterNoPhase || !(s.FLIQHC > kFreeWaterNoPhase) ||
      !(s.FWATER > kFreeWaterNoPhase) || !(m1 > 0.0 && m2 > 0.0)) {
    return false;
  }
  const double ywd = problem::THCTL.ywd, xwd = problem::THCTL.xwd;
  if (!waterWordsSound(ywd, xwd)) return false;
  const auto nn = static_cast<std::size_t>(n);
  const auto w = static_cast<std::size_t>(idecnt - 1);
  const flash::LiquidLiquidArrays kept = flash::liquidLiquidArrays(nn);
  const std::span<const double> x1 = kept.FWX1.first(nn), x2 = kept.FWX2.first(nn);
  const std::optional<bool> firstVapour = vapourOfFreeWaterPair(n, s.T, s.P, x1, x2);
  if (!firstVapour) return false;
  const std::span<const double> vapour = *firstVapour ? x1 : x2, liquid = *firstVapour ? x2 : x1;
  // Each liquid's hydrocarbons, per mole of feed, and the feed's water.
  double total = 0.0, dryV = 0.0, dryL = 0.0;
  for (std::size_t i = 0; i < nn; ++i) {
    total += a.Z[i] > 0.0 ? a.Z[i] : 0.0;
    if (i == w) continue;
    dryV += std::max(vapour[i], 0.0);
    dryL += std::max(liquid[i], 0.0);
  }
  if (!(total > 0.0) || !std::isfinite(total) || !(dryV > 0.0 && dryL > 0.0)) return false;
  const double shareV = *firstVapour ? m1 : m2, shareL = *firstVapour ? m2 : m1;
  const double fv = s.FLIQHC * shareV * dryV / (1.0 - ywd);
  const double fl = s.FLIQHC * shareL * dryL / (1.0 - xwd);
  const double fw = a.Z[w] / total - fv * ywd - fl * xwd;
  if (!(fw > kFreeWaterNoPhase) || !std::isfinite(fv + fl + fw)) return false;
  for (std::size_t i = 0; i < nn; ++i) {
    a.Y[i] = i == w ? ywd : std::max(vapour[i], 0.0) / dryV * (1.0 - ywd);
    a.X[i] = i == w ? xwd : std::max(liquid[i], 0.0) / dryL * (1.0 - xwd);
    if (a.X[i] > 0.0) a.XK[i] = a.Y[i] / a.X[i];
  }
  putFractions(s, fv, fl, fw);
  flash::MPFRC1() = -1.0;
  flash::MPFRC2() = -1.0;
  return true;
}

bool liquidsBesideVapourAsOneLiquid(flash::IsothermalFlash& a) {
  const std::int32_t n = std::min(a.NCOMP, kStabilityComponents);
  if (!freeWaterBasisServes(n)) return false;
  const flash::SplitState& s = *a.state;
  const double m1 = flash::MPFRC1(), m2 = flash::MPFRC2();
  if (!(s.FVAPOR > kFreeWaterNoPhase && s.FLIQHC > kFreeWaterNoPhase &&
        s.FWATER > kFreeWaterNoPhase && m1 > 0.0 && m2 > 0.0 && std::isfinite(m1 + m2))) {
    return false;
  }
  const auto nn = static_cast<std::size_t>(n);
  const flash::LiquidLiquidArrays kept = flash::liquidLiquidArrays(nn);
  for (std::size_t i = 0; i < nn; ++i) {
    if (!std::isfinite(kept.FWX1[i] + kept.FWX2[i])) return false;
  }
  // The liquid the two make together, per mole of liquid, as the balance holds them.
  for (std::size_t i = 0; i < nn; ++i) {
    a.X[i] = (m1 * std::max(kept.FWX1[i], 0.0) + m2 * std::max(kept.FWX2[i], 0.0)) / (m1 + m2);
    if (a.X[i] > 0.0 && a.Y[i] > 0.0) a.XK[i] = a.Y[i] / a.X[i];
  }
  flash::MPFRC1() = -1.0;
  flash::MPFRC2() = -1.0;
  return true;
}

bool splitOfNoLiquidCleared(const flash::SplitState& s) {
  if (s.FLIQHC > 0.0 || !(flash::MPFRC1() > 0.0 || flash::MPFRC2() > 0.0)) return false;
  flash::MPFRC1() = -1.0;
  flash::MPFRC2() = -1.0;
  return true;
}

}  // namespace multiphase

namespace multiphase {
namespace {

// The rounds of a pair on one footing: its water shared at the set's water words, the words
// taken again by a K-value call at the phases holding that water.
constexpr std::int32_t kFootingWaterRounds = 3;

// What the dry feed is on one footing: split in two phases that stand, one phase that stands,
// or neither (a split that does not converge or stand, a check that cannot judge the feed).
enum class DryFeed { Split, OnePhase, Neither };

// The split of the dry feed Z (N mole fractions, the water W at 0) at T and P on the equation's
// own basis, both phases at P on the root of lower Gibbs energy: the check's trial of the feed
// as one phase starts STABL, whose split is converged to equal fugacities (convergeSplit) and
// judged by the check on that basis. Split where X (liquid) and Y (vapour, of share FRAC) hold a
// split that stands, its phases more than kSamePhase apart; OnePhase where the check lets the
// feed stand as one phase.
// A feed the check lets stand whose least trial still ends below its plane by more than
// kShallowTrial is split from that trial (trialSplit), or along its least curvature where it
// lies near a critical point (nearCriticalSplit): beside the dry feed's bubble point the
// incipient vapour's distance shrinks with it, and from a vapour of some 2e-4 of the feed it
// lies above the check's proof of instability (the carbon-dioxide flood with 5 % water at
// 340 K: 1.03e-7 below the plane at 13,437.80 kPa, 5.4e-8 at 13,437.85), so that the split on
// one footing ended in a jump to the lone liquid and a bubble search there found no point.
// Where that split fails or does not stand, the feed stays one phase as the check let it.
DryFeed drySplitStands(std::int32_t n, double t, double p, std::span<const double> z, std::size_t w,
                       std::span<double> lnk, std::span<double> x, std::span<double> y,
                       double& frac) {
  const auto nn = static_cast<std::size_t>(n);
  AnswerBasis dry;
  dry.excluded = static_cast<std::int32_t>(w);
  const std::array<AnswerPhase, 1> feed{AnswerPhase{z, 1.0}};
  const AnswerCheck c = checkAnswer(n, t, p, feed, dry);
  const bool shallow = c.verdict == AnswerVerdict::Stable && !c.waterSide && c.tm < -kShallowTrial;
  const DryFeed failed = shallow ? DryFeed::OnePhase : DryFeed::Neither;
  if (shallow) {
    if (!trialSplit(n, t, p, z, std::span<const double>(c.trial.data(), nn), x, y, frac) &&
        !nearCriticalSplit(n, t, p, z, x, y, frac)) {
      return DryFeed::OnePhase;
    }
  } else {
    if (c.verdict == AnswerVerdict::Stable) return DryFeed::OnePhase;
    if (c.verdict != AnswerVerdict::Unstable || c.waterSide) return DryFeed::Neither;
    splitStart(n, z, c, lnk);
    std::int32_t isplit = 0, ierr = 0;
    frac = 0.5;
    STABL(n, t, p, lnk, z, x, y, frac, isplit, 0, ierr);
    if (ierr != 0 || isplit != 1 || !(frac > 0.0 && frac < 1.0)) return DryFeed::Neither;
  }
  if (!convergeTwoPhaseSplit(n, t, p, z, x, y, frac) || !(frac > 0.0 && frac < 1.0)) {
    return failed;
  }
  if (!(fractionDistance(nn, x, y) > kSamePhase)) return failed;
  const std::array<AnswerPhase, 2> pair{AnswerPhase{x, 1.0 - frac}, AnswerPhase{y, frac}};
  return checkAnswer(n, t, p, pair, dry).verdict == AnswerVerdict::Stable ? DryFeed::Split : failed;
}

}  // namespace

bool hydrocarbonPairOnOneFooting(flash::IsothermalFlash& a) {
  const std::int32_t n = a.NCOMP;
  if (n > kStabilityComponents || !freeWaterBasisServes(n) || !ownFreeWaterJudge()) return false;
  const auto nn = static_cast<std::size_t>(n);
  const auto w = static_cast<std::size_t>(problem::THCTL.idecnt - 1);
  flash::SplitState& s = *a.state;
  struct Work {
    std::array<double, kLda> z{}, lnk{}, x{}, y{}, vapour{}, liquid{}, k{};
  };
  const services::WorkFrame<Work> frame;
  Work& k = *frame;
  double total = 0.0, dry = 0.0;
  for (std::size_t i = 0; i < nn; ++i) {
    const double zi = a.Z[i] > 0.0 ? a.Z[i] : 0.0;
    total += zi;
    if (i != w) dry += zi;
  }
  if (!(total > 0.0) || !(dry > 0.0) || !std::isfinite(total)) return false;
  for (std::size_t i = 0; i < nn; ++i) k.z[i] = i == w || !(a.Z[i] > 0.0) ? 0.0 : a.Z[i] / dry;
  double frac = 0.5;
  const std::span<double> x(k.x.data(), nn), y(k.y.data(), nn);
  const DryFeed onOneFooting = drySplitStands(n, s.T, s.P, std::span<const double>(k.z.data(), nn),
                                              w, std::span<double>(k.lnk.data(), nn), x, y, frac);
  if (onOneFooting == DryFeed::OnePhase) return feedAsOneFluid(a);
  if (onOneFooting != DryFeed::Split) return false;
  // The pair named by the one rule of every answer's pair: two liquids (or phases it cannot
  // evaluate) are a second liquid the set cannot report, and the refusal stands.
  const PairName named = namePair(n, s.T, s.P, y, x);
  if (named != PairName::FirstVapour && named != PairName::SecondVapour) return false;
  const bool yVapour = named == PairName::FirstVapour;
  const std::span<const double> vapour = yVapour ? y : x, liquid = yVapour ? x : y;
  const double beta = yVapour ? frac : 1.0 - frac;
  // The water each phase holds as the model's vapour and liquid hold it: the set's saturated
  // words beside free water, else the feed's water shared at their ratio; the words are those
  // of a K-value call at the phases holding that water.
  const double zw = a.Z[w] / total, dryShare = dry / total;
  double ywd = problem::THCTL.ywd, xwd = problem::THCTL.xwd;
  // A pair not taken leaves the set's water words as the refusal left them.
  const auto notTaken = [ywdHeld = ywd, xwdHeld = xwd] {
    problem::THCTL.ywd = ywdHeld;
    problem::THCTL.xwd = xwdHeld;
    return false;
  };
  WaterOfPair water{};
  for (std::int32_t round = 0; round < kFootingWaterRounds; ++round) {
    if (!pairWaterWordsSound(ywd, xwd)) return notTaken();
    water = waterOfPair(zw, dryShare, beta, ywd, xwd);
    for (std::size_t i = 0; i < nn; ++i) {
      k.vapour[i] = i == w ? water.yw : vapour[i] * (1.0 - water.yw);
      k.liquid[i] = i == w ? water.xw : liquid[i] * (1.0 - water.xw);
    }
    if (pairKValues(n, std::span<const double>(k.vapour.data(), nn),
                    std::span<const double>(k.liquid.data(), nn), std::span<double>(k.k.data(), nn),
                    s.T, s.P, kPairBothPhases, a.IPRES, a.KLLE) > 0) {
      return notTaken();
    }
    ywd = problem::THCTL.ywd;
    xwd = problem::THCTL.xwd;
  }
  if (!pairWaterWordsSound(ywd, xwd)) return notTaken();
  water = waterOfPair(zw, dryShare, beta, ywd, xwd);
  const double fv = beta * dryShare / (1.0 - water.yw);
  const double fl = (1.0 - beta) * dryShare / (1.0 - water.xw);
  double fw = zw - fv * water.yw - fl * water.xw;
  if (!water.saturated || !(fw > kFreeWaterNoPhase)) {
    if (!(std::abs(fw) < kFreeWaterShortWater)) return notTaken();
    fw = 0.0;
  }
  if (!std::isfinite(fv + fl + fw)) return notTaken();
  for (std::size_t i = 0; i < nn; ++i) {
    a.Y[i] = i == w ? water.yw : vapour[i] * (1.0 - water.yw);
    a.X[i] = i == w ? water.xw : liquid[i] * (1.0 - water.xw);
    a.XK[i] = a.X[i] > 0.0 ? a.Y[i] / a.X[i] : 1.0;
  }
  putFractions(s, fv, fl, fw);
  flash::MPFRC1() = -1.0;
  flash::MPFRC2() = -1.0;
  return true;
}

}  // namespace multiphase
