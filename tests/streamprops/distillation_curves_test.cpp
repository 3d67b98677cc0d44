// Distillation curves: the TBP-D86 conversions against a published worked example, the
// D86, D2887 and TBP relations run there and back, and the 21-point curve of a composition
// (lumping, a hand-computed staircase, the 10 mmHg curve against the Maxwell-Bonnell
// relation, the cracking correction, the floor and the methods that give no points).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include "problem/database.hpp"
#include "streamprops/curve_conversions.hpp"
#include "streamprops/distillation_group.hpp"
#include "streamprops/distillation_tables.hpp"
#include "streamprops/octane_numbers.hpp"
#include "support/allocation_counter.hpp"

namespace {

using namespace streamprops;

double kelvinOfCelsius(double c) { return c + 273.15; }
double celsius(double k) { return k - 273.15; }

// Linear interpolation through knots (x rising), flat outside.
double piecewise(const std::vector<std::array<double, 2>>& knots, double x) {
  if (x <= knots.front()[0]) return knots.front()[1];
  for (std::size_t k = 1; k < knots.size(); ++k) {
    if (x <= knots[k][0]) {
      const auto& a = knots[k - 1];
      const auto& b = knots[k];
      return a[1] + (b[1] - a[1]) * (x - a[0]) / (b[0] - a[0]);
    }
  }
  return knots.back()[1];
}

// A 21-point curve through given points at 0, 10, 30, 50, 70, 90, 95 and 100 %, linear in
// between.
std::array<double, kCurvePoints> curveThrough(const std::vector<std::array<double, 2>>& knots) {
  std::array<double, kCurvePoints> c{};
  for (std::size_t k = 0; k < kCurvePoints; ++k) c[k] = piecewise(knots, 0.05 * k);
  return c;
}

// Riazi, Characterization and Properties of Petroleum Fractions, ASTM MNL50 (2005),
// Example 3.3, Table 3.8 (kerosene): experimental D86 and the TBP that Eq. (3.14)
// (Riazi-Daubert) and Eqs. (3.20)-(3.22) (Daubert, API procedure 3A1.1) compute from it, C,
// at 0, 10, 30, 50, 70 and 90 %. The book rounds to 0.1 C.
constexpr std::array<double, 6> kPercents{0, 10, 30, 50, 70, 90};
constexpr std::array<double, 6> kD86Experimental{165.6, 176.7, 193.3, 206.7, 222.8, 242.8};
constexpr std::array<double, 6> kTbpRiaziDaubert{134.1, 160.6, 188.2, 208.9, 230.2, 254.7};
constexpr std::array<double, 6> kTbpDaubert{133.1, 158.1, 189.2, 210.6, 232.9, 258.1};
constexpr std::array<std::size_t, 6> kNineIndex{0, 2, 3, 4, 5, 6};

std::vector<std::array<double, 2>> knotsOf(const std::array<double, 6>& celsiusPoints,
                                           double t95, double t100) {
  std::vector<std::array<double, 2>> k;
  for (std::size_t i = 0; i < 6; ++i) {
    k.push_back({kPercents[i] / 100.0, kelvinOfCelsius(celsiusPoints[i])});
  }
  k.push_back({0.95, kelvinOfCelsius(t95)});
  k.push_back({1.00, kelvinOfCelsius(t100)});
  return k;
}

TEST(TbpToD86, ReproducesThePublishedKeroseneExample) {
  struct Case {
    const char* name;
    const std::array<double, 6>* tbp;
    bool (*convert)(Curve21, NinePoints);
    // C: the book rounds to 0.1 C; the Rankine constants used here differ from the book's
    // kelvin ones by up to 0.1 C near 250 C; Daubert's steps carry errors outward from 50 %.
    double tolerance;
  };
  const Case cases[] = {
      {"Riazi-Daubert", &kTbpRiaziDaubert,
       [](Curve21 t, NinePoints d) { TBPCNV(t, d); return true; }, 0.2},
      {"Daubert", &kTbpDaubert, [](Curve21 t, NinePoints d) { TBPCN2(t, d); return true; },
       0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto tbp = curveThrough(knotsOf(*c.tbp, (*c.tbp)[5] + 8.0, (*c.tbp)[5] + 20.0));
    std::array<double, kNinePoints> d86{};
    c.convert(tbp, d86);
    for (std::size_t i = 0; i < 6; ++i) {
      SCOPED_TRACE(kPercents[i]);
      EXPECT_NEAR(celsius(d86[kNineIndex[i]]), kD86Experimental[i], c.tolerance);
    }
  }
}

TEST(TbpToD86, MethodsAgreeOnTheDirectionOfTheShift) {
  // Every method turns a wide TBP curve into a narrower D86 curve with the same middle
  // order: D86 starts above the TBP start and ends below the TBP end.
  const auto tbp = curveThrough(knotsOf(kTbpRiaziDaubert, 262.0, 275.0));
  for (std::int32_t method : {1, 2, 3, 6}) {
    SCOPED_TRACE(method);
    std::array<double, kNinePoints> d86{};
    ASSERT_TRUE(convertToD86(method, tbp, d86));
    EXPECT_GT(d86[0], tbp[0]);
    EXPECT_LT(d86[8], tbp[20]);
    for (std::size_t k = 1; k < kNinePoints; ++k) EXPECT_GE(d86[k], d86[k - 1]);
  }
}

TEST(TbpToD86, MethodsWithoutPointsLeaveTheCurveAlone) {
  const auto tbp = curveThrough(knotsOf(kTbpRiaziDaubert, 262.0, 275.0));
  for (std::int32_t method : {0, 4, 5, 7, 99}) {
    SCOPED_TRACE(method);
    std::array<double, kNinePoints> d86{};
    d86.fill(-7.0);
    EXPECT_FALSE(convertToD86(method, tbp, d86));
    for (double v : d86) EXPECT_EQ(v, -7.0);
  }
}

TEST(TBPCNV, FlatCurveTakesTheRatiosAsOne) {
  std::array<double, kCurvePoints> tbp{};
  tbp.fill(400.0);
  std::array<double, kNinePoints> d86{};
  TBPCNV(tbp, d86);
  EXPECT_DOUBLE_EQ(d86[1], d86[2]);
  EXPECT_DOUBLE_EQ(d86[8], d86[7]);
}

TEST(D86IP, PlacesTheInitialPointAtHalfTheInitialCut) {
  struct Case {
    double ibp;
    double expected;  // D0 on the line through (0.005, 300) and (0.05, 345)
  };
  const Case cases[] = {{0.01, 300.0}, {0.05, 345.0}, {0.03, 310.0}, {0.0, 295.0}};
  const auto fractions = curveFractions();
  std::array<double, kCurvePoints> tbp{};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ibp);
    std::array<double, kNinePoints> d86{300.0, 345.0, 350.0, 360.0, 370.0,
                                        380.0, 390.0, 395.0, 400.0};
    D86IP(c.ibp, 0.98, fractions, tbp, 0.0, 0.0, 0, -1, d86);
    EXPECT_NEAR(d86[0], c.expected, 1e-9);
  }
}

