// Thermodynamic identities over a table of method sets x phases x states x flash types,
// through the exported calls on the natural-gas plant (Peng-Robinson, Soave-Redlich-Kwong,
// Peng-Robinson with an ideal-gas vapour volume, and Peng-Robinson decanting free water) and
// on a three-phase Peng-Robinson problem:
//   - the heat capacity is the temperature slope of the enthalpy, and Cp/T that of the
//     entropy (VPROPS, central differences of the route itself);
//   - the residual Gibbs energy from the enthalpy and entropy, G(T, P) - G(T, P0) - RT ln(P/P0)
//     with P0 near zero, equals RT times the pressure integral of (Z - 1)/P from VPROPS's Z,
//     and, for the Peng-Robinson sets, RT sum x ln(phi) of an independent Peng-Robinson
//     calculation, for the vapour and the liquid;
//   - every split a flash returns closes the material balance, and its phases have equal
//     fugacities by the independent Peng-Robinson calculation;
//   - the flash types at the enthalpy, entropy or vapour fraction a fixed-state flash
//     returned give back its temperature or pressure and its split.
// The Gibbs-Duhem sums of the fugacity routines' composition derivatives are checked route
// by route in tests/thermo/equilibrium/vapour_fugacity_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "flash/multiphase/multiphase_test_support.hpp"
#include "support/fluid_systems.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

using pr_reference::Real;

constexpr double kR = 8.314471;  // kJ/(kmol K), the reference's gas constant

// ---------------------------------------------------------------------------------------
// The calls
// ---------------------------------------------------------------------------------------

// VPROPS of Z taken whole as PHASE (1 vapour, 2 liquid) at T (K) and P (kPa): enthalpy
// (kJ/kmol), entropy and heat capacity (kJ/(kmol K)) and the compressibility factor.
struct Props {
  std::int32_t ierr = -999;
  double h = 0, s = 0, cp = 0, z = 0;
};

Props vprops(const std::string& stream, std::vector<double> x, double t, double p,
             std::int32_t phase) {
  const std::int32_t debug = 0, nprop = 9, ncomp = static_cast<std::int32_t>(x.size());
  const double pHost = p * 1000.0;
  std::array<double, 9> out{};
  Props r;
  VPROPS(&debug, stream.data(), static_cast<std::int32_t>(stream.size()), &t, &pHost, x.data(),
         &phase, &ncomp, &nprop, out.data(), &r.ierr);
  r.h = out[3] / 1000.0;
  r.s = out[4] / 1000.0;
  r.cp = out[5] / 1000.0;
  r.z = out[6];
  return r;
}

// One VFLASH call; T in K, P in kPa, enthalpy in kJ/kmol and entropy in kJ/(kmol K).
struct Flash {
  std::string stream;
  std::int32_t type = 1;
  double t = 0, p = 0, vfrac = 0, h = 0, s = 0;
  std::vector<double> z;
  // Out.
  std::int32_t ierr = -999;
  double tOut = 0, pOut = 0, hv = 0, hl = 0, hw = 0, sv = 0, sl = 0, sw = 0, fv = 0, fl = 0, fw = 0;
  std::vector<double> y, x, w;

  Flash& run() {
    exports_test::VflashCall c;
    c.stream = stream;
    c.type = type;
    c.t = t;
    c.p = p * 1000.0;
    c.vfrac = vfrac;
    c.h = h * 1000.0;
    c.s = s * 1000.0;
    c.z = z;
    c.ncomp = static_cast<std::int32_t>(z.size());
    c.tol = 1e-7;
    for (std::vector<double>* v : {&c.y, &c.x, &c.w}) v->assign(z.size(), 0.0);
    c.run();
    ierr = c.ierr;
    tOut = c.tOut;
    pOut = c.pOut / 1000.0;
    hv = c.hv / 1000.0;
    hl = c.hl / 1000.0;
    hw = c.hw / 1000.0;
    sv = c.sv / 1000.0;
    sl = c.sl / 1000.0;
    sw = c.sw / 1000.0;
    fv = c.fv;
    fl = c.fl;
    fw = c.fw;
    y = c.y;
    x = c.x;
    w = c.w;
    return *this;
  }
  double enthalpy() const { return fv * hv + fl * hl + fw * hw; }
  double entropy() const { return fv * sv + fl * sl + fw * sw; }
};

