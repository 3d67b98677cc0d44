// What one answer check holds while it runs: the answer under check, the tangent planes of its
// phases, and the state of the trials minimised against the plane under test. One CheckState
// lives on the stack of judgeAnswer and is handed by reference to the check's steps
// (check_planes, phase_equilibrium_check, trial_minimisation); its component arrays (some
// 93 kB) are a frame of the work stack (services/work_stack.hpp), CheckArrays, that the check
// takes for its run.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "flash/multiphase/answer_verdict.hpp"
#include "flash/multiphase/check_fractions.hpp"
#include "flash/multiphase/stability.hpp"
#include "services/work_stack.hpp"

namespace multiphase {

// The potential of a component a phase does not hold.
inline constexpr double kAbsentPotential = -30.0;
// At most this many phases are tested against one shared plane (more: each alone).
inline constexpr std::size_t kPlanePhases = 8;
// One tested phase: its reference composition, ln f of each component and its Z. TWIN: the
// equation's other root at the phase's composition lies so near it in Gibbs energy that a
// phase on that root within a stop's reach may lie below the plane (a nearly pure feed at its
// saturation, whose equilibrium liquid differs from its vapour by less than the reach in
// composition); ZOTHER is that root's Z.
struct PlanePhase {
  std::array<double, kLda> ref, lnf;  // the first N held (CheckState clears them)
  double z = 0.0, zOther = 0.0;
  std::size_t index = 0;
  bool twin = false;
};

// What a plane's trials found.
enum class PlaneFinding {
  None,      // no trial below the plane
  Unstable,  // a trial proved a phase unstable (the verdict is set)
  Unproven,  // a trial below the shared plane lies below no phase's own plane
};

// The component arrays of one check, sized for the largest problem (CheckState below).
struct CheckArrays {
  std::array<PlanePhase, kPlanePhases> planes;
  std::array<double, kLda> planeLnf, trialPotentials, liquidPotentials;
  std::array<double, kLda> wilsonK, trial, trialEnd, startFractions, otherPhase, lnphi;
  std::array<std::array<double, kLda>, TrialStops::kMost> ends;
  std::array<std::array<double, kLda>, TrialStops::kMost> passed;
  std::array<double, kLda> landing;
  Presence fromPresent;
};

struct CheckState {
  CheckState(std::int32_t components, double temperature, double pressure,
             std::span<const AnswerPhase> answerPhases, const AnswerBasis& answerBasis,
             AnswerCheck& verdict, CheckArrays& arrays)
      : n(components),
        nn(checkCount(components)),
        t(temperature),
        p(pressure),
        phases(answerPhases),
        basis(answerBasis),
        freeWater(answerBasis.vapourPressure > 0.0),
        out(verdict),
        planes(arrays.planes),
        planeLnf(arrays.planeLnf),
        trialPotentials(arrays.trialPotentials),
        liquidPotentials(arrays.liquidPotentials),
        wilsonK(arrays.wilsonK),
        trial(arrays.trial),
        trialEnd(arrays.trialEnd),
        startFractions(arrays.startFractions),
        otherPhase(arrays.otherPhase),
        lnphi(arrays.lnphi),
        ends(arrays.ends),
        passed(arrays.passed),
        landing(arrays.landing),
        fromPresent(arrays.fromPresent) {
    clearHeldComponents();
  }

  // The answer under check (N components at T, P on BASIS) and the verdict it gets.
  const std::int32_t n;
  const std::size_t nn;  // N as a count (checkCount)
  const double t, p;
  const std::span<const AnswerPhase> phases;
  const AnswerBasis& basis;
  const bool freeWater;  // on the free-water basis
  AnswerCheck& out;

  // The component arrays below are sized for the largest problem and hold its first N entries
  // alone: those start at zero (clearHeldComponents), the rest is never read. Clearing every
  // entry would cost a check some 50 kB of stores whatever its N.

  // The tested phases' planes, in the order of the phases.
  std::array<PlanePhase, kPlanePhases>& planes;
  std::size_t planeCount = 0;
  bool overflow = false;  // more phases than the planes hold

  // The plane under test: its ln f, the potentials at the trials' pressure of the kind's
  // trials and of the starts on the liquid root, and the phase the trials start from.
  std::array<double, kLda>&planeLnf, &trialPotentials, &liquidPotentials;
  const PlanePhase* from = nullptr;

  // The trials: the Wilson K-values, the trial being minimised, its end normalised, its start
  // as mole fractions (distanceFractions), another phase's reference, and ln phi of the last
  // evaluation.
  std::array<double, kLda>&wilsonK, &trial, &trialEnd, &startFractions, &otherPhase, &lnphi;
  // The stops of the plane under test: the tested phases, then the converged ends of its
  // trials (held in ENDS) as they come.
  std::array<std::array<double, kLda>, TrialStops::kMost>& ends;
  // The first steps of its trials that proved nothing (the stops' passed points), and the
  // first step of the trial being minimised.
  std::array<std::array<double, kLda>, TrialStops::kMost>& passed;
  std::array<double, kLda>& landing;
  // The components of the phase whose trials are minimised (presenceOf its reference).
  Presence& fromPresent;
  TrialStops stops;

 private:
  // The first N entries of every component array set to zero.
  void clearHeldComponents() {
    const auto clear = [this](std::array<double, kLda>& v) { std::fill_n(v.begin(), nn, 0.0); };
    for (PlanePhase& pl : planes) {
      clear(pl.ref);
      clear(pl.lnf);
    }
    for (auto* v : {&planeLnf, &trialPotentials, &liquidPotentials, &wilsonK, &trial, &trialEnd,
                    &startFractions, &otherPhase, &lnphi, &landing}) {
      clear(*v);
    }
    for (std::array<double, kLda>& e : ends) clear(e);
    for (std::array<double, kLda>& e : passed) clear(e);
  }
};

}  // namespace multiphase
