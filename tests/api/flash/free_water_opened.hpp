// A set that decants free water, opened through the exports for a test: the system's water last.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace free_water_opened {

// The set of the system S (its water last) that decants its water, its stream the feed Z at T K
// and P kPa, on route R, its equation of FORM, opened through the exports as the problem NAME;
// closed at the end of its scope.
class Opened {
 public:
  Opened(const exports_test::NamedRoute& r, const fluid_systems::FluidSystem& s, double t, double p,
         const std::vector<double>& z, const std::string& name,
         fixtures::CubicForm form = fixtures::CubicForm::PengRobinson) {
    fixtures::ProblemDescription d = exports_test::routedProblem(
        name, s.components, s.kij, t, p, z, {r.liquidLiquid, r.switch41, r.switch45}, form);
    exports_test::decantFreeWater(d, static_cast<std::int32_t>(s.components.size()));
    fixtures::buildProblem(dir_.path(), d);
    opened_ = exports_test::openThroughExport(dir_, name) == 0;
  }
  ~Opened() { PACLOS(); }
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;
  bool opened() const { return opened_; }

 private:
  testing_support::TempDir dir_;
  bool opened_ = false;
};

}  // namespace free_water_opened
