// The flash to a vapour fraction (VFLASH type 12) of wet feeds whose stable state holds, below
// some temperature, a dry liquid beside the water-rich one: a set without liquid-liquid
// K-values cannot report that second liquid and refuses those states (-110), and with them its
// bubble point and, where the search from the dew side meets them, its dew point too. The
// fractions that the route's own fixed-state flashes hold beside the refused states must still
// be answered, from any start; a fraction that only the refused states could hold is refused
// for the second liquid, and says so. Before, both limits refused left the search no limits and
// the call was refused as a failed bubble point (-160) though the route's own flash at the
// answer's temperature held the fraction.
//
// Light ends over benzene with water (outside_feeds.hpp), and the sour gas rich in hydrogen
// sulphide, on every checked route with and without the liquid-liquid K-values. Each answer is
// judged against the same route's fixed-state flashes a temperature word to either side of the
// temperature it reports; each refusal against the same route's fixed-state flashes below the
// state, which hold more vapour than asked for down to where they are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "outside_feeds.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/instrumented_turns.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace vapour_fraction_second_liquid_test {

constexpr double kTolerance = 1e-6;  // the call's tolerance on the fraction
constexpr std::int32_t kSecondLiquid = -110;

// A state of the fraction VFRAC at P kPa, at T K on the routes that answer it; ANSWERED false
// where the routes without liquid-liquid K-values refuse every state that could hold it.
struct FractionRow {
  const char* name;
  bool sour;  // the sour gas, else light ends over benzene with water
  std::vector<double> z;
  double p, t, vfrac;
  bool answered;
};

// The states of the outside sweep that those routes refused (-160) where their own fixed-state
// flash at T holds VFRAC, the sour gas's (-1010 once), and fractions below the refused region.
const std::vector<FractionRow>& rows() {
  static const std::vector<FractionRow> r{
      {"benzene feed 630.81 kPa",
       false,
       {0.4, 0.15, 0.25, 0.2},
       630.8101653,
       380.0000012,
       0.998822391,
       true},
      {"benzene feed 857.41 kPa",
       false,
       {0.4, 0.15, 0.25, 0.2},
       857.4139756,
       380.0000012,
       0.9382051229,
       true},
      {"benzene feed 14,304 kPa",
       false,
       {0.4, 0.15, 0.25, 0.2},
       14304.13343,
       460.000005,
       0.9014672,
       true},
      {"lean benzene gas 4319 kPa",
       false,
       {0.76, 0.114, 0.076, 0.05},
       4319.25865,
       380.0000012,
       0.9816647768,
       true},
      {"sour gas 10,010.58 kPa", true, {0.45, 0.15, 0.3, 0.1}, 10010.58, 300.0, 0.2055117, true},
      {"benzene feed 630.81 kPa, 0.9",
       false,
       {0.4, 0.15, 0.25, 0.2},
       630.8101653,
       380.0000012,
       0.9,
       false},
      {"benzene feed 630.81 kPa, 0.3",
       false,
       {0.4, 0.15, 0.25, 0.2},
       630.8101653,
       380.0000012,
       0.3,
       false},
  };
  return r;
}

// Type 12 from the start TSTART K, with what it printed.
exports_test::VflashCall fractionFrom(const FractionRow& row, double tStart, std::string& printed) {
  exports_test::VflashCall a;
  a.type = 12;
  a.z = row.z;
  a.ncomp = static_cast<std::int32_t>(row.z.size());
  a.t = tStart;
  a.p = row.p * 1000.0;
  a.vfrac = row.vfrac;
  a.tol = kTolerance;
  ::testing::internal::CaptureStdout();
  a.run();
  printed = ::testing::internal::GetCapturedStdout();
  return a;
}

