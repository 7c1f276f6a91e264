#!/usr/bin/env bash
# Swings the golfer through real X input: the game runs under Xvfb on the test build's swing
# screen (hole 1's tee, the driver, a new player) and xdotool moves and clicks the mouse as a
# person would, as the first lesson teaches it: the button held, a slow slide to the right for
# the back swing, a pause at the top, a quick sweep back to the left through the ball, the
# button let go just after it. Each repeat prints the drive in yards; with --load a parallel
# build keeps every core busy while the swings are made.
#
# With --fullscreen the game fills the display (as scripts/play starts it) instead of a 640 x 480
# window; --screen WxH sizes the display (800x600 by default). The same hand gives the same drive
# in every mode: the swing reads the mouse's own counts.
#
# Usage: tools/xswing/xswing.sh [--build DIR] [--repeats N] [--load] [--fullscreen] [--screen WxH]
# Needs: Xvfb and xdotool (apt-get install xvfb xdotool), a test build with its demo data.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build-test
repeats=1
load=0
fullscreen=0
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --repeats) repeats="$2"; shift 2 ;;
    --load) load=1; shift ;;
    --fullscreen) fullscreen=1; shift ;;
    --screen) xscreen="$2x24"; shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--repeats N] [--load] [--fullscreen] [--screen WxH]" >&2; exit 2 ;;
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

for run in $(seq "$repeats"); do
  log="$work/run$run.log"
  (cd "$start" && TEEMARK_HOME="$work/home" TEEMARK_TEST_SCREEN=swing TEEMARK_WINDOWED=$windowed \
    TEEMARK_FIXED_TIME=1000000 SDL_AUDIODRIVER=dummy exec "$game_bin" -wireplay) \
    >"$log" 2>&1 &
  game=$!
  pids+=($game)
  for _ in $(seq 600); do grep -q "swing: ready" "$log" && break; sleep 0.1; done
  if ! grep -q "swing: ready" "$log"; then echo "run $run: the swing screen did not open" >&2; cat "$log" >&2; exit 1; fi
  sleep 0.5
  window=$(xdotool search --onlyvisible --name . | head -1 || true)
  [ -n "$window" ] && xdotool windowfocus "$window" 2>/dev/null || true
  # The lesson's movement (xhand.sh).
  lesson_swing
  for _ in $(seq 300); do grep -q "distance_yards" "$log" && break; sleep 0.1; done
  yards=$(sed -n 's/^distance_yards: //p' "$log")
  echo "run $run: ${yards:-no shot} yards ($(sed -n 's/^V: //p' "$log" | head -1) swing speed)"
  kill "$game" 2>/dev/null || true
  wait "$game" 2>/dev/null || true
done
