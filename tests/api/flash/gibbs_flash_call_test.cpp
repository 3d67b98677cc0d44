// VFLASH with the Gibbs flash forced (diagnostic switch 45 of the problem): the methane /
// hydrogen sulphide example with the Soave equation at 190 K and 40.53 bar, whose stable
// state is two liquids, reaches the host as the Gibbs flash's two liquids, liquid 1 in the
// liquid's words and liquid 2 in the water's, in a set that names a liquid-liquid method; in
// the same set without one, which has no second liquid to report, the flash fails.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "api/flash/composition_flash.hpp"
#include "flash/liquid_liquid_arrays.hpp"
#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/multiphase/slots.hpp"
#include "flash/multiphase/split_newton.hpp"
#include "flash_support.hpp"
#include "routed_problem.hpp"
#include "services/run_options.hpp"
#include "support/fluid_systems.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/test_support.hpp"

namespace {

constexpr double kT = 190.0, kP = 4053.0;  // K, kPa

// Set 1 without a liquid-liquid method, set 2 the same equation for both K-value classes.
fixtures::ProblemDescription example() {
  fixtures::ProblemDescription d;
  d.name = "gibbs";
  d.components = fluid_systems::methaneHydrogenSulphide().components;
  fixtures::MethodSetSpec set = fixtures::equationOfStateSet("SOAVE", 101);
  set.options[0] = 2;
  set.options[9] = set.options[10] = 3;
  for (std::size_t slot = 12; slot <= 16; ++slot) set.codes[slot - 1] = 2;
  set.parameterBlocks.at(0) = [](const std::vector<fixtures::ComponentSpec>& c) {
    return fixtures::cubicParameterBlock(101, fixtures::CubicForm::SoaveRedlichKwong, c,
                                        fluid_systems::methaneHydrogenSulphide().kij);
  };
  fixtures::MethodSetSpec liquids = set;
  liquids.name = "SOAVE-LLE";
  liquids.codes[1] = 101;
  liquids.slotBlock[1] = liquids.slotBlock[0];
  d.methodSets = {set, liquids};
  d.correlationSets = {fixtures::idealGasEnthalpySet(d.components)};
  for (const std::int32_t n : {1, 2}) {
    fixtures::StreamSpec feed;
    feed.name = n == 1 ? "FEED" : "FEED-LLE";
    feed.integerWords = {{20, n}};  // the stream's method set
    feed.temperature = kT;
    feed.pressure = kP;
    feed.rate = 1.0;
    feed.composition = {0.5, 0.5};
    d.streams.push_back(feed);
  }
  d.gdp[144] = 1;  // switch 45: the Gibbs flash
  return d;
}

std::int32_t vflash(const char* stream, std::array<std::vector<double>, 3>& phases,
                    api_flash::FlashResults& r) {
  api_flash::FlashRequest in;
  in.tempin = kT;
  in.presin = kP * 1000.0;
  in.iftype = 1;
  in.ncomp = 2;
  std::vector<double> comp{0.5, 0.5};
  for (auto& p : phases) p.assign(2, -9.0);
  r.compV = phases[0];
  r.compL = phases[1];
  r.compW = phases[2];
  std::int32_t ierr = 99;
  api_flash::VFLASH(0, stream, in, comp, r, ierr);
  return ierr;
}

TEST(GibbsFlashCall, VflashReturnsTheStableTwoLiquidSplit) {
  testing_support::StopThrows stop;
  testing_support::TempDir dir;
  flash_test::OpenProblem problem(dir, example());
  multiphase::installSlots();
  ASSERT_EQ(services::GDPOPT.diagnosticSwitch(45), 1);

  // Without a liquid-liquid method the set cannot report the second liquid: the flash fails,
  // and says why (a second liquid the set cannot represent).
  std::array<std::vector<double>, 3> none;
  api_flash::FlashResults rn;
  EXPECT_EQ(vflash("FEED", none, rn), -110);

  std::array<std::vector<double>, 3> phases;
  api_flash::FlashResults r;
  ASSERT_EQ(vflash("FEED-LLE", phases, r), 0);

  // The Gibbs flash of the same feed, called directly.
  flash_test::useSet(2);
  flash_test::Flash f({0.5, 0.5}, kT, kP);
  multiphase::FLASGB(f.a);
  ASSERT_EQ(f.a.IFFAIL, 0);
  ASSERT_EQ(f.a.state->FVAPOR, 0.0);
  const flash::LiquidLiquidArrays kept = flash::liquidLiquidArrays(2);
  EXPECT_EQ(r.fracv, 0.0);
  EXPECT_NEAR(r.fracl, flash::MPFRC1(), 1e-6);
  EXPECT_NEAR(r.fracw, flash::MPFRC2(), 1e-6);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(phases[0][i], 0.0);
    EXPECT_NEAR(phases[1][i], kept.FWX1[i], 1e-6);
    EXPECT_NEAR(phases[2][i], kept.FWX2[i], 1e-6);
  }
  // Without the switch the default flash of the set without a liquid-liquid method settles
  // on a vapour-liquid split, another answer; the set with one reaches the three-phase flash,
  // which reports the same two liquids in the same words.
  const testing_support::ScopedValue<std::int32_t> noGibbsRoute(services::GDPOPT.words(145), 0);
  std::array<std::vector<double>, 3> plain;
  api_flash::FlashResults rp;
  ASSERT_EQ(vflash("FEED", plain, rp), 0);
  EXPECT_GT(rp.fracv, 1e-3);
  std::array<std::vector<double>, 3> three;
  api_flash::FlashResults r3;
  ASSERT_EQ(vflash("FEED-LLE", three, r3), 0);
  EXPECT_EQ(r3.fracv, 0.0);
  EXPECT_NEAR(r3.fracl, r.fracl, 1e-5);
  EXPECT_NEAR(r3.fracw, r.fracw, 1e-5);
}

