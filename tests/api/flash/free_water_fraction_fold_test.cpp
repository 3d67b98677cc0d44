// Carbon dioxide for storage with 300 ppm water (outside_feeds.hpp) just below the critical
// point of its hydrocarbons, in a set that decants free water: the flash to a vapour fraction
// (type 12) on every free-water route. At 7500 kPa the split of the free-water model grows from
// the bubble point to a vapour fraction of about 0.66 near 301.29 K and then folds over: the
// fixed-state flashes leap there to the dry hydrocarbons' split on one footing (V 0.98), where the
// model holds one liquid, and on to one phase, and no dew point lies beyond. At 7550 kPa it folds
// near 0.28 on the routes 41=2 and 41=-1, near 0.32 on the others.
//
// The dew-point flash that gives the search its upper limit can stop inside the two-phase region
// from some starts (its own fixed-state flash holding a third of the feed as vapour), and the
// type-12 flash was refused (-251) for it although the fixed-state flashes above the bubble
// point give that limit, as they do from the starts where the dew-point flash fails outright.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "storage_water_route.hpp"
#include "support/instrumented_turns.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace free_water_fraction_fold_test {

constexpr std::int32_t kFixedState = 1;
// The call's tolerance on the fraction: beside the fold it steps by some 2.5e-6 from one
// temperature word to the next (0.6 at 7500 kPa), and no word meets 1e-6 there (-1020).
constexpr double kTolerance = 1e-5;

using storage_water_route::atFraction;
using storage_water_route::feed;
using storage_water_route::OpenedRoute;

// The vapour fraction of the route's fixed-state flash at T K and P kPa where it is a split, else 0.
double splitAt(double t, double p) {
  const exports_test::VflashCall c = exports_test::vflash(kFixedState, t, p, feed());
  return c.ierr == 0 && c.fv > 0.0 && c.fv < 1.0 ? c.fv : 0.0;
}

// A step of the fixed-state flashes' vapour fraction larger than this is a leap, no rise.
constexpr double kLeap = 0.1;

// The model's split at P kPa, on the 0.005 K steps of 299-302 K (the fold lies near 301 K at both
// pressures of the table): stepped 0.05 K, then 0.005 K over the 0.05 K before the leap. The
// split grows with T up to the fold and leaps there: to one phase, or to the dry hydrocarbons'
// split on one footing, which the routes answer where the model holds one liquid and which lies
// far above the model's (V 0.98 at 301.4 K, 7500 kPa), then to one phase. RISE is the largest
// split of the model's rising branch, PAST the least split beyond the leap (1 where there is
// none, within 0.1 K of it): no flash passes a fraction between them.
struct Fold {
  double rise = 0.0, past = 1.0;
};
Fold foldAt(double p) {
  Fold f;
  int last = -1, leap = 601;
  // Whether the split FV at step K ends the rise: none after a split, or a leap up.
  const auto leaps = [&](double fv) { return f.rise > 0.0 && (fv == 0.0 || fv - f.rise > kLeap); };
  for (int k = 0; k <= 600; k += 10) {
    const double fv = splitAt(299.0 + 0.005 * k, p);
    if (leaps(fv)) {
      leap = k;
      break;
    }
    if (fv > 0.0) f.rise = fv, last = k;
  }
  for (int k = last + 1; k < leap; ++k) {
    const double fv = splitAt(299.0 + 0.005 * k, p);
    if (leaps(fv)) {
      leap = k;
      break;
    }
    if (fv > 0.0) f.rise = fv;
  }
  for (int k = leap; k <= std::min(600, leap + 20); ++k) {
    const double fv = splitAt(299.0 + 0.005 * k, p);
    if (fv > 0.0) f.past = std::min(f.past, fv);
  }
  return f;
}

struct PressureCases {
  double p;                       // kPa
  std::vector<double> fractions;  // each either reached by the route's flashes or beyond the fold
};

