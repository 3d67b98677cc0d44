// Dew and bubble points searched from far starts beside the critical point of carbon dioxide /
// n-butane (k 0.13), where a boundary of one kind lies beside the band's other end: 0.5 / 0.5
// has its critical point near 379.54 K and 7425.6 kPa, and 0.3 / 0.7 its near 402.52 K and
// 5960.9 kPa. The carry onto the set's equation followed the zero of a trial inside the split
// by the boundary of the other kind, and the flashes beside it, probed nearer, passed that
// point: on every checked route the bubble pressure at 379.7306974 K, where the equation has
// dew points only, was answered at 7416.685 kPa, 0.18 kPa inside the split, where the route's
// own flash holds 79 % vapour; the dew temperature at 7440.465384 kPa, where it has bubble
// points only, at 379.1437 K, the route's flash holding 79 % liquid; the bubble temperature at
// 7410.762927 kPa at 379.8416 K beside the dew point (the bubble point lies at 365.9 K); and
// without liquid-liquid K-values the dew pressure of 0.3 / 0.7 at 402.207373 K from 0.1 %
// beside its dew point (4949.25 kPa) at 5978.01 kPa, inside the split beside the bubble point.
// Judged on the tests' own equation (support/peng_robinson_reference.hpp, phase_judge.hpp): a
// point answered has a phase forming on one side of it only, 1e-6 away, and there the phase
// of the kind asked forms first (the denser at a dew point, the lighter at a bubble point); a
// call refused says why in its last line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "search_systems.hpp"
#include "support/fluid_systems.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace carried_point_kinds {

using pr_reference::Real;

std::string lastLine(const std::string& printed) {
  std::string text = printed;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  const std::size_t at = text.rfind('\n');
  return at == std::string::npos ? text : text.substr(at + 1);
}

// kg/m3 of the phase X of the fluid F on the equation EOS at T (K) and P (kPa).
double massDensity(const pr_reference::Cubic& eos, const fluid_systems::FluidSystem& f,
                   const std::vector<Real>& x, double t, double p) {
  constexpr double kGasConstant = 8.314471;  // kJ/(kmol K)
  Real z = 0.0L;
  eos.lnPhi(x, &z);
  double m = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    m += static_cast<double>(x[i]) * f.components[i].molecularWeight;
  }
  return p * m / (static_cast<double>(z) * kGasConstant * t);
}

// The deepest stationary point below the feed's tangent plane at T and P on the equation, from
// trials richer and poorer in carbon dioxide by 1e-3 to 1e-1: none (tm 0) where no phase forms.
struct Forming {
  bool forms = false;
  Real tm = 0.0L;
  double density = 0.0;  // kg/m3 of the phase that forms
};

Forming forming(const fluid_systems::FluidSystem& f, const std::vector<Real>& feed, double t,
                double p) {
  const search_systems::SearchSystem s = search_systems::searchSystem(f);
  const pr_reference::Cubic eos = search_systems::equationOf(s, fixtures::CubicForm::PengRobinson,
                                                             t, p);
  const phase_judge::TangentPlane plane(eos, feed, {feed});
  Forming out;
  for (const Real away : {1e-3L, 1e-2L, 1e-1L}) {
    for (const Real sign : {1.0L, -1.0L}) {
      const Real a = std::min(away, sign > 0.0L ? feed[1] : feed[0]) * sign;
      const phase_judge::Stationary st = plane.stationary({feed[0] + a, feed[1] - a});
      if (st.trivial || !(st.tm < out.tm)) continue;
      out = {true, st.tm, massDensity(eos, f, st.w, t, p)};
    }
  }
  return out;
}

