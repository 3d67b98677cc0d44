// The tests' judge of a flash answer on answers whose truth is known: the equilibrium of the
// test's own equation, and answers made wrong from it. Methane / carbon dioxide / hydrogen
// sulphide (pair coefficients 0.1, 0.083, 0.1; the published constants the fixtures carry) at
// the cold states where a single liquid was reported for a feed from which a dense
// methane-rich liquid separates; the stationary point from a start beside that equilibrium; and
// the constants of each form of the reference cubic at a pure component's critical point.
#include "support/phase_judge.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fixtures/problem_builder.hpp"
#include "support/fluid_systems.hpp"
#include "support/peng_robinson_reference.hpp"

namespace {

using phase_judge::Real;

pr_reference::PengRobinson acidGas(double t, double p) {
  const fluid_systems::FluidSystem& acid = fluid_systems::acidGas();
  std::vector<pr_reference::Component> c;
  for (const fixtures::ComponentSpec& s : acid.components) {
    c.push_back({s.criticalTemperature, s.criticalPressure, s.acentricFactor});
  }
  return pr_reference::PengRobinson(c, {acid.kij.begin(), acid.kij.end()}, t, p);
}

// The feed returned as one liquid is refuted, and the trial that refutes it is the dense
// methane-rich liquid (methane above 0.7 of it), whether the descents are also held to either
// root or not (with three components the grid covers the whole triangle). The reference's
// own equilibrium splits each feed too: at 175 K and 2500 kPa only because its stability
// search also holds its descents to the liquid root (descending freely from the Wilson and
// nearly pure trials, it found the feed stable there, its least tm +0.037).
TEST(PhaseJudge, RefutesOneLiquidWhereADenseLiquidSeparates) {
  const struct {
    double t, p;
    std::vector<Real> z;
  } states[] = {{150.0, 1000.0, {0.3L, 0.4L, 0.3L}},
                {150.0, 1000.0, {0.3L, 0.5L, 0.2L}},
                {175.0, 2500.0, {0.2L, 0.2L, 0.6L}}};
  for (const auto& s : states) {
    SCOPED_TRACE(testing::Message() << s.t << " K, " << s.p << " kPa, methane " << s.z[0]);
    const pr_reference::PengRobinson eos = acidGas(s.t, s.p);
    for (const bool everyRoot : {false, true}) {
      const phase_judge::Verdict v = phase_judge::judge(eos, s.z, {{1.0L, s.z}}, everyRoot);
      EXPECT_TRUE(v.singlePhaseOfUnstableFeed()) << "least distance " << v.away;
      EXPECT_LT(v.away, -1e-2L);
      ASSERT_EQ(v.missing.size(), 3U);
      EXPECT_GT(v.missing[0], 0.7L) << "the missing phase is the methane-rich liquid";
      EXPECT_TRUE(v.balanced(1e-15L));
    }
    EXPECT_TRUE(phase_judge::unstable(eos, s.z));
    Real tm = 1.0L;
    EXPECT_EQ(pr_reference::equilibrium(eos, s.z, &tm).beta.size(), 2U);
    EXPECT_GE(tm, -1e-10L) << "the reference's split is stable";
  }
}

// The equilibrium of the test's own equation (150 K, 1000 kPa, feed 0.3, 0.4, 0.3: 19 % of a
// methane-rich liquid beside a carbon-dioxide-rich one) is trusted; with one of its phases
// left out, only the balance shows the fault (the phase left is stable by itself); with the
// carbon-dioxide-rich liquid moved 0.01 off its tie line (methane for hydrogen sulphide) the
// phases are no longer at equilibrium and a phase is missing.
TEST(PhaseJudge, TrustsTheEquilibriumAndRefutesAnswersMadeFromIt) {
  const pr_reference::PengRobinson eos = acidGas(150.0, 1000.0);
  const std::vector<Real> z{0.3L, 0.4L, 0.3L};
  const pr_reference::Phases eq = pr_reference::equilibrium(eos, z);
  ASSERT_EQ(eq.beta.size(), 2U);
  std::vector<phase_judge::Phase> answer;
  for (std::size_t k = 0; k < 2; ++k) answer.push_back({eq.beta[k], eq.x[k]});
  const std::size_t rich = eq.x[0][0] > eq.x[1][0] ? 1 : 0;  // the carbon-dioxide-rich liquid

  const phase_judge::Verdict right = phase_judge::judge(eos, z, answer);
  EXPECT_TRUE(right.stable()) << right.faults(1e-9L);
  EXPECT_TRUE(right.balanced(1e-9L));
  EXPECT_EQ(right.faults(1e-9L), "");

  const phase_judge::Verdict dropped = phase_judge::judge(eos, z, {answer[1 - rich]});
  EXPECT_TRUE(dropped.stable());
  EXPECT_FALSE(dropped.balanced(1e-2L));

  std::vector<phase_judge::Phase> moved = answer;
  moved[rich].x[0] += 0.01L;
  moved[rich].x[2] -= 0.01L;
  const phase_judge::Verdict off = phase_judge::judge(eos, z, moved);
  EXPECT_TRUE(off.unconverged());
  EXPECT_TRUE(off.lacksPhase());
  EXPECT_FALSE(off.singlePhaseOfUnstableFeed());
}

// Where the reference's split carried a phase onto another (the acid gas at 175 K and
// 2000 kPa: a vapour and one liquid, the liquid given twice, 0.2997 + 0.1466 of the feed), the
// two are one phase: no two phases of its equilibrium coincide, and the answer is stable.
TEST(ReferenceCubic, EquilibriumGivesNoPhaseTwice) {
  const pr_reference::PengRobinson eos = acidGas(175.0, 2000.0);
  for (const std::vector<Real>& z :
       {std::vector<Real>{0.6L, 0.1L, 0.3L}, std::vector<Real>{0.7L, 0.1L, 0.2L}}) {
    SCOPED_TRACE(testing::Message() << "methane " << z[0]);
    Real tm = 1.0L;
    const pr_reference::Phases eq = pr_reference::equilibrium(eos, z, &tm);
    EXPECT_GE(tm, -1e-10L);
    for (std::size_t k = 1; k < eq.x.size(); ++k) {
      for (std::size_t m = 0; m < k; ++m) {
        Real apart = 0.0L;
        for (std::size_t i = 0; i < z.size(); ++i) {
          apart = std::max(apart, std::fabs(eq.x[k][i] - eq.x[m][i]));
        }
        EXPECT_GT(apart, 1e-6L) << "phases " << m << " and " << k << " coincide";
      }
    }
  }
}

// A binary whose first split is metastable: methane / hydrogen sulphide (k = 0.083) at 190 K,
// just above the pressure of its three phases (about 3946 kPa). From the feed 0.5 / 0.5 the
// first trial is the vapour, and the split of the vapour and the hydrogen sulphide-rich liquid
// (methane 0.1244 / 0.9786 at 4053 kPa) is a stationary one, some 0.0043 RT a mole above the
// two liquids (0.1216 / 0.9086); with two phases already, the reference must exchange a phase
// rather than stop there. Every feed between the liquids then reaches the same stable pair of
// liquids, which the judge trusts; below the three phases the vapour and the liquid stand.
TEST(ReferenceCubic, BinaryExchangesAMetastableSplitForTheStableOne) {
  const fluid_systems::FluidSystem& s = fluid_systems::methaneHydrogenSulphide();
  std::vector<pr_reference::Component> c;
  for (const fixtures::ComponentSpec& e : s.components) {
    c.push_back({e.criticalTemperature, e.criticalPressure, e.acentricFactor});
  }
  struct Case {
    double p;      // kPa
    bool liquids;  // both phases dense (Z below 0.3), else a vapour beside the liquid
  };
  for (const Case& k : {Case{3500.0, false}, Case{4000.0, true}, Case{4053.0, true},
                        Case{5000.0, true}}) {
    const pr_reference::PengRobinson eos(c, {s.kij.begin(), s.kij.end()}, 190.0L, k.p);
    std::vector<Real> rich;  // the methane-rich phase of the first feed
    for (const Real z1 : {0.3L, 0.5L, 0.7L}) {
      SCOPED_TRACE(testing::Message() << k.p << " kPa, methane " << static_cast<double>(z1));
      const std::vector<Real> z{z1, 1.0L - z1};
      Real tm = -1.0L;
      const pr_reference::Phases eq = pr_reference::equilibrium(eos, z, &tm);
      ASSERT_EQ(eq.beta.size(), 2U);
      EXPECT_GE(tm, -1e-10L);
      std::vector<phase_judge::Phase> phases;
      for (std::size_t m = 0; m < 2; ++m) phases.push_back({eq.beta[m], eq.x[m]});
      const phase_judge::Verdict v = phase_judge::judge(eos, z, phases);
      EXPECT_TRUE(v.stable()) << v.faults(1e-12L) << phase_judge::describe(phases);
      const std::size_t r = eq.x[0][0] > eq.x[1][0] ? 0 : 1;
      EXPECT_EQ(eq.z[r] < 0.3L, k.liquids) << "the methane-rich phase, Z = " << eq.z[r];
      if (rich.empty()) rich = eq.x[r];
      EXPECT_NEAR(eq.x[r][0], rich[0], 1e-9L) << "one tie line for every feed";
    }
  }
}

// Each form's constants: a pure component at its own critical temperature and pressure sits on
// the cubic's triple root, the published critical compressibility factor of the form (1/3 for
// Soave-Redlich-Kwong, 0.307401 for Peng-Robinson); the largest and the smallest root meet
// there. A triple root moves by the cube root of an error in the coefficients: Soave's
// constants are exact, Peng and Robinson's rounded to 1e-9, which moves it by up to 1e-3.
TEST(ReferenceCubic, PureComponentsCriticalPointIsTheFormsTripleRoot) {
  const fixtures::ComponentSpec s = fixtures::publishedComponent("PROPANE");
  const std::vector<pr_reference::Component> c{
      {s.criticalTemperature, s.criticalPressure, s.acentricFactor}};
  const struct {
    pr_reference::Form form;
    double zc, within;
  } forms[] = {{pr_reference::Form::SoaveRedlichKwong, 1.0 / 3.0, 1e-5},
               {pr_reference::Form::PengRobinson, 0.307401, 1e-3}};
  for (const auto& f : forms) {
    SCOPED_TRACE(static_cast<int>(f.form));
    const pr_reference::Cubic eos(f.form, c, {}, s.criticalTemperature, s.criticalPressure);
    for (const int root : {1, 2}) {
      Real z = 0.0L;
      eos.lnPhi({1.0L}, &z, root);
      EXPECT_NEAR(static_cast<double>(z), f.zc, f.within) << "root " << root;
    }
  }
}

// The stationary point from a start: beside the trusted equilibrium of the test's own equation
// (150 K, 1000 kPa) the other phase lies on the first phase's tangent plane, so the
// minimisation from a start 0.02 off it ends on it with tm 0; from next to the phase itself it
// ends on the phase (trivial); and at the feed, which splits, a start towards the methane-rich
// liquid ends below the plane.
TEST(PhaseJudge, StationaryPointFromAStart) {
  const pr_reference::PengRobinson eos = acidGas(150.0, 1000.0);
  const std::vector<Real> z{0.3L, 0.4L, 0.3L};
  const pr_reference::Phases eq = pr_reference::equilibrium(eos, z);
  ASSERT_EQ(eq.beta.size(), 2U);
  const phase_judge::TangentPlane plane(eos, eq.x[0], {eq.x[0]});
  std::vector<Real> start = eq.x[1];
  start[0] += 0.02L;
  const phase_judge::Stationary other = plane.stationary(start);
  EXPECT_FALSE(other.trivial);
  EXPECT_NEAR(static_cast<double>(other.tm), 0.0, 1e-12);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(static_cast<double>(other.w[i]), static_cast<double>(eq.x[1][i]), 1e-9);
  }
  start = eq.x[0];
  start[1] += 1e-3L;
  EXPECT_TRUE(plane.stationary(start).trivial);

