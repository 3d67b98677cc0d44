// The free-water flash on ideal free-water doubles: composition-independent hydrocarbon
// K-values, a trace of water in the hydrocarbon liquid (XWD) and a vapour over free water
// that holds YWD = Psat_w(T)/P, with Psat_w from the saturation equation of IAPWS-IF97. Each
// result is checked against an independent three-phase solution written here; the failure
// paths give back the caller's state, so that the router's fallback is the default flash.
#include "flash/multiphase/free_water_flash.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "flash/multiphase/slots.hpp"
#include "flash/multiphase/three_phase_flash.hpp"
#include "flash_support.hpp"
#include "methods/methods.hpp"
#include "multiphase_test_support.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "support/allocation_counter.hpp"
#include "support/reference_formulas.hpp"

namespace {
namespace free_water_flash_cases {

using flash_test::setSwitch;

// An isothermal flash of a feed whose third component is the water.
struct Flash : flash_test::Flash {
  Flash(const std::vector<double>& feed, double t, double p) : flash_test::Flash(feed, t, p) {
    a.ZWFEED = feed[2];
  }
};

class InstallSlots : public ::testing::Environment {
 public:
  void SetUp() override { multiphase::installSlots(); }
};
const auto* const kInstalled = ::testing::AddGlobalTestEnvironment(new InstallSlots);

using testing_support::waterSaturationKPa;

// Light and heavy hydrocarbon, then water (component 3), at 300 K and 100 kPa.
constexpr double kT = 300.0, kP = 100.0;
constexpr std::size_t kWater = 2;
constexpr std::array<double, 2> kHydrocarbonK{5.0, 0.1};
constexpr double kXwd = 1e-4;
double ywd() { return waterSaturationKPa(kT) / kP; }

// The K-value double: the hydrocarbons' K-values, the water's YWD/XWD (a liquid with XWD
// water is in equilibrium with a vapour holding YWD), and the water words. failAt: the call
// that reports a failed fugacity evaluation; nan: every K-value a NaN from that call on.
struct KScript {
  std::int32_t failAt = 0;
  bool nan = false;
  std::int32_t calls = 0;
};
KScript kScript;

void idealKValues(std::int32_t, std::int32_t ncomp, std::span<const double>,
                  std::span<const double>, std::span<double> k, double, double, double& zv,
                  double& zl, std::int32_t&, std::int32_t, std::int32_t, std::int32_t& ierr,
                  std::int32_t, std::int32_t& ifugst) {
  problem::THCTL.ywd = ywd();
  problem::THCTL.xwd = kXwd;
  const bool failing = ++kScript.calls == kScript.failAt;
  for (std::size_t i = 0; i < static_cast<std::size_t>(ncomp); ++i) {
    k[i] = i == kWater ? ywd() / kXwd : kHydrocarbonK[i];
    if (kScript.nan && failing) k[i] = std::nan("");
  }
  zv = 0.9;
  zl = 0.1;
  ierr = 0;
  ifugst = failing && !kScript.nan ? 1 : 0;
}

// The independent solution: the three-phase split with the phases vapour, hydrocarbon liquid
// and water, e_iV = 1, e_iL = 1/K_i, e_iW = 1/YWD for water and 0 for the hydrocarbons.
using Reference = multiphase_test::ThreePhaseSplit;

Reference referenceSplit(const std::vector<double>& z) {
  const long double yw = ywd();
  return multiphase_test::threePhaseSplit(z, [yw](std::size_t i, std::size_t k) -> long double {
    const long double kv = i == kWater ? yw / kXwd : kHydrocarbonK[i];
    return k == 0 ? 1.0L : k == 1 ? 1.0L / kv : (i == kWater ? 1.0L / yw : 0.0L);
  });
}

struct RegionCase {
  std::int32_t region;
  std::vector<double> z;
};

// Feeds that land in each region that a feed with hydrocarbons can reach (checked against
// the reference below): all water needs a feed without hydrocarbons.
const std::vector<RegionCase>& regionFeeds() {
  static const std::vector<RegionCase> cases = {
      {3, {0.3, 0.3, 0.4}},   {1, {0.97, 0.005, 0.025}},  {5, {0.003, 0.99695, 0.00005}},
      {2, {0.5, 0.49, 0.01}}, {4, {0.6, 0.0005, 0.3995}}, {6, {0.02, 0.49, 0.49}},
  };
  return cases;
}

double vapourWater(const Reference& r) { return static_cast<double>(r.phase[0][kWater]); }

class FreeWaterDouble : public flash_test::ProblemTest {
 protected:
  void SetUp() override {
    openProblem("freewater", {"METHANE", "N-DECANE", "WATER"},
                {flash_test::pengRobinsonSet("PR", 3)});
    ASSERT_EQ(problem::THCTL.idecnt, 3);
    kScript = {};
  }

