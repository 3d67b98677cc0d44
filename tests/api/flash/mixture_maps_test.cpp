// State maps of mixtures the other flash tests do not use, through the exports as a host calls
// them: every state on every route the diagnostic switches reach (switch 41 = 0, 2, 3, a
// negative value, its thousands digit alone and with 2, and switch 45; with and without a
// liquid-liquid code in the set) through VFLASH, and through UFLSH on the stream vector of
// the same feed (single precision). Each answer of status 0 is judged by the tests' own
// long-double tangent-plane minimisation: per map and route the test counts the failures,
// the single phases returned for a feed that splits, the answers of two or more phases that
// lack one, the answers off the component balance (1e-6 of the feed; 2e-6 on the default
// route; 1e-5 for UFLSH's single-precision vectors), the answers whose phases are not at
// equilibrium with each other, and the states whose answer moves when the map is called again
// in the reverse order on the same open problem.
//
// The maps: carbon dioxide / propane / water; nitrogen / methane / n-octane; methane /
// hydrogen sulphide / water at high water cuts; propane / n-pentane / water either side of
// the hydrocarbons' phase boundary near their critical region; a ten-component gas condensate
// with water either side of its boundaries at its highest temperatures; carbon dioxide /
// ethane across its azeotrope; a rich gas either side of its boundaries near its critical
// point; feeds holding components at 1e-8 and nearly pure feeds. Pair coefficients are chosen
// values of the size such pairs take: the judgement is the equilibrium condition of the
// test's own equation with the same coefficients, which holds whatever they are.
//
// The maps run here are small; VENDRAKOL_STATE_MAPS=full in the environment runs the long
// ones (minutes), as tools/state_maps.sh --mixtures does. CountsPerRoute holds every route
// that checks its answers to no single phase of a feed that splits and no phase missing on the
// small maps, every route to answers that do not depend on the calls before them (within 1e-6
// when the map is called again backwards, bit for bit against the same call first after the
// problem is opened afresh), every failure to a failure status, and every checked route to no
// refusal where another checked route of the same set answers the judge's equilibrium.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "exact_split.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

using mixture_maps::MapAnswer;
using mixture_maps::MapRoute;
using mixture_maps::MapState;
using mixture_maps::MapSystem;

using mixture_maps::fullMaps;
using mixture_maps::ternaryGrid;

std::vector<fixtures::ComponentSpec> components(const std::vector<std::string>& names) {
  std::vector<fixtures::ComponentSpec> out;
  for (const std::string& n : names) out.push_back(fixtures::publishedComponent(n));
  return out;
}

// Every T, P and feed of the grids into S.
void addGrid(MapSystem& s, const std::vector<double>& ts, const std::vector<double>& ps,
             const std::vector<std::vector<double>>& feeds) {
  for (const double t : ts) {
    for (const double p : ps) {
      for (const std::vector<double>& z : feeds) s.states.push_back({t, p, z});
    }
  }
}

// States of the feed Z at T either side of each pressure between LO and HI where the test's own
// equilibrium gains or loses a phase (0.2 % and 1 % away), and between two such pressures; the
// scan for them takes SCAN steps.
void addBoundaryStates(MapSystem& s, double t, const std::vector<double>& z, double lo,
                       double hi, int scan = 16) {
  const std::vector<double> bounds = mixture_maps::boundaryPressures(s, t, z, lo, hi, scan);
  for (std::size_t k = 0; k < bounds.size(); ++k) {
    for (const double f : {0.99, 0.998, 1.002, 1.01}) s.states.push_back({t, bounds[k] * f, z});
    if (k + 1 < bounds.size()) s.states.push_back({t, std::sqrt(bounds[k] * bounds[k + 1]), z});
  }
}

MapSystem carbonDioxidePropaneWater() {
  MapSystem s = mixture_maps::mapSystem(fluid_systems::carbonDioxidePropaneWater());
  if (fullMaps()) {
    addGrid(s, {240, 260, 280, 300, 330}, {500, 1500, 4000, 7000, 12000}, ternaryGrid(8));
  } else {
    addGrid(s, {260, 300}, {2000, 7000}, ternaryGrid(4));
  }
  return s;
}

MapSystem nitrogenMethaneOctane() {
  MapSystem s = mixture_maps::mapSystem(fluid_systems::nitrogenMethaneOctane());
  if (fullMaps()) {
    addGrid(s, {150, 200, 260, 330, 420}, {1000, 5000, 12000, 25000, 40000}, ternaryGrid(8));
  } else {
    addGrid(s, {200, 350}, {5000, 25000}, ternaryGrid(4));
  }
  return s;
}

