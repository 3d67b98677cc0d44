// XPSVAP: the entropy integral of the heat capacity that XPCALC gives, checked against a
// numerical quadrature of Cp/T from one degree Rankine, and the enthalpy of XPCALC against
// the quadrature of Cp; the failures; the mole-fraction sums; the values held between calls.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "fixtures/problem_builder.hpp"
#include "methods/methods.hpp"
#include "platform/platform.hpp"
#include "problem/problem.hpp"
#include "pure_test_support.hpp"
#include "services/damaged_data.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "support/test_support.hpp"
#include "thermo/pure/pure.hpp"

namespace {
namespace integrated_forms_cases {

using correlation_testing::Component;
using correlation_testing::kCelsius;
using correlation_testing::kFahrenheit;
using correlation_testing::kKelvin;
using correlation_testing::Record;
using correlation_testing::toKelvin;

// Lower limit of the entropy integral in kelvin, where the entropy is zero. A constant heat
// capacity C therefore gives C ln(T / kTref); at 300 K the logarithm is ln(540) = 6.2916.
constexpr double kTref = 5.0 / 9.0;
constexpr std::int32_t kIdealGas = 1;

// One correlation under test with the component data it is evaluated for. The position in the
// list, not a field here, decides the component number.
struct Case {
  std::string name;
  Record record;
  Component component;
};

// Fills only the fields that describe the form. The component number, the basis, the logarithm
// base and the values and slopes at the limits keep the defaults of Record, so a caller that needs
// others sets them afterwards. RMISS as a limit means that the record has none.
Record rec(std::int32_t form, std::vector<double> c, double tmin, double tmax,
           std::int32_t unit = kKelvin, double factor = 1.0) {
  Record r;
  r.form = form;
  r.coefficients = std::move(c);
  r.tmin = tmin;
  r.tmax = tmax;
  r.unitCode = unit;
  r.factor = factor;
  return r;
}

// The order of this list fixes the numbering: SetUp gives entry k the component number k + 1 and
// installs its component data in the same order. Cases may be added or moved freely as long as
// record and component stay in one entry.
std::vector<Case> integratedCases() {
  const Component none{1.0, 0.0, 0.0, 0.0};
  const Component benzene{78.114, 353.24, 562.05, 4895.0};
  const Component methane{16.043, 111.66, 190.56, 4599.0};
  std::vector<Case> cases;
  cases.push_back({"01 K from the reference",
                   rec(1, {100, 29.0, 0.01, -2e-6}, services::RMISS, services::RMISS), none});
  {
    // A mass-basis record: basis 2 ties the result to the molecular weight, so the component needs
    // a real one, 18.015, while the molar cases make do with the 1.0 of "none".
    Record r = rec(1, {0, 1.0, 2e-4, 1e-7}, -50, 500, kCelsius, 4.1868);
    r.molarBasis = 2;
    cases.push_back({"01 C mass", r, {18.015, 0, 0, 0}});
  }
  cases.push_back({"01 F", rec(1, {0, 0.24, 3e-5}, -100, 1500, kFahrenheit, 2.326), none});
  cases.push_back({"17 K", rec(17, {0, 33.363, 26.790, 2610.5, 8.896, 1169}, 100, 2273.15), none});
  // Same form as its neighbours but with a zero where they have 2610.5, so the term with that
  // coefficient is exercised at zero.
  cases.push_back({"17 C4=0", rec(17, {0, 29.1, 5.0, 0.0, 2.0, 800}, 50, 1500), none});
  cases.push_back(
      {"17 C", rec(17, {0, 33.363, 26.790, 2610.5, 8.896, 1169}, 10, 1000, kCelsius), none});
  cases.push_back({"25 K", rec(25, {-5000, 30, 0.02, -5e-6, 1e-9, 2000, -1e5}, 200, 1000), none});
  cases.push_back({"25 F",
                   rec(25, {0, 0.25, 2e-5, -1e-9, 1e-13, 50, -1e3}, 10, 1500, kFahrenheit, 2.326),
                   none});
  // The form 35 cases need a component with critical data. Both upper limits, 540 K and 500 F
  // (533.15 K), lie below the critical temperature of 562.05 K, while the test goes 50 K past the
  // limit and so beyond it; there the values must come from the extrapolation.
  cases.push_back({"35 K", rec(35, {-5, 0.5, 3.0, -1.0, 0.2}, 250, 540), benzene});
  cases.push_back({"35 F", rec(35, {-5, 0.5, 3.0, -1.0, 0.2}, -10, 500, kFahrenheit), benzene});
  cases.push_back({"41 K", rec(41, {100, 50, 20, 3, 0.5, 800}, 200, 1000), none});
  cases.push_back(
      {"41 F", rec(41, {100, 50, 20, 3, 0.5, 1500}, 0, 1500, kFahrenheit, 2.326), none});
  const std::vector<double> c42{-1000, 30, 0.01, -1e-5, 2e-9, -1e-13, -50, 700};
  cases.push_back({"42 K", rec(42, c42, 250, 650), none});
  {
    // Same coefficients and limits as "42 K"; only the base of the logarithm differs, so a routine
    // that ignored the base in one of the two integrals would fail here.
    Record r = rec(42, c42, 250, 650);
    r.logBase = 2;
    cases.push_back({"42 decimal", r, none});
  }
  cases.push_back({"42 C",
                   rec(42, {-1000, 30, 0.01, -1e-5, 2e-9, -1e-13, -50, 430}, -20, 380, kCelsius),
                   none});
  const std::vector<double> c46{0.0, 65.708, 38883, -257.95, 614.07};
  // Both methane ranges end below the critical temperature of 190.56 K: at 185 K here and at -130
  // F (183.15 K) in the next case. The factor 1e-3 scales the result of the form.
  cases.push_back({"46 K", rec(46, c46, 91, 185, kKelvin, 1e-3), methane});
  cases.push_back({"46 F", rec(46, c46, -280, -130, kFahrenheit, 1e-3), methane});
  {
    // A tabulated record. It sets no limits of its own; its table temperatures take their place as
    // the break points of the quadrature, and SetUp computes no limit values for it.
    Record r;
    r.form = 801;
    r.factor = 1.5;
    r.coefficients = {0, 6000, 13000, 25000};
    r.tableTemperatures = {200, 400, 600, 900};
    cases.push_back({"table", r, none});
  }
  return cases;
}

// Integral of F over [A, B] in s = ln T by ten panels of the eight-point Gauss-Legendre
// rule per unit of ln(B/A), at least twenty.
double quadrature(const std::function<double(double)>& f, double a, double b) {
  // Only the positive abscissas are stored. The rule is symmetric, so each one is used with both
  // signs and the same weight.
  static constexpr std::array<double, 4> x{0.1834346424956498, 0.5255324099163290,
                                           0.7966664774136267, 0.9602898564975363};
  static constexpr std::array<double, 4> w{0.3626837833783620, 0.3137066458778873,
                                           0.2223810344533745, 0.1012285362903763};
  // In ln T the entropy integrand (Cp/T) T is just Cp, without the steep rise of 1/T near the
  // lower limit. Both limits must be positive; the lower one may be as small as 5/9 K.
  const double s0 = std::log(a);
  const double s1 = std::log(b);
  // The factor 4 applies after the maximum. From 5/9 K to 300 K the logarithm spans 6.29, which
  // gives 63 and hence 252 panels; a short interval gets 80.
  const int panels = std::max(20, static_cast<int>(10 * std::abs(s1 - s0)) + 1) * 4;
  const double h = (s1 - s0) / panels;
  double sum = 0.0;
  for (int p = 0; p < panels; ++p) {
    const double mid = s0 + (p + 0.5) * h;
    for (std::size_t i = 0; i < x.size(); ++i) {
      for (const double sign : {-1.0, 1.0}) {
        const double t = std::exp(mid + sign * 0.5 * h * x[i]);
        sum += w[i] * f(t) * t;  // dT = T ds
      }
    }
  }
  // The weights of both signs add up to 2, the length of the standard interval from -1 to 1, so
  // half the panel width scales the sum.
  return 0.5 * h * sum;
}

// Installs all cases as one set of type 110, one component per case, and supplies the quadrature
// that the results are compared with.
class Integrated : public ::testing::Test {
 protected:
  // Installs the set twice. The first pass lets XPCALC evaluate each form at its own limits; the
  // results go into the records, and the second pass installs them complete. Without the second
  // pass the extrapolation outside the limits would work with values that were never filled in.
  void SetUp() override {
    correlation_testing::startRun();
    cases = integratedCases();
    std::vector<Component> components;
    for (const Case& c : cases) components.push_back(c.component);
    correlation_testing::installComponents(components);
    records.clear();
    for (std::size_t k = 0; k < cases.size(); ++k) {
      records.push_back(cases[k].record);
      records.back().component = static_cast<std::int32_t>(k + 1);
    }
    // The limits' enthalpies and heat capacities, from the form itself.
    correlation_testing::installSet(110, 1, records);
    for (Record& r : records) {
      // Records without limits and tables have no limit values to fill in.
      if (r.tmin <= services::RMISS || !r.tableTemperatures.empty()) continue;
      // The limit values are stored on the basis of the record, while XPCALC answers per mole. A
      // mass-basis record therefore has its four values divided by the molecular weight, 18.015
      // for "01 C mass"; the others are divided by 1.
      const double mw =
          r.molarBasis == 2
              ? cases[static_cast<std::size_t>(r.component - 1)].component.molecularWeight
              : 1.0;
      // The limits are stored in the unit of the record, but XPCALC takes kelvin.
      enthalpy(r.component, toKelvin(r.unitCode, r.tmin), r.valueAtTmin, r.slopeAtTmin);
      enthalpy(r.component, toKelvin(r.unitCode, r.tmax), r.valueAtTmax, r.slopeAtTmax);
      r.valueAtTmin /= mw;
      r.slopeAtTmin /= mw;
      r.valueAtTmax /= mw;
      r.slopeAtTmax /= mw;
    }
    correlation_testing::installSet(110, 1, records);
  }

