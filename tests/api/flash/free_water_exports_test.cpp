// VFLASH through the exported symbols on a wet gas whose method set decants free water and
// whose problem asks for the free-water flash (diagnostic switch 41 at 2), beside the same
// problem with the default flash: the water phase in the water slots and the balance closed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/gas_plant_variants.hpp"
#include "fixtures/problem_builder.hpp"
#include "support/reference_formulas.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace free_water_exports_cases {

constexpr std::int32_t kComponents = 10;
constexpr std::size_t kWater = 9;
// The inlet feed of the gas plant: 1 % water.
const std::vector<double>& kGas = fixtures::kGasPlantFeed;

struct Result {
  double t = -9, p = -9, fv = -9, fl = -9, fw = -9;
  std::vector<double> y = std::vector<double>(kComponents, -9.0);
  std::vector<double> x = std::vector<double>(kComponents, -9.0);
  std::vector<double> w = std::vector<double>(kComponents, -9.0);
  std::int32_t ierr = -999;
};

// VFLASH of FEED (the gas unless given) on stream FEED: T in K, P in the host's units (1000 x
// kPa).
Result vflash(std::int32_t type, double t, double p, const std::vector<double>& feed = kGas) {
  exports_test::VflashCall c;
  c.type = type;
  c.t = t;
  c.p = p;
  c.z = feed;
  c.ncomp = kComponents;
  c.run();
  return {c.tOut, c.pOut, c.fv, c.fl, c.fw, c.y, c.x, c.w, c.ierr};
}

// The gas plant with free water decanted in its Peng-Robinson set; SWITCH41 in the problem's
// diagnostic switches.
void buildPlant(const testing_support::TempDir& dir, std::int32_t switch41) {
  fixtures::ProblemDescription d = fixtures::decantingGasPlant(switch41);
  fixtures::buildProblem(dir.path(), d);
}

class FreeWaterExports : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    freeWater_ = new testing_support::TempDir;
    plain_ = new testing_support::TempDir;
    buildPlant(*freeWater_, 2);
    buildPlant(*plain_, 0);
  }
  static void TearDownTestSuite() {
    delete freeWater_;
    delete plain_;
  }
  // Opens the plant in DIR, runs the calls, closes it.
  template <class F>
  static void withPlant(const testing_support::TempDir& dir, F calls) {
    ASSERT_EQ(exports_test::openThroughExport(dir, "gasplant"), 0);
    calls();
    PACLOS();
  }

  static testing_support::TempDir* freeWater_;
  static testing_support::TempDir* plain_;
};
testing_support::TempDir* FreeWaterExports::freeWater_ = nullptr;
testing_support::TempDir* FreeWaterExports::plain_ = nullptr;

// Per component the phases add up to the feed (the export works in part in single precision:
// 1e-7); the water phase is water alone.
void expectWaterPhaseAndBalance(const Result& r) {
  ASSERT_EQ(r.ierr, 0);
  EXPECT_GT(r.fw, 0.0);
  EXPECT_NEAR(r.fv + r.fl + r.fw, 1.0, 1e-7);
  for (std::size_t i = 0; i < kGas.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_NEAR(r.fv * r.y[i] + r.fl * r.x[i] + r.fw * r.w[i], kGas[i], 1e-7);
    EXPECT_EQ(r.w[i], i == kWater ? 1.0 : 0.0);
  }
}

