// The resets of the values kept between calls.
#include "services/kept_values.hpp"

#include <algorithm>
#include <array>

namespace services {
namespace {

struct KeptValuesResets {
  std::array<KeptValuesReset, kMostKeptValuesResets> reset{};
  std::size_t count = 0;
};

KeptValuesResets& resets() {
  // Built on the first call, so it is ready even during another file's static initialization.
  static KeptValuesResets registered;
  return registered;
}

}  // namespace

bool registerKeptValues(KeptValuesReset reset) {
  KeptValuesResets& r = resets();
  const auto end = r.reset.begin() + static_cast<std::ptrdiff_t>(r.count);
  // Comes before the room check: a repeated or null reset returns true even with all 128 places
  // taken.
  if (reset == nullptr || std::find(r.reset.begin(), end, reset) != end) return true;
  if (r.count == r.reset.size()) return false;
  r.reset[r.count++] = reset;
  return true;
}

std::size_t registeredKeptValues() { return resets().count; }

void resetKeptValues() {
  const KeptValuesResets& r = resets();
  // Registration order; the count is reread each pass, so a reset added meanwhile also runs.
  for (std::size_t k = 0; k < r.count; ++k) r.reset[k]();
}

}  // namespace services
