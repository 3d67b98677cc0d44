// The check every multiphase flash makes before it reports an answer solved: each phase of
// the answer is tested with the stability test's tangent-plane minimisation (STTPDM) from
// trials that cannot all collapse onto one phase. A phase whose tangent plane lies above the
// Gibbs energy surface somewhere is not an equilibrium phase: the answer is a local, not the
// global, minimum of the Gibbs energy (a vapour that would drop a liquid, one liquid that
// would split in two, a vapour-liquid split whose stable state is two liquids).
//
// Units: K, kPa; compositions are mole fractions; amounts are moles per mole of feed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "flash/flash.hpp"
#include "flash/multiphase/stability.hpp"

namespace multiphase {

// One phase of an answer: its mole fractions and its amount per mole of feed. A phase of
// amount 0 is not tested, but its composition is a trial for the others (a phase the flash
// dropped on its way).
struct AnswerPhase {
  std::span<const double> x;
  double amount = 0.0;
};

enum class AnswerVerdict {
  Stable,    // no trial found a lower Gibbs energy
  Unstable,  // a trial proved a phase unstable: `phase`, `tm` and `trial` say which and how
  Untested,  // the set's K-values are not the test's equation of state: nothing can be said
  Fault,     // the test met a value that is not a number: the answer cannot be confirmed
};

struct AnswerCheck {
  AnswerVerdict verdict = AnswerVerdict::Untested;
  std::size_t phase = 0;               // the unstable phase, as an index of the phases given
  double tm = 0.0;                     // the least modified tangent-plane distance found
  double trialZ = 0.0;                 // the trial's compressibility factor
  double phaseZ = 0.0;                 // the unstable phase's compressibility factor
  std::array<double, kLda> trial{};    // the trial that proved it, as mole fractions
};

// The least modified tangent-plane distance that counts as instability, for a trial that ends
// distinct from every phase of the answer.
inline constexpr double kAnswerUnstable = -1.0e-7;

// Whether the K-value method of the current set is the equation of state the stability test
// evaluates (the codes the Gibbs flash serves), so that its verdict is the flash's own.
bool answerCheckServes();

// The check of the answer PHASES of N components at T and P. Each phase of positive amount is
// tested from: both Wilson trials (its composition times and over the Wilson K-values), the
// composition of each other phase, each of its components nearly pure, and three points of the
// tie line to each other phase. Stops at the first phase proved unstable. Allocates nothing.
AnswerCheck checkAnswer(std::int32_t n, double t, double p, std::span<const AnswerPhase> phases);

// Whether a verdict lets the answer stand: stable, or a set the test cannot judge.
inline bool answerStands(const AnswerCheck& c) {
  return c.verdict == AnswerVerdict::Stable || c.verdict == AnswerVerdict::Untested;
}

// The K-value start of a split of the phase X (the unstable phase of a check) towards the
// check's trial: ln K_i = ln(light_i / heavy_i), the lighter of the two (larger
// compressibility factor) on top; components absent from either get ln K 0.
void splitStart(std::int32_t n, std::span<const double> x, const AnswerCheck& c,
                std::span<double> lnk);

// The check of the Gibbs flash's verdict (GBSTAB's outputs, as it leaves them): a stable
// feed's single phase and a split's two phases are checked; a single phase the check proves
// unstable is split again by STABL from the trial the check found (at most twice); an
// unstable split (the flash has no third phase) and a verdict that stays unstable set IERR 1.
// K is y/x of a split, 1 where x is not positive or the feed is stable.
void confirmStabilityVerdict(std::int32_t n, double t, double p, std::span<const double> z,
                             std::span<double> x, std::span<double> y, double& frac,
                             std::span<double> k, std::int32_t& isplit, std::int32_t iprint,
                             std::int32_t& ierr);

// The feed check the router's two-phase route asks before it accepts a single phase: the
// check of the feed Z of A as one phase at A's T and P.
flash::FeedVerdict feedVerdict(const flash::IsothermalFlash& a);

// A counter of the checks made and of the tangent-plane minimisations they ran, for the
// benchmark's cost figures.
struct AnswerCheckCounters {
  std::int64_t checks = 0;
  std::int64_t minimisations = 0;
};
extern AnswerCheckCounters answerCheckCounters;

}  // namespace multiphase
