// The carbon-dioxide-rich fluid beside its critical point (about 301 K and 7655 kPa): what a
// host reads of each phase is a state of the equation. Just above the dew point the cubic of
// the one phase has one real root whose slope fails the phase check of the K-value iterations;
// the phase was evaluated on the pseudo-root made there, whose pressure is extrapolated: its Z
// was up to 31 % and its enthalpy up to 1,326 kJ/kmol off the equation's, the enthalpy fell as
// the temperature rose (302.0 to 303.5 K at 7650 kPa), and the enthalpy and entropy searches
// (types 3 and 9) landed up to 2.7 K from the state whose value they were given.
//
// Checked against the tests' own long-double Peng-Robinson equation
// (support/peng_robinson_reference.hpp): the enthalpy as H(T, P) - H(T, P0) at P0 so low that
// the phase is an ideal gas there, against the equation's residual enthalpy at P less that at
// P0, so that both sides share the library's ideal-gas enthalpy. The searches are judged on the
// equation's whole enthalpy and entropy: the problem's own ideal-gas heat capacities with the
// equation's departures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "routed_problem.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace carbon_dioxide_roots_test {

using pr_reference::Real;

constexpr std::int32_t kFixedState = 1, kEnthalpyAtP = 3, kEntropyAtP = 9;
constexpr std::int32_t kVapour = 1, kLiquid = 2;
constexpr double kIdealPressure = 1e-3;  // kPa
// The equation's Z and enthalpy, relative.
constexpr double kOnTheEquation = 1e-6;
// The searches' temperature, relative, from the state whose enthalpy or entropy is the value
// given (the header's 1e-7). The value a host takes from an answer is a single-precision word:
// the state it names lies up to half its last place over the heat capacity from the answer's
// (4e-8 of T here, where the entropy's word is 1.5e-5 kJ/(kmol K) wide), and the temperature
// the search returns is such a word too; the pseudo-roots' searches landed up to 2.7 K away.
constexpr double kSearchTolerance = 1e-7;
// The entropy's reference state of the ideal gas: 1 degree Rankine and 101.325 kPa.
constexpr Real kEntropyReferenceTemperature = 5.0L / 9.0L;  // K
constexpr Real kEntropyReferencePressure = 101.325L;        // kPa
constexpr Real kGasConstant = 8.314471L;                    // kJ/(kmol K), as the equation's

// The band beside the critical point: one phase above the dew point, two below it. With
// VENDRAKOL_FINE_CO2_BAND set, a finer grid over 300-306 K and 7300-8300 kPa (minutes): steps of
// 0.25 K and 100 kPa, and of 1/16 K for the heat capacity's sign.
bool fineBand() { return std::getenv("VENDRAKOL_FINE_CO2_BAND") != nullptr; }
std::vector<double> steps(double from, double to, double step) {
  std::vector<double> out;
  for (int k = 0; from + k * step <= to + 1e-9; ++k) out.push_back(from + k * step);
  return out;
}
const std::vector<double> kTemperatures =
    fineBand() ? steps(300.0, 306.0, 0.25)
               : std::vector<double>{302.0, 302.5, 303.0, 303.5, 304.0, 305.0};
const std::vector<double> kPressures =
    fineBand() ? steps(7300.0, 8300.0, 100.0)
               : std::vector<double>{7300.0, 7500.0, 7650.0, 7800.0, 8000.0, 8300.0};
const std::vector<double> kRisingTemperatures =
    fineBand() ? steps(300.0, 306.0, 0.0625) : steps(301.5, 305.0, 0.125);

// A problem that holds the fluid: its components, the fluid's composition in them, and the
// route's switches (none for the gas plant's own problem).
struct Plant {
  std::string name;
  std::vector<fixtures::ComponentSpec> components;
  std::vector<double> z;
  // Each component's ideal-gas enthalpy, H = sum c_k T^k (kJ/kmol, T in K), the problem's own.
  std::vector<std::vector<double>> idealGasEnthalpy;
  bool gasPlant = false;
  exports_test::NamedRoute route{"gas plant", 0, 0, false};
};

