// A fluid of one component changes phase at one temperature for each pressure, so the
// enthalpies (entropies) between its saturated liquid's and vapour's at a given pressure are
// met only by the two phases together at the saturation temperature, the vapour's fraction by
// the lever rule; so at a given temperature, at the saturation pressure. A valve on saturated
// liquid propane is the textbook case. The searches of types 2, 3, 8 and 9 found the step and
// no state on it, and refused every such value on every route. Held against the tests' own
// long-double equation (support/peng_robinson_reference.hpp): the saturation where the
// liquid's and vapour's fugacities agree, and the latent heat, the vapour's residual enthalpy
// less the liquid's there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "routed_problem.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

using pr_reference::Real;

struct Fluid {
  const char* name;
  double t, p;  // a saturation state near which to look: K, kPa
};

pr_reference::PengRobinson equationOf(const fixtures::ComponentSpec& c, Real t, Real p) {
  return pr_reference::PengRobinson(
      {{c.criticalTemperature, c.criticalPressure, c.acentricFactor}}, {}, t, p);
}

// ln phi of the vapour root less the liquid root's at T, P (positive where the liquid is the
// stable phase: above the saturation pressure, below the saturation temperature).
Real rootsApart(const fixtures::ComponentSpec& c, Real t, Real p) {
  const pr_reference::PengRobinson eos = equationOf(c, t, p);
  return eos.lnPhi({1.0L}, nullptr, 1)[0] - eos.lnPhi({1.0L}, nullptr, 2)[0];
}

// The saturation temperature at P (or pressure at T, FINDSP) of the equation, by bisection
// within 2 % of the guess X.
Real saturation(const fixtures::ComponentSpec& c, bool findsP, Real t, Real p, Real x) {
  Real lo = x * 0.98L, hi = x * 1.02L;
  for (int k = 0; k < 200; ++k) {
    const Real mid = 0.5L * (lo + hi);
    const Real apart = findsP ? rootsApart(c, t, mid) : rootsApart(c, mid, p);
    // Liquid stable (apart > 0): below the saturation temperature, above the pressure.
    ((apart > 0.0L) == findsP ? hi : lo) = mid;
  }
  return 0.5L * (lo + hi);
}

exports_test::VflashCall call(std::int32_t type, double t, double p, double value) {
  exports_test::VflashCall c;
  c.type = type;
  c.t = t;
  c.p = p * 1000.0;
  c.h = c.s = value;
  c.z = {1.0};
  c.ncomp = 1;
  return c.run();
}

TEST(PureFluidLatentBand, EnthalpyAndEntropyOnThePhaseChangeAreTheTwoPhases) {
  testing_support::StopThrows stop;
  const std::vector<Fluid> fluids{{"PROPANE", 231.0, 100.0}, {"PROPANE", 300.0, 1000.0},
                                  {"WATER", 374.2, 100.0}};
  for (const Fluid& f : fluids) {
    const fixtures::ComponentSpec c = fixtures::publishedComponent(f.name);
    for (const exports_test::NamedRoute& r : exports_test::everyNamedRoute()) {
      SCOPED_TRACE(std::string(f.name) + " " + r.name);
      testing_support::TempDir dir;
      fixtures::buildProblem(dir.path(), exports_test::routedProblem(
                                             "pure", {c}, {}, f.t, f.p, {1.0},
                                             {r.liquidLiquid, r.switch41, r.switch45}));
      ASSERT_EQ(exports_test::openThroughExport(dir, "pure"), 0);
      // Types 3 and 9 at the pressure, types 2 and 8 at the temperature.
      const Real ts = saturation(c, false, f.t, f.p, f.t);
      const Real ps = saturation(c, true, f.t, f.p, f.p);
      ASSERT_GT(std::fabs(ts / f.t - 1.0L), 0.0L);
      ASSERT_LT(std::fabs(ts / f.t - 1.0L), 0.019L) << "the saturation lies beyond the bracket";
      ASSERT_LT(std::fabs(ps / f.p - 1.0L), 0.019L) << "the saturation lies beyond the bracket";
      struct Given {
        std::int32_t enthalpyType, entropyType;
        double t, p;  // the saturation
        bool findsP;
      };
      for (const Given g : {Given{3, 9, static_cast<double>(ts), f.p, false},
                            Given{2, 8, f.t, static_cast<double>(ps), true}}) {
        // The latent heat (J/kmol, as the set gives enthalpies) on the equation there.
        const pr_reference::PengRobinson at = equationOf(c, g.t, g.p);
        const double latent = 1000.0 * static_cast<double>(at.residualEnthalpy({1.0L}, 1) -
                                                            at.residualEnthalpy({1.0L}, 2));
        // The values asked for are made of the one-phase flashes 1e-4 either side, a heat
        // capacity times 1e-4 of T (about 1e-4 of the latent heat) outside the step.
        const auto side = [&](bool liquid) {
          const double by = liquid == g.findsP ? 1.0 + 1e-4 : 1.0 - 1e-4;
          return call(1, g.findsP ? g.t : g.t * by, g.findsP ? g.p * by : g.p, 0.0);
        };
        const exports_test::VflashCall liquid = side(true), vapour = side(false);
        ASSERT_EQ(liquid.ierr, 0);
        ASSERT_EQ(vapour.ierr, 0);
        for (const double w : {0.2, 0.7}) {
          for (const bool entropy : {false, true}) {
            const std::int32_t type = entropy ? g.entropyType : g.enthalpyType;
            SCOPED_TRACE("type " + std::to_string(type) + " fraction " + std::to_string(w));
            const double value = entropy
                                     ? (1.0 - w) * liquid.entropy() + w * vapour.entropy()
                                     : (1.0 - w) * liquid.enthalpy() + w * vapour.enthalpy();
            // Started 3 % off the saturation.
            const exports_test::VflashCall a =
                call(type, g.findsP ? g.t : g.t * 1.03, g.findsP ? g.p * 1.03 : g.p, value);
            ASSERT_EQ(a.ierr, 0);
            // The temperature within the header's 1e-7; the pressure, where a state of a given
            // value has no such bound, within the set's own bubble and dew pressures' spread.
            EXPECT_NEAR(g.findsP ? a.pOut / 1000.0 / g.p : a.tOut / g.t, 1.0,
                        g.findsP ? 1e-6 : 1e-7);
            EXPECT_NEAR(a.fv, w, 1e-3);
            EXPECT_NEAR(a.fv + a.fl, 1.0, 1e-6);
            EXPECT_NEAR((entropy ? a.entropy() : a.enthalpy()) / value, 1.0, 1e-5);
            // Each phase on its own root at the saturation: their enthalpies a latent heat
            // apart, their entropies that over T.
            const double apart = entropy ? (a.sv - a.sl) * g.t : a.hv - a.hl;
            EXPECT_NEAR(apart / latent, 1.0, 1e-5);
          }
        }
      }
      PACLOS();
    }
  }
}

}  // namespace
