// The water dew point of a gas as the method set's fixed-state flashes draw it.
#include "api/flash/water_dew_boundary.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "flash/algorithms.hpp"
#include "flash/flash_state.hpp"
#include "flash/multiphase/answer_check.hpp"
#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/multiphase/stability.hpp"
#include "flash/stream_flash.hpp"
#include "problem/problem.hpp"
#include "storage/storage.hpp"
#include "thermo/phase/density_drivers.hpp"
#include "thermo/pure/correlations.hpp"
#include "thermo/pure/water.hpp"

namespace api_flash {

namespace {

namespace m = problem::srmain;

constexpr std::int32_t kProbeFixedStateKind = 1;    // ISOT
constexpr std::int32_t kProbeSplitDigit = 1000000;  // I(8): millions digit, two liquids
constexpr double kProbePhasePresent = 1e-9;         // a phase fraction above this is a phase
constexpr double kProbeWaterRich = 0.5;  // a liquid with more water (mole fraction) is water-rich
// The Gibbs energy of a split above the unsplit feed's by more than this (over R T, per mole
// of feed) is no equilibrium: the rounding of the phases' evaluations lies far below it, and
// the least excess the fixed-state flash returned near water's critical point, 5e-5, far
// above it.
constexpr double kSplitAboveFeed = 1e-8;
constexpr double kBisectionWidth = 1e-8;  // relative width of a narrowed bracket
constexpr int kMostBisections = 60;
// The water-rich trial of the tangent-plane test: other components' share of its start, the
// largest change of its amounts that ends the substitution, the most steps, and how close to
// the feed (a mole fraction) a trial is the feed itself.
constexpr double kTrialTrace = 1e-6;
constexpr double kTrialTolerance = 1e-13;
constexpr int kTrialSteps = 300;
constexpr double kTrialTrivial = 1e-3;
// The moves (relative) from the wet end into the dry side that look for the trial's boundary,
// and the relative width to which it is narrowed.
constexpr double kIncipientReaches[] = {1e-5, 1e-4, 1e-3, 3e-3, 1e-2};
constexpr double kIncipientWidth = 1e-11;

// The reduced Gibbs energy sum_i x_i (ln x_i + ln phi_i) of the composition X of N components
// by the set's equation at T and P (root of lower Gibbs energy); false on a fault.
bool reducedGibbs(std::int32_t n, double t, double p, std::span<const double> x, double& g) {
  std::array<double, multiphase::kLda> lnphi{};
  std::int32_t ist = 0;
  double z = 0.0;
  multiphase::STPHSG(n, 1, multiphase::kLowerGibbs, ist, t, p, z, x, lnphi, nullptr);
  if (ist != 0) return false;
  g = 0.0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    if (x[i] > 0.0) g += x[i] * (std::log(x[i]) + lnphi[i]);
  }
  return std::isfinite(g);
}

// Whether the vapour-liquid split in the record R of the stream flashed at T and P lies below
// the feed in Gibbs energy, by the set's equation. A set the equation does not describe
// (another K-value method, or a set that decants free water, whose phases are not the
// equation's with their water) cannot be judged: true.
bool splitLowersGibbs(const problem::MainRecord& r, std::size_t nc, double t, double p) {
  if (nc > multiphase::kLda || problem::THCTL.idecnt >= 1 || !multiphase::answerCheckServes()) {
    return true;
  }
  std::array<double, multiphase::kLda> z{}, y{}, x{};
  for (std::size_t i = 1; i <= nc; ++i) {
    const auto c = static_cast<std::int32_t>(i);
    z[i - 1] = r.vector(m::kOverall, c);
    y[i - 1] = r.vector(m::kVapour, c);
    x[i - 1] = r.vector(m::kLiquid, c);
  }
  const auto n = static_cast<std::int32_t>(nc);
  const double fv = r.real(m::kVapourFraction), fl = r.real(m::kLiquidFraction);
  double gz = 0.0, gy = 0.0, gx = 0.0;
  if (!reducedGibbs(n, t, p, z, gz) || !reducedGibbs(n, t, p, y, gy) ||
      !reducedGibbs(n, t, p, x, gx)) {
    return true;
  }
  return !(fv * gy + fl * gx - gz > kSplitAboveFeed);
}

// The side at X of the varied variable (pressure when FINDSP, else temperature) beside the
// other, given one.
WaterSide waterSideOfProbe(std::int32_t stream, bool findsP, std::size_t water, double t, double p,
                           double x, FeedFluid fluid) {
  return findsP ? waterSideAt(stream, t, x, water, fluid) : waterSideAt(stream, x, p, water, fluid);
}

// The two liquids of a split in the liquid-liquid record of the current stream: each one's
// share of the liquid, its compressibility factor and its water mole fraction (WATER 1-based,
// 0 for none).
struct ProbeLiquids {
  std::array<double, 2> share{}, z{}, water{};
};
ProbeLiquids probeLiquids(std::size_t water) {
  constexpr std::int32_t kProbeLoad = 1, kProbeLiquidLiquidRecord = 3;
  std::int32_t istat = 0;
  problem::SRPAGE(kProbeLoad, kProbeLiquidLiquidRecord, 1, istat);
  phase::WKOFFS();
  ProbeLiquids l;
  for (std::size_t k = 0; k < 2; ++k) {
    l.share[k] = storage::CORSTO.real(phase::WKOFFW.scalars[k][0]);
    l.z[k] = storage::CORSTO.real(phase::WKOFFW.scalars[k][3]);
    if (water >= 1) {
      l.water[k] =
          storage::CORSTO.real(phase::WKOFFW.vectors[k][0] + static_cast<std::int32_t>(water));
    }
  }
  return l;
}

// Whether the hydrocarbon liquid of the probe's record R (NC components, the water component
// WATER, 1-based) at T and P is a gas beside the free water: its hydrocarbons, water left out,
// the vapour beside pure water by the pair rule, as the equation's answers name a fluid beside
// their water-rich liquid.
bool gasBesideFreeWater(const problem::MainRecord& r, std::size_t nc, std::size_t water, double t,
                        double p) {
  if (water < 1 || water > nc || nc > multiphase::kLda) return false;
  std::array<double, multiphase::kLda> dry{}, pure{};
  double sum = 0.0;
  for (std::size_t i = 0; i < nc; ++i) {
    const double e = i + 1 == water ? 0.0 : r.vector(m::kLiquid, static_cast<std::int32_t>(i + 1));
    dry[i] = std::isfinite(e) ? std::max(e, 0.0) : 0.0;
    sum += dry[i];
  }
  if (!(sum > 0.0)) return false;
  for (std::size_t i = 0; i < nc; ++i) dry[i] /= sum;
  pure[water - 1] = 1.0;
  const auto n = static_cast<std::int32_t>(nc);
  return multiphase::namePair(n, t, p, std::span<const double>(dry.data(), nc),
                              std::span<const double>(pure.data(), nc)) ==
         multiphase::PairName::FirstVapour;
}

// SIDE read with the feed's fluid as the gas (FeedFluid::Gas): a one-phase answer labelled a
// liquid, without free water, is the gas; so is one beside free water whose hydrocarbons are
// the vapour beside pure water by the pair rule (a set that decants free water names its one
// hydrocarbon phase alike on both sides of its water dew point, a dense gas of Z 0.92 a liquid
// by the single-phase rule where its water lifts the phase identification above 1; a heavy
// condensate's liquid beside free water stays a liquid, and no gas); two liquids without a
// vapour or free water are the gas (the lighter, of the larger compressibility factor) beside
// the other, on a route that names its answers by the one rule of a pair (a checked route of a
// set whose K-values are its equation's) only where the other is water-rich: that rule names a
// dense gas beside its first condensate the vapour, and two liquids it names are a liquid and a
// second liquid forming from it (nitrogen / n-butane 0.3 / 0.7 below 147.30 K at 52,000 kPa),
// which no dew point's gas is. T (K), P (kPa) and the record R of the probe.
void readFeedFluidAsGas(SidePhases& side, std::size_t water, double t, double p,
                        const problem::MainRecord& r) {
  if (side.vapour > kProbePhasePresent || !(side.liquid > kProbePhasePresent)) return;
  if (side.water > kProbePhasePresent) {
    const auto nc =
        static_cast<std::size_t>(std::max(0, problem::COHDR(problem::cohdr::kStreamComponents)));
    if (side.split || !gasBesideFreeWater(r, nc, water, t, p)) return;
  }
  if (!side.split) {
    side.readAsGas = true;
    side.vapour = side.liquid;
    side.liquid = 0.0;
    side.liquidWater = 0.0;
    return;
  }
  const ProbeLiquids l = probeLiquids(water);
  if (!std::isfinite(l.z[0]) || !std::isfinite(l.z[1])) return;
  const std::size_t gas = l.z[0] >= l.z[1] ? 0 : 1, other = 1 - gas;
  const bool namedByPairRule = flash::routerChecksAnswers() && multiphase::answerCheckServes() &&
                               problem::THCTL.idecnt < 1;
  if (namedByPairRule && !(l.water[other] > kProbeWaterRich)) return;
  const double liquid = side.liquid;
  side.readAsGas = true;
  side.vapour = liquid * l.share[gas];
  side.liquid = liquid * l.share[other];
  side.liquidWater = l.water[other];
  side.split = false;
}

// The sum of the water-rich trial phase of the tangent-plane test on the feed Z of N
// components at T and P by the set's equation, at its stationary point reached by successive
// substitution from a liquid of nearly pure water (WATER 1-based): above 1 the gas is unstable
// towards a water-rich liquid, below 1 stable. Not finite on a fault or where the trial ends at
// the feed itself. KOUT, where given, the trial's K-values beside the gas.
double waterTrialSumAndK(std::int32_t n, double t, double p, std::span<const double> z,
                         std::size_t water, std::span<double> kOut) {
  const auto nc = static_cast<std::size_t>(n);
  std::array<double, multiphase::kLda> lnFeed{}, lnTrial{}, w{}, x{};
  std::int32_t ist = 0;
  double zf = 0.0;
  multiphase::STPHSG(n, 1, multiphase::kLowerGibbs, ist, t, p, zf, z, lnFeed, nullptr);
  if (ist != 0) return std::nan("");
  for (std::size_t i = 0; i < nc; ++i) {
    w[i] = z[i] > 0.0 ? (i + 1 == water ? 1.0 : kTrialTrace) : 0.0;
  }
  double sum = 0.0;
  for (int step = 0; step < kTrialSteps; ++step) {
    sum = 0.0;
    for (std::size_t i = 0; i < nc; ++i) sum += w[i];
    for (std::size_t i = 0; i < nc; ++i) x[i] = w[i] / sum;
    multiphase::STPHSG(n, 1, multiphase::kLowerGibbs, ist, t, p, zf, x, lnTrial, nullptr);
    if (ist != 0) return std::nan("");
    double change = 0.0;
    for (std::size_t i = 0; i < nc; ++i) {
      const double next = z[i] > 0.0 ? z[i] * std::exp(lnFeed[i] - lnTrial[i]) : 0.0;
      change = std::max(change, std::abs(next - w[i]));
      w[i] = next;
    }
    if (!std::isfinite(change)) return std::nan("");
    if (change < kTrialTolerance) break;
  }
  sum = 0.0;
  for (std::size_t i = 0; i < nc; ++i) sum += w[i];
  double distance = 0.0;
  for (std::size_t i = 0; i < nc; ++i) distance = std::max(distance, std::abs(w[i] / sum - z[i]));
  // The trial's K-values beside the gas, K_i = phi_i(trial) / phi_i(gas), from the last
  // evaluation of the trial (of the composition one step before W, within the tolerance).
  for (std::size_t i = 0; i < std::min(nc, kOut.size()); ++i) {
    kOut[i] = std::exp(lnTrial[i] - lnFeed[i]);
  }
  return distance > kTrialTrivial ? sum : std::nan("");
}

double waterTrialSum(std::int32_t n, double t, double p, std::span<const double> z,
                     std::size_t water) {
  return waterTrialSumAndK(n, t, p, z, water, {});
}

// The same sum by the set's own K-values, for a set whose K-values are not its equation's
// (correlations, activity coefficients): the trial liquid x_i = z_i / K_i(x, z) / sum, its
// K-values evaluated for the pair of the gas Z and the trial, from nearly pure water; above 1
// the gas drops the water-rich liquid, below 1 it holds it. Not finite on a fault or where the
// trial ends at the feed itself.
double kValueWaterTrialSum(std::int32_t n, double t, double p, std::span<const double> z,
                           std::size_t water) {
  constexpr std::int32_t kBothPhases = 12;       // the K-value call's option: both phases
  constexpr std::int32_t kFromCompositions = 1;  // the K-values of the compositions given
  const auto nc = static_cast<std::size_t>(n);
  std::array<double, multiphase::kLda> x{}, k{};
  double sum = 0.0;
  for (std::size_t i = 0; i < nc; ++i) {
    x[i] = z[i] > 0.0 ? (i + 1 == water ? 1.0 : kTrialTrace) : 0.0;
    sum += x[i];
  }
  for (std::size_t i = 0; i < nc; ++i) x[i] /= sum;
  const std::span<double> xs = std::span<double>(x).first(nc), ks = std::span<double>(k).first(nc);
  for (int step = 0; step < kTrialSteps; ++step) {
    std::int32_t kccall = kBothPhases, ierr = 0, ifugst = 0;
    double zv = 0.0, zl = 0.0;
    flash::flashKValues(n, n, z.first(nc), xs, ks, t, p, zv, zl, kccall, 0, kFromCompositions, ierr,
                        0, ifugst);
    if (ierr != 0) return std::nan("");
    sum = 0.0;
    for (std::size_t i = 0; i < nc; ++i) {
      if (z[i] > 0.0 && !(k[i] > 0.0 && std::isfinite(k[i]))) return std::nan("");
      if (z[i] > 0.0) sum += z[i] / k[i];
    }
    if (!(sum > 0.0) || !std::isfinite(sum)) return std::nan("");
    double change = 0.0;
    for (std::size_t i = 0; i < nc; ++i) {
      const double next = z[i] > 0.0 ? z[i] / k[i] / sum : 0.0;
      change = std::max(change, std::abs(next - x[i]));
      x[i] = next;
    }
    if (change < kTrialTolerance) break;
  }
  double distance = 0.0;
  for (std::size_t i = 0; i < nc; ++i) distance = std::max(distance, std::abs(x[i] - z[i]));
  return distance > kTrialTrivial ? sum : std::nan("");
}

// The logarithm of the free water's excess in stream N flashed at T and P by a set that
// decants the water: the feed's water over the water its other phases hold when saturated,
// XWD in the hydrocarbon liquid and YWD in the vapour as the set's K-values give them (YWD is
// where the water's fugacity in the gas equals the pure liquid's). Above 0 where free water
// forms, below 0 where the phases hold all the water; not finite on a fault.
double lnFreeWaterExcess(std::int32_t stream, std::size_t water, double t, double p) {
  SidePhases s;
  if (!fixedStatePhases(stream, t, p, water, s)) return std::nan("");
  const problem::MainRecord r(problem::SRPSET.set2);
  const double zw = r.vector(m::kOverall, static_cast<std::int32_t>(water));
  const double held = problem::THCTL.xwd * s.liquid + problem::THCTL.ywd * s.vapour;
  return zw > 0.0 && held > 0.0 ? std::log(zw / held) : std::nan("");
}

// Where F (above 0 on the wet side, below 0 on the dry side, not finite on a fault) goes
// through 0 beyond WET into the dry side (towards DRY): bracketed from WET outward by the
// relative moves kIncipientReaches and narrowed by regula falsi, halving the value of an end
// kept twice running (the Illinois rule). DRY where F is not above 0 at WET, faults, or shows
// no crossing within reach.
template <class F>
double zeroBeyond(F f, double dry, double wet) {
  const double toDry = dry > wet ? 1.0 : -1.0;
  double xw = wet, fw = f(wet);
  if (!(fw > 0.0)) return dry;
  double xd = 0.0, fd = 0.0;
  bool bracketed = false;
  for (const double reach : kIncipientReaches) {
    xd = wet * (1.0 + toDry * reach);
    fd = f(xd);
    if (!std::isfinite(fd)) return dry;
    if (fd < 0.0) {
      bracketed = true;
      break;
    }
    xw = xd, fw = fd;
  }
  if (!bracketed) return dry;
  int moved = 0;  // the end the last step moved: 1 the wet, -1 the dry
  for (int step = 0; step < kMostBisections && std::abs(xw - xd) > kIncipientWidth * wet; ++step) {
    const double x = xw - fw * (xd - xw) / (fd - fw);
    const double fx = f(x);
    if (!std::isfinite(fx)) return dry;
    if (fx > 0.0) {
      xw = x, fw = fx;
      if (moved == 1) fd *= 0.5;
      moved = 1;
    } else {
      xd = x, fd = fx;
      if (moved == -1) fw *= 0.5;
      moved = -1;
    }
  }
  return xd;
}

// Where the water-rich phase is incipient beyond the dry end DRY of a narrowed bracket whose
// wet end is WET: the fixed-state flash clears a phase below about 1e-6 of the feed (1e-8 in
// the free-water flash), so the bracket closes where the phase already holds that much, short
// of the boundary. In a set that decants free water, the boundary is where the free water's
// excess in fixed-state flashes of stream N goes through 0. Otherwise it is where the
// water-rich trial's sum (of the feed, as the last flash left it in the record) goes through 1,
// on the logarithm of the sum: by the set's equation where that describes the set, else by its
// own K-values. DRY where the sum shows no boundary near.
double incipientPoint(std::int32_t stream, bool findsP, std::size_t water, double t, double p,
                      double dry, double wet) {
  const auto nc =
      static_cast<std::size_t>(std::max(0, problem::COHDR(problem::cohdr::kStreamComponents)));
  if (nc > multiphase::kLda || water < 1 || water > nc) return dry;
  if (problem::THCTL.idecnt >= 1) {
    if (static_cast<std::size_t>(problem::THCTL.idecnt) != water) return dry;
    return zeroBeyond(
        [&](double x) {
          return findsP ? lnFreeWaterExcess(stream, water, t, x)
                        : lnFreeWaterExcess(stream, water, x, p);
        },
        dry, wet);
  }
  const bool equation = multiphase::answerCheckServes();
  const problem::MainRecord r(problem::SRPSET.set2);
  std::array<double, multiphase::kLda> z{};
  for (std::size_t i = 1; i <= nc; ++i) {
    z[i - 1] = r.vector(m::kOverall, static_cast<std::int32_t>(i));
  }
  const auto n = static_cast<std::int32_t>(nc);
  // ln(sum) at X of the varied variable: above 0 on the wet side.
  const auto trialSum = equation ? &waterTrialSum : &kValueWaterTrialSum;
  return zeroBeyond(
      [&](double x) {
        return std::log(findsP ? trialSum(n, t, x, z, water) : trialSum(n, x, p, z, water));
      },
      dry, wet);
}

// The bracket LO-HI (dry at its lower end when DRYLOW) narrowed by bisection on the
// logarithm; its dry end, and where the water-rich phase is incipient beyond it. False when a
// probe finds no gas.
bool narrowedWaterBracket(std::int32_t stream, bool findsP, std::size_t water, double t, double p,
                          double lo, double hi, bool dryLow, WaterDewPoint& point,
                          FeedFluid fluid = FeedFluid::AsLabelled) {
  for (int step = 0; step < kMostBisections && hi - lo > kBisectionWidth * hi; ++step) {
    const double mid = std::sqrt(lo * hi);
    const WaterSide s = waterSideOfProbe(stream, findsP, water, t, p, mid, fluid);
    if (s == WaterSide::NoGas) return false;
    ((s == WaterSide::Dry) == dryLow ? lo : hi) = mid;
  }
  point.dry = dryLow ? lo : hi;
  point.incipient = incipientPoint(stream, findsP, water, t, p, point.dry, dryLow ? hi : lo);
  return true;
}

}  // namespace