TEST(TBPVAC, SolvesTheMiddleRelation) {
  // The TBP-minus-D86 difference at 50 % is 0 at 200 F, so D50 = 200 F there; at 600 F the
  // solved D50 satisfies T50 = D50 + g(D50) within the solver's 0.001 F.
  auto kelvin = [](double f) { return (f + 459.67) / 1.8; };
  for (double t50 : {200.0, 600.0}) {
    SCOPED_TRACE(t50);
    std::array<double, kCurvePoints> tbp{};
    for (std::size_t k = 0; k < kCurvePoints; ++k) tbp[k] = kelvin(t50 - 100.0 + 10.0 * k);
    std::array<double, kNinePoints> d86{};
    TBPVAC(tbp, d86);
    const double d50 = d86[4] * 1.8 - 459.67;
    if (t50 == 200.0) {
      EXPECT_NEAR(d50, 200.0, 0.01);
    }
    EXPECT_LT(d50, t50 + 1e-6);
    EXPECT_GT(d50, 200.0);
  }
}

TEST(DaubertRelations, RunThereAndBackAsIdentities) {
  // D86 <-> TBP (seven points, Rankine) and D2887 <-> TBP (eight points, K).
  const std::vector<std::array<double, 7>> tbp7{
      {700, 740, 790, 850, 900, 960, 1010}, {560, 565, 580, 600, 640, 700, 760},
      {900, 960, 1040, 1110, 1180, 1260, 1300}};
  for (const auto& t : tbp7) {
    std::array<double, 7> in = t, d86{}, back{};
    DSTCNV(1, d86, in);
    DSTCNV(0, d86, back);
    for (std::size_t k = 0; k < 7; ++k) EXPECT_NEAR(back[k], t[k], 1e-9 * t[k]);
  }
  const std::vector<std::array<double, 8>> tbp8{
      {350, 360, 380, 400, 420, 445, 460, 480}, {300, 302, 310, 330, 360, 400, 420, 440}};
  for (const auto& t : tbp8) {
    std::array<double, 8> in = t, sim{}, back{};
    TBPCN3(1, sim, in);
    EXPECT_DOUBLE_EQ(sim[3], t[3]);  // the 50 % points are equal
    TBPCN3(0, sim, back);
    for (std::size_t k = 0; k < 8; ++k) EXPECT_NEAR(back[k], t[k], 1e-9 * t[k]);
  }
}