  // FLS3W1 with the router's free-water work arrays.
  static void fls3w1(Flash& f) {
    std::int32_t level = 2;
    multiphase::FLS3W1(f.a, flash::freeWaterWork(f.a.NC), level);
  }

  flash::ScopedKValueRoutine kvalues_{&idealKValues};
};

// The saturation equation reproduces the check value of its release at 300 K
// (0.353658941e-2 MPa, Table 35) and the feeds land in their regions.
TEST_F(FreeWaterDouble, TheReferenceIsSound) {
  EXPECT_NEAR(waterSaturationKPa(300.0), 3.53658941, 3.53658941 * 1e-8);
  for (const RegionCase& c : regionFeeds()) {
    SCOPED_TRACE(c.region);
    const Reference r = referenceSplit(c.z);
    EXPECT_EQ(r.region, c.region);
    if (r.beta[2] > 0) {
      EXPECT_NEAR(vapourWater(r), ywd(), 1e-15);
    }
  }
}

// The absent phases of the reference, as the flashes report them: normalised.
std::vector<double> normalised(const std::vector<long double>& v) {
  long double s = 0;
  for (long double e : v) s += e;
  std::vector<double> out;
  for (long double e : v) out.push_back(static_cast<double>(e / s));
  return out;
}

// FLS3W1 from a fresh start in every region: the reference fractions, the compositions of the
// present phases, and a vapour over free water saturated with it (y_w = YWD).
TEST_F(FreeWaterDouble, Fls3w1GivesTheReferenceInEveryRegion) {
  for (const RegionCase& c : regionFeeds()) {
    SCOPED_TRACE(c.region);
    const Reference ref = referenceSplit(c.z);
    Flash f(c.z, kT, kP);
    fls3w1(f);
    ASSERT_EQ(f.a.IFFAIL, 0);
    EXPECT_NEAR(f.a.state->FVAPOR, static_cast<double>(ref.beta[0]), 1e-9);
    EXPECT_NEAR(f.a.state->FLIQHC, static_cast<double>(ref.beta[1]), 1e-9);
    EXPECT_NEAR(f.a.state->FWATER, static_cast<double>(ref.beta[2]), 1e-9);
    EXPECT_NEAR(f.a.state->FTOTLQ, static_cast<double>(ref.beta[1] + ref.beta[2]), 1e-9);
    const std::vector<double> y = normalised(ref.phase[0]), x = normalised(ref.phase[1]);
    for (std::size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      if (ref.beta[0] > 0) {
        EXPECT_NEAR(f.y[i], y[i], 1e-8);
      }
      if (ref.beta[1] > 0) {
        EXPECT_NEAR(f.x[i], x[i], 1e-8);
      }
    }
    if (ref.beta[0] > 0 && ref.beta[2] > 0) {
      EXPECT_NEAR(f.y[kWater], ywd(), 1e-9 * ywd());
    }
  }
}

// A second flash at the same T, P and z from the converged result gives the same fractions
// and compositions.
TEST_F(FreeWaterDouble, AReflashFromTheAnswerGivesTheAnswer) {
  for (const RegionCase& c : regionFeeds()) {
    SCOPED_TRACE(c.region);
    Flash f(c.z, kT, kP);
    fls3w1(f);
    ASSERT_EQ(f.a.IFFAIL, 0);
    Flash again(c.z, kT, kP);
    again.x = f.x;
    again.y = f.y;
    again.k = f.k;
    again.a.INITFL = 1;
    again.a.state->FVAPOR = f.a.state->FVAPOR;
    again.a.state->FLIQHC = f.a.state->FLIQHC;
    again.a.state->FWATER = f.a.state->FWATER;
    again.a.state->FTOTLQ = f.a.state->FTOTLQ;
    fls3w1(again);
    ASSERT_EQ(again.a.IFFAIL, 0);
    EXPECT_NEAR(again.a.state->FVAPOR, f.a.state->FVAPOR, 1e-9);
    EXPECT_NEAR(again.a.state->FLIQHC, f.a.state->FLIQHC, 1e-9);
    EXPECT_NEAR(again.a.state->FWATER, f.a.state->FWATER, 1e-9);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(again.x[i], f.x[i], 1e-8);
      EXPECT_NEAR(again.y[i], f.y[i], 1e-8);
    }
  }
}

// The debug listings of every level leave the answer as it is, in every region.
TEST_F(FreeWaterDouble, DebugListingsLeaveTheAnswer) {
  for (const RegionCase& c : regionFeeds()) {
    SCOPED_TRACE(c.region);
    Flash quiet(c.z, kT, kP);
    fls3w1(quiet);
    ASSERT_EQ(quiet.a.IFFAIL, 0);
    for (const std::int32_t idebug : {1, 2, 3, 4}) {
      SCOPED_TRACE(idebug);
      Flash loud(c.z, kT, kP);
      loud.a.IDEBUG = idebug;
      fls3w1(loud);
      ASSERT_EQ(loud.a.IFFAIL, 0);
      EXPECT_EQ(loud.a.state->FVAPOR, quiet.a.state->FVAPOR);
      EXPECT_EQ(loud.a.state->FWATER, quiet.a.state->FWATER);
      EXPECT_EQ(loud.x, quiet.x);
      EXPECT_EQ(loud.y, quiet.y);
    }
  }
}

// FLAS3W from a rough three-phase start: the reference fractions and compositions, a vapour
// saturated with water, and the ratios left as K and YWD.
TEST_F(FreeWaterDouble, Flas3wConvergesOnTheThreePhaseAnswer) {
  const std::vector<double> z = regionFeeds()[0].z;
  const Reference ref = referenceSplit(z);
  Flash f(z, kT, kP);
  std::vector<double> yest{0.6, 0.3, 0.1}, xest{0.2, 0.7, 0.1}, zwat{0.0, 0.0, 1.0};
  std::vector<double> kxy(3), kzy(3), kxyold(3), kzyold(3);
  f.k = {5.0, 0.1, 1.0};
  multiphase::FreeWaterSplit s{{f.z, yest, xest, zwat, kxy, kzy}, kxyold, kzyold};
  s.THETAX = 0.5;
  s.THETAZ = 0.2;
  multiphase::FLAS3W(f.a, s);
  ASSERT_EQ(s.IERR3, multiphase::kFreeWaterSolved);
  EXPECT_NEAR(s.THETAY, static_cast<double>(ref.beta[0]), 1e-9);
  EXPECT_NEAR(s.THETAX, static_cast<double>(ref.beta[1]), 1e-9);
  EXPECT_NEAR(s.THETAZ, static_cast<double>(ref.beta[2]), 1e-9);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(yest[i], static_cast<double>(ref.phase[0][i]), 1e-9);
    EXPECT_NEAR(xest[i], static_cast<double>(ref.phase[1][i]), 1e-9);
    EXPECT_EQ(kxy[i], f.k[i]);
  }
  EXPECT_NEAR(yest[kWater], ywd(), 1e-9);
  EXPECT_EQ(kzy[kWater], problem::THCTL.ywd);
  EXPECT_EQ(zwat, (std::vector<double>{0.0, 0.0, 1.0}));
}

