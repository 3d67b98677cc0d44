// Saturation points through the exported flash, checked against the library's own
// fixed-state flashes a little on either side: a bubble or dew point must separate a
// single-phase state from a two-phase one, or the call must fail with its status.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "flash/multiphase/multiphase_test_support.hpp"
#include "saturation_support.hpp"
#include "support/reference_formulas.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

using namespace saturation_test;

namespace {

// Components: N2, CO2, H2S, C1, C2, C3, nC4, nC5, nC6, water.
const std::vector<double>& kWetGas = fixtures::kGasPlantFeed;
const std::vector<double> kDryGas = {0.010, 0.020, 0.005, 0.800, 0.080,
                                     0.040, 0.020, 0.010, 0.005, 0.0};
const std::vector<double> kCondensate = {0.0, 0.0, 0.0, 0.60, 0.10, 0.10, 0.08, 0.06, 0.06, 0.0};
const std::vector<double> kPropaneButane = {0, 0, 0, 0, 0, 0.5, 0.5, 0, 0, 0};

// Every feed x dew/bubble type x given value: a success lies on the boundary of the
// fixed-state flash 0.2 % to either side (where that fails beside a critical point, as the
// default route's can beside a point it hands to the checked routes' scan, nearer, then
// further; where it fails at every distance, the other side shows the saturated feed alone:
// the dry gas's bubble pressure at 233.15 K, 8873.52 kPa, which every checked route answers,
// where the default route's flashes fail from 0.025 to 0.8 % below).
// The attack that found this saw bubble points of the gas at 233.15 K and
// 260 K lie inside the two-phase region (flashes on both sides two-phase; at 260 K with
// inverted K-values, methane 0.84 and hexane 4.26) and one at 300 K above every saturation
// point (both sides one phase): the search had stopped at a stationary point that is no
// boundary, or at the trivial solution.
TEST_F(Saturation, EverySaturationPointSeparatesOneAndTwoPhases) {
  struct Feed {
    const char* name;
    const std::vector<double>* z;
  };
  const std::array<Feed, 4> feeds{{{"wet gas", &kWetGas},
                                   {"dry gas", &kDryGas},
                                   {"condensate", &kCondensate},
                                   {"propane-butane", &kPropaneButane}}};
  constexpr int kFailedSide = -1;
  int successes = 0, bubbleSuccesses = 0;
  for (const Feed& feed : feeds) {
    for (const std::int32_t type : {4, 5, 6, 7}) {
      const bool atT = type == 4 || type == 6;
      const std::vector<double> given =
          atT ? std::vector<double>{233.15, 260.0, 300.0} : std::vector<double>{1000.0, 5000.0};
      for (const double g : given) {
        SCOPED_TRACE(std::string(feed.name) + " type " + std::to_string(type) + " at " +
                     std::to_string(g));
        Flash f;
        f.z = *feed.z;
        f.type = type;
        f.t = atT ? g : 300.0;
        f.p = (atT ? 5000.0 : g) * 1000.0;
        f.run();
        if (f.ierr != 0) {
          EXPECT_LT(f.ierr, 0);
          EXPECT_EQ(f.tOut, 0.0);
          continue;
        }
        ++successes;
        if (type >= 6) ++bubbleSuccesses;
        // The saturated feed is one phase at the point itself.
        EXPECT_TRUE(type >= 6 ? f.fl + f.fw > 0.999999 : f.fv > 0.999999);
        std::array<int, 2> counts{};
        for (int side = 0; side < 2; ++side) {
          Flash probe;
          for (const double step : {2e-3, 1e-3, 5e-4, 2.5e-4, 4e-3, 8e-3}) {
            const double d = side == 0 ? -step : step;
            probe =
                atT ? tp(*feed.z, f.tOut, f.pOut * (1 + d)) : tp(*feed.z, f.tOut * (1 + d), f.pOut);
            if (probe.ierr == 0) break;
          }
          counts[side] = probe.ierr == 0 ? phaseCount(probe) : kFailedSide;
        }
        EXPECT_NE(counts[0], counts[1]);
        // A side the route's flashes fail at: the other shows the saturated feed alone.
        if (counts[0] == kFailedSide || counts[1] == kFailedSide) {
          EXPECT_EQ(counts[0] + counts[1], kFailedSide + 1);
        }
      }
    }
  }
  // The table is no table of failures: dew points of every feed and the binary's bubble
  // points are found.
  EXPECT_GE(successes, 12);
  EXPECT_GE(bubbleSuccesses, 3);
}

// The wet gas's dew point at 5000 kPa is its water dew point: the test's own equation of state
// turns the gas unstable towards a nearly pure water liquid below the returned temperature and
// leaves it stable above.
TEST_F(Saturation, WetGasDewPointAtHighPressureIsWatersDewPoint) {
  const Flash f = flashOfType(5, kWetGas, 300.0, 5000e3);
  ASSERT_EQ(f.ierr, 0);
  EXPECT_GT(waterTrialSum(kWetGas, f.tOut - 0.5L, 5000.0L), 1.0L);
  EXPECT_LT(waterTrialSum(kWetGas, f.tOut + 0.5L, 5000.0L), 1.0L);
}

// The gas and the water-rich liquid of feed Z by the test's own equation of state: successive
// substitution from a liquid of nearly pure water, the vapour fraction of each step from the
// Rachford-Rice balance by bisection between its poles.
struct WaterSplit {
  long double liquid = 0;  // the water-rich liquid's share of the feed
  Vec x{}, y{};
};
WaterSplit waterSplit(const std::vector<double>& z, long double t, long double p) {
  WaterSplit s;
  for (std::size_t i = 0; i < 10; ++i) s.x[i] = 1e-6L, s.y[i] = z[i];
  s.x[9] = 1.0L;
  for (int step = 0; step < 300; ++step) {
    const Vec lx = lnPhi(s.x, t, p), ly = lnPhi(s.y, t, p);
    Vec k{};
    long double kmin = 1e300L, kmax = 0;
    for (std::size_t i = 0; i < 10; ++i) {
      k[i] = std::exp(lx[i] - ly[i]);
      kmin = std::min(kmin, k[i]), kmax = std::max(kmax, k[i]);
    }
    const auto balance = [&](long double v) {
      long double f = 0;
      for (std::size_t i = 0; i < 10; ++i) f += z[i] * (k[i] - 1) / (1 + v * (k[i] - 1));
      return f;
    };
    long double lo = 1 / (1 - kmax), hi = 1 / (1 - kmin);
    for (int b = 0; b < 200; ++b) {
      const long double mid = (lo + hi) / 2;
      (balance(mid) > 0 ? lo : hi) = mid;
    }
    const long double v = (lo + hi) / 2;
    s.liquid = 1 - v;
    for (std::size_t i = 0; i < 10; ++i) {
      s.x[i] = z[i] / (1 + v * (k[i] - 1));
      s.y[i] = k[i] * s.x[i];
    }
  }
  return s;
}

// UFLSH type 1 of the feed Z at T (K) and P (kPa): the vector's rates of vapour and liquid.
std::array<double, 2> vectorFlash(const std::vector<double>& z, double t, double p) {
  std::array<float, 20> feed{1.0F, static_cast<float>(t * 1.8 - 459.67),
                             static_cast<float>(p / 6.894757293168361)};  // F, psia
  for (std::size_t i = 0; i < z.size(); ++i) feed[10 + i] = static_cast<float>(z[i]);
  std::array<float, 20> vap{}, liq{}, wat{};
  std::array<float, 10> k{};
  const std::int32_t type = 1;
  std::int32_t status = -1;
  UFLSH(feed.data(), vap.data(), liq.data(), wat.data(), k.data(), &type, &status);
  EXPECT_EQ(status, 0);
  return {vap[0], liq[0]};
}

// One state of the wet gas at T (K) and P (kPa) flashed by the open problem, where the
// test's own equation of state does (SPLIT) or does not split the gas.
struct WetGasState {
  double kpa, t;
  bool split;
};
void expectWaterRichLiquid(const WetGasState& row) {
  constexpr std::size_t kWater = 9;
  SCOPED_TRACE(std::to_string(row.kpa) + " kPa, " + std::to_string(row.t) + " K");
  ASSERT_EQ(waterTrialSum(kWetGas, row.t, row.kpa) > 1.0L, row.split);
  const Flash f = tp(kWetGas, row.t, row.kpa * 1000.0);
  ASSERT_EQ(f.ierr, 0);
  const std::array<double, 2> vector = vectorFlash(kWetGas, row.t, row.kpa);
  if (!row.split) {
    EXPECT_EQ(phaseCount(f), 1);
    EXPECT_EQ(f.fv, 1.0);
    EXPECT_EQ(vector[1], 0.0);
    return;
  }
  ASSERT_EQ(phaseCount(f), 2);
  EXPECT_EQ(f.fw, 0.0);
  const WaterSplit ref = waterSplit(kWetGas, row.t, row.kpa);
  EXPECT_NEAR(f.fl, static_cast<double>(ref.liquid), 2e-5);
  EXPECT_NEAR(f.x[kWater], static_cast<double>(ref.x[kWater]), 1e-5);
  EXPECT_NEAR(f.y[kWater], static_cast<double>(ref.y[kWater]), 1e-3 * f.y[kWater]);
  EXPECT_NEAR(vector[1], f.fl, 1e-6) << "the vector flash finds the same liquid";
  // Balance and equal fugacities of the returned phases (single-precision vectors behind).
  EXPECT_NEAR(f.fv + f.fl, 1.0, 1e-7);
  Vec x{}, y{};
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_NEAR(f.fv * f.y[i] + f.fl * f.x[i], kWetGas[i], 1e-7);
    x[i] = f.x[i], y[i] = f.y[i];
  }
  const Vec lx = lnPhi(x, row.t, row.kpa), ly = lnPhi(y, row.t, row.kpa);
  for (std::size_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_NEAR(static_cast<double>(std::log(x[i]) + lx[i] - std::log(y[i]) - ly[i]), 0.0, 2e-3);
  }
  const double ideal = testing_support::waterSaturationKPa(row.t) / row.kpa;
  EXPECT_GT(f.y[kWater], ideal);
  EXPECT_LT(f.y[kWater], 4.0 * ideal);
}

