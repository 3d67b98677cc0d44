// The registration of the resets of the values this layer keeps between calls.
#include "storage/kept_resets.hpp"

#include <initializer_list>

#include "services/kept_values.hpp"
#include "storage/slots.hpp"

namespace storage {

void installKeptResets() {
  for (const services::KeptValuesReset reset :
       {&kept_values::diskSpace, &kept_values::smallBlocks}) {
    services::registerKeptValues(reset);
  }
}

// The layer fills no slot of a layer below: its install registers its resets.
void installSlots() { installKeptResets(); }

}  // namespace storage
