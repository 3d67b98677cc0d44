// An answer its flash checked, rid of phases that are one phase at the exit (the check's Merge
// mode): the merged phases go on to the convergence as a candidate and the answer is written
// once, as converged and judged, with no word of the flash's phases left beside it; an answer
// without such phases is neither judged nor written. On methane / hydrogen sulphide with the
// Peng-Robinson equation at 190 K (a vapour and a liquid at 2000 kPa, two liquids at
// 8000 kPa), against the tests' own long-double equilibrium.
#include "flash/multiphase/copied_phases.hpp"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "flash/multiphase/answer_candidate.hpp"
#include "flash/multiphase/gibbs_three_phase.hpp"
#include "flash/multiphase/router_check.hpp"
#include "methane_hydrogen_sulphide_set.hpp"
#include "support/fluid_systems.hpp"
#include "support/peng_robinson_reference.hpp"

namespace {

using multiphase::ConvergedThree;

class MergedCandidate : public multiphase_test::MethaneHydrogenSulphideSet {};

using Answer = multiphase_test::BinaryAnswer;

// Every word of an answer the exit may write, to compare two answers whole.
std::vector<double> words(const Answer& w) {
  std::vector<double> out{w.state.FVAPOR, w.state.FLIQHC,  w.state.FTOTLQ,
                          w.state.FWATER, flash::MPFRC1(), flash::MPFRC2()};
  const flash::LiquidLiquidArrays kept = flash::liquidLiquidArrays(2);
  for (const auto* v : {&w.x, &w.y, &w.k}) out.insert(out.end(), v->begin(), v->end());
  out.insert(out.end(), kept.FWX1.begin(), kept.FWX1.end());
  out.insert(out.end(), kept.FWX2.begin(), kept.FWX2.end());
  return out;
}

// The long-double equilibrium of the feed 0.5 / 0.5 at T and P, its phases ordered poorer in
// methane first.
pr_reference::Phases equilibriumAt(double t, double p) {
  const fluid_systems::FluidSystem& s = fluid_systems::methaneHydrogenSulphide();
  const auto eos = multiphase_test::referenceEquation(s.components, s.kij, t, p);
  pr_reference::Phases eq = pr_reference::equilibrium(*eos, {0.5L, 0.5L});
  if (eq.beta.size() == 2 && eq.x[0][0] > eq.x[1][0]) {
    std::swap(eq.x[0], eq.x[1]);
    std::swap(eq.beta[0], eq.beta[1]);
  }
  return eq;
}

double at(const pr_reference::Phases& eq, std::size_t phase, std::size_t i) {
  return static_cast<double>(eq.x[phase][i]);
}

// Three phases: a split of the feed with one phase written twice (a copy moved a little, or a
// phase of no amount), merged into the two phases of the equilibrium and written once: a
// vapour and a liquid with no liquid split left marked (MPFRC -1), or two liquids with no
// vapour left. The merged phases are no longer at equilibrium where the copy was moved: the
// candidate is converged before it is written.
TEST_F(MergedCandidate, IsWrittenOnceAsTheConvergedSplit) {
  struct Case {
    std::string label;
    double p;            // kPa
    bool twoLiquids;     // the equilibrium's phases are two liquids
    double copyShift;    // the copy's methane fraction less its twin's
    double vapourShare;  // the written vapour's share (1e-12: a phase of no amount)
  };
  const std::vector<Case> cases{
      {"the liquid and a copy of it beside the vapour", 2000.0, false, 5.0e-4, 0.0},
      {"two liquids beside a vapour of no amount", 8000.0, true, 0.0, 1.0e-12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const pr_reference::Phases eq = equilibriumAt(kT, c.p);
    ASSERT_EQ(eq.beta.size(), 2u);
    const double lean = static_cast<double>(eq.beta[0]), rich = static_cast<double>(eq.beta[1]);
    const auto three = std::make_unique<ConvergedThree>();
    if (c.twoLiquids) {
      // Vapour: a phase of no amount, unlike either liquid; liquids 1 and 2 the equilibrium's.
      three->x[0] = {0.99, 0.01};
      for (std::size_t i = 0; i < 2; ++i) {
        three->x[1][i] = at(eq, 1, i);
        three->x[2][i] = at(eq, 0, i);
      }
      three->amounts = {c.vapourShare, rich, lean};
    } else {
      // Vapour the methane-rich phase; the liquid split 0.6 / 0.4 between it and its copy.
      for (std::size_t i = 0; i < 2; ++i) {
        three->x[0][i] = at(eq, 1, i);
        three->x[1][i] = at(eq, 0, i);
      }
      three->x[2][0] = three->x[1][0] + c.copyShift;
      three->x[2][1] = 1.0 - three->x[2][0];
      three->amounts = {rich, 0.6 * lean, 0.4 * lean};
    }
    three->held = true;
    Answer w(kT, c.p);
    multiphase::putConvergedThree(w.a, *three);

    EXPECT_EQ(multiphase::routerSplitCheck(w.a, flash::SplitCheckMode::Merge),
              flash::SplitVerdict::Settled);
    const flash::LiquidLiquidArrays kept = flash::liquidLiquidArrays(2);
    if (c.twoLiquids) {
      EXPECT_EQ(w.state.FVAPOR, 0.0);
      // Liquid 1 the richer in hydrogen sulphide, whose fractions differ the most in ratio.
      EXPECT_NEAR(flash::MPFRC1(), lean, 1e-6);
      EXPECT_NEAR(flash::MPFRC2(), rich, 1e-6);
      EXPECT_NEAR(kept.FWX1[0], at(eq, 0, 0), 1e-6);
      EXPECT_NEAR(kept.FWX2[0], at(eq, 1, 0), 1e-6);
    } else {
      EXPECT_EQ(flash::MPFRC1(), -1.0);
      EXPECT_EQ(flash::MPFRC2(), -1.0);
      EXPECT_NEAR(w.state.FVAPOR, rich, 1e-6);
      EXPECT_NEAR(w.state.FLIQHC, lean, 1e-6);
      EXPECT_NEAR(w.y[0], at(eq, 1, 0), 1e-6);
      EXPECT_NEAR(w.x[0], at(eq, 0, 0), 1e-6);
    }
  }
}

// A split with no phase twice, its flash's check standing: the merge neither judges it nor
// writes a word of it, whether or not its phases are converged.
TEST_F(MergedCandidate, AnAnswerWithoutCopiesIsLeftAsItsFlashGaveIt) {
  constexpr double kVapourLiquid = 2000.0;  // kPa
  const pr_reference::Phases eq = equilibriumAt(kT, kVapourLiquid);
  ASSERT_EQ(eq.beta.size(), 2u);
  for (const double moved : {0.0, 1.0e-3}) {
    SCOPED_TRACE(moved);
    Answer w(kT, kVapourLiquid);
    for (std::size_t i = 0; i < 2; ++i) {
      w.x[i] = at(eq, 0, i);
      w.y[i] = at(eq, 1, i);
      w.k[i] = w.y[i] / w.x[i];
    }
    w.x[0] += moved;
    w.x[1] -= moved;
    w.state.FVAPOR = static_cast<double>(eq.beta[1]);
    w.state.FLIQHC = w.state.FTOTLQ = 1.0 - w.state.FVAPOR;
    flash::MPFRC1() = -1.0;
    flash::MPFRC2() = -1.0;
    const std::vector<double> before = words(w);
    EXPECT_EQ(multiphase::routerSplitCheck(w.a, flash::SplitCheckMode::Merge),
              flash::SplitVerdict::Stable);
    EXPECT_EQ(words(w), before);
  }
}

}  // namespace
