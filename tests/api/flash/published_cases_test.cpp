// Published phase-equilibrium cases through VFLASH, the exported call, on every route a
// problem's diagnostic switches reach: the default two-phase flash (no switch), the
// three-phase flash (switch 41 = 2 with the liquid-liquid K-values from the same equation),
// the substitution and Newton flashes (switch 41 = 2 on a set without a liquid-liquid method),
// the router's compare mode (switch 41 = 3), the positive flash (switch 41 = 1000) and the
// Gibbs flash (switch 45, with and without a liquid-liquid method). Each answer reported
// solved is judged here, independently of the library: the test's own long-double
// Peng-Robinson equation minimises the tangent-plane
// distance of every returned phase from many trials and on a grid; no phase may lie above the
// tangent plane of a phase the answer lacks, a single phase stands only for a stable feed, the
// phases close the balance, the phase in the vapour's words is the lighter one, and the Gibbs
// flash's split agrees with the test's own equilibrium calculation. A failure must carry a
// failure status. The routes that check their answers (three-phase, Gibbs) must pass every
// judgement; the others test no phase stability, and what the judgement finds there is
// printed, a line per route and one per answer it does not trust.
//
// The systems and states come from the phase-stability and multiphase-flash literature (each
// cited at its test); the components' constants are the published ones the fixtures carry, so
// the test's equation and the library's describe the same fluid. Pair coefficients are the
// published examples' where the citation gives them, else chosen values of the size such pairs
// take: the judgement is the equilibrium condition, which holds whatever they are.
//
// Found this way: the Gibbs flash (switch 45) failed every dew and bubble point; the
// three-phase flash returned the carbon dioxide / n-butane feed (0.7, 0.3)
// at 344.3 K and 8000 kPa, just below its critical point, as 91 % vapour, the denser phase in
// the vapour's words (the split itself right: 9.5 % of a lighter phase), and carbon dioxide /
// n-decane (0.9, 0.1) at 344.3 K and 12,500 or 13,000 kPa as two liquids where the Gibbs flash
// reports a vapour (the carbon-dioxide-rich phase) and a liquid. The default flash reported
// near-critical splits its K-value loop had not settled as solved: carbon dioxide / n-butane
// (0.7, 0.3) at 344.3 K and 8000 kPa as 16.0 % vapour (the equilibrium 9.5 %), methane /
// propane (0.68, 0.32) at 277.6 K and 10,000 kPa as 22.5 % (21.2 %), carbon dioxide /
// methane (0.2, 0.8) at 220 K and 6080 kPa with 0.4426 carbon dioxide in the liquid (0.4465).
// All three are asserted on the default route.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "exports_test_support.hpp"
#include "routed_problem.hpp"
#include "fixtures/problem_builder.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "thermo/pure/pure_test_support.hpp"
#include "vendrakol.h"

namespace {

using pr_reference::Real;

// The judge's tolerances (support/phase_judge.hpp): a distance below -kMissing at a trial more
// than kAway from every phase of the answer is a phase the answer lacks; near a phase of the
// answer a distance below -kConverged an answer not converged (the multiphase flashes stop at a
// relative K change of 1e-4, and the phase vectors are single precision).
using phase_judge::kConverged;
using phase_judge::kMissing;
using phase_judge::TangentPlane;
// VFLASH's status for a second liquid the method set cannot represent.
constexpr std::int32_t kSecondLiquid = -110;

// A system of published components with its pair coefficients (packed k(i, j), j < i, at
// i (i - 1) / 2 + j) and its states.
struct State {
  double t, p;  // K, kPa
  std::vector<double> z;
  // The default flash (no switch) must reach the test's own equilibrium or fail: states near
  // a critical point, where substitution creeps and a small change per pass is far from the
  // fixed point.
  bool settled = false;
  // The routes that check their answers in a set without a liquid-liquid method must refuse
  // this feed as a second liquid the set cannot represent (-110): its stable state is two
  // liquids.
  bool secondLiquid = false;
  // The three-phase and Gibbs flashes (set with a liquid-liquid method) must answer this state
  // (status 0): its stable state has three phases, which both can report.
  bool solved = false;
};
struct System {
  const char* name;
  std::vector<std::string> components;
  std::vector<double> kij;
  std::vector<State> states;
  // The equation of the set, and of the judge.
  pr_reference::Form form = pr_reference::Form::PengRobinson;
  fixtures::CubicForm fixtureForm() const {
    return form == pr_reference::Form::SoaveRedlichKwong ? fixtures::CubicForm::SoaveRedlichKwong
                                                         : fixtures::CubicForm::PengRobinson;
  }
  pr_reference::Cubic eos(const std::vector<pr_reference::Component>& c, double t,
                          double p) const {
    return {form, c, {kij.begin(), kij.end()}, t, p};
  }
};

// A route: the switches that reach it, whether the set names its equation for the
// liquid-liquid K-values too, whether the route checks its answers (the router checks every
// answer of switch 41 = 2 or 3 and of switch 45, whichever flash or fallback gave it: the
// three-phase, substitution and Newton flashes, the compare mode, which answers with the
// default flash, and the Gibbs flash; the default flash tests no phase stability, and its
// verdicts are printed for the record, as are the positive flash's, which the router checks
// too: its water / hydrocarbon split at 300 K and 2000 kPa holds propane at 2e-12 in the
// water, where the flashes bound their K-values, just above the trace this judge cuts at, and
// the judge's distances from that phase say nothing), and whether its answers converge
// beyond the default flash's relative K-value change of 1e-4 (the three-phase and Gibbs
// flashes: a distance below -1e-4 at one of their own phases is a fault of theirs).
struct Route {
  const char* name;
  std::int32_t switch41, switch45;
  bool liquidLiquid, checked, tight;
};
const std::vector<Route> kRoutes{
    {"default", 0, 0, true, false, false},
    {"default, no liquid-liquid method", 0, 0, false, false, false},
    {"three-phase (41 = 2)", 2, 0, true, true, true},
    {"substitution and Newton (41 = 2)", 2, 0, false, true, false},
    {"compare mode (41 = 3)", 3, 0, true, true, false},
    {"positive flash (41 = 1000)", 1000, 0, false, false, false},
    {"Gibbs (45 = 1)", 0, 1, true, true, true},
    {"Gibbs, no liquid-liquid method (45 = 1)", 0, 1, false, true, true},
};

// One VFLASH of TYPE (1 the split at T and P; 4-7 a dew or bubble point from the start T or
// P) of the feed Z at T (K) and P (kPa).
struct Answer {
  std::int32_t ierr = -999;
  double t = -9, p = -9;  // K, kPa
  double fv = -9, fl = -9, fw = -9;
  std::vector<double> y, x, w;
};
Answer vflash(const State& s, std::int32_t type = 1) {
  const exports_test::VflashCall c = exports_test::vflash(type, s.t, s.p, s.z);
  Answer a;
  a.ierr = c.ierr;
  a.t = c.tOut;
  a.p = c.pOut / 1000.0;
  a.fv = c.fv;
  a.fl = c.fl;
  a.fw = c.fw;
  a.y = c.y;
  a.x = c.x;
  a.w = c.w;
  return a;
}

struct Phase {
  const char* words;
  double amount;
  std::vector<Real> x;
};

std::string describe(const std::vector<Phase>& phases) {
  std::ostringstream o;
  for (const Phase& p : phases) {
    o << p.words << " " << p.amount << " (";
    for (const Real e : p.x) o << " " << static_cast<double>(e);
    o << " ) ";
  }
  return o.str();
}

class PublishedCases : public ::testing::Test {
 protected:
  void open(const System& s, const Route& r) {
    PACLOS();
    dir_ = std::make_unique<testing_support::TempDir>();
    std::vector<fixtures::ComponentSpec> components;
    for (const std::string& c : s.components) {
      components.push_back(c == "N-HEXADECANE" ? exports_test::hexadecane()
                                               : fixtures::publishedComponent(c));
    }
    const fixtures::ProblemDescription d = exports_test::routedProblem(
        "cases", std::move(components), s.kij, s.states[0].t, s.states[0].p, s.states[0].z,
        {r.liquidLiquid, r.switch41, r.switch45}, s.fixtureForm());
    fixtures::buildProblem(dir_->path(), d);
    ASSERT_EQ(exports_test::openThroughExport(*dir_, "cases"), 0);
    components_.clear();
    for (const fixtures::ComponentSpec& c : d.components) {
      components_.push_back({c.criticalTemperature, c.criticalPressure, c.acentricFactor});
    }
  }
  void TearDown() override { PACLOS(); }

