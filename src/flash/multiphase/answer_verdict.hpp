// What an answer check is handed and what it answers: the phases of an answer, the model it
// is judged by, the verdict, and the tolerances the check applies (answer_check.hpp runs the
// check). The files that hand phases to a check or read its verdict without running one
// include this header alone.
//
// Units: K, kPa; compositions are mole fractions; amounts are moles per mole of feed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "flash/multiphase/stability.hpp"

namespace multiphase {

// One phase of an answer: its mole fractions and its amount per mole of feed. A phase of
// amount 0 is not tested, but its composition is a trial for the others (a phase the flash
// dropped on its way). On the free-water basis (AnswerBasis) a phase is evaluated at its own
// PRESSURE with its own ROOT, and its hydrocarbons are diluted by its water, its dry SHARE
// (1 - water fraction); on the plain basis these are left at their defaults.
struct AnswerPhase {
  std::span<const double> x;
  double amount = 0.0;
  double pressure = 0.0;            // kPa; 0: the answer's P
  std::int32_t root = kLowerGibbs;  // kLiquidOnly, kVapourOnly or kLowerGibbs
  double share = 1.0;               // the dry share of the phase
};

// The model the check judges an answer by. The plain basis (the default): every phase and
// trial is the equation's at the answer's P, with the root of lower Gibbs energy. The
// free-water basis: the component EXCLUDED (the water, 0-based) is left out of every phase
// and trial (its phase is the model's pure water, judged apart); the fugacity of a
// hydrocarbon in a phase of water-free fractions x' and dry share s is
//   f_i = x'_i phi_i(x', P_x) s P,
// with P_x = s P for a vapour (the hydrocarbons' partial pressure beside the water vapour,
// vapour root) and P_x = P for a liquid (liquid root). A trial may be a vapour of dry share
// VAPOURPRESSURE / P or a liquid of dry share LIQUIDSHARE (the water a phase forming beside
// the answer would hold). The trials are minimised twice, at VAPOURPRESSURE and at P with the
// lower-Gibbs root (each bounds its kind of phase from below); where the two differ little
// (VAPOURPRESSURE within 1 % of P and LIQUIDSHARE above 0.99: phases that hold little water),
// once, at VAPOURPRESSURE against a plane lowered by -ln LIQUIDSHARE, which lies below both
// at every trial. The end of a trial counts as the model's vapour or liquid by the phases'
// identification from their water-free pseudo-critical constants (pseudoCriticalVapour):
//   tpd(w) = sum_i w_i (ln f_i(w) - ln f_i(x)).
// (Judged by its lesser distance instead, a dense gas would pass for a liquid holding more
// water than the gas, and the model's dilution alone would put it below the plane.)
struct AnswerBasis {
  std::int32_t excluded = -1;   // 0-based component left out of every phase; -1 none
  double vapourPressure = 0.0;  // kPa; above 0: the free-water basis
  double liquidShare = 1.0;     // the dry share of a trial liquid
};

enum class AnswerVerdict {
  Stable,    // no trial found a lower Gibbs energy
  Unstable,  // a trial proved a phase unstable: `phase`, `tm` and `trial` say which and how
  Untested,  // the set's K-values are not the test's equation of state: nothing can be said
  Fault,     // the test met a value that is not a number: the answer cannot be confirmed
};

struct AnswerCheck {
  AnswerVerdict verdict = AnswerVerdict::Untested;
  std::size_t phase = 0;             // the unstable phase, as an index of the phases given
  double tm = 0.0;                   // the least modified tangent-plane distance found
  double trialZ = 0.0;               // the trial's compressibility factor
  double phaseZ = 0.0;               // the unstable phase's compressibility factor
  bool waterSide = false;            // a free-water answer whose water the model refutes
  double spread = 0.0;               // the largest difference in ln f of a component between
                                     // two phases' planes (the plain basis), or 0
  std::array<double, kLda> trial{};  // the trial that proved it, as mole fractions; on a
                                     // stable verdict of the plain basis the end of least tm
                                     // below the plane (tm < 0), apart from every phase
};

// The check's tolerances, in the order the check applies them. Each says why it has its size.
//
// Phases whose ln f of a component they both hold differ by more than this may be off their
// equilibrium, and are tested for it: the loosest K-value tolerance of the routes (the
// default flash stops at a change of 1e-3 a pass; the three-phase flashes and the Gibbs
// minimisation converge to about 1e-7).
inline constexpr double kEquilibriumSpread = 1.0e-3;
// A component is compared between two phases only where it holds this much of both, and its
// share of one over the other lies inside kBoundedRatio: the flashes bound their K-values
// (1e-10 to 1e10), and a trace held at the bound is not at its equilibrium fraction, at no
// cost to the answer.
inline constexpr double kEquilibriumTrace = 1.0e-10;
inline constexpr double kBoundedRatio = 1.0e9;
// A trial from one phase of such an answer that ends this far below the other's tangent plane
// proves the answer off its equilibrium. The default flash stops at a K-value change of 1e-3 a
// pass, and near a phase boundary leaves a phase's trace of water up to 3e-3 off in ln f, its
// trial 1e-5 below the plane (a wet gas at 270 K, 769 kPa); an answer whose phase share is
// off in the fourth figure has a trial 1e-3 below it.
inline constexpr double kOffEquilibrium = 1.0e-4;
// Phases whose ln f of a component differ by more than this are refuted without a trial: the
// routes' converged answers keep them within 1e-2 (the answers of the state maps: none between
// 1e-2 and 0.1), a phase converged on its equation's other root puts them 0.1 and more apart.
inline constexpr double kApartSpread = 0.05;
// Phases whose ln f_i all agree to this share one tangent plane: an answer converged to its
// flash's tolerance. Their trials are minimised once, against the lower of their planes.
inline constexpr double kSharedPlane = 1.0e-4;
// The least modified tangent-plane distance that counts as instability, for a trial that ends
// distinct from every phase of the answer: a minimisation that ends on a phase of the answer
// leaves its distance within rounding of 0, and a descent below this is a phase of its own.
inline constexpr double kAnswerUnstable = -1.0e-7;
// A least trial of a feed that stands (kept in AnswerCheck::trial) this far below its tangent
// plane is a phase of a split the check could not prove: the distance, a sum over one phase, is
// resolved to some 1e-15. Such a split is sought from the trial by the callers that answer it.
inline constexpr double kShallowTrial = 1.0e-12;
// A trial this close to a phase (fractionDistance: the largest difference of a mole fraction,
// or a tenth of their sum) is that phase.
inline constexpr double kSamePhase = 1.0e-3;
// A trial that comes this close (fractionDistance) to a phase of the answer
// or to the converged end of an earlier trial of the same plane (a local minimum above it)
// is bound for it: it proves nothing more. A phase of the answer may be a saddle of the
// distance that trials pass close by on their way to a phase below the plane (a near-critical
// liquid at 340 K and 15 MPa of the water state map was missed with a reach of 0.005), so the
// reach is small.
inline constexpr double kBoundRadius = 0.002;
// On the free-water basis, the largest ln(P / P_v) and -ln s_L (the water of the answer's
// vapour and of its liquid) at which the vapour's and the liquid's trials are minimised as
// one (phases that hold little water: the two bounds differ by about 1 %).
inline constexpr double kKindsAlike = 1.0e-2;
// (The traces a phase's test leaves out, below 1e-12 of it: kTraceShare, check_fractions.hpp.)

// A counter of the checks made and of the tangent-plane minimisations they ran, for the
// benchmark's cost figures (answer_check.cpp; the check's steps count their minimisations).
struct AnswerCheckCounters {
  std::int64_t checks = 0;
  std::int64_t minimisations = 0;
};
extern AnswerCheckCounters answerCheckCounters;

// Whether a verdict lets the answer stand: stable, or a set the test cannot judge.
inline bool answerStands(const AnswerCheck& c) {
  return c.verdict == AnswerVerdict::Stable || c.verdict == AnswerVerdict::Untested;
}

}  // namespace multiphase
