// Types 3 and 9 (P and H, P and S) through VFLASH as a host calls it, given the enthalpy or
// entropy that a fixed-state flash of the same route reported: each answers the temperature of
// that flash within the header's 1e-7 of T, beside what the single precision of the words
// accounts for. The natural-gas plant that decants free water, on every route of switch 41,
// over its vapour, hydrocarbon liquid and free water from 230 to 335 K and 1000 to 12,000 kPa;
// and the states of other systems whose reported value, of a fraction and a phase value each
// rounded the same way, names a state furthest from its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/gas_plant_variants.hpp"
#include "fixtures/problem_builder.hpp"
#include "outside_feeds.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/instrumented_turns.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

namespace specified_state_round_trips_test {

// A flash's enthalpy (ENTROPY false) or entropy as VFLASH reports it, and the rounding of the
// single-precision phase values it is made of.
double reported(const exports_test::VflashCall& c, bool entropy) {
  return entropy ? c.entropy() : c.enthalpy();
}

using pr_reference::Real;

// The entropy's reference state of the ideal gas: 1 degree Rankine and 101.325 kPa.
constexpr Real kEntropyReferenceTemperature = 5.0L / 9.0L;  // K
constexpr Real kEntropyReferencePressure = 101.325L;        // kPa
constexpr Real kGasConstant = 8.314471L;                    // kJ/(kmol K), as the equation's

// The tests' equation's molar enthalpy (kJ/kmol) or entropy (kJ/(kmol K)) of a liquid of
// fractions X of COMPONENTS (every pair coefficient 0) at T K and P kPa, a routed problem's:
// the ideal gas's from its heat capacities (exports_test::routedIdealGasEnthalpy), S = sum x_i
// integral(Cp_i / T) from the reference - R sum x_i ln x_i - R ln(P / P_ref), plus the
// equation's departure on the liquid's root.
Real liquidValue(const std::vector<fixtures::ComponentSpec>& components, const std::vector<Real>& x,
                 bool entropy, Real t, Real p) {
  std::vector<pr_reference::Component> c;
  for (const fixtures::ComponentSpec& e : components) {
    c.push_back({e.criticalTemperature, e.criticalPressure, e.acentricFactor});
  }
  const pr_reference::PengRobinson eos(c, {}, static_cast<double>(t), static_cast<double>(p));
  constexpr int kLiquidRoot = 2;
  const Real tr = kEntropyReferenceTemperature;
  Real ideal = 0.0L;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (!(x[i] > 0.0L)) continue;
    // H = c_1 T + c_2 T^2, integral(Cp / T) = c_1 ln(T / Tr) + 2 c_2 (T - Tr).
    const std::vector<double> k = exports_test::routedIdealGasEnthalpy(i);
    const Real own =
        entropy ? k[1] * std::log(t / tr) + 2.0L * k[2] * (t - tr) : k[1] * t + k[2] * t * t;
    ideal += x[i] * (entropy ? own - kGasConstant * std::log(x[i]) : own);
  }
  if (!entropy) return ideal + eos.residualEnthalpy(x, kLiquidRoot);
  return ideal - kGasConstant * std::log(p / kEntropyReferencePressure) +
         eos.residualEntropy(x, kLiquidRoot);
}

// The temperature at P where that liquid has the enthalpy or entropy VALUE: secant steps from T0.
Real liquidTemperatureOf(const std::vector<fixtures::ComponentSpec>& components,
                         const std::vector<Real>& x, bool entropy, Real value, Real t0, Real p) {
  Real ta = t0, fa = liquidValue(components, x, entropy, ta, p) - value;
  Real tb = t0 * (1.0L + 1e-6L), fb = liquidValue(components, x, entropy, tb, p) - value;
  for (int k = 0; k < 40 && fb != fa && std::fabs(tb - ta) > 1e-15L * tb; ++k) {
    const Real tc = tb - fb * (tb - ta) / (fb - fa);
    ta = tb, fa = fb;
    tb = tc, fb = liquidValue(components, x, entropy, tb, p) - value;
  }
  return tb;
}

}  // namespace specified_state_round_trips_test

using namespace specified_state_round_trips_test;

