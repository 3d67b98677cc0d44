// Problems of many components through VFLASH on every route of the diagnostic switches:
// nitrogen, methane and ethane each split into identical copies, so that the equilibrium of
// the problem is the three-component system's with each component's amount in a phase shared
// among its copies as in the feed. No route ends the process, and every answer is the three
// components' answer on the same route (the same status; each component's copies summed, the
// same phases, and the copies in the feed's proportion). On the routes that check their
// answers each is an equilibrium of the tests' own long-double equation of the three
// components, or the refusal the header lists for two liquids in a set without their code;
// the default route, which tests no stability, is held to the three components' answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {

using phase_judge::Real;

// Nitrogen, methane, ethane; k 0.05 between nitrogen and ethane.
mixture_maps::MapSystem threeComponents() {
  std::vector<fixtures::ComponentSpec> c;
  for (const char* n : {"NITROGEN", "METHANE", "ETHANE"}) {
    c.push_back(fixtures::publishedComponent(n));
  }
  return {"N2 C1 C2", c, {0.0, 0.05, 0.0}, {}};
}

// The system of N components: component i of the three, ordered as i = c mod 3, each of its
// copies named apart, every pair coefficient that of the components copied (0 between copies
// of one).
struct CopiedSystem {
  std::vector<fixtures::ComponentSpec> components;
  std::vector<double> kij;
  std::vector<std::size_t> of;  // the component each copy copies
};

CopiedSystem copiesOf(const mixture_maps::MapSystem& small, std::size_t n) {
  CopiedSystem s;
  const std::size_t m = small.components.size();
  for (std::size_t c = 0; c < n; ++c) {
    s.of.push_back(c % m);
    fixtures::ComponentSpec spec = small.components[c % m];
    spec.name = spec.name.substr(0, 10) + " " + std::to_string(c + 1);
    s.components.push_back(spec);
  }
  const auto smallK = [&](std::size_t i, std::size_t j) {
    if (i == j) return 0.0;
    if (i < j) std::swap(i, j);
    return small.kij[i * (i - 1) / 2 + j];
  };
  for (std::size_t i = 1; i < n; ++i) {
    for (std::size_t j = 0; j < i; ++j) s.kij.push_back(smallK(s.of[i], s.of[j]));
  }
  return s;
}

// The feed Z of the three components shared evenly among each one's copies.
std::vector<double> copiedFeed(const CopiedSystem& s, const std::vector<double>& z) {
  std::vector<double> copies(z.size(), 0.0), out;
  for (const std::size_t c : s.of) copies[c] += 1.0;
  for (const std::size_t c : s.of) out.push_back(z[c] / copies[c]);
  return out;
}

using Route = exports_test::NamedRoute;

// The problem of COMPONENTS and pair coefficients KIJ with the feed X (at 120 K and 1000 kPa)
// on route R, built in DIR and opened through the export: the open's status.
std::int32_t openCopiesOnRoute(const testing_support::TempDir& dir,
                               const std::vector<fixtures::ComponentSpec>& components,
                               const std::vector<double>& kij, const std::vector<double>& x,
                               const Route& r) {
  fixtures::buildProblem(dir.path(),
                         exports_test::routedProblem("copies", components, kij, 120.0, 1000.0, x,
                                                     {r.liquidLiquid, r.switch41, r.switch45}));
  return exports_test::openThroughExport(dir, "copies");
}

// The states: two liquids (the feed holds 12 % of a nitrogen-rich liquid), a vapour and a
// liquid, one liquid.
struct State {
  const char* name;
  double t, p;
  std::vector<double> z;
  bool twoLiquids;  // the equilibrium holds two liquids (the set without their code refuses)
};

const std::vector<State>& states() {
  static const std::vector<State> s{
      {"two liquids", 120.0, 3000.0, {0.40, 0.10, 0.50}, true},
      {"vapour and liquid", 120.0, 1000.0, {0.40, 0.10, 0.50}, false},
      {"one liquid", 120.0, 3000.0, {0.10, 0.30, 0.60}, false},
  };
  return s;
}

// The refusal a set without a liquid-liquid code gives for a state of two liquids.
constexpr std::int32_t kSecondLiquidRefusal = -110;
// The liquid-liquid splits of the K-value loops stop at a relative K change of 1e-4 (see the
// judge's kConverged): the answers of the copies and of the three components, reached by
// other steps, agree to this in every amount and mole fraction.
constexpr double kSameAnswer = 1e-4;