  const phase_judge::TangentPlane feed(eos, z, {z});
  const phase_judge::Stationary rich = feed.stationary({0.9L, 0.05L, 0.05L});
  EXPECT_FALSE(rich.trivial);
  EXPECT_LT(rich.tm, -1e-2L);
  EXPECT_GT(rich.w[0], 0.7L);
}

}  // namespace

namespace {

pr_reference::SoaveRedlichKwong methaneButaneDecane(double t, double p) {
  const fluid_systems::FluidSystem& system = fluid_systems::methaneButaneDecane();
  std::vector<pr_reference::Component> c;
  for (const fixtures::ComponentSpec& s : system.components) {
    c.push_back({s.criticalTemperature, s.criticalPressure, s.acentricFactor});
  }
  return pr_reference::SoaveRedlichKwong(c, {system.kij.begin(), system.kij.end()}, t, p);
}

}  // namespace

// A split whose Gibbs energy is above the feed's as one phase: methane / n-butane / n-decane
// (Soave, pair coefficients 0.02, 0.04, 0) at 450 K and 11,520 kPa, just above the feed's
// bubble point (about 11,514 kPa), where the feed is a stable liquid. The split is the one the
// substitution flash answered there (its vapour, 0.48 % of the feed, a regression value of
// that flash; the liquid the rest of the feed): the liquid lies within 1e-3 of the feed and its
// vapour near the feed's plane, so that no trial away from the answer's phases lies below a
// phase's plane and the distances near them are small; only the answer's Gibbs energy against
// the feed's shows the fault. Below the bubble point (11,500 kPa) the equation's own split
// lies below the feed.
TEST(PhaseJudge, RefutesASplitAboveTheFeedsGibbsEnergy) {
  const std::vector<Real> z{0.375L, 0.5L, 0.125L};
  const Real beta = 0.00479691L;
  const std::vector<Real> vapour{0.473413L, 0.457278L, 0.0693087L};
  std::vector<Real> liquid(3);
  for (std::size_t i = 0; i < 3; ++i) liquid[i] = (z[i] - beta * vapour[i]) / (1.0L - beta);

  const pr_reference::SoaveRedlichKwong above = methaneButaneDecane(450.0, 11520.0);
  ASSERT_EQ(pr_reference::equilibrium(above, z).beta.size(), 1U) << "a stable liquid";
  const phase_judge::Verdict v =
      phase_judge::judge(above, z, {{1.0L - beta, liquid}, {beta, vapour}});
  EXPECT_FALSE(v.lacksPhase());
  EXPECT_FALSE(v.unconverged());
  EXPECT_TRUE(v.balanced(1e-12L));
  EXPECT_GT(v.aboveFeed, 1e-8L);
  EXPECT_TRUE(v.aboveSinglePhase());
  EXPECT_FALSE(v.stable());
  EXPECT_NE(v.faults(1e-12L).find("above the feed as one phase"), std::string::npos);
  // The feed as one phase is the equilibrium.
  EXPECT_TRUE(phase_judge::judge(above, z, {{1.0L, z}}).stable());

  const pr_reference::SoaveRedlichKwong below = methaneButaneDecane(450.0, 11500.0);
  const pr_reference::Phases eq = pr_reference::equilibrium(below, z);
  ASSERT_EQ(eq.beta.size(), 2U);
  const phase_judge::Verdict right =
      phase_judge::judge(below, z, {{eq.beta[0], eq.x[0]}, {eq.beta[1], eq.x[1]}});
  EXPECT_LT(right.aboveFeed, 0.0L);
  EXPECT_TRUE(right.stable()) << right.faults(1e-12L);
}