// FLAS3W's failures: K-values all near one, a failed or NaN K-value call, a phase with no
// positive fraction; each one a status, never a fraction that is not a number.
TEST_F(FreeWaterDouble, Flas3wFailuresAreStatuses) {
  struct Case {
    const char* label;
    KScript script;
    std::vector<double> yest;
    std::int32_t status;
  };
  const std::vector<Case> cases = {
      {"fugacity failure", {1, false, 0}, {0.6, 0.3, 0.1}, multiphase::kFreeWaterKFailed},
      {"NaN K-values", {1, true, 0}, {0.6, 0.3, 0.1}, multiphase::kFreeWaterKFailed},
      {"no vapour fraction above zero", {}, {0.0, -1.0, 0.0}, multiphase::kFreeWaterEmptyPhase},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    kScript = c.script;
    Flash f(regionFeeds()[0].z, kT, kP);
    std::vector<double> yest = c.yest, xest{0.2, 0.7, 0.1}, zwat{0.0, 0.0, 1.0};
    std::vector<double> kxy(3), kzy(3), kxyold(3), kzyold(3);
    multiphase::FreeWaterSplit s{{f.z, yest, xest, zwat, kxy, kzy}, kxyold, kzyold};
    s.THETAX = 0.5;
    s.THETAZ = 0.2;
    multiphase::FLAS3W(f.a, s);
    EXPECT_EQ(s.IERR3, c.status);
    EXPECT_TRUE(std::isfinite(s.THETAX) && std::isfinite(s.THETAZ));
  }
}

