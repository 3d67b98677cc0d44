// The phase-stability test by tangent-plane distance and the tools it is built from: its own
// cubic equation of state (STEOSL, STEOSV with STEOSP, STEOSD and the root STZROT), the
// trial-phase evaluation and direct substitution (STPHSG, DIRSUB, STTRLG, STCLSV, STNORM,
// STCOPY), the tangent-plane minimisation (STTPDM with the restricted-step solver STNEWT and
// the symmetric factor-and-solve STLUSV), the Gibbs minimisation of a split (SOLMIN) and the
// driver STABL.
//
// Conventions:
// - K, kPa, R = 8.314471 kJ/(kmol K); a in kPa m6/kmol2, b in m3/kmol.
// - At most kStabilityComponents components (the 200 a problem may hold); N x N matrices are
//   held in fixed kLda x kLda areas, element (i, j) (0-based) at j * kLda + i. The areas are
//   shared (never on the stack): a matrix is written before it is read, over N x N only.
// - The equation of state is the two-constant cubic
//     P = R T/(v - b) - a/((v - s1 b)(v - s2 b))
//   with the quadratic mixing rule a = sum_i sum_j x_i x_j sqrt(a_i a_j) (1 - k_ij),
//   k_ij = A + B/T + C/T^2 from the K-value method's coefficient block. The rule is the same
//   for every accepted method code: for the asymmetric rules (111, 114, 116, 117, 121, 122,
//   502) and the sour-water and electrolyte codes only the first pair parameter is used, and
//   108 leaves out its flagged-component term; alpha comes from EOSTWU for every form.
// - Every phase evaluation chooses the root of lower reduced Gibbs energy unless a caller
//   forces a root.
// - A non-finite value met by an evaluation, or a split that CLSOLV cannot make, is a fault:
//   the routine that meets it returns StabilityStatus::Fault (STPHSG: IST 1; STCLSV: false)
//   and its caller stops there and returns the fault in turn, so that STABL ends with IERR 1.
//   Nothing is kept between calls, and nothing here stops the run.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace multiphase {

inline constexpr std::int32_t kStabilityComponents = 200;

// A component count N as the size of the test's vectors: 0 .. kStabilityComponents.
inline std::size_t stabilityCount(std::int32_t n) {
  return static_cast<std::size_t>(std::clamp(n, 0, kStabilityComponents));
}
inline constexpr std::size_t kLda = 200;
inline constexpr std::size_t kPairs = kLda * (kLda - 1) / 2;

// A kLda x kLda matrix, element (i, j) at j * kLda + i (320 kB: kept in shared areas only).
struct ComponentMatrix {
  std::array<double, kLda * kLda> v{};
  double& operator()(std::size_t i, std::size_t j) { return v[j * kLda + i]; }
  double operator()(std::size_t i, std::size_t j) const { return v[j * kLda + i]; }
  void clear() { v.fill(0.0); }
  // Elements (i, j) with i, j < N set to 0.0: all a matrix of N components holds.
  void clearLeading(std::size_t n) {
    for (std::size_t j = 0; j < std::min(n, kLda); ++j) {
      std::fill_n(v.begin() + static_cast<std::ptrdiff_t>(j * kLda), std::min(n, kLda), 0.0);
    }
  }
};

// The most components the test's evaluations (the terms, the roots' derivatives) have been
// asked for since the open cleared the kept areas, 0 .. kStabilityComponents: the part of
// them that the next open clears, so that an open does not clear the whole of matrices sized
// for kStabilityComponents after problems of a few.
std::size_t componentsEvaluated();
// Notes an evaluation for N components (componentsEvaluated).
void noteComponentsEvaluated(std::int32_t n);

// Root selectors of STZROT and phase choices of STPHSG.
inline constexpr std::int32_t kVapourRoot = 1;   // STZROT: the largest root in (B, B + 1]
inline constexpr std::int32_t kLiquidRoot = 2;   // STZROT: the smallest root in [B, B + 1)
inline constexpr std::int32_t kLiquidOnly = 1;   // STPHSG: the liquid-like root only
inline constexpr std::int32_t kVapourOnly = -1;  // STPHSG: the vapour-like root only
inline constexpr std::int32_t kLowerGibbs = 0;   // STPHSG: both roots, the lower Gibbs energy

