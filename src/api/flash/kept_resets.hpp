// The resets of the values this layer keeps between calls (caches, scratch, start values),
// one per file that keeps some, each defined beside its values. The layer's install registers
// them (services::registerKeptValues), so that every problem open runs them. Private to the
// layer.
#pragma once

namespace api_flash {

// Registers every reset below; the layer's installSlots() calls it.
void installKeptResets();

namespace kept_values {
void compositionFlash();
void entropySpecification();
void hostVectorFlash();
void phasePropertiesCall();
void phaseProperty();
void rootSearch();
void saturationPointCheck();
void setVerdicts();
void unitConversions();
void vapourFractionSearch();
}  // namespace kept_values

}  // namespace api_flash
