// The three-phase flash on the engine's real Peng-Robinson K-values: methane, n-decane and
// water through the router (switch 41 = 2, the liquid-liquid K-value code equal to the
// vapour-liquid one), against the independent long-double equilibrium of
// peng_robinson_reference.cpp (stability tests, the convex phase-amount problem and successive
// substitution), at a state with three phases, in each two-phase region and in one phase.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "flash/multiphase/answer_check.hpp"
#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/multiphase/gibbs_three_phase.hpp"
#include "flash/multiphase/pair_kvalues.hpp"
#include "flash/multiphase/split_newton.hpp"
#include "flash_support.hpp"
#include "methods/methods.hpp"
#include "multiphase_test_support.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "support/allocation_counter.hpp"
#include "support/fluid_systems.hpp"
#include "thermo/equilibrium/kvalues.hpp"

namespace {
namespace three_phase_pr_cases {

using flash_test::Flash;
using pr_reference::Real;

// Methane / n-decane / water (fluid_systems::methaneDecaneWater). The checks are the
// equilibrium conditions and an independent solution with the same pair coefficients, which
// hold whatever they are.
const std::vector<std::string> kNames = fluid_systems::methaneDecaneWater().componentNames();
constexpr std::size_t kHeavy = 1, kWater = 2;
const std::vector<double>& kKij = fluid_systems::methaneDecaneWater().kij;
constexpr double kT = 350.0, kP = 5000.0;  // K, kPa

// Amounts (per mole of feed) and mole fractions of the vapour, the hydrocarbon liquid and the
// water-rich liquid; an absent phase has amount 0 and no composition.
struct Labelled {
  std::array<double, 3> beta{};
  std::array<std::vector<double>, 3> x;
};
constexpr std::size_t kVapour = 0, kHydrocarbon = 1, kAqueous = 2;

std::size_t liquidSlot(const std::vector<double>& x) {
  return x[kWater] > x[kHeavy] ? kAqueous : kHydrocarbon;
}

Labelled labelled(const pr_reference::Phases& s) {
  Labelled out;
  for (std::size_t k = 0; k < s.beta.size(); ++k) {
    const std::vector<double> x(s.x[k].begin(), s.x[k].end());
    // A vapour at this state has a compressibility near 1, the liquids below 0.3.
    const std::size_t slot = s.z[k] > 0.5L ? kVapour : liquidSlot(x);
    out.beta[slot] = static_cast<double>(s.beta[k]);
    out.x[slot] = x;
  }
  return out;
}

// The flash's answer in the same form: two liquids from the kept liquid-liquid arrays and
// their shares of the liquid, a single liquid by its composition.
Labelled labelled(const Flash& f) {
  Labelled out;
  const std::size_t n = f.z.size();
  if (f.a.state->FVAPOR > 0.0) {
    out.beta[kVapour] = f.a.state->FVAPOR;
    out.x[kVapour] = f.y;
  }
  if (flash::MPFRC1() > 0.0) {
    const flash::LiquidLiquidArrays kept = flash::liquidLiquidArrays(n);
    out.beta[kHydrocarbon] = f.a.state->FLIQHC * flash::MPFRC1();
    out.beta[kAqueous] = f.a.state->FLIQHC * flash::MPFRC2();
    out.x[kHydrocarbon].assign(kept.FWX1.begin(), kept.FWX1.end());
    out.x[kAqueous].assign(kept.FWX2.begin(), kept.FWX2.end());
  } else if (f.a.state->FLIQHC > 0.0) {
    const std::size_t slot = liquidSlot(f.x);
    out.beta[slot] = f.a.state->FLIQHC;
    out.x[slot] = f.x;
  }
  return out;
}

class ThreePhasePengRobinson : public ::testing::Test {
 protected:
  void SetUp() override {
    fixtures::ProblemDescription d;
    d.name = "vlle";
    d.components = flash_test::components(kNames);
    d.methodSets = {multiphase_test::pengRobinsonLiquidLiquidSet("PR-VLLE", kKij)};
    d.gdp[140] = 2;  // switch 41: the three-phase flash
    problem_ = std::make_unique<flash_test::OpenProblem>(dir_, d);
    flash_test::useSet(1);
    eos_ = multiphase_test::referenceEquation(d.components, kKij, kT, kP);
  }
  void TearDown() override { problem_.reset(); }

