// The verdicts of a flash call's checks on a method set, kept for the open problem.
#include "api/flash/set_verdicts.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "api/flash/flash_data_needs.hpp"
#include "api/flash/kept_resets.hpp"
#include "api/flash/property_bounds.hpp"
#include "api/flash/property_data_needs.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"

namespace api_flash {
namespace {

using SetClasses = std::array<methods::MethodClass, methods::kMethodClasses>;

// A set that passed the checks of refusedMethodSet in the open problem: its number, its
// classes as they were decoded then, and the verdict of plausibleFeedConstants on each
// component once it was asked for.
struct PassedSet {
  std::int32_t set = 0;
  SetClasses classes{};
  bool constantsTaken = false;
  std::vector<unsigned char> plausible;
};
std::vector<PassedSet> passedSets;

SetClasses currentClasses() {
  SetClasses c{};
  for (std::size_t k = 0; k < methods::kMethodClasses; ++k) c[k] = methods::MSPTRS.classes(k + 1);
  return c;
}

// Whether CLASSES are those of the current set.
bool currentClassesAre(const SetClasses& classes) {
  for (std::size_t k = 0; k < methods::kMethodClasses; ++k) {
    const methods::MethodClass& x = classes[k];
    const methods::MethodClass& y = methods::MSPTRS.classes(k + 1);
    if (x.code != y.code || x.optionWord != y.optionWord || x.integerWork != y.integerWork ||
        x.realWork != y.realWork || x.blockAddress != y.blockAddress ||
        x.blockLength != y.blockLength) {
      return false;
    }
  }
  return true;
}

// A set naming a user-added method in any slot is judged at every call: whether the host's
// routine serves a slot is its own answer, not the set's.
bool namesUserMethod() {
  for (std::size_t k = 1; k <= methods::kMethodClasses; ++k) {
    const std::int32_t code = methods::MSPTRS.classes(k).code;
    if (code >= methods::kFirstUserMethod && code <= methods::kLastUserMethod) return true;
  }
  return false;
}

// The current set's entry among the passed sets, or null.
PassedSet* currentPassedSet() {
  const std::int32_t set = problem::THCTL.currentSet;
  for (PassedSet& p : passedSets) {
    if (p.set == set && currentClassesAre(p.classes)) return &p;
  }
  return nullptr;
}

}  // namespace

// Reset by every problem open (registered by the layer's install, kept_resets.hpp).
void kept_values::setVerdicts() { passedSets.clear(); }

bool refusedMethodSet() {
  if (currentPassedSet() != nullptr) return false;
  // A method set whose routes read a correlation set the problem lacks cannot flash: the
  // correlation routine would end the host process on finding it missing.
  if (const std::int32_t missing = missingFlashData(); missing != 0) {
    sayRefused("THE METHOD SET READS CORRELATION TYPE " + std::to_string(missing) +
               ", WHICH THE PROBLEM DOES NOT HOLD: THE METHOD SET IS REFUSED");
    return true;
  }
  // Nor can one with a method that has no route (a placeholder routine, a liquid-liquid
  // method without a fugacity route): its first call ends the run. Nor one whose enthalpy,
  // density or entropy method reads a block that does not hold its words for the
  // components: its first property call ends the run.
  if (methodWithoutRoute() || propertyMethodWithoutBlock()) return true;
  if (!namesUserMethod()) {
    passedSets.push_back({problem::THCTL.currentSet, currentClasses(), false, {}});
  }
  return false;
}

bool methodSetPassed() { return currentPassedSet() != nullptr; }

bool plausibleFeedConstants(std::span<const float> amounts) {
  PassedSet* p = currentPassedSet();
  if (p == nullptr) return plausibleComponentConstants(amounts) && plausibleCubicConstants(amounts);
  if (!p->constantsTaken || p->plausible.size() != amounts.size()) {
    p->plausible.assign(amounts.size(), 0);
    plausibleConstantsOfComponents(p->plausible);
    p->constantsTaken = true;
  }
  for (std::size_t k = 0; k < amounts.size(); ++k) {
    if (amounts[k] > 0.0F && p->plausible[k] == 0) return false;
  }
  return true;
}

}  // namespace api_flash
