// The general flash FLASHG and its outer iteration: round trips between the isothermal flash
// and the enthalpy and entropy flashes on an ideal mixture (Raoult K-values from Antoine
// vapour pressures, linear phase enthalpies), the march limit with its message, the entry
// and exit values restored on every way out, and the small routines of the iteration.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "flash_support.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "support/allocation_counter.hpp"
#include "thermo/equilibrium/equilibrium.hpp"
#include "thermo/pure/correlations.hpp"
#include "thermo/pure/pure_test_support.hpp"
#include "thermo/pure/water.hpp"

namespace {
namespace flashg_cases {

namespace h = flash::totals;
using flash::FlashType;

// Propane and n-butane, log10(P/bar) = A - B/(T + C): NIST Chemistry WebBook Antoine
// parameters (propane 277.6-360.8 K, n-butane 272.7-425 K).
const std::vector<flash_test::Antoine> kAntoine{{4.53678, 1149.36, 24.906},
                                                {4.35576, 1175.581, -2.071}};

// Raoult K-values at T and P; below 150 K those of 150 K, out of the correlations' reach.
void raoult(std::int32_t, std::int32_t ncomp, std::span<const double>, std::span<const double>,
            std::span<double> k, double t, double p, double& zv, double& zl, std::int32_t& kccall,
            std::int32_t, std::int32_t, std::int32_t& ierr, std::int32_t, std::int32_t& ifugst) {
  for (std::int32_t i = 0; i < ncomp; ++i) {
    k[static_cast<std::size_t>(i)] =
        kAntoine[static_cast<std::size_t>(i)].kpa(std::max(t, 150.0)) / p;
  }
  zv = 0.95;
  zl = 0.02;
  ++kccall;
  ierr = 0;
  ifugst = 0;
}

// Ideal phase properties per component: vapour H = a + b T, liquid H = a - lambda + c T;
// vapour S = b ln(T/298.15) - R ln(P/101.325), liquid S = c ln(T/298.15) - lambda/298.15.
struct Ideal {
  double a, b, c, lambda;
};
constexpr Ideal kIdeal[] = {{1000.0, 75.0, 120.0, 15000.0}, {2000.0, 100.0, 140.0, 21000.0}};
constexpr double kR = 8.314471;

template <typename F>
double mix(std::span<const double> x, F f) {
  double s = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) s += x[i] * f(kIdeal[i]);
  return s;
}

std::int32_t vapourEnthalpy(std::int32_t, double t, double, std::span<const double> x, double& hv,
                            double& cp, double& hw, double& cpw, double& z, std::int32_t,
                            std::int32_t& status, std::int32_t&, double& residual) {
  hv = mix(x, [t](const Ideal& c) { return c.a + c.b * t; });
  cp = mix(x, [](const Ideal& c) { return c.b; });
  hw = cpw = 0.0;
  z = 0.95;
  residual = 0.0;
  status = 0;
  return 0;
}
std::int32_t liquidEnthalpy(std::int32_t, double t, double, std::span<const double> x, double& hl,
                            double& cp, double& hw, double& cpw, double& z, std::int32_t,
                            std::int32_t& status, std::int32_t&, double&) {
  hl = mix(x, [t](const Ideal& c) { return c.a - c.lambda + c.c * t; });
  cp = mix(x, [](const Ideal& c) { return c.c; });
  hw = cpw = 0.0;
  z = 0.02;
  status = 0;
  return 0;
}
std::int32_t vapourEntropy(std::int32_t, double t, double p, std::span<const double> x, double& s,
                           double&, double&, std::int32_t, std::int32_t&) {
  s = mix(x, [t](const Ideal& c) { return c.b * std::log(t / 298.15); }) -
      kR * std::log(p / 101.325);
  return 0;
}
std::int32_t liquidEntropy(std::int32_t, double t, double, std::span<const double> x, double& s,
                           double&, double&, std::int32_t, std::span<const std::int32_t>,
                           std::int32_t&) {
  s = mix(x, [t](const Ideal& c) { return c.c * std::log(t / 298.15) - c.lambda / 298.15; });
  return 0;
}

using flash_test::setSwitch;

class GeneralFlashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixtures::ProblemDescription d;
    d.name = "flashg";
    d.components = flash_test::components(componentNames_);
    d.methodSets = {flash_test::pengRobinsonSet("PR", waterComponent_)};
    // The option digit of the liquid and vapour entropy slots (10, 11).
    d.methodSets[0].options[9] = d.methodSets[0].options[10] = entropyOption_;
    d.flowsheet.specifications = specifications_;
    fixtures::StreamSpec stream;
    stream.name = "S1";
    stream.temperature = 300.0;
    stream.pressure = 500.0;
    stream.rate = 10.0;
    stream.composition = {0.5, 0.5};
    d.streams = {stream};
    problem_ = std::make_unique<flash_test::OpenProblem>(dir_, d);
    flash_test::useSet(1);
    problem::SRSET(problem::ISRNO("S1"), 0);
  }
  void TearDown() override { problem_.reset(); }

  // A general flash of the feed 0.5/0.5 with arrays of its own.
  struct Call {
    std::vector<double> z{0.5, 0.5}, x{0.5, 0.5}, y{0.5, 0.5}, k{1.0, 1.0}, w1{0, 0}, w2{0, 0},
        w3{0, 0}, w4{0, 0}, w5{0, 0}, w6{0, 0}, w7{0, 0};
    std::vector<std::int32_t> present{1, 1};
    flash::GeneralFlash g;
    Call(FlashType type, std::int32_t itpfix, double t, double p, double spvalu) {
      g.KFTYPE = static_cast<std::int32_t>(type);
      g.NC = g.NCOMP = 2;
      g.ITPFIX = itpfix;
      g.IPRES = present;
      g.ISPCOD = type == FlashType::Isothermal ? 0 : (type == FlashType::Isentropic ? 122 : 111);
      g.Z = z;
      g.X = x;
      g.Y = y;
      g.XK = k;
      g.XSTOR = w1;
      g.YSTOR = w2;
      g.DXNEW = w3;
      g.DXOLD = w4;
      g.DYNEW = w5;
      g.DYOLD = w6;
      g.XKSTOR = w7;
      g.state.T = t;
      g.state.P = p;
      g.GTOL = 1e-7;
      g.SPVALU = spvalu;
    }
    Call(const Call&) = delete;
  };

  static double header(std::int32_t k) {
    return problem::MainRecord(problem::SRPSET.set2).real(k);
  }

  // H and (with ENTROPY) S of the isothermal flash at T and P.
  static std::pair<double, double> state(double t, double p, bool entropy = true) {
    Call c(FlashType::Isothermal, 0, t, p, 0.0);
    flash::FLASHG(c.g);
    EXPECT_EQ(c.g.JERR, 0);
    std::int32_t ierr = 0;
    if (entropy) flash::STOTFL(ierr);
    return {header(h::kEnthalpy), header(h::kEntropy)};
  }

  // What the problem is built with; a derived fixture changes them in its constructor.
  std::vector<std::string> componentNames_{"PROPANE", "N-BUTANE"};
  std::int32_t waterComponent_ = 0;
  std::int32_t entropyOption_ = 0;
  std::vector<fixtures::SpecificationSpec> specifications_;

  testing_support::StopThrows stop_;
  testing_support::TempDir dir_;
  std::unique_ptr<flash_test::OpenProblem> problem_;
  std::unique_ptr<flash::ScopedKValueRoutine> kvalues_ =
      std::make_unique<flash::ScopedKValueRoutine>(&raoult);
  std::unique_ptr<flash::ScopedPhaseTotalRoutines> phases_ =
      std::make_unique<flash::ScopedPhaseTotalRoutines>(flash::PhaseTotalRoutines{
          &vapourEnthalpy, &liquidEnthalpy, &vapourEntropy, &liquidEntropy});
};

