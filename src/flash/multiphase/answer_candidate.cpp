// The exit's candidate written into the flash's answer, once, where it is adopted.
#include "flash/multiphase/answer_candidate.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "flash/flash.hpp"
#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/multiphase/gibbs_three_phase.hpp"
#include "flash/multiphase/two_phase_convergence.hpp"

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

}  // namespace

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
