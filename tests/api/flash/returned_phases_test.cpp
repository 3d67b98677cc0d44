// What a host asks of a phase an answer has just returned: VPROPS of that phase at the answer's
// T and P, and VFLASH of the phase's own composition there. A phase of an equilibrium is stable
// within the flash's tolerance on the flash's own equation (its incipient phase, the answer's
// other phase, lies at a tangent-plane distance of about zero), so both calls answer it as one
// phase with its own properties, not as a refusal or a split. Held against the tests' own
// long-double equation (support/peng_robinson_reference.hpp) through the outside sweep's
// phase-call check (outside_phase_calls.hpp): Z, enthalpy, entropy and volume within 1e-6.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "outside_feeds.hpp"
#include "outside_phase_calls.hpp"
#include "routed_problem.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

using mixture_maps::MapSystem;
using pr_reference::Real;

// A state of a system's feed on one route.
struct Case {
  const char* what;
  exports_test::ProblemRoute route;
  double t, p;  // K, kPa
  std::vector<double> z;
};

std::string describe(const exports_test::VflashCall& c) {
  std::ostringstream o;
  o << std::setprecision(10) << "status " << c.ierr << " V " << c.fv << " L " << c.fl << " W "
    << c.fw;
  return o.str();
}

// Opens the routed problem of S at C's state on C's route, with transport methods (slots 12 to
// 16) for VPROPS' first words, as a host's set carries them.
void openRoute(const MapSystem& s, const Case& c, const testing_support::TempDir& dir) {
  fixtures::ProblemDescription d =
      exports_test::routedProblem("phases", s.components, s.kij, c.t, c.p, c.z, c.route);
  for (std::size_t slot = 12; slot <= 16; ++slot) d.methodSets[0].codes[slot - 1] = 2;
  fixtures::buildProblem(dir.path(), d);
  ASSERT_EQ(exports_test::openThroughExport(dir, "phases"), 0);
}

// The amounts of an answer are held to the exact split within this (the outside sweep's
// tolerance): a phase flashed alone is answered as one phase where every other phase it shows
// holds less. A returned phase's composition misses the equation's own by the flash's
// convergence (some 5e-8 in a mole fraction here), which can leave it inside its boundary by a
// share of that order: the split of a single phase along its least curvature finds it.
constexpr double kAmounts = 1e-6;

// VFLASH of the phase X (the word LETTER of an answer) at T K and P kPa: status 0, the phase as
// one phase (every other share below kAmounts), and its enthalpy the equation's.
void expectOnePhase(const MapSystem& s, char letter, const std::vector<double>& x, double t,
                    double p) {
  const exports_test::VflashCall b = exports_test::vflash(1, t, p, x);
  ASSERT_EQ(b.ierr, 0) << "VFLASH of the " << letter << " phase: " << describe(b);
  const double largest = std::max({b.fv, b.fl, b.fw});
  ASSERT_GE(largest, 1.0 - kAmounts) << "VFLASH of the " << letter << " phase: " << describe(b);
  const bool vapour = b.fv == largest;
  const outside_phase_calls::Props ideal =
      outside_phase_calls::vprops(x, t, outside_phase_calls::kIdealPressure, 1);
  ASSERT_EQ(ideal.ierr, 0);
  const std::vector<Real> xr(x.begin(), x.end());
  const outside_phase_calls::Expected e =
      outside_phase_calls::expectedProps(s, xr, t, p, vapour ? 1 : 2, ideal);
  const double h = (vapour ? b.hv : b.fl == largest ? b.hl : b.hw) / 1000.0;
  EXPECT_TRUE(outside_phase_calls::within(h, e.h, e.hScale))
      << "VFLASH of the " << letter << " phase: H " << h << " (equation " << e.h << ")";
}

// VFLASH of S's feed at C's state on C's route (status 0, at least two phases), then VPROPS and
// VFLASH of each phase it returned, at the answer's T and P.
void expectEachReturnedPhaseAnswered(const MapSystem& s, const Case& c) {
  testing_support::TempDir dir;
  openRoute(s, c, dir);
  const exports_test::VflashCall a = exports_test::vflash(1, c.t, c.p, c.z);
  ASSERT_EQ(a.ierr, 0) << describe(a);
  const double t = a.tOut, p = a.pOut / 1000.0;
  struct Returned {
    char letter;
    const std::vector<double>& x;
  };
  std::vector<Returned> returned;
  if (a.fv > 0.0) returned.push_back({'V', a.y});
  if (a.fl > 0.0) returned.push_back({'L', a.x});
  if (a.fw > 0.0) returned.push_back({'W', a.w});
  EXPECT_GE(returned.size(), 2U) << describe(a);
  for (const Returned& r : returned) {
    outside_phase_calls::Report props;
    outside_phase_calls::checkProps(s, r.letter, r.x, t, p, props);
    for (const std::string& f : props.faults) ADD_FAILURE() << f;
    expectOnePhase(s, r.letter, r.x, t, p);
  }
  PACLOS();
}

