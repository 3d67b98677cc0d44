// The frame of the two multiphase drivers: entry state, outer loop, solution, check, and the
// entry state given back on failure.
#include "flash/multiphase/multiphase_frame.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "flash/flash.hpp"
#include "flash/flash_state_scope.hpp"
#include "flash/multiphase/three_phase_flash.hpp"
#include "flash/work_area.hpp"
#include "services/services.hpp"

namespace multiphase {
namespace {

// While alive, the flash arguments' debug level is LEVEL; the caller's comes back at the end
// of the scope, also when a stop leaves the outer loop early.
class ScopedFrameDebugLevel {
 public:
  ScopedFrameDebugLevel(flash::IsothermalFlash& a, std::int32_t level) : a_(a), held_(a.IDEBUG) {
    a_.IDEBUG = level;
  }
  ~ScopedFrameDebugLevel() { a_.IDEBUG = held_; }
  ScopedFrameDebugLevel(const ScopedFrameDebugLevel&) = delete;
  ScopedFrameDebugLevel& operator=(const ScopedFrameDebugLevel&) = delete;

 private:
  flash::IsothermalFlash& a_;
  std::int32_t held_;
};

}  // namespace

bool finiteAnswer(const flash::IsothermalFlash& a) {
  const flash::SplitState& s = *a.state;
  if (!std::isfinite(s.FVAPOR + s.FLIQHC + s.FWATER + s.FTOTLQ)) return false;
  const std::size_t n = static_cast<std::size_t>(std::max(a.NCOMP, 0));
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(a.X[i]) || !std::isfinite(a.Y[i])) return false;
    if (a.Z[i] > 0.0 && !std::isfinite(a.XK[i])) return false;
  }
  return true;
}

std::span<const AnswerPhase> threePhaseAnswer(const flash::IsothermalFlash& a,
                                              std::array<AnswerPhase, 4>& out) {
  const std::size_t n = static_cast<std::size_t>(std::max(a.NCOMP, 0));
  std::size_t k = 0;
  out[k++] = {a.Y.first(n), a.state->FVAPOR};
  const double m1 = flash::MPFRC1(), m2 = flash::MPFRC2();
  if (m1 > 0.0 && m2 > 0.0) {
    const flash::LiquidLiquidArrays kept = flash::liquidLiquidArrays(n);
    out[k++] = {kept.FWX1.first(n), a.state->FLIQHC * m1};
    out[k++] = {kept.FWX2.first(n), a.state->FLIQHC * m2};
  } else {
    out[k++] = {a.X.first(n), a.state->FLIQHC};
  }
  return std::span<const AnswerPhase>(out.data(), k);
}

FramedResult runFramed(flash::IsothermalFlash& a,
                       void (*outer)(flash::IsothermalFlash&, std::int32_t&),
                       std::int32_t loopDebug, FramedDriver& driver, bool loopAnswers) {
  FramedResult r;
  // The state the caller handed in comes back where the flash fails (the split state whole: T
  // and P are the caller's and were not changed).
  flash::FlashStateScope entry(a, flash::kSplitPart | flash::kPhasesPart | flash::kSharesPart |
                                      flash::kKOptionPart | flash::kEstimatePart |
                                      flash::kDricePart);

  std::int32_t iigo = kOuterLoopNotSet;
  {
    const ScopedFrameDebugLevel loopLevel(a, loopDebug);
    outer(a, iigo);
  }
  if (iigo == kRanToEnd) {
    if (loopAnswers && a.IFFAIL == flash::kFlashSolved && finiteAnswer(a)) {
      // Converged first, so that the check judges the answer given.
      r.solved = driver.convergeLoopAnswer() && answerStands(driver.check(a));
      // An answer whose convergence fails, or that the check rejects: the driver's own solution
      // from the loop's K-values.
      if (!r.solved) {
        r.driverRan = true;
        a.IFFAIL = flash::kFlashSolved;
        r.solved = driver.solve();
      }
    }
  } else {
    r.driverRan = true;
    a.IFFAIL = flash::kFlashSolved;
    r.solved = driver.solve();
  }
  // The outer loop may have closed its last split by DRICE; an answer of the driver is not
  // that split (the general flash would rebuild its phases from the loop's liquid fraction).
  if (r.driverRan) flash::FLSTAT.closedByDrice() = 0;
  if (r.solved) {
    entry.keep();
    a.IFFAIL = flash::kFlashSolved;
    return r;
  }
  a.IFFAIL = flash::kFlashFailed;
  return r;
}

}  // namespace multiphase
