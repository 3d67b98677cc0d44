// The three-phase flash (FLAS3P) beside the default two-phase flash (FLASHT) of the same feed
// at the same state, on composition-independent K-value doubles of a light hydrocarbon, a heavy
// hydrocarbon and water: the cost of the algorithm itself, without the thermodynamics. The
// two-phase flash is the yardstick of the run: the three-phase row reports its time as a ratio
// to it, and both report their K-value calls per flash.
//
// The same on the real Peng-Robinson K-values (the `_PR` rows), where the answer check runs:
// methane / n-decane / water in three phases, and methane / hydrogen sulphide split into two
// liquids. Each three-phase row also reports the checks it made, their tangent-plane
// minimisations and phase evaluations per flash, and the check's share of its time; the check
// alone on the flash's converged answer is timed beside it (`AnswerCheck_PR`), so that the
// flash without its check is the flash's time less that. The `copies51` and `copies200` rows
// time the checked flashes of a problem of many components against the same yardstick; the
// `FLASHT_PR_NewState` rows the default flash of 12 to 200 such components at a new state each
// call, where the liquid-liquid split chooses its keys afresh.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "flash/flash.hpp"
#include "flash/multiphase/answer_check.hpp"
#include "flash/multiphase/gibbs_flash.hpp"
#include "flash/multiphase/multiphase_frame.hpp"
#include "flash/multiphase/pair_kvalues.hpp"
#include "flash/multiphase/slots.hpp"
#include "flash/multiphase/stability.hpp"
#include "flash/multiphase/three_phase_flash.hpp"
#include "flash_bench_support.hpp"
#include "methods/methods.hpp"
#include "services/services.hpp"
#include "storage/files.hpp"
#include "storage/storage.hpp"

namespace {

// Made-up K-values of the right shape (K1 = y/x1 against the hydrocarbon liquid, K2 = y/x2
// against the water-rich liquid), as in the three-phase flash tests.
constexpr std::array<double, 3> kK1{5.0, 0.1, 10.0};
constexpr std::array<double, 3> kK2{50.0, 20.0, 0.05};
const bench::FlashState kState{.feed = {0.3, 0.3, 0.4}, .t = 300.0, .p = 2000.0, .gtol = 1e-6};

void pairDouble(std::int32_t, std::int32_t ncomp, std::span<const double>,
                std::span<const double> x, std::span<double> k, double, double, double& zv,
                double& zl, std::int32_t, std::int32_t, std::int32_t, std::int32_t& ierr, double,
                double, std::span<std::int32_t>, std::int32_t, std::int32_t& ifugst) {
  const bool second = x[2] > x[1];
  for (std::size_t i = 0; i < static_cast<std::size_t>(ncomp); ++i) k[i] = second ? kK2[i] : kK1[i];
  zv = 0.9;
  zl = 0.1;
  ierr = 0;
  ifugst = 0;
}

// The vapour-liquid-1 K-values; while the three-phase flash runs, the first call does what the
// liquid-liquid set-up does (the coefficients x1/x2 kept, the flash handed back).
void kcalcDouble(std::int32_t, std::int32_t ncomp, std::span<const double>, std::span<const double>,
                 std::span<double> k, double, double, double& zv, double& zl, std::int32_t&,
                 std::int32_t, std::int32_t, std::int32_t& ierr, std::int32_t,
                 std::int32_t& ifugst) {
  for (std::size_t i = 0; i < static_cast<std::size_t>(ncomp); ++i) k[i] = kK1[i];
  if (methods::THDXCH.IHVLLE == 2) {
    methods::THDXCH.IHVLLE = 1;
    const flash::LiquidLiquidArrays kept = flash::liquidLiquidArrays(3);
    for (std::size_t i = 0; i < 3; ++i) kept.DCOEF[i] = kK2[i] / kK1[i];
  }
  zv = 0.9;
  zl = 0.1;
  ierr = 0;
  ifugst = 0;
}

// The router's work arrays of the three-phase flash for N components.
flash::ThreePhaseWork threePhaseWork(std::size_t n) {
  flash::FLSWKA(static_cast<std::int32_t>(flash::WorkMode::ThreePhase),
                static_cast<std::int32_t>(n));
  const auto w = [n](std::size_t slot) {
    return storage::CORSTO.reals(flash::FLWKTB.slots(slot), static_cast<std::int32_t>(n));
  };
  return {w(7),  w(8), w(10), w(9), w(11), w(14), w(12), w(13), w(15),
          w(16), w(1), w(2),  w(3), w(4),  w(5),  w(6),  w(17)};
}

// The problem open now: the rows of this file use three, opened in turn.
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
  if (!s) s = std::make_unique<bench::FlashRun>();
  bench::openHydrocarbonWaterProblem(s->dir.path(), "threephase",
                                     fixtures::equationOfStateSet("PR", 102));
  openProblem = s.get();
  multiphase::installSlots();
  if (s->flashtSeconds == 0.0) {
    flash::ScopedKValueRoutine kvalues(&kcalcDouble);
    s->flashtSeconds = bench::secondsPerFlasht(kState);
  }
  return s.get();
}