MapSystem methaneHydrogenSulphideWater() {
  MapSystem s{"C1/H2S/H2O", components({"METHANE", "HYDROGEN SULFIDE", "WATER"}),
              {0.08, 0.5, 0.04}, {}};
  std::vector<std::vector<double>> feeds;
  const std::vector<double> waters = fullMaps() ? std::vector<double>{0.8, 0.9, 0.97, 0.995}
                                                       : std::vector<double>{0.9, 0.98};
  const std::vector<double> shares = fullMaps() ? std::vector<double>{0.1, 0.3, 0.6, 0.9}
                                                       : std::vector<double>{0.2, 0.8};
  for (const double w : waters) {
    for (const double h2s : shares) feeds.push_back({(1.0 - w) * (1.0 - h2s), (1.0 - w) * h2s, w});
  }
  if (fullMaps()) {
    addGrid(s, {280, 300, 330, 370, 420}, {1000, 3000, 6000, 10000, 20000}, feeds);
  } else {
    addGrid(s, {300, 350}, {3000, 10000}, feeds);
  }
  return s;
}

MapSystem propanePentaneWater() {
  MapSystem s{"C3/nC5/H2O", components({"PROPANE", "N-PENTANE", "WATER"}), {0.0, 0.5, 0.5}, {}};
  const std::vector<double> ts = fullMaps() ? std::vector<double>{400, 415, 425, 435, 445}
                                                   : std::vector<double>{425};
  const std::vector<double> waters = fullMaps() ? std::vector<double>{0.02, 0.1, 0.4}
                                                       : std::vector<double>{0.1};
  for (const double t : ts) {
    for (const double w : waters) {
      for (const double c3 : {0.3, 0.5, 0.7}) {
        addBoundaryStates(s, t, {(1.0 - w) * c3, (1.0 - w) * (1.0 - c3), w}, 1000.0, 8000.0);
      }
    }
  }
  return s;
}

// A gas condensate with water: N2, CO2, C1, C2, C3, nC4, nC5, nC7, nC10, water; water 0.5
// with the rest, carbon dioxide 0.12 and nitrogen 0.03 with the hydrocarbons.
MapSystem condensateWithWater() {
  MapSystem s{"condensate",
              components({"NITROGEN", "CARBON DIOXIDE", "METHANE", "ETHANE", "PROPANE",
                          "N-BUTANE", "N-PENTANE", "N-HEPTANE", "N-DECANE", "WATER"}),
              mixture_maps::packedPairs(10,
                    [](std::size_t i, std::size_t j) {
                      if (i == 9) return 0.5;
                      if (j == 1) return 0.12;
                      if (j == 0 && i >= 2) return 0.03;
                      return 0.0;
                    }),
              {}};
  const std::vector<double> dry{0.005, 0.02, 0.70, 0.08, 0.05, 0.03, 0.02, 0.04, 0.035};
  const auto withWater = [&](double w) {
    std::vector<double> z;
    double sum = 0.0;
    for (const double e : dry) sum += e;
    for (const double e : dry) z.push_back(e * (1.0 - w) / sum);
    z.push_back(w);
    return z;
  };
  const std::vector<double> ts = fullMaps()
                                     ? std::vector<double>{380, 400, 420, 430, 440, 450, 460}
                                     : std::vector<double>{430};
  const std::vector<double> waters = fullMaps() ? std::vector<double>{0.002, 0.02, 0.1}
                                                       : std::vector<double>{0.02};
  for (const double t : ts) {
    for (const double w : waters) addBoundaryStates(s, t, withWater(w), 1000.0, 30000.0);
  }
  return s;
}

MapSystem carbonDioxideEthane() {
  MapSystem s = mixture_maps::mapSystem(fluid_systems::carbonDioxideEthane());
  const std::vector<double> ts = fullMaps() ? std::vector<double>{220, 240, 260, 275, 285}
                                                   : std::vector<double>{250};
  const std::vector<double> co2s =
      fullMaps() ? std::vector<double>{0.2, 0.4, 0.55, 0.62, 0.66, 0.7, 0.74, 0.8, 0.9}
                        : std::vector<double>{0.6, 0.7, 0.8};
  for (const double t : ts) {
    for (const double x : co2s) addBoundaryStates(s, t, {x, 1.0 - x}, 300.0, 8000.0, 400);
  }
  return s;
}

MapSystem richGas() {
  MapSystem s{"rich gas",
              components({"METHANE", "ETHANE", "PROPANE", "N-BUTANE", "N-PENTANE", "N-HEXANE"}),
              mixture_maps::packedPairs(6, [](std::size_t, std::size_t) { return 0.0; }),
              {}};
  const std::vector<double> z{0.62, 0.12, 0.10, 0.08, 0.05, 0.03};
  const std::vector<double> ts = fullMaps()
                                     ? std::vector<double>{250, 270, 285, 295, 300, 305, 315, 330}
                                     : std::vector<double>{295};
  for (const double t : ts) addBoundaryStates(s, t, z, 1000.0, 20000.0, 60);
  return s;
}

