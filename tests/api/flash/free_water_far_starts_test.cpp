// The bubble pressure (VFLASH type 6) of the carbon-dioxide flood with free water (a set that
// decants it) searched from starts far from the point. The route's own boundary search about
// the start reached a factor of 20 of P, and the scan of the route's flashes steps over every
// state with free water, which at these pressures is every state: at 340 and 380 K the calls
// from 50 and 200 kPa and from 5e5 and 5e6 kPa were refused -101 on every checked route, while
// the points (13,010.84 and 15,841.94 kPa) were answered from 8,000-30,000 kPa. A start is only
// a first guess: each of them is answered, on the route's own boundary (the set's water is no
// phase of its equation: its fixed-state flashes 1e-6 below the point hold vapour and 1e-6
// above none), at the point the near starts give, and alike on a freshly opened problem and
// after other calls in the same one. The flood's rich fluid has no such point at those
// temperatures, and its refusal stands where the route's own flashes show none. Under the
// sanitizers the routes take the starts in turn.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "one_footing_judge.hpp"
#include "outside_feeds.hpp"
#include "routed_problem.hpp"
#include "support/free_water_model.hpp"
#include "support/instrumented_turns.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace free_water_far_starts {

constexpr std::int32_t kFixedState = 1, kBubbleAtT = 6, kBubbleAtP = 7;
constexpr std::int32_t kWater = 5;      // 1-based: the flood's last component
constexpr std::size_t kDry = 4;         // the flood's hydrocarbons
constexpr double kBeside = 1e-6;        // relative: the judging flashes either side of a point
constexpr double kPresent = 1e-9;       // a phase fraction above this is a phase
constexpr double kNearStart = 20000.0;  // kPa: a start the search answers from

// What a call gave: its status and the pressure (kPa, 0 where refused).
struct Outcome {
  std::int32_t ierr = 0;
  double p = 0.0;
};

Outcome call(std::int32_t type, double t, double kpa,
             const std::vector<double>& z = outside_feeds::carbonDioxideFloodFeed()) {
  ::testing::internal::CaptureStdout();
  const exports_test::VflashCall v = exports_test::vflash(type, t, kpa, z);
  ::testing::internal::GetCapturedStdout();
  return {v.ierr, v.ierr == 0 ? v.pOut / 1000.0 : 0.0};
}

// The route's fixed-state flash of Z at T K and P kPa, its words kept from the listing.
exports_test::VflashCall fixedState(double t, double kpa, const std::vector<double>& z) {
  ::testing::internal::CaptureStdout();
  const exports_test::VflashCall v = exports_test::vflash(kFixedState, t, kpa, z);
  ::testing::internal::GetCapturedStdout();
  return v;
}

// The vapour fraction of the route's fixed-state flash at T K and P kPa, -1 where it fails.
double vapourAt(double t, double kpa) {
  const exports_test::VflashCall v =
      fixedState(t, kpa, outside_feeds::carbonDioxideFloodFeed());
  return v.ierr == 0 ? v.fv : -1.0;
}

// The opened free-water set of the flood on route R, fed FEED; closed at the end of its scope.
class OpenedFlood {
 public:
  OpenedFlood(const exports_test::NamedRoute& r, const std::vector<double>& feed) {
    const fluid_systems::FluidSystem& flood = outside_feeds::carbonDioxideFlood();
    fixtures::ProblemDescription d = exports_test::routedProblem(
        "flood", flood.components, flood.kij, 380.0, 10000.0, feed,
        {r.liquidLiquid, r.switch41, r.switch45});
    exports_test::decantFreeWater(d, kWater);
    fixtures::buildProblem(dir_.path(), d);
  }
  std::int32_t open() const { return exports_test::openThroughExport(dir_, "flood"); }

 private:
  testing_support::TempDir dir_;
};

const std::vector<double> kTemperatures{340.0, 380.0};

