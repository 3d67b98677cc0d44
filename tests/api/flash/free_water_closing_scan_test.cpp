// A scan of the free-water set beside the pressure where the equation's vapour-liquid pair closes
// (run with --gtest_also_run_disabled_tests; VENDRAKOL_FW_CLOSING_SCAN names the report file).
// The states are built on the tests' own equation with the water in it: at T, the pair's
// closing pressure found by bisection (the three-phase split of the last tie line's midpoint
// beside its aqueous phase); at fractions of it below, feeds on the triangle of the three phases
// (a share of the aqueous phase, the rest a point along the pair's tie line), and above it the
// last midpoint beside the same share of water. Each state goes through VFLASH on every
// free-water route and is judged on the free-water model (support/free_water_model.hpp): the
// water-free hydrocarbons split on the model's own vapour and liquid, from the equation's dry
// pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "exact_split.hpp"
#include "exports_test_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "mixture_maps_support.hpp"
#include "routed_problem.hpp"
#include "support/fluid_systems.hpp"
#include "support/free_water_model.hpp"
#include "support/peng_robinson_reference.hpp"
#include "support/phase_judge.hpp"
#include "support/test_support.hpp"
#include "vendrakol.h"

namespace {
namespace free_water_closing_scan_test {

using pr_reference::Real;

// The three phases of the equation's split: the pair (a the lighter) and the aqueous phase.
struct Triangle {
  std::vector<Real> a, b, aq;
  bool ok = false;
};

pr_reference::PengRobinson equationAt(const fluid_systems::FluidSystem& s, Real t, Real p) {
  std::vector<pr_reference::Component> c;
  for (const fixtures::ComponentSpec& k : s.components) {
    c.push_back({k.criticalTemperature, k.criticalPressure, k.acentricFactor});
  }
  return pr_reference::PengRobinson(c, std::vector<Real>(s.kij.begin(), s.kij.end()), t, p);
}

Real apart(const std::vector<Real>& u, const std::vector<Real>& v) {
  Real d = 0.0L;
  for (std::size_t i = 0; i < u.size(); ++i) d = std::max(d, std::fabs(u[i] - v[i]));
  return d;
}

// The equation's three phases of Z at T, P: from its equilibrium, or from the phases of LAST
// converged again (the equilibrium's stability test misses a split near the closing).
Triangle triangleAt(const fluid_systems::FluidSystem& s, Real t, Real p, const std::vector<Real>& z,
                    const Triangle* last) {
  const pr_reference::PengRobinson eos = equationAt(s, t, p);
  const std::size_t w = z.size() - 1;
  Triangle tr;
  const auto take = [&](const std::vector<Real>& beta, const std::vector<std::vector<Real>>& x) {
    if (beta.size() != 3) return false;
    std::size_t aq = 0;
    for (std::size_t k = 1; k < 3; ++k) {
      if (x[k][w] > x[aq][w]) aq = k;
    }
    std::vector<std::size_t> pair;
    for (std::size_t k = 0; k < 3; ++k) {
      if (k != aq) pair.push_back(k);
    }
    for (const Real b : beta) {
      if (!(b > 1e-9L)) return false;
    }
    if (apart(x[pair[0]], x[pair[1]]) < 1e-4L) return false;
    Real z0 = 0.0L, z1 = 0.0L;
    eos.lnPhi(x[pair[0]], &z0);
    eos.lnPhi(x[pair[1]], &z1);
    tr.a = x[pair[z0 >= z1 ? 0 : 1]];
    tr.b = x[pair[z0 >= z1 ? 1 : 0]];
    tr.aq = x[aq];
    tr.ok = true;
    return true;
  };
  const pr_reference::Phases e = pr_reference::equilibrium(eos, z);
  if (take(e.beta, e.x)) return tr;
  if (last == nullptr || !last->ok) return tr;
  // From the last triangle's phases, the amounts that hold Z on the triangle (least squares).
  pr_reference::Phases start;
  start.x = {last->a, last->b, last->aq};
  start.beta = {1.0L / 3, 1.0L / 3, 1.0L / 3};
  // Amounts: solve min |sum beta_k x_k - z| by normal equations.
  std::vector<std::vector<Real>> m(3, std::vector<Real>(3, 0.0L));
  std::vector<Real> r(3, 0.0L);
  for (std::size_t k = 0; k < 3; ++k) {
    for (std::size_t j = 0; j < 3; ++j) {
      for (std::size_t i = 0; i < z.size(); ++i) m[k][j] += start.x[k][i] * start.x[j][i];
    }
    for (std::size_t i = 0; i < z.size(); ++i) r[k] += start.x[k][i] * z[i];
  }
  if (!exact_split::solve(m, r)) return tr;
  for (const Real b : r) {
    if (!(b > 0.0L)) return tr;
  }
  start.beta = r;
  const exact_split::Split x = exact_split::exactSplit(eos, z, start);
  if (x.beta.empty() || x.residual > 1e-12L) return tr;
  // Below the feed as one phase.
  std::vector<Real> n(z.size());
  Real g = 0.0L;
  for (std::size_t k = 0; k < 3; ++k) {
    for (std::size_t i = 0; i < z.size(); ++i) n[i] = x.beta[k] * x.x[k][i];
    g += eos.gibbs(n);
  }
  if (!(g < eos.gibbs(z) - 1e-14L)) return tr;
  take(x.beta, x.x);
  return tr;
}

std::vector<Real> mix(const std::vector<Real>& u, const std::vector<Real>& v, Real s) {
  std::vector<Real> r(u.size());
  for (std::size_t i = 0; i < u.size(); ++i) r[i] = u[i] + s * (v[i] - u[i]);
  return r;
}

// A state of the scan.
struct ScanState {
  double t, p, below;  // below: fraction of the closing pressure below it (negative: above)
  double along, water;
  std::vector<double> z;
  std::vector<Real> pairA, pairB;  // the equation's pair (empty above the closing)
  std::vector<Real> topA, topB;    // the last pair below the closing
};

// The closing of S's pair at T from the feed START at P0, and the scan's states there.
std::vector<ScanState> statesAt(const fluid_systems::FluidSystem& s, double t, double p0,
                                const std::vector<double>& start, const std::vector<double>& below,
                                const std::vector<double>& along, const std::vector<double>& waters,
                                double& closing) {
  std::vector<Real> z(start.begin(), start.end());
  Triangle tr = triangleAt(s, t, p0, z, nullptr);
  std::vector<ScanState> out;
  if (!tr.ok) return out;
  const auto midFeed = [&](const Triangle& x, Real water) {
    std::vector<Real> m = mix(x.a, x.b, 0.5L);
    return mix(m, x.aq, water);
  };
  z = midFeed(tr, 0.05L);
  double lo = p0, hi = 2.0 * p0;
  for (int it = 0; it < 60 && hi - lo > 1e-7 * hi; ++it) {
    const double p = 0.5 * (lo + hi);
    const Triangle next = triangleAt(s, t, p, z, &tr);
    if (!next.ok) {
      hi = p;
    } else {
      lo = p;
      tr = next;
      z = midFeed(tr, 0.05L);
    }
  }
  closing = lo;
  const Triangle top = tr;
  for (const double f : below) {
    const double p = lo * (1.0 - f);
    if (f < 0.0) {
      for (const double w : waters) {
        const std::vector<Real> zz = midFeed(top, static_cast<Real>(w));
        out.push_back({t, p, f, 0.5, w, {zz.begin(), zz.end()}, {}, {}, top.a, top.b});
      }
      continue;
    }
    const Triangle at = triangleAt(s, t, p, midFeed(top, 0.05L), &top);
    if (!at.ok) {
      std::printf("no triangle at %.4f K %.4f kPa\n", t, p);
      continue;
    }
    for (const double a : along) {
      for (const double w : waters) {
        const std::vector<Real> zz = mix(mix(at.a, at.b, static_cast<Real>(a)), at.aq, w);
        out.push_back({t, p, f, a, w, {zz.begin(), zz.end()}, at.a, at.b, top.a, top.b});
      }
    }
  }
  return out;
}

// The model's split of the dry feed ZD at T, P with the vapour's water YW and the liquid's XW:
// Newton from the vapour VW and liquid LW compositions. BETA the vapour's dry share; false where
// it does not converge to two distinct phases inside (0, 1).
struct ModelSplit {
  bool two = false;
  Real beta = 0.0L, gain = 0.0L, residual = 0.0L, distinct = 0.0L;
  std::vector<Real> v, l;
};

std::vector<Real> normalised(std::vector<Real> v) {
  Real s = 0.0L;
  for (const Real e : v) s += e;
  for (Real& e : v) e /= s;
  return v;
}

ModelSplit modelSplit(const free_water_model::FreeWaterModel& model, const std::vector<Real>& zd,
                      const std::vector<Real>& vw, const std::vector<Real>& lw, Real beta0) {
  const std::size_t n = zd.size();
  std::vector<Real> u(n);
  // The vapour's amounts at the K-values of the start's phases: beta K z / (1 + beta (K - 1)).
  for (std::size_t i = 0; i < n; ++i) {
    const Real k = vw[i] / lw[i];
    u[i] = beta0 * k * zd[i] / (1.0L + beta0 * (k - 1.0L));
  }
  const auto residual = [&](const std::vector<Real>& uu) {
    std::vector<Real> l(n);
    for (std::size_t i = 0; i < n; ++i) {
      l[i] = zd[i] - uu[i];
      if (!(uu[i] > 0.0L) || !(l[i] > 0.0L)) return std::vector<Real>{};
    }
    const std::vector<Real> fv = model.lnF(normalised(uu), free_water_model::kVapour);
    const std::vector<Real> fl = model.lnF(normalised(l), free_water_model::kLiquid);
    if (fv.empty() || fl.empty()) return std::vector<Real>{};
    std::vector<Real> r(n);
    for (std::size_t i = 0; i < n; ++i) r[i] = fv[i] - fl[i];
    return r;
  };
  ModelSplit out;
  std::vector<Real> f = residual(u);
  for (int step = 0; step < 60 && !f.empty() && exact_split::largest(f) > 1e-15L; ++step) {
    std::vector<std::vector<Real>> jac(n, std::vector<Real>(n));
    for (std::size_t c = 0; c < n; ++c) {
      const Real h = 1e-7L * std::min(u[c], zd[c] - u[c]);
      std::vector<Real> up(u), down(u);
      up[c] += h;
      down[c] -= h;
      const std::vector<Real> fu = residual(up), fd = residual(down);
      if (fu.empty() || fd.empty()) return out;
      for (std::size_t r = 0; r < n; ++r) jac[r][c] = (fu[r] - fd[r]) / (2.0L * h);
    }
    std::vector<Real> d(f);
    if (!exact_split::solve(jac, d)) return out;
    Real scale = 1.0L;
    std::vector<Real> next, fn;
    for (int halving = 0; halving < 40; ++halving, scale /= 2.0L) {
      next = u;
      for (std::size_t c = 0; c < n; ++c) next[c] -= scale * d[c];
      fn = residual(next);
      if (!fn.empty() && exact_split::largest(fn) < exact_split::largest(f)) break;
    }
    if (fn.empty()) return out;
    u = next;
    f = fn;
  }
  if (f.empty()) return out;
  out.residual = exact_split::largest(f);
  Real b = 0.0L;
  for (const Real e : u) b += e;
  std::vector<Real> l(n);
  for (std::size_t i = 0; i < n; ++i) l[i] = zd[i] - u[i];
  out.beta = b;
  out.v = normalised(u);
  out.l = normalised(l);
  out.distinct = apart(out.v, out.l);
  const Real gSplit = b * model.g(out.v, free_water_model::kVapour) +
                      (1.0L - b) * model.g(out.l, free_water_model::kLiquid);
  const Real gOne =
      std::min(model.g(zd, free_water_model::kVapour), model.g(zd, free_water_model::kLiquid));
  out.gain = gOne - gSplit;
  out.two = out.residual < 1e-12L && out.distinct > 1e-6L && b > 0.0L && b < 1.0L;
  return out;
}

std::vector<Real> dryOf(const std::vector<Real>& v) {
  return normalised(std::vector<Real>(v.begin(), v.end() - 1));
}

// The scan (VENDRAKOL_FW_CLOSING_ONLY limits it to the systems whose name holds it).
void scanPairs() {
  testing_support::StopThrows stop;
  const char* report = std::getenv("VENDRAKOL_FW_CLOSING_SCAN");
  FILE* out = report != nullptr ? std::fopen(report, "w") : stdout;
  ASSERT_NE(out, nullptr);
  struct Start {
    const fluid_systems::FluidSystem* s;
    double t, p0;
    std::vector<double> z;
  };
  const std::vector<double> sour{0.6269, 0.03968, 0.0428, 0.03138, 0.1002, 0.1591};
  const std::vector<double> wet{0.0343016, 0.0588645, 0.690971,  0.0281281, 0.0440731,
                                0.020155,  0.0087374, 0.0390916, 0.0756782};
  std::vector<Start> starts;
  const char* only = std::getenv("VENDRAKOL_FW_CLOSING_ONLY");
  for (const double t : {225.0, 230.0, 234.737, 240.0}) {
    starts.push_back({&fluid_systems::sourGas(), t, t < 228.0 ? 6000.0 : 7000.0, sour});
  }
  for (const double t : {230.0, 240.3674855, 250.0}) {
    starts.push_back({&fluid_systems::wetGas(), t, t < 235.0 ? 12000.0 : 15000.0, wet});
  }
  const std::vector<double> below{0.0005, 0.001, 0.002, 0.005, -0.0005, -0.001, -0.002};
  const std::vector<double> along{0.003, 0.1, 0.5, 0.9, 0.997};
  const std::vector<double> waters{0.05, 0.3};
  for (const Start& st : starts) {
    if (only != nullptr && std::string(st.s->name).find(only) == std::string::npos) continue;
    double closing = 0.0;
    const std::vector<ScanState> states =
        statesAt(*st.s, st.t, st.p0, st.z, below, along, waters, closing);
    std::fprintf(out, "# %s at %.4f K: closing %.4f kPa, %zu states\n", st.s->name.c_str(), st.t,
                 closing, states.size());
    std::fflush(out);
    const std::size_t n = st.z.size() - 1;
    const free_water_model::DryHydrocarbons dry =
        free_water_model::dryHydrocarbons(st.s->components, st.s->kij, n);
    for (const exports_test::NamedRoute& r : exports_test::freeWaterNamedRoutes()) {
      testing_support::TempDir dir;
      fixtures::ProblemDescription d =
          exports_test::routedProblem("fwclose", st.s->components, st.s->kij, st.t, 7000.0, st.z,
                                      {false, r.switch41, r.switch45});
      exports_test::decantFreeWater(d, static_cast<std::int32_t>(st.z.size()));
      fixtures::buildProblem(dir.path(), d);
      ASSERT_EQ(exports_test::openThroughExport(dir, "fwclose"), 0);
      // The water's partial pressure and the liquid's water beside free water at T, from the
      // answers that hold them (the model's water words for an answer without the phase).
      double pw = 0.0, xwFree = 0.0;
      for (const ScanState& x : states) {
        const exports_test::VflashCall c = exports_test::vflash(1, x.t, x.p, x.z);
        if (c.ierr == 0 && c.fw > 0.0 && c.fv > 0.0) pw = c.y[n] * c.pOut / 1000.0;
        if (c.ierr == 0 && c.fw > 0.0 && c.fl > 0.0) xwFree = c.x[n];
        std::fprintf(
            out,
            "%-10s T %.4f P %.4f below %+.4f along %.3f water %.2f: status %d V %.6f L %.6f W %.6f",
            r.name, x.t, x.p, x.below, x.along, x.water, c.ierr, c.fv, c.fl, c.fw);
        // The model's split: the answer's water words where it has them, else none.
        const Real yw = c.ierr == 0 && c.fv > 0.0 ? c.y[n] : pw / x.p;
        const Real xw = c.ierr == 0 && c.fl > 0.0 ? c.x[n] : xwFree;
        const mixture_maps::MapState met = mixture_maps::vflashStateMet({x.t, x.p, x.z}, c);
        const free_water_model::FreeWaterModel model(dry, c.ierr == 0 ? met.t : x.t,
                                                     c.ierr == 0 ? met.p : x.p, yw, xw);
        std::vector<Real> zd(x.z.begin(), x.z.end());
        zd = dryOf(zd);
        ModelSplit m;
        struct Try {
          std::vector<Real> v, l;
          Real beta;
        };
        std::vector<Try> tries;
        if (c.ierr == 0 && c.fv > 0.0 && c.fl > 0.0) {
          const Real dryV = c.fv * (1.0L - c.y[n]), dryL = c.fl * (1.0L - c.x[n]);
          tries.push_back({dryOf(std::vector<Real>(c.y.begin(), c.y.begin() + n + 1)),
                           dryOf(std::vector<Real>(c.x.begin(), c.x.begin() + n + 1)),
                           dryV / (dryV + dryL)});
        }
        const std::vector<Real>& pa = x.pairA.empty() ? x.topA : x.pairA;
        const std::vector<Real>& pb = x.pairA.empty() ? x.topB : x.pairB;
        if (!pa.empty()) {
          tries.push_back({dryOf(pa), dryOf(pb), 1.0L - static_cast<Real>(x.along)});
          for (const Real b0 : {0.5L, 0.1L, 0.9L, 0.01L, 0.99L}) {
            tries.push_back({dryOf(pa), dryOf(pb), b0});
          }
        }
        for (const Try& tr : tries) {
          m = modelSplit(model, zd, tr.v, tr.l, tr.beta);
          if (m.two) break;
        }
        // The feed's own plane on the model: the least distance of either kind of trial from
        // the kind of lower Gibbs energy.
        const int own =
            model.g(zd, free_water_model::kVapour) < model.g(zd, free_water_model::kLiquid)
                ? free_water_model::kVapour
                : free_water_model::kLiquid;
        Real tpd = 0.0L, tpdV = 0.0L, tpdL = 0.0L;
        for (const int kind : {free_water_model::kVapour, free_water_model::kLiquid}) {
          phase_judge::TangentPlane plane(model.asKind(kind), zd, {zd}, model.asKind(own));
          tpd = std::min(tpd, plane.least().anywhere);
          // From a lone liquid: trials of either kind.
          phase_judge::TangentPlane fromLiquid(model.asKind(kind), zd, {zd},
                                               model.asKind(free_water_model::kLiquid));
          (kind == free_water_model::kVapour ? tpdV : tpdL) = fromLiquid.least().anywhere;
        }
        std::fprintf(out, " | liquid's plane: vapour %.3Le liquid %.3Le", tpdV, tpdL);
        std::fprintf(out, " | model %s beta %.6Lf gain %.3Le apart %.3Le tpd %.3Le",
                     m.two ? "two" : "one", m.beta, m.gain, m.distinct, tpd);
        if (m.two && c.ierr == 0 && c.fv > 0.0 && c.fl > 0.0) {
          const Real dryV = c.fv * (1.0L - c.y[n]);
          const Real dryL = c.fl * (1.0L - c.x[n]);
          std::fprintf(out, " answer beta %.6Lf", dryV / (dryV + dryL));
        }
        std::fprintf(out, " z");
        for (const double v : x.z) std::fprintf(out, " %.17g", v);
        std::fprintf(out, "\n");
        std::fflush(out);
      }
      PACLOS();
    }
  }
  if (out != stdout) std::fclose(out);
}

// One state with the flash's notes: VENDRAKOL_FW_STATE "system t p z..." (system sour or wet),
// VENDRAKOL_FW_ROUTE the index of the free-water route, VENDRAKOL_FW_DEBUG the debug level (the
// listing copied to /tmp/fw_listing.txt).
void oneState() {
  testing_support::StopThrows stop;
  const char* state = std::getenv("VENDRAKOL_FW_STATE");
  ASSERT_NE(state, nullptr);
  std::istringstream in(state);
  std::string name;
  double t = 0.0, p = 0.0;
  in >> name >> t >> p;
  std::vector<double> z;
  for (double v; in >> v;) z.push_back(v);
  const fluid_systems::FluidSystem& s =
      name == "sour" ? fluid_systems::sourGas() : fluid_systems::wetGas();
  ASSERT_EQ(z.size(), s.components.size());
  const char* route = std::getenv("VENDRAKOL_FW_ROUTE");
  const exports_test::NamedRoute& r =
      exports_test::freeWaterNamedRoutes()[route != nullptr ? std::atoi(route) : 0];
  testing_support::TempDir dir;
  fixtures::ProblemDescription d = exports_test::routedProblem("fwclose", s.components, s.kij, t, p,
                                                               z, {false, r.switch41, r.switch45});
  exports_test::decantFreeWater(d, static_cast<std::int32_t>(z.size()));
  const char* debug = std::getenv("VENDRAKOL_FW_DEBUG");
  if (debug != nullptr) d.gdp[100 + 2 - 1] = std::atoi(debug);
  fixtures::buildProblem(dir.path(), d);
  ASSERT_EQ(exports_test::openThroughExport(dir, "fwclose"), 0);
  const exports_test::VflashCall c = exports_test::vflash(1, t, p, z);
  std::printf("%s: status %d V %.9f L %.9f W %.9f\n", r.name, c.ierr, c.fv, c.fl, c.fw);
  for (std::size_t i = 0; i < z.size(); ++i) {
    std::printf("  %zu y %.9g x %.9g w %.9g\n", i, c.y[i], c.x[i], c.w[i]);
  }
  if (debug != nullptr) {
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      if (e.path().extension() != ".zqw") continue;
      std::filesystem::copy_file(e.path(), "/tmp/fw_listing.txt",
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
  PACLOS();
}

}  // namespace free_water_closing_scan_test

TEST(FreeWaterClosingScan, DISABLED_PairsNearTheirClosingOnTheFreeWaterRoutes) {
  free_water_closing_scan_test::scanPairs();
}

TEST(FreeWaterClosingScan, DISABLED_OneState) { free_water_closing_scan_test::oneState(); }

}  // namespace