// Water splitting off a tiny phase of its traces: n-octane at 1e-9 and 1e-10 (a liquid of
// about that share), and n-decane at 1e-6 beside 2e-6 of methane (a liquid of 1.05e-6). The
// test's minimisation stops 1e-7 apart in ln f, and the Newton steps that take its split on
// stalled 2.6e-10 to 9.6e-10 apart: one phase held the rest of every component, so that the
// water of the tiny phase (5e-8) was the feed's less an amount near 1, or the octane in the
// water (1.5e-17) the feed's less one near 1e-9, each with the rounding of the larger. The
// split was then kept as the test left it. Called directly (in double precision), the two
// phases' ln f of every component of the feed now agree within 1e-10 by the tests' own
// equation.
TEST(GibbsFlashCall, SplitOffATinyPhaseReachesEqualFugacities) {
  struct Case {
    std::vector<std::string> names;
    std::vector<double> kij;
    double t, p;
    std::vector<double> z;
  };
  const std::vector<std::string> octaneWater{"PROPANE", "N-OCTANE", "WATER"};
  const fluid_systems::FluidSystem& traces = fluid_systems::traceFeedSystem();
  const std::vector<Case> cases{
      {octaneWater, {0.0, 0.5, 0.5}, 400.0, 3000.0, {0.0, 1e-9, 1.0 - 1e-9}},
      {octaneWater, {0.0, 0.5, 0.5}, 400.0, 3000.0, {0.0, 1e-10, 1.0 - 1e-10}},
      {traces.componentNames(), traces.kij, 450.0, 8000.0, {2e-6, 0.0, 1e-6, 0.0, 1.0 - 3e-6}},
      {traces.componentNames(), traces.kij, 450.0, 20000.0, {2e-6, 0.0, 1e-6, 0.0, 1.0 - 3e-6}},
  };
  testing_support::StopThrows stop;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.names.size() << " components, water " << c.z.back()
                                    << ", at " << c.t << " K, " << c.p << " kPa");
    std::vector<fixtures::ComponentSpec> components;
    std::vector<pr_reference::Component> constants;
    for (const std::string& name : c.names) {
      components.push_back(fixtures::publishedComponent(name));
      const fixtures::ComponentSpec& e = components.back();
      constants.push_back({e.criticalTemperature, e.criticalPressure, e.acentricFactor});
    }
    testing_support::TempDir dir;
    flash_test::OpenProblem problem(
        dir, exports_test::routedProblem("tiny", components, c.kij, c.t, c.p, c.z, {true, 0, 1}));
    multiphase::installSlots();
    flash_test::useSet(1);
    flash_test::Flash f(c.z, c.t, c.p);
    multiphase::FLASGB(f.a);
    ASSERT_EQ(f.a.IFFAIL, 0);
    // The split: two liquids where the set reports them so, else the vapour and the liquid.
    const std::size_t n = c.z.size();
    std::vector<std::vector<double>> phases;
    double second = 0.0;  // the second phase's share
    if (flash::MPFRC1() > 0.0 && flash::MPFRC2() > 0.0) {
      const flash::LiquidLiquidArrays kept = flash::liquidLiquidArrays(n);
      phases = {{kept.FWX1.begin(), kept.FWX1.begin() + n},
                {kept.FWX2.begin(), kept.FWX2.begin() + n}};
      second = flash::MPFRC2() / (flash::MPFRC1() + flash::MPFRC2());
    } else {
      ASSERT_GT(f.a.state->FVAPOR, 0.0);
      ASSERT_LT(f.a.state->FVAPOR, 1.0);
      phases = {{f.x.begin(), f.x.end()}, {f.y.begin(), f.y.end()}};
      second = f.a.state->FVAPOR;
    }
    const pr_reference::PengRobinson eos(
        constants, std::vector<long double>(c.kij.begin(), c.kij.end()), c.t, c.p);
    std::vector<std::vector<long double>> lnf;
    for (const std::vector<double>& phase : phases) {
      const std::vector<long double> x(phase.begin(), phase.end());
      const std::vector<long double> lnphi = eos.lnPhi(x);
      lnf.emplace_back(n, 0.0L);
      for (std::size_t i = 0; i < n; ++i) {
        if (x[i] > 0.0L) lnf.back()[i] = std::log(x[i]) + lnphi[i];
      }
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (!(c.z[i] > 1e-12)) continue;
      EXPECT_LE(std::fabs(lnf[0][i] - lnf[1][i]), 1e-10L) << "component " << i;
    }
    // The Newton steps confirm the split where they are handed it: they once failed on it,
    // their own rounding 2.6e-10 to 9.6e-10 in ln f.
    std::vector<double> x = phases[0], y = phases[1];
    EXPECT_TRUE(multiphase::convergeTwoPhaseSplit(static_cast<std::int32_t>(n), c.t, c.p, c.z, x, y,
                                                  second));
  }
}

}  // namespace