// A single phase of a feed whose split lies within reach of the feed: methane / n-butane at
// 310 K, the midpoint of the equation's tie line 0.05 % below its critical pressure (near
// 13,565 kPa; the state the bisection of near_critical_amounts_test.cpp finds on the tests'
// equation). The split's phases lie 0.008 in mole fraction to either side of the feed, nearer
// than kAway, and lower the Gibbs energy by far less than kMissing: only the least distance
// beside the feed shows the split. The split itself is stable, and above the critical pressure
// the feed is one phase.
TEST(PhaseJudge, RefutesOnePhaseOfAFeedSplitJustBelowItsCriticalPressure) {
  const fluid_systems::FluidSystem& s = fluid_systems::methaneButane();
  std::vector<pr_reference::Component> c;
  for (const fixtures::ComponentSpec& k : s.components) {
    c.push_back({k.criticalTemperature, k.criticalPressure, k.acentricFactor});
  }
  const std::vector<Real> z{0.744723186L, 0.255276814L};
  const pr_reference::PengRobinson below(c, {s.kij.begin(), s.kij.end()}, 310.0, 13557.9645);
  const pr_reference::Phases eq = pr_reference::equilibrium(below, z);
  ASSERT_EQ(eq.beta.size(), 2U);
  EXPECT_LT(std::fabs(eq.x[0][0] - eq.x[1][0]), 0.02L) << "both phases within kAway of the feed";

  const phase_judge::Verdict one = phase_judge::judge(below, z, {{1.0L, z}});
  EXPECT_FALSE(one.lacksPhase()) << "no distance below -kMissing away from the feed";
  EXPECT_TRUE(one.missesNearSplit()) << "least distance beside the feed " << one.near;

  const phase_judge::Verdict split =
      phase_judge::judge(below, z, {{eq.beta[0], eq.x[0]}, {eq.beta[1], eq.x[1]}});
  EXPECT_TRUE(split.stable()) << split.faults(1e-12L);
  EXPECT_FALSE(split.missesNearSplit());

  const pr_reference::PengRobinson above(c, {s.kij.begin(), s.kij.end()}, 310.0, 13580.0);
  ASSERT_EQ(pr_reference::equilibrium(above, z).beta.size(), 1U);
  const phase_judge::Verdict stable = phase_judge::judge(above, z, {{1.0L, z}});
  EXPECT_TRUE(stable.stable()) << stable.faults(1e-12L);
  EXPECT_FALSE(stable.missesNearSplit()) << "least distance beside the feed " << stable.near;
}
