// The registration of the resets of the values this layer keeps between calls.
#include "methods/kept_resets.hpp"

#include <initializer_list>

#include "services/kept_values.hpp"

namespace methods {

void installKeptResets() {
  for (const services::KeptValuesReset reset :
       {&kept_values::methodSetAreas, &kept_values::methodSets, &kept_values::storedModel}) {
    services::registerKeptValues(reset);
  }
}

}  // namespace methods
