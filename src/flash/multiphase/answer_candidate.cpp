// The exit's candidate written into the flash's answer, once, where it is adopted.
#include "flash/multiphase/answer_candidate.hpp"

#include <array>
#include <cstddef>
#include <span>

#include "flash/flash.hpp"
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

bool putCandidate(flash::IsothermalFlash& a, const AnswerCandidate& c) {
  if (c.three.held) {
    putConvergedThree(a, c.three);
    return true;
  }
  return putConvergedPair(a, c.pair);
}

}  // namespace multiphase