void BM_FLASHT(benchmark::State& state) {
  const bench::FlashRun& s = *setup();
  flash::ScopedKValueRoutine kvalues(&kcalcDouble);
  bench::FlashArguments f(kState);
  bench::flashtLoop(state, f, s.flashtSeconds);
}
BENCHMARK(BM_FLASHT);

void BM_FLAS3P(benchmark::State& state) {
  const bench::FlashRun& s = *setup();
  flash::ScopedKValueRoutine kvalues(&kcalcDouble);
  multiphase::ScopedPairKValueRoutine pairs(&pairDouble);
  bench::FlashArguments f(kState);
  const flash::ThreePhaseWork work = threePhaseWork(3);
  const std::int64_t pairCalls = multiphase::pairKValueCalls();
  const bench::LoopCounts c = bench::flashLoop(state, f, [&] {
    std::int32_t level = 2;
    multiphase::FLAS3P(f.a, work, level);
  });
  state.counters["KCALC_per_flash"] = c.kvalueCalls;
  state.counters["KCPAIR_per_flash"] =
      static_cast<double>(multiphase::pairKValueCalls() - pairCalls) / c.flashes;
  state.counters["ratio_to_FLASHT"] = c.seconds / s.flashtSeconds;
  state.counters["failures"] = f.a.IFFAIL;
}
BENCHMARK(BM_FLAS3P);

// The rows on the real Peng-Robinson equation: a problem of the case's components with one
// set, Peng-Robinson for both the vapour-liquid and the liquid-liquid K-values, with the case's
// pair coefficients (k packed as k(i, j), j < i, at i (i - 1) / 2 + j).
struct EosCase {
  const char* name;
  std::vector<std::string> components;
  std::vector<double> kij;
  bench::FlashState state;
  std::size_t copies = 0;  // 0: the components once; else as many components, copies of them
};

// Methane / n-decane / water at 350 K and 5000 kPa: vapour, a hydrocarbon liquid and a
// water-rich liquid (pair coefficients chosen of the size such pairs take, as in the tests).
const EosCase kThreePhases{"vlle",
                           {"METHANE", "N-DECANE", "WATER"},
                           {0.0, 0.5, 0.5},
                           {.feed = {0.3, 0.3, 0.4}, .t = 350.0, .p = 5000.0, .gtol = 1e-6}};
// Methane / hydrogen sulphide (k = 0.083) at 190 K and 4053 kPa: two liquids.
const EosCase kTwoLiquids{"ch4h2s",
                          {"METHANE", "HYDROGEN SULFIDE"},
                          {0.083},
                          {.feed = {0.5, 0.5}, .t = 190.0, .p = 4053.0, .gtol = 1e-6}};

