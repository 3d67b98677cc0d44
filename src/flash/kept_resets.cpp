// The registration of the resets of the values this layer keeps between calls.
#include "flash/kept_resets.hpp"

#include <initializer_list>

#include "services/kept_values.hpp"

namespace flash {

void installKeptResets() {
  for (const services::KeptValuesReset reset :
       {&kept_values::flashState, &kept_values::flashedTotals, &kept_values::flashn,
        &kept_values::heldFailureLines,
        &kept_values::liquidLiquidArrays, &kept_values::liquidSplitKeys,
        &kept_values::phaseFraction, &kept_values::polymerSet, &kept_values::routerRefusal,
        &kept_values::temperatureTrials, &kept_values::workArea,
        &kept_values::workTables}) {
    services::registerKeptValues(reset);
  }
}

}  // namespace flash
