// The names the checked routes give the phases of one state (VFLASH type 1): which phase is
// the vapour (FV, Y), the liquid (FL, X) and the second liquid (FW, W). Each route must name
// the same phase the same way, a vapour only the lighter fluid on its own saturation's vapour
// side, and the answer must be the tests' equation's equilibrium.
//
// Two states were named otherwise under status 0:
// - methane / n-butane / n-decane (Soave) at 450 K, a stable liquid just above its bubble point
//   of 11,514 kPa: the Gibbs flash (switch 45) named it "V 1" by its pseudo-critical constants,
//   where every other route, and the split just below the boundary, name it the liquid;
// - ethane / n-heptane / water at 9000 kPa, 350-420 K: the liquid of 0.8 n-heptane beside
//   water (some 620 kg/m3) came back as the vapour on 41 = 2, -1 and 45 (and on the positive
//   flash at 350 K), where the compare mode names it the liquid beside a second liquid. It
//   was named by the side of its own saturation, found by a negative flash of the liquid with
//   its trace of water, which settled on the tie line to the water-rich liquid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "routed_problem.hpp"
#include "search_systems.hpp"
#include "support/fluid_systems.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace phase_names {

using fixtures::CubicForm;
using search_systems::kCheckedRoutes;
using search_systems::Route;
using search_systems::SearchSystem;

const SearchSystem kMethaneButaneDecane =
    search_systems::searchSystem(fluid_systems::methaneButaneDecane());
const SearchSystem kEthaneHeptaneWater =
    search_systems::searchSystem(fluid_systems::ethaneHeptaneWater());
const SearchSystem kCarbonDioxideEthane =
    search_systems::searchSystem(fluid_systems::carbonDioxideEthane());

struct Named {
  const SearchSystem* system;
  CubicForm form;
  bool liquidLiquid;  // the set has liquid-liquid K-values
  double t, p;        // K, kPa
  std::vector<double> z;
};

std::string describe(const Named& s, Route route) {
  std::string text = std::string(s.system->name) +
                     (s.form == CubicForm::PengRobinson ? " PR" : " SRK") +
                     (s.liquidLiquid ? " with" : " without") +
                     " liquid-liquid K-values, 41 = " + std::to_string(route.switch41) +
                     ", 45 = " + std::to_string(route.switch45) + ", T " + std::to_string(s.t) +
                     " K, P " + std::to_string(s.p) + " kPa, z";
  for (const double v : s.z) text += " " + std::to_string(v);
  return text;
}

exports_test::VflashCall fixedState(const Named& s, Route route) {
  return search_systems::fixedStateFlash(*s.system, s.form, s.liquidLiquid, route, s.t, s.p, s.z);
}

// The amount of the equation's equilibrium phase nearest to the mole fractions X (largest
// difference of a fraction), and that difference.
double nearestAmount(const pr_reference::Phases& truth, const std::vector<double>& x,
                     double& apart) {
  double amount = -1.0;
  apart = 2.0;
  for (std::size_t k = 0; k < truth.beta.size(); ++k) {
    double d = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      d = std::max(d, std::abs(x[i] - static_cast<double>(truth.x[k][i])));
    }
    if (d < apart) {
      apart = d;
      amount = static_cast<double>(truth.beta[k]);
    }
  }
  return amount;
}

