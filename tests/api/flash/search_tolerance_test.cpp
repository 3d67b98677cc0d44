// The searches of VFLASH held to what their answers can show, on every checked route (switch
// 41 = 2, 3, 1000, -1 and switch 45 = 1): a vapour fraction (type 12) that no temperature word
// meets to TOL, the temperature of a given enthalpy or entropy (types 3, 9) from values made of
// single-precision words, and the bubble and dew points of a fluid above its cricondenbar. Each
// is judged by the route's own fixed-state flashes beside the answer or across the pressure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "exact_split.hpp"
#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "outside_feeds.hpp"
#include "routed_problem.hpp"
#include "search_systems.hpp"
#include "support/fluid_systems.hpp"
#include "support/instrumented_turns.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace search_tolerance {

using phase_judge::Real;
using search_systems::Route;

// Opens in DIR the routed problem of the system S with its feed Z on ROUTE (its set with the
// liquid-liquid K-values, or without them where LIQUIDLIQUID is false).
bool openOnRoute(const testing_support::TempDir& dir, const fluid_systems::FluidSystem& s,
                 const std::vector<double>& z, Route route, bool liquidLiquid = true) {
  fixtures::buildProblem(
      dir.path(), exports_test::routedProblem("search", s.components, s.kij, 300.0, 5000.0, z,
                                              {liquidLiquid, route.switch41, route.switch45}));
  return exports_test::openThroughExport(dir, "search") == 0;
}

std::string routeName(Route r) {
  return "41 = " + std::to_string(r.switch41) + ", 45 = " + std::to_string(r.switch45);
}

// Runs C with standard output held: what it printed.
std::string printedBy(exports_test::VflashCall& c) {
  ::testing::internal::CaptureStdout();
  c.run();
  return ::testing::internal::GetCapturedStdout();
}

// The two fractions of a line " ... STEPS FROM <below> TO <above> ...": false where LINE holds
// none.
bool stepsPrinted(const std::string& line, double& below, double& above) {
  const std::size_t at = line.find("STEPS FROM ");
  return at != std::string::npos &&
         std::sscanf(line.c_str() + at, "STEPS FROM %lf TO %lf", &below, &above) == 2;
}

// The vapour fraction of the route's own fixed-state flash (UFLSH type 1) of Z at the
// temperature word T (F) and the pressure word P (psia): a one-phase answer holds 0 or 1 by its
// name. NaN where the flash fails.
double fractionAtWord(const std::vector<double>& z, float t, float p) {
  const exports_test::VectorFlash f = exports_test::vectorFlash(z, t, p, 1);
  return f.status == 0 ? static_cast<double>(f.vap[0]) : std::nan("");
}

float fahrenheitWord(double kelvin) { return static_cast<float>(kelvin * 1.8 - 459.67); }
float psiaWord(double kpa) { return static_cast<float>(kpa / 6.894757293168361); }

// ---------------------------------------------------------------------------------------------
// A vapour fraction no temperature word meets to TOL
// ---------------------------------------------------------------------------------------------

struct WordGap {
  const char* what;
  const fluid_systems::FluidSystem& system;
  std::vector<double> z;
  double p, vfrac, tol, start;  // kPa, fraction, fraction, K
  double tLo, tHi;              // K: the fraction crosses VFRAC between them
};

// The neighbouring temperature words between TLO and THI (K) at P (kPa) whose fixed-state
// fractions lie either side of VFRAC, bisected on the words: their fractions LO and HI.
void neighbouringFractions(const WordGap& g, double& lo, double& hi) {
  const float p = psiaWord(g.p);
  float a = fahrenheitWord(g.tLo), b = fahrenheitWord(g.tHi);
  double fa = fractionAtWord(g.z, a, p), fb = fractionAtWord(g.z, b, p);
  ASSERT_TRUE((fa < g.vfrac) != (fb < g.vfrac)) << fa << " and " << fb << " hold no crossing";
  while (std::nextafter(a, b) != b) {
    const float m = static_cast<float>(0.5 * (static_cast<double>(a) + static_cast<double>(b)));
    const double fm = fractionAtWord(g.z, m, p);
    ASSERT_FALSE(std::isnan(fm)) << "the fixed-state flash at " << m << " F failed";
    ((fm < g.vfrac) == (fa < g.vfrac) ? a : b) = m;
    ((fm < g.vfrac) == (fa < g.vfrac) ? fa : fb) = fm;
  }
  lo = std::min(fa, fb);
  hi = std::max(fa, fb);
}