  Labelled reference(const std::vector<double>& z) const {
    Real tm = 0.0L;
    const pr_reference::Phases s = pr_reference::equilibrium(*eos_, {z.begin(), z.end()}, &tm);
    EXPECT_GE(tm, -1e-10L) << "the reference answer is stable";
    return labelled(s);
  }

  testing_support::StopThrows stop_;
  testing_support::TempDir dir_;
  std::unique_ptr<flash_test::OpenProblem> problem_;
  std::unique_ptr<pr_reference::PengRobinson> eos_;
};

// ln(x phi) of each component in each present phase of A.
std::array<std::vector<Real>, 3> lnFugacities(const pr_reference::PengRobinson& eos,
                                              const Labelled& a) {
  std::array<std::vector<Real>, 3> out;
  for (std::size_t k = 0; k < 3; ++k) {
    if (a.beta[k] <= 0.0) continue;
    const std::vector<Real> x(a.x[k].begin(), a.x[k].end());
    out[k] = eos.lnPhi(x);
    for (std::size_t i = 0; i < x.size(); ++i) out[k][i] += std::log(x[i]);
  }
  return out;
}

TEST_F(ThreePhasePengRobinson, VapourAndTwoLiquidsMeetTheEquilibriumConditions) {
  const std::vector<double> z{0.3, 0.3, 0.4};
  const Labelled ref = reference(z);
  for (std::size_t k = 0; k < 3; ++k) ASSERT_GT(ref.beta[k], 1e-3) << "phase " << k;

  Flash f(z, kT, kP);
  flash::FLASTP(f.a);
  ASSERT_EQ(f.a.IFFAIL, 0);
  ASSERT_GT(flash::MPFRC1(), 0.0) << "the liquid split";
  ASSERT_GT(flash::MPFRC2(), 0.0);
  EXPECT_EQ(f.a.state->FWATER, 0.0);
  const Labelled got = labelled(f);
  const flash::LiquidLiquidArrays kept = flash::liquidLiquidArrays(3);
  EXPECT_GT(kept.FWX1[kHeavy], kept.FWX2[kHeavy]) << "liquid 1 is the hydrocarbon liquid";

  // Balance of each component over the three phases.
  for (std::size_t i = 0; i < 3; ++i) {
    double total = 0.0;
    for (std::size_t k = 0; k < 3; ++k) total += got.beta[k] * got.x[k][i];
    EXPECT_NEAR(total, z[i], 1e-12) << "component " << i;
  }
  // Phase amounts and compositions of the independent solution.
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(got.beta[k], ref.beta[k], 1e-5);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(got.x[k][i], ref.x[k][i], 1e-5);
  }
  // Equal fugacities in the three phases, to the flash's tolerance: its last pass changed no
  // K-value by more than 1e-6 relative, so ln(x phi) agrees to about that; 1e-5 leaves room.
  // A component whose K against a liquid exceeds 1e15 (decane in the water, where the
  // reference puts about 1e-28) sits at the flash's bound on 1/K, x = y 1e-15: for it the
  // check is that the bound holds it and that the reference is below it.
  const auto lf = lnFugacities(*eos_, got);
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t k = kHydrocarbon; k <= kAqueous; ++k) {
      SCOPED_TRACE(testing::Message() << "component " << i << " phase " << k);
      const double bound = got.x[kVapour][i] * 1e-15;
      if (got.x[k][i] <= bound * (1.0 + 1e-9)) {
        EXPECT_LT(ref.x[k][i], bound);
        continue;
      }
      EXPECT_NEAR(static_cast<double>(lf[k][i] - lf[kVapour][i]), 0.0, 1e-5);
    }
  }
}

