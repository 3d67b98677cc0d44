// Splits near a critical point of two of their phases through VFLASH on every checked route:
// the amounts of the phases against the exact split of the tests' own long-double equation.
// There the Gibbs energy surface between the phases is flat, so phases whose fugacities are a
// little apart pass the tangent-plane test while their amounts are far from the equilibrium's
// (the vapour 0.993 of the feed where the equation gives 0.917). Each answer is judged by the
// tests' own tangent-plane minimisation (support/phase_judge.hpp) and its phase amounts held
// within 1e-6 of the split converged here in long double by Newton steps on the fugacity
// differences, at the state the flash met: VFLASH hands the flash a single-precision stream
// vector, and near a critical point that rounding alone moves the amounts by more than 1e-6.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "binary_plane.hpp"
#include "exact_split.hpp"
#include "outside_feeds.hpp"
#include "outside_feeds_more.hpp"
#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace near_critical_amounts {

using mixture_maps::MapAnswer;
using mixture_maps::MapState;
using mixture_maps::MapSystem;
using phase_judge::Real;

using exact_split::amountsApart;
using exact_split::exactSplit;
using exact_split::Split;

// The checked routes: switch 41 (the three-phase route 2 and -1, the compare mode 3, the
// positive flash 1000) and the Gibbs flash (switch 45), with the set's liquid-liquid code and
// without it. A set without it may refuse a split (-110 for a second liquid it cannot name,
// -101), never answer it wrongly.
struct Route {
  const char* name;
  std::int32_t switch41, switch45;
  bool liquidLiquid;
};
constexpr Route kRoutes[] = {
    {"41=2", 2, 0, true},          {"41=-1", -1, 0, true},        {"41=3", 3, 0, true},
    {"41=1000", 1000, 0, true},    {"45=1", 0, 1, true},          {"41=2 no LL", 2, 0, false},
    {"41=-1 no LL", -1, 0, false}, {"41=3 no LL", 3, 0, false},   {"41=1000 no LL", 1000, 0, false},
    {"45=1 no LL", 0, 1, false},
};

// The problem of S at the state ST, on route R, built in DIR and opened through the export.
bool openOnRoute(const testing_support::TempDir& dir, const MapSystem& s, const MapState& st,
                 const Route& r) {
  fixtures::buildProblem(dir.path(), exports_test::routedProblem(
                                         "nearcrit", s.components, s.kij, st.t, st.p, st.z,
                                         {r.liquidLiquid, r.switch41, r.switch45}));
  return exports_test::openThroughExport(dir, "nearcrit") == 0;
}

// Each state of S on each checked route: status 0 (a refusal on a route without the
// liquid-liquid code), the judge's stable equilibrium, and the phase amounts within 1e-6 of the
// exact split, each phase of it returned once. The exact split is that of the state the flash
// met (vflashStateMet), the same on every route: methane / n-butane / n-decane at 377.59 K,
// 29,389.4 kPa splits 0.983453141 / 0.016546859 as given and 0.983454581 / 0.016545419 as rounded,
// and every route answers the latter within 1e-8. Where STARTS is given (a split per state),
// the exact split is converged from the state's own start instead of the tests' equilibrium:
// a feed beside the end of a tie line near the critical point is metastable, and the
// equilibrium's stability test, like the flashes', may end on the feed.
void expectExactAmounts(const MapSystem& s,
                        const std::vector<pr_reference::Phases>* starts = nullptr) {
  for (std::size_t k = 0; k < s.states.size(); ++k) {
    const MapState& st = s.states[k];
    SCOPED_TRACE(mixture_maps::describeState(s, st));
    std::optional<MapState> met;
    Split exact;
    std::vector<phase_judge::Phase> e;
    for (const Route& r : kRoutes) {
      SCOPED_TRACE(r.name);
      testing_support::TempDir dir;
      ASSERT_TRUE(openOnRoute(dir, s, st, r));
      const exports_test::VflashCall c = exports_test::vflash(1, st.t, st.p, st.z);
      PACLOS();
      if (c.ierr != 0) {
        EXPECT_TRUE(!r.liquidLiquid && (c.ierr == -110 || c.ierr == -101))
            << "status " << c.ierr << "; exact " << phase_judge::describe(e);
        continue;
      }
      const MapAnswer a{c.ierr, mixture_maps::vflashStateMet(st, c), mixture_maps::answerPhases(c)};
      if (!met) {
        met = a.flashed;
        const pr_reference::PengRobinson eos = mixture_maps::equationOf(s, *met);
        const std::vector<Real> z(met->z.begin(), met->z.end());
        exact = exactSplit(eos, z,
                           starts != nullptr ? (*starts)[k] : pr_reference::equilibrium(eos, z));
        ASSERT_FALSE(exact.beta.empty());
        ASSERT_LT(exact.residual, 1e-13L);
        for (std::size_t j = 0; j < exact.beta.size(); ++j) {
          e.push_back({exact.beta[j], exact.x[j]});
        }
      }
      EXPECT_EQ(a.flashed.t, met->t);
      EXPECT_EQ(a.flashed.p, met->p);
      const phase_judge::Verdict v = mixture_maps::judgeAnswer(s, a);
      EXPECT_EQ(v.faults(1e-6L), "") << phase_judge::describe(a.phases);
      EXPECT_FALSE(v.missesNearSplit()) << "least distance beside the feed " << v.near;
      EXPECT_LE(amountsApart(a.phases, exact), 1e-6L)
          << "answer " << phase_judge::describe(a.phases) << "\nexact " << phase_judge::describe(e);
    }
  }
}

// A tie line of S at T and P: the pressure, its feed, and its two phases (amounts and mole
// fractions; the compressibility factors left empty).
struct TieLine {
  double p;
  std::vector<double> feed;
  pr_reference::Phases phases;
};

// The split of FEED at T and P converged by the exact split's Newton steps from the phases of
// the tie line FROM, their amounts by the lever rule along it; kept only where it converged,
// each phase holds a positive amount, the phases differ and their Gibbs energy lies below the
// feed's as one phase. Near the closing of a split the tests' equilibrium, whose stability test
// starts from the feed, finds a feed stable that splits (carbon dioxide / n-decane at 344.26 K
// from 13,750 kPa up, where the pair stays apart to 14,207 kPa): the tie line continued from
// its neighbour does not depend on that test.
std::optional<TieLine> continuedSplit(const MapSystem& s, double t, double p,
                                      const std::vector<double>& feed, const TieLine& from) {
  const std::vector<Real> z(feed.begin(), feed.end());
  const std::vector<std::vector<Real>>& x = from.phases.x;
  Real along = 0.0L, length = 0.0L;
  for (std::size_t i = 0; i < z.size(); ++i) {
    along += (z[i] - x[0][i]) * (x[1][i] - x[0][i]);
    length += (x[1][i] - x[0][i]) * (x[1][i] - x[0][i]);
  }
  const Real b = std::clamp(along / length, 0.05L, 0.95L);
  const pr_reference::PengRobinson eos = mixture_maps::equationOf(s, {t, p, feed});
  const Split e = exactSplit(eos, z, {{1.0L - b, b}, x, {}});
  if (e.beta.size() != 2 || !(e.residual < 1e-13L)) return std::nullopt;
  if (!(e.beta[0] > 0.0L && e.beta[1] > 0.0L)) return std::nullopt;
  if (!(exact_split::apart(e.x[0], e.x[1]) > 1e-7L)) return std::nullopt;
  Real g = 0.0L;
  for (std::size_t k = 0; k < 2; ++k) {
    std::vector<Real> n(z.size());
    for (std::size_t i = 0; i < z.size(); ++i) n[i] = e.beta[k] * e.x[k][i];
    g += eos.gibbs(n);
  }
  if (!(g < eos.gibbs(z))) return std::nullopt;
  TieLine line{p, {}, {e.beta, e.x, {}}};
  for (std::size_t i = 0; i < z.size(); ++i) {
    line.feed.push_back(static_cast<double>((e.x[0][i] + e.x[1][i]) / 2.0L));
  }
  return line;
}