// Nitrogen / methane / ethane (k 0.05 between nitrogen and ethane) at 120 K and 3000 kPa: two
// liquids, the liquid-liquid split of the many-component tests. Split into N components, copy
// c of component c mod 3, the feed 0.4 / 0.1 / 0.5 shared evenly among each one's copies (every
// pair coefficient that of the components copied), the answer is the three components'.
bench::FlashState copiedLiquidsState(std::size_t n) {
  const std::array<double, 3> z{0.40, 0.10, 0.50};
  std::array<double, 3> copies{};
  for (std::size_t c = 0; c < n; ++c) copies[c % 3] += 1.0;
  bench::FlashState s;
  s.t = 120.0;
  s.p = 3000.0;
  s.gtol = 1e-6;
  for (std::size_t c = 0; c < n; ++c) s.feed.push_back(z[c % 3] / copies[c % 3]);
  return s;
}

// Nitrogen, methane and ethane (k methane-ethane 0.05) copied to N components, NAME.
EosCase copiedLiquidsCase(const char* name, std::size_t n) {
  return {name, {"NITROGEN", "METHANE", "ETHANE"}, {0.0, 0.05, 0.0}, copiedLiquidsState(n), n};
}
const EosCase kCopies51 = copiedLiquidsCase("copies51", 51);
const EosCase kCopies200 = copiedLiquidsCase("copies200", 200);
// The same at more counts, for the cost of the default flash's key scan over the count.
const EosCase kCopies12 = copiedLiquidsCase("copies12", 12);
const EosCase kCopies24 = copiedLiquidsCase("copies24", 24);
const EosCase kCopies50 = copiedLiquidsCase("copies50", 50);
const EosCase kCopies100 = copiedLiquidsCase("copies100", 100);

// The components of the case and their pair coefficients, copied when the case asks.
void caseComponents(const EosCase& c, fixtures::ProblemDescription& d, std::vector<double>& kij) {
  const std::size_t m = c.components.size();
  const std::size_t n = c.copies == 0 ? m : c.copies;
  for (std::size_t i = 0; i < n; ++i) {
    fixtures::ComponentSpec spec = fixtures::publishedComponent(c.components[i % m]);
    if (c.copies != 0) spec.name = spec.name.substr(0, 10) + " " + std::to_string(i + 1);
    d.components.push_back(spec);
  }
  if (c.copies == 0) {
    kij = c.kij;
    return;
  }
  const auto baseK = [&](std::size_t i, std::size_t j) {
    if (i == j) return 0.0;
    if (i < j) std::swap(i, j);
    return c.kij[i * (i - 1) / 2 + j];
  };
  for (std::size_t i = 1; i < n; ++i) {
    for (std::size_t j = 0; j < i; ++j) kij.push_back(baseK(i % m, j % m));
  }
}

struct EosRun {
  bench::ScratchDirectory dir;
  double flashtSeconds = 0.0;
  double checkSeconds = 0.0;
};

// One FLAS3P of the case's feed from its start.
void threePhaseFlash(bench::FlashArguments& f, const flash::ThreePhaseWork& work) {
  f.reset();
  std::int32_t level = 2;
  multiphase::FLAS3P(f.a, work, level);
}

// Seconds per call of RUN over CALLS calls.
template <class Run>
double secondsPer(int calls, Run run) {
  const std::clock_t start = std::clock();
  for (int n = 0; n < calls; ++n) run();
  return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC / calls;
}

