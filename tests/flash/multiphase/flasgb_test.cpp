// FLASGB: the Gibbs flash through the algorithm table of FLASHT (switch 45), its single phase,
// its agreement with the default flash on a vapour-liquid feed, and the inputs it refuses or
// survives: too many components, an activity-model set, K-values all at one, a parameter
// block holding a NaN.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "flash/flash.hpp"
#include "flash/multiphase/answer_candidate.hpp"
#include "flash/multiphase/answer_check.hpp"
#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/multiphase/slots.hpp"
#include "flash/multiphase/stability.hpp"
#include "methods/methods.hpp"
#include "multiphase_test_support.hpp"
#include "services/run_options.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "support/allocation_counter.hpp"
#include "support/test_support.hpp"
#include "thermo/pure/pure.hpp"

namespace {

using namespace stability_test;

constexpr int kForcingWord = 145;  // diagnostic switch 45

class GibbsFlash : public ::testing::Test {
 protected:
  void SetUp() override {
    multiphase::installSlots();
    flash_test::useSet(kPengSet);
  }
  void TearDown() override { services::GDPOPT.words(kForcingWord) = 0; }
  testing_support::StopThrows stop_;
  testing_support::TempDir dir_;
  StabilityProblem problem_{dir_};
};

// Through FLASHT with switch 45: a methane / propane feed inside its envelope gets the split
// of the default flash; a feed found stable gets one phase, decided by its pseudo-critical
// constants, with the other phase's composition from z and K.
TEST_F(GibbsFlash, AgreesWithTheDefaultFlashAndGivesStableFeedsOnePhase) {
  struct Case {
    std::vector<double> z;
    double t, p;
    bool twoPhase;
  };
  for (const Case& c :
       {Case{{0.6, 0.0, 0.4}, 250.0, 3000.0, true}, Case{{0.3, 0.0, 0.7}, 260.0, 2000.0, true},
        Case{{0.9, 0.0, 0.1}, 300.0, 2000.0, false},
        Case{{0.05, 0.0, 0.95}, 250.0, 3000.0, false}}) {
    SCOPED_TRACE(testing::Message() << c.z[0] << " " << c.t << " K " << c.p << " kPa");
    const testing_support::ScopedValue<std::int32_t> plainRoute(
        services::GDPOPT.words(kForcingWord), 0);
    flash_test::Flash plain(c.z, c.t, c.p);
    flash::FLASHT(plain.a);
    ASSERT_EQ(plain.a.IFFAIL, 0);
    const testing_support::ScopedValue<std::int32_t> gibbsRoute(
        services::GDPOPT.words(kForcingWord), 1);
    flash_test::Flash gibbs(c.z, c.t, c.p);
    flash::FLASHT(gibbs.a);
    ASSERT_EQ(gibbs.a.IFFAIL, 0);
    EXPECT_NEAR(gibbs.a.state->FVAPOR, plain.a.state->FVAPOR, 1e-5);
    EXPECT_EQ(gibbs.a.state->FTOTLQ, 1.0 - gibbs.a.state->FVAPOR);
    EXPECT_EQ(gibbs.a.state->FLIQHC, gibbs.a.state->FTOTLQ);
    EXPECT_EQ(gibbs.a.state->GFLSH, 0.0);
    if (c.twoPhase) {
      ASSERT_GT(gibbs.a.state->FVAPOR, 0.0);
      ASSERT_LT(gibbs.a.state->FVAPOR, 1.0);
      for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(gibbs.x[i], plain.x[i], 1e-5);
        EXPECT_NEAR(gibbs.y[i], plain.y[i], 1e-5);
      }
      EXPECT_EQ(gibbs.x[1], 0.0);
    } else {
      EXPECT_TRUE(gibbs.a.state->FVAPOR == 0.0 || gibbs.a.state->FVAPOR == 1.0);
      const std::vector<double>& same = gibbs.a.state->FVAPOR == 1.0 ? gibbs.y : gibbs.x;
      for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(same[i], c.z[i]);
      for (double k : gibbs.k) EXPECT_EQ(k, 1.0);
    }
  }
}

