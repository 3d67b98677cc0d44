// The registration of the resets of the values this layer keeps between calls.
#include "thermo/phase/kept_resets.hpp"

#include <initializer_list>

#include "services/kept_values.hpp"

namespace phase {

void installKeptResets() {
  for (const services::KeptValuesReset reset :
       {&kept_values::csReferenceFluid, &kept_values::csTransport, &kept_values::csTransportTerms,
        &kept_values::densityDrivers, &kept_values::driverKernels,
        &kept_values::transportComponents, &kept_values::transportDensity, &kept_values::ukhsSlots,
        &kept_values::userMethods}) {
    services::registerKeptValues(reset);
  }
}

}  // namespace phase
