// Steps of a K-value pass that the two-phase flash with free water (FLASHT) and the
// three-phase outer loops (FLAS3B, FLS3W2) share. Private to the flash layers.
#pragma once

#include <algorithm>
#include <cstddef>

#include "flash/flash_arguments.hpp"
#include "services/services.hpp"

namespace flash {

// The phases a single-phase split leaves unnormalised are normalised, and the changes of
// x and y since the stored pass become the latest ones, the latest the previous.
inline void shiftChanges(IsothermalFlash& a) {
  const auto n = static_cast<std::size_t>(std::max(a.NC, 0));
  if (a.FVAPOR <= 0.0) services::NORMLZ(a.NC, a.Y);
  if (a.FVAPOR >= 1.0) services::NORMLZ(a.NC, a.X);
  for (std::size_t i = 0; i < n; ++i) {
    a.DXOLD[i] = a.DXNEW[i];
    a.DYOLD[i] = a.DYNEW[i];
    a.DXNEW[i] = a.X[i] - a.XSTOR[i];
    a.DYNEW[i] = a.Y[i] - a.YSTOR[i];
  }
}

// The phases and K-values of the pass become the stored ones.
inline void storePass(IsothermalFlash& a) {
  const auto n = static_cast<std::size_t>(std::max(a.NC, 0));
  std::copy_n(a.Y.begin(), n, a.YSTOR.begin());
  std::copy_n(a.X.begin(), n, a.XSTOR.begin());
  std::copy_n(a.XK.begin(), n, a.XKSTOR.begin());
}

}  // namespace flash
