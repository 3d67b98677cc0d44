// The flash calls, through the exported symbols, on the natural-gas plant with its method sets
// damaged as a damaged record of the problem files leaves them: the stream FEED naming a method
// set the problem does not hold (its main record's set word beyond the plant's three sets), or
// the Peng-Robinson set (FEED's) without a vapour-liquid K-value method (slot 1 missing, or a
// code of 0 or below), or without the parameter block of its equation's K-values, or with
// correlation or chart K-values over a block not of their kind (the equation's block, one for
// nine of the ten components, class codes outside the tables, none at all). Each call on such
// a set ended the process in the abort report (exit 15: " METHOD SET 4 DOES NOT EXIST",
// " VAPOUR METHOD HAS NO FUGACITY ROUTE", " PARAMETER BLOCK TOO SHORT", " FUGACITY CLASS
// OUTSIDE THE TABLE", " CORRELATION BLOCK TOO SHORT", " CHART BLOCK TOO SHORT"; method 120
// without the arrays of a wet liquid answered this dry feed, and ended the process on a liquid
// of more than 30 % water), or with its equation's K-values, vapour enthalpy or liquid
// entropy over a block that does not hold the equation's words for the ten components (the
// corresponding-states block, COSTALD's, the equation's for nine components: " PARAMETER
// BLOCK TOO SHORT" in FVCALC, HVAPDR, SLIQDR), or with an enthalpy, density or entropy method
// whose kernel reads a block without its words for the components (the liquid density's
// equation, Rackett and hard chain, the corresponding-states, correlation, electrolyte, BWR,
// hard-chain, group and sour enthalpies, the equation's and the virial vapour density, the
// hard-chain and correlation-family entropies: the abort report, or a std::bad_alloc out of
// the export), or with hard-chain K-values over the BWR block (answered from no molecule's
// parameters); each is now the flash's failure, every output 0.0, and the process and the
// problem serve the next call; a data request on FEED, which evaluates the stream in its set,
// is refused where the problem does not hold the set (it ended the process the same way), and
// answers the stored temperature but no evaluated value where a property method cannot run.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "services/markers.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

