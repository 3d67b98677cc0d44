// The free-water flash on the Peng-Robinson K-values of the engine, beside the default flash
// with its free-water option: gas, condensate and water feeds, and a wet gas just inside its
// water dew point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "flash/multiphase/answer_check.hpp"
#include "flash/multiphase/free_water_check.hpp"
#include "flash/multiphase/free_water_convergence.hpp"
#include "flash/multiphase/free_water_flash.hpp"
#include "flash/multiphase/multiphase_test_support.hpp"
#include "flash/multiphase/router_check.hpp"
#include "flash/multiphase/slots.hpp"
#include "flash/stream_flash.hpp"
#include "flash_support.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "support/allocation_counter.hpp"
#include "thermo/equilibrium/equilibrium.hpp"

namespace {
namespace free_water_pr_cases {

using flash_test::setSwitch;

class InstallSlots : public ::testing::Environment {
 public:
  void SetUp() override { multiphase::installSlots(); }
};
const auto* const kInstalled = ::testing::AddGlobalTestEnvironment(new InstallSlots);

constexpr std::size_t kComponents = 7, kWater = 6;

// FLS3W1 behind a recorder, so that a test knows the free-water flash gave the answer.
std::int32_t freeWaterResult = -1;
void recordingFls3w1(flash::IsothermalFlash& a, const flash::FreeWaterWork& w,
                     std::int32_t& level) {
  multiphase::FLS3W1(a, w, level);
  freeWaterResult = a.IFFAIL;
}

class FreeWaterPengRobinson : public ::testing::Test {
 protected:
  void SetUp() override {
    fixtures::ProblemDescription d;
    d.name = "freewaterpr";
    d.components = flash_test::components(
        {"METHANE", "ETHANE", "PROPANE", "N-BUTANE", "N-HEXANE", "N-DECANE", "WATER"});
    d.methodSets = {flash_test::pengRobinsonSet("PR", 7)};
    problem_ = std::make_unique<flash_test::OpenProblem>(dir_, d);
    flash_test::useSet(1);
    ASSERT_EQ(problem::THCTL.idecnt, 7);
    table_.fls3w1 = &recordingFls3w1;
    scoped_ = std::make_unique<flash::ScopedFlashAlgorithms>(table_);
  }
  void TearDown() override {
    scoped_.reset();
    setSwitch(41, 0);
    problem_.reset();
  }

  static std::vector<double> criticalTemperatures() {
    std::vector<double> tc(kComponents);
    const std::int32_t sector =
        problem::COPTRS.realSector(problem::ComponentReal::CriticalTemperature);
    for (std::size_t i = 0; i < kComponents; ++i) {
      tc[i] = storage::CORSTO.real(sector + static_cast<std::int32_t>(i + 1));
    }
    return tc;
  }

  // The router at switch 41 = S41 (2: the free-water flash; 1: the default flash).
  static std::unique_ptr<flash_test::Flash> route(const std::vector<double>& z, double t, double p,
                                                  std::int32_t s41) {
    auto f = std::make_unique<flash_test::Flash>(z, t, p);
    f->tcrit = criticalTemperatures();
    f->a.GTOL = 1e-10;
    f->a.ZWFEED = z[kWater];
    setSwitch(41, s41);
    freeWaterResult = -1;
    flash::FLASTP(f->a);
    return f;
  }

  // The set's water words at T and P from a K-value call with vapour Y and liquid X: the
  // water's vapour fraction over free water (YWD) and its fraction in a hydrocarbon liquid
  // beside free water (XWD, which depends on the liquid).
  struct WaterWords {
    double ywd, xwd;
  };
  static WaterWords waterWords(std::vector<double> y, std::vector<double> x, double t, double p) {
    std::vector<double> k(kComponents);
    double zv = 0.0, zl = 0.0;
    std::int32_t kccall = 12, ierr = 0, ifugst = 0;
    const auto n = static_cast<std::int32_t>(kComponents);
    equilibrium::KCALC(n, n, y, x, k, t, p, zv, zl, kccall, 0, 1, ierr, 0, ifugst);
    return {problem::THCTL.ywd, problem::THCTL.xwd};
  }
  static double saturatedVapourWater(const std::vector<double>& z, double t, double p) {
    return waterWords(z, z, t, p).ywd;
  }

