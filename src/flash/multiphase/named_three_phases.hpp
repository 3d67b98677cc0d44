// The three-phase answer lightestPhaseAsVapour left last, so that an answer named already (the
// three-phase flash names its answer, and the router's exit then names whatever answer stands)
// is told by a comparison, not by evaluating its phases again: an answer as the naming left it
// has the lightest phase in the vapour's words, and naming it again changes nothing. Private to
// the layer.
#pragma once

#include "flash/flash.hpp"

namespace multiphase {

// Whether A holds, bit for bit, the three-phase answer rememberNamedThreePhases last kept, in
// the same K-value method: the same state, feed, phases, K-values and shares, the words naming
// reads and writes.
bool namedThreePhasesAlready(const flash::IsothermalFlash& a);

// Keeps A's three-phase answer, as the naming left it, as the one named last (A.NCOMP at most
// kLda; another answer of more components is forgotten).
void rememberNamedThreePhases(const flash::IsothermalFlash& a);

}  // namespace multiphase