  // H and Cp of one component from XPCALC.
  static void enthalpy(std::int32_t comp, double t, double& h, double& cp) {
    // Each span views a single double, so the range of the call must stay at this one component; a
    // longer range would write past the variable.
    pure::XPCALC(110, 1, 1, comp, 1, 0, t, 101.325, std::span<double>(&h, 1),
                 std::span<double>(&cp, 1));
  }
  static double heatCapacity(std::int32_t comp, double t) {
    double h = 0.0;
    double cp = 0.0;
    enthalpy(comp, t, h, cp);
    return cp;
  }

  // The integral of G from A to B split at the record's limits and table points.
  double piecewise(const Record& r, const std::function<double(double)>& g, double a,
                   double b) const {
    // The heat capacity may bend or jump at a limit or a table point, and a Gauss rule loses its
    // accuracy across such a point. Splitting there keeps each piece smooth, which the tolerance
    // of 1e-8 relies on.
    std::vector<double> cuts{a};
    std::vector<double> breaks = r.tableTemperatures;
    if (r.tmin > services::RMISS) breaks.push_back(toKelvin(r.unitCode, r.tmin));
    if (r.tmax > services::RMISS) breaks.push_back(toKelvin(r.unitCode, r.tmax));
    std::sort(breaks.begin(), breaks.end());
    for (double x : breaks) {
      // The strict comparisons drop break points outside the interval and those equal to its ends,
      // which would only add empty pieces. For the table from 100 to 1200 K the cuts are 100, 200,
      // 400, 600, 900 and 1200; from kTref to 600 K the point 600 is not repeated.
      if (x > a && x < b) cuts.push_back(x);
    }
    cuts.push_back(b);
    double sum = 0.0;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) sum += quadrature(g, cuts[i], cuts[i + 1]);
    return sum;
  }