// A warm Gibbs flash, split or not, allocates nothing, its answer check included.
// The phase labels of the Gibbs flash and the free-water answer check's choice of the model's
// vapour or liquid rest on one pseudo-critical rule; states whose phase is plain from the
// pure components' critical points and vapour pressures (methane far above its critical
// temperature; propane and hydrogen sulphide below theirs, well above or below their vapour
// pressures) get it from the rule and from the Gibbs flash's identification alike.
TEST_F(GibbsFlash, PseudoCriticalRuleAndPhaseIdentityAgreeOnPlainPhases) {
  struct Case {
    std::vector<double> w;  // methane, hydrogen sulphide, propane
    double t, p;
    bool vapour;
  };
  for (const Case& c :
       {Case{{0.98, 0.01, 0.01}, 300.0, 2000.0, true}, Case{{0.01, 0.01, 0.98}, 300.0, 100.0, true},
        Case{{0.01, 0.01, 0.98}, 250.0, 3000.0, false},
        Case{{0.01, 0.98, 0.01}, 250.0, 5000.0, false}}) {
    SCOPED_TRACE(testing::Message()
                 << c.w[0] << " " << c.w[1] << " " << c.t << " K " << c.p << " kPa");
    EXPECT_EQ(multiphase::pseudoCriticalVapour(3, c.t, c.p, c.w), c.vapour);
    const multiphase::PhaseIdentity id = multiphase::identifyPhase(3, c.t, c.p, c.w);
    ASSERT_TRUE(id.evaluated);
    EXPECT_EQ(id.vapour, c.vapour);
  }
}

// Where no component's acentric factor is negative, the rule calls a phase what the default
// flashes' own estimate (FLSPHC) calls it, below and above the pseudo-critical temperature
// (about 200 to 350 K for these feeds).
TEST_F(GibbsFlash, PseudoCriticalRuleIsTheDefaultFlashesForOrdinaryAcentricFactors) {
  const std::vector<std::vector<double>> feeds{
      {0.98, 0.01, 0.01}, {0.5, 0.2, 0.3}, {0.2, 0.6, 0.2}, {0.01, 0.01, 0.98}};
  int vapours = 0, liquids = 0;
  for (const std::vector<double>& w : feeds) {
    for (const double t : {150.0, 200.0, 250.0, 300.0, 350.0, 400.0, 500.0}) {
      for (const double p : {100.0, 1000.0, 3000.0, 6000.0, 10000.0, 30000.0}) {
        SCOPED_TRACE(testing::Message() << w[0] << " " << w[1] << " " << t << " K " << p << " kPa");
        double result = 0.0, pr = 0.0, prs = 0.0;
        flash::FLSPHC(2, 0, -1, 3, w, t, p, 0.0, 1.0, result, pr, prs);
        const bool vapour = multiphase::pseudoCriticalVapour(3, t, p, w);
        EXPECT_EQ(vapour, result == 1.0);
        ++(vapour ? vapours : liquids);
      }
    }
  }
  EXPECT_GT(vapours, 20);
  EXPECT_GT(liquids, 20);
}

TEST_F(GibbsFlash, WarmFlashAllocatesNothing) {
  for (const double t : {250.0, 320.0}) {
    SCOPED_TRACE(t);
    flash_test::Flash f({0.6, 0.0, 0.4}, t, 3000.0);
    multiphase::FLASGB(f.a);
    ASSERT_EQ(f.a.IFFAIL, 0);
    const multiphase::AnswerCheckCounters checks = multiphase::answerCheckCounters;
    const std::size_t before = testing_support::allocationCount();
    multiphase::FLASGB(f.a);
    EXPECT_EQ(testing_support::allocationCount(), before);
    EXPECT_GT(multiphase::answerCheckCounters.checks, checks.checks) << "the check ran";
    EXPECT_GT(multiphase::answerCheckCounters.minimisations, checks.minimisations);
  }
}

// More components than a problem may hold (200) and a K-value method the test does not serve
// fail at once and change nothing else; the process lives.
TEST_F(GibbsFlash, RefusesWhatTheTestCannotServe) {
  std::vector<double> z(201, 1.0 / 201.0);
  flash_test::Flash many(z, 250.0, 3000.0);
  many.a.state->FVAPOR = 0.25;
  multiphase::FLASGB(many.a);
  EXPECT_EQ(many.a.IFFAIL, 1);
  EXPECT_EQ(many.a.state->FVAPOR, 0.25);

  for (const auto& [code, option] : {std::pair{401, 0}, std::pair{102, 4}, std::pair{109, 0}}) {
    SCOPED_TRACE(code);
    const testing_support::ScopedValue<methods::KValueMethods> kvalues(methods::KMCTL,
                                                                       methods::KMCTL);
    methods::KMCTL.kvalue.code = code;
    methods::KMCTL.kvalue.option = option;
    flash_test::Flash f({0.6, 0.0, 0.4}, 250.0, 3000.0);
    f.a.state->FVAPOR = 0.25;
    multiphase::FLASGB(f.a);
    EXPECT_EQ(f.a.IFFAIL, 1);
    EXPECT_EQ(f.a.state->FVAPOR, 0.25);
  }
}

