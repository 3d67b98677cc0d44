// FVCALC: ln(phi) and Z of a vapour for every vapour method family, checked against the
// identities that any consistent vapour model obeys (the ideal-gas limit, the residual Gibbs
// energy as the pressure integral of Z, the derivatives as differences, the symmetry and the
// Gibbs-Duhem sums of the composition derivatives), the published equations of state and
// published second virial coefficients, and the request, cache and dump behaviour.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "equilibrium_test_support.hpp"
#include "methods/methods.hpp"
#include "platform/platform.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "support/allocation_counter.hpp"
#include "support/test_support.hpp"
#include "thermo/equilibrium/equilibrium.hpp"
#include "thermo/pure/pure.hpp"

namespace {

using namespace fugacity_test;
using storage::CORSTO;

constexpr std::int32_t kEosTwuSlot = 27;  // the pure-component term kernel's call counter
constexpr double kUntouched = -777.0;

int diagnosticWord(int k) { return services::kDiagnosticSwitchBase + k; }

class VapourFugacity : public ::testing::Test {
 protected:
  void SetUp() override { startFugacityRun(); }
};

// ---------------------------------------------------------------------------------------
// Identities over every family
// ---------------------------------------------------------------------------------------

// ln(phi) vanishes and Z tends to 1 as the pressure goes to zero.
TEST_F(VapourFugacity, IdealGasLimitAtVanishingPressure) {
  for (const Route& route : routes()) {
    SCOPED_TRACE(route.name);
    route.use();
    const Result r = call(route.y, route.t, 1e-5, 0);
    EXPECT_NEAR(r.z, 1.0, 1e-7);
    for (double v : r.lnphi) EXPECT_NEAR(v, 0.0, 1e-7);
  }
}

// The residual Gibbs energy sum(y_i ln phi_i) equals the integral of (Z - 1)/P over the
// pressure at fixed T and composition (20-point Gauss-Legendre in P).
TEST_F(VapourFugacity, LnPhiSumIsThePressureIntegralOfZ) {
  static const std::array<double, 10> nodes = {
      0.0765265211334973, 0.2277858511416451, 0.3737060887154195, 0.5108670019508271,
      0.6360536807265150, 0.7463319064601508, 0.8391169718222188, 0.9122344282513259,
      0.9639719272779138, 0.9931285991850949};
  static const std::array<double, 10> weights = {
      0.1527533871307258, 0.1491729864726037, 0.1420961093183820, 0.1316886384491766,
      0.1181945319615184, 0.1019301198172404, 0.0832767415767048, 0.0626720483341091,
      0.0406014298003869, 0.0176140071391521};
  for (const Route& route : routes()) {
    SCOPED_TRACE(route.name);
    route.use();
    double integral = 0.0;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
      for (double sign : {-1.0, 1.0}) {
        const double pk = 0.5 * route.p * (1.0 + sign * nodes[k]);
        integral += 0.5 * weights[k] * route.p * (call(route.y, route.t, pk, 0).z - 1.0) / pk;
      }
    }
    const Result r = call(route.y, route.t, route.p, 0);
    EXPECT_NEAR(weighted(route.y, r.lnphi), integral, 1e-6 + 1e-4 * std::fabs(integral));
  }
}

