// The registration of the resets of the values this layer keeps between calls.
#include "problem/kept_resets.hpp"

#include <initializer_list>

#include "problem/open_sequence.hpp"
#include "problem/slots.hpp"
#include "services/kept_values.hpp"
#include "storage/slots.hpp"

namespace problem {

void installKeptResets() {
  for (const services::KeptValuesReset reset :
       {&kept_values::streamLayout}) {
    services::registerKeptValues(reset);
  }
}

// The layer's install: the storage manager's bare-block slot, and the resets.
void installSlots() {
  storage::fillBareBlocks(&reachProblemBareBlocks);
  installKeptResets();
}

}  // namespace problem
