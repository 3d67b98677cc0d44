// Type 12, a given vapour fraction, at the pressures of the ethylene splitter feed's narrow band
// of two phases (under a kelvin wide between 4,700 and 5,000 kPa, where the pair's tie line is
// short), through VFLASH on every checked route. Judged on the tests' own long-double equation
// (support/peng_robinson_reference.hpp, support/phase_judge.hpp): an answer meets the fraction to
// the call's tolerance, its phases are the equation's stable equilibrium at the temperature and
// pressure it returns and balance the feed, and the equation's own split there holds the same
// vapour fraction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "exports_test_support.hpp"
#include "mixture_maps_support.hpp"
#include "outside_feeds.hpp"
#include "search_systems.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace narrow_band_fractions {

using fixtures::CubicForm;
using pr_reference::Real;

constexpr std::int32_t kVapourFraction = 12;
// The call's TOL: the fraction steps by up to 1.9e-5 from one temperature word to the next in
// this band (0.9 at 4950 kPa), and at 1e-6 no word meets most of these fractions (-1020).
constexpr double kTolerance = 1e-5;
// The equation's split at the returned temperature word: the fraction moves by a few 1e-6 from
// one temperature word to the next in this band.
constexpr double kWordFraction = 2e-5;

// The vapour-fraction call (type 12) of feed Z at P (kPa) for VFRAC to TOL, from 300 K: to run.
exports_test::VflashCall fractionCall(const std::vector<double>& z, double p, double vfrac,
                                      double tol) {
  exports_test::VflashCall a;
  a.type = kVapourFraction;
  a.z = z;
  a.ncomp = static_cast<std::int32_t>(z.size());
  a.t = 300.0;
  a.p = p * 1000.0;
  a.vfrac = vfrac;
  a.tol = tol;
  return a;
}

// The feed as the flash takes it: single-precision amounts, normalised.
std::vector<Real> flashedFeed(const std::vector<double>& z) {
  Real sum = 0.0L;
  for (const double v : z) sum += static_cast<float>(v);
  std::vector<Real> out;
  for (const double v : z) out.push_back(static_cast<float>(v) / sum);
  return out;
}

// The vapour fraction of the equation's split of FEED at T, P: the share of the phase of
// highest compressibility factor; 0 or 1 for one phase by its Z.
double equationVapour(const pr_reference::Cubic& eos, const std::vector<Real>& feed) {
  const pr_reference::Phases e = pr_reference::equilibrium(eos, feed);
  if (e.beta.size() == 1) return e.z[0] > 0.3L ? 1.0 : 0.0;
  std::size_t vapour = 0;
  for (std::size_t k = 1; k < e.beta.size(); ++k) {
    if (e.z[k] > e.z[vapour]) vapour = k;
  }
  return static_cast<double>(e.beta[vapour]);
}

// Each fraction of FRACTIONS at each pressure of PRESSURES (kPa) for the feed Z of S, on every
// checked route with the liquid-liquid K-values and without, the problem opened at T0 K and
// the search started from 300 K: met to the call's tolerance, the phases the equation's stable
// equilibrium at the answer's temperature and pressure, balanced, and the equation's own split
// there holding the same vapour fraction.
void expectFractionsMet(const search_systems::SearchSystem& s, const std::vector<double>& z,
                        double t0, const std::vector<double>& pressures,
                        const std::vector<double>& fractions) {
  const std::vector<Real> feed = flashedFeed(z);
  // Every checked route, with the liquid-liquid K-values and without.
  std::vector<search_systems::RouteCase> routes;
  for (const search_systems::Route& route : search_systems::kCheckedRoutes) {
    for (const bool liquidLiquid : {true, false}) routes.push_back({route, liquidLiquid});
  }
  for (const search_systems::RouteCase& r : routes) {
    testing_support::TempDir dir;
    ASSERT_TRUE(search_systems::openedSearchProblem(dir, s, CubicForm::PengRobinson,
                                                    r.liquidLiquid, r.route, t0, pressures[0], z));
    for (const double p : pressures) {
      for (const double vfrac : fractions) {
        SCOPED_TRACE(std::to_string(vfrac) + " at " + std::to_string(p) + " kPa, " + describe(r));
        exports_test::VflashCall a = fractionCall(z, p, vfrac, kTolerance);
        a.run();
        EXPECT_EQ(a.ierr, 0);
        if (a.ierr != 0) continue;
        EXPECT_NEAR(a.fv, vfrac, kTolerance);
        EXPECT_EQ(a.fw, 0.0);
        const pr_reference::Cubic eos =
            search_systems::equationOf(s, CubicForm::PengRobinson, a.tOut, a.pOut / 1000.0);
        const phase_judge::Verdict v = phase_judge::judge(eos, feed, mixture_maps::answerPhases(a));
        EXPECT_TRUE(v.stable() && v.balanced(1e-6L)) << v.faults(1e-6L);
        EXPECT_NEAR(equationVapour(eos, feed), vfrac, kWordFraction);
      }
    }
    PACLOS();
  }
}

