// Dew and bubble points that do not exist, refused after a bounded search. Where no search
// gives a point, the route's own fixed-state flashes are scanned for the boundary nearest the
// start, and a scan that finds nothing is run once more probing inside its steps for a band
// narrower than a step. That second pass probed the whole reach of the scan (a factor of 20 of
// P either side) 5e-4 apart: the plant's feed at 848 K, far above its cricondentherm, took some
// 12,000 fixed-state flashes before its dew pressure was refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "api/flash/composition_flash.hpp"
#include "fixtures/gas_plant_variants.hpp"
#include "fixtures/problem_builder.hpp"
#include "flash/flash_state.hpp"
#include "flash_support.hpp"
#include "outside_feeds.hpp"
#include "routed_problem.hpp"
#include "support/test_support.hpp"

namespace {

namespace saturation_scan_cost_test {

// A point that does not exist: the plant (its multiphase variant, switch 41 = 2, or not), the
// search's type, the stream, T (K) and P (kPa). The multiphase plant's FEED decants free water,
// and its SRK-FEED takes the three-phase flash. EXISTS: a point the search answers all the same
// (the plant's, on its default route).
struct MissingPoint {
  bool multiphase;
  std::int32_t type;
  const char* stream;
  double t, p;
  bool exists = false;
};

// The K-value calls a refusal makes: the scan's fixed-state flashes, some 600 in the first pass
// over a factor of 20 of P. With the second pass unbounded the multiphase plant's dew pressure
// at 848 K took 110,387 (FEED) and 30,431 (SRK-FEED). The default route (the plant without
// switch 41) runs its own search and then the scan of switch 41 = 2: some 33,000 to 42,000
// calls.
constexpr std::int64_t kMostCalls = 20000;
constexpr std::int64_t kMostDefaultRouteCalls = 50000;

// The K-value calls of the search of M for the feed Z, its status into IERR.
std::int64_t kvalueCallsOf(const MissingPoint& m, std::vector<double> z, std::int32_t& ierr) {
  std::vector<double> y(z.size()), x(z.size()), w(z.size());
  api_flash::FlashRequest in;
  in.tempin = m.t;
  in.presin = m.p * 1000.0;
  in.iftype = m.type;
  in.ncomp = static_cast<std::int32_t>(z.size());
  api_flash::FlashResults out;
  out.compV = y;
  out.compL = x;
  out.compW = w;
  const std::int64_t before = flash::kvalueCalls();
  api_flash::VFLASH(0, m.stream, in, z, out, ierr);
  return flash::kvalueCalls() - before;
}

// The dew and bubble pressures of the plant's gas at 848 K (far above its cricondentherm) and
// its dew temperature at 40,000 kPa (far above its cricondenbar; the multiphase plant's water
// has a dew point there). In the plant, which keeps its water in the liquid, the gas at
// 40,000 kPa drops a water-rich liquid at 334.55 K (FEED) and 339.51 K (SRK-FEED), which every
// checked route answers; its default route refused it before it handed such points to the
// checked scan, and now answers it within the same bound.
TEST(SaturationScanCost, AMissingPointIsRefusedAfterABoundedScan) {
  testing_support::StopThrows stop;
  const std::vector<MissingPoint> points{
      {false, 4, "FEED", 848.4375, 5000.0},          {false, 4, "SRK-FEED", 848.4375, 5000.0},
      {false, 6, "FEED", 848.4375, 5000.0},          {false, 5, "FEED", 233.15, 40000.0, true},
      {false, 5, "SRK-FEED", 233.15, 40000.0, true}, {true, 4, "FEED", 848.4375, 5000.0},
      {true, 4, "SRK-FEED", 848.4375, 5000.0},       {true, 6, "FEED", 848.4375, 5000.0},
      {true, 6, "SRK-FEED", 848.4375, 5000.0}};
  for (const bool multiphase : {false, true}) {
    testing_support::TempDir dir;
    flash_test::OpenProblem problem(
        dir, multiphase ? fixtures::multiphaseGasPlant() : fixtures::naturalGasPlant());
    for (const MissingPoint& m : points) {
      if (m.multiphase != multiphase) continue;
      SCOPED_TRACE(std::string(multiphase ? "41=2" : "plant") + " type " +
                   std::to_string(m.type) + " " + m.stream);
      std::int32_t ierr = 0;
      const std::int64_t calls = kvalueCallsOf(m, fixtures::kGasPlantFeed, ierr);
      EXPECT_EQ(ierr == 0, m.exists);
      EXPECT_LE(calls, multiphase ? kMostCalls : kMostDefaultRouteCalls);
    }
  }
}

// The scan steps over probes its route refuses for a reason (a second liquid the set cannot
// report) and, past the reach about its start or a long run of such probes, probes on by
// growing distances to the end of the range; it runs from a start so refused. The
// carbon-dioxide flood's rich fluid on its set without liquid-liquid K-values: its dew pressure
// at 380 K from 30,000 kPa, where two phases and refused states fill a factor of 20 about the
// start (the point, 137.11 kPa, lies beyond), and at 443.846847 K from 330 times its upper dew
// pressure, in states the set refuses down to some 3.3e6 kPa (the nearest point lies at
// 72,048 kPa): both are answered now, once refused -110 and -101. At 500 K from 5e6 kPa the set
// refuses down to some 3.5e6 kPa and the route's flashes confirm no dew point below: whatever
// the call says, the scan over the range is bounded.
TEST(SaturationScanCost, AScanOverRefusedStatesIsBounded) {
  testing_support::StopThrows stop;
  const fluid_systems::FluidSystem& flood = outside_feeds::carbonDioxideFlood();
  const std::vector<double> z{0.76, 0.0475, 0.0475, 0.095, 0.05};
  struct Case {
    MissingPoint call;
    bool answered;  // whether the call must answer (else only its cost is bounded)
  };
  const std::vector<Case> cases{{{false, 4, "FEED", 380.0, 30000.0}, true},
                                {{false, 4, "FEED", 443.846847, 330.0 * 17456.2}, true},
                                {{false, 4, "FEED", 500.0, 5.0e6}, false}};
  for (const exports_test::NamedRoute& r : exports_test::checkedNamedRoutes()) {
    if (r.liquidLiquid) continue;
    testing_support::TempDir dir;
    flash_test::OpenProblem problem(
        dir, exports_test::routedProblem("flood", flood.components, flood.kij, 380.0, 17456.2, z,
                                         {false, r.switch41, r.switch45}));
    for (const Case& c : cases) {
      const MissingPoint& m = c.call;
      SCOPED_TRACE(std::string(r.name) + " type 4 at " + std::to_string(m.t) + " K from " +
                   std::to_string(m.p) + " kPa");
      std::int32_t ierr = 0;
      const std::int64_t calls = kvalueCallsOf(m, z, ierr);
      if (c.answered) {
        EXPECT_EQ(ierr, 0);
      }
      EXPECT_LE(calls, kMostCalls) << calls;
    }
  }
}

}  // namespace saturation_scan_cost_test

}  // namespace
