// The resets of the values this layer keeps between calls (caches, scratch, start values),
// one per file that keeps some, each defined beside its values. The layer's install registers
// them (services::registerKeptValues), so that every problem open runs them. Private to the
// layer.
#pragma once

namespace services {

// Registers every reset below; the layer's installSlots() calls it.
void installKeptResets();

namespace kept_values {
void spline();
void tableFit();
void workStack();
}  // namespace kept_values

}  // namespace services
