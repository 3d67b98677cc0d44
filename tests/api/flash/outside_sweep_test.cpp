// A sweep of systems no other map holds, through VFLASH as a host calls it, on every checked
// route (switch 41 = 2, 3, -1, 1000 and switch 45, each with and without the liquid-liquid
// K-values) and, for a feed with water, on the set that decants free water. Each answer of
// status 0 is held against the tests' own long-double equation
// (support/peng_robinson_reference.hpp, exact_split.hpp, support/phase_judge.hpp): its amounts
// within 1e-6 of the exact split, stable and balanced; no phase twice or of no amount; of a pair
// the vapour the lighter by mass density; and each phase by one name on every route of the
// equation's sets (the free-water set's routes among themselves: that model keeps its own names).
// From each answer, types 3 and 9 given its enthalpy and entropy return its temperature within
// 1e-7 of the state the value names (beside the base state by the rounding of the words the
// value is made of: exports_test::searchedStateAllowance); from a split of a vapour and a
// liquid, type 12 given its vapour fraction at its pressure meets the fraction within the
// call's tolerance (1e-6) with an answer held as type 1's are.
// Each call's printed lines are read as a host's user reads them: no line telling of a failed
// flash or a refusal before an answer of status 0, and each refusal's own line printed once, last.
// From each answer, what a host asks next of the same state (outside_phase_calls.hpp): VPROPS of
// each phase it returns against the equation (Z, enthalpy, entropy, volume within 1e-6), UFLSH
// of type 1 on the feed's stream vector (judged as VFLASH's answers, in the same words), and
// UFLSH of types 3 and 9 from the answer's enthalpy and entropy (T within 1e-7 of the state the
// value names); VENDRAKOL_OUTSIDE_SWEEP_NO_PHASE_CALLS leaves them out.
//
// The sweep runs when VENDRAKOL_OUTSIDE_SWEEP is set (some thousands of states: minutes) and
// writes a line per fault and a table of counts to the file it names;
// VENDRAKOL_OUTSIDE_SWEEP_ONLY names the systems to run (their names within its text), and
// VENDRAKOL_OUTSIDE_SWEEP_NO_FRACTIONS leaves type 12 out.
//
// Pure-component constants: the fixtures' (tests/fixtures/published_components.cpp). The pair
// coefficients are of the size tabulated for this equation; the answers are checked against
// the tests' equation with the same coefficients, so their exact values do not matter here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "exact_split.hpp"
#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "outside_feeds.hpp"
#include "outside_phase_calls.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace outside_sweep {

using mixture_maps::MapState;
using mixture_maps::MapSystem;
using pr_reference::Real;

struct Route {
  std::string name;
  std::int32_t switch41, switch45;
  bool liquidLiquid, freeWater;
};

std::vector<Route> routesFor(bool water) {
  std::vector<Route> out;
  for (const exports_test::NamedRoute& r : exports_test::checkedNamedRoutes()) {
    out.push_back({r.name, r.switch41, r.switch45, r.liquidLiquid, false});
  }
  if (water) {
    for (const exports_test::NamedRoute& r : exports_test::freeWaterNamedRoutes()) {
      out.push_back({r.name, r.switch41, r.switch45, false, true});
    }
  }
  return out;
}

template <class Rule>
MapSystem make(const std::string& name, std::initializer_list<const char*> names, Rule rule) {
  MapSystem s{name, fluid_systems::published(names), {}, {}};
  s.kij = fluid_systems::packedPairs(s.components.size(), rule);
  return s;
}

std::vector<double> normalised(std::vector<double> z) {
  double sum = 0.0;
  for (const double v : z) sum += v;
  for (double& v : z) v /= sum;
  return z;
}

// Gas of GAS's proportions with the share WATER of water last.
std::vector<double> withWater(const std::vector<double>& gas, double water) {
  std::vector<double> z = normalised(gas);
  for (double& v : z) v *= 1.0 - water;
  z.push_back(water);
  return z;
}

void addBoundaries(MapSystem& s, const std::vector<double>& ts,
                   const std::vector<std::vector<double>>& feeds, double lo, double hi,
                   const std::vector<double>& factors, bool density = false) {
  for (const double t : ts) {
    for (const std::vector<double>& z : feeds) {
      for (const double p : mixture_maps::boundaryPressures(s, t, z, lo, hi, 24, density)) {
        for (const double f : factors) s.states.push_back({t, p * f, z});
      }
    }
  }
}

// Nitrogen / methane / ethane / propane / n-butane / n-pentane + water.
MapSystem naturalGasWater() {
  MapSystem s = mixture_maps::mapSystem(fluid_systems::naturalGasWater());
  const std::vector<double> gas{0.02, 0.78, 0.08, 0.06, 0.04, 0.02};
  for (const double t : {220.0, 235.0, 250.0, 265.0, 280.0, 310.0, 350.0, 400.0, 450.0}) {
    for (const double p : {1000.0, 3000.0, 6000.0, 10000.0, 15000.0, 20000.0, 30000.0}) {
      for (const double w : {0.005, 0.05, 0.3, 0.7}) s.states.push_back({t, p, withWater(gas, w)});
    }
  }
  addBoundaries(s, {240.0, 260.0, 280.0, 300.0}, {withWater(gas, 0.01), withWater(gas, 0.3)}, 500.0,
                30000.0, {0.995, 1.005});
  return s;
}

// Carbon dioxide / propane / n-heptane.
MapSystem carbonDioxidePropaneHeptane() {
  MapSystem s = make("CO2/C3/nC7", {"CARBON DIOXIDE", "PROPANE", "N-HEPTANE"},
                     [](std::size_t i, std::size_t j) {
                       if (j == 0) return i == 1 ? 0.13 : 0.10;
                       return 0.0;
                     });
  const std::vector<std::vector<double>> feeds = mixture_maps::ternaryGrid(8);
  for (const double t : {230.0, 250.0, 280.0, 310.0, 340.0, 380.0, 420.0}) {
    for (const double p : {2000.0, 4000.0, 6000.0, 8000.0, 10000.0, 13000.0}) {
      for (const std::vector<double>& z : feeds) s.states.push_back({t, p, z});
    }
  }
  addBoundaries(s, {300.0, 340.0, 380.0}, {{0.7, 0.1, 0.2}, {0.5, 0.3, 0.2}, {0.85, 0.05, 0.1}},
                500.0, 20000.0, {0.995, 0.9995, 1.0005, 1.005});
  return s;
}

// Hydrogen sulphide / methane / n-octane + water.
MapSystem sourOilWater() {
  MapSystem s = make("H2S/C1/nC8/H2O", {"HYDROGEN SULFIDE", "METHANE", "N-OCTANE", "WATER"},
                     [](std::size_t i, std::size_t j) {
                       if (i == 3) return j == 0 ? 0.04 : 0.5;
                       if (j == 0) return 0.08;
                       return i == 2 && j == 1 ? 0.04 : 0.0;
                     });
  for (const double t : {260.0, 300.0, 350.0, 400.0, 450.0}) {
    for (const double p : {2000.0, 5000.0, 10000.0, 20000.0}) {
      for (const std::vector<double>& hc : mixture_maps::ternaryGrid(5)) {
        for (const double w : {0.05, 0.4}) s.states.push_back({t, p, withWater(hc, w)});
      }
    }
  }
  addBoundaries(s, {300.0, 350.0, 400.0},
                {withWater({0.2, 0.6, 0.2}, 0.05), withWater({0.4, 0.4, 0.2}, 0.3)}, 500.0, 30000.0,
                {0.995, 1.005});
  return s;
}

// Ethane / n-heptane: states 0.05-0.5 % either side of its bubble and dew points near the
// critical line.
MapSystem ethaneHeptane() {
  MapSystem s =
      make("C2/nC7", {"ETHANE", "N-HEPTANE"}, [](std::size_t, std::size_t) { return 0.01; });
  std::vector<std::vector<double>> feeds;
  for (double x = 0.5; x < 0.96; x += 0.05) feeds.push_back({x, 1.0 - x});
  addBoundaries(s, {350.0, 400.0, 450.0, 500.0}, feeds, 1000.0, 15000.0,
                {0.995, 0.999, 0.9995, 1.0005, 1.001, 1.005});
  return s;
}

// A dense gas of 0.9 methane with ethane, propane and n-hexane, up to 30 MPa.
MapSystem denseMethaneGas() {
  MapSystem s = make("C1/C2/C3/nC6", {"METHANE", "ETHANE", "PROPANE", "N-HEXANE"},
                     [](std::size_t i, std::size_t j) { return i == 3 && j == 0 ? 0.03 : 0.0; });
  const std::vector<std::vector<double>> feeds{
      {0.9, 0.05, 0.03, 0.02}, {0.85, 0.06, 0.05, 0.04}, {0.95, 0.03, 0.01, 0.01}};
  for (const double t : {180.0, 200.0, 220.0, 250.0, 300.0, 350.0}) {
    for (int k = 0; k <= 14; ++k) {
      const double p = 1000.0 * std::pow(30.0, k / 14.0);
      for (const std::vector<double>& z : feeds) s.states.push_back({t, p, z});
    }
  }
  addBoundaries(s, {190.0, 200.0, 210.0, 230.0}, feeds, 500.0, 30000.0, {0.99, 0.998, 1.002, 1.01},
                true);
  return s;
}

