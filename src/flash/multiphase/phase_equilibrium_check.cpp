// Whether the phases of an answer are at equilibrium with one another.
#include "flash/multiphase/phase_equilibrium_check.hpp"

#include <algorithm>
#include <cmath>

namespace multiphase {
namespace {

// The trial minimised from the phase W against the plane of the phase X, without stops; true
// (the verdict set) when it ends distinct from X, more than kOffEquilibrium below X's plane.
bool refuteFrom(CheckState& s, const PlanePhase& x, const PlanePhase& w) {
  const double lnp = std::log(s.p);
  for (std::size_t i = 0; i < s.nn; ++i) {
    s.trialPotentials[i] = x.ref[i] > 0.0 ? x.lnf[i] - lnp : kAbsentPotential;
    s.trial[i] = w.ref[i];
  }
  TrialStops none;
  std::int32_t istat = 0, iflag = 0;
  double tm = 0.0;
  const std::span<const double> ref(x.ref.data(), s.nn);
  ++answerCheckCounters.minimisations;
  if (STTPDM(s.n, kMinimiseFully, istat, iflag, s.t, s.p, s.trial, ref, s.trialPotentials, tm,
             none) == StabilityStatus::Fault ||
      iflag != 1 || !(tm < -kOffEquilibrium) || !checkNormalised(s.nn, s.trial, s.trialEnd) ||
      checkDistance(s.nn, s.trialEnd, ref) < kSamePhase) {
    return false;
  }
  s.out.verdict = AnswerVerdict::Unstable;
  s.out.phase = x.index;
  s.out.tm = tm;
  s.out.phaseZ = x.z;
  std::copy_n(s.trialEnd.begin(), s.nn, s.out.trial.begin());
  std::int32_t ist = 0;
  STPHSG(s.n, kLnPhiOnly, kLowerGibbs, ist, s.t, s.p, s.out.trialZ, s.trialEnd, s.lnphi, nullptr);
  return true;
}

}  // namespace

bool offEquilibrium(CheckState& s) {
  if (s.freeWater || s.overflow || s.planeCount < 2) return false;
  double worst = 0.0;
  std::size_t wa = 0, wb = 0;
  for (std::size_t a = 0; a < s.planeCount; ++a) {
    for (std::size_t b = a + 1; b < s.planeCount; ++b) {
      for (std::size_t i = 0; i < s.nn; ++i) {
        const double xa = s.planes[a].ref[i], xb = s.planes[b].ref[i];
        if (!(xa >= kEquilibriumTrace && xb >= kEquilibriumTrace) || xa > kBoundedRatio * xb ||
            xb > kBoundedRatio * xa) {
          continue;
        }
        const double spread = std::abs(s.planes[a].lnf[i] - s.planes[b].lnf[i]);
        if (!(spread <= worst)) {
          worst = spread;
          wa = a;
          wb = b;
        }
      }
    }
  }
  s.out.spread = worst;
  if (worst <= kEquilibriumSpread) return false;
  // The proof: a trial minimised from one phase that ends below the other's plane by more than
  // a converged answer leaves (the phase of the lesser amount is tried first).
  const bool aLess = s.phases[s.planes[wa].index].amount <= s.phases[s.planes[wb].index].amount;
  const PlanePhase& less = s.planes[aLess ? wa : wb];
  const PlanePhase& more = s.planes[aLess ? wb : wa];
  if (refuteFrom(s, less, more) || refuteFrom(s, more, less)) return true;
  // Fugacities this far apart come from no converged answer on the equation's roots of lower
  // Gibbs energy (a phase converged on its other root): the phase is refuted by them alone,
  // with the other phase as its trial.
  if (worst <= kApartSpread) return false;
  s.out.verdict = AnswerVerdict::Unstable;
  s.out.phase = less.index;
  s.out.tm = 0.0;
  s.out.phaseZ = less.z;
  s.out.trialZ = more.z;
  s.out.trial.fill(0.0);
  std::copy_n(more.ref.begin(), s.nn, s.out.trial.begin());
  return true;
}

}  // namespace multiphase