  // Every state of S through every route; a line per route for the record: answers,
  // failures, and the answers the independent check does not trust.
  // The three-phase and Gibbs flashes report a split into the same phases in the same words.
  void expectTrustedAnswers(const System& s, bool withGibbs = true) {
    std::vector<std::vector<std::string>> words(s.states.size());
    for (const Route& r : kRoutes) {
      if (!withGibbs && r.switch45 > 0) continue;
      open(s, r);
      int failed = 0, untrusted = 0;
      for (std::size_t k = 0; k < s.states.size(); ++k) {
        const Verdict v = judge(s, r, s.states[k]);
        failed += v == Verdict::Failed ? 1 : 0;
        untrusted += v == Verdict::Untrusted ? 1 : 0;
        if (r.liquidLiquid && ((r.switch41 == 2 && r.switch45 == 0) || r.switch45 > 0)) {
          words[k].push_back(v == Verdict::Failed ? "" : words_);
        }
      }
      std::cout << s.name << ", " << r.name << ": " << s.states.size() << " states, " << failed
                << " failed, " << untrusted << " untrusted\n";
    }
    for (std::size_t k = 0; k < s.states.size(); ++k) {
      const std::vector<std::string>& w = words[k];
      // The words of the three-phase flash (41 = 2) and of the Gibbs flash, both with a
      // liquid-liquid method. A single phase has no label to agree on (beyond its critical
      // point either word fits).
      if (w.size() != 2 || w[0].size() < 2 || w[0].size() != w[1].size()) continue;
      EXPECT_EQ(w[0], w[1]) << s.name << ", state " << k << ": the three-phase and Gibbs "
                            << "flashes report the split in other words";
    }
  }

  enum class Verdict { Failed, Trusted, Untrusted };

  // One state through route R. On a checked route every status-0 answer must pass the
  // independent check, and the Gibbs flash's split must agree with the test's own equilibrium.
  Verdict judge(const System& s, const Route& r, const State& st) {
    std::ostringstream where;
    where << s.name << ", " << r.name << ", " << st.t << " K, " << st.p << " kPa, z";
    for (const double e : st.z) where << " " << e;
    SCOPED_TRACE(where.str());
    const Answer a = vflash(st);
    if (st.solved && r.tight && r.liquidLiquid) {
      EXPECT_EQ(a.ierr, 0) << "a state the route solves";
    }
    if (st.secondLiquid && r.checked && !r.liquidLiquid) {
      EXPECT_EQ(a.ierr, kSecondLiquid) << "one liquid of a feed that forms two";
    }
    if (a.ierr == kSecondLiquid) {
      // Only for a feed that splits, in a set that cannot report a second liquid.
      EXPECT_FALSE(r.liquidLiquid);
      const pr_reference::Cubic feedEos = s.eos(components_, st.t, st.p);
      const std::vector<Real> feed(st.z.begin(), st.z.end());
      TangentPlane plane(feedEos, feed, {feed});
      EXPECT_LT(plane.least().away, -kMissing) << "a second liquid claimed for a stable feed";
    }
    if (a.ierr != 0) {
      EXPECT_LT(a.ierr, 0) << "a failure carries a failure status";
      return Verdict::Failed;
    }
    std::vector<Phase> phases;
    if (a.fv > 0.0) phases.push_back({"V", a.fv, {a.y.begin(), a.y.end()}});
    if (a.fl > 0.0) phases.push_back({"L", a.fl, {a.x.begin(), a.x.end()}});
    if (a.fw > 0.0) phases.push_back({"W", a.fw, {a.w.begin(), a.w.end()}});
    if (phases.empty()) {
      ADD_FAILURE() << "status 0 without a phase";
      return Verdict::Untrusted;
    }
    words_.clear();
    for (const Phase& p : phases) words_ += p.words;
    std::vector<std::string> faults;
    // The balance, to the single precision of the phase vectors.
    if (std::fabs(a.fv + a.fl + a.fw - 1.0) > 1e-6) faults.push_back("fractions");
    for (std::size_t i = 0; i < st.z.size(); ++i) {
      double held = 0.0;
      for (const Phase& p : phases) held += p.amount * static_cast<double>(p.x[i]);
      if (std::fabs(held - st.z[i]) > 2e-6) faults.push_back("balance");
    }
    // Every phase against the tangent plane.
    const pr_reference::Cubic eos = s.eos(components_, st.t, st.p);
    std::vector<std::vector<Real>> all;
    for (const Phase& p : phases) all.push_back(p.x);
    Real away = 0.0L, anywhere = 0.0L;
    for (const Phase& p : phases) {
      TangentPlane plane(eos, p.x, all);
      const phase_judge::Least l = plane.least();
      away = std::min(away, l.away);
      anywhere = std::min(anywhere, l.anywhere);
    }
    if (away < -kMissing) faults.push_back("a phase missing");
    if (anywhere < -kConverged && r.tight) faults.push_back("not converged");
    // The vapour's words hold the lighter phase.
    if (a.fv > 0.0 && phases.size() > 1) {
      Real zv = 0.0L, zl = 0.0L;
      eos.lnPhi(phases[0].x, &zv);
      eos.lnPhi(phases[1].x, &zl);
      if (!(zv > zl)) faults.push_back("the denser phase in the vapour's words");
    }
    // The split against the test's own equilibrium where both have the same phases.
    Real tm = 0.0L;
    const pr_reference::Phases ref =
        pr_reference::equilibrium(eos, {st.z.begin(), st.z.end()}, &tm);
    double apart = 0.0, fractionsApart = 0.0;
    if (ref.beta.size() == phases.size() && tm >= -1e-10L) {
      for (std::size_t k = 0; k < ref.beta.size(); ++k) {
        double nearest = 1e9, fraction = 1e9;
        for (const Phase& p : phases) {
          double d = std::fabs(p.amount - static_cast<double>(ref.beta[k]));
          double dx = 0.0;
          for (std::size_t i = 0; i < st.z.size(); ++i) {
            dx = std::max(dx, static_cast<double>(std::fabs(p.x[i] - ref.x[k][i])));
          }
          if (std::max(d, dx) < nearest) {
            nearest = std::max(d, dx);
            fraction = d;
          }
        }
        apart = std::max(apart, nearest);
        fractionsApart = std::max(fractionsApart, fraction);
      }
      if (r.switch45 > 0 && apart > 1e-5) faults.push_back("split apart from the equilibrium");
    }
    if (st.settled && r.switch41 == 0 && r.switch45 == 0) {
      EXPECT_TRUE(ref.beta.size() == phases.size() && fractionsApart <= 1e-5)
          << "the default flash reports " << describe(phases) << "; the equilibrium's "
          << ref.beta.size() << " phases' fractions " << fractionsApart << " apart";
    }
    if (faults.empty()) return Verdict::Trusted;
    std::ostringstream o;
    for (const std::string& f : faults) o << f << "; ";
    o << describe(phases) << " least distance away " << static_cast<double>(away) << ", anywhere "
      << static_cast<double>(anywhere) << "; the equilibrium's " << ref.beta.size() << " phases "
      << apart << " apart";
    if (r.checked) {
      ADD_FAILURE() << o.str();
    } else {
      std::cout << "  untrusted: " << where.str() << ": " << o.str() << "\n";
    }
    return Verdict::Untrusted;
  }

