// Carbon dioxide for storage with 300 ppm water in the set that decants free water, opened on
// one checked route: shared by the tests of its near-critical band.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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

// The flash to the vapour fraction VFRAC (VFLASH type 12) of the feed at P kPa from START K, to
// TOL.
inline exports_test::VflashCall atFraction(double vfrac, double p, double start,
                                           double tol = 1e-6) {
  constexpr std::int32_t kVapourFraction = 12;
  exports_test::VflashCall c;
  c.type = kVapourFraction;
  c.t = start;
  c.p = p * 1000.0;
  c.vfrac = vfrac;
  c.tol = tol;
  c.z = feed();
  c.ncomp = static_cast<std::int32_t>(c.z.size());
  return c.run();
}

// What a call answered, for a failure's message.
inline std::string words(const exports_test::VflashCall& c) {
  return "status " + std::to_string(c.ierr) + ", T " + std::to_string(c.tOut) + ", V " +
         std::to_string(c.fv) + ", L " + std::to_string(c.fl) + ", W " + std::to_string(c.fw);
}

// The free-water set of the storage fluid S (by default its pair coefficients 0) on route R
// (with the equation's liquid-liquid K-values too where R names them), opened through the
// exports; closed at the end of its scope.
class OpenedRoute {
 public:
  explicit OpenedRoute(
      const exports_test::NamedRoute& r,
      const fluid_systems::FluidSystem& s = outside_feeds::carbonDioxideStorageWater()) {
    fixtures::ProblemDescription d =
        exports_test::routedProblem("fwcrit", s.components, s.kij, 301.0, 7600.0, feed(),
                                    {r.liquidLiquid, r.switch41, r.switch45});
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