// A grid of T (K) and P (kPa) over each feed of FEEDS.
void addGrid(MapSystem& s, const std::vector<double>& ts, const std::vector<double>& ps,
             const std::vector<std::vector<double>>& feeds) {
  for (const double t : ts) {
    for (const double p : ps) {
      for (const std::vector<double>& z : feeds) s.states.push_back({t, p, z});
    }
  }
}

// Nitrogen-rich gas with carbon dioxide and methane to n-hexane, and a leaner and a richer
// variant: a grid from the cold two-phase region to above the cricondentherm, and states
// beside its dew and bubble points.
MapSystem nitrogenRichGas() {
  MapSystem s = mixture_maps::mapSystem(outside_feeds::nitrogenRichGas());
  const std::vector<std::vector<double>> feeds{
      outside_feeds::nitrogenRichGasFeed(),
      normalised({0.45, 0.03, 0.45, 0.03, 0.02, 0.01, 0.006, 0.004}),
      normalised({0.12, 0.08, 0.5, 0.1, 0.08, 0.05, 0.04, 0.03})};
  addGrid(s, {110.0, 130.0, 150.0, 170.0, 190.0, 210.0, 230.0, 260.0, 300.0},
          {300.0, 1000.0, 2500.0, 4000.0, 5500.0, 7000.0, 9000.0, 12000.0, 20000.0}, feeds);
  addBoundaries(s, {140.0, 170.0, 200.0, 230.0, 250.0}, feeds, 200.0, 25000.0,
                {0.995, 0.9995, 1.0005, 1.005});
  return s;
}

// Ethane / propane / n-butane / n-pentane: the NGL about its critical point and cricondentherm
// (fine steps in T there, where the bubble and dew pressures close on each other).
MapSystem naturalGasLiquid() {
  MapSystem s = mixture_maps::mapSystem(outside_feeds::naturalGasLiquid());
  const std::vector<std::vector<double>> feeds{outside_feeds::naturalGasLiquidFeed(),
                                               {0.5, 0.25, 0.15, 0.1}};
  addGrid(s, {280.0, 320.0, 350.0, 370.0, 385.0, 395.0, 405.0, 415.0, 425.0},
          {300.0, 1000.0, 2000.0, 3000.0, 4000.0, 4500.0, 5000.0, 5500.0, 7000.0}, feeds);
  addBoundaries(s, {340.0, 370.0, 385.0, 392.0, 396.0, 400.0, 403.0, 406.0, 409.0, 412.0}, feeds,
                200.0, 8000.0, {0.995, 0.999, 0.9995, 1.0005, 1.001, 1.005});
  return s;
}

// Carbon dioxide / propane / n-decane + water: vapour, a carbon-dioxide-rich liquid, an oil and
// water, on the liquid-liquid set and on the free-water set.
MapSystem carbonDioxidePropaneDecaneWater() {
  MapSystem s = mixture_maps::mapSystem(outside_feeds::carbonDioxidePropaneDecaneWater());
  std::vector<std::vector<double>> feeds{outside_feeds::carbonDioxidePropaneDecaneWaterFeed()};
  for (const std::vector<double>& hc :
       {std::vector<double>{0.8, 0.05, 0.15}, {0.3, 0.3, 0.4}, {0.6, 0.2, 0.2}}) {
    for (const double w : {0.02, 0.3}) feeds.push_back(withWater(hc, w));
  }
  addGrid(s, {240.0, 270.0, 290.0, 300.0, 310.0, 330.0, 360.0, 400.0, 450.0},
          {1000.0, 3000.0, 5000.0, 6500.0, 8000.0, 10000.0, 15000.0, 25000.0}, feeds);
  addBoundaries(s, {270.0, 300.0, 320.0, 360.0}, {feeds[0], feeds[1], feeds[5]}, 500.0, 30000.0,
                {0.995, 1.005});
  return s;
}

// Hydrogen / methane / n-heptane: a separator's gas and oil up to 30 MPa.
MapSystem hydrogenMethaneHeptane() {
  MapSystem s = mixture_maps::mapSystem(outside_feeds::hydrogenMethaneHeptane());
  const std::vector<std::vector<double>> feeds{outside_feeds::hydrogenMethaneHeptaneFeed(),
                                               {0.75, 0.1, 0.15},
                                               {0.2, 0.2, 0.6},
                                               {0.05, 0.45, 0.5}};
  addGrid(s, {250.0, 300.0, 350.0, 400.0, 450.0, 500.0, 530.0},
          {1000.0, 3000.0, 7000.0, 15000.0, 30000.0}, feeds);
  addBoundaries(s, {300.0, 400.0, 480.0, 520.0}, feeds, 500.0, 40000.0,
                {0.995, 0.9995, 1.0005, 1.005});
  return s;
}

// A sour gas rich in hydrogen sulphide (hydrogen sulphide, carbon dioxide, methane, ethane), and
// a richer and a leaner variant: from the cold liquid through its envelope to the dense gas, and
// beside its dew and bubble points and its critical point.
MapSystem richSourGas() {
  MapSystem s = mixture_maps::mapSystem(outside_feeds::richSourGas());
  const std::vector<std::vector<double>> feeds{
      outside_feeds::richSourGasFeed(), {0.45, 0.15, 0.3, 0.1}, {0.15, 0.05, 0.72, 0.08}};
  addGrid(s, {190.0, 210.0, 230.0, 250.0, 265.0, 280.0, 295.0, 310.0, 340.0},
          {500.0, 2000.0, 4000.0, 6000.0, 8000.0, 10000.0, 12000.0, 16000.0, 25000.0}, feeds);
  addBoundaries(s, {220.0, 250.0, 270.0, 285.0, 300.0}, feeds, 200.0, 25000.0,
                {0.995, 0.9995, 1.0005, 1.005});
  return s;
}

// The sour gas with water: a trace a pipeline carries, a few per cent and a free-water cut.
MapSystem richSourGasWater() {
  MapSystem s = mixture_maps::mapSystem(outside_feeds::richSourGasWater());
  std::vector<std::vector<double>> feeds;
  for (const double w : {0.002, 0.03, 0.3}) {
    feeds.push_back(withWater(outside_feeds::richSourGasFeed(), w));
  }
  addGrid(s, {230.0, 255.0, 275.0, 295.0, 320.0, 360.0, 420.0},
          {1000.0, 3000.0, 6000.0, 9000.0, 12000.0, 20000.0}, feeds);
  addBoundaries(s, {250.0, 275.0, 295.0}, {feeds[0], feeds[1]}, 300.0, 25000.0, {0.995, 1.005});
  return s;
}

// Methane / n-pentane / n-decane, a black oil, at reservoir temperatures about its bubble
// pressure and, for the richer feed, about the critical point its gas and oil close at.
MapSystem blackOil() {
  MapSystem s = mixture_maps::mapSystem(outside_feeds::methanePentaneDecane());
  const std::vector<std::vector<double>> feeds{
      outside_feeds::methanePentaneDecaneFeed(), {0.3, 0.3, 0.4}, {0.62, 0.15, 0.23}};
  addGrid(s, {300.0, 340.0, 380.0, 420.0, 450.0},
          {2000.0, 6000.0, 10000.0, 14000.0, 18000.0, 22000.0, 26000.0, 32000.0}, feeds);
  addBoundaries(s, {300.0, 330.0, 360.0, 390.0, 420.0, 450.0}, feeds, 1000.0, 40000.0,
                {0.995, 0.999, 0.9995, 1.0005, 1.001, 1.005});
  return s;
}

// Carbon dioxide / ethane / propane, and feeds near the carbon dioxide / ethane azeotrope with
// a little propane: cold and up to past both critical temperatures, where the envelope is a
// sliver.
MapSystem carbonDioxideEthanePropane() {
  MapSystem s = mixture_maps::mapSystem(outside_feeds::carbonDioxideEthanePropane());
  const std::vector<std::vector<double>> feeds{outside_feeds::carbonDioxideEthanePropaneFeed(),
                                               {0.69, 0.305, 0.005},
                                               {0.4, 0.5, 0.1},
                                               {0.8, 0.15, 0.05}};
  addGrid(s, {230.0, 250.0, 265.0, 280.0, 290.0, 297.0, 303.0, 310.0},
          {1000.0, 2000.0, 3000.0, 4000.0, 5000.0, 5600.0, 6200.0, 7000.0, 9000.0}, feeds);
  addBoundaries(s, {250.0, 270.0, 285.0, 292.0, 296.0, 299.0, 302.0}, feeds, 500.0, 10000.0,
                {0.995, 0.999, 0.9995, 1.0005, 1.001, 1.005});
  return s;
}

// Methane / propane / benzene / water: light ends over an aromatic with water, from a cold
// separator to a hot reactor effluent.
MapSystem lightEndsBenzeneWater() {
  MapSystem s = mixture_maps::mapSystem(outside_feeds::lightEndsBenzeneWater());
  const std::vector<double> hc{0.5, 0.1875, 0.3125};
  const std::vector<std::vector<double>> feeds{outside_feeds::lightEndsBenzeneWaterFeed(),
                                               withWater(hc, 0.02), withWater(hc, 0.6),
                                               withWater({0.8, 0.12, 0.08}, 0.05)};
  addGrid(s, {270.0, 300.0, 340.0, 380.0, 430.0, 480.0, 530.0},
          {500.0, 2000.0, 5000.0, 10000.0, 20000.0, 30000.0}, feeds);
  addBoundaries(s, {300.0, 380.0, 460.0}, feeds, 200.0, 40000.0, {0.995, 1.005});
  return s;
}

