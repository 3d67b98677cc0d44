// Every answer a multiphase flash reports solved is a stable equilibrium: feeds across the phase
// diagrams of systems the phase-stability literature works on (a binary with a narrow
// liquid-liquid region, methane / hydrogen sulphide, a methane / carbon dioxide / hydrogen
// sulphide mixture, a natural gas of ten components near its dew point, methane / n-decane /
// water), through the three-phase flash (router, switch 41 = 2, one equation for both K-value
// levels), the Gibbs flash and the free-water flash. Each returned phase, and the feed of a
// single-phase answer, is tested by the test's own tangent-plane minimisation on its own
// long-double Peng-Robinson equation (peng_robinson_reference.cpp): from the Wilson trials,
// each component nearly pure, the other phases, and points on a grid (the whole composition
// triangle for three components or fewer, lines towards each pure component beyond).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <iostream>
#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "flash/multiphase/answer_check.hpp"
#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/multiphase/three_phase_flash.hpp"
#include "flash/multiphase/slots.hpp"
#include "flash_support.hpp"
#include "methods/methods.hpp"
#include "multiphase_test_support.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"

namespace {

class InstallSlots : public ::testing::Environment {
 public:
  void SetUp() override { multiphase::installSlots(); }
};
const auto* const kInstalled = ::testing::AddGlobalTestEnvironment(new InstallSlots);

using pr_reference::Real;

// The tolerances of a tangent-plane distance (per mole of trial phase). Near a phase of the
// answer the distance shows how well the answer converged: the multiphase flashes stop at a
// relative K change of 1e-4, which leaves the fugacities of their phases up to about that
// apart. Away from every phase of the answer (a largest mole-fraction difference above
// kAway), a distance below -kMissing is a phase the answer lacks.
constexpr Real kConverged = 1e-4L;
constexpr Real kMissing = 1e-6L;
constexpr Real kAway = 0.02L;
// Components of a phase below this share are left out of its test, as the library's check
// does: the flashes bound their K-values, which holds a component the equation would put at
// 1e-28 in a liquid at 1e-15 of its vapour fraction there.
constexpr Real kTrace = 1e-12L;

Real total(const std::vector<Real>& v) {
  Real s = 0.0L;
  for (const Real e : v) s += e;
  return s;
}

// The test's own minimisation of the reduced tangent-plane distance
//   tpd(w) = sum_i w_i (ln w_i + ln phi_i(w) - ln x_i - ln phi_i(x))
// of the phase X over trial mole fractions W (components of X only).
class TangentPlane {
 public:
  TangentPlane(const pr_reference::PengRobinson& eos, const std::vector<double>& x)
      : eos_(eos), x_(x.size()), d_(x.size()) {
    for (std::size_t i = 0; i < x.size(); ++i) x_[i] = x[i] >= kTrace ? x[i] : 0.0L;
    const Real s = total(x_);
    for (Real& e : x_) e /= s;
    const std::vector<Real> lp = eos_.lnPhi(x_);
    for (std::size_t i = 0; i < x_.size(); ++i) d_[i] = x_[i] > 0.0L ? std::log(x_[i]) + lp[i] : 0;
  }

  // The least distance met at a point away from every phase of the answer, and anywhere.
  struct Least {
    Real away = 0.0L, anywhere = 0.0L;
  };

  void setPhases(const std::vector<std::vector<double>>& phases) { phases_ = phases; }

  Real tpd(std::vector<Real> w) const {
    if (!restrict(w)) return 0.0L;
    const std::vector<Real> lp = eos_.lnPhi(w);
    Real t = 0.0L;
    for (std::size_t i = 0; i < w.size(); ++i) {
      if (w[i] > 0.0L) t += w[i] * (std::log(w[i]) + lp[i] - d_[i]);
    }
    least_.anywhere = std::min(least_.anywhere, t);
    if (away(w)) least_.away = std::min(least_.away, t);
    return t;
  }