EosRun& eosSetup(const EosCase& c) {
  static std::map<const EosCase*, std::unique_ptr<EosRun>> runs;
  std::unique_ptr<EosRun>& s = runs[&c];
  if (s && openProblem == s.get()) return *s;
  // A problem of copies takes its yardstick from the three-phase case's problem.
  const double yardstick = c.copies == 0 || s ? 0.0 : eosSetup(kThreePhases).flashtSeconds;
  closeOpenProblem();
  const bool first = !s;
  if (first) s = std::make_unique<EosRun>();
  fixtures::ProblemDescription d;
  d.name = c.name;
  std::vector<double> kij;
  caseComponents(c, d, kij);
  fixtures::MethodSetSpec set = fixtures::equationOfStateSet("PR", 102);
  set.options[0] = 2;  // the simplified K-values of a fresh start: the Wilson estimate
  set.parameterBlocks = {[kij](const std::vector<fixtures::ComponentSpec>& components) {
    return fixtures::cubicParameterBlock(102, fixtures::CubicForm::PengRobinson, components, kij);
  }};
  set.codes[1] = 102;  // the liquid-liquid K-values: the same equation
  set.slotBlock[1] = 1;
  d.methodSets = {set};
  fixtures::buildProblem(s->dir.path(), d);
  std::int32_t iout = 0;
  methods::PAINIT((s->dir.path() / d.name).string(), s->dir.path().string(), iout, 0);
  std::int32_t d1 = 0, d2 = 0, d3 = 0, d4 = 0;
  methods::FLMSET(d1, d2, d3, d4, 1);
  multiphase::installSlots();
  openProblem = s.get();
  if (first && c.copies != 0) {
    s->flashtSeconds = yardstick;  // and no check alone (its share is not reported)
  } else if (first) {
    s->flashtSeconds = bench::secondsPerFlasht(c.state);
    // The check alone on the flash's converged answer, as the frame hands it over.
    bench::FlashArguments f(c.state);
    const flash::ThreePhaseWork work = threePhaseWork(c.state.feed.size());
    threePhaseFlash(f, work);
    std::array<multiphase::AnswerPhase, 4> phases{};
    const std::span<const multiphase::AnswerPhase> answer =
        multiphase::threePhaseAnswer(f.a, phases);
    s->checkSeconds = secondsPer(2000, [&] {
      const multiphase::AnswerCheck check =
          multiphase::checkAnswer(f.a.NCOMP, c.state.t, c.state.p, answer);
      benchmark::DoNotOptimize(check.tm);
    });
  }
  return *s;
}

void BM_FLASHT_PR(benchmark::State& state, const EosCase* c) {
  const EosRun& s = eosSetup(*c);
  bench::FlashArguments f(c->state);
  bench::flashtLoop(state, f, s.flashtSeconds);
}

// The default flash of the case at a new state each call: the temperature alternates between
// the case's and one 1e-9 of it above, so that no flash takes what the last one at its state
// kept (the liquid-liquid split's key scan and partner search among them).
void BM_FLASHT_PR_NewState(benchmark::State& state, const EosCase* c) {
  const EosRun& s = eosSetup(*c);
  bench::FlashArguments f(c->state);
  bool shifted = false;
  const bench::LoopCounts n = bench::flashLoop(state, f, [&] {
    shifted = !shifted;
    f.a.state->T = shifted ? c->state.t * (1.0 + 1e-9) : c->state.t;
    flash::FLASHT(f.a);
  });
  state.counters["KCALC_per_flash"] = n.kvalueCalls;
  state.counters["ratio_to_FLASHT"] = n.seconds / s.flashtSeconds;
  state.counters["failures"] = f.a.IFFAIL;
}

void flas3pRow(benchmark::State& state, const EosCase* c, bool checked) {
  const EosRun& s = eosSetup(*c);
  std::optional<bench::UncheckedAnswers> unchecked;
  if (!checked) unchecked.emplace();
  bench::FlashArguments f(c->state);
  const flash::ThreePhaseWork work = threePhaseWork(c->state.feed.size());
  const std::int64_t pairCalls = multiphase::pairKValueCalls();
  const multiphase::AnswerCheckCounters checks = multiphase::answerCheckCounters;
  const std::int64_t phaseCalls = multiphase::THMISC.phaseCalls;
  const bench::LoopCounts n = bench::flashLoop(state, f, [&] {
    std::int32_t level = 2;
    multiphase::FLAS3P(f.a, work, level);
  });
  const auto perFlash = [&](std::int64_t calls) {
    return static_cast<double>(calls) / static_cast<double>(n.flashes);
  };
  const double checksPerFlash = perFlash(multiphase::answerCheckCounters.checks - checks.checks);
  state.counters["KCALC_per_flash"] = n.kvalueCalls;
  state.counters["KCPAIR_per_flash"] = perFlash(multiphase::pairKValueCalls() - pairCalls);
  state.counters["checks_per_flash"] = checksPerFlash;
  state.counters["TPD_per_flash"] =
      perFlash(multiphase::answerCheckCounters.minimisations - checks.minimisations);
  state.counters["STPHSG_per_flash"] = perFlash(multiphase::THMISC.phaseCalls - phaseCalls);
  state.counters["ratio_to_FLASHT"] = n.seconds / s.flashtSeconds;
  if (c->copies == 0) state.counters["check_share"] = checksPerFlash * s.checkSeconds / n.seconds;
  state.counters["failures"] = f.a.IFFAIL;
  state.counters["vapour"] = f.a.state->FVAPOR;
}

