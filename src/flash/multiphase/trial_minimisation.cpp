// The answer check's trials minimised against one tangent plane.
#include "flash/multiphase/trial_minimisation.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "flash/multiphase/answer_trials.hpp"
#include "flash/multiphase/check_planes.hpp"
#include "flash/multiphase/gibbs_flash.hpp"

namespace multiphase {
namespace {

// Above this many components the first steps of trials that proved nothing are kept as
// passed points of the stops (keepLanding).
constexpr std::size_t kPassedPointComponents = 50;

// The free-water basis's distance of the trial W (normalised) from the phase of fugacities
// ln f = LNF: W as the model's liquid at P of dry share LIQUIDSHARE or as its vapour at PV,
// by the identification of a phase from its water-free pseudo-critical constants, a dense fluid
// a liquid (freeWaterTrialVapour); 0 when the evaluation gives no number.
double modelDistance(std::int32_t n, double t, double p, const AnswerBasis& basis,
                     std::span<const double> w, std::span<const double> lnf,
                     std::span<double> lnphi) {
  const std::size_t nn = checkCount(n);
  const bool liquid = !freeWaterTrialVapour(n, t, p, w);
  const double at = liquid ? p : basis.vapourPressure;
  const double term = std::log(liquid ? basis.liquidShare * p : basis.vapourPressure);
  std::int32_t ist = 0;
  double z = 0.0;
  STPHSG(n, kLnPhiOnly, liquid ? kLiquidOnly : kVapourOnly, ist, t, at, z, w, lnphi, nullptr);
  if (ist != 0) return 0.0;
  double tpd = 0.0;
  for (std::size_t i = 0; i < nn; ++i) {
    if (w[i] > 0.0) tpd += w[i] * (std::log(w[i]) + lnphi[i] + term - lnf[i]);
  }
  return std::isfinite(tpd) ? tpd : 0.0;
}

// Whether the trial W's lower-Gibbs root at P is the vapour's, with ln(phi) of its liquid-like
// root in LNPHI: both roots from one evaluation where one gives them (a mixture of one real
// root told from its cubic alone), else each alone. False where the lower-Gibbs root is the
// liquid's (or the only one) or a value the test uses came out not finite.
bool liquidRootOf(std::int32_t n, double t, double p, std::span<const double> w,
                  std::span<double> lnphi) {
  const std::size_t nn = checkCount(n);
  const auto finite = [nn](std::span<const double> v) {
    return std::all_of(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(nn),
                       [](double e) { return std::isfinite(e); });
  };
  std::array<double, kLda> lnphiV;  // written for the first N by the evaluation that uses it
  bool single = false;
  if (BothRoots r; phaseBothRoots(n, t, p, w, lnphiV, lnphi, r, single)) {
    // One real root: the lower-Gibbs root is the liquid-like root.
    if (single) return false;
    const double zg = r.liquid ? r.zl : r.zv;
    return std::isfinite(zg) && finite(r.liquid ? lnphi : lnphiV) && std::isfinite(r.zl) &&
           finite(lnphi) && r.zl != zg;
  }
  std::int32_t ist = 0;
  double zg = 0.0, zl = 0.0;
  STPHSG(n, kLnPhiOnly, kLowerGibbs, ist, t, p, zg, w, lnphi, nullptr);
  if (ist != 0) return false;
  STPHSG(n, kLnPhiOnly, kLiquidOnly, ist, t, p, zl, w, lnphi, nullptr);
  return ist == 0 && zl != zg;
}

// The first substitution step of the trial W taken on the liquid-like root at P, into W:
// w_i = exp(d_i - ln phi_i(w)). A dense phase of a light component (a methane-rich liquid
// below methane's critical temperature) lies on the liquid root of compositions whose root of
// lower Gibbs energy is the vapour's, and a trial of such a composition minimised on the
// lower-Gibbs root goes to the vapour. False where the trial's lower-Gibbs root is already the
// liquid's (the plain trial covers it) or the evaluation gives no number.
bool liquidRootStep(std::int32_t n, double t, double p, std::span<double> w,
                    std::span<const double> ref, std::span<const double> d,
                    std::span<double> lnphi) {
  const std::size_t nn = checkCount(n);
  if (!liquidRootOf(n, t, p, w, lnphi)) return false;
  for (std::size_t i = 0; i < nn; ++i) {
    w[i] = ref[i] > 0.0 ? std::exp(std::clamp(d[i] - lnphi[i], -300.0, 300.0)) : 0.0;
  }
  return std::all_of(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(nn),
                     [](double e) { return std::isfinite(e); });
}

// The first substitution step of the phase's own composition W taken on the vapour-like root
// at P, into W: w_i = exp(d_i - ln phi_i(w)), the vapour the equation's K-values put beside it.
// A liquid of a fluid that boils over a narrow range (near an azeotrope) splits off a vapour
// near its bubble point that differs little from it, and every start minimised on the root of
// lower Gibbs energy, the liquid's for most compositions, runs into the liquid or is taken for
// its trivial solution: ethane / carbon dioxide / propane 0.3 / 0.69 / 0.01 (k 0.13 of carbon
// dioxide with each) at 220 K and 785 kPa, 36 % vapour (tm -6.3e-3 at 0.353 / 0.645 / 0.002).
// Taken where that vapour lies within the reach of the minimisation's test for the trivial
// solution (kTrivialReach of W in the distance of square roots); farther off, the other
// starts reach it. False where W's root of lower Gibbs energy is the vapour-like one or the
// evaluation gives no number.
bool vapourRootStep(std::int32_t n, double t, double p, std::span<double> w,
                    std::span<const double> d, std::span<double> lnphi) {
  constexpr double kTrivialReach = 0.1;
  const std::size_t nn = checkCount(n);
  // Both roots from one evaluation where one gives them, else each alone.
  std::array<double, kLda> lnphiL;  // written for the first N by the evaluation
  bool single = false;
  if (BothRoots r; phaseBothRoots(n, t, p, w, lnphi, lnphiL, r, single)) {
    if (single || !r.liquid || !(r.zv > r.zl)) return false;
  } else {
    std::int32_t ist = 0;
    double zg = 0.0, zv = 0.0;
    STPHSG(n, kLnPhiOnly, kLowerGibbs, ist, t, p, zg, w, lnphi, nullptr);
    if (ist != 0) return false;
    STPHSG(n, kLnPhiOnly, kVapourOnly, ist, t, p, zv, w, lnphi, nullptr);
    if (ist != 0 || !(zv > zg)) return false;
  }
  double dist2 = 0.0;
  for (std::size_t i = 0; i < nn; ++i) {
    const double own = w[i];
    w[i] = own > 0.0 ? std::exp(std::clamp(d[i] - lnphi[i], -300.0, 300.0)) : 0.0;
    if (!std::isfinite(w[i])) return false;
    dist2 += w[i] + own - 2.0 * std::sqrt(w[i] * own);
  }
  return std::sqrt(std::abs(dist2)) < kTrivialReach;
}

// Whether a phase of S's answer stands on the vapour-like of its two roots (zOther is 0.0 for
// a phase of one root, which the start's step leaves alone).
bool holdsVapour(const CheckState& s) {
  for (std::size_t k = 0; k < s.planeCount; ++k) {
    if (s.planes[k].zOther > 0.0 && s.planes[k].z > s.planes[k].zOther) return true;
  }
  return false;
}

// On the free-water basis, whether the vapour's and the liquid's minimisations are one: the
// distance of the liquid kind (lower-Gibbs root at P, the trial diluted to the share s_L) and
// that of the vapour kind (lower-Gibbs root at the vapour pressure P_v <= P) differ, at every
// trial w, by
//   tpd_L(w) - tpd_V(w) = [g(w, P) + ln P] - [g(w, P_v) + ln P_v] + ln s_L,
// g = sum_i w_i ln phi_i. The bracket is the integral of Z dln P from P_v to P along the root
// of lower Gibbs energy, whose Gibbs energy never falls as P rises (its volume is positive):
// it lies between 0 and Z ln(P / P_v). So tpd_V + ln s_L lies below both kinds at every w,
// and above each by at most -ln s_L + Z ln(P / P_v): where both logarithms are within
// kKindsAlike (an answer whose phases hold little water), one minimisation of
// tpd_V + ln s_L from each start stands for both: every point either kind puts below the
// plane it puts there too, and a trial it proves below the plane is judged by the model's
// own distance (modelDistance) as before.
bool kindsAlike(const CheckState& s) {
  return s.freeWater && std::log(s.p / s.basis.vapourPressure) <= kKindsAlike &&
         -std::log(s.basis.liquidShare) <= kKindsAlike;
}

// Whether the trial start of mole fractions WF (from distanceFractions) lies within reach of a
// stop (a phase or an earlier end).
bool fractionsBoundForStop(const CheckState& s, std::span<const double> wf) {
  for (std::size_t k = 0; k < s.stops.count; ++k) {
    if (withinDistance(s.nn, wf, std::span<const double>(s.stops.x[k], s.nn), s.stops.radius)) {
      return true;
    }
  }
  for (std::size_t k = 0; k < s.stops.passedCount; ++k) {
    if (withinDistance(s.nn, wf, std::span<const double>(s.stops.passed[k], s.nn),
                       s.stops.radius)) {
      return true;
    }
  }
  return false;
}

// The same for the amounts W.
bool boundForStop(const CheckState& s, std::span<const double> w) {
  if (s.stops.count + s.stops.passedCount == 0) return false;
  std::array<double, kLda> wf;
  distanceFractions(s.nn, w, wf);
  return fractionsBoundForStop(s, wf);
}

// Whether the trial's end (s.trialEnd) is a phase apart from the phase REF and every phase of
// the answer.
bool distinctEnd(CheckState& s, std::span<const double> ref) {
  // An end as near a phase in composition is that phase, unless it lies on the other root of
  // a phase with a twin root.
  const std::span<const double> w(s.trialEnd.data(), s.nn);
  if (checkDistance(s.nn, s.trialEnd, ref) < kSamePhase && sameRootPhase(s, s.from->index, w)) {
    return false;
  }
  for (std::size_t q = 0; q < s.phases.size(); ++q) {
    const AnswerPhase& o = s.phases[q];
    if (!(o.amount > 0.0) || !basisNormalised(s.nn, o.x, s.otherPhase, s.basis.excluded)) {
      continue;
    }
    if (checkDistance(s.nn, s.otherPhase, s.trialEnd) < kSamePhase && sameRootPhase(s, q, w)) {
      return false;
    }
  }
  return true;
}

// The distance of the trial's end (s.trialEnd) from the own plane of the phase PH.
double sharedDistance(CheckState& s, const PlanePhase& ph) {
  if (s.freeWater) return modelDistance(s.n, s.t, s.p, s.basis, s.trialEnd, ph.lnf, s.lnphi);
  std::int32_t ist = 0;
  double z = 0.0;
  STPHSG(s.n, kLnPhiOnly, kLowerGibbs, ist, s.t, s.p, z, s.trialEnd, s.lnphi, nullptr);
  if (ist != 0) return 0.0;
  const double lnp = std::log(s.p);
  double tpd = 0.0;
  for (std::size_t i = 0; i < s.nn; ++i) {
    if (s.trialEnd[i] > 0.0) {
      tpd += s.trialEnd[i] * (std::log(s.trialEnd[i]) + s.lnphi[i] + lnp - ph.lnf[i]);
    }
  }
  return std::isfinite(tpd) ? tpd : 0.0;
}

// A distinct end of distance TM below the plane under test: on a phase's own plane, the proof
// of its instability; on the shared plane, of the first phase whose own plane it lies below.
PlaneFinding judgeEnd(CheckState& s, double tm, std::uint32_t shared) {
  const PlanePhase* proved = shared == 0 ? s.from : nullptr;
  if (shared != 0) {
    for (std::size_t k = 0; k < s.planeCount && proved == nullptr; ++k) {
      const double own = sharedDistance(s, s.planes[k]);
      if (own < kAnswerUnstable) {
        proved = &s.planes[k];
        tm = own;
      }
    }
    if (proved == nullptr) return PlaneFinding::Unproven;
  }
  s.out.verdict = AnswerVerdict::Unstable;
  s.out.phase = proved->index;
  s.out.tm = tm;
  s.out.phaseZ = proved->z;
  return PlaneFinding::Unstable;
}

// The terms of the kind KIND of trials of the plane under test: the pressure they are
// minimised at, and whether the free-water basis's kinds are minimised as one (kindsAlike).
struct KindTerms {
  double pressure = 0.0;
  bool merged = false;
};

// The potentials at the trials' pressure: d_i = ln f_i - (the trials' ln P term), for the kind's
// trials (at its pressure) and for the starts on the liquid root (at P, the liquid kind's: they
// are minimised at P alone), over the components of the phase REF.
KindTerms setPotentials(CheckState& s, std::span<const double> ref, std::size_t kind) {
  KindTerms k;
  k.merged = kindsAlike(s);
  k.pressure = s.freeWater && kind == 0 ? s.basis.vapourPressure : s.p;
  const double liquidTerm = s.freeWater ? std::log(s.basis.liquidShare * s.p) : std::log(s.p);
  double term = s.freeWater && kind == 1 ? liquidTerm : std::log(k.pressure);
  if (k.merged) term += std::log(s.basis.liquidShare);
  for (std::size_t i = 0; i < s.nn; ++i) {
    s.trialPotentials[i] = ref[i] > 0.0 ? s.planeLnf[i] - term : kAbsentPotential;
    s.liquidPotentials[i] = ref[i] > 0.0 ? s.planeLnf[i] - liquidTerm : kAbsentPotential;
  }
  return k;
}

// Whether the trial in s.trial, started near the phase REF itself or bound for a stop, proves
// nothing (its fractions formed once for every comparison).
bool startProvesNothing(CheckState& s, std::span<const double> ref) {
  distanceFractions(s.nn, s.trial, s.startFractions);
  return (fractionDistance(s.nn, s.startFractions, ref) < kSamePhase && !s.from->twin) ||
         fractionsBoundForStop(s, s.startFractions);
}

// A converged end (s.trial) away from every stop becomes a stop: later trials bound for it end
// there (not the end of a liquid-root start where the kinds are one, MERGEDLIQUID: it is the
// liquid kind's minimum).
void keepEnd(CheckState& s, bool mergedLiquid) {
  if (s.stops.converged && !mergedLiquid && checkNormalised(s.nn, s.trial, s.trialEnd) &&
      !boundForStop(s, s.trialEnd) && !nearTwin(s, s.trialEnd) &&
      s.stops.count < TrialStops::kMost) {
    std::array<double, kLda>& e = s.ends[s.stops.count];
    std::copy_n(s.trialEnd.begin(), s.nn, e.begin());
    s.stops.add(e.data());
  }
}

// A trial of the plain basis that converged below the plane but above the proof of instability
// (TM): the least such end apart from the answer's phases is kept in the verdict with its
// distance, a stable answer's shallowest descent (a split too shallow for the trials to prove
// may start from it).
void keepShallowEnd(CheckState& s, std::span<const double> ref, double tm) {
  if (s.freeWater || !(tm < s.out.tm) || !checkNormalised(s.nn, s.trial, s.trialEnd) ||
      !distinctEnd(s, ref)) {
    return;
  }
  s.out.tm = tm;
  std::copy_n(s.trialEnd.begin(), s.nn, s.out.trial.begin());
}

// The first step of a trial that ended proving nothing (s.landing; converged, near its phase or
// bound for a stop, not one that ran out of iterations) becomes a passed point of the
// stops: a later trial that comes within reach of it is on its path (a substitution step
// depends on the mole fractions alone) and bound for the same end. Not where it is already
// bound for a stop, beside a twin phase, or from a liquid-root start on the free-water basis
// (LIQUIDMAP: minimised with other potentials than the kind's other trials).
void keepLanding(CheckState& s, bool liquidMap) {
  if (liquidMap || s.stops.passedCount >= TrialStops::kMost ||
      fractionsBoundForStop(s, s.landing) || nearTwin(s, s.landing)) {
    return;
  }
  std::array<double, kLda>& e = s.passed[s.stops.passedCount];
  std::copy_n(s.landing.begin(), s.nn, e.begin());
  s.stops.addPassed(e.data());
}

// The trial proved below the plane, minimised to its end at PW with the potentials D, to see
// where it lies: its distance TM (out) from the plane. False where the end proves nothing (a
// fault, a stop, or an end on a phase of the answer, which shows only how closely the answer
// was converged). MERGEDVAPOUR: a trial of the kinds minimised as one, not a liquid-root start.
bool endBelow(CheckState& s, std::span<const double> ref, std::span<const double> d, double pw,
              bool mergedVapour, double& tm) {
  std::int32_t istat = 0, iflag = 0;
  ++answerCheckCounters.minimisations;
  if (STTPDM(s.n, kMinimiseFully, istat, iflag, s.t, pw, s.trial, ref, d, tm, s.stops) ==
          StabilityStatus::Fault ||
      istat == 3 || !checkNormalised(s.nn, s.trial, s.trialEnd)) {
    return false;
  }
  if (!distinctEnd(s, ref)) return false;
  // On the free-water basis the end is judged as the model's liquid or vapour.
  if (s.freeWater) tm = modelDistance(s.n, s.t, s.p, s.basis, s.trialEnd, s.planeLnf, s.lnphi);
  if (!mergedVapour || tm < kAnswerUnstable) return true;
  // Below the plane of the kinds as one, not below the model's: the liquid kind's own minimum
  // from there (the kinds' minima differ by no more than the kinds do).
  ++answerCheckCounters.minimisations;
  if (STTPDM(s.n, kMinimiseFully, istat, iflag, s.t, s.p, s.trial, ref, s.liquidPotentials, tm,
             s.stops) == StabilityStatus::Fault ||
      istat == 3 || !checkNormalised(s.nn, s.trial, s.trialEnd) || !distinctEnd(s, ref)) {
    return false;
  }
  tm = modelDistance(s.n, s.t, s.p, s.basis, s.trialEnd, s.planeLnf, s.lnphi);
  return true;
}

// The components the phase of plane P holds.
std::size_t componentsHeld(const CheckState& s, const PlanePhase& p) {
  std::size_t held = 0;
  for (std::size_t i = 0; i < s.nn; ++i) {
    if (p.ref[i] > 0.0) ++held;
  }
  return held;
}

// The phase of the shared plane that holds the most components (the first of those that hold
// as many): its trials carry the nearly pure starts of every phase on the plane. A trial keeps
// absent the components its phase lacks, so that from a water-rich liquid holding a
// hydrocarbon at a trace held out of its test, no nearly pure start could reach a gas rich in
// another component beside that hydrocarbon: the Gibbs flash let stand a dense
// nitrogen / n-butane phase beside water (280 K, 30,000 kPa) that splits off a vapour of 92 %
// nitrogen.
std::size_t widestPlane(const CheckState& s) {
  std::size_t widest = 0, most = 0;
  for (std::size_t k = 0; k < s.planeCount; ++k) {
    const std::size_t held = componentsHeld(s, s.planes[k]);
    if (held > most) {
      most = held;
      widest = k;
    }
  }
  return widest;
}

PlaneFinding trialsOf(CheckState& s, std::size_t self, std::uint32_t shared, bool first,
                      std::size_t kind) {
  s.from = &s.planes[self];
  const std::span<const double> ref(s.from->ref.data(), s.nn);
  const KindTerms k = setPotentials(s, ref, kind);
  // The components of REF, as every minimisation against it tests them, formed once.
  s.fromPresent = presenceOf(s.n, ref);
  s.stops.present = &s.fromPresent;
  Trials trials(s.nn, ref, s.wilsonK, s.phases, s.from->index, s.basis.excluded, shared, first);
  // The ends of a phase that lacks components others on the shared plane hold lie in its
  // narrower space: no stop for the trials of the wider phases, which they would end short.
  const bool narrower =
      shared != 0 && componentsHeld(s, *s.from) < componentsHeld(s, s.planes[widestPlane(s)]);
  while (trials.next(s.trial)) {
    // The liquid-root starts run with the liquid kind: at P, once (merged), or with it.
    const bool liquid = trials.root() == TrialRoot::Liquid;
    if (liquid && ((k.pressure != s.p && !k.merged) ||
                   !liquidRootStep(s.n, s.t, s.p, s.trial, ref, s.liquidPotentials, s.lnphi))) {
      continue;
    }
    // The own composition's vapour-root start: on the plain basis, for an answer of one phase
    // that is no vapour (the phases of a split are stops of every trial).
    if (trials.root() == TrialRoot::Vapour &&
        (s.freeWater || s.planeCount > 1 || holdsVapour(s) ||
         !vapourRootStep(s.n, s.t, s.p, s.trial, s.trialPotentials, s.lnphi))) {
      continue;
    }
    const double pw = liquid ? s.p : k.pressure;
    const std::span<const double> d(liquid ? s.liquidPotentials.data() : s.trialPotentials.data(),
                                    s.nn);
    if (startProvesNothing(s, ref)) continue;
    std::int32_t istat = 0, iflag = 0;
    double tm = 0.0;
    ++answerCheckCounters.minimisations;
    // The trial's first step, kept below where the trial proves nothing (many components
    // only: with few, a phase evaluation costs less than the bookkeeping of the points).
    std::fill_n(s.landing.begin(), s.nn, 0.0);
    if (s.nn > kPassedPointComponents) s.stops.landing = s.landing.data();
    const StabilityStatus status =
        STTPDM(s.n, kStopWhenUnstable, istat, iflag, s.t, pw, s.trial, ref, d, tm, s.stops);
    s.stops.landing = nullptr;
    // A trial that met a value out of range proves nothing; the others still can. One bound
    // for a phase of the answer, an earlier end or an earlier trial's path proves nothing new.
    if (status == StabilityStatus::Fault) continue;
    const bool landed =
        std::any_of(s.landing.begin(), s.landing.begin() + s.nn, [](double e) { return e > 0.0; });
    if (istat == 3 || iflag != 1) {
      if (istat == 2) keepShallowEnd(s, ref, tm);
      if (istat != 3 && !narrower) keepEnd(s, k.merged && liquid);
      if (!narrower && landed && (istat == 2 || istat == 3)) {
        keepLanding(s, liquid && s.freeWater);
      }
      continue;
    }
    if (!endBelow(s, ref, d, pw, k.merged && !liquid, tm)) continue;
    const PlaneFinding f = tm < kAnswerUnstable ? judgeEnd(s, tm, shared) : PlaneFinding::None;
    if (f != PlaneFinding::None) {
      if (f == PlaneFinding::Unstable) {
        std::int32_t ist = 0;
        std::copy_n(s.trialEnd.begin(), s.nn, s.out.trial.begin());
        STPHSG(s.n, kLnPhiOnly, kLowerGibbs, ist, s.t, pw, s.out.trialZ, s.trialEnd, s.lnphi,
               nullptr);
      }
      return f;
    }
    // The least end above the threshold is kept with its distance: a stable verdict's
    // shallowest descent, a start for a split the trials could not prove.
    if (tm < s.out.tm) {
      s.out.tm = tm;
      std::copy_n(s.trialEnd.begin(), s.nn, s.out.trial.begin());
    }
  }
  return PlaneFinding::None;
}

}  // namespace

PlaneFinding testPlane(CheckState& s, const std::array<double, kLda>& lnf, std::size_t self,
                       std::uint32_t shared) {
  std::copy_n(lnf.begin(), s.nn, s.planeLnf.begin());
  // The kinds of minimisation: the answer's P on the plain basis; on the free-water basis a
  // vapour's and a liquid's, or the two as one where they differ little (kindsAlike).
  const std::size_t kinds = s.freeWater && !kindsAlike(s) ? 2 : 1;
  for (std::size_t kind = 0; kind < kinds; ++kind) {
    // The stops: every tested phase, then the ends of this plane's trials as they come.
    s.stops = TrialStops{};
    s.stops.radius = kBoundRadius;
    for (std::size_t k = 0; k < s.planeCount; ++k) {
      if (!s.planes[k].twin) s.stops.add(s.planes[k].ref.data());
    }
    if (shared == 0) {
      const PlaneFinding f = trialsOf(s, self, 0, true, kind);
      if (f != PlaneFinding::None) return f;
      continue;
    }
    const std::size_t widest = widestPlane(s);
    for (std::size_t k = 0; k < s.planeCount; ++k) {
      const PlaneFinding f = trialsOf(s, k, shared, k == widest, kind);
      if (f != PlaneFinding::None) return f;
    }
  }
  return PlaneFinding::None;
}

}  // namespace multiphase
