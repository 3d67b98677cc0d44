// Table interpolation and the generalized fugacity correlation: the rows the tables must
// reproduce (natural logarithms), the branches of the lookup, and the ideal fugacity.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "pure_test_support.hpp"
#include "thermo/pure/pure.hpp"

namespace {

using namespace density_test;

double lnfcor(double omega, std::int32_t branch, double pr, double tr) {
  double result = -99.0, difference = -99.0;
  pure::LNFCOR(result, 0.0, difference, omega, branch, pr, tr);
  EXPECT_DOUBLE_EQ(difference, -result);
  return result;
}

TEST(TBLSRC, InterpolatesBilinearlyAndExtrapolatesTheEndIntervals) {
  // F(row, col) = 2 + 3 X + 5 Y + 7 X Y on an ascending X axis and a descending Y axis.
  const std::vector<double> xAxis = {0.0, 1.0, 3.0};
  const std::vector<double> yAxis = {2.0, 1.0, -1.0, -2.0};
  std::vector<double> table;
  for (double x : xAxis) {
    for (double y : yAxis) table.push_back(2.0 + 3.0 * x + 5.0 * y + 7.0 * x * y);
  }
  for (const auto& [x, y] : std::vector<std::array<double, 2>>{
           {1.0, -1.0}, {0.4, 1.5}, {2.2, -1.7}, {4.0, 2.5}, {-1.0, -3.0}}) {
    SCOPED_TRACE(x);
    double fx = 0.0, fy = 0.0, f = 0.0;
    std::int32_t flag = -1;
    pure::TBLSRC(fx, fy, f, flag, 4, 3, table, x, xAxis, y, yAxis);
    EXPECT_EQ(flag, 0);
    EXPECT_NEAR(f, 2.0 + 3.0 * x + 5.0 * y + 7.0 * x * y, 1e-12);
    EXPECT_NEAR(fx, 3.0 + 7.0 * y, 1e-12);
    EXPECT_NEAR(fy, 5.0 + 7.0 * x, 1e-12);
  }
  double fx = 1.0, fy = 1.0, f = 1.0;
  std::int32_t flag = 0;
  pure::TBLSRC(fx, fy, f, flag, 1, 3, table, 0.5, xAxis, 0.5, yAxis);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(f, 0.0);
  EXPECT_EQ(fx, 0.0);
  EXPECT_EQ(fy, 0.0);
}

// The generated tables against reference rows of the generalized fugacity tables: F0 at Tr 1.1
// and 0.5 and F1 at Tr 1.0. The rows are those of the tables these generated ones stand in
// for, which stored results were computed with; no published source is named for them, and
// they are neither identities nor values this code produced. They are natural logarithms of
// phi (decimal logarithms would
// be 2.3 times smaller). The tables come from the Lee-Kesler equation, which the rows follow
// to a few per cent; less closely where the rows are linear in Pr (Tr 1.1 below Pr 1) and at
// the highest pressures of the acentric term (0.15 at Pr 9).
TEST(LNFCOR, ReproducesTheRowsOfItsTables) {
  const std::vector<double> pr = {0.1, 0.2, 0.4, 0.6, 0.8, 1.0, 1.2, 1.4, 1.6, 2.0,
                                  2.4, 3.0, 3.6, 4.0, 4.5, 5.0, 6.0, 7.0, 8.0, 9.0};
  const std::vector<double> f0 = {-0.0276, -0.0552, -0.1104, -0.1656, -0.2208, -0.276,  -0.3424,
                                  -0.4088, -0.4752, -0.608,  -0.7,    -0.838,  -0.9184, -0.972,
                                  -1.012,  -1.052,  -1.099,  -1.122,  -1.126,  -1.119};
  for (std::size_t k = 0; k < pr.size(); ++k) {
    SCOPED_TRACE(pr[k]);
    EXPECT_NEAR(lnfcor(0.0, 2, pr[k], 1.1), f0[k], 0.008 + 0.035 * std::fabs(f0[k]));
  }
  const std::vector<double> liquidPr = {0.1, 0.3, 0.5, 1.0, 2.0, 3.0, 5.0, 7.0, 10.0};
  const std::vector<double> liquid = {-3.06, -4.11, -4.56, -5.11, -5.68,
                                      -5.84, -6.02, -5.99, -5.75};
  for (std::size_t k = 0; k < liquidPr.size(); ++k) {
    SCOPED_TRACE(liquidPr[k]);
    EXPECT_NEAR(lnfcor(0.0, 2, liquidPr[k], 0.5), liquid[k], 0.02 * std::fabs(liquid[k]));
  }
  const std::vector<double> f1Pr = {1.0, 2.0, 3.0, 5.0, 9.0};
  const std::vector<double> f1 = {-0.0691, -0.1241, -0.179, -0.289, -0.509};
  const std::vector<double> tolerance = {0.005, 0.007, 0.025, 0.065, 0.16};
  for (std::size_t k = 0; k < f1Pr.size(); ++k) {
    SCOPED_TRACE(f1Pr[k]);
    EXPECT_NEAR(lnfcor(1.0, 2, f1Pr[k], 1.0) - lnfcor(0.0, 2, f1Pr[k], 1.0), f1[k], tolerance[k]);
  }
}

TEST(LNFCOR, BranchesFollowTheLeeKeslerRoots) {
  // The vapour branch below Tr 1 and Pr 1, scaled by 10 Pr below Pr 0.1, against the vapour
  // root solved here; the general branch below Tr 1 against the liquid root.
  const auto lk = [](double tr, double pr, bool liquid) {
    const double v = leeKeslerVolume(kLeeKeslerSimple, tr, pr, liquid);
    const double z = leeKeslerZ(kLeeKeslerSimple, tr, v);
    const std::vector<double>& f = kLeeKeslerSimple;
    const double b = f[0] - f[1] / tr - f[2] / (tr * tr) - f[3] / (tr * tr * tr);
    const double c = f[4] - f[5] / tr + f[6] / (tr * tr * tr);
    const double d = f[8] + f[9] / tr;
    const double g = f[11] / (v * v);
    const double e =
        f[7] / (2.0 * tr * tr * tr * f[11]) * (f[10] + 1.0 - (f[10] + 1.0 + g) * std::exp(-g));
    return z - 1.0 - std::log(z) + b / v + c / (2.0 * v * v) + d / (5.0 * std::pow(v, 5)) + e;
  };
  EXPECT_NEAR(lnfcor(0.0, 1, 0.3, 0.9), lk(0.9, 0.3, false), 0.01);
  EXPECT_NEAR(lnfcor(0.0, 1, 0.05, 0.95), 10.0 * 0.05 * lnfcor(0.0, 1, 0.0999999, 0.95), 0.003);
  EXPECT_NEAR(lnfcor(0.0, 2, 0.5, 0.6), lk(0.6, 0.5, true), 0.02 * std::fabs(lk(0.6, 0.5, true)));
  // Tr or Pr at or above 1 takes the general branch whatever the caller asks.
  EXPECT_DOUBLE_EQ(lnfcor(0.3, 1, 1.2, 0.9), lnfcor(0.3, 2, 1.2, 0.9));
  EXPECT_DOUBLE_EQ(lnfcor(0.3, 1, 0.5, 1.2), lnfcor(0.3, 2, 0.5, 1.2));
  // Below Tr 1 on the general branch F1 is the liquid polynomial.
  const double tr = 0.7, p = 0.5;
  const double q1 =
      -660.08698 +
      tr * (7766.7774 +
            tr * (-40007.379 +
                  tr * (116582.6 +
                        tr * (-209756.24 +
                              tr * (238673.14 +
                                    tr * (-167856.45 + tr * (66762.602 + tr * -11504.984)))))));
  const double q2 =
      -0.28997623 + tr * (0.96418856 + tr * (-1.3344703 + tr * (0.82575807 + tr * -0.1893941)));
  EXPECT_NEAR(lnfcor(1.0, 2, p, tr) - lnfcor(0.0, 2, p, tr), 2.3025851 * (q1 + (p - 0.6) * q2),
              1e-12);
}

TEST(LNFCOR, NearZeroPressureGivesNoDeparture) {
  double result = 7.0, difference = 7.0;
  pure::LNFCOR(result, 3.0, difference, 0.2, 2, 0.0005, 1.2);
  EXPECT_EQ(result, 7.0);
  EXPECT_EQ(difference, 0.0);
}

TEST(FUGIDL, GivesTheLogarithmOfThePressure) {
  std::vector<double> lnf(3, 0.0), dT(3, 1.0), dP(3, 1.0);
  pure::FUGIDL(3, 250.0, std::vector<double>{0.2, 0.3, 0.5}, lnf, dT, dP);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(lnf[i], std::log(250.0));
    EXPECT_EQ(dT[i], 0.0);
    EXPECT_EQ(dP[i], 0.0);
  }
}

}  // namespace