// Feeds with components at 1e-8, and nearly pure feeds.
MapSystem traceComponents() {
  MapSystem s = mixture_maps::mapSystem(fluid_systems::traceFeedSystem());
  const std::vector<std::vector<double>> feeds{
      {0.5, 0.2, 0.3 - 2e-8, 1e-8, 1e-8},      {0.5 - 1e-8, 0.2, 0.2, 0.1, 1e-8},
      {1.0 - 4e-6, 1e-6, 1e-6, 1e-6, 1e-6},    {1e-8, 1e-8, 1.0 - 3e-8, 1e-8, 0.0},
      {1e-8, 1e-8, 1e-8, 1e-8, 1.0 - 4e-8},    {2e-6, 0.0, 1e-6, 0.0, 1.0 - 3e-6},
      {0.3, 1e-8, 0.3, 1e-8, 0.4 - 2e-8},
  };
  if (fullMaps()) {
    addGrid(s, {200, 300, 370, 450}, {300, 2000, 8000, 20000}, feeds);
  } else {
    addGrid(s, {300, 450}, {2000, 8000}, feeds);
  }
  return s;
}

// States of the nearly pure feed Z at T at its saturation pressure between LO and HI (where the
// test's own equilibrium turns from liquid to vapour) and 1e-4 to 1 % either side of it. (The
// flash's equation and the test's place pure water's saturation pressure 1e-5 apart, at 450 K
// 928.946 and 928.937 kPa: closer to it, they may rightly differ.)
void addSaturationStates(MapSystem& s, double t, const std::vector<double>& z, double lo,
                         double hi) {
  for (const double p : mixture_maps::boundaryPressures(s, t, z, lo, hi, 200, true)) {
    for (const double f : {0.99, 0.999, 0.9999, 1.0, 1.0001, 1.001, 1.01}) {
      s.states.push_back({t, p * f, z});
    }
  }
}

// Nearly pure propane and nearly pure water either side of their boundaries, where the
// two-phase band is narrow: up to the critical region.
MapSystem nearlyPurePropane() {
  MapSystem s{"near C3", components({"ETHANE", "PROPANE", "N-BUTANE"}), {0.0, 0.0, 0.0}, {}};
  const std::vector<double> ts = fullMaps() ? std::vector<double>{230, 280, 320, 350, 365}
                                                   : std::vector<double>{300};
  for (const double t : ts) {
    for (const std::vector<double>& z : {std::vector<double>{1e-6, 1.0 - 2e-6, 1e-6},
                                         std::vector<double>{0.0005, 0.999, 0.0005}}) {
      addSaturationStates(s, t, z, 50.0, 6000.0);
    }
  }
  return s;
}

MapSystem nearlyPureWater() {
  MapSystem s{"near H2O", components({"METHANE", "CARBON DIOXIDE", "WATER"}), {0.1, 0.5, 0.2},
              {}};
  const std::vector<double> ts = fullMaps() ? std::vector<double>{380, 450, 520, 600, 640}
                                                   : std::vector<double>{450};
  for (const double t : ts) {
    for (const std::vector<double>& z : {std::vector<double>{1e-4, 1e-4, 0.9998},
                                         std::vector<double>{1e-8, 1e-8, 1.0 - 2e-8}}) {
      addBoundaryStates(s, t, z, 20.0, 30000.0, 400);
    }
    addSaturationStates(s, t, {1e-4, 1e-4, 0.9998}, 20.0, 30000.0);
  }
  return s;
}

// Water with traces of propane and of n-octane, which it barely dissolves: k 0.5 of water with
// either hydrocarbon, none between them. No map of its own: its states are single cases.
MapSystem propaneOctaneWater() {
  return {"C3/nC8/H2O", components({"PROPANE", "N-OCTANE", "WATER"}), {0.0, 0.5, 0.5}, {}};
}

struct MapCounts {
  int states = 0, failed = 0, single = 0, missing = 0, unbalanced = 0, apart = 0, order = 0;
  // Refusals where another checked route of the same set returns an answer the judge accepts.
  int refuted = 0;
  // States whose answer in the map differs from the answer of the same call first after the
  // problem is opened afresh (every fifth state).
  int fresh = 0;
};

// The largest balance error a route's answers may carry: 2e-6 of the feed on the default
// route, 1e-5 in UFLSH's single-precision vectors, else 1e-6.
phase_judge::Real balanceTolerance(const MapRoute& r) {
  if (r.vector) return 1e-5L;
  return r.held ? 1e-6L : 2e-6L;
}

std::string stateText(const MapSystem& s, const MapRoute& r, const MapState& st) {
  std::ostringstream o;
  o << s.name << ", " << r.name << ", " << st.t << " K, " << st.p << " kPa, z";
  for (const double e : st.z) o << " " << e;
  return o.str();
}

std::vector<MapSystem> allMaps() {
  return {carbonDioxidePropaneWater(), nitrogenMethaneOctane(), methaneHydrogenSulphideWater(),
          propanePentaneWater(),       condensateWithWater(),   carbonDioxideEthane(),
          richGas(),                   traceComponents(),       nearlyPurePropane(),
          nearlyPureWater()};
}

