// The temperature of a given enthalpy or entropy (VFLASH types 3 and 9) and the flash to a vapour
// fraction (type 12) of the gas plant's components near the region where a water-rich second
// liquid forms, on every checked route and in the sets that decant free water. The enthalpy or
// entropy asked for is that of the type-1 flash at 300 K, a state the route answers: enthalpy
// and entropy rise with the temperature at a given pressure, so 300 K is the one answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/gas_plant_variants.hpp"
#include "fixtures/problem_builder.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace specified_state_regions {

constexpr std::int32_t kComponents = 10;
constexpr std::int32_t kFixedState = 1, kEnthalpyAtP = 3, kEntropyAtP = 9, kVapourFraction = 12;
constexpr double kTolerance = 1e-5;      // the header's tolerance of a specified state
constexpr double kGasConstant = 8314.0;  // J/(kmol K), as the export's enthalpy words count

// Nitrogen, carbon dioxide, hydrogen sulphide, methane to n-hexane, water: carbon dioxide with
// 3000 ppm water (near its critical point at 7000 kPa), and the plant's gas with 0.1 % water.
const std::vector<double> kCarbonDioxide{0.02, 0.957, 0.005, 0.015, 0.0, 0.0, 0.0, 0.0, 0.0, 0.003};
const std::vector<double> kPlantGas{0.010 * 0.999, 0.020 * 0.999, 0.005 * 0.999, 0.810 * 0.999,
                                    0.080 * 0.999, 0.040 * 0.999, 0.020 * 0.999, 0.010 * 0.999,
                                    0.005 * 0.999, 0.001};

struct Plant {
  std::string name;
  fixtures::ProblemDescription description;
};

// The plant's Peng-Robinson set (water kept in its liquid, no liquid-liquid K-values) on the
// checked routes: switch 41 at 2, 3, -1 and 1000, and switch 45.
std::vector<Plant> checkedRoutes() {
  std::vector<Plant> plants;
  for (const std::int32_t s41 : {2, 3, -1, 1000, 0}) {
    fixtures::ProblemDescription d = fixtures::naturalGasPlant();
    d.gdp[100 + 41 - 1] = s41;
    if (s41 == 0) d.gdp[100 + 45 - 1] = 1;
    plants.push_back({s41 == 0 ? "45 = 1" : "41 = " + std::to_string(s41), d});
  }
  return plants;
}

// The plant with free water decanted in its Peng-Robinson set (41 at 0 and 2), and the
// multiphase plant.
std::vector<Plant> freeWaterSets() {
  std::vector<Plant> plants;
  for (const std::int32_t s41 : {0, 2}) {
    fixtures::ProblemDescription d = fixtures::decantingGasPlant(s41);
    plants.push_back({"free water, 41 = " + std::to_string(s41), d});
  }
  plants.push_back({"multiphase plant", fixtures::multiphaseGasPlant()});
  return plants;
}

// Builds and opens each of PLANTS in a directory of its own, runs CALLS(plant) on it, and
// closes it.
template <class Calls>
void onEachPlant(const std::vector<Plant>& plants, Calls calls) {
  for (const Plant& plant : plants) {
    SCOPED_TRACE(plant.name);
    testing_support::TempDir dir;
    fixtures::buildProblem(dir.path(), plant.description);
    ASSERT_EQ(exports_test::openThroughExport(dir, plant.description.name), 0);
    calls(plant);
    PACLOS();
  }
}

exports_test::VflashCall vflash(std::int32_t type, const std::vector<double>& z, double t,
                                double kpa, double h = 0.0, double s = 0.0) {
  exports_test::VflashCall c;
  c.type = type;
  c.t = t;
  c.p = kpa * 1000.0;
  c.h = h;
  c.s = s;
  c.z = z;
  c.ncomp = kComponents;
  return c.run();
}

struct Search {
  const char* feed;
  const std::vector<double>* z;
  double kpa;
  std::vector<double> starts;  // K
};

