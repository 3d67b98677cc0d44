// Which hydrocarbon phase a set that decants free water reports as its vapour, through VFLASH on
// the routes that check their answers (switch 41 = 2, 3, 1000, -1): methane / n-decane / water
// (pair coefficients 0, 0.5, 0.5) at 200-240 K and 10,000-20,000 kPa, where the dry feed splits
// into a dense methane-rich phase and a decane-richer one, in the set without liquid-liquid
// K-values and in the same set with them. The answers are held to the test's own equation
// (support/peng_robinson_reference.hpp): the equilibrium of the water-free feed, whose phases
// the free-water model holds beside pure water (the water the model puts in them is 1e-6 of
// each here), and each phase's mass density from its own root.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"
#include "wet_decane.hpp"

namespace {

using pr_reference::Real;

// The water-free phases of the dry feed Z (methane, n-decane) at T (K) and P (kPa) on the
// test's equation: each phase's amount, methane fraction and mass density (kg/m3), the
// lighter by mass first.
struct DryPhase {
  Real amount, methane, density;
};
std::vector<DryPhase> dryEquilibrium(double t, double p, const std::vector<double>& z) {
  const std::vector<fixtures::ComponentSpec> c = exports_test::wetDecaneComponents();
  const pr_reference::PengRobinson eos(
      {{c[0].criticalTemperature, c[0].criticalPressure, c[0].acentricFactor},
       {c[1].criticalTemperature, c[1].criticalPressure, c[1].acentricFactor}},
      {0.0L}, t, p);
  const Real dry = z[0] + z[1];
  const pr_reference::Phases e = pr_reference::equilibrium(eos, {z[0] / dry, z[1] / dry});
  constexpr Real kR = 8.314462618L;  // kJ/(kmol K)
  std::vector<DryPhase> out;
  for (std::size_t k = 0; k < e.beta.size(); ++k) {
    const Real mw = e.x[k][0] * c[0].molecularWeight + e.x[k][1] * c[1].molecularWeight;
    out.push_back({e.beta[k] * dry, e.x[k][0], p * mw / (e.z[k] * kR * t)});
  }
  if (out.size() == 2 && out[1].density < out[0].density) std::swap(out[0], out[1]);
  return out;
}

// Every checked route answers a vapour, a hydrocarbon liquid and free water whose vapour is the
// methane-rich phase, lighter by mass than the liquid (211 to 318 kg/m3 against 509 to
// 571 kg/m3), each at the test's own equilibrium of the dry feed. Before, where the answer of
// one phase was refuted and split again from the check's trial, the phase of the larger
// compressibility factor went into the vapour's words: the decane-richer phase (Z 0.73,
// 522 kg/m3 at 240 K and 20,000 kPa, beside a methane-rich liquid of Z 0.63, 281 kg/m3) under
// status 0 on every checked route of the set without liquid-liquid K-values, and where that
// split converged poorly, -101 (240 K, 17,500 kPa). With liquid-liquid K-values the default
// flash, on which the checked routes fall back, split the hydrocarbons into two liquids beside
// free water and a "vapour" of 1e-16: the free-water check, which holds a vapour, one liquid and
// free water, judged the two liquids' sum as one liquid, refuted it, and every checked route
// refused the state (-101).
TEST(FreeWaterLabels, TheVapourIsTheMethaneRichPhaseOnEveryCheckedRoute) {
  testing_support::StopThrows stop;
  struct Row {
    bool liquidLiquid;
    double t, p;  // K, kPa
    std::vector<double> z;
  };
  const std::vector<Row> rows{
      {false, 240.0, 20000.0, {0.49, 0.01, 0.5}},    // the decane-richer phase the "vapour"
      {false, 240.0, 20000.0, {0.686, 0.014, 0.3}},  // likewise
      {false, 240.0, 17500.0, {0.495, 0.005, 0.5}},  // -101
      {false, 220.0, 15000.0, {0.49, 0.01, 0.5}},    // both phases on their liquid roots
      {true, 240.0, 20000.0, {0.49, 0.01, 0.5}},     // -101: two liquids beside free water
      {true, 240.0, 15000.0, {0.56, 0.14, 0.3}},     // -101
      {true, 220.0, 15000.0, {0.63, 0.07, 0.3}},     // -101
      {true, 200.0, 10000.0, {0.45, 0.05, 0.5}},     // -101
  };
  for (const Row& r : rows) {
    const std::vector<DryPhase> truth = dryEquilibrium(r.t, r.p, r.z);
    ASSERT_EQ(truth.size(), 2U) << "the dry feed splits";
    const DryPhase& gas = truth[0];
    const DryPhase& liquid = truth[1];
    // The lighter by mass is the methane-rich phase (below 0.65 of the other's density).
    ASSERT_GT(gas.methane, liquid.methane);
    ASSERT_LT(gas.density, 0.65L * liquid.density);
    for (const std::int32_t switch41 : {2, 3, 1000, -1}) {
      SCOPED_TRACE(std::string(r.liquidLiquid ? "liquid-liquid K-values" : "vapour-liquid only") +
                   ", 41 = " + std::to_string(switch41) + ", " + std::to_string(r.t) + " K, " +
                   std::to_string(r.p) + " kPa, methane " + std::to_string(r.z[0]));
      const exports_test::VflashCall c =
          exports_test::wetDecaneFlash({r.liquidLiquid, switch41, 0}, r.t, r.p, r.z);
      EXPECT_EQ(c.ierr, 0);
      if (c.ierr != 0) continue;
      // The phases' water is the model's, 1e-6 of each hydrocarbon phase here.
      EXPECT_NEAR(c.fw, r.z[2], 1e-5);
      EXPECT_NEAR(c.y[0], static_cast<double>(gas.methane), 2e-4) << "the vapour's methane";
      EXPECT_NEAR(c.x[0], static_cast<double>(liquid.methane), 2e-4) << "the liquid's methane";
      EXPECT_NEAR(c.fv, static_cast<double>(gas.amount), 5e-4);
      EXPECT_NEAR(c.fl, static_cast<double>(liquid.amount), 5e-4);
    }
  }
}

}  // namespace
