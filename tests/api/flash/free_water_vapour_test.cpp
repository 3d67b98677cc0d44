// VPROPS of a water-rich composition (87 % water) taken whole as a vapour, through the
// exported symbols, in the gas plant's Peng-Robinson set and in the same set decanting free
// water, whose vapour holds its water by the water routine at the water's partial pressure.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/gas_plant_variants.hpp"
#include "fixtures/problem_builder.hpp"
#include "flash/multiphase/multiphase_test_support.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

using pr_reference::Real;

// Nitrogen, carbon dioxide, hydrogen sulfide, methane to n-hexane, water.
const std::vector<double> kWaterRich = {0.005, 0.010, 0.002, 0.080, 0.010,
                                        0.010, 0.005, 0.004, 0.004, 0.870};
constexpr std::size_t kCompressibility = 6, kDryVolume = 7, kWetVolume = 8, kEnthalpy = 3;

struct Props {
  std::int32_t ierr = -999;
  std::array<double, 9> out{};
};

// VPROPS of the water-rich composition on stream FEED as a vapour at T (K) and P (kPa).
Props vapourProps(double t, double p) {
  const std::string stream = "FEED";
  const std::int32_t debug = 0, phase = 1, nprop = 9,
                     ncomp = static_cast<std::int32_t>(kWaterRich.size());
  const double pHost = p * 1000.0;
  std::vector<double> x = kWaterRich;
  Props r;
  r.out.fill(-1.0);
  VPROPS(&debug, stream.data(), static_cast<std::int32_t>(stream.size()), &t, &pHost, x.data(),
         &phase, &ncomp, &nprop, r.out.data(), &r.ierr);
  return r;
}

class FreeWaterVapour : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    plain_ = new testing_support::TempDir;
    freeWater_ = new testing_support::TempDir;
    fixtures::ProblemDescription d = fixtures::naturalGasPlant();
    fixtures::buildProblem(plain_->path(), d);
    for (const fixtures::ComponentSpec& c : d.components) {
      components_.push_back({c.criticalTemperature, c.criticalPressure, c.acentricFactor});
    }
    fixtures::decantPlantFreeWater(d);
    d.gdp[100 + 41 - 1] = 2;  // the free-water flash
    fixtures::buildProblem(freeWater_->path(), d);
  }
  static void TearDownTestSuite() {
    delete plain_;
    delete freeWater_;
  }

  // VPROPS of the vapour at each of STATES in the plain set and the free-water set, handed
  // to CHECK(state, plain, freeWater) under a trace of the state.
  struct State {
    double t, p;
  };
  template <class Check>
  static void inBothSets(const std::vector<State>& states, Check check) {
    std::vector<std::array<Props, 2>> r(states.size());
    for (std::size_t set = 0; set < 2; ++set) {
      EXPECT_EQ(exports_test::openThroughExport(set == 0 ? *plain_ : *freeWater_, "gasplant"), 0);
      for (std::size_t k = 0; k < states.size(); ++k) {
        r[k][set] = vapourProps(states[k].t, states[k].p);
      }
      PACLOS();
    }
    for (std::size_t k = 0; k < states.size(); ++k) {
      SCOPED_TRACE(std::to_string(states[k].t) + " K, " + std::to_string(states[k].p) + " kPa");
      check(states[k], r[k][0], r[k][1]);
    }
  }

  // The Peng-Robinson vapour root of the composition at T and P, formed in the test (the
  // plain set's equation, no pair coefficients).
  static double pengRobinsonZ(double t, double p) {
    const std::vector<Real> kij(components_.size() * (components_.size() - 1) / 2, 0.0L);
    const pr_reference::PengRobinson eos(components_, kij, t, p);
    Real z = 0.0L;
    eos.lnPhi(std::vector<Real>(kWaterRich.begin(), kWaterRich.end()), &z);
    return static_cast<double>(z);
  }

  static testing_support::TempDir* plain_;
  static testing_support::TempDir* freeWater_;
  static std::vector<pr_reference::Component> components_;
};
testing_support::TempDir* FreeWaterVapour::plain_ = nullptr;
testing_support::TempDir* FreeWaterVapour::freeWater_ = nullptr;
std::vector<pr_reference::Component> FreeWaterVapour::components_;

// Where the composition is a true vapour (its water's partial pressure below the water's
// vapour pressure: 87 kPa at 450 K, 0.087 kPa at 260 K below freezing, 435 kPa at 500 K),
// both sets answer the vapour's Z: the plain set the Peng-Robinson root formed in the test
// (to the single precision of the result), the free-water set the same within 1 %, the gap
// that two water models leave at these pressures, where Z departs from 1 by a few per cent
// at most. The wet volume flow is Z times the ideal gas's in both sets: its ratio to Z is
// the same. (The free-water set gave Z = 0.13, the hydrocarbons' share of the pressure, at
// 450 K; below freezing its water vapour density did not follow T and P.)
TEST_F(FreeWaterVapour, ATrueVapourHasItsCompressibilityInBothSets) {
  inBothSets({{450.0, 100.0}, {260.0, 0.1}, {500.0, 500.0}}, [](const State& s, const Props& plain,
                                                                const Props& freeWater) {
    ASSERT_EQ(plain.ierr, 0);
    ASSERT_EQ(freeWater.ierr, 0);
    const double reference = pengRobinsonZ(s.t, s.p);
    EXPECT_NEAR(plain.out[kCompressibility], reference, 1e-6);
    EXPECT_NEAR(freeWater.out[kCompressibility], reference, 0.01);
    for (const Props* set : {&plain, &freeWater}) {
      EXPECT_NEAR(set->out[kWetVolume] / set->out[kCompressibility],
                  plain.out[kWetVolume] / plain.out[kCompressibility],
                  1e-5 * plain.out[kWetVolume] / plain.out[kCompressibility]);
    }
    // The dry flow is that of the hydrocarbons' 13 % of the vapour, at their own Z (within
    // 2 % of the whole vapour's here).
    EXPECT_NEAR(freeWater.out[kDryVolume] / freeWater.out[kWetVolume], 0.13, 0.13 * 0.02);
  });
}

// Far above the water's vapour pressure (the water's partial pressure 4350 kPa at 233.15 K
// and 300 K, 870 kPa at 200 K, where the vapour pressure is below 4 kPa) the free-water set's
// vapour cannot hold its water: the compressibility step fails (-43) with the enthalpy and
// entropy formed before it and Z and the volume flows not formed. (It gave Z = 943, 0.02 and
// 220 with status 0, and wet volume flows of up to 7000 times the ideal gas's.) The plain
// set's equation has a root there and answers it.
TEST_F(FreeWaterVapour, NoVapourOfItsWaterFailsTheCompressibilityStep) {
  inBothSets({{233.15, 5000.0}, {300.0, 5000.0}, {200.0, 1000.0}},
             [](const State&, const Props& plain, const Props& freeWater) {
               EXPECT_EQ(plain.ierr, 0);
               EXPECT_GT(plain.out[kCompressibility], 0.0);
               EXPECT_EQ(freeWater.ierr, -43);
               EXPECT_NE(freeWater.out[kEnthalpy], 0.0);
               for (const std::size_t w : {kCompressibility, kDryVolume, kWetVolume}) {
                 EXPECT_EQ(freeWater.out[w], 0.0) << "word " << w + 1;
               }
             });
}

}  // namespace