// Type 5, the dew point at 5000 kPa, is the water dew point of this gas (the water condenses
// first); type 1 at 300 K and 0.5 K inside that dew point: the free water in the water slots,
// the balance closed, and the default flash's answer.
TEST_F(FreeWaterExports, IsothermalAndDewPointFlashesKeepTheWaterPhase) {
  const double p = 5000.0 * 1000.0;
  Result dew, plainDew;
  std::vector<Result> inside(2), plain(2);
  const auto calls = [&](Result& d, std::vector<Result>& r) {
    d = vflash(5, 300.0, p);
    ASSERT_EQ(d.ierr, 0);
    r[0] = vflash(1, 300.0, p);
    r[1] = vflash(1, d.t - 0.5, p);
  };
  withPlant(*freeWater_, [&] { calls(dew, inside); });
  withPlant(*plain_, [&] { calls(plainDew, plain); });
  EXPECT_NEAR(dew.t, plainDew.t, 0.01);
  EXPECT_NEAR(dew.fv, 1.0, 1e-6);
  EXPECT_NEAR(dew.fw, 0.0, 1e-6);
  EXPECT_NEAR(dew.y[kWater], kGas[kWater], 1e-6) << "the gas holds all its water";
  for (std::size_t c = 0; c < 2; ++c) {
    SCOPED_TRACE(c == 0 ? "300 K" : "0.5 K inside the water dew point");
    expectWaterPhaseAndBalance(inside[c]);
    ASSERT_EQ(plain[c].ierr, 0);
    EXPECT_NEAR(inside[c].fv, plain[c].fv, 1e-5);
    EXPECT_NEAR(inside[c].fl, plain[c].fl, 1e-5);
    EXPECT_NEAR(inside[c].fw, plain[c].fw, 1e-5);
    EXPECT_NEAR(inside[c].y[kWater], plain[c].y[kWater], 1e-6 * plain[c].y[kWater]);
  }
}

// The plant's components in a feed of mostly water, and in a heavy condensate with little.
const std::vector<double> kWaterRich{0.005, 0.010, 0.002, 0.080, 0.010,
                                     0.010, 0.005, 0.004, 0.004, 0.870};
const std::vector<double> kCondensate{0.002, 0.010, 0.0,   0.250, 0.080,
                                      0.120, 0.150, 0.180, 0.200, 0.008};

// At a water dew point the water's partial pressure in the gas is water's saturation pressure,
// y_w P = p_s(T) (IAPWS-IF97, the test's own equation). The library's water vapour pressure is
// its own correlation, about 1 % from IF97's here: 2 %.
void expectWaterDewPoint(const Result& r) {
  ASSERT_EQ(r.ierr, 0);
  const double ps = testing_support::waterSaturationKPa(r.t);
  EXPECT_NEAR(r.y[kWater] * r.p / 1000.0, ps, 0.02 * ps) << "T " << r.t << " P " << r.p;
}

// A feed of mostly water first condenses water, in a set that decants it: the dew point is the
// water dew point, where the gas, still holding all the feed's water, meets water's
// saturation pressure. The dew search followed the hydrocarbon liquid, stopped at its dew
// point inside the free-water region (3194 kPa at 300 K, with 87 % free water beside it),
// and the check of the point refused it: every dew point of this feed failed. Above water's
// critical pressure (22064 kPa, IAPWS-IF97) no share of 87 % can condense: a failure.
TEST_F(FreeWaterExports, DewPointsOfAWaterRichFeedAreItsWaterDewPoints) {
  for (const testing_support::TempDir* plant : {freeWater_, plain_}) {
    SCOPED_TRACE(plant == freeWater_ ? "free-water flash" : "default flash");
    withPlant(*plant, [] {
      const auto expectDew = [](const Result& dew, const Result& water) {
        expectWaterDewPoint(dew);
        EXPECT_NEAR(dew.fv, 1.0, 1e-6);
        EXPECT_NEAR(dew.y[kWater], kWaterRich[kWater], 1e-6) << "the gas holds all its water";
        ASSERT_EQ(water.ierr, 0);
        EXPECT_NEAR(dew.t, water.t, 0.05);
        EXPECT_NEAR(dew.p, water.p, 1e-3 * water.p);
      };
      for (const double t : {300.0, 350.0}) {
        SCOPED_TRACE(std::to_string(t) + " K");
        expectDew(vflash(4, t, 5000.0 * 1000.0, kWaterRich),
                  vflash(10, t, 5000.0 * 1000.0, kWaterRich));
      }
      for (const double kpa : {1000.0, 5000.0}) {
        SCOPED_TRACE(std::to_string(kpa) + " kPa");
        expectDew(vflash(5, 300.0, kpa * 1000.0, kWaterRich),
                  vflash(11, 300.0, kpa * 1000.0, kWaterRich));
      }
      // A start of 0 K (0 Pa) or below is none a search starts from: -101, though these dew
      // points, searched again as water dew points, do not need it (types 4, 5 and 10
      // answered from such starts with status 0); type 11 finds its temperature from any.
      for (const double start : {0.0, -5.0}) {
        SCOPED_TRACE("start " + std::to_string(start));
        EXPECT_EQ(vflash(4, 300.0, start, kWaterRich).ierr, -101);
        EXPECT_EQ(vflash(5, start, 5000.0 * 1000.0, kWaterRich).ierr, -101);
        EXPECT_EQ(vflash(10, 300.0, start, kWaterRich).ierr, -101);
        EXPECT_EQ(vflash(11, start, 5000.0 * 1000.0, kWaterRich).ierr, 0);
      }
      // Refused either way: no dew point confirmed (-101), or a trial state on the way whose
      // hydrocarbon liquid beside the free water holds water beyond the model's range (-109).
      const std::int32_t above = vflash(5, 300.0, 30000.0 * 1000.0, kWaterRich).ierr;
      EXPECT_TRUE(above == -101 || above == -109) << above;
      // The water dew point says why: water's share alone would condense only at or above
      // its critical temperature.
      EXPECT_EQ(vflash(11, 300.0, 30000.0 * 1000.0, kWaterRich).ierr, -107);
    });
  }
}

