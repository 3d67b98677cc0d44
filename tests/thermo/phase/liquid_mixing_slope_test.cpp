// The heat capacity of the liquid enthalpy with the activity model's excess enthalpy (second
// liquid model 418) on a built problem, whose database holds the vapour-pressure and the
// liquid-enthalpy correlations so that the model can be evaluated at the neighbouring
// temperatures of the mixing term's slope: Cp = dH/dT on a liquid at several temperatures.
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
#include "thermo/pure/correlation_sets.hpp"
#include "thermo/pure/pure.hpp"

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
  correlation_testing::startRun();
  std::int32_t length = 0;
  const std::int32_t area = correlation_testing::buildSet(records, length);
  fixtures::CorrelationSetBlock set{type, 1, {}};
  const std::span<const std::int32_t> words = storage::CORSTO.words(area + 1, length);
  set.words.assign(words.begin(), words.end());
  return set;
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

class LiquidMixingSlope : public ::testing::Test {
 protected:
  void SetUp() override {
    fixtures::ProblemDescription d;
    d.name = "mixing";
    for (const char* name : {"PROPANE", "N-BUTANE", "N-PENTANE"}) {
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
    set.codes[5] = 418;
    set.slotBlock[5] = 0;
    d.methodSets = {set};
    fixtures::buildProblem(dir_.path(), d);
    std::int32_t iout = 0;
    methods::PAINIT(dir_.file("mixing").string(), dir_.path().string(), iout, 0);
    std::int32_t d3 = 0, d4 = 0, d5 = 0, ndig = 0;
    methods::FLMSET(d3, d4, d5, ndig, 1);
  }
  void TearDown() override {
    methods::PAEND();
    storage::FIINIT();
  }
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

}  // namespace