// Modes of STPHSG: ln(phi) only; ln(phi) and the composition derivatives DMAT.
inline constexpr std::int32_t kLnPhiOnly = 1;
inline constexpr std::int32_t kWithDerivatives = 2;

// Modes of STTPDM: stop at the first proof of instability; minimise to the end.
inline constexpr std::int32_t kStopWhenUnstable = 0;
inline constexpr std::int32_t kMinimiseFully = 1;

// Evaluation levels: values; values (temperature derivatives are not formed); values and
// the composition derivatives.
inline constexpr std::int32_t kValuesLevel = 1;
inline constexpr std::int32_t kCompositionLevel = 4;

// =======================================================================================
// Shared areas
// =======================================================================================

// STBFUG: ln(phi_i) of the last root evaluation and, at level 4, M(i, j) = dln(phi_i)/dn_j
// at constant T and P for one mole of the composition (symmetric).
struct StabilityFugacities {
  std::array<double, kLda> lnphi{};
  ComponentMatrix m;
};
extern StabilityFugacities STBFUG;

// STBPHS: the liquid side and the vapour side of the trial-phase evaluations, the shifted
// matrix that STNEWT factors and the scaled Hessian of SOLMIN (scratch written in full over
// N x N before each use, so that a search step does not clear a whole matrix).
struct TrialPhaseSide {
  std::array<double, kLda> lnphi{};
  ComponentMatrix m;
};
struct TrialPhaseBlocks {
  TrialPhaseSide liquid, vapour;
  ComponentMatrix shifted, hessian;
};
extern TrialPhaseBlocks STBPHS;

// Counters of the trial-phase evaluation: all STPHSG calls and those with composition
// derivatives (cleared by FLASGB at its start), and the root evaluations of STZROT.
struct StabilityCounters {
  std::int64_t phaseCalls = 0;
  std::int64_t derivativeCalls = 0;
  std::int64_t rootEvaluations = 0;
  std::int64_t termEvaluations = 0;  // component and pair terms formed (cache misses)
};
extern StabilityCounters THMISC;

// What a routine of the test met (see the conventions above).
enum class StabilityStatus {
  Sound,  // every value finite, every split made
  Fault,  // a value that is not finite, or a split CLSOLV cannot make
};

// =======================================================================================
// The equation of state
// =======================================================================================

// STZROT: the root Z of the cubic for the mixture parameters A = a P/(R T)^2, B = b P/(R T),
// and ln(phi_i) at that root (written to LNPHI and STBFUG.lnphi); at level 4 the matrix
// STBFUG.m. P <= 1e-6 kPa with the vapour selector gives Z = 1 unsolved; A <= 0 a Newton
// search from B + 1; otherwise a bracketed Newton search, an accelerated phase and, for
// three real roots, the deflated pair, the selector choosing among roots inside (B, B + 1).
// Each search phase stops after 200 steps at the last point.
//   a, b    in  mixture attraction and covolume
//   bi      in  component covolumes (N)
//   d       in  partial attraction terms d_i = 2 sum_j x_j a_ij - a (N)
//   aij     in  level 4: a_ij = sqrt(a_i a_j)(1 - k_ij)
//   s1, s2  in  the constants of the cubic
//   t, p    in  K, kPa
//   phase   in  kVapourRoot, else the liquid-like root
//   level   in  1 values; 4 adds the composition derivatives
//   n       in  components (<= kStabilityComponents)
//   z       out compressibility factor
//   lnphi   out N values
void STZROT(double a, double b, std::span<const double> bi, std::span<const double> d,
            const ComponentMatrix& aij, double s1, double s2, double t, double p,
            std::int32_t phase, std::int32_t level, std::int32_t n, double& z,
            std::span<double> lnphi);

// Both roots of one composition and the one of lower reduced Gibbs energy: Z and
// g = sum x_i ln(phi_i) of each, and which stands (ties go to the liquid-like root).
struct BothRoots {
  double zv = 0.0, gv = 0.0, zl = 0.0, gl = 0.0;
  bool liquid = true;
};

