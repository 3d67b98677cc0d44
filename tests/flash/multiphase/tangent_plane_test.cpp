// The tangent-plane analysis against an independent minimiser written here: successive
// substitution followed by quasi-Newton (BFGS) steps in long double on the test's own cubic,
// from several trial phases (the vapour-like and liquid-like Wilson trials and one trial rich
// in each component). For each feed the sign of the lowest tangent-plane distance decides
// STABL's answer, and the minimisation of the library from the same trial start ends on the
// stationary composition the independent minimiser finds, with the same tm there.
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

namespace {

using namespace stability_test;
using Vector = std::vector<long double>;
constexpr std::int32_t kN = 3;

// ---------------------------------------------------------------------------------------
// The independent minimiser
// ---------------------------------------------------------------------------------------

// tm(W) = 1 + sum W_i (ln W_i + ln phi_i(W) - d_i - 1) of the trial amounts W over the
// components present in the feed, and its gradient in alpha_i = 2 sqrt(W_i):
// dtm/dalpha_i = sqrt(W_i) (ln W_i + ln phi_i(W) - d_i) (the sum W_j dln phi_j/dW_i vanishes).
class TangentPlane {
 public:
  TangentPlane(const TestEos& eos, const std::vector<double>& z) : eos_(eos), z_(widen(z)) {
    const Vector lz = eos_.lnphi(z_);
    d_.assign(z_.size(), 0.0L);
    for (std::size_t i = 0; i < z_.size(); ++i) {
      if (present(i)) d_[i] = std::log(z_[i]) + lz[i];
    }
  }
  bool present(std::size_t i) const { return z_[i] > 0.0L; }
  const Vector& feed() const { return z_; }

  // ln(phi) of the normalised amounts W.
  Vector lnphi(const Vector& w) const {
    long double s = 0.0L;
    for (long double v : w) s += v;
    Vector x(w.size());
    for (std::size_t i = 0; i < w.size(); ++i) x[i] = w[i] / s;
    return eos_.lnphi(x);
  }
  long double tm(const Vector& w, Vector* gradient) const {
    const Vector lp = lnphi(w);
    long double t = 1.0L;
    for (std::size_t i = 0; i < w.size(); ++i) {
      if (!present(i) || w[i] <= 0.0L) {
        if (gradient != nullptr) (*gradient)[i] = 0.0L;
        continue;
      }
      const long double g = std::log(w[i]) + lp[i] - d_[i];
      t += w[i] * (g - 1.0L);
      if (gradient != nullptr) (*gradient)[i] = std::sqrt(w[i]) * g;
    }
    return t;
  }
  // Successive substitution: ln W_i = d_i - ln phi_i(W).
  void substitute(Vector& w, int steps) const {
    for (int k = 0; k < steps; ++k) {
      const Vector lp = lnphi(w);
      for (std::size_t i = 0; i < w.size(); ++i) {
        w[i] = present(i) ? std::exp(d_[i] - lp[i]) : 0.0L;
      }
    }
  }

 private:
  const TestEos& eos_;
  Vector z_, d_;
};

long double largest(const Vector& v) {
  long double m = 0.0L;
  for (long double e : v) m = std::max(m, std::abs(e));
  return m;
}

// BFGS in alpha = 2 sqrt(W) with a backtracking line search, from W (in/out) until the
// largest gradient component is below 1e-13. Returns tm at the end.
long double quasiNewton(const TangentPlane& plane, Vector& w) {
  const std::size_t n = w.size();
  Vector a(n), g(n), gNew(n), aNew(n), wNew(n), s(n), y(n), dir(n);
  for (std::size_t i = 0; i < n; ++i) a[i] = 2.0L * std::sqrt(w[i]);
  std::vector<Vector> h(n, Vector(n, 0.0L));  // inverse Hessian estimate
  for (std::size_t i = 0; i < n; ++i) h[i][i] = 1.0L;
  long double f = plane.tm(w, &g);
  for (int it = 0; it < 500 && largest(g) > 1e-13L; ++it) {
    for (std::size_t i = 0; i < n; ++i) {
      dir[i] = 0.0L;
      for (std::size_t j = 0; j < n; ++j) dir[i] -= h[i][j] * g[j];
    }
    long double slope = 0.0L;
    for (std::size_t i = 0; i < n; ++i) slope += dir[i] * g[i];
    if (slope >= 0.0L) {  // not a descent direction: restart from steepest descent
      for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) h[i][j] = i == j ? 1.0L : 0.0L;
        dir[i] = -g[i];
      }
      slope = 0.0L;
      for (std::size_t i = 0; i < n; ++i) slope -= g[i] * g[i];
    }
    long double step = 1.0L, fNew = f;
    for (int k = 0; k < 60; ++k, step *= 0.5L) {
      for (std::size_t i = 0; i < n; ++i) {
        aNew[i] = plane.present(i) ? std::max(a[i] + step * dir[i], 1e-30L) : 0.0L;
        wNew[i] = aNew[i] * aNew[i] / 4.0L;
      }
      fNew = plane.tm(wNew, &gNew);
      if (fNew <= f + 1e-4L * step * slope) break;
    }
    long double sy = 0.0L;
    for (std::size_t i = 0; i < n; ++i) {
      s[i] = aNew[i] - a[i];
      y[i] = gNew[i] - g[i];
      sy += s[i] * y[i];
    }
    if (sy > 1e-30L) {
      Vector hy(n, 0.0L);
      long double yhy = 0.0L;
      for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) hy[i] += h[i][j] * y[j];
        yhy += y[i] * hy[i];
      }
      for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
          h[i][j] += (sy + yhy) * s[i] * s[j] / (sy * sy) - (hy[i] * s[j] + s[i] * hy[j]) / sy;
        }
      }
    }
    a = aNew;
    w = wNew;
    g = gNew;
    f = fNew;
  }
  return f;
}

