// The free-water flash (FLS3W1) beside the default flash with its free-water option (FLASHT)
// of the same feed at the same state, on composition-independent K-value doubles of a light
// hydrocarbon, a heavy hydrocarbon and water that condenses as free water: the cost of the
// algorithm itself, without the thermodynamics. The default flash is the yardstick: the
// free-water row reports its time as a ratio to it; both report their K-value calls per flash.
//
// The `_Plant` rows do the same on the real Peng-Robinson K-values of the example plant's
// 10-component gas with 1 % water, in a set that decants free water, at 233.15 K and 5000 kPa:
// the router with switch 41 = 2 (the free-water flash and its answer check), once with the
// check and once without it (the benchmark's own switch), beside the default flash of the
// same feed (the yardstick).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "flash/flash.hpp"
#include "flash/multiphase/answer_check.hpp"
#include "flash/multiphase/free_water_flash.hpp"
#include "flash/multiphase/slots.hpp"
#include "flash/multiphase/stability.hpp"
#include "flash_bench_support.hpp"
#include "methods/methods.hpp"
#include "problem/problem.hpp"
#include "services/services.hpp"
#include "storage/files.hpp"
#include "storage/storage.hpp"

namespace {

// Made-up hydrocarbon K-values; water at 300 K and 100 kPa: a vapour over free water holds
// YWD = 0.0354 (about the saturation pressure of water over the pressure), a hydrocarbon
// liquid XWD = 1e-4. The feed forms vapour, hydrocarbon liquid and free water.
constexpr double kYwd = 0.0354, kXwd = 1e-4;
constexpr std::array<double, 3> kK{5.0, 0.1, kYwd / kXwd};
const bench::FlashState kState{
    .feed = {0.3, 0.3, 0.4}, .t = 300.0, .p = 100.0, .gtol = 1e-10, .waterFeed = 0.4};

void kcalcDouble(std::int32_t, std::int32_t ncomp, std::span<const double>, std::span<const double>,
                 std::span<double> k, double, double, double& zv, double& zl, std::int32_t&,
                 std::int32_t, std::int32_t, std::int32_t& ierr, std::int32_t,
                 std::int32_t& ifugst) {
  for (std::size_t i = 0; i < static_cast<std::size_t>(ncomp); ++i) k[i] = kK[i];
  problem::THCTL.ywd = kYwd;
  problem::THCTL.xwd = kXwd;
  zv = 0.9;
  zl = 0.1;
  ierr = 0;
  ifugst = 0;
}

flash::FreeWaterWork freeWaterWork() {
  flash::FLSWKA(static_cast<std::int32_t>(flash::WorkMode::ThreePhase), 3);
  const auto w = [](std::size_t slot) {
    return storage::CORSTO.reals(flash::FLWKTB.slots(slot), 3);
  };
  return {w(7), w(8), w(10), w(9), w(11), w(14), w(13), w(15), w(16), w(1), w(2), w(3)};
}

// The problem open now: the rows of this file use two, opened in turn.
const void* openProblem = nullptr;

void closeOpenProblem() {
  if (openProblem == nullptr) return;
  methods::PAEND();
  storage::FIINIT();
  openProblem = nullptr;
}

bench::FlashRun* setup() {
  static std::unique_ptr<bench::FlashRun> s;
  if (s && openProblem == s.get()) return s.get();
  closeOpenProblem();
  const bool first = !s;
  if (first) s = std::make_unique<bench::FlashRun>();
  fixtures::MethodSetSpec set = fixtures::equationOfStateSet("PR", 102);
  set.options[0] = 100002;  // decant free water of the component in header word 1
  set.header[0] = 3;
  set.header[4] = 0;
  bench::openHydrocarbonWaterProblem(s->dir.path(), "freewater", set);
  openProblem = s.get();
  std::int32_t d3 = 0, d4 = 0, d5 = 0, ndig = 0;
  methods::FLMSET(d3, d4, d5, ndig, 1);
  multiphase::installSlots();
  flash::ScopedKValueRoutine kvalues(&kcalcDouble);
  if (first) s->flashtSeconds = bench::secondsPerFlasht(kState);
  return s.get();
}

void BM_FLASHT_FreeWater(benchmark::State& state) {
  const bench::FlashRun& s = *setup();
  flash::ScopedKValueRoutine kvalues(&kcalcDouble);
  bench::FlashArguments f(kState);
  bench::flashtLoop(state, f, s.flashtSeconds);
  state.counters["free_water"] = f.a.state->FWATER;
}
BENCHMARK(BM_FLASHT_FreeWater);

void BM_FLS3W1(benchmark::State& state) {
  const bench::FlashRun& s = *setup();
  flash::ScopedKValueRoutine kvalues(&kcalcDouble);
  bench::FlashArguments f(kState);
  const flash::FreeWaterWork work = freeWaterWork();
  const bench::LoopCounts c = bench::flashLoop(state, f, [&] {
    std::int32_t level = 2;
    multiphase::FLS3W1(f.a, work, level);
  });
  state.counters["KCALC_per_flash"] = c.kvalueCalls;
  state.counters["ratio_to_FLASHT"] = c.seconds / s.flashtSeconds;
  state.counters["free_water"] = f.a.state->FWATER;
  state.counters["failures"] = f.a.IFFAIL;
}
BENCHMARK(BM_FLS3W1);

// The example plant's gas with 1 % water (as the plain-flash benchmark's decanted gas).
const std::vector<std::string> kPlantComponents = {
    "NITROGEN", "CARBON DIOXIDE", "HYDROGEN SULFIDE", "METHANE",  "ETHANE",
    "PROPANE",  "N-BUTANE",       "N-PENTANE",        "N-HEXANE", "WATER"};
const bench::FlashState kPlantState{
    .feed = {0.010, 0.020, 0.005, 0.800, 0.080, 0.040, 0.020, 0.010, 0.005, 0.010},
    .t = 233.15,
    .p = 5000.0,
    .gtol = 1e-10,
    .waterFeed = 0.010};

struct PlantRun {
  bench::ScratchDirectory dir;
  double flashtSeconds = 0.0;
  std::vector<double> tcrit;
};

PlantRun& plantSetup() {
  static std::unique_ptr<PlantRun> s;
  if (s && openProblem == s.get()) return *s;
  closeOpenProblem();
  const bool first = !s;
  if (first) s = std::make_unique<PlantRun>();
  s->tcrit.clear();
  fixtures::ProblemDescription d;
  d.name = "plantwater";
  for (const std::string& name : kPlantComponents) {
    d.components.push_back(fixtures::publishedComponent(name));
    s->tcrit.push_back(d.components.back().criticalTemperature);
  }
  fixtures::MethodSetSpec set = fixtures::equationOfStateSet("PR", 102);
  set.options[0] = 100002;  // Wilson start; decant free water of the component in header word 1
  set.header[0] = static_cast<std::int32_t>(kPlantComponents.size());
  set.header[4] = 0;
  d.methodSets = {set};
  fixtures::buildProblem(s->dir.path(), d);
  std::int32_t iout = 0;
  methods::PAINIT((s->dir.path() / d.name).string(), s->dir.path().string(), iout, 0);
  openProblem = s.get();
  std::int32_t d1 = 0, d2 = 0, d3 = 0, d4 = 0;
  methods::FLMSET(d1, d2, d3, d4, 1);
  multiphase::installSlots();
  if (first) s->flashtSeconds = bench::secondsPerFlasht(kPlantState);
  return *s;
}

// The router with switch 41 = 2 on the plant's gas; CHECKED false runs it without the answer
// check.
void BM_FreeWaterRouter_Plant(benchmark::State& state, bool checked) {
  PlantRun& s = plantSetup();
  bench::FlashArguments f(kPlantState);
  std::copy(s.tcrit.begin(), s.tcrit.end(), f.tc.begin());
  const multiphase::AnswerCheckCounters before = multiphase::answerCheckCounters;
  const std::int64_t phaseCalls = multiphase::THMISC.phaseCalls;
  std::optional<bench::UncheckedAnswers> unchecked;
  if (!checked) unchecked.emplace();
  services::GDPOPT.words(141) = 2;
  const bench::LoopCounts c = bench::flashLoop(state, f, [&] { flash::FLASTP(f.a); });
  services::GDPOPT.words(141) = 0;
  unchecked.reset();
  const auto perFlash = [&](std::int64_t v) {
    return static_cast<double>(v) / static_cast<double>(c.flashes);
  };
  state.counters["KCALC_per_flash"] = c.kvalueCalls;
  state.counters["checks_per_flash"] =
      perFlash(multiphase::answerCheckCounters.checks - before.checks);
  state.counters["TPD_per_flash"] =
      perFlash(multiphase::answerCheckCounters.minimisations - before.minimisations);
  state.counters["STPHSG_per_flash"] = perFlash(multiphase::THMISC.phaseCalls - phaseCalls);
  state.counters["ratio_to_FLASHT"] = c.seconds / s.flashtSeconds;
  state.counters["free_water"] = f.a.state->FWATER;
  state.counters["vapour"] = f.a.state->FVAPOR;
  state.counters["failures"] = f.a.IFFAIL;
}

void BM_FLASHT_Plant(benchmark::State& state) {
  PlantRun& s = plantSetup();
  bench::FlashArguments f(kPlantState);
  bench::flashtLoop(state, f, s.flashtSeconds);
  state.counters["free_water"] = f.a.state->FWATER;
}
BENCHMARK(BM_FLASHT_Plant)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FreeWaterRouter_Plant, checked, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FreeWaterRouter_Plant, unchecked, false)->Unit(benchmark::kMicrosecond);

}  // namespace