// An answer meets VFRAC to the tolerance, and the route's own fixed-state flashes a temperature
// word to either side of the reported T hold fractions on either side of it.
void expectRouteHoldsAnswer(const FractionRow& row, const exports_test::VflashCall& a) {
  EXPECT_NEAR(a.fv, row.vfrac, kTolerance);
  double least = 2.0, most = -1.0;
  for (const float t : {std::nextafter(static_cast<float>(a.tOut), 0.0F),
                        std::nextafter(static_cast<float>(a.tOut), 1e4F)}) {
    const exports_test::VflashCall at = exports_test::vflash(1, t, row.p, row.z);
    ASSERT_EQ(at.ierr, 0) << "the route refuses " << t << " K beside its answer";
    least = std::min(least, at.fv);
    most = std::max(most, at.fv);
  }
  EXPECT_TRUE(row.vfrac >= least - kTolerance && row.vfrac <= most + kTolerance)
      << a.fv << " at " << a.tOut << " K, where the fixed-state flashes a word to either side "
      << "hold " << least << " and " << most;
}

// A refusal is the second liquid's, and the route's own fixed-state flashes show no state with
// VFRAC: stepped down from T by 0.5 K, each holds more vapour than asked for until one is
// refused for the second liquid.
void expectRouteHoldsNone(const FractionRow& row, const exports_test::VflashCall& a,
                          const std::string& printed) {
  EXPECT_EQ(a.ierr, kSecondLiquid);
  EXPECT_NE(printed.find("SECOND LIQUID"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("BUBBLE-POINT FLASH FOR HMIN"), std::string::npos) << printed;
  for (double t = row.t;; t -= 0.5) {
    ASSERT_GT(t, row.t - 100.0) << "no refused state below " << row.t << " K";
    const exports_test::VflashCall at = exports_test::vflash(1, t, row.p, row.z);
    if (at.ierr == kSecondLiquid) break;
    ASSERT_EQ(at.ierr, 0) << t << " K";
    ASSERT_GT(at.fv, row.vfrac) << t << " K holds the fraction the call refused";
  }
}

// Every row on every checked route, from a start far below the state (inside the refused
// region of the wet feeds), at it and far above it: the routes without liquid-liquid K-values
// answer what their own fixed-state flashes hold, and refuse for the second liquid only what
// none of them holds; the routes with them answer every row. Under the sanitizers each route
// runs every row from one of the three starts, the routes taking them in turn.
TEST(VapourFractionSecondLiquid, RouteAnswersWhatItsOwnFlashesHold) {
  testing_support::StopThrows stop;
  const std::span<const exports_test::NamedRoute> routes = exports_test::checkedNamedRoutes();
  for (std::size_t i = 0; i < routes.size(); ++i) {
    const exports_test::NamedRoute& route = routes[i];
    SCOPED_TRACE(route.name);
    for (const bool sour : {false, true}) {
      const fluid_systems::FluidSystem& f =
          sour ? outside_feeds::richSourGas() : outside_feeds::lightEndsBenzeneWater();
      const std::vector<double> z0 = sour ? std::vector<double>{0.45, 0.15, 0.3, 0.1}
                                          : outside_feeds::lightEndsBenzeneWaterFeed();
      fixtures::ProblemDescription d =
          exports_test::routedProblem("wetfrac", f.components, f.kij, 300.0, 5000.0, z0,
                                      {route.liquidLiquid, route.switch41, route.switch45});
      testing_support::TempDir dir;
      fixtures::buildProblem(dir.path(), d);
      ASSERT_EQ(exports_test::openThroughExport(dir, "wetfrac"), 0);
      for (const FractionRow& row : rows()) {
        if (row.sour != sour) continue;
        SCOPED_TRACE(row.name);
        const double starts[] = {row.t - 80.0, row.t, row.t + 80.0};
        for (std::size_t j = 0; j < std::size(starts); ++j) {
          // Under the sanitizers the routes take the starts in turn.
          if (!testing_support::takesTurn(i, routes.size(), j, std::size(starts))) continue;
          const double start = starts[j];
          SCOPED_TRACE("from " + std::to_string(start) + " K");
          std::string printed;
          const exports_test::VflashCall a = fractionFrom(row, start, printed);
          if (row.answered || route.liquidLiquid) {
            ASSERT_EQ(a.ierr, 0) << printed;
            expectRouteHoldsAnswer(row, a);
          } else {
            expectRouteHoldsNone(row, a, printed);
          }
        }
      }
      PACLOS();
    }
  }
}

}  // namespace vapour_fraction_second_liquid_test
}  // namespace
