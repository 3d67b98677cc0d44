// Helpers of the equilibrium tests and of the layers above: the sour-water parameter block, the
// fugacity and K-value set-ups, and the binary bubble point and azeotrope search of the activity
// models.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "problem/problem.hpp"
#include "thermo/equilibrium/equilibrium.hpp"
#include "thermo/equilibrium/slots.hpp"
#include "thermo/pure/pure_test_support.hpp"

// Test support of the sour-water model: a method-510 coefficient block of water, ammonia,
// carbon dioxide and hydrogen sulphide (optionally methane) built from published data, and
// liquids given by molalities.
namespace sour_test {

// Molar amount of water in 1 kg.
inline constexpr double kWaterPerKg = 55.508;
inline constexpr double kR = 1.987;  // cal/(mol K), as the model's constants

// Standard reaction properties at 298.15 K in cal/mol and cal/(mol K).
struct Reaction {
  double dH = 0.0;
  double dS = 0.0;
  double dCp = 0.0;
};
Reaction operator+(Reaction a, Reaction b);
Reaction operator-(Reaction a, Reaction b);
// The properties of ln K = A/T + B ln T + C T + D at 298.15 K.
Reaction fromCorrelation(double a, double b, double c, double d);
// A temperature-independent ln K.
Reaction constantLnK(double lnK);

// The block's data, editable by a test before it builds the block.
struct BlockData {
  std::int32_t n = 4;
  std::vector<double> reals;
  // Offsets of the layout.
  equilibrium::SourWaterBlock::Offsets at() const { return {static_cast<std::size_t>(n)}; }
  double& molecule(std::size_t offset, std::int32_t i) {
    return reals[offset + static_cast<std::size_t>(i - 1)];
  }
  double& pair(std::size_t offset, std::int32_t i, std::int32_t j) {
    return reals[offset + static_cast<std::size_t>((j - 1) * n + (i - 1))];
  }
  void setReaction(std::int32_t j, const Reaction& r);
  Reaction reaction(std::int32_t j) const;
  equilibrium::SourWaterBlock view() const { return {reals, n}; }
};

// The published block; with METHANE a fifth molecule that takes part in the molecular terms.
BlockData publishedBlock(bool methane = false);

// Reactions 8 and 9 with constants that make carbamic acid and urea a visible part of the
// carbamate (values chosen for the balance tests, not from a source).
void activateCarbamicAcidAndUrea(BlockData& data);

// Gathered liquid fractions of 1 kg of water with the molalities (mol/kg) of ammonia, carbon
// dioxide, hydrogen sulphide and, for a fifth molecule, methane.
void setLiquid(equilibrium::SourWaterWork& work, std::int32_t n, double ammonia, double carbon,
               double sulphur, double methane = 0.0);

// A fresh start: messages, and the once-only registry reset so that the model's constants
// count as never evaluated.
void startModel();

// pH = -log10(a_H), a_H = gamma_H m_H with the molality m_H = x_H/x_water 55.508.
double pH(const equilibrium::SourWaterWork& work);
// Molality of a true fraction.
double molality(const equilibrium::SourWaterWork& work, double fraction);

}  // namespace sour_test