bool fixedStatePhases(std::int32_t stream, double t, double p, std::size_t water, SidePhases& side,
                      FeedFluid fluid) {
  std::int32_t status = 0;
  flash::SFLDRV(stream, 0, kProbeFixedStateKind, 0, 0.0, 0, 0, t, p, status);
  if (status != 0) return false;
  problem::MainRecord r(problem::SRPSET.set2);
  side.vapour = r.real(m::kVapourFraction);
  side.liquid = r.real(m::kLiquidFraction);
  side.water = problem::THCTL.idecnt >= 1 ? r.real(m::kWaterFraction) : 0.0;
  side.split = (r.integer(m::kFlashWord) / kProbeSplitDigit) % 10 >= 1;
  side.liquidWater = water >= 1 ? r.vector(m::kLiquid, static_cast<std::int32_t>(water)) : 0.0;
  side.readAsGas = false;
  if (fluid == FeedFluid::Gas) readFeedFluidAsGas(side, water, t, p, r);
  return std::isfinite(side.vapour) && std::isfinite(side.liquid) && std::isfinite(side.water) &&
         std::isfinite(side.liquidWater);
}

std::size_t waterIndex(std::size_t nc) {
  std::int32_t water = problem::THCTL.idecnt;
  if (water < 1) water = problem::THCTL.waterComponent;
  return water >= 1 && static_cast<std::size_t>(water) <= nc ? static_cast<std::size_t>(water) : 0;
}