  testing_support::StopThrows stop_;
  testing_support::TempDir dir_;
  std::unique_ptr<flash_test::OpenProblem> problem_;
  flash::FlashAlgorithms table_ = flash::flashAlgorithms();
  std::unique_ptr<flash::ScopedFlashAlgorithms> scoped_;
};

// Wherever the default flash finds free water, the free-water flash agrees with it on the four
// fractions to 1e-5 and on the vapour's water fraction to 1e-6 relative.
TEST_F(FreeWaterPengRobinson, AgreesWithTheDefaultFlash) {
  struct Case {
    const char* label;
    std::vector<double> z;
    double t, p;
  };
  const std::vector<Case> cases = {
      {"wet gas", {0.85, 0.06, 0.03, 0.015, 0.005, 0.0, 0.04}, 300.0, 5000.0},
      {"lean gas, cold", {0.9, 0.05, 0.02, 0.01, 0.0, 0.0, 0.02}, 280.0, 7000.0},
      {"condensate", {0.6, 0.08, 0.06, 0.05, 0.06, 0.1, 0.05}, 320.0, 3000.0},
      {"oil and water", {0.01, 0.02, 0.05, 0.1, 0.3, 0.42, 0.1}, 300.0, 1000.0},
      {"mostly water", {0.05, 0.01, 0.01, 0.005, 0.005, 0.02, 0.9}, 330.0, 1000.0},
  };
  std::int32_t compared = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto fw = route(c.z, c.t, c.p, 2);
    ASSERT_EQ(fw->a.IFFAIL, 0);
    EXPECT_EQ(freeWaterResult, 0) << "the free-water flash gave the answer";
    const auto plain = route(c.z, c.t, c.p, 1);
    ASSERT_EQ(plain->a.IFFAIL, 0);
    std::cout << c.label << ": free-water flash V, L, W = " << fw->a.state->FVAPOR << ", "
              << fw->a.state->FLIQHC << ", " << fw->a.state->FWATER << "; default flash "
              << plain->a.state->FVAPOR << ", " << plain->a.state->FLIQHC << ", "
              << plain->a.state->FWATER << "\n";
    // Balance of every component over the three phases.
    for (std::size_t i = 0; i < kComponents; ++i) {
      const double water = i == kWater ? fw->a.state->FWATER : 0.0;
      EXPECT_NEAR(fw->a.state->FVAPOR * fw->y[i] + fw->a.state->FLIQHC * fw->x[i] + water, c.z[i],
                  1e-8);
    }
    if (!(plain->a.state->FWATER > 0.0)) continue;
    ++compared;
    EXPECT_NEAR(fw->a.state->FVAPOR, plain->a.state->FVAPOR, 1e-5);
    EXPECT_NEAR(fw->a.state->FLIQHC, plain->a.state->FLIQHC, 1e-5);
    EXPECT_NEAR(fw->a.state->FWATER, plain->a.state->FWATER, 1e-5);
    EXPECT_NEAR(fw->a.state->FTOTLQ, plain->a.state->FTOTLQ, 1e-5);
    if (fw->a.state->FVAPOR > 0.0) {
      EXPECT_NEAR(fw->y[kWater], plain->y[kWater], 1e-6 * plain->y[kWater]);
    }
  }
  EXPECT_GE(compared, 3);
}

// A wet gas 0.5 K inside its water dew point: the free-water flash finds its water phase, and
// the vapour holds the saturated water fraction.
TEST_F(FreeWaterPengRobinson, FindsTheWaterPhaseJustInsideTheDewPoint) {
  const double p = 5000.0, zw = 0.002;
  std::vector<double> z{0.9, 0.05, 0.03, 0.015, 0.003, 0.0, zw};
  z[0] = 1.0 - (0.05 + 0.03 + 0.015 + 0.003 + zw);
  // The water dew point: where the gas's water fraction is the vapour's over free water.
  double lo = 280.0, hi = 380.0;
  for (int i = 0; i < 60; ++i) {
    const double mid = 0.5 * (lo + hi);
    (saturatedVapourWater(z, mid, p) > zw ? hi : lo) = mid;
  }
  const double dew = 0.5 * (lo + hi);
  const double t = dew - 0.5;
  const double ywd = saturatedVapourWater(z, t, p);
  const auto fw = route(z, t, p, 2);
  ASSERT_EQ(fw->a.IFFAIL, 0);
  EXPECT_EQ(freeWaterResult, 0);
  const auto plain = route(z, t, p, 1);
  std::cout << "wet gas, water dew point " << dew << " K; 0.5 K inside: free water "
            << fw->a.state->FWATER << " (default flash " << plain->a.state->FWATER << ")\n";
  EXPECT_GT(fw->a.state->FWATER, 0.0);
  EXPECT_NEAR(fw->a.state->FWATER,
              zw - fw->a.state->FVAPOR * ywd - fw->a.state->FLIQHC * fw->x[kWater], 1e-8);
  EXPECT_NEAR(fw->y[kWater], ywd, 1e-6 * ywd);
}

// A re-flash of the condensate at the same T, P and z, started from the converged result, gives
// the same fractions and compositions.
TEST_F(FreeWaterPengRobinson, AReflashFromTheAnswerGivesTheAnswer) {
  const std::vector<double> z{0.6, 0.08, 0.06, 0.05, 0.06, 0.1, 0.05};
  const auto first = route(z, 320.0, 3000.0, 2);
  ASSERT_EQ(freeWaterResult, 0);
  auto again = std::make_unique<flash_test::Flash>(z, 320.0, 3000.0);
  again->tcrit = criticalTemperatures();
  again->a.GTOL = 1e-10;
  again->a.ZWFEED = z[kWater];
  again->x = first->x;
  again->y = first->y;
  again->k = first->k;
  again->a.INITFL = 1;
  again->a.state->FVAPOR = first->a.state->FVAPOR;
  again->a.state->FLIQHC = first->a.state->FLIQHC;
  again->a.state->FWATER = first->a.state->FWATER;
  again->a.state->FTOTLQ = first->a.state->FTOTLQ;
  setSwitch(41, 2);
  freeWaterResult = -1;
  flash::FLASTP(again->a);
  ASSERT_EQ(freeWaterResult, 0);
  EXPECT_NEAR(again->a.state->FVAPOR, first->a.state->FVAPOR, 1e-8);
  EXPECT_NEAR(again->a.state->FLIQHC, first->a.state->FLIQHC, 1e-8);
  EXPECT_NEAR(again->a.state->FWATER, first->a.state->FWATER, 1e-8);
  for (std::size_t i = 0; i < kComponents; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(again->x[i], first->x[i], 1e-7);
    EXPECT_NEAR(again->y[i], first->y[i], 1e-7);
  }
}

// The free-water model in the test's own terms: the water phase is pure water; the vapour
// holds the water fraction YWD and a hydrocarbon liquid beside free water XWD (the set's water
// correlations, from a K-value call); the hydrocarbons split as y_i = K_i x_i with
// K_i = phi_i(x', P) / phi_i(y', P (1 - YWD)) of the test's Peng-Robinson equation on the
// water-free fractions x' and y', the vapour's taken at the hydrocarbons' partial pressure.
using pr_reference::Real;

std::vector<pr_reference::Component> hydrocarbons() {
  std::vector<pr_reference::Component> c;
  for (const char* n : {"METHANE", "ETHANE", "PROPANE", "N-BUTANE", "N-HEXANE", "N-DECANE"}) {
    const fixtures::ComponentSpec s = fixtures::publishedComponent(n);
    c.push_back({s.criticalTemperature, s.criticalPressure, s.acentricFactor});
  }
  return c;
}

template <class V>
std::vector<Real> waterFree(const V& v) {
  std::vector<Real> d(kWater);
  Real sum = 0.0L;
  for (std::size_t i = 0; i < kWater; ++i) sum += v[i];
  for (std::size_t i = 0; i < kWater; ++i) d[i] = v[i] / sum;
  return d;
}

std::vector<double> withWater(const std::vector<Real>& d, double water) {
  std::vector<double> v(kComponents);
  for (std::size_t i = 0; i < kWater; ++i) v[i] = static_cast<double>(d[i]) * (1.0 - water);
  v[kWater] = water;
  return v;
}

// Vapour, hydrocarbon liquid and free water of the feed, from a liquid that starts nearly
// pure decane: successive substitution on K around a Newton solve of the two balances
// sum x_i = 1 - XWD and sum y_i = 1 - YWD in the vapour and liquid amounts. Empty when the
// split finds no liquid (its amount not above 0) or does not settle.
struct ModelSplit {
  Real v = 0.0L, l = 0.0L, w = 0.0L;
  std::vector<double> y, x;
  bool found = false;
};
template <class Words>
ModelSplit modelSplit(const std::vector<double>& z, double t, double p, const Words& words) {
  const pr_reference::PengRobinson liquidEos(hydrocarbons(), {}, t, p);
  std::vector<Real> yd = waterFree(z), xd(kWater, 1e-3L);
  xd[kWater - 1] = 1.0L;
  xd = waterFree(xd);
  ModelSplit r;
  r.v = 0.9L;
  r.l = 0.05L;
  for (int pass = 0; pass < 500; ++pass) {
    const auto [ywd, xwd] = words(withWater(yd, 0.0), withWater(xd, 0.0));
    const pr_reference::PengRobinson vapourEos(hydrocarbons(), {}, t, p * (1.0 - ywd));
    const std::vector<Real> lv = vapourEos.lnPhi(yd), ll = liquidEos.lnPhi(xd);
    std::vector<Real> k(kWater);
    for (std::size_t i = 0; i < kWater; ++i) k[i] = std::exp(ll[i] - lv[i]);
    for (int step = 0; step < 100; ++step) {
      Real f1 = xwd - 1.0L, f2 = ywd - 1.0L, a11 = 0, a12 = 0, a21 = 0, a22 = 0;
      for (std::size_t i = 0; i < kWater; ++i) {
        const Real d = r.l + r.v * k[i], q = z[i] / d, q2 = q / d;
        f1 += q;
        f2 += k[i] * q;
        a11 -= k[i] * q2;
        a12 -= q2;
        a21 -= k[i] * k[i] * q2;
        a22 -= k[i] * q2;
      }
      const Real det = a11 * a22 - a12 * a21;
      const Real dv = -(f1 * a22 - a12 * f2) / det, dl = -(a11 * f2 - a21 * f1) / det;
      Real lambda = 1.0L;  // every L + V K_i stays positive
      for (std::size_t i = 0; i < kWater; ++i) {
        const Real d = r.l + r.v * k[i], dd = dl + dv * k[i];
        if (dd < 0.0L) lambda = std::min(lambda, -0.9L * d / dd);
      }
      r.v += lambda * dv;
      r.l += lambda * dl;
      if (std::fabs(dv) + std::fabs(dl) < 1e-15L) break;
    }
    Real change = 0.0L;
    std::vector<Real> x(kWater), y(kWater);
    for (std::size_t i = 0; i < kWater; ++i) {
      x[i] = z[i] / (r.l + r.v * k[i]);
      y[i] = k[i] * x[i];
    }
    x = waterFree(x);
    y = waterFree(y);
    for (std::size_t i = 0; i < kWater; ++i) {
      change = std::max({change, std::fabs(x[i] - xd[i]), std::fabs(y[i] - yd[i])});
    }
    xd = x;
    yd = y;
    if (change < 1e-13L) {
      r.w = z[kWater] - r.v * ywd - r.l * xwd;
      r.y = withWater(yd, ywd);
      r.x = withWater(xd, xwd);
      r.found = r.l > 0.0L && r.v > 0.0L && r.w > 0.0L;
      return r;
    }
  }
  return r;
}

// The hydrocarbon liquid that the vapour Y would drop, from a start of component J nearly pure:
// direct substitution on x_i = y_i phi_i(y', P (1 - y_w)) / phi_i(x', P). Its sum S over the
// hydrocarbons at the stationary point, against 1 - x_w, the hydrocarbons' share of such a
// liquid: above it, the liquid lowers the Gibbs energy and Y is no equilibrium vapour.
struct Incipient {
  Real sum = 0.0L;
  std::vector<Real> liquid;  // water-free
};
Incipient incipientLiquid(const std::vector<double>& y, double t, double p, std::size_t j) {
  const pr_reference::PengRobinson vapourEos(hydrocarbons(), {}, t, p * (1.0 - y[kWater]));
  const pr_reference::PengRobinson liquidEos(hydrocarbons(), {}, t, p);
  const std::vector<Real> lv = vapourEos.lnPhi(waterFree(y));
  Incipient r;
  r.liquid.assign(kWater, 1e-3L);
  r.liquid[j] = 1.0L;
  r.liquid = waterFree(r.liquid);
  for (int pass = 0; pass < 2000; ++pass) {
    const std::vector<Real> ll = liquidEos.lnPhi(r.liquid);
    std::vector<Real> x(kWater);
    r.sum = 0.0L;
    for (std::size_t i = 0; i < kWater; ++i) r.sum += x[i] = y[i] * std::exp(lv[i] - ll[i]);
    x = waterFree(x);
    Real change = 0.0L;
    for (std::size_t i = 0; i < kWater; ++i)
      change = std::max(change, std::fabs(x[i] - r.liquid[i]));
    r.liquid = x;
    if (change < 1e-14L) break;
  }
  return r;
}

// A wet gas with a little decane splits at 400 and 420 K and 5000 kPa into vapour, free water
// and a hydrocarbon liquid of 2 % and 0.5 %, which the free-water flash must not lose (the
// three-phase flash once returned such a case as vapour and water); at 440 K, and at 440 K and
// 10000 kPa, the liquid is gone. Each answer against the model's own split, and its vapour
// against the hydrocarbon liquid it would drop from every nearly pure start: none lowers the
// Gibbs energy beyond the flash's tolerance (a liquid within 0.05 of the vapour's water-free
// fractions is the vapour itself, of which the model's pressures make a spurious "liquid").
TEST_F(FreeWaterPengRobinson, AHydrocarbonLiquidOfAFewPercentIsNotLost) {
  const std::vector<double> z{0.70, 0.06, 0.04, 0.03, 0.03, 0.02, 0.12};
  struct Case {
    double t, p;
    bool liquid;
  };
  const Case cases[] = {{400.0, 5000.0, true},
                        {420.0, 5000.0, true},
                        {440.0, 5000.0, false},
                        {440.0, 10000.0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.t) + " K, " + std::to_string(c.p) + " kPa");
    const auto fw = route(z, c.t, c.p, 2);
    ASSERT_EQ(fw->a.IFFAIL, 0);
    ASSERT_EQ(freeWaterResult, 0) << "the free-water flash gave the answer";
    const double v = fw->a.state->FVAPOR, l = fw->a.state->FLIQHC, w = fw->a.state->FWATER;
    const auto words = [&](const std::vector<double>& y, const std::vector<double>& x) {
      const WaterWords ww = waterWords(y, x, c.t, c.p);
      return std::pair<Real, Real>(ww.ywd, ww.xwd);
    };
    const ModelSplit ref = modelSplit(z, c.t, c.p, words);
    ASSERT_EQ(ref.found, c.liquid);
    if (c.liquid) {
      EXPECT_NEAR(v, static_cast<double>(ref.v), 1e-5);
      EXPECT_NEAR(l, static_cast<double>(ref.l), 1e-5) << "the hydrocarbon liquid";
      EXPECT_NEAR(w, static_cast<double>(ref.w), 1e-5);
      for (std::size_t i = 0; i < kComponents; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(fw->y[i], ref.y[i], 1e-5);
        EXPECT_NEAR(fw->x[i], ref.x[i], 1e-5);
      }
    } else {
      EXPECT_EQ(l, 0.0);
    }
    const std::vector<double> y(fw->y.begin(), fw->y.end());
    const std::vector<Real> gas = waterFree(y);
    for (std::size_t j = 0; j < kWater; ++j) {
      const Incipient trial = incipientLiquid(y, c.t, c.p, j);
      Real apart = 0.0L;
      for (std::size_t i = 0; i < kWater; ++i)
        apart = std::max(apart, std::fabs(trial.liquid[i] - gas[i]));
      if (apart < 0.05L) continue;
      // The water of a liquid beside the vapour: XWD beside free water, less without.
      const WaterWords ww = waterWords(y, withWater(trial.liquid, 0.0), c.t, c.p);
      const double xw = ww.xwd * std::min(1.0, y[kWater] / ww.ywd);
      EXPECT_LE(static_cast<double>(trial.sum), (1.0 - xw) * (1.0 + 1e-6)) << "start " << j;
    }
  }
}