// The flood's rich fluid: carbon dioxide 0.76, methane and n-butane 0.0475, n-decane 0.095,
// water 0.05.
std::vector<double> richFlood() { return {0.76, 0.0475, 0.0475, 0.095, 0.05}; }
const std::vector<double> kFarStarts{50.0, 200.0, 5e5, 5e6};  // kPa

// The far starts a route runs: every one, but under the sanitizers, where each search costs
// several times as much, the routes take them in turn.
std::vector<double> startsOf(std::size_t route, const std::vector<double>& starts) {
  std::vector<double> own;
  for (std::size_t k = 0; k < starts.size(); ++k) {
    if (testing_support::takesTurn(route, exports_test::freeWaterNamedRoutes().size(), k,
                                   starts.size())) {
      own.push_back(starts[k]);
    }
  }
  return own;
}

TEST(FreeWaterFarStarts, BubblePressureFromFarStartsIsTheNearStartsPointInAnyOrder) {
  testing_support::StopThrows stop;
  const std::span<const exports_test::NamedRoute> routes = exports_test::freeWaterNamedRoutes();
  for (std::size_t ri = 0; ri < routes.size(); ++ri) {
    const exports_test::NamedRoute& r = routes[ri];
    SCOPED_TRACE(r.name);
    const OpenedFlood flood(r, outside_feeds::carbonDioxideFloodFeed());
    const std::vector<double> farStarts = startsOf(ri, kFarStarts);
    for (const double t : kTemperatures) {
      // Each far call alone on a freshly opened problem.
      std::vector<Outcome> fresh;
      for (const double start : farStarts) {
        ASSERT_EQ(flood.open(), 0);
        fresh.push_back(call(kBubbleAtT, t, start));
        PACLOS();
      }
      // The same calls after a near start's, in one open problem, each judged.
      ASSERT_EQ(flood.open(), 0);
      const Outcome near = call(kBubbleAtT, t, kNearStart);
      ASSERT_EQ(near.ierr, 0);
      for (std::size_t k = 0; k < farStarts.size(); ++k) {
        SCOPED_TRACE("at " + std::to_string(t) + " K from " + std::to_string(farStarts[k]) +
                     " kPa");
        const Outcome after = call(kBubbleAtT, t, farStarts[k]);
        EXPECT_EQ(fresh[k].ierr, after.ierr) << "a fresh problem and after other calls";
        EXPECT_NEAR(fresh[k].p, after.p, 1e-9 * near.p) << "a fresh problem and after other calls";
        ASSERT_EQ(after.ierr, 0);
        EXPECT_NEAR(after.p / near.p, 1.0, 1e-7) << "the point from " << kNearStart << " kPa";
        EXPECT_GT(vapourAt(t, after.p * (1.0 - kBeside)), kPresent) << "no vapour below the point";
        EXPECT_EQ(vapourAt(t, after.p * (1.0 + kBeside)), 0.0) << "vapour above the point";
      }
      PACLOS();
    }
  }
}

