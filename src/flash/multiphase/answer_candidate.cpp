// The exit's candidate written into the flash's answer, once, where it is adopted.
#include "flash/multiphase/answer_candidate.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "flash/flash.hpp"
#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/multiphase/check_fractions.hpp"
#include "flash/multiphase/gibbs_three_phase.hpp"
#include "flash/multiphase/split_newton.hpp"
#include "flash/multiphase/stability.hpp"
#include "flash/multiphase/three_phase_substitution.hpp"
#include "flash/multiphase/two_phase_convergence.hpp"
#include "services/work_stack.hpp"

namespace multiphase {

void putThreePhases(flash::IsothermalFlash& a, std::span<const double> yv,
                    std::span<const double> x1, std::span<const double> x2,
                    const std::array<double, 3>& amounts) {
  const auto nn = static_cast<std::size_t>(a.NCOMP);
  const double liquid = amounts[1] + amounts[2];
  const flash::LiquidLiquidArrays kept = flash::liquidLiquidArrays(nn);
  for (std::size_t i = 0; i < nn; ++i) {
    kept.FWX1[i] = x1[i];
    kept.FWX2[i] = x2[i];
    kept.FWYV[i] = yv[i];
    kept.FWK1[i] = x1[i] > 0.0 ? yv[i] / x1[i] : 0.0;
    kept.FWK2[i] = x2[i] > 0.0 ? yv[i] / x2[i] : 0.0;
    kept.DCOEF[i] = kept.FWK1[i] > 0.0 ? kept.FWK2[i] / kept.FWK1[i] : 0.0;
    a.Y[i] = yv[i];
    a.X[i] = (amounts[1] * x1[i] + amounts[2] * x2[i]) / liquid;
    a.XK[i] = a.X[i] > 0.0 ? yv[i] / a.X[i] : 1.0;
  }
  a.state->FVAPOR = amounts[0];
  a.state->FLIQHC = liquid;
  a.state->FTOTLQ = liquid;
  flash::MPFRC1() = amounts[1] / liquid;
  flash::MPFRC2() = amounts[2] / liquid;
}

void putConvergedThree(flash::IsothermalFlash& a, const ConvergedThree& three) {
  if (!three.held) return;
  const auto nn = static_cast<std::size_t>(a.NCOMP);
  putThreePhases(a, std::span<const double>(three.x[0].data(), nn),
                 std::span<const double>(three.x[1].data(), nn),
                 std::span<const double>(three.x[2].data(), nn), three.amounts);
}

namespace {

// The Gibbs flash's words W beside its phases (THREE: they are three phases, which write over
// their own): its start K-values, the test's phases and K-values under any other answer, the
// fractions of no split, its compressibility factors and free water, GFLSH = GFLABS = 0 and
// XKSTOR cleared.
void putGibbsWords(flash::IsothermalFlash& a, const GibbsWords& w, bool three) {
  const std::size_t nk = std::min({static_cast<std::size_t>(std::max({a.NCOMP, a.NC, 0})), kLda,
                                   a.XK.size()});
  std::copy_n(w.startK.begin(), nk, a.XK.begin());
  const std::size_t nc = std::min({static_cast<std::size_t>(std::max(a.NC, 0)), kLda,
                                   a.X.size(), a.Y.size(), a.XK.size()});
  for (std::size_t i = 0; i < nc && !three; ++i) {
    a.X[i] = w.x[i];
    a.Y[i] = w.y[i];
    a.XK[i] = w.k[i];
  }
  std::fill_n(a.XKSTOR.begin(),
              std::min(static_cast<std::size_t>(std::max(a.NCOMP, 0)), a.XKSTOR.size()), 0.0);
  a.state->FVAPOR = 0.0;
  a.state->FWATER = w.fwater;
  a.state->GFLSH = 0.0;
  a.GFLABS = 0.0;
  a.ZV = w.zv;
  a.ZL = w.zl;
}

// The largest difference of ln f_i between the first of PHASES rows X and each other over the
// components of the feed Z (ln P is common to all); infinite where a phase lacks one of them or
// cannot be evaluated. Unlike splitSpread it holds no Newton rows, so a split of more unknowns
// than they hold (three phases of over 100 components) is measured too. LNPHI is work.
double candidateSpread(std::int32_t n, double t, double p, std::span<const double> z,
                       std::size_t phases, const SplitRows& x, SplitRows& lnphi) {
  constexpr double kInfinite = std::numeric_limits<double>::infinity();
  const std::size_t nn = checkCount(n);
  for (std::size_t k = 0; k < phases; ++k) {
    std::int32_t ist = 0;
    double zf = 0.0;
    STPHSG(n, kLnPhiOnly, kLowerGibbs, ist, t, p, zf, std::span<const double>(x[k].data(), nn),
           std::span<double>(lnphi[k].data(), nn), nullptr);
    if (ist != 0) return kInfinite;
  }
  double spread = 0.0;
  for (std::size_t i = 0; i < nn; ++i) {
    if (!(z[i] > 0.0)) continue;
    if (!(x[0][i] > 0.0)) return kInfinite;
    for (std::size_t k = 1; k < phases; ++k) {
      if (!(x[k][i] > 0.0)) return kInfinite;
      spread = std::max(spread,
                        std::abs(std::log(x[k][i] / x[0][i]) + lnphi[k][i] - lnphi[0][i]));
    }
  }
  return std::isfinite(spread) ? spread : kInfinite;
}

}  // namespace

bool convergeCandidate(const flash::IsothermalFlash& a, std::span<const double> feed,
                       AnswerCandidate& c) {
  if (!c.pair.held && !c.three.held) return true;  // the feed as one phase, or nothing
  const std::int32_t n = a.NCOMP;
  if (n < 1 || n > kStabilityComponents) return false;
  const std::size_t nn = checkCount(n);
  if (feed.size() < nn) return false;
  const services::WorkFrame<std::array<double, kLda>> normalised;
  if (!checkNormalised(nn, feed.first(nn), *normalised)) return false;
  const std::span<const double> z(normalised->data(), nn);
  // The phases in the shared rows, each with its amount per mole of feed: three phases as held;
  // a pair's first phase (the liquid, or liquid 2) with the rest of its share FRAC's.
  SplitRows& rows = splitRows();
  std::array<double, kSplitPhases> beta{};
  const std::size_t phases = c.three.held ? 3 : 2;
  if (c.three.held) {
    for (std::size_t k = 0; k < phases; ++k) std::copy_n(c.three.x[k].begin(), nn, rows[k].begin());
    beta = c.three.amounts;
  } else {
    std::copy_n(c.pair.x.begin(), nn, rows[0].begin());
    std::copy_n(c.pair.y.begin(), nn, rows[1].begin());
    beta = {1.0 - c.pair.frac, c.pair.frac, 0.0};
  }
  const double t = a.state->T, p = a.state->P;
  double spread = 0.0;
  const bool whole = wholeStepsRequired(nn, phases, rows);
  {
    const services::WorkFrame<SplitRows> lnphi;
    spread = candidateSpread(n, t, p, z, phases, rows, *lnphi);
    if (spread <= convergedSpread(nn, phases, rows) && !whole) return true;
  }
  // Phases within kSplitConverged stand as they are where the steps cannot take them further,
  // unless the host's answer needs them converged to a whole step (wholeStepsRequired).
  const bool converged = phases == 3 ? convergeThreeSplit(n, t, p, z, rows, beta)
                                     : convergeSplit(n, t, p, z, phases, rows, beta);
  if (!converged) return spread <= kSplitConverged && !whole;
  if (c.three.held) {
    for (std::size_t k = 0; k < phases; ++k) std::copy_n(rows[k].begin(), nn, c.three.x[k].begin());
    c.three.amounts = beta;
  } else {
    std::copy_n(rows[0].begin(), nn, c.pair.x.begin());
    std::copy_n(rows[1].begin(), nn, c.pair.y.begin());
    c.pair.frac = beta[1];
  }
  return true;
}

bool putCandidate(flash::IsothermalFlash& a, const AnswerCandidate& c) {
  if (c.gibbs.held) putGibbsWords(a, c.gibbs, c.three.held);
  if (c.three.held) {
    putConvergedThree(a, c.three);
    return true;
  }
  if (c.gibbs.held && c.gibbs.onePhase) {
    FLASVL(a.IOUT, a.NCOMP, a.NC, a.IDEBUG, a.Z, a.X, a.Y, a.XK, a.state->T, a.state->P,
           a.state->FTOTLQ, a.state->FLIQHC, a.state->FVAPOR);
    flash::MPFRC1() = -1.0;
    flash::MPFRC2() = -1.0;
    return true;
  }
  return putConvergedPair(a, c.pair);
}

}  // namespace multiphase