// Feeds of the same system in each two-phase region and in one phase: the same phases as the
// independent solution, with its amounts, and each component balanced.
TEST_F(ThreePhasePengRobinson, TwoPhaseAndSinglePhaseFeeds) {
  struct Case {
    const char* label;
    std::vector<double> z;
    std::array<bool, 3> present;  // vapour, hydrocarbon liquid, aqueous liquid
  };
  const std::vector<Case> cases = {
      {"vapour and hydrocarbon liquid", {0.5, 0.4999, 0.0001}, {true, true, false}},
      {"vapour and aqueous liquid", {0.5, 0.000001, 0.499999}, {true, false, true}},
      {"two liquids", {0.000001, 0.5, 0.499999}, {false, true, true}},
      {"vapour", {0.9998, 0.0001, 0.0001}, {true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Labelled ref = reference(c.z);
    for (std::size_t k = 0; k < 3; ++k) {
      ASSERT_EQ(ref.beta[k] > 0.0, c.present[k]) << "the feed lands in its region, phase " << k;
    }
    Flash f(c.z, kT, kP);
    flash::FLASTP(f.a);
    ASSERT_EQ(f.a.IFFAIL, 0);
    EXPECT_EQ(f.a.state->FWATER, 0.0);
    const Labelled got = labelled(f);
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(got.beta[k], ref.beta[k], 1e-5) << "phase " << k;
    }
    for (std::size_t i = 0; i < 3; ++i) {
      double total = 0.0;
      for (std::size_t k = 0; k < 3; ++k) {
        if (got.beta[k] > 0.0) total += got.beta[k] * got.x[k][i];
      }
      EXPECT_NEAR(total, c.z[i], 1e-12) << "component " << i;
    }
  }
}

// A feed handed over in single precision, as the stream-vector flash hands it on: its mole
// fractions sum to 1 only within about 1e-8. It still splits into the three phases of the
// feed it rounds, not into one liquid.
TEST_F(ThreePhasePengRobinson, AFeedSummingToOneOnlyInSinglePrecisionStillSplitsThreeWays) {
  const std::vector<double> z{static_cast<float>(0.3), static_cast<float>(0.3),
                              static_cast<float>(0.4)};
  ASSERT_GT(std::abs(z[0] + z[1] + z[2] - 1.0), 1e-9);
  const Labelled ref = reference({0.3, 0.3, 0.4});
  Flash f(z, kT, kP);
  flash::FLASTP(f.a);
  ASSERT_EQ(f.a.IFFAIL, 0);
  ASSERT_GT(flash::MPFRC1(), 0.0);
  const Labelled got = labelled(f);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(got.beta[k], ref.beta[k], 1e-5) << k;
}

// A warm three-phase flash on the real K-value engine (the liquid-liquid set-up, the pair
// K-values, the least-squares and Newton stages, the answer check of every phase) allocates
// nothing, in three phases and in each two-phase region and in one phase.
TEST_F(ThreePhasePengRobinson, AWarmFlashAllocatesNothing) {
  const std::vector<std::vector<double>> feeds{{0.3, 0.3, 0.4},
                                               {0.5, 0.4999, 0.0001},
                                               {0.5, 0.000001, 0.499999},
                                               {0.000001, 0.5, 0.499999},
                                               {0.9998, 0.0001, 0.0001}};
  for (const std::vector<double>& z : feeds) {
    SCOPED_TRACE(testing::Message() << z[0] << " " << z[1] << " " << z[2]);
    for (int warm = 0; warm < 2; ++warm) {
      Flash f(z, kT, kP);
      flash::FLASTP(f.a);
    }
    Flash f(z, kT, kP);
    const multiphase::AnswerCheckCounters checks = multiphase::answerCheckCounters;
    const std::size_t before = testing_support::allocationCount();
    flash::FLASTP(f.a);
    EXPECT_EQ(testing_support::allocationCount(), before);
    EXPECT_EQ(f.a.IFFAIL, 0);
    if (&z == &feeds.front()) {
      EXPECT_GT(flash::MPFRC1(), 0.0) << "the liquid split";
    }
    EXPECT_GT(multiphase::answerCheckCounters.checks, checks.checks) << "the check ran";
    EXPECT_GT(multiphase::answerCheckCounters.minimisations, checks.minimisations);
  }
}

// The water-rich liquid and the vapour of A's three-phase answer exchanged in their words (the
// state a flash leaves that puts its densest phase in the vapour's words), the liquids' shares
// kept.
void exchangeVapourAndWater(Flash& f) {
  const std::size_t n = f.z.size();
  const flash::LiquidLiquidArrays kept = flash::liquidLiquidArrays(n);
  const double v = f.a.state->FVAPOR, l = f.a.state->FLIQHC;
  const double l1 = l * flash::MPFRC1(), w = l * flash::MPFRC2();
  for (std::size_t i = 0; i < n; ++i) {
    std::swap(f.a.Y[i], kept.FWX2[i]);
    kept.FWYV[i] = f.a.Y[i];
    f.a.X[i] = (l1 * kept.FWX1[i] + v * kept.FWX2[i]) / (l1 + v);
  }
  f.a.state->FVAPOR = w;
  f.a.state->FLIQHC = f.a.state->FTOTLQ = l1 + v;
  flash::MPFRC1() = l1 / (l1 + v);
  flash::MPFRC2() = v / (l1 + v);
}

// The naming of three phases puts the lightest in the vapour's words, and tells an answer it
// left, unchanged, without evaluating it again: an answer changed since (here the dense water
// put back in the vapour's words) is named again, every time.
TEST_F(ThreePhasePengRobinson, NamingPutsTheLightestPhaseInTheVapourWordsEveryTimeItIsMissing) {
  Flash f({0.3, 0.3, 0.4}, kT, kP);
  flash::FLASTP(f.a);
  ASSERT_EQ(f.a.IFFAIL, 0);
  ASSERT_GT(flash::MPFRC2(), 0.0) << "three phases";
  const std::vector<double> vapour(f.a.Y.begin(), f.a.Y.begin() + 3);
  const double amount = f.a.state->FVAPOR;
  ASSERT_GT(vapour[0], 0.5) << "the methane-rich vapour";
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    exchangeVapourAndWater(f);
    ASSERT_GT(f.a.Y[kWater], 0.5) << "the water in the vapour's words";
    EXPECT_TRUE(multiphase::lightestPhaseAsVapour(f.a)) << "named again";
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(f.a.Y[i], vapour[i], 1e-14);
    EXPECT_NEAR(f.a.state->FVAPOR, amount, 1e-14);
    EXPECT_FALSE(multiphase::lightestPhaseAsVapour(f.a)) << "named already";
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(f.a.Y[i], vapour[i], 1e-14);
  }
}

