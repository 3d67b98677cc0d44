// The free-water flash at fixed T and P: vapour, hydrocarbon liquid and a water phase that
// holds only water. The driver FLS3W1, its outer K-value loop FLS3W2 (the twin of FLAS3B),
// the three-phase refinement FLAS3W, the two-phase finish FLWTWO and the single-phase
// finish FLWONE. The phase-count search between them (FLWPH1) is in free_water_search.hpp.
//
// Units: K, kPa; compositions are mole fractions; fractions are moles per mole of feed.
// K = y/x against the hydrocarbon liquid. The water phase is pure water; a vapour over it
// holds the water fraction YWD of THCTL (water vapour pressure over pressure) and a
// hydrocarbon liquid over it the fraction XWD. The hydrocarbons' K-values are those the
// K-value entry gives a set that decants free water: the water left out of both phases, the
// vapour's fugacities at the hydrocarbons' partial pressure P (1 - y_w) (the water vapour an
// ideal partner of the dry gas), the liquid's at P, K_i = phi_i(x', P) / phi_i(y', P (1 - y_w))
// on the water-free fractions x', y'. That is the free-water model, not an approximation of
// the equation with the water in the phases, from which it differs by a few percent where the
// vapour holds a few percent of water.
#pragma once

#include <cstdint>
#include <span>

#include "flash/flash.hpp"
#include "flash/multiphase/free_water_search.hpp"