  // Dew and bubble points of S's feed Z (types 4 and 6 at the temperatures TS, 5 and 7 at the
  // pressures PS, each from the starts given) through every route: a point reported solved
  // must be a phase boundary of the test's own equation, the feed stable 0.2 % to one side of
  // it and unstable 0.2 % to the other.
  struct Saturation {
    std::int32_t type;
    double fixed;                // K for types 4 and 6, kPa for 5 and 7
    std::vector<double> starts;  // kPa for types 4 and 6, K for 5 and 7
  };
  void expectBoundaries(const System& s, const std::vector<double>& z,
                        const std::vector<Saturation>& points) {
    for (const Route& r : kRoutes) {
      open(s, r);
      int solved = 0, failed = 0;
      for (const Saturation& sat : points) {
        for (const double start : sat.starts) {
          const bool atT = sat.type == 4 || sat.type == 6;
          const State st{atT ? sat.fixed : start, atT ? start : sat.fixed, z};
          std::ostringstream where;
          where << s.name << ", " << r.name << ", type " << sat.type << " at "
                << (atT ? "T " : "P ") << sat.fixed << " from " << start;
          SCOPED_TRACE(where.str());
          const Answer a = vflash(st, sat.type);
          if (a.ierr != 0) {
            EXPECT_LT(a.ierr, 0) << "a failure carries a failure status";
            ++failed;
            continue;
          }
          ++solved;
          constexpr double kSide = 2e-3;
          const auto unstable = [&](double t, double p) {
            const pr_reference::Cubic eos = s.eos(components_, t, p);
            return phase_judge::unstable(eos, {z.begin(), z.end()}, 1e-9L);
          };
          const bool below =
              atT ? unstable(a.t, a.p * (1.0 - kSide)) : unstable(a.t * (1.0 - kSide), a.p);
          const bool above =
              atT ? unstable(a.t, a.p * (1.0 + kSide)) : unstable(a.t * (1.0 + kSide), a.p);
          EXPECT_NE(below, above) << "not a phase boundary: " << a.t << " K, " << a.p
                                  << " kPa, split on " << (below ? "both sides" : "neither side");
        }
      }
      std::cout << s.name << ", " << r.name << ": saturation points " << solved << " solved, "
                << failed << " failed\n";
    }
  }

