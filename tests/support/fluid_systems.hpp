// The fluid systems the flash tests use, each defined once: its components with their
// constants, its pair coefficients k(i, j) of the cubic equation, and where the numbers come
// from. A test names the system it flashes (fluid_systems::sourGas()) instead of typing its
// constants and coefficients again; a test that needs a variant copies the system and says what
// it changes.
//
// Components: the fixtures' published constants (fixtures::publishedComponent: B. E. Poling,
// J. M. Prausnitz, J. P. O'Connell, The Properties of Gases and Liquids, 5th ed., McGraw-Hill
// (2001), Appendix A), unless a system's comment names other values. The components the fixtures
// do not carry (n-hexadecane, n-eicosane, hydrogen) are defined here from the same table.
//
// Pair coefficients: where a system names no publication for them, they are the tests' own
// choice, of the sizes the Peng-Robinson literature gives for such pairs (water with a
// hydrocarbon 0.5, as the published treatments of water in the equation take it; carbon dioxide
// with a hydrocarbon 0.1 to 0.135), and the equation of the tests (peng_robinson_reference.hpp)
// is built from the same numbers, so that a test checks the flash on its own system.
//
// Every system is built once, on first use, and lives until the end of the program: the
// functions return a reference, and the texts of a system stay valid for a test's whole run.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/problem_builder.hpp"
#include "services/markers.hpp"

namespace fluid_systems {

// A mixture: its name for failure messages, its components in the problem's order and its pair
// coefficients packed k(i, j), j < i, at i (i - 1) / 2 + j (0-based).
struct FluidSystem {
  std::string name;
  std::vector<fixtures::ComponentSpec> components;
  std::vector<double> kij;

