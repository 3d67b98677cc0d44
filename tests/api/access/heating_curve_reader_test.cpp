// The heating-curve reader over the equipment problem: every attribute in unit sets 1 and 5,
// curves from streams and from the sides of a unit, the caps on curves and points, point
// blocks that are missing, too long or too short, negative counts, missing rates and a stream
// number that names no stream.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "access_test_support.hpp"

namespace {

using equipment_tests::ask;
using equipment_tests::EquipmentProblem;
using Ints = std::vector<std::int32_t>;
using Strings = std::vector<std::string>;

// The size of the unit of set 5 in the internal unit of class CLS, from the exact unit
// definitions of NIST Special Publication 811 (2008), Appendix B: Btu_IT 1.05505585262 kJ,
// pound 0.45359237 kg, foot 0.3048 m, degree Rankine 5/9 K, centipoise 0.001 Pa s, dyne per
// centimetre 0.001 N/m. Set 5 holds psia, lb/ft3, M BTU/HR, BTU/LB-MOL, BTU/LB-MOL-F,
// LB-MOL/HR, M STD-FT3/DAY (a million cubic feet a day), BTU/HR-FT-F, CP and DYNE/CM.
double setFiveUnit(std::int32_t cls) {
  using namespace equipment_tests;
  switch (cls) {
    case 4:
      return kPsi;
    case 19:
    case 20:
      return kPound / (kFoot * kFoot * kFoot);
    case 26:
      return kMillionBtuPerHour;
    case 28:
      return kBtu / kPound;
    case 29:
    case 30:
      return kBtu / kPound / kRankine;
    case 31:
      return kPound;
    case 34:
      return 1.0e6 * kFoot * kFoot * kFoot / 24.0;
    case 35:
      return kBtu * 1000.0 / 3600.0 / kFoot / kRankine;
    case 40:
    case 42:
      return 0.001;
    default:
      return 1.0;
  }
}

// A value of class CLS (0: none) in unit set SET.
double inSet(std::int32_t cls, double v, std::int32_t set) {
  if (set == 1 || cls == 0) return v;
  if (cls == 1) return equipment_tests::fahrenheit(v);
  return v / setFiveUnit(cls);
}

// A specific gravity 60/60 F: the standard liquid density over that of water at 60 F, which
// the shipped unit table takes as 999.014 kg/m3 (published values lie between 999.012 and
// 999.017).
constexpr double kWater60 = 999.014;

// The ideal-gas molar volume at 60 F and 101.325 kPa, R T / P with R = 8.314472 kJ/(kmol K)
// (CODATA 2002), in m3/kmol.
const double kStandardVolume = 8.314472 * (459.67 + 60.0) / 1.8 / 101.325;

// What the point blocks of the fixture hold (heating_curve_units.cpp): element e of the sector
// at word w of curve c is 1000 c + w + e / 1000, but HCURVE-S (ODD) has a vapour molecular
// weight of 0.0 at point 2 of curve 1 and a missing pressure at point 1 of curve 2.
double stored(std::int32_t c, std::int32_t w, std::int32_t e, bool odd) {
  if (odd && c == 1 && w == 89 && e == 3) return 0.0;
  if (odd && c == 2 && w == 79 && e == 1) return -1.0e35;
  return 1000.0 * c + w + e / 1000.0;
}

enum Place { kSingle, kVapour, kLiquid };
enum Form { kPlain, kTimesRate, kStdVolume, kGravity, kPerWeight };

struct PointRow {
  std::string attr;
  std::int32_t cls, word;
  Place place;
  Form form = kPlain;
};

const std::vector<PointRow> kPointRows{
    {"Temperatures", 1, 78, kSingle},
    {"Pressures", 4, 79, kSingle},
    {"EnthalpyTotal", 26, 80, kSingle},
    {"EnthalpyVapor", 26, 86, kVapour},
    {"EnthalpyLiquid", 26, 86, kLiquid},
    {"EnthalpyDecant", 26, 81, kSingle},
    {"MoleFracVapor", 0, 85, kVapour},
    {"MoleFracLiquid", 0, 85, kLiquid},
    {"MoleFracDecant", 0, 82, kSingle},
    {"MoleRateVapor", 31, 85, kVapour, kTimesRate},
    {"MoleRateLiquid", 31, 85, kLiquid, kTimesRate},
    {"MoleRateDecant", 31, 82, kSingle, kTimesRate},
    {"MolWeightVapor", 0, 89, kVapour},
    {"MolWeightLiquid", 0, 89, kLiquid},
    {"ActDensVapor", 20, 93, kVapour},
    {"ActDensLiquid", 19, 93, kLiquid},
    {"StdVolRateVapor", 34, 85, kVapour, kStdVolume},
    {"SpecGravLiquid", 21, 91, kLiquid, kGravity},
    {"ZFactor", 0, 83, kSingle},
    {"CpVapor", 30, 94, kVapour, kPerWeight},
    {"CpLiquid", 30, 94, kLiquid, kPerWeight},
    {"EntropyVapor", 29, 87, kVapour, kPerWeight},
    {"EntropyLiquid", 29, 87, kLiquid, kPerWeight},
    {"ViscosityVapor", 40, 97, kVapour},
    {"ViscosityLiquid", 40, 97, kLiquid},
    {"ThermalCondVapor", 35, 96, kVapour},
    {"ThermalCondLiquid", 35, 96, kLiquid},
    {"SurfTensLiquid", 42, 108, kSingle},
    {"CritPresVapor", 4, 100, kVapour},
    {"CritPresLiquid", 4, 100, kLiquid},
    {"CritTempVapor", 1, 99, kVapour},
    {"CritTempLiquid", 1, 99, kLiquid},
    {"HeatVap", 28, 124, kSingle},
};

std::int32_t element(Place p, std::int32_t j) {
  return p == kSingle ? j : p == kVapour ? 2 * j - 1 : 2 * j;
}

// Point J of curve C of ROW in SET, the curve's rate RATE.
double expected(const PointRow& row, std::int32_t c, std::int32_t j, double rate, std::int32_t set,
                bool odd) {
  const std::int32_t e = element(row.place, j);
  const double s = stored(c, row.word, e, odd);
  if (s <= -1.0e35) return 0.0;
  switch (row.form) {
    case kTimesRate:
      return inSet(row.cls, s * rate, set);
    case kStdVolume:
      return inSet(row.cls, s * rate * kStandardVolume, set);
    case kGravity:
      return s / kWater60;
    case kPerWeight: {
      const double weight = stored(c, 89, e, odd);
      return weight > 0.0 ? inSet(row.cls, s, set) / weight : 0.0;
    }
    default:
      return inSet(row.cls, s, set);
  }
}

// Every point attribute of UNIT, whose curves have POINTS points and RATES rates.
void expectPoints(const std::string& unit, const Ints& points, const std::vector<double>& rates) {
  for (const PointRow& row : kPointRows) {
    for (const std::int32_t set : {1, 5}) {
      SCOPED_TRACE(unit + " " + row.attr + " in set " + std::to_string(set));
      const auto a = ask("HCurve", row.attr, unit, set);
      EXPECT_EQ(a.ierr, 0);
      EXPECT_EQ(a.type, 0);
      EXPECT_EQ(a.elen, 4);
      // The gravity is labelled with its own unit (the shipped table's code 58 of class 21)
      // in every set; the entropies divided by the molecular weight are per unit mass, as
      // the heat capacities: no molar basis.
      EXPECT_EQ(a.iucls, row.form == kGravity ? 58000021 : row.cls);
      EXPECT_EQ(a.out, "");
      std::vector<double> want;
      for (std::size_t c = 0; c < points.size(); ++c) {
        for (std::int32_t j = 1; j <= points[c]; ++j) {
          want.push_back(expected(row, static_cast<std::int32_t>(c + 1), j, rates[c], set,
                                  unit == "HCURVE-S"));
        }
      }
      ASSERT_EQ(a.count, static_cast<std::int32_t>(want.size()));
      for (std::size_t k = 0; k < want.size(); ++k) {
        EXPECT_NEAR(a.reals[k], want[k], 1e-6 * std::max(1.0, std::abs(want[k]))) << "value " << k;
      }
    }
  }
}

struct CurveRow {
  std::string attr, unit;
  Ints integers;
  Strings texts;  // a text attribute when not empty
  std::int32_t elen = 4;
};
CurveRow ints(const std::string& attr, const std::string& unit, const Ints& values) {
  return CurveRow{attr, unit, values, {}, 4};
}
CurveRow texts(const std::string& attr, const std::string& unit, const Strings& values,
               std::int32_t elen = 4) {
  return CurveRow{attr, unit, {}, values, elen};
}

void expectCurves(const std::vector<CurveRow>& rows) {
  for (const CurveRow& row : rows) {
    for (const std::int32_t set : {1, 5}) {
      SCOPED_TRACE(row.unit + " " + row.attr + " in set " + std::to_string(set));
      const auto a = ask("HCurve", row.attr, row.unit, set);
      EXPECT_EQ(a.ierr, 0);
      EXPECT_EQ(a.iucls, 0);
      EXPECT_EQ(a.elen, row.elen);
      EXPECT_EQ(a.out, "");
      if (!row.texts.empty()) {
        EXPECT_EQ(a.type, 2);
        EXPECT_EQ(a.texts, row.texts);
      } else {
        EXPECT_EQ(a.type, 1);
        EXPECT_EQ(a.integers, row.integers);
      }
    }
  }
}

TEST_F(EquipmentProblem, HeatingCurvesFromStreamsAnswerEveryAttribute) {
  // FEED and VAP flow at 100 kmol/h. Phase-point words 5034002 and 1002003.
  expectCurves({
      ints("NumberOfHCurves", "HCURVE-S", {2}),
      ints("NumberOfPoints", "HCURVE-S", {3, 5}),
      ints("HcurveType", "HCURVE-S", {1, 2}),
      texts("SourceType", "HCURVE-S", {"STREAM", "STREAM"}),
      ints("SideNumber", "HCURVE-S", {0, 0}),
      texts("SourceID", "HCURVE-S", {"FEED", "VAP"}, 12),
      ints("DewPointIndices", "HCURVE-S", {2, 3}),
      ints("BubblePointIndices", "HCURVE-S", {5, 1}),
      ints("WaterPointIndices", "HCURVE-S", {34, 2}),
  });
  expectPoints("HCURVE-S", {3, 5}, {100.0, 100.0});
}

TEST_F(EquipmentProblem, HeatingCurvesFromTheSidesOfAUnitTakeTheSideWordOfItsType) {
  // An exchanger's sides stand in IH113, any other unit's in IH112.
  expectCurves({
      texts("SourceType", "HCURVE-X", {"UNIT", "UNIT"}),
      texts("SourceID", "HCURVE-X", {"HX-1", "HX-1"}, 12),
      ints("SideNumber", "HCURVE-X", {2, 1}),
      ints("SideNumber", "HCURVE-C", {4, 5}),
      texts("SourceID", "HCURVE-C", {"COMP-1", "COMP-1"}, 12),
      ints("HcurveType", "HCURVE-C", {3, 4}),
      ints("DewPointIndices", "HCURVE-C", {0, 1}),
      ints("WaterPointIndices", "HCURVE-C", {0, 2}),
      ints("BubblePointIndices", "HCURVE-C", {0, 0}),
  });
  // The rates of real sector 9: 40 and 60.
  expectPoints("HCURVE-X", {2, 2}, {40.0, 60.0});
}

TEST_F(EquipmentProblem, HeatingCurvesAreCappedAtFiftyCurvesOfAHundredPoints) {
  const auto number = ask("HCurve", "NumberOfHCurves", "HCURVE-60");
  EXPECT_EQ(number.integers, Ints{60});
  const auto points = ask("HCurve", "NumberOfPoints", "HCURVE-60");
  ASSERT_EQ(points.count, 50);
  EXPECT_EQ(points.integers[0], 130);
  EXPECT_EQ(points.integers[49], 0);
  EXPECT_EQ(ask("HCurve", "HcurveType", "HCURVE-60").integers, Ints(50, 9));
  const auto t = ask("HCurve", "Temperatures", "HCURVE-60");
  EXPECT_EQ(t.ierr, 0);
  ASSERT_EQ(t.count, 100);
  for (std::int32_t j = 1; j <= 100; ++j) {
    EXPECT_DOUBLE_EQ(t.reals[static_cast<std::size_t>(j - 1)], 1078.0 + j / 1000.0) << j;
  }
}

TEST_F(EquipmentProblem, HeatingCurvesThatCannotBeReadAreRefusedWithALine) {
  // A curve that cannot be read leaves COUNT at the number of curves; a missing rate ends
  // the request before that is set. Each is the refusal the header lists, status 1 with its
  // line (they answered status 99, which no host was told of, and no line).
  struct Case {
    std::string unit, why;
    std::int32_t count;
    std::string line;
  };
  for (const Case& c : std::vector<Case>{
           {"HCURVE-NOBLK", "curve 2 has no point block", 2, " CURVE POINTS MISSING FOR "},
           {"HCURVE-BIG", "the block is longer than the area", 2, " CURVE POINTS MISSING FOR "},
           {"HCURVE-SHORT", "4 points, 2 held", 1, " CURVE POINTS MISSING FOR "},
           {"HCURVE-ODD", "a curve rate is missing", 0, " CURVE RATE MISSING FOR "}}) {
    for (const std::string attr : {"Temperatures", "CpLiquid", "MoleRateVapor"}) {
      SCOPED_TRACE(c.unit + " (" + c.why + ") " + attr);
      const auto a = ask("HCurve", attr, c.unit);
      EXPECT_EQ(a.ierr, 1);
      EXPECT_EQ(a.count, c.count);
      std::string shownAttr = attr, shownId = c.unit;
      shownAttr.resize(20, ' ');
      shownId.resize(12, ' ');
      EXPECT_EQ(a.out, c.line + shownAttr + " OF " +
                           shownId.substr(0, shownId.find_last_not_of(' ') + 1) + "\n");
    }
  }
  // The curve headers need no point block.
  EXPECT_EQ(ask("HCurve", "NumberOfPoints", "HCURVE-NOBLK").integers, (Ints{2, 3}));
  EXPECT_EQ(ask("HCurve", "NumberOfPoints", "HCURVE-SHORT").integers, Ints{4});
  // A missing rate ends every request of the unit.
  EXPECT_EQ(ask("HCurve", "NumberOfPoints", "HCURVE-ODD").ierr, 1);
}

TEST_F(EquipmentProblem, NegativeStoredCountsAnswerNone) {
  // The count of curves is read as stored (PADATI refuses it as no count); it sizes none of
  // the curves' attributes, which are refused with its line rather than answered as "no
  // curves" with status 0.
  const auto curves = ask("HCurve", "NumberOfHCurves", "HCURVE-NEG");
  EXPECT_EQ(curves.ierr, 0);
  EXPECT_EQ(curves.integers, Ints{-3});
  for (const std::string attr : {"NumberOfPoints", "SourceID", "Temperatures", "Points"}) {
    SCOPED_TRACE(attr);
    const auto a = ask("HCurve", attr, "HCURVE-NEG");
    EXPECT_EQ(a.ierr, 1);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.out, " IMPLAUSIBLE VALUE OF NumberOfHCurves      FOR HCURVE-NEG   SIZES NO " +
                         attr + "\n");
  }
  // Curve 1 of -5 points reads nothing (and needs no block); curve 2's two points follow.
  EXPECT_EQ(ask("HCurve", "NumberOfPoints", "HCURVE-NEGPT").integers, (Ints{0, 2}));
  const auto t = ask("HCurve", "Temperatures", "HCURVE-NEGPT");
  EXPECT_EQ(t.ierr, 0);
  EXPECT_EQ(t.reals, (std::vector<double>{2078.001, 2078.002}));
}

