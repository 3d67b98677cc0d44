// State maps through VFLASH, as a host gets them: every state of a map on every route the
// diagnostic switches reach (switch 41 = 0, 2 with and without a liquid-liquid code, 3 and
// 1000, and switch 45), fallbacks included, each answer of status 0 judged by the tests' own
// long-double tangent-plane minimisation (support/phase_judge.hpp). Per route the test counts
// the states, the failures, the single phases returned for a feed that splits, the answers of
// two or more phases that lack one, the answers whose component balance is off by more than
// 1e-6 of the feed (and the vectors' rounding), those whose phases are not at equilibrium with
// each other, and the states whose answer moves when the map is called again in the reverse
// order.
//
// The maps: a wet gas of nine components (nitrogen to n-decane and water, pair coefficients
// 0.5 between water and the rest and 0.12 between carbon dioxide and the hydrocarbons) on a
// grid and either side of its phase boundaries; methane / carbon dioxide / hydrogen sulphide
// at 150-240 K; carbon dioxide / n-hexadecane; nitrogen / methane / ethane at 120 K; water /
// methane / n-decane; and the states where hosts met wrong answers under status 0 (the first
// states of each map, and the binaries after them). The maps run here are the short ones;
// VENDRAKOL_STATE_MAPS=full in the environment runs the long maps (thousands of states:
// minutes), as tools/state_maps.sh does.
//
// StateMapsThroughTheRouter.CountsPerRoute prints the figures and holds that a failure
// carries a failure status, and every route but the default one (which tests no stability by
// design) to no single phase for a feed that splits and no phase missing, and the three-phase
// and Gibbs flashes to no split of a vapour and a liquid that they label the other way round
// (the vapour of one the liquid of the other), and every checked route to no refusal where
// another checked route of the same set answers the judge's equilibrium (none on the short
// maps, the long ones' bounded per route with the reason).
// EveryCheckedRouteAnswersAnEquilibrium holds every route to the balance as well
// (tools/state_maps.sh --hold runs it on the long maps), and AnswersThatMissedTheBalance holds
// the states whose answers once missed it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "thermo/pure/pure_test_support.hpp"
#include "vendrakol.h"

