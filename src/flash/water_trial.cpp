// The wet-gas retest of the isothermal router: an all-vapour answer tested against a trial
// liquid of nearly pure water.
#include "flash/water_trial.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "flash/flash_arguments.hpp"
#include "flash/flash_state.hpp"
#include "flash/flash_state_scope.hpp"
#include "flash/kept_resets.hpp"
#include "flash/work_tables.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/kept_values.hpp"
#include "services/services.hpp"

namespace flash::wet_vapour {
namespace {

using services::FLTOL;
namespace fltol = services::fltol;

constexpr double kTrialTrace = 1e-6;         // other components' share of the water trial
constexpr double kTrialTolerance = 1e-10;    // largest change of a trial mole fraction
constexpr double kUnstableSum = 1.0 + 1e-6;  // a trial sum above it: the vapour is unstable
constexpr double kTrivial = 1e-3;            // a trial this close to the feed is the feed
constexpr std::int32_t kTrialSteps = 60;
constexpr std::int32_t kPhasesBoth = 12;  // KCALC: K-values of both phases
constexpr std::int32_t kFromCompositions = 1;

// The tangent-plane test of the vapour Z against the water trial; on return X holds the
// trial's composition, Y the feed and XK the trial's K-values. True when the vapour is
// unstable towards it.
bool unstable(IsothermalFlash& a) {
  const auto n = static_cast<std::size_t>(a.NC);
  const auto w = static_cast<std::size_t>(problem::THCTL.waterComponent - 1);
  for (std::size_t i = 0; i < n; ++i) {
    a.Y[i] = a.Z[i];
    a.X[i] = a.Z[i] > 0.0 ? (i == w ? 1.0 : kTrialTrace) : 0.0;
  }
  services::NORMLZ(a.NC, a.X);
  double sum = 0.0;
  for (std::int32_t step = 0; step < kTrialSteps; ++step) {
    std::int32_t kccall = kPhasesBoth, kerr = 0, ifugst = 0;
    flashKValues(a.NCOMP, a.NC, a.Y, a.X, a.XK, a.state->T, a.state->P, a.ZV, a.ZL, kccall, a.KCDRV,
                 kFromCompositions, kerr, a.KLLE, ifugst);
    if (kerr != 0 || !allFinite(a.XK.first(n))) return false;
    sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      if (a.Z[i] > 0.0 && !(a.XK[i] > 0.0)) return false;
      sum += a.Z[i] > 0.0 ? a.Z[i] / a.XK[i] : 0.0;
    }
    if (!(sum > 0.0) || !std::isfinite(sum)) return false;
    double change = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      const double x = a.Z[i] > 0.0 ? a.Z[i] / a.XK[i] / sum : 0.0;
      change = std::max(change, std::abs(x - a.X[i]));
      a.X[i] = x;
    }
    if (change < kTrialTolerance) break;
  }
  double distance = 0.0;
  for (std::size_t i = 0; i < n; ++i) distance = std::max(distance, std::abs(a.X[i] - a.Z[i]));
  return sum > kUnstableSum && distance > kTrivial;
}

}  // namespace

bool toTest(const IsothermalFlash& a, bool liquidLiquid) {
  const std::int32_t w = problem::THCTL.waterComponent;
  if (liquidLiquid || problem::THCTL.idecnt > 0 || w < 1 || w > a.NC || a.IFIXLW != 0) return false;
  if (a.IFFAIL != kFlashSolved || a.state->FVAPOR < FLTOL(fltol::kWhole) ||
      a.state->FLIQHC > FLTOL(fltol::kAbsent)) {
    return false;
  }
  const double zw = a.Z[static_cast<std::size_t>(w - 1)];
  return zw > 0.0 && zw < FLTOL(fltol::kWhole);
}

bool retest(IsothermalFlash& a, std::int32_t threePhaseLevel, FlashtPath flasht) {
  // The first answer, word for word: its arguments, arrays and the flash's marks.
  const SavedFlashState first(a, kArgumentsPart | kSplitPart | kWorkPart | kRootsPart |
                                     kDricePart | kNewFlashPart);
  bool split = false;
  if (unstable(a)) {
    a.KXOPT = 2;
    a.INITFL = 0;
    flasht(a, threePhaseLevel);
    split = a.IFFAIL == kFlashSolved && a.state->FVAPOR > FLTOL(fltol::kAbsent) &&
            a.state->FVAPOR < FLTOL(fltol::kWhole);
  }
  if (split) {
    FLWKTB.JFLNEW = 0;
    return true;
  }
  // The first answer stands, word for word.
  first.restore();
  if (FLSTAT.IHVDAT() > 0) {
    storeEstimate(a.state->T, a.state->P, a.state->FLIQHC, a.state->FWATER, a.state->FTOTLQ,
                  a.state->FVAPOR,
                  std::span<const double>(a.XK.data(), static_cast<std::size_t>(a.NCOMP)));
  }
  return false;
}

}  // namespace flash::wet_vapour
