// The registration of the resets of the values this layer keeps between calls.
#include "streamprops/kept_resets.hpp"

#include <initializer_list>

#include "services/kept_values.hpp"

namespace streamprops {

void installKeptResets() {
  for (const services::KeptValuesReset reset :
       {&kept_values::distillationGroup, &kept_values::distillationTables,
        &kept_values::inspectionRules, &kept_values::octaneNumbers, &kept_values::productCut,
        &kept_values::propertyDispatch, &kept_values::reidFlash, &kept_values::specialPropertyStore,
        &kept_values::trayStreams, &kept_values::unitVariables}) {
    services::registerKeptValues(reset);
  }
}

}  // namespace streamprops
