// The flash calls, through the exported symbols, on the three-component problem of method
// sets whose K-value, liquid-liquid or vapour slots name a method without a route in the set
// (a placeholder user routine, a model beside an equation that gives it no fugacity route, a
// vapour method over a block not its own), and on the same models where they have a route.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "flash/multiphase/multiphase_test_support.hpp"
#include "missing_correlation_sets_support.hpp"
#include "services/services.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace missing_sets {

// Method sets whose open or flash once ended the host process: a user-added K-value method whose
// routine is a placeholder (906: none supplied in its slot; the open's set-up query ended it; 901
// to 905: the samples linked in, without their signature), and the Wilson model as the
// liquid-liquid method under switch 41 at 2, beside the equation of state without the activity
// option digit (its liquids have no fugacity route); Wilson K-values without that digit, and
// Raoult's law at the digit of the fugacity route (the liquid fugacity has no route); Wilson
// K-values at the activity digit beside a vapour slot that names no vapour method (the vapour
// fugacity then has no route). Each is refused before any flash (VFLASH -101, VPROPS -401, UFLSH 1,
// every output 0.0, a line naming the method and its slot), and the process goes on to call again;
// the same model where it has a route (Wilson for both liquids under the three-phase outer loop,
// Wilson K-values with the equation for the vapour, Wilson for the liquids at the activity digit
// beside the equation, whose vapour is the equation's, Raoult's law) flashes.
TEST(MethodsWithoutARoute, FlashesReturnAStatusWhereTheyEndedTheProcess) {
  struct Case {
    const char* name;
    std::function<void(fixtures::MethodSetSpec&)> configure;
    std::vector<std::pair<std::size_t, std::int32_t>> switches;
    bool refused;
  };
  std::vector<Case> cases = {
      {"user K-values without a routine",
       [](fixtures::MethodSetSpec& s) {
         s.codes[kKValueSlot] = 906;
         s.slotBlock[kKValueSlot] = 0;
       },
       {},
       true},
      {"Wilson for both liquids under the three-phase loop",
       [](fixtures::MethodSetSpec& s) {
         activityMethod(s, kWilsonCode, &wilsonBlock);
         s.codes[kLiquidLiquidSlot] = kWilsonCode;
         s.slotBlock[kLiquidLiquidSlot] = s.slotBlock[kKValueSlot];
       },
       {{41, 2}},
       false},
      {"Wilson for the liquids beside the equation, no activity option",
       [](fixtures::MethodSetSpec& s) {
         s.codes[kLiquidLiquidSlot] = kWilsonCode;
         s.parameterBlocks.push_back(&wilsonBlock);
         s.slotBlock[kLiquidLiquidSlot] = static_cast<std::int32_t>(s.parameterBlocks.size());
       },
       {{41, 2}},
       true},
      {"Wilson for the liquids beside the equation, activity option",
       [](fixtures::MethodSetSpec& s) {
         s.codes[kLiquidLiquidSlot] = kWilsonCode;
         s.options[kLiquidLiquidSlot] = 4;
         s.parameterBlocks.push_back(&wilsonBlock);
         s.slotBlock[kLiquidLiquidSlot] = static_cast<std::int32_t>(s.parameterBlocks.size());
       },
       {},
       false},
      {"Wilson K-values beside a vapour slot without a route",
       [](fixtures::MethodSetSpec& s) {
         activityMethod(s, kWilsonCode, &wilsonBlock);
         s.codes[kVapourFugacitySlot] = services::IMISS;
       },
       {},
       true},
      {"Wilson K-values without the activity digit",
       [](fixtures::MethodSetSpec& s) {
         activityMethod(s, kWilsonCode, &wilsonBlock);
         s.options[kKValueSlot] = 101;
       },
       {},
       true},
      // The equation's liquid sent to the activity route, which serves no equation: the
      // first flash ended the run (" ACTIVITY COEFFICIENT METHOD CODE 102 IS NOT AVAILABLE").
      {"the equation's K-values at the activity digit",
       [](fixtures::MethodSetSpec& s) { s.options[kKValueSlot] = 4; },
       {},
       true},
      {"Raoult's law at the fugacity-route digit",
       [](fixtures::MethodSetSpec& s) { raoultsLaw(s, 103); },
       {},
       true},
      {"Raoult's law", [](fixtures::MethodSetSpec& s) { raoultsLaw(s, 101); }, {}, false},
      {"Wilson K-values beside the equation's vapour",
       [](fixtures::MethodSetSpec& s) {
         activityMethod(s, kWilsonCode, &wilsonBlock);
         s.codes[kVapourFugacitySlot] = s.codes[kVapourEnthalpySlot];
         s.slotBlock[kVapourFugacitySlot] = s.slotBlock[kVapourEnthalpySlot];
       },
       {},
       false},
  };
  // The sample routines linked in for 901 to 905, without user data (so without the sample
  // signature): the liquid-density sample ended the open's set-up query, the others the first
  // flash.
  const std::vector<std::string> sampleNames = {"901", "902", "903", "904", "905"};
  for (std::int32_t code = 901; code <= 905; ++code) {
    cases.push_back({sampleNames[static_cast<std::size_t>(code - 901)].c_str(),
                     [code](fixtures::MethodSetSpec& s) {
                       s.codes[kKValueSlot] = code;
                       s.slotBlock[kKValueSlot] = 0;
                     },
                     {},
                     true});
  }
  const testing_support::StopThrows stop;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir;
    build(dir, Route{c.name, c.configure, 0, 300.0}, 0, c.switches);
    ASSERT_EQ(exports_test::openThroughExport(dir, "route"), 0);
    for (const double pressure : {30.0, 300.0, 3000.0}) {
      SCOPED_TRACE(std::to_string(pressure) + " kPa");
      Answers a;
      ASSERT_NO_THROW(a = callAll(pressure));
      if (c.refused) {
        EXPECT_EQ(a.vflash, -101);
        EXPECT_EQ(a.vprops, -401);
        EXPECT_EQ(a.uflsh, 1);
        // Each call says why: the method and its slot.
        EXPECT_EQ(linesHolding(a.printed, ": THE METHOD SET IS REFUSED"), 3) << a.printed;
        EXPECT_EQ(linesHolding(a.printed, " METHOD CODE "), 3) << a.printed;
      }
      EXPECT_TRUE(a.cleared);
    }
    PACLOS();
  }
}