// Carbon dioxide / nitrogen / methane / hydrogen sulphide 0.96 / 0.02 / 0.015 / 0.005 in the
// natural-gas plant (its Peng-Robinson set 1, every pair coefficient 0), dry and with 300 ppm
// water, and in a problem of those four components on each route the switches choose.
std::vector<Plant> plants() {
  std::vector<Plant> out;
  Plant gas{"gas plant", {}, {0.02, 0.96, 0.005, 0.015, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}, {}, true};
  for (const std::string& n : fixtures::kGasPlantComponents) {
    gas.components.push_back(fixtures::publishedComponent(n));
    // The set integrates Cp = A + B T + C T^2 + D T^3 from 0 K.
    const auto [a, b, c, d] = fixtures::idealGasHeatCapacity(n);
    gas.idealGasEnthalpy.push_back({0.0, a, b / 2.0, c / 3.0, d / 4.0});
  }
  out.push_back(gas);
  // The storage stream: the same fluid with 300 ppm water, in the same set.
  Plant storage = gas;
  storage.name = "storage stream";
  storage.z[1] -= 3e-4;
  storage.z[9] = 3e-4;
  out.push_back(storage);
  for (const exports_test::NamedRoute& r : exports_test::everyNamedRoute()) {
    Plant p{r.name, {}, {0.96, 0.02, 0.015, 0.005}, {}, false, r};
    for (const char* n : {"CARBON DIOXIDE", "NITROGEN", "METHANE", "HYDROGEN SULFIDE"}) {
      p.idealGasEnthalpy.push_back(exports_test::routedIdealGasEnthalpy(p.components.size()));
      p.components.push_back(fixtures::publishedComponent(n));
    }
    out.push_back(p);
  }
  return out;
}

std::vector<Real> normalised(const std::vector<double>& x) {
  Real sum = 0.0L;
  for (const double v : x) sum += v;
  std::vector<Real> out;
  for (const double v : x) out.push_back(v / sum);
  return out;
}

// The mole fractions the flash takes of the feed Z: single-precision amounts, normalised.
std::vector<Real> flashedFractions(const std::vector<double>& z) {
  std::vector<double> words;
  for (const double v : z) words.push_back(static_cast<float>(v));
  return normalised(words);
}

void PrintTo(const Plant& plant, std::ostream* os) { *os << plant.name; }

pr_reference::PengRobinson equationAt(const Plant& plant, double t, double p) {
  std::vector<pr_reference::Component> c;
  for (const fixtures::ComponentSpec& e : plant.components) {
    c.push_back({e.criticalTemperature, e.criticalPressure, e.acentricFactor});
  }
  return pr_reference::PengRobinson(c, {}, t, p);
}

// The equation's molar enthalpy (kJ/kmol) or entropy (kJ/(kmol K)) of one phase of fractions
// X at T K and P kPa on the root ROOT (as lnPhi's): the ideal gas's from the problem's
// heat capacities, S = sum x_i integral(Cp_i / T) from the reference temperature - R sum x_i
// ln x_i - R ln(P / P_ref), plus the equation's departure.
Real equationValue(const Plant& plant, const std::vector<Real>& x, int root, bool entropy, Real t,
                   Real p) {
  const pr_reference::PengRobinson eos =
      equationAt(plant, static_cast<double>(t), static_cast<double>(p));
  const Real tr = kEntropyReferenceTemperature;
  Real ideal = 0.0L;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (!(x[i] > 0.0L)) continue;
    // H = sum c_k T^k, Cp = sum k c_k T^(k-1), integral(Cp / T) = c_1 ln(T / Tr) +
    // sum (k >= 2) k c_k / (k - 1) (T^(k-1) - Tr^(k-1)).
    const std::vector<double>& c = plant.idealGasEnthalpy[i];
    Real own = 0.0L;
    for (std::size_t k = 0; k < c.size(); ++k) {
      const auto kr = static_cast<Real>(k);
      if (!entropy) {
        own += c[k] * std::pow(t, kr);
      } else if (k == 1) {
        own += c[k] * std::log(t / tr);
      } else if (k >= 2) {
        own += kr * c[k] / (kr - 1.0L) * (std::pow(t, kr - 1.0L) - std::pow(tr, kr - 1.0L));
      }
    }
    ideal += x[i] * (entropy ? own - kGasConstant * std::log(x[i]) : own);
  }
  if (!entropy) return ideal + eos.residualEnthalpy(x, root);
  return ideal - kGasConstant * std::log(p / kEntropyReferencePressure) +
         eos.residualEntropy(x, root);
}

