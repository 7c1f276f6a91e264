#!/usr/bin/env bash
# Runs the network roads (tests/e2e/netroad_test.cpp: two programs through the lobby, create, join,
# chat and start, a whole hole turn by turn to its card and on to the next tee, and a joiner that
# leaves mid-hole) many times in a row and stops at the first failure: the figure a change of the
# network play is judged by. Not a CI test. A run of all of them takes about 4 minutes on an idle
# machine (the whole-hole road about 25 s, the leave road's three cases about 3 minutes).
# Usage: tools/netroad.sh [times, default 20] [build folder, default build-test] [gtest filter, default NetRoad.*]
set -euo pipefail
cd "$(dirname "$0")/.."
times="${1:-20}"
build="${2:-build-test}"
filter="${3:-NetRoad.*}"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TEEMARK_NET_ROAD=1
for i in $(seq 1 "$times"); do
  echo "run $i of $times"
  "$build/test_e2e" --gtest_filter="$filter" > "/tmp/netroad-run-$i.log" 2>&1 || {
    echo "run $i failed: /tmp/netroad-run-$i.log"
    exit 1
  }
done
echo "$times runs in a row passed"