// The Newton steps of a three-phase split (convergeSplit) from the reference split moved off
// equilibrium: a thousandth of the methane moved from the vapour into the oil and of the water
// from its own liquid into the oil, and the n-decane in the water (some 1e-28 of that liquid, a
// trace row, which the steps move on ln n beside the factorised rows) scaled by 1 + 1e-7, below
// the difference at which a trace is first set to its fugacity, and by 1.5, above it. Every
// component, the trace among them, ends at equal ln f by the reference equation, balanced, at
// the reference's amounts.
TEST_F(ThreePhasePengRobinson, SplitNewtonConvergesItsTraceRowsWithTheFactorisedOnes) {
  const std::vector<double> z{0.3, 0.3, 0.4};
  const Labelled ref = reference(z);
  ASSERT_LT(ref.x[kAqueous][kHeavy], 1e-20) << "the decane in the water is a trace";
  for (const double traceFactor : {1.0 + 1e-7, 1.5}) {
    SCOPED_TRACE(traceFactor);
    std::array<std::array<double, 3>, 3> n{};
    for (std::size_t k = 0; k < 3; ++k) {
      for (std::size_t i = 0; i < 3; ++i) n[k][i] = ref.beta[k] * ref.x[k][i];
    }
    const auto move = [&n](std::size_t i, std::size_t from, std::size_t to, double amount) {
      n[from][i] -= amount;
      n[to][i] += amount;
    };
    move(0, kVapour, kHydrocarbon, 1e-3 * n[kVapour][0]);
    move(kWater, kAqueous, kHydrocarbon, 1e-3 * n[kAqueous][kWater]);
    move(kHeavy, kHydrocarbon, kAqueous, (traceFactor - 1.0) * n[kAqueous][kHeavy]);
    multiphase::SplitRows& rows = multiphase::splitRows();
    std::array<double, multiphase::kSplitPhases> beta{};
    for (std::size_t k = 0; k < 3; ++k) {
      beta[k] = n[k][0] + n[k][1] + n[k][2];
      for (std::size_t i = 0; i < 3; ++i) rows[k][i] = n[k][i] / beta[k];
    }
    ASSERT_TRUE(multiphase::convergeSplit(3, kT, kP, z, 3, rows, beta));
    Labelled got;
    for (std::size_t k = 0; k < 3; ++k) {
      got.beta[k] = beta[k];
      got.x[k].assign(rows[k].begin(), rows[k].begin() + 3);
      EXPECT_NEAR(got.beta[k], ref.beta[k], 1e-9) << "phase " << k;
    }
    const auto lf = lnFugacities(*eos_, got);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(beta[0] * rows[0][i] + beta[1] * rows[1][i] + beta[2] * rows[2][i], z[i], 1e-14);
      for (std::size_t k : {kHydrocarbon, kAqueous}) {
        EXPECT_NEAR(static_cast<double>(lf[k][i] - lf[kVapour][i]), 0.0, 1e-9)
            << "component " << i << " phase " << k;
      }
    }
  }
}

