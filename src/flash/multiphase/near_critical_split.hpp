// The split of a feed near a critical point of two of its phases, where the stability test's
// trials cannot see it: there the Gibbs energy surface between the phases is nearly flat, the
// split lowers the Gibbs energy by some 1e-9 RT a mole at 0.05 % below the critical pressure,
// and every trial ends on the feed or within rounding of its tangent plane. The feed's own
// curvature tells it instead: the stability matrix
//   B_ij = delta_ij + sqrt(z_i z_j) M_ij
// (M the composition derivatives of ln(phi) for one mole of the feed; the Hessian of the
// modified tangent-plane distance in the variables 2 sqrt(W_i) at W = z) has its least
// eigenvalue 0 at a critical point and below 0 inside the spinodal, and its eigenvector there
// points along the tie line.
//
// Units: K, kPa; compositions are mole fractions; amounts are moles per mole of feed.
#pragma once

#include <cstdint>
#include <span>

namespace multiphase {

// The least eigenvalue of B below which a feed lies near enough to a critical point of two of
// its phases to be split along its eigenvector. Above it the feed's curvature in every
// direction is a fair share of an ideal mixture's (1), and a split the feed has is far enough
// from it for the stability test's trials to reach.
inline constexpr double kNearCritical = 0.1;

// nearCriticalSplit: where the feed Z (N mole fractions summing to 1) at T and P has an
// eigenvalue of B below kNearCritical (told first by a Cholesky factorisation of
// B - kNearCritical I, which fails only then; the eigenvector by cyclic Jacobi rotations),
// two phases are started on either side of the feed along that eigenvector (amounts of about
// 0.5 each, the largest amount moved 0.002, 0.01, 0.03, then 0.1, no component by more than
// 0.9 of its share) and converged by convergeSplit to equal fugacities. The first split that
// converges with both phases above 1e-10 of the feed, distinct (some mole fraction of one more
// than 1e-6 from the other's, or their compressibility factors more than 1e-3 of the larger
// apart) and below the feed as one phase (on the feed's tangent plane, each phase on its root
// of lower Gibbs energy: by more than the 1e-13 RT a mole of the sum's rounding, or by any
// amount where one phase lies more than 1e-12 below that plane) is returned: X and Y (out, N
// each) the phases, FRAC (out) the share of Y. False, with the outputs unspecified, where the
// feed is not near a critical point, an evaluation fails or no start converges to such a
// split. A feed whose B is positive definite but whose equation's other root at its own
// composition lies near its tangent plane (a nearly pure feed at its saturation: that root's
// phase, 3e-8 below the plane, is beyond the stability trials' proof of -1e-7) is started
// instead with the other root's phase one substitution step from the feed (w_i = z_i phi_i /
// phi'_i) at shares 0.5, 0.05, 0.95, 0.005 and 0.995 of the feed, taken as above. Where the
// feed has one root there and is at least 0.9 of one component (a nearly pure feed at its
// saturation near its component's critical point, its vapour and liquid on roots some 20 % apart in Z yet within 0.002 of it in every
// mole fraction), the other root is that of the feed moved 0.002 in its largest mole fraction
// towards the components of larger ln phi on the vapour-like root, then away from them on the
// liquid-like root, where that root's Z lies more than 1e-3 of the larger from the feed's. A
// feed of one root and less than 0.9 of every component is moved so too where its molar volume
// lies within a factor of 1.5 of the equation's critical volume, but split only where the other
// root's phase lies within 0.002 of it in every mole fraction (a close-boiling pair near its
// critical point, its phases some 6e-4 apart with the feed between them).
// Whether the split is the stable state is for the answer check to judge. The work
// lies in shared scratch (STBPHS, the split's rows): it allocates nothing and keeps nothing
// between calls.
bool nearCriticalSplit(std::int32_t n, double t, double p, std::span<const double> z,
                       std::span<double> x, std::span<double> y, double& frac);

// nearCriticalPhase: whether Z (N mole fractions summing to 1) at T and P has an eigenvalue of
// B below kNearCritical: one evaluation with derivatives and one Cholesky factorisation (the
// eigenvector too where it does). Allocates nothing.
bool nearCriticalPhase(std::int32_t n, double t, double p, std::span<const double> z);

// nearCriticalPhaseSplit: nearCriticalSplit of Z (here one phase of an answer of several, N
// mole fractions summing to 1) along its least curvature only: false, at the cost of one
// evaluation with derivatives and one Cholesky factorisation, where B - kNearCritical I is
// positive definite (no twin root is tried: beside another phase a nearly pure phase at its
// saturation is that phase's neighbour, not a split of its own). The split is started from an
// incipient phase of a tenth, then a hundredth, of Z moved 0.01, 0.003 and 0.03 to either side
// along that eigenvector beside the rest of Z, then from the starts either side of Z. X, Y and
// FRAC (out) as nearCriticalSplit gives them. Allocates nothing.
bool nearCriticalPhaseSplit(std::int32_t n, double t, double p, std::span<const double> z,
                            std::span<double> x, std::span<double> y, double& frac);

// trialSplit: the split of the feed Z (N mole fractions summing to 1) at T and P with the
// phase TRIAL (N mole fractions; a stability trial's end that lies a little below the feed's
// tangent plane, above the check's proof of instability) beside the rest of the feed, the
// trial's phase started at shares 0.01, 0.03, 0.003 and 0.1 of the feed and converged by
// convergeSplit; the first split taken by nearCriticalSplit's rule (both phases present and
// distinct, below the feed as one phase) is returned: X and Y (out, N each) the phases, FRAC
// (out) the share of Y. False, with the outputs unspecified, where the trial is no phase apart
// from the feed, an evaluation fails or no start converges to such a split. Allocates nothing.
bool trialSplit(std::int32_t n, double t, double p, std::span<const double> z,
                std::span<const double> trial, std::span<double> x, std::span<double> y,
                double& frac);

}  // namespace multiphase
