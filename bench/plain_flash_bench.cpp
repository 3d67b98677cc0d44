// The library's flashes beside a plain flash written here as the yardstick (PlainFlash): the
// Peng-Robinson ln(phi) written plainly, Wilson start, successive substitution with a bracketed
// Rachford-Rice, stopped when no K-value moves by 1e-3 of itself in a pass, as the library's
// two-phase flash stops. Six gases, each a problem of its own built by the fixture builder
// with a Peng-Robinson set: the 10-component natural gas of the example plant, the same without
// its water, methane / n-butane, a 5-component and a 20-component gas, and the plant's gas in
// a set that decants its water as free water through the default flash (the gas left is dry). Each gas is flashed
// warm (the same composition every call) and cold (64 compositions in turn). The yardstick's
// vapour fraction is checked against the library's flash of the same feed (counter beta_diff).
//
// Names: "<what>/<gas>/<warm|cold>", what one of PlainFlash, UFLSH1 (the flash step of a type-1
// call alone), VFLASH1, VFLASH3 and VPROPS (the phase properties of the vapour and of the
// liquid in turn, one call an iteration). Compare within one run: the ratios are what counts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "api/flash/composition_flash.hpp"
#include "api/flash/phase_properties_call.hpp"
#include "api/flash/stream_vector.hpp"
#include "bench_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "flash/flash.hpp"
#include "methods/methods.hpp"
#include "services/services.hpp"