// ---------------------------------------------------------------------------------------
// Curves of a composition
// ---------------------------------------------------------------------------------------

// Components whose liquid volume equals their amount: MW = SG x 999.014.
struct Mixture {
  std::vector<double> nbp, amounts, mw, sg;
  std::vector<std::int32_t> order;
  std::int32_t water = 0;
  explicit Mixture(std::vector<double> boiling, std::vector<double> volumes)
      : nbp(std::move(boiling)), amounts(std::move(volumes)) {
    for (std::size_t k = 0; k < nbp.size(); ++k) {
      sg.push_back(0.7);
      mw.push_back(0.7 * 999.014);
      order.push_back(static_cast<std::int32_t>(k + 1));
    }
    std::sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
      return nbp[static_cast<std::size_t>(a - 1)] < nbp[static_cast<std::size_t>(b - 1)];
    });
  }
  CurveComponents components() {
    return CurveComponents{water, order, mw, nbp, sg, amounts};
  }
};

struct Build {
  std::int32_t iflag = 0, ierr = -1, basis = 0;
  double ibpT = 0.0, endT = 0.0;
  std::vector<double> cumulative, mid;
  std::array<double, kCurvePoints> curve{}, tbp{};
};

Build build(Mixture& m, std::int32_t jflag, std::int32_t method = 2, double ibp = 0.01,
            double end = 0.98) {
  Build b;
  b.cumulative.assign(m.nbp.size(), 0.0);
  b.mid.assign(m.nbp.size(), 0.0);
  STMTBP(b.iflag, jflag, b.ierr, 0, -1, method, m.components(), ibp, end, b.ibpT, b.endT,
         b.basis, b.cumulative, b.mid, b.curve, b.tbp);
  return b;
}

class StmtbpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& bp = problem::DBGLOB.bpvals;
    bp.integers(3) = 1;
    bp.integers(5) = 2;
  }
};