  std::string words_;  // the words of the last answer's phases: V, L, W
  testing_support::StopThrows stop_;
  std::unique_ptr<testing_support::TempDir> dir_;
  std::vector<pr_reference::Component> components_;
};

// Methane / propane at 277.6 K and 100 bar, a feed just inside a narrow two-phase region near
// the mixture's critical point: the state and feed (0.68, 0.32) of a published stability
// example (Hua, Brennecke and Stadtherr, Ind. Eng. Chem. Res. 37 (1998) 1519); feeds beside it.
TEST_F(PublishedCases, MethanePropane) {
  System s{"CH4/C3H8", {"METHANE", "PROPANE"}, {0.029}, {}};
  for (const double z1 : {0.60, 0.65, 0.68, 0.70, 0.72, 0.74}) {
    s.states.push_back({277.6, 10000.0, {z1, 1.0 - z1}, z1 == 0.68});
  }
  expectTrustedAnswers(s);
}

// Nitrogen / methane / ethane at 270 K and 76 bar, feeds (0.3, 0.1, 0.6) and (0.15, 0.3,
// 0.55), the states of the same paper's ternary example; feeds beside them.
TEST_F(PublishedCases, NitrogenMethaneEthane) {
  System s{"N2/CH4/C2H6", {"NITROGEN", "METHANE", "ETHANE"}, {0.038, 0.08, 0.021}, {}};
  for (const std::vector<double>& z : std::vector<std::vector<double>>{
           {0.3, 0.1, 0.6}, {0.15, 0.3, 0.55}, {0.2, 0.2, 0.6}, {0.1, 0.4, 0.5}, {0.4, 0.1, 0.5}}) {
    s.states.push_back({270.0, 7600.0, z});
  }
  expectTrustedAnswers(s);
}

// Carbon dioxide / methane at 220 K and 60.8 bar, the state of the same paper's example of
// this pair, feed (0.2, 0.8); feeds beside it.
TEST_F(PublishedCases, CarbonDioxideMethane) {
  System s{"CO2/CH4", {"CARBON DIOXIDE", "METHANE"}, {0.095}, {}};
  for (const double z1 : {0.1, 0.2, 0.3, 0.45, 0.6}) {
    s.states.push_back({220.0, 6080.0, {z1, 1.0 - z1}, z1 == 0.2});
  }
  expectTrustedAnswers(s);
}

// Ethane / n-heptane near the mixture's critical line, the system of W. B. Kay (Ind. Eng.
// Chem. 30 (1938) 459): the two-phase region narrows to nothing as the pressure rises.
TEST_F(PublishedCases, EthaneHeptane) {
  System s{"C2H6/nC7", {"ETHANE", "N-HEPTANE"}, {0.01}, {}};
  for (const double p : {4000.0, 6000.0, 8000.0, 9000.0, 9500.0, 10000.0}) {
    s.states.push_back({450.0, p, {0.75, 0.25}});
  }
  expectTrustedAnswers(s);
}

// Carbon dioxide / n-butane at 344.3 K (160 F), an isotherm of the measurements of Olds,
// Reamer, Sage and Lacey (Ind. Eng. Chem. 41 (1949) 475), up to its critical pressure. The
// feed (0.7, 0.3) at 8000 kPa came back from the three-phase flash as 91 % vapour with the
// denser phase in the vapour's words.
TEST_F(PublishedCases, CarbonDioxideButane) {
  System s{"CO2/nC4", {"CARBON DIOXIDE", "N-BUTANE"}, {0.13}, {}};
  for (const double p : {5000.0, 6500.0, 7500.0, 8000.0}) {
    for (const double z1 : {0.5, 0.7, 0.85}) {
      s.states.push_back({344.3, p, {z1, 1.0 - z1}, p == 8000.0 && z1 == 0.7});
    }
  }
  expectTrustedAnswers(s);
}

// Carbon dioxide / n-decane: near its critical pressure at 344.3 K (Reamer and Sage, J. Chem.
// Eng. Data 8 (1963) 508), and cold, where the equation gives two liquids.
TEST_F(PublishedCases, CarbonDioxideDecane) {
  System s{"CO2/nC10", {"CARBON DIOXIDE", "N-DECANE"}, {0.1}, {}};
  for (const double p : {8000.0, 11000.0, 12500.0, 13000.0}) {
    for (const double z1 : {0.7, 0.9}) s.states.push_back({344.3, p, {z1, 1.0 - z1}});
  }
  for (const double t : {230.0, 250.0}) {
    for (const double z1 : {0.5, 0.8, 0.95}) s.states.push_back({t, 5000.0, {z1, 1.0 - z1}});
  }
  expectTrustedAnswers(s);
}

// Nitrogen / methane at low temperature (Stryjek, Chappelear and Kobayashi, J. Chem. Eng.
// Data 19 (1974) 334), up to its critical pressure.
TEST_F(PublishedCases, NitrogenMethane) {
  System s{"N2/CH4", {"NITROGEN", "METHANE"}, {0.038}, {}};
  for (const double t : {150.0, 170.0}) {
    for (const double p : {2000.0, 3000.0, 4000.0, 4600.0}) {
      for (const double z1 : {0.2, 0.5}) s.states.push_back({t, p, {z1, 1.0 - z1}});
    }
  }
  expectTrustedAnswers(s);
}

// Methane / carbon dioxide / hydrogen sulphide: the feed (0.4989, 0.0988, 0.4023) of the
// three-phase measurements of Huron, Dufour and Vidal (Fluid Phase Equilib. 1 (1977) 247),
// over the states around their three-phase region.
TEST_F(PublishedCases, MethaneCarbonDioxideHydrogenSulphide) {
  System s{
      "CH4/CO2/H2S", {"METHANE", "CARBON DIOXIDE", "HYDROGEN SULFIDE"}, {0.095, 0.08, 0.097}, {}};
  for (const double t : {200.0, 208.5, 210.5}) {
    for (const double p : {4000.0, 4860.0, 5140.0, 5510.0}) {
      s.states.push_back({t, p, {0.4989, 0.0988, 0.4023}});
    }
  }
  expectTrustedAnswers(s);
}

// The gas condensate Y8 of Yarborough (J. Chem. Eng. Data 17 (1972) 129): methane, ethane,
// propane, n-pentane, n-heptane and n-decane, near its dew points.
TEST_F(PublishedCases, GasCondensateY8) {
  System s{"Y8",
           {"METHANE", "ETHANE", "PROPANE", "N-PENTANE", "N-HEPTANE", "N-DECANE"},
           std::vector<double>(15, 0.0),
           {}};
  const std::vector<double> z{0.8097, 0.0566, 0.0306, 0.0457, 0.0330, 0.0244};
  for (const double t : {300.0, 350.0, 400.0, 450.0}) {
    for (const double p : {1000.0, 5000.0, 10000.0, 15000.0, 20000.0, 25000.0}) {
      s.states.push_back({t, p, z});
    }
  }
  expectTrustedAnswers(s);
}

// A natural gas of nine components near its dew point: the Gulf Coast gas of the gas
// industry's compressibility report (AGA Report No. 8, 1994), its isobutane counted as
// n-butane (the fixtures carry no isobutane), over states across its dew-point curve.
TEST_F(PublishedCases, NaturalGasNearItsDewPoint) {
  System s{"Gulf Coast gas",
           {"METHANE", "ETHANE", "PROPANE", "N-BUTANE", "ISOPENTANE", "N-PENTANE", "N-HEXANE",
            "NITROGEN", "CARBON DIOXIDE"},
           std::vector<double>(36, 0.0),
           {}};
  const std::vector<double> z{0.965222, 0.018186, 0.004596, 0.001984, 0.000473,
                              0.000324, 0.000664, 0.002595, 0.005956};
  for (const double t : {200.0, 220.0, 240.0, 250.0}) {
    for (const double p : {500.0, 1500.0, 3000.0, 5000.0, 6000.0}) s.states.push_back({t, p, z});
  }
  expectTrustedAnswers(s);
}

// Water with hydrocarbons, water an ordinary component of the equation (k = 0.5 with the
// hydrocarbons, the size the published treatments of water in the Peng-Robinson equation
// take): vapour, hydrocarbon liquid and water-rich liquid.
TEST_F(PublishedCases, WaterPropaneHeptane) {
  System s{"C3H8/nC7/H2O", {"PROPANE", "N-HEPTANE", "WATER"}, {0.0, 0.5, 0.5}, {}};
  for (const double t : {300.0, 380.0, 450.0}) {
    for (const double p : {500.0, 2000.0}) {
      for (const std::vector<double>& z :
           std::vector<std::vector<double>>{{0.3, 0.3, 0.4}, {0.6, 0.1, 0.3}, {0.05, 0.05, 0.9}}) {
        s.states.push_back({t, p, z});
      }
    }
  }
  expectTrustedAnswers(s);
}

// Carbon dioxide with methane and n-decane, cold: vapour and two liquids.
TEST_F(PublishedCases, CarbonDioxideMethaneDecane) {
  System s{"CO2/CH4/nC10", {"CARBON DIOXIDE", "METHANE", "N-DECANE"}, {0.1, 0.1, 0.05}, {}};
  for (const double t : {220.0, 240.0}) {
    for (const double p : {2000.0, 4000.0, 6000.0}) {
      for (const std::vector<double>& z :
           std::vector<std::vector<double>>{{0.6, 0.2, 0.2}, {0.3, 0.5, 0.2}}) {
        s.states.push_back({t, p, z});
      }
    }
  }
  expectTrustedAnswers(s);
}

// States where the routes behind switches 41 and 45 answered with too few phases under status
// 0 (a fallback on the default flash, or the substitution flash of a set without a
// liquid-liquid method): the acid gas cold, where a dense methane-rich liquid (compressibility
// factor 0.03) forms beside the feed's liquid; nitrogen with methane and ethane, and with
// ethane alone, at 120 K; methane / n-hexane / water in three phases, which the three-phase
// and Gibbs flashes must answer.
TEST_F(PublishedCases, RouterFallbackStates) {
  System acid{
      "CH4/CO2/H2S cold", {"METHANE", "CARBON DIOXIDE", "HYDROGEN SULFIDE"}, {0.095, 0.08, 0.097},
      {}};
  // Two liquids: the Gibbs flash of a set without a liquid-liquid method failed with -101
  // here, where every other route that checks its answers refuses the second liquid (-110).
  acid.states.push_back({150.0, 1000.0, {0.3, 0.5, 0.2}, false, true});
  expectTrustedAnswers(acid);
  acid.states = {{150.0, 10000.0, {0.1, 0.5, 0.4}}, {150.0, 1000.0, {0.3, 0.4, 0.3}, false, true}};
  // Not through the Gibbs flash: its trials from a single phase all end on the vapour root or
  // on the feed, and miss the dense liquid (a change of its trials of its own).
  expectTrustedAnswers(acid, false);
  System nitrogen{"N2/CH4/C2H6 cold", {"NITROGEN", "METHANE", "ETHANE"}, {0.038, 0.08, 0.021}, {}};
  for (const std::vector<double>& z :
       std::vector<std::vector<double>>{{0.3, 0.3, 0.4}, {0.4, 0.0, 0.6}, {0.2, 0.1, 0.7}}) {
    nitrogen.states.push_back({120.0, 3000.0, z});
  }
  expectTrustedAnswers(nitrogen);
  System water{"CH4/nC6/H2O", {"METHANE", "N-HEXANE", "WATER"}, {0.0, 0.5, 0.5}, {}};
  // Both flashes failed here: the three-phase flash's rounds met the hydrocarbon liquid at the
  // refuted vapour's composition and dropped it each time, and the Gibbs flash had no third
  // phase beside its split of vapour and water.
  // Its hydrocarbon liquid beside the water is a second liquid to a set without a
  // liquid-liquid method.
  water.states.push_back({315.0, 12000.0, {0.24, 0.06, 0.70}, false, true, true});
  expectTrustedAnswers(water);
  // A wet gas near its boundaries, water with the others 0.5, carbon dioxide with the
  // hydrocarbons 0.12: the three-phase flash's fallback answered one liquid holding 2.3 %
  // water at 262.677 K and 18,865.1 kPa, where the feed splits.
  System wet{"wet gas",
             {"NITROGEN", "CARBON DIOXIDE", "METHANE", "ETHANE", "PROPANE", "N-BUTANE",
              "N-HEXANE", "N-DECANE", "WATER"},
             {},
             {}};
  for (std::size_t i = 1; i < wet.components.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      wet.kij.push_back(i == 8 ? 0.5 : j == 1 && i <= 7 ? 0.12 : 0.0);
    }
  }
  std::vector<double> z{0.03357, 0.02819, 0.7585,  0.07934, 0.02636,
                        0.01079, 0.01983, 0.02022, 0.02316};
  double sum = 0.0;
  for (const double e : z) sum += e;
  for (double& e : z) e /= sum;
  wet.states.push_back({262.677, 18865.1, z});
  expectTrustedAnswers(wet);
}