// The phases of the answer C with each component's copies summed, and how far a copy's share
// of its phase departs from its share of the feed (relative).
struct Lumped {
  std::vector<phase_judge::Phase> phases;
  double copiesApart = 0.0;
};

Lumped lumped(const exports_test::VflashCall& c, const CopiedSystem& s,
              const std::vector<double>& feed, std::size_t m) {
  Lumped out;
  std::vector<double> feedOf(m, 0.0);
  for (std::size_t i = 0; i < feed.size(); ++i) feedOf[s.of[i]] += feed[i];
  for (const auto& [amount, x] : {std::pair{c.fv, &c.y}, {c.fl, &c.x}, {c.fw, &c.w}}) {
    if (!(amount > 0.0)) continue;
    phase_judge::Phase ph{amount, std::vector<Real>(m, 0.0L)};
    for (std::size_t i = 0; i < feed.size(); ++i) ph.x[s.of[i]] += (*x)[i];
    for (std::size_t i = 0; i < feed.size(); ++i) {
      const double share = feed[i] / feedOf[s.of[i]];
      const double held = static_cast<double>(ph.x[s.of[i]]);
      if (held > 1e-9) {
        out.copiesApart = std::max(out.copiesApart, std::fabs((*x)[i] / held - share) / share);
      }
    }
    out.phases.push_back(ph);
  }
  return out;
}

// The answers of every state of STATES on the route R of the system of COMPONENTS (pair
// coefficients KIJ), each feed shared among copies by FEED; the problem opened and closed here.
std::vector<exports_test::VflashCall> answersOnRoute(
    const Route& r, const std::vector<fixtures::ComponentSpec>& components,
    const std::vector<double>& kij, const std::vector<State>& states,
    const std::function<std::vector<double>(const std::vector<double>&)>& feed) {
  testing_support::TempDir dir;
  const State& first = states.front();
  fixtures::buildProblem(dir.path(), exports_test::routedProblem(
                                         "copies", components, kij, first.t, first.p, feed(first.z),
                                         {r.liquidLiquid, r.switch41, r.switch45}));
  std::vector<exports_test::VflashCall> out;
  if (exports_test::openThroughExport(dir, "copies") != 0) {
    ADD_FAILURE() << r.name << ": the problem did not open";
    return out;
  }
  for (const State& st : states) {
    try {
      out.push_back(exports_test::vflash(1, st.t, st.p, feed(st.z)));
    } catch (const std::exception& e) {
      ADD_FAILURE() << r.name << ", " << st.name << ": the call stopped the run: " << e.what();
      out.emplace_back();
    }
  }
  PACLOS();
  return out;
}

// Whether the route tests the stability of its answers (the default route does not: its
// answer is held to the three components' answer only).
bool checked(const Route& r) { return r.switch41 != 0 || r.switch45 != 0; }

class ManyComponents : public ::testing::TestWithParam<std::size_t> {};

