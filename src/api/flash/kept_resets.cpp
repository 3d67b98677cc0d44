// The registration of the resets of the values this layer keeps between calls.
#include "api/flash/kept_resets.hpp"

#include <initializer_list>

#include "services/kept_values.hpp"

namespace api_flash {

void installKeptResets() {
  for (const services::KeptValuesReset reset :
       {&kept_values::compositionFlash, &kept_values::entropySpecification,
        &kept_values::hostVectorFlash,
        &kept_values::phasePropertiesCall, &kept_values::phaseProperty, &kept_values::rootSearch,
        &kept_values::saturationPointCheck, &kept_values::setVerdicts,
        &kept_values::unitConversions, &kept_values::vapourFractionSearch}) {
    services::registerKeptValues(reset);
  }
}

}  // namespace api_flash
