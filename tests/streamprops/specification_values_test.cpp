// Specification values on the specifications of a built problem: one table over operator,
// comparison form, tolerance kind and sign and units, each case giving the target,
// calculated value, deviation, tolerance and the not-met flag worked out here; division by
// a zero operand; a missing second operand; the stored target alone; a calculated quantity;
// a CS item; a reaction the problem lacks; the two operators on their own; and the general
// flash's slot.
#include "streamprops/specification_values.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fixtures/problem_builder.hpp"
#include "flash/slots.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "problem/streams.hpp"
#include "services/markers.hpp"
#include "services/services.hpp"
#include "services/slots.hpp"
#include "storage/storage.hpp"
#include "streamprops/property_codes.hpp"
#include "streamprops_support.hpp"
#include "support/test_support.hpp"

namespace {

using streamprops::SpecificationResult;

constexpr double kFeedTemperature = 350.0;  // K
constexpr double kZeroCelsius = 273.15;
// Unit words are built as 1 * 1000 plus a unit number, giving 1011 and 1013; they go into word 11
// of an operand or of the result sector. A unit word of 0 leaves the value unconverted in the
// cases below.
constexpr std::int32_t kCelsius = 1 * 1000 + 11;     // temperature in C
constexpr std::int32_t kFahrenheit = 1 * 1000 + 13;  // temperature in F

// One operand record.
struct Operand {
  // Selects where the value comes from: 1 a stream property, 5 the target of a specification named
  // by a unit, 6 a number stored in the specification itself, 7 a method-set parameter, 8 a
  // reaction item. The table also uses 2 for a source that has no value yet. The cases fill this
  // struct by position, so the fields must keep their order.
  std::int32_t type = 0;
  std::int32_t units = 0;
  std::int32_t code = 0;  // property code of a stream property (of stream 1)
  std::string setId, reactionId;
  // The unit number and the 1-based place in that unit's list. Unit 1 with position 2 leads to
  // specification 2, whose target is 80.0; position 4 is past the end of the list and gives a
  // missing value.
  std::int32_t unit = 0, position = 0;  // the specification a unit's data block names
  // A thermodynamic parameter: the method set, the components i * 10000 + j, the kind.
  std::int32_t parameterSet = 0, parameterComponents = 0, parameterKind = 0;
  std::int32_t reactionItem = 0;  // the item of a reaction's record
};

// A specification record.
struct Definition {
  std::int32_t kind = 0;
  // A value of 100 marks the tolerance as absolute; the result then reports it with a negative
  // sign, so 0.5 comes back as -0.5.
  std::int32_t options = 0;
  // 1 adds, 2 subtracts, 3 divides and 4 multiplies the two operands; 0 and 5 evaluate the first
  // one alone. In form B the same number is applied the other way round, to the target.
  std::int32_t op = 0;
  // With 0 the record's own tolerance counts. Kinds 1 and 3 take a global tolerance instead, which
  // this problem leaves at 0.0, so the 0.5 written in those cases has no effect.
  std::int32_t toleranceKind = 0;
  Operand first, second;
  double target = 0.0;
  double tolerance = 0.0;
  // Values of type 6 operands: stored1 serves the first operand and stored2 the second. A stream
  // operand plus a stored one therefore needs 0.0 in stored1 as a placeholder before the 3.15 in
  // stored2.
  double stored1 = 0.0, stored2 = 0.0;
  std::int32_t resultUnits = 0;
};

// Lays an operand out in its record, with indices counted from 0. Fields that a type does not use
// stay 0, except that the stream number is written for every operand, whatever its type.
std::vector<std::int32_t> operandWords(const Operand& o) {
  std::vector<std::int32_t> w(streamprops::spcrec::kWords, 0);
  w[0] = o.type;
  w[3] = 1;  // stream 1
  w[11] = o.units;
  w[12] = o.code;
  w[4] = o.unit;
  w[18] = o.position;
  w[7] = o.parameterSet;
  w[8] = o.parameterComponents;
  w[29] = o.parameterKind;
  w[24] = o.reactionItem;
  std::int32_t ierr = 0;
  if (!o.reactionId.empty()) {
    // The two names take three words each, the reaction at 34 to 36 and its set at 37 to 39, which
    // is the reverse of their order in Operand. Without a reaction name both stay zero.
    storage::TXTOIW(o.reactionId, std::span<std::int32_t>(w).subspan(34, 3), 3, ierr);
    storage::TXTOIW(o.setId, std::span<std::int32_t>(w).subspan(37, 3), 3, ierr);
  }
  return w;
}

// Builds the whole block of a specification. The position of a sector gives its meaning: header,
// first operand, second operand, result. An unused second operand must therefore still be present
// as a zero sector, or the result's units would be read from the wrong place.
fixtures::SpecificationSpec specification(const std::string& id, const Definition& d) {
  fixtures::SpecificationSpec s;
  s.identifier = id;
  fixtures::BlockSpec& r = s.record;
  std::vector<std::int32_t> header(10, 0);
  header[0] = d.kind;
  header[4] = d.options;
  header[5] = d.op;
  header[6] = d.toleranceKind;
  std::vector<std::int32_t> result(streamprops::spcrec::kWords, 0);
  result[11] = d.resultUnits;
  r.integers = {header, operandWords(d.first), operandWords(d.second), result};
  std::vector<double> reals(20, 0.0);
  reals[0] = d.target;
  reals[3] = d.tolerance;
  // These two words are what a type 6 operand refers to; the operand record itself carries no
  // value.
  reals[17] = d.stored1;
  reals[18] = d.stored2;
  r.reals = {reals};
  r.system = {{0, 0}};
  return s;
}

const Operand kTemperatureC{1, kCelsius, 201, "", ""};
// Carries only the units; the number itself is given in the Definition, as stored1 or stored2
// according to which operand this is.
Operand stored(std::int32_t units = 0) { return {6, units, 0, "", ""}; }
// Parameter KIND of COMPONENTS in method set 1.
Operand parameter(std::int32_t components, std::int32_t kind) {
  return {7, 0, 0, "", "", 0, 0, 1, components, kind};
}

struct Case {
  const char* what;
  Definition d;
  // The form passed to SPCVAL as its second argument: 0 compares the combined operands with the
  // target, 10 (form B) moves the second operand over to the target's side, and 100 asks for the
  // stored target only.
  std::int32_t code;
  SpecificationResult expected;
};

// T of the feed in C.
constexpr double kFeedC = kFeedTemperature - kZeroCelsius;

// The position of a case is its specification number, counted from 1. The first two must stay in
// place: the CS item and the slot test reuse case 1, and the unit's list relies on case 2 having
// the target 80.0. Example of form B: a target of 66.85 C with operator 2 and a second operand of
// 10 becomes 76.85 C, or 350 K, and is compared with the feed's 350 K. Without form B, results
// stay in the operand's units: 350 K is reported as 76.85 C, and against 77.0 deviates by -0.15.
std::vector<Case> cases() {
  return {
      {"one stream operand in C, relative tolerance met",
       {0, 0, 0, 0, kTemperatureC, {}, 76.85, 0.001},
       0,
       {76.85, kFeedC, (kFeedC - 76.85) / 76.85, 0.001, 0}},
      {"relative tolerance missed",
       {0, 0, 0, 0, kTemperatureC, {}, 80.0, 0.001},
       0,
       {80.0, kFeedC, (kFeedC - 80.0) / 80.0, 0.001, 1}},
      {"tolerance marked absolute",
       {0, 100, 0, 0, kTemperatureC, {}, 77.0, 0.5},
       0,
       {77.0, kFeedC, kFeedC - 77.0, -0.5, 0}},
      {"negative tolerance compares absolutely",
       {0, 0, 0, 0, kTemperatureC, {}, 77.0, -0.1},
       0,
       {77.0, kFeedC, kFeedC - 77.0, -0.1, 1}},
      {"absolute mark without units",
       {0, 100, 0, 0, stored(), {}, 10.0, 0.05, 10.4},
       0,
       {10.0, 10.4, 0.4, -0.05, 1}},
      {"positive tolerance with a target of 0.0 compares absolutely",
       {0, 0, 0, 0, stored(), {}, 0.0, 0.001, 0.0005},
       0,
       {0.0, 0.0005, 0.0005, 0.001, 0}},
      {"sum of a stream operand and a stored one",
       {0, 0, 1, 0, kTemperatureC, stored(), 80.0, 0.001, 0.0, 3.15},
       0,
       {80.0, kFeedC + 3.15, (kFeedC + 3.15 - 80.0) / 80.0, 0.001, 0}},
      {"difference",
       {0, 0, 2, 0, stored(), stored(), 6.0, 0.001, 10.0, 4.0},
       0,
       {6.0, 6.0, 0.0, 0.001, 0}},
      {"quotient",
       {0, 0, 3, 0, stored(), stored(), 2.5, 0.001, 10.0, 4.0},
       0,
       {2.5, 2.5, 0.0, 0.001, 0}},
      {"quotient by 0.0 keeps the first operand",
       {0, 0, 3, 0, stored(), stored(), 8.0, 0.001, 8.0, 0.0},
       0,
       {8.0, 8.0, 0.0, 0.001, 0}},
      {"product",
       {0, 0, 4, 0, stored(), stored(), 40.0, 0.001, 10.0, 4.0},
       0,
       {40.0, 40.0, 0.0, 0.001, 0}},
      {"a second operand not available yet is missing: the first stands",
       {0, 0, 1, 0, stored(), {2, 0, 0, "", ""}, 10.0, 0.001, 10.0},
       0,
       {10.0, 10.0, 0.0, 0.001, 0}},
      {"operator 5 evaluates one operand",
       {0, 0, 5, 0, stored(), stored(), 10.0, 0.001, 10.0, 99.0},
       0,
       {10.0, 10.0, 0.0, 0.001, 0}},
      {"global tolerance 1 left at 0.0: met only when equal",
       {0, 0, 0, 1, stored(), {}, 10.0, 0.5, 10.0},
       0,
       {10.0, 10.0, 0.0, 0.0, 0}},
      {"global tolerance 3 left at 0.0 misses a near value",
       {0, 0, 0, 3, stored(), {}, 10.0, 0.5, 10.001},
       0,
       {10.0, 10.001, 0.001, 0.0, 1}},
      {"form B: the target plus the second operand against operand 1 in K",
       {0, 0, 2, 0, kTemperatureC, stored(), 66.85, 0.001, 0.0, 10.0},
       10,
       {kFeedTemperature, kFeedTemperature, 0.0, 0.001, 0}},
      {"form B: the target times the second operand",
       {0, 0, 3, 0, stored(), stored(), 5.0, 0.001, 10.0, 2.0},
       10,
       {10.0, 10.0, 0.0, 0.001, 0}},
      {"form B: the target over 0.0 is 1.0E30",
       {0, 0, 4, 0, stored(), stored(), 5.0, 0.001, 10.0, 0.0},
       10,
       {1.0e30, 10.0, (10.0 - 1.0e30) / 1.0e30, 0.001, 1}},
      {"form B: a negative target over 0.0 is -1.0E30",
       {0, 0, 4, 0, stored(), stored(), -5.0, 0.001, 10.0, 0.0},
       10,
       {-1.0e30, 10.0, (10.0 + 1.0e30) / -1.0e30, 0.001, 1}},
      {"form B: an absolute tolerance in F becomes relative to the target in K",
       {0, 100, 0, 0, {1, kFahrenheit, 201, "", ""}, {}, 170.33, 0.9},
       10,
       // 170.33 F is 350 K; 0.9 F of difference is 0.5 K.
       {(170.33 - 32.0) / 1.8 + kZeroCelsius, kFeedTemperature, 0.0, 0.5 / kFeedTemperature, 0}},
      {"the target of the specification a unit names",
       {0, 0, 0, 0, {5, 0, 0, "", "", 1, 2}, {}, 80.0, 0.001},
       0,
       {80.0, 80.0, 0.0, 0.001, 0}},
      {"a position the unit's list does not hold is missing",
       {0, 0, 0, 0, {5, 0, 0, "", "", 1, 4}, {}, 80.0, 0.001},
       0,
       {80.0, services::DMISS, (services::DMISS - 80.0) / 80.0, 0.001, 1}},
      {"the stored target alone",
       {0, 0, 0, 0, kTemperatureC, {}, 76.85, 0.001},
       100,
       {76.85, 0.0, 0.0, 0.0, 1}},
      // Methane's critical temperature, 190.56 K, and pressure, 4599 kPa (the fixture's
      // published constants), from the set's equation-of-state block.
      {"a thermodynamic parameter of the method set",
       {0, 0, 0, 0, parameter(10000, 1), {}, 190.56, 0.001},
       0,
       {190.56, 190.56, 0.0, 0.001, 0}},
      {"a pure-component parameter written p * 10001, over a second one",
       {0, 0, 3, 0, parameter(10001, 2), parameter(20000, 2), 4599.0 / 4872.0, 0.001},
       0,
       {4599.0 / 4872.0, 4599.0 / 4872.0, 0.0, 0.001, 0}},
      {"a parameter kind the set does not carry is missing",
       {0, 0, 0, 0, parameter(10000, 99), {}, 80.0, 0.001},
       0,
       {80.0, services::DMISS, (services::DMISS - 80.0) / 80.0, 0.001, 1}},
      {"a calculated quantity in K from the result's units",
       {2, 0, 1, 0, kTemperatureC, stored(), 0.0, 0.0, 0.0, 5.0, kCelsius},
       0,
       {0.0, kFeedTemperature + 5.0, 0.0, 0.0, 1}},
  };
}

// The reaction items and the words of the reaction's record they read: 1 real 29, 2 real 8,
// 5 real 3, 6 real 12, 15 to 17 reals 37 to 39 of the first real sector, 7 to 14 the second
// sector; 3, 4, 18 and 19 (per-component arrays whose place the record does not lay down)
// and items outside the list are missing.
struct ReactionItem {
  std::int32_t item;
  double expected;
};
constexpr ReactionItem kReactionItems[] = {
    {1, 129.0}, {2, 108.0}, {5, 103.0}, {6, 112.0}, {7, 201.0}, {14, 208.0}, {15, 137.0},
    {17, 139.0}, {3, services::DMISS}, {4, services::DMISS}, {18, services::DMISS},
    {19, services::DMISS}, {20, services::DMISS}};

class SpecificationValues : public ::testing::Test {
 protected:
  // Specifications are numbered in the order they are pushed: the table's cases first, then the
  // one with the unknown reaction, then one per reaction item. The tests compute their numbers
  // from this order, so a new specification belongs after these or the offsets must change too.
  void SetUp() override {
    fixtures::ProblemDescription d;
    d.name = "specs";
    for (const char* name : {"METHANE", "ETHANE"}) {
      d.components.push_back(fixtures::publishedComponent(name));
    }
    d.methodSets = {fixtures::equationOfStateSet("PR", 102)};
    fixtures::StreamSpec feed;
    feed.name = "FEED";
    feed.temperature = kFeedTemperature;
    feed.pressure = 200.0;
    feed.rate = 5.0;
    feed.vapourFraction = 1.0;
    feed.composition = {0.9, 0.1};
    feed.vapour = {0.9, 0.1};
    feed.integerWords = {{20, 1}};
    d.streams = {feed};
    // A unit whose data block names specifications 1 and 2 in its system sector 15.
    fixtures::UnitSpec unit;
    unit.identifier = "DRUM";
    unit.type = 1;
    fixtures::BlockSpec data;
    // Fourteen filler sectors are needed before index 14 can serve as sector 15.
    data.system.assign(15, std::vector<std::int32_t>{0});
    data.system[14] = {1, 2, 1};
    data.integers = {{0}};
    unit.data = data;
    d.flowsheet.units = {unit};
    std::int32_t k = 0;
    for (const Case& c : cases()) {
      d.flowsheet.specifications.push_back(specification("SPEC" + std::to_string(++k), c.d));
    }
    // Neither NOSET nor NORX is defined in the problem, so this operand can find no record.
    Definition reaction{0, 0, 0, 0, {8, 0, 0, "NOSET", "NORX"}, {}, 1.0, 0.001};
    d.flowsheet.specifications.push_back(specification("REACTION", reaction));
    // A reaction set with results and its reaction, whose first real sector holds
    // 100 + k at word k and second 200 + k; and one specification per reaction item.
    fixtures::ReactionSetSpec set;
    set.identifier = "RXSET";
    set.record.integers[0].assign(21, 0);
    set.record.integers[0][20] = 1;
    d.flowsheet.reactionSets = {set};
    fixtures::ReactionSpec rx;
    rx.identifier = "RX1";
    rx.set = "RXSET";
    // Item 17 reads word 39, so the first sector needs at least that many words; items 7 to 14 use
    // up all eight of the second.
    rx.record.reals[0].resize(40);
    rx.record.reals[1].resize(8);
    for (std::size_t j = 0; j < 40; ++j) rx.record.reals[0][j] = 101.0 + static_cast<double>(j);
    for (std::size_t j = 0; j < 8; ++j) rx.record.reals[1][j] = 201.0 + static_cast<double>(j);
    d.flowsheet.reactions = {rx};
    for (const ReactionItem& r : kReactionItems) {
      Operand o{8, 0, 0, "RXSET", "RX1"};
      o.reactionItem = r.item;
      d.flowsheet.specifications.push_back(specification(
          "RXITEM" + std::to_string(r.item), Definition{0, 0, 0, 0, o, {}, 1.0, 0.001}));
    }
    // A copy of case 1 in a separate class with its own numbering, so item 1 there must give the
    // same result as specification 1.
    d.flowsheet.csItems.push_back(specification("CS1", cases()[0].d));
    streamprops_test::openProblem(dir_, d);
  }
  // The problem is closed here, before the members are destroyed, so its files are no longer in
  // use when the temporary directory goes.
  void TearDown() override { streamprops_test::closeProblem(); }