namespace {

constexpr double kR = 8.314471;
constexpr int kColdCompositions = 64;
constexpr double kKChange = 1e-3;   // the library's K-value tolerance of its two-phase flash
constexpr double kClosure = 1e-10;  // Rachford-Rice residual

// A heavy cut of the 20-component gas: made-up but typical constants of a C11 to C16
// fraction, continuing the n-alkanes (Tc K, Pc kPa, acentric factor).
struct Cut {
  const char* name;
  double tc, pc, omega, mw;
};
constexpr Cut kCuts[] = {
    {"CUT-11", 639.0, 1980.0, 0.535, 156.3}, {"CUT-12", 658.0, 1820.0, 0.576, 170.3},
    {"CUT-13", 675.0, 1680.0, 0.618, 184.4}, {"CUT-14", 693.0, 1570.0, 0.644, 198.4},
    {"CUT-15", 708.0, 1480.0, 0.685, 212.4}, {"CUT-16", 723.0, 1400.0, 0.718, 226.4}};

struct Gas {
  std::string label;
  std::vector<std::string> names;
  std::vector<double> z;
  double t, p;          // K, kPa
  bool decant = false;  // the set decants free water of the last component
};

std::vector<Gas> gases() {
  const std::vector<std::string> plant = {
      "NITROGEN", "CARBON DIOXIDE", "HYDROGEN SULFIDE", "METHANE",  "ETHANE",
      "PROPANE",  "N-BUTANE",       "N-PENTANE",        "N-HEXANE", "WATER"};
  const std::vector<double> feed = {0.010, 0.020, 0.005, 0.800, 0.080,
                                    0.040, 0.020, 0.010, 0.005, 0.010};
  std::vector<double> dry = feed;
  dry.back() = 0.0;
  std::vector<std::string> twenty = {
      "NITROGEN",  "CARBON DIOXIDE", "HYDROGEN SULFIDE", "METHANE",   "ETHANE",
      "PROPANE",   "N-BUTANE",       "ISOPENTANE",       "N-PENTANE", "N-HEXANE",
      "N-HEPTANE", "N-OCTANE",       "N-NONANE",         "N-DECANE"};
  for (const Cut& c : kCuts) twenty.push_back(c.name);
  const std::vector<double> z20 = {0.010, 0.015, 0.005, 0.740, 0.080, 0.045, 0.025,
                                   0.012, 0.012, 0.012, 0.010, 0.008, 0.006, 0.005,
                                   0.004, 0.003, 0.003, 0.002, 0.002, 0.002};
  return {
      {"gas10", plant, feed, 233.15, 5000.0},
      {"dry10", plant, dry, 233.15, 5000.0},
      {"c1c4", {"METHANE", "N-BUTANE"}, {0.6, 0.4}, 300.0, 5000.0},
      {"gas5",
       {"NITROGEN", "METHANE", "ETHANE", "PROPANE", "N-BUTANE"},
       {0.02, 0.70, 0.10, 0.10, 0.08},
       233.15,
       4000.0},
      {"gas20", twenty, z20, 260.0, 6000.0},
      {"decanted10", plant, feed, 233.15, 5000.0, true},
  };
}

std::vector<fixtures::ComponentSpec> componentsOf(const Gas& g) {
  std::vector<fixtures::ComponentSpec> c;
  for (const std::string& name : g.names) {
    const Cut* cut = std::find_if(std::begin(kCuts), std::end(kCuts),
                                  [&](const Cut& k) { return name == k.name; });
    if (cut == std::end(kCuts)) {
      c.push_back(fixtures::publishedComponent(name));
      continue;
    }
    // A cut takes n-decane's entry and its own critical constants.
    fixtures::ComponentSpec s = fixtures::publishedComponent("N-DECANE");
    s.name = cut->name;
    s.libraryNumber = 100 + static_cast<std::int32_t>(cut - std::begin(kCuts));
    s.criticalTemperature = cut->tc;
    s.criticalPressure = cut->pc;
    s.acentricFactor = cut->omega;
    s.molecularWeight = cut->mw;
    c.push_back(s);
  }
  return c;
}

fixtures::ProblemDescription problemOf(const Gas& g) {
  fixtures::ProblemDescription d;
  d.name = "plainflash";
  d.title = "PLAIN FLASH YARDSTICK";
  d.components = componentsOf(g);
  // The set as the example plant's Peng-Robinson set: Wilson start, the equation's entropies.
  fixtures::MethodSetSpec pr = fixtures::equationOfStateSet("PENG-ROB", 102);
  pr.options[0] = 2;
  pr.options[9] = pr.options[10] = 3;
  for (std::size_t slot = 12; slot <= 16; ++slot) pr.codes[slot - 1] = 2;
  if (g.decant) {
    pr.options[0] += 100000;  // decant free water of the component in header word 1
    pr.header[0] = static_cast<std::int32_t>(g.names.size());
    pr.header[4] = 0;
  }
  d.methodSets = {pr};
  // The fixture has ideal-gas heat capacities up to n-hexane: isopentane takes n-pentane's,
  // the heavier components n-hexane's (the enthalpies only set the type-3 flash's target).
  std::vector<fixtures::ComponentSpec> heat = d.components;
  for (fixtures::ComponentSpec& c : heat) {
    if (c.name == "ISOPENTANE") c.name = "N-PENTANE";
    if (c.molecularWeight > 90.0 && c.name != "WATER") c.name = "N-HEXANE";
  }
  d.correlationSets = {fixtures::idealGasEnthalpySet(heat)};
  fixtures::StreamSpec feed;
  feed.name = "FEED";
  feed.temperature = g.t;
  feed.pressure = g.p;
  feed.rate = 1.0;
  feed.composition = g.z;
  d.streams = {feed};
  return d;
}

// The yardstick's Peng-Robinson (1976) ln(phi), written directly, as PlainPengRobinson of the
// fugacity benchmark: the quadratic mixing rule (no pair coefficients, as the set has none),
// the Cardano root (largest for the vapour, smallest above B for the liquid), the pure a_i and
// b_i at T formed once.
struct PlainPengRobinson {
  std::vector<double> sqrta, b, sum;
  PlainPengRobinson(const std::vector<fixtures::ComponentSpec>& comps, double t) {
    for (const fixtures::ComponentSpec& c : comps) {
      const double w = c.acentricFactor;
      // The 1978 form of m above an acentric factor of 0.491.
      const double m = w > 0.491 ? 0.379642 + 1.48503 * w - 0.164423 * w * w + 0.016666 * w * w * w
                                 : 0.37464 + 1.54226 * w - 0.26992 * w * w;
      const double alpha = 1.0 + m * (1.0 - std::sqrt(t / c.criticalTemperature));
      const double ac =
          0.45723553 * kR * kR * c.criticalTemperature * c.criticalTemperature / c.criticalPressure;
      sqrta.push_back(std::sqrt(ac) * alpha);
      b.push_back(0.07779607 * kR * c.criticalTemperature / c.criticalPressure);
    }
    sum.resize(comps.size());
  }