namespace damaged_method_sets {

constexpr std::int32_t kPlantComponents = 10;
constexpr std::int32_t kFlashFailed = -101;
constexpr std::int32_t kBubbleLimitFailed = -151;
constexpr std::int32_t kPropsFlashFailed = -401;
constexpr std::int32_t kVectorFlashFailed = 1;

struct SetDamage {
  const char* name;
  std::function<void(fixtures::ProblemDescription&)> damage;
  bool currentSetDamaged;  // FEED's set is the default one, which UFLSH flashes in at first
  // A property method (slots 6 to 11) cannot run: the stream's evaluated values cannot be
  // formed, its stored ones can.
  bool propertyMethodsDamaged = false;
};

std::function<void(fixtures::ProblemDescription&)> feedSetWord(std::int32_t set) {
  return [set](fixtures::ProblemDescription& d) {
    for (fixtures::StreamSpec& s : d.streams) {
      if (s.name == "FEED") s.integerWords.push_back({fixtures::kStreamMethodSetWord, set});
    }
  };
}

std::function<void(fixtures::ProblemDescription&)> kValueCode(std::int32_t code) {
  return [code](fixtures::ProblemDescription& d) { d.methodSets.at(0).codes[0] = code; };
}

// FEED's set without the parameter block of its equation's K-values (the slot names none).
void withoutKValueBlock(fixtures::ProblemDescription& d) { d.methodSets.at(0).slotBlock[0] = 0; }

// A block of the correlation K-values for the components C, each of class code CLASS_CODE:
// ARRAYS (7 or 8) arrays of sqrt(a_c), b of the Redlich-Kwong equation, omega, Tc, Pc, the
// liquid volume and the solubility parameter (twice with 8: dry and wet).
fixtures::MethodBlock correlationBlockFor(const std::vector<fixtures::ComponentSpec>& c,
                                          std::int32_t classCode, std::size_t arrays) {
  fixtures::MethodBlock b;
  const std::size_t n = c.size();
  b.integers.assign(n, classCode);
  b.reals.assign(arrays * n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    const double tc = c[i].criticalTemperature, pc = c[i].criticalPressure;
    const std::array<double, 8> v{0.4275 * 8.314 * tc / std::sqrt(pc), 0.0866 * 8.314 * tc / pc,
                                  c[i].acentricFactor, tc, pc, 0.1, 7.0, 7.0};
    for (std::size_t r = 0; r < arrays; ++r) b.reals[r * n + i] = v[r];
  }
  return b;
}

// FEED's set with the correlation K-values CODE over such a block for all components but the
// last DROPPED.
std::function<void(fixtures::ProblemDescription&)> correlationKValues(
    std::int32_t code, std::size_t dropped, std::int32_t classCode, std::size_t arrays = 8) {
  return [=](fixtures::ProblemDescription& d) {
    fixtures::MethodSetSpec& set = d.methodSets.at(0);
    set.codes[0] = code;
    set.parameterBlocks.push_back([=](const std::vector<fixtures::ComponentSpec>& c) {
      return correlationBlockFor({c.begin(), c.end() - static_cast<std::ptrdiff_t>(dropped)},
                                 classCode, arrays);
    });
    set.slotBlock[0] = static_cast<std::int32_t>(set.parameterBlocks.size());
  };
}

// FEED's set with the chart K-values (method 105) and no block of their own: the set's last
// loaded block (the cubic one of its other slots) is no chart.
void chartWithoutBlock(fixtures::ProblemDescription& d) {
  d.methodSets.at(0).codes[0] = 105;
  d.methodSets.at(0).slotBlock[0] = 0;
}

// FEED's set with slot SLOT (its method unchanged) naming the block BUILDER builds, or none.
std::function<void(fixtures::ProblemDescription&)> slotBlock(std::size_t slot,
                                                             fixtures::MethodBlockBuilder builder) {
  return [=](fixtures::ProblemDescription& d) {
    fixtures::MethodSetSpec& set = d.methodSets.at(0);
    set.slotBlock[slot - 1] = 0;
    if (builder) {
      set.parameterBlocks.push_back(builder);
      set.slotBlock[slot - 1] = static_cast<std::int32_t>(set.parameterBlocks.size());
    }
  };
}

// FEED's set with method CODE in slot SLOT over the block BUILDER builds (none: no block).
std::function<void(fixtures::ProblemDescription&)> slotMethod(std::size_t slot, std::int32_t code,
                                                              fixtures::MethodBlockBuilder builder) {
  return [=](fixtures::ProblemDescription& d) {
    d.methodSets.at(0).codes[slot - 1] = code;
    slotBlock(slot, builder)(d);
  };
}

// FEED's set with method CODE in slot SLOT, over the Peng-Robinson block the slot names.
std::function<void(fixtures::ProblemDescription&)> slotCode(std::size_t slot, std::int32_t code) {
  return [=](fixtures::ProblemDescription& d) { d.methodSets.at(0).codes[slot - 1] = code; };
}

fixtures::MethodBlock pengRobinson(const std::vector<fixtures::ComponentSpec>& c) {
  return fixtures::cubicParameterBlock(102, fixtures::CubicForm::PengRobinson, c);
}

fixtures::MethodBlock bwr(const std::vector<fixtures::ComponentSpec>& c) {
  return fixtures::starlingBlock(c);
}

fixtures::MethodBlock pengRobinsonOfNine(const std::vector<fixtures::ComponentSpec>& c) {
  return fixtures::cubicParameterBlock(102, fixtures::CubicForm::PengRobinson,
                                       {c.begin(), c.end() - 1});
}

fixtures::MethodBlock correspondingStates(const std::vector<fixtures::ComponentSpec>& c) {
  return fixtures::correspondingStatesBlock(204, c);
}

// FEED's set with the liquid-liquid K-value method CODE at OPTION over the block BUILDER builds
// (none when empty).
std::function<void(fixtures::ProblemDescription&)> liquidLiquidMethod(
    std::int32_t code, std::int32_t option, fixtures::MethodBlockBuilder builder) {
  return [=](fixtures::ProblemDescription& d) {
    fixtures::MethodSetSpec& set = d.methodSets.at(0);
    set.codes[1] = code;
    set.options[1] = option;
    slotBlock(2, builder)(d);
  };
}

// FEED's set with the K-value method CODE over the block BUILDER builds (none when empty).
std::function<void(fixtures::ProblemDescription&)> kValueMethod(
    std::int32_t code, fixtures::MethodBlockBuilder builder) {
  return [=](fixtures::ProblemDescription& d) {
    d.methodSets.at(0).codes[0] = code;
    slotBlock(1, builder)(d);
  };
}

fixtures::MethodBlock starlingOfNine(const std::vector<fixtures::ComponentSpec>& c) {
  return fixtures::starlingBlock({c.begin(), c.end() - 1});
}

// A block whose second integer sector holds counts far beyond its words: the group model of
// 113 would read them as its subgroups and main groups.
fixtures::MethodBlock hugeGroupCounts(const std::vector<fixtures::ComponentSpec>& c) {
  fixtures::MethodBlock b = pengRobinson(c);
  b.integers2.assign(40, 0);
  b.integers2[11] = 5;              // subgroups
  b.integers2[12] = 1'000'000'000;  // main groups
  b.reals2.assign(40, 1.0);
  return b;
}

constexpr std::int32_t kLiquidLiquidActivityOption = 4;

const SetDamage kDamages[] = {
    {"FeedNamesSetFour", feedSetWord(4), false},
    {"FeedNamesSetNinetyNine", feedSetWord(99), false},
    {"FeedNamesLargestSet", feedSetWord(std::numeric_limits<std::int32_t>::max()), false},
    {"KValueCodeZero", kValueCode(0), true},
    {"KValueCodeNegative", kValueCode(-5), true},
    {"KValueCodeMissing", kValueCode(services::IMISS), true},
    {"KValueBlockMissing", withoutKValueBlock, true},
    // Correlation or chart K-values over a block not of their kind for the problem.
    {"CorrelationKValuesOverTheCubicBlock", kValueCode(103), true},
    {"CorrelationBlockOfNineComponents", correlationKValues(104, 1, 10), true},
    {"CorrelationClassOutsideTheTable", correlationKValues(118, 0, 5), true},
    {"WaterCorrelationWithoutTheWetArray", correlationKValues(120, 0, 10, 7), true},
    {"ChartKValuesWithoutTheirBlock", chartWithoutBlock, true},
    // The equation's methods over a block that does not hold its words for the problem.
    {"KValuesOverTheCorrespondingStatesBlock", slotBlock(1, correspondingStates), true},
    {"KValuesOverACubicBlockOfNine", slotBlock(1, pengRobinsonOfNine), true},
    {"VapourEnthalpyOverTheCostaldBlock", slotBlock(7, fixtures::costaldBlock), true, true},
    {"LiquidEntropyOverACubicBlockOfNine", slotBlock(10, pengRobinsonOfNine), true, true},
    // Property methods over blocks that do not hold their words for the ten components.
    {"LiquidDensityEquationOverTheBwrBlock", slotMethod(8, 102, bwr), true, true},
    {"LiquidDensityRackettWithoutItsBlock", slotMethod(8, 305, nullptr), true, true},
    {"LiquidDensityHardChainOverTheCostaldBlock", slotMethod(8, 126, fixtures::costaldBlock), true,
     true},
    {"LiquidEnthalpyCorrespondingStatesOverACubicBlockOfNine",
     slotMethod(6, 204, pengRobinsonOfNine), true, true},
    {"LiquidEnthalpyCorrelationMethodOverTheCubicBlock", slotCode(6, 202), true, true},
    {"LiquidEnthalpyElectrolytesOverTheCostaldBlock", slotMethod(6, 511, fixtures::costaldBlock),
     true, true},
    {"VapourEnthalpyBwrOverTheCostaldBlock", slotMethod(7, 110, fixtures::costaldBlock), true,
     true},
    {"VapourEnthalpyHardChainOverTheBwrBlock", slotMethod(7, 125, bwr), true, true},
    {"VapourEnthalpyGroupEquationOverTheCubicBlock", slotCode(7, 113), true, true},
    {"VapourEnthalpySourEquationOverTheCubicBlock", slotCode(7, 503), true, true},
    {"VapourEnthalpyUserMethodWithoutItsRoutine", slotMethod(7, 901, nullptr), true, true},
    {"VapourDensityEquationWithoutItsBlock", slotMethod(9, 102, nullptr), true, true},
    {"VapourDensityVirialWithoutItsBlock", slotMethod(9, 115, nullptr), true, true},
    {"LiquidEntropyHardChainOverTheCostaldBlock", slotMethod(10, 126, fixtures::costaldBlock),
     true, true},
    {"VapourEntropyCorrelationFamilyOverTheCostaldBlock",
     slotMethod(11, 216, fixtures::costaldBlock), true, true},
    // Corresponding-states viscosities over a block too short, and over one long enough
    // whose words are no critical constants.
    {"LiquidViscosityStatesOverTheCostaldBlock", slotMethod(12, 6, fixtures::costaldBlock), true,
     true},
    {"VapourViscosityStatesOverTheCubicBlock", slotMethod(13, 7, pengRobinson), true, true},
    // Hard-chain K-values over the BWR block: long enough, but no parameters of molecules.
    {"KValuesHardChainOverTheBwrBlock", slotMethod(1, 127, bwr), true},
    // The density kernels' K-values over a block not their own, or none at all.
    {"BwrKValuesOverTheCubicBlock", kValueCode(110), true},
    {"BwrKValuesOverABwrBlockOfNine", kValueMethod(110, starlingOfNine), true},
    {"HardChainKValuesOverTheCostaldBlock", kValueMethod(126, fixtures::costaldBlock), true},
    {"CorrespondingStatesKValuesOverTheCubicBlock", kValueCode(204), true},
    {"HardChainLiquidLiquidOverTheCostaldBlock",
     liquidLiquidMethod(127, 0, fixtures::costaldBlock), true},
    // The cubic codes of their own layouts: the group model of 113, the sour-water and
    // electrolyte codes as the liquid-liquid method.
    {"GroupCubicKValuesOverTheCubicBlock", kValueCode(113), true},
    {"GroupCubicKValuesOverHugeGroupCounts", kValueMethod(113, hugeGroupCounts), true},
    {"SourWaterKValuesOverTheCubicBlock", kValueCode(503), true},
    {"SourWaterKValuesOverTheCorrespondingStatesBlock", kValueMethod(510, correspondingStates),
     true},
    {"SourWaterLiquidLiquidOverTheCubicBlock", liquidLiquidMethod(512, 2, pengRobinson), true},
    // Activity models of the second liquid over a block that does not hold their words.
    {"WilsonLiquidLiquidOverTheCubicBlock",
     liquidLiquidMethod(404, kLiquidLiquidActivityOption, pengRobinson), true},
    {"NrtlLiquidLiquidOverTheCubicBlock",
     liquidLiquidMethod(401, kLiquidLiquidActivityOption, pengRobinson), true},
    {"GroupLiquidLiquidOverTheCubicBlock",
     liquidLiquidMethod(405, kLiquidLiquidActivityOption, pengRobinson), true},
    {"SegmentLiquidLiquidWithoutItsBlock",
     liquidLiquidMethod(409, kLiquidLiquidActivityOption, nullptr), true},
    {"FloryHugginsLiquidLiquidOverTheCostaldBlock",
     liquidLiquidMethod(513, kLiquidLiquidActivityOption, fixtures::costaldBlock), true},
    // Blocks of another kind long enough for the method's reads, which it took for its own:
    // status 0 with values of no fluid (a cubic block's pair coefficients or a BWR block's
    // parameters as critical constants, a Rackett block's critical temperatures as COSTALD's
    // volumes).
    {"KValuesCorrespondingStatesOverTheBwrBlock", kValueMethod(204, bwr), true},
    {"LiquidEnthalpyCorrespondingStatesOverTheCubicBlock", slotMethod(6, 211, pengRobinson), true,
     true},
    {"VapourEnthalpyCorrespondingStatesOverTheBwrBlock", slotMethod(7, 213, bwr), true, true},
    {"LiquidDensityCorrespondingStatesOverTheCubicBlock", slotMethod(8, 214, pengRobinson), true,
     true},
    {"LiquidDensityCostaldOverTheCubicBlock", slotMethod(8, 303, pengRobinson), true, true},
    {"LiquidDensityCostaldOverTheRackettBlock", slotMethod(8, 303, fixtures::rackettBlock), true,
     true},
    {"LiquidDensityRackettOverTheCorrespondingStatesBlock",
     slotMethod(8, 305, correspondingStates), true, true},
    {"LiquidDensityRackettVolumesOverTheBwrBlock", slotMethod(8, 302, bwr), true, true},
};

std::string damageName(const ::testing::TestParamInfo<SetDamage>& param) {
  return param.param.name;
}

class DamagedMethodSets : public ::testing::TestWithParam<SetDamage> {
 protected:
  void SetUp() override {
    fixtures::ProblemDescription d = fixtures::naturalGasPlant();
    GetParam().damage(d);
    fixtures::buildProblem(dir_.path(), d);
    ASSERT_EQ(exports_test::openThroughExport(dir_, d.name), 0);
    std::int32_t ncomp = 0, nstrm = 0, nunit = 0, ierr = -1;
    PAMISC(&ncomp, &nstrm, &nunit, &ierr);
    ASSERT_EQ(ncomp, kPlantComponents);
  }
  void TearDown() override { PACLOS(); }

