// Two close dense hydrocarbon phases beside free water, through VFLASH on every route that checks
// its answers (switch 41 = 2, 3, 1000, -1, and switch 45), in a set that decants free water with
// and without liquid-liquid K-values: methane / n-decane / water (pair coefficients 0, 0.5, 0.5)
// at 210-280 K and 18,000-30,000 kPa, where the dry feed of 0.94-0.97 methane splits into two
// dense phases, near its critical point.
//
// Each answer is held to the free-water model's own optimum, found here by brute force: the
// model holds at most one vapour and one hydrocarbon liquid beside pure water, the vapour's
// hydrocarbons of water-free fractions y' at their partial pressure P (1 - y_w) on the
// equation's largest root and the liquid's at P on its smallest, each diluted by its dry share:
//   ln f_i = ln w'_i + ln phi_i(w', P_w) + ln(1 - w_w)   (ln P common to both kinds).
// For the two hydrocarbons, G/RT per mole of the dry feed of every vapour-liquid pair on a grid
// of methane fractions is beta g_V(y') + (1 - beta) g_L(x'), with g(w') = sum_i w'_i ln f_i(w')
// and beta from the balance; each kind alone is a pair with beta 1 or 0. The answer must lie on
// that optimum, among the pairs whose vapour is the methane-richer phase where such a pair
// splits the feed (the water's dilution may let both namings split, the other one up to 4e-7
// lower: the set names the lighter phase its vapour) (support/peng_robinson_reference.hpp gives ln
// phi; y_w and x_w are the water the answer's phases hold by the set's water correlations).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "one_footing_judge.hpp"
#include "support/fluid_systems.hpp"
#include "support/free_water_model.hpp"
#include "support/instrumented_turns.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"
#include "wet_decane.hpp"

namespace {

using pr_reference::Real;

// The free-water model of the dry methane / n-decane feed at T (K) and P (kPa), the vapour
// holding the water fraction YW and the liquid XW, on the methane fraction of its phases.
class MethaneFractionModel {
 public:
  MethaneFractionModel(double t, double p, Real yw, Real xw) : model_(dry(), t, p, yw, xw) {}

  // ln f_i of a phase of methane fraction M, as a vapour or a liquid.
  std::vector<Real> lnF(Real m, bool vapour) const {
    return model_.lnF({m, 1.0L - m}, kind(vapour));
  }
  Real g(Real m, bool vapour) const { return model_.g({m, 1.0L - m}, kind(vapour)); }