// The temperature at P where the equation's one phase of X (ROOT) has the enthalpy or entropy
// VALUE, by secant steps from T0.
Real exactInverse(const Plant& plant, const std::vector<Real>& x, int root, bool entropy,
                  Real value, Real t0, Real p) {
  Real ta = t0, fa = equationValue(plant, x, root, entropy, ta, p) - value;
  Real tb = t0 * (1.0L + 1e-6L), fb = equationValue(plant, x, root, entropy, tb, p) - value;
  for (int k = 0; k < 40 && fb != fa && std::fabs(tb - ta) > 1e-15L * tb; ++k) {
    const Real tc = tb - fb * (tb - ta) / (fb - fa);
    ta = tb, fa = fb;
    tb = tc, fb = equationValue(plant, x, root, entropy, tb, p) - value;
  }
  return tb;
}

// VPROPS of X taken as PHASE at T K and P kPa: the enthalpy (kJ/kmol) and Z.
struct Props {
  std::int32_t ierr = -999;
  double h = 0.0, z = 0.0;
};
Props vprops(std::vector<double> x, double t, double p, std::int32_t phase) {
  const std::int32_t debug = 0, nprop = 9, ncomp = static_cast<std::int32_t>(x.size());
  const double pHost = p * 1000.0;
  const std::string stream = "FEED";
  std::array<double, 9> out{};
  Props r;
  VPROPS(&debug, stream.data(), static_cast<std::int32_t>(stream.size()), &t, &pHost, x.data(),
         &phase, &ncomp, &nprop, out.data(), &r.ierr);
  r.h = out[3] / 1000.0;
  r.z = out[6];
  return r;
}

class CarbonDioxideRoots : public ::testing::TestWithParam<Plant> {
 protected:
  void SetUp() override {
    const Plant& plant = GetParam();
    dir_ = std::make_unique<testing_support::TempDir>();
    const char* name = plant.gasPlant ? "gasplant" : "roots";
    fixtures::ProblemDescription d = fixtures::naturalGasPlant();
    if (!plant.gasPlant) {
      d = exports_test::routedProblem(
          name, plant.components, std::vector<double>(6, 0.0), 303.0, 7650.0, plant.z,
          {plant.route.liquidLiquid, plant.route.switch41, plant.route.switch45});
      // The built-in transport methods: VPROPS forms every property.
      for (std::size_t slot = 12; slot <= 16; ++slot) d.methodSets[0].codes[slot - 1] = 2;
    }
    fixtures::buildProblem(dir_->path(), d);
    ASSERT_EQ(exports_test::openThroughExport(*dir_, name), 0);
  }
  void TearDown() override { PACLOS(); }

  // The phase X (PHASE) at T K and P kPa, whose enthalpy the flash gave as H (kJ/kmol), and
  // VPROPS of it: Z and the enthalpy on the equation's root, the phase's own of three.
  void expectOnTheEquation(const std::vector<double>& x, std::int32_t phase, double h, double t,
                           double p) {
    const Plant& plant = GetParam();
    // The words come in single precision: their sum is 1 to about 3e-8, which is 5e-7 of Z here.
    const std::vector<Real> xr = normalised(x);
    const int root = phase == kVapour ? 1 : 2;
    Real z = 0.0L;
    const Real departure = equationAt(plant, t, p).residualEnthalpy(xr, root, &z) -
                           equationAt(plant, t, kIdealPressure).residualEnthalpy(xr, 1);
    const Props ideal = vprops(x, t, kIdealPressure, kVapour);
    const Props at = vprops(x, t, p, phase);
    ASSERT_EQ(ideal.ierr, 0);
    ASSERT_EQ(at.ierr, 0);
    // The enthalpy's reference state is the set's: the scale is the larger of the enthalpy and
    // its departure, the equation's part of it.
    const double expected = ideal.h + static_cast<double>(departure);
    const double scale = std::max(std::fabs(expected), std::fabs(static_cast<double>(departure)));
    EXPECT_NEAR(h, expected, kOnTheEquation * scale) << "the flash's enthalpy";
    EXPECT_NEAR(at.h, expected, kOnTheEquation * scale) << "VPROPS' enthalpy";
    EXPECT_NEAR(at.z, static_cast<double>(z), kOnTheEquation * static_cast<double>(z))
        << "VPROPS' Z";
  }

  std::unique_ptr<testing_support::TempDir> dir_;
};

