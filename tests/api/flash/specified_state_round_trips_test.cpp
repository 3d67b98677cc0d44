// Types 3 and 9 (P and H, P and S) through VFLASH as a host calls it, given the enthalpy or
// entropy that a fixed-state flash of the same route reported: each answers the temperature of
// that flash within the header's 1e-7 of T, beside what the single precision of the words
// accounts for. The natural-gas plant that decants free water, on every route of switch 41,
// over its vapour, hydrocarbon liquid and free water from 230 to 335 K and 1000 to 12,000 kPa;
// and the states of other systems whose reported value, of a fraction and a phase value each
// rounded the same way, names a state furthest from its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/gas_plant_variants.hpp"
#include "fixtures/problem_builder.hpp"
#include "outside_feeds.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

namespace specified_state_round_trips_test {

// A flash's enthalpy (ENTROPY false) or entropy as VFLASH reports it, and the rounding of the
// single-precision phase values it is made of.
double reported(const exports_test::VflashCall& c, bool entropy) {
  return entropy ? c.entropy() : c.enthalpy();
}

}  // namespace specified_state_round_trips_test

using namespace specified_state_round_trips_test;

// The reported value is made of single-precision phase values: the allowance beside 1e-7 of T
// is their rounding over the slope of the value with T (two fixed-state flashes 0.1 K apart),
// and the answer's own T, a single-precision word in degrees Fahrenheit. Every call answers.
TEST(SpecifiedStateRoundTrips, TypesThreeAndNineGiveBackTheTemperature) {
  testing_support::StopThrows stop;
  const std::vector<double>& z = fixtures::kGasPlantFeed;
  for (const std::int32_t switch41 : {0, 2, 3, -1, 1000}) {
    testing_support::TempDir dir;
    const fixtures::ProblemDescription d = fixtures::decantingGasPlant(switch41);
    fixtures::buildProblem(dir.path(), d);
    ASSERT_EQ(exports_test::openThroughExport(dir, d.name), 0);
    int trips = 0;
    for (double t = 230.0; t <= 336.0; t += 7.5) {
      for (double p = 1000.0; p <= 12000.0; p += 1000.0) {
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
    EXPECT_GT(trips, 300);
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

}  // namespace