// Every route of every state: no exit, the status of the three components' answer, and for
// status 0 the three components' phases (each component's copies summed, and shared among
// them as in the feed); on a route that checks its answers, an equilibrium of the tests'
// own equation or the refusal of two liquids by a set without their code.
TEST_P(ManyComponents, EveryRouteAnswersAsTheThreeComponents) {
  testing_support::StopThrows stop;
  const mixture_maps::MapSystem small = threeComponents();
  const std::size_t m = small.components.size();
  const CopiedSystem copied = copiesOf(small, GetParam());
  const std::vector<State>& held = states();
  for (const Route& r : exports_test::everyNamedRoute()) {
    const std::vector<exports_test::VflashCall> expected = answersOnRoute(
        r, small.components, small.kij, held, [](const std::vector<double>& z) { return z; });
    const std::vector<exports_test::VflashCall> got =
        answersOnRoute(r, copied.components, copied.kij, held,
                       [&](const std::vector<double>& z) { return copiedFeed(copied, z); });
    ASSERT_EQ(got.size(), held.size());
    ASSERT_EQ(expected.size(), held.size());
    // A route that refused every state, with the copies and without, would pass the rest.
    const auto answered = std::count_if(
        got.begin(), got.end(), [](const exports_test::VflashCall& c) { return c.ierr == 0; });
    EXPECT_GT(answered, 0) << r.name << ": every state refused";
    for (std::size_t k = 0; k < held.size(); ++k) {
      const State& st = held[k];
      const std::string where = std::string(r.name) + ", " + st.name;
      const exports_test::VflashCall& c = got[k];
      EXPECT_EQ(c.ierr, expected[k].ierr) << where << ": the three components' status";
      if (checked(r) && c.ierr != 0) {
        EXPECT_TRUE(st.twoLiquids && !r.liquidLiquid && c.ierr == kSecondLiquidRefusal)
            << where << ": refused with " << c.ierr;
      }
      if (c.ierr != 0 || expected[k].ierr != 0) continue;
      const std::vector<double> feed = copiedFeed(copied, st.z);
      const Lumped l = lumped(c, copied, feed, m);
      const Lumped e = lumped(expected[k], copiesOf(small, m), st.z, m);
      EXPECT_LT(l.copiesApart, 1e-6) << where << ": copies of one component apart";
      ASSERT_EQ(l.phases.size(), e.phases.size())
          << where << ": " << phase_judge::describe(l.phases) << "against "
          << phase_judge::describe(e.phases);
      for (std::size_t j = 0; j < l.phases.size(); ++j) {
        EXPECT_NEAR(static_cast<double>(l.phases[j].amount),
                    static_cast<double>(e.phases[j].amount), kSameAnswer)
            << where << ", phase " << j;
        for (std::size_t i = 0; i < m; ++i) {
          EXPECT_NEAR(static_cast<double>(l.phases[j].x[i]), static_cast<double>(e.phases[j].x[i]),
                      kSameAnswer)
              << where << ", phase " << j << ", component " << i;
        }
      }
      if (!checked(r)) continue;
      const phase_judge::Verdict v =
          mixture_maps::judgeAnswer(small, {c.ierr, {st.t, st.p, st.z}, l.phases});
      EXPECT_TRUE(v.balanced(2e-6L) && v.stable())
          << where << ": " << v.faults(2e-6L) << phase_judge::describe(l.phases);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Copies, ManyComponents, ::testing::Values(51, 200));

// A vapour beside the two liquids at 120 K and 2170 kPa: 4 % of a vapour of 0.98 nitrogen
// beside 8 % of the liquid of 0.87 nitrogen. Spread over 60 to 67 copies each, the two differ
// by less than 0.002 in every mole fraction, the reach within which the answer check took a
// trial for a phase of the answer: from 180 copies on the Gibbs flash's check stopped its
// trial bound for the vapour at the nitrogen-rich liquid and answered the two liquids alone,
// and so refused the bubble pressure of the feed just above (-101). On the Gibbs flash and
// the three-phase route, at 150, 180 and 200 copies: the three phases of the three
// components, an equilibrium of the tests' own equation.
TEST(ManyComponentsNearPhases, VapourBesideTwoLiquidsAtEveryCopyCount) {
  testing_support::StopThrows stop;
  const mixture_maps::MapSystem small = threeComponents();
  const std::size_t m = small.components.size();
  const std::vector<State> held{{"vapour and two liquids", 120.0, 2170.0, {0.4, 0.1, 0.5}, true}};
  const State& st = held.front();
  for (const Route& r : exports_test::everyNamedRoute()) {
    if (!r.liquidLiquid || (r.switch45 != 1 && r.switch41 != 2)) continue;
    const std::vector<exports_test::VflashCall> expected = answersOnRoute(
        r, small.components, small.kij, held, [](const std::vector<double>& z) { return z; });
    ASSERT_EQ(expected.size(), 1U);
    const Lumped e = lumped(expected[0], copiesOf(small, m), st.z, m);
    ASSERT_EQ(e.phases.size(), 3U) << r.name << ", three components";
    for (const std::size_t n : {std::size_t{150}, std::size_t{180}, std::size_t{200}}) {
      const CopiedSystem copied = copiesOf(small, n);
      const std::vector<exports_test::VflashCall> got =
          answersOnRoute(r, copied.components, copied.kij, held,
                         [&](const std::vector<double>& z) { return copiedFeed(copied, z); });
      const std::string where = std::string(r.name) + ", " + std::to_string(n) + " copies";
      ASSERT_EQ(got.size(), 1U);
      ASSERT_EQ(got[0].ierr, 0) << where;
      const Lumped l = lumped(got[0], copied, copiedFeed(copied, st.z), m);
      ASSERT_EQ(l.phases.size(), 3U) << where << ": " << phase_judge::describe(l.phases);
      for (std::size_t j = 0; j < l.phases.size(); ++j) {
        EXPECT_NEAR(static_cast<double>(l.phases[j].amount),
                    static_cast<double>(e.phases[j].amount), kSameAnswer)
            << where << ", phase " << j;
      }
      const phase_judge::Verdict v =
          mixture_maps::judgeAnswer(small, {got[0].ierr, {st.t, st.p, st.z}, l.phases});
      EXPECT_TRUE(v.balanced(2e-6L) && v.stable())
          << where << ": " << v.faults(2e-6L) << phase_judge::describe(l.phases);
    }
  }
}

// The searches of many components. A search runs tens to hundreds of flashes of the feed, each
// with the liquid-liquid split's key search (over every pair of components) and, on the
// checked routes, the answer check's trials (two from each component nearly pure): on every
// route, at 51 and at 200 components, VFLASH of every type that searches finds the three
// components' state: the pressure (types 2 and 8) or temperature (3 and 9) of the copies' own
// enthalpy or entropy, back to the state that gave it; the dew and bubble points at the
// temperature (4, 6) or pressure (5, 7); the water dew points (10, 11), which a set without
// water refuses alike; and the vapour fraction (type 12, from bubble and dew points it finds
// itself). No search ends the process. On a route that checks its answers, a state found with
// status 0 is an equilibrium of the tests' own equation of the three components, and a dew or
// bubble point lies on that equation's phase boundary. On the stream vector of 300
// components UFLSH finds the temperature of an enthalpy (type 3) as the three components do.
enum class Finds { Temperature, Pressure };

// The searches end within 1e-5 of the T or P they find (the header's precision of types 3 and
// 12). At the held state's temperature its enthalpy and entropy move little with the pressure,
// so that the pressure of the enthalpy or entropy met to the search's own tolerance lies
// further from the state's: within 1e-4 (regression bound: the entropy's pressure of 200
// copies on the three-phase routes ends 5.7e-5 from it, the three components' 1.4e-6). The
// copies are not alike in enthalpy: the routed problem gives component i an ideal-gas
// enthalpy whose coefficient of T is 30 + 10 i, so the copies' entropy at the held state is 34
// times the three components' (5.5e6 for 1.6e5 at 200 copies, 9 times at 51) and their enthalpy 26
// times, and the searches meet the value sought to a tolerance relative to it.
constexpr double kSearchPrecision = 1e-5, kHeldPressurePrecision = 1e-4;
// The default route checks nothing: its bubble pressure of the feed's two liquids ends 2.5e-5
// from the three components' at 51 copies, which end 6.4e-6 from the checked routes' point
// (regression values). Its searches are held to the three components' within this.
constexpr double kDefaultRoutePrecision = 5e-5;
// The dew and bubble pressures on the equation's boundary: the set without liquid-liquid
// K-values ends its dew pressure at 120 K 3.9e-5 below the tests' own equation's (0.776040 kPa
// for about 0.77607), the set with them within 1e-5 (regression values).
constexpr double kSaturationPressurePrecision = 5e-5;

struct SearchCall {
  const char* name;
  std::int32_t type;
  double t, p;   // K, kPa: the given one, and the start of the one the type finds
  double vfrac;  // type 12's fraction
  Finds finds;
  bool heldState;  // finds the state whose enthalpy or entropy it is given
  bool boundary;   // finds where a phase appears (a dew or bubble point)
  // How near (relative) the T or P found lies to the held state or the three components'.
  double within = kSearchPrecision;
};

const std::vector<SearchCall>& searchCalls() {
  using enum Finds;
  static const std::vector<SearchCall> calls{
      {"pressure of an enthalpy", 2, 120.0, 1100.0, 0.0, Pressure, true, false,
       kHeldPressurePrecision},
      {"temperature of an enthalpy", 3, 126.0, 1000.0, 0.0, Temperature, true, false},
      {"dew pressure", 4, 120.0, 500.0, 0.0, Pressure, false, true, kSaturationPressurePrecision},
      {"dew point", 5, 200.0, 1000.0, 0.0, Temperature, false, true},
      {"bubble pressure", 6, 120.0, 1000.0, 0.0, Pressure, false, true,
       kSaturationPressurePrecision},
      {"bubble point", 7, 110.0, 1000.0, 0.0, Temperature, false, true},
      {"pressure of an entropy", 8, 120.0, 1100.0, 0.0, Pressure, true, false,
       kHeldPressurePrecision},
      {"temperature of an entropy", 9, 126.0, 1000.0, 0.0, Temperature, true, false},
      // Refused by the set without water (no free water dew point to find).
      {"water dew pressure", 10, 120.0, 500.0, 0.0, Pressure, false, true,
       kSaturationPressurePrecision},
      {"water dew point", 11, 200.0, 1000.0, 0.0, Temperature, false, true},
      {"vapour fraction 0.5", 12, 120.0, 1000.0, 0.5, Temperature, false, false},
  };
  return calls;
}
// The state whose enthalpy and entropy types 2, 3, 8 and 9 are given: a vapour and a liquid.
constexpr double kHeldT = 120.0, kHeldP = 1000.0;  // K, kPa

// The calls of searchCalls() on the open problem of the feed Z.
std::vector<exports_test::VflashCall> searchesOf(const std::vector<double>& z) {
  std::vector<exports_test::VflashCall> out;
  const exports_test::VflashCall held = exports_test::vflash(1, kHeldT, kHeldP, z);
  for (const SearchCall& sc : searchCalls()) {
    exports_test::VflashCall c;
    c.type = sc.type;
    c.t = sc.t;
    c.p = 1000.0 * sc.p;
    c.vfrac = sc.vfrac;
    c.h = held.enthalpy();
    c.s = held.entropy();
    c.z = z;
    c.ncomp = static_cast<std::int32_t>(z.size());
    out.push_back(c.run());
  }
  return out;
}

// The T (K) or P (kPa) that the search SC found in its answer C.
double foundOf(const SearchCall& sc, const exports_test::VflashCall& c) {
  return sc.finds == Finds::Temperature ? c.tOut : c.pOut / 1000.0;
}

// The answer C of the copies (COPIED, the feed of the three components Z shared among them)
// against the three components' answer E of the same search SC: the T or P found within
// WITHIN (relative) of WANTED, and the three components' phases.
void expectThreeComponentsState(const std::string& where, const SearchCall& sc,
                                const exports_test::VflashCall& c,
                                const exports_test::VflashCall& e, double wanted, double within,
                                const mixture_maps::MapSystem& small, const CopiedSystem& copied,
                                const std::vector<double>& z) {
  const std::size_t m = small.components.size();
  EXPECT_NEAR(foundOf(sc, c), wanted, within * wanted) << where;
  const Lumped l = lumped(c, copied, copiedFeed(copied, z), m);
  const Lumped el = lumped(e, copiesOf(small, m), z, m);
  EXPECT_LT(l.copiesApart, 1e-6) << where << ": copies of one component apart";
  ASSERT_EQ(l.phases.size(), el.phases.size()) << where << ": " << phase_judge::describe(l.phases)
                                               << "against " << phase_judge::describe(el.phases);
  for (std::size_t j = 0; j < l.phases.size(); ++j) {
    EXPECT_NEAR(static_cast<double>(l.phases[j].amount), static_cast<double>(el.phases[j].amount),
                kSameAnswer)
        << where << ", phase " << j;
    for (std::size_t i = 0; i < m; ++i) {
      EXPECT_NEAR(static_cast<double>(l.phases[j].x[i]), static_cast<double>(el.phases[j].x[i]),
                  kSameAnswer)
          << where << ", phase " << j << ", component " << i;
    }
  }
}

// The answer C of the search SC judged on the tests' own equation of the three components
// SMALL (the copies' phases lumped by COPIED, the feed Z): a state an equilibrium of the
// equation; a dew or bubble point (where the incipient phase's tangent-plane distance is zero
// only to the search's precision) within that precision of the equation's boundary, its stable
// states just either side of the point holding different numbers of phases.
void expectJudged(const std::string& where, const SearchCall& sc, const exports_test::VflashCall& c,
                  const mixture_maps::MapSystem& small, const CopiedSystem& copied,
                  const std::vector<double>& z) {
  if (sc.boundary) {
    const std::vector<Real> feed(z.begin(), z.end());
    std::array<std::size_t, 2> phases{};
    for (const std::size_t side : {0U, 1U}) {
      const double v = foundOf(sc, c) * (side == 0 ? 1.0 - sc.within : 1.0 + sc.within);
      const mixture_maps::MapState st{sc.finds == Finds::Temperature ? v : c.tOut,
                                      sc.finds == Finds::Pressure ? v : c.pOut / 1000.0, z};
      phases[side] =
          pr_reference::equilibrium(mixture_maps::equationOf(small, st), feed).beta.size();
    }
    EXPECT_NE(phases[0], phases[1])
        << where << ": no boundary within " << sc.within << " of " << foundOf(sc, c) << " ("
        << phases[0] << " phases either side)";
    return;
  }
  const Lumped l = lumped(c, copied, copiedFeed(copied, z), small.components.size());
  const phase_judge::Verdict v =
      mixture_maps::judgeAnswer(small, {c.ierr, {c.tOut, c.pOut / 1000.0, z}, l.phases});
  EXPECT_TRUE(v.balanced(2e-6L) && v.stable())
      << where << ": " << v.faults(2e-6L) << phase_judge::describe(l.phases);
}

class ManyComponentSearchRoutes : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ManyComponentSearchRoutes, EveryRouteFindsTheThreeComponentsState) {
  testing_support::StopThrows stop;
  const mixture_maps::MapSystem small = threeComponents();
  const CopiedSystem copied = copiesOf(small, GetParam());
  const std::vector<double> z{0.40, 0.10, 0.50};
  const std::vector<double> feed = copiedFeed(copied, z);
  for (const Route& r : exports_test::everyNamedRoute()) {
    // At 200 components the set without liquid-liquid K-values on the default route and on
    // 41 = 2 only (the other routes run the same searches with the checks of those two, and
    // every route runs them at 51). Under the sanitizers four of those: 41 = 2 without them,
    // the default route, 41 = 1000 and the Gibbs flash with them.
    if (GetParam() == 200 && !r.liquidLiquid && r.switch41 != 0 && r.switch41 != 2) continue;
    const bool sanitized =
        r.liquidLiquid ? r.switch41 == 0 || r.switch41 == 1000 : r.switch41 == 2;
    if (testing_support::kInstrumented && GetParam() == 200 && !sanitized) continue;
    std::vector<exports_test::VflashCall> expected, got;
    for (const auto& [components, kij, x, out] :
         {std::tuple{&small.components, &small.kij, &z, &expected},
          {&copied.components, &copied.kij, &feed, &got}}) {
      testing_support::TempDir dir;
      ASSERT_EQ(openCopiesOnRoute(dir, *components, *kij, *x, r), 0) << r.name;
      try {
        *out = searchesOf(*x);
      } catch (const std::exception& e) {
        ADD_FAILURE() << r.name << ": a search stopped the run: " << e.what();
      }
      PACLOS();
    }
    if (got.size() != searchCalls().size() || expected.size() != searchCalls().size()) continue;
    for (std::size_t k = 0; k < searchCalls().size(); ++k) {
      const SearchCall& sc = searchCalls()[k];
      const std::string where = std::string(r.name) + ", " + sc.name;
      const exports_test::VflashCall& c = got[k];
      EXPECT_EQ(c.ierr, expected[k].ierr) << where;
      if (c.ierr != 0 || expected[k].ierr != 0) continue;
      const double wanted = !sc.heldState                 ? foundOf(sc, expected[k])
                            : sc.finds == Finds::Pressure ? kHeldP
                                                          : kHeldT;
      EXPECT_NEAR(foundOf(sc, expected[k]), wanted, sc.within * wanted)
          << where << ", three components";
      const double within = checked(r) ? sc.within : std::max(sc.within, kDefaultRoutePrecision);
      expectThreeComponentsState(where, sc, c, expected[k], wanted, within, small, copied, z);
      if (checked(r)) expectJudged(where, sc, c, small, copied, z);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Copies, ManyComponentSearchRoutes, ::testing::Values(51, 200));

// A bubble temperature (type 7) at 1000 kPa searched from 150 K. Below the point the feed
// splits into two liquids and above it a vapour forms, and the search's residual bends there
// (30 times steeper on the vapour's side): its extrapolated steps close in on the point a few
// per cent a step and the three components need 30 trials. The copies' trials differ from
// theirs in the last bits, and at 200 copies the search ran out of trials 4e-4 K from the
// point (-101 on every route of the set with liquid-liquid K-values, the default one too).
TEST(ManyComponentSearches, BubblePointFrom150KAtTheLastCopyCounts) {
  testing_support::StopThrows stop;
  const mixture_maps::MapSystem small = threeComponents();
  const std::vector<double> z{0.40, 0.10, 0.50};
  for (const std::size_t n : {std::size_t{199}, std::size_t{200}}) {
    const CopiedSystem copied = copiesOf(small, n);
    const std::vector<double> feed = copiedFeed(copied, z);
    for (const Route& r : exports_test::everyNamedRoute()) {
      // The default route and a checked one, each with the liquid-liquid K-values.
      if (!r.liquidLiquid || (r.switch41 != 0 && r.switch41 != 2) || r.switch45 != 0) continue;
      std::vector<exports_test::VflashCall> answers;
      for (const auto& [components, kij, x] : {std::tuple{&small.components, &small.kij, &z},
                                               {&copied.components, &copied.kij, &feed}}) {
        testing_support::TempDir dir;
        ASSERT_EQ(openCopiesOnRoute(dir, *components, *kij, *x, r), 0) << r.name;
        answers.push_back(exports_test::vflash(7, 150.0, 1000.0, *x));
        PACLOS();
      }
      const std::string where = std::string(r.name) + ", " + std::to_string(n) + " copies";
      const exports_test::VflashCall& e = answers[0];
      ASSERT_EQ(e.ierr, 0) << where << ", three components";
      EXPECT_EQ(answers[1].ierr, 0) << where;
      if (answers[1].ierr != 0) continue;
      // No vapour at a bubble point: the two liquids.
      EXPECT_EQ(answers[1].fv, 0.0) << where;
      const SearchCall bubble{"bubble point",     7,     150.0, 1000.0,          0.0,
                              Finds::Temperature, false, true,  kSearchPrecision};
      expectThreeComponentsState(where, bubble, answers[1], e, e.tOut, kSearchPrecision, small,
                                 copied, z);
    }
  }
}

// UFLSH of type TYPE on the stream vector of one unit of the feed Z at T F, P psia and the
// total enthalpy H (word 4): the status, the temperature found and the phases' vectors.
struct VectorAnswer {
  std::int32_t status = -1;
  float t = 0.0F;
  std::vector<std::vector<float>> phases;  // vapour, liquid, water: 10 words and the amounts
};
VectorAnswer vectorFlashOf(const std::vector<double>& z, std::int32_t type, float t, float p,
                           float h) {
  const std::size_t words = 10 + z.size();
  std::vector<float> feed(words, 0.0F), k(z.size(), 0.0F);
  feed[0] = 1.0F;
  feed[1] = t;
  feed[2] = p;
  feed[3] = h;
  for (std::size_t i = 0; i < z.size(); ++i) feed[10 + i] = static_cast<float>(z[i]);
  VectorAnswer a;
  a.phases.assign(3, std::vector<float>(words, 0.0F));
  UFLSH(feed.data(), a.phases[0].data(), a.phases[1].data(), a.phases[2].data(), k.data(), &type,
        &a.status);
  for (const std::vector<float>& v : a.phases) {
    if (v[0] > 0.0F) a.t = v[1];
  }
  return a;
}

// The routes that check their answers hold 200 components (VFLASH's limit): on the stream
// vector of a problem of more they refuse (status 1), and the default flash answers.
TEST(ManyComponentSearches, StreamVectorOf300ComponentsFindsTheThreeComponentsState) {
  testing_support::StopThrows stop;
  const mixture_maps::MapSystem small = threeComponents();
  const std::size_t m = small.components.size();
  const CopiedSystem copied = copiesOf(small, 300);
  const std::vector<double> z{0.40, 0.10, 0.50};
  const std::vector<double> feed = copiedFeed(copied, z);
  // 120 K and 1000 kPa in unit set 5 (F, psia).
  const auto tF = static_cast<float>(kHeldT * 1.8 - 459.67);
  const auto pPsia = static_cast<float>(1000.0 / 6.894757293168361);
  for (const Route& r : exports_test::everyNamedRoute()) {
    if (r.switch41 != 0 && r.switch41 != 2) continue;
    std::vector<VectorAnswer> answers;
    for (const auto& [components, kij, x] : {std::tuple{&small.components, &small.kij, &z},
                                             {&copied.components, &copied.kij, &feed}}) {
      testing_support::TempDir dir;
      ASSERT_EQ(openCopiesOnRoute(dir, *components, *kij, *x, r), 0) << r.name;
      // The enthalpy of the state at 120 K, then its temperature from a start 10 F above.
      const VectorAnswer held = vectorFlashOf(*x, 1, tF, pPsia, 0.0F);
      float h = 0.0F;
      for (const std::vector<float>& v : held.phases) h += v[3];
      answers.push_back(held.status != 0 ? held : vectorFlashOf(*x, 3, tF + 10.0F, pPsia, h));
      PACLOS();
    }
    const VectorAnswer& e = answers[0];
    const VectorAnswer& g = answers[1];
    ASSERT_EQ(e.status, 0) << r.name << ", three components";
    if (checked(r)) {
      EXPECT_EQ(g.status, 1) << r.name << ": a checked route of 300 components";
      continue;
    }
    ASSERT_EQ(g.status, 0) << r.name;
    // The single-precision words: T within 1e-5 of the state, the phases' amounts within
    // 1e-4 of the three components' (the copies' enthalpies differ from theirs: each is
    // flashed at its own).
    EXPECT_NEAR(g.t, tF, 1e-5 * std::fabs(tF)) << r.name;
    for (std::size_t q = 0; q < 3; ++q) {
      EXPECT_NEAR(g.phases[q][0], e.phases[q][0], kSameAnswer) << r.name << ", phase " << q;
      std::vector<double> lumpedAmounts(m, 0.0);
      for (std::size_t i = 0; i < feed.size(); ++i) {
        lumpedAmounts[copied.of[i]] += static_cast<double>(g.phases[q][10 + i]);
      }
      for (std::size_t i = 0; i < m; ++i) {
        EXPECT_NEAR(lumpedAmounts[i], e.phases[q][10 + i], kSameAnswer)
            << r.name << ", phase " << q << ", component " << i;
      }
    }
  }
}

// Hydrogen sulfide, n-pentane and water (k 0.06 H2S-nC5, 0.04 H2S-water, 0.5 nC5-water) at
// 400 K and 2000 kPa: a vapour and an aqueous liquid in which n-pentane lies at 1.3e-11, where
// the default flash's K-value floor leaves it. The default flash's answer is a few 1e-5 from
// equilibrium; whether the check refuted it as given (and so had it converged) changed with
// the number of components, and at 54 components and more the route returned it unconverged
// under status 0 (tm -1.4e-4). On every checked route, at 3 and at 120 components, the answer
// is the judge's equilibrium, and the copies' answer is the three components'.
TEST(ManyComponentsTraceAtTheFloor, EveryCheckedRouteConvergesAtAnyCount) {
  testing_support::StopThrows stop;
  const mixture_maps::MapSystem small =
      mixture_maps::mapSystem(fluid_systems::hydrogenSulphidePentaneWater());
  const std::size_t m = small.components.size();
  const std::vector<State> held{{"vapour and water", 400.0, 2000.0, {0.5, 0.125, 0.375}, false}};
  const State& st = held.front();
  const CopiedSystem copied = copiesOf(small, 120);
  for (const Route& r : exports_test::everyNamedRoute()) {
    if (!checked(r) || !r.liquidLiquid) continue;
    const std::vector<exports_test::VflashCall> expected = answersOnRoute(
        r, small.components, small.kij, held, [](const std::vector<double>& z) { return z; });
    const std::vector<exports_test::VflashCall> got =
        answersOnRoute(r, copied.components, copied.kij, held,
                       [&](const std::vector<double>& z) { return copiedFeed(copied, z); });
    ASSERT_EQ(got.size(), 1U);
    ASSERT_EQ(expected.size(), 1U);
    const Lumped e = lumped(expected[0], copiesOf(small, m), st.z, m);
    const Lumped l = lumped(got[0], copied, copiedFeed(copied, st.z), m);
    for (const auto& [count, call, phases] :
         {std::tuple{m, &expected[0], &e.phases}, {copied.of.size(), &got[0], &l.phases}}) {
      const std::string where = std::string(r.name) + ", " + std::to_string(count) + " components";
      ASSERT_EQ(call->ierr, 0) << where;
      const phase_judge::Verdict v =
          mixture_maps::judgeAnswer(small, {call->ierr, {st.t, st.p, st.z}, *phases});
      EXPECT_TRUE(v.balanced(2e-6L) && v.stable())
          << where << ": " << v.faults(2e-6L) << phase_judge::describe(*phases);
    }
    EXPECT_LT(l.copiesApart, 1e-6) << r.name << ": copies of one component apart";
    ASSERT_EQ(l.phases.size(), e.phases.size()) << r.name;
    for (std::size_t j = 0; j < l.phases.size(); ++j) {
      EXPECT_NEAR(static_cast<double>(l.phases[j].amount), static_cast<double>(e.phases[j].amount),
                  kSameAnswer)
          << r.name << ", phase " << j;
    }
  }
}

}  // namespace
