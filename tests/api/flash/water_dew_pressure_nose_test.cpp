// A dew pressure (VFLASH type 4) that lands on a gas's water dew boundary close to the highest
// temperature at which the gas drops a water-rich liquid, on every checked route: the sour gas
// of hydrogen sulphide, carbon dioxide, methane and ethane with 0.5 % water at 341.0753601 K,
// 0.995 of that highest temperature (about 342.79 K), where the boundary's two pressures (some
// 9842 and 29,912 kPa) close in on each other. There the boundary runs nearly parallel to the
// pressure: a fixed-state flash that shows the water-rich phase once it holds 1e-9 of the feed
// lies 1.45e-5 inside it. Each answer is judged by the tests' own equation, where the gas's
// tangent-plane trial of nearly pure water reaches the plane.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

using phase_judge::Real;

// Hydrogen sulphide, carbon dioxide, methane, ethane and water. Hydrogen sulphide / carbon
// dioxide 0.10, with methane 0.08, with ethane 0.085; carbon dioxide with methane 0.12, with
// ethane 0.13; water with hydrogen sulphide 0.04, with carbon dioxide 0.2, with each
// hydrocarbon 0.5; methane / ethane 0 (pair coefficients of the size tabulated for this
// equation: the answers are judged with the same ones).
const fluid_systems::FluidSystem& wetSourGas() {
  static const fluid_systems::FluidSystem s{
      "H2S/CO2/C1/C2/H2O",
      fluid_systems::published({"HYDROGEN SULFIDE", "CARBON DIOXIDE", "METHANE", "ETHANE",
                                "WATER"}),
      {0.10,                   // carbon dioxide
       0.08, 0.12,             // methane
       0.085, 0.13, 0.0,       // ethane
       0.04, 0.2, 0.5, 0.5}};  // water
  return s;
}
const std::vector<double> kFeed{0.2985, 0.0995, 0.4975, 0.0995, 0.005};
constexpr double kNoseSide = 341.0753601;  // K

// The modified tangent-plane distance of the gas's trial of nearly pure water at T and P
// (kPa) by the tests' equation: below 0 the gas drops a water-rich liquid; a trial that ends
// at the feed itself counts as none (0).
Real waterTrial(double t, double p) {
  const mixture_maps::MapSystem s = mixture_maps::mapSystem(wetSourGas());
  std::vector<Real> feed;
  for (const double v : kFeed) feed.push_back(static_cast<float>(v));
  const pr_reference::PengRobinson eos = mixture_maps::equationOf(s, {t, p, kFeed});
  phase_judge::TangentPlane plane(eos, feed, {feed});
  const phase_judge::Stationary st = plane.stationary({1e-3L, 1e-3L, 1e-3L, 1e-3L, 0.996L});
  return st.trivial ? 0.0L : st.tm;
}

// The water dew pressure between LO and HI (kPa) at T, where the trial's distance changes sign,
// bisected to 1e-12 of the pressure.
double waterDewPressure(double t, double lo, double hi) {
  const bool wetBelow = waterTrial(t, lo) < 0.0L;
  EXPECT_NE(wetBelow, waterTrial(t, hi) < 0.0L) << "no water dew pressure between " << lo
                                                << " and " << hi << " kPa at " << t << " K";
  while (hi - lo > 1e-12 * hi) {
    const double mid = 0.5 * (lo + hi);
    ((waterTrial(t, mid) < 0.0L) == wetBelow ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

// From starts about both of the boundary's pressures, each route answers one of them within
// 1e-6 or refuses. The Gibbs flash's route answered the upper pressure from 30,809.1 kPa at
// 29,911.31539 kPa: its fixed-state flash on the boundary gives no K-values of its own, and the
// point found there was taken for no saturation point.
TEST(WaterDewPressureNose, DewPressureOnTheWaterBoundaryOnEveryRoute) {
  testing_support::StopThrows stop;
  const fluid_systems::FluidSystem& f = wetSourGas();
  for (const exports_test::NamedRoute& route : exports_test::checkedNamedRoutes()) {
    SCOPED_TRACE(route.name);
    fixtures::ProblemDescription d = exports_test::routedProblem(
        "nose", f.components, f.kij, 300.0, 5000.0, kFeed,
        {route.liquidLiquid, route.switch41, route.switch45});
    d.waterComponent = 5;
    testing_support::TempDir dir;
    fixtures::buildProblem(dir.path(), d);
    ASSERT_EQ(exports_test::openThroughExport(dir, "nose"), 0);
    for (const double start : {30809.1, 29000.0, 25000.0, 10500.0}) {
      SCOPED_TRACE("from " + std::to_string(start) + " kPa");
      exports_test::VflashCall a;
      a.type = 4;
      a.z = kFeed;
      a.ncomp = static_cast<std::int32_t>(kFeed.size());
      a.t = kNoseSide;
      a.p = start * 1000.0;
      a.run();
      if (a.ierr != 0) continue;
      // The boundary at the temperature the answer holds (the stream's single-precision word).
      const double p = a.pOut / 1000.0;
      const double upper = waterDewPressure(a.tOut, 29000.0, 31000.0);
      const double lower = waterDewPressure(a.tOut, 9000.0, 10500.0);
      const double off = std::min(std::fabs(p / upper - 1.0), std::fabs(p / lower - 1.0));
      EXPECT_LT(off, 1e-6) << p << " kPa; the boundary's pressures " << lower << " and " << upper;
    }
    PACLOS();
  }
}

}  // namespace
