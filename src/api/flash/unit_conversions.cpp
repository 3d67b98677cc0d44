// The unit conversions of the flash and property calls, looked up once per open problem.
#include "api/flash/unit_conversions.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

#include "services/services.hpp"

namespace api_flash {
namespace {

// The calls use a dozen or so conversions between named unit sets; a conversion of the
// current set (unit 0), which a host's setting may change, or of a unit code is looked up
// every time.
constexpr std::size_t kKeptConversions = 32;

struct Kept {
  std::int32_t cls = 0;
  std::int32_t from = 0;
  std::int32_t to = 0;
  services::UnitConversion conversion;
};

struct KeptConversions {
  std::array<Kept, kKeptConversions> entries{};
  std::size_t used = 0;
};
KeptConversions kept;
const bool kKeptReset = services::registerKeptValues([] { kept = KeptConversions{}; });

bool namedSet(std::int32_t unit) { return unit >= 1 && unit <= services::kNamedUnitSets; }

}  // namespace

double convertUnits(double value, std::int32_t cls, std::int32_t from, std::int32_t to) {
  for (std::size_t k = 0; k < kept.used; ++k) {
    const Kept& e = kept.entries[k];
    if (e.cls == cls && e.from == from && e.to == to) return e.conversion(value);
  }
  if (!namedSet(from) || !namedSet(to) || kept.used == kKeptConversions) {
    return services::UOMCNV(value, cls, from, to);
  }
  Kept& e = kept.entries[kept.used++];
  e = Kept{cls, from, to, services::UnitConversion::find(cls, from, to)};
  return e.conversion(value);
}

}  // namespace api_flash
