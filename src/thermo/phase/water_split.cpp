// The water split of a phase composition (WTSPLT, WTSPL2), the temperature fits of liquid
// water and steam, and PHTRNS: one transport property of a phase as the blend of its
// hydrocarbon part (the method of the current set) and its water part (the fits).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "methods/methods.hpp"
#include "services/services.hpp"
#include "thermo/phase/transport.hpp"
#include "thermo/phase/transport_internal.hpp"

namespace phase {
namespace {

using transport::ComponentReal;
using transport::constant;

// Water-fraction thresholds of the split.
constexpr double kNoWater = 1e-10;
// As the upper limit of a mixed phase it keeps 1 - w at about 5e-7 or more, so the division by 1 -
// w in WTSPLT stays finite.
constexpr double kSplitAllWater = 0.9999995;
// A hydrocarbon part below this share of the total counts as none.
constexpr double kNoHydrocarbon = 1e-6;

// Range of the fits, K.
constexpr double kFitLow = 223.2;
constexpr double kLiquidHigh = 621.4;
constexpr double kSteamHigh = 1273.0;
constexpr double kCelsiusZero = 273.15;

constexpr std::size_t kTimingSlotPHTRNS = 36;

bool isSample(std::int32_t method) {
  return method >= static_cast<std::int32_t>(TransportMethod::FirstSample) &&
         method <= static_cast<std::int32_t>(TransportMethod::LastSample);
}

// Limits T before the shift, so each fit is held constant beyond its range: with the liquid limit,
// 700 K gives 348.25 and 200 K gives -49.95.
double celsius(double t, double high) { return std::clamp(t, kFitLow, high) - kCelsiusZero; }

// The water fit of property KPROP at T; false for a code not among the five.
bool waterFit(std::int32_t kprop, double t, double& value) {
  // An unknown code leaves value untouched. PHTRNS ignores the result because it has already
  // turned such codes away.
  switch (static_cast<TransportProperty>(kprop)) {
    case TransportProperty::VapourConductivity:
      value = TRPOL4(t);
      return true;
    case TransportProperty::VapourViscosity:
      value = TRPOL3(t);
      return true;
    case TransportProperty::LiquidConductivity:
      value = TRPOL2(t);
      return true;
    case TransportProperty::LiquidViscosity:
      value = TREXP1(t);
      return true;
    case TransportProperty::SurfaceTension:
      value = TRPOL1(t);
      return true;
  }
  return false;
}

// KPROP is one of the five property codes.
bool isTransportProperty(std::int32_t kprop) {
  switch (static_cast<TransportProperty>(kprop)) {
    case TransportProperty::VapourConductivity:
    case TransportProperty::VapourViscosity:
    case TransportProperty::LiquidConductivity:
    case TransportProperty::LiquidViscosity:
    case TransportProperty::SurfaceTension:
      return true;
  }
  return false;
}

// Sum of x M over N components of a composition.
double molarMass(std::span<const double> x, std::int32_t n) {
  double m = 0.0;
  for (std::int32_t i = 1; i <= n; ++i) {
    m += x[static_cast<std::size_t>(i - 1)] * constant(ComponentReal::MolecularWeight, i);
  }
  return m;
}

// The liquid viscosity of the hydrocarbon part with the emulsion preparation of methods
// 147-152 around PMDISP.
void liquidViscosity(std::int32_t isplit, std::int32_t& iwat, std::int32_t method, double t,
                     double p, PhaseAmounts& ph, double& f, std::int32_t& flag, double& vhc,
                     std::int32_t& ierr) {
  // These defaults cover every path; the factor f and the flag later tell PHTRNS how to form the
  // emulsion viscosity from vhc.
  f = 0.0;
  flag = 0;
  if (!isEmulsionMethod(method)) {
    PMDISP(t, p, ph.xlhc, ph.xl, f, flag, vhc, method, iwat, ierr);
    return;
  }
  const std::int32_t n = transport::liquidCount();
  const auto at = [](std::int32_t i) { return static_cast<std::size_t>(i - 1); };
  // With water = 0 no index matches, so the sum runs over all components.
  const auto othersSum = [&](std::int32_t water) {
    double s = 0.0;
    for (std::int32_t i = 1; i <= n; ++i) {
      if (i != water) s += ph.xl[at(i)];
    }
    return s;
  };
  // The scaling is undone by dividing by the liquid amount, and water is addressed by index, so
  // both must be valid before ph.xl is touched.
  const bool scaled = (isplit == static_cast<std::int32_t>(WaterSplit::Mixed) ||
                       isplit == static_cast<std::int32_t>(WaterSplit::BelowThreshold)) &&
                      iwat >= 1 && iwat <= n && ph.liquid > 0.0;
  if (scaled) {
    // The liquid with its free water: the phase fractions scaled by the liquid amount, the
    // rest water.
    for (std::int32_t i = 1; i <= n; ++i) ph.xl[at(i)] *= ph.liquid;
    // Water takes the remainder, which joins dissolved and free water. With a liquid amount of 0.8
    // and fractions 0.9 and 0.1 (water), the scaled values are 0.72 and 0.28.
    ph.xl[at(iwat)] = 1.0 - othersSum(iwat);
    PMDISP(t, p, ph.xlhc, ph.xl, f, flag, vhc, method, iwat, ierr);
    for (std::int32_t i = 1; i <= n; ++i) ph.xl[at(i)] /= ph.liquid;
    // Water cannot be restored by division, since 0.28 / 0.8 is 0.35; the remainder 1 - 0.9 gives
    // back 0.1. This holds for fractions that sum to one.
    ph.xl[at(iwat)] = 1.0 - othersSum(iwat);
    return;
  }
  if (isplit != static_cast<std::int32_t>(WaterSplit::NoWaterComponent)) {
    PMDISP(t, p, ph.xlhc, ph.xl, f, flag, vhc, method, iwat, ierr);
    return;
  }
  // No water component in the set: the component with water's library number serves.
  std::int32_t water = 0;
  for (std::int32_t i = 1; i <= n && water == 0; ++i) {
    if (transport::libraryNumber(i) == transport::kWaterLibraryNumber) water = i;
  }
  // Share of the liquid that is not water. For fractions 0.5, 0.3 and 0.2 (water) it is 0.8, and a
  // hydrocarbon composition with the same entries becomes 0.625, 0.375 and 0.
  const double s = othersSum(water);
  if (s > 0.0) {
    for (std::int32_t i = 1; i <= n; ++i) ph.xlhc[at(i)] /= s;
    if (water > 0) ph.xlhc[at(water)] = 0.0;
    // PMDISP gets the index found by library number; the caller's value 0 is put back below,
    // because the set itself has no water component.
    iwat = water;
    PMDISP(t, p, ph.xlhc, ph.xl, f, flag, vhc, method, iwat, ierr);
  } else {
    // Nothing but water is left to work on. The nonzero flag makes PHTRNS take the water viscosity
    // from TREXP1.
    vhc = 0.0;
    f = 1.0;
    flag = 1;
  }
  iwat = 0;
  // Undoes the rescaling, so later users of the phase see the full liquid composition again.
  std::copy_n(ph.xl.begin(), n, ph.xlhc.begin());
}

}  // namespace

// Cubic in degrees Celsius in nested form; at 25 C it gives about 0.0717.
double TRPOL1(double t) {
  const double c = celsius(t, kLiquidHigh);
  return ((7.93e-10 * c - 5.512e-7) * c - 1.0699e-4) * c + 0.074705;
}

double TREXP1(double t) {
  // This fit works in kelvin. The lower limit keeps tk well above 140.174, where the exponent has
  // its pole; at 298.15 K the result is about 8.90e-4.
  const double tk = std::clamp(t, kFitLow, kLiquidHigh);
  return 0.001 * std::exp(568.699 / (tk - 140.174) - 3.7123 - 1.34715e-5 * tk);
}

double TRPOL2(double t) {
  const double c = celsius(t, kLiquidHigh);
  return ((1.25821e-10 * c - 5.90946e-6) * c + 0.00164802) * c + 0.573048;
}

double TRPOL3(double t) {
  const double c = celsius(t, kSteamHigh);
  // The factor 0.001 applies to the whole cubic; at 100 C the result is about 1.21e-5.
  return 0.001 * (((-7.20556e-12 * c + 7.19729e-9) * c + 3.93433e-5) * c + 0.00811504);
}

double TRPOL4(double t) {
  const double c = celsius(t, kSteamHigh);
  return ((-4.96624e-11 * c + 1.11563e-7) * c + 5.49592e-5) * c + 0.0182136;
}

// Splits a composition into water and a water-free remainder rescaled to sum to one, and divides
// the flow in the same ratio. With nrmopt 0 the fractions are taken to sum to one already;
// otherwise they are divided by their sum.
void WTSPLT(std::int32_t iwat, std::int32_t nrmopt, std::span<const double> x, double flow,
            std::span<double> xhc, double& hcflow, double& wflow, std::int32_t& isplit,
            std::int32_t n) {
  const auto nc = static_cast<std::size_t>(std::max(n, 0));
  double s = 1.0;
  if (nrmopt != 0) {
    s = 0.0;
    for (std::size_t i = 0; i < nc; ++i) s += x[i];
  }
  if (s <= 0.0) {
    hcflow = wflow = 0.0;
    isplit = static_cast<std::int32_t>(WaterSplit::NoFlow);
    std::fill_n(xhc.begin(), nc, 0.0);
    return;
  }
  // Without a valid water index the whole flow counts as hydrocarbon and xhc keeps every
  // component, including one that may be water under another index.
  if (iwat < 1 || iwat > n) {
    isplit = static_cast<std::int32_t>(WaterSplit::NoWaterComponent);
    hcflow = flow;
    wflow = 0.0;
    for (std::size_t i = 0; i < nc; ++i) xhc[i] = x[i] / s;
    return;
  }
  const double w = x[static_cast<std::size_t>(iwat - 1)] / s;
  double f = 0.0;
  if (w < kNoWater) {
    isplit = static_cast<std::int32_t>(WaterSplit::BelowThreshold);
    f = 1.0 / s;
    hcflow = flow;
    wflow = 0.0;
  } else if (w <= kSplitAllWater) {
    isplit = static_cast<std::int32_t>(WaterSplit::Mixed);
    // Combines normalisation and removal of water. For x = 3, 1 and 4 (water) with a flow of 10, s
    // is 8 and w is 0.5, so f is 0.25, xhc is 0.75, 0.25 and 0, and both flows are 5.
    f = 1.0 / (s * (1.0 - w));
    hcflow = (1.0 - w) * flow;
    wflow = w * flow;
  } else {
    // f stays 0 here, so the loop below clears the whole hydrocarbon composition.
    isplit = static_cast<std::int32_t>(WaterSplit::AllWater);
    hcflow = 0.0;
    wflow = flow;
  }
  for (std::size_t i = 0; i < nc; ++i) xhc[i] = f * x[i];
  xhc[static_cast<std::size_t>(iwat - 1)] = 0.0;
}

// Runs WTSPLT on the phase, then adds the free water fwat to the water flow and classifies the
// split again. The hydrocarbon composition needs no new scaling, because it is free of water
// already.
void WTSPL2(std::int32_t iwat, std::int32_t nrmopt, std::span<const double> x, double flow,
            double fwat, std::span<double> xhc, double& hcflow, double& wflow, std::int32_t& isplit,
            std::int32_t n) {
  WTSPLT(iwat, nrmopt, x, flow, xhc, hcflow, wflow, isplit, n);
  if (iwat < 1 || fwat <= 0.0) return;
  wflow += fwat;
  // A phase without flow turns into pure water; WTSPLT has already cleared the hydrocarbon flow
  // and composition.
  if (isplit == static_cast<std::int32_t>(WaterSplit::NoFlow)) {
    isplit = static_cast<std::int32_t>(WaterSplit::AllWater);
    return;
  }
  if (isplit == static_cast<std::int32_t>(WaterSplit::AllWater)) return;
  const double total = wflow + hcflow;
  // The thresholds are tested as products, so no division by a flow is needed. A hydrocarbon flow
  // of 5 with water 5 and fwat 2 gives 7 against 0.9999995 * 12 and stays mixed.
  if (kSplitAllWater * total < wflow) {
    wflow = total;
    hcflow = 0.0;
    std::fill_n(xhc.begin(), std::max(n, 0), 0.0);
    isplit = static_cast<std::int32_t>(WaterSplit::AllWater);
  } else if (wflow < kNoWater * hcflow) {
    wflow = 0.0;
    isplit = static_cast<std::int32_t>(WaterSplit::BelowThreshold);
  } else {
    isplit = static_cast<std::int32_t>(WaterSplit::Mixed);
  }
}

// Computes the hydrocarbon value by the chosen method and the water value by a fit, then blends
// them by a rule that depends on the property. The split code must come from WTSPLT or WTSPL2 for
// the same phase, as it decides which parts exist.
void PHTRNS(std::int32_t kprop, std::int32_t isplit, std::int32_t& iwat, std::int32_t method,
            double t, double p, PhaseAmounts& ph, TransportParts& parts, std::int32_t& ierr) {
  // 1. Timing, status, the hydrocarbon amount and partial pressure.
  const services::RoutineTimer timer(kTimingSlotPHTRNS);
  ierr = 0;
  const double hc = ph.total - ph.water;
  // Partial pressure of the hydrocarbon part, used by the two vapour properties only: with a total
  // of 10, water 2 and p = 5 it is 4. An empty phase keeps p and avoids a division by zero.
  const double php = ph.total > 0.0 ? p * hc / ph.total : p;
  parts.hydrocarbon = 0.0;

  // 2. The per-component sample route takes the phase as it is.
  if (isSample(method)) {
    TRCMPR(kprop, iwat, transport::vapourCount(), method, t, p, ph, parts, ierr);
    return;
  }

  // 3. The hydrocarbon part.
  const auto prop = static_cast<TransportProperty>(kprop);
  double f = 0.0;
  std::int32_t flag = 0;
  const bool emulsion = prop == TransportProperty::LiquidViscosity && isEmulsionMethod(method);
  if (!isTransportProperty(kprop)) {
    parts = {};
    ierr = kTransportFailed;
    return;
  }
  // Relies on the order of the split codes: no flow lies below AllWater, and the codes with a
  // hydrocarbon part lie above it. A negligible hydrocarbon part is skipped and leaves vhc at 0.
  if (isplit > static_cast<std::int32_t>(WaterSplit::AllWater) && hc > kNoHydrocarbon * ph.total) {
    double& vhc = parts.hydrocarbon;
    switch (prop) {
      case TransportProperty::VapourConductivity:
        TRCNDV(t, php, ph.xvhc, vhc, method, ierr);
        break;
      case TransportProperty::VapourViscosity:
        TRVISV(t, php, ph.xvhc, vhc, method, ierr);
        break;
      case TransportProperty::LiquidConductivity:
        TRCNDL(t, p, ph.xlhc, vhc, method, ierr);
        break;
      case TransportProperty::SurfaceTension:
        TRSURF(t, p, ph.xlhc, ph.xvhc, vhc, method, ierr);
        break;
      case TransportProperty::LiquidViscosity:
        liquidViscosity(isplit, iwat, method, t, p, ph, f, flag, vhc, ierr);
        break;
    }
  }

  // 4. and 5. A method not available, or no flow.
  if (ierr == kMethodNotAvailable || isplit < static_cast<std::int32_t>(WaterSplit::AllWater)) {
    parts = {};
    return;
  }

  // 6. No water part.
  if (isplit == static_cast<std::int32_t>(WaterSplit::BelowThreshold) ||
      isplit == static_cast<std::int32_t>(WaterSplit::NoWaterComponent)) {
    if (emulsion && isplit == static_cast<std::int32_t>(WaterSplit::NoWaterComponent)) {
      // Reached after the search by library number in liquidViscosity; a nonzero flag selects the
      // water viscosity instead of the scaled hydrocarbon value.
      parts.mixture = flag == 0 ? f * parts.hydrocarbon : TREXP1(t);
    } else {
      parts.mixture = parts.hydrocarbon;
      parts.water = 0.0;
    }
    return;
  }

  // 7. Water, alone or blended.
  waterFit(kprop, t, parts.water);
  const double vhc = parts.hydrocarbon;
  const double vw = parts.water;
  // Covers the skipped hydrocarbon part as well, and keeps a zero vhc out of the division by its
  // square below.
  if (isplit == static_cast<std::int32_t>(WaterSplit::AllWater) || vhc <= 0.0) {
    parts.mixture = vw;
    return;
  }
  const double h = hc;
  const double w = ph.water;
  const bool vapour =
      prop == TransportProperty::VapourConductivity || prop == TransportProperty::VapourViscosity;
  // Vapour and liquid have separate compositions and component counts, so the mean molar mass must
  // come from the matching pair.
  const double mh = vapour ? molarMass(ph.xvhc, transport::vapourCount())
                           : molarMass(ph.xlhc, transport::liquidCount());
  const double mw = constant(ComponentReal::MolecularWeight, iwat);
  switch (prop) {
    case TransportProperty::VapourConductivity: {
      // Average weighted by moles times the cube root of molar mass; the viscosity case below uses
      // the square root instead.
      const double ah = h * std::pow(mh, transport::kSingleThird);
      const double aw = w * std::pow(mw, transport::kSingleThird);
      parts.mixture = (ah * vhc + aw * vw) / (ah + aw);
      break;
    }
    case TransportProperty::VapourViscosity: {
      const double ah = h * std::sqrt(mh);
      const double aw = w * std::sqrt(mw);
      parts.mixture = (ah * vhc + aw * vw) / (ah + aw);
      break;
    }
    case TransportProperty::LiquidConductivity: {
      const double massH = h * mh;
      const double massW = w * mw;
      // Mass-weighted mean of the inverse squares, which leans to the lower value: equal masses
      // with 0.1 and 0.6 give about 0.14.
      parts.mixture = std::sqrt((massH + massW) / (massH / (vhc * vhc) + massW / (vw * vw)));
      break;
    }
    case TransportProperty::SurfaceTension:
      // Mole-weighted mean. The weights sum to one because h was formed as the total less the
      // water.
      parts.mixture = (h * vhc + w * vw) / ph.total;
      break;
    case TransportProperty::LiquidViscosity:
      if (emulsion) {
        parts.mixture = flag == 0 ? f * vhc : TREXP1(t);
      } else {
        // Cube-root mixing by moles: equal amounts with viscosities 0.008 and 0.001 give a mean
        // root of 0.15 and a mixture value of 0.003375.
        const double mean = (h * std::pow(vhc, transport::kSingleThird) +
                             w * std::pow(vw, transport::kSingleThird)) /
                            ph.total;
        parts.mixture = mean * mean * mean;
      }
      break;
  }
}

}  // namespace phase