// A stationary point of the tangent-plane distance reached from one trial.
struct Point {
  Vector w;        // normalised composition
  long double tm;  // modified tangent-plane distance there
  bool trivial;    // the feed itself
};

Point minimise(const TangentPlane& plane, Vector w) {
  plane.substitute(w, 15);
  Point p;
  p.tm = quasiNewton(plane, w);
  long double s = 0.0L;
  for (long double v : w) s += v;
  p.w = w;
  for (long double& v : p.w) v /= s;
  long double off = 0.0L;
  for (std::size_t i = 0; i < w.size(); ++i)
    off = std::max(off, std::abs(p.w[i] - plane.feed()[i]));
  p.trivial = off < 1e-4L;
  return p;
}

// The trials: vapour-like z_i K_i and liquid-like z_i/K_i with Wilson's K-values
// (ln K_i = ln(Pc_i/P) + 5.373 (1 + omega_i)(1 - Tc_i/T)), and one trial rich in each present
// component (0.95 of it, the rest shared by the others present).
std::vector<Vector> trials(const std::vector<double>& z, double t, double p) {
  const std::vector<fixtures::ComponentSpec> comps = flash_test::components(componentNames());
  std::vector<Vector> out(2, Vector(z.size(), 0.0L));
  std::size_t present = 0;
  for (std::size_t i = 0; i < z.size(); ++i) {
    if (z[i] <= 0.0) continue;
    ++present;
    const fixtures::ComponentSpec& c = comps[i];
    const long double k =
        c.criticalPressure / p *
        std::exp(5.373L * (1.0L + c.acentricFactor) * (1.0L - c.criticalTemperature / t));
    out[0][i] = z[i] * k;
    out[1][i] = z[i] / k;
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

TEST_F(TangentPlaneAnalysis, AgreesWithAnIndependentMinimiser) {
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
    const TestEos eos(c.soave, c.t, c.p, c.k12);
    const TangentPlane plane(eos, c.z);
    const std::vector<double> d = potentials(c.z, c.t, c.p);
    long double lowest = 0.0L;
    const std::vector<Vector> starts = trials(c.z, c.t, c.p);
    for (std::size_t trial = 0; trial < starts.size(); ++trial) {
      const Vector& start = starts[trial];
      const Point found = minimise(plane, start);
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
    // A split's phases have equal fugacities by the test's equation of state, and its liquid
    // is stable: no trial finds a negative distance from its tangent plane.
    const Vector lx = eos.lnphi(widen(x)), ly = eos.lnphi(widen(y));
    for (std::size_t i = 0; i < 3; ++i) {
      if (c.z[i] == 0.0) continue;
      EXPECT_NEAR(static_cast<double>(std::log(static_cast<long double>(x[i])) + lx[i] -
                                      std::log(static_cast<long double>(y[i])) - ly[i]),
                  0.0, 1e-6);
    }
    const TangentPlane ofLiquid(eos, x);
    for (const Vector& trial : trials(x, c.t, c.p)) {
      EXPECT_GT(minimise(ofLiquid, trial).tm, -1e-9L) << "the split's liquid is unstable";
    }
  }
}

}  // namespace