class MixtureMaps : public ::testing::Test {
 protected:
  void open(const MapSystem& s, const MapRoute& r, const MapState& first) {
    PACLOS();
    dir_ = std::make_unique<testing_support::TempDir>();
    fixtures::buildProblem(dir_->path(), exports_test::routedProblem(
                                             "mixture", s.components, s.kij, first.t, first.p,
                                             first.z, {r.liquidLiquid, r.switch41, r.switch45}));
    ASSERT_EQ(exports_test::openThroughExport(*dir_, "mixture"), 0);
  }
  void TearDown() override { PACLOS(); }

  // Every state of S through route R, then again in the reverse order; a line per wrong answer.
  MapCounts run(const MapSystem& s, const MapRoute& r) {
    MapCounts c;
    if (s.states.empty()) {
      ADD_FAILURE() << s.name << ": no states";
      return c;
    }
    open(s, r, s.states.front());
    std::vector<MapAnswer> answers;
    outcome_ = {r.name, r.liquidLiquid ? 1 : 0, r.held, {}, {}};
    for (const MapState& st : s.states) {
      ++c.states;
      answers.push_back(mixture_maps::flashOnRoute(st, r));
      const MapAnswer& a = answers.back();
      outcome_.status.push_back(a.ierr);
      outcome_.accepted.push_back(false);
      if (a.ierr != 0) {
        EXPECT_LT(r.vector ? -a.ierr : a.ierr, 0)
            << stateText(s, r, st) << ": a failure carries a failure status";
        ++c.failed;
        continue;
      }
      const phase_judge::Verdict v = mixture_maps::judgeAnswer(s, a);
      // A single phase below its own tangent plane anywhere is a feed that splits, also where
      // the phase it lacks lies near it (a nearly pure feed at its saturation).
      const bool single = v.singlePhaseOfUnstableFeed() || (v.phases == 1 && v.unconverged());
      const bool missing = !single && v.lacksPhase();
      const bool unbalanced = !v.balanced(balanceTolerance(r));
      const bool wrong = single || missing || unbalanced || (r.held && v.unconverged());
      outcome_.accepted.back() = v.stable() && !unbalanced;
      c.single += single ? 1 : 0;
      c.missing += missing ? 1 : 0;
      c.unbalanced += unbalanced ? 1 : 0;
      c.apart += v.unconverged() ? 1 : 0;
      if (wrong) {
        std::cout << "  " << stateText(s, r, st) << ": " << v.faults(balanceTolerance(r))
                  << "least distance anywhere " << static_cast<double>(v.anywhere) << "; "
                  << phase_judge::describe(a.phases) << "\n";
      }
    }
    for (std::size_t k = s.states.size(); k-- > 0;) {
      const double apart =
          mixture_maps::answersApart(answers[k], mixture_maps::flashOnRoute(s.states[k], r));
      if (apart > 1e-6) {
        ++c.order;
        std::cout << "  " << stateText(s, r, s.states[k])
                  << ": called again in the reverse order, the answer moves by " << apart << "\n";
      }
    }
    for (std::size_t k = 0; k < s.states.size(); k += 5) {
      PACLOS();
      EXPECT_EQ(exports_test::openThroughExport(*dir_, "mixture"), 0);
      const double apart =
          mixture_maps::answersApart(answers[k], mixture_maps::flashOnRoute(s.states[k], r));
      if (apart > 0.0) {
        ++c.fresh;
        std::cout << "  " << stateText(s, r, s.states[k])
                  << ": first after the problem is opened afresh, the answer moves by " << apart
                  << "\n";
      }
    }
    return c;
  }

  testing_support::StopThrows stop_;
  std::unique_ptr<testing_support::TempDir> dir_;
  mixture_maps::RouteAnswers outcome_;  // the last run's statuses and verdicts
};

// The refusals a checked route makes on the small maps where another checked route of the same
// set answers the judge's equilibrium, at most, per route and status with the reason: none
// today. (The default flash's K-value loop beside water under the compare mode and the positive
// flash, the Gibbs flash on water holding traces, and a second liquid where another route
// answered a split the judge accepts were allowed 18 refusals in 7 rows that no route makes
// any more.)
const std::vector<mixture_maps::RefusalAllowance> kRefusalAllowances{};