  static void expectResult(const SpecificationResult& got, const SpecificationResult& want) {
    // The unit table keeps its factors and offsets in single precision.
    const auto near = [](double a, double b) {
      // The bound is relative for large values and never below 1e-5. A target of 1.0e30 or a
      // missing-value marker could not be matched by an absolute bound alone, and an expected
      // deviation of 0.0 could not be matched by a relative one.
      EXPECT_NEAR(a, b, std::max(1e-5, 1e-6 * std::abs(b)));
    };
    near(got.sval, want.sval);
    near(got.vcalc, want.vcalc);
    near(got.err, want.err);
    near(got.tol, want.tol);
    EXPECT_EQ(got.notmet, want.notmet);
    // A target of 0.0 must not end up as a divisor: the deviation is then the plain difference,
    // 0.0005 in the table.
    EXPECT_TRUE(std::isfinite(got.err));
  }

  testing_support::TempDir dir_;
};

TEST_F(SpecificationValues, TableOfOperatorsFormsTolerancesAndUnits) {
  std::int32_t n = 0;
  for (const Case& c : cases()) {
    ++n;
    SCOPED_TRACE(c.what);
    expectResult(streamprops::SPCVAL(n, c.code), c.expected);
    // The current item must be the specification asked for, even when its operand led to another
    // one, as with the unit that names specification 2.
    EXPECT_EQ(problem::SPCUR.item, n);
  }
}

TEST_F(SpecificationValues, ACsItemIsReadFromItsOwnClass) {
  // Adding 10000 to the form code selects the CS items instead of the specifications.
  expectResult(streamprops::SPCVAL(1, 10000), cases()[0].expected);
}

TEST_F(SpecificationValues, AReactionTheProblemLacksIsMissingWithOneMessage) {
  const std::int32_t n = static_cast<std::int32_t>(cases().size()) + 1;
  const std::int32_t errors = services::ERCNTS.perLevel(3);
  const SpecificationResult r = streamprops::SPCVAL(n, 0);
  EXPECT_EQ(r.vcalc, services::DMISS);
  EXPECT_EQ(r.notmet, 1);
  // The counter is compared with its value before the call, so messages from setting up the
  // problem do not matter; exactly one more is allowed.
  EXPECT_EQ(services::ERCNTS.perLevel(3), errors + 1);
  EXPECT_EQ(problem::SPCUR.item, n);
}

TEST_F(SpecificationValues, ReactionItemsReadTheirWordsOfTheRecord) {
  std::int32_t n = static_cast<std::int32_t>(cases().size()) + 1;
  for (const ReactionItem& r : kReactionItems) {
    SCOPED_TRACE(r.item);
    // The count starts at the unknown reaction's specification, so the increment comes before the
    // call to reach the first item.
    const SpecificationResult result = streamprops::SPCVAL(++n, 0);
    // Exact comparison works here because the operands have no units and the stored values are
    // whole numbers.
    EXPECT_EQ(result.vcalc, r.expected);
    // The target is 1.0 and the smallest value read is 103.0, far outside a tolerance of 0.001; a
    // missing value counts as not met as well.
    EXPECT_EQ(result.notmet, 1);
    EXPECT_EQ(problem::SPCUR.item, n);
  }
}

// SPOPER undoes what SPCOMB does: for operator 1, SPCOMB gives 6 + 2 = 8 and SPOPER 6 - 2 = 4.
// Numbers outside 1 to 4 return the first argument from both. The last row shows a difference:
// SPCOMB takes -2.0e35 as missing and keeps 6.0, while SPOPER calculates with it.
TEST_F(SpecificationValues, CombineAndApplyNumberTheirOperatorsApart) {
  struct Row {
    std::int32_t op;
    double a, b, comb, oper;
  };
  const Row rows[] = {
      {0, 6.0, 2.0, 6.0, 6.0},  {1, 6.0, 2.0, 8.0, 4.0},
      {2, 6.0, 2.0, 4.0, 8.0},  {3, 6.0, 2.0, 3.0, 12.0},
      {4, 6.0, 2.0, 12.0, 3.0}, {5, 6.0, 2.0, 6.0, 6.0},
      {-1, 6.0, 2.0, 6.0, 6.0}, {1, 6.0, -2.0e35, 6.0, 2.0e35 + 6.0},
  };
  for (const Row& c : rows) {
    SCOPED_TRACE(c.op);
    EXPECT_EQ(streamprops::SPCOMB(c.op, c.a, c.b), c.comb);
    EXPECT_EQ(streamprops::SPOPER(c.op, c.a, c.b), c.oper);
  }
  // Division by zero also differs: SPCOMB keeps the numerator, SPOPER returns 1.0e30 with the
  // numerator's sign. The sign of a negative zero counts too, so a test for less than 0.0 would
  // not be enough.
  EXPECT_EQ(streamprops::SPCOMB(3, 6.0, 0.0), 6.0);
  EXPECT_EQ(streamprops::SPOPER(4, 0.0, 0.0), 1.0e30);
  EXPECT_EQ(streamprops::SPOPER(4, -0.0, 0.0), -1.0e30);
  EXPECT_EQ(streamprops::SPOPER(4, -3.0, 0.0), -1.0e30);
}

TEST_F(SpecificationValues, TheGeneralFlashAsksThroughItsSlot) {
  double sval = 0.0, vcalc = 0.0, err = 0.0, tol = 0.0;
  // Starts at a value that is neither met nor not met, so the 0 expected below has to come from
  // the call.
  std::int32_t notmet = -1;
  ASSERT_TRUE(flash::specificationValue(1, 0, sval, vcalc, err, tol, notmet));
  expectResult({sval, vcalc, err, tol, notmet}, cases()[0].expected);
  // Emptied, the slot leaves the specification not solved.
  const services::ScopedFill<flash::SpecificationValue> empty(&flash::fillSpecificationValue,
                                                              nullptr);
  EXPECT_FALSE(flash::specificationValue(1, 0, sval, vcalc, err, tol, notmet));
  // The first call left 0 here and 76.85 in vcalc, so these checks show that both are overwritten
  // even when the slot is empty.
  EXPECT_EQ(notmet, 1);
  EXPECT_EQ(vcalc, 0.0);
}

}  // namespace
