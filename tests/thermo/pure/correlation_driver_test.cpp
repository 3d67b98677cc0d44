// XPCALC over a correlation set: which components it serves and where it stores them, the
// tabular forms, the clamps, the choice of extrapolation, the failures, the cache of
// XPCACH and the reading of a set from disk by XPSETF.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "fixtures/file_groups.hpp"
#include "platform/platform.hpp"
#include "problem/problem.hpp"
#include "pure_test_support.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "support/test_support.hpp"
#include "thermo/pure/pure.hpp"

namespace {

using correlation_testing::kFahrenheit;
using correlation_testing::Record;

// The tests put small correlation records into a set held in memory, make it current with
// installSet and read back what XPCALC, XPEVAL, XPCACH and XPSETF do with it. Most records come
// from this helper, a form 1 polynomial in T, so {20, 1} gives 320 at 300 K with slope 1. The
// fixture starts a fresh run before each of its tests, because the current set, the cache and the
// options are shared global state. Failures are observed as a stopped run, and the last test
// writes its sets to a file group and reads them back through the key list.
Record constant(std::int32_t component, std::vector<double> c) {
  Record r;
  r.component = component;
  r.form = 1;
  r.coefficients = std::move(c);
  return r;
}

// Holds the output arrays of the latest evaluate call, so a test checks them before it evaluates
// again.
class Correlations : public ::testing::Test {
 protected:
  void SetUp() override { correlation_testing::startRun(); }

  // XPCALC into arrays of N values.
  void evaluate(std::int32_t type, std::int32_t n, std::int32_t iconly, double t,
                std::int32_t iextrp = 0) {
    // The filler -99 differs from the 0 that XPCALC stores for a component it cannot serve, so an
    // untouched element shows up as a mismatch.
    values.assign(static_cast<std::size_t>(n), -99.0);
    slopes.assign(static_cast<std::size_t>(n), -99.0);
    pure::XPCALC(type, 1, n, iconly, 1, iextrp, t, 101.325, values, slopes);
  }

  // Runs CALL, which must stop the run (exit status 15); returns the first abort line.
  std::string stopLine(const std::function<void()>& call) {
    // Turns a stop of the run into a RunStopped exception, but only until this function returns.
    testing_support::StopThrows stop;
    try {
      call();
    } catch (const platform::RunStopped& stopped) {
      EXPECT_EQ(stopped.status, 15);
      return std::string(services::MSGTXT.lines(1).trimmed());
    }
    // Reached only when the call came back normally; the empty string then also fails the search
    // for a message number in the caller.
    ADD_FAILURE() << "the run did not stop";
    return {};
  }