// K-values all at one make a trivial split, which fails the flash without stopping the run.
void unitKValues(std::int32_t, std::int32_t ncomp, std::span<const double>, std::span<const double>,
                 std::span<double> k, double, double, double& zv, double& zl, std::int32_t&,
                 std::int32_t, std::int32_t, std::int32_t& ierr, std::int32_t, std::int32_t&) {
  for (std::size_t i = 0; i < static_cast<std::size_t>(ncomp); ++i) k[i] = 1.0;
  zv = zl = 1.0;
  ierr = 0;
}

TEST_F(GibbsFlash, UnitKValuesFailTheFlashOnly) {
  const flash::ScopedKValueRoutine unit(&unitKValues);
  flash_test::Flash f({0.6, 0.0, 0.4}, 250.0, 3000.0);
  multiphase::FLASGB(f.a);
  EXPECT_EQ(f.a.IFFAIL, 1);
  for (double k : f.k) EXPECT_EQ(k, 1.0);
}

// The words of its caller's a Gibbs flash may write: the phases, the K-values, the split state,
// the compressibility factors, |GFLSH|, the stored K-values and the outcome.
struct CallersWords {
  std::vector<double> x, y, k, kstor;
  std::array<double, 7> split{};
  double zv = 0.0, zl = 0.0, gflabs = 0.0;
  std::int32_t iffail = 0;

  explicit CallersWords(const flash_test::Flash& f)
      : x(f.x), y(f.y), k(f.k), kstor(f.kstor), zv(f.a.ZV), zl(f.a.ZL), gflabs(f.a.GFLABS),
        iffail(f.a.IFFAIL) {
    const flash::SplitState& s = *f.a.state;
    split = {s.T, s.P, s.GFLSH, s.FTOTLQ, s.FLIQHC, s.FWATER, s.FVAPOR};
  }
  bool operator==(const CallersWords&) const = default;
};

// The answer as a Gibbs flash leaves it: the caller's words with the liquid shares and the kept
// liquids.
struct GibbsAnswerWords {
  CallersWords callers;
  std::vector<double> fwx1, fwx2;
  double mpfrc1 = 0.0, mpfrc2 = 0.0;

  explicit GibbsAnswerWords(const flash_test::Flash& f)
      : callers(f), mpfrc1(flash::MPFRC1()), mpfrc2(flash::MPFRC2()) {
    const flash::LiquidLiquidArrays kept = flash::liquidLiquidArrays(f.z.size());
    fwx1.assign(kept.FWX1.begin(), kept.FWX1.end());
    fwx2.assign(kept.FWX2.begin(), kept.FWX2.end());
  }
  bool operator==(const GibbsAnswerWords&) const = default;
};

// A feed at T and P with every word the flash may write set to a value no answer holds.
struct MarkedFlash : flash_test::Flash {
  MarkedFlash(const std::vector<double>& feed, double t, double p) : Flash(feed, t, p) {
    std::fill(x.begin(), x.end(), 0.2);
    std::fill(y.begin(), y.end(), 0.3);
    std::fill(k.begin(), k.end(), 2.5);
    std::fill(kstor.begin(), kstor.end(), 4.5);
    state.GFLSH = 0.125;
    state.FVAPOR = 0.375;
    state.FLIQHC = state.FTOTLQ = 0.625;
    a.ZV = 0.875;
    a.ZL = 0.0625;
    a.GFLABS = 0.125;
    a.IFFAIL = 7;
  }
};