TEST_F(StmtbpTest, OneLumpGivesAFlatCurveAtItsBoilingPoint) {
  // One component; components within 1 K of their neighbour form one lump, represented by
  // its heaviest member, even when the chain spans more than 1 K.
  struct Case {
    const char* name;
    std::vector<double> nbp, volumes;
    double expected;
  };
  const Case cases[] = {
      {"single", {372.4}, {1.0}, 372.4},
      {"pair 0.9 K apart", {350.0, 350.9}, {0.4, 0.6}, 350.9},
      {"chain 1.8 K wide", {350.0, 350.9, 351.8}, {0.3, 0.3, 0.4}, 351.8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mixture m(c.nbp, c.volumes);
    const Build b = build(m, 1);
    ASSERT_EQ(b.ierr, 0);
    EXPECT_EQ(b.iflag, 1);
    for (double t : b.curve) EXPECT_NEAR(t, c.expected, 1e-9);
    EXPECT_NEAR(lastCurveEnds().front, c.expected, 1e-9);
    EXPECT_NEAR(b.cumulative[0], 1.0, 1e-12);
    for (std::size_t k = 1; k < c.nbp.size(); ++k) EXPECT_EQ(b.cumulative[k], -1.0);
  }
}

TEST_F(StmtbpTest, PairMoreThanOneKelvinApartIsNotLumped) {
  Mixture m({350.0, 351.1}, {0.5, 0.5});
  const Build b = build(m, 1);
  ASSERT_EQ(b.ierr, 0);
  EXPECT_NEAR(b.curve[0], 350.0, 1e-9);
  EXPECT_NEAR(b.curve[20], 351.1, 1e-9);
  EXPECT_NEAR(b.cumulative[0], 0.5, 1e-12);
  EXPECT_NEAR(b.mid[1], 0.75, 1e-12);
}

TEST_F(StmtbpTest, ThreeComponentCurveMatchesTheHandComputedStaircase) {
  // Volumes 0.2, 0.5, 0.3 at 300, 350, 400 K, given out of order. Lumps end at 0.2, 0.7, 1.0
  // with mid points 0.1, 0.45, 0.85; the first 1 % and the initial cut average 300 K, the
  // last 2 % 400 K. Points 2-20 lie on the line through (0.005, 300), the three mid points
  // and (0.99, 400).
  Mixture m({350.0, 400.0, 300.0}, {0.5, 0.3, 0.2});
  const Build b = build(m, 1);
  ASSERT_EQ(b.ierr, 0);
  const std::vector<std::array<double, 2>> knots{
      {0.005, 300.0}, {0.1, 300.0}, {0.45, 350.0}, {0.85, 400.0}, {0.99, 400.0}};
  EXPECT_NEAR(b.curve[0], 300.0, 1e-9);
  EXPECT_NEAR(b.ibpT, 300.0, 1e-9);
  EXPECT_NEAR(b.curve[20], 400.0, 1e-9);
  EXPECT_NEAR(b.endT, 400.0, 1e-9);
  for (std::size_t k = 1; k < 20; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(b.curve[k], piecewise(knots, 0.05 * k), 1e-9);
  }
  EXPECT_EQ(b.tbp, b.curve);
  const std::array<double, 3> cum{0.2, 0.7, 1.0}, mid{0.1, 0.45, 0.85};
  for (std::size_t j = 0; j < 3; ++j) {
    EXPECT_NEAR(b.cumulative[j], cum[j], 1e-12);
    EXPECT_NEAR(b.mid[j], mid[j], 1e-12);
  }
  // A wider initial cut: the first 10 % averages 300 K still; an end cut at 0.5 averages
  // the last half: (0.3 x 400 + 0.2 x 350) / 0.5.
  const Build wide = build(m, 1, 2, 0.10, 0.5);
  EXPECT_NEAR(wide.ibpT, 300.0, 1e-9);
  EXPECT_NEAR(wide.endT, (0.3 * 400.0 + 0.2 * 350.0) / 0.5, 1e-9);
  // An end cut of the whole stream leaves nothing to average: the last boiling point.
  const Build whole = build(m, 1, 2, 0.01, 1.0);
  EXPECT_EQ(whole.endT, 400.0);
}

TEST_F(StmtbpTest, NoPositiveVolumeIsAnError) {
  // All amounts zero, and water as the only component once it is named.
  Mixture empty({350.0, 360.0}, {0.0, 0.0});
  Build b = build(empty, 1);
  EXPECT_EQ(b.ierr, 1);
  EXPECT_EQ(b.iflag, 0);
  Mixture wet({373.15}, {1.0});
  wet.water = 1;
  b = build(wet, 2);
  EXPECT_EQ(b.ierr, 1);
  EXPECT_EQ(wet.amounts[0], 1.0);  // restored
}

// A component present whose constants give a volume that is no number, infinite or negative
// (a damaged molecular weight or density), or volumes whose sum overflows, give no curve: the
// error flag and no fraction of NaN (the lumps' fractions were compared through an integer
// conversion, which a NaN makes undefined). A component absent is not weighed at all, whatever
// its constants.
TEST_F(StmtbpTest, ConstantsThatGiveNoVolumeAreAnError) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kHuge = std::numeric_limits<double>::max();
  struct Case {
    const char* what;
    double mw, sg, amount;
    std::int32_t ierr;
  };
  const Case cases[] = {
      {"molecular weight NaN", kNaN, 0.7, 0.5, 1},
      {"density 0", 0.7 * 999.014, 0.0, 0.5, 1},
      {"density NaN", 0.7 * 999.014, kNaN, 0.5, 1},
      {"negative density", 0.7 * 999.014, -0.7, 0.5, 1},
      {"volume past the range", kHuge, 1.0e-6, 0.5, 1},
      {"sum past the range", kHuge / 1000.0, 1.0e-3 / 999.014, 0.8, 1},
      {"amount NaN", 0.7 * 999.014, 0.7, kNaN, 1},
      {"absent, density 0", 0.7 * 999.014, 0.0, 0.0, 0},
      {"absent, molecular weight NaN", kNaN, 0.7, 0.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mixture m({350.0, 400.0, 450.0}, {0.5, 0.5, 0.5});
    m.mw[1] = c.mw;
    m.sg[1] = c.sg;
    m.amounts[1] = c.amount;
    if (std::string_view(c.what) == "sum past the range") {
      m.mw[2] = c.mw;
      m.sg[2] = c.sg;
      m.amounts[2] = c.amount;
    }
    for (const std::int32_t jflag : {1, 2}) {
      const Build b = build(m, jflag);
      EXPECT_EQ(b.ierr, c.ierr) << "curve type " << jflag;
      if (b.ierr == 0) {
        for (const double t : b.curve) EXPECT_TRUE(std::isfinite(t));
      }
    }
  }
}

TEST_F(StmtbpTest, WaterNeverContributesVolume) {
  Mixture m({373.15, 420.0}, {5.0, 1.0});
  m.water = 1;
  const Build b = build(m, 1);
  ASSERT_EQ(b.ierr, 0);
  for (double t : b.curve) EXPECT_NEAR(t, 420.0, 1e-9);
  EXPECT_EQ(m.amounts[0], 5.0);
}

TEST_F(StmtbpTest, MethodsWithoutPointsGiveZeroCurvesAndTheErrorFlag) {
  // Methods 4 and 5 and any method above 6 supply no D86 points: types 2 and 3 come back as
  // zeros with the error flag, never as a curve left from an earlier call.
  Mixture m({350.0, 400.0, 300.0}, {0.5, 0.3, 0.2});
  for (std::int32_t method : {4, 5, 7, 12}) {
    for (std::int32_t jflag : {2, 3}) {
      SCOPED_TRACE(testing::Message() << "method " << method << " type " << jflag);
      Build b = build(m, jflag, method);
      EXPECT_EQ(b.ierr, 1);
      EXPECT_EQ(b.iflag, 0);
      for (double t : b.curve) EXPECT_EQ(t, 0.0);
    }
  }
  // The TBP method word 4 forces method 4 whatever the caller asks.
  problem::DBGLOB.bpvals.integers(3) = 4;
  Build forced = build(m, 2, 2);
  EXPECT_EQ(forced.ierr, 1);
}

TEST_F(StmtbpTest, WideCutsKeepTheSplineFinite) {
  // An initial cut of 10 % or more puts the first abscissa on the 5 % one, an end cut below
  // 90 % the last on the 95 % one: the coinciding point is dropped, never divided by a zero
  // interval.
  Mixture m({350.0, 400.0, 450.0, 520.0}, {0.3, 0.3, 0.2, 0.2});
  struct Case {
    double ibp, end;
  };
  for (const Case& c : {Case{0.10, 0.98}, Case{0.20, 0.98}, Case{0.01, 0.80}, Case{0.2, 0.6}}) {
    for (std::int32_t jflag : {2, 5, 6, 7}) {
      SCOPED_TRACE(testing::Message() << c.ibp << " " << c.end << " type " << jflag);
      const Build b = build(m, jflag, 2, c.ibp, c.end);
      ASSERT_EQ(b.ierr, 0);
      for (double t : b.curve) {
        EXPECT_TRUE(std::isfinite(t));
        EXPECT_GT(t, 200.0);
        EXPECT_LT(t, 900.0);
      }
    }
  }
}

TEST_F(StmtbpTest, TenMillimetreCurveInvertsTheMaxwellBonnellRelation) {
  // Maxwell and Bonnell (1957) in the kelvin form of Riazi (2005), ch. 3, for a Watson
  // factor of 12: T_atm = 748.1 A / (1 / T + 0.3861 A - 5.1606e-4), with
  // A = (5.994296 - 0.972546 log10 P) / (2663.129 - 95.76 log10 P), P in mmHg.
  Mixture m({350.0, 400.0, 450.0, 520.0}, {0.3, 0.3, 0.2, 0.2});
  const Build b = build(m, 4);
  ASSERT_EQ(b.ierr, 0);
  EXPECT_EQ(b.iflag, 4);
  const double a = (5.994296 - 0.972546 * 1.0) / (2663.129 - 95.76 * 1.0);
  for (std::size_t k = 0; k < kCurvePoints; ++k) {
    SCOPED_TRACE(k);
    EXPECT_LT(b.curve[k], b.tbp[k]);
    const double atm = 748.1 * a / (1.0 / b.curve[k] + 0.3861 * a - 5.1606e-4);
    EXPECT_NEAR(atm, b.tbp[k], 1e-9 * b.tbp[k]);
  }
}

TEST_F(StmtbpTest, CrackingCorrectionOnlyAbove475F) {
  // D86 points at or below 475 F come back unchanged; above, the corrected t solves
  // t + 10^(0.00473 t - 1.587) = observed (API Technical Data Book procedure 3A1.3 form).
  Mixture m({420.0, 480.0, 560.0, 640.0}, {0.25, 0.25, 0.25, 0.25});
  const Build d86 = build(m, 2, 6);
  const Build fixed = build(m, 3, 6);
  ASSERT_EQ(fixed.ierr, 0);
  EXPECT_EQ(fixed.iflag, 3);
  bool sawHot = false;
  for (std::size_t k = 0; k < kCurvePoints; ++k) {
    SCOPED_TRACE(k);
    const double x = d86.curve[k] * 1.8 - 459.67;
    const double t = fixed.curve[k] * 1.8 - 459.67;
    if (x <= 475.0) {
      EXPECT_EQ(fixed.curve[k], d86.curve[k]);
    } else {
      sawHot = true;
      EXPECT_LT(t, x);
      EXPECT_NEAR(t + std::pow(10.0, 0.00473 * t - 1.587), x, 0.05);
    }
  }
  EXPECT_TRUE(sawHot);
}

TEST_F(StmtbpTest, D1160FromAGivenCurveAndTheFloor) {
  // IFLAG 5 with JFLAG 6 raises the given D1160 curve to atmospheric pressure as it stands:
  // its nine points map by the Maxwell-Bonnell relation.
  Mixture m({350.0}, {1.0});
  Build b;
  b.cumulative.assign(1, 0.0);
  b.mid.assign(1, 0.0);
  b.iflag = 5;
  for (std::size_t k = 0; k < kCurvePoints; ++k) b.curve[k] = 300.0 + 5.0 * k;
  const auto given = b.curve;
  STMTBP(b.iflag, 6, b.ierr, 0, -1, 2, m.components(), 0.01, 0.98, b.ibpT, b.endT, b.basis,
         b.cumulative, b.mid, b.curve, b.tbp);
  ASSERT_EQ(b.ierr, 0);
  EXPECT_EQ(b.iflag, 6);
  const double a = (5.994296 - 0.972546) / (2663.129 - 95.76);
  auto atm = [&](double t) { return 748.1 * a / (1.0 / t + 0.3861 * a - 5.1606e-4); };
  for (std::size_t k : {2, 6, 10, 14, 18}) EXPECT_NEAR(b.curve[k], atm(given[k]), 1e-6);

  struct FloorCase {
    std::vector<double> in, out;
  };
  const FloorCase floors[] = {
      {{5, 6, 4, 7}, {4, 4, 4, 7}},
      {{5, 6, 7}, {5, 6, 7}},
      {{5, 5, 3, 9, 2}, {2, 2, 2, 2, 2}},
  };
  for (const FloorCase& f : floors) {
    std::vector<double> v = f.in;
    floorCurve(v);
    EXPECT_EQ(v, f.out);
  }
}

TEST_F(StmtbpTest, SimulatedDistillationAndWeightBasis) {
  // D2887 keeps the TBP 50 % point; the weight basis with equal volumes and unequal weights
  // moves the middle toward the heavier component; the basis flag comes back 0.
  Mixture m({350.0, 400.0, 450.0, 520.0}, {0.25, 0.25, 0.25, 0.25});
  const Build sim = build(m, 7);
  ASSERT_EQ(sim.ierr, 0);
  EXPECT_EQ(sim.iflag, 7);
  EXPECT_NEAR(sim.curve[10], sim.tbp[10], 1e-9);
  for (std::size_t k = 1; k < kCurvePoints; ++k) EXPECT_GE(sim.curve[k], sim.curve[0]);

  m.mw[3] *= 3.0;  // same volume, three times the weight
  m.sg[3] *= 3.0;
  const Build volume = build(m, 1);
  const Build weight = build(m, 8);
  ASSERT_EQ(weight.ierr, 0);
  EXPECT_EQ(weight.iflag, 8);
  EXPECT_EQ(weight.basis, 0);
  EXPECT_GT(weight.curve[10], volume.curve[10]);
}

}  // namespace

