// The split of a feed near a critical point of two of its phases (nearCriticalSplit): the
// feed's stability matrix, its least eigenvector, and splits along it converged to equal
// fugacities.
#include "flash/multiphase/near_critical_split.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "flash/multiphase/split_newton.hpp"
#include "flash/multiphase/stability.hpp"
#include "services/work_stack.hpp"

namespace multiphase {

namespace {

// How far the phases are first put from the feed along the eigenvector: the largest change of
// a mole fraction. The nearest start serves a feed inside the spinodal, the farther ones a
// feed beside it, where the split's phases lie beyond a ridge of the Gibbs energy.
constexpr std::array<double, 4> kStartReach{0.002, 0.01, 0.03, 0.1};
// The starts of an incipient phase beside the rest of the feed: the largest change of a mole
// fraction, on either side, and the phase's share. A carbon-dioxide-rich phase merged from a
// closing pair beside water (0.1766 of it the denser phase, 0.0083 apart in carbon dioxide)
// converged onto the feed from every start either side of it, and onto the split from a tenth
// of it moved by 0.003 or 0.01 to the denser side. A phase merged nearer an end of its tie line
// needs a smaller share: the sour gas's pair beside water 0.05 % below its closing, whose
// incipient phase holds 0.003 of the merged one, converged from no start of a tenth (the rest
// of the phase put beyond the tie line's end), and from a hundredth moved by 0.01.
constexpr std::array<double, 3> kIncipientReach{0.01, 0.003, 0.03};
constexpr std::array<double, 2> kIncipientShares{0.1, 0.01};
// No start moves a component by more than this share of its feed fraction.
constexpr double kMostMoved = 0.9;
// A split's phases: each above this share of the feed, and some mole fraction of one further
// than kDistinctPhases from the other's, or their compressibility factors further apart than
// kDistinctDensity of the larger (a nearly pure feed's vapour and liquid: the same mole
// fractions within 1e-6, on the equation's two roots).
constexpr double kLeastPhase = 1.0e-10;
constexpr double kDistinctPhases = 1.0e-6;
constexpr double kDistinctDensity = 1.0e-3;
// A split lower than the feed as one phase by no more than this (G/RT per mole of feed) is
// within the rounding of its sums, unless one of its phases lies below the feed's tangent
// plane by more than kBelowPlane: no phase of a stable feed does, and that distance, a sum
// over one phase, is resolved to some 1e-15. A split whose small phase holds a share BETA
// near the edge of the two-phase region gains only about BETA tpd / 2 (6.8e-6 of the feed,
// 2.5e-8 below the plane: 8.5e-14), beneath the rounding cut-off.
constexpr double kSplitGibbsRounding = 1.0e-13;
constexpr double kBelowPlane = 1.0e-12;
// The cyclic Jacobi rotations: at most this many sweeps, to off-diagonal elements below
// kJacobiSmall of the diagonal's scale.
constexpr std::int32_t kJacobiSweeps = 50;
constexpr double kJacobiSmall = 1.0e-14;

// A nearly pure feed at its saturation: the equation's other root at the feed's composition
// lies this close to the feed's tangent plane, less the most its slope can take off within
// this reach of each mole fraction.
constexpr double kTwinReach = 0.002;
// The shares of the feed the other root's phase is first given.
constexpr std::array<double, 5> kTwinShares{0.5, 0.05, 0.95, 0.005, 0.995};
// A feed of one root is moved towards its neighbours' roots where one component holds at least
// this much of it: so nearly pure a feed holds its vapour and liquid within kTwinReach of itself.
// A liquid oil of 50 or 100 components at 40,000 kPa, far from any saturation, met its
// vapour-like root at the moved composition, that root's phase within 5e-4 of it, and converged
// five splits that none could take (27 to 47 times the flash's own cost).
constexpr double kNearlyPureFeed = 0.9;
// A feed of no such component is moved only where its molar volume lies within this factor of
// the equation's critical volume, and split only where the other root's phase, one substitution
// step from the feed, lies within kTwinReach of it in every mole fraction: a fluid whose phases
// differ in density more than in composition splits so only near its own critical point. A
// close-boiling pair just below it, propylene / propane 0.7 / 0.3 at 4480 kPa, holds its phases
// some 6e-4 apart with the feed between them, nearer than the check's trials reach, at 0.97 to
// 1.03 of that volume; the oil lies at 0.31 of it.
constexpr double kNearCriticalVolume = 1.5;

// The shares of the feed a shallow trial's phase is first given: an incipient phase.
constexpr std::array<double, 4> kTrialShares{0.01, 0.03, 0.003, 0.1};

struct NearSplitWork {
  std::array<double, kLda> plane{}, direction{}, lnphi{}, other{};
};

// B = I + sqrt(z_i z_j) M_ij over the NN components from the derivatives M.
void stabilityMatrix(std::size_t nn, std::span<const double> z, const ComponentMatrix& m,
                     ComponentMatrix& b) {
  for (std::size_t j = 0; j < nn; ++j) {
    for (std::size_t i = 0; i < nn; ++i) {
      b(i, j) = (i == j ? 1.0 : 0.0) + std::sqrt(z[i] * z[j]) * m(i, j);
    }
  }
}

// Whether B - SHIFT I over NN components is positive definite (its Cholesky factor formed in
// L, lower triangle).
bool positiveDefinite(std::size_t nn, const ComponentMatrix& b, double shift, ComponentMatrix& l) {
  for (std::size_t j = 0; j < nn; ++j) {
    double d = b(j, j) - shift;
    for (std::size_t k = 0; k < j; ++k) d -= l(j, k) * l(j, k);
    if (!(d > 0.0)) return false;
    const double root = std::sqrt(d);
    l(j, j) = root;
    for (std::size_t i = j + 1; i < nn; ++i) {
      double s = b(i, j);
      for (std::size_t k = 0; k < j; ++k) s -= l(i, k) * l(j, k);
      l(i, j) = s / root;
    }
  }
  return true;
}

// One Jacobi rotation of A (symmetric, NN) that zeroes A(P, Q), accumulated in V.
void rotate(std::size_t nn, ComponentMatrix& a, ComponentMatrix& v, std::size_t p, std::size_t q) {
  const double apq = a(p, q);
  const double theta = (a(q, q) - a(p, p)) / (2.0 * apq);
  const double t =
      (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
  const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
  for (std::size_t k = 0; k < nn; ++k) {
    const double akp = a(k, p), akq = a(k, q);
    a(k, p) = c * akp - s * akq;
    a(k, q) = s * akp + c * akq;
  }
  for (std::size_t k = 0; k < nn; ++k) {
    const double apk = a(p, k), aqk = a(q, k);
    a(p, k) = c * apk - s * aqk;
    a(q, k) = s * apk + c * aqk;
  }
  for (std::size_t k = 0; k < nn; ++k) {
    const double vkp = v(k, p), vkq = v(k, q);
    v(k, p) = c * vkp - s * vkq;
    v(k, q) = s * vkp + c * vkq;
  }
}

// The least eigenvalue of the symmetric A (NN; destroyed) and its eigenvector in DIRECTION, by
// cyclic Jacobi rotations (V their product).
double leastEigenvector(std::size_t nn, ComponentMatrix& a, ComponentMatrix& v,
                        std::span<double> direction) {
  for (std::size_t j = 0; j < nn; ++j) {
    for (std::size_t i = 0; i < nn; ++i) v(i, j) = i == j ? 1.0 : 0.0;
  }
  for (std::int32_t sweep = 0; sweep < kJacobiSweeps; ++sweep) {
    double off = 0.0, diagonal = 0.0;
    for (std::size_t j = 0; j < nn; ++j) {
      diagonal += a(j, j) * a(j, j);
      for (std::size_t i = 0; i < j; ++i) off += a(i, j) * a(i, j);
    }
    if (!(off > kJacobiSmall * kJacobiSmall * diagonal)) break;
    for (std::size_t q = 1; q < nn; ++q) {
      for (std::size_t p = 0; p < q; ++p) {
        if (a(p, q) != 0.0) rotate(nn, a, v, p, q);
      }
    }
  }
  std::size_t least = 0;
  for (std::size_t k = 1; k < nn; ++k) {
    if (a(k, k) < a(least, least)) least = k;
  }
  for (std::size_t i = 0; i < nn; ++i) direction[i] = v(i, least);
  return a(least, least);
}

// The split ROWS (amounts BETA) against the feed's tangent plane (ln x_i + ln phi_i of the
// feed in PLANE), each phase on its root of lower Gibbs energy: TPD its phases' distances
// from the plane, tpd_k = sum_i x_ki (ln x_ki + ln phi_ki - plane_i), and ZF their
// compressibility factors. The split's G/RT per mole of feed over the plane is
// sum_k beta_k tpd_k. False where an evaluation fails.
bool splitAgainstFeed(std::int32_t n, double t, double p, const SplitRows& rows,
                      std::span<const double> plane, std::span<double> lnphi,
                      std::array<double, 2>& tpd, std::array<double, 2>& zf) {
  const std::size_t nn = stabilityCount(n);
  for (std::size_t k = 0; k < 2; ++k) {
    std::int32_t ist = 0;
    STPHSG(n, kLnPhiOnly, kLowerGibbs, ist, t, p, zf[k],
           std::span<const double>(rows[k].data(), nn), lnphi, nullptr);
    if (ist != 0) return false;
    tpd[k] = 0.0;
    for (std::size_t i = 0; i < nn; ++i) {
      const double xi = rows[k][i];
      if (xi > 0.0) tpd[k] += xi * (std::log(xi) + lnphi[i] - plane[i]);
    }
    if (!std::isfinite(tpd[k])) return false;
  }
  return true;
}

// Whether the converged split ROWS (amounts BETA) is one the caller may take: both phases
// present and distinct, and lower than the feed (beyond the rounding of the sum, or below it
// with a phase that proves the feed unstable).
bool splitTaken(std::int32_t n, double t, double p, const SplitRows& rows,
                const std::array<double, kSplitPhases>& beta, std::span<const double> plane,
                std::span<double> lnphi) {
  const std::size_t nn = stabilityCount(n);
  if (!(beta[0] > kLeastPhase && beta[1] > kLeastPhase)) return false;
  std::array<double, 2> tpd{}, zf{};
  if (!splitAgainstFeed(n, t, p, rows, plane, lnphi, tpd, zf)) return false;
  double apart = 0.0;
  for (std::size_t i = 0; i < nn; ++i) apart = std::max(apart, std::fabs(rows[0][i] - rows[1][i]));
  const bool distinct = apart > kDistinctPhases ||
                        std::fabs(zf[0] - zf[1]) > kDistinctDensity * std::max(zf[0], zf[1]);
  // g = sum_k beta_k tpd_k: G/RT per mole of feed over the feed as one phase.
  const double g = beta[0] * tpd[0] + beta[1] * tpd[1];
  const bool proven = std::min(tpd[0], tpd[1]) < -kBelowPlane;
  return distinct && (g < -kSplitGibbsRounding || (g < 0.0 && proven));
}

// The start of reach REACH along DIRECTION (in mole numbers) put in ROWS: the feed less and
// plus the move, each of about half the feed (returned: the share of the second), no
// component moved by more than kMostMoved of its share (a trace keeps its sign).
double startAlong(std::size_t nn, std::span<const double> z, std::span<const double> direction,
                  double reach, SplitRows& rows) {
  double largest = 0.0;
  for (std::size_t i = 0; i < nn; ++i) largest = std::max(largest, std::fabs(direction[i]));
  const double scale = reach / largest;
  double s0 = 0.0, s1 = 0.0;
  for (std::size_t i = 0; i < nn; ++i) {
    const double most = kMostMoved * z[i];
    const double moved = std::clamp(scale * direction[i], -most, most);
    rows[0][i] = z[i] - moved;
    rows[1][i] = z[i] + moved;
    s0 += rows[0][i];
    s1 += rows[1][i];
  }
  for (std::size_t i = 0; i < nn; ++i) {
    rows[0][i] /= s0;
    rows[1][i] /= s1;
  }
  return s1 / (s0 + s1);
}

// The start of an incipient phase of share SHARE moved by REACH along DIRECTION (in mole
// numbers; REACH of either sign) from the feed, the rest of the feed beside it, put in ROWS
// (the rest first): n_1 = SHARE (z + move), n_0 = z - n_1, no component of the incipient phase
// moved by more than kMostMoved of its share, nor so far that the rest would lose it. Returns
// the share of the incipient phase, sum n_1; 0 where a phase would be empty.
double startBeside(std::size_t nn, std::span<const double> z, std::span<const double> direction,
                   double reach, double share, SplitRows& rows) {
  double largest = 0.0;
  for (std::size_t i = 0; i < nn; ++i) largest = std::max(largest, std::fabs(direction[i]));
  const double scale = reach / largest;
  const double room = kMostMoved * (1.0 - share) / share;
  double s0 = 0.0, s1 = 0.0;
  for (std::size_t i = 0; i < nn; ++i) {
    const double moved = std::clamp(scale * direction[i], -kMostMoved * z[i], room * z[i]);
    rows[1][i] = share * (z[i] + moved);
    rows[0][i] = z[i] - rows[1][i];
    s0 += rows[0][i];
    s1 += rows[1][i];
  }
  if (!(s0 > 0.0 && s1 > 0.0)) return 0.0;
  for (std::size_t i = 0; i < nn; ++i) {
    rows[0][i] /= s0;
    rows[1][i] /= s1;
  }
  return s1 / (s0 + s1);
}

// The split of the feed Z with the phase W (N mole fractions) beside the rest of the feed,
// started at each of SHARES of W in turn and converged by convergeSplit; PLANE is the feed's
// tangent plane (ln z_i + ln phi_i). The first split taken (splitTaken) goes to ROWS and BETA.
bool splitBesidePhase(std::int32_t n, double t, double p, std::span<const double> z,
                      std::span<const double> w, std::span<const double> shares,
                      std::span<const double> plane, std::span<double> lnphi, SplitRows& rows,
                      std::array<double, kSplitPhases>& beta) {
  const std::size_t nn = stabilityCount(n);
  for (const double share : shares) {
    double s0 = 0.0;
    bool positive = true;
    for (std::size_t i = 0; i < nn; ++i) {
      rows[1][i] = w[i];
      rows[0][i] = z[i] - share * w[i];
      if (z[i] > 0.0 && !(rows[0][i] > 0.0)) positive = false;
      s0 += rows[0][i];
    }
    if (!positive || !(s0 > 0.0)) continue;
    for (std::size_t i = 0; i < nn; ++i) rows[0][i] /= s0;
    beta = {1.0 - share, share, 0.0};
    if (convergeSplit(n, t, p, z.first(nn), 2, rows, beta) &&
        splitTaken(n, t, p, rows, beta, plane, lnphi)) {
      return true;
    }
  }
  return false;
}

// The split of the feed Z started from a phase on another root whose ln phi OTHER lies near
// the feed's tangent plane: PLANE holds ln phi of the feed's root. That phase one substitution
// step from the feed, w_i = z_i phi_i / phi'_i, beside the rest of the feed at the shares
// kTwinShares, each converged by convergeSplit; the first split taken (splitTaken) goes to
// ROWS and BETA. With NEAR, that phase must lie within kTwinReach of the feed in every mole
// fraction. False, PLANE as it came, where the other root lies too far above the plane, its
// phase too far from the feed or no share's split is taken. W and LNPHI are scratch.
bool splitFromOtherRoot(std::int32_t n, double t, double p, std::span<const double> z,
                        std::span<double> plane, std::span<const double> other, std::span<double> w,
                        std::span<double> lnphi, SplitRows& rows,
                        std::array<double, kSplitPhases>& beta, bool near = false) {
  const std::size_t nn = stabilityCount(n);
  double gap = 0.0, slope = 0.0;
  for (std::size_t i = 0; i < nn; ++i) {
    if (!(z[i] > 0.0)) continue;
    const double g = other[i] - plane[i];
    gap += z[i] * g;
    slope += std::fabs(g);
  }
  if (!(std::isfinite(gap) && std::isfinite(slope) && gap - kTwinReach * slope <= 0.0)) {
    return false;
  }
  // The other root's phase, one substitution step from the feed.
  double sw = 0.0;
  for (std::size_t i = 0; i < nn; ++i) {
    w[i] = z[i] > 0.0 ? z[i] * std::exp(plane[i] - other[i]) : 0.0;
    sw += w[i];
  }
  if (!(sw > 0.0) || !std::isfinite(sw)) return false;
  double apart = 0.0;
  for (std::size_t i = 0; i < nn; ++i) {
    w[i] /= sw;
    apart = std::max(apart, std::fabs(w[i] - z[i]));
  }
  if (near && !(apart <= kTwinReach)) return false;
  // The feed's tangent plane, ln z_i + ln phi_i, for the split; put back where none is taken.
  for (std::size_t i = 0; i < nn; ++i) plane[i] = z[i] > 0.0 ? std::log(z[i]) + plane[i] : 0.0;
  if (splitBesidePhase(n, t, p, z, w, kTwinShares, plane, lnphi, rows, beta)) return true;
  for (std::size_t i = 0; i < nn; ++i) {
    if (z[i] > 0.0) plane[i] -= std::log(z[i]);
  }
  return false;
}

// ln phi (OTHER, out) of the feed Z moved kTwinReach in its largest mole fraction towards the
// components of the larger ln phi (SIDE 1: a vapour) or away from them (SIDE -1), on the
// vapour-like or the liquid-like root; PLANE holds ln phi of the feed's root, of Z ZF. Returns
// that root's Z where it lies more than kDistinctDensity of the larger from ZF, else ZF.
// MOVED is scratch.
double movedRoot(std::int32_t n, double t, double p, std::span<const double> z, double zf,
                 std::span<const double> plane, double side, std::span<double> other,
                 std::span<double> moved) {
  const std::size_t nn = stabilityCount(n);
  double mean = 0.0, largest = 0.0;
  for (std::size_t i = 0; i < nn; ++i) mean += z[i] * plane[i];
  for (std::size_t i = 0; i < nn; ++i) {
    largest = std::max(largest, z[i] * std::fabs(plane[i] - mean));
  }
  if (!(largest > 0.0) || !std::isfinite(largest)) return zf;
  double sum = 0.0;
  for (std::size_t i = 0; i < nn; ++i) {
    moved[i] = z[i] * std::exp(side * kTwinReach * (plane[i] - mean) / largest);
    sum += moved[i];
  }
  for (std::size_t i = 0; i < nn; ++i) moved[i] /= sum;
  std::int32_t ist = 0;
  double zo = 0.0;
  STPHSG(n, kLnPhiOnly, side > 0.0 ? kVapourOnly : kLiquidOnly, ist, t, p, zo,
         std::span<const double>(moved.data(), nn), other, nullptr);
  return ist == 0 && std::fabs(zo - zf) > kDistinctDensity * std::max(zo, zf) ? zo : zf;
}

// The split of a feed Z whose other root lies near its tangent plane (a nearly pure feed at
// its saturation, the twin of the answer check): from the other root at the feed's own
// composition (splitFromOtherRoot). Near its component's critical point such a feed has one
// root, while its vapour and liquid, within 0.002 of it in every mole fraction, lie on roots
// some 20 % apart in Z: there from the root of the feed moved a little towards a vapour, then
// towards a liquid (movedRoot), where that root's Z stands apart from the feed's; a feed of
// less than kNearlyPureFeed of every component only where the other root's phase lies within
// kTwinReach of it (a close-boiling pair near its critical point). PLANE holds ln phi of the
// feed's root (of Z ZF) on entry; the first split taken goes to ROWS and BETA.
bool twinRootSplit(std::int32_t n, double t, double p, std::span<const double> z, double zf,
                   std::span<double> plane, std::span<double> other, std::span<double> w,
                   std::span<double> lnphi, SplitRows& rows,
                   std::array<double, kSplitPhases>& beta) {
  const std::size_t nn = stabilityCount(n);
  std::int32_t ist = 0;
  double zo = 0.0;
  STPHSG(n, kLnPhiOnly, kLiquidOnly, ist, t, p, zo, z.first(nn), other, nullptr);
  if (ist == 0 && zo == zf) {
    STPHSG(n, kLnPhiOnly, kVapourOnly, ist, t, p, zo, z.first(nn), other, nullptr);
  }
  if (ist != 0) return false;
  if (zo != zf) return splitFromOtherRoot(n, t, p, z, plane, other, w, lnphi, rows, beta);
  const bool near = !(*std::max_element(z.begin(), z.begin() + static_cast<std::ptrdiff_t>(nn)) >=
                      kNearlyPureFeed);
  double volume = 0.0;
  if (near && !(eosVolumeOverCritical(n, z, t, p, volume) && volume > 1.0 / kNearCriticalVolume &&
                volume < kNearCriticalVolume)) {
    return false;
  }
  for (const double side : {1.0, -1.0}) {
    if (movedRoot(n, t, p, z, zf, plane, side, other, w) != zf &&
        splitFromOtherRoot(n, t, p, z, plane, other, w, lnphi, rows, beta, near)) {
      return true;
    }
  }
  return false;
}

// How the feed's curvature stands against kNearCritical.
enum class Curvature {
  Failed,    // an evaluation failed, or the sizes do not fit
  Definite,  // B - kNearCritical I is positive definite: no critical point near
  Near,      // the least eigenvalue of B lies below kNearCritical
};

// The feed Z's stability matrix against kNearCritical: PLANE (out) ln phi of the feed on its
// root of lower Gibbs energy (of Z ZF, out); where Near, DIRECTION (out) the least eigenvector
// of B as a move in mole numbers, dn_i = sqrt(z_i) u_i.
Curvature feedCurvature(std::int32_t n, double t, double p, std::span<const double> z,
                        double& zf, std::span<double> plane, std::span<double> direction) {
  const std::size_t nn = stabilityCount(n);
  // The feed's derivatives and its stability matrix; near a critical point only where
  // B - kNearCritical I is not positive definite.
  std::int32_t ist = 0;
  STPHSG(n, kWithDerivatives, kLowerGibbs, ist, t, p, zf, z.first(nn), plane, &STBPHS.liquid.m);
  if (ist != 0) return Curvature::Failed;
  ComponentMatrix &b = STBPHS.hessian, &scratch = STBPHS.shifted;
  stabilityMatrix(nn, z, STBPHS.liquid.m, b);
  if (positiveDefinite(nn, b, kNearCritical, scratch)) return Curvature::Definite;
  if (!(leastEigenvector(nn, b, scratch, direction) < kNearCritical)) return Curvature::Failed;
  for (std::size_t i = 0; i < nn; ++i) direction[i] *= std::sqrt(std::max(z[i], 0.0));
  return Curvature::Near;
}

// Whether a split of the feed Z starts either side of it (a single phase near its critical
// point, inside or beside the spinodal) or first as an incipient phase beside it (one phase of
// an answer of several: a near-critical pair merged into one phase lies mostly near one end of
// its tie line, just outside the spinodal, where the starts either side collapse onto the feed;
// merged nearer the middle, as the wet gas's pair of 0.475 and 0.475 of the feed beside water,
// it is split from the starts either side of it, which follow).
enum class AlongStarts { Centred, Incipient };

// The split of the feed Z along DIRECTION (feedCurvature's), converged by convergeSplit from
// each start of HOW in turn: Centred, the phases either side of the feed at each reach of
// kStartReach; Incipient, a phase of each share of kIncipientShares at each reach of
// kIncipientReach on either side of the feed beside the rest, then the Centred starts. PLANE
// holds ln phi of the feed on entry. The first split taken (splitTaken) goes to X, Y and FRAC.
bool splitAlong(std::int32_t n, double t, double p, std::span<const double> z,
                std::span<double> plane, std::span<const double> direction,
                std::span<double> lnphi, AlongStarts how, std::span<double> x,
                std::span<double> y, double& frac) {
  const std::size_t nn = stabilityCount(n);
  // The feed's tangent plane, ln x_i + ln phi_i (absent components never enter it).
  for (std::size_t i = 0; i < nn; ++i) plane[i] = z[i] > 0.0 ? std::log(z[i]) + plane[i] : 0.0;
  double largest = 0.0;
  for (std::size_t i = 0; i < nn; ++i) largest = std::max(largest, std::fabs(direction[i]));
  if (!(largest > 0.0)) return false;
  SplitRows& rows = splitRows();
  const auto taken = [&](double share) {
    std::array<double, kSplitPhases> beta{1.0 - share, share, 0.0};
    if (!(share > 0.0 && share < 1.0) || !convergeSplit(n, t, p, z.first(nn), 2, rows, beta) ||
        !splitTaken(n, t, p, rows, beta, plane, lnphi)) {
      return false;
    }
    std::copy_n(rows[0].begin(), nn, x.begin());
    std::copy_n(rows[1].begin(), nn, y.begin());
    frac = beta[1];
    return true;
  };
  const auto centred = [&] {
    return std::any_of(kStartReach.begin(), kStartReach.end(), [&](double reach) {
      return taken(startAlong(nn, z, direction, reach, rows));
    });
  };
  if (how == AlongStarts::Centred) return centred();
  return std::any_of(kIncipientShares.begin(), kIncipientShares.end(),
                     [&](double share) {
                       return std::any_of(
                           kIncipientReach.begin(), kIncipientReach.end(), [&](double reach) {
                             return taken(startBeside(nn, z, direction, reach, share, rows)) ||
                                    taken(startBeside(nn, z, direction, -reach, share, rows));
                           });
                     }) ||
         centred();
}

// Whether nearCriticalSplit and its kin may take N components and spans of these sizes.
bool splitFits(std::int32_t n, std::span<const double> z, std::span<double> x,
               std::span<double> y) {
  if (n < 2 || n > kStabilityComponents) return false;
  const std::size_t nn = stabilityCount(n);
  return z.size() >= nn && x.size() >= nn && y.size() >= nn;
}

}  // namespace

bool nearCriticalSplit(std::int32_t n, double t, double p, std::span<const double> z,
                       std::span<double> x, std::span<double> y, double& frac) {
  if (!splitFits(n, z, x, y)) return false;
  const std::size_t nn = stabilityCount(n);
  const services::WorkFrame<NearSplitWork> work;
  const std::span<double> plane(work->plane.data(), nn), direction(work->direction.data(), nn);
  const std::span<double> phaseLnphi(work->lnphi.data(), nn);
  double zf = 0.0;
  switch (feedCurvature(n, t, p, z, zf, plane, direction)) {
    case Curvature::Failed:
      return false;
    case Curvature::Near:
      return splitAlong(n, t, p, z, plane, direction, phaseLnphi, AlongStarts::Centred, x, y,
                        frac);
    case Curvature::Definite:
      break;
  }
  std::array<double, kSplitPhases> beta{};
  SplitRows& rows = splitRows();
  if (!twinRootSplit(n, t, p, z, zf, plane, std::span<double>(work->other.data(), nn), direction,
                     phaseLnphi, rows, beta)) {
    return false;
  }
  std::copy_n(rows[0].begin(), nn, x.begin());
  std::copy_n(rows[1].begin(), nn, y.begin());
  frac = beta[1];
  return true;
}

bool nearCriticalPhase(std::int32_t n, double t, double p, std::span<const double> z) {
  if (n < 2 || n > kStabilityComponents || z.size() < stabilityCount(n)) return false;
  const std::size_t nn = stabilityCount(n);
  const services::WorkFrame<NearSplitWork> work;
  double zf = 0.0;
  return feedCurvature(n, t, p, z, zf, std::span<double>(work->plane.data(), nn),
                       std::span<double>(work->direction.data(), nn)) == Curvature::Near;
}

bool nearCriticalPhaseSplit(std::int32_t n, double t, double p, std::span<const double> z,
                            std::span<double> x, std::span<double> y, double& frac) {
  if (!splitFits(n, z, x, y)) return false;
  const std::size_t nn = stabilityCount(n);
  const services::WorkFrame<NearSplitWork> work;
  const std::span<double> plane(work->plane.data(), nn), direction(work->direction.data(), nn);
  double zf = 0.0;
  return feedCurvature(n, t, p, z, zf, plane, direction) == Curvature::Near &&
         splitAlong(n, t, p, z, plane, direction, std::span<double>(work->lnphi.data(), nn),
                    AlongStarts::Incipient, x, y, frac);
}

bool trialSplit(std::int32_t n, double t, double p, std::span<const double> z,
                std::span<const double> trial, std::span<double> x, std::span<double> y,
                double& frac) {
  if (n < 2 || n > kStabilityComponents) return false;
  const std::size_t nn = stabilityCount(n);
  if (z.size() < nn || trial.size() < nn || x.size() < nn || y.size() < nn) return false;
  double apart = 0.0, sw = 0.0;
  for (std::size_t i = 0; i < nn; ++i) {
    if (!(std::isfinite(trial[i]) && trial[i] >= 0.0)) return false;
    if (z[i] > 0.0) sw += trial[i];
    apart = std::max(apart, std::fabs(trial[i] - z[i]));
  }
  if (!(sw > 0.0) || !(apart > kDistinctPhases)) return false;
  const services::WorkFrame<NearSplitWork> work;
  const std::span<double> plane(work->plane.data(), nn), w(work->other.data(), nn);
  // The trial on the feed's components, normalised.
  for (std::size_t i = 0; i < nn; ++i) w[i] = z[i] > 0.0 ? trial[i] / sw : 0.0;
  std::int32_t ist = 0;
  double zf = 0.0;
  STPHSG(n, kLnPhiOnly, kLowerGibbs, ist, t, p, zf, z.first(nn), plane, nullptr);
  if (ist != 0) return false;
  for (std::size_t i = 0; i < nn; ++i) plane[i] = z[i] > 0.0 ? std::log(z[i]) + plane[i] : 0.0;
  std::array<double, kSplitPhases> beta{};
  SplitRows& rows = splitRows();
  if (!splitBesidePhase(n, t, p, z, w, kTrialShares, plane,
                        std::span<double>(work->lnphi.data(), nn), rows, beta)) {
    return false;
  }
  std::copy_n(rows[0].begin(), nn, x.begin());
  std::copy_n(rows[1].begin(), nn, y.begin());
  frac = beta[1];
  return true;
}

}  // namespace multiphase
