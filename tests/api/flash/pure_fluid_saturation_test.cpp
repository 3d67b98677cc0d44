// The saturation points of a feed of one component (VFLASH types 4-7 and 12), on every route:
// pure propane and pure water in a set of three components whose other amounts are 0. A pure
// fluid below its critical point boils where its vapour pressure is: its dew point and bubble
// point are one, the incipient phase the feed itself on the other root of the equation. The
// searches refused every such point (-101, no point the flashes beside it confirm; type 12
// -151, its bubble point refused), as the trivial solution (every K-value 1) and as a point
// with one phase on either side of it. The reference is the tests' own equation
// (support/peng_robinson_reference.hpp): the pressure where the fugacities of the fluid's
// liquid and vapour roots agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "routed_problem.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace pure_fluid_saturation {

using pr_reference::Real;

constexpr std::int32_t kDewAtT = 4, kDewAtP = 5, kBubbleAtT = 6, kBubbleAtP = 7, kFraction = 12;
// Relative: the single-precision word the answer's T or P is held in (half its last place,
// 6e-8, in the vectors' units) and the conversion to the host's.
constexpr double kWord = 1e-7;
const std::vector<std::string> kNames{"METHANE", "PROPANE", "WATER"};

// The tests' equation of the one component NAME at T and P.
pr_reference::PengRobinson pureEquation(const std::string& name, Real t, Real p) {
  const fixtures::ComponentSpec c = fixtures::publishedComponent(name);
  return pr_reference::PengRobinson({{c.criticalTemperature, c.criticalPressure, c.acentricFactor}},
                                    {}, t, p);
}

// ln f(liquid) - ln f(vapour) of the pure NAME at T, P on the equation's two roots, and their
// compressibility factors (the two the same where the cubic has one real root).
struct RootGap {
  Real gap, zl, zv;
};
RootGap rootGap(const std::string& name, Real t, Real p) {
  const pr_reference::PengRobinson eos = pureEquation(name, t, p);
  RootGap g{};
  const Real liquid = eos.lnPhi({1.0L}, &g.zl, 2).at(0);
  const Real vapour = eos.lnPhi({1.0L}, &g.zv, 1).at(0);
  g.gap = liquid - vapour;
  return g;
}

// The vapour pressure (kPa) of the pure NAME at T below its critical temperature: Newton's
// steps in ln P on the gap of the roots' fugacities, whose slope in ln P is ZL - ZV.
Real vapourPressure(const std::string& name, Real t, Real start) {
  Real lnp = std::log(start);
  for (int i = 0; i < 100; ++i) {
    const RootGap g = rootGap(name, t, std::exp(lnp));
    if (std::fabs(g.zv - g.zl) < 1e-9L) {  // one root: step back towards the two
      lnp += g.zv > 0.3L ? 0.1L : -0.1L;
      continue;
    }
    const Real step = -g.gap / (g.zl - g.zv);
    lnp += std::fmax(-0.5L, std::fmin(0.5L, step));
    if (std::fabs(step) < 1e-15L) break;
  }
  return std::exp(lnp);
}

// The saturation temperature (K) of the pure NAME at P (kPa): the secant on ln Psat(T) = ln P
// between LO and HI.
Real saturationTemperature(const std::string& name, Real p, Real lo, Real hi) {
  Real a = lo, b = hi;
  Real fa = std::log(vapourPressure(name, a, p)) - std::log(p);
  Real fb = std::log(vapourPressure(name, b, p)) - std::log(p);
  for (int i = 0; i < 60 && std::fabs(b - a) > 1e-13L * b; ++i) {
    const Real c = b - fb * (b - a) / (fb - fa);
    a = b;
    fa = fb;
    b = c;
    fb = std::log(vapourPressure(name, b, p)) - std::log(p);
  }
  return b;
}

// The latent heat (kJ/kmol) of the pure NAME at T, P: the residual enthalpies of its vapour
// and liquid roots apart.
Real latentHeat(const std::string& name, Real t, Real p) {
  const pr_reference::PengRobinson eos = pureEquation(name, t, p);
  return eos.residualEnthalpy({1.0L}, 1) - eos.residualEnthalpy({1.0L}, 2);
}

// One state of a pure fluid: its component, a temperature below its critical one and a
// pressure below its critical one (the starts of the searches: the other of the two, a start
// away from the answer), the type-12 fraction.
struct PureState {
  const char* name;
  std::vector<double> z;
  double t, p;  // K, kPa
  double tLo, tHi;  // K: bracketing Tsat(P) for the reference's secant
};

const std::vector<PureState>& pureStates() {
  static const std::vector<PureState> s{
      {"PROPANE", {0.0, 1.0, 0.0}, 250.0, 1000.0, 280.0, 310.0},
      {"PROPANE", {0.0, 1.0, 0.0}, 330.0, 300.0, 240.0, 280.0},
      {"WATER", {0.0, 0.0, 1.0}, 300.0, 100.0, 360.0, 390.0},
      {"WATER", {0.0, 0.0, 1.0}, 450.0, 5000.0, 500.0, 560.0},
  };
  return s;
}