// Every phase of the fixed-state flashes of the band, and VPROPS of it as the phase the flash
// names and as the other: Z and the enthalpy are the equation's. Where the phase's cubic has
// one real root, both names give that root.
TEST_P(CarbonDioxideRoots, EveryPhaseLiesOnTheEquationsRoot) {
  testing_support::StopThrows stop;
  const Plant& plant = GetParam();
  for (const double t : kTemperatures) {
    for (const double p : kPressures) {
      SCOPED_TRACE(std::to_string(t) + " K, " + std::to_string(p) + " kPa");
      const exports_test::VflashCall c = exports_test::vflash(kFixedState, t, p, plant.z);
      EXPECT_EQ(c.ierr, 0);
      if (c.ierr != 0) continue;
      if (c.fv > 0.0) {
        SCOPED_TRACE("vapour");
        expectOnTheEquation(c.y, kVapour, c.hv / 1000.0, t, p);
      }
      if (c.fl > 0.0) {
        SCOPED_TRACE("liquid");
        expectOnTheEquation(c.x, kLiquid, c.hl / 1000.0, t, p);
      }
      if (c.fw > 0.0) {
        SCOPED_TRACE("second liquid");
        expectOnTheEquation(c.w, kLiquid, c.hw / 1000.0, t, p);
      }
      if (c.fv == 1.0 || c.fl == 1.0) {
        // The one phase taken as the other: the same root where the cubic has one.
        Real z1 = 0.0L, z2 = 0.0L;
        const pr_reference::PengRobinson eos = equationAt(plant, t, p);
        const std::vector<Real> xr = normalised(plant.z);
        eos.lnPhi(xr, &z1, 1);
        eos.lnPhi(xr, &z2, 2);
        if (z1 == z2) {
          const Props v = vprops(plant.z, t, p, kVapour), l = vprops(plant.z, t, p, kLiquid);
          EXPECT_NEAR(v.z, l.z, kOnTheEquation * v.z) << "one root, one Z";
          EXPECT_NEAR(v.h, l.h, kOnTheEquation * std::fabs(v.h)) << "one root, one enthalpy";
        }
      }
    }
  }
}

// At each pressure of the band the enthalpy and entropy of the fixed-state flashes rise with
// the temperature: the heat capacity of a stable state is positive.
TEST_P(CarbonDioxideRoots, EnthalpyAndEntropyRiseWithTemperature) {
  testing_support::StopThrows stop;
  const Plant& plant = GetParam();
  for (const double p : kPressures) {
    double h = -1e300, s = -1e300, before = 0.0;
    for (const double t : kRisingTemperatures) {
      SCOPED_TRACE(std::to_string(before) + " to " + std::to_string(t) + " K at " +
                   std::to_string(p) + " kPa");
      const exports_test::VflashCall c = exports_test::vflash(kFixedState, t, p, plant.z);
      EXPECT_EQ(c.ierr, 0);
      if (c.ierr != 0) continue;
      EXPECT_GT(c.enthalpy(), h);
      EXPECT_GT(c.entropy(), s);
      h = c.enthalpy();
      s = c.entropy();
      before = t;
    }
  }
}

// Types 3 and 9, given the enthalpy or the entropy of a fixed-state flash of the band (one
// phase) and its pressure, return the state where the equation's enthalpy or entropy is the
// value given, to the header's 1e-7, from a start below the band and one above it. The
// equation itself answers the fixed-state flash: its enthalpy and entropy are those the
// flash gave, to their single precision.
TEST_P(CarbonDioxideRoots, EnthalpyAndEntropySearchesReturnTheirState) {
  testing_support::StopThrows stop;
  const Plant& plant = GetParam();
  for (const double t : kTemperatures) {
    for (const double p : kPressures) {
      const exports_test::VflashCall at = exports_test::vflash(kFixedState, t, p, plant.z);
      EXPECT_EQ(at.ierr, 0) << t << " K, " << p << " kPa";
      if (at.ierr != 0) continue;
      // A state of two phases (the storage stream's water beside its dew point) is judged
      // against its own temperature: the equation's split is not computed here.
      const bool onePhase = at.fv == 1.0 || at.fl == 1.0;
      const std::vector<Real> x = flashedFractions(plant.z);
      const int root = at.fv == 1.0 ? 1 : 2;
      const Real pAt = at.pOut / 1000.0;
      for (const std::int32_t type : {kEnthalpyAtP, kEntropyAtP}) {
        const bool entropy = type == kEntropyAtP;
        const double given = entropy ? at.entropy() : at.enthalpy();
        Real named = at.tOut;
        if (onePhase) {
          // The values agree to 3e-7 of the larger of the value and 50 K of R's heat capacity
          // (R): the word's half place and the up to 3e-4 kJ/kmol the set's enthalpy lies
          // below the equation's, under 3e-8 of T even over the ideal gas's heat capacity.
          const double scale = std::max(std::fabs(given / 1000.0),
                                        static_cast<double>(kGasConstant) * (entropy ? 1.0 : 50.0));
          const Real own = equationValue(plant, x, root, entropy, at.tOut, pAt);
          EXPECT_NEAR(given / 1000.0, static_cast<double>(own), 3e-7 * scale)
              << (entropy ? "the entropy" : "the enthalpy") << " of " << t << " K, " << p
              << " kPa";
          named = exactInverse(plant, x, root, entropy, given / 1000.0L, at.tOut, pAt);
        }
        for (const double start : {295.0, 312.0}) {
          SCOPED_TRACE("type " + std::to_string(type) + " for " + std::to_string(t) + " K at " +
                       std::to_string(p) + " kPa from " + std::to_string(start) + " K");
          exports_test::VflashCall c;
          c.type = type;
          c.t = start;
          c.p = p * 1000.0;
          c.h = entropy ? 0.0 : given;
          c.s = entropy ? given : 0.0;
          c.z = plant.z;
          c.ncomp = static_cast<std::int32_t>(plant.z.size());
          c.run();
          EXPECT_EQ(c.ierr, 0);
          if (c.ierr != 0) continue;
          EXPECT_NEAR(c.tOut / static_cast<double>(named), 1.0, kSearchTolerance);
        }
      }
    }
  }
}

