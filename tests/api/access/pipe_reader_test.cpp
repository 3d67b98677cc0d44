// The pipe reader over the equipment problem: every attribute in unit sets 1 and 5, the
// segment profile with its regimes, the caps and stored counts that are not numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "access_test_support.hpp"
#include "fixtures/unit_blocks.hpp"

namespace {

using equipment_tests::ask;
using equipment_tests::EquipmentProblem;
using equipment_tests::expectRows;
using equipment_tests::kFoot;
using equipment_tests::Row;
using equipment_tests::set5;
using equipment_tests::stored;

// The attribute table of "Pipe", typed in from the unit's data model rather than from the
// reader: attribute, type (0 real, 1 integer), count (S one per segment), unit class and
// where the value stands: H94(e) real element e of the results (@5: stored in unit set 5),
// I(k) integer element k, ROW(r) row r of each segment, REGIMES the segment regime table.
constexpr std::string_view kPipeTable = R"(
OutletTemp            0 1  1 H94(2)
OutletPres            0 1  4 H94(4)
SizingDeltaP          0 1  5 H94(8)
SizingMaxVelocity     0 1 14 H94(11)
NetChangeInElevn      0 1  9 H94(51)
FittingKFactor        0 1  0 H94(55)
AvgFricFactor         0 1  0 H94(92)
AvgReynoldsNumb       0 1  0 H94(93)
HeatTransCoeff        0 1 36 H94(18)
InsideDiameter        0 1 10 H94(24)
AbsRoughness          0 1 10 H94(27)
RelRoughness          0 1  0 H94(30)
LineFricFactor        0 1  0 H94(32)
LineFlowEffic         0 1  0 H94(35)
LineLength            0 1  9 H94(38)
HeatDuty              0 1 26 H94(45)
DeltaPresFric         0 1  5 H94(89)
DeltaPresElevn        0 1  5 H94(91)
DeltaPresAccel        0 1  5 H94(90)
LineDeltaPres         0 1  5 H94(88)
FittingDeltaPres      0 1  5 H94(94)
CalcDeltaPres         0 1  5 H94(6)
CalcMaxVelocity       0 1 14 H94(52)@5
TempFluidInlet        0 1  1 H94(13)
TempFluidOutlet       0 1  1 H94(81)
PresFluidInlet        0 1  4 H94(14)
PresFluidOutlet       0 1  4 H94(82)
LiqFracInlet          0 1  0 H94(86)
LiqFracOutlet         0 1  0 H94(87)
AvgVelocityInlet      0 1 14 H94(12)
AvgVelocityOutlet     0 1 14 H94(85)
SlipDensInlet         0 1 19 H94(79)
SlipDensOutlet        0 1 19 H94(80)
FricFactorInlet       0 1  0 H94(97)
FricFactorOutlet      0 1  0 H94(98)
LiqHoldupInlet        0 1  0 H94(15)
LiqHoldupOutlet       0 1  0 H94(16)
PressDropCorrelation  1 1  0 I(2)
FlowRegimeInlet       1 1  0 I(3)
FlowRegimeOutlet      1 1  0 I(4)
NumSegments           1 1  0 I(7)
SegDistanceInlet      0 S  9 ROW(1)
SegChangeElevn        0 S  9 ROW(2)
SegPressure           0 S  4 ROW(3)
SegTemperatue         0 S  1 ROW(4)
SegFricPresDrop       0 S  5 ROW(5)
SegElevnPresDrop      0 S  5 ROW(6)
SegAccelPresDrop      0 S  5 ROW(7)
SegTotalPresDrop      0 S  5 ROW(8)
SegLiquidVelocity     0 S 14 ROW(9)
SegVaporVelocity      0 S 14 ROW(10)
SegFluidVelocity      0 S 14 ROW(11)
SegLiquidFrac         0 S  0 ROW(12)
SegFlowRegime         1 S  0 REGIMES
)";

struct PipeRow {
  std::string attr, count;
  std::int32_t type = 0, cls = 0;
  std::string place;
};

std::vector<PipeRow> pipeTable() {
  std::vector<PipeRow> rows;
  std::istringstream lines{std::string(kPipeTable)};
  PipeRow r;
  while (lines >> r.attr >> r.type >> r.count >> r.cls >> r.place) rows.push_back(r);
  return rows;
}

