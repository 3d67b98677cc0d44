// VPROPS of the phases a flash of a set that decants free water returns (the gas plant's
// Peng-Robinson set, on the default flash and on the free-water flash of switch 41 = 2): each
// phase, the free water included, has its properties, and they are the flash's own. The free
// water's volume is held to the published steam tables, the hydrocarbon liquid's
// compressibility factor in UFLSH's word 7 to VPROPS's.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace free_water_properties {

constexpr std::int32_t kComponents = 10;
constexpr std::size_t kWater = 9;
constexpr double kR = 8.314471;            // kJ/(kmol K), the library's gas constant
constexpr double kPoundMole = 0.45359237;  // kmol: the unit of rate of VPROPS's volume flows

// The gas plant's feed with the water share W, the rest in the plant's proportions.
std::vector<double> gasWithWater(double w) {
  std::vector<double> z = fixtures::kGasPlantFeed;
  double dry = 0.0;
  for (std::size_t i = 0; i < kWater; ++i) dry += z[i];
  for (std::size_t i = 0; i < kWater; ++i) z[i] *= (1.0 - w) / dry;
  z[kWater] = w;
  return z;
}

std::vector<double> waterAlone() {
  std::vector<double> z(kComponents, 0.0);
  z[kWater] = 1.0;
  return z;
}

// VPROPS of X as PHASE (1 vapour, 2 liquid) at T K and P kPa: the status, the nine words and
// the lines it printed.
struct Props {
  std::int32_t ierr = -999;
  std::array<double, 9> words{};
  std::string printed;
  double enthalpy() const { return words[3]; }  // J/kmol
  double entropy() const { return words[4]; }   // J/(kmol K)
  double z() const { return words[6]; }
  // The molar volume (m3/kmol) of the wet volume flow of one pound-mole.
  double molarVolume() const { return words[8] / kPoundMole; }
};
Props vprops(std::vector<double> x, double t, double kpa, std::int32_t phase) {
  const std::string stream = "FEED";
  const std::int32_t debug = 0, nprop = 9, ncomp = kComponents;
  const double p = kpa * 1000.0;
  Props r;
  ::testing::internal::CaptureStdout();
  VPROPS(&debug, stream.data(), static_cast<std::int32_t>(stream.size()), &t, &p, x.data(), &phase,
         &ncomp, &nprop, r.words.data(), &r.ierr);
  r.printed = ::testing::internal::GetCapturedStdout();
  return r;
}

// UFLSH of type 1 of one pound-mole of Z at T K and P kPa: the status and the three phase
// vectors.
struct Vectors {
  std::int32_t status = -1;
  std::array<float, 10 + kComponents> vap{}, liq{}, wat{};
};
Vectors uflsh(const std::vector<double>& z, double t, double kpa) {
  std::array<float, 10 + kComponents> feed{1.0F, static_cast<float>(t * 1.8 - 459.67),
                                           static_cast<float>(kpa / 6.894757)};
  for (std::size_t i = 0; i < z.size(); ++i) feed[10 + i] = static_cast<float>(z[i]);
  Vectors v;
  std::array<float, kComponents> k{};
  const std::int32_t type = 1;
  UFLSH(feed.data(), v.vap.data(), v.liq.data(), v.wat.data(), k.data(), &type, &v.status);
  return v;
}

// The gas plant decanting free water, one problem per route: the default flash (switch 41 at
// 0) and the free-water flash (2).
class FreeWaterProperties : public ::testing::TestWithParam<std::int32_t> {
 protected:
  static void SetUpTestSuite() {
    for (const std::int32_t switch41 : {0, 2}) {
      auto dir = std::make_unique<testing_support::TempDir>();
      fixtures::ProblemDescription d = fixtures::naturalGasPlant();
      fixtures::MethodSetSpec& pr = d.methodSets[0];
      pr.options[0] += 100000;  // decant free water of the component in header word 1
      pr.header[0] = static_cast<std::int32_t>(kWater + 1);
      pr.header[4] = 0;
      d.gdp[100 + 41 - 1] = switch41;
      fixtures::buildProblem(dir->path(), d);
      dirs_[switch41 == 0 ? 0 : 1] = std::move(dir);
    }
  }
  static void TearDownTestSuite() {
    for (auto& d : dirs_) d.reset();
  }
  void SetUp() override {
    ASSERT_EQ(exports_test::openThroughExport(*dirs_[GetParam() == 0 ? 0 : 1], "gasplant"), 0);
  }
  void TearDown() override { PACLOS(); }

  static inline std::array<std::unique_ptr<testing_support::TempDir>, 2> dirs_;
};

