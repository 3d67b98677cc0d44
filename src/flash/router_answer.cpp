// What the router keeps of its answers: the balance of an answer over its phases, and why its
// last call refused one.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "flash/algorithms.hpp"
#include "flash/flash_state.hpp"
#include "flash/kept_resets.hpp"
#include "flash/liquid_liquid_arrays.hpp"
#include "flash/phase_balance.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"

namespace flash {
namespace {

// Holds one reason at a time. A second-liquid refusal replaces whatever stands here, while the
// free-water and fourth-phase refusals are recorded only over None.
RouterRefusal refusal = RouterRefusal::None;
// Counted apart from the refusal: clearRouterRefusal leaves it standing, and only the kept-values
// reset brings it back to 0.
std::uint64_t fourthPhases = 0;

// How far a refit of an answer's balance may move a fraction or mole fraction, in general
// flash tolerances.
constexpr double kBalanceRefitMoveTolerances = 10.0;

}  // namespace

void kept_values::routerRefusal() {
  refusal = RouterRefusal::None;
  fourthPhases = 0;
}

RouterRefusal lastRouterRefusal() { return refusal; }

void clearRouterRefusal() { refusal = RouterRefusal::None; }

void refuseForSecondLiquid() { refusal = RouterRefusal::SecondLiquid; }

void refuseForUnsplitFreeWaterPhase() {
  // An earlier reason stands, so a later check cannot hide what first refused the answer.
  if (refusal == RouterRefusal::None) refusal = RouterRefusal::FreeWaterUnsplit;
}

void refuseForFourthPhase() {
  if (refusal == RouterRefusal::None) refusal = RouterRefusal::FourthPhase;
}

void noteFourthPhase() { ++fourthPhases; }

std::uint64_t fourthPhasesNoted() { return fourthPhases; }

// Takes the largest absolute gap, over the components, between the feed fraction and what the
// phases hold together. With Z = {2, 2} the feed fraction is 0.5; half vapour at Y = 0.6 and half
// liquid at X = 0.38 hold 0.49, a miss of 0.01. Infinity means that no balance could be formed.
double balanceMiss(const IsothermalFlash& a, bool liquidLiquid) {
  constexpr double kNone = std::numeric_limits<double>::infinity();
  const auto n = static_cast<std::size_t>(std::max(a.NCOMP, 0));
  double total = 0.0;
  for (std::size_t i = 0; i < n; ++i) total += a.Z[i];
  // The negated test also catches a NaN total, which a plain total <= 0.0 would let through.
  if (!(total > 0.0) || !std::isfinite(total)) return kNone;
  const SplitState& s = *a.state;
  // A negative or NaN fraction counts as an absent phase, whose composition is then not read
  // below.
  const double fv = s.FVAPOR > 0.0 ? s.FVAPOR : 0.0;
  const double fl = s.FLIQHC > 0.0 ? s.FLIQHC : 0.0;
  const double fw = s.FWATER > 0.0 ? s.FWATER : 0.0;
  const double m1 = MPFRC1(), m2 = MPFRC2();
  const bool twoLiquids = liquidLiquid && m1 > 0.0 && m2 > 0.0;
  const LiquidLiquidArrays kept = twoLiquids ? liquidLiquidArrays(n) : LiquidLiquidArrays{};
  const std::int32_t water = problem::THCTL.idecnt;
  double miss = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    double held = fv > 0.0 ? fv * a.Y[i] : 0.0;
    if (fl > 0.0) held += twoLiquids ? fl * (m1 * kept.FWX1[i] + m2 * kept.FWX2[i]) : fl * a.X[i];
    // Free water is pure, so it adds to the water component alone; idecnt is 1-based, the arrays
    // 0-based.
    if (fw > 0.0 && water >= 1 && i == static_cast<std::size_t>(water - 1)) held += fw;
    const double d = std::abs(held - a.Z[i] / total);
    // Tested before the max, because std::max(miss, d) would keep miss and silently drop a NaN.
    if (!std::isfinite(d)) return kNone;
    miss = std::max(miss, d);
  }
  return miss;
}

SplitBalance settleSplitBalance(std::span<const double> z, std::span<double> y,
                                std::span<double> x, SplitState& state, bool liquidLiquid) {
  const std::size_t n = z.size();
  SplitState& s = state;
  const bool twoLiquids = liquidLiquid && s.FLIQHC > 0.0 && MPFRC1() > 0.0 && MPFRC2() > 0.0;
  const LiquidLiquidArrays split = twoLiquids ? liquidLiquidArrays(n) : LiquidLiquidArrays{};
  const std::int32_t water = problem::THCTL.idecnt;
  const bool freeWater =
      s.FWATER > 0.0 && water >= 1 && static_cast<std::size_t>(water) <= n;
  // The slots are fixed: vapour, first or only liquid, second liquid, free water. The write-back
  // below reads them by the same positions, and a slot without a phase keeps its default.
  std::array<BalancePhase, 4> phases{};
  phases[0] = {s.FVAPOR, y.first(n)};
  if (twoLiquids) {
    phases[1] = {s.FLIQHC * MPFRC1(), split.FWX1};
    phases[2] = {s.FLIQHC * MPFRC2(), split.FWX2};
  } else {
    phases[1] = {s.FLIQHC, x.first(n)};
  }
  if (freeWater) phases[3] = {s.FWATER, {}, static_cast<std::size_t>(water - 1)};
  // A balance already within kAnswerBalance returns here, with the state and shares untouched.
  if (phaseBalanceMiss(z, phases) <= kAnswerBalance) return SplitBalance::Kept;
  const double move =
      kBalanceRefitMoveTolerances * services::FLTOL(services::fltol::kGeneralTolerance);
  if (!refitPhaseBalance(z, phases, kAnswerBalance, move)) return SplitBalance::Missed;
  s.FVAPOR = std::max(phases[0].fraction, 0.0);
  s.FWATER = freeWater ? phases[3].fraction : s.FWATER;
  if (twoLiquids) {
    // The refit works in fractions of the whole feed, but MPFRC1 and MPFRC2 are shares of the
    // liquid. Fractions 0.3 and 0.2 give FLIQHC 0.5 and shares 0.6 and 0.4.
    const double liquid = phases[1].fraction + phases[2].fraction;
    s.FLIQHC = liquid;
    MPFRC1() = phases[1].fraction / liquid;
    MPFRC2() = phases[2].fraction / liquid;
    // The overall liquid is mixed anew from both liquids, so that x agrees with the new shares.
    for (std::size_t i = 0; i < n; ++i) x[i] = MPFRC1() * split.FWX1[i] + MPFRC2() * split.FWX2[i];
  } else {
    s.FLIQHC = phases[1].fraction;
  }
  // Summed last, since both of its terms may have changed above.
  s.FTOTLQ = s.FLIQHC + s.FWATER;
  return SplitBalance::Refitted;
}

}  // namespace flash
