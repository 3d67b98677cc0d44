#!/usr/bin/env bash
# The long state maps through VFLASH on every route of switches 41 and 45: builds the state-map
# test program and runs it on the long maps (thousands of states; minutes), printing the table
# of counts per map and route and a line per wrong answer, holding every route but the
# default one to no single phase of a feed that splits and no phase missing, and each checked
# route's refusals where another route of its set answers to its bound. With --hold it
# runs the test that holds every route to the balance as well. With --mixtures it runs
# the long maps of the mixtures the other tests do not use (through VFLASH and UFLSH), printing
# their table and a line per wrong answer, and the known wrong answers.
#
#   tools/state_maps.sh [--hold | --mixtures] [BUILD_DIR]     (default build)
#   JOBS=N limits the build to N jobs (default: every core)
set -euo pipefail
cd "$(dirname "$0")/.."
filter='StateMapsThroughTheRouter.CountsPerRoute'
if [ "${1:-}" = "--mixtures" ]; then
  shift
  build=${1:-build}
  cmake -S . -B "$build" >/dev/null
  cmake --build "$build" -j"${JOBS:-$(nproc)}" --target api_flash_mixture_maps_tests >/dev/null
  exec env VENDRAKOL_STATE_MAPS=full "$build/tests/api/flash/api_flash_mixture_maps_tests"
fi
if [ "${1:-}" = "--hold" ]; then
  filter='*StateMapsThroughTheRouter.EveryCheckedRouteAnswersAnEquilibrium'
  shift
fi
build=${1:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target api_flash_state_maps_tests >/dev/null
VENDRAKOL_STATE_MAPS=full "$build/tests/api/flash/api_flash_state_maps_tests" \
  --gtest_filter="$filter"
