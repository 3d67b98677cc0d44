// Whether the Gibbs flash's stability verdict stands against the answer check, and the
// K-value start of a split towards the trial that refuted a phase.
#include "flash/multiphase/stability_verdict.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "flash/multiphase/answer_check.hpp"
#include "flash/multiphase/check_fractions.hpp"

namespace multiphase {

void splitStart(std::int32_t n, std::span<const double> x, const AnswerCheck& c,
                std::span<double> lnk) {
  const std::size_t nn = checkCount(n);
  const bool trialLighter = c.trialZ > c.phaseZ;
  for (std::size_t i = 0; i < nn; ++i) {
    const double light = trialLighter ? c.trial[i] : x[i];
    const double heavy = trialLighter ? x[i] : c.trial[i];
    lnk[i] = light > 0.0 && heavy > 0.0 ? std::log(light / heavy) : 0.0;
  }
}

void confirmStabilityVerdict(std::int32_t n, double t, double p, std::span<const double> z,
                             std::span<double> x, std::span<double> y, double& frac,
                             std::span<double> k, std::int32_t& isplit, std::int32_t iprint,
                             std::int32_t& ierr) {
  constexpr std::int32_t kRounds = 3;
  const std::size_t nn = checkCount(n);
  std::array<double, kLda> feed{}, lnk{};
  if (ierr != 0 || !checkNormalised(nn, z, feed)) return;
  for (std::int32_t round = 0; round < kRounds; ++round) {
    std::array<AnswerPhase, 2> phases{};
    std::size_t count = 0;
    if (isplit == 1) {
      phases[count++] = {x.first(nn), 1.0 - frac};
      phases[count++] = {y.first(nn), frac};
    } else {
      phases[count++] = {std::span<const double>(feed.data(), nn), 1.0};
    }
    const AnswerCheck c = checkAnswer(n, t, p, std::span<const AnswerPhase>(phases.data(), count));
    if (answerStands(c)) return;
    if (c.verdict != AnswerVerdict::Unstable || isplit == 1 || round + 1 == kRounds) break;
    // A feed the test called stable that the check proves unstable: the split from its trial.
    splitStart(n, std::span<const double>(feed.data(), nn), c, lnk);
    STABL(n, t, p, lnk, std::span<const double>(feed.data(), nn), x, y, frac, isplit, iprint, ierr);
    for (std::size_t i = 0; i < nn; ++i) {
      k[i] = isplit == 0 || ierr != 0 || !(x[i] > 0.0) ? 1.0 : y[i] / x[i];
    }
    if (ierr != 0) return;
  }
  ierr = 1;
}

}  // namespace multiphase
