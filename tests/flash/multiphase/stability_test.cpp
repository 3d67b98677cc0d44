// The stability test on the methane / hydrogen sulphide example with the Soave equation
// (M. L. Michelsen, "The isothermal flash problem. Part I. Stability", Fluid Phase Equilibria
// 9 (1982) 1: 190 K, 40.53 bar), with the pair coefficient 0.083 and the published component
// constants of the fixture builder, checked against the tests' reference cubic and the tangent-plane
// minimisation of their judge; the stability equation of state against the reference, with its
// runs of pair coefficients and its cache; the Gibbs minimisation of a split; the vector services
// and their faults.
#include "flash/multiphase/stability.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/multiphase/slots.hpp"
#include "flash/multiphase/split_newton.hpp"
#include "methods/methods.hpp"
#include "multiphase_test_support.hpp"
#include "services/kept_values.hpp"
#include "services/services.hpp"
#include "storage/storage.hpp"
#include "support/phase_judge.hpp"
#include "thermo/equilibrium/equilibrium.hpp"
#include "thermo/pure/pure.hpp"

namespace {

using namespace stability_test;
constexpr std::int32_t kN = 3;

class SlotsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { multiphase::installSlots(); }
};
const auto* const kSlots = ::testing::AddGlobalTestEnvironment(new SlotsEnvironment);

class Stability : public ::testing::Test {
 protected:
  void SetUp() override { flash_test::useSet(kSoaveSet); }
  testing_support::StopThrows stop_;
  testing_support::TempDir dir_;
  StabilityProblem problem_{dir_};
};

// Feed potentials d_i = ln z_i + ln phi_i(z) at the lower-Gibbs root.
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

// ---------------------------------------------------------------------------------------
// The equation of state
// ---------------------------------------------------------------------------------------

// Both evaluators give the reference's ln(phi) on their roots for the codes whose pair
// coefficients come in runs of NP words (101, 124) and of 2 NP words (111, first half read),
// with ln P added on request.
TEST_F(Stability, EvaluatorsMatchTheReferenceEquationOfState) {
  struct Case {
    std::int32_t set;
    bool soave;
  };
  const std::vector<double> x{0.3, 0.5, 0.2};
  for (const Case& c :
       {Case{kSoaveSet, true}, Case{kShiftedSet, false}, Case{kAsymmetricSet, false}}) {
    SCOPED_TRACE(c.set);
    flash_test::useSet(c.set);
    const pr_reference::Cubic eos = referenceCubic(c.soave, kExampleT, kExampleP, kPairCoefficient);
    std::vector<double> lnphi(3);
    double z = 0.0;
    std::int32_t status = -1;
    multiphase::STEOSV(kN, x, lnphi, kExampleT, kExampleP, z, 0, 0, status);
    EXPECT_EQ(status, 0);
    const std::vector<long double> vapour = eos.lnPhi(widen(x), nullptr, 1);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(lnphi[i], vapour[i], 1e-9);
    multiphase::STEOSL(kN, x, lnphi, kExampleT, kExampleP, z, 0, 1, status);
    const std::vector<long double> liquid = eos.lnPhi(widen(x), nullptr, 2);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(lnphi[i], liquid[i] + std::log(kExampleP), 1e-9);
      EXPECT_NEAR(multiphase::STBFUG.lnphi[i], liquid[i], 1e-9);
    }
  }
}

// Both roots from one evaluation are what STPHSG gives for each root alone, bit for bit, on
// mixtures of one real root and of three, for amounts that do not sum to one: the phase
// identification takes them in place of two evaluations and must not move a label.
TEST_F(Stability, BothRootsFromOneEvaluationAreEachRootsEvaluation) {
  struct Case {
    double t, p;
    std::vector<double> x;
    bool threeRoots;  // a check on the case itself
  };
  const std::vector<Case> cases = {
      {kExampleT, kExampleP, {0.5, 0.5, 0.0}, false},    // dense, one root
      {kExampleT, kExampleP, {1.8, 0.2, 0.0}, false},    // methane-rich, twice the amount
      {kExampleT, kExampleP, {0.05, 0.9, 0.05}, false},  // H2S-rich
      {kExampleT, 1000.0, {0.5, 0.5, 0.0}, true},        // a vapour root beside a liquid root
      {kExampleT, 1000.0, {0.2, 0.6, 0.2}, true},        // H2S-rich, both roots
      {kExampleT, 100.0, {0.3, 0.5, 0.2}, true},         // a gas beside its liquid root
      {300.0, 100.0, {0.3, 0.5, 0.2}, false},            // a gas, one root
      {kExampleT, kExampleP, {0.0, 0.0, 0.0}, false},    // no amount: evaluated at zeros
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.t << " K, " << c.p << " kPa, x " << c.x[0] << " " << c.x[1] << " " << c.x[2]);
    std::vector<double> v(3), l(3), bothV(3, -1.0), bothL(3, -1.0);
    std::int32_t istV = 0, istL = 0;
    double zv = 0.0, zl = 0.0;
    multiphase::STPHSG(kN, multiphase::kLnPhiOnly, multiphase::kVapourOnly, istV, c.t, c.p, zv, c.x,
                       v, nullptr);
    multiphase::STPHSG(kN, multiphase::kLnPhiOnly, multiphase::kLiquidOnly, istL, c.t, c.p, zl, c.x,
                       l, nullptr);
    multiphase::BothRoots r;
    ASSERT_TRUE(multiphase::phaseBothRoots(kN, c.t, c.p, c.x, bothV, bothL, r));
    EXPECT_EQ(zv != zl, c.threeRoots);
    // Equal, or not a number alike (the zero amounts have no attraction to divide by).
    const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    EXPECT_TRUE(same(r.zv, zv)) << r.zv << " against " << zv;
    EXPECT_TRUE(same(r.zl, zl)) << r.zl << " against " << zl;
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_TRUE(same(bothV[i], v[i])) << "component " << i << ": " << bothV[i] << " " << v[i];
      EXPECT_TRUE(same(bothL[i], l[i])) << "component " << i << ": " << bothL[i] << " " << l[i];
    }
  }
}