namespace multiphase {

// FLS3W2: the outer K-value loop of the free-water flash, FLAS3B's loop in which every
// K-value refresh hands the flash back. Without a usable stored estimate it makes one
// K-value call at the incoming compositions and returns kHandedBack with the incoming
// fractions; with one (IHVDAT 2, KXOPT 1) it first runs one bracketed search at the stored
// K-values. IHVLLE is 2 while it runs and 0 after.
//   a     in/out  the common arguments of the isothermal flash (IDEBUG: the driver's
//                 reduced debug level)
//   iigo  out     kHandedBack; kRanToEnd for a feed rate of 1e-30 or less, or fixed K-values
//                 (KXFLAG 1) with a stored estimate in use
void FLS3W2(flash::IsothermalFlash& a, std::int32_t& iigo);

// The arguments of FLAS3W beside the common ones.
// The phases are FreeWaterPhases': ZSAVE (the feed; components at 0.0 or below take no
// part), YEST, XEST, ZWAT (in/out), KXY (work: 1/K between passes; K on success) and KZY
// (work: 1.0, 1/YWD at water between passes; YWD on success).
struct FreeWaterSplit : FreeWaterPhases {
  std::span<double> KXYOLD;                         // work: KXY of the previous pass
  std::span<double> KZYOLD;                         // work: KZY of the previous pass
  double THETAY = 0.0, THETAX = 0.0, THETAZ = 0.0;  // in/out: vapour, HC liquid, water
  double WRATIO = 0.0;                              // out: 1/YWD - 1 (1e30 when YWD <= 0)
  std::int32_t entry = 1;  // not 0: the change test applies from the first pass
  std::int32_t IERR3 = 0;  // out: kFreeWater* below
  std::int32_t LEVEL = 2;  // debug level from which failures become messages
  double TOLZ = 1e-4;      // feed amount above which a component counts in the change test
};

// IERR3 of FLAS3W.
inline constexpr std::int32_t kFreeWaterSolved = 0;
inline constexpr std::int32_t kFreeWaterNewtonLimit = 1;  // the last Newton solve hit 50 steps
inline constexpr std::int32_t kFreeWaterKFailed = 11;     // the K-value call failed or gave a
                                                          // value not finite
inline constexpr std::int32_t kFreeWaterEmptyPhase = 21;  // a phase with no positive fraction
inline constexpr std::int32_t kFreeWaterKNearOne = 22;    // every K within 0.99..1.01
inline constexpr std::int32_t kFreeWaterOutOfRange = 31;  // a fraction beyond 10 (or not finite)
inline constexpr std::int32_t kFreeWaterPassLimit = 99;

// FLAS3W: refines a three-phase free-water split. Outer passes refresh K (KCALC at YEST,
// XEST); inside each, Newton steps on THETAX, THETAZ solve
//   F1 = sum a_i z_i/D_i = 0,  F2 = sum b_i z_i/D_i = 0,  D_i = 1 + a_i THETAX + b_i THETAZ,
//   a_i = 1/K_i - 1,  b_i = -1 (hydrocarbons), b_w = 1/YWD - 1 (water),
// so that y_i = z_i/D_i, x_i = y_i/K_i, the water phase holds y_w/YWD = 1, and
// THETAY = 1 - THETAX - THETAZ. Steps are cut to keep every D positive. Converged when the
// largest relative change of 1/K (and of 1/YWD) falls below FLTOL(5)/100 (at least 1e-9).
//   a  in/out  common arguments read: NC, NCOMP, Y, X (out: the compositions of the last
//              K-value call), XK (out), T, P, KCDRV, ZV, ZL, KLLE, IDEBUG, IOUT
//   s  in/out  the split
// IERR3 as above; 98 passes at most.
void FLAS3W(flash::IsothermalFlash& a, FreeWaterSplit& s);

// The two-phase finish FLWTWO beside the common arguments.
struct FreeWaterPair {
  std::span<const double> ZSAVE;  // feed
  std::span<double> KOLD;         // work: KPOS of the previous iteration
  std::span<double> KPOS;         // work: the pair's K-values handed to FLASHK
  std::span<double> XTWO;         // in/out: the liquid side of the pair (water phase for 4, 6)
  std::span<double> YTWO;         // in/out: the vapour side of the pair
  std::span<const double> ZDRY;   // listing only
  std::int32_t LEVEL = 2;         // debug level from which failures leave their text
  double tolerance = 1e-12;       // FLASHK tolerance
  double TOLZ = 1e-4;             // feed amount above which a component counts
  double TOLK = 1e-4;             // K change tolerance (times 10 at iterations 41 and 61)
  double TETA = 0.0;              // out: the FLASHK fraction of the YTWO side
  double DKMAX = 0.0;             // out: the last relative K change
  std::int32_t NPRT = 0;          // components in listings
  std::int32_t IPHTYP = 2;        // in/out: 2 vapour-HC liquid, 4 vapour-water, 6 HC liquid-water
  std::int32_t NXTSTP = 0;        // out: kResultComplete, kFailedWithText, kFailedQuietly
};

// Next-step codes of the free-water flash.
inline constexpr std::int32_t kResultComplete = 2800;
inline constexpr std::int32_t kFinishTwoPhases = 2501;
inline constexpr std::int32_t kFailedWithText = 9850;  // the text is in MSGPAR
inline constexpr std::int32_t kFailedQuietly = 9851;   // all four fractions 0.0
inline constexpr std::int32_t kUnknownRegion = 9855;

// FLWTWO: the two-phase free-water finish. Alternates K-values (KCALC at Y, X) with the
// Rachford-Rice split FLASHK of the pair, at most 100 iterations, until the largest
// relative change of KPOS falls below TOLK (never on the first iteration). The water phase
// of pairs 4 and 6 is pure water: every other component gets the K-value 1e30; the water
// gets YWD (pair 4: a vapour over free water is saturated) or the current hydrocarbon-
// liquid water fraction (pair 6). A converged TETA outside -0.2..1.2 fails; inside it is
// clamped to 0..1 and sets the four fractions. A TETA held at 1 makes the YTWO side the whole
// feed (a vapour or liquid of the feed's composition, the other side its incipient phase at
// the K-values); held at 0, the XTWO side of pair 2 likewise, so that the balance holds.
//   a  in/out  common arguments read: NCOMP, NC, IDEBUG, IOUT, KCDRV, Z, T, P, KLLE;
//              set: X, Y, XK, ZV, ZL, FTOTLQ, FLIQHC, FWATER, FVAPOR
//   w  in/out  the pair
void FLWTWO(flash::IsothermalFlash& a, FreeWaterPair& w);

// The estimate that FLWONE finishes.
struct FreeWaterEstimate {
  std::span<double> XTWO, YTWO, ZDRY;  // out: start compositions of FLWTWO
  std::span<const double> XEST, YEST, ZWAT;
  double THETAX = 0.0, THETAY = 0.0, THETAZ = 0.0;
  std::int32_t IPHTYP = 0;  // the phase region (flash::PhaseRegion)
};

// FLWONE: the fractions of a classified estimate. Three phases and one phase are complete
// (kResultComplete); two phases go on to FLWTWO (kFinishTwoPhases); another region code
// gives kUnknownRegion.
//   a       in/out  Z read; X, Y, FTOTLQ, FLIQHC, FWATER, FVAPOR set
//   idebug  in      debug level
//   e       in/out  the estimate
//   nxtstp  out
void FLWONE(flash::IsothermalFlash& a, std::int32_t idebug, FreeWaterEstimate& e,
            std::int32_t& nxtstp);

// FLS3W1: the free-water flash driver. FLS3W2 first; then a start from the Rachford-Rice
// split of the feed less an estimate of the free water, the phase count (FLWPH1), the
// region (FLS3RG), FLAS3W for three phases, FLWONE, and FLWTWO for two. The answer is then
// checked on the model's own basis (checkFreeWaterAnswer, free_water_check.hpp): an answer of one
// hydrocarbon phase that a trial proves unstable is split again from the trial (the new phase
// beside the free water, at most three rounds; where FLAS3W's refinement of that split fails,
// as near a critical point of the hydrocarbons, the trial's split is converged by substitution
// on the free-water basis, convergeFreeWaterPhases); an answer whose water or balance the model
// refutes, or whose vapour and liquid are both unstable, fails. On failure (IFFAIL 1) the
// fractions, K-values, compositions, KXOPT and the stored-estimate state come back as they
// were at entry, so that the router's fallback starts from the caller's state.
//   a      in/out  the common arguments
//   work   work    the router's free-water work arrays; they receive the flash's arrays
//   level  in      debug level from which warnings become messages (2 from the router)
void FLS3W1(flash::IsothermalFlash& a, const flash::FreeWaterWork& work, std::int32_t& level);

}  // namespace multiphase