// The basis of the hydrocarbons' K-values in a set that decants free water: the K-value engine
// leaves the water out of both phases, so that K_i = phi_i(x', P) / phi_i(y', P (1 - y_w)) on
// the water-free fractions x' and y', the vapour's at the hydrocarbons' partial pressure (the
// water vapour an ideal partner of the dry gas). Converged answers of the condensate at 320 and
// 400 K hold it on every ln K to 1e-5 (their outer loop stops on a relative change of K of
// 2e-4, which leaves ln K about 4e-6 from its limit). The same phases by the equation with the
// water in them, or water-free at the total pressure, differ from it by up to 0.8 % and 0.4 %
// at 320 K and 7 % and 4 % at 400 K, where the vapour holds 5.6 % water: that is the model,
// not a fault.
TEST_F(FreeWaterPengRobinson, HydrocarbonKValuesAreThoseOfTheWaterFreePhases) {
  const std::vector<double> z{0.6, 0.08, 0.06, 0.05, 0.06, 0.1, 0.05};
  for (const double t : {320.0, 400.0}) {
    SCOPED_TRACE(std::to_string(t) + " K");
    constexpr double p = 3000.0;
    const auto fw = route(z, t, p, 2);
    ASSERT_EQ(fw->a.IFFAIL, 0);
    ASSERT_EQ(freeWaterResult, 0) << "the free-water flash gave the answer";
    ASSERT_GT(fw->a.state->FVAPOR, 0.0);
    ASSERT_GT(fw->a.state->FLIQHC, 0.0);
    const pr_reference::PengRobinson liquidEos(hydrocarbons(), {}, t, p);
    const pr_reference::PengRobinson vapourEos(hydrocarbons(), {}, t, p * (1.0 - fw->y[kWater]));
    const std::vector<Real> ll = liquidEos.lnPhi(waterFree(fw->x));
    const std::vector<Real> lv = vapourEos.lnPhi(waterFree(fw->y));
    for (std::size_t i = 0; i < kWater; ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(std::log(fw->y[i] / fw->x[i]), static_cast<double>(ll[i] - lv[i]), 1e-5);
    }
  }
}