// Support of the vapour fugacity tests: parameter blocks of every vapour method family, a run
// with components and flash work arrays, held blocks made current as the loaders leave them,
// calls of FVCALC with owned outputs, and the table of method families.
namespace fugacity_test {

using density_test::BlockData;
using density_test::Species;

inline constexpr double kR = 8.314471;
// Words of every flash work array: 8 x 8 components at most.
inline constexpr std::int32_t kArrayWords = 64;

// A ternary of methane, propane and n-pentane, and a vapour of it.
const std::vector<Species>& ternary();
extern const std::vector<double> kVapour;

// ---------------------------------------------------------------------------------------
// Blocks
// ---------------------------------------------------------------------------------------

// The Peng-Robinson block of a cubic code with temperature-dependent pair terms in all its
// groups (the eight-group sour-water and electrolyte codes in the layout of 116).
BlockData cubicWithPairs(std::int32_t code, const std::vector<Species>& comps);
// Method 113: the Peng-Robinson head with the group-contribution model of the ternary.
BlockData groupBlock(const std::vector<Species>& comps);
// Methods 125 to 128 for a made-up ternary; SQUAREWELL adds kappa (125, 127).
BlockData hardChainBlock(bool squareWell);

// Method 210: per component Vc (m3/kmol), Tc (K), Pc (kPa), omega, dipole (debye), eta.
struct VirialSpecies {
  double vc, tc, pc, omega, mu, eta;
};
BlockData virialBlock(const std::vector<VirialSpecies>& s);
extern const VirialSpecies kVirialMethane;
extern const VirialSpecies kVirialNitrogen;
extern const VirialSpecies kVirialPropane;
extern const VirialSpecies kVirialWater;

// Method 115 for methane, water and acetic acid with the acid's association parameter.
BlockData hocBlock(double aceticEta);
// Method 123 for an inert gas with a dimerizing acid.
BlockData dimerBlock();

// ---------------------------------------------------------------------------------------
// The run
// ---------------------------------------------------------------------------------------

// A fresh run with the ternary's component data and every flash work array of kArrayWords.
void startFugacityRun();

// Builds the block in core and makes it the held block; returns its length.
std::int32_t holdBlock(const BlockData& data);
// An equation-of-state K-value method CODE with its block held.
void useEquationOfState(std::int32_t code, const BlockData& data);
// An activity K-value method whose vapour-phase method is CODE (107: an ideal vapour).
void useActivityVapour(std::int32_t code, const BlockData& data);

// What FVCALC returns.
struct Result {
  std::vector<double> lnphi;
  double z = -9.0;
  std::int32_t status = -9;
  std::int32_t numerical = 0;
};
Result call(const std::vector<double>& y, double t, double p, std::int32_t request,
            std::int32_t fugacity = 0, std::int32_t numerical = 0);

// The first COUNT values of flash work array K; every value of array K set to VALUE.
std::vector<double> array(std::int32_t k, std::size_t count);
void fill(std::int32_t k, double value);

// sum y_i v_i.
double weighted(const std::vector<double>& y, const std::vector<double>& v);

// ---------------------------------------------------------------------------------------
// The vapour method families
// ---------------------------------------------------------------------------------------

// One family: how to make it current, a vapour state, and how far its derivatives go.
struct Route {
  std::string name;
  std::function<void()> use;
  std::vector<double> y;
  double t, p;
  bool pressure;     // array 24 written
  bool composition;  // array 25 written
  double tolerance;  // relative, of the difference checks; 0: no derivatives
};
std::vector<Route> routes();

}  // namespace fugacity_test

// Support of the K-value engine tests: a run with the ternary of the vapour fugacity tests,
// the flash work arrays and the phase-flag array, a method set made current as the switch
// leaves it (equation of state or activity), Antoine vapour pressures in the correlation set,
// an independent evaluation of the two-parameter cubic equations, and KCALC calls with owned
// outputs.
namespace kvalue_test {

using fugacity_test::BlockData;

inline constexpr std::size_t kN = 3;  // methane, propane, n-pentane

// The ternary's pair coefficients for the cubic K-values, packed k(i, j), j < i: methane /
// propane 0.02, methane / n-pentane 0.03, propane / n-pentane 0.01 (the tests' own choice, of
// the size such pairs take; the tests give the independent evaluation below the same).
inline const std::vector<double> kTernaryPairs{0.02, 0.03, 0.01};

// Antoine constants log10(P/bar) = A - B/(T + C), T in K (NIST Chemistry WebBook).
struct Antoine {
  double a, b, c;
};
extern const Antoine kAntoine[kN];
double antoine(std::size_t i, double t);  // kPa

// A fresh run: components, work arrays, the Antoine set 1001, a zero set header, no water.
// The liquid-liquid split slot is left as it is.
void startKValueRun();

// A liquid-liquid split that finds none (THETA 0), for the slot of a test of this layer,
// below the flash engine that serves it in the library.
void noSplit(const equilibrium::LiquidSplitRequest& request,
             equilibrium::LiquidSplitResult& result);

// The K-value method CODE with its block held, the K-value option digit OPTION and the
// option word of the K-value slot (its hundreds digit is the rigorous-K flag).
void useKValueMethod(std::int32_t code, const BlockData& block, std::int32_t option,
                     std::int32_t optionWord = 0);
// The liquid-liquid method CODE of the set (0: none).
void useLiquidLiquidMethod(std::int32_t code);

// The two cubic forms of the tests.
enum class Cubic { PengRobinson, Soave };
BlockData cubicBlock(Cubic form, const std::vector<double>& kij);

// ln(phi) of every component of a phase of composition Z at T and P by the cubic FORM with
// the classical mixing rule, solved in the test (vapour: largest root; liquid: smallest).
std::vector<double> independentLnPhi(Cubic form, const std::vector<double>& kij,
                                     const std::vector<double>& z, double t, double p, bool liquid);

// What KCALC returns, with the work arrays it leaves.
struct KResult {
  std::vector<double> k, dkdt, dkdp;
  double zv = -9.0, zl = -9.0;
  std::int32_t kccall = 0, ierr = -9, ifugst = -9;
};
KResult kcalc(const std::vector<double>& y, const std::vector<double>& x, double t, double p,
              std::int32_t kcopt, std::int32_t kcdrv = 0, std::int32_t kccall = 12);

// The phase flags of the integer work array.
std::vector<std::int32_t> flags();

}  // namespace kvalue_test

