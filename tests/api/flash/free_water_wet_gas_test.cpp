// The gas plant's feeds on its set that decants free water (Peng-Robinson, pair coefficients 0),
// through VFLASH on every free-water route, where the vapour and liquid share the feed's water
// without free water.
//
// The wet gas at 450 K and 30,000 kPa (z 0.01 0.02 0.005 0.8 0.08 0.04 0.02 0.01 0.005, water
// 0.01) is judged on the free-water model's own basis, computed here: the vapour's dry
// hydrocarbons w' at their partial pressure P (1 - y_w) on the equation's largest root, the
// liquid's at P on its smallest, each diluted by its dry share,
//   ln f_i = ln w'_i + ln phi_i(w', P_w) + ln(1 - w_w)   (ln P common to both kinds).
// Left unconverged, the flashes answered two near-critical phases there (V 0.878, methane 0.801
// beside 0.792) and a band of such pairs between 448.4 and 450.5 K, whose edges the saturation
// searches answered as a bubble and a dew point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/gas_plant_variants.hpp"
#include "fixtures/problem_builder.hpp"
#include "routed_problem.hpp"
#include "support/free_water_model.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

namespace free_water_wet_gas_test {

using pr_reference::Real;

constexpr std::size_t kDry = 9, kWater = 9;
const std::vector<double> kWetGas{0.010, 0.020, 0.005, 0.800, 0.080,
                                  0.040, 0.020, 0.010, 0.005, 0.010};
const std::vector<double> kCondensate{0.002, 0.010, 0.0,   0.250, 0.080,
                                      0.120, 0.150, 0.180, 0.200, 0.008};

// The plant on the free-water route R, opened; closed when left.
class FreeWaterPlant {
 public:
  explicit FreeWaterPlant(const exports_test::NamedRoute& r) {
    fixtures::ProblemDescription d = fixtures::naturalGasPlant();
    d.name = "fwplant";
    fixtures::decantPlantFreeWater(d);
    d.gdp[100 + 41 - 1] = r.switch41;
    d.gdp[100 + 45 - 1] = r.switch45;
    fixtures::buildProblem(dir_.path(), d);
    EXPECT_EQ(exports_test::openThroughExport(dir_, "fwplant"), 0);
  }
  ~FreeWaterPlant() { PACLOS(); }
  FreeWaterPlant(const FreeWaterPlant&) = delete;
  FreeWaterPlant& operator=(const FreeWaterPlant&) = delete;