// ---------------------------------------------------------------------------------------
// The problems and the table
// ---------------------------------------------------------------------------------------

// Nitrogen, carbon dioxide, hydrogen sulfide, methane to n-hexane, water.
const std::vector<double> kDryGas = {0.010, 0.020, 0.005, 0.800, 0.080,
                                     0.040, 0.020, 0.010, 0.005, 0.0};
const std::vector<double>& kWetGas = fixtures::kGasPlantFeed;
const std::vector<double> kCondensate = {0.002, 0.010, 0.0,   0.250, 0.080,
                                         0.120, 0.150, 0.180, 0.200, 0.008};
// Methane, n-hexane, water (fluid_systems::methaneHexaneWater) and its feed.
const std::vector<double> kVlle = {0.3, 0.3, 0.4};
const std::vector<double>& kVlleKij = fluid_systems::methaneHexaneWater().kij;

// A method set of a problem: the stream that names it, whether its vapour volume is the
// equation's (not the ideal gas's), and whether it is the Peng-Robinson equation throughout
// (then the independent calculation applies).
struct MethodSet {
  const char* problem;
  const char* stream;
  bool equationVolume;
  bool pengRobinson;
};
constexpr MethodSet kPengRobinson{"gasplant", "FEED", true, true};
constexpr MethodSet kSoave{"gasplant", "SRK-FEED", true, false};
constexpr MethodSet kIdealVapour{"gasplant", "IDEAL-FEED", false, false};
constexpr MethodSet kThreePhase{"vlle", "FEED", true, true};
constexpr MethodSet kFreeWater{"freewater", "FEED", true, false};

class Consistency : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing_support::TempDir;
    fixtures::ProblemDescription gas = fixtures::naturalGasPlant();
    std::filesystem::create_directories(dir_->path() / "gasplant");
    std::filesystem::create_directories(dir_->path() / "vlle");
    fixtures::buildProblem(dir_->path() / "gasplant", gas);
    for (const fixtures::ComponentSpec& c : gas.components) {
      gasComponents_.push_back({c.criticalTemperature, c.criticalPressure, c.acentricFactor});
    }
    // The plant whose Peng-Robinson set decants free water, with the free-water flash.
    gas.name = "freewater";
    gas.methodSets[0].options[0] += 100000;
    gas.methodSets[0].header[0] = 10;
    gas.methodSets[0].header[4] = 0;
    gas.gdp[100 + 41 - 1] = 2;
    std::filesystem::create_directories(dir_->path() / "freewater");
    fixtures::buildProblem(dir_->path() / "freewater", gas);
    fixtures::ProblemDescription d;
    d.name = "vlle";
    for (const fixtures::ComponentSpec& c : fluid_systems::methaneHexaneWater().components) {
      d.components.push_back(c);
      vlleComponents_.push_back({d.components.back().criticalTemperature,
                                 d.components.back().criticalPressure,
                                 d.components.back().acentricFactor});
    }
    d.methodSets = {exports_test::threePhaseSet(kVlleKij)};
    d.correlationSets = {fixtures::idealGasEnthalpySet(d.components)};
    fixtures::StreamSpec feed;
    feed.name = "FEED";
    feed.temperature = 350.0;
    feed.pressure = 5000.0;
    feed.rate = 1.0;
    feed.composition = kVlle;
    d.streams = {feed};
    d.gdp[140] = 2;  // switch 41: the three-phase flash
    fixtures::buildProblem(dir_->path() / "vlle", d);
  }
  static void TearDownTestSuite() { delete dir_; }
  void TearDown() override { PACLOS(); }

  // Opens the problem of SET (closing the one open).
  void open(const MethodSet& set) {
    PACLOS();
    const std::filesystem::path dir = dir_->path() / set.problem;
    const std::string name = (dir / set.problem).string();
    const std::string dir2 = dir.string() + "/";
    std::int32_t iout = 0, ierr = -1;
    PAOPEN(name.data(), static_cast<std::int32_t>(name.size()), dir2.data(),
           static_cast<std::int32_t>(dir2.size()), &iout, &ierr);
    ASSERT_EQ(ierr, 0);
  }

  // The independent Peng-Robinson equation of SET's problem at T and P.
  static pr_reference::PengRobinson reference(const MethodSet& set, double t, double p) {
    const bool vlle = std::string(set.problem) == "vlle";
    std::vector<Real> kij;
    if (vlle) {
      kij.assign(kVlleKij.begin(), kVlleKij.end());
    } else {
      kij.assign(gasComponents_.size() * (gasComponents_.size() - 1) / 2, 0.0L);
    }
    return pr_reference::PengRobinson(vlle ? vlleComponents_ : gasComponents_, kij, t, p);
  }

  static testing_support::TempDir* dir_;
  static std::vector<pr_reference::Component> gasComponents_;
  static std::vector<pr_reference::Component> vlleComponents_;
};
testing_support::TempDir* Consistency::dir_ = nullptr;
std::vector<pr_reference::Component> Consistency::gasComponents_;
std::vector<pr_reference::Component> Consistency::vlleComponents_;

