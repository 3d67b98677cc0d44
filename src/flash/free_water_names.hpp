// Whether the checked routes name the one hydrocarbon phase of a free-water answer at the exit,
// or leave it in the words its flash gave it.
#pragma once

namespace flash {

// While one lives, the flashes at a state leave the one hydrocarbon phase beside free water in
// the words their flash gave it instead of naming it as the equation's answers name such a
// fluid (multiphase::nameFreeWaterAnswer). The vapour-fraction search (type 12) runs under
// one: its vapour fraction, a function of the enthalpy it iterates on, must run on without a
// jump where that name would change, and the name is what a host reads of a state, not what a
// search iterates on. Nests; one thread; none lives between calls.
class ScopedFlashOwnNames {
 public:
  ScopedFlashOwnNames() { ++depth(); }
  ~ScopedFlashOwnNames() { --depth(); }
  ScopedFlashOwnNames(const ScopedFlashOwnNames&) = delete;
  ScopedFlashOwnNames& operator=(const ScopedFlashOwnNames&) = delete;
  static bool active() { return depth() > 0; }

 private:
  static int& depth() {
    static int alive = 0;
    return alive;
  }
};

}  // namespace flash
