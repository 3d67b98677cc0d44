// A refuted answer settled into a candidate: the settling leaves the flash's words as they
// were, and the candidate, written once where it is adopted, is the equilibrium and the very
// words the router's own verdict writes. On methane / hydrogen sulphide with the Peng-Robinson
// equation (k = 0.083) at 190 K and 4053 kPa, a hydrogen sulphide-rich liquid beside a
// methane-rich one, against the tests' own long-double equilibrium.
#include "flash/multiphase/answer_candidate.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "flash/multiphase/answer_check.hpp"
#include "flash/multiphase/slots.hpp"
#include "flash/multiphase/router_check.hpp"
#include "methane_hydrogen_sulphide_set.hpp"
#include "support/peng_robinson_reference.hpp"

namespace {

using multiphase::AnswerCandidate;
using multiphase::AnswerPhase;

class SettledCandidate : public multiphase_test::MethaneHydrogenSulphideSet {};

using Answer = multiphase_test::BinaryAnswer;

using Written = multiphase_test::WrittenAnswer;

TEST_F(SettledCandidate, LeavesTheAnswerUnwrittenUntilItIsAdopted) {
  const pr_reference::Phases eq = pr_reference::equilibrium(*eos_, {0.5L, 0.5L});
  ASSERT_EQ(eq.beta.size(), 2u);

  // The feed as one liquid, refuted by the check.
  Answer settled(kT, kP);
  flash::MPFRC1() = -1.0;
  flash::MPFRC2() = -1.0;
  const Written before(settled);
  const std::array<AnswerPhase, 1> whole{
      AnswerPhase{std::span<const double>(settled.z.data(), 2), 1.0}};
  const auto c =
      std::make_unique<multiphase::AnswerCheck>(multiphase::checkAnswer(2, kT, kP, whole));
  ASSERT_EQ(c->verdict, multiphase::AnswerVerdict::Unstable);

  // Settled into the candidate: two liquids held, the answer's words untouched.
  const auto out = std::make_unique<AnswerCandidate>();
  ASSERT_EQ(multiphase::settleRefutedPhases(settled.a, *out, whole, *c),
            flash::SplitVerdict::Settled);
  ASSERT_TRUE(out->held());
  EXPECT_TRUE(out->pair.twoLiquids);
  EXPECT_TRUE(Written(settled) == before);

  // Written once: the two liquids of the equilibrium (liquid 1 the richer in either component,
  // whichever the set's order puts first), each with its share of the feed.
  ASSERT_TRUE(multiphase::putCandidate(settled.a, *out));
  const Written adopted(settled);
  EXPECT_EQ(adopted.fvapor, 0.0);
  EXPECT_NEAR(adopted.mpfrc1 + adopted.mpfrc2, 1.0, 1e-15);
  const std::size_t first = std::abs(adopted.fwx1[0] - static_cast<double>(eq.x[0][0])) <
                                    std::abs(adopted.fwx1[0] - static_cast<double>(eq.x[1][0]))
                                ? 0
                                : 1;
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(adopted.fwx1[i], static_cast<double>(eq.x[first][i]), 1e-6) << i;
    EXPECT_NEAR(adopted.fwx2[i], static_cast<double>(eq.x[1 - first][i]), 1e-6) << i;
  }
  EXPECT_NEAR(adopted.mpfrc1, static_cast<double>(eq.beta[first]), 1e-6);

  // The router's verdict on the same refuted answer adopts the same candidate: the same words,
  // to the bit.
  Answer judged(kT, kP);
  flash::MPFRC1() = -1.0;
  flash::MPFRC2() = -1.0;
  ASSERT_EQ(multiphase::routerSplitCheck(judged.a, flash::SplitCheckMode::Settle),
            flash::SplitVerdict::Settled);
  EXPECT_TRUE(Written(judged) == adopted);
}