  testing_support::TempDir dir_;
};

// VFLASH of every kind of search on FEED, and VPROPS of both phases: the flash's failure with
// every output 0.0. The stream of an undamaged set (SRK-FEED) still answers afterwards.
TEST_P(DamagedMethodSets, FlashCallsOnTheSetFailAndTheProblemServesTheNext) {
  ::testing::internal::CaptureStdout();
  for (const std::int32_t type : {1, 3, 5, 12}) {
    SCOPED_TRACE("VFLASH type " + std::to_string(type));
    exports_test::VflashCall c = exports_test::vflash(type, 300.0, 5000.0, fixtures::kGasPlantFeed);
    // Type 12 finds its enthalpy limits first: its bubble-point flash fails, -(150 + 1), where
    // the set itself is refused; a set the problem does not hold is refused before any flash.
    const bool limitsFirst = type == 12 && GetParam().currentSetDamaged;
    EXPECT_EQ(c.ierr, limitsFirst ? kBubbleLimitFailed : kFlashFailed);
    for (const double v : c.results()) EXPECT_EQ(v, 0.0);
    for (const std::vector<double>* phase : {&c.y, &c.x, &c.w}) {
      for (const double v : *phase) EXPECT_EQ(v, 0.0);
    }
  }
  for (std::int32_t iphase : {1, 2}) {
    SCOPED_TRACE("VPROPS phase " + std::to_string(iphase));
    std::vector<double> z = fixtures::kGasPlantFeed;
    std::array<double, 9> props;
    props.fill(-9.0);
    std::int32_t debug = 0, ncomp = kPlantComponents, nprop = 9, ierr = -999;
    const double t = 300.0, p = 5000.0e3;
    VPROPS(&debug, "FEED", 4, &t, &p, z.data(), &iphase, &ncomp, &nprop, props.data(), &ierr);
    EXPECT_EQ(ierr, kPropsFlashFailed);
    for (const double v : props) EXPECT_EQ(v, 0.0);
  }
  // UFLSH flashes in the current set: the damaged one where the default set is damaged.
  std::array<float, 20> feed{1.0F, 80.0F, 700.0F}, vap{}, liq{}, wat{}, k{};
  for (std::size_t i = 0; i < fixtures::kGasPlantFeed.size(); ++i) {
    feed[10 + i] = static_cast<float>(fixtures::kGasPlantFeed[i]);
  }
  std::int32_t type = 1, status = -1;
  UFLSH(feed.data(), vap.data(), liq.data(), wat.data(), k.data(), &type, &status);
  EXPECT_EQ(status, GetParam().currentSetDamaged ? kVectorFlashFailed : 0);
  // Every refused call said why: four VFLASH calls, two VPROPS calls and UFLSH where it failed.
  const std::string printed = ::testing::internal::GetCapturedStdout();
  std::size_t refusals = 0;
  for (std::size_t at = printed.find("REFUSED\n"); at != std::string::npos;
       at = printed.find("REFUSED\n", at + 1)) {
    ++refusals;
  }
  EXPECT_EQ(refusals, GetParam().currentSetDamaged ? 7U : 6U) << printed;

  // A request on FEED evaluates the stream in its set first: refused (status 1) where the
  // problem does not hold the set, answered from the stored record where it does.
  float temperature = -9.0F;
  std::int32_t count = 1, unitSet = 1, unitClass = 0, requestStatus = -9;
  PADATR("STREAM", 6, "Temperature", 11, "FEED", 4, &temperature, &count, &unitSet, &unitClass,
         &requestStatus);
  if (GetParam().currentSetDamaged) {
    EXPECT_EQ(requestStatus, 0);
    EXPECT_FLOAT_EQ(temperature, 300.0F);
  } else {
    EXPECT_EQ(requestStatus, 1);
  }
  // A value evaluated from the stream's phases: where the set's property methods cannot run it
  // cannot be formed, 0.0 with the warning status; else the vapour's density.
  for (const char* attribute : {"VapDensityAct", "LiqMolarEntropy"}) {
    SCOPED_TRACE(attribute);
    float value = -9.0F;
    std::int32_t one = 1, set = 1, cls = 0, evaluated = -9;
    PADATR("STREAM", 6, attribute, static_cast<std::int32_t>(std::string(attribute).size()),
           "FEED", 4, &value, &one, &set, &cls, &evaluated);
    if (GetParam().propertyMethodsDamaged) {
      EXPECT_EQ(evaluated, -1);
      EXPECT_EQ(value, 0.0F);
    } else if (GetParam().currentSetDamaged) {
      EXPECT_EQ(evaluated, 0);
      EXPECT_GT(value, 0.0F);
    }
  }

  const exports_test::VflashCall other =
      exports_test::vflash(1, 300.0, 5000.0, fixtures::kGasPlantFeed, "SRK-FEED");
  EXPECT_EQ(other.ierr, 0);
  EXPECT_GT(other.fv, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedMethodSets, ::testing::ValuesIn(kDamages), damageName);

// A set the answer check does not model, whose K-values and liquid-liquid K-values are both one
// density kernel over its own block (the corresponding-states method 204, the BWR equation 110):
// the three-phase flash runs for it. Naming its phases by the check's cubic read the
// corresponding-states block as a cubic one and ended the process ("PARAMETER BLOCK TOO SHORT");
// the BWR set answered one liquid on 41 = 2 and -1 for this lean feed, which its default flash
// splits. Every route of switch 41 now answers the default flash's split; switch 45's Gibbs flash
// refuses such a set.
TEST(UnmodelledSets, DensityKernelSetsAnswerTheirOwnSplitOnEveryRoute) {
  for (const std::int32_t code : {204, 110}) {
    std::vector<double> reference;
    for (const std::int32_t switch41 : {0, 2, 3, -1, 1000, 45}) {
      SCOPED_TRACE("method " + std::to_string(code) + ", switch " + std::to_string(switch41));
      testing_support::TempDir dir;
      fixtures::ProblemDescription d = fixtures::naturalGasPlant();
      fixtures::MethodSetSpec& set = d.methodSets.at(0);
      set.codes[0] = set.codes[1] = code;
      set.options[1] = set.options[0];
      set.parameterBlocks.push_back(code == 110 ? fixtures::MethodBlockBuilder(bwr)
                                                : fixtures::MethodBlockBuilder(correspondingStates));
      set.slotBlock[0] = set.slotBlock[1] = static_cast<std::int32_t>(set.parameterBlocks.size());
      d.gdp[switch41 == 45 ? 144 : 140] = switch41 == 45 ? 1 : switch41;
      fixtures::buildProblem(dir.path(), d);
      ASSERT_EQ(exports_test::openThroughExport(dir, d.name), 0);
      const exports_test::VflashCall c =
          exports_test::vflash(1, 300.0, 5000.0, fixtures::kGasPlantFeed);
      PACLOS();
      if (switch41 == 45) {
        // The Gibbs flash minimises the cubic's Gibbs energy and has no fallback: it refuses.
        EXPECT_EQ(c.ierr, kFlashFailed);
        continue;
      }
      ASSERT_EQ(c.ierr, 0);
      const std::vector<double> split{c.fv, c.fl, c.fw};
      if (reference.empty()) {
        reference = split;
        EXPECT_GT(c.fv, 0.9);  // the lean gas plant feed is mostly vapour
        EXPECT_GT(c.fl, 0.0);  // with some liquid at 300 K, 5000 kPa
        continue;
      }
      for (std::size_t k = 0; k < split.size(); ++k) EXPECT_NEAR(split[k], reference[k], 1e-5);
    }
  }
}

}  // namespace damaged_method_sets

}  // namespace