std::string where(const MethodSet& set, const char* feed, double t, double p, int phase = 0) {
  char text[64];
  std::snprintf(text, sizeof text, " at %g K, %g kPa%s", t, p,
                phase == 1   ? ", vapour"
                : phase == 2 ? ", liquid"
                             : "");
  return std::string(set.problem) + " " + set.stream + " " + feed + text;
}

// A single phase of a feed at a state where it is the only phase. (VPROPS takes the entropy of
// the phase its re-flash finds, the enthalpy and Z of the whole composition: only at a
// single-phase state are they properties of one and the same phase.)
struct PhaseState {
  const MethodSet* set;
  const char* feed;
  const std::vector<double>* z;
  double t, p;
  std::int32_t phase;
};

const std::vector<PhaseState>& phaseStates() {
  static const std::vector<PhaseState> states = {
      {&kPengRobinson, "dry gas", &kDryGas, 350.0, 2000.0, 1},
      {&kPengRobinson, "dry gas", &kDryGas, 300.0, 8000.0, 1},
      {&kPengRobinson, "wet gas", &kWetGas, 450.0, 5000.0, 1},
      {&kPengRobinson, "wet gas", &kWetGas, 350.0, 2000.0, 1},
      {&kPengRobinson, "dry gas", &kDryGas, 450.0, 5000.0, 1},
      {&kPengRobinson, "condensate", &kCondensate, 250.0, 8000.0, 2},
      {&kPengRobinson, "condensate", &kCondensate, 200.0, 8000.0, 2},
      {&kSoave, "dry gas", &kDryGas, 350.0, 2000.0, 1},
      {&kSoave, "wet gas", &kWetGas, 450.0, 5000.0, 1},
      {&kSoave, "condensate", &kCondensate, 250.0, 8000.0, 2},
      {&kIdealVapour, "dry gas", &kDryGas, 350.0, 2000.0, 1},
      {&kIdealVapour, "condensate", &kCondensate, 250.0, 8000.0, 2},
  };
  return states;
}

// The unit roundoff of the single-precision stream vectors every value passes through.
constexpr double kSingle = 0x1p-24;
constexpr double kBalance = 1e-5;

// The temperature a stream vector holds, K, is exact to this much: the vector holds it in
// degrees Fahrenheit.
double temperatureRounding(double t) { return kSingle * std::abs(t * 1.8 - 459.67) / 1.8; }

// ---------------------------------------------------------------------------------------
// Heat capacity and entropy slopes
// ---------------------------------------------------------------------------------------

