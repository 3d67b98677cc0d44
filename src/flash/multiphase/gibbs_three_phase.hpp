// The Gibbs flash's three-phase split, and the convergence of a three-phase answer whose phases
// are not at equilibrium with one another, both by substitution with the phase amounts
// minimising Michelsen's function.
#pragma once

#include <array>
#include <span>

#include "flash/flash.hpp"
#include "flash/multiphase/stability.hpp"
#include "flash/multiphase/three_phase_substitution.hpp"
#include "flash/multiphase/two_phase_convergence.hpp"

namespace multiphase {

struct AnswerCandidate;  // answer_candidate.hpp

// What the Gibbs flash's three-phase split gave.
enum class ThreePhaseGibbs {
  None,          // no three-phase answer: the split did not settle, or the check refutes it
  Reported,      // a vapour and two liquids left in the candidate (or, from the starts STARTK
                 // enables, a split of two phases as the Gibbs flash labels it)
  SecondLiquid,  // a vapour and two liquids, and the set names no liquid-liquid K-values
};

// The three-phase split of the Gibbs flash, where its two-phase split X (liquid), Y (vapour
// with the share FRAC) of the feed FEED is itself unstable: the phase the check proves unstable
// is split in two (STABL, from the check's trial), and the three phases are solved together
// by substitution on the fugacity coefficients, the amounts minimising Michelsen's convex
// function of the phase amounts at each step (every component balanced), until no ln(phi)
// moves by 1e-10. Three phases that the check lets stand, one of them vapour-like
// (identifyPhase; the lightest such phase is the vapour), are left in OUT's three phases: the
// vapour, liquid 1 (by firstLiquid) and liquid 2 with their amounts, which putConvergedThree
// writes as the three-phase flash reports them.
// With STARTK (the Gibbs flash's start K-values, a value per component) two more starts
// follow where that gives no answer: the same three phases again by a substitution in which a
// phase may fall to no amount and the amounts settle where rounding stops their Newton steps
// (beside a water-rich phase), and the split with the check's trial beside it as a third phase
// of no amount (the start of the multiphase flashes that add the phase a stability test
// finds). Of such a substitution, three phases are left in OUT as above; two, where one phase
// fell below 1e-9 of the feed and the check lets the other two stand, in OUT's pair as the
// Gibbs flash labels a split (putLabelledSplit from STARTK: a vapour and a liquid, or two
// liquids; a second liquid the set cannot represent is SecondLiquid). OUT is cleared on entry
// and holds a candidate only where Reported; A is never changed: the caller writes what it
// adopts (putCandidate). Allocates nothing.
ThreePhaseGibbs gibbsThreePhases(flash::IsothermalFlash& a, AnswerCandidate& out,
                                 std::span<const double> feed, std::span<const double> x,
                                 std::span<const double> y, double frac,
                                 std::span<const double> startK = {});

// Three phases X (a row each, NCOMP mole fractions) of the feed FEED with the amounts AMOUNTS
// (each positive), the phase nearest TRIAL (where given) replaced by it, solved together as
// gibbsThreePhases solves the three phases of its start, and left in OUT as it leaves them
// where the check lets them stand; with STARTK the same start again by the substitution in
// which a phase may vanish where that gives no answer. A is not changed. Allocates nothing.
ThreePhaseGibbs gibbsThreePhasesFrom(flash::IsothermalFlash& a, AnswerCandidate& out,
                                     std::span<const double> feed,
                                     const std::array<std::span<const double>, 3>& x,
                                     const std::array<double, 3>& amounts,
                                     std::span<const double> trial = {},
                                     std::span<const double> startK = {});

// Three phases X (a row each, NCOMP mole fractions; amounts BETA, compressibility factors ZF)
// of the feed Z, converged by the caller, left in OUT's three phases as the Gibbs flash leaves
// its own: judged by the check (refuted, solved once more by substitution with its trial in
// place of the phase nearest it), the lightest vapour-like phase the vapour, the liquids in
// firstLiquid's order. Reported where they stand; SecondLiquid where the set names no
// liquid-liquid K-values; None, OUT holding nothing, where the check does not let them stand.
// A is not changed. Allocates nothing.
ThreePhaseGibbs reportConvergedThree(const flash::IsothermalFlash& a, AnswerCandidate& out,
                                     std::span<const double> z,
                                     const std::array<std::array<double, kLda>, 3>& x,
                                     const std::array<double, 3>& beta,
                                     const std::array<double, 3>& zf);

// The phases of a three-phase answer of A (a vapour Y and liquids 1 and 2 in the kept
// two-liquid arrays, each of positive amount; no free water; 2 to kStabilityComponents
// components): the feed Z and the phases X (the vapour, liquid 1, liquid 2), each normalised
// over the first NCOMP components, and the phases' shares BETA of their sum. False where A
// holds no such answer or a phase holds nothing.
bool heldThreePhases(const flash::IsothermalFlash& a, std::array<double, kLda>& z,
                     std::array<std::array<double, kLda>, 3>& x, std::array<double, 3>& beta);

// A three-phase answer of A (a vapour Y and liquids 1 and 2 in the kept two-liquid arrays, each
// of positive amount; no free water) whose phases are not at equilibrium with one another (ln f
// of a component of the feed differs between two of them by more than kSplitConverged, 1e-10,
// a phase's traces included), converged to equal fugacities by the Newton steps of
// convergeSplit, which first set each trace held at a bounded K-value to its equal fugacity.
// Phases further apart (1e-5 over the components two of them hold above 1e-10), or whose
// phases, normalised, miss the feed's balance by more than 1e-7, are first converged by the
// Gibbs flash's three-phase substitution (the amounts minimising the Gibbs energy's dual
// function of the phase amounts at each step) from its own phases and amounts, until no
// ln(phi) moves by 1e-10; where the Newton steps fail from there they start again from the
// answer. Near a critical point of the vapour and the hydrocarbon liquid beside water, phases
// left within 1e-5 in ln f held the vapour 0.0096 of the feed where the equation gives 0.0290.
// The converged phases keep the answer's labels (the vapour, liquid 1, liquid 2) and pass on as
// a candidate (THREE, below), written as the three-phase flash reports them. Phases as far apart as a phase on its equation's
// other root (0.05), or converged phases that merge (closer than 1e-3), move more than 0.05 in
// a mole fraction or lie less than 1e-10 RT a mole below the unsplit feed and above it beyond
// rounding, leave the answer as it was for the steps after (the check, the merge of a pair, the
// feed as one phase); converged phases within rounding of the feed's Gibbs energy are a split
// off tiny phases (some 1e-8 of the feed), and stand. Failed, A
// as it was, where the Newton steps do not converge: a split whose exact amounts need a phase
// below zero ends so, and an answer that cannot be converged is never taken. Allocates nothing.
enum class ThreePhaseConvergence {
  Unchanged,  // converged already, or not a three-phase answer (A as it was)
  Converged,  // the converged phases are in THREE
  Failed,     // its phases could not be converged to three phases of the feed: not to be
              // taken
};
// Three converged phases handed on to the next step instead of being written into A: the
// vapour, liquid 1 and liquid 2 (a row each over A's components, as the convergence left them)
// and their amounts; HELD where the convergence left such phases. The step that ends the chain
// writes them once (putConvergedThree, answer_candidate.hpp). Its arrays are not cleared: only
// HELD says what they hold.
struct ConvergedThree {
  std::array<std::array<double, kLda>, 3> x;
  std::array<double, 3> amounts;
  bool held = false;
};
// Converged phases are left in THREE (Converged); A is never written (putConvergedThree writes
// the candidate where the caller adopts it).
ThreePhaseConvergence convergeThreePhases(const flash::IsothermalFlash& a, ConvergedThree& three);

// The outcome of convergeThreePhases in the two-phase convergence's words.
inline TwoPhaseConvergence asTwoPhase(ThreePhaseConvergence c) {
  return c == ThreePhaseConvergence::Converged ? TwoPhaseConvergence::Converged
         : c == ThreePhaseConvergence::Failed  ? TwoPhaseConvergence::Failed
                                               : TwoPhaseConvergence::Unchanged;
}

// A three-phase answer of A (as heldThreePhases reads it) whose vapour is not the lightest
// vapour-like phase (identifyPhase, lighterPhase), or where none is vapour-like not the
// lightest phase, is put again with that phase in the vapour's words, the other two
// as its liquids 1 and 2 (firstLiquid), the phases and amounts as they were: the three-phase
// flash called a dense nitrogen-rich liquid (0.96 nitrogen) its vapour beside a lighter
// ethane-rich liquid (Peng-Robinson nitrogen / ethane / carbon dioxide at 110 K and 2000 kPa),
// and kept a vapour-like vapour beside a lighter vapour-like phase that the Gibbs flash, the
// compare mode and the positive flash reported as the vapour. Returns whether it did. Allocates
// nothing.
bool lightestPhaseAsVapour(flash::IsothermalFlash& a);

}  // namespace multiphase
