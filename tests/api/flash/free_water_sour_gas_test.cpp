// A sour gas with water (methane, ethane, propane, carbon dioxide, hydrogen sulphide, water) in a
// set that decants free water, without liquid-liquid K-values, at states where the default
// free-water flash answers one hydrocarbon phase beside free water. The tests' own long-double
// tangent-plane minimisation (support/phase_judge.hpp) judges that phase on the free-water
// model's basis: the water-free hydrocarbons, a vapour at their partial pressure P (1 - y_w) on
// the equation's largest root and a liquid at P on its smallest, each diluted by its dry share,
//   ln f_i = ln w'_i + ln phi_i(w', P_w) + ln(1 - w_w)   (ln P common to both kinds),
// y_w and x_w the water the set's correlations give its vapour and hydrocarbon liquid.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "routed_problem.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

using phase_judge::Real;

constexpr std::size_t kWater = 5;  // 0-based

std::vector<fixtures::ComponentSpec> sourGasComponents() {
  std::vector<fixtures::ComponentSpec> c;
  for (const char* n :
       {"METHANE", "ETHANE", "PROPANE", "CARBON DIOXIDE", "HYDROGEN SULFIDE", "WATER"}) {
    c.push_back(fixtures::publishedComponent(n));
  }
  return c;
}
// Water against the hydrocarbons 0.5, carbon dioxide / water 0.2, hydrogen sulphide / water
// 0.04, methane, ethane and propane against carbon dioxide 0.12, 0.13, 0.135 and against
// hydrogen sulphide 0.08, 0.085, 0.08, carbon dioxide / hydrogen sulphide 0.10.
const std::vector<double> kSourGasKij{0.0,  0.0,  0.0, 0.12, 0.13, 0.135, 0.08, 0.085,
                                      0.08, 0.10, 0.5, 0.5,  0.5,  0.2,   0.04};

// VFLASH of type 1 of Z at T K and P kPa in the set that decants the water, on the switches
// of ROUTE, in a freshly opened problem; the lines it printed into PRINTED.
exports_test::VflashCall sourFlash(std::int32_t switch41, std::int32_t switch45, double t, double p,
                                   const std::vector<double>& z, std::string& printed) {
  fixtures::ProblemDescription d = exports_test::routedProblem(
      "wetsour", sourGasComponents(), kSourGasKij, t, p, z, {false, switch41, switch45});
  exports_test::decantFreeWater(d, static_cast<std::int32_t>(kWater) + 1);
  testing_support::TempDir dir;
  fixtures::buildProblem(dir.path(), d);
  EXPECT_EQ(exports_test::openThroughExport(dir, "wetsour"), 0);
  ::testing::internal::CaptureStdout();
  const exports_test::VflashCall call = exports_test::vflash(1, t, p, z);
  printed = ::testing::internal::GetCapturedStdout();
  PACLOS();
  return call;
}

// The free-water model's ln phi of the water-free hydrocarbons at T and P, the vapour holding
// the water fraction YW and the liquid XW (the ln P common to both left out).
class FreeWaterModel {
 public:
  FreeWaterModel(double t, double p, Real yw, Real xw)
      : yw_(yw), xw_(xw), vapour_(dryEquation(t, p * (1.0L - yw))), liquid_(dryEquation(t, p)) {}

  // ROOT 1: as a vapour, 2: as a liquid, 0: the kind of the lower Gibbs energy.
  std::vector<Real> lnPhi(const std::vector<Real>& w, int root) const {
    if (root == 0) {
      const std::vector<Real> v = lnPhi(w, 1), l = lnPhi(w, 2);
      if (v.empty() || l.empty()) return v.empty() ? l : v;
      Real gv = 0.0L, gl = 0.0L;
      for (std::size_t i = 0; i < w.size(); ++i) {
        gv += w[i] * v[i];
        gl += w[i] * l[i];
      }
      return gv < gl ? v : l;
    }
    std::vector<Real> lp = root == 1 ? vapour_.lnPhi(w, nullptr, 1) : liquid_.lnPhi(w, nullptr, 2);
    const Real dilution = std::log(1.0L - (root == 1 ? yw_ : xw_));
    for (Real& e : lp) e += dilution;
    return lp;
  }

