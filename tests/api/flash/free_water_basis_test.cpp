// A dense fluid beside free water, in a set that decants it, through VFLASH on every free-water
// route: the hydrocarbon phase is named by one rule with and without the free water beside it,
// so that the water it holds (the vapour's saturated share YWD, the liquid's XWD) runs on without
// a jump where the free water goes.
//
// Methane / propane / benzene / water 0.76 / 0.114 / 0.076 / 0.05 at 30,000 kPa was, below
// 434.37 K, a vapour (the pair rule on its hydrocarbons beside pure water) holding 0.021 water
// beside 0.03 free water, and above it one liquid (the single-phase rule, water included)
// holding all 5 %: the enthalpy fell by 780 kJ/kmol as T rose, so types 3 and 9 given the
// enthalpy or entropy of 430 K answered 442.1 and 438.1 K under status 0, and the dew point the
// routes answered was no boundary of their own flashes. The sour gas rich in hydrogen sulphide
// with 0.2 % water at 20,000 kPa showed the same below 320 K.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "outside_feeds.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/free_water_model.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

namespace free_water_basis_test {

using pr_reference::Real;

struct Fluid {
  const char* name;
  const fluid_systems::FluidSystem& system;
  std::vector<double> z;  // the water last
  double p;               // kPa
  double start;           // K, a start of the dew-point searches below the boundary
};

std::vector<double> wetSourGas() {
  std::vector<double> z;
  for (const double v : outside_feeds::richSourGasFeed()) z.push_back(v * 0.998);
  z.push_back(0.002);
  return z;
}

const std::vector<Fluid>& fluids() {
  static const std::vector<Fluid> f{
      {"C1/C3/benzene/H2O",
       outside_feeds::lightEndsBenzeneWater(),
       {0.76, 0.114, 0.076, 0.05},
       30000.0,
       420.0},
      {"H2S/CO2/C1/C2/H2O", outside_feeds::richSourGasWater(), wetSourGas(), 20000.0, 280.0},
  };
  return f;
}

// The fluid F on the free-water route R, opened; closed when left.
class FreeWaterProblem {
 public:
  FreeWaterProblem(const Fluid& f, const exports_test::NamedRoute& r) {
    fixtures::ProblemDescription d =
        exports_test::routedProblem("fwbasis", f.system.components, f.system.kij, f.start, f.p, f.z,
                                    {false, r.switch41, r.switch45});
    exports_test::decantFreeWater(d, static_cast<std::int32_t>(f.z.size()));
    fixtures::buildProblem(dir_.path(), d);
    EXPECT_EQ(exports_test::openThroughExport(dir_, "fwbasis"), 0);
  }
  ~FreeWaterProblem() { PACLOS(); }
  FreeWaterProblem(const FreeWaterProblem&) = delete;
  FreeWaterProblem& operator=(const FreeWaterProblem&) = delete;

 private:
  testing_support::TempDir dir_;
};

std::string words(const exports_test::VflashCall& c) {
  return "ierr " + std::to_string(c.ierr) + " V " + std::to_string(c.fv) + " L " +
         std::to_string(c.fl) + " W " + std::to_string(c.fw);
}

// Whether C is one hydrocarbon phase, beside free water or not.
bool oneHydrocarbonPhase(const exports_test::VflashCall& c) {
  return c.ierr == 0 && (c.fv > 0.0) != (c.fl > 0.0);
}

// The one hydrocarbon phase of C judged on the tests' own free-water model: no vapour or liquid
// of the dry hydrocarbons lies below its plane, the vapour trial holding none of the water or
// the phase's own share (the more it holds, the lower its fugacities).
void expectModelStable(const Fluid& f, const exports_test::VflashCall& c, double t) {
  const std::size_t dry = f.z.size() - 1;
  const bool vapour = c.fv > 0.0;
  const std::vector<double>& phase = vapour ? c.y : c.x;
  Real s = 0.0L;
  for (std::size_t i = 0; i < dry; ++i) s += phase[i];
  std::vector<Real> w;
  for (std::size_t i = 0; i < dry; ++i) w.push_back(phase[i] / s);
  const Real water = phase[dry];
  const free_water_model::DryHydrocarbons hydrocarbons =
      free_water_model::dryHydrocarbons(f.system.components, f.system.kij, dry);
  for (const Real trialWater : {0.0L, water}) {
    const free_water_model::FreeWaterModel model(hydrocarbons, t, f.p, vapour ? water : trialWater,
                                                 water);
    const int ownKind = vapour ? free_water_model::kVapour : free_water_model::kLiquid;
    for (const int kind : {free_water_model::kVapour, free_water_model::kLiquid}) {
      phase_judge::TangentPlane plane(model.asKind(kind), w, {w}, model.asKind(ownKind));
      EXPECT_GE(plane.least().away, -1e-7L)
          << t << " K: a " << (kind == free_water_model::kVapour ? "vapour" : "liquid")
          << " trial of water " << static_cast<double>(trialWater);
    }
  }
}

}  // namespace free_water_basis_test

