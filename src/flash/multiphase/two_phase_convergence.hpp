// A two-phase answer whose phases are not at equilibrium with each other, converged by the
// Gibbs minimisation before the router's check judges it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "flash/flash.hpp"
#include "flash/multiphase/answer_verdict.hpp"
#include "flash/multiphase/stability.hpp"
#include "services/work_stack.hpp"

namespace multiphase {

// A two-phase answer of A (a liquid X and a vapour Y, or liquids 1 and 2 in the kept
// two-liquid arrays; no free water) whose phases are not at equilibrium with one another (ln f
// of a component differs between them by more than kSplitConverged, 1e-10), converged to equal
// fugacities within it and handed on as a candidate (PAIR, below), each phase in the place it
// held (two liquids kept again by keepTwoLiquids when written). Phases further apart than 1e-5 in ln f, or whose phases, normalised, miss
// the feed's balance by more than 1e-7 (the caller gets each phase normalised: a split whose
// fraction was solved short of the K-values' own leaves phases that sum to 1 only within
// 1e-6), are first brought near by the Gibbs minimisation (SOLMIN) from their own amounts;
// the Newton steps of convergeSplit then take them to 1e-10 (from the answer where the
// minimisation fails). Near a critical point of the two phases, phases 3e-6 apart in ln f held
// amounts 0.49 from the equation's. The default flash stops on a relative change of its
// K-values, which leaves ln f up to 1e-3 apart; near a critical point of the mixture, where the
// Gibbs energy surface between the phases is flat, each phase's tangent plane then lies below
// the other phase and well beyond it, further than the check counts a trial's end as that
// phase (0.001). Failed, and the answer not to be taken, where the Newton steps do not converge
// (a split whose exact amounts need a phase below zero ends so). A converged split whose Gibbs
// energy is not below the feed's by kLowerSplit (1e-10 RT a mole) is a split only where its
// phases are distinct (mole fractions more than the check's radius of a phase apart) and it
// lies below the feed at all: a tiny phase, whose split lowers G by the square of its share
// (a vapour of 1e-5 of the acid gas at 245 K and 8276.28 kPa, kept as its flash left it,
// 1e-7 apart in ln f, held 1.33e-5 of the feed where the equation gives 1.10e-5). Any other is
// no split (OnePhase): phases 0.03 apart in ln f that converge onto the feed twice lie as
// close to its G. The answer is then to be judged as the feed alone, never as its own
// phases, which are not converged. Phases further apart than kApartSpread are left as they
// are (the check refutes them) unless only their traces (below) put them so far apart: those
// traces are settled first and the answer converged as with TRACES Settled, whatever the check
// would say of it as given. Allocates nothing.
enum class TwoPhaseConvergence {
  Unchanged,  // converged already, not a two-phase answer, or one the check refutes as it is
  Converged,  // the converged phases are in PAIR
  Failed,     // not converged: the answer is not to be taken
  OnePhase,   // converged onto no split below the feed: the answer is the feed alone (PAIR as
              // it was)
};
// With TRACES Settled, an answer whose phases agree but for traces (a component below 1e-10 of
// a phase, where the other holds more) at a bounded K-value first has each such trace set to
// the share at which its fugacity is the other phase's, and is then converged as above; one
// without such traces is left Unchanged. (Judged as answered, the plane of a phase holding
// n-decane at 1.6e-12 where 1e-21 is its equilibrium share lies above a hydrocarbon trial,
// which refutes an answer whose converged phases are stable.)
enum class TraceComponents { AsAnswered, Settled };
// Two phases handed on from step to step instead of being written into A: a converged, merged
// or settled pair of the exit's candidate. A vapour and a liquid: the liquid X and the vapour Y
// over A's components (normalised as the steps left them) and the vapour's share FRAC;
// CLEARSSHARES where the pair replaces an answer that may hold a liquid split (copies merged, a
// pair of three phases merged): its writing then clears the liquid shares too. Two liquids
// (TWOLIQUIDS): liquid 2 in X, liquid 1 in Y with its share FRAC of the liquid, and STARTK the
// K-values the vapour they would form is solved from when they are written (keepTwoLiquids).
// HELD where a step left such a pair. The step that ends the chain writes it once
// (putConvergedPair). Its arrays are not cleared: only HELD says what they hold.
struct ConvergedPair {
  std::array<double, kLda> x, y, startK;
  double frac = 0.0;
  bool clearsShares = false;
  bool twoLiquids = false;
  bool held = false;
};
// Converged phases are left in PAIR (Converged); A is never written (putConvergedPair writes
// the candidate where the caller adopts it). Where PAIR is held on entry, the convergence starts
// from it (a candidate of an earlier step) instead of A's answer, and a candidate that needs no
// converging stays in PAIR as it was.
TwoPhaseConvergence convergeTwoPhases(const flash::IsothermalFlash& a, TraceComponents traces,
                                      ConvergedPair& pair);

// The pair PAIR (HELD) written into A. A vapour and a liquid: the liquid in X, the vapour in Y,
// XK = Y/X (1 where X holds none), FVAPOR its share, FLIQHC = FTOTLQ the rest; MPFRC1 = MPFRC2 =
// -1 where CLEARSSHARES, else the liquid shares are left as they are (a vapour and liquid pair
// holds no liquid split), and the kept liquids are left as they are. Two liquids: the two-liquid
// answer (keepTwoLiquids from STARTK). False, A's words spent, where two liquids could not be
// kept (a pair K-value evaluation failed); true otherwise, also where nothing is held.
bool putConvergedPair(flash::IsothermalFlash& a, const ConvergedPair& pair);

// The two phases of A's answer as the convergence and the split's Gibbs test read them: the
// liquid (X) and the vapour (Y, share FVAPOR), or liquids 2 and 1 in the kept two-liquid arrays
// (the share of liquid 1 from MPFRC1 and MPFRC2) with no vapour. HELD false for any other
// answer: free water, a vapour beside two liquids, more than the test's components, or a
// share not strictly between 0 and 1.
struct HeldTwoPhases {
  bool held = false;
  bool twoLiquids = false;
  double beta = 0.0;  // the share of SECOND
  std::span<const double> first, second;
};
HeldTwoPhases heldTwoPhases(const flash::IsothermalFlash& a);
// The pair PAIR (over A's components) as heldTwoPhases would read it once written into A:
// HELD where PAIR is held and its share lies strictly between 0 and 1.
HeldTwoPhases heldTwoPhases(const flash::IsothermalFlash& a, const ConvergedPair& pair);

// The held two phases of A (heldTwoPhases) and A's feed, each normalised (checkNormalised),
// as the convergence and the split's Gibbs test start from them: the feed in Z, FIRST in X and
// SECOND in Y of a work frame taken for the object's life, beside two arrays of the frame for
// the caller's own work (WORK1, WORK2). HELD false, and no frame taken, where the answer holds
// no two phases or one of them cannot be normalised.
struct TwoPhaseArrays {
  std::array<double, kLda> z{}, x{}, y{}, work1{}, work2{}, startX{}, startY{};
};
class NormalisedTwoPhases {
 public:
  explicit NormalisedTwoPhases(const flash::IsothermalFlash& a);
  // The phases HELD (of A's answer, or a candidate for it) with A's feed.
  NormalisedTwoPhases(const flash::IsothermalFlash& a, const HeldTwoPhases& held);
  bool held() const { return frame_.has_value(); }
  // The frame's arrays; only while held().
  TwoPhaseArrays& arrays() const { return **frame_; }

  std::int32_t n = 0;  // A's component count
  std::size_t nn = 0;  // the same as a size
  double t = 0.0;      // the answer's temperature, K
  double p = 0.0;      // the answer's pressure, kPa
  bool twoLiquids = false;
  double beta = 0.0;  // the share of the second phase (Y)

 private:
  std::optional<services::WorkFrame<TwoPhaseArrays>> frame_;
};

}  // namespace multiphase
