// Helpers of the pure-component tests and of the layers above: the correlation sets and method
// blocks of the published components, and the equation-of-state and density set-ups.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fixtures/problem_builder.hpp"
#include "services/markers.hpp"

// Test support of the correlation tests: a fresh run with the shipped unit tables, component
// constants in the core store, and correlation-set blocks built straight in the core store
// and made the current set, as XPSETF leaves a set it has read.
namespace correlation_testing {

// Temperature unit codes of the shipped unit table (class 1).
inline constexpr std::int32_t kKelvin = 10;
inline constexpr std::int32_t kCelsius = 11;
inline constexpr std::int32_t kRankine = 12;
inline constexpr std::int32_t kFahrenheit = 13;

// One correlation record.
struct Record {
  std::int32_t component = 1;
  std::int32_t form = 1;
  std::int32_t unitCode = kKelvin;
  std::int32_t unitClass = 1;
  std::int32_t logBase = 1;
  std::int32_t molarBasis = 1;
  double factor = 1.0;
  double auxiliary = 0.0;
  double tmin = services::RMISS;  // in the record's unit
  double tmax = services::RMISS;
  double valueAtTmin = 0.0;  // result units, slopes per K
  double slopeAtTmin = 0.0;
  double valueAtTmax = 0.0;
  double slopeAtTmax = 0.0;
  std::vector<double> coefficients;       // C1..Cn, or the values Y of a table
  std::vector<double> tableTemperatures;  // K, tables only
  bool noCorrelation = false;             // code word 1,000,000
};

// Pure-component constants.
struct Component {
  double molecularWeight = 1.0;
  double boilingPoint = 0.0;         // K
  double criticalTemperature = 0.0;  // K
  double criticalPressure = 0.0;     // kPa
};

// Starts a run: messages, core store, sub-blocks, the shipped unit tables, no correlation
// set, no component data, no diagnostic switch, timing statistics cleared.
void startRun();

// Component constants of components 1..n in the core store, pointed to by COPTRS; the
// property-loop count of COHDR becomes n.
void installComponents(const std::vector<Component>& components);

// Builds the set block of RECORDS (header, component list, integer records, real records)
// in a new core area P (image word 1 at integer word P + 1) of LENGTH words; the block is
// the current sub-block afterwards.
std::int32_t buildSet(const std::vector<Record>& records, std::int32_t& length);

// Builds the set block and makes it the current set of (TYPE, SET).
void installSet(std::int32_t type, std::int32_t set, const std::vector<Record>& records);

// The conversion of a record unit to kelvin: T_K = a t + b.
double toKelvin(std::int32_t unitCode, double t);
double fromKelvin(std::int32_t unitCode, double tk);

// The derivative of F at X by a five-point central difference of step H.
double derivative(const std::function<double(double)>& f, double x, double h = 1.0e-3);

// The record of form 21 (decimal logarithm, kPa) for Antoine constants
// log10(P/bar) = A - B/(T + C), T in K: coefficients A + 2, -B and C.
Record antoineRecord(std::int32_t component, double a, double b, double c);

// RECORDS as correlation set 1 of TYPE for the fixture builder: a fresh run (startRun)
// builds the set block in the core store and its words are copied out.
fixtures::CorrelationSetBlock setBlock(std::int32_t type, const std::vector<Record>& records);

// The same for polynomial records (form 1, kelvin) of components 1..n with the coefficients
// COEFFICIENTS[i] of component i + 1.
fixtures::CorrelationSetBlock polynomialSetBlock(
    std::int32_t type, const std::vector<std::vector<double>>& coefficients);

}  // namespace correlation_testing