// The tie line FROM continued up in pressure towards P: steps that grow by half while the split
// goes on and halve where it does not (a failed step moves no bound, unlike a bisection, which
// a single step too far for the Newton steps would stop short), each trial's feed the midpoint
// of the last tie line when FOLLOW (rising towards the closing, where a fixed feed leaves the
// shrinking split) and FROM's own feed otherwise. Ends at P, or where a step falls below 1e-7
// of the pressure: the closing of the split. Every tie line met, FROM first, into PATH when
// given.
TieLine continuedTieLine(const MapSystem& s, double t, TieLine from, double p, bool follow,
                         std::vector<TieLine>* path = nullptr) {
  const std::vector<double> feed = from.feed;
  if (path != nullptr) path->push_back(from);
  double step = 0.05 * (p - from.p);
  for (int trial = 0; trial < 400 && from.p < p && step > 1e-7 * from.p; ++trial) {
    const double next = std::min(p, from.p + step);
    const std::optional<TieLine> line =
        continuedSplit(s, t, next, follow ? from.feed : feed, from);
    if (line) {
      from = *line;
      if (path != nullptr) path->push_back(from);
      step *= 1.5;
    } else {
      step /= 2.0;
    }
  }
  return from;
}

// The feeds on which S splits into two phases of equal amount at T and a pressure FRACTION below
// the closing of the split at T (its critical pressure on a binary), with each one's tie line
// into STARTS: from START (a feed that splits at P0, as the tests' equilibrium finds it), the
// tie line continued up in pressure to where it closes (continuedTieLine), then the last feed
// that split continued from the tie line met below the pressure FRACTION below the closing up
// to it, and the midpoint of that tie line. A FRACTION below 0 is a pressure above the
// closing: the last feed that split, one phase there. Empty where START does not split at P0.
std::vector<MapState> tieLinesBelowCritical(const MapSystem& s, double t, double p0,
                                            const std::vector<double>& start,
                                            const std::vector<double>& fractions,
                                            std::vector<pr_reference::Phases>& starts) {
  const std::vector<Real> z0(start.begin(), start.end());
  const pr_reference::Phases e =
      pr_reference::equilibrium(mixture_maps::equationOf(s, {t, p0, start}), z0);
  if (e.beta.size() != 2) return {};
  std::vector<double> mid;
  for (std::size_t i = 0; i < z0.size(); ++i) {
    mid.push_back(static_cast<double>((e.x[0][i] + e.x[1][i]) / 2.0L));
  }
  std::vector<TieLine> path;
  const TieLine closing = continuedTieLine(s, t, {p0, mid, e}, 4.0 * p0, true, &path);
  std::vector<MapState> states;
  for (const double f : fractions) {
    const double p = closing.p * (1.0 - f);
    if (f < 0.0) {
      states.push_back({t, p, closing.feed});
      starts.push_back({{1.0L}, {{closing.feed.begin(), closing.feed.end()}}, {}});
      continue;
    }
    auto below = std::find_if(path.rbegin(), path.rend(),
                              [p](const TieLine& l) { return l.p < p; });
    if (below == path.rend()) continue;
    TieLine from = *below;
    from.feed = closing.feed;
    const TieLine line = continuedTieLine(s, t, from, p, false);
    if (line.p != p) continue;
    const std::optional<TieLine> middle = continuedSplit(s, t, p, line.feed, line);
    if (!middle) continue;
    states.push_back({t, p, middle->feed});
    starts.push_back({{0.5L, 0.5L}, middle->phases.x, {}});
  }
  return states;
}

// Feeds beside the ends of the tie line of S at T a pressure FRACTION below the closing of the
// split (tieLinesBelowCritical from START at P0): its phases a and b, and the feeds
// a + s (b - a) for each s of ALONG, each with its split (1 - s of a, s of b) into STARTS. None
// where the midpoint does not split.
std::vector<MapState> besideTieLineEnds(const MapSystem& s, double t, double p0,
                                        const std::vector<double>& start, double fraction,
                                        const std::vector<double>& along,
                                        std::vector<pr_reference::Phases>& starts) {
  std::vector<pr_reference::Phases> line;
  const std::vector<MapState> mid = tieLinesBelowCritical(s, t, p0, start, {fraction}, line);
  if (mid.size() != 1) return {};
  const std::vector<std::vector<Real>>& x = line[0].x;
  std::vector<MapState> states;
  for (const double a : along) {
    std::vector<double> z(x[0].size());
    for (std::size_t i = 0; i < z.size(); ++i) {
      z[i] = static_cast<double>(x[0][i] + static_cast<Real>(a) * (x[1][i] - x[0][i]));
    }
    states.push_back({t, mid[0].p, z});
    starts.push_back({{1.0L - a, a}, x, {}});
  }
  return states;
}

// The split of the feed of MET (a state a search reported, beside one of S at the pressure P0
// whose split is START) by the tests' equation: the exact split from START where that converges;
// else the tie line of START continued to MET's pressure (from the midpoint of its phases, which
// stays inside it), and the feed, a binary, as one phase where the lever rule puts it beyond
// either end, else split from that tie line. A search for the pressure of a given entropy can
// land where the feed has just left the split (the tie line shrinks towards its closing): 0.01 %
// below the closing at 310 K the pressure found 1.9e-6 above the base's puts the feed 0.18 % of
// the tie line beyond its end, and there the exact split's steps, which keep every amount
// positive, stall against the end with a phase of 3.2e-4 left and a residual of 1.8e-11 in ln f,
// no split at all.
Split splitAtStateMet(const MapSystem& s, double p0, const MapState& met,
                      const pr_reference::Phases& start) {
  const std::vector<Real> z(met.z.begin(), met.z.end());
  const Split exact = exactSplit(mixture_maps::equationOf(s, met), z, start);
  if (exact.beta.size() == 2 && exact.residual < 1e-13L) return exact;
  const std::vector<std::vector<Real>>& x0 = start.x;
  std::vector<double> mid;
  for (std::size_t i = 0; i < z.size(); ++i) {
    mid.push_back(static_cast<double>((x0[0][i] + x0[1][i]) / 2.0L));
  }
  const std::optional<TieLine> line = continuedSplit(s, met.t, met.p, mid, {p0, mid, start});
  if (!line) return {};
  const std::vector<std::vector<Real>>& x = line->phases.x;
  Real along = 0.0L, length = 0.0L;
  for (std::size_t i = 0; i < z.size(); ++i) {
    along += (z[i] - x[0][i]) * (x[1][i] - x[0][i]);
    length += (x[1][i] - x[0][i]) * (x[1][i] - x[0][i]);
  }
  const Real b = along / length;
  if (!(b > 0.0L && b < 1.0L)) return {{1.0L}, {z}, 0.0L};
  return exactSplit(mixture_maps::equationOf(s, met), z, {{1.0L - b, b}, x, {}});
}

