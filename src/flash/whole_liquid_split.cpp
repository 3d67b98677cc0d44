// The split of a whole liquid that the K-value loop of the two-phase flash keeps.
#include "flash/whole_liquid_split.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "problem/problem.hpp"
#include "services/services.hpp"
#include "thermo/equilibrium/liquid_liquid.hpp"

namespace flash {

// The flag combined is read here as the previous pass left it and must be set, whereas
// keepGivenUpSplit needs it clear, so this test has to run before the K-value call.
bool startsFromWholeLiquidSplit(const IsothermalFlash& a, double x0) {
  const double absent = services::FLTOL(services::fltol::kAbsent);
  const bool decants = problem::THCTL.idecnt > 0 && a.ZWFEED > 0.0;
  return a.KXOPT == 2 && a.IFIXLW == 0 && a.KXFLAG != 1 && !decants &&
         equilibrium::liquidSplitState.combined && a.state->FLIQHC >= x0 - absent &&
         a.state->FVAPOR <= absent && a.state->GFLSH < -kWholeSplitMargin;
}

bool keepGivenUpSplit(IsothermalFlash& a, std::size_t n) {
  equilibrium::LiquidSplitState& split = equilibrium::liquidSplitState;
  const double theta = split.givenUpTheta;
  // Written as a negation so that a NaN theta is refused along with 0 and 1, which would leave one
  // liquid empty.
  if (split.combined || !(theta > 0.0 && theta < 1.0)) return false;
  n = std::min({n, a.Z.size(), a.XK.size(), a.XKSTOR.size(), split.givenUpX1.size(),
                split.givenUpX2.size(), split.x1.size(), split.x2.size()});
  // Every component is checked before anything is written, so a refusal changes nothing. With
  // theta 0.25, fractions 0.8 and 0.4 give 0.2 + 0.3 = 0.5, which Z must match.
  for (std::size_t i = 0; i < n; ++i) {
    const double liquids = theta * split.givenUpX1[i] + (1.0 - theta) * split.givenUpX2[i];
    if (!(std::abs(liquids - a.Z[i]) <= kWholeSplitBalance)) return false;
  }
  std::copy_n(split.givenUpX1.begin(), n, split.x1.begin());
  std::copy_n(split.givenUpX2.begin(), n, split.x2.begin());
  split.theta = theta;
  split.thetaRest = 1.0 - theta;
  split.z1 = split.givenUpZ1;
  split.z2 = split.givenUpZ2;
  std::copy_n(a.XKSTOR.begin(), n, a.XK.begin());
  return true;
}

}  // namespace flash
