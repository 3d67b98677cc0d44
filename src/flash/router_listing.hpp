// The isothermal router's notes and its debug listing. Private to the flash layer.
#pragma once

#include <cstdint>

#include "flash/flash.hpp"
#include "methods/methods.hpp"

namespace flash {

// The most failure notes the router writes per problem (unless switch 47 is set), and the
// most pseudo-root notes of FLASHT.
inline constexpr std::int32_t kRouterNoteLimit = 200;
inline constexpr std::int32_t kPseudoRootNoteLimit = 100;

// A failure note of the flash LABEL: message 1000000214 with the call count, T and P, at most
// kRouterNoteLimit per problem unless switch 47 is set. Returns whether it was issued.
bool routerFailureNote(const IsothermalFlash& a, const char* label);

// The words of a pseudo-root note for ROOTS' ISEUDL and ISEUDV (0: that phase was solved at a
// pseudo root): "SOLVED AT ... PSEUDO ROOT(S)".
const char* pseudoRootWords(const methods::PropertyMethods2& roots);

// The note of a FLASHT answer solved at a pseudo root (ISEUDL or ISEUDV 0), at the message
// level LAMBDA, counted against kPseudoRootNoteLimit: which roots, the phase fractions, T, P
// and the current stream's largest component.
void pseudoRootNote(const IsothermalFlash& a, std::int32_t lambda);

// The debug listing of the router's exit: T, P, the phases' words (the K-values and
// compositions too at message level 10 and above), the liquid-liquid shares where the set
// names liquid-liquid K-values (LIQUIDLIQUID), the phase state and the fractions; WATER the
// free-water component (1-based, 0 none).
void routerExitListing(const IsothermalFlash& a, bool liquidLiquid, std::int32_t water);

}  // namespace flash
