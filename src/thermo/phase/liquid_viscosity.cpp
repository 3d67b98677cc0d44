// PMDISP: the viscosity of the water-free part of a liquid by the liquid-viscosity method of
// the current set, with the emulsion factor of methods 147-152; the water method, the
// kinematic-viscosity method from the inspection-property store, the cube-root mixing of
// the library method, the emulsion tables and the table interpolation.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "methods/methods.hpp"
#include "services/markers.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "thermo/phase/cs_transport.hpp"
#include "thermo/phase/slots.hpp"
#include "thermo/phase/transport.hpp"
#include "thermo/phase/transport_internal.hpp"
#include "thermo/phase/user_methods.hpp"
#include "thermo/pure/correlations.hpp"
#include "thermo/pure/liquid_density.hpp"

namespace phase {

// Turns a liquid-viscosity method code into a viscosity and, for the emulsion codes, a separate
// factor. PMDISP looks the code up in a constant table of routes, runs the base routine on the
// water-free liquid, and then, where the route names an emulsion table, derives the factor from
// the full liquid's water volume fraction. Codes without a route go to the user-method call or end
// as not available. The routines share the scratch arrays and the loaded-block record LDSTAT,
// which TRWKAR must fill or clear before a parameter is read through it.
const std::array<double, kEmulsionPoints> kEmulsionFractions{0.0, 0.1,  0.2, 0.3,  0.4,
                                                             0.5, 0.55, 0.6, 0.65, 0.72};
// The factors are kept in single precision, as the tables were stored.
const std::array<std::array<double, kEmulsionPoints>, 3> kEmulsionFactors{{
    {1.0, transport::single(1.1), 2.0, transport::single(2.95), transport::single(4.1),
     transport::single(6.9), 8.5, transport::single(11.4), 16.0, 26.5},
    {1.0, transport::single(1.1), transport::single(2.05), 3.0, transport::single(4.35),
     transport::single(8.1), 11.0, transport::single(14.9), 22.0, 46.5},
    {1.0, transport::single(1.15), transport::single(2.1), transport::single(3.2),
     transport::single(5.1), transport::single(10.3), 15.5, 24.0, 45.5, 99.0},
}};

namespace {

using storage::CORSTO;
using transport::ComponentReal;
using transport::constant;
using transport::Scratch;

constexpr std::int32_t kLiquidViscosityType = 1222;
constexpr std::int32_t kLiquidViscosityIndex = 12;  // the set's work-length tables
constexpr std::int32_t kUserSlot = 12;
// Equals the last entry of kEmulsionFractions, so with this limit the built-in tables are not read
// beyond their final point.
constexpr double kDefaultInversion = 0.72;
constexpr double kKinematicScale = 1e-6;  // cSt to m2/s

// Water viscosity of method 5: the fit's bounds with their values (cP) and slopes (cP/K).
constexpr double kWaterHigh = 621.436;
constexpr double kWaterHighValue = 0.078948127;
constexpr double kWaterHighSlope = -0.00019491954;
constexpr double kWaterLow = 223.15;
constexpr double kWaterLowValue = 23.049522;
constexpr double kWaterLowSlope = -1.9037311;
constexpr double kViscosityFloor = 1e-10;  // Pa s
constexpr double kLiquidViscosityExponentCap = 60.0;

// Method 1: library values, built-in fill, cube-root mixing.
double library(double t, double p, std::span<const double> xhc) {
  // Zero in the value array means "no library value yet". Without a library set the whole array is
  // zeroed, so the loop below fills every component above the built-in class; components at or
  // below that class keep what they have, and TRKMMX skips them if that is not positive.
  const std::int32_t n = transport::liquidCount();
  const auto nc = static_cast<std::size_t>(n);
  const std::span<double> mu = transport::scratch(Scratch::Values, nc);
  const std::span<double> dmu = transport::scratch(Scratch::Derivatives, nc);
  const std::int32_t set = methods::MTSETN(kLiquidViscosityType);
  std::int32_t found = 0;
  pure::XPSETF(kLiquidViscosityType, set, 10, found);
  if (found == 0) {
    std::fill(mu.begin(), mu.end(), 0.0);
  } else {
    std::fill(dmu.begin(), dmu.end(), 0.0);
    pure::XPCALC(kLiquidViscosityType, set, n, 0, 0, 0, t, p, mu, dmu);
  }
  for (std::int32_t i = 1; i <= n; ++i) {
    double& v = mu[static_cast<std::size_t>(i - 1)];
    if (transport::classCode(i) <= transport::kBuiltInClass || v > 0.0) continue;
    const double tb = constant(ComponentReal::NormalBoilingPoint, i);
    const double tc = constant(ComponentReal::CriticalTemperature, i);
    const double pc = constant(ComponentReal::CriticalPressure, i);
    const double tbr = tb / tc;
    // A boiling-point slope factor for TRLSTV. With tb/tc = 0.6 and pc at 30 atmospheres, ln 30 =
    // 3.401, so alpha = 0.9076 * (1 + 0.6 * 3.401 / 0.4) = 5.54. The boiling point must lie below
    // the critical temperature, since the divisor 1 - tbr reaches zero when they are equal.
    const double alpha = 0.9076 * (1.0 + tbr * std::log(pc / transport::kAtmosphere) / (1.0 - tbr));
    v = TRLSTV(constant(ComponentReal::MolecularWeight, i), tc, pc, t,
               constant(ComponentReal::AcentricFactor, i), tb,
               1000.0 * constant(ComponentReal::StandardLiquidDensity, i), p, alpha);
  }
  return TRKMMX(xhc, mu, n);
}

// Method 124: the liquid density, then the dense-fluid correlation with the block's
// critical constants.
double densityBased(double t, double p, std::span<const double> xhc, std::int32_t& ierr) {
  const std::int32_t nl = transport::liquidCount();
  double rho = 0.0;
  std::int32_t status = 0;
  pure::DNLIQ(nl, t, p, xhc, rho, status);
  // LDSTAT is a single shared record, and the lengths and sectors used below must describe the
  // viscosity block, so the block is loaded after the density call and not before it.
  const bool held = TRWKAR();
  const std::int32_t n = transport::vapourCount();
  // The block offsets are computed from the vapour count while the composition and density follow
  // the liquid count, so the method works only when both counts agree.
  if (nl != n) {
    ierr = kMethodNotAvailable;
    return 0.0;
  }
  const auto nc = static_cast<std::size_t>(n);
  // Offsets into the real part of the block; the pair count is kept at one or more, so a single
  // component still reserves a pair entry. For n = 3: np = 3, a = 17 and c = 32, which puts tc at
  // entries 18-20, pc at 33-35 and vc at 39-41. The length test therefore asks for c + 3n = 41
  // values.
  const std::int32_t np = std::max(1, n * (n - 1) / 2);
  const std::int32_t a = 5 * n + 2;
  const std::int32_t c = a + 3 * np + 2 * n;
  // Written as a negated comparison so that a NaN density is rejected along with zero and negative
  // ones.
  if (!held || methods::LDSTAT.realLength1 < c + 3 * n || !(rho > 0.0)) {
    ierr = kTransportFailed;
    return 0.0;
  }
  const std::int32_t b0 = methods::LDSTAT.realSector1;
  const std::span<double> tc = transport::scratch(Scratch::Work1, nc);
  const std::span<double> pc = transport::scratch(Scratch::Work2, nc);
  const std::span<double> vc = transport::scratch(Scratch::Work3, nc);
  const std::span<double> m = transport::scratch(Scratch::Work4, nc);
  for (std::int32_t i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    tc[k] = CORSTO.real(b0 + a + i);
    pc[k] = CORSTO.real(b0 + c + i);
    vc[k] = CORSTO.real(b0 + c + 2 * n + i);
    m[k] = constant(ComponentReal::MolecularWeight, i);
  }
  return TRJSTV(n, tc, pc, vc, m, rho, xhc, t, ierr);
}

// The emulsion factor of methods 147-152 from the water volume fraction of XL, with the
// built-in table OPTION when the block gives none.
void emulsion(std::int32_t option, std::span<const double> xl, std::int32_t iwat, double& f,
              std::int32_t& flag, std::int32_t& ierr) {
  const bool held = TRWKAR();
  flag = 0;
  const std::int32_t n = transport::liquidCount();
  // Without a water component inside the liquid's range there is no emulsion: the factor is 1, the
  // flag stays 0 and no error is raised.
  if (iwat < 1 || iwat > n) {
    f = 1.0;
    return;
  }
  double v = 0.0;
  for (std::int32_t i = 1; i <= n; ++i) {
    v += xl[static_cast<std::size_t>(i - 1)] * constant(ComponentReal::MolecularWeight, i) /
         constant(ComponentReal::StandardLiquidDensity, i);
  }
  const double water = xl[static_cast<std::size_t>(iwat - 1)] *
                       constant(ComponentReal::MolecularWeight, iwat) /
                       constant(ComponentReal::StandardLiquidDensity, iwat);
  // Each amount is weighted by molecular weight over standard density, which makes phi a volume
  // ratio that does not depend on the scale of XL. Amounts of 0.5 and 0.5 with weights of 18 for
  // water and 162 for the other component give 9 / 90 = 0.1. An empty liquid gives 0 instead of a
  // division by zero.
  const double phi = v > 0.0 ? water / v : 0.0;
  // Zero marks the factor as not found: the table routines report failure for a factor that is not
  // positive, so an option without a table ends as an error.
  f = 0.0;
  // The block: the number of user points, the inversion fraction, the factors and the
  // fractions. Without a block the built-in tables and inversion fraction apply.
  std::int32_t np = 0;
  double inv = kDefaultInversion;
  const methods::LoadedBlock& b = methods::LDSTAT;
  if (held && b.integerLength1 >= 1 && b.realLength1 >= 1) {
    np = std::max(0, CORSTO[b.integerSector1 + 1]);
    inv = CORSTO.real(b.realSector1 + 1);
    // The real part must hold the inversion fraction plus two values per point. With 4 points,
    // entry 1 is the inversion fraction, 2-5 the factors and 6-9 the fractions, so 9 values are
    // needed. A shorter block loses its points but keeps its inversion fraction, which is then
    // used with the built-in table.
    if (b.realLength1 < 1 + 2 * np) np = 0;
  }
  if (np == 0) {
    TRTABV(phi, inv, f, option, flag, ierr);
    return;
  }
  const auto points = static_cast<std::size_t>(np);
  const std::span<double> yt = transport::scratch(Scratch::Work1, points);
  const std::span<double> xt = transport::scratch(Scratch::Work2, points);
  for (std::int32_t k = 1; k <= np; ++k) {
    yt[static_cast<std::size_t>(k - 1)] = CORSTO.real(b.realSector1 + 1 + k);
    xt[static_cast<std::size_t>(k - 1)] = CORSTO.real(b.realSector1 + 1 + np + k);
  }
  TRTABW(np, xt, yt, phi, inv, f, flag, ierr);
}

// ---------------------------------------------------------------------------------------
// The table: method code to base routine and emulsion table
// ---------------------------------------------------------------------------------------

// The state a liquid-viscosity method evaluates: T (K), P (kPa) and the water-free liquid.
struct LiquidCall {
  double t = 0.0;
  double p = 0.0;
  std::span<const double> x;
};

using LiquidRoutine = double (*)(const LiquidCall& c, std::int32_t& ierr);

// The signature has to match LiquidRoutine; this route has no failure to report and leaves ierr as
// PMDISP set it, at 0.
double libraryMethod(const LiquidCall& c, std::int32_t& /*ierr*/) { return library(c.t, c.p, c.x); }

double builtInMethod(const LiquidCall& c, std::int32_t& ierr) {
  return TRLIQV(c.t, c.p, c.x, ierr);
}

double petroleumCharacterised(const LiquidCall& c, std::int32_t& ierr) {
  return TRPETM(c.t, c.p, c.x, 1, ierr);
}

double petroleumReference(const LiquidCall& c, std::int32_t& ierr) {
  return TRPETM(c.t, c.p, c.x, 2, ierr);
}

// Depends on temperature alone; pressure and composition are ignored, and the slope TRWATV also
// delivers is dropped.
double waterMethod(const LiquidCall& c, std::int32_t& /*ierr*/) {
  double result = 0.0;
  double slope = 0.0;
  TRWATV(c.t, result, slope);
  return result;
}

double correspondingStates(const LiquidCall& c, std::int32_t& ierr) {
  double result = 0.0;
  std::int32_t status = 0;
  TRCSMN(c.x, c.t, c.p, static_cast<std::int32_t>(CsPhase::Liquid),
         static_cast<std::int32_t>(CsProperty::Viscosity), status, transport::liquidCount(),
         result);
  // Only non-convergence and status 1 count as failures; with another nonzero status the result is
  // still accepted.
  ierr = status == kCsNotConverged || status == 1 ? kTransportFailed : 0;
  return result;
}

double kinematicInspection(const LiquidCall& c, std::int32_t& ierr) {
  return TRKINV(c.t, c.p, c.x, ierr);
}

double equationOfState(const LiquidCall& c, std::int32_t& ierr) {
  return densityBased(c.t, c.p, c.x, ierr);
}

// Negative because 0 is itself a valid table option.
constexpr std::int32_t kNoEmulsion = -1;

struct LiquidViscosityRoute {
  TransportMethod method;
  LiquidRoutine routine;
  std::int32_t emulsionTable;  // the built-in table option, or kNoEmulsion
};

using enum TransportMethod;

// Searched from the top by code, so a code must appear once: a second row with the same code would
// never be reached. The emulsion rows reuse the plain base routines and differ only in the table
// option, which must be 0, 1 or 2 to index kEmulsionFactors.
constexpr std::array kLiquidRoutes{
    LiquidViscosityRoute{Library, &libraryMethod, kNoEmulsion},
    LiquidViscosityRoute{BuiltIn, &builtInMethod, kNoEmulsion},
    LiquidViscosityRoute{PetroleumCharacterised, &petroleumCharacterised, kNoEmulsion},
    LiquidViscosityRoute{PetroleumReference, &petroleumReference, kNoEmulsion},
    LiquidViscosityRoute{Water, &waterMethod, kNoEmulsion},
    LiquidViscosityRoute{CorrespondingStates, &correspondingStates, kNoEmulsion},
    LiquidViscosityRoute{CorrespondingStates2, &correspondingStates, kNoEmulsion},
    LiquidViscosityRoute{KinematicInspection, &kinematicInspection, kNoEmulsion},
    LiquidViscosityRoute{EquationOfState, &equationOfState, kNoEmulsion},
    LiquidViscosityRoute{BuiltInEmulsion2, &builtInMethod, 2},
    LiquidViscosityRoute{BuiltInEmulsion1, &builtInMethod, 1},
    LiquidViscosityRoute{BuiltInEmulsion0, &builtInMethod, 0},
    LiquidViscosityRoute{LibraryEmulsion2, &libraryMethod, 2},
    LiquidViscosityRoute{LibraryEmulsion1, &libraryMethod, 1},
    LiquidViscosityRoute{LibraryEmulsion0, &libraryMethod, 0},
};

// The route of METHOD; null for a user-added or unknown code.
const LiquidViscosityRoute* routeOf(std::int32_t method) {
  for (const LiquidViscosityRoute& r : kLiquidRoutes) {
    if (static_cast<std::int32_t>(r.method) == method) return &r;
  }
  return nullptr;
}

}  // namespace

// Sets the work lengths of the liquid-viscosity class, then loads the method's block if it has
// one. Otherwise LDSTAT is cleared, so that length tests in the callers fail instead of reading
// the sectors of a block loaded earlier for something else. The result tells whether a block was
// loaded.
bool TRWKAR() {
  const methods::MethodClass& c = methods::MSPTRS.classes(kLiquidViscosityIndex);
  pure::setMethodScratch(c.integerWork, c.realWork);
  const methods::MethodEntry& e = methods::PMCTL4.liquidViscosity;
  if (e.blockAddress != services::NODISK && e.blockAddress > 0) {
    pure::loadMethodBlock(e.blockAddress, e.blockLength);
    return true;
  }
  methods::LoadedBlock& b = methods::LDSTAT;
  b.address = 0;
  b.length = 0;
  b.integerSector1 = b.integerSector2 = 0;
  b.realSector1 = b.realSector2 = 0;
  b.integerLength1 = b.realLength1 = 0;
  return false;
}

// Sums x times the cube root of mu and cubes the sum: equal fractions of 0.5 with viscosities 1
// and 8 give (0.5 + 1.0)^3 = 3.375, apart from the rounding of the single-precision third.
// Components without a positive viscosity drop out and the remaining fractions are not rescaled,
// so they lower the result. A count of zero or less gives 0.
double TRKMMX(std::span<const double> x, std::span<const double> mu, std::int32_t n) {
  double s = 0.0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(std::max(n, 0)); ++i) {
    if (mu[i] > 0.0) s += x[i] * std::pow(mu[i], transport::kSingleThird);
  }
  return s * s * s;
}

