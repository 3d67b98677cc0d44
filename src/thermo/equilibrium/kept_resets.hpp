// The resets of the values this layer keeps between calls (caches, scratch, start values),
// one per file that keeps some, each defined beside its values. The layer's install registers
// them (services::registerKeptValues), so that every problem open runs them. Private to the
// layer.
#pragma once

namespace equilibrium {

// Registers every reset below; the layer's installSlots() calls it.
void installKeptResets();

namespace kept_values {
void activityDispatcher();
void activitySegment();
void correlationKvalues();
void distributionCoefficients();
void floryHuggins();
void fugacityCubic();
void fugacityKernels();
void henryKvalues();
void kvalueEntry();
void kvalueModel();
void kvaluePair();
void liquidFugacity();
void liquidLiquid();
void pureLiquidFugacity();
void saturatedVapour();
void sourWaterEquilibrium();
void sourWaterKvalues();
void vapourFugacity();
void vapourPressures();
void waterKvalues();
}  // namespace kept_values

}  // namespace equilibrium