// The maps on every route: the table of counts. The small maps hold every checked route to no
// single phase of a feed that splits and no phase missing, and to no refusal where another
// checked route of the same set answers the judge's equilibrium (beyond kRefusalAllowances): a
// route refuses only where its set's other routes refuse or answer wrongly too. Every checked
// route answers some state of the maps. The long maps are printed for the record.
TEST_F(MixtureMaps, CountsPerRoute) {
  const bool hold = !fullMaps();
  std::cout << std::left << std::setw(12) << "map" << std::setw(18) << "route" << std::right
            << std::setw(7) << "states" << std::setw(7) << "failed" << std::setw(7) << "single"
            << std::setw(8) << "missing" << std::setw(11) << "unbalanced" << std::setw(6)
            << "apart" << std::setw(6) << "order" << std::setw(6) << "fresh" << std::setw(8)
            << "refuted" << "\n";
  const std::vector<MapRoute>& routes = mixture_maps::mapRoutes();
  std::vector<std::vector<std::int32_t>> refuted(routes.size());
  std::vector<int> failed(routes.size(), 0), states(routes.size(), 0);
  for (const MapSystem& s : allMaps()) {
    std::vector<MapCounts> counts;
    std::vector<mixture_maps::RouteAnswers> outcomes;
    for (const MapRoute& r : routes) {
      counts.push_back(run(s, r));
      outcomes.push_back(outcome_);
    }
    const std::vector<std::vector<std::size_t>> refusals =
        mixture_maps::refusedWhereAnotherAnswers(outcomes);
    for (std::size_t k = 0; k < routes.size(); ++k) {
      const MapRoute& r = routes[k];
      MapCounts& c = counts[k];
      c.refuted = static_cast<int>(refusals[k].size());
      for (const std::size_t i : refusals[k]) {
        refuted[k].push_back(outcomes[k].status[i]);
        std::cout << "  " << stateText(s, r, s.states[i]) << ": refused " << outcomes[k].status[i]
                  << " where another route of the set answers the judge's equilibrium\n";
      }
      std::cout << std::left << std::setw(12) << s.name << std::setw(18) << r.name << std::right
                << std::setw(7) << c.states << std::setw(7) << c.failed << std::setw(7)
                << c.single << std::setw(8) << c.missing << std::setw(11) << c.unbalanced
                << std::setw(6) << c.apart << std::setw(6) << c.order << std::setw(6) << c.fresh
                << std::setw(8) << c.refuted << std::endl;
      EXPECT_EQ(c.order, 0) << s.name << ", " << r.name << ": answers that depend on the calls "
                            << "before them";
      EXPECT_EQ(c.fresh, 0) << s.name << ", " << r.name << ": answers that differ from the "
                            << "same call on the problem opened afresh";
      failed[k] += c.failed;
      states[k] += c.states;
      if (hold && r.held) {
        EXPECT_EQ(c.single, 0) << s.name << ", " << r.name << ": single phases of a feed that splits";
        EXPECT_EQ(c.missing, 0) << s.name << ", " << r.name << ": answers lacking a phase";
      }
    }
  }
  std::vector<std::string> names;
  for (std::size_t k = 0; k < routes.size(); ++k) {
    names.push_back(routes[k].name);
    if (routes[k].held) {
      EXPECT_LT(failed[k], states[k]) << routes[k].name << ": refuses every state";
    }
  }
  if (hold) mixture_maps::expectRefusalsAllowed(names, refuted, kRefusalAllowances);
}