namespace {

using phase_judge::Real;

using exports_test::hexadecane;
using mixture_maps::boundaryPressures;
using mixture_maps::fullMaps;
using mixture_maps::MapState;
using mixture_maps::MapSystem;
using mixture_maps::ternaryGrid;

// A route: the switches that reach it, whether the set names its equation for the
// liquid-liquid K-values too, and whether the route is held to stability (the default route
// tests none by design: it is counted, not held).
struct MapRoute {
  const char* name;
  std::int32_t switch41, switch45;
  bool liquidLiquid, held;
};
// The three-phase flash's route and the Gibbs flash's in kMapRoutes.
constexpr std::size_t kThreePhaseRoute = 2, kGibbsRoute = 6;
const std::vector<MapRoute> kMapRoutes{
    {"41=0", 0, 0, true, false}, {"41=0 no LL code", 0, 0, false, false},
    {"41=2", 2, 0, true, true},  {"41=2 no LL code", 2, 0, false, true},
    {"41=3", 3, 0, true, true},  {"41=1000", 1000, 0, false, true},
    {"45=1", 0, 1, true, true},
};

// The balance an answer is held to as a host receives it: the 1e-6 of the feed to which every
// route balances its answer, and the rounding of the answer's phase fraction and mole
// fraction to single precision, each by up to half a unit in its last place (2^-24 of it):
// answers balanced to 0.99e-6 show 1.00e-6 to 1.04e-6 in the vectors.
constexpr Real kHostBalance = 1e-6L + 2.0L * 0x1p-24L;

// Per route: states, failures, single phases of a feed that splits, answers of two or more
// phases lacking one, answers off the balance by more than kHostBalance, and answers whose
// phases are not at equilibrium with each other (a distance below -1e-4 near a phase of the
// answer).
struct MapCounts {
  int states = 0, failed = 0, single = 0, missing = 0, unbalanced = 0, apart = 0;
  // States whose answer moves (its status, or a phase amount or fraction by more than 1e-6)
  // when the map is called again in the reverse order on the same open problem.
  int order = 0;
  // Refusals (a failure status) where another checked route of the same set returns an answer
  // the judge accepts.
  int refuted = 0;
};

// How far apart two answers of one state are: the largest difference of a phase amount or
// fraction, infinite when their statuses differ.
double answersApart(const exports_test::VflashCall& a, const exports_test::VflashCall& b) {
  if (a.ierr != b.ierr) return std::numeric_limits<double>::infinity();
  if (a.ierr != 0) return 0.0;
  double apart = std::max({std::fabs(a.fv - b.fv), std::fabs(a.fl - b.fl), std::fabs(a.fw - b.fw)});
  for (std::size_t i = 0; i < a.y.size(); ++i) {
    apart = std::max({apart, std::fabs(a.y[i] - b.y[i]), std::fabs(a.x[i] - b.x[i]),
                      std::fabs(a.w[i] - b.w[i])});
  }
  return apart;
}

// The phases a host gets from an answer: vapour, liquid and water, those with an amount.
std::vector<phase_judge::Phase> phasesOf(const exports_test::VflashCall& a) {
  std::vector<phase_judge::Phase> phases;
  if (a.fv > 0.0) phases.push_back({a.fv, {a.y.begin(), a.y.end()}});
  if (a.fl > 0.0) phases.push_back({a.fl, {a.x.begin(), a.x.end()}});
  if (a.fw > 0.0) phases.push_back({a.fw, {a.w.begin(), a.w.end()}});
  return phases;
}

std::vector<fixtures::ComponentSpec> published(const std::vector<std::string>& names) {
  std::vector<fixtures::ComponentSpec> out;
  for (const std::string& n : names) out.push_back(fixtures::publishedComponent(n));
  return out;
}


// The wet gas's feed: N2, CO2, C1, C2, C3, nC4, nC6, nC10 in the gas's own ratios, and the
// share WATER of water (the gas's own 0.02316 by default).
std::vector<double> wetGasWithWater(double water = 0.02316) {
  const std::vector<double> gas{0.03357, 0.02819, 0.7585,  0.07934, 0.02636,
                                0.01079, 0.01983, 0.02022, 0.02316};
  const std::size_t n = gas.size();
  std::vector<double> z = gas;
  for (std::size_t i = 0; i + 1 < n; ++i) z[i] *= (1.0 - water) / (1.0 - gas[n - 1]);
  z[n - 1] = water;
  return z;
}

// The wet gas: N2, CO2, C1, C2, C3, nC4, nC6, nC10, water.
MapSystem wetGas() {
  MapSystem s = mixture_maps::wetGasSystem();
  s.states.push_back({262.677, 18865.1, wetGasWithWater()});
  // A coarse grid, and states 0.2 % and 1 % either side of each pressure where the test's own
  // equilibrium gains or loses a phase.
  std::vector<double> ts{250.0, 262.677, 280.0, 300.0};
  std::vector<double> ps{2000.0, 8000.0, 15000.0, 18865.1, 22000.0};
  std::vector<double> waters{0.002, 0.02316, 0.1};
  std::vector<double> boundaryTs{262.677}, boundaryWaters{0.02316};
  if (fullMaps()) {
    ts = {240.0, 262.677, 280.0, 300.0, 340.0};
    ps = {1000.0, 4000.0, 8000.0, 12000.0, 16000.0, 18865.1, 22000.0};
    waters = {0.0005, 0.002, 0.02316, 0.1, 0.3};
    boundaryTs = {240.0, 250.0, 262.677, 270.0, 280.0, 290.0, 300.0, 320.0, 340.0, 360.0};
    boundaryWaters = {0.0005, 0.002, 0.01, 0.02316, 0.05, 0.1, 0.3, 0.6};
  }
  for (const double t : ts) {
    for (const double p : ps) {
      for (const double water : waters) s.states.push_back({t, p, wetGasWithWater(water)});
    }
  }
  for (const double t : boundaryTs) {
    for (const double water : boundaryWaters) {
      const std::vector<double> z = wetGasWithWater(water);
      for (const double p : boundaryPressures(s, t, z, 500.0, 30000.0)) {
        for (const double f : {0.99, 0.998, 1.002, 1.01}) s.states.push_back({t, p * f, z});
      }
    }
  }
  return s;
}

MapSystem acidGas() {
  MapSystem s =
      mixture_maps::mapSystem(fluid_systems::acidGas(), {{150.0, 10000.0, {0.1, 0.5, 0.4}},
                                                         {150.0, 1000.0, {0.3, 0.5, 0.2}},
                                                         {150.0, 1000.0, {0.3, 0.4, 0.3}},
                                                         {175.0, 2500.0, {0.2, 0.2, 0.6}},
                                                         {210.0, 6000.0, {0.5, 0.2, 0.3}},
                                                         {230.0, 6000.0, {0.5, 0.2, 0.3}}});
  const std::vector<double> ts =
      fullMaps() ? std::vector<double>{150, 160, 175, 190, 200, 210, 220, 230, 240}
                 : std::vector<double>{150, 190, 230};
  const std::vector<double> ps =
      fullMaps() ? std::vector<double>{500, 1000, 2000, 2500, 4000, 6000, 8000, 10000}
                 : std::vector<double>{1000, 4000, 8000};
  for (const double t : ts) {
    for (const double p : ps) {
      for (const std::vector<double>& z : ternaryGrid(fullMaps() ? 10 : 5))
        s.states.push_back({t, p, z});
    }
  }
  return s;
}

MapSystem carbonDioxideHexadecane() {
  // First, splits the three-phase flash labelled the other way round than the Gibbs flash
  // (the hexadecane-rich liquid, of the larger compressibility factor, as the vapour).
  MapSystem s = mixture_maps::mapSystem(
      fluid_systems::carbonDioxideHexadecane(),
      {{320.0, 10000.0, {0.9, 0.1}}, {350.0, 15000.0, {0.8, 0.2}}, {400.0, 20000.0, {0.9, 0.1}}});
  const std::vector<double> ts =
      fullMaps() ? std::vector<double>{280, 300, 320, 350, 400} : std::vector<double>{300};
  const std::vector<double> ps = fullMaps()
                                     ? std::vector<double>{4000, 6000, 8000, 10000, 15000, 20000}
                                     : std::vector<double>{8000, 15000};
  for (const double t : ts) {
    for (const double p : ps) {
      for (const double co2 : {0.3, 0.5, 0.7, 0.8, 0.9, 0.95, 0.98}) {
        s.states.push_back({t, p, {co2, 1.0 - co2}});
      }
    }
  }
  return s;
}

MapSystem nitrogenMethaneEthane() {
  MapSystem s = mixture_maps::mapSystem(fluid_systems::nitrogenMethaneEthane());
  const std::vector<double> ps = fullMaps()
                                     ? std::vector<double>{500, 1000, 2000, 3000, 4000, 5000, 6000}
                                     : std::vector<double>{3000};
  for (const double p : ps) {
    for (const std::vector<double>& z : ternaryGrid(fullMaps() ? 10 : 5)) {
      s.states.push_back({120.0, p, z});
    }
    s.states.push_back({120.0, p, {0.5, 1e-6, 0.5 - 1e-6}});
  }
  return s;
}

MapSystem waterMethaneDecane() {
  MapSystem s = mixture_maps::mapSystem(
      fluid_systems::reordered(fluid_systems::methaneDecaneWater(), {2, 0, 1}, "H2O/C1/nC10"));
  const std::vector<double> ts = fullMaps() ? std::vector<double>{300, 330, 360, 400, 440, 480}
                                            : std::vector<double>{300, 400};
  const std::vector<double> ps = fullMaps()
                                     ? std::vector<double>{500, 2000, 5000, 10000, 15000, 20000}
                                     : std::vector<double>{2000, 15000};
  for (const double t : ts) {
    for (const double p : ps) {
      for (const std::vector<double>& z : ternaryGrid(fullMaps() ? 10 : 5))
        s.states.push_back({t, p, z});
    }
  }
  return s;
}

// The binaries and the ternary the default route answered off its equation's equilibrium.
MapSystem defaultRouteSeeds(int which) {
  if (which == 0) {
    MapSystem s{"N2/C2", published({"NITROGEN", "ETHANE"}), {0.0}, {}};
    for (int k = 1; k < 20; ++k) s.states.push_back({120.0, 3000.0, {k / 20.0, 1.0 - k / 20.0}});
    return s;
  }
  if (which == 1) {
    MapSystem s{"CO2/H2O", published({"CARBON DIOXIDE", "WATER"}), {0.5}, {}};
    for (int k = 1; k < 20; ++k) s.states.push_back({290.0, 10000.0, {k / 20.0, 1.0 - k / 20.0}});
    return s;
  }
  return mixture_maps::mapSystem(fluid_systems::methaneHexaneWater(),
                                 {{315.0, 12000.0, {0.24, 0.06, 0.70}}});
}

class StateMapsThroughTheRouter : public ::testing::Test {
 protected:
  void open(const MapSystem& s, const MapRoute& r) {
    PACLOS();
    dir_ = std::make_unique<testing_support::TempDir>();
    const fixtures::ProblemDescription d = exports_test::routedProblem(
        "maps", s.components, s.kij, s.states[0].t, s.states[0].p, s.states[0].z,
        {r.liquidLiquid, r.switch41, r.switch45});
    fixtures::buildProblem(dir_->path(), d);
    ASSERT_EQ(exports_test::openThroughExport(*dir_, "maps"), 0);
    components_.clear();
    for (const fixtures::ComponentSpec& c : d.components) {
      components_.push_back({c.criticalTemperature, c.criticalPressure, c.acentricFactor});
    }
  }
  void TearDown() override { PACLOS(); }