// STZROT for both selectors from one root search: ln(phi) of the vapour-like root in LNPHIV
// and of the liquid-like root in LNPHIL (each what STZROT gives for its selector), the Gibbs
// energies of mole fractions X, and in STBFUG the ln(phi) and, at level 4, the matrix of the
// root that stands (only that root's matrix is formed).
void cubicBothRoots(double a, double b, std::span<const double> bi, std::span<const double> d,
                    const ComponentMatrix& aij, double s1, double s2, double t, double p,
                    std::int32_t level, std::int32_t n, std::span<const double> x,
                    std::span<double> lnphiV, std::span<double> lnphiL, BothRoots& out);

// Whether the root search of STZROT and cubicBothRoots finds one real root of the cubic of
// mixture parameters A and B (so that both selectors give the same Z), told from the cubic's
// coefficients alone, with no root searched and no ln(phi) formed. False where the search
// may give two roots (and at P <= 1e-6 kPa, where the vapour-like root is set apart).
bool cubicOneRoot(double a, double b, double s1, double s2, double t, double p);

// Whether the cubic of mixture parameters A and B has one real root above its covolume: where
// cubicOneRoot cannot tell (the coefficients show three real roots, of which two may lie at or
// below the covolume), whether the root search's vapour-like and liquid-like roots agree
// within 1e-7 of the larger. False at P <= 1e-6 kPa.
bool cubicSingleRoot(double a, double b, double s1, double s2, double t, double p);

// STEOSP: sqrt(a_i) and a_i at T by EOSTWU from the stored sqrt(a_c,i), the three alpha
// parameters of each component (leading dimension 3), the form codes and the critical
// temperatures.
void STEOSP(std::span<const double> sqrtac, std::span<const double> h,
            std::span<const std::int32_t> forms, std::int32_t n, double t,
            std::span<const double> tc, std::span<double> sqrta, std::span<double> a);

// STEOSD: the quadratic mixing of composition X: a = sum_i s_i t_i with s_i = sqrt(a_i) x_i,
// t_i = s_i + sum_{j != i} m_ij s_j (pair multipliers M packed, pair (i, j), i < j, at
// (j - 1)(j - 2)/2 + i, 1-based), b = sum x_i b_i, d_i = 2 sqrt(a_i) t_i - a; N = 1 gives the
// component's own a and b. At level 4 AIJ receives sqrt(a_i a_j) m_ij (m_ii = 1).
void STEOSD(std::span<const double> sqrta, std::span<const double> bi, std::span<const double> m,
            std::int32_t level, std::int32_t n, std::span<const double> x, double& a,
            std::span<double> d, double& b, ComponentMatrix& aij);

// STEOSL (liquid-like root) and STEOSV (vapour-like root): ln(phi) of mole fractions X with
// the K-value method of the current set. Option word: hundreds digit 1 asks for level 4
// (STBFUG.m), otherwise values. ADDLNP 1 adds ln P to LNPHI (STBFUG keeps plain ln phi).
// STEOSL at the liquid-liquid level (KMCTL level word 2) uses slot 2 and the set's second
// model; STEOSV always slot 1. The component and pair terms are kept while the temperature
// repeats (the block's cache switch at 2) in this test's own cache: a hit needs the same
// code, component count and block words as when they were formed, the same temperature
// (RELCMP) and a stored level at least the requested one. STATUS 0; 1 for a K-value entry
// whose option word is 4 (no results).
// A block that fails these checks is damage: refused where a scope refuses damage.
// Aborts: "KC" "PARAMETER BLOCK TOO SHORT" when the block is shorter than the code needs.
void STEOSL(std::int32_t n, std::span<const double> x, std::span<double> lnphi, double t, double p,
            double& z, std::int32_t option, std::int32_t addlnp, std::int32_t& status);
void STEOSV(std::int32_t n, std::span<const double> x, std::span<double> lnphi, double t, double p,
            double& z, std::int32_t option, std::int32_t addlnp, std::int32_t& status);

