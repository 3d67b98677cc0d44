// Carbon dioxide / propane / n-decane with a little water (PR; carbon dioxide with propane 0.13,
// with n-decane 0.115; water with carbon dioxide 0.2, with each hydrocarbon 0.5; propane /
// n-decane 0) at 450 K near the hydrocarbons' critical region, in a set that decants free
// water, through VFLASH on every checked route. The feed's water stays below saturation: no
// free water forms and the vapour and liquid share it at the model's water K-value.
//
// Each answer is judged on the free-water model's own basis, computed here: the vapour's
// hydrocarbons of water-free fractions y' at their partial pressure P (1 - y_w) on the
// equation's largest root, the liquid's x' at P on its smallest, each diluted by its dry share,
//   ln f_i = ln w'_i + ln phi_i(w', P_w) + ln(1 - w_w)   (ln P common to both kinds),
// the water fractions those the answer's phases hold. With 0.1 % water the dry feed splits on
// that basis, and the phase-count search of the free-water flash crept to its pass limit with a
// vapour and a liquid but no free water: every route refused (-101). With 1 % water at
// 15,000 kPa the equation's own split (V 0.197) is no split of the model: the vapour at the
// hydrocarbons' partial pressure, diluted less than the liquid, lies above the liquid's plane
// everywhere, and the model holds one liquid: the routes answered it, a vapour of 0.18 of the
// feed missed, and now answer the equation's split of the dry feed at P on one footing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "one_footing_judge.hpp"
#include "outside_feeds.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/free_water_model.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

namespace free_water_missed_vapour_test {

using pr_reference::Real;

// Carbon dioxide, propane, n-decane, water (1-based 4).
const fluid_systems::FluidSystem& fluid() { return outside_feeds::carbonDioxidePropaneDecaneWater(); }

// The dry hydrocarbons, the first three.
const free_water_model::DryHydrocarbons& dry() {
  static const free_water_model::DryHydrocarbons d =
      free_water_model::dryHydrocarbons(fluid().components, fluid().kij, 3);
  return d;
}

// The water-free fractions of the first three of V.
std::vector<Real> dryOf(const std::vector<double>& v) {
  const Real s = static_cast<Real>(v[0]) + v[1] + v[2];
  return {v[0] / s, v[1] / s, v[2] / s};
}

// What the routes answer at a state: the model's vapour and liquid, the model's lone liquid,
// or (where the model holds one liquid and the dry feed splits at P) that split on one footing.
enum class Held { ModelSplit, ModelLiquid, OneFooting };

struct MissedVapourState {
  double t, p;
  double water;  // of the feed
  Held held;
};

std::vector<double> feedOf(double water) {
  const double dry = (1.0 - water) / 0.99;
  return {0.594 * dry, 0.198 * dry, 0.198 * dry, water};
}

// The answers of every state on the route R, the problem opened once.
std::vector<exports_test::VflashCall> answers(const exports_test::NamedRoute& r,
                                              const std::vector<MissedVapourState>& states) {
  fixtures::ProblemDescription d =
      exports_test::routedProblem("fwmiss", fluid().components, fluid().kij, states[0].t,
                                  states[0].p, feedOf(states[0].water), {false, r.switch41, r.switch45});
  exports_test::decantFreeWater(d, 4);
  testing_support::TempDir dir;
  fixtures::buildProblem(dir.path(), d);
  EXPECT_EQ(exports_test::openThroughExport(dir, "fwmiss"), 0);
  std::vector<exports_test::VflashCall> out;
  for (const MissedVapourState& s : states) out.push_back(exports_test::vflash(1, s.t, s.p, feedOf(s.water)));
  PACLOS();
  return out;
}

}  // namespace free_water_missed_vapour_test

using namespace free_water_missed_vapour_test;