// Works in cP and converts to Pa s at the end. Inside the fit's range, 300 K gives an exponent of
// 3.5582 - 3.7123 - 0.0040 = -0.158, hence 0.854 cP or 8.54e-4 Pa s. The range test also keeps t
// clear of the pole at 140.174 K.
void TRWATV(double t, double& result, double& dresult) {
  double mu = 0.0;
  double slope = 0.0;
  if (t >= kWaterLow && t <= kWaterHigh) {
    const double e = std::clamp(568.699 / (t - 140.174) - 3.7123 - 1.34715e-5 * t,
                                -kLiquidViscosityExponentCap, kLiquidViscosityExponentCap);
    mu = std::exp(e);
    slope = (-568.699 / ((t - 140.174) * (t - 140.174)) - 1.34715e-5) * mu;
  } else {
    const bool high = t > kWaterHigh;
    const double t0 = high ? kWaterHigh : kWaterLow;
    const double mu0 = high ? kWaterHighValue : kWaterLowValue;
    slope = high ? kWaterHighSlope : kWaterLowSlope;
    // Beyond a bound the logarithm of the viscosity runs linearly in 1/T, starting from the
    // bound's value and slope so that the curve joins the fit smoothly. The cap matters at very
    // low temperature: at 50 K the exponent would be about 67 and is held at 60.
    const double e = std::clamp(std::log(mu0) - (t0 / mu0) * (t0 / t - 1.0) * slope,
                                -kLiquidViscosityExponentCap, kLiquidViscosityExponentCap);
    mu = std::exp(e);
  }
  result = mu / 1000.0;
  dresult = slope / 1000.0;
  // A floored viscosity no longer changes with temperature, so its slope is set to zero as well.
  if (result < kViscosityFloor) {
    result = kViscosityFloor;
    dresult = 0.0;
  }
}