  void lnphi(const std::vector<double>& y, double t, double p, bool vapour,
             std::vector<double>& out) {
    const std::size_t n = y.size();
    double s = 0.0, bm = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
      s += y[j] * sqrta[j];
      bm += y[j] * b[j];
    }
    double am = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      sum[i] = sqrta[i] * s;
      am += y[i] * sum[i];
    }
    const double rt = kR * t;
    const double a = am * p / (rt * rt), bb = bm * p / rt;
    const double c2 = -(1.0 - bb), c1 = a - 3.0 * bb * bb - 2.0 * bb;
    const double c0 = -(a * bb - bb * bb - bb * bb * bb);
    const double q = (3.0 * c1 - c2 * c2) / 9.0;
    const double r = (9.0 * c2 * c1 - 27.0 * c0 - 2.0 * c2 * c2 * c2) / 54.0;
    const double d = q * q * q + r * r;
    double z = 0.0;
    if (d >= 0.0) {
      const double sd = std::sqrt(d);
      z = std::cbrt(r + sd) + std::cbrt(r - sd) - c2 / 3.0;
    } else {
      const double theta = std::acos(r / std::sqrt(-q * q * q));
      const double amp = 2.0 * std::sqrt(-q);
      z = amp * std::cos(theta / 3.0) - c2 / 3.0;
      if (!vapour) {
        for (const double k : {1.0, 2.0}) {
          const double root = amp * std::cos((theta + 2.0 * k * std::numbers::pi) / 3.0) - c2 / 3.0;
          if (root > bb && root < z) z = root;
        }
      }
    }
    const double s2 = std::numbers::sqrt2;
    const double l = std::log((z + (1.0 + s2) * bb) / (z + (1.0 - s2) * bb));
    const double lnzb = std::log(z - bb);
    const double f = a / (2.0 * s2 * bb);
    for (std::size_t i = 0; i < n; ++i) {
      const double bi = b[i] / bm;
      out[i] = bi * (z - 1.0) - lnzb - f * (2.0 * sum[i] / am - bi) * l;
    }
  }
};

// The plain flash: Wilson K, then passes of Rachford-Rice (Newton kept inside its bracket,
// bisection when a step leaves it) and new K from the two ln(phi) vectors, until no K moves
// by kKChange of itself. Returns the vapour fraction (0 or 1 for a single phase); PASSES the
// K-value evaluations (two ln(phi) vectors each).
struct PlainFlash {
  std::vector<fixtures::ComponentSpec> comps;
  PlainPengRobinson pr;
  std::vector<double> k, x, y, lv, ll;
  double t, p;
  PlainFlash(const std::vector<fixtures::ComponentSpec>& c, double tk, double pk)
      : comps(c),
        pr(c, tk),
        k(c.size()),
        x(c.size()),
        y(c.size()),
        lv(c.size()),
        ll(c.size()),
        t(tk),
        p(pk) {}

