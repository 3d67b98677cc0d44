// Inspection-property blending: the ASTM D341 inverse and the viscosity blend index, the
// index transforms there and back, averages on the three bases, the boiling-point
// averages, the D976 cetane index and the flash-point rules.
#include "streamprops/inspection_blending.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "services/markers.hpp"

namespace {

using namespace streamprops;

TEST(SPVIS1, InvertsTheAstmD341Relation) {
  // ASTM D341-09: Z = nu + 0.7 + exp(-1.47 - 1.84 nu - 0.51 nu^2) and log log Z = A + B log T
  // (here in natural logarithms, which changes only the constants). The Walther constants
  // are fitted to nu at T with a typical slope; SPVIS1 must give nu back. The standard's
  // inverse reproduces its forward form to about 0.1 % below 1 cSt, 0.01 % at 2 cSt and
  // exactly from 10 cSt up.
  const double t = 313.15;
  const double b = -3.5;
  struct Case {
    double nu, tolerance;
  };
  for (const Case& c : {Case{0.5, 2e-3}, Case{1.0, 1e-3}, Case{2.0, 1e-4}, Case{10.0, 1e-9},
                        Case{100.0, 1e-9}, Case{5000.0, 1e-9}}) {
    SCOPED_TRACE(c.nu);
    const double z = c.nu + 0.7 + std::exp(-1.47 - 1.84 * c.nu - 0.51 * c.nu * c.nu);
    const double a = std::log(std::log(z)) - b * std::log(t);
    for (std::int32_t method : {371, 373, 374}) {
      EXPECT_NEAR(SPVIS1(a, b, t, method), c.nu, c.tolerance * c.nu);
    }
    EXPECT_EQ(SPVIS1(a, b, t, 372), 0.0);
  }
  EXPECT_EQ(SPVIS1(0.0, 0.0, t, 373), 0.0);
  EXPECT_EQ(SPVIS1(services::DMISS, -3.0, t, 373), 0.0);
}

TEST(SPVIS2, IndexAndViscosityRoundTrip) {
  for (double nu : {0.1, 0.2, 0.5, 3.0, 50.0, 5000.0, 9999.0, 20000.0}) {
    SCOPED_TRACE(nu);
    double index = 0.0, in = nu, back = 0.0;
    SPVIS2(2, index, in, 373, 0.0, 0.0);
    SPVIS2(1, index, back, 373, 0.0, 0.0);
    EXPECT_NEAR(back, nu, 1e-4 * nu);
  }
  // The index falls as the viscosity rises.
  double i1 = 0.0, i2 = 0.0, n1 = 1.0, n2 = 10.0;
  SPVIS2(2, i1, n1, 373, 0.0, 0.0);
  SPVIS2(2, i2, n2, 373, 0.0, 0.0);
  EXPECT_GT(i1, i2);
}

TEST(SPKVIS, SingleComponentKeepsItsViscosityAndOtherMethodsGiveZero) {
  const std::vector<double> mw{100.0}, sg{0.8}, nbp{400.0};
  const BlendConstants c{mw, sg, nbp};
  const double t = 323.15, b = -3.6;
  const double a = std::log(std::log(20.0 + 0.7)) - b * std::log(t);
  const std::vector<double> x{1.0}, av{a}, bv{b};
  for (std::int32_t basis : {1, 2, 3}) {
    double value = -1.0;
    SPKVIS(373, basis, t, x, av, bv, 0.0, 0.0, c, value);
    EXPECT_NEAR(value, SPVIS1(a, b, t, 373), 1e-3);
    SPKVIS(371, basis, t, x, av, bv, 0.5, 1.0, c, value);
    EXPECT_NEAR(value, SPVIS1(a, b, t, 371), 1e-9 * value);
  }
  for (std::int32_t method : {372, 374, 375}) {
    double value = -1.0;
    SPKVIS(method, 1, t, x, av, bv, 0.5, 1.0, c, value);
    EXPECT_EQ(value, 0.0);
  }
}

TEST(IndexTransforms, RoundTripsAndLimits) {
  struct Case {
    std::int32_t iprop;
    double r1, r2;
  };
  for (const Case& c : {Case{5, 0.8, 0.3}, Case{2, 0.05, 0.0}, Case{7, -1.2, 2.0}}) {
    SCOPED_TRACE(c.iprop);
    for (double value : {250.0, 300.0, 12.5}) {
      double avg = 0.0, back = 0.0;
      double v = value;
      SPBIX6(2, avg, v, c.r1, c.r2, c.iprop);
      SPBIX6(1, avg, back, c.r1, c.r2, c.iprop);
      EXPECT_NEAR(back, value, 1e-9 * value);
    }
  }
  // The exponential form: T(R) = 600 (AVG / 10000)^R1, so AVG = 10000 gives 600 R.
  double avg = 10000.0, value = 0.0;
  SPBIX6(1, avg, value, 0.3, 0.0, 2);
  EXPECT_NEAR(value * 1.8 - 459.67 + 460.0, 600.0, 1e-3);
  // No index of 0 or less; a huge one is capped at 10^35; a zero exponent has no inverse.
  avg = 0.0;
  SPBIX4(1, avg, value, 1.0, 0.0);
  EXPECT_EQ(value, 0.0);
  avg = 1e300;
  SPBIX4(1, avg, value, 2.0, 0.0);
  EXPECT_EQ(value, 1e35);
  value = 10.0;
  SPBIX4(2, avg, value, 0.0, 0.0);
  EXPECT_EQ(avg, services::DMISS);
  // Method 378 of the smoke-point family is the reciprocal.
  avg = 4.0;
  SPBIX5(1, avg, value, 378, 0.0, 0.0);
  EXPECT_EQ(value, 0.25);
}

TEST(BlendAverage, OnMoleWeightAndVolumeBases) {
  const std::vector<double> mw{50.0, 150.0}, sg{0.5, 0.9}, nbp{300.0, 450.0};
  const BlendConstants c{mw, sg, nbp};
  const std::vector<double> x{0.6, 0.4}, v{10.0, 20.0};
  EXPECT_NEAR(SPBIX2(x, v, 1, c), 0.6 * 10.0 + 0.4 * 20.0, 1e-12);
  const double w1 = 0.6 * 50.0, w2 = 0.4 * 150.0;
  EXPECT_NEAR(SPBIX2(x, v, 2, c), (w1 * 10.0 + w2 * 20.0) / (w1 + w2), 1e-12);
  const double v1 = w1 / 0.5, v2 = w2 / 0.9;
  EXPECT_NEAR(SPBIX2(x, v, 3, c), (v1 * 10.0 + v2 * 20.0) / (v1 + v2), 1e-12);
  const std::vector<double> none{0.0, 0.0};
  EXPECT_EQ(SPBIX2(none, v, 2, c), 0.0);
}

// A component present without the molecular weight (weight and volume bases) or the gravity
// (volume basis) leaves the blend without a value: DMISS, and DMISS again through the index
// transforms and the kinematic-viscosity blend, never the mole average that the missing
// markers cancelling out in the quotient used to give. A component absent from the blend
// needs no constants; the mole basis needs none at all.
TEST(BlendAverage, WithoutTheConstantsOfItsBasisIsMissing) {
  const double dmiss = services::DMISS;
  const std::vector<double> x{0.6, 0.4}, v{10.0, 20.0}, nbp{300.0, 450.0};
  const double t = 323.15, b = -3.6;
  const double a = std::log(std::log(20.0 + 0.7)) - b * std::log(t);
  const std::vector<double> av{a, a}, bv{b, b};
  struct Case {
    const char* label;
    std::vector<double> mw, sg;
    bool weightMissing, volumeMissing;
  };
  const std::vector<Case> cases = {
      {"no molecular weights", {dmiss, dmiss}, {0.5, 0.9}, true, true},
      {"one molecular weight missing", {50.0, dmiss}, {0.5, 0.9}, true, true},
      {"a zero molecular weight", {0.0, 150.0}, {0.5, 0.9}, true, true},
      {"no gravities", {50.0, 150.0}, {dmiss, dmiss}, false, true},
      {"one gravity zero", {50.0, 150.0}, {0.5, 0.0}, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    const BlendConstants c{k.mw, k.sg, nbp};
    EXPECT_NEAR(SPBIX2(x, v, 1, c), 0.6 * 10.0 + 0.4 * 20.0, 1e-12);
    for (const std::int32_t basis : {2, 3}) {
      SCOPED_TRACE(basis);
      const bool missing = basis == 2 ? k.weightMissing : k.volumeMissing;
      const double avg = SPBIX2(x, v, basis, c);
      if (!missing) {
        EXPECT_GT(avg, 10.0);
        continue;
      }
      EXPECT_EQ(avg, dmiss);
      double index = avg, value = 0.0;
      SPBIX4(1, index, value, 1.0, 0.0);
      EXPECT_EQ(value, dmiss);
      SPBIX6(1, index, value, 0.3, 0.0, 2);
      EXPECT_EQ(value, dmiss);
      SPKVIS(373, basis, t, x, av, bv, 0.0, 0.0, c, value);
      EXPECT_EQ(value, dmiss);
    }
  }
  // A component that is absent needs no constants.
  const std::vector<double> mw{50.0, dmiss}, sg{0.5, dmiss}, only{1.0, 0.0};
  const BlendConstants c{mw, sg, nbp};
  for (const std::int32_t basis : {2, 3}) EXPECT_NEAR(SPBIX2(only, v, basis, c), 10.0, 1e-12);
}

TEST(AverageBoilingPoints, MolalCubicAndMean) {
  // Definitions (Riazi, Characterization and Properties of Petroleum Fractions, 2005,
  // ch. 3): MABP = sum x_i T_i (mole fractions), CABP = (sum phi_i T_i^(1/3))^3 (volume
  // fractions), MeABP = (MABP + CABP) / 2. Component 3 is water and is left out.
  const std::vector<double> mw{72.0, 142.0, 18.0}, sg{0.63, 0.73, 1.0}, nbp{309.2, 447.3, 373.15};
  const BlendConstants c{mw, sg, nbp};
  const std::vector<double> x{0.5, 0.3, 0.2};
  const double m1 = 0.5 / 0.8, m2 = 0.3 / 0.8;
  const double molal = m1 * 309.2 + m2 * 447.3;
  const double v1 = 0.5 * 72.0 / 0.63, v2 = 0.3 * 142.0 / 0.73;
  const double root = (v1 * std::cbrt(309.2) + v2 * std::cbrt(447.3)) / (v1 + v2);
  const double cubic = root * root * root;
  struct Case {
    std::int32_t iprop;
    double expected;
  };
  for (const Case& k : {Case{87, molal}, Case{86, cubic}, Case{85, (molal + cubic) / 2.0}}) {
    double value = 0.0;
    averageBoilingPoint(k.iprop, 373, x, 3, c, value);
    EXPECT_NEAR(value, k.expected, 1e-9);
  }
  // One component: every average is its boiling point; other methods give 0.
  const std::vector<double> one{0.0, 1.0, 0.0};
  for (std::int32_t iprop : {85, 86, 87}) {
    double value = 0.0;
    averageBoilingPoint(iprop, 373, one, 3, c, value);
    EXPECT_NEAR(value, 447.3, 1e-9);
    averageBoilingPoint(iprop, 372, one, 3, c, value);
    EXPECT_EQ(value, 0.0);
  }
  // Nothing but water: no average, never a division by zero.
  const std::vector<double> wet{0.0, 0.0, 1.0};
  double value = 0.0;
  averageBoilingPoint(86, 373, wet, 3, c, value);
  EXPECT_EQ(value, services::DMISS);
}

// The calculated cetane index of ASTM D976, evaluated here from the standard's equation in
// SI units: CCI = 454.74 - 1641.416 D + 774.74 D^2 - 0.554 B + 97.803 (log10 B)^2, with D the
// density at 15 C in g/mL and B the mid-boiling temperature (D86 50 % point) in C.
double d976(double d, double b) {
  const double logB = std::log(b) / std::log(10.0);
  return 454.74 + d * (-1641.416 + d * 774.74) + b * -0.554 + 97.803 * logB * logB;
}

TEST(CetaneIndex, AstmD976) {
  struct Case {
    double d, b;  // g/mL at 15 C, C
  };
  // A light gas oil, the example quoted in secondary transcriptions of the standard
  // (0.8400 g/mL and 260 C, an index of 48.96) and a heavier gas oil.
  for (const Case& c : {Case{0.8000, 200.0}, Case{0.8400, 260.0}, Case{0.8600, 290.0}}) {
    SCOPED_TRACE(testing::Message() << "D " << c.d << " B " << c.b);
    EXPECT_NEAR(cetaneIndex(c.d, c.b), d976(c.d, c.b), 1e-9);
  }
  EXPECT_NEAR(cetaneIndex(0.84, 260.0), 48.96, 0.01);
  // No mid-boiling point above 0 C: no index (the logarithm has no value there).
  EXPECT_EQ(cetaneIndex(0.84, 0.0), 0.0);
  EXPECT_EQ(cetaneIndex(0.84, -5.0), 0.0);
}

TEST(FlashPoint, FromTheD86Curve) {
  // The kerosene of Riazi (2005), Table 3.8: D86 0 % 165.6 C, 10 % 176.7 C; 5 % taken
  // halfway.
  auto k = [](double c) { return c + 273.15; };
  const std::array<double, 3> d86{k(165.6), k(171.15), k(176.7)};
  // API Technical Data Book procedure 2B7.1: 1 / FP = -0.014568 + 2.84947 / T10 +
  // 1.903e-3 ln T10, Rankine.
  const double t10 = k(176.7) * 1.8;
  const double api = 1.0 / (-0.014568 + 2.84947 / t10 + 1.903e-3 * std::log(t10)) / 1.8;
  EXPECT_NEAR(flashPointFromD86(376, d86), api, 1e-9);
  EXPECT_GT(api, k(40.0));  // a kerosene flashes between 40 and 70 C
  EXPECT_LT(api, k(70.0));
  // Method 373: FP = 0.64 (T0 + 2 T5 + T10) / 4 - 100, F.
  auto f = [](double kelvin) { return kelvin * 1.8 - 459.67; };
  const double fp = 0.64 * (f(d86[0]) + 2.0 * f(d86[1]) + f(d86[2])) / 4.0 - 100.0;
  EXPECT_NEAR(flashPointFromD86(373, d86), (fp + 459.67) / 1.8, 1e-9);
}

}  // namespace