// The lean nitrogen-rich gas with a little n-octane, a leaner and a richer variant: from the
// cold two-phase region to past its cricondentherm, and beside its dew points, where the
// retrograde envelope runs far out in T.
MapSystem nitrogenLeanGasOctane() {
  MapSystem s = mixture_maps::mapSystem(outside_feeds::nitrogenLeanGasOctane());
  const std::vector<std::vector<double>> feeds{outside_feeds::nitrogenLeanGasOctaneFeed(),
                                               normalised({0.3, 0.66, 0.036, 0.004}),
                                               normalised({0.1, 0.83, 0.05, 0.02})};
  addGrid(s, {130.0, 160.0, 190.0, 220.0, 250.0, 280.0, 310.0, 340.0},
          {500.0, 2000.0, 4000.0, 6000.0, 8000.0, 11000.0, 15000.0, 22000.0}, feeds);
  addBoundaries(s, {180.0, 230.0, 270.0, 300.0, 320.0}, feeds, 200.0, 30000.0,
                {0.995, 0.9995, 1.0005, 1.005});
  return s;
}

// Propane / isobutane / n-butane, an LPG, about its critical point, where the bubble and dew
// pressures close on each other within a few kelvin.
MapSystem liquefiedPetroleumGas() {
  MapSystem s = mixture_maps::mapSystem(outside_feeds::liquefiedPetroleumGas());
  const std::vector<std::vector<double>> feeds{outside_feeds::liquefiedPetroleumGasFeed(),
                                               {0.3, 0.3, 0.4}};
  addGrid(s, {300.0, 340.0, 370.0, 385.0, 390.0, 394.0, 397.0, 400.0, 403.0, 410.0},
          {1000.0, 2000.0, 3000.0, 3600.0, 4000.0, 4200.0, 4400.0, 4600.0, 5000.0}, feeds);
  addBoundaries(s, {350.0, 375.0, 385.0, 390.0, 393.0, 395.0, 397.0, 399.0, 401.0}, feeds, 200.0,
                6000.0, {0.995, 0.999, 0.9995, 1.0005, 1.001, 1.005});
  return s;
}

// The carbon-dioxide flood's fluid (carbon dioxide 0.6 with methane, n-butane, n-decane and
// water), with less and more water: vapour, a carbon-dioxide-rich liquid, an oil and water, on
// the liquid-liquid and the free-water sets.
MapSystem carbonDioxideFlood() {
  MapSystem s = mixture_maps::mapSystem(outside_feeds::carbonDioxideFlood());
  const std::vector<double> hc{0.6, 0.1, 0.08, 0.17};
  const std::vector<std::vector<double>> feeds{outside_feeds::carbonDioxideFloodFeed(),
                                               withWater(hc, 0.005), withWater(hc, 0.4),
                                               withWater({0.8, 0.05, 0.05, 0.1}, 0.05)};
  addGrid(s, {250.0, 280.0, 300.0, 310.0, 330.0, 360.0, 400.0, 450.0},
          {1000.0, 3000.0, 5000.0, 7000.0, 9000.0, 12000.0, 18000.0, 28000.0}, feeds);
  addBoundaries(s, {280.0, 310.0, 340.0, 380.0}, {feeds[0], feeds[3]}, 500.0, 35000.0,
                {0.995, 0.9995, 1.0005, 1.005});
  return s;
}

// The carbon dioxide for storage, dry or with 300 ppm water, on a fine grid beside its
// critical point (about 301 K and 7655 kPa): one phase above the dew point, two below it.
MapSystem carbonDioxideStorage(bool wet) {
  MapSystem s = mixture_maps::mapSystem(wet ? outside_feeds::carbonDioxideStorageWater()
                                            : outside_feeds::carbonDioxideStorage());
  const std::vector<double> z = wet ? outside_feeds::carbonDioxideStorageWaterFeed()
                                    : outside_feeds::carbonDioxideStorageFeed();
  std::vector<double> ts, ps;
  for (double t = 300.0; t <= 306.0 + 1e-9; t += 0.25) ts.push_back(t);
  for (double p = 7300.0; p <= 8300.0 + 1e-9; p += 100.0) ps.push_back(p);
  addGrid(s, ts, ps, {z});
  addBoundaries(s, {299.0, 300.0, 300.5, 301.0}, {z}, 5000.0, 9000.0,
                {0.999, 0.9995, 1.0005, 1.001});
  return s;
}

// The rich gas condensate of fourteen components, a leaner and a richer variant: from the cold
// two-phase region through its retrograde band to above the cricondentherm, and beside its dew
// and bubble points up to 40 MPa.
MapSystem richGasCondensate() {
  MapSystem s = mixture_maps::mapSystem(outside_feeds::richGasCondensate());
  const std::vector<double> base = outside_feeds::richGasCondensateFeed();
  std::vector<double> lean = base, rich = base;
  for (std::size_t i = 9; i < base.size(); ++i) {
    lean[i] *= 0.4;
    rich[i] *= 2.0;
  }
  const std::vector<std::vector<double>> feeds{normalised(base), normalised(lean),
                                               normalised(rich)};
  addGrid(s, {200.0, 240.0, 280.0, 320.0, 360.0, 400.0, 440.0, 480.0, 530.0},
          {1000.0, 3000.0, 6000.0, 10000.0, 15000.0, 20000.0, 25000.0, 30000.0, 40000.0}, feeds);
  addBoundaries(s, {260.0, 320.0, 380.0, 430.0}, feeds, 300.0, 45000.0,
                {0.995, 0.9995, 1.0005, 1.005});
  return s;
}

// The acid gas with water: a trace, saturated and a free-water cut, above the temperatures its
// hydrates form at: a vapour, a liquid rich in hydrogen sulphide and water, on the
// liquid-liquid and the free-water sets.
MapSystem acidGasWater() {
  MapSystem s = mixture_maps::mapSystem(outside_feeds::acidGasWater());
  const std::vector<double> gas{0.55, 0.41, 0.025};
  const std::vector<std::vector<double>> feeds{outside_feeds::acidGasWaterFeed(),
                                               withWater(gas, 0.002), withWater(gas, 0.3),
                                               withWater({0.2, 0.7, 0.1}, 0.01)};
  addGrid(s, {285.0, 295.0, 305.0, 320.0, 340.0, 360.0, 380.0, 420.0},
          {500.0, 1500.0, 3000.0, 5000.0, 7000.0, 9000.0, 12000.0, 20000.0}, feeds);
  addBoundaries(s, {290.0, 310.0, 340.0, 370.0}, feeds, 200.0, 25000.0, {0.995, 1.005});
  return s;
}

// The propylene splitter's feed and its top and bottom products: at the column's temperatures
// and about the critical point, where the close-boiling pair's bubble and dew pressures lie
// within a few per cent of each other. Every component is present in every feed: the tests'
// equation takes the logarithm of each mole fraction of the feed.
MapSystem propylenePropane() {
  MapSystem s = mixture_maps::mapSystem(outside_feeds::propylenePropane());
  const std::vector<std::vector<double>> feeds{outside_feeds::propylenePropaneFeed(),
                                               {0.008, 0.985, 0.006, 0.001},
                                               {0.0005, 0.05, 0.9, 0.0495}};
  addGrid(s, {280.0, 300.0, 320.0, 340.0, 355.0, 362.0, 365.0, 367.0, 370.0},
          {800.0, 1200.0, 1600.0, 2000.0, 2500.0, 3000.0, 3600.0, 4200.0, 4600.0, 5000.0}, feeds);
  addBoundaries(s, {300.0, 320.0, 340.0, 355.0, 362.0, 365.0, 366.0, 367.0}, feeds, 200.0,
                6000.0, {0.995, 0.999, 0.9995, 1.0005, 1.001, 1.005});
  return s;
}

// The heavy oil with its gas, with more gas and with a nitrogen slug: from a stock tank to a
// hot reservoir and up to 60 MPa, where nitrogen and the heavy ends part into two dense phases.
MapSystem heavyOilNitrogen() {
  MapSystem s = mixture_maps::mapSystem(outside_feeds::heavyOilNitrogen());
  const std::vector<std::vector<double>> feeds{outside_feeds::heavyOilNitrogenFeed(),
                                               {0.02, 0.6, 0.08, 0.14, 0.1, 0.06},
                                               {0.35, 0.2, 0.05, 0.17, 0.13, 0.1}};
  addGrid(s, {300.0, 350.0, 400.0, 450.0, 500.0, 550.0, 600.0},
          {500.0, 2000.0, 5000.0, 10000.0, 15000.0, 25000.0, 40000.0, 60000.0}, feeds);
  addBoundaries(s, {320.0, 380.0, 450.0, 520.0}, feeds, 500.0, 80000.0,
                {0.995, 0.9995, 1.0005, 1.005});
  return s;
}

