// Whether the current method set is the equation of state that the answer check's stability
// test and the Gibbs flash evaluate. Every file of the check and of the flashes that judge
// their answers asks here, below all of them (defined beside the stability test's equation,
// stability_eos.cpp).
#pragma once

#include <cstdint>

namespace multiphase {

// Whether the Gibbs flash accepts the K-value method CODE with option digit OPTION: the
// cubic codes 101, 102, 108, 111, 114, 116, 117, 121, 122, 124, 502, 503 and 510 to 512,
// with an option other than 4 (an activity route).
bool gibbsFlashAccepts(std::int32_t code, std::int32_t option);

// Whether the K-value method of the current set is the equation of state the stability test
// evaluates (the codes the Gibbs flash serves), so that its verdict is the flash's own.
bool answerCheckServes();

// Whether the current set's K-value methods (and liquid-liquid method, where named) are the
// equation of state the stability test evaluates, whichever K-value routine is in place: the
// router's test of whether the three-phase flash runs for the set (a routine put in the
// library's place, as tests do, keeps the flash the set's methods choose).
bool answerCheckModelsMethods();

}  // namespace multiphase
