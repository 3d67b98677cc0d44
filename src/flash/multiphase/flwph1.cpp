// FLWPH1: the phase-count search of the free-water flash.
#include "flash/multiphase/free_water_search.hpp"

namespace multiphase {

void FLWPH1(PhaseCountSearch& a) { a.IERR3 = kPhaseCountKFailed; }

}  // namespace multiphase
