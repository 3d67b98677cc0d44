// The three-phase flash (FLAS3P) beside the default two-phase flash (FLASHT) of the same feed
// at the same state, on composition-independent K-value doubles of a light hydrocarbon, a heavy
// hydrocarbon and water: the cost of the algorithm itself, without the thermodynamics. The
// two-phase flash is the yardstick of the run: the three-phase row reports its time as a ratio
// to it, and both report their K-value calls per flash.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <span>
#include <vector>

#include "bench_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "flash/flash.hpp"
#include "flash/multiphase/pair_kvalues.hpp"
#include "flash/multiphase/slots.hpp"
#include "flash/multiphase/three_phase_flash.hpp"
#include "flash_bench_support.hpp"
#include "methods/methods.hpp"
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

flash::ThreePhaseWork threePhaseWork() {
  flash::FLSWKA(static_cast<std::int32_t>(flash::WorkMode::ThreePhase), 3);
  const auto w = [](std::size_t slot) {
    return storage::CORSTO.reals(flash::FLWKTB.slots(slot), 3);
  };
  return {w(7),  w(8), w(10), w(9), w(11), w(14), w(12), w(13), w(15),
          w(16), w(1), w(2),  w(3), w(4),  w(5),  w(6),  w(17)};
}

bench::FlashRun* setup() {
  static std::unique_ptr<bench::FlashRun> s;
  if (s) return s.get();
  s = std::make_unique<bench::FlashRun>();
  bench::openHydrocarbonWaterProblem(s->dir.path(), "threephase",
                                     fixtures::equationOfStateSet("PR", 102));
  multiphase::installSlots();
  flash::ScopedKValueRoutine kvalues(&kcalcDouble);
  s->flashtSeconds = bench::secondsPerFlasht(kState);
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
  const flash::ThreePhaseWork work = threePhaseWork();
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

}  // namespace
