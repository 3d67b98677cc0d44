// The tests' fluid systems: every system's pair coefficients fill its packed triangle, and the
// coefficients of the systems quoted pair by pair are found at those pairs, looked up by the
// components' names (a coefficient one place off in the packed list moves it to another pair).
#include "support/fluid_systems.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace {

using fluid_systems::FluidSystem;

// Checks the fluid systems in two complementary ways: the first test walks this list and tests
// each system's shape, while the other two test the values of pair coefficients. Those value tests
// go through pairOf, which turns component names into indices before asking a system for its
// coefficient, so they do not depend on the order in which components are listed. The list holds
// the functions themselves, which are called only when the first test runs; a system left out of
// it gets no shape check.
const std::vector<std::function<const FluidSystem&()>> kEverySystem{
    fluid_systems::sourGas,
    fluid_systems::injectionGas,
    fluid_systems::wetGas,
    fluid_systems::wetGasWaterPairsHalf,
    fluid_systems::carbonDioxideHexadecane,
    fluid_systems::methaneButaneDecane,
    fluid_systems::methaneButaneDecaneWithoutPairs,
    fluid_systems::acidGas,
    fluid_systems::acidGasWithWater,
    fluid_systems::huronAcidGas,
    fluid_systems::acidGasRoundedConstants,
    fluid_systems::methaneHydrogenSulphide,
    fluid_systems::methaneHexaneWater,
    fluid_systems::ethaneHeptaneWater,
    fluid_systems::propaneButaneWater,
    fluid_systems::methanePropaneWater,
    fluid_systems::methaneDecaneWater,
    fluid_systems::nitrogenButaneWater,
    fluid_systems::hydrogenSulphidePentaneWater,
    fluid_systems::traceFeedSystem,
    fluid_systems::carbonDioxidePropaneWater,
    fluid_systems::methaneCarbonDioxideHeptaneWater,
    fluid_systems::storageCarbonDioxide,
    fluid_systems::nitrogenMethaneOctane,
    fluid_systems::nitrogenMethaneEthane,
    fluid_systems::ethaneCarbonDioxideHexane,
    fluid_systems::methaneEthane,
    fluid_systems::methanePropane,
    fluid_systems::carbonDioxideMethane,
    fluid_systems::carbonDioxideEthane,
    fluid_systems::carbonDioxideButane,
    fluid_systems::carbonDioxideDecane,
    fluid_systems::carbonDioxideDecaneNearCritical,
    fluid_systems::methaneButane,
};

// k of the components named A and B in S.
double pairOf(const FluidSystem& s, const std::string& a, const std::string& b) {
  // Both indices start one past the last component, which serves as the "not found" mark. A name
  // that occurred twice would resolve to its last position, so the lookup relies on the distinct
  // names the first test checks.
  const std::vector<std::string> names = s.componentNames();
  std::size_t i = names.size(), j = names.size();
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (names[k] == a) i = k;
    if (names[k] == b) j = k;
  }
  // Non-fatal checks are needed here, since gtest's ASSERT macros can only return from a void
  // function. Execution therefore goes on after a missing name.
  EXPECT_LT(i, names.size()) << a << " not in " << s.name;
  EXPECT_LT(j, names.size()) << b << " not in " << s.name;
  // The bounds are tested again so that a missing name never reaches pair(). The -1.0 returned
  // instead equals no quoted coefficient, the lowest of which is -0.02, so the caller's comparison
  // fails too.
  return i < names.size() && j < names.size() ? s.pair(i, j) : -1.0;
}

TEST(FluidSystems, EverySystemFillsItsTriangleWithDistinctNamedComponents) {
  std::vector<std::string> seen;
  for (const auto& system : kEverySystem) {
    const FluidSystem& s = system();
    SCOPED_TRACE(s.name);
    const std::size_t n = s.components.size();
    // A fatal failure here ends the whole test, so the systems later in the list are not visited.
    ASSERT_GE(n, 2u);
    // One coefficient for each unordered pair, with no diagonal: six components need 6 * 5 / 2 =
    // 15.
    EXPECT_EQ(s.kij.size(), n * (n - 1) / 2);
    const std::vector<std::string> names = s.componentNames();
    for (std::size_t i = 0; i < n; ++i) {
      // The reference cubic divides by both critical constants, so zero would be unusable in
      // either.
      EXPECT_GT(s.components[i].criticalTemperature, 0.0);
      EXPECT_GT(s.components[i].criticalPressure, 0.0);
      // Comparing only with earlier components takes each pair once and never a name with itself.
      for (std::size_t j = 0; j < i; ++j) EXPECT_NE(names[i], names[j]);
    }
    for (const std::string& other : seen) EXPECT_NE(s.name, other);
    seen.push_back(s.name);
  }
}

