// Support of the activity-model tests: the bubble point and the azeotrope of a binary liquid
// under modified Raoult's law, solved by bisection, for a model's ln gamma or a closed form.
#pragma once

#include <array>
#include <functional>

namespace activity_test {

// A binary at pressure P (kPa) with an ideal vapour: y_i P = x_i gamma_i(x, T) Psat_i(T).
// T is in whatever unit the three functions agree on.
struct BinaryVle {
  std::function<std::array<double, 2>(double x1, double t)> lnGamma;
  std::function<double(double t)> psat1, psat2;  // kPa
  double p = 101.325;
  double tLow = 0.0, tHigh = 0.0;  // the bracket of every bubble temperature
};

// The bubble temperature of liquid X1 by 80 bisections of the bracket; GAP is
// gamma_1 Psat_1 - gamma_2 Psat_2 at the last temperature tried (positive: component 1
// is the more volatile there).
double bubbleTemperature(const BinaryVle& vle, double x1, double& gap);

// The azeotrope in (X1LOW, X1HIGH), where GAP changes sign from positive to negative, by 50
// bisections; returns its x1, and T its bubble temperature.
double azeotrope(const BinaryVle& vle, double x1Low, double x1High, double& t);

}  // namespace activity_test