// The heavy condensate's water dew point at 60 F lies beside a third of hydrocarbon liquid,
// which leaves the gas richer in water than the feed. Searched from 5000 kPa, the search
// followed the free water's amount, which hardly changes with the pressure while that liquid
// holds the rest of the water, and stopped at 5061 kPa with -101 (UFLSH 1); from 100 kPa it
// found the point. The point must not depend on the start, beyond the search's tolerance
// (the searches stop within 0.3 % of each other here, depending on the calls before).
TEST_F(FreeWaterExports, HeavyCondensatesWaterDewPointDoesNotDependOnTheStart) {
  constexpr double kSixtyF = (60.0 + 459.67) / 1.8;  // K
  for (const testing_support::TempDir* plant : {freeWater_, plain_}) {
    SCOPED_TRACE(plant == freeWater_ ? "free-water flash" : "default flash");
    withPlant(*plant, [] {
      const Result far = vflash(10, kSixtyF, 5000.0 * 1000.0, kCondensate);
      const Result near = vflash(10, kSixtyF, 100.0 * 1000.0, kCondensate);
      expectWaterDewPoint(far);
      expectWaterDewPoint(near);
      EXPECT_GT(far.fl, 0.1) << "the hydrocarbon liquid beside the gas";
      EXPECT_NEAR(far.p, near.p, 5e-3 * near.p);
      // The same through the stream vector: 60 F and 725 psia (5000 kPa) in its units.
      const exports_test::VectorFlash v = exports_test::vectorFlash(kCondensate, 60.0F, 725.0F, 10);
      ASSERT_EQ(v.status, 0);
      // psia to kPa: 6.894757 (NIST SP 811 Appendix B).
      EXPECT_NEAR(v.vap[2] * 6.894757293168361, far.p / 1000.0, 5e-3 * far.p / 1000.0);
    });
  }
}