  // Successive substitution W_i = exp(d_i - ln phi_i(w)) from W; the least distance met.
  Real minimise(std::vector<Real> w) const {
    Real least = tpd(w);
    for (int pass = 0; pass < 300; ++pass) {
      if (!restrict(w)) return least;
      const std::vector<Real> lp = eos_.lnPhi(w);
      std::vector<Real> next(w.size(), 0.0L);
      Real change = 0.0L;
      for (std::size_t i = 0; i < w.size(); ++i) {
        if (x_[i] > 0.0L) next[i] = std::exp(d_[i] - lp[i]);
      }
      const Real s = total(next);
      for (std::size_t i = 0; i < w.size(); ++i) {
        next[i] /= s;
        change = std::max(change, std::abs(next[i] - w[i]));
      }
      w = next;
      least = std::min(least, tpd(w));
      if (change < 1e-13L) break;
    }
    return least;
  }

  // The least distances from every trial and grid point; OTHERS are the answer's other phases.
  Least least(const std::vector<std::vector<double>>& others) const {
    least_ = {};
    const std::size_t n = x_.size();
    std::vector<std::vector<Real>> starts;
    const std::vector<Real> k = eos_.wilson();
    std::vector<Real> up(n), down(n);
    for (std::size_t i = 0; i < n; ++i) {
      up[i] = x_[i] * k[i];
      down[i] = x_[i] / k[i];
    }
    starts.push_back(up);
    starts.push_back(down);
    for (std::size_t j = 0; j < n; ++j) {
      std::vector<Real> w(n, 1e-4L);
      w[j] = 1.0L;
      starts.push_back(w);
    }
    for (const std::vector<double>& o : others) starts.emplace_back(o.begin(), o.end());
    Real best = 0.0L;
    for (const std::vector<Real>& s : starts) best = std::min(best, minimise(s));
    // The grid: its points, and a minimisation from the lowest few.
    std::vector<std::pair<Real, std::vector<Real>>> grid;
    const auto add = [&](std::vector<Real> w) { grid.emplace_back(tpd(w), std::move(w)); };
    std::size_t present = 0;
    for (const Real e : x_) present += e > 0.0L ? 1 : 0;
    if (present <= 3) {
      constexpr int kSteps = 40;
      std::vector<std::size_t> idx;
      for (std::size_t i = 0; i < n; ++i) {
        if (x_[i] > 0.0L) idx.push_back(i);
      }
      while (idx.size() < 3) idx.push_back(idx.back());
      for (int a = 0; a <= kSteps; ++a) {
        for (int b = 0; a + b <= kSteps; ++b) {
          std::vector<Real> w(n, 0.0L);
          w[idx[0]] += (a + 0.01L) / kSteps;
          w[idx[1]] += (b + 0.01L) / kSteps;
          w[idx[2]] += (kSteps - a - b + 0.01L) / kSteps;
          add(w);
        }
      }
    } else {
      for (std::size_t j = 0; j < n; ++j) {
        for (int s = 1; s < 20; ++s) {
          std::vector<Real> w = x_;
          for (std::size_t i = 0; i < n; ++i) w[i] *= 1.0L - s / 20.0L;
          w[j] += s / 20.0L;
          add(w);
        }
      }
    }
    std::sort(grid.begin(), grid.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t g = 0; g < grid.size(); ++g) {
      best = std::min(best, grid[g].first);
      if (g < 6) best = std::min(best, minimise(grid[g].second));
    }
    return least_;
  }

 private:
  // W normalised over the components of X; false when nothing is left.
  bool restrict(std::vector<Real>& w) const {
    for (std::size_t i = 0; i < w.size(); ++i) {
      if (!(x_[i] > 0.0L) || !(w[i] > 0.0L)) w[i] = x_[i] > 0.0L ? 1e-300L : 0.0L;
    }
    const Real s = total(w);
    if (!(s > 0.0L)) return false;
    for (Real& e : w) e /= s;
    return true;
  }

