// Helpers of the flash benchmarks on K-value doubles: the isothermal flash's arguments with
// arrays of their own, the time of one default flash as the yardstick of a run, and the
// problem of a light hydrocarbon, a heavy hydrocarbon and water opened for the run.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "fixtures/problem_builder.hpp"
#include "flash/algorithms.hpp"
#include "flash/flash.hpp"
#include "flash/multiphase/answer_check.hpp"
#include "methods/methods.hpp"
#include "services/slots.hpp"

namespace bench {

// The state of a flash benchmark: the feed, T (K), P (kPa), the flash tolerance and the
// water fraction of the feed that a free-water flash decants (0: none).
struct FlashState {
  std::vector<double> feed;
  double t = 0.0, p = 0.0, gtol = 0.0, waterFeed = 0.0;
};

// What a benchmark file makes once: the directory of its problem and the seconds of its
// yardstick flash.
struct FlashRun {
  ScratchDirectory dir;
  double flashtSeconds = 0.0;
};

// The isothermal flash's arguments with arrays of their own, started from the feed.
struct FlashArguments {
  explicit FlashArguments(const FlashState& s)
      : feed(s.feed),
        z(s.feed),
        x(s.feed),
        y(s.feed),
        k(s.feed.size(), 1.0),
        xs(s.feed.size()),
        ys(s.feed.size()),
        d1(s.feed.size()),
        d2(s.feed.size()),
        d3(s.feed.size()),
        d4(s.feed.size()),
        ks(s.feed.size()),
        tc(s.feed.size()),
        present(s.feed.size(), 1) {
    a.NCOMP = a.NC = static_cast<std::int32_t>(s.feed.size());
    a.IPRES = present;
    a.Z = z;
    a.X = x;
    a.Y = y;
    a.XK = k;
    a.XSTOR = xs;
    a.YSTOR = ys;
    a.DXNEW = d1;
    a.DXOLD = d2;
    a.DYNEW = d3;
    a.DYOLD = d4;
    a.XKSTOR = ks;
    a.TCRIT = tc;
    a.state = &state;
    a.state->T = s.t;
    a.state->P = s.p;
    a.TRATE = 1.0;
    a.GTOL = s.gtol;
    if (s.waterFeed != 0.0) a.ZWFEED = s.waterFeed;
  }
  FlashArguments(const FlashArguments&) = delete;
  FlashArguments& operator=(const FlashArguments&) = delete;

  // Back to the start of a flash: the feed's compositions, K-values of 1, no estimate.
  void reset() {
    std::copy(feed.begin(), feed.end(), x.begin());
    std::copy(feed.begin(), feed.end(), y.begin());
    std::fill(k.begin(), k.end(), 1.0);
    a.KXOPT = 1;
    a.INITFL = 0;
    a.IFFAIL = 0;
  }

  std::vector<double> feed, z, x, y, k, xs, ys, d1, d2, d3, d4, ks, tc;
  std::vector<std::int32_t> present;
  flash::SplitState state;
  flash::IsothermalFlash a;
};

// The seconds of one default flash (FLASHT) of the state, over many flashes: the yardstick
// a benchmark reports its own flash's time against.
inline double secondsPerFlasht(const FlashState& s) {
  FlashArguments f(s);
  constexpr int kCalls = 20000;
  const std::clock_t start = std::clock();
  for (int n = 0; n < kCalls; ++n) {
    f.reset();
    flash::FLASHT(f.a);
    benchmark::DoNotOptimize(f.a.state->FVAPOR);
  }
  return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC / kCalls;
}

// RUN, a flash of F, over the benchmark's loop from the feed each time; its counters: the
// seconds per flash and the K-value calls per flash.
struct LoopCounts {
  double seconds = 0.0, kvalueCalls = 0.0;
  std::int64_t flashes = 0;
};
template <class Run>
LoopCounts flashLoop(benchmark::State& state, FlashArguments& f, Run run) {
  const std::int64_t calls = flash::kvalueCalls();
  std::int64_t n = 0;
  const std::clock_t start = std::clock();
  for (auto _ : state) {
    f.reset();
    run();
    benchmark::DoNotOptimize(f.a.state->FVAPOR);
    ++n;
  }
  LoopCounts c;
  c.seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC / n;
  c.kvalueCalls = static_cast<double>(flash::kvalueCalls() - calls) / n;
  c.flashes = n;
  return c;
}

// The default flash (FLASHT) of F over the benchmark's loop, with the K-value calls per flash
// and the yardstick YARDSTICKSECONDS (in microseconds) as counters.
inline void flashtLoop(benchmark::State& state, FlashArguments& f, double yardstickSeconds) {
  const LoopCounts c = flashLoop(state, f, [&] { flash::FLASHT(f.a); });
  state.counters["KCALC_per_flash"] = c.kvalueCalls;
  state.counters["yardstick_us"] = yardstickSeconds * 1e6;
}

// Builds the problem NAME of methane, n-decane and water with the one method set SET in
// DIRECTORY and opens it.
inline void openHydrocarbonWaterProblem(const std::filesystem::path& directory,
                                        const std::string& name,
                                        const fixtures::MethodSetSpec& set) {
  fixtures::ProblemDescription d;
  d.name = name;
  for (const char* component : {"METHANE", "N-DECANE", "WATER"}) {
    d.components.push_back(fixtures::publishedComponent(component));
  }
  d.methodSets = {set};
  fixtures::buildProblem(directory, d);
  std::int32_t iout = 0;
  methods::PAINIT((directory / d.name).string(), directory.string(), iout, 0);
}

// While alive, the flashes run without their answer check, for the rows that show what the
// check costs: the checks of an answer's phases and of a free-water answer judge nothing
// (Untested: every answer stands), and the router's check slot is left empty (Untested, with
// no convergence of an unconverged answer either).
class UncheckedAnswers {
 public:
  UncheckedAnswers() : judges_(untested()), router_(&flash::fillSplitCheck, nullptr) {}

 private:
  static multiphase::AnswerJudges untested() {
    return {[](std::int32_t, double, double, std::span<const multiphase::AnswerPhase>,
               const multiphase::AnswerBasis&) { return multiphase::AnswerCheck{}; },
            [](const flash::IsothermalFlash&) { return multiphase::AnswerCheck{}; }};
  }

  multiphase::ScopedAnswerJudges judges_;
  services::ScopedFill<flash::AnswerSplitCheck> router_;
};

}  // namespace bench
