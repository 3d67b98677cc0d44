// Three phases handed to the merge of a pair no lower than its mixture as a candidate
// (mergePairAboveMix with a ConvergedThree) instead of being written into the answer first: the
// merge judges the candidate exactly as it would judge the same phases written, and leaves a
// vapour and a liquid it keeps in the pair candidate, the answer's words untouched. On methane /
// hydrogen sulphide with the Peng-Robinson equation (k = 0.083) at 190 K, against the tests'
// own long-double equilibrium.
#include "flash/multiphase/trace_phase.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "flash/multiphase/answer_candidate.hpp"
#include "flash/multiphase/gibbs_three_phase.hpp"
#include "methane_hydrogen_sulphide_set.hpp"
#include "support/fluid_systems.hpp"
#include "support/peng_robinson_reference.hpp"

namespace {

using multiphase::ConvergedPair;
using multiphase::ConvergedThree;
using multiphase::TwoPhaseConvergence;

class CandidateThree : public multiphase_test::MethaneHydrogenSulphideSet {};

using Answer = multiphase_test::BinaryAnswer;

using Written = multiphase_test::WrittenAnswer;

// The feed 0.5 / 0.5 at 2000 kPa splits into a methane-rich vapour and a hydrogen
// sulphide-rich liquid; the candidate holds them beside a copy of the liquid moved by 0.002 (a
// pair no lower than its mixture), the copy taking 0.4 of the liquid's amount. The merge keeps
// the vapour and the liquid in the pair candidate.
TEST_F(CandidateThree, IsJudgedAsTheSamePhasesWrittenAndItsPairIsLeftUnwritten) {
  constexpr double kPressure = 2000.0;  // kPa
  const fluid_systems::FluidSystem& s = fluid_systems::methaneHydrogenSulphide();
  const auto eos = multiphase_test::referenceEquation(s.components, s.kij, kT, kPressure);
  const pr_reference::Phases eq = pr_reference::equilibrium(*eos, {0.5L, 0.5L});
  ASSERT_EQ(eq.beta.size(), 2u);
  const std::size_t r = eq.x[0][0] < eq.x[1][0] ? 0 : 1;  // the liquid, poorer in methane
  const auto three = std::make_unique<ConvergedThree>();
  for (std::size_t i = 0; i < 2; ++i) {
    three->x[0][i] = static_cast<double>(eq.x[r][i]);
    three->x[1][i] = static_cast<double>(eq.x[1 - r][i]);
  }
  three->x[2][0] = three->x[0][0] + 0.002;
  three->x[2][1] = 1.0 - three->x[2][0];
  const double liquid = static_cast<double>(eq.beta[r]);
  three->amounts = {0.6 * liquid, static_cast<double>(eq.beta[1 - r]), 0.4 * liquid};
  three->held = true;

  // The same phases written into an answer first, then merged there.
  Answer written(kT, kPressure);
  multiphase::putConvergedThree(written.a, *three);
  ASSERT_EQ(multiphase::mergePairAboveMix(written.a), TwoPhaseConvergence::Converged);
  const Written fromWords(written);
  EXPECT_EQ(fromWords.mpfrc1, -1.0);

  // The candidate merged beside an answer that holds one liquid, no split: nothing written.
  Answer candidate(kT, kPressure);
  flash::MPFRC1() = 0.25;
  flash::MPFRC2() = 0.75;
  const Written before(candidate);
  const auto pair = std::make_unique<ConvergedPair>();
  ASSERT_EQ(multiphase::mergePairAboveMix(candidate.a, three.get(), pair.get()),
            TwoPhaseConvergence::Converged);
  ASSERT_TRUE(pair->held);
  EXPECT_TRUE(Written(candidate) == before);
  EXPECT_TRUE(pair->clearsShares);

  // The pair once written is the answer the merge wrote from the words, to the bit.
  multiphase::putConvergedPair(candidate.a, *pair);
  const Written fromPair(candidate);
  EXPECT_EQ(fromPair.x, fromWords.x);
  EXPECT_EQ(fromPair.y, fromWords.y);
  EXPECT_EQ(fromPair.k, fromWords.k);
  EXPECT_EQ(fromPair.fvapor, fromWords.fvapor);
  EXPECT_EQ(fromPair.fliqhc, fromWords.fliqhc);
  EXPECT_EQ(fromPair.mpfrc1, -1.0);
  EXPECT_EQ(fromPair.mpfrc2, -1.0);
  // And it is the equilibrium, within the minimisation's convergence.
  EXPECT_NEAR(fromPair.y[0], static_cast<double>(eq.x[1 - r][0]), 1e-6);
  EXPECT_NEAR(fromPair.x[0], static_cast<double>(eq.x[r][0]), 1e-6);
  EXPECT_NEAR(fromPair.fvapor, static_cast<double>(eq.beta[1 - r]), 1e-6);
}

}  // namespace
