// The three-phase answer lightestPhaseAsVapour put last, so that an answer named already (the
// three-phase flash names its answer, and the router's exit then names whatever answer stands)
// is told by a comparison, not by evaluating its phases again. Private to the layer.
#pragma once

#include "flash/flash.hpp"

namespace multiphase {

// Whether A holds, bit for bit, the three-phase answer rememberNamedThreePhases last kept, in
// the same K-value method: the same state, feed, phases, K-values and shares, the words naming
// reads and writes. RENAMED (out, where it does) is what the naming that left it returned.
bool namedThreePhasesAlready(const flash::IsothermalFlash& a, bool& renamed);

// Keeps A's three-phase answer as the one named last, as the naming left it, and whether that
// naming put its phases again (RENAMED); A.NCOMP at most kLda, another answer of more
// components is forgotten.
void rememberNamedThreePhases(const flash::IsothermalFlash& a, bool renamed);

}  // namespace multiphase
