// The second-order convergence of a split of two or three phases: Newton steps on the phase
// amounts with the composition derivatives of ln(phi), to equal fugacities within 1e-10.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "flash/host_flash.hpp"
#include "flash/multiphase/stability.hpp"

namespace multiphase {

// The largest difference of ln f_i between phases that a converged split leaves. Near a
// critical point of two of its phases, where the Gibbs energy surface between them is flat, a
// difference of 1e-5 left the vapour 0.993 of the feed where the equation gives 0.917; at this
// one the amounts lie within 1e-8 of the equation's.
inline constexpr double kSplitConverged = 1.0e-10;

// Two phases of a split whose mole fractions differ by less than kNearPhases in all
// (phaseDistance) are near their critical point, where the amounts move by far more than the
// differences of ln f: of the sour gas's vapour and liquid beside water 0.1 % below their
// closing (0.04 apart, 0.02 of it in methane),
// phases 5.2e-11 apart in ln f held amounts 2.8e-6 from the equation's. Roughly, a phase's
// composition moves by the difference over the curvature along the tie line (which falls as
// the square of the phases' distance) and an amount by that over the distance: the amounts'
// error grows as the cube of 1 / distance. Such a split counts as converged only within
// kNearPhasesConverged (there some 5e-8 in the amounts); the Newton steps aim lower. Where the
// steps cannot run (more unknowns than their rows hold) or rounding stops them, kSplitConverged
// stands.
inline constexpr double kNearPhases = 0.2;
inline constexpr double kNearPhasesConverged = 1.0e-12;

// The sum over the N components of the differences of mole fraction between the phases A and
// B: unchanged where a component is spread over copies of itself, as the largest single
// difference is not (200 components of 67 copies each hold every mole fraction below 0.01).
inline double phaseDistance(std::size_t n, std::span<const double> a, std::span<const double> b) {
  double d = 0.0;
  for (std::size_t i = 0; i < n; ++i) d += std::abs(a[i] - b[i]);
  return d;
}

// The largest difference of ln f_i between phases at which the split of PHASES rows X (N mole
// fractions each) counts as converged: kNearPhasesConverged where two of them lie within
// kNearPhases of each other (phaseDistance), else kSplitConverged. O(N PHASES^2); evaluates nothing.
template <typename Rows>
double convergedSpread(std::size_t n, std::size_t phases, const Rows& x) {
  for (std::size_t k = 0; k < phases; ++k) {
    for (std::size_t l = k + 1; l < phases; ++l) {
      if (phaseDistance(n, x[k], x[l]) < kNearPhases) return kNearPhasesConverged;
    }
  }
  return kSplitConverged;
}

// Whether the split of PHASES rows X (N mole fractions each) counts as converged only where the
// Newton steps end on a whole step from fresh derivatives: two of its phases lie near each other
// (kNearPhases) and the flash that runs gives its answer to the host (flash::ScopedHostFlash).
// Near the closing of a pair 1e-12 in ln f may leave the amounts 6e-5 off (carbon dioxide /
// n-decane 0.01 % below its closing at 310 K), so such a split is never kept as it came: it is
// converged, or the caller takes another candidate or refuses. A search's trials keep a pair the
// steps took within kSplitConverged. O(N PHASES^2); evaluates nothing.
template <typename Rows>
bool wholeStepsRequired(std::size_t n, std::size_t phases, const Rows& x) {
  return flash::ScopedHostFlash::active() && convergedSpread(n, phases, x) < kSplitConverged;
}

// At most three phases, each a row of mole fractions.
inline constexpr std::size_t kSplitPhases = 3;
using SplitRows = std::array<std::array<double, kLda>, kSplitPhases>;

// convergeSplit: the split of the feed Z (N mole fractions summing to 1) into PHASES (2 or 3)
// phases X (in/out: rows of N mole fractions) of amounts BETA (in/out: per mole of feed,
// summing to 1), converged to equal fugacities: Newton steps on the amounts of each component
// in every phase but the one that holds the most of it (r(i), which holds the rest of the
// feed), with the Jacobian
//   J_(k,i),(l,j) = sum_m a_m b_m Gm_ij,  a_m = [m = k] - [m = r(i)],  b_m = [m = l] - [m = r(j)]
//   Gk_ij = d(ln f_i)/dn_j of phase k = delta_ij / n_ki - 1 / N_k + M_ij / N_k
// (M the composition derivatives of ln(phi) for one mole; each phase on the root of lower
// Gibbs energy), which is the Gibbs energy's Hessian: symmetric, and positive definite at a
// stable split. Where it is not (near a critical point of two phases, or from a start between
// them), the step is the modified one: the Hessian, scaled to a unit diagonal, with a multiple
// of the unit matrix added until it factorises as positive definite, a descent direction of
// the Gibbs energy, taken where it lowers that energy. Each step is cut so that no amount falls
// below half of what it was, and a Newton step halved while the sum of squares of the fugacity
// differences does not fall. An unknown whose phase holds its component below 1e-8 (a trace
// row: the heavy ends in water, most of the unknowns of an oil of many components beside
// water) stays out of the factorised Hessian: it steps on ln n by its own diagonal, with the
// other rows' step moving its difference, n_t J_tt d(ln n_t) = -(d_t + sum_s J_ts dn_s), and
// its own move, some 1e-8 of theirs, is left out of the other rows' equations; so a trace held
// far from its equal fugacity, as a flash that bounds its K-values leaves it, takes it in one
// step. A trace of two phases (below 1e-10 of its phase) is first set to that fugacity. A
// split of two phases is first taken by substitution steps (K from the phases' ln phi, the
// Rachford-Rice amount, the new phases: no derivatives, O(n^2) a step), as long as their rate
// promises convergence within about as many steps as one Newton step costs; the Newton steps
// take over where they slow or stall (near a critical point of the two phases), and go on to
// 1e-13 while they still lower the differences (near a critical point an amount moves by 1e5
// times the difference of ln f). Converged when no difference of ln f_i between a phase and
// the one holding its rest exceeds convergedSpread over the components of the feed
// (kSplitConverged, or kNearPhasesConverged where two phases lie near each other: a split
// handed on within kSplitConverged takes the Newton steps on from there, and is taken within
// kSplitConverged only where rounding stops them short of that). Two phases near each other
// take fresh Newton steps (no chord steps, up to 60) whatever their differences, on until one
// taken whole ends within 1e-13: near their closing 1e-12 in ln f left the amounts 6e-5 off.
// In the host's own flash (wholeStepsRequired) such a pair is taken only within 1e-13, and
// one that came so is given back balanced where the steps cannot go on. No amount
// is a difference of larger amounts: each component's rest lies in the phase richest in it,
// chosen again at every step. Returns false, with X and BETA as they came, where a phase lacks
// a component of the feed, no shift
// makes the Hessian positive definite, an evaluation fails, or 30 steps do not converge (a
// split whose exact amounts need a phase below zero ends so: its amounts only fall towards
// zero); also for more than kLda / (PHASES - 1) components of the
// feed (the Jacobian is held in one kLda x kLda matrix: convergeThreeSplit,
// three_phase_substitution.hpp, takes three phases of more than 100 by substitution). The
// caller never takes a split it
// returned false for. GIBBS (out, where given) is the converged split's Gibbs energy, G/RT per
// mole of feed less ln P: sum_k beta_k sum_i x_ki (ln x_ki + ln phi_ki), from the evaluation
// that converged it, so that a caller comparing it with the feed's needs no evaluation of its
// own. The work lies in shared scratch (STBPHS): it allocates nothing and keeps nothing
// between calls.
bool convergeSplit(std::int32_t n, double t, double p, std::span<const double> z,
                   std::size_t phases, SplitRows& x, std::array<double, kSplitPhases>& beta,
                   double* gibbs = nullptr);

// convergeSplit of the two phases X (liquid) and Y (vapour, of share FRAC; all in/out, N mole
// fractions each) of the feed Z; false, with them as they came, where it fails.
bool convergeTwoPhaseSplit(std::int32_t n, double t, double p, std::span<const double> z,
                           std::span<double> x, std::span<double> y, double& frac);

// convergeUnsettledThree: three phases X of the feed Z (amounts BETA, all in/out) that a
// substitution left unsettled, converged by convergeSplit from there; true where every amount
// stays inside (0, 1) and the phases stay distinct (some mole fraction more than 1e-3 apart),
// with ZF (out) each phase's compressibility factor on its root of lower Gibbs energy. Near a
// critical point of two phases the substitution creeps, the Newton steps do not. It judges
// nothing: the caller checks what it takes. False, X and BETA then unspecified, otherwise.
bool convergeUnsettledThree(std::int32_t n, double t, double p, std::span<const double> z,
                            SplitRows& x, std::array<double, kSplitPhases>& beta,
                            std::array<double, kSplitPhases>& zf);

// Rows a caller may fill with the phases it hands convergeSplit (shared scratch beside the
// step's own, so that no caller holds three rows of kLda on its stack); written before they are
// read.
SplitRows& splitRows();

// The largest difference of ln f_i between the first phase of X and each of the others over
// the components of the feed Z (a phase lacking one of them: infinite), for PHASES phases;
// infinite where an evaluation fails.
double splitSpread(std::int32_t n, double t, double p, std::span<const double> z,
                   std::size_t phases, const SplitRows& x);

}  // namespace multiphase
