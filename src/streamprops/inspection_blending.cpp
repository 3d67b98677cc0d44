// Blend transforms, the kinematic-viscosity blend and the boiling-point, cetane and
// flash-point correlations of the inspection properties.
#include "streamprops/inspection_blending.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "services/markers.hpp"
#include "services/services.hpp"
#include "streamprops/curve_conversions.hpp"
#include "thermo/phase/slots.hpp"

namespace streamprops {
namespace {

constexpr double kIndexCap = 35.0;  // 10^35 at most
// The exponential index form T(R) = 600 (AVG / 10000)^R1: exp(6.39693) = 600 and
// 9.21034 = ln 10000.
constexpr double kLn600 = 6.39693;
constexpr double kLn10000 = 9.21034;
constexpr std::int32_t kCloudPoint = 2;
// SPBIX5 passes this to SPBIX6 only as a code other than kCloudPoint, which sends the call on to
// SPBIX4.
constexpr std::int32_t kSmokePoint = 7;

// The power term is 600 avg^r1 / 10000^r1, a temperature on a scale that sets 0 F at 460; taking
// off 460 and adding kRankineOffset moves it to the offset of the Kelvin conversion. At avg =
// 10000 the term is 600 whatever r1 is, so the result is 140 F in K.
double exponentialIndexToKelvin(double avg, double r1) {
  return (std::pow(avg, r1) * std::exp(kLn600 - kLn10000 * r1) - 460.0 + kRankineOffset) /
         kRankinePerKelvin;
}
// Undoes exponentialIndexToKelvin step by step, with the same 460, so that a round trip returns
// the starting value. It divides by r1, so SPBIX6 turns away a zero r1 and a non-positive value
// first.
double kelvinToExponentialIndex(double value, double r1) {
  return std::pow(
      (kRankinePerKelvin * value - kRankineOffset + 460.0) / std::exp(kLn600 - kLn10000 * r1),
      1.0 / r1);
}

// The viscosity blend index of method 373 as a polynomial in L = ln nu.
double viscosityIndex(double l) {
  // Horner form of a quartic; nu = 1 gives L = 0 and an index of 72.0509. SPVIS2 uses it both to
  // form the index and to invert it, so a changed coefficient also shifts the range limits and the
  // starting polynomial there.
  return (((0.0184378 * l - 0.458592) * l + 4.35618) * l - 22.1322) * l + 72.0509;
}

// Whether every component present in X has the constants BASIS weighs it by: a molecular
// weight (weight and volume bases) and a gravity (volume basis), both positive.
bool hasBasisConstants(std::span<const double> x, std::int32_t basis, const BlendConstants& c) {
  if (basis == kMoleBasis) return true;
  for (std::size_t i = 0; i < x.size(); ++i) {
    // An absent component may lack constants, since it carries no weight in SPBIX2.
    if (!(x[i] > 0.0)) continue;
    if (i >= c.molecularWeight.size() || !(c.molecularWeight[i] > 0.0)) return false;
    if (basis != kWeightBasis && (i >= c.gravity.size() || !(c.gravity[i] > 0.0))) return false;
  }
  return true;
}

}  // namespace

// Weights are x M on the weight basis and x M / gravity on any basis but mole and weight. With x =
// 0.5 and 0.5, M = 100 and 200, gravities 0.5 and 1.0 and v = 10 and 20, the weight basis gives
// 2500 / 150 = 16.67 and the volume basis 3000 / 200 = 15. The mole basis does not divide by the
// sum of x, so x must already add up to 1.
double SPBIX2(std::span<const double> x, std::span<const double> v, std::int32_t basis,
              const BlendConstants& c) {
  const std::size_t n = std::min(x.size(), v.size());
  if (basis == kMoleBasis) {
    double avg = 0.0;
    for (std::size_t i = 0; i < n; ++i) avg += x[i] * v[i];
    return avg;
  }
  // Without the constants of its basis a blend has no value (never a mole average).
  if (!hasBasisConstants(x.first(n), basis, c)) return services::DMISS;
  double sum = 0.0, total = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!(x[i] > 0.0)) continue;
    double w = x[i] * c.molecularWeight[i];
    if (basis != kWeightBasis) w /= c.gravity[i];
    sum += w * v[i];
    total += w;
  }
  return services::RELCMP(total, 0.0) == 0 ? 0.0 : sum / total;
}

