// Answers of the isothermal flash router under the diagnostic switches a host sets (41 = 2,
// 41 = 3, 45 = 1), through VFLASH, on states where an unchecked fallback or an unchecked
// two-phase flash used to report too few phases under status 0: each is judged against the
// test's own long-double Peng-Robinson equilibrium (the stable phases from a tangent-plane
// minimisation). A status-0 answer must hold the equilibrium's phases, in their amounts, and
// balance every component; a set without liquid-liquid K-values whose stable state is two
// liquids must fail with the status of a second liquid the set cannot represent (-107), never
// answer with one liquid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/gas_plant_variants.hpp"
#include "fixtures/problem_builder.hpp"
#include "flash/multiphase/multiphase_test_support.hpp"
#include "support/test_support.hpp"
#include "thermo/pure/pure_test_support.hpp"
#include "vendrakol.h"

namespace {

using pr_reference::Real;

constexpr std::int32_t kSecondLiquidStatus = -107;
// The phase vectors are single precision; the flashes stop at a relative K-value change of
// about 1e-4, which leaves amounts and fractions some 1e-4 from the exact split.
constexpr double kBalance = 2e-6;
constexpr double kSplitTolerance = 2e-3;
// The correlation type of ideal-gas enthalpies.
constexpr std::int32_t kIdealGasEnthalpy = 110;

struct RouterCase {
  const char* name;
  std::vector<std::string> components;
  std::vector<double> kij;
  double t, p;  // K, kPa
  std::vector<double> z;
  bool liquidLiquid;  // the set names its equation for the liquid-liquid K-values too
  std::int32_t switch41, switch45;
};

struct RouterAnswer {
  std::int32_t ierr = -999;
  double fv = -9, fl = -9, fw = -9;
  std::vector<double> y, x, w;
};

RouterAnswer routerFlash(const RouterCase& c, const std::string& stream = "FEED") {
  std::vector<double> z = c.z;
  auto ncomp = static_cast<std::int32_t>(z.size());
  RouterAnswer a;
  a.y.assign(z.size(), -9.0);
  a.x.assign(z.size(), -9.0);
  a.w.assign(z.size(), -9.0);
  std::int32_t debug = 0, type = 1, iesti = 0, maxit = 60;
  double t = c.t, p = c.p * 1000.0, vfrac = 0, h = 0, s = 0, hmin = 0, hmax = 0, tol = 1e-6;
  double tOut = 0, pOut = 0, hv = 0, hl = 0, hw = 0, sv = 0, sl = 0, sw = 0;
  VFLASH(&debug, stream.data(), static_cast<std::int32_t>(stream.size()), &t, &p, &vfrac, &h, &s,
         z.data(), &type, &ncomp, &iesti, &hmin, &hmax, &maxit, &tol, &tOut, &pOut, &hv, &hl, &hw,
         &sv, &sl, &sw, &a.fv, &a.fl, &a.fw, a.y.data(), a.x.data(), a.w.data(), &a.ierr);
  return a;
}

class RouterAnswers : public ::testing::TestWithParam<RouterCase> {
 protected:
  void TearDown() override { PACLOS(); }
  testing_support::StopThrows stop_;
};

TEST_P(RouterAnswers, HoldTheEquilibriumsPhasesOrFail) {
  RouterCase c = GetParam();
  double sum = 0.0;
  for (const double e : c.z) sum += e;
  for (double& e : c.z) e /= sum;
  testing_support::TempDir dir;
  fixtures::ProblemDescription d;
  d.name = "router";
  for (const std::string& n : c.components) d.components.push_back(fixtures::publishedComponent(n));
  d.methodSets = {exports_test::threePhaseSet(c.kij)};
  fixtures::StreamSpec feed;
  feed.name = "FEED";
  feed.temperature = c.t;
  feed.pressure = c.p;
  feed.rate = 1.0;
  feed.composition = c.z;
  d.streams = {feed};
  // Ideal-gas enthalpies of the right size for every component: the splits do not depend on
  // them.
  std::vector<std::vector<double>> enthalpies;
  for (std::size_t i = 0; i < c.components.size(); ++i) {
    enthalpies.push_back({0.0, 30.0 + 10.0 * static_cast<double>(i), 0.01});
  }
  d.correlationSets = {correlation_testing::polynomialSetBlock(kIdealGasEnthalpy, enthalpies)};
  if (!c.liquidLiquid) {
    d.methodSets[0].codes[1] = services::IMISS;
    d.methodSets[0].slotBlock[1] = 0;
  }
  d.gdp[140] = c.switch41;
  d.gdp[144] = c.switch45;
  fixtures::buildProblem(dir.path(), d);
  ASSERT_EQ(exports_test::openThroughExport(dir, "router"), 0);
  std::vector<pr_reference::Component> comps;
  for (const fixtures::ComponentSpec& s : d.components) {
    comps.push_back({s.criticalTemperature, s.criticalPressure, s.acentricFactor});
  }
  const pr_reference::PengRobinson eos(comps, {c.kij.begin(), c.kij.end()}, c.t, c.p);
  Real tm = -1.0L;
  const pr_reference::Phases ref = pr_reference::equilibrium(eos, {c.z.begin(), c.z.end()}, &tm);
  ASSERT_GE(tm, -1e-10L) << "the reference answer is stable";

  const RouterAnswer a = routerFlash(c);
  // The equilibrium's liquids: a second liquid beside the first (compressibility below that of
  // a gas) is one a set without liquid-liquid K-values cannot report.
  std::size_t liquids = 0;
  for (const std::vector<Real>& x : ref.x) {
    Real zf = 0.0L;
    eos.lnPhi(x, &zf);
    if (zf < 0.1L) ++liquids;
  }
  if (a.ierr != 0) {
    EXPECT_LT(a.ierr, 0) << "a failure carries a failure status";
    if (!c.liquidLiquid && liquids >= 2) {
      EXPECT_EQ(a.ierr, kSecondLiquidStatus);
    }
    return;
  }
  ASSERT_TRUE(c.liquidLiquid || liquids < 2)
      << "status 0 from a set that cannot represent the equilibrium's second liquid";
  std::vector<double> amounts;
  std::vector<const std::vector<double>*> phases;
  for (const auto& [f, v] : {std::pair{a.fv, &a.y}, std::pair{a.fl, &a.x}, std::pair{a.fw, &a.w}}) {
    if (f > 0.0) {
      amounts.push_back(f);
      phases.push_back(v);
    }
  }
  ASSERT_EQ(phases.size(), ref.beta.size()) << "the phases of the equilibrium";
  for (std::size_t i = 0; i < c.z.size(); ++i) {
    double held = 0.0;
    for (std::size_t k = 0; k < phases.size(); ++k) held += amounts[k] * (*phases[k])[i];
    EXPECT_NEAR(held, c.z[i], kBalance) << "balance of component " << i;
  }
  // Each equilibrium phase is one of the answer's, in its amount.
  for (std::size_t k = 0; k < ref.beta.size(); ++k) {
    double nearest = 1e9;
    for (std::size_t q = 0; q < phases.size(); ++q) {
      double apart = std::fabs(amounts[q] - static_cast<double>(ref.beta[k]));
      for (std::size_t i = 0; i < c.z.size(); ++i) {
        apart = std::max(apart, std::fabs((*phases[q])[i] - static_cast<double>(ref.x[k][i])));
      }
      nearest = std::min(nearest, apart);
    }
    EXPECT_LT(nearest, kSplitTolerance) << "equilibrium phase " << k;
  }
}

const std::vector<std::string> kAcidGas{"METHANE", "CARBON DIOXIDE", "HYDROGEN SULFIDE"};
const std::vector<double> kAcidGasKij{0.095, 0.08, 0.097};
const std::vector<std::string> kWetGas{"NITROGEN", "CARBON DIOXIDE", "METHANE",
                                       "ETHANE",   "PROPANE",        "N-BUTANE",
                                       "N-HEXANE", "N-DECANE",       "WATER"};
// The wet gas's pairs: water with the others 0.5, carbon dioxide with the hydrocarbons 0.12.
std::vector<double> wetGasKij() {
  std::vector<double> k;
  for (std::size_t i = 1; i < kWetGas.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      const bool water = i == 8;
      const bool co2 = j == 1 && i >= 2 && i <= 7;
      k.push_back(water ? 0.5 : co2 ? 0.12 : 0.0);
    }
  }
  return k;
}

