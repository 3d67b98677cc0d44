// The registration of the resets of the values this layer keeps between calls.
#include "flash/multiphase/kept_resets.hpp"

#include <initializer_list>

#include "services/kept_values.hpp"

namespace multiphase {

void installKeptResets() {
  for (const services::KeptValuesReset reset :
       {&kept_values::answerCheck, &kept_values::lonePhaseCheck, &kept_values::pairKValues, &kept_values::stabilityEos,
        &kept_values::stabilityRoot, &kept_values::trialPhase, &kept_values::splitNewton,
        &kept_values::namedThreePhases,
        // Last: the resets above clear what the evaluations since the last open wrote.
        &kept_values::evaluatedComponents}) {
    services::registerKeptValues(reset);
  }
}

}  // namespace multiphase
