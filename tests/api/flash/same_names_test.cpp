// One name for one phase on every checked route (VFLASH type 1): whichever flash answers a
// state, the phase in the V words, the L words and the W words is the same phase, judged an
// equilibrium by the tests' own equation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "routed_problem.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace same_names {

using mixture_maps::MapSystem;

struct Route {
  std::int32_t switch41, switch45;
};
const std::vector<Route> kRoutes{{2, 0}, {-1, 0}, {3, 0}, {1000, 0}, {0, 1}};

// n-Eicosane, which the fixtures do not carry: Tc, Pc, acentric factor and molecular weight of
// B. E. Poling, J. M. Prausnitz, J. P. O'Connell, The Properties of Gases and Liquids, 5th ed.
// (2001), appendix A; the rest n-decane's (the splits do not use it).
fixtures::ComponentSpec eicosane() {
  fixtures::ComponentSpec c = fixtures::publishedComponent("N-DECANE");
  c.name = "N-EICOSANE";
  c.libraryNumber = services::IMISS;
  c.molecularWeight = 282.556;
  c.normalBoilingPoint = 617.0;
  c.criticalTemperature = 768.0;
  c.criticalPressure = 1070.0;
  c.criticalVolume = 1.170;
  c.criticalCompressibility = 0.196;
  c.acentricFactor = 0.907;
  return c;
}

MapSystem acidGas() {
  return {"CH4/CO2/H2S",
          {fixtures::publishedComponent("METHANE"), fixtures::publishedComponent("CARBON DIOXIDE"),
           fixtures::publishedComponent("HYDROGEN SULFIDE")},
          {0.1, 0.083, 0.1},
          {}};
}

// Carbon dioxide, methane, n-butane, n-decane, n-eicosane and water: an injection gas beside
// an oil and water.
MapSystem injectionGas() {
  MapSystem s{
      "CO2/C1/nC4/nC10/nC20/H2O",
      {fixtures::publishedComponent("CARBON DIOXIDE"), fixtures::publishedComponent("METHANE"),
       fixtures::publishedComponent("N-BUTANE"), fixtures::publishedComponent("N-DECANE"),
       eicosane(), fixtures::publishedComponent("WATER")},
      {},
      {}};
  // k(i, j), j < i, in the components' order above.
  const double k[6][6] = {{0, 0, 0, 0, 0, 0},        {0.12, 0, 0, 0, 0, 0},
                          {0.13, 0, 0, 0, 0, 0},     {0, 0.1, 0, 0, 0, 0},
                          {0.115, 0.05, 0, 0, 0, 0}, {0.2, 0.5, 0.5, 0.5, 0.5, 0}};
  s.kij = mixture_maps::packedPairs(6, [&k](std::size_t i, std::size_t j) { return k[i][j]; });
  return s;
}

MapSystem carbonDioxideHexadecane() {
  return {"CO2/nC16",
          {fixtures::publishedComponent("CARBON DIOXIDE"), exports_test::hexadecane()},
          {0.1},
          {}};
}

exports_test::VflashCall flashOn(const MapSystem& s, const mixture_maps::MapState& st,
                                 bool liquidLiquid, Route r) {
  testing_support::TempDir dir;
  fixtures::buildProblem(dir.path(),
                         exports_test::routedProblem("names", s.components, s.kij, st.t, st.p, st.z,
                                                     {liquidLiquid, r.switch41, r.switch45}));
  exports_test::VflashCall c;
  if (exports_test::openThroughExport(dir, "names") != 0) return c;
  c = exports_test::vflash(1, st.t, st.p, st.z);
  PACLOS();
  return c;
}

// The wet gas's hydrocarbons in the proportions of a sweep's state, with the share WATER of
// water.
std::vector<double> wetGasFeed(double water) {
  std::vector<double> z{0.0546, 0.002934, 0.7124, 0.1187, 0.0621, 0.01963, 0.007116, 0.01463};
  double sum = 0.0;
  for (const double v : z) sum += v;
  for (double& v : z) v *= (1.0 - water) / sum;
  z.push_back(water);
  return z;
}

struct Named {
  MapSystem system;
  mixture_maps::MapState state;
  bool liquidLiquid;
};

std::string describe(const Named& s, Route r) {
  std::string text = s.system.name + (s.liquidLiquid ? " with" : " without") +
                     " liquid-liquid K-values, 41 = " + std::to_string(r.switch41) +
                     ", 45 = " + std::to_string(r.switch45) + ", T " + std::to_string(s.state.t) +
                     " K, P " + std::to_string(s.state.p) + " kPa, z";
  for (const double v : s.state.z) text += " " + std::to_string(v);
  return text;
}

// The largest difference of a mole fraction between X and Y.
double apart(const std::vector<double>& x, const std::vector<double>& y) {
  double d = 0.0;
  for (std::size_t i = 0; i < x.size() && i < y.size(); ++i)
    d = std::max(d, std::fabs(x[i] - y[i]));
  return d;
}

