// Published formulas that tests of several layers check the library against, written once.
#pragma once

#include <array>
#include <cmath>

namespace testing_support {

// The saturation pressure of water, kPa, at T in K: IAPWS-IF97 (Revised Release on the IAPWS
// Industrial Formulation 1997, 2007), region 4, Eq. 30 with the coefficients of its Table 34.
inline double waterSaturationKPa(double t) {
  constexpr std::array<double, 10> n{0.11670521452767e4,  -0.72421316703206e6, -0.17073846940092e2,
                                     0.12020824702470e5,  -0.32325550322333e7, 0.14915108613530e2,
                                     -0.48232657361591e4, 0.40511340542057e6,  -0.23855557567849,
                                     0.65017534844798e3};
  const double th = t + n[8] / (t - n[9]);
  const double a = th * th + n[0] * th + n[1];
  const double b = n[2] * th * th + n[3] * th + n[4];
  const double c = n[5] * th * th + n[6] * th + n[7];
  const double r = 2.0 * c / (-b + std::sqrt(b * b - 4.0 * a * c));
  return r * r * r * r * 1000.0;
}

}  // namespace testing_support