// The stream flash of the wet natural gas (1 % water) in a set that decants free water, with the
// free-water flash: its dew point at 2000 kPa is where the water condenses first, and 0.5 K
// inside it the gas is saturated over its free water. (With water an ordinary component of the
// set, the first liquid is water-rich, which a flash from Wilson K-values does not find.)
class FreeWaterStream : public ::testing::Test {
 protected:
  void SetUp() override {
    fixtures::ProblemDescription d;
    d.name = "wetgas";
    d.components =
        flash_test::components({"NITROGEN", "CARBON DIOXIDE", "HYDROGEN SULFIDE", "METHANE",
                                "ETHANE", "PROPANE", "N-BUTANE", "N-PENTANE", "N-HEXANE", "WATER"});
    d.methodSets = {flash_test::withEquationEntropies(flash_test::pengRobinsonSet("PR-WATER", 10))};
    d.correlationSets = {flash_test::idealGasStandIns(10)};
    fixtures::StreamSpec s;
    s.name = "WET";
    s.temperature = 300.0;
    s.pressure = 2000.0;
    s.rate = 100.0;
    s.composition = kWetGas;
    s.integerWords = {{20, 1}};
    d.streams.push_back(s);
    problem_ = std::make_unique<flash_test::OpenProblem>(dir_, d);
    stream_ = problem::ISRNO("WET");
    table_.fls3w1 = &recordingFls3w1;
    scoped_ = std::make_unique<flash::ScopedFlashAlgorithms>(table_);
    services::GDPOPT.words(141) = 2;
  }
  void TearDown() override {
    services::GDPOPT.words(141) = 0;
    scoped_.reset();
    problem_.reset();
  }
  std::int32_t flash(std::int32_t kind, std::int32_t itpfix, double t, double p) {
    std::int32_t istat = -1;
    flash::SFLDRV(stream_, itpfix, kind, 0, 0.0, 0, 0, t, p, istat);
    return istat;
  }
  static double h(std::int32_t k) { return problem::MainRecord(problem::SRPSET.set2).real(k); }
  static double v(std::int32_t vec, std::size_t i) {
    return problem::MainRecord(problem::SRPSET.set2).vector(vec, static_cast<std::int32_t>(i + 1));
  }

