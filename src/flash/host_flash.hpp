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