bool freeWaterInFeed() {
  const std::int32_t water = problem::THCTL.idecnt;
  if (water < 1) return false;
  const double zw = problem::MainRecord(problem::SRPSET.set2).vector(m::kOverall, water);
  return !(zw == 0.0);
}

double waterCriticalTemperature(std::size_t water) {
  constexpr double kIapwsCriticalTemperature = 647.096;  // K (IAPWS-95)
  constexpr double kLowest = 500.0, kHighest = 800.0;    // a water component's, at all
  if (water == 0) return kIapwsCriticalTemperature;
  const double tc = pure::componentConstant(problem::ComponentReal::CriticalTemperature,
                                            static_cast<std::int32_t>(water));
  return std::isfinite(tc) && tc > kLowest && tc < kHighest ? tc : kIapwsCriticalTemperature;
}

WaterSide waterSideAt(std::int32_t stream, double t, double p, std::size_t water, FeedFluid fluid) {
  SidePhases s;
  if (!fixedStatePhases(stream, t, p, water, s, fluid) || !(s.vapour > kProbePhasePresent))
    return WaterSide::NoGas;
  if (s.water > kProbePhasePresent) return WaterSide::Wet;
  if (s.split || !(s.liquid > kProbePhasePresent) || !(s.liquidWater > kProbeWaterRich))
    return WaterSide::Dry;
  // Two liquids read as a gas beside a water-rich liquid: the liquid-liquid flash's own split,
  // whose record holds no vapour-liquid pair to weigh.
  if (s.readAsGas) return WaterSide::Wet;
  // A water-rich liquid of the set's equation: a phase only where the split is an equilibrium
  // at all (near water's critical point the fixed-state flash can return a split above the
  // feed's Gibbs energy).
  const problem::MainRecord r(problem::SRPSET.set2);
  const auto nc =
      static_cast<std::size_t>(std::max(0, problem::COHDR(problem::cohdr::kStreamComponents)));
  return splitLowersGibbs(r, nc, t, p) ? WaterSide::Wet : WaterSide::Dry;
}

