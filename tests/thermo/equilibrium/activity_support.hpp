// Support of the activity-model tests: one model with the arrays its routine takes, called
// with owned outputs; the bubble point and the azeotrope of a binary liquid under modified
// Raoult's law, solved by bisection, for a model's ln gamma or a closed form.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace activity_test {

// One activity model: its code (403 UNIQUAC, 404 Wilson, 410 van Laar, 411 Margules), its
// component count, its parameters by columns and its control words, cache and work (the
// control words and cache only where the model keeps them).
struct Model {
  std::int32_t code = 0;
  std::size_t n = 2;
  std::vector<double> param, cache, work;
  std::vector<std::int32_t> ictl;
};

// What one call gives: ln gamma, its temperature and composition derivatives, G^E/RT and
// H^E/RT^2, the status.
struct Result {
  std::vector<double> lngam, dlngdt, dlngdx;
  double gert = -99.0, hert2 = -99.0;
  std::int32_t status = -9;
};

// The model's routine on the liquid X at T (K) and 101.325 kPa with the request word REQUEST;
// the arrays start at -99, G^E/RT and H^E/RT^2 at SEED.
Result evaluate(Model& m, const std::vector<double>& x, double t, std::int32_t request,
                double seed);

// A binary at pressure P (kPa) with an ideal vapour: y_i P = x_i gamma_i(x, T) Psat_i(T).
// T is in whatever unit the functions agree on.
struct BinaryVle {
  std::function<double(double t)> psat1, psat2;  // kPa
  double p = 101.325;
  double tLow = 0.0, tHigh = 0.0;  // the bracket of every bubble temperature
};

// ln gamma of both components of the liquid x1, 1 - x1 at T.
using LnGamma = std::function<std::array<double, 2>(double x1, double t)>;

// The bubble temperature of liquid X1 by 80 bisections of the bracket; GAP is
// gamma_1 Psat_1 - gamma_2 Psat_2 at the last temperature tried (positive: component 1
// is the more volatile there).
double bubbleTemperature(const BinaryVle& vle, const LnGamma& lnGamma, double x1, double& gap);

// The azeotrope in (X1LOW, X1HIGH), where GAP changes sign from positive to negative, by 50
// bisections; returns its x1, and T its bubble temperature.
double azeotrope(const BinaryVle& vle, const LnGamma& lnGamma, double x1Low, double x1High,
                 double& t);

}  // namespace activity_test