namespace {

// An independent natural cubic spline: the tridiagonal system solved by Gaussian
// elimination on a full matrix, evaluated by the cubic of each interval in power form.
double referenceSpline(const std::vector<double>& x, const std::vector<double>& y, double xi) {
  const std::size_t n = x.size();
  std::vector<std::vector<double>> a(n, std::vector<double>(n + 1, 0.0));
  a[0][0] = 1.0;
  a[n - 1][n - 1] = 1.0;
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const double h0 = x[i] - x[i - 1], h1 = x[i + 1] - x[i];
    a[i][i - 1] = h0;
    a[i][i] = 2.0 * (h0 + h1);
    a[i][i + 1] = h1;
    a[i][n] = 6.0 * ((y[i + 1] - y[i]) / h1 - (y[i] - y[i - 1]) / h0);
  }
  for (std::size_t c = 0; c < n; ++c) {
    for (std::size_t r = c + 1; r < n; ++r) {
      const double f = a[r][c] / a[c][c];
      for (std::size_t k = c; k <= n; ++k) a[r][k] -= f * a[c][k];
    }
  }
  std::vector<double> m(n, 0.0);
  for (std::size_t r = n; r-- > 0;) {
    double s = a[r][n];
    for (std::size_t k = r + 1; k < n; ++k) s -= a[r][k] * m[k];
    m[r] = s / a[r][r];
  }
  std::size_t i = 0;
  while (x[i + 1] < xi) ++i;
  const double h = x[i + 1] - x[i], t = xi - x[i];
  const double b = (y[i + 1] - y[i]) / h - h * (2.0 * m[i] + m[i + 1]) / 6.0;
  return y[i] + b * t + m[i] / 2.0 * t * t + (m[i + 1] - m[i]) / (6.0 * h) * t * t * t;
}