// The searches of each state of S on each checked route (besideTieLineEnds, its split per state
// in STARTS), given what the route's own flash at the state (the base) reports: its enthalpy
// (type 2, P found; type 3, T found), its entropy (type 8, P found; type 9, T found) and its
// vapour fraction (type 12, T found). Each answers under status 0 with the phase amounts of the
// split at the state it reports (splitAtStateMet) within 1e-6, each phase once, and passes the
// tests' tangent-plane judge there; the temperature
// of types 3 and 9 within 1e-7 of the base's and what the rounding of the value given allows
// (searchedStateAllowance), of type 12 within 1e-7; the pressure of type 8 within 1e-5 of the
// base's and its entropy within 1e-5 of the value given, as the header promises (the entropy of
// two liquids hardly changes with the pressure: the base's words, rounded to single precision,
// name its pressure only to some 3e-6). A pair of liquids holds no vapour, and a fraction of 0
// asks for its bubble point: where the route's own bubble point at the pressure (type 7 from
// the base's temperature) answers, the search answers a state without vapour within 1e-5 of its
// temperature, as the header promises (every state between holds no vapour either: the search's
// trial at the enthalpy of its limit, an enthalpy flash not refined onto it, answered 3.6e-4 K
// above the bubble point 0.05 % below the closing, a regression value); where
// the bubble point is refused (-101: a feed beside the end of the lighter liquid, which cooled
// forms the denser one, a dew point, and heated stays two liquids up to some 316.7 K, where the
// lighter is named a vapour holding half the feed, the fraction jumping from 0 to about 0.5),
// so is the search, for its bubble point (-151). A route without the
// liquid-liquid code refuses the base where the pair is two liquids (-110).
void expectSearchesOnTheExactSplit(const MapSystem& s,
                                   const std::vector<pr_reference::Phases>& starts) {
  constexpr std::int32_t kEnthalpyAtT = 2, kEnthalpyAtP = 3, kBubbleAtP = 7, kEntropyAtT = 8,
                         kEntropyAtP = 9, kFraction = 12;
  for (std::size_t k = 0; k < s.states.size(); ++k) {
    const MapState& st = s.states[k];
    SCOPED_TRACE(mixture_maps::describeState(s, st));
    for (const Route& r : kRoutes) {
      SCOPED_TRACE(r.name);
      testing_support::TempDir dir;
      ASSERT_TRUE(openOnRoute(dir, s, st, r));
      const exports_test::VflashCall base = exports_test::vflash(1, st.t, st.p, st.z);
      if (base.ierr != 0) {
        PACLOS();
        EXPECT_TRUE(!r.liquidLiquid && base.ierr == -110) << "status " << base.ierr;
        continue;
      }
      const exports_test::VflashCall beside =
          exports_test::vflash(1, st.t * (1.0 + 1e-6), st.p, st.z);
      const exports_test::VflashCall bubble = exports_test::vflash(kBubbleAtP, st.t, st.p, st.z);
      const bool twoLiquids = base.fv == 0.0;
      for (const std::int32_t type :
           {kEnthalpyAtT, kEnthalpyAtP, kEntropyAtT, kEntropyAtP, kFraction}) {
        SCOPED_TRACE("type " + std::to_string(type));
        exports_test::VflashCall c;
        c.type = type;
        c.t = st.t;
        c.p = st.p * 1000.0;
        c.z = st.z;
        c.ncomp = static_cast<std::int32_t>(st.z.size());
        c.h = base.enthalpy();
        c.s = base.entropy();
        c.vfrac = base.fv;
        c.run();
        if (type == kFraction && twoLiquids && bubble.ierr != 0) {
          EXPECT_EQ(bubble.ierr, -101);
          EXPECT_EQ(c.ierr, -151);
          continue;
        }
        ASSERT_EQ(c.ierr, 0);
        const MapState met = mixture_maps::vflashStateMet(st, c);
        const Split exact = splitAtStateMet(s, st.p, met, starts[k]);
        ASSERT_FALSE(exact.beta.empty());
        ASSERT_LT(exact.residual, 1e-13L);
        const std::vector<phase_judge::Phase> a = mixture_maps::answerPhases(c);
        EXPECT_LE(amountsApart(a, exact), 1e-6L)
            << "answer " << phase_judge::describe(a) << " at " << c.tOut << " K, " << c.pOut
            << "\nexact " << exact.beta[0] << " / " << exact.beta.back();
        const phase_judge::Verdict v = mixture_maps::judgeAnswer(s, {c.ierr, met, a});
        EXPECT_EQ(v.faults(1e-6L), "") << phase_judge::describe(a);
        if (type == kFraction && twoLiquids) {
          EXPECT_EQ(c.fv, 0.0);
          EXPECT_LE(std::abs(c.tOut - bubble.tOut), 1e-5 * bubble.tOut);
        } else if (type == kFraction) {
          EXPECT_LE(std::abs(c.tOut - base.tOut), 1e-7 * base.tOut);
        } else if (type == kEntropyAtT) {
          EXPECT_LE(std::abs(c.pOut - base.pOut), 1e-5 * base.pOut);
          EXPECT_LE(std::abs(c.entropy() - base.entropy()), 1e-5 * std::abs(base.entropy()));
        } else if (type != kEnthalpyAtT) {
          EXPECT_LE(std::abs(c.tOut - base.tOut),
                    exports_test::searchedStateAllowance(base, beside, type == kEntropyAtP));
        }
      }
      PACLOS();
    }
  }
}

// UFLSH through its export, of TYPE on one unit of the feed Z at T K and P kPa (the start of
// the variable TYPE finds) with the enthalpy word H: the status, the state the answer's words
// hold (converted as the library's unit tables do, in single precision: mixture_maps), the
// phases and their enthalpy words' sum.
struct VectorAnswer {
  std::int32_t ierr = -1;
  MapState met;
  std::vector<phase_judge::Phase> phases;
  float h = 0.0F;
};
VectorAnswer vectorFlash(std::int32_t type, double t, double p, const std::vector<double>& z,
                         float h = 0.0F) {
  constexpr double kPsia = 6.894757293168361;
  std::array<float, 20> feed{1.0F, static_cast<float>(t * 1.8 - 459.67),
                             static_cast<float>(p / kPsia), h};
  for (std::size_t i = 0; i < z.size(); ++i) feed[10 + i] = static_cast<float>(z[i]);
  std::array<float, 20> vap{}, liq{}, wat{};
  std::array<float, 10> k{};
  VectorAnswer a;
  UFLSH(feed.data(), vap.data(), liq.data(), wat.data(), k.data(), &type, &a.ierr);
  a.met.t = static_cast<double>(5.0F / 9.0F) * (static_cast<double>(liq[1]) + 459.67F);
  a.met.p = static_cast<double>(liq[2]) * static_cast<double>(static_cast<float>(kPsia));
  double sum = 0.0;
  for (std::size_t i = 0; i < z.size(); ++i) sum += static_cast<double>(feed[10 + i]);
  for (std::size_t i = 0; i < z.size(); ++i) {
    a.met.z.push_back(static_cast<double>(feed[10 + i]) / sum);
  }
  for (const std::array<float, 20>* v : {&vap, &liq, &wat}) {
    const double rate = static_cast<double>((*v)[0]);
    a.h += (*v)[3];
    if (!(rate > 0.0)) continue;
    std::vector<Real> x;
    for (std::size_t i = 0; i < z.size(); ++i) {
      x.push_back(static_cast<double>((*v)[10 + i]) / rate);
    }
    a.phases.push_back({rate / sum, x});
  }
  return a;
}

}  // namespace near_critical_amounts

