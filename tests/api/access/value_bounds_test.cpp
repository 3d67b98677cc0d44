// The bounds a delivered value is held to: every unit class has a range no plant reaches,
// and a count a unit reader returns is one the unit can hold. A value outside is delivered
// as 0 with the warning status and line.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "access_test_support.hpp"
#include "fixtures/every_class_problem.hpp"
#include "fixtures/problem_builder.hpp"
#include "fixtures/unit_blocks.hpp"
#include "services/services.hpp"

namespace {

using access_tests::integerRequest;

constexpr std::int32_t kInternalSet = 1;
constexpr std::int32_t kFieldSet = 5;

// Every class has a bound: a value of 1e30 in its internal unit is no quantity's, where
// before 39 of the 50 classes passed any finite value. A value of 1 in the internal unit
// (1 K, 1 kPa, 1 kg/kmol, 1 rad ...) is one every class's quantity can have, and the
// missing 0.0 passes everywhere.
TEST(UnitClassBounds, EveryClassHasABound) {
  for (std::int32_t cls = 1; cls <= services::kUnitClasses; ++cls) {
    SCOPED_TRACE("class " + std::to_string(cls));
    for (const std::int32_t code : {cls, api_access::kMolarBasis + cls}) {
      EXPECT_FALSE(api_access::plausibleInUnitClass(1.0e30, code, kInternalSet));
      EXPECT_FALSE(api_access::plausibleInUnitClass(-1.0e30, code, kInternalSet));
      EXPECT_TRUE(api_access::plausibleInUnitClass(1.0, code, kInternalSet));
      EXPECT_TRUE(api_access::plausibleInUnitClass(0.0, code, kInternalSet));
    }
  }
  for (const std::int32_t code : {api_access::kEnergyPerVolume, api_access::kReciprocalClass8}) {
    SCOPED_TRACE("compound code " + std::to_string(code));
    EXPECT_FALSE(api_access::plausibleInUnitClass(1.0e30, code, kInternalSet));
    EXPECT_TRUE(api_access::plausibleInUnitClass(1.0, code, kInternalSet));
  }
}

// The values damaged problems answered with status 0, against what a real plant has, in the
// internal set and in the field set (the value converted there first).
TEST(UnitClassBounds, DamagedValuesAreRefusedAndRealOnesKept) {
  struct Case {
    const char* label;
    std::int32_t code;
    double value;  // internal units
    bool plausible;
  };
  const std::vector<Case> cases = {
      // Methane's net heating value, 33,950 kJ/m3 at 15 C (ISO 6976:2016, Table 5 in MJ/m3).
      {"net heating value of methane", api_access::kEnergyPerVolume, 33950.0, true},
      {"net heating value of 1.35e23 kJ/m3", api_access::kEnergyPerVolume, 1.35e23, false},
      // Film condensation of steam, up to 25,000 W/(m2 K) (Incropera et al., Table 1.1).
      {"condensing steam", 36, 25000.0 * 3.6, true},
      {"heat-transfer coefficient of 9.75e24", 36, 9.75e24, false},
      {"negative heat-transfer coefficient", 36, -500.0, false},
      // A 48-inch trunk line carries some 1e7 kg/h; the ocean's largest current 6.4e14.
      {"trunk-line mass rate", 32, 1.0e7, true},
      {"mass rate of 1e20 kg/h", 32, 1.0e20, false},
      {"pipeline of 1,000 km", 9, 1.0e6, true},
      {"length of 1e12 m", 9, 1.0e12, false},
      {"velocity of 30 m/s", 14, 30.0, true},
      {"velocity faster than light", 14, 3.0e9, false},
      {"density of water as a liquid density", 19, 998.2, true},
      {"liquid density of 1e9 kg/m3", 19, 1.0e9, false},
  };
  for (const Case& c : cases) {
    for (const std::int32_t set : {kInternalSet, kFieldSet}) {
      SCOPED_TRACE(std::string(c.label) + " in set " + std::to_string(set));
      double delivered = c.value;
      if (c.code == api_access::kEnergyPerVolume) {
        delivered = services::UOMCNV(services::UOMCNV(delivered, 24, 1, set), -17, 1, set);
      } else {
        delivered = services::UOMCNV(delivered, c.code, 1, set);
      }
      EXPECT_EQ(api_access::plausibleInUnitClass(delivered, c.code, set), c.plausible);
    }
  }
}

// API gravities are numbers on their own scale, whatever class they are returned under: a
// light liquid's and a heavy one's pass, one beyond the densest fluid's or no liquid's does
// not.
TEST(UnitClassBounds, ApiGravitiesOnTheirOwnScale) {
  // API = 141.5 / SG - 131.5: propane (SG 0.507) 147.6, water 10, a bitumen of SG 1.1 -2.9.
  for (const double api : {147.6, 10.0, -2.9}) EXPECT_TRUE(api_access::plausibleApiGravity(api));
  for (const double api : {-131.0, 1.0e6, -1.0e6}) {
    EXPECT_FALSE(api_access::plausibleApiGravity(api)) << api;
  }
}

// The problem with a unit of every class, its column's stored tray count set to COUNT.
std::int32_t storedTrays = 0;
fixtures::ProblemDescription withTrays() {
  fixtures::ProblemDescription d = fixtures::everyClassProblem("trays");
  // The problem's column, as the fixture writes it, but for its tray count.
  fixtures::UnitBlockContents column;
  column.feeds = 1;
  column.feedList = {20001};
  std::vector<std::int32_t> control(300, 0);
  control[4 - 1] = storedTrays;
  control[41 - 1] = 3;  // a distillation column
  column.integerSectors = {{491, control}};
  column.realSectors = {{859, {250.0, 275.0, 300.0}}, {860, {4900.0, 4950.0, 5000.0}}};
  for (fixtures::UnitSpec& u : d.flowsheet.units) {
    if (u.identifier == "COLUMN-2") {
      u = fixtures::activeUnit("COLUMN-2", 120001, "DISTILLATION COLUMN", 1, column);
    }
  }
  return d;
}

// A count the column's block cannot hold, or a negative one, is no count: 0 with the warning
// status and line (before: 1,081,032,704 and -952,310,894 trays with status 0). The stored
// count of 3 is answered.
TEST(UnitCounts, CountBeyondTheBlockOrNegativeIsRefused) {
  struct Case {
    std::int32_t stored;
    bool plausible;
  };
  for (const Case c : {Case{3, true}, Case{1081032704, false}, Case{-952310894, false}}) {
    SCOPED_TRACE(c.stored);
    storedTrays = c.stored;
    testing_support::TempDir dir;
    testing_support::StopThrows stop;
    fixtures::buildProblem(dir.path(), withTrays());
    ASSERT_NO_FATAL_FAILURE(access_tests::openProblem(dir, "trays"));
    const auto r = integerRequest("Colu", "NumberOfTrays", "COLUMN-2");
    if (c.plausible) {
      EXPECT_EQ(r.ierr, 0) << r.out;
      EXPECT_EQ(r.values, std::vector<std::int32_t>{3});
    } else {
      EXPECT_EQ(r.ierr, api_access::kZeroRateWarning) << r.out;
      EXPECT_EQ(r.values, std::vector<std::int32_t>{0});
      EXPECT_NE(r.out.find(" WARNING: IMPLAUSIBLE VALUE OF NumberOfTrays"), std::string::npos)
          << r.out;
    }
    api_access::PACLOS();
  }
}

// A tray number, a cell type or a material code that no unit has (a damaged block's word) is
// no answer: 0 with the warning status and line (before: an exchanger attached to tray
// 990,000,000, a tube material 134,218,758 and a cell type 1,081,032,704, each with status
// 0). Those in their ranges are answered.
TEST(UnitCodes, TrayNumbersCellTypesAndMaterialCodesOutsideTheirRangesAreRefused) {
  fixtures::ProblemDescription d = fixtures::equipmentProblem("codes");
  fixtures::UnitBlockContents hx;
  hx.sides = 2;
  hx.integerSectors = {{96, fixtures::integerElements({{17, 1}, {24, 1}, {34, 990000000}})}};
  hx.realSectors = {{112, fixtures::realElements({{2, -5.0e5}})}};
  d.flowsheet.units.push_back(fixtures::activeUnit("HX-D", 20001, "EXCHANGER", 1, hx));
  fixtures::UnitBlockContents rig;
  rig.sides = 2;
  std::vector<std::int32_t> words(90, 0);
  words[30 - 1] = 134218758;  // the tube's material
  words[43 - 1] = 5;          // the fins'
  rig.integerSectors = {{98, words}};
  rig.realSectors = {{124, std::vector<double>(178, 1.0)}};
  d.flowsheet.units.push_back(
      fixtures::activeUnit("HXR-D", 20003, "RIGOROUS EXCHANGER", 1, rig));
  fixtures::UnitBlockContents lng;
  lng.integerSectors = {{104, fixtures::integerElements({{8, 1}, {9, 1}, {10, 1}})},
                        {105, {1081032704}}};
  lng.realSectors = {{121, {-1.0e6, 0.0, 3.0, 5.0e4, 2.5}}, {124, {250.0}}, {126, {-1.0e5}}};
  lng.connections = {1, 0, 0, 0, 0, 0};
  d.flowsheet.units.push_back(fixtures::activeUnit("LNG-D", 20002, "LNG EXCHANGER", 1, lng));

  testing_support::TempDir dir;
  testing_support::StopThrows stop;
  fixtures::buildProblem(dir.path(), d);
  ASSERT_NO_FATAL_FAILURE(access_tests::openProblem(dir, "codes"));
  struct Case {
    const char* cls;
    const char* attr;
    const char* id;
    std::vector<std::int32_t> answered;  // empty: refused
  };
  const Case cases[] = {
      {"Hx", "ExchAttachTray", "HX-D", {}},
      {"Hx", "ExchAttachTray", "HX-1", {7}},
      {"HxRig", "TubeMatCode", "HXR-D", {}},
      {"HxRig", "FinMatCode", "HXR-D", {5}},
      {"LngHx", "CellType", "LNG-D", {}},
      {"LngHx", "CellType", "LNG-1", {1, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cls) + " " + c.attr + " " + c.id);
    const auto r = integerRequest(c.cls, c.attr, c.id);
    if (!c.answered.empty()) {
      EXPECT_EQ(r.ierr, 0) << r.out;
      EXPECT_EQ(r.values, c.answered);
    } else {
      EXPECT_EQ(r.ierr, api_access::kZeroRateWarning) << r.out;
      EXPECT_EQ(r.values, std::vector<std::int32_t>(r.values.size(), 0));
      EXPECT_NE(r.out.find(std::string(" WARNING: IMPLAUSIBLE VALUE OF ") + c.attr),
                std::string::npos)
          << r.out;
    }
  }
  api_access::PACLOS();
}

}  // namespace
