// The flash calls, through the exported symbols, on the natural-gas plant with one of
// methane's constants damaged to a finite value no substance has (methane is 80 % of the
// feed, so that its constants decide the answer). The damages are made with the fixture
// builder: a constant of the component table (which the builder also carries into the
// cubic equation's parameter block, as a regeneration of the block from a damaged table
// would), or one word of the Peng-Robinson parameter block alone (as a damaged record of the
// third problem file leaves it). Neither call may answer such a problem with status 0 and a
// compressibility factor, a volume or an enthalpy no fluid has.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

constexpr std::int32_t kPlantComponents = 10;
constexpr std::size_t kMethane = 3;  // 0-based in the plant's component list
const std::vector<double>& kGas = fixtures::kGasPlantFeed;

// The undamaged plant's answers at the states below (regression values of this library, the
// Peng-Robinson set): a VPROPS vapour Z of 0.93 at 300 K and 2000 kPa, a VFLASH vapour
// enthalpy of 4.1e6 J/kmol at 233.15 K and 5000 kPa. An answer with status 0 must stay
// within what a fluid can have: Z = P v / (R T) above 0 and, for a gas of molar mass near 19
// kg/kmol at these states, far below 10; a molar enthalpy below 1e9 J/kg times the molar
// mass.
// The same holds the entropy below 1e6 J/(kg K) times the molar mass (ten times hydrogen's
// at 3000 K and 1e-4 kPa).
constexpr double kMostZ = 10.0;
constexpr double kMostEnthalpy = 1.0e9 * 19.0;
constexpr double kMostEntropy = 1.0e6 * 19.0;

using Damage = std::function<void(fixtures::ProblemDescription&)>;

fixtures::ComponentSpec& methane(fixtures::ProblemDescription& d) {
  return d.components.at(kMethane);
}

// Multiplies word WORD (1-based, the block's first real sector) of the Peng-Robinson set's
// parameter block by FACTOR, after the builder formed it from the components.
Damage cubicBlockWord(std::int32_t (*word)(std::int32_t), double factor) {
  return [word, factor](fixtures::ProblemDescription& d) {
    fixtures::MethodSetSpec& pr = d.methodSets.at(0);
    const fixtures::MethodBlockBuilder build = pr.parameterBlocks.at(0);
    pr.parameterBlocks.at(0) = [build, word, factor](const auto& components) {
      fixtures::MethodBlock block = build(components);
      const auto nc = static_cast<std::int32_t>(components.size());
      block.reals.at(static_cast<std::size_t>(word(nc) - 1) + kMethane) *= factor;
      return block;
    };
  };
}

// The first covolume word of the block: after u1, u2 and the NC values of sqrt(a_c).
std::int32_t covolumeWord(std::int32_t nc) { return nc + 3; }
// The first critical-temperature word: after the covolumes and three alpha words each.
std::int32_t criticalTemperatureWord(std::int32_t nc) { return 5 * nc + 3; }

// A damage, and whether the constant it leaves is one no substance has (a critical
// temperature below helium-3's 3.3 K or above 1e5 K, a critical pressure below 1 kPa or above
// 100 GPa, an acentric factor above 5), which the calls must refuse whatever the flash
// would make of it: before, a methane of Tc = 2 K or Pc = 4.6e9 kPa flashed as an ideal gas
// (Z = 0.995) with status 0.
struct DamageCase {
  const char* name;
  Damage damage;
  bool refused;
};

const DamageCase kCases[] = {
    {"CriticalTemperatureHuge",
     [](fixtures::ProblemDescription& d) { methane(d).criticalTemperature *= 1.0e6; }, true},
    {"CriticalTemperatureTwoKelvin",
     [](fixtures::ProblemDescription& d) { methane(d).criticalTemperature = 2.0; }, true},
    {"CriticalPressureHuge",
     [](fixtures::ProblemDescription& d) { methane(d).criticalPressure *= 1.0e6; }, true},
    {"CriticalPressureTiny",
     [](fixtures::ProblemDescription& d) { methane(d).criticalPressure *= 1.0e-6; }, true},
    {"AcentricFactorHuge",
     [](fixtures::ProblemDescription& d) { methane(d).acentricFactor = 1000.0; }, true},
    // The damage run's kind: the word of the block holds 1e30 times methane's covolume
    // (before: a VPROPS Z of 1.7e28 and a VFLASH vapour enthalpy of 1e35 J/kmol, status 0).
    {"CubicCovolumeHuge", cubicBlockWord(covolumeWord, 1.0e30), false},
    // Methane's critical temperature of the block alone, 2 K or 1.9e8 K: the flash gave a
    // vapour Z of 0.30 or 0.83 at 300 K and 2000 kPa (0.93 undamaged) with status 0.
    {"CubicCriticalTemperatureTiny", cubicBlockWord(criticalTemperatureWord, 2.0 / 190.56), true},
    {"CubicCriticalTemperatureHuge", cubicBlockWord(criticalTemperatureWord, 1.0e6), true},
};

std::string caseName(const ::testing::TestParamInfo<DamageCase>& param) { return param.param.name; }

class DamagedConstants : public ::testing::TestWithParam<DamageCase> {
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

  // Whether the call answered with status 0 (IERR). A failure clears every one of OUTPUTS,
  // and a constant no substance has is always a refusal, whose line the call PRINTED; an
  // answer's OUTPUTS are finite.
  bool answered(std::int32_t ierr, const std::vector<double>& outputs,
                const std::string& printed) const {
    if (GetParam().refused) {
      EXPECT_NE(ierr, 0);
      // The constants' own refusal, or that of a cubic block whose parameters they spoil.
      EXPECT_NE(printed.find(" IS REFUSED\n"), std::string::npos) << printed;
    }
    for (double v : outputs) {
      if (ierr != 0) {
        EXPECT_EQ(v, 0.0);
      } else {
        EXPECT_TRUE(std::isfinite(v));
      }
    }
    return ierr == 0;
  }

