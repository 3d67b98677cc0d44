// The answer check's verdict: whether the set can be judged at all, then, on the phases'
// planes (check_planes), their equilibrium with one another (phase_equilibrium_check) and the
// trials against the shared plane or each phase's own (trial_minimisation); the first
// refutation decides.
#include "flash/multiphase/answer_check.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "flash/multiphase/answer_check_state.hpp"
#include "flash/multiphase/answer_trials.hpp"
#include "flash/multiphase/check_planes.hpp"
#include "flash/multiphase/kept_resets.hpp"
#include "flash/multiphase/phase_equilibrium_check.hpp"
#include "flash/multiphase/stability.hpp"
#include "flash/multiphase/trial_minimisation.hpp"
#include "services/work_stack.hpp"

namespace multiphase {

namespace {

// The last check's verdict where it judged one phase alone on the equation's basis and let it
// stand (takeLonePhaseCheck); any other check forgets it.
struct LonePhaseCheck {
  bool held = false;
  std::int32_t n = 0;
  double t = 0.0, p = 0.0;
  std::array<double, kLda> x{};
  AnswerCheck check;
};
constinit LonePhaseCheck lonePhase;

// The judges a check runs through: the equation's own and, for a free-water answer, none in
// place (checkFreeWaterAnswer then runs the library's own, free_water_check.cpp).
constinit AnswerJudges judges{&judgeAnswer, nullptr};

// The trials of every phase on S's shared plane at once, against the lower envelope of their
// planes (mask: bit q for phase q). A trial below the envelope but above each phase's own
// plane proves nothing: S's verdict goes back to Stable (the spread kept) and each phase is
// then tested alone. Whether the shared trials settled the verdict.
bool sharedPlaneSettles(CheckState& s) {
  std::uint32_t mask = 0;
  for (std::size_t k = 0; k < s.planeCount; ++k) mask |= 1U << s.planes[k].index;
  const PlaneFinding f = testPlane(s, lowerEnvelope(s), 0, mask);
  if (f != PlaneFinding::Unproven) return true;
  const double spread = s.out.spread;
  s.out = AnswerCheck{};
  s.out.verdict = AnswerVerdict::Stable;
  s.out.spread = spread;
  return false;
}

// The phases beyond the planes S holds (more phases than kPlanePhases), each tested alone on
// a plane of its own, evaluated in the first plane's place.
void overflowTrials(CheckState& s) {
  std::size_t seen = 0;
  std::array<double, kLda> ref{};
  for (std::size_t ph = 0; ph < s.phases.size(); ++ph) {
    if (!(s.phases[ph].amount > 0.0) ||
        !checkReference(s.nn, s.phases[ph].x, ref, s.basis.excluded)) {
      continue;
    }
    if (seen++ < s.planeCount) continue;
    if (!evaluateLonePlane(s, s.planes[0], ph, ref)) {
      s.out.verdict = AnswerVerdict::Fault;
      return;
    }
    if (testPlane(s, s.planes[0].lnf, 0, 0) == PlaneFinding::Unstable) return;
  }
}

// The trials of S's answer, its planes prepared, in order: the phases' equilibrium with one
// another (offEquilibrium), the shared plane where the phases share one, each phase's own
// plane, and, where the phases outnumber the planes, the rest one at a time.
void runTrials(CheckState& s) {
  s.out.verdict = AnswerVerdict::Stable;
  if (offEquilibrium(s)) return;
  if (!s.overflow && sharesPlane(s) && sharedPlaneSettles(s)) return;
  for (std::size_t k = 0; k < s.planeCount; ++k) {
    if (testPlane(s, s.planes[k].lnf, k, 0) == PlaneFinding::Unstable) return;
  }
  if (s.overflow) overflowTrials(s);
}

}  // namespace

AnswerCheck judgeAnswer(std::int32_t n, double t, double p, std::span<const AnswerPhase> phases,
                        const AnswerBasis& basis) {
  AnswerCheck out;
  if (n < 1 || !answerCheckServes()) return out;
  if (n > kStabilityComponents) {  // more than a problem may hold: refuted, never untested
    out.verdict = AnswerVerdict::Fault;
    return out;
  }
  const bool freeWater = basis.vapourPressure > 0.0;
  if (!(std::isfinite(t) && t > 0.0 && std::isfinite(p) && p > 0.0) ||
      (freeWater && !(std::isfinite(basis.vapourPressure) && basis.vapourPressure <= p &&
                      basis.liquidShare > 0.0 && basis.liquidShare <= 1.0))) {
    out.verdict = AnswerVerdict::Fault;
    return out;
  }
  ++answerCheckCounters.checks;
  // The check runs the stability test's evaluations only (no K-value call, no property).
  const HeldBlockVouched onlyEvaluations;
  const services::WorkFrame<CheckArrays> arrays;
  CheckState s(n, t, p, phases, basis, out, *arrays);
  wilsonKValues(s.nn, t, p, s.wilsonK);
  if (!preparePlanes(s)) {
    out.verdict = AnswerVerdict::Fault;
    return out;
  }
  runTrials(s);
  return out;
}

AnswerCheck checkAnswer(std::int32_t n, double t, double p, std::span<const AnswerPhase> phases,
                        const AnswerBasis& basis) {
  AnswerCheck c = judges.phases(n, t, p, phases, basis);
  keepLonePhaseCheck(n, t, p, phases, basis, c);
  return c;
}

void keepLonePhaseCheck(std::int32_t n, double t, double p, std::span<const AnswerPhase> phases,
                        const AnswerBasis& basis, const AnswerCheck& c) {
  lonePhase.held = false;
  const AnswerPhase* only = nullptr;
  for (const AnswerPhase& ph : phases) {
    if (!(ph.amount > 0.0)) continue;
    if (only != nullptr) return;
    only = &ph;
  }
  const auto nn = static_cast<std::size_t>(n);
  if (only == nullptr || c.verdict != AnswerVerdict::Stable || basis.excluded != -1 ||
      basis.vapourPressure > 0.0 || n < 1 || nn > kLda || only->x.size() < nn) {
    return;
  }
  lonePhase.held = true;
  lonePhase.n = n;
  lonePhase.t = t;
  lonePhase.p = p;
  std::copy_n(only->x.begin(), nn, lonePhase.x.begin());
  lonePhase.check = c;
}

const AnswerCheck* takeLonePhaseCheck(std::int32_t n, double t, double p,
                                      std::span<const double> x) {
  const bool same = lonePhase.held && lonePhase.n == n && lonePhase.t == t && lonePhase.p == p &&
                    x.size() == static_cast<std::size_t>(n) &&
                    std::equal(x.begin(), x.end(), lonePhase.x.begin());
  lonePhase.held = false;
  return same ? &lonePhase.check : nullptr;
}

void kept_values::lonePhaseCheck() { lonePhase = LonePhaseCheck{}; }

const AnswerJudges& currentAnswerJudges() { return judges; }

ScopedAnswerJudges::ScopedAnswerJudges(const AnswerJudges& replacement) : previous_(judges) {
  judges = replacement;
}

ScopedAnswerJudges::~ScopedAnswerJudges() { judges = previous_; }

}  // namespace multiphase