 private:
  static pr_reference::PengRobinson dryEquation(double t, Real p) {
    const std::vector<fixtures::ComponentSpec> c = sourGasComponents();
    std::vector<pr_reference::Component> dry;
    for (std::size_t i = 0; i < kWater; ++i) {
      dry.push_back({c[i].criticalTemperature, c[i].criticalPressure, c[i].acentricFactor});
    }
    // The hydrocarbons' pairs come first in the packed list (the water's row is its last).
    const std::vector<Real> kij(kSourGasKij.begin(),
                                kSourGasKij.begin() + kWater * (kWater - 1) / 2);
    return pr_reference::PengRobinson(dry, kij, t, p);
  }
  Real yw_, xw_;
  pr_reference::PengRobinson vapour_, liquid_;
};

std::vector<Real> dryFractions(const std::vector<double>& x) {
  std::vector<Real> w(x.begin(), x.begin() + kWater);
  Real sum = 0.0L;
  for (const Real e : w) sum += e;
  for (Real& e : w) e /= sum;
  return w;
}

// States where the default free-water flash answers one hydrocarbon phase beside free water
// (status 0, no vapour) that is unstable on the model's basis: the feed's one phase is dense
// (V/b about 4) and splits, on the equation, into a vapour and a liquid near their critical
// point. Every checked route refused them -101 with the general line " THE FLASH FOUND NO STATE
// THAT MEETS THE REQUEST", which gave the host no cause. The free-water flash's re-split of
// the phase from the check's trial converges on the model's basis to a tie line the feed lies
// beyond (a vapour fraction of -0.08 at the first state), so no vapour and liquid of the model
// split the feed there; the routes refuse the state with a line that says so. The judge shows
// the refusal sound: the default flash's phase lies below its own tangent plane on the model's
// basis (by 0.7 to 8e-4), an answer no checked route may give under status 0.
TEST(FreeWaterSourGas, CheckedRoutesRefuseAnUnstablePhaseTheModelCannotSplitAndSayWhy) {
  testing_support::StopThrows stop;
  struct Row {
    double t, p;  // K, kPa
    std::vector<double> z;
  };
  const std::vector<Row> rows{
      {318.9, 6541.0, {0.03541, 0.04380, 0.28314, 0.38949, 0.23716, 0.011}},
      {318.9, 6541.0, {0.09301, 0.40794, 0.09187, 0.01456, 0.38162, 0.011}},
      {318.9, 6541.0, {0.10295, 0.28621, 0.19238, 0.15826, 0.24919, 0.011}},
      {310.4, 8322.0, {0.22580, 0.03383, 0.11523, 0.07430, 0.22084, 0.33}},
  };
  struct Route {
    std::int32_t switch41, switch45;
  };
  const std::vector<Route> checked{{2, 0}, {-1, 0}, {3, 0}, {1000, 0}, {0, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.t) + " K, " + std::to_string(r.p) + " kPa, methane " +
                 std::to_string(r.z[0]));
    // The default flash's one phase, and the vapour's water at T and P from the same set's
    // answer of methane beside free water.
    std::string printed;
    const exports_test::VflashCall d = sourFlash(0, 0, r.t, r.p, r.z, printed);
    ASSERT_EQ(d.ierr, 0);
    ASSERT_EQ(d.fv, 0.0);
    ASSERT_GT(d.fl, 0.0);
    ASSERT_GT(d.fw, 0.0);
    const exports_test::VflashCall gas =
        sourFlash(0, 0, r.t, r.p, {0.5, 0.0, 0.0, 0.0, 0.0, 0.5}, printed);
    ASSERT_EQ(gas.ierr, 0);
    ASSERT_GT(gas.fv, 0.0);
    const FreeWaterModel model(r.t, r.p, gas.y[kWater], d.x[kWater]);
    const std::vector<Real> liquid = dryFractions(d.x);
    phase_judge::TangentPlane plane(
        [&model](const std::vector<Real>& w, int root) { return model.lnPhi(w, root); }, liquid,
        {liquid}, [&model](const std::vector<Real>& w, int) { return model.lnPhi(w, 2); });
    const phase_judge::Least least = plane.least();
    EXPECT_LT(least.away, -phase_judge::kMissing) << "the default flash's phase is stable";

    for (const Route& route : checked) {
      SCOPED_TRACE("41 = " + std::to_string(route.switch41) +
                   ", 45 = " + std::to_string(route.switch45));
      const exports_test::VflashCall c =
          sourFlash(route.switch41, route.switch45, r.t, r.p, r.z, printed);
      EXPECT_EQ(c.ierr, -101);
      EXPECT_NE(printed.find("THE HYDROCARBON PHASE BESIDE FREE WATER IS UNSTABLE AND NO VAPOUR "
                             "AND LIQUID SPLIT OF IT CONVERGED"),
                std::string::npos)
          << printed;
    }
  }
}

}  // namespace