// The flood's rich fluid (carbon dioxide 0.76, methane and n-butane 0.0475, n-decane 0.095,
// water 0.05) has no bubble pressure at 380 K on the free-water set: going down in P the route's
// fixed-state flashes hold one hydrocarbon liquid beside free water, then the dry hydrocarbons'
// split on one footing (from about 17,576.7 kPa, where their phases lie 2e-3 apart beside their
// critical point and the check of the dry feed no longer reaches the vapour), then, where that
// split folds over, the model's own split. The split on one footing appears at once, with a
// vapour of some 0.18 (of some 0.44 from 17,566.8 kPa before the feed's shallow trials were
// split). A boundary holds at most 1e-4 of its incipient phase: no flash shows a vapour forming
// as a trace, and the searches refuse the point from every start, in either order of the calls.
// The flashes either side of the band, the edge of its vapour and every probe inside it hold
// that absence. (At 340 K the fluid has its bubble pressure, below.)
TEST(FreeWaterFarStarts, RichFloodHasNoBubblePressureWhereItsFlashesShowNone) {
  testing_support::StopThrows stop;
  const std::vector<double> rich = richFlood();
  struct Band {
    double t, split, liquid;  // K; the band's last split below and first liquid above (kPa)
  };
  const std::vector<Band> bands{{380.0, 15200.0, 17750.0}};
  constexpr double kFiniteVapour = 0.1;  // the least vapour of the model's splits below the band
  constexpr double kAtBoundary = 1e-4;   // the most incipient phase a boundary holds
  const int probes = testing_support::kInstrumented ? 6 : 24;
  const std::span<const exports_test::NamedRoute> routes = exports_test::freeWaterNamedRoutes();
  for (std::size_t ri = 0; ri < routes.size(); ++ri) {
    const exports_test::NamedRoute& r = routes[ri];
    SCOPED_TRACE(r.name);
    const OpenedFlood flood(r, rich);
    const std::vector<double> starts = startsOf(ri, {50.0, 1000.0, 20000.0, 5e5});  // kPa
    for (const Band& b : bands) {
      SCOPED_TRACE("at " + std::to_string(b.t) + " K");
      // The searches, each on a freshly opened problem and all in one, in the other order.
      std::vector<std::int32_t> fresh;
      for (const double start : starts) {
        ASSERT_EQ(flood.open(), 0);
        fresh.push_back(call(kBubbleAtT, b.t, start, rich).ierr);
        PACLOS();
      }
      ASSERT_EQ(flood.open(), 0);
      for (std::size_t k = starts.size(); k-- > 0;) {
        SCOPED_TRACE("from " + std::to_string(starts[k]) + " kPa");
        const std::int32_t after = call(kBubbleAtT, b.t, starts[k], rich).ierr;
        EXPECT_TRUE(fresh[k] == -101 || fresh[k] == -110) << fresh[k];
        EXPECT_EQ(after, fresh[k]) << "a fresh problem and after other calls";
      }
      // The flashes either side: a finite vapour below the band, one liquid beside free water
      // above it.
      const exports_test::VflashCall below = fixedState(b.t, b.split, rich);
      ASSERT_EQ(below.ierr, 0);
      EXPECT_GT(below.fv, kFiniteVapour);
      EXPECT_GT(below.fw, 0.0);
      const exports_test::VflashCall above = fixedState(b.t, b.liquid, rich);
      ASSERT_EQ(above.ierr, 0);
      EXPECT_EQ(above.fv, 0.0);
      EXPECT_GT(above.fl, 0.0);
      EXPECT_GT(above.fw, 0.0);
      // The edge where the vapour vanishes, closed in on to 1e-9 of P: the last vapour before
      // it is no trace.
      double lo = b.split, hi = b.liquid, edgeVapour = below.fv;
      while (hi - lo > 1e-9 * hi) {
        const double mid = 0.5 * (lo + hi);
        const exports_test::VflashCall c = fixedState(b.t, mid, rich);
        if (c.ierr == 0 && c.fv == 0.0) {
          hi = mid;
        } else {
          lo = mid;
          if (c.ierr == 0) edgeVapour = c.fv;
        }
      }
      EXPECT_GT(edgeVapour, kAtBoundary) << "the vapour at " << lo << " kPa";
      // Inside: no flash the route answers holds a vapour below the edge's.
      for (int k = 1; k < probes; ++k) {
        const double p = b.split + (b.liquid - b.split) * k / probes;
        const exports_test::VflashCall c = fixedState(b.t, p, rich);
        if (c.ierr != 0) continue;
        EXPECT_TRUE(c.fv == 0.0 || c.fv >= edgeVapour)
            << "a vapour of " << c.fv << " at " << p << " kPa";
      }
      PACLOS();
    }
  }
}

// Whether the rich fluid's dry hydrocarbons split at T K and P kPa on the tests' own equation;
// each state judged once (the routes answer the same points).
bool drySplits(double t, double kpa) {
  static std::map<std::pair<double, double>, bool> judged;
  const auto [at, fresh] = judged.try_emplace({t, kpa}, false);
  if (!fresh) return at->second;
  const fluid_systems::FluidSystem& flood = outside_feeds::carbonDioxideFlood();
  const free_water_model::DryHydrocarbons dry =
      free_water_model::dryHydrocarbons(flood.components, flood.kij, kDry);
  const pr_reference::PengRobinson eos(dry.components, dry.kij, t, kpa);
  at->second = pr_reference::equilibrium(eos, one_footing_judge::dryOf(richFlood(), kDry))
                   .beta.size() == 2U;
  return at->second;
}