// The Gibbs flash's answer handed back as a candidate (as the router's settling takes it)
// writes nothing of its caller's; written once, it is to the bit what the flash itself writes,
// for every kind of answer: one vapour, one liquid, a vapour and a liquid, two liquids. Where
// the flash fails (two liquids of a set without liquid-liquid K-values) no candidate is held,
// nothing is written, and the reason is the flash's own.
TEST_F(GibbsFlash, CandidateWritesNothingUntilAdoptedAndThenWhatTheFlashWrites) {
  enum class Kind { OnePhase, VapourLiquid, TwoLiquids, None };
  struct Case {
    const char* label;
    std::int32_t set;
    std::vector<double> z;  // methane, hydrogen sulphide, propane
    double t, p;
    Kind kind;
  };
  const std::vector<Case> cases = {
      {"one vapour", kPengSet, {0.98, 0.01, 0.01}, 300.0, 2000.0, Kind::OnePhase},
      {"one liquid", kPengSet, {0.01, 0.01, 0.98}, 250.0, 3000.0, Kind::OnePhase},
      {"vapour and liquid", kPengSet, {0.6, 0.0, 0.4}, 250.0, 3000.0, Kind::VapourLiquid},
      {"two liquids", kSoaveLiquidsSet, {0.5, 0.5, 0.0}, kExampleT, kExampleP, Kind::TwoLiquids},
      {"two liquids the set cannot report", kSoaveSet, {0.5, 0.5, 0.0}, kExampleT, kExampleP,
       Kind::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const bool answered = c.kind != Kind::None;
    flash_test::useSet(c.set);
    const auto offered = std::make_unique<multiphase::AnswerCandidate>();
    flash::forgetLiquidSplit();
    flash::clearRouterRefusal();
    MarkedFlash candidate(c.z, c.t, c.p);
    const CallersWords before(candidate);
    ASSERT_EQ(multiphase::gibbsFlashCandidate(candidate.a, *offered), answered);
    EXPECT_EQ(offered->held(), answered);
    EXPECT_EQ(offered->gibbs.onePhase, c.kind == Kind::OnePhase);
    EXPECT_EQ(offered->pair.held && !offered->pair.twoLiquids, c.kind == Kind::VapourLiquid);
    EXPECT_EQ(offered->pair.held && offered->pair.twoLiquids, c.kind == Kind::TwoLiquids);
    EXPECT_TRUE(CallersWords(candidate) == before) << "nothing of the caller's written";
    const flash::RouterRefusal candidateReason = flash::lastRouterRefusal();
    if (answered) {
      ASSERT_TRUE(multiphase::putCandidate(candidate.a, *offered));
    }

    flash::forgetLiquidSplit();
    flash::clearRouterRefusal();
    MarkedFlash flashed(c.z, c.t, c.p);
    multiphase::FLASGB(flashed.a);
    EXPECT_EQ(flashed.a.IFFAIL, answered ? 0 : 1);
    EXPECT_EQ(flash::lastRouterRefusal(), candidateReason);
    if (answered) {
      candidate.a.IFFAIL = flashed.a.IFFAIL;
      EXPECT_TRUE(GibbsAnswerWords(candidate) == GibbsAnswerWords(flashed))
          << "written once, the flash's own words";
    } else {
      EXPECT_EQ(candidateReason, flash::RouterRefusal::SecondLiquid);
    }
  }
}

// A NaN in the equation-of-state block (the pair coefficient of methane and propane, written
// into the block held in core) ends the test within its caps with an error: the flash fails.
TEST_F(GibbsFlash, NaNInTheParameterBlockEndsWithAnError) {
  flash_test::Flash f({0.6, 0.0, 0.4}, 250.0, 3000.0);
  pure::MDLODC(1);
  namespace cb = pure::cubicblock;
  const std::int32_t word = methods::LDSTAT.realSector1 + cb::pairs(3) + 1;  // pair (1, 3)
  const double kept = storage::CORSTO.real(word);
  storage::CORSTO.setReal(word, std::numeric_limits<double>::quiet_NaN());
  std::vector<double> lnk{std::log(3.0), 0.0, std::log(0.2)}, x(3), y(3);
  double frac = 0.5;
  std::int32_t isplit = -1, ierr = -1;
  multiphase::forgetStabilityTerms();
  multiphase::STABL(3, 250.0, 3000.0, lnk, f.z, x, y, frac, isplit, 0, ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(isplit, 0);
  storage::CORSTO.setReal(word, kept);
  multiphase::forgetStabilityTerms();
  lnk = {std::log(3.0), 0.0, std::log(0.2)};
  multiphase::STABL(3, 250.0, 3000.0, lnk, f.z, x, y, frac, isplit, 0, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(isplit, 1);
}

}  // namespace
