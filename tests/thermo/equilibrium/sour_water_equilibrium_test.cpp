// The sour-water equilibrium model: molecular properties against published values, the
// speciation against the element and charge balances and the mass-action laws, the pH of
// simple solutions against published equilibrium constants, temperature trends, the virial
// vapour against its own equation, the constants kept between calls and the aborts.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "equilibrium_test_support.hpp"
#include "platform/platform.hpp"
#include "services/services.hpp"
#include "support/test_support.hpp"
#include "thermo/equilibrium/equilibrium.hpp"

namespace {

using equilibrium::SourIon;
using equilibrium::SourSpecies;
using equilibrium::SourWaterWork;
using namespace sour_test;

constexpr double kRVolume = 82.05;

class SourWater : public ::testing::Test {
 protected:
  void SetUp() override { startModel(); }

  // The model at T for the molalities of ammonia, carbon dioxide and hydrogen sulphide.
  void solve(double t, double ammonia, double carbon, double sulphur, double methane = 0.0) {
    setLiquid(work, data.n, ammonia, carbon, sulphur, methane);
    work.startCall(data.n);
    equilibrium::SWSPEC(data.view(), t, work);
    equilibrium::EQPH(true, data.view(), t, work);
  }
  double ion(SourIon k) const { return work.ionFraction[static_cast<std::size_t>(k) - 1]; }
  double ionGamma(SourIon k) const { return work.ionGamma[static_cast<std::size_t>(k) - 1]; }

