// The registration of the resets of the values this layer keeps between calls.
#include "problem/kept_resets.hpp"

#include <initializer_list>

#include "problem/slots.hpp"
#include "services/kept_values.hpp"

namespace problem {

void installKeptResets() {
  for (const services::KeptValuesReset reset :
       {&kept_values::streamLayout}) {
    services::registerKeptValues(reset);
  }
}

// The layer fills no slot of a layer below: its install registers its resets.
void installSlots() { installKeptResets(); }

}  // namespace problem