// A water dew point is where water first condenses from a gas. At 30000 kPa the water-dew
// search of the heavy condensate (type 11) stopped with no gas at all (362.5 K in the
// free-water set, 399.5 K in the other), where a liquid holding the whole feed is saturated
// with water, and answered that with status 0, as did type 10 at 450 K (at 116,000 kPa): no
// gas, no dew point, a failure with every output cleared (recorded values), whose status says
// that no water-rich phase forms from a gas there (-108). At 5000 kPa the same feed has its
// water dew point, with gas.
TEST_F(FreeWaterExports, AWaterDewPointWithoutGasIsAFailure) {
  for (const testing_support::TempDir* plant : {freeWater_, plain_}) {
    SCOPED_TRACE(plant == freeWater_ ? "free-water flash" : "default flash");
    withPlant(*plant, [] {
      ::testing::internal::CaptureStdout();
      const std::vector<Result> failed{vflash(11, 450.0, 30000.0 * 1000.0, kCondensate),
                                       vflash(10, 450.0, 30000.0 * 1000.0, kCondensate)};
      const std::string said = ::testing::internal::GetCapturedStdout();
      for (const Result& r : failed) {
        EXPECT_EQ(r.ierr, -108);
        EXPECT_EQ(r.fv + r.fl + r.fw, 0.0) << "outputs cleared";
      }
      // The refusal's line says what the status means (it gave only the number).
      EXPECT_NE(said.find("NO WATER-RICH PHASE FORMING FROM THE GAS (STATUS -108)"),
                std::string::npos)
          << said;
      const Result r = vflash(11, 300.0, 5000.0 * 1000.0, kCondensate);
      expectWaterDewPoint(r);
      EXPECT_GT(r.fv, 0.0);
    });
  }
}

// The water vapour pressure of the set, kPa at T in K: the Antoine form ln(p / kPa) = A +
// B / (T + C) of the library's water-property correlation below 467 F (514.6 K), its
// coefficients the model's own (within 2 % of IAPWS-IF97 at 300-340 K, checked below), not a
// source.
double setWaterVapourPressure(double t) { return std::exp(16.33631 - 3853.646 / (t - 44.48833)); }

// The plant's components with the water share SHARE, the rest in BASE's proportions.
std::vector<double> withWaterShare(const std::vector<double>& base, double share) {
  std::vector<double> z = base;
  const double dry = 1.0 - base[kWater];
  for (double& v : z) v *= (1.0 - share) / dry;
  z[kWater] = share;
  return z;
}

// In a set that decants free water, a gas that condenses no hydrocarbon liquid first drops
// free water where the water's partial pressure reaches its vapour pressure, z_w P = p_w(T)
// (the gas, still holding all the feed's water, is saturated): its water dew point (types 10,
// 11) and its dew point (types 4, 5), to 1e-6 (the vectors' single precision is 6e-8). The
// searches stopped where the fixed-state flash first showed the free water, which it does once
// it holds about 1e-6 of the feed (1e-8 in the free-water flash): with 0.1 % water at 300 K,
// 3508.66 kPa for 3505.16 kPa (1e-3 off; 1e-5 in the free-water flash), 270.768 K for 270.781 K
// at 500 kPa (270.70 K as a dew point); with 1 % the dew point 350.823 kPa for 350.516 kPa.
// The flash to a vapour fraction of 1 (type 12), which searches up to the dew point's
// enthalpy, failed (-1010) with 0.1 % water: it now ends all gas, within 0.01 K of the dew
// point.
TEST_F(FreeWaterExports, WaterDewAndDewPointsLieWhereFreeWaterIsIncipient) {
  constexpr double kT = 300.0, kKpa = 500.0;
  for (const double t : {300.0, 340.0}) {
    const double ps = testing_support::waterSaturationKPa(t);
    ASSERT_NEAR(setWaterVapourPressure(t), ps, 0.02 * ps) << t;
  }
  for (const testing_support::TempDir* plant : {freeWater_, plain_}) {
    SCOPED_TRACE(plant == freeWater_ ? "free-water flash" : "default flash");
    withPlant(*plant, [] {
      for (const double share : {0.001, 0.01, 0.05}) {
        const std::vector<double> z = withWaterShare(kGas, share);
        for (const std::int32_t type : {10, 4, 11, 5}) {
          SCOPED_TRACE("type " + std::to_string(type) + ", " + std::to_string(share) + " water");
          const Result r = vflash(type, kT, kKpa * 1000.0, z);
          ASSERT_EQ(r.ierr, 0);
          EXPECT_NEAR(r.fv, 1.0, 1e-6);
          const bool atT = type == 10 || type == 4;
          EXPECT_NEAR(atT ? r.p / 1000.0 * share / setWaterVapourPressure(kT)
                          : kKpa * share / setWaterVapourPressure(r.t),
                      1.0, 1e-6);
          if (type != 5) continue;
          exports_test::VflashCall gas;
          gas.type = 12;
          gas.vfrac = 1.0;
          gas.t = kT;
          gas.p = kKpa * 1000.0;
          gas.z = z;
          gas.ncomp = kComponents;
          gas.run();
          ASSERT_EQ(gas.ierr, 0);
          EXPECT_NEAR(gas.fv, 1.0, 1e-6);
          EXPECT_NEAR(gas.tOut, r.t, 0.01);
        }
      }
    });
  }
}

