// PHPROP and the argument checks of UFLSH on an opened problem with a Peng-Robinson set.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "api/flash/composition_flash.hpp"
#include "api/flash/stream_vector.hpp"
#include "flash_support.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "thermo/phase/phase_drivers.hpp"
#include "thermo/pure/pure.hpp"
#include "thermo/pure/pure_test_support.hpp"

namespace {

using api_flash::PhasePropertyStatus;
using api_flash::PHPROP;
using api_flash::UFLSH;
using api_flash::VectorFlashStatus;
using api_flash::VolumeFlowStatus;
using api_flash::VPASSM;
namespace sv = api_flash::strvec;

constexpr std::int32_t kSet = 1;

// Ideal-gas enthalpies H = c1 + c2 T + c3 T^2 (kJ/kmol) of the three components: smooth
// stand-ins, enough for identities between the drivers and the stream-vector call.
const std::vector<std::vector<double>> kIdealGas = {
    {0.0, 30.0, 0.02}, {100.0, 60.0, 0.05}, {-50.0, 90.0, 0.08}};

fixtures::CorrelationSetBlock idealGasSet() {
  return correlation_testing::polynomialSetBlock(pure::kIdealGasEnthalpy, kIdealGas);
}

class PhaseProperty : public ::testing::Test {
 protected:
  void SetUp() override {
    fixtures::ProblemDescription d;
    d.name = "phprop";
    d.components = flash_test::components({"METHANE", "PROPANE", "N-PENTANE"});
    d.methodSets = {flash_test::withEquationEntropies(flash_test::pengRobinsonSet("PR"))};
    d.correlationSets = {idealGasSet()};
    fixtures::StreamSpec feed;  // the stream whose method set VFLASH takes
    feed.name = "FEED";
    feed.temperature = 300.0;
    feed.pressure = 500.0;
    feed.rate = 1.0;
    feed.composition = {0.5, 0.3, 0.2};
    d.streams = {feed};
    problem_ = std::make_unique<flash_test::OpenProblem>(dir_, d);
    flash_test::useSet(kSet);
  }
  void TearDown() override { problem_.reset(); }

  // A stream vector of AMOUNTS (set 5 rate units) at T (K) and P (kPa).
  static std::vector<float> vector(const std::vector<double>& amounts, double t, double p) {
    std::vector<float> v(sv::kHeaderWords + amounts.size(), 0.0F);
    double rate = 0.0;
    for (std::size_t i = 0; i < amounts.size(); ++i) {
      v[sv::kHeaderWords + i] = static_cast<float>(amounts[i]);
      rate += amounts[i];
    }
    v[sv::kRate - 1] = static_cast<float>(rate);
    v[sv::kTemperature - 1] = static_cast<float>(
        services::UOMCNV(t, sv::kTemperatureClass, sv::kInternalSet, sv::kVectorSet));
    v[sv::kPressure - 1] = static_cast<float>(
        services::UOMCNV(p, sv::kPressureClass, sv::kInternalSet, sv::kVectorSet));
    return v;
  }

