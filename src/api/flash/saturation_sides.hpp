// Which phase beside a saturation point is which.
#pragma once

#include <cstdint>

namespace api_flash {

// Whether the phase that the fixed-state flash of STREAM at TA, PA gives as its vapour is, in
// composition, one of the liquids of the flash at TB, PB (nearer to one of them than to that
// flash's vapour), where the flash at TB, PB gives a vapour and more phases than the one at
// TA, PA. A fluid near its critical point is one phase that the flash may name a vapour (a
// pseudo-critical estimate of a light hydrocarbon liquid beside water); beside a bubble point
// it is the liquid from which the vapour forms. False when either flash fails, gives no
// vapour, or the stream has more components than the vectors kept on the stack hold (200).
// Leaves the stream flashed at TB, PB.
bool vapourIsALiquidBeside(std::int32_t stream, double ta, double pa, double tb, double pb);

}  // namespace api_flash
