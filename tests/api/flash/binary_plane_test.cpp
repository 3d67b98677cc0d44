// The exact scan of a binary's tangent plane (binary_plane.hpp) where two splits of one feed
// converge: carbon dioxide / n-decane (k 0.114) at 8684.77 kPa just below its three-phase line,
// a feed of 0.887 carbon dioxide.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "binary_plane.hpp"
#include "exact_split.hpp"
#include "mixture_maps_support.hpp"
#include "support/fluid_systems.hpp"
#include "support/peng_robinson_reference.hpp"

namespace {

using exact_split::Real;
using exact_split::Split;

std::vector<Real> binary(Real a) { return {a, 1.0L - a}; }

// The reduced Gibbs energy of the split E per mole of feed.
Real gibbs(const pr_reference::Cubic& eos, const Split& e) {
  Real g = 0.0L;
  for (std::size_t k = 0; k < e.beta.size(); ++k) {
    g += eos.gibbs({e.beta[k] * e.x[k][0], e.beta[k] * e.x[k][1]});
  }
  return g;
}

// From 317.12 to 317.18 K the feed splits two ways by the tests' equation: into a pair of
// liquids (0.813 and 0.967-0.969 carbon dioxide), and into the n-decane-rich liquid and a
// vapour of some 0.987, the split the tests' own equilibrium search ends on. The vapour's split
// has the carbon dioxide-rich liquid below its plane (by 8.8e-5 RT a mole at 317.12 K, 6e-6 at
// 317.18 K), too close to the vapour for the trial searches, and the higher Gibbs energy; the
// pair of liquids has no composition below its plane, and the scan settles on it from the
// vapour's split.
TEST(BinaryPlane, JustBelowTheThreePhaseLineThePairOfLiquidsIsTheStableSplit) {
  const mixture_maps::MapSystem s =
      mixture_maps::mapSystem(fluid_systems::carbonDioxideDecaneNearCritical());
  const std::vector<Real> z = binary(0.887L);
  for (const double t : {317.12, 317.15, 317.18}) {
    SCOPED_TRACE(t);
    const pr_reference::PengRobinson eos = mixture_maps::equationOf(s, {t, 8684.77, {}});
    const Split liquids =
        exact_split::exactSplit(eos, z, {{0.5L, 0.5L}, {binary(0.8135L), binary(0.968L)}, {}});
    const Split vapour =
        exact_split::exactSplit(eos, z, {{0.5L, 0.5L}, {binary(0.8135L), binary(0.988L)}, {}});
    ASSERT_EQ(liquids.beta.size(), 2u);
    ASSERT_EQ(vapour.beta.size(), 2u);
    ASSERT_LT(liquids.residual, 1e-13L);
    ASSERT_LT(vapour.residual, 1e-13L);
    ASSERT_GT(exact_split::apart(liquids.x[1], vapour.x[1]), 0.015L);
    const binary_plane::Least belowVapour = binary_plane::leastDistance(eos, vapour.x[0]);
    EXPECT_LT(belowVapour.distance, -1e-6L);
    EXPECT_NEAR(belowVapour.at, liquids.x[1][0], 1e-3L);
    EXPECT_GT(binary_plane::leastDistance(eos, liquids.x[0]).distance, -1e-12L);
    EXPECT_GT(gibbs(eos, vapour) - gibbs(eos, liquids), 1e-6L);
    const Split settled = binary_plane::stableSplit(eos, z, {vapour.beta, vapour.x, {}});
    ASSERT_EQ(settled.beta.size(), 2u);
    EXPECT_LT(exact_split::apart(settled.x[1], liquids.x[1]), 1e-9L);
    EXPECT_NEAR(settled.beta[1], liquids.beta[1], 1e-9L);
  }
}

}  // namespace