// PIPE-1 stores 10 e at element e of its results: the value of each attribute is ten times
// the element it is stored at.
TEST_F(EquipmentProblem, PipeAnswersEveryResult) {
  const std::vector<PipeRow> table = pipeTable();
  ASSERT_EQ(table.size(), 54u);
  // The reader serves the attributes of the table and no other (each name once, so that the
  // order of the comparisons does not matter).
  std::vector<std::string> names;
  for (const PipeRow& t : table) names.push_back(t.attr);
  std::vector<std::string> served = access_tests::namesComparedBy("Pipe", "PIPE-1");
  std::sort(names.begin(), names.end());
  std::sort(served.begin(), served.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  EXPECT_EQ(served, names);

  std::vector<Row> rows;
  for (const PipeRow& t : table) {
    // A real of the results in the internal units: H94(e) without a set named.
    if (t.place.rfind("H94(", 0) == 0 && t.place.back() == ')') {
      rows.push_back(stored(t.attr, "PIPE-1", t.cls, 10.0 * std::stoi(t.place.substr(4))));
    }
  }
  // Stored in unit set 5 (ft/s): the stored value in set 5, times a foot in set 1.
  rows.push_back(Row{"CalcMaxVelocity", "PIPE-1", 520.0 * kFoot, 520.0, 14});
  rows.push_back(Row{"PressDropCorrelation", "PIPE-1", 10, 10, 0, 1});
  rows.push_back(Row{"FlowRegimeInlet", "PIPE-1", 3, 3, 0, 1});
  rows.push_back(Row{"FlowRegimeOutlet", "PIPE-1", 7, 7, 0, 1});
  rows.push_back(Row{"NumSegments", "PIPE-1", 3, 3, 0, 1});
  expectRows("Pipe", rows);
}

// Segment s, row r holds 100 s + r.
TEST_F(EquipmentProblem, PipeProfileGivesOneValuePerSegment) {
  const std::vector<std::pair<std::string, std::int32_t>> profile{
      {"SegDistanceInlet", 9},  {"SegChangeElevn", 9},    {"SegPressure", 4},
      {"SegTemperatue", 1},     {"SegFricPresDrop", 5},   {"SegElevnPresDrop", 5},
      {"SegAccelPresDrop", 5},  {"SegTotalPresDrop", 5},  {"SegLiquidVelocity", 14},
      {"SegVaporVelocity", 14}, {"SegFluidVelocity", 14}, {"SegLiquidFrac", 0},
  };
  for (std::size_t r = 1; r <= profile.size(); ++r) {
    const auto& [attr, cls] = profile[r - 1];
    for (const std::int32_t set : {1, 5}) {
      SCOPED_TRACE(attr + " in set " + std::to_string(set));
      const auto a = ask("Pipe", attr, "PIPE-1", set);
      EXPECT_EQ(a.ierr, 0);
      EXPECT_EQ(a.type, 0);
      EXPECT_EQ(a.count, 3);
      EXPECT_EQ(a.elen, 4);
      EXPECT_EQ(a.iucls, cls);
      for (std::int32_t s = 1; s <= 3; ++s) {
        const double v = 100.0 * s + static_cast<double>(r);
        EXPECT_NEAR(a.reals[static_cast<std::size_t>(s - 1)], set == 1 ? v : set5(cls, v),
                    1e-7 * v + 1e-4);
      }
    }
  }
  EXPECT_EQ(ask("Pipe", "SegTemperature", "PIPE-1").ierr, 1);
}

TEST_F(EquipmentProblem, PipeRegimesAreRenumberedUnderCorrelationTen) {
  struct Case {
    std::string id;
    std::int32_t stored;  // "NumSegments"
    std::vector<std::int32_t> regimes;
  };
  const std::vector<Case> cases{
      // 3 -> 9, 10 -> 8, 2.9 truncated to 2 (unchanged by the renumbering).
      {"PIPE-1", 3, {9, 8, 2}},
      // Correlation 4: as stored; 60 stored, 50 returned.
      {"PIPE-2", 60,
       [] {
         std::vector<std::int32_t> r{3, 10};
         r.resize(50, 2);
         return r;
       }()},
      // n = 2: no segments.
      {"PIPE-3", 0, {}},
      // A count that is not a number: none.
      {"PIPE-4", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const auto n = ask("Pipe", "NumSegments", c.id);
    EXPECT_EQ(n.integers, std::vector<std::int32_t>{c.stored});
    const auto r = ask("Pipe", "SegFlowRegime", c.id);
    EXPECT_EQ(r.ierr, 0);
    EXPECT_EQ(r.type, 1);
    EXPECT_EQ(r.count, static_cast<std::int32_t>(c.regimes.size()));
    EXPECT_EQ(r.integers, c.regimes);
    EXPECT_EQ(ask("Pipe", "SegPressure", c.id).count, r.count);
  }
  const auto last = ask("Pipe", "SegDistanceInlet", "PIPE-2");
  ASSERT_EQ(last.count, 50);
  EXPECT_EQ(last.reals[49], 5001.0);
}

// Five segments stored and two held by the sector: the profile lacks three records. Each
// profile attribute is refused with the line of a short block (it came back as the two
// records held, status 0); the stored count still answers.
TEST_F(EquipmentProblem, PipeWithFewerRecordsThanSegmentsRefusesItsProfile) {
  const auto n = ask("Pipe", "NumSegments", "PIPE-5");
  EXPECT_EQ(n.ierr, 0);
  EXPECT_EQ(n.integers, std::vector<std::int32_t>{5});
  for (const std::string attr :
       {"SegFlowRegime", "SegDistanceInlet", "SegPressure", "SegTemperatue", "SegLiquidFrac"}) {
    SCOPED_TRACE(attr);
    const auto a = ask("Pipe", attr, "PIPE-5");
    EXPECT_EQ(a.ierr, 1);
    std::string shown(attr);
    shown.resize(20, ' ');
    EXPECT_EQ(a.out, " UNIT DATA BLOCK TOO SHORT FOR " + shown + " OF PIPE-5\n");
  }
  EXPECT_EQ(ask("Pipe", "OutletTemp", "PIPE-5").ierr, 0);
}

TEST_F(EquipmentProblem, PipeRefusesOtherUnitsAndAttributes) {
  EXPECT_EQ(ask("Pipe", "OutletTemp", "PUMP-1").out,
            " UNIT ID: PUMP-1       IS NOT PIPE UNIT OP\n");
  const auto a = ask("Pipe", "OutletTemperature", "PIPE-1");
  EXPECT_EQ(a.ierr, 1);
  EXPECT_EQ(a.count, 0);
  EXPECT_EQ(a.out, " ATTRIBUTE NOT SUPPORTED: OutletTemperature    FOR PIPE\n");
}

// A pipe whose segment sector is typed out here element by element, written apart from the
// fixture builder's pipes: IH87(42) n = 5, so the segment count is real data position 5
// (H94(5), 4 segments) and segment s occupies the 14 elements of H98 from n + 4 + 14 (s - 1)
// on, segment 1 from element 9. Element e of H98 holds e, but the regime elements (13th of each record) hold the codes
// 3, 4, 5, 6 and the unused 14th ones 99; the sector ends with the last segment.
fixtures::ProblemDescription typedPipeDescription() {
  fixtures::ProblemDescription d = fixtures::equipmentProblem("typedpipe");
  fixtures::UnitBlockContents c;
  c.integerSectors = {{87, fixtures::integerElements({{26, 4}, {42, 5}})}};
  c.realSectors = {{94, fixtures::realElements({{5, 4.0}, {98, 0.0}})},
                   {98, {1,  2,  3,  4,  5,  6,  7,  8,                                   //
                         9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 3, 99,           //
                         23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 4, 99,           //
                         37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 5, 99,           //
                         51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 6, 99}}};
  d.flowsheet.units.push_back(fixtures::activeUnit("PIPE-T", 10012, "PIPE", 1, c));
  // PIPE-R: two segments stored and held under correlation 10, their regime elements beyond
  // the integers (-1e12 and infinity).
  fixtures::UnitBlockContents r;
  r.integerSectors = {{87, fixtures::integerElements({{26, 10}, {42, 5}})}};
  std::vector<double> segments(8, 0.0);
  for (const double regime : {-1.0e12, std::numeric_limits<double>::infinity()}) {
    for (std::int32_t row = 1; row <= 12; ++row) segments.push_back(row);
    segments.push_back(regime);
    segments.push_back(0.0);
  }
  r.realSectors = {{94, fixtures::realElements({{5, 2.0}, {98, 0.0}})}, {98, segments}};
  d.flowsheet.units.push_back(fixtures::activeUnit("PIPE-R", 10012, "PIPE", 1, r));
  return d;
}
using TypedPipe = access_tests::OpenedProblem<&typedPipeDescription>;

TEST_F(TypedPipe, SegmentRecordsStartAtTheirFirstElement) {
  const std::vector<std::pair<std::string, std::vector<double>>> rows{
      {"SegDistanceInlet", {9, 23, 37, 51}},   {"SegChangeElevn", {10, 24, 38, 52}},
      {"SegPressure", {11, 25, 39, 53}},       {"SegTemperatue", {12, 26, 40, 54}},
      {"SegFricPresDrop", {13, 27, 41, 55}},   {"SegElevnPresDrop", {14, 28, 42, 56}},
      {"SegAccelPresDrop", {15, 29, 43, 57}},  {"SegTotalPresDrop", {16, 30, 44, 58}},
      {"SegLiquidVelocity", {17, 31, 45, 59}}, {"SegVaporVelocity", {18, 32, 46, 60}},
      {"SegFluidVelocity", {19, 33, 47, 61}},  {"SegLiquidFrac", {20, 34, 48, 62}},
  };
  for (const auto& [attr, values] : rows) {
    SCOPED_TRACE(attr);
    const auto a = ask("Pipe", attr, "PIPE-T");
    EXPECT_EQ(a.ierr, 0);
    EXPECT_EQ(a.reals, values);
  }
  EXPECT_EQ(ask("Pipe", "NumSegments", "PIPE-T").integers, std::vector<std::int32_t>{4});
  EXPECT_EQ(ask("Pipe", "SegFlowRegime", "PIPE-T").integers,
            (std::vector<std::int32_t>{3, 4, 5, 6}));
}

// A regime code beyond the integers is no code: 0.
TEST_F(TypedPipe, RegimesBeyondTheIntegersAreZero) {
  const auto r = ask("Pipe", "SegFlowRegime", "PIPE-R");
  EXPECT_EQ(r.ierr, 0);
  EXPECT_EQ(r.integers, (std::vector<std::int32_t>{0, 0}));
}

}  // namespace
