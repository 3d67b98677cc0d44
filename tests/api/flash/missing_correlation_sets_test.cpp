// The flash calls, through the exported symbols, on a three-component problem whose method
// set takes one route that reads a correlation set: with every set the route reads, the
// calls answer; without the one, each call returns its failure status with its outputs
// cleared, where the correlation routine would otherwise end the host process.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "missing_correlation_sets_support.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace missing_sets {
namespace {

const std::vector<Route>& routes() {
  static const std::vector<Route> table = {
      {"ActivityPoyntingLiquidVolumes", activityWithPoynting, 1231, 300.0},
      {"LiquidEnthalpyCorrelation",
       [](fixtures::MethodSetSpec& s) { libraryMethod(s, kLiquidEnthalpySlot); }, 211, 500.0},
      {"VapourEnthalpyCorrelation",
       [](fixtures::MethodSetSpec& s) { libraryMethod(s, kVapourEnthalpySlot); }, 903, 200.0},
      {"LibraryLiquidDensity",
       [](fixtures::MethodSetSpec& s) { libraryMethod(s, kLiquidDensitySlot); }, 1231, 500.0},
      {"ComponentKValueCorrelation",
       [](fixtures::MethodSetSpec& s) { s.header[kComponentKWord - 1] = 1; }, 1902, 500.0},
      {"ActivityModelVapourPressures",
       [](fixtures::MethodSetSpec& s) { activityMethod(s, kWilsonCode, &wilsonBlock); }, 1001,
       300.0},
      {"SegmentModelLiquidDensities",
       [](fixtures::MethodSetSpec& s) { activityMethod(s, kSegmentCode, &segmentBlock); }, 1231,
       300.0},
      {"LiquidLiquidDistribution", distributionCorrelations, 1907, 500.0},
      {"LiquidLiquidByCorrelationsAlone",
       [](fixtures::MethodSetSpec& s) {
         s.codes[kLiquidLiquidSlot] = kDistributionOnlyCode;
         s.slotBlock[kLiquidLiquidSlot] = 0;
       },
       1907, 500.0},
  };
  return table;
}

// The problem "route" of ROUTE's set, holding every correlation set the routes read but
// MISSING (0: none missing), with the diagnostic SWITCHES (number and value) set.
class MissingCorrelationSets : public ::testing::TestWithParam<Route> {};

// With every set the route reads, the three calls answer (VFLASH with the vapour's entropy,
// where there is vapour): the refusal is not taken for a set that has its data. Without the
// one the route reads, each call returns its failure status (VFLASH -101, VPROPS -401,
// UFLSH 1) with every output 0.0 and a line naming the type, where the correlation routine
// ended the process, and the process lives on to call again.
TEST_P(MissingCorrelationSets, FlashesReturnTheirStatusWithoutTheRoutesData) {
  const Route& route = GetParam();
  {
    SCOPED_TRACE("every set held");
    testing_support::TempDir dir;
    build(dir, route, 0);
    ASSERT_EQ(exports_test::openThroughExport(dir, "route"), 0);
    const Answers a = callAll(route.pressure);
    PACLOS();
    EXPECT_EQ(a.uflsh, 0);
    EXPECT_EQ(a.vflash, 0);
    if (a.vapourFraction == 1.0) {
      // The feed all vapour: its entropy by the set's correlations, sum z (S + dHvap / T),
      // 1000 times kJ/(kmol K), the internal set.
      double s = 0.0;
      for (std::size_t i = 0; i < kFeed.size(); ++i) {
        s += kFeed[i] * (kVapourEntropies[i][0] + kVaporisation[i][0] / kT);
      }
      EXPECT_NEAR(a.vapourEntropy, 1000.0 * s, 1e-6 * 1000.0 * s);
    }
    EXPECT_EQ(a.vprops, 0);
  }
  SCOPED_TRACE("without type " + std::to_string(route.reads));
  testing_support::TempDir dir;
  build(dir, route, route.reads);
  ASSERT_EQ(exports_test::openThroughExport(dir, "route"), 0);
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE("pass " + std::to_string(pass));
    const Answers a = callAll(route.pressure);
    EXPECT_EQ(a.vflash, -101);
    EXPECT_EQ(a.vprops, -401);
    EXPECT_EQ(a.uflsh, 1);
    EXPECT_TRUE(a.cleared);
    // Each call says why.
    EXPECT_EQ(linesHolding(a.printed, " THE METHOD SET READS CORRELATION TYPE " +
                                          std::to_string(route.reads) +
                                          ", WHICH THE PROBLEM DOES NOT HOLD: THE METHOD SET "
                                          "IS REFUSED"),
              3)
        << a.printed;
  }
  PACLOS();
}