// Near either end of the band and in its middle, at its low and its high pressures. Each state
// was refused (-1010, -1030; -151 and -160 without the liquid-liquid K-values) before the
// pair's tie line was followed through bands narrower than its first step.
TEST(NarrowBandFractions, EthyleneSplitterFeedsFractionsInItsBandAreMet) {
  testing_support::StopThrows stop;
  static const search_systems::SearchSystem s =
      search_systems::searchSystem(outside_feeds::ethyleneEthane());
  std::vector<double> pressures{4700.0, 4800.0};
  if (!testing_support::kInstrumented) pressures.insert(pressures.end(), {4900.0, 4950.0});
  expectFractionsMet(s, outside_feeds::ethyleneEthaneFeed(), 288.0, pressures, {0.02, 0.5, 0.98});
}

// Ethylene / ethane 0.4 / 0.6 at 4950 kPa, where the band (295.5729 to 295.7962 K) lies just
// below the pair's critical pressure: the fraction 0.9 lies near 295.774 K, in the band's upper
// part, where the routes named the vapour a second liquid: the search was refused on every
// checked route, -1030 with the liquid-liquid K-values (the fraction jumped past 0.9 where the
// names changed) and -251 without (a limit not found beside states refused for a second
// liquid). Each search there costs some 0.4 s, so the instrumented builds leave it out.
TEST(NarrowBandFractions, EthyleneEthanePairsVapourSideOfItsBandIsMet) {
  if (testing_support::kInstrumented) GTEST_SKIP() << "some 4 s a build without instruments";
  testing_support::StopThrows stop;
  static const search_systems::SearchSystem s =
      search_systems::searchSystem(outside_feeds::ethyleneEthanePair());
  expectFractionsMet(s, outside_feeds::ethyleneEthanePairFeed(), 290.0, {4950.0}, {0.9});
}

// ---------------------------------------------------------------------------------------------
// A fraction between two temperature words
// ---------------------------------------------------------------------------------------------

// Where the equation's vapour fraction of FEED at P (kPa) crosses VFRAC between the two
// temperature words of the flash beside it: the words' temperatures (K, as the route's own
// fixed-state flashes return them, in a problem opened on 41 = 2 for them alone) and the
// equation's fractions there, LO below VFRAC and HI above. The crossing is bisected on the
// equation between 295.5 and 295.85 K (the band at 4950 kPa), the words found by fixed-state
// flashes at a tenth of a word's width apart about it.
struct WordsAcross {
  double tLo = 0.0, tHi = 0.0, lo = 0.0, hi = 0.0;
};
WordsAcross wordsAcross(const search_systems::SearchSystem& s, const std::vector<double>& z,
                        double p, double vfrac) {
  const std::vector<Real> feed = flashedFeed(z);
  testing_support::TempDir dir;
  WordsAcross w;
  EXPECT_TRUE(search_systems::openedSearchProblem(dir, s, CubicForm::PengRobinson, true,
                                                  search_systems::k2, 295.7, p, z));
  double pWord = p;
  const auto fraction = [&](double t) {
    return equationVapour(search_systems::equationOf(s, CubicForm::PengRobinson, t, pWord), feed);
  };
  double lo = 295.5, hi = 295.85;
  while (hi - lo > 1e-9) {
    const double m = 0.5 * (lo + hi);
    (fraction(m) < vfrac ? lo : hi) = m;
  }
  // A temperature word near 72.6 F is 2^-17 F wide: 4.24e-6 K.
  constexpr double kWordWidth = 4.24e-6;
  std::vector<double> words;
  for (int k = -20; k <= 20; ++k) {
    const exports_test::VflashCall c = exports_test::vflash(1, lo + 0.1 * k * kWordWidth, p, z);
    if (c.ierr != 0) continue;
    pWord = c.pOut / 1000.0;
    words.push_back(c.tOut);
  }
  PACLOS();
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  for (std::size_t k = 1; k < words.size(); ++k) {
    const double a = fraction(words[k - 1]), b = fraction(words[k]);
    if (a < vfrac && b >= vfrac) w = {words[k - 1], words[k], a, b};
  }
  EXPECT_GT(w.tHi, 0.0) << "no two words across " << vfrac;
  return w;
}