// FLWTWO on each pair from a start at the feed (so the vapour's water fraction starts far
// from YWD): the reference fractions and compositions, the absent phase's normalised. Over
// free water the vapour ends saturated, y_w = YWD. The liquid-water pair keeps the liquid's
// water fraction it starts with; from a start at XWD its incipient vapour K x holds YWD
// before normalisation.
TEST_F(FreeWaterDouble, FlwtwoSolvesEachPair) {
  const auto normalised = [](const std::vector<long double>& v) {
    long double s = 0;
    for (long double e : v) s += e;
    std::vector<double> out;
    for (long double e : v) out.push_back(static_cast<double>(e / s));
    return out;
  };
  for (const std::int32_t region : {2, 4, 6}) {
    SCOPED_TRACE(region);
    std::vector<double> z;
    for (const RegionCase& c : regionFeeds()) {
      if (c.region == region) z = c.z;
    }
    const Reference ref = referenceSplit(z);
    Flash f(z, kT, kP);
    f.k = {5.0, 0.1, ywd() / kXwd};
    if (region == 6) {
      const double dry = z[0] + z[1];
      f.x = {z[0] / dry * (1.0 - kXwd), z[1] / dry * (1.0 - kXwd), kXwd};
    }
    std::vector<double> kold(3), kpos(3), xtwo = z, ytwo = z, zdry(3);
    multiphase::FreeWaterPair w;
    w.ZSAVE = f.z;
    w.KOLD = kold;
    w.KPOS = kpos;
    w.XTWO = xtwo;
    w.YTWO = ytwo;
    w.ZDRY = zdry;
    w.IPHTYP = region;
    multiphase::FLWTWO(f.a, w);
    ASSERT_EQ(w.NXTSTP, multiphase::kResultComplete);
    EXPECT_NEAR(f.a.state->FVAPOR, static_cast<double>(ref.beta[0]), 1e-9);
    EXPECT_NEAR(f.a.state->FLIQHC, static_cast<double>(ref.beta[1]), 1e-9);
    EXPECT_NEAR(f.a.state->FWATER, static_cast<double>(ref.beta[2]), 1e-9);
    EXPECT_NEAR(f.a.state->FTOTLQ, 1.0 - static_cast<double>(ref.beta[0]), 1e-9);
    const std::vector<double> y = normalised(ref.phase[0]), x = normalised(ref.phase[1]);
    for (std::size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(f.y[i], y[i], 1e-8);
      EXPECT_NEAR(f.x[i], x[i], 1e-8);
    }
    if (region == 4) {
      EXPECT_NEAR(f.y[kWater], ywd(), 1e-9 * ywd());
    }
    if (region == 6) {
      EXPECT_NEAR(f.k[kWater] * f.x[kWater], ywd(), 1e-9 * ywd());
    }
  }
}

