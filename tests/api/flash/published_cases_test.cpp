// Published phase-equilibrium cases through VFLASH, the exported call, on every route a
// problem's diagnostic switches reach: the default two-phase flash (no switch), the
// three-phase flash (switch 41 = 2 with the liquid-liquid K-values from the same equation),
// the substitution and Newton flashes (switch 41 = 2 on a set without a liquid-liquid method),
// the router's compare mode (switch 41 = 3), the positive flash (switch 41 = 1000) and the
// Gibbs flash (switch 45, with and without a liquid-liquid method). Each answer reported
// solved is judged here, independently of the library: the test's own long-double
// Peng-Robinson equation minimises the tangent-plane
// distance of every returned phase from many trials and on a grid; no phase may lie above the
// tangent plane of a phase the answer lacks, a single phase stands only for a stable feed, the
// phases close the balance, the phase in the vapour's words is the lighter one, and the Gibbs
// flash's split agrees with the test's own equilibrium calculation. A failure must carry a
// failure status. The routes that check their answers (three-phase, Gibbs) must pass every
// judgement; the others test no phase stability, and what the judgement finds there is
// printed, a line per route and one per answer it does not trust.
//
// The systems and states come from the phase-stability and multiphase-flash literature (each
// cited at its test); the components' constants are the published ones the fixtures carry, so
// the test's equation and the library's describe the same fluid. Pair coefficients are the
// published examples' where the citation gives them, else chosen values of the size such pairs
// take: the judgement is the equilibrium condition, which holds whatever they are.
//
// Found this way: the Gibbs flash (switch 45) failed every dew and bubble point; the
// three-phase flash returned the carbon dioxide / n-butane feed (0.7, 0.3)
// at 344.3 K and 8000 kPa, just below its critical point, as 91 % vapour, the denser phase in
// the vapour's words (the split itself right: 9.5 % of a lighter phase), and carbon dioxide /
// n-decane (0.9, 0.1) at 344.3 K and 12,500 or 13,000 kPa as two liquids where the Gibbs flash
// reports a vapour (the carbon-dioxide-rich phase) and a liquid. The default flash reported
// near-critical splits its K-value loop had not settled as solved: carbon dioxide / n-butane
// (0.7, 0.3) at 344.3 K and 8000 kPa as 16.0 % vapour (the equilibrium 9.5 %), methane /
// propane (0.68, 0.32) at 277.6 K and 10,000 kPa as 22.5 % (21.2 %), carbon dioxide /
// methane (0.2, 0.8) at 220 K and 6080 kPa with 0.4426 carbon dioxide in the liquid (0.4465).
// All three are asserted on the default route.
#include "published_cases.hpp"

#include "outside_feeds.hpp"
#include "support/fluid_systems.hpp"