// The engine's own pair routine behind another address: the three-phase flashes then take it
// for a stand-in and evaluate both liquids in every pass of keepTwoLiquids.
void ownRoutineUnrecognised(std::int32_t nck, std::int32_t ncomp, std::span<const double> y,
                            std::span<const double> x, std::span<double> k, double t, double p,
                            double& zv, double& zl, std::int32_t kccall, std::int32_t kcdrv,
                            std::int32_t kcopt, std::int32_t& ierr, double fy, double fx,
                            std::span<std::int32_t> iflag, std::int32_t reserved,
                            std::int32_t& ifugst) {
  equilibrium::KCPAIR(nck, ncomp, y, x, k, t, p, zv, zl, kccall, kcdrv, kcopt, ierr, fy, fx, iflag,
                      reserved, ifugst);
}

// What keepTwoLiquids leaves: the flash's X, Y and XK and the kept two-liquid arrays.
std::vector<std::vector<double>> keptAnswer(const Flash& f) {
  const std::size_t n = f.z.size();
  const flash::LiquidLiquidArrays kept = flash::liquidLiquidArrays(n);
  std::vector<std::vector<double>> out;
  for (std::span<double> v : {f.a.X.first(n), f.a.Y.first(n), f.a.XK.first(n), kept.FWK1,
                              kept.FWK2, kept.FWG1, kept.FWG2, kept.DCOEF, kept.FWYV}) {
    out.emplace_back(v.begin(), v.end());
  }
  return out;
}

// keepTwoLiquids evaluates the two liquids once and holds their ln phi over its passes, since
// only the vapour they would form changes: the answer is the same to the last bit as when
// both liquids are evaluated in every pass, where the vapour settles (5000 kPa) and far above
// the liquids' bubble point (40,000 kPa), where it never does and the passes stop circling.
TEST_F(ThreePhasePengRobinson, HeldLiquidsGiveTheVapourOfLiquidsEvaluatedEveryPass) {
  const std::vector<double> z{0.000001, 0.5, 0.499999};
  Flash split(z, kT, kP);
  flash::FLASTP(split.a);
  ASSERT_EQ(split.a.IFFAIL, 0);
  ASSERT_GT(flash::MPFRC1(), 0.0) << "two liquids";
  const flash::LiquidLiquidArrays kept = flash::liquidLiquidArrays(z.size());
  const std::vector<double> x1(kept.FWX1.begin(), kept.FWX1.end());
  const std::vector<double> x2(kept.FWX2.begin(), kept.FWX2.end());
  const double share1 = flash::MPFRC1();
  const std::vector<double> startK{10.0, 0.01, 0.1};
  for (const double p : {kP, 40000.0}) {
    SCOPED_TRACE(p);
    const auto answer = [&](bool held) {
      std::unique_ptr<multiphase::ScopedPairKValueRoutine> stand;
      if (!held) {
        stand = std::make_unique<multiphase::ScopedPairKValueRoutine>(&ownRoutineUnrecognised);
      }
      Flash f(z, kT, p);
      const std::int64_t calls = multiphase::pairKValueCalls();
      EXPECT_TRUE(multiphase::keepTwoLiquids(f.a, x1, x2, share1, startK));
      EXPECT_GE(multiphase::pairKValueCalls() - calls, 6) << "three passes or more";
      return keptAnswer(f);
    };
    const auto held = answer(true);
    const auto everyPass = answer(false);
    ASSERT_EQ(held.size(), everyPass.size());
    for (std::size_t a = 0; a < held.size(); ++a) {
      for (std::size_t i = 0; i < z.size(); ++i) {
        EXPECT_EQ(held[a][i], everyPass[a][i]) << "array " << a << " component " << i;
      }
    }
  }
}

}  // namespace three_phase_pr_cases
}  // namespace
