// Whether a method set takes the polymer path of the flashes: by its name, else by its codes.
#include <array>
#include <cstdint>
#include <string_view>

#include "flash/algorithms.hpp"
#include "flash/kept_resets.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"

namespace flash {
namespace {

// The set names of the polymer path.
constexpr std::string_view kPolymerSet = "POLYSYH";
constexpr std::string_view kNotPolymerSet = "NOPOLYSYH";

// What the name of a method set says of the polymer path: taken, refused, or left to the
// set's codes.
enum class PolymerName { ByCodes, Polymer, NotPolymer };

// The name's verdict for the set last asked about, so that the flash reads the set index
// once per set instead of at every call. The set named is the current one, else the default
// (as MSETNM takes it); its name lives in the set index, which only the open replaces.
struct KnownPolymerName {
  bool known = false;
  std::int32_t index = 0;  // the set index's handle
  std::int32_t set = 0;
  PolymerName name = PolymerName::ByCodes;
};
KnownPolymerName knownPolymerName;

}  // namespace

// Reset by every problem open (registered by the layer's install, kept_resets.hpp).
void kept_values::polymerSet() { knownPolymerName = KnownPolymerName{}; }

namespace {

PolymerName polymerName() {
  const problem::MethodSetControl& control = problem::THCTL;
  const std::int32_t set = control.currentSet > 0 ? control.currentSet : control.defaultSet;
  KnownPolymerName& k = knownPolymerName;
  if (k.known && k.index == problem::THIDX.index && k.set == set) return k.name;
  std::array<char, 12> name{};
  methods::MSETNM(name, control.currentSet);
  const std::string_view n = services::trimRight(std::string_view(name.data(), name.size()));
  k = {true, problem::THIDX.index, set,
       n == kNotPolymerSet ? PolymerName::NotPolymer
       : n == kPolymerSet  ? PolymerName::Polymer
                           : PolymerName::ByCodes};
  return k.name;
}

}  // namespace

bool polymerSet(std::int32_t vle, std::int32_t lle) {
  const PolymerName name = polymerName();
  if (name == PolymerName::NotPolymer) return false;
  return name == PolymerName::Polymer || (hasCode(vle) && methods::MTISC(vle)) ||
         (hasCode(lle) && methods::MTISC(lle));
}

}  // namespace flash
