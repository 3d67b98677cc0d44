// The published phase-equilibrium cases' systems, routes and judge: a system of published
// components with its pair coefficients and states, the routes the diagnostic switches reach,
// the exported call's answer, and the fixture that opens a system on a route and judges each
// answer by the tests' own long-double equation (see published_cases_test.cpp).
#pragma once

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
#include "fixtures/problem_builder.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "thermo/pure/pure_test_support.hpp"
#include "vendrakol.h"

namespace published_cases {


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
  // The components with their constants, where they are not the fixtures' published ones of
  // the names above (a system of the tests' fluid systems: systemOf).
  std::vector<fixtures::ComponentSpec> specs = {};
  fixtures::CubicForm fixtureForm() const {
    return form == pr_reference::Form::SoaveRedlichKwong ? fixtures::CubicForm::SoaveRedlichKwong
                                                         : fixtures::CubicForm::PengRobinson;
  }
  pr_reference::Cubic eos(const std::vector<pr_reference::Component>& c, double t,
                          double p) const {
    return {form, c, {kij.begin(), kij.end()}, t, p};
  }
};

// The tests' fluid system F (one of its own, which live as long as the program) with STATES,
// judged on the equation FORM.
inline System systemOf(const fluid_systems::FluidSystem& f, std::vector<State> states,
                       pr_reference::Form form = pr_reference::Form::PengRobinson) {
  return {f.name.c_str(), f.componentNames(), f.kij, std::move(states), form, f.components};
}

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
// The default flash's two routes: a set with a liquid-liquid method, and one without.
const std::vector<Route> kDefaultRoutes{kRoutes[0], kRoutes[1]};

// One VFLASH of TYPE (1 the split at T and P; 4-7 a dew or bubble point from the start T or
// P) of the feed Z at T (K) and P (kPa).
struct Answer {
  std::int32_t ierr = -999;
  double t = -9, p = -9;  // K, kPa
  double fv = -9, fl = -9, fw = -9;
  std::vector<double> y, x, w;
};
inline Answer vflash(const State& s, std::int32_t type = 1) {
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

inline std::string describe(const std::vector<Phase>& phases) {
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
    std::vector<fixtures::ComponentSpec> components = s.specs;
    if (components.empty()) {
      for (const std::string& c : s.components) {
        components.push_back(c == "N-HEXADECANE" ? exports_test::hexadecane()
                                                 : fixtures::publishedComponent(c));
      }
    }
    const fixtures::ProblemDescription d = exports_test::routedProblem(
        "cases", std::move(components), s.kij, s.states[0].t, s.states[0].p, s.states[0].z,
        {r.liquidLiquid, r.switch41, r.switch45}, s.fixtureForm());
    fixtures::buildProblem(dir_->path(), d);
    ASSERT_EQ(exports_test::openThroughExport(*dir_, "cases"), 0);
    components_.clear();
    molarMasses_.clear();
    for (const fixtures::ComponentSpec& c : d.components) {
      components_.push_back({c.criticalTemperature, c.criticalPressure, c.acentricFactor});
      molarMasses_.push_back(c.molecularWeight);
    }
  }
  void TearDown() override { PACLOS(); }

  // Every state of S through every route of ROUTES; a line per route for the record: answers,
  // failures, and the answers the independent check does not trust.
  // The three-phase and Gibbs flashes report a split into the same phases in the same words.
  void expectTrustedAnswers(const System& s, const std::vector<Route>& routes = kRoutes) {
    std::vector<std::vector<std::string>> words(s.states.size());
    for (const Route& r : routes) {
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
    // The vapour's words hold the lighter phase: the smaller mass density P M / (Z R T), M
    // the phase's molar mass (by Z alone a liquid of heavy molecules, whose molar volume is
    // large, can pass for the lighter phase).
    if (a.fv > 0.0 && phases.size() > 1) {
      Real zv = 0.0L, zl = 0.0L;
      eos.lnPhi(phases[0].x, &zv);
      eos.lnPhi(phases[1].x, &zl);
      if (!(molarMass(phases[0].x) / zv < molarMass(phases[1].x) / zl)) {
        faults.push_back("the denser phase in the vapour's words");
      }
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
  std::vector<double> molarMasses_;  // kg/kmol, of components_

  // The molar mass (kg/kmol) of mole fractions X.
  Real molarMass(const std::vector<Real>& x) const {
    Real m = 0.0L;
    for (std::size_t i = 0; i < x.size() && i < molarMasses_.size(); ++i) m += x[i] * molarMasses_[i];
    return m;
  }
};

}  // namespace published_cases
