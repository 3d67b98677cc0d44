// The resets of the values kept between calls.
#include "services/kept_values.hpp"

#include <algorithm>
#include <vector>

namespace services {
namespace {

std::vector<KeptValuesReset>& resets() {
  static std::vector<KeptValuesReset> registered;
  return registered;
}

}  // namespace

bool registerKeptValues(KeptValuesReset reset) {
  if (reset != nullptr && std::find(resets().begin(), resets().end(), reset) == resets().end()) {
    resets().push_back(reset);
  }
  return true;
}

std::size_t registeredKeptValues() { return resets().size(); }

void resetKeptValues() {
  for (const KeptValuesReset reset : resets()) reset();
}

}  // namespace services
