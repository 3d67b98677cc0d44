#!/usr/bin/env bash
# Measures the source coverage one fuzz run reaches: builds TARGET as fuzz/run.sh does
# (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) with clang's
# source-based coverage on top, runs it for SECONDS from a corpus of its own (the target
# writes its seeds there), and reports the line, function and region coverage that run
# reached in the files under SOURCES.
#
#   fuzz/coverage.sh [SECONDS] [BUILD_DIR] [TARGET] [SOURCES]
#
# SECONDS   how long the fuzzer runs (default 90)
# BUILD_DIR the clang build directory with coverage (default build-fuzz-coverage; not the
#           fuzz/run.sh one: the counters make the target slower)
# TARGET    the fuzz target (default flash_calls_fuzzer)
# SOURCES   a directory of the source tree (default src/flash/multiphase)
#
# The counters of every input the run executed are kept (the corpus it leaves holds only
# those that added coverage), written when the run ends; a finding ends the run early and
# fails the script, as it fails fuzz/run.sh. llvm-cov's report follows, its TOTAL line last.
set -euo pipefail
cd "$(dirname "$0")/.."

duration=${1:-90}
build=${2:-build-fuzz-coverage}
target=${3:-flash_calls_fuzzer}
sources=${4:-src/flash/multiphase}

profile_flags="-fprofile-instr-generate -fcoverage-mapping"
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVENDRAKOL_FUZZ=ON -DVENDRAKOL_TESTS=OFF -DCMAKE_CXX_FLAGS="$profile_flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" >/dev/null
cmake --build "$build" -j"${VENDRAKOL_JOBS:-4}" --target "$target"

root=$(pwd)
build=$(cd "$build" && pwd)
run="$build/$target-coverage"
rm -rf "$run"
mkdir -p "$run/corpus" "$run/findings"
options=(-keep_seed=1 -max_len=4096 -timeout=10 -rss_limit_mb=2048
         -max_total_time="$duration" -print_final_stats=1 -artifact_prefix="$run/findings/")
if [ "$target" = flash_calls_fuzzer ]; then
  options+=(-entropic_feature_frequency_threshold=16 -detect_leaks=0)
fi
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
(cd "$run" && LLVM_PROFILE_FILE="$run/run.profraw" "$build/fuzz/$target" corpus "${options[@]}" \
  >fuzz.log 2>&1) || status=$?
grep -h -E "DONE|ERROR|SUMMARY|number_of_executed_units" "$run/fuzz.log" || true
if ((status != 0)) || [ -n "$(ls -A "$run/findings")" ]; then
  echo "coverage run: FINDINGS in $run/findings (fuzzer exit status $status)" >&2
  exit 1
fi
llvm-profdata merge -sparse "$run/run.profraw" -o "$run/run.profdata"
mapfile -t files < <(find "$root/$sources" -name '*.cpp' | sort)
llvm-cov report "$build/fuzz/$target" -instr-profile="$run/run.profdata" "${files[@]}"
