// The phase-count search of the free-water flash: FLWPH1, the outer K-value loop that decides
// how many of vapour, hydrocarbon liquid and free water a feed forms at fixed T and P, and
// FLWPH2, its inner search on the hydrocarbon-liquid fraction at fixed K-values.
//
// Units: K, kPa; compositions are mole fractions; fractions are moles per mole of feed.
// The flash function GF is sum y - sum x of a split (FLSCMP).
#pragma once

#include <cstdint>
#include <span>

#include "flash/driver_arguments.hpp"

namespace multiphase {

// The phases and K-values of a free-water split that the driver keeps over its steps and
// hands to the phase-count search (FLWPH1) and to the three-phase refinement (FLAS3W).
struct FreeWaterPhases {
  std::span<const double> ZSAVE;  // feed copy
  std::span<double> YEST;         // vapour
  std::span<double> XEST;         // hydrocarbon liquid
  std::span<double> ZWAT;         // water phase (1.0 at the water component)
  std::span<double> KXY;          // the K-values y/x of the hydrocarbon liquid
  std::span<double> KZY;          // the K-values of the water phase (YWD at the water component)
};

// The split routine FLWPH2 evaluates a trial fraction with: FLSCMP's arguments (unused, nc,
// composition mode, zw, ftotlq, fliqhc, fwater, fvapor, gf, z, x, y, k).
using FractionSplit = void (*)(std::int32_t, std::int32_t, std::int32_t, double, double&, double&,
                               double&, double&, double&, std::span<double>, std::span<double>,
                               std::span<double>, std::span<const double>);

// The arguments of FLWPH2, in their order (the number of each beside it). The caller keeps
// the struct over its K-value passes: the iteration counter, the restart flag, the history
// and NFLASW live here. The shared arguments are the base's: NC (2), NCOMP (3), Z (4), Y (5,
// out: vapour, from the split), X (6, out: hydrocarbon liquid), XK (7, read only), IDEBUG (8:
// traces at 2 or more, the limit lines at 1 or more), IOUT (9), IEOS (10: 2 switches the
// pseudo-critical test off), T (17), P (18) and the fractions (19-22: FLIQHC the iterate, the
// others out); KCDRV, KLLE, IPRES, ZV and ZL are not read.
struct FractionSearch : flash::IsothermalSplit {
  std::int32_t status = 0;         // 1 out: kSearchNewK, kSearchNewKEstimate or kSearchNotFinite
  std::int32_t kerr = 0;           // 11 K-value failure: 0 none, 1 vapour side, 2 liquid side
  std::int32_t estimateDebug = 0;  // 12 out: IDEBUG - 1, for FLSPHC
  double windowLow = -0.15;        // 13 out
  double windowHigh = 1.15;        // 14 out
  std::int32_t KRITIC = 1;         // 15 1 switches the pseudo-critical test off
  std::int32_t KXNEW = 1;          // 16 1 makes the estimate exits kSearchNewKEstimate
  std::int32_t pass = 1;           // 23 outer pass of the caller
  std::int32_t newK = 0;           // 24 in/out: the caller passes 0; 1 when the point is chosen
  double gtol = 1e-6;              // 25 tolerance on |GF|
  double floor = 1e-8;             // 26 fractions below it are cleared
  std::int32_t mode = 0;           // 27 composition mode of the split
  double ZW = 0.0;                 // 28 feed water mole fraction
  std::int32_t restarted = 0;      // 29 in/out: 0 allows one restart at the limit
  double restartValue = 0.5001;    // 30 FLIQHC after a restart
  double FLMAX0 = 1.0;             // 31 largest admissible FLIQHC
  double GF = 1e30;                // 32 out: GF of the last evaluation
  std::int32_t best1 = 0;          // 33 in/out: history entry of the best point
  std::int32_t best2 = 0;          // 34 in/out: history entry of the second point
  std::int32_t NFW = 0;            // 35 in/out: iteration counter
  std::int32_t limit = 50;         // 36 iteration limit
  std::int32_t NHIST = 4;          // 37 history length (3 or more)
  std::span<std::int32_t> signs;   // 38 work (NHIST): sign of GF
  std::span<std::int32_t> flags;   // 39 work (NHIST): rank after the last ranking, 0 unranked
  std::span<double> fl;            // 40 work (NHIST): FLIQHC
  std::span<double> gf;            // 41 work (NHIST): GF
  std::span<double> size;          // 42 work (NHIST): |GF|
  std::int32_t printLevel = 0;     // 43 a line after every evaluation at 2 or more
  std::int32_t NFLASW = 0;         // 44 in/out: evaluations, raised after each
  FractionSplit split = nullptr;   // the split routine; nullptr: FLSCMP
};

// Step codes of FLWPH2.
inline constexpr std::int32_t kSearchNewK = 21;          // new K-values at FLIQHC, please
inline constexpr std::int32_t kSearchNewKEstimate = 31;  // the same, from the estimate exits
inline constexpr std::int32_t kSearchNotFinite = 91;     // the split gave a value not finite

// FLWPH2: the search on FLIQHC at fixed K-values for GF = 0. Every exit but one asks for new
// K-values at the FLIQHC it leaves (the last evaluated, normalised point or the next one);
// FLIQHC, FTOTLQ, FWATER, FVAPOR, X, Y and GF describe the last evaluation. A split that gives
// a fraction or GF not finite ends the search with kSearchNotFinite.
void FLWPH2(FractionSearch& s);

// The arguments of FLWPH1, in their order (the number of each beside it). The shared
// arguments are the base's: NC (1: second count of the K-value call; split length), NCOMP (2:
// bound of every component loop), Z (3: the split changes its water entry and gives it back),
// IPRES (8), Y and X (9, 10 in/out: the working vapour and hydrocarbon-liquid compositions),
// XK (11 in/out), T (18), P (19), KCDRV (20), ZV and ZL (22, 23 out), KLLE (25), IEOS (26: 0,
// 1 or 2), IDEBUG (28), IOUT (29) and the fractions FTOTLQ, FLIQHC, FWATER, FVAPOR (31-34
// in/out). The phases are FreeWaterPhases': ZSAVE (4: components above TOLZ count in the K
// test), YEST, XEST, ZWAT (5-7 out), KXY (13 out: the final K-values) and KZY (14 out: 0.0
// except YWD at the water component).
struct PhaseCountSearch : flash::IsothermalSplit, FreeWaterPhases {
  std::span<double> XKSTOR;       // 12 work: K-values of the previous pass
  double THETAY = 0.0;            // 15 out: vapour fraction
  double THETAX = 0.0;            // 16 out: hydrocarbon-liquid fraction
  double THETAZ = 0.0;            // 17 out: free-water fraction
  double WRATIO = 0.0;            // 21 out: 1/YWD - 1, 1e30 when YWD <= 0
  std::span<const double> TCRIT;  // 24 critical temperatures, K (empty: no trivial-solution fix)
  std::int32_t IERR3 = 0;         // 27 out: kPhaseCount* below
  std::int32_t warningLevel = 2;  // 30 debug level from which failures become messages
  double TOLZ = 1e-4;             // 35 feed threshold of the K-value change test
  double TOLK = 1e-4;             // 36 K-value change tolerance
  std::int32_t NPRT = 0;          // 37 components in listings
  // Out: the outer passes ran out (IERR3 kPhaseCountPassLimit, or kPhaseCountNoted for it);
  // the fractions, Y, X and XK are then the last pass's, for a caller to converge further.
  bool passLimit = false;
};

// IERR3 of FLWPH1.
inline constexpr std::int32_t kPhaseCountSolved = 0;
inline constexpr std::int32_t kPhaseCountPassLimit = 40;  // a 62nd outer pass would start
inline constexpr std::int32_t kPhaseCountKFailed = 50;    // the K-value call failed
inline constexpr std::int32_t kPhaseCountNotFinite = 60;  // a K-value or split not finite
inline constexpr std::int32_t kPhaseCountNoted = 90;      // one of those, noted as a message

// The option word of the free-water flash's K-value calls for the option KOPT (0 simplified,
// 1 rigorous): the free-water model holds one hydrocarbon liquid, so in a set that names
// liquid-liquid K-values a rigorous call asks the K-value engine not to split the liquid (the
// no-split digit, 1000); KOPT itself in any other set. Split, the K-values of the vapour
// against a liquid whose second part has the vapour's own composition (methane / n-decane /
// water at 280 K, 17,500 kPa: 0.996 methane beside 0.67) leave the vapour's share free to
// drift: the phase-count search crept by 8e-5 of the feed a pass to its pass limit.
std::int32_t freeWaterKOption(std::int32_t kopt);

// FLWPH1: the phase-count search of the free-water flash. Outer passes of K-values (KCALC)
// around FLWPH2 until the largest relative K change over the feed components falls within
// 2 TOLK; a vanished phase gets its K-values tightened. Sets THETAY, THETAX, THETAZ, the
// compositions, the final K-values and WRATIO; IERR3 0 or a failure code (the finals are then
// not set).
void FLWPH1(PhaseCountSearch& a);

}  // namespace multiphase
