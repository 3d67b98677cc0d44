// VPROPS: the statuses a host's mistakes give, before any flash, and the entropy of a phase
// at the state asked for.
#include "api/flash/phase_properties_call.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "api/flash/composition_flash.hpp"
#include "flash/flash.hpp"
#include "flash_support.hpp"
#include "problem/problem.hpp"
#include "storage/storage.hpp"
#include "thermo/phase/phase_drivers.hpp"

namespace {

using api_flash::VPROPS;

class PhasePropertiesCall : public ::testing::Test {
 protected:
  void SetUp() override {
    fixtures::ProblemDescription d;
    d.name = "vprops";
    d.components = flash_test::components({"METHANE", "PROPANE", "N-PENTANE"});
    d.methodSets = {flash_test::withEquationEntropies(flash_test::pengRobinsonSet("PR"))};
    d.correlationSets = {flash_test::idealGasStandIns(d.components.size())};
    problem_ = std::make_unique<flash_test::OpenProblem>(dir_, d);
    std::int32_t n = 0, istat = 0;
    problem::SRCREA(2, "FEED", n, istat);
    problem::MainRecord(problem::SRPSET.set2).integer(20) = 1;
  }
  void TearDown() override { problem_.reset(); }

  testing_support::StopThrows stop_;
  testing_support::TempDir dir_;
  std::unique_ptr<flash_test::OpenProblem> problem_;
};

TEST_F(PhasePropertiesCall, RefusesTheHostsMistakesWithoutEndingTheProcess) {
  struct Case {
    std::string name;
    std::string stream;
    std::vector<double> comp;
    std::int32_t ncomp;
    std::int32_t status;
  };
  const std::vector<Case> cases = {
      {"blank identifier", "   ", {1.0, 1.0, 1.0}, 3, api_flash::kPropsUnknownStream},
      {"unknown identifier", "NOSUCH", {1.0, 1.0, 1.0}, 3, api_flash::kPropsUnknownStream},
      {"too few components", "FEED", {1.0, 1.0, 1.0}, 2, api_flash::kPropsComponentCount},
      {"more components than the problem", "FEED", {1.0, 1.0, 1.0, 1.0}, 4,
       api_flash::kPropsComponentCount},
      {"a count beyond the array", "FEED", {1.0, 1.0}, 3, api_flash::kPropsComponentCount},
      {"no amount", "FEED", {0.0, 0.0, 0.0}, 3, api_flash::kPropsNoAmount},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> comp = c.comp;
    std::vector<double> props(9, 5.0);
    std::int32_t ierr = 99;
    VPROPS(0, c.stream, 300.0, 100000.0, comp, 1, c.ncomp, 9, props, ierr);
    EXPECT_EQ(ierr, c.status);
    for (double p : props) EXPECT_EQ(p, 0.0);
  }
}

TEST_F(PhasePropertiesCall, ClearsOnlyTheWordsAskedForAndNormalisesInPlace) {
  std::vector<double> comp = {2.0, 1.0, 1.0};
  std::vector<double> props(9, 5.0);
  std::int32_t ierr = 99;
  // A phase that is neither vapour nor liquid fails at the enthalpy, after the flash: the
  // words asked for are cleared, the others keep what they held.
  VPROPS(0, "FEED", 300.0, 100000.0, comp, 3, 3, 3, props, ierr);
  EXPECT_EQ(ierr, api_flash::kPropsEnthalpy);
  EXPECT_EQ(comp, (std::vector<double>{0.5, 0.25, 0.25}));
  EXPECT_EQ(props, (std::vector<double>{0.0, 0.0, 0.0, 5.0, 5.0, 5.0, 5.0, 5.0, 5.0}));
  // A liquid in a set without transport methods fails last, at the transport properties:
  // words 4-9 are formed, finite, beyond the three asked for.
  std::fill(props.begin(), props.end(), 5.0);
  VPROPS(0, "FEED", 300.0, 100000.0, comp, 2, 3, 3, props, ierr);
  EXPECT_EQ(ierr, api_flash::kPropsTransport);
  for (std::size_t i = 3; i < 9; ++i) {
    EXPECT_TRUE(std::isfinite(props[i]));
    EXPECT_NE(props[i], 5.0) << "word " << i + 1;
  }
}

// The gas plant's feed in its Peng-Robinson set, whose entropies are the equation's.
class GasPlantProperties : public ::testing::Test {
 protected:
  void SetUp() override {
    problem_ = std::make_unique<flash_test::OpenProblem>(dir_, fixtures::naturalGasPlant());
  }
  void TearDown() override { problem_.reset(); }