  BlockData data = publishedBlock();
  SourWaterWork work;
  testing_support::StopThrows stop_;
};

// Saturation pressures of water, kPa: IAPWS-IF97 (W. Wagner et al., J. Eng. Gas Turbines
// Power 122 (2000) 150). Henry constants of Edwards et al. (1978) on the mole-fraction scale.
double edwardsHenry(double a, double b, double c, double d, double t) {
  return std::exp(a / t + b * std::log(t) + c * t + d) * 55.51;
}

TEST_F(SourWater, MolecularPropertiesMatchPublishedValues) {
  struct Saturation {
    double t, kPa;
  };
  double lastFugacityRatio = 1.0;
  for (const Saturation s :
       {Saturation{298.15, 3.1699}, {333.15, 19.946}, {373.15, 101.42}, {423.15, 476.16}}) {
    SCOPED_TRACE(s.t);
    work.startCall(data.n);
    equilibrium::SWSPEC(data.view(), s.t, work);
    EXPECT_NEAR(work.waterPressure * 101.325, s.kPa, 0.02 * s.kPa);
    // Henry constants at the water vapour pressure, atm.
    EXPECT_NEAR(work.henry[2], edwardsHenry(-6789.04, -11.4519, -0.010454, 94.4914, s.t),
                0.01 * work.henry[2]);
    EXPECT_NEAR(work.henry[3], edwardsHenry(-13236.8, -55.0551, 0.0595651, 342.595, s.t),
                0.04 * work.henry[3]);
    // Ammonia's own correlation (at zero pressure) against the independent published one.
    EXPECT_NEAR(work.henryZero[1], edwardsHenry(-157.552, 28.1001, -0.049227, -149.006, s.t),
                0.06 * work.henryZero[1]);
    // Water's Henry constant is its vapour pressure; at zero pressure it becomes the
    // fugacity of saturated water, which falls below the pressure as the pressure rises.
    EXPECT_EQ(work.henry[0], work.waterPressure);
    const double ratio = work.henryZero[0] / work.waterPressure;
    EXPECT_LT(ratio, lastFugacityRatio);
    EXPECT_GT(ratio, 0.95);
    lastFugacityRatio = ratio;
    // Liquid water: 18.07 cm3/mol at 25 C, 18.80 at 100 C (IAPWS-IF97), within 2 %.
    if (s.t < 300.0) {
      EXPECT_NEAR(work.volume[0], 18.07, 0.36);
    }
    if (s.t > 370.0 && s.t < 380.0) {
      EXPECT_NEAR(work.volume[0], 18.80, 0.38);
    }
  }
}

// ln K reproduces a published A/T + B ln T + D exactly (constant dCp), the ammonia
// hydrolysis with its C T term to a few hundredths up to 75 C; the square and water terms
// vanish at 298.15 K (the water term to its rounded constant 0.000784).
TEST_F(SourWater, EquilibriumConstantsFollowTheirCorrelations) {
  const auto o = data.at();
  const auto lnK = [&](double t) {
    std::array<double, 9> lnk{}, k0{};
    const equilibrium::SourWaterBlock block = data.view();
    equilibrium::SWKEQ(t, block.reactions(o.heatCapacity()), block.reactions(o.square()),
                       block.reactions(o.enthalpy()), block.reactions(o.water()),
                       block.reactions(o.entropy()), lnk, k0);
    return lnk;
  };
  const auto edwards = [](double a, double b, double c, double d, double t) {
    return a / t + b * std::log(t) + c * t + d;
  };
  for (const double t : {273.15, 298.15, 348.15, 423.15}) {
    SCOPED_TRACE(t);
    const auto k = lnK(t);
    const double water = edwards(-13445.9, -22.4773, 0.0, 140.932, t);
    EXPECT_NEAR(k[0], water, 1e-9);
    EXPECT_NEAR(k[0] + k[2], edwards(-12995.4, -33.5471, 0.0, 218.599, t), 1e-9);
    EXPECT_NEAR(k[0] + k[4], edwards(-12092.1, -36.7816, 0.0, 235.482, t), 1e-9);
    EXPECT_NEAR(k[0] + k[5], edwards(-12431.7, -35.4819, 0.0, 220.067, t), 1e-9);
    if (t < 350.0) {
      EXPECT_NEAR(k[0] + k[1], edwards(-3335.7, 1.4971, -0.0370566, 2.76, t), 0.05);
    }
  }
  const auto base = lnK(298.15);
  for (std::int32_t j = 1; j <= 9; ++j) {
    data.molecule(o.square(), j) = 3.0;
    data.molecule(o.water(), j) = -2.0;
  }
  const auto shifted = lnK(298.15);
  for (std::size_t j = 0; j < 9; ++j) EXPECT_NEAR(shifted[j], base[j], 1e-6);
  EXPECT_NE(lnK(320.0)[0], base[0]);
}

// Pure water: pH = pKw/2, pKw at saturation from A. V. Bandura and S. N. Lvov, J. Phys.
// Chem. Ref. Data 35 (2006) 15: 14.95 at 0 C, 14.00 at 25 C, 13.26 at 50 C, 12.26 at 100 C.
TEST_F(SourWater, PureWaterIsNeutralAtPublishedIonProduct) {
  struct Case {
    double t, pKw;
  };
  double last = 100.0;
  for (const Case c : {Case{273.15, 14.95}, {298.15, 14.00}, {323.15, 13.26}, {373.15, 12.26}}) {
    SCOPED_TRACE(c.t);
    solve(c.t, 0.0, 0.0, 0.0);
    EXPECT_NEAR(pH(work), c.pKw / 2.0, 0.02);
    EXPECT_NEAR(ion(SourIon::Hydrogen), ion(SourIon::Hydroxide), 1e-6 * ion(SourIon::Hydrogen));
    EXPECT_LT(pH(work), last);
    last = pH(work);
  }
}

// Single solutes at 25 C: the pH of a weak base or acid alone, pH = 14 - (pKb - log10 m)/2 or
// (pKa1 - log10 m)/2, with the textbook constants (unconfirmed): 0.1 mol/kg ammonia (pKb
// 4.75) gives pH 11.12; 0.01 mol/kg carbon dioxide (pKa1 6.36) 4.18; 0.1 mol/kg hydrogen
// sulphide (pKa1 7.00) 4.00. The model's empirical factors move the acid gases by a few
// hundredths.
TEST_F(SourWater, SingleSolutesGiveTheirTextbookPh) {
  struct Case {
    const char* what;
    double ammonia, carbon, sulphur, pH, tolerance;
  };
  for (const Case c : {Case{"ammonia", 0.1, 0.0, 0.0, 11.12, 0.03},
                       {"carbon dioxide", 0.0, 0.01, 0.0, 4.18, 0.04},
                       {"hydrogen sulphide", 0.0, 0.0, 0.1, 4.00, 0.06}}) {
    SCOPED_TRACE(c.what);
    solve(298.15, c.ammonia, c.carbon, c.sulphur);
    EXPECT_NEAR(pH(work), c.pH, c.tolerance);
  }
  // Ammonia alone: no carbon species at all; carbon dioxide alone: no nitrogen species.
  solve(298.15, 0.1, 0.0, 0.0);
  EXPECT_EQ(work.s(SourSpecies::CarbonDioxide), 0.0);
  EXPECT_EQ(work.s(SourSpecies::Carbamate), 0.0);
  solve(298.15, 0.0, 0.01, 0.0);
  EXPECT_EQ(work.s(SourSpecies::Ammonia), 0.0);
  EXPECT_EQ(work.s(SourSpecies::Ammonium), 0.0);
}

// Ammonium hydrosulphide: pH = (pKa(NH4+) + pKa1(H2S))/2 = (9.25 + 7.00)/2, with the
// constants above (pKa(NH4+) = 14 - pKb).
TEST_F(SourWater, AmmoniumHydrosulphideIsMidwayBetweenItsAcids) {
  solve(298.15, 0.5, 0.0, 0.5);
  EXPECT_NEAR(pH(work), 8.12, 0.15);
}

// At the solution every element and the charge balance, and the mass-action laws without
// empirical factors hold with the activity coefficients of the solution.
TEST_F(SourWater, SolutionSatisfiesBalancesAndMassAction) {
  struct Case {
    const char* what;
    double t, ammonia, carbon, sulphur, methane;
    bool active;
  };
  const Case cases[] = {
      {"ammonia and hydrogen sulphide", 323.15, 1.0, 0.0, 0.6, 0.0, false},
      {"ammonia and carbon dioxide", 313.15, 2.0, 0.8, 0.0, 0.0, false},
      {"three solutes", 353.15, 1.5, 0.3, 0.9, 0.0, false},
      {"three solutes, acid gas excess", 303.15, 0.2, 0.3, 0.5, 0.0, false},
      {"with carbamic acid and urea", 333.15, 2.0, 0.7, 0.4, 0.0, true},
      {"with methane", 343.15, 1.0, 0.2, 0.5, 0.01, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    data = publishedBlock(c.methane > 0.0);
    if (c.active) activateCarbamicAcidAndUrea(data);
    startModel();
    solve(c.t, c.ammonia, c.carbon, c.sulphur, c.methane);
    const auto s = [&](SourSpecies k) { return work.s(k); };
    using S = SourSpecies;
    const double t0 = work.liquid[0], t1 = work.liquid[1], t2 = work.liquid[2], t3 = work.liquid[3];
    const double scale = t0;
    EXPECT_NEAR(
        s(S::Ammonia) + s(S::Ammonium) + s(S::Carbamate) + s(S::CarbamicAcid) + 2.0 * s(S::Urea),
        t1, 1e-9 * scale);
    EXPECT_NEAR(s(S::CarbonDioxide) + s(S::Bicarbonate) + s(S::Carbonate) + s(S::Carbamate) +
                    s(S::CarbamicAcid) + s(S::Urea),
                t2, 1e-9 * scale);
    EXPECT_NEAR(s(S::HydrogenSulphide) + s(S::Bisulphide) + s(S::Sulphide), t3, 1e-9 * scale);
    EXPECT_NEAR(s(S::Water) + s(S::Hydroxide) + 2.0 * s(S::CarbonDioxide) +
                    3.0 * s(S::Bicarbonate) + 3.0 * s(S::Carbonate) + 2.0 * s(S::Carbamate) +
                    2.0 * s(S::CarbamicAcid) + s(S::Urea),
                t0 + 2.0 * t2, 2e-6 * scale);
    // Hydrogen is not one of the balances solved for: it follows from the others.
    EXPECT_NEAR(2.0 * s(S::Water) + s(S::Hydrogen) + s(S::Hydroxide) + 3.0 * s(S::Ammonia) +
                    4.0 * s(S::Ammonium) + 2.0 * s(S::HydrogenSulphide) + s(S::Bisulphide) +
                    s(S::Bicarbonate) + 2.0 * s(S::Carbamate) + 3.0 * s(S::CarbamicAcid) +
                    4.0 * s(S::Urea),
                2.0 * t0 + 3.0 * t1 + 2.0 * t3, 5e-6 * scale);
    const double cations = s(S::Hydrogen) + s(S::Ammonium);
    const double anions = s(S::Hydroxide) + s(S::Bisulphide) + 2.0 * s(S::Sulphide) +
                          s(S::Bicarbonate) + 2.0 * s(S::Carbonate) + s(S::Carbamate);
    EXPECT_NEAR(cations, anions, 2e-6 * cations);
    double total = 0.0;
    for (int k = 1; k <= 14; ++k) total += s(static_cast<S>(k));
    EXPECT_NEAR(total, work.total(), 2e-6 * total);
    EXPECT_EQ(work.ionFraction[8], 0.0);
    if (c.methane > 0.0) {
      EXPECT_DOUBLE_EQ(work.fraction[4], work.liquid[4] / work.total());
    }

    // Mass action in activities, a = gamma x: water, ammonium, sulphide, carbonate, carbamic
    // acid and urea against the mole-fraction constants K0.
    const auto a = [&](SourIon k) { return ionGamma(k) * ion(k); };
    const auto am = [&](std::size_t i) { return work.gamma[i] * work.fraction[i]; };
    const auto an = [&](std::size_t j) { return work.neutralGamma[j] * work.neutralFraction[j]; };
    const auto& k0 = equilibrium::sourWaterConstants.standard;
    const double oh = a(SourIon::Hydroxide);
    const double carb = a(SourIon::Carbamate);
    struct Law {
      const char* what;
      double product, k;
    };
    std::vector<Law> laws{
        {"water", a(SourIon::Hydrogen) * oh / am(0), k0[0]},
        {"ammonium", a(SourIon::Ammonium) * oh / (am(0) * am(1)), k0[1]},
    };
    if (c.sulphur > 0.0) {
      laws.push_back({"sulphide", a(SourIon::Sulphide) * am(0) * am(0) / (am(3) * oh * oh), k0[3]});
    }
    if (c.carbon > 0.0) {
      laws.push_back({"carbonate", a(SourIon::Carbonate) * am(0) / (am(2) * oh * oh), k0[5]});
    }
    if (c.active) {
      laws.push_back({"carbamic acid", an(0) * oh / (carb * am(0)), k0[7]});
      laws.push_back({"urea", an(1) * oh / (carb * am(1)), k0[8]});
    }
    for (const Law& law : laws) {
      SCOPED_TRACE(law.what);
      EXPECT_NEAR(law.product / law.k, 1.0, 1e-3);
    }
  }
}

// Sour-water strippers rely on it: at a fixed liquid the partial pressures H0 gamma m Poy/phi
// of ammonia, carbon dioxide and hydrogen sulphide rise with temperature, and so does the
// free share of each solute.
TEST_F(SourWater, VolatilityRisesWithTemperature) {
  std::vector<double> last(4, 0.0);
  double lastFreeAmmonia = 0.0;
  for (const double t : {303.15, 333.15, 363.15, 393.15}) {
    SCOPED_TRACE(t);
    setLiquid(work, data.n, 1.0, 0.2, 0.6);
    work.vapour = work.liquid;
    work.startCall(data.n);
    equilibrium::evaluateSourWaterModel(true, data.view(), t, 1.0, work);
    for (std::size_t i = 1; i < 4; ++i) {
      const double p =
          work.henryZero[i] * work.gamma[i] * work.fraction[i] * work.poynting[i] / work.phi[i];
      EXPECT_GT(p, last[i]) << "molecule " << i + 1;
      last[i] = p;
    }
    const double freeAmmonia = work.fraction[1] / (work.liquid[1] / work.total());
    EXPECT_GT(freeAmmonia, lastFreeAmmonia);
    lastFreeAmmonia = freeAmmonia;
  }
}

// The equilibrium constants are evaluated again only when T moved by 0.01 K or more, or after
// the once-only registry was reset; the second pass starts from the first pass's constants.
TEST_F(SourWater, ConstantsAreKeptBetweenCalls) {
  solve(320.0, 1.0, 0.2, 0.5);
  const auto k0 = equilibrium::sourWaterConstants.standard;
  EXPECT_EQ(equilibrium::sourWaterConstants.lastTemperature, 320.0);

  // A changed water ionisation is not seen within 0.01 K.
  Reaction water = data.reaction(1);
  water.dH += 100.0;
  data.setReaction(1, water);
  solve(320.005, 1.0, 0.2, 0.5);
  EXPECT_EQ(equilibrium::sourWaterConstants.standard, k0);
  EXPECT_EQ(equilibrium::sourWaterConstants.lastTemperature, 320.0);
  solve(320.02, 1.0, 0.2, 0.5);
  EXPECT_NE(equilibrium::sourWaterConstants.standard[0], k0[0]);

  data.setReaction(1, data.reaction(1) - Reaction{100.0, 0.0, 0.0});
  solve(320.0, 1.0, 0.2, 0.5);
  EXPECT_EQ(equilibrium::sourWaterConstants.standard, k0);

  // After a reset of the registry the same temperature evaluates again.
  data.setReaction(1, water);
  solve(320.0, 1.0, 0.2, 0.5);
  EXPECT_EQ(equilibrium::sourWaterConstants.standard, k0);
  startModel();
  solve(320.0, 1.0, 0.2, 0.5);
  EXPECT_NE(equilibrium::sourWaterConstants.standard[0], k0[0]);
  data.setReaction(1, data.reaction(1) - Reaction{100.0, 0.0, 0.0});
  startModel();
  solve(320.0, 1.0, 0.2, 0.5);
  EXPECT_EQ(equilibrium::sourWaterConstants.standard, k0);

  // The temperature-shifted second pass from the first pass's constants ends where a pass
  // from scratch ends, in fewer passes.
  const int firstPasses = work.passes;
  equilibrium::SWSPEC(data.view(), 320.1, work);
  equilibrium::EQPH(false, data.view(), 320.1, work);
  const SourWaterWork shifted = work;
  EXPECT_LT(shifted.passes, firstPasses);
  startModel();
  solve(320.1, 1.0, 0.2, 0.5);
  for (std::size_t k = 0; k < 8; ++k) {
    EXPECT_NEAR(shifted.ionFraction[k], work.ionFraction[k], 1e-3 * work.ionFraction[k]);
  }
}

// The empirical factor of the bisulphide constant acts only while W > -0.25.
TEST_F(SourWater, BisulphideFactorFollowsTheMixingTerm) {
  for (const double q : {0.0, 1000.0}) {
    SCOPED_TRACE(q);
    startModel();
    const auto o = data.at();
    for (std::int32_t k = 1; k <= 8; ++k) data.molecule(o.ionQ(), k) = q;
    solve(313.15, 1.0, 0.0, 1.0);
    const double w = work.mixingW;
    EXPECT_EQ(w > -0.25, q == 0.0) << w;
    const double product =
        ionGamma(SourIon::Bisulphide) * ion(SourIon::Bisulphide) * work.gamma[0] *
        work.fraction[0] /
        (work.gamma[3] * work.fraction[3] * ionGamma(SourIon::Hydroxide) * ion(SourIon::Hydroxide));
    const double factor = w > -0.25 ? std::exp(-0.2 - w / (1.384 + 0.478 * w)) : 1.0;
    EXPECT_NEAR(product / equilibrium::sourWaterConstants.standard[2], factor, 1e-3 * factor);
  }
}

// Mixing coefficients whose ionic denominator changes sign make W swing from pass to pass:
// the activity loop never settles and the run stops at its 100th pass.
TEST_F(SourWater, UnsettledActivityLoopStopsTheRun) {
  const auto o = data.at();
  for (std::int32_t k = 1; k <= 8; ++k) {
    data.molecule(o.ionP(), k) = -300.0;
    data.molecule(o.ionQ(), k) = -1000.0;
  }
  try {
    solve(300.0, 3.0, 1.5, 1.0);
    ADD_FAILURE() << "the run did not stop";
  } catch (const platform::RunStopped& stopped) {
    EXPECT_EQ(stopped.status, 15);
    const std::string line(services::MSGTXT.lines(1).trimmed());
    EXPECT_NE(line.find("1990111203"), std::string::npos) << line;
    EXPECT_NE(services::MSGPAR.composition.view().find("CALLED FROM EQPH"), std::string::npos);
    EXPECT_EQ(services::MSGPAR.integers(1), 100);
  }
}

// With mixing coefficients proportional to the volumes (equal E/V) the ammonia argument S
// equals W; scaling every mixing coefficient scales both.
// The Newton step of the balance iteration: a system with a finite solution is solved (the
// step checked by putting it back into the system), one without reports that it has none
// instead of giving infinities or NaNs that would become the species.
TEST(SourWaterBalanceStep, SolvesOrReportsTheSystem) {
  using Matrix = std::array<std::array<double, 3>, 3>;
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* label;
    Matrix j;
    std::array<double, 3> r;
    bool solved;
  };
  const Case cases[] = {
      {"regular, zero first pivot", {{{0, 2, 1}, {3, 1, 1}, {1, 0, 2}}}, {5, 8, 7}, true},
      {"zero column", {{{1, 0, 2}, {3, 0, 1}, {1, 0, 2}}}, {1, 2, 3}, false},
      {"dependent rows", {{{1, 2, 3}, {2, 4, 6}, {0, 1, 1}}}, {1, 2, 3}, false},
      {"NaN derivative", {{{1, 0, 0}, {0, nan, 0}, {0, 0, 1}}}, {1, 1, 1}, false},
      {"infinite derivative", {{{inf, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {1, 1, 1}, false},
      {"NaN residual", {{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {1, nan, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::array<double, 3> d{-7.0, -7.0, -7.0};
    EXPECT_EQ(equilibrium::solveBalanceStep(c.j, c.r, d), c.solved);
    if (!c.solved) {
      EXPECT_EQ(d, (std::array<double, 3>{-7.0, -7.0, -7.0})) << "no partial step";
      continue;
    }
    for (std::size_t i = 0; i < 3; ++i) {
      const double row = c.j[i][0] * d[0] + c.j[i][1] * d[1] + c.j[i][2] * d[2];
      EXPECT_NEAR(row, -c.r[i], 1e-13) << i;
    }
  }
}

TEST_F(SourWater, MixingTermIdentities) {
  const auto o = data.at();
  for (std::int32_t k = 1; k <= 8; ++k) {
    data.molecule(o.ionP(), k) = 2.0;
    data.molecule(o.ionQ(), k) = 0.3;
  }
  solve(323.15, 1.0, 0.2, 0.5);
  double w0 = 0.0, s0 = 0.0;
  for (std::int32_t i = 1; i <= 4; ++i) data.molecule(o.mixing(), i) = 0.01 * work.volume[i - 1];
  data.molecule(o.neutralMixing(), 1) = 0.004;
  equilibrium::SWSPEC(data.view(), 323.15, work);
  equilibrium::SWHSUM(data.view(), 323.15, work, w0, s0);
  EXPECT_NEAR(s0, w0, 1e-14);
  for (std::int32_t i = 1; i <= 4; ++i) data.molecule(o.mixing(), i) *= 3.0;
  data.molecule(o.neutralMixing(), 1) *= 3.0;
  for (std::int32_t k = 1; k <= 8; ++k) data.molecule(o.ionQ(), k) *= 3.0;
  double w3 = 0.0, s3 = 0.0;
  equilibrium::SWSPEC(data.view(), 323.15, work);
  equilibrium::SWHSUM(data.view(), 323.15, work, w3, s3);
  EXPECT_NEAR(w3, 3.0 * w0, 1e-12);
  EXPECT_NEAR(s3, 3.0 * s0, 1e-12);
}

// The virial vapour: with the third coefficient off, Z, V and ln phi are those of the
// second-virial equation P V/(R T) = 1 + B/V, ln phi_i = 2 sum_j y_j B_ij/V - ln Z, and the
// mixture obeys sum y_i ln phi_i = 2 B/V - ln Z.
TEST_F(SourWater, VirialVapourSolvesItsEquation) {
  const auto o = data.at();
  data.molecule(o.third(), 1) = 0.0;
  const double t = 363.15;
  const double p = 0.8;
  const std::vector<double> y{0.7, 0.15, 0.05, 0.10};
  work.startCall(data.n);
  equilibrium::SWSPEC(data.view(), t, work);
  equilibrium::SWPHIV(data.view(), p, t, y, work);
  const double rt = kRVolume * t;
  double b = 0.0;
  std::vector<double> bi(4, 0.0);
  for (std::size_t i = 0; i < 4; ++i) {
    for (std::size_t j = 0; j < 4; ++j) bi[i] += y[j] * work.virial[j * 4 + i];
    b += y[i] * bi[i];
  }
  // The vapour root of V^2 - (R T/P) V - B R T/P = 0.
  const double v = 0.5 * (rt / p + std::sqrt(rt / p * rt / p + 4.0 * b * rt / p));
  const double z = p * v / rt;
  EXPECT_NEAR(work.molarVolume, v, 1e-4 * v);
  EXPECT_NEAR(work.z, z, 1e-5);
  double mix = 0.0;
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(std::log(work.phi[i]), 2.0 * bi[i] / v - std::log(z), 1e-6);
    EXPECT_NEAR(work.poynting[i], std::exp((i < 2 ? 1.0 : 1.5) * p * work.volume[i] / rt), 1e-12);
    mix += y[i] * std::log(work.phi[i]);
  }
  EXPECT_NEAR(mix, 2.0 * b / v - std::log(z), 1e-6);

  // At zero pressure the vapour is ideal.
  equilibrium::SWPHIV(data.view(), 0.0, t, y, work);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(work.phi[i], 1.0);
    EXPECT_EQ(work.poynting[i], 1.0);
  }
}

// Beyond the vapour spinodal the equation is solved at 0.99 of the spinodal pressure; the
// Poynting factors keep the given pressure.
TEST_F(SourWater, VapourBeyondItsSpinodalIsHeldBelowIt) {
  const auto o = data.at();
  data.molecule(o.third(), 1) = 0.0;
  const double t = 373.15;
  const double p = 50.0;
  const std::vector<double> y{1.0, 0.0, 0.0, 0.0};
  work.startCall(data.n);
  equilibrium::SWSPEC(data.view(), t, work);
  equilibrium::SWPHIV(data.view(), p, t, y, work);
  const double rt = kRVolume * t;
  const double b = work.virial[0];
  ASSERT_LT(b, 0.0);
  // Spinodal of Z = 1 + B/V: V* = -2 B, Z* = 1/2.
  const double limit = 0.99 * 0.5 * rt / (-2.0 * b);
  EXPECT_NEAR(work.z * rt / work.molarVolume, limit, 1e-4 * limit);
  EXPECT_GE(work.z, 0.27);
  EXPECT_NEAR(work.poynting[0], std::exp(p * work.volume[0] / rt), 1e-12);
}

// With B > 0 and B^2/4 < C <= B^2/3 the spinodal formula gives a negative volume: there is no
// spinodal of the vapour, and the pressure is not lowered (a negative working pressure
// would give a negative volume).
TEST_F(SourWater, VapourWithoutSpinodalKeepsItsPressure) {
  data = publishedBlock(true);
  const auto o = data.at();
  // Molecule 5 alone: B = a = 100 cm3/mol, c' = 1.1 w^2 ((w - 1) - a/v) with w = 2.014.
  data.molecule(o.virialA(), 5) = 100.0;
  data.molecule(o.virialB(), 5) = 0.0;
  data.molecule(o.third(), 5) = 2.014;
  const double t = 373.15;
  const double p = 5.0;
  work.startCall(data.n);
  equilibrium::SWSPEC(data.view(), t, work);
  const double b = work.virial[24];
  const double c = work.thirdVirial[4] * work.covolume[4] * work.covolume[4];
  ASSERT_GT(c, 0.25 * b * b);
  ASSERT_LE(c, b * b / 3.0);
  equilibrium::SWPHIV(data.view(), p, t, std::vector<double>{0.0, 0.0, 0.0, 0.0, 1.0}, work);
  const double rt = kRVolume * t;
  EXPECT_GT(work.molarVolume, 0.0);
  EXPECT_NEAR(work.z, 1.0 + b / work.molarVolume + c / (work.molarVolume * work.molarVolume),
              1e-12);
  EXPECT_NEAR(work.z * rt / work.molarVolume, p, 1e-4 * p);
  EXPECT_GT(work.phi[4], 1.0);
}

// Above the critical temperature of water the Henry and volume correlations stay finite:
// the Henry constants become the vapour-pressure term alone, the water volume 57.79 cm3/mol
// (the volume correlation's own leading constant, restated: not a published volume).
TEST_F(SourWater, MolecularPropertiesAboveTheCriticalTemperatureOfWater) {
  work.startCall(data.n);
  equilibrium::SWSPEC(data.view(), 660.0, work);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(work.henry[i], work.waterPressure);
    EXPECT_TRUE(std::isfinite(work.volume[i]));
    EXPECT_TRUE(std::isfinite(work.henryZero[i]));
  }
  EXPECT_DOUBLE_EQ(work.volume[0], 57.79);
}

// A molecule with ln phi' >= 10 keeps the coefficient it had; one that had none gets its
// limited value, so that its zero-pressure Henry constant stays finite.
TEST_F(SourWater, HugeFugacityTermKeepsThePreviousCoefficient) {
  data = publishedBlock(true);
  const auto o = data.at();
  data.molecule(o.virialA(), 5) = 1e7;
  data.molecule(o.virialB(), 5) = 0.0;
  const double t = 373.15;
  work.startCall(data.n);
  equilibrium::SWSPEC(data.view(), t, work);
  const double reference = work.phi[4];
  EXPECT_GT(reference, 0.0);
  EXPECT_TRUE(std::isfinite(work.henryZero[4]));
  EXPECT_GT(work.henryZero[4], 0.0);
  equilibrium::SWPHIV(data.view(), 2.0, t, std::vector<double>{0.9, 0.02, 0.02, 0.05, 0.01}, work);
  EXPECT_EQ(work.phi[4], reference);
  EXPECT_NE(work.phi[0], reference);
}

// Ammonia and carbon dioxide: the closed forms without the other, and Newton's method when
// both are present satisfies the nitrogen and carbon totals.
TEST(GPSWAT, SplitsAmmoniaAndCarbonDioxide) {
  const std::vector<double> ke{1e-17, 1e-6, 1.0, 1.0, 2e3, 5e5, 1e8, 1e-8, 1e-6};
  const double s1 = 0.95, s3 = 1e-7, s15 = 1.0;
  double s4 = -1.0, s9 = -1.0;
  equilibrium::GPSWAT(0.0, 0.0, ke, s1, s3, s15, s4, s9);
  EXPECT_EQ(s4, 0.0);
  EXPECT_EQ(s9, 0.0);
  const double d1 = 1.0 + ke[1] * s1 / s3;
  const double d4 = 1.0 + (ke[5] * s3 / s1 + ke[4]) * s3 / s15;
  equilibrium::GPSWAT(0.02, 0.0, ke, s1, s3, s15, s4, s9);
  EXPECT_DOUBLE_EQ(s4, 0.02 / d1);
  EXPECT_EQ(s9, 0.0);
  equilibrium::GPSWAT(0.0, 0.01, ke, s1, s3, s15, s4, s9);
  EXPECT_EQ(s4, 0.0);
  EXPECT_DOUBLE_EQ(s9, 0.01 / d4);

  equilibrium::GPSWAT(0.02, 0.01, ke, s1, s3, s15, s4, s9);
  const double s5 = s1 * ke[1] * s4 / s3;
  const double s10 = s3 * ke[4] * s9 / s15;
  const double s11 = ke[5] * s3 * s3 * s9 / (s1 * s15);
  const double s12 = ke[6] * s3 * s4 * s9 / (s1 * s15);
  const double s13 = s1 * ke[7] * s12 / s3;
  const double s14 = s4 * ke[8] * s12 / s3;
  // Carbamate, carbamic acid and urea all matter in this state.
  EXPECT_GT(s12, 0.1 * s4);
  EXPECT_GT(s13, 0.05 * s12);
  EXPECT_GT(s14, 0.01 * s12);
  EXPECT_NEAR(s4 + s5 + s12 + s13 + 2.0 * s14, 0.02, 1e-13);
  EXPECT_NEAR(s9 + s10 + s11 + s12 + s13 + s14, 0.01, 1e-13);
}

// Ammonia almost wholly bound as carbamate with carbon dioxide in excess: the halving steps
// from N/d1 do not reach the root in 50 steps, and the run stops.
TEST(GPSWAT, StopsTheRunAtTheFiftyFirstStep) {
  services::ERINIT();
  testing_support::StopThrows stop;
  const std::vector<double> ke{1e-17, 1e-3, 1.0, 1.0, 2e3, 5e5, 1e30, 1e-9, 1e-12};
  double s4 = 0.0, s9 = 0.0;
  try {
    equilibrium::GPSWAT(0.01, 0.02, ke, 0.95, 1e-7, 1.0, s4, s9);
    ADD_FAILURE() << "the run did not stop";
  } catch (const platform::RunStopped& stopped) {
    EXPECT_EQ(stopped.status, 15);
    std::string text;
    for (std::int32_t k = 1; k <= services::MSGTXT.lineCount; ++k) {
      text += std::string(services::MSGTXT.lines(k).trimmed());
    }
    EXPECT_NE(text.find("1990020004"), std::string::npos) << text;
    EXPECT_NE(services::MSGPAR.composition.view().find("CALLED FROM GPSWAT"), std::string::npos);
  }
}

// A block too short for its molecule count, or with fewer than the four key molecules,
// stops the run before anything is read.
TEST(SourWaterBlock, RejectsImpossibleLayouts) {
  services::ERINIT();
  testing_support::StopThrows stop;
  const BlockData data = publishedBlock();
  const std::vector<double> shortBlock(data.reals.begin(), data.reals.end() - 1);
  EXPECT_THROW(equilibrium::SourWaterBlock(shortBlock, 4), platform::RunStopped);
  EXPECT_THROW(equilibrium::SourWaterBlock(data.reals, 3), platform::RunStopped);
  EXPECT_THROW(equilibrium::SourWaterBlock(data.reals, 21), platform::RunStopped);
  EXPECT_NO_THROW(equilibrium::SourWaterBlock(data.reals, 4));
}

}  // namespace
