// The last trials of the general flash's search for the temperature of a given enthalpy or
// entropy.
#include "flash/temperature_trials.hpp"

#include "flash/kept_resets.hpp"

namespace flash {
namespace {
TemperatureTrials gTrials;
}  // namespace

// Reset by every problem open (registered by the layer's install, kept_resets.hpp).
void kept_values::temperatureTrials() { gTrials = TemperatureTrials{}; }

const TemperatureTrials& lastTemperatureTrials() { return gTrials; }

void beginTemperatureTrials() { gTrials = TemperatureTrials{}; }

void noteTemperatureTrial(double t, double value, unsigned phases) {
  // A trial evaluated again at the same temperature (the search's check of its answer)
  // replaces the one before.
  if (gTrials.count > 0 && t == gTrials.t[1]) {
    gTrials.value[1] = value;
    gTrials.phases[1] = phases;
    return;
  }
  gTrials.t[0] = gTrials.t[1];
  gTrials.value[0] = gTrials.value[1];
  gTrials.phases[0] = gTrials.phases[1];
  gTrials.t[1] = t;
  gTrials.value[1] = value;
  gTrials.phases[1] = phases;
  if (gTrials.count < 2) ++gTrials.count;
}

}  // namespace flash
