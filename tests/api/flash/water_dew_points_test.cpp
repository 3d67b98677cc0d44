// Water dew points (VFLASH types 10 and 11) on the example plant's gas with water, in its
// Peng-Robinson set that keeps water in its liquid: each checked by the test's own equation of
// state in long double, where the gas turns unstable towards a water-rich liquid. And in a set
// of Raoult's-law K-values, checked by their own formula.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/gas_plant_variants.hpp"
#include "fixtures/problem_builder.hpp"
#include "saturation_support.hpp"
#include "support/instrumented_turns.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/test_support.hpp"
#include "thermo/pure/pure_test_support.hpp"

using namespace saturation_test;

namespace {

const std::vector<double> kPlantGas{0.010, 0.020, 0.005, 0.810, 0.080,
                                    0.040, 0.020, 0.010, 0.005, 0.0};
// The plant's gas with the water share SHARE.
std::vector<double> gasWithWater(double share) {
  std::vector<double> wet = kPlantGas;
  for (double& v : wet) v *= 1.0 - share;
  wet[9] += share;
  return wet;
}

// A water dew temperature is the set's own boundary, not any point near it: where the test's
// equation turns the gas unstable towards a water-rich liquid, to 3e-5 (0.01 K), from either
// start. The search used to keep its first estimate wherever type-1 flashes 0.1 % to either
// side confirmed it: 352.784 K for 352.529 K with 5 % water at 927 kPa, 0.07-0.17 K off with
// 1-2 % water at 1000 kPa.
TEST_F(Saturation, WaterDewTemperatureIsTheSetsOwnBoundary) {
  struct Row {
    double share, kpa;
  };
  const Row rows[] = {{0.05, 927.0}, {0.02, 1000.0}, {0.01, 1000.0}};
  for (const Row& row : rows) {
    const std::vector<double> z = gasWithWater(row.share);
    const auto water = [&](long double t) { return waterTrialSum(z, t, row.kpa); };
    for (const double start : {300.0, 400.0}) {
      SCOPED_TRACE(std::to_string(row.share) + " water at " + std::to_string(row.kpa) +
                   " kPa from " + std::to_string(start) + " K");
      const Flash f = flashOfType(11, z, start, row.kpa * 1000.0);
      ASSERT_EQ(f.ierr, 0);
      EXPECT_EQ(f.fv, 1.0);
      const long double reference = whereTrialSumIsOne(water, f.tOut - 5.0, f.tOut + 5.0);
      EXPECT_NEAR(f.tOut, static_cast<double>(reference), 3e-5 * f.tOut);
    }
  }
}

// The same for a water dew pressure at a given temperature, to 5e-4 of the pressure: the
// saturation pressure moves some 14 times as fast in relative terms as the temperature, and
// the set's and the test's equations differ by about 1e-5 in the dew temperature.
TEST_F(Saturation, WaterDewPressureIsTheSetsOwnBoundary) {
  const std::vector<double> z = gasWithWater(0.05);
  for (const double t : {320.0, 350.0}) {
    SCOPED_TRACE(t);
    const Flash f = flashOfType(10, z, t, 1000e3);
    ASSERT_EQ(f.ierr, 0);
    const long double kpa = f.pOut / 1000.0;
    const auto water = [&](long double p) { return waterTrialSum(z, t, p); };
    const long double reference = whereTrialSumIsOne(water, kpa * 0.9L, kpa * 1.1L);
    EXPECT_NEAR(static_cast<double>(kpa / reference), 1.0, 5e-4);
  }
}

// A feed of 99 % water has no water dew point at or above water's critical temperature
// (647.14 K in the set): -107. Just below it, at 647 K, the test's equation finds the feed
// stable towards a water-rich phase at every pressure where the fixed-state flash splits it
// (a split above the feed's Gibbs energy): no water dew point, -108. Both came back as
// 23.26 MPa and 25.51 MPa with status 0. At 640 K the feed does drop a water-rich liquid,
// where the test's equation says.
TEST_F(Saturation, SteamRichFeedHasNoWaterDewPointNearOrAboveWatersCriticalPoint) {
  const std::vector<double> z = gasWithWater(0.99);
  EXPECT_EQ(flashOfType(10, z, 655.0, 20000e3).ierr, -107);
  EXPECT_EQ(flashOfType(10, z, 700.0, 20000e3).ierr, -107);
  for (long double kpa = 20000.0L; kpa <= 27000.0L; kpa += 250.0L) {
    ASSERT_LE(waterTrialSum(z, 647.0L, kpa), 1.0L + 1e-9L) << kpa;
  }
  const Flash near = flashOfType(10, z, 647.0, 20000e3);
  EXPECT_EQ(near.ierr, -108);
  EXPECT_EQ(near.pOut, 0.0);
  const Flash below = flashOfType(10, z, 640.0, 20000e3);
  ASSERT_EQ(below.ierr, 0);
  EXPECT_LT(waterTrialSum(z, 640.0L, below.pOut / 1000.0 * 0.999L), 1.0L);
  EXPECT_GT(waterTrialSum(z, 640.0L, below.pOut / 1000.0 * 1.002L), 1.0L);
}

// With 0.1 % water at 5000 kPa the gas drops a hydrocarbon liquid (holding 1.1 % water) at
// its dew point, 301.27 K, before any water-rich liquid forms: the test's equation finds the
// gas stable towards one there. The set's two-phase fixed-state flashes show no water-rich
// phase forming below it either, so the water dew point fails with its own status, -108
// (no longer -101 without a reason).
TEST_F(Saturation, GasWhoseWaterGoesIntoItsHydrocarbonLiquidFailsWithItsStatus) {
  const std::vector<double> z = gasWithWater(0.001);
  const Flash dew = flashOfType(5, z, 300.0, 5000e3);
  ASSERT_EQ(dew.ierr, 0);
  EXPECT_LT(waterTrialSum(z, dew.tOut, 5000.0L), 1.0L);
  EXPECT_EQ(flashOfType(11, z, 300.0, 5000e3).ierr, -108);
}

// The sum of the water-rich trial phase of the tangent-plane test on the feed Z at T (K) and P
// (kPa) by the independent Peng-Robinson equation in long double (no interaction parameters,
// as in the set), from a liquid of nearly pure water: above 1 the gas is unstable towards it.
long double referenceWaterTrialSum(const std::vector<double>& z, long double t, long double kpa) {
  std::vector<pr_reference::Component> components;
  std::vector<pr_reference::Real> feed, trial;
  for (std::size_t i = 0; i < kComponents; ++i) {
    components.push_back({kTc[i], kPc[i], kOmega[i]});
    feed.push_back(z[i]);
    trial.push_back(i == 9 ? 1.0L : 1e-6L);
  }
  const std::vector<pr_reference::Real> kij(components.size() * (components.size() - 1) / 2);
  const pr_reference::PengRobinson eos(components, kij, t, kpa);
  const std::vector<pr_reference::Real> lnFeed = eos.lnPhi(feed);
  long double sum = 0.0L;
  for (int step = 0; step < 300; ++step) {
    sum = 0.0L;
    for (const long double w : trial) sum += w;
    std::vector<pr_reference::Real> x(trial.size());
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = trial[i] / sum;
    const std::vector<pr_reference::Real> lnTrial = eos.lnPhi(x);
    for (std::size_t i = 0; i < x.size(); ++i) {
      trial[i] = feed[i] * std::exp(lnFeed[i] - lnTrial[i]);
    }
  }
  sum = 0.0L;
  for (const long double w : trial) sum += w;
  return sum;
}

// Where the water-rich trial's sum goes through 1, by bisection on the logarithm of the varied
// variable between LO and HI, to the last digits of a long double.
template <class F>
long double referenceBoundary(F sum, long double lo, long double hi) {
  const bool rising = sum(hi) > 1.0L;
  EXPECT_NE(sum(lo) > 1.0L, rising) << "no boundary between " << lo << " and " << hi;
  for (int step = 0; step < 64; ++step) {
    const long double mid = std::sqrt(lo * hi);
    ((sum(mid) > 1.0L) == rising ? hi : lo) = mid;
  }
  return std::sqrt(lo * hi);
}

// The point a water dew point flash F of TYPE (10: P at T; 11: T at P) found for the feed Z at
// T K or P kPa (the other given), and the independent boundary beside it.
struct FoundBoundary {
  bool findsP;
  double found;
  long double reference;
};
FoundBoundary foundBeside(int type, const Flash& f, const std::vector<double>& z, double t,
                          double kpa) {
  const bool findsP = type == 10;
  const double found = findsP ? f.pOut / 1000.0 : f.tOut;
  const auto sum = [&](long double x) {
    return findsP ? referenceWaterTrialSum(z, t, x) : referenceWaterTrialSum(z, x, kpa);
  };
  return {findsP, found, referenceBoundary(sum, found * 0.98L, found * 1.02L)};
}

// A water dew point lies where the water-rich phase is incipient, not where the fixed-state
// flash first returns it: to 1e-6 of the independent boundary, and where water is the first
// liquid to form, where the dew point of the same gas (type 4 at T, type 5 at P) lies. The
// searches stopped where the water-rich liquid already held about 1e-6 of the feed: with
// 0.1 % water at 270 K, 408.064 kPa for 407.628 kPa (1.1e-3 off); 2e-5 to 1.4e-4 off
// elsewhere, and off the dew point by as much. There the dew point (type 4) failed (-101):
// its search ended on the boundary, but the check 0.1 % to either side found the water-rich
// phase on neither, as the fixed-state flash shows it only 1.1e-3 beyond. The dew points
// themselves ended within their search's tolerance of the boundary, not on it: type 5 with
// 1 % water at 3000 kPa 1.7e-6 off in T; now they are carried onto it as types 10 and 11 are.
TEST_F(Saturation, WaterDewPointsLieWhereTheWaterRichPhaseIsIncipient) {
  struct Row {
    std::int32_t type;  // 10: pressure at T; 11: temperature at P
    double share;       // the feed's water
    double t, kpa;      // the given T or P, and the start of the other
  };
  // In each, water is the first liquid to form: the dew point is the water dew point.
  const Row rows[] = {
      {10, 0.001, 270.0, 500.0}, {10, 0.01, 300.0, 500.0},  {10, 0.05, 330.0, 500.0},
      {11, 0.001, 300.0, 500.0}, {11, 0.01, 300.0, 1000.0}, {11, 0.05, 350.0, 3000.0},
      {11, 0.01, 300.0, 3000.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("type " + std::to_string(row.type) + ", " + std::to_string(row.share) +
                 " water, T " + std::to_string(row.t) + " K, P " + std::to_string(row.kpa) +
                 " kPa");
    const std::vector<double> z = gasWithWater(row.share);
    const Flash f = flashOfType(row.type, z, row.t, row.kpa * 1000.0);
    ASSERT_EQ(f.ierr, 0);
    const auto [findsP, found, reference] = foundBeside(row.type, f, z, row.t, row.kpa);
    EXPECT_NEAR(found / static_cast<double>(reference), 1.0, 1e-6);
    const Flash dew = flashOfType(findsP ? 4 : 5, z, row.t, row.kpa * 1000.0);
    ASSERT_EQ(dew.ierr, 0);
    const double dewFound = findsP ? dew.pOut / 1000.0 : dew.tOut;
    EXPECT_NEAR(dewFound / static_cast<double>(reference), 1.0, 1e-6);
    EXPECT_NEAR(dewFound / found, 1.0, 1e-7) << "the dew point is the water dew point";
  }
}

// The plant under switch 45 (the Gibbs flash for a feed without water; the gas with water goes
// through the route's checked flashes): its water dew points are the same boundary as on the
// plant's other routes, to 1e-6 of the independent one, and its dew points (types 4, 5, where
// water condenses first) the same point within 1e-7. Types 10 and 11 of the gas with 1 % and 5 %
// water failed (-101, " **** FLASGB - GIBBS FLASH FAILED ****") at 74 of 80 calls where types 4
// and 5 answered.
class GibbsRouteWaterDew : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<testing_support::TempDir>();
    fixtures::buildProblem(dir_->path(), fixtures::gibbsGasPlant());
  }
  static void TearDownTestSuite() { dir_.reset(); }
  void SetUp() override { ASSERT_EQ(exports_test::openThroughExport(*dir_, "gibbspl"), 0); }
  void TearDown() override { PACLOS(); }
  static inline std::unique_ptr<testing_support::TempDir> dir_;
};

