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
#include "outside_feeds.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace same_names {

using mixture_maps::MapSystem;
using pr_reference::Real;

struct Route {
  std::int32_t switch41, switch45;
};
const std::vector<Route> kRoutes{{2, 0}, {-1, 0}, {3, 0}, {1000, 0}, {0, 1}};

MapSystem acidGas() { return mixture_maps::mapSystem(fluid_systems::acidGas()); }
MapSystem injectionGas() { return mixture_maps::mapSystem(fluid_systems::injectionGas()); }
MapSystem carbonDioxideHexadecane() {
  return mixture_maps::mapSystem(fluid_systems::carbonDioxideHexadecane());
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
  const MapSystem methaneHexaneWater = mixture_maps::mapSystem(fluid_systems::methaneHexaneWater());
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

// The last component of S (its water) left out: the hydrocarbons' own system, whose pair
// coefficients are the first of S's packed ones.
MapSystem withoutWater(const MapSystem& s) {
  const std::size_t n = s.components.size() - 1;
  return {s.name + " without water",
          {s.components.begin(), s.components.end() - 1},
          {s.kij.begin(), s.kij.begin() + static_cast<std::ptrdiff_t>(n * (n - 1) / 2)},
          {}};
}

// What the hydrocarbon fluid of mole fractions X (water left out) is at T and P by its own
// pressure line on the tests' equation, followed down from P in steps of 2 % to a hundredth
// of it: a liquid where the first phase to appear is lighter than the fluid (a bubble point), a
// vapour where it is denser (a dew point) or where no phase appears (no saturation at T). A
// step over which the one-phase fluid's molar volume grows by more than a factor of 1.5 is
// bisected in ln P for a band narrower than the step (beside an azeotrope); where none splits
// down to 1e-10 of P and the volume still jumps, the fluid is a liquid above a saturation of no
// width of its own.
bool gasByItsOwnLine(const MapSystem& dry, double t, double p, const std::vector<Real>& x) {
  std::vector<Real> fluid(x.begin(), x.end() - 1);
  Real sum = 0.0L;
  for (const Real e : fluid) sum += e;
  for (Real& e : fluid) e /= sum;
  const auto at = [&](Real q) {
    return pr_reference::equilibrium(
        mixture_maps::equationOf(dry, {t, static_cast<double>(q), {}}), fluid);
  };
  // Whether the split E's first phase to appear, the lesser, is the denser (mass densities go
  // as M / Z at one T and P).
  const auto incipientDenser = [&](const pr_reference::Phases& e, Real lnvFluid, Real q,
                                   bool byVolume) {
    std::vector<Real> density;
    for (std::size_t k = 0; k < e.beta.size(); ++k) {
      Real m = 0.0L;
      for (std::size_t i = 0; i < dry.components.size(); ++i) {
        m += e.x[k][i] * dry.components[i].molecularWeight;
      }
      density.push_back(m / e.z[k]);
    }
    std::size_t incipient = e.beta[0] < e.beta[1] ? 0 : 1;
    if (byVolume) {
      // Well inside a band narrower than the step: the bulk is the phase nearer the fluid.
      const auto off = [&](std::size_t k) { return std::fabs(std::log(e.z[k] / q) - lnvFluid); };
      incipient = off(0) > off(1) ? 0 : 1;
    }
    return density[incipient] > density[1 - incipient];
  };
  Real above = p, lnvAbove = std::log(at(p).z[0] / p);
  for (Real q = p * 0.98L; q > p * 0.01L; q *= 0.98L) {
    pr_reference::Phases e = at(q);
    if (e.beta.size() < 2) {
      const Real lnv = std::log(e.z[0] / q);
      if (lnv - lnvAbove > std::log(1.5L)) {
        Real hi = above, lo = q, lnvHi = lnvAbove, lnvLo = lnv;
        while (std::log(hi / lo) > 1e-10L && e.beta.size() < 2) {
          const Real mid = std::sqrt(hi * lo);
          e = at(mid);
          if (e.beta.size() >= 2) {
            return incipientDenser(e, lnvHi, mid, std::min(e.beta[0], e.beta[1]) > 0.05L);
          }
          const Real lnvMid = std::log(e.z[0] / mid);
          if (lnvMid - lnvHi >= lnvLo - lnvMid) {
            lo = mid;
            lnvLo = lnvMid;
          } else {
            hi = mid;
            lnvHi = lnvMid;
          }
        }
        if (lnvLo - lnvHi > 0.05L) return false;
      }
      above = q;
      lnvAbove = lnv;
      continue;
    }
    return incipientDenser(e, lnvAbove, q, std::min(e.beta[0], e.beta[1]) > 0.05L);
  }
  return true;
}

// Dense fluids of one real root beside water, in sets with and without liquid-liquid K-values.
// Methane / carbon dioxide / hydrogen sulphide with 0.2 water at 240 K and 12,000-18,000 kPa
// (its hydrocarbons meet their dew point near 8100 kPa) and at 260 K and 24,000 kPa (no
// saturation at that temperature), the nine-component wet gas with 5 % water at 260 K (dew
// point near 15,600 kPa): each a gas, Z 0.41-0.80, that a set without liquid-liquid K-values
// refused as a second liquid (-110) on every checked route, as the set with them reported two
// liquids. Each is the vapour beside the aqueous liquid now, on every checked route of both sets.
// Methane / n-hexane / water at 380 K (bubble point near 13,500 kPa) and a carbon dioxide-rich oil
// with water at 340 K (bubble point near 14,700 kPa) are liquids above their bubble points and stay
// so: two liquids, refused without liquid-liquid K-values. So are carbon dioxide / ethane liquids
// beside their azeotrope with water (0.5 / 0.5 at 265 K and 4000 kPa, 0.85 / 0.15 at 280 K and
// 6200 kPa, Z 0.11 and 0.15), whose bubble and dew pressures lie so close that the line's steps
// passed over them: they were the vapour beside the water on every checked route of both sets.
TEST(SameNames, ADenseFluidBesideWaterIsNamedByItsOwnPressureLine) {
  testing_support::StopThrows stop;
  const MapSystem acidGasWater = mixture_maps::mapSystem(fluid_systems::acidGasWithWater());
  const MapSystem hexaneWater = mixture_maps::mapSystem(fluid_systems::methaneHexaneWater());
  // The injection gas's system without n-eicosane.
  const MapSystem oilWater = mixture_maps::mapSystem(fluid_systems::reordered(
      fluid_systems::injectionGas(), {0, 1, 2, 3, 5}, "CO2/C1/nC4/nC10/H2O"));
  const MapSystem wetGas = mixture_maps::wetGasSystem();
  const MapSystem azeotropeWater = mixture_maps::mapSystem(outside_feeds::carbonDioxideEthaneWater());
  struct Row {
    const MapSystem* system;
    mixture_maps::MapState state;
    bool gas;  // what its own pressure line says, checked below on the tests' equation
  };
  const std::vector<double> acid{0.6, 0.1, 0.1, 0.2};
  const std::vector<Row> rows{
      {&acidGasWater, {240.0, 12000.0, acid}, true},
      {&acidGasWater, {240.0, 18000.0, acid}, true},
      {&acidGasWater, {260.0, 24000.0, acid}, true},
      {&wetGas, {260.0, 18000.0, wetGasFeed(0.05)}, true},
      {&wetGas, {260.0, 30000.0, wetGasFeed(0.05)}, true},
      {&hexaneWater, {380.0, 20000.0, {0.3, 0.3, 0.4}}, false},
      {&oilWater, {340.0, 21000.0, {0.5667, 0.1279, 0.0244, 0.081, 0.2}}, false},
      {&azeotropeWater, {265.0, 4000.0, {0.49, 0.49, 0.02}}, false},
      {&azeotropeWater, {280.0, 6200.0, {0.833, 0.147, 0.02}}, false},
  };
  for (const Row& row : rows) {
    const MapSystem& sys = *row.system;
    const std::size_t water = sys.components.size() - 1;
    const pr_reference::PengRobinson eos = mixture_maps::equationOf(sys, row.state);
    const std::vector<Real> feed(row.state.z.begin(), row.state.z.end());
    // The tests' equation: the fluid beside an aqueous liquid, and what its own line says.
    const pr_reference::Phases truth = pr_reference::equilibrium(eos, feed);
    ASSERT_EQ(truth.beta.size(), 2U) << sys.name << " at " << row.state.t << " K";
    const std::size_t fluid = truth.x[0][water] < truth.x[1][water] ? 0 : 1;
    ASSERT_GT(truth.x[1 - fluid][water], 0.9L);
    ASSERT_EQ(gasByItsOwnLine(withoutWater(sys), row.state.t, row.state.p, truth.x[fluid]), row.gas)
        << sys.name << " at " << row.state.t << " K";
    for (const bool liquidLiquid : {true, false}) {
      for (const Route r : kRoutes) {
        const Named named{sys, row.state, liquidLiquid};
        SCOPED_TRACE(describe(named, r));
        const exports_test::VflashCall c = flashOn(sys, row.state, liquidLiquid, r);
        if (!row.gas && !liquidLiquid) {
          EXPECT_EQ(c.ierr, -110) << "two liquids";
          continue;
        }
        EXPECT_EQ(c.ierr, 0);
        if (c.ierr != 0) continue;
        const std::vector<phase_judge::Phase> phases = mixture_maps::answerPhases(c);
        EXPECT_EQ(phase_judge::judge(eos, feed, phases).faults(1e-6L), "")
            << phase_judge::describe(phases);
        if (!row.gas) {
          EXPECT_EQ(c.fv, 0.0) << "no vapour beside two liquids";
          continue;
        }
        // The fluid in the V words with its amount, the aqueous liquid in the L or W words.
        EXPECT_NEAR(c.fv, static_cast<double>(truth.beta[fluid]), 1e-6);
        EXPECT_LT(c.y[water], 0.5);
        EXPECT_GT(std::max(c.fl > 0.0 ? c.x[water] : 0.0, c.fw > 0.0 ? c.w[water] : 0.0), 0.9);
      }
    }
  }
}

}  // namespace same_names
}  // namespace