// Where the check finds a second liquid the set cannot represent (the same pair without
// liquid-liquid K-values), the verdict refuses the answer and writes nothing: not the settled
// split it found, not the phases it judged. Through the router, every checked route refuses the
// state (-110 through VFLASH) and gives the caller every word it wrote back as on entry: the
// split state, X, Y, XK, the K-value options, the liquid shares and the kept liquids.
TEST_F(SettledCandidate, ARefusedAnswerLeavesTheCallersWordsAsOnEntry) {
  multiphase::installSlots();
  flash_test::useSet(2);
  Answer refused(kT, kP);
  const Written before(refused);
  EXPECT_EQ(multiphase::routerSplitCheck(refused.a, flash::SplitCheckMode::Settle),
            flash::SplitVerdict::SecondLiquid);
  EXPECT_TRUE(Written(refused) == before);

  // The caller's words, none of them an answer's, and the kept liquids of an earlier split.
  const flash::LiquidLiquidArrays kept = flash::liquidLiquidArrays(2);
  for (const std::int32_t route : {2, -1, 3, 1000}) {
    SCOPED_TRACE(testing::Message() << "switch 41 = " << route);
    flash_test::setSwitch(41, route);
    flash::clearRouterRefusal();
    flash_test::Flash f({0.5, 0.5}, kT, kP);
    f.x = {0.9, 0.1};
    f.y = {0.2, 0.8};
    f.k = {0.25, 8.0};
    f.state.GFLSH = 0.125;
    f.state.FVAPOR = 0.375;
    f.state.FLIQHC = f.state.FTOTLQ = 0.625;
    f.a.KXOPT = 2;
    f.a.KXFLAG = 3;
    f.a.INITFL = 1;
    kept.FWX1[0] = 0.7;
    kept.FWX1[1] = 0.3;
    kept.FWX2[0] = 0.4;
    kept.FWX2[1] = 0.6;
    flash::MPFRC1() = 0.25;
    flash::MPFRC2() = 0.75;
    const std::vector<double> x = f.x, y = f.y, k = f.k, fwx1(kept.FWX1.begin(), kept.FWX1.end()),
                              fwx2(kept.FWX2.begin(), kept.FWX2.end());
    const flash::SplitState entry = f.state;
    flash::FLASTP(f.a);
    ASSERT_EQ(f.a.IFFAIL, 1);
    EXPECT_EQ(flash::lastRouterRefusal(), flash::RouterRefusal::SecondLiquid);
    EXPECT_EQ(f.x, x);
    EXPECT_EQ(f.y, y);
    EXPECT_EQ(f.k, k);
    EXPECT_EQ(std::vector<double>(kept.FWX1.begin(), kept.FWX1.end()), fwx1);
    EXPECT_EQ(std::vector<double>(kept.FWX2.begin(), kept.FWX2.end()), fwx2);
    EXPECT_EQ(flash::MPFRC1(), 0.25);
    EXPECT_EQ(flash::MPFRC2(), 0.75);
    const flash::SplitState& left = f.state;
    EXPECT_EQ((std::array{left.T, left.P, left.GFLSH, left.FTOTLQ, left.FLIQHC, left.FWATER,
                          left.FVAPOR}),
              (std::array{entry.T, entry.P, entry.GFLSH, entry.FTOTLQ, entry.FLIQHC,
                          entry.FWATER, entry.FVAPOR}));
    EXPECT_EQ(f.a.KXOPT, 2);
    EXPECT_EQ(f.a.KXFLAG, 3);
    EXPECT_EQ(f.a.INITFL, 1);
  }
  flash_test::setSwitch(41, 0);
}

// A candidate is converged before it is written, whatever step left it: the feed split from a
// check's trial stops where its minimisation does, 1e-7 apart in ln f. The two liquids of the
// equilibrium, one phase's first mole fraction moved so that ln f lie 1e-7 apart either way,
// converge onto one split (an adopted candidate would keep the two 1e-7 apart in its
// amounts), within 1e-6 of the tests' own equilibrium; a pair in which a phase lacks a
// component of the feed cannot be converged and is not to be written.
TEST_F(SettledCandidate, IsConvergedBeforeItIsWritten) {
  const pr_reference::Phases eq = pr_reference::equilibrium(*eos_, {0.5L, 0.5L});
  ASSERT_EQ(eq.beta.size(), 2u);
  Answer answer(kT, kP);
  const auto candidate = [&eq](double moved) {
    auto c = std::make_unique<AnswerCandidate>();
    for (std::size_t i = 0; i < 2; ++i) {
      c->pair.x[i] = static_cast<double>(eq.x[0][i]);
      c->pair.y[i] = static_cast<double>(eq.x[1][i]);
    }
    c->pair.y[0] *= 1.0 + moved;
    c->pair.y[1] = 1.0 - c->pair.y[0];
    c->pair.frac = static_cast<double>(eq.beta[1]);
    c->pair.held = true;
    return c;
  };
  std::array<std::unique_ptr<AnswerCandidate>, 2> converged{candidate(1e-7), candidate(-1e-7)};
  for (const auto& c : converged) {
    ASSERT_TRUE(multiphase::convergeCandidate(answer.a, answer.z, *c));
    ASSERT_TRUE(c->pair.held);
    EXPECT_NEAR(c->pair.frac, static_cast<double>(eq.beta[1]), 1e-6);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_NEAR(c->pair.x[i], static_cast<double>(eq.x[0][i]), 1e-6) << i;
      EXPECT_NEAR(c->pair.y[i], static_cast<double>(eq.x[1][i]), 1e-6) << i;
    }
  }
  EXPECT_NEAR(converged[0]->pair.frac, converged[1]->pair.frac, 1e-9);
  EXPECT_NEAR(converged[0]->pair.y[0], converged[1]->pair.y[0], 1e-9);
  EXPECT_NEAR(converged[0]->pair.x[0], converged[1]->pair.x[0], 1e-9);

  const std::unique_ptr<AnswerCandidate> lacking = candidate(0.0);
  lacking->pair.y = {1.0, 0.0};
  EXPECT_FALSE(multiphase::convergeCandidate(answer.a, answer.z, *lacking));
}

}  // namespace
