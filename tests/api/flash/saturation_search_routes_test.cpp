// Dew and bubble points and the flash to a vapour fraction, searched through VFLASH on the
// routes that switch 41 selects in sets whose liquid-liquid K-values are their equation's, held
// to the boundary of the tests' own equation (support/peng_robinson_reference.hpp): the varied
// temperature or pressure where the equation's stable state gains or loses a phase
// (search_systems::phaseBoundary). The searches' trial flashes on the positive flash and on the
// three-phase flash stopped inside the two-phase region (refused -101, or -251 for a vapour
// fraction whose dew-point limit failed) or short of the boundary.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "routed_problem.hpp"
#include "search_systems.hpp"
#include "support/fluid_systems.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

using search_systems::componentsOf;
using search_systems::kMethaneCarbonDioxideHeptaneWater;
using search_systems::SearchSystem;

const SearchSystem kEthaneHeptaneWater =
    search_systems::searchSystem(fluid_systems::ethaneHeptaneWater());
const SearchSystem kMethaneHexaneWater =
    search_systems::searchSystem(fluid_systems::methaneHexaneWater());
const SearchSystem kEthaneCarbonDioxideHexane =
    search_systems::searchSystem(fluid_systems::ethaneCarbonDioxideHexane());
const SearchSystem kIsopentaneNonaneWater{
    "iC5/nC9/H2O", {"ISOPENTANE", "N-NONANE", "WATER"}, {0.0, 0.5, 0.5}};

constexpr std::int32_t kDewAtT = 4, kDewAtP = 5, kBubbleAtT = 6, kBubbleAtP = 7,
                       kVapourFraction = 12;

// One search: the system and its equation, switch 41, the flash type at T and P (the start of
// the varied variable, the given one held), the feed, the bracket [LO, HI] of the varied
// variable that holds the boundary (unused by the flash to a vapour fraction of 0.5), switch
// 45, whether the set has liquid-liquid K-values, and how near the boundary the search ends.
struct SearchRow {
  const SearchSystem* system;
  fixtures::CubicForm form;
  std::int32_t switch41;
  std::int32_t type;
  double t, p;
  std::vector<double> z;
  double lo, hi;
  std::int32_t switch45 = 0;
  bool liquidLiquid = true;
  double within = 1e-5;
};

// Whether ROW's search finds the pressure at its temperature.
bool findsPressure(const SearchRow& row) { return row.type == kDewAtT || row.type == kBubbleAtT; }

// The equation's boundary in the row's bracket (search_systems::phaseBoundary), to 1e-11 of
// the varied variable. Fails the test when the bracket holds no change.
double referenceBoundary(const SearchRow& row) {
  return search_systems::phaseBoundary(*row.system, row.form, row.z, findsPressure(row), row.t,
                                       row.p, row.lo, row.hi, 1e-11);
}

// The search of ROW through VFLASH in a freshly opened problem of its system and route.
exports_test::VflashCall searched(const SearchRow& row) {
  testing_support::TempDir dir;
  exports_test::VflashCall c;
  if (!search_systems::openedSearchProblem(dir, *row.system, row.form, row.liquidLiquid,
                                           {row.switch41, row.switch45}, row.t, row.p, row.z)) {
    return c;
  }
  c.type = row.type;
  c.t = row.t;
  c.p = row.p * 1000.0;
  c.z = row.z;
  c.ncomp = static_cast<std::int32_t>(row.z.size());
  c.vfrac = 0.5;
  c.run();
  PACLOS();
  return c;
}

std::string describe(const SearchRow& row) {
  return std::string(row.system->name) +
         (row.form == fixtures::CubicForm::PengRobinson ? " PR" : " SRK") +
         (row.liquidLiquid ? "" : " without liquid-liquid K-values") + ", 41 = " + std::to_string(row.switch41) + ", 45 = " + std::to_string(row.switch45) +
         ", type " + std::to_string(row.type) + " from " + std::to_string(row.t) + " K, " +
         std::to_string(row.p) + " kPa";
}

double found(const SearchRow& row, const exports_test::VflashCall& c) {
  return findsPressure(row) ? c.pOut / 1000.0 : c.tOut;
}