namespace {

// VFLASH type 1 of the feed at 300 K and PRESSURE (kPa): its status, vapour fraction and the
// two phases' mole fractions.
struct Split {
  std::int32_t status = -999;
  double vapourFraction = -9.0;
  std::vector<double> y, x;
};

Split flashFeed(double pressure) {
  exports_test::VflashCall c;
  c.t = kT;
  c.p = pressure * 1000.0;
  c.vfrac = 0.5;
  c.z = kFeed;
  c.ncomp = kComponents;
  c.run();
  Split s;
  s.y = c.y;
  s.x = c.x;
  s.status = c.ierr;
  s.vapourFraction = c.fv;
  return s;
}

// The largest |ln(y phi_V) - ln(x phi_L)| of a split at 300 K and PRESSURE (kPa), by the
// Peng-Robinson equation formed in the test (the fixture's block: no pair coefficients).
double fugacityGap(const Split& s, double pressure) {
  std::vector<pr_reference::Component> components;
  for (const std::string& n : kNames) {
    const fixtures::ComponentSpec c = fixtures::publishedComponent(n);
    components.push_back({c.criticalTemperature, c.criticalPressure, c.acentricFactor});
  }
  const std::vector<pr_reference::Real> kij(kComponents * (kComponents - 1) / 2, 0.0L);
  const pr_reference::PengRobinson eos(components, kij, kT, pressure);
  const std::vector<pr_reference::Real> y(s.y.begin(), s.y.end()), x(s.x.begin(), s.x.end());
  const std::vector<pr_reference::Real> lnV = eos.lnPhi(y), lnL = eos.lnPhi(x);
  double gap = 0.0;
  for (std::size_t i = 0; i < kComponents; ++i) {
    const auto d = std::log(y[i]) + lnV[i] - std::log(x[i]) - lnL[i];
    gap = std::max(gap, static_cast<double>(std::fabs(d)));
  }
  return gap;
}

// The Wilson model for the liquid-liquid K-values at the activity option digit, with its own
// block, beside the set's Peng-Robinson K-values.
void wilsonLiquids(fixtures::MethodSetSpec& set) {
  set.codes[kLiquidLiquidSlot] = kWilsonCode;
  set.options[kLiquidLiquidSlot] = 4;
  set.parameterBlocks.push_back(&wilsonBlock);
  set.slotBlock[kLiquidLiquidSlot] = static_cast<std::int32_t>(set.parameterBlocks.size());
}

}  // namespace