// Support of the activity-model tests: one model with the arrays its routine takes, called
// with owned outputs; the bubble point and the azeotrope of a binary liquid under modified
// Raoult's law, solved by bisection, for a model's ln gamma or a closed form.
namespace activity_test {

// One activity model: its code (403 UNIQUAC, 404 Wilson, 410 van Laar, 411 Margules), its
// component count, its parameters by columns and its control words, cache and work (the
// control words and cache only where the model keeps them).
struct Model {
  std::int32_t code = 0;
  std::size_t n = 2;
  std::vector<double> param, cache, work;
  std::vector<std::int32_t> ictl;
};

// What one call gives: ln gamma, its temperature and composition derivatives, G^E/RT and
// H^E/RT^2, the status.
struct Result {
  std::vector<double> lngam, dlngdt, dlngdx;
  double gert = -99.0, hert2 = -99.0;
  std::int32_t status = -9;
};

// The model's routine on the liquid X at T (K) and 101.325 kPa with the request word REQUEST;
// the arrays start at -99, G^E/RT and H^E/RT^2 at SEED.
Result evaluate(Model& m, const std::vector<double>& x, double t, std::int32_t request,
                double seed);

// A binary at pressure P (kPa) with an ideal vapour: y_i P = x_i gamma_i(x, T) Psat_i(T).
// T is in whatever unit the functions agree on.
struct BinaryVle {
  std::function<double(double t)> psat1, psat2;  // kPa
  double p = 101.325;
  double tLow = 0.0, tHigh = 0.0;  // the bracket of every bubble temperature
};

// ln gamma of both components of the liquid x1, 1 - x1 at T.
using LnGamma = std::function<std::array<double, 2>(double x1, double t)>;

// The bubble temperature of liquid X1 by 80 bisections of the bracket; GAP is
// gamma_1 Psat_1 - gamma_2 Psat_2 at the last temperature tried (positive: component 1
// is the more volatile there).
double bubbleTemperature(const BinaryVle& vle, const LnGamma& lnGamma, double x1, double& gap);

// The azeotrope in (X1LOW, X1HIGH), where GAP changes sign from positive to negative, by 50
// bisections; returns its x1, and T its bubble temperature.
double azeotrope(const BinaryVle& vle, const LnGamma& lnGamma, double x1Low, double x1High,
                 double& t);

// The azeotrope in (X1LOW, X1HIGH) by the routine's ln gamma ROUTINE, checked against the one
// the closed form CLASSIC gives: both the composition and the temperature agree within 1e-9.
// Returns the routine's x1, and T its bubble temperature.
double sameAzeotrope(const BinaryVle& vle, const LnGamma& routine, const LnGamma& classic,
                     double x1Low, double x1High, double& t);

}  // namespace activity_test