  static inline const std::vector<double> kWetGas{0.010, 0.020, 0.005, 0.800, 0.080,
                                                  0.040, 0.020, 0.010, 0.005, 0.010};
  testing_support::StopThrows stop_;
  testing_support::TempDir dir_;
  std::unique_ptr<flash_test::OpenProblem> problem_;
  std::int32_t stream_ = 0;
  flash::FlashAlgorithms table_ = flash::flashAlgorithms();
  std::unique_ptr<flash::ScopedFlashAlgorithms> scoped_;
};

TEST_F(FreeWaterStream, FindsTheWaterPhaseJustInsideTheDewPoint) {
  namespace m = problem::srmain;
  ASSERT_EQ(flash(8, 1, 300.0, 2000.0), 0);
  const double dew = h(m::kTemperature);
  EXPECT_NEAR(h(m::kVapourFraction), 1.0, 1e-6);
  freeWaterResult = -1;
  ASSERT_EQ(flash(1, 0, dew - 0.5, 2000.0), 0);
  EXPECT_EQ(freeWaterResult, 0) << "the free-water flash gave the answer";
  const double fv = h(m::kVapourFraction), fw = h(m::kWaterFraction);
  std::cout << "wet gas at 2000 kPa: dew point " << dew << " K; 0.5 K inside: V = " << fv
            << ", free water " << fw << "\n";
  EXPECT_GT(fw, 0.0);
  EXPECT_LT(fw, kWetGas[9]);
  // Per component V y + L x + W w = z.
  const double fl = h(m::kLiquidFraction);
  for (std::size_t i = 0; i < kWetGas.size(); ++i) {
    SCOPED_TRACE(i + 1);
    const double water = i == 9 ? fw : 0.0;
    EXPECT_NEAR(fv * v(m::kVapour, i) + fl * v(m::kLiquid, i) + water, kWetGas[i], 1e-6);
  }
}