// The liquids' activity model beside an equation of state: the split of the liquid runs the
// model before every pair of K-values, and the K-values' vapour must stay the equation's,
// not the ideal vapour or the vapour slot's method that go with an activity K-value method.
// Wilson's model forms no second liquid, so the set flashes exactly as the equation alone
// does, whatever the vapour slot names (with none it was refused), through a session that
// flashes the split, the compressed liquid, the split again and the vapour; and the split's
// phases have equal fugacities by the Peng-Robinson equation formed in the test.
TEST(LiquidLiquidActivityBesideAnEquation, TheVapourStaysTheEquations) {
  struct VapourSlot {
    const char* name;
    std::function<void(fixtures::MethodSetSpec&)> configure;
  };
  const std::vector<VapourSlot> slots = {
      {"ideal vapour",
       [](fixtures::MethodSetSpec& s) {
         s.codes[kVapourFugacitySlot] = kIdealVapourCode;
         s.slotBlock[kVapourFugacitySlot] = 0;
       }},
      {"Soave-Redlich-Kwong vapour",
       [](fixtures::MethodSetSpec& s) {
         fixtures::setSlotMethod(s, static_cast<std::int32_t>(kVapourFugacitySlot + 1), 101);
       }},
      {"no vapour method",
       [](fixtures::MethodSetSpec& s) { s.codes[kVapourFugacitySlot] = services::IMISS; }}};
  const std::vector<double> pressures = {250.0, 3000.0, 250.0, 100.0};
  const auto session = [&pressures](const std::function<void(fixtures::MethodSetSpec&)>& set) {
    testing_support::TempDir dir;
    build(dir, Route{"session", set, 0, pressures[0]}, 0);
    std::vector<Split> answers;
    if (exports_test::openThroughExport(dir, "route") != 0) return answers;
    for (const double p : pressures) answers.push_back(flashFeed(p));
    PACLOS();
    return answers;
  };
  const std::vector<Split> alone = session([](fixtures::MethodSetSpec&) {});
  ASSERT_EQ(alone.size(), pressures.size());
  ASSERT_EQ(alone[0].status, 0);
  ASSERT_GT(alone[0].vapourFraction, 0.1);
  ASSERT_LT(alone[0].vapourFraction, 0.9);
  // The flash ends when its liquid fraction moves less than 1e-5 in a pass: its phases' ln f
  // agree to about that.
  constexpr double kGapTolerance = 1e-4;
  EXPECT_LT(fugacityGap(alone[0], pressures[0]), kGapTolerance);
  for (const VapourSlot& slot : slots) {
    SCOPED_TRACE(slot.name);
    const std::vector<Split> a = session([&slot](fixtures::MethodSetSpec& s) {
      wilsonLiquids(s);
      slot.configure(s);
    });
    ASSERT_EQ(a.size(), pressures.size());
    for (std::size_t k = 0; k < pressures.size(); ++k) {
      SCOPED_TRACE("flash " + std::to_string(k + 1) + " at " + std::to_string(pressures[k]) +
                   " kPa");
      ASSERT_EQ(a[k].status, 0);
      EXPECT_NEAR(a[k].vapourFraction, alone[k].vapourFraction, 1e-12);
      for (std::size_t i = 0; i < kComponents; ++i) {
        EXPECT_NEAR(a[k].y[i], alone[k].y[i], 1e-12);
        EXPECT_NEAR(a[k].x[i], alone[k].x[i], 1e-12);
      }
    }
    EXPECT_LT(fugacityGap(a[0], pressures[0]), kGapTolerance);
  }
}