// Dew points of sets whose first condensate is water-rich or a second liquid: on the positive
// flash the search stopped 1.35 K inside the two-phase region (ethane / n-heptane / water at
// 500 kPa: 391.000 K for 392.351 K) and was refused; on the three-phase flash it stopped short
// (0.18757 kPa for 0.186658 at 250 K, refused; methane / n-hexane / water at 300 K: 7.518268 kPa
// for 7.519143, answered 1.2e-4 off). Each ends all gas on the equation's boundary: carried
// onto it from the search's own point (within 1e-7), and within the searches' own tolerance of
// where the default route's search ends, which keeps that point.
TEST(SaturationSearchRoutes, DewPointsLieOnTheBoundaryOnEveryRoute) {
  testing_support::StopThrows stop;
  using fixtures::CubicForm;
  const std::vector<SearchRow> rows = {
      {&kEthaneHeptaneWater,
       CubicForm::PengRobinson,
       1000,
       kDewAtP,
       350.0,
       500.0,
       {0.375, 0.25, 0.375},
       392.2,
       392.5},
      {&kEthaneHeptaneWater,
       CubicForm::PengRobinson,
       2,
       kDewAtT,
       250.0,
       2000.0,
       {0.5, 0.125, 0.375},
       0.1865,
       0.1868},
      {&kMethaneHexaneWater,
       CubicForm::PengRobinson,
       2,
       kDewAtT,
       300.0,
       1000.0,
       {0.3, 0.3, 0.4},
       7.51,
       7.53},
      {&kMethaneCarbonDioxideHeptaneWater,
       CubicForm::PengRobinson,
       1000,
       kDewAtP,
       250.0,
       1000.0,
       {1.0 / 3.0, 1.0 / 3.0, 1.0 / 6.0, 1.0 / 6.0},
       387.9,
       387.95},
      {&kMethaneCarbonDioxideHeptaneWater,
       CubicForm::SoaveRedlichKwong,
       -1,
       kDewAtT,
       250.0,
       1000.0,
       {1.0 / 6.0, 1.0 / 6.0, 1.0 / 6.0, 0.5},
       0.1098,
       0.1102},
  };
  for (const SearchRow& row : rows) {
    SCOPED_TRACE(describe(row));
    const exports_test::VflashCall c = searched(row);
    EXPECT_EQ(c.ierr, 0);
    if (c.ierr != 0) continue;
    EXPECT_EQ(c.fv, 1.0);
    const double boundary = referenceBoundary(row);
    EXPECT_NEAR(found(row, c), boundary, 1e-7 * boundary);
    // The default route's search meets the same boundary.
    SearchRow onDefault = row;
    onDefault.switch41 = 0;
    const exports_test::VflashCall d = searched(onDefault);
    EXPECT_EQ(d.ierr, 0);
    EXPECT_NEAR(found(row, c), found(row, d), 1e-5 * boundary);
  }
}

const SearchSystem kNitrogenMethanePentane{
    "N2/C1/nC5", {"NITROGEN", "METHANE", "N-PENTANE"}, {0.03, 0.1, 0.02}};
const SearchSystem kCarbonDioxideDecane =
    search_systems::searchSystem(fluid_systems::carbonDioxideDecane());

// Dew pressures that the search ended where its trial flashes' K-value loop stopped, short of
// the boundary by more than the searches' tolerance: nitrogen / methane / n-pentane at 300 K,
// 531.9150 kPa for 531.9375 (4.2e-5) without liquid-liquid K-values and 531.9315 (1.1e-5) with
// them from above; its upper dew pressure 20,793.41 kPa for 20,813.79 (9.8e-4); carbon dioxide
// / n-decane at 400 K, 177.8549 for 177.8600 (2.9e-5). Each is carried onto the boundary of the
// set's own equation from the search's incipient liquid, all gas there.
TEST(SaturationSearchRoutes, DewPressuresEndOnTheBoundaryNotWhereTheirTrialsStop) {
  testing_support::StopThrows stop;
  using fixtures::CubicForm;
  const std::vector<double> gas{0.1, 0.75, 0.15}, rich{0.85, 0.15};
  const auto row = [](const SearchSystem* s, std::int32_t s41, double t, double start,
                      const std::vector<double>& z, double lo, double hi, bool liquidLiquid) {
    return SearchRow{s, CubicForm::PengRobinson, s41, kDewAtT, t, start, z, lo, hi, 0,
                     liquidLiquid};
  };
  const std::vector<SearchRow> rows = {
      row(&kNitrogenMethanePentane, 2, 300.0, 547.8956, gas, 531.5, 532.5, false),
      row(&kNitrogenMethanePentane, 1000, 300.0, 515.9794, gas, 531.5, 532.5, false),
      row(&kNitrogenMethanePentane, 2, 300.0, 547.8956, gas, 531.5, 532.5, true),
      row(&kNitrogenMethanePentane, -1, 300.0, 547.8956, gas, 531.5, 532.5, true),
      row(&kNitrogenMethanePentane, 2, 300.0, 20189.373, gas, 20700.0, 20900.0, false),
      row(&kCarbonDioxideDecane, 2, 400.0, 183.1958, rich, 177.5, 178.2, false),
      row(&kCarbonDioxideDecane, 1000, 400.0, 172.5242, rich, 177.5, 178.2, false),
  };
  for (const SearchRow& r : rows) {
    SCOPED_TRACE(describe(r));
    const exports_test::VflashCall c = searched(r);
    EXPECT_EQ(c.ierr, 0);
    if (c.ierr != 0) continue;
    EXPECT_EQ(c.fv, 1.0);
    const double boundary = referenceBoundary(r);
    EXPECT_NEAR(found(r, c), boundary, 1e-7 * boundary);
  }
}