// The coefficients the systems' comments quote, pair by pair, from the components' names.
TEST(FluidSystems, QuotedPairsAreAtTheirComponents) {
  // Each row refers to its system without copying it, so the system must outlive the table.
  struct Quoted {
    const FluidSystem& system;
    const char *a, *b;
    double k;
  };
  // Rows expecting 0.0 matter as much as the others: they show a nonzero coefficient that has
  // slipped onto a pair meant to have none.
  const std::vector<Quoted> quoted{
      {fluid_systems::injectionGas(), "CARBON DIOXIDE", "METHANE", 0.12},
      {fluid_systems::injectionGas(), "CARBON DIOXIDE", "N-BUTANE", 0.13},
      {fluid_systems::injectionGas(), "CARBON DIOXIDE", "N-DECANE", 0.115},
      {fluid_systems::injectionGas(), "CARBON DIOXIDE", "N-EICOSANE", 0.10},
      {fluid_systems::injectionGas(), "METHANE", "N-DECANE", 0.04},
      {fluid_systems::injectionGas(), "METHANE", "N-EICOSANE", 0.05},
      {fluid_systems::injectionGas(), "CARBON DIOXIDE", "WATER", 0.2},
      {fluid_systems::injectionGas(), "N-EICOSANE", "WATER", 0.5},
      {fluid_systems::injectionGas(), "METHANE", "N-BUTANE", 0.0},
      {fluid_systems::injectionGas(), "N-DECANE", "N-EICOSANE", 0.0},
      {fluid_systems::wetGas(), "CARBON DIOXIDE", "N-DECANE", 0.12},
      {fluid_systems::wetGas(), "CARBON DIOXIDE", "WATER", 0.2},
      {fluid_systems::wetGas(), "NITROGEN", "WATER", 0.5},
      {fluid_systems::wetGas(), "NITROGEN", "CARBON DIOXIDE", 0.0},
      {fluid_systems::wetGas(), "METHANE", "N-DECANE", 0.0},
      {fluid_systems::wetGasWaterPairsHalf(), "CARBON DIOXIDE", "WATER", 0.5},
      {fluid_systems::wetGasWaterPairsHalf(), "CARBON DIOXIDE", "N-HEXANE", 0.12},
      {fluid_systems::sourGas(), "PROPANE", "CARBON DIOXIDE", 0.135},
      {fluid_systems::sourGas(), "ETHANE", "HYDROGEN SULFIDE", 0.085},
      {fluid_systems::sourGas(), "CARBON DIOXIDE", "HYDROGEN SULFIDE", 0.10},
      {fluid_systems::sourGas(), "HYDROGEN SULFIDE", "WATER", 0.04},
      {fluid_systems::sourGas(), "PROPANE", "WATER", 0.5},
      {fluid_systems::acidGasRoundedConstants(), "METHANE", "HYDROGEN SULFIDE", 0.0755},
      {fluid_systems::traceFeedSystem(), "PROPANE", "HYDROGEN SULFIDE", 0.07},
      {fluid_systems::traceFeedSystem(), "N-DECANE", "HYDROGEN SULFIDE", 0.05},
      {fluid_systems::traceFeedSystem(), "HYDROGEN SULFIDE", "WATER", 0.04},
      {fluid_systems::traceFeedSystem(), "N-DECANE", "WATER", 0.5},
      {fluid_systems::storageCarbonDioxide(), "CARBON DIOXIDE", "WATER", 0.19},
      {fluid_systems::storageCarbonDioxide(), "NITROGEN", "CARBON DIOXIDE", -0.02},
      {fluid_systems::carbonDioxideDecaneNearCritical(), "CARBON DIOXIDE", "N-DECANE", 0.114},
  };
  for (const Quoted& q : quoted) {
    SCOPED_TRACE(q.system.name + ": " + q.a + " / " + q.b);
    // The comparison is exact, with no tolerance, so a coefficient that differs from the quoted
    // literal even in its last bit fails.
    EXPECT_EQ(pairOf(q.system, q.a, q.b), q.k);
    // Swapping the names checks that the coefficient does not depend on the order of the pair.
    EXPECT_EQ(pairOf(q.system, q.b, q.a), q.k);
  }
}

// A system put in another order keeps each pair's coefficient at its two components.
TEST(FluidSystems, ReorderedSystemKeepsEveryPair) {
  const FluidSystem& s = fluid_systems::sourGas();
  // No index in this permutation stays in its own place, so every component moves.
  const FluidSystem r = fluid_systems::reordered(s, {5, 3, 0, 4, 2, 1}, "sour gas reordered");
  ASSERT_EQ(r.kij.size(), s.kij.size());
  const std::vector<std::string> names = s.componentNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    for (std::size_t j = 0; j < names.size(); ++j) {
      // The expected value is read from the original by index and the actual one from the
      // reordered system by name, so the new positions need not be known here. The full square of
      // indices covers both orders of each pair and the diagonal.
      EXPECT_EQ(pairOf(r, names[i], names[j]), s.pair(i, j)) << names[i] << " / " << names[j];
    }
  }
}

}  // namespace
