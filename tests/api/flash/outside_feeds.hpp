// The feeds of the outside sweeps (outside_sweep_test.cpp, outside_saturation_test.cpp) that
// no other test holds, each system with the feed its saturation sweep traces. Pure-component
// constants: the fixtures' (tests/fixtures/published_components.cpp), hydrogen's of
// support/fluid_systems.hpp and benzene's below. The pair coefficients are of the size tabulated
// for this equation; the sweeps judge the answers on the tests' equation with the same
// coefficients, so their exact values do not matter there.
#pragma once

#include <cstddef>
#include <vector>

#include "support/fluid_systems.hpp"

namespace outside_feeds {

using fluid_systems::FluidSystem;

// A nitrogen-rich gas: nitrogen, carbon dioxide, methane, ethane, propane, n-butane,
// n-pentane, n-hexane. Nitrogen / carbon dioxide -0.02, nitrogen with each hydrocarbon 0.03
// (0.08 with n-pentane and n-hexane), carbon dioxide with each hydrocarbon 0.12, the
// hydrocarbons among themselves 0.
inline const FluidSystem& nitrogenRichGas() {
  static const FluidSystem s{
      "N2-rich gas",
      fluid_systems::published({"NITROGEN", "CARBON DIOXIDE", "METHANE", "ETHANE", "PROPANE",
                                "N-BUTANE", "N-PENTANE", "N-HEXANE"}),
      fluid_systems::packedPairs(8, [](std::size_t i, std::size_t j) {
        if (j == 0) return i == 1 ? -0.02 : i >= 6 ? 0.08 : 0.03;
        return j == 1 ? 0.12 : 0.0;
      })};
  return s;
}
inline std::vector<double> nitrogenRichGasFeed() {
  return {0.25, 0.05, 0.55, 0.06, 0.04, 0.025, 0.015, 0.01};
}

// A natural-gas liquid: ethane, propane, n-butane, n-pentane, k 0.
inline const FluidSystem& naturalGasLiquid() {
  static const FluidSystem s{
      "NGL C2-nC5", fluid_systems::published({"ETHANE", "PROPANE", "N-BUTANE", "N-PENTANE"}),
      fluid_systems::packedPairs(4, [](std::size_t, std::size_t) { return 0.0; })};
  return s;
}
inline std::vector<double> naturalGasLiquidFeed() { return {0.3, 0.35, 0.2, 0.15}; }

// Carbon dioxide / propane / n-decane / water, a fluid that can hold a vapour, two liquids
// and water: carbon dioxide with propane 0.13, with n-decane 0.115; water with carbon dioxide
// 0.2, with each hydrocarbon 0.5; propane / n-decane 0.
inline const FluidSystem& carbonDioxidePropaneDecaneWater() {
  static const FluidSystem s{
      "CO2/C3/nC10/H2O",
      fluid_systems::published({"CARBON DIOXIDE", "PROPANE", "N-DECANE", "WATER"}),
      {0.13,             // propane
       0.115, 0.0,       // n-decane
       0.2, 0.5, 0.5}};  // water
  return s;
}
inline std::vector<double> carbonDioxidePropaneDecaneWaterFeed() { return {0.45, 0.15, 0.2, 0.2}; }

// Hydrogen / methane / n-heptane, a hydrotreater's separator fluid of very unlike molecules:
// hydrogen / methane 0.02, hydrogen / n-heptane 0, methane / n-heptane 0.03.
inline const FluidSystem& hydrogenMethaneHeptane() {
  static const FluidSystem s{"H2/C1/nC7",
                             {fluid_systems::hydrogen(), fixtures::publishedComponent("METHANE"),
                              fixtures::publishedComponent("N-HEPTANE")},
                             {0.02, 0.0, 0.03}};
  return s;
}
inline std::vector<double> hydrogenMethaneHeptaneFeed() { return {0.5, 0.2, 0.3}; }

// A sour gas rich in hydrogen sulphide: hydrogen sulphide, carbon dioxide, methane, ethane and,
// in the wet variant, water last. Hydrogen sulphide / carbon dioxide 0.10, with methane 0.08,
// with ethane 0.085; carbon dioxide with methane 0.12, with ethane 0.13; water with hydrogen
// sulphide 0.04, with carbon dioxide 0.2, with each hydrocarbon 0.5; methane / ethane 0.
inline const FluidSystem& richSourGas() {
  static const FluidSystem s{
      "H2S/CO2/C1/C2 dry",
      fluid_systems::published({"HYDROGEN SULFIDE", "CARBON DIOXIDE", "METHANE", "ETHANE"}),
      {0.10,                // carbon dioxide
       0.08, 0.12,          // methane
       0.085, 0.13, 0.0}};  // ethane
  return s;
}
inline const FluidSystem& richSourGasWater() {
  static const FluidSystem s{"H2S/CO2/C1/C2 wet",
                             fluid_systems::published({"HYDROGEN SULFIDE", "CARBON DIOXIDE",
                                                       "METHANE", "ETHANE", "WATER"}),
                             {0.10,                   // carbon dioxide
                              0.08, 0.12,             // methane
                              0.085, 0.13, 0.0,       // ethane
                              0.04, 0.2, 0.5, 0.5}};  // water
  return s;
}
inline std::vector<double> richSourGasFeed() { return {0.3, 0.1, 0.5, 0.1}; }

// A black oil of methane, n-pentane and n-decane: methane / n-decane 0.04, the others 0.
inline const FluidSystem& methanePentaneDecane() {
  static const FluidSystem s{"C1/nC5/nC10",
                             fluid_systems::published({"METHANE", "N-PENTANE", "N-DECANE"}),
                             {0.0,          // n-pentane
                              0.04, 0.0}};  // n-decane
  return s;
}
inline std::vector<double> methanePentaneDecaneFeed() { return {0.45, 0.2, 0.35}; }

// Carbon dioxide / ethane / propane, carbon dioxide with ethane 0.13 (the pair's azeotrope),
// with propane 0.135; ethane / propane 0.
inline const FluidSystem& carbonDioxideEthanePropane() {
  static const FluidSystem s{"CO2/C2/C3",
                             fluid_systems::published({"CARBON DIOXIDE", "ETHANE", "PROPANE"}),
                             {0.13,          // ethane
                              0.135, 0.0}};  // propane
  return s;
}
inline std::vector<double> carbonDioxideEthanePropaneFeed() { return {0.6, 0.35, 0.05}; }

// Benzene, C6H6 (Poling, Prausnitz and O'Connell (2001), Appendix A: molecular weight, normal
// boiling point, critical temperature, pressure, volume and compressibility factor, acentric
// factor; the rest n-hexane's).
inline fixtures::ComponentSpec benzene() {
  return fluid_systems::tableComponent("N-HEXANE", "BENZENE",
                                       {78.114, 353.24, 562.05, 4895.0, 0.256, 0.268, 0.210});
}

// Light ends over an aromatic, with water: methane, propane, benzene, water. Methane /
// benzene 0.02, propane / benzene 0.01, water with methane and propane 0.5 and with benzene
// 0.3 (the aromatic is the more soluble in water); methane / propane 0.
inline const FluidSystem& lightEndsBenzeneWater() {
  static const FluidSystem s{
      "C1/C3/benzene/H2O",
      {fixtures::publishedComponent("METHANE"), fixtures::publishedComponent("PROPANE"), benzene(),
       fixtures::publishedComponent("WATER")},
      {0.0,              // propane
       0.02, 0.01,       // benzene
       0.5, 0.5, 0.3}};  // water
  return s;
}
inline std::vector<double> lightEndsBenzeneWaterFeed() { return {0.4, 0.15, 0.25, 0.2}; }

// A lean gas rich in nitrogen with a little n-octane: nitrogen, methane, ethane, n-octane. Its
// dew points run far out in T for the octane's sake (a retrograde gas whose cricondentherm, near
// 342 K, lies some 65 K above its critical point). Nitrogen / methane and ethane 0.03, nitrogen /
// n-octane 0.08, methane / n-octane 0.03, ethane / n-octane 0.01.
inline const FluidSystem& nitrogenLeanGasOctane() {
  static const FluidSystem s{
      "N2/C1/C2/nC8 lean",
      fluid_systems::published({"NITROGEN", "METHANE", "ETHANE", "N-OCTANE"}),
      {0.03,                // methane
       0.03, 0.0,           // ethane
       0.08, 0.03, 0.01}};  // n-octane
  return s;
}
inline std::vector<double> nitrogenLeanGasOctaneFeed() { return {0.2, 0.752, 0.04, 0.008}; }

// Isobutane, i-C4H10 (Poling, Prausnitz and O'Connell (2001), Appendix A: molecular weight,
// normal boiling point, critical temperature, pressure, volume and compressibility factor,
// acentric factor; the rest n-butane's).
inline fixtures::ComponentSpec isobutane() {
  return fluid_systems::tableComponent("N-BUTANE", "ISOBUTANE",
                                       {58.123, 261.34, 407.85, 3640.0, 0.2627, 0.282, 0.186});
}

// A liquefied petroleum gas: propane, isobutane, n-butane, k 0. Its envelope is a narrow band
// that closes near 393 K and 4,250 kPa.
inline const FluidSystem& liquefiedPetroleumGas() {
  static const FluidSystem s{"LPG C3/iC4/nC4",
                             {fixtures::publishedComponent("PROPANE"), isobutane(),
                              fixtures::publishedComponent("N-BUTANE")},
                             {0.0,         // isobutane
                              0.0, 0.0}};  // n-butane
  return s;
}
inline std::vector<double> liquefiedPetroleumGasFeed() { return {0.6, 0.15, 0.25}; }

// A carbon-dioxide flood's produced fluid: carbon dioxide, methane, n-butane, n-decane, water.
// Carbon dioxide with methane 0.12, with n-butane 0.13, with n-decane 0.115; methane /
// n-decane 0.04; water with carbon dioxide 0.2 and with each hydrocarbon 0.5; others 0.
inline const FluidSystem& carbonDioxideFlood() {
  static const FluidSystem s{
      "CO2/C1/nC4/nC10/H2O flood",
      fluid_systems::published({"CARBON DIOXIDE", "METHANE", "N-BUTANE", "N-DECANE", "WATER"}),
      {0.12,                  // methane
       0.13, 0.0,             // n-butane
       0.115, 0.04, 0.0,      // n-decane
       0.2, 0.5, 0.5, 0.5}};  // water
  return s;
}
inline std::vector<double> carbonDioxideFloodFeed() { return {0.6, 0.1, 0.08, 0.17, 0.05}; }

// Carbon dioxide for storage with its impurities: carbon dioxide, nitrogen, methane, hydrogen
// sulphide and, in the wet variant, water last; every pair coefficient 0 (the gas plant's
// set). Its critical point lies near 301 K and 7,655 kPa.
inline const FluidSystem& carbonDioxideStorage() {
  static const FluidSystem s{
      "CO2 storage dry",
      fluid_systems::published({"CARBON DIOXIDE", "NITROGEN", "METHANE", "HYDROGEN SULFIDE"}),
      std::vector<double>(6, 0.0)};
  return s;
}
inline const FluidSystem& carbonDioxideStorageWater() {
  static const FluidSystem s{"CO2 storage wet",
                             fluid_systems::published({"CARBON DIOXIDE", "NITROGEN", "METHANE",
                                                       "HYDROGEN SULFIDE", "WATER"}),
                             std::vector<double>(10, 0.0)};
  return s;
}
inline std::vector<double> carbonDioxideStorageFeed() { return {0.96, 0.02, 0.015, 0.005}; }
// With 300 ppm water, taken from the carbon dioxide.
inline std::vector<double> carbonDioxideStorageWaterFeed() {
  return {0.96 - 3e-4, 0.02, 0.015, 0.005, 3e-4};
}

// A rich gas condensate of fourteen components: nitrogen, carbon dioxide, methane to n-decane
// with isobutane and isopentane. Nitrogen / carbon dioxide -0.017; nitrogen with methane 0.031,
// with ethane 0.052, with propane and heavier 0.085; carbon dioxide with methane 0.12, with
// ethane 0.13, with propane 0.135, with the butanes 0.13, with the pentanes and heavier 0.12
// (n-decane 0.115); methane with n-heptane and heavier 0.03 (n-decane 0.04); the others 0.
inline const FluidSystem& richGasCondensate() {
  static const FluidSystem s{
      "rich condensate C1-C10",
      {fixtures::publishedComponent("NITROGEN"), fixtures::publishedComponent("CARBON DIOXIDE"),
       fixtures::publishedComponent("METHANE"), fixtures::publishedComponent("ETHANE"),
       fixtures::publishedComponent("PROPANE"), isobutane(),
       fixtures::publishedComponent("N-BUTANE"), fixtures::publishedComponent("ISOPENTANE"),
       fixtures::publishedComponent("N-PENTANE"), fixtures::publishedComponent("N-HEXANE"),
       fixtures::publishedComponent("N-HEPTANE"), fixtures::publishedComponent("N-OCTANE"),
       fixtures::publishedComponent("N-NONANE"), fixtures::publishedComponent("N-DECANE")},
      fluid_systems::packedPairs(14, [](std::size_t i, std::size_t j) {
        if (j == 0) {
          if (i == 1) return -0.017;
          return i == 2 ? 0.031 : i == 3 ? 0.052 : 0.085;
        }
        if (j == 1) {
          if (i == 2) return 0.12;
          if (i == 3) return 0.13;
          if (i == 4) return 0.135;
          if (i <= 6) return 0.13;
          return i == 13 ? 0.115 : 0.12;
        }
        if (j == 2 && i >= 10) return i == 13 ? 0.04 : 0.03;
        return 0.0;
      })};
  return s;
}
inline std::vector<double> richGasCondensateFeed() {
  return {0.007, 0.021, 0.673, 0.088, 0.055, 0.0095, 0.022,
          0.008, 0.011, 0.016, 0.018, 0.021, 0.015, 0.0355};
}

// An acid gas for injection, hydrogen sulphide and carbon dioxide with a little methane, and
// water last: hydrogen sulphide / carbon dioxide 0.0999, with methane 0.08; carbon dioxide /
// methane 0.10; water with hydrogen sulphide 0.12, with carbon dioxide 0.19, with methane 0.5.
inline const FluidSystem& acidGasWater() {
  static const FluidSystem s{
      "H2S/CO2/C1/H2O acid gas",
      fluid_systems::published({"HYDROGEN SULFIDE", "CARBON DIOXIDE", "METHANE", "WATER"}),
      {0.0999,            // carbon dioxide
       0.08, 0.10,        // methane
       0.12, 0.19, 0.5}};  // water
  return s;
}
// Saturated with water at the compressor's last stage (about 1.5 %).
inline std::vector<double> acidGasWaterFeed() { return {0.55, 0.41, 0.025, 0.015}; }

// Propylene, C3H6 (Poling, Prausnitz and O'Connell (2001), Appendix A: molecular weight, normal
// boiling point, critical temperature, pressure, volume and compressibility factor, acentric
// factor; the rest propane's).
inline fixtures::ComponentSpec propylene() {
  return fluid_systems::tableComponent("PROPANE", "PROPYLENE",
                                       {42.081, 225.46, 364.90, 4600.0, 0.1846, 0.280, 0.142});
}

// A propylene splitter's feed, a close-boiling pair (relative volatility near 1.1): ethane,
// propylene, propane, isobutane. Propylene with each alkane 0.007, the alkanes among
// themselves 0.
inline const FluidSystem& propylenePropane() {
  static const FluidSystem s{"C2/C3=/C3/iC4 splitter",
                             {fixtures::publishedComponent("ETHANE"), propylene(),
                              fixtures::publishedComponent("PROPANE"), isobutane()},
                             {0.007,              // propylene
                              0.0, 0.007,         // propane
                              0.0, 0.007, 0.0}};  // isobutane
  return s;
}
inline std::vector<double> propylenePropaneFeed() { return {0.005, 0.62, 0.36, 0.015}; }

// A propylene splitter's feed with n-butane for its heavy end: ethane, propylene, propane,
// n-butane, 0.005 / 0.6 / 0.39 / 0.005. Propylene with each alkane 0.007, the alkanes among
// themselves 0 (as in the feed above). At 4132 kPa its band of two phases is some 0.25 K wide
// (about 361.79-362.03 K).
inline const FluidSystem& propyleneSplitterButane() {
  static const FluidSystem s{"C2/C3=/C3/nC4 splitter",
                             {fixtures::publishedComponent("ETHANE"), propylene(),
                              fixtures::publishedComponent("PROPANE"),
                              fixtures::publishedComponent("N-BUTANE")},
                             {0.007,              // propylene
                              0.0, 0.007,         // propane
                              0.0, 0.007, 0.0}};  // n-butane
  return s;
}
inline std::vector<double> propyleneSplitterButaneFeed() { return {0.005, 0.6, 0.39, 0.005}; }

// A heavy oil with its solution gas and nitrogen: nitrogen, methane, propane, n-decane,
// n-hexadecane, n-eicosane. Nitrogen / methane 0.031, with propane 0.085, with the heavy ends
// 0.11; methane with n-decane 0.04, with n-hexadecane and n-eicosane 0.05; propane with the
// heavy ends 0.01; the heavy ends among themselves 0.
inline const FluidSystem& heavyOilNitrogen() {
  static const FluidSystem s{
      "N2/C1/C3/nC10/nC16/nC20 heavy",
      {fixtures::publishedComponent("NITROGEN"), fixtures::publishedComponent("METHANE"),
       fixtures::publishedComponent("PROPANE"), fixtures::publishedComponent("N-DECANE"),
       fluid_systems::hexadecane(), fluid_systems::eicosane()},
      fluid_systems::packedPairs(6, [](std::size_t i, std::size_t j) {
        if (j == 0) return i == 1 ? 0.031 : i == 2 ? 0.085 : 0.11;
        if (j == 1) return i == 2 ? 0.0 : i == 3 ? 0.04 : 0.05;
        return j == 2 ? 0.01 : 0.0;
      })};
  return s;
}
inline std::vector<double> heavyOilNitrogenFeed() { return {0.02, 0.30, 0.08, 0.25, 0.20, 0.15}; }

// A lean pipeline gas: nitrogen, carbon dioxide, methane to n-heptane with isobutane and
// isopentane. Its heavy ends are a few hundred ppm, so its envelope is a tall, thin one whose
// cricondenbar lies at pipeline pressures and whose liquid near the dew points is a fraction of
// a per cent. The rich condensate's pair coefficients: nitrogen / carbon dioxide -0.017;
// nitrogen with methane 0.031, with ethane 0.052, with propane and heavier 0.085; carbon
// dioxide with methane 0.12, with ethane 0.13, with propane 0.135, with the butanes 0.13, with
// the pentanes and heavier 0.12; methane / n-heptane 0.03; the others 0.
inline const FluidSystem& leanPipelineGas() {
  static const FluidSystem s{
      "lean pipeline gas C1-C7",
      {fixtures::publishedComponent("NITROGEN"), fixtures::publishedComponent("CARBON DIOXIDE"),
       fixtures::publishedComponent("METHANE"), fixtures::publishedComponent("ETHANE"),
       fixtures::publishedComponent("PROPANE"), isobutane(),
       fixtures::publishedComponent("N-BUTANE"), fixtures::publishedComponent("ISOPENTANE"),
       fixtures::publishedComponent("N-PENTANE"), fixtures::publishedComponent("N-HEXANE"),
       fixtures::publishedComponent("N-HEPTANE")},
      fluid_systems::packedPairs(11, [](std::size_t i, std::size_t j) {
        if (j == 0) {
          if (i == 1) return -0.017;
          return i == 2 ? 0.031 : i == 3 ? 0.052 : 0.085;
        }
        if (j == 1) {
          if (i == 2) return 0.12;
          if (i == 3) return 0.13;
          if (i == 4) return 0.135;
          return i <= 6 ? 0.13 : 0.12;
        }
        return j == 2 && i == 10 ? 0.03 : 0.0;
      })};
  return s;
}
inline std::vector<double> leanPipelineGasFeed() {
  return {0.012, 0.008, 0.905, 0.045, 0.017, 0.004, 0.004, 0.0015, 0.0012, 0.0015, 0.0008};
}

// Carbon dioxide / ethane with water: the pair's azeotrope (near 0.7 carbon dioxide) over a
// little water, which forms an aqueous phase beside the azeotrope's vapour and liquid. Carbon
// dioxide / ethane 0.13; water with carbon dioxide 0.2, with ethane 0.5.
inline const FluidSystem& carbonDioxideEthaneWater() {
  static const FluidSystem s{
      "CO2/C2/H2O azeotrope",
      fluid_systems::published({"CARBON DIOXIDE", "ETHANE", "WATER"}),
      {0.13,         // ethane
       0.2, 0.5}};   // water
  return s;
}
inline std::vector<double> carbonDioxideEthaneWaterFeed() { return {0.693, 0.297, 0.01}; }

// A light oil with hydrogen sulphide and water: hydrogen sulphide, methane, propane, n-pentane,
// n-heptane, n-decane, water. Hydrogen sulphide with methane 0.08, with propane 0.08, with the
// heavier 0.06; methane with n-heptane 0.03, with n-decane 0.04; water with hydrogen sulphide
// 0.04 and with each hydrocarbon 0.5; the others 0. A vapour, the oil and water over a wide band
// of T and P.
inline const FluidSystem& sourLightOilWater() {
  static const FluidSystem s{
      "H2S light oil/H2O",
      fluid_systems::published({"HYDROGEN SULFIDE", "METHANE", "PROPANE", "N-PENTANE",
                                "N-HEPTANE", "N-DECANE", "WATER"}),
      fluid_systems::packedPairs(7, [](std::size_t i, std::size_t j) {
        if (i == 6) return j == 0 ? 0.04 : 0.5;
        if (j == 0) return i <= 2 ? 0.08 : 0.06;
        if (j == 1) return i == 4 ? 0.03 : i == 5 ? 0.04 : 0.0;
        return 0.0;
      })};
  return s;
}
inline std::vector<double> sourLightOilWaterFeed() {
  return {0.08, 0.25, 0.08, 0.1, 0.12, 0.17, 0.2};
}

// Ethylene, C2H4 (Poling, Prausnitz and O'Connell (2001), Appendix A: molecular weight, normal
// boiling point, critical temperature, pressure, volume and compressibility factor, acentric
// factor; the rest ethane's).
inline fixtures::ComponentSpec ethylene() {
  return fluid_systems::tableComponent("ETHANE", "ETHYLENE",
                                       {28.054, 169.42, 282.34, 5041.0, 0.1311, 0.281, 0.087});
}

// A cracked gas as it enters a cold box: hydrogen, methane, ethylene, ethane, propylene,
// propane. Hydrogen / methane 0.02 (as in the hydrotreater's fluid above), the olefins with
// their alkanes 0.007 (as in the splitter's feed), the others 0.
inline const FluidSystem& crackedGas() {
  static const FluidSystem s{
      "H2/C1/C2=/C2/C3=/C3 cracked",
      {fluid_systems::hydrogen(), fixtures::publishedComponent("METHANE"), ethylene(),
       fixtures::publishedComponent("ETHANE"), propylene(),
       fixtures::publishedComponent("PROPANE")},
      fluid_systems::packedPairs(6, [](std::size_t i, std::size_t j) {
        if (i == 1 && j == 0) return 0.02;
        const bool olefinI = i == 2 || i == 4, olefinJ = j == 2 || j == 4;
        return j >= 1 && olefinI != olefinJ ? 0.007 : 0.0;
      })};
  return s;
}
inline std::vector<double> crackedGasFeed() { return {0.15, 0.25, 0.3, 0.15, 0.1, 0.05}; }

// A liquefied natural gas: nitrogen, methane, ethane, propane. Nitrogen with methane 0.031, with
// ethane 0.052, with propane 0.085; the hydrocarbons among themselves 0.
inline const FluidSystem& liquefiedNaturalGas() {
  static const FluidSystem s{"N2/C1/C2/C3 LNG",
                             fluid_systems::published({"NITROGEN", "METHANE", "ETHANE", "PROPANE"}),
                             {0.031,              // methane
                              0.052, 0.0,         // ethane
                              0.085, 0.0, 0.0}};  // propane
  return s;
}
inline std::vector<double> liquefiedNaturalGasFeed() { return {0.04, 0.88, 0.06, 0.02}; }

// A light gasoline cut with its dissolved methane: methane, isopentane, n-pentane, n-hexane,
// n-heptane, n-octane. Methane with n-heptane and n-octane 0.03, the others 0.
inline const FluidSystem& gasolineCutMethane() {
  static const FluidSystem s{"C1/iC5-nC8 gasoline",
                             fluid_systems::published({"METHANE", "ISOPENTANE", "N-PENTANE",
                                                       "N-HEXANE", "N-HEPTANE", "N-OCTANE"}),
                             fluid_systems::packedPairs(6, [](std::size_t i, std::size_t j) {
                               return j == 0 && i >= 4 ? 0.03 : 0.0;
                             })};
  return s;
}
inline std::vector<double> gasolineCutMethaneFeed() { return {0.1, 0.15, 0.2, 0.25, 0.18, 0.12}; }

// A carbon-dioxide compression train's gas: carbon dioxide, nitrogen, water. Carbon dioxide /
// nitrogen -0.017; water with carbon dioxide 0.19, with nitrogen 0.48.
inline const FluidSystem& carbonDioxideNitrogenWater() {
  static const FluidSystem s{"CO2/N2/H2O compression",
                             fluid_systems::published({"CARBON DIOXIDE", "NITROGEN", "WATER"}),
                             {-0.017,        // nitrogen
                              0.19, 0.48}};  // water
  return s;
}
// Saturated with water at the first stage's suction (about 4 %).
inline std::vector<double> carbonDioxideNitrogenWaterFeed() { return {0.91, 0.05, 0.04}; }

// A dense gas of methane with a little heavy end: methane, n-nonane, n-decane. Methane with
// n-nonane 0.035, with n-decane 0.04; n-nonane / n-decane 0.
inline const FluidSystem& methaneNonaneDecane() {
  static const FluidSystem s{"C1/nC9/nC10 dense",
                             fluid_systems::published({"METHANE", "N-NONANE", "N-DECANE"}),
                             {0.035,        // n-nonane
                              0.04, 0.0}};  // n-decane
  return s;
}
inline std::vector<double> methaneNonaneDecaneFeed() { return {0.92, 0.04, 0.04}; }

// A propane refrigerant with traces of ethane and n-butane: ethane, propane, n-butane. Ethane /
// propane 0.001, ethane / n-butane 0.0096, propane / n-butane 0.0033. Nearly pure, its band of
// two phases is some 0.15 K wide near propane's critical point and closes near 370.3 K and
// 4,285 kPa.
inline const FluidSystem& propaneRefrigerant() {
  static const FluidSystem s{"C2/C3/nC4 refrigerant",
                             fluid_systems::published({"ETHANE", "PROPANE", "N-BUTANE"}),
                             {0.001,             // propane
                              0.0096, 0.0033}};  // n-butane
  return s;
}
inline std::vector<double> propaneRefrigerantFeed() { return {0.015, 0.97, 0.015}; }

// An acid gas of mostly hydrogen sulphide from an amine unit's regenerator: hydrogen sulphide,
// carbon dioxide, methane and, in the wet variant, water last. Hydrogen sulphide / carbon
// dioxide 0.097, with methane 0.08; carbon dioxide / methane 0.12; water with hydrogen sulphide
// 0.04, with carbon dioxide 0.19, with methane 0.5.
inline const FluidSystem& hydrogenSulphideAcidGas() {
  static const FluidSystem s{
      "H2S-rich acid gas dry",
      fluid_systems::published({"HYDROGEN SULFIDE", "CARBON DIOXIDE", "METHANE"}),
      {0.097,         // carbon dioxide
       0.08, 0.12}};  // methane
  return s;
}
inline const FluidSystem& hydrogenSulphideAcidGasWater() {
  static const FluidSystem s{
      "H2S-rich acid gas wet",
      fluid_systems::published({"HYDROGEN SULFIDE", "CARBON DIOXIDE", "METHANE", "WATER"}),
      {0.097,              // carbon dioxide
       0.08, 0.12,         // methane
       0.04, 0.19, 0.5}};  // water
  return s;
}
inline std::vector<double> hydrogenSulphideAcidGasFeed() { return {0.7, 0.2, 0.1}; }

// The liquefied natural gas above with more nitrogen, the feed its saturation sweep traces.
inline std::vector<double> nitrogenMethaneLngFeed() { return {0.08, 0.87, 0.04, 0.01}; }

// A retrograde gas condensate with a tail of n-nonane and n-decane: nitrogen, carbon dioxide,
// methane, ethane, propane, n-butane, n-pentane, n-hexane, n-nonane, n-decane. Nitrogen / carbon
// dioxide -0.017; nitrogen with methane 0.031, with ethane 0.052, with propane and heavier 0.085;
// carbon dioxide with methane 0.12, with ethane 0.13, with propane 0.135, with n-butane 0.13,
// with n-pentane and heavier 0.12 (n-decane 0.115); methane with n-nonane 0.035, with n-decane
// 0.04; the others 0.
inline const FluidSystem& nonaneDecaneCondensate() {
  static const FluidSystem s{
      "C1-nC10 retrograde tail",
      fluid_systems::published({"NITROGEN", "CARBON DIOXIDE", "METHANE", "ETHANE", "PROPANE",
                                "N-BUTANE", "N-PENTANE", "N-HEXANE", "N-NONANE", "N-DECANE"}),
      fluid_systems::packedPairs(10, [](std::size_t i, std::size_t j) {
        if (j == 0) {
          if (i == 1) return -0.017;
          return i == 2 ? 0.031 : i == 3 ? 0.052 : 0.085;
        }
        if (j == 1) {
          if (i == 2) return 0.12;
          if (i == 3) return 0.13;
          if (i == 4) return 0.135;
          if (i == 5) return 0.13;
          return i == 9 ? 0.115 : 0.12;
        }
        if (j == 2 && i >= 8) return i == 9 ? 0.04 : 0.035;
        return 0.0;
      })};
  return s;
}
inline std::vector<double> nonaneDecaneCondensateFeed() {
  return {0.01, 0.02, 0.78, 0.08, 0.04, 0.02, 0.01, 0.01, 0.015, 0.015};
}

// A hydrogen-rich refinery off-gas (a hydrotreater's purge): hydrogen, methane, ethane, propane,
// n-butane. Critical constants and acentric factors of Poling, Prausnitz and O'Connell (2001),
// Appendix A (hydrogen's as support/fluid_systems.hpp carries them, the alkanes' as the
// fixtures'). Hydrogen with methane 0.02 (as in the hydrotreater's fluid above), with ethane
// 0.04, with propane 0.08, with n-butane 0.1; the alkanes among themselves 0.
inline const FluidSystem& refineryOffGas() {
  static const FluidSystem s{
      "H2/C1/C2/C3/nC4 off-gas",
      {fluid_systems::hydrogen(), fixtures::publishedComponent("METHANE"),
       fixtures::publishedComponent("ETHANE"), fixtures::publishedComponent("PROPANE"),
       fixtures::publishedComponent("N-BUTANE")},
      fluid_systems::packedPairs(5, [](std::size_t i, std::size_t j) {
        if (j != 0) return 0.0;
        return i == 1 ? 0.02 : i == 2 ? 0.04 : i == 3 ? 0.08 : 0.1;
      })};
  return s;
}
inline std::vector<double> refineryOffGasFeed() { return {0.55, 0.25, 0.1, 0.06, 0.04}; }

// An ethylene splitter's feed, a close-boiling pair whose band of two phases closes near 291 K
// and 5,000 kPa: methane, ethylene, ethane, propylene. Critical constants and acentric factors
// of Poling, Prausnitz and O'Connell (2001), Appendix A (ethylene's and propylene's above, the
// alkanes' as the fixtures'). Ethylene / ethane 0.009, the olefins with the alkanes 0.007 (as in
// the cracked gas), methane / ethane 0, ethylene / propylene 0.
inline const FluidSystem& ethyleneEthane() {
  static const FluidSystem s{"C1/C2=/C2/C3= splitter",
                             {fixtures::publishedComponent("METHANE"), ethylene(),
                              fixtures::publishedComponent("ETHANE"), propylene()},
                             {0.007,               // ethylene
                              0.0, 0.009,          // ethane
                              0.007, 0.0, 0.007}};  // propylene
  return s;
}
inline std::vector<double> ethyleneEthaneFeed() { return {0.002, 0.62, 0.37, 0.008}; }

// A natural-gas liquid of the butanes and pentanes (a debutaniser's feed): isobutane, n-butane,
// isopentane, n-pentane, k 0. Critical constants and acentric factors of Poling, Prausnitz and
// O'Connell (2001), Appendix A (isobutane's above, the others' as the fixtures'). Its envelope
// closes near 440 K and 4,000 kPa.
inline const FluidSystem& butanesPentanes() {
  static const FluidSystem s{
      "iC4/nC4/iC5/nC5 NGL",
      {isobutane(), fixtures::publishedComponent("N-BUTANE"),
       fixtures::publishedComponent("ISOPENTANE"), fixtures::publishedComponent("N-PENTANE")},
      std::vector<double>(6, 0.0)};
  return s;
}
inline std::vector<double> butanesPentanesFeed() { return {0.2, 0.35, 0.2, 0.25}; }

// Propylene / propane alone, the pair of a propylene splitter's column, propylene-rich: its band
// of two phases is a few tenths of a kelvin wide and closes near 366 K and 4,500 kPa. Critical
// constants and acentric factors of Poling, Prausnitz and O'Connell (2001), Appendix A
// (propylene's above, propane's as the fixtures'). Propylene / propane 0.007.
inline const FluidSystem& propylenePropanePair() {
  static const FluidSystem s{"C3=/C3 pair",
                             {propylene(), fixtures::publishedComponent("PROPANE")},
                             {0.007}};
  return s;
}
inline std::vector<double> propylenePropanePairFeed() { return {0.7, 0.3}; }

// Ethylene / ethane alone, 0.4 / 0.6: at 4950 kPa, close to the pair's critical pressure, its
// band of two phases is some 0.22 K wide (295.573-295.796 K on the tests' own equation).
// Ethylene's constants above, ethane's as the fixtures'; ethylene / ethane 0.009, as in the
// splitter's feed.
inline const FluidSystem& ethyleneEthanePair() {
  static const FluidSystem s{"C2=/C2 pair",
                             {ethylene(), fixtures::publishedComponent("ETHANE")},
                             {0.009}};
  return s;
}
inline std::vector<double> ethyleneEthanePairFeed() { return {0.4, 0.6}; }

// Argon, Ar (Poling, Prausnitz and O'Connell (2001), Appendix A: molecular weight, normal
// boiling point, critical temperature, pressure, volume and compressibility factor, acentric
// factor; the rest nitrogen's).
inline fixtures::ComponentSpec argon() {
  return fluid_systems::tableComponent("NITROGEN", "ARGON",
                                       {39.948, 87.27, 150.86, 4898.0, 0.07457, 0.291, -0.002});
}

// Ammonia, NH3 (the same table; the rest hydrogen sulphide's).
inline fixtures::ComponentSpec ammonia() {
  return fluid_systems::tableComponent("HYDROGEN SULFIDE", "AMMONIA",
                                       {17.031, 239.82, 405.40, 11353.0, 0.07247, 0.244, 0.257});
}

// Carbon monoxide, CO (the same table; the rest nitrogen's).
inline fixtures::ComponentSpec carbonMonoxide() {
  return fluid_systems::tableComponent("NITROGEN", "CARBON MONOXIDE",
                                       {28.010, 81.66, 132.85, 3494.0, 0.0931, 0.292, 0.045});
}

// n-Dodecane, C12H26 (the same table; the rest n-decane's).
inline fixtures::ComponentSpec dodecane() {
  return fluid_systems::tableComponent("N-DECANE", "N-DODECANE",
                                       {170.338, 489.48, 658.0, 1820.0, 0.755, 0.251, 0.576});
}

// An ammonia synthesis loop's gas: hydrogen, nitrogen, argon, methane, ammonia. From the
// converter's outlet through the chillers to the separator, where the ammonia condenses out of
// a gas mostly of hydrogen at up to 30,000 kPa. Hydrogen with nitrogen 0.1, with argon and
// methane 0.02, with ammonia 0; nitrogen / argon 0, nitrogen / methane 0.031; ammonia with
// nitrogen 0.22, with argon 0.18, with methane 0.22; argon / methane 0.02.
inline const FluidSystem& ammoniaSynthesisLoop() {
  static const FluidSystem s{"H2/N2/Ar/C1/NH3 ammonia loop",
                             {fluid_systems::hydrogen(), fixtures::publishedComponent("NITROGEN"),
                              argon(), fixtures::publishedComponent("METHANE"), ammonia()},
                             {0.1,                      // nitrogen
                              0.02, 0.0,                // argon
                              0.02, 0.031, 0.02,        // methane
                              0.0, 0.22, 0.18, 0.22}};  // ammonia
  return s;
}
// The separator's inlet: the loop's gas with some 15 % ammonia.
inline std::vector<double> ammoniaSynthesisLoopFeed() { return {0.6, 0.2, 0.02, 0.03, 0.15}; }

// A shifted synthesis gas ahead of a pre-combustion capture unit: hydrogen, carbon monoxide,
// carbon dioxide, nitrogen, water. Hydrogen with carbon monoxide 0.02, with carbon dioxide -0.12,
// with nitrogen 0.1; carbon monoxide with carbon dioxide -0.03, with nitrogen 0.03; carbon
// dioxide / nitrogen -0.017; water with hydrogen and carbon monoxide 0.5, with carbon dioxide
// 0.19, with nitrogen 0.48.
inline const FluidSystem& shiftedSynthesisGasWater() {
  static const FluidSystem s{
      "H2/CO/CO2/N2/H2O shifted syngas",
      {fluid_systems::hydrogen(), carbonMonoxide(),
       fixtures::publishedComponent("CARBON DIOXIDE"), fixtures::publishedComponent("NITROGEN"),
       fixtures::publishedComponent("WATER")},
      {0.02,                    // carbon monoxide
       -0.12, -0.03,            // carbon dioxide
       0.1, 0.03, -0.017,       // nitrogen
       0.5, 0.5, 0.19, 0.48}};  // water
  return s;
}
// Out of the shift reactors' cooler, saturated with water (about 2 %).
inline std::vector<double> shiftedSynthesisGasWaterFeed() {
  return {0.53, 0.02, 0.4, 0.03, 0.02};
}

// A wide-boiling condensate with water: methane, propane, n-hexane, n-dodecane, n-hexadecane,
// n-eicosane, water. Methane with n-hexane 0.02, with n-dodecane 0.045, with n-hexadecane and
// n-eicosane 0.05; propane with the heavy ends 0.01; water with each hydrocarbon 0.5; the others
// 0. Its light and heavy ends lie some 600 K apart in normal boiling point.
inline const FluidSystem& wideBoilingCondensateWater() {
  static const FluidSystem s{
      "C1/C3/nC6/nC12/nC16/nC20/H2O wide",
      {fixtures::publishedComponent("METHANE"), fixtures::publishedComponent("PROPANE"),
       fixtures::publishedComponent("N-HEXANE"), dodecane(), fluid_systems::hexadecane(),
       fluid_systems::eicosane(), fixtures::publishedComponent("WATER")},
      fluid_systems::packedPairs(7, [](std::size_t i, std::size_t j) {
        if (i == 6) return 0.5;
        if (j == 0) return i == 2 ? 0.02 : i == 3 ? 0.045 : i >= 4 ? 0.05 : 0.0;
        return j == 1 && i >= 3 ? 0.01 : 0.0;
      })};
  return s;
}
inline std::vector<double> wideBoilingCondensateWaterFeed() {
  return {0.55, 0.08, 0.06, 0.06, 0.04, 0.03, 0.18};
}

// n-Tetradecane, C14H30 (Poling, Prausnitz and O'Connell (2001), Appendix A: molecular weight,
// normal boiling point, critical temperature, pressure, volume and compressibility factor,
// acentric factor, as recalled from the table, not read from it here; the rest n-decane's).
// The sweeps judge every answer on the tests' own equation with these same constants, so what
// they check holds whatever small error the recalled values carry.
inline fixtures::ComponentSpec tetradecane() {
  return fluid_systems::tableComponent("N-DECANE", "N-TETRADECANE",
                                       {198.392, 526.73, 693.0, 1570.0, 0.894, 0.244, 0.643});
}

// The gas condensate Y8 of Yarborough (J. Chem. Eng. Data 17 (1972) 129), the six-component
// mixture the stability and flash literature takes from it (Michelsen, Fluid Phase Equilib. 9
// (1982) 1; Nichita, Gomez and Luna, Comput. Chem. Eng. 26 (2002) 1703): methane, ethane,
// propane, n-pentane, n-heptane, n-decane, every pair coefficient 0 as those examples take
// them. The feed is the one those papers print, recalled rather than read from the source.
inline const FluidSystem& gasCondensateY8() {
  static const FluidSystem s{"Y8 condensate",
                             fluid_systems::published({"METHANE", "ETHANE", "PROPANE", "N-PENTANE",
                                                       "N-HEPTANE", "N-DECANE"}),
                             std::vector<double>(15, 0.0)};
  return s;
}
inline std::vector<double> gasCondensateY8Feed() {
  return {0.8097, 0.0566, 0.0306, 0.0457, 0.0330, 0.0244};
}

// The oil MY10 of Metcalfe and Yarborough (Soc. Pet. Eng. J. 19 (1979) 242), as the flash
// literature uses it (Firoozabadi and Pan; Nichita et al.): methane, ethane, propane, n-butane,
// n-pentane, n-hexane, n-heptane, n-octane, n-decane, n-tetradecane, every pair coefficient 0.
// Its critical point lies near 570 K. The feed is the one those papers print, recalled rather
// than read from the source.
inline const FluidSystem& oilMY10() {
  static const FluidSystem s{
      "MY10 oil",
      {fixtures::publishedComponent("METHANE"), fixtures::publishedComponent("ETHANE"),
       fixtures::publishedComponent("PROPANE"), fixtures::publishedComponent("N-BUTANE"),
       fixtures::publishedComponent("N-PENTANE"), fixtures::publishedComponent("N-HEXANE"),
       fixtures::publishedComponent("N-HEPTANE"), fixtures::publishedComponent("N-OCTANE"),
       fixtures::publishedComponent("N-DECANE"), tetradecane()},
      std::vector<double>(45, 0.0)};
  return s;
}
inline std::vector<double> oilMY10Feed() {
  return {0.35, 0.03, 0.04, 0.06, 0.04, 0.03, 0.05, 0.05, 0.30, 0.05};
}

// A natural gas of ten components with water: nitrogen, carbon dioxide, methane, ethane,
// propane, n-butane, isopentane, n-pentane, n-hexane, n-heptane, water. Nitrogen / carbon
// dioxide -0.017, nitrogen / methane 0.0311, nitrogen with the heavier hydrocarbons 0.06;
// carbon dioxide / methane 0.0919, with the heavier hydrocarbons 0.13; water / carbon dioxide
// 0.19, water with every other component 0.5; the hydrocarbons among themselves 0.
inline const FluidSystem& naturalGasTenWater() {
  static const FluidSystem s{
      "NG10/H2O",
      fluid_systems::published({"NITROGEN", "CARBON DIOXIDE", "METHANE", "ETHANE", "PROPANE",
                                "N-BUTANE", "ISOPENTANE", "N-PENTANE", "N-HEXANE", "N-HEPTANE",
                                "WATER"}),
      fluid_systems::packedPairs(11, [](std::size_t i, std::size_t j) {
        if (i == 10) return j == 1 ? 0.19 : 0.5;
        if (j == 0) return i == 1 ? -0.017 : i == 2 ? 0.0311 : 0.06;
        if (j == 1) return i == 2 ? 0.0919 : 0.13;
        return 0.0;
      })};
  return s;
}
// Its gas, 80 % methane, with a fifth of water.
inline std::vector<double> naturalGasTenWaterFeed() {
  return {0.008, 0.016, 0.64, 0.056, 0.032, 0.016, 0.008, 0.008, 0.008, 0.008, 0.2};
}

// Toluene, C7H8 (Poling, Prausnitz and O'Connell (2001), Appendix A: molecular weight, normal
// boiling point, critical temperature, pressure, volume and compressibility factor, acentric
// factor; the rest n-heptane's).
inline fixtures::ComponentSpec toluene() {
  return fluid_systems::tableComponent("N-HEPTANE", "TOLUENE",
                                       {92.141, 383.78, 591.75, 4108.0, 0.316, 0.264, 0.264});
}

// Light ends over an aromatic under high pressure: methane, propane, toluene. Methane / toluene
// 0.09, propane / toluene 0.01, methane / propane 0. The feed's critical point lies near 400 K
// and 26,550 kPa; above it the bubble line falls to some 212 K at 80,000 kPa, where the light
// phase that forms is as dense as a liquid (the routes name it a second liquid).
inline const FluidSystem& methanePropaneToluene() {
  static const FluidSystem s{"C1/C3/toluene",
                             {fixtures::publishedComponent("METHANE"),
                              fixtures::publishedComponent("PROPANE"), toluene()},
                             {0.0,           // propane
                              0.09, 0.01}};  // toluene
  return s;
}
inline std::vector<double> methanePropaneTolueneFeed() { return {0.6, 0.2, 0.2}; }

// Nitrogen / n-butane with nitrogen / n-butane 0.08, the pair of
// fluid_systems::nitrogenButaneWater() without its water. Its feed 0.3 / 0.7 has its critical
// point near 407.36 K and 9160 kPa; the boundary there is nearly upright (some 300 kPa a
// kelvin), a dew point just below that pressure (407.39584 K at 9154.937 kPa) and a bubble point
// just above it (407.34607 K at 9170 kPa).
inline const FluidSystem& nitrogenButane() {
  static const FluidSystem s =
      fluid_systems::reordered(fluid_systems::nitrogenButaneWater(), {0, 1}, "N2/nC4");
  return s;
}
inline std::vector<double> nitrogenButaneFeed() { return {0.3, 0.7}; }

// A gas condensate of fourteen hydrocarbons with a little water: nitrogen, carbon dioxide,
// methane to n-decane with isobutane and isopentane, water last. Nitrogen / carbon dioxide
// -0.017, nitrogen / methane 0.031, nitrogen with the heavier 0.06; carbon dioxide with each
// hydrocarbon 0.12; methane with n-heptane to n-decane 0.035; water with carbon dioxide 0.19 and
// with the rest 0.5; the others 0. Its dry feed's upper dew point at 350 K lies near
// 20,600 kPa.
// Its components are the rich condensate's above, with water.
inline const FluidSystem& waterCondensate() {
  static const FluidSystem s{
      "C1-C10 condensate wet",
      [] {
        std::vector<fixtures::ComponentSpec> c = richGasCondensate().components;
        c.push_back(fixtures::publishedComponent("WATER"));
        return c;
      }(),
      fluid_systems::packedPairs(15, [](std::size_t i, std::size_t j) {
        if (i == 14) return j == 1 ? 0.19 : 0.5;
        if (j == 0) return i == 1 ? -0.017 : i == 2 ? 0.031 : 0.06;
        if (j == 1) return 0.12;
        return j == 2 && i >= 10 ? 0.035 : 0.0;
      })};
  return s;
}
// The dry feed scaled to 0.998 beside 0.002 water.
inline std::vector<double> waterCondensateFeed() {
  std::vector<double> z{0.01,  0.025, 0.70,  0.08,  0.045, 0.01,  0.015,
                        0.008, 0.009, 0.012, 0.015, 0.012, 0.008, 0.011};
  for (double& v : z) v *= 0.998 / 0.96;
  z.push_back(0.002);
  return z;
}

}  // namespace outside_feeds