// Every fraction the route's fixed-state flashes pass through on the model's rising split is
// answered from every start, 290 to 306 K, to the call's tolerance, and the answer's own
// fixed-state flash holds it (to the call's tolerance and what the single-precision temperature
// word moves the fraction); a fraction in the leap beyond the fold (more than 0.01 above the
// largest split of the rise and below the least beyond it) stays refused: no state has it. The
// starts near 300 K are those whose dew-point flash stopped inside the two-phase region.
TEST(FreeWaterFractionFold, FractionsTheFlashesPassAreAnsweredFromEveryStart) {
  testing_support::StopThrows stop;
  const std::vector<PressureCases> table{{7500.0, {0.1, 0.3, 0.5, 0.6, 0.65, 0.7}},
                                         {7550.0, {0.1, 0.2, 0.25, 0.3}}};
  // Under the sanitizers, where each search costs several times as much, the starts at either
  // end and three of those near 300 K, the routes taking them in turn.
  const std::vector<double> starts =
      testing_support::kInstrumented
          ? std::vector<double>{290.0, 299.5, 300.5, 301.5, 306.0}
          : std::vector<double>{290.0, 295.0, 298.0, 299.0, 299.5, 300.0,
                                300.5, 301.0, 301.5, 302.0, 306.0};
  constexpr double kBeyondFold = 0.01;
  const std::span<const exports_test::NamedRoute> routes = exports_test::freeWaterNamedRoutes();
  for (std::size_t ri = 0; ri < routes.size(); ++ri) {
    const exports_test::NamedRoute& r = routes[ri];
    const OpenedRoute route(r);
    ASSERT_TRUE(route.opened()) << r.name;
    for (const PressureCases& row : table) {
      const Fold fold = foldAt(row.p);
      const double reach = fold.rise;
      ASSERT_GT(reach, 0.25) << r.name << " at " << row.p << " kPa";
      for (const double vfrac : row.fractions) {
        const std::string where = std::string(r.name) + " at " + std::to_string(row.p) +
                                  " kPa, fraction " + std::to_string(vfrac) + " (flashes reach " +
                                  std::to_string(reach) + ")";
        ASSERT_LT(vfrac, fold.past - kBeyondFold) << where << ": beyond the leap " << fold.past;
        if (vfrac > reach + kBeyondFold) {
          // In the leap beyond the fold: refused (one start; each refusal scans for a bracket at
          // length).
          const exports_test::VflashCall c = atFraction(vfrac, row.p, 301.0);
          EXPECT_NE(c.ierr, 0) << where << ": answered at " << c.tOut << " K, V " << c.fv;
          continue;
        }
        if (vfrac > reach) continue;  // within the scan's step of the fold: either may stand
        for (std::size_t j = 0; j < starts.size(); ++j) {
          if (!testing_support::takesTurn(ri, routes.size(), j, starts.size())) continue;
          const double start = starts[j];
          SCOPED_TRACE(where + " from " + std::to_string(start) + " K");
          const exports_test::VflashCall c = atFraction(vfrac, row.p, start, kTolerance);
          ASSERT_EQ(c.ierr, 0);
          EXPECT_NEAR(c.fv, vfrac, kTolerance);
          const exports_test::VflashCall at =
              exports_test::vflash(kFixedState, c.tOut, row.p, feed());
          const exports_test::VflashCall up =
              exports_test::vflash(kFixedState, c.tOut + 0.002, row.p, feed());
          const exports_test::VflashCall down =
              exports_test::vflash(kFixedState, c.tOut - 0.002, row.p, feed());
          ASSERT_EQ(at.ierr, 0);
          const double slope = std::fabs(up.fv - down.fv) / 0.004;
          EXPECT_NEAR(at.fv, vfrac,
                      kTolerance + 2.0 * slope * exports_test::kWordPrecision * c.tOut)
              << "T " << c.tOut << " K";
        }
      }
    }
  }
}

}  // namespace free_water_fraction_fold_test
}  // namespace
