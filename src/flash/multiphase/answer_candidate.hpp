// The candidate an answer's steps hand on to one another, and its one writer.
//
// The rule: what a step of the router's exit finds (a merge, a convergence, a settling, a split
// near a critical point, the Gibbs flash of the feed) is a candidate, handed from step to step
// and written into the flash's answer (the split state, X, Y, XK, the liquid shares and the
// kept liquids) once, by putCandidate, where the exit adopts it; a candidate that is refused
// is never written, and a refused answer leaves the caller's words as on entry. The steps that
// still act on the answer in place (the balance's refit of a flash's own answer, the free-water
// basis, the flash that answers a failed route, the names and the order of two liquids) are
// listed with their reasons in docs/flash-routes.md.
#pragma once

#include <array>
#include <span>

#include "flash/flash.hpp"
#include "flash/multiphase/gibbs_three_phase.hpp"
#include "flash/multiphase/stability.hpp"
#include "flash/multiphase/two_phase_convergence.hpp"

namespace multiphase {

// The words the Gibbs flash of the feed (FLASGB) reports beside its phases, where a candidate is
// that flash's answer (HELD): its start K-values STARTK (XK as its start K-value call or a
// stored estimate left them), the test's phases X and Y and K-values K over the components
// taking part (under a pair or the feed as one phase, which write over them), ZV and ZL as its
// start K-value call gave them, FWATER as its start left it (0, or a stored estimate's), GFLSH
// and GFLABS 0 and XKSTOR cleared. ONEPHASE where its answer is the feed as one phase (FLASVL
// names it; MPFRC1 = MPFRC2 = -1), held instead of a pair or three.
struct GibbsWords {
  std::array<double, kLda> startK, x, y, k;
  double zv = 0.0, zl = 0.0, fwater = 0.0;
  bool onePhase = false;
  bool held = false;
};

// Two phases (PAIR: a vapour and a liquid, or two liquids) or three (THREE: a vapour beside two
// liquids) of an answer not yet written, or the Gibbs flash's answer of the feed (GIBBS: its
// words, and its pair, its three phases or the feed as one phase). Three phases, where held,
// are the candidate; else the feed as one phase, where GIBBS holds it; else the pair, where
// held; else the candidate holds nothing.
struct AnswerCandidate {
  ConvergedPair pair;
  ConvergedThree three;
  GibbsWords gibbs;

  bool held() const { return pair.held || three.held || (gibbs.held && gibbs.onePhase); }
  void clear() {
    pair.held = false;
    three.held = false;
    gibbs.held = false;
    gibbs.onePhase = false;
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

// The candidate C written into A, the one writer of an answer the exit's steps hand on: the
// Gibbs flash's words where C holds them, then its three phases (putConvergedThree) where held,
// else the feed as one phase (FLASVL) where the Gibbs flash's answer is that, else its pair
// (putConvergedPair). False, A's words spent, where two liquids could not be kept (a pair
// K-value evaluation failed); true otherwise, also where C holds nothing (A as it was).
bool putCandidate(flash::IsothermalFlash& a, const AnswerCandidate& c);

}  // namespace multiphase
