// The isothermal flash algorithms and the router that chooses among them. Included by
// flash.hpp.
//
// FLASTP routes one flash at fixed T and P to FLASHT (the default two-phase flash with free
// water), the three-phase flash FLAS3P, the free-water flash FLS3W1, or the successive-
// substitution flash FLASHN with its Newton fallback FLASHC, falling back on FLASHT when
// the chosen one fails. FLAS3P, FLS3W1 and the Gibbs flash that FLASHT reaches (FLASGB) live
// in the multiphase layer above, which fills their slots (slots.hpp); the algorithm table
// reaches them through the slots, and an empty slot reports failure (IFFAIL 1), so that the
// router falls back on FLASHT.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "flash/fixed_fraction.hpp"
#include "flash/flash_arguments.hpp"
#include "services/markers.hpp"
#include "services/work_stack.hpp"
#include "storage/storage.hpp"

namespace flash {

// The two-phase work arrays of FLWKTB, in the order the algorithms receive them: slots 16,
// 13, 15, 14.
struct TwoPhaseWork {
  storage::RealView slot16, slot13, slot15, slot14;
};
// The Newton work arrays: slot 26 (integers), then slots 18 to 25 and 27.
struct NewtonWork {
  std::span<std::int32_t> slot26;
  storage::RealView slot18, slot19, slot20, slot21, slot22, slot23, slot24, slot25, slot27;
};
// The FLWKTB slots of the multiphase flashes' work arrays, in the order each flash receives
// them: the three-phase flash FLAS3P all seventeen, the free-water flash FLS3W1 the first ten
// of those but slot 12, then slots 1 to 3. The router hands the arrays over in this order, and
// each flash hands its results back into them in this order.
struct MultiphaseWorkSlots {
  static constexpr std::array<std::size_t, 17> threePhase{7,  8, 10, 9, 11, 14, 12, 13, 15,
                                                          16, 1, 2,  3, 4,  5,  6,  17};
  static constexpr std::array<std::size_t, 12> freeWater{7, 8, 10, 9, 11, 14, 13, 15, 16, 1, 2, 3};
};

// The work arrays of one multiphase flash, in the order of SLOTS (a MultiphaseWorkSlots row).
template <const auto& Slots>
struct MultiphaseWork {
  std::array<storage::RealView, Slots.size()> arrays{};
  // The array of FLWKTB slot S, which must be one of SLOTS.
  const storage::RealView& slot(std::size_t s) const {
    return arrays.at(
        static_cast<std::size_t>(std::find(Slots.begin(), Slots.end(), s) - Slots.begin()));
  }
};
struct ThreePhaseWork : MultiphaseWork<MultiphaseWorkSlots::threePhase> {};
struct FreeWaterWork : MultiphaseWork<MultiphaseWorkSlots::freeWater> {};

// The router's work arrays of the three-phase and the free-water flash for N components, got
// by FLSWKA (mode 2) when not yet held.
ThreePhaseWork threePhaseWork(std::int32_t n);
FreeWaterWork freeWaterWork(std::int32_t n);
// The router's work arrays of the two-phase substitution flash (FLSWKA mode 1) and of the
// Newton flash (mode 3) for N components.
TwoPhaseWork twoPhaseWork(std::int32_t n);
NewtonWork newtonWork(std::int32_t n);

// The default two-phase flash with free water: an outer loop of K-value refreshes around a
// bracketed search on FLIQHC at fixed K-values (FLSCMP, FLSBRK, DRICE), with acceleration
// (STEPDM) or averaging of the compositions, oscillation control, the rebuild of an
// incipient phase's trial composition, the reuse of a stored estimate, the Gibbs flash
// (switch 45, without water in the feed) and the positive flash (thousands digit of switch
// 41). All 45 common arguments; see IsothermalFlash. IFFAIL 1 after 100 passes without
// convergence, more than 60 bracket steps in the last inner search, or a failed Gibbs
// flash.
void FLASHT(IsothermalFlash& a);

// The isothermal flash router (the 45 common arguments): counts the call (NNFLST), routes
// by the method set, switches 41 and 45 and the feed water, falls back on FLASHT (FLASHC and
// FLASHT start from the split state the caller handed in, whatever a failed flash left, and
// FLASHT from the liquid-liquid split the router was entered with), repeats
// FLASHT at the problem's root selection when a phase was solved at a pseudo root, compares
// two algorithms in compare mode (switch 41 = 3), sets the step of the caller's iteration
// variable and the stored-estimate block, and gives failure notes (message 1000000214). Each
// call starts with the DRICE mark (FLSTAT word 11) cleared: a mark on exit is this answer's.
void FLASTP(IsothermalFlash& a);

// Whether the router's switches select a route that checks its answers for stability: switch
// 41 at 2, 3 or a negative value, its thousands digit (the positive flash), or switch 45 (the
// Gibbs flash). The default route tests no stability.
bool routerChecksAnswers();

// The successive-substitution flash: K-values, the Rachford-Rice split FLASHK (the vapour
// fraction may leave 0..1 while iterating), new K-values at the split, until the relative
// K change falls below 1e-6 (up to 20 K-value calls), 1e-5 (up to 40), then 1e-4. Around
// it: the stored estimate as a start, oscillation rules (stuck at 0 or 1, exact period 2 or
// 3 cycles, averaging of the compositions), a critical-region decision (FLSKVC, FLSPHC), a
// repeat with real roots when a present phase was solved at a pseudo root, a pure-component
// path (FLSNPC) and the convergence of a single phase's K-values (FLSNGL). Reads and sets
// common arguments 1, 3-9, 11-14, 17-31, 37, 42, 43, 45, 36; the two-phase work arrays
// (feed copy, last liquid, last vapour, floored K-values); notes only when IDEBUG >= LEVEL.
// IFFAIL 0 solved, 1 FLASHK's step limit outside the critical region, 100 passes or a NaN
// or infinite K-value met before a split, 111 an oscillation that no rule treats or a sixth
// treatment. On exit FTOTLQ = FLIQHC, FWATER =
// 0, and the root-selection words ISEUDI, ISEUDL, ISEUDV are 0, 1, 1.
void FLASHN(IsothermalFlash& a, const TwoPhaseWork& work, std::int32_t level);

// Whether the last FLASHN ended by its rule of ten passes in a row with the vapour fraction on
// one side of 0..1 (outside the critical region): a single phase that no split confirmed.
bool flashnEndedOnOneSide();

// The check of a whole answer of the router (the feed, the vapour, the liquid or the two
// liquids of the kept liquid-liquid arrays, free water, and their fractions) by the
// tangent-plane test of the multiphase layer, through its slot (fillSplitCheck), with the
// model of the set that answers: the equation's phases, or the free-water model's where the
// set decants water from a feed that holds some.
//   Judge   the verdict on the answer in A; A is not changed.
//   Settle  the verdict, and an answer the check refutes goes on: the feed is split from the
//           check's trial, and a split that the check lets stand replaces the answer in A
//           (Settled). Otherwise A is not changed.
//   Refused the route failed at A's T and P: the verdict on the feed as one phase, refuted
//           and settled from the check's trial as Settle settles an answer, but only its
//           reason is told: SecondLiquid where the stable state holds a second liquid the set
//           names no liquid-liquid K-values for, else Unstable. A is not changed.
//   Name    the names of the answer's phases by the one rule of the checked routes, the exit's
//           step after the judgement: Settled where phases changed places (or a vapour and a
//           liquid became two liquids), SecondLiquid where the rule names two liquids the set
//           cannot report, Unstable where two liquids' vapour could not be evaluated, Stable
//           where the names stand, Untested for a set or model (free water) it does not name.
//   LoneLiquid  the default route's free-water answer: one hydrocarbon liquid beside free water
//           and no vapour, whose kind the pseudo-critical estimate leaves in doubt (a dense
//           fluid near a critical point of the hydrocarbons), judged as Judge judges it;
//           Untested for every other answer, which the default route does not test.
//   Merge   for an answer its flash checked already: two phases of the answer whose mole
//           fractions agree within the check's radius of one phase are put as one, and a
//           phase below 1e-10 of the feed is dropped; the merged answer, a candidate no flash
//           has checked, is converged and judged as Settle does (its verdicts; Settled where it
//           stands). Stable, A not changed and not judged, where no phase was a copy. On the
//           free-water model nothing is merged: a vapour and a hydrocarbon liquid that are one
//           fluid on the equation are put as that one phase where the model lets it stand
//           (Settled), as Settle puts them; Untested otherwise. Settle merges so too before it
//           converges.
//   NearSplit  a single phase that stands, where its feed lies near a critical point of two
//           phases (the feed's least curvature small): the split of the feed along the
//           direction of that curvature, converged to equal fugacities (1e-10 in ln f) and
//           below the feed in Gibbs energy, judged by the check and, standing, put in A
//           (Settled); a refuted split settled as Settle settles an answer (Settled,
//           SecondLiquid or Unstable). Stable where the answer is no single phase, the feed is
//           not near a critical point or no such split converges; Untested on the free-water
//           model. There the split lowers the Gibbs energy by as little as 1e-9 RT a mole,
//           which the check's trials, ending on the feed or within rounding of its plane,
//           cannot tell from no split. Of an answer of two phases that stands, a phase near
//           such a point (a pair merged into one phase beside another) is split so, and three
//           phases converged below the answer that the check lets stand replace it (Settled;
//           SecondLiquid where the set cannot represent them; Unstable where refuted).
//   Converge  the default flash's answer whose K-value loop stopped with its K-values still
//           moving (kvalueLoopLeftUnsettled): merged and converged as Settle does before its
//           check, and not judged. Settled where the converged answer was put in A, Stable where
//           the answer holds no two phases to converge (A not changed), Unstable where its two
//           phases do not converge (A then not to be taken); Untested on the free-water model.
//   Verify  the default flash's answer that its K-value loop ended on as settled: converged as
//           Converge converges it where a phase is a copy of another (within the check's radius
//           of one phase); else Stable, A not changed.
//   OneFooting  a refused state of a set that decants free water (A as the refusal left it):
//           the hydrocarbons split on one footing (hydrocarbonPairOnOneFooting,
//           free_water_convergence.hpp), Settled where that split stands and was put in A, else
//           Unstable, A not changed; Untested off the free-water model.
// Verdicts:
//   Stable        the answer is an equilibrium of the model
//   Settled       the answer in A was changed and the changed answer stands (Settle only): a
//                 refuted answer replaced by a split from the check's trial (or by the Gibbs
//                 flash's answer), or an answer whose phases were converged, relabelled or
//                 rid of a trace phase before the check
//   Unstable      a phase is not an equilibrium phase, or the check met a value that is not
//                 a number, and no split from the check's trial stands; also a call of more
//                 components than a problem may hold (200), never let through unchecked
//   SecondLiquid  the stable state holds a second liquid, and the set names no liquid-liquid
//                 K-values to report it with
//   Untested      the set's K-values are not the test's equation of state, or the slot is
//                 empty
enum class SplitVerdict { Stable, Settled, Unstable, SecondLiquid, Untested };
enum class SplitCheckMode { Judge, Settle, Refused, Name, LoneLiquid, Merge, NearSplit, Converge,
                            Verify, OneFooting };
SplitVerdict throughSplitCheckSlot(IsothermalFlash& a, SplitCheckMode mode);

// Whether the answer check models the current method set (its K-values, and its liquid-liquid
// K-values where named, are the check's equation of state), through the slot the multiphase
// layer fills (fillCheckModelsSet); true where the slot is empty.
bool throughCheckModelsSetSlot();

// Why the router's last call failed, where that is more than a failed algorithm: None,
// SecondLiquid (its answer was refused because the stable state holds a second liquid that
// the set cannot represent), FreeWaterUnsplit (a free-water answer of one hydrocarbon
// phase beside free water that the check proved unstable, and no vapour and liquid split of
// it converged on the free-water basis), or FourthPhase (the Gibbs flash failed after three
// phases it converged were refuted by a trial distinct from each of them: the state holds a
// phase beside three, more than an answer reports). Set by every FLASTP call; cleared by the
// problem open.
enum class RouterRefusal { None, SecondLiquid, FreeWaterUnsplit, FourthPhase };
RouterRefusal lastRouterRefusal();
void clearRouterRefusal();
// Records the refusal of an answer whose stable state holds a second liquid (the router).
void refuseForSecondLiquid();
// Records a free-water answer's unstable phase that no split replaced (the free-water flash),
// where no other refusal is recorded: a second liquid says more.
void refuseForUnsplitFreeWaterPhase();
// Records a failed Gibbs flash whose converged three phases a fourth refuted, where no other
// refusal is recorded.
void refuseForFourthPhase();
// Counts three converged phases that the check refuted with a trial distinct from each of
// them (the Gibbs flash's three-phase split); the count, which the problem open sets to 0.
void noteFourthPhase();
std::uint64_t fourthPhasesNoted();

// The largest miss of a component's balance over the phases of the answer in A, per mole of
// feed: |FVAPOR y_i + liquid(s) + FWATER (water) - z_i / sum z|, the two liquids of the kept
// liquid-liquid arrays when LIQUIDLIQUID and both shares MPFRC1, MPFRC2 are positive (shares
// of FLIQHC), else FLIQHC x_i; free water at the set's free-water component. Phases of a
// fraction not above 0 hold nothing. Infinite for a feed that sums to no positive number or
// a miss that is not a number.
double balanceMiss(const IsothermalFlash& a, bool liquidLiquid);

// The balance every solved answer at a given T and P keeps, per mole of feed.
inline constexpr double kAnswerBalance = 1.0e-6;

// The balance of the split in STATE, Y (vapour) and X (hydrocarbon liquid) over the feed Z
// (N components) settled: an answer off by more than kAnswerBalance has its fractions solved
// again at its final compositions' ratios and its phases rebuilt from them
// (refitPhaseBalance): the vapour, the hydrocarbon liquid or, with LIQUIDLIQUID and both
// shares MPFRC1 and MPFRC2 positive, the two liquids of the kept liquid-liquid arrays, and
// free water. The refit stands when it balances and moves no fraction nor mole fraction by
// more than ten times the general flash's tolerance (the liquid split stops on compositions
// settled to ten times its own 1e-5); else nothing changes and the answer has missed the
// balance. A balanced answer is not touched. The general flash and the router's judgement of
// an answer both settle their answers so.
enum class SplitBalance { Kept, Refitted, Missed };
SplitBalance settleSplitBalance(std::span<const double> z, std::span<double> y,
                                std::span<double> x, SplitState& state, bool liquidLiquid);

// ---------------------------------------------------------------------------------------
// The multiphase algorithms through their slots: each calls the routine the multiphase layer
// put into its slot (slots.hpp) with the same arguments, or, with the slot empty, sets
// IFFAIL 1 and changes nothing else.
// ---------------------------------------------------------------------------------------

// Vapour, liquid 1 and liquid 2 (FLAS3P): common 1-37 and 41-45, the three-phase work
// arrays, the three-phase message level (in/out).
void throughThreePhaseSlot(IsothermalFlash& a, const ThreePhaseWork& work, std::int32_t& level);
// Vapour, hydrocarbon liquid and free water (FLS3W1): as the three-phase flash with the
// free-water work arrays.
void throughFreeWaterSlot(IsothermalFlash& a, const FreeWaterWork& work, std::int32_t& level);
// The Gibbs-energy minimisation flash (FLASGB) that FLASHT runs when switch 45 forces it.
void throughGibbsSlot(IsothermalFlash& a);

// ---------------------------------------------------------------------------------------
// The Newton and positive flashes
// ---------------------------------------------------------------------------------------

// FLASHC: the two-phase flash by Newton steps on ln K (FLASC1) around Rachford-Rice splits
// (FLASHK, tolerance 1e-12), the router's fallback of FLASHN for equation-of-state K-values.
// Common arguments as FLASHN; KXOPT is the router's copy (2: use the K-values given; set to
// 2 after the first pass). Start K-values: the given ones, a usable stored estimate, or a
// K-value call. Up to three K-value calls look for K on both sides of one (each rebuilding
// the trial phases); K-values all within 0.99-1.01 give a single phase by the pseudo-critical
// test (FVAPOR 1.15 or -0.15 before the final step). Each pass: the split (one phase when it
// says so; IFFAIL 1 at its step limit), XKSTOR = K, the Newton step (skipped for a single
// present component). The pass loop ends converged (largest relative K change below 1e-10),
// on an out-of-range V stalled to 1e-6 relative, on three fractions at or beyond -0.15 or
// 1.15, after 100 passes (IFFAIL 1), or on an oscillating V (IFFAIL 1 inside 0..1; outside
// it only when none of the last six values lies on the other side). Final step: V above 1
// is all vapour, below 0 all liquid, with the incipient phase from z and K. A singular
// Newton matrix (a NaN or an infinity in it or in the residual counts as singular), or a
// step that takes a K-value past the largest number, returns at once with IFFAIL 1 and the
// last split's fractions and K-values; a NaN or infinite K-value at a K
// check returns at once with IFFAIL 1 and FVAPOR 0. FWATER, GFLSH
// and GFLABS are 0. The work-table slots are not used: the split and the Newton step work
// in the Newton flash's part of the flash work area (work_area.hpp). LEVEL (the
// message level of the oscillation notes) is not used.
void FLASHC(IsothermalFlash& a, std::int32_t& kxopt, const TwoPhaseWork& work,
            const NewtonWork& newton, std::int32_t level);

// FLASHP: the positive flash that FLASHT tries first when the thousands digit of switch 41
// is set: successive substitution of K-values around CLSOLV, which keeps V in [0, 1]. The
// common arguments and four work arrays of at least NC reals (the normalised feed, the
// split's x and y, K raised to 1e-12). Start: a usable stored estimate (IHVDAT 2 and KXOPT
// 1, V strictly inside 5e-7..0.9999995, largest K outside 0.99-1.01) spares the first
// K-value call. Each pass: K-values with a NaN or an infinity give IFFAIL 1 at once; the
// split; CLSOLV's step limit gives IFFAIL 1; K-values all at one
// from the second pass on give the phase by the pseudo-critical test; then DXPCT, the
// largest relative K change over components with z >= 1e-4. With KXOPT 2: DXPCT below 1e-4
// converges; five passes at V = 0 or at V = 1 leave the loop (a start from stored K-values
// then restarts once with a K-value call); 100 passes give IFFAIL 1. FWATER, GFLSH and
// GFLABS are 0. Aborts: "FL" from FLASHP when a work array is shorter than NC.
void FLASHP(IsothermalFlash& a, std::span<double> w1, std::span<double> w2, std::span<double> w3,
            std::span<double> w4);
// While alive, FLASHP gives up passes that stall and leaves its split as the answer for the
// router's exit to converge: FLASHT holds one around the positive flash where that exit
// converges and judges every answer (exitConvergesAnswers). The passes stall where, from the
// second pass on reused K-values, DXPCT shrank to more than half of the pass before's twice
// running and lies below 0.04 (the phases of the split within the 0.05 in ln f that the exit
// converges as a split), with the feed split in two phases at K-values that hold no
// liquid-liquid split:
// near a critical point of the two phases successive substitution converges thus (some 0.97
// a pass, 100 passes failing on a carbon dioxide-rich gas beside an oil), where the exit's
// Newton steps on the phase amounts converge in a few. The answer is then the split at the
// last K-values with IFFAIL 0, taken() true; the exit converges it or refuses it, never keeps
// it as it is. Without a scope (a direct call) the passes run as they always do.
class PositiveFlashHandOver {
 public:
  PositiveFlashHandOver();
  ~PositiveFlashHandOver();
  PositiveFlashHandOver(const PositiveFlashHandOver&) = delete;
  PositiveFlashHandOver& operator=(const PositiveFlashHandOver&) = delete;
  // Whether the last FLASHP call of the scope left a stalled split.
  bool taken() const;