TEST_F(EquipmentProblem, AHeatingCurveStreamThatNamesNoStreamLeavesItsRatesZero) {
  // Curve 1 of HCURVE-LOST names stream 77, curve 2 FEED (100 kmol/h).
  const auto rates = ask("HCurve", "MoleRateVapor", "HCURVE-LOST");
  EXPECT_EQ(rates.ierr, api_access::kZeroRateWarning);
  ASSERT_EQ(rates.count, 4);
  EXPECT_EQ(rates.reals[0], 0.0);
  EXPECT_EQ(rates.reals[1], 0.0);
  EXPECT_NEAR(rates.reals[2], 100.0 * (2085.0 + 0.001), 1e-9);
  EXPECT_NEAR(rates.reals[3], 100.0 * (2085.0 + 0.003), 1e-9);
  const auto id = ask("HCurve", "SourceID", "HCURVE-LOST");
  EXPECT_EQ(id.ierr, api_access::kZeroRateWarning);
  EXPECT_EQ(id.texts, (Strings{"", "FEED"}));
  // What needs no stream answers.
  const auto t = ask("HCurve", "Temperatures", "HCURVE-LOST");
  EXPECT_EQ(t.ierr, 0);
  EXPECT_EQ(t.reals, (std::vector<double>{1078.001, 1078.002, 2078.001, 2078.002}));
  // And the process lives.
  const auto run = [] {
    const bool answered =
        ask("HCurve", "StdVolRateVapor", "HCURVE-LOST").ierr == api_access::kZeroRateWarning &&
        ask("HCurve", "HcurveType", "HCURVE-LOST").ierr == 0;
    std::_Exit(answered ? 0 : 3);  // no static destructor: the problem files stay
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

TEST_F(EquipmentProblem, HeatingCurveRequestsOfOtherUnitsOrNamesAreRefused) {
  // One line for each of the two curves; COUNT the 3 + 5 points.
  const auto unknown = ask("HCurve", "Points", "HCURVE-S");
  EXPECT_EQ(unknown.ierr, 1);
  EXPECT_EQ(unknown.count, 8);
  EXPECT_EQ(unknown.out,
            " ATTRIBUTE NOT SUPPORTED: Points               FOR HCURVE\n"
            " ATTRIBUTE NOT SUPPORTED: Points               FOR HCURVE\n");
  const auto other = ask("HCurve", "Temperatures", "COMP-1");
  EXPECT_EQ(other.ierr, 1);
  EXPECT_NE(other.out.find("IS NOT HCURVE UNIT OP"), std::string::npos) << other.out;
  EXPECT_EQ(ask("HCurve", "Temperatures", "NO-SUCH-UNIT").ierr, 1);
}

}  // namespace