// Type 12 for G's fraction at its pressure from START (K); the line it prints in LINE.
exports_test::VflashCall typeTwelve(const WordGap& g, double start, std::string& line) {
  exports_test::VflashCall c;
  c.type = 12;
  c.t = start;
  c.p = g.p * 1000.0;
  c.vfrac = g.vfrac;
  c.tol = g.tol;
  c.z = g.z;
  c.ncomp = static_cast<std::int32_t>(g.z.size());
  line = printedBy(c);
  return c;
}

// A -1020 line's fractions either side of VFRAC (BELOW, ABOVE): the route's own fixed-state
// fractions at the neighbouring words, each further than TOL from VFRAC.
void expectNeighbouringWords(const WordGap& g, const std::string& line, double& below,
                             double& above) {
  double lo = 0.0, hi = 0.0;
  ASSERT_TRUE(stepsPrinted(line, below, above)) << line;
  neighbouringFractions(g, lo, hi);
  EXPECT_LT(lo, g.vfrac - g.tol);
  EXPECT_GT(hi, g.vfrac + g.tol);
  EXPECT_NEAR(below, lo, 1e-8) << line;
  EXPECT_NEAR(above, hi, 1e-8) << line;
}

// Near a critical point the vapour fraction steps by more than TOL from one temperature word to
// the next: the NGL at 5200 kPa, whose fraction climbs from 0 at its bubble point to 0.9996
// beside its dew point and crosses 0.95 once, by about 8e-6 a word there. The search closes on
// the fraction, but no word gives it to TOL: the call is refused -1020, and its line said the
// search had reached MAXIT. It now says that no word there meets TOL and gives the fractions of
// the neighbouring words either side of VFRAC, which the route's own fixed-state flashes at
// those words give too.
TEST(VapourFractionWords, RefusedWhereNoTemperatureWordMeetsTolerance) {
  testing_support::StopThrows stop;
  const std::vector<WordGap> gaps{
      {"NGL at 5200 kPa, 0.95", outside_feeds::naturalGasLiquid(),
       outside_feeds::naturalGasLiquidFeed(), 5200.0, 0.95, 1e-6, 390.0, 395.0, 395.6},
      {"NGL at 5200 kPa, 0.95, TOL 2e-7", outside_feeds::naturalGasLiquid(),
       outside_feeds::naturalGasLiquidFeed(), 5200.0, 0.95, 2e-7, 395.0, 395.0, 395.6},
  };
  for (const WordGap& g : gaps) {
    for (const Route route : search_systems::kCheckedRoutes) {
      SCOPED_TRACE(std::string(g.what) + " on " + routeName(route));
      testing_support::TempDir dir;
      ASSERT_TRUE(openOnRoute(dir, g.system, g.z, route));
      std::string line;
      const exports_test::VflashCall c = typeTwelve(g, g.start, line);
      EXPECT_EQ(c.ierr, -1020);
      EXPECT_NE(line.find(" THE SEARCH CLOSED ON VFRAC WHERE NO TEMPERATURE WORD MEETS IT TO TOL"),
                std::string::npos)
          << line;
      double below = 0.0, above = 0.0;
      expectNeighbouringWords(g, line, below, above);
      EXPECT_LT(below, g.vfrac - g.tol) << line;
      EXPECT_GT(above, g.vfrac + g.tol) << line;
      PACLOS();
    }
  }
}