// The composition derivatives of a trial phase are exact for every accepted code, 122
// included: symmetric, Gibbs-Duhem, and central differences of ln(phi) in the mole numbers.
TEST_F(Stability, TrialPhaseDerivativesHoldForEveryCode) {
  const std::vector<double> n{0.3, 0.5, 0.2};
  for (const std::int32_t set : {kSoaveSet, kAssociatingSet, kAsymmetricSet}) {
    SCOPED_TRACE(set);
    flash_test::useSet(set);
    static multiphase::ComponentMatrix m;  // 320 kB: not on the stack
    std::vector<double> lnphi(3), up(3), down(3);
    std::int32_t ist = 0;
    double z = 0.0;
    multiphase::STPHSG(kN, 2, multiphase::kLowerGibbs, ist, kExampleT, kExampleP, z, n, lnphi, &m);
    ASSERT_EQ(ist, 0);
    for (std::size_t j = 0; j < 3; ++j) {
      double gd = 0.0;
      for (std::size_t i = 0; i < 3; ++i) {
        gd += n[i] * m(i, j);
        EXPECT_EQ(m(i, j), m(j, i));
      }
      EXPECT_NEAR(gd, 0.0, 1e-10);
      const double h = 1e-6;
      std::vector<double> nu = n, nd = n;
      nu[j] += h;
      nd[j] -= h;
      multiphase::STPHSG(kN, 1, multiphase::kLowerGibbs, ist, kExampleT, kExampleP, z, nu, up,
                         nullptr);
      multiphase::STPHSG(kN, 1, multiphase::kLowerGibbs, ist, kExampleT, kExampleP, z, nd, down,
                         nullptr);
      for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(m(i, j), (up[i] - down[i]) / (2.0 * h), 1e-6) << "i=" << i << " j=" << j;
      }
    }
  }
}

// Alpha of every form through STEOSP equals the pure-component kernel's.
TEST(STEOSP, AlphaOfEveryFormIsTheKernels) {
  const std::vector<std::int32_t> forms{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 16, 20, 99};
  const std::size_t n = forms.size();
  std::vector<double> sqrtac(n, 20.0), tc(n, 400.0), h;
  for (std::size_t i = 0; i < n; ++i) {
    for (double v : {0.6, 0.9, 1.1}) h.push_back(v);
  }
  for (double t : {150.0, 380.0, 700.0}) {
    std::vector<double> s1(n), a1(n), s2(n), a2(n), at(n), att(n);
    multiphase::STEOSP(sqrtac, h, forms, static_cast<std::int32_t>(n), t, tc, s1, a1);
    pure::EOSTWU(sqrtac, h, forms, 1, 3, static_cast<std::int32_t>(n), t, tc, s2, a2, at, att);
    EXPECT_EQ(a1, a2);
    EXPECT_EQ(s1, s2);
  }
}

