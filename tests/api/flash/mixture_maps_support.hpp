// The state maps of mixture_maps_test.cpp: a system of components with its pair coefficients
// and states, the routes a host's switches reach (through VFLASH, and through UFLSH on the
// stream vector of the same feed), and one state flashed on a route and judged by the tests'
// own long-double tangent-plane minimisation (support/phase_judge.hpp).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "support/fluid_systems.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "vendrakol.h"

namespace mixture_maps {

using phase_judge::Real;

struct MapState {
  double t, p;  // K, kPa
  std::vector<double> z;
};

struct MapSystem {
  std::string name;
  std::vector<fixtures::ComponentSpec> components;
  std::vector<double> kij;  // packed k(i, j), j < i, at i (i - 1) / 2 + j
  std::vector<MapState> states;
};

// Packed pair coefficients (MapSystem::kij) of N components from a rule k(i, j), j < i.
using fluid_systems::packedPairs;

// The tests' fluid system F as a map system, with the states STATES.
inline MapSystem mapSystem(const fluid_systems::FluidSystem& f, std::vector<MapState> states = {}) {
  return {f.name, f.components, f.kij, std::move(states)};
}

// Whether the environment asks for the long maps (VENDRAKOL_STATE_MAPS=full).
inline bool fullMaps() {
  const char* v = std::getenv("VENDRAKOL_STATE_MAPS");
  return v != nullptr && std::string(v) == "full";
}

// Feeds of three components on the triangle's grid of STEPS (all three present).
inline std::vector<std::vector<double>> ternaryGrid(int steps) {
  std::vector<std::vector<double>> out;
  for (int a = 1; a < steps; ++a) {
    for (int b = 1; a + b < steps; ++b) {
      out.push_back({static_cast<double>(a) / steps, static_cast<double>(b) / steps,
                     static_cast<double>(steps - a - b) / steps});
    }
  }
  return out;
}

// A route: the switches that reach it, whether the set names its equation for the
// liquid-liquid K-values too, whether the call is UFLSH of the feed's stream vector (type 1,
// single precision) in place of VFLASH, and whether the route checks its answers (the default
// route tests no stability: it is counted, not held).
struct MapRoute {
  const char* name;
  std::int32_t switch41, switch45;
  bool liquidLiquid, vector, held;
};

inline const std::vector<MapRoute>& mapRoutes() {
  static const std::vector<MapRoute> routes{
      {"41=0", 0, 0, true, false, false},
      {"41=0 no LL", 0, 0, false, false, false},
      {"41=2", 2, 0, true, false, true},
      {"41=2 no LL", 2, 0, false, false, true},
      {"41=3", 3, 0, true, false, true},
      {"41=-1", -1, 0, true, false, true},
      {"41=1000 no LL", 1000, 0, false, false, true},
      {"41=1002", 1002, 0, true, false, true},
      {"45=1", 0, 1, true, false, true},
      {"45=1 no LL", 0, 1, false, false, true},
      {"UFLSH 41=2", 2, 0, true, true, true},
      {"UFLSH 41=2 no LL", 2, 0, false, true, true},
  };
  return routes;
}

// One answer: its status and phases (amount per mole of feed, mole fractions), the state and
// feed the call flashed (UFLSH's in single precision).
struct MapAnswer {
  std::int32_t ierr = -999;
  MapState flashed;
  std::vector<phase_judge::Phase> phases;
};

// The phases of VFLASH's answer C that hold some of the feed: vapour, liquid, water.
inline std::vector<phase_judge::Phase> answerPhases(const exports_test::VflashCall& c) {
  std::vector<phase_judge::Phase> phases;
  const auto add = [&phases](double amount, const std::vector<double>& x) {
    if (amount > 0.0) phases.push_back({amount, {x.begin(), x.end()}});
  };
  add(c.fv, c.y);
  add(c.fl, c.x);
  add(c.fw, c.w);
  return phases;
}

// The state VFLASH's answer C says the flash met for the state ST: the temperature and
// pressure it reports (the stream vector's single-precision words converted back) and the feed
// normalised, then rounded to single precision as the vector holds it. Near a critical point
// or a nearly pure feed's saturation that rounding alone moves a split's amounts by more than
// 1e-6.
inline MapState vflashStateMet(const MapState& st, const exports_test::VflashCall& c) {
  MapState m{c.tOut, c.pOut / 1000.0, {}};
  double sum = 0.0;
  for (const double x : st.z) sum += x;
  for (const double x : st.z) m.z.push_back(static_cast<float>(x / sum));
  return m;
}

// The state ST through route R (the problem open on R's switches).
inline MapAnswer flashOnRoute(const MapState& st, const MapRoute& r) {
  MapAnswer a;
  a.flashed = st;
  if (!r.vector) {
    const exports_test::VflashCall c = exports_test::vflash(1, st.t, st.p, st.z);
    a.ierr = c.ierr;
    if (c.ierr == 0) a.phases = answerPhases(c);
    return a;
  }
  // The stream vector: T in F, P in psia (unit set 5), one unit of feed.
  constexpr double kPsia = 6.894757293168361;
  const auto tF = static_cast<float>(st.t * 1.8 - 459.67);
  const auto pPsia = static_cast<float>(st.p / kPsia);
  // The library's unit tables hold each factor and offset in single precision, as the
  // vector's words are: the state it flashes is the words converted by those (some 1e-7 of P
  // from the exact factors, which moves a split beside a nearly pure feed's saturation by 1e-4).
  a.flashed.t = static_cast<double>(5.0F / 9.0F) * (static_cast<double>(tF) + 459.67F);
  a.flashed.p = static_cast<double>(pPsia) * static_cast<double>(static_cast<float>(kPsia));
  std::array<float, 20> feed{1.0F, tF, pPsia};
  double sum = 0.0;
  for (std::size_t i = 0; i < st.z.size(); ++i) {
    feed[10 + i] = static_cast<float>(st.z[i]);
    sum += static_cast<double>(feed[10 + i]);
  }
  for (std::size_t i = 0; i < st.z.size(); ++i) {
    a.flashed.z[i] = static_cast<double>(feed[10 + i]) / sum;
  }
  std::array<float, 20> vap{}, liq{}, wat{};
  std::array<float, 10> k{};
  std::int32_t type = 1;
  UFLSH(feed.data(), vap.data(), liq.data(), wat.data(), k.data(), &type, &a.ierr);
  if (a.ierr != 0) return a;
  for (const std::array<float, 20>* v : {&vap, &liq, &wat}) {
    const double rate = static_cast<double>((*v)[0]);
    if (!(rate > 0.0)) continue;
    std::vector<double> x(st.z.size());
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = static_cast<double>((*v)[10 + i]) / rate;
    a.phases.push_back({rate / sum, {x.begin(), x.end()}});
  }
  return a;
}

// How far apart two answers of one state are: the largest difference of a phase amount or
// mole fraction (phases in the order returned), infinite when their statuses or phase counts
// differ.
inline double answersApart(const MapAnswer& a, const MapAnswer& b) {
  if (a.ierr != b.ierr || a.phases.size() != b.phases.size()) {
    return std::numeric_limits<double>::infinity();
  }
  double apart = 0.0;
  for (std::size_t k = 0; k < a.phases.size(); ++k) {
    apart = std::max(apart, static_cast<double>(std::fabs(a.phases[k].amount - b.phases[k].amount)));
    for (std::size_t i = 0; i < a.phases[k].x.size(); ++i) {
      apart = std::max(apart, static_cast<double>(std::fabs(a.phases[k].x[i] - b.phases[k].x[i])));
    }
  }
  return apart;
}

// One route's answers over a map, as the cross-route bound reads them: the route's name, the
// method set it flashes in (routes of one set share the key), whether it checks its answers,
// and per state the status and whether the judge accepts the answer (status 0, no phase
// lacking, the phases at equilibrium with each other, balanced).
struct RouteAnswers {
  std::string name;
  int set = 0;
  bool checked = false;
  std::vector<std::int32_t> status;
  std::vector<bool> accepted;
};

// Per route of ROUTES, the states (indices) a checked route refuses where another checked route
// of the same set returns an answer the judge accepts: a refusal the set's own answers refute.
// Unchecked routes and the states every checked route of a set refuses or answers wrongly are
// not counted.
inline std::vector<std::vector<std::size_t>> refusedWhereAnotherAnswers(
    const std::vector<RouteAnswers>& routes) {
  std::vector<std::vector<std::size_t>> out(routes.size());
  for (std::size_t r = 0; r < routes.size(); ++r) {
    if (!routes[r].checked) continue;
    for (std::size_t k = 0; k < routes[r].status.size(); ++k) {
      if (routes[r].status[k] == 0) continue;
      for (std::size_t o = 0; o < routes.size(); ++o) {
        const RouteAnswers& other = routes[o];
        if (o == r || !other.checked || other.set != routes[r].set) continue;
        if (k < other.accepted.size() && other.accepted[k]) {
          out[r].push_back(k);
          break;
        }
      }
    }
  }
  return out;
}

// A refusal a checked route may make where another route of its set answers the judge's
// equilibrium: the route, its status, how many such refusals at most over the short maps, and
// why they stand. Bounds, not counts: a route that mends them passes.
struct RefusalAllowance {
  const char* route;
  std::int32_t status;
  int most;
  const char* reason;
};

// Holds the refusals REFUTED (per route NAMES[k], the statuses of the refusals another route
// of its set refutes) to ALLOWANCES: none of a route and status the table does not list.
inline void expectRefusalsAllowed(const std::vector<std::string>& names,
                                  const std::vector<std::vector<std::int32_t>>& refuted,
                                  const std::vector<RefusalAllowance>& allowances) {
  for (std::size_t k = 0; k < names.size(); ++k) {
    std::vector<std::int32_t> statuses = refuted[k];
    std::sort(statuses.begin(), statuses.end());
    statuses.erase(std::unique(statuses.begin(), statuses.end()), statuses.end());
    for (const std::int32_t status : statuses) {
      const auto n = std::count(refuted[k].begin(), refuted[k].end(), status);
      int most = 0;
      for (const RefusalAllowance& a : allowances) {
        if (names[k] == a.route && a.status == status) most = a.most;
      }
      EXPECT_LE(n, most) << names[k] << ": refusals of status " << status
                         << " where another route of the set answers the judge's equilibrium";
    }
  }
}

// The pressures (kPa) between LO and HI where the test's own equilibrium of the feed Z at T
// (K) gains or loses a phase, and with DENSITY also where its largest phase turns from
// vapour-like to liquid-like (a compressibility factor either side of 0.25: the saturation of
// a nearly pure feed, whose two-phase band the scan steps over): a scan of SCAN pressures
// evenly apart in their logarithm, each change bisected to 0.05 % (1e-7 with DENSITY).
inline std::vector<double> boundaryPressures(const MapSystem& s, double t,
                                             const std::vector<double>& z, double lo, double hi,
                                             int scan = 16, bool density = false);

// The wet gas as the maps met it (fluid_systems::wetGasWaterPairsHalf), no state yet.
inline MapSystem wetGasSystem() { return mapSystem(fluid_systems::wetGasWaterPairsHalf()); }

// The test's own equation of the system S at the state ST.
inline pr_reference::PengRobinson equationOf(const MapSystem& s, const MapState& st) {
  std::vector<pr_reference::Component> c;
  for (const fixtures::ComponentSpec& e : s.components) {
    c.push_back({e.criticalTemperature, e.criticalPressure, e.acentricFactor});
  }
  return pr_reference::PengRobinson(c, {s.kij.begin(), s.kij.end()}, st.t, st.p);
}

// The judgement of the answer A of the system S.
inline phase_judge::Verdict judgeAnswer(const MapSystem& s, const MapAnswer& a) {
  const pr_reference::PengRobinson eos = equationOf(s, a.flashed);
  return phase_judge::judge(eos, {a.flashed.z.begin(), a.flashed.z.end()}, a.phases);
}

inline std::vector<double> boundaryPressures(const MapSystem& s, double t,
                                             const std::vector<double>& z, double lo, double hi,
                                             int scan, bool density) {
  const std::vector<Real> feed(z.begin(), z.end());
  const auto phases = [&](double p) {
    const pr_reference::Phases e = pr_reference::equilibrium(equationOf(s, {t, p, z}), feed);
    std::size_t largest = 0;
    for (std::size_t k = 1; k < e.beta.size(); ++k) {
      if (e.beta[k] > e.beta[largest]) largest = k;
    }
    const bool vapourLike = density && !e.z.empty() && e.z[largest] > 0.25L;
    return 2 * e.beta.size() + (vapourLike ? 1 : 0);
  };
  const double step = density ? 1.0000001 : 1.0005;
  std::vector<double> out;
  double below = lo;
  std::size_t countBelow = phases(lo);
  for (int k = 1; k <= scan; ++k) {
    const double above = lo * std::pow(hi / lo, static_cast<double>(k) / scan);
    const std::size_t countAbove = phases(above);
    if (countAbove != countBelow) {
      double a = below, b = above;
      while (b / a > step) {
        const double mid = std::sqrt(a * b);
        (phases(mid) == countBelow ? a : b) = mid;
      }
      out.push_back(std::sqrt(a * b));
    }
    below = above;
    countBelow = countAbove;
  }
  return out;
}

// Whether the equation names the single phase X a vapour by the header's rule: the root of
// least Gibbs energy where the cubic has two real roots, else the phase identification
// parameter below 1 or a volume beyond the critical volume (a gas above its Boyle temperature
// has PI just above 1 at any density).
inline bool vapourByTheRule(const pr_reference::Cubic& eos,
                            const std::vector<pr_reference::Real>& x) {
  long double zv = 0.0L, zl = 0.0L;
  const std::vector<long double> lnphiV = eos.lnPhi(x, &zv, 1), lnphiL = eos.lnPhi(x, &zl, 2);
  if (zv - zl > 1e-7L * zv) {
    long double gv = 0.0L, gl = 0.0L;
    for (std::size_t i = 0; i < x.size(); ++i) {
      gv += x[i] * lnphiV[i];
      gl += x[i] * lnphiL[i];
    }
    return gv < gl;
  }
  return eos.phaseIdentification(x) < 1.0L ||
         eos.volumeOverCovolume(x) > eos.criticalVolumeOverCovolume();
}

// The mass density of the phase X of system S at the state of EOS, as M / Z (one T and P).
inline pr_reference::Real massOverZ(const MapSystem& s, const pr_reference::PengRobinson& eos,
                                    const std::vector<pr_reference::Real>& x) {
  pr_reference::Real z = 0.0L, m = 0.0L;
  eos.lnPhi(x, &z);
  for (std::size_t i = 0; i < x.size(); ++i) m += x[i] * s.components[i].molecularWeight;
  return m / z;
}

// A state of S as a line for a failure's message.
inline std::string describeState(const MapSystem& s, const MapState& st) {
  std::ostringstream o;
  o.precision(9);
  o << s.name << " at " << st.t << " K, " << st.p << " kPa, z";
  for (const double e : st.z) o << " " << e;
  return o.str();
}

// Whether LINE tells of a flash that failed on the way (held for the call's outcome).
inline bool failureLine(const std::string& line) {
  return line.find("FLASH FAILED ****") != std::string::npos ||
         line.find("MORE FLASH FAILURES ****") != std::string::npos;
}

// Runs C as a host does with standard output held, and reads what it printed as the host's
// user would: a line telling of a failed flash or a refusal belongs to a refusal, and a refusal
// says why in one line of its own, its last. Of an answer of status 0 that printed such a line,
// and of a
// refusal that printed no line of its own, more than one, or a failure line after it, the call
// and its lines go into HEARD.
inline exports_test::VflashCall& heardRun(exports_test::VflashCall& c, std::string& heard) {
  ::testing::internal::CaptureStdout();
  c.run();
  const std::string printed = ::testing::internal::GetCapturedStdout();
  std::vector<std::string> lines;
  std::istringstream in(printed);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const auto said = [&](const std::string& what, const std::string& text) {
    std::ostringstream o;
    o << std::setprecision(10) << " [type " << c.type << " at " << c.t << " K " << c.p / 1000.0
      << " kPa " << what << " '" << text << "']";
    heard += o.str();
  };
  if (c.ierr == 0) {
    for (const std::string& line : lines) {
      if (line.find("FAILED") != std::string::npos || line.find("REFUSED") != std::string::npos) {
        said("answered after", line);
        break;
      }
    }
    return c;
  }
  const auto own = std::count_if(lines.begin(), lines.end(),
                                 [](const std::string& line) { return !failureLine(line); });
  if (own != 1 || lines.empty() || failureLine(lines.back())) {
    std::string all;
    for (const std::string& line : lines) all += (all.empty() ? "" : " / ") + line;
    said("refused " + std::to_string(c.ierr) + " with " + std::to_string(own) +
             " lines of its own, printing",
         all);
  }
  return c;
}

}  // namespace mixture_maps