TEST(CarriedPointKinds, NearCriticalSearchesAnswerTheKindAskedOrRefuse) {
  testing_support::StopThrows stop;
  constexpr std::int32_t kFixedState = 1;
  constexpr double kBeside = 1e-6;  // relative: the judging states either side of an answer
  const fluid_systems::FluidSystem& pair = fluid_systems::carbonDioxideButane();
  const search_systems::SearchSystem s = search_systems::searchSystem(pair);
  struct Row {
    std::vector<double> z;
    std::int32_t type;    // 4, 5 dew pressure, temperature; 6, 7 bubble pressure, temperature
    double fixed, start;  // K or kPa, as the type gives and finds them
    const char* why;
    // The routes it runs on (every checked route gave the same point); under the sanitizers
    // the first alone, and only where INSTRUMENTED (the other rows took the same path).
    std::vector<const char*> on;
    bool instrumented = true;
  };
  const Row rows[] = {
      {{0.5, 0.5}, 6, 379.7306974, 2260.11093, "above the critical temperature",
       {"41=2", "45=1 no LL"}},
      {{0.5, 0.5}, 5, 7440.465384, 392.6726, "above the critical pressure", {"41=-1 no LL"},
       false},
      {{0.5, 0.5}, 7, 7410.762927, 512.25, "below the critical pressure", {"41=3", "41=1000"},
       false},
      {{0.3, 0.7}, 4, 402.207373, 4944.299553, "0.1 % below the dew point",
       {"41=2 no LL", "41=3 no LL"}},
  };
  const std::span<const exports_test::NamedRoute> routes = exports_test::checkedNamedRoutes();
  for (const Row& row : rows) {
    const bool findsP = row.type == 4 || row.type == 6, dew = row.type == 4 || row.type == 5;
    SCOPED_TRACE("type " + std::to_string(row.type) + " at " + std::to_string(row.fixed) +
                 " from " + std::to_string(row.start) + ", " + row.why);
    const std::vector<Real> feed(row.z.begin(), row.z.end());
    if (testing_support::kInstrumented && !row.instrumented) continue;
    for (const exports_test::NamedRoute& r : routes) {
      const auto runs = [&](std::size_t j) { return std::string(row.on[j]) == r.name; };
      bool listed = runs(0);
      for (std::size_t j = 1; j < row.on.size() && !testing_support::kInstrumented; ++j) {
        listed = listed || runs(j);
      }
      if (!listed) continue;
      SCOPED_TRACE(r.name);
      const double t = findsP ? row.fixed : row.start, p = findsP ? row.start : row.fixed;
      testing_support::TempDir dir;
      ASSERT_TRUE(search_systems::openedSearchProblem(dir, s, fixtures::CubicForm::PengRobinson,
                                                      r.liquidLiquid, {r.switch41, r.switch45}, t,
                                                      p, row.z));
      ::testing::internal::CaptureStdout();
      const exports_test::VflashCall c = exports_test::vflash(row.type, t, p, row.z);
      const std::string printed = ::testing::internal::GetCapturedStdout();
      const double answer = findsP ? c.pOut / 1000.0 : c.tOut;
      const exports_test::VflashCall own =
          c.ierr == 0 ? exports_test::vflash(kFixedState, c.tOut, c.pOut / 1000.0, row.z)
                      : exports_test::VflashCall{};
      PACLOS();
      if (c.ierr != 0) {
        EXPECT_FALSE(lastLine(printed).empty()) << "refused " << c.ierr << " without a line";
        continue;
      }
      EXPECT_EQ(dew ? c.fv : c.fl, 1.0);
      // The route's own flash at the point holds a trace of a second phase at most (the one
      // phase, a dense gas or liquid, named as the route names it).
      ASSERT_EQ(own.ierr, 0);
      EXPECT_LE(std::min(own.fv, own.fl), 1e-4) << "own flash V " << own.fv << " L " << own.fl;
      const auto at = [&](double x) {
        return forming(pair, feed, findsP ? row.fixed : x, findsP ? x : row.fixed);
      };
      const Forming below = at(answer * (1.0 - kBeside)), above = at(answer * (1.0 + kBeside));
      if (below.forms == above.forms) {
        ADD_FAILURE() << "answered " << answer << ": a phase forms on "
                      << (below.forms ? "both sides" : "neither side");
        continue;
      }
      const Forming& first = below.forms ? below : above;
      // The feed's density on the side of one phase tells the denser from the lighter.
      const double x1 = answer * (below.forms ? 1.0 + kBeside : 1.0 - kBeside);
      const double t1 = findsP ? row.fixed : x1, p1 = findsP ? x1 : row.fixed;
      const double feedDensity = massDensity(
          search_systems::equationOf(s, fixtures::CubicForm::PengRobinson, t1, p1), pair, feed,
          t1, p1);
      EXPECT_EQ(first.density > feedDensity, dew)
          << "answered " << answer << ": the phase that forms, " << first.density
          << " kg/m3, beside the feed's " << feedDensity;
    }
  }
}

}  // namespace carried_point_kinds
}  // namespace