// Within 1 % of the LPG's critical pressure its band of two phases is under a kelvin wide and
// the fraction 0.98 lies beside the dew point, where it steps by 1-3e-5 from one temperature
// word to the next. A route answers where its search's state meets the fraction to TOL; it
// refuses -1020 only where the fractions of two neighbouring words lie either side of VFRAC,
// each further than TOL, as its line says and the route's own fixed-state flashes show. Every
// start gives one or the other: no other refusal.
TEST(VapourFractionWords, BesideTheCriticalPointAnsweredOrRefusedBetweenWords) {
  testing_support::StopThrows stop;
  const std::vector<WordGap> gaps{
      {"LPG at 4164.7 kPa, 0.98", outside_feeds::liquefiedPetroleumGas(),
       outside_feeds::liquefiedPetroleumGasFeed(), 4164.7, 0.98, 1e-6, 300.0, 392.5, 392.7},
      {"LPG at 4200 kPa, 0.98", outside_feeds::liquefiedPetroleumGas(),
       outside_feeds::liquefiedPetroleumGasFeed(), 4200.0, 0.98, 1e-6, 300.0, 392.6, 392.9},
  };
  for (const WordGap& g : gaps) {
    for (const Route route : search_systems::kCheckedRoutes) {
      testing_support::TempDir dir;
      ASSERT_TRUE(openOnRoute(dir, g.system, g.z, route));
      for (const double start : {g.start, 392.6, 400.0}) {
        SCOPED_TRACE(std::string(g.what) + " on " + routeName(route) + " from " +
                     std::to_string(start) + " K");
        std::string line;
        const exports_test::VflashCall c = typeTwelve(g, start, line);
        if (c.ierr == 0) {
          EXPECT_NEAR(c.fv, g.vfrac, g.tol);
          continue;
        }
        ASSERT_EQ(c.ierr, -1020) << line;
        double below = 0.0, above = 0.0;
        expectNeighbouringWords(g, line, below, above);
      }
      PACLOS();
    }
  }
}

// The largest difference of a phase amount between the answer C of the system S and the exact
// split of the tests' equation at the state C reports (its temperature and pressure words
// converted back, the feed rounded to single precision as the vector holds it), converged from
// the answer's own phases: near a critical point the equation's own stability test can miss a
// split that exists.
Real amountsFromExactSplit(const fluid_systems::FluidSystem& s, const std::vector<double>& z,
                           const exports_test::VflashCall& c, std::string& shown) {
  const mixture_maps::MapState met =
      mixture_maps::vflashStateMet({c.tOut, c.pOut / 1000.0, z}, c);
  const pr_reference::PengRobinson eos =
      mixture_maps::equationOf(mixture_maps::mapSystem(s), met);
  const std::vector<phase_judge::Phase> a = mixture_maps::answerPhases(c);
  pr_reference::Phases start;
  for (const phase_judge::Phase& ph : a) {
    start.beta.push_back(ph.amount);
    start.x.push_back(ph.x);
  }
  const exact_split::Split e =
      exact_split::exactSplit(eos, exact_split::fractions({met.z.begin(), met.z.end()}), start);
  std::vector<phase_judge::Phase> exact;
  for (std::size_t k = 0; k < e.beta.size(); ++k) exact.push_back({e.beta[k], e.x[k]});
  shown = "answer " + phase_judge::describe(a) + "\nexact " + phase_judge::describe(exact);
  return e.beta.empty() ? std::numeric_limits<Real>::infinity() : exact_split::amountsApart(a, e);
}

// Within 0.3 % of a binary's critical pressure the fraction steps by 3e-6 to 9e-6 from one
// temperature word to the next: nitrogen / n-butane at 9154.937 kPa, 0.5 near 407.36998 K (the
// tests' equation: 0.4999982 and 0.5000043 at neighbouring words), and carbon dioxide /
// n-pentane at 9440 kPa, 0.02 near 352.16486 K (0.0199964 and 0.0200052). Every checked route
// answered both from every start, the fraction within TOL, but that of an enthalpy flash that
// ended between two words: 1.85e-6 (nitrogen / n-butane) and 2.9e-6 to 3.7e-6 from the exact
// split at the temperature and pressure it reported. An answer is now the state of the
// temperature it reports: its amounts within 1e-6 of the tests' exact split there. Where no word
// meets TOL the call is refused -1020, its line giving the fractions of the neighbouring words,
// which the route's own fixed-state flashes give too. The starts take turns over the routes;
// under the sanitizers one route.
TEST(VapourFractionWords, AnAnswerIsTheStateOfTheTemperatureItReports) {
  testing_support::StopThrows stop;
  struct Row {
    WordGap gap;
    std::vector<double> starts;  // K
  };
  const std::vector<Row> rows{
      {{"N2/nC4 at 9154.937 kPa, 0.5", outside_feeds::nitrogenButane(), {0.3, 0.7}, 9154.937, 0.5, 1e-6, 300.0,
        407.36, 407.38},
       {300.0, 407.0, 450.0}},
      {{"CO2/nC5 at 9440 kPa, 0.02", fluid_systems::carbonDioxidePentane(), {0.85, 0.15}, 9440.0,
        0.02, 1e-6, 300.0, 352.16, 352.17},
       {300.0, 352.0, 400.0}},
  };
  for (const Row& row : rows) {
    const WordGap& g = row.gap;
    for (std::size_t k = 0; k < search_systems::kCheckedRoutes.size(); ++k) {
      if (testing_support::kInstrumented && k > 0) break;
      const Route route = search_systems::kCheckedRoutes[k];
      const double start = row.starts[k % row.starts.size()];
      SCOPED_TRACE(std::string(g.what) + " on " + routeName(route) + " from " +
                   std::to_string(start) + " K");
      testing_support::TempDir dir;
      ASSERT_TRUE(openOnRoute(dir, g.system, g.z, route));
      std::string line;
      const exports_test::VflashCall c = typeTwelve(g, start, line);
      if (c.ierr == 0) {
        EXPECT_NEAR(c.fv, g.vfrac, g.tol);
        std::string shown;
        EXPECT_LE(amountsFromExactSplit(g.system, g.z, c, shown), 1e-6L)
            << shown << "\nat " << c.tOut << " K";
      } else {
        ASSERT_EQ(c.ierr, -1020) << line;
        double below = 0.0, above = 0.0;
        expectNeighbouringWords(g, line, below, above);
      }
      PACLOS();
    }
  }
}

