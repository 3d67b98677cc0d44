// Carbon dioxide for storage with 300 ppm water in the set that decants free water, opened on
// one checked route: shared by the tests of its near-critical band.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "outside_feeds.hpp"
#include "routed_problem.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace storage_water_route {

inline constexpr std::size_t kWater = 4;  // the water component, from 0

inline std::vector<double> feed() { return outside_feeds::carbonDioxideStorageWaterFeed(); }

// The free-water set of the storage fluid on route R, opened through the exports; closed at
// the end of its scope.
class OpenedRoute {
 public:
  explicit OpenedRoute(const exports_test::NamedRoute& r) {
    const fluid_systems::FluidSystem& s = outside_feeds::carbonDioxideStorageWater();
    fixtures::ProblemDescription d = exports_test::routedProblem(
        "fwcrit", s.components, s.kij, 301.0, 7600.0, feed(), {false, r.switch41, r.switch45});
    exports_test::decantFreeWater(d, static_cast<std::int32_t>(kWater) + 1);
    // The built-in transport methods: VPROPS forms every property.
    for (std::size_t slot = 12; slot <= 16; ++slot) d.methodSets[0].codes[slot - 1] = 2;
    fixtures::buildProblem(dir_.path(), d);
    opened_ = exports_test::openThroughExport(dir_, "fwcrit") == 0;
  }
  ~OpenedRoute() { PACLOS(); }
  OpenedRoute(const OpenedRoute&) = delete;
  OpenedRoute& operator=(const OpenedRoute&) = delete;
  bool opened() const { return opened_; }

 private:
  testing_support::TempDir dir_;
  bool opened_ = false;
};

}  // namespace storage_water_route
