// The resets of the values this layer keeps between calls (caches, scratch, start values),
// one per file that keeps some, each defined beside its values. The layer's install registers
// them (services::registerKeptValues), so that every problem open runs them. Private to the
// layer.
#pragma once

namespace api_access {

// Registers every reset below; the layer's installSlots() calls it.
void installKeptResets();

namespace kept_values {
void dataRequests();
void flashValveReaders();
void specialPropertyTables();
void streamAttributes();
void streamPropertyEvaluation();
void unitAccess();
}  // namespace kept_values

}  // namespace api_access
