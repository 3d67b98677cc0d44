// The unit conversions of the flash and property calls, looked up once per open problem.
#include "api/flash/unit_conversions.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

#include "api/flash/kept_resets.hpp"
#include "services/services.hpp"

namespace api_flash {
namespace {

bool namedSet(std::int32_t unit) { return unit >= 1 && unit <= services::kNamedUnitSets; }

// The calls use a dozen or so conversions between named unit sets; a conversion of the
// current set (unit 0), which a host's setting may change, of a unit code or of a class
// beyond 50 is looked up every time.
constexpr std::size_t kKeptConversions = 32;

// A conversion and its class and units in one word: the class (-50 to 50) moved above 0,
// each unit (1 to 7) in a byte of its own.
std::uint32_t keyOf(std::int32_t cls, std::int32_t from, std::int32_t to) {
  return static_cast<std::uint32_t>(cls + 64) << 16 | static_cast<std::uint32_t>(from) << 8 |
         static_cast<std::uint32_t>(to);
}

struct Kept {
  std::uint32_t key = 0;
  services::UnitConversion conversion;
};

struct KeptConversions {
  std::array<Kept, kKeptConversions> entries{};
  std::size_t used = 0;
};
KeptConversions kept;

}  // namespace

// Reset by every problem open (registered by the layer's install, kept_resets.hpp).
void kept_values::unitConversions() { kept = KeptConversions{}; }

double convertUnits(double value, std::int32_t cls, std::int32_t from, std::int32_t to) {
  if (!namedSet(from) || !namedSet(to) || cls < -services::kUnitClasses ||
      cls > services::kUnitClasses) {
    return services::UOMCNV(value, cls, from, to);
  }
  const std::uint32_t key = keyOf(cls, from, to);
  for (std::size_t k = 0; k < kept.used; ++k) {
    if (kept.entries[k].key == key) return kept.entries[k].conversion(value);
  }
  if (kept.used == kKeptConversions) return services::UOMCNV(value, cls, from, to);
  Kept& e = kept.entries[kept.used++];
  e = Kept{key, services::UnitConversion::find(cls, from, to)};
  return e.conversion(value);
}

}  // namespace api_flash
