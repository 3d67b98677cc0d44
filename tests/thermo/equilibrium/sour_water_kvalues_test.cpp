// Sour-water K-values of methods 503 (EQK6SP) and 510 (the electrolyte model) through
// KCSOUR, with the K-value block held in core: the pure-water limit against the published
// vapour pressure of water, infinite-dilution volatilities against published Henry
// constants, the published trends of sour-water systems, temperature derivatives against
// finite differences, the rules that decide which K-values are replaced, and the aborts.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "equilibrium_test_support.hpp"
#include "methods/methods.hpp"
#include "platform/platform.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "support/allocation_counter.hpp"
#include "support/test_support.hpp"
#include "thermo/equilibrium/equilibrium.hpp"

namespace {

using storage::CORSTO;

// Problem components: a hydrocarbon the sour-water models do not cover, then the four keys.
constexpr std::int32_t kMethane = 1;
constexpr std::int32_t kWater = 2;
constexpr std::int32_t kAmmonia = 3;
constexpr std::int32_t kSulphide = 4;
constexpr std::int32_t kCarbon = 5;
constexpr std::int32_t kComponents = 5;
constexpr double kCallerK = 2.5;  // what the method set's other rules left
constexpr double kCallerSlope = -4.0;

constexpr std::int32_t k503 = 503;
constexpr std::int32_t k510 = 510;

using Vector = std::array<double, kComponents>;
std::size_t at(std::int32_t c) { return static_cast<std::size_t>(c - 1); }

// Molar masses, g/mol.
constexpr double kMassWater = 18.015;
constexpr double kMassAmmonia = 17.031;
constexpr double kMassCarbon = 44.010;
constexpr double kMassSulphide = 34.082;

// The method-503 reals in the order ammonia, carbon dioxide, hydrogen sulphide, water.
// Critical temperatures and pressures: Reid, Prausnitz, Poling (1987), Appendix A. The size
// factors are the van der Waals a = 27/64 (R Tc)^2/Pc (kPa m6/kmol2), which gives the
// second virial coefficient of steam (about -0.45 m3/kmol at 373 K; unconfirmed) through the
// block's B = -(B0 + B1) a/(R T); the volume numerators give liquid water 0.01807 m3/kmol at
// 25 C;
// the water-correction volumes are 0 (test values, not fitted data).
std::vector<double> sixSpeciesReals() {
  const double r = 8.314471;
  const std::array<double, 4> tc{405.5, 304.1, 373.2, 647.3};
  const std::array<double, 4> pc{11350.0, 7380.0, 8940.0, 22120.0};
  std::vector<double> reals;
  for (std::size_t j = 0; j < 4; ++j) reals.push_back(27.0 / 64.0 * std::pow(r * tc[j], 2) / pc[j]);
  for (double m : {kMassAmmonia, kMassCarbon, kMassSulphide, kMassWater}) reals.push_back(m);
  for (int j = 0; j < 4; ++j) reals.push_back(0.0);
  for (double v : {0.030, 0.040, 0.040, 0.02458}) reals.push_back(v);
  for (double t : tc) reals.push_back(t);
  for (int j = 0; j < 4; ++j) reals.push_back(0.05);
  return reals;
}

// Henry constants of E. T. J. Edwards, G. Maurer, J. Newman, J. M. Prausnitz, AIChE J. 24
// (1978) 966: ln H = A/T + B ln T + C T + D, atm kg/mol.
double edwardsHenry(double a, double b, double c, double d, double t) {
  return std::exp(a / t + b * std::log(t) + c * t + d);
}
// Carroll et al. (1991) for carbon dioxide: ln(H/MPa) on the mole-fraction scale, converted
// to atm kg/mol with 55.51 mol/kg.
double henryCarbonCarroll(double t) {
  const double lnH = -6.8346 + 1.2817e4 / t - 3.7668e6 / (t * t) + 2.997e8 / (t * t * t);
  return std::exp(lnH) * 1000.0 / 101.325 / 55.51;
}
double henryAmmonia(double t) { return edwardsHenry(-157.552, 28.1001, -0.049227, -149.006, t); }
double henrySulphide(double t) { return edwardsHenry(-13236.8, -55.0551, 0.0595651, 342.595, t); }

// Saturation pressure of water, kPa: IAPWS-IF97 (W. Wagner et al., J. Eng. Gas Turbines
// Power 122 (2000) 150).
struct Saturation {
  double t, kPa;
};
constexpr Saturation kSaturation[] = {
    {298.15, 3.1699}, {333.15, 19.946}, {373.15, 101.42}, {423.15, 476.16}};

class SourKValues : public ::testing::Test {
 protected:
  void SetUp() override {
    sour_test::startModel();
    storage::CMINIT(0, 0, 0);
    methods::CONINI();
    methods::LDSTAT = {};
    methods::MSPTRS = {};
    header_ = storage::ICMGTI(24, 1);
    methods::MSPTRS.integerSectors(1) = header_;
  }
  void TearDown() override {
    methods::LDSTAT = {};
    methods::MSPTRS = {};
  }