double TRKINV(double t, double p, std::span<const double> x, std::int32_t& ierr) {
  ierr = 0;
  // The store, with inspection property 1 read afresh.
  storeLoad(kInspectionStore, ierr);
  if (ierr != 0) return 0.0;
  // This has to come between loading the store and asking for the component values; otherwise
  // values already held for property 1 could be used again.
  storeForget(kInspectionStore, 1);
  StoreEntry entry;
  storeComponentValues(kInspectionStore, 1, entry, ierr);
  if (ierr != 0) return 0.0;
  const std::int32_t n = transport::liquidCount();
  const auto nc = static_cast<std::size_t>(n);
  const std::span<double> a = transport::scratch(Scratch::Work1, nc);
  const std::span<double> b = transport::scratch(Scratch::Work2, nc);
  for (std::int32_t i = 1; i <= n; ++i) {
    a[static_cast<std::size_t>(i - 1)] = CORSTO.real(entry.values1 + i);
    b[static_cast<std::size_t>(i - 1)] = CORSTO.real(entry.values2 + i);
  }
  double nu = 0.0;
  if (blendKinematicViscosity(entry.method, entry.basis, t, x, a, b, n, entry.r1, entry.r2, nu) !=
      0) {
    ierr = kTransportFailed;
    return 0.0;
  }
  double rho = 0.0;
  pure::DNLIQ(n, t, p, x, rho, ierr);
  double m = 0.0;
  for (std::int32_t i = 1; i <= n; ++i) {
    m += x[static_cast<std::size_t>(i - 1)] * constant(ComponentReal::MolecularWeight, i);
  }
  // The molar density times the mean molecular weight gives the mass density, which turns
  // kinematic into dynamic viscosity. With 2 cSt, 8 kmol/m3 and a mean weight of 100 this is 2e-6
  // * 800 = 1.6e-3 Pa s. The mean weight is a plain sum, so x must hold fractions that add up to
  // one.
  return nu * kKinematicScale * rho * m;
}