bool nearbyWaterDewPoint(std::int32_t stream, bool findsP, std::size_t water, double& t, double& p,
                         WaterDewPoint& point, FeedFluid fluid) {
  constexpr double kReaches[] = {1e-3, 3e-3, 1e-2, 3e-2};
  if (water == 0) return false;
  const double x0 = findsP ? p : t;
  for (const double reach : kReaches) {
    const double lo = x0 * (1.0 - reach), hi = x0 * (1.0 + reach);
    const WaterSide sLo = waterSideOfProbe(stream, findsP, water, t, p, lo, fluid);
    const WaterSide sHi = waterSideOfProbe(stream, findsP, water, t, p, hi, fluid);
    if (sLo == WaterSide::NoGas || sHi == WaterSide::NoGas) return false;
    if (sLo == sHi) continue;
    if (!narrowedWaterBracket(stream, findsP, water, t, p, lo, hi, sLo == WaterSide::Dry, point,
                              fluid))
      return false;
    (findsP ? p : t) = point.dry;
    return true;
  }
  return false;
}

bool scannedWaterDewPoint(std::int32_t stream, bool findsP, std::size_t water, double& t, double& p,
                          WaterDewPoint& point, FeedFluid fluid) {
  // Relative moves from the start, alternating sides and widening; a temperature moves less
  // than a pressure (the water held by a gas changes some 5 % a kelvin).
  constexpr double kMoves[] = {0.0,  0.005, -0.005, 0.01,  -0.01, 0.02,  -0.02, 0.04, -0.04,
                               0.08, -0.08, 0.15,   -0.15, 0.25,  -0.25, 0.4,   -0.4, -0.6};
  // Beyond them, where they hold no bracket, a pressure moves on upward: a lean gas under
  // pressure holds more water than its ideal share, and its water dew pressure lies up to
  // several times the ideal one (Peng-Robinson, 0.2 % water: 2.2 times at 345 K, 2.6 times
  // at 348 K, 38 and 51 MPa).
  constexpr double kFurtherPressureMoves[] = {0.8, 1.5};
  const double scale = findsP ? 2.0 : 1.0;
  if (water == 0) return false;
  const double x0 = findsP ? p : t;
  struct Probe {
    double x;
    WaterSide side;
  };
  std::vector<Probe> probes;
  const auto addProbes = [&](std::span<const double> moves) {
    for (const double move : moves) {
      const double x = x0 * std::max(0.05, 1.0 + scale * move);
      const WaterSide s = waterSideOfProbe(stream, findsP, water, t, p, x, fluid);
      if (s != WaterSide::NoGas) probes.push_back({x, s});
    }
    std::sort(probes.begin(), probes.end(),
              [](const Probe& a, const Probe& b) { return a.x < b.x; });
  };
  // The gas is dry on the high side of a temperature's dew point and on the low side of a
  // pressure's: the first wet probe met coming from the dry side, and the dry one before it
  // (-1: none; 0: its narrowing failed; 1: found).
  const bool dryLow = findsP;
  const auto bracketed = [&]() -> int {
    const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(probes.size());
    for (std::ptrdiff_t k = 1; k < count; ++k) {
      const std::ptrdiff_t a = dryLow ? k - 1 : count - k, b = dryLow ? k : count - k - 1;
      const Probe& dryProbe = probes[static_cast<std::size_t>(a)];
      const Probe& wetProbe = probes[static_cast<std::size_t>(b)];
      if (dryProbe.side != WaterSide::Dry || wetProbe.side != WaterSide::Wet) continue;
      const double lo = std::min(dryProbe.x, wetProbe.x), hi = std::max(dryProbe.x, wetProbe.x);
      if (!narrowedWaterBracket(stream, findsP, water, t, p, lo, hi, dryLow, point, fluid)) {
        return 0;
      }
      (findsP ? p : t) = point.dry;
      return 1;
    }
    return -1;
  };
  addProbes(kMoves);
  int found = bracketed();
  if (found < 0 && findsP) {
    addProbes(kFurtherPressureMoves);
    found = bracketed();
  }
  return found == 1;
}