  void force(std::int32_t value) { CORSTO[header_ + equilibrium::kSourForceWord] = value; }

  // Puts INTEGERS and REALS in core as the held block's sour-water part; the block area
  // ends with the reals.
  void hold(const std::vector<std::int32_t>& integers, const std::vector<double>& reals) {
    const auto ni = static_cast<std::int32_t>(integers.size());
    const auto nr = static_cast<std::int32_t>(reals.size());
    integers_ = storage::ICMGTI(ni, 1);
    const std::int32_t r = storage::ICMGTR(nr, 1);
    for (std::int32_t w = 1; w <= ni; ++w) CORSTO[integers_ + w] = integers[at(w)];
    for (std::int32_t w = 1; w <= nr; ++w) CORSTO.setReal(r + w, reals[at(w)]);
    methods::LDSTAT.integerSector1 = integers_;
    methods::LDSTAT.realSector1 = r;
    methods::LDSTAT.blockArea = r;
    methods::LDSTAT.blockAreaReals = nr;
  }

  // Method 503: ammonia, carbon dioxide, hydrogen sulphide, water, then the six flags.
  void holdSixSpecies(std::array<std::int32_t, 4> components = {kAmmonia, kCarbon, kSulphide,
                                                                kWater}) {
    std::vector<std::int32_t> integers(components.begin(), components.end());
    integers.resize(10, -1);
    hold(integers, sixSpeciesReals());
  }
  std::int32_t flag(std::int32_t place) const { return CORSTO[integers_ + 4 + place]; }

  // Method 510 with the published test block: the component table lists ammonia, water,
  // hydrogen sulphide, carbon dioxide (and methane), so that molecule i reaches its
  // component through its table place.
  void holdElectrolyte(bool methane = false) {
    const sour_test::BlockData data = sour_test::publishedBlock(methane);
    std::vector<std::int32_t> integers(22 + data.n - 1, 0);
    integers[0] = data.n;
    const std::array<std::int32_t, 5> table{kAmmonia, kWater, kSulphide, kCarbon, kMethane};
    for (std::size_t p = 0; p < table.size(); ++p) integers[1 + p] = table[p];
    const std::array<std::int32_t, 5> place{2, 1, 4, 3, 5};  // water, ammonia, CO2, H2S, CH4
    for (std::int32_t i = 1; i <= data.n; ++i) integers[at(21 + i)] = place[at(i)];
    hold(integers, data.reals);
  }

  void hold(std::int32_t code) { code == k510 ? holdElectrolyte() : holdSixSpecies(); }

  // A liquid of 1 kg of water with the molalities of the solutes, and a vapour.
  static Vector liquid(double ammonia, double carbon, double sulphide) {
    const double water = sour_test::kWaterPerKg;
    const double total = water + ammonia + carbon + sulphide;
    Vector x{};
    x[at(kWater)] = water / total;
    x[at(kAmmonia)] = ammonia / total;
    x[at(kCarbon)] = carbon / total;
    x[at(kSulphide)] = sulphide / total;
    return x;
  }
  static Vector vapour() {
    Vector y{};
    y[at(kMethane)] = 0.3;
    y[at(kWater)] = 0.5;
    y[at(kAmmonia)] = 0.1;
    y[at(kSulphide)] = 0.05;
    y[at(kCarbon)] = 0.05;
    return y;
  }

