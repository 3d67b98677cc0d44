// The phase-stability test STABL: direct substitution on the K-values of a split, the
// tangent-plane analysis from a vapour-like and a liquid-like trial when substitution has
// not shown a split, accelerated substitution on a found split and, when that has not
// converged, the Gibbs minimisation of the split.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

#include "flash/flash.hpp"
#include "flash/flash_print.hpp"
#include "flash/multiphase/stability.hpp"
#include "services/services.hpp"
#include "services/work_stack.hpp"

namespace multiphase {
namespace {

constexpr double kShownSplit = -1.0e-8;
constexpr double kStabilityConverged = 1.0e-7;
constexpr double kFeedFloor = -30.0;  // ln z of an absent component
constexpr std::int32_t kSubstitutions = 3;

// The scratch of one test (a frame of the work stack), and its trace unit (none when <= 0).
struct Work {
  std::array<double, kLda> d{}, lnknew{}, dlnk{}, saved{}, lnphi{};
  std::int32_t iprint = 0;
};

using flash::writef;

// A trace line between blank lines.
void framed(std::int32_t unit, const char* text) {
  writef(unit, "%s", "");
  writef(unit, "%s", text);
  writef(unit, "%s", "");
}

// V into C, the entries beyond V zero.
void copyInto(std::span<const double> v, std::array<double, kLda>& c) {
  c.fill(0.0);
  std::copy_n(v.begin(), std::min(v.size(), c.size()), c.begin());
}

// Step 8: accelerated substitution on the split of LNK (in/out); STEP the last step. Returns
// Fault when a step met one (the substitution stopped there).
StabilityStatus accelerateSubstitution(std::int32_t n, double t, double p, std::span<double> lnk,
                                       std::span<const double> z, std::span<double> x,
                                       std::span<double> y, Work& w, SubstitutionStep& step) {
  const std::size_t nn = stabilityCount(n);
  if (DIRSUB(n, t, p, x, y, z, lnk, w.lnknew, w.dlnk, w.d, step, w.iprint) ==
      StabilityStatus::Fault) {
    return StabilityStatus::Fault;
  }
  std::copy_n(w.lnknew.begin(), nn, lnk.begin());
  for (std::int32_t pass = 1; pass <= 3; ++pass) {
    std::array<double, 3> ssq{};
    bool converged = false;
    for (std::size_t k = 0; k < 3; ++k) {
      if (DIRSUB(n, t, p, x, y, z, lnk, w.lnknew, w.dlnk, w.d, step, w.iprint) ==
          StabilityStatus::Fault) {
        return StabilityStatus::Fault;
      }
      std::copy_n(w.lnknew.begin(), nn, lnk.begin());
      ssq[k] = step.ssq;
      if (step.gmax < kStabilityConverged) {
        converged = true;
        break;
      }
    }
    if (converged) continue;
    double lambda = std::sqrt(ssq[2] / ssq[1]);
    if (!(lambda <= 0.95)) lambda = 0.95;
    const double before = step.obfun;
    std::copy_n(lnk.begin(), nn, w.saved.begin());
    for (std::size_t i = 0; i < nn; ++i) lnk[i] += lambda / (1.0 - lambda) * w.dlnk[i];
    const SubstitutionStep last = step;
    // An extrapolated step is taken only where it lowers the objective. One that leaves the
    // numbers behind is not taken either: beside a phase of nearly pure water the step
    // carried ln K of n-heptane from about 80 to 1165, whose K no double holds, and the whole
    // test failed where the plain steps before it stood.
    const bool faulted = DIRSUB(n, t, p, x, y, z, lnk, w.lnknew, w.dlnk, w.d, step, w.iprint) ==
                         StabilityStatus::Fault;
    if (w.iprint > 0 && !faulted) {
      writef(w.iprint, " LOOP = %3d EIG.VAL = %6.2f OBFUN = %10.3E GMAX = %10.3E", pass, lambda,
             step.obfun, step.gmax);
    }
    if (faulted || before + 1.0e-10 <= step.obfun) {
      std::copy_n(w.saved.begin(), nn, lnk.begin());
      step = last;
      break;
    }
    std::copy_n(w.lnknew.begin(), nn, lnk.begin());
  }
  return StabilityStatus::Sound;
}

// A split the Gibbs minimisation left unconverged, polished by successive substitution: its
// Newton steps on the vapour amounts move a trace component's amount by a bounded factor an
// iteration, so that a trace whose equal fugacity lies e^100 below its amount (n-decane in
// water beside a dense gas) keeps its chemical-potential difference through the 20
// iterations while the other components have long settled. From the split X, Y (mole
// fractions) at FRAC, K_i = phi_i(x) / phi_i(y) (each phase on its root of lower Gibbs
// energy) and the material balance at them (FLASHK), until ln K of every present component
// changes by less than kPolishedSplit; true with the converged split in X, Y, FRAC and LNK,
// false (the split as it was) where a pass faults, the balance leaves 0..1 or
// kPolishPasses do not settle it.
constexpr double kPolishedSplit = 1.0e-10;
constexpr std::int32_t kPolishPasses = 100;
bool polishUnconvergedSplit(std::int32_t n, double t, double p, std::span<const double> z,
                            std::span<double> x, std::span<double> y, double& frac,
                            std::span<double> lnk) {
  const std::size_t nn = stabilityCount(n);
  struct Polish {
    std::array<double, kLda> px, py, pl{}, pv{}, k{};
  };
  const services::WorkFrame<Polish> polish;
  std::array<double, kLda>&px = polish->px, &py = polish->py, &pl = polish->pl, &pv = polish->pv,
                     &k = polish->k;
  copyInto(x, px);
  copyInto(y, py);
  double v = frac;
  for (std::int32_t pass = 0; pass < kPolishPasses; ++pass) {
    std::int32_t istL = 0, istV = 0;
    double zl = 0.0, zv = 0.0;
    STPHSG(n, kLnPhiOnly, kLowerGibbs, istL, t, p, zl, std::span<const double>(px.data(), nn), pl,
           nullptr);
    STPHSG(n, kLnPhiOnly, kLowerGibbs, istV, t, p, zv, std::span<const double>(py.data(), nn), pv,
           nullptr);
    if (istL != 0 || istV != 0) return false;
    double change = 0.0;
    for (std::size_t i = 0; i < nn; ++i) {
      if (!(z[i] > 0.0)) {
        k[i] = 1.0;
        continue;
      }
      const double lk = std::clamp(pl[i] - pv[i], -700.0, 700.0);
      if (!std::isfinite(lk)) return false;
      if (px[i] > 0.0 && py[i] > 0.0) {
        change = std::max(change, std::abs(std::log(py[i] / px[i]) - lk));
      } else {
        change = std::numeric_limits<double>::infinity();
      }
      k[i] = std::exp(lk);
    }
    if (change < kPolishedSplit && pass > 0) {
      std::copy_n(px.begin(), nn, x.begin());
      std::copy_n(py.begin(), nn, y.begin());
      for (std::size_t i = 0; i < nn; ++i) lnk[i] = z[i] > 0.0 ? std::log(k[i]) : 0.0;
      frac = v;
      return true;
    }
    std::int32_t iterations = 0, code = 0;
    flash::FLASHK(n, z, std::span<const double>(k.data(), nn), 1.0e-14, px, py, v, iterations,
                  code);
    if (code != static_cast<std::int32_t>(flash::RachfordRiceResult::Solved) ||
        !(v > 0.0 && v < 1.0)) {
      return false;
    }
    double sx = 0.0, sy = 0.0;
    for (std::size_t i = 0; i < nn; ++i) {
      sx += px[i];
      sy += py[i];
    }
    if (!(sx > 0.0 && sy > 0.0)) return false;
    for (std::size_t i = 0; i < nn; ++i) {
      px[i] /= sx;
      py[i] /= sy;
    }
  }
  return false;
}

// Steps 8 to 10: accelerated substitution on the split of LNK, the split, and the Gibbs
// minimisation when substitution has not converged. ISPLIT out. Returns Fault when a step met
// one (ISPLIT is then 0, or 1 with IERR 1 for a fault of the Gibbs minimisation).
StabilityStatus finishSplit(std::int32_t n, double t, double p, std::span<double> lnk,
                            std::span<const double> z, std::span<double> x, std::span<double> y,
                            double& frac, double gf, Work& w, std::int32_t& isplit,
                            std::int32_t& ierr) {
  const std::size_t nn = stabilityCount(n);
  isplit = 0;
  SubstitutionStep step;
  if (accelerateSubstitution(n, t, p, lnk, z, x, y, w, step) == StabilityStatus::Fault) {
    return StabilityStatus::Fault;
  }
  if (!STCLSV(n, x, y, z, lnk, frac)) return StabilityStatus::Fault;
  if (w.iprint > 0) writef(w.iprint, " STABL - AFTER 1100 AFTER CLSOLV - FRAC=%17.9G", frac);
  if (step.gmax < kStabilityConverged) {
    isplit = 1;
    return StabilityStatus::Sound;
  }
  // A split with one phase empty is no split: SOLMIN would take logarithms of nothing.
  if (!(frac > 0.0 && frac < 1.0)) return StabilityStatus::Sound;
  for (std::size_t i = 0; i < nn; ++i) {
    x[i] *= 1.0 - frac;
    y[i] *= frac;
  }
  double zl = 0.0, zv = 0.0;
  const StabilityStatus minimised = SOLMIN(n, t, p, x, y, z, zl, zv, gf, ierr, w.iprint);
  frac = 0.0;
  for (std::size_t i = 0; i < nn; ++i) frac += y[i];
  for (std::size_t i = 0; i < nn; ++i) {
    x[i] /= 1.0 - frac;
    y[i] /= frac;
  }
  isplit = 1;
  // Unconverged, not faulted: the split polished by substitution (its traces) stands.
  if (minimised == StabilityStatus::Sound && ierr != 0 && frac > 0.0 && frac < 1.0 &&
      polishUnconvergedSplit(n, t, p, z, x, y, frac, lnk)) {
    if (w.iprint > 0) {
      writef(w.iprint, " STABL - SPLIT POLISHED BY SUBSTITUTION - FRAC=%17.9G", frac);
    }
    ierr = 0;
  }
  return minimised;
}

// The reduced Gibbs energy of one mole of a split, and the tangent plane of its liquid:
// PLANE_i = ln x_i + ln phi_i(x). STATUS out: Fault when an evaluation failed.
double stabilitySplitGibbs(std::int32_t n, double t, double p, std::span<const double> x,
                           std::span<const double> y, double frac, std::span<double> plane,
                           StabilityStatus& status) {
  const std::size_t nn = stabilityCount(n);
  struct Phases {
    std::array<double, kLda> pl{}, pv{};
  };
  const services::WorkFrame<Phases> phases;
  std::array<double, kLda>&pl = phases->pl, &pv = phases->pv;
  std::int32_t istL = 0, istV = 0;
  double zl = 0.0, zv = 0.0;
  STPHSG(n, kLnPhiOnly, kLowerGibbs, istL, t, p, zl, x, pl, nullptr);
  STPHSG(n, kLnPhiOnly, kLowerGibbs, istV, t, p, zv, y, pv, nullptr);
  status = istL == 0 && istV == 0 ? StabilityStatus::Sound : StabilityStatus::Fault;
  double g = 0.0;
  for (std::size_t i = 0; i < nn; ++i) {
    plane[i] = x[i] > 0.0 ? std::log(x[i]) + pl[i] : kFeedFloor;
    if (x[i] > 0.0) g += (1.0 - frac) * x[i] * (std::log(x[i]) + pl[i]);
    if (y[i] > 0.0) g += frac * y[i] * (std::log(y[i]) + pv[i]);
  }
  return g;
}

// A split found from one start may be only a local minimum of the Gibbs energy (a second
// liquid below the plane of a vapour-liquid split). Trials on the tie line are minimised
// against the split's tangent plane; a trial below it replaces the nearer phase and the
// split is converged again, and kept when its Gibbs energy is lower. At most three rounds.
// Returns Fault when the split met one. A trial whose minimisation met one shows nothing and is
// passed over, as is a candidate that met one: the split stands as converged, and the caller
// holds it to the answer check.
StabilityStatus verifySplit(std::int32_t n, double t, double p, std::span<double> lnk,
                            std::span<const double> z, std::span<double> x, std::span<double> y,
                            double& frac, double gf, Work& w, std::int32_t& ierr) {
  const std::size_t nn = stabilityCount(n);
  for (std::int32_t round = 0; round < 3 && ierr == 0; ++round) {
    // The round's plane, trial and saved split, held in a frame of the work stack.
    struct Round {
      std::array<double, kLda> plane{}, trial{}, savedX, savedY, savedK, unused{};
    };
    const services::WorkFrame<Round> r;
    std::array<double, kLda>&plane = r->plane, &trial = r->trial;
    StabilityStatus status = StabilityStatus::Sound;
    const double g = stabilitySplitGibbs(n, t, p, x, y, frac, plane, status);
    if (status == StabilityStatus::Fault) return StabilityStatus::Fault;
    bool below = false;
    for (const double f : {0.75, 0.25, 0.5}) {
      for (std::size_t i = 0; i < nn; ++i) trial[i] = (1.0 - f) * x[i] + f * y[i];
      std::int32_t istat = 0, iflag = 0;
      double tm = 0.0;
      if (STTPDM(n, kStopWhenUnstable, istat, iflag, t, p, trial, x, plane, tm, w.iprint) ==
          StabilityStatus::Fault) {
        continue;
      }
      if (iflag == 1) {
        below = true;
        break;
      }
    }
    if (!below) return StabilityStatus::Sound;
    double sum = 0.0;
    for (std::size_t i = 0; i < nn; ++i) sum += trial[i];
    double toX = 0.0, toY = 0.0;
    for (std::size_t i = 0; i < nn; ++i) {
      trial[i] /= sum;
      toX += std::abs(trial[i] - x[i]);
      toY += std::abs(trial[i] - y[i]);
    }
    // The candidate split: the trial in place of the nearer phase.
    copyInto(x, r->savedX);
    copyInto(y, r->savedY);
    copyInto(lnk, r->savedK);
    const std::array<double, kLda>&savedX = r->savedX, &savedY = r->savedY, &savedK = r->savedK;
    const double savedFrac = frac;
    for (std::size_t i = 0; i < nn; ++i) {
      if (services::RELCM2(z[i], 0.0) == 0 || !(x[i] > 0.0 && y[i] > 0.0)) {
        lnk[i] = 0.0;
      } else {
        lnk[i] = toY < toX ? std::log(trial[i] / x[i]) : std::log(y[i] / trial[i]);
      }
    }
    std::int32_t split = 0, candidateErr = 0;
    bool better = finishSplit(n, t, p, lnk, z, x, y, frac, gf, w, split, candidateErr) ==
                      StabilityStatus::Sound &&
                  split == 1 && candidateErr == 0;
    if (better) {
      std::array<double, kLda>& unused = r->unused;
      const double candidate = stabilitySplitGibbs(n, t, p, x, y, frac, unused, status);
      better = candidate < g - 1.0e-10 && status == StabilityStatus::Sound;
    }
    if (!better) {
      std::copy_n(savedX.begin(), nn, x.begin());
      std::copy_n(savedY.begin(), nn, y.begin());
      std::copy_n(savedK.begin(), nn, lnk.begin());
      frac = savedFrac;
      return StabilityStatus::Sound;
    }
  }
  return StabilityStatus::Sound;
}

}  // namespace

void STABL(std::int32_t n, double t, double p, std::span<double> lnk, std::span<const double> z,
           std::span<double> x, std::span<double> y, double& frac, std::int32_t& isplit,
           std::int32_t iprint, std::int32_t& ierr) {
  const std::size_t nn = stabilityCount(n);
  isplit = 0;
  ierr = 0;
  const auto failed = [&] {
    ierr = 1;
    isplit = 0;
  };
  const services::WorkFrame<Work> frame;
  Work& w = *frame;
  w.iprint = iprint;
  double tpdL = 0.0, tpdV = 0.0;
  if (iprint > 0) {
    writef(iprint, "%s", "");
    writef(iprint, " NEW CALC. STARTED, T = %14.7G P = %14.7G", t, p);
  }

  // 2. The feed at its lower-Gibbs root: d_i and gF.
  std::int32_t ist = 0;
  double zf = 0.0;
  std::array<double, kLda>& lnphi = w.lnphi;
  STPHSG(n, kLnPhiOnly, kLowerGibbs, ist, t, p, zf, z, lnphi, nullptr);
  if (ist != 0) return failed();
  double gf = 0.0;
  for (std::size_t i = 0; i < nn; ++i) {
    w.d[i] = (z[i] > 0.0 ? std::log(z[i]) : kFeedFloor) + lnphi[i];
    gf += z[i] * w.d[i];
  }

  // 3. A first substitution step from FRAC = 0.5.
  frac = 0.5;
  SubstitutionStep step;
  if (DIRSUB(n, t, p, x, y, z, lnk, w.lnknew, w.dlnk, w.d, step, iprint) ==
      StabilityStatus::Fault) {
    return failed();
  }
  if (iprint > 0 && step.obfun < -1.0e-7) framed(iprint, " INITIAL ESTIMATE SHOWS PHASE SPLIT ");
  frac = step.frac;
  std::copy_n(w.lnknew.begin(), nn, lnk.begin());

  // 4. Up to three more steps while the split has liquid.
  bool shown = false, trialSplit = false;
  for (std::int32_t k = 0; k < kSubstitutions && frac >= 0.0 && frac < 1.0; ++k) {
    if (DIRSUB(n, t, p, x, y, z, lnk, w.lnknew, w.dlnk, w.d, step, iprint) ==
        StabilityStatus::Fault) {
      return failed();
    }
    std::copy_n(w.lnknew.begin(), nn, lnk.begin());
    if (iprint > 0) writef(iprint, " STABL - DELGBS=%17.9G", step.obfun);
    if (step.obfun < kShownSplit) {
      if (iprint > 0) framed(iprint, " PHASE SPLIT VERIFIED WITHOUT STABILITY ANALYSIS ");
      shown = true;
      break;
    }
    if (step.tpdx < kShownSplit || step.tpdy < kShownSplit) {
      tpdL = step.tpdx;
      tpdV = step.tpdy;
      isplit = 1;
      trialSplit = true;
      break;
    }
    if (!STCLSV(n, x, y, z, lnk, frac)) return failed();
    if (iprint > 0) writef(iprint, " STABL - IN  DO 200 AFTER CLSOLV - FRAC=%17.9G", frac);
  }

  if (!shown && !trialSplit) {
    // 5-6. The trials: X_i = z_i/K_i (liquid-like), Y_i = z_i K_i (vapour-like); the
    // vapour-like one first unless the split is mostly vapour.
    for (std::size_t i = 0; i < nn; ++i) {
      const double k = std::exp(lnk[i]);
      x[i] = z[i] / k;
      y[i] = z[i] * k;
    }
    const bool liquidFirst = frac > 0.5;
    if (iprint > 0) {
      framed(iprint, " INSTABILITY NOT VERIFIED, STARTING TANGENT PLANE ANALYSIS ");
    }
    for (std::int32_t trial = 0; trial < 2 && isplit == 0; ++trial) {
      const bool liquid = (trial == 0) == liquidFirst;
      std::int32_t istat = 0, iflag = 0;
      double tm = 0.0;
      if (STTPDM(n, kStopWhenUnstable, istat, iflag, t, p, liquid ? x : y, z, w.d, tm, iprint) ==
          StabilityStatus::Fault) {
        return failed();
      }
      (liquid ? tpdL : tpdV) = tm;
      if (iflag == 1) isplit = 1;
    }
    if (isplit == 0) return;
    trialSplit = true;
  }

  if (trialSplit) {
    // 7. K-values from the winning trial, then accelerated substitution.
    frac = 0.5;
    for (std::size_t i = 0; i < nn; ++i) {
      if (services::RELCM2(z[i], 0.0) == 0) {
        lnk[i] = 0.0;
      } else if (tpdL < tpdV) {
        lnk[i] = std::log(z[i] / x[i]) - 1.0e-6;
      } else {
        lnk[i] = std::log(y[i] / z[i]) + 1.0e-6;
      }
    }
  }
  // 8-10. The split converged, then checked against a second liquid.
  if (finishSplit(n, t, p, lnk, z, x, y, frac, gf, w, isplit, ierr) == StabilityStatus::Fault) {
    return failed();
  }
  if (isplit == 1 && ierr == 0 &&
      verifySplit(n, t, p, lnk, z, x, y, frac, gf, w, ierr) == StabilityStatus::Fault) {
    return failed();
  }
}

}  // namespace multiphase
