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
// dropped on its way). On the free-water basis (AnswerBasis) a phase is evaluated at its own
// PRESSURE with its own ROOT, and its hydrocarbons are diluted by its water, its dry SHARE
// (1 - water fraction); on the plain basis these are left at their defaults.
struct AnswerPhase {
  std::span<const double> x;
  double amount = 0.0;
  double pressure = 0.0;            // kPa; 0: the answer's P
  std::int32_t root = kLowerGibbs;  // kLiquidOnly, kVapourOnly or kLowerGibbs
  double share = 1.0;               // the dry share of the phase
};

// The model the check judges an answer by. The plain basis (the default): every phase and
// trial is the equation's at the answer's P, with the root of lower Gibbs energy. The
// free-water basis: the component EXCLUDED (the water, 0-based) is left out of every phase
// and trial (its phase is the model's pure water, judged apart); the fugacity of a
// hydrocarbon in a phase of water-free fractions x' and dry share s is
//   f_i = x'_i phi_i(x', P_x) s P,
// with P_x = s P for a vapour (the hydrocarbons' partial pressure beside the water vapour,
// vapour root) and P_x = P for a liquid (liquid root). A trial may be a vapour of dry share
// VAPOURPRESSURE / P or a liquid of dry share LIQUIDSHARE (the water a phase forming beside
// the answer would hold). The trials are minimised twice, at VAPOURPRESSURE and at P with the
// lower-Gibbs root (each bounds its kind of phase from below); where the two differ little
// (VAPOURPRESSURE within 1 % of P and LIQUIDSHARE above 0.99: phases that hold little water),
// once, at VAPOURPRESSURE against a plane lowered by -ln LIQUIDSHARE, which lies below both
// at every trial. The end of a trial counts as the model's vapour or liquid by the flashes'
// own identification of a phase (FLSPHC, from its water-free pseudo-critical constants):
//   tpd(w) = sum_i w_i (ln f_i(w) - ln f_i(x)).
// (Judged by its lesser distance instead, a dense gas would pass for a liquid holding more
// water than the gas, and the model's dilution alone would put it below the plane.)
struct AnswerBasis {
  std::int32_t excluded = -1;   // 0-based component left out of every phase; -1 none
  double vapourPressure = 0.0;  // kPa; above 0: the free-water basis
  double liquidShare = 1.0;     // the dry share of a trial liquid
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
  bool waterSide = false;              // a free-water answer whose water the model refutes
  std::array<double, kLda> trial{};    // the trial that proved it, as mole fractions
};

// The least modified tangent-plane distance that counts as instability, for a trial that ends
// distinct from every phase of the answer.
inline constexpr double kAnswerUnstable = -1.0e-7;

// Whether the K-value method of the current set is the equation of state the stability test
// evaluates (the codes the Gibbs flash serves), so that its verdict is the flash's own.
bool answerCheckServes();

// The check of the answer PHASES of N components at T and P on BASIS. On the plain basis the
// phases are first held to one another: where ln f of a component two of them hold differs by
// more than 1e-3 (traces below 1e-10 or held at a bounded K-value aside), a trial minimised from
// one that ends more than 1e-4 below the other's plane, or a difference above 0.05 (a phase on
// its equation's other root), refutes the answer (a trial of the other phase's composition in
// the latter case, tm 0). Each phase of positive amount is then tested from: both Wilson trials (its composition times and over the Wilson
// K-values), the composition of each other phase, each of its components nearly pure, three
// points of the tie line to each other phase, and the starts on the liquid root (each
// component nearly pure and both Wilson trials, their first substitution step taken with the
// liquid-like root where the root of lower Gibbs energy is the vapour's: the dense liquid of a
// light component below its critical temperature lies there). Phases whose fugacities agree
// (to 1e-4 in ln f: a converged answer) share one tangent plane, and the trials of all of them
// are minimised once against the lower of their planes; a trial's end below that plane is
// then held to each phase's own plane, and where it lies below none, each phase is tested
// alone. A trial that comes within 0.002 (mole fraction) of a phase of the answer, or of a
// converged end of an earlier trial, ends there: it would prove nothing. Stops at the first
// phase proved unstable. Allocates nothing.
AnswerCheck checkAnswer(std::int32_t n, double t, double p, std::span<const AnswerPhase> phases,
                        const AnswerBasis& basis = {});

// The check of the free-water answer in A (the flash's T, P, feed Z, fractions FVAPOR,
// FLIQHC, FWATER, vapour Y and hydrocarbon liquid X) on the free-water model's own basis:
// - the balance of every component over the three phases (to 1e-6 of the feed);
// - the water side: with free water, the vapour holds the saturated fraction YWD and the
//   hydrocarbon liquid XWD (the set's water words of the flash's last K-value call, to 1e-3
//   relative); without it, neither holds more, or water would drop out (waterSide, tm the
//   relative excess);
// - each hydrocarbon phase, and a single phase, by checkAnswer on the free-water basis: water
//   left out, the vapour at P (1 - y_w) with its vapour root, the liquid at P with its liquid
//   root, trial vapours at the partial pressure of a vapour beside the answer's water.
// With the water-handling option that keeps water in the equation's phases the hydrocarbon
// phases are not judged (their K-values are not this basis's). Untested where checkAnswer
// serves no set or the set has no free-water component. Allocates nothing.
AnswerCheck checkFreeWaterAnswer(const flash::IsothermalFlash& a);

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

