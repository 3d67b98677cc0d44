// Whether the flash at a state that runs now gives its answer to the host itself, or is a trial
// of a search (a dew or bubble point, a given enthalpy, entropy or vapour fraction) or of a
// point's confirmation.
#pragma once

namespace flash {

// While the outermost one lives constructed with HOST true (the exported flash at a given T and
// P, and the property call's flash at its state), the flashes at a state give their answer to
// the host: there the exit adopts a split whose two phases lie near each other (near their
// critical point) only where the Newton steps converge it to a whole step, and otherwise takes
// another candidate or refuses the answer. A search's trials run under none, or under a nested
// one, which counts as a trial: near a critical point such a trial takes its pair within the
// split's tolerance in ln f, and the search goes on. Nests; one thread; none lives between
// calls.
class ScopedHostFlash {
 public:
  explicit ScopedHostFlash(bool host) : outer_(current()) {
    current() = host && depth() == 0;
    ++depth();
  }
  ~ScopedHostFlash() {
    --depth();
    current() = outer_;
  }
  ScopedHostFlash(const ScopedHostFlash&) = delete;
  ScopedHostFlash& operator=(const ScopedHostFlash&) = delete;
  // True while the innermost scope is the outermost one, constructed as a host's flash.
  static bool active() { return current(); }

 private:
  static int& depth() {
    static int alive = 0;
    return alive;
  }
  static bool& current() {
    static bool host = false;
    return host;
  }
  bool outer_;
};

}  // namespace flash

namespace flash {

// While one lives, the flashes at a state flash a phase the library gave (VPROPS's flash of the
// phase's own composition, for its shares and the composition its entropy takes): a lone
// hydrocarbon liquid that the free-water model lets stand beside its water stays that liquid,
// not the split of its hydrocarbons on one footing that answers such a liquid elsewhere. The
// model's liquid of its own split, flashed alone, lies at the model's bubble point, and that
// split on one footing moved its entropy by 3.2 kJ/(kmol K) (the gas plant's condensate beside
// free water at 280 K, 5000 kPa): a returned phase's properties are its own. Nests; one thread;
// none lives between calls.
class ScopedPhaseFlash {
 public:
  ScopedPhaseFlash() { ++depth(); }
  ~ScopedPhaseFlash() { --depth(); }
  ScopedPhaseFlash(const ScopedPhaseFlash&) = delete;
  ScopedPhaseFlash& operator=(const ScopedPhaseFlash&) = delete;
  static bool active() { return depth() > 0; }

 private:
  static int& depth() {
    static int alive = 0;
    return alive;
  }
};

}  // namespace flash