// FLWTWO's failures: below the warning level the four fractions are 0.0 (9851); from it the
// text is left for the message (9850); a NaN K-value is a failure, not an answer.
TEST_F(FreeWaterDouble, FlwtwoFailures) {
  struct Case {
    const char* label;
    KScript script;
    std::int32_t idebug;
    std::int32_t nxtstp;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"fugacity failure, quiet", {2, false, 0}, 0, multiphase::kFailedQuietly, ""},
      {"NaN K-values, quiet", {2, true, 0}, 0, multiphase::kFailedQuietly, ""},
      {"fugacity failure with text",
       {1, false, 0},
       2,
       multiphase::kFailedWithText,
       "FLWTWO - WATER FLASH KVALUE CALCS FAILED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    kScript = c.script;
    const std::vector<double> z = regionFeeds()[3].z;
    Flash f(z, kT, kP);
    f.a.IDEBUG = c.idebug;
    f.a.IOUT = -1;
    f.a.state->FVAPOR = f.a.state->FLIQHC = f.a.state->FWATER = f.a.state->FTOTLQ = 0.5;
    std::vector<double> kold(3), kpos(3), xtwo = z, ytwo = z, zdry(3);
    multiphase::FreeWaterPair w{f.z, kold, kpos, xtwo, ytwo, zdry};
    w.IPHTYP = 2;
    multiphase::FLWTWO(f.a, w);
    EXPECT_EQ(w.NXTSTP, c.nxtstp);
    if (c.nxtstp == multiphase::kFailedQuietly) {
      EXPECT_EQ(f.a.state->FVAPOR + f.a.state->FLIQHC + f.a.state->FWATER + f.a.state->FTOTLQ, 0.0);
    } else {
      EXPECT_EQ(services::MSGPAR.composition.trimmed(), c.text);
    }
  }
}

// FLWONE: one phase takes the feed as its composition; all water keeps the estimates; a
// region code outside 1..7 is reported as such.
TEST_F(FreeWaterDouble, FlwoneFinishesOneAndThreePhases) {
  const std::vector<double> z{0.3, 0.3, 0.4};
  std::vector<double> xtwo(3), ytwo(3), zdry(3), xest{0.1, 0.8, 0.1}, yest{0.8, 0.1, 0.1},
      zwat{0.0, 0.0, 1.0};
  struct Case {
    std::int32_t region, next;
    double fv, fl, fw, ft;
  };
  for (const Case& c : {Case{1, 2800, 1, 0, 0, 0}, Case{5, 2800, 0, 1, 0, 1},
                        Case{7, 2800, 0, 0, 1, 1}, Case{3, 2800, 0.2, 0.5, 0.3, 0.8},
                        Case{4, 2501, 0.2, 0.5, 0.3, 0.8}, Case{0, 9855, 0.2, 0.5, 0.3, 0.8}}) {
    SCOPED_TRACE(c.region);
    Flash f(z, kT, kP);
    multiphase::FreeWaterEstimate e{xtwo, ytwo, zdry, xest, yest, zwat, 0.5, 0.2, 0.3, c.region};
    std::int32_t next = 0;
    multiphase::FLWONE(f.a, 0, e, next);
    EXPECT_EQ(next, c.next);
    EXPECT_DOUBLE_EQ(f.a.state->FVAPOR, c.fv);
    EXPECT_DOUBLE_EQ(f.a.state->FLIQHC, c.fl);
    EXPECT_DOUBLE_EQ(f.a.state->FWATER, c.fw);
    EXPECT_DOUBLE_EQ(f.a.state->FTOTLQ, c.ft);
    EXPECT_EQ(f.y, c.region == 1 ? z : yest);
    EXPECT_EQ(f.x, c.region == 5 ? z : xest);
    EXPECT_EQ(zdry, zwat);
  }
}

