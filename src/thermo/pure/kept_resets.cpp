// The registration of the resets of the values this layer keeps between calls.
#include "thermo/pure/kept_resets.hpp"

#include <initializer_list>

#include "services/kept_values.hpp"
#include "thermo/pure/slots.hpp"

namespace pure {

void installKeptResets() {
  for (const services::KeptValuesReset reset :
       {&kept_values::bwrMethod, &kept_values::correlationSets, &kept_values::cubicTerms,
        &kept_values::densityCubic, &kept_values::densityDispatcher, &kept_values::eosMixCommon,
        &kept_values::eosMixCubeRoot, &kept_values::eosZrt, &kept_values::groupActivity,
        &kept_values::groupParameters, &kept_values::hardChainTerms, &kept_values::hocFugacity,
        &kept_values::integratedForms, &kept_values::nrtl}) {
    services::registerKeptValues(reset);
  }
}

// The layer fills no slot of a layer below: its install registers its resets.
void installSlots() { installKeptResets(); }

}  // namespace pure