namespace {

using namespace published_cases;


// Methane / propane at 277.6 K and 100 bar, a feed just inside a narrow two-phase region near
// the mixture's critical point: the state and feed (0.68, 0.32) of a published stability
// example (Hua, Brennecke and Stadtherr, Ind. Eng. Chem. Res. 37 (1998) 1519); feeds beside it.
TEST_F(PublishedCases, MethanePropane) {
  System s = systemOf(fluid_systems::methanePropane(), {});
  for (const double z1 : {0.60, 0.65, 0.68, 0.70, 0.72, 0.74}) {
    s.states.push_back({277.6, 10000.0, {z1, 1.0 - z1}, z1 == 0.68});
  }
  expectTrustedAnswers(s);
}

// Nitrogen / methane / ethane at 270 K and 76 bar, feeds (0.3, 0.1, 0.6) and (0.15, 0.3,
// 0.55), the states of the same paper's ternary example; feeds beside them.
TEST_F(PublishedCases, NitrogenMethaneEthane) {
  System s = systemOf(fluid_systems::nitrogenMethaneEthane(), {});
  for (const std::vector<double>& z : std::vector<std::vector<double>>{
           {0.3, 0.1, 0.6}, {0.15, 0.3, 0.55}, {0.2, 0.2, 0.6}, {0.1, 0.4, 0.5}, {0.4, 0.1, 0.5}}) {
    s.states.push_back({270.0, 7600.0, z});
  }
  expectTrustedAnswers(s);
}

// Carbon dioxide / methane at 220 K and 60.8 bar, the state of the same paper's example of
// this pair, feed (0.2, 0.8); feeds beside it.
TEST_F(PublishedCases, CarbonDioxideMethane) {
  System s = systemOf(fluid_systems::carbonDioxideMethane(), {});
  for (const double z1 : {0.1, 0.2, 0.3, 0.45, 0.6}) {
    s.states.push_back({220.0, 6080.0, {z1, 1.0 - z1}, z1 == 0.2});
  }
  expectTrustedAnswers(s);
}

// Ethane / n-heptane near the mixture's critical line, the system of W. B. Kay (Ind. Eng.
// Chem. 30 (1938) 459): the two-phase region narrows to nothing as the pressure rises.
TEST_F(PublishedCases, EthaneHeptane) {
  System s{"C2H6/nC7", {"ETHANE", "N-HEPTANE"}, {0.01}, {}};
  for (const double p : {4000.0, 6000.0, 8000.0, 9000.0, 9500.0, 10000.0}) {
    s.states.push_back({450.0, p, {0.75, 0.25}});
  }
  expectTrustedAnswers(s);
}

// Carbon dioxide / n-butane at 344.3 K (160 F), an isotherm of the measurements of Olds,
// Reamer, Sage and Lacey (Ind. Eng. Chem. 41 (1949) 475), up to its critical pressure. The
// feed (0.7, 0.3) at 8000 kPa came back from the three-phase flash as 91 % vapour with the
// denser phase in the vapour's words.
TEST_F(PublishedCases, CarbonDioxideButane) {
  System s = systemOf(fluid_systems::carbonDioxideButane(), {});
  for (const double p : {5000.0, 6500.0, 7500.0, 8000.0}) {
    for (const double z1 : {0.5, 0.7, 0.85}) {
      s.states.push_back({344.3, p, {z1, 1.0 - z1}, p == 8000.0 && z1 == 0.7});
    }
  }
  expectTrustedAnswers(s);
}

// Carbon dioxide / n-decane: near its critical pressure at 344.3 K (Reamer and Sage, J. Chem.
// Eng. Data 8 (1963) 508), and cold, where the equation gives two liquids.
TEST_F(PublishedCases, CarbonDioxideDecane) {
  System s = systemOf(fluid_systems::carbonDioxideDecane(), {});
  for (const double p : {8000.0, 11000.0, 12500.0, 13000.0}) {
    for (const double z1 : {0.7, 0.9}) s.states.push_back({344.3, p, {z1, 1.0 - z1}});
  }
  for (const double t : {230.0, 250.0}) {
    for (const double z1 : {0.5, 0.8, 0.95}) s.states.push_back({t, 5000.0, {z1, 1.0 - z1}});
  }
  expectTrustedAnswers(s);
}

// Nitrogen / methane at low temperature (Stryjek, Chappelear and Kobayashi, J. Chem. Eng.
// Data 19 (1974) 334), up to its critical pressure.
TEST_F(PublishedCases, NitrogenMethane) {
  System s{"N2/CH4", {"NITROGEN", "METHANE"}, {0.038}, {}};
  for (const double t : {150.0, 170.0}) {
    for (const double p : {2000.0, 3000.0, 4000.0, 4600.0}) {
      for (const double z1 : {0.2, 0.5}) s.states.push_back({t, p, {z1, 1.0 - z1}});
    }
  }
  expectTrustedAnswers(s);
}

// Methane / carbon dioxide / hydrogen sulphide: the feed (0.4989, 0.0988, 0.4023) of the
// three-phase measurements of Huron, Dufour and Vidal (Fluid Phase Equilib. 1 (1977) 247),
// over the states around their three-phase region.
TEST_F(PublishedCases, MethaneCarbonDioxideHydrogenSulphide) {
  System s = systemOf(fluid_systems::huronAcidGas(), {});
  for (const double t : {200.0, 208.5, 210.5}) {
    for (const double p : {4000.0, 4860.0, 5140.0, 5510.0}) {
      s.states.push_back({t, p, {0.4989, 0.0988, 0.4023}});
    }
  }
  expectTrustedAnswers(s);
}

// The gas condensate Y8 of Yarborough (J. Chem. Eng. Data 17 (1972) 129): methane, ethane,
// propane, n-pentane, n-heptane and n-decane, near its dew points.
TEST_F(PublishedCases, GasCondensateY8) {
  System s{"Y8",
           {"METHANE", "ETHANE", "PROPANE", "N-PENTANE", "N-HEPTANE", "N-DECANE"},
           std::vector<double>(15, 0.0),
           {}};
  const std::vector<double> z{0.8097, 0.0566, 0.0306, 0.0457, 0.0330, 0.0244};
  for (const double t : {300.0, 350.0, 400.0, 450.0}) {
    for (const double p : {1000.0, 5000.0, 10000.0, 15000.0, 20000.0, 25000.0}) {
      s.states.push_back({t, p, z});
    }
  }
  expectTrustedAnswers(s);
}

// The gas condensate Y8 (Yarborough, 1972) and the oil MY10 of Metcalfe and Yarborough (Soc.
// Pet. Eng. J. 19 (1979) 242; outside_feeds.hpp) next to their critical points (Y8's near 291.6 K and 21,090 kPa on this equation, MY10's near 570 K),
// where the default flash's substitution creeps, on its two routes (the checked routes answer
// these states right). Each was reported solved off the equilibrium: Y8's vapour as a second
// liquid beside the whole feed liquid (295 K and 20,500 kPa; 310 K and 21,200 kPa), the vapour
// twice (330 K and 21,000 kPa: V 0.80578, L 0.19417 and 5e-5 of a second liquid of the vapour's
// composition), Y8's vapour 4.3e-5 short at 300 K and 20,500 kPa, and MY10's 1.9e-4 at 560 K
// and 8500 kPa.
TEST_F(PublishedCases, NearCriticalY8AndMY10) {
  System y8 = systemOf(outside_feeds::gasCondensateY8(), {});
  for (const auto& [t, p] : std::vector<std::pair<double, double>>{
           {295.0, 20500.0}, {300.0, 20500.0}, {310.0, 21200.0}, {330.0, 21000.0}}) {
    y8.states.push_back({t, p, outside_feeds::gasCondensateY8Feed(), true});
  }
  expectTrustedAnswers(y8, kDefaultRoutes);
  System my10 = systemOf(outside_feeds::oilMY10(), {});
  my10.states.push_back({560.0, 8500.0, outside_feeds::oilMY10Feed(), true});
  expectTrustedAnswers(my10, kDefaultRoutes);
}

// A natural gas of nine components near its dew point: the Gulf Coast gas of the gas
// industry's compressibility report (AGA Report No. 8, 1994), its isobutane counted as
// n-butane (the fixtures carry no isobutane), over states across its dew-point curve.
TEST_F(PublishedCases, NaturalGasNearItsDewPoint) {
  System s{"Gulf Coast gas",
           {"METHANE", "ETHANE", "PROPANE", "N-BUTANE", "ISOPENTANE", "N-PENTANE", "N-HEXANE",
            "NITROGEN", "CARBON DIOXIDE"},
           std::vector<double>(36, 0.0),
           {}};
  const std::vector<double> z{0.965222, 0.018186, 0.004596, 0.001984, 0.000473,
                              0.000324, 0.000664, 0.002595, 0.005956};
  for (const double t : {200.0, 220.0, 240.0, 250.0}) {
    for (const double p : {500.0, 1500.0, 3000.0, 5000.0, 6000.0}) s.states.push_back({t, p, z});
  }
  expectTrustedAnswers(s);
}

// Water with hydrocarbons, water an ordinary component of the equation (k = 0.5 with the
// hydrocarbons, the size the published treatments of water in the Peng-Robinson equation
// take): vapour, hydrocarbon liquid and water-rich liquid.
TEST_F(PublishedCases, WaterPropaneHeptane) {
  System s{"C3H8/nC7/H2O", {"PROPANE", "N-HEPTANE", "WATER"}, {0.0, 0.5, 0.5}, {}};
  for (const double t : {300.0, 380.0, 450.0}) {
    for (const double p : {500.0, 2000.0}) {
      for (const std::vector<double>& z :
           std::vector<std::vector<double>>{{0.3, 0.3, 0.4}, {0.6, 0.1, 0.3}, {0.05, 0.05, 0.9}}) {
        s.states.push_back({t, p, z});
      }
    }
  }
  expectTrustedAnswers(s);
}

// Carbon dioxide with methane and n-decane, cold: vapour and two liquids.
TEST_F(PublishedCases, CarbonDioxideMethaneDecane) {
  System s{"CO2/CH4/nC10", {"CARBON DIOXIDE", "METHANE", "N-DECANE"}, {0.1, 0.1, 0.05}, {}};
  for (const double t : {220.0, 240.0}) {
    for (const double p : {2000.0, 4000.0, 6000.0}) {
      for (const std::vector<double>& z :
           std::vector<std::vector<double>>{{0.6, 0.2, 0.2}, {0.3, 0.5, 0.2}}) {
        s.states.push_back({t, p, z});
      }
    }
  }
  expectTrustedAnswers(s);
}

// States where the routes behind switches 41 and 45 answered with too few phases under status
// 0 (a fallback on the default flash, or the substitution flash of a set without a
// liquid-liquid method): the acid gas cold, where a dense methane-rich liquid (compressibility
// factor 0.03) forms beside the feed's liquid; nitrogen with methane and ethane, and with
// ethane alone, at 120 K; methane / n-hexane / water in three phases, which the three-phase
// and Gibbs flashes must answer.
TEST_F(PublishedCases, RouterFallbackStates) {
  System acid = systemOf(fluid_systems::huronAcidGas(), {});
  // Two liquids: the Gibbs flash of a set without a liquid-liquid method failed with -101
  // here, where every other route that checks its answers refuses the second liquid (-110).
  acid.states.push_back({150.0, 1000.0, {0.3, 0.5, 0.2}, false, true});
  expectTrustedAnswers(acid);
  acid.states = {{150.0, 10000.0, {0.1, 0.5, 0.4}}, {150.0, 1000.0, {0.3, 0.4, 0.3}, false, true}};
  // Through the Gibbs flash too: its check's trials on the liquid root reach the dense liquid
  // that its test's trials from a single phase, ending on the vapour root or on the feed, miss.
  expectTrustedAnswers(acid);
  System nitrogen = systemOf(fluid_systems::nitrogenMethaneEthane(), {});
  for (const std::vector<double>& z :
       std::vector<std::vector<double>>{{0.3, 0.3, 0.4}, {0.4, 0.0, 0.6}, {0.2, 0.1, 0.7}}) {
    nitrogen.states.push_back({120.0, 3000.0, z});
  }
  expectTrustedAnswers(nitrogen);
  System water = systemOf(fluid_systems::methaneHexaneWater(), {});
  // Both flashes failed here: the three-phase flash's rounds met the hydrocarbon liquid at the
  // refuted vapour's composition and dropped it each time, and the Gibbs flash had no third
  // phase beside its split of vapour and water.
  // Its hydrocarbon liquid beside the water is a second liquid to a set without a
  // liquid-liquid method.
  water.states.push_back({315.0, 12000.0, {0.24, 0.06, 0.70}, false, true, true});
  expectTrustedAnswers(water);
  // The wet gas near its boundaries: the three-phase flash's fallback answered one liquid
  // holding 2.3 % water at 262.677 K and 18,865.1 kPa, where the feed splits.
  System wet = systemOf(fluid_systems::wetGasWaterPairsHalf(), {});
  std::vector<double> z{0.03357, 0.02819, 0.7585,  0.07934, 0.02636,
                        0.01079, 0.01983, 0.02022, 0.02316};
  double sum = 0.0;
  for (const double e : z) sum += e;
  for (double& e : z) e /= sum;
  wet.states.push_back({262.677, 18865.1, z});
  expectTrustedAnswers(wet);
}


// Dew and bubble points through every route: methane / propane (the stability example's
// pair and feed beside its near-critical state), nitrogen / methane, carbon dioxide / n-butane
// near its critical point, the gas condensate Y8 and the Gulf Coast gas (the systems above).
// Through the Gibbs flash (switch 45) every one of them failed (-101): the search's flashes
// went to the Gibbs flash, whose one-phase answers carry K = 1, and the search ended at the
// trivial solution.
TEST_F(PublishedCases, SaturationPointsArePhaseBoundaries) {
  expectBoundaries(systemOf(fluid_systems::methanePropane(), {{250.0, 5000.0, {0.7, 0.3}}}),
                   {0.7, 0.3},
                   {{4, 250.0, {2000.0, 6000.0}},
                    {6, 250.0, {2000.0, 6000.0}},
                    {4, 277.6, {6000.0, 9500.0}},
                    {5, 5000.0, {220.0, 280.0}},
                    {7, 5000.0, {200.0, 250.0}}});
  expectBoundaries({"N2/CH4", {"NITROGEN", "METHANE"}, {0.038}, {{150.0, 2000.0, {0.5, 0.5}}}},
                   {0.5, 0.5}, {{4, 150.0, {1000.0, 3000.0}}, {6, 150.0, {1000.0, 3000.0}}});
  expectBoundaries(systemOf(fluid_systems::carbonDioxideButane(), {{344.3, 6000.0, {0.7, 0.3}}}),
                   {0.7, 0.3}, {{4, 344.3, {5000.0, 7500.0}}, {6, 344.3, {5000.0, 7500.0}}});
  const std::vector<double> y8{0.8097, 0.0566, 0.0306, 0.0457, 0.0330, 0.0244};
  expectBoundaries({"Y8",
                    {"METHANE", "ETHANE", "PROPANE", "N-PENTANE", "N-HEPTANE", "N-DECANE"},
                    std::vector<double>(15, 0.0),
                    {{350.0, 10000.0, y8}}},
                   y8, {{4, 350.0, {5000.0, 20000.0}}, {5, 10000.0, {300.0, 400.0}}});
  const std::vector<double> gulf{0.965222, 0.018186, 0.004596, 0.001984, 0.000473,
                                 0.000324, 0.000664, 0.002595, 0.005956};
  expectBoundaries({"Gulf Coast gas",
                    {"METHANE", "ETHANE", "PROPANE", "N-BUTANE", "ISOPENTANE", "N-PENTANE",
                     "N-HEXANE", "NITROGEN", "CARBON DIOXIDE"},
                    std::vector<double>(36, 0.0),
                    {{240.0, 3000.0, gulf}}},
                   gulf, {{4, 240.0, {1000.0, 5000.0}}, {5, 3000.0, {220.0, 260.0}}});
}
}  // namespace