// FLS3W2 hands the flash back after its one K-value call, with the incoming fractions; a feed
// rate of zero ends without one (IIGO 2).
TEST_F(FreeWaterDouble, OuterLoopHandsBackAfterItsRefresh) {
  Flash f(regionFeeds()[0].z, kT, kP);
  f.a.INITFL = 1;
  f.a.state->FVAPOR = 0.3;
  f.a.state->FLIQHC = 0.4;
  std::int32_t iigo = 0;
  multiphase::FLS3W2(f.a, iigo);
  EXPECT_EQ(iigo, multiphase::kHandedBack);
  EXPECT_EQ(kScript.calls, 1);
  EXPECT_EQ(methods::THDXCH.IHVLLE, 0);
  EXPECT_EQ(f.a.state->FVAPOR, 0.3);
  EXPECT_EQ(f.a.state->FLIQHC, 0.4);
  EXPECT_EQ(f.k[kWater], ywd() / kXwd);

  Flash none(regionFeeds()[0].z, kT, kP);
  none.a.TRATE = 1e-30;
  kScript = {};
  multiphase::FLS3W2(none.a, iigo);
  EXPECT_EQ(iigo, multiphase::kRanToEnd);
  EXPECT_EQ(kScript.calls, 0);
  EXPECT_EQ(none.a.state->FVAPOR + none.a.state->FLIQHC + none.a.state->FWATER, 0.0);
}

