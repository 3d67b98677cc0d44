// The host's flash of a composition (VFLASH, type 1) on the feeds of the three-phase benchmark,
// with the route chosen by the problem's switch 41 as a host's problem chooses it: each row
// builds and opens a problem of its own (a Peng-Robinson set that names the same equation for
// its liquid-liquid K-values, one stream FEED at the state) and repeats the same call, so that
// the flash starts where a host's call starts, from the stream's method set and fresh estimates.
//
//   vlle    methane / n-decane / water 0.3 / 0.3 / 0.4 (pair coefficients 0, 0.5, 0.5) at
//           350 K and 5000 kPa: vapour, a hydrocarbon liquid and a water-rich liquid
//   ch4h2s  methane / hydrogen sulphide 0.5 / 0.5 (k = 0.083) at 190 K and 4053 kPa: two liquids
//   injection  the carbon dioxide-rich injection gas of the tests' fluid systems near a critical
//           point of its vapour and oil, at 620.251028 K and 10,943.037 kPa: a vapour of 0.917
//           beside an oil; on switch 41 = 2 and 1000 and on the Gibbs flash (switch 45 = 1),
//           the cost of a checked route against the Gibbs flash's
//   oil50, oil100  a reservoir oil with water in 50 and 100 components (below): three phases,
//           vapour, oil and water, at 360 K and 8000 kPa (`_vlle`), and the oil beside water
//           above its bubble point at 360 K and 40,000 kPa (`_llw`), on switch 41 = 2 with the
//           liquid-liquid set; the same oil without water (`_vl`: a vapour and a liquid, `_l`:
//           one liquid) on that set and on the set without liquid-liquid K-values (`plain`),
//           whose route is the substitution and Newton flashes of a vapour and one liquid
//
// Each row reports the statuses other than 0 it met (`failures`, the last of them `status`) and
// the phase fractions of the last answer, so that a row that times a refusal shows it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "api/flash/composition_flash.hpp"
#include "bench_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "methods/methods.hpp"
#include "storage/storage.hpp"
#include "support/fluid_systems.hpp"

namespace {

struct HostCase {
  const char* name;
  std::vector<fixtures::ComponentSpec> components;
  std::vector<double> kij;
  std::vector<double> feed;
  double t;  // K
  double p;  // kPa
};

std::vector<fixtures::ComponentSpec> published(std::initializer_list<const char*> names) {
  std::vector<fixtures::ComponentSpec> out;
  for (const char* n : names) out.push_back(fixtures::publishedComponent(n));
  return out;
}

const HostCase kThreePhases{"vlle",
                            published({"METHANE", "N-DECANE", "WATER"}),
                            {0.0, 0.5, 0.5},
                            {0.3, 0.3, 0.4},
                            350.0,
                            5000.0};
const HostCase kTwoLiquids{
    "ch4h2s", published({"METHANE", "HYDROGEN SULFIDE"}), {0.083}, {0.5, 0.5}, 190.0, 4053.0};
const HostCase kInjectionGas{"injection",
                             fluid_systems::injectionGas().components,
                             fluid_systems::injectionGas().kij,
                             {0.278151, 0.176777, 0.071577, 0.272487, 0.088044, 0.112965},
                             620.251028,
                             10943.037};

// A reservoir oil with water in N components (N > 14): nitrogen, carbon dioxide, methane to
// n-decane with isopentane, water, and N - 14 cuts of the heavy end from carbon number 11 to 46
// (evenly spaced, fluid_systems::heavyCut). The feed: water
// 0.15, the light ends of a volatile oil, and 0.12 of heavy end falling as exp(-0.12 (C - 11))
// over the cuts. Pair coefficients: water with carbon dioxide 0.2 and every other component
// 0.5; carbon dioxide with each hydrocarbon 0.12; nitrogen with each hydrocarbon 0.02; methane
// with the components of seven carbons or more 0.04; the others 0.
// Without WATER the feed holds none of it (the rest as they were, normalised).
HostCase reservoirOil(const char* name, std::size_t n, double t, double p, bool water = true) {
  HostCase c{name, {}, {}, {}, t, p};
  const std::vector<std::pair<const char*, double>> light{
      {"NITROGEN", 0.005}, {"CARBON DIOXIDE", 0.02}, {"METHANE", 0.33},     {"ETHANE", 0.06},
      {"PROPANE", 0.045},  {"N-BUTANE", 0.03},       {"ISOPENTANE", 0.012}, {"N-PENTANE", 0.014},
      {"N-HEXANE", 0.018}, {"N-HEPTANE", 0.022},     {"N-OCTANE", 0.022},   {"N-NONANE", 0.018},
      {"N-DECANE", 0.024}};
  std::vector<double> carbons{0.0, 0.0, 1, 2, 3, 4, 5, 5, 6, 7, 8, 9, 10};
  for (const auto& [component, share] : light) {
    c.components.push_back(fixtures::publishedComponent(component));
    c.feed.push_back(share);
  }
  const std::size_t cuts = n - light.size() - 1;
  std::vector<double> heavy;
  double heavySum = 0.0;
  for (std::size_t k = 0; k < cuts; ++k) {
    const double cn = 11.0 + 35.0 * static_cast<double>(k) / static_cast<double>(cuts - 1);
    c.components.push_back(fluid_systems::heavyCut(cn, k));
    carbons.push_back(cn);
    heavy.push_back(std::exp(-0.12 * (cn - 11.0)));
    heavySum += heavy.back();
  }
  for (const double h : heavy) c.feed.push_back(0.12 * h / heavySum);
  c.components.push_back(fixtures::publishedComponent("WATER"));
  c.feed.push_back(water ? 0.15 : 0.0);
  carbons.push_back(0.0);
  double total = 0.0;
  for (const double f : c.feed) total += f;
  for (double& f : c.feed) f /= total;
  const std::size_t waterAt = n - 1;
  for (std::size_t i = 1; i < n; ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      double k = 0.0;
      if (i == waterAt) {
        k = j == 1 ? 0.2 : 0.5;
      } else if (j == 1) {
        k = 0.12;
      } else if (j == 0) {
        k = i == 1 ? 0.0 : 0.02;
      } else if (j == 2 && carbons[i] >= 7.0) {
        k = 0.04;
      }
      c.kij.push_back(k);
    }
  }
  return c;
}

