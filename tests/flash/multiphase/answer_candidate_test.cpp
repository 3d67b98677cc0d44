// A refuted answer settled into a candidate: the settling leaves the flash's words as they
// were, and the candidate, written once where it is adopted, is the equilibrium and the very
// words the router's own verdict writes. On methane / hydrogen sulphide with the Peng-Robinson
// equation (k = 0.083) at 190 K and 4053 kPa, a hydrogen sulphide-rich liquid beside a
// methane-rich one, against the tests' own long-double equilibrium.
#include "flash/multiphase/answer_candidate.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <span>
#include <vector>

#include "flash/multiphase/answer_check.hpp"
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

}  // namespace
