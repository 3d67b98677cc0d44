// The flash's state saved and put back in one place.
#include "flash/flash_state_scope.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "flash/flash_state.hpp"
#include "flash/work_tables.hpp"
#include "methods/methods.hpp"
#include "services/work_stack.hpp"

namespace flash {
namespace {

// The arrays of A a part keeps, in a fixed order: the phases' rows first, then the work rows.
std::array<std::span<double>, 10> keptRows(IsothermalFlash& a) {
  // The order is a contract: row r sits at saved_ + r * words_ both when saving and restoring, and
  // X, Y and XK must stay the first three so that a phases-only save or restore can stop after
  // kPhaseRows.
  return {a.X, a.Y, a.XK, a.XSTOR, a.YSTOR, a.XKSTOR, a.DXNEW, a.DXOLD, a.DYNEW, a.DYOLD};
}

}  // namespace

SavedFlashState::SavedFlashState(IsothermalFlash& a, unsigned parts)
    : a_(a), parts_(parts) {
  if ((parts & kArgumentsPart) != 0) arguments_ = a;
  if ((parts & kSplitPart) != 0 && a.state != nullptr) split_ = *a.state;
  if ((parts & kSharesPart) != 0) {
    mpfrc1_ = MPFRC1();
    mpfrc2_ = MPFRC2();
  }
  // These few words are copied whatever PARTS says, so kxopt() is valid on every object; restore()
  // still writes back only those whose bit was asked for at the making.
  kxflag_ = a.KXFLAG;
  kxopt_ = a.KXOPT;
  initfl_ = a.INITFL;
  closedByDrice_ = FLSTAT.closedByDrice();
  ihvdat_ = FLSTAT.IHVDAT();
  jflnew_ = FLWKTB.JFLNEW;
  iseudl_ = methods::PMCTL2.ISEUDL;
  iseudv_ = methods::PMCTL2.ISEUDV;
  if ((parts & kWorkPart) != 0) {
    rows_ = kPhaseRows + kWorkRows;
  } else if ((parts & kPhasesPart) != 0) {
    rows_ = kPhaseRows;
  }
  // The 0 keeps negative counts from turning into a huge size. With NC = 5, NCOMP = 8 and
  // kWorkPart, 10 rows of 8 words make a frame of 80 doubles.
  words_ = static_cast<std::size_t>(std::max({a.NC, a.NCOMP, 0}));
  if (rows_ == 0 || words_ == 0) return;
  saved_ = static_cast<double*>(
      services::workStackTake(rows_ * words_ * sizeof(double), alignof(double)));
  const auto rows = keptRows(a);
  for (std::size_t r = 0; r < rows_; ++r) {
    // A row shorter than words_ leaves the tail of its slot unwritten; restore() applies the same
    // limit.
    const std::size_t n = std::min(words_, rows[r].size());
    std::copy_n(rows[r].begin(), n, saved_ + r * words_);
  }
}

SavedFlashState::~SavedFlashState() {
  // saved_ stays null when no rows or no words were kept, so there is no frame to give back.
  if (saved_ != nullptr) {
    services::workStackGive(saved_, rows_ * words_ * sizeof(double), alignof(double));
  }
}

void SavedFlashState::restore(unsigned parts) const {
  // A part not named at the making is dropped here: an object made with kWorkPart alone ignores
  // restore(kPhasesPart), although it holds those rows.
  const unsigned p = parts & parts_;
  IsothermalFlash& a = a_;
  // The scalar arguments first: the parts below put back their own words over them.
  if ((p & kArgumentsPart) != 0) a = arguments_;
  if ((p & kSplitPart) != 0 && a.state != nullptr) *a.state = split_;
  if ((p & kSharesPart) != 0) {
    MPFRC1() = mpfrc1_;
    MPFRC2() = mpfrc2_;
  }
  if ((p & kKOptionPart) != 0) a.KXOPT = kxopt_;
  if ((p & kStartPart) != 0) {
    a.KXFLAG = kxflag_;
    a.INITFL = initfl_;
  }
  if ((p & kDricePart) != 0) FLSTAT.closedByDrice() = closedByDrice_;
  if ((p & kEstimatePart) != 0) FLSTAT.IHVDAT() = ihvdat_;
  if ((p & kNewFlashPart) != 0) FLWKTB.JFLNEW = jflnew_;
  if ((p & kRootsPart) != 0) {
    methods::PMCTL2.ISEUDL = iseudl_;
    methods::PMCTL2.ISEUDV = iseudv_;
  }
  // Made with both array parts, rows_ is 10, and asking for kPhasesPart alone gives min(10, 3) = 3
  // rows.
  const std::size_t rows = (p & kWorkPart) != 0    ? rows_
                           : (p & kPhasesPart) != 0 ? std::min(rows_, kPhaseRows)
                                                    : 0;
  const auto kept = keptRows(a);
  for (std::size_t r = 0; r < rows; ++r) {
    const std::size_t n = std::min(words_, kept[r].size());
    std::copy_n(saved_ + r * words_, n, kept[r].begin());
  }
}

}  // namespace flash
