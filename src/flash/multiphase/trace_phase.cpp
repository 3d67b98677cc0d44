// A three-phase answer two of whose phases are one phase split in two (a stationary point of
// equal fugacities, not a lower Gibbs energy): the answer of their mixture beside the third
// phase, converged by the Gibbs minimisation, takes its place where the check lets it stand.
#include "flash/multiphase/trace_phase.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>

#include "flash/flash.hpp"
#include "flash/multiphase/answer_check.hpp"
#include "flash/multiphase/check_fractions.hpp"
#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/multiphase/gibbs_three_phase.hpp"
#include "services/work_stack.hpp"

namespace multiphase {

namespace {

// Two phases of three that differ by more than this in some mole fraction are not tried as
// one: a pair no lower than its mixture is a stationary point of equal fugacities close
// beside it (the dense carbon-dioxide fluid split into two within 0.015 of one another), and
// the test costs three phase evaluations a pair.
constexpr double kPairApart = 0.05;

// The largest mole-fraction difference of A and B over N components.
double phaseGap(std::size_t n, std::span<const double> a, std::span<const double> b) {
  double gap = 0.0;
  for (std::size_t i = 0; i < n; ++i) gap = std::max(gap, std::abs(a[i] - b[i]));
  return gap;
}

// The answer of A's phase FAR beside the rest of the feed Z, converged by the Gibbs
// minimisation from that balance, put in A's place where the check lets it stand (Converged;
// Failed where the two liquids could not be kept; else Unchanged).
TwoPhaseConvergence tryTwoPhases(flash::IsothermalFlash& a, const std::array<double, kLda>& z,
                                 std::span<const double> far, double farShare,
                                 ConvergedPair* pair) {
  constexpr TwoPhaseConvergence kUnchanged = TwoPhaseConvergence::Unchanged;
  struct Work {
    std::array<double, kLda> liquid{}, vapour{}, lnphi{}, startK{};
    ConvergedPair named;
  };
  const services::WorkFrame<Work> work;
  std::array<double, kLda>&liquid = work->liquid, &vapour = work->vapour, &lnphi = work->lnphi,
                     &startK = work->startK;
  const std::int32_t n = a.NCOMP;
  const auto nn = static_cast<std::size_t>(n);
  const double t = a.state->T, p = a.state->P;
  for (std::size_t i = 0; i < nn; ++i) {
    liquid[i] = farShare * far[i];
    vapour[i] = z[i] - liquid[i];
    if (z[i] > 0.0 && !(liquid[i] > 0.0 && vapour[i] > 0.0)) return kUnchanged;
    if (!(z[i] > 0.0)) liquid[i] = vapour[i] = 0.0;
  }
  std::int32_t ist = 0, ierr = 0;
  double zf = 0.0, gf = 0.0;
  STPHSG(n, kLnPhiOnly, kLowerGibbs, ist, t, p, zf, std::span<const double>(z.data(), nn),
         std::span<double>(lnphi.data(), nn), nullptr);
  if (ist != 0) return kUnchanged;
  for (std::size_t i = 0; i < nn; ++i) {
    if (z[i] > 0.0) gf += z[i] * (std::log(z[i]) + lnphi[i]);
  }
  double zl = 0.0, zv = 0.0;
  if (SOLMIN(n, t, p, liquid, vapour, std::span<const double>(z.data(), nn), zl, zv, gf, ierr) ==
          StabilityStatus::Fault ||
      ierr != 0) {
    return kUnchanged;
  }
  double frac = 0.0;
  for (std::size_t i = 0; i < nn; ++i) frac += vapour[i];
  if (!(frac > 0.0 && frac < 1.0)) return kUnchanged;
  for (std::size_t i = 0; i < nn; ++i) {
    liquid[i] /= 1.0 - frac;
    vapour[i] /= frac;
  }
  const std::array<AnswerPhase, 2> two{
      AnswerPhase{std::span<const double>(liquid.data(), nn), 1.0 - frac},
      AnswerPhase{std::span<const double>(vapour.data(), nn), frac}};
  if (checkAnswer(n, t, p, two).verdict != AnswerVerdict::Stable) return kUnchanged;
  for (std::size_t i = 0; i < nn; ++i) {
    startK[i] = liquid[i] > 0.0 ? vapour[i] / liquid[i] : 1.0;
  }
  // Named as a candidate: left in PAIR where the caller takes one, else written here at once.
  ConvergedPair& named = pair != nullptr ? *pair : work->named;
  if (pair == nullptr) named.held = false;
  if (putLabelledSplit(a, std::span<const double>(liquid.data(), nn),
                       std::span<const double>(vapour.data(), nn), frac,
                       std::span<const double>(startK.data(), nn), named) == SplitLabel::SecondLiquid) {
    return kUnchanged;
  }
  if (pair == nullptr && !putConvergedPair(a, named)) return TwoPhaseConvergence::Failed;
  return TwoPhaseConvergence::Converged;
}

// How far the split of the normalised phases U and W (amounts BU, BW) lies above their mixture
// as one phase, in G/RT per mole of the pair, measured on the mixture's tangent plane (each on
// its root of least Gibbs energy); NaN where the equation cannot evaluate a phase.
double pairAboveMix(std::int32_t n, double t, double p, std::span<const double> u,
                    std::span<const double> w, double bu, double bw) {
  const auto nn = static_cast<std::size_t>(n);
  struct Work {
    std::array<double, kLda> mix{}, d{}, lnphi{};
  };
  const services::WorkFrame<Work> work;
  std::array<double, kLda>&mix = work->mix, &d = work->d, &lnphi = work->lnphi;
  const double su = bu / (bu + bw), sw = 1.0 - su;
  for (std::size_t i = 0; i < nn; ++i) mix[i] = su * u[i] + sw * w[i];
  std::int32_t ist = 0;
  double zz = 0.0;
  STPHSG(n, kLnPhiOnly, kLowerGibbs, ist, t, p, zz, std::span<const double>(mix.data(), nn),
         std::span<double>(lnphi.data(), nn), nullptr);
  if (ist != 0) return std::nan("");
  for (std::size_t i = 0; i < nn; ++i) d[i] = mix[i] > 0.0 ? std::log(mix[i]) + lnphi[i] : 0.0;
  double above = 0.0;
  for (const auto& [x, share] : {std::pair{u, su}, std::pair{w, sw}}) {
    STPHSG(n, kLnPhiOnly, kLowerGibbs, ist, t, p, zz, x, std::span<double>(lnphi.data(), nn),
           nullptr);
    if (ist != 0) return std::nan("");
    double tpd = 0.0;
    for (std::size_t i = 0; i < nn; ++i) {
      if (x[i] > 0.0 && mix[i] > 0.0) tpd += x[i] * (std::log(x[i]) + lnphi[i] - d[i]);
    }
    above += share * tpd;
  }
  return above;
}

// The converged phases THREE (HELD) as heldThreePhases would read them once written into A
// (putConvergedThree): the same feed, phases and shares, to the bit. False where THREE is not
// held or A would hold no such answer.
bool heldConvergedThree(const flash::IsothermalFlash& a, const ConvergedThree& three,
                        std::array<double, kLda>& z,
                        std::array<std::array<double, kLda>, 3>& x,
                        std::array<double, 3>& beta) {
  // The words putThreePhases would write: FVAPOR the vapour's amount, FLIQHC the liquids',
  // MPFRC1 and MPFRC2 their shares of it; FWATER stays as A holds it.
  if (!three.held) return false;
  const std::int32_t n = a.NCOMP;
  const double liquidAmount = three.amounts[1] + three.amounts[2];
  const double m1 = three.amounts[1] / liquidAmount, m2 = three.amounts[2] / liquidAmount;
  const double vapourAmount = three.amounts[0];
  if (!(n >= 2 && n <= kStabilityComponents && !(a.state->FWATER > 0.0) && vapourAmount > 0.0 &&
        liquidAmount > 0.0 && m1 > 0.0 && m2 > 0.0)) {
    return false;
  }
  const auto nn = static_cast<std::size_t>(n);
  const auto row = [&three, nn](std::size_t k) {
    return std::span<const double>(three.x[k].data(), nn);
  };
  if (!checkNormalised(nn, a.Z.first(nn), z) || !checkNormalised(nn, row(0), x[0]) ||
      !checkNormalised(nn, row(1), x[1]) || !checkNormalised(nn, row(2), x[2])) {
    return false;
  }
  beta = {vapourAmount, liquidAmount * m1, liquidAmount * m2};
  const double total = beta[0] + beta[1] + beta[2];
  for (double& b : beta) b /= total;
  return true;
}

// A three-phase answer of A as heldThreePhases reads it, or the converged phases THREE where
// held: the feed Z, the phases X and their shares BETA; HELD false where neither holds one.
struct HeldThree {
  std::array<std::array<double, kLda>, 3> x{};
  std::array<double, kLda> z{};
  std::array<double, 3> beta{};
  bool held = false;
  HeldThree(const flash::IsothermalFlash& a, const ConvergedThree* three)
      : held(three != nullptr && three->held ? heldConvergedThree(a, *three, z, x, beta)
                                             : heldThreePhases(a, z, x, beta)) {}
};

}  // namespace

TwoPhaseConvergence mergePairAboveMix(flash::IsothermalFlash& a, const ConvergedThree* three,
                                      ConvergedPair* pair) {
  constexpr TwoPhaseConvergence kUnchanged = TwoPhaseConvergence::Unchanged;
  const services::WorkFrame<HeldThree> frame(a, three);
  const HeldThree& h = *frame;
  if (!h.held) return kUnchanged;
  const auto& x = h.x;
  const auto& beta = h.beta;
  const std::int32_t n = a.NCOMP;
  const auto nn = static_cast<std::size_t>(n);
  for (std::size_t far = 0; far < 3; ++far) {
    const std::size_t u = (far + 1) % 3, w = (far + 2) % 3;
    if (!(beta[u] > 0.0 && beta[w] > 0.0 && beta[far] > 0.0)) return kUnchanged;
    if (phaseGap(nn, x[u], x[w]) > kPairApart) continue;
    const double above =
        pairAboveMix(n, a.state->T, a.state->P, std::span<const double>(x[u].data(), nn),
                     std::span<const double>(x[w].data(), nn), beta[u], beta[w]);
    if (!std::isfinite(above) || above < 0.0) continue;
    const TwoPhaseConvergence merged =
        tryTwoPhases(a, h.z, std::span<const double>(x[far].data(), nn), beta[far], pair);
    if (merged != kUnchanged) return merged;
  }
  return kUnchanged;
}

}  // namespace multiphase
