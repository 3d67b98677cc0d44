// Gibbs minimisation of a two-phase split (SOLMIN): restricted Newton steps on the vapour
// amounts with a scaled Hessian built from both phases' composition derivatives.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "flash/counts.hpp"
#include "flash/flash.hpp"
#include "flash/flash_print.hpp"
#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/multiphase/stability.hpp"
#include "services/services.hpp"
#include "services/work_stack.hpp"

namespace multiphase {
namespace {

constexpr std::int32_t kGibbsIterations = 20;
constexpr std::int32_t kGibbsStepRetries = 30;
constexpr double kGibbsConverged = 1.0e-7;

SolminWatch watch = nullptr;

}  // namespace

namespace {

constexpr double kGibbsTolRel = 0.1;

// One Gibbs minimisation of a split: restricted Newton steps on the vapour amounts Y, the
// liquid amounts X = Z - Y following, in variables scaled by sqrt(z/(x y)).
class GibbsMinimisation {
 public:
  GibbsMinimisation(std::int32_t n, double t, double p, std::span<double> x, std::span<double> y,
                    std::span<const double> z, double& zl, double& zv, double gf,
                    std::int32_t& ierr, std::int32_t iprint)
      : n_(n),
        nn_(stabilityCount(n)),
        t_(t),
        p_(p),
        x_(x),
        y_(y),
        z_(z),
        zl_(zl),
        zv_(zv),
        gf_(gf),
        ierr_(ierr),
        iprint_(iprint) {}

  StabilityStatus run();

 private:
  // What an iteration leaves to do: go on, leave converged, or leave with IERR 1.
  enum class Next { Continue, Converged, Stop };
  // A trial step: its Levenberg shift, length and retries, and the phase totals and Gibbs
  // energy at its end.
  struct Step {
    double mu = 0.0, length = 0.0, gibbs = 0.0, l = 0.0, v = 0.0;
    std::int32_t loops = 0;
  };

  Next iteration(std::int32_t k);
  bool evaluatePhases();
  bool gradient();
  void scaledHessian();
  bool restrictedStep(std::int32_t k, Step& st);
  void moveAmounts();
  bool gibbsAtStep(Step& st);
  void restore();
  void adjustRadius(std::int32_t k, const Step& st);

