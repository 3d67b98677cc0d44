// SVAPDR and SLIQDR: the molar entropy of a vapour or a liquid, the ideal part from the
// integrated ideal-gas heat capacities, the ideal mixing term, the departure of the method of
// the current set for the non-water part and water from the water properties; LNFGMT, the
// departure of the correlation family.
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>

#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "thermo/phase/driver_kernels.hpp"
#include "thermo/phase/phase_drivers.hpp"
#include "thermo/phase/user_methods.hpp"
#include "thermo/pure/pure.hpp"

namespace phase {
namespace {

using drivers::integers;
using drivers::isUserMethod;
using drivers::kFullOption;
using drivers::kLiquidComposition;
using drivers::kPresent;
using drivers::kTimingSlotSLIQDR;
using drivers::kTimingSlotSVAPDR;
using drivers::kVaporisationType;
using drivers::kVapourComposition;
using drivers::normalise;
using drivers::Normalised;
using drivers::reals;
using drivers::Residual;
using drivers::ResidualCall;
using drivers::storeFlash;
using drivers::waterProperty;

constexpr std::int32_t kVapourEntropyType = 216;
// Component types of the ideal-liquid runs, in the order the components are sorted.
constexpr std::int32_t kRunTypes[3] = {3, 7, 6};
constexpr std::string_view kVapourName = "SVAPDR";
constexpr std::string_view kLiquidName = "SLIQDR";

// Scratch slots (after those of the enthalpy drivers).
constexpr std::size_t kEntropyY = 20, kIdeal = 21, kIdealSlope = 22, kSecond = 23,
                      kSecondSlope = 24;

struct EntropySide {
  std::int32_t phase;
  std::int32_t userSlot;
  std::int32_t composition;
  std::string_view routine;
  std::size_t timingSlot;
};
constexpr EntropySide kVapourEntropy{1, 11, kVapourComposition, kVapourName, kTimingSlotSVAPDR};
constexpr EntropySide kLiquidEntropy{2, 10, kLiquidComposition, kLiquidName, kTimingSlotSLIQDR};

// The ideal mixing term per mole, sum (X_i/S) ln(X_i/S) over the components with X_i > 0.
double mixing(std::span<const double> x, double total) {
  double m = 0.0;
  for (double v : x) {
    if (v > 0.0) {
      const double f = v / total;
      m += f * std::log(f);
    }
  }
  return m;
}

// The phase has no entropy (a correlation set the evaluation needs is missing, or the method
// gave no usable departure): S and DSDT are missing and the driver reports failure, so that a
// data request answers the missing value instead of stopping or using a wrong one.
std::int32_t missingValue(double& s, double& dsdt, std::int32_t& status) {
  s = dsdt = services::DMISS;
  status = 1;
  return 1;
}

bool hasSet(std::int32_t type) { return pure::hasCorrelationSet(type, methods::MTSETN(type)); }

// The state the evaluations of one driver call share.
struct EntropyState {
  std::int32_t n = 0;
  std::size_t nc = 0;
  double t = 0.0, p = 0.0;
  std::span<const double> xs;
  std::span<const std::int32_t> types;
  double total = 0.0;  // the amount of the phase
  double f = 0.0;      // the non-water fraction
  double pp = 0.0;     // the non-water part's pressure
  double m = 0.0;      // the mixing term
  std::int32_t iw = 0;
  double xw = 0.0;
  std::span<double> si, dsi;
};

// Step 7 of a vapour: the correlations of vapour entropy and of vaporisation.
std::int32_t vapourCorrelation(const EntropyState& e, double& s, double& dsdt,
                               std::int32_t& status) {
  if (!hasSet(kVapourEntropyType) || !hasSet(kVaporisationType)) {
    return missingValue(s, dsdt, status);
  }
  const std::span<double> v903 = reals(kSecond, e.nc), d903 = reals(kSecondSlope, e.nc);
  pure::XPCALC(kVapourEntropyType, methods::MTSETN(kVapourEntropyType), e.n, 0, 0, 0, e.t, e.p,
               e.si, e.dsi);
  pure::XPCALC(kVaporisationType, methods::MTSETN(kVaporisationType), e.n, 0, 0, 0, e.t, e.p, v903,
               d903);
  s = 0.0;
  // Per mole of the phase, so that the amounts may be on any scale.
  for (std::size_t i = 0; i < e.nc; ++i) s += e.xs[i] * (e.si[i] + v903[i] / e.t);
  s /= e.total;
  return 0;
}

// Step 7 of a liquid: the ideal liquid by heat-capacity kind 2 over the leading runs of types
// 3, 7 and 6, with water's own entropy.
std::int32_t liquidCorrelation(const EntropyState& e, double& s, double& dsdt,
                               std::int32_t& status) {
  std::int32_t first = 1;
  for (std::int32_t type : kRunTypes) {
    std::int32_t count = 0;
    for (std::size_t i = 0; i < e.nc && i < e.types.size(); ++i) {
      count += e.types[i] == type ? 1 : 0;
    }
    if (count > 0) {
      if (!pure::hasIntegratedSet(static_cast<std::int32_t>(pure::IntegratedKind::Driver))) {
        return missingValue(s, dsdt, status);
      }
      const std::int32_t last = type == kRunTypes[2] ? e.n : first + count - 1;
      const auto from = static_cast<std::size_t>(first - 1);
      const auto width = static_cast<std::size_t>(last - first + 1);
      pure::XPSVAP(e.types, static_cast<std::int32_t>(pure::IntegratedKind::Driver), first, last, 0,
                   e.t, e.p, 0, e.si.subspan(from, width), e.dsi.subspan(from, width));
    }
    first += count;
  }
  double sw = 0.0, swT = 0.0;
  double sum = 0.0;
  for (std::size_t i = 0; i < e.nc; ++i) sum += e.xs[i] * e.si[i];
  if (e.iw > 0) {
    sum -= e.xw * e.si[static_cast<std::size_t>(e.iw - 1)];
    waterProperty(static_cast<std::int32_t>(pure::WaterProperty::Entropy), 2, e.t, e.p, e.pp, sw,
                  swT);
  }
  s = sum / e.total;
  if (e.f > 0.0) s -= e.f * kGasConstant * e.m;
  if (e.iw > 0) s += sw * e.xw / e.total;
  return 0;
}

std::int32_t entropyDriver(const EntropySide& side, std::int32_t n, double t, double p,
                           std::span<const double> x, double& s, double& dsdt, double& z,
                           std::span<const std::int32_t> types, std::int32_t& status) {
  const services::RoutineTimer timer(side.timingSlot);
  const bool vapour = side.phase == 1;
  const auto nc = static_cast<std::size_t>(n > 0 ? n : 0);
  const std::span<const double> xs = x.first(nc);
  const methods::MethodEntry& entry =
      vapour ? methods::PMCTL1.vapourEntropy : methods::PMCTL1.liquidEntropy;
  const std::int32_t code = entry.code;

  // 1-4. Block, normalisation, the vapour without amount.
  if (!isUserMethod(code) && services::LMCODA(code) == 0) {
    if (vapour) {
      pure::MDLOD4();
    } else {
      pure::MDLOD5();
    }
  }
  const std::span<double> y = reals(kEntropyY, nc);
  const std::span<std::int32_t> active = integers(kEntropyY, nc);
  const Normalised norm = normalise(xs, y, active, p);
  storeFlash(side.composition, y, side.routine);
  const double total = norm.total;
  const double f = norm.fraction;
  const std::int32_t iw = norm.water;
  const double pp = f * p;
  if (vapour && total < kPresent) {
    s = dsdt = services::DMISS;
    return 0;
  }

  // 5. User-added methods.
  if (isUserMethod(code)) {
    std::int32_t flag = 0;
    double z2 = z, z1 = 0.0;
    UKHSDR(code, side.userSlot, static_cast<std::int32_t>(UserRequest::Entropy), side.phase, n, xs,
           xs, xs, t, p, 0, s, dsdt, 0.0, 0.0, flag, z2, z1, 0.0);
    if (flag == 1) return 0;
  }

  // 6. A liquid without non-water part.
  if (!vapour && services::RELCMP(f, 0.0) == 0) {
    s = dsdt = 0.0;
    return 0;
  }
  dsdt = 0.0;
  const double m = total > 0.0 ? mixing(xs, total) : 0.0;
  const std::span<double> si = reals(kIdeal, nc), dsi = reals(kIdealSlope, nc);
  const double xw = iw > 0 ? xs[static_cast<std::size_t>(iw - 1)] : 0.0;
  const EntropyState e{n, nc, t, p, xs, types, total, f, pp, m, iw, xw, si, dsi};
  for (std::size_t i = 0; i < nc; ++i) si[i] = dsi[i] = 0.0;
  double sw = 0.0, swT = 0.0;

  // 7. The correlation evaluation.
  if (entry.option != kFullOption) {
    return vapour ? vapourCorrelation(e, s, dsdt, status) : liquidCorrelation(e, s, dsdt, status);
  }

  // 8. The ideal part.
  if (!pure::hasIntegratedSet(static_cast<std::int32_t>(pure::IntegratedKind::IdealGas))) {
    return missingValue(s, dsdt, status);
  }
  pure::XPSVAP(types, static_cast<std::int32_t>(pure::IntegratedKind::IdealGas), 1, n, 0, t, p, 0,
               si, dsi);
  double sum = 0.0;
  for (std::size_t i = 0; i < nc; ++i) sum += xs[i] * si[i];
  if (iw > 0) {
    sum -= xw * si[static_cast<std::size_t>(iw - 1)];
    waterProperty(static_cast<std::int32_t>(pure::WaterProperty::Entropy), side.phase, t, p, pp, sw,
                  swT);
  }
  const double ideal = sum / total;

  // 9. The departure of the non-water part.
  double d = 0.0;
  if (f > 0.0) {
    ResidualCall call;
    call.code = code;
    call.phase = side.phase;
    call.level = 2;
    call.entropy = true;
    call.nc = n;
    call.t = t;
    call.p = vapour ? pp : p;
    call.totalP = p;
    call.y = y;
    call.active = active;
    call.routine = side.routine;
    Residual r;
    if (drivers::residual(call, r)) {
      // The method gave no usable departure: the phase has no entropy.
      if (r.failed) return missingValue(s, dsdt, status);
      d = r.sr;
      if (r.hasZ) z = r.z;
    }
  }

  // 10. Combination.
  s = ideal;
  if (f > 0.0) s += kGasConstant * f * (d - m);
  if (iw > 0) s += sw * xw / total;
  return 0;
}

}  // namespace

std::int32_t SVAPDR(std::int32_t n, double t, double p, std::span<const double> x, double& s,
                    double& dsdt, double& z, std::int32_t /*opt8*/, std::int32_t& status) {
  return entropyDriver(kVapourEntropy, n, t, p, x, s, dsdt, z, {}, status);
}

std::int32_t SLIQDR(std::int32_t n, double t, double p, std::span<const double> x, double& s,
                    double& dsdt, double& z, std::int32_t /*opt8*/,
                    std::span<const std::int32_t> types, std::int32_t& status) {
  return entropyDriver(kLiquidEntropy, n, t, p, x, s, dsdt, z, types, status);
}

void LNFGMT(std::int32_t n, std::int32_t phase, double t, double pp, std::span<const double> y,
            double& d, std::span<const double> block, std::int32_t code) {
  double omega = 0.0, pr = 0.0, tr = 0.0, h = 0.0, dh = 0.0;
  std::int32_t status = 0;
  pure::MTHDSP(phase, n, code, block, y, t, pp, omega, pr, tr, h, dh, status);
  double lnphi = 0.0;
  d = 0.0;
  pure::LNFCOR(lnphi, h, d, omega, phase, pr, tr);
  d -= std::log(pp / pure::kReferencePressure);
}

}  // namespace phase
