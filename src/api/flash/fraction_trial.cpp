// The enthalpy trial of the vapour-fraction search and its K-value calls.
#include "api/flash/fraction_trial.hpp"

#include "api/flash/specified_state.hpp"
#include "flash/flash_state.hpp"

namespace api_flash {
namespace {

constexpr std::int32_t kEnthalpyFlash = 3;  // UFLSH: P and H given

int budgetScopes = 0;         // the ScopedFractionTrialBudget alive
std::int64_t trialCalls = 0;  // the K-value calls of the trials since the outermost began

}  // namespace

ScopedFractionTrialBudget::ScopedFractionTrialBudget() {
  if (budgetScopes++ == 0) trialCalls = 0;
}

ScopedFractionTrialBudget::~ScopedFractionTrialBudget() { --budgetScopes; }

bool fractionTrialBudgetSpent() {
  return budgetScopes > 0 && trialCalls >= kFractionTrialKValueCalls;
}

bool fractionTrial(TrialUse use, double x, double vfrac, StreamVector feed,
                   std::span<float> feedWords, std::span<float> vap, std::span<float> liq,
                   std::span<float> wat, std::span<float> kvec, double& f, std::int32_t& e) {
  feed(strvec::kEnthalpy) = static_cast<float>(x / kFractionLimitScale);
  if (use == TrialUse::Search && fractionTrialBudgetSpent()) {
    e = static_cast<std::int32_t>(VectorFlashStatus::Failed);
    return false;
  }
  e = 0;
  const std::int64_t before = flash::kvalueCalls();
  {
    const ScopedEnthalpyTrials trials;
    UFLSH(feedWords, vap, liq, wat, kvec, kEnthalpyFlash, e);
  }
  trialCalls += flash::kvalueCalls() - before;
  if (e != 0) return false;
  f = vfrac -
      static_cast<double>(vap[strvec::kRate - 1]) / static_cast<double>(feed(strvec::kRate));
  return true;
}

}  // namespace api_flash