// The reported value is made of single-precision phase values: the allowance beside 1e-7 of T
// is their rounding over the slope of the value with T (two fixed-state flashes 0.1 K apart),
// and the answer's own T, a single-precision word in degrees Fahrenheit. Every call answers.
TEST(SpecifiedStateRoundTrips, TypesThreeAndNineGiveBackTheTemperature) {
  testing_support::StopThrows stop;
  const std::vector<double>& z = fixtures::kGasPlantFeed;
  // Under the sanitizers, where each search costs several times as much, each route runs every
  // third state of the map, the routes taking the thirds in turn.
  constexpr std::size_t kThirds = 3;
  const int leastTrips = testing_support::kInstrumented ? 100 : 300;
  const std::int32_t switches[] = {0, 2, 3, -1, 1000};
  for (std::size_t ri = 0; ri < std::size(switches); ++ri) {
    const std::int32_t switch41 = switches[ri];
    testing_support::TempDir dir;
    const fixtures::ProblemDescription d = fixtures::decantingGasPlant(switch41);
    fixtures::buildProblem(dir.path(), d);
    ASSERT_EQ(exports_test::openThroughExport(dir, d.name), 0);
    int trips = 0;
    for (int a = 0; a <= 14; ++a) {
      for (int b = 0; b < 12; ++b) {
        if (!testing_support::takesTurn(static_cast<std::size_t>(a + b), kThirds, ri,
                                        std::size(switches))) {
          continue;
        }
        const double t = 230.0 + 7.5 * a, p = 1000.0 + 1000.0 * b;
        const exports_test::VflashCall base = exports_test::vflash(1, t, p, z);
        if (base.ierr != 0) continue;
        const exports_test::VflashCall up = exports_test::vflash(1, t + 0.05, p, z);
        const exports_test::VflashCall down = exports_test::vflash(1, t - 0.05, p, z);
        for (const bool entropy : {false, true}) {
          SCOPED_TRACE("41 = " + std::to_string(switch41) + ", type " + (entropy ? "9" : "3") +
                       " at " + std::to_string(t) + " K, " + std::to_string(p) + " kPa");
          exports_test::VflashCall c;
          c.type = entropy ? 9 : 3;
          c.t = t + 5.0;
          c.p = p * 1000.0;
          c.h = base.enthalpy();
          c.s = base.entropy();
          c.z = z;
          c.ncomp = static_cast<std::int32_t>(z.size());
          c.run();
          ASSERT_EQ(c.ierr, 0);
          ++trips;
          const double slope = std::fabs(reported(up, entropy) - reported(down, entropy)) / 0.1;
          ASSERT_GT(slope, 0.0);
          const double fahrenheit = std::fabs(t * 1.8 - 459.67);
          const double allowed = 1e-7 * t + exports_test::reportedRounding(base, entropy) / slope +
                                 exports_test::kWordPrecision * fahrenheit / 1.8;
          EXPECT_NEAR(c.tOut, t, allowed) << "off by " << std::fabs(c.tOut - t) / t << " of T";
        }
      }
    }
    EXPECT_GT(trips, leastTrips);
    PACLOS();
  }
}

// Two phases, and a gas beside free water, whose value a host copies from the answer names a
// state 2.1e-7 to 2.75e-7 of T from it: the vapour's fraction and its value times that fraction
// each rounded by most of half a place the same way. Each search answers the state the value
// names (within 2e-8 of it here), and so lies beside the base state by that rounding: a
// search that stopped short of it, or an allowance that counts the value as one word, misses.
TEST(SpecifiedStateRoundTrips, ValuesRoundedMostNameTheirOwnState) {
  testing_support::StopThrows stop;
  struct Row {
    const char* what;
    const fluid_systems::FluidSystem& system;
    bool freeWater;
    double t, p;  // K, kPa
    std::vector<double> z;
  };
  const Row rows[] = {
      {"acid gas, 1 % liquid",
       outside_feeds::acidGasWater(),
       false,
       285.0,
       1500.0,
       {0.198, 0.693, 0.099, 0.01}},
      {"acid gas beside free water", outside_feeds::acidGasWater(), true, 305.0, 3000.0,
       outside_feeds::acidGasWaterFeed()},
      {"heavy oil with nitrogen",
       outside_feeds::heavyOilNitrogen(),
       false,
       300.0,
       5000.0,
       {0.35, 0.2, 0.05, 0.17, 0.13, 0.1}},
      {"rich gas condensate", outside_feeds::richGasCondensate(), false, 400.0, 6000.0,
       outside_feeds::richGasCondensateFeed()},
  };
  for (const Row& row : rows) {
    for (const std::int32_t switch41 : {2, 1000}) {
      testing_support::TempDir dir;
      fixtures::ProblemDescription d =
          exports_test::routedProblem("rounded", row.system.components, row.system.kij, row.t,
                                      row.p, row.z, {false, switch41, 0});
      if (row.freeWater) {
        exports_test::decantFreeWater(d, static_cast<std::int32_t>(row.z.size()));
      }
      fixtures::buildProblem(dir.path(), d);
      ASSERT_EQ(exports_test::openThroughExport(dir, "rounded"), 0);
      const exports_test::VflashCall base = exports_test::vflash(1, row.t, row.p, row.z);
      const exports_test::VflashCall beside =
          exports_test::vflash(1, base.tOut * (1.0 + 1e-5), row.p, row.z);
      ASSERT_EQ(base.ierr, 0) << row.what;
      ASSERT_EQ(beside.ierr, 0) << row.what;
      for (const bool entropy : {false, true}) {
        SCOPED_TRACE(std::string(row.what) + ", 41 = " + std::to_string(switch41) + ", type " +
                     (entropy ? "9" : "3"));
        exports_test::VflashCall c;
        c.type = entropy ? 9 : 3;
        c.t = base.tOut * 0.97;
        c.p = row.p * 1000.0;
        c.h = base.enthalpy();
        c.s = base.entropy();
        c.z = row.z;
        c.ncomp = static_cast<std::int32_t>(row.z.size());
        c.run();
        ASSERT_EQ(c.ierr, 0);
        EXPECT_NEAR(c.tOut, base.tOut, exports_test::searchedStateAllowance(base, beside, entropy))
            << "off by " << c.tOut / base.tOut - 1.0 << " of T";
      }
      PACLOS();
    }
  }
}