// The state of a given entropy (type 9) found again from any start: the entropy of a type-1
// flash at 330 K asked for at its pressure, from starts 250 to 450 K. Beside free water the
// search ended on the stream's own entropy, whose free water is the set's water routine at
// the water's partial pressure, where the flash reports the steam tables' entropy at P: the
// answer missed the entropy asked for (a 1e-4 share of it with 20 % free water) and was
// refused (-101) from every start; with less water it stood 0.026 K off. Now the state is
// where the reported entropy meets the one asked for: 330 K again, the phases of the type-1
// flash, from every start.
TEST_F(FreeWaterExports, EntropySearchFindsTheStateFromAnyStart) {
  struct Case {
    const char* name;
    std::vector<double> z;
    double kpa;
  };
  const std::vector<Case> cases = {
      {"condensate, 20 % water: liquid and free water", withWaterShare(kCondensate, 0.2), 8000.0},
      {"condensate, 50 % water: gas, liquid and free water", withWaterShare(kCondensate, 0.5),
       3000.0},
      {"wet gas, 20 % water: gas and free water", withWaterShare(kGas, 0.2), 3000.0}};
  constexpr double kT = 330.0;
  for (const testing_support::TempDir* plant : {freeWater_, plain_}) {
    SCOPED_TRACE(plant == freeWater_ ? "free-water flash" : "default flash");
    withPlant(*plant, [&] {
      for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exports_test::VflashCall state;
        state.type = 1;
        state.t = kT;
        state.p = c.kpa * 1000.0;
        state.z = c.z;
        state.ncomp = kComponents;
        state.run();
        ASSERT_EQ(state.ierr, 0);
        ASSERT_GT(state.fw, 0.1);
        for (double start = 250.0; start <= 450.0; start += 25.0) {
          SCOPED_TRACE("start " + std::to_string(start) + " K");
          exports_test::VflashCall f;
          f.type = 9;
          f.t = start;
          f.p = state.p;
          f.s = state.entropy();
          f.z = c.z;
          f.ncomp = kComponents;
          f.run();
          ASSERT_EQ(f.ierr, 0);
          // The reported entropies come from the single-precision phase vectors: the liquid
          // beside free water, whose entropy changes little with T, ends 2.4e-5 K off.
          EXPECT_NEAR(f.tOut, kT, 1e-4);
          EXPECT_NEAR(f.entropy(), state.entropy(), 1e-6 * std::fabs(state.entropy()));
          EXPECT_NEAR(f.fv, state.fv, 1e-5);
          EXPECT_NEAR(f.fl, state.fl, 1e-5);
          EXPECT_NEAR(f.fw, state.fw, 1e-5);
        }
      }
    });
  }
}

