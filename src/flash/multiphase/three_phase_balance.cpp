// FL3ORS: the three-phase balance residuals and their Jacobian.
#include "flash/multiphase/three_phase_balance.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "methods/methods.hpp"

namespace multiphase {

namespace {

// The residuals F (and, with JACOBIAN, the Jacobian's elements J[row][column]) of the split
// into three phases over the NC components of ARRAYS at the point X1, X2.
void threePhaseBalance(const BalanceArrays& arrays, std::size_t nc, double x1, double x2,
                       bool jacobian, double (&j)[3][2], std::span<double, 3> f) {
  double sa = 0.0, sb = 0.0, sc = 0.0;
  for (std::size_t i = 0; i < nc; ++i) {
    const double z = arrays.z[i];
    if (z == 0.0) continue;
    const double kb = arrays.ka[i];
    const double kc = arrays.r[i];
    // x2 is the joint share of positions 1 and 2 and x1 divides it between them, so the weights
    // sum to 1: x1 = 0.5, x2 = 0.8 give 0.4, 0.4 and 0.2.
    double d = x1 * x2 + x2 * (1.0 - x1) * kb + (1.0 - x2) * kc;
    // The ratio z / d then becomes exactly 1 and the sums stay finite: x1 = 0, x2 = 1, kb = 0 adds
    // 1 to sa and nothing to sb.
    if (d == 0.0) d = z;
    const double za = z / d;
    sa += za;
    sb += za * kb;
    sc += za * kc;
    if (!jacobian) continue;
    const double q = z / (d * d);
    const double d1 = x2 * (1.0 - kb);
    const double d2 = x1 + (1.0 - x1) * kb - kc;
    const double k[3] = {1.0, kb, kc};
    for (std::size_t r = 0; r < 3; ++r) {
      // Differentiating z k / d gives -z k d' / d^2; the terms accumulate in j, so the caller must
      // pass it zeroed.
      j[r][0] -= q * k[r] * d1;
      j[r][1] -= q * k[r] * d2;
    }
  }
  f[0] = sa - 1.0;
  f[1] = sb - 1.0;
  f[2] = sc - 1.0;
}

// The same for the split into two phases at the point X1: two residuals, one column.
void twoPhaseBalance(const BalanceArrays& arrays, std::size_t nc, double x1, bool jacobian,
                     double (&j)[3][2], std::span<double, 3> f) {
  double sa = 0.0, sb = 0.0;
  for (std::size_t i = 0; i < nc; ++i) {
    const double z = arrays.z[i];
    if (z == 0.0) continue;
    const double kb = arrays.ka[i];
    // Equals the three-phase denominator at x2 = 1, where position 3 has no weight.
    double d = x1 + (1.0 - x1) * kb;
    if (d == 0.0) d = z;
    const double za = z / d;
    sa += za;
    sb += za * kb;
    if (!jacobian) continue;
    const double q = z / (d * d);
    const double d1 = 1.0 - kb;
    j[0][0] -= q * 1.0 * d1;
    j[1][0] -= q * kb * d1;
  }
  f[0] = sa - 1.0;
  f[1] = sb - 1.0;
}

}  // namespace

void FL3ORS(const BalanceArrays& arrays, std::int32_t& iflag, std::int32_t m, std::int32_t,
            std::span<const double> x, std::span<double> f, std::span<double> df) {
  const bool three = methods::THDXCH.modeWord == 3;
  // Clamping at zero before the cast keeps a negative count from wrapping to a huge unsigned
  // value.
  const std::size_t counted = static_cast<std::size_t>(std::max(methods::THDXCH.componentCount, 0));
  // The two-phase sums do not read r, so its size limits the count only with three phases.
  const std::size_t nc =
      std::min(std::min(counted, arrays.z.size()),
               std::min(arrays.ka.size(), three ? arrays.r.size() : arrays.ka.size()));
  const bool jacobian = iflag != 1;
  const std::size_t um = static_cast<std::size_t>(m);
  double j[3][2] = {{0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}};
  std::array<double, 3> residuals{};
  if (three) {
    threePhaseBalance(arrays, nc, x[0], x[1], jacobian, j, residuals);
  } else {
    twoPhaseBalance(arrays, nc, x[0], jacobian, j, residuals);
  }
  f[0] = residuals[0];
  f[1] = residuals[1];
  if (three && um > 2) f[2] = residuals[2];
  if (!jacobian) return;
  const std::size_t rows = three ? 3 : 2, columns = three ? 2 : 1;
  for (std::size_t c = 0; c < columns; ++c) {
    // Columns lie m elements apart: with m = 3 the derivative of the second residual by x2 lands
    // in df[4]. A smaller m drops the rows that do not fit.
    for (std::size_t r = 0; r < rows && r < um; ++r) df[r + c * um] = j[r][c];
  }
}

}  // namespace multiphase