// Lagrange interpolation through order + 1 neighbouring points. A negative n declares a descending
// table and is made positive in the caller's variable, which is why callers pass a local copy.
// Fewer than two points return the first value, so ytab must not be empty, and the abscissas
// within a window must differ because their differences are divisors.
double TBSRCH(std::span<const double> xtab, std::span<const double> ytab, double x,
              std::int32_t order, std::int32_t& n) {
  const bool descending = n < 0;
  if (descending) n = -n;
  if (n < 2) return ytab[0];
  order = std::clamp(order, 1, n - 1);
  std::int32_t k = n == 2 ? 2 : order + 1;
  // Finds the upper end of the window, stopping at the last point if x lies beyond the table. For
  // x = 0.25 in kEmulsionFractions at order 1, k stops at 4 (0.3) and the window is 0.2 to 0.3;
  // the first factor table then gives about (2.0 + 2.95) / 2 = 2.475. Past either end the
  // outermost window is extrapolated.
  for (; k < n; ++k) {
    const double xk = xtab[static_cast<std::size_t>(k - 1)];
    if (descending ? xk < x : xk > x) break;
  }
  const std::int32_t first = k - order;
  for (std::int32_t j = first; j <= k; ++j) {
    // A hit on a tabulated point returns the stored value itself, free of rounding from the
    // products below.
    if (services::RELCMP(x, xtab[static_cast<std::size_t>(j - 1)]) == 0) {
      return ytab[static_cast<std::size_t>(j - 1)];
    }
  }
  double y = 0.0;
  for (std::int32_t j = first; j <= k; ++j) {
    double term = ytab[static_cast<std::size_t>(j - 1)];
    for (std::int32_t l = first; l <= k; ++l) {
      if (l == j) continue;
      term *= (x - xtab[static_cast<std::size_t>(l - 1)]) /
              (xtab[static_cast<std::size_t>(j - 1)] - xtab[static_cast<std::size_t>(l - 1)]);
    }
    y += term;
  }
  return y;
}

