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
#include "flash/multiphase/multiphase_test_support.hpp"
#include "services/services.hpp"
#include "support/test_support.hpp"
#include "thermo/pure/pure_test_support.hpp"
#include "vendrakol.h"

namespace {

constexpr std::int32_t kComponents = 3;
const std::vector<std::string> kNames = {"PROPANE", "N-BUTANE", "N-PENTANE"};
const std::vector<double> kFeed = {0.2, 0.5, 0.3};
constexpr double kT = 300.0;  // K

// Inputs of the test, not property data: Antoine constants of the vapour pressures, liquid
// enthalpies H = c1 + c2 T + c3 T^2 (kJ/kmol), heats of vaporisation (kJ/kmol), liquid
// molar densities (kmol/m3).
const std::vector<std::vector<double>> kLiquidH = {
    {-8000.0, 40.0, 0.05}, {-15000.0, 90.0, 0.08}, {-20000.0, 120.0, 0.1}};
const std::vector<std::vector<double>> kVaporisation = {{15000.0}, {20000.0}, {25000.0}};
const std::vector<std::vector<double>> kDensities = {{11.0}, {10.0}, {8.7}};
// Vapour entropies (kJ/(kmol K)) of the correlation the vapour entropy route reads beside
// the heats of vaporisation.
const std::vector<std::vector<double>> kVapourEntropies = {{170.0}, {190.0}, {210.0}};
// Liquid thermal conductivities (W/(m K)), viscosities (Pa s) and surface tensions (N/m),
// for VPROPS.
const std::vector<std::vector<double>> kConductivities = {{0.10}, {0.11}, {0.12}};
const std::vector<std::vector<double>> kViscosities = {{2e-4}, {3e-4}, {4e-4}};
const std::vector<std::vector<double>> kSurfaceTensions = {{0.010}, {0.012}, {0.014}};
// A per-component K-value correlation that gives no component a value: the K-values stay
// the method's own; likewise the liquid-liquid distribution coefficients.
const std::vector<std::vector<double>> kNoComponentK = {{0.0}, {0.0}, {0.0}};

// Wilson energy parameters A(i,j) (K) and molar volumes (m3/kmol), inputs of the test.
const double kWilsonA[kComponents][kComponents] = {
    {0.0, 900.0, 1400.0}, {-200.0, 0.0, 700.0}, {600.0, 300.0, 0.0}};
const double kVolumes[kComponents] = {0.052, 0.0756, 0.1161};

fixtures::MethodBlock wilsonBlock(const std::vector<fixtures::ComponentSpec>&) {
  fixtures::MethodBlock b;
  for (std::size_t j = 0; j < kComponents; ++j) {
    for (std::size_t i = 0; i < kComponents; ++i) b.reals.push_back(kWilsonA[i][j]);
  }
  for (double v : kVolumes) b.reals.push_back(v);
  b.integers = {0, 0, 0, -1, 1, 0};
  b.reals2.assign(2 * kComponents * kComponents + 1, 0.0);
  return b;
}

// Slots (0-based) and set header words (1-based) the routes are chosen by.
constexpr std::size_t kKValueSlot = 0, kLiquidLiquidSlot = 1, kLiquidEnthalpySlot = 5,
                      kVapourEnthalpySlot = 6, kLiquidDensitySlot = 7, kLiquidViscositySlot = 11,
                      kLiquidConductivitySlot = 13, kSurfaceTensionSlot = 15,
                      kVapourFugacitySlot = 16;
constexpr std::size_t kPureLiquidWord = 8, kLiquidVolumeWord = 9, kComponentKWord = 20,
                      kDistributionWord = 21;
constexpr std::int32_t kWilsonCode = 404, kSegmentCode = 409, kIdealVapourCode = 107,
                       kDistributionOnlyCode = 504;

// Wilson's activity coefficients with an ideal vapour, the pure liquids' fugacities
// corrected by the Poynting factor with molar volumes from the liquid-density correlations.
void activityWithPoynting(fixtures::MethodSetSpec& set) {
  set.codes[kKValueSlot] = kWilsonCode;
  set.options[kKValueSlot] = 4;  // the activity-coefficient route
  set.parameterBlocks.push_back(&wilsonBlock);
  set.slotBlock[kKValueSlot] = static_cast<std::int32_t>(set.parameterBlocks.size());
  set.codes[kVapourFugacitySlot] = kIdealVapourCode;
  set.slotBlock[kVapourFugacitySlot] = 0;
  set.header[kPureLiquidWord - 1] = 1;
  set.header[kLiquidVolumeWord - 1] = 1;
}

// The set's equation for the liquid-liquid K-values too, the split's distribution
// coefficients from their correlations beside it.
void distributionCorrelations(fixtures::MethodSetSpec& set) {
  set.codes[kLiquidLiquidSlot] = set.codes[kKValueSlot];
  set.slotBlock[kLiquidLiquidSlot] = set.slotBlock[kKValueSlot];
  set.header[kDistributionWord - 1] = 1;
}

// The segment-fraction activity model: no pair parameters, segment factors of the test.
fixtures::MethodBlock segmentBlock(const std::vector<fixtures::ComponentSpec>&) {
  fixtures::MethodBlock b;
  b.reals.assign(3 * kComponents * kComponents, 0.0);
  for (double r : {1.0, 1.3, 1.6}) b.reals.push_back(r);
  b.integers = {0, 0, 0, -1, 1, 0};
  b.reals2.assign(2 * kComponents * kComponents + 1, 0.0);
  return b;
}

// An activity-coefficient K-value method with an ideal vapour; the fixed-K digit of its option
// word keeps Raoult's law out of the flash's start.
void activityMethod(fixtures::MethodSetSpec& set, std::int32_t code,
                    fixtures::MethodBlockBuilder block) {
  set.codes[kKValueSlot] = code;
  set.options[kKValueSlot] = 104;
  set.parameterBlocks.push_back(std::move(block));
  set.slotBlock[kKValueSlot] = static_cast<std::int32_t>(set.parameterBlocks.size());
  set.codes[kVapourFugacitySlot] = kIdealVapourCode;
  set.slotBlock[kVapourFugacitySlot] = 0;
}

// Raoult's law (code 1) for the K-values at OPTION, with an ideal vapour.
void raoultsLaw(fixtures::MethodSetSpec& set, std::int32_t option) {
  set.codes[kKValueSlot] = 1;
  set.options[kKValueSlot] = option;
  set.slotBlock[kKValueSlot] = 0;
  set.codes[kVapourFugacitySlot] = kIdealVapourCode;
  set.slotBlock[kVapourFugacitySlot] = 0;
}

void libraryMethod(fixtures::MethodSetSpec& set, std::size_t slot) {
  set.codes[slot] = 1;
  set.slotBlock[slot] = 0;
}

// One route of a Peng-Robinson set, the correlation type the route reads, and a pressure
// (kPa) at which the flash takes the route: the liquid routes where the feed is all liquid,
// the vapour and activity routes where it splits.
struct Route {
  std::string name;
  std::function<void(fixtures::MethodSetSpec&)> configure;
  std::int32_t reads;
  double pressure;
};

void PrintTo(const Route& route, std::ostream* os) { *os << route.name; }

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
void build(const testing_support::TempDir& dir, const Route& route, std::int32_t missing,
           const std::vector<std::pair<std::size_t, std::int32_t>>& switches = {}) {
  fixtures::ProblemDescription d;
  d.name = "route";
  for (const std::string& n : kNames) d.components.push_back(fixtures::publishedComponent(n));
  fixtures::MethodSetSpec set = fixtures::equationOfStateSet("ROUTE", 102);
  route.configure(set);
  // The liquid's transport properties from the library correlations.
  for (std::size_t slot : {kLiquidViscositySlot, kLiquidConductivitySlot, kSurfaceTensionSlot}) {
    libraryMethod(set, slot);
  }

  d.methodSets = {set};
  std::vector<correlation_testing::Record> pressures;
  for (std::int32_t i = 1; i <= kComponents; ++i) {
    pressures.push_back(correlation_testing::antoineRecord(i, 4.0, 650.0 + 150.0 * i, -20.0));
  }
  const std::vector<fixtures::CorrelationSetBlock> all = {
      fixtures::idealGasEnthalpySet(d.components),
      correlation_testing::setBlock(1001, pressures),
      correlation_testing::polynomialSetBlock(211, kLiquidH),
      correlation_testing::polynomialSetBlock(903, kVaporisation),
      correlation_testing::polynomialSetBlock(1231, kDensities),
      correlation_testing::polynomialSetBlock(216, kVapourEntropies),
      correlation_testing::polynomialSetBlock(1221, kConductivities),
      correlation_testing::polynomialSetBlock(1222, kViscosities),
      correlation_testing::polynomialSetBlock(1223, kSurfaceTensions),
      correlation_testing::polynomialSetBlock(1902, kNoComponentK),
      correlation_testing::polynomialSetBlock(1907, kNoComponentK)};
  for (const fixtures::CorrelationSetBlock& b : all) {
    if (b.type != missing) d.correlationSets.push_back(b);
  }
  fixtures::StreamSpec feed;
  feed.name = "FEED";
  feed.temperature = kT;
  feed.pressure = route.pressure;
  feed.rate = 1.0;
  feed.composition = kFeed;
  d.streams = {feed};
  for (const auto& [number, value] : switches) d.gdp[100 + number - 1] = value;
  fixtures::buildProblem(dir.path(), d);
}

// The three calls on the open problem: VFLASH type 1, VPROPS of the liquid, UFLSH type 1;
// each status, and whether every output of a failed call is 0.0.
struct Answers {
  std::int32_t vflash = -999, vprops = -999, uflsh = -999;
  bool cleared = true;
  float vapourRate = -9.0f, liquidRate = -9.0f;        // word 1 of UFLSH's VAP and LIQ
  double vapourFraction = -9.0, vapourEntropy = -9.0;  // FRACV and ENTRV of VFLASH
};

// UFLSH type 1 of the feed at PRESSURE (kPa): its status, the vapour and liquid rates, and
// whether every output of a failed call is 0.0 (into A).
void flashVector(double pressure, Answers& a) {
  const std::int32_t type = 1;
  std::vector<float> f(10 + kComponents, 0.0f);
  f[0] = 100.0f;
  // 300 K in F, the pressure in psia (6.894757 kPa, NIST SP 811 Appendix B).
  f[1] = static_cast<float>(kT * 1.8 - 459.67);
  f[2] = static_cast<float>(pressure / 6.894757293168361);
  for (std::size_t i = 0; i < kFeed.size(); ++i) f[10 + i] = 100.0f * static_cast<float>(kFeed[i]);
  std::vector<float> vap(f.size(), -9.0f), liq(f.size(), -9.0f), wat(f.size(), -9.0f);
  std::vector<float> k(kComponents, -9.0f);
  UFLSH(f.data(), vap.data(), liq.data(), wat.data(), k.data(), &type, &a.uflsh);
  a.vapourRate = vap[0];
  a.liquidRate = liq[0];
  if (a.uflsh != 0) {
    const auto zero = [&a](float v) { a.cleared = a.cleared && v == 0.0f; };
    for (const auto* v : {&vap, &liq, &wat}) {
      for (float e : *v) zero(e);
    }
    for (float e : k) zero(e);
  }
}

Answers callAll(double pressure) {
  Answers a;
  const std::string stream = "FEED";
  const auto len = static_cast<std::int32_t>(stream.size());
  const std::int32_t debug = 0, ncomp = kComponents;
  const double t = kT, p = pressure * 1000.0;
  std::vector<double> z = kFeed;
  exports_test::VflashCall c;
  c.stream = stream;
  c.t = t;
  c.p = p;
  c.vfrac = 0.5;
  c.z = kFeed;
  c.ncomp = ncomp;
  c.run();
  a.vflash = c.ierr;
  const std::array<double, 11> o = c.results();
  a.vapourFraction = o[8];
  a.vapourEntropy = o[5];
  const auto zero = [&a](double v) { a.cleared = a.cleared && v == 0.0; };
  if (a.vflash != 0) {
    for (double v : o) zero(v);
    for (const auto* v : {&c.y, &c.x, &c.w}) {
      for (double e : *v) zero(e);
    }
  }

  const std::int32_t liquid = 2, nprop = 9;
  std::array<double, 9> props;
  props.fill(-9.0);
  VPROPS(&debug, stream.data(), len, &t, &p, z.data(), &liquid, &ncomp, &nprop, props.data(),
         &a.vprops);
  if (a.vprops != 0) {
    for (double v : props) zero(v);
  }

  flashVector(pressure, a);
  return a;
}

class MissingCorrelationSets : public ::testing::TestWithParam<Route> {};

// With every set the route reads, the three calls answer (VFLASH with the vapour's entropy,
// where there is vapour): the refusal is not taken for a set that has its data. Without the
// one the route reads, each call returns its failure status (VFLASH -101, VPROPS -401,
// UFLSH 1) with every output 0.0, where the correlation routine ended the process, and the
// process lives on to call again.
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
    // The library's lines go to the process's standard output, caught at its descriptor.
    ::testing::internal::CaptureStdout();
    const Answers a = callAll(kPressure);
    const std::string out = ::testing::internal::GetCapturedStdout();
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

// Method sets whose open or flash once ended the host process: a user-added K-value method
// whose routine is a placeholder (906: none supplied in its slot; the open's set-up query
// ended it; 901 to 905: the samples linked in, without their signature), and the Wilson model as the liquid-liquid method under switch 41 at 2, beside
// the equation of state without the activity option digit (its liquids have no fugacity
// route); Wilson K-values without that digit, and Raoult's law at the digit of the fugacity
// route (the liquid fugacity has no route); Wilson K-values at the activity digit beside a
// vapour slot that names no vapour method (the vapour fugacity then has no route). Each is
// refused before any flash (VFLASH -101, VPROPS -401, UFLSH 1, every output 0.0), and the
// process goes on to call again; the same model where it has a route (Wilson for both
// liquids under the three-phase outer loop, Wilson K-values with the equation for the
// vapour, Wilson for the liquids at the activity digit beside the equation, whose vapour is
// the equation's, Raoult's law) flashes.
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