// dH/dT = Cp and dS/dT = Cp/T by central differences at steps d and 2d. The tolerance is the
// truncation error estimated from the two steps (Richardson: (D(2d) - D(d))/3, doubled), plus
// four times the rounding bound of a difference of two single-precision results at
// temperatures exact to temperatureRounding, plus the rounding of Cp itself.
TEST_F(Consistency, HeatCapacityIsTheSlopeOfEnthalpyAndEntropy) {
  constexpr double kStep = 0.5;  // K
  for (const PhaseState& s : phaseStates()) {
    SCOPED_TRACE(where(*s.set, s.feed, s.t, s.p, s.phase));
    open(*s.set);
    const Props mid = vprops(s.set->stream, *s.z, s.t, s.p, s.phase);
    ASSERT_EQ(mid.ierr, 0);
    struct Slopes {
      double h, s, hRounding, sRounding;
    };
    const auto slopes = [&](double d) {
      const Props up = vprops(s.set->stream, *s.z, s.t + d, s.p, s.phase);
      const Props down = vprops(s.set->stream, *s.z, s.t - d, s.p, s.phase);
      EXPECT_EQ(up.ierr, 0);
      EXPECT_EQ(down.ierr, 0);
      const double dt = 2.0 * temperatureRounding(s.t + d);
      return Slopes{(up.h - down.h) / (2 * d), (up.s - down.s) / (2 * d),
                    (kSingle * (std::abs(up.h) + std::abs(down.h)) + mid.cp * dt) / (2 * d),
                    (kSingle * (std::abs(up.s) + std::abs(down.s)) + mid.cp / s.t * dt) / (2 * d)};
    };
    const Slopes one = slopes(kStep), two = slopes(2 * kStep);
    const double cpRounding = kSingle * mid.cp;
    EXPECT_NEAR(one.h, mid.cp,
                2.0 * std::abs(two.h - one.h) / 3.0 + 4.0 * one.hRounding + cpRounding);
    EXPECT_NEAR(one.s, mid.cp / s.t,
                2.0 * std::abs(two.s - one.s) / 3.0 + 4.0 * one.sRounding + cpRounding / s.t);
  }
}

// ---------------------------------------------------------------------------------------
// Residual Gibbs energy
// ---------------------------------------------------------------------------------------

// g_res/RT = [G(T, P) - G(T, P0)]/RT - ln(P/P0), with P0 so low that the phase there is an
// ideal gas to 1e-8 (B P0/RT), against the pressure integral of (Z - 1)/P of the vapour and
// sum x ln(phi) of the independent Peng-Robinson equation. Tolerances: four times the
// rounding of the single-precision enthalpies and entropies in G/RT; for the integral also
// that of the single-precision Z at each node, summed over the weights (ln(P/P0) in all);
// 1e-6 for what the independent equation's constants (R, Omega_a, Omega_b) may differ by.
TEST_F(Consistency, ResidualGibbsEnergyAgreesWithZAndFugacities) {
  constexpr double kP0 = 1e-3;  // kPa
  static const double kNode[8] = {0.0950125098376374, 0.2816035507792589, 0.4580167776572274,
                                  0.6178762444026438, 0.7554044083550030, 0.8656312023878318,
                                  0.9445750230732326, 0.9894009349916499};
  static const double kWeight[8] = {0.1894506104550685, 0.1826034150449236, 0.1691565193950025,
                                    0.1495959888165767, 0.1246289712555339, 0.0951585116824928,
                                    0.0622535239386479, 0.0271524594117541};
  for (const PhaseState& s : phaseStates()) {
    SCOPED_TRACE(where(*s.set, s.feed, s.t, s.p, s.phase));
    open(*s.set);
    const Props at = vprops(s.set->stream, *s.z, s.t, s.p, s.phase);
    const Props ideal = vprops(s.set->stream, *s.z, s.t, kP0, 1);
    ASSERT_EQ(at.ierr, 0);
    ASSERT_EQ(ideal.ierr, 0);
    const double rt = kR * s.t;
    const double gRes = (at.h - s.t * at.s - (ideal.h - s.t * ideal.s)) / rt - std::log(s.p / kP0);
    const double gRounding =
        4.0 * kSingle *
        (std::abs(at.h) + std::abs(ideal.h) + s.t * (std::abs(at.s) + std::abs(ideal.s))) / rt;
    if (s.phase == 1 && s.set->equationVolume) {
      // 16-point Gauss-Legendre in ln P from P0 to P.
      const double a = std::log(kP0), b = std::log(s.p);
      double integral = 0.0, zMost = 0.0;
      for (int k = 0; k < 8; ++k) {
        for (const double sign : {-1.0, 1.0}) {
          const Props q = vprops(s.set->stream, *s.z, s.t,
                                 std::exp(0.5 * (a + b) + sign * 0.5 * (b - a) * kNode[k]), 1);
          ASSERT_EQ(q.ierr, 0);
          integral += 0.5 * (b - a) * kWeight[k] * (q.z - 1.0);
          zMost = std::max(zMost, q.z);
        }
      }
      EXPECT_NEAR(gRes, integral, gRounding + 4.0 * kSingle * zMost * (b - a))
          << "the pressure integral of Z";
    }
    if (s.set->pengRobinson) {
      std::vector<Real> x(s.z->begin(), s.z->end());
      Real total = 0;
      for (const Real v : x) total += v;
      for (Real& v : x) v /= total;
      const std::vector<Real> lnphi = reference(*s.set, s.t, s.p).lnPhi(x);
      double sum = 0.0;
      for (std::size_t i = 0; i < x.size(); ++i) sum += static_cast<double>(x[i] * lnphi[i]);
      EXPECT_NEAR(gRes, sum, gRounding + 1e-6) << "sum x ln(phi) of the independent equation";
    }
  }
}