// The free-water flash's own check refutes answers its model does not hold, each made from a
// solved answer by one change that keeps the rest consistent: the hydrocarbon liquid folded
// into a vapour saturated with water (the vapour would drop it again), the water of a gas that
// holds it all put out as free water beside a dry vapour, a wet gas reported as one vapour
// holding more water than saturation, and fractions that lose part of the feed. The solved
// answers stand, and a warm check allocates nothing.
TEST_F(FreeWaterPengRobinson, TheCheckRefutesAnswersTheModelDoesNotHold) {
  using multiphase::AnswerVerdict;
  const std::vector<double> condensate{0.70, 0.06, 0.04, 0.03, 0.03, 0.02, 0.12};
  const std::vector<double> wetGas{0.85, 0.06, 0.03, 0.015, 0.005, 0.0, 0.04};
  const std::vector<double> leanGas{0.89, 0.06, 0.03, 0.015, 0.0048, 0.0, 0.0002};
  struct Case {
    const char* label;
    const std::vector<double>& z;
    double t, p;
    void (*change)(flash_test::Flash& f);
    AnswerVerdict verdict;
    bool waterSide;
  };
  const auto liquidFolded = [](flash_test::Flash& f) {
    flash::SplitState& s = *f.a.state;
    const double ywd = problem::THCTL.ywd;
    double dry = 0.0;
    for (std::size_t i = 0; i < kWater; ++i) {
      f.y[i] = s.FVAPOR * f.y[i] + s.FLIQHC * f.x[i];
      dry += f.y[i];
    }
    const double v = dry / (1.0 - ywd);
    for (std::size_t i = 0; i < kWater; ++i) f.y[i] /= v;
    f.y[kWater] = ywd;
    s.FWATER = f.z[kWater] - v * ywd;
    s.FVAPOR = v;
    s.FLIQHC = 0.0;
    s.FTOTLQ = s.FWATER;
    std::fill(f.x.begin(), f.x.end(), 0.0);
  };
  const auto waterPutOut = [](flash_test::Flash& f) {
    flash::SplitState& s = *f.a.state;
    s.FWATER = f.z[kWater];
    s.FVAPOR = 1.0 - s.FWATER;
    s.FTOTLQ = s.FWATER;
    for (std::size_t i = 0; i < kComponents; ++i) f.y[i] = i == kWater ? 0.0 : f.z[i] / s.FVAPOR;
  };
  const auto oneVapour = [](flash_test::Flash& f) {
    flash::SplitState& s = *f.a.state;
    s.FVAPOR = 1.0;
    s.FLIQHC = s.FWATER = s.FTOTLQ = 0.0;
    f.y = f.z;
  };
  const auto partLost = [](flash_test::Flash& f) { f.a.state->FVAPOR *= 0.99; };
  const Case cases[] = {
      {"condensate as solved", condensate, 420.0, 5000.0, nullptr, AnswerVerdict::Stable, false},
      {"wet gas as solved", wetGas, 300.0, 5000.0, nullptr, AnswerVerdict::Stable, false},
      {"lean gas as solved", leanGas, 300.0, 5000.0, nullptr, AnswerVerdict::Stable, false},
      {"condensate, liquid folded into the vapour", condensate, 420.0, 5000.0, liquidFolded,
       AnswerVerdict::Unstable, false},
      {"lean gas, its water put out", leanGas, 300.0, 5000.0, waterPutOut,
       AnswerVerdict::Unstable, true},
      {"wet gas as one vapour", wetGas, 300.0, 5000.0, oneVapour, AnswerVerdict::Unstable, true},
      {"wet gas, part of the feed lost", wetGas, 300.0, 5000.0, partLost, AnswerVerdict::Unstable,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto fw = route(c.z, c.t, c.p, 2);
    ASSERT_EQ(fw->a.IFFAIL, 0);
    ASSERT_EQ(freeWaterResult, 0) << "the free-water flash gave the answer";
    if (c.change != nullptr) c.change(*fw);
    multiphase::checkFreeWaterAnswer(fw->a);
    const std::size_t before = testing_support::allocationCount();
    const multiphase::AnswerCheck check = multiphase::checkFreeWaterAnswer(fw->a);
    EXPECT_EQ(testing_support::allocationCount(), before) << "a warm check allocates nothing";
    EXPECT_EQ(check.verdict, c.verdict) << "tm " << check.tm << " phase " << check.phase;
    EXPECT_EQ(check.waterSide, c.waterSide);
  }
}

// Moves the share MOVED of the vapour's methane of FW's answer into its hydrocarbon liquid,
// the balance kept: a vapour and liquid off equal fugacity.
void moveVapourMethaneIntoLiquid(flash_test::Flash& fw, double moved) {
  flash::SplitState& s = *fw.a.state;
  const double methane = moved * s.FVAPOR * fw.y[0];
  std::vector<double> vapour(kComponents), liquid(kComponents);
  for (std::size_t i = 0; i < kComponents; ++i) {
    vapour[i] = s.FVAPOR * fw.y[i] - (i == 0 ? methane : 0.0);
    liquid[i] = s.FLIQHC * fw.x[i] + (i == 0 ? methane : 0.0);
  }
  s.FVAPOR -= methane;
  s.FLIQHC += methane;
  s.FTOTLQ += methane;
  for (std::size_t i = 0; i < kComponents; ++i) {
    fw.y[i] = vapour[i] / s.FVAPOR;
    fw.x[i] = liquid[i] / s.FLIQHC;
  }
}

// An answer of the condensate whose vapour and hydrocarbon liquid stand off equal fugacity
// (part of the vapour's methane moved into the liquid, the balance kept) is converged onto the
// free-water model: every ln K within 2e-9 of the test's own equation on the water-free phases
// (the convergence stops at 1e-9 in ln f; the equations' rounding is far below it), the balance
// of every component kept, and the same split whichever the start. An answer whose check a
// caller replaced (ScopedAnswerJudges, as a benchmark timing the flash without it) stands as
// the flash gave it.
TEST_F(FreeWaterPengRobinson, ConvergesAnAnswerOffEqualFugacityOntoTheModel) {
  const std::vector<double> z{0.6, 0.08, 0.06, 0.05, 0.06, 0.1, 0.05};
  constexpr double t = 320.0, p = 3000.0;
  // The share of the vapour's methane moved into the liquid.
  const double moves[] = {1e-6, 1e-4, 1e-2, 0.2};
  std::vector<double> first;
  for (const double moved : moves) {
    SCOPED_TRACE("moved " + std::to_string(moved));
    const auto fw = route(z, t, p, 2);
    ASSERT_EQ(fw->a.IFFAIL, 0);
    ASSERT_EQ(freeWaterResult, 0) << "the free-water flash gave the answer";
    flash::SplitState& s = *fw->a.state;
    ASSERT_GT(s.FVAPOR, 0.0);
    ASSERT_GT(s.FLIQHC, 0.0);
    ASSERT_GT(s.FWATER, 0.0);
    moveVapourMethaneIntoLiquid(*fw, moved);
    {
      // A replaced check: the answer stands bit for bit.
      const auto untested = [](const flash::IsothermalFlash&) { return multiphase::AnswerCheck{}; };
      const multiphase::ScopedAnswerJudges replaced({&multiphase::judgeAnswer, untested});
      const std::vector<double> y(fw->y.begin(), fw->y.end()), x(fw->x.begin(), fw->x.end());
      const double fv = s.FVAPOR;
      EXPECT_EQ(multiphase::convergeFreeWaterPhases(fw->a),
                multiphase::FreeWaterConvergence::Unchanged);
      EXPECT_EQ(s.FVAPOR, fv);
      for (std::size_t i = 0; i < kComponents; ++i) {
        EXPECT_EQ(fw->y[i], y[i]);
        EXPECT_EQ(fw->x[i], x[i]);
      }
    }
    const std::size_t before = testing_support::allocationCount();
    ASSERT_EQ(multiphase::convergeFreeWaterPhases(fw->a),
              multiphase::FreeWaterConvergence::Converged);
    EXPECT_EQ(testing_support::allocationCount(), before) << "the convergence allocates nothing";
    for (std::size_t i = 0; i < kComponents; ++i) {
      const double water = i == kWater ? s.FWATER : 0.0;
      EXPECT_NEAR(s.FVAPOR * fw->y[i] + s.FLIQHC * fw->x[i] + water, z[i], 1e-12) << i;
    }
    const pr_reference::PengRobinson liquidEos(hydrocarbons(), {}, t, p);
    const pr_reference::PengRobinson vapourEos(hydrocarbons(), {}, t, p * (1.0 - fw->y[kWater]));
    const std::vector<Real> ll = liquidEos.lnPhi(waterFree(fw->x));
    const std::vector<Real> lv = vapourEos.lnPhi(waterFree(fw->y));
    for (std::size_t i = 0; i < kWater; ++i) {
      EXPECT_NEAR(std::log(fw->y[i] / fw->x[i]), static_cast<double>(ll[i] - lv[i]), 2e-9) << i;
    }
    const std::vector<double> split{s.FVAPOR, s.FLIQHC, s.FWATER, fw->y[0], fw->x[0]};
    if (first.empty()) first = split;
    for (std::size_t k = 0; k < split.size(); ++k) EXPECT_NEAR(split[k], first[k], 1e-8) << k;
  }
}

// A condensate with too little water to saturate either phase (0.05 %): its vapour and liquid
// share the water at the set's water K-value YWD/XWD, no free water. Such a pair moved off equal
// fugacity (part of the vapour's methane put into the liquid, the balance kept) is converged
// onto the model like one beside free water: every ln K within 2e-9 of the test's own equation
// (the vapour at the hydrocarbons' partial pressure, each phase diluted by its dry share), the
// water still shared at YWD/XWD and all of it in the phases, the balance kept, the same split
// from every start. It was left as it came unless the phase-count search had run out of passes.
TEST_F(FreeWaterPengRobinson, ConvergesAPairSharingTheWaterOntoTheModel) {
  const std::vector<double> z{0.6, 0.08, 0.06, 0.05, 0.06, 0.1495, 0.0005};
  constexpr double t = 320.0, p = 3000.0;
  std::vector<double> first;
  for (const double moved : {1e-4, 1e-2, 0.2}) {
    SCOPED_TRACE("moved " + std::to_string(moved));
    const auto fw = route(z, t, p, 2);
    ASSERT_EQ(fw->a.IFFAIL, 0);
    flash::SplitState& s = *fw->a.state;
    ASSERT_GT(s.FVAPOR, 0.0);
    ASSERT_GT(s.FLIQHC, 0.0);
    ASSERT_EQ(s.FWATER, 0.0) << "the water saturates neither phase";
    moveVapourMethaneIntoLiquid(*fw, moved);
    ASSERT_EQ(multiphase::convergeFreeWaterPhases(fw->a),
              multiphase::FreeWaterConvergence::Converged);
    EXPECT_EQ(s.FWATER, 0.0);
    for (std::size_t i = 0; i < kComponents; ++i) {
      EXPECT_NEAR(s.FVAPOR * fw->y[i] + s.FLIQHC * fw->x[i], z[i], 1e-12) << i;
    }
    const WaterWords words = waterWords(std::vector<double>(fw->y.begin(), fw->y.end()),
                                        std::vector<double>(fw->x.begin(), fw->x.end()), t, p);
    EXPECT_LT(fw->y[kWater], words.ywd) << "below saturation";
    EXPECT_NEAR(fw->y[kWater] / fw->x[kWater], words.ywd / words.xwd,
                1e-9 * words.ywd / words.xwd);
    const pr_reference::PengRobinson liquidEos(hydrocarbons(), {}, t, p);
    const pr_reference::PengRobinson vapourEos(hydrocarbons(), {}, t, p * (1.0 - fw->y[kWater]));
    const std::vector<Real> ll = liquidEos.lnPhi(waterFree(fw->x), nullptr, 2);
    const std::vector<Real> lv = vapourEos.lnPhi(waterFree(fw->y), nullptr, 1);
    // ln K of the phases as returned, water in: the dry shares are in y_i / x_i already.
    for (std::size_t i = 0; i < kWater; ++i) {
      EXPECT_NEAR(std::log(static_cast<Real>(fw->y[i]) / fw->x[i]), ll[i] - lv[i], 2e-9L) << i;
    }
    const std::vector<double> split{s.FVAPOR, s.FLIQHC, fw->y[0], fw->x[0], fw->y[kWater]};
    if (first.empty()) first = split;
    for (std::size_t k = 0; k < split.size(); ++k) EXPECT_NEAR(split[k], first[k], 1e-8) << k;
  }
}

// Near a critical point of the hydrocarbons a pair within a hair of equal fugacity can stand far
// from the model's split: methane / n-decane / water at 210 K and 18,000 kPa, whose split puts
// about 0.35 of the hydrocarbons in the vapour. Two such pairs, each 1e-5 to 5e-5 apart in ln f
// on the test's own equation: the pair the free-water flash forms from a refuted liquid (the
// vapour beside the dry feed, at a tenth of the hydrocarbons), and the flash's own vapour at 0.33
// with the liquid the balance leaves. Each is converged onto the flash's own split (the balance
// kept; that split lies 9.5e-7 in ln K from the test's equation here, the converged pair no
// further; a convergence that failed would leave the answer as it came, refused): never kept
// unchanged while its phases are off equal fugacity, nor let stand so by the router's check
// (whose route then answers by the free-water flash, as the test's first call does).
TEST_F(FreeWaterPengRobinson, NeverKeepsAPairOffEqualFugacityAsItCame) {
  const std::vector<double> z{0.85, 0.0, 0.0, 0.0, 0.0, 0.05, 0.1};
  constexpr double t = 210.0, p = 18000.0;
  const auto fw = route(z, t, p, 2);
  ASSERT_EQ(fw->a.IFFAIL, 0);
  const flash::SplitState solved = *fw->a.state;
  ASSERT_GT(solved.FVAPOR, 0.0);
  ASSERT_GT(solved.FLIQHC, 0.0);
  ASSERT_GT(solved.FWATER, 0.0);
  const std::vector<double> y(fw->y.begin(), fw->y.end()), x(fw->x.begin(), fw->x.end());
  // The largest |ln y'_i - ln x'_i - ln K'_i| of the answer's water-free phases on the test's
  // own equation: the vapour at the hydrocarbons' partial pressure, each diluted by its dry
  // share.
  const auto spread = [&](const flash_test::Flash& f) {
    const pr_reference::PengRobinson liquidEos(hydrocarbons(), {}, t, p);
    const pr_reference::PengRobinson vapourEos(hydrocarbons(), {}, t, p * (1.0 - f.y[kWater]));
    const std::vector<Real> ll = liquidEos.lnPhi(waterFree(f.x), nullptr, 2);
    const std::vector<Real> lv = vapourEos.lnPhi(waterFree(f.y), nullptr, 1);
    const Real shares = std::log((1.0L - f.x[kWater]) / (1.0L - f.y[kWater]));
    Real worst = 0.0L;
    for (std::size_t i = 0; i < kWater; ++i) {
      if (!(z[i] > 0.0)) continue;
      worst = std::max(worst, std::fabs(std::log(static_cast<Real>(f.y[i]) / f.x[i]) -
                                        (ll[i] - lv[i] + shares)));
    }
    return static_cast<double>(worst);
  };
  const double solvedSpread = spread(*fw);
  EXPECT_LT(solvedSpread, 1e-6);
  struct Start {
    const char* label;
    std::vector<double> y, x;
    double vapour;  // the vapour's share of the hydrocarbons
  };
  const double dry = 1.0 - z[kWater];
  std::vector<double> feedLiquid(kComponents);
  for (std::size_t i = 0; i < kWater; ++i) feedLiquid[i] = z[i] / dry * (1.0 - x[kWater]);
  feedLiquid[kWater] = x[kWater];
  // The solved vapour at 0.33 of the hydrocarbons with the liquid the balance leaves.
  std::vector<double> balanced(kComponents);
  {
    const std::vector<Real> yd = waterFree(y);
    for (std::size_t i = 0; i < kWater; ++i) {
      balanced[i] = static_cast<double>((z[i] / dry - 0.33L * yd[i]) / 0.67L) * (1.0 - x[kWater]);
    }
    balanced[kWater] = x[kWater];
  }
  const Start starts[] = {
      {"the vapour beside the dry feed, a tenth", y, feedLiquid, 0.1},
      {"the vapour at 0.33, the liquid by the balance", y, balanced, 0.33},
  };
  for (const Start& st : starts) {
    SCOPED_TRACE(st.label);
    const auto f = route(z, t, p, 2);
    ASSERT_EQ(f->a.IFFAIL, 0);
    flash::SplitState& s = *f->a.state;
    std::copy(st.y.begin(), st.y.end(), f->y.begin());
    std::copy(st.x.begin(), st.x.end(), f->x.begin());
    s.FVAPOR = st.vapour * dry / (1.0 - st.y[kWater]);
    s.FLIQHC = (1.0 - st.vapour) * dry / (1.0 - st.x[kWater]);
    s.FWATER = z[kWater] - s.FVAPOR * st.y[kWater] - s.FLIQHC * st.x[kWater];
    s.FTOTLQ = s.FLIQHC + s.FWATER;
    const double before = spread(*f);
    EXPECT_GT(before, 1e-7) << "a pair off equal fugacity";
    EXPECT_LT(before, 5e-5) << "within a hair of it";
    const std::vector<double> y0(f->y.begin(), f->y.end()), x0(f->x.begin(), f->x.end());
    const flash::SplitState s0 = s;
    {
      // The router's check of the same answer: refused, or standing only converged.
      const auto judged = route(z, t, p, 2);
      std::copy(y0.begin(), y0.end(), judged->y.begin());
      std::copy(x0.begin(), x0.end(), judged->x.begin());
      *judged->a.state = s0;
      const flash::SplitVerdict v =
          multiphase::routerSplitCheck(judged->a, flash::SplitCheckMode::Settle);
      if (v != flash::SplitVerdict::Unstable) {
        EXPECT_LT(spread(*judged), std::max(2e-7, 1.1 * solvedSpread))
            << "verdict " << static_cast<int>(v);
      }
    }
    const multiphase::FreeWaterConvergence c = multiphase::convergeFreeWaterPhases(f->a);
    // Both starts converge: from the vapour at a tenth the Hessian is not positive definite,
    // and the steps on it shifted reach the split where the substitution alone, 2000 steps,
    // stopped 7.9e-7 apart.
    EXPECT_EQ(c, multiphase::FreeWaterConvergence::Converged);
    if (c == multiphase::FreeWaterConvergence::Converged) {
      // The free-water flash's own split of the state, which lies as far from the test's
      // equation (9.5e-7 in ln K near this critical point).
      EXPECT_LT(spread(*f), std::max(2e-7, 1.1 * solvedSpread));
      EXPECT_NEAR(s.FVAPOR, solved.FVAPOR, 1e-7);
      for (const std::size_t i : {std::size_t{0}, kWater - 1}) {
        EXPECT_NEAR(f->y[i], y[i], 1e-7) << i;
        EXPECT_NEAR(f->x[i], x[i], 1e-7) << i;
      }
      for (std::size_t i = 0; i < kComponents; ++i) {
        const double water = i == kWater ? s.FWATER : 0.0;
        EXPECT_NEAR(s.FVAPOR * f->y[i] + s.FLIQHC * f->x[i] + water, z[i], 1e-12) << i;
      }
    } else if (c == multiphase::FreeWaterConvergence::Failed) {
      EXPECT_EQ(s.FVAPOR, s0.FVAPOR);
      EXPECT_EQ(s.FLIQHC, s0.FLIQHC);
      for (std::size_t i = 0; i < kComponents; ++i) {
        EXPECT_EQ(f->y[i], y0[i]);
        EXPECT_EQ(f->x[i], x0[i]);
      }
    } else {
      ADD_FAILURE() << "a pair off equal fugacity kept as it came";
    }
  }
}

}  // namespace free_water_pr_cases
}  // namespace