// The temperature of a given enthalpy or entropy (types 3, 9) beside free water comes back
// within 1e-7 of the state that meets the value, as in two phases, though with three phases the
// heat capacity bounds no fraction: the gas (1 % water) with gas, liquid and free water at
// 233.15 and 260 K, the condensate with 50 % water at 330 K, and the gas with 20 % water (gas and
// free water alone), from starts 5 K and 0.01 K above, on the free-water flash and the default
// flash. The value asked for is that of the type-1 flash at the state from its single-precision
// words (about 1e-7 of the state): hence 3e-7, for the temperature and every fraction.
TEST_F(FreeWaterExports, TemperatureOfAValueBesideFreeWaterComesBackWithinAHundredthOfTheTolerance) {
  constexpr double kWithin = 3e-7;
  struct Case {
    const char* name;
    std::vector<double> z;
    double t, kpa;
  };
  const std::vector<Case> cases = {
      {"gas, 233.15 K", kGas, 233.15, 5000.0},
      {"gas, 260 K", kGas, 260.0, 5000.0},
      {"condensate, 50 % water", withWaterShare(kCondensate, 0.5), 330.0, 3000.0},
      {"gas, 20 % water", withWaterShare(kGas, 0.2), 330.0, 3000.0}};
  for (const testing_support::TempDir* plant : {freeWater_, plain_}) {
    SCOPED_TRACE(plant == freeWater_ ? "free-water flash" : "default flash");
    withPlant(*plant, [&] {
      for (const Case& c : cases) {
        exports_test::VflashCall state;
        state.type = 1;
        state.t = c.t;
        state.p = c.kpa * 1000.0;
        state.z = c.z;
        state.ncomp = kComponents;
        state.run();
        ASSERT_EQ(state.ierr, 0) << c.name;
        ASSERT_GT(state.fw, 0.0) << c.name;
        for (const std::int32_t type : {3, 9}) {
          for (const double off : {5.0, 0.01}) {
            SCOPED_TRACE(std::string(c.name) + ", type " + std::to_string(type) + " from " +
                         std::to_string(off) + " K above");
            exports_test::VflashCall f;
            f.type = type;
            f.t = c.t + off;
            f.p = state.p;
            f.h = state.enthalpy();
            f.s = state.entropy();
            f.z = c.z;
            f.ncomp = kComponents;
            f.run();
            ASSERT_EQ(f.ierr, 0);
            EXPECT_NEAR(f.tOut / c.t, 1.0, kWithin);
            EXPECT_NEAR(f.fv, state.fv, kWithin);
            EXPECT_NEAR(f.fl, state.fl, kWithin);
            EXPECT_NEAR(f.fw, state.fw, kWithin);
          }
        }
      }
    });
  }
}

// The water dew points (types 10, 11) of a condensate with 5 % water and with 0.8 %, where the
// gas stands beside hydrocarbon liquid and the free water is the incipient phase: the incipient
// phase is not returned (fraction 0), on the free-water flash and every checked route. The
// free-water flash returned the free water it starts at 3.7e-10 (5 %) and 6.7e-11 (0.8 %) of
// the feed.
TEST(FreeWaterDewPoints, IncipientFreeWaterIsNotReturned) {
  struct Route {
    const char* name;
    std::int32_t switch41, switch45;
  };
  for (const Route& route : {Route{"41=2", 2, 0}, Route{"41=3", 3, 0}, Route{"41=1000", 1000, 0},
                             Route{"45=1", 0, 1}, Route{"41=0", 0, 0}}) {
    SCOPED_TRACE(route.name);
    testing_support::TempDir dir;
    fixtures::ProblemDescription d = fixtures::naturalGasPlant();
    fixtures::decantPlantFreeWater(d);
    d.gdp[100 + 41 - 1] = route.switch41;
    d.gdp[100 + 45 - 1] = route.switch45;
    fixtures::buildProblem(dir.path(), d);
    ASSERT_EQ(exports_test::openThroughExport(dir, "gasplant"), 0);
    for (const double share : {0.05, 0.008}) {
      const std::vector<double> z = withWaterShare(kCondensate, share);
      for (const std::int32_t type : {10, 11}) {
        SCOPED_TRACE("type " + std::to_string(type) + ", " + std::to_string(share) + " water");
        const Result r = vflash(type, 340.0, 5000.0 * 1000.0, z);
        ASSERT_EQ(r.ierr, 0);
        EXPECT_GT(r.fl, 0.0) << "the hydrocarbon liquid beside the gas";
        EXPECT_EQ(r.fw, 0.0);
        // The balance the header holds every answer to: 1e-6 of the feed.
        EXPECT_NEAR(r.fv + r.fl, 1.0, 1e-6);
        for (std::size_t i = 0; i < z.size(); ++i) {
          EXPECT_NEAR(r.fv * r.y[i] + r.fl * r.x[i], z[i], 1e-6) << i;
        }
      }
    }
    PACLOS();
  }
}