// The position of the state's component in its feed.
std::size_t index(const PureState& s) {
  return static_cast<std::size_t>(std::find(s.z.begin(), s.z.end(), 1.0) - s.z.begin());
}

// Type 12 of the feed Z at P (kPa), searched from T (K).
exports_test::VflashCall fractionAt(double vfrac, double t, double p, const std::vector<double>& z) {
  exports_test::VflashCall c;
  c.type = kFraction;
  c.t = t;
  c.p = p * 1000.0;
  c.vfrac = vfrac;
  c.z = z;
  c.ncomp = static_cast<std::int32_t>(z.size());
  return c.run();
}

std::string describe(const PureState& s) {
  return std::string(s.name) + " at " + std::to_string(s.t) + " K, " + std::to_string(s.p) +
         " kPa";
}

// Every route's problem of the three components, the feed's other amounts 0.
class PureFluidSaturation : public ::testing::TestWithParam<exports_test::NamedRoute> {
 protected:
  void SetUp() override {
    const exports_test::NamedRoute r = GetParam();
    std::vector<fixtures::ComponentSpec> c;
    for (const std::string& n : kNames) c.push_back(fixtures::publishedComponent(n));
    fixtures::buildProblem(dir_.path(),
                           exports_test::routedProblem("pure", c, {0.0, 0.0, 0.0}, 300.0, 1000.0,
                                                       {0.0, 1.0, 0.0},
                                                       {r.liquidLiquid, r.switch41, r.switch45}));
    ASSERT_EQ(exports_test::openThroughExport(dir_, "pure"), 0);
  }
  void TearDown() override { PACLOS(); }

  testing_support::StopThrows stop_;
  testing_support::TempDir dir_;
};

// Types 4 and 6 answer the vapour pressure at T, types 5 and 7 the boiling point at P, the
// feed all vapour at a dew point and all liquid at a bubble point.
TEST_P(PureFluidSaturation, DewAndBubblePointsAreTheVapourPressure) {
  for (const PureState& s : pureStates()) {
    SCOPED_TRACE(describe(s));
    const double psat = static_cast<double>(vapourPressure(s.name, s.t, s.p));
    const double tsat = static_cast<double>(saturationTemperature(s.name, s.p, s.tLo, s.tHi));
    for (const std::int32_t type : {kDewAtT, kBubbleAtT}) {
      SCOPED_TRACE("type " + std::to_string(type) + ", vapour pressure " + std::to_string(psat));
      const exports_test::VflashCall c = exports_test::vflash(type, s.t, s.p, s.z);
      ASSERT_EQ(c.ierr, 0);
      EXPECT_NEAR(c.pOut / 1000.0, psat, kWord * psat);
      EXPECT_EQ(type == kDewAtT ? c.fv : c.fl, 1.0);
      EXPECT_EQ((type == kDewAtT ? c.y : c.x).at(index(s)), 1.0);
    }
    for (const std::int32_t type : {kDewAtP, kBubbleAtP}) {
      SCOPED_TRACE("type " + std::to_string(type) + ", boiling point " + std::to_string(tsat));
      const exports_test::VflashCall c = exports_test::vflash(type, s.t, s.p, s.z);
      ASSERT_EQ(c.ierr, 0);
      EXPECT_NEAR(c.tOut, tsat, kWord * tsat);
      EXPECT_EQ(type == kDewAtP ? c.fv : c.fl, 1.0);
      EXPECT_EQ((type == kDewAtP ? c.y : c.x).at(index(s)), 1.0);
    }
  }
}

// Type 12 at P boils the fluid at its boiling point, the vapour the fraction asked for: the
// phases are the saturated vapour and liquid of its dew and bubble point at P, apart in
// enthalpy by the equation's latent heat.
TEST_P(PureFluidSaturation, FractionBoilsAtTheBoilingPoint) {
  for (const PureState& s : pureStates()) {
    SCOPED_TRACE(describe(s));
    const double tsat = static_cast<double>(saturationTemperature(s.name, s.p, s.tLo, s.tHi));
    const double latent = static_cast<double>(latentHeat(s.name, tsat, s.p));
    const exports_test::VflashCall dew = exports_test::vflash(kDewAtP, s.t, s.p, s.z);
    const exports_test::VflashCall bubble = exports_test::vflash(kBubbleAtP, s.t, s.p, s.z);
    ASSERT_EQ(dew.ierr, 0);
    ASSERT_EQ(bubble.ierr, 0);
    for (const double vfrac : {0.25, 0.8}) {
      SCOPED_TRACE("vapour fraction " + std::to_string(vfrac));
      const exports_test::VflashCall c = fractionAt(vfrac, s.t, s.p, s.z);
      ASSERT_EQ(c.ierr, 0);
      EXPECT_NEAR(c.tOut, tsat, kWord * tsat);
      EXPECT_NEAR(c.pOut, s.p * 1000.0, kWord * s.p * 1000.0);
      EXPECT_NEAR(c.fv, vfrac, 1e-6);
      EXPECT_NEAR(c.fl, 1.0 - vfrac, 1e-6);
      EXPECT_EQ(c.fw, 0.0);
      EXPECT_EQ(c.y.at(index(s)), 1.0);
      EXPECT_EQ(c.x.at(index(s)), 1.0);
      EXPECT_NEAR(c.hv, dew.hv, 1e-6 * std::fabs(dew.hv));
      EXPECT_NEAR(c.hl, bubble.hl, 1e-6 * std::fabs(bubble.hl));
      EXPECT_NEAR(c.sv, dew.sv, 1e-6 * std::fabs(dew.sv) + 1e-3);
      EXPECT_NEAR(c.sl, bubble.sl, 1e-6 * std::fabs(bubble.sl) + 1e-3);
      EXPECT_NEAR((c.hv - c.hl) / 1000.0, latent, 1e-5 * latent);  // the host's: 1000 x kJ/kmol
    }
  }
}