// Test support of the liquid-density methods: published component constants, a run with the
// component data in the core store, method parameter blocks built in core and held as the
// liquid-density block of the current method set (as LDWORK leaves a block it has read), and
// independent evaluations of the Lee-Kesler equation.
namespace density_test {

// Constants of a component: the published constants of the fixture builder
// (fixtures::publishedComponent names their sources), and standard specific gravities at
// 60 F from the GPSA Engineering Data Book, physical constants of hydrocarbons.
struct Species {
  const char* name;
  double tc;  // K
  double pc;  // kPa
  double omega;
  double vc;  // m3/kmol
  double zc;
  double mw;  // kg/kmol
  double sg;  // specific gravity at 60 F
  double tb;  // K
  double zra;
  double vstar;  // m3/kmol
  double omegaSrk;
};
extern const Species kMethane;
extern const Species kEthane;
extern const Species kPropane;
extern const Species kButane;
extern const Species kPentane;
extern const Species kWater;

// A fresh run: messages, core store, sub-blocks, units, no component data, no method set,
// the loader and dispatcher state cleared.
void startRun();

// Component constants of components 1..n in the core store (COPTRS), COHDR counts n.
void installComponents(const std::vector<Species>& components);

// The fixture builder's constants of a species.
fixtures::ComponentSpec specOf(const Species& s);

// A parameter block: first and second real and integer sectors.
using BlockData = fixtures::MethodBlock;

// Builds DATA as a sub-block in a new core area and describes it in LDSTAT as the block held
// from the made-up disk ADDRESS, so that a loader asked for that address reads nothing;
// returns its length.
std::int32_t holdBlock(const BlockData& data, std::int32_t address);

// Builds the block in a new core area and makes it the held liquid-density block of method
// CODE: PMCTL1's entry names a made-up disk address that LDSTAT holds, so LDWORK reads
// nothing; the liquid-density class gets REALWORK scratch reals.
void holdLiquidDensityBlock(std::int32_t code, const BlockData& data, std::int32_t realWork = 64);

// The fixture builder's Peng-Robinson block (fixtures::cubicParameterBlock) under code 101;
// the pair parameters k_ij are constant (groups B and C zero). STATE is the cache-state word.
BlockData pengRobinsonBlock(const std::vector<Species>& comps, const std::vector<double>& kij,
                            std::int32_t state = 2);
// The Peng-Robinson data under any cubic code: zero pair coefficients in the code's groups,
// zero coefficients of method 108's term, zero volume shifts of 124, and for 109 and 112 zero
// NRTL parameters (form 1, recomputed at every call).
BlockData cubicBlock(std::int32_t code, const std::vector<Species>& comps);
// The Peng-Robinson a_c, b and alpha of a component at T.
struct PengRobinson {
  double ac, b, alpha;
};
PengRobinson pengRobinson(const Species& s, double t);

// The Lee-Kesler constants of the fixture builder (b1-b4, c1-c4, d1, d2, beta, gamma of the
// simple fluid and of n-octane).
extern const std::vector<double> kLeeKeslerSimple;
extern const std::vector<double> kLeeKeslerReference;
// Z and ln(phi) of one fluid at (Tr, Vr), and the reduced volume of its liquid (smallest) or
// vapour (largest) root at (Tr, Pr), found by a scan and bisection written for the tests.
double leeKeslerZ(const std::vector<double>& fluid, double tr, double vr);
double leeKeslerVolume(const std::vector<double>& fluid, double tr, double pr, bool liquid);
// The fixture builder's corresponding-states block of CODE for the components, with liquid
// bracket rows around the liquid roots of both fluids when BRACKETS.
BlockData leeKeslerBlock(std::int32_t code, const std::vector<Species>& comps, bool brackets);

// The Starling parameters of method 110 in field units from the fixture builder's
// generalized correlation, in the order B0, A0, C0, D0, E0, b, a, d, alpha, c, gamma.
std::vector<double> starlingParameters(const Species& s);
BlockData starlingBlock(const std::vector<Species>& comps, const std::vector<double>& kij);

// The fixture builder's blocks of COSTALD (303): omega_SRK, V*, Tc; Rackett (305): ZRA, Tc,
// Pc, Vc; 302: Pc, Tc, ZRA.
BlockData costaldBlock(const std::vector<Species>& comps);
BlockData rackettBlock(const std::vector<Species>& comps);
BlockData rackettVolumesBlock(const std::vector<Species>& comps);

}  // namespace density_test