  // Every state of S through route R; the counts, a line per faulty answer when SHOW.
  MapCounts run(const MapSystem& s, const MapRoute& r, bool show) {
    open(s, r);
    MapCounts c;
    std::vector<exports_test::VflashCall>& answers = answers_;
    answers.clear();
    accepted_.clear();
    for (const MapState& st : s.states) {
      ++c.states;
      answers.push_back(exports_test::vflash(1, st.t, st.p, st.z));
      accepted_.push_back(false);
      const exports_test::VflashCall& a = answers.back();
      if (a.ierr != 0) {
        EXPECT_LT(a.ierr, 0) << s.name << ", " << r.name << ": a failure carries a failure status";
        ++c.failed;
        continue;
      }
      const std::vector<phase_judge::Phase> phases = phasesOf(a);
      const pr_reference::PengRobinson eos(components_, {s.kij.begin(), s.kij.end()}, st.t, st.p);
      const phase_judge::Verdict v = phase_judge::judge(eos, {st.z.begin(), st.z.end()}, phases);
      const bool single = v.singlePhaseOfUnstableFeed();
      const bool missing = !single && v.lacksPhase();
      const bool unbalanced = !v.balanced(kHostBalance);
      c.single += single ? 1 : 0;
      c.missing += missing ? 1 : 0;
      c.unbalanced += unbalanced ? 1 : 0;
      c.apart += v.unconverged() ? 1 : 0;
      accepted_.back() = v.stable() && v.balanced(kHostBalance);
      if (show && (single || missing || unbalanced || v.unconverged())) {
        std::cout << "  " << s.name << ", " << r.name << ", " << st.t << " K, " << st.p
                  << " kPa, z";
        for (const double e : st.z) std::cout << " " << e;
        std::cout << ": " << v.faults(kHostBalance) << phase_judge::describe(phases) << "\n";
      }
    }
    for (std::size_t k = s.states.size(); k-- > 0;) {
      const MapState& st = s.states[k];
      const double apart = answersApart(answers[k], exports_test::vflash(1, st.t, st.p, st.z));
      if (apart > 1e-6) {
        ++c.order;
        if (show) {
          std::cout << "  " << s.name << ", " << r.name << ", " << st.t << " K, " << st.p
                    << " kPa, z";
          for (const double e : st.z) std::cout << " " << e;
          std::cout << ": called again in the reverse order, the answer moves by " << apart << "\n";
        }
      }
    }
    return c;
  }