// Between the hydrocarbon dew point and the water dew point the wet gas is a gas and a liquid
// of nearly pure water: the fixed-state flash (a set that decants no free water) returns that
// split, the liquid in the liquid's words, and the gas alone above the water dew point. The
// flash used to return the gas alone there, with status 0: its K-value loop, started from
// Wilson's K-values, converged to a hydrocarbon-rich incipient liquid towards which the gas
// is stable. Each split is checked against the test's own equation of state, its balance and
// its fugacities; as a rough check, the water in the gas lies above the ideal share of
// water's saturation pressure (IAPWS-IF97) and below four times it (the equation's gas holds
// more water than the ideal share, the more the higher the pressure). The rows lie at least 5 K
// above the hydrocarbon dew point of their pressure (below it the gas would drop a third
// phase, which a two-phase set cannot give).
TEST_F(Saturation, WetGasDropsItsWaterRichLiquidBelowTheWaterDewPoint) {
  const WetGasState rows[] = {{2000, 300, true},  {2000, 315, true},  {2000, 330, true},
                              {2000, 340, false}, {5000, 312, true},  {5000, 320, true},
                              {5000, 335, true},  {5000, 344, true},  {5000, 347, false},
                              {5000, 360, false}, {10000, 305, true}, {10000, 330, true},
                              {10000, 350, true}, {10000, 360, false}};
  for (const WetGasState& row : rows) expectWaterRichLiquid(row);
}