// The temperature, pressure and composition derivatives agree with central differences; the
// composition matrix is symmetric and obeys Gibbs-Duhem; sum(y_i dln(phi_i)/dP) = (Z - 1)/P.
TEST_F(VapourFugacity, DerivativesAgreeWithDifferences) {
  for (const Route& route : routes()) {
    if (route.tolerance <= 0.0) continue;
    SCOPED_TRACE(route.name);
    route.use();
    const std::size_t n = route.y.size();
    const Result r = call(route.y, route.t, route.p, route.composition ? 101 : 1);
    const std::vector<double> dT = array(equilibrium::kVapourLnPhiTArray, n);
    const std::vector<double> dP = array(equilibrium::kVapourLnPhiPArray, n);
    const std::vector<double> dN = array(equilibrium::kVapourLnPhiNArray, n * n);
    const double ht = 1e-4 * route.t, hp = 1e-4 * route.p, hn = 1e-5;
    const Result tPlus = call(route.y, route.t + ht, route.p, 0);
    const Result tMinus = call(route.y, route.t - ht, route.p, 0);
    const Result pPlus = call(route.y, route.t, route.p + hp, 0);
    const Result pMinus = call(route.y, route.t, route.p - hp, 0);
    for (std::size_t i = 0; i < n; ++i) {
      const double fdT = (tPlus.lnphi[i] - tMinus.lnphi[i]) / (2.0 * ht);
      EXPECT_NEAR(dT[i], fdT, route.tolerance * (std::fabs(fdT) + 1e-3)) << "T, component " << i;
      if (!route.pressure) continue;
      const double fdP = (pPlus.lnphi[i] - pMinus.lnphi[i]) / (2.0 * hp);
      EXPECT_NEAR(dP[i], fdP, route.tolerance * (std::fabs(fdP) + 1e-7)) << "P, component " << i;
    }
    if (route.pressure) {
      EXPECT_NEAR(weighted(route.y, dP), (r.z - 1.0) / route.p, 1e-9 + 1e-7 * std::fabs(r.z - 1.0));
    }
    if (!route.composition) continue;
    for (std::size_t j = 0; j < n; ++j) {
      std::vector<double> up = route.y, down = route.y;
      up[j] += hn;
      down[j] -= hn;
      for (auto* v : {&up, &down}) {
        double s = 0.0;
        for (double a : *v) s += a;
        for (double& a : *v) a /= s;
      }
      const Result nPlus = call(up, route.t, route.p, 0);
      const Result nMinus = call(down, route.t, route.p, 0);
      double gibbsDuhem = 0.0;
      for (std::size_t i = 0; i < n; ++i) {
        const double fd = (nPlus.lnphi[i] - nMinus.lnphi[i]) / (2.0 * hn);
        EXPECT_NEAR(dN[j * n + i], fd, 1e-4 * (std::fabs(fd) + 1e-3)) << "n, " << i << ", " << j;
        EXPECT_NEAR(dN[j * n + i], dN[i * n + j], 1e-9 * (std::fabs(dN[i * n + j]) + 1.0));
        gibbsDuhem += route.y[i] * dN[j * n + i];
      }
      EXPECT_NEAR(gibbsDuhem, 0.0, 1e-9) << "column " << j;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Published equations and values
// ---------------------------------------------------------------------------------------

// ln(phi) of a pure gas by the published cubic equations, solved here on their own: Soave,
// Chem. Eng. Sci. 27 (1972) 1197 (Omega_a 0.42748, Omega_b 0.08664) and Peng and Robinson,
// Ind. Eng. Chem. Fundam. 15 (1976) 59 (Omega_a 0.45724, Omega_b 0.07780).
double publishedLnPhi(bool pengRobinson, const Species& s, double t, double p, double& z) {
  const double w = s.omega;
  const double m =
      pengRobinson ? 0.37464 + 1.54226 * w - 0.26992 * w * w : 0.480 + 1.574 * w - 0.176 * w * w;
  const double root = 1.0 + m * (1.0 - std::sqrt(t / s.tc));
  const double omegaA = pengRobinson ? 0.45724 : 0.42748;
  const double omegaB = pengRobinson ? 0.07780 : 0.08664;
  const double a = omegaA * kR * kR * s.tc * s.tc / s.pc * root * root;
  const double b = omegaB * kR * s.tc / s.pc;
  const double ca = a * p / (kR * kR * t * t), cb = b * p / (kR * t);
  // Z^3 + c2 Z^2 + c1 Z + c0, the largest root by Newton from the ideal gas.
  const double c2 = pengRobinson ? -(1.0 - cb) : -1.0;
  const double c1 = pengRobinson ? ca - 3.0 * cb * cb - 2.0 * cb : ca - cb - cb * cb;
  const double c0 = pengRobinson ? -(ca * cb - cb * cb - cb * cb * cb) : -ca * cb;
  z = 1.0;
  for (int k = 0; k < 100; ++k) {
    z -= (((z + c2) * z + c1) * z + c0) / ((3.0 * z + 2.0 * c2) * z + c1);
  }
  if (pengRobinson) {
    const double r2 = std::sqrt(2.0);
    return z - 1.0 - std::log(z - cb) -
           ca / (2.0 * r2 * cb) * std::log((z + (1.0 + r2) * cb) / (z + (1.0 - r2) * cb));
  }
  return z - 1.0 - std::log(z - cb) - ca / cb * std::log(1.0 + cb / z);
}

// A pure gas (one component, one pair slot) against the published equations, at a
// supercritical state and at a vapour state below the saturation pressure, where the cubic
// has three roots.
TEST_F(VapourFugacity, PureGasFollowsThePublishedCubicEquations) {
  struct Case {
    std::int32_t code;
    bool pengRobinson;
    Species species;
    double t, p;
  };
  const std::vector<Case> cases = {{101, false, density_test::kMethane, 250.0, 5000.0},
                                   {102, true, density_test::kMethane, 250.0, 5000.0},
                                   {101, false, density_test::kButane, 350.0, 500.0},
                                   {102, true, density_test::kButane, 350.0, 500.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " " + c.species.name);
    const fixtures::CubicForm form =
        c.pengRobinson ? fixtures::CubicForm::PengRobinson : fixtures::CubicForm::SoaveRedlichKwong;
    useEquationOfState(
        c.code, fixtures::cubicParameterBlock(c.code, form, {density_test::specOf(c.species)}));
    double z = 0.0;
    const double expected = publishedLnPhi(c.pengRobinson, c.species, c.t, c.p, z);
    const Result r = call({1.0}, c.t, c.p, 0);
    EXPECT_NEAR(r.lnphi[0], expected, 1e-4 * std::fabs(expected));
    EXPECT_NEAR(r.z, z, 1e-5);
    EXPECT_EQ(methods::PMCTL2.ISEUDV, pure::kTrueRoot);
  }
}

// Second virial coefficients at 273.15 K from ln(phi) = B P/(R T) of a pure gas at 1 kPa.
// The reference values are the second virial coefficients of the reference equations of
// state, B = (1/rho_c) sum n_i tau^t_i over their d_i = 1 terms, evaluated with the published
// coefficients: methane -53.51 cm3/mol (U. Setzmann and W. Wagner, J. Phys. Chem. Ref. Data
// 20 (1991) 1061), nitrogen -10.30 cm3/mol (R. Span, E. W. Lemmon, R. T. Jacobsen, W. Wagner
// and A. Yokozeki, J. Phys. Chem. Ref. Data 29 (2000) 1361). Both agree with the summation
// factors of ISO 6976:2016 at 0 C (-53.51 and -10.26), and methane's lies inside the measured
// values of the Dymond-Smith compilations, -53.2 to -54.1 cm3/mol. The tolerances are the
// accuracy of the generalized correlations against such values (Pitzer-Curl for 210,
// Hayden-O'Connell for 115), not a numerical one: both estimate B from Tc, Pc and omega (or
// the radius of gyration) alone.
TEST_F(VapourFugacity, SecondVirialCoefficientsMatchPublishedValues) {
  constexpr double kMethaneB = -53.51, kNitrogenB = -10.30;  // cm3/mol, 273.15 K
  const double t = 273.15, p = 1.0;
  const auto secondVirial = [&] {
    const Result r = call({1.0}, t, p, 0);
    return r.lnphi[0] * kR * t / p * 1000.0;  // cm3/mol
  };
  useActivityVapour(210, virialBlock({kVirialMethane}));
  EXPECT_NEAR(secondVirial(), kMethaneB, 1.5) << "virial 210, methane";
  useActivityVapour(210, virialBlock({kVirialNitrogen}));
  EXPECT_NEAR(secondVirial(), kNitrogenB, 1.0) << "virial 210, nitrogen";
  BlockData hoc;
  hoc.reals = {190.56, 4599.0, 1.118, 0.0, 0.0};
  hoc.integers = {0};
  useActivityVapour(115, hoc);
  EXPECT_NEAR(secondVirial(), kMethaneB, 3.0) << "Hayden-O'Connell 115, methane";
}

// ---------------------------------------------------------------------------------------
// Requests, the temperature cache and the numerical-derivative flag
// ---------------------------------------------------------------------------------------

// The request word's levels decide which derivative arrays are written.
TEST_F(VapourFugacity, RequestWordSelectsTheDerivativeArrays) {
  useEquationOfState(102, cubicWithPairs(102, ternary()));
  struct Case {
    std::int32_t request;
    bool temperature, composition;
  };
  for (const Case& c : {Case{0, false, false}, Case{10, false, false}, Case{1, true, false},
                        Case{100, true, true}, Case{101, true, true}}) {
    SCOPED_TRACE(c.request);
    for (std::int32_t k : {8, 24, 25, 50}) fill(k, kUntouched);
    call(kVapour, 350.0, 2000.0, c.request);
    EXPECT_EQ(array(8, 1)[0] != kUntouched, c.temperature);
    EXPECT_EQ(array(24, 1)[0] != kUntouched, c.temperature);
    EXPECT_EQ(array(25, 1)[0] != kUntouched, c.composition);
    EXPECT_EQ(array(50, 1)[0] != kUntouched, c.composition);
  }
}

// The pure-component and pair terms are kept while the temperature repeats, the block's valid
// flag stands and the stored level suffices; the results are the same either way.
TEST_F(VapourFugacity, TemperatureCacheSkipsTermsOnlyWhenTheyServe) {
  const testing_support::ScopedValue<std::int32_t> timing(
      services::GDPOPT.words(diagnosticWord(services::kTimingSwitch)), 1);
  const auto evaluations = [] { return services::TIMST2.calls(kEosTwuSlot); };
  BlockData block = cubicWithPairs(102, ternary());
  useEquationOfState(102, block);
  const Result first = call(kVapour, 347.3, 2000.0, 100);
  EXPECT_EQ(evaluations(), 1);
  const Result again = call(kVapour, 347.3, 2000.0, 0);
  EXPECT_EQ(evaluations(), 1) << "level 1 after level 4 at the same temperature";
  EXPECT_EQ(again.lnphi, first.lnphi);
  EXPECT_EQ(again.z, first.z);
  call(kVapour, 347.3, 2000.0, 1);
  EXPECT_EQ(evaluations(), 2) << "level 2 after a stored level 1";
  call(kVapour, 347.3, 3000.0, 1);
  EXPECT_EQ(evaluations(), 2) << "another pressure";
  const Result before = call(kVapour, 348.1, 2000.0, 1);
  EXPECT_EQ(evaluations(), 3) << "another temperature";
  // A changed pair coefficient in the held block, written as every writer of a held block
  // does: with the block's valid flag cleared.
  const auto pairA = pure::cubicblock::pairs(3);
  CORSTO.setReal(methods::LDSTAT.realSector1 + pairA, 0.05);
  const std::int32_t cacheWords =
      pure::cubicblock::cacheWords(102, 3, methods::LDSTAT.integerLength1);
  CORSTO[methods::LDSTAT.integerSector1 + cacheWords + 1] = 0;
  const Result changed = call(kVapour, 348.1, 2000.0, 1);
  EXPECT_EQ(evaluations(), 4) << "a changed parameter";
  EXPECT_NE(changed.lnphi, before.lnphi);
  // Caching switched off in the block, and a cubic vapour of an activity method: always.
  block.integers[block.integers.size() - 3] = 1;
  useEquationOfState(102, block);
  call(kVapour, 347.3, 2000.0, 0);
  call(kVapour, 347.3, 2000.0, 0);
  EXPECT_EQ(evaluations(), 6) << "caching off";
  useActivityVapour(102, cubicWithPairs(102, ternary()));
  call(kVapour, 347.3, 2000.0, 0);
  call(kVapour, 347.3, 2000.0, 0);
  EXPECT_EQ(evaluations(), 8) << "activity method's vapour";
  EXPECT_EQ(services::TIMST2.calls(equilibrium::kTimingSlotFVCALC), 10);
}

// Method 122: a composition request runs at level 2 and raises the flag; with the flag
// raised it runs at level 1. An associating component present from 1e-12 on selects the
// associating root, which gives no pressure derivatives.
TEST_F(VapourFugacity, Method122LeavesCompositionDerivativesToTheCaller) {
  BlockData block = cubicWithPairs(122, ternary());
  useEquationOfState(122, block);
  for (std::int32_t k : {8, 25}) fill(k, kUntouched);
  const Result first = call(kVapour, 350.0, 2000.0, 100, 0, 0);
  EXPECT_EQ(first.numerical, 1);
  EXPECT_NE(array(8, 1)[0], kUntouched);
  EXPECT_EQ(array(25, 1)[0], kUntouched);
  fill(8, kUntouched);
  const Result second = call(kVapour, 350.0, 2000.0, 100, 0, 1);
  EXPECT_EQ(second.numerical, 1);
  EXPECT_EQ(array(8, 1)[0], kUntouched);
  EXPECT_EQ(second.lnphi, first.lnphi);

  // One associating component: component 3.
  block.integers[static_cast<std::size_t>(pure::cubicblock::associatingCount(3) - 1)] = 1;
  block.integers.push_back(3);
  useEquationOfState(122, block);
  const std::vector<std::vector<double>> compositions = {{0.8, 0.2, 1e-13}, {0.8, 0.19, 0.01}};
  for (const std::vector<double>& y : compositions) {
    SCOPED_TRACE(y[2]);
    fill(24, kUntouched);
    const Result r = call(y, 350.0, 2000.0, 1);
    useEquationOfState(121, cubicWithPairs(121, ternary()));
    const Result plain = call(y, 350.0, 2000.0, 0);
    useEquationOfState(122, block);
    const bool associating = y[2] >= 1e-12;
    EXPECT_EQ(array(24, 1)[0] == kUntouched, associating);
    if (!associating) {
      EXPECT_EQ(r.lnphi, plain.lnphi);
    }
  }
}

// Once warm, a call of any family allocates nothing.
TEST_F(VapourFugacity, WarmCallsAllocateNothing) {
  for (const Route& route : routes()) {
    SCOPED_TRACE(route.name);
    route.use();
    const std::size_t n = route.y.size();
    std::vector<double> lnphi(n);
    const std::vector<std::int32_t> flags(n, 1);
    double z = 0.0;
    std::int32_t status = 0, numerical = 0;
    const std::int32_t request = route.composition ? 101 : 1;
    const auto once = [&](double t) {
      equilibrium::FVCALC(static_cast<std::int32_t>(n), route.y, lnphi, t, route.p, z, request, 0,
                          flags, 0, status, numerical);
    };
    once(route.t);
    once(route.t + 1.0);
    const std::size_t before = testing_support::allocationCount();
    once(route.t + 2.0);
    once(route.t + 2.0);
    EXPECT_EQ(testing_support::allocationCount(), before);
  }
}

// The values-only path of the cubic route (level 1), warm, with the temperature cache
// hitting and missing, allocates nothing either; its ln(phi) is the same to the last bit
// as that of a level-2 call, which forms the mixture with its temperature derivatives.
TEST_F(VapourFugacity, WarmValuesOnlyCallsAllocateNothing) {
  for (const std::int32_t code : {101, 102, 111}) {
    SCOPED_TRACE(code);
    useEquationOfState(code, cubicWithPairs(code, ternary()));
    const std::size_t n = kVapour.size();
    std::vector<double> missed(n), hit(n);
    const std::vector<std::int32_t> flags(n, 1);
    double z = 0.0;
    std::int32_t status = 0, numerical = 0;
    const auto once = [&](double t, std::vector<double>& lnphi) {
      equilibrium::FVCALC(static_cast<std::int32_t>(n), kVapour, lnphi, t, 2000.0, z, 0, 0, flags,
                          0, status, numerical);
    };
    once(350.0, missed);
    once(351.0, missed);
    const std::size_t before = testing_support::allocationCount();
    once(352.0, missed);
    once(352.0, hit);
    EXPECT_EQ(testing_support::allocationCount(), before);
    EXPECT_EQ(hit, missed);
    useEquationOfState(code, cubicWithPairs(code, ternary()));
    EXPECT_EQ(call(kVapour, 352.0, 2000.0, 1).lnphi, missed);
  }
}

// ---------------------------------------------------------------------------------------
// The ideal vapour, fugacity mode, dumps and failures
// ---------------------------------------------------------------------------------------

// An activity method with the ideal vapour: ln(phi) 0 (ln P in fugacity mode, not twice),
// Z 1, the temperature array cleared only on a units-digit request, nothing else written.
TEST_F(VapourFugacity, IdealVapourOfAnActivityMethod) {
  useActivityVapour(equilibrium::kIdealVapourCode, {});
  for (std::int32_t k : {8, 24, 25}) fill(k, kUntouched);
  const Result r = call(kVapour, 350.0, 2000.0, 100);
  EXPECT_EQ(r.lnphi, std::vector<double>(3, 0.0));
  EXPECT_EQ(r.z, 1.0);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(array(8, 3), std::vector<double>(3, kUntouched)) << "request 100";
  const Result f = call(kVapour, 350.0, 2000.0, 1, 1);
  EXPECT_EQ(f.lnphi, std::vector<double>(3, std::log(2000.0)));
  EXPECT_EQ(array(8, 3), std::vector<double>(3, 0.0));
  EXPECT_EQ(array(24, 3), std::vector<double>(3, kUntouched));
  EXPECT_EQ(array(25, 9), std::vector<double>(9, kUntouched));
}

// A hard chain whose residual has no root below close packing (here at 1e9 kPa) reports the
// failure in the status; at 5e4 kPa the vapour has its root and the status is 0.
TEST_F(VapourFugacity, HardChainWithoutARootReportsItInTheStatus) {
  for (std::int32_t code : {125, 126, 127, 128}) {
    SCOPED_TRACE(code);
    useEquationOfState(code, hardChainBlock(code == 125 || code == 127));
    EXPECT_NE(call(kVapour, 300.0, 1.0e9, 0).status, 0);
    EXPECT_EQ(call(kVapour, 300.0, 5.0e4, 0).status, 0);
  }
}

// Fugacity mode adds ln P to ln(phi) of every route.
TEST_F(VapourFugacity, FugacityModeAddsLnP) {
  for (const Route& route : routes()) {
    SCOPED_TRACE(route.name);
    route.use();
    const Result phi = call(route.y, route.t, route.p, 0);
    const Result f = call(route.y, route.t, route.p, 0, 1);
    for (std::size_t i = 0; i < route.y.size(); ++i) {
      EXPECT_NEAR(f.lnphi[i] - phi.lnphi[i], std::log(route.p), 1e-12);
    }
    EXPECT_EQ(f.z, phi.z);
  }
}

// Fugacity debug level 3: the entry and exit dumps list every component, five to a line.
TEST_F(VapourFugacity, DebugDumpsListEveryComponent) {
  testing_support::TempDir dir;
  const std::string report = dir.file("fvcalc.txt").string();
  ASSERT_EQ(platform::openSequential(33, report, platform::FileStatus::Unknown,
                                     platform::FileAccess::Write),
            platform::IoResult::Ok);
  services::IOUNIT.report = 33;
  const testing_support::ScopedValue<std::int32_t> listing(
      services::GDPOPT.words(diagnosticWord(54)), 3);
  useActivityVapour(equilibrium::kIdealVapourCode, {});
  call({0.1, 0.2, 0.3, 0.15, 0.15, 0.1}, 350.0, 100.0, 0);
  services::IOUNIT.report = -1;
  platform::closeUnit(33, true);
  const std::string text = testing_support::readFile(report);
  const std::string expected =
      " COMP     MOLE FRNS  IN  FVCALC\n"
      "    1   1.000000E-01   2.000000E-01   3.000000E-01   1.500000E-01   1.500000E-01\n"
      "    6   1.000000E-01\n"
      " COMP     LN(FV) LEAVING FVCALC\n"
      "    1   0.000000E+00   0.000000E+00   0.000000E+00   0.000000E+00   0.000000E+00\n"
      "    6   0.000000E+00\n";
  EXPECT_EQ(text, expected);
}

// A code without a fugacity route, and a flash work array too short for the derivatives,
// stop the run.
TEST_F(VapourFugacity, UnservedCodeAndShortWorkArrayStopTheRun) {
  testing_support::StopThrows stop;
  const auto stops = [&](const std::function<void()>& f) {
    try {
      f();
    } catch (const platform::RunStopped& stopped) {
      return stopped.status == 15;
    }
    return false;
  };
  useEquationOfState(107, cubicWithPairs(102, ternary()));
  EXPECT_TRUE(stops([] { call(kVapour, 350.0, 2000.0, 0); })) << "107";
  useEquationOfState(102, cubicWithPairs(102, ternary()));
  problem::FWPART.realSize(equilibrium::kVapourLnPhiNArray) = 8;
  EXPECT_FALSE(stops([] { call(kVapour, 350.0, 2000.0, 1); })) << "level 2 needs 3 values";
  EXPECT_TRUE(stops([] { call(kVapour, 350.0, 2000.0, 100); })) << "level 4 needs 9 values";
}

}  // namespace