// Whether the answers A and B put the same phases in the same words: each word (vapour,
// liquid, second liquid or water) empty in both, or holding phases within 1e-3 of each other in
// amount and in every mole fraction (the routes converge their splits to different depths).
std::string namedAlike(const exports_test::VflashCall& a, const exports_test::VflashCall& b) {
  struct Word {
    const char* name;
    double fa, fb;
    const std::vector<double>&xa, &xb;
  };
  const Word words[] = {
      {"V", a.fv, b.fv, a.y, b.y}, {"L", a.fl, b.fl, a.x, b.x}, {"W", a.fw, b.fw, a.w, b.w}};
  std::string out;
  for (const Word& w : words) {
    if (!(w.fa > 0.0) && !(w.fb > 0.0)) continue;
    if (!(w.fa > 0.0) || !(w.fb > 0.0) || std::fabs(w.fa - w.fb) > 1e-3 ||
        apart(w.xa, w.xb) > 1e-3) {
      out += std::string(w.name) + " words " + std::to_string(w.fa) + " against " +
             std::to_string(w.fb) + "; ";
    }
  }
  return out;
}

// States whose phases the checked routes named differently under status 0: a gas of methane /
// carbon dioxide / hydrogen sulphide beside a liquid, a vapour on the
// three-phase and Gibbs flashes and a second liquid on the compare mode and the positive
// flash; a carbon dioxide-rich gas beside an oil and water that the compare mode called a
// liquid beside a second liquid. Every checked route names each phase alike, and each answer
// is the tests' equation's equilibrium.
TEST(SameNames, EveryCheckedRouteNamesAPhaseAlike) {
  testing_support::StopThrows stop;
  const std::vector<Named> states{
      {acidGas(), {237.5, 8000.0, {0.5, 0.2, 0.3}}, true},
      {injectionGas(),
       {404.646, 25036.19, {0.516, 0.1165, 0.02224, 0.07374, 0.03895, 0.2326}},
       true},
      {carbonDioxideHexadecane(), {310.0, 9000.0, {0.9, 0.1}}, true},
  };
  for (const Named& s : states) {
    const pr_reference::PengRobinson eos = mixture_maps::equationOf(s.system, s.state);
    std::vector<exports_test::VflashCall> answers;
    for (const Route r : kRoutes) {
      SCOPED_TRACE(describe(s, r));
      const exports_test::VflashCall c = flashOn(s.system, s.state, s.liquidLiquid, r);
      ASSERT_EQ(c.ierr, 0);
      const std::vector<phase_judge::Phase> phases = mixture_maps::answerPhases(c);
      EXPECT_EQ(phase_judge::judge(eos, {s.state.z.begin(), s.state.z.end()}, phases).faults(1e-6L),
                "")
          << phase_judge::describe(phases);
      if (!answers.empty()) {
        EXPECT_EQ(namedAlike(c, answers.front()), "")
            << "against 41 = " << kRoutes.front().switch41;
      }
      answers.push_back(c);
    }
  }
}

// A set without liquid-liquid K-values answers a carbon dioxide-rich gas beside an
// n-hexadecane liquid (310 K, 9000 kPa, the gas above its pseudo-critical temperature) as a
// vapour and a liquid, the answer the default flash gives and the tests' equation's
// equilibrium: every checked route refused it as a second liquid (-110). Where the stable state
// does hold two liquids (the wet gas's hydrocarbon liquid beside its vapour and water at 14,687.22
// kPa; methane / n-hexane / water at 275 K and 3500 kPa, a hydrocarbon liquid beside water) every
// checked route still refuses the state, -110.
TEST(SameNames, ADenseGasBesideALiquidIsTheVapourWithoutLiquidLiquidKValues) {
  testing_support::StopThrows stop;
  const MapSystem methaneHexaneWater{
      "C1/nC6/H2O",
      {fixtures::publishedComponent("METHANE"), fixtures::publishedComponent("N-HEXANE"),
       fixtures::publishedComponent("WATER")},
      {0.0, 0.5, 0.5},
      {}};
  struct Row {
    Named state;
    bool twoLiquids;  // the stable state holds two liquids
  };
  const std::vector<Row> rows{
      {{carbonDioxideHexadecane(), {310.0, 9000.0, {0.9, 0.1}}, false}, false},
      {{mixture_maps::wetGasSystem(), {252.664, 14687.22, wetGasFeed(0.007934)}, false}, true},
      {{methaneHexaneWater, {275.0, 3500.0, {0.06, 0.24, 0.70}}, false}, true},
  };
  for (const Row& row : rows) {
    const Named& s = row.state;
    const pr_reference::PengRobinson eos = mixture_maps::equationOf(s.system, s.state);
    const std::vector<pr_reference::Real> feed(s.state.z.begin(), s.state.z.end());
    // A gas and one liquid, by the tests' own equation.
    if (!row.twoLiquids) {
      ASSERT_EQ(pr_reference::equilibrium(eos, feed).beta.size(), 2U)
          << describe(s, kRoutes.front());
    }
    for (const Route r : kRoutes) {
      SCOPED_TRACE(describe(s, r));
      const exports_test::VflashCall c = flashOn(s.system, s.state, false, r);
      if (row.twoLiquids) {
        EXPECT_EQ(c.ierr, -110);
        continue;
      }
      ASSERT_EQ(c.ierr, 0);
      const std::vector<phase_judge::Phase> phases = mixture_maps::answerPhases(c);
      EXPECT_EQ(phase_judge::judge(eos, feed, phases).faults(1e-6L), "")
          << phase_judge::describe(phases);
      // The gas in the V words, the denser liquid in the L words.
      EXPECT_GT(c.fv, 0.5) << phase_judge::describe(phases);
      EXPECT_GT(c.fl, 0.0) << phase_judge::describe(phases);
      EXPECT_EQ(c.fw, 0.0) << phase_judge::describe(phases);
    }
  }
}

}  // namespace same_names
}  // namespace