// The feed (methane, carbon dioxide, hydrogen sulphide) of the three-phase measurements of
// Huron, Dufour and Vidal, and the acid gas with the Soave equation at STATES.
const std::vector<double> kHuronFeed{0.4989, 0.0988, 0.4023};
System soaveAcidGas(std::vector<State> states) {
  return {"SRK CH4/CO2/H2S",
          {"METHANE", "CARBON DIOXIDE", "HYDROGEN SULFIDE"},
          {0.095, 0.08, 0.097},
          std::move(states),
          pr_reference::Form::SoaveRedlichKwong};
}

// The routes that check their answers besides the Gibbs flash of a set with a liquid-liquid
// method, with and without one.
const std::vector<Route> kSoaveCheckedRoutes{
    {"three-phase (41 = 2)", 2, 0, true, true, true},
    {"41 = -1", -1, 0, true, true, true},
    {"compare mode (41 = 3)", 3, 0, true, true, false},
    {"positive flash (41 = 1000)", 1000, 0, true, true, false},
    {"substitution and Newton (41 = 2)", 2, 0, false, true, false},
    {"41 = -1, no liquid-liquid method", -1, 0, false, true, false},
    {"compare mode, no liquid-liquid method (41 = 3)", 3, 0, false, true, false},
    {"positive flash, no liquid-liquid method (41 = 1000)", 1000, 0, false, true, false},
    {"Gibbs, no liquid-liquid method (45 = 1)", 0, 1, false, true, true},
};