  std::vector<double> values;
  std::vector<double> slopes;
};

TEST_F(Correlations, AllComponentsModeStoresByComponentNumber) {
  Record missing = constant(4, {40});
  missing.noCorrelation = true;
  Record second = constant(2, {20, 1});
  second.auxiliary = 2.5;
  // The records are deliberately out of order, so a result placed by record position instead of
  // component number would show. Component 5 lies beyond the four requested and must be skipped.
  correlation_testing::installSet(
      110, 1, {constant(3, {30}), constant(1, {10}), second, constant(5, {50}), missing});
  evaluate(110, 4, 0, 300.0);
  EXPECT_EQ(values, (std::vector<double>{10, 320, 30, 0}));
  EXPECT_EQ(slopes, (std::vector<double>{0, 1, 0, 0}));

  // One component, at position 1, only when NCOMPS is 1.
  evaluate(110, 1, 2, 300.0);
  EXPECT_EQ(values, (std::vector<double>{320}));
  // The auxiliary value of the record just served is left in XPCAUX.
  EXPECT_EQ(pure::XPCAUX, 2.5);
  // With three components requested the single-component argument 5 has no effect, and all three
  // are stored by number.
  evaluate(110, 3, 5, 300.0);
  EXPECT_EQ(values, (std::vector<double>{10, 320, 30}));
  evaluate(110, 1, 9, 300.0);
  EXPECT_EQ(values, (std::vector<double>{0}));
  evaluate(110, 1, 4, 300.0);
  EXPECT_EQ(values, (std::vector<double>{0})) << "a component without a correlation";
}

TEST_F(Correlations, SolidTypesServeTheSolidRangeByPosition) {
  // First solid 7 with one molar and one mass solid makes the solid range 7 to 8. Component 7
  // therefore goes to position 1 and component 8 to position 2.
  problem::COHDR(problem::cohdr::kFirstSolidCapable) = 7;
  problem::COHDR(problem::cohdr::kMolarSolids) = 1;
  problem::COHDR(problem::cohdr::kMassSolids) = 1;
  correlation_testing::installSet(311, 1,
                                  {constant(6, {60}), constant(7, {70}), constant(8, {80})});
  evaluate(311, 2, 0, 300.0);
  EXPECT_EQ(values, (std::vector<double>{70, 80}));
  evaluate(311, 1, 8, 300.0);
  EXPECT_EQ(values, (std::vector<double>{80}));
  // Component 6 has a record in the set but lies below the solid range, so the result is 0.
  evaluate(311, 1, 6, 300.0);
  EXPECT_EQ(values, (std::vector<double>{0}));
}

TEST_F(Correlations, TablesInterpolateInKelvin) {
  Record linear;
  linear.form = 801;
  linear.unitCode = kFahrenheit;  // tables are in K whatever the code word says
  linear.factor = 2.0;
  linear.coefficients = {1000, 3000, 4000};
  linear.tableTemperatures = {300, 400, 500};
  Record single;
  single.component = 2;
  single.form = 850;
  single.factor = 3.0;
  // A table with one point is constant: 7 times the factor 3 gives 21 with slope 0 at every
  // temperature.
  single.coefficients = {7};
  single.tableTemperatures = {300};
  correlation_testing::installSet(110, 1, {linear, single});
  struct Case {
    double t, value, slope;
  };
  // At 350 K the table gives 2000, doubled to 4000. A knot takes the slope of the interval below
  // it, as 400 K shows. Outside the table the end interval is continued: 250 K gives 1000 - 20 *
  // 50 = 0, and 600 K gives (4000 + 10 * 100) * 2 = 10000.
  for (const Case& c :
       {Case{350, 4000, 40}, Case{400, 6000, 40}, Case{250, 0, 40}, Case{600, 10000, 20}}) {
    SCOPED_TRACE(c.t);
    evaluate(110, 2, 0, c.t, 2);
    EXPECT_DOUBLE_EQ(values[0], c.value);
    EXPECT_DOUBLE_EQ(slopes[0], c.slope);
    EXPECT_EQ(values[1], 21.0);
    EXPECT_EQ(slopes[1], 0.0);
  }

  // A vapour pressure table interpolates ln Y in 1/T whatever IEXTRP asks.
  Record pressure;
  pressure.form = 801;
  pressure.coefficients = {3.5, 250};
  pressure.tableTemperatures = {300, 400};
  correlation_testing::installSet(1001, 1, {pressure});
  // The slope of ln Y against 1/T, about -5122 K. At 350 K this gives about 40.1, where a straight
  // line in T would give 126.75, so the two rules cannot be confused.
  const double b = std::log(250 / 3.5) / (1.0 / 400 - 1.0 / 300);
  for (double t : {350.0, 280.0, 450.0}) {
    SCOPED_TRACE(t);
    evaluate(1001, 1, 0, t, 1);
    const double expected = 3.5 * std::exp(b * (1 / t - 1 / 300.0));
    EXPECT_NEAR(values[0], expected, 1e-12 * expected);
    // From dV/dT = V * b * d(1/T)/dT, and d(1/T)/dT = -1/T^2.
    EXPECT_NEAR(slopes[0], -b * expected / (t * t), 1e-12 * expected);
  }
}

TEST_F(Correlations, ClampsByPropertyKind) {
  struct Case {
    std::int32_t type;
    double value, expected, slope;
  };
  for (const Case& c : {Case{1001, 2e8, 1e8, 0}, Case{1001, -5, 1e-10, 0}, Case{903, -5, 0, 0},
                        Case{1902, -5, 1e-30, 0}, Case{1121, -5, 1e-10, 0}, Case{110, -5, -5, 3},
                        Case{1001, 50, 50, 3}}) {
    SCOPED_TRACE(c.type);
    SCOPED_TRACE(c.value);
    // At 300 K the polynomial gives (value - 900) + 3 * 300 = value with slope 3. A slope of 0 in
    // the result therefore means that a clamp took effect, while type 110 passes -5 through
    // unchanged.
    correlation_testing::installSet(c.type, 1, {constant(1, {c.value - 900, 3})});
    evaluate(c.type, 1, 0, 300.0);
    EXPECT_EQ(values[0], c.expected);
    EXPECT_EQ(slopes[0], c.slope);
  }
}

TEST_F(Correlations, ExtrapolationKindFollowsIextrpAndTheType) {
  // The stored limit values drive the extrapolation, not the polynomial, so the test can change
  // them separately from the coefficients.
  Record r = constant(1, {0, 1});  // V = T on 200..400 K, value and slope stored at the limits
  r.tmin = 200;
  r.tmax = 400;
  r.valueAtTmin = 200;
  r.slopeAtTmin = 1;
  r.valueAtTmax = 400;
  r.slopeAtTmax = 1;
  correlation_testing::installSet(1001, 1, {r});
  evaluate(1001, 1, 0, 500.0, 0);  // the type's own: ln V linear in 1/T
  // The exponent is slope * T^2 / V at the limit, here 400, times (1/400 - 1/500) = 0.0005, so the
  // result is 400 * e^0.2 = 488.6 rather than the 500 of the linear rule.
  const double log = 400 * std::exp(400.0 * 400 / 400 * (1 / 400.0 - 1 / 500.0));
  EXPECT_NEAR(values[0], log, 1e-12 * log);
  evaluate(1001, 1, 0, 500.0, 1);
  EXPECT_DOUBLE_EQ(values[0], 500.0);
  EXPECT_DOUBLE_EQ(slopes[0], 1.0);

  // From a limit value of 0 the logarithmic extrapolation gives 0 with slope 0.
  r.valueAtTmax = 0.0;
  correlation_testing::installSet(1902, 1, {r});
  evaluate(1902, 1, 0, 500.0, 2);
  EXPECT_EQ(values[0], 1e-30) << "clamped";
  EXPECT_EQ(slopes[0], 0.0);
  // Type 110 has no lower clamp, so the bare 0 of the extrapolation is visible here, which the
  // floor of type 1902 hid.
  correlation_testing::installSet(110, 1, {r});
  evaluate(110, 1, 0, 500.0, 2);
  EXPECT_EQ(values[0], 0.0);
  EXPECT_EQ(slopes[0], 0.0) << "not the slope of an earlier component or call";

  // A linear extrapolation without a slope stays flat.
  r.slopeAtTmin = services::RMISS;
  // RMISS marks the slope at TMIN as absent. At 150 K, 50 K below the range, the value stays at
  // the stored 200.
  correlation_testing::installSet(110, 1, {r});
  evaluate(110, 1, 0, 150.0, 1);
  EXPECT_EQ(values[0], 200.0);
  EXPECT_EQ(slopes[0], 0.0);
}

TEST_F(Correlations, MissingSetStopsWithMessage1990002100) {
  correlation_testing::installSet(110, 1, {constant(1, {1})});
  const std::string line = stopLine([&] { evaluate(1001, 1, 0, 300.0); });
  EXPECT_NE(line.find("1990002100"), std::string::npos) << line;

  // The set already current is still usable.
  evaluate(110, 1, 0, 300.0);
  EXPECT_EQ(values[0], 1.0);

  // Starts at -1 so that the 0 for a set that was not found must have been written by XPSETF.
  std::int32_t found = -1;
  pure::XPSETF(1001, 1, 10, found);
  EXPECT_EQ(found, 0);
  pure::XPSETF(110, 1, 10, found);
  // For the current pair XPSETF returns the type itself; after a search it returns the position in
  // the key list, as the disk test shows.
  EXPECT_EQ(found, 110) << "the current pair: no search, no read";
}

TEST_F(Correlations, UndefinedFormsStopWithTheirMessages) {
  testing_support::TempDir dir;
  const std::string report = dir.file("report.txt").string();
  ASSERT_EQ(platform::openSequential(30, report, platform::FileStatus::Unknown,
                                     platform::FileAccess::Write),
            platform::IoResult::Ok);
  services::IOUNIT.report = 30;
  struct Case {
    std::int32_t form;
    std::int32_t message;
  };
  std::vector<Case> cases;
  // These form numbers are unknown and give message 1990002103. The second list holds forms that
  // are recognised but cannot be evaluated, which give 1990002102.
  for (std::int32_t form : {7, 12, 37, 40, 44, 45, 49, 99, 100, 522, 999, 1100}) {
    cases.push_back({form, 1990002103});
  }
  for (std::int32_t form : {6, 18, 23, 24, 28, 29, 31, 1006}) cases.push_back({form, 1990002102});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    Record r = constant(1, {1});
    r.form = c.form;
    correlation_testing::installSet(110, 1, {r});
    const std::string line = stopLine([&] { evaluate(110, 1, 0, 300.0); });
    EXPECT_NE(line.find(std::to_string(c.message)), std::string::npos) << line;
  }
  // Form 0 cannot be written in a code word (it reads as "no correlation"); XPEVAL itself
  // refuses it.
  std::array<double, pure::kMaxCoefficients> c{};
  double v = 0.0;
  double s = 0.0;
  std::int32_t istat = 0;
  // Called directly because a record with form 0 would be skipped before any evaluation, and the
  // refusal would go untested.
  EXPECT_NE(stopLine([&] {
              pure::XPEVAL(0, 1, 10, 1, c, 300.0, services::RMISS, services::RMISS, 1, 1.0, v, s, 0,
                           0, 0, 1, istat);
            }).find("1990002103"),
            std::string::npos);
  // The unit has to be closed before the file is read, so that all report text is on disk.
  platform::closeUnit(30, true);
  const std::string text = testing_support::readFile(report);
  EXPECT_NE(text.find(" ERROR (XPCALC) -- REQUESTED EQUATION FORM   37\n"
                      "       DOES NOT EXIST AND IS UNDEFINED.\n"
                      "       *****     EXECUTION TERMINATED     *****\n"),
            std::string::npos);
  EXPECT_NE(text.find("FORM   18\n       HAS NOT YET BEEN IMPLEMENTED.\n"), std::string::npos);
}

