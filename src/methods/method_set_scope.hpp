// The one way to work under another method set for a while: a scoped object that notes the
// set current when it is made and makes that set current again when it goes out of scope.
// Included by methods.hpp.
#pragma once

#include <cstdint>

namespace methods {

// When a MethodSetScope puts the noted set back.
enum class RestoreRule : std::int32_t {
  Always,    // on every way out
  BySwitch,  // only while the problem's method-set restore switch (GPRTAB) is 1
};

// Notes the current method set of THCTL when made; when it goes out of scope, makes that set
// current again through FLMSET, which also refreshes the words the set's users change while
// they run (the K-value block words, the water words, the density cache), even when the set
// is still the current one. Nothing is put back when no set was current at the start (the
// current-set word below 1, as after the open) or when the rule is BySwitch and the switch
// is not 1; the switch is read on leaving.
//
// On a way out through an exception (a stop hook that throws) the set is put back too, and
// a failure of that switch is swallowed: the run has stopped already. On a normal way out a
// failure of the switch (a set that cannot be loaded) stops the run as FLMSET's own call
// would, so the destructor may throw when the stop hook throws.
class MethodSetScope {
 public:
  explicit MethodSetScope(RestoreRule rule = RestoreRule::Always);
  ~MethodSetScope() noexcept(false);
  MethodSetScope(const MethodSetScope&) = delete;
  MethodSetScope& operator=(const MethodSetScope&) = delete;

  // Makes method set SET current (FLMSET; below 1 the default set), discarding the option
  // digits FLMSET returns. Aborts: those of FLMSET.
  static void use(std::int32_t set);

  // The set current when the scope was made; below 1 when none was.
  std::int32_t noted() const { return noted_; }

 private:
  std::int32_t noted_;
  RestoreRule rule_;
  int exceptionsAtStart_;
};

}  // namespace methods