// The checked routes of a set with liquid-liquid K-values, by name.
struct NamedCase {
  const char* state;
  double t, p;
  std::vector<double> z;
};
void expectOnEveryLiquidLiquidRoute(const MapSystem& s, const std::vector<NamedCase>& states) {
  for (const NamedCase& n : states) {
    for (const exports_test::NamedRoute& r : exports_test::checkedNamedRoutes()) {
      if (!r.liquidLiquid) continue;
      SCOPED_TRACE(std::string(n.state) + ", " + r.name);
      expectEachReturnedPhaseAnswered(s, {n.state, {true, r.switch41, r.switch45}, n.t, n.p, n.z});
    }
  }
}

// The wide-boiling condensate with water on the Gibbs flash (switch 45): states whose answer
// holds a water-rich liquid (and, with the liquid-liquid K-values, three phases). Each returned
// phase flashed alone met the answer's other phase at a distance of about zero; the flash split
// off a share of some 1e-11 of it that the check refuted, and refused the phase as a second
// liquid the set cannot report (VPROPS -410, VFLASH -110).
TEST(ReturnedPhases, GibbsFlashAnswersEachPhaseItReturned) {
  testing_support::StopThrows stop;
  const MapSystem s = mixture_maps::mapSystem(outside_feeds::wideBoilingCondensateWater());
  const std::vector<double> waterRich{0.2682926953,  0.03902439028, 0.02926829271, 0.02926829271,
                                      0.01951219514, 0.01463414636, 0.6000000238};
  const std::vector<double> feed = outside_feeds::wideBoilingCondensateWaterFeed();
  const exports_test::ProblemRoute gibbs{true, 0, 1}, gibbsNoLiquids{false, 0, 1};
  const std::vector<Case> cases{
      {"water-rich feed, 580 K, no LL", gibbsNoLiquids, 580.0, 20000.0, waterRich},
      {"condensate, 400 K, no LL", gibbsNoLiquids, 400.0, 30584.32, feed},
      {"condensate, 300 K, three phases", gibbs, 300.0, 25559.21, feed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expectEachReturnedPhaseAnswered(s, c);
  }
}

// Carbon dioxide / propane / n-decane / water at 450 K and 8000 kPa: a vapour, a hydrocarbon
// liquid and water. The liquid, its words rounded to single precision, lies just inside its
// boundary: on the tests' equation it splits off 7.6e-9 of water (tm -1.06e-7). The Gibbs flash
// converged that split on the feed as read, which sums to 1 only within 1e-8, gave the water a
// share below zero, and refused the liquid (VPROPS -401, VFLASH -101).
TEST(ReturnedPhases, LiquidJustInsideItsBoundaryIsAnsweredOnEveryRoute) {
  testing_support::StopThrows stop;
  const MapSystem s = mixture_maps::mapSystem(outside_feeds::carbonDioxidePropaneDecaneWater());
  expectOnEveryLiquidLiquidRoute(s, {{"450 K, 8000 kPa", 450.0, 8000.0, {0.21, 0.21, 0.28, 0.30}}});
}

// Methane / propane / benzene / water beside its three-phase boundaries: a vapour, a liquid
// rich in benzene and water. The vapour, its words rounded to single precision, splits on the
// tests' equation into itself, 1.3e-8 of the liquid and 4.2e-9 of water (460 K). Those three
// phases converged lie within rounding of the feed's Gibbs energy, short of the 1e-10 a split
// of three phases had to lower it by, so the re-flash kept its flash's own phases unconverged:
// 1e-4 to 5.6e-4 of liquid (41 = 2, -1, 1000), the vapour's entropy from that split up to
// 5.6e-5 off the equation.
TEST(ReturnedPhases, VapourOfThreePhasesStaysOnePhaseOnEveryRoute) {
  testing_support::StopThrows stop;
  const MapSystem s = mixture_maps::mapSystem(outside_feeds::lightEndsBenzeneWater());
  expectOnEveryLiquidLiquidRoute(
      s, {{"460 K", 460.0, 14161.803206296992, outside_feeds::lightEndsBenzeneWaterFeed()},
          {"380 K, 2 % water", 380.0, 20598.994335241892, {0.49, 0.18375, 0.30625, 0.02}},
          {"380 K, 5 % water", 380.0, 15291.515616108505, {0.76, 0.114, 0.076, 0.05}}});
}

}  // namespace
