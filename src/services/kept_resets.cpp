// The registration of the resets of the values this layer keeps between calls.
#include "services/kept_resets.hpp"

#include <initializer_list>

#include "services/kept_values.hpp"
#include "services/slots.hpp"

namespace services {

void installKeptResets() {
  for (const services::KeptValuesReset reset :
       {&kept_values::spline, &kept_values::tableFit, &kept_values::workStack}) {
    services::registerKeptValues(reset);
  }
}

// The layer fills no slot of a layer below: its install registers its resets.
void installSlots() { installKeptResets(); }

}  // namespace services
