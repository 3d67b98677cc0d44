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
//
// Each row reports the statuses other than 0 it met (`failures`) and the phase fractions of the
// last answer, so that a row that times a refusal shows it.
#include <benchmark/benchmark.h>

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

// The Peng-Robinson set of the case, with the same equation for the liquid-liquid K-values and
// the phases' entropies from the equation.
fixtures::MethodSetSpec caseSet(const HostCase& c) {
  fixtures::MethodSetSpec set = fixtures::equationOfStateSet("PR-VLLE", 102);
  set.options[0] = 2;
  set.options[9] = set.options[10] = 3;
  const std::vector<double> kij = c.kij;
  set.parameterBlocks.at(0) = [kij](const std::vector<fixtures::ComponentSpec>& components) {
    return fixtures::cubicParameterBlock(102, fixtures::CubicForm::PengRobinson, components, kij);
  };
  set.codes[1] = 102;
  set.slotBlock[1] = set.slotBlock[0];
  return set;
}

// Builds and opens the case's problem in DIR with switch 41 at ROUTE and switch 45 at GIBBS.
void openCase(const bench::ScratchDirectory& dir, const HostCase& c, std::int32_t route,
              std::int32_t gibbs) {
  fixtures::ProblemDescription d;
  d.name = c.name;
  d.components = c.components;
  d.methodSets = {caseSet(c)};
  // The ideal-gas enthalpies: n-hexane's stands in for n-decane's, which the fixtures do not
  // carry (the splits do not depend on them, and one polynomial costs what another does).
  std::vector<fixtures::ComponentSpec> enthalpyComponents = d.components;
  for (fixtures::ComponentSpec& spec : enthalpyComponents) {
    if (spec.name == "N-DECANE" || spec.name == "N-EICOSANE") spec.name = "N-HEXANE";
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
                  std::int32_t gibbs = 0) {
  const bench::ScratchDirectory dir;
  openCase(dir, *c, route, gibbs);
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
  std::int32_t ierr = 0, failures = 0;
  for (auto _ : state) {
    api_flash::VFLASH(0, "FEED", in, z, out, ierr);
    if (ierr != 0) ++failures;
    // The answer is kept through the read-only form: this compiler may take the read-write
    // form's register alternative for a double and hand back a word that is not the value
    // (the row's fracv counter read 4.7e-310 after a loop whose calls all answered 0.2285).
    benchmark::DoNotOptimize(std::as_const(out.fracv));
  }
  state.counters["failures"] = failures;
  state.counters["fracv"] = out.fracv;
  state.counters["fracl"] = out.fracl;
  state.counters["fracw"] = out.fracw;
  methods::PAEND();
  storage::FIINIT();
}

void VFLASH41_2(benchmark::State& state, const HostCase* c) { hostFlashRow(state, c, 2); }
void VFLASH41_1000(benchmark::State& state, const HostCase* c) { hostFlashRow(state, c, 1000); }
void VFLASH45_1(benchmark::State& state, const HostCase* c) { hostFlashRow(state, c, 0, 1); }

}  // namespace

BENCHMARK_CAPTURE(VFLASH41_2, vlle, &kThreePhases)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(VFLASH41_2, ch4h2s, &kTwoLiquids)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(VFLASH41_2, injection, &kInjectionGas)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(VFLASH41_1000, injection, &kInjectionGas)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(VFLASH45_1, injection, &kInjectionGas)->Unit(benchmark::kMicrosecond);