using mixture_maps::MapState;
using mixture_maps::MapSystem;
using near_critical_amounts::expectExactAmounts;

// Feeds just beside either end of a tie line 0.05 % below the pressure where the split closes
// (tieLinesBelowCritical: methane / n-butane at 310 K, 13,558.7 kPa; carbon dioxide / n-decane
// at 344.26 K, 14,200.4 kPa, the pair closing at 14,207.5 kPa), 0.3 % and 99.7 % of the way
// from one phase to the other: the feed's composition is metastable as one phase, the split
// lowers the Gibbs energy by the square of the small phase's share, and a stability test whose
// trials end on the feed answers one phase. Every checked route returns the split. The exact
// split is converged from the tie line's own phases: there the tests' equilibrium itself finds
// such a feed stable.
TEST(NearCriticalAmounts, FeedsBesideTheEndsOfATieLineJustBelowTheCriticalPressureOnEveryRoute) {
  testing_support::StopThrows stop;
  using near_critical_amounts::besideTieLineEnds;
  const std::vector<double> kAlong{0.003, 0.997};
  // The tie line FRACTION below the closing at T, from START, a feed that splits at P0 (kPa).
  // The rows at 0.01 % below their closing: phases taken within 1e-10 in ln f held amounts
  // 5.2e-4 (carbon dioxide / n-decane at 410 K) and 9.8e-4 (methane / n-butane at 340 K) off.
  // Carbon dioxide / n-decane at 310 K, 0.05 % and 0.01 % below, and at 440 K, 0.01 % below:
  // Newton steps cut to an eighth along the tie line stalled 8.8e-11 apart in ln f, and the
  // small phase came back 0.003840 where it is 0.003026 (8.1e-4 off; 4.4e-4 at 0.01 %, 9.4e-5
  // at 440 K), on every route with the liquid-liquid code (at 440 K on eight routes, with and
  // without it).
  struct Row {
    const fluid_systems::FluidSystem& system;
    double t, p0;
    std::vector<double> start;
    double fraction;
    bool sanitized;
  };
  const std::vector<Row> rows{
      {fluid_systems::carbonDioxideDecaneNearCritical(), 344.26, 10000.0, {0.7, 0.3}, 0.0005, true},
      {fluid_systems::methaneButane(), 310.0, 8000.0, {0.6, 0.4}, 0.0005, false},
      {fluid_systems::carbonDioxideDecaneNearCritical(), 410.0, 12000.0, {0.7, 0.3}, 0.0001, false},
      {fluid_systems::methaneButane(), 340.0, 8000.0, {0.6, 0.4}, 0.0001, false},
      {fluid_systems::carbonDioxideDecaneNearCritical(), 310.0, 7000.0, {0.9, 0.1}, 0.0005, false},
      {fluid_systems::carbonDioxideDecaneNearCritical(), 310.0, 7000.0, {0.9, 0.1}, 0.0001, false},
      {fluid_systems::carbonDioxideDecaneNearCritical(), 440.0, 12000.0, {0.7, 0.3}, 0.0001, false},
  };
  for (const Row& r : rows) {
    if (testing_support::kInstrumented && !r.sanitized) continue;
    MapSystem s = mixture_maps::mapSystem(r.system);
    SCOPED_TRACE(s.name + " " + std::to_string(r.t) + " K " + std::to_string(r.fraction));
    std::vector<pr_reference::Phases> starts;
    s.states = besideTieLineEnds(s, r.t, r.p0, r.start, r.fraction, kAlong, starts);
    ASSERT_EQ(s.states.size(), kAlong.size());
    expectExactAmounts(s, &starts);
  }
}

// Searches that end on a pair near its closing: carbon dioxide / n-decane beside either end of
// its tie line (0.3 % and 99.7 % of the way) 0.05 % and 0.01 % below the closing at 310 K (two
// liquids) and 0.01 % below it at 440 K (a vapour and a liquid), given the enthalpy, the
// entropy or the vapour fraction of each route's own flash at the state. There 3e-8 of the
// temperature moves the amounts by 2e-5 to 2.5e-4: the answers of the enthalpy and entropy
// searches held the amounts of their last flash's state, up to half a place of the
// single-precision word from the one they report, 1e-5 to 6e-5 from that state's split on every
// route (a search's trials also take such a pair within 1e-10 in ln f where rounding stops
// the Newton steps, up to 8e-4 off). The entropy of the two liquids at 310 K changes by less
// than the rounding of its words over 3e-6 of the pressure, so the search for the pressure of
// that entropy (type 8) lands up to 1.9e-6 from the base's, where 0.01 % below the closing the
// feed beside the denser liquid's end is one phase; and their vapour fraction of 0 is answered
// beside the denser liquid's end and refused beside the lighter one's, as the route's own bubble
// point is (expectSearchesOnTheExactSplit). Only the sanitized row runs under the sanitizers.
TEST(NearCriticalAmounts, SearchesEndingBesideTheEndsOfATieLineOnEveryRoute) {
  testing_support::StopThrows stop;
  using near_critical_amounts::besideTieLineEnds;
  const std::vector<double> kAlong{0.003, 0.997};
  struct Row {
    double t, p0;
    std::vector<double> start;
    double fraction;
    bool sanitized;
  };
  const std::vector<Row> rows{
      {310.0, 7000.0, {0.9, 0.1}, 0.0005, false},
      {310.0, 7000.0, {0.9, 0.1}, 0.0001, false},
      {440.0, 12000.0, {0.7, 0.3}, 0.0001, true},
  };
  for (const Row& r : rows) {
    if (testing_support::kInstrumented && !r.sanitized) continue;
    MapSystem s = mixture_maps::mapSystem(fluid_systems::carbonDioxideDecaneNearCritical());
    SCOPED_TRACE(std::to_string(r.t) + " K " + std::to_string(r.fraction));
    std::vector<pr_reference::Phases> starts;
    s.states = besideTieLineEnds(s, r.t, r.p0, r.start, r.fraction, kAlong, starts);
    ASSERT_EQ(s.states.size(), kAlong.size());
    near_critical_amounts::expectSearchesOnTheExactSplit(s, starts);
  }
}