// The vapour fraction of the tests' own equation for G's feed (single-precision amounts,
// normalised) at T (K) and G's pressure word: the share of the phase of highest compressibility
// factor, 0 or 1 for one phase by its Z.
double equationFraction(const WordGap& g, double t) {
  const search_systems::SearchSystem s = search_systems::searchSystem(g.system);
  const double p = static_cast<double>(psiaWord(g.p)) * 6.894757293168361;
  Real sum = 0.0L;
  for (const double v : g.z) sum += static_cast<float>(v);
  std::vector<Real> feed;
  for (const double v : g.z) feed.push_back(static_cast<float>(v) / sum);
  const pr_reference::Phases e = pr_reference::equilibrium(
      search_systems::equationOf(s, fixtures::CubicForm::PengRobinson, t, p), feed);
  std::size_t vapour = 0;
  for (std::size_t k = 1; k < e.beta.size(); ++k) {
    if (e.z[k] > e.z[vapour]) vapour = k;
  }
  if (e.beta.size() == 1) return e.z[0] > 0.3L ? 1.0 : 0.0;
  return static_cast<double>(e.beta[vapour]);
}

// Nitrogen / n-butane at 9154.937 kPa, 0.5, in the set without liquid-liquid K-values: no
// temperature word meets the fraction to 1e-6 (the tests' equation gives 0.4999989 and 0.5000050
// at the neighbouring words near 407.37 K), and every route with liquid-liquid K-values refuses
// it -1020 from every start. Without them the refusal depended on the start: from 200 and 300 K
// the scan that looks beyond the limits met the two liquids below some 190 K and the call was
// refused -110, as if the fraction lay among them; from 100 K every enthalpy trial of the search,
// each started from TEMPIN, failed where the set cannot report the state, and the call was
// refused -1001. Every start now gives -1020, its line the neighbouring words' fractions, which
// the tests' equation gives too at those words. Under the sanitizers one route.
TEST(VapourFractionWords, FarStartsWithoutLiquidLiquidKValuesRefuseByTheWords) {
  testing_support::StopThrows stop;
  const WordGap g{"N2/nC4 at 9154.937 kPa, 0.5",
                  outside_feeds::nitrogenButane(),
                  {0.3, 0.7},
                  9154.937,
                  0.5,
                  1e-6,
                  100.0,
                  407.369,
                  407.371};
  // The equation's fractions at the two neighbouring temperature words across VFRAC.
  float a = fahrenheitWord(g.tLo), b = fahrenheitWord(g.tHi);
  const auto at = [&](float w) { return equationFraction(g, (static_cast<double>(w) + 459.67) / 1.8); };
  double fa = at(a), fb = at(b);
  ASSERT_TRUE((fa < g.vfrac) != (fb < g.vfrac)) << fa << " and " << fb << " hold no crossing";
  while (std::nextafter(a, b) != b) {
    const float m = static_cast<float>(0.5 * (static_cast<double>(a) + static_cast<double>(b)));
    const double fm = at(m);
    ((fm < g.vfrac) == (fa < g.vfrac) ? a : b) = m;
    ((fm < g.vfrac) == (fa < g.vfrac) ? fa : fb) = fm;
  }
  const double lo = std::min(fa, fb), hi = std::max(fa, fb);
  ASSERT_LT(lo, g.vfrac - g.tol);
  ASSERT_GT(hi, g.vfrac + g.tol);
  for (std::size_t k = 0; k < search_systems::kCheckedRoutes.size(); ++k) {
    if (testing_support::kInstrumented && k > 0) break;
    const Route route = search_systems::kCheckedRoutes[k];
    testing_support::TempDir dir;
    ASSERT_TRUE(openOnRoute(dir, g.system, g.z, route, false));
    for (const double start : {100.0, 200.0}) {
      SCOPED_TRACE(std::string(g.what) + " on " + routeName(route) +
                   " without liquid-liquid K-values from " + std::to_string(start) + " K");
      std::string line;
      const exports_test::VflashCall c = typeTwelve(g, start, line);
      EXPECT_EQ(c.ierr, -1020) << line;
      if (c.ierr != -1020) continue;
      double below = 0.0, above = 0.0;
      expectNeighbouringWords(g, line, below, above);
      // Within a word's step of the equation's: this near the critical point the route's
      // fixed-state fractions and the equation's at the same words lie a few 1e-6 apart.
      EXPECT_NEAR(below, lo, hi - lo) << line;
      EXPECT_NEAR(above, hi, hi - lo) << line;
    }
    PACLOS();
  }
}