 private:
  static int kind(bool vapour) {
    return vapour ? free_water_model::kVapour : free_water_model::kLiquid;
  }
  static const free_water_model::DryHydrocarbons& dry() {
    static const free_water_model::DryHydrocarbons d = free_water_model::dryHydrocarbons(
        exports_test::wetDecaneComponents(), exports_test::kWetDecaneKij, 2);
    return d;
  }
  free_water_model::FreeWaterModel model_;
};

// The model's least G/RT per mole of the dry feed of methane fraction ZM over every vapour of
// methane fraction y' and liquid x' on a grid of STEP (beta from the balance, each kind alone
// included), and where it lies; with METHANERICHERVAPOUR only pairs whose vapour is the
// methane-richer phase (the lighter by mass here).
struct Optimum {
  Real g = 0.0L, beta = 0.0L, vapourMethane = 0.0L, liquidMethane = 0.0L;
};
Optimum modelOptimum(const MethaneFractionModel& model, Real zm, Real step,
                     bool methaneRicherVapour) {
  std::vector<Real> m, gv, gl;
  for (Real v = step; v < 1.0L - step / 2; v += step) {
    m.push_back(v);
    gv.push_back(model.g(v, true));
    gl.push_back(model.g(v, false));
  }
  Optimum best{std::min(model.g(zm, true), model.g(zm, false)), 0.0L, zm, zm};
  best.beta = model.g(zm, true) < model.g(zm, false) ? 1.0L : 0.0L;
  for (std::size_t a = 0; a < m.size(); ++a) {
    for (std::size_t b = 0; b < m.size(); ++b) {
      // The vapour at m[a], the liquid at m[b], on either side of the feed.
      if ((m[a] - zm) * (m[b] - zm) >= 0.0L || (methaneRicherVapour && m[a] < m[b])) continue;
      const Real beta = (zm - m[b]) / (m[a] - m[b]);
      const Real g = beta * gv[a] + (1.0L - beta) * gl[b];
      if (g < best.g) best = {g, beta, m[a], m[b]};
    }
  }
  return best;
}

// Every checked route, with and without liquid-liquid K-values, answers the model's optimum:
// a vapour and a liquid at equal fugacity on the model's basis, at the least Gibbs energy of
// any pair of a vapour and a liquid (or of either alone) within the grid's resolution, and in
// balance. Before, every route refused these states (-101): the free-water flash found its
// one hydrocarbon phase unstable, its three-phase step failed (IERR 31 or 99: the two phases'
// K-values lie near 1), and it then started the substitution from the check's trial and the
// phase at shares that missed the feed's balance by 1e-3. Where the trial lay barely below
// the plane (210 K, 18,000 kPa: tm -1.8e-6) the phases' fugacities agreed already and nothing
// moved, and the check refused the balance; elsewhere the substitution fell back onto the one
// phase, which the check refuted again. At 230 K and 20,000 kPa with 0.9 methane the three-phase
// step converged to a vapour fraction of -3e-4, the one phase again, three rounds running. At 280 K
// and 30,000 kPa the water the phases hold (3e-4 in the liquid, 3e-5 in the vapour) shifts the
// model's fugacities by as much as the split lowers the Gibbs energy: the pair splits on the
// model's basis only with the decane-richer, denser phase as its vapour, which no route answers
// (it stays refused on every route rather than answered with a vapour denser than its liquid:
// the trial that refutes the one liquid is a liquid too, so that the set refuses the state for a
// second liquid it cannot report, -110, with liquid-liquid K-values or without: the model holds
// one hydrocarbon liquid whatever the set names, and the set with them refused it -101). The
// set without them now answers the dry equation's split at P there, both phases on one
// footing, the lighter the vapour (one_footing_judge.hpp); the set with them still refuses it.
// At 270 K and 22,500 kPa with 0.9 methane the free-water flash's phase-count search crept to
// its pass limit (the liquid's share from 0.93 to 0.0917 in 61 passes) and failed, and in the
// set with liquid-liquid K-values every checked route refused the state (its default flash
// fails there too); the search's last split is now converged by substitution.
TEST(FreeWaterClosePhases, EveryCheckedRouteAnswersTheModelsOptimum) {
  testing_support::StopThrows stop;
  struct Row {
    double t, p;  // K, kPa
    std::vector<double> z;
    bool answered = true;
    // How far apart the phases' ln f may lie on the model's basis: every checked route
    // converges them to 1e-10, and the single-precision fractions VFLASH answers in leave up to
    // 1e-6 of it (FreeWaterConverged judges the router's answer itself).
    Real spread = 2e-6L;
  };
  const std::vector<Row> rows{
      {210.0, 18000.0, {0.85, 0.05, 0.1}},  // tm -1.8e-6: the start stood off the balance
      {280.0, 30000.0, {0.85, 0.05, 0.1}, false},  // splits only with the denser phase as vapour
      {230.0, 20000.0, {0.9, 0.03, 0.07}},  // the three-phase step ended on the one phase
      // The phase-count search crept to its pass limit: refused with liquid-liquid K-values.
      {270.0, 22500.0, {0.9, 0.03, 0.07}},
  };
  struct Route {
    std::int32_t switch41, switch45;
  };
  const std::vector<Route> routes{{2, 0}, {3, 0}, {1000, 0}, {-1, 0}, {0, 1}};
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const Row& r = rows[k];
    for (const bool liquidLiquid : {false, true}) {
      for (std::size_t ri = 0; ri < routes.size(); ++ri) {
        // Under the sanitizers, where each flash and the model's grid cost several times as
        // much, the rows take the routes in turn, with and without liquid-liquid K-values.
        if (!testing_support::takesTurn(ri, routes.size(), k, rows.size())) continue;
        const Route& route = routes[ri];
        SCOPED_TRACE(std::string(liquidLiquid ? "liquid-liquid K-values" : "vapour-liquid only") +
                     ", 41 = " + std::to_string(route.switch41) +
                     ", 45 = " + std::to_string(route.switch45) + ", " + std::to_string(r.t) +
                     " K, " + std::to_string(r.p) + " kPa, methane " + std::to_string(r.z[0]));
        const exports_test::VflashCall c = exports_test::wetDecaneFlash(
            {liquidLiquid, route.switch41, route.switch45}, r.t, r.p, r.z);
        if (!r.answered && liquidLiquid) {
          EXPECT_EQ(c.ierr, -110);
          continue;
        }
        if (!r.answered) {
          one_footing_judge::expectSplitOnOneFooting(c, fluid_systems::methaneDecaneWater(), r.z);
          continue;
        }
        EXPECT_EQ(c.ierr, 0);
        if (c.ierr != 0) continue;
        // The balance of each component over the three phases.
        for (std::size_t i = 0; i < 3; ++i) {
          EXPECT_NEAR(c.fv * c.y[i] + c.fl * c.x[i] + c.fw * c.w[i], r.z[i], 1e-6) << i;
        }
        ASSERT_GT(c.fv, 0.0);
        ASSERT_GT(c.fl, 0.0);
        ASSERT_GT(c.fw, 0.0);
        const Real yw = c.y[2], xw = c.x[2];
        const Real dry = static_cast<Real>(r.z[0]) + r.z[1];
        const Real ym = c.y[0] / (1.0L - yw), xm = c.x[0] / (1.0L - xw);
        // The vapour's share of the dry feed from the methane balance at the answer's own
        // fractions (the fractions in single precision miss the balance by 1e-7, which would
        // shift G by as much).
        const Real zm = r.z[0] / dry;
        const Real beta = (zm - xm) / (ym - xm);
        EXPECT_NEAR(beta, c.fv * (1.0L - yw) / dry, 1e-5L);
        const MethaneFractionModel model(r.t, r.p, yw, xw);
        // Equal fugacity of each hydrocarbon on the model's basis.
        const std::vector<Real> fv = model.lnF(ym, true), fl = model.lnF(xm, false);
        for (std::size_t i = 0; i < 2; ++i) EXPECT_NEAR(fv[i], fl[i], r.spread) << i;
        // The least Gibbs energy of the model, within the grid's resolution (the answer's G
        // at its single-precision fractions lies within 1e-9 of its own optimum).
        const Real g = beta * model.g(ym, true) + (1.0L - beta) * model.g(xm, false);
        // The set names the methane-richer phase of a pair its vapour (FreeWaterLabels); only
        // where the pair does not split so on the model's basis, the other one.
        const Real onePhase = std::min(model.g(zm, true), model.g(zm, false));
        Optimum best = modelOptimum(model, zm, 2.5e-4L, true);
        if (!(best.g < onePhase - 1e-8L)) best = modelOptimum(model, zm, 2.5e-4L, false);
        EXPECT_LT(g, best.g + 1e-9L)
            << "above the optimum by " << static_cast<double>(g - best.g)
            << ", the optimum's vapour " << static_cast<double>(best.vapourMethane) << ", liquid "
            << static_cast<double>(best.liquidMethane) << ", beta "
            << static_cast<double>(best.beta) << "; one phase lies above it by "
            << static_cast<double>(onePhase - best.g);
        EXPECT_LT(g, onePhase - 1e-7L) << "below the dry feed as one phase of either kind";
        EXPECT_NEAR(ym, best.vapourMethane, 1e-3L);
        EXPECT_NEAR(xm, best.liquidMethane, 1e-3L);
      }
    }
  }
}

}  // namespace
