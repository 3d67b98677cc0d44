// The flash's state saved and put back in one place: what a flash or a test of an answer may
// change in its caller's arguments and the flash's shared words, kept at one point and given
// back where the caller's answer must stand as it was (a refused answer, a failed trial, a
// test that only tells a reason).
#pragma once

#include <cstddef>
#include <cstdint>

#include "flash/flash_arguments.hpp"
#include "flash/split_state.hpp"

namespace flash {

// The parts of the state a SavedFlashState keeps (bits; any combination).
enum StatePart : unsigned {
  kSplitPart = 1U << 0,      // *a.state: T, P, GFLSH and the four fractions
  kPhasesPart = 1U << 1,     // X, Y and XK
  kWorkPart = 1U << 2,       // X, Y, XK and XSTOR, YSTOR, XKSTOR, DXNEW, DXOLD, DYNEW, DYOLD
  kSharesPart = 1U << 3,     // the liquid shares MPFRC1, MPFRC2
  kKOptionPart = 1U << 4,    // KXOPT
  kStartPart = 1U << 5,      // KXFLAG, INITFL
  kDricePart = 1U << 6,      // the mark that DRICE closed the split
  kEstimatePart = 1U << 7,   // IHVDAT, the state of the stored estimate
  kNewFlashPart = 1U << 8,   // JFLNEW
  kRootsPart = 1U << 9,      // the root-selection words ISEUDL, ISEUDV
  kArgumentsPart = 1U << 10  // every scalar argument of A (its arrays stay A's)
};

// The parts PARTS of A's state at the object's making. The arrays' first max(NC, NCOMP) words
// (at most each array's size) are kept in a frame of the work stack, so the object allocates
// nothing once the stack is warm and puts nothing large on the thread's stack; objects of this
// kind end in the reverse order of their making, as work frames do.
class SavedFlashState {
 public:
  SavedFlashState(IsothermalFlash& a, unsigned parts);
  ~SavedFlashState();
  SavedFlashState(const SavedFlashState&) = delete;
  SavedFlashState& operator=(const SavedFlashState&) = delete;

  // Puts back the saved parts among PARTS (all by default), as often as asked.
  void restore(unsigned parts = ~0U) const;

  // The saved split state and K-value options.
  const SplitState& split() const { return split_; }
  std::int32_t kxopt() const { return kxopt_; }

 private:
  static constexpr std::size_t kPhaseRows = 3, kWorkRows = 7;
  IsothermalFlash& a_;
  IsothermalFlash arguments_{};  // only with kArgumentsPart
  unsigned parts_;
  std::size_t words_ = 0;  // per array row
  std::size_t rows_ = 0;
  double* saved_ = nullptr;  // rows_ * words_ values in the work stack
  SplitState split_{};
  double mpfrc1_ = 0.0, mpfrc2_ = 0.0;
  std::int32_t kxflag_ = 0, kxopt_ = 0, initfl_ = 0;
  std::int32_t closedByDrice_ = 0, ihvdat_ = 0, jflnew_ = 0;
  std::int32_t iseudl_ = 0, iseudv_ = 0;
};

// A SavedFlashState that puts its parts back at the end of its scope, unless keep() was called:
// the state the scope ends on then stands.
class FlashStateScope {
 public:
  FlashStateScope(IsothermalFlash& a, unsigned parts) : saved_(a, parts) {}
  ~FlashStateScope() {
    if (!kept_) saved_.restore();
  }
  FlashStateScope(const FlashStateScope&) = delete;
  FlashStateScope& operator=(const FlashStateScope&) = delete;

  void keep() { kept_ = true; }
  const SavedFlashState& saved() const { return saved_; }

 private:
  SavedFlashState saved_;
  bool kept_ = false;
};

}  // namespace flash
