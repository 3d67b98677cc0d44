// FLWPH2: the search on the hydrocarbon-liquid fraction of the free-water flash.
#include "flash/multiphase/free_water_search.hpp"

namespace multiphase {

void FLWPH2(FractionSearch& s) { s.status = kSearchNotFinite; }

}  // namespace multiphase