void BM_FLAS3P_PR(benchmark::State& state, const EosCase* c) { flas3pRow(state, c, true); }
void BM_FLAS3P_PR_Unchecked(benchmark::State& state, const EosCase* c) {
  flas3pRow(state, c, false);
}

// The counters of a checked flash's row: K-value calls, checks and their minimisations a flash
// (the check's counters since CHECKS), its time against FLASHT's, and the last answer's
// failure flag and vapour fraction.
void checkedRowCounters(benchmark::State& state, const EosRun& s, const bench::FlashArguments& f,
                        const bench::LoopCounts& n, const multiphase::AnswerCheckCounters& checks) {
  const auto perFlash = [&](std::int64_t calls) {
    return static_cast<double>(calls) / static_cast<double>(n.flashes);
  };
  state.counters["KCALC_per_flash"] = n.kvalueCalls;
  state.counters["checks_per_flash"] =
      perFlash(multiphase::answerCheckCounters.checks - checks.checks);
  state.counters["TPD_per_flash"] =
      perFlash(multiphase::answerCheckCounters.minimisations - checks.minimisations);
  state.counters["ratio_to_FLASHT"] = n.seconds / s.flashtSeconds;
  state.counters["failures"] = f.a.IFFAIL;
  state.counters["vapour"] = f.a.state->FVAPOR;
}

// The Gibbs flash (FLASGB) of the same feed, with and without its check. On `vlle` the check
// refutes its two-phase split and the three phases are solved from the check's trial: the
// unchecked row reports the two-phase split, fewer phases than the feed forms.
void flasgbRow(benchmark::State& state, const EosCase* c, bool checked) {
  const EosRun& s = eosSetup(*c);
  std::optional<bench::UncheckedAnswers> unchecked;
  if (!checked) unchecked.emplace();
  bench::FlashArguments f(c->state);
  const multiphase::AnswerCheckCounters checks = multiphase::answerCheckCounters;
  const bench::LoopCounts n = bench::flashLoop(state, f, [&] { multiphase::FLASGB(f.a); });
  checkedRowCounters(state, s, f, n, checks);
}
void BM_FLASGB_PR(benchmark::State& state, const EosCase* c) { flasgbRow(state, c, true); }
void BM_FLASGB_PR_Unchecked(benchmark::State& state, const EosCase* c) {
  flasgbRow(state, c, false);
}

// The router (FLASTP) on the case's feed with switch 41 = ROUTE, as a host's flash reaches the
// multiphase routes: 2 the three-phase flash with its check, 3 the compare mode.
void routerRow(benchmark::State& state, const EosCase* c, std::int32_t route) {
  const EosRun& s = eosSetup(*c);
  bench::FlashArguments f(c->state);
  for (std::size_t i = 0; i < c->components.size() && c->copies == 0; ++i) {
    f.tc[i] = fixtures::publishedComponent(c->components[i]).criticalTemperature;
  }
  const multiphase::AnswerCheckCounters checks = multiphase::answerCheckCounters;
  services::GDPOPT.words(141) = route;
  const bench::LoopCounts n = bench::flashLoop(state, f, [&] { flash::FLASTP(f.a); });
  services::GDPOPT.words(141) = 0;
  checkedRowCounters(state, s, f, n, checks);
}
void BM_Router41_2_PR(benchmark::State& state, const EosCase* c) { routerRow(state, c, 2); }
void BM_Router41_3_PR(benchmark::State& state, const EosCase* c) { routerRow(state, c, 3); }

