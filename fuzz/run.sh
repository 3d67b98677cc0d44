#!/usr/bin/env bash
# Builds a fuzz target (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs it for a bounded time.
#
#   fuzz/run.sh [SECONDS] [BUILD_DIR] [WORKERS] [TARGET]
#
# SECONDS   how long the fuzzer runs (default 90), or "build" to build the three targets only
# BUILD_DIR the clang build directory (default build-fuzz)
# WORKERS   fuzzer processes run side by side (default 1)
# TARGET    problem_open_fuzzer (default: damaged databases opened), data_requests_fuzzer
#           (the data requests and unit labels with any arguments) or flash_calls_fuzzer
#           (the flash calls and the stream and component requests with any arguments)
#
# The corpus lives in BUILD_DIR/TARGET-corpus and grows from run to run; a fuzzer may write
# seeds there at start-up. A finding (a sanitizer report, a crash, an escaping exception, a
# damaged core store, a hang beyond 10 seconds, memory beyond 2 GB, or what the target
# checks itself) is written to BUILD_DIR/TARGET-findings and fails the run. Reproduce one
# with
#   BUILD_DIR/fuzz/TARGET FINDING_FILE
# (with VENDRAKOL_FUZZ_SHOW=1 set, the abort report an input ends in is shown). The flash
# target keeps its problem open from one input to the next; a finding that needs the inputs
# before it reproduces from the replay file the run leaves in BUILD_DIR/TARGET-logs (a
# finding at the close of the run's last session leaves an empty crash file beside it, and
# a leak found at the end of its run is reported in the log alone).
set -euo pipefail
cd "$(dirname "$0")/.."

duration=${1:-90}
build=${2:-build-fuzz}
workers=${3:-1}
target=${4:-problem_open_fuzzer}

# With VENDRAKOL_FUZZ_BUILT=1 the build is taken as it stands (several runs side by side on
# one build directory); SECONDS "build" only builds the three targets.
if [ "${VENDRAKOL_FUZZ_BUILT:-0}" != 1 ]; then
  cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVENDRAKOL_FUZZ=ON -DVENDRAKOL_TESTS=OFF >/dev/null
  if [ "$duration" = build ]; then
    exec cmake --build "$build" -j"$(nproc)" --target problem_open_fuzzer data_requests_fuzzer \
      flash_calls_fuzzer
  fi
  cmake --build "$build" -j"$(nproc)" --target "$target"
fi

build=$(cd "$build" && pwd)
corpus="$build/$target-corpus"
findings="$build/$target-findings"
logs="$build/$target-logs"
fuzzer="$build/fuzz/$target"
mkdir -p "$corpus" "$findings" "$logs"
rm -f "$logs"/*.log "$logs"/*.replay

options=(-keep_seed=1 -max_len=4096 -timeout=10 -rss_limit_mb=2048
         -max_total_time="$duration" -print_final_stats=1 -artifact_prefix="$findings/")
# With VENDRAKOL_FUZZ_SEED set, the fuzzer's random sequence starts from that seed: one worker
# from no corpus then runs the same inputs in the same order on every run of the same build,
# so that a short run repeats the start of a longer one (CI sets it; see docs/fuzzing.md).
if [ -n "${VENDRAKOL_FUZZ_SEED:-}" ]; then
  options+=(-seed="$VENDRAKOL_FUZZ_SEED")
fi
# The flash target's inputs hit thousands of coverage features each (a flash runs through
# many counted loops). libFuzzer's entropic schedule looks up every feature an input hits in
# its list of rare features, which by default keeps every feature seen fewer than 255 times;
# with 16 the list stays short and the lookups cost a fraction of the time. Its problem stays
# open from one input to the next, so the first input of every session allocates more than
# it frees, and libFuzzer's leak check after such an input runs its calls a second time on
# the open problem: that check is left to LeakSanitizer at the end of the run (after the
# target has closed its last session), which reports a leak with the stack that allocated it.
if [ "$target" = flash_calls_fuzzer ]; then
  options+=(-entropic_feature_frequency_threshold=16 -detect_leaks=0)
fi
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Several workers write fuzz-N.log each into the current directory; one writes fuzz-0.log.
status=0
cd "$logs"
if ((workers > 1)); then
  "$fuzzer" "$corpus" "${options[@]}" -jobs="$workers" -workers="$workers" >/dev/null 2>&1 ||
    status=$?
else
  "$fuzzer" "$corpus" "${options[@]}" >fuzz-0.log 2>&1 || status=$?
fi
grep -h -E "INITED|DONE|ERROR|SUMMARY|Test unit written" fuzz-*.log || true

executions=$(grep -h "stat::number_of_executed_units" fuzz-*.log | awk '{s += $2} END {print s + 0}')
echo "fuzz run: $target, $executions executions in ${duration} s with $workers worker(s)"
if ((status != 0)) || [ -n "$(ls -A "$findings")" ]; then
  echo "fuzz run: FINDINGS in $findings (fuzzer exit status $status); logs in $logs" >&2
  ls -l "$findings" >&2
  replays=$(ls "$logs"/*.replay 2>/dev/null || true)
  if [ -n "$replays" ]; then echo "fuzz run: the sessions' calls, to replay: $replays" >&2; fi
  exit 1
fi
echo "fuzz run: no findings"