// Option 1 turns the index avg into value, option 2 turns value into avg, and another option
// changes neither. With r1 = 2 and r2 = 1, avg = 1000 gives (3 - 1) * 2 = 4, so value = 10^4;
// option 2 takes 4 / 2 + 1 = 3 back to 1000.
void SPBIX4(std::int32_t opt, double& avg, double& value, double r1, double r2) {
  if (opt == 1 && avg <= services::RMISS) {
    value = services::DMISS;
  } else if (opt == 1) {
    value = avg <= 0.0 ? 0.0 : std::pow(10.0, std::min((std::log10(avg) - r2) * r1, kIndexCap));
  } else if (opt == 2) {
    // A zero exponent has no inverse.
    if (r1 == 0.0) {
      avg = services::DMISS;
      return;
    }
    avg = value <= 0.0 ? 0.0 : std::pow(10.0, std::min(std::log10(value) / r1 + r2, kIndexCap));
  }
}

// Only kCloudPoint takes the exponential form, which ignores r2; other properties use the power
// index of SPBIX4.
void SPBIX6(std::int32_t opt, double& avg, double& value, double r1, double r2,
            std::int32_t iprop) {
  if (iprop != kCloudPoint) return SPBIX4(opt, avg, value, r1, r2);
  if (opt == 1 && avg <= services::RMISS) {
    value = services::DMISS;
  } else if (opt == 1) {
    value = avg <= 0.0 ? 0.0 : exponentialIndexToKelvin(avg, r1);
  } else if (opt == 2) {
    if (r1 == 0.0) {
      avg = services::DMISS;
      return;
    }
    avg = value <= 0.0 ? 0.0 : kelvinToExponentialIndex(value, r1);
  }
}

void SPBIX3(std::int32_t opt, double& avg, double& value, std::int32_t method, double r1,
            double r2) {
  switch (static_cast<BlendMethod>(method)) {
    case BlendMethod::PowerIndex:
      return SPBIX4(opt, avg, value, r1, r2);
    case BlendMethod::CloudIndex:
    case BlendMethod::Correlation:  // the same exponential form, F converted to K
      return SPBIX6(opt, avg, value, r1, r2, kCloudPoint);
    default:
      // A method without a transform here zeroes only the output of the chosen option and leaves
      // the input as it was.
      if (opt == 1) value = 0.0;
      if (opt == 2) avg = 0.0;
  }
}

void SPBIX5(std::int32_t opt, double& avg, double& value, std::int32_t method, double r1,
            double r2) {
  switch (static_cast<BlendMethod>(method)) {
    case BlendMethod::PowerIndex:
      return SPBIX4(opt, avg, value, r1, r2);
    case BlendMethod::CloudIndex:
      // With the smoke point code SPBIX6 falls through to SPBIX4, so CloudIndex and PowerIndex
      // give the same result here.
      return SPBIX6(opt, avg, value, r1, r2, kSmokePoint);
    case BlendMethod::Reciprocal:
      if (opt == 1) value = avg <= services::RMISS ? services::DMISS : avg <= 0.0 ? 0.0 : 1.0 / avg;
      if (opt == 2) avg = value <= 0.0 ? 0.0 : 1.0 / value;
      return;
    default:
      if (opt == 1) value = 0.0;
      if (opt == 2) avg = 0.0;
  }
}