// STEOSV and STEOSL of mole fractions X in one evaluation (one mixing, one root search; see
// cubicBothRoots), where both roots come from the same model: false, with nothing
// evaluated, at the liquid-liquid level, where the K-value entry's slot is not the first or
// where its option word is 4; the caller then evaluates each root alone. Option word as for
// STEOSL; ln P is not added.
bool eosBothRoots(std::int32_t n, std::span<const double> x, std::span<double> lnphiV,
                  std::span<double> lnphiL, double t, double p, std::int32_t option,
                  BothRoots& out);

// eosBothRoots at the values level, except that a mixture of one real root (cubicOneRoot)
// is told by SINGLE with no root searched and nothing else formed (OUT, LNPHIV, LNPHIL and
// STBFUG as they were): for a caller that needs both roots only where they differ.
bool eosDistinctRoots(std::int32_t n, std::span<const double> x, std::span<double> lnphiV,
                      std::span<double> lnphiL, double t, double p, BothRoots& out, bool& single);

// Whether the fluid of mole fractions X, of one real root above its covolume at T and P on
// the K-value method's equation (first slot; cubicSingleRoot), has a molar volume above the
// equation's critical volume, both in units of its covolume b (3.95 b for Peng-Robinson,
// 3.85 b for Soave): the gas side of the critical isochore. False, with ABOVE unset, where the fluid has two real roots, the set's
// K-value entry is an activity one, or a value comes out not finite.
bool eosAboveCriticalVolume(std::int32_t n, std::span<const double> x, double t, double p,
                            bool& above);
// The same fluid's molar volume over the equation's critical volume (RATIO, out), both in units
// of its covolume; false, RATIO unset, where eosAboveCriticalVolume is.
bool eosVolumeOverCritical(std::int32_t n, std::span<const double> x, double t, double p,
                           double& ratio);

// The phase identification parameter of the fluid of mole fractions X at T (K) and P (kPa)
// on the K-value method's equation (first slot), where the cubic has one real root above its
// covolume there (cubicSingleRoot):
//   PI = V [ (d2P/dV dT) / (dP/dT)_V - (d2P/dV2)_T / (dP/dV)_T ]
// at the root's molar volume V (G. Venkatarathnam, L. R. Oellrich, Fluid Phase Equilib. 301
// (2011) 225): liquid-like above 1, vapour-like below (1 for an ideal gas). It needs no
// saturation search and is smooth across the supercritical region, where the roots tell
// nothing. da/dT is the central difference of the mixture's attraction term at T (1 +- 1e-4);
// the terms are formed at T last, so the test's cache holds T afterwards. ABOVE (when given)
// tells whether V lies above the equation's critical volume in units of the covolume, as
// eosAboveCriticalVolume does. False, with PI and ABOVE unset, where the cubic has two real
// roots above its covolume, the set's K-value entry is an activity one, or a value comes out
// not finite. Allocates nothing once the terms' block is held.
bool eosPhaseIdentification(std::int32_t n, std::span<const double> x, double t, double p,
                            double& pi, bool* above = nullptr);

// Forgets the test's temperature cache (GBWORK, the problem open).
void forgetStabilityTerms();

// While one is alive, its holder vouches that nothing but the test's own evaluations runs, so
// that no word of the block area is written but by a block's load. The temperature cache then
// takes the block words it last compared or copied within the scope as still held while no
// block was loaded since and the sector starts where it started, instead of comparing them
// word by word again (a minimisation of 200 components compares some 500,000 bytes a step).
// The first evaluation in a scope compares them as ever.
class HeldBlockVouched {
 public:
  HeldBlockVouched();
  ~HeldBlockVouched();
  HeldBlockVouched(const HeldBlockVouched&) = delete;
  HeldBlockVouched& operator=(const HeldBlockVouched&) = delete;
};

// =======================================================================================
// Trial phases and direct substitution
// =======================================================================================

// STPHSG: one phase of amounts X (normalised here): Z, ln(phi) of the chosen root (PHASE
// kLiquidOnly, kVapourOnly or kLowerGibbs; ties go to the liquid-like root) and for MODE
// kWithDerivatives the matrix DMAT. IST 0, or 1 (a fault) when a value came out not finite.
// With the flash print level (diagnostic switch 28) or the general flash's debug level
// (switch 36) above 2, the evaluation is listed on the report unit: its call count, both
// roots with their Gibbs energies, the root used and, on the first call after the counters
// were cleared or for fewer than 6 components or Z above 0.98, x and ln(phi) of each.
void STPHSG(std::int32_t n, std::int32_t mode, std::int32_t phase, std::int32_t& ist, double t,
            double p, double& z, std::span<const double> x, std::span<double> lnphi,
            ComponentMatrix* dmat);

