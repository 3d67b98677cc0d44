// The tests' judge of a free-water answer on the free-water model's own basis, independent of
// the library's check: the water of the answer against the set's water words, and its
// hydrocarbon phases by the long-double tangent-plane minimisation of support/phase_judge.hpp
// with the water left out (a phase of pure water, water in the other phases by the set's own
// correlations).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "flash/flash.hpp"
#include "flash_support.hpp"
#include "problem/problem.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "thermo/equilibrium/equilibrium.hpp"

namespace free_water_judge {

using pr_reference::Real;

// The tolerances of a tangent-plane distance (per mole of trial phase) are the judge's
// (support/phase_judge.hpp): near a phase of the answer the distance shows how well the answer
// converged (kConverged), away from every phase of the answer (kAway) a distance below
// -kMissing is a phase the answer lacks; components below kTrace are left out of a phase's
// test, as the library's check does. A phase of no more than kNoPhase of the feed is none.
using phase_judge::kAway;
using phase_judge::kConverged;
using phase_judge::kMissing;
inline constexpr double kNoPhase = 1e-12;

// The free-water model's basis of a phase's test (water left out of every phase): the
// fugacity of a hydrocarbon in a phase of water-free fractions x' and dry share s is
// x'_i phi_i(x', P_x) s P, a liquid's phi at P with the smallest root, a vapour's at the
// hydrocarbons' partial pressure s P with the largest root (VAPOUR: the equation at PV, the
// pressure of a vapour beside the answer). A trial liquid has the dry share LIQUIDSHARE.
struct FreeWaterBasis {
  const pr_reference::PengRobinson* vapour = nullptr;
  Real p = 0.0L, pv = 0.0L, liquidShare = 1.0L;
  Real t = 0.0L;
  std::vector<pr_reference::Component> components;  // for the pseudo-critical rule
};

// The pseudo-critical identification of a phase of fractions W: liquid when P/Pc exceeds the
// reduced vapour pressure of the mixture's mole-averaged Tc, Pc and acentric factor, by the
// Lee-Kesler form below Tc (B. I. Lee and M. G. Kesler, AIChE J. 21 (1975) 510) and its
// extrapolation above.
inline bool pseudoLiquid(const FreeWaterBasis& basis, const std::vector<Real>& w) {
  Real tc = 0.0L, pc = 0.0L, om = 0.0L;
  for (std::size_t i = 0; i < w.size(); ++i) {
    tc += w[i] * basis.components[i].tc;
    pc += w[i] * basis.components[i].pc;
    om += w[i] * basis.components[i].omega;
  }
  const Real tr = basis.t / tc;
  Real lnprs = 0.0L;
  if (tr <= 1.0L) {
    const Real f0 =
        5.92714L - 6.09648L / tr - 1.28862L * std::log(tr) + 0.169347L * std::pow(tr, 6);
    const Real f1 = 15.2518L - 15.6875L / tr - 13.4721L * std::log(tr) + 0.43577L * std::pow(tr, 6);
    lnprs = f0 + om * f1;
  } else {
    lnprs = std::min(50.0L, (1.0L / tr - 1.0L) * (-8.16249L - 31.6945L * om));
  }
  return basis.p / pc > std::exp(lnprs);
}

// ln(phi) of a trial W as the free-water basis takes it (with ln P). Near a phase of the answer
// (PHASES, VAPOUR its kinds) the trial is of that phase's kind; elsewhere of the kind the
// pseudo-critical rule gives it (a dense gas and a liquid of one composition differ in the
// model only by the water each holds). The basis has no choice of root.
inline phase_judge::LnPhi freeWaterTrials(const pr_reference::PengRobinson& eos,
                                          const FreeWaterBasis& basis,
                                          const std::vector<std::vector<Real>>& phases,
                                          const std::vector<bool>& vapour) {
  return [&eos, &basis, phases, vapour](const std::vector<Real>& w, int) {
    std::vector<Real> liquid = eos.lnPhi(w, nullptr, 2);
    std::vector<Real> gas = basis.vapour->lnPhi(w, nullptr, 1);
    for (std::size_t i = 0; i < w.size(); ++i) {
      liquid[i] += std::log(basis.liquidShare * basis.p);
      gas[i] += std::log(basis.pv);
    }
    for (std::size_t k = 0; k < phases.size(); ++k) {
      Real d = 0.0L;
      for (std::size_t i = 0; i < w.size(); ++i) d = std::max(d, std::abs(w[i] - phases[k][i]));
      if (d < kAway) return vapour[k] ? gas : liquid;
    }
    return pseudoLiquid(basis, w) ? liquid : gas;
  };
}

// One phase of an answer.
struct Phase {
  double amount;
  std::vector<double> x;
  bool vapour = false;
  double dry = 1.0;  // on a water-free basis: the phase's share without its water
};

// The phases of an answer in the flash arguments: the vapour, the liquid (or both liquids of
// a three-phase or Gibbs flash's two-liquid answer) and free water.
inline std::vector<Phase> answerPhases(const flash_test::Flash& f, bool liquidSplit) {
  std::vector<Phase> out;
  const std::size_t n = f.z.size();
  const flash::SplitState& s = *f.a.state;
  if (s.FVAPOR > 0.0) out.push_back({s.FVAPOR, f.y, true});
  if (liquidSplit && flash::MPFRC1() > 0.0 && flash::MPFRC2() > 0.0) {
    const flash::LiquidLiquidArrays kept = flash::liquidLiquidArrays(n);
    out.push_back({s.FLIQHC * flash::MPFRC1(), {kept.FWX1.begin(), kept.FWX1.begin() + n}});
    out.push_back({s.FLIQHC * flash::MPFRC2(), {kept.FWX2.begin(), kept.FWX2.begin() + n}});
  } else if (s.FLIQHC > 0.0) {
    out.push_back({s.FLIQHC, f.x});
  }
  if (s.FWATER > 0.0) {
    std::vector<double> water(n, 0.0);
    water[static_cast<std::size_t>(problem::THCTL.idecnt - 1)] = 1.0;
    out.push_back({s.FWATER, water});
  }
  return out;
}

// A free-water answer on a water-free basis: its water is the model's (a phase of pure water,
// water in the other phases by the set's own correlation), not the equation's; the
// hydrocarbons of its vapour and liquid are the equation's.
inline std::vector<Phase> waterFree(const std::vector<Phase>& phases) {
  std::vector<Phase> out;
  const std::size_t water = static_cast<std::size_t>(problem::THCTL.idecnt - 1);
  for (Phase p : phases) {
    p.x[water] = 0.0;
    double s = 0.0;
    for (const double e : p.x) s += e;
    if (!(s > 0.0)) continue;
    for (double& e : p.x) e /= s;
    p.dry = s;
    out.push_back(p);
  }
  return out;
}

inline std::string describe(const std::vector<Phase>& phases) {
  std::ostringstream o;
  for (const Phase& p : phases) {
    o << p.amount << " (";
    for (const double e : p.x) o << " " << e;
    o << " ) ";
  }
  return o.str();
}

// The least distance of each phase of an answer (the feed itself for one phase), by the
// judge: from the Wilson trials, each component nearly pure and the answer's other phases, on
// either root; on a free-water basis on the basis's own fugacities, a phase's own a liquid's at
// P (smallest root) or a vapour's at the hydrocarbons' partial pressure (largest root), at its
// dry share.
inline std::vector<phase_judge::Least> leastDistances(const pr_reference::PengRobinson& eos,
                                                      const std::vector<Phase>& phases,
                                                      const FreeWaterBasis* basis = nullptr) {
  const auto widened = [](const std::vector<double>& v) {
    return std::vector<Real>(v.begin(), v.end());
  };
  std::vector<phase_judge::Least> out;
  std::vector<std::vector<Real>> all;
  std::vector<bool> vapour;
  for (const Phase& p : phases) {
    if (p.amount > 1e-12) {
      all.push_back(widened(p.x));
      vapour.push_back(p.vapour);
    }
  }
  for (std::size_t k = 0; k < phases.size(); ++k) {
    if (!(phases[k].amount > 1e-12)) continue;
    std::vector<std::vector<Real>> others;
    for (std::size_t q = 0; q < phases.size(); ++q) {
      if (q != k) others.push_back(widened(phases[q].x));
    }
    if (basis == nullptr) {
      phase_judge::TangentPlane plane(eos, widened(phases[k].x), all);
      std::vector<std::vector<Real>> starts = pr_reference::startingTrials(eos, plane.x(), 1e-4L);
      starts.insert(starts.end(), others.begin(), others.end());
      out.push_back(plane.least(starts));
      continue;
    }
    const bool isVapour = phases[k].vapour;
    const Real dry = phases[k].dry;
    const phase_judge::LnPhi own = [&eos, basis, isVapour, dry](const std::vector<Real>& x, int) {
      std::vector<Real> lp =
          isVapour ? basis->vapour->lnPhi(x, nullptr, 1) : eos.lnPhi(x, nullptr, 2);
      for (Real& e : lp) e += std::log(dry * basis->p);
      return lp;
    };
    phase_judge::TangentPlane plane(freeWaterTrials(eos, *basis, all, vapour), widened(phases[k].x),
                                    all, own);
    std::vector<std::vector<Real>> starts = pr_reference::startingTrials(eos, plane.x(), 1e-4L);
    starts.insert(starts.end(), others.begin(), others.end());
    out.push_back(plane.least(starts, false));
  }
  return out;
}

// The set's water words at the answer: the vapour's water fraction over free water (YWD) and
// the hydrocarbon liquid's beside it (XWD), from a K-value call at the answer's phases.
struct WaterWords {
  double ywd, xwd;
};
inline WaterWords waterWords(const flash_test::Flash& f) {
  const std::size_t n = f.z.size();
  std::vector<double> k(n);
  double zv = 0.0, zl = 0.0;
  std::int32_t kccall = 12, ierr = 0, ifugst = 0;
  const auto nn = static_cast<std::int32_t>(n);
  equilibrium::KCALC(nn, nn, f.y, f.x, k, f.a.state->T, f.a.state->P, zv, zl, kccall, 0, 1, ierr, 0,
                     ifugst);
  return {problem::THCTL.ywd, problem::THCTL.xwd};
}

// The water side of a free-water answer in F, against the set's water words: the vapour
// and the hydrocarbon liquid saturated beside free water, at most saturated without it
// (1e-3 relative), and the balance of every component (1e-6); VALID false where not.
// Returns the partial pressure of the hydrocarbons of a vapour beside the answer: the
// answer's vapour's, else that of a vapour over its free water, else of a vapour over its
// liquid by the water K-value YWD/XWD; and into LIQUIDSHARE the dry share of a liquid beside
// it, likewise. A phase of no more than kNoPhase is none.
inline double freeWaterSide(const flash_test::Flash& f, bool& valid, double& liquidShare) {
  const std::size_t w = static_cast<std::size_t>(problem::THCTL.idecnt - 1);
  const flash::SplitState& st = *f.a.state;
  const auto held = [](double amount) { return amount > kNoPhase ? amount : 0.0; };
  const double fv = held(st.FVAPOR), fl = held(st.FLIQHC), fw = held(st.FWATER);
  const WaterWords words = waterWords(f);
  const auto near = [](double v, double word) { return std::abs(v - word) <= 1e-3 * word + 1e-9; };
  const auto below = [](double v, double word) { return v <= word * (1.0 + 1e-3) + 1e-9; };
  const bool vapourOk =
      !(fv > 0.0) || (fw > 0.0 ? near(f.y[w], words.ywd) : below(f.y[w], words.ywd));
  const bool liquidOk =
      !(fl > 0.0) || (fw > 0.0 ? near(f.x[w], words.xwd) : below(f.x[w], words.xwd));
  EXPECT_TRUE(vapourOk) << "vapour water " << f.y[w] << " YWD " << words.ywd << " FWATER " << fw;
  EXPECT_TRUE(liquidOk) << "liquid water " << f.x[w] << " XWD " << words.xwd << " FWATER " << fw;
  // The balance of every component over the three phases.
  double total = 0.0, miss = 0.0;
  for (const double e : f.z) total += e;
  for (std::size_t i = 0; i < f.z.size(); ++i) {
    const double inPhases =
        (fv > 0.0 ? fv * f.y[i] : 0.0) + (fl > 0.0 ? fl * f.x[i] : 0.0) + (i == w ? fw : 0.0);
    miss = std::max(miss, std::abs(inPhases - f.z[i] / total));
  }
  EXPECT_LE(miss, 1e-6) << "the balance";
  valid = vapourOk && liquidOk && miss <= 1e-6;
  double yw = words.ywd;
  if (fv > 0.0) {
    yw = f.y[w];
  } else if (!(fw > 0.0) && words.xwd > 0.0) {
    yw = std::min(words.ywd, f.x[w] * words.ywd / words.xwd);
  }
  double xw = words.xwd;
  if (fl > 0.0) {
    xw = f.x[w];
  } else if (!(fw > 0.0) && fv > 0.0 && words.ywd > 0.0) {
    xw = std::min(words.xwd, f.y[w] * words.xwd / words.ywd);
  }
  liquidShare = 1.0 - std::clamp(xw, 0.0, 1.0 - 1e-6);
  return st.P * (1.0 - std::clamp(yw, 0.0, 1.0 - 1e-6));
}

}  // namespace free_water_judge