// Helpers of the equation-of-state tests: published component constants, the cubic
// families, calls of the mixing rules and root solvers with owned arrays, and a mixture
// model that can be re-evaluated at perturbed temperature and composition.
namespace eos_test {

inline constexpr double kR = 8.314471;

// Critical constants and acentric factors from B. E. Poling, J. M. Prausnitz and
// J. P. O'Connell, "The Properties of Gases and Liquids", 5th ed., Appendix A.
struct Component {
  const char* name;
  double tc;     // K
  double pc;     // kPa
  double omega;  // acentric factor
};
inline constexpr Component kMethane{"methane", 190.56, 4599.0, 0.011};
inline constexpr Component kEthane{"ethane", 305.32, 4872.0, 0.099};
inline constexpr Component kPropane{"propane", 369.83, 4248.0, 0.152};
inline constexpr Component kButane{"n-butane", 425.12, 3796.0, 0.200};
inline constexpr Component kPentane{"n-pentane", 469.7, 3370.0, 0.252};
inline constexpr Component kNitrogen{"nitrogen", 126.20, 3398.0, 0.037};
inline constexpr Component kCarbonDioxide{"carbon dioxide", 304.12, 7374.0, 0.225};
inline constexpr Component kAcetone{"acetone", 508.20, 4701.0, 0.307};
inline constexpr Component kMethanol{"methanol", 512.64, 8097.0, 0.565};
inline constexpr Component kWater{"water", 647.14, 22064.0, 0.344};
inline constexpr Component kHydrogenFluoride{"hydrogen fluoride", 461.0, 6488.0, 0.329};

// A cubic family: its constants u1, u2, the critical Omega_a, Omega_b of the published
// equation and the Soave slope m(omega).
struct Family {
  const char* name;
  double u1, u2;
  double omegaA, omegaB;
  double m0, m1, m2;  // m = m0 + m1 omega + m2 omega^2
  double m(double omega) const { return m0 + (m1 + m2 * omega) * omega; }
};
// Soave (1972); Peng and Robinson (1976); van der Waals with the Soave alpha.
extern const Family kSoave;
extern const Family kPengRobinson;
extern const Family kVanDerWaals;

// The twelve outputs of a mixing rule, owned.
struct Mixture {
  explicit Mixture(std::size_t n = 0);
  double a = 0.0, aT = 0.0, aTT = 0.0;
  std::vector<double> abar, abarT, abb;
  double b = 0.0, bT = 0.0, bTT = 0.0;
  std::vector<double> bbar, bbarT, bbb;
};

// Pure-component terms from EOSTWU with the Soave form of the family.
struct PureTerms {
  std::vector<double> sqrta, a, aT, aTT, b;
};
PureTerms pureTerms(const Family& family, const std::vector<Component>& comps, double t);

// All outputs of a root solver.
struct Root {
  double z = -9.0, zT = -9.0, zP = -9.0;
  std::vector<double> lnphi, lnphiT, lnphiP, lnphiN;
  double hr = -9.0, sr = -9.0, cpr = -9.0, cvr = -9.0, cpcv = -9.0;
  std::vector<double> hrn, zdn;
  std::int32_t status = -9;
};

// EOSZRT on a mixture; outputs start at -9.
Root solve(const Mixture& m, std::int32_t phase, std::int32_t level, double t, double p,
           const Family& family, std::int32_t option = 0, double p0 = 101.325);
// EOSZRA on a mixture.
Root solveAssociating(const Mixture& m, std::int32_t phase, std::int32_t level, double t, double p,
                      const Family& family, std::int32_t position, double y0,
                      const std::vector<double>& x, double p0 = 101.325);

// A mixing rule evaluated at any temperature and composition (level 4).
using Model = std::function<Mixture(double t, const std::vector<double>& x)>;

// Central differences of the kernel outputs against their analytic derivatives, and the
// identities between them, at one state. ASSOCIATING selects EOSZRA (with the associating
// component at POSITION), which gives no pressure or composition derivatives and a
// temperature derivative of ln phi over 0.1 K.
struct State {
  std::string label;
  std::int32_t phase;
  double t, p;
  std::vector<double> x;
};
void checkConsistency(const Model& model, const Family& family, const State& s);
void checkAssociatingConsistency(const Model& model, const Family& family, const State& s,
                                 std::int32_t position);

}  // namespace eos_test

// Mixing-rule models of the equation-of-state tests: each one builds the twelve outputs of a
// rule for a ternary of methane, propane and n-pentane at any temperature and composition.
namespace eos_test {

struct NamedModel {
  std::string name;
  Model model;
};

// The mixing rules with pair parameters that depend on temperature, for a family and a list
// of components (pair parameters are made up for the test, not fitted).
std::vector<NamedModel> mixingRules(const Family& family, const std::vector<Component>& comps);

// The classical rule with a covolume b_i (1 + beta (T - 300) + gamma (T - 300)^2), so that
// the covolume terms of the derivatives are exercised.
Model temperatureDependentCovolume(const Family& family, const std::vector<Component>& comps);

// The excess-Gibbs-energy rule over NRTL (form 3) and over the group-contribution model of
// the given variant (1-3), for the ternary methane, propane, n-pentane.
Model nrtlRule(const Family& family, const std::vector<Component>& comps);
Model groupRule(const Family& family, const std::vector<Component>& comps, std::int32_t variant);

// The group model's parameter and descriptor arrays for methane (CH4), propane (2 CH3,
// 1 CH2) and n-pentane (2 CH3, 3 CH2), with made-up interaction parameters.
struct GroupData {
  std::vector<double> param;
  std::vector<std::int32_t> descriptor;
};
GroupData hydrocarbonGroups(std::int32_t variant);

// The NRTL blocks (form 3) of a made-up ternary.
std::vector<double> ternaryNrtl();

}  // namespace eos_test

// Helpers of the tests of the vapour methods, hard-chain equations and liquid densities:
// relative comparisons with a label, mole-fraction sums and shifted amounts.
namespace density_test {

inline constexpr double kR = 8.314471;

// Expects |actual - expected| <= tol (|expected| + scale).
void expectClose(double actual, double expected, double scale, double tol, const std::string& what);

// sum x_i v_i.
double weighted(const std::vector<double>& x, const std::vector<double>& v);

// The amounts X with component J changed by H (not normalised).
std::vector<double> shifted(const std::vector<double>& x, std::size_t j, double h);

// Mole fractions of amounts.
std::vector<double> normalised(const std::vector<double>& n);

}  // namespace density_test
