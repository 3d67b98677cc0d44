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

// While one lives, the flashes at a state leave a free-water answer's one hydrocarbon phase
// without free water (all the water dissolved in it) in the words their flash gave it instead
// of naming it by the single-phase rule. The searches of a given enthalpy or entropy (types 2,
// 3, 8, 9) run under one: the phase's enthalpy and entropy follow its name, and a single phase
// renamed between trials made the search find another state of the same value (the wet gas
// at 450 K and 30,000 kPa, a split, found again at 24,100 kPa as one liquid). Nests; one
// thread; none lives between calls. Constructed with ON false it does nothing.
class ScopedSinglePhaseOwnNames {
 public:
  explicit ScopedSinglePhaseOwnNames(bool on) : on_(on) { depth() += on_ ? 1 : 0; }
  ~ScopedSinglePhaseOwnNames() { depth() -= on_ ? 1 : 0; }
  ScopedSinglePhaseOwnNames(const ScopedSinglePhaseOwnNames&) = delete;
  ScopedSinglePhaseOwnNames& operator=(const ScopedSinglePhaseOwnNames&) = delete;
  static bool active() { return depth() > 0; }

 private:
  static int& depth() {
    static int alive = 0;
    return alive;
  }
  bool on_;
};

}  // namespace flash