TEST_F(GibbsRouteWaterDew, WaterDewPointsLieOnTheSetsOwnBoundary) {
  struct Row {
    std::int32_t type;  // 10: pressure at T; 11: temperature at P
    double share;       // the water of the plant's gas, or of the carbon dioxide (CARBON)
    double t, kpa;      // the given T or P, and the start of the other
    bool carbon = false;
  };
  const Row rows[] = {
      {10, 0.01, 270.0, 500.0},       {10, 0.05, 330.0, 500.0},        {10, 0.01, 300.0, 100.0},
      {11, 0.01, 300.0, 1000.0},      {11, 0.05, 350.0, 3000.0},       {11, 0.01, 250.0, 3000.0},
      {10, 3e-4, 260.0, 500.0, true}, {10, 3e-4, 270.0, 3000.0, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("type " + std::to_string(row.type) + ", " + std::to_string(row.share) + " water" +
                 (row.carbon ? " in carbon dioxide" : "") + ", T " + std::to_string(row.t) +
                 " K, P " + std::to_string(row.kpa) + " kPa");
    // Carbon dioxide with nitrogen, hydrogen sulphide and methane.
    const std::vector<double> z =
        row.carbon ? std::vector<double>{0.02, 0.96 - row.share, 0.005, 0.015, 0.0, 0.0, 0.0, 0.0,
                                         0.0,  row.share}
                   : gasWithWater(row.share);
    const Flash f = flashOfType(row.type, z, row.t, row.kpa * 1000.0);
    ASSERT_EQ(f.ierr, 0);
    EXPECT_NEAR(f.fv, 1.0, 1e-6);
    const auto [findsP, found, reference] = foundBeside(row.type, f, z, row.t, row.kpa);
    EXPECT_NEAR(found / static_cast<double>(reference), 1.0, 1e-6);
    const Flash dew = flashOfType(findsP ? 4 : 5, z, row.t, row.kpa * 1000.0);
    ASSERT_EQ(dew.ierr, 0);
    EXPECT_NEAR((findsP ? dew.pOut / 1000.0 : dew.tOut) / found, 1.0, 1e-7);
  }
}

// The plant's gas with 0.1 % water at 12,000 and 15,000 kPa, above the hydrocarbons' upper dew
// pressure: water is the first liquid to form, and the dense gas above its water dew point
// (Z 0.64) is one phase that the checked routes name a liquid, a vapour beside the water-rich
// liquid below it. Type 11 failed there (-108, no water-rich phase forming from the gas) on
// every checked route from every start, while type 5 from 250 K answered the point; type 5
// from starts above it, and from 100 K on 41 = 2 and -1, was refused (-110 or -101). On each
// checked route (switch 41 = 2, 3, -1 and 1000, and switch 45) both answer from starts below,
// near and far above the point, all gas, on the independent boundary to 1e-6 and on one
// point to 1e-7.
TEST(CheckedRouteWaterDew, DenseGasDewAndWaterDewTemperaturesFromEveryStart) {
  const std::vector<double> z = gasWithWater(0.001);
  struct RouteProblem {
    std::int32_t switch41, switch45;
  };
  const RouteProblem routes[] = {{2, 0}, {3, 0}, {-1, 0}, {1000, 0}, {0, 1}};
  std::vector<long double> references;
  for (const double kpa : {12000.0, 15000.0}) {
    const auto water = [&](long double t) { return referenceWaterTrialSum(z, t, kpa); };
    references.push_back(referenceBoundary(water, 270.0L, 300.0L));
  }
  for (std::size_t ri = 0; ri < std::size(routes); ++ri) {
    const RouteProblem& r = routes[ri];
    testing_support::TempDir dir;
    fixtures::ProblemDescription d = fixtures::naturalGasPlant();
    d.gdp[100 + 41 - 1] = r.switch41;
    d.gdp[100 + 45 - 1] = r.switch45;
    fixtures::buildProblem(dir.path(), d);
    ASSERT_EQ(exports_test::openThroughExport(dir, d.name), 0);
    std::size_t k = 0;
    for (const double kpa : {12000.0, 15000.0}) {
      const double reference = static_cast<double>(references[k++]);
      const double starts[] = {100.0, 285.0, 350.0, 600.0};
      for (std::size_t j = 0; j < std::size(starts); ++j) {
        // Under the sanitizers, where each search costs several times as much, the routes take
        // the starts in turn, each pressure beginning on another route.
        if (!testing_support::takesTurn(ri, std::size(routes), j + k, std::size(starts))) continue;
        const double start = starts[j];
        SCOPED_TRACE("41 = " + std::to_string(r.switch41) + ", 45 = " +
                     std::to_string(r.switch45) + ", " + std::to_string(kpa) + " kPa from " +
                     std::to_string(start) + " K");
        const Flash waterDew = flashOfType(11, z, start, kpa * 1000.0);
        const Flash dew = flashOfType(5, z, start, kpa * 1000.0);
        ASSERT_EQ(waterDew.ierr, 0);
        ASSERT_EQ(dew.ierr, 0);
        for (const Flash* f : {&waterDew, &dew}) {
          EXPECT_NEAR(f->fv, 1.0, 1e-6);
          EXPECT_NEAR(f->tOut / reference, 1.0, 1e-6);
        }
        EXPECT_NEAR(waterDew.tOut / dew.tOut, 1.0, 1e-7) << "the dew point is the water dew point";
      }
    }
    PACLOS();
  }
}

// Methane, propane and water in a set whose K-values are Raoult's law, K = p_s(T) / P, over
// Antoine vapour pressures log10(p / bar) = A - B / (T + C) (NIST Chemistry WebBook: methane
// 90.99-189.99 K, propane 277.6-360.8 K, water 255.9-373 K; methane's and propane's taken
// beyond their ranges, as the set takes them). The other slots are the Peng-Robinson set's.
class RaoultWater : public ::testing::Test {
 protected:
  struct Antoine {
    double a, b, c;
    double kpa(double t) const { return 100.0 * std::pow(10.0, a - b / (t + c)); }
  };
  static constexpr std::array<Antoine, 3> kAntoine{
      {{3.9895, 443.028, -0.49}, {4.53678, 1149.36, 24.906}, {4.6543, 1435.264, -64.848}}};

  static void SetUpTestSuite() {
    dir_ = std::make_unique<testing_support::TempDir>();
    fixtures::ProblemDescription d;
    d.name = "raoult";
    for (const char* n : {"METHANE", "PROPANE", "WATER"}) {
      d.components.push_back(fixtures::publishedComponent(n));
    }
    d.waterComponent = 3;
    fixtures::MethodSetSpec set = fixtures::equationOfStateSet("RAOULT", 102);
    set.codes[0] = 1;  // the K-values: Raoult's law
    set.options[0] = 2;
    set.options[9] = set.options[10] = 3;  // entropies from the equation of state
    d.methodSets = {set};
    std::vector<correlation_testing::Record> pressures;
    for (std::int32_t i = 1; i <= 3; ++i) {
      const Antoine& c = kAntoine[static_cast<std::size_t>(i - 1)];
      pressures.push_back(correlation_testing::antoineRecord(i, c.a, c.b, c.c));
    }
    d.correlationSets = {fixtures::idealGasEnthalpySet(d.components),
                         correlation_testing::setBlock(1001, pressures)};
    fixtures::StreamSpec feed;
    feed.name = "FEED";
    feed.temperature = 300.0;
    feed.pressure = 500.0;
    feed.rate = 1.0;
    feed.composition = {0.94, 0.05, 0.01};
    d.streams = {feed};
    fixtures::buildProblem(dir_->path(), d);
  }
  static void TearDownTestSuite() { dir_.reset(); }
  void SetUp() override { ASSERT_EQ(exports_test::openThroughExport(*dir_, "raoult"), 0); }
  void TearDown() override { PACLOS(); }

  // The sum of the incipient liquid's mole fractions sum z_i P / p_s,i(T) of the gas Z: 1 on
  // its dew point.
  static double dewSum(const std::vector<double>& z, double t, double kpa) {
    double sum = 0.0;
    for (std::size_t i = 0; i < z.size(); ++i) sum += z[i] * kpa / kAntoine[i].kpa(t);
    return sum;
  }

  static inline std::unique_ptr<testing_support::TempDir> dir_;
};

// The gas's liquid is water-rich where it forms (x_w = z_w P / p_s,w, 0.78 to 0.99 here), so its
// water dew point is its dew point, sum z_i P / p_s,i(T) = 1: to 1e-6 (the vectors' single
// precision is 6e-8), and where the dew point (type 4) lies. The searches stopped where the
// fixed-state flash first showed the liquid, at about 1e-6 of the feed: with 0.1 % water
// 2774.08 kPa for 2772.40 kPa at 300 K (6e-4 off), 272.191 K for 272.203 K at 500 kPa. The
// dew points at P (type 5) are carried onto the same boundary.
TEST_F(RaoultWater, WaterDewPointsLieWhereTheKValuesMakeTheWaterRichLiquidIncipient) {
  constexpr double kT = 300.0, kKpa = 500.0;
  for (const double share : {0.001, 0.01, 0.05}) {
    SCOPED_TRACE(std::to_string(share) + " water");
    const std::vector<double> z{0.95 * (1.0 - share), 0.05 * (1.0 - share), share};
    const exports_test::VflashCall atT = exports_test::vflash(10, kT, kKpa, z);
    ASSERT_EQ(atT.ierr, 0);
    EXPECT_NEAR(atT.fv, 1.0, 1e-6);
    const double p = atT.pOut / 1000.0;
    EXPECT_NEAR(dewSum(z, kT, p), 1.0, 1e-6);
    EXPECT_GT(share * p / kAntoine[2].kpa(kT), 0.5) << "the incipient liquid is water-rich";
    const exports_test::VflashCall dew = exports_test::vflash(4, kT, kKpa, z);
    ASSERT_EQ(dew.ierr, 0);
    EXPECT_NEAR(dew.pOut / atT.pOut, 1.0, 1e-6);
    const exports_test::VflashCall atP = exports_test::vflash(11, kT, kKpa, z);
    ASSERT_EQ(atP.ierr, 0);
    EXPECT_NEAR(atP.fv, 1.0, 1e-6);
    EXPECT_NEAR(dewSum(z, atP.tOut, kKpa), 1.0, 1e-6);
    // The dew point at P on the same boundary (with 0.1 % water it ended 2e-6 of T short of
    // it, where the sum is 1 + 4e-5).
    for (const double kpa : {kKpa, 1000.0}) {
      SCOPED_TRACE(std::to_string(kpa) + " kPa");
      const exports_test::VflashCall dewAtP = exports_test::vflash(5, kT, kpa, z);
      ASSERT_EQ(dewAtP.ierr, 0);
      EXPECT_NEAR(dewSum(z, dewAtP.tOut, kpa), 1.0, 1e-6);
      if (kpa == kKpa) {
        EXPECT_NEAR(dewAtP.tOut / atP.tOut, 1.0, 1e-7);
      }
    }
  }
}

}  // namespace