// Both roots of one phase of amounts X (normalised here) from one evaluation, counted as one
// phase call: ln(phi) of the vapour-like root in LNPHIV and of the liquid-like root in LNPHIL,
// bit for bit what STPHSG gives for kVapourOnly and kLiquidOnly, with Z, the Gibbs energies
// and the root that stands (STPHSG's kLowerGibbs choice) in OUT; values are not tested for
// being finite (the caller tests those it uses). A mixture of one real root is told by SINGLE
// alone (see eosDistinctRoots: no root searched, not counted as a phase call). False, with
// nothing evaluated, where one evaluation cannot give both (see eosBothRoots) or the
// evaluations are traced: the caller then evaluates each root by STPHSG.
bool phaseBothRoots(std::int32_t n, double t, double p, std::span<const double> x,
                    std::span<double> lnphiV, std::span<double> lnphiL, BothRoots& out,
                    bool& single);

// phaseBothRoots for a caller that needs the roots of every mixture: a mixture of one real
// root is evaluated too (OUT's two roots are that root, LNPHIL a copy of LNPHIV, both bit for
// bit what STPHSG gives for kVapourOnly and kLiquidOnly). False, with nothing evaluated, where
// one evaluation cannot give both roots or the evaluations are traced (as phaseBothRoots).
bool phaseBothRoots(std::int32_t n, double t, double p, std::span<const double> x,
                    std::span<double> lnphiV, std::span<double> lnphiL, BothRoots& out);

// The results of one direct-substitution step of a split.
struct SubstitutionStep {
  double frac = 0.0;   // vapour fraction of the split
  double ssq = 0.0;    // sum z_i (change of ln K_i)^2
  double gmax = 0.0;   // largest |change of ln K_i|
  double tpdx = 0.0;   // tangent-plane distance of the liquid composition
  double tpdy = 0.0;   // of the vapour composition
  double obfun = 0.0;  // (1 - frac) tpdx + frac tpdy: Gibbs energy change of the split
  double zl = 0.0, zv = 0.0;
};

// DIRSUB: STCLSV with LNK, both phases evaluated (lower-Gibbs roots), the new ln K (LNKNEW),
// their change DLNK and the tangent-plane distances over the components with z_i > 0.
// IPRINT > 0: trace lines of the split's FRAC, TPDY, TPDX and OBFUN on that unit. Returns
// Fault when the split or an evaluation failed (OUT then incomplete) or OBFUN or SSQ is not
// finite.
StabilityStatus DIRSUB(std::int32_t n, double t, double p, std::span<double> x, std::span<double> y,
                       std::span<const double> z, std::span<const double> lnk,
                       std::span<double> lnknew, std::span<double> dlnk, std::span<const double> d,
                       SubstitutionStep& out, std::int32_t iprint = 0);

// STTRLG: one substitution step of a trial phase: W = exp(LNW) for present components (0
// for absent ones), its ln(phi) (lower-Gibbs root), LNWNEW_i = d_i - ln phi_i, DEL = LNWNEW -
// LNW, SSQ = sum DEL^2 W, GMAX = max |DEL| and the modified tangent-plane distance
// TM = 1 + sum W_i (ln W_i + ln phi_i - d_i - 1) at the incoming W. Amounts that are all 0
// give TM 1 with no change (DEL 0, LNWNEW = LNW): the trial ends as not unstable. Returns
// Fault when the evaluation failed or TM or SSQ is not finite.
StabilityStatus STTRLG(std::int32_t n, double t, double p, std::span<const double> z,
                       std::span<const double> lnw, std::span<double> w, std::span<double> lnwnew,
                       std::span<double> del, double& ssq, double& gmax, std::span<const double> d,
                       double& tm);

