// The sour gas rich in hydrogen sulphide (hydrogen sulphide, carbon dioxide, methane, ethane,
// water: outside_feeds::richSourGasWater) in a set that decants free water, through VFLASH on
// every checked free-water route, at 275 K from 9000 kPa to 9769.83 kPa, where the full
// equation, water kept in its phases, holds a vapour (a dense gas towards the top) beside a
// hydrogen sulphide-rich liquid and an aqueous phase (at 9769.83 kPa V 0.887 + L 0.111 of
// Z 0.294 + aqueous 0.0017).
//
// Each state is judged on the free-water model's own basis, computed here: the water-free
// hydrocarbons, a vapour at their partial pressure P (1 - y_w) on the equation's largest root
// and a liquid at P on its smallest, each diluted by its dry share,
//   ln f_i = ln w'_i + ln phi_i(w', P_w) + ln(1 - w_w)   (ln P common to both kinds),
// y_w and x_w the water the set's correlations give its vapour and hydrocarbon liquid. The
// model's vapour of a dense fluid, at the partial pressure and diluted by its own water, lies
// above its liquid of the same composition by about x_w - Z y_w in G/RT (2e-4 at 9769.83 kPa,
// Z 0.37), more than the dense gas and the liquid gain by splitting (the trial's distance
// -5e-5): towards the hydrocarbons' critical point the model's vapour and liquid give way to
// two liquids before the equation's do. Two liquids, both at P and diluted alike, split as the
// dry equation does; there that split is the model's stable state, no vapour of the model below
// its plane, and a set without liquid-liquid K-values has no words for it: every route refuses
// -110 with its line. Below that band the routes answer the model's vapour and liquid.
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