  double rachfordRice(const std::vector<double>& z) {
    const std::size_t n = z.size();
    double kmin = 1e300, kmax = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      if (z[i] <= 0.0) continue;
      kmin = std::min(kmin, k[i]);
      kmax = std::max(kmax, k[i]);
    }
    const auto g = [&](double beta, double& dg) {
      double v = 0.0;
      dg = 0.0;
      for (std::size_t i = 0; i < n; ++i) {
        const double e = k[i] - 1.0, d = 1.0 + beta * e;
        v += z[i] * e / d;
        dg -= z[i] * e * e / (d * d);
      }
      return v;
    };
    double dg = 0.0;
    if (g(0.0, dg) <= 0.0) return 0.0;
    if (g(1.0, dg) >= 0.0) return 1.0;
    double lo = std::max(0.0, 1.0 / (1.0 - kmax)), hi = std::min(1.0, 1.0 / (1.0 - kmin));
    double beta = 0.5 * (lo + hi);
    for (int it = 0; it < 100; ++it) {
      const double v = g(beta, dg);
      if (std::abs(v) <= kClosure) break;
      if (v > 0.0) {
        lo = beta;
      } else {
        hi = beta;
      }
      double next = beta - v / dg;
      if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
      beta = next;
    }
    return beta;
  }

  double flash(const std::vector<double>& z, int& passes) {
    const std::size_t n = z.size();
    for (std::size_t i = 0; i < n; ++i) {
      const fixtures::ComponentSpec& c = comps[i];
      k[i] = c.criticalPressure / p *
             std::exp(5.373 * (1.0 + c.acentricFactor) * (1.0 - c.criticalTemperature / t));
    }
    double beta = 0.0;
    passes = 0;
    for (int pass = 0; pass < 200; ++pass) {
      beta = rachfordRice(z);
      if (beta <= 0.0 || beta >= 1.0) return beta;
      double sx = 0.0, sy = 0.0;
      for (std::size_t i = 0; i < n; ++i) {
        x[i] = z[i] / (1.0 + beta * (k[i] - 1.0));
        y[i] = k[i] * x[i];
        sx += x[i];
        sy += y[i];
      }
      for (std::size_t i = 0; i < n; ++i) {
        x[i] /= sx;
        y[i] /= sy;
      }
      pr.lnphi(x, t, p, false, ll);
      pr.lnphi(y, t, p, true, lv);
      ++passes;
      double change = 0.0;
      for (std::size_t i = 0; i < n; ++i) {
        const double next = std::exp(ll[i] - lv[i]);
        if (z[i] >= 1e-4) change = std::max(change, std::abs(next - k[i]) / next);
        k[i] = next;
      }
      if (change < kKChange) break;
    }
    return rachfordRice(z);
  }
};

// The gas whose problem is open, opened afresh when another gas's benchmark starts.
struct Open {
  int gas = -1;
  bench::ScratchDirectory* dir = nullptr;
};
Open open;

void openGas(int index, const Gas& g) {
  if (open.gas == index) return;
  if (open.gas >= 0) {
    methods::PAEND();
    delete open.dir;
  }
  open.dir = new bench::ScratchDirectory;
  const fixtures::ProblemDescription d = problemOf(g);
  fixtures::buildProblem(open.dir->path(), d);
  std::int32_t iout = 0;
  methods::PAINIT((open.dir->path() / d.name).string(), open.dir->path().string(), iout, 0);
  open.gas = index;
}

// Compositions near the gas's feed, each a little richer in one of its heavier components.
std::vector<std::vector<double>> coldCompositions(const Gas& g) {
  std::vector<std::vector<double>> cold;
  const std::size_t n = g.z.size();
  const std::size_t first = n > 4 ? n / 2 : n - 1;
  for (int c = 0; c < kColdCompositions; ++c) {
    std::vector<double> z = g.z;
    const std::size_t i = first + static_cast<std::size_t>(c) % (n - first);
    z[i] = z[i] * (1.0 + 0.01 * (1 + c / 5)) + 1e-4;
    double s = 0.0;
    for (double v : z) s += v;
    for (double& v : z) v /= s;
    cold.push_back(z);
  }
  return cold;
}

// The library's vapour fraction of Z (a type-1 VFLASH), -1 when it fails; of the gas without
// its free water when the set decants it.
double libraryVapourFraction(const Gas& g, std::vector<double> z) {
  const std::size_t n = z.size();
  std::vector<double> y(n), x(n), w(n);
  api_flash::FlashResults out;
  out.compV = y;
  out.compL = x;
  out.compW = w;
  api_flash::FlashRequest in;
  in.tempin = g.t;
  in.presin = g.p * 1000.0;
  in.iftype = 1;
  in.ncomp = static_cast<std::int32_t>(n);
  std::int32_t ierr = 0;
  api_flash::VFLASH(0, "FEED", in, z, out, ierr);
  if (ierr != 0) return -1.0;
  return g.decant ? out.fracv / (out.fracv + out.fracl) : out.fracv;
}