// States of the long maps whose answers were once wrong under status 0, each on the routes it
// was met on: a phase on its equation's wrong root (the propane-rich liquid returned on the
// vapour root, beside the water), a split or three phases converged short of their
// equilibrium (the default flash's answer in compare mode and after a failed three-phase
// flash), phases that sum to one only within 1e-6, a trace phase of
// 1e-8 off equilibrium with the water, a single phase that lost the traces which form it, or
// (the water beside 1e-6 of a decane-rich liquid, settled by the router's check from FLASHT's
// split) a third phase of FLASHT's own fraction put back beside the settled two liquids.
// Each answer is now the judge's equilibrium, or refused with the status of a second liquid
// the set cannot represent (-110; 10 from UFLSH) where the set names no liquid-liquid code.
TEST_F(MixtureMaps, AnswersOffEquilibriumSettledOrRefused) {
  struct Case {
    const char* system;
    const char* route;
    MapState state;
    std::int32_t status;  // 0: an answer the judge finds right
  };
  const MapState rootState{260.0, 1500.0, {0.125, 0.25, 0.625}};
  const MapState hot{450.0, 8000.0, {1e-8, 1e-8, 1e-8, 1e-8, 1.0 - 4e-8}};
  const MapState cool{370.0, 2000.0, {1e-8, 1e-8, 1e-8, 1e-8, 1.0 - 4e-8}};
  const std::vector<double> decaneTrace{2e-6, 0.0, 1e-6, 0.0, 1.0 - 3e-6};
  const MapState hotTrace{450.0, 8000.0, decaneTrace};
  const MapState hotTraceDense{450.0, 20000.0, decaneTrace};
  const MapState coolTraceDense{370.0, 20000.0, decaneTrace};
  const MapState methaneTrace{200.0, 8000.0, {1.0 - 4e-6, 1e-6, 1e-6, 1e-6, 1e-6}};
  const MapState methaneTraceLow{200.0, 2000.0, methaneTrace.z};
  const auto octaneTrace = [](double octane) {
    return MapState{400.0, 3000.0, {0.0, octane, 1.0 - octane}};
  };
  const std::vector<Case> cases{
      {"CO2/C3/H2O", "41=2 no LL", rootState, -110},
      {"CO2/C3/H2O", "41=1000 no LL", rootState, -110},
      {"CO2/C3/H2O", "UFLSH 41=2 no LL", rootState, 10},
      {"CO2/C3/H2O", "41=1000 no LL", {260.0, 2000.0, {0.25, 0.25, 0.5}}, -110},
      {"traces", "41=1000 no LL", hot, -110},
      {"traces", "41=1002", hot, 0},
      {"traces", "41=2 no LL", cool, -110},
      {"traces", "41=1000 no LL", cool, -110},
      {"traces", "UFLSH 41=2 no LL", cool, 10},
      {"traces", "41=1002", cool, 0},
      {"N2/C1/nC8", "41=3", {200.0, 12000.0, {0.75, 0.125, 0.125}}, 0},
      {"traces", "41=2", hotTrace, 0},
      {"traces", "41=-1", hotTrace, 0},
      {"traces", "41=3", hotTrace, 0},
      {"traces", "41=1002", hotTrace, 0},
      {"traces", "UFLSH 41=2", hotTrace, 0},
      {"traces", "41=2", hotTraceDense, 0},
      {"traces", "41=-1", hotTraceDense, 0},
      {"traces", "41=3", hotTraceDense, 0},
      {"traces", "41=1002", hotTraceDense, 0},
      {"traces", "UFLSH 41=2", hotTraceDense, 0},
      {"traces", "41=2", coolTraceDense, 0},
      {"traces", "41=-1", coolTraceDense, 0},
      {"traces", "UFLSH 41=2", coolTraceDense, 0},
      // Nearly pure methane where about 1e-6 of nearly pure water separates: the water phase,
      // below the fraction the flash's bookkeeping once cleared, is kept on a checked route.
      {"traces", "41=2", methaneTrace, 0},
      {"traces", "41=-1", methaneTrace, 0},
      {"traces", "UFLSH 41=2", methaneTrace, 0},
      // Answers whose exported phases once missed the balance by 1.2e-6 to 1.8e-6.
      {"N2/C1/nC8", "41=2", {200.0, 1000.0, {0.625, 0.125, 0.25}}, 0},
      {"N2/C1/nC8", "41=-1", {200.0, 1000.0, {0.625, 0.125, 0.25}}, 0},
      {"C1/H2S/H2O", "41=2 no LL", {370.0, 20000.0, {0.14, 0.06, 0.8}}, 0},
      // The default flash's answers the router once passed on unconverged. A vapour beside
      // water holding 1e-10 of propane, the balance 1e-7 off: the split's start for its
      // convergence put a negative amount of propane in the water (ln f 3.5e-4 and 5.5e-4
      // apart, judged -2.8e-4 and -5.5e-4). A split whose fraction stopped short of its
      // K-values: each phase summed to 1 only within 1e-6, and normalised they missed the
      // balance by 1.0002e-6. Three phases, never converged before the check: a propane-rich
      // vapour beside two liquids (judged -1.2e-4), and nearly pure methane beside 1e-6 of a
      // decane-rich liquid and of water (-6.3e-4, -1.1e-4).
      {"CO2/C3/H2O", "41=3", {330.0, 1500.0, {0.125, 0.25, 0.625}}, 0},
      {"CO2/C3/H2O", "41=3", {330.0, 12000.0, {0.25, 0.25, 0.5}}, 0},
      {"N2/C1/nC8", "41=3", {260.0, 12000.0, {0.25, 0.25, 0.5}}, 0},
      {"C3/nC5/H2O", "41=3", {415.0, 3165.55, {0.27, 0.63, 0.1}}, 0},
      {"traces", "41=2", methaneTraceLow, 0},
      {"traces", "41=3", methaneTraceLow, 0},
      {"traces", "41=-1", methaneTraceLow, 0},
      {"traces", "UFLSH 41=2", methaneTraceLow, 0},
      {"traces", "41=1002", {200.0, 300.0, methaneTrace.z}, 0},
      // Water holding 1e-10 to 1e-9 of n-octane at 400 K, 3000 kPa splits off an
      // n-octane-rich liquid of about that share of the feed. Its mole fractions, formed as
      // the amounts over its tiny share, once summed to 1.0216 at 1e-10 (UFLSH returned it,
      // its amounts 2 % above its rate; VFLASH refused it), 1.006 at 6e-10 and 1.003 at 1e-9.
      // The same share off by as much refused the split from 5e-11 to 3e-10.
      {"C3/nC8/H2O", "41=2", octaneTrace(2e-11), 0},
      {"C3/nC8/H2O", "45=1", octaneTrace(2e-11), 0},
      {"C3/nC8/H2O", "41=2", octaneTrace(5e-11), 0},
      {"C3/nC8/H2O", "45=1", octaneTrace(2e-10), 0},
      {"C3/nC8/H2O", "41=2", octaneTrace(1e-10), 0},
      {"C3/nC8/H2O", "UFLSH 41=2", octaneTrace(1e-10), 0},
      {"C3/nC8/H2O", "41=2", octaneTrace(6e-10), 0},
      {"C3/nC8/H2O", "41=-1", octaneTrace(6e-10), 0},
      {"C3/nC8/H2O", "41=3", octaneTrace(6e-10), 0},
      {"C3/nC8/H2O", "41=1002", octaneTrace(6e-10), 0},
      {"C3/nC8/H2O", "UFLSH 41=2", octaneTrace(6e-10), 0},
      {"C3/nC8/H2O", "41=-1", octaneTrace(1e-9), 0},
      {"C3/nC8/H2O", "45=1", octaneTrace(1e-9), 0},
      {"C3/nC8/H2O", "UFLSH 41=2", octaneTrace(1e-9), 0},
      {"C3/nC8/H2O", "41=2 no LL", octaneTrace(1e-9), -110},
      // Water with 5.6e-8 of propane and n-octane below its solubility (8.06e-18 here): one
      // liquid. The Gibbs flash raises a feed's traces below 1e-12 to 1e-12 for its stability
      // test, which failed on the raised feed; its last start then judged the raised feed,
      // which splits, rather than the caller's, and refused the state (-101).
      {"C3/nC8/H2O", "45=1", {400.0, 3000.0, {5.6e-8, 8e-18, 1.0 - 5.6e-8}}, 0},
      {"C3/nC8/H2O", "45=1", {400.0, 3000.0, {5.6e-8, 1e-18, 1.0 - 5.6e-8}}, 0},
      {"C3/nC8/H2O", "41=1002", {400.0, 3000.0, {5.6e-8, 8e-18, 1.0 - 5.6e-8}}, 0},
      // A liquid of a fluid that boils over 6 kPa (near the azeotrope of ethane and carbon
      // dioxide) just below its bubble point, 790.78 kPa: 36 % and 14 % vapour. Switch 45
      // answered it as one liquid: the stability test and the check took every trial that
      // ran towards the vapour, which lies close beside the liquid, for the trivial solution.
      {"C2/CO2/C3", "45=1", {220.0, 785.0, {0.3, 0.69, 0.01}}, 0},
      {"C2/CO2/C3", "45=1", {220.0, 789.0, {0.3, 0.69, 0.01}}, 0},
      {"C2/CO2/C3", "45=1 no LL", {220.0, 789.0, {0.3, 0.69, 0.01}}, 0},
  };
  std::vector<MapSystem> systems = allMaps();
  systems.push_back(propaneOctaneWater());
  // Ethane, carbon dioxide, propane; k 0.13 of carbon dioxide with each hydrocarbon.
  systems.push_back({"C2/CO2/C3", {}, {0.13, 0.0, 0.13}, {}});
  for (const char* name : {"ETHANE", "CARBON DIOXIDE", "PROPANE"}) {
    systems.back().components.push_back(fixtures::publishedComponent(name));
  }
  for (const Case& k : cases) {
    const auto s = std::find_if(systems.begin(), systems.end(),
                                [&](const MapSystem& e) { return e.name == k.system; });
    ASSERT_NE(s, systems.end()) << k.system;
    const auto& routes = mixture_maps::mapRoutes();
    const auto r = std::find_if(routes.begin(), routes.end(),
                                [&](const MapRoute& e) { return e.name == std::string(k.route); });
    ASSERT_NE(r, routes.end()) << k.route;
    SCOPED_TRACE(stateText(*s, *r, k.state));
    open(*s, *r, k.state);
    const MapAnswer a = mixture_maps::flashOnRoute(k.state, *r);
    EXPECT_EQ(a.ierr, k.status);
    if (a.ierr != 0 || k.status != 0) continue;
    const phase_judge::Verdict v = mixture_maps::judgeAnswer(*s, a);
    EXPECT_EQ(v.faults(balanceTolerance(*r)), "") << phase_judge::describe(a.phases);
    // The phases are the whole feed: their amounts sum to one.
    phase_judge::Real total = 0.0L;
    for (const phase_judge::Phase& ph : a.phases) total += ph.amount;
    EXPECT_LE(std::fabs(total - 1.0L), balanceTolerance(*r)) << phase_judge::describe(a.phases);
    // Each phase is a fluid: its mole fractions sum to one, however small its share (the
    // judge tests each phase normalised, and a trace phase hardly moves the balance).
    for (const phase_judge::Phase& ph : a.phases) {
      phase_judge::Real sum = 0.0L;
      for (const phase_judge::Real x : ph.x) sum += x;
      EXPECT_LE(std::fabs(sum - 1.0L), balanceTolerance(*r)) << phase_judge::describe(a.phases);
    }
  }
}

}  // namespace

