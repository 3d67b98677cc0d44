// The state of a given enthalpy or entropy of a feed of one component inside its latent band.
#include "api/flash/pure_fluid_state.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "api/flash/saturation_check.hpp"
#include "api/flash/specified_state.hpp"
#include "flash/flash.hpp"
#include "flash/stream_flash.hpp"
#include "problem/problem.hpp"

namespace api_flash {
namespace {

constexpr std::int32_t kVapourFractionKind = 7;  // VAPF: the vapour fraction held

// The molar value of STREAM with its vapour fraction held at BETA at T and P; not a number
// where the flash fails.
double valueAtFraction(std::int32_t stream, bool entropy, double beta, double t, double p) {
  std::int32_t status = 0;
  flash::SFLDRV(stream, 0, kVapourFractionKind, 0, beta, 0, 0, t, p, status);
  if (status != 0) return std::numeric_limits<double>::quiet_NaN();
  return reportedValue(entropy);
}

// The Gibbs energy of STREAM's saturated vapour less its liquid's at T and P (set 1): both
// phases flashed with the vapour fraction held, G = H - T S of each. Zero at the saturation;
// not a number where a flash or an entropy fails.
double gibbsApart(std::int32_t stream, double t, double p) {
  double g[2] = {0.0, 0.0};
  for (int vapour = 0; vapour < 2; ++vapour) {
    const double h = valueAtFraction(stream, false, vapour, t, p);
    const double s = reportedValue(true);
    g[vapour] = h - t * s;
  }
  return g[1] - g[0];
}

// The saturation of STREAM's one component at the given T (its pressure, FINDSPRESSURE) or P
// (its temperature). The set's own bubble and dew points there bracket it to the flash's
// tolerance (the bubble and dew pressures of propane at 220 K lie 1.2e-5 apart); the secant
// between them on the phases' Gibbs energies, which agree at the saturation, puts it within
// about 1e-9, where it stays inside the bracket (else the bracket's middle). False where either
// point fails (above the critical point).
bool saturation(std::int32_t stream, bool findsPressure, double t, double p, double& x) {
  const std::int32_t itpfix = findsPressure ? kTemperatureGiven : kPressureGiven;
  const std::int32_t found = findsPressure ? flash::totals::kPressure : flash::totals::kTemperature;
  double ends[2] = {0.0, 0.0}, apart[2] = {0.0, 0.0};
  const std::int32_t kinds[2] = {kBubbleKind, kDewKind};
  for (int k = 0; k < 2; ++k) {
    std::int32_t status = 0;
    flash::SFLDRV(stream, itpfix, kinds[k], 0, 0.0, 0, 0, t, p, status);
    if (status != 0) return false;
    ends[k] = problem::MainRecord(problem::SRPSET.set2).real(found);
    if (!(ends[k] > 0.0) || !std::isfinite(ends[k])) return false;
  }
  x = 0.5 * (ends[0] + ends[1]);
  if (ends[0] == ends[1]) return true;
  for (int k = 0; k < 2; ++k) {
    apart[k] = findsPressure ? gibbsApart(stream, t, ends[k]) : gibbsApart(stream, ends[k], p);
  }
  const double secant = ends[0] - apart[0] * (ends[1] - ends[0]) / (apart[1] - apart[0]);
  const double lo = std::min(ends[0], ends[1]), hi = std::max(ends[0], ends[1]);
  if (std::isfinite(secant) && secant >= lo - (hi - lo) && secant <= hi + (hi - lo)) x = secant;
  return true;
}

}  // namespace

bool onPhaseChange(const StreamVector feed, std::size_t nc, FlashType type, bool answered) {
  const bool valueGiven = type.kind == kAdiabaticKind || type.kind == kIsentropicKind;
  if (!valueGiven || type.itpfix == 0 || !pureFluidFeed(feed, nc)) return false;
  if (!answered) return true;
  const double beta =
      problem::MainRecord(problem::SRPSET.set2).real(flash::totals::kVapourFraction);
  return beta > 0.0 && beta < 1.0;
}

bool pureFluidLatentState(std::int32_t stream, bool entropy, double target, bool findsPressure,
                          double t, double p) {
  double x = 0.0;
  if (!saturation(stream, findsPressure, t, p, x)) return false;
  const double ts = findsPressure ? t : x, ps = findsPressure ? x : p;
  const double liquid = valueAtFraction(stream, entropy, 0.0, ts, ps);
  const double vapour = valueAtFraction(stream, entropy, 1.0, ts, ps);
  if (!std::isfinite(liquid) || !std::isfinite(vapour) || !(vapour > liquid)) return false;
  const double beta = (target - liquid) / (vapour - liquid);
  if (!(beta >= 0.0 && beta <= 1.0)) return false;
  const double met = valueAtFraction(stream, entropy, beta, ts, ps);
  return std::fabs(met - target) <= kSpecifiedStateTolerance * specifiedScale(entropy, target);
}

}  // namespace api_flash