  // The maps through every route: a table of counts, and the sums per route.
  std::vector<MapCounts> runMaps(bool show) {
    const std::vector<MapSystem> maps{wetGas(),
                                      acidGas(),
                                      carbonDioxideHexadecane(),
                                      nitrogenMethaneEthane(),
                                      waterMethaneDecane(),
                                      defaultRouteSeeds(0),
                                      defaultRouteSeeds(1),
                                      defaultRouteSeeds(2)};
    std::vector<MapCounts> sums(kMapRoutes.size());
    std::cout << std::left << std::setw(14) << "map" << std::setw(18) << "route" << std::right
              << std::setw(8) << "states" << std::setw(8) << "failed" << std::setw(8) << "single"
              << std::setw(9) << "missing" << std::setw(12) << "unbalanced" << std::setw(7)
              << "apart" << std::setw(7) << "order" << std::setw(8) << "refuted\n";
    swapped_ = 0;
    refuted_.assign(kMapRoutes.size(), {});
    for (const MapSystem& s : maps) {
      std::vector<exports_test::VflashCall> threePhase, gibbs;
      std::vector<mixture_maps::RouteAnswers> outcomes;
      std::vector<MapCounts> counts;
      for (std::size_t k = 0; k < kMapRoutes.size(); ++k) {
        counts.push_back(run(s, kMapRoutes[k], show));
        if (k == kThreePhaseRoute) threePhase = answers_;
        if (k == kGibbsRoute) gibbs = answers_;
        mixture_maps::RouteAnswers o{kMapRoutes[k].name, kMapRoutes[k].liquidLiquid ? 1 : 0,
                                     kMapRoutes[k].held, {}, accepted_};
        for (const exports_test::VflashCall& a : answers_) o.status.push_back(a.ierr);
        outcomes.push_back(std::move(o));
      }
      const std::vector<std::vector<std::size_t>> refuted =
          mixture_maps::refusedWhereAnotherAnswers(outcomes);
      if (s.name == "wet gas") wetGasGibbsFailed_ = counts[kGibbsRoute].failed;
      for (std::size_t k = 0; k < kMapRoutes.size(); ++k) {
        MapCounts& c = counts[k];
        c.refuted = static_cast<int>(refuted[k].size());
        for (const std::size_t i : refuted[k]) {
          refuted_[k].push_back(outcomes[k].status[i]);
          const MapState& st = s.states[i];
          std::cout << "  " << s.name << ", " << kMapRoutes[k].name << ", " << st.t << " K, "
                    << st.p << " kPa, z";
          for (const double e : st.z) std::cout << " " << e;
          std::cout << ": refused " << outcomes[k].status[i]
                    << " where another route of the set answers the judge's equilibrium\n";
        }
        std::cout << std::left << std::setw(14) << s.name << std::setw(18) << kMapRoutes[k].name
                  << std::right << std::setw(8) << c.states << std::setw(8) << c.failed
                  << std::setw(8) << c.single << std::setw(9) << c.missing << std::setw(12)
                  << c.unbalanced << std::setw(7) << c.apart << std::setw(7) << c.order
                  << std::setw(8) << c.refuted << "\n";
        sums[k].states += c.states;
        sums[k].failed += c.failed;
        sums[k].single += c.single;
        sums[k].missing += c.missing;
        sums[k].unbalanced += c.unbalanced;
        sums[k].apart += c.apart;
        sums[k].order += c.order;
        sums[k].refuted += c.refuted;
      }
      swapped_ += swappedWords(s, threePhase, gibbs);
    }
    std::cout << "vapour and liquid the other way round than the Gibbs flash's (41=2): " << swapped_
              << "\n";
    return sums;
  }