// The enthalpy searches of UFLSH through its export (type 2, P found; type 3, T found), given
// the enthalpy words of its own flash at the state, on the states 0.01 % below the closing of
// carbon dioxide / n-decane at 440 K beside either end of the tie line: each answer holds the
// amounts of the exact split at the state its words report within 1e-6 (it held those of its
// last flash's state, 1e-5 to 1e-4 from it), and its temperature or pressure word lies within
// 1e-7 of the base's.
TEST(NearCriticalAmounts, VectorEnthalpySearchesBesideTheEndsOfATieLineOnEveryRoute) {
  testing_support::StopThrows stop;
  using near_critical_amounts::kRoutes;
  using near_critical_amounts::Route;
  using near_critical_amounts::vectorFlash;
  MapSystem s = mixture_maps::mapSystem(fluid_systems::carbonDioxideDecaneNearCritical());
  std::vector<pr_reference::Phases> starts;
  s.states = near_critical_amounts::besideTieLineEnds(s, 440.0, 12000.0, {0.7, 0.3}, 0.0001,
                                                      {0.003, 0.997}, starts);
  ASSERT_EQ(s.states.size(), 2u);
  for (std::size_t k = 0; k < s.states.size(); ++k) {
    const MapState& st = s.states[k];
    SCOPED_TRACE(mixture_maps::describeState(s, st));
    for (const Route& r : kRoutes) {
      SCOPED_TRACE(r.name);
      testing_support::TempDir dir;
      ASSERT_TRUE(near_critical_amounts::openOnRoute(dir, s, st, r));
      const near_critical_amounts::VectorAnswer base = vectorFlash(1, st.t, st.p, st.z);
      ASSERT_EQ(base.ierr, 0);
      for (const std::int32_t type : {2, 3}) {
        SCOPED_TRACE("type " + std::to_string(type));
        const near_critical_amounts::VectorAnswer a = vectorFlash(type, st.t, st.p, st.z, base.h);
        ASSERT_EQ(a.ierr, 0);
        const std::vector<phase_judge::Real> z(a.met.z.begin(), a.met.z.end());
        const exact_split::Split exact =
            exact_split::exactSplit(mixture_maps::equationOf(s, a.met), z, starts[k]);
        ASSERT_LT(exact.residual, 1e-13L);
        EXPECT_LE(exact_split::amountsApart(a.phases, exact), 1e-6L)
            << "answer " << phase_judge::describe(a.phases) << " at " << a.met.t << " K, "
            << a.met.p << " kPa\nexact " << exact.beta[0] << " / " << exact.beta[1];
        EXPECT_LE(std::abs(a.met.t - base.met.t), 1e-7 * base.met.t);
        EXPECT_LE(std::abs(a.met.p - base.met.p), 1e-7 * base.met.p);
      }
      PACLOS();
    }
  }
}

// A vapour and a liquid of the injection gas near their critical point: the three-phase route
// converged the split again only where its phases' ln f differed by more than 1e-5, and kept
// vapour amounts hundredths of the feed from the equation's split. The system is the injection
// gas with its true pair coefficients (fluid_systems::injectionGas); every expected amount is
// the exact split computed here on the same numbers.
TEST(NearCriticalAmounts, TwoPhasesOfTheInjectionGasOnEveryRoute) {
  testing_support::StopThrows stop;
  MapSystem s = mixture_maps::mapSystem(fluid_systems::injectionGas());
  s.states = {
      {620.251028, 10943.037, {0.278151, 0.176777, 0.071577, 0.272487, 0.088044, 0.112965}},
      {649.623, 11796.73, {0.1996, 0.2892, 0.07285, 0.184, 0.1717, 0.08273}},
  };
  expectExactAmounts(s);
}

// Near splits whose phases the flashes left within 1e-5 in ln f, where the first Newton step
// met a Hessian that is not positive definite and the answer was kept as it was: the vapour
// 0.985 of the feed where the equation gives 0.519, and 0.994 of the wet gas where it gives
// 0.807. Figures of 0.5000006 and 0.947600 for these two states come from the equation with
// the quadratic slope m(w) for every component: the equation here takes the heavy-component
// slope from w = 0.39849 on (n-decane 0.4923 and 0.490), and its splits are 0.518980 and
// 0.806760. The other figures are no equilibrium of this equation (Newton steps from them end
// at its split or at the feed) and lie 1.6e-6 and 3.3e-7 RT a mole above its split. The
// methane / n-butane / n-decane split at 377.59 K is the one whose amounts the
// single-precision state moves by 1.4e-6.
TEST(NearCriticalAmounts, NearSplitsOfAnIndefiniteHessianOnEveryRoute) {
  testing_support::StopThrows stop;
  MapSystem decane = mixture_maps::mapSystem(fluid_systems::methaneButaneDecaneWithoutPairs());
  decane.states = {{344.26, 29968.67, {0.862063, 0.052769, 0.085168}},
                   {377.59, 29389.4, {0.862063, 0.052769, 0.085168}}};
  expectExactAmounts(decane);
  MapSystem wet = mixture_maps::mapSystem(fluid_systems::wetGas());
  wet.states = {
      {498.806153,
       13986.386,
       {0.00019435, 0.050917, 0.481, 0.079104, 0.055305, 0.036061, 0.10852, 0.1859, 0.0030042}}};
  expectExactAmounts(wet);
}

// Three phases whose water held the heavy components as traces at a bounded K-value (n-decane
// 4.1e-17 where the equation gives 2.4e-22): their Newton steps spent their number on the
// traces and the unconverged answer was kept, the vapour 0.240387 where it is 0.240404.
TEST(NearCriticalAmounts, ThreePhasesWithTracesAtABoundedKValueOnEveryRoute) {
  testing_support::StopThrows stop;
  MapSystem wet = mixture_maps::mapSystem(fluid_systems::wetGas());
  wet.states = {{240.367485,
                 16512.054,
                 {0.0343016, 0.0588645, 0.690971, 0.0281281, 0.0440731, 0.020155, 0.0087374,
                  0.0390916, 0.0756782}}};
  expectExactAmounts(wet);
  MapSystem injection = mixture_maps::mapSystem(fluid_systems::injectionGas());
  injection.states = {
      {450.0, 25036.0, {0.278151, 0.176777, 0.071577, 0.272487, 0.088044, 0.112965}},
      {404.6, 25036.0, {0.278151, 0.176777, 0.071577, 0.272487, 0.088044, 0.112965}},
  };
  expectExactAmounts(injection);
}

