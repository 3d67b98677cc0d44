// The state of an enthalpy or entropy flash refined onto the value asked for.
#pragma once

#include <cstdint>

namespace api_flash {

// The temperature or pressure that an enthalpy or entropy flash of stream N found, refined by
// secant steps on fixed-state flashes of the same stream until the stream's molar enthalpy
// (entropy) meets TARGET to the flashes' own precision: the general flash stops once its
// residual is within its tolerance, which leaves the pressure of a gas, whose enthalpy and
// entropy change little with it, up to 2e-4 off the state that meets the value.
//   stream        in      the stream, its feed loaded
//   entropy       in      true: TARGET is a molar entropy (h(13)); false: a molar enthalpy
//                         (h(12)); set 1
//   findsPressure in      true: P is refined at T; false: T at P
//   target        in      the value asked for
//   t, p          in/out  the state the flash found; out the refined one
// Returns true when the refined state meets TARGET closer than the found one, false (T and P
// unchanged) when it does not or a flash fails. The stream is left flashed at the last trial.
bool refineSpecifiedState(std::int32_t stream, bool entropy, bool findsPressure, double target,
                          double& t, double& p);

}  // namespace api_flash
