#!/usr/bin/env bash
# Runs the whole network road (two programs through the lobby, create, join, chat and start, then
# a whole hole turn by turn to its card and on to the next tee; tests/e2e/netroad_test.cpp) many times in a row and stops
# at the first failure: the figure a change of the network play is judged by. Not a CI test.
# Usage: tools/netroad.sh [times, default 20] [build folder, default build-test]
set -euo pipefail
cd "$(dirname "$0")/.."
times="${1:-20}"
build="${2:-build-test}"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TEEMARK_NET_ROAD=1
for i in $(seq 1 "$times"); do
  echo "run $i of $times"
  "$build/test_e2e" --gtest_filter='NetRoad.*' > "/tmp/netroad-run-$i.log" 2>&1 || {
    echo "run $i failed: /tmp/netroad-run-$i.log"
    exit 1
  }
done
echo "$times runs in a row passed"