bool gasAloneWaterDewPoint(std::int32_t stream, bool findsP, std::size_t water, double& t,
                           double& p, WaterDewPoint& point) {
  // Relative steps towards the dry side; a pressure moves twice as far (as in the scan above).
  constexpr double kSteps[] = {1e-3, 2e-3, 5e-3, 0.01, 0.02, 0.04, 0.08, 0.15, 0.25, 0.4};
  constexpr double kAloneWidth = 1e-6;  // relative width of the narrowed gas-alone boundary
  if (water == 0 || problem::THCTL.idecnt < 1 ||
      static_cast<std::size_t>(problem::THCTL.idecnt) != water) {
    return false;
  }
  const double x0 = findsP ? p : t;
  // X of the varied variable at a relative step S towards the dry side.
  const auto stepped = [&](double s) { return findsP ? x0 / (1.0 + 2.0 * s) : x0 * (1.0 + s); };
  // The phases at X; false on a failed flash or without gas.
  SidePhases side;
  const auto probe = [&](double x) {
    return fixedStatePhases(stream, findsP ? t : x, findsP ? x : p, water, side, FeedFluid::Gas) &&
           side.vapour > kProbePhasePresent;
  };
  const auto alone = [&] {
    return !(side.liquid > kProbePhasePresent) && !(side.water > kProbePhasePresent);
  };
  double beside = x0, gas = 0.0;  // the last step with another phase, the first with gas alone
  bool wet = false;               // free water at BESIDE
  bool failed = false;            // a step's flash failed or found no gas
  // Whether the steps end at X: the gas alone there (GAS), or a failed flash (FAILED); BESIDE
  // and WET follow the steps that go on.
  const auto step = [&](double x) {
    if (!probe(x)) return failed = true;
    if (alone()) {
      gas = x;
      return true;
    }
    beside = x;
    wet = side.water > kProbePhasePresent;
    return false;
  };
  for (const double s : kSteps) {
    if (step(stepped(s))) break;
  }
  // At a given temperature the gas beside an upper dew pressure can hold free water down to a
  // pressure hundreds of times lower (the plant's gas with 5 % water at 255 K: 10,698 kPa, and
  // free water down to 2.79 kPa): the pressure keeps falling to a third a step, to the flash's
  // range.
  constexpr double kFurtherPressureStep = 3.0;
  for (double x = beside / kFurtherPressureStep;
       findsP && gas == 0.0 && beside != x0 && x >= kLowestPressure; x /= kFurtherPressureStep) {
    if (step(x)) break;
  }
  if (failed) return false;
  // Gas alone beside the point (the first step): the point is where the gas first forms a phase.
  if (gas == 0.0 || beside == x0) return false;
  for (int bisection = 0; bisection < kMostBisections && std::abs(gas - beside) > kAloneWidth * gas;
       ++bisection) {
    const double mid = std::sqrt(gas * beside);
    if (!probe(mid)) return false;
    if (alone()) {
      gas = mid;
    } else {
      beside = mid;
      wet = side.water > kProbePhasePresent;
    }
  }
  if (!wet) return false;
  double tb = findsP ? t : gas, pb = findsP ? gas : p;
  if (!nearbyWaterDewPoint(stream, findsP, water, tb, pb, point, FeedFluid::Gas)) return false;
  t = tb, p = pb;
  return true;
}