  // Both lists run in parallel: the entry for component c is at position c - 1.
  std::vector<Case> cases;
  std::vector<Record> records;
};

// XPCALC is the reference for XPSVAP: its heat capacity, divided by T and integrated numerically,
// must reproduce the entropy. The enthalpy of XPCALC is then tested against the same heat
// capacity, so an inconsistent pair of enthalpy and heat capacity is also found.
TEST_F(Integrated, EntropyIsTheIntegralOfCpOverTAndEnthalpyOfCp) {
  const auto n = static_cast<std::int32_t>(records.size());
  for (const Record& r : records) {
    SCOPED_TRACE(cases[static_cast<std::size_t>(r.component - 1)].name);
    const auto cp = [&](double t) { return heatCapacity(r.component, t); };
    const auto cpOverT = [&](double t) { return cp(t) / t; };
    std::vector<double> temperatures;
    if (!r.tableTemperatures.empty()) {
      // Below the table, between two points, exactly on a point and above the table.
      temperatures = {100, 300, 600, 1200};
    } else if (r.tmin <= services::RMISS) {
      temperatures = {50, 300, 1000};
    } else {
      const double lo = toKelvin(r.unitCode, r.tmin);
      const double hi = toKelvin(r.unitCode, r.tmax);
      // One temperature below the range, two inside it and one above. For limits of 100 and
      // 2273.15 K these are 70, 751.9, 1621.2 and 2323.15 K. A new case needs a lower limit more
      // than 30.6 K above absolute zero, or the first temperature falls below kTref.
      temperatures = {lo - 30, lo + 0.3 * (hi - lo), lo + 0.7 * (hi - lo), hi + 50};
    }
    for (double t : temperatures) {
      SCOPED_TRACE(t);
      std::vector<double> s(records.size(), -1.0);
      std::vector<double> ds(records.size(), -1.0);
      // The call covers the whole range of components, so forms of different kinds are evaluated
      // side by side; only the position of the current record is checked in this pass.
      pure::XPSVAP({}, kIdealGas, 1, n, 0, t, 101.325, 1, s, ds);
      const auto at = static_cast<std::size_t>(r.component - 1);
      const double expected = piecewise(r, cpOverT, kTref, t);
      // The tolerance is relative and allows for the error of the quadrature. The derivative below
      // needs no quadrature and is held to 1e-12.
      EXPECT_NEAR(s[at], expected, 1e-8 * std::abs(expected));
      EXPECT_NEAR(ds[at], cp(t) / t, 1e-12 * std::abs(cp(t) / t));
    }
    // H(T2) - H(T1) against the integral of Cp, inside and across the limits.
    const double t1 = temperatures.front();
    // A difference of two enthalpies cancels the constant term of the form, which the integral of
    // Cp cannot reproduce.
    const double t2 = temperatures.back();
    double h1 = 0.0, h2 = 0.0, unused = 0.0;
    enthalpy(r.component, t1, h1, unused);
    enthalpy(r.component, t2, h2, unused);
    const double dh = piecewise(r, cp, t1, t2);
    EXPECT_NEAR(h2 - h1, dh, 1e-8 * std::abs(dh));
  }
}

// Only a set of type 311 is installed, so both kinds must find their record there, and their
// results must agree bit for bit.
TEST(XPSVAP, KindsFourAndEightAreBothTheSolidEnthalpy) {
  correlation_testing::startRun();
  Record a = rec(1, {0, 20, 0.05}, 100, 500);
  // The slopes are those of H = 20 T + 0.05 T^2 at the limits: 20 + 0.1 * 100 = 30 and 20 + 0.1 *
  // 500 = 70. Here they are given by hand instead of being computed through XPCALC.
  a.valueAtTmin = 2500;
  a.slopeAtTmin = 30;
  a.valueAtTmax = 16250;
  a.slopeAtTmax = 70;
  Record b = a;
  b.component = 3;
  correlation_testing::installSet(311, 1, {a, b});
  // One temperature below the limits of 100 and 500 K, one between them and one above.
  for (double t : {50.0, 300.0, 800.0}) {
    std::array<double, 3> s4{-1, -1, -1}, d4{-1, -1, -1}, s8{-1, -1, -1}, d8{-1, -1, -1};
    pure::XPSVAP({}, 4, 1, 3, 0, t, 1.0, 1, s4, d4);
    pure::XPSVAP({}, 8, 1, 3, 0, t, 1.0, 1, s8, d8);
    EXPECT_EQ(s4, s8);
    EXPECT_EQ(d4, d8);
    EXPECT_EQ(s4[1], -1.0) << "component 2 has no record";
    EXPECT_EQ(s4[0], s4[2]);
  }
  // Below TMIN the form is not used: W7 ln(T/Tref), dS/dT = W7/T.
  std::array<double, 1> s{}, d{};
  pure::XPSVAP({}, 4, 1, 1, 1, 50.0, 1.0, 1, s, d);
  // The 30 is slopeAtTmin. Since kTref and 50 K both lie below TMIN, the whole integral runs over
  // the constant heat capacity: 30 ln(90) = 134.99.
  EXPECT_DOUBLE_EQ(s[0], 30 * std::log(50.0 / kTref));
  EXPECT_DOUBLE_EQ(d[0], 30 / 50.0);
}

// Runs CALL, which must stop the run with exit status 15; returns the first abort line.
std::string stopLine(const std::function<void()>& call) {
  // While this object lives, a stop of the run throws RunStopped instead of ending the process, so
  // it must exist before the call is made.
  testing_support::StopThrows stop;
  try {
    call();
  } catch (const platform::RunStopped& stopped) {
    EXPECT_EQ(stopped.status, 15);
    return std::string(services::MSGTXT.lines(1).trimmed());
  }
  // The empty string makes the caller's search for a message fail as well.
  ADD_FAILURE() << "the run did not stop";
  return {};
}

// A new run's report written to the file PATH on unit 32; false where it cannot be opened.
bool openReportUnit(const std::string& path) {
  // The report unit is switched only after the file is open. The caller closes unit 32 before it
  // reads the file.
  if (platform::openSequential(32, path, platform::FileStatus::Unknown,
                               platform::FileAccess::Write) != platform::IoResult::Ok) {
    return false;
  }
  services::IOUNIT.report = 32;
  return true;
}

TEST(XPSVAP, FailuresStopTheRun) {
  correlation_testing::startRun();
  testing_support::TempDir dir;
  const std::string report = dir.file("report.txt").string();
  ASSERT_TRUE(openReportUnit(report));
  std::array<double, 2> s{}, d{};
  // Asks for components 1 and 2. Only the kind varies; what is installed at the moment of the call
  // decides which failure comes first.
  const auto call = [&](std::int32_t kind) {
    return stopLine([&] { pure::XPSVAP({}, kind, 1, 2, 0, 300.0, 1.0, 1, s, d); });
  };
  EXPECT_NE(call(1).find("1990002100"), std::string::npos) << "no set of type 110";

  // The record belongs to component 2, so the report must name the component with the unusable
  // form and not the first of the range.
  Record r = rec(20, {1, 2, 3}, services::RMISS, services::RMISS);
  r.component = 2;
  correlation_testing::installSet(110, 1, {r});
  EXPECT_NE(call(1).find("EQUATION FORM HAS NO INTEGRATED FORM"), std::string::npos);
  EXPECT_EQ(services::ERITEM.count, 2);
  // Kind 3 has no integral at all. The stop comes with a message but adds nothing to the report:
  // the text compared below holds the block for form 20 alone.
  EXPECT_NE(call(3).find("INTEGRATED KIND UNDEFINED"), std::string::npos);
  platform::closeUnit(32, true);
  EXPECT_EQ(testing_support::readFile(report),
            " ERROR (XPSVAP) -- REQUESTED EQUATION FORM ....  20\n"
            "       NOT YET IMPLEMENTED IN INTEGRATED FORM\n"
            "       FOR COMPUTING SOLID ENTROPY\n"
            "       CALLED FOR COMPONENT ...................   2\n"
            "       *****     EXECUTION TERMINATED     *****\n");
}

// Where a call refuses damage, a stored form without its integrated form is refused: the
// run goes on, and the listing says the call was refused, not that the run ended.
TEST(XPSVAP, AFormWithoutIntegralIsRefusedWhereDamageIsRefused) {
  correlation_testing::startRun();
  testing_support::TempDir dir;
  const std::string report = dir.file("report.txt").string();
  ASSERT_TRUE(openReportUnit(report));
  Record r = rec(20, {1, 2, 3}, services::RMISS, services::RMISS);
  r.component = 2;
  correlation_testing::installSet(110, 1, {r});
  std::array<double, 2> s{}, d{};
  // A real stop would surface as RunStopped, which is not caught below, and fail the test instead
  // of ending the test program.
  const testing_support::StopThrows stop;
  std::string refused;
  try {
    // The refusal is in force only inside this block, and the exception ends it on the way out.
    const services::RefuseDamage refuse;
    pure::XPSVAP({}, 1, 1, 2, 0, 300.0, 1.0, 1, s, d);
  } catch (const services::DamagedData& damage) {
    refused = damage.message + " (" + damage.routine + ")";
  }
  EXPECT_EQ(refused, "EQUATION FORM HAS NO INTEGRATED FORM (XPSVAP)");
  EXPECT_EQ(services::ERITEM.count, 0) << "the report's items go with the refusal";
  platform::closeUnit(32, true);
  EXPECT_EQ(testing_support::readFile(report),
            " ERROR (XPSVAP) -- REQUESTED EQUATION FORM ....  20\n"
            "       NOT YET IMPLEMENTED IN INTEGRATED FORM\n"
            "       FOR COMPUTING SOLID ENTROPY\n"
            "       CALLED FOR COMPONENT ...................   2\n"
            "       *****     CALL REFUSED: DATABASE DAMAGED     *****\n");
}

// The whole run ends: the process exits with the abort status.
void integrateFormTwenty() {
  // Deliberately without StopThrows, so the stop really ends the process. It may only be called
  // from a death test, which runs it in a child process.
  correlation_testing::startRun();
  correlation_testing::installSet(110, 1, {rec(20, {1, 2, 3}, services::RMISS, services::RMISS)});
  std::array<double, 1> s{};
  std::array<double, 1> d{};
  pure::XPSVAP({}, 1, 1, 1, 0, 300.0, 1.0, 1, s, d);
}

TEST(XPSVAPDeath, AFormWithoutIntegralExitsWithTheAbortStatus) {
  // Checks the exit status 15 and that the error output of the child contains XPSVAP.
  EXPECT_EXIT(integrateFormTwenty(), ::testing::ExitedWithCode(15), "XPSVAP");
}

// XPMIX1 and XPMIX2 weight the component entropies with mole fractions counted from the start of
// the range: x[0] belongs to component 2, not to component 1.
TEST(XPMIX, MoleFractionSums) {
  correlation_testing::startRun();
  Record a = rec(1, {0, 20}, services::RMISS, services::RMISS);
  Record b = rec(1, {0, 30}, services::RMISS, services::RMISS);
  a.component = 2;
  b.component = 3;
  correlation_testing::installSet(110, 1, {a, b});
  const double t = 400.0;
  const std::array<double, 2> x{0.25, 0.75};
  // The derivative starts at -1, so the zero expected when it is not requested must have been
  // written by the call.
  double sum = 0.0, dsum = -1.0;
  pure::XPMIX1(2, 3, t, 1.0, x, sum, dsum, 1, 0, {}, 1, 0);
  const double l = std::log(t / kTref);
  EXPECT_DOUBLE_EQ(sum, 0.25 * 20 * l + 0.75 * 30 * l);
  EXPECT_DOUBLE_EQ(dsum, (0.25 * 20 + 0.75 * 30) / t);
  pure::XPMIX1(2, 3, t, 1.0, x, sum, dsum, 0, 0, {}, 1, 0);
  EXPECT_EQ(dsum, 0.0);
  pure::XPMIX2(2, 3, t, 1.0, x, sum, dsum, 0, 0, {}, 1, 0);
  EXPECT_EQ(dsum, 0.0);
  // For the range 3 to 3 the weight is x[0] = 0.25, although 0.75 was the weight of component 3 in
  // the calls before.
  pure::XPMIX2(3, 3, t, 1.0, x, sum, dsum, 1, 0, {}, 1, 0);
  EXPECT_DOUBLE_EQ(sum, 0.25 * 30 * l) << "one component: the first mole fraction is its own";
}

// The values XPSVAP gives again without evaluating belong to the problem, the correlation set,
// the temperature and the range of the call. A problem of three components with the second
// ideal-gas set switch on, so that the method set picks the ideal-gas set (set 1: set 2,
// set 2: set 3); constant heat capacities C (form 1, H = C T), whose entropy is
// C ln(T/Tref); component 2 has no record and keeps what the caller put there.
class HeldIntegrals : public ::testing::Test {
 protected:
  // The constants of one problem, two per ideal-gas set. The name also becomes the name under
  // which the problem is built and opened, so two problems in one directory need different names.
  struct Problem {
    const char* name;
    std::array<double, 2> setTwo;  // C of components 1 and 3 in ideal-gas set 2
    std::array<double, 2> setThree;
  };