// A vapour fraction of 0.3 with the host's limits 20,000 kJ/kmol either side of the enthalpy of
// the type-1 flash at the state: the lower limit lies in enthalpies whose flash fails (or, from
// 300 K, answers near 14 K with a fraction near 1), and near 59 K the flash fails between a
// fraction of 0 and one of 0.99. The search must find the fraction between that region and the
// upper limit, where the type-1 flash at the answer has it, not end in the region (it was
// refused, -1001). At 30,000 kPa the gas has no fraction of 0.3: the route's own fixed-state
// flashes hold no vapour or nearly all of it at every temperature (FreeWaterWetGas), and the
// search refuses it.
TEST_F(FreeWaterExports, VapourFractionSearchFindsTheFractionBesideALimitWhoseFlashFails) {
  const std::vector<double> condensate{0.002, 0.010, 0.0,   0.250, 0.080,
                                       0.120, 0.150, 0.180, 0.200, 0.008};
  struct Case {
    const char* name;
    const std::vector<double>* feed;
    double t, kpa;
    bool held = true;  // a state of the fraction lies between the limits
  };
  const Case cases[] = {
      {"gas 233.15 K 5000 kPa", &kGas, 233.15, 5000.0},
      {"gas 260 K 5000 kPa", &kGas, 260.0, 5000.0},
      {"gas 300 K 5000 kPa", &kGas, 300.0, 5000.0},
      {"gas 200 K 1000 kPa", &kGas, 200.0, 1000.0},
      {"gas 150 K 300 kPa", &kGas, 150.0, 300.0},
      {"gas 450 K 30000 kPa", &kGas, 450.0, 30000.0, false},
      {"condensate 260 K 5000 kPa", &condensate, 260.0, 5000.0},
      {"condensate 200 K 1000 kPa", &condensate, 200.0, 1000.0},
      {"condensate 150 K 300 kPa", &condensate, 150.0, 300.0},
  };
  constexpr double kVfrac = 0.3, kMiss = 1e-3;
  withPlant(*freeWater_, [&] {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name);
      exports_test::VflashCall at;
      at.type = 1;
      at.t = k.t;
      at.p = k.kpa * 1000.0;
      at.z = *k.feed;
      at.ncomp = kComponents;
      at.run();
      ASSERT_EQ(at.ierr, 0);
      exports_test::VflashCall c;
      c.type = 12;
      c.t = k.t;
      c.p = k.kpa * 1000.0;
      c.vfrac = kVfrac;
      c.z = *k.feed;
      c.ncomp = kComponents;
      c.iesti = 1;
      c.hmin = at.enthalpy() - 20000.0 * 1000.0;
      c.hmax = at.enthalpy() + 20000.0 * 1000.0;
      // The fraction asked to the miss judged: at 30,000 kPa neighbouring temperature words step
      // it by 1.2e-5, so no state the flash can return meets 1e-6 and the search refuses it.
      c.tol = kMiss;
      c.run();
      if (!k.held) {
        EXPECT_NE(c.ierr, 0) << "V " << c.fv << " at " << c.tOut << " K";
        continue;
      }
      ASSERT_EQ(c.ierr, 0);
      EXPECT_NEAR(c.fv, kVfrac, kMiss);
      const Result there = vflash(1, c.tOut, k.kpa * 1000.0, *k.feed);
      ASSERT_EQ(there.ierr, 0);
      EXPECT_NEAR(there.fv, kVfrac, kMiss);
    }
  });
}

}  // namespace free_water_exports_cases
}  // namespace
