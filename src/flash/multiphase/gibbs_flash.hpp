// The Gibbs-energy minimisation flash FLASGB, which the two-phase flash with free water runs
// when diagnostic switch 45 forces it for a feed without water: the stability test STABL
// decides between one and two phases and minimises the Gibbs energy of a split.
#pragma once

#include <cstdint>
#include <span>

#include "flash/flash.hpp"
#include "flash/multiphase/modelled_sets.hpp"

namespace multiphase {

struct ConvergedPair;
struct AnswerCandidate;

// FLASGB: the Gibbs flash of A's feed at A's T and P (the common argument list; reads NCOMP,
// NC, KCDRV, KXOPT, KLLE, Z, T, P and the debug level; writes IFFAIL, X, Y, XK, FVAPOR,
// FLIQHC = FTOTLQ = 1 - FVAPOR, FWATER, GFLSH = GFLABS = 0, XKSTOR cleared, MPFRC1 and MPFRC2,
// and ZV, ZL as the K-value call leaves them). Start K-values from a K-value call, or from a
// usable stored estimate (IHVDAT 2, KXOPT 1, largest K outside 0.99-1.01). A stable feed gets
// FLASVL's single phase; so does a feed the test splits into a phase below 1e-9 of it where the
// check lets the feed stand as one phase (a phase of an equilibrium flashed alone meets the
// other phase at a tangent-plane distance of about zero). The phases of a split are told apart by identifyPhase, as the
// three-phase flash reports them:
// - a vapour and a liquid: the vapour in Y, its fraction in FVAPOR (whichever phase the test
//   returned as its Y);
// - two liquids: no vapour (FVAPOR 0, FLIQHC = FTOTLQ = 1, X = z), liquid 1 and liquid 2
//   (ordered by firstLiquid) with their shares MPFRC1 and MPFRC2 in the
//   kept two-liquid arrays (keepTwoLiquids), Y and XK the vapour the liquids would form;
//   a method set without a liquid-liquid K-value method has no second liquid to report, and
//   the flash fails (IFFAIL 1) instead of calling one liquid a vapour, with the router's
//   reason for the refusal recorded (refuseForSecondLiquid: a second liquid the set cannot
//   represent, as the router's own check refuses such a feed);
// - two vapour-like phases (gas-gas): the one of larger compressibility factor in Y
//   (putLabelledSplit);
// - a split that the check refutes (a third phase below its tangent plane): three phases by
//   gibbsThreePhases (with the start K-values, so that its further starts run), reported as
//   the three-phase flash reports them (a vapour, liquid 1 and liquid 2 in the kept
//   two-liquid arrays), or two other phases where one of its three vanishes, labelled as
//   above; a set without a liquid-liquid K-value method fails with the second liquid
//   recorded as above.
// - a test that failed, or a refuted split with no three phases that stand: the test's split
//   (or the feed as one phase, where the test failed before it split) judged by the check and,
//   refuted, settled from the check's trial as the router settles a refuted answer
//   (settleRefutedPhases, without the Gibbs flash of the feed as its last start), its answer
//   taken; a feed the check finds stable after a failed test is the single phase above.
// Whatever of these answers (three phases, a split, or the feed as one phase) is solved into a
// candidate without writing A (gibbsFlashCandidate, below) and written into A once, at the
// flash's end (putCandidate); two liquids whose vapour cannot be evaluated fail the flash.
// MPFRC1 = MPFRC2 = -1 on every answer that is not two liquids or three phases. IFFAIL 1,
// with the compositions the test left and all K at 1, where none of that gives an answer
// that stands; IFFAIL 1 at
// once, nothing else changed, for more than kStabilityComponents (200) components or a
// K-value method the test does not serve (gibbsFlashAccepts).
void FLASGB(flash::IsothermalFlash& a);

// The Gibbs flash of A's feed as FLASGB solves it, its answer handed back in the candidate OUT
// (three phases, a labelled split or the feed as one phase, with the words FLASGB reports
// beside them: GibbsWords) and nothing of A written; putCandidate writes OUT as FLASGB would.
// False, OUT holding nothing, where FLASGB would fail: the router's reason recorded as FLASGB
// records it (a second liquid the set cannot represent, a fourth phase), IFFAIL untouched.
// The K-value engine's own kept state moves with its K-value calls as in FLASGB.
bool gibbsFlashCandidate(flash::IsothermalFlash& a, AnswerCandidate& out);

// What one phase of a split is: its compressibility factor Z, and whether it is a vapour.
// EVALUATED false when the equation could not be evaluated at the composition.
struct PhaseIdentity {
  bool evaluated = false;
  bool vapour = false;
  double z = 0.0;
  double molarMass = 0.0;  // kg/kmol; 0.0 where a component present has no molecular weight
  bool oneRoot = false;  // the cubic has one real root there: the pseudo-critical estimate decided
  bool bySide = false;   // named by the side of its own saturation (saturationSide)
};

// Whether phase A is lighter than phase B at one T and P, A's compressibility factor ZA and
// B's ZB: the smaller mass density P M / (Z R T), by the molar masses of their identities where
// both are known, else the larger compressibility factor. Phases of very different molar mass
// are ordered by mass, not by Z: at 150 K and 10,000 kPa a liquid of 0.72 n-octane has
// Z 0.96 beside a nitrogen-rich fluid of Z 0.47, and is the denser by 737 to 450 kg/m3.
bool lighterPhase(const PhaseIdentity& a, double za, const PhaseIdentity& b, double zb);
inline bool lighterPhase(const PhaseIdentity& a, const PhaseIdentity& b) {
  return lighterPhase(a, a.z, b, b.z);
}

// The identity of the phase of mole fractions W (N components) at T (K) and P (kPa) with the
// stability test's equation. Where the cubic has three real roots, the root of lower Gibbs
// energy (the one the test gives the phase; ties to the liquid-like root) says vapour or
// liquid. Where it has one, the roots tell nothing and the composition's pseudo-critical
// estimate decides (pseudoCriticalVapour: vapour when P/Pc is not above the reduced pseudo
// vapour pressure), the rule the three-phase and free-water outer loops apply to phases whose
// roots are not distinct (there in FLSPHC's own form). FLASVL names a stable feed by it.
PhaseIdentity identifyPhase(std::int32_t n, double t, double p, std::span<const double> w);

// Whether the identification of a phase from its water-free pseudo-critical constants calls
// the phase of mole fractions W (N components) at T (K) and P (kPa) a vapour: P/Pc not above
// the reduced pseudo vapour pressure. That is FLSPHC's decision, except that above the
// pseudo-critical temperature a negative pseudo acentric factor counts as 0
// (reducedPseudoVapourPressure(T/Tc, max(w, 0))): the extrapolated vapour pressure never
// falls below the simple fluid's, so a gas rich in hydrogen far above its pseudo-critical
// temperature is a vapour. The one rule that identifyPhase, FLASVL and the free-water answer
// check apply.
bool pseudoCriticalVapour(std::int32_t n, double t, double p, std::span<const double> w);

// Whether a trial phase of the free-water answer check (mole fractions W, the water left out)
// is the model's vapour, judged at the hydrocarbons' partial pressure, rather than its liquid:
// the pseudo-critical estimate (pseudoCriticalVapour), except that a fluid of one real root at T
// and P whose molar volume lies below two thirds of the equation's critical volume (both in
// units of its covolume: eosVolumeOverCritical) is a liquid whatever the estimate says. Above
// its pseudo-critical temperature the estimate calls a dense fluid a vapour, and the model's
// vapour of a liquid's composition, at the lower pressure and diluted by the vapour's larger
// water share, lies below that liquid's own plane by about Z y_w + ln(1 - x_w): methane /
// n-decane / water 0.57 / 0.38 / 0.05 (Soave) at 558 K and 6000 kPa, a trial of 0.219 methane
// beside the model's liquid of 0.217 (Z 0.40, 0.49 of the critical volume) was judged so, 4.7e-3
// below the split's plane: the model's split was refused and the dry split on one footing
// answered (V 0.03 below the model's), at 6000 kPa from 558 to 569 K and at 574-577 K, at
// 9000-13,500 kPa over most of 548-567 K, the vapour fraction jumping between the two from one
// kelvin to the next. A fluid within the band about the critical volume (the gas-like trials
// beside the fold of the model's split there, 0.95-1.08 of it) keeps the estimate's name.
bool freeWaterTrialVapour(std::int32_t n, double t, double p, std::span<const double> w);

// Whether that estimate names the fluid W at T and P beyond doubt: P/Pc more than twice its
// reduced pseudo vapour pressure, or less than half of it (far from the line between gas-like
// and liquid-like states, where the side of the fluid's own saturation need not be asked).
bool pseudoCriticalBeyondDoubt(std::int32_t n, double t, double p, std::span<const double> w);

// Which side of its own saturation a fluid lies on.
enum class FluidSide { Vapour, Liquid, Undecided };

// The side of its own saturation on which the fluid of mole fractions W (N components) lies at
// T (K) and P (kPa), beside the liquid BESIDE (mole fractions, the same components) in one
// answer, by the negative flash of the fluid on the stability test's equation (successive
// substitution from the Wilson K-values, then from their cubes and tenth powers, where the one
// before fell onto the trivial solution or onto the fluid's tie line with BESIDE): where it
// settles on a tie line with the fluid beyond one end, the fluid is a vapour when that end is
// the lighter of the two (lighterPhase), else a liquid. Where every start that settles falls
// onto the trivial solution (the fluid past the end of its own tie lines, about its critical
// point), the fluid of one real root is a vapour when its molar volume exceeds the equation's
// critical volume (eosAboveCriticalVolume), else undecided. Undecided where the substitution
// does not settle, settles on the tie line with BESIDE from every start, or splits the fluid.
// Near
// the critical region of its hydrocarbons a fluid's pseudo-critical estimate can name it
// either way: a liquid at its own bubble point a vapour, a gas at its dew point a liquid.
FluidSide saturationSide(std::int32_t n, double t, double p, std::span<const double> w,
                         std::span<const double> beside);

// The side the fluid of mole fractions W (N components) at T (K) and P (kPa) lies on by its own
// pressure line, beside the liquid BESIDE in one answer: the fluid without the component BESIDE
// holds more than 0.9 of (its water), tested for stability (STABL) at pressures falling from P
// to a hundredth of it. Where it splits nowhere there, it has no saturation at its temperature
// (above its cricondentherm): a gas, the vapour. Where it splits, the boundary nearest P is
// closed in on (to 0.1 % of P at most) until the phase that appears holds less than 5 % of the
// fluid, and that phase tells: a lighter one (lighterPhase) is the fluid's bubble point, so the
// fluid is a liquid; a denser one its dew point, so the fluid is a vapour (a retrograde gas).
// A step over which the fluid's molar volume jumps is searched for a band narrower than the
// step (bubble and dew pressures within a fraction of a per cent, beside an azeotrope); a
// jump with no split at all is a saturation of no width, with the liquid above it.
// Undecided where the fluid without that component has fewer than two components, splits at P
// itself, or the test fails.
FluidSide pressureLineSide(std::int32_t n, double t, double p, std::span<const double> w,
                           std::span<const double> beside);

// The side the lighter phase LIGHT of a pair beside DENSE (N mole fractions each) at T (K) and
// P (kPa) lies on by the pair's own tie line, for a pair near its critical point (no mole
// fraction of the two more than 0.4 apart; else Undecided): followed down from P, the first
// step 2 % (halved, to 0.1 %, where its midpoint no longer splits: a band narrower than it) and
// each later one sized for a 5 % change of the lighter phase's mass density (at most 20 %, to
// 1 % of P in at most 40 steps), the split of the midpoint of the last tie line (STABL from its
// K-values, and from them again where a test showed no split; where that midpoint no longer
// splits, the tie lines moving in composition faster than their band widens, the midpoint
// carried on as the last two moved, from then on), Vapour where
// the lighter phase of the split turns vapour-like by its identity (identifyPhase) while its
// mass density changes by less than 20 % a step (the pair follows without a break from a
// vapour and a liquid; a step across which it changes more is taken again at half its size
// down to 1e-4 in ln P, so that a steep but smooth change is followed); Liquid where the
// density jumps even over such a step (a third phase appeared: the liquid of a liquid-liquid
// pair turned into a vapour) or no step turns it; Undecided where the split
// closes or a test fails. Where no step at T finds the pair again (a band narrower than the
// stability test resolves: carbon dioxide / ethane 0.7 / 0.3 at 6120 kPa, phases 1.5e-4
// apart), the pair is followed along its band instead: T falls with P by the pair's own
// Clapeyron slope (its compositions held), each tie line converged from the last by Newton
// steps (convergeTwoPhaseSplit) through its midpoint, a step whose midpoint falls outside
// its phases or whose lighter phase's density jumps taken again at half its size (to 1e-7 in
// ln P), a tie line beside which the stability test shows a split of phases further apart a
// break; Vapour where its lighter phase turns vapour-like so, else as before.
// Allocates nothing; its arrays live in a work-stack frame.
FluidSide pairLineSide(std::int32_t n, double t, double p, std::span<const double> light,
                       std::span<const double> dense);

// Whether the pair's tie line, followed down as pairLineSide follows it, breaks: the lighter
// phase's mass density jumps by more than 20 % even over a step of 1e-4 in ln P before that
// phase turns vapour-like (a third phase met, the lighter a liquid). False where the line turns
// vapour-like, runs out, closes, or the pair lies too far apart to be followed.
bool pairLineBreaks(std::int32_t n, double t, double p, std::span<const double> light,
                    std::span<const double> dense);

// A liquid of one component nearly pure beside a fluid that holds less than half of it: the
// water beside hydrocarbons. The pair rule and the pressure line read a fluid beside such a
// liquid by its own saturation.
inline constexpr double kNearlyPureLiquid = 0.9;

// How the naming rule names two phases of one answer.
enum class PairName {
  FirstVapour,   // the first phase is the vapour, the second a liquid
  SecondVapour,  // the second phase is the vapour, the first a liquid
  TwoLiquids,    // both are liquids
  Unnamed,       // the equation could not evaluate a phase: the places stand
};

// The one rule that names the phases of every answer of two phases at T (K) and P (kPa), A and
// B (N mole fractions each), whichever flash found them:
// - each phase by its identity (identifyPhase); a fluid of one real root whose pseudo-critical
//   estimate is in doubt, beside a liquid of more than 0.9 of one component, by the side of its
//   own saturation where that tells one (saturationSide), and where it tells nothing and the
//   estimate calls the fluid a liquid, by the side of its own pressure line (pressureLineSide);
// - the vapour is never the denser phase: where one or both are vapour-like, the lighter
//   (lighterPhase, by mass density) is the vapour;
// - of two liquid-like phases, the lighter is the vapour where it has one real root, lies above
//   its pseudo-critical temperature, its pseudo-critical estimate is in doubt
//   (pseudoCriticalBeyondDoubt false), its saturation's side did not name it a liquid and the
//   other is no liquid of more than 0.9 of one component: a dense gas beside a heavy oil
//   (carbon dioxide at 310 K and 9000 kPa beside an n-hexadecane liquid); also where, the
//   other no such liquid, the pair's own tie lines turn its lighter phase vapour-like without a
//   break (pairLineSide): a pair that follows from a vapour and a liquid at lower pressure;
//   else both are liquids (a hydrocarbon liquid beside water, the methane-rich
//   liquid of methane / hydrogen sulphide at 190 K beside the hydrogen sulphide-rich one).
PairName namePair(std::int32_t n, double t, double p, std::span<const double> a,
                  std::span<const double> b);

// How putLabelledSplit reported a split.
enum class SplitLabel {
  VapourLiquid,  // a vapour and a liquid
  TwoLiquids,    // two liquids
  SecondLiquid,  // two liquids, and the set names no liquid-liquid K-values: nothing held
};

// A split of A's feed into X and Y (NC mole fractions each, Y with the share FRAC) named by the
// rule (namePair) and left in PAIR as a candidate; A is not changed (putConvergedPair writes
// the candidate where it is adopted):
// - two liquids: liquid 1 (by firstLiquid) in PAIR's Y with its share of the liquid, liquid 2
//   in its X, STARTK (1 where it holds no value) the K-values the vapour they would form is
//   solved from when written (keepTwoLiquids), TWOLIQUIDS; or SecondLiquid, PAIR as it was,
//   where the set names no liquid-liquid K-value method;
// - otherwise a vapour and a liquid: the vapour in PAIR's Y with its share, the liquid in X,
//   CLEARSSHARES (written, MPFRC1 = MPFRC2 = -1). A phase the equation cannot evaluate counts
//   as labelled by its place (Y the vapour).
SplitLabel putLabelledSplit(const flash::IsothermalFlash& a, std::span<const double> x,
                            std::span<const double> y, double frac, std::span<const double> startK,
                            ConvergedPair& pair);

// What nameVapourLiquid did with an answer.
enum class AnswerNames {
  Unchanged,   // the phases were named by the rule already, or the rule cannot name them
  Renamed,     // the phases changed places
  TwoLiquids,  // a vapour and a liquid that the rule names two liquids: left as they are
};

// The phases of a two-phase answer A named by the rule (namePair). A two-liquid answer (no
// vapour or free water, both shares MPFRC1, MPFRC2 positive) one of whose liquids the rule
// names the vapour becomes the vapour-liquid answer of the same split (that liquid in Y, its
// share in FVAPOR, the other in X, MPFRC1 = MPFRC2 = -1, XK = Y/X). A vapour-liquid answer (a
// vapour in Y with its fraction FVAPOR, one liquid in X, no second liquid or free water) whose
// X the rule names the vapour has Y and X change places, FVAPOR and FLIQHC (= FTOTLQ) too, and
// XK becomes X/Y; one the rule names two liquids is left as it is (TwoLiquids). Any other
// answer, or one the equation cannot evaluate, is left alone.
AnswerNames nameVapourLiquid(flash::IsothermalFlash& a);

// Whether liquid A (mole fractions) is liquid 1 of the pair A, B of the feed Z, as the
// liquid-liquid split of the K-value engine orders a pair: by the set's key components when
// the feed holds them (liquid 1 the richer in the first key, liquid 2 in the second key or,
// without one, in the set's water component; the key of the larger fraction decides), else
// liquid 1 is the liquid rich in the component whose fractions in the two differ the most in
// ratio.
bool firstLiquid(std::span<const double> a, std::span<const double> b, std::span<const double> z);

// The two-liquid answer of A from liquids X1 and X2 (NC mole fractions each, the first with the
// share SHARE1 of the liquid): the kept two-liquid arrays (FWX1, FWX2; FWK1, FWK2, FWG1, FWG2
// and DCOEF = K2/K1 from the pair K-values), MPFRC1 = SHARE1, MPFRC2 = 1 - SHARE1, FVAPOR 0,
// FLIQHC = FTOTLQ = 1, X = z, and the vapour the liquids would form: XK its K-values against
// the whole liquid, K = 1/(s1/K1 + s2/K2), by substitution from STARTK, and Y its normalised
// mole fractions (also FWYV). False when a pair K-value evaluation fails.
bool keepTwoLiquids(flash::IsothermalFlash& a, std::span<const double> x1,
                    std::span<const double> x2, double share1, std::span<const double> startK);

// GBSTAB: the stability step: ln K, a normalised copy of the feed, STABL, then K = y/x (1
// where x is not positive), or every K = 1 when the feed is stable or the test failed.
//   n in; t, p in; z in (feed); x, y out; frac in/out; k in/out; isplit out; iprint in;
//   ierr out (STABL's)
void GBSTAB(std::int32_t n, double t, double p, std::span<const double> z, std::span<double> x,
            std::span<double> y, double& frac, std::span<double> k, std::int32_t& isplit,
            std::int32_t iprint, std::int32_t& ierr);

// GBWORK: forgets the stability test's temperature terms, so that a test never starts from
// terms of another set or another block; FLASGB calls it before and after the test.
void GBWORK(std::int32_t n);

// VSUMNM: S = sum V(1..N); when IOPT is not 0 and S is not 0, V is divided by S.
void VSUMNM(std::int32_t n, std::span<double> v, double& s, std::int32_t iopt);

// FLASVL: the single phase of a stable feed by its identity (identifyPhase: the root of least
// Gibbs energy where the cubic has two, else the pseudo-critical estimate; that estimate alone
// where the equation cannot be evaluated): all vapour (y = z, x = z/max(K, 1e-10) normalised)
// for a vapour, else all liquid (x = z, y = z K normalised).
void FLASVL(std::int32_t iout, std::int32_t ncomp, std::int32_t nc, std::int32_t idebug,
            std::span<const double> z, std::span<double> x, std::span<double> y,
            std::span<const double> k, double t, double p, double& ftotlq, double& fliqhc,
            double& fvapor);

}  // namespace multiphase