  // Builds a set with records for components 1 and 3 only; the set number is put in afterwards.
  static fixtures::CorrelationSetBlock constantHeatCapacities(std::int32_t set,
                                                              std::array<double, 2> c) {
    Record first = rec(1, {0, c[0]}, services::RMISS, services::RMISS);
    Record third = rec(1, {0, c[1]}, services::RMISS, services::RMISS);
    first.component = 1;
    third.component = 3;
    fixtures::CorrelationSetBlock block = correlation_testing::setBlock(110, {first, third});
    block.set = set;
    return block;
  }

  // Ends the problem that is still open, builds the new one in the temporary directory and starts
  // it with PAINIT. The order matters: PAINIT opens what buildProblem has just written.
  void open(const Problem& problem) {
    close();
    fixtures::ProblemDescription d;
    d.name = problem.name;
    d.components = {fixtures::publishedComponent("METHANE"), fixtures::publishedComponent("ETHANE"),
                    fixtures::publishedComponent("PROPANE")};
    d.methodSets = {fixtures::equationOfStateSet("PENG-ROB", 102),
                    fixtures::equationOfStateSet("PENG-ROB2", 102)};
    d.gclIntegers[22 - 1] = 1;  // the second ideal-gas set switch
    d.correlationSets = {constantHeatCapacities(2, problem.setTwo),
                         constantHeatCapacities(3, problem.setThree)};
    fixtures::buildProblem(dir.path(), d);
    std::int32_t iout = 0;
    methods::PAINIT(dir.path().string() + "/" + d.name, dir.path().string(), iout, 0);
    opened = true;
  }

