// The phase enthalpy and entropy drivers: the thermodynamic identities Cp = dH/dT and
// (dS/dT)_P = Cp/T over every method family on a vapour, a liquid and a near-critical state,
// the Peng-Robinson departures against the published closed forms written out here, the
// Euler sum of the partial enthalpies, the water rows, empty compositions, the pseudo-root
// signal of the K-values left alone, and warm calls without allocation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "support/allocation_counter.hpp"
#include "support/test_support.hpp"
#include "thermo/equilibrium/equilibrium.hpp"
#include "thermo/equilibrium/equilibrium_test_support.hpp"
#include "thermo/phase/phase.hpp"
#include "thermo/pure/pure.hpp"
#include "thermo/pure/pure_test_support.hpp"

namespace {

using density_test::Species;
using fugacity_test::BlockData;
using fugacity_test::kR;

// Ideal-gas enthalpies H = c1 + c2 T + c3 T^2 (kJ/kmol) of the three components, the
// correlation set that XPCACH and the integrated entropies read.
const std::vector<std::vector<double>> kIdealGas = {
    {0.0, 30.0, 0.02}, {100.0, 60.0, 0.05}, {-50.0, 90.0, 0.08}};

correlation_testing::Record polynomial(std::int32_t comp, std::vector<double> c) {
  correlation_testing::Record r;
  r.component = comp;
  r.coefficients = std::move(c);
  return r;
}

// The correlation family's block of three columns: Tc, Pc, omega (methods 215 and 217).
BlockData familyBlock(const std::vector<Species>& comps) {
  BlockData b;
  for (const auto& c : comps) b.reals.push_back(c.tc);
  for (const auto& c : comps) b.reals.push_back(c.pc);
  for (const auto& c : comps) b.reals.push_back(c.omega);
  return b;
}

// Makes CODE the method of the four enthalpy and entropy entries, its block held; OPTION the
// option digit of every entry.
void useMethod(std::int32_t code, const BlockData& data, std::int32_t option = 3) {
  std::int32_t address = services::NODISK, length = 0;
  if (!data.reals.empty() || !data.integers.empty()) {
    length = fugacity_test::holdBlock(data);
    address = methods::LDSTAT.address;
  }
  const auto entry = [&](std::int32_t slot) {
    methods::MSPTRS.classes(static_cast<std::size_t>(slot)) = {
        code, 0, data.integerWork, data.realWork, address, length};
    return methods::MethodEntry{code, option, slot, address, length};
  };
  methods::PMCTL2.liquidEnthalpy = entry(6);
  methods::PMCTL3.vapourEnthalpy = entry(7);
  methods::PMCTL1.liquidEntropy = entry(10);
  methods::PMCTL1.vapourEntropy = entry(11);
}

struct Enthalpy {
  double h = -9.0, cp = -9.0, hw = -9.0, cpw = -9.0, z = -9.0, residual = 0.0;
  std::int32_t status = -9, noComposition = 0;
};

Enthalpy enthalpy(std::int32_t phase, const std::vector<double>& x, double t, double p,
                  std::int32_t option = 1) {
  Enthalpy e;
  const auto n = static_cast<std::int32_t>(x.size());
  if (phase == 1) {
    phase::HVAPDR(n, t, p, x, e.h, e.cp, e.hw, e.cpw, e.z, option, e.status, e.noComposition,
                  e.residual);
  } else {
    phase::HLIQDR(n, t, p, x, e.h, e.cp, e.hw, e.cpw, e.z, option, e.status, e.noComposition,
                  e.residual);
  }
  return e;
}

double entropy(std::int32_t phase, const std::vector<double>& x, double t, double p) {
  double s = -9.0, dsdt = -9.0, z = 1.0;
  std::int32_t status = 0;
  const auto n = static_cast<std::int32_t>(x.size());
  if (phase == 1) {
    phase::SVAPDR(n, t, p, x, s, dsdt, z, 0, status);
  } else {
    const std::vector<std::int32_t> types(x.size(), 3);
    phase::SLIQDR(n, t, p, x, s, dsdt, z, 0, types, status);
  }
  return s;
}

class PhaseDrivers : public ::testing::Test {
 protected:
  void SetUp() override {
    fugacity_test::startFugacityRun();
    problem::THCTL.idecnt = 0;
    problem::THCTL.currentSet = 1;
    std::vector<correlation_testing::Record> ideal;
    for (std::int32_t i = 1; i <= 3; ++i) {
      ideal.push_back(polynomial(i, kIdealGas[static_cast<std::size_t>(i - 1)]));
    }
    correlation_testing::installSet(pure::kIdealGasEnthalpy, 1, ideal);
    methods::PMCTL2.secondLiquidCode = 0;
    methods::PMCTL2.ISEUDI = 0;
  }
};

// ---------------------------------------------------------------------------------------
// Identities over every method family
// ---------------------------------------------------------------------------------------

struct State {
  std::string name;
  std::int32_t phase;
  std::vector<double> x;
  double t, p;
};

struct Family {
  std::string name;
  std::function<void()> use;
  std::vector<State> states;
  double tolerance;  // relative, of Cp against the difference of H
  // Relative, of dS/dT against Cp/T; 0: as TOLERANCE.
  double entropyTolerance = 0.0;
  bool entropy = true;  // the entropy entries serve the same method
};

// Method 202: the family's Tc, Pc and acentric factors (K0 = 9), then solubility parameters
// ((cal/cm3)^0.5), liquid volumes (m3/kmol), Watson factors, gravities and boiling points;
// the class codes of the pure-liquid fugacity after K0.
BlockData correlationEnthalpyBlock() {
  BlockData b;
  b.reals = {190.56, 369.8, 469.7, 4599.0, 4248.0, 3370.0, 0.011,  0.152,
             0.251,  5.68,  6.40,  7.02,   0.052,  0.0756, 0.1161, 0.0,
             0.0,    0.0,   0.0,   0.0,    0.0,    111.66, 231.1,  309.2};
  b.integers = {9, 511, 310, 310};
  return b;
}

const std::vector<double> kLiquid = {0.05, 0.35, 0.6};
const std::vector<double> kNearCritical = {0.9, 0.07, 0.03};

std::vector<State> usualStates() {
  return {{"vapour", 1, fugacity_test::kVapour, 350.0, 2000.0},
          {"liquid", 2, kLiquid, 300.0, 5000.0},
          {"near-critical", 1, kNearCritical, 225.0, 6000.0}};
}

std::vector<Family> families() {
  const std::vector<Species>& c = fugacity_test::ternary();
  std::vector<Family> f;
  f.push_back({"ideal gas (no residual)", [] { useMethod(107, {}); }, usualStates(), 1e-6});
  for (std::int32_t code : {101, 102, 108, 111, 114, 116, 117, 121, 124, 502}) {
    const BlockData b = fugacity_test::cubicWithPairs(code, c);
    f.push_back(
        {"cubic " + std::to_string(code), [code, b] { useMethod(code, b); }, usualStates(), 1e-5});
  }
  {
    const BlockData b = fugacity_test::cubicWithPairs(122, c);
    // The heat capacity is a forward difference over 1 % of T.
    f.push_back(
        {"cubic 122 (numerical heat capacity)", [b] { useMethod(122, b); }, usualStates(), 5e-2});
  }
  // The vapour routes on a vapour, a liquid and a state near the mixture's critical point
  // (those of the other families). The heat capacity of the virial and the hard chain is
  // analytic, so the bound is the central difference's own (h = 0.05 K). The virial, truncated
  // after its second coefficient, has no positive compressibility at the near-critical state
  // (the route reports no root there), so that state is not in its rows.
  // Chemical theory 123 forms its temperature derivatives by differences of ln(phi) with a
  // step of 0.005 T, the second derivative in Cp included, so its Cp carries that step's
  // error: 5.1e-3 of Cp at the near-critical state {0.9, 0.1}, 225 K, 6000 kPa, where ln(phi)
  // bends most (measured; a step of 0.0005 T gives 5.1e-5, the square law of a central
  // difference, so no derivative term is missing). Its bound there is 6e-3, against 1e-3
  // elsewhere. The hard chain near its critical point and at high pressure has a test of its
  // own below.
  f.push_back(
      {"virial (Hayden-O'Connell) 115",
       [] { useMethod(115, fugacity_test::hocBlock(2.0)); },
       {{"vapour", 1, {0.7, 0.2, 0.1}, 420.0, 200.0}, {"liquid", 2, kLiquid, 300.0, 5000.0}},
       1e-4});
  f.push_back({"chemical theory 123",
               [] { useMethod(123, fugacity_test::dimerBlock()); },
               {{"vapour", 1, {0.6, 0.4}, 420.0, 100.0}, {"liquid", 2, {0.2, 0.8}, 300.0, 5000.0}},
               1e-3});
  f.push_back({"chemical theory 123 (differences of step 0.005 T)",
               [] { useMethod(123, fugacity_test::dimerBlock()); },
               {{"near-critical", 1, {0.9, 0.1}, 225.0, 6000.0}},
               6e-3});
  for (std::int32_t code : {125, 126, 127, 128}) {
    const bool squareWell = code == 125 || code == 127;
    const BlockData b = fugacity_test::hardChainBlock(squareWell);
    std::vector<State> states = {{"vapour", 1, {0.6, 0.3, 0.1}, 500.0, 3000.0},
                                 {"liquid", 2, kLiquid, 300.0, 5000.0}};
    states.push_back({"near-critical", 1, kNearCritical, 225.0, 6000.0});
    f.push_back(
        {"hard chain " + std::to_string(code), [code, b] { useMethod(code, b); }, states, 1e-4});
  }
  // The entropy departure of the correlation family comes from the generalized fugacity
  // tables, the enthalpy from the enthalpy tables; both are interpolated linearly, so the two
  // agree only to the few per cent of the tables.
  for (std::int32_t code : {215, 217}) {
    f.push_back({"correlation family " + std::to_string(code),
                 [code, c] { useMethod(code, familyBlock(c)); }, usualStates(), 1e-3, 3e-2});
  }
  f.push_back({"correlation enthalpy 202", [] { useMethod(202, correlationEnthalpyBlock(), 0); },
               usualStates(), 1e-5, 0.0, false});
  f.push_back({"BWR 110",
               [c] {
                 useMethod(110, density_test::starlingBlock(c, {0.01, 0.02, 0.0}));
               },
               usualStates(), 1e-3});
  for (std::int32_t code : {204, 211}) {
    f.push_back({"corresponding states " + std::to_string(code),
                 [code, c] { useMethod(code, density_test::leeKeslerBlock(code, c, false)); },
                 usualStates(), 2e-3});
  }
  return f;
}

// Cp = dH/dT by a central difference of the enthalpy.
TEST_F(PhaseDrivers, HeatCapacityIsTheTemperatureSlopeOfEnthalpy) {
  constexpr double h = 0.05;
  for (const Family& family : families()) {
    family.use();
    for (const State& s : family.states) {
      SCOPED_TRACE(family.name + ", " + s.name);
      const Enthalpy at = enthalpy(s.phase, s.x, s.t, s.p);
      const double up = enthalpy(s.phase, s.x, s.t + h, s.p, 0).h;
      const double down = enthalpy(s.phase, s.x, s.t - h, s.p, 0).h;
      const double slope = (up - down) / (2.0 * h);
      EXPECT_EQ(at.status, 0);
      EXPECT_NEAR(at.cp, slope, family.tolerance * std::fabs(slope) + 1e-3);
    }
  }
}

// (dS/dT)_P = Cp/T by a central difference of the entropy.
TEST_F(PhaseDrivers, EntropySlopeIsHeatCapacityOverTemperature) {
  constexpr double h = 0.05;
  for (const Family& family : families()) {
    if (!family.entropy) continue;
    family.use();
    for (const State& s : family.states) {
      SCOPED_TRACE(family.name + ", " + s.name);
      const Enthalpy at = enthalpy(s.phase, s.x, s.t, s.p);
      const double slope =
          (entropy(s.phase, s.x, s.t + h, s.p) - entropy(s.phase, s.x, s.t - h, s.p)) / (2.0 * h);
      const double tolerance =
          family.entropyTolerance > 0.0 ? family.entropyTolerance : family.tolerance;
      EXPECT_NEAR(slope, at.cp / s.t, tolerance * std::fabs(slope) + 1e-5);
    }
  }
}

// ---------------------------------------------------------------------------------------
// The hard chain near its critical point and at high pressure
// ---------------------------------------------------------------------------------------

// Near the mixture's critical point the density residual of the hard chain almost touches
// zero between its vapour-like and liquid-like densities, and above P~ = 0.5 (43 MPa) the
// liquid is the root the route remembers. There each phase's enthalpy and entropy must be
// those of a root that moves continuously with T: before every call the other phase is
// evaluated, as a flash does. Cp is analytic, so the central differences of step h carry
// only their own error, h^2/6 of the third derivative (of H, or T times that of S), which is
// estimated here from Cp at T +- h: the bound is twice that, plus rounding (1e-9 of H or S
// over h).
TEST_F(PhaseDrivers, HardChainIsContinuousAndConsistentNearItsCriticalPoint) {
  constexpr double h = 0.05;
  constexpr double dt = 1e-3;
  const std::vector<State> states = {
      {"near-critical vapour", 1, kNearCritical, 225.0, 6000.0},
      {"near-critical liquid", 2, kNearCritical, 225.0, 6000.0},
      {"near-critical, warmer, vapour", 1, kNearCritical, 240.0, 6000.0},
      {"high-pressure vapour", 1, kNearCritical, 300.0, 50000.0},
      {"high-pressure liquid", 2, kNearCritical, 300.0, 50000.0},
  };
  for (std::int32_t code : {125, 126, 127, 128}) {
    useMethod(code, fugacity_test::hardChainBlock(code == 125 || code == 127));
    for (const State& s : states) {
      SCOPED_TRACE("hard chain " + std::to_string(code) + ", " + s.name);
      const auto at = [&](double t, std::int32_t option = 1) {
        enthalpy(3 - s.phase, s.x, t, s.p, 0);
        return enthalpy(s.phase, s.x, t, s.p, option);
      };
      const auto entropyAt = [&](double t) {
        entropy(3 - s.phase, s.x, t, s.p);
        return entropy(s.phase, s.x, t, s.p);
      };
      const Enthalpy mid = at(s.t);
      ASSERT_EQ(mid.status, 0);
      // No jump: over dt, H changes by the mean Cp of both ends times dt, to third order.
      const Enthalpy next = at(s.t + dt);
      const double mean = 0.5 * (mid.cp + next.cp);
      EXPECT_NEAR(next.h - mid.h, mean * dt, 1e-3 * std::fabs(mean) * dt + 1e-9 * std::fabs(mid.h));
      // Cp = dH/dT.
      const Enthalpy up = at(s.t + h), down = at(s.t - h);
      const double cpCurvature = (up.cp - 2.0 * mid.cp + down.cp) / (h * h);
      const double slope = (up.h - down.h) / (2.0 * h);
      EXPECT_NEAR(mid.cp, slope,
                  h * h / 3.0 * std::fabs(cpCurvature) + 1e-9 * std::fabs(mid.h) / h);
      // dS/dT = Cp/T.
      const double sUp = entropyAt(s.t + h), sDown = entropyAt(s.t - h), sMid = entropyAt(s.t);
      const double ratioCurvature =
          (up.cp / (s.t + h) - 2.0 * mid.cp / s.t + down.cp / (s.t - h)) / (h * h);
      EXPECT_NEAR((sUp - sDown) / (2.0 * h), mid.cp / s.t,
                  h * h / 3.0 * std::fabs(ratioCurvature) + 1e-9 * std::fabs(sMid) / h);
    }
  }
}

// Beyond some GPa the residual of the hard chain has no root below close packing: the route
// fails instead of serving the phase's default packing fraction as a state.
TEST_F(PhaseDrivers, HardChainWithoutARootFailsItsRoute) {
  for (std::int32_t code : {125, 126, 127, 128}) {
    useMethod(code, fugacity_test::hardChainBlock(code == 125 || code == 127));
    for (std::int32_t phase : {1, 2}) {
      SCOPED_TRACE("hard chain " + std::to_string(code) + ", phase " + std::to_string(phase));
      EXPECT_NE(enthalpy(phase, kNearCritical, 300.0, 1.0e9).status, 0);
      EXPECT_EQ(enthalpy(phase, kNearCritical, 300.0, 5.0e4).status, 0);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Peng-Robinson against its published closed forms
// ---------------------------------------------------------------------------------------

// Peng and Robinson, Ind. Eng. Chem. Fundam. 15 (1976) 59: with A = a P/(R T)^2, B = b P/(R T)
// and L = ln((Z + (1 + sqrt 2) B)/(Z + (1 - sqrt 2) B)),
//   (H - H ideal)/(R T) = Z - 1 - A/(2 sqrt2 B) (1 - T a'/a) L,
//   (S - S ideal(T, P))/R = ln(Z - B) + A/(2 sqrt2 B) (T a'/a) L;
// the mixture a = sum sum x_i x_j sqrt(a_i a_j)(1 - k_ij), b = sum x_i b_i; Z the largest root
// of Z^3 - (1 - B) Z^2 + (A - 3B^2 - 2B) Z - (A B - B^2 - B^3) = 0.
struct PengRobinsonDepartures {
  double z, hr, sr;
};

PengRobinsonDepartures closedForm(const std::vector<double>& x, const std::vector<double>& kij,
                                  double t, double p) {
  const std::vector<Species>& c = fugacity_test::ternary();
  const auto mixture = [&](double tt, double& b) {
    std::vector<double> a(x.size());
    b = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      const auto pr = density_test::pengRobinson(c[i], tt);
      a[i] = pr.ac * pr.alpha;
      b += x[i] * pr.b;
    }
    double am = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      for (std::size_t j = 0; j < x.size(); ++j) {
        double k = 0.0;
        if (i != j) {
          const std::size_t lo = std::min(i, j), hi = std::max(i, j);
          k = kij[(hi - 1) * hi / 2 + lo];  // (1,2), (1,3), (2,3)
        }
        am += x[i] * x[j] * std::sqrt(a[i] * a[j]) * (1.0 - k);
      }
    }
    return am;
  };
  double b = 0.0, bb = 0.0;
  const double a = mixture(t, b);
  const double da = (mixture(t + 1e-3, bb) - mixture(t - 1e-3, bb)) / 2e-3;
  const double rt = kR * t;
  const double aa = a * p / (rt * rt), bp = b * p / rt;
  // The largest root by Newton from the ideal gas.
  double z = 1.0;
  for (int k = 0; k < 100; ++k) {
    const double f = ((z - (1.0 - bp)) * z + (aa - 3.0 * bp * bp - 2.0 * bp)) * z -
                     (aa * bp - bp * bp - bp * bp * bp);
    const double df = (3.0 * z - 2.0 * (1.0 - bp)) * z + (aa - 3.0 * bp * bp - 2.0 * bp);
    z -= f / df;
  }
  const double s2 = std::sqrt(2.0);
  const double l = std::log((z + (1.0 + s2) * bp) / (z + (1.0 - s2) * bp));
  const double q = aa / (2.0 * s2 * bp);
  return {z, z - 1.0 - q * (1.0 - t * da / a) * l, std::log(z - bp) + q * (t * da / a) * l};
}

TEST_F(PhaseDrivers, PengRobinsonDeparturesMatchTheClosedForms) {
  const std::vector<double> kij = {0.01, 0.02, 0.005};
  struct Case {
    std::vector<double> x;
    double t, p;
  };
  for (const Case& k :
       {Case{fugacity_test::kVapour, 350.0, 2000.0}, Case{{0.5, 0.3, 0.2}, 300.0, 800.0},
        Case{{0.6, 0.4, 0.0}, 400.0, 5000.0}}) {
    SCOPED_TRACE(std::to_string(k.t) + " K, " + std::to_string(k.p) + " kPa");
    const PengRobinsonDepartures expected = closedForm(k.x, kij, k.t, k.p);
    useMethod(107, {});
    const double idealEntropy = entropy(1, k.x, k.t, k.p);
    const double idealAtReference = entropy(1, k.x, k.t, pure::kReferencePressure);
    useMethod(101, density_test::pengRobinsonBlock(fugacity_test::ternary(), kij));
    const Enthalpy e = enthalpy(1, k.x, k.t, k.p);
    EXPECT_NEAR(e.z, expected.z, 1e-9);
    EXPECT_NEAR(e.residual, expected.hr, 1e-8);
    // H = H ideal + R T hr, the ideal part from the correlation in the test's own sum.
    double ideal = 0.0;
    for (std::size_t i = 0; i < k.x.size(); ++i) {
      const auto& c = kIdealGas[i];
      ideal += k.x[i] * (c[0] + c[1] * k.t + c[2] * k.t * k.t);
    }
    EXPECT_NEAR(e.h, ideal + kR * k.t * expected.hr, 1e-6 * std::fabs(e.h));
    // The entropy: the departure at (T, P) and the ideal gas's -R ln(P/P0).
    const double s = entropy(1, k.x, k.t, k.p);
    EXPECT_NEAR(s - idealEntropy, kR * expected.sr, 1e-7);
    EXPECT_NEAR(idealEntropy - idealAtReference, -kR * std::log(k.p / pure::kReferencePressure),
                1e-9);
  }
}

// ---------------------------------------------------------------------------------------
// Partial enthalpies, water, empty compositions
// ---------------------------------------------------------------------------------------

double partialSum(std::int32_t array, const std::vector<double>& x) {
  const std::vector<double> h = fugacity_test::array(array, x.size());
  double total = 0.0, sum = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sum += x[i] * h[i];
    total += x[i];
  }
  return sum / total;
}

// sum x_i h_i = H for the partial enthalpies with the residual part (tens digit 2), also on
// amounts that do not sum to 1 and with a water component, for kernels with composition
// derivatives (cubic, hard chain) and without (BWR, corresponding states).
TEST_F(PhaseDrivers, PartialEnthalpiesSumToTheEnthalpy) {
  const std::vector<Species>& c = fugacity_test::ternary();
  struct Method {
    std::int32_t code;
    BlockData block;
  };
  const std::vector<Method> methods = {{101, fugacity_test::cubicWithPairs(101, c)},
                                       {126, fugacity_test::hardChainBlock(false)},
                                       {110, density_test::starlingBlock(c, {0.01, 0.02, 0.0})},
                                       {211, density_test::leeKeslerBlock(211, c, false)}};
  for (const Method& m : methods) {
    for (std::int32_t water : {0, 3}) {
      problem::THCTL.idecnt = water;
      for (const State& s : {State{"vapour", 1, {1.6, 0.3, 0.1}, 350.0, 2000.0},
                             State{"liquid", 2, {0.1, 0.7, 1.2}, 300.0, 5000.0}}) {
        SCOPED_TRACE(std::to_string(m.code) + " " + s.name + (water > 0 ? " with water" : ""));
        useMethod(m.code, m.block);
        fugacity_test::fill(s.phase == 1 ? 22 : 23, -1.0);
        const Enthalpy e = enthalpy(s.phase, s.x, s.t, s.p, 21);
        EXPECT_EQ(e.noComposition, 0);
        EXPECT_NEAR(partialSum(s.phase == 1 ? 22 : 23, s.x), e.h, 1e-7 * std::fabs(e.h));
      }
    }
  }
}

// Method 122 gives no composition derivatives: the flag is raised and the partials are left.
TEST_F(PhaseDrivers, MethodWithoutCompositionDerivativesLeavesThePartials) {
  useMethod(122, fugacity_test::cubicWithPairs(122, fugacity_test::ternary()));
  fugacity_test::fill(22, -1.0);
  const Enthalpy e = enthalpy(1, fugacity_test::kVapour, 350.0, 2000.0, 21);
  EXPECT_EQ(e.noComposition, 1);
  for (double v : fugacity_test::array(22, 3)) EXPECT_EQ(v, -1.0);
}

// With a water component (here component 3), pure water is the water routine's enthalpy, a
// vapour water fraction of 1e-10 or less is not evaluated, a liquid's water always is.
TEST_F(PhaseDrivers, WaterComesFromTheWaterRoutine) {
  problem::THCTL.idecnt = 3;
  useMethod(101, fugacity_test::cubicWithPairs(101, fugacity_test::ternary()));
  for (std::int32_t phase : {1, 2}) {
    SCOPED_TRACE(phase == 1 ? "vapour" : "liquid");
    const double t = phase == 1 ? 450.0 : 350.0;
    double hw = 0.0, cpw = 0.0;
    pure::WPROP(static_cast<std::int32_t>(pure::WaterProperty::Enthalpy), 0, t, 500.0, hw, cpw,
                phase, 0, 0, 0, 0.0);
    const Enthalpy pure = enthalpy(phase, {0.0, 0.0, 2.0}, t, 500.0);
    EXPECT_EQ(pure.status, 0);
    EXPECT_EQ(pure.residual, 0.0);
    EXPECT_DOUBLE_EQ(pure.h, hw);
    EXPECT_DOUBLE_EQ(pure.cp, cpw);
    EXPECT_DOUBLE_EQ(pure.hw, hw);
    const Enthalpy trace = enthalpy(phase, {0.6, 0.4, 1e-11}, t, 500.0);
    if (phase == 1) {
      EXPECT_EQ(trace.hw, 0.0);
      EXPECT_EQ(trace.cpw, 0.0);
    } else {
      EXPECT_NE(trace.hw, 0.0);
    }
  }
}

// An all-zero composition: nothing is divided; the liquid reports status 2, the vapour's
// entropy is missing, a liquid of pure water has no entropy.
TEST_F(PhaseDrivers, EmptyCompositions) {
  useMethod(101, fugacity_test::cubicWithPairs(101, fugacity_test::ternary()));
  const std::vector<double> none = {0.0, 0.0, 0.0};
  const Enthalpy v = enthalpy(1, none, 350.0, 2000.0);
  EXPECT_EQ(v.status, phase::kEnthalpyOk);
  EXPECT_EQ(v.h, 0.0);
  EXPECT_EQ(v.cp, 0.0);
  const Enthalpy l = enthalpy(2, none, 350.0, 2000.0);
  EXPECT_EQ(l.status, phase::kEnthalpyNoAmount);
  EXPECT_EQ(l.h, 0.0);
  EXPECT_EQ(l.cp, 0.0);
  EXPECT_EQ(entropy(1, none, 350.0, 2000.0), services::DMISS);
  problem::THCTL.idecnt = 3;
  EXPECT_EQ(entropy(2, {0.0, 0.0, 1.0}, 350.0, 2000.0), 0.0);
}

// The molar entropy does not depend on the scale of the amounts.
TEST_F(PhaseDrivers, EntropyIsPerMoleOnAnyScale) {
  useMethod(101, fugacity_test::cubicWithPairs(101, fugacity_test::ternary()));
  for (std::int32_t phase : {1, 2}) {
    const std::vector<double> x = phase == 1 ? fugacity_test::kVapour : kLiquid;
    std::vector<double> scaled = x;
    for (double& v : scaled) v *= 7.5;
    EXPECT_NEAR(entropy(phase, scaled, 320.0, 3000.0), entropy(phase, x, 320.0, 3000.0), 1e-9);
  }
}

// A property evaluation leaves the pseudo-root signal of the K-values as it was.
TEST_F(PhaseDrivers, PseudoRootSignalIsLeftAlone) {
  useMethod(101, fugacity_test::cubicWithPairs(101, fugacity_test::ternary()));
  methods::PMCTL2.ISEUDV = 5;
  methods::PMCTL2.ISEUDL = 6;
  // A liquid-like state asked for as a vapour makes a pseudo-root.
  enthalpy(1, kNearCritical, 205.0, 5000.0);
  enthalpy(2, fugacity_test::kVapour, 350.0, 500.0);
  entropy(1, kNearCritical, 205.0, 5000.0);
  EXPECT_EQ(methods::PMCTL2.ISEUDV, 5);
  EXPECT_EQ(methods::PMCTL2.ISEUDL, 6);
}

// A warm call of every driver allocates nothing.
TEST_F(PhaseDrivers, WarmCallsAllocateNothing) {
  for (const Family& family : families()) {
    SCOPED_TRACE(family.name);
    family.use();
    const State& s = family.states.front();
    const auto all = [&] {
      enthalpy(s.phase, s.x, s.t, s.p, 21);
      if (family.entropy) entropy(s.phase, s.x, s.t, s.p);
    };
    all();
    const std::size_t before = testing_support::allocationCount();
    all();
    EXPECT_EQ(testing_support::allocationCount(), before);
  }
}

// ---------------------------------------------------------------------------------------
// The second liquid models
// ---------------------------------------------------------------------------------------

// The Redlich-Kister term against its sum written out: r T = x1 x2 (c1 + c2 d), a pair whose
// fractions are both zero adds nothing.
TEST(PAIRLP, RedlichKisterTermOfTwoCoefficients) {
  // 3 x 3 matrices by columns; A(1,2) = 300, A(2,1) = 120, everything else 0.
  std::vector<double> a(9, 0.0), zero(9, 0.0);
  a[0 + 3 * 1] = 300.0;
  a[1 + 3 * 0] = 120.0;
  a[0 + 3 * 2] = 1000.0;  // pair (1, 3), absent below
  for (const std::vector<double>& x :
       {std::vector<double>{0.5, 0.5, 0.0}, std::vector<double>{0.2, 0.5, 0.0}}) {
    const double t = 320.0;
    const double d419 = x[0] - x[1];
    const double d420 = (x[0] - x[1]) / (x[0] + x[1]);
    EXPECT_NEAR(phase::PAIRLP(3, 8, t, x, a, zero, zero, zero, 419),
                x[0] * x[1] * (300.0 + 120.0 * d419) / t, 1e-12);
    EXPECT_NEAR(phase::PAIRLP(3, 8, t, x, a, zero, zero, zero, 420),
                x[0] * x[1] * (300.0 + 120.0 * d420) / t, 1e-12);
  }
  const std::vector<double> none = {0.0, 0.0, 1.0};
  EXPECT_EQ(phase::PAIRLP(3, 8, 300.0, none, a, zero, zero, zero, 419), 0.0);
}

// Method 1 with the second liquid models: the mole-fraction average of the liquid-enthalpy
// correlation (continued linearly above a component's Tc with its slope at the normal boiling
// point), plus R T r of the Redlich-Kister term for 419; 417 adds nothing.
TEST_F(PhaseDrivers, LiquidCorrelationWithSecondLiquidModel) {
  // The liquid-enthalpy correlation H = c1 + c2 T + c3 T^2 replaces the ideal-gas set.
  std::vector<correlation_testing::Record> liquid;
  const std::vector<std::vector<double>> c = {{-8000.0, 40.0, 0.05}, {-15000.0, 90.0, 0.08}};
  for (std::int32_t i = 1; i <= 2; ++i) liquid.push_back(polynomial(i, c[i - 1]));
  correlation_testing::installSet(pure::kDriverEnthalpy, 1, liquid);
  const double t = 250.0;  // above methane's Tc, below propane's
  const Species& methane = fugacity_test::ternary()[0];
  const auto value = [&](std::size_t i, double tt) {
    return c[i][0] + c[i][1] * tt + c[i][2] * tt * tt;
  };
  const double h1 =
      value(0, methane.tc) + (t - methane.tc) * (c[0][1] + 2.0 * c[0][2] * methane.tb);
  const double h2 = value(1, t);
  const std::vector<double> x = {1.0, 1.0};  // equimolar amounts
  // The Redlich-Kister block: A(1,2) = 300 K, A(2,1) = 80 K, the rest 0.
  BlockData rk;
  rk.reals.assign(16, 0.0);
  rk.reals[0 + 2 * 1] = 300.0;
  rk.reals[1 + 2 * 0] = 80.0;
  for (std::int32_t second : {417, 419}) {
    SCOPED_TRACE(second);
    useMethod(1, {}, 0);
    methods::PMCTL2.secondLiquidCode = second;
    if (second == 419) {
      methods::PMCTL2.secondLiquidLength = fugacity_test::holdBlock(rk);
      methods::PMCTL2.secondLiquidAddress = methods::LDSTAT.address;
    }
    const Enthalpy e = enthalpy(2, x, t, 3000.0);
    const double mixing = second == 419 ? kR * 0.25 * 300.0 : 0.0;  // d = 0: x1 x2 A(1,2)
    EXPECT_EQ(e.status, 0);
    EXPECT_NEAR(e.h, 0.5 * (h1 + h2) + mixing, 1e-9 * std::fabs(e.h));
  }
}

// Method 202 for a vapour of pure water: no non-water part, so H and Cp are the water's.
TEST_F(PhaseDrivers, CorrelationEnthalpyOfPureWaterIsTheWaters) {
  problem::THCTL.idecnt = 3;
  useMethod(202, {}, 0);
  double hw = 0.0, cpw = 0.0;
  pure::WPROP(static_cast<std::int32_t>(pure::WaterProperty::Enthalpy), 0, 450.0, 500.0, hw, cpw, 1,
              0, 0, 0, 0.0);
  const Enthalpy e = enthalpy(1, {0.0, 0.0, 1.0}, 450.0, 500.0);
  EXPECT_DOUBLE_EQ(e.h, hw);
  EXPECT_DOUBLE_EQ(e.cp, cpw);
}

// With the timing switch on each driver counts its calls in its own slot of TIMST2.
TEST_F(PhaseDrivers, TimingSwitchCountsTheCalls) {
  useMethod(101, fugacity_test::cubicWithPairs(101, fugacity_test::ternary()));
  const auto count = [] {
    std::vector<std::int32_t> c;
    for (std::size_t k = 11; k <= 14; ++k) c.push_back(services::TIMST2.calls(k));
    return c;
  };
  const auto run = [] {
    enthalpy(1, fugacity_test::kVapour, 350.0, 2000.0);
    enthalpy(2, kLiquid, 300.0, 5000.0);
    entropy(1, fugacity_test::kVapour, 350.0, 2000.0);
    entropy(2, kLiquid, 300.0, 5000.0);
  };
  const std::vector<std::int32_t> before = count();
  run();
  EXPECT_EQ(count(), before);
  {
    const testing_support::ScopedValue<std::int32_t> timing(
        services::GDPOPT.words(services::kDiagnosticSwitchBase + services::kTimingSwitch), 1);
    run();
  }
  const std::vector<std::int32_t> after = count();
  for (std::size_t k = 0; k < after.size(); ++k) EXPECT_EQ(after[k], before[k] + 1);
}

// A user-added method (901) whose routine answers the whole property H/(R T): the drivers
// give what the user-method interface gives, with the liquid's water values beside it.
void wholeAnswer() {
  phase::UKHCOM.isNew = 1;
  phase::UKHCOM.flag = static_cast<std::int32_t>(phase::UserAnswer::Whole);
  phase::UKHCOM.value1 = 3.0F;
  phase::UKHCOM.value2 = 3.01F;
}

TEST_F(PhaseDrivers, UserMethodAnswersPassThrough) {
  phase::setUserRoutine(1, &wholeAnswer);
  useMethod(901, {});
  problem::THCTL.idecnt = 3;
  for (std::int32_t ph : {1, 2}) {
    SCOPED_TRACE(ph);
    const std::vector<double> x = {0.5, 0.3, 0.2};
    double h = 0.0, cp = 0.0, z2 = 1.0, z1 = 0.0;
    std::int32_t flag = 0;
    phase::UKHSDR(901, ph == 1 ? 7 : 6, 2, ph, 3, x, x, x, 320.0, 1500.0, 1, h, cp, 0.0, 0.0, flag,
                  z2, z1, 0.0);
    ASSERT_EQ(flag, 1);
    const Enthalpy e = enthalpy(ph, x, 320.0, 1500.0);
    EXPECT_EQ(e.h, h);
    EXPECT_EQ(e.cp, cp);
    if (ph == 2) {
      double hw = 0.0, cpw = 0.0;
      pure::WPROP(2, 0, 320.0, 1500.0, hw, cpw, 2, 0, 0, 0, 0.8 * 1500.0);
      EXPECT_DOUBLE_EQ(e.hw, hw);
    } else {
      EXPECT_EQ(e.hw, 0.0);
    }
  }
  phase::setUserRoutine(1, nullptr);
}

// At a vanishing pressure every method's entropy is the ideal gas's, the ideal mixing term
// counted once.
TEST_F(PhaseDrivers, EntropyTendsToTheIdealGasAtLowPressure) {
  const std::vector<double> x = {0.5, 0.3, 0.2};
  const double t = 400.0, p = 1e-3;
  useMethod(107, {});
  const double ideal = entropy(1, x, t, p);
  const std::vector<Species>& c = fugacity_test::ternary();
  const std::vector<std::pair<std::int32_t, BlockData>> methods = {
      {101, fugacity_test::cubicWithPairs(101, c)},
      {110, density_test::starlingBlock(c, {0.01, 0.02, 0.0})},
      {211, density_test::leeKeslerBlock(211, c, false)},
      {217, familyBlock(c)}};
  for (const auto& [code, block] : methods) {
    SCOPED_TRACE(code);
    useMethod(code, block);
    EXPECT_NEAR(entropy(1, x, t, p), ideal, 1e-4);
  }
}

}  // namespace