// Cold liquids (liquefied natural gas: nitrogen, methane, ethane, propane, every pair
// coefficient 0; and methane, ethane, propane) at 86 to 112 K, where the temperature's word, in
// degrees Fahrenheit, steps by 1.7e-5 K, 1.5e-7 to 2e-7 of T: each search returns, within 1e-7,
// the temperature where the tests' own equation has the value given (the enthalpy or entropy of
// a fixed-state flash), from a start on either side. A search that stood within 5e-8 of T of
// that state came back a word up to 1.125e-7 away (type 9 at 87.3 K, 3000 kPa), and one that
// met the enthalpy's single-precision word, not the value given, up to 1.127e-7 away (type 3 at
// 92.5 K, 600 kPa).
TEST(SpecifiedStateRoundTrips, ColdLiquidsWithinTheTemperaturesWord) {
  testing_support::StopThrows stop;
  const std::vector<fixtures::ComponentSpec> components =
      fluid_systems::published({"NITROGEN", "METHANE", "ETHANE", "PROPANE"});
  const std::vector<double> kij(components.size() * (components.size() - 1) / 2, 0.0);
  for (const std::vector<double>& z :
       std::vector<std::vector<double>>{{0.05, 0.9, 0.04, 0.01}, {0.0, 0.6, 0.3, 0.1}}) {
    std::vector<Real> x;  // the fractions the flash takes: single-precision amounts, normalised
    Real sum = 0.0L;
    for (const double v : z) sum += static_cast<float>(v);
    for (const double v : z) x.push_back(static_cast<float>(v) / sum);
    testing_support::TempDir dir;
    const fixtures::ProblemDescription d =
        exports_test::routedProblem("cold", components, kij, 100.0, 1000.0, z, {false, 2, 0});
    fixtures::buildProblem(dir.path(), d);
    ASSERT_EQ(exports_test::openThroughExport(dir, "cold"), 0);
    int liquids = 0;
    for (double t = 86.0; t <= 112.0; t += 1.3) {
      for (const double p : {150.0, 600.0, 1200.0, 3000.0}) {
        const exports_test::VflashCall base = exports_test::vflash(1, t, p, z);
        ASSERT_EQ(base.ierr, 0);
        if (base.fl != 1.0) continue;
        ++liquids;
        for (const bool entropy : {false, true}) {
          const double given = entropy ? base.entropy() : base.enthalpy();
          const Real named = liquidTemperatureOf(components, x, entropy, given / 1000.0L, base.tOut,
                                                 base.pOut / 1000.0);
          for (const double start : {0.97, 1.03}) {
            SCOPED_TRACE("type " + std::string(entropy ? "9" : "3") + " at " + std::to_string(t) +
                         " K, " + std::to_string(p) + " kPa from " + std::to_string(start) + " T");
            exports_test::VflashCall c;
            c.type = entropy ? 9 : 3;
            c.t = base.tOut * start;
            c.p = p * 1000.0;
            c.h = given;
            c.s = given;
            c.z = z;
            c.ncomp = static_cast<std::int32_t>(z.size());
            c.run();
            ASSERT_EQ(c.ierr, 0);
            EXPECT_NEAR(c.tOut / static_cast<double>(named), 1.0, 1e-7);
          }
        }
      }
    }
    EXPECT_GT(liquids, 60);
    PACLOS();
  }
}

}  // namespace
