// The default flash's first pass from a stored estimate: whether it refreshes the K-values.
#include "flash/stored_estimate.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "flash/counts.hpp"
#include "flash/flash_notes.hpp"
#include "flash/flash_state.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"

namespace flash {

// Decides, from the split and K-values that FLSCPY leaves in the state and in XK, whether the
// caller should evaluate K-values afresh. The split is tested first, and the composition and
// K-value tests run only for a single phase. Both early returns leave passesBeforeDamping as the
// caller set it, so it needs a value before the call.
bool refreshAfterStoredEstimate(IsothermalFlash& a, std::int32_t& passesBeforeDamping) {
  FLSTAT.IHVDAT() = 1;
  FLSCPY(a.state->FLIQHC, a.state->FWATER, a.state->FTOTLQ, a.state->FVAPOR, a.NCOMP, a.XK);
  const double absent = services::FLTOL(services::fltol::kAbsent);
  if (a.state->FTOTLQ >= absent && std::abs(a.state->FTOTLQ - a.state->FWATER) <= absent)
    return true;
  if (!(a.state->FVAPOR < absent || a.state->FVAPOR > services::FLTOL(services::fltol::kWhole)))
    return false;
  const std::size_t n = countOf(a.NC);
  const std::int32_t tcSector =
      problem::COPTRS.realSector(problem::ComponentReal::CriticalTemperature);
  bool refresh = false;
  for (std::size_t i = 0; i < n && !refresh; ++i) {
    // Record words count from 1, so component index 0 reads word tcSector + 1.
    const double tc = storage::CORSTO.real(tcSector + static_cast<std::int32_t>(i + 1));
    if (a.Z[i] >= 0.01 && tc <= 50.0) refresh = true;
  }
  if (!refresh) {
    bool spread = false;
    for (std::size_t i = 0; i < n; ++i) {
      if (a.Z[i] > 1e-4 && (a.XK[i] < 0.9 || a.XK[i] > 1.1)) spread = true;
    }
    refresh = !spread;
    if (spread) {
      double kmin = 1e38, kmax = 0.0;
      for (std::size_t i = 1; i < n; ++i) {
        if (!(a.Z[i] > 1e-4)) continue;
        kmin = std::min(kmin, a.XK[i]);
        kmax = std::max(kmax, a.XK[i]);
      }
      // kmax is still 0.0 when no component was counted or their K-values are all zero; 2.0 then
      // avoids the division and forces a refresh. K-values of 0.5 and 0.5003 give 0.9994, which
      // also refreshes.
      const double ratio = kmax == 0.0 ? 2.0 : kmin / kmax;
      if (ratio >= 0.999) refresh = true;
    }
  }
  passesBeforeDamping = refresh ? 10 : 20;
  return refresh;
}

}  // namespace flash