// XPEVAL reports through istat where the temperature lies: 0 inside, 1 above the upper limit, -1
// below the lower one. Outside, it leaves the value and slope to its caller. The starting values 9
// and -7 show which outputs were written.
TEST(XPEVAL, LimitsWithinTheToleranceCountAsInsideAndOutsideWritesNothing) {
  correlation_testing::startRun();
  std::array<double, pure::kMaxCoefficients> c{};
  c[0] = 1.0;
  c[1] = 2.0;
  double v = -7.0;
  double s = -7.0;
  std::int32_t istat = 9;
  const double tmax = 500.0;
  pure::XPEVAL(1, 1, 10, 2, c, tmax * (1 + 1e-16), tmax, 100.0, 1, 1.0, v, s, 0, 0, 0, 1, istat);
  EXPECT_EQ(istat, 0);
  EXPECT_DOUBLE_EQ(v, 1.0 + 2.0 * tmax);
  // The first call stored 1 + 2 * 500 = 1001, so the marks are set again before the two calls that
  // must write nothing.
  v = s = -7.0;
  // Only 5e-12 K above the limit of 500, yet already reported as above it.
  pure::XPEVAL(1, 1, 10, 2, c, tmax * (1 + 1e-14), tmax, 100.0, 1, 1.0, v, s, 0, 0, 0, 1, istat);
  EXPECT_EQ(istat, 1);
  pure::XPEVAL(1, 1, 10, 2, c, 50.0, tmax, 100.0, 1, 1.0, v, s, 0, 0, 0, 1, istat);
  EXPECT_EQ(istat, -1);
  EXPECT_EQ(v, -7.0);
  EXPECT_EQ(s, -7.0);
  pure::XPEVAL(1, 1, 10, 2, c, 1e6, services::RMISS, services::RMISS, 1, 1.0, v, s, 0, 0, 0, 1,
               istat);
  EXPECT_EQ(istat, 0) << "absent limits are never violated";
}