void dropIncipientFreeWater(const StreamVector feed, StreamVector vap, StreamVector wat,
                            std::size_t nc) {
  using strvec::kRate;
  constexpr float kIncipientTrace = 1e-6F;  // of the feed: the flashes show no more of it there
  const float trace = wat(kRate);
  if (!(trace > 0.0F) || trace > kIncipientTrace * feed(kRate)) return;
  for (std::size_t i = 1; i <= nc; ++i) {
    vap.amount(i) += wat.amount(i);
    wat.amount(i) = 0.0F;
  }
  vap(kRate) += trace;
  wat(kRate) = 0.0F;
}

bool onWaterTrialBoundary(std::size_t water, double t, double p) {
  constexpr double kOnBoundary = 1e-7;  // |ln sum|: about 1e-8 of T or P
  const auto nc =
      static_cast<std::size_t>(std::max(0, problem::COHDR(problem::cohdr::kStreamComponents)));
  if (problem::THCTL.idecnt >= 1 || nc > multiphase::kLda || water < 1 || water > nc) {
    return false;
  }
  const problem::MainRecord r(problem::SRPSET.set2);
  std::array<double, multiphase::kLda> z{};
  for (std::size_t i = 1; i <= nc; ++i) {
    z[i - 1] = r.vector(m::kOverall, static_cast<std::int32_t>(i));
  }
  const auto n = static_cast<std::int32_t>(nc);
  const double sum = multiphase::answerCheckServes() ? waterTrialSum(n, t, p, z, water)
                                                     : kValueWaterTrialSum(n, t, p, z, water);
  return std::isfinite(sum) && std::abs(std::log(sum)) <= kOnBoundary;
}