// The isothermal flash at (T0, P0) gives H0 and S0; the enthalpy and entropy flashes return
// T0 or P0 from a start elsewhere: two-phase states, and an all-vapour state reached on the
// single-phase path.
TEST_F(GeneralFlashTest, RoundTripsReturnTheIsothermalState) {
  struct Case {
    const char* name;
    FlashType type;
    std::int32_t itpfix;  // 1 T is sought, 2 P is sought
    double t0, p0;        // the isothermal state
    double tStart, pStart;
    double vapour;        // expected vapour fraction: -1 two-phase
  };
  const Case cases[] = {
      {"adiabatic at P0", FlashType::Adiabatic, 1, 300.0, 500.0, 327.0, 500.0, -1},
      {"adiabatic at T0", FlashType::Adiabatic, 2, 300.0, 500.0, 300.0, 420.0, -1},
      {"isentropic at P0", FlashType::Isentropic, 1, 300.0, 500.0, 280.0, 500.0, -1},
      {"enthalpy given at P0", FlashType::Enthalpy, 1, 300.0, 500.0, 318.0, 500.0, -1},
      {"adiabatic, all vapour", FlashType::Adiabatic, 1, 380.0, 500.0, 300.0, 500.0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [h0, s0] = state(c.t0, c.p0);
    const double v0 = header(h::kVapourFraction);
    if (c.vapour < 0.0) {
      ASSERT_GT(v0, 0.01);
      ASSERT_LT(v0, 0.99);
    } else {
      ASSERT_EQ(v0, c.vapour);
    }
    Call f(c.type, c.itpfix, c.tStart, c.pStart, c.type == FlashType::Isentropic ? s0 : h0);
    flash::FLASHG(f.g);
    ASSERT_EQ(f.g.JERR, 0);
    // The enthalpy test's tolerance is GTOL relative to max(50 Cp, |H|): the state found
    // lies within that enthalpy of the true one, which at these slopes is well below 0.01 K
    // or 0.01 kPa.
    if (c.itpfix == 1) {
      EXPECT_NEAR(f.g.state.T, c.t0, 0.01);
      EXPECT_EQ(f.g.state.P, c.p0);
    } else {
      EXPECT_NEAR(f.g.state.P, c.p0, 0.01);
      EXPECT_EQ(f.g.state.T, c.t0);
    }
    EXPECT_NEAR(f.g.state.FVAPOR, v0, 1e-4);
    EXPECT_EQ(header(h::kTemperature), f.g.state.T);
    if (c.type != FlashType::Isentropic) {
      EXPECT_NEAR(header(h::kEnthalpy), h0, 1e-6 * std::max(std::abs(h0), 1e4));
    }
  }
}

// With solids the enthalpy of an enthalpy flash is evaluated on the second save-stream, which
// is restored from the stream and the first save-stream before each evaluation; the stream's
// own record then takes that copy's enthalpy words (COPYV), after every evaluation and after
// the last one. Here the save-streams hold the 300 K state and the stream that of 330 K before
// the flash, which meets the 300 K enthalpy at its first evaluation: without the copy the
// stream kept the enthalpy words of 330 K.
TEST_F(GeneralFlashTest, SolidsEnthalpyFlashTakesTheSaveStreamsEnthalpyWords) {
  const std::int32_t stream = problem::ISRNO("S1");
  const double h300 = state(300.0, 500.0, false).first;
  const double rate = header(h::kRate);
  std::int32_t save1 = 0, save2 = 0;
  problem::SRSAVE(stream, save1);
  problem::SRSAVE(stream, save2);
  problem::SRSET(stream, 0);
  const double h330 = state(330.0, 500.0, false).first;
  ASSERT_GT(std::abs(h330 - h300), 100.0);

  Call f(FlashType::Enthalpy, 1, 300.0, 500.0, rate * h300);
  f.g.ISNO = stream;
  f.g.ISAVE1 = save1;
  f.g.ISAVE2 = save2;
  ASSERT_GT(save1, 0);
  ASSERT_GT(save2, 0);
  flash::FLASHG(f.g);
  EXPECT_EQ(f.g.JERR, 0);
  std::vector<double> words;
  for (const std::int32_t k : flash::kEnthalpyWords) words.push_back(header(k));
  problem::SRSETT(save2);
  const problem::MainRecord copy(problem::SRPSET.set1);
  for (std::size_t i = 0; i < words.size(); ++i) {
    SCOPED_TRACE(flash::kEnthalpyWords[i]);
    EXPECT_EQ(words[i], copy.real(flash::kEnthalpyWords[i]));
  }
  EXPECT_NEAR(words[2], h300, 1e-9 * std::abs(h300));
}

// Sets with a second liquid reuse K-values between the flashes of the bracketed search only
// while both ends of the bracket see the same phases. Marching down from 360 K (the first
// flash, then 330 K and 300 K), the bracket first closes between an all-vapour end (330 K,
// above the dew point near 307 K) and a two-phase end (300 K): the first bracketed flash
// starts from fresh K-values, where a set without a second liquid reuses them. Once a
// two-phase flash above the solution becomes the high end, the ends agree and reuse resumes.
std::vector<std::int32_t> kxoptSeen;
void recordingFlasht(flash::IsothermalFlash& a) {
  kxoptSeen.push_back(a.KXOPT);
  flash::FLASHT(a);
}

TEST_F(GeneralFlashTest, SecondLiquidSetsReuseKValuesOnlyBetweenLikeBracketEnds) {
  const double h0 = state(303.0, 500.0, false).first;
  flash::FlashAlgorithms algorithms;
  algorithms.flasht = &recordingFlasht;
  const flash::ScopedFlashAlgorithms recording(algorithms);
  constexpr std::size_t kFirstBracketed = 3;
  std::array<std::ptrdiff_t, 2> reuses{};
  for (const std::int32_t second : {0, 417}) {
    SCOPED_TRACE(second);
    methods::PMCTL2.secondLiquidCode = second;
    kxoptSeen.clear();
    Call f(FlashType::Adiabatic, 1, 360.0, 500.0, h0);
    flash::FLASHG(f.g);
    methods::PMCTL2.secondLiquidCode = 0;
    ASSERT_EQ(f.g.JERR, 0);
    EXPECT_NEAR(f.g.state.T, 303.0, 0.01);
    ASSERT_GT(kxoptSeen.size(), kFirstBracketed);
    EXPECT_EQ(kxoptSeen[0], 1);
    EXPECT_EQ(kxoptSeen[kFirstBracketed - 1], 1);  // the march starts fresh
    EXPECT_EQ(kxoptSeen[kFirstBracketed], second == 0 ? 2 : 1);
    reuses[second == 0 ? 0 : 1] = std::count(kxoptSeen.begin(), kxoptSeen.end(), 2);
  }
  EXPECT_LT(reuses[1], reuses[0]);
}

// A residual that never changes sign: an all-liquid adiabatic flash (option digit 1 keeps
// it off the single-phase path) whose enthalpy lies below any reachable one marches 50
// times and fails on the 51st pass with message 1000001030 and trial count 51.
TEST_F(GeneralFlashTest, MarchWithoutSignChangeFailsOnThe51stPass) {
  Call f(FlashType::Adiabatic, 1, 250.0, 5000.0, -1e9);
  f.g.IOPT7 = 1;
  flash::FLASHG(f.g);
  EXPECT_EQ(f.g.JERR, 1);
  EXPECT_EQ(std::string(services::MSGTXT.heldMessageKey.trimmed()), "1000001030");
  EXPECT_GT(f.g.state.T, 0.0);
  EXPECT_LT(f.g.state.T, 250.0);
  // The message parameters are cleared once issued; the trial count is in the text.
  std::string text;
  for (std::int32_t k = 1; k <= services::MSGTXT.lineCount; ++k) {
    text += std::string(services::MSGTXT.lines(static_cast<std::size_t>(k)).trimmed()) + " ";
  }
  EXPECT_NE(text.find("51 TRIALS"), std::string::npos) << text;
}

// GTOL, SPTOL and switch 37 come back on every way out, failures included; the outcome and
// the message of each exit.
TEST_F(GeneralFlashTest, EntryValuesRestoredOnEveryExit) {
  struct Exit {
    const char* name;
    FlashType type;
    std::int32_t ispcod;
    double t, p, spvalu, rate;
    std::int32_t iopt7;
    std::int32_t jerr;
    const char* message;  // "" none
  };
  const Exit exits[] = {
      {"zero rate", FlashType::Adiabatic, 111, 300.0, 500.0, 0.0, 0.0, 0, 1, ""},
      {"temperature out of range", FlashType::Adiabatic, 111, 3500.0, 500.0, 0.0, 10.0, 0, 1,
       "1000001020"},
      {"isothermal solved", FlashType::Isothermal, 0, 300.0, 500.0, 0.0, 10.0, 0, 0, ""},
      {"march limit", FlashType::Adiabatic, 111, 250.0, 5000.0, -1e9, 10.0, 1, 1, "1000001030"},
      {"held-fraction specification met", FlashType::HydrocarbonLiquid, 12, 300.0, 500.0, 0.5,
       10.0, 0, 0, ""},
      // The fraction search stops within the loose SPTOL where the phases at the given
      // fraction miss the feed's balance by 3.2e-4: no answer.
      {"given vapour fraction off the balance", FlashType::VapourFraction, 11, 300.0, 500.0, 0.3,
       10.0, 0, 1, "1000001040"},
  };
  for (const Exit& e : exits) {
    SCOPED_TRACE(e.name);
    problem::MainRecord(problem::SRPSET.set2).setReal(h::kRate, e.rate);
    services::MSGTXT.heldMessageKey.assign("");
    setSwitch(37, 7);
    Call f(e.type, 1, e.t, e.p, e.spvalu);
    f.g.ISPCOD = e.ispcod;
    f.g.IOPT7 = e.iopt7;
    f.g.GTOL = 3e-6;
    f.g.SPTOL = -0.25;
    flash::FLASHG(f.g);
    EXPECT_EQ(f.g.JERR, e.jerr);
    EXPECT_EQ(f.g.GTOL, 3e-6);
    EXPECT_EQ(f.g.SPTOL, -0.25);
    EXPECT_EQ(services::GDPOPT.diagnosticSwitch(37), 7);
    EXPECT_EQ(std::string(services::MSGTXT.heldMessageKey.trimmed()), e.message);
  }
}

// The fraction flashes of an ideal mixture against Raoult's law: the bubble pressure
// sum z Psat, the dew pressure 1 / sum (z / Psat), and a given vapour fraction of 0.3
// returned at the pressure where the Rachford-Rice split gives it.
TEST_F(GeneralFlashTest, FractionFlashesMeetRaoultsLaw) {
  const double t = 300.0;
  const double p1 = kAntoine[0].kpa(t), p2 = kAntoine[1].kpa(t);
  struct Case {
    const char* name;
    FlashType type;
    std::int32_t ispcod;
    double spvalu, pressure, vapour;
  };
  const Case cases[] = {
      {"bubble", FlashType::Bubble, 103, 0.0, 0.5 * p1 + 0.5 * p2, 0.0},
      {"dew", FlashType::Dew, 104, 0.0, 1.0 / (0.5 / p1 + 0.5 / p2), 1.0},
      {"vapour fraction 0.3", FlashType::VapourFraction, 11, 0.3, -1.0, 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Call f(c.type, 2, t, 500.0, c.spvalu);
    f.g.ISPCOD = c.ispcod;
    f.g.GTOL = 1e-9;
    flash::FLASHG(f.g);
    ASSERT_EQ(f.g.JERR, 0);
    EXPECT_EQ(f.g.state.T, t);
    if (c.pressure > 0.0) {
      EXPECT_NEAR(f.g.state.P, c.pressure, 1e-6 * c.pressure);
    }
    EXPECT_NEAR(f.g.state.FVAPOR, c.vapour, 1e-6);
    const std::vector<double> k{p1 / f.g.state.P, p2 / f.g.state.P};
    EXPECT_NEAR(flash_test::exactVapourFraction({0.5, 0.5}, k), c.vapour, 1e-6);
  }
}

// The enthalpy and entropy round trips with the fixture's Peng-Robinson set: its own K-values,
// phase enthalpies and (entropy option 3) entropies over an ideal-gas enthalpy correlation.
class GeneralFlashPengRobinson : public GeneralFlashTest {
 protected:
  GeneralFlashPengRobinson() { entropyOption_ = 3; }
  void SetUp() override {
    GeneralFlashTest::SetUp();
    kvalues_.reset();
    phases_.reset();
    // Ideal-gas enthalpies H = R (A T + B T^2/2 + C T^3/3) from the ideal-gas heat
    // capacities Cp/R = A + B T + C T^2 of Smith, Van Ness and Abbott, Introduction to
    // Chemical Engineering Thermodynamics, Table C.1 (propane, n-butane).
    const double abc[2][3] = {{1.213, 28.785e-3, -8.824e-6}, {1.935, 36.915e-3, -11.402e-6}};
    std::vector<correlation_testing::Record> ideal;
    for (std::int32_t i = 0; i < 2; ++i) {
      correlation_testing::Record r;
      r.component = i + 1;
      r.coefficients = {0.0, kR * abc[i][0], kR * abc[i][1] / 2.0, kR * abc[i][2] / 3.0};
      ideal.push_back(r);
    }
    correlation_testing::installSet(pure::kIdealGasEnthalpy, 1, ideal);
  }
};

TEST_F(GeneralFlashPengRobinson, RoundTripsReturnTheIsothermalState) {
  struct Case {
    const char* name;
    FlashType type;
    std::int32_t itpfix;
    double t0, p0, tStart, pStart;
    bool allVapour;
  };
  const Case cases[] = {
      {"adiabatic at P0", FlashType::Adiabatic, 1, 300.0, 500.0, 317.0, 500.0, false},
      {"adiabatic at T0", FlashType::Adiabatic, 2, 300.0, 500.0, 300.0, 430.0, false},
      {"adiabatic, all vapour", FlashType::Adiabatic, 1, 360.0, 500.0, 330.0, 500.0, true},
      {"isentropic at P0", FlashType::Isentropic, 1, 300.0, 500.0, 285.0, 500.0, false},
      {"isentropic, all vapour", FlashType::Isentropic, 1, 360.0, 500.0, 340.0, 500.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool entropy = c.type == FlashType::Isentropic;
    const auto [h0, s0] = state(c.t0, c.p0, entropy);
    const double v0 = header(h::kVapourFraction);
    if (c.allVapour) {
      ASSERT_EQ(v0, 1.0);
    } else {
      ASSERT_GT(v0, 0.01);
      ASSERT_LT(v0, 0.99);
    }
    Call f(c.type, c.itpfix, c.tStart, c.pStart, entropy ? s0 : h0);
    f.g.GTOL = services::FLTOL(3);  // the problem's flash tolerance
    flash::FLASHG(f.g);
    ASSERT_EQ(f.g.JERR, 0);
    if (c.itpfix == 1) {
      EXPECT_NEAR(f.g.state.T, c.t0, 0.01);
    } else {
      EXPECT_NEAR(f.g.state.P, c.p0, 0.05);
    }
    EXPECT_NEAR(f.g.state.FVAPOR, v0, 1e-3);
  }
}

// The K-value calls of the flashes, in order: temperature and start mode (0 a fresh start),
// passed on to the K-value engine.
struct KCall {
  double t;
  std::int32_t kcopt;
};
std::vector<KCall> kcalls;
void recordedKCALC(std::int32_t nck, std::int32_t ncomp, std::span<const double> y,
                   std::span<const double> x, std::span<double> k, double t, double p, double& zv,
                   double& zl, std::int32_t& kccall, std::int32_t kcdrv, std::int32_t kcopt,
                   std::int32_t& ierr, std::int32_t reserved, std::int32_t& ifugst) {
  kcalls.push_back({t, kcopt});
  equilibrium::KCALC(nck, ncomp, y, x, k, t, p, zv, zl, kccall, kcdrv, kcopt, ierr, reserved,
                     ifugst);
}

// The check of a converged enthalpy or entropy flash is a flash from fresh K-values at the
// converged T and P. When the specification is met by the very first flash, which started
// fresh at that T and P (a phase re-flashed at its own enthalpy), the stream already holds
// that flash: the call costs what the isothermal flash costs and returns it unchanged. When
// the solution came from a flash that reused K-values, the fresh flash still runs last.
TEST_F(GeneralFlashPengRobinson, CheckFlashRunsOnlyWhenItCouldDiffer) {
  struct Case {
    const char* name;
    FlashType type;
    double t0, tStart;
    bool startMeetsIt;
  };
  const Case cases[] = {
      {"adiabatic from its own T", FlashType::Adiabatic, 300.0, 300.0, true},
      {"isentropic from its own T", FlashType::Isentropic, 300.0, 300.0, true},
      {"adiabatic, all vapour, from its own T", FlashType::Adiabatic, 360.0, 360.0, true},
      {"adiabatic from elsewhere", FlashType::Adiabatic, 300.0, 317.0, false},
      {"isentropic from elsewhere", FlashType::Isentropic, 300.0, 285.0, false},
  };
  constexpr double p0 = 500.0;
  flash::ScopedKValueRoutine recorder(&recordedKCALC);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool entropy = c.type == FlashType::Isentropic;
    kcalls.clear();
    const auto [h0, s0] = state(c.t0, p0, entropy);
    const std::size_t isothermalCalls = kcalls.size();
    const double v0 = header(h::kVapourFraction);
    kcalls.clear();
    Call f(c.type, 1, c.tStart, p0, entropy ? s0 : h0);
    // From elsewhere with the problem's flash tolerance; from the start with the isothermal
    // flash's own, so that the two flashes are alike.
    if (!c.startMeetsIt) f.g.GTOL = services::FLTOL(3);
    flash::FLASHG(f.g);
    ASSERT_EQ(f.g.JERR, 0);
    ASSERT_FALSE(kcalls.empty());
    if (c.startMeetsIt) {
      EXPECT_EQ(kcalls.size(), isothermalCalls);
      EXPECT_EQ(f.g.state.T, c.t0);
      EXPECT_EQ(header(h::kVapourFraction), v0);
    } else {
      EXPECT_NEAR(f.g.state.T, c.t0, 0.01);
      EXPECT_NEAR(f.g.state.FVAPOR, v0, 1e-3);
      // The last flash started fresh at the final temperature, after one that did not.
      const auto fresh =
          std::find_if(kcalls.rbegin(), kcalls.rend(), [](const KCall& k) { return k.kcopt == 0; });
      ASSERT_NE(fresh, kcalls.rend());
      EXPECT_EQ(fresh->t, f.g.state.T);
      EXPECT_TRUE(
          std::any_of(fresh + 1, kcalls.rend(), [](const KCall& k) { return k.kcopt != 0; }));
    }
  }
}

// ---------------------------------------------------------------------------------------
// Specification flashes
// ---------------------------------------------------------------------------------------

// A specification whose first operand has property code CODE (word 13 of integer sector 2).
fixtures::SpecificationSpec specificationWithCode(const std::string& id, std::int32_t code) {
  fixtures::SpecificationSpec spec;
  spec.identifier = id;
  spec.record.integers = {std::vector<std::int32_t>(8, 0), std::vector<std::int32_t>(13, 0),
                          std::vector<std::int32_t>(13, 0), std::vector<std::int32_t>(13, 0)};
  spec.record.integers[1][12] = code;
  return spec;
}

// The specification double: the stream's temperature shall be kTargetTemperature, to 0.001 K.
// With stepSpecification the calculated value jumps by 2 K there instead: the residual
// changes sign but never falls within the tolerance.
constexpr double kTargetTemperature = 330.0;
std::int32_t specificationCalls = 0;
bool stepSpecification = false;
void temperatureSpecification(std::int32_t, std::int32_t, double& sval, double& vcalc, double& err,
                              double& tol, std::int32_t& notmet) {
  ++specificationCalls;
  sval = kTargetTemperature;
  vcalc = problem::MainRecord(problem::SRPSET.set2).real(h::kTemperature);
  if (stepSpecification) vcalc = vcalc > sval ? sval + 1.0 : sval - 1.0;
  err = vcalc - sval;
  tol = -0.001;
  notmet = std::abs(err) > std::abs(tol) ? 1 : 0;
}

class GeneralFlashSpecification : public GeneralFlashTest {
 protected:
  GeneralFlashSpecification() {
    specifications_ = {specificationWithCode("BYTEMP", 300), specificationWithCode("BYCOMP", 401)};
  }
  void SetUp() override {
    GeneralFlashTest::SetUp();
    previous_ = flash::fillSpecificationValue(&temperatureSpecification);
  }
  void TearDown() override {
    flash::fillSpecificationValue(previous_);
    GeneralFlashTest::TearDown();
  }
  flash::SpecificationValue previous_ = nullptr;
};

// A specification met only outside the two-phase range at the given pressure (a temperature
// above the dew point): the iterations on the vapour fraction reach its bound, restart,
// reach the other bound, and go on on the temperature, which meets it. A specification of
// the composition alone cannot be met by the temperature where no fraction met it: the call
// fails there with message 1000001030.
TEST_F(GeneralFlashSpecification, FractionBoundsHandTheIterationToTheTemperature) {
  struct Case {
    const char* name;
    std::int32_t spec;
    std::int32_t jerr;
    const char* message;
  };
  const Case cases[] = {
      {"temperature-dependent", 1, 0, ""},
      {"composition only", 2, 1, "1000001030"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    services::MSGTXT.heldMessageKey.assign("");
    specificationCalls = 0;
    Call f(FlashType::Specification, 1, 300.0, 500.0, 0.0);
    f.g.ISPEC = c.spec;
    f.g.ISPCOD = 12;
    f.g.ISNO = problem::ISRNO("S1");
    flash::FLASHG(f.g);
    EXPECT_EQ(f.g.JERR, c.jerr);
    EXPECT_EQ(std::string(services::MSGTXT.heldMessageKey.trimmed()), c.message);
    EXPECT_GT(specificationCalls, 2);
    if (c.jerr == 0) {
      EXPECT_NEAR(f.g.state.T, kTargetTemperature, 0.001);
      EXPECT_EQ(f.g.state.P, 500.0);
      EXPECT_EQ(f.g.state.FVAPOR, 1.0);
    }
  }
}

// A residual that changes sign at a jump never meets its tolerance: the temperature
// iterations close in on the jump and hand over to the fraction iterations, which reach
// their bounds and hand back, and so on. The outer passes of the call are bounded: the
// specification is evaluated once on entry and once in each pass up to the cap, and the
// pass after it fails with message 1000001030.
TEST_F(GeneralFlashSpecification, SwitchesBackAndForthStopAtThePassCap) {
  stepSpecification = true;
  specificationCalls = 0;
  services::MSGTXT.heldMessageKey.assign("");
  Call f(FlashType::Specification, 1, 300.0, 500.0, 0.0);
  f.g.ISPEC = 1;
  f.g.ISPCOD = 12;
  f.g.ISNO = problem::ISRNO("S1");
  flash::FLASHG(f.g);
  stepSpecification = false;
  EXPECT_EQ(f.g.JERR, 1);
  EXPECT_EQ(std::string(services::MSGTXT.heldMessageKey.trimmed()), "1000001030");
  EXPECT_EQ(specificationCalls, flash::kPassLimit + 1);
}

// ---------------------------------------------------------------------------------------
// The water dew point
// ---------------------------------------------------------------------------------------

// Water's vapour pressure as the engine has it (WPROP), kPa.
double waterVapourPressure(double t) {
  double p = 0.0, dp = 0.0;
  pure::WPROP(static_cast<std::int32_t>(pure::WaterProperty::VapourPressure),
              problem::THCTL.waterPropertyMethod, t, 101.325, p, dp,
              static_cast<std::int32_t>(pure::WaterPhase::Vapour), 0, 0, 0, 0.0);
  return p;
}

// The water double: a gas that never condenses and water at its vapour pressure; free water
// saturates the vapour at YWD = Psat(T)/P.
void wetGasKValues(std::int32_t, std::int32_t ncomp, std::span<const double>,
                   std::span<const double>, std::span<double> k, double t, double p, double& zv,
                   double& zl, std::int32_t& kccall, std::int32_t, std::int32_t, std::int32_t& ierr,
                   std::int32_t, std::int32_t& ifugst) {
  for (std::int32_t i = 0; i + 1 < ncomp; ++i) k[static_cast<std::size_t>(i)] = 1e10;
  const double ywd = waterVapourPressure(t) / p;
  k[static_cast<std::size_t>(ncomp - 1)] = ywd;
  problem::THCTL.ywd = ywd;
  problem::THCTL.xwd = 1.0;
  zv = 0.95;
  zl = 0.02;
  ++kccall;
  ierr = 0;
  ifugst = 0;
}

class GeneralFlashWater : public GeneralFlashTest {
 protected:
  GeneralFlashWater() {
    componentNames_ = {"METHANE", "WATER"};
    waterComponent_ = 2;
  }
};

// The water dew point of a gas with water at a given pressure: the temperature at which the
// water's partial pressure z_w P equals its vapour pressure (the gas dissolves no water and
// the water no gas), found here by bisection on the engine's vapour-pressure curve, which
// lies within 0.5 K of the published Antoine equation of water at these points.
TEST_F(GeneralFlashWater, WaterDewPointOfAWetGas) {
  kvalues_.reset();  // the fixture's double goes first, so that the engine's comes back last
  kvalues_ = std::make_unique<flash::ScopedKValueRoutine>(&wetGasKValues);
  ASSERT_EQ(problem::THCTL.idecnt, 2);
  // log10(P/bar) = 4.6543 - 1435.264/(T - 64.848), NIST Chemistry WebBook (Bridgeman and
  // Aldrich, 1964), 255.9-373 K.
  const flash_test::Antoine water{4.6543, 1435.264, -64.848};
  for (const double zw : {0.005, 0.02}) {
    SCOPED_TRACE(zw);
    const double p = 1000.0;
    double lo = 250.0, hi = 450.0;
    for (int i = 0; i < 200; ++i) {
      const double mid = 0.5 * (lo + hi);
      (waterVapourPressure(mid) > zw * p ? hi : lo) = mid;
    }
    const double expected = 0.5 * (lo + hi);
    const double antoine = water.b / (water.a - std::log10(zw * p / 100.0)) - water.c;
    EXPECT_NEAR(expected, antoine, 0.5);
    Call f(FlashType::WaterDew, 1, expected + 10.0, p, 0.0);
    f.z = {1.0 - zw, zw};
    f.g.Z = f.z;
    f.g.ISPCOD = 105;
    f.g.GTOL = 1e-7;
    flash::FLASHG(f.g);
    EXPECT_EQ(f.g.JERR, 0);
    EXPECT_NEAR(f.g.state.T / expected, 1.0, 1e-5);
    EXPECT_EQ(f.g.state.P, p);
    EXPECT_NEAR(f.g.state.FWATER, 0.0, 1e-6);
  }
}

// Once warm, an adiabatic flash through its outer iteration allocates nothing.
TEST_F(GeneralFlashTest, WarmAdiabaticFlashAllocatesNothing) {
  const double h0 = state(300.0, 500.0, false).first;
  Call f(FlashType::Adiabatic, 1, 327.0, 500.0, h0);
  flash::FLASHG(f.g);
  ASSERT_EQ(f.g.JERR, 0);
  f.g.state.T = 327.0;
  const std::size_t before = testing_support::allocationCount();
  flash::FLASHG(f.g);
  EXPECT_EQ(testing_support::allocationCount(), before);
  EXPECT_EQ(f.g.JERR, 0);
  EXPECT_NEAR(f.g.state.T, 300.0, 0.01);
}

// The flash counter wraps and counts the wrap.
TEST_F(GeneralFlashTest, CallCounterWraps) {
  flash::flashCalls.NNFLSG = flash::kCounterWrap - 1;
  const std::int32_t wraps = flash::FLCNTR.words(9);
  Call f(FlashType::Isothermal, 0, 300.0, 500.0, 0.0);
  flash::FLASHG(f.g);
  EXPECT_EQ(flash::flashCalls.NNFLSG, 0);
  EXPECT_EQ(flash::FLCNTR.words(9), wraps + 1);
  std::int64_t seen = -1;
  flash::FLSDBG(seen);
  EXPECT_EQ(seen, 0);
}

// The enthalpy and entropy tests: the tolerance used and the verdict.
TEST_F(GeneralFlashTest, EnthalpyAndEntropyTests) {
  problem::MainRecord m(problem::SRPSET.set2);
  struct Case {
    const char* name;
    double fv, fl, cpv, cpl;
    double hCalc, spvalu, gtol, sptol;
    double tolUsed;
    std::int32_t notcnv;
  };
  // A relative tolerance scales by max(50 Cp, |SPVALU|) with the vapour Cp when vapour is
  // present, else the liquid's; no tolerance takes GTOL, doubled for two phases; a negative
  // one is absolute.
  const Case cases[] = {
      {"relative, vapour Cp", 1.0, 0.0, 100.0, 150.0, 1000.5, 1000.0, 0.0, 1e-4, 0.5, 0},
      {"relative, liquid Cp", 0.0, 1.0, 100.0, 150.0, 1000.8, 1000.0, 0.0, 1e-4, 0.75, 1},
      {"relative, |SPVALU| larger", 1.0, 0.0, 1.0, 1.0, -1e5 + 5.0, -1e5, 0.0, 1e-4, 10.0, 0},
      {"GTOL doubled, two phases", 0.5, 0.5, 100.0, 150.0, 1001.1, 1000.0, 1e-4, 0.0, 1.0, 1},
      {"GTOL, one phase", 1.0, 0.0, 100.0, 150.0, 1000.4, 1000.0, 1e-4, 0.0, 0.5, 0},
      {"absolute", 0.5, 0.5, 100.0, 150.0, 1002.0, 1000.0, 1e-4, -3.0, -3.0, 0},
      {"not a number is never met", 0.5, 0.5, 100.0, 150.0, std::nan(""), 1000.0, 1e-4, -3.0,
       -3.0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m.setReal(h::kVapourFraction, c.fv);
    m.setReal(h::kLiquidFraction, c.fl);
    m.setReal(h::kWaterFraction, 0.0);
    m.setReal(h::kVapourHeatCapacity, c.cpv);
    m.setReal(h::kLiquidHeatCapacity, c.cpl);
    m.setReal(h::kEnthalpy, c.hCalc);
    std::int32_t notcnv = -1;
    double spcalc = 0.0, error = 0.0, sptol = c.sptol;
    flash::HSPTST(notcnv, spcalc, c.spvalu, error, c.gtol, sptol, 0);
    if (!std::isnan(c.hCalc)) {
      EXPECT_EQ(spcalc, c.hCalc);
      EXPECT_NEAR(error, c.hCalc - c.spvalu, 1e-9);
    }
    EXPECT_NEAR(sptol, c.tolUsed, 1e-12);
    EXPECT_EQ(notcnv, c.notcnv);
  }
  // Entropy: a relative tolerance scales by SPVALU alone.
  m.setReal(h::kEntropy, 100.02);
  std::int32_t notcnv = -1;
  double spcalc = 0.0, error = 0.0, sptol = 1e-4;
  flash::SSPTST(notcnv, spcalc, 100.0, error, 0.0, sptol);
  EXPECT_NEAR(sptol, 0.01, 1e-15);
  EXPECT_EQ(notcnv, 1);
  m.setReal(h::kEntropy, std::nan(""));
  sptol = 1e-4;
  flash::SSPTST(notcnv, spcalc, 100.0, error, 0.0, sptol);
  EXPECT_EQ(notcnv, 1);
}

// The bound keepers.
TEST(GeneralFlashBounds, ClampAndLimit) {
  struct Clamp {
    std::int32_t mode;
    double t, p, tOut, pOut;
    bool moved;
  };
  const Clamp clamps[] = {
      {0, 0.5, 1e11, 1.0, 1e10, true},     {0, 300.0, 500.0, 300.0, 500.0, false},
      {1, 3500.0, 1e11, 3000.0, 1e11, true}, {1, 300.0, 1e-6, 300.0, 1e-6, false},
      {2, 0.5, 1e-6, 0.5, 1e-4, true},     {2, 0.5, 500.0, 0.5, 500.0, false},
  };
  for (const Clamp& c : clamps) {
    double t = c.t, p = c.p;
    EXPECT_EQ(flash::TPCLMP(c.mode, t, p), c.moved) << c.mode << " " << c.t << " " << c.p;
    EXPECT_EQ(t, c.tOut);
    EXPECT_EQ(p, c.pOut);
  }
  struct Limit {
    std::int32_t itpfix;
    double t, p, xold, result;
    std::int32_t count;
  };
  const Limit limits[] = {
      {1, 350.0, 1e12, 300.0, 350.0, 0},  // pressure not looked at
      {1, -20.0, 500.0, 5.0, 3.0, 1},     // midpoint of the old value and 1 K
      {1, 3100.0, 500.0, 2990.0, 2995.0, 1},
      {2, 0.0, 1e-5, 2e-4, 1.5e-4, 1},
      {2, 5000.0, 2e10, 9e9, 9.5e9, 1},
      {2, 0.0, 700.0, 650.0, 700.0, 0},
  };
  for (const Limit& l : limits) {
    std::int32_t count = 0;
    EXPECT_DOUBLE_EQ(flash::VARLIM(l.itpfix, l.t, l.p, l.xold, count), l.result);
    EXPECT_EQ(count, l.count);
  }
}

}  // namespace flashg_cases
}  // namespace
