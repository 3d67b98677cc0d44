// The name of a single phase (VFLASH type 1): one fluid, all vapour or all liquid, gets one
// name on every checked route, by one rule the test applies with its own equation: where the
// cubic has two real roots, the root of least Gibbs energy; where it has one, the phase
// identification parameter PI (vapour-like below 1) on the dense side of the equation's
// critical volume, the vapour beyond it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "outside_feeds.hpp"
#include "routed_problem.hpp"
#include "search_systems.hpp"
#include "support/fluid_systems.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace single_phase_names {

using fixtures::CubicForm;
using search_systems::kCheckedRoutes;
using search_systems::Route;
using search_systems::SearchSystem;

const SearchSystem kAcidGas = search_systems::searchSystem(fluid_systems::acidGas());
const SearchSystem kMethaneButaneDecane =
    search_systems::searchSystem(fluid_systems::methaneButaneDecane());
const SearchSystem kHeavyOil = search_systems::searchSystem(outside_feeds::heavyOilNitrogen());
const SearchSystem kMethaneHexaneWater =
    search_systems::searchSystem(fluid_systems::methaneHexaneWater());

// A line of states at the temperature T (K), the pressure from LO to HI (kPa) in STEPs.
struct Line {
  const SearchSystem* system;
  CubicForm form;
  std::vector<double> z;
  double t, lo, hi, step;
};

std::string describe(const Line& l, bool liquidLiquid, Route r, double p) {
  return std::string(l.system->name) + (l.form == CubicForm::PengRobinson ? " PR" : " SRK") +
         " z0 " + std::to_string(l.z.front()) + (liquidLiquid ? " with" : " without") +
         " liquid-liquid K-values, T " +
         std::to_string(l.t) + " K, P " + std::to_string(p) + " kPa; 41 = " +
         std::to_string(r.switch41) + ", 45 = " + std::to_string(r.switch45);
}

// Which words the single phase of answer C is in: 'V', 'L', or '?' where it is not one phase.
char wordOf(const exports_test::VflashCall& c) {
  if (c.fv == 1.0 && c.fl == 0.0 && c.fw == 0.0) return 'V';
  if (c.fl == 1.0 && c.fv == 0.0 && c.fw == 0.0) return 'L';
  return '?';
}

// The single phase of each state of a line, on every checked route: the supercritical fluid of
// methane / carbon dioxide / hydrogen sulphide at 220 K was all vapour on 41 = 2 and -1 and all
// liquid on 41 = 3, 1000 and switch 45 at 7000-11,000 kPa (some pressures all liquid on every
// route); the liquid of methane / n-butane / n-decane (Soave) above its bubble point was "V 1"
// under switch 45 at 450 K and at 400 K up to 14,000 kPa, and a vapour on 41 = 2 and -1 at
// pressures between liquids (16,000, 17,000, 19,000 kPa ...). Each state now has one name on
// every route, the rule's by the tests' equation, and along a line no vapour lies above a
// liquid in pressure. Each answer is the equation's equilibrium. The heavy oil with nitrogen
// at 60,000 kPa (PI near 5, V some 1.3 b) was a vapour on 41 = 2 and -1 (and switch 45 for the
// nitrogen-rich feed) and a liquid elsewhere: the cubic's coefficients showed three real roots,
// two of them below the covolume, so the rule gave no name and each flash's own stood. The
// acid gas at 300 K and 16,000 kPa (PI 1.14, V 4.2 b) was a liquid above a line of vapours,
// and methane / n-hexane / water at 556 K and 20,000 kPa (PI 1.22, V 4.0 b), its water just
// dissolved, a liquid where beside the water it had been the vapour.
TEST(SinglePhaseNames, OneNamePerStateOnEveryRoute) {
  testing_support::StopThrows stop;
  const CubicForm pr = CubicForm::PengRobinson, srk = CubicForm::SoaveRedlichKwong;
  const std::vector<double> acid{0.824, 0.077, 0.099}, decane{0.375, 0.5, 0.125};
  const std::vector<double> oil{0.02, 0.6, 0.08, 0.14, 0.1, 0.06};
  const std::vector<double> nitrogenOil{0.35, 0.2, 0.05, 0.17, 0.13, 0.1};
  const std::vector<Line> lines{
      {&kAcidGas, pr, acid, 220.0, 7000.0, 12000.0, 500.0},
      {&kAcidGas, pr, acid, 300.0, 6000.0, 16000.0, 2000.0},
      {&kMethaneButaneDecane, srk, decane, 400.0, 12000.0, 25000.0, 1000.0},
      {&kMethaneButaneDecane, srk, decane, 450.0, 11530.0, 25030.0, 1500.0},
      {&kHeavyOil, pr, oil, 550.0, 60000.0, 60000.0, 1000.0},
      {&kHeavyOil, pr, oil, 600.0, 60000.0, 60000.0, 1000.0},
      {&kHeavyOil, pr, nitrogenOil, 550.0, 60000.0, 60000.0, 1000.0},
      {&kHeavyOil, pr, nitrogenOil, 600.0, 60000.0, 60000.0, 1000.0},
      {&kMethaneHexaneWater, pr, {0.3, 0.3, 0.4}, 556.0, 20000.0, 20000.0, 1000.0},
  };
  std::size_t vapours = 0, liquids = 0;
  for (const Line& l : lines) {
    const std::vector<pr_reference::Real> feed(l.z.begin(), l.z.end());
    for (const bool liquidLiquid : {true, false}) {
      for (const Route r : kCheckedRoutes) {
        testing_support::TempDir dir;
        ASSERT_TRUE(search_systems::openedSearchProblem(dir, *l.system, l.form, liquidLiquid, r,
                                                        l.t, l.lo, l.z));
        bool liquidBelow = false;
        for (double p = l.lo; p <= l.hi + 1e-9 * l.hi; p += l.step) {
          SCOPED_TRACE(describe(l, liquidLiquid, r, p));
          const pr_reference::Cubic eos = search_systems::equationOf(*l.system, l.form, l.t, p);
          ASSERT_EQ(pr_reference::equilibrium(eos, feed).beta.size(), 1U) << "not one phase";
          const exports_test::VflashCall c = exports_test::vflash(1, l.t, p, l.z);
          ASSERT_EQ(c.ierr, 0);
          const std::vector<phase_judge::Phase> phases = mixture_maps::answerPhases(c);
          EXPECT_EQ(phase_judge::judge(eos, feed, phases).faults(1e-6L), "")
              << phase_judge::describe(phases);
          const bool vapour = mixture_maps::vapourByTheRule(eos, feed);
          (vapour ? vapours : liquids) += 1;
          EXPECT_EQ(wordOf(c), vapour ? 'V' : 'L') << phase_judge::describe(phases);
          EXPECT_FALSE(liquidBelow && wordOf(c) == 'V') << "a vapour above a liquid";
          liquidBelow = liquidBelow || wordOf(c) == 'L';
        }
        PACLOS();
      }
    }
  }
  // The lines hold both names.
  EXPECT_GT(vapours, 0U);
  EXPECT_GT(liquids, 0U);
}

}  // namespace single_phase_names
}  // namespace