// The lean pipeline gas and a leaner and a richer variant: at pipeline temperatures and
// pressures up to past the cricondenbar, and beside its dew points, where the liquid is a
// fraction of a per cent.
MapSystem leanPipelineGas() {
  MapSystem s = mixture_maps::mapSystem(outside_feeds::leanPipelineGas());
  const std::vector<double> base = outside_feeds::leanPipelineGasFeed();
  std::vector<double> lean = base, rich = base;
  for (std::size_t i = 4; i < base.size(); ++i) {
    lean[i] *= 0.5;
    rich[i] *= 2.5;
  }
  const std::vector<std::vector<double>> feeds{normalised(base), normalised(lean),
                                               normalised(rich)};
  addGrid(s, {200.0, 220.0, 235.0, 250.0, 265.0, 280.0, 295.0, 310.0},
          {2000.0, 4000.0, 6000.0, 7500.0, 9000.0, 10500.0, 12000.0, 15000.0}, feeds);
  addBoundaries(s, {215.0, 235.0, 255.0, 270.0}, feeds, 500.0, 20000.0,
                {0.995, 0.9995, 1.0005, 1.005});
  return s;
}

// Carbon dioxide / ethane beside their azeotrope with a trace, a little and a cut of water: a
// vapour, the azeotrope's liquid and water, on the liquid-liquid and the free-water sets.
MapSystem carbonDioxideEthaneWater() {
  MapSystem s = mixture_maps::mapSystem(outside_feeds::carbonDioxideEthaneWater());
  const std::vector<std::vector<double>> feeds{
      outside_feeds::carbonDioxideEthaneWaterFeed(), withWater({0.7, 0.3}, 0.001),
      withWater({0.7, 0.3}, 0.3), withWater({0.5, 0.5}, 0.02), withWater({0.85, 0.15}, 0.02)};
  addGrid(s, {230.0, 250.0, 265.0, 280.0, 290.0, 296.0, 300.0, 305.0, 320.0},
          {1000.0, 2000.0, 3000.0, 4000.0, 5000.0, 5600.0, 6200.0, 7000.0, 9000.0}, feeds);
  addBoundaries(s, {250.0, 275.0, 290.0, 296.0}, {feeds[0], feeds[3], feeds[4]}, 300.0, 10000.0,
                {0.995, 0.9995, 1.0005, 1.005});
  return s;
}

// The light oil with hydrogen sulphide, with less and more water and a sourer variant: from a
// cold separator to a hot reservoir, a vapour, the oil and water, on the liquid-liquid and the
// free-water sets.
MapSystem sourLightOilWater() {
  MapSystem s = mixture_maps::mapSystem(outside_feeds::sourLightOilWater());
  const std::vector<double> oil{0.08, 0.25, 0.08, 0.1, 0.12, 0.17};
  const std::vector<std::vector<double>> feeds{
      outside_feeds::sourLightOilWaterFeed(), withWater(oil, 0.01), withWater(oil, 0.6),
      withWater({0.3, 0.3, 0.08, 0.08, 0.1, 0.14}, 0.1)};
  addGrid(s, {260.0, 290.0, 320.0, 360.0, 400.0, 450.0, 500.0, 550.0},
          {500.0, 2000.0, 5000.0, 10000.0, 15000.0, 20000.0, 30000.0}, feeds);
  addBoundaries(s, {300.0, 380.0, 460.0}, feeds, 300.0, 40000.0, {0.995, 1.005});
  return s;
}

// The cracked gas and a lighter and a heavier variant: through a cold box's train of chillers,
// and beside its dew and bubble points.
MapSystem crackedGas() {
  MapSystem s = mixture_maps::mapSystem(outside_feeds::crackedGas());
  const std::vector<std::vector<double>> feeds{outside_feeds::crackedGasFeed(),
                                               {0.3, 0.3, 0.2, 0.1, 0.07, 0.03},
                                               {0.05, 0.15, 0.35, 0.2, 0.15, 0.1}};
  addGrid(s, {130.0, 150.0, 170.0, 190.0, 210.0, 230.0, 250.0, 280.0, 310.0},
          {500.0, 1000.0, 2000.0, 3000.0, 3500.0, 4000.0, 5000.0, 7000.0}, feeds);
  addBoundaries(s, {150.0, 190.0, 230.0, 260.0, 280.0}, feeds, 200.0, 15000.0,
                {0.995, 0.9995, 1.0005, 1.005});
  return s;
}

// The liquefied natural gas, a nitrogen-rich and a richer variant: from the storage tank's
// boil-off through the liquefier's cold end to above the cricondentherm, and beside its bubble
// and dew points.
MapSystem liquefiedNaturalGas() {
  MapSystem s = mixture_maps::mapSystem(outside_feeds::liquefiedNaturalGas());
  const std::vector<std::vector<double>> feeds{
      outside_feeds::liquefiedNaturalGasFeed(), {0.15, 0.78, 0.05, 0.02}, {0.01, 0.75, 0.16, 0.08}};
  addGrid(s, {110.0, 120.0, 130.0, 140.0, 150.0, 160.0, 170.0, 180.0, 190.0, 195.0, 200.0, 210.0},
          {100.0, 300.0, 600.0, 1000.0, 2000.0, 3000.0, 4000.0, 4500.0, 5000.0, 5500.0, 7000.0},
          feeds);
  addBoundaries(s, {115.0, 135.0, 155.0, 175.0, 190.0, 197.0, 202.0}, feeds, 50.0, 10000.0,
                {0.995, 0.9995, 0.9999, 1.0001, 1.0005, 1.005});
  return s;
}

// The gasoline cut, its stabilised product and a gassier one: from a cold tank to a hot
// stabiliser's reboiler.
MapSystem gasolineCutMethane() {
  MapSystem s = mixture_maps::mapSystem(outside_feeds::gasolineCutMethane());
  const std::vector<std::vector<double>> feeds{outside_feeds::gasolineCutMethaneFeed(),
                                               {0.005, 0.17, 0.22, 0.27, 0.2, 0.135},
                                               {0.4, 0.1, 0.13, 0.16, 0.13, 0.08}};
  addGrid(s, {250.0, 290.0, 330.0, 370.0, 410.0, 450.0, 490.0, 530.0, 570.0},
          {50.0, 150.0, 400.0, 1000.0, 2000.0, 3500.0, 5000.0, 8000.0, 12000.0}, feeds);
  addBoundaries(s, {300.0, 380.0, 450.0, 510.0}, feeds, 20.0, 15000.0,
                {0.995, 0.9995, 0.9999, 1.0001, 1.0005, 1.005});
  return s;
}

// The compression train's gas: a trace of water, the suction's saturated gas and a knockout
// drum's cut, from the interstage coolers to the discharges and the dense phase.
MapSystem carbonDioxideNitrogenWater() {
  MapSystem s = mixture_maps::mapSystem(outside_feeds::carbonDioxideNitrogenWater());
  const std::vector<double> gas{0.95, 0.05};
  const std::vector<std::vector<double>> feeds{outside_feeds::carbonDioxideNitrogenWaterFeed(),
                                               withWater(gas, 0.002), withWater(gas, 0.3),
                                               withWater({0.8, 0.2}, 0.02)};
  addGrid(s, {270.0, 285.0, 300.0, 310.0, 320.0, 340.0, 370.0, 400.0, 440.0},
          {100.0, 500.0, 1500.0, 3000.0, 5000.0, 7000.0, 8000.0, 10000.0, 15000.0, 20000.0}, feeds);
  addBoundaries(s, {275.0, 295.0, 302.0, 306.0, 310.0, 340.0}, feeds, 50.0, 25000.0,
                {0.995, 0.9995, 1.0005, 1.005});
  return s;
}

// The dense gas and a leaner and a richer variant, up to the pressures of a deep reservoir,
// where the gas and the heavy ends' liquid close into one dense phase.
MapSystem methaneNonaneDecane() {
  MapSystem s = mixture_maps::mapSystem(outside_feeds::methaneNonaneDecane());
  const std::vector<std::vector<double>> feeds{
      outside_feeds::methaneNonaneDecaneFeed(), {0.97, 0.015, 0.015}, {0.8, 0.1, 0.1}};
  addGrid(s, {250.0, 290.0, 330.0, 370.0, 410.0, 450.0, 500.0, 550.0},
          {1000.0, 5000.0, 10000.0, 15000.0, 20000.0, 25000.0, 30000.0, 40000.0, 60000.0}, feeds);
  addBoundaries(s, {280.0, 340.0, 400.0, 460.0}, feeds, 500.0, 80000.0,
                {0.995, 0.9995, 0.9999, 1.0001, 1.0005, 1.005});
  return s;
}