// The fraction VFRAC of the ethylene / ethane pair at P (kPa) to TOL on every checked route in
// the set without liquid-liquid K-values, the search started from 300 K: an answer meets
// VFRAC to TOL with the equation's stable phases, the equation's split at its temperature word
// within a word's step of VFRAC; a refusal is -1020 only, where neither word beside VFRAC meets
// it to TOL by the equation, its line giving the two words' fractions (within 1e-7 of the
// equation's).
void expectMetOrRefusedBetweenWords(const search_systems::SearchSystem& s,
                                    const std::vector<double>& z, double p, double vfrac,
                                    double tol) {
  const std::vector<Real> feed = flashedFeed(z);
  const WordsAcross w = wordsAcross(s, z, p, vfrac);
  const bool wordMeets = vfrac - w.lo <= tol || w.hi - vfrac <= tol;
  for (const search_systems::Route& route : search_systems::kCheckedRoutes) {
    const search_systems::RouteCase r{route, false};
    SCOPED_TRACE(std::to_string(vfrac) + " to " + std::to_string(tol) + " at " + std::to_string(p) +
                 " kPa, " + describe(r));
    testing_support::TempDir dir;
    ASSERT_TRUE(search_systems::openedSearchProblem(dir, s, CubicForm::PengRobinson, r.liquidLiquid,
                                                    route, 290.0, p, z));
    exports_test::VflashCall a = fractionCall(z, p, vfrac, tol);
    ::testing::internal::CaptureStdout();
    a.run();
    const std::string line = ::testing::internal::GetCapturedStdout();
    PACLOS();
    if (a.ierr == 0) {
      EXPECT_NEAR(a.fv, vfrac, tol);
      const pr_reference::Cubic eos =
          search_systems::equationOf(s, CubicForm::PengRobinson, a.tOut, a.pOut / 1000.0);
      const phase_judge::Verdict v = phase_judge::judge(eos, feed, mixture_maps::answerPhases(a));
      EXPECT_TRUE(v.stable() && v.balanced(1e-6L)) << v.faults(1e-6L);
      EXPECT_NEAR(equationVapour(eos, feed), vfrac, w.hi - w.lo);
      continue;
    }
    EXPECT_FALSE(wordMeets) << "refused " << a.ierr << " where a word meets VFRAC: " << line;
    ASSERT_EQ(a.ierr, -1020) << line;
    const std::size_t at = line.find("STEPS FROM ");
    double below = 0.0, above = 0.0;
    ASSERT_TRUE(at != std::string::npos &&
                std::sscanf(line.c_str() + at, "STEPS FROM %lf TO %lf", &below, &above) == 2)
        << line;
    EXPECT_NEAR(below, w.lo, 1e-7) << line;
    EXPECT_NEAR(above, w.hi, 1e-7) << line;
  }
}

// The fraction 0.7 at 4950 kPa lies at 295.73043 K, where it moves by 1.9e-5 from one
// temperature word to the next: the words beside it hold 0.699986 and 0.700006 by the
// equation, so TOL 1e-5 is met at a word and TOL 1e-6 only between words. The enthalpy flashes
// of 41 = 3, 1000 and the Gibbs route without liquid-liquid K-values land up to 7e-4 apart in
// the fraction there, and the search bisected its last two enthalpy words in double precision
// until its trials' K-value calls were spent: 41 = 3 refused both tolerances -1010 ("reached
// MAXIT"), where the word meets 1e-5. Each search costs up to 2 s, so the instrumented builds
// leave it out, and the set with the liquid-liquid K-values (whose routes answered) is left to
// the tests above.
TEST(NarrowBandFractions, EthyleneEthaneFractionBesideAWordIsMetOrRefusedByItsWords) {
  if (testing_support::kInstrumented) GTEST_SKIP() << "some 9 s a build without instruments";
  testing_support::StopThrows stop;
  static const search_systems::SearchSystem s =
      search_systems::searchSystem(outside_feeds::ethyleneEthanePair());
  for (const double tol : {1e-5, 1e-6}) {
    expectMetOrRefusedBetweenWords(s, outside_feeds::ethyleneEthanePairFeed(), 4950.0, 0.7, tol);
  }
}

}  // namespace narrow_band_fractions
}  // namespace
