// A converged vapour and liquid handed from the exit's convergence to its split's Gibbs test
// as a candidate (unsplitAboveFeed with a ConvergedPair): the test judges the candidate, not
// the words the answer still holds, and writes the answer only where it puts the candidate's
// feed as one phase; and a tiny split, whose converged phases lie barely below the feed, taken
// converged by the exit. On methane / hydrogen sulphide with the Peng-Robinson equation
// (k = 0.083) at 190 K and 4053 kPa, against the tests' own long-double equilibrium.
#include "flash/multiphase/split_above_feed.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "flash/multiphase/router_check.hpp"

#include "flash_support.hpp"
#include "methane_hydrogen_sulphide_set.hpp"
#include "support/fluid_systems.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/test_support.hpp"

namespace {

using multiphase::ConvergedPair;
using multiphase::TwoPhaseConvergence;
using pr_reference::Real;

// The answer's own words: a liquid X, a vapour Y (share V), K-values XK, over two components.
struct Words {
  std::vector<double> z, x, y, k;
  double v = 0.0;
};

class CandidatePair : public multiphase_test::MethaneHydrogenSulphideSet {
 protected:
  // The answer of words W at the fixture's state as the exit reads it: the flash's arrays on W,
  // its shares the vapour's V and the liquid's rest, the multiphase fractions cleared.
  struct BoundAnswer {
    flash::SplitState state;
    flash::IsothermalFlash a;
    explicit BoundAnswer(Words& w) {
      state.T = kT;
      state.P = kP;
      state.FVAPOR = w.v;
      state.FLIQHC = state.FTOTLQ = 1.0 - w.v;
      a.NCOMP = a.NC = 2;
      a.Z = w.z;
      a.X = w.x;
      a.Y = w.y;
      a.XK = w.k;
      a.state = &state;
      flash::MPFRC1() = -1.0;
      flash::MPFRC2() = -1.0;
    }
    BoundAnswer(const BoundAnswer&) = delete;
    BoundAnswer& operator=(const BoundAnswer&) = delete;
  };
};

// Each case: the answer's words judged alone would give the other verdict than the candidate.
// A stable feed beyond the methane-rich liquid, its words one phase (no split to test), with a
// candidate of two phases 0.005 either side of it: the candidate lies above the feed and the
// answer is put as the feed alone. The feed 0.5 / 0.5 between the two liquids, its words a
// "split" into two copies of the feed (one phase), with the reference's tie line as the
// candidate: the candidate lies below the feed and stands, the answer not yet written.
TEST_F(CandidatePair, IsJudgedInPlaceOfTheAnswersWordsAndWrittenOnlyWhereItIsUnsplit) {
  // The reference's two liquids, from the feed (0.7, 0.3) as the other split tests take them:
  // a binary at fixed T and P has one pair for every feed between them.
  const pr_reference::Phases tie = pr_reference::equilibrium(*eos_, {0.7L, 0.3L});
  ASSERT_EQ(tie.beta.size(), 2u);
  const std::size_t m = tie.x[0][0] > tie.x[1][0] ? 0 : 1;  // the methane-rich liquid
  const std::array<double, 2> methaneRich{static_cast<double>(tie.x[m][0]),
                                          static_cast<double>(tie.x[m][1])};
  const std::array<double, 2> sulphideRich{static_cast<double>(tie.x[1 - m][0]),
                                           static_cast<double>(tie.x[1 - m][1])};
  Real tm = -1.0L;
  const pr_reference::Phases beyond = pr_reference::equilibrium(*eos_, {0.99L, 0.01L}, &tm);
  ASSERT_EQ(beyond.beta.size(), 1u) << "the feed beyond the methane-rich liquid is one phase";
  ASSERT_GE(tm, -1e-12L);

  struct Case {
    const char* name;
    Words words;
    std::array<double, 2> x, y;
    double frac;
    TwoPhaseConvergence expected;
  };
  const double lever = (0.5 - sulphideRich[0]) / (methaneRich[0] - sulphideRich[0]);
  const std::vector<Case> cases{
      {"stable feed, candidate around it",
       {{0.99, 0.01}, {0.99, 0.01}, {0.99, 0.01}, {1.0, 1.0}, 0.0},
       {0.985, 0.015},
       {0.995, 0.005},
       0.5,
       TwoPhaseConvergence::Converged},
      {"feed between the liquids, candidate the tie line",
       {{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {1.0, 1.0}, 0.5},
       sulphideRich,
       methaneRich,
       lever,
       TwoPhaseConvergence::Unchanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Words w = c.words;
    BoundAnswer bound(w);
    flash::IsothermalFlash& a = bound.a;
    flash::SplitState& state = bound.state;
    const auto pair = std::make_unique<ConvergedPair>();
    std::copy(c.x.begin(), c.x.end(), pair->x.begin());
    std::copy(c.y.begin(), c.y.end(), pair->y.begin());
    pair->frac = c.frac;
    pair->held = true;

    EXPECT_EQ(multiphase::unsplitAboveFeed(a, *pair), c.expected);
    if (c.expected == TwoPhaseConvergence::Unchanged) {
      // The candidate stands; the answer's words are the caller's to write with it.
      EXPECT_EQ(w.x, c.words.x);
      EXPECT_EQ(w.y, c.words.y);
      EXPECT_EQ(w.k, c.words.k);
      EXPECT_EQ(state.FVAPOR, c.words.v);
      continue;
    }
    // Put as the feed alone, in the words of the candidate's larger phase (the liquid at a
    // share of 0.5), the other phase of the candidate its incipient phase.
    EXPECT_EQ(state.FVAPOR, 0.0);
    EXPECT_EQ(state.FLIQHC, 1.0);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_NEAR(w.x[i], c.words.z[i], 1e-15);
      EXPECT_NEAR(w.k[i], c.y[i] / c.x[i], 1e-12);
    }
  }
}

// A tiny split, its phases a little apart in ln f as a flash's own stop leaves them: the feed
// on the reference's tie line with either liquid at a share of 1e-2 down to 3e-7, the answer
// that tie line with the smaller phase's methane moved by 1e-7 (ln f 1e-7 apart). From a share
// of some 1e-5 down, the converged split lies below the feed by less than 1e-10 RT a mole; the
// exit counted it no split and let the answer's own phases stand, unconverged. The exit writes
// the equilibrium: the phases of the tie line with their shares, ln f equal within 1e-10.
TEST_F(CandidatePair, ATinySplitIsWrittenConverged) {
  const pr_reference::Phases tie = pr_reference::equilibrium(*eos_, {0.7L, 0.3L});
  ASSERT_EQ(tie.beta.size(), 2u);
  const std::size_t m = tie.x[0][0] > tie.x[1][0] ? 0 : 1;  // the methane-rich liquid
  const std::array<std::array<double, 2>, 2> liquids{
      std::array<double, 2>{static_cast<double>(tie.x[m][0]), static_cast<double>(tie.x[m][1])},
      std::array<double, 2>{static_cast<double>(tie.x[1 - m][0]),
                            static_cast<double>(tie.x[1 - m][1])}};
  for (const std::size_t small : {0u, 1u}) {
    for (const double share : {1e-2, 1e-4, 1e-5, 3e-6, 1e-6, 3e-7}) {
      SCOPED_TRACE(testing::Message() << (small == 0 ? "methane" : "hydrogen sulphide")
                                      << "-rich liquid of share " << share);
      const std::array<double, 2>& minor = liquids[small];
      const std::array<double, 2>& major = liquids[1 - small];
      const double z0 = major[0] + share * (minor[0] - major[0]);
      // The small phase in the vapour's words, its share FVAPOR.
      Words w{{z0, 1.0 - z0}, {major[0], major[1]}, {minor[0] * (1.0 + 1e-7), 0.0}, {}, share};
      w.y[1] = 1.0 - w.y[0];
      w.k = {w.y[0] / w.x[0], w.y[1] / w.x[1]};
      BoundAnswer bound(w);
      flash::IsothermalFlash& a = bound.a;
      flash::SplitState& state = bound.state;
      EXPECT_EQ(multiphase::routerSplitCheck(a, flash::SplitCheckMode::Settle),
                flash::SplitVerdict::Settled);
      EXPECT_NEAR(state.FVAPOR, share, 1e-12);
      for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(w.y[i], minor[i], 1e-9) << i;
        EXPECT_NEAR(w.x[i], major[i], 1e-9) << i;
      }
      // ln f of the phases as written, by the tests' own equation.
      const std::vector<Real> x(w.x.begin(), w.x.end()), y(w.y.begin(), w.y.end());
      const std::vector<Real> px = eos_->lnPhi(x), py = eos_->lnPhi(y);
      for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_LE(std::fabs(static_cast<double>(std::log(y[i] / x[i]) + py[i] - px[i])), 1e-10)
            << i;
      }
    }
  }
}

}  // namespace