// No vapour in any of these states: the single liquid just above the bubble point, and the
// n-heptane-rich liquid beside the water-rich one. Every checked route answers FV 0, the
// hydrocarbon liquid in X with its equilibrium amount, and the water-rich liquid (where there
// is one) in W.
TEST(PhaseNames, EveryCheckedRouteNamesTheLiquidTheLiquid) {
  testing_support::StopThrows stop;
  constexpr double kT = 450.0;
  const std::vector<double> decaneFeed{0.375, 0.5, 0.125};
  const double bubble = search_systems::phaseBoundary(
      kMethaneButaneDecane, CubicForm::SoaveRedlichKwong, decaneFeed, true, kT, 15000.0,
      11500.0, 11530.0, 1e-11);
  std::vector<Named> states;
  // 1e-4 to 4e-3 above the bubble point: 11,515 to 11,560 kPa.
  for (const bool liquidLiquid : {false, true}) {
    for (const double offset : {1e-4, 1e-3, 4e-3}) {
      states.push_back({&kMethaneButaneDecane, CubicForm::SoaveRedlichKwong, liquidLiquid, kT,
                        bubble * (1.0 + offset), decaneFeed});
    }
  }
  for (const CubicForm form : {CubicForm::PengRobinson, CubicForm::SoaveRedlichKwong}) {
    states.push_back({&kEthaneHeptaneWater, form, true, 350.0, 9000.0, {0.125, 0.5, 0.375}});
    states.push_back({&kEthaneHeptaneWater, form, true, 350.0, 9000.0, {0.25, 0.5, 0.25}});
    states.push_back({&kEthaneHeptaneWater, form, true, 420.0, 9000.0, {0.125, 0.5, 0.375}});
  }
  for (const Named& s : states) {
    const pr_reference::Cubic eos = search_systems::equationOf(*s.system, s.form, s.t, s.p);
    const pr_reference::Phases truth = pr_reference::equilibrium(eos, {s.z.begin(), s.z.end()});
    for (const Route route : kCheckedRoutes) {
      SCOPED_TRACE(describe(s, route));
      const exports_test::VflashCall c = fixedState(s, route);
      ASSERT_EQ(c.ierr, 0);
      const std::vector<phase_judge::Phase> phases = mixture_maps::answerPhases(c);
      const phase_judge::Verdict v = phase_judge::judge(eos, {s.z.begin(), s.z.end()}, phases);
      EXPECT_EQ(v.faults(1e-6L), "") << phase_judge::describe(phases);
      EXPECT_EQ(c.fv, 0.0) << phase_judge::describe(phases);
      double apart = 0.0;
      EXPECT_NEAR(c.fl, nearestAmount(truth, c.x, apart), 1e-6) << phase_judge::describe(phases);
      EXPECT_LT(apart, 1e-5) << phase_judge::describe(phases);
      // The liquid is the hydrocarbon liquid; the second, where there is one, the water.
      if (truth.beta.size() == 2) {
        EXPECT_NEAR(c.fw, nearestAmount(truth, c.w, apart), 1e-6) << phase_judge::describe(phases);
        EXPECT_LT(apart, 1e-5) << phase_judge::describe(phases);
        EXPECT_GT(c.w[2], 0.99) << phase_judge::describe(phases);
      } else {
        EXPECT_EQ(c.fl, 1.0) << phase_judge::describe(phases);
      }
    }
  }
}

// A stable gas whose cubic has two real roots, the gas's of the lower Gibbs energy: carbon
// dioxide / ethane (0.3 / 0.7, k 0.13, near their azeotrope) at 220 K, 1 % and 5 % below its
// dew point, where the pseudo-critical estimate calls it a liquid (P/Pc 0.11 above a reduced
// pseudo vapour pressure of about 0.10). The Gibbs flash (switch 45) named it the liquid and
// gave it the liquid root's enthalpy, 12,500 kJ/kmol below the gas's. Every checked route
// answers it all vapour, with one enthalpy.
TEST(PhaseNames, AStableGasOfTwoRootsIsTheVapourOnEveryRoute) {
  testing_support::StopThrows stop;
  const std::vector<double> z{0.3, 0.7};
  const double dew = search_systems::phaseBoundary(kCarbonDioxideEthane, CubicForm::PengRobinson, z,
                                                   true, 220.0, 0.0, 400.0, 680.0, 1e-9);
  for (const bool liquidLiquid : {false, true}) {
    for (const double share : {0.99, 0.95}) {
      const Named s{
          &kCarbonDioxideEthane, CubicForm::PengRobinson, liquidLiquid, 220.0, share * dew, z};
      const pr_reference::Cubic eos = search_systems::equationOf(*s.system, s.form, s.t, s.p);
      const std::vector<pr_reference::Real> feed(z.begin(), z.end());
      ASSERT_EQ(pr_reference::equilibrium(eos, feed).beta.size(), 1U) << describe(s, {0, 0});
      // Both roots real, the gas's the lower in Gibbs energy.
      pr_reference::Real zv = 0.0L, zl = 0.0L, gv = 0.0L, gl = 0.0L;
      const std::vector<pr_reference::Real> lnv = eos.lnPhi(feed, &zv, 1);
      const std::vector<pr_reference::Real> lnl = eos.lnPhi(feed, &zl, 2);
      for (std::size_t i = 0; i < z.size(); ++i) {
        gv += feed[i] * lnv[i];
        gl += feed[i] * lnl[i];
      }
      ASSERT_GT(zv, 10.0L * zl) << describe(s, {0, 0});
      ASSERT_LT(gv, gl) << describe(s, {0, 0});
      std::vector<double> enthalpies;
      for (const Route route : kCheckedRoutes) {
        SCOPED_TRACE(describe(s, route));
        const exports_test::VflashCall c = fixedState(s, route);
        ASSERT_EQ(c.ierr, 0);
        const std::vector<phase_judge::Phase> phases = mixture_maps::answerPhases(c);
        EXPECT_EQ(phase_judge::judge(eos, feed, phases).faults(1e-6L), "")
            << phase_judge::describe(phases);
        EXPECT_EQ(c.fv, 1.0) << phase_judge::describe(phases);
        enthalpies.push_back(c.enthalpy());
        EXPECT_NEAR(c.enthalpy(), enthalpies.front(), 1e-6 * std::fabs(enthalpies.front()));
      }
    }
  }
}