// Each search of the table asks types 3 and 9 for the enthalpy and entropy of the type-1 flash at
// 300 K from every start, and expects 300 K back with the value met to the header's tolerance.
void expectTheStateAt300K(const std::vector<Plant>& plants, const std::vector<Search>& searches) {
  constexpr double kState = 300.0;
  onEachPlant(plants, [&](const Plant& plant) {
    for (const Search& search : searches) {
      const exports_test::VflashCall at = vflash(kFixedState, *search.z, kState, search.kpa);
      ASSERT_EQ(at.ierr, 0) << plant.name;
      for (const std::int32_t type : {kEnthalpyAtP, kEntropyAtP}) {
        const bool enthalpy = type == kEnthalpyAtP;
        const double asked = enthalpy ? at.enthalpy() : at.entropy();
        const double scale = std::max(std::fabs(asked), (enthalpy ? 50.0 : 1.0) * kGasConstant);
        for (const double start : search.starts) {
          SCOPED_TRACE(plant.name + ", " + search.feed + " at " + std::to_string(search.kpa) +
                       " kPa, type " + std::to_string(type) + " from " + std::to_string(start) +
                       " K");
          const exports_test::VflashCall c = vflash(type, *search.z, start, search.kpa,
                                                    enthalpy ? asked : 0.0, enthalpy ? 0.0 : asked);
          ASSERT_EQ(c.ierr, 0);
          EXPECT_NEAR(c.tOut / kState, 1.0, kTolerance);
          EXPECT_NEAR(enthalpy ? c.enthalpy() : c.entropy(), asked, kTolerance * scale);
        }
      }
    }
  });
}

// On the checked routes the searches passed through the region where the carbon dioxide's
// liquid beside its vapour drops a water-rich liquid (299.25 to 299.69 K at 7000 kPa), or the
// gas's three phases below 296 K at 5000 kPa, which a set without liquid-liquid K-values
// refuses: the carbon dioxide from 280 K, the gas from 320 K, -110 on every route, though the
// state asked for lies outside that region; the fixed-state search's bisection ended at its
// first refused trial (-101).
TEST(SpecifiedStateRegions, SearchesGoOnPastARegionTheRouteRefuses) {
  testing_support::StopThrows stop;
  expectTheStateAt300K(checkedRoutes(),
                       {{"carbon dioxide", &kCarbonDioxide, 7000.0, {280.0, 320.0}},
                        {"plant gas", &kPlantGas, 5000.0, {280.0, 320.0}}});
}

// An enthalpy that only states inside that region have (the carbon dioxide's between its
// enthalpies at 299.2 and 299.75 K, a quarter, half and three quarters of the way) is -110 on
// every checked route from every start, the refusal of the states that hold it: from 320 K (and
// on 41 = 3 from 280 and 290 K) the search ended beside the region on a state it answers, and
// the call said -101, no state found.
TEST(SpecifiedStateRegions, AValueOnlyTheRefusedRegionHoldsIsItsRefusal) {
  testing_support::StopThrows stop;
  constexpr std::int32_t kSecondLiquid = -110;
  constexpr double kKpa = 7000.0;
  onEachPlant(checkedRoutes(), [&](const Plant& plant) {
    const exports_test::VflashCall below = vflash(kFixedState, kCarbonDioxide, 299.2, kKpa);
    const exports_test::VflashCall above = vflash(kFixedState, kCarbonDioxide, 299.75, kKpa);
    ASSERT_EQ(below.ierr, 0) << plant.name;
    ASSERT_EQ(above.ierr, 0) << plant.name;
    ASSERT_EQ(vflash(kFixedState, kCarbonDioxide, 299.5, kKpa).ierr, kSecondLiquid) << plant.name;
    for (const double share : {0.25, 0.5, 0.75}) {
      const double h = below.enthalpy() + share * (above.enthalpy() - below.enthalpy());
      for (const double start : {280.0, 290.0, 300.0, 310.0, 320.0}) {
        SCOPED_TRACE(plant.name + ", " + std::to_string(share) + " of the way, from " +
                     std::to_string(start) + " K");
        EXPECT_EQ(vflash(kEnthalpyAtP, kCarbonDioxide, start, kKpa, h).ierr, kSecondLiquid);
      }
    }
  });
}

// In the sets that decant free water the search's own state was the answer of type 3: from
// 280 K the carbon dioxide's came back 300.000947 K, its enthalpy 5.6e-5 off the value asked
// for, where types 2, 8 and 9 are refined to 1e-5.
TEST(SpecifiedStateRegions, EnthalpySearchMeetsItsEnthalpyInTheFreeWaterSets) {
  testing_support::StopThrows stop;
  expectTheStateAt300K(freeWaterSets(), {{"carbon dioxide", &kCarbonDioxide, 7000.0, {280.0}},
                                         {"plant gas", &kPlantGas, 5000.0, {280.0, 320.0}}});
}