  // The states of S that the three-phase flash (41=2) and the Gibbs flash answer with the same
  // two phases, a vapour and a liquid in both, but the vapour of one in the other's liquid: a
  // host would read the same split the other way round. A line for each.
  static int swappedWords(const MapSystem& s, const std::vector<exports_test::VflashCall>& a,
                          const std::vector<exports_test::VflashCall>& b) {
    constexpr double kSame = 1e-4;
    int swapped = 0;
    for (std::size_t k = 0; k < s.states.size() && k < a.size() && k < b.size(); ++k) {
      const exports_test::VflashCall &p = a[k], &q = b[k];
      const auto vapourAndLiquid = [](const exports_test::VflashCall& c) {
        return c.ierr == 0 && c.fv > 0.0 && c.fl > 0.0 && !(c.fw > 0.0);
      };
      if (!vapourAndLiquid(p) || !vapourAndLiquid(q) || std::fabs(p.fv - q.fv) <= kSame ||
          std::fabs(p.fv - q.fl) > kSame) {
        continue;
      }
      double apart = 0.0;
      for (std::size_t i = 0; i < p.y.size() && i < q.x.size(); ++i) {
        apart = std::max({apart, std::fabs(p.y[i] - q.x[i]), std::fabs(p.x[i] - q.y[i])});
      }
      if (apart > kSame) continue;
      ++swapped;
      std::cout << "  " << s.name << ", " << s.states[k].t << " K, " << s.states[k].p
                << " kPa: 41=2 vapour " << p.fv << ", the Gibbs flash's " << q.fv << "\n";
    }
    return swapped;
  }

  // The sums of the last complete runMaps(true) in this process (CountsPerRoute's): the maps'
  // answers do not depend on what ran before them (each route on a problem opened afresh,
  // and the order counted), so EveryCheckedRouteAnswersAnEquilibrium holds those answers to
  // the balance instead of flashing and judging every map a second time when both cases run
  // in one process (the sanitizer stage runs a program's cases so); alone, it runs the maps.
  static std::optional<std::vector<MapCounts>>& shownMaps() {
    static std::optional<std::vector<MapCounts>> sums;
    return sums;
  }