// The cache: a second evaluation at the same T forms no terms, nor does one at a higher
// level, a kernel evaluation in between changes nothing of the test's terms, and a kernel
// evaluation first never makes the test skip its own.
TEST_F(Stability, TemperatureCacheServesOnlyItsOwnTerms) {
  const std::vector<double> x{0.4, 0.5, 0.1};
  std::vector<double> lnphi(3), first(3), kernel(3);
  double z = 0.0;
  std::int32_t status = 0;
  multiphase::forgetStabilityTerms();
  // A kernel evaluation at T first.
  std::int32_t numerical = 0, fstatus = 0;
  const std::vector<std::int32_t> flags(3, 1);
  equilibrium::FVCALC(kN, x, kernel, kExampleT, kExampleP, z, 0, 0, flags, 0, fstatus, numerical);
  const std::int64_t before = multiphase::THMISC.termEvaluations;
  multiphase::STEOSV(kN, x, first, kExampleT, kExampleP, z, 0, 0, status);
  EXPECT_EQ(multiphase::THMISC.termEvaluations, before + 1);
  multiphase::STEOSV(kN, x, lnphi, kExampleT, kExampleP, z, 0, 0, status);
  EXPECT_EQ(multiphase::THMISC.termEvaluations, before + 1) << "a hit at the same T";
  multiphase::STEOSV(kN, x, lnphi, kExampleT, kExampleP, z, 100, 0, status);
  EXPECT_EQ(multiphase::THMISC.termEvaluations, before + 1) << "a higher level: a hit";
  equilibrium::FVCALC(kN, x, kernel, kExampleT + 10.0, kExampleP, z, 0, 0, flags, 0, fstatus,
                      numerical);
  multiphase::STEOSV(kN, x, lnphi, kExampleT, kExampleP, z, 0, 0, status);
  EXPECT_EQ(lnphi, first);
  multiphase::STEOSV(kN, x, lnphi, kExampleT + 10.0, kExampleP, z, 0, 0, status);
  EXPECT_EQ(multiphase::THMISC.termEvaluations, before + 2) << "another T";
  multiphase::forgetStabilityTerms();
  multiphase::STEOSV(kN, x, lnphi, kExampleT, kExampleP, z, 0, 0, status);
  EXPECT_EQ(lnphi, first);
  EXPECT_EQ(multiphase::THMISC.termEvaluations, before + 3);
}

// The composition derivatives after terms formed without them, at the same T and at a new
// one (where the pair matrix of the former T is still held), are those of an evaluation from
// no cached terms, bit for bit.
TEST_F(Stability, DerivativesAfterTermsFormedWithoutThemAreFreshOnes) {
  const std::vector<double> x{0.4, 0.5, 0.1};
  std::vector<double> lnphi(3);
  double z = 0.0;
  std::int32_t status = 0;
  const auto derivatives = [&](double t) {
    multiphase::STEOSV(kN, x, lnphi, t, kExampleP, z, 100, 0, status);
    std::vector<double> m;
    for (std::size_t j = 0; j < 3; ++j) {
      for (std::size_t i = 0; i < 3; ++i) m.push_back(multiphase::STBFUG.m(i, j));
    }
    return m;
  };
  const auto fresh = [&](double t) {
    multiphase::forgetStabilityTerms();
    return derivatives(t);
  };
  const double warmer = kExampleT + 10.0;
  const std::vector<double> atT = fresh(kExampleT), atWarmer = fresh(warmer);
  ASSERT_NE(atT, atWarmer);
  for (const double t : {kExampleT, warmer}) {
    SCOPED_TRACE(t);
    const std::vector<double>& expected = t == kExampleT ? atT : atWarmer;
    // Terms formed with derivatives at the other T, then without them at T.
    derivatives(t == kExampleT ? warmer : kExampleT);
    multiphase::STEOSV(kN, x, lnphi, t, kExampleP, z, 0, 0, status);
    EXPECT_EQ(derivatives(t), expected) << "after terms of another T";
    multiphase::STEOSV(kN, x, lnphi, t, kExampleP, z, 0, 0, status);
    EXPECT_EQ(derivatives(t), expected) << "after a hit without derivatives";
  }
}

// The cache where its caller vouches for the block (HeldBlockVouched): a second evaluation in
// the scope is a hit, but a block loaded in the scope (set 6 holds set 1's equation and words,
// at another address) and a word written between two scopes are compared and seen, never
// served from terms of the words held before.
TEST_F(Stability, VouchedCacheSeesBlocksLoadedAndWordsWrittenBetweenScopes) {
  const std::vector<double> x{0.4, 0.5, 0.1};
  std::vector<double> plain(3), lnphi(3);
  double z = 0.0;
  std::int32_t status = 0;
  const auto evaluate = [&](std::vector<double>& out) {
    multiphase::STEOSV(kN, x, out, kExampleT, kExampleP, z, 0, 0, status);
  };
  // The held block's first pair word (A of k between methane and hydrogen sulphide).
  const auto pairWord = [] {
    return methods::LDSTAT.realSector1 + pure::cubicblock::pairs(kN);
  };
  multiphase::forgetStabilityTerms();
  evaluate(plain);
  const double held = storage::CORSTO.real(pairWord());
  storage::CORSTO.setReal(pairWord(), held + 0.05);
  const std::int64_t before = multiphase::THMISC.termEvaluations;
  {
    const multiphase::HeldBlockVouched scope;
    evaluate(lnphi);
    EXPECT_EQ(multiphase::THMISC.termEvaluations, before + 1) << "the written word compared";
    ASSERT_NE(lnphi, plain);
    const std::vector<double> written = lnphi;
    evaluate(lnphi);
    EXPECT_EQ(multiphase::THMISC.termEvaluations, before + 1) << "vouched: a hit";
    EXPECT_EQ(lnphi, written);
    flash_test::useSet(kSoaveLiquidsSet);
    evaluate(lnphi);
    EXPECT_EQ(lnphi, plain) << "the block loaded in the scope";
  }
  storage::CORSTO.setReal(pairWord(), held + 0.05);
  {
    const multiphase::HeldBlockVouched scope;
    evaluate(lnphi);
    EXPECT_NE(lnphi, plain) << "a word written before the scope";
  }
  storage::CORSTO.setReal(pairWord(), held);
  evaluate(lnphi);
  EXPECT_EQ(lnphi, plain);
}