// ---------------------------------------------------------------------------------------
// Flashes: balances, equal fugacities, round trips
// ---------------------------------------------------------------------------------------

// A two-phase (or three-phase) state of a feed.
struct SplitState {
  const MethodSet* set;
  const char* feed;
  const std::vector<double>* z;
  double t, p;
};

const std::vector<SplitState>& splitStates() {
  static const std::vector<SplitState> states = {
      {&kPengRobinson, "wet gas", &kWetGas, 233.15, 5000.0},
      {&kPengRobinson, "wet gas", &kWetGas, 260.0, 5000.0},
      {&kPengRobinson, "wet gas", &kWetGas, 200.0, 1000.0},
      {&kPengRobinson, "dry gas", &kDryGas, 233.15, 5000.0},
      {&kPengRobinson, "condensate", &kCondensate, 300.0, 5000.0},
      {&kPengRobinson, "condensate", &kCondensate, 350.0, 2000.0},
      {&kSoave, "wet gas", &kWetGas, 233.15, 5000.0},
      {&kSoave, "condensate", &kCondensate, 300.0, 5000.0},
      {&kIdealVapour, "wet gas", &kWetGas, 233.15, 5000.0},
      {&kFreeWater, "wet gas", &kWetGas, 233.15, 5000.0},
      {&kFreeWater, "condensate", &kCondensate, 300.0, 5000.0},
      {&kThreePhase, "methane-hexane-water", &kVlle, 350.0, 5000.0},
      {&kThreePhase, "methane-hexane-water", &kVlle, 300.0, 1000.0},
      {&kThreePhase, "methane-hexane-water", &kVlle, 420.0, 3000.0},
  };
  return states;
}

Flash flash(const SplitState& s, std::int32_t type) {
  Flash f;
  f.stream = s.set->stream;
  f.type = type;
  f.t = s.t;
  f.p = s.p;
  f.z = *s.z;
  return f;
}

std::vector<double> normalised(std::vector<double> z) {
  double total = 0.0;
  for (const double v : z) total += v;
  for (double& v : z) v /= total;
  return z;
}

// Every answer of the flash types at a split state: the fixed-state flash, the flashes at its
// enthalpy, entropy and vapour fraction, and the saturation points at its T and P.
std::vector<Flash> answersAt(const SplitState& s) {
  std::vector<Flash> out;
  Flash tp = flash(s, 1);
  tp.run();
  out.push_back(tp);
  if (tp.ierr != 0) return out;
  for (const std::int32_t type : {2, 3, 8, 9, 12, 4, 5, 6, 7}) {
    Flash f = flash(s, type);
    f.h = tp.enthalpy();
    f.s = tp.entropy();
    f.vfrac = tp.fv;
    // The searches start off the answer.
    if (type == 3 || type == 9 || type == 12) f.t = s.t + 5.0;
    if (type == 2 || type == 8) f.p = s.p * 1.1;
    f.run();
    out.push_back(f);
  }
  return out;
}