const HostCase kOil50Vlle = reservoirOil("oil50_vlle", 50, 360.0, 8000.0);
const HostCase kOil50Llw = reservoirOil("oil50_llw", 50, 360.0, 40000.0);
const HostCase kOil100Vlle = reservoirOil("oil100_vlle", 100, 360.0, 8000.0);
const HostCase kOil100Llw = reservoirOil("oil100_llw", 100, 360.0, 40000.0);
// The same oil without its water: a vapour and a liquid, and one liquid.
const HostCase kOil50Vl = reservoirOil("oil50_vl", 50, 360.0, 8000.0, false);
const HostCase kOil50L = reservoirOil("oil50_l", 50, 360.0, 40000.0, false);
const HostCase kOil100Vl = reservoirOil("oil100_vl", 100, 360.0, 8000.0, false);
const HostCase kOil100L = reservoirOil("oil100_l", 100, 360.0, 40000.0, false);

// The Peng-Robinson set of the case, with the phases' entropies from the equation; with the
// same equation for the liquid-liquid K-values where LIQUID_LIQUID.
fixtures::MethodSetSpec caseSet(const HostCase& c, bool liquidLiquid) {
  fixtures::MethodSetSpec set =
      fixtures::equationOfStateSet(liquidLiquid ? "PR-VLLE" : "PR-VLE", 102);
  set.options[0] = 2;
  set.options[9] = set.options[10] = 3;
  const std::vector<double> kij = c.kij;
  set.parameterBlocks.at(0) = [kij](const std::vector<fixtures::ComponentSpec>& components) {
    return fixtures::cubicParameterBlock(102, fixtures::CubicForm::PengRobinson, components, kij);
  };
  if (liquidLiquid) {
    set.codes[1] = 102;
    set.slotBlock[1] = set.slotBlock[0];
  }
  return set;
}