using namespace free_water_basis_test;

// On every free-water route: the water dew temperature (types 5 and 11, from a start on the wet
// side) is where the route's own type-1 flashes first hold free water, bracketed 1e-4 of T to
// either side; across it the hydrocarbon phase keeps its name and the enthalpy rises with T;
// and types 3 and 9, given the enthalpy or entropy of a type-1 flash on one side and started on
// the other, give back its temperature within the header's 1e-7 of T beside the single-precision
// words' rounding.
TEST(FreeWaterBasis, TheWaterBoundaryIsCrossedWithoutAJump) {
  testing_support::StopThrows stop;
  for (const Fluid& f : fluids()) {
    for (const exports_test::NamedRoute& r : exports_test::freeWaterNamedRoutes()) {
      SCOPED_TRACE(std::string(f.name) + " on " + r.name);
      const FreeWaterProblem problem(f, r);
      const exports_test::VflashCall dew = exports_test::vflash(5, f.start, f.p, f.z);
      ASSERT_EQ(dew.ierr, 0);
      const double td = dew.tOut;
      const exports_test::VflashCall waterDew = exports_test::vflash(11, f.start, f.p, f.z);
      ASSERT_EQ(waterDew.ierr, 0);
      EXPECT_NEAR(waterDew.tOut, td, 1e-6 * td);
      const exports_test::VflashCall wet = exports_test::vflash(1, td * (1.0 - 1e-4), f.p, f.z);
      const exports_test::VflashCall dry = exports_test::vflash(1, td * (1.0 + 1e-4), f.p, f.z);
      EXPECT_TRUE(oneHydrocarbonPhase(wet) && wet.fw > 0.0) << "below " << td << ": " << words(wet);
      EXPECT_TRUE(oneHydrocarbonPhase(dry) && dry.fw == 0.0)
          << "above " << td << ": " << words(dry);

      // The enthalpy and the phase's name across the boundary.
      double before = -HUGE_VAL;
      bool vapour = wet.fv > 0.0;
      for (double t = td - 4.0; t <= td + 4.0; t += 0.25) {
        const exports_test::VflashCall c = exports_test::vflash(1, t, f.p, f.z);
        ASSERT_TRUE(oneHydrocarbonPhase(c)) << t << " K: " << words(c);
        EXPECT_EQ(c.fv > 0.0, vapour) << t << " K: " << words(c);
        EXPECT_GT(c.enthalpy(), before) << t << " K: " << words(c);
        before = c.enthalpy();
      }

      // The round trips, each base state judged on the model.
      for (const double t : {td - 2.0, td - 0.2, td + 0.2, td + 2.0}) {
        const exports_test::VflashCall base = exports_test::vflash(1, t, f.p, f.z);
        ASSERT_EQ(base.ierr, 0) << t << " K";
        expectModelStable(f, base, t);
        const exports_test::VflashCall up = exports_test::vflash(1, t + 0.05, f.p, f.z);
        const exports_test::VflashCall down = exports_test::vflash(1, t - 0.05, f.p, f.z);
        for (const bool entropy : {false, true}) {
          SCOPED_TRACE(std::string(entropy ? "type 9" : "type 3") + " at " + std::to_string(t) +
                       " K");
          exports_test::VflashCall c;
          c.type = entropy ? 9 : 3;
          c.t = 2.0 * td - t;
          c.p = f.p * 1000.0;
          c.h = base.enthalpy();
          c.s = base.entropy();
          c.z = f.z;
          c.ncomp = static_cast<std::int32_t>(f.z.size());
          c.run();
          ASSERT_EQ(c.ierr, 0);
          const double slope = std::fabs(
              (entropy ? up.entropy() - down.entropy() : up.enthalpy() - down.enthalpy()) / 0.1);
          ASSERT_GT(slope, 0.0);
          const double allowed = 1e-7 * t + exports_test::reportedRounding(base, entropy) / slope +
                                 exports_test::kWordPrecision * std::fabs(t * 1.8 - 459.67) / 1.8;
          EXPECT_NEAR(c.tOut, t, allowed) << words(c);
        }
      }
    }
  }
}

}  // namespace