// Per component, the phases' amounts add up to the feed; the fractions to one. The split is
// converged on the phase fraction to 1e-5 (FLTOL word 6) and the phases are formed from it in
// single precision: a balance to 1e-5 of each component's amount (the largest miss in this
// table is 5e-6) and to 4 kSingle of the fractions' sum.
TEST_F(Consistency, EveryFlashClosesTheMaterialBalance) {
  for (const SplitState& s : splitStates()) {
    open(s.set[0]);
    const std::vector<double> z = normalised(*s.z);
    for (const Flash& f : answersAt(s)) {
      SCOPED_TRACE(where(*s.set, s.feed, s.t, s.p) + ", type " + std::to_string(f.type));
      if (f.type == 1) {
        ASSERT_EQ(f.ierr, 0);
      }
      if (f.ierr != 0) continue;
      EXPECT_NEAR(f.fv + f.fl + f.fw, 1.0, 4 * kSingle);
      for (std::size_t i = 0; i < z.size(); ++i) {
        const double vapour = f.fv * f.y[i], liquid = f.fl * f.x[i], water = f.fw * f.w[i];
        EXPECT_NEAR(vapour + liquid + water, z[i], kBalance * z[i]) << "component " << i + 1;
      }
    }
  }
}

// At every split a flash returns, each component's fugacity is the same in every phase
// present, by the independent Peng-Robinson equation at the flash's T and P. A flash stops
// when no K-value changed by more than 1e-3 of itself in its last pass (FLTOL word 4), so
// ln(x_i phi_i) of two phases agree to that (the largest miss in this table is 4e-5). A trace
// below 1e-10 in a phase is left out: the liquid-liquid K-values are bounded (a trace of
// 1e-15 of the other phase's fraction stands for none).
TEST_F(Consistency, EverySplitHasEqualFugacities) {
  constexpr double kKChange = 1e-3;
  constexpr double kTrace = 1e-10;
  for (const SplitState& s : splitStates()) {
    if (!s.set->pengRobinson) continue;
    open(s.set[0]);
    for (const Flash& f : answersAt(s)) {
      SCOPED_TRACE(where(*s.set, s.feed, s.t, s.p) + ", type " + std::to_string(f.type));
      if (f.ierr != 0) continue;
      const pr_reference::PengRobinson eos = reference(*s.set, f.tOut, f.pOut);
      // ln(x_i phi_i) of each phase present (NaN for a trace).
      std::vector<std::vector<double>> lnf;
      for (const auto& [beta, x] :
           {std::pair{f.fv, &f.y}, std::pair{f.fl, &f.x}, std::pair{f.fw, &f.w}}) {
        if (!(beta > 0.0)) continue;
        const std::vector<Real> lnphi = eos.lnPhi(std::vector<Real>(x->begin(), x->end()));
        std::vector<double> l(x->size(), std::nan(""));
        for (std::size_t i = 0; i < x->size(); ++i) {
          if ((*x)[i] > kTrace) l[i] = std::log((*x)[i]) + static_cast<double>(lnphi[i]);
        }
        lnf.push_back(l);
      }
      for (std::size_t k = 1; k < lnf.size(); ++k) {
        for (std::size_t i = 0; i < lnf[0].size(); ++i) {
          if (std::isnan(lnf[0][i]) || std::isnan(lnf[k][i])) continue;
          EXPECT_NEAR(lnf[k][i], lnf[0][i], kKChange)
              << "phase " << k + 1 << ", component " << i + 1;
        }
      }
    }
  }
}

