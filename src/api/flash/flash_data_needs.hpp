// The correlation sets that the flashes of the current method set read, for the checks a
// flash call makes before anything is created.
#pragma once

#include <cstdint>
#include <string_view>

namespace api_flash {

// The first correlation type that a flash in the current method set reads and the open
// problem does not hold in the set the method set takes it from; 0 when it holds them all.
// The correlation routine ends the run on a missing set, so a call refuses a method set for
// which this is not 0. Allocates nothing.
std::int32_t missingFlashData();

// Whether a method of the current set that a flash evaluates has no route there, so that its
// first call would end the run and a call refuses the set: a set without a vapour-liquid
// K-value method (slot 1 missing, or a code of 0 or below), a slot (the K-values of both
// liquids, the phases' enthalpies, densities and entropies) naming a user-added method whose
// routine would end the run at that slot's request (a placeholder, a sample without its
// signature or asked for what it does not serve), or a K-value or liquid-liquid method without
// a fugacity route at its option digit (an activity model whose option does not ask for the
// activity route, or a code of no equation of state named for the rigorous K-values, such as
// an enthalpy and density code), or an activity K-value route beside a vapour slot whose
// method has no vapour fugacity route; or an enthalpy, vapour-density or entropy slot naming a code
// its driver does not serve (phase::propertyMethodKnown), which the driver would take for the ideal
// gas: that one prints " METHOD CODE ", the code, " OF METHOD SLOT ", the slot and " IS NOT KNOWN:
// THE METHOD SET IS REFUSED"; a method without a route prints the same with " HAS NO ROUTE" (a
// K-value, liquid-liquid or vapour fugacity method: " HAS NO FUGACITY ROUTE").
bool methodWithoutRoute();

// The line of a call's refusal on the output unit: WHY (upper case, after a blank), so that a
// host sees why a call answered nothing. Inside an export's call it is held until the call's
// outcome is known (flash::holdRefusalLine): printed last if the call is refused (the last such
// line said), forgotten if it answers.
void sayRefused(std::string_view why);
// How many refusal lines sayRefused has said in this process: a call that said none while it
// refused gets a line of its status from its export.
std::uint64_t refusalLinesSaid();

// The line of a call on the stream STRMID whose method-set word ISET names no set the problem
// holds: " STREAM <id> NAMES METHOD SET <iset>, WHICH THE PROBLEM DOES NOT HOLD: THE CALL IS
// REFUSED".
void sayNoMethodSet(std::string_view strmid, std::int32_t iset);

}  // namespace api_flash