  // May be called when nothing is open; the flag keeps PAEND paired with PAINIT.
  void close() {
    if (opened) methods::PAEND();
    opened = false;
  }

  void TearDown() override {
    // The problem is ended here, before the members are destroyed and the temporary directory
    // goes.
    close();
    storage::FIINIT();
  }

  // The entropies of components IC1..IC3 at T with the method set SET, each position
  // starting at -1.
  static std::array<double, 3> entropies(std::int32_t set, double t, std::int32_t ic1 = 1) {
    // The method set is switched directly between calls, without reopening the problem. Positions
    // count from IC1: with IC1 = 2, component 3 is at s[1] and s[2] stays -1.
    problem::THCTL.currentSet = set;
    std::array<double, 3> s{-1, -1, -1};
    std::array<double, 3> unused{};
    pure::XPSVAP({}, kIdealGas, ic1, 3, 0, t, 101.325, 0, s, unused);
    return s;
  }

  testing_support::StopThrows stop;
  testing_support::TempDir dir;
  bool opened = false;
};

TEST_F(HeldIntegrals, FollowTemperatureMethodSetRangeAndProblem) {
  // All eight constants differ, so a value held from the wrong problem, set or component cannot
  // pass by chance.
  const Problem first{"first", {20.0, 40.0}, {25.0, 45.0}};
  const Problem second{"second", {30.0, 50.0}, {35.0, 55.0}};
  const double t = 300.0;
  // A temperature a relative 1e-9 away: its entropies differ by far more than rounding.
  const double near = t * (1.0 + 1.0e-9);
  struct Step {
    const char* label;
    std::int32_t set;
    double t;
    std::int32_t ic1;
    std::array<double, 2> c;  // of components 1 and 3
  };
  // The order is part of the test. Each step after the repeat changes one thing against the step
  // before it, the temperature, the method set or the range, so a stale value shows at the step
  // that caused it.
  const std::vector<Step> steps = {
      {"first call", 1, t, 1, first.setTwo},
      {"again", 1, t, 1, first.setTwo},
      {"a nearby temperature", 1, near, 1, first.setTwo},
      {"back", 1, t, 1, first.setTwo},
      {"another method set", 2, t, 1, first.setThree},
      {"the first method set again", 1, t, 1, first.setTwo},
      {"a shorter range", 1, t, 2, first.setTwo},
  };
  open(first);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.label);
    const std::array<double, 3> s = entropies(step.set, step.t, step.ic1);
    const double l = std::log(step.t / kTref);
    // The shorter range shifts the results by one position, hence the two sets of expectations.
    if (step.ic1 == 1) {
      EXPECT_DOUBLE_EQ(s[0], step.c[0] * l);
      EXPECT_EQ(s[1], -1.0) << "component 2 has no record";
      EXPECT_DOUBLE_EQ(s[2], step.c[1] * l);
    } else {
      EXPECT_EQ(s[0], -1.0) << "component 2 has no record";
      EXPECT_DOUBLE_EQ(s[1], step.c[1] * l);
      EXPECT_EQ(s[2], -1.0) << "outside the range";
    }
  }
  // Confirms that the two temperatures can be told apart at all; otherwise the nearby step would
  // prove nothing.
  EXPECT_NE(entropies(1, near)[0], entropies(1, t)[0]);

  // Another problem at the same temperature and set, opened after the first's last call.
  const std::array<double, 3> before = entropies(1, t);
  // Temperature, method set and range stay the same, so only the change of problem can make the
  // held values invalid. Component 1 must go from 20 ln(540) = 125.83 to 30 ln(540) = 188.75.
  open(second);
  const std::array<double, 3> after = entropies(1, t);
  const double l = std::log(t / kTref);
  EXPECT_DOUBLE_EQ(after[0], second.setTwo[0] * l);
  EXPECT_DOUBLE_EQ(after[2], second.setTwo[1] * l);
  EXPECT_NE(after, before);
}

}  // namespace integrated_forms_cases
}  // namespace
