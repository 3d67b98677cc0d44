// The title, phase-envelope, calculator and user-added unit readers over the equipment
// problem: every attribute, the caps on curves and points, gaps between curves, counts that
// are negative or longer than what is stored.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "access_test_support.hpp"

namespace {

using equipment_tests::ask;
using equipment_tests::EquipmentProblem;
using equipment_tests::fahrenheit;
using equipment_tests::kPsi;
using Strings = std::vector<std::string>;
using Ints = std::vector<std::int32_t>;
using Reals = std::vector<double>;

// Compares element by element, each within 1e-7 of the expected size plus 1e-4. The fixed part
// gives an expected 0.0 some room; at 4600 the tolerance is 4.6e-4 + 1e-4 = 5.6e-4. The size check
// must stay first and fatal, because the loop indexes both vectors; it leaves only this helper,
// and the calling test goes on.
void expectReals(const Reals& got, const Reals& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t k = 0; k < got.size(); ++k) {
    EXPECT_NEAR(got[k], expected[k], 1e-7 * std::abs(expected[k]) + 1e-4) << k;
  }
}

TEST_F(EquipmentProblem, TitleAnswersEveryFieldWhateverTheIdentifier) {
  struct Case {
    std::string attr;
    std::int32_t count, elen;
    Strings values;
  };
  // All ten lines are expected back, so the eight after the two with text count as empty strings.
  Strings description(10, "");
  description[0] = "FIRST LINE OF THE DESCRIPTION";
  description[1] = "SECOND LINE";
  const std::vector<Case> cases{
      {"PROJECT", 1, 12, {"PROJECT-A"}},
      {"PROBLEM", 1, 12, {"PROBLEM-B"}},
      {"USER", 1, 12, {"ENGINEER"}},
      {"DATE", 1, 12, {"2026-12-11"}},
      {"SITE", 1, 4, {"SITE"}},
      {"DESCRIP", 10, 68, description},
      // The access open leaves the special field blank.
      {"SPECIAL", 1, 12, {""}},
  };
  for (const Case& c : cases) {
    // The title belongs to no unit, so a blank and an arbitrary identifier must give the same
    // answer.
    for (const std::string id : {"", "ANYTHING"}) {
      SCOPED_TRACE(c.attr + " " + id);
      const auto a = ask("TITLE", c.attr, id);
      EXPECT_EQ(a.ierr, 0);
      EXPECT_EQ(a.type, 2);
      EXPECT_EQ(a.count, c.count);
      EXPECT_EQ(a.elen, c.elen);
      EXPECT_EQ(a.texts, c.values);
    }
  }
  // Only the status and the element length are checked here, so the test does not depend on the
  // version text.
  const auto version = ask("TITLE", "VERSION", "");
  EXPECT_EQ(version.ierr, 0);
  EXPECT_EQ(version.elen, 12);
  // DESCRIP is accepted but this longer name is not, so a matching beginning is not enough. The
  // message shows the first ten characters of the name.
  const auto bad = ask("TITLE", "DESCRIPTION", "");
  EXPECT_EQ(bad.ierr, 1);
  EXPECT_EQ(bad.count, 0);
  EXPECT_EQ(bad.out, " ATTRIBUTE NOT SUPPORTED DESCRIPTIO FOR TITLE\n");
}