// A type-12 search of feed Z at KPA for the fraction VFRAC to TOL, started at 300 K: with the
// host's enthalpy limits LOWER and UPPER (IESTI 1) where LIMITS, else with the search's own.
struct Limits {
  double lower, upper;
};
exports_test::VflashCall fractionSearch(const std::vector<double>& z, double kpa, double vfrac,
                                        double tol, const Limits* limits) {
  exports_test::VflashCall c;
  c.type = kVapourFraction;
  c.t = 300.0;
  c.p = kpa * 1000.0;
  c.vfrac = vfrac;
  c.tol = tol;
  c.z = z;
  c.ncomp = kComponents;
  if (limits != nullptr) {
    c.iesti = 1;
    c.hmin = limits->lower;
    c.hmax = limits->upper;
  }
  return c.run();
}

// The search's answer C holds the fraction VFRAC to its TOL, and so does the type-1 flash of
// feed Z at the answer's temperature and KPA, to WITHIN.
void expectTheFractionThere(const exports_test::VflashCall& c, const std::vector<double>& z,
                            double kpa, double vfrac, double within) {
  EXPECT_NEAR(c.fv, vfrac, c.tol);
  const exports_test::VflashCall there = vflash(kFixedState, z, c.tOut, kpa);
  ASSERT_EQ(there.ierr, 0);
  EXPECT_NEAR(there.fv, vfrac, within);
}

// The vapour fraction of the type-1 flash at 300 K, with the limits from the bubble and dew
// points (IESTI 0): the gas's search met a trial refused for a second liquid and ended with
// -1010 on every checked route, although 300 K has the fraction. Its answer holds the fraction
// to TOL, and the type-1 flash at the answer's temperature has it too.
TEST(SpecifiedStateRegions, VapourFractionSearchAnswersPastARefusedTrial) {
  testing_support::StopThrows stop;
  onEachPlant(checkedRoutes(), [&](const Plant&) {
    const exports_test::VflashCall at = vflash(kFixedState, kPlantGas, 300.0, 5000.0);
    ASSERT_EQ(at.ierr, 0);
    const exports_test::VflashCall c = fractionSearch(kPlantGas, 5000.0, at.fv, 1e-6, nullptr);
    ASSERT_EQ(c.ierr, 0);
    // 1e-5 through the single precision of the answer's T.
    expectTheFractionThere(c, kPlantGas, 5000.0, at.fv, 1e-5);
  });
}

// The vapour fraction of the carbon dioxide at 7000 kPa with the host's limits (IESTI 1): the
// enthalpies of the type-1 flashes at 250 and 350 K.
exports_test::VflashCall fractionWithLimits(double vfrac, double tol) {
  const exports_test::VflashCall lower = vflash(kFixedState, kCarbonDioxide, 250.0, 7000.0);
  const exports_test::VflashCall upper = vflash(kFixedState, kCarbonDioxide, 350.0, 7000.0);
  EXPECT_EQ(lower.ierr, 0);
  EXPECT_EQ(upper.ierr, 0);
  const Limits limits{lower.enthalpy(), upper.enthalpy()};
  return fractionSearch(kCarbonDioxide, 7000.0, vfrac, tol, &limits);
}

// On the checked routes the carbon dioxide's vapour fraction is not monotone in the enthalpy:
// above the refused region (299.25 to 299.69 K) it falls by some 3e-6 before it rises to 1,
// and the fractions of the type-1 flashes at 300 and 300.15 K lie only in that dip. The search
// met a refused trial, and its bisection beside the region stepped over the dip: -110 on every
// checked route (-1001 on 41 = 1000), although the default route answers. The answer holds the
// fraction to TOL, and so does the type-1 flash at the answer's temperature.
TEST(SpecifiedStateRegions, VapourFractionSearchFindsTheFractionInADipBesideARefusedRegion) {
  testing_support::StopThrows stop;
  std::vector<Plant> plants = checkedRoutes();
  for (Plant& plant : freeWaterSets()) plants.push_back(std::move(plant));
  onEachPlant(plants, [&](const Plant& plant) {
    for (const double t : {300.0, 300.15}) {
      SCOPED_TRACE(plant.name + ", the fraction at " + std::to_string(t) + " K");
      const exports_test::VflashCall at = vflash(kFixedState, kCarbonDioxide, t, 7000.0);
      ASSERT_EQ(at.ierr, 0);
      const exports_test::VflashCall c = fractionWithLimits(at.fv, 1e-6);
      ASSERT_EQ(c.ierr, 0);
      expectTheFractionThere(c, kCarbonDioxide, 7000.0, at.fv, c.tol);
    }
  });
}