INSTANTIATE_TEST_SUITE_P(Routes, MissingCorrelationSets, ::testing::ValuesIn(routes()),
                         [](const ::testing::TestParamInfo<Route>& param) {
                           return param.param.name;
                         });

// A property method code the library does not know is no method: the enthalpy driver took a
// vapour-enthalpy slot of 1,000,000, 0, -1 or 107 for the ideal gas (ENTHV 5,989,819 J/kmol
// where the set's equation gives 4,092,240, with status 0). Each call refuses such a set as it
// refuses a method without a route, with its outputs cleared; the set with its own code
// answers.
TEST(UnknownMethodCodes, RefuseTheSetInEveryFlashCall) {
  constexpr std::size_t kVapourDensitySlot = 8, kVapourEntropySlot = 10;
  constexpr double kPressure = 500.0;  // kPa: the feed splits
  struct Case {
    const char* label;
    std::size_t slot;  // 0-based
    std::int32_t code;
  };
  const Case cases[] = {
      {"the set's own equation", kVapourEnthalpySlot, 102},
      {"vapour enthalpy 1000000", kVapourEnthalpySlot, 1000000},
      {"vapour enthalpy 0", kVapourEnthalpySlot, 0},
      {"vapour enthalpy -1", kVapourEnthalpySlot, -1},
      {"vapour enthalpy 107", kVapourEnthalpySlot, 107},
      {"liquid enthalpy 107", kLiquidEnthalpySlot, 107},
      {"liquid enthalpy 115, a vapour-only kernel", kLiquidEnthalpySlot, 115},
      {"vapour entropy 104", kVapourEntropySlot, 104},
      {"vapour density 999", kVapourDensitySlot, 999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const bool known = c.code == 102;
    const Route route{c.label, [&c](fixtures::MethodSetSpec& set) { set.codes[c.slot] = c.code; },
                      0, kPressure};
    testing_support::TempDir dir;
    build(dir, route, 0);
    ASSERT_EQ(exports_test::openThroughExport(dir, "route"), 0);
    const Answers a = callAll(kPressure);
    const std::string& out = a.printed;
    PACLOS();
    // Each refusing call names the code and its slot (1-based).
    const std::string line = " METHOD CODE " + std::to_string(c.code) + " OF METHOD SLOT " +
                             std::to_string(c.slot + 1) + " IS NOT KNOWN";
    EXPECT_EQ(out.find(line) != std::string::npos, !known) << out;
    EXPECT_EQ(a.vflash, known ? 0 : -101);
    EXPECT_EQ(a.vprops, known ? 0 : -401);
    EXPECT_EQ(a.uflsh, known ? 0 : 1);
    EXPECT_TRUE(a.cleared);
  }
}

// The fixed-K digit of the activity set's option word (104): one pass whose K-values come
// from the phases' fugacities, at compositions the flash must supply on its fresh start.
// Well below the feed's dew pressure by Raoult's law from the stored Antoine constants (room
// for the activity coefficients), the feed is all vapour: UFLSH's vapour and liquid rates
// show it. Each set's flash of the compressed liquid
// (3000 kPa) follows: the next set's answer must not lean on what it left behind.
TEST(ActivityFixedKValues, FeedBelowItsDewPressureFlashesToVapour) {
  double inverse = 0.0;  // sum z(i) / Psat(i), 1/kPa
  for (std::size_t i = 0; i < kFeed.size(); ++i) {
    const double b = 650.0 + 150.0 * static_cast<double>(i + 1);
    inverse += kFeed[i] / (100.0 * std::pow(10.0, 4.0 - b / (kT - 20.0)));
  }
  const double dew = 1.0 / inverse;  // about 255 kPa
  const double pressure = 100.0;
  ASSERT_LT(pressure, 0.6 * dew);
  for (const std::int32_t option : {4, 104}) {
    SCOPED_TRACE("option word " + std::to_string(option));
    const Route route{"fixedK",
                      [option](fixtures::MethodSetSpec& s) {
                        activityWithPoynting(s);
                        s.options[kKValueSlot] = option;
                      },
                      0, pressure};
    testing_support::TempDir dir;
    build(dir, route, 0);
    ASSERT_EQ(exports_test::openThroughExport(dir, "route"), 0);
    Answers compressed, a;
    flashVector(pressure, a);
    flashVector(3000.0, compressed);
    PACLOS();
    EXPECT_EQ(compressed.uflsh, 0);
    ASSERT_EQ(a.uflsh, 0);
    EXPECT_FLOAT_EQ(a.vapourRate, 100.0f);
    EXPECT_EQ(a.liquidRate, 0.0f);
  }
}

// The Peng-Robinson set with the fixed-K digit of its option word (100): each flash the
// router or the default flash can hand the feed to starts from K-values at compositions it
// supplies, so it gives the default flash's answer (option 0), as the first flash of the open
// problem and again after a flash of the compressed liquid (3000 kPa). The algorithms, by
// diagnostic switches: the successive substitution (41 at 2), the three-phase outer loop (41
// at 2, the liquid-liquid K-values the set's own), the Gibbs flash (45 at 1) and the positive
// flash (41 at 1000). The vapour far below the dew pressure, and a split between the dew and
// bubble pressures; the three-phase outer loop makes one pass at fixed K-values, which does
// not converge a split, so it is asked for the vapour only.
TEST(EquationOfStateFixedKValues, EveryAlgorithmAgreesWithTheDefaultFlash) {
  using Switches = std::vector<std::pair<std::size_t, std::int32_t>>;
  struct Algorithm {
    const char* name;
    Switches switches;
    bool liquidLiquid, iterates;
  };
  const std::vector<Algorithm> algorithms = {{"successive substitution", {{41, 2}}, false, true},
                                             {"three-phase outer loop", {{41, 2}}, true, false},
                                             {"Gibbs flash", {{45, 1}}, false, true},
                                             {"positive flash", {{41, 1000}}, false, true}};
  // UFLSH at PRESSURE: first in the open problem, then after the compressed liquid.
  const auto flash = [](std::int32_t option, bool liquidLiquid, const Switches& switches,
                        double pressure) {
    const Route route{"eos",
                      [option, liquidLiquid](fixtures::MethodSetSpec& s) {
                        s.options[kKValueSlot] = option;
                        if (liquidLiquid) {
                          s.codes[kLiquidLiquidSlot] = s.codes[kKValueSlot];
                          s.slotBlock[kLiquidLiquidSlot] = s.slotBlock[kKValueSlot];
                        }
                      },
                      0, pressure};
    testing_support::TempDir dir;
    build(dir, route, 0, switches);
    std::array<Answers, 2> a;
    if (exports_test::openThroughExport(dir, "route") != 0) return a;
    Answers compressed;
    flashVector(pressure, a[0]);
    flashVector(3000.0, compressed);
    flashVector(pressure, a[1]);
    PACLOS();
    return a;
  };
  // Rates per 100 of feed: the default flash ends when its liquid fraction moves less than
  // 1e-5 in a pass, so the algorithms agree to about 1e-4 of the feed.
  constexpr double kRateTolerance = 0.01;
  for (const auto& [pressure, split] : {std::pair{30.0, false}, std::pair{250.0, true}}) {
    const Answers plain = flash(0, false, {}, pressure)[0];
    ASSERT_EQ(plain.uflsh, 0);
    ASSERT_EQ(plain.vapourRate > 0.0f && plain.vapourRate < 100.0f, split);
    for (const Algorithm& algorithm : algorithms) {
      if (split && !algorithm.iterates) continue;
      const std::array<Answers, 2> fixedK =
          flash(100, algorithm.liquidLiquid, algorithm.switches, pressure);
      for (std::size_t k = 0; k < fixedK.size(); ++k) {
        SCOPED_TRACE(std::string(algorithm.name) + " at " + std::to_string(pressure) + " kPa" +
                     (k == 0 ? ", first" : ", after the compressed liquid"));
        EXPECT_EQ(fixedK[k].uflsh, 0);
        EXPECT_NEAR(fixedK[k].vapourRate, plain.vapourRate, kRateTolerance);
        EXPECT_NEAR(fixedK[k].liquidRate, plain.liquidRate, kRateTolerance);
      }
    }
  }
}

}  // namespace
}  // namespace missing_sets