  testing_support::StopThrows stop_;
  testing_support::TempDir dir_;
  std::unique_ptr<flash_test::OpenProblem> problem_;
};

TEST_F(PhaseProperty, RefusesBadArgumentsAndStatesWithZeroResults) {
  struct Case {
    std::string name;
    std::int32_t kind, phase;
    std::vector<float> vec;
    PhasePropertyStatus status;
  };
  const std::vector<double> gas = {0.8, 0.15, 0.05};
  auto negative = vector(gas, 300.0, 100.0);
  negative[sv::kHeaderWords + 1] = -0.01F;
  auto negativeRate = vector(gas, 300.0, 100.0);
  negativeRate[sv::kRate - 1] = -1.0F;
  const std::vector<Case> cases = {
      {"kind 0", 0, 1, vector(gas, 300.0, 100.0), PhasePropertyStatus::BadKind},
      {"kind 4", 4, 1, vector(gas, 300.0, 100.0), PhasePropertyStatus::BadKind},
      {"phase 3", 1, 3, vector(gas, 300.0, 100.0), PhasePropertyStatus::BadPhase},
      {"0.5 K", 1, 1, vector(gas, 0.5, 100.0), PhasePropertyStatus::OutOfRange},
      {"3500 K", 3, 1, vector(gas, 3500.0, 100.0), PhasePropertyStatus::OutOfRange},
      {"pressure below range", 1, 2, vector(gas, 300.0, 1e-5), PhasePropertyStatus::OutOfRange},
      {"negative amount", 1, 1, negative, PhasePropertyStatus::OutOfRange},
      {"negative rate", 3, 2, negativeRate, PhasePropertyStatus::OutOfRange},
      {"vector too short", 1, 1, std::vector<float>(sv::kHeaderWords + 2, 1.0F),
       PhasePropertyStatus::OutOfRange},
      // A zero rate is no failure, whatever the state.
      {"zero rate", 1, 1, vector({0.0, 0.0, 0.0}, 5000.0, 100.0), PhasePropertyStatus::Ok},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float res = 7.0F, res2 = 7.0F;
    std::int32_t ierr = -1;
    PHPROP(c.kind, c.phase, c.vec, res, res2, ierr);
    EXPECT_EQ(ierr, static_cast<std::int32_t>(c.status));
    EXPECT_EQ(res, 0.0F);
    EXPECT_EQ(res2, 0.0F);
  }
}

TEST_F(PhaseProperty, EnthalpyIsTheRateTimesTheDriversMolarValueInVectorUnits) {
  // Amounts that do not sum to one: the drivers see mole fractions, the result scales with
  // the rate while the heat capacity does not.
  const std::vector<double> amounts = {1.6, 0.3, 0.1};
  for (std::int32_t phaseCode : {1, 2}) {
    SCOPED_TRACE(phaseCode);
    const double t = phaseCode == 1 ? 350.0 : 250.0, p = phaseCode == 1 ? 200.0 : 3000.0;
    float res = 0.0F, res2 = 0.0F;
    std::int32_t ierr = -1;
    PHPROP(1, phaseCode, vector(amounts, t, p), res, res2, ierr);
    ASSERT_EQ(ierr, 0);
    float half = 0.0F, half2 = 0.0F;
    std::vector<double> halved = amounts;
    for (double& a : halved) a *= 0.5;
    PHPROP(1, phaseCode, vector(halved, t, p), half, half2, ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_NEAR(half, 0.5F * res, 1e-5 * std::abs(res));
    EXPECT_NEAR(half2, res2, 1e-5 * std::abs(res2));

    const std::vector<double> x = {0.8, 0.15, 0.05};
    double h = 0.0, cp = 0.0, hw = 0.0, cpw = 0.0, z = 0.0, residual = 0.0;
    std::int32_t status = 0, noComposition = 0;
    (phaseCode == 1 ? phase::HVAPDR : phase::HLIQDR)(3, t, p, x, h, cp, hw, cpw, z, 1, status,
                                                     noComposition, residual);
    const double rate = services::UOMCNV(2.0, sv::kRateClass, sv::kVectorSet, sv::kInternalSet);
    const double expected = 1000.0 * services::UOMCNV(rate * h, sv::kTotalEnthalpyClass,
                                                      sv::kInternalSet, sv::kVectorSet);
    EXPECT_NEAR(res, expected, 1e-5 * std::abs(expected) + 1e-3);
    EXPECT_NEAR(res2,
                services::UOMCNV(cp, sv::kHeatCapacityClass, sv::kInternalSet, sv::kVectorSet),
                1e-5 * std::abs(cp));
  }
}

TEST_F(PhaseProperty, CompressibilityFactorOfAGasAndALiquid) {
  // A dilute gas tends to the ideal gas; the second virial estimate Z = 1 + B P / (R T) with
  // B of methane at 300 K, -42 cm3/mol (Dymond and Smith, The Virial Coefficients of Pure
  // Gases and Mixtures, 1980), allows for the rest at 100 kPa.
  float z = 0.0F, unused = 0.0F;
  std::int32_t ierr = -1;
  const std::int32_t before = problem::SRPSET.set2.stream;
  PHPROP(3, 1, vector({1.0, 0.0, 0.0}, 300.0, 100.0), z, unused, ierr);
  ASSERT_EQ(ierr, 0);
  const double virial = 1.0 + (-42e-3) * 100.0 / (phase::kGasConstant * 300.0);
  EXPECT_NEAR(z, virial, 1e-3);
  EXPECT_EQ(problem::SRPSET.set2.stream, before);

  // Liquid n-pentane at 300 K and 1000 kPa: about 8.6 kmol/m3 (NIST WebBook), so
  // Z = P / (rho R T) is near 0.047; a cubic equation is within 15 percent of it.
  PHPROP(3, 2, vector({0.0, 0.0, 1.0}, 300.0, 1000.0), z, unused, ierr);
  ASSERT_EQ(ierr, 0);
  const double zLiquid = 1000.0 / (8.6 * phase::kGasConstant * 300.0);
  EXPECT_NEAR(z, zLiquid, 0.15 * zLiquid);
}

TEST_F(PhaseProperty, VectorFlashFailuresLeaveEveryWordZeroAndTheStreamAsItWas) {
  struct Case {
    std::string name;
    std::int32_t type;
    double rate;
    VectorFlashStatus status;
    double firstAmount = 0.5;
  };
  // An infinite rate, an amount that is infinite or not a number, and a rate so near the
  // largest single-precision value that the products' total enthalpies are beyond it once
  // came through the flash into the products under status 0.
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const std::vector<Case> cases = {
      {"type 0", 0, 1.0, VectorFlashStatus::BadType},
      {"type 12", 12, 1.0, VectorFlashStatus::BadType},
      {"zero rate", 1, 0.0, VectorFlashStatus::NoRate},
      {"negative rate", 3, -1.0, VectorFlashStatus::NoRate},
      {"infinite rate", 1, kInf, VectorFlashStatus::NoRate},
      {"rate beyond the products' single precision", 1, 3e38, VectorFlashStatus::Failed},
      {"infinite amount", 1, 1.0, VectorFlashStatus::Failed, kInf},
      {"negative infinite amount", 7, 1.0, VectorFlashStatus::Failed, -kInf},
      {"amount not a number", 1, 1.0, VectorFlashStatus::Failed,
       std::numeric_limits<double>::quiet_NaN()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> feed = vector({0.5, 0.3, 0.2}, 300.0, 500.0);
    feed[sv::kRate - 1] = static_cast<float>(c.rate);
    feed[sv::kHeaderWords] = static_cast<float>(c.firstAmount);
    std::vector<float> vap(13, 9.0F), liq(13, 9.0F), wat(13, 9.0F), k(3, 9.0F);
    std::int32_t ierr = -1;
    const std::int32_t before = problem::SRPSET.set2.stream;
    UFLSH(feed, vap, liq, wat, k, c.type, ierr);
    EXPECT_EQ(ierr, static_cast<std::int32_t>(c.status));
    for (const auto* v : {&vap, &liq, &wat, &k}) {
      for (float w : *v) EXPECT_EQ(w, 0.0F);
    }
    EXPECT_EQ(problem::SRPSET.set2.stream, before);
  }
}

TEST_F(PhaseProperty, VolumeFlowsOfAGasAndALiquidPerUnitRate) {
  // Methane at 300 K and 100 kPa: V = Z R T / P per kmol with the second virial Z (as
  // above); n-pentane liquid at 300 K and 1000 kPa: 1/8.6 m3 per kmol (NIST WebBook) within
  // the 15 percent of a cubic equation. The rate of 2 doubles both.
  struct Case {
    std::string name;
    std::int32_t phase;
    std::vector<double> amounts;
    double p;
    double perKmol;  // m3/kmol, set 1
    double tolerance;
    std::int32_t volumeClass;
  };
  const double zGas = 1.0 + (-42e-3) * 100.0 / (phase::kGasConstant * 300.0);
  const std::vector<Case> cases = {
      {"methane vapour",
       1,
       {2.0, 0.0, 0.0},
       100.0,
       zGas * phase::kGasConstant * 300.0 / 100.0,
       1e-3,
       17},
      {"pentane liquid", 2, {0.0, 0.0, 2.0}, 1000.0, 1.0 / 8.6, 0.15, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float dry = -1.0F, wet = -1.0F;
    std::int32_t ierr = -1;
    const std::int32_t before = problem::SRPSET.set2.stream;
    VPASSM(c.phase, vector(c.amounts, 300.0, c.p), dry, wet, ierr);
    ASSERT_EQ(ierr, 0);
    const double rate = services::UOMCNV(2.0, sv::kRateClass, sv::kVectorSet, sv::kInternalSet);
    const double v = services::UOMCNV(wet, c.volumeClass, sv::kVectorSet, sv::kInternalSet);
    EXPECT_NEAR(v / rate, c.perKmol, c.tolerance * c.perKmol);
    // Without water the dry flow is the wet flow.
    EXPECT_NEAR(dry, wet, 1e-5 * wet);
    EXPECT_EQ(problem::SRPSET.set2.stream, before);
  }
}

TEST_F(PhaseProperty, VolumeFlowsRefuseABadPhaseAndNeverReturnANonFiniteFlow) {
  float dry = -1.0F, wet = -1.0F;
  std::int32_t ierr = -1;
  VPASSM(3, vector({1.0, 0.0, 0.0}, 300.0, 100.0), dry, wet, ierr);
  EXPECT_EQ(ierr, static_cast<std::int32_t>(VolumeFlowStatus::BadPhase));
  EXPECT_EQ(wet, 0.0F);
  // A rate with no amounts behind it: whatever the density driver makes of it, the flows are
  // finite, and a failure is reported rather than a flow divided by a zero density.
  for (std::int32_t phaseCode : {1, 2}) {
    SCOPED_TRACE(phaseCode);
    std::vector<float> empty = vector({0.0, 0.0, 0.0}, 300.0, 100.0);
    empty[sv::kRate - 1] = 1.0F;
    VPASSM(phaseCode, empty, dry, wet, ierr);
    EXPECT_TRUE(std::isfinite(dry));
    EXPECT_TRUE(std::isfinite(wet));
    if (ierr != 0) {
      EXPECT_EQ(ierr, static_cast<std::int32_t>(VolumeFlowStatus::DensityFailed));
      EXPECT_EQ(wet, 0.0F);
    }
  }
}

TEST_F(PhaseProperty, RepeatedVectorFlashesKeepTheCallersStreamAndNeverRunOutOfSlots) {
  // Every call creates and deletes a temporary stream and makes the caller's stream current
  // again; a lock level that grew with each call would exhaust the slots long before the end.
  std::int32_t caller = 0, istat = 0;
  problem::SRCREA(2, "FEED", caller, istat);
  ASSERT_EQ(problem::SRPSET.set2.stream, caller);
  const std::vector<float> feed = vector({0.5, 0.3, 0.2}, 300.0, 500.0);
  std::vector<float> vap(13), liq(13), wat(13), k(3);
  for (int call = 0; call < 10000; ++call) {
    std::int32_t ierr = -1;
    UFLSH(feed, vap, liq, wat, k, 1 + call % 11, ierr);
    ASSERT_EQ(problem::SRPSET.set2.stream, caller) << "call " << call;
    // A refused or failed flash leaves nothing but zeros.
    if (ierr != 0) {
      for (float w : vap) ASSERT_EQ(w, 0.0F);
    }
  }
}

TEST(VectorFlashWithoutProblem, ReportsNoProblem) {
  std::vector<float> feed(13, 1.0F), vap(13), liq(13), wat(13), k(3);
  std::int32_t ierr = -1;
  UFLSH(feed, vap, liq, wat, k, 1, ierr);
  EXPECT_EQ(ierr, static_cast<std::int32_t>(VectorFlashStatus::NoProblem));
}

}  // namespace

namespace {

// The molar entropy (set 1) of a phase of mole fractions X at T (K) and P (kPa) from the
// phase's own driver: the reference the flash calls are held to.
double driverEntropy(std::int32_t phaseCode, std::vector<double> x, double t, double p) {
  double s = 0.0, dsdt = 0.0, z = 0.0;
  std::int32_t status = 0;
  const auto n = static_cast<std::int32_t>(x.size());
  if (phaseCode == 1) {
    phase::SVAPDR(n, t, p, x, s, dsdt, z, 0, status);
  } else {
    const std::int32_t types = problem::COPTRS.integerSector(2);
    phase::SLIQDR(n, t, p, x, s, dsdt, z, 0, storage::CORSTO.words(types + 1, n), status);
  }
  EXPECT_EQ(status, 0);
  return s;
}

// A state of this gas whose equilibrium liquid, flashed again at its own pressure and
// enthalpy, splits off a trace of vapour (about 1.5e-5 of it): the re-flash's liquid is then a
// little less than the vector's rate.
constexpr double kTraceT = 370.0, kTracePressure = 6419.59;  // K, kPa
const std::vector<double> kTraceFeed = {0.5, 0.3, 0.2};

// The flash's own phases are equilibrium phases at its temperature and pressure: the
// entropies VFLASH returns are those of its phase compositions there (a second flash of the
// liquid that splits off a trace used to give a liquid entropy short by that trace).
TEST_F(PhaseProperty, FlashEntropiesAreThoseOfItsPhaseCompositions) {
  struct Case {
    double t, p;
    std::vector<double> z;
  };
  const std::vector<Case> cases = {
      {kTraceT, kTracePressure, kTraceFeed},
      {320.0, 1125.0, {0.5, 0.3, 0.2}},
      {250.0, 3000.0, {0.8, 0.15, 0.05}},
      {300.0, 800.0, {0.3, 0.3, 0.4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    std::vector<double> comp = c.z, y(3, -9.0), x(3, -9.0), w(3, -9.0);
    api_flash::FlashRequest in;
    in.tempin = c.t;
    in.presin = c.p * 1000.0;
    in.iftype = 1;
    in.ncomp = 3;
    api_flash::FlashResults out;
    out.compV = y;
    out.compL = x;
    out.compW = w;
    std::int32_t ierr = 99;
    api_flash::VFLASH(0, "FEED", in, comp, out, ierr);
    ASSERT_EQ(ierr, 0);
    ASSERT_GT(out.fracv, 0.0);
    ASSERT_GT(out.fracl, 0.0);
    // The compositions come from single-precision vectors: a few units of 1e-7.
    const double sv = 1000.0 * driverEntropy(1, y, c.t, c.p);
    const double sl = 1000.0 * driverEntropy(2, x, c.t, c.p);
    EXPECT_NEAR(out.entrv, sv, 1e-6 * std::abs(sv) + 1e-3);
    EXPECT_NEAR(out.entrl, sl, 1e-6 * std::abs(sl) + 1e-3);
  }
}

// PHPROP's entropy re-flashes the vector and takes the re-flashed phase's mole fractions by
// that phase's own amount, so that they sum to 1 also when the re-flash split off a trace of
// the other phase (by the vector's rate they would sum to the phase's share, short by the
// trace, for any driver that takes the fractions as they come).
TEST_F(PhaseProperty, EntropyOfAReflashThatSplitsOffATraceUsesFractionsSummingToOne) {
  std::vector<float> feed = vector(kTraceFeed, kTraceT, kTracePressure);
  std::vector<float> vap(13), liq(13), wat(13), k(3);
  std::int32_t ierr = -1;
  UFLSH(feed, vap, liq, wat, k, 1, ierr);
  ASSERT_EQ(ierr, 0);
  ASSERT_GT(liq[sv::kRate - 1], 0.0F);
  // The re-flash at the liquid's pressure and enthalpy finds the trace.
  std::vector<float> v2(13), l2(13), w2(13);
  UFLSH(liq, v2, l2, w2, k, 3, ierr);
  ASSERT_EQ(ierr, 0);
  const double trace = v2[sv::kRate - 1] / liq[sv::kRate - 1];
  ASSERT_GT(trace, 1e-6) << "the state no longer shows the trace";
  ASSERT_GT(l2[sv::kRate - 1], 0.0F);

  std::vector<double> own(3);
  for (std::size_t i = 0; i < 3; ++i) {
    own[i] = static_cast<double>(l2[sv::kHeaderWords + i]) / l2[sv::kRate - 1];
  }
  const double t = services::UOMCNV(l2[sv::kTemperature - 1], sv::kTemperatureClass, sv::kVectorSet,
                                    sv::kInternalSet);
  const double sOwn = driverEntropy(2, own, t, kTracePressure);

  float res = 0.0F, res2 = 0.0F;
  PHPROP(2, 2, liq, res, res2, ierr);
  ASSERT_EQ(ierr, 0);
  const double got =
      services::UOMCNV(res, sv::kMolarEntropyClass, sv::kVectorSet, sv::kInternalSet) /
      liq[sv::kRate - 1];
  const double tolerance = 1e-6 * std::abs(sOwn) + 1e-5;
  EXPECT_NEAR(got, sOwn, tolerance);
  // PHPROP keeps its re-flash: the vector's own composition, which VFLASH's flash phases
  // are taken at, gives another value.
  std::vector<double> asGiven(3);
  for (std::size_t i = 0; i < 3; ++i) {
    asGiven[i] = static_cast<double>(liq[sv::kHeaderWords + i]) / liq[sv::kRate - 1];
  }
  EXPECT_GT(std::abs(driverEntropy(2, asGiven, kTraceT, kTracePressure) - sOwn), 3.0 * tolerance);

  // The vapour, re-flashed whole as vapour, keeps its own composition.
  PHPROP(2, 1, vap, res, res2, ierr);
  ASSERT_EQ(ierr, 0);
  std::vector<double> y(3);
  for (std::size_t i = 0; i < 3; ++i) {
    y[i] = static_cast<double>(vap[sv::kHeaderWords + i]) / vap[sv::kRate - 1];
  }
  const double sv1 = driverEntropy(1, y, kTraceT, kTracePressure);
  EXPECT_NEAR(services::UOMCNV(res, sv::kMolarEntropyClass, sv::kVectorSet, sv::kInternalSet) /
                  vap[sv::kRate - 1],
              sv1, 2e-6 * std::abs(sv1) + 1e-4);
}

}  // namespace