// The router's check of a whole answer in A (its slot, fillSplitCheck; see
// flash::SplitVerdict): the phases of the answer by checkAnswer on the equation's basis (a
// single phase with the feed's composition, whatever traces its words lost), or by
// checkFreeWaterAnswer where the set decants water from a feed that holds some. Settling, a
// two- or three-phase answer on the equation's basis whose phases are not at equilibrium with
// one another is converged first (convergeTwoPhases, convergeThreePhases; Settled when the
// converged answer stands).
// To settle a refuted answer on the equation's basis the feed is split (STABL) from the
// check's trial, at most twice; a split the check lets stand replaces the answer, two liquids
// in the kept liquid-liquid arrays (keepTwoLiquids) where the set names liquid-liquid
// K-values, and is refused (SecondLiquid) where it does not. A free-water answer is not settled. Allocates
// nothing.
flash::SplitVerdict routerSplitCheck(flash::IsothermalFlash& a, flash::SplitCheckMode mode);

// A two-phase answer of A (a liquid X and a vapour Y, or liquids 1 and 2 in the kept
// two-liquid arrays; no free water) whose phases are not at equilibrium with one another (ln f
// of a component differs between them by more than 1e-5), or whose phases, normalised, miss
// the feed's balance by more than 1e-7 (the caller gets each phase normalised: a split whose
// fraction was solved short of the K-values' own leaves phases that sum to 1 only within
// 1e-6), converged to equal fugacities by the
// Gibbs minimisation (SOLMIN) from its own amounts, each phase kept in its words (two liquids
// kept again by keepTwoLiquids). The default flash stops on a relative change of its K-values,
// which leaves ln f up to 1e-3 apart; near a critical point of the mixture, where the Gibbs
// energy surface between the phases is flat, each phase's tangent plane then lies below the
// other phase and well beyond it, further than the check counts a trial's end as that phase
// (0.001). A minimisation that fails, empties a phase or ends on a split whose Gibbs energy is
// not below the feed's leaves the answer as it was. Allocates nothing.
enum class TwoPhaseConvergence {
  Unchanged,  // converged already, not a two-phase answer, or left as it was
  Converged,  // the answer holds the converged phases
  Failed,     // the two liquids could not be kept again (a pair K-value evaluation failed):
              // the answer is no longer whole
};
// With TRACES Settled, an answer whose phases agree but for traces (a component below 1e-10 of
// a phase, where the other holds more) at a bounded K-value first has each such trace set to
// the share at which its fugacity is the other phase's, and is then converged as above; one
// without such traces is left Unchanged. (Judged as answered, the plane of a phase holding
// n-decane at 1.6e-12 where 1e-21 is its equilibrium share lies above a hydrocarbon trial,
// which refutes an answer whose converged phases are stable.)
enum class TraceComponents { AsAnswered, Settled };
TwoPhaseConvergence convergeTwoPhases(flash::IsothermalFlash& a,
                                      TraceComponents traces = TraceComponents::AsAnswered);

// A three-phase answer of A (a vapour Y and liquids 1 and 2 in the kept two-liquid arrays, each
// of positive amount; no free water) whose phases are not at equilibrium with one another (ln f
// of a component two of them hold above 1e-10 differs by more than 1e-5) or whose phases,
// normalised, miss the feed's balance by more than 1e-7, converged by the Gibbs flash's
// three-phase substitution (the amounts minimising Michelsen's function of the phase amounts
// at each step) from its own phases and amounts, until no ln(phi) moves by 1e-10. The
// converged phases keep the answer's labels (the vapour, liquid 1, liquid 2) and go into A
// as the three-phase flash reports them. Phases as far apart as a phase on its equation's
// other root (0.05), a substitution that does not settle, phases that merge (closer than
// 1e-3) or move more than 0.05 in a mole fraction, or converged phases whose Gibbs energy is
// not below the unsplit feed's leave the answer as it was. Never Failed. Allocates nothing.
TwoPhaseConvergence convergeThreePhases(flash::IsothermalFlash& a);

// A three-phase answer of A (a vapour Y and liquids 1 and 2 in the kept two-liquid arrays; no
// free water) whose least phase holds less than 1e-3 of the feed: that phase's share goes to
// the phase nearest it in composition, the two phases are converged by the Gibbs minimisation
// (SOLMIN) from the feed's balance, and where the check lets them stand they replace the
// answer, labelled by putLabelledSplit (Converged). The check's trials stop near every phase
// of an answer, so that a trace phase whose fugacities are within 1e-3 of its neighbours' is
// never refuted, however it lies above their plane. Otherwise Unchanged (Failed where the two
// liquids could not be kept). Allocates nothing.
TwoPhaseConvergence dropTracePhase(flash::IsothermalFlash& a);

// A counter of the checks made and of the tangent-plane minimisations they ran, for the
// benchmark's cost figures.
struct AnswerCheckCounters {
  std::int64_t checks = 0;
  std::int64_t minimisations = 0;
};
extern AnswerCheckCounters answerCheckCounters;

// For the benchmarks' rows without the check alone: while set, checkAnswer judges nothing
// (Untested: every answer stands). Never set by the library; the problem open clears it.
extern bool answerCheckBypassed;

}  // namespace multiphase
