// Preloaded into a benchmark program (LD_PRELOAD) by tools/bench_instructions.py: every row
// registered runs VK_BENCH_ITERATIONS iterations, whatever program or commit it comes from, so
// that two runs under an instruction counter differ by a known number of iterations. It
// stands in front of the harness's registration, sets the count and hands the row on.
// Without VK_BENCH_ITERATIONS in the environment it changes nothing.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace benchmark::internal {

Benchmark* RegisterBenchmarkInternal(Benchmark* row) {
  using Register = Benchmark* (*)(Benchmark*);
  static const auto harnessRegister = reinterpret_cast<Register>(
      dlsym(RTLD_NEXT, "_ZN9benchmark8internal25RegisterBenchmarkInternalEPNS0_9BenchmarkE"));
  if (harnessRegister == nullptr) {
    std::fputs("fixed_iterations: the harness's registration was not found\n", stderr);
    std::abort();
  }
  if (const char* fixed = std::getenv("VK_BENCH_ITERATIONS")) {
    const long long count = std::atoll(fixed);
    if (count > 0) row->Iterations(count);
  }
  return harnessRegister(row);
}

}  // namespace benchmark::internal