// The hydrogen sulphide-rich acid gas and a sourer and a gassier variant, dry and, on the wet
// set, with a trace, a saturated share and a knockout drum's cut of water: from the
// regenerator's condenser through the injection compressor's stages to the well's pressure.
MapSystem hydrogenSulphideAcidGas(bool wet) {
  MapSystem s = mixture_maps::mapSystem(wet ? outside_feeds::hydrogenSulphideAcidGasWater()
                                            : outside_feeds::hydrogenSulphideAcidGas());
  const std::vector<double> gas = outside_feeds::hydrogenSulphideAcidGasFeed();
  std::vector<std::vector<double>> feeds{gas, {0.85, 0.12, 0.03}, {0.55, 0.25, 0.2}};
  if (wet) {
    feeds = {withWater(gas, 0.001), withWater(gas, 0.02), withWater(gas, 0.3),
             withWater({0.85, 0.12, 0.03}, 0.01)};
  }
  addGrid(s, {230.0, 260.0, 290.0, 310.0, 330.0, 350.0, 365.0, 380.0, 420.0},
          {300.0, 1000.0, 2500.0, 4000.0, 6000.0, 8000.0, 9000.0, 11000.0, 15000.0, 25000.0},
          feeds);
  addBoundaries(s, {250.0, 300.0, 340.0, 360.0, 370.0}, feeds, 100.0, 30000.0,
                {0.995, 0.9995, 0.9999, 1.0001, 1.0005, 1.005});
  return s;
}

// The refinery off-gas, a leaner and a richer variant: from a cold box's chill-down to a
// reactor's effluent, and beside its dew points.
MapSystem refineryOffGas() {
  MapSystem s = mixture_maps::mapSystem(outside_feeds::refineryOffGas());
  const std::vector<std::vector<double>> feeds{outside_feeds::refineryOffGasFeed(),
                                               {0.75, 0.15, 0.05, 0.03, 0.02},
                                               {0.3, 0.3, 0.15, 0.13, 0.12}};
  addGrid(s, {130.0, 160.0, 190.0, 220.0, 250.0, 280.0, 320.0, 380.0},
          {500.0, 2000.0, 4000.0, 7000.0, 10000.0, 15000.0}, feeds);
  addBoundaries(s, {150.0, 200.0, 250.0, 290.0}, feeds, 200.0, 20000.0,
                {0.995, 0.9995, 1.0005, 1.005});
  return s;
}

// The ethylene splitter's feed and its top and bottom products, at the column's temperatures
// and about the critical point, where the pair's bubble and dew pressures lie within a few per
// cent of each other.
MapSystem ethyleneEthane() {
  MapSystem s = mixture_maps::mapSystem(outside_feeds::ethyleneEthane());
  const std::vector<std::vector<double>> feeds{outside_feeds::ethyleneEthaneFeed(),
                                               {0.004, 0.985, 0.01, 0.001},
                                               {0.0005, 0.05, 0.9, 0.0495}};
  addGrid(s, {200.0, 230.0, 250.0, 265.0, 275.0, 282.0, 286.0, 289.0, 292.0, 296.0},
          {500.0, 1000.0, 2000.0, 3000.0, 4000.0, 4600.0, 5000.0, 5400.0, 6000.0}, feeds);
  addBoundaries(s, {230.0, 260.0, 275.0, 282.0, 286.0, 288.0, 290.0}, feeds, 200.0, 7000.0,
                {0.995, 0.999, 0.9995, 1.0005, 1.001, 1.005});
  return s;
}

// The butanes and pentanes, a butane-rich and a pentane-rich variant: from a cold tank to a
// debutaniser's reboiler and about the critical point.
MapSystem butanesPentanes() {
  MapSystem s = mixture_maps::mapSystem(outside_feeds::butanesPentanes());
  const std::vector<std::vector<double>> feeds{
      outside_feeds::butanesPentanesFeed(), {0.4, 0.45, 0.08, 0.07}, {0.05, 0.1, 0.35, 0.5}};
  addGrid(s, {260.0, 300.0, 340.0, 380.0, 410.0, 425.0, 435.0, 445.0, 455.0, 480.0},
          {50.0, 150.0, 400.0, 1000.0, 2000.0, 3000.0, 3600.0, 4000.0, 5000.0}, feeds);
  addBoundaries(s, {300.0, 360.0, 400.0, 425.0, 435.0, 440.0, 445.0}, feeds, 20.0, 6000.0,
                {0.995, 0.999, 0.9995, 1.0005, 1.001, 1.005});
  return s;
}

// Propylene / propane alone, propylene-rich, equimolar and propane-rich, about the narrow band
// of two phases and its critical point.
MapSystem propylenePropanePair() {
  MapSystem s = mixture_maps::mapSystem(outside_feeds::propylenePropanePair());
  const std::vector<std::vector<double>> feeds{outside_feeds::propylenePropanePairFeed(),
                                               {0.5, 0.5}, {0.1, 0.9}};
  addGrid(s, {250.0, 290.0, 320.0, 345.0, 360.0, 364.0, 366.0, 368.0, 372.0},
          {500.0, 1000.0, 1500.0, 2000.0, 3000.0, 4000.0, 4400.0, 4600.0, 5200.0}, feeds);
  addBoundaries(s, {280.0, 320.0, 350.0, 360.0, 364.0, 366.0}, feeds, 200.0, 6000.0,
                {0.995, 0.999, 0.9995, 1.0005, 1.001, 1.005}, true);
  return s;
}

// The ammonia loop's gas at the separator, at the converter's outlet and as the purge leaves it,
// and the separator's liquid: from the chillers to the hot end of the loop at up to 30,000 kPa,
// and beside its dew and bubble points.
MapSystem ammoniaSynthesisLoop() {
  MapSystem s = mixture_maps::mapSystem(outside_feeds::ammoniaSynthesisLoop());
  const std::vector<std::vector<double>> feeds{outside_feeds::ammoniaSynthesisLoopFeed(),
                                               {0.66, 0.22, 0.02, 0.04, 0.06},
                                               {0.02, 0.005, 0.001, 0.004, 0.97}};
  addGrid(s, {250.0, 270.0, 290.0, 310.0, 340.0, 370.0, 400.0, 450.0},
          {100.0, 1000.0, 3000.0, 6000.0, 10000.0, 15000.0, 20000.0, 30000.0}, feeds);
  addBoundaries(s, {255.0, 285.0, 320.0, 380.0}, feeds, 50.0, 35000.0,
                {0.995, 0.9995, 1.0005, 1.005});
  return s;
}

// The shifted synthesis gas, dry of most of its water, saturated with it and with a knockout
// drum's cut, and a variant richer in carbon monoxide: from the chilled capture unit's cold end
// to the shift's outlet.
MapSystem shiftedSynthesisGasWater() {
  MapSystem s = mixture_maps::mapSystem(outside_feeds::shiftedSynthesisGasWater());
  const std::vector<double> gas{0.54, 0.02, 0.41, 0.03};
  const std::vector<std::vector<double>> feeds{outside_feeds::shiftedSynthesisGasWaterFeed(),
                                               withWater(gas, 0.002), withWater(gas, 0.3),
                                               withWater({0.45, 0.2, 0.3, 0.05}, 0.01)};
  addGrid(s, {220.0, 240.0, 260.0, 280.0, 300.0, 330.0, 370.0, 420.0, 500.0},
          {100.0, 1000.0, 2500.0, 4000.0, 6000.0, 9000.0, 15000.0}, feeds);
  addBoundaries(s, {225.0, 250.0, 290.0, 350.0, 420.0}, feeds, 50.0, 20000.0,
                {0.995, 0.9995, 1.0005, 1.005});
  return s;
}

// The wide-boiling condensate with water, a leaner gas and a heavier liquid: from a cold
// separator to a hot reservoir at 40,000 kPa, and beside its dew and bubble points.
MapSystem wideBoilingCondensateWater() {
  MapSystem s = mixture_maps::mapSystem(outside_feeds::wideBoilingCondensateWater());
  const std::vector<double> hydrocarbons{0.55, 0.08, 0.06, 0.06, 0.04, 0.03};
  const std::vector<std::vector<double>> feeds{
      outside_feeds::wideBoilingCondensateWaterFeed(),
      withWater({0.85, 0.06, 0.03, 0.03, 0.02, 0.01}, 0.005), withWater(hydrocarbons, 0.6),
      withWater({0.2, 0.05, 0.1, 0.25, 0.2, 0.2}, 0.05)};
  addGrid(s, {280.0, 320.0, 370.0, 420.0, 470.0, 520.0, 580.0, 650.0},
          {100.0, 1000.0, 3000.0, 7000.0, 12000.0, 20000.0, 30000.0, 40000.0}, feeds);
  addBoundaries(s, {300.0, 400.0, 500.0, 600.0}, feeds, 50.0, 50000.0,
                {0.995, 0.9995, 1.0005, 1.005});
  return s;
}

// The gas condensate Y8 of the flash literature and a leaner and a richer variant: across its
// envelope, densest near its critical point and its cricondenbar (about 250-330 K up to
// 22,000 kPa), and beside its dew and bubble points.
MapSystem gasCondensateY8() {
  MapSystem s = mixture_maps::mapSystem(outside_feeds::gasCondensateY8());
  const std::vector<double> base = outside_feeds::gasCondensateY8Feed();
  std::vector<double> lean = base, rich = base;
  for (std::size_t i = 3; i < base.size(); ++i) {
    lean[i] *= 0.8;
    rich[i] *= 1.25;
  }
  const std::vector<std::vector<double>> feeds{base, normalised(lean), normalised(rich)};
  addGrid(s, {200.0, 250.0, 265.0, 280.0, 290.0, 300.0, 310.0, 320.0, 330.0, 360.0, 400.0, 450.0},
          {1000.0, 5000.0, 10000.0, 15000.0, 18000.0, 19500.0, 20500.0, 21500.0, 22000.0,
           25000.0},
          feeds);
  addBoundaries(s, {250.0, 270.0, 290.0, 310.0, 330.0, 380.0, 430.0}, feeds, 300.0, 30000.0,
                {0.995, 0.9995, 1.0005, 1.005});
  return s;
}