// Which components of a feed Z are present (z_i not 0 by RELCM2), formed once for the
// substitution steps of a whole search.
using Presence = std::array<bool, kLda>;
Presence presenceOf(std::int32_t n, std::span<const double> z);

// STTRLG with the feed's presence formed beforehand. FORMED: W already holds exp(LNW) for
// the present components and 0 for the others, and is not formed again.
StabilityStatus trialStep(std::int32_t n, double t, double p, const Presence& present,
                          std::span<const double> lnw, std::span<double> w, bool formed,
                          std::span<double> lnwnew, std::span<double> del, double& ssq,
                          double& gmax, std::span<const double> d, double& tm);

// STCLSV: K = exp(ln K) and the split of Z by CLSOLV (tolerance 1e-10). Returns false (a
// fault) when CLSOLV finds all K at one or reaches its step limit (or K is not finite);
// all-vapour and all-liquid splits are accepted.
bool STCLSV(std::int32_t n, std::span<double> x, std::span<double> y, std::span<const double> z,
            std::span<const double> lnk, double& frac);

// STNORM: XN = X/sum(X). A sum of 0 (or one that is not finite) leaves XN as it was and
// returns false.
bool STNORM(std::int32_t n, std::span<const double> x, std::span<double> xn, double& sum);

// STCOPY: B = A over N values.
void STCOPY(std::int32_t n, std::span<const double> a, std::span<double> b);

// B = A over the first N values, element by element: the phase evaluations copy a few values
// many times a flash, where a call of the library's block copy costs more than the copy.
inline void copyFirst(std::span<const double> a, std::size_t n, std::span<double> b) {
  for (std::size_t i = 0; i < n; ++i) b[i] = a[i];
}

// =======================================================================================
// Minimisations and the test
// =======================================================================================

// STLUSV: symmetric factorisation without pivoting (Crout form) of the lower triangle of A
// (MODE != 2), then the solve of A x = B in place (MODE != 1). Returns false when a pivot
// is not positive (the factor then stops there; a solve uses what is there).
bool STLUSV(std::int32_t n, ComponentMatrix& a, std::span<double> b, std::int32_t mode);

// How the search of STNEWT ended.
enum class ShiftSearch {
  Found,   // DELTA is the step
  RanOut,  // no trial of mu was usable (DELTA is that of the last trial)
  Fault,   // a value that is not finite
};

// STNEWT: the step DELTA of (H + mu I) delta = G whose length STEP matches HVAL within
// TOLREL (or the plain Newton step inside the radius), mu >= 0 by the Levenberg search.
// At most 100 trials of mu.
ShiftSearch STNEWT(std::int32_t n, const ComponentMatrix& h, std::span<const double> g, double hval,
                   double tolrel, double& mu, std::span<double> delta, double& step);

// The change of the quadratic model of a restricted step DELTA: sum_i ((H delta)_i / 2 - G_i)
// delta_i over N components.
double modelChange(std::int32_t n, const ComponentMatrix& h, std::span<const double> g,
                   std::span<const double> delta);

// The radius of the next restricted step from RATIO, the actual change over the model's, of a
// step of LENGTH with Levenberg shift MU: half the length below 0.25, the length up to 0.75,
// twice the length above that for a shifted step; else HVAL stands.
double nextRadius(double ratio, double length, double mu, double hval);

// STTPDM: minimises the modified tangent-plane distance of trial amounts W (in/out) for the
// feed Z with potentials D: accelerated substitution, then up to 20 restricted Newton steps
// in beta = 2 sqrt(W) (each step retried at most 30 times with a smaller radius).
// IMODE kStopWhenUnstable stops at proven instability, kMinimiseFully runs to the end. IFLAG 1: tm
// < 0 proves instability; ISTAT 1 stopped on it, 2 converged or near the feed, 0 iteration limit or
// fault; TM the last tm. IPRINT > 0: one trace line per substitution step and per Newton iteration
// on that unit. Returns Fault when an evaluation or a step met one (the search stopped there).
StabilityStatus STTPDM(std::int32_t n, std::int32_t imode, std::int32_t& istat, std::int32_t& iflag,
                       double t, double p, std::span<double> w, std::span<const double> z,
                       std::span<const double> d, double& tm, std::int32_t iprint = 0);

