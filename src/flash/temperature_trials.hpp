// The last trials of the general flash's search for the temperature of a given enthalpy or
// entropy, kept for the caller that refines the state the search found.
#pragma once

namespace flash {

// The last two temperatures one search tried, the later one last (a trial evaluated again at
// the same temperature keeps only its latest evaluation): each its temperature (K), the
// enthalpy or entropy it gave (the search's own value, the header's) and the phases present
// (bit 0 vapour, bit 1 liquid, bit 2 free water).
struct TemperatureTrials {
  double t[2] = {0.0, 0.0};
  double value[2] = {0.0, 0.0};
  unsigned phases[2] = {0U, 0U};
  int count = 0;  // trials noted since the search began, at most 2 kept
};

// The trials of the last general flash run; none once a run of another kind has begun.
const TemperatureTrials& lastTemperatureTrials();

// Called by the general flash: a run begins (the trials are cleared), a trial of an enthalpy
// or entropy search is evaluated.
void beginTemperatureTrials();
void noteTemperatureTrial(double t, double value, unsigned phases);

}  // namespace flash