  testing_support::StopThrows stop_;
  std::unique_ptr<testing_support::TempDir> dir_;
  std::vector<pr_reference::Component> components_;
  std::vector<exports_test::VflashCall> answers_;  // the last run's, in the map's order
  std::vector<bool> accepted_;  // per answer of the last run: the judge accepts it
  // Per route, the statuses of the last runMaps' refusals that another route of the set refutes.
  std::vector<std::vector<std::int32_t>> refuted_;
  int swapped_ = 0;                                // the last runMaps' swappedWords
  int wetGasGibbsFailed_ = 0;                      // the last runMaps' wet-gas failures of 45=1
};

// No single phase for a feed that splits and no phase missing on a route held to stability.
void expectNoPhaseLeftOut(const std::vector<MapCounts>& sums) {
  for (std::size_t k = 0; k < kMapRoutes.size(); ++k) {
    const MapRoute& r = kMapRoutes[k];
    if (!r.held) continue;
    EXPECT_EQ(sums[k].single, 0) << r.name << ": single phases of a feed that splits";
    EXPECT_EQ(sums[k].missing, 0) << r.name << ": answers lacking a phase";
  }
}

// The refusals of a checked route that another checked route of the same set refutes (it
// answers the same state with the judge's equilibrium): none on the short maps (the wet gas's,
// the last, are answered since WetGasRefusalsAnswered). A route refuses only where its set's
// other routes refuse or answer wrongly too, so a route that refused every state fails here.
// Every checked route answers some state of the maps. On the long maps the refusals left are
// bounded by kLongMapRefusals, route by route with the reason (the wet gas's were 6 on 41 = 2
// and 22 on 41 = 3 before the router's split polish and last start; 11 on 41 = 3 and one on
// 41 = 2 without a liquid-liquid code, where every flash of the route failed at the state,
// before such a route answered with the Gibbs flash and the default flash kept a whole
// liquid's split and went on past its pass limit while it still closes in; the Gibbs flash's
// 11, the wet gas with 0.2 % water at 250 K, 17,170 kPa and water / methane / n-decane, before
// it took the router's settling of a refuted answer as its last start).
const std::vector<mixture_maps::RefusalAllowance> kLongMapRefusals{};
void expectRefusalsBounded(const std::vector<MapCounts>& sums,
                           const std::vector<std::vector<std::int32_t>>& refuted) {
  std::vector<std::string> names;
  for (const MapRoute& r : kMapRoutes) names.push_back(r.name);
  for (std::size_t k = 0; k < kMapRoutes.size(); ++k) {
    if (kMapRoutes[k].held) {
      EXPECT_LT(sums[k].failed, sums[k].states) << kMapRoutes[k].name << ": refuses every state";
    }
  }
  mixture_maps::expectRefusalsAllowed(names, refuted,
                                      fullMaps() ? kLongMapRefusals
                                                 : std::vector<mixture_maps::RefusalAllowance>{});
}

TEST_F(StateMapsThroughTheRouter, CountsPerRoute) {
  shownMaps().reset();
  const std::vector<MapCounts> sums = runMaps(true);
  shownMaps() = sums;
  expectNoPhaseLeftOut(sums);
  expectRefusalsBounded(sums, refuted_);
  EXPECT_EQ(swapped_, 0) << "splits the three-phase and Gibbs flashes label the other way round";
  // The Gibbs flash failed 37 of the short wet-gas map's 65 states (its refuted split of a
  // vapour and a liquid did not settle as three phases), then 4 (the call refused its answer
  // for a K-value beyond single precision); it answers every one.
  if (!fullMaps()) {
    EXPECT_EQ(wetGasGibbsFailed_, 0) << "the wet gas's failures on 45=1";
  }
}

// The wet gas's states where a checked route refused (-101) what another route of its set
// answers, each through VFLASH in a problem opened afresh: every one is now answered with the
// judge's equilibrium (no phase lacking, the phases at equilibrium, the balance).
// - A dense gas beside water (280 K, 22,000 kPa; 262.677 K, 18,965.7 kPa): the flash answered a
//   vapour and water whose n-decane lies at 2e-43 in the water, and the call refused the
//   answer after it, its K-value of 1e41 being no single-precision number. UFLSH gives that
//   K-value as the largest single-precision value.
// - The gas just above its boundary at 262.677 K, and at 280 K with 10 % water: the default
//   flash answers one liquid (the three-phase flash failed before it on 41 = 2), and the
//   router's check refuted it without reaching the vapour, condensate and water the Gibbs
//   flash finds (it tried none of the Gibbs flash's starts in which a phase may vanish).
// - From the long maps, the dense gas beside 10-30 % water at 240-262.677 K: the three-phase
//   flash's split crept at 100 passes, the default flash answered one liquid, and the split
//   from the check's trial failed where its Gibbs minimisation had not settled in 20
//   iterations (n-decane's amount in the water must fall by e^100, and each Newton step moves
//   it by a bounded factor): the minimisation's split is now polished by substitution. The gas
//   with 1-10 % water at 300-360 K near 21,000-22,000 kPa (41 = 3): the stability test found
//   no split from a trial only the liquid root put below the default flash's dense gas; the
//   Gibbs flash of the feed, whose own starts reach the gas and its water, is now the last
//   start of an answer no split from the trials settles. The gas with 0.2 % water at 250 K and
//   17,170 kPa (45 = 1): the Gibbs flash's own starts settled nothing; the router's settling
//   of a refuted answer is now its last start.
// - The gas with 30 % water at 280 K, 18,865 kPa: the default flash's vapour, condensate and
//   water were still closing in on their fixed point at the pass limit (the liquid fraction
//   1.1e-5 from it, each move 0.83 of the one before) and it failed there, and the compare
//   mode, which answers with it, failed too.
// - The same gas at 300 K: the default flash swung between the whole liquid and a vapour for
//   its first 47 passes, which left its steps damped to 1/8 for the rest of the loop, and it
//   crept one way until it failed at the pass limit, 0.065 from its fixed point (the compare
//   mode answered only through the Gibbs flash it falls back on).
TEST_F(StateMapsThroughTheRouter, WetGasRefusalsAnswered) {
  struct Case {
    const char* route;
    double t, p, water;
  };
  const std::vector<Case> cases{
      {"45=1", 280.0, 22000.0, 0.002},      {"45=1", 280.0, 22000.0, 0.02316},
      {"45=1", 280.0, 22000.0, 0.1},        {"45=1", 262.677, 18965.7, 0.02316},
      {"41=3", 280.0, 22000.0, 0.002},      {"41=3", 280.0, 22000.0, 0.02316},
      {"41=3", 280.0, 22000.0, 0.1},        {"41=3", 262.677, 18865.1, 0.002},
      {"41=3", 262.677, 18738.6, 0.02316},  {"41=3", 280.0, 18865.1, 0.1},
      {"41=2", 262.677, 18865.1, 0.002},    {"41=2", 262.677, 18738.6, 0.02316},
      // From the long maps.
      {"41=2", 240.0, 16000.0, 0.1},        {"41=3", 240.0, 16000.0, 0.1},
      {"41=3", 240.0, 18865.1, 0.1},        {"41=2", 250.0, 17170.1, 0.3},
      {"41=3", 250.0, 17032.5, 0.3},        {"41=2", 262.677, 18738.6, 0.3},
      {"41=3", 300.0, 21836.3, 0.01},       {"41=3", 320.0, 22021.5, 0.02316},
      {"41=3", 340.0, 21574.8, 0.05},       {"41=3", 360.0, 20493.3, 0.02316},
      {"41=0", 280.0, 18865.1, 0.3},        {"41=3", 280.0, 18865.1, 0.3},
      {"45=1", 250.0, 17170.1, 0.002},      {"41=0", 300.0, 18865.1, 0.3},
      {"41=3", 300.0, 18865.1, 0.3},
  };
  const MapSystem gas = wetGas();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.route) + ", " + std::to_string(c.t) + " K, " +
                 std::to_string(c.p) + " kPa, water " + std::to_string(c.water));
    const auto route = std::find_if(kMapRoutes.begin(), kMapRoutes.end(),
                                    [&](const MapRoute& r) { return std::string(r.name) == c.route; });
    ASSERT_NE(route, kMapRoutes.end());
    const MapSystem s{gas.name, gas.components, gas.kij, {{c.t, c.p, wetGasWithWater(c.water)}}};
    open(s, *route);
    const MapState& st = s.states.front();
    const exports_test::VflashCall a = exports_test::vflash(1, st.t, st.p, st.z);
    EXPECT_EQ(a.ierr, 0);
    if (a.ierr != 0) continue;
    const std::vector<phase_judge::Phase> phases = phasesOf(a);
    const pr_reference::PengRobinson eos(components_, {s.kij.begin(), s.kij.end()}, st.t, st.p);
    const phase_judge::Verdict v = phase_judge::judge(eos, {st.z.begin(), st.z.end()}, phases);
    EXPECT_TRUE(v.stable() && v.balanced(kHostBalance))
        << v.faults(kHostBalance) << phase_judge::describe(phases);
    if (c.route != std::string("45=1") || c.t != 280.0) continue;
    // The stream vector of the same feed (F, psia): n-decane's K-value is the largest.
    const exports_test::VectorFlash u = exports_test::vectorFlash(
        st.z, static_cast<float>(st.t * 1.8 - 459.67), static_cast<float>(st.p / 6.894757), 1);
    EXPECT_EQ(u.status, 0);
    for (std::size_t i = 0; i < st.z.size(); ++i) EXPECT_TRUE(std::isfinite(u.k[i])) << i;
    EXPECT_EQ(u.k[7], std::numeric_limits<float>::max());
  }
}