// A fraction that only states inside the refused region have: below the dip's floor by more than
// TOL (1e-7) and above every fraction below the region. The look inside the dip must not take
// its floor for it: the search is refused for the second liquid on every route (41 = 1000 said
// -1001: its enthalpy trial inside the region ended beside it on a state it answers). The
// type-1 flashes on either side of the region, every 0.05 K up to 301.5 K, show that no state
// the route answers has the fraction.
TEST(SpecifiedStateRegions, VapourFractionSearchRefusesAFractionOnlyTheRefusedRegionHolds) {
  testing_support::StopThrows stop;
  constexpr double kAsked = 0.9989923, kTol = 1e-7;
  onEachPlant(checkedRoutes(), [&](const Plant&) {
    const exports_test::VflashCall below = vflash(kFixedState, kCarbonDioxide, 299.25, 7000.0);
    ASSERT_EQ(below.ierr, 0);
    EXPECT_LT(below.fv, kAsked - kTol);
    for (double t = 299.7; t <= 301.5; t += 0.05) {
      const exports_test::VflashCall above = vflash(kFixedState, kCarbonDioxide, t, 7000.0);
      ASSERT_EQ(above.ierr, 0) << t;
      EXPECT_GT(above.fv, kAsked + kTol) << t;
    }
    const exports_test::VflashCall c = fractionWithLimits(kAsked, kTol);
    EXPECT_EQ(c.ierr, -110);
  });
}

// The plant's gas with 0.1 % water at 5000 kPa, the fraction of its type-1 flash at 300 K, with
// the host's limits from the default route's type-1 flashes at 250 and 350 K: the checked routes
// refuse the lower limit's state (three phases below 296 K), and the search, which had no trial
// to start from, was refused (-110), although the default route answers and 300 K has the
// fraction.
TEST(SpecifiedStateRegions, VapourFractionSearchStartsBesideALimitTheRouteRefuses) {
  testing_support::StopThrows stop;
  double lower = 0.0, upper = 0.0;
  {
    const fixtures::ProblemDescription d = fixtures::naturalGasPlant();
    testing_support::TempDir dir;
    fixtures::buildProblem(dir.path(), d);
    ASSERT_EQ(exports_test::openThroughExport(dir, d.name), 0);
    const exports_test::VflashCall at250 = vflash(kFixedState, kPlantGas, 250.0, 5000.0);
    const exports_test::VflashCall at350 = vflash(kFixedState, kPlantGas, 350.0, 5000.0);
    ASSERT_EQ(at250.ierr, 0);
    ASSERT_EQ(at350.ierr, 0);
    lower = at250.enthalpy();
    upper = at350.enthalpy();
    PACLOS();
  }
  onEachPlant(checkedRoutes(), [&](const Plant&) {
    EXPECT_NE(vflash(kFixedState, kPlantGas, 250.0, 5000.0).ierr, 0);
    const exports_test::VflashCall at = vflash(kFixedState, kPlantGas, 300.0, 5000.0);
    ASSERT_EQ(at.ierr, 0);
    const Limits limits{lower, upper};
    const exports_test::VflashCall c = fractionSearch(kPlantGas, 5000.0, at.fv, 1e-6, &limits);
    ASSERT_EQ(c.ierr, 0);
    expectTheFractionThere(c, kPlantGas, 5000.0, at.fv, c.tol);
  });
}

// The plant's gas with 0.1 % water and without water at 5000 kPa, a fraction at its dew point
// or within TOL of it (limits from the bubble and dew points): the answer holds no phase below
// the 1e-6 of the feed from which the fixed-state flash shows one. The search's trial at the dew
// point's enthalpy held a liquid of 7.2e-9 of the wet gas and 2e-10 of the dry one on 41 = 2
// and -1: the dew point has it incipient, not returned.
TEST(SpecifiedStateRegions, VapourFractionAnswerHoldsNoPhaseBelowTheFloor) {
  testing_support::StopThrows stop;
  const std::vector<double> dryGas = [] {
    std::vector<double> z = kPlantGas;
    z.back() = 0.0;
    return z;
  }();
  constexpr double kFloor = 1e-6;
  onEachPlant(checkedRoutes(), [&](const Plant& plant) {
    for (const std::vector<double>* z : {&kPlantGas, &dryGas}) {
      for (const double vfrac : {1.0, 0.9999995}) {
        SCOPED_TRACE(plant.name + (z == &dryGas ? ", dry gas" : ", wet gas") + ", fraction " +
                     std::to_string(vfrac));
        const exports_test::VflashCall c = fractionSearch(*z, 5000.0, vfrac, 1e-6, nullptr);
        ASSERT_EQ(c.ierr, 0);
        for (const double share : {c.fv, c.fl, c.fw}) {
          EXPECT_TRUE(share == 0.0 || share >= kFloor) << share;
        }
        expectTheFractionThere(c, *z, 5000.0, vfrac, c.tol);
      }
    }
  });
}

}  // namespace specified_state_regions
}  // namespace