// The oil MY10 of the flash literature and a variant with more methane: 450-600 K at
// 5,000-25,000 kPa, densest near its critical point (about 570 K), and beside its bubble and
// dew points.
MapSystem oilMY10() {
  MapSystem s = mixture_maps::mapSystem(outside_feeds::oilMY10());
  const std::vector<double> base = outside_feeds::oilMY10Feed();
  std::vector<double> gassy = base;
  gassy[0] += 0.1;
  const std::vector<std::vector<double>> feeds{base, normalised(gassy)};
  addGrid(s, {450.0, 500.0, 530.0, 550.0, 560.0, 565.0, 570.0, 575.0, 580.0, 590.0, 600.0},
          {5000.0, 8000.0, 11000.0, 13000.0, 15000.0, 17000.0, 19000.0, 21000.0, 25000.0}, feeds);
  addBoundaries(s, {450.0, 500.0, 540.0, 560.0, 570.0, 580.0}, feeds, 2000.0, 30000.0,
                {0.995, 0.9995, 1.0005, 1.005});
  return s;
}

// The largest difference of ln f_i between the phases of an answer, each from its own mole
// fractions (components above 1e-12 in both).
Real lnFugacitySpread(const pr_reference::PengRobinson& eos,
                      const std::vector<phase_judge::Phase>& phases) {
  Real spread = 0.0L;
  std::vector<std::vector<Real>> lnf;
  for (const phase_judge::Phase& ph : phases) {
    const std::vector<Real> lp = eos.lnPhi(ph.x);
    std::vector<Real> f(ph.x.size());
    for (std::size_t i = 0; i < f.size(); ++i) f[i] = std::log(ph.x[i]) + lp[i];
    lnf.push_back(f);
  }
  for (std::size_t k = 1; k < phases.size(); ++k) {
    for (std::size_t i = 0; i < lnf[k].size(); ++i) {
      if (phases[k].x[i] > 1e-12L && phases[0].x[i] > 1e-12L) {
        spread = std::max(spread, std::fabs(lnf[k][i] - lnf[0][i]));
      }
    }
  }
  return spread;
}

struct Counts {
  int states = 0, failed = 0, offExact = 0, judged = 0, twice = 0, tiny = 0, heavyVapour = 0,
      names = 0, vapourAcross = 0, searches = 0, searchOff = 0, searchRefused = 0, fractions = 0,
      fractionOff = 0, fractionRefused = 0, failureLines = 0;
  outside_phase_calls::Counts calls;  // VPROPS and UFLSH of each answer
};

void addCalls(outside_phase_calls::Counts& sum, const outside_phase_calls::Counts& c) {
  sum.props += c.props;
  sum.propsOff += c.propsOff;
  sum.entropyUnjudged += c.entropyUnjudged;
  sum.vectors += c.vectors;
  sum.vectorOff += c.vectorOff;
  sum.vectorNames += c.vectorNames;
  sum.vectorSearches += c.vectorSearches;
  sum.vectorSearchOff += c.vectorSearchOff;
  sum.lines += c.lines;
}

exports_test::VflashCall heardFlash(double t, double p, const std::vector<double>& z,
                                    std::string& heard) {
  exports_test::VflashCall c;
  c.type = 1;
  c.t = t;
  c.p = p * 1000.0;
  c.z = z;
  c.ncomp = static_cast<std::int32_t>(z.size());
  return mixture_maps::heardRun(c, heard);
}

// Types 3 and 9 given the enthalpy and entropy of a type-1 answer, from a start 3 % below its
// temperature, and type 12 given its vapour fraction at its pressure (a split of a vapour and a
// liquid only): the answers and what each may miss the base temperature by.
struct Searches {
  bool asked = false;
  exports_test::VflashCall enthalpy, entropy, fraction;
  double baseT = 0.0, allowedH = 0.0, allowedS = 0.0;  // K
  bool fractionAsked = false;
  std::string heard;  // the answers of these calls after a line telling of a failed flash
};

constexpr double kFractionTolerance = 1e-6;
// An answer is held to the exact split only where that split converged to this in ln f: near a
// critical point the split's Newton steps may stop short (exact_split.hpp), and amounts 0.02
// from a split left 3.6e-7 apart told nothing of the answer.
constexpr long double kExactConverged = 1e-13L;

Searches searchesFrom(const MapState& st, const exports_test::VflashCall& base) {
  Searches out;
  if (base.ierr != 0) return out;
  out.asked = true;
  out.baseT = base.tOut;
  // The value given is made of the answer's single-precision words: the state it names lies
  // up to their rounding over the value's slope in T from the base state.
  const exports_test::VflashCall beside =
      heardFlash(base.tOut * (1.0 + 1e-5), st.p, st.z, out.heard);
  for (const std::int32_t type : {3, 9}) {
    const double given = type == 3 ? base.enthalpy() : base.entropy();
    const double allowed = exports_test::searchedStateAllowance(base, beside, type == 9);
    exports_test::VflashCall q;
    q.type = type;
    q.z = st.z;
    q.ncomp = static_cast<std::int32_t>(st.z.size());
    q.p = st.p * 1000.0;
    q.t = base.tOut * 0.97;
    (type == 3 ? q.h : q.s) = given;
    mixture_maps::heardRun(q, out.heard);
    (type == 3 ? out.enthalpy : out.entropy) = q;
    (type == 3 ? out.allowedH : out.allowedS) = allowed;
  }
  // Type 12 costs the sweep most of its time: VENDRAKOL_OUTSIDE_SWEEP_NO_FRACTIONS leaves it out.
  const bool fractions = std::getenv("VENDRAKOL_OUTSIDE_SWEEP_NO_FRACTIONS") == nullptr;
  if (fractions && base.fv > 0.0 && base.fl > 0.0 && base.fw == 0.0) {
    out.fractionAsked = true;
    out.fraction.type = 12;
    out.fraction.z = st.z;
    out.fraction.ncomp = static_cast<std::int32_t>(st.z.size());
    out.fraction.p = st.p * 1000.0;
    out.fraction.t = st.t;
    out.fraction.vfrac = base.fv;
    out.fraction.tol = kFractionTolerance;
    mixture_maps::heardRun(out.fraction, out.heard);
  }
  return out;
}

// Holds the searches S of the state ST of the system SYS: types 3 and 9 back at the base
// temperature; type 12 at the fraction asked within its tolerance, its answer balanced and
// stable on the equation and within 1e-6 of the exact split at the state it names (the
// free-water set's: the fraction and balance only). FAULT writes a line.
template <class Fault>
void judgeSearches(const MapSystem& sys, const MapState& st, const Searches& s, bool freeWater,
                   Counts& c, Fault fault) {
  if (!s.asked) return;
  if (!s.heard.empty()) {
    ++c.failureLines;
    fault("printed lines out of place:" + s.heard);
  }
  for (const auto* q : {&s.enthalpy, &s.entropy}) {
    ++c.searches;
    const double allowed = q == &s.enthalpy ? s.allowedH : s.allowedS;
    std::ostringstream o;
    o << std::setprecision(10) << "type " << q->type << " from " << q->t;
    if (q->ierr != 0) {
      ++c.searchRefused;
      fault(o.str() + " refused " + std::to_string(q->ierr));
    } else if (std::fabs(q->tOut - s.baseT) > allowed) {
      ++c.searchOff;
      o << " returns " << q->tOut << " K for " << s.baseT << " (off by " << q->tOut / s.baseT - 1.0
        << ", allowed " << allowed / s.baseT << "; V " << q->fv << " L " << q->fl << " W " << q->fw
        << ")";
      fault(o.str());
    }
  }
  if (!s.fractionAsked) return;
  ++c.fractions;
  const exports_test::VflashCall& f = s.fraction;
  std::ostringstream o;
  o << std::setprecision(10) << "type 12 at " << st.p << " kPa for " << f.vfrac;
  if (f.ierr != 0) {
    ++c.fractionRefused;
    fault(o.str() + " refused " + std::to_string(f.ierr));
    return;
  }
  o << ": " << f.tOut << " K V " << f.fv << " L " << f.fl << " W " << f.fw;
  std::string why;
  if (std::fabs(f.fv - f.vfrac) > kFractionTolerance) why += " the fraction missed;";
  const MapState met = mixture_maps::vflashStateMet(st, f);
  const pr_reference::PengRobinson eos = mixture_maps::equationOf(sys, met);
  const std::vector<Real> feed(met.z.begin(), met.z.end());
  const std::vector<phase_judge::Phase> phases = mixture_maps::answerPhases(f);
  if (!freeWater) {
    const phase_judge::Verdict v = phase_judge::judge(eos, feed, phases);
    if (!v.stable() || !v.balanced(1e-6L)) why += " judge: " + v.faults(1e-6L) + ";";
    const pr_reference::Phases truth = pr_reference::equilibrium(eos, feed);
    const exact_split::Split exact = exact_split::exactSplit(eos, feed, truth);
    if (!exact.beta.empty() && !(exact.residual < kExactConverged)) {
      why += " exact split unconverged (ln f " + std::to_string(double(exact.residual)) + ");";
    } else if (!exact.beta.empty()) {
      const Real d = exact_split::amountsApart(phases, exact);
      if (d > 1e-6L) {
        std::ostringstream e;
        e << " off the exact split by " << static_cast<double>(d) << " (exact";
        for (const Real b : exact.beta) e << " " << static_cast<double>(b);
        e << ");";
        why += e.str();
      }
    }
  } else {
    const Real worst = phase_judge::balanceOff(feed, phases);
    if (worst > 1e-6L) why += " balance off by " + std::to_string(double(worst)) + ";";
  }
  if (!why.empty()) {
    ++c.fractionOff;
    fault(o.str() + " |" + why);
  }
}