TEST(TBPHLP, AgreesWithAnIndependentNaturalSpline) {
  // A distillation table of 21 points at the initial point, 5, ..., 95 % and the end point.
  std::vector<double> x{1.0}, y;
  for (int k = 1; k < 20; ++k) x.push_back(5.0 * k);
  x.push_back(98.0);
  for (double p : x) y.push_back(300.0 + 2.0 * p + 40.0 * std::sin(p / 15.0));
  std::vector<double> m2(x.size(), 0.0);
  for (double xi : {1.5, 2.5, 7.3, 33.3, 50.0, 64.9, 95.5, 97.9}) {
    SCOPED_TRACE(xi);
    double yi = 0.0, dyi = 0.0, d2yi = 0.0;
    TBPHLP(21, x, y, m2, xi, yi, dyi, d2yi, 0, 0);
    EXPECT_NEAR(yi, referenceSpline(x, y, xi), 1e-9);
    // With the second derivatives reused the value is the same; the slope and curvature
    // agree with differences of the spline.
    double again = 0.0;
    TBPHLP(21, x, y, m2, xi, again, dyi, d2yi, 1, 2);
    EXPECT_EQ(again, yi);
    const double hstep = 1e-5;
    EXPECT_NEAR(dyi, (referenceSpline(x, y, xi + hstep) - referenceSpline(x, y, xi - hstep)) /
                         (2 * hstep), 1e-5);
  }
  // Knots and the ends.
  for (std::size_t k = 0; k < x.size(); ++k) {
    double yi = 0.0, dyi = -1.0, d2yi = -1.0;
    TBPHLP(21, x, y, m2, x[k], yi, dyi, d2yi, 1, 0);
    EXPECT_NEAR(yi, y[k], 1e-9);
  }
  double yi = 0.0, dyi = -1.0, d2yi = -1.0;
  TBPHLP(21, x, y, m2, 0.2, yi, dyi, d2yi, 1, 1);
  EXPECT_EQ(yi, y.front());
  EXPECT_EQ(dyi, 0.0);
  dyi = -1.0;
  TBPHLP(21, x, y, m2, 99.5, yi, dyi, d2yi, 1, 2);
  EXPECT_EQ(yi, y.back());
  EXPECT_EQ(dyi, -1.0);  // unwritten for IDER 2
  EXPECT_EQ(d2yi, -1.0);
}

}  // namespace

