// MethodSetScope: the method set current at the start made current again on leaving.
#include "methods/method_set_scope.hpp"

#include <cstdint>
#include <exception>

#include "methods/methods.hpp"
#include "problem/problem.hpp"

namespace methods {

MethodSetScope::MethodSetScope(RestoreRule rule)
    : noted_(THCTL.currentSet), rule_(rule), exceptionsAtStart_(std::uncaught_exceptions()) {}

MethodSetScope::~MethodSetScope() noexcept(false) {
  if (noted_ < 1) return;
  if (rule_ == RestoreRule::BySwitch && problem::GPRTAB.methodSetRestore != 1) return;
  if (std::uncaught_exceptions() == exceptionsAtStart_) {
    use(noted_);
    return;
  }
  try {
    use(noted_);
  } catch (...) {
    // Only a stop hook that throws reaches here, and the run has stopped already.
  }
}

void MethodSetScope::use(std::int32_t set) {
  std::int32_t d3 = 0, d4 = 0, d5 = 0, ndig = 0;
  FLMSET(d3, d4, d5, ndig, set);
}

}  // namespace methods