  testing_support::StopThrows stop_;
  testing_support::TempDir dir_;
  std::unique_ptr<flash_test::OpenProblem> problem_;
};

// The molar entropy (set 1 x 1000) of mole fractions X as the phase IPHASE at T (K) and P
// (kPa), from the phase's driver.
double phaseDriverEntropy(std::int32_t iphase, std::vector<double> x, double t, double p) {
  double s = 0.0, dsdt = 0.0, z = 0.0;
  std::int32_t status = 0;
  const auto n = static_cast<std::int32_t>(x.size());
  if (iphase == 1) {
    phase::SVAPDR(n, t, p, x, s, dsdt, z, 0, status);
  } else {
    const std::int32_t types = problem::COPTRS.integerSector(2);
    phase::SLIQDR(n, t, p, x, s, dsdt, z, 0, storage::CORSTO.words(types + 1, n), status);
  }
  EXPECT_EQ(status, 0);
  return 1000.0 * s;
}

// The entropy VPROPS gives for a phase is that of the phase at the T and P asked for: the
// composition the isothermal flash finds there, as VFLASH gives it, or the whole
// composition when the flash finds no such phase. It was that of a second flash at the
// enthalpy of the first, a flash of its own (as many K-value calls again) that could find
// another split and another temperature: at 233.15 K and 5000 kPa the gas is in truth
// three-phase with this model, and such a flash of a warm run split a trace of water-rich
// liquid off the vapour at 233.50 K.
TEST_F(GasPlantProperties, EntropyOfAPhaseIsThatOfTheFlashAtTheStateAskedFor) {
  struct Case {
    double t, p;  // K, kPa
    bool twoPhase;
  };
  for (const Case c : {Case{233.15, 5000.0, true}, Case{260.0, 3000.0, true},
                       Case{400.0, 5000.0, false}}) {
    SCOPED_TRACE(c.t);
    std::vector<double> comp = fixtures::kGasPlantFeed;
    const std::size_t n = comp.size();
    std::vector<double> y(n), x(n), w(n);
    api_flash::FlashRequest in;
    in.tempin = c.t;
    in.presin = c.p * 1000.0;
    in.iftype = 1;
    in.ncomp = static_cast<std::int32_t>(n);
    api_flash::FlashResults out;
    out.compV = y;
    out.compL = x;
    out.compW = w;
    std::int32_t ierr = 99;
    std::int64_t before = flash::kvalueCalls();
    api_flash::VFLASH(0, "FEED", in, comp, out, ierr);
    const std::int64_t flashCalls = flash::kvalueCalls() - before;
    ASSERT_EQ(ierr, 0);
    ASSERT_EQ(out.fracv > 0.0 && out.fracl > 0.0, c.twoPhase);
    for (const std::int32_t iphase : {1, 2}) {
      SCOPED_TRACE(iphase);
      std::vector<double> props(9, 0.0);
      comp = fixtures::kGasPlantFeed;
      before = flash::kvalueCalls();
      VPROPS(0, "FEED", c.t, c.p * 1000.0, comp, iphase, static_cast<std::int32_t>(n), 9, props,
             ierr);
      EXPECT_LE(flash::kvalueCalls() - before, flashCalls);
      ASSERT_EQ(ierr, 0);
      // Without the phase in the flash: the whole composition as the phase.
      const bool present = iphase == 1 ? out.fracv > 0.0 : out.fracl > 0.0;
      const double expected = !present        ? phaseDriverEntropy(iphase, comp, c.t, c.p)
                              : iphase == 1 ? out.entrv
                                            : out.entrl;
      // Both come from single-precision phase vectors.
      EXPECT_NEAR(props[4], expected, 1e-6 * std::abs(expected) + 1e-3);
    }
  }
}

TEST(PhasePropertiesCallWithoutProblem, ReportsAnUnknownStream) {
  std::vector<double> comp = {1.0}, props(9, 5.0);
  std::int32_t ierr = 99;
  VPROPS(0, "FEED", 300.0, 100000.0, comp, 1, 1, 9, props, ierr);
  EXPECT_EQ(ierr, api_flash::kPropsUnknownStream);
}

}  // namespace