bool waterRichKValues(std::size_t water, double t, double p, std::span<float> k) {
  const auto nc =
      static_cast<std::size_t>(std::max(0, problem::COHDR(problem::cohdr::kStreamComponents)));
  if (problem::THCTL.idecnt >= 1 || nc > multiphase::kLda || water < 1 || water > nc ||
      k.size() < nc || !multiphase::answerCheckServes()) {
    return false;
  }
  const problem::MainRecord r(problem::SRPSET.set2);
  std::array<double, multiphase::kLda> z{}, kTrial{};
  for (std::size_t i = 1; i <= nc; ++i) {
    z[i - 1] = r.vector(m::kOverall, static_cast<std::int32_t>(i));
  }
  const double sum = waterTrialSumAndK(static_cast<std::int32_t>(nc), t, p, z, water, kTrial);
  if (!std::isfinite(sum)) return false;
  for (std::size_t i = 0; i < nc; ++i) {
    if (!(kTrial[i] > 0.0) || !std::isfinite(static_cast<float>(kTrial[i]))) return false;
  }
  for (std::size_t i = 0; i < nc; ++i) k[i] = static_cast<float>(kTrial[i]);
  return true;
}

void oneLiquidAsGas(StreamVector vap, StreamVector liq, const StreamVector wat, std::size_t nc) {
  using namespace strvec;
  if (vap(kRate) > 0.0F || wat(kRate) > 0.0F || !(liq(kRate) > 0.0F)) return;
  const std::size_t words = kHeaderWords + nc;
  for (std::size_t w = 0; w < words; ++w) {
    vap.words()[w] = liq.words()[w];
    liq.words()[w] = 0.0F;
  }
  vap(kLiquidFraction) = 0.0F;
}

bool startAtWaterDewPoint(bool findsP, double w, double t0, double p0) {
  const problem::MethodSetControl& c = problem::THCTL;
  const auto liquid = static_cast<std::int32_t>(pure::WaterPhase::Liquid);
  double value = 0.0, slope = 0.0;
  double t = t0, p = p0;
  if (findsP) {
    pure::WPROP(static_cast<std::int32_t>(pure::WaterProperty::VapourPressure),
                c.waterPropertyMethod, t0, p0, value, slope, liquid, c.waterPropertyCorrection, 0,
                0, 0.0);
    p = value / w;
    if (!(p >= kLowestPressure && p <= kHighestPressure)) return false;
  } else {
    pure::WPROP(static_cast<std::int32_t>(pure::WaterProperty::SaturationTemperature),
                c.waterPropertyMethod, t0, w * p0, value, slope, liquid, c.waterPropertyCorrection,
                0, 0, 0.0);
    t = value;
    if (!(t >= kLowestTemperature && t <= kHighestTemperature)) return false;
  }
  problem::MainRecord r(problem::SRPSET.set2);
  r.setReal(m::kTemperature, t);
  r.setReal(m::kPressure, p);
  return true;
}

}  // namespace api_flash