// Tie lines 0.05 % to 0.5 % below the critical pressure of the split at their temperature,
// each feed the midpoint of its tie line (the phases of equal amount, where an amount is most
// sensitive to the fugacities), on three systems: carbon dioxide / n-decane at 320, 344.26 and
// 370 K (closing at 10,301.2, 14,207.5 and 17,265.2 kPa), methane / n-butane at 310 K
// (13,565.4 kPa) and methane / n-butane / n-decane at 344.26 K (some 30,074 kPa on the path
// of its midpoints); and the last of those feeds 0.05 % above it, one phase. At 0.05 % below,
// the split lowers the Gibbs energy by some 1e-9 RT a mole and lies 0.006 in mole fraction
// either side of the feed: the flashes' stability tests found the feed stable, and eight of
// ten routes answered the ternary as one phase. The closings are those of the tie lines
// continued from their neighbours (tieLinesBelowCritical): the tests' equilibrium, which
// stopped carbon dioxide / n-decane at 13,750 kPa, put these states 3.3 % below its closing.
TEST(NearCriticalAmounts, TieLinesJustBelowTheCriticalPressureOnEveryRoute) {
  testing_support::StopThrows stop;
  using near_critical_amounts::tieLinesBelowCritical;
  // Under the sanitizers, where each state costs some ten times as much, the nearest split and
  // the one phase above it, on the rows marked SANITIZED.
  const std::vector<double> kBelow =
      testing_support::kInstrumented ? std::vector<double>{0.0005, -0.0005}
                                     : std::vector<double>{0.0005, 0.001, 0.002, 0.005, -0.0005};
  // From START, a feed that splits at P0 (kPa) at T (K); at the fractions BELOW the closing
  // where given, else at kBelow.
  struct Row {
    const fluid_systems::FluidSystem& system;
    double t, p0;
    std::vector<double> start;
    bool sanitized;
    std::vector<double> below = {};
  };
  const std::vector<Row> rows{
      {fluid_systems::carbonDioxideDecaneNearCritical(), 344.26, 10000.0, {0.7, 0.3}, true},
      {fluid_systems::carbonDioxideDecaneNearCritical(), 320.0, 7000.0, {0.9, 0.1}, false},
      {fluid_systems::carbonDioxideDecaneNearCritical(), 370.0, 10000.0, {0.7, 0.3}, false},
      {fluid_systems::methaneButane(), 310.0, 8000.0, {0.6, 0.4}, true},
      {fluid_systems::methaneButaneDecaneWithoutPairs(), 344.26, 20000.0,
       {0.862063, 0.052769, 0.085168}, true},
      // 0.02 % below the closing at 29,619.6 kPa: the amounts of phases taken within 1e-10 in
      // ln f lay 2.7e-6 off.
      {fluid_systems::methaneButaneDecaneWithoutPairs(), 377.59, 20000.0,
       {0.862063, 0.052769, 0.085168}, false, {0.0002}},
  };
  for (const Row& r : rows) {
    if (testing_support::kInstrumented && !r.sanitized) continue;
    MapSystem s = mixture_maps::mapSystem(r.system);
    SCOPED_TRACE(s.name);
    std::vector<pr_reference::Phases> starts;
    const std::vector<double>& below = r.below.empty() ? kBelow : r.below;
    s.states = tieLinesBelowCritical(s, r.t, r.p0, r.start, below, starts);
    ASSERT_EQ(s.states.size(), below.size());
    expectExactAmounts(s, &starts);
  }
}

// A vapour, a hydrocarbon liquid and water of the sour gas, the first two near their critical
// point: the positive flash answered the vapour 0.00969006 of the feed where the equation's
// split holds 0.0291661. At 294.04 K the stable state holds no vapour: the positive flash
// kept a vapour of 0.000144, its phases 9.4e-4 apart in ln f, whose exact split needs the
// vapour below zero.
TEST(NearCriticalAmounts, ThreePhasesOfTheSourGasOnEveryRoute) {
  testing_support::StopThrows stop;
  MapSystem s = mixture_maps::mapSystem(fluid_systems::sourGas());
  s.states = {
      {234.737, 7800.11, {0.6269, 0.03968, 0.0428, 0.03138, 0.1002, 0.1591}},
      // The vapour 0.17 of the feed, and nearly gone.
      {234.737, 7750.0, {0.6269, 0.03968, 0.0428, 0.03138, 0.1002, 0.1591}},
      {234.737, 7825.0, {0.6269, 0.03968, 0.0428, 0.03138, 0.1002, 0.1591}},
      {294.041409, 7813.996, {0.36642, 0.10548, 0.29843, 0.019242, 0.20929, 0.0011372}},
  };
  expectExactAmounts(s);
}

// A gas condensate of eight components without pair coefficients between its two dew points
// at 15,760 kPa (315.02 K and 317.83 K), where the equation's stable state is 0.97 to 0.996
// vapour: the incipient liquid lies only 7e-8 to 2e-7 below the feed's tangent plane, above
// the flashes' proof of instability, and most checked routes answered one phase under
// status 0.
TEST(NearCriticalAmounts, ShallowSplitsOfAGasCondensateOnEveryRoute) {
  testing_support::StopThrows stop;
  MapSystem s{"condensate", {}, std::vector<double>(28, 0.0), {}};
  for (const char* c : {"NITROGEN", "CARBON DIOXIDE", "METHANE", "ETHANE", "PROPANE", "N-BUTANE",
                        "N-PENTANE", "N-HEXANE"}) {
    s.components.push_back(fixtures::publishedComponent(c));
  }
  const std::vector<double> z{0.01, 0.02, 0.70, 0.08, 0.05, 0.04, 0.03, 0.07};
  s.states = {{315.3, 15760.0, z}, {315.5, 15760.0, z}, {317.7, 15760.0, z}};
  expectExactAmounts(s);
}

// Tiny splits of the acid gas of Huron, Dufour and Vidal at 245 K (feed 0.5, 0.3, 0.2), just
// inside its bubble point at 8276.29 kPa: a vapour of 1e-4 and of 1e-5 of the feed. Their
// converged splits lie below the feed by less than 1e-10 RT a mole, and the exit took that for
// no split yet let the flash's own phases stand, 8e-8 apart in ln f: the vapour 1.33194e-5
// where the equation gives 1.09715e-5 (three-phase route, 8276.27536 kPa).
TEST(NearCriticalAmounts, TinySplitsOfTheAcidGasOnEveryRoute) {
  testing_support::StopThrows stop;
  MapSystem s = mixture_maps::mapSystem(fluid_systems::huronAcidGas());
  const std::vector<double> z{0.5, 0.3, 0.2};
  s.states = {{245.0, 8276.19454, z}, {245.0, 8276.27536, z}};
  expectExactAmounts(s);
}

// Carbon dioxide for storage with its impurities (nitrogen, methane, hydrogen sulphide; no pair
// coefficients) near its critical point, about 301 K and 7655 kPa: the positive flash's passes
// stalled on a split of one phase's copies, the check refuted the merged phase, and the feed
// split from the check's trial was adopted as its minimisation left it, 1e-7 apart in ln f:
// the vapour 0.010972915 of the feed at 300 K and 7550.782652 kPa (0.9995 of its bubble
// pressure) where the equation gives 0.010971865. That state, and each bubble and dew pressure
// of the tests' own equation at 299, 300 and 301 K with the states 0.01 % to 0.1 % to either
// side of it.
TEST(NearCriticalAmounts, CarbonDioxideForStorageNearItsSaturationOnEveryRoute) {
  testing_support::StopThrows stop;
  MapSystem s = mixture_maps::mapSystem(outside_feeds::carbonDioxideStorage());
  const std::vector<double> z = outside_feeds::carbonDioxideStorageFeed();
  s.states = {{300.0, 7550.782652, z}};
  const std::vector<double> kTemperatures = testing_support::kInstrumented
                                                ? std::vector<double>{300.0}
                                                : std::vector<double>{299.0, 300.0, 301.0};
  for (const double t : kTemperatures) {
    const std::vector<double> saturation =
        mixture_maps::boundaryPressures(s, t, z, 5000.0, 9000.0, 24, true);
    // A bubble and a dew pressure at each temperature, below the critical one.
    EXPECT_GE(saturation.size(), 2u) << t << " K";
    for (const double p : saturation) {
      for (const double f : {0.999, 0.9995, 0.9999, 1.0001, 1.001}) s.states.push_back({t, p * f, z});
    }
  }
  expectExactAmounts(s);
}

