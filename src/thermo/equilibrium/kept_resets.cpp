// The registration of the resets of the values this layer keeps between calls.
#include "thermo/equilibrium/kept_resets.hpp"

#include <initializer_list>

#include "services/kept_values.hpp"
#include "thermo/equilibrium/slots.hpp"

namespace equilibrium {

void installKeptResets() {
  for (const services::KeptValuesReset reset :
       {&kept_values::activityDispatcher, &kept_values::activitySegment,
        &kept_values::correlationKvalues, &kept_values::distributionCoefficients,
        &kept_values::floryHuggins, &kept_values::fugacityCubic, &kept_values::fugacityKernels,
        &kept_values::henryKvalues, &kept_values::kvalueEntry, &kept_values::kvalueModel,
        &kept_values::kvaluePair, &kept_values::liquidFugacity, &kept_values::liquidLiquid,
        &kept_values::pureLiquidFugacity, &kept_values::saturatedVapour,
        &kept_values::sourWaterEquilibrium, &kept_values::sourWaterKvalues,
        &kept_values::vapourFugacity, &kept_values::vapourPressures,
        &kept_values::waterKvalues}) {
    services::registerKeptValues(reset);
  }
}

// The layer fills no slot of a layer below: its install registers its resets.
void installSlots() { installKeptResets(); }

}  // namespace equilibrium
