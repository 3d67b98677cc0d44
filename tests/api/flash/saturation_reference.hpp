// The saturation tests' reference: a cubic equation of state in long double with the
// fixture's constants of the natural-gas plant's ten components, and the tangent-plane trial
// sums that tell where a feed turns unstable. Compiled on its own (saturation_reference.cpp),
// optimised and uninstrumented under the sanitizers, like the tests' phase judge: the
// bisections on it repeat it tens of thousands of times a case.
#pragma once

#include <array>
#include <vector>

namespace saturation_test {

// A cubic equation of state Z^3 - (1 + B - uB) Z^2 + (A + wB^2 - uB - uB^2) Z - AB - wB^2 - wB^3
// = 0 with a = omegaA (R Tc)^2 / Pc alpha, alpha = (1 + m (1 - sqrt(T / Tc)))^2, m = m0 + m1
// omega + m2 omega^2, b = omegaB R Tc / Pc: the Peng-Robinson (u 2, w -1) and Soave-Redlich-Kwong
// (u 1, w 0) forms with their published constants.
struct Cubic {
  long double omegaA, omegaB, m0, m1, m2, u, w;
};
inline constexpr Cubic kPengRobinson{0.45724L,  0.07780L, 0.37464L, 1.54226L,
                                     -0.26992L, 2.0L,     -1.0L};
inline constexpr Cubic kSoaveRedlichKwong{0.42747L, 0.08664L, 0.480L, 1.574L, -0.176L, 1.0L, 0.0L};

// The fixture's constants of the ten components (Tc K, Pc kPa, acentric factor;
// tests/fixtures/published_components.cpp).
using Vec = std::array<long double, 10>;
inline constexpr Vec kTc{126.20L, 304.12L, 373.40L, 190.56L, 305.32L,
                         369.83L, 425.12L, 469.70L, 507.60L, 647.14L};
inline constexpr Vec kPc{3398.L, 7374.L, 8963.L, 4599.L, 4872.L,
                         4248.L, 3796.L, 3370.L, 3025.L, 22064.L};
inline constexpr Vec kOmega{0.037L, 0.225L, 0.090L, 0.011L, 0.099L,
                            0.152L, 0.200L, 0.252L, 0.300L, 0.344L};

// The cubic EQ in long double with the fixture's constants and no interaction parameters: the
// natural log of each component's fugacity coefficient in the phase of composition X, on the
// root of lower Gibbs energy.
Vec lnPhi(const Vec& x, long double t, long double p, const Cubic& eq = kPengRobinson);

// The sum of the stationary trial phase of the tangent-plane test on feed Z reached by
// successive substitution from the trial W: above 1 the feed is unstable towards that phase,
// below 1 it is stable towards it (1 with W the feed's own composition: the trivial solution).
long double trialSum(const std::vector<double>& z, long double t, long double p, Vec w,
                     const Cubic& eq = kPengRobinson);

}  // namespace saturation_test
