// The heat capacity of the liquid enthalpy with a temperature-dependent mixing term, the
// activity model's excess enthalpy (second liquid model 418) and the weak-electrolyte model's
// heat of absorption (method 511), on a built problem whose database holds the
// vapour-pressure and the liquid-enthalpy correlations, so that the models can be evaluated at
// the neighbouring temperatures of the mixing term's slope: Cp = dH/dT on a liquid at several
// temperatures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fixtures/problem_builder.hpp"
#include "methods/methods.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "support/test_support.hpp"
#include "thermo/equilibrium/equilibrium.hpp"
#include "thermo/phase/phase.hpp"
#include "thermo/pure/pure.hpp"
#include "thermo/pure/pure_test_support.hpp"

namespace {

constexpr std::size_t kN = 3;

// Inputs of the test, not property data: liquid enthalpies H = c1 + c2 T + c3 T^2 (kJ/kmol),
// Antoine constants of the vapour pressures, Wilson energy parameters A(i,j) (K) and molar
// volumes (m3/kmol).
const std::vector<std::vector<double>> kLiquidH = {
    {-8000.0, 40.0, 0.05}, {-15000.0, 90.0, 0.08}, {-20000.0, 120.0, 0.1}};
const double kWilsonA[kN][kN] = {{0.0, 900.0, 1400.0}, {-200.0, 0.0, 700.0}, {600.0, 300.0, 0.0}};
const double kVolumes[kN] = {0.052, 0.0756, 0.1161};

// Wilson's excess enthalpy (G. M. Wilson, J. Am. Chem. Soc. 86 (1964) 127, with
// Lambda_ij = V_j/V_i exp(-A_ij/T)): H^E = R sum_i x_i (sum_j x_j Lambda_ij A_ij) / S_i,
// S_i = sum_j x_j Lambda_ij; and its temperature slope by a central difference of 1e-3 K.
double excessEnthalpy(const std::vector<double>& x, double t) {
  double h = 0.0;
  for (std::size_t i = 0; i < kN; ++i) {
    double s = 0.0, d = 0.0;
    for (std::size_t j = 0; j < kN; ++j) {
      const double lambda = kVolumes[j] / kVolumes[i] * std::exp(-kWilsonA[i][j] / t);
      s += x[j] * lambda;
      d += x[j] * lambda * kWilsonA[i][j];
    }
    h += x[i] * d / s;
  }
  return services::kGasConstant * h;
}

fixtures::CorrelationSetBlock setOf(std::int32_t type,
                                    const std::vector<correlation_testing::Record>& records) {
  return correlation_testing::setBlock(type, records);
}

fixtures::MethodBlock wilsonBlock(const std::vector<fixtures::ComponentSpec>&) {
  fixtures::MethodBlock b;
  for (std::size_t j = 0; j < kN; ++j) {
    for (std::size_t i = 0; i < kN; ++i) b.reals.push_back(kWilsonA[i][j]);  // by columns
  }
  for (double v : kVolumes) b.reals.push_back(v);
  b.integers = {0, 0, 0, -1, 1, 0};
  b.reals2.assign(2 * kN * kN + 1, 0.0);
  return b;
}

// The electrolyte part of a 511 block: one amine with a constant protonation constant,
// carbon dioxide component 1, water 2, the amine 3 (mass 0.06108 kg/mol), no hydrogen
// sulphide, no switches; after the general pair parameters of the three components (3
// integers, 7 n + 2 + 8 n (n - 1)/2 = 47 reals, zero here).
fixtures::MethodBlock electrolyteBlock(const std::vector<fixtures::ComponentSpec>&) {
  fixtures::MethodBlock b;
  b.integers.assign(kN, 0);
  for (const std::int32_t v : {3, 1, 0, 1, 2, 0, 0, 0, 0, 0, 0, 3}) b.integers.push_back(v);
  b.reals.assign(7 * kN + 2 + 8 * (kN * (kN - 1)) / 2, 0.0);
  b.reals.push_back(std::log(1e-9));
  for (int k = 0; k < 9; ++k) b.reals.push_back(0.0);
  for (const double m : {0.04401, 0.018015, 0.06108}) b.reals.push_back(m);
  b.reals.push_back(0.0);
  return b;
}

class LiquidMixingSlope : public ::testing::Test {
 protected:
  void SetUp() override { open({"PROPANE", "N-BUTANE", "N-PENTANE"}, 418); }
  // A problem of COMPONENTS whose only method set has the Wilson K-values and the liquid
  // enthalpy LIQUID (418, or 511 with its block).
  void open(const std::vector<const char*>& components, std::int32_t liquidCode) {
    if (opened_) TearDown();
    fixtures::ProblemDescription d;
    d.name = "mixing";
    for (const char* name : components) {
      d.components.push_back(fixtures::publishedComponent(name));
    }
    std::vector<correlation_testing::Record> pressures, enthalpies;
    for (std::size_t i = 0; i < kN; ++i) {
      const auto comp = static_cast<std::int32_t>(i + 1);
      pressures.push_back(correlation_testing::antoineRecord(
          comp, 4.0, 800.0 + 150.0 * static_cast<double>(i), -20.0));
      correlation_testing::Record r;
      r.component = comp;
      r.coefficients = kLiquidH[i];
      enthalpies.push_back(r);
    }
    d.correlationSets = {setOf(1001, pressures), setOf(pure::kDriverEnthalpy, enthalpies)};
    fixtures::MethodSetSpec set = fixtures::equationOfStateSet("WILSON", 102);
    set.codes[0] = 404;
    set.options[0] = equilibrium::kActivityOptionDigit;
    set.parameterBlocks.push_back(&wilsonBlock);
    set.slotBlock[0] = static_cast<std::int32_t>(set.parameterBlocks.size());
    set.codes[5] = liquidCode;
    set.slotBlock[5] = 0;
    if (liquidCode == 511) {
      set.parameterBlocks.push_back(&electrolyteBlock);
      set.slotBlock[5] = static_cast<std::int32_t>(set.parameterBlocks.size());
    }
    d.methodSets = {set};
    fixtures::buildProblem(dir_.path(), d);
    std::int32_t iout = 0;
    methods::PAINIT(dir_.file("mixing").string(), dir_.path().string(), iout, 0);
    std::int32_t d3 = 0, d4 = 0, d5 = 0, ndig = 0;
    methods::FLMSET(d3, d4, d5, ndig, 1);
    opened_ = true;
  }
  void TearDown() override {
    if (!opened_) return;
    methods::PAEND();
    storage::FIINIT();
    opened_ = false;
  }
  bool opened_ = false;
  testing_support::StopThrows stop_;
  testing_support::TempDir dir_;
};

struct Enthalpy {
  double h = 0.0, cp = 0.0;
  std::int32_t status = -1;
};

Enthalpy liquid(const std::vector<double>& x, double t, double p, std::int32_t option) {
  Enthalpy e;
  double hw = 0.0, cpw = 0.0, z = 0.0, residual = 0.0;
  std::int32_t noComposition = 0;
  phase::HLIQDR(static_cast<std::int32_t>(x.size()), t, p, x, e.h, e.cp, hw, cpw, z, option,
                e.status, noComposition, residual);
  return e;
}

// Three liquid temperatures: H is the mole-fraction average of the component enthalpies
// plus Wilson's excess enthalpy; Cp is the average of their slopes plus the slope of the
// excess enthalpy; and Cp equals the central difference of H (h = 0.05 K). The route forms the
// mixing slope by a central difference with a step of 1e-3 T, whose error goes as the square
// of that step times the third derivative of H^E: measured 4e-7 of the mixing slope here
// (2e-6 kJ/(kmol K) of a Cp of 140), so both bounds are 1e-6 of the mixing slope (plus 1e-9
// of Cp for the rounding of the difference of H).
TEST_F(LiquidMixingSlope, Model418HeatCapacityIsTheSlopeOfEnthalpy) {
  ASSERT_EQ(methods::PMCTL2.secondLiquidCode, 418);
  const std::vector<double> amounts{0.4, 1.0, 0.6}, x{0.2, 0.5, 0.3};
  for (const double t : {260.0, 300.0, 340.0}) {
    SCOPED_TRACE(t);
    const Enthalpy at = liquid(amounts, t, 3000.0, 1);
    ASSERT_EQ(at.status, 0);
    double sum = 0.0, sumSlope = 0.0;
    for (std::size_t i = 0; i < kN; ++i) {
      const std::vector<double>& c = kLiquidH[i];
      sum += x[i] * (c[0] + c[1] * t + c[2] * t * t);
      sumSlope += x[i] * (c[1] + 2.0 * c[2] * t);
    }
    const double he = excessEnthalpy(x, t);
    const double heSlope = (excessEnthalpy(x, t + 1e-3) - excessEnthalpy(x, t - 1e-3)) / 2e-3;
    ASSERT_GT(std::fabs(heSlope), 1.0) << "a mixing slope that shows";
    EXPECT_NEAR(at.h - sum, he, 1e-9 * std::fabs(he));
    EXPECT_NEAR(at.cp - sumSlope, heSlope, 1e-6 * std::fabs(heSlope));
    const double h = 0.05;
    const double slope =
        (liquid(amounts, t + h, 3000.0, 0).h - liquid(amounts, t - h, 3000.0, 0).h) / (2.0 * h);
    EXPECT_NEAR(at.cp, slope, 1e-6 * std::fabs(heSlope) + 1e-9 * std::fabs(slope));
  }
}

// Method 511 on carbon dioxide, water and an amine (its mass from the block; the third
// component's stored constants are not read): Cp is the average of the component slopes plus
// the slope of the heat of absorption R T r, which the route forms by a central difference
// with a step of 1e-3 T. Cp therefore equals the central difference of H with that step to
// rounding (1e-9 of Cp), and the true slope of H (h = 0.05 K) within that step's error:
// measured up to 3.4e-4 kJ/(kmol K), 2.1e-6 of Cp, at 300 K, where r bends most; the bound is
// 5e-6 of Cp.
TEST_F(LiquidMixingSlope, Model511HeatCapacityIsTheSlopeOfEnthalpy) {
  open({"CARBON DIOXIDE", "WATER", "N-BUTANE"}, 511);
  const std::vector<double> amounts = {0.04, 1.6, 0.36}, x = {0.02, 0.8, 0.18};
  for (const double t : {300.0, 320.0, 350.0}) {
    SCOPED_TRACE(t);
    const Enthalpy at = liquid(amounts, t, 200.0, 1);
    ASSERT_EQ(at.status, 0);
    double sumSlope = 0.0;
    for (std::size_t i = 0; i < kN; ++i) {
      sumSlope += x[i] * (kLiquidH[i][1] + 2.0 * kLiquidH[i][2] * t);
    }
    ASSERT_GT(std::fabs(at.cp - sumSlope), 2.0) << "a mixing slope that shows";
    const auto slope = [&](double h) {
      return (liquid(amounts, t + h, 200.0, 0).h - liquid(amounts, t - h, 200.0, 0).h) / (2.0 * h);
    };
    EXPECT_NEAR(at.cp, slope(1e-3 * t), 1e-9 * at.cp);
    EXPECT_NEAR(at.cp, slope(0.05), 5e-6 * at.cp);
  }
}

}  // namespace