// The dew temperature of carbon dioxide for storage with 0.1 % water at 7000 kPa (Soave) lies where a carbon-dioxide-rich liquid
// forms near its critical point. From a cold start the search followed a water-rich incipient
// liquid and ended at 298.5681 K, 0.066 K inside the two-phase region (2.2e-4 of T), which
// the flashes 0.1 % to either side could not tell from the boundary: every checked route
// answered it. It ends on the boundary from every start and route.
TEST(SaturationSearchRoutes, DewPointWhoseSearchFollowedAnotherLiquid) {
  testing_support::StopThrows stop;
  const std::vector<double> z{0.959, 0.02, 0.015, 0.005, 0.001};
  for (const double start : {76.6178, 117.9039, 289.6749}) {
    for (const search_systems::Route route :
         {search_systems::k2, search_systems::kPositive, search_systems::kGibbs}) {
      const SearchRow row{&search_systems::kStorageCarbonDioxide, fixtures::CubicForm::SoaveRedlichKwong,
                          route.switch41, kDewAtP, start, 7000.0, z, 298.0, 299.0,
                          route.switch45};
      SCOPED_TRACE(describe(row));
      const exports_test::VflashCall c = searched(row);
      ASSERT_EQ(c.ierr, 0);
      EXPECT_EQ(c.fv, 1.0);
      const double boundary = referenceBoundary(row);
      EXPECT_NEAR(found(row, c), boundary, 1e-7 * boundary);
    }
  }
}

const SearchSystem kMethaneButaneDecane =
    search_systems::searchSystem(fluid_systems::methaneButaneDecane());

// Bubble points where the liquid alone above the point comes back in the vapour's words: the
// three-phase and Gibbs flashes report a phase that the equation's phase identification calls a
// vapour there (the hydrocarbon liquid beside water at 380 K and 16,000 kPa; the liquid just
// above a near-critical bubble point), while 0.1 % below the point the incipient vapour takes
// those words. The check of the point beside it found a vapour on both sides and refused the
// point (-101) on 41 = 2, -1 and switch 45, where the compare mode answered it. Each ends on
// the equation's boundary, within 5e-5 (the searches stop 3e-6 to 2.3e-5 from it), and where
// the compare mode's search ends.
TEST(SaturationSearchRoutes, BubblePointsWhoseLiquidSideIsCalledVapour) {
  testing_support::StopThrows stop;
  using fixtures::CubicForm;
  const std::vector<double> wet{1.0 / 6.0, 1.0 / 6.0, 1.0 / 6.0, 0.5};
  const std::vector<double> nearCritical{0.375, 0.5, 0.125};
  const std::vector<SearchRow> rows = {
      {&kMethaneCarbonDioxideHeptaneWater, CubicForm::PengRobinson, 2, kBubbleAtT, 380.0, 15000.0,
       wet, 16300.0, 16400.0},
      {&kMethaneCarbonDioxideHeptaneWater, CubicForm::PengRobinson, 0, kBubbleAtT, 380.0, 15000.0,
       wet, 16300.0, 16400.0, 1},
      {&kMethaneCarbonDioxideHeptaneWater, CubicForm::SoaveRedlichKwong, -1, kBubbleAtT, 380.0,
       15000.0, wet, 16250.0, 16350.0},
      {&kMethaneButaneDecane, CubicForm::PengRobinson, 0, kBubbleAtT, 400.0, 2000.0, nearCritical,
       11700.0, 11800.0, 1},
      {&kMethaneButaneDecane, CubicForm::SoaveRedlichKwong, 0, kBubbleAtT, 400.0, 2000.0,
       nearCritical, 11700.0, 11800.0, 1},
      {&kMethaneButaneDecane, CubicForm::SoaveRedlichKwong, 0, kBubbleAtT, 450.0, 2000.0,
       nearCritical, 11480.0, 11540.0, 1},
  };
  for (const SearchRow& row : rows) {
    SCOPED_TRACE(describe(row));
    const exports_test::VflashCall c = searched(row);
    EXPECT_EQ(c.ierr, 0);
    if (c.ierr != 0) continue;
    EXPECT_EQ(c.fv, 0.0);
    const double boundary = referenceBoundary(row);
    EXPECT_NEAR(c.pOut / 1000.0, boundary, 5e-5 * boundary);
    SearchRow compare = row;
    compare.switch41 = 3;
    compare.switch45 = 0;
    const exports_test::VflashCall d = searched(compare);
    EXPECT_EQ(d.ierr, 0);
    EXPECT_NEAR(c.pOut, d.pOut, 1e-6 * c.pOut);
  }
}