// VPROPS of a pure fluid beside its critical point, as one phase: Z is the equation's at the T
// and P the host gave, to 1e-6. Z moves there by up to some hundred times the relative step of
// P (and without bound at the critical point itself), and VPROPS evaluated it at the state's
// single-precision words (degrees Fahrenheit and psia), up to 6e-8 of P away: 1e-6 to 3.3e-6
// off the equation's root within 0.5 % of the critical point, 1.8e-3 and 5.4e-3 at carbon
// dioxide's and methane's critical point. The root at the words' state was the equation's to
// 1e-10: no pseudo-root and no loose polish.
TEST(PureFluidRoots, CompressibilityBesideTheCriticalPointIsTheEquations) {
  testing_support::StopThrows stop;
  struct Row {
    double tr, pr;  // T / Tc, P / Pc
  };
  const Row rows[] = {{1.0, 1.0}, {1.0, 0.998}, {1.0, 0.999}, {1.0, 1.001},
                      {1.0, 1.002}, {0.999, 0.999}, {1.001, 1.002}, {1.001, 1.005}};
  for (const char* name : {"CARBON DIOXIDE", "METHANE", "ETHANE"}) {
    const fixtures::ComponentSpec c = fixtures::publishedComponent(name);
    // A second component, absent from every composition asked for.
    const std::vector<fixtures::ComponentSpec> components{
        c, fixtures::publishedComponent("PROPANE")};
    fixtures::ProblemDescription d = exports_test::routedProblem(
        "pure", components, {0.0}, 300.0, 5000.0, {1.0, 0.0}, {false, 2, 0});
    for (std::size_t slot = 12; slot <= 16; ++slot) d.methodSets[0].codes[slot - 1] = 2;
    testing_support::TempDir dir;
    fixtures::buildProblem(dir.path(), d);
    ASSERT_EQ(exports_test::openThroughExport(dir, "pure"), 0);
    for (const Row& row : rows) {
      const double t = c.criticalTemperature * row.tr, p = c.criticalPressure * row.pr;
      const pr_reference::PengRobinson eos(
          {{c.criticalTemperature, c.criticalPressure, c.acentricFactor}}, {}, t, p);
      for (const std::int32_t phase : {kVapour, kLiquid}) {
        SCOPED_TRACE(std::string(name) + " at " + std::to_string(row.tr) + " Tc, " +
                     std::to_string(row.pr) + " Pc, as phase " + std::to_string(phase));
        Real z = 0.0L;
        eos.lnPhi({1.0L}, &z, phase == kVapour ? 1 : 2);
        const Props at = vprops({1.0, 0.0}, t, p, phase);
        ASSERT_EQ(at.ierr, 0);
        EXPECT_NEAR(at.z, static_cast<double>(z), kOnTheEquation * static_cast<double>(z));
      }
    }
    PACLOS();
  }
}

INSTANTIATE_TEST_SUITE_P(EachRoute, CarbonDioxideRoots, ::testing::ValuesIn(plants()),
                         [](const ::testing::TestParamInfo<Plant>& param) {
                           std::string n = param.param.name;
                           for (char& ch : n) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return n;
                         });

}  // namespace carbon_dioxide_roots_test
}  // namespace
