// A split of two phases offered as the three-phase flash's answer before its least squares.
#include "flash/multiphase/start_split.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

#include "flash/multiphase/answer_check.hpp"
#include "flash/multiphase/split_newton.hpp"
#include "flash/multiphase/stability.hpp"
#include "services/services.hpp"

namespace multiphase {
namespace {

// The largest difference of a mole fraction between A and B over their first N, or the first
// that reaches LIMIT.
double largestDifference(std::size_t n, std::span<const double> a, std::span<const double> b,
                         double limit = HUGE_VAL) {
  double d = 0.0;
  for (std::size_t i = 0; i < n && d < limit; ++i) d = std::max(d, std::abs(a[i] - b[i]));
  return d;
}

}  // namespace

bool startPairOfThree(std::size_t n, const std::array<std::span<const double>, 3>& phases,
                      const std::array<double, 3>& amounts, std::span<double> merged,
                      StartPair& pair) {
  for (const double b : amounts) {
    if (!(b > 0.0)) return false;
  }
  // The closest pair (a, b); the third phase is c.
  std::size_t a = 0, b = 0, c = 0;
  double closest = kOnePhaseStart;
  constexpr std::array<std::array<std::size_t, 3>, 3> kCandidates{
      {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}}};
  bool found = false;
  for (const auto& [i, j, k] : kCandidates) {
    const double d = largestDifference(n, phases[i], phases[j], closest);
    if (d < closest) {
      closest = d;
      a = i;
      b = j;
      c = k;
      found = true;
    }
  }
  if (!found) return false;
  // x = (b_a x_a + b_b x_b) / (b_a + b_b), normalised.
  const double amount = amounts[a] + amounts[b];
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    merged[i] = (amounts[a] * phases[a][i] + amounts[b] * phases[b][i]) / amount;
    sum += merged[i];
  }
  if (!(sum > 0.0) || !std::isfinite(sum)) return false;
  for (std::size_t i = 0; i < n; ++i) merged[i] /= sum;
  const double total = amount + amounts[c];
  pair = {phases[c].first(n),
          std::span<const double>(merged.data(), n),
          amount / total,
          {phases[a].first(n), phases[b].first(n)}};
  return pair.share > 0.0 && pair.share < 1.0;
}

bool convergedSplitStands(std::int32_t n, double t, double p, std::span<const double> z,
                          const StartPair& start, std::span<double> first, std::span<double> second,
                          double& share, std::span<const std::span<const double>> trials,
                          std::span<double> lnphi, std::int32_t rounds) {
  const std::size_t nn = static_cast<std::size_t>(std::max(n, 0));
  if (nn > kLda || trials.size() > kStartTrials) return false;
  SplitRows& rows = splitRows();
  std::copy_n(start.first.begin(), nn, rows[0].begin());
  std::copy_n(start.second.begin(), nn, rows[1].begin());
  std::array<double, kSplitPhases> beta{1.0 - start.share, start.share, 0.0};
  // G/RT of the feed as one phase, less ln P: sum_i z_i (ln z_i + ln phi_i(z)); evaluated once
  // (after the start is read from rows: LNPHI may hold it).
  double gFeed = std::numeric_limits<double>::quiet_NaN();
  for (std::int32_t round = 1;; ++round) {
    // 1. The split converged to equal fugacities, its phases distinct.
    services::NORMLZ(n, std::span<double>(rows[0].data(), nn));
    services::NORMLZ(n, std::span<double>(rows[1].data(), nn));
    double g = 0.0;
    if (!convergeSplit(n, t, p, z, 2, rows, beta, &g)) return false;
    const std::span<const double> r0(rows[0].data(), nn), r1(rows[1].data(), nn);
    if (!(largestDifference(nn, r0, r1) > kSamePhase) || !(beta[1] > 0.0 && beta[1] < 1.0)) {
      return false;
    }
    std::copy_n(r0.begin(), nn, first.begin());
    std::copy_n(r1.begin(), nn, second.begin());
    share = beta[1];
    // 2. Below the feed as one phase.
    if (std::isnan(gFeed)) {
      std::int32_t ist = 0;
      double zFeed = 0.0;
      STPHSG(n, kLnPhiOnly, kLowerGibbs, ist, t, p, zFeed, z, lnphi, nullptr);
      if (ist != 0) return false;
      gFeed = 0.0;
      for (std::size_t i = 0; i < nn; ++i) {
        if (z[i] > 0.0) gFeed += z[i] * (std::log(z[i]) + lnphi[i]);
      }
    }
    if (!(g < gFeed - kSplitConverged)) return false;
    // 3. Stable: no trial below the pair's plane, the start's own phases among the trials.
    std::array<AnswerPhase, 2 + kStartTrials> phases{};
    phases[0] = AnswerPhase{second.first(nn), beta[1]};
    phases[1] = AnswerPhase{first.first(nn), beta[0]};
    std::size_t count = 2;
    for (const std::span<const double> trial : trials) phases[count++] = AnswerPhase{trial, 0.0};
    const AnswerCheck c = checkAnswer(n, t, p, std::span<const AnswerPhase>(phases.data(), count));
    if (c.verdict == AnswerVerdict::Stable) return true;
    // 4. A phase of the pair refuted: the next round starts from the trial that refuted it in
    //    its place, with its amount, the other phase as converged.
    if (round >= rounds || c.verdict != AnswerVerdict::Unstable || c.phase > 1) return false;
    std::copy_n(c.trial.begin(), nn, rows[c.phase == 0 ? 1 : 0].begin());
  }
}

}  // namespace multiphase
