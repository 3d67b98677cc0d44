// The tests' judge of a flash answer, independent of the library: is it a stable equilibrium of
// the test's own long-double equation, and if not, which phase does it lack? Each phase of the
// answer (the feed itself for a one-phase answer) is tested by the minimisation of the reduced
// tangent-plane distance
//   tpd(w) = sum_i w_i (ln w_i + ln phi_i(w) - ln x_i - ln phi_i(x))
// over trial phases W: from the Wilson estimates either way, each component nearly pure, the
// answer's phases, each descended by successive substitution on the root of least Gibbs energy
// and again held to the vapour root and to the liquid root (a dense trial that the free descent
// carries to the vapour root can be a phase of its own), and from points of a grid (the whole
// composition triangle for three components or fewer, lines from X towards each pure component
// and each trial beyond) and the lowest few of them descended. A distance below -kMissing at a
// trial away from every phase of the answer is a phase the answer lacks; near a phase of the
// answer the distance shows how well the answer converged (M. L. Michelsen, Fluid Phase Equilib.
// 9 (1982) 1).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/peng_robinson_reference.hpp"

namespace phase_judge {

using Real = long double;

// A distance below -kMissing at a trial more than kAway (largest mole-fraction difference) from
// every phase of the answer is a phase the answer lacks. Near a phase of the answer a distance
// below -kConverged is an answer not converged: the multiphase flashes stop at a relative K
// change of 1e-4, which leaves the fugacities of their phases up to about that apart.
inline constexpr Real kMissing = 1e-6L;
inline constexpr Real kConverged = 1e-4L;
inline constexpr Real kAway = 0.02L;
// Components of a phase below this share are left out of its test: the flashes bound their
// K-values, which holds a component the equation would put at 1e-28 in a liquid at 1e-15.
inline constexpr Real kTrace = 1e-12L;
// A one-phase answer is its feed, which no convergence leaves off: a distance below -kNearSplit
// at a trial within kAway of the feed is a split it lacks. Near a critical point of two phases
// the split of a tie line's midpoint 0.05 % below the critical pressure lies 0.006 in mole
// fraction to either side of the feed and lowers the Gibbs energy by some 1e-9 RT a mole
// (below kMissing); long-double rounding leaves a stable feed's least distance within 1e-17 of
// 0. (Away from the feed kMissing stands: a dew or bubble point found to its search's
// tolerance lies a little inside the boundary, its incipient phase 1e-10 to 1e-9 below the
// plane.)
inline constexpr Real kNearSplit = 1e-12L;
// An answer of several phases whose Gibbs energy lies more than this (G/RT per mole of feed)
// above the feed's tangent plane is no equilibrium: the feed as one phase is lower. A split
// converged to 1e-7 in ln f and balanced to 1e-6 misses its own energy by far less.
inline constexpr Real kAboveFeed = 1e-10L;

// ln(phi_i) of a trial phase of composition W (normalised, absent components 0) on ROOT: 0 the
// root of least Gibbs energy, 1 the largest, 2 the smallest. A model on another basis may add a
// term common to every trial (ln P of a partial pressure).
using LnPhi = std::function<std::vector<Real>(const std::vector<Real>& w, int root)>;

// The least distances met: at a trial away from every phase of the answer (AT: that trial),
// and anywhere.
struct Least {
  Real away = 0.0L, anywhere = 0.0L;
  Real near = 0.0L;  // at a trial within kAway of a phase of the answer
  std::vector<Real> at;
};

// A stationary point of the tangent-plane distance of a phase X: the normalised composition W
// and the modified distance of the trial amounts W there,
//   tm(W) = 1 + sum_i W_i (ln W_i + ln phi_i(w) - ln x_i - ln phi_i(x) - 1),
// which is 1 - exp(-tpd) at a stationary point.
struct Stationary {
  std::vector<Real> w;
  Real tm = 0.0L;
  bool trivial = false;  // X itself: no mole fraction more than 1e-4 from it
};

// The tangent plane of the phase X (components below kTrace left out, the rest normalised).
class TangentPlane {
 public:
  // PHASES are the answer's phases, the judge's "away" measured from them. REFERENCE gives
  // ln phi of X itself (on the root of least Gibbs energy) where the model's basis differs for
  // it; LNPHI when empty.
  TangentPlane(LnPhi lnPhi, const std::vector<Real>& x, std::vector<std::vector<Real>> phases,
               const LnPhi& reference = {});
  TangentPlane(const pr_reference::Cubic& eos, const std::vector<Real>& x,
               std::vector<std::vector<Real>> phases);

  // The least distances from the trials STARTS and the answer's phases, each descended on the
  // root of least Gibbs energy and, with EVERYROOT, also held to either root; and from the grid.
  Least least(const std::vector<std::vector<Real>>& starts, bool everyRoot = true);
  // The same with the Wilson trials either way (on the equation's own plane) and each
  // component nearly pure (the others at 1e-4).
  Least least();