INSTANTIATE_TEST_SUITE_P(
    Switches, RouterAnswers,
    ::testing::Values(
        // The three-phase flash's fallback: one liquid where two form.
        RouterCase{"acid gas 150 K 10000 kPa, 41 = 2", kAcidGas, kAcidGasKij, 150.0, 10000.0,
                   {0.1, 0.5, 0.4}, true, 2, 0},
        // The two-phase route of a set without liquid-liquid K-values: one liquid under
        // status 0 where two form.
        RouterCase{"acid gas 150 K 1000 kPa, no liquid-liquid, 41 = 2", kAcidGas, kAcidGasKij,
                   150.0, 1000.0, {0.3, 0.5, 0.2}, false, 2, 0},
        RouterCase{"acid gas 150 K 1000 kPa, no liquid-liquid, 41 = 3", kAcidGas, kAcidGasKij,
                   150.0, 1000.0, {0.3, 0.5, 0.2}, false, 3, 0},
        RouterCase{"N2/C1/C2 120 K 3000 kPa, no liquid-liquid, 41 = 2",
                   {"NITROGEN", "METHANE", "ETHANE"}, {0.038, 0.08, 0.021}, 120.0, 3000.0,
                   {0.3, 0.3, 0.4}, false, 2, 0},
        RouterCase{"N2/C2 120 K 3000 kPa, no liquid-liquid, 45 = 1", {"NITROGEN", "ETHANE"},
                   {0.08}, 120.0, 3000.0, {0.4, 0.6}, false, 0, 1},
        // Three phases whose balance the three-phase flash left 1.9e-4 off.
        RouterCase{"C1/nC6/water 315 K 12000 kPa, 41 = 2", {"METHANE", "N-HEXANE", "WATER"},
                   {0.0, 0.5, 0.5}, 315.0, 12000.0, {0.24, 0.06, 0.70}, true, 2, 0},
        // The wet gas near its boundary: one liquid holding 2.3 % water for a feed that splits.
        RouterCase{"wet gas 262.677 K 18865.1 kPa, 41 = 2", kWetGas, wetGasKij(), 262.677,
                   18865.1,
                   {0.03357, 0.02819, 0.7585, 0.07934, 0.02636, 0.01079, 0.01983, 0.02022,
                    0.02316},
                   true, 2, 0}),
    [](const ::testing::TestParamInfo<RouterCase>& p) {
      std::string s;
      for (const char ch : std::string(p.param.name)) {
        s += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      }
      return s;
    });