namespace {

// A nearly pure feed at its saturation splits into a vapour and a liquid that differ from the
// feed by less than 1e-3 in every mole fraction, the liquid on the equation's other root: the
// Gibbs flash's check once took every trial bound for that liquid for the feed (all vapour
// under status 0). Each route answers the exact split at the state the flash met (the
// single-precision state of the stream vector: within the narrow band, its rounding moves
// the shares by some 1e-3), within 1e-6 in every amount and mole fraction. With 1e-6 of
// ethane and of n-butane the other root's phase lies 3e-8 below the feed's plane, above the
// trials' proof of instability (1e-7), and every route answered one vapour where a liquid of
// 0.0013 (230 K) and 0.005 (280 K) stands beside it; the split started on the other root
// from the feed finds it. Two more ways it was lost: a liquid of 6.8e-6 (280 K) or 1.1e-5
// (350 K) of the 0.0005 feed lowers the Gibbs energy by only 8.5e-14 and 2e-14 RT a mole,
// which the split's rounding cut-off refused though the liquid lies 2.5e-8 below the feed's
// plane (41 = 3 and 45 = 1; at 350 K every route); and at 350 K the 1e-6 feed's vapour and
// liquid hold the same mole fractions within 6e-7, which the stream vector's state (UFLSH)
// took for one phase. The tests' own equilibrium misses that last split too (its trials
// start from no phase on the feed's other root): there the exact split starts from the
// answer's phases, and the judge holds that the split is the stable one.
TEST_F(MixtureMaps, NearlyPureFeedAtSaturationSplits) {
  const MapSystem s = nearlyPurePropane();
  const std::vector<double> fiveTenThousandths{0.0005, 0.999, 0.0005};
  const std::vector<double> millionths{1e-6, 1.0 - 2e-6, 1e-6};
  const std::vector<MapState> states{{300.0, 998.187, fiveTenThousandths},
                                     {320.0, 1604.61, fiveTenThousandths},
                                     {280.0, 580.141109131746, fiveTenThousandths},
                                     {350.0, 2968.19003868842, fiveTenThousandths},
                                     {230.0, 97.2472977464, millionths},
                                     {280.0, 580.786863868, millionths},
                                     {350.0, 2969.15237876008, millionths}};
  for (const char* name : {"45=1", "45=1 no LL", "41=2", "41=2 no LL", "41=3", "UFLSH 41=2",
                           "UFLSH 41=2 no LL"}) {
    const auto& routes = mixture_maps::mapRoutes();
    const auto r = std::find_if(routes.begin(), routes.end(),
                                [&](const MapRoute& e) { return std::string(e.name) == name; });
    ASSERT_NE(r, routes.end()) << name;
    for (const MapState& st : states) {
      SCOPED_TRACE(stateText(s, *r, st));
      open(s, *r, st);
      MapAnswer a = mixture_maps::flashOnRoute(st, *r);
      if (!r->vector) {
        const exports_test::VflashCall c = exports_test::vflash(1, st.t, st.p, st.z);
        a = {c.ierr, mixture_maps::vflashStateMet(st, c), mixture_maps::answerPhases(c)};
      }
      ASSERT_EQ(a.ierr, 0);
      const pr_reference::PengRobinson eos = mixture_maps::equationOf(s, a.flashed);
      const std::vector<phase_judge::Real> z(a.flashed.z.begin(), a.flashed.z.end());
      const phase_judge::Verdict v = mixture_maps::judgeAnswer(s, a);
      EXPECT_EQ(v.faults(balanceTolerance(*r)), "") << phase_judge::describe(a.phases);
      EXPECT_FALSE(v.missesNearSplit()) << "a phase lies " << static_cast<double>(v.near)
                                        << " below the answer's plane";
      // The exact split from the test's own equilibrium, or from the answer where that finds
      // no split; a split of the answer's own making must be below the feed as one phase. (The
      // stream vector's state of the 0.0005 feed at 280 K lies just outside the band: one
      // phase, and no trial finds one beside it.)
      pr_reference::Phases start = pr_reference::equilibrium(eos, z);
      if (start.beta.size() == 1 && a.phases.size() == 1) continue;
      ASSERT_EQ(a.phases.size(), 2U) << phase_judge::describe(a.phases);
      if (start.beta.size() == 1) {
        start = {};
        for (const phase_judge::Phase& ph : a.phases) {
          start.beta.push_back(ph.amount);
          start.x.push_back(ph.x);
          start.z.push_back(0.0L);
        }
      }
      const exact_split::Split e = exact_split::exactSplit(eos, z, start);
      ASSERT_EQ(e.beta.size(), 2U) << "the exact split from " << phase_judge::describe(a.phases);
      EXPECT_LT(e.residual, 1e-14L);
      std::vector<phase_judge::Phase> exact;
      for (std::size_t k = 0; k < 2; ++k) exact.push_back({e.beta[k], e.x[k]});
      EXPECT_LT(phase_judge::judge(eos, z, exact).aboveFeed, 0.0L) << phase_judge::describe(exact);
      EXPECT_LE(exact_split::amountsApart(a.phases, e), 1e-6L)
          << phase_judge::describe(a.phases) << "; exact " << phase_judge::describe(exact);
      for (const phase_judge::Phase& ph : a.phases) {
        const phase_judge::Real nearest =
            std::min(exact_split::apart(ph.x, e.x[0]), exact_split::apart(ph.x, e.x[1]));
        EXPECT_LE(nearest, 1e-6L) << phase_judge::describe(a.phases);
      }
    }
  }
}

}  // namespace



