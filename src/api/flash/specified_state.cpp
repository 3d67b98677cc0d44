// The state of an enthalpy or entropy flash refined onto the value asked for.
#include "api/flash/specified_state.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include "flash/flash.hpp"
#include "flash/stream_flash.hpp"
#include "problem/problem.hpp"

namespace api_flash {
namespace {

constexpr std::int32_t kFixedState = 1;  // ISOT

// The molar enthalpy or entropy of STREAM flashed at T and P less TARGET; not a number when the
// flash or the entropy evaluation fails.
double residualAt(std::int32_t stream, bool entropy, double target, double t, double p) {
  std::int32_t status = 0;
  flash::SFLDRV(stream, 0, kFixedState, 0, 0.0, 0, 0, t, p, status);
  if (status != 0) return std::numeric_limits<double>::quiet_NaN();
  if (entropy) {
    std::int32_t ierr = 0;
    flash::STOTFL(ierr);
    if (ierr != 0) return std::numeric_limits<double>::quiet_NaN();
  }
  const problem::MainRecord r(problem::SRPSET.set2);
  return r.real(entropy ? flash::totals::kEntropy : flash::totals::kEnthalpy) - target;
}

}  // namespace

bool refineSpecifiedState(std::int32_t stream, bool entropy, bool findsPressure, double target,
                          double& t, double& p) {
  constexpr double kFirstStep = 1e-4;  // relative: about the found state's own error
  constexpr double kReach = 0.05;      // relative: the refined state stays near the found one
  constexpr double kWidth = 1e-10;     // relative step at which the secant stops
  constexpr int kMostSteps = 8;
  const auto at = [&](double x) {
    return findsPressure ? residualAt(stream, entropy, target, t, x)
                         : residualAt(stream, entropy, target, x, p);
  };
  const double found = findsPressure ? p : t;
  double x0 = found, f0 = at(x0);
  if (!std::isfinite(f0) || f0 == 0.0) return false;
  double best = x0, bestF = std::fabs(f0);
  double x1 = x0 * (1.0 + kFirstStep), f1 = at(x1);
  // Secant steps: x2 = x1 - f1 (x1 - x0) / (f1 - f0).
  for (int step = 0; step < kMostSteps && std::isfinite(f1) && f1 != f0; ++step) {
    if (std::fabs(f1) < bestF) best = x1, bestF = std::fabs(f1);
    const double x2 = x1 - f1 * (x1 - x0) / (f1 - f0);
    if (!std::isfinite(x2) || !(std::fabs(x2 - found) <= kReach * found)) break;
    x0 = x1, f0 = f1;
    x1 = x2, f1 = at(x1);
    if (std::fabs(x1 - x0) <= kWidth * std::fabs(x1)) {
      if (std::isfinite(f1) && std::fabs(f1) < bestF) best = x1, bestF = std::fabs(f1);
      break;
    }
  }
  if (best == found) return false;
  (findsPressure ? p : t) = best;
  return true;
}

}  // namespace api_flash