// The gas plant's Soave feed in its three-phase set (switch 41 = 2) at 242 K, near a critical
// point of the mixture, the states where the three-phase flash was seen to answer with the
// balance off by 6e-5 to 1e-4 under status 0: every answer reported solved balances each
// component to 1e-6 of the feed (2e-6 in the single-precision phase vectors), and its phase
// fractions sum to one.
TEST(RouterBalance, SolvedAnswersNearACriticalPointBalance) {
  testing_support::StopThrows stop;
  testing_support::TempDir dir;
  const fixtures::ProblemDescription d = fixtures::multiphaseGasPlant();
  fixtures::buildProblem(dir.path(), d);
  ASSERT_EQ(exports_test::openThroughExport(dir, d.name), 0);
  const auto feed = std::find_if(d.streams.begin(), d.streams.end(),
                                 [](const fixtures::StreamSpec& s) { return s.name == "SRK-FEED"; });
  ASSERT_NE(feed, d.streams.end());
  double sum = 0.0;
  for (const double e : feed->composition) sum += e;
  int solved = 0;
  for (double p = 9180.0; p <= 9240.0; p += 2.5) {
    SCOPED_TRACE(p);
    RouterCase c{"SRK-FEED", {}, {}, 242.0, p, feed->composition, true, 2, 0};
    const RouterAnswer a = routerFlash(c, "SRK-FEED");
    if (a.ierr != 0) {
      EXPECT_LT(a.ierr, 0);
      continue;
    }
    ++solved;
    EXPECT_NEAR(a.fv + a.fl + a.fw, 1.0, kBalance);
    for (std::size_t i = 0; i < c.z.size(); ++i) {
      const double held = a.fv * a.y[i] + a.fl * a.x[i] + a.fw * a.w[i];
      EXPECT_NEAR(held, c.z[i] / sum, kBalance) << "component " << i;
    }
  }
  EXPECT_GT(solved, 0);
  PACLOS();
}

}  // namespace