// A bubble point that the search leaves where the flash still holds a vapour of a few per cent:
// near the mixture's critical point (methane / n-hexane / water at 450 K) the vapour's share
// grows by 5 % over 0.1 % of the pressure, and the search stopped at 11,221.23 kPa, 4.6e-4
// short of the boundary, where the equation holds 1.9 % vapour; the flashes 0.1 % beside it
// differ by the vapour alone, and on 41 = 2, -1 and switch 45 the liquid above it comes back
// in the vapour's words. No route answers such a point: each call is refused or ends on the
// boundary.
TEST(SaturationSearchRoutes, BubblePointsShortOfTheBoundaryAreNotAnswered) {
  testing_support::StopThrows stop;
  const SearchRow onRouter{&kMethaneHexaneWater,
                           fixtures::CubicForm::PengRobinson,
                           2,
                           kBubbleAtT,
                           450.0,
                           5000.0,
                           {0.3, 0.3, 0.4},
                           11200.0,
                           11260.0};
  const double boundary = referenceBoundary(onRouter);
  for (const auto& [s41, s45] :
       {std::pair{2, 0}, std::pair{3, 0}, std::pair{1000, 0}, std::pair{-1, 0}, std::pair{0, 1}}) {
    SearchRow row = onRouter;
    row.switch41 = s41;
    row.switch45 = s45;
    SCOPED_TRACE(describe(row));
    const exports_test::VflashCall c = searched(row);
    if (c.ierr == 0) {
      EXPECT_NEAR(c.pOut / 1000.0, boundary, 5e-5 * boundary);
    }
  }
}

// The flash to a vapour fraction takes its enthalpy limits from the dew and bubble points:
// on the positive flash the dew point failed and with it the flash (-251). It answers the
// fraction asked for, an equilibrium of the test's own equation.
TEST(SaturationSearchRoutes, VapourFractionFlashAnswersOnThePositiveFlash) {
  testing_support::StopThrows stop;
  const SearchRow row{&kMethaneCarbonDioxideHeptaneWater,
                      fixtures::CubicForm::PengRobinson,
                      1000,
                      kVapourFraction,
                      300.0,
                      5000.0,
                      {1.0 / 6.0, 1.0 / 6.0, 1.0 / 6.0, 0.5},
                      0.0,
                      0.0};
  const exports_test::VflashCall c = searched(row);
  ASSERT_EQ(c.ierr, 0);
  EXPECT_NEAR(c.fv, 0.5, 1e-3);
  const std::vector<phase_judge::Phase> phases = mixture_maps::answerPhases(c);
  const phase_judge::Verdict v = phase_judge::judge(
      search_systems::equationOf(*row.system, row.form, c.tOut, c.pOut / 1000.0),
                                                    {row.z.begin(), row.z.end()}, phases);
  EXPECT_EQ(v.faults(1e-6L), "");
}

