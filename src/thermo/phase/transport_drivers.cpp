// The transport methods of the vapour and liquid conductivity, vapour viscosity and surface
// tension (TRCNDV, TRVISV, TRCNDL, TRSURF), each dispatching on the method code of the
// current set, and the per-component sample route of methods 770-774 (TRCMPR).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "methods/methods.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "thermo/phase/cs_transport.hpp"
#include "thermo/phase/transport.hpp"
#include "thermo/phase/transport_internal.hpp"
#include "thermo/phase/user_methods.hpp"
#include "thermo/pure/correlations.hpp"
#include "thermo/pure/liquid_density.hpp"
#include "thermo/pure/method_coefficient_blocks.hpp"

namespace phase {
namespace {

using storage::CORSTO;
using transport::ComponentReal;
using transport::constant;
using transport::Scratch;

constexpr double kSmall = 1e-6;

bool isUserTransport(std::int32_t method) {
  return method >= kFirstUserTransport && method <= kLastUserTransport;
}

// Step 1 of method 1: the library values of correlation TYPE for N components, zero when
// the set has no such correlation.
std::span<double> libraryValues(std::int32_t type, std::int32_t n, double t, double p) {
  const auto nc = static_cast<std::size_t>(n);
  const std::span<double> v = transport::scratch(Scratch::Values, nc);
  const std::span<double> d = transport::scratch(Scratch::Derivatives, nc);
  const std::int32_t set = methods::MTSETN(type);
  std::int32_t found = 0;
  pure::XPSETF(type, set, 10, found);
  if (found == 0) {
    std::fill(v.begin(), v.end(), 0.0);
  } else {
    std::fill(d.begin(), d.end(), 0.0);
    pure::XPCALC(type, set, n, 0, 0, 0, t, p, v, d);
  }
  return v;
}

bool needsFill(std::int32_t i, double value) {
  return transport::classCode(i) > transport::kBuiltInClass && value <= 0.0;
}

// Methods 6 and 7: corresponding states; status 1 for a failed evaluation.
void correspondingStates(std::span<const double> x, double t, double p, CsPhase phase,
                         CsProperty property, std::int32_t n, double& result, std::int32_t& ierr) {
  std::int32_t status = 0;
  const auto prop = static_cast<std::int32_t>(property);
  TRCSMN(x, t, p, static_cast<std::int32_t>(phase), prop, status, n, result);
  ierr = status == kCsNotConverged || status == prop ? kTransportFailed : 0;
}

// The per-component values of method 124's block: N reals from block word FIRST + 1 on.
std::span<double> blockValues(Scratch which, std::int32_t first, std::int32_t n) {
  const std::span<double> v = transport::scratch(which, static_cast<std::size_t>(n));
  for (std::int32_t i = 1; i <= n; ++i) {
    v[static_cast<std::size_t>(i - 1)] = CORSTO.real(methods::LDSTAT.realSector1 + first + i);
  }
  return v;
}

std::span<double> molarMasses(std::int32_t n) {
  const std::span<double> m = transport::scratch(Scratch::Work4, static_cast<std::size_t>(n));
  for (std::int32_t i = 1; i <= n; ++i) {
    m[static_cast<std::size_t>(i - 1)] = constant(ComponentReal::MolecularWeight, i);
  }
  return m;
}

// The block is held and has LAST real words at least.
bool blockHolds(std::int32_t last) {
  const methods::LoadedBlock& b = methods::LDSTAT;
  return b.address > 0 && b.address != services::NODISK && b.realLength1 >= last;
}

// The Watson factor (1.8 Tb)^(1/3) / d of component I.
double watson(std::int32_t i) {
  return std::pow(1.8 * constant(ComponentReal::NormalBoilingPoint, i), transport::kSingleThird) /
         constant(ComponentReal::StandardLiquidDensity, i);
}

// What every sample routine returns: the pair (hydrocarbon, phase) by phase and property.
void sample(std::int32_t iprop, bool liquid, TransportParts& parts, std::int32_t& ierr) {
  ierr = 0;
  const auto put = [&](float hc, float mix) {
    parts.hydrocarbon = hc;
    parts.mixture = mix;
  };
  if (!liquid) {
    if (iprop == 1) put(0.12345F, 1.23456F);
    if (iprop == 2) put(2.34567F, 3.45678F);
    return;
  }
  if (iprop == 1) put(4.56789F, 5.6789F);
  if (iprop == 2) put(6.78901F, 7.89012F);
  if (iprop == 3) put(8.90123F, 9.01234F);
}

// ---------------------------------------------------------------------------------------
// The methods of each property
// ---------------------------------------------------------------------------------------

// The state and phase a transport method evaluates.
struct TransportCall {
  double t = 0.0;             // K
  double p = 0.0;             // kPa (the hydrocarbon partial pressure for the vapour)
  std::span<const double> x;  // the phase's water-free composition
  std::span<const double> y;  // the vapour beside the liquid (surface tension only)
  std::int32_t n = 0;         // the driver's component count
};

using MethodRoutine = void (*)(const TransportCall& c, double& result, std::int32_t& ierr);

void vapourConductivityLibrary(const TransportCall& c, double& result, std::int32_t& /*ierr*/) {
  const std::span<double> k = libraryValues(1121, c.n, c.t, c.p);
  double top = 0.0, bottom = 0.0;
  for (std::int32_t i = 1; i <= c.n; ++i) {
    double& ki = k[static_cast<std::size_t>(i - 1)];
    const double m = constant(ComponentReal::MolecularWeight, i);
    if (needsFill(i, ki)) {
      const double tc = constant(ComponentReal::CriticalTemperature, i);
      const double pc = constant(ComponentReal::CriticalPressure, i);
      ki = TRCVC1(c.t, m, tc, pc, constant(ComponentReal::CriticalVolume, i),
                  TRVGC1(tc, pc, c.t, c.p));
    }
    const double w = c.x[static_cast<std::size_t>(i - 1)] * std::pow(m, transport::kSingleThird);
    top += w * ki;
    bottom += w;
  }
  result = bottom != 0.0 ? top / bottom : 0.0;
}

void vapourConductivityMixture(const TransportCall& c, double& result, std::int32_t& ierr) {
  result = TRCVMX(c.t, c.p, c.x, ierr);
}

void vapourConductivityStates(const TransportCall& c, double& result, std::int32_t& ierr) {
  correspondingStates(c.x, c.t, c.p, CsPhase::Vapour, CsProperty::ThermalConductivity, c.n, result,
                      ierr);
}

void vapourViscosityLibrary(const TransportCall& c, double& result, std::int32_t& /*ierr*/) {
  const std::span<double> mu = libraryValues(1122, c.n, c.t, c.p);
  double top = 0.0, bottom = 0.0;
  for (std::int32_t i = 1; i <= c.n; ++i) {
    double& v = mu[static_cast<std::size_t>(i - 1)];
    const double m = constant(ComponentReal::MolecularWeight, i);
    if (needsFill(i, v)) {
      const double tc = constant(ComponentReal::CriticalTemperature, i);
      const double pc = constant(ComponentReal::CriticalPressure, i);
      v = TRVVC1(c.t, tc, pc, constant(ComponentReal::CriticalVolume, i), m,
                 TRVGC1(tc, pc, c.t, c.p));
    }
    const double w = c.x[static_cast<std::size_t>(i - 1)] * std::sqrt(m);
    top += w * v;
    bottom += w;
  }
  result = bottom != 0.0 ? top / bottom : 0.0;
}

void vapourViscosityMixture(const TransportCall& c, double& result, std::int32_t& ierr) {
  result = TRVVMX(c.t, c.p, c.x, ierr);
}

void vapourViscosityStates(const TransportCall& c, double& result, std::int32_t& ierr) {
  correspondingStates(c.x, c.t, c.p, CsPhase::Vapour, CsProperty::Viscosity, c.n, result, ierr);
}

// Method 124: the density from the equation of state, then the dense-gas viscosity of the
// block's critical constants.
void vapourViscosityEquationOfState(const TransportCall& c, double& result, std::int32_t& ierr) {
  const std::int32_t n = c.n;
  double rho = 0.0;
  TRCORS(n, c.t, c.p, c.x, rho, ierr);
  pure::MDLOD9();
  if (transport::liquidCount() != n) {
    ierr = kMethodNotAvailable;
    return;
  }
  const std::int32_t np = std::max(1, n * (n - 1) / 2);
  const std::int32_t a = 5 * n + 2;
  const std::int32_t b = a + 3 * np + 2 * n;
  if (!blockHolds(b + 3 * n) || rho < services::RMISS) {
    ierr = kTransportFailed;
    return;
  }
  const std::span<double> tc = blockValues(Scratch::Work1, a, n);
  const std::span<double> pc = blockValues(Scratch::Work2, b, n);
  const std::span<double> vc = blockValues(Scratch::Work3, b + 2 * n, n);
  result = TRJSTV(n, tc, pc, vc, molarMasses(n), rho, c.x, c.t, ierr);
}

void liquidConductivityLibrary(const TransportCall& c, double& result, std::int32_t& /*ierr*/) {
  const std::span<double> k = libraryValues(1221, c.n, c.t, c.p);
  double mass = 0.0;
  for (std::int32_t i = 1; i <= c.n; ++i) {
    double& ki = k[static_cast<std::size_t>(i - 1)];
    if (needsFill(i, ki)) {
      ki = TRCLC1(c.t, c.p, constant(ComponentReal::NormalBoilingPoint, i),
                  constant(ComponentReal::CriticalTemperature, i),
                  constant(ComponentReal::CriticalPressure, i),
                  constant(ComponentReal::MolecularWeight, i));
    }
    mass += c.x[static_cast<std::size_t>(i - 1)] * constant(ComponentReal::MolecularWeight, i);
  }
  if (mass <= 0.0) return;
  double s = 0.0;
  for (std::int32_t i = 1; i <= c.n; ++i) {
    const double ki = k[static_cast<std::size_t>(i - 1)];
    const double w =
        c.x[static_cast<std::size_t>(i - 1)] * constant(ComponentReal::MolecularWeight, i) / mass;
    if (ki > kSmall && w > kSmall) s += w / (ki * ki);
  }
  result = s > 0.0 ? std::sqrt(1.0 / s) : 0.0;
}

void liquidConductivityMixture(const TransportCall& c, double& result, std::int32_t& ierr) {
  result = TRCLMX(c.t, c.p, c.x, ierr);
}

void liquidConductivityStates(const TransportCall& c, double& result, std::int32_t& ierr) {
  correspondingStates(c.x, c.t, c.p, CsPhase::Liquid, CsProperty::ThermalConductivity, c.n, result,
                      ierr);
}

// The library values over the liquid-side count, mixed over the vapour-side count.
void surfaceTensionLibrary(const TransportCall& c, double& result, std::int32_t& /*ierr*/) {
  const std::int32_t nv = transport::vapourCount();
  const std::span<double> s = libraryValues(1223, c.n, c.t, c.p);
  for (std::int32_t i = 1; i <= nv; ++i) {
    double& si = s[static_cast<std::size_t>(i - 1)];
    if (needsFill(i, si)) {
      si = TRCOR1(c.t, constant(ComponentReal::CriticalTemperature, i), watson(i));
    }
    result += c.x[static_cast<std::size_t>(i - 1)] * si;
  }
}

void surfaceTensionMixture(const TransportCall& c, double& result, std::int32_t& ierr) {
  result = TRSTB1(c.t, c.p, c.x, ierr);
}

// Method 124: both densities from the equation of state, then the parachor mixture of the
// block's constants; the block keeps the parachor estimates.
void surfaceTensionEquationOfState(const TransportCall& c, double& result, std::int32_t& ierr) {
  const std::int32_t nl = c.n;
  const std::int32_t nv = transport::vapourCount();
  double rhoL = 0.0;
  std::int32_t status = 0;
  pure::DNLIQ(nv, c.t, c.p, c.x, rhoL, status);
  double rhoV = 0.0;
  TRCORS(nv, c.t, c.p, c.y, rhoV, ierr);
  pure::MDLOD8();
  const std::int32_t np = std::max(1, nv * (nv - 1) / 2);
  const std::int32_t a = 5 * nv + 2;
  const std::int32_t b = a + 3 * np + 4 * nv;
  const std::int32_t e = b + 2 * nv;
  const std::int32_t last = std::max({a + nl, b + nl, e + nl, e + nv + 1});
  if (!blockHolds(last) || !(rhoL > 0.0) || rhoV < services::RMISS) {
    ierr = kTransportFailed;
    return;
  }
  const std::span<double> tc = blockValues(Scratch::Work1, a, nl);
  const std::span<double> vc = blockValues(Scratch::Work2, b, nl);
  const std::span<double> para = blockValues(Scratch::Work3, e, nl);
  const std::int32_t expoWord = methods::LDSTAT.realSector1 + e + nv + 1;
  double expo = CORSTO.real(expoWord);
  result = TRSTMX(nl, nv, tc, vc, molarMasses(nl), rhoL, rhoV, c.x, c.y, para, expo, ierr);
  // The estimates stay in the core copy of the block.
  for (std::int32_t i = 1; i <= nl; ++i) {
    CORSTO.setReal(methods::LDSTAT.realSector1 + e + i, para[static_cast<std::size_t>(i - 1)]);
  }
  CORSTO.setReal(expoWord, expo);
}

// ---------------------------------------------------------------------------------------
// The table: method code and property to routine
// ---------------------------------------------------------------------------------------

struct MethodRoute {
  TransportMethod method;
  TransportProperty property;
  MethodRoutine routine;
};

using enum TransportMethod;
using enum TransportProperty;

constexpr std::array kRoutes{
    MethodRoute{Library, VapourConductivity, &vapourConductivityLibrary},
    MethodRoute{BuiltIn, VapourConductivity, &vapourConductivityMixture},
    MethodRoute{CorrespondingStates, VapourConductivity, &vapourConductivityStates},
    MethodRoute{CorrespondingStates2, VapourConductivity, &vapourConductivityStates},
    MethodRoute{Library, VapourViscosity, &vapourViscosityLibrary},
    MethodRoute{BuiltIn, VapourViscosity, &vapourViscosityMixture},
    MethodRoute{CorrespondingStates, VapourViscosity, &vapourViscosityStates},
    MethodRoute{CorrespondingStates2, VapourViscosity, &vapourViscosityStates},
    MethodRoute{EquationOfState, VapourViscosity, &vapourViscosityEquationOfState},
    MethodRoute{Library, LiquidConductivity, &liquidConductivityLibrary},
    MethodRoute{BuiltIn, LiquidConductivity, &liquidConductivityMixture},
    MethodRoute{CorrespondingStates, LiquidConductivity, &liquidConductivityStates},
    MethodRoute{CorrespondingStates2, LiquidConductivity, &liquidConductivityStates},
    MethodRoute{Library, SurfaceTension, &surfaceTensionLibrary},
    MethodRoute{BuiltIn, SurfaceTension, &surfaceTensionMixture},
    MethodRoute{EquationOfState, SurfaceTension, &surfaceTensionEquationOfState},
};

// The user-added methods' arguments towards TRUSER by property: the user-data slot, the
// property number (1 conductivity, 2 viscosity, 3 surface tension) and the phase (1 vapour,
// 2 liquid).
struct UserRoute {
  TransportProperty property;
  std::int32_t slot;
  std::int32_t number;
  std::int32_t phase;
};
constexpr std::array kUserRoutes{
    UserRoute{VapourConductivity, 15, 1, 1},
    UserRoute{VapourViscosity, 13, 2, 1},
    UserRoute{LiquidConductivity, 14, 1, 2},
    UserRoute{SurfaceTension, 16, 3, 2},
};

// Evaluates PROPERTY by METHOD: the routine of the table, a user-added method, or status 2
// for a method the property does not have. RESULT and IERR are 0 at entry.
void evaluate(TransportProperty property, std::int32_t method, const TransportCall& c,
              double& result, std::int32_t& ierr) {
  ierr = 0;
  result = 0.0;
  for (const MethodRoute& r : kRoutes) {
    if (r.property == property && static_cast<std::int32_t>(r.method) == method) {
      r.routine(c, result, ierr);
      return;
    }
  }
  if (isUserTransport(method)) {
    for (const UserRoute& u : kUserRoutes) {
      if (u.property == property) {
        TRUSER(method, u.slot, u.number, u.phase, c.n, c.x, c.t, c.p, result);
        return;
      }
    }
  }
  ierr = kMethodNotAvailable;
}

// The five sample routines of methods 770 to 774, identical by design.
void SMP770(std::int32_t iprop, bool liquid, TransportParts& parts, std::int32_t& ierr) {
  sample(iprop, liquid, parts, ierr);
}
void SMP771(std::int32_t iprop, bool liquid, TransportParts& parts, std::int32_t& ierr) {
  sample(iprop, liquid, parts, ierr);
}
void SMP772(std::int32_t iprop, bool liquid, TransportParts& parts, std::int32_t& ierr) {
  sample(iprop, liquid, parts, ierr);
}
void SMP773(std::int32_t iprop, bool liquid, TransportParts& parts, std::int32_t& ierr) {
  sample(iprop, liquid, parts, ierr);
}
void SMP774(std::int32_t iprop, bool liquid, TransportParts& parts, std::int32_t& ierr) {
  sample(iprop, liquid, parts, ierr);
}

// The mixing step of the per-component route: the sample routine of METHOD (770 to 774; any
// other method leaves PARTS and a status of 0). The samples read neither the compositions
// nor the liquid's hydrocarbon and water shares, so none are formed for them.
void TRCMIX(std::int32_t iprop, bool liquid, std::int32_t method, TransportParts& parts,
            std::int32_t& ierr) {
  using Sample = void (*)(std::int32_t, bool, TransportParts&, std::int32_t&);
  constexpr std::array<Sample, 5> kSamples{SMP770, SMP771, SMP772, SMP773, SMP774};
  ierr = 0;
  const std::int32_t k = method - static_cast<std::int32_t>(TransportMethod::FirstSample);
  if (k >= 0 && k < static_cast<std::int32_t>(kSamples.size())) {
    kSamples[static_cast<std::size_t>(k)](iprop, liquid, parts, ierr);
  }
}

}  // namespace

void TRCNDV(double t, double p, std::span<const double> y, double& result, std::int32_t method,
            std::int32_t& ierr) {
  evaluate(TransportProperty::VapourConductivity, method,
           {.t = t, .p = p, .x = y, .y = {}, .n = transport::vapourCount()}, result, ierr);
}

void TRVISV(double t, double p, std::span<const double> y, double& result, std::int32_t method,
            std::int32_t& ierr) {
  evaluate(TransportProperty::VapourViscosity, method,
           {.t = t, .p = p, .x = y, .y = {}, .n = transport::vapourCount()}, result, ierr);
}

void TRCNDL(double t, double p, std::span<const double> x, double& result, std::int32_t method,
            std::int32_t& ierr) {
  evaluate(TransportProperty::LiquidConductivity, method,
           {.t = t, .p = p, .x = x, .y = {}, .n = transport::liquidCount()}, result, ierr);
}

void TRSURF(double t, double p, std::span<const double> x, std::span<const double> y,
            double& result, std::int32_t method, std::int32_t& ierr) {
  evaluate(TransportProperty::SurfaceTension, method,
           {.t = t, .p = p, .x = x, .y = y, .n = transport::liquidCount()}, result, ierr);
}

void TRCMPR(std::int32_t kprop, std::int32_t /*iwat*/, std::int32_t /*n*/, std::int32_t method,
            double /*t*/, double /*p*/, const PhaseAmounts& /*phase*/, TransportParts& parts,
            std::int32_t& ierr) {
  // 1. Property number and phase of the code.
  std::int32_t iprop = 1;
  bool liquid = false;
  switch (static_cast<TransportProperty>(kprop)) {
    case TransportProperty::LiquidViscosity:
      liquid = true;
      break;
    case TransportProperty::LiquidConductivity:
      iprop = 2;
      liquid = true;
      break;
    case TransportProperty::SurfaceTension:
      iprop = 3;
      liquid = true;
      break;
    case TransportProperty::VapourConductivity:
      iprop = 2;
      break;
    default:
      break;
  }
  // 2. The sample routine of the code.
  TRCMIX(iprop, liquid, method, parts, ierr);
  // 3. The statuses of the route.
  if (ierr == 1) services::MSGOUT(kMessageSampleNote);
  if (ierr == 2) services::MSGOUT(kMessageSampleWarning);
  if (ierr == 3) {
    services::MSGOUT(kMessageSampleStop);
    services::ABTRPT(" ", " ", " ", " ");
  }
}

}  // namespace phase