  bool away(const std::vector<Real>& w) const {
    for (const std::vector<double>& p : phases_) {
      Real d = 0.0L;
      for (std::size_t i = 0; i < w.size(); ++i) d = std::max(d, std::abs(w[i] - p[i]));
      if (d < kAway) return false;
    }
    return true;
  }

  const pr_reference::PengRobinson& eos_;
  std::vector<Real> x_, d_;
  std::vector<std::vector<double>> phases_;
  mutable Least least_;
};

// One phase of an answer.
struct Phase {
  double amount;
  std::vector<double> x;
};

// The phases of an answer in the flash arguments: the vapour, the liquid (or both liquids of
// a three-phase or Gibbs flash's two-liquid answer) and free water.
std::vector<Phase> answerPhases(const flash_test::Flash& f, bool liquidSplit) {
  std::vector<Phase> out;
  const std::size_t n = f.z.size();
  const flash::SplitState& s = *f.a.state;
  if (s.FVAPOR > 0.0) out.push_back({s.FVAPOR, f.y});
  if (liquidSplit && flash::MPFRC1() > 0.0 && flash::MPFRC2() > 0.0) {
    const flash::LiquidLiquidArrays kept = flash::liquidLiquidArrays(n);
    out.push_back({s.FLIQHC * flash::MPFRC1(), {kept.FWX1.begin(), kept.FWX1.begin() + n}});
    out.push_back({s.FLIQHC * flash::MPFRC2(), {kept.FWX2.begin(), kept.FWX2.begin() + n}});
  } else if (s.FLIQHC > 0.0) {
    out.push_back({s.FLIQHC, f.x});
  }
  if (s.FWATER > 0.0) {
    std::vector<double> water(n, 0.0);
    water[static_cast<std::size_t>(problem::THCTL.idecnt - 1)] = 1.0;
    out.push_back({s.FWATER, water});
  }
  return out;
}

// A free-water answer on a water-free basis: its water is the model's (a phase of pure water,
// water in the other phases by the set's own correlation), not the equation's; the
// hydrocarbons of its vapour and liquid are the equation's.
std::vector<Phase> waterFree(const std::vector<Phase>& phases) {
  std::vector<Phase> out;
  const std::size_t water = static_cast<std::size_t>(problem::THCTL.idecnt - 1);
  for (Phase p : phases) {
    p.x[water] = 0.0;
    double s = 0.0;
    for (const double e : p.x) s += e;
    if (!(s > 0.0)) continue;
    for (double& e : p.x) e /= s;
    out.push_back(p);
  }
  return out;
}

std::string describe(const std::vector<Phase>& phases) {
  std::ostringstream o;
  for (const Phase& p : phases) {
    o << p.amount << " (";
    for (const double e : p.x) o << " " << e;
    o << " ) ";
  }
  return o.str();
}

// The least distance of each phase of an answer (the feed itself for one phase).
std::vector<TangentPlane::Least> leastDistances(const pr_reference::PengRobinson& eos,
                                                const std::vector<Phase>& phases) {
  std::vector<TangentPlane::Least> out;
  std::vector<std::vector<double>> all;
  for (const Phase& p : phases) {
    if (p.amount > 1e-12) all.push_back(p.x);
  }
  for (std::size_t k = 0; k < phases.size(); ++k) {
    if (!(phases[k].amount > 1e-12)) continue;
    std::vector<std::vector<double>> others;
    for (std::size_t q = 0; q < phases.size(); ++q) {
      if (q != k) others.push_back(phases[q].x);
    }
    TangentPlane plane(eos, phases[k].x);
    plane.setPhases(all);
    out.push_back(plane.least(others));
  }
  return out;
}

// A system: its components, its pair coefficients (packed k(i, j), j < i, at i(i-1)/2 + j)
// and whether its set decants free water.
struct System {
  const char* name;
  std::vector<std::string> components;
  std::vector<double> kij;
  bool freeWater = false;
  bool vapourLiquidOnly = false;  // no liquid-liquid K-value code: the router's two-phase route
};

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
    d.components = flash_test::components(s.components);
    const std::int32_t water = s.freeWater ? static_cast<std::int32_t>(s.components.size()) : 0;
    fixtures::MethodSetSpec set = flash_test::pengRobinsonSet("PR", water);
    const std::vector<double> kij = s.kij;
    set.parameterBlocks = {[kij](const std::vector<fixtures::ComponentSpec>& c) {
      return fixtures::cubicParameterBlock(102, fixtures::CubicForm::PengRobinson, c, kij);
    }};
    if (!s.freeWater && !s.vapourLiquidOnly) {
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
      const flash::ScopedFlashAlgorithms scoped(table);
      services::GDPOPT.words(141) = 2;  // switch 41: the router's own multiphase flashes
      threePhaseResult = -1;
      flash::FLASTP(f->a);
      services::GDPOPT.words(141) = 0;
      if (r == Route::ThreePhase && threePhaseResult != 0) f->a.IFFAIL = 1;
    }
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
      std::vector<int> row;
      for (const Route r : routes) {
        std::ostringstream where;
        where << s.name << " " << routeName(r) << " T " << feed.t << " P " << feed.p << " z";
        for (const double e : feed.z) where << " " << e;
        SCOPED_TRACE(where.str());
        const auto f = flash(r, feed);
        if (f->a.IFFAIL != 0) {
          row.push_back(0);
          continue;
        }
        std::vector<Phase> phases = answerPhases(*f, r == Route::ThreePhase || r == Route::Gibbs);
        if (r == Route::FreeWater) phases = waterFree(phases);
        int present = 0;
        for (const Phase& p : phases) present += p.amount > 1e-12 ? 1 : 0;
        row.push_back(present);
        const std::vector<TangentPlane::Least> tm = leastDistances(eos, phases);
        for (std::size_t k = 0; k < tm.size(); ++k) {
          EXPECT_GE(tm[k].away, -kMissing) << "phase " << k << " of " << present << ": "
                                           << describe(phases);
          EXPECT_GE(tm[k].anywhere, -kConverged) << "phase " << k << " of " << present << ": "
                                                 << describe(phases);
        }
      }
      counts.push_back(row);
    }
    return counts;
  }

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
const System kMethaneHydrogenSulphide{"CH4/H2S", {"METHANE", "HYDROGEN SULFIDE"}, {0.083}};
const System kAcidGas{"CH4/CO2/H2S",
                      {"METHANE", "CARBON DIOXIDE", "HYDROGEN SULFIDE"},
                      {0.1, 0.083, 0.1}};
const System kMethanePropane{"CH4/C3", {"METHANE", "PROPANE"}, {0.0}};
const System kWaterSystem{"CH4/nC10/H2O", {"METHANE", "N-DECANE", "WATER"}, {0.0, 0.5, 0.5}};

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
    for (const std::vector<double>& z : std::vector<std::vector<double>>{
             {0.3, 0.3, 0.4}, {0.5, 0.4999, 0.0001}, {0.5, 0.000001, 0.499999},
             {0.000001, 0.5, 0.499999}, {0.9998, 0.0001, 0.0001}}) {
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

TEST_F(AnswerCheckTest, ANaturalGasNearItsDewPoint) {
  System gas{"natural gas", flash_test::kNaturalGas,
             std::vector<double>(flash_test::kNaturalGas.size() *
                                     (flash_test::kNaturalGas.size() - 1) / 2,
                                 0.0)};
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
            << "; phase counts differ (three-phase fewer / more) " << fewer << " / " << more
            << "; " << 1e3 * seconds / static_cast<double>(feeds.size())
            << " ms per state (both routes and the independent checks)\n";
}

}  // namespace
