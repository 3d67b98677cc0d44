// The slots of the flash engine.
#include "flash/slots.hpp"

#include "flash/algorithms.hpp"
#include "flash/flash_arguments.hpp"
#include "flash/kept_resets.hpp"
#include "flash/liquid_split.hpp"
#include "flash/water_values.hpp"
#include "services/slots.hpp"
#include "thermo/equilibrium/slots.hpp"
#include "thermo/phase/slots.hpp"

namespace flash {
namespace {

// Lets the flash engine call layers above it without depending on them: every slot here holds one
// routine pointer, null until filled. The fill functions swap a routine in and hand back the
// previous one, so a caller can restore it. The calling functions read the slot at the time of the
// call and run the routine, or give a fixed fallback when there is none. Only installSlots works
// the other way, handing this engine's own routines to lower layers.
services::Slot<SpecificationValue> specification("flash::SpecificationValue");
services::Slot<ThreePhaseFlash> threePhaseSlot("flash::ThreePhaseFlash");
services::Slot<FreeWaterFlash> freeWaterSlot("flash::FreeWaterFlash");
services::Slot<GibbsFlash> gibbsSlot("flash::GibbsFlash");
services::Slot<AnswerSplitCheck> splitCheckSlot("flash::AnswerSplitCheck");
services::Slot<CheckModelsSet> checkModelsSlot("flash::CheckModelsSet");

}  // namespace

void installSlots() {
  equilibrium::fillLiquidSplit(&splitLiquid);
  phase::fillWaterProperty(&VFWATR);
  installKeptResets();
}

SpecificationValue fillSpecificationValue(SpecificationValue routine) {
  return specification.fill(routine);
}

bool specificationValue(std::int32_t n, std::int32_t code, double& sval, double& vcalc, double& err,
                        double& tol, std::int32_t& notmet) {
  const SpecificationValue routine = specification.routine();
  if (routine == nullptr) {
    // Every output is set, so a caller that ignores the return value still reads defined numbers
    // and an unmet specification.
    sval = vcalc = err = tol = 0.0;
    notmet = 1;
    return false;
  }
  routine(n, code, sval, vcalc, err, tol, notmet);
  return true;
}

ThreePhaseFlash fillThreePhaseFlash(ThreePhaseFlash routine) {
  return threePhaseSlot.fill(routine);
}

FreeWaterFlash fillFreeWaterFlash(FreeWaterFlash routine) { return freeWaterSlot.fill(routine); }

GibbsFlash fillGibbsFlash(GibbsFlash routine) { return gibbsSlot.fill(routine); }

void throughThreePhaseSlot(IsothermalFlash& a, const ThreePhaseWork& work, std::int32_t& level) {
  if (const ThreePhaseFlash routine = threePhaseSlot.routine(); routine != nullptr) {
    routine(a, work, level);
  } else {
    // Only IFFAIL is written; level keeps the value the caller gave it.
    a.IFFAIL = kFlashFailed;
  }
}

void throughFreeWaterSlot(IsothermalFlash& a, const FreeWaterWork& work, std::int32_t& level) {
  if (const FreeWaterFlash routine = freeWaterSlot.routine(); routine != nullptr) {
    routine(a, work, level);
  } else {
    a.IFFAIL = kFlashFailed;
  }
}

void throughGibbsSlot(IsothermalFlash& a) {
  if (const GibbsFlash routine = gibbsSlot.routine(); routine != nullptr) {
    routine(a);
  } else {
    a.IFFAIL = kFlashFailed;
  }
}

AnswerSplitCheck fillSplitCheck(AnswerSplitCheck check) { return splitCheckSlot.fill(check); }

SplitVerdict throughSplitCheckSlot(IsothermalFlash& a, SplitCheckMode mode) {
  const AnswerSplitCheck check = splitCheckSlot.routine();
  // With no check installed the answer says that nothing was tested, and mode goes unused.
  return check != nullptr ? check(a, mode) : SplitVerdict::Untested;
}

CheckModelsSet fillCheckModelsSet(CheckModelsSet routine) { return checkModelsSlot.fill(routine); }

bool exitConvergesAnswers() {
  // The order matters little for the result, but the model query runs only once the first two
  // conditions hold.
  return routerChecksAnswers() && splitCheckSlot.routine() != nullptr &&
         flashAlgorithms().checkModelsSet();
}

bool throughCheckModelsSetSlot() {
  const CheckModelsSet routine = checkModelsSlot.routine();
  // An empty slot answers true; the short circuit also keeps the null pointer from being called.
  return routine == nullptr || routine();
}

}  // namespace flash
