// The answer check decides whether an answer's phases are the stable state: Stable where the
// phases agree in fugacity and no trial lies below a phase's tangent plane, Unstable (the
// refuting trial kept) where one does, Untested where the set is not the test's equation.
//
// Each phase is tested with the stability test's tangent-plane minimisation (STTPDM) from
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
#include "flash/multiphase/answer_verdict.hpp"
#include "flash/multiphase/modelled_sets.hpp"
#include "flash/multiphase/stability.hpp"

namespace multiphase {

// The check of the answer PHASES of N components at T and P on BASIS, in order:
// 1. On the plain basis the phases are held to one another: where ln f of a component two of
//    them hold differs by more than kEquilibriumSpread (traces below kEquilibriumTrace or held
//    at a bounded K-value aside), a trial minimised from one that ends more than
//    kOffEquilibrium below the other's plane, or a difference above kApartSpread (a phase on
//    its equation's other root), refutes the answer (a trial of the other phase's composition
//    in the latter case, tm 0).
// 2. Each phase of positive amount is tested from: both Wilson trials (its composition times
//    and over the Wilson K-values), the composition of each other phase, each of its
//    components nearly pure, three points of the tie line to each other phase, and the starts
//    on the liquid root (each component nearly pure and both Wilson trials, their first
//    substitution step taken with the liquid-like root where the root of lower Gibbs energy is
//    the vapour's: the dense liquid of a light component below its critical temperature lies
//    there). Phases whose fugacities agree to kSharedPlane (a converged answer) share one
//    tangent plane, and the trials of all of them are minimised once against the lower of
//    their planes; a trial's end below that plane is then held to each phase's own plane, and
//    where it lies below none, each phase is tested alone.
// 3. A trial that comes within kBoundRadius of a phase of the answer, or of a converged end of
//    an earlier trial, ends there: it would prove nothing. A trial ending below
//    kAnswerUnstable, distinct from every phase, proves its phase unstable; the check stops at
//    the first phase so proved.
// N holds up to kStabilityComponents (every component a problem may hold); more is a Fault,
// never Untested. Allocates nothing.
// checkAnswer judges through the routine of the current AnswerJudges (below): judgeAnswer,
// unless a caller put another in its place.
AnswerCheck checkAnswer(std::int32_t n, double t, double p, std::span<const AnswerPhase> phases,
                        const AnswerBasis& basis = {});
AnswerCheck judgeAnswer(std::int32_t n, double t, double p, std::span<const AnswerPhase> phases,
                        const AnswerBasis& basis);

// The verdict of the last check, where that check judged one phase alone (one of PHASES of an
// amount above 0) on the equation's basis and let it stand: kept by checkAnswer
// (keepLonePhaseCheck; every other check forgets it) so that the exit's later steps on the
// same single phase read its least trial without running the check again.
// takeLonePhaseCheck returns it, and forgets it, where N, T, P and the phase's mole fractions X
// are those it judged, bit for bit; else null. The problem open forgets it.
void keepLonePhaseCheck(std::int32_t n, double t, double p, std::span<const AnswerPhase> phases,
                        const AnswerBasis& basis, const AnswerCheck& c);
const AnswerCheck* takeLonePhaseCheck(std::int32_t n, double t, double p,
                                      std::span<const double> x);

// The routines checkAnswer and checkFreeWaterAnswer (free_water_check.hpp) judge through: the
// library's own (judgeAnswer, judgeFreeWaterAnswer) unless a caller has put others in their
// place for its own scope (ScopedAnswerJudges), as a benchmark does that times the flashes
// without their check.
struct AnswerJudges {
  AnswerCheck (*phases)(std::int32_t n, double t, double p, std::span<const AnswerPhase> phases,
                        const AnswerBasis& basis);
  AnswerCheck (*freeWater)(const flash::IsothermalFlash& a);
};

// The library's own judges (free_water_check.cpp, beside the free-water judge).
AnswerJudges ownAnswerJudges();

// The judges in place; a null free-water judge is the library's own.
const AnswerJudges& currentAnswerJudges();

// While alive, checkAnswer and checkFreeWaterAnswer judge through REPLACEMENT.
class ScopedAnswerJudges {
 public:
  explicit ScopedAnswerJudges(const AnswerJudges& replacement);
  ~ScopedAnswerJudges();
  ScopedAnswerJudges(const ScopedAnswerJudges&) = delete;
  ScopedAnswerJudges& operator=(const ScopedAnswerJudges&) = delete;

 private:
  AnswerJudges previous_;
};

}  // namespace multiphase
