// The step of the temperature or pressure that the caller of an isothermal flash iterates on
// (ITPFIX), set as the flash leaves.
#include <cstddef>

#include "flash/flash_arguments.hpp"

namespace flash {

void setIterationStep(IsothermalFlash& a) {
  if (a.ITPFIX <= 0) return;
  a.VARITR = a.ITPFIX == 1 ? a.state->T : a.state->P;
  const double p = a.state->P / 6.89478;  // psia
  double f = 0.0;
  if (p > 2000.0) {
    f = 0.05;
  } else if (p > 1000.0) {
    f = 0.1 + 5e-05 * (1000.0 - p);
  } else if (p > 500.0) {
    f = 0.2 + 2e-04 * (500.0 - p);
  } else {
    f = 0.5 - 6e-04 * p;
  }
  a.DVSTEP[1] = f * a.state->P;
  a.VARSTP = a.DVSTEP[static_cast<std::size_t>(a.ITPFIX == 1 ? 0 : 1)];
}

}  // namespace flash
