// The general flash FLASHG's specification flashes (a stream's specification met by the
// temperature or the vapour fraction), the water dew point of a gas beside free water, and the
// small routines of the outer iteration: its allocations once warm, the call counter, the
// enthalpy and entropy tests and the bound keepers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "flash_support.hpp"
#include "general_flash_fixture.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "support/allocation_counter.hpp"
#include "thermo/equilibrium/equilibrium.hpp"
#include "thermo/pure/correlations.hpp"
#include "thermo/pure/pure_test_support.hpp"
#include "thermo/pure/water.hpp"

namespace {
namespace flashg_iteration_cases {

using namespace flashg_fixture;

// ---------------------------------------------------------------------------------------
// Specification flashes
// ---------------------------------------------------------------------------------------

// A specification whose first operand has property code CODE (word 13 of integer sector 2).
fixtures::SpecificationSpec specificationWithCode(const std::string& id, std::int32_t code) {
  fixtures::SpecificationSpec spec;
  spec.identifier = id;
  spec.record.integers = {std::vector<std::int32_t>(8, 0), std::vector<std::int32_t>(13, 0),
                          std::vector<std::int32_t>(13, 0), std::vector<std::int32_t>(13, 0)};
  spec.record.integers[1][12] = code;
  return spec;
}

// The specification double: the stream's temperature shall be kTargetTemperature, to 0.001 K.
// With stepSpecification the calculated value jumps by 2 K there instead: the residual
// changes sign but never falls within the tolerance.
constexpr double kTargetTemperature = 330.0;
std::int32_t specificationCalls = 0;
bool stepSpecification = false;
void temperatureSpecification(std::int32_t, std::int32_t, double& sval, double& vcalc, double& err,
                              double& tol, std::int32_t& notmet) {
  ++specificationCalls;
  sval = kTargetTemperature;
  vcalc = problem::MainRecord(problem::SRPSET.set2).real(h::kTemperature);
  if (stepSpecification) vcalc = vcalc > sval ? sval + 1.0 : sval - 1.0;
  err = vcalc - sval;
  tol = -0.001;
  notmet = std::abs(err) > std::abs(tol) ? 1 : 0;
}

class GeneralFlashSpecification : public GeneralFlashTest {
 protected:
  GeneralFlashSpecification() {
    specifications_ = {specificationWithCode("BYTEMP", 300), specificationWithCode("BYCOMP", 401)};
  }
  void SetUp() override {
    GeneralFlashTest::SetUp();
    previous_ = flash::fillSpecificationValue(&temperatureSpecification);
  }
  void TearDown() override {
    flash::fillSpecificationValue(previous_);
    GeneralFlashTest::TearDown();
  }
  flash::SpecificationValue previous_ = nullptr;
};

// A specification met only outside the two-phase range at the given pressure (a temperature
// above the dew point): the iterations on the vapour fraction reach its bound, restart,
// reach the other bound, and go on on the temperature, which meets it. A specification of
// the composition alone cannot be met by the temperature where no fraction met it: the call
// fails there with message 1000001030.
TEST_F(GeneralFlashSpecification, FractionBoundsHandTheIterationToTheTemperature) {
  struct Case {
    const char* name;
    std::int32_t spec;
    std::int32_t jerr;
    const char* message;
  };
  const Case cases[] = {
      {"temperature-dependent", 1, 0, ""},
      {"composition only", 2, 1, "1000001030"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    services::MSGTXT.heldMessageKey.assign("");
    specificationCalls = 0;
    Call f(FlashType::Specification, 1, 300.0, 500.0, 0.0);
    f.g.ISPEC = c.spec;
    f.g.ISPCOD = 12;
    f.g.ISNO = problem::ISRNO("S1");
    flash::FLASHG(f.g);
    EXPECT_EQ(f.g.JERR, c.jerr);
    EXPECT_EQ(std::string(services::MSGTXT.heldMessageKey.trimmed()), c.message);
    EXPECT_GT(specificationCalls, 2);
    if (c.jerr == 0) {
      EXPECT_NEAR(f.g.state.T, kTargetTemperature, 0.001);
      EXPECT_EQ(f.g.state.P, 500.0);
      EXPECT_EQ(f.g.state.FVAPOR, 1.0);
    }
  }
}

// A residual that changes sign at a jump never meets its tolerance: the temperature
// iterations close in on the jump and hand over to the fraction iterations, which reach
// their bounds and hand back, and so on. The outer passes of the call are bounded: the
// specification is evaluated once on entry and once in each pass up to the cap, and the
// pass after it fails with message 1000001030.
TEST_F(GeneralFlashSpecification, SwitchesBackAndForthStopAtThePassCap) {
  stepSpecification = true;
  specificationCalls = 0;
  services::MSGTXT.heldMessageKey.assign("");
  Call f(FlashType::Specification, 1, 300.0, 500.0, 0.0);
  f.g.ISPEC = 1;
  f.g.ISPCOD = 12;
  f.g.ISNO = problem::ISRNO("S1");
  flash::FLASHG(f.g);
  stepSpecification = false;
  EXPECT_EQ(f.g.JERR, 1);
  EXPECT_EQ(std::string(services::MSGTXT.heldMessageKey.trimmed()), "1000001030");
  EXPECT_EQ(specificationCalls, flash::kPassLimit + 1);
}

// ---------------------------------------------------------------------------------------
// The water dew point
// ---------------------------------------------------------------------------------------

// Water's vapour pressure as the engine has it (WPROP), kPa.
double waterVapourPressure(double t) {
  double p = 0.0, dp = 0.0;
  pure::WPROP(static_cast<std::int32_t>(pure::WaterProperty::VapourPressure),
              problem::THCTL.waterPropertyMethod, t, 101.325, p, dp,
              static_cast<std::int32_t>(pure::WaterPhase::Vapour), 0, 0, 0, 0.0);
  return p;
}

// The water double: a gas that never condenses and water at its vapour pressure; free water
// saturates the vapour at YWD = Psat(T)/P.
void wetGasKValues(std::int32_t, std::int32_t ncomp, std::span<const double>,
                   std::span<const double>, std::span<double> k, double t, double p, double& zv,
                   double& zl, std::int32_t& kccall, std::int32_t, std::int32_t, std::int32_t& ierr,
                   std::int32_t, std::int32_t& ifugst) {
  for (std::int32_t i = 0; i + 1 < ncomp; ++i) k[static_cast<std::size_t>(i)] = 1e10;
  const double ywd = waterVapourPressure(t) / p;
  k[static_cast<std::size_t>(ncomp - 1)] = ywd;
  problem::THCTL.ywd = ywd;
  problem::THCTL.xwd = 1.0;
  zv = 0.95;
  zl = 0.02;
  ++kccall;
  ierr = 0;
  ifugst = 0;
}

class GeneralFlashWater : public GeneralFlashTest {
 protected:
  GeneralFlashWater() {
    componentNames_ = {"METHANE", "WATER"};
    waterComponent_ = 2;
  }
};

// The water dew point of a gas with water at a given pressure: the temperature at which the
// water's partial pressure z_w P equals its vapour pressure (the gas dissolves no water and
// the water no gas), found here by bisection on the engine's vapour-pressure curve, which
// lies within 0.5 K of the published Antoine equation of water at these points.
TEST_F(GeneralFlashWater, WaterDewPointOfAWetGas) {
  kvalues_.reset();  // the fixture's double goes first, so that the engine's comes back last
  kvalues_ = std::make_unique<flash::ScopedKValueRoutine>(&wetGasKValues);
  ASSERT_EQ(problem::THCTL.idecnt, 2);
  // log10(P/bar) = 4.6543 - 1435.264/(T - 64.848), NIST Chemistry WebBook (Bridgeman and
  // Aldrich, 1964), 255.9-373 K.
  const flash_test::Antoine water{4.6543, 1435.264, -64.848};
  for (const double zw : {0.005, 0.02}) {
    SCOPED_TRACE(zw);
    const double p = 1000.0;
    double lo = 250.0, hi = 450.0;
    for (int i = 0; i < 200; ++i) {
      const double mid = 0.5 * (lo + hi);
      (waterVapourPressure(mid) > zw * p ? hi : lo) = mid;
    }
    const double expected = 0.5 * (lo + hi);
    const double antoine = water.b / (water.a - std::log10(zw * p / 100.0)) - water.c;
    EXPECT_NEAR(expected, antoine, 0.5);
    Call f(FlashType::WaterDew, 1, expected + 10.0, p, 0.0);
    f.z = {1.0 - zw, zw};
    f.g.Z = f.z;
    f.g.ISPCOD = 105;
    f.g.GTOL = 1e-7;
    flash::FLASHG(f.g);
    EXPECT_EQ(f.g.JERR, 0);
    EXPECT_NEAR(f.g.state.T / expected, 1.0, 1e-5);
    EXPECT_EQ(f.g.state.P, p);
    EXPECT_NEAR(f.g.state.FWATER, 0.0, 1e-6);
  }
}

// Once warm, an adiabatic flash through its outer iteration allocates nothing.
TEST_F(GeneralFlashTest, WarmAdiabaticFlashAllocatesNothing) {
  const double h0 = state(300.0, 500.0, false).first;
  Call f(FlashType::Adiabatic, 1, 327.0, 500.0, h0);
  flash::FLASHG(f.g);
  ASSERT_EQ(f.g.JERR, 0);
  f.g.state.T = 327.0;
  const std::size_t before = testing_support::allocationCount();
  flash::FLASHG(f.g);
  EXPECT_EQ(testing_support::allocationCount(), before);
  EXPECT_EQ(f.g.JERR, 0);
  EXPECT_NEAR(f.g.state.T, 300.0, 0.01);
}

// The flash counter wraps and counts the wrap.
TEST_F(GeneralFlashTest, CallCounterWraps) {
  flash::flashCalls.NNFLSG = flash::kCounterWrap - 1;
  const std::int32_t wraps = flash::FLCNTR.words(9);
  Call f(FlashType::Isothermal, 0, 300.0, 500.0, 0.0);
  flash::FLASHG(f.g);
  EXPECT_EQ(flash::flashCalls.NNFLSG, 0);
  EXPECT_EQ(flash::FLCNTR.words(9), wraps + 1);
  std::int64_t seen = -1;
  flash::FLSDBG(seen);
  EXPECT_EQ(seen, 0);
}

// The enthalpy and entropy tests: the tolerance used and the verdict.
TEST_F(GeneralFlashTest, EnthalpyAndEntropyTests) {
  problem::MainRecord m(problem::SRPSET.set2);
  struct Case {
    const char* name;
    double fv, fl, cpv, cpl;
    double hCalc, spvalu, gtol, sptol;
    double tolUsed;
    std::int32_t notcnv;
  };
  // A relative tolerance scales by max(50 Cp, |SPVALU|) with the vapour Cp when vapour is
  // present, else the liquid's; no tolerance takes GTOL, doubled for two phases; a negative
  // one is absolute.
  const Case cases[] = {
      {"relative, vapour Cp", 1.0, 0.0, 100.0, 150.0, 1000.5, 1000.0, 0.0, 1e-4, 0.5, 0},
      {"relative, liquid Cp", 0.0, 1.0, 100.0, 150.0, 1000.8, 1000.0, 0.0, 1e-4, 0.75, 1},
      {"relative, |SPVALU| larger", 1.0, 0.0, 1.0, 1.0, -1e5 + 5.0, -1e5, 0.0, 1e-4, 10.0, 0},
      {"GTOL doubled, two phases", 0.5, 0.5, 100.0, 150.0, 1001.1, 1000.0, 1e-4, 0.0, 1.0, 1},
      {"GTOL, one phase", 1.0, 0.0, 100.0, 150.0, 1000.4, 1000.0, 1e-4, 0.0, 0.5, 0},
      {"absolute", 0.5, 0.5, 100.0, 150.0, 1002.0, 1000.0, 1e-4, -3.0, -3.0, 0},
      {"not a number is never met", 0.5, 0.5, 100.0, 150.0, std::nan(""), 1000.0, 1e-4, -3.0, -3.0,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m.setReal(h::kVapourFraction, c.fv);
    m.setReal(h::kLiquidFraction, c.fl);
    m.setReal(h::kWaterFraction, 0.0);
    m.setReal(h::kVapourHeatCapacity, c.cpv);
    m.setReal(h::kLiquidHeatCapacity, c.cpl);
    m.setReal(h::kEnthalpy, c.hCalc);
    std::int32_t notcnv = -1;
    double spcalc = 0.0, error = 0.0, sptol = c.sptol;
    flash::HSPTST(notcnv, spcalc, c.spvalu, error, c.gtol, sptol, 0);
    if (!std::isnan(c.hCalc)) {
      EXPECT_EQ(spcalc, c.hCalc);
      EXPECT_NEAR(error, c.hCalc - c.spvalu, 1e-9);
    }
    EXPECT_NEAR(sptol, c.tolUsed, 1e-12);
    EXPECT_EQ(notcnv, c.notcnv);
  }
  // Entropy: a relative tolerance scales by SPVALU alone.
  m.setReal(h::kEntropy, 100.02);
  std::int32_t notcnv = -1;
  double spcalc = 0.0, error = 0.0, sptol = 1e-4;
  flash::SSPTST(notcnv, spcalc, 100.0, error, 0.0, sptol);
  EXPECT_NEAR(sptol, 0.01, 1e-15);
  EXPECT_EQ(notcnv, 1);
  m.setReal(h::kEntropy, std::nan(""));
  sptol = 1e-4;
  flash::SSPTST(notcnv, spcalc, 100.0, error, 0.0, sptol);
  EXPECT_EQ(notcnv, 1);
}

// The bound keepers.
TEST(GeneralFlashBounds, ClampAndLimit) {
  struct Clamp {
    std::int32_t mode;
    double t, p, tOut, pOut;
    bool moved;
  };
  const Clamp clamps[] = {
      {0, 0.5, 1e11, 1.0, 1e10, true},       {0, 300.0, 500.0, 300.0, 500.0, false},
      {1, 3500.0, 1e11, 3000.0, 1e11, true}, {1, 300.0, 1e-6, 300.0, 1e-6, false},
      {2, 0.5, 1e-6, 0.5, 1e-4, true},       {2, 0.5, 500.0, 0.5, 500.0, false},
  };
  for (const Clamp& c : clamps) {
    double t = c.t, p = c.p;
    EXPECT_EQ(flash::TPCLMP(c.mode, t, p), c.moved) << c.mode << " " << c.t << " " << c.p;
    EXPECT_EQ(t, c.tOut);
    EXPECT_EQ(p, c.pOut);
  }
  struct Limit {
    std::int32_t itpfix;
    double t, p, xold, result;
    std::int32_t count;
  };
  const Limit limits[] = {
      {1, 350.0, 1e12, 300.0, 350.0, 0},  // pressure not looked at
      {1, -20.0, 500.0, 5.0, 3.0, 1},     // midpoint of the old value and 1 K
      {1, 3100.0, 500.0, 2990.0, 2995.0, 1}, {2, 0.0, 1e-5, 2e-4, 1.5e-4, 1},
      {2, 5000.0, 2e10, 9e9, 9.5e9, 1},      {2, 0.0, 700.0, 650.0, 700.0, 0},
  };
  for (const Limit& l : limits) {
    std::int32_t count = 0;
    EXPECT_DOUBLE_EQ(flash::VARLIM(l.itpfix, l.t, l.p, l.xold, count), l.result);
    EXPECT_EQ(count, l.count);
  }
}

}  // namespace flashg_iteration_cases
}  // namespace