// States where the Gibbs flash (switch 45, a set with a liquid-liquid method) failed (-101) and
// the three-phase flash (switch 41 = 2) answers (all but the wet gas with 0.2 % water at
// 18,865.1 kPa, which it fails): a vapour and two liquids, or two liquids, on
// systems of the multiphase-flash literature (water with light hydrocarbons, carbon dioxide or
// hydrogen sulphide; carbon dioxide with methane and n-hexadecane; the sour gas and the wet gas
// with water), each state inside its three-phase (or two-liquid) region of the test's own
// equation. Its split of the feed into vapour and liquid was refuted, and the three phases from
// the refuted phase split in two either stalled (the Newton steps on the phase amounts stop at
// a gradient of 1e-9 beside a water-rich phase), found that phase stable, or lost the vapour of
// a state whose stable split is two liquids. Each must now be answered with the test's own
// equilibrium: no phase lacking, converged, balanced, its phase amounts and compositions within
// 1e-5 of the test's.
// The Soave-Redlich-Kwong rows, judged on the same equation, are published-case checks (they
// pass on the code that added them): the acid gas's feed of Huron, Dufour and Vidal (Fluid
// Phase Equilib. 1 (1977) 247, whose correlation is the Soave equation), with the pair
// coefficients of the acid-gas case above, in its vapour-liquid-liquid region (205 K and
// 5140 kPa, 208.5 K and 5510 kPa: 14 % and 32 % vapour beside two liquids); and the methane /
// hydrogen sulphide example of M. L. Michelsen (Fluid Phase Equilib. 9 (1982) 1; k 0.083) at
// 190 K and 40.53 bar, two liquids. They go through every route that checks its answers: the
// three-phase flash (41 = 2) and 41 = -1 must answer them; any answer of the compare mode and
// the positive flash is judged; a set without a liquid-liquid method must refuse the feeds
// whose stable state holds two liquids on every checked route (-110).
TEST_F(PublishedCases, GibbsFlashAnswersWhereTheThreePhaseFlashDoes) {
  const Route& gibbs = kRoutes[6];
  ASSERT_EQ(gibbs.switch45, 1);
  ASSERT_TRUE(gibbs.liquidLiquid);
  const auto solved = [](double t, double p, std::vector<double> z) {
    return State{t, p, std::move(z), false, false, true};
  };
  std::vector<double> wetKij;
  for (std::size_t i = 1; i < 9; ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      wetKij.push_back(i == 8 ? 0.5 : j == 1 && i <= 7 ? 0.12 : 0.0);
    }
  }
  const std::vector<double> gas{0.03357, 0.02819, 0.7585,  0.07934, 0.02636,
                                0.01079, 0.01983, 0.02022, 0.02316};
  // The gas's hydrocarbons in their own ratios beside WATER, normalised (the gas's fractions
  // sum to 0.99996).
  const auto withWater = [&gas](double water) {
    double dry = 0.0;
    for (std::size_t i = 0; i + 1 < gas.size(); ++i) dry += gas[i];
    std::vector<double> z = gas;
    for (std::size_t i = 0; i + 1 < z.size(); ++i) z[i] *= (1.0 - water) / dry;
    z.back() = water;
    return z;
  };
  const std::vector<System> systems{
      {"H2O/C3H8/nC6",
       {"WATER", "PROPANE", "N-HEXANE"},
       {0.5, 0.5, 0.0},
       {solved(320.0, 1000.0, {0.2, 0.4, 0.4})}},
      {"CH4/C3H8/H2O",
       {"METHANE", "PROPANE", "WATER"},
       {0.0, 0.5, 0.5},
       {solved(300.0, 2000.0, {0.2, 0.4, 0.4}), solved(300.0, 4000.0, {0.4, 0.4, 0.2}),
        solved(320.0, 4000.0, {0.2, 0.4, 0.4})}},
      {"CO2/C3H8/H2O",
       {"CARBON DIOXIDE", "PROPANE", "WATER"},
       {0.12, 0.2, 0.5},
       {solved(280.0, 2000.0, {0.2, 0.4, 0.4}), solved(300.0, 4000.0, {0.4, 0.2, 0.4})}},
      {"CO2/CH4/nC16",
       {"CARBON DIOXIDE", "METHANE", "N-HEXADECANE"},
       {0.12, 0.1, 0.05},
       {solved(280.0, 5000.0, {0.9, 0.05, 0.05}), solved(294.3, 8000.0, {0.8, 0.1, 0.1})}},
      {"sour gas with water",
       {"METHANE", "ETHANE", "PROPANE", "CARBON DIOXIDE", "HYDROGEN SULFIDE", "WATER"},
       {0.0, 0.0, 0.0, 0.12, 0.13, 0.135, 0.08, 0.085, 0.08, 0.10, 0.5, 0.5, 0.5, 0.2, 0.04},
       {solved(280.0, 4000.0, {0.4, 0.05, 0.05, 0.05, 0.3, 0.15}),
        solved(280.0, 6000.0, {0.2, 0.05, 0.05, 0.1, 0.4, 0.2})}},
      {"wet gas",
       {"NITROGEN", "CARBON DIOXIDE", "METHANE", "ETHANE", "PROPANE", "N-BUTANE", "N-HEXANE",
        "N-DECANE", "WATER"},
       wetKij,
       {solved(262.677, 18865.1, withWater(0.002)), solved(250.0, 15000.0, withWater(0.02316)),
        solved(300.0, 8000.0, withWater(0.1))}},
      soaveAcidGas({State{205.0, 5140.0, kHuronFeed, false, true, true},
                    State{208.5, 5510.0, kHuronFeed, false, true, true}}),
      {"SRK CH4/H2S",
       {"METHANE", "HYDROGEN SULFIDE"},
       {0.083},
       {State{190.0, 4053.0, {0.5, 0.5}, false, true, true}},
       pr_reference::Form::SoaveRedlichKwong},
  };
  for (const System& s : systems) {
    open(s, gibbs);
    for (const State& st : s.states) EXPECT_EQ(judge(s, gibbs, st), Verdict::Trusted);
  }
  for (const System& s : systems) {
    if (s.form != pr_reference::Form::SoaveRedlichKwong) continue;
    for (const Route& r : kSoaveCheckedRoutes) {
      open(s, r);
      for (const State& st : s.states) {
        const Verdict v = judge(s, r, st);
        EXPECT_NE(v, Verdict::Untrusted);
        if (r.tight && r.liquidLiquid) {
          EXPECT_EQ(v, Verdict::Trusted);
        }
      }
    }
  }
}

// The Soave-Redlich-Kwong acid gas above where its stable state holds two liquids: a vapour
// and two liquids at the published 205 K and 5140 kPa and 208.5 K and 5510 kPa, two liquids
// at 201-211 K and 5400-6000 kPa. Every checked route of a set with a liquid-liquid method
// answers each state with an equilibrium the judge accepts, and every checked route of a set
// without one refuses it as a second liquid the set cannot represent (-110; the judge
// confirms the feed splits). The compare mode and the positive flash failed (-101) both
// vapour-liquid-liquid states, and without a liquid-liquid method the substitution and Newton
// flashes (41 = 2), 41 = -1, the compare mode and the positive flash failed the state at
// 205 K and 5140 kPa (-101), until the router's settle tried a refuted split as three phases
// from every start of the Gibbs flash. Without a liquid-liquid method 41 = 2, -1 and 3 still
// failed (-101) the two liquids at 201-211 K, and the positive flash those at 206 and 208 K,
// where the Gibbs flash said -110: their flashes failed outright (the
// substitution flash's single liquid refuted, the default flash after it failing), and a failed
// route gave no reason; now the feed of a failed checked route is refuted and settled as an
// answer would be, only to tell a second liquid.
TEST_F(PublishedCases, SoaveAcidGasSecondLiquidAlikeOnEveryCheckedRoute) {
  const auto twoLiquids = [](double t, double p) {
    return State{t, p, kHuronFeed, false, true, false};
  };
  const System acid = soaveAcidGas({twoLiquids(205.0, 5140.0), twoLiquids(208.5, 5510.0),
                                    twoLiquids(201.0, 5400.0), twoLiquids(206.0, 5800.0),
                                    twoLiquids(208.0, 6000.0), twoLiquids(211.0, 6000.0)});
  std::vector<Route> routes = kSoaveCheckedRoutes;
  routes.push_back(kRoutes[6]);
  for (const Route& r : routes) {
    open(acid, r);
    for (const State& st : acid.states) {
      EXPECT_EQ(judge(acid, r, st), r.liquidLiquid ? Verdict::Trusted : Verdict::Failed)
          << r.name << ", " << st.t << " K, " << st.p << " kPa";
    }
  }
}

