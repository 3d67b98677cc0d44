// VFLASH through the exported symbols on a stream whose method set asks for the three-phase
// flash (switch 41 = 2, the liquid-liquid K-value code equal to the vapour-liquid one): a
// methane, n-hexane and water feed that splits into a vapour and two liquids comes back as
// the vapour, the hydrocarbon liquid in the liquid's words and the water-rich liquid in the
// water's words, with the balance closed, the amounts of an independent equilibrium
// calculation and each liquid's own enthalpy.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "flash/multiphase/multiphase_test_support.hpp"
#include "support/fluid_systems.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace three_phase_exports_cases {

using pr_reference::Real;

// Methane / n-hexane / water (fluid_systems::methaneHexaneWater); the reference below uses the
// same pair coefficients.
const std::vector<std::string> kNames = fluid_systems::methaneHexaneWater().componentNames();
constexpr std::size_t kHeavy = 1, kWater = 2;
const std::vector<double>& kKij = fluid_systems::methaneHexaneWater().kij;
constexpr double kT = 350.0, kP = 5000.0;  // K, kPa
const std::vector<double> kFeed{0.3, 0.3, 0.4};

// One VFLASH call of the feed Z at T (K) and P (kPa), or of type 3 (9) at P and the molar
// enthalpy H (entropy S; the set's units, as the call returns them).
struct Call : exports_test::VflashCallOf<Call> {
  Call() {
    t = kT;
    p = kP * 1000.0;
    z = kFeed;
    ncomp = 3;
  }
};

class ThreePhaseExports : public ::testing::Test {
 protected:
  void SetUp() override {
    fixtures::ProblemDescription d =
        exports_test::threePhaseProblem("vlle", kNames, kKij, kT, kP, kFeed);
    d.gdp[140] = 2;  // switch 41: the three-phase flash
    fixtures::buildProblem(dir_.path(), d);
    ASSERT_EQ(exports_test::openThroughExport(dir_, "vlle"), 0);
    for (const fixtures::ComponentSpec& s : d.components) {
      components_.push_back({s.criticalTemperature, s.criticalPressure, s.acentricFactor});
    }
  }
  void TearDown() override { PACLOS(); }

  testing_support::TempDir dir_;
  std::vector<pr_reference::Component> components_;
};

// The independent equilibrium of the feed with the test's own equation, its phases in the
// order the call returns them: vapour (compressibility near 1), hydrocarbon liquid,
// water-rich liquid.
struct ReferenceSplit {
  std::array<double, 3> beta{};
  std::array<std::vector<Real>, 3> x;
};
ReferenceSplit referenceSplit(const pr_reference::PengRobinson& eos) {
  Real tm = -1.0L;
  const pr_reference::Phases ref =
      pr_reference::equilibrium(eos, {kFeed.begin(), kFeed.end()}, &tm);
  ReferenceSplit r;
  EXPECT_GE(tm, -1e-12L) << "the reference answer is stable";
  if (ref.beta.size() != 3) {
    ADD_FAILURE() << "the reference finds " << ref.beta.size() << " phases";
    return r;
  }
  for (std::size_t k = 0; k < 3; ++k) {
    const std::size_t slot = ref.z[k] > 0.5L ? 0 : ref.x[k][kWater] > ref.x[k][kHeavy] ? 2 : 1;
    r.beta[slot] = static_cast<double>(ref.beta[k]);
    r.x[slot] = ref.x[k];
  }
  return r;
}