namespace free_water_sour_vapour_test {

using phase_judge::Real;

const fluid_systems::FluidSystem& fluid() { return outside_feeds::richSourGasWater(); }
constexpr std::size_t kWater = 4;  // 0-based, last

// VFLASH of type 1 of Z at T K and P kPa in the set that decants the water, on ROUTE, in a
// freshly opened problem; the lines it printed into PRINTED.
exports_test::VflashCall flash(const exports_test::NamedRoute& route, double t, double p,
                               const std::vector<double>& z, std::string& printed) {
  fixtures::ProblemDescription d = exports_test::routedProblem(
      "fwsour", fluid().components, fluid().kij, t, p, z, {false, route.switch41, route.switch45});
  exports_test::decantFreeWater(d, static_cast<std::int32_t>(kWater) + 1);
  testing_support::TempDir dir;
  fixtures::buildProblem(dir.path(), d);
  EXPECT_EQ(exports_test::openThroughExport(dir, "fwsour"), 0);
  ::testing::internal::CaptureStdout();
  const exports_test::VflashCall c = exports_test::vflash(1, t, p, z);
  printed = ::testing::internal::GetCapturedStdout();
  PACLOS();
  return c;
}

// The water of the set's vapour (YW) and hydrocarbon liquid (XW) beside free water at T and P:
// of methane and of ethane beside free water, each one hydrocarbon phase.
struct ModelWater {
  Real yw = 0.0L, xw = 0.0L;
};
ModelWater modelWater(double t, double p) {
  std::string printed;
  const exports_test::NamedRoute& route = exports_test::freeWaterNamedRoutes()[0];
  const exports_test::VflashCall gas = flash(route, t, p, {0.0, 0.0, 0.5, 0.0, 0.5}, printed);
  const exports_test::VflashCall liquid = flash(route, t, p, {0.0, 0.0, 0.0, 0.5, 0.5}, printed);
  EXPECT_EQ(gas.ierr, 0);
  EXPECT_GT(gas.fv, 0.0);
  EXPECT_EQ(liquid.ierr, 0);
  EXPECT_GT(liquid.fl, 0.0);
  EXPECT_EQ(liquid.fv, 0.0);
  return {gas.y[kWater], liquid.x[kWater]};
}

using free_water_model::FreeWaterModel;

// The model of the fluid's water-free hydrocarbons at T and P, its water fractions W.
FreeWaterModel modelAt(double t, double p, ModelWater w) {
  return FreeWaterModel(free_water_model::dryHydrocarbons(fluid().components, fluid().kij, kWater),
                        t, p, w.yw, w.xw);
}

std::vector<Real> dryFractions(const std::vector<double>& z) {
  std::vector<Real> w(z.begin(), z.begin() + kWater);
  Real sum = 0.0L;
  for (const Real e : w) sum += e;
  for (Real& e : w) e /= sum;
  return w;
}

// Two liquids of the model from the feed Z' split at the trial's K-values, by successive
// substitution on the liquid root (the dilution cancels between two liquids): the phases and
// the first's share. Converged to 1e-13 in ln K.
struct TwoLiquids {
  std::vector<Real> first, second;
  Real share = 0.0L;
  bool converged = false;
};
TwoLiquids splitTwoLiquids(const FreeWaterModel& model, const std::vector<Real>& z,
                           const std::vector<Real>& trial) {
  const std::size_t n = z.size();
  std::vector<Real> lnK(n);
  const std::vector<Real> lz = model.lnPhi(z, 2), lt = model.lnPhi(trial, 2);
  for (std::size_t i = 0; i < n; ++i) lnK[i] = lz[i] - lt[i];  // second / first, second = trial
  TwoLiquids r{z, trial, 0.5L, false};
  for (int pass = 0; pass < 20000 && !r.converged; ++pass) {
    // Rachford-Rice for the second's share b: sum z (K - 1) / (1 + b (K - 1)) = 0, by bisection.
    Real lo = 0.0L, hi = 1.0L;
    for (std::size_t i = 0; i < n; ++i) {
      const Real k = std::exp(lnK[i]);
      if (k > 1.0L) lo = std::max(lo, (k * z[i] - 1.0L) / (k - 1.0L));
      if (k < 1.0L) hi = std::min(hi, (1.0L - z[i]) / (1.0L - k));
    }
    for (int s = 0; s < 200; ++s) {
      const Real b = (lo + hi) / 2;
      Real f = 0.0L;
      for (std::size_t i = 0; i < n; ++i) {
        const Real k = std::exp(lnK[i]);
        f += z[i] * (k - 1.0L) / (1.0L + b * (k - 1.0L));
      }
      (f > 0.0L ? lo : hi) = b;
    }
    const Real b = (lo + hi) / 2;
    for (std::size_t i = 0; i < n; ++i) {
      const Real k = std::exp(lnK[i]);
      r.first[i] = z[i] / (1.0L + b * (k - 1.0L));
      r.second[i] = k * r.first[i];
    }
    r.share = 1.0L - b;
    const std::vector<Real> l1 = model.lnPhi(r.first, 2), l2 = model.lnPhi(r.second, 2);
    Real change = 0.0L;
    for (std::size_t i = 0; i < n; ++i) {
      const Real next = l1[i] - l2[i];
      change = std::max(change, std::fabs(next - lnK[i]));
      lnK[i] = next;
    }
    r.converged = change < 1e-13L;
  }
  return r;
}

struct SourState {
  double t, p;
  std::vector<double> z;
  bool vapour;  // the model's answer holds a vapour and a liquid beside free water
};

// Each row on every free-water route. Where the model holds a vapour and a liquid beside free
// water (9000 and 9500 kPa), every route answers them with status 0, in balance, alike within
// 1e-6, the vapour's and the liquid's hydrocarbons at equal fugacity on the model's basis, and
// no vapour of the model below their plane. At 9769.83 kPa the model's stable state is two
// hydrocarbon liquids beside free water and no vapour: the feed's lone liquid has a liquid
// below its plane; the two liquids that split from it lie below the lone liquid, and no vapour
// or third liquid of the model lies below their plane (so that no vapour and liquid, whichever
// phase were the vapour, lies lower). The two liquids hold the same water, so their
// hydrocarbons are the dry equation's split at P: every route answers that split, its lighter
// phase the vapour by the pair rule (one_footing_judge.hpp), where it refused -110 before.
TEST(FreeWaterSourVapour, EveryRouteAnswersTheModelsPhases) {
  testing_support::StopThrows stop;
  const auto feed = [](double water) {
    return std::vector<double>{0.3 * (1.0 - water), 0.1 * (1.0 - water), 0.5 * (1.0 - water),
                               0.1 * (1.0 - water), water};
  };
  const std::vector<SourState> states{
      {275.0, 9000.0, feed(0.002), true},
      {275.0, 9500.0, feed(0.03), true},
      {275.0, 9769.83, {0.2994, 0.0998, 0.499, 0.0998, 0.002}, false},
      {275.0, 9769.83, feed(0.03), false},
  };
  for (const SourState& s : states) {
    SCOPED_TRACE(std::to_string(s.t) + " K, " + std::to_string(s.p) + " kPa, water " +
                 std::to_string(s.z[kWater]));
    const FreeWaterModel model = modelAt(s.t, s.p, modelWater(s.t, s.p));
    const phase_judge::LnPhi liquid = [&model](const std::vector<Real>& w, int) {
      return model.lnPhi(w, 2);
    };
    const phase_judge::LnPhi vapour = [&model](const std::vector<Real>& w, int) {
      return model.lnPhi(w, 1);
    };
    std::vector<exports_test::VflashCall> calls;
    for (const exports_test::NamedRoute& route : exports_test::freeWaterNamedRoutes()) {
      SCOPED_TRACE(route.name);
      std::string printed;
      calls.push_back(flash(route, s.t, s.p, s.z, printed));
      const exports_test::VflashCall& c = calls.back();
      if (!s.vapour) {
        EXPECT_EQ(printed, "");
        one_footing_judge::expectSplitOnOneFooting(c, fluid(), s.z);
        continue;
      }
      EXPECT_EQ(printed, "");
      ASSERT_EQ(c.ierr, 0);
      ASSERT_GT(c.fv, 0.0);
      ASSERT_GT(c.fl, 0.0);
      ASSERT_GT(c.fw, 0.0);
      for (std::size_t i = 0; i <= kWater; ++i) {
        EXPECT_NEAR(c.fv * c.y[i] + c.fl * c.x[i] + c.fw * c.w[i], s.z[i], 1e-6) << i;
      }
      const exports_test::VflashCall& first = calls.front();
      EXPECT_NEAR(c.fv, first.fv, 1e-6);
      EXPECT_NEAR(c.fl, first.fl, 1e-6);
      EXPECT_NEAR(c.fw, first.fw, 1e-6);
      const std::vector<Real> y = dryFractions(c.y), x = dryFractions(c.x);
      const std::vector<Real> fv = model.lnPhi(y, 1), fl = model.lnPhi(x, 2);
      for (std::size_t i = 0; i < kWater; ++i) {
        EXPECT_NEAR(std::log(y[i]) + fv[i], std::log(x[i]) + fl[i], 1e-6L) << i;
      }
      phase_judge::TangentPlane vapours(vapour, x, {x, y}, liquid);
      EXPECT_GE(vapours.least().away, -phase_judge::kMissing) << "a vapour below the answer";
    }
    if (s.vapour) continue;

    const std::vector<Real> dry = dryFractions(s.z);
    EXPECT_LT(model.g(dry, 2), model.g(dry, 1)) << "the lone phase is the model's liquid";
    phase_judge::TangentPlane lone(liquid, dry, {dry});
    const phase_judge::Least second = lone.least();
    ASSERT_LT(second.away, -phase_judge::kMissing) << "a second liquid";
    const TwoLiquids two = splitTwoLiquids(model, dry, second.at);
    ASSERT_TRUE(two.converged);
    ASSERT_GT(two.share, 0.01L);
    ASSERT_LT(two.share, 0.99L);
    const Real g = two.share * model.g(two.first, 2) + (1.0L - two.share) * model.g(two.second, 2);
    EXPECT_LT(g, model.g(dry, 2) - 1e-7L) << "the two liquids below the lone liquid";
    phase_judge::TangentPlane vapours(vapour, two.first, {two.first, two.second}, liquid);
    EXPECT_GE(vapours.least().anywhere, -phase_judge::kMissing) << "a vapour below the liquids";
    phase_judge::TangentPlane liquids(liquid, two.first, {two.first, two.second});
    EXPECT_GE(liquids.least().away, -phase_judge::kMissing) << "a third liquid";
  }
}

}  // namespace free_water_sour_vapour_test

}  // namespace