// ---------------------------------------------------------------------------------------
// The tangent-plane test on the published example
// ---------------------------------------------------------------------------------------

// The distinct stationary points of the tangent-plane distance of the binary feed Z (the third
// component absent) other than the feed itself, as the judge's minimisation reaches them from
// starts spread over the binary: near either pure component and every 0.05 between.
std::vector<phase_judge::Stationary> binaryStationaryPoints(const pr_reference::Cubic& eos,
                                                            const std::vector<double>& z) {
  const phase_judge::TangentPlane plane(eos, widen(z), {widen(z)});
  std::vector<long double> firsts{1e-4L, 1.0L - 1e-4L};
  for (int k = 1; k < 20; ++k) firsts.push_back(k / 20.0L);
  std::vector<phase_judge::Stationary> points;
  for (const long double w1 : firsts) {
    const phase_judge::Stationary s = plane.stationary({w1, 1.0L - w1, 0.0L});
    const bool known = std::any_of(points.begin(), points.end(), [&s](const auto& p) {
      return std::fabs(p.w[0] - s.w[0]) < 1e-6L;
    });
    if (!s.trivial && !known) points.push_back(s);
  }
  return points;
}

// Over feeds on both sides of the instability, the sign of the least tangent-plane distance
// decides STABL's answer, and the minimisation from a start off each stationary point that the
// judge's minimisation reaches ends on it, with the same tm there.
TEST_F(Stability, TangentPlaneAgreesWithTheJudgesMinimisation) {
  const pr_reference::Cubic eos = referenceCubic(true, kExampleT, kExampleP, kPairCoefficient);
  for (double z1 : {0.5, 0.0187, 0.1, 0.9, 0.95}) {
    SCOPED_TRACE(z1);
    const std::vector<double> z{z1, 1.0 - z1, 0.0};
    const std::vector<phase_judge::Stationary> minima = binaryStationaryPoints(eos, z);
    long double lowest = 0.0L;
    for (const phase_judge::Stationary& s : minima) lowest = std::min(lowest, s.tm);
    const bool unstable = lowest < -1e-6L;
    // STABL's decision.
    std::vector<double> lnk{std::log(190.56 / kExampleT * 10.0), -1.0, 0.0};
    std::vector<double> x(3), y(3);
    double frac = 0.5;
    std::int32_t isplit = -1, ierr = -1;
    multiphase::STABL(kN, kExampleT, kExampleP, lnk, z, x, y, frac, isplit, 0, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(isplit, unstable ? 1 : 0);
    // From a start off each minimum, the minimisation to convergence ends on it.
    const std::vector<double> d = potentials(z, kExampleT, kExampleP);
    for (const phase_judge::Stationary& s : minima) {
      const long double w1 = s.w[0];
      SCOPED_TRACE(static_cast<double>(w1));
      const double start = static_cast<double>(w1) + (w1 > 0.5L ? -0.004 : 0.004);
      std::vector<double> w{start, 1.0 - start, 0.0};
      std::int32_t istat = -1, iflag = -1;
      double tm = 0.0;
      multiphase::STTPDM(kN, 1, istat, iflag, kExampleT, kExampleP, w, z, d, tm);
      EXPECT_EQ(istat, 2);
      EXPECT_EQ(w[2], 0.0) << "an absent component stays absent";
      EXPECT_NEAR(w[0] / (w[0] + w[1]), static_cast<double>(w1), 1e-6);
      EXPECT_NEAR(tm, static_cast<double>(s.tm), 1e-7);
      EXPECT_EQ(iflag, s.tm < -1e-6L ? 1 : 0);
    }
  }
}

// The example's feed: a substitution flash from vapour-like K-values settles on a
// vapour-liquid split; its liquid is unstable; the Gibbs flash returns two liquids whose
// Gibbs energy, by the reference equation of state, lies below the vapour-liquid split's.
// It reports them as two liquids (no vapour; liquid 1 and 2 with their shares in the kept
// two-liquid arrays) in a set that names a liquid-liquid method, and fails in the same set
// without one, which has no second liquid to report them in: neither calls a liquid vapour.
TEST_F(Stability, MethaneHydrogenSulphideSplitsIntoTwoLiquids) {
  const pr_reference::Cubic eos = referenceCubic(true, kExampleT, kExampleP, kPairCoefficient);
  const std::vector<long double> z{0.5L, 0.5L, 0.0L};
  // The default two-phase flash of the engine from its K-values.
  flash_test::Flash vl({0.5, 0.5, 0.0}, kExampleT, kExampleP);
  flash::FLASHT(vl.a);
  ASSERT_EQ(vl.a.IFFAIL, 0);
  ASSERT_GT(vl.a.state->FVAPOR, 0.0);
  ASSERT_LT(vl.a.state->FVAPOR, 1.0);
  std::vector<long double> nl(3), nv(3), x(3), k(3);
  for (std::size_t i = 0; i < 3; ++i) {
    nl[i] = vl.a.state->FLIQHC * vl.x[i];
    nv[i] = vl.a.state->FVAPOR * vl.y[i];
    x[i] = vl.x[i];
    k[i] = vl.k[i];
  }
  const long double vapourLiquid = eos.gibbs(nl) + eos.gibbs(nv);

  // The split's liquid is unstable.
  const std::vector<double> liquid{static_cast<double>(x[0]), static_cast<double>(x[1]), 0.0};
  std::vector<double> lnk{0.0, 0.0, 0.0}, xs(3), ys(3);
  for (std::size_t i = 0; i < 2; ++i) lnk[i] = std::log(static_cast<double>(k[i]));
  double frac = 0.5;
  std::int32_t isplit = 0, ierr = 0;
  multiphase::STABL(kN, kExampleT, kExampleP, lnk, liquid, xs, ys, frac, isplit, 0, ierr);
  EXPECT_EQ(isplit, 1);

  // The Gibbs flash of the feed in the set without a liquid-liquid method: a failure.
  flash_test::Flash plain({0.5, 0.5, 0.0}, kExampleT, kExampleP);
  multiphase::FLASGB(plain.a);
  EXPECT_EQ(plain.a.IFFAIL, 1);

  // And in the set with one: two liquids.
  flash_test::useSet(kSoaveLiquidsSet);
  flash_test::Flash f({0.5, 0.5, 0.0}, kExampleT, kExampleP);
  multiphase::FLASGB(f.a);
  ASSERT_EQ(f.a.IFFAIL, 0);
  EXPECT_EQ(f.a.state->FVAPOR, 0.0);
  EXPECT_EQ(f.a.state->FLIQHC, 1.0);
  EXPECT_EQ(f.a.state->FTOTLQ, 1.0);
  const double share1 = flash::MPFRC1(), share2 = flash::MPFRC2();
  ASSERT_GT(share1, 0.0);
  ASSERT_GT(share2, 0.0);
  EXPECT_NEAR(share1 + share2, 1.0, 1e-15);
  const flash::LiquidLiquidArrays kept = flash::liquidLiquidArrays(3);
  std::vector<long double> g1(3), g2(3);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(f.x[i], f.z[i]) << "the liquid is the whole feed";
    g1[i] = share1 * kept.FWX1[i];
    g2[i] = share2 * kept.FWX2[i];
    EXPECT_NEAR(static_cast<double>(g1[i] + g2[i]), f.z[i], 1e-12);
  }
  // Liquid 1 is the one richer in hydrogen sulphide: of the two components its fractions
  // differ more in ratio between the liquids.
  EXPECT_GT(kept.FWX1[1], kept.FWX2[1]);
  const long double gibbsSplit = eos.gibbs(g1) + eos.gibbs(g2);
  EXPECT_LT(gibbsSplit, vapourLiquid - 1e-4L);
  // Both phases are liquids: the larger root of each composition's cubic is not taken.
  for (const std::vector<long double>* phase : {&g1, &g2}) {
    std::vector<long double> xn = *phase;
    long double s = 0.0L;
    for (long double e : xn) s += e;
    for (long double& e : xn) e /= s;
    const std::vector<long double> chosen = eos.lnPhi(xn), small = eos.lnPhi(xn, nullptr, 2);
    EXPECT_NEAR(static_cast<double>(chosen[0]), static_cast<double>(small[0]), 1e-12);
  }
  // Equal fugacities of the two liquids by the reference equation of state.
  std::vector<long double> x1(kept.FWX1.begin(), kept.FWX1.end()),
      x2(kept.FWX2.begin(), kept.FWX2.end());
  const std::vector<long double> p1 = eos.lnPhi(x1), p2 = eos.lnPhi(x2);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(static_cast<double>(std::log(x1[i]) + p1[i] - std::log(x2[i]) - p2[i]), 0.0, 1e-6);
  }
  // The vapour the liquids would form: y = K z, and each liquid's pair K-values y/x1, y/x2.
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(f.y[i], f.k[i] * f.z[i] / (f.k[0] * f.z[0] + f.k[1] * f.z[1]), 1e-12);
    EXPECT_NEAR(kept.FWK1[i] * kept.FWX1[i], kept.FWK2[i] * kept.FWX2[i],
                1e-6 * kept.FWK1[i] * kept.FWX1[i]);
  }
}

