// The trials the answer check minimises from, against the tangent plane of one phase: a table
// of (start, root) read in order, each start taken for every member it has (the two Wilson
// trials, each other phase, each component, each point of each tie line).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "flash/multiphase/answer_verdict.hpp"

namespace multiphase {

// The trace left on the other components of a nearly pure trial.
inline constexpr double kTrialTrace = 1.0e-3;
// The most the traces of a nearly pure trial hold together: with many components a trace of
// kTrialTrace on each would dilute the trial (a fifth of it beside 200 components) until it
// no longer starts near the pure phase it stands for (water beside a 120-component oil ran
// into the oil and the water phase went unseen), so each trace is this share over the others.
inline constexpr double kTrialTraces = 0.05;
// The points of a tie line to another phase that are tried (the share of the other phase).
inline constexpr std::array<double, 3> kTieLine{0.25, 0.5, 0.75};

// Where a trial starts.
enum class TrialStart {
  Wilson,      // the phase's composition times (member 0) and over (member 1) the Wilson K
  OtherPhase,  // the composition of another phase of the answer (member: the phase)
  NearlyPure,  // a component nearly pure (member: the component); from the first phase only
  TieLine,     // a point on the tie line to another phase (member: phase * 3 + point)
  Own,         // the phase's own composition (one member), for a first step on another root
};

// The root its first step is taken on: the root of lower Gibbs energy, the liquid-like root (a
// dense liquid of a light component below its critical temperature lies there where the root
// of lower Gibbs energy is the vapour's), or the vapour-like root (the vapour a liquid splits
// off next to its bubble point, where the starts on the root of lower Gibbs energy run into
// the liquid).
enum class TrialRoot { LowerGibbs, Liquid, Vapour };

struct TrialKind {
  TrialStart start;
  TrialRoot root;
};

// The order of the trials. A phase between two of the answer's (a second liquid under a
// vapour-liquid tie line) is found from the tie-line points; the starts on another root than
// the one of lower Gibbs energy come last.
inline constexpr std::array<TrialKind, 7> kTrialOrder{{
    {TrialStart::Wilson, TrialRoot::LowerGibbs},
    {TrialStart::OtherPhase, TrialRoot::LowerGibbs},
    {TrialStart::NearlyPure, TrialRoot::LowerGibbs},
    {TrialStart::TieLine, TrialRoot::LowerGibbs},
    {TrialStart::Wilson, TrialRoot::Liquid},
    {TrialStart::NearlyPure, TrialRoot::Liquid},
    {TrialStart::Own, TrialRoot::Vapour},
}};

// Wilson K-values of the problem's components at T (K) and P (kPa) into K; 1 where a constant
// is missing.
void wilsonKValues(std::size_t n, double t, double p, std::span<double> k);

// The trials of the phase SELF (reference composition REF, N components, Wilson K-values
// WILSON), one at a time in the order of kTrialOrder. Where the phases of the answer share one
// tangent plane (SHARED, bit q for phase q on it; 0 tests each phase alone), the trials of all
// of them are minimised against that plane once: the other phases' own compositions are left
// out (each lies on the plane), a tie line is walked from one end only, and the nearly pure
// starts are those of the first phase alone (FIRST). Other phases' compositions are taken on
// the basis that leaves out the component EXCLUDED.
class Trials {
 public:
  Trials(std::size_t n, std::span<const double> ref, std::span<const double> wilson,
         std::span<const AnswerPhase> phases, std::size_t self, std::int32_t excluded,
         std::uint32_t shared = 0, bool first = true)
      : n_(n),
        ref_(ref),
        wilson_(wilson),
        phases_(phases),
        self_(self),
        excluded_(excluded),
        shared_(shared),
        first_(first) {}

  // The next trial into W; false when none is left.
  bool next(std::span<double> w);

  // The root the trial last given takes its first step on.
  TrialRoot root() const { return root_; }

 private:
  // How many members the start S has.
  std::size_t members(TrialStart s) const;
  // Member M of the start S into W; false where it is not tried.
  bool start(TrialStart s, std::size_t m, std::span<double> w) const;
  // The trace of each other component in a nearly pure trial (kTrialTraces).
  double nearlyPureTrace() const;
  // Whether phase Q lies on the shared plane.
  bool tested(std::size_t q) const { return q < 32 && ((shared_ >> q) & 1U) != 0; }

  std::size_t n_;
  std::span<const double> ref_, wilson_;
  std::span<const AnswerPhase> phases_;
  std::size_t self_;
  std::int32_t excluded_;
  std::uint32_t shared_;
  bool first_;
  std::size_t row_ = 0;     // the row of kTrialOrder being read
  std::size_t member_ = 0;  // the next member of that row's start
  TrialRoot root_ = TrialRoot::LowerGibbs;
};

}  // namespace multiphase