// Searches where the routes name the fluids beside the point differently from one side to
// the other: near the mixture's critical point the Gibbs flash (switch 45) names a lone liquid
// of one real root a vapour by its pseudo-critical temperature, or a light incipient phase a
// second liquid, and it and the positive flash call a wet gas beside its water-rich liquid two
// liquids. The check of the point by fixed-state flashes to either side then found no
// boundary and refused (-101, and -151 / -251 for a vapour fraction whose saturation limit
// failed) points that the substitution route (switch 41 = 2) answers. Each point is held to
// the boundary of the tests' own equation and to the substitution route's answer.
TEST(SaturationSearchRoutes, PointsStandWhereTheSidesNameTheirFluidsDifferently) {
  testing_support::StopThrows stop;
  using fixtures::CubicForm;
  const SearchSystem* const a = &kEthaneCarbonDioxideHexane;
  const SearchSystem* const b = &kIsopentaneNonaneWater;
  const std::vector<double> heavy{0.125, 0.125, 0.75}, light{0.375, 0.5, 0.125};
  const std::vector<double> richer{0.25, 0.125, 0.625};
  const std::vector<SearchRow> rows = {
      // A lone liquid below its bubble point named a vapour. From 220 K the search ends
      // 2.2e-5 short of the boundary on every route, the default one too (regression value).
      {a, CubicForm::PengRobinson, 0, kBubbleAtP, 220.0, 5000.0, heavy, 466.3, 466.7, 1, true,
       3e-5},
      {a, CubicForm::SoaveRedlichKwong, 0, kBubbleAtP, 260.0, 5000.0, heavy, 473.3, 473.7, 1,
       false},
      // The incipient carbon dioxide / ethane phase named a second liquid.
      {a, CubicForm::PengRobinson, 0, kBubbleAtP, 330.0, 5000.0, light, 293.6, 293.9, 1},
      {a, CubicForm::PengRobinson, 0, kBubbleAtT, 290.0, 1000.0, light, 4650.0, 4670.0, 1},
      {a, CubicForm::SoaveRedlichKwong, 0, kBubbleAtT, 290.0, 5000.0, light, 4600.0, 4615.0,
       1},
      {a, CubicForm::PengRobinson, 0, kVapourFraction, 220.0, 5000.0, light, 0.0, 0.0, 1},
      // A wet gas beside its water-rich liquid named two liquids.
      {b, CubicForm::PengRobinson, 1000, kDewAtP, 450.0, 3000.0, heavy, 490.7, 491.2},
      {b, CubicForm::SoaveRedlichKwong, 0, kDewAtP, 520.0, 8000.0, heavy, 545.3, 545.7, 1},
      {b, CubicForm::PengRobinson, 0, kDewAtT, 520.0, 3000.0, richer, 6040.0, 6070.0, 1},
      {b, CubicForm::SoaveRedlichKwong, 1000, kDewAtT, 450.0, 3000.0, heavy, 1240.0, 1245.0},
      {b, CubicForm::SoaveRedlichKwong, 1000, kVapourFraction, 380.0, 1000.0, heavy, 0.0, 0.0},
      {b, CubicForm::PengRobinson, 0, kVapourFraction, 520.0, 3000.0, richer, 0.0, 0.0, 1},
  };
  for (const SearchRow& row : rows) {
    SCOPED_TRACE(describe(row));
    const exports_test::VflashCall c = searched(row);
    EXPECT_EQ(c.ierr, 0);
    if (c.ierr != 0) continue;
    // The substitution route answers the same search alike.
    SearchRow onSubstitution = row;
    onSubstitution.switch41 = 2;
    onSubstitution.switch45 = 0;
    const exports_test::VflashCall s = searched(onSubstitution);
    EXPECT_EQ(s.ierr, 0);
    if (s.ierr != 0) continue;
    if (row.type == kVapourFraction) {
      EXPECT_NEAR(c.fv, 0.5, 1e-3);
      EXPECT_NEAR(c.tOut, s.tOut, 1e-6 * s.tOut);
      const std::vector<phase_judge::Phase> phases = mixture_maps::answerPhases(c);
      const phase_judge::Verdict v = phase_judge::judge(
          search_systems::equationOf(*row.system, row.form, c.tOut, c.pOut / 1000.0),
          {row.z.begin(), row.z.end()}, phases);
      EXPECT_EQ(v.faults(1e-6L), "");
      continue;
    }
    const double boundary = referenceBoundary(row);
    EXPECT_NEAR(found(row, c), boundary, row.within * boundary);
    EXPECT_NEAR(found(row, c), found(row, s), 1e-6 * boundary);
  }
}

}  // namespace