 private:
  bool outerAllowed_;
  bool outerTaken_;
};

// Whether the router's exit converges and judges every answer of the current call at its own
// T and P: a route that checks its answers (routerChecksAnswers), a set the check models, and
// the answer check in its slot.
bool exitConvergesAnswers();

// FLASHP's four work arrays as its caller holds them: a frame of the work stack (200
// components and more), not the caller's stack.
inline constexpr std::size_t kPositiveWork = 500;
using PositiveFlashWork = services::WorkFrame<std::array<std::array<double, kPositiveWork>, 4>>;

// ---------------------------------------------------------------------------------------
// The algorithm seam
// ---------------------------------------------------------------------------------------

// The algorithms the router, FLASHT and the pure-component flash call: the routines above unless a
// test has put doubles in their place.
struct FlashAlgorithms {
  void (*flasht)(IsothermalFlash&) = &FLASHT;
  void (*flashn)(IsothermalFlash&, const TwoPhaseWork&, std::int32_t) = &FLASHN;
  void (*flashc)(IsothermalFlash&, std::int32_t&, const TwoPhaseWork&, const NewtonWork&,
                 std::int32_t) = &FLASHC;
  void (*flas3p)(IsothermalFlash&, const ThreePhaseWork&, std::int32_t&) = &throughThreePhaseSlot;
  void (*fls3w1)(IsothermalFlash&, const FreeWaterWork&, std::int32_t&) = &throughFreeWaterSlot;
  void (*flasgb)(IsothermalFlash&) = &throughGibbsSlot;
  void (*flashp)(IsothermalFlash&, std::span<double>, std::span<double>, std::span<double>,
                 std::span<double>) = &FLASHP;
  void (*flasl2)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                 std::int32_t&, std::int32_t, std::span<const double>, std::span<double>,
                 std::span<double>, std::span<double>, double&, double&, double&, double&, double&,
                 double, double&, double&, std::int32_t, std::span<double>,
                 std::span<double>) = &FLASL2;
  SplitVerdict (*splitCheck)(IsothermalFlash&, SplitCheckMode) = &throughSplitCheckSlot;
  bool (*checkModelsSet)() = &throughCheckModelsSetSlot;
};
const FlashAlgorithms& flashAlgorithms();