void TRTABV(double phi, double inv, double& f, std::int32_t option, std::int32_t& flag,
            std::int32_t& ierr) {
  // A missing inversion fraction takes the default. Above the limit the factor is 1 and the flag
  // is raised; a fraction exactly at the limit is still interpolated. If a block sets the limit at
  // 0.8, a fraction of 0.75 extends the last segment: the first table gives 26.5 + 0.03 * 150 =
  // 31.
  if (inv < services::RMISS) inv = kDefaultInversion;
  if (phi > inv) {
    f = 1.0;
    flag = 1;
  } else if (option >= 0 && option <= 2) {
    std::int32_t n = static_cast<std::int32_t>(kEmulsionPoints);
    f = TBSRCH(kEmulsionFractions, kEmulsionFactors[static_cast<std::size_t>(option)], phi, 1, n);
  }
  if (f <= 0.0) ierr = kTransportFailed;
}

// Same rules as TRTABV, but with the block's own points. They must be in ascending order because
// the count is passed as positive, and a single point acts as a constant factor.
void TRTABW(std::int32_t np, std::span<const double> xtab, std::span<const double> ytab, double phi,
            double inv, double& f, std::int32_t& flag, std::int32_t& ierr) {
  if (inv < services::RMISS) inv = kDefaultInversion;
  if (phi > inv) {
    f = 1.0;
    flag = 1;
  } else {
    std::int32_t n = np;
    f = TBSRCH(xtab, ytab, phi, 1, n);
  }
  if (f <= 0.0) ierr = kTransportFailed;
}

// The factor is handed back beside the viscosity and is not multiplied into it. Both f and flag
// are written on emulsion routes only, so a caller that reads them for other methods must set them
// beforehand.
void PMDISP(double t, double p, std::span<const double> xhc, std::span<const double> xl, double& f,
            std::int32_t& flag, double& result, std::int32_t method, std::int32_t iwat,
            std::int32_t& ierr) {
  result = 0.0;
  ierr = 0;
  const LiquidViscosityRoute* route = routeOf(method);
  if (route == nullptr) {
    if (method >= kFirstUserTransport && method <= kLastUserTransport) {
      // No error code is passed to the user method, so ierr remains 0 on this path.
      TRUSER(method, kUserSlot, 2, 2, transport::liquidCount(), xhc, t, p, result);
    } else {
      ierr = kMethodNotAvailable;
    }
    return;
  }
  result = route->routine({.t = t, .p = p, .x = xhc}, ierr);
  if (route->emulsionTable != kNoEmulsion) {
    // A separate status keeps an error of the base routine when the factor succeeds; if both fail,
    // the emulsion error replaces it.
    std::int32_t status = 0;
    emulsion(route->emulsionTable, xl, iwat, f, flag, status);
    if (status != 0) ierr = status;
  }
}

}  // namespace phase