// The factors a and b lead to kelvin, K = a * u + b, and c and d lead back, u = c * K + d. Another
// unit class, or an unknown code such as 99, gets the identity.
TEST(XPTUNI, OnlyCelsiusRankineAndFahrenheitOfTheTemperatureClassConvert) {
  correlation_testing::startRun();
  struct Case {
    std::int32_t cls, code;
    double a, b, c, d;
  };
  for (const Case& k :
       {Case{1, 10, 1, 0, 1, 0}, Case{1, 11, 1, 273.15, 1, -273.15},
        Case{1, 12, 5.0 / 9.0, 0, 1.8, 0}, Case{1, 13, 5.0 / 9.0, 459.67 * 5 / 9, 1.8, -459.67},
        Case{2, 13, 1, 0, 1, 0}, Case{1, 99, 1, 0, 1, 0}}) {
    SCOPED_TRACE(k.code);
    double a = 0, b = 0, c = 0, d = 0;
    pure::XPTUNI(k.cls, k.code, a, b, c, d);
    EXPECT_DOUBLE_EQ(a, k.a);
    EXPECT_DOUBLE_EQ(b, k.b);
    EXPECT_DOUBLE_EQ(c, k.c);
    EXPECT_DOUBLE_EQ(d, k.d);
    // For Fahrenheit, 77 becomes 298.15 K and 1.8 * 298.15 - 459.67 returns 77.
    EXPECT_NEAR(c * (a * 77.0 + b) + d, 77.0, 1e-12) << "the two directions are inverse";
  }
  // Before the unit codes are loaded every unit is kelvin, a zero code included.
  services::UOMCOD = {};
  double a = 0, b = 0, c = 0, d = 0;
  pure::XPTUNI(1, 0, a, b, c, d);
  EXPECT_EQ(a, 1.0);
  EXPECT_EQ(b, 0.0);
}