namespace {

TEST(WarmCalls, AllocateNothing) {
  // Curves of every type and the octane model, once to warm their kept scratch, then again.
  problem::DBGLOB.bpvals.integers(3) = 1;
  problem::DBGLOB.bpvals.integers(5) = 2;
  Mixture m({350.0, 400.0, 450.0, 520.0}, {0.3, 0.3, 0.2, 0.2});
  Build b;
  b.cumulative.assign(4, 0.0);
  b.mid.assign(4, 0.0);
  std::vector<double> v{0.25, 0.25, 0.25, 0.25}, on{90, 80, 70, 100}, g(12, 0.25);
  auto run = [&] {
    for (std::int32_t jflag : {1, 2, 3, 4, 5, 6, 7, 8}) {
      b.iflag = 0;
      STMTBP(b.iflag, jflag, b.ierr, 0, -1, 2, m.components(), 0.01, 0.98, b.ibpT, b.endT,
             b.basis, b.cumulative, b.mid, b.curve, b.tbp);
    }
    GroupFractions groups{g, 4};
    double value = 0.0;
    RONSSI(kResearchOctane, v, v, on, groups, 0, value);
  };
  run();
  const std::size_t before = testing_support::allocationCount();
  run();
  EXPECT_EQ(testing_support::allocationCount(), before);
}

}  // namespace