// At or above the fluid's critical temperature (types 4, 6) or pressure (5, 7, 12) there is
// no saturation point: refused, with a line that says why.
TEST_P(PureFluidSaturation, NoPointBeyondTheCriticalPoint) {
  const std::vector<double> propane{0.0, 1.0, 0.0};
  const fixtures::ComponentSpec c = fixtures::publishedComponent("PROPANE");
  struct Beyond {
    std::int32_t type;
    double t, p;
  };
  const double tc = c.criticalTemperature, pc = c.criticalPressure;
  for (const Beyond& b : {Beyond{kDewAtT, tc + 10.0, 3000.0}, Beyond{kBubbleAtT, tc + 0.5, 3000.0},
                          Beyond{kDewAtP, 300.0, pc * 1.2}, Beyond{kBubbleAtP, 300.0, pc * 1.01},
                          Beyond{kFraction, 300.0, pc * 1.2}}) {
    SCOPED_TRACE("type " + std::to_string(b.type) + " at " + std::to_string(b.t) + " K, " +
                 std::to_string(b.p) + " kPa");
    ::testing::internal::CaptureStdout();
    const exports_test::VflashCall r = b.type == kFraction
                                           ? fractionAt(0.5, b.t, b.p, propane)
                                           : exports_test::vflash(b.type, b.t, b.p, propane);
    const std::string lines = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.ierr, b.type == kFraction ? -151 : -101);
    EXPECT_EQ(r.fv + r.fl + r.fw, 0.0);
    EXPECT_NE(lines.find("THE FEED IS ONE COMPONENT AT OR ABOVE ITS CRITICAL"), std::string::npos)
        << lines;
  }
}

// A problem of propane alone: its points on every route as those of the feed above.
TEST(PureFluidProblem, OneComponentProblemBoilsAtItsVapourPressure) {
  testing_support::StopThrows stop;
  const std::vector<double> z{1.0};
  constexpr double t = 250.0, p = 1000.0;
  const double psat = static_cast<double>(vapourPressure("PROPANE", t, p));
  const double tsat = static_cast<double>(saturationTemperature("PROPANE", p, 280.0, 310.0));
  for (const exports_test::NamedRoute& r : exports_test::everyNamedRoute()) {
    SCOPED_TRACE(r.name);
    testing_support::TempDir dir;
    fixtures::buildProblem(
        dir.path(), exports_test::routedProblem("propane", {fixtures::publishedComponent("PROPANE")},
                                                {}, t, p, z,
                                                {r.liquidLiquid, r.switch41, r.switch45}));
    ASSERT_EQ(exports_test::openThroughExport(dir, "propane"), 0);
    for (const std::int32_t type : {kDewAtT, kBubbleAtT}) {
      const exports_test::VflashCall c = exports_test::vflash(type, t, p, z);
      ASSERT_EQ(c.ierr, 0) << "type " << type;
      EXPECT_NEAR(c.pOut / 1000.0, psat, kWord * psat) << "type " << type;
    }
    for (const std::int32_t type : {kDewAtP, kBubbleAtP}) {
      const exports_test::VflashCall c = exports_test::vflash(type, t, p, z);
      ASSERT_EQ(c.ierr, 0) << "type " << type;
      EXPECT_NEAR(c.tOut, tsat, kWord * tsat) << "type " << type;
    }
    const exports_test::VflashCall c = fractionAt(0.5, t, p, z);
    ASSERT_EQ(c.ierr, 0);
    EXPECT_NEAR(c.tOut, tsat, kWord * tsat);
    EXPECT_NEAR(c.fv, 0.5, 1e-6);
    PACLOS();
  }
}

INSTANTIATE_TEST_SUITE_P(EveryRoute, PureFluidSaturation,
                         ::testing::ValuesIn(exports_test::everyNamedRoute()),
                         [](const ::testing::TestParamInfo<exports_test::NamedRoute>& i) {
                           std::string n = i.param.name;
                           for (char& ch : n) {
                             if (std::isalnum(static_cast<unsigned char>(ch)) == 0) ch = '_';
                           }
                           return n + "_" + std::to_string(i.index);
                         });

}  // namespace pure_fluid_saturation
}  // namespace