void plainFlash(benchmark::State& state, int index, bool cold) {
  const Gas g = gases()[static_cast<std::size_t>(index)];
  openGas(index, g);
  const std::vector<std::vector<double>> zs =
      cold ? coldCompositions(g) : std::vector<std::vector<double>>{g.z};
  PlainFlash f(componentsOf(g), g.t, g.p);
  // The yardstick knows no free water: it flashes the gas the decant leaves.
  std::vector<std::vector<double>> dry = zs;
  if (g.decant) {
    for (std::vector<double>& z : dry) z.back() = 0.0;
  }
  std::size_t next = 0;
  std::int64_t passes = 0;
  for (auto _ : state) {
    int n = 0;
    benchmark::DoNotOptimize(f.flash(dry[next++ % dry.size()], n));
    passes += n;
  }
  state.counters["lnphi_pairs_per_flash"] =
      static_cast<double>(passes) / static_cast<double>(state.iterations());
  // The yardstick against the library on the first composition.
  int n = 0;
  const double beta = f.flash(dry[0], n);
  const double library = libraryVapourFraction(g, zs[0]);
  state.counters["beta"] = beta;
  state.counters["beta_diff"] = beta - library;
}

std::vector<float> feedVector(const Gas& g, const std::vector<double>& z) {
  namespace sv = api_flash::strvec;
  std::vector<float> feed(sv::kHeaderWords + z.size(), 0.0F);
  feed[sv::kRate - 1] = 1.0F;
  feed[sv::kTemperature - 1] = static_cast<float>(
      services::UOMCNV(g.t, sv::kTemperatureClass, sv::kInternalSet, sv::kVectorSet));
  feed[sv::kPressure - 1] = static_cast<float>(
      services::UOMCNV(g.p, sv::kPressureClass, sv::kInternalSet, sv::kVectorSet));
  for (std::size_t i = 0; i < z.size(); ++i) {
    feed[sv::kHeaderWords + i] = static_cast<float>(z[i]);
  }
  return feed;
}

