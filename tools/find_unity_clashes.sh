#!/usr/bin/env bash
# Finds the sources that cannot share a unity batch with their neighbours (file-local names
# that collide) and adds them to the list in cmake/unity_build.cmake: builds the tree in
# batches, takes every source a compile error names, lists it, and builds again until the
# build passes. Run it after adding sources when a unity build fails.
#
#   tools/find_unity_clashes.sh [BUILD_DIR]     (default build-unity)
#   JOBS=N limits the build to N jobs (default: every core)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build-unity}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for pass in $(seq 1 50); do
  cmake -S . -B "$build" -DCMAKE_UNITY_BUILD=ON >/dev/null
  if cmake --build "$build" -j"${JOBS:-$(nproc)}" -- -k >"$log" 2>&1; then
    echo "unity build passes after $pass pass(es)"
    exit 0
  fi
  files=$(grep -E "^$root/[^:]+\.cpp:[0-9]+:[0-9]+: error" "$log" | cut -d: -f1 |
          sed "s#^$root/##" | sort -u || true)
  if [ -z "$files" ]; then
    grep -E "error|Error" "$log" | head -20
    echo "the build fails for another reason than a source of the tree" >&2
    exit 1
  fi
  for f in $files; do
    if grep -q "^  $f\$" cmake/unity_build.cmake; then
      grep -A3 "$f" "$log" | head -20
      echo "$f fails even alone" >&2
      exit 1
    fi
    echo "alone: $f"
    sed -i "/^set(vendrakol_unity_alone\$/a\\  $f" cmake/unity_build.cmake
  done
done
echo "still failing after 50 passes" >&2
exit 1