// A lean gas of nine components within 0.02 K and 0.1 % of its critical point (near 209.4762 K,
// 6,744.54 kPa), where the vapour fraction moves by some 9 per K and 0.06 per kPa. Every route
// answers the split converged on the equation; what stood 0.018 to 0.035 from it in V was a
// split of the tests' own Newton steps stopped after 40 of them (exact_split.hpp), still
// 3.6e-7 apart in ln f at 209.4762 K, 6,741.17 kPa (V 0.69546 where the split is 0.67726).
// The single-precision state (T within 2e-6 K, P within 2e-4 kPa) moves them by a few 1e-5,
// not by hundredths; expectExactAmounts holds each answer to the split of the state the flash
// met, within 1e-6, converged to 1e-13.
TEST(NearCriticalAmounts, LeanGasBesideItsCriticalPointOnEveryRoute) {
  testing_support::StopThrows stop;
  MapSystem s = mixture_maps::mapSystem(outside_feeds::leanGas());
  const std::vector<double> z = outside_feeds::leanGasFeed();
  s.states = {{209.4762, 6741.17, z}};
  // Under the sanitizers, where each state costs some ten times as much, the first alone.
  if (!testing_support::kInstrumented) s.states.push_back({209.4762, 6743.0, z});
  expectExactAmounts(s);
}

// A vapour and a liquid near the pressure where they close into one phase, beside water: each
// state 0.05 % below that pressure at its temperature (the sour gas 7856.64 kPa at 234.737 K,
// the wet gas 17,053.3 kPa at 240.367 K, the injection gas 27,848.7 kPa at 404.6 K), its feed
// on the three-phase triangle of the equation's own phases at that state: a share of the water
// phase, the rest a point of the pair's tie line 0.3 %, 10 %, 50 % or 99.7 % of the way from
// one of its phases to the other. Every checked route answered the pair as one phase beside the
// water under status 0, the pair's split missed: near an end of the tie line the incipient
// phase holds 0.003 of the merged one, and the split's starts of a tenth of it never converged;
// the wet and the injection gas's merged phases, dense at some 3.7 times their pseudo-critical
// pressure, were not looked at, their estimate naming them liquids beyond doubt, even at the
// middle of the tie line (the wet gas's pair 0.475 / 0.475 of the feed answered as one).
TEST(NearCriticalAmounts, PairsBesideWaterJustBelowTheirClosingOnEveryRoute) {
  testing_support::StopThrows stop;
  // SANITIZED: the row runs under the sanitizers too, where each state costs some ten times
  // as much.
  struct Row {
    const fluid_systems::FluidSystem& system;
    double t, p;
    std::vector<double> z;
    bool sanitized;
  };
  const std::vector<Row> rows{
      // The sour gas, 0.05 of water: beside either end of the tie line (0.3 % and 99.7 %).
      {fluid_systems::sourGas(), 234.737, 7852.711917,
       {0.727922678, 0.04178863764, 0.04236382991, 0.03414643928, 0.1037974134,
        0.04998097941}, true},
      {fluid_systems::sourGas(), 234.737, 7852.711917,
       {0.7410331964, 0.03976881504, 0.03836191073, 0.03328378871, 0.09757173061,
        0.04998053238}, false},
      // 0.3 of water, beside an end.
      {fluid_systems::sourGas(), 234.737, 7852.729592,
       {0.536362946, 0.03079063073, 0.03121384792, 0.02516011894, 0.07662367821,
        0.2998487651}, false},
      // The middle of the tie line, 0.1 % below the closing at 232.5 K (0.05 of water) and at
      // 234.737 K (0.3), and 0.05 % below it at 232.5 K (0.3): the pair's phases some 0.02 apart
      // in mole fraction, where 5e-11 in ln f moves their amounts by 2.8e-6.
      {fluid_systems::sourGas(), 232.5, 7699.812012,
       {0.7448200436, 0.03911435686, 0.03739826713, 0.03295831316, 0.09572733073,
        0.04998168856}, true},
      {fluid_systems::sourGas(), 234.737, 7848.825142,
       {0.5410404977, 0.03005646543, 0.02979892211, 0.02483679794, 0.07441877725,
        0.2998485396}, false},
      {fluid_systems::sourGas(), 232.5, 7703.665771,
       {0.5489759432, 0.02879477165, 0.02750701616, 0.02427347467, 0.07058733939,
        0.2998614549}, false},
      // The wet gas, 0.05 of water: the middle of the tie line and 10 % of it; 0.3 of water,
      // beside an end.
      {fluid_systems::wetGas(), 240.3674855, 17044.74053,
       {0.03745867312, 0.0595593825, 0.7249385118, 0.02795654163, 0.04243832082, 0.01879750378,
        0.007680034731, 0.03116297163, 0.05000802875}, true},
      {fluid_systems::wetGas(), 240.3674855, 17044.74053,
       {0.03708229214, 0.05972884968, 0.7223126888, 0.02813524008, 0.04297968745, 0.01915449649,
        0.007910378277, 0.03268831223, 0.05000805855}, false},
      {fluid_systems::wetGas(), 240.3674855, 17044.74053,
       {0.02725655586, 0.04404138774, 0.5317612886, 0.02076315321, 0.03176595271, 0.01417761389,
        0.005869848188, 0.02435861342, 0.300005585}, false},
      // The injection gas, 0.05 of water: 10 % of the tie line and beside an end.
      {fluid_systems::injectionGas(), 404.6, 27834.78485,
       {0.4477956891, 0.3464702368, 0.04553384706, 0.07186875492, 0.01644154824,
        0.07188993692}, true},
      {fluid_systems::injectionGas(), 404.6, 27834.78485,
       {0.4481568635, 0.3469351232, 0.04543361068, 0.07134518027, 0.01621134765,
        0.07191786915}, false},
      // The injection gas, 0.315 of water, 0.05 % below the closing beside so much water:
      // beside the carbon-dioxide-rich end (its small phase some 0.0021 and 0.0024 of the
      // feed). The split lies some 3e-12 RT a mole below the merged answer, less than the
      // answer's water lies off the merged phase's plane.
      {fluid_systems::injectionGas(), 404.6, 27837.2,
       {0.3277870074, 0.25233763, 0.03424637277, 0.05650587957, 0.01366753728, 0.315455573},
       false},
      {fluid_systems::injectionGas(), 404.6, 27837.2,
       {0.3277881683, 0.2523391267, 0.03424605017, 0.05650419506, 0.01366679701, 0.3154556628},
       false},
  };
  for (const Row& r : rows) {
    if (testing_support::kInstrumented && !r.sanitized) continue;
    MapSystem s = mixture_maps::mapSystem(r.system);
    s.states = {{r.t, r.p, r.z}};
    expectExactAmounts(s);
  }
}

}  // namespace