// The call's three phases against the reference: the amounts, the balance of each component
// and the phase compositions. The phase vectors are single precision: amounts to about 1e-7
// of the feed.
void expectReferenceSplit(const Call& c, const ReferenceSplit& ref) {
  EXPECT_NEAR(c.fv + c.fl + c.fw, 1.0, 1e-6);
  EXPECT_NEAR(c.fv, ref.beta[0], 1e-5);
  EXPECT_NEAR(c.fl, ref.beta[1], 1e-5) << "the hydrocarbon liquid in the liquid's words";
  EXPECT_NEAR(c.fw, ref.beta[2], 1e-5) << "the second liquid in the water's words";
  const std::array<const std::vector<double>*, 3> phases{&c.y, &c.x, &c.w};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(c.fv * c.y[i] + c.fl * c.x[i] + c.fw * c.w[i], c.z[i], 2e-6);
    for (std::size_t k = 0; k < 3; ++k) {
      if (ref.x[k].size() == 3) {
        EXPECT_NEAR((*phases[k])[i], static_cast<double>(ref.x[k][i]), 1e-5);
      }
    }
  }
}

TEST_F(ThreePhaseExports, VflashReturnsTheVapourAndBothLiquids) {
  // The independent answer: three phases, each of a share above 1e-3.
  const ReferenceSplit ref =
      referenceSplit(pr_reference::PengRobinson(components_, {kKij.begin(), kKij.end()}, kT, kP));
  for (double b : ref.beta) ASSERT_GT(b, 1e-3);

  Call c;
  c.run();
  ASSERT_EQ(c.ierr, 0);
  EXPECT_NEAR(c.tOut, kT, 1e-3);
  expectReferenceSplit(c, ref);
  // Each liquid carries its own enthalpy: their weighted sum is the feed's enthalpy at this
  // state, which a flash of the feed at the pressure and that enthalpy must bring back to
  // the same temperature and the same three phases.
  ASSERT_TRUE(std::isfinite(c.hl) && std::isfinite(c.hw));
  EXPECT_NE(c.hl, c.hw);
  Call back;
  back.type = 3;
  back.t = kT + 20.0;
  back.h = c.fv * c.hv + c.fl * c.hl + c.fw * c.hw;
  back.run();
  ASSERT_EQ(back.ierr, 0);
  EXPECT_NEAR(back.tOut, kT, 0.05);
  EXPECT_NEAR(back.fl, c.fl, 1e-3);
  EXPECT_NEAR(back.fw, c.fw, 1e-3);
  // So does each liquid's own entropy: the isentropic flash at the weighted sum finds the
  // state again (the second liquid's entropy is that liquid's, not pure water's).
  Call isentropic;
  isentropic.type = 9;
  isentropic.t = kT + 20.0;
  isentropic.s = c.fv * c.sv + c.fl * c.sl + c.fw * c.sw;
  isentropic.run();
  ASSERT_EQ(isentropic.ierr, 0);
  EXPECT_NEAR(isentropic.tOut, kT, 0.05);
  EXPECT_NEAR(isentropic.fl, c.fl, 1e-3);
  EXPECT_NEAR(isentropic.fw, c.fw, 1e-3);
}

// A feed without water flashed after the three-phase split of a wet feed gets the answer it
// gets before that split: an earlier flash's two liquids neither steer its flash nor come
// back as its own second liquid. (Seen from outside: the dry feed at 350 K came back with
// the wet feed's water-rich liquid as 22 % of a feed that holds no water, and at 450 K as all
// vapour, both with status 0.)
TEST_F(ThreePhaseExports, AnEarlierSplitDoesNotCarryIntoTheNextFeed) {
  const std::vector<double> dry{0.5, 0.5, 0.0};
  for (const double t : {350.0, 450.0}) {
    SCOPED_TRACE(std::to_string(t) + " K");
    Call alone;
    alone.t = t;
    alone.z = dry;
    alone.run();
    ASSERT_EQ(alone.ierr, 0);
    ASSERT_GT(alone.fv, 0.1);
    ASSERT_GT(alone.fl, 0.1);
    Call wet;
    wet.run();
    ASSERT_EQ(wet.ierr, 0);
    ASSERT_GT(wet.fw, 0.1);
    Call after;
    after.t = t;
    after.z = dry;
    after.run();
    ASSERT_EQ(after.ierr, 0);
    EXPECT_NEAR(after.fv, alone.fv, 1e-5);
    EXPECT_NEAR(after.fl, alone.fl, 1e-5);
    EXPECT_EQ(after.fw, 0.0);
    for (std::size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(after.fv * after.y[i] + after.fl * after.x[i] + after.fw * after.w[i], dry[i],
                  2e-6);
      EXPECT_NEAR(after.x[i], alone.x[i], 1e-5);
    }
  }
}

