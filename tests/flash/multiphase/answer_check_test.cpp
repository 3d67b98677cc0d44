// Every answer a multiphase flash reports solved is a stable equilibrium: feeds across the phase
// diagrams of systems the phase-stability literature works on (a binary with a narrow
// liquid-liquid region, methane / hydrogen sulphide, a methane / carbon dioxide / hydrogen
// sulphide mixture, a natural gas of ten components near its dew point, methane / n-decane /
// water), through the three-phase flash (router, switch 41 = 2, one equation for both K-value
// levels), the Gibbs flash and the free-water flash. Each returned phase, and the feed of a
// single-phase answer, is tested by the tests' own tangent-plane minimisation on their own
// long-double Peng-Robinson equation (the judge of support/phase_judge.hpp): from the Wilson
// trials, each component nearly pure, the other phases, each on either root, and points on a
// grid (the whole composition triangle for three components or fewer, lines towards each pure
// component and each trial beyond).
#include "flash/multiphase/answer_check.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "flash/multiphase/free_water_flash.hpp"
#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/multiphase/slots.hpp"
#include "flash/multiphase/three_phase_flash.hpp"
#include "flash_support.hpp"
#include "free_water_judge.hpp"
#include "methods/methods.hpp"
#include "multiphase_test_support.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "support/fluid_systems.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "thermo/equilibrium/equilibrium.hpp"

namespace {

class InstallSlots : public ::testing::Environment {
 public:
  void SetUp() override { multiphase::installSlots(); }
};
const auto* const kInstalled = ::testing::AddGlobalTestEnvironment(new InstallSlots);

using free_water_judge::answerPhases;
using free_water_judge::describe;
using free_water_judge::FreeWaterBasis;
using free_water_judge::freeWaterSide;
using free_water_judge::kConverged;
using free_water_judge::kMissing;
using free_water_judge::leastDistances;
using free_water_judge::Phase;
using free_water_judge::Real;
using free_water_judge::waterFree;

// A system: its components, its pair coefficients (packed k(i, j), j < i, at i(i-1)/2 + j)
// and whether its set decants free water.
struct System {
  const char* name;
  std::vector<std::string> components;
  std::vector<double> kij;
  bool freeWater = false;
  bool vapourLiquidOnly = false;  // no liquid-liquid K-value code: the router's two-phase route
  bool liquidLiquidToo = false;   // free water in a set that names liquid-liquid K-values too
  // The components with their constants, where they are not the fixtures' published ones of
  // the names above (a system of the tests' fluid systems: systemOf).
  std::vector<fixtures::ComponentSpec> specs = {};
};

// The tests' fluid system F (one of its own, which live as long as the program).
System systemOf(const fluid_systems::FluidSystem& f) {
  return {f.name.c_str(), f.componentNames(), f.kij, false, false, false, f.components};
}

struct Feed {
  double t, p;  // K, kPa
  std::vector<double> z;
};

// FLAS3P behind a recorder: the router falls back on its default flash when FLAS3P fails, and
// the answers held here are FLAS3P's own.
std::int32_t threePhaseResult = -1;
void recordingFlas3p(flash::IsothermalFlash& a, const flash::ThreePhaseWork& w,
                     std::int32_t& level) {
  multiphase::FLAS3P(a, w, level);
  threePhaseResult = a.IFFAIL;
}

// FLS3W1 likewise.
std::int32_t freeWaterResult = -1;
void recordingFls3w1(flash::IsothermalFlash& a, const flash::FreeWaterWork& w,
                     std::int32_t& level) {
  multiphase::FLS3W1(a, w, level);
  freeWaterResult = a.IFFAIL;
}

enum class Route { ThreePhase, Gibbs, FreeWater, TwoPhase };
const char* routeName(Route r) {
  return r == Route::ThreePhase ? "three-phase"
         : r == Route::Gibbs    ? "Gibbs"
         : r == Route::TwoPhase ? "two-phase"
                                : "free-water";
}

class AnswerCheckTest : public ::testing::Test {
 protected:
  void open(const System& s) {
    problem_.reset();
    fixtures::ProblemDescription d;
    d.name = "answers";
    d.components = s.specs.empty() ? flash_test::components(s.components) : s.specs;
    const std::int32_t water = s.freeWater ? static_cast<std::int32_t>(s.components.size()) : 0;
    fixtures::MethodSetSpec set = flash_test::pengRobinsonSet("PR", water);
    const std::vector<double> kij = s.kij;
    set.parameterBlocks = {[kij](const std::vector<fixtures::ComponentSpec>& c) {
      return fixtures::cubicParameterBlock(102, fixtures::CubicForm::PengRobinson, c, kij);
    }};
    if ((!s.freeWater || s.liquidLiquidToo) && !s.vapourLiquidOnly) {
      set.codes[1] = 102;  // the liquid-liquid K-values: the same equation
      set.slotBlock[1] = 1;
    }
    d.methodSets = {set};
    problem_ = std::make_unique<flash_test::OpenProblem>(dir_, d);
    flash_test::useSet(1);
    components_.clear();
    for (const fixtures::ComponentSpec& c : d.components) {
      components_.push_back({c.criticalTemperature, c.criticalPressure, c.acentricFactor});
    }
    kij_.assign(kij.begin(), kij.end());
  }
  void TearDown() override {
    services::GDPOPT.words(141) = 0;
    problem_.reset();
  }

