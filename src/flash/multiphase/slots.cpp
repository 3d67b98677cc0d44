// The fillers of the flash layer's slots that this layer owns.
#include "flash/multiphase/slots.hpp"

#include "flash/algorithms.hpp"
#include "flash/multiphase/answer_check.hpp"
#include "flash/multiphase/free_water_flash.hpp"
#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/multiphase/kept_resets.hpp"
#include "flash/multiphase/router_check.hpp"
#include "flash/multiphase/three_phase_flash.hpp"
#include "flash/slots.hpp"

namespace multiphase {

// Registers this layer's three flashes and its checks by address, so the flash layer can reach
// them through its slots; no flash is run here.
void installSlots() {
  flash::fillThreePhaseFlash(&FLAS3P);
  flash::fillFreeWaterFlash(&FLS3W1);
  flash::fillGibbsFlash(&FLASGB);
  flash::fillSplitCheck(&routerSplitCheck);
  fillGibbsFlashOfFeed(&gibbsFlashCandidate);
  flash::fillCheckModelsSet(&answerCheckModelsMethods);
  // Unlike the fills above, this takes no argument: what it installs is chosen inside it.
  installKeptResets();
}

}  // namespace multiphase