// The word (V, L, W) holding the phase of the exact split nearest each answer phase.
struct Word {
  char word;
  std::vector<Real> x;
  Real amount;
};

std::vector<Word> wordsOf(const exports_test::VflashCall& c) {
  std::vector<Word> out;
  if (c.fv > 0.0) out.push_back({'V', {c.y.begin(), c.y.end()}, c.fv});
  if (c.fl > 0.0) out.push_back({'L', {c.x.begin(), c.x.end()}, c.fl});
  if (c.fw > 0.0) out.push_back({'W', {c.w.begin(), c.w.end()}, c.fw});
  return out;
}

std::string stateText(const MapSystem& s, const MapState& st) {
  std::ostringstream o;
  o << std::setprecision(10) << s.name << " " << st.t << " K " << st.p << " kPa z";
  for (const double v : st.z) o << " " << v;
  return o.str();
}

std::string answerText(const exports_test::VflashCall& c) {
  std::ostringstream o;
  o << std::setprecision(8) << "ierr " << c.ierr << " V " << c.fv << " L " << c.fl << " W " << c.fw;
  return o.str();
}

// Every system of the sweep, each with whether its feeds hold water.
std::vector<std::pair<MapSystem, bool>> everySystem() {
  return {{naturalGasWater(), true},
          {carbonDioxidePropaneHeptane(), false},
          {sourOilWater(), true},
          {ethaneHeptane(), false},
          {denseMethaneGas(), false},
          {nitrogenRichGas(), false},
          {naturalGasLiquid(), false},
          {carbonDioxidePropaneDecaneWater(), true},
          {hydrogenMethaneHeptane(), false},
          {richSourGas(), false},
          {richSourGasWater(), true},
          {blackOil(), false},
          {carbonDioxideEthanePropane(), false},
          {lightEndsBenzeneWater(), true},
          {nitrogenLeanGasOctane(), false},
          {liquefiedPetroleumGas(), false},
          {carbonDioxideFlood(), true},
          {carbonDioxideStorage(false), false},
          {carbonDioxideStorage(true), true},
          {richGasCondensate(), false},
          {acidGasWater(), true},
          {propylenePropane(), false},
          {heavyOilNitrogen(), false},
          {leanPipelineGas(), false},
          {carbonDioxideEthaneWater(), true},
          {sourLightOilWater(), true},
          {crackedGas(), false},
          {liquefiedNaturalGas(), false},
          {gasolineCutMethane(), false},
          {carbonDioxideNitrogenWater(), true},
          {methaneNonaneDecane(), false},
          {hydrogenSulphideAcidGas(false), false},
          {hydrogenSulphideAcidGas(true), true},
          {refineryOffGas(), false},
          {ethyleneEthane(), false},
          {butanesPentanes(), false},
          {propylenePropanePair(), false},
          {ammoniaSynthesisLoop(), false},
          {shiftedSynthesisGasWater(), true},
          {wideBoilingCondensateWater(), true},
          {gasCondensateY8(), false},
          {oilMY10(), false}};
}

class OutsideSweep : public ::testing::Test {
 protected:
  void sweep(const MapSystem& s, bool water, std::ostream& out,
             std::map<std::string, Counts>& sums) {
    const std::vector<Route> routes = routesFor(water);
    std::vector<std::vector<exports_test::VflashCall>> answers(routes.size());
    std::vector<std::vector<Searches>> searches(routes.size());
    std::vector<std::vector<std::string>> heard(routes.size());
    std::vector<std::vector<outside_phase_calls::Report>> calls(routes.size());
    const bool phaseCalls = std::getenv("VENDRAKOL_OUTSIDE_SWEEP_NO_PHASE_CALLS") == nullptr;
    for (std::size_t r = 0; r < routes.size(); ++r) {
      fixtures::ProblemDescription d = exports_test::routedProblem(
          "sweep", s.components, s.kij, s.states[0].t, s.states[0].p, s.states[0].z,
          {routes[r].liquidLiquid, routes[r].switch41, routes[r].switch45});
      if (routes[r].freeWater) {
        exports_test::decantFreeWater(d, static_cast<std::int32_t>(s.components.size()));
      }
      // Transport methods, for VPROPS' first words.
      for (std::size_t slot = 12; slot <= 16; ++slot) d.methodSets[0].codes[slot - 1] = 2;
      testing_support::TempDir dir;
      fixtures::buildProblem(dir.path(), d);
      ASSERT_EQ(exports_test::openThroughExport(dir, "sweep"), 0);
      for (const MapState& st : s.states) {
        heard[r].emplace_back();
        answers[r].push_back(heardFlash(st.t, st.p, st.z, heard[r].back()));
        searches[r].push_back(searchesFrom(st, answers[r].back()));
        const Searches& q = searches[r].back();
        calls[r].push_back(phaseCalls ? outside_phase_calls::phaseCalls(
                                            s, st, answers[r].back(), routes[r].freeWater,
                                            q.asked && q.entropy.ierr == 0, q.allowedS)
                                      : outside_phase_calls::Report{});
      }
      PACLOS();
    }
    for (std::size_t k = 0; k < s.states.size(); ++k) {
      // Judged at the state the flash met (VFLASH holds T, P and the feed in single-precision
      // words): near a critical point that rounding alone moves the amounts by over 1e-6.
      MapState st = s.states[k];
      for (std::size_t r = 0; r < routes.size(); ++r) {
        if (answers[r][k].ierr == 0) {
          st = mixture_maps::vflashStateMet(s.states[k], answers[r][k]);
          break;
        }
      }
      const pr_reference::PengRobinson eos = mixture_maps::equationOf(s, st);
      const std::vector<Real> feed(st.z.begin(), st.z.end());
      const pr_reference::Phases truth = pr_reference::equilibrium(eos, feed);
      const exact_split::Split exact = exact_split::exactSplit(eos, feed, truth);
      const std::string where = stateText(s, st);
      // Per set (equation, free water): the word of each exact phase, the single phase's word.
      std::map<int, std::string> firstNames;
      std::map<int, std::string> firstRoute;
      std::map<int, std::size_t> firstIndex;
      int firstVapour = -1;  // whether the first answer of the equation's sets holds a vapour
      for (std::size_t r = 0; r < routes.size(); ++r) {
        Counts& c = sums[s.name + " | " + routes[r].name];
        ++c.states;
        const exports_test::VflashCall& a = answers[r][k];
        if (!heard[r][k].empty()) {
          ++c.failureLines;
          out << where << " | " << routes[r].name << ": printed lines out of place:" << heard[r][k]
              << "\n";
        }
        if (a.ierr != 0) {
          ++c.failed;
          std::ostringstream o;
          o << where << " | " << routes[r].name << ": refused " << a.ierr << " | equation's "
            << truth.beta.size() << " phases, Z";
          for (const Real e : truth.z) o << " " << static_cast<double>(e);
          o << ", amounts";
          for (const Real b : truth.beta) o << " " << static_cast<double>(b);
          out << o.str() << "\n";
          continue;
        }
        const std::vector<Word> words = wordsOf(a);
        std::vector<phase_judge::Phase> phases;
        for (const Word& w : words) phases.push_back({w.amount, w.x});
        const auto fault = [&](int& n, const std::string& what) {
          ++n;
          out << where << " | " << routes[r].name << ": " << what << " | " << answerText(a) << " | "
              << phase_judge::describe(phases) << "\n";
        };
        for (std::size_t i = 0; i < words.size(); ++i) {
          if (words[i].amount < 1e-10L) fault(c.tiny, "a phase below 1e-10");
          for (std::size_t j = i + 1; j < words.size(); ++j) {
            if (exact_split::apart(words[i].x, words[j].x) < 1e-4L)
              fault(c.twice, "one phase twice");
          }
        }
        if (!routes[r].freeWater) {
          const phase_judge::Verdict v = phase_judge::judge(eos, feed, phases);
          if (!v.stable() || !v.balanced(1e-6L)) fault(c.judged, "judge: " + v.faults(1e-6L));
          if (!exact.beta.empty() && !(exact.residual < kExactConverged)) {
            fault(c.offExact, "exact split unconverged, ln f " +
                                  std::to_string(double(exact.residual)) + " apart");
          } else if (!exact.beta.empty()) {
            const Real d = exact_split::amountsApart(phases, exact);
            if (d > 1e-6L) {
              std::ostringstream o;
              o << "off the exact split by " << static_cast<double>(d) << " (exact";
              for (const Real b : exact.beta) o << " " << static_cast<double>(b);
              o << ")";
              o << ", answer's ln f apart " << double(lnFugacitySpread(eos, phases));
              fault(c.offExact, o.str());
            }
          }
        } else {
          // Free water: the balance only.
          Real worst = 0.0L;
          for (std::size_t i = 0; i < feed.size(); ++i) {
            Real sum = 0.0L;
            for (const Word& w : words) sum += w.amount * w.x[i];
            worst = std::max(worst, std::fabs(sum - feed[i]));
          }
          if (worst > 1e-6L) fault(c.judged, "balance off by " + std::to_string(double(worst)));
        }
        // Of a vapour and a liquid, the vapour the lighter.
        if (a.fv > 0.0 && a.fl > 0.0 && a.fw == 0.0 &&
            mixture_maps::massOverZ(s, eos, {a.y.begin(), a.y.end()}) >
                mixture_maps::massOverZ(s, eos, {a.x.begin(), a.x.end()})) {
          fault(c.heavyVapour, "the vapour is the denser");
        }
        // Names: the words in order, each phase tagged by the exact phase nearest it.
        std::string names;
        for (const Word& w : words) {
          std::size_t nearest = 0;
          for (std::size_t e = 1; e < exact.x.size(); ++e) {
            if (exact_split::apart(w.x, exact.x[e]) < exact_split::apart(w.x, exact.x[nearest]))
              nearest = e;
          }
          names += std::string(1, w.word) + (words.size() > 1 ? std::to_string(nearest) : "");
        }
        const int set = routes[r].freeWater ? 1 : 0;
        // The free-water set's answers against the equation's: a vapour in both or in neither.
        if (set == 0 && firstVapour < 0) firstVapour = a.fv > 0.0 ? 1 : 0;
        if (set == 1 && firstVapour >= 0 && (a.fv > 0.0 ? 1 : 0) != firstVapour) {
          fault(c.vapourAcross, std::string("a vapour where the equation's sets answer ") +
                                    (firstVapour == 1 ? "with one" : "without"));
        }
        if (!firstNames.count(set)) {
          firstNames[set] = names;
          firstRoute[set] = routes[r].name;
          firstIndex[set] = r;
        } else if (firstNames[set] != names && words.size() == 1) {
          fault(c.names,
                "named " + names + " where " + firstRoute[set] + " names " + firstNames[set] +
                    " (" + answerText(answers[firstIndex[set]][k]) +
                    "; the rule calls the first phase " +
                    (mixture_maps::vapourByTheRule(eos, words[0].x) ? "vapour" : "liquid") + ")");
        } else if (firstNames[set] != names && firstNames[set].size() == names.size()) {
          fault(c.names,
                "named " + names + " where " + firstRoute[set] + " names " + firstNames[set]);
        }
        judgeSearches(s, st, searches[r][k], routes[r].freeWater, c, [&](const std::string& what) {
          out << where << " | " << routes[r].name << ": " << what << "\n";
        });
        addCalls(c.calls, calls[r][k].c);
        for (const std::string& f : calls[r][k].faults) {
          out << where << " | " << routes[r].name << ": " << f << " | " << answerText(a) << "\n";
        }
      }
    }
  }
};