  std::unique_ptr<flash_test::Flash> flash(Route r, const Feed& feed) const {
    auto f = std::make_unique<flash_test::Flash>(feed.z, feed.t, feed.p);
    f->a.GTOL = 1e-10;
    f->a.ZWFEED = 0.0;
    if (r == Route::Gibbs) {
      multiphase::FLASGB(f->a);
    } else {
      if (r == Route::FreeWater) f->a.ZWFEED = feed.z.back();
      flash::FlashAlgorithms table = flash::flashAlgorithms();
      table.flas3p = &recordingFlas3p;
      table.fls3w1 = &recordingFls3w1;
      const flash::ScopedFlashAlgorithms scoped(table);
      if (r == Route::FreeWater) {
        for (std::size_t i = 0; i < components_.size(); ++i) {
          f->tcrit[i] = static_cast<double>(components_[i].tc);
        }
      }
      {
        // Switch 41: the router's own multiphase flashes.
        const testing_support::ScopedValue<std::int32_t> ownRoutes(services::GDPOPT.words(141), 2);
        threePhaseResult = freeWaterResult = -1;
        flash::FLASTP(f->a);
      }
      if (r == Route::ThreePhase && threePhaseResult != 0) f->a.IFFAIL = 1;
      if (r == Route::FreeWater && freeWaterResult != 0) f->a.IFFAIL = 1;
    }
    return f;
  }

  // The router (FLASTP) at switch 41 = SWITCH41 on FEED, as a host's flash reaches it.
  std::unique_ptr<flash_test::Flash> routed(const Feed& feed, std::int32_t switch41) const {
    auto f = std::make_unique<flash_test::Flash>(feed.z, feed.t, feed.p);
    f->a.GTOL = 1e-10;
    f->a.ZWFEED = feed.z.back();
    for (std::size_t i = 0; i < components_.size(); ++i) {
      f->tcrit[i] = static_cast<double>(components_[i].tc);
    }
    const testing_support::ScopedValue<std::int32_t> route(services::GDPOPT.words(141), switch41);
    flash::FLASTP(f->a);
    return f;
  }

  // Runs each feed through each route; every solved answer must be a stable equilibrium.
  // Returns the solved answers' phase counts per route, feed by feed (0 for a failure).
  std::vector<std::vector<int>> expectStable(const System& s, const std::vector<Feed>& feeds,
                                             const std::vector<Route>& routes) {
    open(s);
    std::vector<std::vector<int>> counts;
    for (const Feed& feed : feeds) {
      pr_reference::PengRobinson eos(components_, kij_, feed.t, feed.p);
      std::vector<int> row, waterRow;
      for (const Route r : routes) {
        std::ostringstream where;
        where << s.name << " " << routeName(r) << " T " << feed.t << " P " << feed.p << " z";
        for (const double e : feed.z) where << " " << e;
        SCOPED_TRACE(where.str());
        const auto f = flash(r, feed);
        if (f->a.IFFAIL != 0) {
          row.push_back(0);
          waterRow.push_back(0);
          continue;
        }
        std::vector<Phase> phases = answerPhases(*f, r == Route::ThreePhase || r == Route::Gibbs);
        int present = 0, waterRich = 0;
        for (const Phase& p : phases) {
          present += p.amount > 1e-12 ? 1 : 0;
          if (s.freeWater || !s.components.empty()) {
            const bool rich = p.amount > 1e-12 && !p.vapour && p.x.back() > 0.5;
            waterRich += rich && s.components.back() == "WATER" ? 1 : 0;
          }
        }
        row.push_back(present);
        waterRow.push_back(waterRich);
        bool valid = true;
        std::vector<phase_judge::Least> tm;
        if (r == Route::FreeWater) {
          double liquidShare = 1.0;
          const double pv = freeWaterSide(*f, valid, liquidShare);
          const pr_reference::PengRobinson vapour(components_, kij_, feed.t, pv);
          const FreeWaterBasis basis{&vapour, feed.p, pv, liquidShare, feed.t, components_};
          tm = leastDistances(eos, waterFree(phases), &basis);
          // Where the model holds one liquid the route answers the dry feed's split at P, both
          // phases the equation's (water last, left out): that split is judged on one footing.
          std::vector<phase_judge::Least> footing;
          if (!passes(tm) && oneFooting(feed, phases, footing) && passes(footing)) {
            tm = footing;
            ++oneFooting_;
          }
        } else {
          tm = leastDistances(eos, phases);
        }
        for (std::size_t k = 0; k < tm.size(); ++k) {
          valid = valid && tm[k].away >= -kMissing && tm[k].anywhere >= -kConverged;
          EXPECT_GE(tm[k].away, -kMissing)
              << "phase " << k << " of " << present << ": " << describe(phases);
          EXPECT_GE(tm[k].anywhere, -kConverged)
              << "phase " << k << " of " << present << ": " << describe(phases);
        }
        invalid_ += valid ? 0 : 1;
      }
      counts.push_back(row);
      waterPhases_.push_back(waterRow);
    }
    return counts;
  }

