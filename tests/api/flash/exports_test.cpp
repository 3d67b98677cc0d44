// The flash calls through the exported symbols of libvendrakol.so, as a C++ host calls them,
// on the natural-gas plant of the fixtures: the statuses of a table of calls, round trips
// between flash types, the method set of the named stream, and the ideal-gas limit of VPROPS.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "gas_plant_call.hpp"
#include "support/reference_formulas.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace exports_cases {
namespace {

using namespace exports_test::gas_plant_call;

std::int32_t vprops(const std::string& stream, double t, double p, std::vector<double> z,
                    std::int32_t phase, std::array<double, 9>& props,
                    std::int32_t ncomp = kComponents) {
  const std::int32_t debug = 0, nprop = 9;
  std::int32_t ierr = -999;
  VPROPS(&debug, stream.data(), static_cast<std::int32_t>(stream.size()), &t, &p, z.data(), &phase,
         &ncomp, &nprop, props.data(), &ierr);
  return ierr;
}

TEST_F(FlashExports, StatusTableWithEveryOutputFinite) {
  // The state of a type-1 flash gives the enthalpy and entropy of the other types.
  Call base;
  base.run();
  ASSERT_EQ(base.ierr, 0);
  struct Row {
    const char* name;
    Call call;
    std::int32_t status;
  };
  std::vector<Row> rows;
  const auto add = [&](const char* name, std::int32_t status, auto change) {
    Call c;
    c.h = base.enthalpy();
    c.s = base.entropy();
    c.vfrac = 0.5;
    change(c);
    rows.push_back({name, c, status});
  };
  add("unknown stream", -2, [](Call& c) { c.stream = "NOSUCH"; });
  add("blank stream", -2, [](Call& c) { c.stream = "    "; });
  add("NCOMP one short", -4, [](Call& c) { c.ncomp = 9; });
  add("NCOMP above 200", -4, [](Call& c) { c.ncomp = 201; });
  add("zero rate", -1, [](Call& c) { c.z.assign(kComponents, 0.0); });
  add("type 0", -102, [](Call& c) { c.type = 0; });
  add("type 13", -102, [](Call& c) { c.type = 13; });
  for (std::int32_t type = 1; type <= 12; ++type) {
    static const char* names[] = {"type 1", "type 2", "type 3", "type 4",  "type 5",  "type 6",
                                  "type 7", "type 8", "type 9", "type 10", "type 11", "type 12"};
    // The gas has no bubble point at 233.15 K that the search reaches: the point it stops at
    // is two-phase on both sides, so type 6 reports the failure.
    add(names[type - 1], type == 6 ? -101 : 0, [type](Call& c) { c.type = type; });
  }
  for (Row& r : rows) {
    SCOPED_TRACE(r.name);
    r.call.run();
    EXPECT_EQ(r.call.ierr, r.status);
    EXPECT_TRUE(r.call.allFinite());
    if (r.status != 0) {
      for (double v : r.call.scalars()) EXPECT_EQ(v, 0.0);
    } else {
      // Per component, vapour + liquid + water = feed, to single precision.
      for (std::size_t i = 0; i < kGas.size(); ++i) {
        const double back =
            r.call.fv * r.call.y[i] + r.call.fl * r.call.x[i] + r.call.fw * r.call.w[i];
        EXPECT_NEAR(back, kGas[i], 2e-6) << "component " << i + 1;
      }
    }
  }
  // Without an open problem each call says so.
  PACLOS();
  Call none;
  none.run();
  EXPECT_EQ(none.ierr, -2);
  EXPECT_TRUE(none.allFinite());
  std::array<double, 9> props{};
  EXPECT_EQ(vprops("FEED", 300.0, kPascal, kGas, 1, props), -3);
  std::array<float, 20> feed{1.0F, -40.0F, 725.0F}, vap{}, liq{}, wat{};
  std::array<float, 10> k{};
  const std::int32_t type = 1;
  std::int32_t status = -1;
  UFLSH(feed.data(), vap.data(), liq.data(), wat.data(), k.data(), &type, &status);
  EXPECT_EQ(status, 4);
  SetUp();
}

TEST_F(FlashExports, RoundTripsBetweenFlashTypes) {
  Call tp;
  tp.run();
  ASSERT_EQ(tp.ierr, 0);
  ASSERT_GT(tp.fv, 0.0);
  ASSERT_GT(tp.fl, 0.0);
  EXPECT_NEAR(tp.tOut, kKelvin, 1e-3);
  EXPECT_NEAR(tp.pOut, kPascal, 1e-3 * kPascal);
  // No free water in this set: the water words are 0.0, its entropy too (it is never
  // evaluated at the empty water vector's zero temperature and pressure).
  EXPECT_EQ(tp.fw, 0.0);
  EXPECT_EQ(tp.hw, 0.0);
  EXPECT_EQ(tp.sw, 0.0);

  // The enthalpy flash at the total enthalpy finds the temperature again (single-precision
  // vectors: a hundredth of a kelvin).
  Call ph;
  ph.type = 3;
  ph.h = tp.enthalpy();
  ph.run();
  ASSERT_EQ(ph.ierr, 0);
  EXPECT_NEAR(ph.tOut, kKelvin, 0.02);
  EXPECT_NEAR(ph.fv, tp.fv, 1e-3);

  // The isentropic flash likewise.
  Call ps;
  ps.type = 9;
  ps.s = tp.entropy();
  ps.run();
  ASSERT_EQ(ps.ierr, 0);
  EXPECT_NEAR(ps.tOut, kKelvin, 0.02);

  // Bubble and dew points at the pressure, then a flash at the found temperature: all
  // liquid and all vapour.
  for (const auto& [type, vapour] : {std::pair{7, 0.0}, std::pair{5, 1.0}}) {
    SCOPED_TRACE(type);
    Call point;
    point.type = type;
    point.run();
    ASSERT_EQ(point.ierr, 0);
    Call at;
    at.t = point.tOut;
    at.run();
    ASSERT_EQ(at.ierr, 0);
    EXPECT_NEAR(at.fv, vapour, 2e-3);
  }

  // A vapour fraction, then a flash at the found temperature gives it.
  Call frac;
  frac.type = 12;
  frac.vfrac = 0.5;
  frac.tol = 1e-6;
  frac.run();
  ASSERT_EQ(frac.ierr, 0);
  EXPECT_NEAR(frac.fv, 0.5, 1e-5);
  Call at;
  at.t = frac.tOut;
  at.run();
  ASSERT_EQ(at.ierr, 0);
  EXPECT_NEAR(at.fv, 0.5, 2e-3);
}

TEST_F(FlashExports, EachStreamFlashesInItsOwnMethodSet) {
  // SRK-FEED is in the Soave-Redlich-Kwong set, FEED in the Peng-Robinson set: the same
  // composition and state give different splits, each the same whichever was flashed before.
  Call pr1, srk1, pr2, srk2;
  srk1.stream = srk2.stream = "SRK-FEED";
  pr1.run();
  srk1.run();
  pr2.run();
  srk2.run();
  ASSERT_EQ(pr1.ierr, 0);
  ASSERT_EQ(srk1.ierr, 0);
  EXPECT_NE(pr1.fv, srk1.fv);
  EXPECT_NE(pr1.hv, srk1.hv);
  EXPECT_EQ(pr1.scalars(), pr2.scalars());
  EXPECT_EQ(srk1.scalars(), srk2.scalars());
}

TEST_F(FlashExports, PropertiesOfAnIdealGasVapour) {
  // IDEAL-FEED's set takes the ideal gas for the vapour's density: Z = 1, and the wet volume
  // flow of one unit of rate is R T / P. The unit of rate is one pound-mole per hour (set 5),
  // 0.45359237 kmol/h (the avoirdupois pound, NIST SP 811 Appendix B), and R = 8.314471
  // kJ/(kmol K): m3/h at T in K and P in kPa.
  constexpr double kR = 8.314471;
  constexpr double kPoundMole = 0.45359237;
  for (const double t : {250.0, 300.0, 400.0}) {
    SCOPED_TRACE(t);
    std::array<double, 9> props{};
    ASSERT_EQ(vprops("IDEAL-FEED", t, 500.0 * 1000.0, kGas, 1, props), 0);
    EXPECT_NEAR(props[6], 1.0, 1e-6);
    EXPECT_NEAR(props[8], kPoundMole * kR * t / 500.0, 1e-5 * props[8]);
    EXPECT_EQ(props[2], 0.0);  // no surface tension for a vapour
    for (double v : props) EXPECT_TRUE(std::isfinite(v));
  }
}

// The enthalpy and entropy types answer the state asked for: the enthalpies and entropies of
// type-1 states on both sides of the two-phase region, asked for from other starting states
// (type 2 and 8 at the state's temperature, a pressure of 5000 kPa to start from; types 3
// and 9 at its pressure, 300 K to start from): the phase values weighted by the fractions
// give the request.
TEST_F(FlashExports, EnthalpyAndEntropyTypesReturnTheRequestedState) {
  for (const double t : {180.0, 233.15, 280.0, 350.0}) {
    for (const double kpa : {2000.0, 7000.0}) {
      SCOPED_TRACE(std::to_string(t) + " K, " + std::to_string(kpa) + " kPa");
      Call tp;
      tp.t = t;
      tp.p = kpa * 1000.0;
      tp.run();
      ASSERT_EQ(tp.ierr, 0);
      for (const std::int32_t type : {2, 3, 8, 9}) {
        SCOPED_TRACE(type);
        Call c;
        c.type = type;
        c.t = type == 2 || type == 8 ? t : 300.0;
        c.p = type == 3 || type == 9 ? tp.p : kPascal;
        c.h = tp.enthalpy();
        c.s = tp.entropy();
        c.run();
        ASSERT_EQ(c.ierr, 0);
        if (type == 2 || type == 3) {
          EXPECT_TRUE(meetsEnthalpy(c, c.h)) << c.enthalpy() << " for " << c.h;
        } else {
          EXPECT_TRUE(meetsEntropy(c, c.s)) << c.entropy() << " for " << c.s;
        }
      }
    }
  }
}

// MAXIT is taken whole: its most negative value, whose absolute value does not exist, is no
// undefined negation; a huge limit on limits that bracket no target stops after the capped
// scan of 10 levels (1023 flashes) with -1010 rather than running some 2^31 flashes.
TEST_F(FlashExports, VapourFractionSearchTakesAnyMaxitAndCapsItsScan) {
  Call frac;
  frac.type = 12;
  frac.vfrac = 0.5;
  frac.maxit = std::numeric_limits<std::int32_t>::min();
  frac.run();
  EXPECT_EQ(frac.ierr, 0);
  EXPECT_NEAR(frac.fv, 0.5, 1e-5);

  Call tp;
  tp.t = 400.0;  // all vapour: both limits give a vapour fraction of 1, no sign change
  tp.run();
  ASSERT_EQ(tp.ierr, 0);
  ASSERT_EQ(tp.fv, 1.0);
  for (const std::int32_t maxit :
       {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()}) {
    SCOPED_TRACE(maxit);
    Call none;
    none.type = 12;
    none.vfrac = 0.5;
    none.iesti = 1;
    none.hmin = tp.enthalpy();
    none.hmax = tp.enthalpy() + 1e6;
    none.maxit = maxit;
    const auto start = std::chrono::steady_clock::now();
    none.run();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(none.ierr, -1010);
    EXPECT_LT(seconds, 60.0);
    for (double v : none.scalars()) EXPECT_EQ(v, 0.0);
  }
}

// UFLSH refuses a feed it cannot honour instead of flashing another one: a negative amount
// (which was dropped, the answer the feed's without it), a temperature at or below absolute
// zero (-459.67 F in the vector's set 5) and a pressure that is not positive.
TEST_F(FlashExports, StreamVectorFlashRefusesNegativeAmountsAndImpossibleStates) {
  struct Row {
    const char* name;
    std::int32_t type;
    std::size_t word;  // 1-based word of the feed vector
    float value;
  };
  const Row rows[] = {{"negative amount", 1, 14, -0.01F},
                      {"absolute zero", 1, 2, -459.67F},
                      {"below absolute zero", 6, 2, -500.0F},
                      {"no pressure", 1, 3, 0.0F},
                      {"negative pressure", 5, 3, -725.0F},
                      {"infinite pressure", 1, 3, std::numeric_limits<float>::infinity()},
                      {"enthalpy not a number", 3, 4, std::numeric_limits<float>::quiet_NaN()}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::array<float, 20> feed{1.0F, -40.0F, 725.19F};
    for (std::size_t i = 0; i < kGas.size(); ++i) feed[10 + i] = static_cast<float>(kGas[i]);
    feed[row.word - 1] = row.value;
    std::array<float, 20> vap{}, liq{}, wat{};
    std::array<float, 10> k{};
    vap.fill(-9.0F);
    std::int32_t status = -1;
    UFLSH(feed.data(), vap.data(), liq.data(), wat.data(), k.data(), &row.type, &status);
    EXPECT_EQ(status, 1);
    for (float w : vap) EXPECT_EQ(w, 0.0F);
  }
}

// The water dew point of the feed (1 % water) is where the set's own equilibrium first drops
// its water-rich liquid: FEED's set keeps the water in its liquid, and its equation puts that
// liquid away from where water's saturation pressure meets its partial pressure, p_s(T) = y_w P
// (by 17 % in the pressure at 100 kPa, 30 % at 5000 kPa). Types 11 and 10 answered that ideal
// point (354.4 K at 5000 kPa, where fixed-state flashes at 350 and 354 K find no liquid) while
// the dew point of the same gas, types 5 and 4, gave 345.1 K. Now the two agree, and fixed-state
// flashes 0.1 % to either side find the gas alone on one side and a liquid of mostly water on
// the other. Before that, the attack that found the first fault saw type 10 fail at every
// temperature and type 11 return 72.9 K to 83.3 K, all liquid (the water's share was taken
// from a free-water component the set does not name). UFLSH answers the same, in its single
// precision.
TEST_F(FlashExports, WaterDewPointsAreWhereTheSetsWaterRichLiquidForms) {
  constexpr std::size_t kWaterIndex = 9;
  struct Row {
    std::int32_t type, dewType;
    double given;  // kPa (types 11, 5) or K (types 10, 4)
  };
  const Row rows[] = {{11, 5, 100.0}, {11, 5, 2000.0}, {11, 5, 5000.0},
                      {10, 4, 300.0}, {10, 4, 320.0},  {10, 4, 340.0}};
  for (const Row& row : rows) {
    const bool atP = row.type == 11;
    SCOPED_TRACE("type " + std::to_string(row.type) + " at " + std::to_string(row.given));
    const auto call = [&](std::int32_t type) {
      Call c;
      c.type = type;
      if (atP) c.p = row.given * 1000.0;
      if (!atP) c.t = row.given;
      return c.run();
    };
    const Call c = call(row.type);
    ASSERT_EQ(c.ierr, 0);
    EXPECT_EQ(c.fv, 1.0);
    const Call dew = call(row.dewType);
    ASSERT_EQ(dew.ierr, 0);
    // The dew search stops on its residual, within a few 1e-4 of the pressure.
    if (atP) {
      EXPECT_NEAR(c.tOut, dew.tOut, 1e-4 * dew.tOut);
    } else {
      EXPECT_NEAR(c.pOut, dew.pOut, 5e-4 * dew.pOut);
    }
    // Type-1 flashes 0.1 % to either side: more water-rich liquid the colder or the higher
    // the pressure, none on the other side.
    for (const double d : {-1e-3, 1e-3}) {
      Call side;
      side.t = atP ? c.tOut * (1.0 + d) : c.tOut;
      side.p = atP ? c.pOut : c.pOut * (1.0 + d);
      side.run();
      ASSERT_EQ(side.ierr, 0);
      const bool wet = atP ? d < 0.0 : d > 0.0;
      if (wet) {
        EXPECT_GT(side.fl, 0.0);
        EXPECT_LT(side.fl, 0.01);
        EXPECT_GT(side.x[kWaterIndex], 0.99);
      } else {
        EXPECT_EQ(side.fv, 1.0);
      }
    }
    // The same through the stream vector: T in F, P in psia (6.894757 kPa, NIST SP 811
    // Appendix B); the start of type 10 at 725 psia.
    const exports_test::VectorFlash v =
        atP ? exports_test::vectorFlash(kGas, 0.0F,
                                        static_cast<float>(row.given / 6.894757293168361), 11)
            : exports_test::vectorFlash(kGas, static_cast<float>(row.given * 1.8 - 459.67), 725.0F,
                                        10);
    ASSERT_EQ(v.status, 0);
    if (atP) {
      EXPECT_NEAR((v.vap[1] + 459.67) / 1.8, c.tOut, 0.01);
    } else {
      EXPECT_NEAR(v.vap[2] * 6.894757293168361, c.pOut / 1000.0, 1e-4 * c.pOut / 1000.0);
    }
  }
  // A feed without water has no water dew point: a failure, not a temperature.
  Call dry;
  dry.type = 11;
  dry.z[9] = 0.0;
  dry.run();
  EXPECT_EQ(dry.ierr, -101);
}

}  // namespace

