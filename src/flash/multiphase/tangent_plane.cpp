// Tangent-plane distance minimisation of one trial phase (STTPDM), with the restricted-step
// solver STNEWT and the symmetric factor-and-solve STLUSV that the Gibbs minimisation shares.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "flash/flash_print.hpp"
#include "flash/multiphase/check_fractions.hpp"
#include "flash/multiphase/stability.hpp"
#include "services/services.hpp"
#include "services/work_stack.hpp"

namespace multiphase {
namespace {

constexpr std::int32_t kLevenbergTrials = 100;
constexpr std::int32_t kTangentStepRetries = 30;
constexpr std::int32_t kNewtonIterations = 20;
constexpr std::int32_t kAcceleratedPasses = 4;
constexpr double kUnstable = -1.0e-7;
constexpr double kTangentConverged = 1.0e-7;
constexpr double kNewtonUnstable = -0.001;
constexpr double kTangentTolRel = 0.1;
// Above this many components a trial takes up to kLongSubstitutionSteps more substitution
// steps before its Newton iterations.
constexpr std::size_t kSubstitutionFirstComponents = 50;
constexpr std::int32_t kLongSubstitutionSteps = 60;

}  // namespace

bool STLUSV(std::int32_t n, ComponentMatrix& a, std::span<double> b, std::int32_t mode) {
  const std::size_t nn = stabilityCount(n);
  bool positive = true;
  if (mode != 2) {
    for (std::size_t k = 0; k < nn; ++k) {
      // Column k of the factor: a(i, k) -= a(i, m) a(m, k) for m = 0 .. k - 1 in turn, each
      // column m read down its length (the matrix is held by columns) four rows at a time;
      // every element takes its terms in the order of the row's inner product.
      double* const columnK = &a(0, k);
      for (std::size_t m = 0; m < k; ++m) {
        const double* const columnM = &a(0, m);
        const double u = a(m, k);
        std::size_t i = k;
        for (; i + 4 <= nn; i += 4) {
          const double c0 = columnK[i] - columnM[i] * u;
          const double c1 = columnK[i + 1] - columnM[i + 1] * u;
          const double c2 = columnK[i + 2] - columnM[i + 2] * u;
          const double c3 = columnK[i + 3] - columnM[i + 3] * u;
          columnK[i] = c0;
          columnK[i + 1] = c1;
          columnK[i + 2] = c2;
          columnK[i + 3] = c3;
        }
        for (; i < nn; ++i) columnK[i] -= columnM[i] * u;
      }
      const double pivot = a(k, k);
      if (!(pivot > 0.0)) positive = false;
      if (pivot == 0.0 || !std::isfinite(pivot)) return false;
      for (std::size_t j = k + 1; j < nn; ++j) a(k, j) = a(j, k) / pivot;
    }
  }
  if (mode != 1) {
    for (std::size_t i = 1; i < nn; ++i) {
      for (std::size_t m = 0; m < i; ++m) b[i] -= a(m, i) * b[m];
    }
    for (std::size_t i = nn; i-- > 0;) {
      double s = b[i];
      for (std::size_t j = i + 1; j < nn; ++j) s -= a(j, i) * b[j];
      b[i] = s / a(i, i);
    }
  }
  return positive;
}

ShiftSearch STNEWT(std::int32_t n, const ComponentMatrix& h, std::span<const double> g, double hval,
                   double tolrel, double& mu, std::span<double> delta, double& step) {
  const std::size_t nn = stabilityCount(n);
  double lo = 0.0, hi = 0.0;
  bool haveLo = false, haveHi = false;
  const double h2 = hval * hval;
  double largestDiagonal = 0.0;
  for (std::size_t i = 0; i < nn; ++i)
    largestDiagonal = std::max(largestDiagonal, std::abs(h(i, i)));
  ComponentMatrix& a = STBPHS.shifted;
  std::array<double, kLda> zv{};
  for (std::int32_t trial = 0; trial < kLevenbergTrials; ++trial) {
    // 1. (H + mu I) delta = g, then z = (H + mu I)^-1 delta.
    for (std::size_t j = 0; j < nn; ++j) {
      for (std::size_t i = j; i < nn; ++i) a(i, j) = h(i, j);
      a(j, j) += mu;
    }
    std::copy_n(g.begin(), nn, delta.begin());
    bool pd = STLUSV(n, a, delta, 1);
    bool usable = pd;
    if (pd) {
      STLUSV(n, a, delta, 2);
      std::copy_n(delta.begin(), nn, zv.begin());
      STLUSV(n, a, zv, 2);
    }
    double s2 = 0.0, tt = 0.0;
    for (std::size_t i = 0; i < nn; ++i) {
      s2 += delta[i] * delta[i];
      tt += delta[i] * zv[i];
    }
    step = std::sqrt(s2);
    if (pd && !(std::isfinite(s2) && std::isfinite(tt))) return ShiftSearch::Fault;
    if (usable) {
      // 2. Positive definite.
      if (s2 < h2) {
        hi = mu;
        haveHi = true;
      } else {
        lo = mu;
        haveLo = true;
      }
      if (s2 < h2 && mu == 0.0) return ShiftSearch::Found;
      if (std::abs((s2 / h2 - 1.0) / 2.0) <= tolrel) return ShiftSearch::Found;
      double next = mu + (s2 / tt) * (step / hval - 1.0);
      if (haveLo && haveHi && (next < lo || next > hi)) next = 0.5 * (lo + hi);
      mu = std::max(next, 0.0);
    } else {
      // 3. Not positive definite: a larger shift.
      lo = mu;
      haveLo = true;
      if (mu == 0.0) {
        mu = 1.0 + largestDiagonal;
      } else if (haveHi) {
        mu = 0.5 * (hi + mu);
      } else {
        mu = 3.0 * mu;
      }
    }
    if (!std::isfinite(mu)) return ShiftSearch::Fault;
  }
  return ShiftSearch::RanOut;
}

double modelChange(std::int32_t n, const ComponentMatrix& h, std::span<const double> g,
                   std::span<const double> delta) {
  const std::size_t nn = stabilityCount(n);
  double q = 0.0;
  for (std::size_t i = 0; i < nn; ++i) {
    double hd = 0.0;
    for (std::size_t j = 0; j < nn; ++j) hd += h(i, j) * delta[j];
    q += (0.5 * hd - g[i]) * delta[i];
  }
  return q;
}

double nextRadius(double ratio, double length, double mu, double hval) {
  if (ratio < 0.25) return length / 2.0;
  if (ratio <= 0.75) return length;
  if (mu > 0.0) return 2.0 * length;
  return hval;
}

namespace {

// One minimisation of the tangent-plane distance of the trial amounts W: a substitution step,
// the accelerated substitution passes, then the restricted Newton iterations in
// beta = 2 sqrt(W). The results go straight to the caller's ISTAT, IFLAG, W and TM; run
// returns whether a fault ended the search.
class TangentPlaneSearch {
 public:
  TangentPlaneSearch(std::int32_t n, std::int32_t imode, std::int32_t& istat, std::int32_t& iflag,
                     double t, double p, std::span<double> w, std::span<const double> z,
                     std::span<const double> d, double& tm, std::int32_t iprint,
                     TrialStops* stops = nullptr)
      : n_(n),
        nn_(stabilityCount(n)),
        imode_(imode),
        istat_(istat),
        iflag_(iflag),
        t_(t),
        p_(p),
        w_(w),
        z_(z),
        d_(d),
        tm_(tm),
        iprint_(iprint),
        stops_(stops),
        ownPresence_(callersPresence(stops) ? Presence{} : presenceOf(n, z)),
        present_(callersPresence(stops) ? *stops->present : ownPresence_) {}