// The slot of the answer check (slots.cpp), filled by the multiphase layer; nullptr empties
// it. Returns the routine it held.
using AnswerSplitCheck = SplitVerdict (*)(IsothermalFlash&, SplitCheckMode);
AnswerSplitCheck fillSplitCheck(AnswerSplitCheck check);

// The slot of the check's model of the current set (slots.cpp), filled by the multiphase
// layer; nullptr empties it. Returns the routine it held.
using CheckModelsSet = bool (*)();
CheckModelsSet fillCheckModelsSet(CheckModelsSet routine);

// While alive, the router and FLASHT call the algorithms of REPLACEMENT.
class ScopedFlashAlgorithms {
 public:
  explicit ScopedFlashAlgorithms(const FlashAlgorithms& replacement);
  ~ScopedFlashAlgorithms();
  ScopedFlashAlgorithms(const ScopedFlashAlgorithms&) = delete;
  ScopedFlashAlgorithms& operator=(const ScopedFlashAlgorithms&) = delete;

 private:
  FlashAlgorithms previous_;
};

}  // namespace flash

namespace flash {

// Whether a method code is set (neither IMISS nor 0).
inline bool hasCode(std::int32_t code) { return code != services::IMISS && code != 0; }

// Whether the current method set takes the polymer path of FLASHT and of the router: its
// name is not "NOPOLYSYH" and it is "POLYSYH" or MTISC accepts its vapour-liquid code VLE
// or liquid-liquid code LLE.
bool polymerSet(std::int32_t vle, std::int32_t lle);

}  // namespace flash
