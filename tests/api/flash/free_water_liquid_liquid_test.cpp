// A set that decants free water and names liquid-liquid K-values too, through VFLASH on every
// route that checks its answers (switch 41 = 2, 3, 1000, -1, and switch 45): the free-water
// model holds a vapour, one hydrocarbon liquid and free water whatever liquid-liquid method the
// set names, so the set answers what the same set without that method answers. Methane /
// n-decane / water (pair coefficients 0, 0.5, 0.5) at 240-300 K and 12,500-28,000 kPa, where the
// dry feed splits into a gas of 0.98-0.998 methane and a liquid of 0.66-0.77 methane, or is one
// dense gas. Each answer is held to the test's own equilibrium of the free-water model
// (support/free_water_model.hpp): the water-free phases, the vapour's fugacities at the
// hydrocarbons' partial pressure P (1 - y_w) on the equation's largest root, the liquid's at P
// on its smallest root diluted by its dry share 1 - x_w, with y_w and x_w the water the answer's
// phases hold by the set's water correlations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "support/free_water_model.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"
#include "wet_decane.hpp"

namespace {

using pr_reference::Real;

// The free-water model's hydrocarbon phases of the feed Z at T (K) and P (kPa), the vapour
// holding the water fraction YW and the liquid XW: the vapour's share of the dry feed and each
// phase's water-free methane fraction; one phase (BETA 1, both fractions the feed's) where the
// dry feed does not split. Started from the equation's own equilibrium of the dry feed at P
// (the phase of smaller mass density the vapour) and converged by successive
// substitution on the model's fugacities to 1e-13 in ln K.
struct ModelSplit {
  Real beta = 1.0L, vapourMethane = 0.0L, liquidMethane = 0.0L;
  bool split = false;
};
ModelSplit freeWaterModelSplit(double t, double p, const std::vector<double>& z, Real yw, Real xw) {
  std::vector<pr_reference::Component> dry;
  std::vector<Real> mw;
  for (std::size_t i = 0; i < 2; ++i) {
    const fixtures::ComponentSpec c = exports_test::wetDecaneComponents()[i];
    dry.push_back({c.criticalTemperature, c.criticalPressure, c.acentricFactor});
    mw.push_back(c.molecularWeight);
  }
  const Real sum = static_cast<Real>(z[0]) + z[1];
  const std::vector<Real> feed{z[0] / sum, z[1] / sum};
  const pr_reference::PengRobinson atP(dry, {0.0L}, t, p);
  const pr_reference::Phases start = pr_reference::equilibrium(atP, feed);
  ModelSplit out;
  out.vapourMethane = out.liquidMethane = feed[0];
  if (start.beta.size() != 2) return out;
  // Molar mass over Z: the mass density over P / (R T), alike for both phases.
  const auto density = [&](std::size_t k) {
    return (start.x[k][0] * mw[0] + start.x[k][1] * mw[1]) / start.z[k];
  };
  const std::size_t v = density(0) < density(1) ? 0 : 1;
  std::vector<Real> y = start.x[v], x = start.x[1 - v];
  Real beta = start.beta[v];
  const free_water_model::FreeWaterModel model({dry, {0.0L}}, t, p, yw, xw);
  for (int pass = 0; pass < 2000; ++pass) {
    const std::vector<Real> lv = model.lnPhi(y, free_water_model::kVapour);
    const std::vector<Real> ll = model.lnPhi(x, free_water_model::kLiquid);
    std::vector<Real> k(2);
    for (std::size_t i = 0; i < 2; ++i) k[i] = std::exp(ll[i] - lv[i]);
    // Rachford-Rice of two components, in closed form.
    beta = -(feed[0] * (k[0] - 1.0L) + feed[1] * (k[1] - 1.0L)) / ((k[0] - 1.0L) * (k[1] - 1.0L));
    if (!(beta > 0.0L && beta < 1.0L)) return out;
    Real change = 0.0L;
    for (std::size_t i = 0; i < 2; ++i) {
      const Real xi = feed[i] / (1.0L + beta * (k[i] - 1.0L));
      change = std::max(change, std::abs(std::log(k[i] * xi / y[i]) - std::log(xi / x[i])));
      x[i] = xi;
      y[i] = k[i] * xi;
    }
    if (change < 1e-13L) break;
  }
  out.split = true;
  out.beta = beta;
  out.vapourMethane = y[0];
  out.liquidMethane = x[0];
  return out;
}

// Every checked route of the set with liquid-liquid K-values answers the free-water model's
// equilibrium, as the same set without them does. Before, every route refused these states
// (-101), the set without liquid-liquid K-values answering them:
// - 240-260 K, 12,500-17,500 kPa: the default flash, on which the routes fall back, split the
//   liquid beside the vapour into two, one of the vapour's own composition; the check converged
//   the vapour and the liquid on the free-water basis, but the two liquids' kept shares still
//   described the answer, whose balance then missed the feed by 0.015;
// - 280-300 K, 17,500-25,000 kPa: the K-values split the liquid so in every flash of the set,
//   the vapour's share drifted, and the default and three-phase flashes crept on to their pass
//   limits (as the free-water flash's phase-count search did, in the set's K-values);
// - 300 K, 28,000 kPa: the one dense gas beside free water kept the liquid-split shares of the
//   default flash's passes, which the stream flash took for the answer's liquids.
// - 428.672 K, 1000 kPa (no free water; the gas holds 30 % water): 41 = 2 and -1 answered the
//   gas alone under status 0 where the rest answer a decane-rich liquid of 9.5e-4 beside it,
//   and their dew-point searches were refused (-101) where the rest find 429.101 K. Those
//   routes run the three-phase flash, which judged its answer on the equation's phases; the
//   router counted that as the free-water model's check and skipped its own.
TEST(FreeWaterLiquidLiquid, AnswersTheModelsEquilibriumOnEveryCheckedRoute) {
  testing_support::StopThrows stop;
  struct Row {
    double t, p;  // K, kPa
    std::vector<double> z;
  };
  const std::vector<Row> rows{
      {240.0, 12500.0, {0.45, 0.05, 0.5}},    // two liquids beside the vapour
      {260.0, 15000.0, {0.2, 0.05, 0.75}},    // likewise
      {260.0, 17500.0, {0.63, 0.07, 0.3}},    // likewise
      {280.0, 17500.0, {0.45, 0.05, 0.5}},    // the flashes crept to their pass limits
      {280.0, 22500.0, {0.8, 0.1, 0.1}},      // likewise
      {300.0, 20000.0, {0.686, 0.014, 0.3}},  // likewise
      {300.0, 25000.0, {0.2, 0.05, 0.75}},    // likewise
      {300.0, 28000.0, {0.49, 0.01, 0.5}},    // one dense gas, the split's shares left
      // Just inside the dew point (429.10 K), the feed's water all in its phases: the
      // three-phase flash dropped the liquid of 0.095 % of the feed, judged the gas alone on the
      // equation with its water, and the router took that check for its own.
      {428.672, 1000.0, {0.63, 0.07, 0.3}},
  };
  struct Route {
    std::int32_t switch41, switch45;
  };
  const std::vector<Route> routes{{2, 0}, {3, 0}, {1000, 0}, {-1, 0}, {0, 1}};
  for (const Row& r : rows) {
    for (const Route& route : routes) {
      SCOPED_TRACE("41 = " + std::to_string(route.switch41) +
                   ", 45 = " + std::to_string(route.switch45) + ", " + std::to_string(r.t) +
                   " K, " + std::to_string(r.p) + " kPa, methane " + std::to_string(r.z[0]));
      const exports_test::VflashCall c =
          exports_test::wetDecaneFlash({true, route.switch41, route.switch45}, r.t, r.p, r.z);
      const exports_test::VflashCall without =
          exports_test::wetDecaneFlash({false, route.switch41, route.switch45}, r.t, r.p, r.z);
      ASSERT_EQ(without.ierr, 0) << "the set without liquid-liquid K-values answers";
      EXPECT_EQ(c.ierr, 0);
      if (c.ierr != 0) continue;
      // The hydrocarbon phases the answer holds: a vapour and a liquid, or one of them.
      const bool vapour = c.fv > 0.0, liquid = c.fl > 0.0;
      ASSERT_TRUE(vapour || liquid);
      const double yw = vapour ? c.y[2] : 0.0, xw = liquid ? c.x[2] : 0.0;
      const ModelSplit truth = freeWaterModelSplit(r.t, r.p, r.z, yw, xw);
      const double dry = r.z[0] + r.z[1];
      if (truth.split) {
        ASSERT_TRUE(vapour && liquid) << "a vapour and a liquid beside free water";
        EXPECT_NEAR(c.fv, static_cast<double>(truth.beta) * dry / (1.0 - yw), 2e-6);
        EXPECT_NEAR(c.fl, (1.0 - static_cast<double>(truth.beta)) * dry / (1.0 - xw), 2e-6);
        EXPECT_NEAR(c.y[0] / (1.0 - yw), static_cast<double>(truth.vapourMethane), 2e-6);
        EXPECT_NEAR(c.x[0] / (1.0 - xw), static_cast<double>(truth.liquidMethane), 2e-6);
      } else {
        ASSERT_NE(vapour, liquid) << "one hydrocarbon phase beside free water";
        const double own = vapour ? c.fv * (1.0 - yw) : c.fl * (1.0 - xw);
        const double methane = vapour ? c.y[0] / (1.0 - yw) : c.x[0] / (1.0 - xw);
        EXPECT_NEAR(own, dry, 1e-6);
        EXPECT_NEAR(methane, r.z[0] / dry, 1e-6);
      }
      // The free water and the hydrocarbon phases are those of the set without liquid-liquid
      // K-values, within the K-value loops' tolerance (the default flash's answers of the
      // compare mode, the positive flash and switch 45 move the vapour's share by up to 1.2e-5
      // against the free-water flash's).
      EXPECT_NEAR(c.fw, without.fw, 1e-5);
      EXPECT_NEAR(c.fv + c.fl, without.fv + without.fl, 1e-5);
      EXPECT_NEAR(c.fv, without.fv, 1e-4);
    }
  }
}

}  // namespace