// Carbon dioxide for storage (outside_feeds.hpp) at 7720 kPa, above its critical pressure
// (about 7655 kPa): two phases from 301.745 to 302.060 K, the fraction rising from 0 to 0.986
// at the last temperature word of two phases, past which the dense fluid is named a liquid.
// 0.98 lies between neighbouring words 4.2e-6 K apart, where the fraction steps by 1.7e-3. The
// search's enthalpy flashes between a fraction of 0.66 and the dew point landed on the one-phase
// state of the same enthalpy, and every route refused -1030, "no state has VFRAC", even at a
// TOL the word beside 0.98 meets. At TOL 1e-3 the call is answered: the fraction within TOL,
// its phases the equilibrium of the tests' own equation (phase_judge) at the temperature
// returned within 1e-6. At
// 1e-6 no word meets it, and the call is refused -1020, its line giving the fractions of the
// two neighbouring words, which the route's own fixed-state flashes give too. MAXIT 10 keeps
// the enthalpy search short; under the sanitizers one route.
TEST(VapourFractionWords, DenseCarbonDioxideAnsweredBetweenWordsOnEveryRoute) {
  testing_support::StopThrows stop;
  const search_systems::SearchSystem s =
      search_systems::searchSystem(outside_feeds::carbonDioxideStorage());
  const WordGap refused{"CO2 storage at 7720 kPa, 0.98",
                        outside_feeds::carbonDioxideStorage(),
                        outside_feeds::carbonDioxideStorageFeed(),
                        7720.0,
                        0.98,
                        1e-6,
                        300.0,
                        302.0594,
                        302.05956};
  WordGap answered = refused;
  answered.tol = 1e-3;
  std::vector<search_systems::RouteCase> routes;
  for (const bool liquidLiquid : {true, false}) {
    for (const Route r : search_systems::kCheckedRoutes) routes.push_back({r, liquidLiquid});
  }
  if (testing_support::kInstrumented) routes.resize(1);
  for (const search_systems::RouteCase& r : routes) {
    testing_support::TempDir dir;
    ASSERT_TRUE(search_systems::openedSearchProblem(dir, s, fixtures::CubicForm::PengRobinson,
                                                    r.liquidLiquid, r.route, 300.0, refused.p,
                                                    refused.z));
    // Every route answers; the refusal, whose search runs to its end, on one route with the
    // liquid-liquid K-values and one without.
    const bool refusalToo = r.route.switch41 == 2;
    for (const WordGap* g : {static_cast<const WordGap*>(&answered), &refused}) {
      if (g == &refused && !refusalToo) continue;
      SCOPED_TRACE(search_systems::describe(r) + ", TOL " + std::to_string(g->tol));
      std::string line;
      exports_test::VflashCall c;
      c.type = 12;
      c.t = g->start;
      c.p = g->p * 1000.0;
      c.vfrac = g->vfrac;
      c.tol = g->tol;
      c.maxit = 10;
      c.z = g->z;
      c.ncomp = static_cast<std::int32_t>(g->z.size());
      line = printedBy(c);
      if (g == &refused) {
        // The route's fixed-state flashes take the pressure word and the feed's words as the
        // vector flash holds them, whose last places can differ from the call's and move the
        // fraction by some 5e-6 here.
        ASSERT_EQ(c.ierr, -1020) << line;
        double below = 0.0, above = 0.0, lo = 0.0, hi = 0.0;
        ASSERT_TRUE(stepsPrinted(line, below, above)) << line;
        neighbouringFractions(*g, lo, hi);
        EXPECT_LT(below, g->vfrac - g->tol) << line;
        EXPECT_GT(above, g->vfrac + g->tol) << line;
        EXPECT_NEAR(below, lo, 1e-5) << line;
        EXPECT_NEAR(above, hi, 1e-5) << line;
        continue;
      }
      ASSERT_EQ(c.ierr, 0) << line;
      EXPECT_NEAR(c.fv, g->vfrac, g->tol);
      EXPECT_GT(c.tOut, 302.05);
      EXPECT_LT(c.tOut, 302.06);
      const std::vector<phase_judge::Phase> phases = mixture_maps::answerPhases(c);
      const phase_judge::Verdict v = phase_judge::judge(
          search_systems::equationOf(s, fixtures::CubicForm::PengRobinson, c.tOut, g->p),
          {g->z.begin(), g->z.end()}, phases);
      EXPECT_EQ(v.faults(1e-6L), "") << phase_judge::describe(phases);
    }
    PACLOS();
  }
}