// States of the acid gas near a critical point of its two phases where the compare mode
// (41 = 3), which answers with the default flash, returned a split whose phases were not at
// equilibrium with each other: its K-value loop had stopped with ln f up to 2.5e-4 apart
// between them, and the Gibbs energy surface between the phases is so flat there that each
// phase's tangent plane lay below the other over more than 0.02 in mole fraction around it
// (the judge's least distance -2.4e-6 at 200 K and -4.6e-6 at 230 K, where the second is two
// dense liquids). Every held route, each state in a problem opened afresh, answers the test's
// own equilibrium or fails with a failure status: no phase lacking, the phases at equilibrium
// with each other, the balance to 1e-6, and the phase amounts of the test's own split.
TEST_F(StateMapsThroughTheRouter, NearCriticalSplitsAreConverged) {
  const std::vector<MapState> states{{200.0, 4000.0, {0.6, 0.1, 0.3}},
                                     {230.0, 8000.0, {0.7, 0.1, 0.2}}};
  const MapSystem gas = acidGas();
  for (const MapRoute& r : kMapRoutes) {
    if (!r.held) continue;
    for (const MapState& st : states) {
      SCOPED_TRACE(std::string(r.name) + ", " + std::to_string(st.t) + " K, " +
                   std::to_string(st.p) + " kPa");
      MapSystem s{gas.name, gas.components, gas.kij, {st}};
      open(s, r);
      const exports_test::VflashCall a = exports_test::vflash(1, st.t, st.p, st.z);
      if (a.ierr != 0) {
        EXPECT_LT(a.ierr, 0) << "a failure carries a failure status";
        continue;
      }
      const std::vector<phase_judge::Phase> phases = phasesOf(a);
      const pr_reference::PengRobinson eos(components_, {s.kij.begin(), s.kij.end()}, st.t, st.p);
      const std::vector<Real> feed(st.z.begin(), st.z.end());
      const phase_judge::Verdict v = phase_judge::judge(eos, feed, phases);
      EXPECT_TRUE(v.stable() && v.balanced(1e-6L))
          << v.faults(1e-6L) << phase_judge::describe(phases);
      // Each phase of the answer has the amount of the test's own phase nearest to it.
      const pr_reference::Phases truth = pr_reference::equilibrium(eos, feed);
      ASSERT_EQ(phases.size(), truth.beta.size()) << phase_judge::describe(phases);
      for (const phase_judge::Phase& ph : phases) {
        std::size_t nearest = 0;
        Real best = std::numeric_limits<Real>::infinity();
        for (std::size_t k = 0; k < truth.x.size(); ++k) {
          Real d = 0.0L;
          for (std::size_t i = 0; i < ph.x.size(); ++i) d += std::fabs(ph.x[i] - truth.x[k][i]);
          if (d < best) {
            best = d;
            nearest = k;
          }
        }
        EXPECT_NEAR(static_cast<double>(ph.amount), static_cast<double>(truth.beta[nearest]),
                    1e-5);
      }
    }
  }
}