// Each phase a type-1 flash returns, given back to VPROPS with its kind (the free water as a
// liquid), has its properties: its enthalpy and entropy are those VFLASH gave it, and its
// compressibility factor is P v / (R T) of the molar volume of its own wet volume flow. The free
// water was refused (-43: its compressibility factor was taken at the hydrocarbons' partial
// pressure, none for water alone), and so was a vapour of a few per cent of water, or of water
// alone, at 1 Pa (its Z, 1.0000467 by the water routine, lay above the plausibility bound).
TEST_P(FreeWaterProperties, EveryPhaseOfTheFlashHasItsOwnProperties) {
  struct State {
    const char* what;
    std::vector<double> z;
    double t, p;  // K, kPa
  };
  const std::vector<State> states{
      {"1 % water gas beside its free water", gasWithWater(0.01), 300.0, 2000.0},
      {"gas, condensate and free water", fixtures::kGasPlantFeed, 280.0, 5000.0},
      {"water alone, liquid", waterAlone(), 400.0, 8000.0},
      {"water alone, vapour at 1 Pa", waterAlone(), 300.0, 1e-3},
      {"5 % water gas at 1 Pa", gasWithWater(0.05), 300.0, 1e-3},
  };
  for (const State& st : states) {
    SCOPED_TRACE(st.what);
    const exports_test::VflashCall c = exports_test::vflash(1, st.t, st.p, st.z);
    ASSERT_EQ(c.ierr, 0);
    struct Phase {
      const char* name;
      double fraction;
      const std::vector<double>& x;
      std::int32_t kind;
      double h, s;
    };
    int phases = 0;
    for (const Phase& ph :
         {Phase{"vapour", c.fv, c.y, 1, c.hv, c.sv}, Phase{"liquid", c.fl, c.x, 2, c.hl, c.sl},
          Phase{"free water", c.fw, c.w, 2, c.hw, c.sw}}) {
      if (!(ph.fraction > 1e-6)) continue;
      SCOPED_TRACE(ph.name);
      ++phases;
      const Props props = vprops(ph.x, st.t, st.p, ph.kind);
      ASSERT_EQ(props.ierr, 0) << props.printed;
      // VFLASH and VPROPS each go through single-precision words.
      EXPECT_NEAR(props.enthalpy(), ph.h, 1e-5 * std::fabs(ph.h) + 500.0);
      EXPECT_NEAR(props.entropy(), ph.s, 1e-5 * std::fabs(ph.s) + 2.0);
      const double z = st.p * props.molarVolume() / (kR * st.t);
      EXPECT_NEAR(props.z(), z, 1e-5 * z);
    }
    EXPECT_GE(phases, 1);
  }
}

// Water alone, as a liquid and as a vapour, against the published steam tables: Z = p v / (R T)
// with the specific volumes of the verification tables of IAPWS-IF97 (Revised Release on the
// IAPWS Industrial Formulation 1997, Tables 5 and 15) and water's specific gas constant there,
// 0.461526 kJ/(kg K). The set's water routine is an older steam table: within 2e-3. The liquid
// had no compressibility factor at all (-43).
TEST_P(FreeWaterProperties, WaterAloneHasTheSteamTablesVolume) {
  constexpr double kWaterGasConstant = 0.461526;  // kJ/(kg K)
  const struct {
    std::int32_t phase;
    double t, p, v;  // K, kPa, m3/kg
  } rows[] = {
      {2, 300.0, 3000.0, 0.100215168e-2},
      {2, 500.0, 3000.0, 0.120241800e-2},
      {1, 300.0, 3.5, 0.394913866e2},
      {1, 700.0, 3.5, 0.923015898e2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.t) + " K, " + std::to_string(row.p) + " kPa");
    const Props props = vprops(waterAlone(), row.t, row.p, row.phase);
    ASSERT_EQ(props.ierr, 0) << props.printed;
    const double z = row.p * row.v / (kWaterGasConstant * row.t);
    EXPECT_NEAR(props.z(), z, 2e-3 * z);
  }
}

// Water far above its vapour pressure is no vapour in the set's water model: VPROPS refuses it
// as a vapour (-43) and says why, where it answered the same water as a liquid.
TEST_P(FreeWaterProperties, WaterTheModelHoldsNoVapourIsRefusedWithItsReason) {
  const Props vapour = vprops(waterAlone(), 400.0, 8000.0, 1);
  EXPECT_EQ(vapour.ierr, -43);
  EXPECT_NE(vapour.printed.find("NO VAPOUR AT ITS PARTIAL PRESSURE"), std::string::npos)
      << vapour.printed;
}

// Word 7 of the hydrocarbon liquid is the liquid's own compressibility factor, its water
// included, as VPROPS gives it for the same composition: the water-free liquid's lay 2.5e-4
// above it at 280 K, where the liquid holds 3e-4 of water.
TEST_P(FreeWaterProperties, LiquidWordSevenIsTheLiquidsOwnCompressibility) {
  for (const double p : {2000.0, 5000.0, 7000.0}) {
    SCOPED_TRACE(p);
    const Vectors v = uflsh(fixtures::kGasPlantFeed, 280.0, p);
    ASSERT_EQ(v.status, 0);
    ASSERT_GT(v.liq[0], 1e-3F);
    std::vector<double> x(kComponents);
    for (std::size_t i = 0; i < kComponents; ++i) x[i] = v.liq[10 + i] / v.liq[0];
    ASSERT_GT(x[kWater], 1e-4);
    const Props props = vprops(x, 280.0, p, 2);
    ASSERT_EQ(props.ierr, 0) << props.printed;
    EXPECT_NEAR(v.liq[6], props.z(), 2e-6 * props.z());
  }
}

INSTANTIATE_TEST_SUITE_P(Routes, FreeWaterProperties, ::testing::Values(0, 2),
                         [](const ::testing::TestParamInfo<std::int32_t>& i) {
                           return "Switch41_" + std::to_string(i.param);
                         });

}  // namespace free_water_properties
}  // namespace