  // The stationary point that the minimisation of tm from the trial amounts START reaches
  // (components absent from X stay absent): 15 successive substitutions on the root of least
  // Gibbs energy, then quasi-Newton (BFGS) steps in alpha_i = 2 sqrt(W_i), in which the
  // gradient is sqrt(W_i) (ln W_i + ln phi_i(w) - ln x_i - ln phi_i(x)), with a backtracking
  // line search until no gradient component exceeds 1e-13 (M. L. Michelsen, Fluid Phase
  // Equilib. 9 (1982) 1, the variables alpha).
  Stationary stationary(std::vector<Real> start) const;

  const std::vector<Real>& x() const { return x_; }

 private:
  Real modifiedDistance(const std::vector<Real>& w, std::vector<Real>* gradient) const;
  Real quasiNewton(std::vector<Real>& w) const;
  bool restrict(std::vector<Real>& w) const;
  bool away(const std::vector<Real>& w) const;
  void lnPhiAt(const std::vector<Real>& w, int root, std::vector<Real>& out) const;
  Real tpd(const std::vector<Real>& w);
  Real record(const std::vector<Real>& w, const std::vector<Real>& lp);
  void descend(std::vector<Real> w, int root);

  LnPhi lnPhi_;
  const pr_reference::Cubic* eos_ = nullptr;
  std::vector<Real> x_, d_;
  // The searches' lists, kept from step to step (a trial, its ln phi on the root of least
  // Gibbs energy and on the root held, the next iterate).
  std::vector<Real> trial_, lpTrial_, lpLeast_, lpRoot_, next_;
  std::vector<std::vector<Real>> phases_;
  Least least_;
};

// One phase of an answer: its amount per mole of feed and its mole fractions.
struct Phase {
  Real amount = 0.0L;
  std::vector<Real> x;
};

// The judgement of an answer.
struct Verdict {
  std::size_t phases = 0;             // phases of the answer with an amount above 1e-12
  Real balance = 0.0L;                // largest |sum_k amount_k x_ik - z_i| over the components
  Real amounts = 0.0L;                // |sum_k amount_k - 1|
  Real away = 0.0L, anywhere = 0.0L;  // the least distances over every phase of the answer
  Real near = 0.0L;                   // the least within kAway of a phase of the answer
  std::vector<Real> missing;          // the trial of the least distance away, when a phase lacks
  // G/RT per mole of feed of the answer's phases over the feed's tangent plane at the feed
  // (the root of least Gibbs energy in each): sum_k amount_k tpd_feed(x_k). Below 0 for a
  // split that lowers the Gibbs energy; above it where the feed as one phase is lower.
  Real aboveFeed = 0.0L;

  // A phase the answer lacks: a trial away from every phase of the answer below -kMissing.
  bool lacksPhase() const { return away < -kMissing; }
  // A single phase returned for a feed that splits.
  bool singlePhaseOfUnstableFeed() const { return phases == 1 && lacksPhase(); }
  // A single phase returned for a feed with a split beside it of any size: near a critical
  // point of two phases (and, as the state maps still hold, beside a nearly pure component's
  // vapour pressure, where the other phase is the other root of nearly the feed's
  // composition). Held by the near-critical tests; not part of stable().
  bool missesNearSplit() const { return phases == 1 && near < -kNearSplit; }
  // Not converged: a distance below -kConverged near a phase of the answer.
  bool unconverged() const { return anywhere < -kConverged; }
  // Phases whose Gibbs energy is above the feed's as one phase: the split is no equilibrium
  // (a phase the trials cannot tell from its neighbour, or an unstable stationary split).
  bool aboveSinglePhase() const { return phases > 1 && aboveFeed > kAboveFeed; }
  bool stable() const { return !lacksPhase() && !unconverged() && !aboveSinglePhase(); }
  bool balanced(Real tolerance) const { return balance <= tolerance && amounts <= tolerance; }
  // What is wrong, for a failure message ("" when nothing).
  std::string faults(Real balanceTolerance) const;
};

// The largest |sum_k amount_k x_ik - z_i| of the answer PHASES over the components of feed Z
// (Z taken per mole).
Real balanceOff(const std::vector<Real>& z, const std::vector<Phase>& phases);

// The answer PHASES of feed Z judged on EOS: every phase against the tangent plane, the
// answer's Gibbs energy against the feed's as one phase, the balance.
Verdict judge(const pr_reference::Cubic& eos, const std::vector<Real>& z,
              const std::vector<Phase>& phases, bool everyRoot = true);

// Whether the feed Z is unstable on EOS: a trial below -TOLERANCE anywhere.
bool unstable(const pr_reference::Cubic& eos, const std::vector<Real>& z,
              Real tolerance = 1e-9L);

// PHASES as text: "amount ( x1 x2 ... ) " each.
std::string describe(const std::vector<Phase>& phases);

}  // namespace phase_judge