// A stored estimate: a stored split spares the first K-value call (one bracketed search at
// the stored K-values, then the refresh that hands the flash back); with fixed K-values the
// outer loop ends after that search (IIGO 2) and FLS3W1 fails, giving back the entry state; a
// stored single phase whose K-values do not spread is refreshed at once.
TEST_F(FreeWaterDouble, OuterLoopUsesAStoredEstimate) {
  const std::vector<double> z = regionFeeds()[0].z;
  const std::vector<double> k{5.0, 0.1, ywd() / kXwd};
  struct Case {
    const char* label;
    double fvapor;
    std::vector<double> k;
    std::int32_t kxflag, iigo, calls, kxopt;
  };
  const std::vector<Case> cases = {
      {"stored split", 0.3, k, 0, multiphase::kHandedBack, 1, 2},
      {"stored split, fixed K-values", 0.3, k, 1, multiphase::kRanToEnd, 0, 1},
      {"stored vapour, K-values all 2", 1.0, {2.0, 2.0, 2.0}, 0, multiphase::kHandedBack, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    flash::FLSTAT.IKVPNT() = storage::ICMGTD(20, 1);
    flash::storeEstimate(kT, kP, 1.0 - c.fvapor, 0.0, 1.0 - c.fvapor, c.fvapor, c.k);
    flash::FLSTAT.IHVDAT() = 2;
    kScript = {};
    Flash f(z, kT, kP);
    f.a.KXFLAG = c.kxflag;
    std::int32_t iigo = 0;
    multiphase::FLS3W2(f.a, iigo);
    EXPECT_EQ(iigo, c.iigo);
    EXPECT_EQ(kScript.calls, c.calls);
    EXPECT_EQ(f.a.KXOPT, c.kxopt);
    EXPECT_EQ(flash::FLSTAT.IHVDAT(), 1);
    if (c.calls == 0) {
      // Through the driver: a failure that gives back the caller's state.
      flash::FLSTAT.IHVDAT() = 2;
      Flash d(z, kT, kP);
      d.a.KXFLAG = 1;
      d.a.state->FVAPOR = 0.11;
      fls3w1(d);
      EXPECT_EQ(d.a.IFFAIL, flash::kFlashFailed);
      EXPECT_EQ(d.a.state->FVAPOR, 0.11);
      EXPECT_EQ(d.a.KXOPT, 1);
      EXPECT_EQ(flash::FLSTAT.IHVDAT(), 2);
    } else if (c.fvapor < 1.0) {
      // The search at the stored K-values split the feed.
      EXPECT_GT(f.a.state->FWATER, 0.0);
      EXPECT_NE(f.a.state->FVAPOR, c.fvapor);
    }
  }
  flash::FLSTAT.IHVDAT() = 0;
}

// Without a water component FLS3W1 fails at once and changes nothing.
TEST_F(FreeWaterDouble, NoWaterComponentFailsAtOnce) {
  for (const std::int32_t index : {0, 4}) {
    SCOPED_TRACE(index);
    problem::THCTL.idecnt = index;
    Flash f(regionFeeds()[0].z, kT, kP);
    f.a.state->FVAPOR = 0.25;
    fls3w1(f);
    EXPECT_EQ(f.a.IFFAIL, flash::kFlashFailed);
    EXPECT_EQ(kScript.calls, 0);
    EXPECT_EQ(f.a.state->FVAPOR, 0.25);
  }
}

// A failure at any K-value call gives back the entry fractions, K-values and compositions;
// through the router the fallback then equals the default flash run on the same entry state.
TEST_F(FreeWaterDouble, AFailureGivesBackTheEntryState) {
  const std::vector<double> z = regionFeeds()[0].z;
  for (std::int32_t failAt = 1; failAt <= 6; ++failAt) {
    for (const bool nan : {false, true}) {
      SCOPED_TRACE(failAt);
      SCOPED_TRACE(nan);
      kScript = {failAt, nan, 0};
      Flash f(z, kT, kP);
      f.k = {1.5, 0.5, 2.5};
      f.x = {0.2, 0.7, 0.1};
      f.y = {0.7, 0.2, 0.1};
      f.a.state->FVAPOR = 0.11;
      f.a.state->FLIQHC = 0.22;
      f.a.state->FWATER = 0.33;
      f.a.state->FTOTLQ = 0.55;
      fls3w1(f);
      if (f.a.IFFAIL == 0) continue;  // the failing call came after the answer
      EXPECT_EQ(f.a.state->FVAPOR, 0.11);
      EXPECT_EQ(f.a.state->FLIQHC, 0.22);
      EXPECT_EQ(f.a.state->FWATER, 0.33);
      EXPECT_EQ(f.a.state->FTOTLQ, 0.55);
      EXPECT_EQ(f.k, (std::vector<double>{1.5, 0.5, 2.5}));
      EXPECT_EQ(f.x, (std::vector<double>{0.2, 0.7, 0.1}));
      EXPECT_EQ(f.y, (std::vector<double>{0.7, 0.2, 0.1}));
    }
  }
}

// The router with the installed FLS3W1 behind a recorder.
struct Recorded {
  std::int32_t calls = 0;
  std::int32_t iffail = -1;
  std::int32_t kvalueCalls = 0;  // K-value calls when FLS3W1 left
};
Recorded recorded;

void recordingFls3w1(flash::IsothermalFlash& a, const flash::FreeWaterWork& w,
                     std::int32_t& level) {
  ++recorded.calls;
  multiphase::FLS3W1(a, w, level);
  recorded.iffail = a.IFFAIL;
  recorded.kvalueCalls = kScript.calls;
}

class FreeWaterRouter : public FreeWaterDouble {
 protected:
  void SetUp() override {
    FreeWaterDouble::SetUp();
    recorded = {};
    table_.fls3w1 = &recordingFls3w1;
    scoped_ = std::make_unique<flash::ScopedFlashAlgorithms>(table_);
  }
  void TearDown() override {
    scoped_.reset();
    setSwitch(41, 0);
    FreeWaterDouble::TearDown();
  }

  flash::FlashAlgorithms table_ = flash::flashAlgorithms();
  std::unique_ptr<flash::ScopedFlashAlgorithms> scoped_;
};

// The free-water route takes a feed with water below 0.9999995; at that fraction the feed
// counts as all water and goes to the default flash.
TEST_F(FreeWaterRouter, FeedWaterDecidesTheRoute) {
  setSwitch(41, 2);
  for (const auto& [zw, calls] : {std::pair{0.9999994, 1}, std::pair{0.9999995, 0}}) {
    SCOPED_TRACE(zw);
    recorded = {};
    Flash f({0.0, 1.0 - zw, zw}, kT, kP);
    flash::FLASTP(f.a);
    EXPECT_EQ(recorded.calls, calls);
    EXPECT_EQ(f.a.IFFAIL, 0);
  }
}

// Whatever FLS3W1 fails on, the router's fallback result is the default flash's result from
// the same entry state.
TEST_F(FreeWaterRouter, TheFallbackAfterAFailureIsTheDefaultFlash) {
  const std::vector<double> z = regionFeeds()[0].z;
  std::int32_t failures = 0;
  for (std::int32_t failAt = 1; failAt <= 12; ++failAt) {
    for (const bool nan : {false, true}) {
      SCOPED_TRACE(failAt);
      SCOPED_TRACE(nan);
      const auto entry = [&](Flash& f) {
        f.k = {1.5, 0.5, 2.5};
        f.x = {0.2, 0.7, 0.1};
        f.y = {0.7, 0.2, 0.1};
        f.a.state->FVAPOR = 0.11;
        f.a.state->FLIQHC = 0.22;
        f.a.state->FWATER = 0.33;
        f.a.state->FTOTLQ = 0.55;
      };
      setSwitch(41, 2);
      kScript = {failAt, nan, 0};
      recorded = {};
      Flash routed(z, kT, kP);
      entry(routed);
      flash::FLASTP(routed.a);
      ASSERT_EQ(recorded.calls, 1);
      // Only a failure inside FLS3W1 counts; a later one hits the default flash itself.
      if (recorded.iffail == 0 || recorded.kvalueCalls < failAt) continue;
      ++failures;
      setSwitch(41, 1);
      kScript = {};
      Flash plain(z, kT, kP);
      entry(plain);
      flash::FLASTP(plain.a);
      EXPECT_EQ(routed.a.IFFAIL, plain.a.IFFAIL);
      EXPECT_EQ(routed.a.state->FVAPOR, plain.a.state->FVAPOR);
      EXPECT_EQ(routed.a.state->FLIQHC, plain.a.state->FLIQHC);
      EXPECT_EQ(routed.a.state->FWATER, plain.a.state->FWATER);
      EXPECT_EQ(routed.a.state->FTOTLQ, plain.a.state->FTOTLQ);
      EXPECT_EQ(routed.x, plain.x);
      EXPECT_EQ(routed.y, plain.y);
      EXPECT_EQ(routed.k, plain.k);
    }
  }
  EXPECT_GT(failures, 0);
}

// A warm free-water flash through the router allocates nothing.
TEST_F(FreeWaterRouter, AWarmFlashAllocatesNothing) {
  setSwitch(41, 2);
  const std::vector<double> z = regionFeeds()[0].z;
  for (int warm = 0; warm < 2; ++warm) {
    Flash f(z, kT, kP);
    flash::FLASTP(f.a);
  }
  Flash f(z, kT, kP);
  const std::size_t before = testing_support::allocationCount();
  flash::FLASTP(f.a);
  EXPECT_EQ(testing_support::allocationCount(), before);
  EXPECT_EQ(recorded.iffail, 0);
  EXPECT_GT(f.a.state->FWATER, 0.0);
}

// Compare mode (switch 41 at 3): the free-water flash runs first, the default flash gives the
// answer, and the two agree, so no note is given.
TEST_F(FreeWaterRouter, CompareModeAgreesWithTheDefaultFlash) {
  setSwitch(41, 3);
  for (const RegionCase& c : regionFeeds()) {
    SCOPED_TRACE(c.region);
    recorded = {};
    const std::int32_t notes = flash::FLCNTR.words(1);
    Flash f(c.z, kT, kP);
    flash::FLASTP(f.a);
    EXPECT_EQ(recorded.calls, 1);
    EXPECT_EQ(recorded.iffail, 0);
    EXPECT_EQ(f.a.IFFAIL, 0);
    EXPECT_EQ(flash::FLCNTR.words(1), notes);
  }
}

}  // namespace free_water_flash_cases
}  // namespace
