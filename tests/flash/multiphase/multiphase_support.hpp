// Support of the three-phase, free-water and stability tests: an independent three-phase split
// at fixed K-values and the real roots of a two-parameter cubic, both in long double.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace multiphase_test {

// The three-phase split of the feed Z at fixed K-values: the phase amounts
// beta = (vapour, liquid 1, liquid 2) minimise the convex function
//   Q(beta) = sum_k beta_k - sum_i z_i ln(sum_k beta_k e_ik)
// over beta >= 0 (Michelsen's formulation), where e_ik = y_i / (phase k's fraction of i):
// 1 for the vapour, 1/K_ik for a liquid, 0 where the component stays out of the phase. At
// the minimum each present phase's fractions y_i e_ik, y_i = z_i / sum_k beta_k e_ik, add up
// to 1 and each absent one's to at most 1. Safeguarded Newton on the free amounts; components
// absent from the feed take no part.
struct ThreePhaseSplit {
  std::array<long double, 3> beta{};
  std::array<std::vector<long double>, 3> phase;  // vapour, liquid 1, liquid 2
  // The phase region: 1 vapour, 2 vapour + liquid 1, 3 all three, 4 vapour + liquid 2,
  // 5 liquid 1, 6 both liquids, 7 liquid 2.
  std::int32_t region = 0;
};
using PhaseFactor = std::function<long double(std::size_t component, std::size_t phase)>;
ThreePhaseSplit threePhaseSplit(const std::vector<double>& z, const PhaseFactor& e);

// The real roots of Z^3 + c2 Z^2 + c1 Z + c0 = 0, the cubic of (v - s1 b)(v - s2 b) in the
// reduced attraction AA and covolume BB with U = s1 + s2 and W = s1 s2, in long double: the
// trigonometric form for three roots, Cardano's for one, each polished by POLISH Newton steps.
// Roots at or below BB are kept.
std::vector<long double> cubicRoots(long double aa, long double bb, long double u, long double w,
                                    int polish);

}  // namespace multiphase_test