// States where a checked route refused what another checked route of the same set answers as
// an equilibrium the judge accepts: each row answers what the other routes answer (judged),
// and none refuses (14 refused when the table was written, with the acid gas's rows of the
// test above). On nitrogen / ethane / carbon dioxide near 120 K the three-phase flash and the
// routes on it failed vapour + two liquids that the Gibbs flash answers (41 = 2 at 120 K and
// 3000 kPa), and the Gibbs flash one that the three-phase flash answers (Peng-Robinson,
// 125 K); every checked route now answers them (NitrogenEthaneCarbonDioxideThreePhasesOnEvery-
// CheckedRoute). A row that comes to refuse again raises the count only with its reason.
TEST_F(PublishedCases, SoaveRefusalsWhereAnotherCheckedRouteAnswersArePinned) {
  constexpr int kSoaveRefusalsPinned = 0;
  const Route gibbs = kRoutes[6];
  struct Row {
    const System* s;
    State st;
    Route r;
    std::int32_t status;
  };
  std::vector<Row> rows;
  // Nitrogen / ethane / carbon dioxide (the system of the next test): the three-phase flash
  // (41 = 2; 41 = 3, 1000 and -1 with it) fails vapour + two liquids that the Gibbs flash
  // answers, and the Gibbs flash one that the three-phase flash answers (Peng-Robinson).
  System nitrogen{"SRK N2/C2H6/CO2",
                  {"NITROGEN", "ETHANE", "CARBON DIOXIDE"},
                  {0.08, 0.0, 0.13},
                  {},
                  pr_reference::Form::SoaveRedlichKwong};
  System nitrogenPr = nitrogen;
  nitrogenPr.name = "PR N2/C2H6/CO2";
  nitrogenPr.form = pr_reference::Form::PengRobinson;
  const Route threePhase = kSoaveCheckedRoutes[0];
  rows.push_back({&nitrogen, {105.0, 1500.0, {0.3, 0.6, 0.1}}, threePhase, 0});
  rows.push_back({&nitrogen, {120.0, 3000.0, {0.2, 0.7, 0.1}}, threePhase, 0});
  rows.push_back({&nitrogenPr, {120.0, 4000.0, {0.3, 0.6, 0.1}}, threePhase, 0});
  rows.push_back({&nitrogenPr, {125.0, 3000.0, {0.4, 0.4, 0.2}}, gibbs, 0});
  int refused = 0;
  for (const Row& row : rows) {
    System s = *row.s;
    s.states = {row.st};
    open(s, row.r);
    const Answer a = vflash(row.st);
    const std::string where = std::string(s.name) + ", " + std::string(row.r.name) + ", " +
                              std::to_string(row.st.t) + " K, " + std::to_string(row.st.p) +
                              " kPa";
    if (a.ierr == row.status) {
      if (a.ierr == 0) {
        EXPECT_EQ(judge(s, row.r, row.st), Verdict::Trusted) << where;
      }
      continue;
    }
    EXPECT_EQ(a.ierr, -101) << where << ": neither the other routes' answer nor a refusal";
    ++refused;
  }
  EXPECT_LE(refused, kSoaveRefusalsPinned);
}

// The acid gas above at 213 K and 4500 kPa: a vapour (45 %) and one liquid, which every checked
// route answers. The Gibbs flash (45), in either set, refused it (-101): the test's first split
// (0.2 % vapour) was refuted by a trial on its tie line, the split converged again from it is the
// equilibrium, and a fault met checking that split discarded the whole test. Both sets must
// answer with the three-phase flash's split (itself judged), every answer trusted by the judge.
TEST_F(PublishedCases, GibbsFlashAnswersTheAcidGasVapourAndLiquid) {
  const State st{213.0, 4500.0, kHuronFeed};
  const System acid = soaveAcidGas({st});
  const Route threePhase = kSoaveCheckedRoutes[0];
  open(acid, threePhase);
  const Answer reference = vflash(st);
  ASSERT_EQ(reference.ierr, 0);
  ASSERT_EQ(judge(acid, threePhase, st), Verdict::Trusted);
  for (const Route& r : {kRoutes[6], kRoutes[7]}) {
    SCOPED_TRACE(r.name);
    open(acid, r);
    const Answer a = vflash(st);
    ASSERT_EQ(a.ierr, 0);
    EXPECT_NEAR(a.fv, reference.fv, 1e-5);
    for (std::size_t i = 0; i < st.z.size(); ++i) {
      EXPECT_NEAR(a.y[i], reference.y[i], 1e-5);
      EXPECT_NEAR(a.x[i], reference.x[i], 1e-5);
    }
    EXPECT_EQ(judge(acid, r, st), Verdict::Trusted);
  }
}

// Dew and bubble points through every route: methane / propane (the stability example's
// pair and feed beside its near-critical state), nitrogen / methane, carbon dioxide / n-butane
// near its critical point, the gas condensate Y8 and the Gulf Coast gas (the systems above).
// Through the Gibbs flash (switch 45) every one of them failed (-101): the search's flashes
// went to the Gibbs flash, whose one-phase answers carry K = 1, and the search ended at the
// trivial solution.
TEST_F(PublishedCases, SaturationPointsArePhaseBoundaries) {
  expectBoundaries({"CH4/C3H8", {"METHANE", "PROPANE"}, {0.029}, {{250.0, 5000.0, {0.7, 0.3}}}},
                   {0.7, 0.3},
                   {{4, 250.0, {2000.0, 6000.0}},
                    {6, 250.0, {2000.0, 6000.0}},
                    {4, 277.6, {6000.0, 9500.0}},
                    {5, 5000.0, {220.0, 280.0}},
                    {7, 5000.0, {200.0, 250.0}}});
  expectBoundaries({"N2/CH4", {"NITROGEN", "METHANE"}, {0.038}, {{150.0, 2000.0, {0.5, 0.5}}}},
                   {0.5, 0.5}, {{4, 150.0, {1000.0, 3000.0}}, {6, 150.0, {1000.0, 3000.0}}});
  expectBoundaries(
      {"CO2/nC4", {"CARBON DIOXIDE", "N-BUTANE"}, {0.13}, {{344.3, 6000.0, {0.7, 0.3}}}},
      {0.7, 0.3}, {{4, 344.3, {5000.0, 7500.0}}, {6, 344.3, {5000.0, 7500.0}}});
  const std::vector<double> y8{0.8097, 0.0566, 0.0306, 0.0457, 0.0330, 0.0244};
  expectBoundaries({"Y8",
                    {"METHANE", "ETHANE", "PROPANE", "N-PENTANE", "N-HEPTANE", "N-DECANE"},
                    std::vector<double>(15, 0.0),
                    {{350.0, 10000.0, y8}}},
                   y8, {{4, 350.0, {5000.0, 20000.0}}, {5, 10000.0, {300.0, 400.0}}});
  const std::vector<double> gulf{0.965222, 0.018186, 0.004596, 0.001984, 0.000473,
                                 0.000324, 0.000664, 0.002595, 0.005956};
  expectBoundaries({"Gulf Coast gas",
                    {"METHANE", "ETHANE", "PROPANE", "N-BUTANE", "ISOPENTANE", "N-PENTANE",
                     "N-HEXANE", "NITROGEN", "CARBON DIOXIDE"},
                    std::vector<double>(36, 0.0),
                    {{240.0, 3000.0, gulf}}},
                   gulf, {{4, 240.0, {1000.0, 5000.0}}, {5, 3000.0, {220.0, 260.0}}});
}