  const std::int32_t n_;
  const std::size_t nn_;
  const double t_, p_;
  const std::span<double> x_, y_;
  const std::span<const double> z_;
  double& zl_;
  double& zv_;
  const double gf_;
  std::int32_t& ierr_;
  const std::int32_t iprint_;
  double hval_ = 0.0;
  // The work vectors, held in a frame of the work stack.
  struct Vectors {
    std::array<double, kLda> s{}, g{}, l0{}, v0{}, delta{};
  };
  const services::WorkFrame<Vectors> vectors_;
  std::array<double, kLda>&s_ = vectors_->s, &g_ = vectors_->g, &l0_ = vectors_->l0,
                     &v0_ = vectors_->v0, &delta_ = vectors_->delta;
  ComponentMatrix& h_ = STBPHS.hessian;
  // The phase totals, their product, the largest gradient and the Gibbs energy of the
  // iteration's start.
  double l_ = 0.0, v_ = 0.0, lv_ = 0.0, gmax_ = 0.0, gibbs_ = 0.0;
  StabilityStatus status_ = StabilityStatus::Sound;  // Fault once a step met one
};

// The first radius is half the smaller phase.
StabilityStatus GibbsMinimisation::run() {
  double v = 0.0;
  VSUMNM(n_, y_, v, 0);
  hval_ = v <= 0.5 ? 0.5 * v : 0.5 * (1.0 - v);
  for (std::int32_t k = 1; k <= kGibbsIterations; ++k) {
    const Next next = iteration(k);
    if (next == Next::Converged) return status_;
    if (next == Next::Stop) break;
  }
  ierr_ = 1;
  return status_;
}

GibbsMinimisation::Next GibbsMinimisation::iteration(std::int32_t k) {
  if (!evaluatePhases()) return Next::Stop;
  if (!gradient()) return Next::Stop;
  scaledHessian();
  if (iprint_ > 0) {
    flash::writef(iprint_, " SOLMIN ITER=%3d  OBFO=%17.10G  GMAX=%17.10G", k, gibbs_, gmax_);
  }
  if (gmax_ < kGibbsConverged) return Next::Converged;
  Step st;
  if (!restrictedStep(k, st)) {
    restore();
    return Next::Stop;
  }
  adjustRadius(k, st);
  if (watch != nullptr) watch(x_.first(nn_), y_.first(nn_), gibbs_, st.gibbs);
  return Next::Continue;
}

// Both phases with their composition derivatives. False (a fault) when one failed.
bool GibbsMinimisation::evaluatePhases() {
  std::int32_t ist = 0;
  STPHSG(n_, kWithDerivatives, kLowerGibbs, ist, t_, p_, zl_, x_, STBPHS.liquid.lnphi,
         &STBPHS.liquid.m);
  if (ist == 0) {
    STPHSG(n_, kWithDerivatives, kLowerGibbs, ist, t_, p_, zv_, y_, STBPHS.vapour.lnphi,
           &STBPHS.vapour.m);
  }
  if (ist != 0) status_ = StabilityStatus::Fault;
  return ist == 0;
}

// The gradient in the scaled variables and the Gibbs energy, the start of the iteration kept.
// False (a fault) when they are not finite.
bool GibbsMinimisation::gradient() {
  l_ = 0.0;
  v_ = 0.0;
  for (std::size_t i = 0; i < nn_; ++i) {
    l_ += x_[i];
    v_ += y_[i];
  }
  lv_ = l_ * v_;
  gmax_ = 0.0;
  gibbs_ = 0.0;
  for (std::size_t i = 0; i < nn_; ++i) {
    l0_[i] = x_[i];
    v0_[i] = y_[i];
    if (!(z_[i] > 0.0)) {
      s_[i] = 1.0;
      g_[i] = 0.0;
      continue;
    }
    const double xi = x_[i] / l_, yi = y_[i] / v_;
    s_[i] = std::sqrt(z_[i] / (xi * yi));
    const double muL = std::log(xi) + STBPHS.liquid.lnphi[i];
    const double muV = std::log(yi) + STBPHS.vapour.lnphi[i];
    g_[i] = -lv_ * (muV - muL) / s_[i];
    gmax_ = std::max(gmax_, std::abs(muV - muL));
    gibbs_ += x_[i] * muL + y_[i] * muV;
  }
  if (!std::isfinite(gibbs_) || !std::isfinite(gmax_)) {
    status_ = StabilityStatus::Fault;
    return false;
  }
  return true;
}

void GibbsMinimisation::scaledHessian() {
  for (std::size_t i = 0; i < nn_; ++i) {
    for (std::size_t j = 0; j <= i; ++j) {
      double e = 0.0;
      if (services::RELCM2(z_[i], 0.0) != 0 && services::RELCM2(z_[j], 0.0) != 0) {
        e = (l_ * STBPHS.vapour.m(i, j) + v_ * STBPHS.liquid.m(i, j) - 1.0) / (s_[i] * s_[j]);
      }
      h_(i, j) = e;
      h_(j, i) = e;
    }
  }
  for (std::size_t i = 0; i < nn_; ++i) h_(i, i) += 1.0;
}

// Restricted steps, retried with a fifth of the length while G rises. False when none lowers
// G or a step met a fault.
bool GibbsMinimisation::restrictedStep(std::int32_t k, Step& st) {
  for (std::int32_t retry = 0; retry < kGibbsStepRetries; ++retry) {
    const ShiftSearch search = STNEWT(n_, h_, g_, hval_, kGibbsTolRel, st.mu, delta_, st.length);
    st.loops = retry + 1;
    if (search == ShiftSearch::Fault) {
      status_ = StabilityStatus::Fault;
      return false;
    }
    moveAmounts();
    if (!gibbsAtStep(st)) return false;
    if (iprint_ > 0) {
      flash::writef(iprint_, " SOLMIN ITER=%3d LOOP=%3d", k, st.loops);
      flash::writef(iprint_, " SOLMIN -OBFO=%17.10G OBNEW=%17.10G DEL=%17.10G", gibbs_, st.gibbs,
                    gibbs_ - st.gibbs);
    }
    if (!(gibbs_ + 1.0e-10 < st.gibbs)) return true;
    hval_ = st.length / 5.0;
    if (iprint_ > 0) {
      flash::writef(iprint_, " SOLMIN - SIZE=%17.10G HVAL=%17.10G", st.length, hval_);
    }
  }
  return false;
}

// The amounts at the end of the step: the smaller of each component's phases moves, by at
// most half of what it had.
void GibbsMinimisation::moveAmounts() {
  for (std::size_t i = 0; i < nn_; ++i) {
    double d = delta_[i] / s_[i];
    const double vn = v0_[i] + d, ln = l0_[i] - d;
    if (vn >= ln) {
      double lt = ln;
      if (lt <= l0_[i] / 2.0) {
        lt = l0_[i] / 2.0;
        d = l0_[i] / 2.0;
      }
      x_[i] = lt;
      y_[i] = z_[i] - lt;
    } else {
      double vt = vn;
      if (vt <= v0_[i] / 2.0) {
        vt = v0_[i] / 2.0;
        d = -v0_[i] / 2.0;
      }
      y_[i] = vt;
      x_[i] = z_[i] - vt;
    }
    delta_[i] = d * s_[i];
  }
}

// The Gibbs energy at the end of the step. False (a fault) when an evaluation failed or G is
// not finite.
bool GibbsMinimisation::gibbsAtStep(Step& st) {
  std::int32_t ist = 0;
  STPHSG(n_, kLnPhiOnly, kLowerGibbs, ist, t_, p_, zl_, x_, STBPHS.liquid.lnphi, nullptr);
  if (ist == 0)
    STPHSG(n_, kLnPhiOnly, kLowerGibbs, ist, t_, p_, zv_, y_, STBPHS.vapour.lnphi, nullptr);
  if (ist != 0) {
    status_ = StabilityStatus::Fault;
    return false;
  }
  st.l = 0.0;
  st.v = 0.0;
  for (std::size_t i = 0; i < nn_; ++i) {
    st.l += x_[i];
    st.v += y_[i];
  }
  st.gibbs = 0.0;
  for (std::size_t i = 0; i < nn_; ++i) {
    if (!(z_[i] > 0.0)) continue;
    st.gibbs += (std::log(x_[i] / st.l) + STBPHS.liquid.lnphi[i]) * x_[i] +
                (std::log(y_[i] / st.v) + STBPHS.vapour.lnphi[i]) * y_[i];
  }
  if (!std::isfinite(st.gibbs)) {
    status_ = StabilityStatus::Fault;
    return false;
  }
  return true;
}

// Back to the last accepted point.
void GibbsMinimisation::restore() {
  for (std::size_t i = 0; i < nn_; ++i) {
    x_[i] = l0_[i];
    y_[i] = v0_[i];
  }
}

// The radius by the ratio of the actual to the predicted change of G.
void GibbsMinimisation::adjustRadius(std::int32_t k, const Step& st) {
  const double ratio = (st.gibbs - gibbs_) / (modelChange(n_, h_, g_, delta_) / lv_);
  hval_ = nextRadius(ratio, st.length, st.mu, hval_);
  if (iprint_ > 0) {
    flash::writef(iprint_, " IT%3d LOOP%3d VAPF %6.4f SMX %5.3f C/P %5.2f GMAX %10.2E DG/RT %10.3E",
                  k, st.loops, st.v, hval_, ratio, gmax_, st.gibbs - gf_);
  }
}

}  // namespace

StabilityStatus SOLMIN(std::int32_t n, double t, double p, std::span<double> x, std::span<double> y,
                       std::span<const double> z, double& zl, double& zv, double gf,
                       std::int32_t& ierr, std::int32_t iprint) {
  return GibbsMinimisation(n, t, p, x, y, z, zl, zv, gf, ierr, iprint).run();
}

ScopedSolminWatch::ScopedSolminWatch(SolminWatch w) : previous_(watch) { watch = w; }
ScopedSolminWatch::~ScopedSolminWatch() { watch = previous_; }

void VSUMNM(std::int32_t n, std::span<double> v, double& s, std::int32_t iopt) {
  const std::size_t nn = flash::countOf(n);
  s = 0.0;
  for (std::size_t i = 0; i < nn; ++i) s += v[i];
  if (iopt != 0 && std::abs(s) > 0.0) {
    for (std::size_t i = 0; i < nn; ++i) v[i] /= s;
  }
}

}  // namespace multiphase