double SPVIS1(double a, double b, double t, std::int32_t method) {
  if (method != 374 && method != 373 && method != 371) return 0.0;
  if ((a == 0.0 && b == 0.0) || a <= services::RMISS || b <= services::RMISS) return 0.0;
  // ASTM D341: Z = nu + 0.7 + exp(-1.47 - 1.84 nu - 0.51 nu^2), ln ln Z = A + B ln T; the
  // inverse nu = (Z - 0.7) - exp(-0.7487 - 3.295 (Z - 0.7) + 0.6119 (Z - 0.7)^2
  //   - 0.3193 (Z - 0.7)^3).
  const double u = std::min(a + b * std::log(t), 4.45);
  // The 0.7 is already taken off, so z is the (Z - 0.7) of the inverse. The cap of 4.45 on u holds
  // the double exponential near 1.5e37; a u above about 6.56 would overflow a double.
  const double z = std::exp(std::exp(u)) - 0.7;
  // From 1e10 on the correction is negligible beside z, so the cubic is skipped. It matters at low
  // viscosity: u = 0 gives z = 2.018 and a correction of about 0.0005.
  double c = z >= 1e10 ? -30.0 : ((-0.3193 * z + 0.6119) * z - 3.295) * z - 0.7487;
  c = std::clamp(c, -30.0, 50.0);
  return z - std::exp(c);
}

void SPVIS2(std::int32_t opt, double& index, double& nu, std::int32_t method, double r1,
            double r2) {
  if (method != static_cast<std::int32_t>(BlendMethod::Correlation)) {
    return SPBIX4(opt == 2 ? 2 : 1, index, nu, r1, r2);
  }
  if (opt == 2) {
    if (nu == 0.0) {
      index = 0.0;
      return;
    }
    const double l = std::log(nu);
    // The index falls as nu rises. The outer straight lines in ln nu meet the quartic at nu = 0.2
    // (index 120.9906) and nu = 10000 (index 12.11861), the same limits that option 1 tests.
    if (nu > 0.2 && nu < 10000.0) {
      index = viscosityIndex(l);
    } else if (nu >= 10000.0) {
      index = 29.552456 - 1.8928559 * l;
    } else {
      index = 63.01676 - 36.021172 * l;
    }
    return;
  }
  // Option 1: nu of the index.
  const double v = index;
  if (v == 0.0) {
    nu = 0.0;
    return;
  }
  double l;
  // A low index means a high viscosity: v = 10 gives L = 10.33 and nu of about 30600.
  if (v <= 12.11861) {
    l = (v - 29.552456) / -1.8928559;
  } else if (v >= 120.9906) {
    l = (v - 63.01676) / -36.021172;
  } else {
    // A sixth-degree fit gives only the starting L; the loop below brings it into line with
    // viscosityIndex.
    l = ((((((2.03345e-11 * v - 1.05476e-8) * v + 2.29871e-6) * v - 0.000274444) * v + 0.0194131) *
              v -
          0.82115) *
         v) +
        16.6988;
    // Refined on the relative residual: two scaling steps, then the steps of the
    // safeguarded search over the stored residuals.
    std::array<double, 3> fs{}, xs{};
    for (std::int32_t it = 1; it <= 99; ++it) {
      const double residual = (v - viscosityIndex(l)) / v;
      if (std::abs(residual) < 1e-5) break;
      double dx = 0.0;
      // Called from the first pass on, although its dx is used only from the third. If 99 passes
      // do not reach the tolerance, the last L stands.
      services::XEXTRP(it, residual, l, fs, xs, 1.0, dx);
      if (it <= 2) {
        l *= residual > 0.0 ? 0.95 : 1.05;
      } else {
        l += dx;
      }
    }
  }
  nu = std::exp(l);
}

// Averages blend indices, not viscosities: each component's nu at t becomes an index, and the
// weighted mean index is turned back into nu. With the Correlation index, equal weights of nu = 1
// and nu = 10000 average 72.0509 and 12.11861 to 42.08, a nu of about 7.2.
void SPKVIS(std::int32_t method, std::int32_t basis, double t, std::span<const double> x,
            std::span<const double> a, std::span<const double> b, double r1, double r2,
            const BlendConstants& c, double& value) {
  value = 0.0;
  if (method == static_cast<std::int32_t>(BlendMethod::UserIndex)) return;
  const std::size_t n = std::min({x.size(), a.size(), b.size()});
  if (!hasBasisConstants(x.first(n), basis, c)) {
    value = services::DMISS;
    return;
  }
  auto weight = [&](std::size_t i) {
    if (basis == kMoleBasis) return x[i];
    if (basis == kWeightBasis) return x[i] * c.molecularWeight[i];
    return x[i] * c.molecularWeight[i] / c.gravity[i];
  };
  double s = 0.0;
  for (std::size_t i = 0; i < n; ++i) s += weight(i);
  if (!(method == 373 || method == 371) || !(s > 0.0)) return;
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!(x[i] > 1e-30)) continue;
    if (a[i] <= services::RMISS && b[i] <= services::RMISS) continue;
    if (a[i] == 0.0 && b[i] == 0.0) continue;
    double nu = SPVIS1(a[i], b[i], t, method);
    double index = 0.0;
    SPVIS2(2, index, nu, method, r1, r2);
    sum += weight(i) * index;
  }
  if (sum == 0.0) return;
  double mean = sum / s;
  SPVIS2(1, mean, value, method, r1, r2);
}