// Every free-water route answers each state with status 0, in balance, alike within 1e-6, and
// as the model has it: a vapour and liquid at equal fugacity on the model's basis (to 1e-6: the
// routes converge them to 1e-10, and the single-precision words VFLASH answers in move ln f by
// some 1e-7; FreeWaterConverged judges the router's answer itself), neither unstable against a vapour of the model; one liquid
// only where no vapour of the model lies below its plane and the dry feed does not split at P;
// where it does, that split on one footing (one_footing_judge.hpp), the model's one liquid
// still shown.
TEST(FreeWaterMissedVapour, EveryRouteAnswersTheModelsSplit) {
  testing_support::StopThrows stop;
  const std::vector<MissedVapourState> states{
      // The equation splits (V 0.197), the model does not: one liquid was answered.
      {450.0, 15000.0, 0.01, Held::OneFooting},
      {450.0, 15000.0, 0.001, Held::ModelSplit},  // refused -101 before
      {460.0, 15500.0, 0.001, Held::ModelLiquid},
      // Pairs the flashes left unconverged under status 0 (ln f up to 8e-5 apart, the routes up
      // to 7.5e-4 apart in V).
      {450.0, 14000.0, 0.01, Held::ModelSplit},
      {450.0, 14000.0, 0.001, Held::ModelSplit},
      {450.0, 12000.0, 0.01, Held::ModelSplit},
      {450.0, 12000.0, 0.001, Held::ModelSplit},
      {440.0, 14500.0, 0.001, Held::ModelSplit},
  };
  std::vector<std::vector<exports_test::VflashCall>> got;
  ::testing::internal::CaptureStdout();
  for (const exports_test::NamedRoute& r : exports_test::freeWaterNamedRoutes()) {
    got.push_back(answers(r, states));
  }
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "") << "no route refuses";
  const auto routes = exports_test::freeWaterNamedRoutes();
  for (std::size_t k = 0; k < states.size(); ++k) {
    const MissedVapourState& s = states[k];
    const std::vector<double> z = feedOf(s.water);
    for (std::size_t r = 0; r < routes.size(); ++r) {
      const exports_test::VflashCall& c = got[r][k];
      SCOPED_TRACE(std::string(routes[r].name) + " at " + std::to_string(s.t) + " K, " +
                   std::to_string(s.p) + " kPa, water " + std::to_string(s.water));
      ASSERT_EQ(c.ierr, 0);
      EXPECT_EQ(c.fw, 0.0) << "the feed's water saturates no phase";
      for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(c.fv * c.y[i] + c.fl * c.x[i] + c.fw * c.w[i], z[i], 1e-6) << i;
      }
      const exports_test::VflashCall& first = got[0][k];
      EXPECT_NEAR(c.fv, first.fv, 1e-6);
      EXPECT_NEAR(c.fl, first.fl, 1e-6);
      const bool split = s.held == Held::ModelSplit;
      ASSERT_EQ(c.fv > 0.0, s.held != Held::ModelLiquid) << "V " << c.fv << " L " << c.fl;
      ASSERT_GT(c.fl, 0.0);
      if (s.held == Held::OneFooting) one_footing_judge::expectSplitOnOneFooting(c, fluid(), z);
      // The model's phases: the answer's, or where it is split on one footing the feed as the
      // model's lone liquid holding all the water.
      const Real xw = split ? c.x[3] : z[3], yw = split ? static_cast<Real>(c.y[3]) : 0.0L;
      const std::vector<Real> x = split ? dryOf(c.x) : dryOf(z);
      std::vector<std::vector<Real>> phases{x};
      if (split) {
        const free_water_model::FreeWaterModel model(dry(), s.t, s.p, yw, xw);
        const std::vector<Real> y = dryOf(c.y);
        phases.push_back(y);
        const std::vector<Real> fv = model.lnF(y, free_water_model::kVapour),
                                fl = model.lnF(x, free_water_model::kLiquid);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(fv[i], fl[i], 1e-6L) << i;
        EXPECT_GT(y[0], x[0]) << "the vapour is the carbon-dioxide-richer phase";
      }
      // No vapour of the model below the liquid's plane, away from the answer's phases. A
      // vapour beside the lone liquid holds between none of the water and the liquid's share
      // (the set's water K-value lies below 1 here), and the more it holds the lower its
      // fugacities: tried at both ends.
      for (const Real vapourWater : split ? std::vector<Real>{yw} : std::vector<Real>{0.0L, xw}) {
        const free_water_model::FreeWaterModel model(dry(), s.t, s.p, vapourWater, xw);
        phase_judge::TangentPlane plane(model.asKind(free_water_model::kVapour), x, phases,
                                        model.asKind(free_water_model::kLiquid));
        EXPECT_GE(plane.least().away, -1e-7L) << "a vapour of the model's water " << vapourWater;
      }
    }
  }
}

}  // namespace