// The tangent-plane distance of a trial phase W from the phase Y with the test's own
// equation: sum w_i (ln w_i + ln phi_i(w) - ln y_i - ln phi_i(y)) (Michelsen 1982). Below
// zero, a phase of composition W lowers the Gibbs energy of a mixture holding phase Y, and
// an answer with phase Y is not the equilibrium.
Real tangentPlaneDistance(const pr_reference::PengRobinson& eos, const std::vector<double>& y,
                          const std::vector<Real>& w) {
  const std::vector<Real> yr(y.begin(), y.end());
  const std::vector<Real> ly = eos.lnPhi(yr), lw = eos.lnPhi(w);
  Real d = 0.0L;
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (w[i] > 0.0L) d += w[i] * (std::log(w[i]) + lw[i] - std::log(yr[i]) - ly[i]);
  }
  return d;
}

// At 450 K the wet feed splits into a vapour, a water-rich liquid and a small hydrocarbon
// liquid, which the least-squares split loses when it drops the hydrocarbon liquid at the
// K-values of a light start composition. The vapour it then returned with the water alone
// (0.736 of the feed, status 0) lies above the hydrocarbon liquid's tangent plane: the
// check below put its distance at about -0.008. The answer, and which liquid comes back in
// which words, must be the same whether the call comes first, after a flash that left a
// three-phase split behind, or after the dew point of the feed at 300 K and 1000 kPa, whose
// search passes through splits at about 420 K that take the water as the first liquid's key
// (after it the water-rich liquid came back in the liquid's words, 0.265 of the feed, and
// the hydrocarbon liquid in the water's).
TEST_F(ThreePhaseExports, AHydrocarbonLiquidOfAFewPercentIsNotLost) {
  constexpr double kHot = 450.0;
  const pr_reference::PengRobinson eos(components_, {kKij.begin(), kKij.end()}, kHot, kP);
  const ReferenceSplit ref = referenceSplit(eos);
  ASSERT_GT(ref.beta[1], 0.01);
  ASSERT_LT(ref.beta[1], 0.03);

  for (const std::int32_t before : {0, 1, 5}) {
    SCOPED_TRACE(before == 0   ? "first call"
                 : before == 1 ? "after a three-phase flash at 350 K"
                               : "after the dew point at 300 K");
    if (before != 0) {
      Call first;
      first.type = before;
      if (before == 5) {
        first.t = 300.0;
        first.p = 1000.0 * 1000.0;
      }
      first.run();
      ASSERT_EQ(first.ierr, 0);
    }
    Call c;
    c.t = kHot;
    c.run();
    ASSERT_EQ(c.ierr, 0);
    expectReferenceSplit(c, ref);
    // Neither liquid of the independent answer, nor a nearly pure component, lies below the
    // tangent plane of the returned vapour (beyond the single precision of its fractions).
    std::vector<std::vector<Real>> trials{ref.x[1], ref.x[2]};
    for (std::size_t j = 0; j < 3; ++j) {
      std::vector<Real> pure(3, 1e-3L);
      pure[j] = 1.0L - 2e-3L;
      trials.push_back(pure);
    }
    for (const std::vector<Real>& w : trials) {
      EXPECT_GT(tangentPlaneDistance(eos, c.y, w), -1e-5L)
          << "trial " << static_cast<double>(w[0]) << " " << static_cast<double>(w[1]) << " "
          << static_cast<double>(w[2]) << ": distance "
          << static_cast<double>(tangentPlaneDistance(eos, c.y, w));
    }
  }
}

}  // namespace three_phase_exports_cases
}  // namespace