namespace {

using phase_judge::Real;

// Whether the tie line of S at T and P whose phases are X, followed down in pressure at T by the
// tests' equation (steps of 0.01 % doubling up to 0.2 %, each the exact split of the last tie
// line's midpoint from its phases), meets a third phase (the judge finds a phase the split
// lacks) before its lighter phase turns vapour-like by the header's rule. Empty where the split
// is lost first or the line reaches a tenth of P. The first steps are short for a state just
// above the three-phase line: at 317.18 K the liquid of 0.969 carbon dioxide is gone 0.2 % below
// 8684.77 kPa (the split of the midpoint no longer converges), past the line it would have met.
std::optional<bool> meetsAThirdPhase(const MapSystem& s, double t, double p,
                                     std::vector<std::vector<Real>> x) {
  double step = 1e-4;
  for (double q = p * (1.0 - step); q > 0.1 * p;
       step = std::min(2.0 * step, 0.002), q *= 1.0 - step) {
    std::vector<Real> mid(x[0].size());
    for (std::size_t i = 0; i < mid.size(); ++i) mid[i] = (x[0][i] + x[1][i]) / 2.0L;
    const pr_reference::PengRobinson eos = mixture_maps::equationOf(s, {t, q, {}});
    const exact_split::Split e = exact_split::exactSplit(eos, mid, {{0.5L, 0.5L}, x, {}});
    if (e.beta.size() != 2 || !(e.residual < 1e-12L) ||
        !(exact_split::apart(e.x[0], e.x[1]) > 1e-6L)) {
      return std::nullopt;
    }
    if (phase_judge::judge(eos, mid, {{e.beta[0], e.x[0]}, {e.beta[1], e.x[1]}}).lacksPhase()) {
      return true;
    }
    x = e.x;
    const bool firstLighter =
        mixture_maps::massOverZ(s, eos, x[0]) < mixture_maps::massOverZ(s, eos, x[1]);
    if (mixture_maps::vapourByTheRule(eos, x[firstLighter ? 0 : 1])) return false;
  }
  return std::nullopt;
}

}  // namespace

// The names of a pair as the temperature rises past the states of the tie line 0.01 % below
// the closing at 310 K (carbon dioxide / n-decane at 8684.77 kPa, beside either end of it).
// Below some 317.10 K the state lies above the system's three-phase line at its temperature,
// whose pressure rises from 7714 kPa at 311 K to 8492 kPa at 316 K and 8654 kPa at 317 K by
// the tests' equation: followed down its tie lines, the carbon dioxide-rich phase (some 690
// kg/m3 at the state at 312 K, 610 at 316 K) meets a vapour of 0.99 carbon dioxide there, 51 %
// lighter at 312 K and 28 % at 317 K, and jumps to it. It is a liquid beside a liquid: each
// route with the liquid-liquid code answers the two liquids, each without it refuses the state
// (-110). The phase had been named a vapour from 315.25 K, where that jump falls below 40 %, the
// break the rule then took for a third phase. From 316.75 K the carbon dioxide-rich liquid
// lies above its pseudo-critical temperature, and it was named the vapour on every route
// because of that alone, without following its tie line. Up to 317.18 K the state lies above
// the line; from 317.19 K below it, and the phase beside the n-decane-rich liquid, a vapour of
// 0.99 carbon dioxide that the tie lines lead down to a gas without a break, is the vapour on
// every route. Just below the line (317.12 to 317.18 K) the vapour-liquid split continued from
// above it is a metastable one beside the stable pair of liquids: its liquid of 0.968 carbon
// dioxide lies below the vapour's plane, too close to it for the trial searches, so each
// feed's split is settled by the exact scan of its binary plane (binary_plane::stableSplit).
// The table's names are the equation's (meetsAThirdPhase); the amounts are held within 1e-6 of
// the exact split at the state the flash met.
TEST(NearCriticalAmounts, APairBesideTheClosingIsNamedByWhatItsTieLineMeetsBelow) {
  testing_support::StopThrows stop;
  using near_critical_amounts::kRoutes;
  using near_critical_amounts::Route;
  MapSystem s = mixture_maps::mapSystem(fluid_systems::carbonDioxideDecaneNearCritical());
  std::vector<pr_reference::Phases> starts;
  const std::vector<MapState> feeds = near_critical_amounts::besideTieLineEnds(
      s, 310.0, 7000.0, {0.9, 0.1}, 0.0001, {0.003, 0.997}, starts);
  ASSERT_EQ(feeds.size(), 2u);
  struct Row {
    double t;
    bool twoLiquids;
  };
  const Row rows[] = {{312.0, true},  {315.5, true}, {316.2, true},   {316.3, true},
                      {316.45, true}, {316.6, true}, {316.7, true},   {316.75, true},
                      {316.8, true},  {316.9, true}, {317.0, true},   {317.1, true},
                      {317.12, true}, {317.15, true}, {317.18, true}, {317.25, false},
                      {317.5, false}};
  // The stable split of each feed at each row's state.
  std::vector<std::vector<exact_split::Split>> stable(feeds.size());
  for (std::size_t f = 0; f < feeds.size(); ++f) {
    for (const Row& row : rows) {
      const MapState st{row.t, feeds[f].p, feeds[f].z};
      SCOPED_TRACE(mixture_maps::describeState(s, st));
      const pr_reference::PengRobinson eos = mixture_maps::equationOf(s, st);
      const std::vector<Real> z(st.z.begin(), st.z.end());
      stable[f].push_back(binary_plane::stableSplit(eos, z, pr_reference::equilibrium(eos, z)));
      ASSERT_EQ(stable[f].back().beta.size(), 2u);
      if (f == 0) {
        EXPECT_EQ(meetsAThirdPhase(s, st.t, st.p, stable[f].back().x),
                  std::optional<bool>(row.twoLiquids));
      }
    }
  }
  for (std::size_t f = 0; f < feeds.size(); ++f) {
    const MapState& feed = feeds[f];
    for (const Route& r : kRoutes) {
      SCOPED_TRACE(r.name);
      testing_support::TempDir dir;
      ASSERT_TRUE(near_critical_amounts::openOnRoute(dir, s, feed, r));
      for (std::size_t k = 0; k < std::size(rows); ++k) {
        const Row& row = rows[k];
        const MapState st{row.t, feed.p, feed.z};
        SCOPED_TRACE(mixture_maps::describeState(s, st));
        const exports_test::VflashCall c = exports_test::vflash(1, row.t, feed.p, feed.z);
        if (row.twoLiquids && !r.liquidLiquid) {
          EXPECT_EQ(c.ierr, -110);
          continue;
        }
        ASSERT_EQ(c.ierr, 0);
        EXPECT_EQ(c.fv > 0.0, !row.twoLiquids);
        EXPECT_EQ(c.fw > 0.0, row.twoLiquids);
        EXPECT_GT(c.fl, 0.0);
        const MapState met = mixture_maps::vflashStateMet(st, c);
        const pr_reference::PengRobinson eos = mixture_maps::equationOf(s, met);
        const std::vector<Real> z(met.z.begin(), met.z.end());
        const exact_split::Split exact =
            exact_split::exactSplit(eos, z, {stable[f][k].beta, stable[f][k].x, {}});
        ASSERT_EQ(exact.beta.size(), 2u);
        ASSERT_LT(exact.residual, 1e-13L);
        const std::vector<phase_judge::Phase> a = mixture_maps::answerPhases(c);
        EXPECT_LE(exact_split::amountsApart(a, exact), 1e-6L) << phase_judge::describe(a);
        if (c.fv > 0.0 && c.fl > 0.0) {
          EXPECT_LT(mixture_maps::massOverZ(s, eos, {c.y.begin(), c.y.begin() + 2}),
                    mixture_maps::massOverZ(s, eos, {c.x.begin(), c.x.begin() + 2}));
        }
      }
      PACLOS();
    }
  }
}