// The same with the router's own two-phase flash (diagnostic switch 41 at 2), whose
// successive substitution missed the water-rich liquid in the same way.
TEST(SaturationRouter, WetGasDropsItsWaterRichLiquidBelowTheWaterDewPoint) {
  testing_support::TempDir dir;
  fixtures::ProblemDescription d = fixtures::naturalGasPlant();
  d.gdp[100 + 41 - 1] = 2;
  fixtures::buildProblem(dir.path(), d);
  const std::string name = (dir.path() / "gasplant").string();
  const std::string dir2 = dir.path().string() + "/";
  std::int32_t iout = 0, ierr = -1;
  PAOPEN(name.data(), static_cast<std::int32_t>(name.size()), dir2.data(),
         static_cast<std::int32_t>(dir2.size()), &iout, &ierr);
  ASSERT_EQ(ierr, 0);
  for (const WetGasState row : {WetGasState{5000, 320, true}, WetGasState{5000, 340, true},
                                WetGasState{5000, 350, false}}) {
    expectWaterRichLiquid(row);
  }
  PACLOS();
}

}  // namespace

namespace {

constexpr double kPsi = 6.894757293168361;  // kPa, NIST SP 811 Appendix B

// A lean gas whose dew pressure at 280 K has two values, a lower and an upper (retrograde) one.
const std::vector<double> kLeanGas = {0.0, 0.0, 0.0, 0.80, 0.08, 0.05, 0.03, 0.02, 0.02, 0.0};

// A saturation point of UFLSH: the vapour vector (words 2 and 3 the temperature in F and the
// pressure in psia), the K-values and the status.
struct VectorPoint {
  std::array<float, 20> vap{};
  std::array<float, 10> k{};
  std::int32_t status = -1;
  long double kelvin() const { return (vap[1] + 459.67L) / 1.8L; }
  long double kpa() const { return vap[2] * static_cast<long double>(kPsi); }
  bool operator==(const VectorPoint&) const = default;
};

// UFLSH of type TYPE on the feed Z (rate 1) with the vector's temperature T (K) and pressure
// P (kPa): the given one and the start.
VectorPoint vectorPoint(const std::vector<double>& z, std::int32_t type, double t, double p) {
  std::array<float, 20> feed{1.0F, static_cast<float>(t * 1.8 - 459.67),
                             static_cast<float>(p / kPsi)};
  for (std::size_t i = 0; i < z.size(); ++i) feed[10 + i] = static_cast<float>(z[i]);
  std::array<float, 20> liq{}, wat{};
  VectorPoint r;
  UFLSH(feed.data(), r.vap.data(), liq.data(), wat.data(), r.k.data(), &type, &r.status);
  return r;
}

// How far a dew point of the feed Z is from equilibrium by the cubic EQ, at the point's
// temperature and pressure: the vapour is the feed, the incipient liquid y / K (normalised)
// with the point's K-values; against the equation's K-values in those two phases,
// K' = phiL / phiV, the largest |ln K - ln K'| over the components present and
// |sum y / K' - 1|. Both are 0 at a dew point of the equation; TRIVIAL says the K-values are
// all 1 (the liquid the vapour itself).
struct DewPointGap {
  long double lnK = 0, sum = 0;
  bool trivial = true;
};
DewPointGap dewPointGap(const std::vector<double>& z, const VectorPoint& point, const Cubic& eq) {
  Vec y{}, x{};
  long double sy = 0, sx = 0;
  for (std::size_t i = 0; i < 10; ++i) sy += z[i];
  for (std::size_t i = 0; i < 10; ++i) {
    y[i] = z[i] / sy;
    if (y[i] > 0) x[i] = y[i] / point.k[i];
    sx += x[i];
  }
  for (long double& v : x) v /= sx;
  const long double t = point.kelvin(), p = point.kpa();
  const Vec lx = lnPhi(x, t, p, eq), ly = lnPhi(y, t, p, eq);
  DewPointGap gap;
  long double sum = 0;
  for (std::size_t i = 0; i < 10; ++i) {
    if (!(y[i] > 0)) continue;
    const long double lnK = lx[i] - ly[i];
    gap.lnK = std::max(gap.lnK, std::fabs(std::log(static_cast<long double>(point.k[i])) - lnK));
    if (std::fabs(std::log(static_cast<long double>(point.k[i]))) > 1e-3L) gap.trivial = false;
    sum += y[i] / std::exp(lnK);
  }
  gap.sum = std::fabs(sum - 1);
  return gap;
}

// The point is a dew point of EQ: equal fugacities and a liquid that sums to 1, not the
// trivial solution.
void expectDewPointOf(const std::vector<double>& z, const VectorPoint& point, const Cubic& eq) {
  ASSERT_EQ(point.status, 0);
  const DewPointGap gap = dewPointGap(z, point, eq);
  EXPECT_FALSE(gap.trivial);
  EXPECT_LT(gap.lnK, 5e-3L);
  EXPECT_LT(gap.sum, 2e-3L);
}

class DewPoints : public exports_test::GasPlantTest {
 protected:
  // A freshly opened problem: no flash before the next call.
  void reopen() {
    PACLOS();
    ASSERT_EQ(exports_test::openThroughExport(*dir_, "gasplant"), 0);
  }
};

// UFLSH flashes in the current method set, the one the last VFLASH or VPROPS made current: the
// same dew-point call gives the Peng-Robinson set's answer after a VFLASH on FEED and the
// Soave-Redlich-Kwong set's after one on SRK-FEED. A fuzzing session saw the wet gas's dew
// point at 268.62 K move from 34.41 to 28.43 kPa, and the one at 5000 kPa from 345.31 to
// 347.33 K, with the calls that came before: the set those calls had made current, not a
// warm start. Each answer is a dew point of its own set's equation (the test's own, at the
// returned state) and of no other; back in the first set the first answer comes again, bit
// for bit, and VFLASH on the set's stream finds the same point.
TEST_F(DewPoints, VectorDewPointIsTheCurrentMethodSets) {
  struct Row {
    const char* name;
    std::int32_t type;
    double t, p;  // K, kPa: the given one and the start
  };
  const Row rows[] = {{"dew pressure at 268.62 K", 4, 268.62, 5000.0},
                      {"dew temperature at 5000 kPa", 5, 300.0, 5000.0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const bool atT = row.type == 4;
    reopen();
    const VectorPoint cold = vectorPoint(kWetGas, row.type, row.t, row.p);
    expectDewPointOf(kWetGas, cold, kPengRobinson);
    EXPECT_GT(dewPointGap(kWetGas, cold, kSoaveRedlichKwong).sum, 0.05L);

    tp(kWetGas, 300.0, 5000e3);  // VFLASH on FEED: the Peng-Robinson set
    EXPECT_EQ(vectorPoint(kWetGas, row.type, row.t, row.p), cold);

    Flash soave;
    soave.stream = "SRK-FEED";
    soave.z = kWetGas;
    soave.type = row.type;
    soave.t = row.t;
    soave.p = row.p * 1000.0;
    soave.run();
    ASSERT_EQ(soave.ierr, 0);
    const VectorPoint other = vectorPoint(kWetGas, row.type, row.t, row.p);
    expectDewPointOf(kWetGas, other, kSoaveRedlichKwong);
    EXPECT_GT(dewPointGap(kWetGas, other, kPengRobinson).sum, 0.05L);
    if (atT) {
      EXPECT_LT(other.kpa(), 0.9L * cold.kpa());
      EXPECT_NEAR(soave.pOut / 1000.0, static_cast<double>(other.kpa()), 1e-6 * soave.pOut);
    } else {
      EXPECT_GT(other.kelvin(), cold.kelvin() + 1.0L);
      EXPECT_NEAR(soave.tOut, static_cast<double>(other.kelvin()), 1e-4);
    }

    tp(kWetGas, 300.0, 5000e3);
    EXPECT_EQ(vectorPoint(kWetGas, row.type, row.t, row.p), cold);
  }
}

// A dew point does not depend on the flashes before it in the same method set. The flashes keep
// their K-values and their phase vectors in their work area from one call to the next; a dew
// point must not start from them. After each earlier call (on a problem opened afresh) the dew
// points of UFLSH and VFLASH return the words of the same call made first, bit for bit: after a
// fixed-state flash of another feed, a bubble point, the same feed's dew point on its other
// branch, a search that failed, and the dew points before it in the list.
TEST_F(DewPoints, DewPointsDoNotDependOnEarlierFlashes) {
  struct Point {
    const char* name;
    const std::vector<double>* z;
    std::int32_t type;
    double t, p;  // K, kPa
  };
  const Point points[] = {{"wet gas at 268.62 K", &kWetGas, 4, 268.62, 5000.0},
                          {"wet gas at 5000 kPa", &kWetGas, 5, 300.0, 5000.0},
                          {"lean gas at 260 K, lower", &kLeanGas, 4, 260.0, 100.0},
                          {"lean gas at 260 K, upper", &kLeanGas, 4, 260.0, 20000.0},
                          {"lean gas at 6000 kPa", &kLeanGas, 5, 280.0, 6000.0},
                          {"condensate at 5000 kPa", &kCondensate, 5, 300.0, 5000.0}};
  // Every answer of the list, UFLSH's vectors and VFLASH's state, in one vector of words.
  const auto answers = [&points] {
    std::vector<double> words;
    for (const Point& q : points) {
      const VectorPoint v = vectorPoint(*q.z, q.type, q.t, q.p);
      words.push_back(v.status);
      words.insert(words.end(), v.vap.begin(), v.vap.end());
      words.insert(words.end(), v.k.begin(), v.k.end());
      Flash f;
      f.z = *q.z;
      f.type = q.type;
      f.t = q.t;
      f.p = q.p * 1000.0;
      f.run();
      words.insert(words.end(), {static_cast<double>(f.ierr), f.tOut, f.pOut, f.fv, f.fl});
      words.insert(words.end(), f.y.begin(), f.y.end());
    }
    return words;
  };
  reopen();
  const std::vector<double> cold = answers();
  struct Earlier {
    const char* name;
    const std::vector<double>* z;
    std::int32_t type;
    double t, p;
  };
  const Earlier earlier[] = {
      {"fixed-state flash of the condensate", &kCondensate, 1, 250.0, 3000.0},
      {"bubble point of propane-butane", &kPropaneButane, 6, 300.0, 1000.0},
      {"upper dew point of the lean gas", &kLeanGas, 4, 280.0, 20000.0},
      {"dew point that fails", &kDryGas, 4, 260.0, 1e9},
      {"fixed-state flash of the wet gas", &kWetGas, 1, 268.62, 30.0}};
  for (const Earlier& e : earlier) {
    SCOPED_TRACE(e.name);
    reopen();
    vectorPoint(*e.z, e.type, e.t, e.p);
    EXPECT_EQ(answers(), cold);
  }
}

// The phases of the feed Z at T (K) and P (kPa) by the independent Peng-Robinson equilibrium
// (stability tests and splits in long double, no interaction parameters) over the components
// present, with the fixture's constants.
std::size_t referencePhases(const std::vector<double>& z, long double t, long double p) {
  std::vector<pr_reference::Component> components;
  std::vector<pr_reference::Real> present;
  for (std::size_t i = 0; i < 10; ++i) {
    if (!(z[i] > 0)) continue;
    components.push_back({kTc[i], kPc[i], kOmega[i]});
    present.push_back(z[i]);
  }
  const std::vector<pr_reference::Real> kij(components.size() * (components.size() - 1) / 2);
  return pr_reference::equilibrium(pr_reference::PengRobinson(components, kij, t, p), present)
      .beta.size();
}

// The lean gas's dew pressure has a lower and an upper value at 280 K; the search finds the
// lower from a low start and the upper (retrograde) one from a high start, as the header says,
// and both are dew points: of the test's own equation at the returned state, and the
// boundary of one phase for its independent equilibrium 0.2 % to either side. At 260 K the
// search from above used to stop at 12,231 kPa with status 0, a point that meets the dew-point
// equations but lies inside the two-phase region (30 % liquid on both sides: the feed is not
// at its boundary there). A dew point the fixed-state flashes beside it do not confirm was then
// a failed flash; such a point is now searched again by the scan of the checked routes, which
// finds the upper dew point, 12,264.64 kPa, as every checked route does. The lower dew point at
// 260 K is found as before.
TEST_F(DewPoints, DewPressureSearchedFromAboveIsTheUpperDewPointOrFails) {
  struct Row {
    double t, start;  // K, kPa
    bool upper;       // one phase above the point (else below it)
  };
  const Row rows[] = {
      {280.0, 100.0, false}, {280.0, 20000.0, true}, {260.0, 100.0, false}, {260.0, 20000.0, true}};
  long double lower280 = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.t) + " K from " + std::to_string(row.start) + " kPa");
    const VectorPoint point = vectorPoint(kLeanGas, 4, row.t, row.start);
    expectDewPointOf(kLeanGas, point, kPengRobinson);
    const long double kpa = point.kpa();
    EXPECT_EQ(referencePhases(kLeanGas, row.t, kpa * 0.998L), row.upper ? 2u : 1u);
    EXPECT_EQ(referencePhases(kLeanGas, row.t, kpa * 1.002L), row.upper ? 1u : 2u);
    if (row.t == 280.0 && !row.upper) lower280 = kpa;
    if (row.upper) {
      EXPECT_GT(kpa, 10.0L * lower280);
    }
    // Not where the search stopped inside the two-phase region.
    if (row.t == 260.0 && row.upper) {
      EXPECT_EQ(referencePhases(kLeanGas, row.t, 12230.9L * 1.002L), 2u);
      EXPECT_GT(kpa, 12230.9L * 1.002L);
    }
  }
}

}  // namespace