// ---------------------------------------------------------------------------------------
// The Gibbs minimisation of a split
// ---------------------------------------------------------------------------------------

// A Peng-Robinson methane / propane split inside its envelope, perturbed from substitution's
// answer: SOLMIN lowers the Gibbs energy to a point of equal chemical potentials, and the
// absent hydrogen sulphide never moves.
TEST_F(Stability, GibbsMinimisationConvergesFromAPerturbedSplit) {
  flash_test::useSet(kPengSet);
  constexpr double t = 250.0, p = 3000.0;
  const pr_reference::Cubic eos = referenceCubic(false, t, p, 0.0);
  const MethanePropaneSplit split(t, p);
  ASSERT_EQ(split.isplit, 1);
  const std::vector<double>& z = split.z;
  // Amounts, perturbed.
  std::vector<double> l, v;
  split.amounts(l, v);
  const double shift = 0.05 * std::min(l[0], v[0]);
  l[0] -= shift;
  v[0] += shift;
  const long double g0 = eos.gibbs(widen(l)) + eos.gibbs(widen(v));
  double zl = 0.0, zv = 0.0, gf = 0.0;
  std::int32_t serr = 0;
  EXPECT_EQ(multiphase::SOLMIN(kN, t, p, l, v, z, zl, zv, gf, serr),
            multiphase::StabilityStatus::Sound);
  EXPECT_EQ(serr, 0);
  EXPECT_EQ(l[1], 0.0);
  EXPECT_EQ(v[1], 0.0);
  const long double g1 = eos.gibbs(widen(l)) + eos.gibbs(widen(v));
  EXPECT_LT(g1, g0);
  double ls = l[0] + l[2], vs = v[0] + v[2];
  std::vector<long double> xl{l[0] / ls, 0.0L, l[2] / ls}, xv{v[0] / vs, 0.0L, v[2] / vs};
  const std::vector<long double> pl = eos.lnPhi(xl), pv = eos.lnPhi(xv);
  for (std::size_t i : {0u, 2u}) {
    EXPECT_NEAR(static_cast<double>(std::log(xl[i]) + pl[i] - std::log(xv[i]) - pv[i]), 0.0, 1e-7);
    EXPECT_NEAR(l[i] + v[i], z[i], 1e-14);
  }
}