  StabilityStatus run();

 private:
  // What a step leaves to do: go on, end the passes of its stage, or end the search.
  enum class Next { Continue, EndStage, Done };
  // A trial step of a Newton iteration: its Levenberg shift, its length and tm at its end.
  struct Step {
    double mu = 0.0, length = 0.0, tm = 0.0;
  };

  bool firstSubstitution();
  Next acceleratedPass();
  Next substitutionStep();
  Next extrapolate(const std::array<double, 2>& squares, double tmBefore);
  void startNewton();
  Next newtonIteration();
  Next gradient(double& tmHere, double& total);
  void scaleHessian(double total);
  Next restrictedStep(double target, Step& s);
  void moveTo();
  bool distanceAtStep(double& tmNew);
  void adjustRadius(double tmHere, const Step& s);
  Next unstable();
  Next converged();
  Next stopped();
  Next fault();
  bool boundForStop(std::span<const double> amounts) const;
  bool boundForStopAt(std::span<const double> lnw);
  bool boundOrFormed(std::span<const double> lnw, bool& formed);

  const std::int32_t n_;
  const std::size_t nn_;
  const std::int32_t imode_;
  std::int32_t& istat_;
  std::int32_t& iflag_;
  const double t_, p_;
  const std::span<double> w_;
  const std::span<const double> z_, d_;
  double& tm_;
  const std::int32_t iprint_;
  TrialStops* stops_;
  // The feed's components, as every substitution step tests them: the caller's, or formed here.
  static bool callersPresence(const TrialStops* stops) {
    return stops != nullptr && stops->present != nullptr;
  }
  const Presence ownPresence_;
  const Presence& present_;
  // Work vectors of the search, each written for the first nn_ components before it is read
  // (never cleared: a minimisation of a few components runs many times a flash), held in a
  // frame of the work stack.
  struct Vectors {
    std::array<double, kLda> alpha, lnwnew, del, trial, next;
    std::array<double, kLda> beta, g, gi, delta, wNew, betaNew;
    std::array<double, kLda> trialNew, trialDel, fractions;  // extrapolate, boundForStop
  };
  const services::WorkFrame<Vectors> vectors_;
  std::array<double, kLda>&alpha_ = vectors_->alpha, &lnwnew_ = vectors_->lnwnew,
                     &del_ = vectors_->del, &trial_ = vectors_->trial, &next_ = vectors_->next;
  double ssq_ = 0.0, gmax_ = 0.0;
  std::array<double, kLda>&beta_ = vectors_->beta, &g_ = vectors_->g, &gi_ = vectors_->gi,
                     &delta_ = vectors_->delta, &wNew_ = vectors_->wNew,
                     &betaNew_ = vectors_->betaNew;
  double hval_ = 0.25;
  double zt_ = 0.0;
  TrialPhaseSide& side_ = STBPHS.vapour;
  StabilityStatus status_ = StabilityStatus::Sound;  // Fault once a step met one
  bool landingDue_ = false;  // the first step's fractions still to be written to the stops
};

StabilityStatus TangentPlaneSearch::run() {
  istat_ = 0;
  iflag_ = 0;
  if (!firstSubstitution()) return status_;
  for (std::int32_t pass = 0; pass < kAcceleratedPasses; ++pass) {
    const Next next = acceleratedPass();
    if (next == Next::Done) return status_;
    if (next == Next::EndStage) break;
  }
  // Many components: a Newton iteration factors an n x n matrix (n^3 / 6 products), some
  // hundreds of substitution steps' work, and most trials of a check converge, reach a stop
  // or prove instability by substitution alone; the Newton iterations take the rest.
  if (nn_ > kSubstitutionFirstComponents) {
    for (std::int32_t step = 0; step < kLongSubstitutionSteps; ++step) {
      if (substitutionStep() == Next::Done) return status_;
      copyFirst(lnwnew_, nn_, alpha_);
    }
  }
  startNewton();
  for (std::int32_t k = 1; k <= kNewtonIterations; ++k) {
    if (newtonIteration() == Next::Done) return status_;
  }
  return status_;
}

// tm < 0 proves instability, and the caller asked to stop there.
TangentPlaneSearch::Next TangentPlaneSearch::unstable() {
  iflag_ = 1;
  istat_ = 1;
  return Next::Done;
}

TangentPlaneSearch::Next TangentPlaneSearch::converged() {
  if (stops_ != nullptr) stops_->converged = true;
  istat_ = 2;
  iflag_ = tm_ < kUnstable ? 1 : 0;
  return Next::Done;
}

// The trial is bound for a composition of the caller's stops: it ends there, unproven.
TangentPlaneSearch::Next TangentPlaneSearch::stopped() {
  istat_ = 3;
  iflag_ = tm_ < kUnstable ? 1 : 0;
  return Next::Done;
}

bool TangentPlaneSearch::boundForStop(std::span<const double> amounts) const {
  if (stops_ == nullptr || stops_->count + (landingDue_ ? stops_->passedCount : 0) == 0) {
    return false;
  }
  double sum = 0.0;
  for (std::size_t i = 0; i < nn_; ++i) sum += amounts[i];
  if (!(sum > 0.0) || !std::isfinite(sum)) return false;
  // The mole fractions once, then each stop.
  std::array<double, kLda>& fractions = vectors_->fractions;
  for (std::size_t i = 0; i < nn_; ++i) fractions[i] = amounts[i] / sum;
  const std::span<const double> w(fractions.data(), nn_);
  for (std::size_t s = 0; s < stops_->count; ++s) {
    if (withinDistance(nn_, w, std::span<const double>(stops_->x[s], nn_), stops_->radius)) {
      return true;
    }
  }
  // The earlier trials' first steps, at this trial's first step alone: where paths from
  // different starts meet, they meet there, and a test at every step would cost a trial of a
  // few components more than its evaluations.
  for (std::size_t s = 0; landingDue_ && s < stops_->passedCount; ++s) {
    if (withinDistance(nn_, w, std::span<const double>(stops_->passed[s], nn_), stops_->radius)) {
      return true;
    }
  }
  return false;
}

// Whether the amounts exp(LNW) of the present components are bound for a stop. The first
// call after the first substitution step (LNW that step's end) writes their mole fractions to
// the stops' landing where one is asked for, and tests them against the passed points too.
bool TangentPlaneSearch::boundForStopAt(std::span<const double> lnw) {
  if (stops_ == nullptr || stops_->count + stops_->passedCount == 0) return false;
  for (std::size_t i = 0; i < nn_; ++i) next_[i] = present_[i] ? std::exp(lnw[i]) : 0.0;
  if (landingDue_) distanceFractions(nn_, next_, std::span<double>(stops_->landing, nn_));
  const bool bound = boundForStop(next_);
  landingDue_ = false;
  return bound;
}

// The same, and amounts that are not bound go to W, formed for the step that evaluates them
// (FORMED; W stays as it was when there are no stops or the amounts are bound).
bool TangentPlaneSearch::boundOrFormed(std::span<const double> lnw, bool& formed) {
  formed = false;
  if (stops_ == nullptr || stops_->count + stops_->passedCount == 0) return false;
  if (boundForStopAt(lnw)) return true;
  copyFirst(next_, nn_, w_);
  formed = true;
  return false;
}

// A value that is not finite, or a failed evaluation: the search ends on it.
TangentPlaneSearch::Next TangentPlaneSearch::fault() {
  status_ = StabilityStatus::Fault;
  return Next::Done;
}

// ln W and one substitution step. False on a fault.
bool TangentPlaneSearch::firstSubstitution() {
  for (std::size_t i = 0; i < nn_; ++i) {
    alpha_[i] = present_[i] ? std::log(std::max(w_[i], 1.0e-300)) : 0.0;
  }
  status_ = trialStep(n_, t_, p_, present_, alpha_, w_, false, lnwnew_, del_, ssq_, gmax_, d_, tm_);
  if (status_ == StabilityStatus::Fault) return false;
  copyFirst(lnwnew_, nn_, alpha_);
  // The amounts of this step are formed by the stop test of the next (boundForStopAt).
  landingDue_ = stops_ != nullptr && stops_->landing != nullptr;
  return true;
}

// Two substitution steps, then the extrapolation of their rate of convergence.
TangentPlaneSearch::Next TangentPlaneSearch::acceleratedPass() {
  std::array<double, 2> squares{};
  double tmBefore = 0.0;
  for (std::size_t step = 0; step < 2; ++step) {
    if (substitutionStep() == Next::Done) return Next::Done;
    squares[step] = ssq_;
    tmBefore = tm_;
    copyFirst(lnwnew_, nn_, alpha_);
  }
  return extrapolate(squares, tmBefore);
}

// One substitution step and its end tests: proven instability, a converged gradient, and a
// trial phase so near the feed that it will not leave it.
TangentPlaneSearch::Next TangentPlaneSearch::substitutionStep() {
  // The step's amounts, before they are evaluated: one bound for a stop ends here.
  bool formed = false;
  if (boundOrFormed(alpha_, formed)) return stopped();
  status_ =
      trialStep(n_, t_, p_, present_, alpha_, w_, formed, lnwnew_, del_, ssq_, gmax_, d_, tm_);
  if (status_ == StabilityStatus::Fault) return Next::Done;
  double dist2 = 0.0, q = 0.0;
  for (std::size_t i = 0; i < nn_; ++i) {
    const double root = std::sqrt(w_[i] * z_[i]);
    dist2 += w_[i] + z_[i] - 2.0 * root;
    q -= (w_[i] - root) * del_[i];
  }
  const double dist = std::sqrt(std::abs(dist2));
  const double r = tm_ / q;
  if (tm_ < kUnstable && imode_ == kStopWhenUnstable) return unstable();
  if (gmax_ < kTangentConverged) return converged();
  if (iprint_ > 0) flash::writef(iprint_, " DIST %6.2f RAT = %7.2f OBF %10.3E", dist, r, tm_);
  if (dist < 0.1 && r > 0.8) {
    iflag_ = 0;
    istat_ = 2;
    return Next::Done;
  }
  return Next::Continue;
}

// The extrapolated step; the passes end when it raises tm.
TangentPlaneSearch::Next TangentPlaneSearch::extrapolate(const std::array<double, 2>& squares,
                                                         double tmBefore) {
  // The next amounts, of the plain step and of the extrapolated one: one bound for a stop
  // ends the search before the extrapolation is evaluated.
  if (boundForStopAt(alpha_)) return stopped();
  double lambda = std::sqrt(squares[1] / squares[0]);
  if (!(lambda >= 0.0 && lambda < 1.0)) lambda = 0.95;
  for (std::size_t i = 0; i < nn_; ++i) trial_[i] = alpha_[i] + lambda / (1.0 - lambda) * del_[i];
  bool formed = false;
  if (boundOrFormed(trial_, formed)) return stopped();
  std::array<double, kLda>&trialNew = vectors_->trialNew, &trialDel = vectors_->trialDel;
  double tmAcc = 0.0;
  status_ = trialStep(n_, t_, p_, present_, trial_, w_, formed, trialNew, trialDel, ssq_, gmax_, d_,
                      tmAcc);
  if (status_ == StabilityStatus::Fault) return Next::Done;
  if (tmBefore + 1.0e-10 < tmAcc) return Next::EndStage;
  copyFirst(trialNew, nn_, alpha_);
  return Next::Continue;
}

void TangentPlaneSearch::startNewton() {
  for (std::size_t i = 0; i < nn_; ++i) {
    w_[i] = z_[i] > 0.0 ? std::exp(alpha_[i]) : 0.0;
    beta_[i] = 2.0 * std::sqrt(w_[i]);
  }
}

// One restricted Newton iteration: the gradient in beta, the scaled Hessian, a step that
// lowers tm and the trust radius of the next iteration.
TangentPlaneSearch::Next TangentPlaneSearch::newtonIteration() {
  double tmHere = 1.0, total = 0.0;
  if (gradient(tmHere, total) == Next::Done) return Next::Done;
  scaleHessian(total);
  Step s;
  if (restrictedStep(tmHere + 1.0e-12, s) == Next::Done) return Next::Done;
  adjustRadius(tmHere, s);
  if (boundForStop(w_)) return stopped();
  return Next::Continue;
}

// The trial phase with its derivatives, tm and the gradient g = -(beta/2) dtm/dW; a converged
// gradient ends the search.
TangentPlaneSearch::Next TangentPlaneSearch::gradient(double& tmHere, double& total) {
  std::int32_t ist = 0;
  STPHSG(n_, kWithDerivatives, kLowerGibbs, ist, t_, p_, zt_, w_, side_.lnphi, &side_.m);
  if (ist != 0) return fault();
  gmax_ = 0.0;
  for (std::size_t i = 0; i < nn_; ++i) {
    const double s = beta_[i] / 2.0;
    gi_[i] = z_[i] > 0.0 ? std::log(w_[i]) + side_.lnphi[i] - d_[i] : 0.0;
    g_[i] = -s * gi_[i];
    gmax_ = std::max(gmax_, std::abs(s * gi_[i]));
    tmHere += (gi_[i] - 1.0) * w_[i];
    total += w_[i];
  }
  tm_ = tmHere;
  if (gmax_ < kTangentConverged) return converged();
  return Next::Continue;
}

// The Hessian of tm in beta, formed in place of the composition derivatives.
void TangentPlaneSearch::scaleHessian(double total) {
  ComponentMatrix& hm = side_.m;
  for (std::size_t i = 0; i < nn_; ++i) {
    for (std::size_t j = 0; j <= i; ++j) {
      const double v = (beta_[i] / 2.0) * (beta_[j] / 2.0) * hm(i, j) / total;
      hm(i, j) = v;
      hm(j, i) = v;
    }
  }
  for (std::size_t i = 0; i < nn_; ++i) hm(i, i) += 1.0 + gi_[i] / 2.0;
}

// Steps inside a shrinking radius until one lowers tm to TARGET. Done when none does (the
// last iterate stands) or on a fault.
TangentPlaneSearch::Next TangentPlaneSearch::restrictedStep(double target, Step& s) {
  for (std::int32_t retry = 0; retry < kTangentStepRetries; ++retry) {
    if (STNEWT(n_, side_.m, g_, hval_, kTangentTolRel, s.mu, delta_, s.length) ==
        ShiftSearch::Fault) {
      return fault();
    }
    moveTo();
    if (!distanceAtStep(s.tm)) return fault();
    if (s.tm < kNewtonUnstable && imode_ == kStopWhenUnstable) {
      iflag_ = 1;
      istat_ = 1;
    }
    if (s.tm <= target) return Next::Continue;
    hval_ = s.length / 3.0;
  }
  return Next::Done;
}

// The amounts at the end of the step, a step that would make beta negative cut back.
void TangentPlaneSearch::moveTo() {
  for (std::size_t i = 0; i < nn_; ++i) {
    if (beta_[i] + delta_[i] <= 0.0) delta_[i] = -0.9 * beta_[i];
    betaNew_[i] = beta_[i] + delta_[i];
    wNew_[i] = (betaNew_[i] / 2.0) * (betaNew_[i] / 2.0);
  }
}

// tm at the end of the step. False (a fault) when the evaluation failed or tm is not finite.
bool TangentPlaneSearch::distanceAtStep(double& tmNew) {
  std::int32_t ist = 0;
  STPHSG(n_, kLnPhiOnly, kLowerGibbs, ist, t_, p_, zt_, wNew_, side_.lnphi, nullptr);
  if (ist != 0) return false;
  tmNew = 1.0;
  for (std::size_t i = 0; i < nn_; ++i) {
    if (wNew_[i] > 0.0) tmNew += (std::log(wNew_[i]) + side_.lnphi[i] - d_[i] - 1.0) * wNew_[i];
  }
  return std::isfinite(tmNew);
}

// The radius of the next iteration from the ratio of the actual to the predicted fall of tm,
// then the accepted step taken.
void TangentPlaneSearch::adjustRadius(double tmHere, const Step& s) {
  const double calp = (s.tm - tmHere) / modelChange(n_, side_.m, g_, delta_);
  hval_ = nextRadius(calp, s.length, s.mu, hval_);
  tm_ = s.tm;
  if (iprint_ > 0) {
    flash::writef(iprint_, " HVAL = %7.3f CALP = %7.3f GMAX = %10.2E OBF = %10.3E", hval_, calp,
                  gmax_, s.tm);
  }
  copyFirst(betaNew_, nn_, beta_);
  copyFirst(wNew_, nn_, w_);
}

}  // namespace

StabilityStatus STTPDM(std::int32_t n, std::int32_t imode, std::int32_t& istat, std::int32_t& iflag,
                       double t, double p, std::span<double> w, std::span<const double> z,
                       std::span<const double> d, double& tm, std::int32_t iprint) {
  const HeldBlockVouched onlyEvaluations;
  return TangentPlaneSearch(n, imode, istat, iflag, t, p, w, z, d, tm, iprint).run();
}

StabilityStatus STTPDM(std::int32_t n, std::int32_t imode, std::int32_t& istat, std::int32_t& iflag,
                       double t, double p, std::span<double> w, std::span<const double> z,
                       std::span<const double> d, double& tm, TrialStops& stops) {
  stops.converged = false;
  const HeldBlockVouched onlyEvaluations;
  return TangentPlaneSearch(n, imode, istat, iflag, t, p, w, z, d, tm, 0, &stops).run();
}

}  // namespace multiphase