  testing_support::TempDir dir_;
};

// VPROPS of the feed as a vapour at 300 K and 2000 kPa: a failure status with every property
// cleared, or properties a fluid can have.
TEST_P(DamagedConstants, PhasePropertiesAreAFluidsOrAFailure) {
  std::vector<double> z = kGas, props(9, -7.0);
  const std::int32_t debug = 0, phase = 1, ncomp = kPlantComponents, nprop = 9;
  const double t = 300.0, p = 2000.0 * 1000.0;
  std::int32_t ierr = 99;
  ::testing::internal::CaptureStdout();
  VPROPS(&debug, "FEED", 4, &t, &p, z.data(), &phase, &ncomp, &nprop, props.data(), &ierr);
  if (!answered(ierr, props, ::testing::internal::GetCapturedStdout())) return;
  EXPECT_GT(props[6], 0.0);
  EXPECT_LT(props[6], kMostZ);
  EXPECT_LT(std::fabs(props[3]), kMostEnthalpy);
  EXPECT_LT(std::fabs(props[4]), kMostEntropy);
}

// VFLASH type 1 of the feed at 233.15 K and 5000 kPa: a failure status with the outputs
// cleared, or phases whose enthalpies a fluid can have.
TEST_P(DamagedConstants, FlashIsAFluidsOrAFailure) {
  exports_test::VflashCall c;
  c.t = 233.15;
  c.p = 5000.0 * 1000.0;
  c.z = kGas;
  c.ncomp = kPlantComponents;
  c.maxit = 0;
  c.tol = 0.0;
  ::testing::internal::CaptureStdout();
  c.run();
  const std::string printed = ::testing::internal::GetCapturedStdout();
  const std::int32_t ierr = c.ierr;
  const std::array<double, 11> r = c.results();
  std::vector<double> outputs(r.begin(), r.end());
  for (const auto* v : {&c.y, &c.x, &c.w}) outputs.insert(outputs.end(), v->begin(), v->end());
  if (!answered(ierr, outputs, printed)) return;
  EXPECT_LT(std::fabs(r[2]), kMostEnthalpy);
  EXPECT_LT(std::fabs(r[3]), kMostEnthalpy);
}

// The verdicts on a set and its constants are kept for the open problem, each component's
// apart: feeds with and without the damaged methane, alternated, are each answered as the
// first of their kind was, so that a feed without methane does not let the next one with it
// through, and every refusal prints its line again.
TEST_P(DamagedConstants, EachFeedIsJudgedOnItsOwnComponents) {
  if (!GetParam().refused) return;  // a damage the calls answer: nothing to alternate
  std::vector<double> withoutMethane = kGas;
  withoutMethane[kMethane] = 0.0;
  const auto call = [](const std::vector<double>& z, std::string& printed) {
    exports_test::VflashCall c;
    c.t = 233.15;
    c.p = 5000.0 * 1000.0;
    c.z = z;
    c.ncomp = kPlantComponents;
    ::testing::internal::CaptureStdout();
    c.run();
    printed = ::testing::internal::GetCapturedStdout();
    return c;
  };
  std::string printed;
  const exports_test::VflashCall first = call(withoutMethane, printed);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const exports_test::VflashCall fed = call(kGas, printed);
    EXPECT_NE(fed.ierr, 0);
    EXPECT_NE(printed.find(" IS REFUSED\n"), std::string::npos) << printed;
    const exports_test::VflashCall again = call(withoutMethane, printed);
    EXPECT_TRUE(exports_test::answeredAlike(again, first)) << again.ierr << " " << first.ierr;
  }
}

INSTANTIATE_TEST_SUITE_P(MethaneConstant, DamagedConstants, ::testing::ValuesIn(kCases), caseName);

// Methane's molecular weight a million times its own (a flipped exponent bit of the word), a
// constant no range of a substance's weights refuses: the feed as a vapour at 300 K and
// 2000 kPa then conducts 59 W/(m K), a hundred times liquid water, which no vapour does, and
// VPROPS fails its transport step with every property cleared and a line saying so. (Before:
// status 0 with that conductivity.)
TEST(DamagedTransportConstants, VapourConductivityNoVapourHasIsAFailure) {
  testing_support::TempDir dir;
  fixtures::ProblemDescription d = fixtures::naturalGasPlant();
  methane(d).molecularWeight *= 1.0e6;
  fixtures::buildProblem(dir.path(), d);
  ASSERT_EQ(exports_test::openThroughExport(dir, d.name), 0);
  std::vector<double> z = kGas, props(9, -7.0);
  const std::int32_t debug = 0, phase = 1, ncomp = kPlantComponents, nprop = 9;
  const double t = 300.0, p = 2000.0 * 1000.0;
  std::int32_t ierr = 99;
  ::testing::internal::CaptureStdout();
  VPROPS(&debug, "FEED", 4, &t, &p, z.data(), &phase, &ncomp, &nprop, props.data(), &ierr);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            " THE CONDUCTIVITY, VISCOSITY OR SURFACE TENSION OF THE PHASE IS NO FLUID'S: THE "
            "PROPERTIES ARE REFUSED\n");
  EXPECT_EQ(ierr, -13);
  EXPECT_EQ(props, std::vector<double>(9, 0.0));
  PACLOS();
}

}  // namespace