// Nitrogen / ethane / carbon dioxide at 120 K and 3000 kPa (k 0.08 N2-C2, 0.13 C2-CO2, the
// sizes of the cold nitrogen case above), from a Soave state map near the mixture's region of
// two liquids: a nitrogen-rich fluid (compressibility factor 0.16) beside an ethane-rich and a
// carbon-dioxide-rich liquid. The three-phase flash, the compare mode, the positive flash and
// 41 = -1 report it with the nitrogen-rich fluid in the vapour's words; the Gibbs flash failed
// (-101) in either equation, Soave or Peng-Robinson, and in a set without a liquid-liquid
// method (where the others refuse the second liquid, -110): it found the three phases and the
// check let them stand, but none of them identified as vapour-like, and it took that for three
// liquids. Now the lightest phase is the vapour, as the three-phase flash has it.
TEST_F(PublishedCases, GibbsFlashAnswersThreePhasesOfWhichNoneIsVapourLike) {
  System soave{"SRK N2/C2H6/CO2",
               {"NITROGEN", "ETHANE", "CARBON DIOXIDE"},
               {0.08, 0.0, 0.13},
               {},
               pr_reference::Form::SoaveRedlichKwong};
  for (const std::vector<double>& z :
       std::vector<std::vector<double>>{{0.3, 0.6, 0.1}, {0.4, 0.4, 0.2}}) {
    soave.states.push_back({120.0, 3000.0, z, false, true, true});
  }
  System peng = soave;
  peng.name = "PR N2/C2H6/CO2";
  peng.form = pr_reference::Form::PengRobinson;
  for (const System* s : {&soave, &peng}) {
    for (const Route& r : {kRoutes[6], kRoutes[7]}) {
      open(*s, r);
      for (const State& st : s->states) {
        const Verdict v = judge(*s, r, st);
        EXPECT_EQ(v, r.liquidLiquid ? Verdict::Trusted : Verdict::Failed);
        if (r.liquidLiquid) {
          EXPECT_EQ(words_, "VLW") << "vapour and two liquids";
        }
      }
    }
  }
}

// Nitrogen / ethane / carbon dioxide (the set-up of the test above) across its region of a
// nitrogen-rich fluid beside an ethane-rich and a carbon-dioxide-rich liquid, from state maps of
// both equations at 100 to 125 K and 1000 to 5000 kPa. Each state must be answered on every
// checked route of the set with the liquid-liquid method, judged, with the lightest phase in
// the vapour's words and the other two as the liquids. On the code before, each row failed on
// a route:
//   - the three-phase flash (41 = 2, and 41 = -1, 3 and 1000 with it) refused (-101) the
//     first six, which the Gibbs flash answers: its least-squares split dropped the
//     nitrogen-rich phase it was reseeded with, and the router's check of the default flash's
//     fallback (two liquids, or two liquids beside a vapour of nearly pure nitrogen) split the
//     feed again only from the nitrogen-rich trial that refuted it, where the stability test
//     finds the feed stable. The check now solves the three phases from the refuted answer's
//     own, as the Gibbs flash solves its refuted split;
//   - the Gibbs flash (45 = 1) refused (-101) the Peng-Robinson state at 125 K and 3000 kPa:
//     its three phases settled on a nitrogen-rich liquid (0.971 nitrogen) where the
//     equilibrium holds a vapour (0.9976), which the check refuted; the three phases are now
//     solved again from the check's trial;
//   - at 110 K and 2000 kPa, z 0.4 0.5 0.1 (Peng-Robinson), none of the three phases is
//     vapour-like, and the routes on the three-phase flash put the nitrogen-rich liquid, the
//     densest of the three, in the vapour's words with status 0 (the Gibbs flash the lightest).
TEST_F(PublishedCases, NitrogenEthaneCarbonDioxideThreePhasesOnEveryCheckedRoute) {
  System soave{"SRK N2/C2H6/CO2",
               {"NITROGEN", "ETHANE", "CARBON DIOXIDE"},
               {0.08, 0.0, 0.13},
               {},
               pr_reference::Form::SoaveRedlichKwong};
  System peng = soave;
  peng.name = "PR N2/C2H6/CO2";
  peng.form = pr_reference::Form::PengRobinson;
  const auto solved = [](double t, double p, std::vector<double> z) {
    return State{t, p, std::move(z), false, false, true};
  };
  soave.states = {solved(120.0, 3000.0, {0.2, 0.7, 0.1}), solved(105.0, 2000.0, {0.2, 0.4, 0.4}),
                  solved(110.0, 4000.0, {0.2, 0.4, 0.4}), solved(120.0, 5000.0, {0.2, 0.6, 0.2})};
  peng.states = {solved(110.0, 2000.0, {0.2, 0.7, 0.1}), solved(115.0, 2000.0, {0.2, 0.7, 0.1}),
                 solved(125.0, 3000.0, {0.4, 0.4, 0.2}), solved(110.0, 2000.0, {0.4, 0.5, 0.1})};
  const std::vector<Route> routes{kSoaveCheckedRoutes[0], kSoaveCheckedRoutes[1],
                                  kSoaveCheckedRoutes[2], kSoaveCheckedRoutes[3], kRoutes[6]};
  for (const System* s : {&soave, &peng}) {
    for (const Route& r : routes) {
      ASSERT_TRUE(r.liquidLiquid && r.checked);
      // Judged as the tight routes are: every state answered.
      const Route held{r.name, r.switch41, r.switch45, true, true, true};
      open(*s, held);
      for (const State& st : s->states) {
        EXPECT_EQ(judge(*s, held, st), Verdict::Trusted);
        EXPECT_EQ(words_, "VLW") << s->name << ", " << r.name << ", " << st.t << " K, " << st.p
                                 << " kPa: a vapour and two liquids";
      }
    }
  }
}

}  // namespace
