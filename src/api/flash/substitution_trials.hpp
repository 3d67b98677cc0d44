// The trial flashes of a saturation search held, for a scope, on the substitution flash, or on
// the phase-fraction search's own fixed-state flashes.
#pragma once

#include <cstdint>

#include "flash/algorithms.hpp"
#include "methods/methods.hpp"
#include "services/services.hpp"

namespace api_flash {

// The trial flashes of a search taken as switch 41 = 2 takes them, for the scope, where WANTED:
// the substitution flash, then the Newton flash, before the K-value loop. The positive flash
// (the thousands digit of switch 41) and the Gibbs route (switch 45) hand the trials of a
// held-fraction search to the K-value loop alone.
class ScopedSubstitutionTrials {
 public:
  explicit ScopedSubstitutionTrials(bool wanted)
      : wanted_(wanted), algorithm_(word(kAlgorithmSwitch)), forcing_(word(kForcingSwitch)) {
    if (!wanted_) return;
    word(kAlgorithmSwitch) = kSubstitutionRoute;
    word(kForcingSwitch) = 0;
  }
  ~ScopedSubstitutionTrials() {
    if (!wanted_) return;
    word(kAlgorithmSwitch) = algorithm_;
    word(kForcingSwitch) = forcing_;
  }
  ScopedSubstitutionTrials(const ScopedSubstitutionTrials&) = delete;
  ScopedSubstitutionTrials& operator=(const ScopedSubstitutionTrials&) = delete;

  // Whether the route of the current switches answers a search's trial flashes from the
  // K-value loop, where switch 41 = 2 answers them from the substitution flash: the positive
  // flash and the Gibbs route, which hand them to the loop alone, and the compare mode, which
  // answers with the loop's flash after the substitution flash's; in a set without
  // liquid-liquid K-values.
  static bool loopAloneOnRoute() {
    const std::int32_t algorithm = word(kAlgorithmSwitch);
    const bool positive = (algorithm / 1000) % 10 >= 1;
    return (positive || algorithm == kCompareRoute || word(kForcingSwitch) >= 1) &&
           !flash::hasCode(methods::MSPTRS.classes(kLiquidLiquidClass).code);
  }

 private:
  static constexpr int kAlgorithmSwitch = 41, kForcingSwitch = 45;
  static constexpr std::int32_t kSubstitutionRoute = 2, kCompareRoute = 3;
  static constexpr std::int32_t kLiquidLiquidClass = 2;
  static std::int32_t& word(int k) {
    return services::GDPOPT.words(services::kDiagnosticSwitchBase + k);
  }
  bool wanted_;
  std::int32_t algorithm_, forcing_;
};

// The phase-fraction search's own search for the scope (diagnostic switch 37): a flash at fixed
// T and P at each trial of the varied temperature or pressure, as the feed's phases come out of
// it, instead of the fixed-fraction Newton flashes, which follow the one incipient liquid their
// start K-values describe.
class ScopedOwnFractionSearch {
 public:
  ScopedOwnFractionSearch() : saved_(word()) { word() = 1; }
  ~ScopedOwnFractionSearch() { word() = saved_; }
  ScopedOwnFractionSearch(const ScopedOwnFractionSearch&) = delete;
  ScopedOwnFractionSearch& operator=(const ScopedOwnFractionSearch&) = delete;

 private:
  static std::int32_t& word() {
    constexpr int kOwnSearchSwitch = 37;
    return services::GDPOPT.words(services::kDiagnosticSwitchBase + kOwnSearchSwitch);
  }
  std::int32_t saved_;
};

}  // namespace api_flash