// Beside the dry hydrocarbons' own bubble point the rich fluid's lone liquid beside free water
// gives way to their split on one footing down to the least vapour, and that point is the
// fluid's bubble point. The check of the dry feed as one phase stops proving the incipient
// vapour once it lies less than 1e-7 below the feed's plane (at 340 K from a vapour of some
// 2e-4 of the feed, 0.1 kPa below the point; at 360 K from 5e-4; at 380 K, beside the dry
// feed's critical point, from 0.44): every free-water route answered one liquid there, the
// split ended in a jump, and the bubble pressure at 340 and 360 K and the bubble temperature
// at 13,437.9 kPa were refused -101 from every start. Each state is judged on the tests'
// equation (the split at the reported state, its vapour's share within 1e-6), each point
// within 1e-6 of the dry feed's there, all liquid beside free water. Under the sanitizers the
// routes take the rows in turn.
TEST(FreeWaterFarStarts, RichFloodSplitsDownToItsDryBubblePoint) {
  testing_support::StopThrows stop;
  struct Row {
    std::int32_t type;
    double t, p;  // K, kPa: the state (type 1), the given value and the start (types 6, 7)
  };
  const std::vector<Row> rows{{kFixedState, 340.0, 13437.9}, {kFixedState, 360.0, 15901.0},
                              {kFixedState, 380.0, 17570.0}, {kBubbleAtT, 340.0, 8000.0},
                              {kBubbleAtT, 360.0, 20000.0},  {kBubbleAtP, 300.0, 13437.9}};
  constexpr double kOnBoundary = 1e-6;  // relative: the dry feed splits this far to one side
  const fluid_systems::FluidSystem& flood = outside_feeds::carbonDioxideFlood();
  const std::vector<double> rich = richFlood();
  const std::span<const exports_test::NamedRoute> routes = exports_test::freeWaterNamedRoutes();
  for (std::size_t ri = 0; ri < routes.size(); ++ri) {
    SCOPED_TRACE(routes[ri].name);
    const OpenedFlood opened(routes[ri], rich);
    ASSERT_EQ(opened.open(), 0);
    for (std::size_t k = 0; k < rows.size(); ++k) {
      if (!testing_support::takesTurn(ri, routes.size(), k, rows.size())) continue;
      const Row& row = rows[k];
      SCOPED_TRACE("type " + std::to_string(row.type) + " at " + std::to_string(row.t) + ", " +
                   std::to_string(row.p));
      if (row.type == kFixedState) {
        one_footing_judge::expectSplitOnOneFooting(fixedState(row.t, row.p, rich), flood, rich);
        continue;
      }
      const bool findsP = row.type == kBubbleAtT;
      ::testing::internal::CaptureStdout();
      const exports_test::VflashCall c = exports_test::vflash(row.type, row.t, row.p, rich);
      ::testing::internal::GetCapturedStdout();
      ASSERT_EQ(c.ierr, 0);
      const double found = findsP ? c.pOut / 1000.0 : c.tOut;
      // The dry feed splits just below the pressure (just above the temperature), not beyond.
      for (const double side : {-kOnBoundary, kOnBoundary}) {
        const double u = found * (1.0 + side);
        EXPECT_EQ(findsP ? drySplits(row.t, u) : drySplits(u, row.p), (side < 0.0) == findsP)
            << "the dry feed at " << u;
      }
      EXPECT_EQ(c.fv, 0.0);
      EXPECT_GT(c.fl, 0.0);
      EXPECT_GT(c.fw, 0.0);
    }
    PACLOS();
  }
}

}  // namespace free_water_far_starts
}  // namespace