TEST_F(Correlations, CacheEvaluatesOncePerTemperatureAndMethodSet) {
  // The call counters read below need the timing switch on; the old setting comes back when the
  // test ends.
  const testing_support::ScopedValue<std::int32_t> timing(
      services::GDPOPT.words(100 + services::kTimingSwitch), 1);
  correlation_testing::installComponents({{}, {}});
  correlation_testing::installSet(110, 1, {constant(1, {0, 2, 0.5}), constant(2, {0, 3})});
  const auto evaluations = [] { return services::TIMST2.calls(pure::kTimingSlotXPCALC); };
  const auto& cache = pure::XPCWRD;

  pure::XPCACH(1, 300.0, 100.0);
  pure::XPCACH(1, 300.0, 100.0);
  // A request for values alone is served by an entry that also has derivatives, so the count stays
  // at 1.
  pure::XPCACH(0, 300.0, 100.0);
  EXPECT_EQ(evaluations(), 1);
  // 600 + 45000 = 45600, and the slope is 2 + 2 * 0.5 * 300 = 302.
  EXPECT_DOUBLE_EQ(cache.values[0], 2 * 300 + 0.5 * 300 * 300);
  EXPECT_DOUBLE_EQ(cache.derivatives[0], 2 + 300);

  pure::XPCACH(0, 310.0, 100.0);  // values only at a new temperature
  EXPECT_EQ(evaluations(), 2);
  // The cache holds one temperature only: 310 K displaced 300 K, so going back costs another
  // evaluation.
  pure::XPCACH(0, 300.0, 100.0);
  EXPECT_EQ(evaluations(), 3);
  pure::XPCACH(1, 300.0, 100.0);  // its derivatives were cleared by the values-only calls
  EXPECT_EQ(evaluations(), 4);
  EXPECT_DOUBLE_EQ(cache.derivatives[0], 302.0);
  EXPECT_DOUBLE_EQ(cache.derivatives[1], 3.0);

  // The method set is part of the cache key, so the same temperature is evaluated again.
  problem::THCTL.currentSet = 2;  // another method set
  pure::XPCACH(0, 300.0, 100.0);
  EXPECT_EQ(evaluations(), 5);
  EXPECT_EQ(services::TIMST2.calls(pure::kTimingSlotXPCACH), 7);
  // The outer counter counts every call, the inner one only the five that had to evaluate.
  EXPECT_EQ(services::TIMST2.calls(pure::kTimingSlotXPCACHInner), 5);

  // The open's flash work arrays receive each evaluation.
  pure::XPCWRD.valueArray = storage::ICMGTR(2, 1);
  pure::XPCACH(0, 320.0, 100.0);
  // Component i is stored at the array pointer plus i, so component 2 is at + 2 and holds 960.
  EXPECT_DOUBLE_EQ(storage::CORSTO.real(pure::XPCWRD.valueArray + 2), 3 * 320.0);
}