// Enthalpy and entropy searches (types 2 and 8, at 1.3 times the pressure) from the
// enthalpy and entropy of ethane / n-heptane / water at 9000 kPa, where the liquid of 0.8
// n-heptane beside water came back as a vapour: its name, and with it the enthalpy the
// search follows, changed between the search's trial flashes, and 41 = 2, -1, 1000 and 45
// refused the searches (-101) that the compare mode answers. Every checked route answers each
// search, from the compare mode's enthalpy and entropy, at one temperature within 1e-6, with the
// equation's equilibrium and no vapour.
TEST(PhaseNames, SearchesAcrossTheHeptaneLiquidBesideWaterAnswerOnEveryRoute) {
  testing_support::StopThrows stop;
  std::vector<Named> starts;
  for (const CubicForm form : {CubicForm::PengRobinson, CubicForm::SoaveRedlichKwong}) {
    starts.push_back({&kEthaneHeptaneWater, form, true, 350.0, 9000.0, {0.125, 0.5, 0.375}});
    starts.push_back({&kEthaneHeptaneWater, form, true, 420.0, 9000.0, {0.25, 0.5, 0.25}});
  }
  for (const Named& s : starts) {
    const exports_test::VflashCall base = fixedState(s, search_systems::k3);
    ASSERT_EQ(base.ierr, 0) << describe(s, search_systems::k3);
    for (const std::int32_t type : {2, 8}) {
      std::vector<exports_test::VflashCall> answers;
      for (const Route route : kCheckedRoutes) {
        SCOPED_TRACE(describe(s, route) + ", type " + std::to_string(type));
        testing_support::TempDir dir;
        ASSERT_TRUE(search_systems::openedSearchProblem(dir, *s.system, s.form, s.liquidLiquid,
                                                        route, s.t, s.p, s.z));
        exports_test::VflashCall c;
        c.type = type;
        c.t = s.t;
        c.p = 1.3 * s.p * 1000.0;
        c.h = base.enthalpy();
        c.s = base.entropy();
        c.z = s.z;
        c.ncomp = static_cast<std::int32_t>(s.z.size());
        c.run();
        PACLOS();
        EXPECT_EQ(c.ierr, 0);
        if (c.ierr != 0) continue;
        const std::vector<phase_judge::Phase> phases = mixture_maps::answerPhases(c);
        const phase_judge::Verdict v = phase_judge::judge(
            search_systems::equationOf(*s.system, s.form, c.tOut, c.pOut / 1000.0),
            {s.z.begin(), s.z.end()}, phases);
        EXPECT_EQ(v.faults(1e-6L), "") << phase_judge::describe(phases);
        EXPECT_EQ(c.fv, 0.0) << phase_judge::describe(phases);
        if (!answers.empty()) {
          EXPECT_NEAR(c.tOut, answers.front().tOut, 1e-6 * answers.front().tOut);
        }
        answers.push_back(c);
      }
    }
  }
}

}  // namespace phase_names
}  // namespace