// The wet gas's components (fluid_systems::wetGas) in a lean gas of nitrogen, carbon dioxide,
// methane, ethane and propane with 500 ppm water, at 1108.65 kPa: just above its hydrocarbons' dew
// point the feed's other phase is a trace of water-rich liquid, and the vapour fraction lies within
// 1e-6 of its value at 210 K over some kelvin. The temperature scan's pairs were drawn onto
// neighbouring temperature words of one enthalpy, and their searches found nothing: in a set
// without liquid-liquid K-values every checked route refused the fraction its own fixed-state
// flash gives at 210 K (-110 from 150 K). Every start now answers: the fraction within TOL, the
// phases the equilibrium of the tests' own equation at the temperature returned.
TEST(VapourFractionWords, AFractionHeldOverABandIsAnsweredFromEveryStart) {
  testing_support::StopThrows stop;
  const fluid_systems::FluidSystem& gas = fluid_systems::wetGas();
  const search_systems::SearchSystem s = search_systems::searchSystem(gas);
  std::vector<double> z{0.03, 0.02, 0.85, 0.07, 0.03, 0.0, 0.0, 0.0};
  for (double& v : z) v *= 0.9995;
  z.push_back(0.0005);
  constexpr double kT = 210.0, kP = 1108.65, kTol = 1e-6;  // K, kPa
  for (const bool liquidLiquid : {false, true}) {
    for (const Route route : search_systems::kCheckedRoutes) {
      // Under the sanitizers one route, the first that refused.
      if (testing_support::kInstrumented && (liquidLiquid || route.switch41 != 2)) continue;
      const search_systems::RouteCase r{route, liquidLiquid};
      testing_support::TempDir dir;
      ASSERT_TRUE(search_systems::openedSearchProblem(dir, s, fixtures::CubicForm::PengRobinson,
                                                      liquidLiquid, route, kT, kP, z));
      exports_test::VflashCall at;
      at.t = kT;
      at.p = kP * 1000.0;
      at.z = z;
      at.ncomp = static_cast<std::int32_t>(z.size());
      at.run();
      ASSERT_EQ(at.ierr, 0) << search_systems::describe(r);
      ASSERT_GT(at.fl + at.fw, 1e-4) << search_systems::describe(r);
      for (const double start : {150.0, kT, 300.0}) {
        SCOPED_TRACE(search_systems::describe(r) + " from " + std::to_string(start) + " K");
        exports_test::VflashCall c;
        c.type = 12;
        c.t = start;
        c.p = kP * 1000.0;
        c.vfrac = at.fv;
        c.tol = kTol;
        c.z = z;
        c.ncomp = static_cast<std::int32_t>(z.size());
        const std::string line = printedBy(c);
        ASSERT_EQ(c.ierr, 0) << line;
        EXPECT_NEAR(c.fv, at.fv, kTol);
        const std::vector<phase_judge::Phase> phases = mixture_maps::answerPhases(c);
        const phase_judge::Verdict v = phase_judge::judge(
            search_systems::equationOf(s, fixtures::CubicForm::PengRobinson, c.tOut, kP),
            {z.begin(), z.end()}, phases);
        EXPECT_EQ(v.faults(1e-6L), "") << phase_judge::describe(phases);
      }
      PACLOS();
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Types 3 and 9 given a value made of single-precision words
// ---------------------------------------------------------------------------------------------

// The sour gas with 30 % water (outside_feeds::richSourGasWater).
std::vector<double> sourGasWithWater() {
  std::vector<double> z = outside_feeds::richSourGasFeed();
  for (double& v : z) v *= 0.7;
  z.push_back(0.3);
  return z;
}

// The rounding of the enthalpy (ENTROPY false) or entropy of the answer C as a host adds it up:
// each phase's amount and value are single-precision words, each good to half its last place.
double wordsRounding(const exports_test::VflashCall& c, bool entropy) {
  constexpr double kHalfPlace = 0.5 / (1 << 23);  // relative
  const double v[] = {entropy ? c.sv : c.hv, entropy ? c.sl : c.hl, entropy ? c.sw : c.hw};
  const double f[] = {c.fv, c.fl, c.fw};
  double r = 0.0;
  for (int k = 0; k < 3; ++k) r += 2.0 * std::fabs(f[k] * v[k]) * kHalfPlace;
  return r;
}

// Types 3 and 9 given the enthalpy and entropy a fixed-state answer reported, from a start 3 %
// below it: the value is a sum of single-precision words, which names a state up to their
// rounding over the value's slope from the answer it came from, and the type-3 and type-9
// answers lie within 1e-7 of T beyond that (and the half place of the answer's own temperature
// word, in F). The entropy of the liquid and water-rich liquid of 230 K, 12,000 kPa came back
// 2.03e-7 of T away on every route: its reported value lies 2e-5 kJ/(kmol K) (8.4e-8 of itself)
// below the equation's entropy there, within its words' rounding, and names a state 4.6e-5 K
// away, which the answer meets within 1e-8; the reported entropy is the same to its last place
// over 4e-5 K about the base state, so no answer can be held closer to it than its words are.
TEST(SpecifiedStateWords, TypesThreeAndNineWithinTheRoundingOfTheValueGiven) {
  testing_support::StopThrows stop;
  const std::vector<double> z = sourGasWithWater();
  const std::vector<std::pair<double, double>> states{
      {230.0, 12000.0}, {229.9, 12000.0}, {229.9958996, 12000.0}, {230.0781, 12000.0},
      {230.0, 3000.0}};
  for (const Route route : search_systems::kCheckedRoutes) {
    testing_support::TempDir dir;
    ASSERT_TRUE(openOnRoute(dir, outside_feeds::richSourGasWater(), z, route));
    for (const auto& [t, p] : states) {
      const exports_test::VflashCall base = exports_test::vflash(1, t, p, z);
      ASSERT_EQ(base.ierr, 0);
      const exports_test::VflashCall up = exports_test::vflash(1, base.tOut + 0.05, p, z);
      const exports_test::VflashCall down = exports_test::vflash(1, base.tOut - 0.05, p, z);
      for (const bool entropy : {false, true}) {
        SCOPED_TRACE(routeName(route) + ", type " + (entropy ? "9" : "3") + " at " +
                     std::to_string(t) + " K, " + std::to_string(p) + " kPa");
        exports_test::VflashCall c;
        c.type = entropy ? 9 : 3;
        c.t = base.tOut * 0.97;
        c.p = p * 1000.0;
        (entropy ? c.s : c.h) = entropy ? base.entropy() : base.enthalpy();
        c.z = z;
        c.ncomp = static_cast<std::int32_t>(z.size());
        c.run();
        ASSERT_EQ(c.ierr, 0);
        const double slope =
            std::fabs((entropy ? up.entropy() - down.entropy() : up.enthalpy() - down.enthalpy()) /
                      (up.tOut - down.tOut));
        ASSERT_GT(slope, 0.0);
        const double wordT = 0.5 / (1 << 23) * std::fabs(base.tOut * 1.8 - 459.67) / 1.8;
        const double allowed = 1e-7 * base.tOut + wordsRounding(base, entropy) / slope + wordT;
        EXPECT_NEAR(c.tOut, base.tOut, allowed)
            << "off by " << std::fabs(c.tOut - base.tOut) / base.tOut << " of T";
      }
    }
    PACLOS();
  }
}

// ---------------------------------------------------------------------------------------------
// Bubble and dew points above the cricondenbar
// ---------------------------------------------------------------------------------------------

// The NGL's highest boundary pressure (its cricondenbar) lies near 394 K, below 5225 kPa: there
// the route's bubble pressures from a start above it (type 6) peak, and at 5225 and 5250 kPa
// its fixed-state flashes hold one phase at every temperature across the envelope's top. So
// the bubble and dew points at those pressures (types 7, 5) have no answer, from any start, and
// each refusal says that the feed may have none at the pressure given.
TEST(SaturationAboveCricondenbar, RefusedWhereTheFixedStateFlashesShowNoSplit) {
  testing_support::StopThrows stop;
  const std::vector<double> z = outside_feeds::naturalGasLiquidFeed();
  constexpr double kAbove[] = {5225.0, 5250.0};
  const std::vector<Route>& routes = search_systems::kCheckedRoutes;
  for (std::size_t ri = 0; ri < routes.size(); ++ri) {
    const Route route = routes[ri];
    SCOPED_TRACE(routeName(route));
    testing_support::TempDir dir;
    ASSERT_TRUE(openOnRoute(dir, outside_feeds::naturalGasLiquid(), z, route));
    // The top of the envelope: bubble pressures about the cricondenbar, below the pressures
    // refused, each a boundary of the route's own fixed-state flashes 1e-6 either side.
    for (const double t : {393.5, 394.0, 394.5}) {
      exports_test::VflashCall c;
      c.type = 6;
      c.t = t;
      c.p = kAbove[1] * 1000.0;
      c.z = z;
      c.ncomp = static_cast<std::int32_t>(z.size());
      c.run();
      ASSERT_EQ(c.ierr, 0) << t << " K";
      const double pb = c.pOut / 1000.0;
      EXPECT_LT(pb, kAbove[0]) << t << " K";
      const exports_test::VflashCall below = exports_test::vflash(1, t, pb * (1.0 - 1e-6), z);
      const exports_test::VflashCall above = exports_test::vflash(1, t, pb * (1.0 + 1e-6), z);
      EXPECT_TRUE(below.fv > 0.0 && below.fl > 0.0) << t << " K, " << pb << " kPa";
      EXPECT_FALSE(above.fv > 0.0 && above.fl > 0.0) << t << " K, " << pb << " kPa";
    }
    // Under the sanitizers, where each search costs several times as much, the routes take the
    // scan's odd and even steps in turn, and the starts in turn.
    for (const double p : kAbove) {
      int step = 0;
      for (double t = 390.0; t <= 398.0; t += 0.02) {
        if (!testing_support::takesTurn(static_cast<std::size_t>(step++), 2, ri, routes.size())) {
          continue;
        }
        const exports_test::VflashCall c = exports_test::vflash(1, t, p, z);
        ASSERT_EQ(c.ierr, 0);
        EXPECT_FALSE(c.fv > 0.0 && c.fl > 0.0) << "two phases at " << t << " K, " << p << " kPa";
      }
      for (const std::int32_t type : {5, 7}) {
        const double starts[] = {300.0, 390.0, 394.0, 400.0};
        for (std::size_t j = 0; j < std::size(starts); ++j) {
          if (!testing_support::takesTurn(ri, routes.size(), j + static_cast<std::size_t>(type),
                                          std::size(starts))) {
            continue;
          }
          const double start = starts[j];
          exports_test::VflashCall c;
          c.type = type;
          c.t = start;
          c.p = p * 1000.0;
          c.z = z;
          c.ncomp = static_cast<std::int32_t>(z.size());
          const std::string line = printedBy(c);
          EXPECT_EQ(c.ierr, -101) << "type " << type << " at " << p << " kPa from " << start;
          EXPECT_NE(line.find(type == 5 ? "FOUND NO DEW POINT" : "FOUND NO BUBBLE POINT"),
                    std::string::npos)
              << line;
          EXPECT_NE(line.find("OR THE FEED HAS NONE AT THE PRESSURE GIVEN"), std::string::npos)
              << line;
        }
      }
    }
    PACLOS();
  }
}

}  // namespace search_tolerance
}  // namespace
