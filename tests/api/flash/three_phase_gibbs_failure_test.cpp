// States of three phases where the Gibbs flash fails to converge and the flash must still find
// the stable split: a nitrogen-rich lean gas with a little n-octane that holds a vapour and two
// liquids at 180 K, and a carbon-dioxide flood's fluid at 380 K whose hydrocarbon pair closes
// near 17,448 kPa beside its water; and, on the Gibbs route alone, an acid gas with a trace of
// water just below where its aqueous liquid forms. Through VFLASH on every checked route (or
// those a test names), each answer is held to the exact split of the tests' own long-double
// equation (exact_split.hpp): status 0 with every phase amount within 1e-6 and each phase
// returned once, the same phase under the same words on every route; a set without
// liquid-liquid K-values may refuse a second liquid (-110) with its line where a state holds
// one, but never answer another split.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <string>
#include <tuple>
#include <vector>

#include "exact_split.hpp"
#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "outside_feeds.hpp"
#include "outside_feeds_more.hpp"
#include "routed_problem.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace three_phase_gibbs_failure_test {

using mixture_maps::MapState;
using mixture_maps::MapSystem;
using phase_judge::Real;

// The index of the phase of E nearest X in composition.
std::size_t nearestPhase(const exact_split::Split& e, const std::vector<double>& x) {
  const std::vector<Real> xr(x.begin(), x.end());
  std::size_t best = 0;
  for (std::size_t k = 1; k < e.x.size(); ++k) {
    if (exact_split::apart(xr, e.x[k]) < exact_split::apart(xr, e.x[best])) best = k;
  }
  return best;
}

// The phases of the exact split E as the judge describes them.
std::vector<phase_judge::Phase> exactPhases(const exact_split::Split& e) {
  std::vector<phase_judge::Phase> phases;
  for (std::size_t k = 0; k < e.beta.size(); ++k) phases.push_back({e.beta[k], e.x[k]});
  return phases;
}

// Each state of S on every checked route: the exact split of PHASES phases, its amounts within
// 1e-6, each phase once, the same exact phase in the vapour's, the liquid's and the water's
// words on every route that answers; a route without liquid-liquid K-values answers the same or
// refuses a second liquid with its line (unless SECOND_LIQUID_REFUSABLE is false: where no state
// holds one). Only ROUTES where given. The split is that of the state the flash met
// (vflashStateMet: T, P and the feed in single precision), started from the state as given:
// near the flood's closing pair the rounding alone moves the amounts by 2e-6.
void expectTheExactSplitOnEveryRoute(
    const MapSystem& s, std::size_t phases,
    std::span<const exports_test::NamedRoute> routes = exports_test::checkedNamedRoutes(),
    bool secondLiquidRefusable = true) {
  for (const MapState& st : s.states) {
    SCOPED_TRACE(mixture_maps::describeState(s, st));
    const pr_reference::PengRobinson given = mixture_maps::equationOf(s, st);
    const std::vector<Real> feed = exact_split::fractions({st.z.begin(), st.z.end()});
    const exact_split::Split start =
        exact_split::exactSplit(given, feed, pr_reference::equilibrium(given, feed));
    ASSERT_EQ(start.beta.size(), phases) << phase_judge::describe(exactPhases(start));
    ASSERT_LT(start.residual, 1e-13L);
    std::optional<exact_split::Split> exact;
    std::vector<std::size_t> words;  // the exact phase under each of the three words, first seen
    for (const exports_test::NamedRoute& r : routes) {
      SCOPED_TRACE(r.name);
      testing_support::TempDir dir;
      fixtures::buildProblem(
          dir.path(), exports_test::routedProblem("gibbsfail", s.components, s.kij, st.t, st.p,
                                                  st.z, {r.liquidLiquid, r.switch41, r.switch45}));
      ASSERT_EQ(exports_test::openThroughExport(dir, "gibbsfail"), 0);
      ::testing::internal::CaptureStdout();
      const exports_test::VflashCall c = exports_test::vflash(1, st.t, st.p, st.z);
      const std::string printed = ::testing::internal::GetCapturedStdout();
      PACLOS();
      if (secondLiquidRefusable && !r.liquidLiquid && c.ierr == -110) {
        EXPECT_NE(printed.find("SECOND LIQUID"), std::string::npos) << printed;
        continue;
      }
      EXPECT_EQ(c.ierr, 0) << printed << "exact " << phase_judge::describe(exactPhases(start));
      if (c.ierr != 0) continue;
      if (!exact) {
        const MapState met = mixture_maps::vflashStateMet(st, c);
        const pr_reference::PengRobinson eos = mixture_maps::equationOf(s, met);
        pr_reference::Phases from{start.beta, start.x, {}};
        exact = exact_split::exactSplit(eos, {met.z.begin(), met.z.end()}, from);
        ASSERT_EQ(exact->beta.size(), phases);
        ASSERT_LT(exact->residual, 1e-13L);
      }
      const std::vector<phase_judge::Phase> a = mixture_maps::answerPhases(c);
      EXPECT_LE(exact_split::amountsApart(a, *exact), 1e-6L)
          << "answer " << phase_judge::describe(a) << "\nexact "
          << phase_judge::describe(exactPhases(*exact));
      std::vector<std::size_t> named;
      for (const auto& [amount, x] : {std::pair{c.fv, &c.y}, {c.fl, &c.x}, {c.fw, &c.w}}) {
        named.push_back(amount > 0.0 ? nearestPhase(*exact, *x) : exact->beta.size());
      }
      if (words.empty()) words = named;
      EXPECT_EQ(named, words) << "the words hold other phases than on the first route";
    }
  }
}

}  // namespace three_phase_gibbs_failure_test