// Three-phase answers of the compare mode (41 = 3), which answers with the default flash: its
// K-value loop stops with ln f of the phases up to 1e-3 apart, and with the phases summing to 1
// only within 1e-6. The router passed them on unconverged (water beside a methane-rich vapour
// and a decane-rich liquid, judged -1.2e-4 to -6e-4 near a phase; the wet gas beside 0.1 % of
// a condensate and of water near its boundary at 320 K), or refused them as off
// the balance (the methane / n-hexane / water state, missed by 1.9e-4 when the three-phase
// flash's own answer failed). Each is now answered, converged: no phase lacking, the phases
// at equilibrium with each other, the balance to 1e-6.
TEST_F(StateMapsThroughTheRouter, CompareModeThreePhaseAnswersAreConverged) {
  const MapSystem water = waterMethaneDecane();
  const MapSystem hexane = defaultRouteSeeds(2);
  const MapSystem gas = wetGas();
  // The wet gas with 0.2 % water, its hydrocarbons in the gas's own ratios.
  std::vector<double> wetZ = gas.states.front().z;
  const double gasWater = wetZ.back();
  for (double& e : wetZ) e *= (1.0 - 0.002) / (1.0 - gasWater);
  wetZ.back() = 0.002;
  const std::vector<MapSystem> systems{
      {gas.name, gas.components, gas.kij, {{320.0, 22021.5, wetZ}}},
      {water.name,
       water.components,
       water.kij,
       {{300.0, 500.0, {0.3, 0.5, 0.2}},
        {300.0, 500.0, {0.4, 0.3, 0.3}},
        {300.0, 500.0, {0.8, 0.1, 0.1}},
        {360.0, 500.0, {0.7, 0.2, 0.1}}}},
      hexane,
  };
  constexpr std::size_t kCompareRoute = 4;
  ASSERT_EQ(std::string(kMapRoutes[kCompareRoute].name), "41=3");
  for (const MapSystem& s : systems) {
    SCOPED_TRACE(s.name);
    const MapCounts c = run(s, kMapRoutes[kCompareRoute], true);
    EXPECT_EQ(c.failed, 0);
    EXPECT_EQ(c.single + c.missing, 0);
    EXPECT_EQ(c.apart, 0);
    EXPECT_EQ(c.unbalanced, 0);
  }
}

TEST_F(StateMapsThroughTheRouter, EveryCheckedRouteAnswersAnEquilibrium) {
  const std::vector<MapCounts> sums = shownMaps() ? *shownMaps() : runMaps(false);
  expectNoPhaseLeftOut(sums);
  for (std::size_t k = 0; k < kMapRoutes.size(); ++k) {
    EXPECT_EQ(sums[k].unbalanced, 0)
        << kMapRoutes[k].name << ": answers off the balance by more than 1e-6 (and rounding)";
  }
}

// S with the one state of its map at T, P and a feed within 1e-12 of Z.
MapSystem oneStateOf(MapSystem s, double t, double p, const std::vector<double>& z) {
  for (const MapState& st : s.states) {
    bool same = st.t == t && st.p == p && st.z.size() == z.size();
    for (std::size_t i = 0; same && i < z.size(); ++i) same = std::abs(st.z[i] - z[i]) <= 1e-12;
    if (same) {
      s.states = {st};
      return s;
    }
  }
  s.states.clear();
  return s;
}

// The states whose answers left the general flash off the balance by 1.0e-6 to 2.0e-6 of the
// feed: rebuilt from the last K-values and a fraction of the pass before (a vapour and a
// liquid), or with the liquids of a split off their own balance (two liquids; a vapour and two
// liquids). Each is still answered, now with every component balanced to 1e-6 of the feed
// (kHostBalance in the vectors, below every miss of these states).
TEST_F(StateMapsThroughTheRouter, AnswersThatMissedTheBalance) {
  struct Case {
    MapSystem system;
    std::size_t route;  // in kMapRoutes
    int refused = 0;    // refusals expected
  };
  const std::vector<double> wetGasZ = [] {
    for (const MapState& st : wetGas().states) {
      if (st.t == 262.677 && st.p == 15000.0 && st.z.back() == 0.002) return st.z;
    }
    return std::vector<double>{};
  }();
  const std::vector<Case> cases{
      // A vapour and a liquid on the default route of a set without liquid-liquid K-values.
      // The phase rich in carbon dioxide is a liquid (290 K is below its critical temperature,
      // 304 K, and 10 MPa above its vapour pressure): the positive flash, which checks its
      // answer, refuses the two liquids the set cannot represent.
      {oneStateOf(defaultRouteSeeds(1), 290.0, 10000.0, {13 / 20.0, 1.0 - 13 / 20.0}), 1},
      {oneStateOf(defaultRouteSeeds(1), 290.0, 10000.0, {13 / 20.0, 1.0 - 13 / 20.0}), 5, 1},
      {oneStateOf(waterMethaneDecane(), 400.0, 2000.0, {0.2, 0.4, 0.4}), 1},
      // Two liquids.
      {oneStateOf(acidGas(), 150.0, 1000.0, {0.6, 0.2, 0.2}), 0},
      // A vapour and two liquids.
      {oneStateOf(wetGas(), 262.677, 15000.0, wetGasZ), 0},
      {oneStateOf(waterMethaneDecane(), 400.0, 15000.0, {0.4, 0.4, 0.2}), 0},
      {oneStateOf(waterMethaneDecane(), 300.0, 2000.0, {0.6, 0.2, 0.2}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system.name + ", " + kMapRoutes[c.route].name);
    ASSERT_EQ(c.system.states.size(), 1u) << "the state is no longer on its map";
    const MapCounts counts = run(c.system, kMapRoutes[c.route], false);
    EXPECT_EQ(counts.failed, c.refused);
    EXPECT_EQ(counts.unbalanced, 0);
  }
}

}  // namespace
