// VFLASH through the router's two-phase route (switch 41 = 2 on a set without a liquid-liquid
// method): the substitution flash, then the Newton flash when the substitution fails. Methane
// / n-hexane with Peng-Robinson at 250 K and 15,000 kPa, feeds a few per cent inside the dew
// side of the envelope near the mixture's critical region: there the substitution flash sees
// a negative vapour fraction ten passes in a row and ends all liquid. That single phase is an
// answer only for a stable feed; these feeds split, so the Newton flash runs and gives the
// two phases of the test's own long-double equilibrium.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "api/flash/composition_flash.hpp"
#include "flash/algorithms.hpp"
#include "flash/multiphase/multiphase_test_support.hpp"
#include "flash/multiphase/slots.hpp"
#include "flash_support.hpp"
#include "services/run_options.hpp"
#include "support/allocation_counter.hpp"
#include "support/test_support.hpp"

namespace {

using pr_reference::Real;

constexpr double kRouteT = 250.0, kRouteP = 15000.0;  // K, kPa

fixtures::ProblemDescription methaneHexane() {
  fixtures::ProblemDescription d;
  d.name = "newton";
  d.components = flash_test::components({"METHANE", "N-HEXANE"});
  fixtures::MethodSetSpec set = fixtures::equationOfStateSet("PR", 102);
  set.options[0] = 2;  // the simplified K-values of a fresh start: the Wilson estimate
  set.options[9] = set.options[10] = 3;  // entropies from the equation of state
  set.parameterBlocks.at(0) = [](const std::vector<fixtures::ComponentSpec>& c) {
    return fixtures::cubicParameterBlock(102, fixtures::CubicForm::PengRobinson, c, {0.0});
  };
  d.methodSets = {set};
  d.correlationSets = {fixtures::idealGasEnthalpySet(d.components)};
  fixtures::StreamSpec feed;
  feed.name = "FEED";
  feed.temperature = kRouteT;
  feed.pressure = kRouteP;
  feed.rate = 1.0;
  feed.composition = {0.8, 0.2};
  d.streams = {feed};
  d.gdp[140] = 2;  // switch 41: the router's own flashes
  return d;
}

// The test's own equilibrium of the feed Z: the vapour's amount and both phases' methane
// fractions, the vapour the phase of larger compressibility factor.
struct RouteSplit {
  Real vapour = -1.0L, y = 0.0L, x = 0.0L;
};
RouteSplit routeReference(const std::vector<double>& z, double t = kRouteT, double p = kRouteP) {
  const std::vector<fixtures::ComponentSpec> c = flash_test::components({"METHANE", "N-HEXANE"});
  std::vector<pr_reference::Component> rc;
  for (const fixtures::ComponentSpec& s : c) {
    rc.push_back({s.criticalTemperature, s.criticalPressure, s.acentricFactor});
  }
  const pr_reference::PengRobinson eos(rc, {0.0L}, t, p);
  Real tm = -1.0L;
  const pr_reference::Phases ph = pr_reference::equilibrium(eos, {z[0], z[1]}, &tm);
  EXPECT_GE(tm, -1e-12L) << "the reference answer is stable";
  RouteSplit s;
  if (ph.beta.size() != 2) {
    ADD_FAILURE() << "the reference finds " << ph.beta.size() << " phases";
    return s;
  }
  const std::size_t v = ph.z[0] > ph.z[1] ? 0 : 1;
  s.vapour = ph.beta[v];
  s.y = ph.x[v][0];
  s.x = ph.x[1 - v][0];
  return s;
}

class NewtonRoute : public ::testing::Test {
 protected:
  void SetUp() override { multiphase::installSlots(); }
  testing_support::StopThrows stop_;
  testing_support::TempDir dir_;
  flash_test::OpenProblem problem_{dir_, methaneHexane()};
};

api_flash::FlashResults routeFlash(double t, double z1, std::array<std::vector<double>, 3>& phases,
                                   std::int32_t& ierr) {
  api_flash::FlashRequest in;
  in.tempin = t;
  in.presin = kRouteP * 1000.0;
  in.iftype = 1;
  in.ncomp = 2;
  std::vector<double> comp{z1, 1.0 - z1};
  for (auto& p : phases) p.assign(2, -9.0);
  api_flash::FlashResults r;
  r.compV = phases[0];
  r.compL = phases[1];
  r.compW = phases[2];
  ierr = 99;
  api_flash::VFLASH(0, "FEED", in, comp, r, ierr);
  return r;
}

// Feeds of 4.6 and 5.9 % vapour, held to 1e-6: the Newton flash's own stop leaves its last
// iterate about 1e-7 apart between an optimised and an unoptimised build.
TEST_F(NewtonRoute, ASinglePhaseOfTheNegativeFractionRuleGivesWayToTheNewtonSplit) {
  for (const double z1 : {0.7925, 0.795}) {
    SCOPED_TRACE(z1);
    // The feed as VFLASH hands it on: single precision.
    const std::vector<double> z{static_cast<float>(z1), static_cast<float>(1.0 - z1)};
    const RouteSplit ref = routeReference(z);
    ASSERT_GT(ref.vapour, 0.03L);
    ASSERT_LT(ref.vapour, 0.07L);

    std::array<std::vector<double>, 3> phases;
    std::int32_t ierr = 99;
    const api_flash::FlashResults r = routeFlash(kRouteT, z1, phases, ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_TRUE(flash::flashnEndedOnOneSide()) << "the ten-in-a-row rule fired on this feed";
    EXPECT_NEAR(r.fracv, static_cast<double>(ref.vapour), 1e-6);
    EXPECT_NEAR(r.fracl, 1.0 - static_cast<double>(ref.vapour), 1e-6);
    EXPECT_EQ(r.fracw, 0.0);
    EXPECT_NEAR(phases[0][0], static_cast<double>(ref.y), 1e-6);
    EXPECT_NEAR(phases[1][0], static_cast<double>(ref.x), 1e-6);

    // The router's answer itself.
    flash_test::useSet(1);
    flash_test::Flash f(z, kRouteT, kRouteP);
    flash::FLASTP(f.a);
    ASSERT_EQ(f.a.IFFAIL, 0);
    EXPECT_TRUE(flash::flashnEndedOnOneSide());
    EXPECT_NEAR(f.a.state->FVAPOR, static_cast<double>(ref.vapour), 1e-6);
    EXPECT_NEAR(f.y[0], static_cast<double>(ref.y), 1e-6);
    EXPECT_NEAR(f.x[0], static_cast<double>(ref.x), 1e-6);
  }
}

// At 240 K a feed of 5.1 % vapour where the Newton flash, too, ends all liquid: the router
// falls back on the default flash, which starts where the router's flash started, not from
// the Newton flash's leftovers (from those it, too, ended all liquid, and the route reported
// one liquid as solved). Its answer is the default flash's own split, converged at the
// router's exit: the default flash alone stops about 3e-3 short of the reference's vapour
// fraction here, near the mixture's critical region; the exit's Newton steps put the route's
// answer on the reference's split.
TEST_F(NewtonRoute, TheDefaultFlashAfterBothFailStartsAfresh) {
  constexpr double kColder = 240.0, z1 = 0.85;
  const std::vector<double> z{static_cast<float>(z1), static_cast<float>(1.0 - z1)};
  const RouteSplit ref = routeReference(z, kColder);
  ASSERT_GT(ref.vapour, 0.04L);
  ASSERT_LT(ref.vapour, 0.06L);

  std::array<std::vector<double>, 3> phases, plain;
  std::int32_t ierr = 99, plainIerr = 99;
  const api_flash::FlashResults r = routeFlash(kColder, z1, phases, ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_TRUE(flash::flashnEndedOnOneSide());

  const testing_support::ScopedValue<std::int32_t> defaultRoute(services::GDPOPT.words(141), 0);
  const api_flash::FlashResults d = routeFlash(kColder, z1, plain, plainIerr);
  ASSERT_EQ(plainIerr, 0);
  EXPECT_NEAR(d.fracv, static_cast<double>(ref.vapour), 5e-3) << "two phases, not one liquid";
  EXPECT_NEAR(r.fracv, static_cast<double>(ref.vapour), 1e-6);
  EXPECT_NEAR(r.fracl, 1.0 - static_cast<double>(ref.vapour), 1e-6);
  EXPECT_NEAR(phases[0][0], static_cast<double>(ref.y), 1e-6);
  EXPECT_NEAR(phases[1][0], static_cast<double>(ref.x), 1e-6);
}

}  // namespace

namespace {

// The answer check the router makes of every answer of this route takes nothing from the heap
// once warm: a split the substitution flash gives (the feed well inside the envelope), and the
// Newton split after the substitution flash's single phase of an unstable feed.
TEST_F(NewtonRoute, CheckedAnswersAllocateNothingWarm) {
  std::array<std::vector<double>, 3> phases;
  for (auto& ph : phases) ph.assign(2, 0.0);
  std::vector<double> comp(2);
  api_flash::FlashRequest in;
  in.tempin = kRouteT;
  in.presin = kRouteP * 1000.0;
  in.iftype = 1;
  in.ncomp = 2;
  api_flash::FlashResults r;
  r.compV = phases[0];
  r.compL = phases[1];
  r.compW = phases[2];
  for (const double z1 : {0.5, 0.7925}) {
    SCOPED_TRACE(z1);
    std::int32_t ierr = 99;
    comp = {z1, 1.0 - z1};
    api_flash::VFLASH(0, "FEED", in, comp, r, ierr);
    ASSERT_EQ(ierr, 0);
    const std::size_t before = testing_support::allocationCount();
    for (int k = 0; k < 5; ++k) {
      comp[0] = z1;
      comp[1] = 1.0 - z1;
      api_flash::VFLASH(0, "FEED", in, comp, r, ierr);
    }
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(testing_support::allocationCount(), before);
  }
}

}  // namespace