TEST_F(EquipmentProblem, PhaseEnvelopeAnswersEveryAttribute) {
  EXPECT_EQ(ask("Phase", "NumberOfPCurves", "PHASE-1").integers, Ints{2});
  const auto points = ask("Phase", "NumberOfPoints", "PHASE-1");
  EXPECT_EQ(points.type, 1);
  EXPECT_EQ(points.integers, (Ints{30, 40}));
  struct Constant {
    std::string attr;
    std::int32_t cls;
    Reals values;
  };
  // Values as set 1 answers them; the class decides how the loop below converts them for set 5.
  const std::vector<Constant> constants{
      {"CriticalTemperature", 1, {190, 300}},    {"CriticalPressure", 4, {4600, 4800}},
      {"CriconThermTemperature", 1, {200, 310}}, {"CriconThermPressure", 4, {4000, 4200}},
      {"CriconBarTemperature", 1, {180, 290}},   {"CriconBarPressure", 4, {4700, 4900}},
  };
  for (const Constant& c : constants) {
    for (const std::int32_t set : {1, 5}) {
      SCOPED_TRACE(c.attr + " in set " + std::to_string(set));
      const auto a = ask("Phase", c.attr, "PHASE-1", set);
      EXPECT_EQ(a.ierr, 0);
      EXPECT_EQ(a.type, 0);
      EXPECT_EQ(a.elen, 4);
      EXPECT_EQ(a.iucls, c.cls);
      Reals expected = c.values;
      if (set == 5) {
        // Temperatures need the offset of the scale as well as its factor; pressures need the
        // factor alone.
        for (double& v : expected) v = c.cls == 1 ? fahrenheit(v) : v / kPsi;
      }
      expectReals(a.reals, expected);
    }
  }
  // Curve 1 at positions 1 to 30, curve 2 at 121 to 160; the gap holds 0.0, not what the
  // stored block holds there.
  for (const std::int32_t set : {1, 5}) {
    SCOPED_TRACE(set);
    const auto t = ask("Phase", "Temperatures", "PHASE-1", set);
    const auto p = ask("Phase", "Pressures", "PHASE-1", set);
    // Each curve starts 120 places after the one before, and the count ends at the last point of
    // the last curve: 120 + 40 = 160.
    EXPECT_EQ(t.count, 160);
    EXPECT_EQ(p.count, 160);
    EXPECT_EQ(t.iucls, 1);
    EXPECT_EQ(p.iucls, 4);
    Reals et(160, 0.0), ep(160, 0.0);
    for (int j = 1; j <= 30; ++j) {
      et[j - 1] = 100.0 + j;
      ep[j - 1] = 1000.0 + j;
    }
    for (int j = 1; j <= 40; ++j) {
      // Point 1 of curve 2 goes to index 120 (position 121) and point 40 to index 159, the last.
      et[119 + j] = 200.0 + j;
      ep[119 + j] = 2000.0 + j;
    }
    if (set == 5) {
      for (std::size_t k = 0; k < 160; ++k) {
        // A 0.0 here marks the gap, since the points themselves run from 101 to 240. The offset
        // would turn it into a nonzero temperature, so it is left alone; a pressure of 0.0
        // survives the division below.
        if (et[k] != 0.0) et[k] = fahrenheit(et[k]);
        ep[k] /= kPsi;
      }
    }
    expectReals(t.reals, et);
    expectReals(p.reals, ep);
  }
}

TEST_F(EquipmentProblem, PhaseEnvelopeCapsCurvesAndPoints) {
  // 25 curves stored, 20 read; curve 1 of 130 points holds 120, curve 20 has 5.
  EXPECT_EQ(ask("Phase", "NumberOfPCurves", "PHASE-2").integers, Ints{25});
  // The vectors with one value per curve stop at 20, although the curve count above answers 25.
  EXPECT_EQ(ask("Phase", "CriticalTemperature", "PHASE-2").count, 20);
  const auto points = ask("Phase", "NumberOfPoints", "PHASE-2");
  EXPECT_EQ(points.count, 20);
  // The point count answers as stored, even where the curve itself is cut to 120 points.
  EXPECT_EQ(points.integers[0], 130);
  const auto t = ask("Phase", "Temperatures", "PHASE-2");
  // Nineteen full blocks of 120 places and the 5 points of curve 20: 2285 values.
  EXPECT_EQ(t.count, 120 * 19 + 5);
  // Index 119 is the last place of curve 1. Its points past 120 are dropped and must not run into
  // the block of curve 2, which starts at index 120.
  EXPECT_EQ(t.reals[119], 250.0);
  EXPECT_EQ(t.reals[120], 0.0);  // curve 2 has no points
  EXPECT_EQ(t.reals[120 * 19 + 4], 250.0);
  // A negative count: the stored count, and no curves.
  EXPECT_EQ(ask("Phase", "NumberOfPCurves", "PHASE-3").integers, Ints{-3});
  // A negative curve count is no error: the status stays 0 with nothing delivered, unlike the
  // unknown attribute below.
  const auto none = ask("Phase", "Temperatures", "PHASE-3");
  EXPECT_EQ(none.ierr, 0);
  EXPECT_EQ(none.count, 0);
  const auto bad = ask("Phase", "Points", "PHASE-1");
  EXPECT_EQ(bad.ierr, 1);
  EXPECT_EQ(bad.count, 0);
  EXPECT_EQ(bad.out, " ATTRIBUTE NOT SUPPORTED: Points               FOR PHASE ENVELOPE\n");
}

