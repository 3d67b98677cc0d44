// The registration of the resets of the values this layer keeps between calls.
#include "api/access/kept_resets.hpp"

#include <initializer_list>

#include "api/access/slots.hpp"
#include "services/kept_values.hpp"

namespace api_access {

void installKeptResets() {
  for (const services::KeptValuesReset reset :
       {&kept_values::dataRequests, &kept_values::flashValveReaders,
        &kept_values::specialPropertyTables, &kept_values::streamAttributes,
        &kept_values::streamPropertyEvaluation, &kept_values::unitAccess}) {
    services::registerKeptValues(reset);
  }
}

// The layer fills no slot of a layer below: its install registers its resets.
void installSlots() { installKeptResets(); }

}  // namespace api_access
