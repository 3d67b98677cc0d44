// The candidate an answer's steps hand on to one another, and its one writer: a step that
// converges, merges, settles or splits an answer leaves its phases here instead of writing
// them into the flash's answer, and the step that ends the chain writes them once, where the
// answer is adopted. A candidate that is refused is never written.
#pragma once

#include <array>
#include <span>

#include "flash/flash.hpp"
#include "flash/multiphase/gibbs_three_phase.hpp"
#include "flash/multiphase/two_phase_convergence.hpp"

namespace multiphase {

// Two phases (PAIR: a vapour and a liquid, or two liquids) or three (THREE: a vapour beside two
// liquids) of an answer not yet written. Three phases, where held, are the candidate; else the
// pair, where held; else the candidate holds nothing.
struct AnswerCandidate {
  ConvergedPair pair;
  ConvergedThree three;

  bool held() const { return pair.held || three.held; }
  void clear() {
    pair.held = false;
    three.held = false;
  }
};

// The vapour YV and the liquids X1 and X2 with the amounts per mole of feed AMOUNTS (vapour,
// liquid 1, liquid 2) into A as the three-phase flash reports them: FVAPOR the vapour's amount,
// FLIQHC = FTOTLQ the liquids', MPFRC1 and MPFRC2 the liquids' shares, the kept two-liquid
// arrays FWX1, FWX2, FWYV, FWK1, FWK2 (y / x of each liquid) and DCOEF = FWK2 / FWK1, Y the
// vapour, X the whole liquid, XK = Y / X.
void putThreePhases(flash::IsothermalFlash& a, std::span<const double> yv,
                    std::span<const double> x1, std::span<const double> x2,
                    const std::array<double, 3>& amounts);

// The converged phases THREE (HELD) written into A as the three-phase flash reports them
// (putThreePhases); nothing where THREE is not held.
void putConvergedThree(flash::IsothermalFlash& a, const ConvergedThree& three);

// The candidate C's phases (HELD: its three phases, else its pair) of the feed FEED (A's, or the
// copy it was split from; normalised here) at A's T and P converged in place to equal ln f
// within kSplitConverged (split_newton.hpp) over the components of the feed, by the Newton
// steps of convergeSplit; a candidate within it already is left as it is. Every settled split
// passes here before it is written: the feed split from the check's trial stops where its
// minimisation does, at 1e-7 in ln f, and near a critical point of the two phases that left
// the vapour of carbon dioxide with its impurities at 300 K and 7550.8 kPa at 0.010972915 of
// the feed where the equation gives 0.010971865. False, C then unspecified, where the steps
// cannot converge it (a phase lacking a component of the feed, a Hessian no shift makes
// positive definite, an evaluation that fails): such a candidate is never written. True where
// C holds nothing. Allocates nothing.
bool convergeCandidate(const flash::IsothermalFlash& a, std::span<const double> feed,
                       AnswerCandidate& c);

// The candidate C written into A: its three phases (putConvergedThree) where held, else its pair
// (putConvergedPair). False, A's words spent, where two liquids could not be kept (a pair
// K-value evaluation failed); true otherwise, also where C holds nothing (A as it was).
bool putCandidate(flash::IsothermalFlash& a, const AnswerCandidate& c);

}  // namespace multiphase
