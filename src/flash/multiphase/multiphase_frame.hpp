// The frame the vapour-liquid-liquid flash (FLAS3P) and the free-water flash (FLS3W1) both run
// in: the entry state kept, the outer K-value loop, the driver's own solution, the answer
// check, and the entry state given back on failure. Private to this layer.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "flash/algorithms.hpp"
#include "flash/flash.hpp"
#include "flash/multiphase/answer_check.hpp"

namespace multiphase {

// What the frame needs of a driver, and what every driver holds: the flash arguments, their
// component count and the warning level of the call.
class FramedDriver {
 public:
  virtual ~FramedDriver() = default;
  FramedDriver(const FramedDriver&) = delete;
  FramedDriver& operator=(const FramedDriver&) = delete;
  // The driver's own solution from the state the outer loop left; true only for an answer
  // that its check let stand.
  virtual bool solve() = 0;
  // The phases of the answer the flash arguments hold now, for the check of an answer the
  // outer loop left.
  virtual std::span<const AnswerPhase> phases() = 0;
  // The check of the answer the flash arguments hold now, on the driver's own model: the
  // equation's tangent-plane test of phases() unless the driver's model differs.
  virtual AnswerCheck check(const flash::IsothermalFlash& a) {
    return checkAnswer(a.NCOMP, a.state->T, a.state->P, phases());
  }
  // The outer loop's answer brought to the driver's own convergence before check() judges it;
  // false where that fails, and the driver then solves from the state the loop left.
  virtual bool convergeLoopAnswer() { return true; }

 protected:
  FramedDriver(flash::IsothermalFlash& a, std::int32_t level)
      : a_(a), n_(static_cast<std::size_t>(std::max(a.NCOMP, 0))), level_(level) {}

  flash::IsothermalFlash& a_;
  std::size_t n_;
  std::int32_t level_;
};

struct FramedResult {
  bool solved = false;
  bool driverRan = false;  // the driver's solution ran (its work arrays hold this flash's)
};

// The frame. OUTER is the outer loop (FLAS3B or FLS3W2), run at debug level LOOPDEBUG. When it
// hands the flash back the driver solves it. When it runs to its end: with LOOPANSWERS and a
// solved answer, the answer is converged (driver.convergeLoopAnswer) and checked (driver.check),
// and one the check rejects or whose convergence fails is solved again by the driver; without
// LOOPANSWERS (the free-water loop, whose end is no answer) the flash fails. Returns whether the
// flash is solved; otherwise IFFAIL is 1 and the split state, the liquid shares MPFRC1 and MPFRC2,
// the K-value option, the stored-estimate word, K-values and compositions are as they were on
// entry. An answer from fixed K-values (KXFLAG 1) is the caller's and is not checked.
FramedResult runFramed(flash::IsothermalFlash& a,
                       void (*outer)(flash::IsothermalFlash&, std::int32_t&),
                       std::int32_t loopDebug, FramedDriver& driver, bool loopAnswers);

// A driver's work arrays VALUES into the router's work arrays WORK, in the order of its slots
// (as many values as each holds).
template <const auto& Slots>
void handOverWork(const std::array<std::span<const double>, Slots.size()>& values,
                  const flash::MultiphaseWork<Slots>& work) {
  for (std::size_t k = 0; k < values.size(); ++k) {
    work.arrays[k].assign(values[k].first(std::min(values[k].size(), work.arrays[k].size())));
  }
}

// Whether a flash answer has finite fractions, compositions and K-values of present components.
bool finiteAnswer(const flash::IsothermalFlash& a);

// The phases of a vapour-liquid-liquid answer in A: the vapour, then the two liquids of the
// kept liquid-liquid arrays when both shares are positive, else the liquid X.
std::span<const AnswerPhase> threePhaseAnswer(const flash::IsothermalFlash& a,
                                              std::array<AnswerPhase, 4>& out);

}  // namespace multiphase