  static bool passes(const std::vector<phase_judge::Least>& tm) {
    for (const phase_judge::Least& l : tm) {
      if (!(l.away >= -kMissing && l.anywhere >= -kConverged)) return false;
    }
    return true;
  }

  // The least distances of a vapour and a hydrocarbon liquid of a free-water answer judged on
  // one footing: their water-free fractions on the equation of the hydrocarbons alone at the
  // feed's T and P. False where the answer holds no such pair or water is not last.
  bool oneFooting(const Feed& feed, const std::vector<Phase>& phases,
                  std::vector<phase_judge::Least>& tm) const {
    const std::size_t n = components_.size();
    if (n < 2 || static_cast<std::size_t>(problem::THCTL.idecnt) != n) return false;
    std::vector<Phase> pair;
    for (const Phase& p : phases) {
      if (p.amount > 1e-12 && p.x.back() < 0.5) pair.push_back(p);
    }
    if (pair.size() != 2 || pair[0].vapour == pair[1].vapour) return false;
    for (Phase& p : pair) {
      p.x.pop_back();
      double s = 0.0;
      for (const double e : p.x) s += e;
      if (!(s > 0.0)) return false;
      for (double& e : p.x) e /= s;
    }
    const std::vector<pr_reference::Component> dry(components_.begin(), components_.end() - 1);
    const std::vector<Real> dryKij(kij_.begin(),
                                   kij_.begin() + static_cast<std::ptrdiff_t>((n - 1) * (n - 2) / 2));
    const pr_reference::PengRobinson eos(dry, dryKij, feed.t, feed.p);
    tm = leastDistances(eos, pair);
    return true;
  }