void flashStep(benchmark::State& state, int index, bool cold) {
  const Gas g = gases()[static_cast<std::size_t>(index)];
  openGas(index, g);
  const std::vector<std::vector<double>> zs =
      cold ? coldCompositions(g) : std::vector<std::vector<double>>{g.z};
  std::vector<std::vector<float>> feeds;
  for (const std::vector<double>& z : zs) feeds.push_back(feedVector(g, z));
  const std::size_t words = feeds[0].size();
  std::vector<float> vap(words), liq(words), wat(words), k(g.z.size());
  std::int32_t ierr = 0, failures = 0;
  const std::int64_t calls = flash::kvalueCalls();
  std::size_t next = 0;
  for (auto _ : state) {
    api_flash::UFLSH(feeds[next++ % feeds.size()], vap, liq, wat, k, 1, ierr);
    if (ierr != 0) ++failures;
    benchmark::DoNotOptimize(vap.data());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["KCALC_per_flash"] = static_cast<double>(flash::kvalueCalls() - calls) / n;
  state.counters["failures"] = failures;
}

void compositionFlash(benchmark::State& state, int index, std::int32_t type, bool cold) {
  const Gas g = gases()[static_cast<std::size_t>(index)];
  openGas(index, g);
  const std::vector<std::vector<double>> zs =
      cold ? coldCompositions(g) : std::vector<std::vector<double>>{g.z};
  const std::size_t n = g.z.size();
  std::vector<double> z = g.z, y(n), x(n), w(n);
  api_flash::FlashResults out;
  out.compV = y;
  out.compL = x;
  out.compW = w;
  api_flash::FlashRequest in;
  in.tempin = g.t;
  in.presin = g.p * 1000.0;
  in.iftype = 1;
  in.ncomp = static_cast<std::int32_t>(n);
  std::int32_t ierr = 0;
  // Type 3 takes the enthalpy of the type-1 state.
  std::vector<double> hs;
  for (const std::vector<double>& c : zs) {
    z = c;
    api_flash::VFLASH(0, "FEED", in, z, out, ierr);
    hs.push_back(out.fracv * out.enthv + out.fracl * out.enthl + out.fracw * out.enthw);
  }
  in.iftype = type;
  std::int32_t failures = 0;
  const std::int64_t calls = flash::kvalueCalls();
  std::size_t next = 0;
  for (auto _ : state) {
    const std::size_t c = next++ % zs.size();
    std::copy(zs[c].begin(), zs[c].end(), z.begin());
    in.enthin = hs[c];
    api_flash::VFLASH(0, "FEED", in, z, out, ierr);
    if (ierr != 0) ++failures;
    benchmark::DoNotOptimize(out.tempot);
  }
  state.counters["KCALC_per_flash"] =
      static_cast<double>(flash::kvalueCalls() - calls) / static_cast<double>(state.iterations());
  state.counters["failures"] = failures;
  state.counters["fracv"] = out.fracv;
}

// VPROPS of the vapour and of the liquid in turn at the gas's state: each call flashes the
// composition at T and P and evaluates the phase there.
void phaseProperties(benchmark::State& state, int index, bool cold) {
  const Gas g = gases()[static_cast<std::size_t>(index)];
  openGas(index, g);
  const std::vector<std::vector<double>> zs =
      cold ? coldCompositions(g) : std::vector<std::vector<double>>{g.z};
  const auto n = static_cast<std::int32_t>(g.z.size());
  std::vector<double> z = g.z, props(9);
  std::int32_t ierr = 0, failures = 0;
  const std::int64_t calls = flash::kvalueCalls();
  std::size_t next = 0;
  for (auto _ : state) {
    const std::size_t c = next++;
    const std::vector<double>& feed = zs[(c / 2) % zs.size()];
    std::copy(feed.begin(), feed.end(), z.begin());
    const std::int32_t phase = c % 2 == 0 ? 1 : 2;
    api_flash::VPROPS(0, "FEED", g.t, g.p * 1000.0, z, phase, n, 9, props, ierr);
    if (ierr != 0) ++failures;
    benchmark::DoNotOptimize(props.data());
  }
  state.counters["KCALC_per_call"] =
      static_cast<double>(flash::kvalueCalls() - calls) / static_cast<double>(state.iterations());
  state.counters["failures"] = failures;
}

// Registered by name, gas by gas so that each gas's problem opens once per run.
[[maybe_unused]] const bool registered = [] {
  const std::vector<Gas> all = gases();
  // VK_BENCH_ITERATIONS fixes the iterations of every row, so that two runs of a profiler
  // that counts instructions differ by a known number of calls.
  const char* fixed = std::getenv("VK_BENCH_ITERATIONS");
  const auto iterations = [fixed](benchmark::internal::Benchmark* b) {
    if (fixed != nullptr) b->Iterations(std::atoll(fixed));
  };
  for (int i = 0; i < static_cast<int>(all.size()); ++i) {
    for (const bool cold : {false, true}) {
      const std::string tail =
          "/" + all[static_cast<std::size_t>(i)].label + (cold ? "/cold" : "/warm");
      iterations(
          benchmark::RegisterBenchmark(("PlainFlash" + tail).c_str(),
                                       [i, cold](benchmark::State& s) { plainFlash(s, i, cold); }));
      iterations(benchmark::RegisterBenchmark(
          ("UFLSH1" + tail).c_str(), [i, cold](benchmark::State& s) { flashStep(s, i, cold); }));
      iterations(benchmark::RegisterBenchmark(
          ("VFLASH1" + tail).c_str(),
          [i, cold](benchmark::State& s) { compositionFlash(s, i, 1, cold); }));
      iterations(benchmark::RegisterBenchmark(
          ("VFLASH3" + tail).c_str(),
          [i, cold](benchmark::State& s) { compositionFlash(s, i, 3, cold); }));
      iterations(benchmark::RegisterBenchmark(
          ("VPROPS" + tail).c_str(),
          [i, cold](benchmark::State& s) { phaseProperties(s, i, cold); }));
    }
  }
  return true;
}();

}  // namespace