// The Newton steps of a split (convergeSplit) on the Peng-Robinson methane / propane split:
// from phases moved off it, to equal fugacities by the reference equation; and for a feed
// beyond the vapour, where the split's exact amounts would need the liquid below zero, false
// with the phases and amounts as they came (a caller never takes them).
TEST_F(Stability, SplitNewtonConvergesASplitAndRefusesOneThatNeedsANegativePhase) {
  flash_test::useSet(kPengSet);
  constexpr double t = 250.0, p = 3000.0;
  const pr_reference::Cubic eos = referenceCubic(false, t, p, 0.0);
  const MethanePropaneSplit split(t, p);
  ASSERT_EQ(split.isplit, 1);
  multiphase::SplitRows& rows = multiphase::splitRows();
  const auto start = [&](double move) {
    for (std::size_t i = 0; i < 3; ++i) {
      rows[0][i] = split.x[i];
      rows[1][i] = split.y[i];
    }
    rows[0][0] -= move;
    rows[0][2] += move;
    return std::array<double, multiphase::kSplitPhases>{1.0 - split.frac, split.frac, 0.0};
  };
  std::array<double, multiphase::kSplitPhases> beta = start(0.05);
  ASSERT_TRUE(multiphase::convergeSplit(kN, t, p, split.z, 2, rows, beta));
  const std::vector<long double> xl{rows[0][0], 0.0L, rows[0][2]}, xv{rows[1][0], 0.0L, rows[1][2]};
  const std::vector<long double> pl = eos.lnPhi(xl), pv = eos.lnPhi(xv);
  for (std::size_t i : {0u, 2u}) {
    EXPECT_NEAR(static_cast<double>(std::log(xl[i]) + pl[i] - std::log(xv[i]) - pv[i]), 0.0, 1e-9);
    EXPECT_NEAR(beta[0] * rows[0][i] + beta[1] * rows[1][i], split.z[i], 1e-14);
  }
  // The feed a tenth of the tie line beyond the vapour; the start, a liquid of 0.01 of it.
  std::vector<double> beyond(3, 0.0);
  for (std::size_t i : {0u, 2u}) beyond[i] = split.y[i] + 0.1 * (split.y[i] - split.x[i]);
  start(0.0);
  beta = {0.01, 0.99, 0.0};
  for (std::size_t i : {0u, 2u}) rows[1][i] = (beyond[i] - 0.01 * rows[0][i]) / 0.99;
  const multiphase::SplitRows before = rows;
  const std::array<double, multiphase::kSplitPhases> amounts = beta;
  EXPECT_FALSE(multiphase::convergeSplit(kN, t, p, beyond, 2, rows, beta));
  EXPECT_EQ(rows, before);
  EXPECT_EQ(beta, amounts);
}

