// The tangent-plane analysis against the minimisation of the tests' judge on their reference
// cubic (support/phase_judge.hpp), from several trial phases (the vapour-like and liquid-like
// Wilson trials and one trial rich in each component). For each feed the sign of the lowest
// tangent-plane distance decides STABL's answer, and the minimisation of the library from the
// same trial start ends on the stationary composition the judge's minimisation finds, with the
// same tm there.
//
// The stability examples of M. L. Michelsen, "The isothermal flash problem. Part I.
// Stability", Fluid Phase Equilibria 9 (1982) 1, are not in the project's data, so their
// compositions and results are not used. The feeds are instead the methane / hydrogen
// sulphide pair of that paper's Soave example with the pair coefficient 0.083 at 190 K and
// 40.53 bar, with and without propane, and methane / hydrogen sulphide / propane with
// Peng-Robinson and no pair coefficients; the component constants are the fixture builder's
// published ones (B. E. Poling, J. M. Prausnitz, J. P. O'Connell, The Properties of Gases and
// Liquids, 5th ed., 2001, Appendix A).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "flash/multiphase/slots.hpp"
#include "flash/multiphase/stability.hpp"
#include "multiphase_test_support.hpp"
#include "support/phase_judge.hpp"

namespace {
namespace tangent_plane_cases {

using namespace stability_test;
using Vector = std::vector<long double>;
constexpr std::int32_t kN = 3;

// The trials: vapour-like z_i K_i and liquid-like z_i/K_i with the reference's Wilson K-values
// (ln K_i = ln(Pc_i/P) + 5.373 (1 + omega_i)(1 - Tc_i/T)), and one trial rich in each present
// component (0.95 of it, the rest shared by the others present).
std::vector<Vector> trials(const pr_reference::Cubic& eos, const std::vector<double>& z) {
  const Vector k = eos.wilson();
  std::vector<Vector> out(2, Vector(z.size(), 0.0L));
  std::size_t present = 0;
  for (std::size_t i = 0; i < z.size(); ++i) {
    if (z[i] <= 0.0) continue;
    ++present;
    out[0][i] = z[i] * k[i];
    out[1][i] = z[i] / k[i];
  }
  for (std::size_t j = 0; j < z.size(); ++j) {
    if (z[j] <= 0.0) continue;
    Vector w(z.size(), 0.0L);
    for (std::size_t i = 0; i < z.size(); ++i) {
      if (z[i] > 0.0) w[i] = i == j ? 0.95L : 0.05L / static_cast<long double>(present - 1);
    }
    out.push_back(w);
  }
  return out;
}

// The tangent plane of the phase X on the reference cubic.
phase_judge::TangentPlane planeOf(const pr_reference::Cubic& eos, const std::vector<double>& x) {
  return phase_judge::TangentPlane(eos, widen(x), {widen(x)});
}

// ---------------------------------------------------------------------------------------
// The library's side
// ---------------------------------------------------------------------------------------

std::vector<double> potentials(const std::vector<double>& z, double t, double p) {
  std::vector<double> lnphi(z.size()), d(z.size());
  std::int32_t ist = 0;
  double zf = 0.0;
  multiphase::STPHSG(kN, 1, multiphase::kLowerGibbs, ist, t, p, zf, z, lnphi, nullptr);
  for (std::size_t i = 0; i < z.size(); ++i) {
    d[i] = (z[i] > 0.0 ? std::log(z[i]) : -30.0) + lnphi[i];
  }
  return d;
}

class SlotsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { multiphase::installSlots(); }
};
const auto* const kSlots = ::testing::AddGlobalTestEnvironment(new SlotsEnvironment);

struct Case {
  std::int32_t set;
  bool soave;
  double k12, t, p;
  std::vector<double> z;
};

class TangentPlaneAnalysis : public ::testing::Test {
 protected:
  testing_support::StopThrows stop_;
  testing_support::TempDir dir_;
  StabilityProblem problem_{dir_};
};

TEST_F(TangentPlaneAnalysis, AgreesWithTheJudgesMinimisation) {
  const std::vector<Case> cases = {
      // Soave, k(CH4, H2S) = 0.083, 190 K, 40.53 bar.
      {kSoaveSet, true, kPairCoefficient, kExampleT, kExampleP, {0.5, 0.5, 0.0}},
      {kSoaveSet, true, kPairCoefficient, kExampleT, kExampleP, {0.45, 0.45, 0.10}},
      {kSoaveSet, true, kPairCoefficient, kExampleT, kExampleP, {0.20, 0.70, 0.10}},
      {kSoaveSet, true, kPairCoefficient, kExampleT, kExampleP, {0.80, 0.15, 0.05}},
      {kSoaveSet, true, kPairCoefficient, kExampleT, kExampleP, {0.02, 0.95, 0.03}},
      {kSoaveSet, true, kPairCoefficient, kExampleT, kExampleP, {0.96, 0.02, 0.02}},
      {kSoaveSet, true, kPairCoefficient, 200.0, kExampleP, {0.3, 0.6, 0.1}},
      // Peng-Robinson without pair coefficients.
      {kPengSet, false, 0.0, 250.0, 3000.0, {0.6, 0.0, 0.4}},
      {kPengSet, false, 0.0, 250.0, 3000.0, {0.5, 0.2, 0.3}},
      {kPengSet, false, 0.0, 300.0, 2000.0, {0.9, 0.05, 0.05}},
      {kPengSet, false, 0.0, 220.0, 5000.0, {0.3, 0.3, 0.4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "set " << c.set << ", " << c.t << " K, " << c.p
                                    << " kPa, z = " << c.z[0] << " " << c.z[1] << " " << c.z[2]);
    flash_test::useSet(c.set);
    const pr_reference::Cubic eos = referenceCubic(c.soave, c.t, c.p, c.k12);
    const phase_judge::TangentPlane plane = planeOf(eos, c.z);
    const std::vector<double> d = potentials(c.z, c.t, c.p);
    long double lowest = 0.0L;
    const std::vector<Vector> starts = trials(eos, c.z);
    for (std::size_t trial = 0; trial < starts.size(); ++trial) {
      const Vector& start = starts[trial];
      const phase_judge::Stationary found = plane.stationary(start);
      lowest = std::min(lowest, found.tm);
      SCOPED_TRACE(testing::Message()
                   << "trial " << trial << " end " << static_cast<double>(found.w[0]) << " "
                   << static_cast<double>(found.w[1]) << " tm " << static_cast<double>(found.tm));
      // The library's minimisation to convergence from the same start.
      std::vector<double> w(start.begin(), start.end());
      std::int32_t istat = -1, iflag = -1;
      double tm = 0.0;
      multiphase::STTPDM(kN, 1, istat, iflag, c.t, c.p, w, c.z, d, tm);
      EXPECT_EQ(istat, 2);
      for (std::size_t i = 0; i < 3; ++i) {
        if (c.z[i] == 0.0) {
          EXPECT_EQ(w[i], 0.0) << "an absent component stays absent";
        }
      }
      if (found.trivial) {
        EXPECT_EQ(iflag, 0);
        EXPECT_GT(tm, -1e-7);
        continue;
      }
      double sum = w[0] + w[1] + w[2];
      double off = 0.0;
      for (std::size_t i = 0; i < 3; ++i) {
        off = std::max(off, std::abs(w[i] / sum - static_cast<double>(found.w[i])));
      }
      if (off > 1e-6 && trial >= 2) {
        // From a component-rich start (not one STABL uses) the library's trial may give up by
        // its distance test: on the way past the feed, within a distance 0.1 of it in sqrt(W)
        // and with tm still positive. From next to the independent end it then converges to
        // that end.
        SCOPED_TRACE(testing::Message()
                     << "library stopped at " << w[0] / sum << " " << w[1] / sum << " tm " << tm);
        double dist = 0.0;
        for (std::size_t i = 0; i < 3; ++i) dist += w[i] + c.z[i] - 2.0 * std::sqrt(w[i] * c.z[i]);
        EXPECT_LT(std::sqrt(std::abs(dist)), 0.1);
        EXPECT_EQ(iflag, 0);
        EXPECT_GT(tm, 0.0);
        for (std::size_t i = 0; i < 3; ++i) {
          w[i] = static_cast<double>(found.w[i] * (1.0L - found.tm)) * (i == 0 ? 1.01 : 1.0);
        }
        multiphase::STTPDM(kN, 1, istat, iflag, c.t, c.p, w, c.z, d, tm);
        EXPECT_EQ(istat, 2);
        sum = w[0] + w[1] + w[2];
      }
      for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(w[i] / sum, static_cast<double>(found.w[i]), 1e-6) << "component " << i;
      }
      EXPECT_NEAR(tm, static_cast<double>(found.tm), 1e-8);
      EXPECT_EQ(iflag, found.tm < -1e-7L ? 1 : 0);
      // Given the end as a stop, the same minimisation ends as soon as it is bound for it:
      // short of it, with fewer phase evaluations (where the plain run reached the end).
      if (off > 1e-6) continue;
      const std::vector<double> end{static_cast<double>(found.w[0]),
                                    static_cast<double>(found.w[1]),
                                    static_cast<double>(found.w[2])};
      const std::int64_t fullCalls = [&] {
        std::vector<double> again(start.begin(), start.end());
        const std::int64_t before = multiphase::THMISC.phaseCalls;
        multiphase::STTPDM(kN, 1, istat, iflag, c.t, c.p, again, c.z, d, tm);
        return multiphase::THMISC.phaseCalls - before;
      }();
      multiphase::TrialStops stops;
      stops.radius = 0.002;
      stops.add(end.data());
      std::vector<double> stopped(start.begin(), start.end());
      const std::int64_t before = multiphase::THMISC.phaseCalls;
      multiphase::STTPDM(kN, 1, istat, iflag, c.t, c.p, stopped, c.z, d, tm, stops);
      EXPECT_EQ(istat, 3) << "bound for the stop";
      EXPECT_LT(multiphase::THMISC.phaseCalls - before, fullCalls);
    }
    // STABL's decision, from Wilson's K-values, is the sign of the lowest tangent-plane
    // distance over all trials.
    std::vector<double> lnk(3, 0.0), x(3), y(3);
    for (std::size_t i = 0; i < 3; ++i) {
      if (c.z[i] > 0.0) lnk[i] = static_cast<double>(std::log(starts[0][i] / c.z[i]));
    }
    double frac = 0.5;
    std::int32_t isplit = -1, ierr = -1;
    multiphase::STABL(kN, c.t, c.p, lnk, c.z, x, y, frac, isplit, 0, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(isplit, lowest < -1e-7L ? 1 : 0) << "lowest tm " << static_cast<double>(lowest);
    if (isplit != 1) continue;
    // A split's phases have equal fugacities by the reference equation of state, and its liquid
    // is stable: no trial finds a negative distance from its tangent plane.
    const Vector lx = eos.lnPhi(widen(x)), ly = eos.lnPhi(widen(y));
    for (std::size_t i = 0; i < 3; ++i) {
      if (c.z[i] == 0.0) continue;
      EXPECT_NEAR(static_cast<double>(std::log(static_cast<long double>(x[i])) + lx[i] -
                                      std::log(static_cast<long double>(y[i])) - ly[i]),
                  0.0, 1e-6);
    }
    const phase_judge::TangentPlane ofLiquid = planeOf(eos, x);
    for (const Vector& trial : trials(eos, x)) {
      EXPECT_GT(ofLiquid.stationary(trial).tm, -1e-9L) << "the split's liquid is unstable";
    }
  }
}

}  // namespace tangent_plane_cases
}  // namespace