using mixture_maps::MapSystem;
using three_phase_gibbs_failure_test::expectTheExactSplitOnEveryRoute;

// The lean gas at 180 K from some 3,303 kPa, where its liquid splits in two: a methane-rich
// vapour of Z 0.63 beside a liquid and a smaller one richer in n-octane (Z 0.114 and 0.111,
// methane 0.76 and 0.78). The Gibbs flash's three-phase substitution crept there without
// settling, and every route but 41 = 1000 refused the state (-101).
TEST(ThreePhaseGibbsFailure, TheLeanGasVapourAndTwoLiquidsOnEveryRoute) {
  testing_support::StopThrows stop;
  MapSystem gas = mixture_maps::mapSystem(outside_feeds::nitrogenLeanGasOctane());
  const std::vector<double> feed{0.1, 0.83, 0.05, 0.02};
  for (const double p : {3303.7845, 3310.0, 3320.0, 3350.0}) {
    gas.states.push_back({180.0, p, feed});
  }
  expectTheExactSplitOnEveryRoute(gas, 3);
}

// The flood's fluid at 380 K: below some 17,448 kPa a carbon-dioxide-rich vapour and a liquid
// a little denser (both of Z near 0.56) beside the water; above it the pair is one phase. The
// Gibbs flash fails where the pair is about to close, and the routes refused (-101).
TEST(ThreePhaseGibbsFailure, TheFloodsClosingPairBesideWaterOnEveryRoute) {
  testing_support::StopThrows stop;
  MapSystem flood = mixture_maps::mapSystem(outside_feeds::carbonDioxideFlood());
  const std::vector<double> feed{0.76, 0.0475, 0.0475, 0.095, 0.05};
  for (const double p : {17410.0, 17425.0, 17438.72979}) flood.states.push_back({380.0, p, feed});
  expectTheExactSplitOnEveryRoute(flood, 3);
}

// The flood's pair just below where it closes beside the water, at 380 and 370 K: the
// carbon-dioxide-rich phase holds most of the pair, and the denser phase beside it (0.008 apart
// in carbon dioxide at 380 K and 17,445 kPa) lowers the Gibbs energy by some 5e-9 RT a mole of
// feed: the tests' judge, whose trials end on the merged phase, calls the merged answer stable.
// Every route answered the pair as one phase beside the water (V 0.96735 + water 0.03265 at
// 380 K and 17,445 kPa, where the pair is 0.79647 and 0.17089), which the check let stand.
TEST(ThreePhaseGibbsFailure, TheFloodsPairJustBelowItsClosingKeptApartOnEveryRoute) {
  testing_support::StopThrows stop;
  MapSystem flood = mixture_maps::mapSystem(outside_feeds::carbonDioxideFlood());
  const std::vector<double> feed{0.76, 0.0475, 0.0475, 0.095, 0.05};
  for (const auto& [t, p] : {std::pair{380.0, 17445.0}, {380.0, 17447.5}, {370.0, 16727.0}}) {
    flood.states.push_back({t, p, feed});
  }
  expectTheExactSplitOnEveryRoute(flood, 3);
}

// The acid gas with 0.1 % and 0.2 % water just below where an aqueous liquid forms beside its
// vapour and liquid (at 1000 kPa near 253.5 K with 0.2 % water): a vapour rich in carbon
// dioxide and a liquid rich in hydrogen sulphide that hold all the water. Under switch 45 the
// Gibbs flash refused these states (-101, and -110 for a second liquid without liquid-liquid
// K-values) where every other route answers the two phases.
TEST(ThreePhaseGibbsFailure, TheAcidGasWithATraceOfWaterOnTheGibbsRoute) {
  testing_support::StopThrows stop;
  MapSystem acid = mixture_maps::mapSystem(outside_feeds::acidGasTraceWater());
  for (const auto& [water, t, p] : {std::tuple{0.002, 250.0, 1000.0}, {0.002, 253.0, 1000.0},
                                    {0.002, 276.0, 2069.285}, {0.002, 290.0, 3000.0},
                                    {0.001, 254.0, 1000.0}}) {
    acid.states.push_back({t, p, outside_feeds::acidGasTraceWaterFeed(water)});
  }
  const std::vector<exports_test::NamedRoute> gibbs{{"45=1", 0, 1, true},
                                                    {"45=1 no LL", 0, 1, false}};
  expectTheExactSplitOnEveryRoute(acid, 2, gibbs, false);
}

}  // namespace
