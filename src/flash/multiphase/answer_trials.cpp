// The trials the answer check minimises from.
#include "flash/multiphase/answer_trials.hpp"

#include <algorithm>
#include <cmath>

#include "flash/multiphase/answer_verdict.hpp"
#include "flash/multiphase/check_fractions.hpp"
#include "flash/multiphase/kept_resets.hpp"
#include "problem/problem.hpp"
#include "thermo/pure/correlations.hpp"

namespace multiphase {
namespace {

// Wilson's estimate: ln K = ln(Pc/P) + 5.373 (1 + omega)(1 - Tc/T) (G. M. Wilson, "A modified
// Redlich-Kwong equation of state", AIChE meeting, Cleveland, 1969).
constexpr double kWilsonSlope = 5.373;

}  // namespace

double Trials::nearlyPureTrace() const {
  // The two limits meet at 50 others (0.05 / 50 = 1e-3): up to 51 components each trace is
  // kTrialTrace, and with 121 it falls to 0.05 / 120, about 4.2e-4. The 1.0 for a lone component
  // avoids a division by zero.
  const double others = n_ > 1 ? static_cast<double>(n_ - 1) : 1.0;
  return std::min(kTrialTrace, kTrialTraces / others);
}

void wilsonKValues(std::size_t n, double t, double p, std::span<double> k) {
  using problem::ComponentReal;
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<std::int32_t>(i + 1);
    const double tc = pure::componentConstant(ComponentReal::CriticalTemperature, c);
    const double pc = pure::componentConstant(ComponentReal::CriticalPressure, c);
    const double w = pure::componentConstant(ComponentReal::AcentricFactor, c);
    const bool known = std::isfinite(tc) && tc > 0.0 && std::isfinite(pc) && pc > 0.0 &&
                       std::isfinite(w) && w > -1.0 && w < 5.0;
    const double lnk = known ? std::log(pc / p) + kWilsonSlope * (1.0 + w) * (1.0 - tc / t) : 0.0;
    // The clamp keeps K finite and above zero, since the second Wilson trial divides by it.
    k[i] = std::exp(std::clamp(lnk, -50.0, 50.0));
  }
}

bool Trials::next(std::span<double> w) {
  // The row and member persist between calls, so each call resumes where the last one stopped; the
  // member restarts at 0 only when the row advances.
  for (; row_ < kTrialOrder.size(); ++row_, member_ = 0) {
    const TrialKind& kind = kTrialOrder[row_];
    while (member_ < members(kind.start)) {
      // The member is advanced before its result is known, so a refused one is passed over and not
      // tried again.
      if (start(kind.start, member_++, w)) {
        root_ = kind.root;
        return true;
      }
    }
  }
  return false;
}

std::size_t Trials::members(TrialStart s) const {
  switch (s) {
    case TrialStart::Wilson:
      return 2;
    case TrialStart::OtherPhase:
      return phases_.size();
    case TrialStart::NearlyPure:
      return n_;
    case TrialStart::TieLine:
      return phases_.size() * kTieLine.size();
    case TrialStart::Own:
      return 1;
  }
  return 0;
}

bool Trials::start(TrialStart s, std::size_t m, std::span<double> w) const {
  switch (s) {
    case TrialStart::Wilson:
      for (std::size_t i = 0; i < n_; ++i)
        w[i] = m == 0 ? ref_[i] * wilson_[i] : ref_[i] / wilson_[i];
      return true;
    case TrialStart::OtherPhase:
      if (m == self_ || phases_[m].x.empty() || tested(m)) return false;
      return basisNormalised(n_, phases_[m].x, w, excluded_);
    case TrialStart::NearlyPure: {
      if (!first_ || !(ref_[m] > 0.0)) return false;
      const double trace = nearlyPureTrace();
      // A component absent from the reference stays at exactly zero.
      for (std::size_t i = 0; i < n_; ++i) w[i] = ref_[i] > 0.0 ? trace : 0.0;
      w[m] = 1.0;
      return true;
    }
    case TrialStart::TieLine: {
      // With three points a line, member 4 is phase 1 at its middle point, f = 0.5.
      const std::size_t other = m / kTieLine.size();
      // On a shared plane the lower-numbered phase walks the line: phase 0 walks to phase 1, and
      // phase 1 skips phase 0. The points 0.25, 0.5 and 0.75 are symmetric, so walking back would
      // repeat them.
      if (other == self_ || phases_[other].x.empty() || (other < self_ && tested(other))) {
        return false;
      }
      if (!basisNormalised(n_, phases_[other].x, w, excluded_)) return false;
      const double f = kTieLine[m % kTieLine.size()];
      // W holds the other phase's composition on entry and is overwritten in place by the mixture.
      for (std::size_t i = 0; i < n_; ++i) w[i] = (1.0 - f) * ref_[i] + f * w[i];
      return true;
    }
    case TrialStart::Own:
      std::copy_n(ref_.begin(), n_, w.begin());
      return true;
  }
  return false;
}

// The answer check's counters (answer_verdict.hpp), raised by the check and its trials.
AnswerCheckCounters answerCheckCounters;

void kept_values::answerCheck() { answerCheckCounters = {}; }

}  // namespace multiphase