TEST_F(OutsideSweep, EveryRouteAgainstTheEquation) {
  const char* file = std::getenv("VENDRAKOL_OUTSIDE_SWEEP");
  if (file == nullptr) GTEST_SKIP() << "VENDRAKOL_OUTSIDE_SWEEP names the report file";
  testing_support::StopThrows stop;
  std::ofstream out(file);
  std::map<std::string, Counts> sums;
  const std::vector<std::pair<MapSystem, bool>> systems = everySystem();
  const char* only = std::getenv("VENDRAKOL_OUTSIDE_SWEEP_ONLY");
  for (const auto& [s, water] : systems) {
    if (only != nullptr && std::string(only).find(s.name) == std::string::npos) continue;
    out << "# " << s.name << ": " << s.states.size() << " states\n" << std::flush;
    sweep(s, water, out, sums);
    out << std::flush;
  }
  out << "\n"
      << std::left << std::setw(34) << "system | route" << std::right << std::setw(7) << "states"
      << std::setw(7) << "failed" << std::setw(9) << "offExact" << std::setw(7) << "judged"
      << std::setw(6) << "twice" << std::setw(5) << "tiny" << std::setw(6) << "heavy"
      << std::setw(6) << "names" << std::setw(6) << "fwVap" << std::setw(6) << "s39" << std::setw(7)
      << "s39off" << std::setw(7) << "s39ref" << std::setw(6) << "t12" << std::setw(7) << "t12off"
      << std::setw(7) << "t12ref" << std::setw(7) << "failLn" << std::setw(6) << "prop"
      << std::setw(7) << "propOf" << std::setw(6) << "sUnj" << std::setw(6) << "ufl"
      << std::setw(7) << "uflOf" << std::setw(7) << "uflNm" << std::setw(6) << "u39"
      << std::setw(7) << "u39off" << std::setw(7) << "pcLn\n";
  for (const auto& [key, c] : sums) {
    out << std::left << std::setw(34) << key << std::right << std::setw(7) << c.states
        << std::setw(7) << c.failed << std::setw(9) << c.offExact << std::setw(7) << c.judged
        << std::setw(6) << c.twice << std::setw(5) << c.tiny << std::setw(6) << c.heavyVapour
        << std::setw(6) << c.names << std::setw(6) << c.vapourAcross << std::setw(6) << c.searches
        << std::setw(7) << c.searchOff << std::setw(7) << c.searchRefused << std::setw(6)
        << c.fractions << std::setw(7) << c.fractionOff << std::setw(7) << c.fractionRefused
        << std::setw(7) << c.failureLines << std::setw(6) << c.calls.props << std::setw(7)
        << c.calls.propsOff << std::setw(6) << c.calls.entropyUnjudged << std::setw(6)
        << c.calls.vectors << std::setw(7) << c.calls.vectorOff
        << std::setw(7) << c.calls.vectorNames << std::setw(6) << c.calls.vectorSearches
        << std::setw(7) << c.calls.vectorSearchOff << std::setw(7) << c.calls.lines << "\n";
  }
}

// One state of a system on every route, for reading a fault the sweep reported:
// VENDRAKOL_OUTSIDE_STATE="name|T K|P kPa|z1 z2 ..." (the name as the sweep prints it) prints
// each route's answer with its printed lines, and the equation's phases with their Z and the
// rule's name. It builds every system's states first (their boundaries on the tests' equation),
// a minute or two before the state is flashed.
TEST_F(OutsideSweep, OneStateOnEveryRoute) {
  const char* spec = std::getenv("VENDRAKOL_OUTSIDE_STATE");
  if (spec == nullptr) GTEST_SKIP() << "VENDRAKOL_OUTSIDE_STATE names the state";
  testing_support::StopThrows stop;
  std::string text(spec);
  std::replace(text.begin(), text.end(), '|', '\n');
  std::istringstream in(text);
  std::string name, line;
  std::getline(in, name);
  MapState st;
  std::getline(in, line);
  st.t = std::stod(line);
  std::getline(in, line);
  st.p = std::stod(line);
  std::getline(in, line);
  std::istringstream zs(line);
  for (double v; zs >> v;) st.z.push_back(v);
  for (auto& [sys, water] : everySystem()) {
    if (sys.name != name) continue;
    const pr_reference::PengRobinson eos = mixture_maps::equationOf(sys, st);
    const std::vector<Real> feed(st.z.begin(), st.z.end());
    const pr_reference::Phases truth = pr_reference::equilibrium(eos, feed);
    std::cout << std::setprecision(9) << "equation:";
    for (std::size_t k = 0; k < truth.beta.size(); ++k) {
      std::cout << " [" << static_cast<double>(truth.beta[k]) << " Z "
                << static_cast<double>(truth.z[k]) << " "
                << (mixture_maps::vapourByTheRule(eos, truth.x[k]) ? "vapour" : "liquid") << " (";
      for (const Real x : truth.x[k]) std::cout << " " << static_cast<double>(x);
      std::cout << " )]";
    }
    std::cout << "\n";
    for (const Route& r : routesFor(water)) {
      fixtures::ProblemDescription d = exports_test::routedProblem(
          "sweep", sys.components, sys.kij, st.t, st.p, st.z,
          {r.liquidLiquid, r.switch41, r.switch45});
      if (r.freeWater) {
        exports_test::decantFreeWater(d, static_cast<std::int32_t>(sys.components.size()));
      }
      testing_support::TempDir dir;
      fixtures::buildProblem(dir.path(), d);
      ASSERT_EQ(exports_test::openThroughExport(dir, "sweep"), 0);
      std::string heard;
      const exports_test::VflashCall a = heardFlash(st.t, st.p, st.z, heard);
      std::vector<phase_judge::Phase> phases;
      for (const Word& w : wordsOf(a)) phases.push_back({w.amount, w.x});
      std::cout << r.name << ": " << answerText(a) << " | " << phase_judge::describe(phases)
                << heard << "\n";
      PACLOS();
    }
  }
}

}  // namespace outside_sweep
}  // namespace
