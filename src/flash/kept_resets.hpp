// The resets of the values this layer keeps between calls (caches, scratch, start values),
// one per file that keeps some, each defined beside its values. The layer's install registers
// them (services::registerKeptValues), so that every problem open runs them. Private to the
// layer.
#pragma once

namespace flash {

// Registers every reset below; the layer's installSlots() calls it.
void installKeptResets();

namespace kept_values {
void flashState();
void flashedTotals();
void flashn();
void heldFailureLines();
void liquidLiquidArrays();
void liquidSplitKeys();
void phaseFraction();
void polymerSet();
void routerRefusal();
void temperatureTrials();
void workArea();
void workTables();
}  // namespace kept_values

}  // namespace flash
