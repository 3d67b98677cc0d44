// The fillers of the flash layer's slots that this layer owns.
#include "flash/multiphase/slots.hpp"

#include "flash/flash.hpp"
#include "flash/multiphase/answer_check.hpp"
#include "flash/multiphase/free_water_flash.hpp"
#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/multiphase/three_phase_flash.hpp"

namespace multiphase {

void installSlots() {
  flash::fillMultiphaseAlgorithms(&FLAS3P, &FLS3W1, &FLASGB);
  flash::fillFeedCheck(&feedVerdict);
}

}  // namespace multiphase
