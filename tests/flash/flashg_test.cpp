// The general flash FLASHG and its outer iteration: round trips between the isothermal flash
// and the enthalpy and entropy flashes on an ideal mixture (Raoult K-values from Antoine
// vapour pressures, linear phase enthalpies) and on the fixture's Peng-Robinson set, the march
// limit with its message, the entry and exit values restored on every way out, the fraction
// flashes against Raoult's law and the K-value calls of the bracketed search and the check.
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
#include "general_flash_fixture.hpp"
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

using namespace flashg_fixture;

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

}  // namespace flashg_cases
}  // namespace