// Compositions a minimisation need not reach: a trial whose normalised amounts come within
// reach (fractionDistance) of one of them is bound for it, and the search
// ends there (ISTAT 3, IFLAG 0 unless tm is already below -1e-7, TM the last tm): the answer
// check's phases and the ends of its earlier trials. Each holds at least N values. CONVERGED
// (out): whether the last search ended on a converged gradient. PASSED: points earlier
// searches went through on their way to an end that proved nothing (their first steps); a
// trial whose first step comes within reach of one is on that path and bound for the same
// end, and ends there the same way. LANDING (when set): where a search writes the mole fractions of
// its first substitution step (distanceFractions), for the caller to keep as a passed point.
// PRESENT (when set): presenceOf the searches' Z, formed once by a caller that minimises many
// trials against one phase.
struct TrialStops {
  static constexpr std::size_t kMost = 16;
  std::array<const double*, kMost> x{};
  std::size_t count = 0;
  std::array<const double*, kMost> passed{};
  std::size_t passedCount = 0;
  double radius = 0.0;
  bool converged = false;
  double* landing = nullptr;
  const std::array<bool, kLda>* present = nullptr;
  bool add(const double* c) {
    if (count == kMost) return false;
    x[count++] = c;
    return true;
  }
  bool addPassed(const double* c) {
    if (passedCount == kMost) return false;
    passed[passedCount++] = c;
    return true;
  }
};

// STTPDM with STOPS (see TrialStops); imode and the results as above.
StabilityStatus STTPDM(std::int32_t n, std::int32_t imode, std::int32_t& istat, std::int32_t& iflag,
                       double t, double p, std::span<double> w, std::span<const double> z,
                       std::span<const double> d, double& tm, TrialStops& stops);

// SOLMIN: minimises the Gibbs energy of the split of Z into liquid amounts X and vapour
// amounts Y (in/out, X + Y = Z) by restricted Newton steps on the vapour amounts, at most
// 20 iterations of at most 30 retries each. GF = sum z_i d_i. IERR 1 after 20 iterations
// without convergence or on a fault, else unchanged. IPRINT > 0: trace lines of every
// iteration (its Gibbs energy G and largest chemical-potential difference GMAX) and of every
// trial step (the new G, a rejection with its radius) on that unit. Returns Fault when an
// evaluation or a step met one (IERR is then 1).
StabilityStatus SOLMIN(std::int32_t n, double t, double p, std::span<double> x, std::span<double> y,
                       std::span<const double> z, double& zl, double& zv, double gf,
                       std::int32_t& ierr, std::int32_t iprint = 0);

// A watch on SOLMIN's accepted steps for tests: called after each accepted step with the
// new liquid and vapour amounts and the Gibbs energies before and after the step. None is
// set in the library; ScopedSolminWatch sets one for its own scope.
using SolminWatch = void (*)(std::span<const double> x, std::span<const double> y, double before,
                             double after);
class ScopedSolminWatch {
 public:
  explicit ScopedSolminWatch(SolminWatch watch);
  ~ScopedSolminWatch();
  ScopedSolminWatch(const ScopedSolminWatch&) = delete;
  ScopedSolminWatch& operator=(const ScopedSolminWatch&) = delete;

 private:
  SolminWatch previous_;
};

// STABL: whether the feed Z (mole fractions) splits at T and P; see stabl.cpp.
//   lnk    in/out  ln K_i (start values, then those of the last substitution)
//   x, y   out     liquid and vapour mole fractions (stable: the trial compositions)
//   frac   in/out  vapour fraction
//   isplit out     1 two phases, 0 stable
//   iprint in      unit of the trace lines of the test and its steps; none when <= 0
//   ierr   out     0; 1 when the Gibbs minimisation did not converge (and its split, polished
//                  by substitution, did not settle either) or the test met a fault
void STABL(std::int32_t n, double t, double p, std::span<double> lnk, std::span<const double> z,
           std::span<double> x, std::span<double> y, double& frac, std::int32_t& isplit,
           std::int32_t iprint, std::int32_t& ierr);

}  // namespace multiphase