TEST_F(Correlations, DamagedSetBlocksAreRejected) {
  std::int32_t length = 0;
  const std::int32_t p =
      correlation_testing::buildSet({constant(1, {1}), constant(2, {2})}, length);
  const std::int32_t header = storage::SBCUR.pointer(storage::SectorKind::Integer, 1);
  // The header now claims three records while the block holds two, and publishing must refuse it.
  storage::CORSTO[header + pure::xpshdr::kRecordCount] = 3;
  EXPECT_NE(stopLine([] { pure::publishCurrentSet(110, 1); }).find("CORRELATION SET BLOCK INVALID"),
            std::string::npos);

  storage::SBSETC(length, p);
  // The true count is restored so that publishing succeeds and the only damage left is inside a
  // record.
  storage::CORSTO[header + pure::xpshdr::kRecordCount] = 2;
  const std::int32_t record = storage::SBCUR.pointer(storage::SectorKind::Integer, 3);
  storage::CORSTO[record + pure::xpcrec::kCountWord] = 21;  // more coefficients than 20
  // Publishing does not look at the coefficient count of a record; the bad count is found when
  // XPCALC evaluates it.
  pure::publishCurrentSet(110, 1);
  EXPECT_NE(stopLine([&] { evaluate(110, 2, 0, 300.0); }).find("CORRELATION SET BLOCK INVALID"),
            std::string::npos);
}