// The check alone, on the answer the flash converged to.
void BM_AnswerCheck_PR(benchmark::State& state, const EosCase* c) {
  const EosRun& s = eosSetup(*c);
  bench::FlashArguments f(c->state);
  const flash::ThreePhaseWork work = threePhaseWork(c->state.feed.size());
  threePhaseFlash(f, work);
  std::array<multiphase::AnswerPhase, 4> phases{};
  const std::span<const multiphase::AnswerPhase> answer = multiphase::threePhaseAnswer(f.a, phases);
  const std::int64_t minimisations = multiphase::answerCheckCounters.minimisations;
  const std::int64_t phaseCalls = multiphase::THMISC.phaseCalls;
  const std::int64_t kvalueCalls = flash::kvalueCalls() + multiphase::pairKValueCalls();
  bool stable = true;
  const std::clock_t start = std::clock();
  for (auto _ : state) {
    const multiphase::AnswerCheck check =
        multiphase::checkAnswer(f.a.NCOMP, c->state.t, c->state.p, answer);
    stable = stable && check.verdict == multiphase::AnswerVerdict::Stable;
    benchmark::DoNotOptimize(check.tm);
  }
  const double n = static_cast<double>(state.iterations());
  const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC / n;
  state.counters["phases"] = static_cast<double>(answer.size());
  state.counters["TPD_per_check"] =
      static_cast<double>(multiphase::answerCheckCounters.minimisations - minimisations) / n;
  state.counters["STPHSG_per_check"] =
      static_cast<double>(multiphase::THMISC.phaseCalls - phaseCalls) / n;
  state.counters["KCALC_per_check"] =
      static_cast<double>(flash::kvalueCalls() + multiphase::pairKValueCalls() - kvalueCalls) / n;
  state.counters["ratio_to_FLASHT"] = seconds / s.flashtSeconds;
  state.counters["stable"] = stable ? 1.0 : 0.0;
}

BENCHMARK_CAPTURE(BM_FLASHT_PR, vlle, &kThreePhases)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FLAS3P_PR, vlle, &kThreePhases)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FLAS3P_PR_Unchecked, vlle, &kThreePhases)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FLASGB_PR, vlle, &kThreePhases)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FLASGB_PR_Unchecked, vlle, &kThreePhases)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AnswerCheck_PR, vlle, &kThreePhases)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FLASHT_PR, ch4h2s, &kTwoLiquids)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FLAS3P_PR, ch4h2s, &kTwoLiquids)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FLAS3P_PR_Unchecked, ch4h2s, &kTwoLiquids)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FLASGB_PR, ch4h2s, &kTwoLiquids)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FLASGB_PR_Unchecked, ch4h2s, &kTwoLiquids)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AnswerCheck_PR, ch4h2s, &kTwoLiquids)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Router41_2_PR, vlle, &kThreePhases)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Router41_3_PR, vlle, &kThreePhases)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Router41_2_PR, ch4h2s, &kTwoLiquids)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Router41_3_PR, ch4h2s, &kTwoLiquids)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FLAS3P_PR, copies51, &kCopies51)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FLASGB_PR, copies51, &kCopies51)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FLAS3P_PR, copies200, &kCopies200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FLASGB_PR, copies200, &kCopies200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FLASHT_PR_NewState, copies12, &kCopies12)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FLASHT_PR_NewState, copies24, &kCopies24)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FLASHT_PR_NewState, copies50, &kCopies50)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FLASHT_PR_NewState, copies51, &kCopies51)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FLASHT_PR_NewState, copies100, &kCopies100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FLASHT_PR_NewState, copies200, &kCopies200)->Unit(benchmark::kMillisecond);

}  // namespace
