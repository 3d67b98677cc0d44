// A heavy oil with 1 % water (outside_feeds::heavyOilWater) in a set that decants free water,
// split into a vapour and a liquid across water's critical temperature (647.1 K), on every
// free-water route. From some 642 K the set's solubility of water in the hydrocarbon liquid
// reaches 1, and water's vapour pressure lies far above P: no free water can stand, and the
// vapour and the liquid share the feed's water at the model's water K-value. Every route
// refused those states (-101) from 644 K up to where the liquid vanishes (some 686 K at
// 3000 kPa), and about the hydrocarbons' critical point at 6238.69 kPa, while answering the
// split at 640 K.
//
// Where the dry oil is one phase at P on the equation, the model's vapour (at the hydrocarbons'
// partial pressure) and its liquid of that one dense fluid differ only by the water and pressure
// each takes: beside its lone phase a trial of the other kind and nearly its composition lay
// just below the plane, no split of the two converged, and every route refused the state (-101)
// in a band of the oil's one-liquid region at 12,411.66 kPa (520-522.5 K, between states
// answered one liquid), at the oil's critical point (680.744 K, 6238.69 kPa), and likewise a hydrotreater's
// effluent at 23,444.6 kPa (531-531.5 K, between the split on one footing and the lone vapour).
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "free_water_opened.hpp"
#include "mixture_maps_support.hpp"
#include "one_footing_judge.hpp"
#include "outside_feeds_more.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/free_water_model.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace free_water_hot_oil_test {

using pr_reference::Real;

constexpr std::size_t kWater = 5;  // 0-based

// How the answer of a state is judged: the model's own split, or, beside the hydrocarbons'
// critical point where the model holds no split that stands, the dry feed's split at P on one
// footing (one_footing_judge.hpp).
enum class Held { ModelSplit, OneFooting };
struct HotState {
  double t, p;  // K, kPa
  Held held;
};

// Every free-water route answers each state with status 0 and no line, a vapour and a liquid
// and no free water, each component in balance to 1e-6 of the feed, the routes alike within
// 1e-6, and the water-free vapour and liquid at equal fugacity on the model's basis (the vapour
// at the hydrocarbons' partial pressure, the liquid at P, each diluted by the water it holds),
// to the 1e-6 the single-precision words allow; beside the critical point the dry feed's split
// at P. 640 K lies below the band and was answered.
TEST(FreeWaterHotOil, EveryRouteSplitsTheOilWhereNoFreeWaterStands) {
  testing_support::StopThrows stop;
  std::vector<HotState> states{
      {640.0, 3000.0, Held::ModelSplit},    {644.0, 3000.0, Held::ModelSplit},
      {664.0, 3000.0, Held::ModelSplit},    {684.0, 3000.0, Held::ModelSplit},
      {650.0, 1401.05, Held::ModelSplit},   {677.34, 6238.69, Held::OneFooting},
      {680.744, 6082.7, Held::OneFooting}};
  // Under the sanitizers one state beside the water's critical temperature, one above it.
  if (testing_support::kInstrumented) states = {states[1], states[6]};
  const fluid_systems::FluidSystem& fluid = outside_feeds::heavyOilWater();
  const std::vector<double>& z = outside_feeds::heavyOilWaterFeed();
  const auto routes = exports_test::freeWaterNamedRoutes();
  std::vector<std::vector<exports_test::VflashCall>> got;
  ::testing::internal::CaptureStdout();
  for (const exports_test::NamedRoute& r : routes) {
    const free_water_opened::Opened route(r, fluid, states[0].t, states[0].p, z, "fwhot");
    EXPECT_TRUE(route.opened()) << r.name;
    got.emplace_back();
    for (const HotState& s : states) got.back().push_back(exports_test::vflash(1, s.t, s.p, z));
  }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "no route prints a line";
  const free_water_model::DryHydrocarbons dry =
      free_water_model::dryHydrocarbons(fluid.components, fluid.kij, kWater);
  for (std::size_t k = 0; k < states.size(); ++k) {
    const HotState& s = states[k];
    SCOPED_TRACE(std::to_string(s.t) + " K " + std::to_string(s.p) + " kPa");
    for (std::size_t r = 0; r < routes.size(); ++r) {
      const exports_test::VflashCall& c = got[r][k];
      SCOPED_TRACE(routes[r].name);
      ASSERT_EQ(c.ierr, 0);
      EXPECT_EQ(c.fw, 0.0) << "no free water stands";
      ASSERT_GT(c.fv, 0.0);
      ASSERT_GT(c.fl, 0.0);
      EXPECT_NEAR(c.fv, got[0][k].fv, 1e-6);
      if (s.held == Held::OneFooting) {
        one_footing_judge::expectSplitOnOneFooting(c, fluid, z);
        continue;
      }
      for (std::size_t i = 0; i <= kWater; ++i) {
        EXPECT_NEAR(c.fv * c.y[i] + c.fl * c.x[i], z[i], 1e-6) << i;
      }
      const std::vector<Real> y = one_footing_judge::dryOf(c.y, kWater),
                              x = one_footing_judge::dryOf(c.x, kWater);
      const free_water_model::FreeWaterModel model(dry, s.t, s.p, c.y[kWater], c.x[kWater]);
      const std::vector<Real> fv = model.lnF(y, free_water_model::kVapour),
                              fl = model.lnF(x, free_water_model::kLiquid);
      ASSERT_EQ(fv.size(), kWater);
      ASSERT_EQ(fl.size(), kWater);
      for (std::size_t i = 0; i < kWater; ++i) EXPECT_NEAR(fv[i], fl[i], 1e-6L) << i;
    }
  }
}