TEST_F(Correlations, DumpShowsTheCallAndTheLastRecord) {
  testing_support::TempDir dir;
  const std::string report = dir.file("dump.txt").string();
  ASSERT_EQ(platform::openSequential(31, report, platform::FileStatus::Unknown,
                                     platform::FileAccess::Write),
            platform::IoResult::Ok);
  services::IOUNIT.report = 31;
  // Level 2 switches on the XPCALC dump for this test only.
  const testing_support::ScopedValue<std::int32_t> dump(services::GDPOPT.words(117), 2);
  // Six coefficients show the line breaks: one beside the label, four on the next line and the
  // sixth on a line of its own.
  correlation_testing::installSet(110, 1, {constant(1, {1.5, 2, 3, 4, 5, 6})});
  evaluate(110, 1, 0, 300.0);
  platform::closeUnit(31, true);
  const std::string text = testing_support::readFile(report);
  EXPECT_NE(text.find("\n     (DUMP FROM XPCALC)\n IXPTYP .................        110\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("   NOCOEF ...............          6\n"), std::string::npos);
  EXPECT_NE(text.find("   COEFFICIENTS .........    1.500000E+00\n"
                      "              2.000000E+00   3.000000E+00   4.000000E+00   5.000000E+00\n"
                      "              6.000000E+00\n"),
            std::string::npos)
      << text;
}

// A set read from a problem database: two blocks under one key (the later wins) beside a
// block of another type.
TEST_F(Correlations, SetsAreReadFromDiskByTheirLastKey) {
  testing_support::StopThrows stop;
  testing_support::TempDir dir;
  storage::FIINIT();
  fixtures::FileGroupPlan plan;
  plan.group = 21;
  plan.baseName = dir.file("db.zn").string();
  fixtures::createFileGroup(plan);
  std::int32_t sequence = 0;
  services::FixedText<12> file;
  services::FixedText<12> level;
  services::FixedText<100> description;
  std::int32_t masterLength = 0;
  std::int32_t masterAddress = 0;
  storage::FIATCH(21, sequence, 1, 20, -1, plan.baseName, "DB", file, level, description,
                  masterLength, masterAddress);

  // Builds a block in core, writes it to disk and returns its address; the length goes straight
  // into the key list entry, since both are needed to read the block back.
  const auto write = [](const std::vector<Record>& records, std::int32_t& length) {
    const std::int32_t p = correlation_testing::buildSet(records, length);
    std::int32_t address = services::NODISK;
    storage::SBWWRT(p, length, address);
    return address;
  };
  auto& list = problem::XPSETL;
  list.count = 3;
  // A key is type * 1000000 + set number, here 110000001. The largest one used, 1001000001, still
  // fits a 32-bit integer.
  list.keys(1) = 110 * 1000000 + 1;
  list.addresses(1) = write({constant(1, {111})}, list.lengths(1));
  list.keys(2) = 1001 * 1000000 + 1;
  list.addresses(2) = write({constant(1, {222})}, list.lengths(2));
  list.keys(3) = 110 * 1000000 + 1;
  list.addresses(3) = write({constant(1, {333}), constant(2, {444})}, list.lengths(3));
  storage::CMINIT(0, 0, 0);  // nothing of the blocks stays in core
  // Without this the routines could still take a set as current and would not search the list.
  pure::resetCorrelationState();

  std::int32_t found = 0;
  pure::XPSETF(110, 1, 10, found);
  // Entries 1 and 3 share a key, and entry 3 is chosen; the value 333 below confirms that its
  // block was read, not the one with 111.
  EXPECT_EQ(found, 3);
  evaluate(110, 2, 0, 300.0);
  EXPECT_EQ(values, (std::vector<double>{333, 444}));
  // XPCALC fetches the other type by itself, with no XPSETF call before it.
  evaluate(1001, 1, 0, 300.0);
  EXPECT_EQ(values[0], 222.0);
  pure::XPSETF(1001, 2, 10, found);
  EXPECT_EQ(found, 0);
  evaluate(1001, 1, 0, 300.0);
  EXPECT_EQ(values[0], 222.0) << "a missing set leaves the current one in place";
  // The file group is detached before the temporary directory is removed at the end of the test,
  // and the file tables are then reset for later tests.
  storage::FIDTCH(sequence, 3);
  storage::FIINIT();
}

}  // namespace