// The types that find T or P from an enthalpy, an entropy or a vapour fraction, at those of a
// fixed-state flash, give back its T or P and its split. A type-2, 3, 8 or 9 answer is
// accepted when its enthalpy (entropy) is within 1e-4 of the larger of the request, the
// phase values and 50 K (1 K) of R; that miss, over the slope dH/dT (dH/dP ...) that
// fixed-state flashes 1 K (0.5 %) to either side give, bounds the miss in T (P), and that
// times the slope of the vapour fraction the miss in the split (plus its own 1e-5). A
// vapour-fraction answer is converged to 1e-5 in the fraction (FLTOL word 6): over the
// fraction's slope, its miss in T. Each bound doubled.
TEST_F(Consistency, FlashTypesGiveBackTheStateOfAFixedStateFlash) {
  constexpr double kAccept = 1e-4, kFraction = 1e-5;
  for (const SplitState& s : splitStates()) {
    SCOPED_TRACE(where(*s.set, s.feed, s.t, s.p));
    open(s.set[0]);
    const auto at = [&](double t, double p) {
      SplitState moved = s;
      moved.t = t;
      moved.p = p;
      Flash f = flash(moved, 1);
      f.run();
      EXPECT_EQ(f.ierr, 0);
      return f;
    };
    const Flash base = at(s.t, s.p);
    ASSERT_EQ(base.ierr, 0);
    const Flash tUp = at(s.t + 1.0, s.p), tDown = at(s.t - 1.0, s.p);
    const Flash pUp = at(s.t, s.p * 1.005), pDown = at(s.t, s.p * 0.995);
    const double dHdT = (tUp.enthalpy() - tDown.enthalpy()) / 2.0;
    const double dSdT = (tUp.entropy() - tDown.entropy()) / 2.0;
    const double dFdT = (tUp.fv - tDown.fv) / 2.0;
    const double dHdP = (pUp.enthalpy() - pDown.enthalpy()) / (0.01 * s.p);
    const double dSdP = (pUp.entropy() - pDown.entropy()) / (0.01 * s.p);
    const double dFdP = (pUp.fv - pDown.fv) / (0.01 * s.p);
    const double hScale = std::max({std::abs(base.enthalpy()), std::abs(base.hv), std::abs(base.hl),
                                    std::abs(base.hw), 50.0 * kR});
    const double sScale = std::max(
        {std::abs(base.entropy()), std::abs(base.sv), std::abs(base.sl), std::abs(base.sw), kR});
    for (const std::int32_t type : {2, 3, 8, 9, 12}) {
      SCOPED_TRACE("type " + std::to_string(type));
      const bool findsT = type == 3 || type == 9 || type == 12;
      if (type == 12 && !(base.fv > 0.0 && base.fv < 1.0)) continue;
      Flash f = flash(s, type);
      f.h = base.enthalpy();
      f.s = base.entropy();
      f.vfrac = base.fv;
      if (findsT) f.t = s.t + 5.0;
      if (!findsT) f.p = s.p * 1.1;
      f.run();
      ASSERT_EQ(f.ierr, 0);
      double miss = 0.0;  // in T (K) or P (kPa)
      if (type == 12) {
        miss = kFraction / std::abs(dFdT);
      } else {
        const bool enthalpy = type == 2 || type == 3;
        const double accepted = kAccept * (enthalpy ? hScale : sScale);
        const double slope = findsT ? (enthalpy ? dHdT : dSdT) : (enthalpy ? dHdP : dSdP);
        miss = accepted / std::abs(slope);
      }
      if (findsT) {
        EXPECT_NEAR(f.tOut, s.t, 2.0 * miss);
        EXPECT_NEAR(f.pOut, s.p, 1e-6 * s.p);
      } else {
        EXPECT_NEAR(f.pOut, s.p, 2.0 * miss);
        EXPECT_NEAR(f.tOut, s.t, 1e-6 * s.t);
      }
      EXPECT_NEAR(f.fv, base.fv, 2.0 * (miss * std::abs(findsT ? dFdT : dFdP) + kFraction));
      EXPECT_NEAR(f.fw, base.fw, 2.0 * (miss * 0.0 + kFraction) + std::abs(tUp.fw - tDown.fw));
    }
  }
}

}  // namespace