// Builds and opens the case's problem in DIR with switch 41 at ROUTE and switch 45 at GIBBS,
// on the set with liquid-liquid K-values where LIQUID_LIQUID.
void openCase(const bench::ScratchDirectory& dir, const HostCase& c, std::int32_t route,
              std::int32_t gibbs, bool liquidLiquid) {
  fixtures::ProblemDescription d;
  d.name = c.name;
  d.components = c.components;
  d.methodSets = {caseSet(c, liquidLiquid)};
  // The ideal-gas enthalpies: n-hexane's stands in for those of the components the fixtures'
  // heat capacities do not carry (the splits do not depend on them, and one polynomial costs
  // what another does).
  std::vector<fixtures::ComponentSpec> enthalpyComponents = d.components;
  for (fixtures::ComponentSpec& spec : enthalpyComponents) {
    const bool carried = spec.name == "NITROGEN" || spec.name == "CARBON DIOXIDE" ||
                         spec.name == "HYDROGEN SULFIDE" || spec.name == "METHANE" ||
                         spec.name == "ETHANE" || spec.name == "PROPANE" ||
                         spec.name == "N-BUTANE" || spec.name == "N-PENTANE" ||
                         spec.name == "WATER";
    if (!carried) spec.name = "N-HEXANE";
  }
  d.correlationSets = {fixtures::idealGasEnthalpySet(enthalpyComponents)};
  fixtures::StreamSpec feed;
  feed.name = "FEED";
  feed.temperature = c.t;
  feed.pressure = c.p;
  feed.rate = 1.0;
  feed.composition = c.feed;
  d.streams = {feed};
  d.gdp[140] = route;
  d.gdp[144] = gibbs;
  fixtures::buildProblem(dir.path(), d);
  std::int32_t iout = 0;
  methods::PAINIT((dir.path() / d.name).string(), dir.path().string(), iout, 0);
}

void hostFlashRow(benchmark::State& state, const HostCase* c, std::int32_t route,
                  std::int32_t gibbs = 0, bool liquidLiquid = true) {
  const bench::ScratchDirectory dir;
  openCase(dir, *c, route, gibbs, liquidLiquid);
  const std::size_t n = c->feed.size();
  std::vector<double> z = c->feed, y(n), x(n), w(n);
  api_flash::FlashResults out;
  out.compV = y;
  out.compL = x;
  out.compW = w;
  api_flash::FlashRequest in;
  in.tempin = c->t;
  in.presin = c->p * 1e3;  // kPa times 1000, host set 4
  in.iftype = 1;
  in.ncomp = static_cast<std::int32_t>(n);
  std::int32_t ierr = 0, failures = 0, status = 0;
  for (auto _ : state) {
    api_flash::VFLASH(0, "FEED", in, z, out, ierr);
    if (ierr != 0) {
      ++failures;
      status = ierr;
    }
    // The answer is kept through the read-only form: this compiler may take the read-write
    // form's register alternative for a double and hand back a word that is not the value
    // (the row's fracv counter read 4.7e-310 after a loop whose calls all answered 0.2285).
    benchmark::DoNotOptimize(std::as_const(out.fracv));
  }
  state.counters["failures"] = failures;
  if (failures != 0) state.counters["status"] = status;
  state.counters["fracv"] = out.fracv;
  state.counters["fracl"] = out.fracl;
  state.counters["fracw"] = out.fracw;
  methods::PAEND();
  storage::FIINIT();
}

void VFLASH41_2(benchmark::State& state, const HostCase* c) { hostFlashRow(state, c, 2); }
void VFLASH41_1000(benchmark::State& state, const HostCase* c) { hostFlashRow(state, c, 1000); }
void VFLASH45_1(benchmark::State& state, const HostCase* c) { hostFlashRow(state, c, 0, 1); }
void VFLASH41_2_plain(benchmark::State& state, const HostCase* c) {
  hostFlashRow(state, c, 2, 0, false);
}

}  // namespace

BENCHMARK_CAPTURE(VFLASH41_2, vlle, &kThreePhases)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(VFLASH41_2, ch4h2s, &kTwoLiquids)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(VFLASH41_2, injection, &kInjectionGas)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(VFLASH41_1000, injection, &kInjectionGas)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(VFLASH45_1, injection, &kInjectionGas)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(VFLASH41_2, oil50_vlle, &kOil50Vlle)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(VFLASH41_2, oil50_llw, &kOil50Llw)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(VFLASH41_2, oil100_vlle, &kOil100Vlle)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(VFLASH41_2, oil100_llw, &kOil100Llw)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(VFLASH41_2, oil50_vl, &kOil50Vl)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(VFLASH41_2, oil100_vl, &kOil100Vl)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(VFLASH41_2_plain, oil50_vl, &kOil50Vl)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(VFLASH41_2_plain, oil50_l, &kOil50L)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(VFLASH41_2_plain, oil100_vl, &kOil100Vl)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(VFLASH41_2_plain, oil100_l, &kOil100L)->Unit(benchmark::kMicrosecond);