// An isobar of a fluid where its dry feed is one phase at P, T rising.
struct OneFluidLine {
  const char* name;
  const fluid_systems::FluidSystem& fluid;
  std::vector<double> z;
  double p;  // kPa
  std::vector<double> temperatures;
};

std::vector<OneFluidLine> oneFluidLines() {
  const fluid_systems::FluidSystem& oil = outside_feeds::heavyOilWater();
  const std::vector<double>& z = outside_feeds::heavyOilWaterFeed();
  // 519.75 and 522.75 K, 531.75 K were answered before; the states between were refused.
  std::vector<OneFluidLine> lines{
      {"oil", oil, z, 12411.66, {519.75, 520.0, 521.25, 522.5, 522.75}},
      {"oil at its critical point", oil, z, 6238.69, {680.744}},
      {"effluent",
       outside_feeds::hydrotreaterEffluent(),
       {0.665, 0.0285, 0.076, 0.038, 0.095, 0.05},
       23444.6,
       {531.0, 531.075, 531.5, 531.75}}};
  // Under the sanitizers one refused state of each line.
  if (testing_support::kInstrumented) {
    for (OneFluidLine& l : lines) l.temperatures = {l.temperatures[l.temperatures.size() / 2]};
  }
  return lines;
}

// The mole fractions of Z, normalised, as the tests' equation takes them.
std::vector<Real> normalised(const std::vector<double>& z, std::size_t n) {
  Real sum = 0.0L;
  for (std::size_t i = 0; i < n; ++i) sum += z[i];
  std::vector<Real> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(z[i] / sum);
  return out;
}

// Whether the dry feed of LINE is one phase at T on the tests' equation: no trial lies below its
// tangent plane, on either root.
bool dryFeedIsOnePhase(const OneFluidLine& line, double t) {
  const std::size_t w = line.z.size() - 1;
  const free_water_model::DryHydrocarbons dry =
      free_water_model::dryHydrocarbons(line.fluid.components, line.fluid.kij, w);
  const free_water_model::FreeWaterModel equation(dry, t, line.p, 0.0L, 0.0L);
  const std::vector<Real> zd = normalised(line.z, w);
  phase_judge::TangentPlane plane(equation.asKind(free_water_model::kVapour), zd, {zd},
                                  equation.asKind(free_water_model::kLiquid));
  return plane.least().anywhere > -1e-9L;
}

// Every free-water route answers each state with status 0 and no line: the feed as one phase
// holding all its water, no free water, named by the single-phase rule at its own composition
// (the tests' equation with the water), the routes alike within 1e-6, and H and S rising
// along each isobar.
TEST(FreeWaterHotOil, EveryRouteAnswersTheOneFluidWhereItsDryFeedIsOnePhase) {
  testing_support::StopThrows stop;
  const std::vector<OneFluidLine> lines = oneFluidLines();
  const auto routes = exports_test::freeWaterNamedRoutes();
  for (const OneFluidLine& line : lines) {
    SCOPED_TRACE(std::string(line.name) + " at " + std::to_string(line.p) + " kPa");
    const std::size_t w = line.z.size() - 1;
    const free_water_model::DryHydrocarbons wet =
        free_water_model::dryHydrocarbons(line.fluid.components, line.fluid.kij, w + 1);
    const std::vector<Real> feed = normalised(line.z, w + 1);
    for (const double t : line.temperatures) EXPECT_TRUE(dryFeedIsOnePhase(line, t)) << t << " K";
    std::vector<std::vector<exports_test::VflashCall>> got;
    ::testing::internal::CaptureStdout();
    for (const exports_test::NamedRoute& r : routes) {
      const free_water_opened::Opened route(r, line.fluid, line.temperatures[0], line.p, line.z,
                                            "fwfluid");
      EXPECT_TRUE(route.opened()) << r.name;
      got.emplace_back();
      for (const double t : line.temperatures) {
        got.back().push_back(exports_test::vflash(1, t, line.p, line.z));
      }
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "no route prints a line";
    for (std::size_t k = 0; k < line.temperatures.size(); ++k) {
      const double t = line.temperatures[k];
      SCOPED_TRACE(std::to_string(t) + " K");
      const pr_reference::PengRobinson eos(wet.components, wet.kij, t, line.p);
      const bool vapour = mixture_maps::vapourByTheRule(eos, feed);
      for (std::size_t r = 0; r < routes.size(); ++r) {
        const exports_test::VflashCall& c = got[r][k];
        SCOPED_TRACE(routes[r].name);
        ASSERT_EQ(c.ierr, 0);
        EXPECT_EQ(c.fw, 0.0) << "the feed's water saturates no phase";
        EXPECT_NEAR(vapour ? c.fv : c.fl, 1.0, 1e-6) << "named by the single-phase rule";
        EXPECT_EQ(vapour ? c.fl : c.fv, 0.0);
        const std::vector<double>& phase = vapour ? c.y : c.x;
        for (std::size_t i = 0; i <= w; ++i) EXPECT_NEAR(phase[i], feed[i], 1e-6) << i;
        const exports_test::VflashCall& first = got[0][k];
        EXPECT_NEAR(c.enthalpy(), first.enthalpy(), 1e-6 * std::fabs(first.enthalpy()));
        EXPECT_NEAR(c.entropy(), first.entropy(), 1e-6 * std::fabs(first.entropy()));
        if (k == 0) continue;
        EXPECT_GT(c.enthalpy(), got[r][k - 1].enthalpy());
        EXPECT_GT(c.entropy(), got[r][k - 1].entropy());
      }
    }
  }
}

}  // namespace free_water_hot_oil_test
}  // namespace
