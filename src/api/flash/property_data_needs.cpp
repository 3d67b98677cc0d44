// The refusal of a method set whose property methods read blocks that do not serve them.
#include "api/flash/property_data_needs.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

#include "methods/methods.hpp"
#include "platform/platform.hpp"
#include "services/services.hpp"
#include "thermo/phase/property_method_blocks.hpp"

namespace api_flash {

bool propertyMethodWithoutBlock() {
  std::int32_t slot = phase::hardChainKValueSlotWithoutParameters();
  if (slot == 0) slot = phase::propertySlotWithoutBlock();
  if (slot == 0) return false;
  const std::int32_t code = methods::MSPTRS.classes(static_cast<std::size_t>(slot)).code;
  platform::writeLine(services::IOUNIT.output,
                      " METHOD CODE " + std::to_string(code) + " OF METHOD SLOT " +
                          std::to_string(slot) +
                          " HAS NO PARAMETER BLOCK FOR THE COMPONENTS: THE METHOD SET IS REFUSED");
  return true;
}

}  // namespace api_flash