  void evaluate(std::int32_t code, double t, double p, const Vector& x, const Vector& y,
                std::int32_t kderiv = 1) {
    k.fill(kCallerK);
    dkdt.fill(kCallerSlope);
    equilibrium::KCSOUR(kComponents, t, p, 0.0, x, y, k, code, dkdt, kderiv);
  }
  double kOf(std::int32_t c) const { return k[at(c)]; }
  double slopeOf(std::int32_t c) const { return dkdt[at(c)]; }

  Vector k{};
  Vector dkdt{};
  testing_support::StopThrows stop_;

 private:
  std::int32_t header_ = 0;
  std::int32_t integers_ = 0;
};

// Water with traces of ammonia and hydrogen sulphide at its own vapour pressure: y P = x K P
// of water is the published saturation pressure, for both models.
TEST_F(SourKValues, PureWaterLimitGivesTheVapourPressure) {
  for (const std::int32_t code : {k503, k510}) {
    hold(code);
    for (const Saturation s : kSaturation) {
      SCOPED_TRACE(std::to_string(code) + " at " + std::to_string(s.t));
      Vector x = liquid(1e-6, 0.0, 1e-6);
      Vector y{};
      y[at(kWater)] = 1.0 - 2e-6;
      y[at(kAmmonia)] = 1e-6;
      y[at(kSulphide)] = 1e-6;
      evaluate(code, s.t, s.kPa, x, y);
      // Method 510's own water correlation reads 1.5 % low at 25 C.
      EXPECT_NEAR(kOf(kWater) * x[at(kWater)] * s.kPa, s.kPa, 0.02 * s.kPa);
    }
  }
}

// A tenth-molal solution of one solute in water is barely ionised (ammonia about 1 %, the
// acid gases 0.1 %): K P is the Henry constant of the molecule on the mole-fraction scale.
// Method 503's correlations against independent published ones: ammonia within 5 %; carbon
// dioxide within 10 % of J. J. Carroll, J. D. Slupsky, A. E. Mather, J. Phys. Chem. Ref. Data
// 20 (1991) 1201 (the method's fit reads 8 % low at 100 C); hydrogen sulphide within 15 % of
// Edwards et al. (the method's fit reads 10 to 13 % high).
TEST_F(SourKValues, SixSpeciesHenryConstantsMatchPublishedValues) {
  holdSixSpecies();
  const double p = 101.325;
  struct Solute {
    std::int32_t c;
    double mass;
    std::function<double(double)> henry;
    double tolerance;
  };
  const Solute solutes[] = {{kAmmonia, kMassAmmonia, henryAmmonia, 0.05},
                            {kCarbon, kMassCarbon, henryCarbonCarroll, 0.10},
                            {kSulphide, kMassSulphide, henrySulphide, 0.15}};
  for (const Solute& s : solutes) {
    for (const double t : {298.15, 333.15, 373.15}) {
      SCOPED_TRACE(std::to_string(s.c) + " at " + std::to_string(t));
      const double m = 0.1;
      const Vector x =
          liquid(s.c == kAmmonia ? m : 0.0, s.c == kCarbon ? m : 0.0, s.c == kSulphide ? m : 0.0);
      evaluate(k503, t, p, x, vapour());
      // m/x = 1000/W, W the liquid's molar mass.
      const double w = x[at(kWater)] * kMassWater + x[at(s.c)] * s.mass;
      const double expected = s.henry(t) * 101.325 * (1000.0 / w) / p;
      EXPECT_NEAR(kOf(s.c), expected, s.tolerance * expected);
    }
  }
}

// Published behaviour of sour water: ammonia is held in the liquid by the acid gas (as
// ammonium), so its K falls as hydrogen sulphide is added; hydrogen sulphide likewise falls
// as ammonia is added; carbon dioxide is the most volatile key and water the least.
TEST_F(SourKValues, VolatilityTrendsOfSourWater) {
  const double t = 353.15;
  const double p = 200.0;
  for (const std::int32_t code : {k503, k510}) {
    SCOPED_TRACE(code);
    hold(code);
    double last = 1e300;
    for (const double h2s : {1e-4, 0.1, 0.25, 0.5}) {
      SCOPED_TRACE(h2s);
      evaluate(code, t, p, liquid(0.5, 0.0, h2s), vapour());
      EXPECT_LT(kOf(kAmmonia), last);
      last = kOf(kAmmonia);
    }
    last = 1e300;
    for (const double nh3 : {0.01, 0.1, 0.3, 0.6}) {
      SCOPED_TRACE(nh3);
      evaluate(code, t, p, liquid(nh3, 0.0, 0.2), vapour());
      EXPECT_LT(kOf(kSulphide), last);
      last = kOf(kSulphide);
    }
    evaluate(code, t, p, liquid(0.2, 0.05, 0.05), vapour());
    EXPECT_GT(kOf(kCarbon), kOf(kSulphide));
    EXPECT_GT(kOf(kSulphide), kOf(kWater));
    EXPECT_GT(kOf(kAmmonia), kOf(kWater));
    EXPECT_EQ(kOf(kMethane), kCallerK);
  }
}

// dK/dT against central differences of separate calls; every key K rises with temperature.
// Method 503's derivative is by definition the one-kelvin forward difference.
TEST_F(SourKValues, TemperatureDerivativesMatchFiniteDifferences) {
  const double p = 300.0;
  const Vector x = liquid(0.3, 0.05, 0.15);
  for (const std::int32_t code : {k503, k510}) {
    hold(code);
    for (const double t : {310.0, 350.0, 390.0}) {
      SCOPED_TRACE(std::to_string(code) + " at " + std::to_string(t));
      const auto keys = [&] {
        return std::array<double, 4>{kOf(kWater), kOf(kAmmonia), kOf(kCarbon), kOf(kSulphide)};
      };
      evaluate(code, t + 0.5, p, x, vapour(), 0);
      const auto up = keys();
      evaluate(code, t - 0.5, p, x, vapour(), 0);
      const auto down = keys();
      evaluate(code, t + 1.0, p, x, vapour(), 0);
      const auto oneUp = keys();
      evaluate(code, t, p, x, vapour());
      const auto here = keys();
      const std::array<double, 4> slope{slopeOf(kWater), slopeOf(kAmmonia), slopeOf(kCarbon),
                                        slopeOf(kSulphide)};
      for (std::size_t j = 0; j < 4; ++j) {
        SCOPED_TRACE(j);
        EXPECT_GT(slope[j], 0.0);
        const double central = up[j] - down[j];
        EXPECT_NEAR(slope[j], central, 0.05 * std::fabs(central));
        if (code == k503) {
          EXPECT_NEAR(slope[j], oneUp[j] - here[j], 1e-10 * here[j]);
        }
      }
    }
  }
}

// Which K-values the models replace: the water content each needs (50 % for 510, 40 % for
// 503) unless the set's force switch is 1; ammonia for 510, any solute for 503; something
// to scale by. Components outside the model always keep their values, and DKDT is written
// only on request.
TEST_F(SourKValues, ReplacementRules) {
  // 45 % water beside a hydrocarbon liquid: enough for 503, not for 510.
  const auto fortyFivePercentWater = [] {
    Vector x{};
    x[at(kWater)] = 0.45;
    x[at(kMethane)] = 0.53;
    x[at(kAmmonia)] = 0.01;
    x[at(kSulphide)] = 0.01;
    return x;
  };
  struct Case {
    const char* name;
    std::int32_t code;
    Vector x;
    Vector y;
    std::int32_t force;
    bool replaced;
  };
  Vector noVapour = vapour();
  noVapour[at(kWater)] = noVapour[at(kAmmonia)] = 0.0;
  noVapour[at(kSulphide)] = noVapour[at(kCarbon)] = 0.0;
  const Case cases[] = {
      {"510 with 45 % water", k510, fortyFivePercentWater(), vapour(), 0, false},
      {"503 with 45 % water", k503, fortyFivePercentWater(), vapour(), 0, true},
      {"510 forced", k510, fortyFivePercentWater(), vapour(), 1, true},
      {"510 without ammonia", k510, liquid(0.0, 0.1, 0.1), vapour(), 0, false},
      {"503 without ammonia", k503, liquid(0.0, 0.1, 0.1), vapour(), 0, true},
      {"510 without acid gas", k510, liquid(0.1, 0.0, 0.0), vapour(), 0, false},
      {"503 with ammonia alone", k503, liquid(0.1, 0.0, 0.0), vapour(), 0, true},
      {"503 pure water", k503, liquid(0.0, 0.0, 0.0), vapour(), 0, false},
      {"503 empty phases", k503, Vector{}, Vector{}, 1, false},
      {"503 no key in the vapour", k503, liquid(0.1, 0.1, 0.1), noVapour, 0, false},
      {"510 no key in the vapour", k510, liquid(0.1, 0.1, 0.1), noVapour, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hold(c.code);
    force(c.force);
    evaluate(c.code, 330.0, 150.0, c.x, c.y);
    EXPECT_EQ(kOf(kMethane), kCallerK);
    EXPECT_EQ(slopeOf(kMethane), kCallerSlope);
    for (const std::int32_t key : {kWater, kAmmonia, kSulphide}) {
      EXPECT_EQ(kOf(key) != kCallerK, c.replaced) << key;
      EXPECT_EQ(slopeOf(key) != kCallerSlope, c.replaced) << key;
      EXPECT_TRUE(std::isfinite(kOf(key))) << key;
    }
  }

  // Without a derivative request the slopes stay as they were.
  for (const std::int32_t code : {k503, k510}) {
    SCOPED_TRACE(code);
    hold(code);
    force(0);
    evaluate(code, 330.0, 150.0, liquid(0.2, 0.05, 0.1), vapour(), 0);
    EXPECT_NE(kOf(kAmmonia), kCallerK);
    for (const double s : dkdt) EXPECT_EQ(s, kCallerSlope);
  }
}

// The K-values refer to the whole phases: a liquid whose keys are diluted by a quarter with
// a component outside the model gives the models the same normalised liquid, and K = y/x of
// the keys rises by 1/0.75 through R = Sy/Sx.
TEST_F(SourKValues, ShareOfTheKeyComponentsIsCarriedByR) {
  for (const std::int32_t code : {k503, k510}) {
    SCOPED_TRACE(code);
    hold(code);
    const Vector x = liquid(0.2, 0.05, 0.1);
    evaluate(code, 340.0, 150.0, x, vapour());
    const Vector first = k;
    Vector diluted = x;
    for (double& v : diluted) v *= 0.75;
    diluted[at(kMethane)] = 0.25;
    evaluate(code, 340.0, 150.0, diluted, vapour());
    for (const std::int32_t key : {kWater, kAmmonia, kCarbon, kSulphide}) {
      SCOPED_TRACE(key);
      EXPECT_NEAR(kOf(key), first[at(key)] / 0.75, 1e-9 * kOf(key));
    }
  }
}

// Once warm, a K-value call of either method allocates nothing.
TEST_F(SourKValues, WarmCallsAllocateNothing) {
  for (const std::int32_t code : {k503, k510}) {
    SCOPED_TRACE(code);
    hold(code);
    const Vector x = liquid(0.2, 0.05, 0.1);
    const Vector y = vapour();
    evaluate(code, 330.0, 150.0, x, y);
    const std::size_t before = testing_support::allocationCount();
    evaluate(code, 335.0, 150.0, x, y);
    evaluate(code, 340.0, 200.0, x, y, 0);
    EXPECT_EQ(testing_support::allocationCount(), before);
  }
}

// Method 503 writes the activity flags of the six places into the block: a component not in
// the problem, or absent from both phases, is inactive and its K is left alone.
TEST_F(SourKValues, SixSpeciesActivityFlags) {
  holdSixSpecies({kAmmonia, 0, kSulphide, kWater});
  evaluate(k503, 330.0, 150.0, liquid(0.2, 0.0, 0.1), vapour());
  EXPECT_EQ(flag(1), 1);
  EXPECT_EQ(flag(2), 0);
  EXPECT_EQ(flag(3), 1);
  EXPECT_EQ(flag(4), 1);
  EXPECT_EQ(flag(5), 0);
  EXPECT_EQ(flag(6), 0);
  EXPECT_EQ(kOf(kCarbon), kCallerK);

  holdSixSpecies();
  Vector y = vapour();
  y[at(kCarbon)] = 0.0;
  evaluate(k503, 330.0, 150.0, liquid(0.2, 0.0, 0.1), y);
  EXPECT_EQ(flag(2), 0);
  EXPECT_EQ(kOf(kCarbon), kCallerK);
}

// A fifth model molecule (methane) with no liquid gets K = R: the model gives 1.0.
TEST_F(SourKValues, FurtherMoleculeWithoutLiquid) {
  holdElectrolyte(true);
  const Vector x = liquid(0.2, 0.05, 0.1);
  const Vector y = vapour();
  evaluate(k510, 330.0, 150.0, x, y);
  double sx = 0.0;
  double sy = 0.0;
  for (std::size_t j = 0; j < x.size(); ++j) {
    sx += x[j];
    sy += y[j];
  }
  EXPECT_DOUBLE_EQ(kOf(kMethane), sy / sx);
  EXPECT_EQ(slopeOf(kMethane), 0.0);
  EXPECT_NE(kOf(kAmmonia), kCallerK);
}

// Below the freezing point method 503 evaluates at 273.15 K; places that are inactive get
// K = DK = 0.
TEST(EQK6SP, LowTemperatureAndInactivePlaces) {
  const std::vector<double> r = sixSpeciesReals();
  const auto part = [&](std::size_t offset) {
    return std::span<const double>(r).subspan(offset, 4);
  };
  const std::array<std::int32_t, 6> active{1, 0, 1, 1, 1, 1};
  const std::array<double, 4> x{0.004, 0.0, 0.002, 0.994};
  const std::array<double, 4> y{0.2, 0.0, 0.3, 0.5};
  std::array<double, 4> cold{};
  std::array<double, 4> freezing{};
  std::array<double, 4> dk{};
  methods::CONINI();
  equilibrium::EQK6SP(part(0), part(4), part(8), part(12), active, 2, 100.0, 250.0, part(16),
                      part(20), x, y, cold, dk);
  equilibrium::EQK6SP(part(0), part(4), part(8), part(12), active, 1, 100.0, 273.15, part(16),
                      part(20), x, y, freezing, dk);
  EXPECT_EQ(cold, freezing);
  EXPECT_EQ(cold[1], 0.0);
  EXPECT_EQ(dk[1], 0.0);
  for (const std::size_t j : {0u, 2u, 3u}) EXPECT_GT(cold[j], 0.0);
}

// A block naming a component outside the problem, or a table place outside 1..20, stops
// the run before anything is read through it.
TEST_F(SourKValues, ImpossibleComponentNumbersStopTheRun) {
  const auto stops = [&](std::int32_t code) {
    try {
      evaluate(code, 330.0, 150.0, liquid(0.2, 0.05, 0.1), vapour());
    } catch (const platform::RunStopped& stopped) {
      return stopped.status == 15;
    }
    return false;
  };
  holdSixSpecies({kAmmonia, kCarbon, kComponents + 1, kWater});
  EXPECT_TRUE(stops(k503));
  holdSixSpecies({kAmmonia, kCarbon, -1, kWater});
  EXPECT_TRUE(stops(k503));

  holdElectrolyte();
  CORSTO[methods::LDSTAT.integerSector1 + 22 + 2] = 0;  // molecule 3's table place
  EXPECT_TRUE(stops(k510));
  holdElectrolyte();
  CORSTO[methods::LDSTAT.integerSector1 + 2] = kComponents + 3;  // the table's ammonia
  EXPECT_TRUE(stops(k510));
  holdElectrolyte();
  CORSTO[methods::LDSTAT.integerSector1 + 1] = 3;  // three molecules
  EXPECT_TRUE(stops(k510));
}

}  // namespace