TEST_F(EquipmentProblem, CalculatorAnswersEveryAttribute) {
  EXPECT_EQ(ask("Calc", "NumberOfConstants", "CALC-1").integers, Ints{3});
  EXPECT_EQ(ask("Calc", "NumberOfParameters", "CALC-1").integers, Ints{2});
  EXPECT_EQ(ask("Calc", "NumberOfResults", "CALC-1").integers, Ints{5});
  for (const std::int32_t set : {1, 5}) {
    const auto c = ask("Calc", "ConstVector", "CALC-1", set);
    EXPECT_EQ(c.iucls, 0);
    // Class 0 has no unit conversion, so both sets give the same numbers and exact comparison
    // holds.
    EXPECT_EQ(c.reals, (Reals{1.5, 2.5, 3.5}));
    EXPECT_EQ(ask("Calc", "ParamVector", "CALC-1", set).reals, (Reals{10.0, 20.0}));
    // The result without a value is 0.0.
    EXPECT_EQ(ask("Calc", "ResultVector", "CALC-1", set).reals,
              (Reals{100.0, 0.0, 300.0, 400.0, 500.0}));
  }
  // Four results have values: they take the first four names, in order.
  const auto names = ask("Calc", "ResultNames", "CALC-1");
  EXPECT_EQ(names.type, 2);
  EXPECT_EQ(names.elen, 12);
  // The names are packed without regard to the gap in the values: RESULT-B is second here, where
  // ResultVector holds the 0.0.
  EXPECT_EQ(names.texts, (Strings{"RESULT-A", "RESULT-B", "RESULT-C", "RESULT-D"}));
  // Stored counts answer as stored; vectors hold no more than the count (never below 0) and
  // the stored sector.
  EXPECT_EQ(ask("Calc", "NumberOfConstants", "CALC-2").integers, Ints{-2});
  EXPECT_EQ(ask("Calc", "ConstVector", "CALC-2").count, 0);
  EXPECT_EQ(ask("Calc", "NumberOfParameters", "CALC-2").integers, Ints{50});
  // The count says 50 but two values are stored, so two come back; the vector is not filled up
  // with zeros as SupplVector is.
  EXPECT_EQ(ask("Calc", "ParamVector", "CALC-2").reals, (Reals{7.0, 8.0}));
  EXPECT_EQ(ask("Calc", "Names", "CALC-1").out,
            " ATTRIBUTE NOT SUPPORTED: Names                FOR CALCULATOR\n");
}

TEST_F(EquipmentProblem, UserAddedUnitAnswersItsFourVectors) {
  const auto i = ask("User", "IntegerVector", "USER-1");
  EXPECT_EQ(i.type, 1);
  // Fatal, because the next line reads the last of the 250 elements.
  ASSERT_EQ(i.count, 250);
  EXPECT_EQ(i.integers[249], 2500);
  const auto r = ask("User", "RealVector", "USER-1", 5);
  ASSERT_EQ(r.count, 500);
  EXPECT_EQ(r.iucls, 0);
  EXPECT_EQ(r.reals[0], 0.5);
  EXPECT_EQ(r.reals[499], 250.0);
  const auto h = ask("User", "HeatVector", "USER-1");
  ASSERT_EQ(h.count, 10);
  EXPECT_EQ(h.reals[9], 1010.0);
  // 10000 values, of which 100 are stored: the rest 0.0.
  const auto s = ask("User", "SupplVector", "USER-1");
  ASSERT_EQ(s.count, 10000);
  // Indices 99 and 100 are the two sides of the boundary between stored values and zero fill.
  EXPECT_EQ(s.reals[99], 300.0);
  EXPECT_EQ(s.reals[100], 0.0);
  EXPECT_EQ(s.reals[9999], 0.0);
  // The unit exists but is a calculator, so the request is refused by unit type, with the
  // identifier padded by blanks in the message.
  EXPECT_EQ(ask("User", "IntegerVector", "CALC-1").out,
            " UNIT ID: CALC-1       IS NOT USER ADDED UNIT OP\n");
}

}  // namespace
