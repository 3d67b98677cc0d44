// An answer's phases that are one phase: copies merged into their twins, phases of no amount
// dropped, before the exit converges, judges and names the answer.
#include "flash/multiphase/copied_phases.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "flash/flash.hpp"
#include "flash/multiphase/answer_names.hpp"
#include "flash/multiphase/answer_verdict.hpp"
#include "flash/multiphase/check_fractions.hpp"
#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/multiphase/gibbs_three_phase.hpp"
#include "flash/multiphase/stability.hpp"
#include "flash/multiphase/two_phase_convergence.hpp"
#include "services/work_stack.hpp"

namespace multiphase {
namespace {

constexpr std::size_t kMostPhases = 3;

// The answer's phases, each normalised, with its share of the feed; VAPOUR the phase that was
// in the vapour's words (kMostPhases where none was).
struct AnswerPhases {
  std::array<std::array<double, kLda>, kMostPhases> x{};
  std::array<double, kMostPhases> beta{};
  std::array<double, kLda> z{}, k{};
  std::size_t count = 0;
  std::size_t vapour = kMostPhases;
};

// A's phases on the equation's basis into P: a vapour beside two liquids, a vapour and a
// liquid, or two liquids. False for any other answer (a single phase, free water).
bool readPhases(const flash::IsothermalFlash& a, AnswerPhases& p) {
  if (a.NCOMP < 2 || a.NCOMP > kStabilityComponents || a.state->FWATER > 0.0) return false;
  if (heldThreePhases(a, p.z, p.x, p.beta)) {
    p.count = 3;
    p.vapour = 0;
    return true;
  }
  const HeldTwoPhases h = heldTwoPhases(a);
  if (!h.held) return false;
  const std::size_t nn = checkCount(a.NCOMP);
  if (!checkNormalised(nn, a.Z.first(nn), p.z) || !checkNormalised(nn, h.first, p.x[0]) ||
      !checkNormalised(nn, h.second, p.x[1])) {
    return false;
  }
  p.beta = {1.0 - h.beta, h.beta, 0.0};
  p.count = 2;
  p.vapour = h.twoLiquids ? kMostPhases : 1;
  return true;
}

// Removes phase J of P, the others keeping their order.
void removePhase(AnswerPhases& p, std::size_t j) {
  if (p.vapour == j) p.vapour = kMostPhases;
  if (p.vapour != kMostPhases && p.vapour > j) --p.vapour;
  for (std::size_t k = j + 1; k < p.count; ++k) {
    p.x[k - 1] = p.x[k];
    p.beta[k - 1] = p.beta[k];
  }
  --p.count;
}

// Phase J added to its twin I: the amounts summed, the mole fractions of their mixture. The
// merged phase is the vapour where either was.
void mergeInto(AnswerPhases& p, std::size_t nn, std::size_t i, std::size_t j) {
  const double total = p.beta[i] + p.beta[j];
  const double si = p.beta[i] / total, sj = p.beta[j] / total;
  for (std::size_t c = 0; c < nn; ++c) p.x[i][c] = si * p.x[i][c] + sj * p.x[j][c];
  p.beta[i] = total;
  if (p.vapour == j) p.vapour = i;
  removePhase(p, j);
}

// The first pair of P's phases that is one phase (I < J), or false.
bool copiedPair(const AnswerPhases& p, std::size_t nn, std::size_t& i, std::size_t& j) {
  for (i = 0; i < p.count; ++i) {
    for (j = i + 1; j < p.count; ++j) {
      if (checkDistance(nn, p.x[i], p.x[j]) < kSamePhase) return true;
    }
  }
  return false;
}

// P's phases of no amount dropped and its copies merged; whether any was.
bool ridOfCopies(AnswerPhases& p, std::size_t nn) {
  const std::size_t before = p.count;
  for (std::size_t j = p.count; j-- > 0;) {
    if (p.count > 1 && !(p.beta[j] >= kNoPhase)) removePhase(p, j);
  }
  std::size_t i = 0, j = 0;
  while (p.count > 1 && copiedPair(p, nn, i, j)) mergeInto(p, nn, i, j);
  if (p.count == before) return false;
  // What is left holds the whole feed.
  double sum = 0.0;
  for (std::size_t k = 0; k < p.count; ++k) sum += p.beta[k];
  for (std::size_t k = 0; k < p.count; ++k) p.beta[k] /= sum;
  return true;
}

}  // namespace

PhaseMerge mergeCopiedPhases(flash::IsothermalFlash& a, ConvergedPair& pair) {
  const services::WorkFrame<AnswerPhases> frame;
  AnswerPhases& p = *frame;
  if (!readPhases(a, p)) return PhaseMerge::Unchanged;
  const std::size_t nn = checkCount(a.NCOMP);
  if (!ridOfCopies(p, nn)) return PhaseMerge::Unchanged;
  if (p.count == 1) return p.vapour == 0 ? PhaseMerge::OneVapour : PhaseMerge::OneLiquid;
  // Two phases: the second (the vapour where one is left) in Y, the first in X.
  if (p.vapour == 0) {
    std::swap(p.x[0], p.x[1]);
    std::swap(p.beta[0], p.beta[1]);
  }
  const std::span<const double> x(p.x[0].data(), nn), y(p.x[1].data(), nn);
  for (std::size_t c = 0; c < nn; ++c) p.k[c] = x[c] > 0.0 ? y[c] / x[c] : 1.0;
  // A pair the set cannot report as two liquids is left to the exit's naming, which refuses it.
  const SplitLabel label =
      putLabelledSplit(a, x, y, p.beta[1], std::span<const double>(p.k.data(), nn), pair);
  return label == SplitLabel::SecondLiquid ? PhaseMerge::Unchanged : PhaseMerge::TwoPhases;
}

}  // namespace multiphase
