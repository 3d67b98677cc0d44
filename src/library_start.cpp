// The start of the library.
#include "library_start.hpp"

#include <mutex>

#include "api/access/slots.hpp"
#include "api/flash/slots.hpp"
#include "flash/multiphase/slots.hpp"
#include "flash/slots.hpp"
#include "methods/slots.hpp"
#include "problem/slots.hpp"
#include "services/slots.hpp"
#include "storage/slots.hpp"
#include "streamprops/slots.hpp"
#include "thermo/equilibrium/slots.hpp"
#include "thermo/phase/slots.hpp"
#include "thermo/pure/slots.hpp"

namespace vendrakol {

void startLibrary() {
  static std::once_flag started;
  // Threads that arrive during the first run wait in call_once until it ends; if an install
  // throws, the flag stays unset and the next call starts again from the first layer.
  std::call_once(started, [] {
    // In the order of src/layers.txt (tests/check_slots.py checks it).
    services::installSlots();
    storage::installSlots();
    problem::installSlots();
    // Gives the problem layer releaseLoadedSet as its method-set-released callback and registers
    // three kept-value resets with services.
    methods::installSlots();
    pure::installSlots();
    equilibrium::installSlots();
    phase::installSlots();
    flash::installSlots();
    multiphase::installSlots();
    api_flash::installSlots();
    streamprops::installSlots();
    api_access::installSlots();
  });
}

}  // namespace vendrakol