namespace {

// Wilson's K-values hand the vapour to the vapour slot's method over the slot's own block. One
// without the method's words (none, for fewer components, another method's) ended the process
// in the first flash (exit 15), or the hard chain answered status 0 from a cubic block's words:
// every flash call now refuses such a set; the method over its own block answers.
TEST(ActivityVapourSlot, MethodsOverBlocksNotTheirOwnAreRefused) {
  using Builder = fixtures::MethodBlockBuilder;
  const Builder pr = [](const auto& c) {
    return fixtures::cubicParameterBlock(102, fixtures::CubicForm::PengRobinson, c);
  };
  const Builder prOfTwo = [](const auto& c) {
    return fixtures::cubicParameterBlock(102, fixtures::CubicForm::PengRobinson,
                                         {c.begin(), c.end() - 1});
  };
  const Builder bwr = [](const auto& c) { return fixtures::starlingBlock(c); };
  const Builder states = [](const auto& c) { return fixtures::correspondingStatesBlock(204, c); };
  struct Case {
    std::int32_t code;
    const char* block;
    Builder builder;
    bool refused;
  };
  const Case cases[] = {
      {110, "Peng-Robinson", pr, true},   {110, "none", nullptr, true},
      {204, "BWR", bwr, true},            {126, "COSTALD", fixtures::costaldBlock, true},
      {125, "Peng-Robinson", pr, true},   {101, "Peng-Robinson of two", prOfTwo, true},
      {122, "COSTALD", fixtures::costaldBlock, true},  {113, "Peng-Robinson", pr, true},
      {503, "Peng-Robinson", pr, true},   {115, "COSTALD", fixtures::costaldBlock, true},
      {123, "COSTALD", fixtures::costaldBlock, true},  {110, "BWR", bwr, false},
      {204, "corresponding states", states, false},   {102, "Peng-Robinson", pr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " over " + c.block);
    testing_support::TempDir dir;
    const auto vapourSlot = [&c](fixtures::MethodSetSpec& s) {
      activityWithPoynting(s);
      s.codes[kVapourFugacitySlot] = c.code;
      s.slotBlock[kVapourFugacitySlot] = 0;
      if (c.builder) {
        s.parameterBlocks.push_back(c.builder);
        s.slotBlock[kVapourFugacitySlot] = static_cast<std::int32_t>(s.parameterBlocks.size());
      }
    };
    build(dir, Route{"vapour slot", vapourSlot, 0, 300.0}, 0);
    ASSERT_EQ(exports_test::openThroughExport(dir, "route"), 0);
    for (const std::int32_t type : {1, 3, 4}) {
      const exports_test::VflashCall v = exports_test::vflash(type, kT, 300.0, kFeed);
      EXPECT_EQ(v.ierr, c.refused ? -101 : 0) << "VFLASH type " << type;
    }
    std::vector<double> z = kFeed;
    std::array<double, 9> props{};
    std::int32_t debug = 0, ncomp = kComponents, nprop = 9, iphase = 2, ierr = -999;
    const double t = kT, p = 300.0e3;
    VPROPS(&debug, "FEED", 4, &t, &p, z.data(), &iphase, &ncomp, &nprop, props.data(), &ierr);
    if (c.refused) {
      EXPECT_EQ(ierr, -401);
    }
    std::array<float, 20> feed{1.0F, 80.0F, 40.0F}, vap{}, liq{}, wat{}, k{};
    for (std::size_t i = 0; i < kFeed.size(); ++i) feed[10 + i] = static_cast<float>(kFeed[i]);
    std::int32_t type = 1, status = -1;
    UFLSH(feed.data(), vap.data(), liq.data(), wat.data(), k.data(), &type, &status);
    EXPECT_EQ(status, c.refused ? 1 : 0);
    PACLOS();
  }
}

}  // namespace
}  // namespace missing_sets