namespace {

// The heavy condensate's dew pressure in the cold is where a water-rich liquid forms: the gas
// meets it below the pressure at which a hydrocarbon liquid would form (at 233.15 K by 1.62
// against 2.10 kPa in the Peng-Robinson set). The fixed-fraction flashes followed the
// hydrocarbon's liquid from their start K-values and stopped at its dew point, where the gas
// already holds the water-rich liquid, and the call failed from every start. Each point is the
// pressure at which the test's own equation of state (the set's: Peng-Robinson in FEED and in
// IDEAL-FEED, whose ideal gas serves only the vapour's density, Soave-Redlich-Kwong in SRK-FEED)
// turns the gas unstable towards a water-rich liquid, within 0.5 %, through VFLASH and UFLSH.
// At 300 kPa the dew temperature searched from 150 K is the hydrocarbon's (the water-rich
// liquid forms some 40 K lower there).
TEST_F(Saturation, HeavyCondensateFindsItsWaterRichDewPointInTheCold) {
  struct Row {
    const char* stream;
    const Cubic* eq;
  };
  const Row sets[] = {
      {"FEED", &kPengRobinson}, {"SRK-FEED", &kSoaveRedlichKwong}, {"IDEAL-FEED", &kPengRobinson}};
  for (const Row& set : sets) {
    for (const double t : {233.15, 200.0}) {
      for (const double start : {5000.0, 1000.0, 1.0}) {
        SCOPED_TRACE(std::string(set.stream) + " at " + std::to_string(t) + " K from " +
                     std::to_string(start) + " kPa");
        Flash f = flashOfType(4, kHeavyCondensate, t, start * 1000.0, set.stream);
        ASSERT_EQ(f.ierr, 0);
        EXPECT_EQ(f.fv, 1.0);
        const long double kpa = f.pOut / 1000.0;
        const auto water = [&](long double p) {
          return waterTrialSum(kHeavyCondensate, t, p, *set.eq);
        };
        const long double reference = whereTrialSumIsOne(water, kpa / 3, kpa * 3);
        EXPECT_NEAR(static_cast<double>(kpa / reference), 1.0, 5e-3);
        // The hydrocarbon's liquid forms only above it.
        EXPECT_LT(hydrocarbonTrialSum(kHeavyCondensate, t, reference * 1.01L, *set.eq), 1.0L);
        // The vector flash finds the same point (single-precision words).
        f.run();  // makes the stream's set current for UFLSH
        const VectorPoint v = vectorPoint(kHeavyCondensate, 4, t, start);
        ASSERT_EQ(v.status, 0);
        EXPECT_NEAR(static_cast<double>(v.kpa() / kpa), 1.0, 1e-5);
      }
    }
  }
  // The dew temperature at 300 kPa, searched from 150 K, is the hydrocarbon's.
  const Flash f = flashOfType(5, kHeavyCondensate, 150.0, 300e3);
  ASSERT_EQ(f.ierr, 0);
  const auto hydrocarbon = [](long double t) {
    return hydrocarbonTrialSum(kHeavyCondensate, t, 300.0L, kPengRobinson);
  };
  const long double reference = whereTrialSumIsOne(hydrocarbon, f.tOut - 20.0, f.tOut + 20.0);
  EXPECT_NEAR(f.tOut, static_cast<double>(reference), 5e-3 * f.tOut);
  EXPECT_LT(waterTrialSum(kHeavyCondensate, reference, 300.0L), 1.0L);
}

// Under 30000 kPa the wet gas holds far more water than its ideal share, and its dew point, a
// water-rich liquid's, lies some 65 K below the ideal water dew point (406.7 K): searched from
// 450 K, the fixed-fraction flashes ended at no dew point and the call failed, as it did when
// searched again from the ideal water dew point. The search from a start of half and a quarter
// the gas's water share finds it, at the temperature where the test's own equation turns the
// gas unstable towards a water-rich liquid (within 0.5 %).
TEST_F(Saturation, WetGasDewTemperatureUnderHighPressureIsFoundFromFarAbove) {
  struct Row {
    const char* stream;
    const Cubic* eq;
  };
  for (const Row& set : {Row{"FEED", &kPengRobinson}, Row{"SRK-FEED", &kSoaveRedlichKwong}}) {
    SCOPED_TRACE(set.stream);
    const Flash f = flashOfType(5, kWetGas, 450.0, 30000e3, set.stream);
    ASSERT_EQ(f.ierr, 0);
    EXPECT_EQ(f.fv, 1.0);
    const auto water = [&set](long double t) {
      return waterTrialSum(kWetGas, t, 30000.0L, *set.eq);
    };
    const long double reference = whereTrialSumIsOne(water, f.tOut - 20.0, f.tOut + 20.0);
    EXPECT_NEAR(f.tOut, static_cast<double>(reference), 5e-3 * f.tOut);
  }
}

// A dew point of the same feed below the lowest pressure a flash takes (1e-4 kPa) does not
// exist for the call: at 150 K the gas is unstable towards a water-rich liquid already at
// 1e-6 kPa by the test's own equation, and the call fails.
TEST_F(Saturation, HeavyCondensateHasNoDewPointInRangeAt150K) {
  ASSERT_GT(waterTrialSum(kHeavyCondensate, 150.0L, 1e-4L), 1.0L);
  for (const char* stream : {"FEED", "SRK-FEED", "IDEAL-FEED"}) {
    SCOPED_TRACE(stream);
    const Flash f = flashOfType(4, kHeavyCondensate, 150.0, 300e3, stream);
    EXPECT_EQ(f.ierr, -101);
    EXPECT_EQ(f.pOut, 0.0);
  }
}

}  // namespace