 private:
  testing_support::TempDir dir_;
};

// The plant's dry hydrocarbons for the tests' own free-water model (pair coefficients 0).
free_water_model::DryHydrocarbons plantDryHydrocarbons() {
  const fixtures::ProblemDescription d = fixtures::naturalGasPlant();
  return free_water_model::dryHydrocarbons(d.components,
                                           std::vector<double>(kDry * (kDry - 1) / 2, 0.0), kDry);
}

std::vector<Real> dryOf(const std::vector<double>& v) {
  Real s = 0.0L;
  for (std::size_t i = 0; i < kDry; ++i) s += v[i];
  std::vector<Real> r;
  for (std::size_t i = 0; i < kDry; ++i) r.push_back(v[i] / s);
  return r;
}

// Whether the answer C is one hydrocarbon phase without free water.
bool onePhase(const exports_test::VflashCall& c) {
  return c.ierr == 0 && c.fw == 0.0 && (c.fv == 0.0) != (c.fl == 0.0);
}

// At 450 K and 30,000 kPa every free-water route answers one phase holding all the feed's water,
// and no phase of the model lies below its plane: not a vapour holding none of the water up to
// the phase's own share (the more water a vapour holds, the lower its fugacities), nor a second
// liquid. The route's own fixed-state flashes show no boundary on either side: one phase without
// free water at 30,000 kPa from 372 to 470 K and at 450 K from 1,000 to 58,000 kPa (the phase's
// name changes near 20,230 kPa, no phase appears). So there is no dew or bubble point at 450 K
// (types 4 and 6) and no bubble point at 30,000 kPa (type 7): each is refused with a line.
TEST(FreeWaterWetGas, IsOnePhaseAt450KAnd30000kPaWithNoBoundaryNearIt) {
  testing_support::StopThrows stop;
  for (const exports_test::NamedRoute& r : exports_test::freeWaterNamedRoutes()) {
    SCOPED_TRACE(r.name);
    const FreeWaterPlant plant(r);
    const exports_test::VflashCall c = exports_test::vflash(1, 450.0, 30000.0, kWetGas);
    ASSERT_TRUE(onePhase(c)) << c.ierr << " V " << c.fv << " L " << c.fl << " W " << c.fw;
    const bool vapour = c.fv > 0.0;
    const std::vector<double>& phase = vapour ? c.y : c.x;
    const Real water = phase[kWater];
    EXPECT_NEAR(static_cast<double>(water), kWetGas[kWater], 1e-6);
    const std::vector<Real> x = dryOf(phase);
    for (const Real vapourWater : {0.0L, water}) {
      const free_water_model::FreeWaterModel model(plantDryHydrocarbons(), 450.0L, 30000.0L,
                                                   vapour ? water : vapourWater, water);
      const phase_judge::LnPhi own = [&model, vapour](const std::vector<Real>& w, int) {
        return model.lnPhi(w, vapour ? free_water_model::kVapour : free_water_model::kLiquid);
      };
      for (const bool trialVapour : {true, false}) {
        const phase_judge::LnPhi trial = [&model, trialVapour](const std::vector<Real>& w, int) {
          return model.lnPhi(w,
                             trialVapour ? free_water_model::kVapour : free_water_model::kLiquid);
        };
        phase_judge::TangentPlane plane(trial, x, {x}, own);
        EXPECT_GE(plane.least().away, -1e-7L)
            << (trialVapour ? "a vapour" : "a liquid") << " of water " << vapourWater;
      }
    }
    for (double t = 372.0; t <= 470.0; t += 2.0) {
      const exports_test::VflashCall b = exports_test::vflash(1, t, 30000.0, kWetGas);
      EXPECT_TRUE(onePhase(b)) << t << " K: " << b.ierr << " V " << b.fv << " W " << b.fw;
    }
    for (double p = 1000.0; p <= 58000.0; p += 1000.0) {
      const exports_test::VflashCall b = exports_test::vflash(1, 450.0, p, kWetGas);
      EXPECT_TRUE(onePhase(b)) << p << " kPa: " << b.ierr << " V " << b.fv << " W " << b.fw;
    }
    for (const std::int32_t type : {4, 6, 7}) {
      ::testing::internal::CaptureStdout();
      const exports_test::VflashCall s = exports_test::vflash(type, 450.0, 30000.0, kWetGas);
      const std::string printed = ::testing::internal::GetCapturedStdout();
      EXPECT_NE(s.ierr, 0) << "type " << type << " at " << s.tOut << " K, " << s.pOut << " Pa";
      EXPECT_NE(printed, "") << "type " << type;
    }
  }
}

// At 30,000 kPa the route's own fixed-state flashes give the wet gas no vapour fraction between
// 0.02 and 0.98 at any temperature from 150 to 470 K: the fraction leaps from none to nearly all
// (beside free water, or where the water's dew point takes the free water away), and bisected to
// 1e-9 of T the leaps stay leaps. So no state has a fraction of 0.3 there, and the search for it
// is refused with a line.
TEST(FreeWaterWetGas, HasNoVapourFractionOf03At30000kPa) {
  testing_support::StopThrows stop;
  constexpr double kLow = 0.02, kHigh = 0.98, kVfrac = 0.3;
  for (const exports_test::NamedRoute& r : exports_test::freeWaterNamedRoutes()) {
    SCOPED_TRACE(r.name);
    const FreeWaterPlant plant(r);
    const auto fraction = [](double t) {
      const exports_test::VflashCall c = exports_test::vflash(1, t, 30000.0, kWetGas);
      EXPECT_EQ(c.ierr, 0) << t << " K";
      EXPECT_TRUE(c.fv < kLow || c.fv > kHigh) << t << " K: V " << c.fv;
      return c.fv;
    };
    double before = fraction(150.0);
    for (double t = 152.0; t <= 470.0; t += 2.0) {
      const double now = fraction(t);
      if ((before < kVfrac) != (now < kVfrac)) {
        double lo = t - 2.0, hi = t;
        while (hi - lo > 1e-9 * hi) {
          const double mid = 0.5 * (lo + hi);
          ((fraction(mid) < kVfrac) == (before < kVfrac) ? lo : hi) = mid;
        }
      }
      before = now;
    }
    exports_test::VflashCall c;
    c.type = 12;
    c.t = 450.0;
    c.p = 30000.0 * 1000.0;
    c.vfrac = kVfrac;
    c.z = kWetGas;
    c.ncomp = static_cast<std::int32_t>(kWetGas.size());
    ::testing::internal::CaptureStdout();
    c.run();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(c.ierr, 0) << "V " << c.fv << " at " << c.tOut << " K";
    EXPECT_NE(printed, "");
  }
}

// A vapour and liquid that share the feed's water below saturation hold all of it: what the
// sharing leaves over is rounding, not free water. The condensate at 260 K below its dew
// pressure, where such rounding (3.6e-12 of the feed) stood as free water beside unsaturated
// phases and the check refused the answer (-101) at 15.5, 18, 19 and 19.5 kPa.
TEST(FreeWaterWetGas, APairSharingTheWaterHoldsAllOfIt) {
  testing_support::StopThrows stop;
  for (const exports_test::NamedRoute& r : exports_test::freeWaterNamedRoutes()) {
    SCOPED_TRACE(r.name);
    const FreeWaterPlant plant(r);
    for (double p = 13.0; p <= 20.0; p += 0.5) {
      const exports_test::VflashCall c = exports_test::vflash(1, 260.0, p, kCondensate);
      SCOPED_TRACE(std::to_string(p) + " kPa");
      ASSERT_EQ(c.ierr, 0);
      EXPECT_GT(c.fv, 0.0);
      EXPECT_GT(c.fl, 0.0);
      EXPECT_EQ(c.fw, 0.0);
      for (std::size_t i = 0; i < kCondensate.size(); ++i) {
        EXPECT_NEAR(c.fv * c.y[i] + c.fl * c.x[i], kCondensate[i], 1e-6) << i;
      }
    }
  }
}

}  // namespace free_water_wet_gas_test
}  // namespace