// The open clears the kept matrices only as far as the evaluations since the last open
// reached: whatever a stability test, its minimisations and a Gibbs minimisation wrote, the
// open's resets leave no word of it, in the whole of each kept matrix.
TEST_F(Stability, OpenClearsEveryWordTheEvaluationsWrote) {
  const std::vector<double> z{0.5, 0.5, 0.0};
  std::vector<double> lnk{std::log(190.56 / kExampleT * 10.0), -1.0, 0.0}, x(3), y(3);
  double frac = 0.5;
  std::int32_t isplit = -1, ierr = -1;
  multiphase::STABL(kN, kExampleT, kExampleP, lnk, z, x, y, frac, isplit, 0, ierr);
  ASSERT_EQ(isplit, 1);
  std::vector<double> l{0.5 * x[0], 0.5 * x[1], 0.0}, v{0.5 * y[0], 0.5 * y[1], 0.0};
  double zl = 0.0, zv = 0.0, gf = 0.0;
  std::int32_t serr = 0;
  multiphase::SOLMIN(kN, kExampleT, kExampleP, l, v, z, zl, zv, gf, serr);
  const std::pair<const char*, const multiphase::ComponentMatrix*> kept[] = {
      {"STBFUG.m", &multiphase::STBFUG.m},
      {"STBPHS.liquid.m", &multiphase::STBPHS.liquid.m},
      {"STBPHS.vapour.m", &multiphase::STBPHS.vapour.m},
      {"STBPHS.shifted", &multiphase::STBPHS.shifted},
      {"STBPHS.hessian", &multiphase::STBPHS.hessian}};
  const auto written = [](const multiphase::ComponentMatrix& m) {
    return std::count_if(m.v.begin(), m.v.end(), [](double e) { return e != 0.0; });
  };
  for (const auto& [name, m] : kept) EXPECT_GT(written(*m), 0) << name << " was not written";
  services::resetKeptValues();
  for (const auto& [name, m] : kept) EXPECT_EQ(written(*m), 0) << name;
}

// The accepted steps of SOLMIN as its watch reports them.
struct AcceptedStep {
  std::vector<double> l, v;
  double before, after;
};
std::vector<AcceptedStep> acceptedSteps;
void recordStep(std::span<const double> l, std::span<const double> v, double before, double after) {
  acceptedSteps.push_back({{l.begin(), l.end()}, {v.begin(), v.end()}, before, after});
}

// From splits of a Peng-Robinson methane / propane feed (hydrogen sulphide absent) perturbed
// by a growing share of the methane moved between the phases: at every accepted step the
// Gibbs energy by the reference equation of state does not rise (beyond 1e-10, the step
// test's allowance, and 1e-12 for the two evaluations' rounding), the absent component's
// amounts stay exactly 0 and the balance holds; at the end the gradient of the Gibbs energy
// in the vapour amounts, mu_V - mu_L by the reference equation of state, has a norm below 1e-7.
TEST_F(Stability, GibbsMinimisationNeverRaisesTheGibbsEnergyAtAStep) {
  flash_test::useSet(kPengSet);
  constexpr double t = 250.0, p = 3000.0;
  const pr_reference::Cubic eos = referenceCubic(false, t, p, 0.0);
  const MethanePropaneSplit split(t, p);
  ASSERT_EQ(split.isplit, 1);
  const std::vector<double>& z = split.z;
  const multiphase::ScopedSolminWatch watch(&recordStep);
  for (const double share : {0.05, 0.3, 0.6, -0.3, -0.6}) {
    SCOPED_TRACE(share);
    std::vector<double> l, v;
    split.amounts(l, v);
    const double shift = share * (share > 0.0 ? l[0] : v[0]);
    l[0] -= shift;
    v[0] += shift;
    long double previous = eos.gibbs(widen(l)) + eos.gibbs(widen(v));
    acceptedSteps.clear();
    double zl = 0.0, zv = 0.0;
    std::int32_t serr = 0;
    EXPECT_EQ(multiphase::SOLMIN(kN, t, p, l, v, z, zl, zv, 0.0, serr),
              multiphase::StabilityStatus::Sound);
    EXPECT_EQ(serr, 0);
    EXPECT_FALSE(acceptedSteps.empty());
    for (std::size_t k = 0; k < acceptedSteps.size(); ++k) {
      SCOPED_TRACE(k);
      const AcceptedStep& s = acceptedSteps[k];
      const long double g = eos.gibbs(widen(s.l)) + eos.gibbs(widen(s.v));
      EXPECT_LE(g, previous + 1e-10L + 1e-12L);
      EXPECT_NEAR(static_cast<double>(g), s.after, 1e-10);
      EXPECT_EQ(s.l[1], 0.0);
      EXPECT_EQ(s.v[1], 0.0);
      for (std::size_t i : {0u, 2u}) EXPECT_NEAR(s.l[i] + s.v[i], z[i], 1e-14);
      previous = g;
    }
    const double ls = l[0] + l[2], vs = v[0] + v[2];
    const std::vector<long double> xl{l[0] / ls, 0.0L, l[2] / ls}, xv{v[0] / vs, 0.0L, v[2] / vs};
    const std::vector<long double> pl = eos.lnPhi(xl), pv = eos.lnPhi(xv);
    long double norm = 0.0L;
    for (std::size_t i : {0u, 2u}) {
      const long double gi = std::log(xv[i]) + pv[i] - std::log(xl[i]) - pl[i];
      norm += gi * gi;
    }
    EXPECT_LT(std::sqrt(norm), 1e-7L);
  }
}