namespace {

// At a dew or bubble point the incipient phase has rate 0, so neither VFLASH nor UFLSH's
// phase vectors carry its composition; UFLSH's K-values do, as the header says: y / K at a
// dew point and K x at a bubble point sum to 1 (the condition the point meets), and VFLASH
// returns the phase that is there with the feed's composition. A dry gas (water 0).
TEST_F(FlashExports, KValuesGiveTheIncipientPhaseAtDewAndBubblePoints) {
  constexpr double kPsi = 6.894757293168361;  // kPa, NIST SP 811 Appendix B
  std::vector<double> dry = kGas;
  dry[3] += dry[9];
  dry[9] = 0.0;
  struct Case {
    const char* name;
    std::int32_t type;
    double kelvin, kpa;  // the fixed variable and the start
    bool dew;
  };
  const Case cases[] = {
      {"dew point at T", 4, 260.0, 1000.0, true},
      {"dew point at P", 5, 300.0, 5000.0, true},
      {"bubble point at T", 6, 200.0, 3000.0, false},
      {"bubble point at P", 7, 200.0, 5000.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::array<float, 20> feed{1.0F, static_cast<float>(c.kelvin * 1.8 - 459.67),
                               static_cast<float>(c.kpa / kPsi)};
    for (std::size_t i = 0; i < dry.size(); ++i) feed[10 + i] = static_cast<float>(dry[i]);
    std::array<float, 20> vap{}, liq{}, wat{};
    std::array<float, 10> k{};
    std::int32_t status = -1;
    UFLSH(feed.data(), vap.data(), liq.data(), wat.data(), k.data(), &c.type, &status);
    ASSERT_EQ(status, 0);
    const std::array<float, 20>& present = c.dew ? vap : liq;
    const std::array<float, 20>& incipient = c.dew ? liq : vap;
    EXPECT_FLOAT_EQ(present[0], 1.0F);
    EXPECT_EQ(incipient[0], 0.0F);
    double sum = 0.0;
    for (std::size_t i = 0; i < dry.size(); ++i) {
      if (dry[i] == 0.0) continue;
      ASSERT_GT(k[i], 0.0F);
      EXPECT_NEAR(present[10 + i], dry[i], 1e-6);
      sum += c.dew ? dry[i] / k[i] : dry[i] * k[i];
    }
    EXPECT_NEAR(sum, 1.0, 1e-3);
    // VFLASH at the same point: the incipient phase comes back with fraction 0 and no
    // composition.
    Call v;
    v.type = c.type;
    v.z = dry;
    v.t = c.kelvin;
    v.p = c.kpa * 1000.0;
    ASSERT_EQ(v.run().ierr, 0);
    for (double fraction : c.dew ? v.x : v.y) EXPECT_EQ(fraction, 0.0);
    EXPECT_EQ(c.dew ? v.fl : v.fv, 0.0);
  }
}

}  // namespace

namespace {

// After VFLASH of type 9 (the plant's feed at the entropy of its 260 K, 5000 kPa state), UFLSH
// of types 9 and 8 takes the entropy VFLASH stored as the feed's molar entropy, at any feed
// rate, and never changes it: each call at rates 1, 100 and 0.01, in any order and repeated,
// answers the state of the fixed-state flash (260 K, 5000 kPa and its vapour share). At rate
// 100 type 9 used to return 65.66 K, all liquid, status 0 (the state of a hundredth of the
// entropy, kept in the store so that the next call divided again: 64.32 K), and type 8 failed.
TEST_F(FlashExports, VectorEntropyFlashesAnswerAlikeAtEveryFeedRate) {
  constexpr double kPsi = 6.894757293168361;  // kPa, NIST SP 811 Appendix B
  const std::vector<double> plantFeed{0.010, 0.020, 0.005, 0.810, 0.080,
                                      0.040, 0.020, 0.010, 0.005, 0.0};
  Call state;
  state.z = plantFeed;
  state.t = 260.0;
  ASSERT_EQ(state.run().ierr, 0);
  ASSERT_GT(state.fv, 0.9);
  ASSERT_LT(state.fv, 0.95);
  Call stored = state;
  stored.type = 9;
  stored.s = state.entropy();
  stored.t = 280.0;
  ASSERT_EQ(stored.run().ierr, 0);
  EXPECT_NEAR(stored.tOut, 260.0, 0.01);
  struct Row {
    std::int32_t type;
    float rate;
  };
  const Row rows[] = {{9, 100.0F}, {9, 100.0F}, {9, 1.0F},   {8, 100.0F},
                      {9, 0.01F},  {8, 0.01F},  {8, 100.0F}, {9, 100.0F}};
  for (const Row& row : rows) {
    SCOPED_TRACE("type " + std::to_string(row.type) + " at rate " + std::to_string(row.rate));
    // The start: 280 K (type 9) or 4000 kPa (type 8).
    const double kelvin = row.type == 9 ? 280.0 : 260.0, kpa = row.type == 9 ? 5000.0 : 4000.0;
    std::array<float, 20> feed{row.rate, static_cast<float>(kelvin * 1.8 - 459.67),
                               static_cast<float>(kpa / kPsi)};
    for (std::size_t i = 0; i < plantFeed.size(); ++i) {
      feed[10 + i] = row.rate * static_cast<float>(plantFeed[i]);
    }
    std::array<float, 20> vap{}, liq{}, wat{};
    std::array<float, 10> k{};
    std::int32_t status = -1;
    UFLSH(feed.data(), vap.data(), liq.data(), wat.data(), k.data(), &row.type, &status);
    ASSERT_EQ(status, 0);
    EXPECT_NEAR((vap[1] + 459.67) / 1.8, 260.0, 0.01);
    EXPECT_NEAR(vap[2] * kPsi, 5000.0, 1.0);
    EXPECT_NEAR(vap[0] / row.rate, state.fv, 1e-4);
    EXPECT_NEAR((liq[0] + wat[0]) / row.rate, state.fl + state.fw, 1e-4);
  }
}

}  // namespace
namespace {

// Types 2, 8 and 9 return the T or P of the state that meets the enthalpy or entropy asked for
// within 1e-5 of it, as types 3 and 12 do: the enthalpy and entropy of fixed-state flashes of
// the plant's feed (dry and with 5 % water) over two-phase and gas states are handed back, and
// the state comes back. The search used to stop on its residual, up to 1.7e-4 off in the
// pressure (type 8 at 300 K and 101.325 kPa; type 2 1.1e-4 at 350 K and 2000 kPa), where the
// gas's enthalpy and entropy change little with the pressure.
TEST_F(FlashExports, EnthalpyAndEntropyTypesReturnTheStateOfTheValue) {
  const std::vector<double> dry{0.010, 0.020, 0.005, 0.810, 0.080, 0.040, 0.020, 0.010, 0.005, 0.0};
  const std::vector<double> wet = [&dry] {
    std::vector<double> z = dry;
    for (double& v : z) v *= 0.95;
    z[9] = 0.05;
    return z;
  }();
  struct State {
    double t, kpa;
  };
  const State states[] = {{233.15, 5000.0}, {260.0, 5000.0},  {300.0, 5000.0},
                          {350.0, 2000.0},  {300.0, 101.325}, {200.0, 1000.0}};
  for (const std::vector<double>* z : {&dry, &wet}) {
    for (const State& s : states) {
      Call base;
      base.z = *z;
      base.t = s.t;
      base.p = s.kpa * 1000.0;
      ASSERT_EQ(base.run().ierr, 0);
      for (const std::int32_t type : {2, 3, 8, 9}) {
        SCOPED_TRACE((z == &dry ? "dry at " : "wet at ") + std::to_string(s.t) + " K, " +
                     std::to_string(s.kpa) + " kPa, type " + std::to_string(type));
        const bool findsT = type == 3 || type == 9;
        Call c;
        c.z = *z;
        c.type = type;
        c.h = base.enthalpy();
        c.s = base.entropy();
        c.t = findsT ? s.t + 5.0 : s.t;
        c.p = (findsT ? s.kpa : 1.1 * s.kpa) * 1000.0;
        ASSERT_EQ(c.run().ierr, 0);
        if (findsT) {
          EXPECT_NEAR(c.tOut, s.t, 1e-5 * s.t);
        } else {
          EXPECT_NEAR(c.pOut / 1000.0, s.kpa, 1e-5 * s.kpa);
        }
        EXPECT_NEAR(c.fv, base.fv, 1e-5);
      }
    }
  }
}

// The temperature of a given enthalpy or entropy (types 3, 9) comes back within 1e-7 of the
// state that meets the value, a hundredth of the header's tolerance, whether the search's own
// state answers or is refined: from a start 5 K off and one 0.01 K off, over one- and two-phase
// states of the plant's feed. The value asked for is that of the type-1 flash at the state, from
// its single-precision words, which puts the state that meets it up to about 1e-7 from the
// state's temperature (and the fractions likewise): hence 3e-7. An answer whose temperature
// was taken from a search on a wrong bound of its distance (the entropy's residual not scaled
// by T, or the heat capacity of one phase for the whole) comes back up to 1e-5 off, which the
// header's tolerance alone lets through.
TEST_F(FlashExports, TemperatureOfAValueComesBackWithinAHundredthOfTheTolerance) {
  constexpr double kWithin = 3e-7;
  const std::vector<double> z{0.010, 0.020, 0.005, 0.810, 0.080, 0.040, 0.020, 0.010, 0.005, 0.0};
  struct State {
    double t, kpa;
  };
  const State states[] = {{233.15, 5000.0}, {260.0, 5000.0},  {300.0, 5000.0},
                          {350.0, 2000.0},  {300.0, 101.325}, {200.0, 1000.0}};
  for (const State& s : states) {
    Call base;
    base.z = z;
    base.t = s.t;
    base.p = s.kpa * 1000.0;
    ASSERT_EQ(base.run().ierr, 0);
    for (const std::int32_t type : {3, 9}) {
      for (const double off : {5.0, 0.01}) {
        SCOPED_TRACE(std::to_string(s.t) + " K, " + std::to_string(s.kpa) + " kPa, type " +
                     std::to_string(type) + " from " + std::to_string(off) + " K above");
        Call c;
        c.z = z;
        c.type = type;
        c.h = base.enthalpy();
        c.s = base.entropy();
        c.t = s.t + off;
        c.p = s.kpa * 1000.0;
        ASSERT_EQ(c.run().ierr, 0);
        EXPECT_NEAR(c.tOut / s.t, 1.0, kWithin);
        EXPECT_NEAR(c.fv, base.fv, kWithin);
      }
    }
  }
}

}  // namespace

}  // namespace exports_cases
}  // namespace
