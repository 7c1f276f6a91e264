#!/usr/bin/env bash
# Swings the golfer through real X input: the game runs under Xvfb on the test build's swing
# screen (hole 1's tee, the driver, a new player) and xdotool moves and clicks the mouse as a
# person would, as the first lesson teaches it: the button held, a slow slide to the right for
# the back swing, a pause at the top, a quick sweep back to the left through the ball, the
# button let go just after it. Each repeat prints the drive in yards; with --load a parallel
# build keeps every core busy while the swings are made.
#
# Usage: tools/xswing/xswing.sh [--build DIR] [--repeats N] [--load]
# Needs: Xvfb and xdotool (apt-get install xvfb xdotool), a test build with its demo data.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build-test
repeats=1
load=0
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --repeats) repeats="$2"; shift 2 ;;
    --load) load=1; shift ;;
    *) echo "usage: $0 [--build DIR] [--repeats N] [--load]" >&2; exit 2 ;;
  esac
done
. tools/xswing/xcommon.sh

if [ "$load" = 1 ]; then
  # A parallel build (four jobs, no compiler cache), again and again while the swings are made.
  (
    cmake -S . -B "$work/loadbuild" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTEEMARK_TESTS=OFF \
      -DTEEMARK_BENCHMARKS=OFF >/dev/null 2>&1
    while true; do
      ninja -C "$work/loadbuild" -j4 teemark_game >/dev/null 2>&1 || true
      ninja -C "$work/loadbuild" -t clean >/dev/null 2>&1 || true
    done
  ) &
  pids+=($!)
  sleep 10
fi

# One sample of the swing is 25 ms; the moves are in mouse counts.
move() {  # count dx: that many moves of dx, 25 ms apart
  local args=()
  for _ in $(seq "$1"); do args+=(mousemove_relative -- "$2" 0 sleep 0.025); done
  xdotool "${args[@]}"
}

for run in $(seq "$repeats"); do
  log="$work/run$run.log"
  (cd "$start" && TEEMARK_HOME="$work/home" TEEMARK_TEST_SCREEN=swing TEEMARK_WINDOWED=1 \
    TEEMARK_FIXED_TIME=1000000 SDL_AUDIODRIVER=dummy exec "$game_bin" -wireplay) \
    >"$log" 2>&1 &
  game=$!
  pids+=($game)
  for _ in $(seq 600); do grep -q "swing: ready" "$log" && break; sleep 0.1; done
  if ! grep -q "swing: ready" "$log"; then echo "run $run: the swing screen did not open" >&2; cat "$log" >&2; exit 1; fi
  sleep 0.5
  window=$(xdotool search --onlyvisible --name . | head -1 || true)
  [ -n "$window" ] && xdotool windowfocus "$window" 2>/dev/null || true
  # The lesson's movement: the button down, the back swing a slow slide to the right (20
  # samples of 18 counts), a pause at the top, then the sweep to the left through the ball
  # (43 counts a sample), the button let go just after impact.
  xdotool mousedown 1
  sleep 0.05
  move 20 18
  sleep 0.05
  move 10 -43
  xdotool mouseup 1
  move 12 -43
  for _ in $(seq 300); do grep -q "distance_yards" "$log" && break; sleep 0.1; done
  yards=$(sed -n 's/^distance_yards: //p' "$log")
  echo "run $run: ${yards:-no shot} yards ($(sed -n 's/^V: //p' "$log" | head -1) swing speed)"
  kill "$game" 2>/dev/null || true
  wait "$game" 2>/dev/null || true
done