// ---------------------------------------------------------------------------------------
// The vector services and their faults
// ---------------------------------------------------------------------------------------

// A sum of 0 leaves the vector and reports it; K-values all at one make no split but stop
// nothing; all-vapour and all-liquid splits are accepted.
TEST(StabilityServices, NormaliseAndSplitReportInsteadOfStopping) {
  testing_support::StopThrows stop;
  std::vector<double> zero{0.0, 0.0}, out{7.0, 7.0};
  double sum = 1.0;
  EXPECT_FALSE(multiphase::STNORM(2, zero, out, sum));
  EXPECT_EQ(sum, 0.0);
  EXPECT_EQ(out, (std::vector<double>{7.0, 7.0}));
  const std::vector<double> z{0.5, 0.5};
  std::vector<double> x(2), y(2);
  double frac = -1.0;
  EXPECT_FALSE(multiphase::STCLSV(2, x, y, z, std::vector<double>{0.0, 0.0}, frac));
  EXPECT_TRUE(multiphase::STCLSV(2, x, y, z, std::vector<double>{3.0, 2.0}, frac));
  EXPECT_EQ(frac, 1.0);
  EXPECT_TRUE(multiphase::STCLSV(2, x, y, z, std::vector<double>{-3.0, -2.0}, frac));
  EXPECT_EQ(frac, 0.0);
  // A trial whose amounts all vanish ends as not unstable, with no change.
  const std::vector<double> lnw{-1000.0, -1000.0}, d{0.0, 0.0};
  std::vector<double> w(2), lnwnew(2), del(2, 9.0);
  double ssq = 9.0, gmax = 9.0, tm = 9.0;
  EXPECT_EQ(multiphase::STTRLG(2, 300.0, 1000.0, z, lnw, w, lnwnew, del, ssq, gmax, d, tm),
            multiphase::StabilityStatus::Sound);
  EXPECT_EQ(tm, 1.0);
  EXPECT_EQ(gmax, 0.0);
  EXPECT_EQ(lnwnew, lnw);
  std::vector<double> s{0.0, 0.0};
  multiphase::VSUMNM(2, zero, sum, 1);
  EXPECT_EQ(zero, s);
  std::vector<double> v{1.0, 3.0};
  multiphase::VSUMNM(2, v, sum, 1);
  EXPECT_EQ(sum, 4.0);
  EXPECT_EQ(v, (std::vector<double>{0.25, 0.75}));
}

// STNEWT: a positive-definite Hessian whose Newton step lies inside the radius gives that
// step with mu 0; an indefinite one is shifted until the step has the radius' length.
TEST(StabilityServices, RestrictedStepSolver) {
  static multiphase::ComponentMatrix h;  // 320 kB: not on the stack
  h(0, 0) = 2.0;
  h(1, 1) = 4.0;
  h(0, 1) = h(1, 0) = 1.0;
  const std::vector<double> g{0.1, 0.2};
  std::vector<double> delta(2);
  double mu = 0.0, step = 0.0;
  using multiphase::ShiftSearch;
  EXPECT_EQ(multiphase::STNEWT(2, h, g, 10.0, 0.1, mu, delta, step), ShiftSearch::Found);
  EXPECT_EQ(mu, 0.0);
  EXPECT_NEAR(2.0 * delta[0] + delta[1], 0.1, 1e-15);
  EXPECT_NEAR(delta[0] + 4.0 * delta[1], 0.2, 1e-15);
  h(1, 1) = -4.0;
  mu = 0.0;
  EXPECT_EQ(multiphase::STNEWT(2, h, g, 0.5, 0.1, mu, delta, step), ShiftSearch::Found);
  EXPECT_GT(mu, 0.0);
  EXPECT_NEAR(step, 0.5, 0.5 * 0.11);
  // A NaN in the matrix ends the search within its cap.
  h(0, 0) = std::numeric_limits<double>::quiet_NaN();
  mu = 0.0;
  EXPECT_EQ(multiphase::STNEWT(2, h, g, 0.5, 0.1, mu, delta, step), ShiftSearch::RanOut);
}

}  // namespace
