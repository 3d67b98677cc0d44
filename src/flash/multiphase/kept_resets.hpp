// The resets of the values this layer keeps between calls (counters, scratch, the stability
// test's terms), one per file that keeps some, each defined beside its values. The layer's
// install registers them (services::registerKeptValues), so that every problem open runs
// them. Private to the layer.
#pragma once

namespace multiphase {

// Registers every reset below; the layer's installSlots() calls it.
void installKeptResets();

namespace kept_values {
void answerCheck();
void lonePhaseCheck();
void pairKValues();
void stabilityEos();
void stabilityRoot();
void splitNewton();
void namedThreePhases();
void trialPhase();
void evaluatedComponents();  // after every other reset of the layer
}  // namespace kept_values

}  // namespace multiphase