// The position water counts from 1, and 0 excludes nothing. Both averages are scaled by the totals
// without water, so x need not be normalised, but the constants must cover all of x.
void averageBoilingPoint(std::int32_t iprop, std::int32_t method, std::span<const double> x,
                         std::int32_t water, const BlendConstants& c, double& value) {
  if (method != static_cast<std::int32_t>(BlendMethod::Correlation)) {
    value = 0.0;
    return;
  }
  const auto w = static_cast<std::size_t>(water);
  double moles = 0.0, volume = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (i + 1 == w) continue;
    moles += x[i];
    volume += x[i] * c.molecularWeight[i] / c.gravity[i];
  }
  // Nothing left once water is out: no average exists.
  if (!(moles > 0.0) || !(volume > 0.0)) {
    value = services::DMISS;
    return;
  }
  // The molal average weights boiling points by moles; the cubic one weights their cube roots by
  // volume and cubes the sum. For boiling points 343 and 512 in equal moles and volumes, these are
  // 427.5 and 7.5^3 = 421.875, and property 85 returns their mean, 424.69.
  double molal = 0.0, cubic = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (i + 1 == w) continue;
    molal += x[i] / moles * c.boilingPoint[i];
    cubic += x[i] * c.molecularWeight[i] / c.gravity[i] / volume * std::cbrt(c.boilingPoint[i]);
  }
  cubic = cubic * cubic * cubic;
  switch (iprop) {
    case 85:
      value = (molal + cubic) / 2.0;
      break;
    case 86:
      value = cubic;
      break;
    default:
      value = molal;
  }
}

// The ASTM D976 equation: d is the density in g/mL and b the mid-boiling temperature in C. d =
// 0.85 and b = 250 give about 43.2. A non-positive b has no logarithm and returns 0.0.
double cetaneIndex(double d, double b) {
  if (!(b > 0.0)) return 0.0;
  const double lb = std::log10(b);
  return 454.74 - 1641.416 * d + 774.74 * d * d - 0.554 * b + 97.803 * lb * lb;
}

// Takes and returns K, and reads the first three grid points. The Correlation branch weights them
// 1, 2, 1 in F: 200, 250 and 300 F average 250, so the flash point is 0.64 * 250 - 100 = 60 F.
double flashPointFromD86(std::int32_t method, std::span<const double> d86Grid) {
  if (method == static_cast<std::int32_t>(BlendMethod::Correlation)) {
    auto f = [](double k) { return k * kRankinePerKelvin - kRankineOffset; };
    const double fp = 0.64 * (f(d86Grid[0]) + 2.0 * f(d86Grid[1]) + f(d86Grid[2])) / 4.0 - 100.0;
    return (fp + kRankineOffset) / kRankinePerKelvin;
  }
  // API rule: 1 / FP = -0.014568 + 2.84947 / T10 + 1.903e-3 ln T10, Rankine (API Technical
  // Data Book procedure 2B7.1).
  const double t = d86Grid[2] * kRankinePerKelvin;
  if (t <= 0.0) return 0.0;
  // A T10 of 760 R gives an inverse of about 0.001805, a flash point near 554 R.
  const double inverse = 2.84947 / t - 0.014568 + 0.001903 * std::log(t);
  return inverse > 0.0 ? 1.0 / inverse / kRankinePerKelvin : services::DMISS;
}

}  // namespace streamprops
