// The six reactor readers on a problem whose reactors share one feed-side and one
// product-side stream: the per-component balance in the host's component order, the stored
// results and lists, the plug-flow profiles, and what a damaged block or a lost stream gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "access_test_support.hpp"
#include "api/access/data_requests.hpp"
#include "fixtures/problem_builder.hpp"
#include "fixtures/reactor_units.hpp"
#include "problem/problem.hpp"
#include "services/markers.hpp"
#include "storage/storage.hpp"
#include "support/allocation_counter.hpp"

namespace {

using access_tests::integerRequest;
using access_tests::realRequest;
using access_tests::textRequest;

// The fixture gives every reactor these two stream numbers, and the last part of the
// unsupported-attribute test looks for them again in the current stream sets, so they must agree
// with the numbers the problem builder assigns.
constexpr std::int32_t kFeed = 1;
constexpr std::int32_t kProd = 2;
// Pound, NIST Special Publication 811 (2008), Appendix B: 1 lb-mol = 0.45359237 kmol.
constexpr double kPound = 0.45359237;
// Takes kelvin, the temperature unit of the expected values in this file: 700 K becomes 1260 -
// 459.67 = 800.33 F.
double fahrenheit(double kelvin) { return 1.8 * kelvin - 459.67; }

// Wraps the fixture call in a function without arguments, because the test fixture type takes the
// address of such a function as its template argument and cannot pass the problem name itself.
fixtures::ProblemDescription reactorsProblem() { return fixtures::reactorsProblem("reactors"); }

using ReactorsProblem = access_tests::OpenedProblem<&reactorsProblem>;

// Compares a whole list, length first and then element by element. The status and unit class are
// not looked at here, so callers that care about them check them separately.
void expectReals(const access_tests::Reals& r, const std::vector<double>& expected,
                 double tolerance = 1e-5) {
  // A length mismatch must stop here, since the loop indexes the result by the expected size.
  // ASSERT leaves only this helper; the calling test goes on with its next check.
  ASSERT_EQ(r.values.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    // The tolerance is relative above magnitude 1 and absolute below it: an expected 12000 may be
    // off by 0.12, an expected 0.05 by 0.00001. The floor of 1.0 keeps an expected zero from
    // demanding an exact match. The index is printed on failure.
    EXPECT_NEAR(r.values[k], expected[k], tolerance * std::max(1.0, std::abs(expected[k]))) << k;
  }
}

// A class name and a unit id belong together: asking for an id under another reactor class is
// refused, as the unsupported-attribute test shows.
struct Unit {
  const char* cls;
  const char* id;
};
// One intact unit for each reactor class. Both the balance test and the allocation test walk this
// table, so a unit added here must carry the same feed and product as the others and also
// lengthens each steady round.
constexpr Unit kEveryReactor[] = {{"Reactor", "REACTOR-1"},    {"ConReactor", "CONREAC-1"},
                                  {"EquReactor", "EQUREAC-1"}, {"Cstr", "CSTR-1"},
                                  {"Plug", "PLUG-1"},          {"Gibbs", "GIBBS-1"}};

TEST_F(ReactorsProblem, BalanceInTheHostOrderForEveryReactorType) {
  // Host order METHANE, ETHANE, PROPANE, WATER. In: 50, 10, 40 and none (missing fraction);
  // out: 40, 20, 0, 20. Methane loses a fifth, propane all; ethane and water are formed.
  const std::vector<double> feed{50.0, 10.0, 40.0, 0.0};
  const std::vector<double> prod{40.0, 20.0, 0.0, 20.0};
  // Product minus feed, so consumption is negative: methane 40 - 50 = -10, propane 0 - 40 = -40,
  // while water goes from nothing to 20.
  const std::vector<double> change{-10.0, 10.0, -40.0, 20.0};
  // Converted share of the feed: methane (50 - 40) / 50 = 0.2, propane 40 / 40 = 1. Ethane, which
  // doubles, is expected as 0 and not as -1, and water has no feed to divide by and is 0 as well.
  const std::vector<double> fraction{0.2, 0.0, 1.0, 0.0};
  for (const Unit& u : kEveryReactor) {
    SCOPED_TRACE(u.id);
    const struct {
      const char* attr;
      // A reference, not a copy: the vectors are declared outside the loop and so outlive each
      // rebuilt table.
      const std::vector<double>& values;
      // The unit class reported beside the values. The three flow attributes share class 31; the
      // fraction has class 0 and is the same number in any unit set.
      std::int32_t iucls;
    } rows[] = {{"FeedMoles", feed, 31},
                {"ProdMoles", prod, 31},
                {"ChangeMoles", change, 31},
                {"FractionConv", fraction, 0}};
    for (const auto& row : rows) {
      SCOPED_TRACE(row.attr);
      const auto r = realRequest(u.cls, row.attr, u.id);
      EXPECT_EQ(r.ierr, 0);
      EXPECT_EQ(r.iucls, row.iucls);
      expectReals(r, row.values);
    }
  }
  // Molar flows in unit set 5 (lb-mol/h), the sign kept.
  std::vector<double> inPounds;
  // Dividing by the kilomoles in a pound-mole makes the numbers larger: -10 becomes about -22.046.
  // The negative sign has to survive the conversion.
  for (const double c : change) inPounds.push_back(c / kPound);
  expectReals(realRequest("Plug", "ChangeMoles", "PLUG-1", 5), inPounds);
}

TEST_F(ReactorsProblem, StoredIntegersAndResults) {
  struct IntegerRow {
    const char *cls, *attr, *id;
    std::int32_t value;
  };
  // The same attribute is read from differently built units, and the stored values differ between
  // most of them, so a reader that picks up another class's position tends to show as a wrong
  // number.
  const IntegerRow integerRows[] = {
      {"Reactor", "NumberOfReactions", "REACTOR-1", 2},
      {"Reactor", "ReactorTypeFlag", "REACTOR-1", 7},
      {"Reactor", "CalcTypeFlag", "REACTOR-1", 3},
      {"Reactor", "ReacModeFlag", "REACTOR-1", 2},
      {"Reactor", "ReactorPhase", "REACTOR-1", 1},
      {"ConReactor", "NumberOfReactions", "CONREAC-1", 1},
      {"ConReactor", "ReactorTypeFlag", "CONREAC-1", 5},
      {"ConReactor", "CalcTypeFlag", "CONREAC-1", 1},  // whatever is stored
      {"ConReactor", "ReacModeFlag", "CONREAC-1", 3},
      {"ConReactor", "ReactorPhase", "CONREAC-1", 2},
      {"EquReactor", "NumberOfReactions", "EQUREAC-1", 1},
      {"EquReactor", "ReactorTypeFlag", "EQUREAC-1", 3},
      {"EquReactor", "CalcTypeFlag", "EQUREAC-1", 2},
      {"EquReactor", "ReacModeFlag", "EQUREAC-1", 4},
      {"EquReactor", "ReactorPhase", "EQUREAC-1", 1},
      {"Cstr", "NumberOfReactions", "CSTR-1", 2},
      {"Cstr", "ReactorTypeFlag", "CSTR-1", 5},
      {"Cstr", "ReactorPhase", "CSTR-1", 1},
      {"Plug", "NumberOfReactions", "PLUG-1", 2},
      {"Plug", "ReactorTypeFlag", "PLUG-1", 1},
      {"Plug", "ReactorPhase", "PLUG-1", 2},
      {"Plug", "AnnulFluidFlag", "PLUG-1", 1},
      {"Plug", "NumberProfPoints", "PLUG-1", 3},
      {"Gibbs", "ReactorTypeFlag", "GIBBS-1", 4},
      {"Gibbs", "ReactorPhase", "GIBBS-1", 2},
  };
  for (const IntegerRow& row : integerRows) {
    SCOPED_TRACE(std::string(row.id) + " " + row.attr);
    const auto r = integerRequest(row.cls, row.attr, row.id);
    EXPECT_EQ(r.ierr, 0);
    // Comparing with a one-element vector checks the length too: a scalar attribute must come back
    // as exactly one value.
    EXPECT_EQ(r.values, std::vector<std::int32_t>{row.value});
  }

  struct RealRow {
    const char *cls, *attr, *id;
    // Checked along with the numbers, because a right value under the wrong class would be
    // converted wrongly in another unit set. The code can be negative: space velocity reports -2.
    std::int32_t iucls;
    // A list because ConversionBaseComp gives one value per reaction: REACTOR-1 has two reactions
    // and two conversions, CONREAC-1 one of each. For the tank, space time and space velocity are
    // reciprocals, 10 / 4 = 2.5 and 4 / 10 = 0.4, with the volume of 10 also read on its own.
    std::vector<double> values;  // unit set 1
  };
  const std::vector<RealRow> realRows{
      {"Reactor", "InletTemperature", "REACTOR-1", 1, {450.0}},
      {"Reactor", "InletPressure", "REACTOR-1", 4, {2100.0}},
      {"Reactor", "OutletTemperature", "REACTOR-1", 1, {500.0}},
      {"Reactor", "OutletPressure", "REACTOR-1", 4, {2000.0}},
      {"Reactor", "TotalDuty", "REACTOR-1", 26, {12000.0}},
      {"Reactor", "TotalHeatOfReaction", "REACTOR-1", 26, {-5000.0}},
      {"Reactor", "ConversionBaseComp", "REACTOR-1", 0, {0.9, 0.3}},
      {"ConReactor", "InletTemperature", "CONREAC-1", 1, {440.0}},
      {"ConReactor", "InletPressure", "CONREAC-1", 4, {2050.0}},
      {"ConReactor", "OutletTemperature", "CONREAC-1", 1, {510.0}},
      {"ConReactor", "OutletPressure", "CONREAC-1", 4, {1990.0}},
      {"ConReactor", "TotalDuty", "CONREAC-1", 26, {3300.0}},
      {"ConReactor", "TotalHeatOfReaction", "CONREAC-1", 26, {-700.0}},
      {"ConReactor", "ConversionBaseComp", "CONREAC-1", 0, {0.5}},
      {"EquReactor", "InletTemperature", "EQUREAC-1", 1, {430.0}},
      {"EquReactor", "InletPressure", "EQUREAC-1", 4, {2000.0}},
      {"EquReactor", "OutletTemperature", "EQUREAC-1", 1, {520.0}},
      {"EquReactor", "OutletPressure", "EQUREAC-1", 4, {1950.0}},
      {"EquReactor", "TotalDuty", "EQUREAC-1", 26, {800.0}},
      {"EquReactor", "TotalHeatOfReaction", "EQUREAC-1", 26, {-900.0}},
      {"EquReactor", "ConversionBaseComp", "EQUREAC-1", 0, {0.25}},
      {"Cstr", "InletTemperature", "CSTR-1", 1, {550.0}},
      {"Cstr", "InletPressure", "CSTR-1", 4, {1900.0}},
      {"Cstr", "ReactorTemperature", "CSTR-1", 1, {600.0}},
      {"Cstr", "ReactorPressure", "CSTR-1", 4, {1800.0}},
      {"Cstr", "TotalDuty", "CSTR-1", 26, {-300.0}},
      {"Cstr", "TotalHeatOfReaction", "CSTR-1", 26, {-50.0}},
      {"Cstr", "ReactorVolumeCalc", "CSTR-1", 16, {10.0}},
      {"Cstr", "ReactorSpaceTime", "CSTR-1", 8, {10.0 / 4.0}},
      {"Cstr", "ReactorSpaceVelocity", "CSTR-1", -2, {4.0 / 10.0}},
      {"Cstr", "ConversionBaseComp", "CSTR-1", 0, {0.4, 0.6}},
      {"Plug", "TotalDuty", "PLUG-1", 26, {900.0}},
      {"Plug", "TotalHeatOfReaction", "PLUG-1", 26, {-1200.0}},
      {"Plug", "NumberOfTubes", "PLUG-1", 0, {12.0}},
      {"Plug", "TubeDiameter", "PLUG-1", 10, {0.05}},
      {"Plug", "TubeLength", "PLUG-1", 9, {6.0}},
      {"Plug", "TotalVolume", "PLUG-1", 16, {0.14}},
      {"Plug", "HeatTransCoeff", "PLUG-1", 36, {0.3}},
      {"Plug", "ResidenceTime", "PLUG-1", 0, {0.02}},
      {"Plug", "VelocityMaximum", "PLUG-1", 9, {7.5}},
      {"Plug", "MaxVelocityDist", "PLUG-1", 9, {2.5}},
      {"Plug", "InletTemperature", "PLUG-1", 1, {600.0}},
      {"Plug", "InletPressure", "PLUG-1", 4, {3000.0}},
      {"Plug", "OutletTemperature", "PLUG-1", 1, {640.0}},
      {"Plug", "OutletPressure", "PLUG-1", 4, {2900.0}},
      {"Plug", "AnnulTempIn", "PLUG-1", 1, {300.0}},
      {"Plug", "AnnulPressIn", "PLUG-1", 4, {500.0}},
      {"Plug", "AnnulTempOut", "PLUG-1", 1, {320.0}},
      {"Plug", "AnnulPressOut", "PLUG-1", 4, {480.0}},
      {"Plug", "ConversionBaseComp", "PLUG-1", 0, {0.7, 0.1}},
      {"Gibbs", "InletTemperature", "GIBBS-1", 1, {420.0}},
      {"Gibbs", "InletPressure", "GIBBS-1", 4, {1600.0}},
      {"Gibbs", "ReactorTemperature", "GIBBS-1", 1, {700.0}},
      {"Gibbs", "ReactorPressure", "GIBBS-1", 4, {1500.0}},
      {"Gibbs", "TotalDuty", "GIBBS-1", 26, {450.0}},
      {"Gibbs", "TotalHeatOfReaction", "GIBBS-1", 26, {-80.0}},
      {"Gibbs", "GibbsMinFreeEnergy", "GIBBS-1", 0, {-123.0}},
  };
  // The id and attribute in the trace identify the failing row, since every row runs through the
  // same checks.
  for (const RealRow& row : realRows) {
    SCOPED_TRACE(std::string(row.id) + " " + row.attr);
    const auto r = realRequest(row.cls, row.attr, row.id);
    EXPECT_EQ(r.ierr, 0);
    EXPECT_EQ(r.iucls, row.iucls);
    expectReals(r, row.values);
  }
  // Temperatures in unit set 5 (F).
  expectReals(realRequest("Gibbs", "ReactorTemperature", "GIBBS-1", 5), {fahrenheit(700.0)});
}

TEST_F(ReactorsProblem, BaseComponentsByIdentifier) {
  const auto general = textRequest("Reactor", "BaseComponentID", "REACTOR-1");
  EXPECT_EQ(general.ierr, 0);
  EXPECT_EQ(general.elen, 4);
  // The names keep the stored order, which is not the host's component order: there METHANE comes
  // before PROPANE.
  EXPECT_EQ(general.values, std::vector<std::string>({"PROPANE", "METHANE"}));
  EXPECT_EQ(textRequest("Reactor", "BaseComponentID", "REACTOR-1", 4).values,
            std::vector<std::string>({"PROP", "METH"}))
      << "cut to the caller's element length";
  // Stored component 9 of a four-component problem: a blank, and the request refused.
  const auto tank = textRequest("Cstr", "BaseComponentID", "CSTR-1");
  EXPECT_EQ(tank.ierr, 1);
  // The refusal does not empty the list. The valid first name is still delivered and the bad entry
  // keeps its place as a blank, so positions still match the reactions.
  EXPECT_EQ(tank.values, std::vector<std::string>({"METHANE", ""}));
}

TEST_F(ReactorsProblem, PlugFlowProfilesFollowTheStoredPointCount) {
  // Each profile has three points, the count PLUG-1 reports as NumberProfPoints. The ends agree
  // with the scalar results: distance stops at the tube length of 6, the reactor temperature runs
  // from the inlet's 600 to the outlet's 640, and the annulus temperature from 300 to 320.
  const struct {
    const char* attr;
    std::int32_t iucls;
    std::vector<double> values;
  } rows[] = {{"ProfileDistance", 9, {0.0, 3.0, 6.0}},
              {"ReacTempProfile", 1, {600.0, 620.0, 640.0}},
              {"ReacPresProfile", 4, {3000.0, 2950.0, 2900.0}},
              {"AnnulTempProfile", 1, {300.0, 310.0, 320.0}},
              {"AnnulPresProfile", 4, {500.0, 490.0, 480.0}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.attr);
    const auto r = realRequest("Plug", row.attr, "PLUG-1");
    EXPECT_EQ(r.ierr, 0);
    EXPECT_EQ(r.iucls, row.iucls);
    expectReals(r, row.values);
    // A profile without points is a valid empty answer: status 0 and count 0, not a refusal.
    const auto none = realRequest("Plug", row.attr, "PLUG-0");
    EXPECT_EQ(none.ierr, 0);
    EXPECT_EQ(none.count, 0);
  }
  // Counts beyond the stored sectors stop at their ends; a negative count gives none.
  EXPECT_EQ(realRequest("Plug", "AnnulTempProfile", "PLUG-CUT").count, 1);
  // Two profiles of one unit can end at different points: here one annulus temperature is still
  // within the stored data and no annulus pressure is.
  EXPECT_EQ(realRequest("Plug", "AnnulPresProfile", "PLUG-CUT").count, 0);
  // The cut affects the profiles only; the two reactions of this unit keep their conversions and
  // their base components.
  expectReals(realRequest("Plug", "ConversionBaseComp", "PLUG-CUT"), {0.7, 0.1});
  EXPECT_EQ(textRequest("Plug", "BaseComponentID", "PLUG-CUT").count, 2);
  EXPECT_EQ(realRequest("Plug", "ConversionBaseComp", "PLUG-0").count, 0);
  // The stored count itself is negative: no count, 0 with the warning.
  const auto reactions = integerRequest("Plug", "NumberOfReactions", "PLUG-0");
  // Unlike the lists, a scalar request still returns one element, so the 0 needs the warning
  // status to tell it from a stored zero.
  EXPECT_EQ(reactions.values, std::vector<std::int32_t>{0});
  EXPECT_EQ(reactions.ierr, api_access::kZeroRateWarning) << reactions.out;
}

// A flag or code the reader returns as stored, far outside what any unit stores: 0 with the
// warning and its line (before: 1,572,864 with status 0); a stored one comes back as it is.
TEST_F(ReactorsProblem, AFlagOutsideItsRangeIsMissingWithTheWarning) {
  const auto damaged = integerRequest("Plug", "AnnulFluidFlag", "PLUG-CUT");
  EXPECT_EQ(damaged.ierr, api_access::kZeroRateWarning) << damaged.out;
  EXPECT_EQ(damaged.values, std::vector<std::int32_t>{0});
  // The printed line names the attribute, which lets a user trace the replaced 0 to its request.
  EXPECT_NE(damaged.out.find(" WARNING: IMPLAUSIBLE VALUE OF AnnulFluidFlag"), std::string::npos)
      << damaged.out;
  // The counterpart on an intact unit: a plausible flag must pass the range check unchanged and
  // with status 0.
  const auto stored = integerRequest("Plug", "AnnulFluidFlag", "PLUG-1");
  EXPECT_EQ(stored.ierr, 0);
  EXPECT_EQ(stored.values, std::vector<std::int32_t>{1});
}

TEST_F(ReactorsProblem, MissingPlacesGiveZerosAndARefusal) {
  // The tank without variable-table row 11 has no conversion sector; its space time has a
  // zero divisor.
  const auto conversions = integerRequest("Cstr", "NumberOfReactions", "CSTR-2");
  // The reaction count does not depend on the conversion sector, so it is still answered while the
  // conversions are refused below.
  EXPECT_EQ(conversions.values, std::vector<std::int32_t>{2});
  std::int32_t count = 0, iunset = 1, iucls = 0, ierr = 0;
  std::vector<float> rval(4, -7.0f);
  api_access::PADATR("Cstr", "ConversionBaseComp", "CSTR-2", rval, count, iunset, iucls, ierr);
  EXPECT_EQ(ierr, 1);
  // Both ratios must come out as plain 0 with status 0, neither infinite nor refused, although a
  // ratio and its reciprocal are asked for.
  for (const char* attr : {"ReactorSpaceTime", "ReactorSpaceVelocity"}) {
    const auto r = realRequest("Cstr", attr, "CSTR-2");
    EXPECT_EQ(r.ierr, 0) << attr;
    expectReals(r, {0.0});
  }
  // The unit class is reported even when the value falls back to 0.
  EXPECT_EQ(realRequest("Cstr", "ReactorSpaceVelocity", "CSTR-2").iucls, -2);
  // The conversion reactor whose variable table has row 1 only.
  expectReals(realRequest("ConReactor", "OutletTemperature", "CONREAC-2"), {510.0});
  // Refusal goes attribute by attribute: the outlet temperature above is still found through row
  // 1, while pressure and duty have no row to lead to them.
  EXPECT_EQ(realRequest("ConReactor", "OutletPressure", "CONREAC-2").ierr, 1);
  EXPECT_EQ(realRequest("ConReactor", "TotalDuty", "CONREAC-2").ierr, 1);
}

TEST_F(ReactorsProblem, ALostStreamRefusesOnlyTheBalance) {
  // The balance needs the component flows of the streams, so losing one refuses it. The reactor
  // temperature is held with the unit itself and still reads 700.
  const auto feed = realRequest("Gibbs", "FeedMoles", "GIBBS-LOST");
  EXPECT_EQ(feed.ierr, 1);
  const auto t = realRequest("Gibbs", "ReactorTemperature", "GIBBS-LOST");
  EXPECT_EQ(t.ierr, 0);
  expectReals(t, {700.0});
}

TEST_F(ReactorsProblem, UnsupportedAttributesAndTheStreamsLeftCurrent) {
  // Support depends on the class, not on the attribute alone: CalcTypeFlag is answered for Reactor
  // but not for Cstr or Plug, and ReactorTemperature for Cstr and Gibbs but not for Reactor. The
  // wording is the class-specific end of the message.
  const struct {
    const char *cls, *attr, *id, *wording;
  } rows[] = {{"Cstr", "CalcTypeFlag", "CSTR-1", " FOR CSTR"},
              {"Plug", "CalcTypeFlag", "PLUG-1", " FOR PLUG FLOW"},
              {"Gibbs", "NumberOfReactions", "GIBBS-1", " FOR GIBBS REACTOR"},
              {"Reactor", "ReactorTemperature", "REACTOR-1", " FOR REACTOR"},
              {"ConReactor", "Nothing", "CONREAC-1", " FOR CON REACTOR"},
              {"EquReactor", "Nothing", "EQUREAC-1", " FOR EQUIL REACTOR"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.attr);
    const auto r = integerRequest(row.cls, row.attr, row.id);
    EXPECT_EQ(r.ierr, 1);
    EXPECT_EQ(r.count, 0);
    EXPECT_NE(r.out.find(" ATTRIBUTE NOT SUPPORTED: "), std::string::npos);
    EXPECT_NE(r.out.find(row.wording), std::string::npos) << r.out;
    // A refused attribute still leaves the unit's own streams current, the feed in set 2 and the
    // product in set 1.
    EXPECT_EQ(problem::SRPSET.set2.stream, kFeed);
    EXPECT_EQ(problem::SRPSET.set1.stream, kProd);
  }
  // An existing unit of another class and an unknown id are told apart by their messages.
  const auto wrong = integerRequest("Gibbs", "ReactorPhase", "CSTR-1");
  EXPECT_EQ(wrong.ierr, 1);
  EXPECT_NE(wrong.out.find(" IS NOT GIBBS REACTOR"), std::string::npos);
  EXPECT_NE(integerRequest("Gibbs", "ReactorPhase", "NO-SUCH").out.find(" INVALID UNIT ID: "),
            std::string::npos);
}

TEST_F(ReactorsProblem, RepeatedRequestsKeepTheStoreAndAllocateNothing) {
  // Allocated once, outside the measured rounds, and large enough for the longest list asked for,
  // the four component flows.
  std::vector<float> rval(8);
  std::int32_t count = 0, iunset = 1, iucls = 0, ierr = 0;
  // Calls PADATR directly instead of the request helpers, whose results carry containers of their
  // own and would disturb the allocation count. A round is eight requests, six balances and two
  // lists, so 126 rounds make 1,008.
  const auto round = [&] {
    for (const Unit& u : kEveryReactor) {
      api_access::PADATR(u.cls, "FeedMoles", u.id, rval, count, iunset, iucls, ierr);
    }
    api_access::PADATR("Plug", "ReacTempProfile", "PLUG-1", rval, count, iunset, iucls, ierr);
    api_access::PADATR("Cstr", "ConversionBaseComp", "CSTR-1", rval, count, iunset, iucls, ierr);
  };
  // Three rounds settle the unit and stream slots; then 1,000 requests.
  access_tests::expectSteady(round, 126);
}

}  // namespace