  // The components' names in order.
  std::vector<std::string> componentNames() const {
    std::vector<std::string> names;
    for (const fixtures::ComponentSpec& c : components) names.push_back(c.name);
    return names;
  }
  // k(i, j) of the components I and J (0-based, either order; 0 for I == J).
  double pair(std::size_t i, std::size_t j) const {
    if (i == j) return 0.0;
    if (i < j) std::swap(i, j);
    return kij.at(i * (i - 1) / 2 + j);
  }
  // Sets k(i, j) of the components I and J (0-based, either order, I != J) to K.
  void setPair(std::size_t i, std::size_t j, double k) {
    if (i < j) std::swap(i, j);
    kij.at(i * (i - 1) / 2 + j) = k;
  }
};

// Packed pair coefficients of N components from a rule k(i, j), j < i.
template <class Rule>
std::vector<double> packedPairs(std::size_t n, Rule rule) {
  std::vector<double> k;
  for (std::size_t i = 1; i < n; ++i) {
    for (std::size_t j = 0; j < i; ++j) k.push_back(rule(i, j));
  }
  return k;
}

// The fixtures' published components NAMES, in order.
inline std::vector<fixtures::ComponentSpec> published(std::initializer_list<const char*> names) {
  std::vector<fixtures::ComponentSpec> c;
  for (const char* n : names) c.push_back(fixtures::publishedComponent(n));
  return c;
}

// The system S with its components in ORDER (ORDER[k] is the index in S of the k-th component of
// the result), its pair coefficients carried along.
inline FluidSystem reordered(const FluidSystem& s, const std::vector<std::size_t>& order,
                             std::string name) {
  FluidSystem r{std::move(name), {}, {}};
  for (const std::size_t k : order) r.components.push_back(s.components.at(k));
  r.kij = packedPairs(order.size(),
                      [&](std::size_t i, std::size_t j) { return s.pair(order[i], order[j]); });
  return r;
}

// ---------------------------------------------------------------------------------------------
// Components the fixtures do not carry. Poling, Prausnitz and O'Connell (2001), Appendix A:
// molecular weight (of the table's atomic weights), normal boiling point, critical temperature,
// pressure, volume and compressibility factor, acentric factor. What the table does not give for
// them (standard liquid density, formation and heating values, liquid-volume parameters) is the
// neighbour's in the fixtures' table, named in each; the flash tests do not use those.
// ---------------------------------------------------------------------------------------------

// The constants the table gives a component the fixtures do not carry, in the table's order.
struct TableConstants {
  double molecularWeight, normalBoilingPoint, criticalTemperature, criticalPressure,
      criticalVolume, criticalCompressibility, acentricFactor;
};

// NAME with the table's constants K, the rest the fixtures' component BASE's.
inline fixtures::ComponentSpec tableComponent(const std::string& base, std::string name,
                                              const TableConstants& k) {
  fixtures::ComponentSpec c = fixtures::publishedComponent(base);
  c.name = std::move(name);
  c.libraryNumber = services::IMISS;
  c.molecularWeight = k.molecularWeight;
  c.normalBoilingPoint = k.normalBoilingPoint;
  c.criticalTemperature = k.criticalTemperature;
  c.criticalPressure = k.criticalPressure;
  c.criticalVolume = k.criticalVolume;
  c.criticalCompressibility = k.criticalCompressibility;
  c.acentricFactor = k.acentricFactor;
  return c;
}

// Heavy cut number K of CN carbons of a many-component oil, its constants from smooth fits
// through n-decane, n-hexadecane and n-eicosane (Tc = 874.9 - 618.5 exp(-0.0877 C) K,
// Pc = 20150 C^-0.98 kPa, omega from 0.49 at C 10 rising 0.045 a carbon less 0.0003 (C - 10)^2,
// M = 14.027 C + 2.016): inputs of the right size, not property data (the rest n-decane's).
inline fixtures::ComponentSpec heavyCut(double cn, std::size_t k) {
  fixtures::ComponentSpec s = fixtures::publishedComponent("N-DECANE");
  s.name = "HEAVY CUT " + std::to_string(k + 1);
  s.libraryNumber = services::IMISS;
  s.molecularWeight = 14.027 * cn + 2.016;
  s.criticalTemperature = 874.9 - 618.5 * std::exp(-0.0877 * cn);
  s.criticalPressure = 20150.0 * std::pow(cn, -0.98);
  s.acentricFactor = 0.49 + 0.045 * (cn - 10.0) - 0.0003 * (cn - 10.0) * (cn - 10.0);
  s.normalBoilingPoint = s.criticalTemperature * std::min(0.724 + 0.0079 * (cn - 10.0), 0.93);
  s.criticalCompressibility = 0.24;
  s.criticalVolume = 0.24 * 8.314 * s.criticalTemperature / s.criticalPressure;
  return s;
}

// n-Hexadecane, C16H34 (the rest n-decane's).
inline fixtures::ComponentSpec hexadecane() {
  return tableComponent("N-DECANE", "N-HEXADECANE",
                        {226.446, 560.01, 723.0, 1400.0, 0.969, 0.226, 0.717});
}

// n-Eicosane, C20H42 (the rest n-decane's).
inline fixtures::ComponentSpec eicosane() {
  return tableComponent("N-DECANE", "N-EICOSANE",
                        {282.553, 616.93, 768.0, 1070.0, 1.17, 0.196, 0.907});
}

// Hydrogen, H2 (the rest methane's).
inline fixtures::ComponentSpec hydrogen() {
  return tableComponent("METHANE", "HYDROGEN",
                        {2.016, 20.27, 33.19, 1313.0, 0.0641, 0.305, -0.216});
}

// ---------------------------------------------------------------------------------------------
// Gases with water and the heavier systems of the multiphase tests
// ---------------------------------------------------------------------------------------------

// The sour gas: methane, ethane, propane, carbon dioxide, hydrogen sulphide, water. Water with
// the hydrocarbons 0.5, with carbon dioxide 0.2, with hydrogen sulphide 0.04; methane, ethane
// and propane with carbon dioxide 0.12, 0.13, 0.135 and with hydrogen sulphide 0.08, 0.085,
// 0.08; carbon dioxide / hydrogen sulphide 0.10; the hydrocarbons among themselves 0.
inline const FluidSystem& sourGas() {
  static const FluidSystem s{
      "sour gas",
      published({"METHANE", "ETHANE", "PROPANE", "CARBON DIOXIDE", "HYDROGEN SULFIDE", "WATER"}),
      {0.0, 0.0, 0.0,              // ethane, propane
       0.12, 0.13, 0.135,          // carbon dioxide
       0.08, 0.085, 0.08, 0.10,    // hydrogen sulphide
       0.5, 0.5, 0.5, 0.2, 0.04}};  // water
  return s;
}

// The sour gas with hydrogen sulphide's critical temperature 373.53 K and acentric factor 0.094,
// carbon dioxide with methane 0.10 and with hydrogen sulphide 0.0999, water with carbon dioxide
// 0.19 and with hydrogen sulphide 0.12; the other pairs the sour gas's.
inline const FluidSystem& sourGasOtherPairs() {
  static const FluidSystem s = [] {
    FluidSystem f = sourGas();
    f.name = "sour gas, other pairs";
    f.kij = {0.0,  0.0,   0.0,             // ethane, propane
             0.10, 0.13,  0.135,           // carbon dioxide
             0.08, 0.085, 0.08,  0.0999,   // hydrogen sulphide
             0.5,  0.5,   0.5,   0.19, 0.12};  // water
    f.components[4].criticalTemperature = 373.53;
    f.components[4].acentricFactor = 0.094;
    return f;
  }();
  return s;
}

// A carbon dioxide-rich injection gas beside an oil and water: carbon dioxide, methane,
// n-butane, n-decane, n-eicosane, water. Carbon dioxide with methane 0.12, n-butane 0.13,
// n-decane 0.115, n-eicosane 0.10; methane with n-decane 0.04, n-eicosane 0.05; carbon dioxide /
// water 0.2; water with each hydrocarbon 0.5; the other pairs 0.
inline const FluidSystem& injectionGas() {
  static const FluidSystem s = [] {
    FluidSystem f{"injection gas",
                  published({"CARBON DIOXIDE", "METHANE", "N-BUTANE", "N-DECANE"}),
                  {}};
    f.components.push_back(eicosane());
    f.components.push_back(fixtures::publishedComponent("WATER"));
    f.kij = {0.12,                          // methane
             0.13,  0.0,                    // n-butane
             0.115, 0.04, 0.0,              // n-decane
             0.10,  0.05, 0.0, 0.0,         // n-eicosane
             0.2,   0.5,  0.5, 0.5, 0.5};   // water
    return f;
  }();
  return s;
}

// The wet gas: nitrogen, carbon dioxide, methane, ethane, propane, n-butane, n-hexane, n-decane,
// water. Carbon dioxide with each hydrocarbon 0.12; water with carbon dioxide 0.2 and with every
// other component 0.5; the other pairs 0. Nitrogen's critical pressure 3400 kPa and acentric
// factor 0.0377 and n-hexane's acentric factor 0.301 are the DIPPR 801 compilation's (AIChE),
// rounded, the values this system's near-critical states were first computed with; the rest
// the fixtures' constants (Tc 126.2, 304.12, 190.56, 305.32, 369.83, 425.12, 507.6, 617.7,
// 647.14 K; Pc -, 7374, 4599, 4872, 4248, 3796, 3025, 2110, 22064 kPa).
inline const FluidSystem& wetGas() {
  static const FluidSystem s = [] {
    FluidSystem f{"wet gas",
                  published({"NITROGEN", "CARBON DIOXIDE", "METHANE", "ETHANE", "PROPANE",
                             "N-BUTANE", "N-HEXANE", "N-DECANE", "WATER"}),
                  {}};
    f.components[0].criticalPressure = 3400.0;
    f.components[0].acentricFactor = 0.0377;
    f.components[6].acentricFactor = 0.301;
    const std::size_t water = f.components.size() - 1;
    f.kij = packedPairs(f.components.size(), [water](std::size_t i, std::size_t j) {
      if (i == water) return j == 1 ? 0.2 : 0.5;
      if (j == 1 && i >= 2) return 0.12;  // carbon dioxide with a hydrocarbon
      return 0.0;
    });
    return f;
  }();
  return s;
}

// The wet gas as the state maps, the published three-phase cases, the verdicts and the
// free-water checks met it: their rows and regression values were found before the gas took
// carbon dioxide / water 0.2 and the compilation's constants above. It differs from wetGas() in
// that one pair, 0.5 like water's other pairs, and in nitrogen's and n-hexane's constants, the
// fixtures' (nitrogen's critical pressure 3398 kPa and acentric factor 0.037, n-hexane's acentric
// factor 0.300). Flashed on wetGas(), one row of the state maps on the unchecked default route
// (switch 41 = 0) leaves a phase out; the rows check what they were chosen to check on this form.
inline const FluidSystem& wetGasWaterPairsHalf() {
  static const FluidSystem s = [] {
    FluidSystem f = wetGas();
    f.name = "wet gas, water pairs 0.5";
    for (const std::size_t k : {0U, 6U}) {
      f.components[k] = fixtures::publishedComponent(f.components[k].name);
    }
    f.setPair(f.components.size() - 1, 1, 0.5);  // water / carbon dioxide
    return f;
  }();
  return s;
}

// Carbon dioxide / n-hexadecane, k 0.1.
inline const FluidSystem& carbonDioxideHexadecane() {
  static const FluidSystem s{
      "CO2/nC16", {fixtures::publishedComponent("CARBON DIOXIDE"), hexadecane()}, {0.1}};
  return s;
}

// Methane / n-butane / n-decane with the fixtures' constants; methane / n-butane 0.02, methane /
// n-decane 0.04, n-butane / n-decane 0.
inline const FluidSystem& methaneButaneDecane() {
  static const FluidSystem s{
      "C1/nC4/nC10", published({"METHANE", "N-BUTANE", "N-DECANE"}), {0.02, 0.04, 0.0}};
  return s;
}

// Methane / n-butane / n-decane without pair coefficients (all 0), with the constants its
// near-critical states were first computed with: Tc 190.564, 425.12, 617.7 K (methane's of
// Setzmann and Wagner, J. Phys. Chem. Ref. Data 20 (1991) 1061); Pc 4599, 3796, 2110 kPa;
// acentric factors 0.0115, 0.2002, 0.4923 (the DIPPR 801 compilation, AIChE).
inline const FluidSystem& methaneButaneDecaneWithoutPairs() {
  static const FluidSystem s = [] {
    FluidSystem f{"C1/nC4/nC10 k 0", published({"METHANE", "N-BUTANE", "N-DECANE"}),
                  {0.0, 0.0, 0.0}};
    f.components[0].criticalTemperature = 190.564;
    f.components[0].acentricFactor = 0.0115;
    f.components[1].acentricFactor = 0.2002;
    f.components[2].acentricFactor = 0.4923;
    return f;
  }();
  return s;
}

// ---------------------------------------------------------------------------------------------
// Acid gases: methane / carbon dioxide / hydrogen sulphide
// ---------------------------------------------------------------------------------------------

// The acid gas with the pair coefficients 0.1 (methane / carbon dioxide), 0.083 (methane /
// hydrogen sulphide), 0.1 (carbon dioxide / hydrogen sulphide).
inline const FluidSystem& acidGas() {
  static const FluidSystem s{"CH4/CO2/H2S",
                             published({"METHANE", "CARBON DIOXIDE", "HYDROGEN SULFIDE"}),
                             {0.1, 0.083, 0.1}};
  return s;
}

// The acid gas above with water: water with methane 0.5, carbon dioxide 0.2, hydrogen sulphide
// 0.04.
inline const FluidSystem& acidGasWithWater() {
  static const FluidSystem s{
      "CH4/CO2/H2S/H2O",
      published({"METHANE", "CARBON DIOXIDE", "HYDROGEN SULFIDE", "WATER"}),
      {0.1, 0.083, 0.1, 0.5, 0.2, 0.04}};
  return s;
}

// The acid gas of the three-phase measurements of Huron, Dufour and Vidal (Fluid Phase
// Equilib. 1 (1977) 247; their feed 0.4989, 0.0988, 0.4023), pair coefficients 0.095 (methane /
// carbon dioxide), 0.08 (methane / hydrogen sulphide), 0.097 (carbon dioxide / hydrogen
// sulphide).
inline const FluidSystem& huronAcidGas() {
  static const FluidSystem s{"CH4/CO2/H2S HDV",
                             published({"METHANE", "CARBON DIOXIDE", "HYDROGEN SULFIDE"}),
                             {0.095, 0.08, 0.097}};
  return s;
}

// The acid gas with rounded constants, Tc 190.6, 304.2, 373.2 K; Pc 4600, 7380, 8940 kPa;
// acentric factors 0.008, 0.225, 0.100, and the pair coefficients 0.095 (methane / carbon
// dioxide), 0.0755 (methane / hydrogen sulphide), 0.0999 (carbon dioxide / hydrogen sulphide).
// Every number is from the list of issue 93 (the gas of issue 70), which reported its states
// on them. None is checked against a publication, and no published source of them is at hand:
// the constants are of the size older editions of the property handbooks print for these gases
// (the fixtures' table differs in the last figures), and the pair coefficients have no
// publication behind them. The tests flash the states that issue found on this system; it is
// no reference.
inline const FluidSystem& acidGasRoundedConstants() {
  static const FluidSystem s = [] {
    FluidSystem f{"CH4/CO2/H2S rounded",
                  published({"METHANE", "CARBON DIOXIDE", "HYDROGEN SULFIDE"}),
                  {0.095, 0.0755, 0.0999}};
    const double tc[] = {190.6, 304.2, 373.2}, pc[] = {4600.0, 7380.0, 8940.0},
                 w[] = {0.008, 0.225, 0.100};
    for (std::size_t i = 0; i < 3; ++i) {
      f.components[i].criticalTemperature = tc[i];
      f.components[i].criticalPressure = pc[i];
      f.components[i].acentricFactor = w[i];
    }
    return f;
  }();
  return s;
}

// Methane / hydrogen sulphide, k 0.083: the example of M. L. Michelsen, Fluid Phase Equilib. 9
// (1982) 1 (Soave's equation; the tests use it with either cubic).
inline const FluidSystem& methaneHydrogenSulphide() {
  static const FluidSystem s{
      "CH4/H2S", published({"METHANE", "HYDROGEN SULFIDE"}), {0.083}};
  return s;
}

// ---------------------------------------------------------------------------------------------
// Hydrocarbons with water (water with a hydrocarbon 0.5 unless said)
// ---------------------------------------------------------------------------------------------

// Methane / n-hexane / water; methane / n-hexane 0.
inline const FluidSystem& methaneHexaneWater() {
  static const FluidSystem s{
      "C1/nC6/H2O", published({"METHANE", "N-HEXANE", "WATER"}), {0.0, 0.5, 0.5}};
  return s;
}

// Ethane / n-heptane / water; ethane / n-heptane 0.01.
inline const FluidSystem& ethaneHeptaneWater() {
  static const FluidSystem s{
      "C2/nC7/H2O", published({"ETHANE", "N-HEPTANE", "WATER"}), {0.01, 0.5, 0.5}};
  return s;
}

// Propane / n-butane / water; propane / n-butane 0.
inline const FluidSystem& propaneButaneWater() {
  static const FluidSystem s{
      "C3/nC4/H2O", published({"PROPANE", "N-BUTANE", "WATER"}), {0.0, 0.5, 0.5}};
  return s;
}

// Methane / propane / water; methane / propane 0.
inline const FluidSystem& methanePropaneWater() {
  static const FluidSystem s{
      "CH4/C3H8/H2O", published({"METHANE", "PROPANE", "WATER"}), {0.0, 0.5, 0.5}};
  return s;
}

// Methane / n-decane / water; methane / n-decane 0.
inline const FluidSystem& methaneDecaneWater() {
  static const FluidSystem s{
      "C1/nC10/H2O", published({"METHANE", "N-DECANE", "WATER"}), {0.0, 0.5, 0.5}};
  return s;
}

// Nitrogen / n-butane / water; nitrogen / n-butane 0.08, nitrogen / water 0.48.
inline const FluidSystem& nitrogenButaneWater() {
  static const FluidSystem s{
      "N2/nC4/H2O", published({"NITROGEN", "N-BUTANE", "WATER"}), {0.08, 0.48, 0.5}};
  return s;
}

// Hydrogen sulphide / n-pentane / water; hydrogen sulphide / n-pentane 0.06, hydrogen sulphide
// / water 0.04.
inline const FluidSystem& hydrogenSulphidePentaneWater() {
  static const FluidSystem s{"H2S/nC5/H2O",
                             published({"HYDROGEN SULFIDE", "N-PENTANE", "WATER"}),
                             {0.06, 0.04, 0.5}};
  return s;
}

// Methane / propane / n-decane / hydrogen sulphide / water, the system of the trace feeds (a
// component at 1e-8 beside the bulk): hydrogen sulphide with methane 0.08, propane 0.07,
// n-decane 0.05 and water 0.04; water with each hydrocarbon 0.5; the hydrocarbons among
// themselves 0.
inline const FluidSystem& traceFeedSystem() {
  static const FluidSystem s{
      "traces",
      published({"METHANE", "PROPANE", "N-DECANE", "HYDROGEN SULFIDE", "WATER"}),
      {0.0, 0.0, 0.0,               // propane, n-decane
       0.08, 0.07, 0.05,            // hydrogen sulphide
       0.5, 0.5, 0.5, 0.04}};       // water
  return s;
}

// Carbon dioxide / propane / water; carbon dioxide / propane 0.135, carbon dioxide / water 0.2.
inline const FluidSystem& carbonDioxidePropaneWater() {
  static const FluidSystem s{"CO2/C3/H2O",
                             published({"CARBON DIOXIDE", "PROPANE", "WATER"}),
                             {0.135, 0.2, 0.5}};
  return s;
}

// Methane / carbon dioxide / n-heptane / water; methane / carbon dioxide 0.1, methane /
// n-heptane 0.035, carbon dioxide / n-heptane 0.1, carbon dioxide / water 0.2.
inline const FluidSystem& methaneCarbonDioxideHeptaneWater() {
  static const FluidSystem s{
      "C1/CO2/nC7/H2O",
      published({"METHANE", "CARBON DIOXIDE", "N-HEPTANE", "WATER"}),
      {0.1, 0.035, 0.1, 0.5, 0.2, 0.5}};
  return s;
}

// Carbon dioxide for storage with nitrogen, methane, hydrogen sulphide and a little water:
// carbon dioxide / nitrogen -0.02, carbon dioxide / methane 0.1, carbon dioxide / hydrogen
// sulphide 0.1, water with carbon dioxide 0.19, with nitrogen and methane 0.5, with hydrogen
// sulphide 0.04; the other pairs 0.
inline const FluidSystem& storageCarbonDioxide() {
  static const FluidSystem s{
      "CO2/N2/C1/H2S/H2O",
      published({"CARBON DIOXIDE", "NITROGEN", "METHANE", "HYDROGEN SULFIDE", "WATER"}),
      {-0.02, 0.1, 0.0, 0.1, 0.0, 0.0, 0.19, 0.5, 0.5, 0.04}};
  return s;
}

// A natural gas with water: nitrogen, methane, ethane, propane, n-butane, n-pentane, water.
// Nitrogen with each hydrocarbon 0.03, water with every other component 0.5, the hydrocarbons
// among themselves 0.
inline const FluidSystem& naturalGasWater() {
  static const FluidSystem s{
      "N2/C1-nC5/H2O",
      published({"NITROGEN", "METHANE", "ETHANE", "PROPANE", "N-BUTANE", "N-PENTANE", "WATER"}),
      packedPairs(7, [](std::size_t i, std::size_t j) {
        if (i == 6) return 0.5;
        return j == 0 ? 0.03 : 0.0;
      })};
  return s;
}

// ---------------------------------------------------------------------------------------------
// Systems without water
// ---------------------------------------------------------------------------------------------

// Nitrogen / methane / n-octane; nitrogen / methane 0.036, nitrogen / n-octane 0.1, methane /
// n-octane 0.04.
inline const FluidSystem& nitrogenMethaneOctane() {
  static const FluidSystem s{
      "N2/C1/nC8", published({"NITROGEN", "METHANE", "N-OCTANE"}), {0.036, 0.1, 0.04}};
  return s;
}

// Nitrogen / methane / ethane; nitrogen / methane 0.038, nitrogen / ethane 0.08, methane /
// ethane 0.021: the ternary example of Hua, Brennecke and Stadtherr (Ind. Eng. Chem. Res. 37
// (1998) 1519).
inline const FluidSystem& nitrogenMethaneEthane() {
  static const FluidSystem s{
      "N2/C1/C2", published({"NITROGEN", "METHANE", "ETHANE"}), {0.038, 0.08, 0.021}};
  return s;
}

// Ethane / carbon dioxide / n-hexane; ethane / carbon dioxide 0.13, ethane / n-hexane 0, carbon
// dioxide / n-hexane 0.11.
inline const FluidSystem& ethaneCarbonDioxideHexane() {
  static const FluidSystem s{"C2/CO2/nC6",
                             published({"ETHANE", "CARBON DIOXIDE", "N-HEXANE"}),
                             {0.13, 0.0, 0.11}};
  return s;
}

// Methane / ethane, k 0.
inline const FluidSystem& methaneEthane() {
  static const FluidSystem s{"C1/C2", published({"METHANE", "ETHANE"}), {0.0}};
  return s;
}

// Methane / propane, k 0.029: the stability example of Hua, Brennecke and Stadtherr (1998).
inline const FluidSystem& methanePropane() {
  static const FluidSystem s{"C1/C3", published({"METHANE", "PROPANE"}), {0.029}};
  return s;
}

// Carbon dioxide / methane, k 0.095: the example of this pair in Hua, Brennecke and Stadtherr
// (1998).
inline const FluidSystem& carbonDioxideMethane() {
  static const FluidSystem s{"CO2/C1", published({"CARBON DIOXIDE", "METHANE"}), {0.095}};
  return s;
}

// Carbon dioxide / ethane, k 0.13 (an azeotrope).
inline const FluidSystem& carbonDioxideEthane() {
  static const FluidSystem s{"CO2/C2", published({"CARBON DIOXIDE", "ETHANE"}), {0.13}};
  return s;
}

// Carbon dioxide / n-butane, k 0.13.
inline const FluidSystem& carbonDioxideButane() {
  static const FluidSystem s{"CO2/nC4", published({"CARBON DIOXIDE", "N-BUTANE"}), {0.13}};
  return s;
}

// Carbon dioxide / n-decane, k 0.1.
inline const FluidSystem& carbonDioxideDecane() {
  static const FluidSystem s{"CO2/nC10", published({"CARBON DIOXIDE", "N-DECANE"}), {0.1}};
  return s;
}

// ---------------------------------------------------------------------------------------------
// Binaries of the near-critical tie lines
// ---------------------------------------------------------------------------------------------

// Carbon dioxide / n-decane, k 0.114: the tests' own choice, inside the 0.1 to 0.135 the
// Peng-Robinson literature gives for carbon dioxide with a hydrocarbon; the near-critical
// vapour-liquid splits at 344.26 K (critical pressure near 13,750 kPa) were found on it.
inline const FluidSystem& carbonDioxideDecaneNearCritical() {
  static const FluidSystem s{"CO2/nC10 k 0.114", published({"CARBON DIOXIDE", "N-DECANE"}),
                             {0.114}};
  return s;
}

// Methane / n-butane without a pair coefficient (k 0, the tests' own choice): its critical
// pressure at 310 K lies near 13,565 kPa.
inline const FluidSystem& methaneButane() {
  static const FluidSystem s{"C1/nC4", published({"METHANE", "N-BUTANE"}), {0.0}};
  return s;
}

// Carbon dioxide / n-pentane without a pair coefficient (k 0, the tests' own choice): its feed
// 0.85 / 0.15 has its critical point near 9462 kPa and 353.6 K.
inline const FluidSystem& carbonDioxidePentane() {
  static const FluidSystem s{"CO2/nC5", published({"CARBON DIOXIDE", "N-PENTANE"}), {0.0}};
  return s;
}

// A sour gas with nitrogen: carbon dioxide, hydrogen sulphide, nitrogen, methane, propane.
// Carbon dioxide with hydrogen sulphide 0.097, with nitrogen -0.017, with methane 0.10, with
// propane 0.135; hydrogen sulphide with nitrogen 0.17, with methane 0.085, with propane 0.08;
// nitrogen with methane 0.031, with propane 0.085; methane / propane 0 (coefficients of the
// size tabulated for this equation, the tests' own choice). Its feed 0.3 / 0.25 / 0.05 / 0.35 /
// 0.05 (sourNitrogenGasFeed) has a narrow band of a vapour and a liquid up to some 10,300 kPa
// near 280 K, and at 10,000-10,400 kPa, cooled below some 171 K, splits into two liquids.
inline const FluidSystem& sourNitrogenGas() {
  static const FluidSystem s{
      "CO2/H2S/N2/C1/C3",
      published({"CARBON DIOXIDE", "HYDROGEN SULFIDE", "NITROGEN", "METHANE", "PROPANE"}),
      {0.097,                    // hydrogen sulphide
       -0.017, 0.17,             // nitrogen
       0.10, 0.085, 0.031,       // methane
       0.135, 0.08, 0.085, 0.0}};  // propane
  return s;
}
inline std::vector<double> sourNitrogenGasFeed() { return {0.3, 0.25, 0.05, 0.35, 0.05}; }

}  // namespace fluid_systems