  int invalid_ = 0;     // answers of status 0 the independent check refutes
  int oneFooting_ = 0;  // free-water answers judged on one footing
  // Per feed and route, the phases of a solved answer that are mostly water.
  std::vector<std::vector<int>> waterPhases_;
  testing_support::StopThrows stop_;
  testing_support::TempDir dir_;
  std::unique_ptr<flash_test::OpenProblem> problem_;
  std::vector<pr_reference::Component> components_;
  std::vector<Real> kij_;
};

// Pair coefficients: k(CH4, H2S) = 0.083 is the published value of the methane / hydrogen
// sulphide stability example (M. L. Michelsen, Fluid Phase Equilib. 9 (1982) 1); the others
// are chosen test inputs of the size such pairs take, not fitted values: the checks are the
// equilibrium conditions, which hold whatever they are.
const System kMethaneHydrogenSulphide = systemOf(fluid_systems::methaneHydrogenSulphide());
const System kAcidGas = systemOf(fluid_systems::acidGas());
const System kMethanePropane{"CH4/C3", {"METHANE", "PROPANE"}, {0.0}};
const System kWaterSystem = systemOf(fluid_systems::methaneDecaneWater());

TEST_F(AnswerCheckTest, BinaryFeedsAcrossTheirPhaseDiagrams) {
  std::vector<Feed> feeds;
  // Methane / hydrogen sulphide at the published example's state and around it: vapour,
  // vapour-liquid, liquid-liquid and liquid feeds.
  for (const double z1 : {0.9885, 0.9813, 0.93, 0.5, 0.2, 0.112, 0.11, 0.08, 0.0187}) {
    feeds.push_back({190.0, 4053.0, {z1, 1.0 - z1}});
    feeds.push_back({200.0, 4053.0, {z1, 1.0 - z1}});
  }
  expectStable(kMethaneHydrogenSulphide, feeds, {Route::ThreePhase, Route::Gibbs});
  // Methane / propane: the narrow two-phase region near the mixture's critical point and
  // feeds well inside the envelope.
  feeds.clear();
  for (const double z1 : {0.3, 0.5, 0.7, 0.8, 0.85, 0.9, 0.95}) {
    feeds.push_back({250.0, 5000.0, {z1, 1.0 - z1}});
    feeds.push_back({277.6, 9000.0, {z1, 1.0 - z1}});
  }
  expectStable(kMethanePropane, feeds, {Route::ThreePhase, Route::Gibbs});
}

TEST_F(AnswerCheckTest, AcidGasAndWaterHydrocarbonFeeds) {
  std::vector<Feed> feeds;
  for (const double t : {180.0, 200.0, 220.0}) {
    for (const double p : {2000.0, 4000.0, 6000.0}) {
      for (const std::vector<double>& z : std::vector<std::vector<double>>{
               {0.5, 0.1, 0.4}, {0.7, 0.1, 0.2}, {0.45, 0.05, 0.5}, {0.1, 0.3, 0.6}}) {
        feeds.push_back({t, p, z});
      }
    }
  }
  expectStable(kAcidGas, feeds, {Route::ThreePhase, Route::Gibbs});
  feeds.clear();
  for (const double t : {300.0, 350.0, 420.0}) {
    for (const std::vector<double>& z :
         std::vector<std::vector<double>>{{0.3, 0.3, 0.4},
                                          {0.5, 0.4999, 0.0001},
                                          {0.5, 0.000001, 0.499999},
                                          {0.000001, 0.5, 0.499999},
                                          {0.9998, 0.0001, 0.0001}}) {
      feeds.push_back({t, 5000.0, z});
    }
  }
  expectStable(kWaterSystem, feeds, {Route::ThreePhase, Route::Gibbs});
}

// The router's two-phase route (switch 41 = 2 on a set without a liquid-liquid code): the
// substitution flash and its Newton fallback. A single phase is an answer only for a stable
// feed, feeds with a few per cent of vapour or liquid included.
TEST_F(AnswerCheckTest, TheTwoPhaseRouteGivesNoSinglePhaseForAFeedThatSplits) {
  const System methaneDecane{"CH4/nC10 two-phase", {"METHANE", "N-DECANE"}, {0.0}, false, true};
  std::vector<Feed> feeds;
  for (const double t : {300.0, 400.0, 500.0}) {
    for (const double p : {2000.0, 10000.0, 20000.0}) {
      for (const double z1 : {0.02, 0.05, 0.1, 0.3, 0.5, 0.7, 0.9, 0.95, 0.98}) {
        feeds.push_back({t, p, {z1, 1.0 - z1}});
      }
    }
  }
  expectStable(methaneDecane, feeds, {Route::TwoPhase});
}

// Acid-gas liquids whose second phase is a dense methane-rich liquid (Z about 0.03, methane
// about 0.83): from a single-phase start every trial on the root of lower Gibbs energy ends on
// the vapour root of nearly pure methane or back on the feed, so the Gibbs flash returned the
// feed as one liquid. Both routes must report the two liquids, and the check must refute the
// feed as one phase with a trial that is that liquid.
TEST_F(AnswerCheckTest, ADenseMethaneRichLiquidIsFoundFromASinglePhase) {
  // The feeds, and whether the check's first refuting trial is the dense liquid itself (at
  // 150 K, z 0.3 0.4 0.3 the feed is refuted first by a nearby liquid; the flashes still
  // split it into the same two liquids).
  const std::vector<Feed> feeds{{150.0, 1000.0, {0.3, 0.4, 0.3}},
                                {175.0, 2500.0, {0.2, 0.2, 0.6}},
                                {150.0, 1000.0, {0.3, 0.5, 0.2}}};
  const std::vector<bool> denseTrial{false, true, true};
  const std::vector<std::vector<int>> counts =
      expectStable(kAcidGas, feeds, {Route::ThreePhase, Route::Gibbs});
  for (std::size_t k = 0; k < feeds.size(); ++k) {
    SCOPED_TRACE("feed " + std::to_string(k));
    EXPECT_EQ(counts[k][0], 2);
    EXPECT_EQ(counts[k][1], 2);
    const std::array<multiphase::AnswerPhase, 1> one{
        multiphase::AnswerPhase{std::span<const double>(feeds[k].z), 1.0}};
    const multiphase::AnswerCheck c = multiphase::checkAnswer(3, feeds[k].t, feeds[k].p, one);
    EXPECT_EQ(c.verdict, multiphase::AnswerVerdict::Unstable);
    if (!denseTrial[k]) continue;
    EXPECT_GT(c.trial[0], 0.7) << "the trial is the methane-rich liquid";
    EXPECT_LT(c.trialZ, 0.1) << "on the liquid root";
    EXPECT_LT(c.tm, -1e-2);
  }
}

// On the free-water basis the vapour's and the liquid's trials are minimised as one where the
// answer's phases hold little water, and apart where they hold more: the verdicts must not
// depend on which. Methane / n-decane at 300 K and 5000 kPa: a vapour of the dry feed 0.5 /
// 0.5 lies inside its two-phase region (its decane condenses) and a liquid of 0.6 methane boils
// (its bubble point lies far above 5000 kPa), while nearly pure methane and a decane liquid of 0.1
// methane (below the about 0.2 methane decane dissolves at this state) stand. Water fractions: 1e-7
// and 1e-3 (one minimisation), 0.03 (two).
TEST_F(AnswerCheckTest, FreeWaterBasisVerdictsHoldWhateverTheWater) {
  System freeWater = kWaterSystem;
  freeWater.freeWater = true;
  open(freeWater);
  constexpr double kT = 300.0, kP = 5000.0;
  struct Case {
    std::vector<double> x;
    bool vapour, stable;
  };
  const std::vector<Case> cases{{{0.5, 0.5, 0.0}, true, false},
                                {{0.999999, 1e-6, 0.0}, true, true},
                                {{0.6, 0.4, 0.0}, false, false},
                                {{0.1, 0.9, 0.0}, false, true}};
  for (const Case& c : cases) {
    for (const double water : {1e-7, 1e-3, 0.03}) {
      SCOPED_TRACE("x " + std::to_string(c.x[0]) + (c.vapour ? " vapour" : " liquid") + ", water " +
                   std::to_string(water));
      const double dry = 1.0 - water;
      const std::array<multiphase::AnswerPhase, 1> one{multiphase::AnswerPhase{
          std::span<const double>(c.x), 1.0, c.vapour ? kP * dry : kP,
          c.vapour ? multiphase::kVapourOnly : multiphase::kLiquidOnly, dry}};
      multiphase::AnswerBasis basis;
      basis.excluded = 2;
      basis.vapourPressure = kP * dry;
      basis.liquidShare = dry;
      const multiphase::AnswerCheck check = multiphase::checkAnswer(3, kT, kP, one, basis);
      EXPECT_EQ(check.verdict,
                c.stable ? multiphase::AnswerVerdict::Stable : multiphase::AnswerVerdict::Unstable);
      if (c.stable) continue;
      // A phase well apart from the answer's, well below its plane.
      EXPECT_LT(check.tm, -1e-3);
      EXPECT_GT(std::abs(check.trial[0] - c.x[0]), 0.1);
    }
  }
}

// Phases that are each stable alone but not at equilibrium with each other: the Gibbs flash's
// vapour-liquid split of a methane / propane feed stands; the same split with the vapour moved
// a share EPS along the tie line towards the liquid (the balance kept by the liquid) is off
// its equilibrium, by an amount a converged answer never shows, and is refuted with a trial
// below the tangent plane, also where the vapour moved less (6e-4 in mole fraction at EPS
// 1e-3) than the trials' reach of a phase; moved 1e-4, within the routes' convergence, it
// stands.
TEST_F(AnswerCheckTest, PhasesOffTheirEquilibriumAreRefuted) {
  open(kMethanePropane);
  const Feed feed{250.0, 4000.0, {0.5, 0.5}};
  const std::unique_ptr<flash_test::Flash> f = flash(Route::Gibbs, feed);
  ASSERT_EQ(f->a.IFFAIL, 0);
  const double v = f->a.state->FVAPOR;
  ASSERT_GT(v, 0.05);
  ASSERT_LT(v, 0.95);
  struct Case {
    double eps;
    bool refuted;
  };
  for (const Case k : {Case{0.0, false}, Case{1e-4, false}, Case{1e-3, true}, Case{0.02, true}}) {
    SCOPED_TRACE("moved " + std::to_string(k.eps));
    std::vector<double> x(2), y(2);
    for (std::size_t i = 0; i < 2; ++i) {
      y[i] = f->y[i] + k.eps * (f->x[i] - f->y[i]);
      x[i] = (feed.z[i] - v * y[i]) / (1.0 - v);
    }
    const std::array<multiphase::AnswerPhase, 2> phases{multiphase::AnswerPhase{x, 1.0 - v},
                                                        multiphase::AnswerPhase{y, v}};
    const multiphase::AnswerCheck c = multiphase::checkAnswer(2, feed.t, feed.p, phases);
    EXPECT_EQ(c.verdict,
              k.refuted ? multiphase::AnswerVerdict::Unstable : multiphase::AnswerVerdict::Stable);
    if (k.refuted) {
      EXPECT_LT(c.tm, -1e-4);
    }
  }
}

TEST_F(AnswerCheckTest, ANaturalGasNearItsDewPoint) {
  System gas{"natural gas", flash_test::kNaturalGas,
             std::vector<double>(
                 flash_test::kNaturalGas.size() * (flash_test::kNaturalGas.size() - 1) / 2, 0.0)};
  std::vector<Feed> feeds;
  for (const double t : {233.15, 250.0, 270.0}) {
    for (const double p : {500.0, 2000.0, 5000.0, 7000.0, 9000.0}) {
      feeds.push_back({t, p, flash_test::kNaturalGasFeed});
    }
  }
  expectStable(gas, feeds, {Route::ThreePhase, Route::Gibbs});
}

// The state map: the methane / carbon dioxide / hydrogen sulphide system over 8 temperatures,
// 7 pressures and 36 feeds (every feed of the 0.1 grid of the triangle with all three
// present): 2016 states, each through the three-phase flash and the Gibbs flash, each solved
// answer held to the independent test above (no invalid endpoint). The figures (failures,
// phase-count disagreements between the routes where the three-phase flash found at most two
// phases, time per state) are printed for the record.
TEST_F(AnswerCheckTest, AcidGasStateMap) {
  std::vector<Feed> feeds;
  for (int it = 0; it < 8; ++it) {
    for (const double p : {1000.0, 2000.0, 3000.0, 4000.0, 5000.0, 6000.0, 8000.0}) {
      for (int a = 1; a <= 8; ++a) {
        for (int b = 1; a + b <= 9; ++b) {
          feeds.push_back({180.0 + 10.0 * it, p, {a / 10.0, b / 10.0, (10 - a - b) / 10.0}});
        }
      }
    }
  }
  ASSERT_GE(feeds.size(), 2000U);
  const auto start = std::chrono::steady_clock::now();
  const std::vector<std::vector<int>> counts =
      expectStable(kAcidGas, feeds, {Route::ThreePhase, Route::Gibbs});
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  int failed3 = 0, failedG = 0, fewer = 0, more = 0, threePhase = 0;
  for (const std::vector<int>& c : counts) {
    failed3 += c[0] == 0 ? 1 : 0;
    failedG += c[1] == 0 ? 1 : 0;
    threePhase += c[0] == 3 ? 1 : 0;
    if (c[0] > 0 && c[1] > 0 && c[0] <= 2 && c[0] != c[1]) (c[0] < c[1] ? fewer : more) += 1;
  }
  std::cout << "state map: " << feeds.size() << " states; three-phase flash failed " << failed3
            << ", three phases " << threePhase << "; Gibbs flash failed " << failedG
            << "; phase counts differ (three-phase fewer / more) " << fewer << " / " << more << "; "
            << 1e3 * seconds / static_cast<double>(feeds.size())
            << " ms per state (both routes and the independent checks)\n";
}

// The water state map: water / methane / n-decane with Peng-Robinson over 8 temperatures
// (300-440 K), 7 pressures (500-20,000 kPa) and 36 feeds (water 0.1 % to 70 %, methane 10 % to
// 98 % of the hydrocarbons: gases that hold all their water, and feeds with free water), 2016
// states.
// Each goes through the three-phase flash and the Gibbs flash on the set that keeps water in
// the equation, and through the free-water flash on the set that decants it; every solved
// answer is held to the independent test above, the free-water answers on their own model's
// basis (water left out, the vapour at the hydrocarbons' partial pressure, the water side
// against the set's water words), or, where the model holds one liquid and the route answers
// the dry feed's split at P instead (a vapour of 2.7e-4 of the hydrocarbons with methane /
// n-decane 1 : 1 at 340 K, 15,000 kPa, just below their own bubble point), on one footing: both
// phases on the equation of the hydrocarbons alone at P. No invalid endpoint. The figures (failures, phase-count
// disagreements by kind, the check's cost, time per state) are printed for the record. On
// 2026-12-12: no invalid endpoint before the free-water check or after it (the faults the check
// found were near saturation points, between the grid's states); the free-water flash failed
// on none, the three-phase flash on 90 and the Gibbs flash on 902 (feeds whose stable state has
// three phases, which it cannot hold). The phase counts differ from the three-phase flash's in
// 48 states in the water phase (free water without a water-rich liquid 21, the reverse 27: the
// water correlations' boundary against the equation's water) and in 14 by the hydrocarbon
// phases (6 fewer, 8 more; near a dew or bubble point, where the free-water model's partial
// pressure and dilution move it); the Gibbs flash agrees wherever it solves. 13.2 tangent-plane
// minimisations a free-water check; about 10 ms a state for the three routes and the test's
// own checks.
TEST_F(AnswerCheckTest, WaterHydrocarbonStateMap) {
  System freeWater = kWaterSystem;
  freeWater.name = "CH4/nC10/H2O free water";
  freeWater.freeWater = true;
  std::vector<Feed> feeds;
  for (int it = 0; it < 8; ++it) {
    for (const double p : {500.0, 1000.0, 2000.0, 5000.0, 10000.0, 15000.0, 20000.0}) {
      for (const double water : {0.001, 0.01, 0.05, 0.15, 0.4, 0.7}) {
        for (const double methane : {0.2, 0.5, 0.8, 0.95, 0.99, 0.998}) {
          const double dry = 1.0 - water;
          feeds.push_back({300.0 + 20.0 * it, p, {dry * methane, dry * (1.0 - methane), water}});
        }
      }
    }
  }
  ASSERT_GE(feeds.size(), 2000U);
  const auto start = std::chrono::steady_clock::now();
  invalid_ = 0;
  waterPhases_.clear();
  const std::vector<std::vector<int>> equation =
      expectStable(kWaterSystem, feeds, {Route::ThreePhase, Route::Gibbs});
  const std::vector<std::vector<int>> equationWater = waterPhases_;
  const int invalidEquation = invalid_;
  invalid_ = 0;
  oneFooting_ = 0;
  waterPhases_.clear();
  const std::vector<std::vector<int>> model = expectStable(freeWater, feeds, {Route::FreeWater});
  const std::vector<std::vector<int>> modelWater = waterPhases_;
  const multiphase::AnswerCheckCounters cost = multiphase::answerCheckCounters;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(invalidEquation, 0);
  EXPECT_EQ(invalid_, 0);
  int failed3 = 0, failedG = 0, failedW = 0, threePhase = 0, threeW = 0;
  int gibbsFewer = 0, gibbsMore = 0;
  // The free-water flash against the three-phase flash, by kind: free water where the
  // equation has no water-rich liquid and the reverse (the two water models' own boundary:
  // the water's vapour pressure and solubility correlations against the equation's water),
  // and hydrocarbon phases counted differently.
  int freeWaterOnly = 0, waterLiquidOnly = 0, hydrocarbonFewer = 0, hydrocarbonMore = 0;
  for (std::size_t k = 0; k < feeds.size(); ++k) {
    const int c3 = equation[k][0], cg = equation[k][1], cw = model[k][0];
    failed3 += c3 == 0 ? 1 : 0;
    failedG += cg == 0 ? 1 : 0;
    failedW += cw == 0 ? 1 : 0;
    threePhase += c3 == 3 ? 1 : 0;
    threeW += cw == 3 ? 1 : 0;
    if (c3 > 0 && cg > 0 && c3 <= 2 && c3 != cg) (cg < c3 ? gibbsFewer : gibbsMore) += 1;
    if (c3 == 0 || cw == 0) continue;
    const int w3 = equationWater[k][0], ww = modelWater[k][0];
    freeWaterOnly += ww > w3 ? 1 : 0;
    waterLiquidOnly += ww < w3 ? 1 : 0;
    const int h3 = c3 - w3, hw = cw - ww;
    hydrocarbonFewer += hw < h3 ? 1 : 0;
    hydrocarbonMore += hw > h3 ? 1 : 0;
    if (hw != h3) {
      std::cout << "hydrocarbon phases differ: T " << feeds[k].t << " P " << feeds[k].p << " z "
                << feeds[k].z[0] << " " << feeds[k].z[1] << " " << feeds[k].z[2]
                << ": three-phase flash " << c3 << " (" << w3 << " water-rich), free-water flash "
                << cw << " (" << ww << " free water)\n";
    }
  }
  std::cout << "water state map: " << feeds.size() << " states; three-phase flash failed "
            << failed3 << ", three phases " << threePhase << "; Gibbs flash failed " << failedG
            << "; free-water flash failed " << failedW << ", three phases " << threeW
            << "; phase counts against the three-phase flash: Gibbs fewer / more " << gibbsFewer
            << " / " << gibbsMore << "; free-water flash: free water without a water-rich "
            << "liquid " << freeWaterOnly << ", a water-rich liquid without free water "
            << waterLiquidOnly << ", hydrocarbon phases fewer / more " << hydrocarbonFewer << " / "
            << hydrocarbonMore << "; invalid endpoints " << invalidEquation << " + " << invalid_
            << "; free-water answers on one footing " << oneFooting_ << "; free-water checks " << cost.checks << " with "
            << static_cast<double>(cost.minimisations) / static_cast<double>(cost.checks)
            << " minimisations each; " << 1e3 * seconds / static_cast<double>(feeds.size())
            << " ms per state (three routes and the independent checks)\n";
}

// Free-water answers through the router as a host's flash reaches it (switch 41 = 2, 3, 1000 and
// -1), in sets that decant free water with and without liquid-liquid K-values, on states of a
// scan of three water-bearing systems at 200-440 K: each answer is a phase count the model
// holds (none of no more than 1e-12 of the feed) and the model's equilibrium by the test's own
// free-water judge. Where the default flash answers for a set with liquid-liquid K-values its
// "vapour" of 1e-16 (the rounding of 1 - the liquids' share, its composition never converged)
// had the check refuse (-101) a liquid and free water the judge finds stable (ANSWERED: each
// route answers), and at 200 K, 10,000 kPa, z 0.45 0.05 0.5 let a liquid the judge finds
// unstable (tm -0.014) pass under status 0. The other rows are states whose flashes end on a
// hydrocarbon liquid and free water that the judge finds unstable (tm -0.014 to -0.055): the
// check refuses them, or a route answers the model's equilibrium; with the check bypassed they
// came back under status 0. The last two rows are answers the flashes left loosely converged
// on the free-water basis (their K-value loops stop on a relative change of the K-values): the
// methane-rich wet gas at 250 K, 14,000 kPa beside 0.8 of water, answered under status 0 by
// the default flash (41 = 3, 1000; the judge's distance near a phase -1.2e-4) and refused by
// the free-water flash (2, -1); methane / n-decane / water at 250 K, 20,000 kPa, z 0.16 0.04 0.8,
// a liquid and free water beside a "vapour" of 4e-6 answered under status 0 (3, 1000, -1;
// -3.3e-3 near it). Converged before the check, the first is answered on every route and the
// second refused. Methane / n-decane / water with 0.49 methane at 200 K, 10,000 kPa and at
// 240 K, 20,000 kPa in a set without liquid-liquid K-values: the free-water flash's answer of a
// liquid and free water was refuted (tm -1e-4), and its re-split from the check's trial failed
// (FLAS3W's fractions ran out of range, error 31), so that 41 = 2 and -1 refused a state whose
// vapour, liquid and water the free-water basis holds; the trial's split converged by
// substitution answers it (V 0.4547 + L 0.0453 + W 0.5 at 200 K). The compare mode and the
// positive flash answer with the default flash, which fails there (100 passes) or ends on the
// refuted liquid: they refused the state (-101), and now answer it with the free-water flash,
// as a checked route whose flashes fail at its state does. With liquid-liquid K-values, at
// 240 K, 20,000 kPa, z 0.686 0.014 0.3, the default flash splits the hydrocarbons into a
// methane-rich and a decane-richer liquid beside free water, which the free-water check judged
// as one liquid and refused on every route: the methane-rich liquid is the model's vapour, and
// each route answers.
TEST_F(AnswerCheckTest, RoutedFreeWaterAnswersAreTheModelsEquilibrium) {
  System decane = kWaterSystem;
  decane.name = "CH4/nC10/H2O free water";
  decane.freeWater = true;
  System decaneLiquids = decane;
  decaneLiquids.name = "CH4/nC10/H2O free water, liquid-liquid K-values";
  decaneLiquids.liquidLiquidToo = true;
  System propaneLiquids = systemOf(fluid_systems::methanePropaneWater());
  propaneLiquids.name = "CH4/C3/H2O free water, liquid-liquid K-values";
  propaneLiquids.freeWater = true;
  propaneLiquids.liquidLiquidToo = true;
  System wetGas = systemOf(fluid_systems::wetGasWaterPairsHalf());
  wetGas.name = "wet gas free water, liquid-liquid K-values";
  wetGas.freeWater = true;
  wetGas.liquidLiquidToo = true;
  System wetGasOnly = wetGas;
  wetGasOnly.name = "wet gas free water";
  wetGasOnly.liquidLiquidToo = false;
  // The methane-rich wet gas (its water left out, the hydrocarbons in the gas's own ratios).
  const auto richGas = [](double water) {
    std::vector<double> z{0.03357, 0.02819, 0.7585, 0.07934, 0.02636, 0.01079, 0.01983, 0.02022};
    for (double& e : z) e *= (1.0 - water) / 0.97684;
    z.push_back(water);
    return z;
  };
  // A state and the routes (switch 41) that must answer it.
  struct Case {
    const System* system;
    Feed feed;
    std::vector<std::int32_t> answering;
  };
  const std::vector<std::int32_t> every{2, 3, 1000, -1};
  const std::vector<Case> cases{
      {&decaneLiquids, {200.0, 10000.0, {0.3, 0.2, 0.5}}, every},
      {&decaneLiquids, {400.0, 20000.0, {0.285, 0.665, 0.05}}, every},
      {&decaneLiquids, {440.0, 10000.0, {0.21, 0.49, 0.3}}, every},
      {&propaneLiquids, {240.0, 5000.0, {0.1, 0.4, 0.5}}, every},
      {&wetGas, {240.0, 10000.0, {0.005, 0.01, 0.2, 0.05, 0.05, 0.05, 0.06, 0.075, 0.5}}, every},
      {&decaneLiquids, {200.0, 10000.0, {0.45, 0.05, 0.5}}, {}},
      {&decaneLiquids, {240.0, 20000.0, {0.686, 0.014, 0.3}}, every},
      {&decane, {200.0, 10000.0, {0.49, 0.01, 0.5}}, every},
      {&decane, {240.0, 20000.0, {0.49, 0.01, 0.5}}, every},
      {&wetGasOnly, {250.0, 14000.0, richGas(0.8)}, every},
      {&decaneLiquids, {250.0, 20000.0, {0.16, 0.04, 0.8}}, {}},
  };
  for (const Case& c : cases) {
    open(*c.system);
    const pr_reference::PengRobinson eos(components_, kij_, c.feed.t, c.feed.p);
    for (const std::int32_t switch41 : {2, 3, 1000, -1}) {
      std::ostringstream where;
      where << c.system->name << ", 41 = " << switch41 << ", " << c.feed.t << " K, " << c.feed.p
            << " kPa, z";
      for (const double e : c.feed.z) where << " " << e;
      SCOPED_TRACE(where.str());
      const std::unique_ptr<flash_test::Flash> f = routed(c.feed, switch41);
      if (std::find(c.answering.begin(), c.answering.end(), switch41) != c.answering.end()) {
        EXPECT_EQ(f->a.IFFAIL, 0) << "answered";
      }
      if (f->a.IFFAIL != 0) continue;
      const std::vector<Phase> phases = answerPhases(*f, false);
      for (const Phase& p : phases) {
        EXPECT_GT(p.amount, free_water_judge::kNoPhase) << "a phase of a rounding's share";
      }
      bool valid = true;
      double liquidShare = 1.0;
      const double pv = freeWaterSide(*f, valid, liquidShare);
      const pr_reference::PengRobinson vapour(components_, kij_, c.feed.t, pv);
      const FreeWaterBasis basis{&vapour, c.feed.p, pv, liquidShare, c.feed.t, components_};
      const std::vector<phase_judge::Least> tm = leastDistances(eos, waterFree(phases), &basis);
      for (std::size_t k = 0; k < tm.size(); ++k) {
        EXPECT_GE(tm[k].away, -kMissing) << "phase " << k << ": " << describe(phases);
        EXPECT_GE(tm[k].anywhere, -kConverged) << "phase " << k << ": " << describe(phases);
      }
    }
  }
}

}  // namespace
